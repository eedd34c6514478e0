// The operator master's sub-questions for objects with a qualifier, the
// closing and shortcut rules of single operators and the direction
// choosers it starts, on a triangle A (0,0) B (300,0) C (0,400) with sides
// ab, bc, ca and the piece Т over it.

#include "mastertestkit.h"

#include "masters/masterexception.h"
#include "masters/masteroperator.h"
#include "platform/strings.h"
#include "settings/optionflags.h"

#include <cmath>

namespace {

enum : int {
    SMOOTH_LINE = 1004,
    DELETE_OBJECTS = 1021,
    PIECE = 1026,
    GRAIN_LINE = 1037,
    POSTPONE = 1150,
    PERPENDICULAR = 1153,
    TURN = 1156,
    MIRROR = 1157,
};

// A child the operator master starts: what it was started with.
class ChildProbe : public kvtest::ProbeMaster
{
public:
    ChildProbe(CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, QString name,
               CICMasterArgs args)
        : ProbeMaster(in, doc, host), name(std::move(name)), args(std::move(args))
    {
    }
    QString GetClassName() const override { return name; }
    void SetLineObject(CICDraftObject* object) override { line = object; }
    void SetText(const QString& t) override { text = t; }
    QString name;
    CICMasterArgs args;
    CICDraftObject* line = nullptr;
    QString text;
};

class MasterRulesTest : public kvtest::MastersFixture
{
protected:
    void SetUp() override
    {
        MastersFixture::SetUp();
        for (const char* name :
             {"CICMasterTwoPointsOnLine", "CICMasterStraightDirection", "CICMasterAngleDirection", "CICMasterSeamAngle"})
            factory.Register(QString::fromUtf8(name), [name](CICInterpretator& in, CICInterpreterDocument* d,
                                                             CICMasterHost* h, const CICMasterArgs& a) {
                return std::make_unique<ChildProbe>(in, d, h, QString::fromUtf8(name), a);
            });
        kv::test::FillAlgorithm(alg, {{SHEET, "Л 2000 2000"},
                                      {POINT, "A - 0 0"},
                                      {POINT, "B - 300 0"},
                                      {POINT, "C - 0 400"},
                                      {SEGMENT, "ab A B"},
                                      {SEGMENT, "bc B C"},
                                      {SEGMENT, "ca C A"},
                                      {PIECE, "Т A ab B bc C ca"},
                                      {0, QString()}});
        run.RunToLine(-1);
        alg.SetCurrentLine(8);
        params.m_bSkipNameInMaster = 1;
    }
    CICMasterOperator* Start(int id)
    {
        interp.StartOperatorMaster(id);
        return dynamic_cast<CICMasterOperator*>(interp.GetActiveMaster());
    }
    void Enter(const QString& text) { interp.PassTextToActiveMaster(text); }
    ChildProbe* Child() { return dynamic_cast<ChildProbe*>(interp.GetActiveMaster()); }
    QString Prompt(unsigned id) { return kv::LoadStr(id) + QLatin1Char(':'); }
    // The message of the error the text raises; empty when none.
    QString Refused(const QString& text)
    {
        try {
            Enter(text);
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }
};

TEST_F(MasterRulesTest, SmoothLinePointAsksForItsAngle)
{
    CICMasterOperator* m = Start(SMOOTH_LINE);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 1);
    const QString name = m->GetInputs().front();
    EXPECT_EQ(m->GetPickMode(), 14);

    Enter(QStringLiteral("A"));
    EXPECT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetInputState(), 2);
    EXPECT_EQ(m->GetPickMode(), 4);
    EXPECT_EQ(host.prompt, Prompt(16990));
    EXPECT_EQ(m->IsBusy(), false);
    Enter(QStringLiteral("30"));
    ASSERT_EQ(m->GetInputCount(), 2);
    EXPECT_EQ(m->GetInputs()[1], QStringLiteral("A(30)"));
    EXPECT_EQ(m->GetInputState(), 0);

    // A step back out of the question asks for the point again.
    Enter(QStringLiteral("C"));
    m->StepBack();
    EXPECT_EQ(m->GetInputState(), 0);
    EXPECT_EQ(host.typed, QStringLiteral("C"));
    EXPECT_EQ(m->GetPickMode(), 14);

