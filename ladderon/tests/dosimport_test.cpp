// The DOS size-sign set import: the record file read, the set names listed
// once each, and the set rebuilt from every record of one name.

#include "ladderon/dossizesign.h"
#include "ladderon/tests/ladderontestkit.h"

#include "geometry/exception.h"
#include "platform/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

namespace {

using namespace ladderontest;

// One DOS record, laid out byte by byte.
struct Record
{
    // The field has no room for a terminator when all 4 bytes are used.
    QString name;   // up to 4 bytes in code page 866
    int fullness = 1;
    const char* sizes = "88-100";
    const char* heights = "170-176";
    int baseSize = 92, baseHeight = 170, sizeStep = 4, heightStep = 6;
    struct Sign
    {
        QString name, def;
        // Whole numbers as stored in the record; the factor handed to the import scales them, so
        // 945 at 0.01 becomes 9.45.
        int value, sizeInc, heightInc;
    };
    QList<Sign> signs;
};

// Overwrites as many bytes as it writes, so the record keeps its length and later offsets stay
// right. Longer text is cut to the width; shorter text leaves the zeros behind it.
void Put(QByteArray& out, int offset, const QByteArray& bytes, int width)
{
    out.replace(offset, std::min<int>(int(bytes.size()), width), bytes.left(width));
}

// Low byte first: 945 is 0x03B1 and is stored as B1 03.
void PutWord(QByteArray& out, int offset, int value)
{
    out[offset] = char(value & 0xFF);
    out[offset + 1] = char((value >> 8) & 0xFF);
}

QByteArray RecordBytes(const Record& r)
{
    // Zero filling makes every field and sign entry that is not written below read as empty.
    QByteArray out(CICDosSizeSign::kRecordSize, '\0');
    Put(out, 0, kv::ToCp866(r.name), 4);
    PutWord(out, 4, r.fullness);
    Put(out, 6, r.sizes, 8);
    Put(out, 14, r.heights, 8);
    PutWord(out, 22, r.baseSize);
    PutWord(out, 24, r.baseHeight);
    PutWord(out, 26, r.sizeStep);
    PutWord(out, 28, r.heightStep);
    for (int k = 0; k < r.signs.size(); ++k) {
        // An entry takes 48 bytes: 39 for the name, 7 for the definition and 2 for the value. The
        // increments lie apart in two word arrays. Entry 2 thus starts at 126, with its increments
        // at 4834 and 5034. The offsets leave room for 100 entries, as 30 + 100 * 48 = 4830 and
        // 4830 + 200 = 5030.
        const int at = 30 + k * 48;
        Put(out, at, kv::ToCp866(r.signs[k].name), 39);
        Put(out, at + 39, kv::ToCp866(r.signs[k].def), 7);
        PutWord(out, at + 46, r.signs[k].value);
        PutWord(out, 4830 + 2 * k, r.signs[k].sizeInc);
        PutWord(out, 5030 + 2 * k, r.signs[k].heightInc);
    }
    return out;
}

class DosImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Messages().Clear();
        // Starts each test from the blank set, whose single size "0" and 20 rows the last test
        // looks for.
        m_doc.OnNewDocument();
    }
    // Writes the head and then the records back to back. Each call replaces the same sets.dat, so
    // an earlier file is gone after the next call.
    QString WriteSetFile(const QByteArray& head, const QList<Record>& records)
    {
        QByteArray bytes = head;
        for (const Record& r : records)
            bytes += RecordBytes(r);
        const QString path = m_dir.filePath(QStringLiteral("sets.dat"));
        QFile file(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed, and so flushed, when the function returns, before the caller loads
        // it.
        return path;
    }
    static Record Sample(const QString& name, int fullness, const char* sizes)
    {
        Record r;
        r.name = name;
        r.fullness = fullness;
        r.sizes = sizes;
        // The blank entry in the middle shows that unused entries are skipped rather than ending
        // the list.
        r.signs = {{QStringLiteral("Обхват груди"), QStringLiteral("Ог"), 945, 20, 5},
                   {QString(), QString(), 0, 0, 0},
                   {QStringLiteral("Рост"), QStringLiteral("Р"), 1700, 0, 60}};
        return r;
    }

    QTemporaryDir m_dir;
    Host m_host;
    CLadderonDoc m_doc{&m_host};
    CICDosSizeSignFile m_file;
};

