// The data set's archive form against golden files written from the stored
// layout (tests/data/make_golden.py), the format errors and the library's
// run-time classes.

#include "tabulon/tests/fixtures.h"

#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "tabulon/dataindex.h"
#include "tabulon/datasetfilter.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A file that cannot be opened gives an empty array and no failure here, so the caller has to tell
// that apart from real content.
QByteArray Golden(const char* name)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The cast is unchecked: the current service must be a RecordingMessageService whenever this is
// called.
kv::RecordingMessageService* Messages()
{
    return static_cast<kv::RecordingMessageService*>(kv::CurrentMessageService());
}

// Every value form: Id, Value, Name, Code (64 bytes), Raw (3 bytes), Calc
// (calculated), Row (display only). nameRoom: units of Name kept in the
// record.
class CFormsSet : public CICDataSet
{
public:
    // The order of the AddField calls is the field order the golden files were written in. Fields
    // 0 to 4 carry stored values, 5 is calculated and 6 is display only, which is why the loops
    // over stored fields stop at 5.
    explicit CFormsSet(int nameRoom = 0)
    {
        m_pId = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("Id"))));
        m_pValue = static_cast<CICFieldDouble*>(AddField(new CICFieldDouble(this, QStringLiteral("Value"))));
        m_pName = new CICFieldVarChar(this, QStringLiteral("Name"));
        m_pName->SetInlineUnits(nameRoom);
        AddField(m_pName);
        m_pCode = new CICFieldChar(this, QStringLiteral("Code"));
        m_pCode->SetSize(64);
        AddField(m_pCode);
        m_pRaw = new CICFieldRawData(this, QStringLiteral("Raw"));
        m_pRaw->SetSize(3);
        AddField(m_pRaw);
        auto* calc = new CICFieldInt(this, QStringLiteral("Calc"));
        calc->SetFieldKind(fkCalculated);
        AddField(calc);
        auto* row = new CICFieldShowStr(this, QStringLiteral("Row"));
        // Row has no value of its own: its text comes from this member function of the set.
        row->m_pfnShowString = &CICDataSet::GetRowNum;
        AddField(row);
    }

    // Makes the two records the golden files hold: row 0 with a value in each stored field, row 1
    // with none and marked as a comment. The set is left on row 1, so a test that changes row 0
    // has to go there first.
    void Fill()
    {
        static const BYTE raw[3] = {1, 2, 3};
        Append();
        m_pId->SetAsInteger(7);
        m_pValue->SetAsDouble(2.5);
        m_pName->SetAsString(QStringLiteral("abc"));
        m_pCode->SetAsString(QStringLiteral("яz"));
        m_pRaw->SetAsPointer(const_cast<BYTE*>(raw));
        Post();
        Append();
        Post();
        CommentRecord(1);
    }

    CICFieldInt* m_pId;
    CICFieldDouble* m_pValue;
    CICFieldVarChar* m_pName;
    CICFieldChar* m_pCode;
    CICFieldRawData* m_pRaw;
};

class CRefSet : public CICDataSet
{
public:
    CRefSet() { m_pRef = static_cast<CICFieldRecordRef*>(AddField(new CICFieldRecordRef(this, QStringLiteral("Ref")))); }
    CICFieldRecordRef* m_pRef;
};

class CObjectSet : public CICDataSet
{
public:
    CObjectSet() { m_pObject = static_cast<CICFieldPClass*>(AddField(new CICFieldPClass(this, QStringLiteral("Object")))); }
    CICFieldPClass* m_pObject;
};

