/*
 * Keeps a plane as an origin and two axis points and converts between space and the plane's (u,
 * v). SetByPoints builds the frame; Evaluate goes from (u, v) to space and Project goes back,
 * which works only while the axes stay perpendicular. GetSquare supplies the same four corners to
 * drawing and to picking, so what is hit is what is seen. IntersectPlanes derives a line from both
 * frames and trims it by polygon crossings, which travel from space to (u, v) and back to a
 * parameter of that line.
 */
#include "geometry/geomplane.h"

#include "geometry/geombounds.h"
#include "geometry/drawgl.h"
#include "geometry/exception.h"
#include "geometry/geomline3d.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "geometry/transform3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

KV_IMPLEMENT_SERIAL(CICGeomSurfacePlane, CICGeomSurface, 1)

namespace {

// Shorter axis vectors give no offset from the origin.
constexpr double kPlaneMinAxis = 1.0;

// start + (end - start) / |end - start|, or start when the vector is
// shorter than kPlaneMinAxis.
CICGeomPoint3d UnitFrom(const CICGeomPoint3d& start, double dx, double dy, double dz)
{
    // The vector (3, 4, 0) has length 5, so the result is start + (0.6, 0.8, 0).
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len < kPlaneMinAxis)
        return start;
    return CICGeomPoint3d(start.x + dx / len, start.y + dy / len, start.z + dz / len);
}

// The fraction of p along origin->axis (0 for an axis shorter than the
// solver epsilon).
double AxisFraction(const CICGeomPoint3d& p, const CICGeomPoint3d& origin, const CICGeomPoint3d& axis)
{
    // Dot product over squared axis length, so the result counts axis lengths and stays right for
    // an axis that is not of unit length. With the origin at zero, axis (2, 0, 0) and p (6, 1, 0)
    // it gives 12 / 4 = 3, and Evaluate's 3 * 2 returns to x = 6.
    const double dx = axis.x - origin.x, dy = axis.y - origin.y, dz = axis.z - origin.z;
    const double h = dx * dx + dy * dy + dz * dz;
    if (h < kGeomSolverEps)
        return 0.0;
    return ((p.x - origin.x) * dx + (p.y - origin.y) * dy + (p.z - origin.z) * dz) / h;
}

} // namespace

CICGeomSurfacePlane::CICGeomSurfacePlane()
{
    m_nU = 2;
    m_nV = 2;
}

void CICGeomSurfacePlane::Serialize(CArchive& ar)
{
    CICGeomSurface::Serialize(ar);
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar << m_dSize;
        m_origin.Serialize(ar);
        m_uPoint.Serialize(ar);
        m_vPoint.Serialize(ar);
        return;
    }
    // A load that fails half-way leaves the plane as it was.
    double size = 0;
    // The members are written only after the last read. The points check their own coordinates
    // when they load, so only the size needs a check here.
    CICGeomPoint3d origin, uPoint, vPoint;
    ar >> size;
    RequireFinite({size});
    origin.Serialize(ar);
    uPoint.Serialize(ar);
    vPoint.Serialize(ar);
    m_dSize = size;
    m_origin = origin;
    m_uPoint = uPoint;
    m_vPoint = vPoint;
}

void CICGeomSurfacePlane::CopyFrom(const CICGeomObject* other)
{
    // Null and objects of another class both end in the throw, before any field of this plane has
    // changed.
    const auto* plane = dynamic_cast<const CICGeomSurfacePlane*>(other);
    if (!plane)
        throw CInvalidArgException();
    CopyGridFrom(plane);
    m_origin = plane->m_origin;
    m_uPoint = plane->m_uPoint;
    m_vPoint = plane->m_vPoint;
    m_dSize = plane->m_dSize;
}

