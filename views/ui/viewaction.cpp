/*
 * Runs mouse gestures over a scroll view, each gesture being one object that takes the input until
 * it ends. Start saves the status pane, grabs the mouse and lets OnStart write the prompt;
 * handlers then track buttons, keys and the frame corners. A final click reaches Execute, which
 * ends the action and, for the frames, passes the chosen rectangle to the view. Since ending
 * normally deletes the object, code that goes on afterwards works from local copies of the view
 * and corners.
 */
#include "views/ui/viewaction.h"

#include "geometry/planarmath.h"
#include "platform/strings.h"
#include "platform/ui/pointer.h"
#include "views/drawvectorwindow.h"
#include "views/ui/scrollview.h"
#include "views/ui/viewsettings.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

KV_IMPLEMENT_DYNCREATE(CICAction, CObject)
KV_IMPLEMENT_DYNCREATE(CICActionFrame, CICAction)
KV_IMPLEMENT_DYNCREATE(CICActionFrameScale, CICActionFrame)
KV_IMPLEMENT_DYNCREATE(CICActionFrameMoveRect, CICActionFrame)
KV_IMPLEMENT_DYNCREATE(CICActionFrameScale1to1, CICActionFrameMoveRect)
KV_IMPLEMENT_DYNCREATE(CICActionDinamicViewOpenGl, CICAction)
KV_IMPLEMENT_DYNCREATE(CICActionFrameMoveRectPrint, CICActionFrameMoveRect)
KV_IMPLEMENT_DYNCREATE(CICActionFrameMoveRectDigitizer, CICActionFrameMoveRect)

namespace {

constexpr uint32_t kPromptColour = 0x00FF00;

} // namespace

CICAction::CICAction(CICScrollView* view, CICStatusPanes* status, int pane)
    : m_nPane(pane), m_pStatus(status), m_pView(view)
{
}

// Undoes Start. By this point derived parts are gone, so the virtual RestoreStatus call runs the
// CICAction version even if a subclass overrides it.
CICAction::~CICAction()
{
    RestoreStatus();
    if (m_pView != nullptr) {
        m_pView->releaseMouse();
        m_pView->ClearViewAction(this);
    }
}

// Must run before OnStart writes the prompt, or the prompt itself would be saved as the old text.
// Using assign keeps a single entry however often this is called.
void CICAction::SaveStatus()
{
    if (m_pStatus == nullptr)
        return;
    m_arSavedColours.assign(1, m_pStatus->GetPaneTextColour(m_nPane));
    m_arSavedTexts.assign(1, m_pStatus->GetPaneText(m_nPane));
    m_pStatus->SetPaneTextColour(m_nPane, kPromptColour);
}

// The empty check covers an action that was destroyed without being started: nothing was saved, so
// the pane is left alone.
void CICAction::RestoreStatus()
{
    if (m_pStatus == nullptr || m_arSavedTexts.empty())
        return;
    m_pStatus->SetPaneTextColour(m_nPane, m_arSavedColours.front());
    m_pStatus->SetPaneText(m_nPane, m_arSavedTexts.front());
}

void CICAction::SetPrompt(unsigned id)
{
    if (m_pStatus != nullptr)
        m_pStatus->SetPaneText(m_nPane, kv::LoadStr(id));
}

void CICAction::Start()
{
    SaveStatus();
    if (m_pView != nullptr && m_pView->isVisible()) {
        m_pView->grabMouse();
        m_pView->setFocus();
    }
    OnStart();
}

void CICAction::OnSetFocus()
{
    if (m_pView != nullptr && m_pView->isVisible())
        m_pView->grabMouse();
}

// A release may go to another window once the focus is lost, so the flags are dropped here rather
// than left stuck as pressed.
void CICAction::OnKillFocus()
{
    m_bLButton = 0;
    m_bRButton = 0;
    m_bKeyDown = 0;
}

void CICAction::Finish()
{
    OnFinish();
    delete this;
}

// The qualified call bypasses a subclass's Finish, while OnFinish inside it still dispatches
// virtually.
void CICAction::Execute()
{
    CICAction::Finish();
}

// With the mouse grabbed, moves outside the client area arrive too; the pointer is pulled back to
// the edge. Callers still go on with the point as it was reported.
void CICAction::OnMouseMove(unsigned, QPoint point)
{
    if (m_pView != nullptr && m_pView->ClampToClient(point) != point)
        kv::MovePointerTo(m_pView, m_pView->ClampToClient(point));
}

