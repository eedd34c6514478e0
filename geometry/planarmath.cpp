/*
 * Does plane geometry on plain doubles: guarded elementary functions, distances, point moves, and
 * crossings of lines and circles. The functions keep no state; results come back as return values
 * or through output arguments. IntersectSegmentCircle puts the line into the circle's equation and
 * leaves the rest to SolveQuadratic. Both TwoPoint functions share MapByTwoPoints and differ in
 * what they give when it fails.
 */
#include "geometry/planarmath.h"

#include <climits>
#include <cmath>

// Takes small negative rounding residues to 0 instead of NaN. The limit applies to the square, so
// Distance2d gives exactly 0 below 0.0001, which PlaceAtDistance tests for.
double SafeSqrt(double x)
{
    return x < 1e-8 ? 0.0 : std::sqrt(x);
}

// A base near 0 gives 0 for every power, also for 0 and negative ones, where std::pow of 0 gives 1
// or infinity.
double SafePow(double base, double power)
{
    return std::fabs(base) < 0.0001 ? 0.0 : std::pow(base, power);
}

double SinDeg(double a) { return std::sin(a * kGeomPi / 180.0); }
double CosDeg(double a) { return std::cos(a * kGeomPi / 180.0); }
double AsinDeg(double x) { return std::asin(x) * 180.0 / kGeomPi; }
double AcosDeg(double x) { return std::acos(x) * 180.0 / kGeomPi; }
double AtanDeg(double x) { return std::atan(x) * 180.0 / kGeomPi; }

// Rounding can push a computed cosine just past 1, where std::acos gives NaN; 1.0000001 gives 0
// here.
double SafeAcos(double x)
{
    if (x >= 1.0)
        return 0.0;
    if (x <= -1.0)
        return kGeomPi;
    return std::acos(x);
}

int RoundToInt(double x)
{
    return TruncToInt(x > 0 ? x + 0.5 : x - 0.5);
}

int TruncToInt(double x)
{
    // A cast out of range is undefined; device coordinates far off the page
    // and typed numbers beyond the range saturate instead.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT_MAX;
    if (x <= -2147483648.0)
        return INT_MIN;
    return int(x);
}

// Corrects by one turn at most, so it suits angles from -2*pi to 4*pi; 5*pi comes out as 3*pi.
double NormalizeAngle(double a)
{
    if (a < 0)
        a += 2 * kGeomPi;
    if (a > 2 * kGeomPi)
        a -= 2 * kGeomPi;
    return a;
}

double Distance2d(double x1, double y1, double x2, double y2)
{
    return SafeSqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double Distance2dPlain(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double Distance3d(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return SafeSqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
}

double ManhattanDistance2d(double x1, double y1, double x2, double y2)
{
    return std::fabs(x2 - x1) + std::fabs(y2 - y1);
}

double ManhattanDistance3d(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return std::fabs(x2 - x1) + std::fabs(y2 - y1) + std::fabs(z2 - z1);
}

void RotatePoint(double angle, double cx, double cy, double& x, double& y)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Both offsets are taken before x changes, since the new y needs the old x.
    const double dx = x - cx, dy = y - cy;
    x = cx + c * dx - s * dy;
    y = cy + s * dx + c * dy;
}

void MovePolarPoint(double angle, double distance, double& x, double& y)
{
    // The old position is the centre: the point steps along the x axis and is then turned about
    // it.
    const double ox = x, oy = y;
    x += distance;
    RotatePoint(angle, ox, oy, x, y);
}

void ReflectPoint(double x1, double y1, double x2, double y2, double& x, double& y)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    // h places the foot of the perpendicular as a fraction of the line. For (0,0)-(10,0) and the
    // point (3,4) it is 0.3, the foot is (3,0) and the result (3,-4). If the line's two points
    // coincide, h is 0 and the point is mirrored through the first.
    const double h = len2 < 1e-8 ? 0.0 : ((x - x1) * dx + (y - y1) * dy) / len2;
    const double fx = x1 + h * dx, fy = y1 + h * dy;
    x = 2 * fx - x;
    y = 2 * fy - y;
}

void PlaceAtDistance(double x1, double y1, double length, double& x2, double& y2)
{
    const double d = Distance2d(x1, y1, x2, y2);
    if (d == 0.0)
        return;   // no direction to move along
    x2 = x1 + (x2 - x1) * length / d;
    y2 = y1 + (y2 - y1) * length / d;
}

// Adds the piece's direction, turned by a quarter, to P, so PQ is as long as the piece: for
// (0,0)-(10,0), P (3,4) gives Q (3,14).
void PerpendicularPoint(double x1, double y1, double x2, double y2, double px, double py,
                        double& qx, double& qy)
{
    qx = px - (y2 - y1);
    qy = py + (x2 - x1);
}

int IntersectSegments(double eps, double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double* t1, double* t2, double* x, double* y)
{
    const double d1x = x2 - x1, d1y = y2 - y1;
    const double ex = x3 - x4, ey = y3 - y4;
    // Cramer's rule for the two fractions, with (ex, ey) the second piece reversed. det grows with
    // both lengths, so eps is not a pure limit on the angle.
    const double det = d1x * ey - d1y * ex;
    if (std::fabs(det) < eps)
        return -1;
    const double rx = x3 - x1, ry = y3 - y1;
    const double s1 = (ey * rx - ex * ry) / det;
    const double s2 = (d1x * ry - d1y * rx) / det;
    if (t1)
        *t1 = s1;
    if (t2)
        *t2 = s2;
    // Leaves out the start of each piece and takes in its end, so a crossing at a joint of a chain
    // belongs to the piece that ends there.
    if (s1 > 0 && s1 <= 1 && s2 > 0 && s2 <= 1) {
        if (x)
            *x = x1 + d1x * s1;
        if (y)
            *y = y1 + d1y * s1;
        return 1;
    }
    return 0;
}

