// Lines and straight segments.

#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "geometry/tests/goldenio.h"
#include "geometry/tests/recordingdrawvector.h"
#include "geometry/transformrotor.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// The points are compared in order, so a segment running the other way fails.
void ExpectPoints(const CICGeomSegment& s, double x1, double y1, double x2, double y2)
{
    EXPECT_NEAR(s.x1, x1, 1e-9);
    EXPECT_NEAR(s.y1, y1, 1e-9);
    EXPECT_NEAR(s.x2, x2, 1e-9);
    EXPECT_NEAR(s.y2, y2, 1e-9);
}

// The address of a temporary for the length of the full expression.
template <class T>
const T* Ptr(const T& t)
{
    // The pointer dangles once the calling statement ends, so pass it straight to a call and do
    // not store it.
    return &t;
}

} // namespace

TEST(GeomSegment, ParameterIsTheDistanceFromTheFirstPoint)
{
    const CICGeomSegment s(0, 0, 30, 40);
    EXPECT_EQ(s.GetStartParam(), 0);
    // 30 and 40 give the length 50, so parameter 25 is the halfway point (15, 20).
    EXPECT_EQ(s.GetEndParam(), 50);
    EXPECT_EQ(s.IsBounded(), 1);
    EXPECT_EQ(s.GetKindRank(), 2);
    double x = 0, y = 0;
    s.GetPointAt(25, &x, &y);
    EXPECT_NEAR(x, 15, 1e-12);
    EXPECT_NEAR(y, 20, 1e-12);
    EXPECT_DOUBLE_EQ(s.GetAngle(), std::atan2(40.0, 30.0));
    // Angles follow atan2: down and to the left is -135 degrees, while straight left is +180, not
    // -180.
    EXPECT_DOUBLE_EQ(CICGeomSegment(0, 0, -10, -10).GetAngle(), -3 * kGeomPi / 4);
    EXPECT_DOUBLE_EQ(CICGeomSegment(0, 0, -10, 0).GetAngle(), kGeomPi);
    EXPECT_DOUBLE_EQ(s.GetNearParamStep(), 12.0 / 50);

    // A fresh segment: bounded, parameters 0..1, both points at the origin.
    CICGeomSegment fresh;
    EXPECT_EQ(fresh.GetEndParam(), 1);
    EXPECT_EQ(fresh.m_dInvLength, 1);
    EXPECT_EQ(fresh.IsBounded(), 1);

    // Degenerate: inverse length and end parameter 1, nothing to measure.
    CICGeomSegment tiny(5, 5, 5.00005, 5);
    EXPECT_EQ(tiny.GetEndParam(), 1);
    EXPECT_EQ(tiny.m_dInvLength, 1);
    EXPECT_EQ(tiny.GetAngle(), 0);
    EXPECT_EQ(tiny.GetNearParamStep(), 0);
    // There is no usable direction to stretch along, so SetLength returns 0 and leaves the points
    // alone.
    EXPECT_EQ(tiny.SetLength(10), 0);
    EXPECT_EQ(tiny.x2, 5.00005);

    CICGeomSegment longer(0, 0, 3, 4);
    // The start and the direction stay: the length goes from 5 to 10, so (3, 4) becomes (6, 8).
    EXPECT_EQ(longer.SetLength(10), 1);
    ExpectPoints(longer, 0, 0, 6, 8);
    EXPECT_DOUBLE_EQ(longer.GetEndParam(), 10);
}

TEST(GeomSegment, ProjectionIsNotClamped)
{
    const CICGeomSegment s(0, 0, 10, 0);
    struct Case { double px, py, fx, fy, t; };
    // Feet before the start get negative parameters, and feet past the end exceed the length. A
    // caller that needs the foot on the segment itself has to check the range.
    for (const Case& c : {Case{0, 10, 0, 0, 0}, Case{20, 5, 20, 0, 20}, Case{-4, -3, -4, 0, -4}}) {
        CICGeomPoint foot;
        double t = -1;
        const CICGeomPoint p(c.px, c.py);
        s.Project(&p, &foot, &t);
        EXPECT_NEAR(foot.x, c.fx, 1e-12);
        EXPECT_NEAR(foot.y, c.fy, 1e-12);
        EXPECT_NEAR(t, c.t, 1e-12);
    }
    // Both outputs are optional; a degenerate segment projects onto P1.
    const CICGeomPoint p(3, 3);
    s.Project(&p, nullptr, nullptr);
    CICGeomPoint foot;
    double t = -1;
    CICGeomSegment(7, 7, 7, 7).Project(&p, &foot, &t);
    EXPECT_EQ(foot.x, 7);
    EXPECT_EQ(t, 0);
}

