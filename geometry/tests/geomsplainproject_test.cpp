// Projection and length of the spline against the plain walk over every
// unit-step sample, which they must reproduce: the nearest-sample search
// skips spans that cannot come nearer, and the length walk moves from span
// to span instead of searching.

#include "geometry/geombounds.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/tests/splainfixture.h"
#include "geometry/tests/splaintable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <random>

namespace {

constexpr double kHit = 0.001 * kSplainGuideDistance;

// The projection as a walk over every sample: the nearest (the first of
// equal ones), then the chord to its nearer neighbour.
void WalkProject(const CICGeomSplain& s, double px, double py, double* fx, double* fy, double* ft)
{
    const std::vector<double>& c = s.GetCoefficients();
    const int n = c.size() >= 18 ? int(c.size() / 9) - 1 : 0;
    *fx = px;
    *fy = py;
    *ft = 0;
    if (n == 0)
        return;
    for (int i = 0; i < std::min(n, s.GetNodeCount()); ++i) {
        double x = 0, y = 0;
        s.GetNodeXY(i, &x, &y);
        if (ManhattanDistance2d(px, py, x, y) < kHit) {
            *fx = x;
            *fy = y;
            *ft = c[i];
            return;
        }
    }
    const double t0 = c[0], tn = c[n - 1];
    const double h = BoundedStep(t0, tn, kSplainParamStep);
    const int most = BoundedStepCount(t0, tn, h) + 1;
    double bt = t0, bx = 0, by = 0, bd = 0;
    bool any = false;
    for (int k = 0; k <= most; ++k) {
        const double t = t0 + k * h;
        if (!(t < tn + h))
            break;
        double x = 0, y = 0;
        s.GetPointAt(t, &x, &y);
        const double d = Distance2d(px, py, x, y);
        if (!any || d < bd) {
            any = true;
            bt = t;
            bx = x;
            by = y;
            bd = d;
        }
    }
    *fx = bx;
    *fy = by;
    *ft = bt;
    const bool hasLower = bt - h > t0;
    double upper = 0;
    bool hasUpper = true;
    if (bt + h < tn)
        upper = bt + h;
    else if (bt < tn - kGeomEqualEps)
        upper = tn;
    else
        hasUpper = false;
    if (!hasLower && !hasUpper)
        return;
    const double lower = bt - h;
    double lx = 0, ly = 0, ux = 0, uy = 0;
    if (hasLower)
        s.GetPointAt(lower, &lx, &ly);
    if (hasUpper)
        s.GetPointAt(upper, &ux, &uy);
    const bool useUpper = !hasLower || (hasUpper && Distance2d(px, py, ux, uy) < Distance2d(px, py, lx, ly));
    const double nt = useUpper ? upper : lower;
    const double nx = useUpper ? ux : lx, ny = useUpper ? uy : ly;
    const double cx = nx - bx, cy = ny - by;
    const double chord2 = cx * cx + cy * cy;
    if (chord2 > 0) {
        const double D = ((px - bx) * cx + (py - by) * cy) / chord2;
        if (D > 0 && D < 1) {
            *ft = bt + D * (nt - bt);
            s.GetPointAt(*ft, fx, fy);
        }
    }
}

double WalkLength(const CICGeomSplain& s, double t1, double t2)
{
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    const double steps = std::floor(kSplainParamStep * (hi - lo) + 0.5);
    if (std::isnan(steps) || std::isinf(hi - lo))
        return 0;
    const int k = steps >= 1 ? (steps < kMaxLineSamples ? int(steps) : kMaxLineSamples) : 1;
    double length = 0, ax = 0, ay = 0;
    s.GetPointAt(lo, &ax, &ay);
    for (int j = 1; j <= k; ++j) {
        double bx = 0, by = 0;
        s.GetPointAt(lo + j * (hi - lo) / k, &bx, &by);
        length += Distance2d(ax, ay, bx, by);
        ax = bx;
        ay = by;
    }
    return length;
}

// Splines of 2 to 40 nodes: waves, loops that come back on themselves,
// spirals, and curves whose samples lie at equal distance from a point
// (a circle about it), with points on, beside and far from them.
struct Case
{
    std::unique_ptr<CICGeomSplain> owned = std::make_unique<CICGeomSplain>();
    CICGeomSplain& spline = *owned;
    std::vector<CICGeomPoint> points;
};

std::list<Case> Cases()
{
    std::mt19937 rng(4747);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::list<Case> cases;
    for (int shape = 0; shape < 48; ++shape) {
        Case& c = cases.emplace_back();
        const int nodes = 2 + shape % 23;
        const double size = shape % 3 == 0 ? 40.0 : (shape % 3 == 1 ? 300.0 : 900.0);
        for (int i = 0; i < nodes; ++i) {
            double x = 0, y = 0;
            switch (shape % 4) {
            case 0: x = i * size / nodes; y = size * 0.2 * std::sin(i * 1.3 + shape); break;   // a wave
            case 1: x = size * std::cos(i * 5.5 / nodes); y = size * std::sin(i * 5.5 / nodes); break;   // near a full circle
            case 2: x = (size / nodes) * (1 + i) * std::cos(i * 0.9); y = (size / nodes) * (1 + i) * std::sin(i * 0.9); break;
            default: x = size * u(rng); y = size * u(rng); break;   // anywhere, crossing itself
            }
            c.spline.AddNode(CICGeomPoint(x, y), i % 5 == 3 ? SplainPointGuide : SplainPointNode);
        }
        c.spline.Rebuild(1);
        if (c.spline.GetNodeCount() < 2) {
            cases.pop_back();
            continue;
        }
        // The circle's centre is equally far from many samples.
        c.points.emplace_back(0.0, 0.0);
        for (int i = 0; i < c.spline.GetNodeCount(); ++i) {
            double x = 0, y = 0;
            c.spline.GetNodeXY(i, &x, &y);
            c.points.emplace_back(x + 0.004, y - 0.003);
            c.points.emplace_back(x + 30 * u(rng), y + 30 * u(rng));
        }
        const double end = c.spline.GetEndParam();
        for (int k = 0; k < 6; ++k) {
            double x = 0, y = 0;
            c.spline.GetPointAt(end * (k + 0.5) / 6, &x, &y);
            c.points.emplace_back(x, y);
            c.points.emplace_back(x + 15 * u(rng), y + 15 * u(rng));
            c.points.emplace_back(x + size * u(rng), y + size * u(rng));
        }
        c.points.emplace_back(1e7, -1e7);
    }
    return cases;
}

// Cases() with splines that keep no cells: a span of a thousandth beside
// long ones, at the start and in the middle.
std::list<Case> CasesWithoutCells()
{
    std::list<Case> cases = Cases();
    Fill(cases.emplace_back().spline, {{0, 0}, {0.001, 0}, {3000, 0}, {3000, 500}, {2500, 900}});
    cases.back().spline.Rebuild(0);
    Fill(cases.emplace_back().spline, {{0, 0}, {500, 0}, {500.0005, 0.0002}, {900, 300}, {1200, -100}});
    cases.back().spline.Rebuild(0);
    return cases;
}

} // namespace

