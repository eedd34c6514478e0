/*
 * Shows a drawing larger than its window, scrolls and zooms it, renders it whole for print and
 * clipboard, and passes input to a running action. A point goes from client pixels plus scroll
 * position to logical units with y up, and from there through m_pTarget to world units. On the
 * screen PrepareDC sets parameters, clip and visible rectangle before OnDraw; whole-drawing output
 * goes through DrawWorld, which sets its own. Scale and offset live in the shared target, total
 * size and scroll position in the view, so output code has to restore them or fit the view again.
 * The copy and print flags make the scroll position count as zero meanwhile.
 */
#include "views/ui/scrollview.h"

#include "platform/ui/keyboardkeys.h"

#include "geometry/drawparamparts.h"
#include "geometry/drawparams.h"
#include "views/dib.h"
#include "geometry/planarmath.h"
#include "geometry/ui/windowfunctions.h"
#include "output/drawvectorflow.h"
#include "output/flow.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/ui/pointer.h"
#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QClipboard>
#include <QKeyEvent>
#include <QTabletEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <limits>

CICScrollView::CICScrollView(QWidget* parent)
    : QWidget(parent),
      m_pTarget(std::make_unique<CICDrawVectorWindow>()),
      m_pGlTarget(std::make_unique<CICDrawVectorWindowOpenGl>())
{
    m_pTarget->m_pView = this;
    m_pGlTarget->m_pView = this;
    m_bOpenGlEnabled = CICViewSettings::Current().openGl;
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt does not erase the background for this attribute, so each path through paintEvent has to
    // cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Logical units are 0.1 mm with y up; measured once, not per point.
    const double dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const double dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    m_dLogPerDevX = LogicalPerDevice(dpiX);
    // Negative because pixels count downwards and logical y upwards: the client area lies at
    // logical y <= 0. At 96 dpi one pixel is about 2.65 units, so pixel row 100 is at about -265.
    m_dLogPerDevY = -LogicalPerDevice(dpiY);
    m_dDevPerLogX = 1.0 / m_dLogPerDevX;
    m_dDevPerLogY = 1.0 / m_dLogPerDevY;
    // Scroll bars over the right and bottom edges, shown when the drawing
    // is larger than the window; the keys stay with the view.
    m_pHBar = new QScrollBar(Qt::Horizontal, this);
    m_pVBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_pHBar, m_pVBar}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        // Handles the user's moves of a bar. Values set by UpdateBars and ScrollToDevicePosition
        // raise the same signal, and m_bInsideUpdate keeps those from coming back here with
        // half-updated bars.
        connect(bar, &QScrollBar::valueChanged, this, [this](int) {
            if (m_bInsideUpdate)
                return;
            ScrollToDevicePosition(QPoint(m_pHBar->value(), m_pVBar->value()));
            update();
        });
    }
}

// The view deletes the action that is still installed. This comes first, while the members an
// ending action may reach through the view still exist.
CICScrollView::~CICScrollView()
{
    delete m_pAction;   // its destructor clears m_pAction
    m_pAction = nullptr;
    // The frame buffer goes while its context is current.
    if (m_pGlContext && m_pGlBuffer && m_pGlContext->makeCurrent(m_pGlSurface.get())) {
        m_pGlBuffer.reset();
        m_pGlContext->doneCurrent();
    }
}

void CICScrollView::OnDraw(QPainter* dc)
{
    if (m_pAction != nullptr)
        m_pAction->OnViewDraw(dc);
}

// The settings hold the parameter sets in one array; a set is found by adding the purpose to the
// view's kind. A negative kind means the view has no set of its own, and the callers then keep the
// parameters already in use.
CICDrawParams* CICScrollView::DrawSet(int purpose) const
{
    return m_nDrawSetKind < 0 ? nullptr : CICViewSettings::Current().drawParams[purpose + m_nDrawSetKind];
}

// Without a drawing the rectangle is empty. The scale computations therefore add 1 to the extent
// or raise it to at least 1 before dividing by it.
void CICScrollView::GetWorldRect(int& left, int& top, int& right, int& bottom, int flag) const
{
    (void)flag;
    left = top = right = bottom = 0;
}

// Coordinates ---------------------------------------------------------------

QSizeF CICScrollView::ClientLogicalSize() const
{
    return QSizeF(ClientWidth() * m_dLogPerDevX, std::fabs(ClientHeight() * m_dLogPerDevY));
}

// Relies on the m_bVBar flag and not on the bar's visibility, so UpdateBars can use the new width
// before it shows or hides the bar. Never negative, even for a window narrower than the bar.
int CICScrollView::ClientWidth() const
{
    return std::max(0, width() - (m_bVBar ? m_pVBar->sizeHint().width() : 0));
}

int CICScrollView::ClientHeight() const
{
    return std::max(0, height() - (m_bHBar ? m_pHBar->sizeHint().height() : 0));
}

// Decides which bars are needed and gives them place, range and value. It does not clamp m_scroll
// itself; SetScrollSizes and resizeEvent call ScrollToDevicePosition afterwards for that.
void CICScrollView::UpdateBars()
{
    if (m_bInsideUpdate)
        return;
    // setRange and setValue emit valueChanged; without the flag a shrinking range would write its
    // clamped value back into m_scroll in the middle of the update.
    m_bInsideUpdate = true;
    const int w = width(), h = height();
    const int barWidth = m_pVBar->sizeHint().width(), barHeight = m_pHBar->sizeHint().height();
    bool horizontal = false, vertical = false;
    // OpenGL scenes do not scroll, and copies and prints take the whole drawing, so these get no
    // bars.
    if (!IsOpenGlMode() && !m_bCopyInProgress && !m_bPrinting) {
        horizontal = m_totalDev.width() > w;
        vertical = m_totalDev.height() > h;
        // One bar takes room from the other axis.
        if (horizontal && !vertical)
            vertical = m_totalDev.height() > h - barHeight;
        // Example with bars of 16 pixels: a 390 x 350 drawing in a 400 x 300 window needs the
        // vertical bar, which leaves 384 pixels of width, so the horizontal bar is needed too.
        if (vertical && !horizontal)
            horizontal = m_totalDev.width() > w - barWidth;
    }
    // The flags have to be set before ClientWidth and ClientHeight are asked, as both subtract the
    // bars by them.
    m_bHBar = horizontal;
    m_bVBar = vertical;
    const int cw = ClientWidth(), ch = ClientHeight();
    m_pHBar->setGeometry(0, h - barHeight, cw, barHeight);
    m_pVBar->setGeometry(w - barWidth, 0, barWidth, ch);
    m_pHBar->setRange(0, std::max(0, m_totalDev.width() - cw));
    m_pVBar->setRange(0, std::max(0, m_totalDev.height() - ch));
    m_pHBar->setPageStep(std::max(1, cw));
    m_pVBar->setPageStep(std::max(1, ch));
    m_pHBar->setSingleStep(std::max(1, m_lineDev.width()));
    m_pVBar->setSingleStep(std::max(1, m_lineDev.height()));
    m_pHBar->setValue(m_scroll.x());
    m_pVBar->setValue(m_scroll.y());
    m_pHBar->setVisible(horizontal);
    m_pVBar->setVisible(vertical);
    m_bInsideUpdate = false;
}

