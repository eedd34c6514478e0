// The spline as a line: measuring, projecting, walking, tangents, cutting,
// extending, sampling, comparing and the node transforms.

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/tests/splainfixture.h"
#include "geometry/tests/splaintable.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"
#include "geometry/drawvector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using NodeList = std::vector<std::pair<double, double>>;

// Nodes on the circle of radius r about the origin at the given degrees.
void CircleSplain(CICGeomSplain& s, double r, double fromDeg, double toDeg, double stepDeg)
{
    s.Clear();
    for (double a = fromDeg; a <= toDeg + 1e-9; a += stepDeg)
        s.AddNode(CICGeomPoint(r * CosDeg(a), r * SinDeg(a)), SplainPointNode);
    s.Rebuild(1);
}

// Six ordinary nodes 100 apart on the x axis: the curve is the axis itself,
// and the parameter is x.
void Straight(CICGeomSplain& s)
{
    Fill(s, {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}});
    s.Rebuild(1);
}

const std::vector<SplainTestNode> kWavy = {{0, 0}, {100, 80}, {250, -40}, {330, 60, SplainPointGuide}, {500, 0}};

void Wavy(CICGeomSplain& s)
{
    Fill(s, kWavy);
    s.Rebuild(1);
}

} // namespace

TEST(GeomSplainOps, LengthSumsUnitChords)
{
    CICGeomSplain two;
    Fill(two, {{10, 20}, {40, 60}});
    two.Rebuild(1);
    EXPECT_NEAR(two.GetLength(0, two.GetEndParam()), 50, 1e-9);

    CICGeomSplain w;
    Wavy(w);
    EXPECT_EQ(w.GetLength(30, 400), w.GetLength(400, 30));
    EXPECT_GT(w.GetLength(0, w.GetEndParam()), w.GetEndParam());   // the curve bulges beyond its chords
    EXPECT_EQ(w.GetLength(7, 7), 0);

    // Close to the arc it follows: a quarter of radius 1000 is 1570.8.
    CICGeomSplain quarter;
    CircleSplain(quarter, 1000, 0, 90, 10);
    EXPECT_NEAR(quarter.GetLength(0, quarter.GetEndParam()), 1000 * kGeomPi / 2, 0.5);
}

// The length is the plain sum of the unit chords, chord after chord, to
// the last bit: ranges of one chord, of an odd count and of several blocks,
// past both ends, on a dense spline whose chords fall below the smallest
// distance, and on one of two nodes.
TEST(GeomSplainOps, LengthIsThePlainChordSumBitForBit)
{
    auto plain = [](const CICGeomSplain& s, double t1, double t2) {
        const double lo = std::min(t1, t2), hi = std::max(t1, t2);
        const double steps = std::floor(hi - lo + 0.5);
        const int k = steps >= 1 ? int(steps) : 1;
        double ax = 0, ay = 0, length = 0;
        TablePointAt(s, lo, &ax, &ay);
        for (int j = 1; j <= k; ++j) {
            double bx = 0, by = 0;
            TablePointAt(s, lo + j * (hi - lo) / k, &bx, &by);
            length += Distance2d(ax, ay, bx, by);
            ax = bx;
            ay = by;
        }
        return length;
    };
    CICGeomSplain wavy, quarter, dense, two;
    Wavy(wavy);
    CircleSplain(quarter, 1000, 0, 90, 10);
    Fill(dense, {{0, 0}, {0.00002, 0.00001}, {0.00005, 0}, {0.00007, 0.00003}});
    dense.Rebuild(1);
    Fill(two, {{10, 20}, {40, 60}});
    two.Rebuild(1);
    const struct
    {
        const CICGeomSplain* s;
        double t1, t2;
    } cases[] = {
        {&wavy, 0, wavy.GetEndParam()}, {&wavy, 30.25, 31}, {&wavy, 12.5, 141.75}, {&wavy, -40, 20},
        {&wavy, 400, wavy.GetEndParam() + 33.3}, {&quarter, 0, quarter.GetEndParam()},
        {&quarter, 1.1, 1.1 + 128}, {&quarter, 3, 3 + 257}, {&dense, 0, 700}, {&dense, 0, 0.00004}, {&two, -5, 60},
    };
    for (const auto& c : cases) {
        const double got = c.s->GetLength(c.t1, c.t2);
        const double want = plain(*c.s, c.t1, c.t2);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c.t1 << ".." << c.t2 << ": " << got << " " << want;
    }
}

