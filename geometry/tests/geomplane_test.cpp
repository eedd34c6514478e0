/*
 * Exercises plane surfaces built from three points: laying the frame, converting between (u, v)
 * and space, transforming, drawing, picking and storing. Most planes come from TestPlane, which
 * runs SetByPoints and then sets the drawn size. Expected frames follow one convention: m_uPoint
 * and m_vPoint are positions one unit from m_origin, not direction vectors. Drawing and picking
 * use recording draw targets, so captured vertices are compared with hand-worked coordinates.
 * Stored bytes are compared with golden files, and those files are also read back.
 */
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/transform3d.h"
#include "geomerrorcheck.h"
#include "geomsurfacefixture.h"
#include "goldenio.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectPlanePoint(const CICGeomPoint3d& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

// A plane through three points with the drawn size.
struct TestPlane : CICGeomSurfacePlane
{
    TestPlane(CICGeomPoint3d p1, CICGeomPoint3d p2, CICGeomPoint3d p3, double size = 100)
    {
        // Points on one line make SetByPoints raise an error, so such a plane cannot be
        // constructed here; the collinear test starts from a good plane and calls SetByPoints
        // again.
        SetByPoints(&p1, &p2, &p3);
        m_dSize = size;
    }
};

const QString kOnOneLine = QString::fromUtf8("Точки лежат на одной прямой. Построение невозможно.\n");

} // namespace

TEST(GeomPlane, SetByPointsLaysAnOrthonormalFrame)
{
    // u and v hold absolute positions. In the third case p2 is straight above p1, so u is (1, 2,
    // 4); p3 - p1 = (49, 0, 4) loses its z part and leaves the direction (1, 0, 0), giving v = (2,
    // 2, 3).
    struct { CICGeomPoint3d p1, p2, p3; CICGeomPoint3d u, v; } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {3, 5, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {10, 0, 0}, {0, -5, 0}, {1, 0, 0}, {0, -1, 0}},
        {{1, 2, 3}, {1, 2, 13}, {50, 2, 7}, {1, 2, 4}, {2, 2, 3}},
        // p1 = p2: no u axis, every point of the plane lies on the v axis.
        {{5, 5, 5}, {5, 5, 5}, {5, 25, 5}, {5, 5, 5}, {5, 6, 5}},
        // Third point 0.5 off the line: no error, but no v axis.
        {{0, 0, 0}, {10, 0, 0}, {4, 0.5, 0}, {1, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        TestPlane plane(c.p1, c.p2, c.p3);
        ExpectPlanePoint(plane.m_origin, c.p1.x, c.p1.y, c.p1.z);
        ExpectPlanePoint(plane.m_uPoint, c.u.x, c.u.y, c.u.z);
        ExpectPlanePoint(plane.m_vPoint, c.v.x, c.v.y, c.v.z);
        // The grid counts are 2 even in the cases where one axis is missing.
        EXPECT_EQ(plane.m_nU, 2);
        EXPECT_EQ(plane.m_nV, 2);
    }
    // A general frame: unit axes, perpendicular, v on the side of p3.
    TestPlane plane({1, -2, 3}, {4, 2, 8}, {-3, 7, 1});
    // Subtracting the origin (1, -2, 3) turns the two axis points into vectors that can be
    // measured.
    const double ux = plane.m_uPoint.x - 1, uy = plane.m_uPoint.y + 2, uz = plane.m_uPoint.z - 3;
    const double vx = plane.m_vPoint.x - 1, vy = plane.m_vPoint.y + 2, vz = plane.m_vPoint.z - 3;
    EXPECT_NEAR(ux * ux + uy * uy + uz * uz, 1, 1e-12);
    EXPECT_NEAR(vx * vx + vy * vy + vz * vz, 1, 1e-12);
    EXPECT_NEAR(ux * vx + uy * vy + uz * vz, 0, 1e-12);
    CICGeomPoint3d p3(-3, 7, 1), foot;
    double u = 0, v = 0;
    // p3 lies in the plane, so its foot must be p3 itself, and a positive v shows that the v axis
    // points to its side.
    plane.Project(&p3, &foot, &u, &v);
    EXPECT_GT(v, 0);
    ExpectPlanePoint(foot, -3, 7, 1, 1e-9);
}

TEST(GeomPlane, CollinearPointsAreRefusedAndLeaveThePlane)
{
    TestPlane plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    // p3 is 0.00005 off the line through p1 and p2, which still counts as collinear, unlike the
    // 0.5 in the frame test.
    const CICGeomPoint3d p1(100, 100, 100), p2(110, 100, 100), p3(105, 100.00005, 100);
    ExpectGeomError([&] { plane.SetByPoints(&p1, &p2, &p3); }, IDS_GEOM_POINTS_ON_ONE_LINE, kOnOneLine);
    // Unchanged, not half-set.
    ExpectPlanePoint(plane.m_origin, 0, 0, 0);
    ExpectPlanePoint(plane.m_uPoint, 1, 0, 0);
    ExpectPlanePoint(plane.m_vPoint, 0, 1, 0);
    // All three points equal.
    ExpectGeomError([&] { plane.SetByPoints(&p1, &p1, &p1); }, IDS_GEOM_POINTS_ON_ONE_LINE, kOnOneLine);
}

TEST(GeomPlane, EvaluateAndExactProjection)
{
    // u runs along y and v along z in the plane x = 1, so (4, 5) lands on (1, 2 + 4, 3 + 5) = (1,
    // 6, 8).
    TestPlane plane({1, 2, 3}, {1, 12, 3}, {1, 2, 20});
    CICGeomPoint3d p;
    plane.Evaluate(&p, 4, 5);
    ExpectPlanePoint(p, 1, 6, 8);
    double x = 0, y = 0, z = 0;
    // Parameters may be negative: y = 2 - 4 = -2 and z = 3 + 0.5.
    plane.GetXYZAt(&x, &y, &z, -4, 0.5);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, -2, 1e-12);
    EXPECT_NEAR(z, 3.5, 1e-12);

    // A point 7 above the plane: its foot, with the foot's own (u, v).
    CICGeomPoint3d above(8, 6, 8), foot;
    double u = 0, v = 0;
    plane.Project(&above, &foot, &u, &v);
    ExpectPlanePoint(foot, 1, 6, 8);
    EXPECT_NEAR(u, 4, 1e-12);
    EXPECT_NEAR(v, 5, 1e-12);
    double fu = 0, fv = 0;
    // Projecting the foot again must give the same parameters; the foot output is null here.
    plane.Project(&foot, nullptr, &fu, &fv);
    EXPECT_NEAR(fu, u, 1e-12);
    EXPECT_NEAR(fv, v, 1e-12);
    // Each output may be left out.
    CICGeomPoint3d onlyOut;
    plane.Project(&above, &onlyOut, nullptr, nullptr);
    ExpectPlanePoint(onlyOut, 1, 6, 8);
}