// Whole-drawing output starts at the drawing's own corner, so the screen's scroll position must
// not shift it. m_scroll itself is kept for the time after.
QPoint CICScrollView::GetDeviceScrollPosition() const
{
    if (m_bCopyInProgress || m_bPrinting)
        return QPoint(0, 0);
    return m_scroll;
}

// Adds the scroll position in pixels, turns the sum into logical units and lets the target undo
// scale and offset. Nothing is rounded, so WorldToClient gives the same pixel position back apart
// from floating-point error.
void CICScrollView::ClientToWorld(QPointF pixel, double& x, double& y) const
{
    const QPoint s = GetDeviceScrollPosition();
    const double lx = (pixel.x() + s.x()) * m_dLogPerDevX;
    const double ly = (pixel.y() + s.y()) * m_dLogPerDevY;
    m_pTarget->DeviceToWorldExact(lx, ly, x, y);
}

QPointF CICScrollView::WorldToClient(double x, double y) const
{
    double lx = 0, ly = 0;
    m_pTarget->WorldToDeviceExact(x, y, lx, ly);
    const QPoint s = GetDeviceScrollPosition();
    return QPointF(lx * m_dDevPerLogX - s.x(), ly * m_dDevPerLogY - s.y());
}

// Converts the unit only; the scroll position is not added.
void CICScrollView::DeviceToLogical(QPoint& point)
{
    point = QPoint(RoundToInt(point.x() * m_dLogPerDevX), RoundToInt(point.y() * m_dLogPerDevY));
}

