// Building splines from arcs, ellipses and corners, and reshaping them.

#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/tests/splainfixture.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using NodeList = std::vector<std::pair<double, double>>;
constexpr eICGeomSplainPointType N = SplainPointNode, G = SplainPointGuide, A = SplainPointAdded;

void Arch(CICGeomArch& arch, double r, double start, double end)
{
    arch.SetRadius(r);
    arch.SetStartParam(start);
    arch.SetEndParam(end);
}

} // namespace

TEST(GeomSplainBuild, FromAnArcWithInnerNodesAlways)
{
    CICGeomArch quarter;
    Arch(quarter, 1000, 0, kGeomPi / 2);
    CICGeomSplain s;
    s.MakeFromLine(&quarter, 0, kGeomPi / 2, 0);
    // Length 1570.8: k = 16, so 15 inner nodes, two guides and two ends.
    ASSERT_EQ(s.GetNodeCount(), 19);
    std::vector<eICGeomSplainPointType> types(19, N);
    types[1] = types[17] = G;
    EXPECT_EQ(Types(s), types);
    const NodeList nodes = Nodes(s);
    for (const auto& [x, y] : nodes)
        EXPECT_NEAR(std::hypot(x, y), 1000, 1e-9);
    EXPECT_NEAR(nodes[0].first, 1000, 1e-9);
    EXPECT_NEAR(std::atan2(nodes[1].second, nodes[1].first), 0.015, 1e-12);   // 15 along the arc
    EXPECT_NEAR(std::atan2(nodes[2].second, nodes[2].first), kGeomPi / 32, 1e-12);
    EXPECT_NEAR(std::atan2(nodes[17].second, nodes[17].first), kGeomPi / 2 - 0.015, 1e-12);
    EXPECT_NEAR(nodes[18].second, 1000, 1e-9);

    // An end at or before the start goes round through the angle 0.
    CICGeomArch wrapped;
    Arch(wrapped, 1000, 3 * kGeomPi / 2, kGeomPi / 2);
    s.MakeFromLine(&wrapped, wrapped.GetStartParam(), wrapped.GetEndParam(), 0);
    EXPECT_NEAR(Nodes(s).front().second, -1000, 1e-9);
    EXPECT_NEAR(Nodes(s).back().second, 1000, 1e-9);
    for (const auto& [x, y] : Nodes(s))
        EXPECT_GT(x, -1e-9);   // the right half only

    // From a spline: its piece between the points at a and b.
    CICGeomSplain source;
    source.MakeFromLine(&quarter, 0, kGeomPi / 2, 0);
    CICGeomSplain piece;
    piece.MakeFromLine(&source, 300, 900, 0);
    CICGeomPoint a, b;
    source.GetPoint(300, &a);
    source.GetPoint(900, &b);
    EXPECT_NEAR(Nodes(piece).front().first, a.x, 1e-6);
    EXPECT_NEAR(Nodes(piece).back().second, b.y, 1e-6);
    EXPECT_EQ(piece.GetNodeType(1), G);
}

TEST(GeomSplainBuild, Ellipse)
{
    CICGeomSplain s;
    s.MakeEllipse(500, 500, 0, kGeomPi);
    // Quarter 785.4: m = 7, angle step pi/14; 17 nodes.
    ASSERT_EQ(s.GetNodeCount(), 17);
    std::vector<eICGeomSplainPointType> types(17, N);
    types[1] = types[15] = G;
    EXPECT_EQ(Types(s), types);
    const NodeList nodes = Nodes(s);
    EXPECT_NEAR(nodes[0].first, 500, 1e-9);
    EXPECT_NEAR(nodes[1].first, 500, 1e-9);   // 15 along the tangent
    EXPECT_NEAR(nodes[1].second, 15, 1e-9);
    for (int j = 1; j <= 13; ++j) {
        EXPECT_NEAR(nodes[j + 1].first, 500 * std::cos(j * kGeomPi / 14), 1e-9) << j;
        EXPECT_NEAR(nodes[j + 1].second, 500 * std::sin(j * kGeomPi / 14), 1e-9) << j;
    }
    EXPECT_NEAR(nodes[15].first, -500, 1e-9);
    EXPECT_NEAR(nodes[15].second, 15, 1e-9);
    EXPECT_NEAR(nodes[16].first, -500, 1e-9);
    EXPECT_NEAR(nodes[16].second, 0, 1e-9);

    const CICGeomPoint centre(100, -50);
    s.MakeEllipse(800, 300, 0, 2 * kGeomPi, &centre);
    EXPECT_NEAR(Nodes(s).front().first, 900, 1e-9);
    EXPECT_NEAR(Nodes(s).back().first, 900, 1e-9);
    double top = -1e9;
    for (const auto& [x, y] : Nodes(s))
        top = std::max(top, y);
    EXPECT_NEAR(top, 250, 1e-6);

    try {
        s.MakeEllipse(-1, 2, 0, kGeomPi);
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("-1.000000 or 2.000000 less of zero."));
    }
}

