// Plane mathematics, solvers and the unit table.

#include "geometry/planarmath.h"
#include "geometry/units.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

TEST(PlanarMath, GuardedFunctions)
{
    // Just under 1e-8 the result is exactly 0, where sqrt would give about 0.0000995; a negative
    // argument gives 0 too instead of NaN.
    EXPECT_EQ(SafeSqrt(0.99e-8), 0.0);
    EXPECT_EQ(SafeSqrt(-4), 0.0);
    EXPECT_DOUBLE_EQ(SafeSqrt(16), 4.0);
    // A tiny base is taken as 0, not raised to 8.1e-9. A negative base still works with a whole
    // exponent.
    EXPECT_EQ(SafePow(0.00009, 2), 0.0);
    EXPECT_DOUBLE_EQ(SafePow(-2, 3), -8.0);
    // An argument above 1, as rounding can produce, is treated like 1 instead of giving NaN.
    EXPECT_EQ(SafeAcos(1.5), 0.0);
    EXPECT_EQ(SafeAcos(-1.0), kGeomPi);
    EXPECT_DOUBLE_EQ(SafeAcos(0.5), kGeomPi / 3);
    EXPECT_NEAR(SinDeg(30), 0.5, 1e-15);
    EXPECT_NEAR(CosDeg(60), 0.5, 1e-15);
    EXPECT_NEAR(AsinDeg(0.5), 30, 1e-12);
    EXPECT_NEAR(AcosDeg(0.5), 60, 1e-12);
    EXPECT_NEAR(AtanDeg(1), 45, 1e-12);
}