void CICScrollView::DeviceToLogical(QRect& rect)
{
    // The far corner is x + width, since QRect::bottomRight() lies one pixel short of it. The
    // result has a negative height, because the y factor is negative.
    QPoint a = rect.topLeft(), b(rect.x() + rect.width(), rect.y() + rect.height());
    DeviceToLogical(a);
    DeviceToLogical(b);
    rect = QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

void CICScrollView::DeviceToLogical(QPoint* points, int count)
{
    for (int i = 0; i < count; ++i)
        DeviceToLogical(points[i]);
}

void CICScrollView::LogicalToDevice(QPoint& point)
{
    point = QPoint(RoundToInt(point.x() * m_dDevPerLogX), RoundToInt(point.y() * m_dDevPerLogY));
}

void CICScrollView::LogicalToDevice(QRect& rect)
{
    QPoint a = rect.topLeft(), b(rect.x() + rect.width(), rect.y() + rect.height());
    LogicalToDevice(a);
    LogicalToDevice(b);
    rect = QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

void CICScrollView::LogicalToDevice(QPoint* points, int count)
{
    for (int i = 0; i < count; ++i)
        LogicalToDevice(points[i]);
}

// Drawing primitives ---------------------------------------------------------

QPointF CICScrollView::DeviceToClient(double x, double y) const
{
    const QPoint s = GetDeviceScrollPosition();
    return LogicalToClient(x - s.x() * m_dLogPerDevX, y - s.y() * m_dLogPerDevY);
}

// Rounds to whole logical units first and to pixels second, so that points sharing a logical unit
// share a pixel. At 96 dpi 3.6 becomes 4 and then pixel 2, where direct rounding would give pixel
// 1.
QPointF CICScrollView::LogicalToClient(double x, double y) const
{
    return QPointF(RoundToInt(RoundToInt(x) * m_dDevPerLogX), RoundToInt(RoundToInt(y) * m_dDevPerLogY));
}

// Returns 1 when some part of the segment lies inside the clip rectangle, else 0. With a null
// painter it only makes this test.
int CICScrollView::DrawClippedSegment(double x1, double y1, double x2, double y2, QPainter* dc)
{
    const QPoint s = GetDeviceScrollPosition();
    const double sx = s.x() * m_dLogPerDevX, sy = s.y() * m_dLogPerDevY;
    // The clip rectangle is counted from the client's corner, so the scroll position has to come
    // off before clipping.
    x1 -= sx;
    x2 -= sx;
    y1 -= sy;
    y2 -= sy;
    if (!m_pTarget->ClipSegment(x1, y1, x2, y2))
        return 0;
    // Always the same direction, so that a segment drawn twice covers the
    // same pixels.
    if (y1 > y2 || (y1 == y2 && x1 > x2)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (dc != nullptr)
        dc->drawLine(LogicalToClient(x1, y1), LogicalToClient(x2, y2));
    return 1;
}

// Takes a start point and three more points for each curve, so 4, 7, 10 and so on are valid
// counts; others draw nothing and return 0. With a null painter only the count is checked, not
// whether the curve is visible.
int CICScrollView::PolyBezierScrolled(const QPoint* points, int count, QPainter* dc)
{
    if (count < 4 || (count - 1) % 3 != 0)
        return 0;
    if (dc == nullptr)
        return 1;
    auto map = [&](const QPoint& p) { return DeviceToClient(p.x(), p.y()); };
    QPainterPath path(map(points[0]));
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(map(points[i]), map(points[i + 1]), map(points[i + 2]));
    // drawPath fills with the painter's current brush as well as drawing the line, so the brush
    // the caller has set matters here.
    dc->drawPath(path);
    return 1;
}

// Preparation -----------------------------------------------------------------

void CICScrollView::PrepareDC(bool printing)
{
    CICDrawParams* params = m_bCopyInProgress ? GetCopyDrawParams()
                            : printing        ? GetPrintDrawParams()
                                              : GetScreenDrawParams();
    // Without a set of its own the view goes on with the parameters the target already has.
    if (params != nullptr || !m_bCopyInProgress)
        m_pTarget->m_pParams = params != nullptr ? params : m_pTarget->m_pParams;
    if (!m_bCopyInProgress) {
        // Only the client area and a margin of 10 pixels reach the geometry.
        QRect clip(-10, -10, ClientWidth() + 20, ClientHeight() + 20);
        // right() and bottom() of a QRect are the last pixel inside, hence the + 1 for the outer
        // edge.
        const double l = clip.left() * m_dLogPerDevX, r = (clip.right() + 1) * m_dLogPerDevX;
        const double t = clip.top() * m_dLogPerDevY, b = (clip.bottom() + 1) * m_dLogPerDevY;
        // Rounds outwards on each side, so that no pixel of the margin is lost. As y points up,
        // the top is the larger value and takes ceil: at 96 dpi ten pixels are 26.46 units, giving
        // -27 on the left and 27 at the top.
        m_pTarget->SetClipRect(int(std::floor(l)), int(std::ceil(t)), int(std::ceil(r)), int(std::floor(b)));
    }
    UpdateVisibleRect();
}

// Turns the clip rectangle, moved by the scroll position, into world coordinates. It has to run
// again after a change of clip, scale, offset or scroll position.
void CICScrollView::UpdateVisibleRect()
{
    const CICDRect& c = m_pTarget->m_rectClip;
    const QPoint s = GetDeviceScrollPosition();
    const double sx = s.x() * m_dLogPerDevX, sy = s.y() * m_dLogPerDevY;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    m_pTarget->DeviceToWorldExact(c.left + sx, c.top + sy, x1, y1);
    m_pTarget->DeviceToWorldExact(c.right + sx, c.bottom + sy, x2, y2);
    // The corners are sorted because a mirrored y axis swaps them; the target gets the larger y as
    // top.
    m_pTarget->SetVisibleRect(CICDRect(std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2)));
}

QColor CICScrollView::BackgroundColour() const
{
    const CICDrawParams* p = m_pTarget->m_pParams;
    return CICDrawVectorWindow::ToQColor(p != nullptr ? p->m_crBackground : 0xFFFFFF);
}

void CICScrollView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (IsOpenGlMode()) {
        // Without a rendering context the view shows no scene.
        QImage scene;
        if (RenderGlScene(scene))
            painter.drawImage(0, 0, scene);
        else
            painter.fillRect(rect(), BackgroundColour());
        return;
    }
    // The parameters have to be chosen before the fill, as BackgroundColour reads them from the
    // target.
    PrepareDC(false);
    m_pTarget->SetColourMode(0, nullptr, 0, nullptr, nullptr);
    if (CICViewSettings::Current().doubleBuffer) {
        QImage buffer(size(), QImage::Format_RGB32);
        // An image that could not be allocated is null; the view is then painted directly below.
        if (!buffer.isNull()) {
            buffer.fill(BackgroundColour());
            {
                // The inner block ends this painter before the buffer is drawn to the window.
                QPainter memory(&buffer);
                OnDraw(&memory);
            }
            painter.drawImage(0, 0, buffer);
            return;
        }
    }
    painter.fillRect(rect(), BackgroundColour());
    OnDraw(&painter);
}

// Scrolling and zoom ------------------------------------------------------------

void CICScrollView::SetScrollSizes(QSize totalLogical)
{
    m_totalLog = totalLogical;
    m_totalDev = QSize(std::abs(RoundToInt(totalLogical.width() * m_dDevPerLogX)),
                       std::abs(RoundToInt(totalLogical.height() * m_dDevPerLogY)));
    // A page is a tenth of the drawing and a line a hundredth: 5000 pixels give steps of 500 and
    // 50.
    m_pageDev = m_totalDev / 10;
    m_lineDev = m_pageDev / 10;
    // The bars come first, because they decide the client size that limits the scroll position in
    // the next call.
    UpdateBars();
    ScrollToDevicePosition(m_scroll);
}

// Clamps to the range that keeps the client area on the drawing, so an axis that fits entirely
// always goes to 0. It does not repaint; that is left to the caller.
void CICScrollView::ScrollToDevicePosition(QPoint position)
{
    const int maxX = std::max(0, m_totalDev.width() - ClientWidth());
    const int maxY = std::max(0, m_totalDev.height() - ClientHeight());
    m_scroll = QPoint(std::clamp(position.x(), 0, maxX), std::clamp(position.y(), 0, maxY));
    if (!m_bInsideUpdate) {
        m_bInsideUpdate = true;
        m_pHBar->setValue(m_scroll.x());
        m_pVBar->setValue(m_scroll.y());
        m_bInsideUpdate = false;
    }
}

void CICScrollView::ScrollToLogicalPosition(QPointF position)
{
    ScrollToDevicePosition(QPoint(RoundToInt(position.x() * m_dDevPerLogX), RoundToInt(position.y() * m_dDevPerLogY)));
}

// A factor below 0.0001, zero and negative ones included, stands for the zoom step of the
// settings.
void CICScrollView::ZoomIn(double factor)
{
    ZoomTo(GetScale() * (factor < 0.0001 ? CICViewSettings::Current().zoomStep : factor));
}

void CICScrollView::ZoomOut()
{
    ZoomTo(GetScale() / CICViewSettings::Current().zoomStep);
}

// Changes the scale and keeps the world point in the middle of the window where it is, as far as
// the scroll range allows.
void CICScrollView::ZoomTo(double scale)
{
    // An explicit zoom ends the fitted state, so the next resize no longer fits the drawing.
    m_nPendingFit = 0;
    const QPointF centre(ClientWidth() / 2.0, ClientHeight() / 2.0);
    double cx = 0, cy = 0;
    // The middle has to be read before SetScale, while the old scale still matches the scroll
    // position.
    ClientToWorld(centre, cx, cy);
    // Scroll positions are whole pixels, so the middle read back is slightly off and would drift
    // over a series of zooms. If the centre of the last zoom is still within one pixel of the
    // middle, it is used again; after scrolling it is further away and is dropped. NaN means there
    // is no earlier centre.
    if (!std::isnan(m_zoomCentre.x())) {
        const QPointF kept = WorldToClient(m_zoomCentre.x(), m_zoomCentre.y()) - centre;
        if (std::fabs(kept.x()) <= 1.0 && std::fabs(kept.y()) <= 1.0) {
            cx = m_zoomCentre.x();
            cy = m_zoomCentre.y();
        }
    }
    m_zoomCentre = QPointF(cx, cy);
    m_pTarget->SetScale(scale);
    int l = 0, t = 0, r = 0, b = 0;
    GetWorldRect(l, t, r, b, 0);
    // The sign of the y factor keeps the product with b - t positive where that difference is
    // negative too, so the logical height comes out negative, as SetScrollSizes expects.
    const double ySign = m_pTarget->m_dYFactor < 0 ? -1.0 : 1.0;
    SetScrollSizes(QSize(RoundToInt(scale * (r - l)), -RoundToInt(ySign * scale * (b - t))));
    if (m_totalDev.width() > ClientWidth() || m_totalDev.height() > ClientHeight()) {
        double lx = 0, ly = 0;
        m_pTarget->WorldToDeviceExact(cx, cy, lx, ly);
        const QSizeF client = ClientLogicalSize();
        // The scroll position is the client's upper left corner: half a width to the left of the
        // centre and, with y up, half a height above it.
        ScrollToLogicalPosition(QPointF(lx - client.width() / 2.0, ly + client.height() / 2.0));
    }
    update();
}

// Enlarges the rectangle between two corners to fill the client area. The corners are in logical
// units counted from the client's corner and may come in any order.
void CICScrollView::ZoomToRect(QPoint p1, QPoint p2, bool repaint)
{
    const QSizeF client = ClientLogicalSize();
    const int dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    // A side of zero length gives an infinite ratio.
    const double ratio = (dx == 0 || dy == 0)
                             ? std::numeric_limits<double>::infinity()
                             : std::min(std::fabs(client.height() / dy), std::fabs(client.width() / dx));
    const double scale = ratio * GetScale();
    // Written as a negated comparison so that an infinite ratio and a NaN are refused as well.
    // Nothing has been changed at this point.
    if (!(scale < CICViewSettings::Current().maxZoom)) {
        kv::MessageBoxId(IDS_ZOOM_TOO_STRONG, kv::MsgOk | kv::MsgIconWarning);
        return;
    }
    // Has to be read before SetScrollSizes, which may clamp the scroll position to the new size.
    const QPoint s = GetDeviceScrollPosition();
    const double sx = s.x() * m_dLogPerDevX, sy = s.y() * m_dLogPerDevY;
    m_pTarget->SetScale(scale);
    SetScrollSizes(QSize(RoundToInt(m_totalLog.width() * ratio), RoundToInt(m_totalLog.height() * ratio)));
    // The corner with the smallest x and the largest y is the upper left one. Its distance from
    // the drawing's origin grows by the same ratio as the scale.
    ScrollToLogicalPosition(QPointF(RoundToInt((std::min(p1.x(), p2.x()) + sx) * ratio),
                                    RoundToInt((std::max(p1.y(), p2.y()) + sy) * ratio)));
    if (repaint)
        update();
}

// Shows the drawing at the 1:1 scale of the settings with the given world point in the middle.
// Near the drawing's edge the scroll range wins and the point stays off centre.
void CICScrollView::CentreOnPoint(double x, double y)
{
    int l = 0, t = 0, r = 0, b = 0;
    GetWorldRect(l, t, r, b, 1);
    m_pTarget->SetDrawingExtent(l, t, r, b);
    m_nPendingFit = 0;
    const double scale = CICViewSettings::Current().scale1to1;
    m_pTarget->SetScale(scale);
    SetScrollSizes(QSize(RoundToInt(scale * (r - l)), -RoundToInt(scale * (b - t))));
    double lx = 0, ly = 0;
    m_pTarget->WorldToDeviceExact(x, y, lx, ly);
    const QSizeF client = ClientLogicalSize();
    ScrollToLogicalPosition(QPointF(lx - client.width() / 2.0, ly + client.height() / 2.0));
    update();
}

// Fits the whole drawing into the window when m_nPendingFit is 3; other values are cleared. The 3
// is left standing, so each resize fits again until a zoom sets it to 0.
void CICScrollView::ApplyPendingFit(bool repaint)
{
    if (m_nPendingFit != 3) {
        m_nPendingFit = 0;
        return;
    }
    // A fitted drawing needs no scroll bar: the whole window is the client.
    m_totalDev = QSize();
    UpdateBars();
    const QSizeF client = ClientLogicalSize();
    int l = 0, t = 0, r = 0, b = 0;
    GetWorldRect(l, t, r, b, 0);
    const double w = r - l, h = b - t;
    const double ySign = m_pTarget->m_dYFactor < 0 ? -1.0 : 1.0;
    // The + 1 avoids a division by zero for an empty drawing. A client of 2000 x 1500 units and a
    // drawing of 999 x 499 give 2 and 3, and the smaller one shows all of it.
    const double scale = std::min(client.width() / (w + 1), client.height() / (ySign * h + 1));
    // The total size is set to the client's and not to the drawing's, so that no bar appears and
    // there is nothing to scroll.
    SetScrollSizes(QSize(RoundToInt(client.width()), -RoundToInt(client.height())));
    // The left edge too: a sheet that does not start at x = 0 stays inside.
    m_pTarget->m_offset = CICDPoint(-l, -b);
    m_pTarget->SetScale(scale);
    m_scroll = QPoint(0, 0);
    if (repaint)
        update();
}

void CICScrollView::resizeEvent(QResizeEvent* event)
{
    // The fit comes first because it sets the total size; bars and scroll position are then
    // brought into line with the new window size. Qt repaints after a resize, so no update is
    // asked for.
    ApplyPendingFit(false);
    QWidget::resizeEvent(event);
    UpdateBars();
    ScrollToDevicePosition(m_scroll);
}

void CICScrollView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta > 0)
            ZoomIn();
        else if (delta < 0)
            ZoomOut();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    // The system's lines per notch, parts of a notch too, at most a page;
    // vertically when the drawing is taller than the window, else sideways.
    const bool vertical = m_totalDev.height() > ClientHeight() || m_totalDev.width() <= ClientWidth();
    const int page = vertical ? m_pageDev.height() : m_pageDev.width();
    const int line = vertical ? m_lineDev.height() : m_lineDev.width();
    // At least one line, so that the wheel still scrolls where the system reports none.
    const int lines = std::max(1, QApplication::wheelScrollLines());
    // With 3 lines of 50 pixels a full notch of 120 gives 150 pixels and an eighth of it 19. Four
    // notches in one event would give 600 and are held to a page of 500.
    const int step = std::clamp(RoundToInt(double(delta) * lines * line / 120.0), -page, page);
    // A positive delta, the wheel turned away from the user, moves the view back towards the
    // start.
    ScrollToDevicePosition(m_scroll - (vertical ? QPoint(0, step) : QPoint(step, 0)));
    update();
}

