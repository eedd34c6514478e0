#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"
#include "geomsurfacefixture.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The flat patch z = 0 over u 0..40, v 0..30 with 4 x 3 cells of 10.
CICTestSurface FlatPatch()
{
    return CICTestSurface([](double u, double v) { return CICXyz{u, v, 0}; }, 0, 40, 0, 30, 4, 3);
}

struct ProjectCase
{
    CICXyz p;
    double u, v;
};

} // namespace

TEST(GeomSurface, NumericProjectionFindsEdgesInteriorsAndNodes)
{
    CICTestSurface s = FlatPatch();
    const ProjectCase cases[] = {
        {{20, 10, 5}, 20, 10},    // over a node
        {{15, 15, 7}, 15, 15},    // cell middle: lower triangle, A + B = 1
        {{12, 13, -7}, 12, 13},   // lower triangle interior
        {{18, 17, 3}, 18, 17},    // upper triangle interior
        {{50, 15, 0}, 40, 15},    // beyond the u end: the foot on the border
        {{-5, -5, 1}, 0, 0},      // nearest to the start corner
    };
    for (const ProjectCase& c : cases) {
        CICGeomPoint3d p(c.p.x, c.p.y, c.p.z), out;
        double u = -1, v = -1;
        s.Project(&p, &out, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-9) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(v, c.v, 1e-9) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(out.x, c.u, 1e-9);
        EXPECT_NEAR(out.y, c.v, 1e-9);
        EXPECT_EQ(out.z, 0);
    }
    // 4 * nu * nv + 2 evaluations, u and v may be left out.
    s.evaluations = 0;
    CICGeomPoint3d p(1, 2, 3), out;
    s.Project(&p, &out, nullptr, nullptr);
    EXPECT_EQ(s.evaluations, 4 * 4 * 3 + 2);
    EXPECT_NEAR(out.x, 1, 1e-9);
}

TEST(GeomSurface, ProjectionKeepsTheFirstOfEqualCandidates)
{
    // A cone whose apex is every node with v = 0: the start stays.
    CICTestSurface cone([](double u, double v) { return CICXyz{v * std::cos(u / 40), v * std::sin(u / 40), v}; },
                        0, 40, 0, 30, 4, 3);
    CICGeomPoint3d apex(0, 0, 0), out;
    double u = -1, v = -1;
    cone.Project(&apex, &out, &u, &v);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 0);
}

TEST(GeomSurface, KindWithoutPointsProjectsToTheStartAndLeavesOut)
{
    CICGeomSurface s;
    s.m_dUStart = 3;
    s.m_dUEnd = 9;
    s.m_dVStart = 4;
    s.m_dVEnd = 8;
    s.m_nU = 2;
    s.m_nV = 2;
    CICGeomPoint3d p(100, 100, 100), out(7, 8, 9);
    double u = 0, v = 0;
    s.Project(&p, &out, &u, &v);
    EXPECT_EQ(u, 3);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(out.x, 7);
    EXPECT_EQ(out.y, 8);
    EXPECT_EQ(out.z, 9);
    // A loaded surface without mesh counts is safe too.
    CICGeomSurface empty;
    empty.Project(&p, &out, &u, &v);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 0);
}