TEST(GeomPlane, TransformMapsEveryPoint)
{
    TestPlane plane({1, 2, 3}, {5, -1, 3}, {0, 0, 9});
    CICTransform3d t;
    t.SetTranslation(10, 20, 30);
    t.RotateAboutAxis(0, 0, 0, 1, 1, 1, 0.7);
    CICGeomPoint3d before;
    // The point is taken before the plane moves and is then moved by the same transform, so
    // evaluating and transforming must give the same result in either order.
    plane.Evaluate(&before, 13, -8);
    plane.Transform3d(&t);
    t.TransformPoint(&before);
    CICGeomPoint3d after;
    plane.Evaluate(&after, 13, -8);
    ExpectPlanePoint(after, before.x, before.y, before.z, 1e-9);
}

TEST(GeomPlane, DrawsTheSquareAroundTheFootOfTheWorldOrigin)
{
    TestPlane plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 100);
    CICDrawParams params;
    CICRecordingDrawGl dv;
    dv.m_pParams = &params;
    plane.DrawGl(&dv);
    ASSERT_EQ(dv.shapes.size(), 1u);
    EXPECT_EQ(dv.shapes[0].mode, CICDrawGl::GlLineLoop);
    // Half of the size 100 on each side. The order matters: vertices are compared by index, and
    // the first edge, x = -50, is also the one that wins the tie in the picking test.
    const double corners[4][2] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
    ASSERT_EQ(dv.shapes[0].vertices.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(dv.shapes[0].vertices[k].x, corners[k][0], 1e-12);
        EXPECT_NEAR(dv.shapes[0].vertices[k].y, corners[k][1], 1e-12);
    }
    ASSERT_EQ(dv.glPens.size(), 1u);
    EXPECT_EQ(dv.glPens[0].kind, 1);

    // A plane away from the origin: centred on the origin's foot.
    TestPlane shifted({30, 40, 5}, {31, 40, 5}, {30, 41, 5}, 20);
    // The recorder appends shapes, so the earlier square has to go before counting.
    dv.shapes.clear();
    shifted.DrawGlSurface(&dv);
    ASSERT_EQ(dv.shapes.size(), 1u);
    EXPECT_NEAR(dv.shapes[0].vertices[0].x, -10, 1e-12);
    EXPECT_NEAR(dv.shapes[0].vertices[0].y, -10, 1e-12);
    EXPECT_NEAR(dv.shapes[0].vertices[0].z, 5, 1e-12);
}

