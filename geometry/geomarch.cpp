/*
 * Geometry of a circular arc: a centre, a radius and a range of angles in radians that runs
 * counterclockwise from m_dStart to m_dEnd, through 0 when the start is the larger. GetPointAt
 * turns an angle into a point, and ProjectAngle turns a point into an angle. Rotor transforms,
 * mapping for a drawing target and scaling share MapBy, which keeps the result a circle. The angle
 * setters normalise, so the methods that turn, mirror or map the arc leave the angles of a full
 * circle alone. Work that suits a free curve better, such as offsets or stepping, goes through a
 * spline built from the arc.
 */
#include "geometry/geomarch.h"

#include "geometry/geombounds.h"
#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "geometry/drawvector.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomArch, CICGeomLine, 1)

namespace {

constexpr double kTwoPi = 2 * kGeomPi;
// Version of the arc level that stores the radius.
constexpr uint16_t kArchVersion = 2;
// Device length of one drawn chord.
constexpr double kChordDeviceLength = 5;
// The most chords one turn is drawn with.
constexpr double kMaxArcChords = 1e6;

// Polar angle of (x, y) about (cx, cy) in [0, 2*pi).
double AngleAbout(double cx, double cy, double x, double y)
{
    const double a = std::atan2(y - cy, x - cx);
    return a < 0 ? a + kTwoPi : a;
}

} // namespace

void CICGeomArch::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CICGeomLine::Serialize(ar);
        ar << kArchVersion << cx << cy << m_dRadius;
        return;
    }
    // Values are read into locals and assigned only after the finite check, so a bad stream leaves
    // the centre and radius as they were. A version below 2 carries no radius and loads with 0.
    LoadKeepingParams([&] {
        CICGeomLine::Serialize(ar);
        uint16_t version = 0;
        double x = 0, y = 0, r = 0;
        ar >> version;
        if (version > kArchVersion)
            throw CArchiveException(CArchiveException::badSchema);
        ar >> x >> y;
        if (version >= 2)
            ar >> r;
        RequireFinite({x, y, r});
        cx = x;
        cy = y;
        m_dRadius = r;
    });
}

int CICGeomArch::IsFullCircle() const
{
    // The difference is signed: 0..2*pi is full, while the same range stored backwards, 2*pi..0,
    // is not.
    return m_dEnd - m_dStart > kTwoPi - kGeomEqualEps ? 1 : 0;
}

// Maps the arc through f, which changes a point in place. The radius grows by the square root of
// the area factor, so an uneven map still gives a circle: factors 4 and 1 double the radius. The
// new angles are measured from the mapped ends about the mapped centre.
template <class F>
void CICGeomArch::MapBy(F f)
{
    // The ends must be taken before f changes the centre and the radius, because GetPointAt
    // computes them from both.
    double ax = 0, ay = 0, bx = 0, by = 0;
    GetPointAt(m_dStart, &ax, &ay);
    GetPointAt(m_dEnd, &bx, &by);
    // Two radii along the axes tell the scale and whether the map mirrors.
    const double d = m_dRadius > kGeomEqualEps ? m_dRadius : 1;
    double ux = cx + d, uy = cy, vx = cx, vy = cy + d;
    f(cx, cy);
    f(ux, uy);
    f(vx, vy);
    // Twice the signed area spanned by the two mapped radii; it is negative when the map mirrors.
    const double det = (ux - cx) * (vy - cy) - (uy - cy) * (vx - cx);
    m_dRadius *= std::sqrt(std::fabs(det)) / d;
    if (IsFullCircle())
        return;
    f(ax, ay);
    f(bx, by);
    const double sa = AngleAbout(cx, cy, ax, ay), sb = AngleAbout(cx, cy, bx, by);
    // A mirroring map reverses the sense of rotation, so the ends trade places to keep the range
    // counterclockwise.
    if (det < 0) {
        m_dStart = sb;
        m_dEnd = sa;
    } else {
        m_dStart = sa;
        m_dEnd = sb;
    }
}

void CICGeomArch::TransformByRotor(const CICTransformRotor* rotor)
{
    MapBy([rotor](double& x, double& y) { rotor->Transform(x, y); });
}

