// The values behind a sign (edited, or shown with the mouse through the
// click master), the way back to the row that made an object, and the
// operator masters of smooth-line points, signs and report variables.

#include "inputmasterkit.h"

#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "masters/masteroperatorkinds.h"
#include "masters/masterobjects.h"
#include "masters/mastertools.h"
#include "model/formulas.h"
#include "model/measurereport.h"
#include "tabulon/field.h"

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

class ObjectMastersTest : public InputMastersTest
{
protected:
    void SetUp() override
    {
        InputMastersTest::SetUp();
        // The variable Ш, made by the last row of the scene.
        Build({{1011, "Ш 40 ширина"}});
    }
    // A sign at A showing Ш, its first value measured from C.
    void AddSign()
    {
        auto* sign = new CICDraftObjectSign;
        sign->SetAnchor(&draft, draft.FindObject(QStringLiteral("A"))->GetRecord());
        sign->SetExtraText(0, QStringLiteral("C"));
        sign->SetSourceText(QStringLiteral("ширина %VARШ%"));
        draft.AddDraftObject(sign, QStringLiteral("Н"), 1);
    }
    double VariableValue(const char* name)
    {
        const auto* v = dynamic_cast<const CICDraftVariable*>(draft.FindObject(QString::fromUtf8(name)));
        return v != nullptr ? v->GetValue() : -1.0;
    }
};

TEST_F(ObjectMastersTest, SignValueEditedWritesTheRowAndRunsAgain)
{
    const int row = alg.GetCurrentLine() - 1;
    AddSign();
    host.signAnswer = CICMasterHost::kValuesOk;
    host.signValues = QStringList{QStringLiteral("60 ")};
    interp.StartMasterEditBindVar(QStringLiteral("Н"), QString(), QString(), QString());
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(host.signLabels, QStringList{QStringLiteral("Ш, 40.000000")});
    EXPECT_EQ(host.signValuesShown, QStringList{QStringLiteral("40")});
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("Ш 60 ширина"));
    EXPECT_DOUBLE_EQ(VariableValue("Ш"), 60.0);
}

TEST_F(ObjectMastersTest, OfMoreThanTwoValuesOneIsChosenAndTriedAsItIsTyped)
{
    Build({{1011, "Ш 40 ширина"}, {1011, "Д 70 длина"}, {1011, "Г 20 глубина"}});
    const int row = alg.GetCurrentLine() - 2;   // the row of Д
    // The sign is made here, not by a row: every run takes it away.
    auto addSign = [&] {
        auto* sign = new CICDraftObjectSign;
        sign->SetAnchor(&draft, draft.FindObject(QStringLiteral("A"))->GetRecord());
        sign->SetSourceText(QStringLiteral("%VARШ% %VARД% %VARГ%"));
        draft.AddDraftObject(sign, QStringLiteral("Н"), 1);
    };
    addSign();
    host.listChoice = 1;
    host.signAnswer = CICMasterHost::kValuesCancel;
    host.signValues = QStringList{QStringLiteral("75")};
    interp.StartMasterEditBindVar(QStringLiteral("Н"), QString(), QString(), QString());
    EXPECT_EQ(host.lists.value(0), QStringLiteral("Изменить значение|Ш, 40.000000,Д, 70.000000,Г, 20.000000"));
    EXPECT_EQ(host.signValuesShown, QStringList{QStringLiteral("70")});
    // Tried while the dialog was open, given back on Cancel.
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("Д 70 длина"));
    EXPECT_DOUBLE_EQ(VariableValue("Д"), 70.0);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);

    addSign();
    host.signAnswer = CICMasterHost::kValuesOk;
    interp.StartMasterEditBindVar(QStringLiteral("Н"), QString(), QString(), QString());
    EXPECT_EQ(alg.GetOperandAt(row), QStringLiteral("Д 75 длина"));
    EXPECT_DOUBLE_EQ(VariableValue("Д"), 75.0);
}

TEST_F(ObjectMastersTest, TheMouseGivesTheNewPositionAndEditingStartsAgain)
{
    AddSign();
    host.signAnswer = CICMasterHost::kValuesMouse1;
    interp.StartMasterEditBindVar(QStringLiteral("Н"), QString(), QString(), QString());
    auto* click = Active<CICMasterMouseClick>();
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(2284) + QLatin1Char(':'));
    EXPECT_EQ(click->GetPickMode(), 15);
    host.signAnswer = CICMasterHost::kValuesCancel;
    Click(90, 0);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    const kv::masters::OutputUnits units = kv::masters::GetDocumentUnits(&draft);
    EXPECT_EQ(host.signValuesShown, QStringList{QString::asprintf("%.*lf", units.decimals, 40.0 / units.factor)});
    // Cancel: nothing written.
    EXPECT_DOUBLE_EQ(VariableValue("Ш"), 40.0);
}

TEST_F(ObjectMastersTest, ClickMasterHandsItsTextBack)
{
    StartProbe();
    interp.StartMasterMouseClick(QStringLiteral("Укажите"));
    auto* click = Active<CICMasterMouseClick>();
    ASSERT_NE(click, nullptr);
    click->SetRestart(QStringLiteral("нет"), QStringLiteral("1"), QStringLiteral("2"), 2);
    Click(3, 4, "R");
    // The sign is gone: the editing it would start ends at once.
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(host.output.value(host.output.size() - 1), QStringLiteral("R(3.000000;4.000000)"));
}

