// The history log entry: both stored forms, byte for byte and round trips.

#include "geometry/black.h"
#include "geometry/tests/goldenio.h"
#include "platform/codepage.h"
#include "platform/strings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes int so that values such as 0xFF can be listed without a narrowing error; each is cut to
// one byte.
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int x : list)
        b.append(char(x));
    return b;
}

// An entry with all its texts set, in either form. The four bytes of the time differ, so a wrong
// byte order would show. The extra texts are filled although they are not stored, so that tests
// can see them stay behind.
CICBlack Entry(bool unicode)
{
    CICBlack e;
    e.m_bUnicode = unicode;
    e.m_nTime = 0x12345678;
    e.m_strProgram = QStringLiteral("Конструирование и моделирование");
    e.m_strUser = QStringLiteral("Иванов");
    e.m_strText[0] = QStringLiteral("Алгоритм \"платье.cnstr\"");
    e.m_strText[1] = QStringLiteral("Save");
    e.m_strText[2] = QStringLiteral("23");
    e.m_strExtra[0] = QStringLiteral("/docs/spaceaa.dat");
    e.m_strExtra[1] = QStringLiteral("/docs/blackaa.dat");
    return e;
}

// Compares only what goes into the file. The extra texts are left out because they come back
// empty, and m_bUnicode because the callers check it themselves.
void ExpectSameStoredTexts(const CICBlack& a, const CICBlack& b)
{
    EXPECT_EQ(a.m_nTime, b.m_nTime);
    EXPECT_EQ(a.m_strProgram, b.m_strProgram);
    EXPECT_EQ(a.m_strUser, b.m_strUser);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.m_strText[i], b.m_strText[i]) << i;
}

// Takes the entry itself, not a copy, so that callers can check afterwards that storing has not
// changed it. The stale extra text must be cleared by the load, as the file has nothing to put
// there.
CICBlack RoundTrip(CICBlack& e)
{
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { e.Serialize(ar); });
    CICBlack back;
    back.m_strExtra[0] = QStringLiteral("stale");
    LoadFromBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    return back;
}

// An owner with no base class: the entry's constructor needs nothing from it but
// FillHistoryRecord, which it calls with the new entry.
struct FakeDoc
{
    void FillHistoryRecord(CICBlack* entry)
    {
        entry->m_strProgram = kv::LoadStr(IDS_BLACK_PROGRAM);
        entry->m_strText[0] = kv::FormatStr(IDS_BLACK_DOCUMENT_TITLE, QStringLiteral("a.cnstr"));
        entry->m_strUser = QStringLiteral("user");
    }
};

} // namespace

TEST(Black, ConstructionAndOwnerFill)
{
    CICBlack plain;
    EXPECT_EQ(plain.m_nCode8, 255);
    EXPECT_EQ(plain.m_nCode16, 0xFFFF);
    EXPECT_EQ(plain.m_bUnicode, 0);
    EXPECT_TRUE(plain.m_strProgram.isEmpty());

    FakeDoc doc;
    CICBlack filled(&doc);
    EXPECT_EQ(filled.m_strProgram, QStringLiteral("Конструирование и моделирование"));
    EXPECT_EQ(filled.m_strText[0], QStringLiteral("Алгоритм \"a.cnstr\""));
    EXPECT_EQ(filled.m_strUser, QStringLiteral("user"));
    EXPECT_EQ(kv::LoadStr(IDS_BLACK_PRINT_OPERATION), QStringLiteral("Вывод чертежа на принтер"));
    EXPECT_EQ(kv::FormatStr(IDS_BLACK_PRINT_SHEET, QStringLiteral("1")), QStringLiteral("Лист \"1\""));
}

// Version 1: 8-bit texts, every byte b stored as 255 - b.
TEST(Black, Version1Bytes)
{
    // m_bUnicode stays 0 as constructed, and that selects version 1 when storing.
    CICBlack e;
    e.m_nTime = 0x01020304;
    e.m_strProgram = QStringLiteral("Ab");
    e.m_strUser = QStringLiteral("я");   // 0xFF becomes a zero byte
    e.m_strText[1] = QStringLiteral("g");   // 0x67 becomes 0x98, which 1251 leaves unassigned
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { e.Serialize(ar); });
    // Numbers are stored low byte first, and neither they nor the length bytes are inverted. "Ab"
    // is 0x41 0x62, so 255 - 0x41 = 0xBE and 255 - 0x62 = 0x9D follow the length 2.
    EXPECT_EQ(bytes, Bytes({0x01, 0x00, 0x04, 0x03, 0x02, 0x01,
                            0x02, 0xBE, 0x9D,     // program
                            0x01, 0x00,           // user
                            0x00,                 // title
                            0x01, 0x98,           // operation
                            0x00}));              // details
    // The user's text is now a single zero byte, so the reader has to go by the length and must
    // not stop at a zero.
    const CICBlack back = RoundTrip(e);
    ExpectSameStoredTexts(back, e);
    EXPECT_EQ(back.m_bUnicode, 0);
}

