// The tables' right-click menus act on the row clicked; the folder command
// of the formula window follows "Сразу вставлять в папку пустую строку" and
// its undo leaves every row's value beside its own formula.

#include "shelltestkit.h"

#include "model/formulas.h"
#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/viewaction.h"

#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using namespace kvtest;

// A right click as the window system gives it, through the main window.
void RightClick(CGridCtrl* grid, int row, int col)
{
    QWidget* top = grid->window();
    ASSERT_NE(top->windowHandle(), nullptr);
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      grid->viewport()->mapTo(top, GridCellCentre(grid, row, col)));
}

void LeftClick(CGridCtrl* grid, int row, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, GridCellCentre(grid, row, col));
}

class OperatorListMenuTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        std::vector<std::pair<int, QString>> rows = {{1000, QStringLiteral("Л 2000 2000")}};
        for (int i = 1; i < 12; ++i)
            rows.push_back({1111, QStringLiteral("P%1 - %1 %1").arg(i)});
        SetRows(m_doc->m_algorithm, rows);
        CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(frame, nullptr);
        m_list = frame->OperatorView();
        ASSERT_NE(m_list, nullptr);
        // The whole list inside the main window, where the pointer reaches it.
        frame->showMaximized();
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        m_app->ViewsOf(m_doc)->RefreshAll();
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        NewDocumentShellTest::TearDown();
    }
    // A right click on the record's operand, the entry chosen from the menu.
    void Menu(int record, const QString& entry)
    {
        m_steps->Menu(entry);
        RightClick(m_list->GetGrid(), record + 1, 2);
    }
    QString Operand(int record) const { return m_doc->m_algorithm.GetOperand(m_doc->m_algorithm.GetRecordPtr(record)); }

    CVuredaruzazView* m_list = nullptr;
    std::unique_ptr<ModalSteps> m_steps;
};

// Row 3 has the focus; the menu of row 10 deletes row 10, and each later
// menu acts on its own row again: lock, insert.
TEST_F(OperatorListMenuTest, EveryEntryActsOnTheRowClicked)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    LeftClick(m_list->GetGrid(), 4, 2);
    ASSERT_EQ(alg.GetCurRecord(), 3);
    Menu(10, QStringLiteral("Удалить строку"));
    ASSERT_EQ(alg.GetNumRecords(), 11);
    EXPECT_EQ(Operand(3), QStringLiteral("P3 - 3 3"));
    EXPECT_EQ(Operand(10), QStringLiteral("P11 - 11 11"));
    EXPECT_EQ(Operand(9), QStringLiteral("P9 - 9 9"));

    Menu(5, QStringLiteral("Заблокировать строку"));
    EXPECT_TRUE(alg.GetIsComment(5));
    EXPECT_FALSE(alg.GetIsComment(3));
    EXPECT_FALSE(alg.GetIsComment(9));

    Menu(7, QStringLiteral("Вставить строку"));
    ASSERT_EQ(alg.GetNumRecords(), 12);
    EXPECT_EQ(Operand(7), QString());
    EXPECT_EQ(Operand(8), QStringLiteral("P7 - 7 7"));
    EXPECT_EQ(alg.GetCurRecord(), 7);
}

