// The graphic correction of a smooth line by its nodes: the working copy's
// edits, the written "Коррекция" row and the line it gives when run.

#include "blocktestkit.h"

#include "geometry/geomsplain.h"
#include "masters/mastercorrection.h"
#include "masters/masterexception.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <cmath>

namespace {

using kvtest::BlockFixture;

enum : int { SMOOTH = 1004 };

class CorrectionMasterTest : public BlockFixture
{
protected:
    // sm through A (10, 10), M1 (210, 60), M2 (410, 60), B (610, 10).
    void LoadSmooth()
    {
        Load({{SHEET, "Л 2000 2000"},
              {POINT, "A - 10 10"},
              {POINT, "M1 - 210 60"},
              {POINT, "M2 - 410 60"},
              {POINT, "B - 610 10"},
              {SMOOTH, "sm A M1 M2 B"},
              {POINT, "C - 10 110"},
              {SEGMENT, "t A C"}});
    }
    const CICGeomSplain* Line() { return dynamic_cast<const CICGeomSplain*>(draft.FindObject("sm")->GetGeom()); }
    static std::vector<CICGeomPoint> Nodes(const CICGeomSplain& s)
    {
        std::vector<CICGeomPoint> nodes(size_t(s.GetNodeCount()));
        for (int i = 0; i < s.GetNodeCount(); ++i)
            s.GetNode(i, &nodes[size_t(i)], nullptr, nullptr);
        return nodes;
    }
    CICMasterLineCorrection* Start(const QStringList& inputs)
    {
        interp.StartMasterLineCorrection();
        auto* master = Active<CICMasterLineCorrection>();
        if (master != nullptr)
            for (const QString& text : inputs)
                Enter(text);
        return master;
    }
    // The corrected copy, the written row, and the line it gives run.
    void ExpectRowReproducesCopy(CICMasterLineCorrection* master)
    {
        const std::vector<CICGeomPoint> copy = Nodes(*master->GetWorkingCopy());
        const int line = alg.GetCurrentLine();
        Enter(QString());
        EXPECT_EQ(interp.GetActiveMaster(), nullptr);
        EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString();
        EXPECT_EQ(alg.GetOperatorIdAt(line), 1045);
        const std::vector<CICGeomPoint> run = Nodes(*Line());
        ASSERT_EQ(run.size(), copy.size());
        // K values are fractions of the chord written with five decimals.
        for (size_t i = 0; i < run.size(); ++i) {
            EXPECT_NEAR(run[i].x, copy[i].x, 600 * 1e-4) << i;
            EXPECT_NEAR(run[i].y, copy[i].y, 600 * 1e-4) << i;
        }
    }
};

TEST_F(CorrectionMasterTest, AddRemoveAndDragNodes)
{
    LoadSmooth();
    const int nodes = Line()->GetNodeCount();
    CICMasterLineCorrection* master = Start({"sm", "A", "B"});
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetPickMode(), 17);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Коррекция :"));
    const int first = master->GetFirstNode();
    const int inner = master->GetLastNode() - first - 1;
    EXPECT_EQ(first, 0);
    Enter("++");
    EXPECT_EQ(master->GetLastNode() - first - 1, inner + 2);
    EXPECT_EQ(master->GetWorkingCopy()->GetNodeCount(), nodes + 2);
    Enter("---");
    EXPECT_EQ(master->GetLastNode() - first - 1, inner - 1);
    Enter("-----------");
    EXPECT_EQ(master->GetLastNode() - first - 1, 0);
    Enter("+++");
    EXPECT_EQ(master->GetLastNode() - first - 1, 3);
    // The stretch is pulled through the mouse; its ends stay.
    Enter("L(310;200)");
    const CICGeomSplain* copy = master->GetWorkingCopy();
    CICGeomPoint foot;
    const CICGeomPoint target(310, 200);
    copy->Project(&target, &foot, nullptr);
    EXPECT_LT(std::hypot(foot.x - 310, foot.y - 200), 1.0);
    CICGeomPoint end;
    copy->GetNode(master->GetLastNode(), &end, nullptr, nullptr);
    EXPECT_NEAR(end.x, 610, 1e-9);
    // The draft is untouched until the row runs.
    EXPECT_EQ(Line()->GetNodeCount(), nodes);
    // "*" twice leaves the node display as it was; texts of no form are
    // still inputs.
    const int inputs = master->GetInputCount();
    Enter("*");
    Enter("*");
    Enter("?");
    EXPECT_EQ(master->GetInputCount(), inputs + 3);
    ExpectRowReproducesCopy(master);
    EXPECT_TRUE(alg.GetOperandAt(alg.GetCurrentLine() - 1).startsWith(QStringLiteral("sm A B K(")));
}

