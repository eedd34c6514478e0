// The views follow what the user points at: a Shift+click on a sheet tab
// shows the sheet's row in the operator list, the status bar names the
// row a right click chose, a pasted block stays where it was pasted.

#include "shelltestkit.h"

#include "platform/tests/ui/systemkeys.h"

#include "draft/draft.h"
#include "settings/optionflags.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "views/ui/draftview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"
#include "views/ui/tabview.h"

#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

using namespace kvtest;

// A new document of two sheets, each with many points, run to its end;
// its operator list and its sheet tabs side by side in the main window.
class ListAndTabsTest : public NewDocumentShellTest
{
protected:
    static constexpr int kSecondSheet = 41;

    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        std::vector<std::pair<int, QString>> rows = {{1000, QStringLiteral("А 2000 2000")}};
        // Points well apart, so that a click picks the one it aims at.
        auto point = [](int i) {
            return QStringLiteral("P%1 - %2 %3").arg(i).arg(i % kSecondSheet * 45).arg(i % 7 * 250 + 100);
        };
        for (int i = 1; i < kSecondSheet; ++i)
            rows.push_back({1111, point(i)});
        rows.push_back({1000, QStringLiteral("Б 2000 2000")});
        for (int i = kSecondSheet + 1; i < 2 * kSecondSheet; ++i)
            rows.push_back({1111, point(i)});
        rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        // Written straight into the table, the rows leave it on the last one
        // appended; a user's algorithm not yet run stands on its first row.
        m_doc->m_algorithm.GotoRecord(0);
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        if (Runs())
            m_app->RunActive();
        CChildFrame* tabs = m_app->ShowFrame(m_doc, CChildFrame::Tabs);
        ASSERT_NE(tabs, nullptr);
        tabs->setGeometry(0, 0, 500, 500);
        m_tabs = tabs->TabView();
        CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(list, nullptr);
        list->setGeometry(500, 0, 500, 500);
        m_list = list->OperatorView();
        ASSERT_NE(m_list, nullptr);
        m_app->ViewsOf(m_doc)->RefreshAll();
        ASSERT_EQ(m_tabs->GetTabCount(), Runs() ? 2 : 0);
        m_steps = std::make_unique<ModalSteps>();
    }
    void TearDown() override
    {
        m_steps.reset();
        NewDocumentShellTest::TearDown();
    }
    // The algorithm run to its end before the windows open.
    virtual bool Runs() const { return true; }
    CICDbGrid* Grid() const { return m_list->GetGrid(); }
    CICAlgorithm& Alg() const { return m_doc->m_algorithm; }
    QTabBar* Tabs() const { return m_tabs->findChild<QTabBar*>(); }
    void ShiftClickTab(int index)
    {
        QTest::mouseClick(Tabs(), Qt::LeftButton, Qt::ShiftModifier, Tabs()->tabRect(index).center());
    }
    // The record's row wholly in sight in the list.
    bool RowInSight(int record) const { return Grid()->IsCellFullVisible(record + Grid()->GetFixedRowCount(), 1); }
    void ClickRow(int record, int column = 2)
    {
        QRect cell;
        ASSERT_TRUE(Grid()->GetCellRect(record + Grid()->GetFixedRowCount(), column, &cell));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // A right click on a record's operand as the window system gives it,
    // through the main window.
    void RightClickRow(int record)
    {
        QRect cell;
        ASSERT_TRUE(Grid()->GetCellRect(record + Grid()->GetFixedRowCount(), 2, &cell));
        QWidget* top = Grid()->window();
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier,
                          Grid()->viewport()->mapTo(top, cell.center()));
    }
    QString RowPane() const { return m_app->MainFrame()->StatusPanes()->GetPaneText(2); }
    int OperandColumn() const { return m_params->m_bShowLineNumbers ? 3 : 2; }
    // A digit of the digit row, the same on every layout.
    static void Digit(int digit) { SystemKey(Qt::Key_0 + digit, Qt::NoModifier, digit == 0 ? 19 : 9 + digit, QString::number(digit)); }

    CICTabView* m_tabs = nullptr;
    CVuredaruzazView* m_list = nullptr;
    std::unique_ptr<ModalSteps> m_steps;
};

