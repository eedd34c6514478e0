#include "geometry/geomarch.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geomlinecontour.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3dsurface.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsurfacesweep.h"
#include "geometry/geomsplain.h"
#include "geomsurfacefixture.h"
#include "goldenio.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The plane z = 7 with the axes x and y.
struct FlatPlane : CICGeomSurfacePlane
{
    FlatPlane()
    {
        const CICGeomPoint3d p1(0, 0, 7), p2(10, 0, 7), p3(0, 10, 7);
        SetByPoints(&p1, &p2, &p3);
        m_dSize = 100;
    }
};

struct Line3dDrawFixture
{
    Line3dDrawFixture()
    {
        dv.m_pParams = &params;
        params.m_dCurveStep = 1.0;
    }
    CICDrawParams params;
    CICRecordingDrawGl dv;
};

} // namespace

TEST(GeomSurfaceBinding, PointFollowsItsSourceAndStoresAsAPlainPoint)
{
    FlatPlane plane;
    CICGeomPoint source(4, 5);
    CICGeomPoint3dSurface p;
    p.SetSource(&source, &plane);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(p.z, 7);

    const uint32_t colour = 3;
    p.m_pColour = &colour;
    CICGeomPoint3dSurface copy;
    copy.CopyFrom(&p);
    EXPECT_EQ(copy.GetSource(), &source);
    EXPECT_EQ(copy.GetSurface(), &plane);
    EXPECT_EQ(copy.m_pColour, &colour);
    EXPECT_EQ(copy.z, 7);

    // Unbound (as after loading): nothing is evaluated.
    CICGeomPoint3dSurface unbound;
    unbound.SetSource(nullptr, &plane);
    EXPECT_EQ(unbound.z, 0);
    CICGeomLine3dSurface loose;
    double lx = 1, ly = 2, lz = 3;
    loose.GetPointAt(5, &lx, &ly, &lz);
    EXPECT_EQ(lx, 1);
    Line3dDrawFixture f;
    loose.DrawGl(&f.dv);
    EXPECT_TRUE(f.dv.shapes.empty());

    CICGeomPoint3d plain(4, 5, 7);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { p.Serialize(ar); }),
              StoreToBytes([&](CArchive& ar) { plain.Serialize(ar); }));
}

// A point at a distance along a line laid on a surface: measured along the
// 3D line from the point given, both ways; never the origin left unset.
TEST(GeomSurfaceBinding, PointAtDistanceWalksAlongTheMappedLine)
{
    FlatPlane plane;
    CICGeomSegment source(0, 4, 30, 4);
    CICGeomLine3dSurface line;
    line.SetSource(&source, &plane);
    const struct { double fromX; double d; double x; } cases[] = {
        {3, 2, 5}, {3, -2, 1}, {0, 30, 30}, {10, 0, 10},
    };
    for (const auto& c : cases) {
        const CICGeomPoint3d from(c.fromX, 4, 7);
        CICGeomPoint3d out(-1, -1, -1);
        line.PointAtDistanceFrom(&from, c.d, &out);
        EXPECT_NEAR(out.x, c.x, 1e-3) << c.fromX << " " << c.d;
        EXPECT_NEAR(out.y, 4, 1e-3) << c.fromX << " " << c.d;
        EXPECT_NEAR(out.z, 7, 1e-3) << c.fromX << " " << c.d;
    }
}

