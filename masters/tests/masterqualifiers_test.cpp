// The section of a line between two points, the alignment of a point, and
// the seam corner qualifier: their answers alone, under a parent, and
// handed to the operator master that writes and runs the row.

#include "inputmasterkit.h"

#include "masters/masterqualifiers.h"

namespace {

using kvtest::InputMastersTest;
using kvtest::ProbeMaster;

// The qualifier tests put a probe master under the qualifier as its parent, type answers, and read
// the finished text back from the parent's inputs. When a qualifier ends, the parent becomes the
// active master again, so checks on the active master tell a finished answer from one still
// waiting. Two tests leave the probe out: one lets a real operator master take the section, the
// other has no parent, so the text goes into the algorithm row.
class QualifierTest : public InputMastersTest
{
protected:
    CICDraftObject* Object(const char* name) { return draft.FindObject(QString::fromUtf8(name)); }
};

// A refused answer must leave the master as it was. After three refusals the input count is still
// 0, and D is then taken as the first point.
TEST_F(QualifierTest, SectionPointsMustLieOnTheLine)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterTwoPointsOnLine(Object("s"), 0, 0);
    auto* m = Active<CICMasterTwoPointsOnLine>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetPickMode(), 2);
    EXPECT_EQ(host.prompt, kv::LoadStr(16601));
    // 12.0 away is on the line; 12.5 away is not; a line is no point.
    EXPECT_EQ(Refused(QStringLiteral("E")), kv::FormatStr(5031, QStringLiteral("E"), QStringLiteral("s")));
    EXPECT_EQ(Refused(QStringLiteral("t")), kv::FormatStr(5005, QStringLiteral("t")));
    EXPECT_EQ(Refused(QStringLiteral("Z")), kv::FormatStr(5215, QStringLiteral("Z")));
    EXPECT_EQ(m->GetInputCount(), 0);
    Enter(QStringLiteral("D"));
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(host.prompt, kv::LoadStr(16602));
    // The second point is checked against the line just like the first, and the refusal names both
    // the point and the line.
    EXPECT_EQ(Refused(QStringLiteral("F")), kv::FormatStr(5031, QStringLiteral("F"), QStringLiteral("s")));
    Enter(QStringLiteral("B"));
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    // The points keep the order in which they were typed, so D then B gives s(D;B).
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("s(D;B)")});
    EXPECT_TRUE(host.output.contains(QStringLiteral("D;B")));
}

TEST_F(QualifierTest, EnterOnAnEmptyLineAnswersTheWholeLine)
{
    // Step 0 sends the empty line at the first prompt, step 1 after A was taken. In both the
    // answer is the bare name s, so a first point already given is dropped.
    for (int step = 0; step < 2; ++step) {
        ProbeMaster* parent = StartProbe();
        interp.StartMasterTwoPointsOnLine(Object("s"), 0, 0);
        if (step == 1)
            Enter(QStringLiteral("A"));
        Enter(QString());
        EXPECT_EQ(interp.GetActiveMaster(), parent) << step;
        EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("s")}) << step;
        // Removes the probe, so the next step starts with a new parent whose inputs are empty.
        interp.DeleteActiveMaster();
    }
}

// With 1 as the second argument the same master qualifies a point by a line and a point or shift.
// The third argument changes the first prompt: 1 gives text 19030, 0 gives 19028.
TEST_F(QualifierTest, AlignmentTakesALineOrDashAndAPointOrShift)
{
    ProbeMaster* parent = StartProbe();
    interp.StartMasterTwoPointsOnLine(Object("A"), 1, 1);
    EXPECT_EQ(host.prompt, kv::LoadStr(19030));
    Enter(QStringLiteral("-"));
    EXPECT_EQ(host.prompt, kv::LoadStr(19031));
    // A shift of zero is refused, while 10 is accepted below and becomes A(-;10).
    EXPECT_EQ(Refused(QStringLiteral("0")), kv::FormatStr(5084, QStringLiteral("0")));
    Enter(QStringLiteral("10"));
    EXPECT_EQ(parent->GetInputs(), QStringList{QStringLiteral("A(-;10)")});

    // Along a line through the point: a point on that line.
    interp.StartMasterTwoPointsOnLine(Object("A"), 1, 0);
    EXPECT_EQ(host.prompt, kv::LoadStr(19028));
    // The first answer must be a line or a dash, so the point A is refused here even though it
    // exists.
    EXPECT_EQ(Refused(QStringLiteral("A")), kv::FormatStr(5007, QStringLiteral("A")));
    Enter(QStringLiteral("t"));
    EXPECT_EQ(Refused(QStringLiteral("B")), kv::FormatStr(5031, QStringLiteral("B"), QStringLiteral("t")));
    Enter(QStringLiteral("F"));
    // The same probe is still the parent. Its input 0 holds A(-;10) from the first half, so this
    // answer is at index 1.
    EXPECT_EQ(parent->GetInputs().value(1), QStringLiteral("A(t;F)"));
}