// Shift with a tab selection makes the sheet's row current and scrolls
// the list to it, from the end of the list to the top and back down.
TEST_F(ListAndTabsTest, ShiftClickOnASheetTabShowsItsRowInTheList)
{
    const int last = Alg().GetNumRecords() - 1;
    Alg().GotoRecord(last);
    Alg().ShowActiveRecord();
    ASSERT_TRUE(RowInSight(last));
    ASSERT_FALSE(RowInSight(0));
    ASSERT_EQ(m_tabs->GetSelectedTab(), 1);

    ShiftClickTab(0);
    EXPECT_EQ(m_tabs->GetSelectedTab(), 0);
    EXPECT_EQ(Alg().GetCurRecord(), 0);
    EXPECT_TRUE(RowInSight(0));

    ShiftClickTab(1);
    EXPECT_EQ(Alg().GetCurRecord(), kSecondSheet);
    EXPECT_TRUE(RowInSight(kSecondSheet));

    // On the tab already selected too, again after the list moved away.
    for (int round = 0; round < 2; ++round) {
        Alg().GotoRecord(last);
        Alg().ShowActiveRecord();
        ASSERT_FALSE(RowInSight(kSecondSheet));
        ShiftClickTab(1);
        EXPECT_EQ(m_tabs->GetSelectedTab(), 1);
        EXPECT_EQ(Alg().GetCurRecord(), kSecondSheet) << round;
        EXPECT_TRUE(RowInSight(kSecondSheet)) << round;
    }

    // Identification with Shift shows the row that built the object.
    QTest::mouseClick(Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs()->tabRect(0).center());
    Alg().GotoRecord(last);
    Alg().ShowActiveRecord();
    ASSERT_FALSE(RowInSight(3));
    m_app->MainFrame()->SetIdentifyMode(true);
    CICDraftView* draft = m_tabs->GetChild();
    const auto* p3 = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("P3"))->GetGeom());
    ASSERT_NE(p3, nullptr);
    QTest::mouseClick(draft, Qt::LeftButton, Qt::ShiftModifier, draft->WorldToClient(p3->x, p3->y).toPoint());
    EXPECT_EQ(Alg().GetCurRecord(), 3);
    EXPECT_TRUE(RowInSight(3));
    m_app->MainFrame()->SetIdentifyMode(false);

    // Without Shift the list stays where it is.
    ClickRow(kSecondSheet);
    QTest::mouseClick(Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs()->tabRect(0).center());
    EXPECT_EQ(m_tabs->GetSelectedTab(), 0);
    EXPECT_EQ(Alg().GetCurRecord(), kSecondSheet);
}

// The status bar names the row a right click moved the focus to, while its
// menu is open and after it closed, chosen or not; the menu's entry acts
// on that row.
TEST_F(ListAndTabsTest, RowPaneFollowsARightClick)
{
    Alg().GotoRecord(0);
    Alg().ShowActiveRecord();
    ClickRow(3);
    EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА 4"));
    QString whileOpen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() != nullptr && whileOpen.isEmpty())
            whileOpen = RowPane();
    });
    // At every pass of the menu's own loop: the steps close it at their
    // next tick, which may come before a timed look.
    look.start(0);
    bool enabled = false;
    m_steps->MenuState(QStringLiteral("Выделить строку"), &enabled);
    RightClickRow(9);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    EXPECT_EQ(whileOpen, QStringLiteral("СТРОКА 10"));
    EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА 10"));
    EXPECT_EQ(Alg().GetCurRecord(), 9);

    m_steps->Menu(QStringLiteral("Выделить строку"));
    RightClickRow(6);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    EXPECT_TRUE(Alg().GetIsSelected(6));
    EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА 7"));
    // Another window takes the focus: the word alone.
    m_app->MainFrame()->OutputBar()->Input()->setFocus();
    EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА"));
}