TEST(GeomSurfaceBinding, SegmentIsDrawnWithAtLeastTenPieces)
{
    FlatPlane plane;
    CICGeomSegment source(0, 0, 30, 40);
    CICGeomLine3dSurface line;
    line.SetSource(&source, &plane);
    EXPECT_EQ(line.GetStartParam(), 0);
    EXPECT_EQ(line.GetEndParam(), 50);
    double x = 0, y = 0, z = 0;
    line.GetPointAt(25, &x, &y, &z);
    EXPECT_NEAR(x, 15, 1e-12);
    EXPECT_NEAR(y, 20, 1e-12);
    EXPECT_NEAR(z, 7, 1e-12);

    struct { double x2; double scale; size_t vertices; } cases[] = {
        {300, 1, 61},   // 300 * 0.2 = 60 pieces
        {30, 1, 11},    // 6 pieces: at least 10
        {0.5, 1, 11},   // very short
        {300, 0.1, 11},
    };
    for (const auto& c : cases) {
        Line3dDrawFixture f;
        f.dv.m_dScale = c.scale;
        CICGeomSegment s(0, 0, c.x2, 0);
        CICGeomLine3dSurface l;
        l.SetSource(&s, &plane);
        l.DrawGl(&f.dv);
        ASSERT_EQ(f.dv.shapes.size(), 1u);
        EXPECT_EQ(f.dv.shapes[0].mode, CICDrawGl::GlLineStrip);
        EXPECT_EQ(f.dv.shapes[0].vertices.size(), c.vertices) << c.x2;
        EXPECT_NEAR(f.dv.shapes[0].vertices.back().x, c.x2, 1e-9);
        EXPECT_EQ(f.dv.shapes[0].vertices.back().z, 7);
    }
    // A curve step of 0 gives a bounded count, not an endless one.
    Line3dDrawFixture f;
    f.params.m_dCurveStep = 0;
    line.DrawGl(&f.dv);
    ASSERT_EQ(f.dv.shapes.size(), 1u);
    EXPECT_LE(f.dv.shapes[0].vertices.size(), 1000001u);
}

TEST(GeomSurfaceBinding, ContourSourceDrawsAndPicksNothing)
{
    FlatPlane plane;
    CICGeomLineContour contour;
    CICGeomLine3dSurface line;
    line.SetSource(&contour, &plane);
    Line3dDrawFixture f;
    line.DrawGl(&f.dv);
    EXPECT_TRUE(f.dv.shapes.empty());
    CICGeomPoint s(1, 1), nearest(-1, -1);
    EXPECT_EQ(line.ScreenDistance(&s, &nearest, &f.dv), 1);
    EXPECT_EQ(nearest.x, -1);
}

TEST(GeomSurfaceBinding, SplineIsDrawnPerNodeIntervalWithNodeMarkers)
{
    FlatPlane plane;
    CICGeomSplain spline;
    spline.AddNode(CICGeomPoint(0, 0), eICGeomSplainPointType(0));
    spline.AddNode(CICGeomPoint(100, 0), eICGeomSplainPointType(0));
    spline.AddNode(CICGeomPoint(100, 50), eICGeomSplainPointType(0));
    spline.Rebuild(0);
    CICGeomLine3dSurface line;
    line.SetSource(&spline, &plane);
    const uint32_t colour = 0x00FF0000;
    line.m_pColour = &colour;

    Line3dDrawFixture f;
    f.params.SetKindDrawn(2, true);
    line.DrawGl(&f.dv);
    // The strip: the start, then each interval's start and its subdivisions.
    ASSERT_EQ(f.dv.shapes.size(), 1u + 2u);
    const int n0 = int(std::round((spline.GetNodeParam(1) - spline.GetNodeParam(0)) * 0.2));
    const int n1 = int(std::round((spline.GetNodeParam(2) - spline.GetNodeParam(1)) * 0.2));
    EXPECT_EQ(f.dv.shapes[0].vertices.size(), size_t(1 + (n0 + 1) + (n1 + 1)));
    EXPECT_NEAR(f.dv.shapes[0].vertices.back().x, 100, 1e-6);
    EXPECT_NEAR(f.dv.shapes[0].vertices.back().y, 50, 1e-6);
    // Markers at every node but the last, in kind 2 with the line's colour.
    EXPECT_EQ(f.dv.shapes[1].mode, CICDrawGl::GlLineLoop);
    EXPECT_NEAR(f.dv.shapes[2].vertices[0].x, 100 + 0.4 * 0.5 * f.dv.GetObjectSize(2), 1e-9);
    ASSERT_EQ(f.dv.glPens.size(), 2u);
    EXPECT_EQ(f.dv.glPens[1].kind, 2);
    EXPECT_EQ(f.dv.glPens[1].colour, &colour);

    // Kind 2 off: no markers; too few kinds: invalid argument.
    Line3dDrawFixture g;
    g.params.SetKindDrawn(2, false);
    line.DrawGl(&g.dv);
    EXPECT_EQ(g.dv.shapes.size(), 1u);
    g.params.m_kinds.resize(2);
    EXPECT_THROW(line.DrawGl(&g.dv), CInvalidArgException);

    // Picking follows the node polyline; no nodes: invalid argument.
    CICGeomPoint s(104, 20), nearest;
    EXPECT_NEAR(line.ScreenDistance(&s, &nearest, &f.dv), 4, 1e-9);
    EXPECT_NEAR(nearest.x, 100, 1e-9);
    EXPECT_NEAR(nearest.y, 20, 1e-9);
    CICGeomSplain empty;
    CICGeomLine3dSurface none;
    none.SetSource(&empty, &plane);
    EXPECT_THROW(none.ScreenDistance(&s, &nearest, &f.dv), CInvalidArgException);
}

