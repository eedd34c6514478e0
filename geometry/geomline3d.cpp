/*
 * Works out lengths, nearest points and plane crossings of space curves by sampling GetPoint3d,
 * which forwards to the overridable GetPointAt. Results are therefore as fine as the parameter
 * step, and a kind with an exact formula can override the virtual methods. Sampling may evaluate
 * the curve a little beyond its end parameter, so point functions must accept that. The two free
 * functions at the end work in window coordinates and use no line state.
 */
#include "geometry/geomline3d.h"

#include "geometry/geombounds.h"
#include "geometry/drawgl.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment3d.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "geometry/drawvector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

KV_IMPLEMENT_SERIAL(CICGeomLine3d, CICGeomObject, 1)

namespace {

// Sample counts are bounded so that an absurd range cannot hang.
constexpr long long kMaxSamples = 10000000;

// Calls f(t) for t = start, start + step, ... while t < end + step.
template <class F>
void ForEachSample(double start, double end, double step, F f)
{
    for (long long i = 0; i < kMaxSamples; ++i) {
        // Computed from i instead of by repeated addition, so rounding errors do not build up over
        // many steps.
        const double t = start + double(i) * step;
        // The last sample can pass the end by less than a step: 0 to 2.5 with step 1 visits 0, 1,
        // 2 and 3. Written as a negation, the test also stops on NaN. A range running backwards by
        // a step or more gets no samples.
        if (!(t < end + step))
            break;
        f(t);
    }
}

} // namespace

void CICGeomLine3d::Serialize(CArchive& ar)
{
    // As in the plane class, the order of these calls fixes the archive layout.
    CICGeomObject::Serialize(ar);
    SerializeGeomVersion(ar);
    SerializeFinitePair(ar, m_dStart, m_dEnd);
}

void CICGeomLine3d::CopyFrom(const CICGeomObject* other)
{
    const auto* line = dynamic_cast<const CICGeomLine3d*>(other);
    // A null or an object of another kind changes nothing, not even the colour.
    if (!line)
        return;
    m_pColour = line->m_pColour;
    m_dStart = line->m_dStart;
    m_dEnd = line->m_dEnd;
}

void CICGeomLine3d::DrawGl(CICDrawVector* dv)
{
    if (!IsKindToDraw(dv, 1))
        return;
    CICDrawGl* gl = GetDrawGl(dv);
    if (!gl)
        return;
    // The pen comes first because OpenGL state applies to the vertices issued after it.
    gl->SetGlPen(1, m_pColour);
    EmitGlVertices(dv);
}

// Replaces the curve by chords one parameter unit long and cuts each with the plane given by three
// points. Returns the number of distinct crossings kept, at most maxCount.
int CICGeomLine3d::IntersectPlane(const CICGeomPoint3d& origin, const CICGeomPoint3d& uPoint,
                                  const CICGeomPoint3d& vPoint, CICGeomPoint3d* points, double* t, int withinRange,
                                  int maxCount) const
{
    int count = 0;
    std::vector<CICGeomPoint3d> hits;
    ForEachSample(m_dStart, m_dEnd, 1.0, [&](double s) {
        // This ends only the current sample; the remaining ones are still visited but do nothing,
        // which keeps the writes below inside the caller's arrays.
        if (count >= maxCount)
            return;
        CICGeomPoint3d a, b;
        GetPoint3d(s, &a);
        GetPoint3d(s + 1, &b);
        CICGeomSegment3d chord(a, b);
        CICGeomPoint3d hit;
        double tc = 0;
        if (!chord.IntersectPlane(origin, uPoint, vPoint, &hit, &tc, 1, 1))
            return;
        const double length = chord.GetEndParam();
        // Turns the distance along the chord into a curve parameter: s = 3, tc = 1 and a chord of
        // length 4 give 3.25. A chord without length keeps s.
        const double param = s + (length > 0 ? tc / length : 0);
        // For a range of 0 to 2 the last chord runs from 2 to 3, so a hit can lie past the end; it
        // is dropped only when withinRange is set.
        if (withinRange && !IsParamInRange(param, m_dStart, m_dEnd))
            return;
        // A crossing at the joint of two chords is found by both, so the second is skipped. A
        // curve returning to the same spot is likewise reported once, with its first parameter.
        for (const CICGeomPoint3d& h : hits) {
            if (h.DistanceTo(hit) < kGeomEqualEps)
                return;
        }
        hits.push_back(hit);
        // Either array may be null; the crossing is counted all the same.
        if (points)
            points[count] = hit;
        if (t)
            t[count] = param;
        ++count;
    });
    return count;
}