// Drops a perpendicular from p3 onto the line p1 p2 and takes the vector from its foot to p3 as
// the v direction. For p1 (0, 0, 0), p2 (10, 0, 0), p3 (3, 5, 0): f = 30 / 100 = 0.3, the foot is
// (3, 0, 0), the vector is (0, 5, 0) and the v point becomes (0, 1, 0).
void CICGeomSurfacePlane::SetByPoints(const CICGeomPoint3d* p1, const CICGeomPoint3d* p2, const CICGeomPoint3d* p3)
{
    const double ux = p2->x - p1->x, uy = p2->y - p1->y, uz = p2->z - p1->z;
    const CICGeomPoint3d uPoint = UnitFrom(*p1, ux, uy, uz);
    // Foot q of p3 on the line p1 p2.
    const double h = ux * ux + uy * uy + uz * uz;
    const double f =
        h < kGeomSolverEps ? 0.0 : ((p3->x - p1->x) * ux + (p3->y - p1->y) * uy + (p3->z - p1->z) * uz) / h;
    const double wx = p3->x - (p1->x + f * ux);
    const double wy = p3->y - (p1->y + f * uy);
    const double wz = p3->z - (p1->z + f * uz);
    if (std::sqrt(wx * wx + wy * wy + wz * wz) < kGeomEqualEps)
        ThrowGeomError(IDS_GEOM_POINTS_ON_ONE_LINE);
    // The frame is first written here, after the only explicit throw, so a rejected triple leaves
    // the old frame whole.
    m_origin = *p1;
    m_uPoint = uPoint;
    m_vPoint = UnitFrom(*p1, wx, wy, wz);
}

void CICGeomSurfacePlane::Evaluate(CICGeomPoint3d* out, double u, double v) const
{
    GetXYZAt(&out->x, &out->y, &out->z, u, v);
}

// The axes are stored as points, so the origin has to be subtracted to get a direction. With
// origin (1, 1, 0), u point (2, 1, 0) and v point (1, 2, 0), the parameters (3, 4) give (4, 5, 0).
void CICGeomSurfacePlane::GetXYZAt(double* x, double* y, double* z, double u, double v) const
{
    *x = m_origin.x + (m_uPoint.x - m_origin.x) * u + (m_vPoint.x - m_origin.x) * v;
    *y = m_origin.y + (m_uPoint.y - m_origin.y) * u + (m_vPoint.y - m_origin.y) * v;
    *z = m_origin.z + (m_uPoint.z - m_origin.z) * u + (m_vPoint.z - m_origin.z) * v;
}

// Each coordinate is found on its own axis without regard to the other, which gives the foot only
// for perpendicular axes.
void CICGeomSurfacePlane::Project(const CICGeomPoint3d* p, CICGeomPoint3d* out, double* u, double* v) const
{
    const double pu = AxisFraction(*p, m_origin, m_uPoint);
    const double pv = AxisFraction(*p, m_origin, m_vPoint);
    if (u)
        *u = pu;
    if (v)
        *v = pv;
    if (out)
        Evaluate(out, pu, pv);
}

// The axis points move with the origin, so the directions turn along with it. m_dSize is left
// alone: it counts axis lengths, and a transform that stretches the axes stretches the drawn
// square too.
void CICGeomSurfacePlane::Transform3d(const CICTransform3d* t)
{
    t->TransformPoint(&m_origin);
    t->TransformPoint(&m_uPoint);
    t->TransformPoint(&m_vPoint);
}

void CICGeomSurfacePlane::GetSquare(double u[4], double v[4]) const
{
    // A default point is the world origin. For a plane with origin (5, 0, 2), axes along x and y
    // and size 10, its foot is (u, v) = (-5, 0), so u runs from -10 to 0 and v from -5 to 5.
    const CICGeomPoint3d worldOrigin;
    double uc = 0, vc = 0;
    Project(&worldOrigin, nullptr, &uc, &vc);
    const double h = m_dSize / 2;
    // The corners follow the outline round. The line loop and the side loop in ScreenDistance join
    // neighbours, so another order would draw and pick diagonals.
    u[0] = uc - h, v[0] = vc - h;
    u[1] = uc - h, v[1] = vc + h;
    u[2] = uc + h, v[2] = vc + h;
    u[3] = uc + h, v[3] = vc - h;
}

