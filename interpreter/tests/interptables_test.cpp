/*
 * Tests three data set classes: one that pairs a module's parameter names with call values, one
 * preset with standard variables, and one that holds the columns of a history log. Cells are read
 * back by row and column index through two small helpers; in the parameter table column 0 is the
 * explanation, 1 the name, 2 the value and 3 the list of default values. Columns must exist before
 * rows, so CreateFields runs before Fill or any cell access. The log object is created by class
 * name and arrives with its columns already in place.
 */
#include "interpreter/interptables.h"

#include "platform/strings.h"
#include "settings/auxtables.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

namespace {

// Addresses the row through its record pointer, so a test can read any row without first making it
// the current one.
QString Cell(CICDataSet& set, int row, int column)
{
    return set.GetField(column)->GetAsString(set.GetRecordPtr(row));
}

// Tells a cell that was never given a value from one holding empty text, which Cell alone would
// not show.
bool IsNull(CICDataSet& set, int row, int column)
{
    return set.GetField(column)->GetIsNull(set.GetRecordPtr(row)) != 0;
}

// GoogleTest builds a new fixture for each test, so every test starts with the columns created and
// no rows.
class ModuleParamTableTest : public ::testing::Test
{
protected:
    void SetUp() override { m_table.CreateFields(); }
    CICDSModuleParamTable m_table;
};

TEST_F(ModuleParamTableTest, ColumnsAndStructureRules)
{
    // A fatal check, because the loop below dereferences each of the four fields.
    ASSERT_EQ(m_table.GetNumFields(), 4);
    const char* names[] = {"Explanation", "Name", "Value", "DefaultValues"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_table.GetField(i)->GetFieldName(), QString::fromLatin1(names[i]));
    EXPECT_EQ(m_table.GetField(0)->GetDisplayLabel(), QStringLiteral("Пояснение"));
    EXPECT_EQ(m_table.GetField(1)->GetDisplayLabel(), QStringLiteral("Имя"));
    EXPECT_EQ(m_table.GetField(2)->GetDisplayLabel(), QStringLiteral("Значение"));
    EXPECT_TRUE(m_table.GetField(0)->GetReadOnly());
    EXPECT_TRUE(m_table.GetField(1)->GetReadOnly());
    EXPECT_FALSE(m_table.GetField(3)->GetVisible());
    EXPECT_EQ(m_table.GetNumRecords(), 0);
    EXPECT_FALSE(m_table.IsRollbackEnabled());

    // The structure-edit flag starts off and refuses append, insert and delete. Once it is on,
    // CanDeleteRecord(0) answers 1 although the table has no rows, so the answer is about
    // permission and not about the row existing.
    EXPECT_EQ(m_table.CanAppendRecord(), 0);
    EXPECT_EQ(m_table.CanInsertRecord(0), 0);
    EXPECT_EQ(m_table.CanDeleteRecord(0), 0);
    m_table.SetStructureEdit(1);
    EXPECT_EQ(m_table.CanAppendRecord(), 1);
    EXPECT_EQ(m_table.CanDeleteRecord(0), 1);
}

TEST_F(ModuleParamTableTest, FillBindsValuesByNameAndPosition)
{
    // The suffix in 5[b] sends 5 to the row named b, which is row 1. The bare 7 is second in the
    // list but first among the bare values, so it lands in row 0.
    const QStringList values {QStringLiteral("5[b]"), QStringLiteral("7")};
    m_table.Fill({QStringLiteral("Width[10][20]"), QStringLiteral("Depth")}, {QStringLiteral("a"), QStringLiteral("b")},
                 &values, QStringLiteral("?"));
    ASSERT_EQ(m_table.GetNumRecords(), 2);
    EXPECT_EQ(Cell(m_table, 0, 0), QStringLiteral("Width"));
    EXPECT_EQ(Cell(m_table, 0, 1), QStringLiteral("a"));
    EXPECT_EQ(Cell(m_table, 0, 3), QStringLiteral("[10][20]"));
    // A row is marked as selected when it has default values. Width[10][20] is split at its first
    // bracket into the explanation Width and the list [10][20]; Depth has no bracket, so its list
    // is null and its mark stays off.
    EXPECT_TRUE(m_table.GetIsSelected(0));
    EXPECT_EQ(Cell(m_table, 1, 0), QStringLiteral("Depth"));
    EXPECT_TRUE(IsNull(m_table, 1, 3));
    EXPECT_FALSE(m_table.GetIsSelected(1));
    EXPECT_EQ(Cell(m_table, 1, 2), QStringLiteral("5"));
    EXPECT_EQ(Cell(m_table, 0, 2), QStringLiteral("7"));
    // Rows were added although the structure-edit flag is off.
    EXPECT_EQ(m_table.GetStructureEdit(), 0);

    QStringList list;
    // Joins explanation and default list again and puts quotes around them, giving back the
    // descriptors passed to Fill.
    m_table.GetDescriptors(list);
    EXPECT_EQ(list, (QStringList {QStringLiteral("\"Width[10][20]\""), QStringLiteral("\"Depth\"")}));
    m_table.GetNames(list);
    EXPECT_EQ(list, (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    // Values come out in row order, each with its name attached, so they no longer depend on
    // position: the input 5[b], 7 returns as 7[a], 5[b].
    m_table.GetCallValues(list);
    EXPECT_EQ(list, (QStringList {QStringLiteral("7[a]"), QStringLiteral("5[b]")}));
}

TEST_F(ModuleParamTableTest, FillIgnoresUnknownTargetsAndMarksFirstMissing)
{
    // 5[x] names no row; the bare values go to the rows in their own order,
    // the one past the last row is dropped.
    const QStringList values {QStringLiteral("5[x]"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4")};
    // With no descriptors at all, the three names alone are enough to make three rows.
    m_table.Fill({}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, &values, QStringLiteral("?"));
    EXPECT_EQ(Cell(m_table, 0, 2), QStringLiteral("1"));
    EXPECT_EQ(Cell(m_table, 1, 2), QStringLiteral("2"));
    EXPECT_EQ(Cell(m_table, 2, 2), QStringLiteral("3"));

    CICDSModuleParamTable fresh;
    fresh.CreateFields();
    // A null list means no values were passed. The marker text then goes into the first row only,
    // and the others stay null.
    fresh.Fill({}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, nullptr, QStringLiteral("?"));
    EXPECT_EQ(Cell(fresh, 0, 2), QStringLiteral("?"));
    EXPECT_TRUE(IsNull(fresh, 1, 2));
    EXPECT_TRUE(IsNull(fresh, 2, 2));

    // A "[" without its "]" still cuts the value but names no row.
    CICDSModuleParamTable cut;
    cut.CreateFields();
    const QStringList open {QStringLiteral("9[b")};
    // 9[b lands in row 0 and not in row b, so after the cut it is placed like a bare value.
    cut.Fill({}, {QStringLiteral("a"), QStringLiteral("b")}, &open, QString());
    EXPECT_EQ(Cell(cut, 0, 2), QStringLiteral("9"));
}

TEST_F(ModuleParamTableTest, DefaultValueLists)
{
    struct Case { const char* text; QStringList items; };
    // Text outside brackets is skipped, so [10]x[20] gives 10 and 20, and a group that is never
    // closed is dropped, so [a][b gives a. When no complete group is found the list still gets one
    // row, with empty text.
    const Case cases[] = {
        {"[10]x[20]", {QStringLiteral("10"), QStringLiteral("20")}},
        {"10]", {QString()}},
        {"[a][b", {QStringLiteral("a")}},
        {"", {QString()}},
    };
    m_table.Fill({}, {QStringLiteral("p")}, nullptr);
    CICDataSetOneString list;
    for (const Case& c : cases) {
        m_table.GotoRecord(0);
        m_table.Edit();
        m_table.GetField(3)->SetAsString(QString::fromUtf8(c.text));
        m_table.Post();
        // The same list object serves every case, so each call has to replace the rows of the
        // previous one for the exact comparison to hold.
        m_table.GetDefaultValues(list, 0);
        QStringList got;
        for (int r = 0; r < list.GetNumRecords(); ++r)
            got.append(Cell(list, r, 0));
        EXPECT_EQ(got, c.items) << c.text;
    }

    // Writing back: empty texts are dropped, the mark follows the value.
    list.RecreateData(0);
    for (const char* item : {"1", "", "2"}) {
        list.Append();
        list.GetField(0)->SetAsString(QString::fromLatin1(item));
        list.Post();
    }
    m_table.SetDefaultValues(list, 0);
    EXPECT_EQ(Cell(m_table, 0, 3), QStringLiteral("[1][2]"));
    EXPECT_TRUE(m_table.GetIsSelected(0));
    // An empty list resets the cell to null rather than to empty text, and the mark goes off with
    // it.
    list.RecreateData(0);
    m_table.SetDefaultValues(list, 0);
    EXPECT_TRUE(IsNull(m_table, 0, 3));
    EXPECT_FALSE(m_table.GetIsSelected(0));
}

TEST_F(ModuleParamTableTest, ValueCellFollowsTheListMark)
{
    m_table.Fill({QStringLiteral("W[1]"), QStringLiteral("D")}, {QStringLiteral("a"), QStringLiteral("b")}, nullptr);
    // While the explanation column is read-only, a row with a default list (W[1], row 0) refuses
    // typing into its value cell, and a row without one (D, row 1) allows it.
    EXPECT_EQ(m_table.IsCellEditable(0, CICDSModuleParamTable::colValue), 0);
    EXPECT_EQ(m_table.IsCellEditable(1, CICDSModuleParamTable::colValue), 1);
    // With the explanation editable (the module parameter dialog) the data
    // set's own rule holds.
    m_table.GetField(0)->SetReadOnly(0);
    EXPECT_EQ(m_table.IsCellEditable(0, CICDSModuleParamTable::colValue), 1);
}

TEST(InitVarsTest, NineStandardVariables)
{
    CICInitVars vars;
    vars.CreateFields();
    // CreateFields also adds the nine rows here; no separate fill call is needed.
    ASSERT_EQ(vars.GetNumRecords(), 9);
    EXPECT_EQ(vars.GetField(0)->GetFieldName(), QStringLiteral("VarDef"));
    EXPECT_EQ(vars.GetField(1)->GetFieldName(), QStringLiteral("VarName"));
    EXPECT_EQ(vars.GetField(2)->GetFieldName(), QStringLiteral("FormulaValue"));
    EXPECT_EQ(Cell(vars, 0, 1), QStringLiteral("$CalculatorStep"));
    EXPECT_TRUE(IsNull(vars, 0, 0));
    EXPECT_DOUBLE_EQ(vars.GetValueAt(0), 1e-9);
    EXPECT_EQ(Cell(vars, 5, 1), QStringLiteral("$NearDistance"));
    EXPECT_EQ(Cell(vars, 5, 0), QStringLiteral("Near distance"));
    EXPECT_DOUBLE_EQ(vars.GetValueAt(5), 12.0);
    EXPECT_DOUBLE_EQ(vars.GetValueAt(6), 300.0);
    EXPECT_EQ(Cell(vars, 8, 1), QStringLiteral("$SplainAngleDist"));
    EXPECT_DOUBLE_EQ(vars.GetValueAt(8), 15.0);
    // Adding the preset rows must leave no record open for editing.
    EXPECT_EQ(vars.GetState(), dsBrowse);
    EXPECT_FALSE(vars.IsRollbackEnabled());

    // The caller needs no Edit and Post around SetValueAt.
    vars.SetValueAt(7, 2.0);
    EXPECT_DOUBLE_EQ(vars.GetValueAt(7), 2.0);
}

TEST(BlackInfoTest, HistoryLogColumns)
{
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject(QStringLiteral("CICDSBlackInfo")));
    // The cast gives null both when nothing was created and when the object is of another class,
    // so the one check below covers both.
    auto* log = dynamic_cast<CICDSBlackInfo*>(created.get());
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->GetNumFields(), 7);
    const char* names[] = {"N", "Date", "Author", "Subsystem", "Document", "Event", "Details"};
    const int widths[] = {3, 17, 10, 10, 20, 26, 32};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(log->GetField(i)->GetFieldName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(log->GetField(i)->GetDisplayCharAmount(), widths[i]) << names[i];
        EXPECT_TRUE(log->GetField(i)->GetReadOnly());
    }
    EXPECT_EQ(log->GetField(1)->GetDisplayLabel(), QStringLiteral("Дата"));
    EXPECT_EQ(log->GetField(6)->GetDisplayLabel(), QStringLiteral("Подробности"));
    EXPECT_EQ(log->GetNumRecords(), 0);
}

} // namespace