TEST(GeomSurfaceBinding, ArcIsSampledByAngleSteps)
{
    FlatPlane plane;
    CICGeomArch arc;
    arc.SetCentre(0, 0);
    arc.SetRadius(100);
    arc.SetStartParam(0);
    arc.SetEndParam(std::acos(-1.0) / 2);
    CICGeomLine3dSurface line;
    line.SetSource(&arc, &plane);
    Line3dDrawFixture f;
    line.DrawGl(&f.dv);
    ASSERT_EQ(f.dv.shapes.size(), 1u);
    // Steps of 5 / 100 from 0 while inside 0..pi/2.
    EXPECT_EQ(f.dv.shapes[0].vertices.size(), 32u);
    EXPECT_NEAR(f.dv.shapes[0].vertices[1].x, 100 * std::cos(0.05), 1e-9);

    // The nearest of the pieces by the picked point.
    CICGeomPoint s(0, 105), nearest;
    const double d = line.ScreenDistance(&s, &nearest, &f.dv);
    EXPECT_NEAR(nearest.x, 100 * std::cos(1.55), 1e-9);
    EXPECT_NEAR(d, std::hypot(nearest.x, 105 - nearest.y), 1e-12);
}

TEST(GeomSurfaceBinding, SegmentPickingClampsToFifteenPieces)
{
    FlatPlane plane;
    CICGeomSegment source(0, 0, 30, 40);
    CICGeomLine3dSurface line;
    line.SetSource(&source, &plane);
    Line3dDrawFixture f;
    // 10 pieces of 5; 3 off the joint at t = 25.
    CICGeomPoint s(12.6, 21.8), nearest;
    EXPECT_NEAR(line.ScreenDistance(&s, &nearest, &f.dv), 3, 1e-9);
    EXPECT_NEAR(nearest.x, 15, 1e-9);
    EXPECT_NEAR(nearest.y, 20, 1e-9);
    // Pieces are compared by Manhattan distance: near a joint the joint
    // (18, 24) beats the Euclidean foot (17.4, 23.2).
    CICGeomPoint joint(15, 25);
    EXPECT_NEAR(line.ScreenDistance(&joint, &nearest, &f.dv), std::sqrt(10.0), 1e-9);
    EXPECT_NEAR(nearest.x, 18, 1e-9);
    // A long segment is picked on at most 15 pieces: (0,0)-(1500,0) has
    // joints every 100, so a point above x = 50 meets the first piece.
    CICGeomSegment longSource(0, 0, 1500, 0);
    CICGeomLine3dSurface longLine;
    longLine.SetSource(&longSource, &plane);
    CICGeomPoint above(50, 2);
    EXPECT_NEAR(longLine.ScreenDistance(&above, &nearest, &f.dv), 2, 1e-9);
    EXPECT_NEAR(nearest.x, 50, 1e-9);
    // Beyond the end: the end.
    CICGeomPoint beyond(33, 44);
    EXPECT_NEAR(line.ScreenDistance(&beyond, &nearest, &f.dv), 5, 1e-9);
    EXPECT_NEAR(nearest.x, 30, 1e-9);
}