void CICGeomSurfacePlane::DrawGlSurface(CICDrawVector* view)
{
    CICDrawGl* gl = GetDrawGl(view);
    if (!gl)
        return;
    double u[4], v[4];
    GetSquare(u, v);
    // A line loop closes itself, so the first corner is not sent again.
    gl->GlBegin(CICDrawGl::GlLineLoop);
    for (int k = 0; k < 4; ++k) {
        double x = 0, y = 0, z = 0;
        GetXYZAt(&x, &y, &z, u[k], v[k]);
        gl->GlVertex(x, y, z);
    }
    gl->GlEnd();
}

// Projects the four corners to the window and measures to the sides there. When it returns
// kPickStart, nearest is not written.
double CICGeomSurfacePlane::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                           CICDrawVector* view) const
{
    const CICDrawGl* gl = GetDrawGl(view);
    if (!gl)
        return kPickStart;
    double u[4], v[4], wx[4], wy[4];
    GetSquare(u, v);
    for (int k = 0; k < 4; ++k) {
        double x = 0, y = 0, z = 0, wz = 0;
        GetXYZAt(&x, &y, &z, u[k], v[k]);
        // A corner the view cannot place: the plane is missed.
        if (!gl->GlProject(x, y, z, &wx[k], &wy[k], &wz))
            return kPickStart;
    }
    double result = 0, nx = 0, ny = 0;
    for (int k = 0; k < 4; ++k) {
        // The index wraps, so the fourth side runs from corner 3 back to corner 0.
        const int e = (k + 1) % 4;
        double px = 0, py = 0;
        NearestOnWindowSegment(screenPoint->x, screenPoint->y, wx[k], wy[k], wx[e], wy[e], true, 0, &px, &py);
        const double dist = Distance2dPlain(screenPoint->x, screenPoint->y, px, py);
        if (k == 0 || dist < result) {
            result = dist;
            nx = px;
            ny = py;
        }
    }
    if (nearest) {
        nearest->x = nx;
        nearest->y = ny;
    }
    return result;
}

