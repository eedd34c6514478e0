/*
 * Checks the archive's byte format and its object bookkeeping from both sides: values are stored
 * and compared with hand-written hex, then loaded back and compared again. Store runs a callback
 * on a storing archive, Load runs one twice, over a device and over the array, and LoadCause turns
 * a failed load into its cause code. The serial test classes supply small objects whose live count
 * must return to zero after each test. Objects and classes share one run of index numbers,
 * starting at 1, and many expected bytes are worked out from that.
 */
#include "platform/archive.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Counts the test objects alive, so that a failed load can be checked for
// leaks even where the leak checker is off.
struct LiveCount
{
    // The copy constructor counts too, since the destructor takes one off for each object however
    // it was made; without it a copied object would drive the count below the truth.
    static inline int live = 0;
    LiveCount() { ++live; }
    LiveCount(const LiveCount&) { ++live; }
    ~LiveCount() { --live; }
};

// Takes six bytes in the archive, x in four and y in two, so x = 1, y = 2 is "01000000 0200" in
// the hand-written data below.
class CTestPoint : public CObject
{
    KV_DECLARE_SERIAL(CTestPoint)
public:
    int x = 0;
    short y = 0;
    LiveCount counted;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << x << y;
        else
            ar >> x >> y;
    }
};
KV_IMPLEMENT_SERIAL(CTestPoint, CObject, 1)

class CTestCorner : public CTestPoint
{
    KV_DECLARE_SERIAL(CTestCorner)
};
KV_IMPLEMENT_SERIAL(CTestCorner, CTestPoint, 1)

class CTestLabel : public CObject
{
    KV_DECLARE_SERIAL(CTestLabel)
public:
    QString text;
    LiveCount counted;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << text;
        else
            ar >> text;
    }
};
KV_IMPLEMENT_SERIAL(CTestLabel, CObject, 2)

// Schema 3 added the field b.
class CTestVersioned : public CObject
{
    KV_DECLARE_SERIAL(CTestVersioned)
public:
    int a = 0;
    int b = 0;
    unsigned schemaSeen = 0;
    unsigned schemaAfter = 0;
    LiveCount counted;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << a << b;
            return;
        }
        // Asked twice: the first answer is the stored schema, the second shows that the value is
        // handed out once per object. The first result has to be kept in a variable, since the
        // field test below needs it.
        schemaSeen = ar.GetObjectSchema();
        schemaAfter = ar.GetObjectSchema();
        ar >> a;
        if (schemaSeen >= 3)
            ar >> b;
    }
};
// The versionable flag lets a load accept a stored schema other than 3; for a class without it,
// such as CTestPoint, another schema ends in badSchema.
KV_IMPLEMENT_SERIAL(CTestVersioned, CObject, KV_VERSIONABLE_SCHEMA | 3)

// Owns its items; alias is a second, non-owning reference.
class CTestGroup : public CObject
{
    KV_DECLARE_SERIAL(CTestGroup)
public:
    std::vector<std::unique_ptr<CObject>> items;
    CObject* alias = nullptr;
    QString name;
    LiveCount counted;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.WriteCount(items.size());
            for (const auto& item : items)
                ar.WriteObject(item.get());
            // The alias goes after the items, so that an object already among them has its index
            // and is stored as a mere back reference.
            ar.WriteObject(alias);
            ar << name;
            return;
        }
        // An object takes at least its two-byte tag, so a count that the rest of the data cannot
        // hold fails here, before the loop starts.
        const uint64_t n = ar.ReadCount(2);
        for (uint64_t i = 0; i < n; ++i) {
            std::unique_ptr<CObject> item(ar.ReadObject(nullptr));
            items.push_back(std::move(item));
        }
        // Kept as a raw pointer that nobody here deletes. It must lead to an object with an owner
        // elsewhere; a new object read here would leak.
        alias = ar.ReadObject(nullptr);
        ar >> name;
    }
};
KV_IMPLEMENT_SERIAL(CTestGroup, CObject, 1)

// Goes on reading after a child failed to load.
class CTestTolerant : public CObject
{
    // Its Serialize reads whatever the archive's direction, so its data is written by hand. Both
    // failures are caught and kept as cause codes, and the load goes on after the first one.
    KV_DECLARE_SERIAL(CTestTolerant)
public:
    std::unique_ptr<CObject> child;
    CObject* alias = nullptr;
    int childCause = 0;
    int aliasCause = 0;
    LiveCount counted;
    void Serialize(CArchive& ar) override
    {
        try {
            child.reset(ar.ReadObject(nullptr));
        } catch (const CArchiveException& e) {
            childCause = e.m_cause;
        }
        try {
            alias = ar.ReadObject(nullptr);
        } catch (const CArchiveException& e) {
            aliasCause = e.m_cause;
        }
    }
};
KV_IMPLEMENT_SERIAL(CTestTolerant, CObject, 1)

// Known by name but neither serialisable nor creatable.
class CTestPlain : public CObject
{
    KV_DECLARE_DYNAMIC(CTestPlain)
};
KV_IMPLEMENT_DYNAMIC(CTestPlain, CObject)