int SolveQuadratic(double eps, double a, double b, double c, double* roots)
{
    if (std::fabs(a) < eps) {
        if (std::fabs(b) < eps)
            return -1;
        roots[0] = -c / b;
        return 1;
    }
    const double d = b * b - 4 * a * c;
    if (d < -eps)
        return 0;
    if (std::fabs(d) < eps) {
        roots[0] = -b / (2 * a);
        return 1;
    }
    const double q = SafeSqrt(d);
    roots[0] = (-q - b) / (2 * a);
    roots[1] = (q - b) / (2 * a);
    return 2;
}

int IntersectSegmentCircle(double eps, double x1, double y1, double x2, double y2, double cx,
                           double cy, double r, double* roots)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double a = dx * dx + dy * dy;
    const double b = 2 * ((x1 - cx) * dx + (y1 - cy) * dy);
    const double c = (x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy) - r * r;
    // a is a squared length, so two roots come in order along the line. (0,0)-(10,0) and a circle
    // of radius 3 about (5,0) give a = 100, b = -100, c = 16 and the fractions 0.2 and 0.8.
    return SolveQuadratic(eps, a, b, c, roots);
}

int IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2,
                     double* angles1, double* angles2, double* xs, double* ys)
{
    const double d = Distance2d(x1, y1, x2, y2);
    // No crossing when the circles are too far apart, share a centre or lie one inside the other.
    // Circles that just touch pass and give two coinciding points.
    if (r1 + r2 < d || d < 0.0001 || d + r2 < r1 || d + r1 < r2)
        return 0;
    const double m = (d + r1 + r2) / 2;
    const double area = SafeSqrt(m * (m - d) * (m - r1) * (m - r2));
    // h is half the common chord, found as the height over d of the triangle with sides d, r1 and
    // r2; its area comes from Heron's formula.
    const double h = 2 * area / d;
    const double a = SafeSqrt(r1 * r1 - h * h);
    const double ux = (x2 - x1) / d, uy = (y2 - y1) / d;
    double mx = x1 + a * ux, my = y1 + a * uy;
    // a carries no sign. When the chord lies behind the first centre as seen from the second, it
    // is farther than d from the second, and its midpoint must be taken the other way.
    if (d * d < r2 * r2 - h * h && r2 > r1) {
        mx = x1 - a * ux;
        my = y1 - a * uy;
    }
    const double vx = ux * h, vy = uy * h;
    xs[0] = mx - vy;
    ys[0] = my + vx;
    xs[1] = mx + vy;
    ys[1] = my - vx;
    for (int i = 0; i < 2; ++i) {
        if (angles1) {
            angles1[i] = SafeAcos((xs[i] - x1) / r1);
            if (y1 > ys[i])
                angles1[i] = -angles1[i];
        }
        if (angles2) {
            angles2[i] = SafeAcos((xs[i] - x2) / r2);
            if (y2 > ys[i])
                angles2[i] = -angles2[i];
        }
    }
    return 2;
}

namespace {

// The new position of Q; false when the map is degenerate.
bool MapByTwoPoints(double x1, double y1, double dx1, double dy1, double x2, double y2, double dx2,
                    double dy2, double qx, double qy, double& outX, double& outY)
{
    const double ax = x2 - x1, ay = y2 - y1;
    const double bx = (x2 + dx2) - (x1 + dx1), by = (y2 + dy2) - (y1 + dy1);
    const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    if (std::fabs(la * lb) <= 0.0001)
        return false;
    const double c = (ax * bx + ay * by) / (la * lb);
    double s = std::sqrt(std::fabs(1 - c * c));
    const double k = lb / la;
    // The cosine gives only the size of the sine, so its sign is found by trial: P1P2 is turned
    // with a positive s and compared with its target. For (10,0) going to (0,-10), c is 0 and s =
    // 1 would lead to (0,10), so s becomes -1.
    if (std::fabs(k * (ax * c - ay * s) - bx) > 0.1 || std::fabs(k * (ay * c + ax * s) - by) > 0.1)
        s = -s;
    const double rx = qx - x1, ry = qy - y1;
    outX = x1 + dx1 + k * (c * rx - s * ry);
    outY = y1 + dy1 + k * (s * rx + c * ry);
    return true;
}

} // namespace

void TwoPointDisplacement(double x1, double y1, double dx1, double dy1, double x2, double y2,
                          double dx2, double dy2, double qx, double qy, double* outX, double* outY)
{
    double nx = qx, ny = qy;
    if (!MapByTwoPoints(x1, y1, dx1, dy1, x2, y2, dx2, dy2, qx, qy, nx, ny)) {
        *outX = 0;
        *outY = 0;
        return;
    }
    *outX = nx - qx;
    *outY = ny - qy;
}

void TwoPointMap(double x1, double y1, double dx1, double dy1, double x2, double y2, double dx2,
                 double dy2, double qx, double qy, double* outX, double* outY)
{
    double nx = qx, ny = qy;
    if (!MapByTwoPoints(x1, y1, dx1, dy1, x2, y2, dx2, dy2, qx, qy, nx, ny)) {
        // Without a map, Q moves by the mean of both displacements: D1 (2,0) and D2 (4,0) move it
        // by (3,0). TwoPointDisplacement gives 0 in this case.
        nx = qx + (dx1 + dx2) / 2;
        ny = qy + (dy1 + dy2) / 2;
    }
    *outX = nx;
    *outY = ny;
}