TEST_F(QualifierTest, OperatorMasterGetsTheSectionAndTheRowRuns)
{
    params.m_bSkipNameInMaster = 1;
    const int row = alg.GetCurrentLine();
    CICMasterOperator* m = Start(1004);   // "Плавная линия"
    ASSERT_NE(m, nullptr);
    // The name is already among the inputs before anything is typed. It is kept here because the
    // finished row and the new draft object are checked against it.
    const QString name = m->GetInputs().value(0);
    Enter(QStringLiteral("F"));
    // The empty line adds no input of its own: the name is input 0, F is input 1 and the section
    // comes in as input 2.
    Enter(QString());
    // Must be set before the line is entered. With it, typing s opens the section master on top of
    // the operator master.
    m->SetAlternativePick(1);   // the line picked with Ctrl
    Enter(QStringLiteral("s"));
    ASSERT_NE(Active<CICMasterTwoPointsOnLine>(), nullptr);
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("C"));
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(m->GetInputs().value(2), QStringLiteral("s(A;C)"));
    // The operator master is still waiting after the section, so it has to be completed before the
    // row is written and run.
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperandAt(row), name + QStringLiteral(" F s(A;C)"));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
    EXPECT_NE(draft.FindObject(name), nullptr);
}

// With no parent to take the answer, the section is added after the text of the current row, and
// no master stays active.
TEST_F(QualifierTest, SectionWithoutParentGoesIntoTheCurrentRowInInsertMode)
{
    host.insertMode = 1;
    alg.SetCurrentLine(1);
    interp.StartMasterTwoPointsOnLine(Object("s"), 0, 0);
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("C"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperandAt(1), QStringLiteral("A - 0 0 s(A;C)"));
}

TEST_F(QualifierTest, SeamCornerAnswers)
{
    struct Case
    {
        // The button is one more than K, because 0 stands for Cancel. Button 7 is K = 6, and the
        // value 3 then gives P(c;6;3).
        int button;
        std::vector<const char*> inputs;
        const char* answer;
    };
    const Case cases[] = {
        {0, {}, "P"},                          // Cancel
        {21, {}, "P(п;0)"},                     // K = 20
        {26, {}, "P"},                          // K = 25
        {1, {}, "P(c;0)"},
        {7, {"3"}, "P(c;6;3)"},
        {22, {"5", "7"}, "P(5;7)"},             // K = 21: the offsets only
        {23, {"1", "2"}, "P(c;22;1;2)"},
        {24, {"s"}, "P(c;23;s)"},
    };
    for (const Case& c : cases) {
        ProbeMaster* parent = StartProbe();
        // The choice has to be in place before the master starts: the cases without inputs are
        // answered by the start alone, with nothing typed.
        host.seamButton = c.button;
        interp.StartMasterSeamAngle(QStringLiteral("P"));
        for (const char* input : c.inputs)
            Enter(QString::fromUtf8(input));
        EXPECT_EQ(interp.GetActiveMaster(), parent) << c.button;
        EXPECT_EQ(parent->GetInputs(), QStringList{QString::fromUtf8(c.answer)}) << c.button;
        interp.DeleteActiveMaster();
    }
}

TEST_F(QualifierTest, SeamCornerRefusesWhatItCannotUse)
{
    StartProbe();
    host.seamButton = 7;   // K = 6: a value
    interp.StartMasterSeamAngle(QStringLiteral("P"));
    auto* m = Active<CICMasterSeamAngle>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetPickMode(), 3);
    // Text that gives no value is refused, and the master goes on waiting with the same choice.
    EXPECT_FALSE(Refused(QStringLiteral("нет")).isEmpty());
    EXPECT_EQ(interp.GetActiveMaster(), m);
    interp.CancelMaster();

    StartProbe();
    host.seamButton = 17;   // K = 16: an inner point, then a point of a piece
    interp.StartMasterSeamAngle(QStringLiteral("P"));
    EXPECT_EQ(Refused(QStringLiteral("s")), kv::FormatStr(5005, QStringLiteral("s")));
    Enter(QStringLiteral("C"));
    // A is a point of the draft, but that is not enough for the second answer, which needs a point
    // of a piece. The refusal keeps the master active.
    EXPECT_EQ(Refused(QStringLiteral("A")), kv::FormatStr(5059, QStringLiteral("A")));
    EXPECT_NE(Active<CICMasterSeamAngle>(), nullptr);
}

} // namespace

namespace {

using kvtest::InputMastersTest;

// Alignment points of a copy by points: each picked point asks for its
// line of alignment and a second point or shift, the second one "to which".
TEST_F(InputMastersTest, AlignmentPointsOfAnOperatorComeFromTheirMaster)
{
    CICMasterOperator* m = Start(1075);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    ASSERT_NE(Active<CICMasterTwoPointsOnLine>(), nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(19028));
    Enter(QStringLiteral("t"));
    Enter(QStringLiteral("F"));
    ASSERT_EQ(interp.GetActiveMaster(), m);
    // The second point runs the same master with another prompt, 19030 in place of 19028, and here
    // a dash is accepted as the line.
    Enter(QStringLiteral("B"));
    ASSERT_NE(Active<CICMasterTwoPointsOnLine>(), nullptr);
    EXPECT_EQ(host.prompt, kv::LoadStr(19030));
    Enter(QStringLiteral("-"));
    // A copy takes no shift: the operator refuses it and asks the point again.
    EXPECT_FALSE(Refused(QStringLiteral("20")).isEmpty());
    ASSERT_EQ(interp.GetActiveMaster(), m);
    // Only the first alignment is left. B and its dash are dropped together with the shift, so
    // both have to be typed again below.
    EXPECT_EQ(m->GetInputState(), 0);
    EXPECT_EQ(m->GetInputCount(), 1);
    Enter(QStringLiteral("B"));
    Enter(QStringLiteral("-"));
    Enter(QStringLiteral("C"));
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(m->GetInputs().mid(0, 2), (QStringList{QStringLiteral("A(t;F)"), QStringLiteral("B(-;C)")}));
}

} // namespace