// A pipe-like device: it cannot tell how much is left.
class SequentialSource : public QIODevice
{
public:
    explicit SequentialSource(QByteArray data) : m_data(std::move(data)) { open(ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        std::memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// fromHex skips characters that are no hex digits, so blanks can group the fields: "FF 0300" is
// the three bytes FF 03 00.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Runs write on a storing archive over a memory buffer and gives back the bytes. An exception from
// write passes through to the caller, which the tests of refused writes count on.
QByteArray Store(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    CArchive ar(&buf, CArchive::store, QStringLiteral("test.bin"));
    write(ar);
    return bytes;
}

// Every load is read twice: through a device, and from the array where it
// stands, which must read the same.
void Load(const QByteArray& bytes, const std::function<void(CArchive&)>& read)
{
    {
        SCOPED_TRACE("through a device");
        // QBuffer wants a modifiable array, hence the copy. The callback runs again below with a
        // fresh archive, so state it captures by reference must be reset inside it.
        QByteArray copy = bytes;
        QBuffer buf(&copy);
        buf.open(QIODevice::ReadOnly);
        CArchive ar(&buf, CArchive::load, QStringLiteral("test.bin"));
        read(ar);
    }
    SCOPED_TRACE("from the array");
    CArchive ar(bytes, CArchive::load, QStringLiteral("test.bin"));
    read(ar);
}

// The archive exception cause a load ends with, or -1 when it succeeds;
// both kinds of loading archive end alike.
int LoadCause(const QByteArray& bytes, const std::function<void(CArchive&)>& read)
{
    // One slot per kind of archive, -1 until a CArchiveException fills it. Other exception types
    // are not caught and would fail the test. Since both slots are compared at the end, returning
    // the first is enough.
    int causes[2] = {-1, -1};
    for (int fromArray = 0; fromArray < 2; ++fromArray) {
        try {
            if (fromArray) {
                CArchive ar(bytes, CArchive::load, QStringLiteral("test.bin"));
                read(ar);
            } else {
                QByteArray copy = bytes;
                QBuffer buf(&copy);
                buf.open(QIODevice::ReadOnly);
                CArchive ar(&buf, CArchive::load, QStringLiteral("test.bin"));
                read(ar);
            }
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_strFileName, QStringLiteral("test.bin"));
            causes[fromArray] = e.m_cause;
        }
    }
    EXPECT_EQ(causes[0], causes[1]) << "the array archive ends otherwise than the device's";
    return causes[0];
}

std::function<void(CArchive&)> ReadOneObject(const CRuntimeClass* expected = nullptr)
{
    return [expected](CArchive& ar) { std::unique_ptr<CObject> obj(ar.ReadObject(expected)); };
}

std::unique_ptr<CTestPoint> MakePoint(int x, short y)
{
    auto p = std::make_unique<CTestPoint>();
    p->x = x;
    p->y = y;
    return p;
}

class ArchiveTest : public ::testing::Test
{
protected:
    // Runs after the test body, when its local objects are gone, so a count above 0 means an
    // object was left over.
    void TearDown() override { EXPECT_EQ(LiveCount::live, 0) << "test objects leaked"; }
};

TEST_F(ArchiveTest, RuntimeClassRegistryCreatesByName)
{
    EXPECT_EQ(CRuntimeClass::FromName(QStringLiteral("CTestCorner")), KV_RUNTIME_CLASS(CTestCorner));
    EXPECT_EQ(CRuntimeClass::FromName(QStringLiteral("CTestNope")), nullptr);
    EXPECT_EQ(CRuntimeClass::CreateObject(QStringLiteral("CTestPlain")), nullptr);

    // Created by the derived name but held as CObject: IsKindOf has to climb two bases, while the
    // unrelated CTestLabel must answer false.
    std::unique_ptr<CObject> obj(CRuntimeClass::CreateObject(QStringLiteral("CTestCorner")));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetRuntimeClass(), KV_RUNTIME_CLASS(CTestCorner));
    EXPECT_TRUE(obj->IsKindOf(KV_RUNTIME_CLASS(CTestPoint)));
    EXPECT_TRUE(obj->IsKindOf(KV_RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(obj->IsKindOf(KV_RUNTIME_CLASS(CTestLabel)));
    EXPECT_EQ(KV_RUNTIME_CLASS(CTestCorner)->ClassName(), QStringLiteral("CTestCorner"));
}

TEST_F(ArchiveTest, PrimitivesHaveFixedLittleEndianSizes)
{
    // Each type has its own width and goes lowest byte first: 0xBEEF becomes EF BE, -2 as a short
    // FE FF, and 1.5f, whose bits are 3FC00000, becomes 00 00 C0 3F. The sum is 47 bytes.
    const QByteArray bytes = Store([](CArchive& ar) {
        ar << static_cast<signed char>(-2) << static_cast<unsigned char>(200) << 'A'
           << static_cast<short>(-2) << static_cast<unsigned short>(0xBEEF)
           << -123456789 << 0xDEADBEEFu << -1234567890123LL << 0x0123456789ABCDEFULL
           << 1.5f << -2.25 << true << false << u'\u0416';
    });
    EXPECT_EQ(bytes, Hex("FE C8 41 FEFF EFBE EB32A4F8 EFBEADDE 35FB048EE0FEFFFF"
                         "EFCDAB8967452301 0000C03F 00000000000002C0 01 00 1604"));

    Load(bytes, [](CArchive& ar) {
        signed char sc; unsigned char uc; char c; short s; unsigned short us; int i; unsigned u;
        long long ll; unsigned long long ull; float f; double d; bool t, fl; char16_t w;
        ar >> sc >> uc >> c >> s >> us >> i >> u >> ll >> ull >> f >> d >> t >> fl >> w;
        EXPECT_EQ(sc, -2); EXPECT_EQ(uc, 200); EXPECT_EQ(c, 'A'); EXPECT_EQ(s, -2);
        EXPECT_EQ(us, 0xBEEF); EXPECT_EQ(i, -123456789); EXPECT_EQ(u, 0xDEADBEEFu);
        EXPECT_EQ(ll, -1234567890123LL); EXPECT_EQ(ull, 0x0123456789ABCDEFULL);
        EXPECT_EQ(f, 1.5f); EXPECT_EQ(d, -2.25); EXPECT_TRUE(t); EXPECT_FALSE(fl);
        EXPECT_EQ(w, u'\u0416');
        EXPECT_EQ(ar.BytesLeft(), 0);
    });

    // Any non-zero byte is true.
    Load(Hex("05"), [](CArchive& ar) { bool b = false; ar >> b; EXPECT_TRUE(b); });
}

TEST_F(ArchiveTest, StringsWriteEveryLengthForm)
{
    struct Case { QString text; bool unicode; const char* prefix; };
    const QString cyr = QStringLiteral("Точка");
    // The 8-bit lengths step up where a value is needed as a marker. FF announces a word, so 254
    // is the longest one-byte length and 255 is written FF FF00. FEFF announces UTF-16 and FFFF a
    // dword, so 0xFFFE characters already need FF FFFF FEFF0000. A UTF-16 text carries the marker
    // FF FEFF even when it is empty, then its length in the same steps: 300 is FF 2C01.
    const Case cases[] = {
        {QString(), false, "00"},
        {QStringLiteral("abc"), false, "03"},
        {cyr, false, "05"},
        {QString(254, u'x'), false, "FE"},
        {QString(255, u'x'), false, "FF FF00"},
        {QString(0xFFFD, u'x'), false, "FF FDFF"},
        {QString(0xFFFE, u'x'), false, "FF FFFF FEFF0000"},
        {QString(), true, "FF FEFF 00"},
        {QString(254, u'\u044F'), true, "FF FEFF FE"},
        {QString(300, u'\u044F'), true, "FF FEFF FF 2C01"},
        {QString(0xFFFE, u'\u044F'), true, "FF FEFF FF FFFF FEFF0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const QByteArray bytes = Store([&](CArchive& ar) {
            if (c.unicode)
                ar << c.text;
            else
                ar.WriteStringA(c.text);
        });
        const QByteArray prefix = Hex(c.prefix);
        // One byte a character holds for the Cyrillic text too, as Windows-1251 has single bytes
        // for it. A wrong total ends the test before the content is compared.
        ASSERT_EQ(bytes.size(), prefix.size() + c.text.size() * (c.unicode ? 2 : 1));
        EXPECT_EQ(bytes.left(prefix.size()), prefix);
        Load(bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadString(), c.text); });
    }

