/*
 * Drives the formula table through editing, calculation, selection, filtering, translation and
 * colouring, and reads the results back from its records. Calculation runs from the top row down,
 * so a formula can use the values above it but not those below. Loading a trio first puts its size
 * signs above the formulas as "s" rows, which shifts the row numbers the tests use afterwards. A
 * formula that cannot be evaluated ends the calculation with an exception, while a repeated or
 * clashing designation gives a shown message and a false result. Many tests also check that the
 * current row and the modified flag survive.
 */
#include "model/formulas.h"
#include "model/model.h"
#include "model/tablevar.h"
#include "model/tests/modeltestsupport.h"

#include "geometry/textfunctions.h"
#include "interpreter/calculator.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/tabulondefs.h"
#include "settings/tests/archivebytes.h"
#include "tabulon/field.h"

#include <limits>

namespace {

class FormulasTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        // A new table comes with ten rows. Emptying it makes the first appended formula row 0, and
        // the tests address rows by number on that basis.
        m_formulas.RecreateData(0);
    }
    double Value(int row) const
    {
        return m_formulas.GetField(CICFormulas::fldValue)->GetAsDouble(m_formulas.GetRecordPtr(row));
    }
    bool IsNull(int row) const
    {
        // Null marks a row that has no calculated value: a comment, an empty formula, or a row the
        // calculation did not reach.
        return m_formulas.GetField(CICFormulas::fldValue)->GetIsNull(m_formulas.GetRecordPtr(row));
    }
    CICFormulas m_formulas;
};

TEST_F(FormulasTest, NewTableHasTenRowsAndStoresItsFields)
{
    CICFormulas fresh;
    EXPECT_EQ(fresh.GetNumRecords(), 10);
    // The ten initial rows take numbers 0 to 9, so the appended formula is row 10 and the count
    // becomes 11. No type was passed, and the row gets "f".
    fresh.AppendFormula(QStringLiteral("Длина"), QStringLiteral("L"), QStringLiteral("10"));
    EXPECT_EQ(fresh.GetText(10, CICFormulas::fldType), QStringLiteral("f"));
    for (int all : {1, 0}) {
        fresh.m_bAllFields = all;
        CICFormulas read;
        // The flag is set on the reader by hand before loading, so that both sides use the same
        // layout.
        read.m_bAllFields = all;
        LoadBytes(read, StoreBytes(fresh));
        EXPECT_EQ(read.GetNumRecords(), 11) << all;
        EXPECT_EQ(read.GetText(10, CICFormulas::fldDef), QStringLiteral("L"));
        // A count of rows to store holds for either layout.
        fresh.SetNumSerializableRecords(4);
        LoadBytes(read, StoreBytes(fresh));
        EXPECT_EQ(read.GetNumRecords(), 4) << all;
        // Putting back -1 lifts the limit. Otherwise the second pass of the loop would store 4
        // rows where 11 are expected.
        fresh.SetNumSerializableRecords(-1);
    }
}