TEST(GeomSurfaceBinding, MeshIntersectionFindsEachCrossingOnce)
{
    // z = (u - 20)^2 / 20 over 0..40 x 0..30, nodes every 10.
    CICTestSurface trough([](double u, double v) { return CICXyz{u, v, (u - 20) * (u - 20) / 20}; }, 0, 40, 0, 30,
                          4, 3);
    CICGeomPoint3d points[8];
    // Across the trough at the height of the nodes u = 10 and u = 30.
    CICGeomSegment3d across({-5, 15, 5}, {45, 15, 5});
    ASSERT_EQ(IntersectSurfaceMesh(across, trough, points, 8), 2);
    EXPECT_NEAR(points[0].x, 10, 1e-9);
    EXPECT_NEAR(points[0].y, 15, 1e-9);
    EXPECT_NEAR(points[1].x, 30, 1e-9);
    EXPECT_EQ(IntersectSurfaceMesh(across, trough, points, 1), 1);
    EXPECT_EQ(IntersectSurfaceMesh(across, trough, nullptr, 8), 0);

    // Through a cell diagonal shared by both triangles: once.
    CICTestSurface flat([](double u, double v) { return CICXyz{u, v, 0}; }, 0, 40, 0, 30, 4, 3);
    CICGeomSegment3d down({15, 15, 3}, {15, 15, -3});
    ASSERT_EQ(IntersectSurfaceMesh(down, flat, points, 8), 1);
    EXPECT_NEAR(points[0].x, 15, 1e-9);
    EXPECT_NEAR(points[0].z, 0, 1e-9);
    // Outside the surface: nothing.
    CICGeomSegment3d outside({55, 15, 3}, {55, 15, -3});
    EXPECT_EQ(IntersectSurfaceMesh(outside, flat, points, 8), 0);

    // Only crossings within the line's range: a segment ending short of the
    // sheet misses it (its last unit chord would reach past its end), one
    // reaching through it meets it once, and so through the line call.
    CICGeomSegment3d shortOf({15, 15, -3}, {15, 15, -0.5});
    EXPECT_EQ(IntersectSurfaceMesh(shortOf, flat, points, 8), 0);
    EXPECT_EQ(shortOf.IntersectSurface(&flat, nullptr, points, 1, 8), 0);
    CICGeomSegment3d through({15, 15, -3}, {15, 15, 0.5});
    ASSERT_EQ(through.IntersectSurface(&flat, nullptr, points, 1, 8), 1);
    EXPECT_NEAR(points[0].z, 0, 1e-9);
    CICGeomSegment3d endsOn({15, 15, -3}, {15, 15, 0});
    EXPECT_EQ(IntersectSurfaceMesh(endsOn, flat, points, 8), 1);
    // The same with a swept square at z = 0.
    CICGeomSegment3d profile({0, 0, 0}, {10, 0, 0}), path({0, 0, 0}, {0, 10, 0});
    const CICGeomPoint3d anchor(0, 0, 0);
    CICGeomSurfaceSweep square;
    square.Set(&profile, &path, &anchor, 2, 2);
    CICGeomSegment3d below({5, 5, -3}, {5, 5, -0.5});
    EXPECT_EQ(below.IntersectSurface(&square, nullptr, points, 1, 8), 0);

    // Degenerate cells (a cone's apex) are skipped, not refused.
    CICTestSurface cone([](double u, double v) { return CICXyz{v * std::cos(u / 40), v * std::sin(u / 40), v}; },
                        0, 40, 0, 30, 4, 3);
    CICGeomSegment3d level({-50, 5, 15}, {50, 5, 15});
    EXPECT_NO_THROW(IntersectSurfaceMesh(level, cone, points, 8));
}