    // The next point with no angle; F10 writes it with the pending point.
    Enter(QStringLiteral("B"));
    EXPECT_EQ(m->GetInputState(), 2);
    EXPECT_EQ(m->IsComplete(), 1);
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperatorIdAt(8), SMOOTH_LINE);
    EXPECT_EQ(alg.GetOperandAt(8), name + QStringLiteral(" A(30) B"));
}

TEST_F(MasterRulesTest, SubQuestionErrorsRestoreTheOperand)
{
    CICMasterOperator* m = Start(SMOOTH_LINE);
    ASSERT_NE(m, nullptr);
    const QString pointPrompt = host.prompt;
    // An unknown object is refused before any question.
    EXPECT_EQ(Refused(QStringLiteral("Z")), kv::FormatStr(5004, QStringLiteral("Z")));
    EXPECT_EQ(m->GetInputState(), 0);
    EXPECT_EQ(m->GetPickMode(), 14);

    Enter(QStringLiteral("A"));
    ASSERT_EQ(m->GetInputState(), 2);
    EXPECT_FALSE(Refused(QStringLiteral("nonsense+")).isEmpty());
    EXPECT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetInputState(), 0);
    EXPECT_EQ(host.prompt, pointPrompt);
    EXPECT_EQ(host.typed, QStringLiteral("A"));
    EXPECT_EQ(m->GetPickMode(), 14);
}

TEST_F(MasterRulesTest, LinePartsComeFromTheTwoPointsMaster)
{
    struct Case
    {
        int ctrl, withoutCtrlOption, child;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
    for (const Case& c : cases) {
        params.m_dwOptions1 = c.withoutCtrlOption ? (params.m_dwOptions1 | kv::opt::ADD_SMOOTH_PART_WITHOUT_CTRL)
                                                  : (params.m_dwOptions1 & ~uint32_t(kv::opt::ADD_SMOOTH_PART_WITHOUT_CTRL));
        CICMasterOperator* m = Start(SMOOTH_LINE);
        ASSERT_NE(m, nullptr);
        doc.ctrl = c.ctrl;
        host.typed.clear();
        Enter(QStringLiteral("ab"));
        doc.ctrl = 0;
        if (!c.child) {
            EXPECT_EQ(interp.GetActiveMaster(), m) << c.ctrl << c.withoutCtrlOption;
            EXPECT_EQ(m->GetInputCount(), 2);
            interp.CancelMaster();
            continue;
        }
        ChildProbe* child = Child();
        ASSERT_NE(child, nullptr) << c.ctrl << c.withoutCtrlOption;
        EXPECT_EQ(child->name, QStringLiteral("CICMasterTwoPointsOnLine"));
        EXPECT_EQ(child->line, draft.FindObject(QStringLiteral("ab")));
        EXPECT_EQ(child->GetChild(), 1);
        EXPECT_EQ(m->GetInputState(), 1);
        EXPECT_EQ(m->GetPickMode(), 8);
        EXPECT_EQ(m->GetPendingText(), QStringLiteral("ab"));
        // Stepped back before any input: the operator master asks again.
        child->StepBack();
        EXPECT_EQ(interp.GetActiveMaster(), m);
        EXPECT_EQ(m->GetInputState(), 0);
        interp.CancelMaster();
    }
}

TEST_F(MasterRulesTest, TheChildsAnswerReplacesThePendingLine)
{
    CICMasterOperator* m = Start(SMOOTH_LINE);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    Enter(QString());
    m->SetAlternativePick(1);
    Enter(QStringLiteral("ab"));
    ChildProbe* child = Child();
    ASSERT_NE(child, nullptr);
    child->SetResultText(QStringLiteral("ab(A;B)"));
    child->Finish();
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_TRUE(host.typed.endsWith(QStringLiteral("ab(A;B)")));
    // Nothing typed: the answer stays the line as the child gave it.
    Enter(QStringLiteral("ab(A;B)"));
    EXPECT_EQ(m->GetInputState(), 0);
    ASSERT_EQ(m->GetInputCount(), 3);
    EXPECT_EQ(m->GetInputs()[2], QStringLiteral("ab(A;B)"));
}

TEST_F(MasterRulesTest, PieceToDeleteAsksWhetherItsPointsGoToo)
{
    CICMasterOperator* m = Start(DELETE_OBJECTS);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(Refused(QStringLiteral("Т")), QString());
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(m->GetInputState(), 2);
    EXPECT_EQ(m->GetPickMode(), 3);
    EXPECT_EQ(host.prompt, Prompt(16622));
    ASSERT_EQ(Refused(QStringLiteral("+")), QString());
    ASSERT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetInputs()[0], QStringLiteral("Т(+)"));
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperandAt(8), QStringLiteral("Т(+)"));
}

