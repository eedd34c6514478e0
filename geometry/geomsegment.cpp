/*
 * Holds a bounded piece or an unbounded line as two points, P1 and P2, plus a parameter scale.
 * m_dInvLength turns a parameter into a fraction of the way from P1 to P2: GetPointAt multiplies
 * by it and Project divides by it, so the two are inverse. RecalcLength sets that scale and the
 * end of the range, and after a change of length it has to run before parameters are used again.
 * Draw and DrawRaw pass through DrawWhole and DrawDashed, where GetDrawnRange cuts an unbounded
 * line to the view, and end in DrawRange.
 */
#include "geometry/geomsegment.h"

#include "geometry/geombounds.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomSegment, CICGeomLine, 1)

CICGeomSegment::CICGeomSegment()
{
    m_dEnd = 1;
}

CICGeomSegment::CICGeomSegment(double x1_, double y1_, double x2_, double y2_)
    : y2(y2_), x2(x2_), y1(y1_), x1(x1_)
{
    RecalcLength();
}

void CICGeomSegment::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CICGeomLine::Serialize(ar);
        SerializeGeomVersion(ar);
        ar << m_bBounded1 << m_bBounded2 << x1 << y1 << x2 << y2;
        return;
    }
    // Points and bounded flags are read into locals and assigned after the finite check, so a
    // throw during loading leaves them unchanged.
    int32_t b1 = 0, b2 = 0;
    double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    LoadKeepingParams([&] {
        CICGeomLine::Serialize(ar);
        SerializeGeomVersion(ar);
        ar >> b1 >> b2 >> px1 >> py1 >> px2 >> py2;
        RequireFinite({px1, py1, px2, py2});
    });
    m_bBounded1 = b1;
    m_bBounded2 = b2;
    x1 = px1;
    y1 = py1;
    x2 = px2;
    y2 = py2;
    // The scale is not in the archive and has to be rebuilt from the loaded points.
    RecalcLength();
}

int CICGeomSegment::Compare(const CICGeomObject* other, double tolerance) const
{
    if (!other || other->GetRuntimeClass() != GetRuntimeClass())
        return 0;
    const auto* s = static_cast<const CICGeomSegment*>(other);
    // The margin is wider than the tolerance, so this quick test does not drop a pair that the
    // exact test would accept.
    if (ExtentsApart(s, 1.5 * tolerance))
        return 0;
    // Both ends of this segment must lie on the other one, not the reverse. A bounded piece from
    // 10 to 20 on the x axis matches one from 0 to 100, but the long one does not match the short
    // one. Direction plays no part.
    for (const CICGeomPoint& p : {CICGeomPoint(x1, y1), CICGeomPoint(x2, y2)}) {
        CICGeomPoint foot;
        double t = 0;
        s->Project(&p, &foot, &t);
        if (!s->IsParamInRange(t, s->m_dStart, s->m_dEnd) || p.DistanceTo(foot) > tolerance)
            return 0;
    }
    return 2;
}

void CICGeomSegment::TransformByRotor(const CICTransformRotor* rotor)
{
    rotor->Transform(x1, y1);
    rotor->Transform(x2, y2);
}

void CICGeomSegment::DrawRaw(QPainter* dc, CICDrawVector* dv)
{
    DrawWhole(dc, dv);
}

std::unique_ptr<CICGeomObject> CICGeomSegment::CreateMapped(CICDrawVector* dv) const
{
    auto s = std::make_unique<CICGeomSegment>();
    s->x1 = x1;
    s->y1 = y1;
    s->x2 = x2;
    s->y2 = y2;
    dv->ApplyTransforms(s->x1, s->y1);
    dv->ApplyTransforms(s->x2, s->y2);
    return s;
}

void CICGeomSegment::MapInPlace(CICDrawVector* dv)
{
    dv->ApplyTransforms(x1, y1);
    dv->ApplyTransforms(x2, y2);
}

// Uses the two points alone, so an unbounded line reports the box of its defining points.
void CICGeomSegment::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    const double loX = std::min(x1, x2), hiX = std::max(x1, x2);
    const double loY = std::min(y1, y2), hiY = std::max(y1, y2);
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

