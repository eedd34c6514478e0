// The circular arc: angles, projection, length, tangents, constructions,
// transforms, drawing and the stored form.

#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/tests/geomerrorcheck.h"
#include "geometry/tests/goldenio.h"
#include "geometry/tests/recordingdrawvector.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {


// Centre (x, y), radius r, from start to end.
void Set(CICGeomArch& a, double x, double y, double r, double start, double end)
{
    a.SetCentre(x, y);
    a.SetRadius(r);
    a.SetStartParam(start);
    a.SetEndParam(end);
}

// The quarter of radius 10 about the origin from 0 to pi/2.
void Quarter(CICGeomArch& a)
{
    Set(a, 0, 0, 10, 0, kGeomPi / 2);
}

void ExpectPoint(const CICGeomPoint& p, double x, double y, double tolerance, const char* what = "")
{
    EXPECT_NEAR(p.x, x, tolerance) << what;
    EXPECT_NEAR(p.y, y, tolerance) << what;
}

// Error 5203 with its text.
void ExpectImpossible(const std::function<void()>& f)
{
    ExpectGeomError(f, IDS_GEOM_IMPOSSIBLE, QStringLiteral("Построение невозможно"));
}

} // namespace

TEST(GeomArch, AnglesWrapAndLengths)
{
    CICGeomArch a;
    EXPECT_EQ(a.GetRadius(), 0);
    EXPECT_EQ(a.GetKindRank(), 4);
    a.SetStartParam(-kGeomPi / 2);
    a.SetEndParam(5 * kGeomPi / 2);
    EXPECT_NEAR(a.GetStartParam(), 3 * kGeomPi / 2, 1e-12);
    EXPECT_NEAR(a.GetEndParam(), kGeomPi / 2, 1e-12);
    EXPECT_EQ(a.IsWrapped(), 1);

    Quarter(a);
    EXPECT_NEAR(a.GetLength(0, kGeomPi / 2), 5 * kGeomPi, 1e-12);
    EXPECT_NEAR(a.GetLength(kGeomPi / 2, 0), 5 * kGeomPi, 1e-12);
    CICGeomPoint p;
    a.GetPoint(kGeomPi / 2, &p);
    ExpectPoint(p, 0, 10, 1e-12);
    double x = 0, y = 0, angle = 0;
    a.GetMiddle(&x, &y, &angle, 0);
    EXPECT_NEAR(x, 10 * std::cos(kGeomPi / 4), 1e-12);
    EXPECT_NEAR(y, 10 * std::sin(kGeomPi / 4), 1e-12);
    EXPECT_NEAR(angle, 3 * kGeomPi / 4, 0.01);   // the direction of travel there
    EXPECT_NEAR(a.GetParamStep(), kGeomPi / 180, 1e-15);

    // Reversed: the other three quarters, through the angle 0.
    a.Reverse(1);
    EXPECT_NEAR(a.GetStartParam(), kGeomPi / 2, 1e-12);
    EXPECT_EQ(a.GetEndParam(), 0);
    EXPECT_EQ(a.IsParamInRange(kGeomPi, kGeomPi / 2, 0), 1);
    EXPECT_EQ(a.IsParamInRange(kGeomPi / 4, kGeomPi / 2, 0), 0);
    EXPECT_EQ(a.IsParamInRange(kGeomPi / 4, 0, kGeomPi / 2), 1);
    EXPECT_NEAR(a.GetLength(kGeomPi / 2, 0), 15 * kGeomPi, 1e-12);
    EXPECT_NEAR(a.GetLength(kGeomPi, 3 * kGeomPi / 2), 5 * kGeomPi, 1e-12);
    a.GetMiddle(&x, &y, nullptr, 0);
    EXPECT_NEAR(x, -10 * std::cos(kGeomPi / 4), 1e-12);
    EXPECT_NEAR(y, -10 * std::sin(kGeomPi / 4), 1e-12);
    EXPECT_NEAR(a.StepParam(6.2, 0.2), 6.4 - 2 * kGeomPi, 1e-12);   // wraps past 2 pi

    // The full circle measures from its start.
    Set(a, 0, 0, 10, 0, 2 * kGeomPi);
    EXPECT_EQ(a.IsFullCircle(), 1);
    EXPECT_NEAR(a.GetLength(0, kGeomPi), 10 * kGeomPi, 1e-12);
    EXPECT_NEAR(a.GetLength(3 * kGeomPi / 2, kGeomPi / 2), 10 * kGeomPi, 1e-12);
    EXPECT_NEAR(a.StepParam(6.2, 0.2), 6.4, 1e-12);
}