TEST_F(CorrectionMasterTest, EndsInReverseAndByPosition)
{
    LoadSmooth();
    // The second end by its place on the line, the first one further on.
    CICMasterLineCorrection* master = Start({"sm", "B"});
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(Refusal(QStringLiteral("P(t;10.000000)")).contains(QStringLiteral("на линии \"t\"")));
    EXPECT_TRUE(Refusal(QStringLiteral("нет")).contains(QStringLiteral("Объект \"нет\" не найден")));
    EXPECT_TRUE(Refusal(QStringLiteral("t")).contains(QStringLiteral("не является точкой")));
    const double length = Line()->GetLengthBetweenPoints(nullptr, nullptr, nullptr, nullptr);
    Enter(kv::Sprintf(QStringLiteral("P(sm;%lf)"), Line()->GetStartParam() + 0.25 * (Line()->GetEndParam() - Line()->GetStartParam())));
    EXPECT_LT(master->GetFirstNode(), master->GetLastNode());
    Enter("R(420;90)");
    const QString operand = master->OperandText();
    EXPECT_TRUE(operand.startsWith(QStringLiteral("sm B "))) << operand.toStdString();
    const double share = kv::ParseDouble(operand.section(QLatin1Char(' '), 2, 2));
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 1.0);
    (void)length;
    ExpectRowReproducesCopy(master);
}

TEST_F(CorrectionMasterTest, RefusalsAndEsc)
{
    LoadSmooth();
    interp.StartMasterLineCorrection();
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите линию :"));
    EXPECT_TRUE(Refusal(QStringLiteral("нет")).contains(QStringLiteral("не найден на чертеже")));
    EXPECT_TRUE(Refusal(QStringLiteral("A")).contains(QStringLiteral("не является линией")));
    EXPECT_TRUE(Refusal(QStringLiteral("t")).contains(QStringLiteral("не является плавной линией")));
    Enter("sm");
    Enter("A");
    // Completing too early is refused.
    EXPECT_THROW(interp.GetActiveMaster()->Complete(), CICException);
    Enter("M1");
    auto* master = Active<CICMasterLineCorrection>();
    ASSERT_NE(master, nullptr);
    // Moves that pull the stretch's start onto its end are refused once
    // the rebuild would merge them, and the copy stays as it was.
    QString refused;
    for (int round = 0; round < 12 && refused.isEmpty(); ++round) {
        CICGeomPoint a, b;
        master->GetWorkingCopy()->GetNode(master->GetFirstNode(), &a, nullptr, nullptr);
        master->GetWorkingCopy()->GetNode(master->GetLastNode(), &b, nullptr, nullptr);
        const std::vector<CICGeomPoint> before = Nodes(*master->GetWorkingCopy());
        refused = Refusal(kv::Sprintf(QStringLiteral("R(%lf;%lf)"), a.x + 0.45 * (b.x - a.x), a.y + 0.45 * (b.y - a.y)));
        if (!refused.isEmpty()) {
            const std::vector<CICGeomPoint> kept = Nodes(*master->GetWorkingCopy());
            ASSERT_EQ(kept.size(), before.size());
            EXPECT_EQ(kept.front().x, before.front().x);
        }
    }
    EXPECT_TRUE(refused.contains(QStringLiteral("стянулся в точку"))) << refused.toStdString();
    // Esc: the master and its copy go, the draft is untouched.
    const std::vector<CICGeomPoint> original = Nodes(*Line());
    interp.CancelMaster();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    const std::vector<CICGeomPoint> after = Nodes(*Line());
    ASSERT_EQ(after.size(), original.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].x, original[i].x);
}

