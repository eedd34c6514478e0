/*
 * Drives the view's interactive actions directly, without a window system: zoom commands or
 * SetViewAction start an action on a draft view, and synthetic mouse, key and focus calls are then
 * passed to the action itself. Results are read back from the view's scale, its rotation fields
 * and the status pane. An action is over when the view's GetViewAction returns null, so the tests
 * take the action pointer first and check for null last.
 */
#include "viewstestdoc.h"

#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using kvtest::TestDocument;

namespace {

// One text and one colour serve all pane numbers. The starting values differ from what the actions
// write, so a restored pane can be told from one left as it was during the action.
class TestPanes : public CICStatusPanes
{
public:
    QString GetPaneText(int) const override { return text; }
    void SetPaneText(int, const QString& t) override { text = t; }
    uint32_t GetPaneTextColour(int) const override { return colour; }
    void SetPaneTextColour(int, uint32_t c) override { colour = c; }
    QString text = QStringLiteral("Готово");
    uint32_t colour = 0x123456;
};

class ViewActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.AddSheet(QStringLiteral("Лист1"));
        doc.AddPoint(QStringLiteral("P0"), 0, 0);
        doc.AddPoint(QStringLiteral("P1"), 3000, 1500);
        view = std::make_unique<CICDraftView>(&doc);
        // The 2:1 size matters: the frame tests expect a height to width ratio of 0.5 and derive
        // the zoom factor from 800 by 400.
        view->resize(800, 400);
        view->SelectSheet(0);
        view->SetStatusPanes(&panes);
    }

    TestDocument doc;
    TestPanes panes;
    // Declared after the document and the panes it points to, so it is destroyed before them.
    std::unique_ptr<CICDraftView> view;
};

TEST_F(ViewActionTest, TwoPointFrameKeepsTheClientProportionsAndEscEndsIt)
{
    ASSERT_TRUE(view->OnCommand(ID_ZOOM_FRAME));
    auto* frame = dynamic_cast<CICActionFrameScale*>(view->GetViewAction());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(panes.text, QStringLiteral("Масштаб по двум точкам (отмена - клавиша ESC)"));
    EXPECT_EQ(panes.colour, 0x00FF00u);
    frame->OnLButtonDown(CICAction::MK_LBUTTON, QPoint(100, 100));
    // Within 4 pixels nothing is shown yet.
    frame->OnMouseMove(CICAction::MK_LBUTTON, QPoint(103, 150));
    // The last move was 50 pixels down but only 3 across, so a short distance along one axis is
    // enough to keep the frame hidden.
    EXPECT_FALSE(frame->IsOverlayShown());
    frame->OnMouseMove(CICAction::MK_LBUTTON, QPoint(200, 130));
    EXPECT_TRUE(frame->IsOverlayShown());
    // The mouse goes to points of quite different proportions, also left of and above the anchor.
    // The last one is straight below it, where the corner must still get a width, or the ratio
    // would divide by zero.
    for (QPoint p : {QPoint(300, 120), QPoint(130, 300), QPoint(20, 40), QPoint(100, 260)}) {
        frame->OnMouseMove(CICAction::MK_LBUTTON, p);
        const QPoint d = frame->GetCorner() - frame->GetAnchor();
        EXPECT_NEAR(std::abs(double(d.y()) / d.x()), 0.5, 0.02) << p.x() << "," << p.y();
    }
    // Esc erases and ends the frame; the pane gets its text and colour back.
    frame->OnKeyDown(Qt::Key_Escape, 1, 0);
    frame->OnKeyUp(Qt::Key_Escape, 1, 0);
    EXPECT_EQ(view->GetViewAction(), nullptr);
    EXPECT_EQ(panes.text, QStringLiteral("Готово"));
    EXPECT_EQ(panes.colour, 0x123456u);
}