void CICGeomLine3d::Transform3d(const CICTransform3d*) {}
void CICGeomLine3d::PointAtDistanceFrom(const CICGeomPoint3d*, double, CICGeomPoint3d*) const {}
void CICGeomLine3d::Extend(int, double, CICGeomPoint3d*) {}
void CICGeomLine3d::GetPointAt(double, double*, double*, double*) const {}

double CICGeomLine3d::ScreenDistance(const CICGeomPoint*, CICGeomPoint*, CICDrawVector*) const
{
    return 1;
}

void CICGeomLine3d::EmitGlVertices(CICDrawVector*) {}

void CICGeomLine3d::SetEndParam(double t)
{
    m_dEnd = t;
}

void CICGeomLine3d::SetStartParam(double t)
{
    m_dStart = t;
}

void CICGeomLine3d::Project(const CICGeomPoint3d* p, CICGeomPoint3d* foot, double* t) const
{
    ProjectBySamples(p, m_dStart, m_dEnd, 1.0, foot, t);
}

// The answer is the nearest sample itself, without refinement between samples, so its parameter
// can exceed to by less than a step. Of equally near samples the first wins.
void CICGeomLine3d::ProjectBySamples(const CICGeomPoint3d* p, double from, double to, double step,
                                     CICGeomPoint3d* foot, double* t) const
{
    bool any = false;
    double best = 0, bestT = 0;
    CICGeomPoint3d bestPoint;
    ForEachSample(from, to, step, [&](double s) {
        CICGeomPoint3d q;
        GetPoint3d(s, &q);
        const double d = p->DistanceTo(q);
        if (!any || d < best) {
            any = true;
            best = d;
            bestT = s;
            bestPoint = q;
        }
    });
    // Without a single sample both outputs keep the caller's values.
    if (!any)
        return;
    if (foot)
        *foot = bestPoint;
    if (t)
        *t = bestT;
}

// Sums chords over the range, taken in either order, so the result is never negative. The span is
// rounded to the number of chords: 1 to 3.6 is 2.6 units and gives three; under half a unit still
// gives one.
double CICGeomLine3d::GetLength(double t1, double t2) const
{
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    const double steps = std::floor(hi - lo + 0.5);
    // A range that is no finite number has no length to sum.
    if (std::isnan(steps) || std::isinf(hi - lo))
        return 0;
    // The limit is compared as a double before the cast, since converting a value too large for
    // int is undefined.
    const int n = steps >= 1 ? (steps < kMaxLineSamples ? int(steps) : kMaxLineSamples) : 1;
    double length = 0;
    CICGeomPoint3d a;
    GetPoint3d(lo, &a);
    for (int i = 1; i <= n; ++i) {
        CICGeomPoint3d b;
        // Dividing the whole range by n makes the last point land on hi, so no remainder is lost.
        GetPoint3d(lo + i * (hi - lo) / n, &b);
        length += a.DistanceTo(b);
        a = b;
    }
    return length;
}

void CICGeomLine3d::GetStartPoint(CICGeomPoint3d*) const {}
void CICGeomLine3d::GetEndPoint(CICGeomPoint3d*) const {}

double CICGeomLine3d::DistanceToPoint(const CICGeomPoint3d*) const
{
    return 0;
}

