/*
 * Tests the operator list view on a small algorithm table held in memory. The fixture fills the
 * table, joins document and view and runs the first update; a test then sets the current record,
 * sends a key, command or message, and reads the result from the table, the grid or the lists in
 * which the document records calls. A run to a row goes from the view to the document's GoToLine,
 * which moves the cursor and sends the view a message back. Record numbers start at 0 and the
 * grid's rows are one higher. Switches in the shared view settings are turned off again after use,
 * since they outlive a test.
 */
#include "viewstestdoc.h"

#include "geometry/environment.h"
#include "platform/exceptions.h"
#include "tabulon/dataset.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using kvtest::RecordedMessages;

namespace {

// An algorithm table: operator id and operand, with folders.
class TestAlgorithm : public CICDataSet
{
    KV_DECLARE_DYNCREATE(TestAlgorithm)
public:
    // The order of the fields matters: the operator becomes field 1 and the operand field 2, the
    // numbers that the search columns are checked against. The row number and the folder reference
    // are hidden.
    TestAlgorithm()
    {
        // As in the algorithm: the row number, the operator, the operand.
        AddField(new CICFieldInt(this, QStringLiteral("N")))->SetVisible(0);
        // The casts rely on AddField returning the very field it was given.
        m_pOp = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("Operator"))));
        m_pOperand = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Operand"))));
        auto* folder = static_cast<CICFieldRecordRef*>(AddField(new CICFieldRecordRef(this, QStringLiteral("Folder"))));
        folder->SetVisible(0);
        SetFolderField(folder);
        // Without this the table keeps no steps to take back, and the undo test would have nothing
        // to undo.
        EnableRollback(100);
    }
    // Appends a record, sets both fields and posts it; the values belong to the new record because
    // Append makes it the current one.
    void AddRow(int op, const QString& operand)
    {
        Append();
        m_pOp->SetAsInteger(op);
        m_pOperand->SetAsString(operand);
        Post();
    }
    CICFieldInt* m_pOp;
    CICFieldVarChar* m_pOperand;
};

KV_IMPLEMENT_DYNCREATE(TestAlgorithm, CICDataSet)

// The application-wide block copy.
class TestEnvironment : public CICEnvironment
{
public:
    CICDataSet* GetClipDataSet() const override { return m_copy.get(); }
    // Copies the records first to last, both included: 3 and 5 give three records. A refusal
    // returns null and leaves the earlier copy as it was.
    CICDataSet* SetClipDataSet(CICDataSet* set, int first, int last) override
    {
        if (refuse)
            return nullptr;   // as for a table whose class cannot be made
        auto copy = std::make_unique<TestAlgorithm>();
        copy->MakeCopyOf(set, first, last);
        // The copy is complete before it replaces the old one, whose set is destroyed here; a
        // pointer got from GetClipDataSet earlier is no longer valid after this.
        m_copy = std::move(copy);
        return m_copy.get();
    }
    std::unique_ptr<CICDataSet> m_copy;
    bool refuse = false;
};

// The document the view works for. Actions are not carried out but noted in lists and counters;
// the exceptions are the cursor, which really moves, and the table, which the view edits directly.
class TestListDocument : public CICOperatorListDocument
{
public:
    CICDataSet* GetAlgorithm() override { return &algorithm; }
    CICEnvironment* GetEnvironment() override { return &environment; }
    int IsRunning() const override { return running; }
    int GetAlgorithmCursor() const override { return cursor; }
    // Reads through the record's pointer, so asking about a row does not move the table's current
    // record.
    int GetOperatorId(int row) const override
    {
        return algorithm.m_pOp->GetAsInteger(algorithm.GetRecordPtr(row));
    }
    QString GetOperand(int row) const override { return algorithm.m_pOperand->GetAsString(algorithm.GetRecordPtr(row)); }
    // Sets the cursor first and then tells the view, so a view that asks for the cursor while it
    // handles the message gets the new row. The shift is noted to tell F7 from Shift+F7.
    void GoToLine(int row, int shift) override
    {
        shifts << shift;
        cursor = row;
        if (view != nullptr)
            view->OnMessage(WM_LIST_CURSOR_MOVED, 0, row);
    }
    QString GetCursorHint() const override { return QString(); }
    void RunToLine(int row) override { runsAgain << row; }
    void RemoveMissingOperands() override { ++missingRemoved; }
    bool CanRemoveMissingOperands() const override { return true; }
    // Packs both arguments into one number: row 2 away from the cursor gives 20, row 0 at the
    // cursor gives 1.
    void EditOperatorRow(int row, int isCursor) override { edited << row * 10 + isCursor; }
    void StartModuleMaster(int row) override { moduleMasters << row; }
    QString ResolveModulePath(const QString& name) override { return QStringLiteral("/alg/") + name + QStringLiteral(".cnstr"); }
    void OpenAlgorithm(const QString& path) override { opened << path; }
    void ShowHelp(unsigned context) override { help << int(context); }
    void ShowOperatorPalette(int filter) override { palettes << filter; }
    void OnBasicOperators() override { ++basic; }
    void RecomputeBracketLevels() override { ++bracketLevels; }
    void InvalidateDraftViews() override { ++redrawn; }
    void EditBezierCorrection() override { ++bezier; }
    void EditParamsRow(int row) override { params << row; }
    QString GetImportPath() const override { return importPath; }
    // Puts the file, the grid and the remaining sizes into one flat list, which is then compared
    // as a whole.
    void AddGradingSizes(const QString& file, const QString& grid, const QStringList& rest) override
    {
        gradingSizes << file << grid << rest;
    }
    int HasMaster() const override { return master; }
    void PassCharToInputLine(const QString& text) override { typed += text; }
    void PassKeyToInputLine(int key, Qt::KeyboardModifiers) override { keys << key; }
    void SetRowStatusText(const QString& text) override { status = text; }
    int IsIdentificationMode() const override { return identification; }
    void IdentifyRow(int row) override { identified << row; }
    void PassInputToMaster(const QString& text) override { masterInputs << text; }
    void CancelMaster() override { ++cancelled; }
    // An empty path means that the choice was cancelled.
    bool ChooseModuleFile(QString& path) override
    {
        path = chosenModule;
        return !path.isEmpty();
    }
    QString GetAlgorithmPath() const override { return QStringLiteral("/data/Alg/"); }
    // One module name is set aside to fail. It throws before anything is noted, so a failed call
    // leaves no entry; a good one is noted as name:value,value.
    void SetModuleParamValues(const QString& module, const QStringList& values) override
    {
        if (module == QStringLiteral("broken"))
            throw CInvalidArgException();
        moduleCalls << module + QStringLiteral(":") + values.join(QLatin1Char(','));
    }

