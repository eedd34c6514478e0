#include "viewstestdoc.h"

#include "platform/exceptions.h"
#include "views/ui/tabview.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

using kvtest::TestDocument;

namespace {

// Two plane sheets and one 3D sheet.
class TabViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.AddSheet(QStringLiteral("Лист1"));
        doc.AddPoint(QStringLiteral("P0"), 0, 0);
        doc.AddPoint(QStringLiteral("P1"), 3000, 1500);
        doc.AddSheet(QStringLiteral("Лист2"));
        doc.AddPoint(QStringLiteral("Q0"), 0, 0);
        doc.AddPoint(QStringLiteral("Q1"), 500, 2000);
        doc.AddSegment(QStringLiteral("L2"), 0, 0, 500, 2000);
        doc.AddSheet(QStringLiteral("Сцена"), 1);
        view = std::make_unique<CICTabView>(&doc);
        view->resize(900, 600);
        doc.onShowSheetTab = [this](int sheet) { view->OnMessage(WM_TAB_SHEET_CURRENT, 0, sheet); };
    }

    double FitScale(int sheet)
    {
        const CICSheetRect r = doc.draft.GetSheetAt(sheet)->GetRect();
        const QSizeF c = view->GetChild()->ClientLogicalSize();
        return std::min(c.width() / (r.right - r.left + 1), c.height() / (r.bottom - r.top + 1));
    }

    TestDocument doc;
    std::unique_ptr<CICTabView> view;
};

TEST_F(TabViewTest, TabsFollowTheSheetsAndKeepTheirViewState)
{
    ASSERT_EQ(view->GetTabCount(), 3);
    EXPECT_EQ(view->GetTabBar()->tabText(1), QStringLiteral("Лист2"));
    CICDraftView* child = view->GetChild();
    // The current sheet (the last one added) is shown; it is the 3D one.
    EXPECT_EQ(child->GetShownSheet(), 2);
    EXPECT_TRUE(child->IsOpenGlMode());
    EXPECT_TRUE(child->IsCommandEnabled(ID_VIEW_DYNAMIC));
    // The scene's camera is turned and zoomed; it comes back with its tab.
    child->m_dRotX = 15.0;
    child->m_dTransY = -40.0;
    child->m_dScaleZ = 2.5;

    view->SelectTab(0);
    EXPECT_FALSE(child->IsOpenGlMode());
    EXPECT_DOUBLE_EQ(child->GetScale(), FitScale(0));   // a new sheet is fitted
    child->ZoomIn(3.0);
    const double zoomed = child->GetScale();
    const QPoint scroll = child->GetDeviceScrollPosition();
    view->SelectTab(1);
    EXPECT_DOUBLE_EQ(child->GetScale(), FitScale(1));
    view->SelectTab(0);   // back: the state it had
    EXPECT_DOUBLE_EQ(child->GetScale(), zoomed);
    EXPECT_EQ(child->GetDeviceScrollPosition(), scroll);
    view->SelectTab(2);
    EXPECT_TRUE(child->IsOpenGlMode());
    EXPECT_DOUBLE_EQ(child->m_dRotX, 15.0);
    EXPECT_DOUBLE_EQ(child->m_dTransY, -40.0);
    EXPECT_DOUBLE_EQ(child->m_dScaleZ, 2.5);
    view->SelectTab(0);

    // 1037 with wParam 1 for an object on another sheet switches the tab.
    child->OnMessage(WM_VIEW_DRAW_OBJECT, 1, doc.RowOf(QStringLiteral("L2")));
    EXPECT_EQ(view->GetSelectedTab(), 1);
    EXPECT_EQ(child->GetShownSheet(), 1);
}

