// Geometry as the construction program uses it: the rows of an algorithm
// run with the program's keys, what they build measured in the draft, and
// the services the document's construction environment gives its windows.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "model/formulas.h"
#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "views/ui/operatorlistview.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

using namespace kvtest;

QPoint ExplanationCell(CGridCtrl* grid, int row, int col)
{
    QRect rect;
    EXPECT_TRUE(grid->GetCellRect(row, col, &rect));
    return rect.center();
}

class FormulaBlockTest : public SampleProgramTest
{
protected:
    // The explanation in the window's row (from 1).
    QString Name(int row) const
    {
        CICFormulas& formulas = m_doc->m_formulas;
        return formulas.GetText(formulas.GetRecordRealNumber(row - 1), CICFormulas::fldName);
    }
    int Record(int row) const { return m_doc->m_formulas.GetRecordRealNumber(row - 1); }
    // A click on the row's explanation, then the key.
    void KeyOn(CICDbGrid* grid, int row, int key)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, ExplanationCell(grid, row, 2));
        QTest::keyClick(grid, Qt::Key(key));
    }
};

// A block of formulas marked with F6 and F8 is copied with F11 and put in
// with F12 where the focus is; "Вырезать блок" keeps what it takes out for
// the next paste. The formula window shares the operator list's block copy.
TEST_F(FormulaBlockTest, BlockCopyCutAndPasteInTheFormulaWindow)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    CICFormulas& formulas = m_doc->m_formulas;
    ASSERT_GT(formulas.GetNumShowRecords(), 6);
    const int count = formulas.GetNumShowRecords();
    const QString second = Name(1), third = Name(2);

    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int before = formulas.GetNumShowRecords();
        KeyOn(grid, 1, Qt::Key_F6);
        KeyOn(grid, 2, Qt::Key_F8);
        ASSERT_EQ(formulas.GetCopyRowStart(), Record(1));
        ASSERT_EQ(formulas.GetCopyRowEnd(), Record(2));
        KeyOn(grid, 2, Qt::Key_F11);
        EXPECT_EQ(formulas.GetCopyRowEnd(), -1) << "the block is cleared once copied";
        KeyOn(grid, 5, Qt::Key_F12);
        ASSERT_EQ(formulas.GetNumShowRecords(), before + 2);
        EXPECT_EQ(Name(5), second);
        EXPECT_EQ(Name(6), third);
        // Undone, the table is as it was.
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumShowRecords(), before);
    }

    // Cut takes the rows out, and the paste brings them back elsewhere.
    KeyOn(grid, 1, Qt::Key_F6);
    KeyOn(grid, 2, Qt::Key_F8);
    m_steps->Menu(QStringLiteral("Вырезать блок"));
    QWidget* top = grid->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      grid->viewport()->mapTo(top, ExplanationCell(grid, 1, 2)));
    ASSERT_EQ(formulas.GetNumShowRecords(), count - 2);
    EXPECT_NE(Name(1), second);
    KeyOn(grid, 3, Qt::Key_F12);
    ASSERT_EQ(formulas.GetNumShowRecords(), count);
    EXPECT_EQ(Name(3), second);
    EXPECT_EQ(Name(4), third);

    // Formulas are no operator rows: F12 in the operator list leaves it.
    KeyOn(grid, 3, Qt::Key_F6);
    KeyOn(grid, 3, Qt::Key_F11);
    CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(list, nullptr);
    const int rows = m_doc->m_algorithm.GetNumRecords();
    QTest::keyClick(list->OperatorView()->GetGrid(), Qt::Key_F12);
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
}

class DraftGeometryTest : public NewDocumentShellTest
{
protected:
    void SetUp() override
    {
        NewDocumentShellTest::SetUp();
        // Lengths in the kernel's own unit.
        m_doc->m_nUnitIndex = 0;
        m_doc->ApplyUnits();
        m_app->MainFrame()->show();
        QApplication::setActiveWindow(m_app->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_app->MainFrame()->activateWindow();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }
    // The tool bar's button of the command, clicked.
    void ClickTool(unsigned id)
    {
        QAction* action = m_app->MainFrame()->Action(id);
        ASSERT_NE(action, nullptr);
        QWidget* button = nullptr;
        for (QToolBar* bar : m_app->MainFrame()->findChildren<QToolBar*>())
            if (bar->widgetForAction(action) != nullptr)
                button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Dark pixels of the draft view within 2 pixels of the world's vertical
    // x between the view rows from and to.
    int DarkAlongVertical(CICDraftView* view, double x, int from, int to)
    {
        const QImage shown = view->grab().toImage();
        const int column = int(std::lround(view->WorldToClient(x, 0).x()));
        int dark = 0;
        for (int y = from; y < to && y < shown.height(); ++y) {
            bool any = false;
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c(shown.pixel(std::clamp(column + dx, 0, shown.width() - 1), y));
                any = any || c.lightness() < 128;
            }
            dark += any ? 1 : 0;
        }
        return dark;
    }
    QString Messages() const { return Shown().join(QLatin1Char('\n')); }
};

// "Вертикаль" is an unbounded straight line: zoomed in above the point it
// was drawn from, it still crosses the whole view, also after a second run.
TEST_F(DraftGeometryTest, UnboundedLineCrossesTheViewWhereverItIsZoomed)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("C - 1000 0")},
                                 {1111, QStringLiteral("D - 1000 1500")}, {1111, QStringLiteral("E - 500 1500")},
                                 {1016, QStringLiteral("v C 0")}, {0, QString()}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Press(Qt::Key_F5);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        CICDraftView* view = FittedDraftView(m_doc);
        ASSERT_NE(view, nullptr);
        EXPECT_GT(DarkAlongVertical(view, 1000, 10, 700), 650);
        // The upper part of the sheet, far from C, in the draft's window.
        CChildFrame* frame = m_app->FindFrame(m_doc, CChildFrame::Tabs);
        ASSERT_NE(frame, nullptr);
        m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
        m_app->MainFrame()->UpdateCommandStates();
        for (int click = 0; click < 12; ++click)
            ClickTool(32785);
        // The scroll bar dragged to the top.
        view->VerticalBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QApplication::processEvents();
        // D is in the view, C and the line's second point far below it.
        const QPointF d = view->WorldToClient(1000, 1500);
        ASSERT_GT(d.x(), 0);
        ASSERT_LT(d.x(), view->width());
        ASSERT_GT(d.y(), 0);
        ASSERT_GT(view->WorldToClient(1000, 100).y(), 2 * view->height());
        EXPECT_GT(DarkAlongVertical(view, 1000, 10, view->height() - 30), view->height() - 60);
    }
}

} // namespace