class FormulaWindowTest : public SampleProgramTest
{
protected:
    // Rows whose "Значение" cell is not the value of the row's own record.
    QStringList ValuesOutOfStep(CICDbGrid* grid) const
    {
        CICFormulas& formulas = m_doc->m_formulas;
        int column = -1;
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            if (int(grid->GetColumnField(col)) == CICFormulas::fldShowValue)
                column = col;
        QStringList wrong;
        if (column < 0)
            return {QStringLiteral("no value column")};
        if (grid->GetRowCount() != formulas.GetNumShowRecords() + 1)
            return {QStringLiteral("row count")};
        CICField* value = formulas.GetField(CICFormulas::fldShowValue);
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            const QString own = value->GetAsString(formulas.GetRecordPtr(formulas.GetRecordRealNumber(row - 1)));
            if (grid->GetItemText(row, column) != own)
                wrong << QStringLiteral("%1: %2 / %3").arg(row).arg(grid->GetItemText(row, column), own);
        }
        return wrong;
    }
    // Folders shown, the formula window open: Ctrl+G on row 4 makes a folder
    // above its formula, and that formula and the one below go into it one
    // by one (Ctrl+Shift+U). at: the folder's record.
    void MakeFolderOfTwo(CICDbGrid** shown, int* at)
    {
        m_params->SetShowFormulaFolders(1);
        m_params->SetInsertEmptyRowIntoFolder(0);
        CICFormulas& formulas = m_doc->m_formulas;
        formulas.SetShowFolders(1);
        CICFormulaView* view = OpenFormulaWindow();
        ASSERT_NE(view, nullptr);
        CICDbGrid* grid = view->GetGrid();
        *shown = grid;
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        ASSERT_GT(formulas.GetNumRecords(), 6);
        LeftClick(grid, 4, 2);
        *at = formulas.GetCurRecord();
        const QString first = formulas.GetText(*at, CICFormulas::fldName);
        const QString second = formulas.GetText(*at + 1, CICFormulas::fldName);
        QTest::keyClick(grid, Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(formulas.GetIsFolder(*at));
        ASSERT_EQ(formulas.GetText(*at + 1, CICFormulas::fldName), first);
        ASSERT_EQ(formulas.GetText(*at + 2, CICFormulas::fldName), second);
        for (int row : {5, 6}) {
            LeftClick(grid, row, 2);
            ASSERT_EQ(formulas.GetCurRecord(), *at + row - 4);
            QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_EQ(formulas.GetFolderRec(*at + row - 4), *at) << row;
        }
    }
};

// The formula window's menu marks the row clicked, not the focused one.
TEST_F(FormulaWindowTest, MenuActsOnTheRowClicked)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    CICFormulas& formulas = m_doc->m_formulas;
    ASSERT_GT(formulas.GetNumShowRecords(), 6);
    LeftClick(grid, 2, 2);
    for (int row : {5, 3}) {
        m_steps->Menu(QStringLiteral("Выделить строку"));
        RightClick(grid, row, 2);
    }
    for (int row = 1; row < grid->GetRowCount(); ++row)
        EXPECT_EQ(formulas.GetIsSelected(formulas.GetRecordRealNumber(row - 1)), row == 5 || row == 3) << row;
}

// The status bar names the formula a right click chose, while its menu is
// open and after it closed, the second time too; a click elsewhere leaves
// the word alone.
TEST_F(FormulaWindowTest, RowPaneFollowsARightClick)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    const auto pane = [this] { return m_app->MainFrame()->StatusPanes()->GetPaneText(2); };
    LeftClick(grid, 2, 2);
    EXPECT_EQ(pane(), QStringLiteral("СТРОКА 2"));
    for (const int row : {5, 3}) {
        QString whileOpen;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (QApplication::activePopupWidget() != nullptr && whileOpen.isEmpty())
                whileOpen = pane();
        });
        // At every pass of the menu's own loop: the steps close it at their
        // next tick, which may come before a timed look.
        look.start(0);
        bool enabled = false;
        m_steps->MenuState(QStringLiteral("Выделить строку"), &enabled);
        RightClick(grid, row, 2);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(whileOpen, QStringLiteral("СТРОКА %1").arg(row));
        EXPECT_EQ(pane(), QStringLiteral("СТРОКА %1").arg(row));
    }
    m_app->MainFrame()->OutputBar()->Input()->setFocus();
    EXPECT_EQ(pane(), QStringLiteral("СТРОКА"));
}