// The Bezier master: handles of the stretch between A and B.
class BezierMasterTest : public CorrectionMasterTest
{
protected:
    CICMasterLineCorrection2* StartBezier(int keep, const QStringList& inputs)
    {
        interp.StartMasterLineCorrection2(keep);
        auto* master = Active<CICMasterLineCorrection2>();
        if (master != nullptr)
            for (const QString& text : inputs)
                Enter(text);
        return master;
    }
    // A drag of handle h's free end to p (on its line unless Ctrl).
    void DragHandle(CICMasterLineCorrection2* master, int h, double factor)
    {
        const CICCorrectionArm& arm = master->GetModel().Arm(h);
        Enter(kv::Sprintf(QStringLiteral("L(%lf;%lf)"), arm.x1 + factor * (arm.x2 - arm.x1),
                          arm.y1 + factor * (arm.y2 - arm.y1)));
    }
    void ExpectRowReproduces(CICMasterLineCorrection2* master, int op)
    {
        const std::vector<CICGeomPoint> copy = Nodes(*master->GetWorkingCopy());
        const int line = alg.GetCurrentLine();
        Enter(QString());
        EXPECT_EQ(interp.GetActiveMaster(), nullptr);
        EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString();
        EXPECT_EQ(alg.GetOperatorIdAt(line), op);
        const std::vector<CICGeomPoint> run = Nodes(*Line());
        ASSERT_EQ(run.size(), copy.size());
        for (size_t i = 0; i < run.size(); ++i) {
            EXPECT_NEAR(run[i].x, copy[i].x, 1e-4) << i;
            EXPECT_NEAR(run[i].y, copy[i].y, 1e-4) << i;
        }
    }
    double LengthOf(const CICGeomSplain& s) { return s.GetLength(s.GetStartParam(), s.GetEndParam()); }
};

TEST_F(BezierMasterTest, FreeLengthDragsRunAsTheRowWritten)
{
    LoadSmooth();
    CICMasterLineCorrection2* master = StartBezier(0, {"sm"});
    ASSERT_NE(master, nullptr);
    // Keep length 0: answered at once, the length is a placeholder.
    EXPECT_EQ(master->GetInputs(), (QStringList {"sm", "0", " "}));
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите первую точку :"));
    Enter("A");
    Enter("B");
    CICLineCorrection2& model = master->GetModel();
    ASSERT_EQ(model.GetArmCount(), 6);
    EXPECT_EQ(model.GetPartner(0), -1);
    EXPECT_EQ(model.GetPartner(5), -1);
    EXPECT_EQ(model.GetPartner(1), 2);
    EXPECT_EQ(model.GetPartner(2), 1);
    // A handle end dragged: only its length changes, the partner turns.
    const double angle = model.Arm(1).Angle();
    DragHandle(master, 1, 1.3);
    EXPECT_NEAR(model.Arm(1).Angle(), angle, 1e-9);
    EXPECT_NEAR(model.Arm(1).Length(), 1.3 * model.InitialArm(1).Length(), 1e-5);
    EXPECT_EQ(master->GetInputCount(), 6);
    // With Ctrl it turns as well.
    doc.ctrl = 1;
    const CICCorrectionArm a3 = model.Arm(3);
    Enter(kv::Sprintf(QStringLiteral("L(%lf;%lf)"), a3.x2 + 20, a3.y2 + 30));
    doc.ctrl = 0;
    EXPECT_NEAR(model.Arm(3).x2, a3.x2 + 20, 1e-5);
    EXPECT_NEAR(model.Arm(4).Angle() - model.Arm(3).Angle(),
                model.InitialArm(4).Angle() - model.InitialArm(3).Angle(), 1e-9);
    const QString operand = master->OperandText();
    EXPECT_TRUE(operand.startsWith(QStringLiteral("sm  -1  A B 6 "))) << operand.toStdString();
    ExpectRowReproduces(master, 1121);
}