// Stores a filled set against the golden bytes, then loads those bytes into a fresh set, once for
// 8-bit and once for 16-bit texts. Checking both directions against the file catches a writer and
// a reader that agree with each other but not with the layout.
TEST(ArchiveTest, EveryValueFormInBothTextForms)
{
    for (int unicode : {0, 1}) {
        const QByteArray golden = Golden(unicode ? "dataset_text16.bin" : "dataset_text8.bin");
        ASSERT_FALSE(golden.isEmpty());
        CFormsSet ds;
        ds.Fill();
        ds.m_bStoreUnicode = unicode;
        EXPECT_EQ(Store(ds).toHex().toStdString(), golden.toHex().toStdString()) << unicode;
        // This asks the set that was stored, not a loaded one: after Store each value reports the
        // text form it was written in, numbers and nulls included.
        for (int row = 0; row < 2; ++row)
            for (int field = 0; field < 5; ++field)
                EXPECT_EQ(ds.GetField(field)->GetIsUnicodeRecord(ds.GetRecordPtr(row)), unicode);

        CFormsSet back;
        back.m_bLoadUnicode = unicode;
        Load(back, golden);
        // The version is the last four digits of the tag, so "20011114" reads as 1114.
        EXPECT_EQ(back.GetVersion(), 1114);
        ASSERT_EQ(back.GetNumRecords(), 2);
        EXPECT_EQ(back.GetCurRecord(), 1);
        EXPECT_EQ(back.m_pName->GetAsString(back.GetRecordPtr(0)), QStringLiteral("abc"));
        EXPECT_EQ(back.m_pCode->GetAsString(back.GetRecordPtr(0)), QStringLiteral("яz"));
        EXPECT_EQ(back.m_pValue->GetAsDouble(back.GetRecordPtr(0)), 2.5);
        EXPECT_EQ(back.m_pId->GetIsNull(back.GetRecordPtr(1)), 1);
        EXPECT_EQ(back.m_pName->GetIsNull(back.GetRecordPtr(1)), 1);
        EXPECT_EQ(back.m_pCode->GetIsNull(back.GetRecordPtr(1)), 1);
        EXPECT_EQ(back.GetIsComment(1), 1);
        EXPECT_EQ(back.IsEqualTo(&ds), 1);
    }
}

// An archive without records does not load as an empty set: the load inserts one record whose
// field is null.
TEST(ArchiveTest, EmptySetReadsBackAsOneEmptyRecord)
{
    CICDataSet ds;
    ds.AddField(new CICFieldInt(&ds, QStringLiteral("Id")));
    EXPECT_EQ(Store(ds), Golden("dataset_empty.bin"));
    Log log;
    CRecorder control(&log);
    ds.AddControl(&control);
    // Undo is on before the load so that the inserted record leaves steps behind, which CanUndo
    // checks at the end.
    ds.EnableRollback(10);
    Load(ds, Golden("dataset_empty.bin"));
    ASSERT_EQ(ds.GetNumRecords(), 1);
    EXPECT_EQ(ds.GetField(0)->GetIsNull(ds.GetRecordPtr(0)), 1);
    // WM_DATASET_UPDATEALL with no row (-1), then WM_DATASET_INSERTROW and WM_DATASET_UPDATEROW
    // for row 0; the order is part of the check.
    EXPECT_EQ(log, (Log{"msg 3029 0 -1", "msg 3026 0 0", "msg 3027 0 0"}));
    EXPECT_TRUE(ds.CanUndo());   // the new record went through Insert and Post
}

// A record's address means nothing in a file, so its row is written instead and turned back into a
// pointer to the loading set's own record, here row 5 of back and not row 5 of ds.
TEST(ArchiveTest, RecordReferencesAreStoredAsRows)
{
    CRefSet ds;
    ds.CreateData(6);
    ds.GotoRecord(0);
    ds.m_pRef->SetAsPointer(ds.GetRecordPtr(5));
    EXPECT_EQ(Store(ds), Golden("dataset_recref.bin"));

    CRefSet back;
    Load(back, Golden("dataset_recref.bin"));
    EXPECT_EQ(back.m_pRef->GetAsPointer(back.GetRecordPtr(0)), back.GetRecordPtr(5));

    CRefSet three;
    Load(three, Golden("dataset_recref_missing.bin"));
    ASSERT_EQ(three.GetNumRecords(), 3);
    // Row 0 refers forward to row 2, so the pointer must come out right although that record's
    // values follow later in the archive.
    EXPECT_EQ(three.m_pRef->GetAsPointer(three.GetRecordPtr(0)), three.GetRecordPtr(2));
    EXPECT_EQ(three.m_pRef->GetIsNull(three.GetRecordPtr(1)), 1);
    EXPECT_EQ(three.m_pRef->GetIsNull(three.GetRecordPtr(2)), 1);
}