// Export and clipboard -------------------------------------------------------------

void CICScrollView::ExportToFlow(CICFlow* flow, CICDrawParams* params, QString& name)
{
    if (params == nullptr || params->GetKindCount() <= 12)
        throw CInvalidArgException();
    const bool drawn12 = params->IsKindDrawn(12);
    params->SetKindDrawn(12, false);
    try {
        const double scale = params->m_scale.m_nMode != CICDrawScaleParams::ModeFixed ? 1.0
                                                                                      : params->m_scale.m_dFixedScale;
        CICDrawVectorFlow recorder(flow, params, scale);
        // The job is drawn with the steps the view draws with.
        recorder.m_pEnvironment = m_pTarget->m_pEnvironment;
        int l = 0, t = 0, r = 0, b = 0;
        GetWorldRect(l, t, r, b, 0);
        // World y grows upwards, so b, the larger value, is passed as the top.
        recorder.SetVisibleRect(CICDRect(l, b, r, t));
        DrawTo(&recorder);
        name = recorder.m_strName;
    } catch (...) {
        params->SetKindDrawn(12, drawn12);
        throw;
    }
    params->SetKindDrawn(12, drawn12);
}

// Draws the whole drawing with its corner near the painter's origin. The copy or print flag has to
// be up already, or UpdateVisibleRect would add the scroll position. Offset, total size and clip
// stay changed on return: PrintTo restores offset and sizes itself, RenderToDib and CopyAll fit
// the view again.
void CICScrollView::DrawWorld(QPainter& painter, double left, double bottom, QSize logical)
{
    const double scale = GetScale();
    // The offset is in world units, so 2 / scale is two logical units on the paper or image. They
    // keep lines on the outermost edge inside the clip rectangle.
    m_pTarget->m_offset = CICDPoint(2.0 / scale - left, -bottom - 2.0 / scale);
    m_totalLog = QSize(logical.width(), -logical.height());
    m_totalDev = QSize(std::abs(RoundToInt(logical.width() * m_dDevPerLogX)),
                       std::abs(RoundToInt(logical.height() * m_dDevPerLogY)));
    const int margin = int(std::floor(10.0 / scale));
    m_pTarget->SetClipRect(-1, 1, logical.width() + margin + 1, -1 - margin - logical.height());
    UpdateVisibleRect();
    m_pTarget->SetColourMode(0, nullptr, 0, nullptr, nullptr);
    try {
        OnDraw(&painter);
    } catch (...) {
        // The correction is taken back after an error too, or it would remain in the target that
        // the screen uses.
        m_pTarget->ResetCorrection();
        throw;
    }
    m_pTarget->ResetCorrection();
}