    // Mutable so that the document's const getters can read records from it.
    mutable TestAlgorithm algorithm;
    TestEnvironment environment;
    int running = 0;
    int cursor = 0;
    // Not owned, and null until the fixture sets it, which is why GoToLine tests it.
    CVuredaruzazView* view = nullptr;
    QList<int> shifts, runsAgain, edited, moduleMasters, help, palettes, params, identified;
    int missingRemoved = 0;
    QStringList opened, gradingSizes;
    QString importPath, typed, status;
    // Holds key codes only; typed text is collected separately.
    QList<int> keys;   // master keys passed on
    QStringList masterInputs, moduleCalls;
    QString chosenModule;
    int cancelled = 0;
    int basic = 0, bracketLevels = 0, redrawn = 0, bezier = 0, master = 0, identification = 0;
};

// Sets up a fresh table, document and view for each test, with the cursor at row 0 and no row
// executed.
class OperatorListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Row i holds operator 1000 + i and operand Ai, so after an insert, move or paste the
        // operand tells which original row now stands there.
        for (int i = 0; i < 20; ++i)
            doc.algorithm.AddRow(1000 + i, QStringLiteral("A%1").arg(i));
        view = std::make_unique<CVuredaruzazView>(&doc);
        // Joined before the first update, so a message from GoToLine can reach the view from then
        // on.
        doc.view = view.get();
        view->resize(600, 800);
        view->OnInitialUpdate();
    }
    // Moves the table's current record, on which most commands act. It does not move the
    // algorithm's cursor; that takes F7 or a message.
    void Go(int row) { doc.algorithm.GotoRecord(row); }
    // The grid marks executed rows read-only (the algorithm itself refuses
    // their edits as well).
    bool Editable(int row) const { return (view->GetGrid()->GetItemState(row + 1, 1) & GVIS_READONLY) == 0; }

    // Declared before the view, so it is destroyed after it and the view's pointer to it stays
    // good.
    TestListDocument doc;
    std::unique_ptr<CVuredaruzazView> view;
};