QString CICGeomSegment::GetDescription() const
{
    return kv::Sprintf(QStringLiteral("x1=%6.2lf y1=%6.2lf x2=%6.2lf y2=%6.2lf"), x1, y1, x2, y2);
}

void CICGeomSegment::CopyFrom(const CICGeomObject* other)
{
    CICGeomLine::CopyFrom(other);
    const auto* s = dynamic_cast<const CICGeomSegment*>(other);
    // For another kind of line only the base copy above takes effect.
    if (!s)
        return;
    x1 = s->x1;
    y1 = s->y1;
    x2 = s->x2;
    y2 = s->y2;
    m_dInvLength = s->m_dInvLength;
    m_bBounded1 = s->m_bBounded1;
    m_bBounded2 = s->m_bBounded2;
}

void CICGeomSegment::Draw(QPainter* dc, CICDrawVector* dv)
{
    // DrawWhole checks the kind again because DrawRaw enters there directly; this check avoids
    // selecting a pen for nothing.
    if (!IsKindToDraw(dv, 1))
        return;
    CICSelectedPen pen(dv, 1, m_pColour, dc);
    DrawWhole(dc, dv);
}

// Rotation, like the mirror and the shift below, keeps the length, so the parameter scale stays
// valid without RecalcLength.
void CICGeomSegment::Rotate(double angle, double cx, double cy)
{
    RotatePoint(angle, cx, cy, x1, y1);
    RotatePoint(angle, cx, cy, x2, y2);
}

void CICGeomSegment::Mirror(const CICGeomSegment* axis)
{
    ReflectPoint(axis->x1, axis->y1, axis->x2, axis->y2, x1, y1);
    ReflectPoint(axis->x1, axis->y1, axis->x2, axis->y2, x2, y2);
}

void CICGeomSegment::Move(double dx, double dy)
{
    x1 += dx;
    y1 += dy;
    x2 += dx;
    y2 += dy;
}

void CICGeomSegment::MovePolar(double angle, double distance)
{
    MovePolarPoint(angle, distance, x1, y1);
    MovePolarPoint(angle, distance, x2, y2);
}

// Ignores the step, since two ends describe a straight line exactly. The arrays made by AllocateXY
// are handed out through xs and ys.
int CICGeomSegment::GetXYByStep(double, double** xs, double** ys) const
{
    AllocateXY(2, xs, ys);
    (*xs)[0] = x1;
    (*xs)[1] = x2;
    (*ys)[0] = y1;
    (*ys)[1] = y2;
    return 2;
}

// Turns the direction round, so the left normal flips and MakeParallel with the same d lands on
// the other side.
void CICGeomSegment::Reverse(int)
{
    std::swap(x1, x2);
    std::swap(y1, y2);
}

std::unique_ptr<CICGeomLine> CICGeomSegment::CreateChord(double t1, double t2) const
{
    auto s = std::make_unique<CICGeomSegment>();
    GetPointAt(t1, &s->x1, &s->y1);
    GetPointAt(t2, &s->x2, &s->y2);
    return s;
}

// Compares end with end in order: a reversed segment is not equal here, though Compare calls it
// coincident.
int CICGeomSegment::IsEqual(const CObject* other) const
{
    if (!CICGeomLine::IsEqual(other))
        return 0;
    const auto* s = static_cast<const CICGeomSegment*>(other);
    return s->m_bBounded1 == m_bBounded1 && s->m_bBounded2 == m_bBounded2
                   && std::fabs(s->x1 - x1) <= kGeomEqualEps && std::fabs(s->y1 - y1) <= kGeomEqualEps
                   && std::fabs(s->x2 - x2) <= kGeomEqualEps && std::fabs(s->y2 - y2) <= kGeomEqualEps
               ? 1
               : 0;
}

