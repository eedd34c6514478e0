/*
 * Checks three kinds of surface: a profile carried along a path, a blend between two sections that
 * are points or lines, and such a blend bent by guides. A surface gets its shape from Set, from a
 * stored form or from a copy, and is then evaluated at points whose positions follow by hand from
 * the simple input lines. Drawing goes to a recorder, so the lines and their vertices can be
 * counted. Stored forms are compared byte for byte with golden files and read back.
 */
#include "geometry/geompoint.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurfacemix.h"
#include "geometry/geomsurfacesweep.h"
#include "geomsurfacefixture.h"
#include "goldenio.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The position has to match within eps, but GetXYZAt must give exactly what Evaluate gives, so
// those checks have no tolerance. The streamed u and v tell which call failed.
void ExpectAt(const CICGeomSurface& s, double u, double v, double x, double y, double z, double eps = 1e-9)
{
    CICGeomPoint3d p;
    s.Evaluate(&p, u, v);
    EXPECT_NEAR(p.x, x, eps) << u << " " << v;
    EXPECT_NEAR(p.y, y, eps) << u << " " << v;
    EXPECT_NEAR(p.z, z, eps) << u << " " << v;
    double gx = 0, gy = 0, gz = 0;
    s.GetXYZAt(&gx, &gy, &gz, u, v);
    EXPECT_EQ(gx, p.x);
    EXPECT_EQ(gy, p.y);
    EXPECT_EQ(gz, p.z);
}

// Here t is the line's own parameter, which need not start at 0, so callers add GetStartParam to a
// distance along the line.
CICXyz PointOf(const CICGeomLine3d& line, double t)
{
    CICXyz p;
    line.GetPointAt(t, &p.x, &p.y, &p.z);
    return p;
}

// A spline through three nodes that bulges off the straight line.
void Bulge(CICGeomSplain3d& s, CICGeomPoint3d a, CICGeomPoint3d middle, CICGeomPoint3d b)
{
    s.AddNode(a, SplainPointNode);
    s.AddNode(middle, SplainPointNode);
    s.AddNode(b, SplainPointNode);
    s.Rebuild(0);
}

// The recorder points at the params beside it, so a test can change a setting between two
// drawings. A copied fixture would still point at the params of the first one.
struct SweepDrawFixture
{
    SweepDrawFixture() { dv.m_pParams = &params; }
    CICDrawParams params;
    CICRecordingDrawGl dv;
};

// The sheet lies in the plane y = 0, with u from 0 to 10 along x and v from 0 to 5 along z. The
// counts 2 and 3 are the mesh steps in u and v.
struct SweepFixture
{
    SweepFixture()
    {
        // The lines and the anchor are already built here, because members are initialized before
        // the constructor body runs.
        sweep.Set(&profile, &path, &anchor, 2, 3);
    }
    CICGeomSegment3d profile{{0, 0, 0}, {10, 0, 0}};
    CICGeomSegment3d path{{0, 0, 0}, {0, 0, 5}};
    CICGeomPoint3d anchor{0, 0, 0};
    CICGeomSurfaceSweep sweep;
};

} // namespace

TEST(GeomSurfaceSweep, EvaluatesProfilePlusPathDisplacement)
{
    SweepFixture f;
    // Profile point (3, 0, 0) plus path point (0, 0, 2), less the anchor at the origin, gives (3,
    // 0, 2).
    ExpectAt(f.sweep, 3, 2, 3, 0, 2);
    EXPECT_EQ(f.sweep.m_dUStart, 0);
    EXPECT_EQ(f.sweep.m_dUEnd, 10);
    EXPECT_EQ(f.sweep.m_dVEnd, 5);
    double u = 0, v = 0;
    // Mesh indices count steps: 1 of 2 over the length 10 is u = 5, and 3 of 3 over the length 5
    // is v = 5.
    f.sweep.GetMeshParams(1, 3, &u, &v);
    EXPECT_EQ(u, 5);
    EXPECT_EQ(v, 5);
    // The surface keeps its own copies.
    f.profile.SetEndPoint3d({0, 99, 0});
    f.profile.RecalcLength3d();
    // If the sweep still read the fixture's profile, which now runs along y, this point would be
    // (0, 3, 2).
    ExpectAt(f.sweep, 3, 2, 3, 0, 2);
    // Numeric projection of the base.
    CICGeomPoint3d p(4, 7, 3), out;
    // The point is 7 off the sheet along y, so its foot is (4, 0, 3), which is u = 4 and v = 3.
    f.sweep.Project(&p, &out, &u, &v);
    EXPECT_NEAR(u, 4, 1e-9);
    EXPECT_NEAR(v, 3, 1e-9);

    // An anchor away from the path's start shifts everything.
    CICGeomPoint3d anchor(5, 5, 5);
    CICGeomSurfaceSweep shifted;
    shifted.Set(f.sweep.GetProfile(), f.sweep.GetPath(), &anchor, 2, 3);
    // At v = 0 the path adds nothing, so the result is (3, 0, 0) less the anchor (5, 5, 5).
    ExpectAt(shifted, 3, 0, -2, -5, -5);

    // Without lines nothing is evaluated, drawn or picked.
    CICGeomSurfaceSweep empty;
    CICGeomPoint3d untouched(1, 2, 3);
    empty.Evaluate(&untouched, 1, 1);
    EXPECT_EQ(untouched.x, 1);
    SweepDrawFixture d;
    empty.DrawGl(&d.dv);
    EXPECT_TRUE(d.dv.shapes.empty());
    CICGeomPoint s(0, 0);
    // With nothing to pick the distance is 100, and the nearest point may be null.
    EXPECT_EQ(empty.ScreenDistance(&s, nullptr, &d.dv), 100);
}