TEST_F(ViewActionTest, FrameZoomsAndAClickWithoutDragFollowsTheMouse)
{
    const double scale = view->GetScale();
    view->OnCommand(ID_ZOOM_FRAME);
    auto* frame = static_cast<CICActionFrameScale*>(view->GetViewAction());
    // A click without a drag starts a frame that follows the mouse.
    frame->OnLButtonDown(CICAction::MK_LBUTTON, QPoint(100, 100));
    frame->OnLButtonUp(0, QPoint(100, 100));
    // Press and release at the same point must leave the same action running.
    ASSERT_EQ(view->GetViewAction(), frame);
    frame->OnMouseMove(0, QPoint(300, 200));
    EXPECT_TRUE(frame->IsOverlayShown());
    frame->OnLButtonDown(CICAction::MK_LBUTTON, QPoint(300, 200));
    frame->OnLButtonUp(0, QPoint(300, 200));
    EXPECT_EQ(view->GetViewAction(), nullptr);
    // The frame from (100,100) to (300,200) is 200 by 100 pixels in a view of 800 by 400, hence
    // four times the scale; 5% is allowed for rounding and borders.
    EXPECT_NEAR(view->GetScale(), scale * 4, scale * 0.05);
}

TEST_F(ViewActionTest, DynamicViewKeysSetTheAngleTable)
{
    auto* action = new CICActionDinamicViewOpenGl(view.get(), &panes, 0);
    view->SetViewAction(action);
    EXPECT_EQ(panes.text, QStringLiteral("Динамический масштаб (отмена - клавиша ESC)"));
    struct Case { int key; unsigned mods; int mode; double x, y, z; };
    // Angles are set outright, not added up: after Shift+1 leaves X at 45, Ctrl+1 must give 30 and
    // not 75. The mode follows the digit whatever the modifiers are.
    const Case cases[] = {
        {Qt::Key_1, 0, 1, 0, 0, 0},
        {Qt::Key_1, Qt::ShiftModifier, 1, 45, -45, 0},
        {Qt::Key_1, Qt::ControlModifier, 1, 30, -30, 0},
        {Qt::Key_2, 0, 2, -90, 0, -90},
        {Qt::Key_2, Qt::ShiftModifier, 2, -45, 0, 225},
        {Qt::Key_2, Qt::ShiftModifier | Qt::ControlModifier, 2, -60, 0, 240},
        {Qt::Key_3, 0, 3, 0, 90, 90},
        {Qt::Key_3, Qt::ShiftModifier, 3, 45, 45, 90},
        {Qt::Key_3, Qt::ControlModifier, 3, 30, 60, 90},
    };
    for (const Case& c : cases) {
        action->OnKeyDown(c.key, 1, c.mods);
        action->OnKeyUp(c.key, 1, c.mods);
        EXPECT_EQ(action->m_nMode, c.mode) << c.key;
        EXPECT_EQ(view->m_dRotX, c.x) << c.key << " " << c.mods;
        EXPECT_EQ(view->m_dRotY, c.y) << c.key << " " << c.mods;
        EXPECT_EQ(view->m_dRotZ, c.z) << c.key << " " << c.mods;
    }
    // Right-button drag zooms the scene; releasing either button stops it.
    action->OnRButtonDown(CICAction::MK_RBUTTON, QPoint(10, 100));
    action->OnMouseMove(CICAction::MK_RBUTTON, QPoint(10, 50));
    // The drag went up from 100 to 50, so the scale is 50 * 0.04 / 10 + 1, about 1.2. The factor
    // is a float widened to double; a plain 0.04 would differ by more than EXPECT_DOUBLE_EQ
    // allows.
    EXPECT_DOUBLE_EQ(view->m_dScaleX, 50 * double(0.04f) / 10 + 1);
    action->OnLButtonUp(0, QPoint(10, 50));
    EXPECT_EQ(action->m_bRButton, 0);
    action->OnKeyDown(Qt::Key_Escape, 1, 0);
    action->OnKeyUp(Qt::Key_Escape, 1, 0);
    EXPECT_EQ(view->GetViewAction(), nullptr);
}

TEST_F(ViewActionTest, FixedFrameEndsWhenTheFocusGoes)
{
    ASSERT_TRUE(view->OnCommand(ID_ZOOM_1TO1));
    auto* frame = dynamic_cast<CICActionFrameScale1to1*>(view->GetViewAction());
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->m_nHalfWidth, 0);
    frame->OnMouseMove(0, QPoint(200, 200));
    // The frame has its full size after a move with no button held, as the size comes from the
    // half extents and not from a drag.
    EXPECT_EQ(frame->GetCorner() - frame->GetAnchor(), QPoint(2 * frame->m_nHalfWidth, 2 * frame->m_nHalfHeight));
    frame->OnKillFocus();
    EXPECT_EQ(view->GetViewAction(), nullptr);
}

} // namespace