// Draws everything at the current scale into a new image. The target keeps the parameters given
// here, so the caller has to save its own before and put them back.
QImage CICScrollView::RenderWhole(CICDrawParams* params, bool monochrome)
{
    const double scale = GetScale();
    int l = 0, t = 0, r = 0, b = 0;
    GetWorldRect(l, t, r, b, 0);
    const QSize logical(RoundToInt(scale * (r - l)), RoundToInt(scale * (b - t)));
    const QSize device(std::abs(RoundToInt(logical.width() * m_dDevPerLogX)),
                       std::abs(RoundToInt(logical.height() * m_dDevPerLogY)));
    // The four extra pixels leave room for the offset of DrawWorld and for lines on the far edges;
    // they also keep the image from being empty when the drawing is.
    QImage image(device + QSize(4, 4), QImage::Format_RGB32);
    m_bCopyInProgress = 1;
    // Has to come before the fill, which takes its colour from these parameters.
    m_pTarget->m_pParams = params != nullptr ? params : m_pTarget->m_pParams;
    image.fill(BackgroundColour());
    try {
        QPainter painter(&image);
        DrawWorld(painter, l, b, logical);
    } catch (...) {
        // With the flag left up, the view would stay without bars and count its scroll position as
        // zero.
        m_bCopyInProgress = 0;
        throw;
    }
    m_bCopyInProgress = 0;
    // Each pixel becomes black or white by a threshold, without a dither pattern that would break
    // up thin lines.
    if (monochrome)
        return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    return image;
}

// OpenGL -----------------------------------------------------------------------

bool CICScrollView::RenderGlScene(QImage& image)
{
    if (!m_bOpenGlEnabled || m_bGlFailed)
        return false;
    if (!m_pGlContext) {
        QSurfaceFormat format;
        // The compatibility profile is needed because the scene uses the fixed matrix stack
        // (glMatrixMode, glPushMatrix), which core profiles do not have.
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(format);
        if (!context->create()) {
            m_bGlFailed = true;
            return false;
        }
        m_pGlSurface = std::make_unique<QOffscreenSurface>();
        m_pGlSurface->setFormat(context->format());
        m_pGlSurface->create();
        m_pGlContext = std::move(context);
    }
    if (!m_pGlContext->makeCurrent(m_pGlSurface.get()))
        return false;
    // A frame buffer needs at least one pixel in each direction, which a collapsed window does not
    // have.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    // Replacing the buffer frees the old one, which is only possible with its context current,
    // hence after makeCurrent.
    if (!m_pGlBuffer || m_pGlBuffer->size() != size)
        m_pGlBuffer = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
    if (!m_pGlBuffer->isValid() || !m_pGlBuffer->bind()) {
        m_pGlContext->doneCurrent();
        return false;
    }
    SetupGlProjection(size.width(), size.height());
    m_pGlTarget->SetColourMode(0, nullptr, 0, nullptr, nullptr);
    BeginGlFrame();
    DrawContents();
    EndGlFrame();
    // The pixels are read back while the buffer is bound and the context is current.
    image = m_pGlBuffer->toImage();
    m_pGlBuffer->release();
    m_pGlContext->doneCurrent();
    return true;
}

