/*
 * Tests the settings tables, their filters and the array of doubles by filling them with small
 * data and checking what comes back. Table tests mostly create the fields, post records through
 * Append or Edit, run one operation and compare a column's texts read by Column. Filter tests
 * compare the row numbers from ShownRows after the filter or the sort changes. TestReport plays
 * the measurement report that values are taken from and stored back to.
 */
#include "settings/auxfilters.h"
#include "settings/auxtables.h"
#include "settings/doublevaluesarray.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/tests/archivebytes.h"
#include "settings/tests/hivefixture.h"

#include "geometry/exception.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldvarchar.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Maps each shown position to its row in the table, so a test sees both which records pass and in
// what order.
std::vector<int> ShownRows(const CICDataSetFilter& filter)
{
    std::vector<int> rows;
    for (int i = 0; i < filter.GetNumRecords(); ++i)
        rows.push_back(filter.GetRecordRow(i));
    return rows;
}

// Reads each record through its pointer, so a check needs no GotoRecord and can stand in the
// middle of a test.
QStringList Column(const CICDataSet& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.GetNumRecords(); ++row)
        texts << table.GetField(column)->GetAsString(table.GetRecordPtr(row));
    return texts;
}

// ------------------------------------------------------------ line styles

void AddStyleRow(CICDataSetLineStyleDictionary& table, const QString& kind, const QString& code)
{
    table.Append();
    table.GetField(CICDataSetLineStyleDictionary::colKind)->SetAsString(kind);
    table.GetField(CICDataSetLineStyleDictionary::colCode)->SetAsString(code);
    table.Post();
}

TEST(LineStyleDictionaryTest, RowsWithoutNumberGoThenAMissingPatternIsRefused)
{
    CICDataSetLineStyleDictionary table;
    table.CreateFields();
    AddStyleRow(table, QStringLiteral("5"), QStringLiteral("10 5 "));
    AddStyleRow(table, QString(), QStringLiteral("20 5 "));
    AddStyleRow(table, QStringLiteral("7"), QString());
    try {
        // The row without a number is removed, then row 7 without a pattern makes the call throw.
        // The removal stays in spite of the exception, which is why 5 and 7 are left below.
        table.CheckRecords();
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), CICDataSetLineStyleDictionary::IDS_NO_LINE_STYLE_NUMBER);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Не задан номер стиля линии"));
    }
    EXPECT_EQ(Column(table, CICDataSetLineStyleDictionary::colKind), (QStringList {"5", "7"}));

    // Complete rows pass and the current record stays.
    table.GotoRecord(1);
    // Row 7 gets the pattern it lacked, so the second CheckRecords has nothing to refuse.
    table.Edit();
    table.GetField(CICDataSetLineStyleDictionary::colCode)->SetAsString(QStringLiteral("1 2 "));
    table.Post();
    AddStyleRow(table, QStringLiteral("9"), QStringLiteral("3 3 "));
    // Makes a middle record current, so a check that ended on the first or the last one would be
    // noticed.
    table.GotoRecord(1);
    EXPECT_NO_THROW(table.CheckRecords());
    EXPECT_EQ(table.GetCurRecord(), 1);
    EXPECT_EQ(table.GetNumRecords(), 3);
}

TEST(LineStyleDictionaryTest, StylesGoThroughTheTableUnchanged)
{
    std::vector<CICLineStyleNamed> styles(2);
    styles[0].SetId(3);
    styles[0].SetLengths({100, 50});
    // 65535 is the largest 16-bit identifier, so the table has to carry the full range without
    // loss.
    styles[1].SetId(65535);
    styles[1].SetLengths({200, 20, 10, 20});
    CICDataSetLineStyleDictionary table;
    table.CreateFields();
    EXPECT_EQ(table.GetNumFields(), 3);
    EXPECT_EQ(table.GetField(0)->GetFieldName(), QStringLiteral("N"));
    table.FillFromStyles(styles);
    // Each length is followed by a space, the last one too.
    EXPECT_EQ(Column(table, CICDataSetLineStyleDictionary::colCode), (QStringList {"100 50 ", "200 20 10 20 "}));
    EXPECT_EQ(Column(table, CICDataSetLineStyleDictionary::colN), (QStringList {"1", "2"}));

    // Starts with one default style, so the size of 2 also shows that old content is replaced and
    // not added to.
    std::vector<CICLineStyleNamed> back {CICLineStyleNamed()};
    table.StoreToStyles(back);
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].GetId(), styles[i].GetId());
        EXPECT_EQ(back[i].GetLengths(), styles[i].GetLengths());
    }
    // The dictionary tables file their sort under their base's class.
    EXPECT_STREQ(table.GetRuntimeClass()->m_lpszClassName, "CICDataSetCommon");
}

