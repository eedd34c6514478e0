// Crossings of lines of every pair of kinds, the nearest crossing, a line
// divided at other lines, and the pieces of a line inside a band.

#include "geometry/geomarch.h"
#include "geometry/geombounds.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/tests/splainfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kSin60 = 8.660254037844386;

void Circle(CICGeomArch& a, double x, double y, double r, double start = 0, double end = kGeomPi / 2)
{
    a.SetCentre(x, y);
    a.SetRadius(r);
    a.SetStartParam(start);
    a.SetEndParam(end);
}

// The unbounded line through two points.
struct Unbounded : CICGeomSegment
{
    Unbounded(double x1_, double y1_, double x2_, double y2_) : CICGeomSegment(x1_, y1_, x2_, y2_) { SetBounded(0); }
};

// A zigzag that crosses the x axis six times, once between each two nodes.
void Zigzag(CICGeomSplain& s)
{
    Fill(s, {{0, 10}, {100, -10}, {200, 10}, {300, -10}, {400, 10}, {500, -10}, {600, 10}});
    s.Rebuild(1);
}

double DistanceToLine(const CICGeomLine& line, const CICGeomPoint& p)
{
    CICGeomPoint foot;
    line.Project(&p, &foot, nullptr);
    return Distance2dPlain(p.x, p.y, foot.x, foot.y);
}

// The crossings of a straight line with a spline's chords, walked one by
// one as the parameter steps along the spline.
std::vector<CICGeomPoint> ChordCrossings(const CICGeomSegment& a, const CICGeomSplain& s)
{
    std::vector<CICGeomPoint> out;
    const double start = s.GetStartParam(), end = s.GetEndParam();
    const double step = BoundedStep(start, end, s.GetParamStep());
    const int most = BoundedStepCount(start, end, step);
    double ax = 0, ay = 0;
    s.GetPointAt(start, &ax, &ay);
    for (int k = 0; k <= most; ++k) {
        const double t = start + double(k) * step;
        if (t > end)
            break;
        double bx = 0, by = 0;
        s.GetPointAt(t + step, &bx, &by);
        double p = 0, u = 0;
        const int r = IntersectSegments(kGeomSolverEps, a.x1, a.y1, a.x2, a.y2, ax, ay, bx, by, &p, &u, nullptr,
                                        nullptr);
        if (a.IsBounded() ? r == 1 : (r >= 0 && u >= 0 && u <= 1))
            out.emplace_back(a.x1 + p * (a.x2 - a.x1), a.y1 + p * (a.y2 - a.y1));
        ax = bx;
        ay = by;
    }
    return out;
}

} // namespace

TEST(GeomIntersect, StraightLinesMeetAsUnboundedLines)
{
    // The segments do not reach each other; their lines cross at (20, 0).
    CICGeomSegment a(0, 0, 10, 0), b(20, -5, 20, 5);
    CICGeomPoint points[2];
    double params[2] = {};
    ASSERT_EQ(a.Intersect(&b, 2, points, params), 1);
    EXPECT_NEAR(points[0].x, 20, 1e-9);
    EXPECT_NEAR(points[0].y, 0, 1e-9);
    EXPECT_NEAR(params[0], 20, 1e-9);   // fraction 2 of a's length 10
    // Seen from b, the parameter is b's own: the crossing lies at its middle.
    ASSERT_EQ(b.Intersect(&a, 2, points, params), 1);
    EXPECT_NEAR(params[0], 5, 1e-9);

    CICGeomSegment parallel(0, 5, 10, 5);
    EXPECT_EQ(a.Intersect(&parallel, 2, points, params), 0);
}

TEST(GeomIntersect, SegmentAgainstArcMeetsTheWholeCircle)
{
    // Neither the segment's ends nor the arc's angles limit the crossings.
    CICGeomSegment seg(-20, 0, -15, 0);
    CICGeomArch arc;
    Circle(arc, 0, 0, 10, 0, kGeomPi / 2);
    CICGeomPoint points[2];
    double params[2] = {};
    ASSERT_EQ(seg.Intersect(&arc, 2, points, params), 2);
    EXPECT_NEAR(points[0].x, -10, 1e-9);
    EXPECT_NEAR(points[0].y, 0, 1e-9);
    EXPECT_NEAR(points[1].x, 10, 1e-9);
    EXPECT_NEAR(points[1].y, 0, 1e-9);
    EXPECT_NEAR(params[0], 10, 1e-9);   // fraction 2 times the length 5
    EXPECT_NEAR(params[1], 30, 1e-9);
    // From an arc: its angles of the two points (projected; a circle of
    // radius 10 lies within the near distance of its centre).
    CICGeomArch big;
    Circle(big, 0, 0, 100, 0, kGeomPi / 2);
    ASSERT_EQ(big.Intersect(&seg, 2, points, params), 2);
    EXPECT_NEAR(points[0].x, -100, 1e-9);
    EXPECT_NEAR(params[0], kGeomPi, 1e-9);
    EXPECT_NEAR(params[1], 0, 1e-9);

    CICGeomSegment away(-20, 20, 20, 20);
    EXPECT_EQ(away.Intersect(&arc, 2, points, nullptr), 0);
}