TEST_F(MasterRulesTest, ClosingAndShortcutRulesWriteTheRow)
{
    struct Case
    {
        int op;
        std::vector<const char*> inputs;
        const char* row;
        int ctrl;   // the plain operator master, not the piece master
    };
    params.m_bSkipNameInMaster = 0;
    const Case cases[] = {
        // Back at the first point: the piece is closed.
        {PIECE, {"Т2", "A", "ab", "B", "bc", "C", "ca", "A"}, "Т2 A ab B bc C ca ", 0},
        // One grain line and no more.
        {GRAIN_LINE, {"Т", "A", "B"}, "Т A B", 1},
    };
    int line = 8;
    for (const Case& c : cases) {
        alg.SetCurrentLine(line);
        doc.ctrl = c.ctrl;
        CICMasterOperator* m = Start(c.op);
        doc.ctrl = 0;
        ASSERT_NE(m, nullptr) << c.op;
        host.typed.clear();
        for (const char* input : c.inputs) {
            ASSERT_EQ(interp.GetActiveMaster(), m) << c.op << " " << input;
            host.typed.clear();
            Enter(QString::fromUtf8(input));
        }
        EXPECT_NE(interp.GetActiveMaster(), m) << c.op;
        EXPECT_EQ(alg.GetOperatorIdAt(line), c.op);
        EXPECT_EQ(alg.GetOperandAt(line), QString::fromUtf8(c.row));
        interp.DeleteActiveMaster();
        ++line;
    }
}

TEST_F(MasterRulesTest, PostponeEndsAtTheDistanceWithoutTheLineOption)
{
    params.m_dwOptions1 |= kv::opt::POSTPONE_MASTER_WITHOUT_LINE;
    params.m_bSkipNameInMaster = 0;
    CICMasterOperator* m = Start(POSTPONE);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    // Its direction chooser starts at the point, with no base.
    ChildProbe* chooser = Child();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->name, QStringLiteral("CICMasterStraightDirection"));
    EXPECT_EQ(chooser->args.object, draft.FindObject(QStringLiteral("A")));
    EXPECT_EQ(chooser->args.numbers, (std::vector<double>{0.0, 0.0}));
    chooser->SetResultText(QStringLiteral("ВПРАВО"));
    chooser->Finish();
    ASSERT_EQ(interp.GetActiveMaster(), m);
    Enter(QStringLiteral("ВПРАВО"));
    Enter(QStringLiteral("50"));
    // The new point ends the row; no line is asked for.
    Enter(QStringLiteral("X"));
    EXPECT_NE(interp.GetActiveMaster(), m);
    EXPECT_EQ(alg.GetOperandAt(8), QStringLiteral("A ВПРАВО 50 X"));
}

TEST_F(MasterRulesTest, DirectionChoosersGetTheirBase)
{
    CICMasterOperator* m = Start(PERPENDICULAR);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("C"));
    EXPECT_EQ(interp.GetActiveMaster(), m);
    Enter(QStringLiteral("ab"));
    ChildProbe* chooser = Child();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->name, QStringLiteral("CICMasterStraightDirection"));
    EXPECT_EQ(chooser->args.object, draft.FindObject(QStringLiteral("C")));
    ASSERT_EQ(chooser->args.numbers.size(), 2u);
    // From C down to its foot on ab.
    EXPECT_NEAR(chooser->args.numbers[0], -M_PI / 2.0, 1e-9);
    EXPECT_EQ(chooser->args.numbers[1], 1.0);
    interp.CancelMaster();

    m = Start(TURN);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    chooser = Child();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->name, QStringLiteral("CICMasterAngleDirection"));
    EXPECT_EQ(chooser->args.object, draft.FindObject(QStringLiteral("A")));
}

TEST_F(MasterRulesTest, MirroringAPointOfTheAxisIsRefused)
{
    CICMasterOperator* m = Start(MIRROR);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("ab"));
    Enter(QStringLiteral("0"));
    EXPECT_EQ(Refused(QStringLiteral("A")), kv::FormatStr(16983, QStringLiteral("A"), QStringLiteral("ab")));
    EXPECT_EQ(m->GetInputCount(), 2);
    EXPECT_EQ(Refused(QStringLiteral("C")), QString());
    EXPECT_EQ(m->GetInputCount(), 3);
}

} // namespace