std::unique_ptr<CICGeomObject> CICGeomArch::CreateMapped(CICDrawVector* dv) const
{
    auto arch = std::make_unique<CICGeomArch>();
    arch->CopyFrom(this);
    arch->m_pColour = nullptr;
    arch->MapInPlace(dv);
    return arch;
}

void CICGeomArch::MapInPlace(CICDrawVector* dv)
{
    MapBy([dv](double& x, double& y) { dv->ApplyTransforms(x, y); });
}

void CICGeomArch::Scale(double kx, double ky, double ox, double oy)
{
    MapBy([=](double& x, double& y) {
        x = ox + kx * (x - ox);
        y = oy + ky * (y - oy);
    });
}

// The box of the whole circle, whatever part of it the arc covers. With extend the caller's box
// only grows, so it must hold valid values beforehand; without it the box is overwritten. Note the
// order of the arguments: maxY comes before minY.
void CICGeomArch::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    const double loX = cx - m_dRadius, hiX = cx + m_dRadius;
    const double loY = cy - m_dRadius, hiY = cy + m_dRadius;
    if (extend) {
        *minX = std::min(*minX, loX);
        *maxX = std::max(*maxX, hiX);
        *minY = std::min(*minY, loY);
        *maxY = std::max(*maxY, hiY);
    } else {
        *minX = loX;
        *maxX = hiX;
        *minY = loY;
        *maxY = hiY;
    }
}

QString CICGeomArch::GetDescription() const
{
    return kv::Sprintf(QStringLiteral("r=%6.2lf c=%6.2lf %6.2lf"), m_dRadius, cx, cy);
}

void CICGeomArch::CopyFrom(const CICGeomObject* other)
{
    CICGeomLine::CopyFrom(other);
    const auto* a = dynamic_cast<const CICGeomArch*>(other);
    if (!a)
        return;
    cx = a->cx;
    cy = a->cy;
    m_dRadius = a->m_dRadius;
}

void CICGeomArch::Rotate(double angle, double ox, double oy)
{
    RotatePoint(angle, ox, oy, cx, cy);
    // Turning 0..2*pi would fold the full circle to an empty range.
    if (IsFullCircle())
        return;
    SetStartParam(m_dStart + angle);
    SetEndParam(m_dEnd + angle);
}

// Reflects the centre and both ends, then takes the angles anew. Reflection reverses the sense of
// rotation, so the mirrored end becomes the start: the arc 0..pi/2 mirrored in a horizontal axis
// becomes 3*pi/2..0.
void CICGeomArch::Mirror(const CICGeomSegment* axis)
{
    const double x1 = axis->x1, y1 = axis->y1, x2 = axis->x2, y2 = axis->y2;
    // The ends are read while the centre is still in its old place.
    CICGeomPoint a, b;
    GetStartPoint(&a);
    GetEndPoint(&b);
    ReflectPoint(x1, y1, x2, y2, cx, cy);
    if (std::fabs(std::fabs(m_dStart - m_dEnd) - kTwoPi) < kGeomEqualEps)
        return;
    ReflectPoint(x1, y1, x2, y2, a.x, a.y);
    ReflectPoint(x1, y1, x2, y2, b.x, b.y);
    // The angles of the mirrored ends themselves: projecting them would
    // give 0 on a circle within the near distance of its centre.
    m_dStart = AngleAbout(cx, cy, b.x, b.y);
    m_dEnd = AngleAbout(cx, cy, a.x, a.y);
}

void CICGeomArch::Move(double dx, double dy)
{
    cx += dx;
    cy += dy;
}

void CICGeomArch::MovePolar(double angle, double distance)
{
    MovePolarPoint(angle, distance, cx, cy);
}

int CICGeomArch::GetXYByStep(double step, double** xs, double** ys) const
{
    CICGeomSplain spline;
    spline.MakeFromLine(this, m_dStart, m_dEnd, 1);
    return spline.GetXYByStep(step, xs, ys);
}

void CICGeomArch::Reverse(int)
{
    std::swap(m_dStart, m_dEnd);
}