TEST(GeomSegment, ExtendLengthensEitherEndOrUnbounds)
{
    CICGeomSegment s(0, 0, 10, 0);
    CICGeomPoint end;
    // With a first argument of 0 the sign of the distance picks the end: a positive one moves the
    // second point, a negative one the first.
    s.Extend(0, 10, &end);
    ExpectPoints(s, 0, 0, 20, 0);
    EXPECT_DOUBLE_EQ(s.GetEndParam(), 20);
    EXPECT_EQ(end.x, 20);

    CICGeomSegment b(0, 0, 10, 0);
    b.Extend(0, -10, nullptr);
    ExpectPoints(b, -10, 0, 10, 0);
    // The start moved back to -10, so parameters now count from there and the end parameter is 20.
    EXPECT_DOUBLE_EQ(b.GetEndParam(), 20);

    // Shorter than 1: PointAtDistanceFrom stays on the foot.
    CICGeomSegment shortOne(0, 0, 0.5, 0);
    shortOne.Extend(0, 10, nullptr);
    ExpectPoints(shortOne, 0, 0, 0.5, 0);

    CICGeomSegment u(0, 0, 10, 0);
    // A first argument of 1 clears both bounds and keeps the points; the distance 10 is not
    // applied. The kind rank rises from 2 to 3.
    u.Extend(1, 10, nullptr);
    EXPECT_EQ(u.m_bBounded1, 0);
    EXPECT_EQ(u.m_bBounded2, 0);
    EXPECT_EQ(u.GetKindRank(), 3);
    ExpectPoints(u, 0, 0, 10, 0);

    // The end nearer in parameter to the projection grows.
    CICGeomSegment t(0, 0, 10, 0);
    const CICGeomPoint nearStart(2, 5);
    // The point projects to parameter 2 of 10, nearer the start, so the start moves back by 5.
    t.ExtendTowardPoint(&nearStart, 5, nullptr);
    ExpectPoints(t, -5, 0, 10, 0);
    const CICGeomPoint nearEnd(9, 5);
    // Parameters now count from x = -5, so x = 9 is parameter 14 of 15 and the far end grows.
    t.ExtendTowardPoint(&nearEnd, 5, nullptr);
    ExpectPoints(t, -5, 0, 15, 0);
}

TEST(GeomSegment, IsParamInRangeHasTheTolerance)
{
    // The bounds come from the arguments, so a default segment is enough here. They may be given
    // in either order or be equal, and 0.00005 beyond a bound still passes while 0.0002 does not.
    const CICGeomSegment s;
    struct Case { double t, from, to; int in; };
    for (const Case& c : {Case{10.00005, 0, 10, 1}, Case{10.0002, 0, 10, 0}, Case{5, 10, 0, 1},
                          Case{-0.00005, 0, 10, 1}, Case{-0.0002, 0, 10, 0}, Case{10.0002, 10, 0, 0},
                          Case{3, 3, 3, 1}})
        EXPECT_EQ(s.IsParamInRange(c.t, c.from, c.to), c.in) << c.t << " in " << c.from << ".." << c.to;
}