// A window of the list opened while the algorithm stands at its end shows
// where it stands: the marker on the cursor row, the rows above it not
// editable, and the row the first list was on in sight; a step back moves
// the markers of both lists, and a third window shows that step.
TEST_F(ListAndTabsTest, NewWindowOfTheListShowsWhereTheAlgorithmStands)
{
    const int cursor = Alg().GetCurrentLine();
    ASSERT_EQ(cursor, Alg().GetNumRecords() - 1);
    const uint32_t marker = CICViewSettings::Current().operatorColour;
    for (int step = 0; step < 2; ++step) {
        const int stands = Alg().GetCurrentLine();
        Alg().GotoRecord(10);
        Alg().ShowActiveRecord();
        ClickRow(10);
        m_app->MainFrame()->MenuCommand(57648)->trigger();
        CChildFrame* opened = m_app->GetActiveFrame();
        ASSERT_NE(opened, nullptr);
        CVuredaruzazView* fresh = opened->OperatorView();
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(fresh, m_list);
        CICDbGrid* grid = fresh->GetGrid();
        EXPECT_EQ(fresh->GetCursorRow(), stands) << step;
        EXPECT_EQ(fresh->GetMarkerColour(stands), marker) << step;
        EXPECT_NE(fresh->GetMarkerColour(0), marker) << step;
        EXPECT_FALSE(grid->IsCellEditable(5 + grid->GetFixedRowCount(), 2)) << step;
        EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->IsCellFullVisible(10 + grid->GetFixedRowCount(), 1); }))
            << step;
        // A step back (F9) in the new list: both lists follow.
        QTest::keyClick(grid, Qt::Key_F9);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Alg().GetCurrentLine() == stands - 1; })) << step;
        for (CVuredaruzazView* list : {m_list, fresh}) {
            EXPECT_EQ(list->GetMarkerColour(stands - 1), marker) << step;
            EXPECT_NE(list->GetMarkerColour(stands), marker) << step;
        }
        EXPECT_TRUE(grid->IsCellEditable(stands - 1 + grid->GetFixedRowCount(), 2)) << step;
    }
}

// The same document not run: every row may be edited.
class ListNotRunTest : public ListAndTabsTest
{
protected:
    bool Runs() const override { return false; }
    void Press(Qt::Key key) { QTest::keyClick(Grid(), key); }
    QString Operand(int record) const { return Alg().GetOperandAt(record); }
};

// A pasted block is pasted where the focus was, the focus stays on its
// first row, and F12 again pastes the same rows once more at that place.
TEST_F(ListNotRunTest, SecondPasteGoesWhereTheFirstWent)
{
    const int count = Alg().GetNumRecords();
    const QString fourth = Operand(4), fifth = Operand(5), eighth = Operand(8);
    ClickRow(4);
    Press(Qt::Key_F6);
    ClickRow(5);
    Press(Qt::Key_F8);
    ClickRow(8);
    Press(Qt::Key_F12);
    ASSERT_EQ(Alg().GetNumRecords(), count + 2);
    EXPECT_EQ(Operand(8), fourth);
    EXPECT_EQ(Operand(9), fifth);
    EXPECT_EQ(Operand(10), eighth);
    EXPECT_EQ(Alg().GetCurRecord(), 8);
    EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА 9"));
    EXPECT_TRUE(RowInSight(8));

    Press(Qt::Key_F12);
    ASSERT_EQ(Alg().GetNumRecords(), count + 4);
    for (int r : {8, 10})
        EXPECT_EQ(Operand(r), fourth) << r;
    for (int r : {9, 11})
        EXPECT_EQ(Operand(r), fifth) << r;
    EXPECT_EQ(Operand(12), eighth);
    EXPECT_EQ(Alg().GetCurRecord(), 8);
}

// The grid rebuilt after brackets around a block and after the settings'
// OK keeps the focus on the row it was on.
TEST_F(ListNotRunTest, RebuiltListKeepsTheFocusedRow)
{
    kv::opt::SetBit(m_params->m_dwOptions2, kv::opt::SHOW_BRACKET_LEVELS, 1);
    m_app->UpdateAllDocumentViews();
    const QString tenth = Operand(10);
    ClickRow(4);
    Press(Qt::Key_F6);
    ClickRow(5);
    Press(Qt::Key_F8);
    m_steps->Menu(QStringLiteral("Вставить скобки до и после блока"));
    RightClickRow(10);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    EXPECT_EQ(Alg().GetOperatorIdAt(4), 1033);
    EXPECT_EQ(Alg().GetOperatorIdAt(7), 1034);
    EXPECT_EQ(Alg().GetCurRecord(), 12);
    EXPECT_EQ(Operand(12), tenth);
    EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА 13"));

    ClickRow(9);
    m_app->UpdateAllDocumentViews();
    EXPECT_EQ(Alg().GetCurRecord(), 9);
    EXPECT_EQ(Grid()->GetFocusCell().row, 10);
}

