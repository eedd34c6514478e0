/*
 * Checks how the list of variables is built from a formula table, how a name is cut out of an
 * expression, how the switches are stored, and the rules for module parameters. The row tests
 * share a fixture that fills one formula table; BuildRows then refills the same list under
 * different options, and Designations reads the result back as plain texts to compare.
 */
#include "vuredaruzaz/allvarslist.h"

#include "interpreter/interptables.h"
#include "model/formulas.h"
#include "settings/auxtables.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

namespace {

QStringList Designations(const CICDataSetAllVars& list)
{
    QStringList texts;
    for (int row = 0; row < list.GetNumRecords(); ++row)
        texts << list.GetField(CICDataSetAllVars::colFormulaDef)->GetAsString(list.GetRecordPtr(row));
    return texts;
}

TEST(AllVarsListTest, InitialNameIsThePartAfterTheLastOperator)
{
    // The last operator here is "+", so "2*(А+Б" leaves "Б". Spaces inside the remainder are
    // dropped too, and an operator at the very end leaves an empty name.
    EXPECT_EQ(AllVarsRules::CutInitialName(QStringLiteral("2*(А+Б")), QStringLiteral("Б"));
    EXPECT_EQ(AllVarsRules::CutInitialName(QStringLiteral(" Дл ина ")), QStringLiteral("Длина"));
    EXPECT_EQ(AllVarsRules::CutInitialName(QStringLiteral("a~ b c")), QStringLiteral("bc"));
    EXPECT_EQ(AllVarsRules::CutInitialName(QStringLiteral("x+")), QString());
}

class AllVarsRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_list.CreateFields();
        // The table starts with empty rows: they have no designation.
        m_nFirst = m_formulas.GetNumRecords();
        // The type "s" makes this row a size sign; the rows below take the default type and count
        // as formulas. The expected lists depend on this order.
        m_formulas.AppendFormula(QStringLiteral("Обхват груди"), QStringLiteral("Ог"), QString(), QStringLiteral("s"));
        m_formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("Ог/2"));
        m_formulas.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("10"));
        m_formulas.CommentRecord(m_formulas.AppendFormula(QStringLiteral("Глубина"), QStringLiteral("Г"), QStringLiteral("5")));
        m_formulas.AppendFormula(QStringLiteral("Высота"), QStringLiteral("В"), QStringLiteral("7"));
    }
    CICDataSetAllVars m_list;
    CICFormulas m_formulas;
    int m_nFirst = 0;
};

TEST_F(AllVarsRowsTest, SwitchesChooseFormulasAndSizeSigns)
{
    CICAllVarsOptions options;
    AllVarsRules::BuildRows(m_list, &m_formulas, nullptr, options);
    EXPECT_EQ(Designations(m_list), (QStringList {"Ог", "Ш", "Д", "В"}));   // the commented row is left out

    // The same list is filled again without being emptied here, so BuildRows has to replace the
    // earlier four rows, not add to them.
    options.formulas = false;
    AllVarsRules::BuildRows(m_list, &m_formulas, nullptr, options);
    EXPECT_EQ(Designations(m_list), QStringList {"Ог"});

    options.formulas = true;
    options.sizeSigns = false;
    AllVarsRules::BuildRows(m_list, &m_formulas, nullptr, options);
    EXPECT_EQ(Designations(m_list), (QStringList {"Ш", "Д", "В"}));
}

TEST_F(AllVarsRowsTest, LimitTakesOnlyTheFirstFormulaRows)
{
    CICAllVarsOptions options;
    options.formulas = false;
    options.sizeSigns = false;
    // The limit counts table rows from the top, the empty starting ones included, so three more
    // than m_nFirst reaches Ог, Ш and Д. These rows come although both switches are off; a limit
    // of 0 brings none.
    options.formulaLimit = m_nFirst + 3;
    AllVarsRules::BuildRows(m_list, &m_formulas, nullptr, options);

    EXPECT_EQ(Designations(m_list), (QStringList {"Ог", "Ш", "Д"}));
    options.formulaLimit = 0;
    AllVarsRules::BuildRows(m_list, &m_formulas, nullptr, options);
    EXPECT_TRUE(Designations(m_list).isEmpty());
}

TEST(AllVarsSwitchesTest, SurviveInTheProfile)
{
    CICAllVarsOptions options;
    // The switch differs from its default of true, so reading false into a fresh object shows that
    // the stored value was used.
    options.sizeSigns = false;
    AllVarsRules::WriteSwitches(options);
    CICAllVarsOptions read;
    AllVarsRules::ReadSwitches(read);
    EXPECT_TRUE(read.formulas);
    EXPECT_FALSE(read.sizeSigns);
    EXPECT_TRUE(read.variables);
}

TEST(ModuleParamRulesTest, MissingValuesCopiesWordsAndPictures)
{
    CICDSModuleParamTable table;
    table.CreateFields();
    table.SetStructureEdit(1);
    table.Fill({QStringLiteral("\"Первая точка\""), QStringLiteral("\"Длина[10][20][30]\"")},
               {QStringLiteral("A"), QStringLiteral("L")}, nullptr);
    ASSERT_EQ(table.GetNumRecords(), 2);
    // The result is the index of the first row without a value, and -1 when each row has one.
    EXPECT_EQ(ModuleParamRules::FirstMissingValue(table), 0);
    // The fixed beginning is 18 characters long with its last space; what follows it is not
    // compared.
    EXPECT_EQ(ModuleParamRules::MissingValueText(table, 0).left(18), QStringLiteral("Не задан операнд: "));
    ModuleParamRules::CopyNamesToValues(table);
    EXPECT_EQ(ModuleParamRules::FirstMissingValue(table), -1);
    EXPECT_EQ(table.GetField(CICDSModuleParamTable::colValue)->GetAsString(table.GetRecordPtr(1)), QStringLiteral("L"));

    EXPECT_EQ(QStringList(CICDSModuleParamTable::SplitDefaultValues(QStringLiteral("[10][20][30]"))),
              (QStringList {"10", "20", "30"}));
    EXPECT_EQ(ModuleParamRules::FirstWord(QStringLiteral("20 см")), QStringLiteral("20"));
    // The quotes, the folder and the extension of the stored path go: "Карман" is joined to the
    // given folder and gets ".bmp".
    EXPECT_EQ(ModuleParamRules::PicturePath(QStringLiteral("/m"), QStringLiteral("\"C:\\mod\\Карман.cnstr\"")),
              QStringLiteral("/m/Карман.bmp"));
    EXPECT_FALSE(ModuleParamRules::CanDelete(true, 5, -1));
    EXPECT_TRUE(ModuleParamRules::CanDelete(false, 0, -1));
    EXPECT_FALSE(ModuleParamRules::CanDelete(false, 1, 2));
}

} // namespace