TEST(GeomSegment, SidesParallelsAndPerpendiculars)
{
    const CICGeomSegment s(0, 0, 10, 0);
    const CICGeomPoint below(5, -1), above(5, 1);
    // Positive means to the right of the direction of travel; for a segment running along +x that
    // is below it.
    EXPECT_GT(s.SideOfPoint(&below), 0);
    EXPECT_LT(s.SideOfPoint(&above), 0);
    EXPECT_DOUBLE_EQ(CICGeomSegment(0, 0, 100, 0).SideOfPoint(&below), 1);   // divided by max(1, |dx|, |dy|)

    CICGeomSegment parallel;
    // A positive offset goes to the left, the opposite of SideOfPoint's sign.
    s.MakeParallel(5, &parallel);
    ExpectPoints(parallel, 0, 5, 10, 5);
    EXPECT_EQ(parallel.IsBounded(), 1);
    EXPECT_EQ(parallel.GetEndParam(), 10);
    EXPECT_EQ(s.IsParallelTo(&parallel), 1);
    // A rise of 0.001 over a length of 10 is already too much to count as parallel.
    EXPECT_EQ(s.IsParallelTo(Ptr(CICGeomSegment(0, 0, 10, 0.001))), 0);

    CICGeomSegment offset;
    // The offset changes along the way: 1 at parameter 2 and 3 at parameter 8, which gives (2, 1)
    // to (8, 3).
    s.MakeOffsetCurve(1, 3, &offset, 2, 8);
    ExpectPoints(offset, 2, 1, 8, 3);

    CICGeomSegment unbounded(0, 0, 10, 0);
    unbounded.SetBounded(0);
    CICGeomSegment through;
    const CICGeomPoint p(3, 7);
    // The result starts at p, keeps the direction and length of the source, and takes over its
    // unbounded state.
    unbounded.MakeParallelThrough(&p, &through);
    ExpectPoints(through, 3, 7, 13, 7);
    EXPECT_EQ(through.IsBounded(), 0);

    CICGeomSegment perpendicular;
    // The result starts at p, not at the foot, and has the source's length of 10. It is unbounded
    // although s is bounded.
    s.MakePerpendicular(&p, &perpendicular);
    ExpectPoints(perpendicular, 3, 7, 3, 17);
    EXPECT_EQ(perpendicular.IsBounded(), 0);

    CICGeomPoint walked;
    // The foot of (3, 7) is at parameter 3, and walking -4 from there reaches x = -1, before the
    // start of the segment.
    s.PointAtDistanceFrom(&p, -4, &walked);
    EXPECT_NEAR(walked.x, -1, 1e-12);
    EXPECT_NEAR(walked.y, 0, 1e-12);

    // The output of a segment's parallel must be a segment.
    CICGeomLine notASegment;
    EXPECT_THROW(s.MakeParallel(5, &notASegment), CInvalidArgException);
}

TEST(GeomSegment, BisectorAndConstructionLines)
{
    const CICGeomPoint origin(0, 0);
    CICGeomSegment b;
    const CICGeomPoint a(10, 0), up(0, 10), back(-10, 0);
    // The second point of the result is the middle between the two arm ends, (10, 0) and (0, 10),
    // hence (5, 5).
    b.MakeBisector(&a, &origin, &up);
    EXPECT_EQ(b.IsBounded(), 0);
    ExpectPoints(b, 0, 0, 5, 5);
    // The straight angle: the middle point lies on the vertex; the bisector
    // is the perpendicular, whatever way the arms run.
    b.MakeBisector(&a, &origin, &back);
    ExpectPoints(b, 0, 0, 0, 10);
    const CICGeomPoint diagonal(10, 10), opposite(-10, -10);
    // The perpendicular is the first arm turned a quarter to the left: (10, 10) becomes (-10, 10),
    // just as (10, 0) became (0, 10) above.
    b.MakeBisector(&diagonal, &origin, &opposite);
    ExpectPoints(b, 0, 0, -10, 10);
    // Short arms still halve the angle: a right angle gives its diagonal.
    const CICGeomPoint a4(4, 0), b4(0, 4);
    // The middle of these arm ends would be (2, 2). For arms this short the second point lies an
    // arm's length from the vertex instead: 4 / sqrt(2) each way is a distance of 4.
    b.MakeBisector(&a4, &origin, &b4);
    ExpectPoints(b, 0, 0, 4 / std::sqrt(2.0), 4 / std::sqrt(2.0));
    // Arms at 45 and 135 degrees about (1, 1): straight up.
    const CICGeomPoint c4(2, 2), v4(1, 1), d4(-1, 3);
    // The arms measure sqrt(2) and 2 * sqrt(2); the shorter one sets the length, so the line rises
    // by sqrt(2) from (1, 1).
    b.MakeBisector(&c4, &v4, &d4);
    ExpectPoints(b, 1, 1, 1, 1 + std::sqrt(2.0));
    // b on the vertex gives no direction and takes the same way out.
    b.MakeBisector(&a, &origin, &origin);
    ExpectPoints(b, 0, 0, 0, 10);
    // A longer arm is cut to the other's length before halving.
    const CICGeomPoint far(0, 40);
    // The arm of 40 is cut to 10, so the result matches the one for (0, 10).
    b.MakeBisector(&a, &origin, &far);
    ExpectPoints(b, 0, 0, 5, 5);

    CICGeomSegment line;
    const CICGeomPoint p(2, 3);
    // The line passes 4 to the right of the point, and its second point is 100 further along; the
    // two constructions below use the same 100.
    line.MakeVertical(&p, 4);
    ExpectPoints(line, 6, 3, 6, 103);
    EXPECT_EQ(line.IsBounded(), 0);
    // A segment can be given in place of a point; its first point, (1, 1), is used and shifted
    // down by 1.
    line.MakeHorizontal(Ptr(CICGeomSegment(1, 1, 50, 50)), -1);
    ExpectPoints(line, 1, 0, 101, 0);
    line.MakeFromPointAngle(&p, kGeomPi / 2);
    ExpectPoints(line, 2, 3, 2, 103);
    // A plain line has no point to start from, so it is refused.
    EXPECT_THROW(line.MakeVertical(Ptr(CICGeomLine()), 0), CInvalidArgException);
}