int CICGeomArch::IsEqual(const CObject* other) const
{
    if (!CICGeomLine::IsEqual(other))
        return 0;
    const auto* a = dynamic_cast<const CICGeomArch*>(other);
    return a && std::fabs(a->cx - cx) <= kGeomEqualEps && std::fabs(a->cy - cy) <= kGeomEqualEps
                   && std::fabs(a->m_dRadius - m_dRadius) <= kGeomEqualEps
               ? 1
               : 0;
}

// A line normal to a circle passes through its centre, so the result joins p with the centre and
// is left unbounded.
void CICGeomArch::MakePerpendicular(const CICGeomPoint* p, CICGeomSegment* out) const
{
    double x = p->x, y = p->y;
    // The centre itself gives no direction: a vertical through it.
    if (Distance2d(x, y, cx, cy) <= kGeomNearDistance) {
        x = cx;
        y = cy - 1200;
    }
    out->x1 = x;
    out->y1 = y;
    out->x2 = cx;
    out->y2 = cy;
    out->SetBounded(0);
    out->RecalcLength();
}

// Finds the point of the circle nearest to (px, py) and returns its angle in -pi..pi; a caller
// that needs a parameter of the arc must normalise it. The arc's own range is not considered, so
// the foot may lie outside it. A point too close to the centre to give a direction gets the foot
// at angle 0.
double CICGeomArch::ProjectAngle(double px, double py, double* fx, double* fy) const
{
    // A circle of radius 0 is its centre.
    if (m_dRadius < kGeomEqualEps) {
        *fx = cx;
        *fy = cy;
        return 0;
    }
    const double d = Distance2d(px, py, cx, cy);
    if (d > kGeomNearDistance) {
        *fx = cx + m_dRadius * (px - cx) / d;
        *fy = cy + m_dRadius * (py - cy) / d;
    } else {
        *fx = cx + m_dRadius;
        *fy = cy;
    }
    // The arc cosine covers only the upper half, so the sign comes from the foot's side of the
    // centre. For radius 10 about the origin, (0, -20) has its foot at (0, -10) and the angle
    // -pi/2, which Project turns into 3*pi/2.
    const double a = SafeAcos((*fx - cx) / m_dRadius);
    return *fy < cy ? -a : a;
}

void CICGeomArch::Project(const CICGeomPoint* p, CICGeomPoint* foot, double* t) const
{
    double fx = 0, fy = 0;
    const double a = ProjectAngle(p->x, p->y, &fx, &fy);
    if (foot) {
        foot->x = fx;
        foot->y = fy;
    }
    if (t)
        *t = NormalizeAngle(a);
}

// Measures d along the circle from the foot of p, counterclockwise when positive: with radius 100,
// a d of 50 turns by 0.5 radians. With radius 0 the result is the centre.
void CICGeomArch::PointAtDistanceFrom(const CICGeomPoint* p, double d, CICGeomPoint* out) const
{
    double fx = 0, fy = 0;
    double a = ProjectAngle(p->x, p->y, &fx, &fy);
    if (m_dRadius >= kGeomEqualEps)
        a += d / m_dRadius;
    GetPointAt(a, &out->x, &out->y);
}

void CICGeomArch::MakeTangent(const CICGeomPoint* p, CICGeomSegment* out, int index) const
{
    const double px = p->x, py = p->y;
    const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
    const double d = std::sqrt(d2);
    out->SetStartPoint(CICGeomPoint(px, py));
    if (d2 - m_dRadius * m_dRadius > 0) {
        // Length of the tangent from p to the touching point, by Pythagoras: radius 3 and distance
        // 5 give 4. A circle of that radius about p cuts the arc's circle in the two touching
        // points, between which index chooses.
        const double e = std::sqrt(d2 - m_dRadius * m_dRadius);
        // A circle of (nearly) radius 0 touches at its centre.
        double xs[2] = {cx, cx}, ys[2] = {cy, cy};
        IntersectCircles(cx, cy, m_dRadius, px, py, e, nullptr, nullptr, xs, ys);
        const int k = index > 0 ? 1 : 0;
        out->SetEndPoint(CICGeomPoint(xs[k], ys[k]));
        return;
    }
    if (d < kGeomEqualEps)
        ThrowGeomError(IDS_GEOM_IMPOSSIBLE);
    // For p on or inside the circle the line runs from p for 100 units at right angles to the
    // radius through p. The centre has no such radius, hence the error above.
    out->SetEndPoint(CICGeomPoint(px + 100 * -(py - cy) / d, py + 100 * (px - cx) / d));
}