namespace {

CICGeomPoint3d Cross(const CICGeomPoint3d& o, const CICGeomPoint3d& a, const CICGeomPoint3d& b)
{
    // With o at zero this is the plain cross product of a and b, as used for the line direction in
    // IntersectPlanes.
    const double ax = a.x - o.x, ay = a.y - o.y, az = a.z - o.z;
    const double bx = b.x - o.x, by = b.y - o.y, bz = b.z - o.z;
    return CICGeomPoint3d(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

// Parameters on line of the crossings of the polygon (in plane's (u, v))
// with the line's image in that plane; none unless at least two.
std::vector<double> PolygonCrossings(const CICGeomSurfacePlane& plane, const CICGeomSegment3d& line,
                                     const CICGeomPoint* polygon, int count)
{
    std::vector<double> params;
    if (!polygon)
        return params;
    CICGeomPoint3d e = line.GetP1(), f = line.GetP2();
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    plane.Project(&e, nullptr, &u1, &v1);
    plane.Project(&f, nullptr, &u2, &v2);
    // Reads polygon[k + 1], hence the need for count + 1 points with the first repeated at the
    // end.
    for (int k = 0; k < count; ++k) {
        const CICGeomPoint& a = polygon[k];
        const CICGeomPoint& b = polygon[k + 1];
        double tl = 0, te = 0;
        if (IntersectSegments(kGeomClipEps, u1, v1, u2, v2, a.x, a.y, b.x, b.y, &tl, &te, nullptr, nullptr) == -1)
            continue;
        // Only the edge limits the crossing; tl may lie anywhere, as the line counts as unbounded
        // here. Both edge ends are included, so a corner can be reported by two edges, which does
        // not disturb the later minimum and maximum.
        if (te < 0 || te > 1)
            continue;
        // tl belongs to the projected image. Going back to space and onto the line gives the
        // line's own parameter, so values found in the two planes can be compared.
        CICGeomPoint3d q;
        plane.Evaluate(&q, u1 + tl * (u2 - u1), v1 + tl * (v2 - v1));
        double t = 0;
        line.Project(&q, nullptr, &t);
        params.push_back(t);
    }
    if (params.size() < 2)
        params.clear();
    return params;
}

} // namespace

std::unique_ptr<CICGeomSegment3d> CICGeomSurfacePlane::IntersectPlanes(const CICGeomSurfacePlane* other,
                                                                       const CICGeomPoint* polygon1, int count1,
                                                                       const CICGeomPoint* polygon2, int count2,
                                                                       bool unionOfPolygons) const
{
    // A common point is sought by meeting the other plane with each of this plane's axes; one hit
    // is enough.
    const CICGeomSegment3d uAxis(m_origin, m_uPoint), vAxis(m_origin, m_vPoint);
    CICGeomPoint3d p1, p2;
    double t1 = 0, t2 = 0;
    const int n1 = uAxis.IntersectPlane(other->m_origin, other->m_uPoint, other->m_vPoint, &p1, &t1, 0, 1);
    const int n2 = vAxis.IntersectPlane(other->m_origin, other->m_uPoint, other->m_vPoint, &p2, &t2, 0, 1);
    if (n1 != 1 && n2 != 1)
        return nullptr;
    // With two hits the one with the smaller absolute parameter wins: t1 = 2 and t2 = -500 take
    // p1. An axis nearly parallel to the other plane meets it far away, where rounding weighs
    // more.
    const CICGeomPoint3d e = n1 != 1 ? p2 : n2 != 1 ? p1 : std::fabs(t2) > std::fabs(t1) ? p1 : p2;
    const CICGeomPoint3d nA = Cross(m_origin, m_uPoint, m_vPoint);
    const CICGeomPoint3d nB = Cross(other->m_origin, other->m_uPoint, other->m_vPoint);
    const CICGeomPoint3d zero;
    // Perpendicular to both normals, hence lying in both planes. For unit perpendicular axes its
    // length is the sine of the angle between the planes: at 30 degrees and size 200 the line is
    // 100 long.
    const CICGeomPoint3d dir = Cross(zero, nA, nB);
    const double size = other->m_dSize;
    auto line = std::make_unique<CICGeomSegment3d>(
        e, CICGeomPoint3d(e.x + size * dir.x, e.y + size * dir.y, e.z + size * dir.z));
    if (!polygon1 && !polygon2)
        return line;
    const std::vector<double> params1 = PolygonCrossings(*other, *line, polygon1, count1);
    const std::vector<double> params2 = PolygonCrossings(*this, *line, polygon2, count2);
    // PolygonCrossings returns either nothing or at least two values, so this holds only when both
    // lists are empty.
    if (params1.size() + params2.size() < 2)
        return nullptr;
    auto lowest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    auto highest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    double lo = 0, hi = 0;
    // Crossings {10, 40} and {30, 70} give 10 to 70 for the union and 30 to 40 for the common
    // part. The union keeps a gap between the polygons: {0, 10} and {50, 60} give 0 to 60, where
    // the common part has lo 50 above hi 10 and returns null.
    if (unionOfPolygons) {
        std::vector<double> all = params1;
        all.insert(all.end(), params2.begin(), params2.end());
        lo = lowest(all);
        hi = highest(all);
    } else {
        if (params1.empty() || params2.empty())
            return nullptr;
        lo = std::max(lowest(params1), lowest(params2));
        hi = std::min(highest(params1), highest(params2));
        if (lo > hi)
            return nullptr;
    }
    line->CutByParams3d(lo, hi);
    return line;
}