// ---------------------------------------------------------- text list

TEST(OneStringTest, ReadsTheNonEmptyLinesOfATextFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DetalNames.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Covers the line rules at once: leading spaces are cut, the empty line and the one of
        // blanks and a tab give no record, both kinds of line end work, and the last line counts
        // without one.
        file.write(kv::ToCp1251(QStringLiteral("  Спинка\r\n\r\n \t \nПолочка")));
    }
    CICDataSetOneString table;
    // The column is there right after construction, so this test fills the table without calling
    // CreateFields.
    EXPECT_EQ(table.GetNumFields(), 1);
    // A record put in beforehand shows that loading replaces the rows.
    table.Append();
    table.GetField(0)->SetAsString(QStringLiteral("old"));
    table.Post();
    table.LoadFromTextFile(path);
    EXPECT_EQ(Column(table, 0), (QStringList {QStringLiteral("Спинка"), QStringLiteral("Полочка")}));

    // A line longer than a piece goes on in the next record.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A line of 1003 letters is cut after 998; the change of letter marks the place, so the
        // second record must be exactly the five b's.
        file.write(QByteArray(998, 'a') + QByteArray(5, 'b') + "\n");
    }
    table.LoadFromTextFile(path);
    EXPECT_EQ(Column(table, 0), (QStringList {QString(998, QLatin1Char('a')), QStringLiteral("bbbbb")}));

    // A missing file throws nothing but still empties the table of the two records loaded before.
    table.LoadFromTextFile(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(table.GetNumRecords(), 0);
}

TEST(OneStringTest, ColumnsAreMadeAgainUnderTheirTexts)
{
    CICDataSetOneString one;
    one.SetColumnText(QStringLiteral("Деталь"));
    // The table already has its first column, so this call must replace it: one field is expected,
    // not two.
    one.CreateFields();
    ASSERT_EQ(one.GetNumFields(), 1);
    EXPECT_EQ(one.GetField(0)->GetFieldName(), QStringLiteral("Деталь"));
    EXPECT_EQ(one.GetField(0)->GetDisplayLabel(), QStringLiteral("Деталь"));

    CICDataSetStringArray array;
    array.CreateFields(3, {QStringLiteral("Первый"), QStringLiteral("Второй")});
    // Called twice on purpose: the second call must leave three columns, not six.
    array.CreateFields(3, {QStringLiteral("Первый"), QStringLiteral("Второй")});
    ASSERT_EQ(array.GetNumFields(), 3);
    // Two captions for three columns leave the last without one, and its name is its position
    // counted from 1.
    EXPECT_EQ(array.GetField(2)->GetFieldName(), QStringLiteral("3"));
    EXPECT_EQ(array.GetField(1)->GetDisplayLabel(), QStringLiteral("Второй"));
    EXPECT_EQ(array.GetField(2)->GetDisplayLabel(), QStringLiteral("3"));   // no caption: the name
    array.Append();
    array.GetField(2)->SetAsString(QStringLiteral("x"));
    array.Post();
    EXPECT_EQ(Column(array, 2), QStringList {QStringLiteral("x")});
}

// ------------------------------------------------------- array of doubles

