#pragma once
// A line font made from the outlines of a system font: each glyph's contours
// as strokes, for the 8-bit table of a line font (ASCII and the Cyrillic
// letters on their Windows-1251 places). The program writes it when its
// fonts folder lacks the font the draw parameters name, so that inscriptions,
// piece annotations and point numbers have a font to draw with.

#include <QString>

class CICLineFont;

namespace kv {

// Fills the font from the system font family (the default sans serif when
// the family is empty) with 100 units to a capital letter's height.
void FillOutlineLineFont(CICLineFont& font, const QString& name, const QString& family = QString());
// Writes such a font to path unless a file is there already; false when the
// file could not be written.
bool InstallOutlineLineFont(const QString& path, const QString& name);

} // namespace kv