// Covers objects held by a pointer field: written with their class name, made anew on load, and
// deleted with the set that owns them.
TEST(ArchiveTest, ObjectsAreRecreatedByClassName)
{
    // The sets live in the inner block, so the count is compared after both the originals and the
    // loaded copies are gone; a leak or a double delete would change it.
    const int live = CTestObject::s_live;
    {
        CObjectSet ds;
        // The value -1 stands for a record that gets no object, so row 2 stores a null.
        for (int value : {5, 6, -1}) {
            ds.Append();
            if (value >= 0)
                ds.m_pObject->SetAsPointer(new CTestObject(value));
            ds.Post();
        }
        EXPECT_EQ(Store(ds), Golden("dataset_object.bin"));

        CObjectSet back;
        Load(back, Golden("dataset_object.bin"));
        // The dynamic_cast gives null unless the load really built a CTestObject from the name in
        // the archive.
        auto* first = dynamic_cast<CTestObject*>(static_cast<CICDataObject*>(back.m_pObject->GetAsPointer(back.GetRecordPtr(0))));
        auto* second = dynamic_cast<CTestObject*>(static_cast<CICDataObject*>(back.m_pObject->GetAsPointer(back.GetRecordPtr(1))));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->m_value, 5);
        EXPECT_EQ(second->m_value, 6);
        EXPECT_EQ(back.m_pObject->GetAsPointer(back.GetRecordPtr(2)), nullptr);

        // A back reference to an object another record owns gives a copy.
        // Row 1 becomes a back reference to object index 2.
        const QByteArray shared = Golden("dataset_object.bin").left(60) + QByteArray::fromHex("00010200" "0000");
        // In the appended bytes 0200 is the index 2, low byte first: the archive counts the class
        // as 1 and the first object as 2. The closing zeros leave row 2 without an object.
        CObjectSet twice;
        Load(twice, shared);
        ASSERT_EQ(twice.GetNumRecords(), 3);
        // Each record deletes its own object, so one pointer shared by two rows would be deleted
        // twice when the set goes.
        EXPECT_NE(twice.m_pObject->GetAsPointer(twice.GetRecordPtr(0)), twice.m_pObject->GetAsPointer(twice.GetRecordPtr(1)));
    }
    EXPECT_EQ(CTestObject::s_live, live);
}