void CICGeomSegment::MakePerpendicular(const CICGeomPoint* p, CICGeomSegment* out) const
{
    // The direction is taken before out is written, so out may be this segment. It is turned a
    // quarter to the left: for (0, 0) to (10, 0) and p (4, 3) the result runs from (4, 3) to (4,
    // 13).
    const double dx = x2 - x1, dy = y2 - y1;
    const double px = p->x, py = p->y;
    out->x1 = px;
    out->y1 = py;
    out->x2 = px - dy;
    out->y2 = py + dx;
    out->SetBounded(0);
    out->RecalcLength();
}

// Steps d from the foot of p towards P2, or towards P1 when d is negative. On (0, 0) to (100, 0)
// with p (30, 8) and d = 20 the result is (50, 0). A segment shorter than 1 counts as having no
// direction and gives the foot.
void CICGeomSegment::PointAtDistanceFrom(const CICGeomPoint* p, double d, CICGeomPoint* out) const
{
    CICGeomPoint foot;
    Project(p, &foot, nullptr);
    const double length = GetLength();
    if (length < 1) {
        out->x = foot.x;
        out->y = foot.y;
        return;
    }
    out->x = foot.x + d * (x2 - x1) / length;
    out->y = foot.y + d * (y2 - y1) / length;
}

void CICGeomSegment::Scale(double kx, double ky, double cx, double cy)
{
    x1 = cx + (x1 - cx) * kx;
    y1 = cy + (y1 - cy) * ky;
    x2 = cx + (x2 - cx) * kx;
    y2 = cy + (y2 - cy) * ky;
    RecalcLength();
}

namespace {

// The unit vector to the left of P1 -> P2 (the plain turned vector on a
// segment shorter than 0.0001).
void LeftNormal(const CICGeomSegment& s, double* nx, double* ny)
{
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double length = Distance2d(s.x1, s.y1, s.x2, s.y2);
    const double inv = length < kGeomEqualEps ? 1 : 1 / length;
    *nx = -dy * inv;
    *ny = dx * inv;
}

// Fills the output line of a parallel or offset: it must be a segment; it
// gets the two points and the source's bounded state.
void SetOutput(const CICGeomSegment& source, CICGeomLine* out, double ax, double ay, double bx, double by)
{
    // A null out fails the cast as well and throws. The coordinates arrive by value, so out may be
    // the source itself.
    auto* s = dynamic_cast<CICGeomSegment*>(out);
    if (!s)
        throw CInvalidArgException();
    s->x1 = ax;
    s->y1 = ay;
    s->x2 = bx;
    s->y2 = by;
    s->m_bBounded1 = source.m_bBounded1;
    s->m_bBounded2 = source.m_bBounded2;
    s->RecalcLength();
}

} // namespace

// Each end has its own distance, positive to the left, so the result may taper. On (0, 0) to (100,
// 0), taken over its full range, d1 = 10 and d2 = 20 give (0, 10) to (100, 20).
void CICGeomSegment::MakeOffsetCurve(double d1, double d2, CICGeomLine* out, double t1, double t2) const
{
    double nx = 0, ny = 0, ax = 0, ay = 0, bx = 0, by = 0;
    LeftNormal(*this, &nx, &ny);
    GetPointAt(t1, &ax, &ay);
    GetPointAt(t2, &bx, &by);
    SetOutput(*this, out, ax + d1 * nx, ay + d1 * ny, bx + d2 * nx, by + d2 * ny);
}

void CICGeomSegment::MakeParallel(double d, CICGeomLine* out) const
{
    double nx = 0, ny = 0;
    LeftNormal(*this, &nx, &ny);
    SetOutput(*this, out, x1 + d * nx, y1 + d * ny, x2 + d * nx, y2 + d * ny);
}

void CICGeomSegment::MakeParallelThrough(const CICGeomPoint* p, CICGeomLine* out) const
{
    // P1 goes to p and P2 follows by the same vector, so length and direction are kept.
    SetOutput(*this, out, p->x, p->y, p->x + (x2 - x1), p->y + (y2 - y1));
}

void CICGeomSegment::DrawWhole(QPainter* dc, CICDrawVector* dv)
{
    if (!IsKindToDraw(dv, 1))
        return;
    // Without a pattern DrawDashed draws one solid piece over the drawn range.
    DrawDashed(dc, dv, nullptr);
}

