#pragma once
// Where a window first stands: centred on its owner or on the screen.

#include <QRect>

class QWidget;

namespace kv {

// The owner's window when it is shown, else the free area of the screen the
// window is on (an empty rectangle when there is none).
QRect PlacementArea(const QWidget* owner, const QWidget& window);

// Moves a window so that its frame, at its present size, is centred on
// area and then shifted down by dy pixels.
void CentreIn(QWidget& window, const QRect& area, int dy = 0);

} // namespace kv