TEST(DoubleValuesArrayTest, ComparesWithinTheTolerance)
{
    struct Case
    {
        std::vector<double> a, b;
        int result;
    };
    // A difference of 0.00005 counts as equal and one of 0.001 does not, so the tolerance lies
    // between them. Other lengths and a larger first value give the same -1: the result tells
    // equal from unequal but gives no order to sort by.
    const Case cases[] = {
        {{1.0, 2.0}, {1.00005, 2.0}, 0},
        {{1.0}, {1.0, 2.0}, -1},
        {{1.0}, {1.001}, -1},
        {{}, {}, 0},
        {{2.0}, {1.0}, -1},   // never 1
    };
    for (const Case& c : cases) {
        CICDataObjectDoubleValuesArray a(c.a), b(c.b);
        EXPECT_EQ(a.CompareTo(&b), c.result);
    }
    // The target starts with another length, so CopyData has to take over the size as well as the
    // numbers.
    CICDataObjectDoubleValuesArray source({4.5, -1.25}), copy({9.0});
    copy.CopyData(&source);
    EXPECT_EQ(copy.Values(), source.Values());
    // Index 2 is one past the two values and -1 lies below the first, so both ends of the range
    // are tried.
    EXPECT_THROW(copy.GetAt(2), CInvalidArgException);
    EXPECT_THROW(copy.SetAt(-1, 0.0), CInvalidArgException);
}

TEST(DoubleValuesArrayTest, StoredFormIsVersionCountAndValues)
{
    // Two bytes of version, four of count and eight per double make 2 + 4 + 2 * 8 = 22 bytes, with
    // the low byte first.
    QByteArray expected;
    // The lengths are given because the literals contain zero bytes; without them append would
    // stop at the first zero and add one byte from each.
    expected.append("\x01\x00", 2).append("\x02\x00\x00\x00", 4);
    const double values[] = {1.5, -2.0};
    for (double v : values)
        expected.append(reinterpret_cast<const char*>(&v), 8);   // little-endian host

    CICDataObjectDoubleValuesArray array({1.5, -2.0});
    EXPECT_EQ(StoreBytes(array), expected);

    // Any version reads; a count the rest cannot hold is a damaged file.
    QByteArray other = expected;
    other[0] = 7;
    // The old 3.0 must be gone after the load, so reading replaces the content.
    CICDataObjectDoubleValuesArray read({3.0});
    LoadBytes(read, other);
    EXPECT_EQ(read.Values(), (std::vector<double> {1.5, -2.0}));

    // With one byte cut off, the count of 2 needs 16 bytes and only 15 are left. Both values of
    // the load before must survive the exception; a load that filled the array as it went would
    // leave fewer.
    EXPECT_THROW(LoadBytes(read, expected.left(expected.size() - 1)), CArchiveException);
    EXPECT_EQ(read.Values(), (std::vector<double> {1.5, -2.0}));
}

// --------------------------------------------------- measurement values

// A measurement report as the models have it: name in column 1,
// designation in column 2, the values per trio in column 6.
class TestReport : public CICDataSet
{
public:
    // The six text fields take indexes 0 to 5, so the pointer field lands at 6, the index that Add
    // and Values use. A column added before it would shift that index.
    TestReport()
    {
        const char* const names[] = {"N", "MeasureName", "MeasureDef", "A", "B", "C"};
        for (const char* name : names)
            AddField(new CICFieldVarChar(QString::fromLatin1(name)));
        AddField(new CICFieldPClass(QStringLiteral("RealValues")));
        CreateData(0);
    }
    void Add(const QString& name, const QString& def, std::vector<double> values)
    {
        Append();
        GetField(1)->SetAsString(name);
        GetField(2)->SetAsString(def);
        GetField(6)->SetAsPointer(new CICDataObjectDoubleValuesArray(std::move(values)));
        Post();
    }
    // A record without a value array.
    void AddBare(const QString& name)
    {
        Append();
        GetField(1)->SetAsString(name);
        Post();
    }
    // Uses the stored pointer without a test, so call it just for rows made by Add; a row from
    // AddBare has no array.
    std::vector<double> Values(int row)
    {
        return static_cast<CICDataObjectDoubleValuesArray*>(GetField(6)->GetAsPointer(GetRecordPtr(row)))->Values();
    }
};

