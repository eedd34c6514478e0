/*
 * Carries a straight line in space as two points plus a cached inverse length and an end
 * parameter. The two cached values are derived from the points by RecalcLength3d, so code that
 * changes a point has to run it before parameters are used again. GetPointAt turns a parameter
 * into a point and Project turns a point into a parameter; cutting, chords, lengths, distances and
 * plane crossings are built on these two directions. Loading and transforming set the points first
 * and recalculate last.
 */
#include "geometry/geomsegment3d.h"

#include "geometry/geombounds.h"
#include "geometry/drawgl.h"
#include "geometry/geompoint.h"
#include "geometry/helpers.h"
#include "geometry/planarmath.h"
#include "geometry/transform3d.h"
#include "platform/strings.h"

#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomSegment3d, CICGeomLine3d, 1)

namespace {

// Version 1 did not store the z of P2.
constexpr uint16_t kSegment3dVersion = 2;

} // namespace

CICGeomSegment3d::CICGeomSegment3d(const CICGeomPoint3d& p1, const CICGeomPoint3d& p2) : m_p2(p2), m_p1(p1)
{
    RecalcLength3d();
}

void CICGeomSegment3d::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CICGeomLine3d::Serialize(ar);
        ar << kSegment3dVersion << m_bBounded1 << m_bBounded2 << m_p1.x << m_p1.y << m_p1.z << m_p2.x << m_p2.y
           << m_p2.z;
        return;
    }
    // The fields are read into locals in the order they were written, and the members are assigned
    // only after RequireFinite has returned.
    LoadKeepingParams([&] {
        CICGeomLine3d::Serialize(ar);
        uint16_t version = 0;
        int32_t b1 = 0, b2 = 0;
        CICGeomPoint3d p1, p2;
        ar >> version >> b1 >> b2 >> p1.x >> p1.y >> p1.z >> p2.x >> p2.y;
        // A version 1 record ends at P2.y, so reading on would consume bytes that belong to
        // whatever follows in the archive.
        if (version >= kSegment3dVersion)
            ar >> p2.z;
        RequireFinite({p1.x, p1.y, p1.z, p2.x, p2.y, p2.z});
        m_bBounded1 = b1;
        m_bBounded2 = b2;
        m_p1 = p1;
        m_p2 = p2;
    });
    // The length comes from the loaded points, not from the archive, because the inverse length is
    // not stored.
    RecalcLength3d();
}

QString CICGeomSegment3d::GetDescription() const
{
    return kv::Sprintf(QStringLiteral("x1=%6.2lf y1=%6.2lf z1=%6.2lf x2=%6.2lf y2=%6.2lf z2=%6.2lf"), m_p1.x, m_p1.y,
                       m_p1.z, m_p2.x, m_p2.y, m_p2.z);
}

void CICGeomSegment3d::CopyFrom(const CICGeomObject* other)
{
    CICGeomLine3d::CopyFrom(other);
    // An object of another class gets no further than the base level copy, and the points, flags
    // and inverse length here stay as they were.
    const auto* s = dynamic_cast<const CICGeomSegment3d*>(other);
    if (!s)
        return;
    m_bBounded1 = s->m_bBounded1;
    m_bBounded2 = s->m_bBounded2;
    m_p2 = s->m_p2;
    m_p1 = s->m_p1;
    m_dInvLength = s->m_dInvLength;
}

int CICGeomSegment3d::IntersectPlaneUV(const CICGeomPoint3d& origin, const CICGeomPoint3d& uPoint,
                                       const CICGeomPoint3d& vPoint, CICGeomPoint3d* point, double* t, double* u,
                                       double* v, int withinRange) const
{
    // P1 + D t = O + A u + B v, solved for (t, u, v).
    const double k = m_dInvLength;
    // Scaling by the inverse length makes the direction a unit vector, so the solved t is a
    // distance from P1 and can be compared with the parameter range and passed to GetPoint3d.
    const double dx = (m_p2.x - m_p1.x) * k, dy = (m_p2.y - m_p1.y) * k, dz = (m_p2.z - m_p1.z) * k;
    const double a[9] = {dx, -(uPoint.x - origin.x), -(vPoint.x - origin.x),
                         dy, -(uPoint.y - origin.y), -(vPoint.y - origin.y),
                         dz, -(uPoint.z - origin.z), -(vPoint.z - origin.z)};
    const double r[3] = {m_p1.x - origin.x, m_p1.y - origin.y, m_p1.z - origin.z};
    double s[3] = {0, 0, 0};
    if (!SolveLinearSystem3(kGeomEqualEps, a, r, s, 3))
        return 0;
    if (t)
        *t = s[0];
    if (u)
        *u = s[1];
    if (v)
        *v = s[2];
    // The parameter and plane coordinates are already written at this point, so a crossing
    // rejected by range still reports them, while point is left untouched.
    if (withinRange && !IsParamInRange(s[0], m_dStart, m_dEnd))
        return 0;
    if (point)
        GetPoint3d(s[0], point);
    return 1;
}