TEST_F(FormulasTest, FormulasAreClosedAndDesignationsTidied)
{
    m_formulas.AppendFormula(QString(), QStringLiteral("a b"), QStringLiteral("1"));
    m_formulas.AppendFormula(QString(), QStringLiteral("b-c"), QStringLiteral("2"));
    // The formula already uses the tidied names, a_b for "a b" and b_c for "b-c". Its two missing
    // brackets are added at the end and its spaces dropped, and the value is 1 + 2 = 3.
    m_formulas.AppendFormula(QString(), QStringLiteral("c"), QStringLiteral("((a_b + b_c"));
    m_formulas.AppendFormula(QString(), QStringLiteral("d"), QString());
    try {
        ASSERT_TRUE(m_formulas.RecalculateAll());
    } catch (const CException& e) {
        FAIL() << e.GetErrorMessage().toStdString();
    }
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldDef), QStringLiteral("a_b"));
    EXPECT_EQ(m_formulas.GetText(1, CICFormulas::fldDef), QStringLiteral("b_c"));
    EXPECT_EQ(m_formulas.GetText(2, CICFormulas::fldFormula), QStringLiteral("((a_b+b_c))"));
    EXPECT_EQ(Value(2), 3.0);
    EXPECT_TRUE(IsNull(3));

    // A comment row after the first formula is skipped.
    m_formulas.AppendFormula(QString(), QStringLiteral("e"), QStringLiteral("4"));
    m_formulas.AppendFormula(QString(), QStringLiteral("f"), QStringLiteral("5"));
    m_formulas.CommentRecord(4);
    ASSERT_TRUE(m_formulas.RecalculateAll());
    EXPECT_TRUE(IsNull(4));
    EXPECT_EQ(Value(5), 5.0);
    // The shown text is worked out from the row's state: a dash for a comment, nothing for an
    // empty formula, otherwise the text of the value.
    auto shown = [&](int row) { return m_formulas.GetField(CICFormulas::fldShowValue)->GetAsString(m_formulas.GetRecordPtr(row)); };
    EXPECT_EQ(shown(4), QStringLiteral("-"));
    EXPECT_EQ(shown(5), m_formulas.GetField(CICFormulas::fldValue)->GetAsString(m_formulas.GetRecordPtr(5)));
    EXPECT_EQ(shown(3), QString());
    m_formulas.AppendFormula(QString(), QStringLiteral("g"), QStringLiteral("1"));
    // Row 6 was appended after the last calculation, so it has a formula but no value yet, and a
    // text from the resources stands in its place.
    EXPECT_EQ(shown(6), kv::LoadStr(16978));

    // Editing a row keeps its value unless its formula changes.
    for (const char* formula : {"5", "6"}) {
        m_formulas.GotoRecord(5);
        m_formulas.Edit();
        m_formulas.GetField(CICFormulas::fldFormula)->SetAsString(QString::fromUtf8(formula));
        m_formulas.GetField(CICFormulas::fldDef)->SetAsString(QStringLiteral(" f "));
        m_formulas.Post();
        EXPECT_EQ(IsNull(5), formula[0] == '6') << formula;
    }
    EXPECT_EQ(m_formulas.GetText(5, CICFormulas::fldDef), QStringLiteral("f"));
}

TEST_F(FormulasTest, CalculationErrorNamesTheFormula)
{
    m_formulas.AppendFormula(QString(), QStringLiteral("a"), QStringLiteral("1"));
    m_formulas.AppendFormula(QString(), QStringLiteral("b"), QStringLiteral("zz+1"));
    m_formulas.AppendFormula(QString(), QStringLiteral("c"), QStringLiteral("2"));
    // Appending rows may set the flag, so it is cleared first; the check at the end then speaks
    // for the failed calculation alone.
    m_formulas.ClearModified();
    try {
        m_formulas.RecalculateAll();
        FAIL() << "no error";
    } catch (const CICCalcException& e) {
        EXPECT_TRUE(e.GetErrorMessage().startsWith(kv::FormatStr(16989, QStringLiteral("b")))) << e.GetErrorMessage().toStdString();
        EXPECT_EQ(e.GetExpression(), QStringLiteral("b"));
    }
    // The value calculated before the failure is kept, and the row after the failing one is not
    // reached, although its formula "2" depends on nothing.
    EXPECT_EQ(Value(0), 1.0);
    EXPECT_TRUE(IsNull(2));
    EXPECT_EQ(m_formulas.GetModified(), 0);
}