TEST(GeomSplainProject, SameFootAndParameterAsTheWalkOverEverySample)
{
    int compared = 0;
    for (const Case& c : Cases()) {
        for (const CICGeomPoint& p : c.points) {
            double wx = 0, wy = 0, wt = 0;
            WalkProject(c.spline, p.x, p.y, &wx, &wy, &wt);
            CICGeomPoint foot;
            double t = 0;
            c.spline.Project(&p, &foot, &t);
            ASSERT_NEAR(t, wt, 1e-9) << compared;
            ASSERT_NEAR(foot.x, wx, 1e-9) << compared;
            ASSERT_NEAR(foot.y, wy, 1e-9) << compared;
            ++compared;
        }
    }
    EXPECT_GE(compared, 2000);
}

TEST(GeomSplainProject, EqualDistancesKeepTheFirstSample)
{
    // Nodes on a circle about the origin: many samples lie at one distance
    // from the centre, and the walk keeps the first.
    CICGeomSplain circle;
    for (int a = 0; a <= 300; a += 30)
        circle.AddNode(CICGeomPoint(500 * CosDeg(a), 500 * SinDeg(a)), SplainPointNode);
    circle.Rebuild(1);
    const CICGeomPoint centre(0, 0);
    double wx = 0, wy = 0, wt = 0;
    WalkProject(circle, 0, 0, &wx, &wy, &wt);
    double t = 0;
    CICGeomPoint foot;
    circle.Project(&centre, &foot, &t);
    EXPECT_EQ(t, wt);
    EXPECT_EQ(foot.x, wx);
    EXPECT_EQ(foot.y, wy);
}