// A sheet zoomed in keeps its scale when its window changes size, also
// after a new sheet was shown and the user came back to it (F10 over the
// second sheet's row); the new sheet, fitted and not zoomed, still follows
// the window's size after the user came back to it.
TEST_F(ListNotRunTest, ZoomedSheetKeepsItsScaleWhenTheWindowGrows)
{
    ClickRow(0);
    Press(Qt::Key_F10);
    ASSERT_EQ(m_tabs->GetTabCount(), 1);
    CICDraftView* draft = m_tabs->GetChild();
    QTest::mouseClick(draft, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QAction* zoomIn = m_app->MainFrame()->MenuCommand(int(ID_ZOOM_IN));
    ASSERT_TRUE(QTest::qWaitFor([zoomIn] { return zoomIn->isEnabled(); }));
    zoomIn->trigger();
    const double zoomed = draft->GetScale();
    ClickRow(kSecondSheet - 1);
    for (int step = 1; step <= kSecondSheet && m_tabs->GetTabCount() < 2; ++step)
        Press(Qt::Key_F10);
    ASSERT_EQ(m_tabs->GetTabCount(), 2);
    ASSERT_EQ(m_tabs->GetSelectedTab(), 1);
    QWidget* frame = m_tabs->window() == m_tabs ? m_tabs : m_tabs->parentWidget();
    for (QWidget* w = m_tabs; w != nullptr; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w) != nullptr)
            frame = w;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs()->tabRect(0).center());
        EXPECT_DOUBLE_EQ(draft->GetScale(), zoomed);
        frame->resize(frame->width() + 100, frame->height() + 80);
        EXPECT_DOUBLE_EQ(draft->GetScale(), zoomed);
        QTest::mouseClick(Tabs(), Qt::LeftButton, Qt::NoModifier, Tabs()->tabRect(1).center());
        // Shown again at its stored scale; a size it was never fitted to
        // fits it anew.
        const double fitted = draft->GetScale();
        frame->resize(frame->width() - 150, frame->height() - 120);
        EXPECT_NE(draft->GetScale(), fitted);
    }
}

// "Окно → Новое окно" on the operator list: the new list and the first
// one stay on the row the first was on.
TEST_F(ListNotRunTest, NewWindowOfTheListKeepsTheFocusedRow)
{
    ClickRow(9);
    ASSERT_EQ(Alg().GetCurRecord(), 9);
    m_app->MainFrame()->MenuCommand(57648)->trigger();
    CChildFrame* opened = m_app->GetActiveFrame();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened->OperatorView(), m_list);
    EXPECT_EQ(Alg().GetCurRecord(), 9);
    EXPECT_EQ(Grid()->GetFocusCell().row, 10);
    EXPECT_EQ(opened->OperatorView()->GetGrid()->GetFocusCell().row, 10);
}

// Clicks on the rows the run has passed and typing there change no row:
// those rows are not edited, and the list stays where it was.
TEST_F(ListAndTabsTest, TypingOnARowAlreadyRunChangesNoRow)
{
    QStringList operands;
    for (int r = 0; r < Alg().GetNumRecords(); ++r)
        operands << Alg().GetOperandAt(r);
    for (int round = 0; round < 2; ++round) {
        Alg().GotoRecord(3);
        Alg().ShowActiveRecord();
        ClickRow(3, OperandColumn());
        for (int digit : {7, 8})
            Digit(digit);
        SystemKey(Qt::Key_Return, Qt::NoModifier, 36, QStringLiteral("\r"));
        EXPECT_EQ(Grid()->GetInPlaceControl(), nullptr) << round;
        EXPECT_TRUE(RowInSight(3)) << round;
    }
    QStringList now;
    for (int r = 0; r < Alg().GetNumRecords(); ++r)
        now << Alg().GetOperandAt(r);
    EXPECT_EQ(now, operands);
}