TEST_F(OperatorListTest, RunToCursorMakesExecutedRowsReadOnly)
{
    const uint32_t marker = CICViewSettings::Current().operatorColour;
    EXPECT_EQ(view->GetMarkerColour(0), marker);
    Go(10);
    // The key goes to GoToLine(10, 0), and the message sent back from there moves the marker and
    // locks the rows above it.
    ASSERT_TRUE(view->HandleKey(Qt::Key_F7, Qt::NoModifier));
    EXPECT_EQ(doc.shifts, QList<int>{0});
    EXPECT_EQ(view->GetCursorRow(), 10);
    for (int row = 0; row < 10; ++row)
        EXPECT_FALSE(Editable(row)) << row;
    // The cursor row is the next to run and has not run itself, so it can still be edited.
    EXPECT_TRUE(Editable(10));
    EXPECT_EQ(view->GetMarkerColour(10), marker);
    EXPECT_EQ(view->GetMarkerColour(0), CLR_NONE_SET);
    // Insert and delete are refused above the marker row.
    Go(5);
    // Row 5 lies above the cursor at 10 and has been executed: a change there would no longer
    // match what has already run.
    EXPECT_FALSE(view->IsCommandEnabled(ID_ROW_INSERT));
    EXPECT_FALSE(view->IsCommandEnabled(ID_ROW_DELETE));
    Go(10);
    EXPECT_TRUE(view->IsCommandEnabled(ID_ROW_INSERT));
    // Shift+F7 passes Shift on; stepping back gives the rows back.
    Go(4);
    // The cursor goes back from 10 to 4. Row 6 was executed before and is editable again, while
    // row 3 is still above the cursor.
    view->HandleKey(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(doc.shifts.back(), 1);
    EXPECT_TRUE(Editable(6));
    EXPECT_FALSE(Editable(3));
}

TEST_F(OperatorListTest, MarkerFollowsAnInsertAndIgnoresMessagesDuringARun)
{
    Go(10);
    view->HandleKey(Qt::Key_F7, Qt::NoModifier);
    const uint32_t marker = CICViewSettings::Current().operatorColour;
    Go(10);
    // The document here does not report the insert by itself, so the next step sends that message
    // by hand.
    ASSERT_TRUE(view->OnCommand(ID_ROW_INSERT));
    // The algorithm tells the view: an insert at the cursor row.
    view->OnMessage(WM_LIST_CURSOR_MOVED, 1, 10);
    // The new row took place 10, and the marker stays on it; the row that used to be there is now
    // 11 and must not be coloured too.
    EXPECT_EQ(view->GetMarkerColour(10), marker);
    EXPECT_EQ(view->GetMarkerColour(11), CLR_NONE_SET);
    // While a whole run goes on nothing moves; its final 1034 does.
    doc.running = 1;
    // The message names row 15 but the view keeps 10, because the document says that a run is
    // going on.
    view->OnMessage(WM_LIST_CURSOR_MOVED, 0, 15);
    EXPECT_EQ(view->GetCursorRow(), 10);
    doc.running = 0;
    view->OnMessage(WM_LIST_CURSOR_MOVED, 0, 15);
    EXPECT_EQ(view->GetCursorRow(), 15);
    EXPECT_FALSE(Editable(14));
    // Before and after a master writes its row.
    view->OnMessage(WM_LIST_BEFORE_ROW_WRITE, 0, 0);
    EXPECT_EQ(view->GetMarkerColour(15), CLR_NONE_SET);
    view->OnMessage(WM_LIST_AFTER_ROW_WRITE, 0, 0);
    EXPECT_EQ(view->GetMarkerColour(15), marker);
}

TEST_F(OperatorListTest, BlockCopyPasteAndUndo)
{
    Go(3);
    // F6 sets the start of the block and F8 its end; F8 also copies the block to the environment.
    view->HandleKey(Qt::Key_F6, Qt::NoModifier);
    Go(5);
    view->HandleKey(Qt::Key_F8, Qt::NoModifier);
    EXPECT_TRUE(view->IsBlockMarked());
    ASSERT_NE(doc.environment.GetClipDataSet(), nullptr);
    // Rows 3, 4 and 5: both ends belong to the block.
    EXPECT_EQ(doc.environment.GetClipDataSet()->GetNumRecords(), 3);
    // F8 above the start moves the start: the block never reverses.
    Go(2);
    // The start was 3 and the current row is 2, so keeping the start would give a block of 3..2.
    // It becomes 2..2 instead.
    view->HandleKey(Qt::Key_F8, Qt::NoModifier);
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), 2);
    EXPECT_EQ(doc.algorithm.GetCopyRowEnd(), 2);
    Go(3);
    view->HandleKey(Qt::Key_F8, Qt::NoModifier);   // block 2..3, copied
    Go(12);
    // Two rows go in at 12 and push the old row 12 down to 14, which makes 20 rows into 22.
    ASSERT_TRUE(view->HandleKey(Qt::Key_F12, Qt::NoModifier));
    EXPECT_EQ(doc.algorithm.GetNumRecords(), 22);
    EXPECT_EQ(doc.GetOperand(12), QStringLiteral("A2"));
    EXPECT_EQ(doc.GetOperand(13), QStringLiteral("A3"));
    // The pasted rows are the new block, painted in the block colour.
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), 12);
    EXPECT_EQ(doc.algorithm.GetCopyRowEnd(), 13);
    // Grid row 13 is record 12, the first of the pasted rows.
    EXPECT_EQ(view->GetGrid()->GetItemBkColour(13, 1), CICViewSettings::Current().blockColour);
    // Undo clears the block first.
    ASSERT_TRUE(view->IsCommandEnabled(ID_EDIT_UNDO));
    view->HandleKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(view->IsBlockMarked());
    // A start of -1 is the table's way of saying that no block is set.
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), -1);
}

// A block that could not be copied is not cut: neither from the menu nor
// by Ctrl+X.
TEST_F(OperatorListTest, CutThatCopiesNothingDeletesNothing)
{
    // The environment now returns null for a copy, but the block can still be marked.
    doc.environment.refuse = true;
    Go(3);
    view->HandleKey(Qt::Key_F6, Qt::NoModifier);
    Go(5);
    view->HandleKey(Qt::Key_F8, Qt::NoModifier);
    ASSERT_TRUE(view->IsBlockMarked());
    const int count = doc.algorithm.GetNumRecords();
    // Both ways to cut are tried, since each must look at the result of the copy before it
    // deletes. Going on without it would lose the three rows for good.
    view->OnCommand(ID_BLOCK_CUT);
    view->HandleKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(doc.algorithm.GetNumRecords(), count);
    EXPECT_EQ(doc.GetOperand(3), QStringLiteral("A3"));
    // Copied, the block is cut.
    doc.environment.refuse = false;
    // The block is still marked after the two failed attempts, so it can be cut without marking it
    // again.
    view->HandleKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(doc.algorithm.GetNumRecords(), count - 3);
    ASSERT_NE(doc.environment.GetClipDataSet(), nullptr);
    EXPECT_EQ(doc.environment.GetClipDataSet()->GetNumRecords(), 3);
}