// Each case spoils one thing in a good archive. The load must throw, and the set must afterwards
// store the same bytes as before, so nothing read up to the failure may reach it.
TEST(ArchiveTest, FailedLoadShowsTheMessageAndKeepsTheData)
{
    const QByteArray golden = Golden("dataset_text8.bin");
    // A case with a message expects CUserException and exactly that text shown; one with a null
    // message expects CArchiveException and nothing shown.
    struct Case { const char* name; std::function<QByteArray()> bytes; int loadUnicode; const char* message; };
    // The "size" case leaves the bytes alone and reads the 8-bit file as 16-bit, so the field
    // sizes no longer agree. In "size overflow" the four bytes at 0x53 become 0x40000000, which
    // doubled is 0x80000000, one past the largest int.
    const Case cases[] = {
        {"tag", [&] { QByteArray b = golden; b[3] = '2'; return b; }, 0, "Invalid dataset version"},
        {"name", [&] { QByteArray b = golden; b[0x11] = 'X'; return b; }, 0, "Invalid dataset field name"},
        {"size", [&] { return golden; }, 1, "Invalid dataset field size"},
        {"kind", [&] { QByteArray b = golden; b[0x7D] = 1; return b; }, 0, "Invalid dataset field kind"},
        // Code's size 0x40000000 doubled for 8-bit texts would overflow.
        {"size overflow", [&] { return golden.left(0x53) + QByteArray::fromHex("00000040") + golden.mid(0x57); }, 0,
         "Invalid dataset field size"},
        {"truncated", [&] { return golden.left(golden.size() - 5); }, 0, nullptr},
        {"unknown class", [&] {
             // The wrong name has the same 11 characters, so nothing behind it moves and only the
             // class lookup can fail.
             QByteArray b = Golden("dataset_object.bin");
             return b.replace("CTestObject", "CTestObjeXt");
         }, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Wrapped in QByteArray to compare the characters; == on two const char pointers would
        // compare addresses.
        const bool objects = QByteArray(c.name) == "unknown class";
        CFormsSet ds;
        CObjectSet objectSet;
        // The cast gives both branches one type: the two sets are siblings and share only the base
        // class.
        CICDataSet& target = objects ? static_cast<CICDataSet&>(objectSet) : ds;
        ds.Fill();
        objectSet.CreateData(1);
        objectSet.GotoRecord(0);
        objectSet.m_pObject->SetAsPointer(new CTestObject(1));
        const QByteArray before = Store(target);
        target.m_bLoadUnicode = c.loadUnicode;
        // The recorder keeps the messages of earlier cases, so each case measures from its own
        // starting count.
        const qsizetype shown = Messages()->shown.size();
        if (c.message != nullptr) {
            EXPECT_THROW(Load(target, c.bytes()), CUserException) << c.name;
            ASSERT_EQ(Messages()->shown.size(), shown + 1) << c.name;
            EXPECT_EQ(Messages()->shown.last().text.toStdString(), c.message);
        } else {
            EXPECT_THROW(Load(target, c.bytes()), CArchiveException) << c.name;
            EXPECT_EQ(Messages()->shown.size(), shown) << c.name;
        }
        EXPECT_EQ(Store(target), before) << c.name;
    }
}

TEST(ArchiveTest, StoredTextEndsAtItsFirstZero)
{
    // "abc" with its second character made zero: the text is "a" in both
    // forms, whatever follows within the stored length, kept in the record
    // or not.
    for (int room : {0, 4}) {
        for (int unicode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "room " << room << ", unicode " << unicode);
            QByteArray bytes = Golden(unicode ? "dataset_text16.bin" : "dataset_text8.bin");
            ASSERT_FALSE(bytes.isEmpty());
            // The text starts at 0x95, so its second character is one byte on in the 8-bit form
            // and two in the 16-bit form. There clearing the low byte is enough, as the high byte
            // of 'b' is already zero.
            bytes[0x95 + (unicode ? 2 : 1)] = 0;
            CFormsSet ds(room);
            ds.m_bLoadUnicode = unicode;
            Load(ds, bytes);
            EXPECT_EQ(ds.m_pName->GetAsString(ds.GetRecordPtr(0)), QStringLiteral("a"));
            // Code follows Name in the record, so it reads right only if the reader still skipped
            // the full stored length of the shortened text.
            EXPECT_EQ(ds.m_pCode->GetAsString(ds.GetRecordPtr(0)), QStringLiteral("яz"));
        }
    }
}

// Room for short texts in the record changes only the memory: a set read
// from a stored file writes the same bytes back, and a text made in the
// record stores as one in a buffer of its own does.
TEST(ArchiveTest, TextsKeptInTheRecordStoreTheSameBytes)
{
    // "abc" takes 4 units with its terminator: out of a room of 3, in one of
    // 4 or more.
    for (int unicode : {0, 1}) {
        const QByteArray golden = Golden(unicode ? "dataset_text16.bin" : "dataset_text8.bin");
        ASSERT_FALSE(golden.isEmpty());
        for (int room : {3, 4, 64}) {
            SCOPED_TRACE(testing::Message() << "room " << room << ", unicode " << unicode);
            CFormsSet loaded(room);
            loaded.m_bLoadUnicode = unicode;
            Load(loaded, golden);
            EXPECT_EQ(loaded.m_pName->GetAsString(loaded.GetRecordPtr(0)), QStringLiteral("abc"));
            // Loading and storing have separate switches. Left at its default, this one would
            // write the same form on both passes and miss one of the golden files.
            loaded.m_bStoreUnicode = unicode;
            EXPECT_EQ(Store(loaded), golden);

            // The same texts again, this time set through the fields rather than read from an
            // archive, since the two ways fill the record's room separately.
            CFormsSet made(room);
            made.Fill();
            made.m_bStoreUnicode = unicode;
            EXPECT_EQ(Store(made), golden);
        }
    }
}