TEST(GeomSegment, ChordsCutsAndOrientation)
{
    const CICGeomSegment s(0, 0, 10, 0);
    auto chord = s.CreateChord(0, 5);
    auto* c = dynamic_cast<CICGeomSegment*>(chord.get());
    ASSERT_NE(c, nullptr);
    ExpectPoints(*c, 0, 0, 5, 0);
    EXPECT_EQ(c->GetEndParam(), 1);   // a fraction until RecalcLength
    double x = 0, y = 0;
    // As the end parameter is 1, the far end of the chord is at 1, not at 5.
    c->GetPointAt(1, &x, &y);
    EXPECT_EQ(x, 5);

    CICGeomSegment cut(0, 0, 10, 0);
    cut.SetBounded(0);
    const CICGeomPoint a(2, 4), b(-3, -1);
    // The points are first projected onto the line, at 2 and -3, and become the new ends in the
    // order given, so the segment now runs backwards. Cutting also makes it bounded.
    cut.CutByPoints(&a, &b);
    ExpectPoints(cut, 2, 0, -3, 0);
    EXPECT_EQ(cut.IsBounded(), 1);
    EXPECT_EQ(cut.GetEndParam(), 5);

    CICGeomSegment byParams(0, 0, 10, 0);
    byParams.CutByParams(2, 7);
    ExpectPoints(byParams, 2, 0, 7, 0);
    // Parameters restart at the new first point, so the end is 7 - 2 = 5.
    EXPECT_EQ(byParams.GetEndParam(), 5);

    CICGeomSegment oriented(0, 0, 10, 0);
    // a projects to 2 and b to -3, so the segment is reversed. Counted from x = 10 they are then
    // at 8 and 13, which is why the second call changes nothing.
    oriented.OrientByPoints(&a, &b);   // b projects before a
    ExpectPoints(oriented, 10, 0, 0, 0);
    oriented.OrientByPoints(&a, &b);   // now in order
    ExpectPoints(oriented, 10, 0, 0, 0);
}

