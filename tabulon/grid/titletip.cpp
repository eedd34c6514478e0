/*
 * Shows a cut-off cell text in a window of its own and gives the mouse input which that window
 * catches back to the grid. Create has to name the parent first, as Show does nothing without one.
 * Show stores the hover area, against which both its next call and the tip's own mouse moves are
 * tested. The tip hides before it passes input on, so that it is out of the way when the receiver
 * is looked up.
 */
#include "tabulon/grid/titletip.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Cell rectangles of a scroll area count from its viewport, not from its outer frame. A null
// parent comes back as null.
QWidget* ClientArea(QWidget* parent)
{
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(parent))
        return scroll->viewport();
    return parent;
}

} // namespace

CTitleTip::CTitleTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, moves would arrive only while a button is held, and the tip would not
    // notice the pointer leaving.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
}

bool CTitleTip::Create(QWidget* parent)
{
    m_pParentWnd = parent;
    return true;
}

void CTitleTip::Show(QRect title, const QString& text, int offset, const QRect* hover, const QFont* font, QPoint mouse)
{
    if (title.isEmpty() || m_pParentWnd == nullptr)
        return;
    // Hidden first, so that the same call can go on to show the tip for the new cell. Inside the
    // old hover area a visible tip stays as it is.
    if (isVisible() && !m_rectHover.contains(mouse))
        Hide();
    m_rectHover = hover != nullptr ? *hover : title;
    if (isVisible() || QApplication::focusWidget() == nullptr)
        return;
    m_font = font != nullptr ? *font : m_pParentWnd->font();
    m_text = QStringLiteral(" ") + text + QStringLiteral(" ");
    const QFontMetrics fm(m_font);
    const int width = fm.horizontalAdvance(m_text);
    // With a title from x 100 to 179, offset 4 and a text 70 wide, left is 104 and right 178. That
    // is beyond the limit of 175, so the tip is shown, 74 wide. A text 60 wide ends at 168 and
    // needs no tip.
    const int left = title.left() + offset;
    const int right = left + width + offset;
    // Shown only for a text that does not fit.
    if (right <= title.right() - offset)
        return;
    QWidget* area = ClientArea(m_pParentWnd);
    const QPoint topLeft = area->mapToGlobal(QPoint(left, title.top()));
    setGeometry(QRect(topLeft, QSize(right - left, title.height())));
    // Belonging to the grid's window keeps a modal dialog holding the grid
    // from holding back the pointer's presses on the tip.
    if (windowHandle() == nullptr)
        create();
    if (QWidget* owner = m_pParentWnd->window(); owner != nullptr && windowHandle() != nullptr)
        windowHandle()->setTransientParent(owner->windowHandle());
    show();
    raise();
    update();
}

void CTitleTip::Hide()
{
    if (isVisible())
        hide();
}

void CTitleTip::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* area = ClientArea(m_pParentWnd);
    // The event's own position counts from the tip, so it goes through global coordinates to be
    // compared with the hover area.
    if (area != nullptr && m_rectHover.contains(area->mapFromGlobal(event->globalPosition().toPoint())))
        return;
    Hide();
    PassOn(event);
}

bool CTitleTip::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        Hide();
        PassOn(static_cast<QMouseEvent*>(event));
        // Reported as handled, so that QWidget does not process the click a second time.
        return true;
    default:
        return QWidget::event(event);
    }
}

void CTitleTip::wheelEvent(QWheelEvent* event)
{
    Hide();
    QWidget* area = ClientArea(m_pParentWnd);
    if (area == nullptr)
        return;
    // A copy, because the position has to count from the grid's client area.
    QWheelEvent passed(area->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                       event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted());
    QApplication::sendEvent(area, &passed);
}

void CTitleTip::PassOn(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // With the tip hidden this finds the widget beneath, which may be other than the grid. If it
    // finds nothing or still the tip, the grid's client area takes the event.
    QWidget* target = QApplication::widgetAt(global);
    if (target == nullptr || target == this)
        target = ClientArea(m_pParentWnd);
    if (target == nullptr)
        return;
    // Through the window beneath, as the window system hands it on: the
    // window then takes the widget pressed as the receiver of the release,
    // which no longer comes to the hidden tip.
    if (QWindow* window = target->window()->windowHandle()) {
        const QPointF local = window->mapFromGlobal(global);
        QMouseEvent passed(event->type(), local, local, event->globalPosition(), event->button(), event->buttons(),
                           event->modifiers(), event->pointingDevice());
        QApplication::sendEvent(window, &passed);
        return;
    }
    // Reached only when the target's window has no native handle; the widget then gets the event
    // directly.
    QMouseEvent passed(event->type(), target->mapFromGlobal(global), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    QApplication::sendEvent(target, &passed);
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