// Ctrl+G makes a folder of the focused row's place, with an empty row in it
// only while the setting is on (turned on while the window is open); Ctrl+Z
// takes either away, redo brings it back, and the values stay beside their
// formulas throughout.
TEST_F(FormulaWindowTest, NewFolderFollowsTheEmptyRowSettingAndUndoKeepsTheValuesInStep)
{
    m_params->SetShowFormulaFolders(1);
    m_params->SetInsertEmptyRowIntoFolder(0);
    CICFormulas& formulas = m_doc->m_formulas;
    formulas.SetShowFolders(1);   // the table reads the switch when it is made
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    const int count = formulas.GetNumRecords();
    ASSERT_GT(count, 6);
    ASSERT_EQ(ValuesOutOfStep(grid), QStringList());
    for (const int empty : {0, 1}) {
        m_params->SetInsertEmptyRowIntoFolder(empty);
        m_app->UpdateAllDocumentViews();
        LeftClick(grid, 4, 2);
        const int at = formulas.GetCurRecord();
        const QString name = formulas.GetText(at, CICFormulas::fldName);
        QTest::keyClick(grid, Qt::Key_G, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumRecords(), count + 1 + empty) << empty;
        EXPECT_TRUE(formulas.GetIsFolder(at));
        if (empty) {
            EXPECT_EQ(formulas.GetFolderRec(at + 1), at);
            EXPECT_EQ(formulas.GetText(at + 1, CICFormulas::fldName), QString());
        }
        EXPECT_EQ(formulas.GetText(at + 1 + empty, CICFormulas::fldName), name);
        EXPECT_EQ(ValuesOutOfStep(grid), QStringList()) << empty;
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumRecords(), count) << empty;
        EXPECT_EQ(formulas.GetText(at, CICFormulas::fldName), name);
        EXPECT_EQ(ValuesOutOfStep(grid), QStringList()) << empty;
        // Redo brings the folder back, undo takes it away again.
        QTest::keyClick(grid, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
        ASSERT_EQ(formulas.GetNumRecords(), count + 1 + empty) << empty;
        EXPECT_TRUE(formulas.GetIsFolder(at));
        EXPECT_EQ(ValuesOutOfStep(grid), QStringList()) << empty;
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumRecords(), count) << empty;
        EXPECT_EQ(ValuesOutOfStep(grid), QStringList()) << empty;
    }
}

// A folder of two formulas deleted with Ctrl+Y goes with both; one Ctrl+Z
// brings all three back in their places, redo takes them again. Twice.
TEST_F(FormulaWindowTest, AFolderDeletedGoesWithItsMembersAndComesBackInOneUndo)
{
    CICFormulas& formulas = m_doc->m_formulas;
    CICDbGrid* grid = nullptr;
    int at = -1;
    MakeFolderOfTwo(&grid, &at);
    if (HasFatalFailure())
        return;
    const int count = formulas.GetNumRecords() - 1;
    const QString first = formulas.GetText(at + 1, CICFormulas::fldName);
    const QString second = formulas.GetText(at + 2, CICFormulas::fldName);
    const QString after = formulas.GetText(at + 3, CICFormulas::fldName);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LeftClick(grid, 4, 2);
        ASSERT_EQ(formulas.GetCurRecord(), at);
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumRecords(), count - 2);
        EXPECT_EQ(formulas.GetText(at, CICFormulas::fldName), after);
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumRecords(), count + 1);
        EXPECT_TRUE(formulas.GetIsFolder(at));
        EXPECT_EQ(formulas.GetText(at + 1, CICFormulas::fldName), first);
        EXPECT_EQ(formulas.GetText(at + 2, CICFormulas::fldName), second);
        EXPECT_EQ(formulas.GetFolderRec(at + 1), at);
        EXPECT_EQ(formulas.GetFolderRec(at + 2), at);
        EXPECT_EQ(ValuesOutOfStep(grid), QStringList());
        QTest::keyClick(grid, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(formulas.GetNumRecords(), count - 2);
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumRecords(), count + 1);
        EXPECT_EQ(ValuesOutOfStep(grid), QStringList());
    }
}

// A click on any cell of the formula window makes that cell the focus cell,
// each time; one on a value recalculates and stays there too.
TEST_F(FormulaWindowTest, ClickedCellBecomesTheFocusCellInEveryColumn)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    ASSERT_GT(grid->GetRowCount(), 5);
    for (int pass = 0; pass < 2; ++pass)
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            for (int row : {2, 4}) {
                LeftClick(grid, row, col);
                EXPECT_EQ(grid->GetFocusCell(), CCellID(row, col)) << pass << " " << row << " " << col;
            }
}

