/*
 * Plane geometry on plain values: flag bits, a 3 x 3 linear solver, the position of a point
 * relative to a polygon, and a polygon's extent. Both polygon tests follow a ray from the point
 * towards greater y and count the edges it crosses; an odd count means inside, and a hit on the
 * outline returns 0 at once. The helpers in the unnamed namespace serve these tests and the
 * solver. Nothing is kept between calls.
 */
#include "geometry/helpers.h"

#include "geometry/planarmath.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <cmath>

unsigned* SetFlagBits(unsigned* flags, unsigned bits, bool set)
{
    if (set)
        *flags |= bits;
    else
        *flags &= ~bits;
    return flags;
}

namespace {

double Det3(const double m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7])
         - m[1] * (m[3] * m[8] - m[5] * m[6])
         + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// The polygon's x at index i, the points taken round.
template <class Points, class X>
X NextOtherX(const Points& points, qsizetype n, qsizetype l, X x, X (*xOf)(const typename Points::value_type&))
{
    // This ends only if some point has another x. The callers ensure that: they come here from an
    // edge that is not vertical, so its start differs from x.
    qsizetype m = (l + 1) % n;
    while (xOf(points[m]) == x)
        m = (m + 1) % n;
    return xOf(points[m]);
}

int XOf(const QPoint& p) { return p.x(); }
double XOfD(const CICDPoint& p) { return p.x; }

// A crossing exactly through the end vertex l of edge j -> l (the point lies
// straight below it) counts only when the outline goes on to the other side
// of x, past any vertical run at x; a vertex where it turns back is touched,
// not crossed.
template <class Points, class X>
bool CrossesThroughVertex(const Points& points, qsizetype n, qsizetype l, X x, X xj,
                          X (*xOf)(const typename Points::value_type&))
{
    // With xj = 0 and x = 5, a next x of 9 puts 5 between 0 and 9, a crossing; a next x of 2
    // leaves 5 outside 0..2, a touch.
    const X e = NextOtherX(points, n, l, x, xOf);
    return std::min(xj, e) <= x && x <= std::max(xj, e);
}

// The projection of (x, y) onto the edge lies within it and closer than 1.
bool NearEdge(double x, double y, double xj, double yj, double dx, double dy)
{
    const double c = dx * dx + dy * dy;
    // An edge shorter than 1 is measured from its start point, which also avoids dividing by zero.
    const double t = c < 1 ? 0 : ((y - yj) * dy + (x - xj) * dx) / c;
    if (t < 0 || t > 1)
        return false;
    const double px = xj + dx * t - x;
    const double py = yj + dy * t - y;
    return px * px + py * py < 1;
}

} // namespace

bool SolveLinearSystem3(double eps, const double a[9], const double r[3], double v[3], int count)
{
    const double det = Det3(a);
    if (std::fabs(det) < eps)
        return false;
    for (int k = 0; k < count && k < 3; ++k) {
        double m[9];
        // The copy is taken anew for each unknown, since Cramer's rule replaces one column of the
        // unchanged matrix.
        std::copy(a, a + 9, m);
        for (int row = 0; row < 3; ++row)
            m[row * 3 + k] = -r[row];
        v[k] = Det3(m) / det;
    }
    return true;
}

int PointInPolygon(int x, int y, const QList<QPoint>& polygon)
{
    if (polygon.isEmpty())
        throw CInvalidArgException();
    qsizetype n = polygon.size();
    if (n > 1 && polygon.back() == polygon.front())
        --n;
    for (qsizetype i = 0; i < n; ++i)
        if (polygon[i] == QPoint(x, y))
            return 0;
    int crossings = 0;
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype l = (j + 1) % n;
        const int xj = polygon[j].x(), yj = polygon[j].y();
        const int xl = polygon[l].x(), yl = polygon[l].y();
        if (xj == xl) {
            if (x == xl && std::min(yj, yl) <= y && y <= std::max(yj, yl))
                return 0;
            continue;
        }
        // The edge's start is left out and its end included, so a vertex on the ray is looked at
        // from the edge that arrives there and is not counted twice.
        const bool inRange = xl > xj ? (xj < x && x <= xl) : (xl <= x && x < xj);
        if (!inRange || std::max(yj, yl) < y)
            continue;
        const double dx = double(xl) - xj;
        const double dy = double(yl) - yj;
        // The edge (0,0)-(3,1) at x = 2 gives 0.67, rounded to 1, so (2,1) is on the boundary.
        const int v = RoundToInt(dy * (double(x) - xj) / dx);
        const long long crossY = (long long)yj + v;
        if (crossY == y)
            return 0;
        // On steep edges the vertical gap misleads: for (0,0)-(10,100) and the point (5,45) the
        // crossing is at 50, yet the edge is only about 0.5 away.
        if (NearEdge(x, y, xj, yj, dx, dy))
            return 0;
        if (crossY < y)
            continue;
        if (x != xl || CrossesThroughVertex(polygon, n, l, x, xj, XOf))
            ++crossings;
    }
    return crossings % 2 != 0 ? 1 : -1;
}

int PointInPolygonD(double x, double y, const QList<CICDPoint>& polygon)
{
    constexpr double eps = kGeomEqualEps;
    // A closing point needs no removal here: the edge between two equal points has xj == xl and is
    // passed over as vertical.
    const qsizetype n = polygon.size();
    for (const CICDPoint& p : polygon)
        if (std::fabs(p.x - x) < eps && std::fabs(p.y - y) < eps)
            return 0;
    int crossings = 0;
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype l = (j + 1) % n;
        const double xj = polygon[j].x, yj = polygon[j].y;
        const double xl = polygon[l].x, yl = polygon[l].y;
        // A vertical edge has no crossing ordinate: it is either under the
        // point's x (boundary) or not crossed at all.
        if (xj == xl) {
            if (std::fabs(x - xj) < eps && std::min(yj, yl) - eps <= y && y <= std::max(yj, yl) + eps)
                return 0;
            continue;
        }
        const bool inRange = xl > xj ? (xj < x && x <= xl) : (xl <= x && x < xj);
        if (!inRange || std::max(yj, yl) < y)
            continue;
        const double t = yj + (yl - yj) * (x - xj) / (xl - xj);
        if (std::fabs(t - y) < eps)
            return 0;
        if (NearEdge(x, y, xj, yj, xl - xj, yl - yj))
            return 0;
        if (y > t)
            continue;
        if (x != xl || CrossesThroughVertex(polygon, n, l, x, xj, XOfD))
            ++crossings;
    }
    return crossings % 2 != 0 ? 1 : -1;
}

void GetPolygonBounds(const QList<QPoint>& polygon, QRect& rect)
{
    if (polygon.isEmpty())
        return;
    int left = polygon[0].x(), right = left;
    int top = polygon[0].y(), bottom = top;
    for (const QPoint& p : polygon) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // QRect treats right and bottom as part of the rectangle, so width() is right - left + 1.
    rect.setCoords(left, top, right, bottom);
}
