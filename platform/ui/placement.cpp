/*
 * Picks the rectangle a window should be centred on, then moves the window there; an empty
 * rectangle leaves it in place.
 */
#include "platform/ui/placement.h"

#include <QScreen>
#include <QWidget>

namespace kv {

QRect PlacementArea(const QWidget* owner, const QWidget& window)
{
    if (owner != nullptr && owner->window()->isVisible())
        return owner->window()->frameGeometry();
    if (const QScreen* screen = window.screen())
        return screen->availableGeometry();
    return QRect();
}

void CentreIn(QWidget& window, const QRect& area, int dy)
{
    if (area.isEmpty())
        return;
    // An area of 1000x800 at (0,0) puts a 400x300 frame at (300,250); dy = 20 makes that
    // (300,270).
    QRect frame(QPoint(), window.frameGeometry().size());
    frame.moveCenter(area.center());
    window.move(frame.topLeft() + QPoint(0, dy));
}

} // namespace kv