int CICGeomSegment3d::IntersectPlane(const CICGeomPoint3d& origin, const CICGeomPoint3d& uPoint,
                                     const CICGeomPoint3d& vPoint, CICGeomPoint3d* points, double* t,
                                     int withinRange, int maxCount) const
{
    if (maxCount < 1)
        return 0;
    // A line that is not parallel crosses a plane once, so points needs room for one element only.
    return IntersectPlaneUV(origin, uPoint, vPoint, points, t, nullptr, nullptr, withinRange);
}

void CICGeomSegment3d::Transform3d(const CICTransform3d* m)
{
    m->TransformPoint(&m_p1);
    m->TransformPoint(&m_p2);
    // The transform may change the distance between the points, which would leave the old inverse
    // length and end parameter stale.
    RecalcLength3d();
}

void CICGeomSegment3d::PointAtDistanceFrom(const CICGeomPoint3d* p, double d, CICGeomPoint3d* out) const
{
    CICGeomPoint3d foot;
    Project(p, &foot, nullptr);
    const double length = m_p1.DistanceTo(m_p2);
    if (length < 1) {
        *out = foot;
        return;
    }
    // With P1 = (0,0,0), P2 = (10,0,0), p = (4,3,0) and d = 2 the foot is (4,0,0) and the result
    // (6,0,0). A negative d goes towards P1.
    out->x = foot.x + d * (m_p2.x - m_p1.x) / length;
    out->y = foot.y + d * (m_p2.y - m_p1.y) / length;
    out->z = foot.z + d * (m_p2.z - m_p1.z) / length;
}

void CICGeomSegment3d::Extend(int makeUnbounded, double length, CICGeomPoint3d* newEnd)
{
    if (makeUnbounded) {
        SetBounded(0);
    } else {
        // The sign picks the end: 5 pushes P2 forward by 5, -5 pushes P1 back by 5. The end point
        // is its own foot, so the step starts exactly there.
        CICGeomPoint3d& end = length > 0 ? m_p2 : m_p1;
        CICGeomPoint3d moved;
        PointAtDistanceFrom(&end, length, &moved);
        end = moved;
        if (newEnd)
            *newEnd = moved;
    }
    RecalcLength3d();
}

void CICGeomSegment3d::GetPointAt(double t, double* x, double* y, double* z) const
{
    // The fraction of the way from P1 to P2: at length 4 the inverse is 0.25, so t = 3 gives 0.75.
    // It is not clamped, so parameters outside the range extrapolate along the line.
    const double f = t * m_dInvLength;
    *x = m_p1.x + (m_p2.x - m_p1.x) * f;
    *y = m_p1.y + (m_p2.y - m_p1.y) * f;
    *z = m_p1.z + (m_p2.z - m_p1.z) * f;
}

double CICGeomSegment3d::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                        CICDrawVector* dv) const
{
    double ax = 0, ay = 0, bx = 0, by = 0, depth = 0;
    // Both points must project, for an unbounded line too; otherwise the result is kPickMiss and
    // nearest is not written.
    if (!ProjectToWindow(dv, m_p1.x, m_p1.y, m_p1.z, &ax, &ay, &depth)
        || !ProjectToWindow(dv, m_p2.x, m_p2.y, m_p2.z, &bx, &by, &depth))
        return kPickMiss;
    double px = 0, py = 0;
    NearestOnWindowSegment(screenPoint->x, screenPoint->y, ax, ay, bx, by, IsBounded() != 0, 0, &px, &py);
    if (nearest) {
        nearest->x = px;
        nearest->y = py;
    }
    return Distance2dPlain(screenPoint->x, screenPoint->y, px, py);
}

