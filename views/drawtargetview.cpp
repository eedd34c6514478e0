/*
 * Draws segments and poly-Beziers straight through the painter, without scrolling, and returns 1
 * when drawn or 0 when refused.
 */
#include "views/drawtargetview.h"

#include "geometry/planarmath.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

int CICDrawTargetView::DrawClippedSegment(double x1, double y1, double x2, double y2, QPainter* dc)
{
    if (!dc || ManhattanDistance2d(x1, y1, x2, y2) < 0.0001)
        return 0;
    dc->drawLine(QLineF(x1, y1, x2, y2));
    return 1;
}

int CICDrawTargetView::PolyBezierScrolled(const QPoint* points, int count, QPainter* dc)
{
    if (!dc || !points || count < 4 || (count - 1) % 3 != 0)
        return 0;
    QPainterPath path(points[0]);
    // Each curve starts where the last one ended: 7 points give i = 1 and i = 4, so two curves.
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    dc->strokePath(path, dc->pen());
    return 1;
}

CICDrawTargetView& CICDrawTargetView::Plain()
{
    static CICDrawTargetView plain;
    return plain;
}