// The distance is d1 at t1 and d2 at t2. Since the two may differ, the result need not be circular
// and is a spline, cut and then fitted to the two shifted ends.
void CICGeomArch::MakeOffsetCurve(double d1, double d2, CICGeomLine* out, double t1, double t2) const
{
    auto* spline = OutputLineAs<CICGeomSplain>(out);
    spline->MakeFromLine(this, t1, t2, 1);
    CICGeomPoint a, b, ends[2];
    GetPoint(t1, &a);
    GetPoint(t2, &b);
    PointAlongNormal(a, d1, &ends[0]);
    PointAlongNormal(b, d2, &ends[1]);
    spline->CutByPoints(&ends[0], &ends[1]);
    spline->FitToPoints(ends[0], ends[1]);
}

void CICGeomArch::MakeParallel(double d, CICGeomLine* out) const
{
    CICGeomArch* arch = OutputLineAs<CICGeomArch>(out);
    arch->CopyFrom(this);
    // Must follow CopyFrom, which overwrites the radius. A positive d lies outside: radius 100
    // becomes 130 for 30 and 70 for -30.
    arch->m_dRadius = m_dRadius + d;
}

void CICGeomArch::MakeParallelThrough(const CICGeomPoint* p, CICGeomLine* out) const
{
    CICGeomArch* arch = OutputLineAs<CICGeomArch>(out);
    const double r = Distance2d(p->x, p->y, cx, cy);
    arch->CopyFrom(this);
    arch->m_dRadius = r;
}

void CICGeomArch::DrawRange(QPainter* dc, CICDrawVector* dv, double t1, double t2)
{
    // The angle whose arc is 5 device units long: scale 0.5 and radius 100 give 0.1 radians, about
    // 63 chords a turn.
    double s = kChordDeviceLength / (dv->m_dScale * m_dRadius);
    // Also a radius or scale of 0: an infinite step draws nothing.
    if (!(std::fabs(t1 - t2) >= s))
        return;
    // In a window, a circle that misses the view, or encloses it whole,
    // shows nothing there.
    if (dv->IsWindow()) {
        double left = 0, top = 0, right = 0, bottom = 0;
        dv->GetVisibleRect(left, top, right, bottom);
        if (cx + m_dRadius < left || cx - m_dRadius > right || cy + m_dRadius < bottom || cy - m_dRadius > top)
            return;
        // Distances to the farthest corner of the view: when even that corner lies within the
        // radius, the outline passes outside the view. For a view of -10..10 both ways about the
        // centre the corner is 14.1 away, so radius 15 draws nothing.
        const double farX = std::max(std::fabs(left - cx), std::fabs(right - cx));
        const double farY = std::max(std::fabs(top - cy), std::fabs(bottom - cy));
        if (std::hypot(farX, farY) < m_dRadius)
            return;
    }
    // A huge radius or scale would ask for more chords than can be drawn,
    // or a step too small to advance the angle: no more than a spline's span.
    s = std::max(s, kTwoPi / kMaxArcChords);
    // The order of t1 and t2 does not matter; the arc's own angles decide the direction. A whole
    // arc from 3*pi/2 to pi/2 is sorted first and then swapped back, so it is drawn through 0.
    double from = std::min(t1, t2), to = std::max(t1, t2);
    if (!(m_dEnd > m_dStart))
        std::swap(from, to);
    double x = 0, y = 0;
    GetPointAt(from, &x, &y);
    int X1 = 0, Y1 = 0;
    dv->WorldToDevice(x, y, X1, Y1);
    // A range through 0 whose ends nearly meet would take every angle: no
    // more chords than one turn needs.
    const double most = std::ceil(kTwoPi / s) + 2;
    double t = StepParam(from, s);
    for (double k = 0; k < most && IsParamInRange(t, from, to); ++k) {
        GetPointAt(t, &x, &y);
        int X2 = 0, Y2 = 0;
        dv->WorldToDevice(x, y, X2, Y2);
        dv->DrawSegment(X1, Y1, X2, Y2, dc);
        // The next chord starts at the same rounded device point where this one ended, which
        // leaves no gap between them.
        X1 = X2;
        Y1 = Y2;
        t = StepParam(t, s);
    }
}