    // Text bytes: Windows-1251 and UTF-16LE.
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteStringA(cyr); }), Hex("05 D2EEF7EAE0"));
    EXPECT_EQ(Store([](CArchive& ar) { ar << QStringLiteral("Жя"); }), Hex("FFFEFF 02 1604 4F04"));
}

TEST_F(ArchiveTest, StringsReadEveryHandWrittenForm)
{
    struct Case { const char* bytes; QString text; };
    // Lengths of 2 and 3 are also spelled in word, dword and qword forms that the writer would not
    // choose for them; the reader has to take them all the same. In the last row FF, FFFF and
    // FFFFFFFF each pass on to the next wider form.
    const Case cases[] = {
        {"03 D2EEF7", QStringLiteral("Точ")},
        {"FF 0300 616263", QStringLiteral("abc")},
        {"FF FFFF 03000000 616263", QStringLiteral("abc")},
        {"FF FFFF FFFFFFFF 0300000000000000 616263", QStringLiteral("abc")},
        {"FF FEFF 02 1604 4F04", QStringLiteral("Жя")},
        {"FF FEFF FF 0200 1604 4F04", QStringLiteral("Жя")},
        {"FF FEFF FF FFFF 02000000 1604 4F04", QStringLiteral("Жя")},
        {"FF FEFF FF FFFF FFFFFFFF 0200000000000000 1604 4F04", QStringLiteral("Жя")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Load(Hex(c.bytes), [&](CArchive& ar) {
            QString s;
            ar >> s;
            EXPECT_EQ(s, c.text);
            EXPECT_EQ(ar.BytesLeft(), 0);
        });
    }
}

TEST_F(ArchiveTest, StringsAcrossTheReadAheadEndReadWhole)
{
    // The read-ahead holds 64 KiB: a text after 64 KiB less `into` bytes has
    // its end `into` bytes into the text's length form, marker or units.
    const QString texts[] = {QStringLiteral("abc"), QString(300, u'Ж'), QStringLiteral("Жя!")};
    // The boundary moves byte by byte through the start of the text. With form 1 the header FF
    // FEFF FF 2C01 is 6 bytes, so into = 7 cuts the first unit between its two bytes; with form 0
    // the whole text is 4 bytes, so into = 6 cuts the number after it.
    for (int into = 0; into <= 9; ++into) {
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE(testing::Message() << "into " << into << ", form " << form);
            const QString& text = texts[form];
            const QByteArray pad(65536 - into, '\x5A');
            const QByteArray bytes = Store([&](CArchive& ar) {
                ar.Write(pad.constData(), unsigned(pad.size()));
                if (form == 0)
                    ar.WriteStringA(text);
                else
                    ar << text;
                // A number after the text: reading one byte too many or too few would turn it into
                // something other than 7.
                ar << int(7);
            });
            Load(bytes, [&](CArchive& ar) {
                QByteArray skipped(pad.size(), 0);
                ar.ReadExact(skipped.data(), unsigned(skipped.size()));
                EXPECT_EQ(ar.ReadString(), text);
                int after = 0;
                ar >> after;
                EXPECT_EQ(after, 7);
                EXPECT_EQ(ar.BytesLeft(), 0);
            });
            Load(bytes, [&](CArchive& ar) {
                QByteArray skipped(pad.size(), 0);
                ar.ReadExact(skipped.data(), unsigned(skipped.size()));
                EXPECT_TRUE(ar.ReadStringEquals(text));
                int after = 0;
                ar >> after;
                EXPECT_EQ(after, 7);
            });
            Load(bytes, [&](CArchive& ar) {
                QByteArray skipped(pad.size(), 0);
                ar.ReadExact(skipped.data(), unsigned(skipped.size()));
                // Text already in the string must stay, so the result is "<" followed by the text,
                // and the returned length counts the new units alone.
                std::u16string out = u"<";
                EXPECT_EQ(ar.ReadStringAppend(out), text.size());
                EXPECT_EQ(QStringView(out), QStringLiteral("<") + text);
                int after = 0;
                ar >> after;
                EXPECT_EQ(after, 7);
            });
        }
    }
}