TEST(ArchiveTest, TextsOfAnyLengthStoreInTheirCodePageForm)
{
    // Around the 8-bit form's stack buffer, with a character outside the
    // basic plane (one '?' in 8 bits) and Cyrillic.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (int length : {1, 254, 255, 256, 300}) {
        // The smile is a surrogate pair, so the text has length + 1 units but only length
        // characters. For 255 that makes 256 bytes in 8 bits and 514 in 16 bits, both with the
        // terminator.
        const QString text = QString(length - 1, QChar(u'ж')) + smile;
        for (int unicode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << length << ", unicode " << unicode);
            CFormsSet ds;
            ds.Fill();
            // Fill leaves the set on row 1, whose name is null; the text is to replace the one in
            // row 0.
            ds.GotoRecord(0);
            ds.Edit();
            ds.m_pName->SetAsString(text);
            ds.Post();
            ds.m_bStoreUnicode = unicode;
            const QByteArray body = unicode ? QByteArray(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2)
                                            : kv::ToCp1251(text) + QByteArray(1, '\0');
            // The stored length counts bytes, not characters, and includes the terminating zero.
            const auto size = qToLittleEndian(int32_t(body.size()));
            const QByteArray stored = Store(ds);
            EXPECT_TRUE(stored.contains(QByteArray(reinterpret_cast<const char*>(&size), 4) + body));

            CFormsSet back;
            back.m_bLoadUnicode = unicode;
            Load(back, stored);
            // Cyrillic survives Windows-1251, but the smile was already lost in storing and comes
            // back as a question mark.
            EXPECT_EQ(back.m_pName->GetAsString(back.GetRecordPtr(0)),
                      unicode ? text : QString(length - 1, QChar(u'ж')) + QLatin1Char('?'));
        }
    }
}

// A raw field that counts the values it was asked to read.
class CCountingRaw : public CICFieldRawData
{
public:
    using CICFieldRawData::CICFieldRawData;
    void Serialize(CArchive& ar) override
    {
        // Counted before the base class reads, so an attempt that throws is counted too.
        ++m_reads;
        CICFieldRawData::Serialize(ar);
    }
    int m_reads = 0;
};

