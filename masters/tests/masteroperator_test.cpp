// The operator master driving real operators: "Отрезок" from the suggested
// name and two picks, the name checks and operand normalising, the optional
// tail, the repeat flag and stepping back.

#include "mastertestkit.h"

#include "geometry/geomsegment.h"
#include "masters/masterexception.h"
#include "masters/masteroperator.h"
#include "platform/strings.h"
#include "settings/operatordefinition.h"

namespace {

using kvtest::MastersFixture;

// Drives the operator master the way a user would and compares what it leaves behind: its inputs,
// pick mode and prompt, the algorithm rows, the draft objects and the messages the host recorded.
// A test sets parameters, current line and shift state first, because starting a master may
// already take a suggested name or open a dialog. Start then yields the active master, and Enter
// feeds it one operand at a time. The row is written by the last required operand, by Enter at an
// optional tail, or by Complete; CancelMaster drops the inputs. Once a row is written the active
// master is gone or another takes over, so tests ask the interpreter again.
class OperatorMasterTest : public MastersFixture
{
protected:
    // Gives null when no master is active or the active one is not an operator master, so callers
    // assert on it before use. The pointer is only borrowed: the interpreter holds the master and
    // may end it on a later input.
    CICMasterOperator* Start(int id)
    {
        interp.StartOperatorMaster(id);
        return dynamic_cast<CICMasterOperator*>(interp.GetActiveMaster());
    }
};

TEST_F(OperatorMasterTest, SegmentFromTwoPicks)
{
    params.m_bSkipNameInMaster = 1;
    alg.SetCurrentLine(4);
    const int rows = alg.GetNumRecords();
    CICMasterOperator* m = Start(SEGMENT);
    ASSERT_NE(m, nullptr);
    // The suggested name was taken at once; the first point is asked for.
    ASSERT_EQ(m->GetInputCount(), 1);
    const QString name = m->GetInputs().front();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(m->GetPickMode(), 8);
    EXPECT_EQ(host.prompt, QStringLiteral("Укажите начало нового отрезка:"));
    EXPECT_EQ(m->IsComplete(), 0);
    // Completing early is refused and changes nothing.
    try {
        // One input is there, the suggested name, but both points are still owed, so Complete
        // throws. With no input at all it would end the master quietly, as
        // CompletingWithoutInputWritesNothing shows.
        m->Complete();
        FAIL() << "completed";
    } catch (const CICMasterException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::LoadStr(5216));
    }
    EXPECT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetPickMode(), 8);
    EXPECT_EQ(alg.GetNumRecords(), rows);

    Enter(QStringLiteral("A"));
    // The operator lists hear nothing while operands are still being collected; both messages come
    // only with the written row.
    EXPECT_TRUE(host.operatorMessages.empty());
    Enter(QStringLiteral("B"));

    // Written before line 4, announced to the operator lists, then run.
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows + 1);
    EXPECT_EQ(alg.GetOperatorIdAt(4), SEGMENT);
    EXPECT_EQ(alg.GetOperandAt(4), name + QStringLiteral(" A B"));
    EXPECT_EQ(alg.GetOperatorIdAt(5), 0);
    EXPECT_EQ(host.operatorMessages, (std::vector<unsigned>{1042, 1043}));
    EXPECT_EQ(host.commands, std::vector<unsigned>{32771});
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
    EXPECT_TRUE(host.output.contains(QStringLiteral("Отрезок   ") + name + QStringLiteral(" A B")));
    CICDraftObject* object = draft.FindObject(name);
    ASSERT_NE(object, nullptr);
    const auto* segment = dynamic_cast<const CICGeomSegment*>(object->GetGeom());
    ASSERT_NE(segment, nullptr);
    CICGeomPoint a, b;
    segment->GetStartPoint(&a);
    segment->GetEndPoint(&b);
    EXPECT_NEAR(a.x, 0.0, 1e-9);
    EXPECT_NEAR(b.x, 100.0, 1e-9);
    EXPECT_EQ(host.indicator, 0);
}