TEST(GeomSplainBuild, EllipseOfATinyQuarterOrLessThanAQuarterKeepsItsStart)
{
    // A quarter perimeter below 100 (m = 0) would step by infinity and drop
    // every point but the end; one node per quarter keeps the shape.
    CICGeomSplain s;
    s.MakeEllipse(40, 40, 0, kGeomPi);
    ASSERT_GE(s.GetNodeCount(), 3);
    EXPECT_NEAR(Nodes(s).front().first, 40, 1e-9);
    EXPECT_NEAR(Nodes(s).back().first, -40, 1e-9);
    bool top = false;
    for (const auto& [x, y] : Nodes(s))
        top = top || (std::fabs(x) < 1e-9 && std::fabs(y - 40) < 1e-9);
    EXPECT_TRUE(top);

    // Half-axes 0: a point, not a failure.
    s.MakeEllipse(0, 0, 0, kGeomPi);
    EXPECT_EQ(s.GetNodeCount(), 1);

    // Less than a quarter turn still starts at t0.
    s.MakeEllipse(500, 500, 0, 0.5);
    EXPECT_NEAR(Nodes(s).front().first, 500, 1e-9);
    EXPECT_NEAR(Nodes(s).front().second, 0, 1e-9);
    EXPECT_NEAR(Nodes(s).back().first, 500 * std::cos(0.5), 1e-9);
    EXPECT_GE(s.GetNodeCount(), 4);
}

TEST(GeomSplainBuild, RoundedCorner)
{
    struct Case
    {
        const char* what;
        CICGeomPoint p;
        double cy;   // centre of the rounding
        double endY;
    };
    for (const Case& c : {Case{"left turn", {1000, 1000}, 100, 100}, Case{"right turn", {1000, -1000}, -100, -100}}) {
        const CICGeomSegment leg(0, 0, 1000, 0);
        CICGeomSplain s;
        s.MakeRoundedCorner(&leg, &c.p, 100);
        EXPECT_EQ(leg.x2, 1000) << c.what;   // the leg itself stays
        EXPECT_EQ(Types(s), (std::vector<eICGeomSplainPointType>{N, G, G, N, A, A, A, A, G, N})) << c.what;
        const NodeList nodes = Nodes(s);
        ASSERT_EQ(nodes.size(), 10u);
        EXPECT_NEAR(nodes[2].first, 885, 1e-9) << c.what;
        EXPECT_NEAR(nodes[3].first, 900, 1e-9) << c.what;
        for (int k = 3; k <= 7; ++k)
            EXPECT_NEAR(std::hypot(nodes[k].first - 900, nodes[k].second - c.cy), 100, 1e-9) << c.what << k;
        EXPECT_NEAR(nodes[4].first, 900 + 100 * SinDeg(18), 1e-9) << c.what;
        EXPECT_NEAR(nodes[8].first, 1000, 1e-9) << c.what;
        EXPECT_NEAR(nodes[8].second, c.endY - (c.endY > 0 ? 13.2 : -13.2), 1e-9) << c.what;
        EXPECT_NEAR(nodes[9].first, 1000, 1e-9) << c.what;
        EXPECT_NEAR(nodes[9].second, c.endY, 1e-9) << c.what;
    }
}