void CICGeomSegment::DrawRange(QPainter* dc, CICDrawVector* dv, double t1, double t2)
{
    double ax = 0, ay = 0, bx = 0, by = 0;
    GetPointAt(t1, &ax, &ay);
    GetPointAt(t2, &bx, &by);
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    dv->WorldToDevice(ax, ay, X1, Y1);
    dv->WorldToDevice(bx, by, X2, Y2);
    dv->DrawSegment(X1, Y1, X2, Y2, dc);
}

void CICGeomSegment::CutByPoints(const CICGeomPoint* a, const CICGeomPoint* b)
{
    // Both feet are taken from the old line before either end is overwritten.
    CICGeomPoint fa, fb;
    Project(a, &fa, nullptr);
    Project(b, &fb, nullptr);
    x1 = fa.x;
    y1 = fa.y;
    x2 = fb.x;
    y2 = fb.y;
    SetBounded(1);
    RecalcLength();
}

void CICGeomSegment::CutByParams(double t1, double t2)
{
    // Both points must be found before P1 moves, because parameters count from the old P1. On 0 to
    // 100 with scale 0.01, cutting to 20 and 60 after moving P1 first would put P2 at 20 + 80 *
    // 0.6 = 68.
    double ax = 0, ay = 0, bx = 0, by = 0;
    GetPointAt(t1, &ax, &ay);
    GetPointAt(t2, &bx, &by);
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    SetBounded(1);
    RecalcLength();
}

// Negative to the left of P1 to P2, positive to the right: for (0, 0) to (10, 0) the point (0, 5)
// gives -5. The divisor is the larger coordinate difference, not the length, so on a 45 degree
// line the value is 1.41 times the distance. The floor of 1 prevents division by zero.
double CICGeomSegment::SideOfPoint(const CICGeomPoint* p) const
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double scale = std::max({1.0, std::fabs(dx), std::fabs(dy)});
    return ((p->x - x1) * dy - (p->y - y1) * dx) / scale;
}

void CICGeomSegment::GetStartPoint(CICGeomPoint* out) const
{
    out->x = x1;
    out->y = y1;
}

void CICGeomSegment::GetEndPoint(CICGeomPoint* out) const
{
    out->x = x2;
    out->y = y2;
}

void CICGeomSegment::Extend(int makeUnbounded, double length, CICGeomPoint* newEnd)
{
    // Here length is ignored and newEnd is not filled.
    if (makeUnbounded) {
        SetBounded(0);
    } else {
        // Positive lengths move P2 on, others move P1 back.
        double& ex = length > 0 ? x2 : x1;
        double& ey = length > 0 ? y2 : y1;
        // On 0 to 100, a length of 20 moves P2 to 120 and -20 moves P1 to -20. Below a length of
        // 1, PointAtDistanceFrom returns the end itself and nothing moves.
        const CICGeomPoint end(ex, ey);
        CICGeomPoint q;
        PointAtDistanceFrom(&end, length, &q);
        ex = q.x;
        ey = q.y;
        if (newEnd)
            newEnd->AssignXY(q);
    }
    RecalcLength();
}

// A plain distance, so it is not negative when t1 is greater than t2.
double CICGeomSegment::GetLength(double t1, double t2) const
{
    double ax = 0, ay = 0, bx = 0, by = 0;
    GetPointAt(t1, &ax, &ay);
    GetPointAt(t2, &bx, &by);
    return Distance2d(ax, ay, bx, by);
}

void CICGeomSegment::Project(const CICGeomPoint* p, CICGeomPoint* foot, double* t) const
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double h = dx * dx + dy * dy;
    // s is the fraction from P1 to P2 and is not limited to 0..1, so the foot may lie beyond the
    // ends. On 0 to 200 a point above x = 50 has s = 0.25, and with scale 0.005 t is 50. A segment
    // without length gives P1 and t = 0.
    const double s = h < kGeomSolverEps ? 0 : ((p->x - x1) * dx + (p->y - y1) * dy) / h;
    if (foot) {
        foot->x = x1 + s * dx;
        foot->y = y1 + s * dy;
    }
    if (t)
        *t = s / m_dInvLength;
}

