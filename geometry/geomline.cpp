/*
 * Builds the shared behaviour of plane curves on a few overridable primitives, chiefly GetPointAt,
 * Project and GetParamStep. A chord comes from two GetPointAt calls, the tangent from the chord,
 * and the normal and the angle from the tangent, so a kind that supplies its point function gets
 * the rest. Operations without a generic form do nothing here or return zero or null, and leave
 * their outputs as they were. The state kept here is the pair m_dStart and m_dEnd.
 */
#include "geometry/geomline.h"

#include "geometry/geombounds.h"
#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "geometry/drawvector.h"

#include <cmath>
#include <cstdlib>

KV_IMPLEMENT_SERIAL(CICGeomLine, CICGeomObject, 1)

void CICGeomLine::Serialize(CArchive& ar)
{
    // The order of these three calls is the order of the data in the archive, so moving one makes
    // stored lines unreadable.
    CICGeomObject::Serialize(ar);
    SerializeGeomVersion(ar);
    SerializeFinitePair(ar, m_dStart, m_dEnd);
}

void CICGeomLine::CopyFrom(const CICGeomObject* other)
{
    CICGeomObject::CopyFrom(other);
    // An object that is no line leaves the parameter range as it was.
    if (const auto* line = dynamic_cast<const CICGeomLine*>(other)) {
        m_dStart = line->m_dStart;
        m_dEnd = line->m_dEnd;
    }
}

void CICGeomLine::Draw(QPainter* dc, CICDrawVector* dv)
{
    if (!IsKindToDraw(dv, 1))
        return;
    // The pen has to be a named local: a temporary would be destroyed before DrawRange runs.
    CICSelectedPen pen(dv, 1, m_pColour, dc);
    DrawRange(dc, dv, m_dStart, m_dEnd);
}

int CICGeomLine::GetXYByStep(double, double** xs, double** ys) const
{
    *xs = nullptr;
    *ys = nullptr;
    return 0;
}

// A count of zero or less still requests one double, because malloc(0) may return null and would
// be taken for lack of memory.
void CICGeomLine::AllocateXY(int count, double** xs, double** ys)
{
    *xs = static_cast<double*>(std::malloc(sizeof(double) * size_t(count > 0 ? count : 1)));
    *ys = static_cast<double*>(std::malloc(sizeof(double) * size_t(count > 0 ? count : 1)));
    if (*xs && *ys)
        return;
    // Freeing null does nothing, so both calls are right whichever allocation failed.
    std::free(*xs);
    std::free(*ys);
    *xs = nullptr;
    *ys = nullptr;
    throw CICException(QStringLiteral("Insufficient memory in GetXYByStep."));
}

void CICGeomLine::Reverse(int) {}

std::unique_ptr<CICGeomLine> CICGeomLine::CreateChord(double, double) const
{
    return nullptr;
}

// Compares classes, not coordinates, and is not symmetric: a base class object accepts a derived
// one, but not the other way round.
int CICGeomLine::IsEqual(const CObject* other) const
{
    return other && other->IsKindOf(GetRuntimeClass()) ? 1 : 0;
}

void CICGeomLine::MakePerpendicular(const CICGeomPoint*, CICGeomSegment*) const {}
void CICGeomLine::PointAtDistanceFrom(const CICGeomPoint*, double, CICGeomPoint*) const {}
void CICGeomLine::Scale(double, double, double, double) {}

// The base form has a single answer, so the index is ignored and the line touches at the foot of
// p, not at p itself.
void CICGeomLine::MakeTangent(const CICGeomPoint* p, CICGeomSegment* out, int) const
{
    MakeTangentAt(p, out);
}