TEST(GeomSplainBuild, FitToPoints)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 80}, {250, -40}, {400, 0}});
    s.Rebuild(1);
    const NodeList before = Nodes(s);
    s.FitToPoints(CICGeomPoint(0, 0), CICGeomPoint(400, 0));
    ExpectNodesNear(s, before, 1e-9);

    // Ends on the points; the shape turned by 90 degrees and halved.
    s.FitToPoints(CICGeomPoint(10, 10), CICGeomPoint(10, 210));
    ExpectNodesNear(s, {{10, 10}, {-30, 60}, {30, 135}, {10, 210}}, 1e-9);

    // Coinciding target points change nothing.
    s.FitToPoints(CICGeomPoint(5, 5), CICGeomPoint(5, 5.00001));
    EXPECT_NEAR(Nodes(s).front().first, 10, 1e-12);

    // A closed spline has no length between its ends to scale: it is moved
    // and turned, never filled with infinities.
    CICGeomSplain loop;
    Fill(loop, {{0, 0}, {100, 0}, {100, 100}, {0, 0}});
    loop.Rebuild(1);
    loop.FitToPoints(CICGeomPoint(50, 0), CICGeomPoint(80, 0));
    for (const auto& [x, y] : Nodes(loop))
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    EXPECT_NEAR(Nodes(loop).front().first, 50, 1e-9);
}

TEST(GeomSplainBuild, ParallelKeepsGuideNodesBesideTheirEnds)
{
    CICGeomSplain straight;
    const CICGeomSegment seg(0, 0, 1000, 0);
    straight.MakeFromLine(&seg, 0, 1000, 1);
    CICGeomSplain out;
    straight.MakeParallel(10, &out);
    ASSERT_EQ(out.GetNodeCount(), straight.GetNodeCount());
    for (int k = 0; k < out.GetNodeCount(); ++k) {
        EXPECT_NEAR(Nodes(out)[k].first, Nodes(straight)[k].first, 1e-9);
        EXPECT_NEAR(Nodes(out)[k].second, 10, 1e-9);
    }
    EXPECT_EQ(Types(out), Types(straight));

    // On a curve the guides move by their end node's offset, not their own.
    CICGeomSplain curve;
    Fill(curve, {{0, 0}, {15, 0, G}, {500, 300}, {985, 0, G}, {1000, 0}});
    curve.Rebuild(1);
    CICGeomSplain par;
    curve.MakeParallel(-20, &par);
    ASSERT_EQ(par.GetNodeCount(), 5);
    EXPECT_EQ(Types(par), Types(curve));
    const NodeList p = Nodes(par), c = Nodes(curve);
    for (int guide : {1, 3}) {
        const int end = guide == 1 ? 0 : 4;
        EXPECT_NEAR(p[guide].first - p[end].first, c[guide].first - c[end].first, 1e-9);
        EXPECT_NEAR(p[guide].second - p[end].second, c[guide].second - c[end].second, 1e-9);
    }
    for (int k : {0, 2, 4})
        EXPECT_NEAR(std::hypot(p[k].first - c[k].first, p[k].second - c[k].second), 20, 1e-6) << k;
    EXPECT_NEAR(p[2].second, 280, 1e-3);   // right of the direction of travel: down at the top

    CICGeomSegment notASpline;
    EXPECT_THROW(curve.MakeParallel(5, &notASpline), CInvalidArgException);
    EXPECT_THROW(curve.MakeOffsetCurve(5, 5, &notASpline, 0, 10), CInvalidArgException);
}

