/*
 * Checks a formula table looked up by one or two parameters: its bounds, its archive bytes,
 * copying and comparing, and the search that turns a value into a header index. MakeFormulaTable
 * builds a filled 2 by 3 sample, which the tests resize, store, copy or change in one detail;
 * CompareTo gives 0 for an equal table. The sample has to match tablevar_2x3.bin, so its texts and
 * that file must change together. The last two tests match values to headers, first as numbers and
 * then as positions in a list.
 */
#include "model/tablevar.h"

#include "settings/tests/archivebytes.h"

#include <memory>

namespace {

// Cells are numbered row by row, so with 3 columns cell k is row k / 3, column k % 3: k = 2 is the
// empty cell (0, 2) and k = 3 the formula in (1, 0).
CICTableVar MakeFormulaTable()
{
    CICTableVar table;
    // The counts have to come before the texts, since a header index outside them throws
    // CInvalidArgException.
    table.SetDimensions(2, 3);
    table.SetParam1Name(QStringLiteral("Размер"));
    table.SetParam2Name(QStringLiteral("Рост"));
    const QStringList rows {QStringLiteral("44-48"), QStringLiteral("50")};
    const QStringList columns {QStringLiteral("158"), QStringLiteral("164"), QStringLiteral("170")};
    const QStringList cells {QStringLiteral("1"), QStringLiteral("2.5"), QString(),
                             QStringLiteral("ОГ/2+1"), QStringLiteral("4"), QStringLiteral("5")};
    for (int i = 0; i < 2; ++i)
        table.SetRowHeader(i, rows[i]);
    for (int j = 0; j < 3; ++j)
        table.SetColumnHeader(j, columns[j]);
    for (int k = 0; k < 6; ++k)
        table.SetCellAt(k, cells[k]);
    return table;
}

TEST(TableVarTest, DimensionsResizeEveryArrayAndEntriesKeepTheirIndex)
{
    CICTableVar table;
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_THROW(table.GetRowHeader(0), CInvalidArgException);
    EXPECT_THROW(table.GetCell(0, 0), CInvalidArgException);

    table = MakeFormulaTable();
    EXPECT_EQ(table.GetCell(1, 0), QStringLiteral("ОГ/2+1"));
    EXPECT_EQ(table.GetCellAt(4), QStringLiteral("4"));

    // One column less: cell 3 is now row 1 column 1, the rest is cut.
    table.SetDimensions(3, 2);
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetCell(1, 1), QStringLiteral("ОГ/2+1"));
    // 3 by 2 holds six cells just as 2 by 3 did, so cell 5 survives the change of shape.
    EXPECT_EQ(table.GetCellAt(5), QStringLiteral("5"));
    EXPECT_EQ(table.GetRowHeader(1), QStringLiteral("50"));
    EXPECT_EQ(table.GetRowHeader(2), QString());
    EXPECT_EQ(table.GetColumnHeader(1), QStringLiteral("164"));
    EXPECT_THROW(table.GetColumnHeader(2), CInvalidArgException);
    EXPECT_THROW(table.GetCellAt(6), CInvalidArgException);
    EXPECT_THROW(table.GetCell(3, 0), CInvalidArgException);
    EXPECT_THROW(table.SetRowHeader(-1, QString()), CInvalidArgException);
    // A refused resize must leave the counts alone, hence 3 rows again below.
    EXPECT_THROW(table.SetDimensions(-1, 2), CInvalidArgException);
    EXPECT_EQ(table.GetRowCount(), 3);

    table.SetDimensions(0, 0);
    EXPECT_THROW(table.GetCellAt(0), CInvalidArgException);
}