double CICGeomSegment::GetParamStep() const
{
    return 1;
}

double CICGeomSegment::GetNearParamStep() const
{
    const double length = GetLength();
    if (length < kGeomEqualEps)
        return 0;
    return kGeomNearDistance * GetParamStep() / length;
}

// Does not limit t, so values outside the range continue the line; GetDrawnRange relies on this
// for unbounded lines.
void CICGeomSegment::GetPointAt(double t, double* x, double* y) const
{
    *x = x1 + (x2 - x1) * t * m_dInvLength;
    *y = y1 + (y2 - y1) * t * m_dInvLength;
}

double CICGeomSegment::GetAngle() const
{
    const double length = GetLength();
    if (length < kGeomEqualEps)
        return 0;
    // Rounding can push the ratio just past 1, where a plain arc cosine has no value. The arc
    // cosine covers 0 to pi, so the sign comes from y: straight down gives -pi/2, and pointing
    // left gives +pi.
    const double angle = SafeAcos((x2 - x1) / length);
    return y2 - y1 < 0 ? -angle : angle;
}

// Has to follow a change of the distance between the points; otherwise GetPointAt and Project work
// with the old scale.
void CICGeomSegment::RecalcLength()
{
    SetSegmentParamRange(GetLength(), m_dInvLength, m_dEnd);
}

void CICGeomSegment::SetStartPoint(const CICGeomPoint& p)
{
    x1 = p.x;
    y1 = p.y;
    // Until the next RecalcLength the parameter is the plain fraction, so t = 0.5 is the middle.
    // SetEndPoint does the same.
    m_dInvLength = 1;
}

void CICGeomSegment::SetEndPoint(const CICGeomPoint& p)
{
    x2 = p.x;
    y2 = p.y;
    m_dInvLength = 1;
}

void CICGeomSegment::SetBounded(int bounded)
{
    m_bBounded1 = bounded;
    m_bBounded2 = bounded;
}

// P1 stays and P2 moves along the present direction; a negative length puts it on the other side
// of P1. Returns 0 and changes nothing when the points coincide, as there is no direction.
int CICGeomSegment::SetLength(double length)
{
    const double current = GetLength();
    if (current < kGeomEqualEps)
        return 0;
    const double ux = (x2 - x1) / current, uy = (y2 - y1) / current;
    x2 = x1 + length * ux;
    y2 = y1 + length * uy;
    RecalcLength();
    return 1;
}

double CICGeomSegment::GetLength() const
{
    return Distance2d(x1, y1, x2, y2);
}

int CICGeomSegment::IsParallelTo(const CICGeomSegment* other) const
{
    // The cross product is not divided by the lengths, so the limit tightens as they grow: for two
    // segments 100 long the sine must stay below 0.00000002. Opposite directions count as
    // parallel, and so does a segment without length.
    const double cross = (other->y1 - other->y2) * (x2 - x1) - (other->x1 - other->x2) * (y2 - y1);
    return std::fabs(cross) < 0.0002 ? 1 : 0;
}

void CICGeomSegment::ScaleCoordinates(double k)
{
    x1 *= k;
    y1 *= k;
    x2 *= k;
    y2 *= k;
    RecalcLength();
}

namespace {

// The point itself, or the first point of a segment; anything else is not
// a valid operand.
void BasePoint(const CICGeomObject* obj, double* x, double* y)
{
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(obj)) {
        *x = p->x;
        *y = p->y;
    } else if (const auto* s = dynamic_cast<const CICGeomSegment*>(obj)) {
        *x = s->x1;
        *y = s->y1;
    } else {
        throw CInvalidArgException();
    }
}

} // namespace

void CICGeomSegment::MakeVertical(const CICGeomObject* obj, double d)
{
    double x = 0, y = 0;
    // Copies the base point before this segment changes, so obj may be this segment; a wrong
    // operand throws with nothing altered.
    BasePoint(obj, &x, &y);
    x1 = x + d;
    y1 = y;
    x2 = x + d;
    // The 100 only sets the direction, as the line is unbounded; MakeHorizontal uses the same
    // length.
    y2 = y + 100;
    SetBounded(0);
    RecalcLength();
}