TEST_F(ObjectMastersTest, BackToTheRowThatMadeAnObject)
{
    host.operatorList = true;
    interp.StartMasterGotoObject(0);
    auto* m = Active<CICMasterGotoObject>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(3027));
    EXPECT_EQ(Refused(QStringLiteral("Z")), kv::FormatStr(5004, QStringLiteral("Z")));
    // A standard variable: no row made it, the master waits.
    Enter(QStringLiteral("$NearDistance"));
    EXPECT_EQ(interp.GetActiveMaster(), m);
    Enter(QStringLiteral("C"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetCurRecord(), 3);
    EXPECT_EQ(host.listRuns, 1);

    AddSign();
    interp.StartMasterGotoObject(0);
    EXPECT_EQ(Refused(QStringLiteral("Н")), kv::FormatStr(5082, QStringLiteral("Н")));
}

TEST_F(ObjectMastersTest, AFormulaOpensItsWindowAndWinsOverAnObject)
{
    CICFormulas formulas;
    formulas.RecreateData(0);
    formulas.AppendFormula(QStringLiteral("рост"), QStringLiteral("A"), QStringLiteral("170"), QStringLiteral("s"));
    formulas.AppendFormula(QStringLiteral("длина"), QStringLiteral("Дл"), QStringLiteral("5"));
    interp.SetFormulas(&formulas);
    interp.StartMasterGotoObject(0);
    Enter(QStringLiteral("A"));
    interp.StartMasterGotoObject(0);
    Enter(QStringLiteral("Дл"));
    EXPECT_EQ(host.commands, (std::vector<unsigned>{32841, 32791}));
    EXPECT_EQ(formulas.GetCurRecord(), 1);
    interp.SetFormulas(nullptr);
}

TEST_F(ObjectMastersTest, NodeOfASmoothLineFromAClick)
{
    Build({{POINT, "P1 - 0 -100"}, {POINT, "P2 - 100 100"}, {POINT, "P3 - 200 -100"}, {1004, "w P1 P2 P3"}});
    params.m_bSkipNameInMaster = 1;
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(1146);   // "Точка плавной"
    ASSERT_NE(dynamic_cast<CICMasterOperatorPointSplain*>(m), nullptr);
    const QString name = m->GetInputs().value(0);
    Pick(QStringLiteral("w"), 100, 100);   // a click at the second input passes as it is
    // The number from the click; the new lines' names are taken as
    // suggested and the row is written.
    Click(110, 90);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(alg.GetOperandAt(row).startsWith(name + QStringLiteral(" w 1 "))) << alg.GetOperandAt(row).toStdString();
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
}

TEST_F(ObjectMastersTest, SignsGetTheirOffsetsInTheDocumentsUnit)
{
    // Decimetres: two decimals; v's box is 0..2000 both ways, w's box
    // 0..2000 across and -2000..0 down.
    draft.SetDenomination(6);
    Build({{POINT, "Q - 2000 2000"}, {SEGMENT, "v A Q"}, {POINT, "R - 2000 -2000"}, {SEGMENT, "w A R"}});
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(1114);   // "Обозначить"
    ASSERT_NE(dynamic_cast<CICMasterOperatorSigns*>(m), nullptr);
    Pick(QStringLiteral("v"), 1000, 1000);   // the box's centre
    Pick(QStringLiteral("w"), 2000, 0);      // a corner of the box
    Enter(QStringLiteral("A"));
    Pick(QStringLiteral("C"), 60, 20);
    EXPECT_EQ(m->GetInputs(), (QStringList{QStringLiteral("v(0.00:0.00)"), QStringLiteral("w(1.00:1.00)"),
                                           QStringLiteral("A(0.00:0.00)"), QStringLiteral("C(0.01:0.02)")}));
    m->Complete();
    EXPECT_EQ(alg.GetOperatorIdAt(row), 1114);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
}

TEST_F(ObjectMastersTest, AReportVariableJoinsTheReportAndTheDialogComesBack)
{
    CICMeasureReport report;
    report.CreateFields();
    report.RecreateData(0);
    host.report = &report;
    params.m_bSkipNameInMaster = 0;
    auto start = [&] {
        interp.InstallMaster(std::make_unique<CICMasterOperatorVariable>(interp, &doc, &host, 0), false)->Reset();
    };
    start();
    ASSERT_NE(Active<CICMasterOperatorVariable>(), nullptr);
    Enter(QStringLiteral("Объём"));
    Enter(QStringLiteral("Ш*2"));
    Enter(QStringLiteral("\"объём бедра\""));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    ASSERT_EQ(report.GetNumRecords(), 1);
    BYTE* record = report.GetRecordPtr(0);
    EXPECT_EQ(report.GetField(CICMeasureReport::fldDef)->GetAsString(record), QStringLiteral("Объём"));
    EXPECT_EQ(report.GetField(CICMeasureReport::fldName)->GetAsString(record), QStringLiteral("объём бедра"));
    EXPECT_DOUBLE_EQ(report.GetField(CICMeasureReport::fldValue)->GetAsDouble(record), 80.0);
    EXPECT_EQ(host.reopen, 0);
    EXPECT_EQ(std::count(host.commands.begin(), host.commands.end(), 33029u), 1);

    // Esc: nothing written, the dialog all the same.
    const int rows = alg.GetNumRecords();
    start();
    Enter(QStringLiteral("Другой"));
    interp.CancelMaster();
    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_EQ(report.GetNumRecords(), 1);
    EXPECT_EQ(std::count(host.commands.begin(), host.commands.end(), 33029u), 2);
}

} // namespace