int CICGeomLine3d::IsEqual(const CObject* other) const
{
    return other && other->IsKindOf(GetRuntimeClass()) ? 1 : 0;
}

std::unique_ptr<CICGeomLine3d> CICGeomLine3d::CreateChord(double, double) const
{
    return nullptr;
}

void CICGeomLine3d::CutByPoints(const CICGeomPoint3d*, const CICGeomPoint3d*) {}

// The tolerance keeps IntersectPlane from losing a hit that rounding has put just outside the
// range.
int CICGeomLine3d::IsParamInRange(double t, double from, double to)
{
    if (from < to)
        return from - kGeomEqualEps < t && t < to + kGeomEqualEps ? 1 : 0;
    return to - kGeomEqualEps < t && t < from + kGeomEqualEps ? 1 : 0;
}

void CICGeomLine3d::GetPoint3d(double t, CICGeomPoint3d* out) const
{
    GetPointAt(t, &out->x, &out->y, &out->z);
}

double CICGeomLine3d::GetDistanceTo(const CICGeomPoint3d* p) const
{
    // Starting from p itself gives distance 0 when Project writes no foot.
    CICGeomPoint3d foot = *p;
    Project(p, &foot, nullptr);
    return p->DistanceTo(foot);
}

double CICGeomLine3d::GetLengthBetweenPoints(const CICGeomPoint3d* a, const CICGeomPoint3d* b, double* ta,
                                             double* tb) const
{
    return LineLengthBetweenPoints(*this, a, b, ta, tb, [](const CICGeomPoint3d& p, const CICGeomPoint3d& q) {
        return ManhattanDistance3d(p.x, p.y, p.z, q.x, q.y, q.z) < kGeomEqualEps;
    });
}

void CICGeomLine3d::ExtendTowardPoint(const CICGeomPoint3d* p, double length, CICGeomPoint3d* newEnd)
{
    ExtendLineTowardPoint(*this, p, length, newEnd);
}

// The displacement over half a parameter unit, not a unit vector: a line moving (2, 0, 0) per unit
// gives (1, 0, 0).
void CICGeomLine3d::GetTangentVector3d(double t, double* dx, double* dy, double* dz) const
{
    CICGeomPoint3d a, b;
    GetPoint3d(t, &a);
    GetPoint3d(t + 0.5, &b);
    *dx = b.x - a.x;
    *dy = b.y - a.y;
    *dz = b.z - a.z;
}

bool ProjectToWindow(CICDrawVector* dv, double x, double y, double z, double* wx, double* wy, double* wz)
{
    const CICDrawGl* gl = GetDrawGl(dv);
    // Without a GL drawing the result is false and the outputs are not touched.
    return gl && gl->GlProject(x, y, z, wx, wy, wz);
}

void NearestOnWindowSegment(double sx, double sy, double ax, double ay, double bx, double by, bool clamp,
                            int nearerBy, double* px, double* py)
{
    const double dx = bx - ax, dy = by - ay;
    const double h = dx * dx + dy * dy;
    // The fraction of the way from a to b where the foot falls: a (0, 0), b (10, 0) and s (4, 3)
    // give 0.4, hence (4, 0). When the ends nearly coincide, 0 selects a and avoids dividing by
    // almost nothing.
    const double f = h < kGeomSolverEps ? 0 : ((sx - ax) * dx + (sy - ay) * dy) / h;
    if (clamp && (f < 0 || f > 1)) {
        auto measure = [&](double x, double y) {
            return nearerBy == 1 ? ManhattanDistance2d(sx, sy, x, y) : Distance2dPlain(sx, sy, x, y);
        };
        // The ends are measured because the sign of f does not settle it for the Manhattan
        // distance: with a (0, 0), b (10, 9) and s (10, -12), f is negative, yet a is 22 away and
        // b 21. A tie goes to b.
        const bool first = measure(ax, ay) < measure(bx, by);
        *px = first ? ax : bx;
        *py = first ? ay : by;
        return;
    }
    *px = ax + f * dx;
    *py = ay + f * dy;
}
