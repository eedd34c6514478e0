// Bending a spline sideways by an amount or to a length, and fitting the
// length of a whole spline.

#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"
#include "geometry/tests/geomerrorcheck.h"
#include "geometry/tests/splainfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Five nodes 100 apart along the x axis, rebuilt.
void Straight(CICGeomSplain& s, eICGeomSplainPointType inner = SplainPointNode)
{
    Fill(s, {{0, 0}, {100, 0, inner}, {200, 0, inner}, {300, 0, inner}, {400, 0}});
    s.Rebuild(1);
}

// Length between the projections of the stretch's first ends.
double StretchLength(const CICGeomSplain& s, double x1, double x2)
{
    const CICGeomPoint a(x1, 0), b(x2, 0);
    return s.GetLengthBetweenPoints(&a, &b, nullptr, nullptr);
}

// Error 5204 with its text.
void ExpectCannotBend(const std::function<void()>& f)
{
    ExpectGeomError(f, IDS_GEOM_CANNOT_BEND, QStringLiteral("Прогнуть линию невозможно."));
}

} // namespace

TEST(GeomSplainBend, Profile)
{
    struct Case
    {
        double w, shape, expected;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.5},   {0.25, 0, 0.4375}, {0.25, 1, 0.0625}, {0.5, 2, 0.5},
        {1, 0, 1},         {1, 0.3, 1},       {1, 1, 1},         {1, 2, 1},
        {1.5, 0.5, 1},     {0.5, -1, 1},      {-0.5, 0.5, 0},    {-0.5, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BendProfile(c.w, c.shape), c.expected, 1e-12) << c.w << " " << c.shape;
}

TEST(GeomSplainBend, DirectModeMovesInnerNodesToTheRight)
{
    struct Case
    {
        double shape;
        double atQuarter;   // displacement of the nodes half way up the ramps
    };
    // Shape 0: 2w - w^2 at w = 0.5; above 1: the sine S-step.
    const Case cases[] = {{0, 0.75}, {2, 0.5}};
    for (const Case& c : cases) {
        CICGeomSplain s;
        Straight(s);
        ASSERT_EQ(s.Bend(10, c.shape, c.shape, 0, 0, 400, 200, 200, 1, 0, 0), 1);
        // Travel along +x: the right is -y. The ends stay.
        ExpectNodesNear(s, {{0, 0}, {100, -10 * c.atQuarter}, {200, -10}, {300, -10 * c.atQuarter}, {400, 0}},
                        1e-9);
    }

    // Nodes at or outside t1, t2 stay; t1 > t2 swaps the shapes.
    CICGeomSplain s;
    Straight(s);
    ASSERT_EQ(s.Bend(10, 1, 0, 0, 300, 100, 200, 200, 1, 0, 0), 1);
    ExpectNodesNear(s, {{0, 0}, {100, 0}, {200, -10}, {300, 0}, {400, 0}}, 1e-9);
    Straight(s);
    ASSERT_EQ(s.Bend(10, 1, 0, 0, 400, 0, 300, 300, 1, 0, 0), 1);
    // Rising side (from 0 to 300) now has shape 0: w = 1/3 and 2/3.
    const double w1 = 1.0 / 3, w2 = 2.0 / 3;
    ExpectNodesNear(s, {{0, 0}, {100, -10 * (2 * w1 - w1 * w1)}, {200, -10 * (2 * w2 - w2 * w2)}, {300, -10}, {400, 0}},
                    1e-9);
}

TEST(GeomSplainBend, InsertsNodesAtTheStretch)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {400, 0}});
    s.Rebuild(1);
    ASSERT_EQ(s.Bend(20, 0.5, 0.5, 0, 100, 300, 150, 250, 1, 1, 0), 1);
    ExpectNodesNear(s, {{0, 0}, {100, 0}, {150, -20}, {250, -20}, {300, 0}, {400, 0}}, 1e-9);
}