// The keys of an operand being typed are the cell editor's, on a Latin
// and on a Russian layout alike: Home and End move the caret, Ctrl+A
// selects the text typed, Ctrl+Z takes the typing back, not a row of the
// table. A table key the editor has no use for (Ctrl+I) ends the edit
// first: the text stays in the row it was typed in, below the new row.
TEST_F(ListNotRunTest, KeysOfAnOperandBeingTypedAreTheCellEditors)
{
    const struct
    {
        const char* name;
        int a, z, i;
    } layouts[] = {{"US", Qt::Key_A, Qt::Key_Z, Qt::Key_I}, {"RU", 0x0424, 0x042F, 0x0428}};   // Ф, Я, Ш
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const int count = Alg().GetNumRecords();
        const QString before = Operand(4);
        ClickRow(4, OperandColumn());
        Digit(8);
        auto* editor = qobject_cast<CInPlaceEdit*>(Grid()->GetInPlaceControl());
        ASSERT_NE(editor, nullptr);
        SystemKey(Qt::Key_Home, Qt::NoModifier, 110);
        Digit(1);
        SystemKey(Qt::Key_End, Qt::NoModifier, 115);
        Digit(2);
        EXPECT_EQ(editor->GetWindowText(), QStringLiteral("1") + before + QStringLiteral("82"));
        SystemKey(layout.a, Qt::ControlModifier, 38, QStringLiteral("\x01"));
        Digit(3);
        EXPECT_EQ(editor->GetWindowText(), QStringLiteral("3"));
        SystemKey(layout.z, Qt::ControlModifier, 52, QStringLiteral("\x1a"));
        EXPECT_EQ(Grid()->GetInPlaceControl(), editor);
        EXPECT_NE(editor->GetWindowText(), QStringLiteral("3"));
        EXPECT_EQ(Operand(4), before);
        SystemKey(layout.a, Qt::ControlModifier, 38, QStringLiteral("\x01"));
        Digit(5);
        SystemKey(Qt::Key_Return, Qt::NoModifier, 36, QStringLiteral("\r"));
        EXPECT_EQ(Grid()->GetInPlaceControl(), nullptr);
        EXPECT_EQ(Alg().GetNumRecords(), count);
        EXPECT_EQ(Operand(4), QStringLiteral("5"));
        EXPECT_EQ(Alg().GetCurRecord(), 4);

        Digit(6);
        ASSERT_NE(Grid()->GetInPlaceControl(), nullptr);
        SystemKey(layout.i, Qt::ControlModifier, 31, QStringLiteral("\t"));
        EXPECT_EQ(Grid()->GetInPlaceControl(), nullptr);
        ASSERT_EQ(Alg().GetNumRecords(), count + 1);
        EXPECT_EQ(Operand(4), QString());
        EXPECT_EQ(Operand(5), QStringLiteral("56"));
        Alg().GotoRecord(4);
        Alg().Delete();
    }
}

// A new algorithm (Ctrl+N) opens its list on its first row, where its cursor
// stands: Ctrl+I there inserts the first row, not one below the forty empty
// rows; so again for the next new algorithm.
TEST_F(RunKeysShellTest, NewAlgorithmListStandsOnItsFirstRow)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->answers = {kv::AnsNo};
        PressInFront(m_app->MainFrame(), Qt::Key_N, Qt::ControlModifier);
        CVuredaruzazDoc* doc = m_app->GetActiveDoc();
        ASSERT_NE(doc, nullptr);
        CChildFrame* frame = m_app->ShowFrame(doc, CChildFrame::OperatorList);
        ASSERT_NE(frame, nullptr);
        CVuredaruzazView* list = frame->OperatorView();
        ASSERT_NE(list, nullptr);
        CICAlgorithm& alg = doc->m_algorithm;
        const int count = alg.GetNumRecords();
        ASSERT_GT(count, 1);
        EXPECT_EQ(alg.GetCurRecord(), 0);
        EXPECT_EQ(list->GetGrid()->GetFocusCell().row, list->GetGrid()->GetFixedRowCount());
        list->GetGrid()->setFocus();
        PressInFront(m_app->MainFrame(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_EQ(alg.GetNumRecords(), count + 1);
        EXPECT_EQ(alg.GetCurRecord(), 0);
        EXPECT_EQ(m_app->MainFrame()->StatusPanes()->GetPaneText(2), QStringLiteral("СТРОКА 1"));
        EXPECT_TRUE(list->GetGrid()->IsCellFullVisible(list->GetGrid()->GetFixedRowCount(), 1));
    }
}