TEST(MeasureRealValuesTest, OneTriosValuesAreEditedInPlace)
{
    TestReport report;
    report.Add(QStringLiteral("Рост"), QStringLiteral("Р"), {164.0, 170.0, 176.0});
    report.Add(QStringLiteral("Обхват груди"), QStringLiteral("Сг"), {84.0, 88.0, 92.0});
    CICDataSetForMeasureRealValues table;
    table.CreateFields();
    EXPECT_EQ(table.CanEditRecord(0), 1);
    // Adding the three answers checks them together: 0 means that deleting, inserting and
    // appending are all refused.
    EXPECT_EQ(table.CanDeleteRecord(0) + table.CanInsertRecord(0) + table.CanAppendRecord(), 0);

    // Trio 1 is the second value of each array, so the two rows hold 170 and 88; the result is the
    // number of rows filled.
    ASSERT_EQ(table.FillFromReport(report, 1), 2);
    EXPECT_EQ(Column(table, 0), (QStringList {QStringLiteral("Рост"), QStringLiteral("Обхват груди")}));
    EXPECT_EQ(Column(table, 1), (QStringList {QStringLiteral("Р"), QStringLiteral("Сг")}));
    EXPECT_DOUBLE_EQ(table.GetField(2)->GetAsDouble(table.GetRecordPtr(1)), 88.0);

    table.GotoRecord(1);
    table.Edit();
    table.GetField(2)->SetAsDouble(89.5);
    table.Post();
    // Writes trio 1 of every row back: the second array gets 89.5 between its old 84 and 92, and
    // the first gets its own 170 again.
    EXPECT_EQ(table.StoreToReport(report, 1), 2);
    EXPECT_EQ(report.Values(0), (std::vector<double> {164.0, 170.0, 176.0}));
    EXPECT_EQ(report.Values(1), (std::vector<double> {84.0, 89.5, 92.0}));

    // A trio beyond an array: refused before anything changes.
    report.Add(QStringLiteral("Короткий"), QString(), {1.0});
    EXPECT_THROW(table.StoreToReport(report, 1), CInvalidArgException);   // counts differ
    // The first two arrays have a trio 2, but the new record has a single value, so the whole fill
    // is refused and the table keeps its two rows.
    EXPECT_THROW(table.FillFromReport(report, 2), CInvalidArgException);
    EXPECT_EQ(table.GetNumRecords(), 2);
    ASSERT_EQ(table.FillFromReport(report, 0), 3);
    // The counts now agree at three, but trio 1 lies beyond the last record's array. The table
    // holds trio 0, so a store that wrote row by row before checking would have put 164 in place
    // of 170 in the first array.
    EXPECT_THROW(table.StoreToReport(report, 1), CInvalidArgException);
    EXPECT_EQ(report.Values(0), (std::vector<double> {164.0, 170.0, 176.0}));
}