TEST(GeomArch, ProjectionWalkingAndSide)
{
    CICGeomArch a;
    Quarter(a);
    CICGeomPoint foot;
    double t = 0;
    const CICGeomPoint below(0, -20);
    a.Project(&below, &foot, &t);
    ExpectPoint(foot, 0, -10, 1e-12);
    EXPECT_NEAR(t, 3 * kGeomPi / 2, 1e-12);
    const CICGeomPoint nearCentre(3, 4);   // within 12 of the centre
    a.Project(&nearCentre, &foot, &t);
    ExpectPoint(foot, 10, 0, 1e-12);
    EXPECT_EQ(t, 0);

    CICGeomPoint out;
    const CICGeomPoint start(20, 0);
    a.PointAtDistanceFrom(&start, 10 * kGeomPi / 2, &out);
    ExpectPoint(out, 0, 10, 1e-12);
    a.PointAtDistanceFrom(&start, -10 * kGeomPi / 2, &out);
    ExpectPoint(out, 0, -10, 1e-12);

    const CICGeomPoint outside(20, 0), inside(5, 0);
    EXPECT_NEAR(a.SideOfPoint(&outside), (400.0 - 100) / 20, 1e-12);
    EXPECT_NEAR(a.SideOfPoint(&inside), (25.0 - 100) / 5, 1e-12);

    // A radius of 0 (a new arc, or one stored in the older form): its
    // centre, never a division by zero.
    CICGeomArch point;
    point.SetCentre(7, 8);
    point.Project(&below, &foot, &t);
    ExpectPoint(foot, 7, 8, 0);
    EXPECT_EQ(t, 0);
    point.PointAtDistanceFrom(&below, 50, &out);
    ExpectPoint(out, 7, 8, 0);
    point.Extend(0, 50, &out);
    ExpectPoint(out, 7, 8, 0);
    EXPECT_EQ(point.GetEndParam(), 0);
}

TEST(GeomArch, Extending)
{
    CICGeomArch a;
    Quarter(a);
    CICGeomPoint end;
    a.Extend(0, 10 * kGeomPi / 2, &end);
    EXPECT_NEAR(a.GetEndParam(), kGeomPi, 1e-12);
    ExpectPoint(end, -10, 0, 1e-12);
    Quarter(a);
    a.Extend(0, -10 * kGeomPi / 2, &end);
    EXPECT_NEAR(a.GetStartParam(), 3 * kGeomPi / 2, 1e-12);
    ExpectPoint(end, 0, -10, 1e-12);
    a.Extend(1, 100, &end);   // an arc is never unbounded
    EXPECT_NEAR(a.GetStartParam(), 3 * kGeomPi / 2, 1e-12);
    EXPECT_NEAR(a.GetEndParam(), kGeomPi / 2, 1e-12);
}