TEST_F(ArchiveTest, StringComparedWhereItStandsReadsWhatReadStringReads)
{
    struct Case { const char* bytes; QString expected; bool equal; };
    // The first unequal rows differ in the last letter, are one letter short and one letter long;
    // a comparison that stopped at the shorter length would wrongly pass the last two of these.
    const Case cases[] = {
        {"03 D2EEF7", QStringLiteral("Точ"), true},
        {"03 D2EEF7", QStringLiteral("Тоx"), false},
        {"03 D2EEF7", QStringLiteral("То"), false},
        {"03 D2EEF7", QStringLiteral("Точк"), false},
        {"FF 0300 616263", QStringLiteral("abc"), true},
        {"FF FEFF 02 1604 4F04", QStringLiteral("Жя"), true},
        {"FF FEFF 02 1604 4F04", QStringLiteral("Жю"), false},
        {"FF FEFF FF 0200 1604 4F04", QStringLiteral("Жя"), true},
        {"00", QString(), true},
        {"00", QStringLiteral("a"), false},
        {"FF FEFF 00", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The 7 after each text shows that an unequal text is consumed to its end too, and does
        // not leave the archive in its middle.
        Load(Hex(c.bytes) + Hex("07000000"), [&](CArchive& ar) {
            EXPECT_EQ(ar.ReadStringEquals(c.expected), c.equal);
            int after = 0;
            ar >> after;
            EXPECT_EQ(after, 7);
            EXPECT_EQ(ar.BytesLeft(), 0);
        });
    }
}

TEST_F(ArchiveTest, StringsAppendedOneAfterTheOtherReadWhatReadStringReads)
{
    // Both stored forms, every length form, empty texts, a zero unit inside.
    const char* bytes = "03 D2EEF7  00  FF 0300 616263  FF FEFF 02 1604 4F04  FF FEFF 00"
                        "  FF FEFF FF 0200 1604 4F04  02 4100  07000000";
    std::vector<QString> expected;
    Load(Hex(bytes), [&](CArchive& ar) {
        // Load calls this twice, so the list is emptied first; otherwise it would end up with
        // fourteen texts.
        expected.clear();
        for (int i = 0; i < 7; ++i)
            expected.push_back(ar.ReadString());
    });
    ASSERT_EQ(expected[0], QStringLiteral("Точ"));
    Load(Hex(bytes), [&](CArchive& ar) {
        std::u16string out;
        QString whole;
        for (const QString& text : expected) {
            // Seven texts of 3, 0, 3, 2, 0, 2 and 2 units go into one string. The last is "A" and
            // a zero unit, so a reader that ended at the zero would return 1.
            EXPECT_EQ(ar.ReadStringAppend(out), text.size());
            whole += text;
        }
        EXPECT_EQ(QStringView(out), whole);
        int after = 0;
        ar >> after;
        EXPECT_EQ(after, 7);
        EXPECT_EQ(ar.BytesLeft(), 0);
    });
}

TEST_F(ArchiveTest, CorruptStringLengthsEndTheFileWithoutAllocating)
{
    // The fourth length is 0x8000000000000001 units. Doubled to bytes it wraps to 2 in 64 bits,
    // and just two bytes follow, so a check on the wrapped product would let it through; the
    // length has to be tested before it is multiplied.
    const char* cases[] = {
        "05 6162",                                          // short text
        "FF FFFF FFFFFFFF FFFFFFFFFFFFFF7F 616263",         // 8-bit, huge QWORD
        "FF FEFF FF FFFF F0FFFFFF 4100",                    // UTF-16, huge DWORD
        "FF FEFF FF FFFF FFFFFFFF 0100000000000080 4100",   // UTF-16, byte count overflows
        "FF FEFF",                                          // marker, then nothing
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(LoadCause(Hex(c), [](CArchive& ar) { ar.ReadString(); }),
                  CArchiveException::endOfFile);
        // The comparing and the appending reader parse the same lengths and must fail alike, not
        // answer false or return a short text.
        EXPECT_EQ(LoadCause(Hex(c), [](CArchive& ar) { ar.ReadStringEquals(u"abc"); }),
                  CArchiveException::endOfFile);
        EXPECT_EQ(LoadCause(Hex(c), [](CArchive& ar) { std::u16string out; ar.ReadStringAppend(out); }),
                  CArchiveException::endOfFile);
    }
}

TEST_F(ArchiveTest, CountsUseWordOrEscapedDword)
{
    struct Case { uint64_t count; const char* bytes; };
    // A count has one escape fewer than a string length: FFFE is an ordinary word here, and only
    // FFFF leads to a dword. In the same way a dword FFFFFFFF leads to a qword, as for
    // 0x100000000.
    const Case cases[] = {
        {0, "0000"},
        {0xFFFE, "FEFF"},
        {0xFFFF, "FFFF FFFF0000"},
        {0x12345, "FFFF 45230100"},
        {0x100000000ULL, "FFFF FFFFFFFF 0000000001000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, Hex(c.bytes));
        Load(bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }

    // A count whose elements cannot be in the rest of the file.
    EXPECT_EQ(LoadCause(Hex("FFFF 00000010 00"), [](CArchive& ar) { ar.ReadCount(1); }),
              CArchiveException::endOfFile);
    // ReadCount takes the least size of an element: two elements of 2 bytes need 4, and 2 are
    // left, so it fails. One element needs 2 and passes in the case after it.
    EXPECT_EQ(LoadCause(Hex("0200 0000"), [](CArchive& ar) { ar.ReadCount(2); }),
              CArchiveException::endOfFile);
    Load(Hex("0100 0000"), [](CArchive& ar) { EXPECT_EQ(ar.ReadCount(2), 1u); });
}

TEST_F(ArchiveTest, ObjectsCarryClassTagsAndBackReferences)
{
    auto p1 = MakePoint(5, -1);
    auto p2 = MakePoint(7, 2);
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar << p1.get() << p2.get() << p1.get() << static_cast<const CObject*>(nullptr) << p2.get();
    });
    // The class takes index 1 when it is first written, p1 gets 2 and p2 gets 3. FFFF opens a new
    // class with schema 1 and a name of 0x0A = 10 letters; afterwards the class is named by 0x8000
    // | 1, stored 01 80, and an object already stored by its bare index.
    const QByteArray expected = Hex("FFFF 0100 0A00") + "CTestPoint" + Hex("05000000 FFFF")
        + Hex("0180 07000000 0200")   // a later object of class index 1
        + Hex("0200")                 // first point again (index 2)
        + Hex("0000")                 // null
        + Hex("0300");                // second point again
    EXPECT_EQ(bytes, expected);

    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<CObject> a(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
        std::unique_ptr<CObject> b(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
        auto* pa = dynamic_cast<CTestPoint*>(a.get());
        auto* pb = dynamic_cast<CTestPoint*>(b.get());
        ASSERT_TRUE(pa && pb);
        EXPECT_EQ(pa->x, 5); EXPECT_EQ(pa->y, -1);
        EXPECT_EQ(pb->x, 7); EXPECT_EQ(pb->y, 2);
        // A pointer read with shared true already has an owner, so it is compared and not put into
        // a unique_ptr, which would delete it twice. A null sets shared to false.
        bool shared = false;
        EXPECT_EQ(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint), &shared), pa);
        EXPECT_TRUE(shared);
        EXPECT_EQ(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint), &shared), nullptr);
        EXPECT_FALSE(shared);
        EXPECT_EQ(ar.ReadObject(nullptr), pb);
    });
    Load(bytes, [](CArchive& ar) {
        bool shared = true;
        std::unique_ptr<CObject> a(ar.ReadObject(nullptr, &shared));
        EXPECT_FALSE(shared);   // a new object: the reader owns it
    });
}

TEST_F(ArchiveTest, ByteArraySinkWritesWhatADeviceWrites)
{
    auto p1 = MakePoint(5, -1);
    const auto write = [&](CArchive& ar) {
        ar << int16_t(7) << 3.5 << QStringLiteral("Ряд") << p1.get() << p1.get();
        ar.WriteStringA(QStringLiteral("ab"));
        ar.WriteCount(70000);
        // Past what the archive gathers, in small pieces and in one.
        for (int i = 0; i < 5000; ++i)
            ar << i;
        ar << QString(20000, QChar(u'ж'));
        ar << uint8_t(1);
    };
    const QByteArray expected = Store(write);
    // The sink appends after what the array holds; a device taken from the
    // archive writes at the end, and the archive goes on after it.
    QByteArray sink("head");
    {
        CArchive ar(sink);
        EXPECT_TRUE(ar.IsStoring());
        write(ar);
        QIODevice* device = ar.GetFile();
        ASSERT_NE(device, nullptr);
        // The device must stand after what the archive had gathered, or the XY would land inside
        // it. 0x5A is "Z", so the final text ends in XYZ only if the archive goes on behind the
        // device's own write.
        EXPECT_EQ(device->pos(), sink.size());
        device->write("XY", 2);
        ar << uint8_t(0x5A);
        ar.Flush();
    }
    EXPECT_EQ(sink, QByteArray("head") + expected + "XYZ");
    EXPECT_THROW(
        {
            QByteArray other;
            CArchive ar(other);
            int i;
            ar >> i;
        },
        CArchiveException);
}

