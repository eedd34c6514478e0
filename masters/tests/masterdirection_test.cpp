// The direction choosers and the vector master: the sector a click falls
// in, typed senses, the confirmation setting, the V(...) and W(...) texts,
// and their answers reaching the operator masters that write rows.

#include "inputmasterkit.h"

#include "geometry/geompoint.h"
#include "masters/masterdirection.h"
#include "masters/masterexception.h"
#include "settings/optionflags.h"

#include <cmath>

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

// Runs the direction choosers and the vector master as children of another master and checks the
// text they hand back. A child is started on top of its parent, takes clicks or typed text, and on
// an answer closes, so that the parent is active again with the answer as its next input. Most
// tests use a probe as parent to read that text directly; the ones with operators 1150 and 1159
// follow it into a written row. The vector mode is static and outlives a master, so tests that
// depend on it set it themselves.
class DirectionTest : public InputMastersTest
{
protected:
    // A click at the angle (degrees) at the distance from A.
    void ClickAt(double degrees, double distance = 100.0)
    {
        const double a = degrees * M_PI / 180.0;
        Click(distance * std::cos(a), distance * std::sin(a));
    }
    // Runs one chooser at A for a single click and returns its answer. The base is given in
    // degrees and converted to radians for the chooser. An empty result means the click did not
    // bring control back to the parent, or brought no input with it.
    QString Chosen(double base, bool hasBase, double degrees)
    {
        ProbeMaster* parent = StartProbe();
        interp.StartMasterStraightDirection(draft.FindObject(QStringLiteral("A")), base * M_PI / 180.0,
                                            hasBase ? 1.0 : 0.0, 0);
        ClickAt(degrees);
        const QString answer = interp.GetActiveMaster() == parent ? parent->GetInputs().value(0) : QString();
        // Removes the probe, so the next call starts with a parent whose input 0 is free.
        interp.DeleteActiveMaster();
        return answer;
    }
};

TEST_F(DirectionTest, SectorsOfFourAndOfTwoDirections)
{
    // Without a base each word covers 90 degrees centred on its axis: 44 still falls to the right,
    // 46 already up.
    EXPECT_EQ(Chosen(0, false, 44), QStringLiteral("ВПРАВО"));
    EXPECT_EQ(Chosen(0, false, 46), QStringLiteral("ВВЕРХ"));
    EXPECT_EQ(Chosen(0, false, 180), QStringLiteral("ВЛЕВО"));
    EXPECT_EQ(Chosen(0, false, 260), QStringLiteral("ВНИЗ"));
    // The edge itself: 315 is exactly 45 below the right axis and counts as right, not down.
    EXPECT_EQ(Chosen(0, false, 315), QStringLiteral("ВПРАВО"));
    EXPECT_EQ(Chosen(30, true, 100), QStringLiteral("[+]"));
    // With base 30 the senses point to 30 and 210 and change over at 120. 100 is 70 from the base,
    // while 130 is 100 from it and only 80 from the opposite.
    EXPECT_EQ(Chosen(30, true, 130), QStringLiteral("[-]"));
}

TEST_F(DirectionTest, TypedSensesAndClicksTooNear)
{
    doc.draftView = 1;   // the arrows need one
    ProbeMaster* parent = StartProbe();
    interp.StartMasterStraightDirection(draft.FindObject(QStringLiteral("A")), M_PI / 6.0, 1.0, 0);
    auto* m = Active<CICMasterStraightDirection>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetPickMode(), 15);
    EXPECT_EQ(host.prompt, kv::LoadStr(16698));
    EXPECT_EQ(m->GetTempObjects().empty(), false);
    // A compass word is no answer once a base angle is given; only the senses along it are
    // accepted here.
    EXPECT_EQ(Refused(QStringLiteral("ВВЕРХ")), kv::LoadStr(5229));
    // Only 5 from A, too near to tell a direction: a message is shown, nothing is recorded and the
    // chooser stays.
    ClickAt(90, 5);
    EXPECT_EQ(Shown().value(0), kv::LoadStr(16716));
    EXPECT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(m->GetInputCount(), 0);
    Enter(QStringLiteral("[-]"));
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("[-]")});
    // The base of 30 degrees turned by 180.
    EXPECT_TRUE(host.output.contains(QStringLiteral("[-] = 210.000000")));
}

