// The operator master's sub-questions for objects with a qualifier, the
// closing and shortcut rules of single operators and the direction
// choosers it starts, the piece search and the point marks, on a triangle
// A (0,0) B (300,0) C (0,400) with sides ab, bc, ca, the piece Т over it,
// P inside it and F far away.

#include "mastertestkit.h"

#include "draft/draftobject.h"
#include "geometry/geomsegment.h"
#include "masters/masterexception.h"
#include "masters/masteroperator.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/optionflags.h"

#include <QImage>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Operator ids as a row stores them: Start hands one to the interpreter, and GetOperatorIdAt gives
// the same number back once the row is written. Other ids stand as bare literals in the tests that
// use them.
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
    // Inside the parentheses of the initialisers the bare names mean the parameters, so both are
    // moved into the members. After that the parameters are spent, which is why the body must not
    // read them.
    ChildProbe(CICInterpretator& in, CICInterpreterDocument* doc, CICMasterHost* host, QString name,
               CICMasterArgs args)
        : ProbeMaster(in, doc, host), name(std::move(name)), args(std::move(args))
    {
    }
    QString GetClassName() const override { return name; }
    // Keeps the pointer as given, so a test can compare it with what draft.FindObject returns. The
    // probe does not own the object.
    void SetLineObject(CICDraftObject* object) override { line = object; }
    void SetText(const QString& t) override { text = t; }
    QString name;
    CICMasterArgs args;
    CICDraftObject* line = nullptr;
    QString text;
};

// Fixture whose direction, two-points and seam-angle masters are replaced by ChildProbe. A test
// can then see when the operator master hands over and with what arguments, and can dictate the
// child's answer with SetResultText and Finish.
class MasterRulesTest : public kvtest::MastersFixture
{
protected:
    // Build lays ten rows of its own, 0 to 9, so without extra rows index 10 is the empty closing
    // row, where a finished master is expected to write. With one extra row, 10 is that row and
    // the closing one moves to 11.
    enum : int { ROW = 10 };
    void SetUp() override
    {
        MastersFixture::SetUp();
        // This comes after the base SetUp, which fills the same factory, so that these four names
        // lead to probes. The lambda copies only the pointer; it points to a string literal and
        // therefore stays valid after the loop ends.
        for (const char* name :
             {"CICMasterTwoPointsOnLine", "CICMasterStraightDirection", "CICMasterAngleDirection", "CICMasterSeamAngle"})
            factory.Register(QString::fromUtf8(name), [name](CICInterpretator& in, CICInterpreterDocument* d,
                                                             CICMasterHost* h, const CICMasterArgs& a) {
                return std::make_unique<ChildProbe>(in, d, h, QString::fromUtf8(name), a);
            });
        Build({});
        // With this set, an operator that begins with the name of its new object takes a suggested
        // one itself, so a smooth line already has one input right after Start. Tests that type
        // the name set it back to 0.
        params.m_bSkipNameInMaster = 1;
    }
    // Lays the common rows, then the extra ones, then an empty closing row, and may be called
    // again within a test. The cursor ends on ROW whatever was added, so a test that wants to
    // write after an extra row must move to ROW + 1 itself.
    void Build(const kv::test::Rows& extra)
    {
        kv::test::Rows rows = {{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"},         {POINT, "B - 300 0"},
                               {POINT, "C - 0 400"},   {SEGMENT, "ab A B"},        {SEGMENT, "bc B C"},
                               {SEGMENT, "ca C A"},    {PIECE, "Т A ab B bc C ca"}, {POINT, "P - 50 50"},
                               {POINT, "F - 1000 1000"}};
        rows.insert(rows.end(), extra.begin(), extra.end());
        rows.push_back({0, QString()});
        kv::test::FillAlgorithm(alg, rows);
        // The rows are run before any master starts, because the tests and the masters look their
        // objects up by name in the draft.
        run.RunToLine(-1);
        alg.SetCurrentLine(ROW);
    }
    // Returns null when the active master is not an operator master, so callers check before use.
    // The piece master passes the cast as well. The interpreter owns the object: once the master
    // has ended, the pointer is good only for comparing with GetActiveMaster.
    CICMasterOperator* Start(int id)
    {
        interp.StartOperatorMaster(id);
        return dynamic_cast<CICMasterOperator*>(interp.GetActiveMaster());
    }
    // Null when the active master is no probe, for example while the operator master itself is
    // still asking. Tests use this to tell whether a child was started.
    ChildProbe* Child() { return dynamic_cast<ChildProbe*>(interp.GetActiveMaster()); }
    QString Prompt(unsigned id) { return kv::LoadStr(id) + QLatin1Char(':'); }
};

TEST_F(MasterRulesTest, SmoothLinePointAsksForItsAngle)
{
    CICMasterOperator* m = Start(SMOOTH_LINE);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 1);
    // The suggested name is copied now, because the master is gone by the time the written row is
    // compared at the end.
    const QString name = m->GetInputs().front();
    EXPECT_EQ(m->GetPickMode(), 14);