void CICAction::OnKeyDown(int key, int, unsigned)
{
    m_bKeyDown = 1;
    m_nKey = key;
}

void CICAction::OnKeyUp(int key, int, unsigned)
{
    // Only the release of the last key pressed during the action counts. An Esc that went down
    // before the action started therefore doesn't end it.
    if (key != m_nKey)
        return;
    if (key == Qt::Key_Escape) {
        Finish();
        return;
    }
    m_bKeyDown = 0;
    m_nKey = 0;
}

// Rubber frame ------------------------------------------------------------------

void CICActionFrame::Start()
{
    CICAction::Start();
    m_pen = Qt::white;
    if (m_pView != nullptr)
        m_pView->CentreCursor();
}

void CICActionFrame::DrawFrame(QPoint a, QPoint b)
{
    // Drawing the same frame again removes it, as the XOR pen did.
    if (m_bOverlay && a == m_overlayA && b == m_overlayB) {
        // Only the flag changes; the paint that follows leaves the frame out.
        m_bOverlay = false;
    } else {
        m_bOverlay = true;
        m_overlayA = a;
        m_overlayB = b;
    }
    if (m_pView != nullptr)
        m_pView->update();
}

void CICActionFrame::OnViewDraw(QPainter* dc)
{
    if (!m_bOverlay || dc == nullptr)
        return;
    dc->save();
    // XOR with white inverts the pixels below, so the frame shows on light and dark drawings
    // alike. Pen width 0 is cosmetic: one pixel at any scale.
    dc->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    dc->setPen(QPen(m_pen, 0));
    const QPoint a = m_overlayA, b = m_overlayB;
    dc->drawLine(a, QPoint(a.x(), b.y()));
    dc->drawLine(QPoint(a.x(), b.y()), b);
    dc->drawLine(b, QPoint(b.x(), a.y()));
    dc->drawLine(QPoint(b.x(), a.y()), a);
    dc->restore();
}

void CICActionFrame::OnFinish()
{
    if (m_bFrameShown)
        DrawFrame(m_anchor, m_corner);
    m_bOverlay = false;
}

void CICActionFrame::OnLButtonDown(unsigned flags, QPoint point)
{
    CICAction::OnLButtonDown(flags, point);
    // With a frame already shown, this press is the second click, and the first corner must stay
    // where it is.
    if (!m_bFrameShown)
        m_anchor = point;
}

void CICActionFrame::OnMouseMove(unsigned flags, QPoint point)
{
    CICAction::OnMouseMove(flags, point);
    OnDrag(point);
}

void CICActionFrame::OnDrag(QPoint point)
{
    if (m_bLButton && !m_bFrameShown) {
        // Both axes must pass 4 pixels before a press becomes a drag: from (100,100), a move to
        // (110,104) is still a click, while (105,105) opens the frame.
        if (std::abs(point.x() - m_anchor.x()) > 4 && std::abs(point.y() - m_anchor.y()) > 4) {
            m_corner = point;
            m_bFrameShown = 1;
            DrawFrame(m_anchor, m_corner);
        }
    } else if (m_bFrameShown) {
        // Hide, then show: with only the second call, a corner that came out unchanged would
        // toggle the frame off.
        DrawFrame(m_anchor, m_corner);
        m_corner = AdjustCorner(point);
        DrawFrame(m_anchor, m_corner);
    }
}

void CICActionFrame::OnLButtonUp(unsigned flags, QPoint point)
{
    // Ignores a release whose press went elsewhere, such as the click that launched the action.
    if (!m_bLButton)
        return;
    CICAction::OnLButtonUp(flags, point);
    // May delete this through Execute, so nothing may follow it.
    OnClick(point);
}

void CICActionFrame::OnClick(QPoint point)
{
    if (m_bFrameShown) {
        m_corner = AdjustCorner(point);
        Execute();
        return;
    }
    // A click without a drag starts a frame that follows the mouse.
    m_anchor = m_corner = point;
    // The next move then takes the frame branch of OnDrag with no button held, and the next click
    // completes the frame.
    m_bFrameShown = 1;
}

void CICActionFrame::ZoomToFrame()
{
    CICScrollView* view = m_pView;
    QPoint a = m_anchor, c = m_corner;
    // The corners were copied above because the members are gone after this call.
    Finish();   // deletes this
    if (view == nullptr)
        return;
    view->DeviceToLogical(a);
    view->DeviceToLogical(c);
    view->SetPendingFit(0);
    view->ZoomToRect(a, c, true);
}

