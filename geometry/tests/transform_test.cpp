// 2D placements, the zoomed placement and the 3D matrix.

#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "geometry/tests/goldenio.h"
#include "geometry/transform3d.h"
#include "geometry/transformrotor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Compares a point within 1e-9, because turns by sine and cosine leave rounding errors; the label
// tells which step failed.
void ExpectXY(double x, double y, double ex, double ey, const char* what)
{
    EXPECT_NEAR(x, ex, 1e-9) << what;
    EXPECT_NEAR(y, ey, 1e-9) << what;
}

} // namespace

TEST(TransformRotor, MirrorRotateMove)
{
    CICTransformRotor identity;
    double x = 3.5, y = -7;
    identity.Transform(x, y);
    ExpectXY(x, y, 3.5, -7, "identity");

    CICTransformRotor flip;
    // The arguments are the origin, the angle and the mirror flag; the mirror changes the sign of
    // y.
    flip.Set(0, 0, 0, 1);
    x = 3, y = 4;
    flip.Transform(x, y);
    ExpectXY(x, y, 3, -4, "mirror only");

    CICTransformRotor r;
    r.Set(10, 20, kGeomPi / 2, 1);
    x = 1, y = 2;
    r.Transform(x, y);
    // The mirror comes first, then the turn, then the origin: (1, 2) becomes (1, -2), then (2, 1),
    // then (12, 21).
    ExpectXY(x, y, 12, 21, "transform");
    double bx = x, by = y;
    r.InverseTransform(bx, by);
    ExpectXY(bx, by, 1, 2, "inverse");
    // The views' mapping subtracts the origin last.
    bx = x, by = y;
    r.TransformBack(bx, by);
    // Here (12, 21) becomes (-21, -12) before the origin (10, 20) is taken off, so this is not the
    // inverse once mirror, turn and origin are combined.
    ExpectXY(bx, by, -31, -32, "back");

    // TransformBack is the inverse of a turn without origin and of a move
    // without turn or mirror, the placements the views map back through.
    const struct { double ox, oy, angle; const char* what; } inverted[] = {
        {0, 0, 0.7, "back of a turn"},
        {-40, 125.5, 0, "back of a move"},
    };
    for (const auto& c : inverted) {
        CICTransformRotor t;
        t.Set(c.ox, c.oy, c.angle, 0);
        x = 5, y = -2;
        t.Transform(x, y);
        t.TransformBack(x, y);
        ExpectXY(x, y, 5, -2, c.what);
    }

    CICGeomPoint p(1, 2);
    r.TransformPoint(p);
    ExpectXY(p.x, p.y, 12, 21, "point");
}

TEST(TransformRotor, InverseUndoesEveryPlacement)
{
    // Eight placements: four angles, each with and without the mirror. The origin is non-zero, so
    // undoing the steps in the wrong order would show.
    for (int mirror = 0; mirror < 2; ++mirror)
        for (double angle : {0.0, 0.3, -2.0, 3.1}) {
            CICTransformRotor r;
            r.Set(-4, 7.5, angle, mirror);
            double x = 13.25, y = -6.5;
            r.Transform(x, y);
            r.InverseTransform(x, y);
            ExpectXY(x, y, 13.25, -6.5, "round trip");
        }
}

TEST(TransformRotor, ConstructorsCopyAndLocalMoves)
{
    CICGeomPoint origin(3, 4);
    const uint32_t colour = 1;
    origin.m_pColour = &colour;
    CICTransformRotor r(origin, kGeomPi / 2);
    EXPECT_EQ(r.m_bMirror, 0);
    EXPECT_EQ(r.m_origin.x, 3);
    // The cosine of the rounded half pi is a tiny non-zero number, so it needs a tolerance,
    // whereas the sine rounds to exactly 1.
    EXPECT_NEAR(r.m_dCos, 0, 1e-15);
    EXPECT_EQ(r.m_dSin, 1);
    r.MoveOriginLocal(2, 1);   // (2, 1) in the turned frame is (-1, 2)
    ExpectXY(r.m_origin.x, r.m_origin.y, 2, 6, "local move");

    CICTransformRotor copy;
    copy.CopyFrom(r);
    EXPECT_EQ(copy.m_dAngle, r.m_dAngle);
    double x1 = 1, y1 = 1, x2 = 1, y2 = 1;
    r.Transform(x1, y1);
    copy.Transform(x2, y2);
    // Exact equality is right here: the copy must hold the same sine and cosine, so both compute
    // identical results.
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
}