TEST_F(ArchiveTest, ClassesAloneAndMappedObjects)
{
    CTestPoint known;
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar.WriteClass(KV_RUNTIME_CLASS(CTestLabel));
        ar.WriteClass(KV_RUNTIME_CLASS(CTestLabel));
        // Mapping writes no bytes but uses up an index: the class has 1, known gets 2, and
        // WriteObject then stores it as the back reference 0200.
        ar.MapObject(&known);
        ar.WriteObject(&known);
    });
    EXPECT_EQ(bytes, Hex("FFFF 0200 0A00") + "CTestLabel" + Hex("0180 0200"));

    CTestPoint substitute;
    Load(bytes, [&](CArchive& ar) {
        ar.ReadClass(KV_RUNTIME_CLASS(CObject));
        unsigned schema = 0;
        EXPECT_EQ(ar.ReadClass(KV_RUNTIME_CLASS(CTestLabel), &schema), KV_RUNTIME_CLASS(CTestLabel));
        EXPECT_EQ(schema, 2u);
        // The loader has to map its object at the same point as the writer, so that it gets index
        // 2 as well; the tag 0200 then leads to substitute, and no new object is made.
        ar.MapObject(&substitute);
        EXPECT_EQ(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)), &substitute);
    });
}

TEST_F(ArchiveTest, WholeFileObjectHasNoClassTag)
{
    auto p = MakePoint(0x01020304, 5);
    // Serialize is called directly, so there is neither tag nor index, just the 4 + 2 bytes of the
    // fields.
    const QByteArray bytes = Store([&](CArchive& ar) { p->Serialize(ar); });
    EXPECT_EQ(bytes, Hex("04030201 0500"));
    CTestPoint q;
    Load(bytes, [&](CArchive& ar) { q.Serialize(ar); });
    EXPECT_EQ(q.x, 0x01020304);
    EXPECT_EQ(q.y, 5);
}

TEST_F(ArchiveTest, ReadObjectRefusesWrongAndUnknownClasses)
{
    CTestLabel label;
    CTestCorner corner;
    CTestPoint point;
    const QByteArray labelTwice = Store([&](CArchive& ar) { ar << &label << &label; });
    const QByteArray cornerBytes = Store([&](CArchive& ar) { ar << &corner; });
    const QByteArray pointBytes = Store([&](CArchive& ar) { ar << &point; });

    // A derived class is accepted.
    Load(cornerBytes, [](CArchive& ar) {
        std::unique_ptr<CObject> obj(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
        EXPECT_TRUE(obj && obj->IsKindOf(KV_RUNTIME_CLASS(CTestCorner)));
    });

    struct Case { const char* what; QByteArray bytes; std::function<void(CArchive&)> read; int cause; };
    // Class mismatches end in badClass, a tag that leads nowhere in badIndex. 0980 is 0x8009,
    // class index 9, which was not read; 0100 after the corner is index 1, which holds the class
    // and not an object. The schema row gives CTestPoint a 2 where the program has 1.
    const Case cases[] = {
        {"unrelated class", labelTwice, ReadOneObject(KV_RUNTIME_CLASS(CTestPoint)), CArchiveException::badClass},
        {"base where derived expected", pointBytes, ReadOneObject(KV_RUNTIME_CLASS(CTestCorner)), CArchiveException::badClass},
        {"back reference of an unrelated class", labelTwice,
         [](CArchive& ar) {
             // Kept alive for the second read: if it were deleted, the back reference would end in
             // badIndex and not in badClass.
             std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
             ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint));
         },
         CArchiveException::badClass},
        {"unknown class name", Hex("FFFF 0100 0500") + "CNope", ReadOneObject(), CArchiveException::badClass},
        {"not creatable", Hex("FFFF FFFF 0A00") + "CTestPlain", ReadOneObject(), CArchiveException::badClass},
        {"other schema", Hex("FFFF 0200 0A00") + "CTestPoint" + Hex("01000000 0200"), ReadOneObject(),
         CArchiveException::badSchema},
        {"unknown class index", Hex("0980 00000000"), ReadOneObject(), CArchiveException::badIndex},
        {"object index not read yet", Hex("0500"), ReadOneObject(), CArchiveException::badIndex},
        {"back reference to a class", cornerBytes + Hex("0100"),
         [](CArchive& ar) {
             std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
             ar.ReadObject(nullptr);
         },
         CArchiveException::badIndex},
        {"object where a class belongs", Hex("0000"), [](CArchive& ar) { ar.ReadClass(); }, CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadCause(c.bytes, c.read), c.cause);
        // label, corner and point each count one, so a refused load must leave the count at
        // exactly 3.
        EXPECT_EQ(LiveCount::live, 3);   // only the objects stored above
    }

    // What could never be read back is not written.
    CTestPlain plain;
    EXPECT_THROW(Store([&](CArchive& ar) { ar << &plain; }), CInvalidArgException);
}

TEST_F(ArchiveTest, VersionableClassSeesStoredSchemaOnce)
{
    CTestVersioned v;
    v.a = 42;
    v.b = 9;
    const QByteArray current = Store([&](CArchive& ar) { ar << &v; });
    // The versionable bit is not stored.
    EXPECT_EQ(current, Hex("FFFF 0300 0E00") + "CTestVersioned" + Hex("2A000000 09000000"));
    Load(current, [](CArchive& ar) {
        std::unique_ptr<CObject> obj(ar.ReadObject(KV_RUNTIME_CLASS(CTestVersioned)));
        auto* r = static_cast<CTestVersioned*>(obj.get());
        EXPECT_EQ(r->schemaSeen, 3u);
        EXPECT_EQ(r->schemaAfter, 0xFFFFFFFFu);
        EXPECT_EQ(r->b, 9);
    });

    // Written by schema 2, before b existed: both objects of the class see 2.
    const QByteArray older = Hex("FFFF 0200 0E00") + "CTestVersioned" + Hex("2A000000 0180 07000000");
    // The second object is just 0180 and its four bytes, with no schema of its own; it gets 2 from
    // the class entry. Reading b for the first object would eat the tag of the second.
    Load(older, [](CArchive& ar) {
        std::unique_ptr<CObject> first(ar.ReadObject(nullptr));
        std::unique_ptr<CObject> second(ar.ReadObject(nullptr));
        auto* r1 = static_cast<CTestVersioned*>(first.get());
        auto* r2 = static_cast<CTestVersioned*>(second.get());
        EXPECT_EQ(r1->schemaSeen, 2u);
        EXPECT_EQ(r2->schemaSeen, 2u);
        EXPECT_EQ(r1->a, 42);
        EXPECT_EQ(r2->a, 7);
        EXPECT_EQ(r2->b, 0);
        EXPECT_EQ(ar.BytesLeft(), 0);
    });
}