// Lengthens the side that is too short for the client's proportion and keeps the drag direction.
// For an 800x600 client k is 0.75: an offset of (100,50) becomes (100,75), (40,60) becomes
// (80,60), and (100,-50) becomes (100,-75).
QPoint CICActionFrameScale::AdjustCorner(QPoint point)
{
    if (m_pView == nullptr || m_pView->ClientWidth() == 0)
        return point;
    int dx = point.x() - m_anchor.x();
    int dy = point.y() - m_anchor.y();
    const double k = double(m_pView->ClientHeight()) / m_pView->ClientWidth();
    if (dx == 0 && dy == 0)
        return point;
    if (dx == 0) {
        // A vertical drag has no ratio to divide by; the width is taken from the height and always
        // extends to the right, so (0,60) gives (80,60).
        dx = std::abs(RoundToInt(dy / k));
    } else {
        const double ratio = double(dy) / dx;
        const double s = ratio < 0 ? -1.0 : 1.0;
        if (std::fabs(k) > std::fabs(ratio))
            dy = RoundToInt(k * dx * s);
        else
            dx = RoundToInt(dy * s / k);
    }
    return m_anchor + QPoint(dx, dy);
}

// Fixed frames --------------------------------------------------------------------

void CICActionFrameMoveRect::Start()
{
    CICActionFrame::Start();
    ComputeFrameSize();
    // The frame has its full size from the start, so OnLButtonDown never resets the anchor and one
    // click is enough.
    m_bFrameShown = 1;
}

void CICActionFrameMoveRect::OnMouseMove(unsigned flags, QPoint point)
{
    // Calls the base of the base on purpose: the drag logic of CICActionFrame would resize the
    // frame instead of moving it.
    CICAction::OnMouseMove(flags, point);
    if (m_bOverlay)
        DrawFrame(m_anchor, m_corner);
    m_anchor = point - QPoint(m_nHalfWidth, m_nHalfHeight);
    m_corner = point + QPoint(m_nHalfWidth, m_nHalfHeight);
    DrawFrame(m_anchor, m_corner);
}

void CICActionFrameMoveRect::OnLButtonUp(unsigned flags, QPoint point)
{
    if (!m_bLButton)
        return;
    CICAction::OnLButtonUp(flags, point);
    Execute();
}

void CICActionFrameMoveRect::OnKillFocus()
{
    CICAction::OnKillFocus();
    Finish();
}

// Scales the client size by view scale over correction and halves it, as the frame is centred on
// the pointer. A logical width of 800 at scale 0.5 and correction 1 gives a half width of 200
// before the conversion back to device units.
void CICActionFrameScale1to1::ComputeFrameSize()
{
    if (m_pView == nullptr)
        return;
    QPoint size(m_pView->ClientWidth(), m_pView->ClientHeight());
    m_pView->DeviceToLogical(size);
    const double scale = m_pView->GetWindowTarget()->m_dScale;
    const double correction = CICViewSettings::Current().scale1to1;
    QPoint half(RoundToInt(size.x() * scale / correction / 2.0), RoundToInt(size.y() * scale / correction / 2.0));
    m_pView->LogicalToDevice(half);
    // The mapping may flip an axis, but the half sizes must be positive.
    m_nHalfWidth = std::abs(half.x());
    m_nHalfHeight = std::abs(half.y());
}