TEST(GeomSplainOps, Projection)
{
    CICGeomSplain w;
    Wavy(w);
    CICGeomPoint foot;
    double t = -1;
    // Within 0.015 (|dx| + |dy|) of a node: the node with its exact parameter.
    const CICGeomPoint nearNode(250.007, -40.007);
    w.Project(&nearNode, &foot, &t);
    EXPECT_EQ(foot.x, 250);
    EXPECT_EQ(foot.y, -40);
    EXPECT_EQ(t, w.GetNodeParam(2));

    // Beside a long straight two-node line: the exact foot.
    CICGeomSplain line;
    Fill(line, {{0, 0}, {1000.5, 0}});
    line.Rebuild(1);
    const CICGeomPoint beside(437.3, 55);
    line.Project(&beside, &foot, &t);
    EXPECT_NEAR(foot.x, 437.3, 1e-9);
    EXPECT_NEAR(foot.y, 0, 1e-9);
    EXPECT_NEAR(t, 437.3, 1e-9);
    EXPECT_NEAR(line.SideOfPoint(&beside), 55, 1e-9);
    const CICGeomPoint below(437.3, -55);
    EXPECT_NEAR(line.SideOfPoint(&below), 55, 1e-9);   // no sign

    // Far beyond the last node: at most one step past it, on the continuation.
    const CICGeomPoint far(5000, 0);
    line.Project(&far, &foot, &t);
    EXPECT_EQ(t, 1001);
    EXPECT_NEAR(foot.x, 1001, 1e-9);

    // On a curve the foot is the nearest point: the offset is normal to it.
    CICGeomSplain quarter;
    CircleSplain(quarter, 1000, 0, 90, 10);
    const CICGeomPoint outside(1100 * CosDeg(33), 1100 * SinDeg(33));
    quarter.Project(&outside, &foot, &t);
    double dx = 0, dy = 0;
    quarter.GetUnitTangent(t, &dx, &dy);
    EXPECT_NEAR(((outside.x - foot.x) * dx + (outside.y - foot.y) * dy), 0, 0.05);
    EXPECT_NEAR(std::atan2(foot.y, foot.x), 33 * kGeomPi / 180, 1e-4);

    // No nodes: the point itself at 0; either output may be null.
    CICGeomSplain empty;
    empty.Project(&outside, &foot, &t);
    EXPECT_EQ(foot.x, outside.x);
    EXPECT_EQ(t, 0);
    w.Project(&outside, nullptr, nullptr);
}

TEST(GeomSplainOps, WalkingAlongTheCurve)
{
    CICGeomSplain line;
    Fill(line, {{0, 0}, {30, 40}});
    line.Rebuild(1);
    CICGeomPoint out;
    const CICGeomPoint start(0, 0);
    line.PointAtDistanceFrom(&start, -10, &out);   // before node 0, on the extended line
    EXPECT_NEAR(out.x, -6, 1e-9);
    EXPECT_NEAR(out.y, -8, 1e-9);
    line.PointAtDistanceFrom(&start, 80, &out);   // past the end
    EXPECT_NEAR(out.x, 48, 1e-9);
    EXPECT_NEAR(out.y, 64, 1e-9);
    line.PointAtDistanceFrom(&start, 0, &out);
    EXPECT_NEAR(out.x, 0, 1e-12);

    // Along a curve the walked distance is the length between the points.
    CICGeomSplain quarter;
    CircleSplain(quarter, 1000, 0, 90, 10);
    const CICGeomPoint from(1000, 0);
    quarter.PointAtDistanceFrom(&from, 500, &out);
    double t = 0;
    quarter.Project(&out, nullptr, &t);
    EXPECT_NEAR(quarter.GetLength(0, t), 500, 0.1);
    EXPECT_NEAR(std::hypot(out.x, out.y), 1000, 0.1);

    // A distance that is no number returns the foot instead of walking for ever.
    quarter.PointAtDistanceFrom(&from, std::numeric_limits<double>::quiet_NaN(), &out);
    EXPECT_EQ(out.x, 1000);
    quarter.PointAtDistanceFrom(&from, std::numeric_limits<double>::infinity(), &out);
    EXPECT_EQ(out.x, 1000);
}