TEST_F(ArchiveTest, BigIndexFormsBeyond0x7FFF)
{
    // Class CTestPoint is index 1, the points 2 .. 0x8000.
    constexpr int kPoints = 0x7FFF;
    // The small tag has 15 bits for an index, and 0x7FFF itself is the escape to the big form, so
    // 32767 points bring the numbering just past that limit.
    std::vector<std::unique_ptr<CTestPoint>> points;
    for (int i = 0; i < kPoints; ++i)
        points.push_back(MakePoint(i, short(i & 0x7FFF)));
    CTestLabel label1, label2;
    label2.text = QStringLiteral("b");

    // points[n] has index n + 2, so 0x7FFC gives 0x7FFE, the last that fits a small tag, and
    // 0x7FFD gives 0x7FFF, the first that needs FF7F and a dword.
    const QByteArray bytes = Store([&](CArchive& ar) {
        for (const auto& p : points)
            ar << p.get();
        ar << &label1     // class 0x8001, object 0x8002
           << &label2     // object 0x8003
           << points[0x7FFC].get() << points[0x7FFD].get() << &label2;
    });
    // A big class reference carries its flag in the top bit of the dword: 0x80000000 | 0x8001 is
    // stored 01 80 00 80.
    const QByteArray tail = Hex("FFFF 0200 0A00") + "CTestLabel" + Hex("FFFEFF00")
        + Hex("FF7F 01800080") + Hex("FFFEFF01 6200")   // class reference, big form
        + Hex("FE7F")                                   // object 0x7FFE, small form
        + Hex("FF7F FF7F0000")                          // object 0x7FFF, big form
        + Hex("FF7F 03800000");                         // object 0x8003
    EXPECT_EQ(bytes.right(tail.size()), tail);

    Load(bytes, [&](CArchive& ar) {
        std::vector<std::unique_ptr<CObject>> read;
        for (int i = 0; i < kPoints + 2; ++i)
            read.emplace_back(ar.ReadObject(nullptr));
        for (int i = 0; i < kPoints; ++i) {
            auto* p = dynamic_cast<CTestPoint*>(read[i].get());
            ASSERT_TRUE(p);
            ASSERT_EQ(p->x, i);
        }
        EXPECT_EQ(ar.ReadObject(nullptr), read[0x7FFC].get());
        EXPECT_EQ(ar.ReadObject(nullptr), read[0x7FFD].get());
        EXPECT_EQ(ar.ReadObject(KV_RUNTIME_CLASS(CTestLabel)), read[kPoints + 1].get());
        EXPECT_EQ(static_cast<CTestLabel*>(read[kPoints + 1].get())->text, QStringLiteral("b"));
    });
}

TEST_F(ArchiveTest, TruncatedArchiveEndsCleanlyAtEveryCut)
{
    auto root = std::make_unique<CTestGroup>();
    root->name = QStringLiteral("корень");
    root->items.push_back(MakePoint(1, 2));
    auto versioned = std::make_unique<CTestVersioned>();
    versioned->a = 3;
    root->items.push_back(std::move(versioned));
    auto label = std::make_unique<CTestLabel>();
    label->text = QStringLiteral("метка");
    root->items.push_back(std::move(label));
    auto inner = std::make_unique<CTestGroup>();
    inner->items.push_back(MakePoint(4, 5));
    // The inner group's alias reaches out to an object the outer group owns, so it is stored as a
    // back reference across two levels.
    inner->alias = root->items[0].get();
    root->items.push_back(std::move(inner));
    root->alias = root->items[0].get();

    const QByteArray bytes = Store([&](CArchive& ar) { ar << root.get(); });
    // The tree itself stays alive throughout, so the count is compared with its size, not with 0.
    const int liveBefore = LiveCount::live;

    // Stops short of the full size, so every proper prefix must fail. A cut inside a class name
    // has to be reported as the end of the file, not as an unknown class.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(LoadCause(bytes.left(cut), ReadOneObject(KV_RUNTIME_CLASS(CTestGroup))),
                  CArchiveException::endOfFile);
        ASSERT_EQ(LiveCount::live, liveBefore);
    }

    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CObject> obj(ar.ReadObject(KV_RUNTIME_CLASS(CTestGroup)));
        auto* g = static_cast<CTestGroup*>(obj.get());
        ASSERT_EQ(g->items.size(), 4u);
        EXPECT_EQ(g->name, QStringLiteral("корень"));
        EXPECT_EQ(g->alias, g->items[0].get());
        auto* in = dynamic_cast<CTestGroup*>(g->items[3].get());
        ASSERT_TRUE(in);
        EXPECT_EQ(in->alias, g->items[0].get());
        EXPECT_EQ(static_cast<CTestLabel*>(g->items[2].get())->text, QStringLiteral("метка"));
    });
}

TEST_F(ArchiveTest, ObjectsOfAFailedLoadAreForgotten)
{
    // A tolerant object whose child group fails after reading a point; the
    // next tag refers back to that point, which died with the group.
    const QByteArray bytes = Hex("FFFF 0100 0D00") + "CTestTolerant"   // class 1, object 2
        + Hex("FFFF 0100 0A00") + "CTestGroup" + Hex("0100")           // class 3, object 4
        + Hex("FFFF 0100 0A00") + "CTestPoint" + Hex("01000000 0200")  // class 5, object 6
        + Hex("0980")                                                  // unknown class index
        + Hex("0600");                                                 // the dead point
    // The group reads count 1 and the point, then trips over class index 9 in its alias and dies
    // with the point. The archive must drop index 6 with them: the tag 0600 would otherwise hand
    // out a dangling pointer.
    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<CObject> obj(ar.ReadObject(KV_RUNTIME_CLASS(CTestTolerant)));
        auto* t = static_cast<CTestTolerant*>(obj.get());
        EXPECT_EQ(t->childCause, CArchiveException::badIndex);
        EXPECT_EQ(t->child, nullptr);
        EXPECT_EQ(t->aliasCause, CArchiveException::badIndex);
        EXPECT_EQ(t->alias, nullptr);
        EXPECT_EQ(LiveCount::live, 1);   // the tolerant object alone
    });
}