TEST_F(DirectionTest, WithoutTakingClicksAtOnceTheWordWaitsForEnter)
{
    // With this off, a click only proposes its word in the input line instead of answering.
    params.m_bSkipTangentAngles = 0;
    ProbeMaster* parent = StartProbe();
    interp.StartMasterStraightDirection(draft.FindObject(QStringLiteral("A")), 0.0, 0.0, 0);
    auto* m = Active<CICMasterStraightDirection>();
    ClickAt(95);
    EXPECT_EQ(interp.GetActiveMaster(), m);
    // The parent gets nothing until the proposed word is entered.
    EXPECT_EQ(m->GetInputCount(), 0);
    EXPECT_EQ(host.typed, QStringLiteral("ВВЕРХ"));
    Enter(host.typed);
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("ВВЕРХ")});
}

TEST_F(DirectionTest, AngleChooserGivesTheSenseOfATurn)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterAngleDirection(draft.FindObject(QStringLiteral("C")), 0.0, 0.0);
    Click(50, -40);
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("[-]")});
    interp.StartMasterAngleDirection(draft.FindObject(QStringLiteral("C")), 0.0, 0.0);
    Click(50, 40);
    // The probe stayed active after the first answer, so the second one is its input 1. Both
    // choosers had base 0, and only the side of the click changed the sign.
    EXPECT_EQ(parent->GetInputs().value(1), QStringLiteral("[+]"));
}

TEST_F(DirectionTest, VectorTexts)
{
    // One run of the vector master: the mode, the texts entered in order, and the single text the
    // parent must receive.
    struct Case
    {
        CICMasterVector::Mode mode;
        std::vector<const char*> inputs;
        const char* answer;
    };
    // A polar vector is a direction and a length. When an object is given for the length, the base
    // name A passed at the start is put before it, as in W(ВВЕРХ;A;F). Offsets are two numbers or
    // two objects. A lone "-" ends the master after one input and is passed on unchanged.
    const Case cases[] = {
        {CICMasterVector::kPolar, {"ВВЕРХ", "100"}, "W(ВВЕРХ;100)"},
        {CICMasterVector::kPolar, {"ВВЕРХ", "F"}, "W(ВВЕРХ;A;F)"},
        {CICMasterVector::kPolar, {"ВВЕРХ", "Л"}, "W(ВВЕРХ;A;Л)"},   // any object, not only a point or line
        {CICMasterVector::kOffset, {"10", "20"}, "V(10;20)"},
        {CICMasterVector::kOffset, {"A", "B"}, "V(A;B)"},
        {CICMasterVector::kPolar, {"-"}, "-"},
    };
    for (const Case& c : cases) {
        CICMasterVector::SetMode(c.mode);
        ProbeMaster* parent = StartProbe();
        interp.StartMasterVector(0.0, 0.0, QStringLiteral("A"));
        for (const char* input : c.inputs)
            Enter(QString::fromUtf8(input));
        // Comparing the whole list also proves that the separate inputs did not reach the parent,
        // just the composed text.
        EXPECT_EQ(parent->GetInputs(), QStringList{QString::fromUtf8(c.answer)}) << c.answer;
        interp.DeleteActiveMaster();
    }
    // Mixed offsets would give a vector the calculator cannot read.
    CICMasterVector::SetMode(CICMasterVector::kOffset);
    StartProbe();
    interp.StartMasterVector(0.0, 0.0, QStringLiteral("A"));
    Enter(QStringLiteral("10"));
    // After the number 10 the second offset has to be a number too, so an object name is refused.
    EXPECT_FALSE(Refused(QStringLiteral("B")).isEmpty());
    interp.DeleteActiveMaster();

    // A click in the polar mode names the compass direction.
    CICMasterVector::SetMode(CICMasterVector::kPolar);
    ProbeMaster* parent = StartProbe();
    interp.StartMasterVector(0.0, 0.0, QStringLiteral("A"));
    // The click lies 100 from A, but only its direction is used; the length is the 30 typed next.
    ClickAt(180);
    Enter(QStringLiteral("30"));
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("W(ВЛЕВО;30)")});
}