// A record without an array shows no value when asked to, and is left
// without one while its value stays empty; with a value it is refused.
TEST(MeasureRealValuesTest, RecordsWithoutArraysShowAndKeepNoValue)
{
    TestReport report;
    report.Add(QStringLiteral("Рост"), QStringLiteral("Р"), {164.0, 170.0});
    report.AddBare(QStringLiteral("Новая"));
    CICDataSetForMeasureRealValues table;
    table.CreateFields();
    // By default a record without an array is refused; passing true lets it in as a row with a
    // null value.
    EXPECT_THROW(table.FillFromReport(report, 1), CInvalidArgException);
    ASSERT_EQ(table.FillFromReport(report, 1, true), 2);
    const CICField* value = table.GetField(CICDataSetForMeasureRealValues::colMeasureValue);
    EXPECT_DOUBLE_EQ(value->GetAsDouble(table.GetRecordPtr(0)), 170.0);
    EXPECT_TRUE(value->GetIsNull(table.GetRecordPtr(1)));
    // Allowing missing arrays does not excuse short ones: the first array has two values, so trio
    // 2 is still out of range.
    EXPECT_THROW(table.FillFromReport(report, 2, true), CInvalidArgException);

    table.GotoRecord(0);
    table.Edit();
    table.GetField(CICDataSetForMeasureRealValues::colMeasureValue)->SetAsDouble(171.0);
    table.Post();
    // The store has to be given the same permission as the fill, or the record without an array
    // makes it throw.
    EXPECT_THROW(table.StoreToReport(report, 1), CInvalidArgException);
    EXPECT_EQ(table.StoreToReport(report, 1, true), 2);
    EXPECT_EQ(report.Values(0), (std::vector<double> {164.0, 171.0}));
    // The value in the table stayed null, so the store made no array for this record, though it
    // counted it among the 2.
    EXPECT_EQ(report.GetField(6)->GetAsPointer(report.GetRecordPtr(1)), nullptr);

    table.GotoRecord(1);
    table.Edit();
    // There is no array to take this 5, so the store throws instead of dropping it, and the first
    // record keeps its 171.
    table.GetField(CICDataSetForMeasureRealValues::colMeasureValue)->SetAsDouble(5.0);
    table.Post();
    EXPECT_THROW(table.StoreToReport(report, 1, true), CInvalidArgException);
    EXPECT_EQ(report.Values(0), (std::vector<double> {164.0, 171.0}));
}