TEST(GeomLine, TangentsMiddleAndLengthsOfTheBase)
{
    const CICGeomSegment s(0, 0, 30, 40);
    double dx = 0, dy = 0;
    s.GetTangentVector(10, &dx, &dy);   // chord of half a parameter step
    // Half a step along the unit direction (0.6, 0.8) gives (0.3, 0.4), so this vector does not
    // have length 1.
    EXPECT_NEAR(dx, 0.3, 1e-12);
    EXPECT_NEAR(dy, 0.4, 1e-12);
    s.GetUnitTangent(10, &dx, &dy);
    EXPECT_NEAR(dx, 0.6, 1e-12);
    EXPECT_NEAR(dy, 0.8, 1e-12);
    s.GetUnitNormal(10, &dx, &dy);   // to the right of travel
    EXPECT_NEAR(dx, 0.8, 1e-12);
    EXPECT_NEAR(dy, -0.6, 1e-12);
    EXPECT_DOUBLE_EQ(s.GetTangentAngle(0), std::atan2(40.0, 30.0));
    // Vectors too short to normalise come as they are.
    const CICGeomSegment tiny(0, 0, 0.00005, 0);
    tiny.GetUnitTangent(0, &dx, &dy);
    // Half of 0.00005 comes back unscaled, so callers cannot rely on a unit vector for degenerate
    // segments.
    EXPECT_NEAR(dx, 0.000025, 1e-15);
    EXPECT_EQ(tiny.GetTangentAngle(0), 0);

    double x = 0, y = 0, angle = 0;
    s.GetMiddle(&x, &y, &angle, kGeomPi);
    EXPECT_NEAR(x, 15, 1e-12);
    EXPECT_NEAR(y, 20, 1e-12);
    // The last argument is added to the tangent angle, and the sum is not wrapped: about 0.93 +
    // 3.14 = 4.07, which is beyond pi.
    EXPECT_NEAR(angle, std::atan2(40.0, 30.0) + kGeomPi, 1e-12);

    const CICGeomPoint a(3, 4), b(27, 36);
    double ta = 0, tb = 0;
    EXPECT_NEAR(s.GetLengthBetweenPoints(&a, &b, &ta, &tb), 40, 1e-12);
    EXPECT_NEAR(ta, 5, 1e-12);
    EXPECT_NEAR(tb, 45, 1e-12);
    // A null first point stands for the start of the segment, and a null second point for its end:
    // a is at 5, and b at 45 of 50.
    EXPECT_NEAR(s.GetLengthBetweenPoints(nullptr, &a, nullptr, nullptr), 5, 1e-12);
    EXPECT_NEAR(s.GetLengthBetweenPoints(&b, nullptr, nullptr, nullptr), 5, 1e-12);
    EXPECT_EQ(s.GetLengthBetweenPoints(&a, &a, nullptr, nullptr), 0);

    // The base tangent of a straight line is its own line through the foot.
    CICGeomSegment tangent;
    const CICGeomPoint p(20, 0);
    // The foot at x = 20 is past the end of the segment and is used all the same; the second point
    // lies 50 further along.
    CICGeomSegment(0, 0, 10, 0).MakeTangent(&p, &tangent, 0);
    ExpectPoints(tangent, 20, 0, 70, 0);
    EXPECT_EQ(tangent.IsBounded(), 0);

    // The plain line: empty operations, base answers.
    CICGeomLine plain;
    // Any non-null value will do: it is never dereferenced and shows that GetXYByStep resets both
    // pointers even when it returns no points.
    double* xs = reinterpret_cast<double*>(1);
    double* ys = xs;
    EXPECT_EQ(plain.GetXYByStep(1, &xs, &ys), 0);
    EXPECT_EQ(xs, nullptr);
    EXPECT_EQ(ys, nullptr);
    EXPECT_EQ(plain.CreateChord(0, 1), nullptr);
    EXPECT_EQ(plain.IsEqual(&s), 1);   // a segment is a line
    // IsEqual is not symmetric: the object it is called on decides, and a segment does not accept
    // a plain line.
    EXPECT_EQ(s.IsEqual(&plain), 0);
    EXPECT_EQ(plain.GetParamStep(), 1);
    EXPECT_EQ(plain.GetNearParamStep(), 1);
    EXPECT_EQ(plain.StepParam(2, 3), 5);
}

TEST(GeomSegment, TransformsKeepOrRecalculateTheLength)
{
    CICGeomSegment s(0, 0, 10, 0);
    // The steps build on each other, so every expectation assumes that the earlier ones held.
    s.Rotate(kGeomPi / 2, 0, 0);
    ExpectPoints(s, 0, 0, 0, 10);
    s.Move(1, 2);
    ExpectPoints(s, 1, 2, 1, 12);
    s.MovePolar(0, 3);
    ExpectPoints(s, 4, 2, 4, 12);
    const CICGeomSegment axis(0, 0, 0, 1);
    // The axis is the y axis, so only the x values change sign.
    s.Mirror(&axis);
    ExpectPoints(s, -4, 2, -4, 12);
    // Scaling about (0, 2) takes y = 12 to 2 + 10 * 3 = 32. The length changes from 10 to 30, so
    // the end parameter has to be worked out again.
    s.Scale(2, 3, 0, 2);
    ExpectPoints(s, -8, 2, -8, 32);
    EXPECT_DOUBLE_EQ(s.GetEndParam(), 30);
    s.ScaleCoordinates(0.5);
    ExpectPoints(s, -4, 1, -4, 16);
    EXPECT_DOUBLE_EQ(s.GetEndParam(), 15);

    CICTransformRotor rotor;
    rotor.Set(100, 0, kGeomPi, 0);
    CICGeomSegment r(0, 0, 10, 0);
    // The half turn takes (10, 0) to (-10, 0) before the shift by 100 puts it at 90.
    r.TransformByRotor(&rotor);
    ExpectPoints(r, 100, 0, 90, 0);

    r.Reverse(1);
    ExpectPoints(r, 90, 0, 100, 0);
    CICGeomPoint start, end;
    r.GetStartPoint(&start);
    r.GetEndPoint(&end);
    EXPECT_NEAR(start.x, 90, 1e-9);
    EXPECT_NEAR(end.x, 100, 1e-9);
}

