#pragma once
// Colours are kept as 0x00BBGGRR values and become QColor only when drawn.

#include "tabulon/grid/gridcell.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace kv::grid {

inline QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline COLORREF ToColorRef(const QColor& c)
{
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}

// A system colour: the application palette's role.
inline COLORREF SysColour(QPalette::ColorRole role)
{
    return ToColorRef(QApplication::palette().color(QPalette::Active, role));
}

} // namespace kv::grid
