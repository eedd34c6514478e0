// The shared master behaviour through a probe master: reset, stop, steps,
// completing, the hand-over of a child's result and the insert mode.

#include "mastertestkit.h"

#include "geometry/drawparams.h"
#include "masters/masterexception.h"
#include "masters/masteroperator.h"
#include "platform/strings.h"
#include "settings/operatordefinition.h"

namespace {

using kvtest::MastersFixture;

using kvtest::ProbeMaster;

class MasterBaseTest : public MastersFixture
{
protected:
    // The probe is moved into the interpreter, so the returned pointer is only borrowed and must
    // not be used once the master has ended. With attach the probe starts as a child over the
    // active master.
    ProbeMaster* StartProbe(bool attach = false)
    {
        auto probe = std::make_unique<ProbeMaster>(interp, &doc, &host);
        auto* p = probe.get();
        interp.InstallMaster(std::move(probe), attach);
        p->Reset();
        return p;
    }
};

TEST_F(MasterBaseTest, ResetStopAndSteps)
{
    ProbeMaster* m = StartProbe();
    EXPECT_EQ(m->GetPickMode(), 18);
    EXPECT_EQ(host.readOnly, 0);
    EXPECT_EQ(host.indicator, 1);
    EXPECT_FALSE(m->IsBusy());

    // The position belongs to one input: once "x" is accepted it no longer counts as valid. The
    // prompt and typed text set here are what the last step back below must bring back.
    m->SetMousePoint(1, 2);
    host.ShowPrompt(QStringLiteral("first"));
    host.AppendToInputLine(QStringLiteral("x"));
    m->AcceptInput(QStringLiteral("x"));
    EXPECT_FALSE(m->IsMousePointValid());
    m->AcceptInput(QStringLiteral("y"));
    EXPECT_EQ(m->GetInputs(), (QStringList{"x", "y"}));
    EXPECT_TRUE(m->IsBusy());
    // A refused input leaves the master as it was.
    EXPECT_THROW(m->AcceptInput(QStringLiteral("bad")), CICMasterException);
    EXPECT_EQ(m->GetInputCount(), 2);

    // Each step back shows the step of the input it takes back, however
    // many come in a row; the refused input left no step of its own.
    host.AppendToInputLine(QStringLiteral("typed"));
    m->AcceptInput(QStringLiteral("z"));
    // Newest input first. Taking back "z" gives the prompt "step 2" and the text typed before it;
    // "y" had an empty line; "x" returns to "first" and to pick mode 18, the one set by Reset.
    const struct
    {
        const char* prompt;
        const char* typed;
        int pickMode;
    } steps[] = {{"step 2", "typed", 5}, {"step 1", "", 5}, {"first", "x", 18}};
    for (const auto& step : steps) {
        m->StepBack();
        EXPECT_EQ(host.prompt, QString::fromUtf8(step.prompt));
        EXPECT_EQ(host.typed, QString::fromUtf8(step.typed));
        EXPECT_EQ(m->GetPickMode(), step.pickMode);
    }
    EXPECT_TRUE(m->GetInputs().isEmpty());
    EXPECT_EQ(m->shown, 3);

    // Stop reverses the host state checked after Reset: read-only goes from 0 to 1, the indicator
    // from 1 to 0.
    m->Stop();
    EXPECT_EQ(host.GetLastOutputLine(), QStringLiteral("Отмена"));
    EXPECT_EQ(host.readOnly, 1);
    EXPECT_EQ(host.indicator, 0);
    EXPECT_EQ(m->GetPickMode(), 1);
    EXPECT_EQ(m->GetInputCount(), 0);
    ASSERT_FALSE(host.draftMessages.empty());
    EXPECT_EQ(host.draftMessages.back(), (std::vector<int>{1046, 0, -1}));

    // With no input and no parent a step back changes nothing.
    m->Reset();
    // The mouse position is the exception: it is dropped even when there is no input to take back.
    m->SetMousePoint(1, 2);
    m->StepBack();
    EXPECT_FALSE(m->IsMousePointValid());
    EXPECT_EQ(interp.GetActiveMaster(), m);
}

TEST_F(MasterBaseTest, EarlyCompleteIsRefusedAndCompleteEnds)
{
    ProbeMaster* m = StartProbe();
    m->AcceptInput(QStringLiteral("x"));
    // Kept for comparison: the refused Complete must leave prompt, inputs and pick mode as they
    // were after "x".
    const QString prompt = host.prompt;
    try {
        m->Complete();
        FAIL() << "completed";
    } catch (const CICMasterException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::LoadStr(5216));
        EXPECT_TRUE(e.GetErrorMessage().startsWith(QStringLiteral("Невозможно завершить мастер.")));
    }
    EXPECT_EQ(m->GetInputs(), QStringList{"x"});
    EXPECT_EQ(host.prompt, prompt);
    EXPECT_EQ(m->GetPickMode(), 5);
    EXPECT_EQ(interp.GetActiveMaster(), m);

    m->complete = 1;
    // Completing removes the master from the interpreter, so the checks that follow ask the
    // interpreter and the host, not m.
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(host.GetLastOutputLine(), QStringLiteral("Отмена"));
    EXPECT_EQ(host.indicator, 0);
}