TEST_F(OperatorMasterTest, NewNamesAreChecked)
{
    params.m_bSkipNameInMaster = 0;
    CICMasterOperator* m = Start(SEGMENT);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 0);
    EXPECT_FALSE(host.typed.isEmpty());   // the suggestion waits on the input line
    EXPECT_EQ(m->GetPickMode(), 3);
    // A name of digits alone and an empty one are refused with the same message, which quotes the
    // text. The refusal must leave input count and pick mode untouched, so the next name can be
    // typed into the same master.
    for (const char* digits : {"123", ""}) {
        try {
            Enter(QString::fromUtf8(digits));
            FAIL() << digits;
        } catch (const CICMasterException& e) {
            EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(16988, QString::fromUtf8(digits)));
        }
        EXPECT_EQ(m->GetInputCount(), 0);
        EXPECT_EQ(m->GetPickMode(), 3);
    }
    params.m_dwOptions1 |= kv::opt::BLOCK_INVALID_OBJECT_NAMES;
    EXPECT_THROW(Enter(QStringLiteral("a+b")), CICMasterException);
    EXPECT_THROW(Enter(QStringLiteral("1,5")), CICMasterException);
    // A blank is no reason to refuse a name, even with the option on: it is turned into an
    // underscore before the input is stored.
    Enter(QStringLiteral("new line"));
    ASSERT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetInputs().front(), QStringLiteral("new_line"));
}

TEST_F(OperatorMasterTest, NormalisingOperandTexts)
{
    struct Case
    {
        int type, op, index;
        const char* in;
        const char* out;
    };
    // The same blank is treated by operand type: quoted around in a path (34), made an underscore
    // in a name (16), dropped in an expression (21). Missing closing brackets are counted: "((1"
    // has two open, so two are added and it becomes "((1))". An unclosed quote gets its partner
    // and keeps the blank inside.
    const Case cases[] = {
        {34, 1116, 0, "/home/u/my model.cnstr", "\"/home/u/my model.cnstr\""},
        {14, 1002, 0, "\"two words", "\"two words\""},
        {16, 1002, 0, "a b c", "a_b_c"},
        {21, 1002, 2, "1 + 2", "1+2"},
        {21, 1002, 2, "sin(30", "sin(30)"},
        {21, 1002, 2, "((1", "((1))"},
        {14, 1167, 0, "a+b", "a_b"},
        {21, 1002, 2, "plain", "plain"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.in);
        const bool changed = CICMasterOperator::NormalizeOperandText(c.type, text, c.op, c.index);
        EXPECT_EQ(text, QString::fromUtf8(c.out)) << c.in;
        // The return value must tell whether the text was altered, so it is derived from the two
        // columns; "plain" is the case that has to give false.
        EXPECT_EQ(changed, QString::fromUtf8(c.in) != QString::fromUtf8(c.out)) << c.in;
    }
    EXPECT_EQ(CICMasterOperator::PickModeForType(6), 8);
    EXPECT_EQ(CICMasterOperator::PickModeForType(20), 4);
    EXPECT_EQ(CICMasterOperator::PickModeForType(21), 5);
    // A type without a mode of its own falls back to 3, the mode also used while a new name is
    // typed.
    EXPECT_EQ(CICMasterOperator::PickModeForType(99), 3);
}