TEST_F(FormulasTest, DuplicateAndClashingDesignationsStop)
{
    CICModelLadderon own;
    own.GetLadderon().Reset();
    FillSampleSet(own.GetLadderon());
    m_formulas.SetOwnLadderon(&own);
    // The three arguments are positions counted from 0: position 1 among the sizes of the sample
    // set is 92.
    m_formulas.SetTrioParams(1, 1, 1);
    ASSERT_EQ(m_formulas.GetTrioParams().size(), 3u);
    EXPECT_EQ(m_formulas.GetTrioParams()[0].value, QStringLiteral("92"));

    // Rows in the messages count from 1. In the second case x stands in rows 1, 4 and 5, so the
    // message says 2 and 5, even though the two y rows are closer together. The third case clashes
    // with a parameter name of the trio, not with another row.
    struct Case
    {
        QStringList defs;
        QString message;
    } cases[] = {
        {{"x", "y", "x"}, kv::FormatStr(3104, 1, 3, QStringLiteral("x"))},
        // The first row with a later twin, and its first twin.
        {{"a", "x", "y", "y", "x", "x"}, kv::FormatStr(3104, 2, 5, QStringLiteral("x"))},
        {{"x", "Размер"}, kv::FormatStr(5235, 2, QStringLiteral("Размер"))},
    };
    for (const Case& c : cases) {
        // Messages recorded for the case before are removed, so that exactly one is expected each
        // time.
        kv::CurrentRecordingService()->Clear();
        m_formulas.RecreateData(0);
        for (const QString& def : c.defs)
            m_formulas.AppendFormula(QString(), def, QStringLiteral("1"));
        EXPECT_FALSE(m_formulas.RecalculateAll());
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_EQ(Shown()[0].text, c.message);
        // Even the first row has no value: the designations are checked before anything is
        // calculated.
        EXPECT_TRUE(IsNull(0));
    }
}

// Module building: commented formulas go, size signs stay; the selection
// of formulas is cleared, that of size signs kept.
TEST_F(FormulasTest, ModuleBuildingHelpers)
{
    m_formulas.AppendFormula(QString(), QStringLiteral("s"), QStringLiteral("1"), QStringLiteral("s"));
    m_formulas.AppendFormula(QString(), QStringLiteral("a"), QStringLiteral("1"));
    m_formulas.AppendFormula(QString(), QStringLiteral("b"), QStringLiteral("2"));
    for (int row : {0, 1, 2})
        m_formulas.SelectRecord(row);
    m_formulas.UnselectFormulas();
    EXPECT_EQ(m_formulas.GetIsSelected(0), 1);
    EXPECT_EQ(m_formulas.GetIsSelected(1), 0);
    // One size sign and one formula are commented. Only row 2 is deleted, so two rows remain and
    // "a" keeps its number 1.
    m_formulas.CommentRecord(0);
    m_formulas.CommentRecord(2);
    m_formulas.DeleteCommentedFormulas();
    ASSERT_EQ(m_formulas.GetNumRecords(), 2);
    EXPECT_EQ(m_formulas.GetText(1, CICFormulas::fldDef), QStringLiteral("a"));
    m_formulas.MarkFormulasUnused();
    EXPECT_EQ(m_formulas.GetIsUsed(1), 0);
}

// The calculator in its selecting mode selects the rows it reads.
class SelectingHost : public CICCalculatorHost
{
public:
    bool GetStrictInequalities() const override { return false; }
    // This answer switches the selecting mode on: a row read during evaluation gets selected.
    bool GetSelectFoundRecords() const override { return true; }
    bool GetMarkFoundRecordsUsed() const override { return false; }
    double GetSizeSignValue(const QString&) const override { return 0.0; }
};

// The table of a table formula: one row per header, one column.
void PutTable(CICFormulas& formulas, int row, const QString& param, const QStringList& headers, const QStringList& cells)
{
    auto table = std::make_unique<CICTableVar>();
    // The dimensions come before the headers and cells, which are then filled by index. The two
    // lists must be equally long, since the loop runs over the headers and reads a cell for each.
    table->SetDimensions(int(headers.size()), 1);
    table->SetParam1Name(param);
    for (int i = 0; i < headers.size(); ++i) {
        table->SetRowHeader(i, headers[i]);
        table->SetCell(i, 0, cells[i]);
    }
    // The table is handed over by move; later changes go through GetTable.
    SetFormulaTable(formulas, row, std::move(table));
}

