// The small masters that fill the input line: possible values, the
// designation that completes a partly typed name, piece names, any object
// and the calculator.

#include "inputmasterkit.h"

#include "masters/masterlists.h"
#include "settings/defaultoperands.h"
#include "tabulon/field.h"

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

// These tests drive each small master in the same way: the answer of a dialog is put into host
// first, because the grid or designation list is answered inside the Start call itself. The result
// is then read from host.typed, and the active master shows whether control went back to the one
// that was waiting.
class ListMastersTest : public InputMastersTest
{
protected:
    // The fields are created by the first call alone, so later calls add rows to the same table.
    // Several rows may share an operator and operand; together they make up one list.
    void AddDefaultValue(int op, int operand, const QString& value)
    {
        CICDataSetDefaultOperandValues& values = params.m_defaultValues;
        if (values.GetNumFields() == 0)
            values.CreateFields();
        values.Append();
        values.GetField(CICDataSetDefaultOperandValues::colOperatorId)->SetAsInteger(op);
        values.GetField(CICDataSetDefaultOperandValues::colOperandNumber)->SetAsInteger(operand);
        values.GetField(CICDataSetDefaultOperandValues::colValue)->SetAsString(value);
        values.Post();
    }
};

TEST_F(ListMastersTest, PossibleValueIsTheFirstWordOfTheRow)
{
    // With the name skipped the master has one input at once, so operand 2 is being asked for. The
    // grid therefore shows the two rows of operand 2 and leaves out the 10 of operand 3.
    params.m_bSkipNameInMaster = 1;
    AddDefaultValue(POINT, 2, QStringLiteral("-  без базовой точки"));
    AddDefaultValue(POINT, 2, QStringLiteral("A"));
    AddDefaultValue(POINT, 3, QStringLiteral("10"));
    CICMasterOperator* m = Start(POINT);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 1);
    host.gridChoice = 0;
    interp.StartMasterDefaultValues(QStringLiteral("Базовая точка"), 0);
    ASSERT_EQ(host.grids.size(), 1);
    EXPECT_EQ(host.grids.front(), QStringLiteral("Базовая точка|-  без базовой точки,A"));
    EXPECT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(host.typed, QStringLiteral("-"));

    // Nothing chosen gives up the operator.
    host.gridChoice = -1;
    interp.StartMasterDefaultValues(QString(), 0);
    // The vector holds a single command, which also proves that the earlier choice of row 0 sent
    // none.
    EXPECT_EQ(host.commands, std::vector<unsigned>{32882});
}

TEST_F(ListMastersTest, NoMasterNoList)
{
    interp.StartMasterDefaultValues(QString(), 0);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(host.grids.isEmpty());
}

TEST_F(ListMastersTest, DesignationCompletesThePartlyTypedName)
{
    // A variable of the draft: its name is a designation the calculator knows.
    Build({{1011, "Длина 120 длина"}});
    ProbeMaster* parent = StartProbe();
    // The line holds more than the letters handed to the master. Just the tail "Дл" is replaced,
    // so "10+" must survive in front of the completed name.
    host.AppendToInputLine(QStringLiteral("10+Дл"));
    host.designationAnswer = QStringLiteral("Длина");
    interp.StartMasterAddDesignation(QStringLiteral("Дл"));
    EXPECT_EQ(host.designationInitial, QStringLiteral("Дл"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(host.typed, QStringLiteral("10+Длина"));
    EXPECT_TRUE(host.output.contains(QStringLiteral("Длина = 120.000000")));

    // Shift and Alt: the macro form; Cancel: the letters go.
    host.typed = QStringLiteral("Дл");
    host.designationMacro = true;
    interp.StartMasterAddDesignation(QStringLiteral("Дл"));
    EXPECT_EQ(host.typed, QStringLiteral("%VARДлина%"));
    host.typed = QStringLiteral("Дл");
    host.designationAnswer.clear();
    interp.StartMasterAddDesignation(QStringLiteral("Дл"));
    // An empty answer counts as Cancel: the two letters are taken off and nothing is put in their
    // place.
    EXPECT_EQ(host.typed, QString());
    EXPECT_EQ(interp.GetActiveMaster(), parent);
}

TEST_F(ListMastersTest, PieceNameAnyObjectAndCalculator)
{
    params.m_detalNames.CreateFields();
    params.m_detalNames.Append();
    params.m_detalNames.GetField(0)->SetAsString(QStringLiteral("Спинка"));
    params.m_detalNames.Post();
    ProbeMaster* parent = StartProbe();
    host.gridChoice = 0;
    interp.StartMasterAddDetalName();
    EXPECT_EQ(host.grids.value(0), QStringLiteral("Список деталей|Спинка"));
    EXPECT_TRUE(host.typed.endsWith(QStringLiteral("Спинка")));

    interp.StartMasterAnyObjectFromDraft(QStringLiteral("Укажите объект"));
    EXPECT_EQ(host.prompt, QStringLiteral("Укажите объект:"));
    EXPECT_EQ(interp.GetActiveMaster()->GetPickMode(), 3);
    // The blanks around the name are dropped before it is looked up and passed on.
    Enter(QStringLiteral(" F "));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_TRUE(host.typed.endsWith(QStringLiteral("F")));
    // The probe is removed so that the calculator runs with no parent, and its end leaves no
    // master active.
    interp.DeleteActiveMaster();

    // The calculator: with Shift it stays until Esc; a bad expression keeps it.
    doc.shift = 1;
    // Shift is read when the master starts. It is released before the first expression, and still
    // the same calculator is active after two results and one refusal.
    interp.StartMasterCalc();
    doc.shift = 0;
    auto* calc = Active<CICMasterCalc>();
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(3010));
    Enter(QStringLiteral("2*3"));
    EXPECT_EQ(host.output.back(), QStringLiteral("2*3 = 6.000000"));
    EXPECT_FALSE(Refused(QStringLiteral("2*нет")).isEmpty());
    Enter(QStringLiteral("|A;B|"));
    EXPECT_EQ(host.output.back(), QStringLiteral("|A;B| = 100.000000"));
    EXPECT_EQ(interp.GetActiveMaster(), calc);
    interp.CancelMaster();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(host.output.back(), kv::LoadStr(3011));
}

} // namespace
