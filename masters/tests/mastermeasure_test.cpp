// The measuring masters: straight distances with their two report lines,
// distances along a line or a piece's border, the angle masters and the
// direction of a line; repeating with Shift, the insert mode, the
// gradation draft and the answers given to a parent.

#include "inputmasterkit.h"

#include "masters/masterangles.h"
#include "masters/mastermeasure.h"
#include "masters/mastertools.h"
#include "settings/optionflags.h"

#include <cmath>
#include <tuple>

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

// Expected lengths go through the same formatting and output units as the report, so the checks
// hold whatever unit is set. The tests name objects of the base fixture's draft, feed them in with
// Enter, and compare the report in host.output with the answer given to the parent.
class MeasureTest : public InputMastersTest
{
protected:
    QString Length(double internal)
    {
        return kv::masters::FormatLength(internal, kv::masters::GetOutputUnits());
    }
};

TEST_F(MeasureTest, StraightDistanceReportsTheLengthAndItsParts)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterDistance(nullptr);
    auto* m = Active<CICMasterDistance>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(3009) + kv::LoadStr(3012));
    // A refusal uses up no step: the first point is still asked for, and A is then taken as that
    // point.
    EXPECT_EQ(Refused(QStringLiteral("Z")), kv::FormatStr(5015, QStringLiteral("Z")));
    Enter(QStringLiteral("A"));
    EXPECT_EQ(host.prompt, kv::LoadStr(3009) + kv::LoadStr(3013));
    Enter(QStringLiteral("D"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    // A and D lie 50 apart in x and 12 in y, so the length is the root of 2500 + 144, about 51.42.
    const QString line = QStringLiteral("|A;D| = ") + Length(std::hypot(50.0, 12.0));
    ASSERT_GE(host.output.size(), 2);
    // The order of the two lines matters: the plain length comes first, and the line that repeats
    // it with dx and dy is last.
    EXPECT_EQ(host.output[host.output.size() - 2], line);
    EXPECT_EQ(host.output.back(), line + QStringLiteral(" dx = ") + Length(50) + QStringLiteral(" dy = ") + Length(12));
    // A parent that is no operator master finds the text on the input line.
    EXPECT_EQ(host.typed, QStringLiteral("|A;D|"));
    // A point and a line: the distance to the nearest point of the line.
    interp.StartMasterDistance(draft.FindObject(QStringLiteral("D")));
    Enter(QStringLiteral("s"));
    // The nearest point of s has the same x as D, hence dx is 0 and the whole length of 12 lies in
    // y.
    EXPECT_TRUE(host.output.back().startsWith(QStringLiteral("|D;s| = ") + Length(12) + QStringLiteral(" dx = ")
                                              + Length(0)));
}

TEST_F(MeasureTest, ShiftRepeatsAndInsertModeWrites)
{
    const int rows = alg.GetNumRecords();
    // Shift counts at the start of the master only; it is already released when the points are
    // entered, and the repeating goes on.
    doc.shift = 1;
    interp.StartMasterDistance(nullptr);
    doc.shift = 0;
    auto* m = Active<CICMasterDistance>();
    for (int i = 0; i < 2; ++i) {
        Enter(QStringLiteral("A"));
        Enter(QStringLiteral("B"));
        // The master that repeats is the same object with its inputs emptied, not a new one, so
        // the pointer taken before the loop stays good for both rounds.
        EXPECT_EQ(interp.GetActiveMaster(), m);
        EXPECT_EQ(m->GetInputCount(), 0);
    }
    EXPECT_EQ(alg.GetNumRecords(), rows);
    interp.CancelMaster();

    host.insertMode = 1;
    // In insert mode the measured text goes to the end of the current row's operands, so the row
    // has to be chosen before the master starts. Row 1 keeps its "A - 0 0" and gains "|A;B|" after
    // a blank.
    alg.SetCurrentLine(1);
    interp.StartMasterDistance(nullptr);
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("B"));
    EXPECT_EQ(alg.GetOperandAt(1), QStringLiteral("A - 0 0 |A;B|"));
}