// Version 2: UTF-16 texts, every unit c stored as 0xFFFF - c.
TEST(Black, Version2Bytes)
{
    CICBlack e;
    e.m_bUnicode = 1;
    e.m_nTime = -2;
    e.m_strProgram = QStringLiteral("A");
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { e.Serialize(ar); });
    // An empty UTF-16 text: the mark FF FE FF and a count of 0. The mark is not inverted.
    const QByteArray empty = Bytes({0xFF, 0xFE, 0xFF, 0x00});
    // The time -2 is FE FF FF FF. "A" is the unit 0x0041, stored as 0xFFFF - 0x0041 = 0xFFBE, low
    // byte first, after a count of 1. The four empty texts are the user and the three of
    // m_strText.
    EXPECT_EQ(bytes, Bytes({0x02, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x01, 0xBE, 0xFF})
                         + empty + empty + empty + empty);
}

TEST(Black, Version2KeepsTextsWithoutAnAnsiForm)
{
    CICBlack e = Entry(true);
    // Units are inverted one by one, so the surrogate pair D834 DD1E is stored as 27CB 22E1, which
    // is no pair, and 0xFFFF becomes a zero unit. Neither may be repaired or taken for an end on
    // loading.
    e.m_strText[2] = QStringLiteral("日本 €") + QChar(0xD834) + QChar(0xDD1E) + QChar(0xFFFF);
    const CICBlack before = Entry(true);
    const CICBlack back = RoundTrip(e);
    ExpectSameStoredTexts(back, e);
    EXPECT_EQ(back.m_bUnicode, 1);
    EXPECT_TRUE(back.m_strExtra[0].isEmpty());
    EXPECT_TRUE(back.m_strExtra[1].isEmpty());
    // Storing leaves the entry's texts plain.
    EXPECT_EQ(e.m_strProgram, before.m_strProgram);
    EXPECT_EQ(e.m_strExtra[0], before.m_strExtra[0]);
}

TEST(Black, Version1RoundTripsWindows1251Texts)
{
    CICBlack e = Entry(false);
    QString all;
    // All byte values but zero, 255 characters in one text. A length byte of 0xFF opens the longer
    // forms, so this text is also too long for a one-byte length.
    for (int b = 1; b < 256; ++b)
        all += kv::FromCp1251(QByteArray(1, char(b)));
    e.m_strText[2] = all;
    const CICBlack back = RoundTrip(e);
    ExpectSameStoredTexts(back, e);
    EXPECT_EQ(back.m_bUnicode, 0);

    // A character outside the code page is lost in the file only, not in the
    // entry that was stored.
    CICBlack lossy = Entry(false);
    lossy.m_strUser = QStringLiteral("日");
    EXPECT_EQ(RoundTrip(lossy).m_strUser, QStringLiteral("?"));
    EXPECT_EQ(lossy.m_strUser, QStringLiteral("日"));
}

TEST(Black, VersionZeroLeavesTextsAsRead)
{
    // Version word 0, the time 1, then five texts, each after its length byte. The letters are
    // plain here; version 1 would have turned 'p' (0x70) into 0x8F.
    QByteArray bytes = Bytes({0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 'p', 0x01, 'u', 0x01, 't', 0x00, 0x00});
    CICBlack back;
    LoadFromBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_nTime, 1);
    EXPECT_EQ(back.m_strProgram, QStringLiteral("p"));
    EXPECT_EQ(back.m_strUser, QStringLiteral("u"));
    EXPECT_EQ(back.m_strText[0], QStringLiteral("t"));
}

TEST(Black, StoredAsATaggedObject)
{
    CICBlack e = Entry(true);
    // The cast picks the operator for object pointers, which writes the class name ahead of the
    // data; Serialize alone would write only the data.
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&e); });
    EXPECT_TRUE(bytes.contains("CICBlack"));
    std::unique_ptr<CObject> obj;
    // The reader makes the object from the stored class name and hands it over; the unique_ptr
    // deletes it even when a check below ends the test.
    LoadFromBytes(bytes, [&](CArchive& ar) { obj.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICBlack))); });
    auto* back = dynamic_cast<CICBlack*>(obj.get());
    ASSERT_NE(back, nullptr);
    ExpectSameStoredTexts(*back, e);
}

TEST(Black, TruncatedEntryThrowsAndKeepsTheOldTexts)
{
    CICBlack e = Entry(false);
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { e.Serialize(ar); });
    CICBlack target = Entry(true);
    // Three bytes are exactly the last text, "23": its length byte and two characters. The load
    // therefore fails after the four other texts have been read.
    EXPECT_THROW(LoadFromBytes(bytes.left(bytes.size() - 3), [&](CArchive& ar) { target.Serialize(ar); }),
                 CArchiveException);
    ExpectSameStoredTexts(target, Entry(true));
}