TEST(GeomSplainBend, LengthModeLengthensAndShortens)
{
    CICGeomSplain s;
    Straight(s, SplainPointAdded);
    ASSERT_EQ(s.Bend(50, 2, 2, 1, 0, 400, 200, 200, 1, 0, 1), 1);
    EXPECT_NEAR(StretchLength(s, 0, 400), 450, 0.5);
    double x = 0, y = 0;
    s.GetNodeXY(2, &x, &y);
    EXPECT_LT(y, -50);   // bulges to the right
    ASSERT_EQ(s.GetNodeCount(), 5);

    // A negative length on the bulge flattens it.
    const double bulge = y;
    ASSERT_EQ(s.Bend(-30, 2, 2, 1, 0, s.GetEndParam(), s.GetNodeParam(2), s.GetNodeParam(2), 1, 0, 1), 1);
    EXPECT_NEAR(StretchLength(s, 0, 400), 420, 0.5);
    s.GetNodeXY(2, &x, &y);
    EXPECT_LT(y, 0);
    EXPECT_GT(y, bulge);

    // A straight stretch cannot get shorter: 100 halvings, then 0 or the
    // error.
    Straight(s, SplainPointAdded);
    EXPECT_EQ(s.Bend(-50, 2, 2, 1, 0, 400, 200, 200, 1, 0, 0), 0);
    Straight(s, SplainPointAdded);
    ExpectCannotBend([&] { s.Bend(-50, 2, 2, 1, 0, 400, 200, 200, 1, 0, 1); });
}

TEST(GeomSplainBend, SetLengthFitsWithinHalfAStep)
{
    struct Case
    {
        std::vector<SplainTestNode> nodes;
        double length;
    };
    const Case cases[] = {
        // One stretch: two ordinary nodes with added nodes between.
        {{{0, 0}, {100, 0, SplainPointAdded}, {200, 0, SplainPointAdded}, {300, 0, SplainPointAdded}, {400, 0}},
         500},
        // Two stretches; the first bend moves the second's parameters.
        {{{0, 0},
          {100, 0, SplainPointAdded},
          {200, 0, SplainPointAdded},
          {300, 0},
          {400, 0, SplainPointAdded},
          {500, 0, SplainPointAdded},
          {600, 0}},
         700},
        // A curve made shorter.
        {{{0, 0}, {100, 80, SplainPointAdded}, {200, 100, SplainPointAdded}, {300, 80, SplainPointAdded}, {400, 0}},
         450},
    };
    for (const Case& c : cases) {
        CICGeomSplain s;
        Fill(s, c.nodes);
        s.Rebuild(1);
        s.SetLength(c.length);
        EXPECT_NEAR(s.GetLength(s.GetStartParam(), s.GetEndParam()), c.length, 0.5) << c.length;
        ASSERT_EQ(s.GetNodeCount(), int(c.nodes.size()));
        // The ordinary nodes (the stretches' ends) stay.
        for (int i = 0; i < s.GetNodeCount(); ++i) {
            if (c.nodes[i].type != SplainPointNode)
                continue;
            double x = 0, y = 0;
            s.GetNodeXY(i, &x, &y);
            EXPECT_NEAR(x, c.nodes[i].x, 1e-9) << c.length << " " << i;
            EXPECT_NEAR(y, c.nodes[i].y, 1e-9) << c.length << " " << i;
        }
    }

    // To the current length: nothing changes.
    CICGeomSplain s;
    Fill(s, cases[2].nodes);
    s.Rebuild(1);
    const auto before = Nodes(s);
    s.SetLength(s.GetLength(s.GetStartParam(), s.GetEndParam()));
    ExpectNodesNear(s, before, 0);
}

TEST(GeomSplainBend, SetLengthErrors)
{
    CICGeomSplain empty;
    ExpectCannotBend([&] { empty.SetLength(100); });
    CICGeomSplain single;
    Fill(single, {{0, 0}});
    ExpectCannotBend([&] { single.SetLength(100); });
    // No ordinary node after node 0.
    CICGeomSplain added;
    Fill(added, {{0, 0}, {100, 0, SplainPointAdded}, {200, 0, SplainPointAdded}});
    ExpectCannotBend([&] { added.SetLength(300); });
    // Neighbouring ordinary nodes: no stretch has a node to move.
    CICGeomSplain bare;
    Fill(bare, {{0, 0}, {100, 0}, {200, 0}});
    ExpectCannotBend([&] { bare.SetLength(300); });
}