TEST(GeomArch, TangentsAndNormals)
{
    CICGeomArch a;
    Quarter(a);
    CICGeomSegment out;
    const CICGeomPoint p(20, 0);
    a.MakeTangent(&p, &out, 0);
    EXPECT_EQ(out.x1, 20);
    EXPECT_EQ(out.y1, 0);
    EXPECT_NEAR(out.x2, 5, 1e-9);
    EXPECT_NEAR(out.y2, 8.660254, 1e-6);
    a.MakeTangent(&p, &out, 1);
    EXPECT_NEAR(out.x2, 5, 1e-9);
    EXPECT_NEAR(out.y2, -8.660254, 1e-6);
    EXPECT_EQ(out.m_dInvLength, 1);   // the caller completes the segment

    // From inside: along the perpendicular to the radius.
    const CICGeomPoint inside(5, 0);
    a.MakeTangent(&inside, &out, 0);
    EXPECT_NEAR(out.x2, 5, 1e-12);
    EXPECT_NEAR(out.y2, 100, 1e-12);
    const CICGeomPoint centre(0, 0);
    ExpectImpossible([&] { a.MakeTangent(&centre, &out, 0); });

    // The tangent at the foot of a point, as every kind of line gives it:
    // from the foot along the chord of half a degree, unbounded.
    a.MakeTangentAt(&p, &out);
    EXPECT_NEAR(out.x1, 10, 1e-12);
    EXPECT_NEAR(out.y1, 0, 1e-12);
    EXPECT_NEAR(out.GetAngle(), kGeomPi / 2 + kGeomPi / 720, 1e-9);
    EXPECT_NEAR(out.GetLength(), 100 * 2 * 10 * std::sin(kGeomPi / 720), 1e-9);
    EXPECT_EQ(out.IsBounded(), 0);

    CICGeomSegment normal;
    a.MakePerpendicular(&p, &normal);
    EXPECT_EQ(normal.IsBounded(), 0);
    EXPECT_EQ(normal.x1, 20);
    EXPECT_EQ(normal.x2, 0);
    EXPECT_NEAR(normal.GetEndParam(), 20, 1e-12);
    a.MakePerpendicular(&inside, &normal);   // within 12 of the centre
    EXPECT_EQ(normal.x1, 0);
    EXPECT_EQ(normal.y1, -1200);
}

TEST(GeomArch, CirclesThroughPoints)
{
    CICGeomArch a;
    a.SetByThreePoints(CICGeomPoint(10, 0), CICGeomPoint(0, 10), CICGeomPoint(-10, 0));
    EXPECT_NEAR(a.cx, 0, 1e-12);
    EXPECT_NEAR(a.cy, 0, 1e-12);
    EXPECT_NEAR(a.GetRadius(), 10, 1e-12);
    ExpectImpossible([&] { a.SetByThreePoints(CICGeomPoint(0, 0), CICGeomPoint(1, 1), CICGeomPoint(2, 2)); });

    // Through (10, 0) heading up and through (-10, 0): about the origin.
    a.SetByTwoPointsAndTangent(CICGeomPoint(10, 0), CICGeomPoint(-10, 0), kGeomPi / 2);
    EXPECT_NEAR(a.cx, 0, 1e-12);
    EXPECT_NEAR(a.cy, 0, 1e-12);
    EXPECT_NEAR(a.GetRadius(), 10, 1e-12);
    a.SetByTwoPointsAndTangent(CICGeomPoint(0, 0), CICGeomPoint(100, 0), kGeomPi / 4);
    EXPECT_NEAR(a.cx, 50, 1e-9);
    EXPECT_NEAR(a.cy, -50, 1e-9);
    // Heading straight at the other point: no circle.
    ExpectImpossible([&] { a.SetByTwoPointsAndTangent(CICGeomPoint(0, 0), CICGeomPoint(100, 0), 0); });
}

TEST(GeomArch, EqualityExtentAndCopies)
{
    CICGeomArch a, b;
    Quarter(a);
    Set(b, 0, 0, 10, 1, 2);
    EXPECT_EQ(a.IsEqual(&b), 1);   // the angles are not compared
    EXPECT_EQ(a.Compare(&b, 1), 1);
    b.SetRadius(10.001);
    EXPECT_EQ(a.IsEqual(&b), 0);
    const CICGeomSegment s(0, 0, 1, 1);
    EXPECT_EQ(a.IsEqual(&s), 0);
    EXPECT_EQ(a.Compare(&s, 1), 0);

    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    Set(b, 5, 6, 10, 0, 1);
    b.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_EQ(minX, -5);
    EXPECT_EQ(maxX, 15);
    EXPECT_EQ(minY, -4);
    EXPECT_EQ(maxY, 16);
    a.GetExtent(&minX, &maxX, &maxY, &minY, 1);
    EXPECT_EQ(minX, -10);
    EXPECT_EQ(maxY, 16);
    EXPECT_EQ(b.GetDescription(), QStringLiteral("r= 10.00 c=  5.00   6.00"));

    const uint32_t colour = 0x0000FF;
    b.m_pColour = &colour;
    CICGeomArch copy;
    copy.CopyFrom(&b);
    EXPECT_EQ(copy.m_pColour, &colour);
    EXPECT_EQ(copy.IsEqual(&b), 1);
    EXPECT_EQ(copy.GetEndParam(), 1);

    CICGeomArch par;
    b.MakeParallel(-3, &par);
    EXPECT_EQ(par.GetRadius(), 7);
    EXPECT_EQ(par.cx, 5);
    EXPECT_EQ(par.GetEndParam(), 1);
    const CICGeomPoint through(5, 36);
    b.MakeParallelThrough(&through, &par);
    EXPECT_EQ(par.GetRadius(), 30);
    CICGeomSegment notAnArc;
    EXPECT_THROW(b.MakeParallel(1, &notAnArc), CInvalidArgException);
    EXPECT_THROW(b.MakeOffsetCurve(1, 1, &notAnArc, 0, 1), CInvalidArgException);
    EXPECT_EQ(b.CreateChord(0, 1), nullptr);
}