// Selecting one formula for a module brings in what it reads, through
// earlier and later rows and table cells, but nothing else.
TEST_F(FormulasTest, SelectedFormulasSelectWhatTheyRead)
{
    const char* rows[][3] = {
        {"a", "1", "f"},       // 0 read by c
        {"b", "2", "f"},       // 1 read by nothing
        {"c", "a+1", "f"},     // 2 read by the table's cell
        {"p", "3", "f"},       // 3 the table's parameter
        {"t", "x Table", "f"}, // 4 table: p 1 "e", p 3 "c*2"
        {"e", "5", "f"},       // 5 read by the unused cell (a later row)
        {"s", "7", "s"},       // 6 a size sign: not evaluated when selected
        {"z", "(b", "f"},      // 7 unselected
    };
    for (const auto& r : rows)
        m_formulas.AppendFormula(QString(), QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]));
    PutTable(m_formulas, 4, QStringLiteral("p"), {QStringLiteral("1"), QStringLiteral("3")},
             {QStringLiteral("e"), QStringLiteral("c*2")});
    // Here p is 3, so t takes the cell "c*2", which is (1 + 1) * 2 = 4. The cell "e" is not
    // chosen, so it does no harm that row 5 is still uncalculated at that moment.
    ASSERT_TRUE(m_formulas.RecalculateAll());
    SelectingHost host;
    m_formulas.GetCalculator().SetHost(&host);
    // The selection starts from the table formula and the size sign; the current row is set to 1
    // so that a moved cursor would be noticed.
    m_formulas.SelectRecord(4);
    m_formulas.SelectRecord(6);
    m_formulas.GotoRecord(1);
    m_formulas.ClearModified();

    m_formulas.SelectReferencedFormulas();
    // The host is a local object and the table outlives it, so the pointer must be taken back
    // before the test ends.
    m_formulas.GetCalculator().SetHost(nullptr);
    // Row 4 brings in its parameter, row 3, and both cells, rows 5 and 2; row 2 then brings in row
    // 0. Row 1 is read by row 7 alone, which is not selected, so both stay out.
    const int selected[] = {1, 0, 1, 1, 1, 1, 1, 0};
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(m_formulas.GetIsSelected(row) != 0, selected[row] != 0) << row;
    EXPECT_EQ(m_formulas.GetCurRecord(), 1);
    EXPECT_FALSE(m_formulas.GetModified());
}

TEST_F(FormulasTest, TableFormulasAreTranslatedButNotTheirHeaders)
{
    m_formulas.AppendFormula(QString(), QStringLiteral("t"), QStringLiteral("x Table"));
    m_formulas.AppendFormula(QString(), QStringLiteral("u"), QString());
    PutTable(m_formulas, 0, QStringLiteral("Рост"), {QStringLiteral("Рост")}, {QStringLiteral("Рост+1")});
    PutTable(m_formulas, 1, QStringLiteral("Рост"), {QStringLiteral("1")}, {QStringLiteral("Рост")});
    m_formulas.GotoRecord(1);
    m_formulas.ClearModified();
    // "Р" (0xD0 in Windows-1251) becomes "R", "о" (0xEE) becomes "o" and "s".
    TranslateEntry r;
    // An entry replaces one Windows-1251 byte by the characters in "to". Two characters need
    // length set to 2, as for the next entry; the default is enough for one.
    r.from = char(0xD0);
    r.to[0] = 'R';
    TranslateEntry o;
    o.from = char(0xEE);
    o.to[0] = 'o';
    o.to[1] = 's';
    o.length = 2;
    m_formulas.TranslateTableVars({r, o});
    const CICTableVar* t = m_formulas.GetTable(0);
    // Letter by letter: the first becomes "R", the second "os", and the last two have no entry and
    // stay. The row header keeps its text although it is the same word.
    EXPECT_EQ(t->GetParam1Name(), QStringLiteral("Rosст"));
    EXPECT_EQ(t->GetCell(0, 0), QStringLiteral("Rosст+1"));
    EXPECT_EQ(t->GetRowHeader(0), QStringLiteral("Рост"));
    // A row without a formula text keeps its table.
    EXPECT_EQ(m_formulas.GetTable(1)->GetCell(0, 0), QStringLiteral("Рост"));
    EXPECT_EQ(m_formulas.GetCurRecord(), 1);
    EXPECT_FALSE(m_formulas.GetModified());
}

