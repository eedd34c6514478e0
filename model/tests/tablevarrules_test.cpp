// Rules of the table-type formula dialogs: parameter checks and their
// messages, spin and snapping of the header rules, header series, cells
// carried over a rebuild, the formula text and the end of an edit.

#include "model/tablevarrules.h"

#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "model/tablevar.h"
#include "model/tests/modeltestsupport.h"
#include "platform/strings.h"
#include "tabulon/field.h"

namespace {

// One pair of parameters and the answer expected for it. An id of 0 means the pair is accepted;
// box tells which parameter the message is about, 0 for the first and 1 for the second, and stays
// 0 when there is no message. CheckEditorParams takes no allowSecond, so that field has no effect
// in the editor's cases.
struct ParamCase
{
    const char* first;
    const char* second;
    bool allowSecond;
    unsigned id;
    int box;
};

TEST(TableParamChecks, NewTableDialogGivesEachMessageInOrder)
{
    // One calculator serves all the cases, so a check has to put the formula mode back to 0 even
    // when the calculation fails; otherwise the next case would start in the wrong mode.
    CICCalculator calc;
    const ParamCase cases[] = {
        {"", "44", true, IDS_TABLE_FIRST_EMPTY, 0},
        {"T1", "44", true, IDS_TABLE_FIRST_IS_SELF, 0},
        {"44", "44", true, IDS_TABLE_SECOND_IS_FIRST, 1},
        {"44", "44", false, 0, 0},   // not compared when not allowed
        {"нет_имени", "T1", true, IDS_TABLE_ERROR, 0},   // the first is calculated before the second is looked at
        {"44", "T1", true, IDS_TABLE_SECOND_IS_SELF, 1},
        {"44", "нет_имени", false, IDS_TABLE_ERROR, 1},
        {"44", "", true, 0, 0},
    };
    for (const ParamCase& c : cases) {
        const CICTableParamCheck check = CheckNewTableParams(QString::fromUtf8(c.first), QString::fromUtf8(c.second),
                                                             c.allowSecond, QStringLiteral("T1"), calc);
        EXPECT_EQ(check.id, c.id) << c.first << " / " << c.second;
        EXPECT_EQ(check.box, c.box) << c.first << " / " << c.second;
        EXPECT_EQ(calc.GetFormulaMode(), 0);
    }
    // The flag switches off only the comparison with the first parameter. The table's own name T1
    // is refused as second parameter even when allowSecond is false.
    CICTableParamCheck check =
        CheckNewTableParams(QStringLiteral("44"), QStringLiteral("T1"), false, QStringLiteral("T1"), calc);
    EXPECT_EQ(check.message, kv::FormatStr(IDS_TABLE_SECOND_IS_SELF, QStringLiteral("T1")));
    EXPECT_TRUE(check.message.startsWith(QStringLiteral("Строка \"T1\" совпадает")));
    check = CheckNewTableParams(QString(), QString(), false, QStringLiteral("T1"), calc);
    EXPECT_EQ(check.message, kv::LoadStr(IDS_TABLE_FIRST_EMPTY));
    check = CheckNewTableParams(QStringLiteral("44"), QStringLiteral("44"), true, QStringLiteral("T1"), calc);
    EXPECT_EQ(check.message, kv::FormatStr(IDS_TABLE_SECOND_IS_FIRST, QStringLiteral("44")));
    // The report of a calculation error leads with 3125 and a line break.
    check = CheckNewTableParams(QStringLiteral("нет_имени"), QString(), false, QStringLiteral("T1"), calc);
    EXPECT_TRUE(check.message.startsWith(QStringLiteral("Ошибка при обработке формулы табличного типа\n")));
    // The 1 is the line break, so the message must be longer than its heading: the calculator's
    // own report has to follow.
    EXPECT_GT(check.message.size(), kv::LoadStr(IDS_TABLE_ERROR).size() + 1);
}

TEST(TableParamChecks, EditorChecksEachParameterInTurn)
{
    CICCalculator calc;
    // Unlike the check for a new table, this one has no flag and refuses equal parameters
    // outright. An empty second parameter passes, since a table may have just one.
    const ParamCase cases[] = {
        {"", "", false, IDS_TABLE_FIRST_EMPTY, 0},
        {"T1", "", false, IDS_TABLE_FIRST_IS_SELF, 0},
        {"нет_имени", "44", false, IDS_TABLE_ERROR, 0},
        {"44", "T1", false, IDS_TABLE_SECOND_IS_SELF, 1},
        {"44", "44", false, IDS_TABLE_SECOND_IS_FIRST, 1},
        {"44", "нет", false, IDS_TABLE_ERROR, 1},
        {"44", "", false, 0, 0},
        {"44", "170", false, 0, 0},
    };
    for (const ParamCase& c : cases) {
        const CICTableParamCheck check =
            CheckEditorParams(QString::fromUtf8(c.first), QString::fromUtf8(c.second), QStringLiteral("T1"), calc);
        EXPECT_EQ(check.id, c.id) << c.first << " / " << c.second;
        EXPECT_EQ(check.box, c.box) << c.first << " / " << c.second;
    }
}

TEST(TableParamChecks, CandidatesAreStandardNamesThenEarlierOtherDesignations)
{
    CICFormulas formulas;
    // Starts the list with no rows, so the five formulas below get the indexes 0 to 4 in the order
    // they are appended.
    formulas.RecreateData(0);
    formulas.AppendFormula(QString(), QStringLiteral("A"), QStringLiteral("1"));
    formulas.AppendFormula(QString(), QStringLiteral("T1"), QStringLiteral("2"));
    formulas.AppendFormula(QString(), QStringLiteral("B"), QStringLiteral("3"));
    formulas.AppendFormula(QString(), QStringLiteral("T1"), QString());
    formulas.AppendFormula(QString(), QStringLiteral("C"), QStringLiteral("4"));
    // The 3 is the row being edited, the second T1. A and B stand before it and are offered; the
    // T1 in row 1 is left out because it has the same designation, and C in row 4 because it comes
    // later. The empty standard name is skipped.
    EXPECT_EQ(TableParamCandidates({QStringLiteral("Размер"), QString(), QStringLiteral("Рост")}, formulas, 3),
              (QStringList {QStringLiteral("Размер"), QStringLiteral("Рост"), QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(TableHeaderRules, SpinKeepsBoundsAndReadsCommas)
{
    // The increments do not fall evenly with the index: after 100, 10 and 1, index 3 has the
    // finest one, 0.01, and 4 and 5 share 0.1.
    EXPECT_DOUBLE_EQ(RuleSpinIncrement(0), 100.0);
    EXPECT_DOUBLE_EQ(RuleSpinIncrement(1), 10.0);
    EXPECT_DOUBLE_EQ(RuleSpinIncrement(2), 1.0);
    EXPECT_DOUBLE_EQ(RuleSpinIncrement(3), 0.01);
    EXPECT_DOUBLE_EQ(RuleSpinIncrement(4), 0.1);
    EXPECT_DOUBLE_EQ(RuleSpinIncrement(5), 0.1);
    EXPECT_DOUBLE_EQ(ReadUserNumber(QStringLiteral("1,5")), 1.5);
    // Minimum spinning up from 49 with step 2 stops at the current value 50.
    EXPECT_EQ(ApplySpinRule(QStringLiteral("49"), 2, QString(), QStringLiteral("50"), 1), QStringLiteral("50"));
    // Step below 0 goes to 0; width cannot rise above a step of 0.
    EXPECT_EQ(ApplySpinRule(QStringLiteral("0,5"), -1, QStringLiteral("0"), QString(), 1), QStringLiteral("0"));
    // A bound of "0" is a real bound, while an empty text means no bound on that side. Here 0 + 1
    // = 1 lies above the upper bound 0 and is brought back to it.
    EXPECT_EQ(ApplySpinRule(QStringLiteral("0"), 1, QStringLiteral("0"), QStringLiteral("0"), 1), QStringLiteral("0"));
    // A change of 0 leaves the value but still rewrites its text, so the comma becomes a point.
    EXPECT_EQ(ApplySpinRule(QStringLiteral("1,5"), 0, QStringLiteral("0"), QString(), 1), QStringLiteral("1.5"));
}

TEST(TableHeaderRules, BoundsSnapToTheGridOfTheCurrentValue)
{
    struct Case { const char *step, *current, *width, *min, *max, *wantMin, *wantMax; };
    // Bounds move inwards to the nearest value a whole number of steps away from the current one.
    // With current 50 and step 2 the grid runs 44, 46, 48 and so on, so 45 goes up to 46 and 55
    // down to 54; bounds already on the grid stay.
    const Case cases[] = {
        {"2", "50", "0", "45", "55", "46", "54"},
        {"2", "50", "0", "46", "54", "46", "54"},
        {"0", "50", "0", "40", "60", "40", "60"},   // no step: nothing snaps
        {"2", "0", "0", "45", "55", "45", "55"},    // no current value
    };
    for (const Case& c : cases) {
        // SnapRuleBounds changes both texts in place, so each case works on its own copies.
        QString min = QString::fromLatin1(c.min), max = QString::fromLatin1(c.max);
        SnapRuleBounds(QString::fromLatin1(c.step), QString::fromLatin1(c.current), QString::fromLatin1(c.width), min,
                       max, 1);
        EXPECT_EQ(min, QString::fromLatin1(c.wantMin)) << c.min;
        EXPECT_EQ(max, QString::fromLatin1(c.wantMax)) << c.max;
    }
}

TEST(TableHeaderRules, NumericAndListSeries)
{
    // The last value belongs to the series when a step lands on it: 44 + 4 * 2 = 52 gives the
    // fifth header. A width of 0 writes single values.
    EXPECT_EQ(NumericHeaderSeries(QStringLiteral("44"), QStringLiteral("52"), QStringLiteral("2"), QStringLiteral("0"), 1),
              (QStringList {"44", "46", "48", "50", "52"}));
    // The end value limits only the low side of a range, so the last header reaches past it: 52 is
    // still allowed and 52 + 1 = 53 closes the range.
    EXPECT_EQ(NumericHeaderSeries(QStringLiteral("44"), QStringLiteral("52"), QStringLiteral("2"), QStringLiteral("1"), 1),
              (QStringList {"44-45", "46-47", "48-49", "50-51", "52-53"}));
    // 0.9 / 0.1 gives nine steps and ten headers. Neither number is exact in binary, so a plain
    // comparison with the end could lose the last header.
    EXPECT_EQ(NumericHeaderSeries(QStringLiteral("4.4"), QStringLiteral("5.3"), QStringLiteral("0.1"), QString(), 1).size(),
              10);
    // A step of 0 would never reach the end, so it gives no headers at all.
    EXPECT_TRUE(NumericHeaderSeries(QStringLiteral("44"), QStringLiteral("52"), QStringLiteral("0"), QString(), 1).isEmpty());
    EXPECT_TRUE(NumericHeaderSeries(QString(), QStringLiteral("52"), QStringLiteral("2"), QString(), 1).isEmpty());
    const QStringList values {"88", "92", "96", "100"};
    // Both indexes are included, so 1 to 3 takes three values. An index outside the list, as in
    // the two cases below, gives an empty series and is not cut to fit.
    EXPECT_EQ(ListHeaderSeries(values, 1, 3), (QStringList {"92", "96", "100"}));
    EXPECT_TRUE(ListHeaderSeries(values, -1, 2).isEmpty());
    EXPECT_TRUE(ListHeaderSeries(values, 2, 4).isEmpty());
}

TEST(TableHeaderRules, RecognisesTheStepAndWidthOfHeaders)
{
    // Takes the place of the formula calculator: it reads plain numbers and returns false for a
    // text like "x", which makes the whole recognition fail.
    auto calc = [](const QString& text, double* value) {
        bool ok = false;
        *value = kv::ParseDouble(text, &ok);
        return ok;
    };
    struct Case { QStringList headers; const char *step, *width; };
    // The step is the distance between neighbouring low values, 46 - 44 = 2, and the width is high
    // minus low, 45 - 44 = 1. Both must hold for the whole row of headers, so 44, 46, 49 with
    // distances 2 and 3 gives nothing. Headers without ranges leave the width empty, not "0", and
    // a single header has no distance to measure.
    const Case cases[] = {
        {{"44", "46", "48"}, "2", ""},
        {{"44-45", "46-47", "48-49"}, "2", "1"},
        {{"44", "46", "49"}, "", ""},            // uneven
        {{"44-45", "46-48"}, "", ""},            // widths and highs differ
        {{"44", "", "48"}, "", ""},              // an empty header
        {{"44", "x"}, "", ""},                   // not a number
        {{"44"}, "", ""},
    };
    for (const Case& c : cases) {
        QString step, width;
        RecogniseHeaderStep(c.headers, calc, 1, &step, &width);
        EXPECT_EQ(step, QString::fromLatin1(c.step)) << c.headers.join(' ').toStdString();
        EXPECT_EQ(width, QString::fromLatin1(c.width)) << c.headers.join(' ').toStdString();
    }
}

// A table of sizes (first parameter) by heights (second).
void FillSample(CICTableVar& table)
{
    table.SetParam1Name(QStringLiteral("Р"));
    table.SetParam2Name(QStringLiteral("Рост"));
    table.SetDimensions(2, 2);
    table.SetRowHeader(0, QStringLiteral("44"));
    table.SetRowHeader(1, QStringLiteral("46-48"));
    table.SetColumnHeader(0, QStringLiteral("164"));
    table.SetColumnHeader(1, QStringLiteral("170"));
    // Rows are sizes and columns are heights, so the value 3 in cell (1, 0) belongs to size 46-48
    // at height 164.
    table.SetCell(0, 0, QStringLiteral("1"));
    table.SetCell(0, 1, QStringLiteral("2"));
    table.SetCell(1, 0, QStringLiteral("3"));
    table.SetCell(1, 1, QStringLiteral("4"));
}

// Makes the sample on the heap for ApplyTableEdit, which takes over the table; the tests do not
// delete it.
CICTableVar* NewSample()
{
    auto* table = new CICTableVar;
    FillSample(*table);
    return table;
}

TEST(TableVarGrid, ShowsTheTableTransposedAndWritesItBack)
{
    CICTableVar table;
    FillSample(table);
    CICTableVarGrid grid;
    // Grid row 0 shows the table's row headers and grid column 0 its column headers, so grid cell
    // (r, c) is table cell (c - 1, r - 1), and each count is one more than the table's.
    grid.Load(table);
    ASSERT_EQ(grid.GetRowCount(), 3);
    ASSERT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetCell(0, 2), QStringLiteral("46-48"));
    EXPECT_EQ(grid.GetCell(2, 0), QStringLiteral("170"));
    EXPECT_EQ(grid.GetCell(2, 1), QStringLiteral("2"));   // table (0, 1)
    // Grid (1, 2) is table (1, 0), which is where Store has to put the 30.
    grid.SetCell(1, 2, QStringLiteral("30"));
    CICTableVar back;
    grid.Store(back, QStringLiteral("Р"), QStringLiteral("Рост"));
    EXPECT_EQ(back.GetRowCount(), 2);
    EXPECT_EQ(back.GetColumnCount(), 2);
    EXPECT_EQ(back.GetCell(1, 0), QStringLiteral("30"));
    EXPECT_EQ(back.GetColumnHeader(1), QStringLiteral("170"));

    // One parameter: one data row with an empty header, C = 1; deleting the
    // last data column leaves R = 0.
    CICTableVar single;
    single.SetDimensions(2, 1);
    CICTableVarGrid one;
    one.Load(single);
    EXPECT_EQ(one.GetRowCount(), 2);
    EXPECT_EQ(one.GetCell(1, 0), QString());
    // Three columns shrink to the header column, which cannot be deleted. Rows stop one earlier,
    // at the header row and one data row, so Store below finds 1 - 1 = 0 table rows and 2 - 1 = 1
    // table column.
    EXPECT_TRUE(one.DeleteColumn(2));
    EXPECT_TRUE(one.DeleteColumn(1));
    EXPECT_FALSE(one.DeleteColumn(0));
    EXPECT_FALSE(one.DeleteRow(1));   // two rows stay
    CICTableVar out;
    one.Store(out, QStringLiteral("Р"), QString());
    EXPECT_EQ(out.GetRowCount(), 0);
    EXPECT_EQ(out.GetColumnCount(), 1);
}

TEST(TableVarGrid, RebuiltHeadersCarryTheCellsOver)
{
    CICTableVar table;
    FillSample(table);
    CICTableVarGrid grid;
    grid.Load(table);
    // The cells must be saved while the old headers are still in place, because RestoreCells finds
    // the values again by comparing new headers with the old ones.
    const std::vector<CICSavedCell> saved = grid.SaveCells();
    grid.SetColumnHeaders(NumericHeaderSeries(QStringLiteral("44"), QStringLiteral("48"), QStringLiteral("1"),
                                              QString(), 1));
    grid.SetRowHeaders({QStringLiteral("164"), QStringLiteral("170"), QStringLiteral("176")});
    ASSERT_EQ(grid.GetColumnCount(), 6);
    ASSERT_EQ(grid.GetRowCount(), 4);
    grid.RestoreCells(saved);
    EXPECT_EQ(grid.GetCell(1, 1), QStringLiteral("1"));   // 44 / 164: exact
    EXPECT_EQ(grid.GetCell(2, 1), QStringLiteral("2"));
    EXPECT_EQ(grid.GetCell(1, 2), QString());             // 45 lies in no old header
    EXPECT_EQ(grid.GetCell(1, 4), QStringLiteral("3"));   // 47 inside the old 46-48
    // Column 5 is header 48, the upper end of the old 46-48. The end counts as inside, so at
    // height 170 the cell takes the 4.
    EXPECT_EQ(grid.GetCell(2, 5), QStringLiteral("4"));
    EXPECT_EQ(grid.GetCell(3, 1), QString());             // 176: nothing to take
}

TEST(TableVarGrid, UpdateDropsEmptyLinesButKeepsOne)
{
    CICTableVarGrid grid;
    grid.Resize(4, 4);
    grid.SetCell(0, 1, QStringLiteral("44"));
    // Row 1 has no header, but this one cell is enough to keep it. Rows and columns 2 and 3 hold
    // nothing and go, which leaves the header line and one data line each way.
    grid.SetCell(1, 1, QStringLiteral("x"));
    grid.DropEmptyLines();
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.GetRowCount(), 2);
    CICTableVarGrid empty;
    empty.Resize(3, 3);
    empty.DropEmptyLines();
    EXPECT_EQ(empty.GetColumnCount(), 2);
    EXPECT_EQ(empty.GetRowCount(), 2);
}

TEST(TableFormulaText, WritesTheCallAndTheCommonFormula)
{
    EXPECT_EQ(MakeTableFormula(QStringLiteral("P1"), QStringLiteral("P2"), QLatin1Char(';'), QStringLiteral("Table")),
              QStringLiteral("T(P1;P2)"));
    // The separator is written even without a second parameter. An empty common formula, like the
    // plain "Table", adds nothing after the bracket.
    EXPECT_EQ(MakeTableFormula(QStringLiteral("P1"), QString(), QLatin1Char(';'), QString()), QStringLiteral("T(P1;)"));
    EXPECT_EQ(MakeTableFormula(QStringLiteral("P1"), QStringLiteral("P2"), QLatin1Char(';'), QStringLiteral("Table*2")),
              QStringLiteral("T(P1;P2) Table*2"));
    // The way back: the text after the call is the common formula, and when there is none the
    // answer is "Table", so writing and reading agree.
    EXPECT_EQ(CommonFormulaOf(QStringLiteral("T(P1;P2) Table*2")), QStringLiteral("Table*2"));
    EXPECT_EQ(CommonFormulaOf(QStringLiteral("T(P1;P2)")), QStringLiteral("Table"));
}

TEST(TableEditEnd, DeleteFlagClearsTheRowAndOkStoresTheCopy)
{
    CICFormulas formulas;
    formulas.RecreateData(0);
    formulas.AppendFormula(QString(), QStringLiteral("T1"), QStringLiteral("T(Р;Рост)"));
    // The two flags are OK and delete, in that order. OK alone stores the given table in the row.
    ApplyTableEdit(formulas, 0, NewSample(), true, false);
    ASSERT_NE(formulas.GetTable(0), nullptr);
    EXPECT_EQ(formulas.GetTable(0)->GetRowHeader(1), QStringLiteral("46-48"));
    // Cancel of the editor: the copy goes, the row keeps its table.
    ApplyTableEdit(formulas, 0, new CICTableVar(), false, false);
    // The cancelled table was empty, so 2 rows prove that the stored one was not replaced.
    EXPECT_EQ(formulas.GetTable(0)->GetRowCount(), 2);
    // A new table cancelled: the delete flag removes table and formula text.
    ApplyTableEdit(formulas, 0, new CICTableVar(), true, true);
    EXPECT_EQ(formulas.GetTable(0), nullptr);
    EXPECT_EQ(formulas.GetText(0, CICFormulas::fldFormula), QString());
    // The delete flag wins over OK but clears only the table and the formula; the row and its
    // designation stay.
    EXPECT_EQ(formulas.GetText(0, CICFormulas::fldDef), QStringLiteral("T1"));
}

} // namespace
