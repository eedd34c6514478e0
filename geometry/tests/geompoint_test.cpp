// The geometric object base and the 2D point.

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "geometry/tests/goldenio.h"
#include "geometry/tests/recordingdrawvector.h"
#include "geometry/transformrotor.h"
#include "geometry/drawparams.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Another class of the kernel to compare points with.
class CICOtherGeom : public CICGeomObject
{
public:
    // OrderByKind relies on this rank to place the object after a point.
    int GetKindRank() const override { return 2; }
};

} // namespace

TEST(GeomPoint, CompareAndIsEqual)
{
    const CICGeomPoint p(10, 20);
    const CICGeomPoint near(10.00005, 20.00005);
    // Both offsets, 0.00005, are within the tolerance, and 2 is the answer for coinciding points.
    EXPECT_EQ(p.Compare(&near, 0.0001), 2);
    const CICGeomPoint far(10.001, 20);
    EXPECT_EQ(p.Compare(&far, 0.0001), 0);   // never 1
    const CICOtherGeom other;
    EXPECT_EQ(p.Compare(&other, 0.0001), 0);
    EXPECT_EQ(p.Compare(nullptr, 0.0001), 0);
    // CICOtherGeom has no Compare of its own, so this 1 is the base class's answer.
    EXPECT_EQ(other.Compare(&other, 0), 1);

    // The two offsets add up to 0.0001 and are refused, although Compare accepted the same pair;
    // the next point, with 0.00004 + 0.00005 = 0.00009, passes.
    EXPECT_EQ(p.IsEqual(&near), 0);   // |dx| + |dy| reaches 0.0001
    const CICGeomPoint nearer(10.00004, 20.00005);
    EXPECT_EQ(p.IsEqual(&nearer), 1);
    EXPECT_EQ(p.IsEqual(&other), 0);
}

TEST(GeomPoint, MovesAndTransforms)
{
    CICGeomPoint p(1, 1);
    // The angle comes first, then the distance: a quarter turn means straight up, so y goes from 1
    // to 11.
    p.MovePolar(kGeomPi / 2, 10);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 11, 1e-12);

    p = CICGeomPoint(3, 1);
    p.Rotate(kGeomPi, 1, 1);
    EXPECT_NEAR(p.x, -1, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);

    // From here each step works on the result of the one before, so one failure shifts the later
    // expectations too.
    p.Move(2, -3);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, -2, 1e-12);

    const CICGeomSegment axis(0, 0, 1, 0);
    // The axis is the x axis, so only y changes sign.
    p.Mirror(&axis);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 2, 1e-12);

    // The factors 2 and 3 act about (1, 0): x sits on the centre and stays, while y becomes 2 * 3
    // = 6.
    p.Scale(2, 3, 1, 0);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 6, 1e-12);

    CICGeomPoint m;
    m.SetMidpoint(CICGeomPoint(0, 0), CICGeomPoint(4, -2));
    EXPECT_EQ(m.x, 2);
    EXPECT_EQ(m.y, -1);
    EXPECT_DOUBLE_EQ(CICGeomPoint(0, 0).DistanceTo(CICGeomPoint(3, 4)), 5);

    CICTransformRotor rotor;
    // A plain quarter turn takes (1, 2) to (-2, 1). The final 1 adds a mirroring, which gives (2,
    // 1), and the shift makes it (12, 21).
    rotor.Set(10, 20, kGeomPi / 2, 1);
    CICGeomPoint q(1, 2);
    q.TransformByRotor(&rotor);
    EXPECT_NEAR(q.x, 12, 1e-12);
    EXPECT_NEAR(q.y, 21, 1e-12);
}

TEST(GeomPoint, CopyTakesCoordinatesAndCopyFromTheColour)
{
    const uint32_t red = 0x0000FF;
    CICGeomPoint p(5, 6);
    p.m_pColour = &red;
    // Copy construction leaves the colour pointer null; CopyFrom carries it over, as checked
    // below.
    const CICGeomPoint copy(p);
    EXPECT_EQ(copy.x, 5);
    EXPECT_EQ(copy.m_pColour, nullptr);
    CICGeomPoint full;
    full.CopyFrom(&p);
    EXPECT_EQ(full.y, 6);
    EXPECT_EQ(full.m_pColour, &red);
}