// F4 that stops on a formula of a closed folder opens the folder: its rows
// are shown again and the faulty one is current, each time.
TEST_F(FormulaWindowTest, FormulaErrorInAClosedFolderShowsTheRow)
{
    CICFormulas& formulas = m_doc->m_formulas;
    CICDbGrid* grid = nullptr;
    int at = -1;
    MakeFolderOfTwo(&grid, &at);
    if (HasFatalFailure())
        return;
    const int faulty = at + 1;
    formulas.GotoRecord(faulty);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldFormula)->SetAsString(QStringLiteral("Нет_такой+1"));
    formulas.Post();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        formulas.CloseFolderRecord(at);
        m_app->UpdateAllDocumentViews();
        ASSERT_LT(formulas.GetRecordShowNumber(faulty), 0);
        const int shownClosed = grid->GetRowCount();
        LeftClick(grid, 1, 2);
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(grid, Qt::Key_F4);
        EXPECT_FALSE(Shown().isEmpty());
        EXPECT_FALSE(formulas.GetIsFolderClosed(at));
        ASSERT_GE(formulas.GetRecordShowNumber(faulty), 0);
        EXPECT_EQ(grid->GetRowCount(), shownClosed + 2);
        EXPECT_EQ(formulas.GetCurRecord(), faulty);
        EXPECT_EQ(grid->GetFocusCell().row, formulas.GetRecordShowNumber(faulty) + 1);
        EXPECT_EQ(ValuesOutOfStep(grid), QStringList());
    }
}

// F4 that stops on a formula error makes the faulty row current and scrolls
// the formula window to it, again after the user went back to the top; the
// settings' OK and a step of the run afterwards leave the user's row current
// and in view.
TEST_F(FormulaWindowTest, FormulaErrorRowIsScrolledIntoView)
{
    CICFormulas& formulas = m_doc->m_formulas;
    const int first = formulas.GetNumRecords();
    for (int i = 0; i < 60; ++i) {
        formulas.Append();
        formulas.GetField(CICFormulas::fldDef)->SetAsString(QStringLiteral("Ф%1").arg(i));
        formulas.GetField(CICFormulas::fldFormula)->SetAsString(i == 55 ? QStringLiteral("Нет_такой+1") : QStringLiteral("1"));
        formulas.Post();
    }
    const int faulty = first + 55;
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    // Below the caption row and above the bottom edge, but for the one
    // pixel that scrolling a row into view may leave cut.
    const auto inView = [grid](int row) {
        QRect cell;
        return grid->GetCellRect(row, 1, &cell) && cell.top() >= grid->GetRowHeight(0)
               && cell.bottom() <= grid->viewport()->height();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        LeftClick(grid, 1, 2);
        ASSERT_TRUE(inView(1));
        ASSERT_FALSE(inView(formulas.GetRecordShowNumber(faulty) + 1));
        kv::CurrentRecordingService()->Clear();
        QTest::keyClick(grid, Qt::Key_F4);
        EXPECT_TRUE(Shown().join(QString()).contains(QStringLiteral("Ф55"))) << Shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(formulas.GetCurRecord(), faulty);
        const int row = formulas.GetRecordShowNumber(faulty) + 1;
        EXPECT_EQ(grid->GetFocusCell().row, row);
        EXPECT_TRUE(inView(row));
    }
    // The settings' OK rebuilds the rows: the current one stays in view.
    m_app->UpdateAllDocumentViews();
    EXPECT_EQ(formulas.GetCurRecord(), faulty);
    EXPECT_TRUE(inView(formulas.GetRecordShowNumber(faulty) + 1));
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    LeftClick(grid, 3, 2);
    const int chosen = formulas.GetCurRecord();
    QTest::keyClick(grid, Qt::Key_F10);
    EXPECT_EQ(formulas.GetCurRecord(), chosen);
    EXPECT_EQ(grid->GetFocusCell().row, 3);
    EXPECT_TRUE(inView(3));
}

} // namespace