TEST(GeomSurfaceSweep, DrawsAndPicksBothFamiliesSampled)
{
    SweepFixture f;
    SweepDrawFixture d;
    // With the flag off only the two edge lines of each family are drawn, 2 + 2, whatever the mesh
    // counts are.
    d.params.m_bDrawGeneratrices = 0;
    f.sweep.DrawGl(&d.dv);
    ASSERT_EQ(d.dv.shapes.size(), 4u);
    // Lines of constant u along the path (L 5: one interval), then lines
    // of constant v along the profile (L 10: two intervals).
    EXPECT_EQ(d.dv.shapes[0].vertices.size(), 2u);
    EXPECT_EQ(d.dv.shapes[1].vertices.front().x, 10);
    EXPECT_EQ(d.dv.shapes[2].vertices.size(), 3u);
    EXPECT_EQ(d.dv.shapes[3].vertices.front().z, 5);
    d.params.m_bDrawGeneratrices = 1;
    d.dv.shapes.clear();
    f.sweep.DrawGl(&d.dv);
    // With the flag on every mesh line is drawn: 2 + 1 lines of constant u and 3 + 1 of constant
    // v.
    EXPECT_EQ(d.dv.shapes.size(), 3u + 4u);

    // Top view: the surface is the x axis from 0 to 10; an inner line.
    CICGeomPoint s(5, 3), nearest;
    // Seen from above, the lines along the path shrink to points and those along the profile fall
    // on the x axis, so the foot of (5, 3) is (5, 0).
    EXPECT_NEAR(f.sweep.ScreenDistance(&s, &nearest, &d.dv), 3, 1e-9);
    EXPECT_NEAR(nearest.x, 5, 1e-9);
}

TEST(GeomSurfaceSweep, StoredFormAndCopy)
{
    SweepFixture f;
    // Writing is compared with the golden bytes and reading starts from the same file, so an error
    // made alike in both directions cannot cancel out.
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { f.sweep.Serialize(ar); }), ReadGolden("sweep.bin"));
    CICGeomSurfaceSweep read;
    LoadFromBytes(ReadGolden("sweep.bin"), [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.m_nU, 2);
    EXPECT_EQ(read.m_nV, 3);
    EXPECT_EQ(read.m_dVEnd, 5);
    ExpectAt(read, 3, 2, 3, 0, 2);
    // A cut form changes nothing.
    CICGeomSurfaceSweep other;
    // Loading has to throw and also leave the target as it was, so the profile is still null and
    // the count still 0.
    EXPECT_ANY_THROW(LoadFromBytes(ReadGolden("sweep.bin").left(150), [&](CArchive& ar) { other.Serialize(ar); }));
    EXPECT_EQ(other.GetProfile(), nullptr);
    EXPECT_EQ(other.m_nU, 0);

    CICGeomSurfaceSweep copy;
    copy.CopyFrom(&f.sweep);
    // Distinct pointers show that the copy has a profile of its own rather than sharing one.
    EXPECT_NE(copy.GetProfile(), f.sweep.GetProfile());
    EXPECT_EQ(copy.m_dUEnd, 10);
    EXPECT_EQ(copy.m_nV, 3);
    ExpectAt(copy, 3, 2, 3, 0, 2);
}