TEST_F(TabViewTest, ResetAndReAddGiveTheOldStateBack)
{
    view->SelectTab(0);
    view->GetChild()->ZoomIn(2.0);
    const double zoomed = view->GetChild()->GetScale();
    view->SelectTab(1);
    view->OnMessage(WM_TAB_DRAFT_RESET, 0, 0);
    EXPECT_EQ(view->GetTabCount(), 0);
    EXPECT_EQ(view->GetChild()->GetShownSheet(), -1);
    EXPECT_FALSE(view->IsCommandEnabled(ID_ZOOM_IN));
    view->OnMessage(WM_TAB_SHEET_ADDED, 0, 0);   // adds a tab for the last sheet
    EXPECT_EQ(view->GetTabCount(), 1);
    view->AddTab(1);
    view->AddTab(2);
    view->OnMessage(WM_TAB_SHEET_CURRENT, 0, 0);
    EXPECT_DOUBLE_EQ(view->GetChild()->GetScale(), zoomed);
}

TEST_F(TabViewTest, TabGoesToTheNextSheetAndPageKeysScrollIt)
{
    const auto press = [](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    CICDraftView* child = view->GetChild();
    ASSERT_EQ(view->GetSelectedTab(), 2);
    press(child, Qt::Key_Tab);   // from the last to the first
    EXPECT_EQ(view->GetSelectedTab(), 0);
    EXPECT_EQ(child->GetShownSheet(), 0);
    press(child, Qt::Key_Tab);
    EXPECT_EQ(view->GetSelectedTab(), 1);
    child->ZoomIn(4.0);
    const QPoint scroll = child->GetDeviceScrollPosition();
    press(view.get(), Qt::Key_PageDown);
    EXPECT_GT(child->GetDeviceScrollPosition().y(), scroll.y());
    // Characters typed over the sheet go to the master's input line, only
    // while a master runs.
    const auto type = [&](const QString& text) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(child, &event);
    };
    type(QStringLiteral("a"));
    EXPECT_TRUE(doc.typed.isEmpty());
    doc.master = 1;
    type(QStringLiteral("1"));
    type(QStringLiteral("Б"));
    EXPECT_EQ(doc.typed, QStringLiteral("1Б"));
    // So do Enter, Ctrl+Backspace and Backspace, which erases what was typed
    // here; Esc stops the master in the view.
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(child, &event);
    };
    const int stops = doc.masterStops;
    key(Qt::Key_Return, Qt::NoModifier);
    key(Qt::Key_Backspace, Qt::ControlModifier);
    key(Qt::Key_Backspace, Qt::NoModifier);
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(doc.keys, (QList<int>{Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Backspace}));
    EXPECT_EQ(doc.masterStops, stops + 1);
    doc.master = 0;
    key(Qt::Key_Return, Qt::NoModifier);
    key(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(doc.keys.size(), 3);
    // With one tab Tab stays.
    view->OnMessage(WM_TAB_SHEET_REMOVED, 0, -1);
    view->OnMessage(WM_TAB_SHEET_REMOVED, 0, -1);
    press(child, Qt::Key_Tab);
    EXPECT_EQ(view->GetSelectedTab(), 0);
}

// Sheet tabs whose print succeeds, fails or throws as told, and which see
// the header the child prints with.
class PrintingTabView : public CICTabView
{
public:
    using CICTabView::CICTabView;
    using CICTabView::OnCommand;
    int outcome = 1;   // 1 printed, 0 cancelled, -1 an error
    QString header;
    QList<bool> directs;

protected:
    bool PrintChild(bool direct) override
    {
        directs << direct;
        const CICBlack* h = GetChild()->GetPrintHeader();
        header = h != nullptr ? h->m_strText[2] : QString();
        if (outcome < 0)
            throw CInvalidArgException();
        return outcome == 1;
    }
};