TEST(GeomIntersect, ArcsMeetAtTheirCircles)
{
    CICGeomArch a, b;
    Circle(a, 0, 0, 10);
    Circle(b, 10, 0, 10);
    CICGeomPoint points[2];
    double params[2] = {};
    ASSERT_EQ(a.Intersect(&b, 2, points, params), 2);
    EXPECT_NEAR(points[0].x, 5, 1e-9);
    EXPECT_NEAR(std::fabs(points[0].y), kSin60, 1e-9);
    EXPECT_NEAR(points[1].x, 5, 1e-9);
    EXPECT_NEAR(points[0].y, -points[1].y, 1e-9);
    for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(params[k], std::atan2(points[k].y, points[k].x), 1e-9) << k;

    // The nearest of the two to (4, 9).
    const CICGeomPoint reference(4, 9);
    CICGeomPoint nearest;
    ASSERT_EQ(a.IntersectNearest(&b, &nearest, 0, &reference), 1);
    EXPECT_NEAR(nearest.x, 5, 1e-9);
    EXPECT_NEAR(nearest.y, kSin60, 1e-9);

    CICGeomArch inside;
    Circle(inside, 5, 0, 2);
    EXPECT_EQ(a.Intersect(&inside, 2, points, params), 0);
    EXPECT_EQ(a.IntersectNearest(&inside, &nearest, 0, &reference), 0);
}