TEST(GeomSurfaceMix, BlendsAPointIntoALineAndLinesOfOtherLengths)
{
    // A cone: the point (0,0,10) into the segment (-10,0,0)-(10,0,0).
    CICGeomPoint3d apex(0, 0, 10);
    CICGeomSegment3d base({-10, 0, 0}, {10, 0, 0});
    CICGeomSurfaceMixTwoLines cone;
    cone.Set(&apex, &base, 4, 6, nullptr, nullptr, nullptr, nullptr);
    // A point section has no length to measure u by, so the scale is 1 and u runs from 0 to 1.
    EXPECT_EQ(cone.m_dScaleU, 1);
    EXPECT_EQ(cone.m_dUEnd, 1);
    EXPECT_NEAR(cone.m_dVEnd, std::sqrt(200.0), 1e-12);
    ExpectAt(cone, 0.3, 0, 0, 0, 10);
    ExpectAt(cone, 0.5, cone.m_dVEnd, 0, 0, 0);
    // Halfway between the apex (0, 0, 10) and the base end (10, 0, 0).
    ExpectAt(cone, 1, cone.m_dVEnd / 2, 5, 0, 5);

    // Lines of lengths 10 and 30: u = uEnd reaches both ends.
    CICGeomSegment3d a({0, 0, 0}, {10, 0, 0}), b({0, 0, 5}, {30, 0, 5});
    CICGeomSurfaceMixTwoLines mix;
    mix.Set(&a, &b, 4, 6, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(mix.m_dUEnd, 10);
    // The v range is the distance between the starts of the sections, 5, not between their ends,
    // which are sqrt(425) apart.
    EXPECT_EQ(mix.m_dVEnd, 5);
    ExpectAt(mix, 10, 0, 10, 0, 0);
    ExpectAt(mix, 10, 5, 30, 0, 5);
    // u is measured on the first section, so 5 of 10 is the middle of both lines: (5, 0, 0) and
    // (15, 0, 5). Half of the v range then gives (10, 0, 2.5).
    ExpectAt(mix, 5, 2.5, 10, 0, 2.5);
    double u = 0, v = 0;
    mix.GetMeshParams(2, 3, &u, &v);
    EXPECT_NEAR(u, 5, 1e-12);
    EXPECT_NEAR(v, 2.5, 1e-12);

    // Cut points cut the first section to the part between them.
    const CICGeomPoint3d c1(2, 1, 0), c2(8, -1, 0);
    CICGeomSurfaceMixTwoLines cut;
    cut.Set(&a, &b, 4, 6, &c1, &c2, nullptr, nullptr);
    // The cut points lie off the line and are dropped onto it at x = 2 and x = 8, which leaves a
    // length of 6 with u = 0 at x = 2.
    EXPECT_NEAR(cut.m_dUEnd, 6, 1e-9);
    EXPECT_NEAR(cut.m_point1.x, 2, 1e-9);
    ExpectAt(cut, 0, 0, 2, 0, 0);

    // A section that is neither a point nor a line.
    CICGeomPoint flat(1, 2);
    EXPECT_THROW(mix.Set(&flat, &b, 4, 6, nullptr, nullptr, nullptr, nullptr), CInvalidArgException);
}

TEST(GeomSurfaceMix, DrawsRulingsStraightAndPicksThem)
{
    CICGeomSegment3d a({0, 0, 0}, {10, 0, 0}), b({0, 50, 0}, {30, 50, 0});
    CICGeomSurfaceMixTwoLines mix;
    mix.Set(&a, &b, 4, 6, nullptr, nullptr, nullptr, nullptr);
    SweepDrawFixture d;
    d.params.m_bDrawGeneratrices = 0;
    mix.DrawGl(&d.dv);
    // Only the edges are drawn: the rulings at u = 0 and u = 10 come first, then the two section
    // lines.
    ASSERT_EQ(d.dv.shapes.size(), 2u + 2u);
    EXPECT_EQ(d.dv.shapes[0].vertices.size(), 2u);
    EXPECT_EQ(d.dv.shapes[1].vertices.back().x, 30);
    // The second family is sampled by the longer line: 30 * 0.2 = 6.
    EXPECT_EQ(d.dv.shapes[2].vertices.size(), 7u);

    // A point near the middle ruling (5,0)-(15,50), which is not drawn.
    CICGeomPoint s(9.5, 20), nearest;
    // Picking also covers mesh lines that are not drawn. From (5, 0) the point is at (4.5, 20) and
    // the ruling runs by (10, 50), so the distance is (4.5 * 50 - 20 * 10) / sqrt(2600), about
    // 0.49. The nearest lines of the other family, at y = 16.67 and y = 25, are over 3 away.
    EXPECT_NEAR(mix.ScreenDistance(&s, &nearest, &d.dv), 25 / std::sqrt(2600.0), 1e-9);
}

TEST(GeomSurfaceMix, StoredFormRestoresTheVScale)
{
    CICGeomPoint3d p1(0, 0, 0), p2(0, 0, 8);
    CICGeomSurfaceMixTwoLines mix;
    mix.Set(&p1, &p2, 4, 6, nullptr, nullptr, nullptr, nullptr);
    // The scale is 1 / 8, the inverse of the distance between the points, so v = 4 is the fraction
    // 0.5.
    EXPECT_EQ(mix.m_dScaleV, 0.125);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { mix.Serialize(ar); }), ReadGolden("mix2.bin"));
    CICGeomSurfaceMixTwoLines read;
    LoadFromBytes(ReadGolden("mix2.bin"), [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.m_dScaleV, 0.125);
    EXPECT_EQ(read.m_dVEnd, 8);
    ExpectAt(read, 0, 4, 0, 0, 4);

    // Lines round trip with their classes; a copy keeps every field.
    CICGeomSegment3d a({0, 0, 0}, {10, 0, 0}), b({0, 0, 5}, {30, 0, 5});
    CICGeomSurfaceMixTwoLines lines;
    lines.Set(&a, &b, 3, 2, nullptr, nullptr, nullptr, nullptr);
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { lines.Serialize(ar); });
    CICGeomSurfaceMixTwoLines back;
    LoadFromBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_NE(back.GetLine2(), nullptr);
    EXPECT_EQ(back.m_dScaleV, lines.m_dScaleV);
    ExpectAt(back, 10, 5, 30, 0, 5);
    CICGeomSurfaceMixTwoLines copy;
    copy.CopyFrom(&lines);
    EXPECT_NE(copy.GetLine1(), lines.GetLine1());
    EXPECT_EQ(copy.m_point1.z, 0);
    EXPECT_EQ(copy.m_point2.z, 5);
    // The copy stores as the original.
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { copy.Serialize(ar); }), bytes);
}