void CICScrollView::SetupGlProjection(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The shorter side spans 1.75 scene diameters either way.
    const double e = 1.75 * GetSceneDiameter();
    // The longer side grows in proportion, so the scene is not distorted: 800 x 400 pixels and a
    // diameter of 100 give e = 175, ex = 350 and ey = 175.
    const double ex = width <= height ? e : e * width / height;
    const double ey = width <= height ? e * height / width : e;
    // The depth range starts at the eye and ends at 8.75 diameters times m_dScaleZ. BeginGlFrame
    // puts the scene 2 diameters away with the same factor, so it stays within the range. The
    // diameter must not be zero, as glOrtho refuses a volume without width.
    glOrtho(-ex, ex, -ey, ey, 0.0, 5.0 * e * m_dScaleZ);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

void CICScrollView::BeginGlFrame()
{
    const CICDrawParams* params = m_pGlTarget->m_pParams;
    const uint32_t background = params != nullptr ? params->m_crBackground : 0xFFFFFF;
    // The colour holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
    glClearColor((background & 0xFF) / 255.0f, ((background >> 8) & 0xFF) / 255.0f,
                 ((background >> 16) & 0xFF) / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // EndGlFrame pops this matrix; the two have to be called in pairs.
    glPushMatrix();
    m_dCamera = -2.0 * GetSceneDiameter() * m_dScaleZ;
    // OpenGL applies the last call first: the scene is scaled, turned about z, y and x, and only
    // then moved in front of the eye. Another order would turn it about the wrong point or axes.
    glTranslated(m_dTransX, m_dTransY, m_dCamera);
    glRotated(m_dRotX, 1, 0, 0);
    glRotated(m_dRotY, 0, 1, 0);
    glRotated(m_dRotZ, 0, 0, 1);
    glScaled(m_dScaleX, m_dScaleY, m_dScaleZ);
    // Picking projects with this state; one pixel's world length gives the
    // target's scale.
    m_pGlTarget->StoreGlState();
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    if (m_pGlTarget->GlUnProject(0, 1, 0, &a[0], &a[1], &a[2]) &&
        m_pGlTarget->GlUnProject(0, 0, 0, &b[0], &b[1], &b[2])) {
        // Takes the largest of the three axis differences between two neighbouring pixels. A
        // difference of 0.5 world units gives a scale of 2 pixels per unit; when the projection
        // fails or gives zero, the former scale stays.
        const double pixel = std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
        if (pixel > 0)
            m_pGlTarget->SetScale(1.0 / pixel);
    }
}

void CICScrollView::EndGlFrame()
{
    glPopMatrix();
    // Waits until the drawing is complete, before RenderGlScene reads the image.
    glFinish();
}

// Printing -----------------------------------------------------------------------

QPrinter& CICScrollView::ProgramPrinter()
{
    // One printer for the whole program, made at the first call: what the user picks in the print
    // dialog also holds for the preview and for later direct prints. The application object has to
    // exist by then.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// Returns the shared printer, which the caller must not delete, or null when the user cancels the
// dialog. Direct printing takes the printer as it was last set up.
QPrinter* CICScrollView::MakePrinter(bool direct)
{
    QPrinter& printer = ProgramPrinter();
    if (!direct) {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
    }
    return &printer;
}

// False when the dialog was cancelled or the printer could not be started. The frame request
// counts for one print only and is cleared in each case, also after an error.
bool CICScrollView::Print()
{
    bool printed = false;
    try {
        if (QPrinter* printer = MakePrinter(m_bDirectPrint != 0)) {
            printer->setDocName(m_strPrintTitle.isEmpty() ? windowTitle() : m_strPrintTitle);
            printed = PrintTo(*printer);
        }
    } catch (...) {
        m_bFramePrint = 0;
        throw;
    }
    m_bFramePrint = 0;
    return printed;
}

// True means the command belongs to printing and has been dealt with, even if the user cancelled.
// The preview command drops an earlier frame request and so shows the whole drawing.
bool CICScrollView::OnPrintCommand(unsigned id)
{
    if (id == ID_FILE_PRINT) {
        Print();
        return true;
    }
    if (id == ID_FILE_PRINT_PREVIEW) {
        m_bFramePrint = 0;
        PrintPreview();
        return true;
    }
    return false;
}

void CICScrollView::PrintPreview()
{
    QPrintPreviewDialog preview(&ProgramPrinter(), this);
    preview.printer()->setDocName(m_strPrintTitle.isEmpty() ? windowTitle() : m_strPrintTitle);
    // The preview asks for the pages again when its setup changes, so PrintTo has to leave the
    // view ready for another run. For the same reason the frame flag is cleared only after exec
    // has returned.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintTo(*printer); });
    preview.exec();
    m_bFramePrint = 0;
}

// Previews just this part of the world. The corners may come in any order, as PrintTo sorts them.
void CICScrollView::PrintFrame(double left, double top, double right, double bottom)
{
    m_frame[0] = left;
    m_frame[1] = top;
    m_frame[2] = right;
    m_frame[3] = bottom;
    m_bFramePrint = 1;
    PrintPreview();
}

bool CICScrollView::PrintTo(QPaintDevice& device)
{
    QPainter painter;
    // A device that cannot be painted on ends the call before any state of the view is touched.
    if (!painter.begin(&device))
        return false;
    // The view comes back as it was, also after an error.
    const double scale = GetScale();
    const CICDPoint offset = m_pTarget->m_offset;
    const QSize totalLog = m_totalLog, totalDev = m_totalDev;
    CICDrawParams* params = m_pTarget->m_pParams;
    // Runs after success and after an error. It undoes what DrawWorld and the fit below change;
    // the clip rectangle is not included, since PrepareDC sets it again at the next paint.
    auto restore = [&] {
        painter.end();
        m_pTarget->SetScale(scale);
        m_pTarget->m_offset = offset;
        m_totalLog = totalLog;
        m_totalDev = totalDev;
        m_pTarget->m_pParams = params;
        m_bPrinting = 0;
        OnEndPrinting();
        update();
    };
    m_bPrinting = 1;
    try {
        OnBeginPrinting();
        double l = 0, t = 0, r = 0, b = 0;
        if (m_bFramePrint) {
            l = std::min(m_frame[0], m_frame[2]);
            r = std::max(m_frame[0], m_frame[2]);
            t = std::min(m_frame[1], m_frame[3]);
            b = std::max(m_frame[1], m_frame[3]);
        } else {
            int il = 0, it = 0, ir = 0, ib = 0;
            GetWorldRect(il, it, ir, ib, 0);
            l = il;
            t = it;
            r = ir;
            b = ib;
        }
        // Pens and texts as wide as on the screen: the page in screen pixels.
        const double f = double(device.logicalDpiX()) / std::max(1, logicalDpiX());
        painter.scale(f, f);
        // The print parameters: margins (0.1 mm) around the printed area,
        // the scale corrections of the printer.
        const CICViewSettings::Print& p = CICViewSettings::Current().print;
        // Screen pixels per 0.1 mm; at 96 dpi a margin of 100, which is 10 mm, takes 37.8 pixels.
        const double perDmm = std::max(1, logicalDpiX()) / 254.0;
        // Negative margins count as 0, and margins larger than the page still leave an area of 10
        // pixels, so the fit below stays positive. The 4 pixels are room for the small offset of
        // DrawWorld.
        const QRectF area(std::max(0, p.left) * perDmm, std::max(0, p.top) * perDmm,
                          std::max(10.0, device.width() / f - 4 - (std::max(0, p.left) + std::max(0, p.right)) * perDmm),
                          std::max(10.0, device.height() / f - 4 - (std::max(0, p.top) + std::max(0, p.bottom)) * perDmm));
        // The separate corrections are averaged for each axis: 1.00 and 1.02 give 1.01.
        double kx = p.separate ? (p.x1 + p.x2) / 2 : 1.0, ky = p.separate ? (p.y1 + p.y2) / 2 : 1.0;
        if (p.yCorrection > 0)
            ky *= p.yCorrection;
        // A zero, negative or NaN factor would make the painter's scale or the fit unusable, so
        // both axes then go uncorrected.
        if (!(kx > 0) || !(ky > 0))
            kx = ky = 1.0;
        const double w = r - l, h = b - t;
        // The fit is divided by the corrections because the painter multiplies by them below: with
        // 1.01 the drawing is laid out for 792 of 800 pixels and fills the 800 after correction.
        const double fit = std::min(area.width() / ((w + 1) * std::fabs(m_dDevPerLogX) * kx),
                                    area.height() / ((h + 1) * std::fabs(m_dDevPerLogY) * ky));
        if (fit > 0)
            m_pTarget->SetScale(fit);
        if (CICDrawParams* print = GetPrintDrawParams())
            m_pTarget->m_pParams = print;
        // Shift and correction hold for the drawing alone; they are taken back before the
        // decorations, which are placed in page coordinates.
        painter.save();
        painter.translate(area.topLeft());
        painter.scale(kx, ky);
        // The size is computed with the scale just fitted, not with the one the screen had.
        DrawWorld(painter, l, b, QSize(RoundToInt(GetScale() * w), RoundToInt(GetScale() * h)));
        painter.restore();
        DrawPageDecorations(painter, area, perDmm);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}

void CICScrollView::DrawPageDecorations(QPainter& painter, const QRectF& area, double perDmm)
{
    const CICViewSettings::Print& p = CICViewSettings::Current().print;
    painter.save();
    // A pen of width 0 stays one device pixel wide, whatever the painter's scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    if (p.frame)
        painter.drawRect(area);
    if (p.fixingMarks) {
        // Crosses of 5 mm arms on the corners, to lay printed pages on a
        // cutting table.
        const double arm = 50 * perDmm;
        for (const QPointF& c : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
            painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
        }
    }
    if (p.pageNumber) {
        const QFontMetricsF metrics(painter.font());
        const QRectF line(area.left(), area.bottom() - metrics.height(), area.width(), metrics.height());
        // The number moves below the printed area, but no further than the bottom margin allows:
        // with a text height of 15 and a margin of 37.8 pixels by 17, with a margin of 7.6 by 7.6.
        // Without a margin it stays inside the area. A drawing is fitted on one page, so the
        // number is fixed.
        painter.drawText(line.translated(0, std::min(metrics.height() + 2, std::max(0, p.bottom) * perDmm)),
                         Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("1"));
    }
    painter.restore();
}

// Renders the drawing into the bitmap at the scale the parameters ask for, or at the screen's
// scale if they name neither a fixed scale nor a size. Afterwards the view shows the whole drawing
// fitted, not its former section.
void CICScrollView::RenderToDib(CDib& dib, CICDrawParams* params)
{
    m_dSavedScale = GetScale();
    int l = 0, t = 0, r = 0, b = 0;
    GetWorldRect(l, t, r, b, 0);
    // At least 1, as both are divisors below.
    const double w = std::max(1, r - l), h = std::max(1, b - t);
    // 3.79 screen pixels per millimetre, 0.379 per world unit.
    const double perUnit = 0.379 * std::fabs(m_dLogPerDevX);
    double scale = m_dSavedScale;
    if (params != nullptr && params->m_scale.m_nMode == CICDrawScaleParams::ModeFixed)
        scale = perUnit * params->m_scale.m_dFixedScale;
    else if (params != nullptr && params->m_scale.m_nMode == CICDrawScaleParams::ModeBySize)
        scale = perUnit * std::min(params->m_scale.m_dLength * 10 / h, params->m_scale.m_dWidth * 10 / w);
    CICDrawParams* previous = m_pTarget->m_pParams;
    m_pTarget->SetScale(scale);
    QImage image;
    try {
        image = RenderWhole(params, false);
    } catch (...) {
        m_pTarget->m_pParams = previous;
        m_pTarget->SetScale(m_dSavedScale);
        throw;
    }
    dib.CreateFromBitmap(image);
    m_pTarget->m_pParams = previous;
    m_pTarget->SetScale(m_dSavedScale);
    // DrawWorld has replaced offset and total size, so restoring the scale alone would leave them
    // mismatched; the fit sets all of them anew.
    m_nPendingFit = 3;
    ApplyPendingFit(false);
    update();
}

void CICScrollView::CopyClient()
{
    CopyWindowToClipboard(this);
    // Read back from the clipboard, so that m_lastCopy holds what was put there.
    m_lastCopy = QApplication::clipboard()->image();
}

void CICScrollView::CopyAll()
{
    m_dSavedScale = GetScale();
    const double yFactor = m_pTarget->m_dYFactor;
    // The image is rendered with an unmirrored y axis, for which RenderWhole computes a positive
    // height from b - t.
    m_pTarget->m_dYFactor = 1.0;
    CICDrawParams* previous = m_pTarget->m_pParams;
    CICDrawParams* copy = GetCopyDrawParams();
    // One bit per pixel is enough only for black drawing on a white background; with other colours
    // the image stays in colour.
    const bool mono = copy != nullptr && copy->m_bMonochrome && copy->m_crCommon == 0 &&
                      copy->m_crBackground == 0xFFFFFF;
    m_lastCopy = RenderWhole(copy, mono);
    QApplication::clipboard()->setImage(m_lastCopy);
    m_pTarget->m_pParams = previous;
    // Has to be back before ApplyPendingFit, which reads the sign of this factor.
    m_pTarget->m_dYFactor = yFactor;
    m_nPendingFit = 3;
    // The view is fitted afresh: its offset is the fit's, not the one before.
    ApplyPendingFit(false);
    update();
}

// Actions and input ----------------------------------------------------------------

void CICScrollView::SetViewAction(CICAction* action)
{
    m_pAction = action;
    if (action != nullptr)
        action->Start();
}

void CICScrollView::ClearViewAction(CICAction* action)
{
    // Only the installed action is removed: an older one that ends late must not take out its
    // successor.
    if (m_pAction == action)
        m_pAction = nullptr;
}

QPoint CICScrollView::ClampToClient(QPoint point) const
{
    // Keeps the point one pixel inside the edges. The inner max is needed because std::clamp
    // requires its lower bound not to exceed the upper one, which a tiny window would break.
    return QPoint(std::clamp(point.x(), 1, std::max(1, ClientWidth() - 1)),
                  std::clamp(point.y(), 1, std::max(1, ClientHeight() - 1)));
}

// Moves the pointer to the middle of the client area; both results are optional and may be null.
void CICScrollView::CentreCursor(QRect* client, QPoint* centre)
{
    const QPoint c(ClientWidth() / 2, ClientHeight() / 2);
    kv::MovePointerTo(this, c);
    if (client != nullptr)
        *client = QRect(0, 0, ClientWidth(), ClientHeight());
    if (centre != nullptr)
        *centre = c;
}

namespace {

// Packs buttons and modifiers into the bits Windows uses for its mouse messages: left button with
// Ctrl gives 0x9. In a release event Qt no longer lists the released button, so its bit is missing
// then.
unsigned Flags(const QMouseEvent* e)
{
    unsigned f = 0;
    if (e->buttons() & Qt::LeftButton)
        f |= 0x1;
    if (e->buttons() & Qt::RightButton)
        f |= 0x2;
    if (e->modifiers() & Qt::ShiftModifier)
        f |= 0x4;
    if (e->modifiers() & Qt::ControlModifier)
        f |= 0x8;
    if (e->buttons() & Qt::MiddleButton)
        f |= 0x10;
    return f;
}

} // namespace

// In tablet mode the pen is passed on as a left mouse button, whichever of its buttons is used.
// The mouse handlers are called directly, so two quick taps are two presses and no double click.
void CICScrollView::tabletEvent(QTabletEvent* event)
{
    // Outside tablet mode Qt turns the pen into mouse input itself.
    if (!m_bTabletMode) {
        event->ignore();
        return;
    }
    QEvent::Type type = QEvent::MouseMove;
    if (event->type() == QEvent::TabletPress)
        type = QEvent::MouseButtonPress;
    else if (event->type() == QEvent::TabletRelease)
        type = QEvent::MouseButtonRelease;
    else if (event->type() != QEvent::TabletMove) {
        event->ignore();
        return;
    }
    // A move names no causing button; the buttons held down are passed separately.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = event->buttons() != Qt::NoButton ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton;
    if (type == QEvent::MouseButtonPress)
        buttons = Qt::LeftButton;
    else if (type == QEvent::MouseButtonRelease)
        buttons = Qt::NoButton;
    QMouseEvent mouse(type, event->position(), event->globalPosition(), button, buttons, event->modifiers());
    if (type == QEvent::MouseButtonPress)
        mousePressEvent(&mouse);
    else if (type == QEvent::MouseButtonRelease)
        mouseReleaseEvent(&mouse);
    else
        mouseMoveEvent(&mouse);
    // An ignored tablet event would make Qt send a mouse event for it as well, and the action
    // would see the input twice.
    event->accept();
}

void CICScrollView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_pAction != nullptr) {
        if (event->button() == Qt::LeftButton)
            m_pAction->OnLButtonDown(Flags(event), p);
        else if (event->button() == Qt::RightButton)
            m_pAction->OnRButtonDown(Flags(event), p);
        else if (event->button() == Qt::MiddleButton)
            m_pAction->OnMButtonDown(Flags(event), p);
        // The right button goes to the action and to the view; the others end with the action.
        // mouseReleaseEvent splits them the same way, so press and release reach the same
        // receivers.
        if (event->button() != Qt::RightButton)
            return;
    }
    OnButtonDown(event);
}

void CICScrollView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_pAction != nullptr) {
        if (event->button() == Qt::LeftButton)
            m_pAction->OnLButtonUp(Flags(event), p);
        else if (event->button() == Qt::RightButton)
            m_pAction->OnRButtonUp(Flags(event), p);
        else if (event->button() == Qt::MiddleButton)
            m_pAction->OnMButtonUp(Flags(event), p);
        if (event->button() != Qt::RightButton)
            return;
    }
    OnButtonUp(event);
}