TEST(GeomSegment, CompareEqualCopyAndDescription)
{
    const CICGeomSegment s(0, 0, 10, 0);
    // Both points of this segment must lie on the other one.
    EXPECT_EQ(CICGeomSegment(2, 0.00005, 8, 0).Compare(&s, 0.0001), 2);
    // The longer segment does not lie on the shorter one, so Compare depends on which object it is
    // called on.
    EXPECT_EQ(s.Compare(Ptr(CICGeomSegment(2, 0, 8, 0)), 0.0001), 0);
    EXPECT_EQ(CICGeomSegment(2, 0, 12, 0).Compare(&s, 0.0001), 0);   // reaches past s
    EXPECT_EQ(CICGeomSegment(2, 1, 8, 1).Compare(&s, 0.0001), 0);   // extents apart
    EXPECT_EQ(s.Compare(Ptr(CICGeomPoint(1, 0)), 0.0001), 0);
    EXPECT_EQ(s.Compare(nullptr, 0.0001), 0);

    // Each coordinate is checked on its own: two of them are off by 0.0001 here and still pass,
    // whereas CICGeomPoint adds its offsets up.
    EXPECT_EQ(s.IsEqual(Ptr(CICGeomSegment(0.0001, 0, 10, -0.0001))), 1);
    EXPECT_EQ(s.IsEqual(Ptr(CICGeomSegment(0.0002, 0, 10, 0))), 0);
    CICGeomSegment unbounded(0, 0, 10, 0);
    unbounded.SetBounded(0);
    // The points are the same, but bounded and unbounded segments are not equal.
    EXPECT_EQ(s.IsEqual(&unbounded), 0);

    const uint32_t colour = 0x123456;
    unbounded.m_pColour = &colour;
    unbounded.SetStartParam(2);
    CICGeomSegment copy;
    copy.CopyFrom(&unbounded);
    // Equality covers the bounds, so this also shows that the unbounded state was copied.
    EXPECT_EQ(copy.IsEqual(&unbounded), 1);
    EXPECT_EQ(copy.m_pColour, &colour);
    EXPECT_EQ(copy.GetStartParam(), 2);
    EXPECT_EQ(copy.GetEndParam(), 10);
    EXPECT_EQ(copy.m_dInvLength, 0.1);

    EXPECT_EQ(CICGeomSegment(1, -2.5, 100.126, 0).GetDescription(), "x1=  1.00 y1= -2.50 x2=100.13 y2=  0.00");

    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    // The points need not be ordered; the extent sorts them. The maxY output comes before minY.
    CICGeomSegment(5, 9, -1, 2).GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_EQ(minX, -1);
    EXPECT_EQ(maxX, 5);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxY, 9);
    // The final 1 widens the box from the call above: only maxY grows, and minX stays at -1.
    CICGeomSegment(0, 20, 1, 3).GetExtent(&minX, &maxX, &maxY, &minY, 1);
    EXPECT_EQ(minX, -1);
    EXPECT_EQ(maxY, 20);

    double* xs = nullptr;
    double* ys = nullptr;
    // Two points describe a straight segment, so the step of 1 does not produce samples in
    // between.
    ASSERT_EQ(s.GetXYByStep(1, &xs, &ys), 2);
    EXPECT_EQ(xs[1], 10);
    EXPECT_EQ(ys[0], 0);
    // The caller owns both arrays and releases them with std::free, not delete[].
    std::free(xs);
    std::free(ys);
}

TEST(GeomSegment, MappedThroughTheLayer)
{
    CICDrawVector dv;
    CICTransformRotor move;
    move.Set(10, 20, 0, 0);
    dv.SetTransform(&move);
    CICGeomSegment s(0, 0, 30, 40);
    // Unbounding the source shows below that the mapped copy does not take this state over.
    s.SetBounded(0);
    auto mapped = s.CreateMapped(&dv);
    auto* m = dynamic_cast<CICGeomSegment*>(mapped.get());
    ASSERT_NE(m, nullptr);
    ExpectPoints(*m, 10, 20, 40, 60);
    // The copy keeps the constructor's state: bounded, parameters 0..1.
    EXPECT_EQ(m->IsBounded(), 1);
    // The mapped segment is 50 long, so its parameters are not yet distances.
    EXPECT_EQ(m->GetEndParam(), 1);
    s.MapInPlace(&dv);
    ExpectPoints(s, 10, 20, 40, 60);
}