TEST(GeomArch, RigidMoves)
{
    CICGeomArch a;
    Set(a, 10, 0, 10, 0, kGeomPi / 2);
    a.Rotate(kGeomPi / 2, 0, 0);
    EXPECT_NEAR(a.cx, 0, 1e-12);
    EXPECT_NEAR(a.cy, 10, 1e-12);
    EXPECT_NEAR(a.GetStartParam(), kGeomPi / 2, 1e-12);
    EXPECT_NEAR(a.GetEndParam(), kGeomPi, 1e-12);
    a.Move(1, 2);
    EXPECT_NEAR(a.cx, 1, 1e-12);
    a.MovePolar(kGeomPi / 2, 3);
    EXPECT_NEAR(a.cy, 15, 1e-12);

    // Mirrored in the y axis: the quarter 0..pi/2 becomes pi/2..pi, also
    // for a radius within the near distance (projecting the mirrored ends
    // would give the angle 0 there).
    for (double r : {10.0, 100.0}) {
        Set(a, 0, 0, r, 0, kGeomPi / 2);
        const CICGeomSegment yAxis(0, 0, 0, 10);
        a.Mirror(&yAxis);
        EXPECT_NEAR(a.GetStartParam(), kGeomPi / 2, 1e-12) << r;
        EXPECT_NEAR(a.GetEndParam(), kGeomPi, 1e-12) << r;
    }
    const CICGeomSegment shifted(20, 0, 20, 10);
    Set(a, 0, 0, 10, 0, 2 * kGeomPi);
    a.Mirror(&shifted);
    EXPECT_NEAR(a.cx, 40, 1e-12);
    EXPECT_EQ(a.GetEndParam(), 2 * kGeomPi);   // a full circle keeps its angles

    // Turning a full circle keeps it whole instead of folding it to nothing.
    Set(a, 0, 0, 10, 0, 2 * kGeomPi);
    a.Rotate(kGeomPi / 3, 5, 0);
    EXPECT_EQ(a.IsFullCircle(), 1);
    EXPECT_NEAR(a.GetLength(0, kGeomPi), 10 * kGeomPi, 1e-12);
}

