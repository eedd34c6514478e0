// 3D points, the 3D line base, 3D segments, the 3D transform overloads and
// the 3D cases of GeomDistance.

#include "geometry/geomline3d.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"
#include "geometry/transform3d.h"
#include "glview3d.h"
#include "goldenio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectPoint(const CICGeomPoint3d& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

// The plane z = h spanned by the x and y axes.
struct Plane
{
    explicit Plane(double h) : origin(0, 0, h), u(1, 0, h), v(0, 1, h) {}
    CICGeomPoint3d origin, u, v;
};

// A line that has only a point function: a circle of radius 10 about the z
// axis at height z = t, t = the angle in radians times 10 (so the base
// algorithms sample it).
class CICTestHelix : public CICGeomLine3d
{
public:
    CICTestHelix(double start, double end)
    {
        m_dStart = start;
        m_dEnd = end;
    }
    void GetPointAt(double t, double* x, double* y, double* z) const override
    {
        *x = 10 * std::cos(t / 10);
        *y = 10 * std::sin(t / 10);
        *z = t;
    }
};

const CICGeomSegment3d kSegment(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(0, 3, 4));

} // namespace

TEST(GeomSegment3d, ParameterIsTheDistanceFromTheFirstPoint)
{
    EXPECT_DOUBLE_EQ(kSegment.GetEndParam(), 5);
    EXPECT_DOUBLE_EQ(kSegment.GetStartParam(), 0);
    CICGeomPoint3d p;
    kSegment.GetPoint3d(2.5, &p);
    ExpectPoint(p, 0, 1.5, 2);
    EXPECT_DOUBLE_EQ(kSegment.GetLength(1, 4), 3);

    const CICGeomSegment3d ten(CICGeomPoint3d(1, 1, 1), CICGeomPoint3d(7, 9, 1));
    for (double t : {-3.0, 0.0, 4.2, 25.0}) {
        double dx = 0, dy = 0, dz = 0;
        ten.GetTangentVector3d(t, &dx, &dy, &dz);
        EXPECT_NEAR(dx, 0.3, 1e-12);
        EXPECT_NEAR(dy, 0.4, 1e-12);
        EXPECT_NEAR(dz, 0, 1e-12);
    }

    // A degenerate segment keeps inverse length 1 and end parameter 1.
    CICGeomSegment3d dot(CICGeomPoint3d(2, 2, 2), CICGeomPoint3d(2, 2, 2.00001));
    EXPECT_EQ(dot.GetInvLength(), 1);
    EXPECT_EQ(dot.GetEndParam(), 1);
    CICGeomSegment3d fresh;
    EXPECT_EQ(fresh.GetEndParam(), 1);
    EXPECT_EQ(fresh.IsBounded(), 1);
}

TEST(GeomSegment3d, IntersectsAPlane)
{
    struct Case
    {
        double h;
        int withinRange;
        int result;
        double t;
    };
    for (const Case& c : {Case{2, 1, 1, 2.5}, Case{2, 0, 1, 2.5}, Case{10, 0, 1, 12.5}, Case{10, 1, 0, 12.5},
                          Case{-0.00005, 1, 1, -0.0000625}}) {
        SCOPED_TRACE(c.h);
        const Plane plane(c.h);
        CICGeomPoint3d hit(-1, -1, -1);
        double t = -99;
        EXPECT_EQ(kSegment.IntersectPlane(plane.origin, plane.u, plane.v, &hit, &t, c.withinRange, 1), c.result);
        // t is written whenever the crossing exists.
        EXPECT_NEAR(t, c.t, 1e-12);
        if (c.result)
            ExpectPoint(hit, 0, 0.75 * c.h, c.h);
    }
    // u and v of the crossing in the plane's frame.
    const CICGeomPoint3d o(5, 5, 0), u(5, 6, 0), v(5, 5, 1);   // the plane x = 5
    const CICGeomSegment3d across(CICGeomPoint3d(0, 7, 3), CICGeomPoint3d(10, 7, 3));
    double t = 0, pu = 0, pv = 0;
    CICGeomPoint3d hit;
    EXPECT_EQ(across.IntersectPlaneUV(o, u, v, &hit, &t, &pu, &pv, 1), 1);
    EXPECT_NEAR(t, 5, 1e-12);
    EXPECT_NEAR(pu, 2, 1e-12);
    EXPECT_NEAR(pv, 3, 1e-12);
    // Parallel to the plane: no solution, t untouched.
    const CICGeomSegment3d along(CICGeomPoint3d(0, 0, 3), CICGeomPoint3d(0, 9, 3));
    t = -99;
    EXPECT_EQ(along.IntersectPlane(o, u, v, &hit, &t, 0, 1), 0);
    EXPECT_EQ(t, -99);
    EXPECT_EQ(kSegment.IntersectPlane(Plane(2).origin, Plane(2).u, Plane(2).v, &hit, &t, 0, 0), 0);
}