// A fast mouse hands over moves far apart: the drag keeps the handle it
// was started on even where a move lands nearer another one. Typed
// positions take the nearest handle.
TEST_F(BezierMasterTest, ADragHoldsItsHandleHoweverFarOneMoveJumps)
{
    LoadSmooth();
    CICMasterLineCorrection2* master = StartBezier(0, {"sm", "A", "B"});
    ASSERT_NE(master, nullptr);
    CICLineCorrection2& model = master->GetModel();
    ASSERT_EQ(model.GetArmCount(), 6);
    // Handle 1 stretched along its line until the point lies nearer the
    // free end of handle 0.
    const CICCorrectionArm a0 = model.Arm(0), a1 = model.Arm(1);
    double factor = 1.0;
    const auto at = [&](double f) { return CICGeomPoint(a1.x1 + f * (a1.x2 - a1.x1), a1.y1 + f * (a1.y2 - a1.y1)); };
    while (factor < 20 && master->FindNearestHandle(at(factor).x, at(factor).y) != 0)
        factor += 0.25;
    ASSERT_EQ(master->FindNearestHandle(at(factor).x, at(factor).y), 0);
    const QString far = kv::Sprintf(QStringLiteral("L(%lf;%lf)"), at(factor).x, at(factor).y);

    master->BeginDrag(a1.x2, a1.y2);
    Enter(far);
    master->EndDrag();
    EXPECT_NEAR(model.Arm(1).Length(), factor * a1.Length(), 1e-6);
    EXPECT_NEAR(model.Arm(0).x2, a0.x2, 1e-9);
    EXPECT_NEAR(model.Arm(0).y2, a0.y2, 1e-9);
    EXPECT_EQ(master->GetInputCount(), 6);

    ExpectRowReproduces(master, 1121);

    // Typed, outside a drag, the same position moves handle 0.
    LoadSmooth();
    master = StartBezier(0, {"sm", "A", "B"});
    ASSERT_NE(master, nullptr);
    Enter(far);
    EXPECT_NE(master->GetModel().Arm(0).Length(), a0.Length());
    EXPECT_NEAR(master->GetModel().Arm(1).Length(), a1.Length(), 1e-9);
}

TEST_F(BezierMasterTest, KeptLengthFitsAndRefusesWhatItCannotKeep)
{
    LoadSmooth();
    const double length = LengthOf(*Line());
    CICMasterLineCorrection2* master = StartBezier(1, {"sm"});
    ASSERT_NE(master, nullptr);
    // Enter on the proposed text keeps the length the line has.
    EXPECT_EQ(blockHost.typed, QStringLiteral("|sm|"));
    Enter("|sm|");
    Enter("A");
    Enter("B");
    CICLineCorrection2& model = master->GetModel();
    ASSERT_EQ(model.GetArmCount(), 6);
    // Every handle is fixed: a drag does nothing and records nothing.
    const int inputs = master->GetInputCount();
    DragHandle(master, 1, 1.3);
    EXPECT_EQ(master->GetInputCount(), inputs);
    // A free handle dragged: the fixed ones keep the length.
    const CICCorrectionArm a1 = model.Arm(1);
    master->SetHandleFixedAt(0, a1.x2, a1.y2);
    EXPECT_FALSE(master->IsHandleFixed(a1.x2, a1.y2));
    DragHandle(master, 1, 1.3);
    EXPECT_EQ(master->GetInputCount(), inputs + 1);
    EXPECT_NEAR(LengthOf(*master->GetWorkingCopy()), length, 0.2);
    EXPECT_NEAR(model.Arm(1).Length(), 1.3 * a1.Length(), 1e-5);
    // No handle left to the fit: a drag that changes the length beeps and
    // is undone, but is recorded.
    for (int h = 0; h < model.GetArmCount(); ++h)
        model.SetArmFitted(h, 0);
    kv::CurrentRecordingService()->Clear();
    const CICCorrectionArm a4 = model.Arm(4);
    doc.ctrl = 1;
    Enter(kv::Sprintf(QStringLiteral("L(%lf;%lf)"), a4.x2, a4.y2 + 40));
    doc.ctrl = 0;
    EXPECT_EQ(kv::CurrentRecordingService()->beeps, 1);
    EXPECT_NEAR(model.Arm(4).x2, a4.x2, 1e-9);
    EXPECT_NEAR(model.Arm(4).y2, a4.y2, 1e-9);
    EXPECT_EQ(master->GetInputCount(), inputs + 2);
    for (int h = 0; h < model.GetArmCount(); ++h)
        model.SetArmFitted(h, h != 1);
    DragHandle(master, 1, 1.1);
    ExpectRowReproduces(master, 1121);
    EXPECT_NEAR(LengthOf(*Line()), length, 0.2);
}