TEST_F(OperatorMasterTest, EmptyAngleIsZeroAndUnclosedBracketIsClosed)
{
    params.m_bSkipNameInMaster = 1;
    CICMasterOperator* m = Start(POINT_AT_ANGLE);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    EXPECT_EQ(m->GetPickMode(), 4);
    // Inputs 0 and 1 are the suggested name and A, so the empty text lands at index 2 as "0" and
    // the bracketed expression at index 3.
    Enter(QString());
    Enter(QStringLiteral("(10+5"));
    ASSERT_EQ(m->GetInputCount(), 4);
    EXPECT_EQ(m->GetInputs()[2], QStringLiteral("0"));
    EXPECT_EQ(m->GetInputs()[3], QStringLiteral("(10+5)"));
    // A step back takes the last input to the input line again.
    m->StepBack();
    EXPECT_EQ(m->GetInputCount(), 3);
    EXPECT_EQ(host.typed, QStringLiteral("(10+5)"));
    EXPECT_EQ(m->GetPickMode(), 5);
    // After the step back three inputs are left; 15 becomes the fourth again and the 0 after it is
    // the fifth and last, which writes the row.
    Enter(QStringLiteral("15"));
    Enter(QStringLiteral("0"));
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
    EXPECT_NE(draft.FindObject(m == nullptr ? QString() : alg.GetOperandAt(4).section(' ', 0, 0)), nullptr);
}

TEST_F(OperatorMasterTest, EnterAtTheOptionalTailWritesTheRow)
{
    alg.SetCurrentLine(4);
    CICMasterOperator* m = Start(EXTEND);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->IsComplete(), 0);
    Enter(QStringLiteral("s"));
    EXPECT_EQ(m->IsComplete(), 1);
    // The one required operand is in, so an empty text here means "no more" and finishes the row
    // instead of being stored as an operand.
    Enter(QString());
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperatorIdAt(4), EXTEND);
    EXPECT_EQ(alg.GetOperandAt(4).trimmed(), QStringLiteral("s"));
}

TEST_F(OperatorMasterTest, CompletingWithoutInputWritesNothing)
{
    // The name must not be taken by itself here: it would count as an input, and Complete would
    // then refuse instead of ending the master.
    params.m_bSkipNameInMaster = 0;
    const int rows = alg.GetNumRecords();
    CICMasterOperator* m = Start(SEGMENT);
    ASSERT_NE(m, nullptr);
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(OperatorMasterTest, ShiftAtStartRepeatsAfterEachRow)
{
    params.m_bSkipNameInMaster = 1;
    alg.SetCurrentLine(4);
    doc.shift = 1;
    CICMasterOperator* m = Start(SEGMENT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetCyclic(), 1);
    EXPECT_EQ(host.indicatorCyclic, 1);
    // Shift is released before the first operand, yet the repeating goes on: the state is taken at
    // the start and kept by the master, not read again when the row is written.
    doc.shift = 0;
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("B"));
    CICMasterOperator* again = dynamic_cast<CICMasterOperator*>(interp.GetActiveMaster());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetOperatorId(), SEGMENT);
    EXPECT_EQ(again->GetCyclic(), 1);
    EXPECT_EQ(again->GetInputCount(), 1);   // a fresh suggested name
    // The first segment's name is in use by now, so the new suggestion has to differ from the
    // first word of row 4.
    EXPECT_NE(again->GetInputs().front(), alg.GetOperandAt(4).section(' ', 0, 0));
    EXPECT_EQ(host.indicator, 1);
    Enter(QStringLiteral("B"));
    Enter(QStringLiteral("A"));
    EXPECT_EQ(alg.GetOperatorIdAt(5), SEGMENT);
    EXPECT_EQ(alg.GetOperandAt(5).section(' ', 1), QStringLiteral("B A"));
    EXPECT_NE(interp.GetActiveMaster(), nullptr);
    // Esc ends the repeating.
    interp.CancelMaster();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(host.GetLastOutputLine(), QStringLiteral("Отмена"));
}

} // namespace