// A reader that drops what it read (or an owner that deletes it) must not
// get it back through a later back reference: the archive forgets it.
TEST_F(ArchiveTest, BackReferenceToADeletedObjectIsRefused)
{
    const QByteArray bytes = Hex("FFFF 0100 0A00") + "CTestPoint" + Hex("01000000 0200")   // class 1, object 2
        + Hex("0200");                                                                       // object 2 again
    // The unrelated class is tried too and must still give badIndex: the archive has to notice the
    // missing object before it looks at its class, as that would touch freed memory.
    for (const CRuntimeClass* expected : {static_cast<const CRuntimeClass*>(nullptr), KV_RUNTIME_CLASS(CTestPoint),
                                          KV_RUNTIME_CLASS(CTestLabel)}) {
        EXPECT_EQ(LoadCause(bytes,
                            [expected](CArchive& ar) {
                                delete ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint));
                                std::unique_ptr<CObject> again(ar.ReadObject(expected));
                            }),
                  CArchiveException::badIndex);
    }
    // An object the reader keeps is still handed out again.
    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<CObject> first(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
        bool backReference = false;
        EXPECT_EQ(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint), &backReference), first.get());
        EXPECT_TRUE(backReference);
    });
    // Objects deleted one after another while more are read in between:
    // each is forgotten, the ones kept are handed out again.
    const QByteArray point = Hex("01000000 0200");
    const QByteArray several = Hex("FFFF 0100 0A00") + "CTestPoint" + point   // class 1, object 2
        + Hex("0180") + point + Hex("0180") + point                            // objects 3 and 4
        + Hex("0400") + Hex("0200");
    // With keepFirst false the first point is deleted before the second is allocated, which may
    // then get the same address. Index 2 must not come back to life through it.
    for (bool keepFirst : {false, true}) {
        EXPECT_EQ(LoadCause(several,
                            [keepFirst](CArchive& ar) {
                                std::unique_ptr<CObject> first(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
                                if (!keepFirst)
                                    first.reset();
                                std::unique_ptr<CObject> second(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
                                std::unique_ptr<CObject> third(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
                                second.reset();
                                bool backReference = false;
                                EXPECT_EQ(ar.ReadObject(nullptr, &backReference), third.get());
                                EXPECT_TRUE(backReference);
                                // Without the first point this read throws before the comparison;
                                // with it the load succeeds and LoadCause gives -1.
                                EXPECT_EQ(ar.ReadObject(nullptr), first.get());
                            }),
                  keepFirst ? -1 : int(CArchiveException::badIndex))
            << keepFirst;
    }
    // A mapped object deleted by its owner is forgotten too.
    const QByteArray mapped = Hex("0100");
    // No class was read, so the mapped object has index 1, the tag 0100.
    EXPECT_EQ(LoadCause(mapped,
                        [](CArchive& ar) {
                            auto own = MakePoint(1, 2);
                            ar.MapObject(own.get());
                            own.reset();
                            std::unique_ptr<CObject> again(ar.ReadObject(nullptr));
                        }),
              CArchiveException::badIndex);
}

// Groups inside groups, depth levels: one item each, the innermost none.
QByteArray NestedGroups(int depth)
{
    // The outermost group names the class in full; deeper ones use 0180. A group stays open while
    // its item is read, so its null alias and empty name come after it: depth 2 is the class,
    // 0100, then 0180 0000 0000 00, then 0000 00.
    const QByteArray newClass = Hex("FFFF 0100 0A00") + "CTestGroup";
    QByteArray open;
    QByteArray close;
    for (int level = 1; level < depth; ++level) {
        open += (level == 1 ? newClass : Hex("0180")) + Hex("0100");
        close += Hex("0000 00");   // no alias, empty name
    }
    return open + (depth == 1 ? newClass : Hex("0180")) + Hex("0000 0000 00") + close;
}

TEST_F(ArchiveTest, NestingDeeperThanTheCapIsRefused)
{
    // Exactly the cap must still load, and each group counts one, so the live count equals the
    // depth. One level more is refused with badIndex, as is 100000, where the check has to come
    // before the recursion uses up the stack.
    Load(NestedGroups(CArchive::kMaxObjectDepth), [](CArchive& ar) {
        std::unique_ptr<CObject> obj(ar.ReadObject(KV_RUNTIME_CLASS(CTestGroup)));
        EXPECT_EQ(LiveCount::live, CArchive::kMaxObjectDepth);
    });
    // 100,000 deep in 400 KB would run the stack out.
    for (int depth : {CArchive::kMaxObjectDepth + 1, 100000})
        EXPECT_EQ(LoadCause(NestedGroups(depth), ReadOneObject()), CArchiveException::badIndex) << depth;
}

TEST_F(ArchiveTest, LoadingLeavesTheDeviceAtTheArchivePosition)
{
    // Reads go through a read-ahead; whoever takes the device gets it where
    // the archive stands, and what it reads there is past for the archive.
    QByteArray bytes = Hex("01 0203 04") + QByteArray(200000, 'x') + Hex("05");
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    {
        CArchive ar(&buf, CArchive::load);
        uint8_t a = 0;
        uint16_t b = 0;
        ar >> a >> b;
        EXPECT_EQ(b, 0x0302);
        EXPECT_EQ(ar.BytesLeft(), bytes.size() - 3);
        // Three bytes are consumed, and the device must stand at 3 although the archive has read
        // further ahead. The peek leaves the 04 in place for the next read.
        EXPECT_EQ(ar.GetFile()->pos(), 3);
        EXPECT_EQ(ar.GetFile()->peek(1), Hex("04"));
        ar >> a;
        EXPECT_EQ(a, 4);
        // What the taker reads from the device is past for the archive too.
        EXPECT_EQ(ar.GetFile()->read(1), QByteArray("x"));
        EXPECT_EQ(ar.BytesLeft(), 200000);
        ar >> a;
        EXPECT_EQ(a, 'x');
        EXPECT_EQ(ar.Read(&a, 0), 0u);   // nothing taken from the read-ahead
        QByteArray big(199998, '\0');
        ar.ReadExact(big.data(), unsigned(big.size()));
        EXPECT_EQ(big, QByteArray(199998, 'x'));
        EXPECT_EQ(ar.BytesLeft(), 1);
        ar >> a;
        EXPECT_EQ(a, 5);
        EXPECT_EQ(ar.BytesLeft(), 0);
    }
    EXPECT_EQ(buf.pos(), bytes.size());

    // The archive starts where the device stands, not at its beginning: the first byte it reads is
    // the 02.
    buf.seek(1);
    {
        CArchive ar(&buf, CArchive::load);
        uint8_t c = 0;
        ar >> c;
        EXPECT_EQ(c, 2);
        EXPECT_EQ(ar.BytesLeft(), bytes.size() - 2);
        // Longer than the read-ahead: its rest comes straight from the device.
        QByteArray big(150000, '\0');
        ar.ReadExact(big.data(), unsigned(big.size()));
        EXPECT_EQ(big.left(3), Hex("0304") + "x");
        EXPECT_EQ(ar.BytesLeft(), bytes.size() - 150002);
        ar >> c;
        EXPECT_EQ(c, 'x');
    }
    // 1 skipped + 1 + 150000 + 1 = 150003: once the archive is gone, the device stands where the
    // archive stood, not where the read-ahead ended.
    EXPECT_EQ(buf.pos(), 150003);

    // An archive over the array has its device only once asked, standing
    // where the archive stands.
    CArchive ar(bytes, CArchive::load);
    uint8_t a = 0;
    uint16_t b = 0;
    ar >> a >> b;
    EXPECT_EQ(ar.BytesLeft(), bytes.size() - 3);
    QIODevice* device = ar.GetFile();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->pos(), 3);
    EXPECT_EQ(device->read(2), Hex("04") + "x");
    ar >> a;
    EXPECT_EQ(a, 'x');
    EXPECT_EQ(ar.BytesLeft(), bytes.size() - 6);
}

TEST_F(ArchiveTest, DirectionAndDeviceErrors)
{
    // The cause tells what the archive is, not what was tried: writing to a loading one gives
    // readOnly, reading from a storing one writeOnly.
    EXPECT_EQ(LoadCause(QByteArray(), [](CArchive& ar) { ar << 1; }), CArchiveException::readOnly);
    try {
        Store([](CArchive& ar) { int i; ar >> i; });
        ADD_FAILURE() << "reading a storing archive";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
    EXPECT_THROW(CArchive(nullptr, CArchive::load), CInvalidArgException);

    // A file device names the archive's file; a closed one fails to write.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.close();
    ASSERT_TRUE(file.open());
    {
        CArchive ar(&file, CArchive::load);
        EXPECT_EQ(ar.GetFileName(), file.fileName());
        try {
            int i;
            ar >> i;
            ADD_FAILURE() << "read past the end";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
            EXPECT_EQ(e.m_strFileName, file.fileName());
        }
    }
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    CArchive ar(&readOnly, CArchive::store);
    // A write that the device refuses is a file error and not an archive error, hence the other
    // exception type.
    EXPECT_THROW(ar << 1, CFileException);
}

TEST_F(ArchiveTest, SequentialDeviceReadsWithoutKnowingTheSize)
{
    // The remaining size cannot be asked here, so a length cannot be checked beforehand; these
    // short texts must still read whole through their dword and UTF-16 forms.
    SequentialSource good(Hex("FF FFFF 03000000 616263") + Hex("FF FEFF 02 1604 4F04"));
    CArchive ar(&good, CArchive::load);
    EXPECT_EQ(ar.ReadString(), QStringLiteral("abc"));
    EXPECT_EQ(ar.ReadString(), QStringLiteral("Жя"));

    // A huge length fails when the data runs out, not by allocating it first.
    SequentialSource bad(Hex("FF FFFF FFFFFFFF FFFFFFFFFFFF0000 616263"));
    // The length is 2^48 - 1 characters, with three bytes behind it.
    CArchive badAr(&bad, CArchive::load);
    try {
        badAr.ReadString();
        ADD_FAILURE() << "read a string longer than the data";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST_F(ArchiveTest, GoldenSampleReadsAndWritesTheSameBytes)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/archive_sample.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray golden = file.readAll();

    Load(golden, [](CArchive& ar) {
        EXPECT_EQ(ar.ReadString(), QStringLiteral("Точка А1"));
        EXPECT_EQ(ar.ReadString(), QStringLiteral("Линия"));
        EXPECT_EQ(ar.ReadCount(), 3u);
        std::unique_ptr<CObject> a(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
        std::unique_ptr<CObject> b(ar.ReadObject(KV_RUNTIME_CLASS(CTestPoint)));
        EXPECT_EQ(static_cast<CTestPoint*>(a.get())->y, 2);
        EXPECT_EQ(static_cast<CTestPoint*>(b.get())->x, -1);
        EXPECT_EQ(ar.ReadObject(nullptr), a.get());
        EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
        double d = 0;
        ar >> d;
        EXPECT_EQ(d, 0.1);
        EXPECT_EQ(ar.BytesLeft(), 0);
    });

    auto a = MakePoint(1, 2);
    auto b = MakePoint(-1, -1);
    // The calls must follow the order in the file: the first text is 8-bit, the second UTF-16, and
    // a comes again as a back reference.
    EXPECT_EQ(Store([&](CArchive& ar) {
                  ar.WriteStringA(QStringLiteral("Точка А1"));
                  ar << QStringLiteral("Линия");
                  ar.WriteCount(3);
                  ar << a.get() << b.get() << a.get() << static_cast<const CObject*>(nullptr) << 0.1;
              }),
              golden);
}

TEST_F(ArchiveTest, ExceptionsGiveTheUsersText)
{
    const CArchiveException eof(CArchiveException::endOfFile, QStringLiteral("a.cnstr"));
    EXPECT_TRUE(eof.GetErrorMessage().contains(QStringLiteral("Неожиданный конец файла.")));
    EXPECT_TRUE(eof.GetErrorMessage().contains(QStringLiteral("a.cnstr")));
    EXPECT_EQ(CArchiveException(CArchiveException::badIndex).GetErrorMessage(),
              QStringLiteral("Неожиданный формат файла."));
    // Goes one past the last cause, so a code without a text of its own must still give some
    // message.
    for (int cause = CArchiveException::none; cause <= CArchiveException::badSchema + 1; ++cause)
        EXPECT_FALSE(CArchiveException(cause).GetErrorMessage().isEmpty()) << cause;
    for (int cause = CFileException::none; cause <= CFileException::endOfFile + 1; ++cause)
        EXPECT_FALSE(CFileException(cause).GetErrorMessage().isEmpty()) << cause;

    // The parts have an order: the text for the cause first, the system's own text last, the file
    // name between them.
    const QString full = CFileException(CFileException::diskFull, QStringLiteral("b.grd"),
                                        QStringLiteral("No space left on device"))
                             .GetErrorMessage();
    EXPECT_TRUE(full.startsWith(QStringLiteral("Недостаточно места на диске.")));
    EXPECT_TRUE(full.contains(QStringLiteral("b.grd")));
    EXPECT_TRUE(full.endsWith(QStringLiteral("No space left on device")));
    EXPECT_FALSE(CMemoryException().GetErrorMessage().isEmpty());
    EXPECT_FALSE(CInvalidArgException().GetErrorMessage().isEmpty());
    // An empty text is the expected answer here, so code that shows messages has to allow for one.
    EXPECT_TRUE(CUserException().GetErrorMessage().isEmpty());
}

} // namespace