TEST(MasterSetDetalInfoTest, ElevenColumnsAndNoNewRows)
{
    CICDataSetMasterSetDetalInfo table;
    table.CreateFields();
    const char* const names[] = {"N", "Number", "Name", "Class", "Count", "CountZ",
                                 "RapX", "RapY", "RapZX", "RapZY", "RapAlignment"};
    // Stops the test on a wrong count, because the loop below would otherwise ask for fields that
    // may not exist.
    ASSERT_EQ(table.GetNumFields(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(table.GetField(i)->GetFieldName(), QString::fromLatin1(names[i]));
    EXPECT_EQ(table.GetField(1)->GetVisible(), 0);
    EXPECT_EQ(table.GetField(3)->GetDisplayLabel(), QStringLiteral("Класс"));
    EXPECT_EQ(table.GetField(9)->GetDisplayLabel(), QStringLiteral("Рап. зY"));
    EXPECT_EQ(table.CanDeleteRecord(0) + table.CanInsertRecord(0) + table.CanAppendRecord(), 0);
}

// ----------------------------------------------------------------- filters

class AllVarsFilterTest : public ::testing::Test
{
protected:
    // The tests rely on these rows by index, 0 to 4. The definitions in rows 1 and 3 begin with
    // the same two letters in different case.
    void SetUp() override
    {
        m_table.CreateFields();
        const char* const rows[][2] = {{"Рост", "Р"}, {"Обхват груди", "Сг3"}, {"Длина спины", "ДТс"},
                                       {"Ширина груди", "сг1"}, {"Обхват талии", "От"}};
        for (const auto& row : rows) {
            m_table.Append();
            m_table.GetField(CICDataSetAllVars::colFormulaName)->SetAsString(QString::fromUtf8(row[0]));
            m_table.GetField(CICDataSetAllVars::colFormulaDef)->SetAsString(QString::fromUtf8(row[1]));
            m_table.Post();
        }
        m_filter = new CICDataSetFieldSortFilterAllVars;
        m_table.AddFilter(m_filter);
        m_table.SetFilter(m_filter);
    }

    CICDataSetAllVars m_table;
    CICDataSetFieldSortFilterAllVars* m_filter = nullptr;
};

TEST_F(AllVarsFilterTest, PrefixShowsTheDefinitionsThatBeginWithIt)
{
    m_filter->m_pPrefixField = m_table.GetField(CICDataSetAllVars::colFormulaDef);
    // Case is ignored: the capitals match both "Сг3" in row 1 and "сг1" in row 3.
    m_filter->m_strPrefix = QStringLiteral("СГ");
    m_filter->UpdateData();
    EXPECT_EQ(ShownRows(*m_filter), (std::vector<int> {1, 3}));
    // Four letters against the three of "ДТс": comparing just the common part would wrongly show
    // row 2.
    m_filter->m_strPrefix = QStringLiteral("ДТС1");   // longer than the text
    m_filter->UpdateData();
    EXPECT_TRUE(ShownRows(*m_filter).empty());
    // The prefix field stays set; an empty prefix is enough to show all five rows again.
    m_filter->m_strPrefix.clear();
    m_filter->UpdateData();
    EXPECT_EQ(ShownRows(*m_filter).size(), 5u);
}

TEST_F(AllVarsFilterTest, SortingByNumberGivesTheOrderOfAddition)
{
    m_filter->SetSortField(m_table.GetField(CICDataSetAllVars::colFormulaName));
    // In alphabetical order the names are Длина спины, Обхват груди, Обхват талии, Рост and Ширина
    // груди, which are rows 2, 1, 4, 0 and 3. Changes of the sort show without a call to
    // UpdateData.
    EXPECT_EQ(ShownRows(*m_filter), (std::vector<int> {2, 1, 4, 0, 3}));
    m_filter->SetSortField(m_table.GetField(CICDataSetAllVars::colN));
    EXPECT_EQ(ShownRows(*m_filter), (std::vector<int> {0, 1, 2, 3, 4}));
    m_filter->SetIncrease(0);
    EXPECT_EQ(ShownRows(*m_filter), (std::vector<int> {4, 3, 2, 1, 0}));
    // Without a sort field the rows follow the table, but the falling direction set before still
    // holds, so they stay reversed.
    m_filter->SetSortField(nullptr);
    EXPECT_EQ(ShownRows(*m_filter), (std::vector<int> {4, 3, 2, 1, 0}));
}

TEST(AllGeomDraftFilterTest, HidesTheStandardVariables)
{
    CICDataSetOneString draft;
    for (int i = 0; i < 12; ++i) {
        draft.Append();
        draft.GetField(0)->SetAsString(QString::number(i));
        draft.Post();
    }
    auto* filter = new CICAllGeomDraftFilter;
    filter->SetStandardVariableCount(9);
    draft.AddFilter(filter);
    // Of twelve rows the first nine are hidden, which leaves 9, 10 and 11.
    EXPECT_EQ(ShownRows(*filter), (std::vector<int> {9, 10, 11}));
}

using SettingsTablesTest = HiveTest;

TEST_F(SettingsTablesTest, TablesFollowTheConstructionSettings)
{
    CICDataSetOneString draft;
    for (int i = 0; i < 12; ++i) {
        draft.Append();
        draft.Post();
    }
    CICDataSetAllVars vars;
    vars.CreateFields();
    auto* filter = new CICAllGeomDraftFilter;
    draft.AddFilter(filter);
    EXPECT_EQ(ShownRows(*filter).size(), 12u);   // no settings object
    EXPECT_EQ(vars.CanSortByClickFixRowInDbGrid(), 0);

    // The filter and the table are never handed this object, yet they follow it from here on. The
    // checks without settings therefore come before this line, and the object has to live through
    // those below.
    CICParamsVuredaruzaz params;
    auto initVars = std::make_unique<CICDataSetOneString>();
    for (int i = 0; i < 9; ++i) {
        initVars->Append();
        initVars->Post();
    }
    params.m_pInitVars = std::move(initVars);
    // The filter had already worked out its twelve rows, so it is updated to take in the nine
    // variables of the settings. No SetStandardVariableCount is needed here.
    filter->UpdateData();
    EXPECT_EQ(ShownRows(*filter), (std::vector<int> {9, 10, 11}));
    // Still 0, now because the setting is off and not because there are no settings.
    EXPECT_EQ(vars.CanSortByClickFixRowInDbGrid(), 0);
    params.SetSortByClick(1);
    // The table needs no update after the setting changes; the new answer comes with the next
    // call.
    EXPECT_EQ(vars.CanSortByClickFixRowInDbGrid(), 1);
}

} // namespace