    Enter(QStringLiteral("A"));
    // A is held as pending while its angle is asked, so the count stays at 1, the name alone.
    // Input state 2 marks the open question, and the pick mode changes from 14 to 4 with it.
    EXPECT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetInputState(), 2);
    EXPECT_EQ(m->GetPickMode(), 4);
    EXPECT_EQ(host.prompt, Prompt(16990));
    EXPECT_EQ(m->IsBusy(), false);
    Enter(QStringLiteral("30"));
    ASSERT_EQ(m->GetInputCount(), 2);
    // The answer is folded into the pending operand: A and 30 become the single input A(30), and
    // the count goes from 1 to 2, not 3.
    EXPECT_EQ(m->GetInputs()[1], QStringLiteral("A(30)"));
    EXPECT_EQ(m->GetInputState(), 0);

    // A step back out of the question asks for the point again.
    Enter(QStringLiteral("C"));
    // Only the open question is undone. C returns to the input line for editing, and the finished
    // A(30) stays among the inputs, as the row at the end shows.
    m->StepBack();
    EXPECT_EQ(m->GetInputState(), 0);
    EXPECT_EQ(host.typed, QStringLiteral("C"));
    EXPECT_EQ(m->GetPickMode(), 14);

    // The next point with no angle; F10 writes it with the pending point.
    Enter(QStringLiteral("B"));
    EXPECT_EQ(m->GetInputState(), 2);
    // A pending point counts towards completeness even though its angle is unanswered: the name,
    // A(30) and B are enough. Complete then writes B without brackets.
    EXPECT_EQ(m->IsComplete(), 1);
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperatorIdAt(ROW), SMOOTH_LINE);
    EXPECT_EQ(alg.GetOperandAt(ROW), name + QStringLiteral(" A(30) B"));
}