double CICGeomArch::StepParam(double t, double step) const
{
    t += step;
    if (IsWrapped())
        t = NormalizeAngle(t);
    return t;
}

void CICGeomArch::CutByPoints(const CICGeomPoint* a, const CICGeomPoint* b)
{
    double ta = 0, tb = 0;
    Project(a, nullptr, &ta);
    Project(b, nullptr, &tb);
    SetStartParam(ta);
    SetEndParam(tb);
}

void CICGeomArch::CutByParams(double t1, double t2)
{
    SetStartParam(t1);
    SetEndParam(t2);
}

// Positive outside the circle, negative inside, 0 on it. The value is no distance: the difference
// of squares is divided by the larger coordinate of p, at least 1. Radius 3 about the origin and p
// = (5, 0) give 16 / 5 = 3.2.
double CICGeomArch::SideOfPoint(const CICGeomPoint* p) const
{
    const double dx = p->x - cx, dy = p->y - cy;
    return (dx * dx + dy * dy - m_dRadius * m_dRadius) / std::max({1.0, std::fabs(p->x), std::fabs(p->y)});
}

int CICGeomArch::IsParamInRange(double t, double from, double to) const
{
    // With from below to, t must lie between them; otherwise the range passes through 0 and either
    // side will do, so 3*pi/2..pi/2 contains 0 but not pi. Equal ends accept every angle.
    if (from < to)
        return from - kGeomEqualEps < t && t < to + kGeomEqualEps ? 1 : 0;
    return t > from - kGeomEqualEps || t < to + kGeomEqualEps ? 1 : 0;
}

// A positive length moves the end forward, a negative one moves the start back: radius 100 and
// length -50 take 0.5 radians off the start angle. newEnd receives whichever end moved, and stays
// untouched when makeUnbounded is set.
void CICGeomArch::Extend(int makeUnbounded, double length, CICGeomPoint* newEnd)
{
    if (makeUnbounded)
        return;
    // A circle of radius 0 has no angle to gain.
    const double change = m_dRadius >= kGeomEqualEps ? length / m_dRadius : 0;
    double angle = 0;
    if (change < 0) {
        SetStartParam(m_dStart + change);
        angle = m_dStart;
    } else {
        SetEndParam(m_dEnd + change);
        angle = m_dEnd;
    }
    if (newEnd)
        GetPointAt(angle, &newEnd->x, &newEnd->y);
}

double CICGeomArch::GetLength(double t1, double t2) const
{
    double angle = 0;
    if (IsFullCircle()) {
        // The shift by 0.1 keeps an angle that rounding puts just below the start from jumping to
        // nearly a whole turn. A t2 behind t1 is reached through the start: from 3*pi/2 to pi/2 is
        // half a turn.
        const double a = NormalizeAngle(t1 - m_dStart + 0.1), b = NormalizeAngle(t2 - m_dStart + 0.1);
        angle = b < a ? kTwoPi - std::fabs(b - a) : std::fabs(b - a);
    } else {
        // Angles measured from a reference outside the arc.
        double h = (m_dStart + m_dEnd) / 2;
        if (IsParamInRange(h, m_dStart, m_dEnd))
            h = NormalizeAngle(h + kGeomPi);
        // Seen from h, an ordinary arc does not cross 0, so plain differences hold. For
        // 3*pi/2..pi/2 the reference is pi, the ends become pi/2 and 3*pi/2, and the whole arc
        // measures pi.
        const double s = NormalizeAngle(m_dStart - h), e = NormalizeAngle(m_dEnd - h);
        const double a = NormalizeAngle(t1 - h), b = NormalizeAngle(t2 - h);
        if (s > kGeomSolverEps && e < kTwoPi - kGeomSolverEps) {
            angle = std::fabs(a - b);
        } else {
            angle = std::fabs(b - a);
            if (IsParamInRange(0, a, b))
                angle = kTwoPi - angle;
        }
    }
    return angle * m_dRadius;
}