// An algorithm of a sheet and three points followed by the forty empty rows
// a new table has, its list in a window shorter than the rows.
class ShortAlgorithmTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        std::vector<std::pair<int, QString>> rows = {{1000, QStringLiteral("А 2000 2000")},
                                                     {1111, QStringLiteral("P1 - 0 0")},
                                                     {1111, QStringLiteral("P2 - 100 0")},
                                                     {1111, QStringLiteral("P3 - 200 0")}};
        for (int i = 0; i < 40; ++i)
            rows.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, rows);
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
        CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
        ASSERT_NE(list, nullptr);
        list->setGeometry(0, 0, 500, 400);
        m_list = list->OperatorView();
        ASSERT_NE(m_list, nullptr);
        m_app->ViewsOf(m_doc)->RefreshAll();
        Grid()->setFocus();
    }
    CICDbGrid* Grid() const { return m_list->GetGrid(); }
    CICAlgorithm& Alg() const { return m_doc->m_algorithm; }
    bool RowInSight(int record) const { return Grid()->IsCellFullVisible(record + Grid()->GetFixedRowCount(), 1); }
    QString RowPane() const { return m_app->MainFrame()->StatusPanes()->GetPaneText(2); }

    CVuredaruzazView* m_list = nullptr;
};

// A run again from the start (Ctrl+F5) that stops at the first empty row,
// "Вернуться в модуль" (Shift+F9) and F5 leave the list with its current row
// in sight, the status bar naming it; so does the list of the algorithm
// saved and opened again.
TEST_F(ShortAlgorithmTest, RunAndStepBackKeepTheCurrentRowInSight)
{
    const QString path = AlgPath(QStringLiteral("short.cnstr"));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            ASSERT_TRUE(m_doc->SaveAs(path));
            ASSERT_TRUE(m_app->CloseActiveDocument());
            m_doc = m_app->OpenDocument(path);
            ASSERT_NE(m_doc, nullptr);
            CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
            ASSERT_NE(frame, nullptr);
            m_list = frame->OperatorView();
            ASSERT_NE(m_list, nullptr);
            QApplication::processEvents();
            // The reopened list stands on the row the algorithm stands on.
            EXPECT_EQ(Alg().GetCurRecord(), Alg().GetCurrentLine());
            EXPECT_TRUE(RowInSight(Alg().GetCurrentLine()));
            Grid()->setFocus();
        }
        QTest::keyClick(Grid(), Qt::Key_F5, Qt::ControlModifier);
        QApplication::processEvents();
        const int afterRun = Alg().GetCurRecord();
        EXPECT_EQ(Alg().GetCurrentLine(), 4);
        EXPECT_TRUE(RowInSight(afterRun));
        EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА %1").arg(afterRun + 1));
        QTest::keyClick(Grid(), Qt::Key_F9, Qt::ShiftModifier);
        QApplication::processEvents();
        const int afterBack = Alg().GetCurRecord();
        EXPECT_EQ(Alg().GetCurrentLine(), 3);
        EXPECT_TRUE(RowInSight(afterBack));
        EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА %1").arg(afterBack + 1));
        // F5 from there stops at the same empty row.
        QTest::keyClick(Grid(), Qt::Key_F5);
        QApplication::processEvents();
        const int afterF5 = Alg().GetCurRecord();
        EXPECT_EQ(Alg().GetCurrentLine(), 4);
        EXPECT_TRUE(RowInSight(afterF5)) << afterF5;
        EXPECT_EQ(RowPane(), QStringLiteral("СТРОКА %1").arg(afterF5 + 1));
    }
}

} // namespace