TEST(TransformRotor, StoredFormIsFiftyBytesInOrder)
{
    CICTransformRotor r;
    // The members are set directly, because Set would derive sine and cosine from the angle and
    // the mismatch wanted here would be lost.
    r.m_bMirror = 1;
    r.m_dAngle = 0.5;
    r.m_dCos = 0.75;   // stored as held, even when not those of the angle
    r.m_dSin = -0.125;
    r.SetOrigin(10, 20);
    const QByteArray golden = ReadGolden("rotor.bin");
    ASSERT_EQ(golden.size(), 50);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { r.Serialize(ar); }), golden);

    CICTransformRotor loaded;
    LoadFromBytes(golden, [&](CArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.m_bMirror, 1);
    EXPECT_EQ(loaded.m_dAngle, 0.5);
    // Compared bit by bit, so a loader that worked the cosine out again from the angle 0.5 would
    // fail.
    EXPECT_EQ(std::memcmp(&loaded.m_dCos, &r.m_dCos, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&loaded.m_dSin, &r.m_dSin, sizeof(double)), 0);
    ExpectXY(loaded.m_origin.x, loaded.m_origin.y, 10, 20, "origin");

    // Ten bytes are cut off, so reading runs out of data and must throw instead of returning a
    // partly loaded placement.
    EXPECT_THROW(LoadFromBytes(golden.left(40), [&](CArchive& ar) { loaded.Serialize(ar); }), CArchiveException);
}

TEST(TransformRotorZoom, PlacesAlongTheSegment)
{
    // The segment points along +y and the zoom is 2, so (1, 0) grows to (2, 0) and then turns to
    // (0, 2).
    CICTransformRotorZoom z(CICGeomSegment(0, 0, 0, 10), 2);
    EXPECT_NEAR(z.m_dAngle, kGeomPi / 2, 1e-15);
    CICGeomPoint p(1, 0);
    z.TransformPoint(p);
    ExpectXY(p.x, p.y, 0, 2, "zoomed");
    // The distance is not zoomed: the origin moves by 5 and the point's own 2 is added, which
    // gives 7.
    z.MoveAlong(5);
    p = CICGeomPoint(1, 0);
    z.TransformPoint(p);
    ExpectXY(p.x, p.y, 0, 7, "moved along");
    // From the origin (0, 5), 1 along gives (0, 6) and 2 across gives (-2, 6), again without the
    // zoom.
    z.MoveLocal(1, 2);   // along +y, across -x
    ExpectXY(z.m_origin.x, z.m_origin.y, -2, 6, "moved locally");

    // A degenerate segment keeps the x axis.
    CICTransformRotorZoom d(5, 5, 5, 5.00001, 3);
    EXPECT_EQ(d.m_dCos, 1);
    EXPECT_EQ(d.m_dSin, 0);
    EXPECT_EQ(d.m_dAngle, 0);
    double x = 1, y = 1;
    d.TransformXY(x, y);
    ExpectXY(x, y, 8, 8, "degenerate");
}

TEST(Transform3d, TranslationAndRotation)
{
    CICTransform3d t;
    double m[16];
    SetIdentityMatrix(m);
    // A new transform must equal the identity in all 16 values, bit for bit.
    EXPECT_EQ(std::memcmp(m, t.m_matrix, sizeof m), 0);

    // Each row holds two points on the axis, the point to turn and its expected place. In the
    // second row (2, 0, 0) lies 1 from the axis and turns to (1, 1, 0).
    const struct { double px, py, pz, qx, qy, qz, x, y, z, ex, ey, ez; } cases[] = {
        {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0},   // about z
        {1, 0, 0, 1, 0, 1, 2, 0, 0, 1, 1, 0},   // about a line through (1, 0)
        {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},   // about x
    };
    for (const auto& c : cases) {
        CICTransform3d r;
        r.RotateAboutAxis(c.px, c.py, c.pz, c.qx, c.qy, c.qz, kGeomPi / 2);
        double x = c.x, y = c.y, z = c.z;
        r.TransformXYZ(x, y, z);
        EXPECT_NEAR(x, c.ex, 1e-12);
        EXPECT_NEAR(y, c.ey, 1e-12);
        EXPECT_NEAR(z, c.ez, 1e-12);
    }

    // A later translation replaces the rotation.
    CICTransform3d s;
    s.RotateAboutAxis(0, 0, 0, 0, 0, 1, 1.0);
    s.SetTranslation(1, 2, 3);
    double x = 1, y = 1, z = 1;
    s.TransformXYZ(x, y, z);
    // With the rotation gone the sums are exact: 1 + 1, 1 + 2 and 1 + 3.
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(z, 4);

    // The second rotation acts on the point first.
    CICTransform3d two;
    two.SetTranslation(10, 0, 0);
    two.RotateAboutAxis(0, 0, 0, 0, 0, 1, kGeomPi / 2);
    x = 1, y = 0, z = 0;
    two.TransformXYZ(x, y, z);
    // The turn takes (1, 0, 0) to (0, 1, 0) and the move then adds 10 to x. The other order would
    // give (0, 11, 0).
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);

    // Coincident ends: the block becomes cos(angle) times the identity
    // about the point.
    CICTransform3d flat;
    flat.RotateAboutAxis(1, 1, 1, 1, 1, 1, kGeomPi / 3);
    x = 3, y = 1, z = 1;
    flat.TransformXYZ(x, y, z);
    // The cosine of 60 degrees is 0.5, so the distance of 2 from the point shrinks to 1 and x ends
    // at 1 + 1 = 2.
    EXPECT_NEAR(x, 2, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    EXPECT_NEAR(z, 1, 1e-12);
}