TEST(GeomSegment, StoredFormMatchesTheGoldenFiles)
{
    CICGeomSegment s(0, 0, 30, 40);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { s.Serialize(ar); }), ReadGolden("segment.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&s); }), ReadGolden("segment_object.bin"));

    std::unique_ptr<CObject> read;
    LoadFromBytes(ReadGolden("segment_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomLine))); });
    auto* r = dynamic_cast<CICGeomSegment*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->IsEqual(&s), 1);

    // The end parameter read is replaced by the length.
    CICGeomSegment u;
    // The stored unbounded state is kept, while the length comes from the points: 3 and 4 give 5,
    // and its inverse 0.2.
    LoadFromBytes(ReadGolden("segment_unbounded.bin"), [&](CArchive& ar) { u.Serialize(ar); });
    EXPECT_EQ(u.IsBounded(), 0);
    ExpectPoints(u, 10, 20, 13, 24);
    EXPECT_DOUBLE_EQ(u.GetEndParam(), 5);
    EXPECT_DOUBLE_EQ(u.m_dInvLength, 0.2);

    // Cut short: refused, the segment keeps its points and parameters.
    u.SetStartParam(2);
    EXPECT_THROW(LoadFromBytes(ReadGolden("segment.bin").left(40), [&](CArchive& ar) { u.Serialize(ar); }),
                 CArchiveException);
    ExpectPoints(u, 10, 20, 13, 24);
    EXPECT_EQ(u.GetStartParam(), 2);
    EXPECT_DOUBLE_EQ(u.GetEndParam(), 5);
}

TEST(GeomSegment, DrawsBoundedWholeAndUnboundedAcrossTheView)
{
    CICRecordingDrawVector dv;
    CICGeomSegment s(0, 0, 10.4, 5.6);
    s.DrawWhole(nullptr, &dv);
    ASSERT_EQ(dv.segments.size(), 1u);
    EXPECT_EQ(dv.segments[0].x1, 0);
    EXPECT_EQ(dv.segments[0].x2, 10);   // device points are rounded
    EXPECT_EQ(dv.segments[0].y2, 6);

    dv.SetVisibleRect(CICDRect(0, 100, 100, 0));
    struct Case { double x1, y1, x2, y2, ex1, ey1, ex2, ey2; };
    // The third line is y = x + 10, which meets the left border at (0, 10) and the top at (90,
    // 100). The last one reaches y = 0 only at x = 500, outside the view.
    for (const Case& c : {Case{10, 50, 20, 50, 0, 50, 100, 50},     // parallel to the horizontal borders
                          Case{30, 10, 30, 20, 30, 0, 30, 100},     // parallel to the vertical borders
                          Case{10, 20, 20, 30, 0, 10, 90, 100},     // crosses top and left
                          Case{80, 90, 70, 80, 0, 10, 90, 100},     // same line, other way
                          Case{500, 0, 600, 10, 500, 0, 600, 10}}) {   // misses the view: its points
        dv.segments.clear();
        CICGeomSegment line(c.x1, c.y1, c.x2, c.y2);
        // This call is here only to clear both bounds; the points stay as they are.
        line.Extend(1, 0, nullptr);
        line.DrawWhole(nullptr, &dv);
        ASSERT_EQ(dv.segments.size(), 1u);
        const auto& d = dv.segments[0];
        // The ends may be recorded in either order, so they are sorted left to right, or bottom to
        // top for a vertical line, before comparing.
        const bool forward = d.x1 < d.x2 || (d.x1 == d.x2 && d.y1 < d.y2);
        EXPECT_EQ(forward ? d.x1 : d.x2, c.ex1);
        EXPECT_EQ(forward ? d.y1 : d.y2, c.ey1);
        EXPECT_EQ(forward ? d.x2 : d.x1, c.ex2);
        EXPECT_EQ(forward ? d.y2 : d.y1, c.ey2);
    }
}

TEST(GeomSegment, DashedDrawingWalksThePattern)
{
    CICRecordingDrawVector dv;
    const CICGeomSegment s(0, 0, 10, 0);
    CICGeomSegment line(s.x1, s.y1, s.x2, s.y2);
    const std::vector<int32_t> pattern{3, 2};
    // Entries alternate between dash and gap: drawn 0 to 3, skipped to 5, drawn to 8, and the last
    // gap reaches the end at 10.
    line.DrawDashed(nullptr, &dv, &pattern);
    ASSERT_EQ(dv.segments.size(), 2u);
    EXPECT_EQ(dv.segments[0].x1, 0);
    EXPECT_EQ(dv.segments[0].x2, 3);
    EXPECT_EQ(dv.segments[1].x1, 5);
    EXPECT_EQ(dv.segments[1].x2, 8);

    // The last dash is cut at the end; an odd pattern repeats from its start.
    dv.segments.clear();
    const std::vector<int32_t> odd{4, 1, 2};
    // Drawn 0 to 4, skipped to 5, drawn to 7. The pattern then restarts with 4 as a dash, not as a
    // gap, so the next dash touches the previous one and is cut from 11 to 10.
    line.DrawDashed(nullptr, &dv, &odd);
    ASSERT_EQ(dv.segments.size(), 3u);
    EXPECT_EQ(dv.segments[1].x1, 5);
    EXPECT_EQ(dv.segments[1].x2, 7);
    EXPECT_EQ(dv.segments[2].x1, 7);
    EXPECT_EQ(dv.segments[2].x2, 10);

    // One entry, or no positive length: solid (a zero pattern would never end).
    for (const std::vector<int32_t>& solid : {std::vector<int32_t>{3}, std::vector<int32_t>{0, 0}}) {
        dv.segments.clear();
        line.DrawDashed(nullptr, &dv, &solid);
        ASSERT_EQ(dv.segments.size(), 1u);
        EXPECT_EQ(dv.segments[0].x2, 10);
    }
}

TEST(GeomSegment, DrawSelectsTheLinePenAndHonoursTheKinds)
{
    const uint32_t colour = 0x00FF00;
    CICGeomSegment s(0, 0, 10, 0);
    s.m_pColour = &colour;
    CICRecordingDrawVector dv;
    s.Draw(nullptr, &dv);
    ASSERT_EQ(dv.pens.size(), 1u);
    EXPECT_EQ(dv.pens[0].kind, 1);
    EXPECT_EQ(dv.pens[0].colour, colour);
    EXPECT_EQ(dv.segments.size(), 1u);

    CICDrawParams params;
    // With lines switched off, none of the four calls below may draw a segment or select a pen, so
    // both counts stay at 1.
    params.SetKindDrawn(1, false);
    dv.m_pParams = &params;
    s.Draw(nullptr, &dv);
    s.DrawWhole(nullptr, &dv);
    s.DrawRaw(nullptr, &dv);
    CICGeomLine().Draw(nullptr, &dv);
    EXPECT_EQ(dv.segments.size(), 1u);
    EXPECT_EQ(dv.pens.size(), 1u);

    // Only kind 0 is left, so looking up the line kind fails, even for a plain line that has
    // nothing to draw.
    params.m_kinds.resize(1);
    EXPECT_THROW(s.Draw(nullptr, &dv), CInvalidArgException);
    EXPECT_THROW(s.DrawWhole(nullptr, &dv), CInvalidArgException);
    EXPECT_THROW(CICGeomLine().Draw(nullptr, &dv), CInvalidArgException);
}

TEST(GeomSegment, NotchIsDrawnOnceOrTwice)
{
    CICRecordingDrawVector dv;
    dv.SetScale(0.5);
    CICGeomSegment s(1, 2, 9, 4);
    s.DrawNotch(nullptr, &dv);
    ASSERT_EQ(dv.segments.size(), 1u);
    EXPECT_TRUE(dv.segments[0].notch);
    // Notches are not rounded to whole device units as DrawWhole's ends are: 1 * 0.5 stays 0.5.
    EXPECT_EQ(dv.segments[0].x1, 0.5);   // exact device coordinates
    EXPECT_EQ(dv.segments[0].y2, 2);

    CICDrawParams params;
    params.SetNotchDrawnTwice(true);
    dv.m_pParams = &params;
    dv.segments.clear();
    s.DrawNotch(nullptr, &dv);
    ASSERT_EQ(dv.segments.size(), 2u);
    // The second stroke runs back from the end, 9 * 0.5 = 4.5, to the start.
    EXPECT_EQ(dv.segments[1].x1, 4.5);
    EXPECT_EQ(dv.segments[1].x2, 0.5);
}