// The record count in an archive is checked against the bytes that are left before any record is
// made, so a false count costs neither memory nor time.
TEST(ArchiveTest, RecordCountIsCheckedAgainstTheLeastBytesOfARecord)
{
    // Exactly as many bytes as the records need at least: read.
    const QByteArray least = Golden("dataset_least.bin");
    ASSERT_FALSE(least.isEmpty());
    CFormsSet ds;
    Load(ds, least);
    EXPECT_EQ(ds.GetNumRecords(), 2);
    // One record more than the bytes can hold: refused.
    QByteArray more = least;
    // The count follows the tag of eight digits and a zero, so byte 9 is its low byte: it now
    // claims 3 records over the bytes of 2.
    more[9] = 3;
    EXPECT_THROW(Load(ds, more), CArchiveException);
    // These are the two records of the first load, kept through the refused one.
    EXPECT_EQ(ds.GetNumRecords(), 2);

    // 200 records of 64 KB claimed in 300 bytes: refused before any record
    // is made or read.
    CICDataSet big;
    auto* raw = new CCountingRaw(&big, QStringLiteral("Raw"));
    raw->SetSize(65536);
    big.AddField(raw);
    // Caught by hand rather than with EXPECT_THROW because the cause is checked as well.
    try {
        Load(big, Golden("dataset_overclaim.bin"));
        ADD_FAILURE() << "loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // The claim comes to 200 * 65536 = 13107200 bytes. No reads and no records show that it was
    // refused up front and not when the data ran out.
    EXPECT_EQ(raw->m_reads, 0);
    EXPECT_EQ(big.GetNumRecords(), 0);
}

// The version in the tag decides whether SerializeReal handles the body; the counting override
// shows which way each store and load went.
TEST(ArchiveTest, VersionSelectsTheBody)
{
    class CRealSet : public CFormsSet
    {
    public:
        void SerializeReal(CArchive& ar) override
        {
            ++calls;
            CICDataSet::SerializeReal(ar);
        }
        int calls = 0;
    };
    CRealSet ds;
    ds.Fill();
    ds.SetWriteCurVersion(1);
    const QByteArray bytes = Store(ds);
    // The explicit length of 9 takes in the zero that ends the tag.
    EXPECT_TRUE(bytes.startsWith(QByteArray("20011115", 9)));
    EXPECT_EQ(ds.calls, 1);
    CRealSet back;
    Load(back, bytes);
    EXPECT_EQ(back.calls, 1);
    EXPECT_EQ(back.GetVersion(), 1115);
    QByteArray other = bytes;
    // Four digits replace four, so only the version changes. As 42 the same body loads without
    // SerializeReal: the count stays at 1 and both records still arrive.
    other.replace(4, 4, "0042");
    Load(back, other);
    EXPECT_EQ(back.calls, 1);
    EXPECT_EQ(back.GetNumRecords(), 2);
    // A version of fewer digits, padded with zero bytes.
    other.replace(4, 4, QByteArray("42\0\0", 4));
    // The length of 4 given above keeps both zero bytes. Without it the text would end after "42",
    // the tag would lose two bytes and everything behind it would shift.
    Load(back, other);
    EXPECT_EQ(back.GetVersion(), 42);
    EXPECT_EQ(back.calls, 1);
    EXPECT_EQ(back.GetNumRecords(), 2);
}

// Archives find classes by name, so a class missing from the registry, or renamed, could not be
// recreated from a stored file.
TEST(ArchiveTest, LibraryClassesAreRegisteredByName)
{
    struct Case { const char* name; bool creatable; unsigned schema; };
    const Case cases[] = {
        {"CICDataSet", true, 1}, {"CICDataObject", true, 1}, {"CICField", true, 0xFFFF},
        {"CICFieldInt", true, 0xFFFF}, {"CICFieldDouble", true, 0xFFFF}, {"CICFieldVarChar", true, 0xFFFF},
        {"CICFieldChar", true, 0xFFFF}, {"CICFieldPClass", true, 0xFFFF}, {"CICFieldRawData", true, 0xFFFF},
        {"CICFieldRecordRef", true, 0xFFFF}, {"CICFieldShowStr", true, 0xFFFF}, {"CICDataIndex", true, 0xFFFF},
        {"CICDataIndexInt", true, 0xFFFF}, {"CICDataIndexString", true, 0xFFFF},
        {"CICDataSetFilter", false, 0xFFFF}, {"CICDataSetSortFilter", false, 0xFFFF},
        {"CICDataSetFieldSortFilter", false, 0xFFFF},
    };
    for (const Case& c : cases) {
        const CRuntimeClass* cls = CRuntimeClass::FromName(QString::fromLatin1(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        // The filters are registered without a factory: they can be looked up and compared by
        // class but not created by name, so CreateObject is called only for the others.
        EXPECT_EQ(cls->m_pfnCreateObject != nullptr, c.creatable) << c.name;
        EXPECT_EQ(cls->m_wSchema, c.schema) << c.name;
        if (c.creatable) {
            // The caller owns the new object; it is deleted here through CObject.
            std::unique_ptr<CObject> object(cls->CreateObject());
            ASSERT_NE(object, nullptr);
            EXPECT_TRUE(object->IsKindOf(cls)) << c.name;
        }
    }
    // The table checks names, factories and schemas; this checks the link from a class to its
    // base.
    EXPECT_TRUE(KV_RUNTIME_CLASS(CICFieldRecordRef)->IsDerivedFrom(KV_RUNTIME_CLASS(CICFieldRawData)));
}

} // namespace