TEST_F(DosImportTest, RecordCountOfTheFirstSixBytes)
{
    struct Case
    {
        const char* head;
        int count;
    };
    // Leading blanks are passed over and reading stops at the first character that is no digit; a
    // negative count or one without digits gives 0.
    for (const Case& c : {Case{"     3", 3}, Case{"000000", 0}, Case{"-5    ", 0}, Case{"  12ab", 12}, Case{"abc   ", 0}})
        EXPECT_EQ(ParseDosRecordCount(c.head, 6), c.count) << c.head;
    const QList<Record> records = {Sample(QStringLiteral("Б1"), 1, "88-100"), Sample(QStringLiteral("Б2"), 1, "88-96"),
                                   Sample(QStringLiteral("Б1"), 2, "92-104")};
    ASSERT_TRUE(m_file.LoadFile(WriteSetFile("     3", records)));
    EXPECT_EQ(m_file.m_arRecords.size(), 3u);
    // Names come in the order they first appear, although Б1 occurs again after Б2.
    EXPECT_EQ(m_file.Names(), (QStringList{QStringLiteral("Б1"), QStringLiteral("Б2")}));
    EXPECT_EQ(m_file.m_arRecords[2].GetSizeRange(), QStringLiteral("92-104"));
    EXPECT_EQ(m_file.m_arRecords[0].GetEntryName(2), QStringLiteral("Рост"));
    EXPECT_FALSE(m_file.m_arRecords[0].IsEntryUsed(1));

    // A file that does not open keeps the records read before.
    EXPECT_FALSE(m_file.LoadFile(m_dir.filePath(QStringLiteral("missing.dat"))));
    EXPECT_EQ(m_file.m_arRecords.size(), 3u);
    // The count in the head decides, not the file's size: three records follow, yet none is
    // listed, and those of the earlier load are gone.
    ASSERT_TRUE(m_file.LoadFile(WriteSetFile("000000", records)));
    EXPECT_TRUE(m_file.Names().isEmpty());
}

TEST_F(DosImportTest, CountBeyondTheFileListsOneEmptyName)
{
    // A count of 999999 with two records: the rest are empty, listed once.
    const QList<Record> records = {Sample(QStringLiteral("Б1"), 1, "88-100"), Sample(QStringLiteral("Б1"), 2, "88-100")};
    ASSERT_TRUE(m_file.LoadFile(WriteSetFile("999999", records)));
    // The bound shows that reading stops soon after the data ends instead of building 999999
    // records.
    EXPECT_LE(m_file.m_arRecords.size(), 3u);
    EXPECT_EQ(m_file.Names(), (QStringList{QStringLiteral("Б1"), QString()}));
}

TEST_F(DosImportTest, CyrillicOfTheDosCodePage)
{
    char text[] = {char(0x80), char(0xE0), char(0xF1), 'A', '\0'};
    // Moves letters from code page 866 to their 1251 places: 0x80 becomes 0xC0 and 0xE0 becomes
    // 0xF0. 0xF1 and ASCII stay as they are.
    ConvertDosCyrillic(text, 4);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xC0);
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0xF0);
    EXPECT_EQ(static_cast<unsigned char>(text[2]), 0xF1);
    EXPECT_EQ(text[3], 'A');
    // A full-width field ends at its width.
    char name[6] = {char(0x80), char(0x81), char(0x82), char(0x83), 'x', '\0'};
    ConvertDosCyrillic(name, 4);
    EXPECT_EQ(name[4], 'x');
    EXPECT_EQ(static_cast<unsigned char>(name[3]), 0xC3);
}