TEST(GeomSplainOps, NormalPointsLeftOfTheDirection)
{
    CICGeomSplain s;
    Straight(s);
    const CICGeomPoint p(250, 0);
    CICGeomSegment normal;
    s.MakePerpendicular(&p, &normal);
    EXPECT_EQ(normal.IsBounded(), 0);
    EXPECT_EQ(normal.x1, 250);
    EXPECT_EQ(normal.y1, 0);
    EXPECT_NEAR(normal.x2, 250, 1e-9);
    EXPECT_GT(normal.y2, 0);
    CICGeomPoint q;
    s.PointAlongNormal(p, 10, &q);
    EXPECT_NEAR(q.x, 250, 1e-9);
    EXPECT_NEAR(q.y, 10, 1e-9);
}

TEST(GeomSplainOps, TangentFromAPointFromEitherEnd)
{
    // Upper half circle of radius 500 from 20 to 160 degrees; tangents from
    // (0, 1000) touch near 30 and 150 degrees, in the first and the last
    // span (the natural ends flatten the curve there a little).
    CICGeomSplain arc;
    CircleSplain(arc, 500, 20, 160, 20);
    const CICGeomPoint a(0, 1000);
    CICGeomSegment out;
    // The segment from a runs along the curve's tangent at its end.
    auto expectTouching = [&](const char* what) {
        const CICGeomPoint touch(out.x2, out.y2);
        double t = 0;
        arc.Project(&touch, nullptr, &t);
        double dx = 0, dy = 0;
        arc.GetUnitTangent(t, &dx, &dy);
        const double length = std::hypot(out.x2 - out.x1, out.y2 - out.y1);
        EXPECT_NEAR(((out.x2 - out.x1) * dy - (out.y2 - out.y1) * dx) / length, 0, 2e-3) << what;
        return t;
    };
    arc.MakeTangent(&a, &out, 1);
    EXPECT_EQ(out.x1, 0);
    EXPECT_EQ(out.y1, 1000);
    EXPECT_NEAR(out.x2, 500 * CosDeg(30), 10);
    EXPECT_NEAR(out.y2, 500 * SinDeg(30), 10);
    EXPECT_LT(expectTouching("from the start"), arc.GetNodeParam(1));
    arc.MakeTangent(&a, &out, -1);
    EXPECT_NEAR(out.x2, 500 * CosDeg(150), 10);
    EXPECT_GT(expectTouching("from the end"), arc.GetNodeParam(arc.GetNodeCount() - 2));
    EXPECT_NEAR(out.GetEndParam(), out.GetLength(), 1e-9);   // a complete segment

    // The tangency function vanishes where the line touches.
    double t = 0, residual = 1;
    arc.FindTangencyInSpan(0, &t, a, &residual, 1);
    EXPECT_LT(residual, 1e-4);
    EXPECT_LT(std::fabs(arc.TangencyFunction(0, t, a)), 1e-4);
    EXPECT_THROW(arc.TangencyFunction(arc.GetNodeCount() - 1, 0, a), CInvalidArgException);

    // So far off that |F| < 0.0001 is below the precision of the parameter:
    // the bisection stops when its interval no longer shrinks.
    const CICGeomPoint distant(1e15, 0);
    arc.FindTangencyInSpan(3, &t, distant, &residual, 1);   // the span over the top
    EXPECT_GE(residual, 1e-4);
    EXPECT_NEAR(At(arc, t).first, 0, 0.5);
    arc.MakeTangent(&distant, &out, 1);
    EXPECT_NEAR(out.x2, 0, 0.5);
    EXPECT_NEAR(out.y2, 500, 0.5);
    arc.MakeTangent(&distant, &out, -1);
    EXPECT_NEAR(out.x2, 0, 0.5);
}