TEST(GeomSurfaceMixGuided, GuidesMoveTheBlend)
{
    CICGeomSegment3d a({0, 0, 0}, {10, 0, 0}), b({0, 0, 10}, {10, 0, 10});
    CICGeomSplain3d guide;
    Bulge(guide, {0, 0, 0}, {0, 5, 5}, {0, 0, 10});
    CICGeomSurfaceMixTwoLinesByGuideLines plain, guided;
    plain.Set(&a, &b, 2, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    guided.Set(&a, &b, 2, 2, nullptr, nullptr, nullptr, nullptr, &guide, nullptr);
    ASSERT_NE(guided.GetGuide1(), nullptr);
    // With a guide, v runs over the parameter range of the guide instead of the straight distance
    // 10 between the sections.
    EXPECT_NEAR(guided.m_dVEnd, guide.GetEndParam() - guide.GetStartParam(), 1e-6);
    // Guide 1 only: the same offset for every u at one v.
    for (double v : {0.0, 3.0, 7.5}) {
        CICGeomPoint3d p0, q0, p1, q1;
        // The two surfaces have different v ranges, so v is turned into the fraction w and back
        // into the plain surface's own v. Comparing at equal v would mix the guide's offset with a
        // shift along the blend.
        const double w = v * guided.m_dScaleV1;
        plain.Evaluate(&p0, 0, w / plain.m_dScaleV1);
        plain.Evaluate(&q0, 7, w / plain.m_dScaleV1);
        guided.Evaluate(&p1, 0, v);
        guided.Evaluate(&q1, 7, v);
        EXPECT_NEAR(p1.x - p0.x, q1.x - q0.x, 1e-9);
        EXPECT_NEAR(p1.y - p0.y, q1.y - q0.y, 1e-9);
        EXPECT_NEAR(p1.z - p0.z, q1.z - q0.z, 1e-9);
        // At u = 0 the surface runs along the guide.
        const CICXyz g = PointOf(*guided.GetGuide1(), guided.GetGuide1()->GetStartParam() + v);
        EXPECT_NEAR(p1.y, g.y, 1e-9);
    }

    // Two point sections and both guides: the edges are the guides.
    CICGeomPoint3d s1(0, 0, 0), s2(0, 0, 10);
    CICGeomSplain3d g1, g2;
    Bulge(g1, {0, 0, 0}, {-4, 0, 5}, {0, 0, 10});
    Bulge(g2, {0, 0, 0}, {4, 0, 5}, {0, 0, 10});
    CICGeomSurfaceMixTwoLinesByGuideLines lens;
    lens.Set(&s1, &s2, 4, 4, nullptr, nullptr, nullptr, nullptr, &g1, &g2);
    EXPECT_EQ(lens.m_dUEnd, 1);
    for (double v : {1.0, 4.0, 9.0}) {
        const CICXyz e1 = PointOf(*lens.GetGuide1(), lens.GetGuide1()->GetStartParam() + v);
        const double w = v * lens.m_dScaleV1;
        // v is measured along guide 1. The matching place on guide 2 is found through the same
        // fraction w and that guide's own scale.
        const CICXyz e2 = PointOf(*lens.GetGuide2(), lens.GetGuide2()->GetStartParam() + w / lens.m_dScaleV2);
        ExpectAt(lens, 0, v, e1.x, e1.y, e1.z);
        ExpectAt(lens, 1, v, e2.x, e2.y, e2.z);
        CICGeomPoint3d mid;
        lens.Evaluate(&mid, 0.5, v);
        // At u = 0.5 both guides have equal weight, so the point lies midway between the edges.
        EXPECT_NEAR(mid.x, (e1.x + e2.x) / 2, 1e-9);
    }
    // The copy clones the guides.
    CICGeomSurfaceMixTwoLinesByGuideLines copy;
    copy.CopyFrom(&lens);
    EXPECT_NE(copy.GetGuide2(), lens.GetGuide2());
    CICGeomPoint3d x, y;
    copy.Evaluate(&x, 0.25, 6);
    lens.Evaluate(&y, 0.25, 6);
    EXPECT_EQ(x.x, y.x);
    EXPECT_EQ(x.z, y.z);
}

TEST(GeomSurfaceMixGuided, DrawingStoredFormAndRoundTrip)
{
    CICGeomPoint3d p1(0, 0, 0), p2(0, 0, 8);
    CICGeomSurfaceMixTwoLinesByGuideLines mix;
    mix.Set(&p1, &p2, 4, 6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { mix.Serialize(ar); }), ReadGolden("mix2guided.bin"));
    CICGeomSurfaceMixTwoLinesByGuideLines read;
    LoadFromBytes(ReadGolden("mix2guided.bin"), [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.m_dScaleV1, 0.125);
    EXPECT_EQ(read.m_dVEnd, 8);
    ExpectAt(read, 0, 2, 0, 0, 2);

    // Without guides the first family is two-point lines; 2 + 2 lines.
    SweepDrawFixture d;
    d.params.m_bDrawGeneratrices = 0;
    mix.DrawGl(&d.dv);
    ASSERT_EQ(d.dv.shapes.size(), 4u);
    EXPECT_EQ(d.dv.shapes[0].vertices.size(), 2u);

    // With lines and guides, everything round trips.
    CICGeomSegment3d a({0, 0, 0}, {1000, 0, 0}), b({0, 0, 1000}, {1000, 0, 1000});
    CICGeomSplain3d guide;
    Bulge(guide, {0, 0, 0}, {0, 500, 500}, {0, 0, 1000});
    CICGeomSurfaceMixTwoLinesByGuideLines full;
    full.Set(&a, &b, 2, 3, nullptr, nullptr, nullptr, nullptr, &guide, &guide);
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { full.Serialize(ar); });
    CICGeomSurfaceMixTwoLinesByGuideLines back;
    LoadFromBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_NE(back.GetGuide2(), nullptr);
    CICGeomPoint3d x, y;
    back.Evaluate(&x, 300, 400);
    full.Evaluate(&y, 300, 400);
    // The sections and the straight blend between them lie at y = 0, so a large y proves that the
    // guides act here. Without this check, two surfaces that both lost their guides would still
    // agree.
    EXPECT_GT(y.y, 100);
    EXPECT_NEAR(x.y, y.y, 1e-9);
    EXPECT_NEAR(x.z, y.z, 1e-9);
    // Storing the loaded surface again must give the same bytes, which also covers fields that the
    // evaluation above does not use.
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}