TEST_F(FormulasTest, EditingRulesAndTheWindowFilter)
{
    m_formulas.AppendFormula(QString(), QStringLiteral("s1"), QStringLiteral("1"), QStringLiteral("s"));
    m_formulas.AppendFormula(QString(), QStringLiteral("a"), QStringLiteral("s1*2"));
    m_formulas.AppendFormula(QString(), QStringLiteral("t"), QStringLiteral("x Table"));
    m_formulas.AppendFormula(QString(), QStringLiteral("b"), QStringLiteral("a+1"));
    PutTable(m_formulas, 2, QStringLiteral("a"), {QStringLiteral("2")}, {QStringLiteral("a")});
    // What can be edited depends on both row and column: a table formula refuses typing in its
    // formula cell but still accepts a new name, and the shown value is closed because it is
    // calculated.
    EXPECT_EQ(m_formulas.IsCellEditable(1, CICFormulas::fldFormula), 1);
    EXPECT_EQ(m_formulas.IsCellEditable(2, CICFormulas::fldFormula), 0);
    EXPECT_EQ(m_formulas.IsCellEditable(1, CICFormulas::fldShowValue), 0);
    EXPECT_EQ(m_formulas.IsCellEditable(2, CICFormulas::fldName), 1);

    EXPECT_EQ(m_formulas.ShowsFormulas(), 1);   // no filter installed
    // Positions in the filter are not rows of the table, so GetRecordRow must translate them
    // before a text is read.
    auto shownDefs = [&] {
        QStringList defs;
        CICFormulaFilter& filter = m_formulas.GetFormulaFilter();
        for (int i = 0; i < filter.GetNumRecords(); ++i)
            defs << m_formulas.GetText(filter.GetRecordRow(i), CICFormulas::fldDef);
        return defs;
    };
    m_formulas.SetFilterPreset(CICFormulas::showFormulas);
    EXPECT_EQ(m_formulas.GetActiveFilter(), &m_formulas.GetFormulaFilter());
    EXPECT_EQ(m_formulas.ShowsFormulas(), 1);
    EXPECT_EQ(shownDefs(), QStringList({"a", "t", "b"}));
    m_formulas.SetFilterPreset(CICFormulas::showSizeSigns);
    EXPECT_EQ(m_formulas.ShowsFormulas(), 0);
    EXPECT_EQ(shownDefs(), QStringList({"s1"}));
    m_formulas.SetFilterPreset(CICFormulas::showBoth);
    // A changed direction is followed by UpdateData, which rebuilds the list of rows; the preset
    // calls above need no such step.
    m_formulas.GetFormulaFilter().SetIncrease(0);
    m_formulas.GetFormulaFilter().UpdateData();
    EXPECT_EQ(shownDefs(), QStringList({"b", "t", "a", "s1"}));   // row order, backwards

    // Unused formulas hidden on request.
    m_formulas.MarkFormulasUnused();
    // Row 1 alone is marked used again. The preset still admits both kinds, yet "s1" disappears as
    // well, so hiding unused rows applies to size signs too.
    m_formulas.SetRecordUsed(1, 1);
    m_formulas.GetFormulaFilter().m_bHideUnused = 1;
    m_formulas.GetFormulaFilter().SetIncrease(1);
    m_formulas.GetFormulaFilter().UpdateData();
    EXPECT_EQ(shownDefs(), QStringList({"a"}));
}