TEST(TableVarTest, GoldenFilesReadAndTheTableIsWrittenBackByteForByte)
{
    CICTableVar table;
    LoadBytes(table, ReadGolden("tablevar_2x3.bin"));
    CICTableVar expected = MakeFormulaTable();
    EXPECT_EQ(table.CompareTo(&expected), 0);
    EXPECT_EQ(table.GetParam1Name(), QStringLiteral("Размер"));
    EXPECT_EQ(table.GetCell(1, 0), QStringLiteral("ОГ/2+1"));
    EXPECT_EQ(table.GetCell(0, 2), QString());
    // The bytes come from the table built in code, not from the loaded one, so a mistake shared by
    // reader and writer still shows.
    EXPECT_EQ(StoreBytes(expected), ReadGolden("tablevar_2x3.bin"));

    // An empty table: two zero counts and two empty names, read back equal.
    CICTableVar empty;
    EXPECT_EQ(StoreBytes(empty), ReadGolden("tablevar_empty.bin"));
    // The table holds the 2 by 3 sample until here, so loading has to replace the old contents.
    LoadBytes(table, ReadGolden("tablevar_empty.bin"));
    EXPECT_EQ(table.CompareTo(&empty), 0);

    // 8-bit texts of older files are widened.
    LoadBytes(table, ReadGolden("tablevar_ansi.bin"));
    EXPECT_EQ(table.GetParam1Name(), QStringLiteral("ОГ"));
    EXPECT_EQ(table.GetRowHeader(0), QStringLiteral("44"));
    EXPECT_EQ(table.GetCell(0, 0), QStringLiteral("Привет"));
}

TEST(TableVarTest, DamagedDataIsRefusedAndLeavesTheTableAsItWas)
{
    const QByteArray good = ReadGolden("tablevar_2x3.bin");
    QByteArray negative = good;
    negative[0] = char(0xFF);   // R = -253
    QByteArray huge = good;
    // C lies little-endian in bytes 4 to 7, so 0x40 in byte 7 adds 0x40000000 to the 3 already
    // there.
    huge[7] = char(0x40);       // C = 0x40000003: far more texts than the file holds
    // The counts and the first texts still read well here and the failure comes at the end, so the
    // table may take over the data only once all of it is read.
    const QByteArray cut = good.left(good.size() - 3);
    for (const QByteArray& bytes : {negative, huge, cut}) {
        CICTableVar table = MakeFormulaTable();
        // The file also has 2 rows, but its cell 0 is "1"; this text is what would reveal a
        // half-finished load.
        table.SetCellAt(0, QStringLiteral("kept"));
        EXPECT_THROW(LoadBytes(table, bytes), CArchiveException);
        EXPECT_EQ(table.GetRowCount(), 2);
        EXPECT_EQ(table.GetCellAt(0), QStringLiteral("kept"));
    }
}

TEST(TableVarTest, CopyAndCompareCoverCountsNamesHeadersAndCells)
{
    const CICTableVar source = MakeFormulaTable();
    CICTableVar copy;
    copy.SetDimensions(5, 5);
    copy.CopyData(const_cast<CICTableVar*>(&source));
    EXPECT_EQ(copy.CompareTo(const_cast<CICTableVar*>(&source)), 0);
    EXPECT_EQ(copy.GetColumnCount(), 3);
    EXPECT_EQ(copy.GetParam2Name(), QStringLiteral("Рост"));

    struct Case
    {
        const char* what;
        void (*change)(CICTableVar&);
        int result;
    };
    // The result -1 means "different" and gives no order: 2.6 for 2.5 and 157 for 158 both give
    // it. Cells that read as numbers may differ by less than 0.0001, so 2.50005 equals 2.5, while
    // an empty cell is not the same as 0. Headers compare as text, where a trailing space counts.
    const Case cases[] = {
        {"counts", [](CICTableVar& t) { t.SetDimensions(2, 4); }, -1},
        {"first name case", [](CICTableVar& t) { t.SetParam1Name(QStringLiteral("размер")); }, -1},
        {"second name", [](CICTableVar& t) { t.SetParam2Name(QString()); }, -1},
        {"row header", [](CICTableVar& t) { t.SetRowHeader(1, QStringLiteral("50 ")); }, -1},
        {"column header", [](CICTableVar& t) { t.SetColumnHeader(0, QStringLiteral("157")); }, -1},
        {"cell text", [](CICTableVar& t) { t.SetCell(1, 0, QStringLiteral("ОГ/2+2")); }, -1},
        {"cell number", [](CICTableVar& t) { t.SetCell(0, 1, QStringLiteral("2.6")); }, -1},
        {"empty cell gets 0", [](CICTableVar& t) { t.SetCell(0, 2, QStringLiteral("0")); }, -1},
        {"cell within 0.0001", [](CICTableVar& t) { t.SetCell(0, 1, QStringLiteral("2.50005")); }, 0},
        {"same number written otherwise", [](CICTableVar& t) { t.SetCell(0, 0, QStringLiteral("1.0")); }, 0},
    };
    for (const Case& c : cases) {
        CICTableVar changed = MakeFormulaTable();
        c.change(changed);
        EXPECT_EQ(changed.CompareTo(const_cast<CICTableVar*>(&source)), c.result) << c.what;
    }
    // An object of another class compares as different even though it is reached through the same
    // base pointer.
    CICDataObject other;
    EXPECT_EQ(copy.CompareTo(&other), -1);
}