void CICGeomSegment3d::EmitGlVertices(CICDrawVector* dv)
{
    CICDrawGl* gl = GetDrawGl(dv);
    if (!gl)
        return;
    gl->GlBegin(CICDrawGl::GlLines);
    gl->GlVertex(m_p1.x, m_p1.y, m_p1.z);
    gl->GlVertex(m_p2.x, m_p2.y, m_p2.z);
    gl->GlEnd();
}

void CICGeomSegment3d::Project(const CICGeomPoint3d* p, CICGeomPoint3d* foot, double* t) const
{
    const double dx = m_p2.x - m_p1.x, dy = m_p2.y - m_p1.y, dz = m_p2.z - m_p1.z;
    const double h = dx * dx + dy * dy + dz * dz;
    // The dot product over the squared length gives the foot as a fraction of P1 -> P2. Nearly
    // coincident points would divide by almost zero, so they yield fraction 0 and the foot is P1.
    const double s = h < kGeomSolverEps ? 0 : ((p->x - m_p1.x) * dx + (p->y - m_p1.y) * dy + (p->z - m_p1.z) * dz) / h;
    if (foot) {
        foot->x = m_p1.x + s * dx;
        foot->y = m_p1.y + s * dy;
        foot->z = m_p1.z + s * dz;
    }
    // Converts the fraction to a distance: for P1 = (0,0,0), P2 = (4,0,0) and p = (3,5,0) the
    // fraction is 12/16 = 0.75 and t = 0.75 / 0.25 = 3.
    if (t)
        *t = s / m_dInvLength;
}

double CICGeomSegment3d::GetLength(double t1, double t2) const
{
    CICGeomPoint3d a, b;
    GetPoint3d(t1, &a);
    GetPoint3d(t2, &b);
    return a.DistanceTo(b);
}

void CICGeomSegment3d::GetStartPoint(CICGeomPoint3d* out) const
{
    *out = m_p1;
}

void CICGeomSegment3d::GetEndPoint(CICGeomPoint3d* out) const
{
    *out = m_p2;
}

double CICGeomSegment3d::DistanceToPoint(const CICGeomPoint3d* p) const
{
    CICGeomPoint3d foot;
    Project(p, &foot, nullptr);
    return p->DistanceTo(foot);
}

std::unique_ptr<CICGeomLine3d> CICGeomSegment3d::CreateChord(double t1, double t2) const
{
    CICGeomPoint3d a, b;
    GetPoint3d(t1, &a);
    GetPoint3d(t2, &b);
    // The chord is bounded and has its own parameter: cutting 2 to 5 gives an end parameter of 3.
    // With t1 greater than t2 it runs the opposite way.
    return std::make_unique<CICGeomSegment3d>(a, b);
}

void CICGeomSegment3d::CutByPoints(const CICGeomPoint3d* a, const CICGeomPoint3d* b)
{
    CICGeomPoint3d fa, fb;
    Project(a, &fa, nullptr);
    Project(b, &fb, nullptr);
    // Assigned only after both projections, since Project reads these points; a first foot falling
    // on P2 would otherwise leave no direction for the second.
    m_p1 = fa;
    m_p2 = fb;
    SetBounded(1);
    RecalcLength3d();
}

void CICGeomSegment3d::RecalcLength3d()
{
    SetSegmentParamRange(m_p1.DistanceTo(m_p2), m_dInvLength, m_dEnd);
}

void CICGeomSegment3d::SetStartPoint3d(const CICGeomPoint3d& p)
{
    m_p1 = p;
    // Until RecalcLength3d runs, the parameter acts as a fraction, so 0.5 gives the midpoint.
    m_dInvLength = 1;
}

void CICGeomSegment3d::CutByParams3d(double t1, double t2)
{
    CICGeomPoint3d a, b;
    GetPoint3d(t1, &a);
    GetPoint3d(t2, &b);
    // Both points are evaluated before P1 moves because parameters count from P1. On a segment
    // from x = 0 to 10 cut at 2 and 5, moving P1 first would put the second point at 2 + 8 * 0.5 =
    // 6 instead of 5.
    m_p1 = a;
    m_p2 = b;
    SetBounded(1);
    RecalcLength3d();
}