TEST(GeomPoint, ExtentDescriptionAndRect)
{
    const CICGeomPoint p(-1.5, 2.25);
    double minX = 9, maxX = 9, maxY = 9, minY = 9;
    // Note the output order: maxY comes before minY. The final 0 starts a new extent, so the 9s
    // must be overwritten.
    p.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_EQ(minX, -1.5);
    EXPECT_EQ(maxX, -1.5);
    EXPECT_EQ(minY, 2.25);
    EXPECT_EQ(maxY, 2.25);
    // With a final 1 the extent read above is widened: (4, -3) moves maxX and minY, and the other
    // two bounds stay.
    CICGeomPoint(4, -3).GetExtent(&minX, &maxX, &maxY, &minY, 1);
    EXPECT_EQ(minX, -1.5);
    EXPECT_EQ(maxX, 4);
    EXPECT_EQ(minY, -3);
    EXPECT_EQ(maxY, 2.25);

    EXPECT_EQ(p.GetDescription(), "x= -1.50 y=  2.25");
    // x = -1.5 is inside while the first bound is -2 and outside once it is -1.
    EXPECT_EQ(p.IsInsideRect(-2, 0, 3, 2), 1);
    EXPECT_EQ(p.IsInsideRect(-1, 0, 3, 2), 0);
    EXPECT_EQ(CICGeomObject().GetDescription(), QString());
}