TEST_F(MasterRulesTest, SubQuestionErrorsRestoreTheOperand)
{
    CICMasterOperator* m = Start(SMOOTH_LINE);
    ASSERT_NE(m, nullptr);
    // Saved before the angle question replaces it, so the later check can prove that the very same
    // prompt came back.
    const QString pointPrompt = host.prompt;
    // An unknown object is refused before any question.
    EXPECT_EQ(Refused(QStringLiteral("Z")), kv::FormatStr(5004, QStringLiteral("Z")));
    EXPECT_EQ(m->GetInputState(), 0);
    EXPECT_EQ(m->GetPickMode(), 14);

    Enter(QStringLiteral("A"));
    ASSERT_EQ(m->GetInputState(), 2);
    // A bad answer to the sub-question costs the whole operand: the state falls from 2 to 0, and A
    // is put back on the input line to be entered again. The wording of the message is left open
    // here; only its presence is checked.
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
    // The child opens when exactly one of the two is set: Ctrl alone or the option alone gives 1,
    // while neither or both gives 0. The option thus reverses the meaning of Ctrl instead of
    // switching it off.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
    for (const Case& c : cases) {
        // Both branches set the bit explicitly, since params lives through the whole loop and the
        // previous case would otherwise leak into this one. The cast makes the complement a 32-bit
        // unsigned mask that clears this bit alone.
        params.m_dwOptions1 = c.withoutCtrlOption ? (params.m_dwOptions1 | kv::opt::ADD_SMOOTH_PART_WITHOUT_CTRL)
                                                  : (params.m_dwOptions1 & ~uint32_t(kv::opt::ADD_SMOOTH_PART_WITHOUT_CTRL));
        CICMasterOperator* m = Start(SMOOTH_LINE);
        ASSERT_NE(m, nullptr);
        // Set only after Start, because Ctrl held at the start also decides which master opens. It
        // is released straight after the input so that the next round begins without it.
        doc.ctrl = c.ctrl;
        host.typed.clear();
        Enter(QStringLiteral("ab"));
        doc.ctrl = 0;
        if (!c.child) {
            EXPECT_EQ(interp.GetActiveMaster(), m) << c.ctrl << c.withoutCtrlOption;
            // Without the child the line is taken whole: the suggested name and ab make two
            // inputs.
            EXPECT_EQ(m->GetInputCount(), 2);
            interp.CancelMaster();
            continue;
        }
        ChildProbe* child = Child();
        ASSERT_NE(child, nullptr) << c.ctrl << c.withoutCtrlOption;
        EXPECT_EQ(child->name, QStringLiteral("CICMasterTwoPointsOnLine"));
        EXPECT_EQ(child->line, draft.FindObject(QStringLiteral("ab")));
        EXPECT_EQ(child->GetChild(), 1);
        // While the child is open the operator master waits in state 1 and holds ab as pending
        // text. It has not become an input yet, so stepping back can drop it.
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
    // Empty text answers the angle question with no angle, so A becomes an input as it stands. It
    // is the second of the three counted at the end.
    Enter(QString());
    // The alternative pick opens the child for a whole line just as Ctrl does, with neither Ctrl
    // nor the option set.
    m->SetAlternativePick(1);
    Enter(QStringLiteral("ab"));
    ChildProbe* child = Child();
    ASSERT_NE(child, nullptr);
    // The result has to be set before Finish, which passes it to the waiting master. It arrives on
    // the input line only, so a further Enter is needed before it counts as an input.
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
    // Going through Refused turns a raised error into a readable mismatch against the empty
    // string. The piece's name is a Cyrillic letter; a Latin T would be another name.
    ASSERT_EQ(Refused(QStringLiteral("Т")), QString());
    ASSERT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(m->GetInputState(), 2);
    EXPECT_EQ(m->GetPickMode(), 3);
    EXPECT_EQ(host.prompt, Prompt(16622));
    ASSERT_EQ(Refused(QStringLiteral("+")), QString());
    // The plus is folded into the pending piece as the angle is for a smooth line, which leaves
    // one input, Т(+), and not two.
    ASSERT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetInputs()[0], QStringLiteral("Т(+)"));
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperandAt(ROW), QStringLiteral("Т(+)"));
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
    // The piece's name Т2 is typed as the first input, so the master must not take a suggested
    // one.
    params.m_bSkipNameInMaster = 0;
    const Case cases[] = {
        // Back at the first point: the piece is closed.
        {PIECE, {"Т2", "A", "ab", "B", "bc", "C", "ca", "A"}, "Т2 A ab B bc C ca ", 0},
        // One grain line and no more.
        {GRAIN_LINE, {"Т", "A", "B"}, "Т A B", 1},
    };
    int line = ROW;
    for (const Case& c : cases) {
        alg.SetCurrentLine(line);
        doc.ctrl = c.ctrl;
        CICMasterOperator* m = Start(c.op);
        // Ctrl matters here only for choosing the master. Left down, it would also affect how the
        // inputs that follow are taken.
        doc.ctrl = 0;
        ASSERT_NE(m, nullptr) << c.op;
        host.typed.clear();
        for (const char* input : c.inputs) {
            // Checked before each input, so a master that ends too early fails at the input
            // concerned. Once the loop is over, m may no longer exist and is only compared.
            ASSERT_EQ(interp.GetActiveMaster(), m) << c.op << " " << input;
            host.typed.clear();
            Enter(QString::fromUtf8(input));
        }
        EXPECT_NE(interp.GetActiveMaster(), m) << c.op;
        EXPECT_EQ(alg.GetOperatorIdAt(line), c.op);
        EXPECT_EQ(alg.GetOperandAt(line), QString::fromUtf8(c.row));
        // The check above allows another master to have taken the place of the finished one, so
        // whatever is active is removed before the next case. That case writes one row further
        // down and leaves this row alone.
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
    // The second number is 0 because there is no base direction yet. With a base it is 1 and the
    // first number holds the angle, as DirectionChoosersGetTheirBase shows.
    EXPECT_EQ(chooser->args.numbers, (std::vector<double>{0.0, 0.0}));
    chooser->SetResultText(QStringLiteral("ВПРАВО"));
    chooser->Finish();
    ASSERT_EQ(interp.GetActiveMaster(), m);
    // The chooser's result only waits on the input line, so the test enters it itself, as a user
    // would confirm it.
    Enter(QStringLiteral("ВПРАВО"));
    Enter(QStringLiteral("50"));
    // The new point ends the row; no line is asked for.
    Enter(QStringLiteral("X"));
    EXPECT_NE(interp.GetActiveMaster(), m);
    EXPECT_EQ(alg.GetOperandAt(ROW), QStringLiteral("A ВПРАВО 50 X"));
}