TEST(GeomArch, PlacementsMapCentreAnglesAndRadius)
{
    // The mapped arc runs through the mapped points of the arc before:
    // its ends, its middle, and keeps the mapped radius.
    using Map = std::function<void(double&, double&)>;
    CICTransformRotor plain, mirrored;
    plain.Set(100, -50, 0.6, 0);
    mirrored.Set(-30, 70, 2.1, 1);
    struct Case
    {
        const char* what;
        std::function<void(CICGeomArch&)> apply;
        Map map;
        bool mirrors;
    };
    CICDrawVector dv;
    dv.SetTransform(&mirrored);
    const Case cases[] = {
        {"rotor", [&](CICGeomArch& a) { a.TransformByRotor(&plain); }, [&](double& x, double& y) { plain.Transform(x, y); },
         false},
        {"mirroring rotor", [&](CICGeomArch& a) { a.TransformByRotor(&mirrored); },
         [&](double& x, double& y) { mirrored.Transform(x, y); }, true},
        {"map in place", [&](CICGeomArch& a) { a.MapInPlace(&dv); }, [&](double& x, double& y) { dv.ApplyTransforms(x, y); },
         true},
        {"created mapped",
         [&](CICGeomArch& a) {
             std::unique_ptr<CICGeomObject> m = a.CreateMapped(&dv);
             auto* arch = dynamic_cast<CICGeomArch*>(m.get());
             ASSERT_NE(arch, nullptr);
             EXPECT_EQ(arch->m_pColour, nullptr);
             a.CopyFrom(arch);
         },
         [&](double& x, double& y) { dv.ApplyTransforms(x, y); }, true},
        {"scale", [](CICGeomArch& a) { a.Scale(2, 2, 10, 10); },
         [](double& x, double& y) {
             x = 10 + 2 * (x - 10);
             y = 10 + 2 * (y - 10);
         },
         false},
        {"scale mirroring x", [](CICGeomArch& a) { a.Scale(-1, 1, 3, 0); }, [](double& x, double&) { x = 6 - x; },
         true},
    };
    for (const Case& c : cases) {
        CICGeomArch a;
        Set(a, 20, 30, 40, 5.5, 1.0);   // wraps through 0
        CICGeomPoint start, end, middle;
        a.GetStartPoint(&start);
        a.GetEndPoint(&end);
        a.GetMiddle(&middle.x, &middle.y, nullptr, 0);
        double cx = 20, cy = 30;
        c.map(cx, cy);
        c.map(start.x, start.y);
        c.map(end.x, end.y);
        c.map(middle.x, middle.y);
        c.apply(a);
        EXPECT_NEAR(a.cx, cx, 1e-9) << c.what;
        EXPECT_NEAR(a.cy, cy, 1e-9) << c.what;
        EXPECT_NEAR(a.GetRadius(), std::hypot(start.x - cx, start.y - cy), 1e-9) << c.what;
        CICGeomPoint s, e, m;
        a.GetStartPoint(&s);
        a.GetEndPoint(&e);
        a.GetMiddle(&m.x, &m.y, nullptr, 0);
        // A mirror reverses the sense of travel: the ends change places.
        ExpectPoint(s, c.mirrors ? end.x : start.x, c.mirrors ? end.y : start.y, 1e-9, c.what);
        ExpectPoint(e, c.mirrors ? start.x : end.x, c.mirrors ? start.y : end.y, 1e-9, c.what);
        ExpectPoint(m, middle.x, middle.y, 1e-9, c.what);
    }

    // A full circle stays whole.
    CICGeomArch full;
    Set(full, 0, 0, 10, 0, 2 * kGeomPi);
    full.TransformByRotor(&mirrored);
    EXPECT_EQ(full.IsFullCircle(), 1);
    EXPECT_NEAR(full.GetRadius(), 10, 1e-9);
}

TEST(GeomArch, DrawsChordsOfAboutFiveDeviceUnits)
{
    CICRecordingDrawVector dv;
    dv.SetScale(10);
    CICGeomArch a;
    Set(a, 0, 0, 100, 0, kGeomPi / 2);
    a.Draw(nullptr, &dv);
    ASSERT_EQ(dv.pens.size(), 1u);
    EXPECT_EQ(dv.pens[0].kind, 1);
    // Step 5 / (10 * 100) = 0.005: 314 chords, each from where the last ended.
    ASSERT_EQ(dv.segments.size(), 314u);
    EXPECT_EQ(dv.segments.front().x1, 1000);
    EXPECT_EQ(dv.segments.front().y1, 0);
    for (size_t k = 1; k < dv.segments.size(); ++k) {
        EXPECT_EQ(dv.segments[k].x1, dv.segments[k - 1].x2);
        EXPECT_EQ(dv.segments[k].y1, dv.segments[k - 1].y2);
        EXPECT_NEAR(std::hypot(dv.segments[k].x2, dv.segments[k].y2), 1000, 1);
    }
    EXPECT_NEAR(dv.segments.back().x2, 1000 * std::cos(314 * 0.005), 1);

    // Through the angle 0: from the start round to the end.
    dv.segments.clear();
    Set(a, 0, 0, 100, 3 * kGeomPi / 2, kGeomPi / 2);
    a.DrawWhole(nullptr, &dv);
    EXPECT_EQ(dv.segments.size(), 628u);
    EXPECT_EQ(dv.segments.front().y1, -1000);
    EXPECT_GT(dv.segments.back().y2, 995);

    // Nothing for a radius 0 or a range shorter than one step.
    dv.segments.clear();
    Set(a, 0, 0, 0, 0, kGeomPi);
    a.Draw(nullptr, &dv);
    Set(a, 0, 0, 100, 1, 1.004);
    a.Draw(nullptr, &dv);
    EXPECT_TRUE(dv.segments.empty());

    // A range through 0 whose ends almost meet would take every angle for
    // ever: it stops after one turn.
    dv.SetScale(1);
    Set(a, 0, 0, 50000, 1.00015, 1.0);
    a.DrawRange(nullptr, &dv, 1.00015, 1.0);
    EXPECT_GT(dv.segments.size(), 60000u);
    EXPECT_LT(dv.segments.size(), 65000u);

    // A huge radius asks for a step that would not move the angle: a half
    // turn is drawn with half a million chords at most.
    dv.segments.clear();
    Set(a, 0, 0, 1e20, 0, kGeomPi);
    a.Draw(nullptr, &dv);
    EXPECT_GT(dv.segments.size(), 400000u);
    EXPECT_LT(dv.segments.size(), 500100u);
}