TEST(GeomPoint, StoredFormsMatchTheGoldenFiles)
{
    CICGeomPoint p(12.5, -3.25);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { p.Serialize(ar); }), ReadGolden("point.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&p); }), ReadGolden("point_object.bin"));

    std::unique_ptr<CObject> read;
    LoadFromBytes(ReadGolden("point_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomObject))); });
    // The base class was requested, but the stored data must bring back a point.
    auto* q = dynamic_cast<CICGeomPoint*>(read.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->x, 12.5);
    EXPECT_EQ(q->y, -3.25);

    // Version words are read, not checked.
    QByteArray other = ReadGolden("point.bin");
    // Bytes 0 and 2 lie ahead of the coordinates, so changing them must not disturb x or y.
    other[0] = 7;
    other[2] = 9;
    CICGeomPoint r;
    LoadFromBytes(other, [&](CArchive& ar) { r.Serialize(ar); });
    EXPECT_EQ(r.x, 12.5);
    EXPECT_EQ(r.y, -3.25);
    // Twelve bytes cannot hold two doubles, so reading runs out of data.
    EXPECT_THROW(LoadFromBytes(other.left(12), [&](CArchive& ar) { r.Serialize(ar); }), CArchiveException);
}

TEST(GeomObject, ClipToBandCopiesOrSkips)
{
    const uint32_t colour = 0x123456;
    CICGeomPoint p(5, 50);
    p.m_pColour = &colour;
    CICGeomObjectArray out;
    // The first argument picks the coordinate, 0 for x and 1 for y; the next two are the bounds. A
    // point within them is appended to the array as a copy.
    p.ClipToBand(0, 10, 0, &out);   // bounds in either order
    ASSERT_EQ(out.size(), 1u);
    auto* copy = dynamic_cast<CICGeomPoint*>(out[0].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->x, 5);
    EXPECT_EQ(copy->y, 50);
    EXPECT_EQ(copy->m_pColour, &colour);
    p.ClipToBand(1, 0, 10, &out);   // y = 50 lies outside
    // x = 5 is below 6, so nothing is added and the count stays at 1.
    p.ClipToBand(0, 6, 10, &out);
    EXPECT_EQ(out.size(), 1u);
    p.ClipToBand(1, 50, 60, &out);   // on the bound counts as inside
    EXPECT_EQ(out.size(), 2u);
}

TEST(GeomObject, OrderByKindAndPointDistance)
{
    const CICGeomPoint p(0, 0), q(3, 4);
    const CICOtherGeom other;
    const CICGeomObject* first = nullptr;
    const CICGeomObject* second = nullptr;
    // The point is passed second but comes out first because of its lower rank.
    OrderByKind(&other, &p, &first, &second);
    EXPECT_EQ(first, &p);
    EXPECT_EQ(second, &other);
    OrderByKind(&p, &q, &first, &second);
    EXPECT_EQ(first, &p);   // equal ranks keep the order

    // The outputs start at -1 so that the 0 reported for a point is known to have been written.
    double ta = -1, tb = -1;
    EXPECT_DOUBLE_EQ(GeomDistance(&p, &q, 1, &ta, &tb), 5);
    EXPECT_EQ(ta, 0);
    EXPECT_EQ(tb, 0);
    EXPECT_EQ(GeomDistance(&p, &q, 0, nullptr, nullptr), 5);
    // Kinds without a distance case (an unranked object) give 0.
    const CICGeomObject plain;
    // A result of 0 therefore does not prove that two objects touch.
    EXPECT_EQ(GeomDistance(&p, &plain, 0, nullptr, nullptr), 0);
}

TEST(GeomObject, DistanceOfPointsAndLines)
{
    const CICGeomSegment seg(0, 0, 10, 0);
    const CICGeomPoint beyond(13, 4), above(4, 3);
    // (13, 4) is 3 and 4 away from the end (10, 0), hence 5; without regard to the ends the
    // distance is the height 4. The foot of (4, 3) lies within the segment, so the height 3
    // counts.
    const struct { const CICGeomPoint* p; int withinEnds; double distance; double t; } cases[] = {
        {&beyond, 1, 5, 13},   // the nearer end; the parameter stays the projection's
        {&beyond, 0, 4, 13},   // the infinite line
        {&above, 1, 3, 4},
    };
    for (const auto& c : cases) {
        double ta = -1, tb = -1;
        EXPECT_NEAR(GeomDistance(c.p, &seg, c.withinEnds, &ta, &tb), c.distance, 1e-12);
        EXPECT_EQ(ta, 0);
        EXPECT_NEAR(tb, c.t, 1e-12);
        // Swapping the objects swaps the parameters: ta belongs to the first argument and tb to
        // the second.
        EXPECT_NEAR(GeomDistance(&seg, c.p, c.withinEnds, &ta, &tb), c.distance, 1e-12);
        EXPECT_NEAR(ta, c.t, 1e-12);
        EXPECT_EQ(tb, 0);
    }
    // Equally far from both ends: the end point.
    CICGeomSegment unbounded(0, 0, 10, 0);
    unbounded.SetBounded(0);
    // Once the segment is unbounded, asking to stay within its ends has no effect: the result is
    // 4, not 5.
    EXPECT_NEAR(GeomDistance(&beyond, &unbounded, 1, nullptr, nullptr), 4, 1e-12);

    // Two segments: the second is sampled at whole parameters (its end at
    // 6.32 is not a sample) and the samples are projected onto the first.
    const CICGeomSegment high(2, 7, 8, 5);
    const double len = std::sqrt(40.0);
    double ta = -1, tb = -1;
    // Parameter 6 on the second segment is the point (2 + 36 / len, 7 - 12 / len), about (7.69,
    // 5.10). The true end would be 5 away, so sampling gives a slightly larger distance.
    EXPECT_NEAR(GeomDistance(&seg, &high, 0, &ta, &tb), 7 - 12 / len, 1e-9);
    EXPECT_NEAR(ta, 2 + 36 / len, 1e-9);
    EXPECT_NEAR(tb, 6, 1e-9);
}

TEST(GeomPoint, MappedThroughTheLayerTransforms)
{
    CICDrawVector dv;
    CICTransformRotor t1, t2;
    t1.Set(10, 0, 0, 0);
    t2.Set(0, 0, kGeomPi / 2, 0);
    dv.SetTransform(&t1);
    dv.m_pTransform2 = &t2;
    const CICGeomPoint p(1, 2);
    // The first transform shifts (1, 2) to (11, 2) and the second turns it to (-2, 11). In the
    // other order the result would be (8, 1). CreateMapped returns a new object and leaves p
    // alone.
    auto mapped = p.CreateMapped(&dv);
    auto* m = dynamic_cast<CICGeomPoint*>(mapped.get());
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->x, -2, 1e-12);   // (11, 2) turned a quarter
    EXPECT_NEAR(m->y, 11, 1e-12);
    EXPECT_EQ(p.x, 1);
    CICGeomPoint q(1, 2);
    q.MapInPlace(&dv);
    EXPECT_NEAR(q.x, -2, 1e-12);
    // A plain object has no mapped copy, so callers must be ready for null.
    EXPECT_EQ(CICGeomObject().CreateMapped(&dv), nullptr);
}

TEST(GeomPoint, DrawsItsMarkerWithTheKindPen)
{
    CICRecordingDrawVector dv;
    dv.SetScale(2);
    CICGeomPoint p(10, 20);
    const uint32_t colour = 0x00FF00;
    p.m_pColour = &colour;

    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    // A recognisable pen is set first, to show that Draw restores it.
    painter.setPen(QPen(Qt::blue));
    p.Draw(&painter, &dv);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));   // previous pen back
    ASSERT_EQ(dv.pens.size(), 1u);
    EXPECT_EQ(dv.pens[0].kind, 0);
    EXPECT_TRUE(dv.pens[0].hasColour);
    EXPECT_EQ(dv.pens[0].colour, colour);

    // Half the kind's size (10 / scale 2) around the point, in device units.
    const double expected[4][4] = {{15, 35, 15, 45}, {15, 45, 25, 45}, {25, 45, 25, 35}, {25, 35, 15, 35}};
    ASSERT_EQ(dv.segments.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dv.segments[i].x1, expected[i][0]) << i;
        EXPECT_EQ(dv.segments[i].y1, expected[i][1]) << i;
        EXPECT_EQ(dv.segments[i].x2, expected[i][2]) << i;
        EXPECT_EQ(dv.segments[i].y2, expected[i][3]) << i;
        EXPECT_FALSE(dv.segments[i].notch);
    }
}