double CICGeomArch::GetParamStep() const
{
    return kGeomPi / 180;
}

void CICGeomArch::GetPointAt(double t, double* x, double* y) const
{
    *x = cx + m_dRadius * std::cos(t);
    *y = cy + m_dRadius * std::sin(t);
}

void CICGeomArch::GetMiddle(double* x, double* y, double* angle, double addAngle) const
{
    // For an arc through 0 the plain mean falls on the opposite side, hence the half turn added:
    // 3*pi/2..pi/2 gives pi, then 2*pi, the same point as 0.
    double m = m_dStart + (m_dEnd - m_dStart) / 2;
    if (IsWrapped())
        m += kGeomPi;
    // fmod, not repeated steps: adding 2 pi to a huge angle changes nothing.
    if (m < 0 || m > kTwoPi) {
        m = std::fmod(m, kTwoPi);
        if (m < 0)
            m += kTwoPi;
    }
    GetPointAndAngle(m, x, y, angle, addAngle);
}

void CICGeomArch::SetEndParam(double t)
{
    m_dEnd = NormalizeAngle(t);
}

void CICGeomArch::SetStartParam(double t)
{
    m_dStart = NormalizeAngle(t);
}

void CICGeomArch::SetCentre(double x, double y)
{
    cx = x;
    cy = y;
}

namespace {

// Crossing of the line p + s*(dx, dy) with the line q + u*(ex, ey);
// CICGeomException (5203) when they are parallel.
CICGeomPoint CrossLines(double px, double py, double dx, double dy, double qx, double qy, double ex, double ey)
{
    // s is measured along the first line in units of (dx, dy). Only the result -1 is refused, so
    // the crossing need not lie within the two pieces passed in.
    double s = 0;
    if (IntersectSegments(kGeomEqualEps, px, py, px + dx, py + dy, qx, qy, qx + ex, qy + ey, &s, nullptr,
                          nullptr, nullptr)
        == -1)
        ThrowGeomError(IDS_GEOM_IMPOSSIBLE);
    return CICGeomPoint(px + s * dx, py + s * dy);
}

} // namespace

// The centre lies on the perpendicular bisector of a and b and on the normal at a to the tangent
// direction angle. For a = (0, 0), b = (10, 10) and angle 0 these meet at (0, 10), giving radius
// 10. When b lies on the tangent itself the lines are parallel and the call throws.
void CICGeomArch::SetByTwoPointsAndTangent(const CICGeomPoint& a, const CICGeomPoint& b, double angle)
{
    SetCircle(CrossLines((a.x + b.x) / 2, (a.y + b.y) / 2, -(b.y - a.y), b.x - a.x, a.x, a.y,
                         -1000 * std::sin(angle), 1000 * std::cos(angle)),
              a);
}

// The centre is where the perpendicular bisectors of a-b and b-c cross: (10, 0), (0, 10) and (-10,
// 0) give the origin and radius 10. Three different points on one line have parallel bisectors,
// and the call throws before the arc is changed.
void CICGeomArch::SetByThreePoints(const CICGeomPoint& a, const CICGeomPoint& b, const CICGeomPoint& c)
{
    SetCircle(CrossLines((a.x + b.x) / 2, (a.y + b.y) / 2, -(b.y - a.y), b.x - a.x, (b.x + c.x) / 2,
                         (b.y + c.y) / 2, -(c.y - b.y), c.x - b.x),
              a);
}

// Sets the centre and radius only; the range of angles stays as it was, so a caller wanting a
// certain arc must set it separately.
void CICGeomArch::SetCircle(const CICGeomPoint& centre, const CICGeomPoint& on)
{
    cx = centre.x;
    cy = centre.y;
    m_dRadius = Distance2d(cx, cy, on.x, on.y);
}
