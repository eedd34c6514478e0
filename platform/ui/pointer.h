#pragma once
// The mouse pointer of the windowing system.

#include <QPoint>

class QWidget;

namespace kv {

// Moves the pointer to a point given in the widget's own coordinates;
// nothing when the widget is not shown. False when it did not move.
bool MovePointerTo(const QWidget* widget, QPoint local);

} // namespace kv
