// Flag bits, the 3 x 3 solver and the point-in-polygon tests.

#include "geometry/helpers.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

namespace {

QList<QPoint> Points(std::initializer_list<std::pair<int, int>> list)
{
    QList<QPoint> out;
    for (const auto& [x, y] : list)
        out.append(QPoint(x, y));
    return out;
}

// Gives the floating-point test the same vertices, so one list of shapes serves both polygon
// functions.
QList<CICDPoint> DPoints(const QList<QPoint>& points)
{
    QList<CICDPoint> out;
    for (const QPoint& p : points)
        out.append(CICDPoint(p.x(), p.y()));
    return out;
}

} // namespace

TEST(Helpers, SetFlagBits)
{
    unsigned flags = 0x10;
    EXPECT_EQ(SetFlagBits(&flags, 0x05, true), &flags);
    EXPECT_EQ(flags, 0x15u);
    // Clearing 0x11 takes bits 0 and 4 out of 0x15 and leaves 0x04; bits outside the mask keep
    // their state.
    SetFlagBits(&flags, 0x11, false);
    EXPECT_EQ(flags, 0x04u);
}

TEST(Helpers, SolveLinearSystem3)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double r[3] = {1, 2, 3};
    double v[3] = {9, 9, 9};
    // The solver finds v with a * v + r = 0, so the identity matrix and r = (1, 2, 3) give the
    // negated values.
    ASSERT_TRUE(SolveLinearSystem3(1e-8, identity, r, v, 3));
    EXPECT_EQ(v[0], -1);
    EXPECT_EQ(v[1], -2);
    EXPECT_EQ(v[2], -3);

    // The second row is twice the first, so the determinant is 0: the call returns false and does
    // not write to the result.
    const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    double untouched[3] = {9, 9, 9};
    EXPECT_FALSE(SolveLinearSystem3(1e-8, singular, r, untouched, 3));
    EXPECT_EQ(untouched[0], 9);

    // 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: x = 2, y = 3, z = -1.
    const double a[9] = {2, 1, -1, -3, -1, 2, -2, 1, 2};
    // The constants stand on the left side of each equation, 2x + y - z - 8 = 0, hence the signs
    // opposite to those above.
    const double rhs[3] = {-8, 11, 3};
    double w[3] = {9, 9, 9};
    ASSERT_TRUE(SolveLinearSystem3(1e-8, a, rhs, w, 2));
    EXPECT_NEAR(w[0], 2, 1e-12);
    EXPECT_NEAR(w[1], 3, 1e-12);
    EXPECT_EQ(w[2], 9);   // only count components
    EXPECT_TRUE(SolveLinearSystem3(1e-8, a, rhs, w, 0));
}

TEST(Helpers, PointInPolygonOfTheSquare)
{
    const QList<QPoint> square = Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Repeating the first vertex adds an edge of no length, which must not change an answer.
    const QList<QPoint> closed = square + Points({{0, 0}});
    // The result is 1 inside, 0 on the outline and -1 outside.
    const struct { int x, y, result; } cases[] = {
        {5, 5, 1}, {10, 5, 0}, {0, 0, 0}, {15, 5, -1}, {10, -5, -1}, {5, 10, 0}, {5, 0, 0},
        {0, 5, 0}, {-5, 5, -1}, {5, 15, -1}, {1, 1, 1}, {0, -3, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygon(c.x, c.y, square), c.result) << c.x << "," << c.y;
        EXPECT_EQ(PointInPolygon(c.x, c.y, closed), c.result) << c.x << "," << c.y;
        EXPECT_EQ(PointInPolygonD(c.x, c.y, DPoints(square)), c.result) << c.x << "," << c.y;
    }
    // The two functions differ on an empty polygon: the integer one throws, the floating-point one
    // answers outside.
    EXPECT_THROW(PointInPolygon(0, 0, {}), CInvalidArgException);
    EXPECT_EQ(PointInPolygonD(0, 0, {}), -1);
}

// Mended: vertical edges (and the vertex the ray runs through) no longer
// divide by zero or count a crossing that is not there, in either direction
// round the polygon.
TEST(Helpers, PointInPolygonDWithVerticalEdges)
{
    const QList<QPoint> shapes[] = {
        Points({{0, 0}, {0, 10}, {10, 10}, {10, 0}}),               // clockwise square
        Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),               // counter-clockwise
        Points({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}),   // L shape
    };
    // The three results follow the order of shapes. (15, 5) lies only in the L, and (10, 15) is on
    // the L's inner edge x = 10. The fractional points are 0.00005 off an edge, near enough to
    // count as on it.
    const struct { double x, y; int result[3]; } cases[] = {
        {5, 5, {1, 1, 1}},
        {15, 5, {-1, -1, 1}},
        {-5, 5, {-1, -1, -1}},
        {10, 5, {0, 0, 1}},
        {10, -5, {-1, -1, -1}},
        {10, 15, {-1, -1, 0}},
        {15, 15, {-1, -1, -1}},
        {20, 5, {-1, -1, 0}},
        {0.00005, 5, {0, 0, 0}},
        {5, 19.99995, {-1, -1, 0}},
    };
    for (int s = 0; s < 3; ++s) {
        const QList<CICDPoint> poly = DPoints(shapes[s]);
        for (const auto& c : cases) {
            EXPECT_EQ(PointInPolygonD(c.x, c.y, poly), c.result[s]) << "shape " << s << " at " << c.x << "," << c.y;
            // The integer function can take only whole coordinates; int would turn 0.00005 into 0
            // and test another point.
            if (c.x == int(c.x) && c.y == int(c.y)) {
                EXPECT_EQ(PointInPolygon(int(c.x), int(c.y), shapes[s]), c.result[s])
                    << "shape " << s << " at " << c.x << "," << c.y;
            }
        }
    }
}

// A ray through a vertex where the outline turns back touches it only.
TEST(Helpers, PointInPolygonThroughAVertex)
{
    const QList<QPoint> diamond = Points({{0, 50}, {50, 100}, {100, 50}, {50, 0}});
    // (99, 50) is 1 / sqrt(2) = 0.71 from the edges that meet at (100, 50). (101, 50) is as near
    // to their lines, but its foot falls beyond the vertex, so it stays outside.
    const struct { int x, y, result; } cases[] = {
        {100, 0, -1}, {0, 0, -1}, {50, -10, -1}, {50, 50, 1}, {100, 50, 0}, {90, 50, 1}, {101, 50, -1},
        {99, 50, 0},   // closer than 1 to an edge counts as on it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygon(c.x, c.y, diamond), c.result) << c.x << "," << c.y;
        EXPECT_EQ(PointInPolygonD(c.x, c.y, DPoints(diamond)), c.result) << c.x << "," << c.y;
    }
}

TEST(Helpers, GetPolygonBounds)
{
    QRect rect(1, 2, 3, 4);
    // No points, no bounds: the rectangle keeps its former value.
    GetPolygonBounds({}, rect);
    EXPECT_EQ(rect, QRect(1, 2, 3, 4));
    GetPolygonBounds(Points({{5, -2}, {-3, 7}, {4, 4}}), rect);
    EXPECT_EQ(rect.left(), -3);
    // QRect's right() is left() + width() - 1, so the largest x itself is expected here and the
    // width is 9.
    EXPECT_EQ(rect.right(), 5);
    EXPECT_EQ(rect.top(), -2);
    EXPECT_EQ(rect.bottom(), 7);
}