void CICActionFrameMoveRectPrint::Execute()
{
    CICScrollView* view = m_pView;
    const QPoint a = m_anchor, c = m_corner;
    Finish();   // deletes this
    if (view == nullptr)
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    view->ClientToWorld(a, x1, y1);
    view->ClientToWorld(c, x2, y2);
    // Device and world axes may run in opposite directions, so the corners are sorted into minimum
    // and maximum.
    view->PrintFrame(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// Unlike the base version this neither calls OnFinish nor deletes the action, which is why Execute
// calls CICAction::Finish directly.
void CICActionFrameMoveRectDigitizer::Finish()
{
    if (m_pView != nullptr)
        m_pView->RestoreControlBars();
}

void CICActionFrameMoveRectDigitizer::Execute()
{
    CICScrollView* view = m_pView;
    const QPoint a = m_anchor, c = m_corner;
    CICAction::Finish();   // deletes this
    if (view != nullptr)
        view->OnTabletFragment(a, c);
}

// Dynamic OpenGL view --------------------------------------------------------------

void CICActionDinamicViewOpenGl::Start()
{
    CICAction::Start();
    if (m_pView != nullptr)
        m_pView->CentreCursor();
}

void CICActionDinamicViewOpenGl::OnLButtonDown(unsigned flags, QPoint point)
{
    CICAction::OnLButtonDown(flags, point);
    m_lastLeft = point;
}

void CICActionDinamicViewOpenGl::OnRButtonDown(unsigned flags, QPoint point)
{
    CICAction::OnRButtonDown(flags, point);
    m_lastRight = point;
}

// Releasing either button ends a two-button drag entirely. Otherwise it would carry on as a pan or
// a zoom, the latter from an m_lastRight that rotation doesn't update.
void CICActionDinamicViewOpenGl::OnLButtonUp(unsigned, QPoint)
{
    m_bLButton = 0;
    m_bRButton = 0;
}

void CICActionDinamicViewOpenGl::OnRButtonUp(unsigned, QPoint)
{
    m_bLButton = 0;
    m_bRButton = 0;
}

void CICActionDinamicViewOpenGl::OnMouseMove(unsigned flags, QPoint point)
{
    CICAction::OnMouseMove(flags, point);
    CICScrollView* v = m_pView;
    if (v == nullptr)
        return;
    // Differences are old minus new and the reference point moves along, so each event adds only
    // its own step. In a rotation, 30 pixels to the right add 10 degrees.
    const double dx = m_lastLeft.x() - point.x();
    const double dy = m_lastLeft.y() - point.y();
    if (m_bLButton && m_bRButton) {
        if (m_nMode == 1) {
            v->m_dRotY -= dx / 3;
            v->m_dRotX -= dy / 3;
        } else if (m_nMode == 2) {
            v->m_dRotZ -= dx / 3;
            v->m_dRotX -= dy / 3;
        } else {
            v->m_dRotY -= dx / 3;
            v->m_dRotZ -= dy / 3;
        }
        m_lastLeft = point;
        v->update();
    } else if (m_bLButton) {
        const double d = v->GetSceneDiameter();
        const double k = double(0.165f);
        // The step grows with the scene, so a drag feels alike for small and large models: 10
        // pixels at the default sensitivity shift it by 0.066 of the diameter.
        v->m_dTransX -= d * (dx * m_dSensitivity) * k;
        v->m_dTransY += d * (dy * m_dSensitivity) * k;
        m_lastLeft = point;
        v->update();
    } else if (m_bRButton) {
        const double d = m_lastRight.y() - point.y();
        // Dragging up enlarges: 25 pixels at sensitivity 0.04 give a factor of 1.1, and 25 down
        // give 0.9.
        const double f = d * m_dSensitivity / 10 + 1;
        v->m_dScaleX *= f;
        v->m_dScaleY *= f;
        v->m_dScaleZ *= f;
        m_lastRight = point;
        v->update();
    }
}

// Keep in step with the keys that OnKeyUp maps to modes.
bool CICActionDinamicViewOpenGl::TakesCharacterKey(int key) const
{
    return key == Qt::Key_1 || key == Qt::Key_2 || key == Qt::Key_3;
}

void CICActionDinamicViewOpenGl::OnKeyUp(int key, int repeat, unsigned flags)
{
    CICAction::OnKeyUp(key, repeat, flags);
    if (key == Qt::Key_Escape)
        return;   // deleted
    if (m_bLButton || m_bRButton || m_pView == nullptr)
        return;
    struct Angles { double x, y, z; };
    // Rows are the keys 1 to 3, columns plain, Shift and Ctrl; Ctrl wins if both are held. Shift+2
    // picks {-45, 0, 225}.
    static const Angles table[3][3] = {
        {{0, 0, 0}, {45, -45, 0}, {30, -30, 0}},
        {{-90, 0, -90}, {-45, 0, 225}, {-60, 0, 240}},
        {{0, 90, 90}, {45, 45, 90}, {30, 60, 90}},
    };
    int mode = 0;
    if (key == Qt::Key_1)
        mode = 1;
    else if (key == Qt::Key_2)
        mode = 2;
    else if (key == Qt::Key_3)
        mode = 3;
    if (mode == 0)
        return;
    const int column = (flags & Qt::ControlModifier) ? 2 : (flags & Qt::ShiftModifier) ? 1 : 0;
    const Angles& a = table[mode - 1][column];
    // The mode also decides which two angles a later two-button drag turns.
    m_nMode = mode;
    m_pView->m_dRotX = a.x;
    m_pView->m_dRotY = a.y;
    m_pView->m_dRotZ = a.z;
    m_pView->update();
}