TEST_F(MasterRulesTest, PostponeOntoAnExistingLineEndsAtThePoint)
{
    params.m_dwOptions1 &= ~uint32_t(kv::opt::POSTPONE_MASTER_WITHOUT_LINE);
    params.m_bSkipNameInMaster = 0;
    struct Case
    {
        const char* distance;
        const char* name;
        bool ends;
    };
    // Along ab from A: inside the segment, and beyond its end B.
    const Case cases[] = {{"50", "X", true}, {"400", "Y", false}};
    for (const Case& c : cases) {
        CICMasterOperator* m = Start(POSTPONE);
        ASSERT_NE(m, nullptr);
        Enter(QStringLiteral("A"));
        ASSERT_NE(Child(), nullptr);
        // The chooser is left without an answer so that the direction can be typed as a plain 0.
        Child()->StepBack();
        ASSERT_EQ(interp.GetActiveMaster(), m);
        Enter(QStringLiteral("0"));
        Enter(QString::fromUtf8(c.distance));
        EXPECT_EQ(Refused(QString::fromUtf8(c.name)), QString());
        // Decided before m is used again: in the case that ends, the master is gone, and only the
        // other case may read its inputs.
        const bool ended = interp.GetActiveMaster() == nullptr;
        EXPECT_EQ(ended, c.ends) << c.distance;
        if (!ended) {
            EXPECT_EQ(m->GetInputCount(), 4);
            interp.CancelMaster();
        }
    }
    // The second case was cancelled, so the row still holds what the first one wrote.
    EXPECT_EQ(alg.GetOperandAt(ROW), QStringLiteral("A 0 50 X"));
}

TEST_F(MasterRulesTest, CopiesAndTemplatesGetLetterNames)
{
    // A number of copies takes the next letter name as its template; none,
    // or a template given, stays as typed.
    CICMasterOperator* m = Start(MIRROR);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("ab"));
    Enter(QStringLiteral("1"));
    ASSERT_EQ(m->GetInputCount(), 2);
    EXPECT_EQ(m->GetInputs()[1], QStringLiteral("1(а)"));
    // Takes the count back, so the 0 entered next replaces 1(а) at index 1 instead of following
    // it.
    m->StepBack();
    Enter(QStringLiteral("0"));
    EXPECT_EQ(m->GetInputs()[1], QStringLiteral("0"));
    interp.CancelMaster();

    // A copies template (type 31) is accepted at once while the extra
    // templates are skipped; a point-name template (type 32) waits.
    struct Case
    {
        int op, skipExtra, skipName;
        int inputs;
        const char* typed;
    };
    // Each operator obeys its own switch. 1055 takes its template at once with skipExtra and still
    // waits when only skipName is set; 1062 takes it with skipName and waits without. A waiting
    // template is on the input line and no input is counted.
    const Case cases[] = {{1055, 1, 0, 1, ""}, {1055, 0, 1, 0, "а"}, {1062, 0, 0, 0, "а"}, {1062, 0, 1, 1, ""}};
    for (const Case& c : cases) {
        params.m_bSkipExtraTemplates = c.skipExtra;
        params.m_bSkipNameInMaster = c.skipName;
        // The host appends to the typed text, so leftovers of an earlier case would spoil the
        // comparison with this one's suggestion.
        host.typed.clear();
        m = Start(c.op);
        ASSERT_NE(m, nullptr) << c.op;
        EXPECT_EQ(m->GetInputCount(), c.inputs) << c.op << c.skipExtra << c.skipName;
        if (c.inputs == 1)
            EXPECT_EQ(m->GetInputs().front(), QStringLiteral("а"));
        else
            EXPECT_EQ(host.typed, QString::fromUtf8(c.typed));
        interp.CancelMaster();
    }
}