// Replaces Qt's default, which would call mousePressEvent for the second click.
void CICScrollView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_pAction != nullptr) {
        if (event->button() == Qt::LeftButton)
            m_pAction->OnLButtonDblClk(Flags(event), p);
        else if (event->button() == Qt::RightButton)
            m_pAction->OnRButtonDblClk(Flags(event), p);
    }
    // The second press of a double click is no press of its own: its
    // release makes no second pick.
    event->accept();
}

// Mouse tracking is on, so moves arrive without a pressed button too; a running action takes all
// of them.
void CICScrollView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pAction != nullptr) {
        m_pAction->OnMouseMove(Flags(event), event->position().toPoint());
        return;
    }
    OnMouseMove(event);
}

// Enter and Escape have no printable text and so do not count as typed characters; Ctrl and Alt
// combinations are excluded as commands.
bool CICScrollView::IsTypedCharacter(const QKeyEvent* event)
{
    return !event->text().isEmpty() && event->text().front().isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool CICScrollView::IsMasterKey(const QKeyEvent* event)
{
    // The Enter key of the number pad carries the keypad modifier, which must not make it a
    // different key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    case Qt::Key_Backspace:
        // Backspace counts only with Ctrl and no other modifier.
        return modifiers == Qt::ControlModifier;
    default:
        return false;
    }
}