TEST_F(BezierMasterTest, GuideEndsAndRefusals)
{
    LoadSmooth();
    interp.StartMasterLineCorrection2(0);
    EXPECT_TRUE(Refusal(QStringLiteral("нет")).contains(QStringLiteral("не найден")));
    EXPECT_TRUE(Refusal(QStringLiteral("t")).contains(QStringLiteral("не является плавной линией")));
    Enter("sm");
    // A position on a line is no end here; guide points too close.
    EXPECT_FALSE(Refusal(QStringLiteral("P(sm;10.000000)")).isEmpty());
    Load({{SHEET, "Л 2000 2000"}, {POINT, "A - 10 10"}, {POINT, "M1 - 210 60"}, {POINT, "M2 - 410 60"},
          {POINT, "B - 610 10"}, {SMOOTH, "sm A M1 M2 B"}, {POINT, "C - 10 110"}, {SEGMENT, "t A C"},
          {POINT, "N - 10 10.5"}});
    interp.DeleteActiveMaster();
    interp.StartMasterLineCorrection2(0);
    Enter("sm");
    EXPECT_TRUE(Refusal(QStringLiteral("A(t;A;N)")).contains(QStringLiteral("слишком близки")));
    // Ends in reverse order: the row names them as given.
    Enter("B");
    Enter("A(t;A;C)");
    auto* master = Active<CICMasterLineCorrection2>();
    ASSERT_NE(master, nullptr);
    EXPECT_NE(master->GetModel().m_pSlide[0], nullptr);
    EXPECT_EQ(master->GetModel().m_pSlide[1], nullptr);
    EXPECT_TRUE(master->OperandText().startsWith(QStringLiteral("sm  -1  B A(t;A;C) ")));
    // Esc: the line as it was.
    const std::vector<CICGeomPoint> before = Nodes(*Line());
    interp.CancelMaster();
    const std::vector<CICGeomPoint> after = Nodes(*Line());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].y, before[i].y);
}

TEST_F(BezierMasterTest, ShiftOnAnEndAsksForItsGuide)
{
    // g runs through A across the line's start; u misses A.
    Load({{SHEET, "Л 2000 2000"}, {POINT, "A - 10 10"}, {POINT, "M1 - 210 60"}, {POINT, "M2 - 410 60"},
          {POINT, "B - 610 10"}, {SMOOTH, "sm A M1 M2 B"}, {POINT, "G - -90 10"}, {POINT, "H - 110 10"},
          {SEGMENT, "g G H"}, {POINT, "E - 300 300"}, {SEGMENT, "u B E"}});
    const double length = LengthOf(*Line());
    CICMasterLineCorrection2* master = StartBezier(1, {"sm", "|sm|"});
    ASSERT_NE(master, nullptr);
    // Shift on the first end: the child asks for the guide, the end waits.
    doc.shift = 1;
    Enter("A");
    auto* guide = Active<CICMasterFreeEndOfSplain>();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->GetParent(), master);
    EXPECT_EQ(guide->GetChild(), 1);
    EXPECT_EQ(guide->GetPickMode(), 2);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите линию :"));
    EXPECT_EQ(master->GetInputCount(), 3);
    struct Refused
    {
        const char* text;
        const char* message;
    };
    const Refused lineRefusals[] = {
        {"нет", "Объект \"нет\" не является линией."},
        {"A", "Объект \"A\" не является линией."},
        {"u", "Линия \"u\" не проходит через точку \"A\"."},
    };
    for (const auto& c : lineRefusals)
        EXPECT_EQ(Refusal(QString::fromUtf8(c.text)), QString::fromUtf8(c.message)) << c.text;
    Enter("g");
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите первую точку :"));
    const Refused pointRefusals[] = {
        {"u", "Объект \"u\" не является точкой."},
        {"нет", "Объект \"нет\" не является точкой."},
        {"E", "Линия \"g\" не проходит через точку \"E\"."},
    };
    for (const auto& c : pointRefusals)
        EXPECT_EQ(Refusal(QString::fromUtf8(c.text)), QString::fromUtf8(c.message)) << c.text;
    Enter("H");
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите вторую точку :"));
    EXPECT_TRUE(Refusal(QStringLiteral("E")).contains(QStringLiteral("не проходит через точку")));
    // The answer, given with Shift still held, is the end with its guide.
    Enter("G");
    ASSERT_EQ(Active<CICMasterLineCorrection2>(), master);
    EXPECT_EQ(master->GetInputCount(), 4);
    EXPECT_EQ(master->GetInputs().value(3), QStringLiteral("A(g;H;G)"));
    EXPECT_TRUE(blockHost.output.contains(QStringLiteral("A(g;H;G)")));
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите вторую точку :"));
    EXPECT_NE(master->GetModel().m_pSlide[0], nullptr);
    doc.shift = 0;
    Enter("B");
    EXPECT_TRUE(master->OperandText().startsWith(QStringLiteral("sm |sm|  A(g;H;G) B 6 "))) << master->OperandText().toStdString();
    // A main node moved: the end slides along g and the length stays.
    CICLineCorrection2& model = master->GetModel();
    const CICCorrectionArm a1 = model.Arm(1);
    master->SetHandleFixedAt(0, a1.x2, a1.y2);
    doc.shift = 1;
    Enter(kv::Sprintf(QStringLiteral("L(%lf;%lf)"), a1.x1, a1.y1 + 30));
    doc.shift = 0;
    EXPECT_NEAR(model.Arm(1).y1, a1.y1 + 30, 1e-9);
    EXPECT_NEAR(model.Arm(0).y1, 10.0, 1e-6);
    EXPECT_GT(model.Arm(0).x1, 10.5);
    EXPECT_NEAR(LengthOf(*master->GetWorkingCopy()), length, 0.2);
    ExpectRowReproduces(master, 1121);
    EXPECT_NEAR(LengthOf(*Line()), length, 0.2);
}