void CICGeomLine::MakeTangentAt(const CICGeomPoint* p, CICGeomSegment* out) const
{
    double t = 0;
    Project(p, nullptr, &t);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetChordAt(t, &x1, &y1, &x2, &y2);
    out->x1 = x1;
    out->y1 = y1;
    // With F = (1, 2) and G = (1.5, 2) the second point becomes (51, 2).
    out->x2 = x1 + 100 * (x2 - x1);
    out->y2 = y1 + 100 * (y2 - y1);
    // The coordinates were written directly, so this must come after the last of them.
    out->RecalcLength();
    out->SetBounded(0);
}

void CICGeomLine::MakeOffsetCurve(double, double, CICGeomLine*, double, double) const {}
void CICGeomLine::MakeParallel(double, CICGeomLine*) const {}
void CICGeomLine::MakeParallelThrough(const CICGeomPoint*, CICGeomLine*) const {}

void CICGeomLine::DrawWhole(QPainter* dc, CICDrawVector* dv)
{
    // Unlike Draw, no pen is selected here; that is left to the caller or to DrawRange.
    if (!IsKindToDraw(dv, 1))
        return;
    DrawRange(dc, dv, m_dStart, m_dEnd);
}

void CICGeomLine::DrawRange(QPainter*, CICDrawVector*, double, double) {}

// The sum is not held to the range, so the result can lie past the end parameter.
double CICGeomLine::StepParam(double t, double step) const
{
    return t + step;
}

void CICGeomLine::CutByPoints(const CICGeomPoint*, const CICGeomPoint*) {}

void CICGeomLine::OrientByPoints(const CICGeomPoint* a, const CICGeomPoint* b)
{
    double ta = 0, tb = 0;
    Project(a, nullptr, &ta);
    Project(b, nullptr, &tb);
    // Equal parameters keep the direction; ta = 3 and tb = 1 reverse it.
    if (tb < ta)
        Reverse(1);
}

void CICGeomLine::CutByParams(double, double) {}

double CICGeomLine::SideOfPoint(const CICGeomPoint*) const
{
    return 0;
}

// Both comparisons are strict but against widened bounds, so from == to still accepts a t within
// the tolerance. With from 5 and to 2, t = 5.00005 passes through the second return. A NaN gives
// 0.
int CICGeomLine::IsParamInRange(double t, double from, double to) const
{
    if (from < to)
        return from - kGeomEqualEps < t && t < to + kGeomEqualEps ? 1 : 0;
    return to - kGeomEqualEps < t && t < from + kGeomEqualEps ? 1 : 0;
}

void CICGeomLine::GetStartPoint(CICGeomPoint* out) const
{
    GetPointAt(m_dStart, &out->x, &out->y);
}

void CICGeomLine::GetEndPoint(CICGeomPoint* out) const
{
    GetPointAt(m_dEnd, &out->x, &out->y);
}

void CICGeomLine::Extend(int, double, CICGeomPoint*) {}

double CICGeomLine::GetLength(double, double) const
{
    return 0;
}

// A kind that does not override this leaves foot and t alone; OrientByPoints and MakeTangentAt
// then go on with the 0 they started from.
void CICGeomLine::Project(const CICGeomPoint*, CICGeomPoint*, double*) const {}

double CICGeomLine::GetParamStep() const
{
    return 1;
}

double CICGeomLine::GetNearParamStep() const
{
    return GetParamStep();
}

void CICGeomLine::GetPointAt(double, double*, double*) const {}

// The middle is halfway in parameter, not in length: a range of 2 to 6 gives t = 4.
void CICGeomLine::GetMiddle(double* x, double* y, double* angle, double addAngle) const
{
    GetPointAndAngle(m_dStart + (m_dEnd - m_dStart) / 2, x, y, angle, addAngle);
}

void CICGeomLine::GetPointAndAngle(double t, double* x, double* y, double* angle, double addAngle) const
{
    // When either pointer is null, neither coordinate is written; the angle is independent of
    // them.
    if (x && y)
        GetPointAt(t, x, y);
    if (angle)
        *angle = GetTangentAngle(t) + addAngle;
}