TEST_F(MasterBaseTest, InsertModeAppendsToTheCurrentOperand)
{
    ProbeMaster* m = StartProbe();
    // Row 3 holds the segment "s A B". With insert mode off the call leaves it alone; with it on,
    // a space and the name are added at the end.
    alg.SetCurrentLine(3);
    m->InsertIntoCurrentRow(QStringLiteral("A"));
    EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("s A B"));
    host.insertMode = 1;
    m->InsertIntoCurrentRow(QStringLiteral("A"));
    EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("s A B A"));
    // A child never writes into the row.
    ProbeMaster* child = StartProbe(true);
    // Insert mode is still on here, so only being attached keeps the child from writing.
    child->InsertIntoCurrentRow(QStringLiteral("C"));
    EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("s A B A"));
}

// An operator master for "Отрезок" waiting at its first point, with a child
// probe started over it.
class HandOverTest : public MasterBaseTest
{
protected:
    void SetUp() override
    {
        MasterBaseTest::SetUp();
        // Must be set before the master starts: the name then counts as already given, hence the
        // one input below, and the first point is the current operand.
        params.m_bSkipNameInMaster = 1;
        interp.StartOperatorMaster(SEGMENT);
        parent = dynamic_cast<CICMasterOperator*>(interp.GetActiveMaster());
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(parent->GetInputCount(), 1);
        // Typed text, prompt and last output line are taken before the child starts, as the state
        // the parent must get back. The child then shows its own prompt so that a restored one can
        // be told apart.
        host.AppendToInputLine(QStringLiteral("typed "));
        parentPrompt = host.prompt;
        // The tests switch the flags of this operand in place, hence the cast.
        node = const_cast<CICOperandDefinition*>(parent->GetCurrentOperand());
        parentLastLine = host.GetLastOutputLine();
        child = StartProbe(true);
        host.ShowPrompt(QStringLiteral("child"));
    }
    CICMasterOperator* parent = nullptr;
    CICOperandDefinition* node = nullptr;
    ProbeMaster* child = nullptr;
    QString parentPrompt;
    QString parentLastLine;
};

TEST_F(HandOverTest, ResultByFlags)
{
    struct Case
    {
        // bare makes the result replace the typed text instead of following it; atOnce enters it
        // as the parent's next input without waiting for Enter.
        int bare, atOnce;
        QString result, typed;
        int inputs;
    };
    // With "typed " on the line, result "A" gives "typed A", or just "A" when bare, and an empty
    // result leaves the line alone. The atOnce case stays last because it moves the parent past
    // the operand that node points to.
    const Case cases[] = {
        {0, 0, "A", "typed A", 1},
        {1, 0, "A", "A", 1},
        {0, 0, "", "typed ", 1},
        {1, 1, "A", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.toStdString() + " " + std::to_string(c.bare) + std::to_string(c.atOnce));
        // Set while the child is already running, so the flags have to be read at the hand-over,
        // not when the child starts.
        node->m_nReplaceListValue = c.bare;
        node->m_nAutoStepList = c.atOnce;
        child->SetResultText(c.result);
        child->Finish();
        EXPECT_EQ(interp.GetActiveMaster(), parent);
        EXPECT_EQ(parent->GetInputCount(), c.inputs);
        if (c.inputs == 1) {
            EXPECT_EQ(host.prompt, parentPrompt);
            EXPECT_EQ(host.typed, c.typed);
        } else {
            EXPECT_EQ(parent->GetInputs().back(), QStringLiteral("A"));
        }
        // Finish has ended the child, so each further case needs a new one over the same parent,
        // with prompt and typed text put back first.
        if (&c != &cases[std::size(cases) - 1]) {
            host.ShowPrompt(parentPrompt);
            host.AppendToInputLine(QStringLiteral("typed "));
            child = StartProbe(true);
        }
    }
}

TEST_F(HandOverTest, StepBackWithoutInputReturnsToTheParent)
{
    host.AddOutputLine(QStringLiteral("child line"));
    // What the child owns goes with it; its parent stays.
    doc.draftView = 1;
    child->AddPointMark(0, 0, nullptr, 0);
    // Makes sure there is a mark to clean up before the step back ends the child.
    EXPECT_FALSE(child->GetTempObjects().empty());
    child->SetOwnDrawParams(std::make_unique<CICDrawParams>());
    child->SetChild(1);
    // A non-zero state, so that the 0 expected afterwards shows the return to the parent cleared
    // it.
    parent->SetInputState(1);
    child->StepBack();
    EXPECT_EQ(interp.GetActiveMaster(), parent);
    EXPECT_EQ(host.prompt, parentPrompt);
    EXPECT_EQ(host.typed, QStringLiteral("typed "));
    EXPECT_EQ(parent->GetInputState(), 0);
    EXPECT_EQ(host.GetLastOutputLine(), parentLastLine);
    // Without this difference the check above would pass even if the child's line had stayed in
    // the output.
    EXPECT_NE(parentLastLine, QStringLiteral("child line"));
}

} // namespace