TEST(GeomSplainOps, CuttingPutsGuideNodesBesideTheCutPoints)
{
    CICGeomSplain s;
    Straight(s);
    s.CutByParams(405, 150);
    // End, guide 15 in, the old nodes kept (400 lies within 12 of the
    // cut point), guide 15 before the other end, end.
    ExpectNodesNear(s, {{150, 0}, {165, 0}, {200, 0}, {300, 0}, {390, 0}, {405, 0}}, 1e-9);
    EXPECT_EQ(Types(s), (std::vector<eICGeomSplainPointType>{SplainPointNode, SplainPointGuide, SplainPointNode,
                                                              SplainPointNode, SplainPointGuide, SplainPointNode}));
    EXPECT_EQ(s.GetStartParam(), 0);
    EXPECT_NEAR(s.GetEndParam(), 255, 1e-9);

    // Cutting again: the old guide next to the new cut point goes.
    s.CutByParams(0.5, 250);
    ExpectNodesNear(s, {{150.5, 0}, {165.5, 0}, {200, 0}, {300, 0}, {385, 0}, {400, 0}}, 1e-9);
    EXPECT_EQ(Types(s)[1], SplainPointGuide);
    EXPECT_EQ(Types(s)[2], SplainPointNode);

    // The line's own ends change nothing.
    CICGeomSplain same;
    same.CopyFrom(&s);
    same.CutByParams(same.GetEndParam() + 0.00005, -0.00005);
    EXPECT_EQ(same.IsEqual(&s), 1);
    const CICGeomPoint a(150.5, 0), b(400, 0);
    same.CutByPoints(&b, &a);
    EXPECT_EQ(Nodes(same), Nodes(s));

    // By points: the projections, in either order.
    CICGeomSplain w;
    Wavy(w);
    CICGeomSplain byParams;
    byParams.CopyFrom(&w);
    CICGeomPoint p1, p2;
    w.GetPoint(60, &p1);
    w.GetPoint(300, &p2);
    w.CutByPoints(&p2, &p1);
    byParams.CutByParams(60, 300);
    EXPECT_EQ(Nodes(w).front(), Nodes(byParams).front());
    ExpectNodesNear(w, Nodes(byParams), 1e-6);
    EXPECT_NEAR(Nodes(w).front().first, p1.x, 1e-6);
    EXPECT_NEAR(Nodes(w).back().second, p2.y, 1e-6);
    CICGeomPoint guide;
    w.GetNode(1, &guide, nullptr, nullptr);
    EXPECT_NEAR(guide.DistanceTo(p1), 15, 0.1);

    // An empty spline has nothing to cut.
    CICGeomSplain empty;
    empty.CutByParams(10, 20);
    EXPECT_EQ(empty.GetNodeCount(), 0);
}

TEST(GeomSplainOps, ChordIsACutCopy)
{
    CICGeomSplain w;
    Wavy(w);
    std::unique_ptr<CICGeomLine> chord = w.CreateChord(300, 60);
    auto* piece = dynamic_cast<CICGeomSplain*>(chord.get());
    ASSERT_NE(piece, nullptr);
    CICGeomSplain cut;
    cut.CopyFrom(&w);
    cut.CutByParams(60, 300);
    ExpectNodesNear(*piece, Nodes(cut), 1e-6);
    EXPECT_EQ(w.GetNodeCount(), int(kWavy.size()));   // the source stays
}

TEST(GeomSplainOps, ExtendingAddsANodeBeyondTheNearDistance)
{
    CICGeomSplain s;
    Straight(s);
    CICGeomPoint q;
    s.Extend(0, 10, &q);
    EXPECT_NEAR(q.x, 510, 1e-9);
    EXPECT_EQ(s.GetNodeCount(), 6);
    s.Extend(0, 20, &q);
    EXPECT_NEAR(q.x, 520, 1e-9);
    EXPECT_EQ(s.GetNodeCount(), 7);
    EXPECT_NEAR(Nodes(s).back().first, 520, 1e-9);
    s.Extend(1, -20, nullptr);
    EXPECT_NEAR(Nodes(s).front().first, -20, 1e-9);
    EXPECT_EQ(s.GetNodeType(0), SplainPointNode);
    EXPECT_NEAR(s.GetEndParam(), 540, 1e-9);
}