TEST(GeomPoint, DrawFollowsTheParameterSet)
{
    CICDrawParams params;
    params.SetKindSize(0, 20);
    params.SetKindSize(2, 40);
    CICRecordingDrawVector dv;
    dv.m_pParams = &params;
    CICGeomPoint p(0, 0);

    // The size 20 of kind 0 puts the first side at -10; the special marker below takes the 40 of
    // kind 2 and starts at -20.
    p.Draw(nullptr, &dv);
    ASSERT_EQ(dv.segments.size(), 4u);
    EXPECT_EQ(dv.segments[0].x1, -10);
    dv.segments.clear();
    p.DrawSpecialMarker(nullptr, &dv);
    ASSERT_EQ(dv.segments.size(), 4u);
    EXPECT_EQ(dv.segments[0].x1, -20);
    dv.segments.clear();

    params.SetKindDrawn(1, false);   // the sides are lines
    p.Draw(nullptr, &dv);
    EXPECT_TRUE(dv.segments.empty());
    EXPECT_EQ(dv.pens.size(), 2u);
    params.SetKindDrawn(1, true);

    params.SetKindDrawn(0, false);   // points off: no pen, nothing drawn
    p.Draw(nullptr, &dv);
    // The count has not grown, so Draw returned before choosing a pen.
    EXPECT_EQ(dv.pens.size(), 2u);
    EXPECT_TRUE(dv.segments.empty());

    params.m_kinds.clear();
    // An empty kind table is an error; Draw does not fall back to a default size.
    EXPECT_THROW(p.Draw(nullptr, &dv), CInvalidArgException);
}

TEST(GeomPoint, DrawRawIsACrossOfTheScale)
{
    CICRecordingDrawVector dv;
    dv.SetScale(0.5);
    dv.m_dYFactor = -1;
    CICGeomPoint(10, 20).DrawRaw(nullptr, &dv);
    ASSERT_EQ(dv.crosses.size(), 1u);
    EXPECT_EQ(dv.crosses[0].x, 5);
    // 20 * 0.5 * -1 = -10. The half height below carries the sign of the y factor too, so it is
    // negative.
    EXPECT_EQ(dv.crosses[0].y, -10);
    EXPECT_EQ(dv.crosses[0].halfWidth, 50);
    EXPECT_EQ(dv.crosses[0].halfHeight, -50);
}
