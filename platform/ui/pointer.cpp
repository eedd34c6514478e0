/*
 * Turns a widget's point into global coordinates and sets the cursor there, naming the widget's
 * screen when it has one.
 */
#include "platform/ui/pointer.h"

#include <QCursor>
#include <QScreen>
#include <QWidget>

namespace kv {

bool MovePointerTo(const QWidget* widget, QPoint local)
{
    if (widget == nullptr || !widget->isVisible())
        return false;
    const QPoint global = widget->mapToGlobal(local);
    if (QScreen* screen = widget->screen())
        QCursor::setPos(screen, global);
    else
        QCursor::setPos(global);
    return true;
}

} // namespace kv