TEST(GeomIntersect, SampledCrossingsKeepOneSlotForTheLast)
{
    CICGeomSplain s;
    Zigzag(s);
    const Unbounded axis(0, 0, 1, 0);
    CICGeomPoint points[10];
    double params[10] = {};
    ASSERT_EQ(s.Intersect(&axis, 10, points, params), 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(points[k].y, 0, 1e-9) << k;
        EXPECT_LT(DistanceToLine(s, points[k]), 0.05) << k;
        EXPECT_GT(points[k].x, 100 * k) << k;
        EXPECT_LT(points[k].x, 100 * (k + 1)) << k;
        // On the spline the parameter is the crossing's projection.
        CICGeomPoint at;
        s.GetPoint(params[k], &at);
        EXPECT_NEAR(at.x, points[k].x, 0.5) << k;
    }
    // Six crossings and room for five: four reported, the last slot holds
    // the sixth.
    CICGeomPoint five[5];
    ASSERT_EQ(s.Intersect(&axis, 5, five, nullptr), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(five[k].x, points[k].x, 1e-9) << k;
    EXPECT_NEAR(five[4].x, points[5].x, 1e-9);
    // The same from the straight line's side, with its parameters.
    ASSERT_EQ(axis.Intersect(&s, 10, points, params), 6);
    EXPECT_NEAR(params[0], points[0].x, 1e-9);

    // A bounded segment counts only the crossings on it.
    CICGeomSegment part(0, 0, 260, 0);
    EXPECT_EQ(part.Intersect(&s, 10, points, params), 3);
}

TEST(GeomIntersect, CrossingOnAChordJoint)
{
    // A straight spline from (0, -50) to (0, 50): the x axis passes exactly
    // through the joint of its chords at t = 50.
    CICGeomSplain s;
    Fill(s, {{0, -50}, {0, 50}});
    s.Rebuild(1);
    CICGeomSegment bounded(-10, 0, 10, 0);
    const Unbounded unbounded(-10, 0, 10, 0);
    CICGeomPoint points[4];
    EXPECT_EQ(bounded.Intersect(&s, 4, points, nullptr), 1);
    EXPECT_EQ(unbounded.Intersect(&s, 4, points, nullptr), 2);
}

TEST(GeomIntersect, ArcAgainstSpline)
{
    CICGeomSplain s;
    Zigzag(s);
    CICGeomArch arc;
    Circle(arc, 300, 0, 60);
    CICGeomPoint points[5];
    double params[5] = {};
    // The zigzag passes the circle twice, near x = 240 and x = 360.
    ASSERT_EQ(arc.Intersect(&s, 5, points, params), 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(Distance2dPlain(points[k].x, points[k].y, 300, 0), 60, 0.01) << k;
        EXPECT_LT(DistanceToLine(s, points[k]), 0.05) << k;
    }
    EXPECT_NEAR(points[0].x, 240, 2);
    EXPECT_NEAR(points[1].x, 360, 2);
    // The arc's parameters are the angles of the points.
    EXPECT_NEAR(params[1], NormalizeAngle(std::atan2(points[1].y, points[1].x - 300)), 1e-6);
}

TEST(GeomIntersect, SplinesThroughCoarseGridAndRefinement)
{
    // Mirror images in y = 25: they cross where the first reaches y = 25.
    CICGeomSplain a, b;
    Fill(a, {{0, 0}, {100, 50}, {200, 0}});
    Fill(b, {{0, 50}, {100, 0}, {200, 50}});
    a.Rebuild(1);
    b.Rebuild(1);
    CICGeomPoint points[5];
    double params[5] = {};
    const int count = a.Intersect(&b, 5, points, params);
    ASSERT_EQ(count, 2);
    for (int k = 0; k < count; ++k) {
        EXPECT_NEAR(points[k].y, 25, 0.05) << k;
        EXPECT_LT(DistanceToLine(a, points[k]), 0.05) << k;
        EXPECT_LT(DistanceToLine(b, points[k]), 0.05) << k;
        double t = 0;
        a.Project(&points[k], nullptr, &t);
        EXPECT_NEAR(params[k], t, 1e-9) << k;
    }
    EXPECT_NEAR(points[0].x + points[1].x, 200, 0.1);

    // Apart: nothing.
    b.Move(0, 100);
    EXPECT_EQ(a.Intersect(&b, 5, points, params), 0);
}

TEST(GeomIntersect, PairsWithoutCrossings)
{
    CICGeomSegment seg(0, 0, 10, 0);
    const CICGeomPoint point(5, 0);
    CICGeomPoint points[2];
    EXPECT_EQ(seg.Intersect(&point, 2, points, nullptr), 0);
    // A spline without a parameter range.
    CICGeomSplain single;
    Fill(single, {{5, -5}});
    single.Rebuild(1);
    EXPECT_EQ(seg.Intersect(&single, 2, points, nullptr), 0);
    EXPECT_EQ(single.Intersect(&seg, 2, points, nullptr), 0);
}

TEST(GeomIntersect, CollectIntersectionsInTheOrderOfTravel)
{
    CICGeomSegment line(0, 0, 100, 0);
    CICGeomSegment at70(70, -10, 70, 10), at30(30, -10, 30, 10);
    // Its line crosses at x = 50, but the segment does not reach y = 0.
    CICGeomSegment short50(50, 5, 50, 20);
    const CICGeomLine* lines[] = {&at70, &short50, &at30};
    struct Case
    {
        double minDistance;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {0, {0, 30, 70, 100}},
        {40, {0, 70, 100}},   // x = 30 lies within 40 of the start point
    };
    for (const Case& c : cases) {
        CICGeomPoint points[10];
        double params[10] = {};
        const int n = line.CollectIntersections(3, lines, 10, points, params, c.minDistance);
        ASSERT_EQ(n, int(c.xs.size())) << c.minDistance;
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(points[k].x, c.xs[k], 1e-9) << c.minDistance << " " << k;
            EXPECT_NEAR(points[k].y, 0, 1e-9);
            EXPECT_NEAR(params[k], c.xs[k], 1e-9);
        }
    }

    // A reversed line lists them the other way; a full array keeps room
    // for the end point.
    CICGeomSplain back;
    Fill(back, {{100, 0}, {0, 0}});
    back.Rebuild(1);
    CICGeomPoint points[3];
    double params[3] = {};
    ASSERT_EQ(back.CollectIntersections(3, lines, 3, points, params, 0), 3);
    EXPECT_NEAR(points[1].x, 70, 0.01);
    EXPECT_NEAR(points[2].x, 0, 1e-9);
    EXPECT_EQ(back.CollectIntersections(3, lines, 1, points, params, 0), 0);   // no room for the ends
    CICGeomPoint all[10];
    double allParams[10] = {};
    ASSERT_EQ(back.CollectIntersections(3, lines, 10, all, allParams, 0), 4);
    EXPECT_NEAR(all[1].x, 70, 0.01);
    EXPECT_NEAR(all[2].x, 30, 0.01);
    EXPECT_NEAR(allParams[1], 30, 0.01);
}