TEST_F(OperatorListTest, DeletingAFolderAsksFirst)
{
    doc.algorithm.MakeFolderRecord(15);
    Go(15);
    RecordedMessages messages;
    // Answers are queued beforehand and used by the questions in turn; No must leave the table as
    // it was.
    messages->answers << kv::AnsNo;
    const int count = doc.algorithm.GetNumRecords();
    view->OnCommand(ID_ROW_DELETE);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("Вы уверены, что хотите удалить папку?"));
    EXPECT_EQ(doc.algorithm.GetNumRecords(), count);
    messages->answers << kv::AnsYes;
    Go(15);
    view->OnCommand(ID_ROW_DELETE);
    // Checks just that the table got shorter, not by how many rows.
    EXPECT_LT(doc.algorithm.GetNumRecords(), count);
    // A plain row is deleted without a question.
    Go(16);
    view->OnCommand(ID_ROW_DELETE);
    // Still the two questions about the folder, so the plain row went without a third.
    EXPECT_EQ(messages->shown.size(), 2);
}

TEST_F(OperatorListTest, HelpAndRowEditors)
{
    Go(7);
    // Row 7 holds operator 1007, and the context asked for is one higher, 1008.
    view->HandleKey(Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(doc.help, QList<int>{1008});
    doc.algorithm.GotoRecord(8);
    doc.algorithm.Edit();
    doc.algorithm.m_pOp->SetAsInteger(0);
    doc.algorithm.Post();
    // A row whose operator is 0 has no topic of its own and gets a fixed context.
    EXPECT_EQ(view->GetHelpContext(8), 10001u);

    // A module row: Shift+Ctrl+Enter opens the module's file, Ctrl+Enter
    // starts the module master.
    doc.algorithm.GotoRecord(9);
    doc.algorithm.Edit();
    doc.algorithm.m_pOp->SetAsInteger(OPERATOR_MODULE);
    // The quotes keep the space inside the module's name. The view has to drop them and stop
    // before the values, so that only my module is turned into a path.
    doc.algorithm.m_pOperand->SetAsString(QStringLiteral("\"my module\" 10 20"));
    doc.algorithm.Post();
    Go(9);
    view->HandleKey(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc.opened, QStringList{QStringLiteral("/alg/my module.cnstr")});
    view->HandleKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(doc.moduleMasters, QList<int>{9});
    // Any other operator: the operand table, told whether it is the cursor row.
    Go(0);
    // Row 0 is the algorithm's cursor here, as nothing has run, so the entry is 0 * 10 + 1. Row 2
    // below is not, which gives 20.
    view->HandleKey(Qt::Key_Return, Qt::ControlModifier);
    Go(2);
    view->HandleKey(Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(doc.edited, (QList<int>{1, 20}));
}

TEST_F(OperatorListTest, RowMovesStayInsideFoldersAndTheBlockCommentsTogether)
{
    // Rows 12..13 lie in folder 11.
    doc.algorithm.MakeFolderRecord(11);
    // Puts both rows into the folder, so that the table has a border to test on each side: the
    // folder record above and a free row below.
    doc.algorithm.AddRecToFolder(12, 11);
    doc.algorithm.AddRecToFolder(13, 11);
    struct Case { int row; unsigned id; bool enabled; };
    const Case cases[] = {
        {12, ID_ROW_DOWN, true},    // both in the folder
        {13, ID_ROW_DOWN, false},   // out of the folder
        {12, ID_ROW_UP, false},     // onto the folder record
        {11, ID_ROW_DOWN, false},   // a folder itself
        {5, ID_ROW_UP, true},
        {0, ID_ROW_UP, false},
    };
    // Only the state of the commands is asked for; no row moves, so the cases do not depend on
    // each other.
    for (const Case& c : cases) {
        Go(c.row);
        EXPECT_EQ(view->IsCommandEnabled(c.id), c.enabled) << c.row << " " << c.id;
    }
    Go(5);
    // The row moves up by trading places with its neighbour: A5 is now at 4 and A4 at 5.
    ASSERT_TRUE(view->HandleKey(Qt::Key_U, Qt::ControlModifier));
    EXPECT_EQ(doc.GetOperand(4), QStringLiteral("A5"));
    EXPECT_EQ(doc.GetOperand(5), QStringLiteral("A4"));

    // A block with one plain row is commented whole; then uncommented whole.
    doc.algorithm.CommentRecord(2);
    Go(1);
    view->OnCommand(ID_BLOCK_START);
    Go(3);
    view->OnCommand(ID_BLOCK_END);
    ASSERT_TRUE(view->OnCommand(ID_BLOCK_COMMENT));
    for (int row : {1, 2, 3})
        EXPECT_TRUE(doc.algorithm.GetIsComment(row)) << row;
    EXPECT_FALSE(view->IsBlockMarked());
    view->OnCommand(ID_BLOCK_START);   // current is 3: block 3..3
    Go(1);
    view->OnCommand(ID_BLOCK_START);   // block 1..3
    // All three rows are comments now, and this time the command takes the comment off each of
    // them.
    view->OnCommand(ID_BLOCK_COMMENT);
    for (int row : {1, 2, 3})
        EXPECT_FALSE(doc.algorithm.GetIsComment(row)) << row;

    // 57642 makes every shown record the block; 32982 selects them all.
    view->OnCommand(ID_BLOCK_ALL);
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), 0);
    EXPECT_EQ(doc.algorithm.GetCopyRowEnd(), doc.algorithm.GetNumRecords() - 1);
    view->OnCommand(ID_SELECT_ALL_ROWS);
    // The selection is kept per record, apart from the block; row 7 is looked at as a sample.
    EXPECT_TRUE(doc.algorithm.GetIsSelected(7));
    view->OnCommand(ID_UNSELECT_ALL_ROWS);
    EXPECT_FALSE(doc.algorithm.GetIsSelected(7));
}