TEST(GeomSegment3d, ProjectsWalksExtendsAndCuts)
{
    CICGeomSegment3d s(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(10, 0, 0));
    CICGeomPoint3d foot;
    double t = 0;
    // Unclamped: a point beyond the end projects onto the infinite line.
    const CICGeomPoint3d beyond(14, 3, 4);
    s.Project(&beyond, &foot, &t);
    ExpectPoint(foot, 14, 0, 0);
    EXPECT_DOUBLE_EQ(t, 14);
    EXPECT_DOUBLE_EQ(s.DistanceToPoint(&beyond), 5);
    EXPECT_DOUBLE_EQ(s.GetDistanceTo(&beyond), 5);

    CICGeomPoint3d out;
    const CICGeomPoint3d p(3, 1, 0);
    s.PointAtDistanceFrom(&p, -5, &out);
    ExpectPoint(out, -2, 0, 0);
    // Shorter than 1: the foot itself.
    CICGeomSegment3d tiny(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(0.5, 0, 0));
    tiny.PointAtDistanceFrom(&p, 7, &out);
    ExpectPoint(out, 3, 0, 0);

    CICGeomSegment3d e;
    e.CopyFrom(&s);
    e.Extend(0, 4, &out);
    ExpectPoint(out, 14, 0, 0);
    EXPECT_DOUBLE_EQ(e.GetEndParam(), 14);
    e.Extend(0, -2, &out);
    ExpectPoint(out, -2, 0, 0);
    ExpectPoint(e.GetP1(), -2, 0, 0);
    EXPECT_DOUBLE_EQ(e.GetEndParam(), 16);
    // Toward a point: the end nearer in parameter moves.
    const CICGeomPoint3d nearStart(-1, 5, 0);
    e.ExtendTowardPoint(&nearStart, 3, &out);
    ExpectPoint(out, -5, 0, 0);
    e.Extend(1, 0, nullptr);
    EXPECT_EQ(e.IsBounded(), 0);

    CICGeomSegment3d c;
    c.CopyFrom(&s);
    c.SetBounded(0);
    const CICGeomPoint3d a(2, 5, 5), b(7, -1, 0);
    c.CutByPoints(&a, &b);
    EXPECT_EQ(c.IsBounded(), 1);
    ExpectPoint(c.GetP1(), 2, 0, 0);
    ExpectPoint(c.GetP2(), 7, 0, 0);
    EXPECT_DOUBLE_EQ(c.GetEndParam(), 5);
    c.CutByParams3d(1, 3);
    ExpectPoint(c.GetP1(), 3, 0, 0);
    ExpectPoint(c.GetP2(), 5, 0, 0);

    auto chord = s.CreateChord(8, 2);
    auto* piece = dynamic_cast<CICGeomSegment3d*>(chord.get());
    ASSERT_NE(piece, nullptr);
    ExpectPoint(piece->GetP1(), 8, 0, 0);
    ExpectPoint(piece->GetP2(), 2, 0, 0);
    EXPECT_DOUBLE_EQ(piece->GetEndParam(), 6);

    // Length between the projections; coincident points give 0.
    double ta = 0, tb = 0;
    EXPECT_DOUBLE_EQ(s.GetLengthBetweenPoints(&a, &b, &ta, &tb), 5);
    EXPECT_DOUBLE_EQ(ta, 2);
    EXPECT_DOUBLE_EQ(tb, 7);
    EXPECT_EQ(s.GetLengthBetweenPoints(&a, &a, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(s.GetLengthBetweenPoints(nullptr, &b, nullptr, nullptr), 7);
}

TEST(GeomSegment3d, DescribesCopiesAndCompares)
{
    const CICGeomSegment3d s(CICGeomPoint3d(1, 2, 3), CICGeomPoint3d(-4.5, 0, 100));
    EXPECT_EQ(s.GetDescription(), QStringLiteral("x1=  1.00 y1=  2.00 z1=  3.00 x2= -4.50 y2=  0.00 z2=100.00"));
    const CICGeomPoint3d p(1, -2.25, 3);
    EXPECT_EQ(p.GetDescription(), QStringLiteral("x=  1.00 y= -2.25 z=  3.00"));

    const uint32_t colour = 0x123456;
    CICGeomSegment3d src(CICGeomPoint3d(1, 2, 3), CICGeomPoint3d(4, 6, 15));
    src.m_pColour = &colour;
    src.SetBounded(0);
    CICGeomSegment3d copy;
    copy.CopyFrom(&src);
    EXPECT_EQ(copy.m_pColour, &colour);
    EXPECT_EQ(copy.IsBounded(), 0);
    ExpectPoint(copy.GetP2(), 4, 6, 15);
    EXPECT_DOUBLE_EQ(copy.GetEndParam(), 13);
    EXPECT_DOUBLE_EQ(copy.GetInvLength(), 1.0 / 13);
    EXPECT_EQ(copy.IsEqual(&src), 1);
    EXPECT_EQ(CICGeomLine3d().IsEqual(&src), 1);   // derived from the line's class
    EXPECT_EQ(copy.IsEqual(&p), 0);

    CICGeomPoint3d q;
    q.CopyFrom(&p);
    EXPECT_EQ(q.IsEqual(&p), 1);
    q.z += 0.00009;
    EXPECT_EQ(q.IsEqual(&p), 1);
    q.x += 0.00002;
    EXPECT_EQ(q.IsEqual(&p), 0);
    EXPECT_EQ(q.IsEqual(&s), 0);
}

TEST(GeomSegment3d, StoredFormsMatchTheGoldenFiles)
{
    CICGeomSegment3d s(CICGeomPoint3d(1, 2, 3), CICGeomPoint3d(4, 6, 15));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { s.Serialize(ar); }), ReadGolden("segment3d.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&s); }), ReadGolden("segment3d_object.bin"));
    std::unique_ptr<CObject> read;
    LoadFromBytes(ReadGolden("segment3d_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomLine3d))); });
    auto* r = dynamic_cast<CICGeomSegment3d*>(read.get());
    ASSERT_NE(r, nullptr);
    ExpectPoint(r->GetP1(), 1, 2, 3);
    ExpectPoint(r->GetP2(), 4, 6, 15);
    EXPECT_DOUBLE_EQ(r->GetEndParam(), 13);

    // The older form keeps P1 and the x and y of P2; P2.z reads as 0 and
    // the end parameter becomes the length.
    CICGeomSegment3d old;
    LoadFromBytes(ReadGolden("segment3d_v1.bin"), [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_EQ(old.IsBounded(), 0);
    ExpectPoint(old.GetP1(), 1, 2, 3);
    ExpectPoint(old.GetP2(), 4, 6, 0);
    EXPECT_DOUBLE_EQ(old.GetEndParam(), std::sqrt(9.0 + 16.0 + 9.0));

    // A cut-off form throws and changes nothing.
    CICGeomSegment3d keep(CICGeomPoint3d(7, 7, 7), CICGeomPoint3d(7, 7, 8));
    EXPECT_THROW(LoadFromBytes(ReadGolden("segment3d.bin").left(50), [&](CArchive& ar) { keep.Serialize(ar); }),
                 CArchiveException);
    ExpectPoint(keep.GetP1(), 7, 7, 7);
    ExpectPoint(keep.GetP2(), 7, 7, 8);
    EXPECT_DOUBLE_EQ(keep.GetEndParam(), 1);

    CICGeomPoint3d p(1.5, -2, 3);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { p.Serialize(ar); }), ReadGolden("point3d.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&p); }), ReadGolden("point3d_object.bin"));
    CICGeomPoint3d q;
    LoadFromBytes(ReadGolden("point3d.bin"), [&](CArchive& ar) { q.Serialize(ar); });
    EXPECT_EQ(q.IsEqual(&p), 1);
}

TEST(GeomSegment3d, TransformsMoveAndRotate)
{
    CICTransform3d move;
    move.SetTranslation(1, 2, 3);
    CICGeomPoint3d p(1, 1, 1);
    p.Transform3d(&move);
    ExpectPoint(p, 2, 3, 4);

    // A quarter turn about the vertical line through (1, 0, *).
    const CICGeomSegment3d axis(CICGeomPoint3d(1, 0, 0), CICGeomPoint3d(1, 0, 5));
    CICTransform3d turn, byCoordinates;
    turn.RotateAboutAxis(&axis, M_PI / 2);
    byCoordinates.RotateAboutAxis(1, 0, 0, 1, 0, 5, M_PI / 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(turn.m_matrix[i], byCoordinates.m_matrix[i]);
    CICGeomSegment3d s(CICGeomPoint3d(2, 0, 0), CICGeomPoint3d(4, 0, 7));
    s.Transform3d(&turn);
    ExpectPoint(s.GetP1(), 1, 1, 0, 1e-12);
    ExpectPoint(s.GetP2(), 1, 3, 7, 1e-12);
    EXPECT_NEAR(s.GetEndParam(), std::sqrt(4.0 + 49.0), 1e-12);
}

TEST(GeomSegment3d, PicksInWindowCoordinates)
{
    CICTestGlView view;
    // Window ends (100, 50) and (120, 50).
    CICGeomSegment3d s(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(10, 0, 30));
    CICGeomPoint nearest;
    const CICGeomPoint beyond(126, 58), above(110, 47), before(90, 50);
    EXPECT_DOUBLE_EQ(s.ScreenDistance(&beyond, &nearest, &view), 10);
    EXPECT_DOUBLE_EQ(nearest.x, 120);
    EXPECT_DOUBLE_EQ(s.ScreenDistance(&above, &nearest, &view), 3);
    EXPECT_DOUBLE_EQ(nearest.x, 110);
    EXPECT_DOUBLE_EQ(s.ScreenDistance(&before, &nearest, &view), 10);
    EXPECT_DOUBLE_EQ(nearest.x, 100);
    s.SetBounded(0);
    EXPECT_DOUBLE_EQ(s.ScreenDistance(&beyond, &nearest, &view), 8);
    EXPECT_DOUBLE_EQ(nearest.x, 126);

    const CICGeomPoint3d p(5, 5, 5);
    EXPECT_DOUBLE_EQ(p.ScreenDistance(&beyond, &nearest, &view), std::hypot(16.0, 2.0));
    EXPECT_DOUBLE_EQ(nearest.y, 60);
    // Picking needs the 3D view's projection: without it nothing is hit.
    CICRecordingDrawVector flat;
    nearest = CICGeomPoint(-1, -1);
    EXPECT_EQ(s.ScreenDistance(&beyond, &nearest, &flat), 100);
    EXPECT_EQ(p.ScreenDistance(&beyond, &nearest, &flat), 100);
    EXPECT_EQ(nearest.x, -1);
    EXPECT_EQ(CICGeomLine3d().ScreenDistance(&beyond, &nearest, &view), 1);
}

TEST(GeomSegment3d, DrawsThroughTheOpenGlSide)
{
    const uint32_t colour = 0x00FF00;
    CICTestGlView view;
    view.m_dScale = 4;
    view.params.SetKindSize(0, 10);
    CICGeomPoint3d p(3, 4, 5);
    p.m_pColour = &colour;
    p.DrawGl(&view);
    ASSERT_EQ(view.glPens.size(), 1u);
    EXPECT_EQ(view.glPens[0].kind, 0);
    EXPECT_EQ(view.glPens[0].colour, colour);
    // A square of half side 0.2 * size in window units (object sizes are
    // divided by the scale, then multiplied back), at the point's depth.
    ASSERT_EQ(view.primitives.size(), 1u);
    const auto& square = view.primitives[0];
    EXPECT_EQ(square.mode, CICDrawGl::GlLineLoop);
    ASSERT_EQ(square.vertices.size(), 4u);
    const double h = 2.0 / 2;   // window 2 -> world 1
    const double expected[4][2] = {{3 + h, 4 + h}, {3 + h, 4 - h}, {3 - h, 4 - h}, {3 - h, 4 + h}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(square.vertices[i].x, expected[i][0], 1e-12);
        EXPECT_NEAR(square.vertices[i].y, expected[i][1], 1e-12);
        EXPECT_NEAR(square.vertices[i].z, 5, 1e-12);
    }

    CICGeomSegment3d s(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(1, 2, 3));
    s.DrawGl(&view);
    ASSERT_EQ(view.primitives.size(), 2u);
    EXPECT_EQ(view.primitives[1].mode, CICDrawGl::GlLines);
    ASSERT_EQ(view.primitives[1].vertices.size(), 2u);
    EXPECT_EQ(view.primitives[1].vertices[1].z, 3);
    EXPECT_EQ(view.glPens.back().kind, 1);
    EXPECT_FALSE(view.glPens.back().hasColour);

    // Switched-off kinds draw nothing; too few kinds are an error.
    view.params.SetKindDrawn(0, false);
    view.params.SetKindDrawn(1, false);
    p.DrawGl(&view);
    s.DrawGl(&view);
    EXPECT_EQ(view.primitives.size(), 2u);
    view.params.m_kinds.resize(1);
    EXPECT_THROW(s.DrawGl(&view), CInvalidArgException);
    view.params.m_kinds.clear();
    EXPECT_THROW(p.DrawGl(&view), CInvalidArgException);

    // A layer without an OpenGL side draws no 3D geometry.
    CICRecordingDrawVector flat;
    CICDrawParams params;
    flat.m_pParams = &params;
    p.DrawGl(&flat);
    s.DrawGl(&flat);
    EXPECT_TRUE(flat.segments.empty());
}

TEST(GeomLine3d, BaseSamplesInUnitSteps)
{
    const CICTestHelix helix(0, 20 * M_PI);   // one turn, rising 20 pi
    // Length by about unit chords: close to the true helix length.
    EXPECT_NEAR(helix.GetLength(0, 20 * M_PI), std::hypot(20 * M_PI, 20 * M_PI), 0.05);
    EXPECT_NEAR(helix.GetLength(3, 3.2), std::hypot(0.2, 0.2), 1e-3);

    // Projection: the nearest whole-step sample.
    const CICGeomPoint3d p(0, 10.5, 15.9);
    CICGeomPoint3d foot;
    double t = -1;
    helix.Project(&p, &foot, &t);
    EXPECT_EQ(t, 16);
    ExpectPoint(foot, 10 * std::cos(1.6), 10 * std::sin(1.6), 16);

    // Crossings with horizontal planes by unit chords, with and without
    // the range check.
    CICGeomPoint3d hits[4];
    double params[4];
    const Plane mid(30.25);
    EXPECT_EQ(helix.IntersectPlane(mid.origin, mid.u, mid.v, hits, params, 1, 4), 1);
    EXPECT_NEAR(params[0], 30.25, 1e-9);
    EXPECT_NEAR(hits[0].z, 30.25, 1e-9);
    const Plane past(20 * M_PI + 0.5);
    EXPECT_EQ(helix.IntersectPlane(past.origin, past.u, past.v, hits, params, 1, 4), 0);
    EXPECT_EQ(helix.IntersectPlane(past.origin, past.u, past.v, hits, params, 0, 4), 1);
    // The plane through a sample: found on both chords, reported once.
    const Plane atSample(5);
    EXPECT_EQ(helix.IntersectPlane(atSample.origin, atSample.u, atSample.v, hits, params, 1, 4), 1);
    EXPECT_NEAR(params[0], 5, 1e-9);
    // A vertical plane through the axis meets one turn twice; maxCount 1 stops at one.
    const CICGeomPoint3d o(0, 0, 0), u(1, 0, 0), v(0, 0, 1);
    EXPECT_EQ(helix.IntersectPlane(o, u, v, hits, params, 1, 4), 3);
    EXPECT_EQ(helix.IntersectPlane(o, u, v, nullptr, nullptr, 1, 1), 1);
}

TEST(GeomDistance3d, PointsAndLinesInSpace)
{
    const CICGeomPoint3d a(0, 0, 0), b(2, 3, 6);
    double pa = -1, pb = -1;
    EXPECT_DOUBLE_EQ(GeomDistance(&a, &b, 0, &pa, &pb), 7);
    const CICGeomSegment3d s(CICGeomPoint3d(0, 0, 10), CICGeomPoint3d(10, 0, 10));
    const CICGeomPoint3d c(4, 3, 14);
    EXPECT_DOUBLE_EQ(GeomDistance(&c, &s, 0, &pa, &pb), 5);
    EXPECT_DOUBLE_EQ(pb, 4);
    EXPECT_EQ(pa, 0);
    EXPECT_DOUBLE_EQ(GeomDistance(&s, &c, 1, &pa, &pb), 5);
    EXPECT_DOUBLE_EQ(pa, 4);
    EXPECT_EQ(pb, 0);
    // Mixed with plane objects, and two lines: 0.
    const CICGeomPoint flat(0, 0);
    EXPECT_EQ(GeomDistance(&flat, &b, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GeomDistance(&b, &flat, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GeomDistance(&s, &s, 0, nullptr, nullptr), 0);
}

TEST(GeomLine3d, IntersectsAPlaneSurface)
{
    CICGeomSurfacePlane plane;
    const CICGeomPoint3d a(0, 0, 2), b(10, 0, 2), c(0, 10, 2), d(0, 0, 10), e(10, 0, 10), f(0, 10, 10);
    plane.SetByPoints(&a, &b, &c);
    CICGeomPoint3d hit;
    double t = 0;
    EXPECT_EQ(kSegment.IntersectSurface(&plane, &t, &hit, 0, 1), 1);
    ExpectPoint(hit, 0, 1.5, 2, 1e-12);
    EXPECT_NEAR(t, 2.5, 1e-12);
    // Always within the range for a plane surface.
    plane.SetByPoints(&d, &e, &f);
    EXPECT_EQ(kSegment.IntersectSurface(&plane, nullptr, &hit, 0, 1), 0);
    EXPECT_EQ(kSegment.IntersectPlane(&plane, &hit, &t, 0, 1), 1);
    EXPECT_NEAR(t, 12.5, 1e-12);
}
