/*
 * Builds a stroke font by tracing the outlines Qt gives for a system font. Each table place is
 * mapped to a character, its path is flattened to polygons, and these are scaled, turned upright
 * and added point by point with a pen-up between contours. The installer does this only when no
 * file exists at the path.
 */
#include "views/outlinefont.h"

#include "geometry/linefont.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace kv {

namespace {

// The table's size for a font looked up by the 8-bit code page.
constexpr int kGlyphs = 257;
constexpr double kUnitsPerHeight = 100.0;

// The character of a table place: ASCII below 128, the Cyrillic letters
// from 192 on (the lookup moves them down by 848); none elsewhere.
QChar CharacterAt(int index)
{
    // The blank, 32, is left out because it has no outline; its advance is recorded separately.
    if (index >= 33 && index < 127)
        return QChar(index);
    // 192 becomes 1040 (U+0410) and 255 becomes 1103 (U+044F).
    if (index >= 192 && index <= 255)
        return QChar(index + 848);
    return QChar();
}

} // namespace

void FillOutlineLineFont(CICLineFont& font, const QString& name, const QString& family)
{
    QFont face(family.isEmpty() ? QStringLiteral("DejaVu Sans") : family);
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(140);
    const QFontMetricsF metrics(face);
    // Capital letters become kUnitsPerHeight high.
    const double capital = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
    // Every measure is multiplied by k, so the pixel size above affects only the precision: a
    // capital 100 pixels high gives k = 1, one of 125 gives 0.8.
    const double k = kUnitsPerHeight / capital;
    font.FreeGlyphs();
    font.AllocateGlyphs(kGlyphs);
    font.SetByUnicode(false);
    font.SetUnitsPerHeight(int(kUnitsPerHeight));
    font.SetDescent(int(std::lround(metrics.descent() * k)));
    font.SetName(name);
    const int space = int(std::lround(metrics.horizontalAdvance(QLatin1Char(' ')) * k));
    font.SetGlyphRecord(32, space, 0);
    for (int index = 1; index < kGlyphs; ++index) {
        const QChar c = CharacterAt(index);
        if (c.isNull())
            continue;
        QPainterPath path;
        path.addText(0, 0, face, QString(c));
        // Font y grows downwards, glyph y upwards.
        const QTransform flip = QTransform::fromScale(k, -k);
        double top = 0;
        bool first = true;
        for (QPolygonF polygon : path.toSubpathPolygons(flip)) {
            if (polygon.size() < 2)
                continue;
            // Repeats the first point, so that the last stroke closes the contour.
            if (polygon.front() != polygon.back())
                polygon.append(polygon.front());
            // A letter with an inner contour gets one pen-up, between its two contours, and none
            // before the first.
            if (!first)
                font.AddPenUp(index);
            first = false;
            for (const QPointF& p : polygon) {
                font.AddGlyphPointRounded(index, p.x(), p.y());
                // Starting from 0, the top of a glyph wholly below the baseline stays 0.
                top = std::max(top, p.y());
            }
        }
        font.SetGlyphRecord(index, int(std::lround(metrics.horizontalAdvance(c) * k)), int(std::lround(top)));
    }
}

bool InstallOutlineLineFont(const QString& path, const QString& name)
{
    // An existing file counts as success without being opened.
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    CICLineFont font;
    FillOutlineLineFont(font, name);
    return font.Store(path) != 0;
}

} // namespace kv
