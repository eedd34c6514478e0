#include "viewstestdoc.h"

#include "geometry/environment.h"
#include "tabulon/dataset.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/viewsettings.h"

#include <gtest/gtest.h>
#include <memory>

using kvtest::RecordedMessages;

namespace {

// An algorithm table: operator id and operand, with folders.
class TestAlgorithm : public CICDataSet
{
    KV_DECLARE_DYNCREATE(TestAlgorithm)
public:
    TestAlgorithm()
    {
        m_pOp = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("Operator"))));
        m_pOperand = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Operand"))));
        auto* folder = static_cast<CICFieldRecordRef*>(AddField(new CICFieldRecordRef(this, QStringLiteral("Folder"))));
        folder->SetVisible(0);
        SetFolderField(folder);
        EnableRollback(100);
    }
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
    CICDataSet* SetClipDataSet(CICDataSet* set, int first, int last) override
    {
        auto copy = std::make_unique<TestAlgorithm>();
        copy->MakeCopyOf(set, first, last);
        m_copy = std::move(copy);
        return m_copy.get();
    }
    std::unique_ptr<CICDataSet> m_copy;
};

class TestListDocument : public CICOperatorListDocument
{
public:
    CICDataSet* GetAlgorithm() override { return &algorithm; }
    CICEnvironment* GetEnvironment() override { return &environment; }
    int IsRunning() const override { return running; }
    int GetAlgorithmCursor() const override { return cursor; }
    int GetOperatorId(int row) const override
    {
        return algorithm.m_pOp->GetAsInteger(algorithm.GetRecordPtr(row));
    }
    QString GetOperand(int row) const override { return algorithm.m_pOperand->GetAsString(algorithm.GetRecordPtr(row)); }
    void GoToLine(int row, int shift) override
    {
        shifts << shift;
        cursor = row;
        if (view != nullptr)
            view->OnMessage(WM_LIST_CURSOR_MOVED, 0, row);
    }
    void EditOperatorRow(int row, int isCursor) override { edited << row * 10 + isCursor; }
    void StartModuleMaster(int row) override { moduleMasters << row; }
    QString ResolveModulePath(const QString& name) override { return QStringLiteral("/alg/") + name + QStringLiteral(".cnstr"); }
    void OpenAlgorithm(const QString& path) override { opened << path; }
    void ShowHelp(unsigned context) override { help << int(context); }

    mutable TestAlgorithm algorithm;
    TestEnvironment environment;
    int running = 0;
    int cursor = 0;
    CVuredaruzazView* view = nullptr;
    QList<int> shifts, edited, moduleMasters, help;
    QStringList opened;
};

class OperatorListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 20; ++i)
            doc.algorithm.AddRow(1000 + i, QStringLiteral("A%1").arg(i));
        view = std::make_unique<CVuredaruzazView>(&doc);
        doc.view = view.get();
        view->resize(600, 800);
        view->OnInitialUpdate();
    }
    void Go(int row) { doc.algorithm.GotoRecord(row); }
    // The grid marks executed rows read-only (the algorithm itself refuses
    // their edits as well).
    bool Editable(int row) const { return (view->GetGrid()->GetItemState(row + 1, 1) & GVIS_READONLY) == 0; }

    TestListDocument doc;
    std::unique_ptr<CVuredaruzazView> view;
};

} // namespace

TEST_F(OperatorListTest, RunToCursorMakesExecutedRowsReadOnly)
{
    const uint32_t marker = CICViewSettings::Current().operatorColour;
    EXPECT_EQ(view->GetMarkerColour(0), marker);
    Go(10);
    ASSERT_TRUE(view->HandleKey(Qt::Key_F7, Qt::NoModifier));
    EXPECT_EQ(doc.shifts, QList<int>{0});
    EXPECT_EQ(view->GetCursorRow(), 10);
    for (int row = 0; row < 10; ++row)
        EXPECT_FALSE(Editable(row)) << row;
    EXPECT_TRUE(Editable(10));
    EXPECT_EQ(view->GetMarkerColour(10), marker);
    EXPECT_EQ(view->GetMarkerColour(0), CLR_NONE_SET);
    // Insert and delete are refused above the marker row.
    Go(5);
    EXPECT_FALSE(view->IsCommandEnabled(ID_ROW_INSERT));
    EXPECT_FALSE(view->IsCommandEnabled(ID_ROW_DELETE));
    Go(10);
    EXPECT_TRUE(view->IsCommandEnabled(ID_ROW_INSERT));
    // Shift+F7 passes Shift on; stepping back gives the rows back.
    Go(4);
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
    ASSERT_TRUE(view->OnCommand(ID_ROW_INSERT));
    // The algorithm tells the view: an insert at the cursor row.
    view->OnMessage(WM_LIST_CURSOR_MOVED, 1, 10);
    EXPECT_EQ(view->GetMarkerColour(10), marker);
    EXPECT_EQ(view->GetMarkerColour(11), CLR_NONE_SET);
    // While a whole run goes on nothing moves; its final 1034 does.
    doc.running = 1;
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
    view->HandleKey(Qt::Key_F6, Qt::NoModifier);
    Go(5);
    view->HandleKey(Qt::Key_F8, Qt::NoModifier);
    EXPECT_TRUE(view->IsBlockMarked());
    ASSERT_NE(doc.environment.GetClipDataSet(), nullptr);
    EXPECT_EQ(doc.environment.GetClipDataSet()->GetNumRecords(), 3);
    // F8 above the start moves the start: the block never reverses.
    Go(2);
    view->HandleKey(Qt::Key_F8, Qt::NoModifier);
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), 2);
    EXPECT_EQ(doc.algorithm.GetCopyRowEnd(), 2);
    Go(3);
    view->HandleKey(Qt::Key_F8, Qt::NoModifier);   // block 2..3, copied
    Go(12);
    ASSERT_TRUE(view->HandleKey(Qt::Key_F12, Qt::NoModifier));
    EXPECT_EQ(doc.algorithm.GetNumRecords(), 22);
    EXPECT_EQ(doc.GetOperand(12), QStringLiteral("A2"));
    EXPECT_EQ(doc.GetOperand(13), QStringLiteral("A3"));
    // The pasted rows are the new block, painted in the block colour.
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), 12);
    EXPECT_EQ(doc.algorithm.GetCopyRowEnd(), 13);
    EXPECT_EQ(view->GetGrid()->GetItemBkColour(13, 1), CICViewSettings::Current().blockColour);
    // Undo clears the block first.
    ASSERT_TRUE(view->IsCommandEnabled(ID_EDIT_UNDO));
    view->HandleKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(view->IsBlockMarked());
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), -1);
}