TEST(TableVarTest, DuplicateCreatesAnEqualTableByClassName)
{
    CICTableVar source = MakeFormulaTable();
    // Duplicate hands over a new object through a base class pointer, which the caller has to
    // delete; the class name below proves that a whole table was made.
    std::unique_ptr<CICDataObject> copy(source.Duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, "CICTableVar");
    EXPECT_EQ(copy->CompareTo(&source), 0);
}

TEST(TableVarTest, NumberHeadersMatchSingleValuesAndRangesFirstHeaderWins)
{
    const QStringList headers {QStringLiteral("44-52"), QStringLiteral("48"), QStringLiteral("52-44"),
                               QStringLiteral("-5"), QStringLiteral("abc"), QStringLiteral("60.5")};
    struct Case
    {
        double value;
        int row;
    };
    const Case cases[] = {
        {44, 0}, {52, 0}, {48, 0},            // both ends included, the lower index wins
        {52.0000000001, 0}, {43.9999999999, 0},   // the 1e-9 margin
        {52.001, -1}, {43.5, -1},             // "52-44" matches nothing
        {0, 3}, {5, 3}, {-1, -1},             // "-5" reads 0 to 5
        {60.5, 5}, {61, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CICTableVar::FindHeader(headers, c.value), c.row) << c.value;
    // "abc" reads as 0 but "-5" comes first.
    EXPECT_EQ(CICTableVar::FindHeader({QStringLiteral("abc"), QStringLiteral("-5")}, 0), 0);
    EXPECT_EQ(CICTableVar::FindHeader({}, 0), -1);
}

TEST(TableVarTest, PositionHeadersMatchByTheSetsOrderOfValues)
{
    // 46 stands after 48 on purpose, so that the order of the list and the order of the numbers
    // disagree.
    const QStringList sizes {QStringLiteral("40"), QStringLiteral("44"), QStringLiteral("48"),
                             QStringLiteral("46"), QStringLiteral("52"), QStringLiteral("56")};
    CICTableVar table;
    table.SetDimensions(4, 1);
    table.SetRowHeader(0, QStringLiteral("42"));      // not a value: never matches
    table.SetRowHeader(1, QStringLiteral("44-52"));   // positions 1 to 4, in the set's order
    table.SetRowHeader(2, QStringLiteral("56-44"));   // high below low: 56 alone
    table.SetRowHeader(3, QStringLiteral("40"));
    struct Case
    {
        const char* value;
        int row;
    };
    const Case cases[] = {{"44", 1}, {"48", 1}, {"46", 1}, {"52", 1}, {"56", 2}, {"40", 3}};
    // With a list given, FindRow takes the value's position in it, not the value: 46 goes in as 3,
    // which lies within positions 1 to 4 of "44-52".
    for (const Case& c : cases)
        EXPECT_EQ(table.FindRow(sizes.indexOf(QString::fromUtf8(c.value)), &sizes), c.row) << c.value;
}

} // namespace