TEST_F(MasterRulesTest, OperatorSuggestionsAndDialogs)
{
    // A picture is named after its file, blanks made "_".
    QTemporaryDir folder;
    params.m_strPicturePath = folder.path();
    // Pictures come from their folder: one chosen there is named inside it.
    host.chosenFile = folder.filePath(QStringLiteral("my photo.v2.bmp"));
    // A real file is needed, since the Build further down runs a row that loads this picture and
    // the test then reads its size. Only the 4 by 2 size matters, not the pixels.
    QImage(4, 2, QImage::Format_RGB32).save(host.chosenFile);
    CICMasterOperator* m = Start(1105);
    ASSERT_NE(m, nullptr);
    // The host records a file dialog as caption, bar, filter, so section 1 is the filter.
    EXPECT_EQ(host.fileDialogs.value(0).section(QLatin1Char('|'), 1), QStringLiteral("*"));
    ASSERT_EQ(m->GetInputCount(), 2);
    EXPECT_EQ(m->GetInputs()[0], QStringLiteral("\"my photo.v2.bmp\""));
    // Only the last extension is dropped: my photo.v2.bmp becomes my_photo.v2, with the inner dot
    // kept.
    EXPECT_EQ(m->GetInputs()[1], QStringLiteral("my_photo.v2"));
    interp.CancelMaster();

    // A broken line's vertex after a "-" vector: a new point name waits.
    m = Start(1182);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    // The vector chooser takes the "-" and hands it on.
    ASSERT_NE(interp.GetActiveMaster(), m);
    Enter(QStringLiteral("-"));
    ASSERT_EQ(interp.GetActiveMaster(), m);
    // The minus became an input without a second Enter, unlike a probe's result, which waits on
    // the input line.
    ASSERT_EQ(m->GetInputCount(), 3);
    EXPECT_EQ(m->GetCurrentOperand()->GetType(), 14);
    EXPECT_FALSE(host.typed.isEmpty());
    // The suggested name must still be free in the draft. It waits for confirmation although
    // m_bSkipNameInMaster is set.
    EXPECT_EQ(draft.FindObject(host.typed), nullptr);
    interp.CancelMaster();

    // A picked position on a picture being fitted: fractions of its size.
    alg.SetCurrentLine(ROW);
    doc.ctrl = 1;   // the plain operator master
    Build({{1105, "\"my photo.v2.bmp\" pic 1 100 200"}});
    // The picture row now occupies ROW, so the new row has to go below it. The file is found
    // through m_strPicturePath, set at the top of this test.
    alg.SetCurrentLine(ROW + 1);
    auto* picture = dynamic_cast<CICDraftObjectBMP*>(draft.FindObject(QStringLiteral("pic")));
    ASSERT_NE(picture, nullptr);
    const double width = picture->GetScale() * picture->GetDib().GetWidth();
    const double height = picture->GetScale() * picture->GetDib().GetHeight();
    // The expected answer is a fraction of these sizes, so a picture that failed to load must stop
    // the test here.
    ASSERT_GT(width, 0.0001);
    m = Start(1145);
    ASSERT_NE(m, nullptr);
    for (const char* input : {"pic", "A", "B"})
        Enter(QString::fromUtf8(input));
    const CICGeomPoint& origin = picture->GetOrigin();
    // Half the width and a quarter of the height from the origin, so the answer is 0.5 and 0.25
    // whatever the scale. For the 4 by 2 image that is 2 pixels along x and half a pixel along y.
    Enter(QString::asprintf("L(%lf;%lf)", origin.x + width / 2, origin.y + height / 4));
    ASSERT_EQ(m->GetInputCount(), 4);
    EXPECT_EQ(m->GetInputs()[3], QStringLiteral("0.500000:0.250000"));
    interp.CancelMaster();

    // Seam allowances in a window: an empty answer is 0, Cancel waits.
    params.m_dwOptions2 |= kv::opt::SEAM_ALLOWANCES_IN_WINDOW;
    host.answers = QStringList{QString(), QStringLiteral("15")};
    m = Start(1063);
    ASSERT_NE(m, nullptr);
    for (const char* input : {"Т", "0", "A", "B", "C"})
        Enter(QString::fromUtf8(input));
    // Five inputs are typed, two come from the window and one was filled in at the start, which
    // makes 8. The answer after A is at index 4 and the one after B at index 6.
    ASSERT_EQ(m->GetInputCount(), 8);
    EXPECT_EQ(m->GetInputs()[4], QStringLiteral("0"));
    EXPECT_EQ(m->GetInputs()[6], QStringLiteral("15"));
    EXPECT_EQ(host.asked.size(), 3);
    EXPECT_EQ(host.asked.value(0), QStringLiteral("SeamValues|") + kv::LoadStr(16536));
    EXPECT_EQ(m->GetCurrentOperand()->GetType(), 22);   // the third one cancelled: typed
    interp.CancelMaster();
    doc.ctrl = 0;

    // Names in a window: a new piece offers the piece names; OK puts the
    // chosen one on the input line.
    params.m_dwOptions2 |= kv::opt::NEW_DETAL_NAME_IN_WINDOW;
    params.m_detalNames.RecreateData(0);
    for (const char* name : {"Перед", "Спинка"}) {
        params.m_detalNames.Append();
        params.m_detalNames.GetField(0)->SetAsString(QString::fromUtf8(name));
        params.m_detalNames.Post();
    }
    // The choice counts from 0, so 1 means Спинка, the second name. It only reaches the input
    // line; no input is counted until it is entered.
    host.listChoice = 1;
    host.typed.clear();
    m = Start(PIECE);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(host.lists.size(), 1);
    EXPECT_TRUE(host.lists.front().endsWith(QStringLiteral("|Перед,Спинка")));
    EXPECT_EQ(host.typed, QStringLiteral("Спинка"));
    EXPECT_EQ(m->GetInputCount(), 0);
    interp.CancelMaster();
}