void CICGeomSegment::MakeHorizontal(const CICGeomObject* obj, double d)
{
    double x = 0, y = 0;
    BasePoint(obj, &x, &y);
    x1 = x;
    y1 = y + d;
    x2 = x + 100;
    y2 = y + d;
    SetBounded(0);
    RecalcLength();
}

void CICGeomSegment::MakeFromPointAngle(const CICGeomPoint* p, double angle)
{
    const double px = p->x, py = p->y;
    x1 = px;
    y1 = py;
    // With y upwards, angle 0 points right and positive angles turn anticlockwise.
    x2 = px + 100 * std::cos(angle);
    y2 = py + 100 * std::sin(angle);
    SetBounded(0);
    RecalcLength();
}

void CICGeomSegment::MakeBisector(const CICGeomPoint* a, const CICGeomPoint* vertex, const CICGeomPoint* b)
{
    const double da = GeomDistance(vertex, a, 0, nullptr, nullptr);
    const double db = GeomDistance(vertex, b, 0, nullptr, nullptr);
    const double vx = vertex->x, vy = vertex->y, ax = a->x, ay = a->y;
    x1 = vx;
    y1 = vy;
    // b on the vertex gives no direction: the fallback below takes over.
    if (db > 0) {
        // b is first moved along its arm to a's distance, so that the middle between the two lies
        // on the bisector. For vertex (0, 0), a (10, 0) and b (0, 40), b becomes (0, 10) and the
        // middle is (5, 5).
        x2 = (vx + (b->x - vx) * da / db + ax) / 2;
        y2 = (vy + (b->y - vy) * da / db + ay) / 2;
    } else {
        x2 = vx;
        y2 = vy;
    }
    // A middle too near the vertex (short arms, or arms that cancel in a
    // straight angle) is taken from the unit arms instead: their sum halves
    // the angle, and a straight angle (or a missing arm) gives the
    // perpendicular to the arm there is. The point lies an arm's length out.
    // The near distance is taken on the sum of the two arms, twice the
    // middle's offset.
    if (2 * Distance2d(x1, y1, x2, y2) < kGeomNearDistance) {
        double ux = 0, uy = 0, wx = 0, wy = 0;
        if (da > 0) {
            ux = (ax - vx) / da;
            uy = (ay - vy) / da;
        }
        if (db > 0) {
            wx = (b->x - vx) / db;
            wy = (b->y - vy) / db;
        }
        double dx = ux + wx, dy = uy + wy;
        const double sum = std::hypot(dx, dy);
        // For a (10, 0) and b (-10, 0) about (0, 0) the unit arms cancel, so a's arm is turned a
        // quarter left and P2 becomes (0, 10). If both arms are missing, P2 stays on the vertex.
        if (da > 0 && db > 0 && sum > kGeomEqualEps) {
            dx /= sum;
            dy /= sum;
        } else if (da > 0) {
            dx = -uy;
            dy = ux;
        } else {
            dx = -wy;
            dy = wx;
        }
        const double arm = da > 0 ? da : db;
        x2 = vx + dx * arm;
        y2 = vy + dy * arm;
    }
    SetBounded(0);
    RecalcLength();
}

void CICGeomSegment::DrawNotch(QPainter* dc, CICDrawVector* dv)
{
    // Joins the two points whatever the bounded state, with the current pen and no visibility
    // check.
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    dv->WorldToDeviceExact(x1, y1, X1, Y1);
    dv->WorldToDeviceExact(x2, y2, X2, Y2);
    dv->DrawLine(X1, Y1, X2, Y2, dc);
    if (dv->m_pParams && dv->m_pParams->IsNotchDrawnTwice())
        dv->DrawLine(X2, Y2, X1, Y1, dc);
}