TEST_F(MeasureTest, ANameOnlyTheGradationDraftHasIsMeasuredThere)
{
    // This second draft needs its fields and standard variables before objects are added. The host
    // holds just a pointer to it, so it has to outlive the measuring. The points are 30 and 40
    // apart, which gives a length of exactly 50.
    CICDraft gradation;
    gradation.CreateFields();
    gradation.AppendStandardVariables();
    const CICGeomPoint g1(0, 0), g2(30, 40);
    gradation.AddGeomObject(&g1, QStringLiteral("G1_48_170_1"));
    gradation.AddGeomObject(&g2, QStringLiteral("G2_48_170_1"));
    host.gradation = &gradation;
    interp.StartMasterDistance(nullptr);
    Enter(QStringLiteral("G1_48_170_1"));
    Enter(QStringLiteral("G2_48_170_1"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(host.output.contains(QStringLiteral("|G1_48_170_1;G2_48_170_1| = ") + Length(50)));
}

TEST_F(MeasureTest, WithAltTheSecondMayBeAnExpression)
{
    ProbeMaster* parent = StartProbe();
    // Alt, unlike Shift in the repeating test, stays set while the second input is entered.
    host.alt = 1;
    interp.StartMasterDistance(nullptr);
    Enter(QStringLiteral("A"));
    EXPECT_FALSE(Refused(QStringLiteral("10+нет")).isEmpty());
    Enter(QStringLiteral("10+5"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    // The expression is passed on as typed, not reduced to 15, and the answer begins with a
    // question mark.
    EXPECT_EQ(host.typed, QStringLiteral("?|A;10+5|"));
}

TEST_F(MeasureTest, DistanceAlongALine)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterDistanceCurve(nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(3014) + kv::LoadStr(3016));
    EXPECT_EQ(interp.GetActiveMaster()->GetPickMode(), 8);
    // The pick mode and the accepted names change together: in mode 8 the line s is refused, and
    // in mode 9, after two points, the point D is refused. Neither refusal moves the master on.
    EXPECT_EQ(Refused(QStringLiteral("s")), kv::FormatStr(5005, QStringLiteral("s")));
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("C"));
    EXPECT_EQ(interp.GetActiveMaster()->GetPickMode(), 9);
    EXPECT_EQ(Refused(QStringLiteral("D")), kv::FormatStr(5032, QStringLiteral("D")));
    Enter(QStringLiteral("s"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(host.typed, QStringLiteral("|A;C;s|"));
    EXPECT_TRUE(host.output.contains(QStringLiteral("|A;C;s| = ") + Length(50)));

    // The line first, given by the pick that started the master.
    params.m_dwOptions2 |= kv::opt::MEASURE_LINE_FIRST;
    host.typed.clear();
    // With the option set, the line from the pick fills the line's place at once, so the prompt is
    // for the first point. The answer still has the line last, as in "|D;B;s|".
    interp.StartMasterDistanceCurve(draft.FindObject(QStringLiteral("s")));
    EXPECT_EQ(host.prompt, kv::LoadStr(3014) + kv::LoadStr(3016));
    // As the line is known already, a point can be checked against it when it is entered; the
    // message names both the point and the line.
    EXPECT_EQ(Refused(QStringLiteral("E")), kv::FormatStr(5201, QStringLiteral("E"), QStringLiteral("s")));
    Enter(QStringLiteral("D"));
    Enter(QStringLiteral("B"));
    EXPECT_EQ(host.typed, QStringLiteral("|D;B;s|"));
}

// A line refused (the points are not on it) is no part of the master: a
// step back marks what a fresh master given the first point marks.
TEST_F(MeasureTest, DistanceAlongALineForgetsARefusedLine)
{
    StartProbe();
    interp.StartMasterDistanceCurve(nullptr);
    Enter(QStringLiteral("A"));
    auto* m = Active<CICMasterDistanceCurve>();
    ASSERT_NE(m, nullptr);
    // The count is taken with the first point alone given. After the step back it must be the same
    // again; a mark left by C or by the refused line would make it larger.
    const size_t fresh = m->GetTempObjects().size();
    Enter(QStringLiteral("C"));
    EXPECT_FALSE(Refused(QStringLiteral("t")).isEmpty());
    m->StepBack();
    // The step back removes C, the last input accepted. Had the refused t been kept as an input,
    // this step would have taken off t and left C.
    EXPECT_EQ(m->GetInputs(), QStringList {QStringLiteral("A")});
    EXPECT_EQ(m->GetTempObjects().size(), fresh);
}

// The line that started the master refused after the second point (the
// points are off it): the points stay and the line is asked for.
TEST_F(MeasureTest, DistanceAlongALineKeepsTheSecondPointWhenTheStartLineIsRefused)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterDistanceCurve(draft.FindObject(QStringLiteral("t")));
    Enter(QStringLiteral("A"));
    // The refusal comes with the second point, although the line was given at the start. The
    // message is about the line, so C itself has been accepted and must be found among the inputs.
    EXPECT_FALSE(Refused(QStringLiteral("C")).isEmpty());
    auto* m = Active<CICMasterDistanceCurve>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetInputs(), (QStringList {QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(m->GetPickMode(), 9);
    // Only the line is still missing, so one more name completes the answer with both points kept.
    Enter(QStringLiteral("s"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(host.typed, QStringLiteral("|A;C;s|"));
}

TEST_F(MeasureTest, DistanceAlongAPiecesBorderShowsTheSection)
{
    // The segment u closes the border: the piece runs from A along s to B, along u to F and back
    // along t. Both points measured, B and F, are corners of it.
    Build({{SEGMENT, "u B F"}, {1026, "Т A s B u F t"}});
    ProbeMaster* parent = StartProbe();
    interp.StartMasterDistanceCurve(nullptr);
    Enter(QStringLiteral("B"));
    Enter(QStringLiteral("F"));
    auto* m = Active<CICMasterDistanceCurve>();
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("Т"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(host.typed, QStringLiteral("|B;F;Т|"));
    // The expected length is worked out by the calculator from the answer itself, so the test
    // checks that master and calculator agree. The check above zero keeps two empty results from
    // passing as agreement.
    const double value = interp.Calculator().Calculate(QStringLiteral("|B;F;Т|"));
    EXPECT_GT(value, 0.0);
    EXPECT_TRUE(host.output.contains(QStringLiteral("|B;F;Т| = ") + Length(value)));
}

TEST_F(MeasureTest, AngleBetweenTwoLines)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterAngle();
    EXPECT_EQ(Refused(QStringLiteral("A")), kv::FormatStr(5007, QStringLiteral("A")));
    Enter(QStringLiteral("s"));
    Enter(QStringLiteral("t"));
    // Two lines have been given and a point is now expected, so a line that was good a moment ago
    // is refused.
    EXPECT_EQ(Refused(QStringLiteral("s")), kv::FormatStr(5005, QStringLiteral("s")));
    Enter(QStringLiteral("A"));
    EXPECT_EQ(host.prompt, kv::LoadStr(3020) + kv::LoadStr(16591));
    // An empty input accepts the sense offered, and the answer then carries no letter for it.
    Enter(QString());
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(host.typed, QStringLiteral("\\s;t;A\\"));
    EXPECT_TRUE(host.output.contains(QStringLiteral("\\s;t;A\\ = 90.000000")));

    // From the list of senses.
    params.m_dwOptions1 |= kv::opt::TABLE_ANGLE_TYPE;
    // The choice is set beforehand because the list opens as soon as the point A is entered. No
    // further input is needed, and the chosen sense is added as a fourth part of the answer.
    host.listChoice = 1;
    host.typed.clear();
    interp.StartMasterAngle();
    Enter(QStringLiteral("s"));
    Enter(QStringLiteral("t"));
    Enter(QStringLiteral("A"));
    EXPECT_EQ(host.typed, QStringLiteral("\\s;t;A;т\\"));
}

TEST_F(MeasureTest, AngleByThreePointsMarksAsItGoes)
{
    doc.draftView = 1;
    ProbeMaster* parent = StartProbe();
    // B is taken as the first of the three points, so the prompt is already the one for the
    // second.
    interp.StartMasterAngle3P(draft.FindObject(QStringLiteral("B")));
    auto* m = Active<CICMasterAngle3P>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(16589));
    Enter(QStringLiteral("A"));
    EXPECT_EQ(host.prompt, kv::LoadStr(16590));
    EXPECT_FALSE(m->GetTempObjects().empty());
    Enter(QStringLiteral("F"));
    EXPECT_EQ(m->GetPickMode(), 3);
    // The letter typed at the last step is written into the answer as its fourth part.
    Enter(QStringLiteral("о"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(host.typed, QStringLiteral("\\B;A;F;о\\"));
}

TEST_F(MeasureTest, DirectionOfALineTurnedByTheSectorClicked)
{
    struct Case
    {
        double x, y;
        const char* answer;
    };
    // The click need not be exact, since it only picks a sector: (150, 5) is a little off the line
    // and still gives no turn. Three quarters to the left are written as -90, not as +270.
    const Case cases[] = {
        {50, 100, "\\s;C\\+90"},    // a quarter turn to the left
        {50, -100, "\\s;C\\-90"},   // three quarters
        {150, 5, "\\s;C\\"},        // the base sector
        {-50, 0, "\\s;C\\+180"},
    };
    for (const Case& c : cases) {
        ProbeMaster* parent = StartProbe();
        // Line and point are both given at the start, so the click is the only step left. The
        // probe receives the answer as an input of its own, and is deleted after each case so that
        // the next one starts clean.
        interp.StartMasterDirection(draft.FindObject(QStringLiteral("s")), draft.FindObject(QStringLiteral("C")));
        auto* m = Active<CICMasterDirection>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetPickMode(), 15);
        EXPECT_EQ(host.prompt, kv::LoadStr(16698));
        Click(c.x, c.y);
        EXPECT_EQ(interp.GetActiveMaster(), parent) << c.answer;
        EXPECT_EQ(parent->GetInputs(), QStringList{QString::fromUtf8(c.answer)});
        interp.DeleteActiveMaster();
    }
}

// A line given first and taken back leaves nothing behind: a point given
// in its place is what the direction starts from, as on a fresh start.
TEST_F(MeasureTest, DirectionAfterAStepBackOverALineStartsFromThePointGivenNext)
{
    // Both runs go through the same steps and differ only in the line given and taken back. The
    // results are returned together so that one comparison covers marks, base angle and answer.
    const auto answer = [this](bool lineFirst) {
        ProbeMaster* parent = StartProbe();
        interp.StartMasterDirection(nullptr, nullptr);
        auto* m = Active<CICMasterDirection>();
        if (lineFirst) {
            Enter(QStringLiteral("s"));
            m->StepBack();
        }
        Enter(QStringLiteral("A"));
        const size_t marks = m->GetTempObjects().size();
        Enter(QStringLiteral("C"));
        // The base angle has to be read before the click, because the click completes the master
        // and the pointer must not be used after that.
        const double base = m->GetBaseAngle();
        Click(-50, 0);
        const QString given = parent->GetInputs().value(0);
        interp.DeleteActiveMaster();
        return std::tuple(marks, base, given);
    };
    const auto fresh = answer(false);
    // The fresh run is checked by itself first; otherwise two runs wrong in the same way would
    // compare as equal.
    EXPECT_TRUE(std::get<2>(fresh).startsWith(QStringLiteral("\\A;C\\"))) << std::get<2>(fresh).toStdString();
    EXPECT_EQ(answer(true), fresh);
}

TEST_F(MeasureTest, DirectionTypedOrOfAPiece)
{
    Build({{SEGMENT, "u B F"}, {1026, "Т A s B u F t"}});
    ProbeMaster* parent = StartProbe();
    interp.StartMasterDirection(nullptr, nullptr);
    EXPECT_EQ(Refused(QStringLiteral("Z")), kv::FormatStr(5032, QStringLiteral("Z")));
    // A piece needs neither a point nor a click: its name alone completes the direction.
    Enter(QStringLiteral("Т"));
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("\\Т\\")});

    interp.StartMasterDirection(nullptr, nullptr);
    Enter(QStringLiteral("A"));
    EXPECT_EQ(Refused(QStringLiteral("t")), kv::FormatStr(5005, QStringLiteral("t")));
    Enter(QStringLiteral("F"));
    // The turned direction may be typed in place of the click. From A to F is 90 degrees, and less
    // 45 this gives the 45 reported.
    Enter(QStringLiteral("\\A;F\\-45"));
    // The same probe has the piece's answer as input 0, so this one is input 1.
    EXPECT_EQ(parent->GetInputs().value(1), QStringLiteral("\\A;F\\-45"));
    EXPECT_TRUE(host.output.contains(QStringLiteral("\\A;F\\-45 = 45.000000")));
}

TEST_F(MeasureTest, EscAtAnyStepKeepsTheAlgorithm)
{
    const int rows = alg.GetNumRecords();
    const QString before = alg.GetOperandAt(1);
    host.insertMode = 1;
    alg.SetCurrentLine(1);
    // The first pass cancels before any input, the second after one point has been taken.
    for (int steps = 0; steps < 2; ++steps) {
        interp.StartMasterDistance(nullptr);
        if (steps > 0)
            Enter(QStringLiteral("A"));
        interp.CancelMaster();
        EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    }
    EXPECT_EQ(alg.GetNumRecords(), rows);
    // Insert mode would lengthen the text of row 1 without adding a row, so the number of rows
    // alone would not show a change.
    EXPECT_EQ(alg.GetOperandAt(1), before);
}

} // namespace