TEST(GeomArch, SampledThroughASpline)
{
    CICGeomArch a;
    Set(a, 0, 0, 1000, 0, kGeomPi / 2);
    double* xs = nullptr;
    double* ys = nullptr;
    const int n = a.GetXYByStep(10, &xs, &ys);
    ASSERT_NE(xs, nullptr);
    EXPECT_GE(n, 150);
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(std::hypot(xs[j], ys[j]), 1000, 0.05) << j;
    EXPECT_NEAR(xs[0], 1000, 1e-9);
    EXPECT_NEAR(ys[n - 1], 1000, 1e-9);
    std::free(xs);
    std::free(ys);
}

TEST(GeomArch, OffsetCurveTowardsTheCentre)
{
    CICGeomArch a;
    Set(a, 0, 0, 1000, 0, kGeomPi / 2);
    CICGeomSplain out;
    a.MakeOffsetCurve(100, 200, &out, 0, kGeomPi / 2);
    CICGeomPoint s, e;
    out.GetStartPoint(&s);
    out.GetEndPoint(&e);
    ExpectPoint(s, 900, 0, 1e-6);
    ExpectPoint(e, 0, 800, 1e-6);
    EXPECT_EQ(out.GetNodeType(1), SplainPointGuide);
}

TEST(GeomArch, StoredFormKeepsTheRadius)
{
    CICGeomArch a;
    Set(a, 10, 20, 30, 0, kGeomPi / 2);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&a); }), ReadGolden("arch_object.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { a.Serialize(ar); }), ReadGolden("arch.bin"));

    std::unique_ptr<CObject> read;
    LoadFromBytes(ReadGolden("arch_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomLine))); });
    auto* r = dynamic_cast<CICGeomArch*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->IsEqual(&a), 1);
    EXPECT_EQ(r->GetRadius(), 30);
    EXPECT_EQ(r->GetEndParam(), kGeomPi / 2);

    // The older form has no radius.
    CICGeomArch old;
    old.SetRadius(99);
    LoadFromBytes(ReadGolden("arch_v1.bin"), [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_EQ(old.cx, 10);
    EXPECT_EQ(old.cy, 20);
    EXPECT_EQ(old.GetRadius(), 0);
    EXPECT_EQ(old.GetEndParam(), kGeomPi / 2);

    // Cut short or of an unknown newer version: refused, nothing changes.
    CICGeomArch keep;
    Set(keep, 1, 2, 3, 0.5, 1.5);
    EXPECT_THROW(LoadFromBytes(ReadGolden("arch.bin").left(40), [&](CArchive& ar) { keep.Serialize(ar); }),
                 CArchiveException);
    QByteArray newer = ReadGolden("arch.bin");
    newer[20] = 3;   // the arc level's version word
    EXPECT_THROW(LoadFromBytes(newer, [&](CArchive& ar) { keep.Serialize(ar); }), CArchiveException);
    EXPECT_EQ(keep.cx, 1);
    EXPECT_EQ(keep.GetRadius(), 3);
    EXPECT_EQ(keep.GetStartParam(), 0.5);
    EXPECT_EQ(keep.GetEndParam(), 1.5);
}