TEST(GeomSplainProject, LengthIsTheWalksSum)
{
    for (const Case& c : Cases()) {
        const double end = c.spline.GetEndParam();
        for (const auto& [a, b] : {std::pair{0.0, end}, {end * 0.3, end * 0.8}, {-25.0, end + 40}, {end, 0.0},
                                   {end * 0.5, end * 0.5 + 0.4}}) {
            EXPECT_EQ(c.spline.GetLength(a, b), WalkLength(c.spline, a, b));
        }
    }
}

TEST(GeomSplainProject, PointAtIsTheTablesCubic)
{
    std::list<Case> cases = Cases();
    // Kept close nodes: a span of a thousandth beside long ones, more
    // cells than a spline keeps.
    Case& close = cases.emplace_back();
    Fill(close.spline, {{0, 0}, {0.001, 0}, {3000, 0}, {3000, 500}, {2500, 900}});
    close.spline.Rebuild(0);
    int compared = 0;
    for (const Case& c : cases) {
        const std::vector<double>& coef = c.spline.GetCoefficients();
        const int n = int(coef.size() / 9) - 1;
        const double end = coef[size_t(n - 1)];
        std::vector<double> ts = {-30.0, -1e-9, 0.0, end, end + 1e-9, end + 55.0};
        for (int i = 0; i < n; ++i)   // at, just before and just after each node
            ts.insert(ts.end(), {coef[size_t(i)], std::nextafter(coef[size_t(i)], -1e300),
                                 std::nextafter(coef[size_t(i)], 1e300)});
        for (int k = 0; k <= 997; ++k)
            ts.push_back(end * k / 997.0);
        for (double t : ts) {
            double x = 0, y = 0, wx = 0, wy = 0;
            c.spline.GetPointAt(t, &x, &y);
            TablePointAt(c.spline, t, &wx, &wy);
            ASSERT_NEAR(x, wx, 1e-6) << compared << " t=" << t;
            ASSERT_NEAR(y, wy, 1e-6) << compared << " t=" << t;
            ++compared;
        }
    }
    EXPECT_GE(compared, 40000);
}

// Past the ends the line goes on straight, and a walk follows the spans:
// the very bits of the table's own continuation and of GetPointAt, with
// and without cells, for walks that go back as well.
TEST(GeomSplainProject, ContinuationsAndWalksGiveTheTablesBits)
{
    int compared = 0;
    for (const Case& c : CasesWithoutCells()) {
        const CICGeomSplain& s = c.spline;
        const double end = s.GetCoefficients()[size_t(s.GetCoefficients().size() / 9 - 2)];
        for (double t : {-1e6, -30.0, -1e-9, end + 1e-9, end + 55.0, end * 3 + 1}) {
            double x = 0, y = 0, wx = 0, wy = 0;
            s.GetPointAt(t, &x, &y);
            TablePointAt(s, t, &wx, &wy);
            ASSERT_EQ(x, wx) << compared << " t=" << t;
            ASSERT_EQ(y, wy) << compared << " t=" << t;
            ++compared;
        }
        int span = 1;
        std::vector<double> ts;
        for (double t = -25; t < end + 25; t += end / 337 + 0.01)
            ts.push_back(t);
        ts.insert(ts.end(), {end * 0.5, end * 0.25, -3.0, end});   // back, then on
        for (double t : ts) {
            double x = 0, y = 0, wx = 0, wy = 0;
            s.WalkPointAt(t, span, &x, &y);
            s.GetPointAt(t, &wx, &wy);
            ASSERT_EQ(x, wx) << compared << " t=" << t;
            ASSERT_EQ(y, wy) << compared << " t=" << t;
            ++compared;
        }
    }
    EXPECT_GE(compared, 15000);
}