TEST(GeomIntersect, SplitByBandCutsTheMiddlePieces)
{
    CICGeomSegment seg(0, 0, 100, 0);
    CICGeomObjectArray out;
    seg.SplitByBand(0, 20, 50, &out);
    ASSERT_EQ(out.size(), 1u);
    const auto* piece = dynamic_cast<const CICGeomSegment*>(out[0].get());
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->x1, 20, 1e-9);
    EXPECT_NEAR(piece->y1, 0, 1e-9);
    EXPECT_NEAR(piece->x2, 50, 1e-9);
    EXPECT_NEAR(piece->GetEndParam(), 30, 1e-9);

    // Wholly inside: a copy of the whole segment.
    out.clear();
    CICGeomSegment inside(25, -100, 40, 100);
    inside.SplitByBand(0, 20, 50, &out);
    ASSERT_EQ(out.size(), 1u);
    const auto* copy = dynamic_cast<const CICGeomSegment*>(out[0].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Compare(&inside, 1e-9), 2);

    // A spline across a band of y gives a spline piece from border to border.
    out.clear();
    CICGeomSplain diagonal;
    Fill(diagonal, {{0, 0}, {100, 100}});
    diagonal.Rebuild(1);
    diagonal.SplitByBand(1, 20, 50, &out);
    ASSERT_EQ(out.size(), 1u);
    const auto* s = dynamic_cast<const CICGeomSplain*>(out[0].get());
    ASSERT_NE(s, nullptr);
    CICGeomPoint p;
    s->GetStartPoint(&p);
    EXPECT_NEAR(p.y, 20, 0.01);
    s->GetEndPoint(&p);
    EXPECT_NEAR(p.y, 50, 0.01);
}

// A straight line against a spline finds every chord it crosses and no
// other, to the bit, though the chords far from the line are passed over:
// lines through nodes and chord joints, grazing a crest, far away, along
// the spline, on splines with long spans (thousands of chords) and with
// spans too short for cells.
TEST(GeomIntersect, StraightAgainstSplineFindsEveryChordCrossing)
{
    std::vector<std::unique_ptr<CICGeomSplain>> splines;
    auto add = [&](const std::vector<SplainTestNode>& nodes) {
        splines.push_back(std::make_unique<CICGeomSplain>());
        Fill(*splines.back(), nodes);
        splines.back()->Rebuild(0);
    };
    add({{0, 10}, {100, -10}, {200, 10}, {300, -10}, {400, 10}, {500, -10}, {600, 10}});
    add({{0, 0}, {900, 300}, {1400, -200}, {1500, 600}});
    add({{0, 0}, {0.001, 0}, {3000, 0}, {3000, 500}, {2500, 900}});
    add({{0, 0}, {400, 0}, {400, 400}, {0, 400}, {10, 20}});
    // Spans of thousands of chords: their runs are halved many times.
    add({{0, 0}, {12000, 20000}, {24000, -3000}, {30000, 500}});
    std::mt19937 rng(47);
    std::uniform_real_distribution<double> u(-500.0, 3500.0);
    int compared = 0, crossings = 0;
    for (const auto& owned : splines) {
        const CICGeomSplain& s = *owned;
        struct Ends
        {
            double x1, y1, x2, y2;
        };
        std::vector<Ends> lines = {{-50, 0, 700, 0}, {100, -10, 100, 40}, {0, 10, 600, 10}, {-1e5, 1e5, 1e5, 1e5 + 1},
                                   {0, 0, 1, 1e-9}};
        for (int i = 0; i < s.GetNodeCount(); ++i) {   // through each node, both ways
            double x = 0, y = 0;
            s.GetNodeXY(i, &x, &y);
            lines.push_back({x - 300, y - 7, x + 300, y + 7});
            lines.push_back({x, y - 500, x, y + 500});
        }
        for (int i = 0; i < 40; ++i) {
            const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
            lines.push_back({x1, y1, x2, y2});
        }
        for (const Ends& e : lines) {
            for (const int bounded : {1, 0}) {
                CICGeomSegment line(e.x1, e.y1, e.x2, e.y2);
                line.SetBounded(bounded);
                const std::vector<CICGeomPoint> want = ChordCrossings(line, s);
                CICGeomPoint points[64];
                const int count = line.Intersect(&s, 64, points, nullptr);
                ASSERT_EQ(size_t(count), std::min<size_t>(want.size(), 63)) << compared;
                for (int k = 0; k < count; ++k) {
                    ASSERT_EQ(points[k].x, want[size_t(k)].x) << compared << " " << k;
                    ASSERT_EQ(points[k].y, want[size_t(k)].y) << compared << " " << k;
                }
                crossings += count;
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 400);
    EXPECT_GE(crossings, 200);
}