TEST_F(DirectionTest, VectorModeStaysAndAnEmptyFirstInputEnds)
{
    CICMasterVector::SetMode(CICMasterVector::kPolar);
    ProbeMaster* parent = StartProbe();
    interp.StartMasterVector(0.0, 0.0, QString());
    auto* m = Active<CICMasterVector>();
    ASSERT_NE(m, nullptr);
    // Complete while still empty, which is what lets an empty first input end the master.
    EXPECT_EQ(m->IsComplete(), 1);
    // Entry 0 of the list is the offset mode. The choice takes effect on the open master, whose
    // prompt changes at once.
    host.listChoice = 0;
    interp.StartMasterDefaultValues(QString(), 0);   // Ctrl+W: the mode list
    EXPECT_EQ(CICMasterVector::GetMode(), CICMasterVector::kOffset);
    EXPECT_EQ(host.prompt, kv::LoadStr(17548));
    Enter(QStringLiteral("10"));
    // One offset of two: the master can no longer be ended until the second is given.
    EXPECT_EQ(m->IsComplete(), 0);
    EXPECT_THROW(m->Complete(), CICMasterException);
    interp.StartMasterVector(0.0, 0.0, QString());   // a second one, still offsets
    EXPECT_EQ(host.prompt, kv::LoadStr(17548));
    Enter(QString());
    // The empty input closed just the second vector master; the first is active again with its 10,
    // and the probe received nothing.
    EXPECT_EQ(interp.GetActiveMaster(), m);
    EXPECT_TRUE(parent->GetInputs().isEmpty());
    // Put back because the static mode would carry over into later tests.
    CICMasterVector::SetMode(CICMasterVector::kPolar);
}

TEST_F(DirectionTest, PostponeThroughTheChooserWritesARowThatRuns)
{
    params.m_bSkipNameInMaster = 1;
    params.m_dwOptions1 |= kv::opt::POSTPONE_MASTER_WITHOUT_LINE;
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(1150);   // "Отложить"
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    // The operator master starts the chooser by itself as soon as the point is known.
    ASSERT_NE(Active<CICMasterStraightDirection>(), nullptr);
    ClickAt(90);
    ASSERT_EQ(interp.GetActiveMaster(), m);
    Enter(QStringLiteral("50"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(alg.GetOperandAt(row).startsWith(QStringLiteral("A ВВЕРХ 50 "))) << alg.GetOperandAt(row).toStdString();
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
    // Fields count from 0: A, ВВЕРХ, 50, then the name of the new point.
    const QString name = alg.GetOperandAt(row).section(QLatin1Char(' '), 3, 3);
    const auto* p = dynamic_cast<const CICGeomPoint*>(draft.FindObject(name)->GetGeom());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x, 0.0, 1e-6);
    // A is at the origin, so 50 upwards gives (0, 50).
    EXPECT_NEAR(p->y, 50.0, 1e-6);
}

TEST_F(DirectionTest, ExtendingALineAsksItsSenseAlongTheTangent)
{
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(1159);   // "Продлить линию"
    ASSERT_NE(m, nullptr);
    // The position matters as well as the name: the chooser that follows takes its base from the
    // tangent of s, here 0 degrees.
    Pick(QStringLiteral("s"), 90, 0);
    auto* chooser = Active<CICMasterStraightDirection>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetDirectionCount(), 2);
    EXPECT_NEAR(chooser->GetBaseAngle(), 0.0, 1e-9);
    Click(20, 0);   // against the tangent
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(m->GetInputs().value(1), QStringLiteral("[-]"));
    // Stepping back to the line asks the sense again.
    m->StepBack();
    EXPECT_NE(Active<CICMasterStraightDirection>(), nullptr);
    Click(150, 0);
    // The new end point's name is taken as suggested: the row is written.
    Enter(QStringLiteral("30"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    // The row holds [+] from the second click; the earlier [-] left no trace.
    EXPECT_TRUE(alg.GetOperandAt(row).startsWith(QStringLiteral("s [+] 30 "))) << alg.GetOperandAt(row).toStdString();
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
}

TEST_F(DirectionTest, AChildsResultGoesStraightToTheChooser)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterStraightDirection(draft.FindObject(QStringLiteral("A")), 0.0, 0.0, 0);
    interp.StartMasterDistance(nullptr);   // measured while choosing
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("F"));
    // The distance master was started over the chooser, yet its result closes both: the chooser
    // does not check the text against its own directions but passes it to the parent.
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("|A;F|")});
}

TEST_F(DirectionTest, EscLeavesTheAlgorithmAsItWas)
{
    const int rows = alg.GetNumRecords();
    Start(1150);
    Enter(QStringLiteral("A"));
    ASSERT_NE(Active<CICMasterStraightDirection>(), nullptr);
    // Cancelling from the child ends the whole chain, the operator master included, and no row is
    // written.
    interp.CancelMaster();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_TRUE(host.commands.empty());
}

} // namespace
