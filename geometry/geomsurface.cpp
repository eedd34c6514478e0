/*
 * Gives parametric surfaces their shared behaviour: projecting a point onto the surface, walking
 * the u/v grid, and drawing or picking families of lines. Derived classes supply the geometry
 * through Evaluate, GetXYZAt and GetMeshParams, which have empty bodies here. Projection visits
 * the grid cells and measures against their corners, while drawing and picking both sample a line
 * with FamilyLine, so a picked line has the same points as the drawn one. The grid counts and the
 * start parameters must be set before any of this gives a useful result.
 */
#include "geometry/geomsurface.h"

#include "geometry/geompoint.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint3d.h"
#include "geometry/drawgl.h"
#include "geometry/planarmath.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomSurface, CICGeomObject, 1)

namespace {

double Dist3(const CICGeomPoint3d& a, const CICGeomPoint3d& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Fraction of p's foot along start->end (0 for an edge shorter than the
// solver epsilon) and the foot itself, not clamped.
double ProjectOnEdge(const CICGeomPoint3d& p, const CICGeomPoint3d& s, const CICGeomPoint3d& e, CICGeomPoint3d& foot)
{
    const double dx = e.x - s.x, dy = e.y - s.y, dz = e.z - s.z;
    const double h = dx * dx + dy * dy + dz * dz;
    // h is the squared edge length, and that is what the epsilon is compared with, which keeps the
    // division away from zero. Edge (0,0,0) to (4,0,0) with p = (1,3,0) gives h = 16, f = 4 / 16 =
    // 0.25 and foot (1,0,0).
    const double f = h < kGeomSolverEps ? 0.0 : ((p.x - s.x) * dx + (p.y - s.y) * dy + (p.z - s.z) * dz) / h;
    foot.x = s.x + f * dx;
    foot.y = s.y + f * dy;
    foot.z = s.z + f * dz;
    return f;
}

// Both ends count as inside, so a foot exactly on a corner is accepted.
bool InUnit(double f)
{
    return f >= 0.0 && f <= 1.0;
}

} // namespace

void CICGeomSurface::Serialize(CArchive& ar)
{
    CICGeomObject::Serialize(ar);
}

void CICGeomSurface::DrawGl(CICDrawVector* dv)
{
    if (!IsKindToDraw(dv, 1))
        return;
    if (CICDrawGl* gl = GetDrawGl(dv))
        gl->SetGlPen(1, m_pColour);
    DrawGlSurface(dv);
}

// Splits each grid cell into two flat triangles, keeps the parameters of the nearest candidate
// point, and evaluates the surface there. The start corner seeds the search, so a grid without
// cells still yields a result. u and v may be null.
void CICGeomSurface::Project(const CICGeomPoint3d* p, CICGeomPoint3d* out, double* u, double* v) const
{
    double bestU = m_dUStart, bestV = m_dVStart;
    CICGeomPoint3d f, e, d, c, a, b, cand;
    Evaluate(&f, m_dUStart, m_dVStart);
    double best = Dist3(*p, f);
    auto consider = [&](const CICGeomPoint3d& q, double cu, double cv) {
        const double dist = Dist3(*p, q);
        // Strict comparison, so on a tie the earlier candidate stays.
        if (dist < best) {
            best = dist;
            bestU = cu;
            bestV = cv;
        }
    };
    ForEachMeshCell([&](double ua, double va, double ub, double vb) {
        const double du = ub - ua, dv = vb - va;
        Evaluate(&f, ua, va);
        Evaluate(&e, ub, va);
        Evaluate(&d, ua, vb);
        Evaluate(&c, ub, vb);
        // Lower triangle at f.
        const double A = ProjectOnEdge(*p, f, e, b);
        const double B = ProjectOnEdge(*p, f, d, a);
        if (InUnit(A))
            consider(b, ua + A * du, va);
        if (InUnit(B))
            consider(a, ua, va + B * dv);
        // With A and B as fractions along the two legs from f, a sum of at most 1 keeps the point
        // on this side of the diagonal e-d: 0.25 and 0.5 pass, 0.75 and 0.5 belong to the other
        // triangle.
        if (InUnit(A) && InUnit(B) && A + B <= 1.0) {
            cand.x = a.x + b.x - f.x;
            cand.y = a.y + b.y - f.y;
            cand.z = a.z + b.z - f.z;
            consider(cand, ua + A * du, va + B * dv);
        }
        // Upper triangle at c.
        const double F = ProjectOnEdge(*p, c, d, a);
        const double G = ProjectOnEdge(*p, c, e, b);
        if (InUnit(F))
            consider(a, ub - F * du, vb);
        if (InUnit(G))
            consider(b, ub, vb - G * dv);
        if (InUnit(F) && InUnit(G) && F + G <= 1.0) {
            cand.x = a.x + b.x - c.x;
            cand.y = a.y + b.y - c.y;
            cand.z = a.z + b.z - c.z;
            consider(cand, ub - F * du, vb - G * dv);
        }
    });
    // The candidates lie on flat triangles, so the result is taken from the surface itself at the
    // best parameters.
    Evaluate(out, bestU, bestV);
    if (u)
        *u = bestU;
    if (v)
        *v = bestV;
}

void CICGeomSurface::Transform3d(const CICTransform3d*) {}
void CICGeomSurface::Evaluate(CICGeomPoint3d*, double, double) const {}
void CICGeomSurface::GetXYZAt(double*, double*, double*, double, double) const {}

// Copies the base part, the parameter range and the grid counts; a derived class must copy its own
// geometry. other must not be null.
void CICGeomSurface::CopyGridFrom(const CICGeomSurface* other)
{
    CICGeomObject::CopyFrom(other);
    m_dUEnd = other->m_dUEnd;
    m_dUStart = other->m_dUStart;
    m_dVEnd = other->m_dVEnd;
    m_dVStart = other->m_dVStart;
    m_nU = other->m_nU;
    m_nV = other->m_nV;
}

double CICGeomSurface::ScreenDistance(const CICGeomPoint*, CICGeomPoint*, CICDrawVector*) const
{
    return 1.0;
}

void CICGeomSurface::GetMeshParams(int, int, double*, double*) const {}

// Passes the low and high corner parameters of each cell, so GetMeshParams is asked for indices up
// to and including m_nU and m_nV.
void CICGeomSurface::ForEachMeshCell(const MeshCellFn& f) const
{
    for (int i = 0; i < m_nU; ++i) {
        for (int j = 0; j < m_nV; ++j) {
            double ua = 0, va = 0, ub = 0, vb = 0;
            GetMeshParams(i, j, &ua, &va);
            GetMeshParams(i + 1, j + 1, &ub, &vb);
            f(ua, va, ub, vb);
        }
    }
}
void CICGeomSurface::DrawGlSurface(CICDrawVector*) {}

// The 0.5 rounds to the nearest count when the value is truncated: length 100, scale 2 and step 1
// give 40.5, hence 40 intervals.
int CICGeomSurface::CurveIntervals(double length, const CICDrawVector* view)
{
    const double step = view->m_pParams ? view->m_pParams->m_dCurveStep : 1.0;
    const double n = length * view->m_dScale * 0.2 / step + 0.5;
    // A zero step or a huge scale would give no finite count.
    constexpr double kMaxIntervals = 1e6;
    // Written as a negation so that NaN, from 0 / 0 for instance, also ends up as one interval.
    if (!(n >= 1.0))
        return 1;
    return n > kMaxIntervals ? int(kMaxIntervals) : int(n);
}

std::vector<int> CICGeomSurface::DrawnLines(int last, const CICDrawVector* view, bool all)
{
    std::vector<int> lines;
    const bool every = all || !view->m_pParams || view->m_pParams->m_bDrawGeneratrices != 0;
    if (last <= 0) {
        lines.push_back(0);
    } else if (every) {
        for (int i = 0; i <= last; ++i)
            lines.push_back(i);
    } else {
        lines.push_back(0);
        lines.push_back(last);
    }
    return lines;
}

void CICGeomSurface::DrawStrip(CICDrawGl* gl, const std::vector<CICXyz>& points)
{
    if (!gl)
        return;
    gl->GlBegin(CICDrawGl::GlLineStrip);
    for (const CICXyz& p : points)
        gl->GlVertex(p.x, p.y, p.z);
    gl->GlEnd();
}

// result is both input and output: only a piece nearer than its current value changes it and
// nearest. The caller therefore sets the starting limit, and successive calls keep the best hit so
// far.
void CICGeomSurface::PickPolyline(const CICDrawGl* gl, const std::vector<CICXyz>& points,
                                  const CICGeomPoint* screenPoint, double& result, CICGeomPoint* nearest)
{
    if (!gl || points.size() < 2)
        return;
    std::vector<CICDPoint> window(points.size());
    std::vector<bool> placed(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        double wz = 0;
        placed[k] = gl->GlProject(points[k].x, points[k].y, points[k].z, &window[k].x, &window[k].y, &wz);
    }
    for (size_t k = 0; k + 1 < window.size(); ++k) {
        // A piece with an end the view cannot place is missed.
        if (!placed[k] || !placed[k + 1])
            continue;
        double px = 0, py = 0;
        NearestOnWindowSegment(screenPoint->x, screenPoint->y, window[k].x, window[k].y, window[k + 1].x,
                               window[k + 1].y, true, 0, &px, &py);
        const double dist = Distance2dPlain(screenPoint->x, screenPoint->y, px, py);
        if (dist < result) {
            result = dist;
            if (nearest) {
                nearest->x = px;
                nearest->y = py;
            }
        }
    }
}

// Line k holds one parameter at its grid value and runs the other from family.from to family.to.
std::vector<CICXyz> CICGeomSurface::FamilyLine(const Family& family, int k, const CICDrawVector* view) const
{
    double u = 0, v = 0;
    if (family.alongV)
        GetMeshParams(k, 0, &u, &v);
    else
        GetMeshParams(0, k, &u, &v);
    // A straight line needs just its two ends. The count is at least 1, so the division by n below
    // is valid.
    const int n = family.straight ? 1 : CurveIntervals(family.length, view);
    std::vector<CICXyz> points(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // The product is formed in double before dividing, so i / n is not an integer division: 0
        // to 10 with n = 4 gives 0, 2.5, 5, 7.5, 10.
        const double t = family.from + (family.to - family.from) * i / n;
        CICXyz& p = points[size_t(i)];
        if (family.alongV)
            GetXYZAt(&p.x, &p.y, &p.z, u, t);
        else
            GetXYZAt(&p.x, &p.y, &p.z, t, v);
    }
    return points;
}

void CICGeomSurface::DrawFamily(CICDrawVector* view, const Family& family) const
{
    CICDrawGl* gl = GetDrawGl(view);
    if (!gl)
        return;
    for (int k : DrawnLines(family.alongV ? m_nU : m_nV, view))
        DrawStrip(gl, FamilyLine(family, k, view));
}

// Tests every grid line, including inner ones that DrawFamily leaves out when generatrices are
// switched off.
void CICGeomSurface::PickFamily(CICDrawVector* view, const Family& family, const CICGeomPoint* screenPoint,
                                double& result, CICGeomPoint* nearest) const
{
    const CICDrawGl* gl = GetDrawGl(view);
    if (!gl)
        return;
    const int last = family.alongV ? m_nU : m_nV;
    for (int k = 0; k <= last; ++k)
        PickPolyline(gl, FamilyLine(family, k, view), screenPoint, result, nearest);
}