TEST_F(DosImportTest, SetRebuiltFromEveryRecordOfTheName)
{
    Record second = Sample(QStringLiteral("Б1"), 2, "92-104");
    // A sign missing from the first record; the two rows expected below show that later records
    // add none.
    second.signs.append({QStringLiteral("Только во второй"), QStringLiteral("Вт"), 1, 1, 1});
    Record third = Sample(QStringLiteral("Б1"), 3, "88-100");
    third.sizeStep = 0;
    const QList<Record> records = {Sample(QStringLiteral("Б1"), 1, "88-100"), Sample(QStringLiteral("Б2"), 1, "80-84"),
                                   second, third};
    ASSERT_TRUE(m_file.LoadFile(WriteSetFile("     4", records)));
    View view(m_doc);
    m_doc.RebuildFromDosRecords(m_file.m_arRecords, QStringLiteral("Б1"), 0.01);
    const CICLadderon& set = m_doc.GetSet();
    // The ranges are merged in order: 88 to 100 in steps of 4 gives four sizes, and 92 to 104 adds
    // only 104. The 80 to 84 of Б2 stays out because its name differs.
    EXPECT_EQ(set.GetSizes(), (QStringList{"88", "92", "96", "100", "104"}));
    EXPECT_EQ(set.GetHeights(), (QStringList{"170", "176"}));
    EXPECT_EQ(set.GetFullnesses(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(set.GetParam1Name(), QStringLiteral("Размер"));
    // The rows: the used entries of the first record.
    ASSERT_EQ(set.GetSizeSignCount(), 2);
    EXPECT_EQ(set.GetSizeSigns().GetName(0), QStringLiteral("Обхват груди"));
    EXPECT_EQ(set.GetSizeSigns().GetDef(1), QStringLiteral("Р"));
    // One table per record, each on its own fullness.
    ASSERT_EQ(set.GetTableCount(), 3);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(set.GetTable(t)->GetMin(2), t);
        EXPECT_EQ(set.GetTable(t)->GetMax(2), t);
        EXPECT_EQ(set.GetTable(t)->GetBase(2), t);
    }
    // Indexes point into the merged list: the first record's 88, 100 and base 92 are 0, 3 and 1,
    // while the second record's 92 to 104 becomes 1 to 4.
    EXPECT_EQ(set.GetTable(0)->GetMin(0), 0);
    EXPECT_EQ(set.GetTable(0)->GetMax(0), 3);
    EXPECT_EQ(set.GetTable(0)->GetBase(0), 1);
    EXPECT_EQ(set.GetTable(1)->GetMin(0), 1);
    EXPECT_EQ(set.GetTable(1)->GetMax(0), 4);
    EXPECT_EQ(set.GetTable(0)->GetMax(1), 1);
    // A size step of 0 adds nothing; its indexes are those found.
    EXPECT_EQ(set.GetTable(2)->GetMin(0), 0);
    // The table name joins the set name, fullness, both ranges, base size, base height, size step
    // and height step, which tells records of one set apart.
    EXPECT_EQ(set.GetTableName(0), QStringLiteral("Б1 1 88-100 170-176 92 170 4 6"));
    const CICValAndDelta3& e = set.GetTable(0)->GetEntry(0);
    EXPECT_DOUBLE_EQ(e.m_dValue, 9.45);
    // The size increment 20 and the height increment 5 are scaled like the value. The record has
    // no fullness increment, so the third delta stays 0.
    EXPECT_DOUBLE_EQ(e.m_dDelta1, 0.2);
    EXPECT_DOUBLE_EQ(e.m_dDelta2, 0.05);
    EXPECT_DOUBLE_EQ(e.m_dDelta3, 0.0);
    EXPECT_EQ(set.GetCurrentTableIndex(), 0);
    // The first table is also loaded into the working rows and shown by the view, not merely
    // marked current.
    EXPECT_DOUBLE_EQ(set.GetSizeSigns().GetDouble(0, CICSizeSign::fldValue), 9.45);
    EXPECT_EQ(view.name, set.GetTableName(0));
}

TEST_F(DosImportTest, ImportAsksToSaveUnderTheSetsName)
{
    ASSERT_TRUE(m_file.LoadFile(WriteSetFile("     1", {Sample(QStringLiteral("Жен"), 1, "88-96")})));
    m_host.answer = m_dir.filePath(QStringLiteral("zhen.grd"));
    m_doc.ImportDosSet(m_file.m_arRecords, QStringLiteral("Жен"), 0.1);
    EXPECT_EQ(m_host.asked.value(0), QStringLiteral("Ж_ен.grd"));
    EXPECT_EQ(m_host.titles.value(0), 61444u);
    EXPECT_EQ(m_doc.GetPathName(), m_host.answer);
    EXPECT_TRUE(QFile::exists(m_host.answer));
    // Cancelled: the set stays, unsaved and without the old file name.
    m_host.answer.clear();
    // The first import left a path in the document, so this one shows that importing drops it even
    // when no new name is chosen.
    m_doc.ImportDosSet(m_file.m_arRecords, QStringLiteral("Жен"), 0.1);
    EXPECT_TRUE(m_doc.GetPathName().isEmpty());
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetSet().GetSizes(), (QStringList{"88", "92", "96"}));
}

TEST_F(DosImportTest, EndlessRangeIsRefusedBeforeTheSetChanges)
{
    // At a step of 1 this range would ask for 30000 sizes.
    Record wild = Sample(QStringLiteral("Б1"), 1, "1-30000");
    wild.sizeStep = 1;
    ASSERT_TRUE(m_file.LoadFile(WriteSetFile("     1", {wild})));
    EXPECT_THROW(m_doc.RebuildFromDosRecords(m_file.m_arRecords, QStringLiteral("Б1"), 0.01), CICException);
    // Still the blank set from SetUp, so the refusal came before anything was rebuilt.
    EXPECT_EQ(m_doc.GetSet().GetSizes(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(m_doc.GetSet().GetSizeSignCount(), 20);
}

} // namespace