TEST_F(MasterRulesTest, DirectionChoosersGetTheirBase)
{
    CICMasterOperator* m = Start(PERPENDICULAR);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("C"));
    // The point alone is not enough: the chooser waits for the line, because its base is the
    // direction from the point to that line.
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
    // A is an end of the axis ab, so its mirror image would be A itself. The refusal leaves the
    // axis and the number of copies in place, and C, which is off the axis, is then accepted as
    // the third input.
    EXPECT_EQ(Refused(QStringLiteral("A")), kv::FormatStr(16983, QStringLiteral("A"), QStringLiteral("ab")));
    EXPECT_EQ(m->GetInputCount(), 2);
    EXPECT_EQ(Refused(QStringLiteral("C")), QString());
    EXPECT_EQ(m->GetInputCount(), 3);
}

TEST_F(MasterRulesTest, PieceSearchAroundAPoint)
{
    CICMasterOperator* m = Start(DELETE_OBJECTS);
    ASSERT_NE(m, nullptr);
    CICDraftObject* piece = draft.FindObject(QStringLiteral("Т"));
    ASSERT_NE(piece, nullptr);
    struct Case
    {
        const char* point;
        int mode;
        bool found;
    };
    // A is a corner, so both searches find the piece from it. P (50,50) is inside but 50 away from
    // the nearest sides, too far for the two border searches. F lies outside the triangle.
    const Case cases[] = {
        {"A", CICMasterOperator::kNearBorder, true},  {"A", CICMasterOperator::kInside, true},
        {"P", CICMasterOperator::kNearBorder, false}, {"P", CICMasterOperator::kInside, true},
        {"P", CICMasterOperator::kBorderOnly, false}, {"F", CICMasterOperator::kInside, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->FindDetalAtPoint(draft.FindObject(QString::fromUtf8(c.point)), c.mode), c.found ? piece : nullptr)
            << c.point << " " << c.mode;
    // With a single candidate the piece is returned directly and no list is opened.
    EXPECT_TRUE(host.lists.isEmpty());
}

TEST_F(MasterRulesTest, SeveralPiecesAreChosenFromAListAndCancelEndsTheMaster)
{
    // Т9 has the same outline as Т, so P lies inside both and the search cannot decide by itself.
    Build({{PIECE, "Т9 A ab B bc C ca"}});
    ASSERT_NE(draft.FindObject(QStringLiteral("Т9")), nullptr);
    CICMasterOperator* m = Start(DELETE_OBJECTS);
    ASSERT_NE(m, nullptr);
    host.listChoice = 1;
    CICDraftObject* chosen = m->FindDetalAtPoint(draft.FindObject(QStringLiteral("P")), CICMasterOperator::kInside);
    ASSERT_EQ(host.lists.size(), 1);
    EXPECT_EQ(host.lists.front(), QStringLiteral("Список деталей|Т,Т9"));
    EXPECT_EQ(chosen, draft.FindObject(QStringLiteral("Т9")));

    host.listChoice = -1;
    // A cyclic master would begin again after a normal end, so this shows that cancelling the list
    // ends it for good.
    m->SetCyclic(1);
    EXPECT_EQ(m->FindDetalAtPoint(draft.FindObject(QStringLiteral("P")), CICMasterOperator::kInside), nullptr);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);   // ended, not restarted
    EXPECT_TRUE(host.commands.empty());             // and nothing written
}