TEST_F(BezierMasterTest, GuideChildOnlyWhileTheLengthIsKept)
{
    LoadSmooth();
    // Free length: Shift takes the end as it is.
    CICMasterLineCorrection2* master = StartBezier(0, {"sm"});
    ASSERT_NE(master, nullptr);
    doc.shift = 1;
    Enter("A");
    EXPECT_EQ(Active<CICMasterLineCorrection2>(), master);
    EXPECT_EQ(master->GetInputCount(), 4);
    interp.CancelMaster();
    // Kept length: a step back in the child before any input gives the
    // end point back to the master unchanged.
    master = StartBezier(1, {"sm", "|sm|"});
    ASSERT_NE(master, nullptr);
    Enter("A");
    ASSERT_NE(Active<CICMasterFreeEndOfSplain>(), nullptr);
    Active<CICMasterFreeEndOfSplain>()->StepBack();
    EXPECT_EQ(Active<CICMasterLineCorrection2>(), master);
    EXPECT_EQ(master->GetInputCount(), 3);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите первую точку :"));
    doc.shift = 0;
    Enter("A");
    EXPECT_EQ(master->GetInputCount(), 4);
    EXPECT_EQ(master->GetModel().m_pSlide[0], nullptr);
}

TEST_F(BezierMasterTest, ReopenedRowGivesItsHandlesBack)
{
    LoadSmooth();
    CICMasterLineCorrection2* master = StartBezier(0, {"sm", "A", "B"});
    ASSERT_NE(master, nullptr);
    DragHandle(master, 1, 1.3);
    doc.ctrl = 1;
    const CICCorrectionArm a3 = master->GetModel().Arm(3);
    Enter(kv::Sprintf(QStringLiteral("L(%lf;%lf)"), a3.x2 + 20, a3.y2 + 30));
    doc.ctrl = 0;
    std::vector<CICCorrectionArm> arms;
    for (int h = 0; h < master->GetModel().GetArmCount(); ++h)
        arms.push_back(master->GetModel().Arm(h));
    const int row = alg.GetCurrentLine();
    Enter(QString());
    const std::vector<CICGeomPoint> corrected = Nodes(*Line());
    const int rows = alg.GetNumRecords();

    // Not a "Коррекция Безье" row: nothing happens.
    alg.GotoRecord(row - 1);
    interp.EditLineCorrection2();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    // The row: the run goes back before it and the master has its handles.
    alg.GotoRecord(row);
    interp.EditLineCorrection2();
    auto* again = Active<CICMasterLineCorrection2>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(alg.GetCurrentLine(), row);
    ASSERT_EQ(again->GetModel().GetArmCount(), int(arms.size()));
    for (size_t h = 0; h < arms.size(); ++h) {
        EXPECT_NEAR(again->GetModel().Arm(int(h)).x2, arms[h].x2, 1e-4) << h;
        EXPECT_NEAR(again->GetModel().Arm(int(h)).y2, arms[h].y2, 1e-4) << h;
    }
    // Completing replaces the row and runs it again.
    Enter(QString());
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows);
    const std::vector<CICGeomPoint> rerun = Nodes(*Line());
    ASSERT_EQ(rerun.size(), corrected.size());
    for (size_t i = 0; i < rerun.size(); ++i)
        EXPECT_NEAR(rerun[i].x, corrected[i].x, 1e-4) << i;
}

} // namespace
