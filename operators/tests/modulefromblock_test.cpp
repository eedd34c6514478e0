// A block of algorithm rows made into a module: what it reads before it
// becomes the module's parameters.

#include "interpreter/modulefromblock.h"
#include "operators/tests/rowtestkit.h"

#include "interpreter/interptables.h"

namespace {

using namespace kv::test::opid;

enum : int {
    DESCRIPTOR = 1104
};

// These algorithms have no formula table, and nothing is saved.
class NoFormulasHost : public CICModuleFromBlockHost
{
public:
    void DeleteFormulasNotInUse() override {}
    void SelectFormulaDependencies() override {}
    std::vector<int> GetSelectedFormulaRows() const override { return {}; }
    void UnselectFormulas() override {}
    void DeleteFormulasExcept(const std::vector<int>&) override {}
    void SaveAsWithTitle(const QString&) override {}
};

class ModuleFromBlockTest : public kv::test::RowTest
{
protected:
    bool Create(int first, int last) { return kv::CreateModuleFromBlock(m_interp, m_run, first, last, m_host); }
    QString Operand(int row) { return m_alg.GetOperandAt(row); }
    int Id(int row) { return m_alg.GetOperatorIdAt(row); }
    QList<kv::RecordingMessageService::Entry>& Shown() { return kv::CurrentRecordingService()->shown; }

    NoFormulasHost m_host;
};

TEST_F(ModuleFromBlockTest, ObjectsReadBeforeTheBlockBecomeParameters)
{
    // Variables a and b with their comments, a point P; the block (rows 4
    // to 6) reads a, b and P, and makes and then reads Q.
    LoadRows({{SHEET, "Л 2000 2000"},
              {VARIABLE, "a 1 X"},
              {VARIABLE, "b 2 Y"},
              {POINT, "P - 0 0"},
              {VARIABLE, "c a+b"},
              {POINT, "Q - 100 0"},
              {SEGMENT, "s P Q"},
              {POINT, "R - 0 100"}});
    ASSERT_TRUE(Create(4, 6));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Id(4), PARAMETERS);
    EXPECT_EQ(Id(5), DESCRIPTOR);
    EXPECT_EQ(Operand(6), QStringLiteral("c a+b"));
    EXPECT_EQ(Id(9), RETURN);
    EXPECT_EQ(Operand(10), QStringLiteral("R - 0 100"));
    // P is explained by its type text.
    ASSERT_NE(Find("P"), nullptr);
    const QString pointType = m_draft.GetTypeText(Find("P")->GetRecord());
    EXPECT_EQ(Operand(4), QStringLiteral(" a b P"));
    EXPECT_EQ(Operand(5), QStringLiteral(" \"X\" \"Y\" \"%1\"").arg(pointType));
    for (int row = 0; row < m_draft.GetNumRecords(); ++row)
        EXPECT_FALSE(m_draft.GetIsSelected(row)) << row;
}

TEST_F(ModuleFromBlockTest, ParameterOperandsOfATable)
{
    CICDSModuleParamTable table;
    table.CreateFields();
    table.Fill({QStringLiteral("X"), QStringLiteral("Y")}, {QStringLiteral("a"), QStringLiteral("b")}, nullptr);
    EXPECT_EQ(kv::ModuleParameterNames(table), QStringLiteral(" a b"));
    EXPECT_EQ(kv::ModuleParameterDescriptors(table), QStringLiteral(" \"X\" \"Y\""));
}

TEST_F(ModuleFromBlockTest, RefusalsChangeNothing)
{
    // Module rows already there.
    LoadRows({{SHEET, "Л 2000 2000"}, {RETURN, ""}});
    EXPECT_FALSE(Create(0, 1));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(16779));
    EXPECT_EQ(m_alg.GetNumRecords(), 3);

    // No block marked and the question declined (No is the default).
    Shown().clear();
    Fill(m_alg, {{SHEET, "Л 2000 2000"}, {VARIABLE, "a 1"}});
    EXPECT_FALSE(Create(-1, -1));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(16775));
    EXPECT_EQ(Id(0), SHEET);

    // Accepted: the whole algorithm up to its last row is the block.
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    EXPECT_TRUE(Create(-1, -1));
    EXPECT_EQ(Id(0), PARAMETERS);
    EXPECT_EQ(Id(1), DESCRIPTOR);
    EXPECT_EQ(Id(2), SHEET);
    EXPECT_EQ(Id(4), RETURN);
    EXPECT_EQ(Operand(0), QString());
}

// A block that ends on the table's last row: an empty row is added after
// it, so that the block runs to its end and "Возврат" is no last row,
// which a run never reaches.
TEST_F(ModuleFromBlockTest, ABlockOnTheLastRowRunsToItsEndAndReturns)
{
    Fill(m_alg, {{SHEET, "Л 2000 2000"}, {POINT, "P - 0 0"}, {POINT, "Q - 10 0"}, {SEGMENT, "s P Q"}});
    EXPECT_TRUE(Create(2, 3));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Operand(2), QStringLiteral(" P"));
    EXPECT_EQ(Id(6), RETURN);
    ASSERT_EQ(m_alg.GetNumRecords(), 8);
    EXPECT_EQ(Id(7), 0);
}

TEST_F(ModuleFromBlockTest, AFailingRowIsReportedAndTheModuleStillMade)
{
    LoadRows({{SHEET, "Л 2000 2000"}, {POINT, "P - 0 0"}, {POINT, "Q - 10 0"}, {SEGMENT, "s P missing"},
              {SEGMENT, "t P Q"}});
    EXPECT_TRUE(Create(2, 4));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].style & kv::MsgIconMask, unsigned(kv::MsgIconError));
    // Q was made by the block; P was read by the row that failed.
    EXPECT_EQ(Operand(2), QStringLiteral(" P"));
    EXPECT_EQ(Id(7), RETURN);
}

} // namespace