TEST(GeomSplainOps, SamplingByStep)
{
    struct Case
    {
        const char* what;
        std::vector<SplainTestNode> nodes;
        double step;
        int count;
    };
    const std::vector<Case> cases = {
        {"none", {}, 1, 0},
        {"one node", {{5, 5}}, 1, 0},
        {"two nodes: the nodes", {{0, 0}, {100, 0}}, 10, 2},
        {"step beyond twice the length: the ends", {{0, 0}, {100, 0}, {200, 0}}, 450, 2},
        {"step 10", {{0, 0}, {100, 0}, {200, 0}}, 10, 21},
        {"negative step", {{0, 0}, {100, 0}, {200, 0}}, -10, 21},
        {"zero step: the ends", {{0, 0}, {100, 0}, {200, 0}}, 0, 2},
    };
    for (const Case& c : cases) {
        CICGeomSplain s;
        Fill(s, c.nodes);
        s.Rebuild(1);
        double* xs = reinterpret_cast<double*>(1);
        double* ys = xs;
        const int n = s.GetXYByStep(c.step, &xs, &ys);
        EXPECT_EQ(n, c.count) << c.what;
        if (n == 0) {
            EXPECT_EQ(xs, nullptr) << c.what;
            EXPECT_EQ(ys, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(xs[0], c.nodes.front().x) << c.what;
        EXPECT_NEAR(xs[n - 1], c.nodes.back().x, 1e-9) << c.what;
        const double length = c.nodes.back().x - c.nodes.front().x;
        for (int j = 1; j < n; ++j)
            EXPECT_NEAR(xs[j] - xs[j - 1], length / (n - 1), 1e-9) << c.what;
        std::free(xs);
        std::free(ys);
    }
}

TEST(GeomSplainOps, ExtentIsTheUnionOfTheSpanBoxes)
{
    CICGeomSplain w;
    Wavy(w);
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    w.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 500);
    EXPECT_GT(maxY, 80);    // the curve overshoots its highest node
    EXPECT_LT(minY, -40);
    for (double t = 0; t <= w.GetEndParam(); t += 0.5) {
        const auto [x, y] = At(w, t);
        EXPECT_GE(y, minY - 1e-9);
        EXPECT_LE(y, maxY + 1e-9);
    }
    double a = -100, b = 100, c = 1000, d = -1000;
    w.GetExtent(&a, &b, &c, &d, 1);   // widens only
    EXPECT_EQ(a, -100);
    EXPECT_EQ(b, 500);
    EXPECT_EQ(c, 1000);
    EXPECT_EQ(d, -1000);
    CICGeomSplain one;
    Fill(one, {{5, 5}});
    one.Rebuild(1);
    one.GetExtent(&a, &b, &c, &d, 0);
    EXPECT_EQ(a, -100);
}

TEST(GeomSplainOps, CompareFindsARunOfNodes)
{
    CICGeomSplain longer;
    Fill(longer, {{-200, 0}, {0, 0}, {100, 80}, {250, -40}, {330, 60, SplainPointGuide}, {500, 0}, {700, 10}});
    longer.Rebuild(1);
    CICGeomSplain w;
    Wavy(w);
    EXPECT_EQ(w.Compare(&longer, 0.01), 2);
    EXPECT_EQ(w.Compare(&w, 0.01), 2);
    EXPECT_EQ(longer.Compare(&w, 0.01), 0);   // longer than the other

    CICGeomSplain moved;
    Wavy(moved);
    moved.MoveNode(2, 250, -40.02, 1);
    EXPECT_EQ(moved.Compare(&longer, 0.01), 0);
    EXPECT_EQ(moved.Compare(&longer, 0.05), 2);

    CICGeomSplain retyped;
    Fill(retyped, kWavy);
    retyped.Rebuild(1);
    retyped.RemoveNodes(3, 1, 0);
    retyped.InsertNodeXY(3, 330, 60, SplainPointNode);
    retyped.Rebuild(1);
    EXPECT_EQ(retyped.Compare(&longer, 0.01), 0);

    const CICGeomSegment segment(0, 0, 500, 0);
    EXPECT_EQ(w.Compare(&segment, 1), 0);
    EXPECT_EQ(CICGeomSplain().Compare(&w, 1), 0);
    CICGeomSplain far;
    far.CopyFrom(&w);
    far.Move(0, 1000);
    EXPECT_EQ(w.Compare(&far, 1), 0);

    EXPECT_EQ(w.IsEqual(&longer), 0);
    EXPECT_EQ(w.IsEqual(&segment), 0);
    CICGeomSplain nearly;
    Wavy(nearly);
    nearly.MoveNode(1, 100.00009, 80, 1);
    EXPECT_EQ(w.IsEqual(&nearly), 1);
    EXPECT_EQ(w.IsEqual(&retyped), 0);
}

TEST(GeomSplainOps, NodeTransforms)
{
    // A node 10 from its neighbour: only Rotate keeps it (no removal).
    CICGeomSplain s;
    Fill(s, {{0, 0}, {10, 0}, {100, 50}, {200, 0}});
    s.Rebuild(0);
    CICGeomSplain turned;
    turned.CopyFrom(&s);
    turned.Rotate(2 * kGeomPi, 30, 40);
    ExpectNodesNear(turned, Nodes(s), 1e-9);
    turned.Rotate(kGeomPi / 2, 0, 0);
    ExpectNodesNear(turned, {{0, 0}, {0, 10}, {-50, 100}, {0, 200}}, 1e-9);

    CICGeomSplain w;
    Wavy(w);
    struct Case
    {
        const char* what;
        void (*apply)(CICGeomSplain&);
        double (*x)(double, double);
        double (*y)(double, double);
    };
    const Case cases[] = {
        {"move", [](CICGeomSplain& c) { c.Move(5, -7); }, [](double x, double) { return x + 5; },
         [](double, double y) { return y - 7; }},
        {"move polar", [](CICGeomSplain& c) { c.MovePolar(kGeomPi / 2, 10); }, [](double x, double) { return x; },
         [](double, double y) { return y + 10; }},
        {"scale", [](CICGeomSplain& c) { c.Scale(2, 3, 100, 10); },
         [](double x, double) { return 100 + 2 * (x - 100); }, [](double, double y) { return 10 + 3 * (y - 10); }},
        {"mirror in y = x",
         [](CICGeomSplain& c) {
             const CICGeomSegment axis(0, 0, 10, 10);
             c.Mirror(&axis);
         },
         [](double, double y) { return y; }, [](double x, double) { return x; }},
        {"mirror through a point",
         [](CICGeomSplain& c) {
             const CICGeomSegment axis(1, 2, 1, 2.00001);
             c.Mirror(&axis);
         },
         [](double x, double) { return 2 - x; }, [](double, double y) { return 4 - y; }},
    };
    for (const Case& c : cases) {
        CICGeomSplain t;
        t.CopyFrom(&w);
        c.apply(t);
        ASSERT_EQ(t.GetNodeCount(), w.GetNodeCount()) << c.what;
        for (int k = 0; k < w.GetNodeCount(); ++k) {
            const auto [x, y] = Nodes(w)[k];
            EXPECT_NEAR(Nodes(t)[k].first, c.x(x, y), 1e-9) << c.what << " " << k;
            EXPECT_NEAR(Nodes(t)[k].second, c.y(x, y), 1e-9) << c.what << " " << k;
        }
        EXPECT_EQ(Types(t), Types(w)) << c.what;
        // The curve follows: rebuilt for the new nodes.
        const auto [ex, ey] = At(t, t.GetEndParam());
        EXPECT_NEAR(ex, Nodes(t).back().first, 1e-9) << c.what;
        EXPECT_NEAR(ey, Nodes(t).back().second, 1e-9) << c.what;
    }

    // Rotor there and back; the drawing layer's transforms.
    CICTransformRotor rotor;
    rotor.Set(100, 50, 0.7, 1);
    CICGeomSplain r;
    r.CopyFrom(&w);
    r.TransformByRotor(&rotor);
    double x0 = 100, y0 = 80;
    rotor.Transform(x0, y0);
    EXPECT_NEAR(Nodes(r)[1].first, x0, 1e-9);
    EXPECT_NEAR(Nodes(r)[1].second, y0, 1e-9);
    r.InverseTransformByRotor(&rotor);
    ExpectNodesNear(r, Nodes(w), 1e-9);

    CICDrawVector dv;
    dv.SetTransform(&rotor);
    std::unique_ptr<CICGeomObject> mapped = w.CreateMapped(&dv);
    auto* m = dynamic_cast<CICGeomSplain*>(mapped.get());
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(Nodes(*m)[1].first, x0, 1e-9);
    EXPECT_EQ(Types(*m), Types(w));
    r.MapInPlace(&dv);
    ExpectNodesNear(r, Nodes(*m), 1e-9);
    EXPECT_EQ(Nodes(w).front(), std::make_pair(0.0, 0.0));   // the source stays
}