TEST(GeomSplainBuild, OffsetCurveIsAFittedPiece)
{
    CICGeomSplain straight;
    const CICGeomSegment seg(0, 0, 1000, 0);
    straight.MakeFromLine(&seg, 0, 1000, 1);
    CICGeomSplain out;
    straight.MakeOffsetCurve(10, 20, &out, 100, 900);
    EXPECT_NEAR(Nodes(out).front().first, 100, 1e-9);
    EXPECT_NEAR(Nodes(out).front().second, 10, 1e-9);
    EXPECT_NEAR(Nodes(out).back().first, 900, 1e-9);
    EXPECT_NEAR(Nodes(out).back().second, 20, 1e-9);
    EXPECT_EQ(out.GetNodeType(1), G);
    EXPECT_EQ(straight.GetNodeCount(), 13);   // the source stays
}

TEST(GeomSplainBuild, TakeShapeOfAnother)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {300, 0}, {1000, 0}});
    s.Rebuild(1);
    CICGeomSplain bump;
    Fill(bump, {{0, 0}, {15, 0, G}, {250, 100}, {500, 0}});
    bump.Rebuild(1);
    s.TakeShapeOf(&bump);
    ExpectNodesNear(s, {{0, 0}, {30, 0}, {500, 200}, {1000, 0}}, 1e-9);
    EXPECT_EQ(Types(s), Types(bump));

    // Turned and moved: the other's ends go onto this spline's ends.
    Fill(s, {{100, 100}, {100, 600}});
    s.Rebuild(1);
    s.TakeShapeOf(&bump);
    ExpectNodesNear(s, {{100, 100}, {100, 115}, {0, 350}, {100, 600}}, 1e-9);
}

TEST(GeomSplainBuild, DisplaceNodesDragsTheStretch)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}});
    s.Rebuild(1);
    s.DisplaceNodes(0, 4, 200, 50);
    ExpectNodesNear(s, {{0, 0}, {100, 25}, {200, 50}, {300, 25}, {400, 0}, {500, 0}}, 1e-9);
    EXPECT_THROW(s.DisplaceNodes(0, 6, 1, 1), CInvalidArgException);
}

TEST(GeomSplainBuild, RebuildFromNodesDropsAddedNodes)
{
    CICGeomSplain dense;
    Fill(dense, {{0, 0}, {100, 20, A}, {200, 30, A}, {300, 0}, {315, 0, G}, {400, -20, A}, {600, 0}});
    dense.Rebuild(1);
    const uint32_t colour = 0x123456;
    dense.m_pColour = &colour;
    CICGeomSplain s;
    const int last = s.RebuildFromNodes(&dense, 0, dense.GetNodeCount() - 1);
    EXPECT_EQ(s.m_pColour, &colour);
    // Node 0: the next node lies 100 away, so a guide after it. Node 3: the
    // guide before it (the one appended last lies far off), none after it
    // (its own guide 15 away follows). Node 6: a guide before it.
    EXPECT_EQ(Types(s), (std::vector<eICGeomSplainPointType>{N, G, G, N, G, G, N}));
    EXPECT_EQ(last, 6);
    CICGeomPoint expected, node(0, 0);
    dense.PointAtDistanceFrom(&node, 15, &expected);
    EXPECT_NEAR(Nodes(s)[1].first, expected.x, 1e-9);
    EXPECT_NEAR(Nodes(s)[1].second, expected.y, 1e-9);
    const CICGeomPoint third(300, 0);
    dense.PointAtDistanceFrom(&third, -15, &expected);
    EXPECT_NEAR(Nodes(s)[2].first, expected.x, 1e-9);
    EXPECT_EQ(Nodes(s)[4], std::make_pair(315.0, 0.0));

    // Outside the range added nodes stay; a range to the end returns 0.
    EXPECT_EQ(s.RebuildFromNodes(&dense, 3, 100), 0);
    EXPECT_EQ(Types(s), (std::vector<eICGeomSplainPointType>{N, G, A, A, N, G, G, N}));

    // From itself, and from an empty spline.
    CICGeomSplain self;
    self.CopyFrom(&dense);
    self.RebuildFromNodes(&self, 0, 6);
    EXPECT_EQ(self.GetNodeCount(), 7);
    const CICGeomSplain empty;
    EXPECT_EQ(s.RebuildFromNodes(&empty, 0, 5), 0);
    EXPECT_EQ(s.GetNodeCount(), 0);
}