TEST(GeomPlane, PicksTheSquareOutline)
{
    TestPlane plane({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 100);
    CICRecordingDrawGl dv;
    CICGeomPoint nearest;
    CICGeomPoint outside(0, 60);
    EXPECT_NEAR(plane.ScreenDistance(&outside, &nearest, &dv), 10, 1e-12);
    EXPECT_NEAR(nearest.x, 0, 1e-12);
    EXPECT_NEAR(nearest.y, 50, 1e-12);
    // Beyond a corner: the corner.
    CICGeomPoint corner(53, -54);
    EXPECT_NEAR(plane.ScreenDistance(&corner, &nearest, &dv), 5, 1e-12);
    EXPECT_NEAR(nearest.x, 50, 1e-12);
    EXPECT_NEAR(nearest.y, -50, 1e-12);
    // The centre is as far from every edge: the first edge gives it.
    CICGeomPoint centre(0, 0);
    EXPECT_NEAR(plane.ScreenDistance(&centre, &nearest, &dv), 50, 1e-12);
    EXPECT_NEAR(nearest.x, -50, 1e-12);
    EXPECT_NEAR(nearest.y, 0, 1e-12);
    // No OpenGL side: nothing picked.
    CICRecordingDrawVector plain;
    // This 100 is not a measured distance: the same point gave 50 on the OpenGL target.
    EXPECT_EQ(plane.ScreenDistance(&centre, &nearest, &plain), 100);
}

TEST(GeomPlane, StoredFormAndCopy)
{
    TestPlane plane({1, 2, 3}, {7, 2, 3}, {1, 2, 9}, 250);
    // Serialize writes the bare form; WriteObject writes the one from which ReadObject can create
    // the object again.
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { plane.Serialize(ar); }), ReadGolden("plane.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&plane); }), ReadGolden("plane_object.bin"));

    std::unique_ptr<CObject> read;
    // Only the base class is requested, yet the object created must be a plane, which the cast
    // below checks.
    LoadFromBytes(ReadGolden("plane_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomSurface))); });
    auto* r = dynamic_cast<CICGeomSurfacePlane*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_dSize, 250);
    ExpectPlanePoint(r->m_origin, 1, 2, 3);
    ExpectPlanePoint(r->m_uPoint, 2, 2, 3);
    ExpectPlanePoint(r->m_vPoint, 1, 2, 4);
    EXPECT_EQ(r->m_nU, 2);
    EXPECT_EQ(r->m_nV, 2);

    // A cut form throws and leaves the plane as it was.
    TestPlane other({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 100);
    EXPECT_ANY_THROW(LoadFromBytes(ReadGolden("plane.bin").left(70), [&](CArchive& ar) { other.Serialize(ar); }));
    EXPECT_EQ(other.m_dSize, 100);
    ExpectPlanePoint(other.m_origin, 0, 0, 0);
    ExpectPlanePoint(other.m_uPoint, 1, 0, 0);

    // CopyFrom: grid part, frame and size.
    const uint32_t colour = 0x00ABCDEF;
    // The address is compared after the copy, so CopyFrom shares the colour pointer and the colour
    // must outlive both planes.
    plane.m_pColour = &colour;
    plane.m_dUEnd = 7;
    plane.m_nU = 9;
    other.CopyFrom(&plane);
    EXPECT_EQ(other.m_pColour, &colour);
    EXPECT_EQ(other.m_dUEnd, 7);
    EXPECT_EQ(other.m_nU, 9);
    EXPECT_EQ(other.m_dSize, 250);
    ExpectPlanePoint(other.m_vPoint, 1, 2, 4);
    CICGeomSurface notPlane;
    EXPECT_THROW(other.CopyFrom(&notPlane), CInvalidArgException);
}