void CICScrollView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C (and Ctrl+Insert) copy the window as the menu's copy does,
    // before the C key's own meaning in the view or in a running action.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const int physical = kv::PhysicalKey(event);
    // The modifiers have to be exactly Ctrl, so Ctrl+Shift+C goes on to the action or the view.
    if (mods == Qt::ControlModifier && (physical == Qt::Key_C || event->key() == Qt::Key_Insert)) {
        CopyClient();
        return;
    }
    if (m_pAction != nullptr) {
        // A character the action has no use for is handled as without an
        // action: the view's own keys, the rest on to the parent.
        const int key = kv::PhysicalKey(event);
        if (IsTypedCharacter(event) && !m_pAction->TakesCharacterKey(key)) {
            OnKeyDown(event);
            return;
        }
        // The second argument is 2 for a repeat from a held key and 1 for the first press.
        m_pAction->OnKeyDown(key, event->isAutoRepeat() ? 2 : 1, event->modifiers());
        return;
    }
    OnKeyDown(event);
}

void CICScrollView::keyReleaseEvent(QKeyEvent* event)
{
    if (m_pAction != nullptr) {
        const int key = kv::PhysicalKey(event);
        // The same test as for the press, so that an action does not get the release of a
        // character it did not take.
        if (IsTypedCharacter(event) && !m_pAction->TakesCharacterKey(key)) {
            QWidget::keyReleaseEvent(event);
            return;
        }
        m_pAction->OnKeyUp(key, 1, event->modifiers());
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void CICScrollView::focusInEvent(QFocusEvent* event)
{
    // The base class goes first, so the action finds the widget's own focus handling done.
    QWidget::focusInEvent(event);
    if (m_pAction != nullptr)
        m_pAction->OnSetFocus();
}

void CICScrollView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_pAction != nullptr)
        m_pAction->OnKillFocus();
}