TEST_F(OperatorListTest, FolderCommands)
{
    TestAlgorithm& alg = doc.algorithm;
    // A new folder at row 5 with an empty row inside it; one undo step.
    CICViewSettings::Current().emptyRowInNewFolder = 1;
    Go(5);
    ASSERT_TRUE(view->HandleKey(Qt::Key_G, Qt::ControlModifier));
    CICViewSettings::Current().emptyRowInNewFolder = 0;
    // The folder record and its empty row make two more than the 20 at the start, and the old row
    // 5 moves to 7.
    ASSERT_EQ(alg.GetNumRecords(), 22);
    EXPECT_TRUE(alg.GetIsFolder(5));
    EXPECT_EQ(alg.GetFolderRec(6), 5);
    EXPECT_EQ(doc.GetOperand(6), QString());
    EXPECT_EQ(doc.GetOperand(7), QStringLiteral("A5"));

    // Row 7 follows the row above it into the folder; then it is there.
    Go(7);
    // Offered because row 6 above is in folder 5 and row 7 is not. Once row 7 has joined, there is
    // nothing left to do and the command is off.
    ASSERT_TRUE(view->IsCommandEnabled(ID_FOLDER_INTO_ABOVE));
    view->HandleKey(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(alg.GetFolderRec(7), 5);
    EXPECT_FALSE(view->IsCommandEnabled(ID_FOLDER_INTO_ABOVE));
    // A new row inside the folder of the row above.
    Go(8);
    // The new row takes place 8 and joins the folder of row 7. A6 moves from 8 to 9 and stays
    // outside, where the folder number is -1.
    view->HandleKey(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(alg.GetNumRecords(), 23);
    EXPECT_EQ(alg.GetFolderRec(8), 5);
    EXPECT_EQ(doc.GetOperand(9), QStringLiteral("A6"));
    EXPECT_EQ(alg.GetFolderRec(9), -1);
    // Everything out of the folder again.
    Go(5);
    // The folder keeps its place; its three rows stay where they are and just lose the reference
    // to it.
    ASSERT_TRUE(view->OnCommand(ID_FOLDER_EMPTY));
    for (int row : {6, 7, 8})
        EXPECT_EQ(alg.GetFolderRec(row), -1) << row;

    // Into a closed folder right below: it opens, the folder moves up and
    // the record goes into it.
    alg.MakeFolderRecord(15);
    alg.AddRecToFolder(16, 15);
    alg.CloseFolderRecord(15);
    // Remembered by its operand, because the row number changes with the move.
    const QString moved = doc.GetOperand(14);
    Go(14);
    ASSERT_TRUE(view->IsCommandEnabled(ID_FOLDER_INTO_BELOW));
    // Row 14 and the folder at 15 change places: the folder is now 14 and the record 15, its first
    // row. The folder has to open, or the record would vanish from sight.
    view->HandleKey(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(alg.GetIsFolder(14));
    EXPECT_FALSE(alg.GetIsFolderClosed(14));
    EXPECT_EQ(doc.GetOperand(15), moved);
    EXPECT_EQ(alg.GetFolderRec(15), 14);
    // Open and close.
    Go(14);
    view->OnCommand(ID_FOLDER_TOGGLE);
    EXPECT_TRUE(alg.GetIsFolderClosed(14));
    view->OnCommand(ID_FOLDER_TOGGLE);
    EXPECT_FALSE(alg.GetIsFolderClosed(14));
    // A plain row has nothing to open.
    Go(13);
    EXPECT_FALSE(view->IsCommandEnabled(ID_FOLDER_TOGGLE));
}

// A search dialog without a window. Creating it just sets a flag, and SetGrid empties the column
// list, so the list shows what the latest opening passed.
struct FakeSearchDialog : CICGridSearchDialog
{
    void SetGrid(CICDbGrid* g) override
    {
        grid = g;
        columns.clear();
    }
    void AddSearchColumn(int field) override { columns << field; }
    bool IsWindowCreated() const override { return created; }
    void Create(QWidget*) override { created = true; }
    CICDbGrid* grid = nullptr;
    QList<int> columns;
    bool created = false;
};
TEST_F(OperatorListTest, FindAndReplaceDialogsGetTheGridAndTheirFields)
{
    // Without the shell's dialogs the commands do nothing.
    EXPECT_TRUE(view->HandleKey(Qt::Key_F, Qt::ControlModifier));
    // Set before the second view is made, since the fixture's view was built without a factory and
    // has no dialogs to test.
    CICGridView::SetSearchDialogFactory([](unsigned) { return std::make_unique<FakeSearchDialog>(); });
    CVuredaruzazView list(&doc);
    list.OnInitialUpdate();
    // The view has its dialogs by now; the factory is taken out so that views made in later tests
    // do not get these.
    CICGridView::SetSearchDialogFactory(nullptr);
    // The cast is good because the factory above makes nothing but FakeSearchDialog.
    auto* find = static_cast<FakeSearchDialog*>(list.GetFindDialog());
    auto* replace = static_cast<FakeSearchDialog*>(list.GetReplaceDialog());
    ASSERT_NE(find, nullptr);
    list.HandleKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->created);
    EXPECT_EQ(find->grid, list.GetGrid());
    // Searching covers the operator and the operand, fields 1 and 2; replacing further down is
    // limited to the operand.
    EXPECT_EQ(find->columns, (QList<int>{1, 2}));
    // An open dialog is left as it is.
    find->columns.clear();
    list.HandleKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->columns.isEmpty());
    list.HandleKey(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(replace->columns, QList<int>{2});
}

TEST_F(OperatorListTest, BracketsPaletteAndRedraw)
{
    CICViewSettings& s = CICViewSettings::Current();
    s.showBrackets = 1;
    Go(3);
    view->OnCommand(ID_BLOCK_START);
    Go(5);
    view->OnCommand(ID_BLOCK_END);
    // Rows 3..5 are wrapped: the opening bracket takes 3, A3 to A5 move to 4..6 and the closing
    // one goes in at 7.
    ASSERT_TRUE(view->OnCommand(ID_INSERT_BRACKETS));
    EXPECT_EQ(doc.algorithm.GetNumRecords(), 22);
    EXPECT_EQ(doc.GetOperatorId(3), int(OPERATOR_OPEN_BRACKET));
    EXPECT_EQ(doc.GetOperand(4), QStringLiteral("A3"));
    EXPECT_EQ(doc.GetOperand(6), QStringLiteral("A5"));
    EXPECT_EQ(doc.GetOperatorId(7), int(OPERATOR_CLOSE_BRACKET));
    // Inserting brackets has the levels counted once, not once for each of the two rows.
    EXPECT_EQ(doc.bracketLevels, 1);
    view->OnCommand(ID_REDRAW);
    EXPECT_EQ(doc.bracketLevels, 2);
    EXPECT_EQ(doc.redrawn, 1);
    s.showBrackets = 0;
    // With the setting off a redraw still repaints the drafts but leaves the levels alone, so one
    // counter rises and the other does not.
    view->OnCommand(ID_REDRAW);
    EXPECT_EQ(doc.bracketLevels, 2);
    EXPECT_EQ(doc.redrawn, 2);
    // Not around executed rows.
    Go(10);
    view->HandleKey(Qt::Key_F7, Qt::NoModifier);
    Go(8);
    view->OnCommand(ID_BLOCK_START);
    Go(12);
    view->OnCommand(ID_BLOCK_END);
    // The block 8..12 starts above the cursor at 10. Its rows 8 and 9 have run, which is enough to
    // refuse the whole block.
    EXPECT_FALSE(view->IsCommandEnabled(ID_INSERT_BRACKETS));

    // Relies on the palette commands having consecutive numbers. The six of them pass the filters
    // below in this order; 16 is not among them.
    for (unsigned id = ID_PALETTE_ALL; id <= ID_PALETTE_STRUCTURE; ++id)
        view->OnCommand(id);
    EXPECT_EQ(doc.palettes, (QList<int>{0, 1, 2, 4, 8, 32}));
}

TEST_F(OperatorListTest, RowEditorsByOperator)
{
    CICViewSettings& s = CICViewSettings::Current();
    // Overwrites an existing row. The change happens between Edit and Post, and the row is left as
    // the current one.
    auto setRow = [&](int row, int op, const QString& operand) {
        doc.algorithm.GotoRecord(row);
        doc.algorithm.Edit();
        doc.algorithm.m_pOp->SetAsInteger(op);
        doc.algorithm.m_pOperand->SetAsString(operand);
        doc.algorithm.Post();
    };
    setRow(1, OPERATOR_BEZIER_CORRECTION, QString());
    setRow(2, OPERATOR_PARAMS, QString());
    setRow(0, 0, QString());
    Go(1);
    view->OnCommand(ID_EDIT_OPERATOR);
    // This operator and the next have editors of their own, so the general operand table is not
    // opened for them.
    EXPECT_EQ(doc.bezier, 1);
    Go(2);
    view->OnCommand(ID_EDIT_OPERATOR);
    EXPECT_EQ(doc.params, QList<int>{2});
    // An empty cursor row with table editing: the basic operators.
    s.tableEditOperators = 1;
    Go(0);
    view->OnCommand(ID_EDIT_OPERATOR);
    EXPECT_EQ(doc.basic, 1);
    EXPECT_TRUE(doc.edited.isEmpty());
    s.tableEditOperators = 0;
    view->OnCommand(ID_EDIT_OPERATOR);
    EXPECT_EQ(doc.edited, QList<int>{1});

    // Double clicks: the operator column and the operand column (grid row =
    // record + 1); Shift or a comment row does nothing.
    s.tableEditOperands = 1;
    doc.edited.clear();
    Go(4);
    // Grid row 5 is record 4, noted as 40. The next two calls, with Shift and on a commented row,
    // must add nothing to the list.
    view->OnGridNotify(GRID_DOUBLE_CLICK, 5, 2, false);
    view->OnGridNotify(GRID_DOUBLE_CLICK, 5, 2, true);
    doc.algorithm.CommentRecord(4);
    view->OnGridNotify(GRID_DOUBLE_CLICK, 5, 2, false);
    EXPECT_EQ(doc.edited, QList<int>{40});
    s.tableEditOperands = 0;
    // Focus cell changes, sent by the grid, show the row in the status bar.
    emit view->GetGrid()->gridNotify(-101, 7, 1);
    // The number shown is the grid row, which counts from 1, so row 7 is record 6.
    EXPECT_EQ(doc.status, QStringLiteral("СТРОКА 7"));
}

TEST_F(OperatorListTest, DxfImportRowAsksToAddTheFileSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes the bytes as they are, without text mode, so the line ends reach the reader
    // unchanged. The file is closed when the lambda returns.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // One piece of the sample size 48, graded into 46 by the rule table.
    write(QStringLiteral("coat.dxf"), "  0\r\nSECTION\r\n  2\r\nBLOCKS\r\n  0\r\nBLOCK\r\n  2\r\nFRONT\r\n"
                                      "  0\r\nTEXT\r\n  1\r\nSIZE: 48\r\n  0\r\nENDBLK\r\n  0\r\nENDSEC\r\n"
                                      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n  1\r\nSAMPLE SIZE: 48\r\n"
                                      "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
    // Has the same base name as the drawing and lies beside it, which is how the import finds it.
    // Its size list is what the question offers.
    write(QStringLiteral("coat.rul"), "ANSI/AAMA VERSION: 1.0.0\r\nNUMBER OF SIZES: 2\r\nSIZE LIST: 46 48\r\n"
                                      "SAMPLE SIZE: 48\r\nEND\r\n");
    doc.importPath = dir.path();
    doc.algorithm.GotoRecord(6);
    doc.algorithm.Edit();
    doc.algorithm.m_pOp->SetAsInteger(OPERATOR_DXF_IMPORT);
    // After the file come six operands that the question has no use for; G7 is the grid and H8 and
    // I9 are the rest.
    doc.algorithm.m_pOperand->SetAsString(QStringLiteral("\\coat.dxf a b c d e f G7 H8 I9"));
    doc.algorithm.Post();
    Go(6);
    RecordedMessages messages;
    // The file's texts, the rule table found, then the question.
    messages->answers << kv::AnsOk << kv::AnsOk << kv::AnsNo << kv::AnsOk << kv::AnsOk << kv::AnsYes;
    view->OnCommand(ID_EDIT_OPERATOR);
    ASSERT_EQ(messages->shown.size(), 3);
    // The text inside the block, SIZE: 48, is not shown here, only the one among the entities.
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("SAMPLE SIZE: 48\n"));
    EXPECT_EQ(messages->shown[1].text, QStringLiteral("Найден файл с нормами. Размножение лекал происходит по этим нормам."));
    EXPECT_EQ(messages->shown[2].text, QStringLiteral("В файле задана сетка с размерами:\n46  48  \n"
                                                      "Добавить выделение этих размеров в параметрах размножения?"));
    // The mask leaves just the bits for the default button, so the other style bits do not affect
    // the comparison.
    EXPECT_EQ(messages->shown[2].style & kv::MsgDefMask, unsigned(kv::MsgDefButton2));
    // The answer was No, so the document was not asked to add anything.
    EXPECT_TRUE(doc.gradingSizes.isEmpty());
    view->OnCommand(ID_EDIT_OPERATOR);
    EXPECT_EQ(doc.gradingSizes, (QStringList{QStringLiteral("\\coat.dxf"), QStringLiteral("G7"),
                                             QStringLiteral("H8"), QStringLiteral("I9")}));
    // A double click on the operand column opens the operand table instead.
    CICViewSettings::Current().tableEditOperands = 1;
    // Grid row 7 is record 6, noted as 60. The message count stays at 6 below, so the file was not
    // read again.
    view->OnGridNotify(GRID_DOUBLE_CLICK, 7, 2, false);
    CICViewSettings::Current().tableEditOperands = 0;
    EXPECT_EQ(doc.edited, QList<int>{60});
    EXPECT_EQ(messages->shown.size(), 6);
    // A missing file: the reader's message and nothing more.
    doc.algorithm.GotoRecord(6);
    doc.algorithm.Edit();
    // The quotes are needed for the space in the name; without them the name would end at the
    // space.
    doc.algorithm.m_pOperand->SetAsString(QStringLiteral("\"\\no such.dxf\" a"));
    doc.algorithm.Post();
    Go(6);
    view->OnCommand(ID_EDIT_OPERATOR);
    ASSERT_EQ(messages->shown.size(), 7);
    EXPECT_TRUE(messages->shown[6].text.contains(QStringLiteral("no such.dxf"))) << messages->shown[6].text.toStdString();
    // The four entries are those of the accepted run; the failed one added none.
    EXPECT_EQ(doc.gradingSizes.size(), 4);
    // Typed characters go to the input line while a master runs.
    doc.master = 1;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(view->GetGrid(), &key);
    EXPECT_EQ(doc.typed, QStringLiteral("a"));
    // And so do the master keys.
    for (const auto& [code, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                          std::pair{Qt::Key_Backspace, Qt::ControlModifier},
                                          std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
        // These events carry no text, so they have to be passed on by their code and not as typed
        // characters.
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(view->GetGrid(), &press);
    }
    EXPECT_EQ(doc.keys, (QList<int>{Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Escape}));
}

TEST(OperatorListModule, ChosenFileAsTheOperandNamesIt)
{
    struct Case { const char* path; const char* expected; };
    // Inside the algorithm folder the root is cut off, whatever its case, and the separators
    // become backslashes; a space adds quotes. /data/Algorithms merely begins like the folder, so
    // its path stays whole and loses just the .cnstr ending. Another ending is kept.
    const Case cases[] = {
        {"/data/Alg/Юбки/Пояс.cnstr", "\\Юбки\\Пояс"},
        {"/data/alg/base.CNSTR", "\\base"},
        {"/data/Alg/my part/a.cnstr", "\"\\my part\\a\""},
        {"/data/Algorithms/x.cnstr", "/data/Algorithms/x"},
        {"/other/y.txt", "/other/y.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVuredaruzazView::ModuleNameFromPath(QString::fromUtf8(c.path), QStringLiteral("/data/Alg/")),
                  QString::fromUtf8(c.expected))
            << c.path;
}

TEST_F(OperatorListTest, ModuleRowHandsTheModuleToItsMaster)
{
    // Makes the row a module call with the given operand and leaves it current, ready for the edit
    // command.
    auto setOperand = [&](int row, const QString& operand) {
        doc.algorithm.GotoRecord(row);
        doc.algorithm.Edit();
        doc.algorithm.m_pOp->SetAsInteger(OPERATOR_MODULE);
        doc.algorithm.m_pOperand->SetAsString(operand);
        doc.algorithm.Post();
        Go(row);
    };
    // With values: the parameter table gets them, the master the name.
    setOperand(3, QStringLiteral("\"my part\" 10 20"));
    view->OnCommand(ID_EDIT_OPERATOR);
    EXPECT_EQ(doc.moduleMasters, QList<int>{3});
    // The operand is split in two: the values go to the parameter table, while the master gets the
    // name alone, with its quotes kept for the space.
    EXPECT_EQ(doc.moduleCalls, QStringList{QStringLiteral("my part:10,20")});
    EXPECT_EQ(doc.masterInputs, QStringList{QStringLiteral("\"my part\"")});
    // An empty operand: the chosen file; Cancel leaves the master waiting.
    setOperand(4, QString());
    view->OnCommand(ID_EDIT_OPERATOR);
    // No file is chosen yet, so the master gets nothing new, but it is not cancelled either and
    // goes on waiting for a name.
    EXPECT_EQ(doc.masterInputs.size(), 1);
    EXPECT_EQ(doc.cancelled, 0);
    doc.chosenModule = QStringLiteral("/data/Alg/Пояс.cnstr");
    view->OnCommand(ID_EDIT_OPERATOR);
    // The full path is shortened by the rules tested above, relative to the algorithm folder.
    EXPECT_EQ(doc.masterInputs.back(), QStringLiteral("\\Пояс"));
    // A module that fails to load cancels the master and passes the error on.
    setOperand(5, QStringLiteral("broken 1"));
    // The error must reach the caller, but the master has to be cancelled on the way, or it would
    // wait for a module that cannot load.
    EXPECT_THROW(view->OnCommand(ID_EDIT_OPERATOR), CInvalidArgException);
    EXPECT_EQ(doc.cancelled, 1);
    EXPECT_EQ(doc.masterInputs.size(), 2);
}

// Alt+R and Alt+S on a Russian layout, where those keys type К and Ы: the
// row is commented and selected as with the Latin letters.
TEST_F(OperatorListTest, RowKeysWithAltOnARussianLayout)
{
    QWidget* grid = view->GetGrid();
    // The event carries the Cyrillic letter as its key and the place of the key as its code, so
    // the Latin shortcut can be recognised by the code alone.
    auto press = [grid](int key, quint32 code, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::AltModifier, code, 0, 0, text);
        QApplication::sendEvent(grid, &event);
    };
    Go(3);
    press(0x41A, 27, QStringLiteral("к"));
    EXPECT_TRUE(doc.algorithm.GetIsComment(3));
    // The second press takes the comment off again, which shows that the key switches the state.
    press(0x41A, 27, QStringLiteral("к"));
    EXPECT_FALSE(doc.algorithm.GetIsComment(3));
    Go(4);
    press(0x42B, 39, QStringLiteral("ы"));
    // Tested against 0, because the table returns a number and any other value means selected.
    EXPECT_NE(doc.algorithm.GetIsSelected(4), 0);
}

} // namespace