// Colours as the settings ask: table formulas, or the name cells of rows in
// folders by the folder's ordinal.
TEST_F(FormulasTest, RowColoursFollowTheSettings)
{
    m_formulas.AppendFormula(QString(), QStringLiteral("f1"), QString());      // folder 0
    m_formulas.AppendFormula(QString(), QStringLiteral("a"), QStringLiteral("1"));
    m_formulas.AppendFormula(QString(), QStringLiteral("f2"), QString());      // folder 1
    m_formulas.AppendFormula(QString(), QStringLiteral("t"), QStringLiteral("x Table"));
    PutTable(m_formulas, 3, QStringLiteral("a"), {QStringLiteral("1")}, {QStringLiteral("2")});
    for (int folder : {0, 2})
        m_formulas.MakeFolderRecord(folder);
    auto inFolder = [&](int row, int folder) {
        m_formulas.GotoRecord(row);
        m_formulas.Edit();
        // A row's folder is held as a pointer to the folder's record, not as a row number.
        m_formulas.GetField(CICFormulas::fldFolder)->SetAsPointer(m_formulas.GetRecordPtr(folder));
        m_formulas.Post();
    };
    inFolder(1, 0);
    inFolder(3, 2);
    EXPECT_EQ(m_formulas.GetRecColor(3, CICFormulas::fldFormula), ICCOLOR_NONE);   // no settings

    // The settings object is not passed to the table, yet its colours take effect as soon as it
    // exists, and the check just before shows that without it no colour is given.
    CICParamsVuredaruzaz params;
    params.m_arFolderColours[0] = 0x111111;
    // The index is the folder's ordinal, not its row: the second folder stands in row 2 but takes
    // colour 1.
    params.m_arFolderColours[1] = 0x222222;
    params.SetShowFormulaFolders(1);
    params.SetColourFolders(1);
    EXPECT_EQ(m_formulas.GetRecColor(1, CICFormulas::fldName), 0x111111u);
    EXPECT_EQ(m_formulas.GetRecColor(3, CICFormulas::fldName), 0x222222u);
    EXPECT_EQ(m_formulas.GetRecColor(3, CICFormulas::fldFormula), ICCOLOR_NONE);
    EXPECT_EQ(m_formulas.GetRecColor(0, CICFormulas::fldName), 0x111111u);   // the folder row itself
    EXPECT_EQ(m_formulas.GetRecColor(2, CICFormulas::fldName), 0x222222u);
    // Both switches are needed. With folder colouring off and folders still shown, the name cells
    // lose their colour.
    params.SetColourFolders(0);
    EXPECT_EQ(m_formulas.GetRecColor(1, CICFormulas::fldName), ICCOLOR_NONE);

    // Colouring table formulas takes precedence over folders: both are on from here, but the name
    // cells stay plain and only the formula cell of the table row is coloured.
    kv::opt::SetBit(params.m_dwOptions1, kv::opt::COLOUR_TABLE_FORMULAS, 1);
    params.SetColourFolders(1);
    EXPECT_EQ(m_formulas.GetRecColor(3, CICFormulas::fldFormula), CICParamsVuredaruzaz::DEFAULT_TABLE_FORMULA_COLOUR);
    params.m_crTableFormulaColour = 0x0000FF;   // read at each paint
    EXPECT_EQ(m_formulas.GetRecColor(3, CICFormulas::fldFormula), 0x0000FFu);
    EXPECT_EQ(m_formulas.GetRecColor(1, CICFormulas::fldFormula), ICCOLOR_NONE);
    EXPECT_EQ(m_formulas.GetRecColor(3, CICFormulas::fldName), ICCOLOR_NONE);
}