// Printing a sheet from the tabs records it in the document's history with
// the sheet's name; a cancelled print records nothing, an error goes no
// further; the child forgets the header afterwards.
TEST_F(TabViewTest, PrintRecordsTheSheetInTheHistory)
{
    PrintingTabView tabs(&doc);
    tabs.SelectTab(1);
    ASSERT_TRUE(tabs.OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(tabs.header, QStringLiteral("Лист \"Лист2\""));
    EXPECT_EQ(doc.printed, QStringList{QStringLiteral("Иванов|Вывод чертежа на принтер|Лист \"Лист2\"")});
    EXPECT_EQ(tabs.GetChild()->GetPrintHeader(), nullptr);
    tabs.outcome = 0;
    tabs.OnCommand(ID_FILE_PRINT_DIRECT);
    tabs.outcome = -1;
    EXPECT_NO_THROW(tabs.OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(doc.printed.size(), 1);
    EXPECT_EQ(tabs.directs, (QList<bool>{false, true, false}));
    EXPECT_EQ(tabs.GetChild()->GetPrintHeader(), nullptr);
}

TEST_F(TabViewTest, DeletingTabs)
{
    view->SelectTab(0);
    // Deleting a tab that is not selected keeps the selection.
    view->OnMessage(WM_TAB_SHEET_REMOVED, 0, -1);
    EXPECT_EQ(view->GetTabCount(), 2);
    EXPECT_EQ(view->GetSelectedTab(), 0);
    // Deleting the selected first tab selects the new first one.
    view->OnMessage(WM_TAB_SHEET_REMOVED, 0, 0);
    EXPECT_EQ(view->GetTabCount(), 1);
    EXPECT_EQ(view->GetSelectedTab(), 0);
    // Commands go to the child; the export commands never.
    EXPECT_TRUE(view->IsCommandEnabled(ID_ZOOM_IN));
    EXPECT_FALSE(view->IsCommandEnabled(ID_EXPORT_HPGL));
    CICViewSettings::Current().maxZoom = view->GetChild()->GetScale();
    EXPECT_FALSE(view->IsCommandEnabled(ID_ZOOM_FRAME));
    CICViewSettings::Current().maxZoom = 10.0;
}

TEST(TabViewGradate, GridMergesTheChosenTrioDrafts)
{
    // Two trio drafts with one sheet and two points each.
    TestDocument trio1, trio2, doc;
    for (TestDocument* t : {&trio1, &trio2}) {
        t->AddSheet(QStringLiteral("Лист1"));
        t->AddPoint(QStringLiteral("A"), 0, 0);
        t->AddPoint(QStringLiteral("B"), t == &trio1 ? 1000 : 1100, 500);
    }
    CICDraft grading;
    grading.CreateFields();
    grading.AppendStandardVariables();
    doc.grading = &grading;
    CICTabViewGradate view(&doc);
    view.resize(800, 600);
    EXPECT_EQ(view.GetTabCount(), 0);
    // Cancel leaves everything as it was.
    EXPECT_TRUE(view.OnGradateCommand(ID_GRADATE_GRID));
    EXPECT_EQ(doc.invalidated, 0);

    doc.trios = {{&trio1.draft, QStringLiteral("_44_170_1")}, {&trio2.draft, QStringLiteral("_46_170_1")}};
    ASSERT_TRUE(view.OnGradateCommand(ID_GRADATE_GRID));
    EXPECT_NE(grading.FindObject(QStringLiteral("A_44_170_1")), nullptr);
    EXPECT_NE(grading.FindObject(QStringLiteral("B_46_170_1")), nullptr);
    EXPECT_EQ(grading.FindObject(QStringLiteral("A")), nullptr);
    EXPECT_EQ(view.GetTabCount(), 2);
    CICDraftView* child = view.GetChild();
    EXPECT_TRUE(child->IsGrading());
    (void)child->grab();
    const int drawn = child->GetDrawnCount();
    EXPECT_GE(drawn, 2);
    // "Очистить" comments every record: nothing is drawn; "Показать все" undoes
    // it. The bar's buttons run the commands.
    view.GetBar()->GetCommandButton(ID_GRADATE_CLEAR)->click();
    (void)child->grab();
    EXPECT_EQ(child->GetDrawnCount(), 0);
    view.GetBar()->GetCommandButton(ID_GRADATE_SHOW_ALL)->click();
    (void)child->grab();
    EXPECT_EQ(child->GetDrawnCount(), drawn);
    EXPECT_EQ(doc.invalidated, 3);
}

TEST(TabViewGradate, TrioDraftsWithTheirTrioMergeThemselves)
{
    CICDraftTrio trio44, trio46;
    for (CICDraftTrio* t : {&trio44, &trio46}) {
        CICSheet sheet;
        t->m_draft.AddSheet(&sheet, QStringLiteral("Лист1"));
        CICGeomPoint a(0, 0), b(t == &trio44 ? 1000 : 1100, 500);
        t->m_draft.AddGeomObject(&a, QStringLiteral("A"));
        t->m_draft.AddGeomObject(&b, QStringLiteral("B"));
        t->m_nColour = t == &trio44 ? 0x0000FF : 0x00FF00;
    }
    CICDraft grading;
    grading.CreateFields();
    grading.AppendStandardVariables();
    TestDocument doc;
    doc.grading = &grading;
    CICTabViewGradate view(&doc);
    view.resize(800, 600);
    CICDraftViewDocument::TrioDraft first, second;
    first.trio = &trio44;
    first.size = 44;
    first.height = 170;
    first.fullness = 1;
    second.trio = &trio46;
    second.size = 46;
    second.height = 170;
    second.fullness = 1;
    doc.trios = {first, second};
    ASSERT_TRUE(view.OnGradateCommand(ID_GRADATE_GRID));
    EXPECT_NE(grading.FindObject(QStringLiteral("A_44_170_1")), nullptr);
    EXPECT_NE(grading.FindObject(QStringLiteral("B_46_170_1")), nullptr);
    // One sheet of that name for both trios.
    EXPECT_EQ(grading.GetSheetCount(), 1);
    EXPECT_EQ(view.GetTabCount(), 1);
    (void)view.GetChild()->grab();
    EXPECT_GE(view.GetChild()->GetDrawnCount(), 4);
}

TEST_F(TabViewTest, SheetRowAndAltClickOnATab)
{
    // The sheet records carry the algorithm row that built them.
    view->GoToSheetRow(1);
    ASSERT_EQ(doc.algorithmRows.size(), 1u);
    EXPECT_EQ(doc.algorithmRows[0], doc.draft.GetNopAt(doc.RowOf(QStringLiteral("Лист2"))));
    // Alt+click: the sheet's name for the master, else for the operand.
    view->OnTabAltClick(1);
    EXPECT_TRUE(doc.inputs.isEmpty());
    doc.insertion = 1;
    view->OnTabAltClick(1);
    EXPECT_EQ(doc.operand, QStringLiteral(" Лист2"));
    doc.master = 1;
    view->OnTabAltClick(2);
    EXPECT_EQ(doc.inputs, QStringList{QStringLiteral("Сцена")});
}

TEST(TabViewLayout, VerticalTabsTakeTheLeftEdge)
{
    const CICViewSettings saved = CICViewSettings::Current();
    CICViewSettings::Current().verticalTabs = 1;
    TestDocument doc;
    doc.AddSheet(QStringLiteral("Лист1"));
    doc.AddSheet(QStringLiteral("Лист2"));
    CICTabView view(&doc);
    view.resize(900, 600);
    view.OnMessage(WM_TAB_SHEET_ADDED, 0, 0);
    view.OnMessage(WM_TAB_SHEET_ADDED, 0, 1);
    CICViewSettings::Current() = saved;
    EXPECT_EQ(view.GetTabBar()->shape(), QTabBar::RoundedWest);
    const QRect child = view.GetChild()->geometry();
    const int tabs = view.GetTabBar()->width();
    EXPECT_GT(tabs, 0);
    EXPECT_EQ(child.left(), tabs + 3);
    EXPECT_EQ(child.top(), 3);
    EXPECT_EQ(child.height(), 600 - 6);
    EXPECT_EQ(child.width(), 900 - tabs - 6);
}

} // namespace