// The order of start and end is not checked, so a range may run backwards.
void CICGeomLine::SetEndParam(double t)
{
    m_dEnd = t;
}

void CICGeomLine::SetStartParam(double t)
{
    m_dStart = t;
}

void CICGeomLine::GetPoint(double t, CICGeomPoint* out) const
{
    GetPointAt(t, &out->x, &out->y);
}

void CICGeomLine::ProjectXY(double x, double y, CICGeomPoint* foot, double* t) const
{
    const CICGeomPoint p(x, y);
    Project(&p, foot, t);
}

void CICGeomLine::GetChordAt(double t, double* x1, double* y1, double* x2, double* y2) const
{
    GetPointAt(t, x1, y1);
    // At the end parameter this point lies half a step beyond the range, so GetPointAt has to
    // accept such values.
    GetPointAt(t + GetParamStep() / 2, x2, y2);
}

// A forward difference whose length depends on the parameter step; callers that need length 1 use
// GetUnitTangent.
void CICGeomLine::GetTangentVector(double t, double* dx, double* dy) const
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetChordAt(t, &x1, &y1, &x2, &y2);
    *dx = x2 - x1;
    *dy = y2 - y1;
}

// Turns the tangent by a quarter: travel along (1, 0) gives (0, -1).
void CICGeomLine::GetNormalVector(double t, double* nx, double* ny) const
{
    double dx = 0, dy = 0;
    GetTangentVector(t, &dx, &dy);
    *nx = dy;
    *ny = -dx;
}

namespace {

// Works in place: (3, 4) has length 5 and becomes (0.6, 0.8). The early return also prevents a
// division by zero.
void Normalise(double* vx, double* vy)
{
    const double length = std::sqrt(*vx * *vx + *vy * *vy);
    if (length < kGeomEqualEps)
        return;
    *vx /= length;
    *vy /= length;
}

} // namespace

void CICGeomLine::GetUnitTangent(double t, double* dx, double* dy) const
{
    GetTangentVector(t, dx, dy);
    Normalise(dx, dy);
}

void CICGeomLine::GetUnitNormal(double t, double* nx, double* ny) const
{
    GetNormalVector(t, nx, ny);
    Normalise(nx, ny);
}

double CICGeomLine::GetTangentAngle(double t) const
{
    double dx = 0, dy = 0;
    GetTangentVector(t, &dx, &dy);
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 0.00001)
        return 0;
    // Rounding can put the quotient just outside -1 to 1, where a plain acos has no result. The
    // arc cosine covers only 0 to pi, so the sign of dy picks the half: (0, -2) gives -pi/2.
    const double angle = SafeAcos(dx / length);
    return dy < 0 ? -angle : angle;
}

double CICGeomLine::GetLengthBetweenPoints(const CICGeomPoint* a, const CICGeomPoint* b, double* ta,
                                           double* tb) const
{
    // The lambda is the plane's test for coincident points; the algorithm itself is a template
    // that CICGeomLine3d uses too.
    return LineLengthBetweenPoints(*this, a, b, ta, tb, [](const CICGeomPoint& p, const CICGeomPoint& q) {
        return ManhattanDistance2d(p.x, p.y, q.x, q.y) < kGeomEqualEps;
    });
}

void CICGeomLine::ExtendTowardPoint(const CICGeomPoint* p, double length, CICGeomPoint* newEnd)
{
    ExtendLineTowardPoint(*this, p, length, newEnd);
}

void CICGeomLine::PointAlongNormal(const CICGeomPoint& p, double d, CICGeomPoint* out) const
{
    CICGeomSegment normal;
    MakePerpendicular(&p, &normal);
    // The perpendicular passes through p, so the foot of p on it is p itself and d is measured
    // from there. Its sign follows the direction MakePerpendicular gave the segment.
    normal.PointAtDistanceFrom(&p, d, out);
}