namespace {

TEST_F(OperatorMasterTest, StepBackAtARepeatedOperandStaysOnIt)
{
    const int DELETE_OBJECTS = 1021;
    alg.SetCurrentLine(4);
    CICMasterOperator* m = Start(DELETE_OBJECTS);
    ASSERT_NE(m, nullptr);
    // Operand definitions are compared by address, which tells a move to another operand from
    // staying on a repeated one.
    const CICOperandDefinition* first = m->GetCurrentOperand();
    Enter(QStringLiteral("A"));
    const CICOperandDefinition* repeated = m->GetCurrentOperand();
    ASSERT_NE(repeated, first);
    Enter(QStringLiteral("B"));
    EXPECT_EQ(m->GetCurrentOperand(), repeated);
    // B was the second object, so one input remains and the master still waits at the repeated
    // operand. Only the next step back, over A, returns to the first one.
    m->StepBack();
    EXPECT_EQ(m->GetCurrentOperand(), repeated);
    EXPECT_EQ(m->GetInputs(), QStringList{"A"});
    EXPECT_EQ(host.typed, QStringLiteral("B"));
    m->StepBack();
    EXPECT_EQ(m->GetCurrentOperand(), first);
    EXPECT_EQ(m->GetInputCount(), 0);
    EXPECT_EQ(host.typed, QStringLiteral("A"));
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("B"));
    // A repeated operand never fills up by itself, so the row has to be finished explicitly.
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperatorIdAt(4), DELETE_OBJECTS);
    EXPECT_EQ(alg.GetOperandAt(4), QStringLiteral("A B"));
}

TEST_F(OperatorMasterTest, EditModeLiteralsPaletteAndRepeatOverride)
{
    params.m_bSkipNameInMaster = 1;
    // Edit mode writes over the current row.
    const int rows = alg.GetNumRecords();
    alg.SetCurrentLine(3);
    CICMasterOperator* m = Start(SEGMENT);
    ASSERT_NE(m, nullptr);
    // Edit mode has to be set before the last operand, since that input writes the row; row 3 is
    // then replaced and the number of rows stays the same.
    m->SetEditMode(1);
    Enter(QStringLiteral("B"));
    Enter(QStringLiteral("A"));
    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_EQ(alg.GetOperatorIdAt(3), SEGMENT);
    EXPECT_EQ(alg.GetOperandAt(3).section(' ', 1), QStringLiteral("B A"));

    // A literal that is accepted at once, and a palette operator that
    // opens its palette again after the row.
    auto* definition = const_cast<CICOperatorDefinition*>(interp.FindOperatorDefinition(SEGMENT));
    ASSERT_NE(definition, nullptr);
    definition->SetFlag(CICMasterOperator::KIND_PALETTE, true);
    // The first operand is the new name; the next one is the segment's start point. With a default
    // and automatic stepping it is filled without typing, hence two inputs right after Start.
    CICOperandDefinition* start = definition->GetFirstOperand()->GetNext();
    start->m_strDefValue = QStringLiteral("A");
    start->m_nAutoStepForward = 1;
    host.commands.clear();
    alg.SetCurrentLine(4);
    m = Start(SEGMENT);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 2);
    EXPECT_EQ(m->GetInputs()[1], QStringLiteral("A"));
    Enter(QStringLiteral("B"));
    EXPECT_EQ(host.commands, (std::vector<unsigned>{32771, 33014}));
    // Left in place, the default would fill the start point of the next master too, and the A
    // typed there would already be its end point.
    start->m_nAutoStepForward = 0;
    start->m_strDefValue.clear();
    definition->SetFlag(CICMasterOperator::KIND_PALETTE, false);

    // A repeat override carries over to the master that starts again.
    m = Start(SEGMENT);
    ASSERT_NE(m, nullptr);
    m->SetCyclic(1);
    // The override wins over the cyclic value of 1 set just before: the master that takes over
    // reports 3.
    m->SetRepeatOverride(3);
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("B"));
    auto* again = dynamic_cast<CICMasterOperator*>(interp.GetActiveMaster());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCyclic(), 3);
    interp.CancelMaster();
}