TEST_F(MasterRulesTest, PointMarksNeedADraftView)
{
    CICMasterOperator* m = Start(DELETE_OBJECTS);
    ASSERT_NE(m, nullptr);
    BYTE* record = draft.FindObject(QStringLiteral("A"))->GetRecord();
    m->AddPointMark(10, 20, record, 0);
    // Without a draft view Document::PixelsToDraft returns false, so the mark has no size in draft
    // units and nothing is added.
    EXPECT_TRUE(m->GetTempObjects().empty());

    doc.draftView = 1;
    // Draws one fresh mark and returns the lengths of its strokes, after checking that each is
    // centred on (10,20). The marks of the previous call are cleared first, or both sizes would be
    // mixed.
    auto strokes = [&](int small) {
        m->ClearTempObjects();
        m->AddPointMark(10, 20, record, small);
        std::vector<double> lengths;
        for (const auto& object : m->GetTempObjects()) {
            const auto* segment = dynamic_cast<const CICGeomSegment*>(object->GetGeom());
            EXPECT_NE(segment, nullptr);
            // EXPECT_NE does not stop the run, and the fatal ASSERT form cannot be used in a
            // lambda that returns a value, so a null segment has to be skipped by hand.
            if (segment == nullptr)
                continue;
            CICGeomPoint a, b;
            segment->GetStartPoint(&a);
            segment->GetEndPoint(&b);
            EXPECT_NEAR((a.x + b.x) / 2, 10.0, 1e-9);
            EXPECT_NEAR((a.y + b.y) / 2, 20.0, 1e-9);
            lengths.push_back(std::hypot(b.x - a.x, b.y - a.y));
        }
        return lengths;
    };
    const std::vector<double> full = strokes(0);
    const std::vector<double> small = strokes(1);
    // Guards the calls to front below, which need a non-empty list.
    ASSERT_GE(full.size(), 3u);
    ASSERT_EQ(small.size(), full.size());
    EXPECT_GT(full.front(), 0.0);
    EXPECT_LT(small.front(), full.front() / 2);
}

TEST_F(MasterRulesTest, ModuleAndDxfOperandsComeFromTheirDialogs)
{
    // The module's own master stands in as the plain operator master here.
    factory.Register(QStringLiteral("CICMasterOperatorModule"),
                     [](CICInterpretator& in, CICInterpreterDocument* d, CICMasterHost* h, const CICMasterArgs&) {
                         return std::make_unique<CICMasterOperator>(in, d, h);
                     });
    params.m_strAlgorithmPath = QStringLiteral("/data/alg");
    host.chosenFile = QStringLiteral("/data/alg/blocks/my collar.cnstr");
    CICMasterOperator* m = Start(1028);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 1);
    // A file under the algorithm folder is named relative to it: /data/alg and the .cnstr
    // extension go, slashes become backslashes and the result is quoted.
    EXPECT_EQ(m->GetInputs().front(), QStringLiteral("\"\\blocks\\my collar\""));
    EXPECT_TRUE(host.fileDialogs.back().endsWith(QStringLiteral("|cnstr")));
    interp.CancelMaster();

    host.chosenFile = QStringLiteral("/elsewhere/m.cnstr");
    m = Start(1028);
    ASSERT_NE(m, nullptr);
    // Outside the algorithm folder the full path stays, with its slashes and without quotes; only
    // the extension is dropped.
    EXPECT_EQ(m->GetInputs().value(0), QStringLiteral("/elsewhere/m"));
    interp.CancelMaster();

    // An import: the DXF file is read and its sizes shown, its name taken.
    auto messages = kv::InstallMessageService(std::make_unique<kv::RecordingMessageService>());
    host.chosenFile = QStringLiteral("/nowhere/pattern.dxf");
    m = Start(1120);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(host.fileDialogs.back(), QStringLiteral("Имя импортируемого dxf файла|dxf"));
    // Unlike a module's name, the name of an import keeps its extension.
    EXPECT_EQ(m->GetInputs().value(0), QStringLiteral("/nowhere/pattern.dxf"));
    EXPECT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    kv::InstallMessageService(std::move(messages));
}

} // namespace
