// Fitting a contour into a polygon of few points: simplifying one polyline,
// the growing tolerance and the result codes.

#include "geometry/approxcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include "geometry/planarmath.h"

namespace {


struct Polyline
{
    std::vector<double> xs, ys;
    void Add(double x, double y)
    {
        xs.push_back(x);
        ys.push_back(y);
    }
    int Count() const { return int(xs.size()); }
};

// An arc of radius r about (cx, cy) from angle a0 to a1 in steps of 1 degree.
Polyline Arc(double cx, double cy, double r, double a0Deg, double a1Deg)
{
    Polyline p;
    const int steps = int(std::fabs(a1Deg - a0Deg));
    for (int k = 0; k <= steps; ++k) {
        const double a = (a0Deg + (a1Deg - a0Deg) * k / steps) * kGeomPi / 180;
        p.Add(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

Polyline Simplify(const Polyline& in, double tolerance)
{
    CICApproximate approx;
    Polyline out;
    out.xs.resize(in.xs.size());
    out.ys.resize(in.ys.size());
    const int n = approx.ApproximatePolyline(in.xs.data(), in.ys.data(), in.Count(), tolerance, out.xs.data(),
                                             out.ys.data());
    out.xs.resize(size_t(std::max(n, 0)));
    out.ys.resize(size_t(std::max(n, 0)));
    return out;
}

// The contour's lines as approxCurve takes them.
struct Contour
{
    std::vector<Polyline> lines;
    std::vector<int> counts;
    std::vector<double*> xs, ys;
    void AddLine(const std::vector<std::pair<double, double>>& points)
    {
        Polyline l;
        for (auto [x, y] : points)
            l.Add(x, y);
        lines.push_back(l);
    }
    void Prepare()
    {
        counts.clear();
        xs.clear();
        ys.clear();
        for (Polyline& l : lines) {
            counts.push_back(l.Count());
            xs.push_back(l.xs.data());
            ys.push_back(l.ys.data());
        }
    }
    // From the starting tolerance; result, count and tolerance as returned.
    int Run(int maxPoints, double maxTolerance, double startTolerance)
    {
        Prepare();
        tolerance = startTolerance;
        CICApproximate approx;
        return approx.approxCurve(int(lines.size()), counts.data(), xs.data(), ys.data(), maxPoints, maxTolerance,
                                  result, &count, &tolerance);
    }
    QVector<QPoint> result;
    int count = 0;
    double tolerance = 0;
};

// The circle of radius 1000 about the origin anticlockwise in quarters.
Contour Circle()
{
    Contour c;
    for (int q = 0; q < 4; ++q)
        c.lines.push_back(Arc(0, 0, 1000, 90 * q, 90 * (q + 1)));
    return c;
}

} // namespace

TEST(ApproxCurve, PolylineRuns)
{
    // Three collinear points: the two ends.
    Polyline line;
    line.Add(0, 0);
    line.Add(5, 0);
    line.Add(10, 0);
    Polyline out = Simplify(line, 1);
    EXPECT_EQ(out.xs, (std::vector<double>{0, 10}));

    const double r = 1000;
    // Clockwise quarter from (0, r) to (r, 0): start, the corner where the
    // end tangents meet, end.
    const Polyline cw = Arc(0, 0, r, 90, 0);
    out = Simplify(cw, 0.43 * r);
    ASSERT_EQ(out.xs.size(), 3u);
    EXPECT_NEAR(out.xs[0], 0, 1e-9);
    EXPECT_NEAR(out.ys[0], r, 1e-9);
    // The lines of the first and last 1-degree chords meet near (r, r).
    EXPECT_NEAR(out.xs[1], r, 0.01 * r);
    EXPECT_NEAR(out.ys[1], out.xs[1], 1e-6);
    EXPECT_NEAR(out.xs[2], r, 1e-9);
    EXPECT_NEAR(out.ys[2], 0, 1e-6);
    EXPECT_GT(Simplify(cw, 0.40 * r).xs.size(), 3u);

    // Anticlockwise: the chord.
    const Polyline ccw = Arc(0, 0, r, 0, 90);
    out = Simplify(ccw, 0.31 * r);
    ASSERT_EQ(out.xs.size(), 2u);
    EXPECT_NEAR(out.xs[0], r, 1e-9);
    EXPECT_NEAR(out.ys[1], r, 1e-9);
    const Polyline finer = Simplify(ccw, 0.28 * r);
    EXPECT_GT(finer.xs.size(), 2u);
    // Whatever is kept are input points.
    for (size_t k = 0; k < finer.xs.size(); ++k)
        EXPECT_NEAR(std::hypot(finer.xs[k], finer.ys[k]), r, 1e-6) << k;

    // A straight stretch with a repeated point does not fail.
    Polyline repeated;
    repeated.Add(0, 0);
    repeated.Add(5, 0);
    repeated.Add(5, 0);
    repeated.Add(10, 0);
    out = Simplify(repeated, 1);
    EXPECT_EQ(out.xs, (std::vector<double>{0, 10}));
}

TEST(ApproxCurve, FitsAtStartInReverseLineOrder)
{
    // A square: lines of two points give their first points; a line of one
    // point gives none.
    Contour c;
    c.AddLine({{0, 0}, {100, 0}});
    c.AddLine({{100, 0}, {100, 50}, {100, 100}});
    c.AddLine({{100, 100}});
    c.AddLine({{100, 100}, {0, 100}});
    c.AddLine({{0, 100}, {0, 0}});
    ASSERT_EQ(c.Run(500, 200, 4), CICApproximate::ApproxDone);
    EXPECT_EQ(c.tolerance, 4);
    EXPECT_EQ(c.count, 4);
    EXPECT_EQ(c.result, (QVector<QPoint>{{0, 100}, {100, 100}, {100, 0}, {0, 0}}));
}

TEST(ApproxCurve, ToleranceGrowsUntilTheContourFits)
{
    Contour c = Circle();
    ASSERT_EQ(c.Run(8, 400, 4), CICApproximate::ApproxDone);
    EXPECT_GT(c.tolerance, 4);
    EXPECT_LE(c.tolerance, 400);
    EXPECT_LE(c.count, 8);
    EXPECT_GE(c.count, 4);
    ASSERT_EQ(c.result.size(), c.count);
    // Chords keep input points: all on the circle, turning clockwise now.
    for (const QPoint& p : c.result)
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 1000, 1) << p.x() << " " << p.y();
    EXPECT_EQ(c.result.last(), QPoint(1000, 0));

    // A start of 0 would never grow: the greatest tolerance is tried.
    ASSERT_EQ(c.Run(4, 400, 0), CICApproximate::ApproxDone);
    EXPECT_EQ(c.tolerance, 400);
    EXPECT_EQ(c.count, 4);
}

TEST(ApproxCurve, TooManyPointsGivesZeroPoints)
{
    Contour c = Circle();
    c.result = {{7, 7}};
    ASSERT_EQ(c.Run(6, 50, 4), CICApproximate::ApproxTooManyPoints);
    EXPECT_EQ(c.tolerance, 50);
    EXPECT_GT(c.count, 6);
    ASSERT_EQ(c.result.size(), c.count);
    for (const QPoint& p : c.result)
        EXPECT_EQ(p, QPoint(0, 0));
}

TEST(ApproxCurve, RepeatedRoundedPoints)
{
    // The third line starts at (0.3, 0), which rounds onto the first point.
    Contour c;
    c.AddLine({{0, 0}, {10, 0}});
    c.AddLine({{10, 0}, {0.3, 0}});
    c.AddLine({{0.3, 0}, {20, 0}});
    // A zigzag nothing simplifies at tolerance 1.
    Polyline zig;
    zig.Add(20, 0);
    for (int k = 1; k <= 20; ++k)
        zig.Add(20 + 100 * k, k % 2 ? 1000 : -1000);
    zig.Add(0, 0);
    c.lines.push_back(zig);

    // Fits: the repeated point is dropped.
    ASSERT_EQ(c.Run(100, 1, 1), CICApproximate::ApproxDone);
    EXPECT_EQ(c.count, 3 + 21 - 1);
    EXPECT_EQ(c.result.last(), QPoint(0, 0));
    EXPECT_EQ(c.result.count(QPoint(0, 0)), 1);
    // Does not fit: the points stored so far repeat.
    ASSERT_EQ(c.Run(10, 1, 1), CICApproximate::ApproxDuplicatePoints);
}