TEST_F(OperatorMasterTest, ARepeatedObjectIsNamedWithItsInput)
{
    CICMasterOperator* m = Start(1021);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("A"));
    Enter(QStringLiteral("B"));
    try {
        // The search runs from the given index over the inputs A and B. B is found as the second
        // input, and the exception carries that position counted from one, 2.
        m->CheckNotRepeated(0, QStringLiteral("B"));
        FAIL() << "not refused";
    } catch (const CICParseException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(5207, QStringLiteral("B")));
        EXPECT_EQ(e.GetNumber(), 2);
    }
    // Inputs before the start do not count.
    EXPECT_NO_THROW(m->CheckNotRepeated(1, QStringLiteral("A")));
    EXPECT_NO_THROW(m->CheckNotRepeated(0, QStringLiteral("C")));
    EXPECT_EQ(m->GetInputCount(), 2);
}

} // namespace

namespace {

TEST_F(OperatorMasterTest, FileAndColourDialogs)
{
    const int FILE_OPERATOR = 1083, COLOUR = 1087;
    // Cancel: the path is typed.
    CICMasterOperator* m = Start(FILE_OPERATOR);
    ASSERT_NE(m, nullptr);
    // The dialog opens within Start, before anything is typed. Without a chosen file the master
    // stays active with no input.
    EXPECT_EQ(host.fileDialogs.size(), 1);
    EXPECT_EQ(m->GetInputCount(), 0);
    interp.CancelMaster();

    host.chosenFile = QStringLiteral("/home/u/my file.txt");
    m = Start(FILE_OPERATOR);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 1);
    // A chosen path goes through the same normalising as a typed one, so the blank in it brings
    // the quotes; the colour below has none and is stored as it is.
    EXPECT_EQ(m->GetInputs().front(), QStringLiteral("\"/home/u/my file.txt\""));
    interp.CancelMaster();

    host.chosenColour = QStringLiteral("255:0:0");
    m = Start(COLOUR);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(m->GetInputs().front(), QStringLiteral("255:0:0"));
}

} // namespace

namespace {

TEST_F(OperatorMasterTest, PreviewShowsTheWouldBeResultOnly)
{
    const int records = draft.GetNumRecords();
    CICMasterOperator* m = Start(EXTEND);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("s"));
    Enter(QStringLiteral("50"));
    ASSERT_EQ(m->GetInputCount(), 2);
    // The trial result is kept among the master's temporary objects. The draft's record count must
    // not move, neither with the preview nor after it is rebuilt.
    EXPECT_FALSE(m->GetTempObjects().empty());
    EXPECT_EQ(draft.GetNumRecords(), records);
    // A step back rebuilds the preview from the inputs left.
    m->StepBack();
    EXPECT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(draft.GetNumRecords(), records);
}

} // namespace

namespace {

TEST_F(OperatorMasterTest, PendingMasterErrorStopsTheRow)
{
    alg.SetCurrentLine(4);
    const int rows = alg.GetNumRecords();
    CICMasterOperator* m = Start(EXTEND);
    ASSERT_NE(m, nullptr);
    Enter(QStringLiteral("s"));
    // As a preview's non-fatal problem is kept.
    interp.SetOperatorMessage(QStringLiteral("the line cannot grow here"));
    // Read back from the interpreter, so the check compares with the message as it is kept there
    // and not with the literal.
    const QString kept = interp.GetOperatorMessage();
    try {
        m->Complete();
        FAIL() << "written";
    } catch (const CICMasterException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kept);
    }
    // The refusal comes before anything is written or announced and leaves the master active, so
    // the test can go on with the same pointer.
    EXPECT_EQ(interp.GetActiveMaster(), m);
    EXPECT_EQ(alg.GetNumRecords(), rows);
    EXPECT_TRUE(host.operatorMessages.empty());
    // The next preview starts clean.
    m->StepBack();
    // Giving the same operand again rebuilds the preview, which clears the kept message; Complete,
    // refused before with the same input, now writes the row.
    Enter(QStringLiteral("s"));
    EXPECT_TRUE(interp.GetOperatorMessage().isEmpty());
    m->Complete();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetNumRecords(), rows + 1);
}

} // namespace