TEST_F(FormulasTest, SizeSignTextsAndCommas)
{
    // The point is kept when the fraction is empty, so a whole number still ends in one.
    EXPECT_EQ(CICFormulas::FormatSizeSign(12.0), QStringLiteral("12."));
    EXPECT_EQ(CICFormulas::FormatSizeSign(12.5), QStringLiteral("12.5"));
    // Written as "%lf" writes it (halves at the seventh place rounded up),
    // trailing zeros dropped.
    for (const double value : {0.0, -0.0, 0.1, -7.25, 46.0078125, -0.0234375, 1e-7, 5e-7, 1e20, -1.5e300,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        QString expected = QString::asprintf("%lf", value);
        // Zeros are cut only when there is a point, and cutting stops at it: 0.000000 becomes
        // "0.", not an empty text. Infinities and NaN have no point and pass unchanged.
        if (expected.contains(QLatin1Char('.')))
            while (expected.endsWith(QLatin1Char('0')))
                expected.chop(1);
        EXPECT_EQ(CICFormulas::FormatSizeSign(value), expected) << value;
    }
    // A comma between arguments changes, even before a digit as in g(x,2). The comma in 1,5
    // outside a call stays, and so does one inside quotes.
    struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"max(a,b)", "max(a;b)"},
        {"1,5+a", "1,5+a"},
        {"f(\"a,b\",c)", "f(\"a,b\";c)"},
        {"g(x,2)", "g(x;2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CICFormulas::CommasToSemicolons(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The size signs of a trio go to the top as "s" rows; the formulas after
// them read them; a table formula reads its cell by the trio's size.
TEST_F(FormulasTest, SizeSignsOfATrioAndTableFormulas)
{
    CICModel model;
    UseSampleSet(model);
    m_formulas.SetModel(&model);
    m_formulas.SetOwnLadderon(&model.GetMainLadderon());
    // Model, ladderon and units are set before the load below, which takes the signs and their
    // values from them.
    m_formulas.SetUnitsIndex(2);   // the set's centimetres
    m_formulas.AppendFormula(QString(), QStringLiteral("W"), QStringLiteral("Ог*2"));
    m_formulas.AppendFormula(QString(), QStringLiteral("T"), QStringLiteral("x Table*2"));
    auto table = std::make_unique<CICTableVar>();
    table->SetDimensions(2, 1);
    table->SetParam1Name(QStringLiteral("Размер"));
    table->SetRowHeader(0, QStringLiteral("88-92"));
    table->SetRowHeader(1, QStringLiteral("96"));
    table->SetCell(0, 0, QStringLiteral("5"));
    table->SetCell(1, 0, QStringLiteral("7"));
    SetFormulaTable(m_formulas, 1, std::move(table));

    // Position 2 among the sizes is 96. The signs take rows 0 and 1, which pushes W to row 2 and T
    // to row 3. The second table row gives 7, and the formula doubles it to 14.
    ASSERT_EQ(m_formulas.InsertSizeSignsForTrio(2, 0, 0), 1);
    const CICSizeSign& signs = model.GetMainLadderon().GetLadderon().GetSizeSigns();
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldDef), QStringLiteral("Ог"));
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldType), QStringLiteral("s"));
    EXPECT_EQ(m_formulas.GetText(0, CICFormulas::fldFormula), CICFormulas::FormatSizeSign(signs.GetCalcValue(0)));
    EXPECT_EQ(m_formulas.GetText(1, CICFormulas::fldDef), QStringLiteral("От"));
    const int rows = m_formulas.GetNumRecords();
    EXPECT_EQ(rows, 4);
    EXPECT_DOUBLE_EQ(Value(2), signs.GetCalcValue(0) * 2);
    EXPECT_EQ(Value(3), 14.0);   // size 96: the second row of the table

    ASSERT_EQ(m_formulas.InsertSizeSignsForTrio(0, 1, 0), 1);
    EXPECT_EQ(m_formulas.GetNumRecords(), 4);   // the old "s" rows replaced
    // This trio's size falls in the range 88-92, so the first cell is read: 5 * 2 = 10.
    EXPECT_EQ(Value(3), 10.0);
    EXPECT_EQ(m_formulas.GetSizeSignValue(QStringLiteral("Ог")), signs.GetCalcValue(0));

    // A header that is not among the set's values never matches: the size
    // 96 falls outside the table.
    m_formulas.GetTable(3)->SetRowHeader(1, QStringLiteral("100"));
    try {
        m_formulas.InsertSizeSignsForTrio(2, 0, 0);
        FAIL() << "no error";
    } catch (const CICCalcException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(16989, QStringLiteral("T"))
                                           + kv::FormatStr(5107, QStringLiteral("96"), QStringLiteral("Размер")));
    }
}

} // namespace