TEST_F(OperatorListTest, DeletingAFolderAsksFirst)
{
    doc.algorithm.MakeFolderRecord(15);
    Go(15);
    RecordedMessages messages;
    messages->answers << kv::AnsNo;
    const int count = doc.algorithm.GetNumRecords();
    view->OnCommand(ID_ROW_DELETE);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("Вы уверены, что хотите удалить папку?"));
    EXPECT_EQ(doc.algorithm.GetNumRecords(), count);
    messages->answers << kv::AnsYes;
    Go(15);
    view->OnCommand(ID_ROW_DELETE);
    EXPECT_LT(doc.algorithm.GetNumRecords(), count);
    // A plain row is deleted without a question.
    Go(16);
    view->OnCommand(ID_ROW_DELETE);
    EXPECT_EQ(messages->shown.size(), 2);
}

TEST_F(OperatorListTest, HelpAndRowEditors)
{
    Go(7);
    view->HandleKey(Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(doc.help, QList<int>{1008});
    doc.algorithm.GotoRecord(8);
    doc.algorithm.Edit();
    doc.algorithm.m_pOp->SetAsInteger(0);
    doc.algorithm.Post();
    EXPECT_EQ(view->GetHelpContext(8), 10001u);

    // A module row: Shift+Ctrl+Enter opens the module's file, Ctrl+Enter
    // starts the module master.
    doc.algorithm.GotoRecord(9);
    doc.algorithm.Edit();
    doc.algorithm.m_pOp->SetAsInteger(OPERATOR_MODULE);
    doc.algorithm.m_pOperand->SetAsString(QStringLiteral("\"my module\" 10 20"));
    doc.algorithm.Post();
    Go(9);
    view->HandleKey(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc.opened, QStringList{QStringLiteral("/alg/my module.cnstr")});
    view->HandleKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(doc.moduleMasters, QList<int>{9});
    // Any other operator: the operand table, told whether it is the cursor row.
    Go(0);
    view->HandleKey(Qt::Key_Return, Qt::ControlModifier);
    Go(2);
    view->HandleKey(Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(doc.edited, (QList<int>{1, 20}));
}

TEST_F(OperatorListTest, RowMovesStayInsideFoldersAndTheBlockCommentsTogether)
{
    // Rows 12..13 lie in folder 11.
    doc.algorithm.MakeFolderRecord(11);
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
    for (const Case& c : cases) {
        Go(c.row);
        EXPECT_EQ(view->IsCommandEnabled(c.id), c.enabled) << c.row << " " << c.id;
    }
    Go(5);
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
    view->OnCommand(ID_BLOCK_COMMENT);
    for (int row : {1, 2, 3})
        EXPECT_FALSE(doc.algorithm.GetIsComment(row)) << row;

    // 57642 makes every shown record the block; 32982 selects them all.
    view->OnCommand(ID_BLOCK_ALL);
    EXPECT_EQ(doc.algorithm.GetCopyRowStart(), 0);
    EXPECT_EQ(doc.algorithm.GetCopyRowEnd(), doc.algorithm.GetNumRecords() - 1);
    view->OnCommand(ID_SELECT_ALL_ROWS);
    EXPECT_TRUE(doc.algorithm.GetIsSelected(7));
    view->OnCommand(ID_UNSELECT_ALL_ROWS);
    EXPECT_FALSE(doc.algorithm.GetIsSelected(7));
}