TEST(GeomSurface, CurveIntervalsAndDrawnLines)
{
    CICDrawParams params;
    CICDrawVector dv;
    dv.m_pParams = &params;
    params.m_dCurveStep = 1.0;
    struct { double length, scale, step; int n; } cases[] = {
        {100, 1, 1, 20}, {100, 2, 1, 40}, {100, 1, 2, 10}, {12, 1, 1, 2},
        {0.01, 1, 1, 1},   // a very short curve still gets one interval
        {100, 1, 0, 1000000},  // no step: capped, never unbounded
    };
    for (const auto& c : cases) {
        dv.m_dScale = c.scale;
        params.m_dCurveStep = c.step;
        EXPECT_EQ(CICGeomSurface::CurveIntervals(c.length, &dv), c.n) << c.length << " " << c.step;
    }

    params.m_bDrawGeneratrices = 0;
    EXPECT_EQ(CICGeomSurface::DrawnLines(5, &dv), (std::vector<int>{0, 5}));
    EXPECT_EQ(CICGeomSurface::DrawnLines(5, &dv, true), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(CICGeomSurface::DrawnLines(0, &dv), (std::vector<int>{0}));
    params.m_bDrawGeneratrices = 1;
    EXPECT_EQ(CICGeomSurface::DrawnLines(3, &dv), (std::vector<int>{0, 1, 2, 3}));
}

TEST(GeomSurface, DrawsMeshLinesAsKindOneWhenSwitchedOn)
{
    CICTestSurface s([](double u, double v) { return CICXyz{u, v, 0}; }, 0, 50, 0, 100, 5, 2);
    const uint32_t colour = 0x00112233;
    s.m_pColour = &colour;
    CICDrawParams params;
    CICRecordingDrawGl dv;
    dv.m_pParams = &params;
    params.m_dCurveStep = 1.0;

    // Generatrices off: the first and the last line of each family.
    params.m_bDrawGeneratrices = 0;
    s.DrawGl(&dv);
    ASSERT_EQ(dv.glPens.size(), 1u);
    EXPECT_EQ(dv.glPens[0].kind, 1);
    EXPECT_EQ(dv.glPens[0].colour, &colour);
    ASSERT_EQ(dv.shapes.size(), 4u);
    EXPECT_EQ(dv.shapes[0].mode, CICDrawGl::GlLineStrip);
    EXPECT_EQ(dv.shapes[0].vertices.size(), 21u);   // 100 * 0.2 intervals
    EXPECT_EQ(dv.shapes[1].vertices.front().x, 50);
    EXPECT_EQ(dv.shapes[2].vertices.size(), 2u);
    EXPECT_EQ(dv.ended, 4);

    params.m_bDrawGeneratrices = 1;
    dv.shapes.clear();
    s.DrawGl(&dv);
    EXPECT_EQ(dv.shapes.size(), 6u + 3u);

    // Lines switched off: nothing; too few kinds: invalid argument.
    dv.shapes.clear();
    params.SetKindDrawn(1, false);
    s.DrawGl(&dv);
    EXPECT_TRUE(dv.shapes.empty());
    params.m_kinds.resize(1);
    EXPECT_THROW(s.DrawGl(&dv), CInvalidArgException);

    // A target without an OpenGL side draws nothing.
    CICDrawParams other;
    CICRecordingDrawVector plain;
    plain.m_pParams = &other;
    s.DrawGl(&plain);
    EXPECT_TRUE(plain.segments.empty());
}

TEST(GeomSurface, PickingUsesEveryLineAndStartsAt100)
{
    CICTestSurface s([](double u, double v) { return CICXyz{u, v, 0}; }, 0, 50, 0, 100, 5, 2);
    CICDrawParams params;
    params.m_bDrawGeneratrices = 0;   // picking ignores it
    CICRecordingDrawGl dv;
    dv.m_pParams = &params;

    CICGeomPoint nearest(-1, -1);
    // Far from every line: 100, nearest untouched.
    CICGeomPoint far(500, 500);
    EXPECT_EQ(s.ScreenDistance(&far, &nearest, &dv), 100);
    EXPECT_EQ(nearest.x, -1);
    // Near an inner u line (u = 20) that the drawing leaves out.
    CICGeomPoint inner(23, 30);
    EXPECT_NEAR(s.ScreenDistance(&inner, &nearest, &dv), 3, 1e-9);
    EXPECT_NEAR(nearest.x, 20, 1e-9);
    EXPECT_NEAR(nearest.y, 30, 1e-9);
    // Beyond the end of a line: the distance to its end.
    CICGeomPoint beyond(53, 104);
    EXPECT_NEAR(s.ScreenDistance(&beyond, &nearest, &dv), 5, 1e-9);
    EXPECT_NEAR(nearest.x, 50, 1e-9);
    EXPECT_NEAR(nearest.y, 100, 1e-9);
    // No OpenGL side: nothing is picked; the base answers 1.
    CICRecordingDrawVector plain;
    EXPECT_EQ(s.ScreenDistance(&inner, &nearest, &plain), 100);
    CICGeomSurface base;
    EXPECT_EQ(base.ScreenDistance(&inner, &nearest, &dv), 1.0);
}

TEST(GeomSurface, PlanarOperationsLeaveItUnchanged)
{
    CICTestSurface s = FlatPatch();
    s.Move(10, 10);
    s.Rotate(1, 0, 0);
    s.MovePolar(1, 5);
    EXPECT_EQ(s.CreateMapped(nullptr), nullptr);
    EXPECT_TRUE(s.GetDescription().isEmpty());
    CICGeomPoint3d out;
    s.Evaluate(&out, 10, 20);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 20);

    // CopyGridFrom takes the colour, the ranges and the counts.
    const uint32_t colour = 5;
    s.m_pColour = &colour;
    CICGeomSurface copy;
    copy.CopyGridFrom(&s);
    EXPECT_EQ(copy.m_pColour, &colour);
    EXPECT_EQ(copy.m_dUEnd, 40);
    EXPECT_EQ(copy.m_dVEnd, 30);
    EXPECT_EQ(copy.m_nU, 4);
    EXPECT_EQ(copy.m_nV, 3);
}