TEST(PlanarMath, RoundToIntGoesAwayFromZeroAtHalves)
{
    // Values beyond the range of int stop at its limits and NaN gives 0; a plain cast of these
    // would be undefined behaviour.
    const struct { double x; int r; } cases[] = {
        {2.5, 3}, {-2.5, -3}, {0.49, 0}, {-0.5, -1}, {0.0, 0}, {1.4999, 1}, {-7.5, -8},
        {1e12, INT_MAX}, {-1e12, INT_MIN}, {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.r) << c.x;
}

TEST(PlanarMath, NormalizeAngleCorrectsOnceEachWay)
{
    // At most one full turn is added or taken away, so 5 pi becomes 3 pi and is still above 2 pi.
    // 2 pi itself stays as it is. Callers with angles several turns out do not get a value in 0..2
    // pi.
    const struct { double a, r; } cases[] = {
        {-kGeomPi / 2, 3 * kGeomPi / 2}, {2 * kGeomPi, 2 * kGeomPi}, {5 * kGeomPi, 3 * kGeomPi},
        {-5 * kGeomPi, -3 * kGeomPi}, {1.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(NormalizeAngle(c.a), c.r, 1e-12) << c.a;
}

TEST(PlanarMath, Distances)
{
    // Distance2d reports points this close as coincident, while Distance2dPlain returns the true
    // 0.00005. Code that divides by the result can compare it with 0 only in the first case.
    EXPECT_EQ(Distance2d(0, 0, 0.00005, 0), 0.0);
    EXPECT_DOUBLE_EQ(Distance2d(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(Distance2dPlain(0, 0, 0.00005, 0), 0.00005);
    // The differences are 2, 3 and 6: sqrt(4 + 9 + 36) = 7.
    EXPECT_DOUBLE_EQ(Distance3d(1, 1, 1, 3, 4, 7), 7.0);
    EXPECT_DOUBLE_EQ(ManhattanDistance2d(1, 1, -2, 5), 7.0);
    EXPECT_DOUBLE_EQ(ManhattanDistance3d(0, 0, 0, 1, -2, 3), 6.0);
}

TEST(PlanarMath, PointTransforms)
{
    double x = 11, y = 1;
    // The angle comes first, then the centre. (11, 1) lies 10 to the right of (1, 1), and a
    // quarter turn puts it 10 above.
    RotatePoint(kGeomPi / 2, 1, 1, x, y);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 11, 1e-12);

    x = 1, y = 1;
    // Here the point itself is the origin: it moves 10 in the direction of the angle.
    MovePolarPoint(kGeomPi / 2, 10, x, y);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 11, 1e-12);

    x = 3, y = 5;
    // Mirroring in the line y = x swaps the coordinates.
    ReflectPoint(0, 0, 10, 10, x, y);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 3, 1e-12);
    x = 3, y = 5;   // a degenerate axis reflects through its point
    // With both axis points at (1, 1) the result is 2 * 1 - 3 = -1 and 2 * 1 - 5 = -3.
    ReflectPoint(1, 1, 1, 1, x, y);
    EXPECT_NEAR(x, -1, 1e-12);
    EXPECT_NEAR(y, -3, 1e-12);

    x = 6, y = 8;
    // From (3, 4) towards (6, 8) the unit direction is (0.6, 0.8); 10 of it added to (3, 4) gives
    // (9, 12). The distance counts from the fixed point, not from the old position.
    PlaceAtDistance(3, 4, 10, x, y);
    EXPECT_NEAR(x, 9, 1e-12);
    EXPECT_NEAR(y, 12, 1e-12);
    x = 3, y = 4;   // equal points: nothing to move along
    PlaceAtDistance(3, 4, 10, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    double qx = 0, qy = 0;
    // The segment's vector (10, 0), turned a quarter counter-clockwise to (0, 10), is added to (5,
    // 5).
    PerpendicularPoint(0, 0, 10, 0, 5, 5, qx, qy);
    EXPECT_EQ(qx, 5);
    EXPECT_EQ(qy, 15);
}

TEST(PlanarMath, IntersectSegments)
{
    double t1 = -9, t2 = -9, x = -9, y = -9;
    // The result 1 means a crossing inside both pieces; t1 and t2 give its place as a fraction of
    // each piece's length.
    EXPECT_EQ(IntersectSegments(1e-8, 0, 0, 10, 0, 5, -5, 5, 5, &t1, &t2, &x, &y), 1);
    EXPECT_DOUBLE_EQ(t1, 0.5);
    EXPECT_DOUBLE_EQ(t2, 0.5);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);

    // The crossing on the first piece's first point counts as outside.
    x = y = -9;
    EXPECT_EQ(IntersectSegments(1e-8, 0, 0, 10, 0, 0, -5, 0, 5, &t1, &t2, &x, &y), 0);
    // The fractions are written even when the crossing is outside, but x and y are not. As the
    // first piece leaves out its start and takes in its end, a joint of two consecutive pieces
    // counts once.
    EXPECT_EQ(t1, 0.0);
    EXPECT_DOUBLE_EQ(t2, 0.5);
    EXPECT_EQ(x, -9);

    // Parallel: nothing written.
    t1 = t2 = -9;
    // -1 keeps parallel pieces apart from 0, a crossing that lies outside.
    EXPECT_EQ(IntersectSegments(1e-8, 0, 0, 10, 0, 0, 1, 10, 1, &t1, &t2, &x, &y), -1);
    EXPECT_EQ(t1, -9);
    // The crossing at the pieces' last points is inside.
    EXPECT_EQ(IntersectSegments(1e-8, 0, 0, 10, 0, 10, -5, 10, 0, nullptr, nullptr, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 10);
}

TEST(PlanarMath, SolveQuadratic)
{
    double r[2] = {0, 0};
    EXPECT_EQ(SolveQuadratic(1e-8, 1, -3, 2, r), 2);
    EXPECT_DOUBLE_EQ(r[0], 1);
    EXPECT_DOUBLE_EQ(r[1], 2);
    // Without the square term it solves 2x - 4 = 0 and returns one root; with both leading
    // coefficients 0 there is no equation in x, and the answer is -1.
    EXPECT_EQ(SolveQuadratic(1e-8, 0, 2, -4, r), 1);
    EXPECT_DOUBLE_EQ(r[0], 2);
    EXPECT_EQ(SolveQuadratic(1e-8, 0, 0, 1, r), -1);
    EXPECT_EQ(SolveQuadratic(1e-8, 1, 0, 1, r), 0);
    // A double root is returned once, unlike the touching circles below.
    EXPECT_EQ(SolveQuadratic(1e-8, 1, -2, 1, r), 1);
    EXPECT_DOUBLE_EQ(r[0], 1);

    // Segment (0,0)-(10,0) through the circle of radius 5 about (5,0).
    EXPECT_EQ(IntersectSegmentCircle(1e-8, 0, 0, 10, 0, 5, 0, 5, r), 2);
    // The roots are fractions of the segment's length, not distances: the circle meets the line at
    // x = 0 and x = 10.
    EXPECT_DOUBLE_EQ(r[0], 0);
    EXPECT_DOUBLE_EQ(r[1], 1);
    // Roots outside 0..1 are returned too.
    EXPECT_EQ(IntersectSegmentCircle(1e-8, 0, 0, 1, 0, 5, 0, 1, r), 2);
    // The circle meets the line at x = 4 and x = 6, and the segment is 1 long. Callers that want
    // points on the segment must check the range themselves.
    EXPECT_DOUBLE_EQ(r[0], 4);
    EXPECT_DOUBLE_EQ(r[1], 6);
}

TEST(PlanarMath, IntersectCircles)
{
    double a1[2], a2[2], xs[2], ys[2];
    ASSERT_EQ(IntersectCircles(0, 0, 10, 10, 0, 10, a1, a2, xs, ys), 2);
    // The chord lies halfway at x = 5, so h = sqrt(100 - 25). The point to the left of the way
    // from the first centre to the second comes first; a1 and a2 are its directions seen from each
    // centre.
    const double h = std::sqrt(75.0);
    EXPECT_NEAR(xs[0], 5, 1e-9);
    EXPECT_NEAR(ys[0], h, 1e-9);
    EXPECT_NEAR(xs[1], 5, 1e-9);
    EXPECT_NEAR(ys[1], -h, 1e-9);
    EXPECT_NEAR(a1[0], kGeomPi / 3, 1e-9);
    EXPECT_NEAR(a1[1], -kGeomPi / 3, 1e-9);
    EXPECT_NEAR(a2[0], 2 * kGeomPi / 3, 1e-9);
    EXPECT_NEAR(a2[1], -2 * kGeomPi / 3, 1e-9);

    // The centres are 5 apart, less than 10 - 2, so the circles do not meet.
    EXPECT_EQ(IntersectCircles(0, 0, 10, 5, 0, 2, nullptr, nullptr, xs, ys), 0);   // inside
    EXPECT_EQ(IntersectCircles(0, 0, 2, 5, 0, 10, nullptr, nullptr, xs, ys), 0);   // around
    EXPECT_EQ(IntersectCircles(0, 0, 1, 5, 0, 1, nullptr, nullptr, xs, ys), 0);    // apart
    // Equal circles share all their points, and this too is reported as 0.
    EXPECT_EQ(IntersectCircles(0, 0, 5, 0, 0, 5, nullptr, nullptr, xs, ys), 0);    // concentric
    // Touching circles give the same point twice.
    ASSERT_EQ(IntersectCircles(0, 0, 5, 10, 0, 5, nullptr, nullptr, xs, ys), 2);
    EXPECT_NEAR(xs[0], 5, 1e-9);
    EXPECT_NEAR(xs[1], 5, 1e-9);
    EXPECT_NEAR(ys[0], 0, 1e-9);
    // The chord behind the first centre: a small circle crossing a big one.
    ASSERT_EQ(IntersectCircles(0, 0, 3, 2, 0, 4, nullptr, nullptr, xs, ys), 2);
    // The chord is at x = (9 - 16 + 4) / 4 = -0.75, on the far side of the first centre. Checking
    // the distance to both centres proves the points without fixing their order.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::hypot(xs[i], ys[i]), 3, 1e-9);
        EXPECT_NEAR(std::hypot(xs[i] - 2, ys[i]), 4, 1e-9);
    }
}

TEST(PlanarMath, TwoPointMap)
{
    double x = 0, y = 0;
    // Each of the two points is followed by its displacement, and Q comes last. P1 stays and P2
    // moves from (10, 0) to (0, 10), a quarter turn that takes Q from (10, 10) to (-10, 10).
    TwoPointMap(0, 0, 0, 0, 10, 0, -10, 10, 10, 10, &x, &y);
    EXPECT_NEAR(x, -10, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
    TwoPointDisplacement(0, 0, 0, 0, 10, 0, -10, 10, 10, 10, &x, &y);
    // The same input, but the result is the shift of Q: -10 - 10 = -20.
    EXPECT_NEAR(x, -20, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    // Clockwise turn and scale: P2 goes to (0, -20).
    TwoPointMap(0, 0, 0, 0, 10, 0, -10, -20, 5, 0, &x, &y);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, -10, 1e-9);
    // Degenerate: Q moves by the mean displacement.
    TwoPointMap(1, 1, 2, 0, 1, 1, 4, 6, 7, 7, &x, &y);
    // The mean of (2, 0) and (4, 6) is (3, 3), added to (7, 7).
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 10);
    TwoPointDisplacement(1, 1, 2, 0, 1, 1, 4, 6, 7, 7, &x, &y);
    // In the degenerate case the displacement is 0, not the mean that the map applies, so the two
    // functions cannot replace each other there.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Units, TableAndFallback)
{
    // The factor is the number of units of code 0 in one unit of the given code. Codes without an
    // entry, such as 7 and -1, fall back to code 0.
    const struct { int code; double factor; const char* name; int decimals; } cases[] = {
        {0, 1, "дмм", 0}, {1, 10, "мм", 0}, {2, 100, "см", 1}, {3, 10000, "м", 3},
        {4, 254, "inch", 2}, {5, 1000, "дм", 2}, {7, 1, "дмм", 0}, {-1, 1, "дмм", 0},
    };
    for (const auto& c : cases) {
        double factor = 0;
        QString name;
        int decimals = -1;
        GetUnitInfo(c.code, &factor, &name, &decimals);
        EXPECT_EQ(factor, c.factor) << c.code;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(decimals, c.decimals) << c.code;
    }
    // 1234 / 100 = 12.34, shown with the one decimal of this unit; below, 12346 / 10000 = 1.2346
    // rounds to 1.235.
    EXPECT_EQ(FormatLengthInUnit(2, 1234), QString::fromUtf8("12.3 см"));
    EXPECT_EQ(FormatLengthInUnit(3, 12346), QString::fromUtf8("1.235 м"));
    EXPECT_EQ(FormatLengthInUnit(0, 12.7), QString::fromUtf8("13 дмм"));
}