void CICGeomSegment::GetDrawnRange(CICDrawVector* dv, double* from, double* to) const
{
    // A bounded segment is not cut to the view here; its whole range is returned.
    if (IsBounded()) {
        *from = m_dStart;
        *to = m_dEnd;
        return;
    }
    double left = 0, top = 0, right = 0, bottom = 0;
    dv->GetVisibleRect(left, top, right, bottom);
    // Horizontal, vertical, horizontal, vertical.
    const double borders[4][4] = {
        {left, top, right, top}, {right, top, right, bottom}, {right, bottom, left, bottom}, {left, bottom, left, top}};
    int result[4];
    double along[4] = {0, 0, 0, 0}, onBorder[4] = {0, 0, 0, 0};
    // The result -1 marks a border parallel to the line. along is the fraction on this line and
    // onBorder the fraction on the border.
    for (int k = 0; k < 4; ++k)
        result[k] = IntersectSegments(kGeomClipEps, x1, y1, x2, y2, borders[k][0], borders[k][1], borders[k][2],
                                      borders[k][3], &along[k], &onBorder[k], nullptr, nullptr);
    double f1 = 0, f2 = 1;
    if (result[0] == -1 || result[1] == -1) {
        // Parallel to one border kind: the other kind gives both ends.
        const int a = result[0] == -1 ? 1 : 0;
        // Opposite borders are two apart in the table, so a horizontal line takes numbers 1 and 3,
        // the vertical ones.
        if (result[a] != -1 && result[a + 2] != -1) {
            f1 = along[a];
            f2 = along[a + 2];
        }
    } else {
        // An oblique line meets the extended lines of all four borders, so only hits within a
        // border's own length count, and the first two are taken.
        int found = 0;
        for (int k = 0; k < 4 && found < 2; ++k) {
            if (result[k] == -1 || onBorder[k] < 0 || onBorder[k] > 1)
                continue;
            (found == 0 ? f1 : f2) = along[k];
            ++found;
        }
        // A line that misses the view falls back to the piece between its defining points.
        if (found < 2) {
            f1 = 0;
            f2 = 1;
        }
    }
    // The borders are met in table order, not along the line, but DrawDashed steps upwards. For a
    // line from (0, 0) to (100, 0) and a view from x = 400 to 900, the right border gives 9 and
    // the left 4; swapped and divided by scale 0.01 they become 400 and 900.
    if (f2 < f1)
        std::swap(f1, f2);
    *from = f1 / m_dInvLength;
    *to = f2 / m_dInvLength;
}

// Pattern entries are lengths in parameter units, alternating dash and gap and starting with a
// dash at the start of the drawn range. Null or a single entry means solid.
void CICGeomSegment::DrawDashed(QPainter* dc, CICDrawVector* dv, const std::vector<int32_t>* pattern)
{
    double from = 0, to = 0;
    GetDrawnRange(dv, &from, &to);
    bool dashed = pattern && pattern->size() >= 2;
    // A pattern without a positive length would never reach the end.
    if (dashed)
        dashed = std::any_of(pattern->begin(), pattern->end(), [](int32_t v) { return v > 0; });
    if (!dashed) {
        DrawRange(dc, dv, from, to);
        return;
    }
    const size_t n = pattern->size();
    // More dashes than a line has samples cannot be told apart: solid.
    double period = 0;
    for (const int32_t v : *pattern)
        period += std::max<int32_t>(v, 0);
    // Written as a negation so that a range that is not a number also ends up solid instead of
    // entering the loop.
    if (!((to - from) / period <= kMaxLineSamples)) {
        DrawRange(dc, dv, from, to);
        return;
    }
    double t = from;
    // With pattern {30, 10} on 0 to 100 the dashes are 0 to 30, 40 to 70 and 80 to 100, the last
    // one cut by to. With an odd number of entries the last and the first are both dashes and
    // join.
    for (size_t k = 0; t < to; k = (k + 1) % n) {
        const double next = std::min(t + std::max<int32_t>((*pattern)[k], 0), to);
        // At a huge parameter a dash no longer advances it.
        if ((*pattern)[k] > 0 && !(next > t))
            break;
        // Zero and negative entries have no extent: they are skipped, but still take their turn as
        // dash or gap.
        if (k % 2 == 0 && next > t)
            DrawRange(dc, dv, t, next);
        t = next;
    }
}