namespace {

// An unknown parameter name: the first parameter's error names the table
// formula, the second's is the message alone; the table stays on the row
// where the search stopped.
TEST_F(FormulasTest, UnknownTableParametersAndTheirMessages)
{
    CICModel model;
    UseSampleSet(model);
    m_formulas.SetModel(&model);
    m_formulas.SetOwnLadderon(&model.GetMainLadderon());
    m_formulas.SetUnitsIndex(2);
    struct Case
    {
        const char* first;
        const char* second;
        QString message;
    };
    // Message 5104 is for a name that is not known, 5105 for a known formula without a value yet.
    // The prefix with 16989 appears only when the first parameter is at fault.
    const Case cases[] = {
        {"zz", "", kv::FormatStr(16989, QStringLiteral("T")) + kv::FormatStr(5104, QStringLiteral("zz"))},
        {"Размер", "yy", kv::FormatStr(5104, QStringLiteral("yy"))},
        // B is a row below T: not calculated yet when T is.
        {"B", "", kv::FormatStr(16989, QStringLiteral("T")) + kv::FormatStr(5105, QStringLiteral("B"))},
        {"Размер", "B", kv::FormatStr(5105, QStringLiteral("B"))},
    };
    for (const Case& c : cases) {
        m_formulas.RecreateData(0);
        m_formulas.AppendFormula(QString(), QStringLiteral("A"), QStringLiteral("1"));
        m_formulas.AppendFormula(QString(), QStringLiteral("T"), QStringLiteral("x Table*2"));
        m_formulas.AppendFormula(QString(), QStringLiteral("B"), QStringLiteral("90"));
        auto table = std::make_unique<CICTableVar>();
        table->SetParam1Name(QString::fromUtf8(c.first));
        table->SetParam2Name(QString::fromUtf8(c.second));
        table->SetDimensions(1, 1);
        // These ranges cover the chosen size, 96, so a valid first parameter passes and the
        // failure comes from the second one.
        table->SetRowHeader(0, QStringLiteral("88-96"));
        table->SetColumnHeader(0, QStringLiteral("150-180"));
        table->SetCell(0, 0, QStringLiteral("5"));
        SetFormulaTable(m_formulas, 1, std::move(table));
        // The load is repeated after a failure, this time with another row made current, to show
        // that neither changes the message.
        for (int pass = 0; pass < 2; ++pass) {
            try {
                m_formulas.InsertSizeSignsForTrio(2, 0, 0);
                // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases are
                // still tried.
                ADD_FAILURE() << "no error " << c.first;
            } catch (const CICCalcException& e) {
                EXPECT_EQ(e.GetErrorMessage(), c.message) << c.first << " " << pass;
            }
            // The failing table formula is left current, wherever the
            // search stopped and whichever row was current before.
            EXPECT_EQ(m_formulas.GetText(m_formulas.GetCurRecord(), CICFormulas::fldDef), QStringLiteral("T"))
                << c.first << " " << pass;
            m_formulas.GotoRecord(pass == 0 ? 2 : 0);
        }
    }
}

} // namespace
