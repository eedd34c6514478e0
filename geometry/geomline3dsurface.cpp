/*
 * Evaluates, draws, picks and walks a curve that exists only as a 2D line mapped through a
 * surface, and finds where a 3D line crosses a surface's mesh. A parameter t gives the source's
 * (x, y), which is read as (u, v) and turned into a 3D point by the surface. SetSource has to bind
 * both first; until then evaluation and walking return without writing their outputs. Drawing and
 * picking sample the mapping with counts tied to the view scale, while the mesh search needs just
 * a line's parameter range and points.
 */
#include "geometry/geomline3dsurface.h"

#include "geometry/drawgl.h"
#include "geometry/exception.h"
#include "geometry/geombounds.h"
#include "geometry/geomarch.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain.h"
#include "geometry/geomsurface.h"
#include "geometry/geomsurfacelines.h"
#include "geometry/helpers.h"
#include "geometry/planarmath.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <cmath>
#include <vector>

KV_IMPLEMENT_SERIAL(CICGeomLine3dSurface, CICGeomLine3d, 1)

namespace {

// Vertex counts stay finite whatever the curve step and scale.
constexpr int kMaxLinePoints = 1000000;

double CurveStep(const CICDrawVector* dv)
{
    // A view without drawing parameters still gets a usable divisor for Intervals.
    return dv->m_pParams ? dv->m_pParams->m_dCurveStep : 1.0;
}

// The intervals for a parameter length: rounded, at least lo, at most hi.
int Intervals(double length, const CICDrawVector* dv, int lo, int hi)
{
    // A parameter length of 100 at scale 2 and curve step 1 gives 100 * 2 * 0.2 = 40 intervals.
    const double n = std::round(length * dv->m_dScale * 0.2 / CurveStep(dv));
    // Written as a negation so that a NaN count also ends up at lo; with hi tested before the
    // cast, the conversion to int cannot overflow.
    if (!(n >= lo))
        return lo;
    return n > hi ? hi : int(n);
}

// Parameters of an arc source: from the start by the angle step 5 / (radius
// * scale) while they stay in the arc's range.
std::vector<double> ArcParams(const CICGeomArch* arc, double start, double end, const CICDrawVector* dv)
{
    std::vector<double> params;
    // Radius 50 at scale 2 gives a step of 5 / 100 = 0.05, so larger arcs on screen get finer
    // angles. The count cap below bounds the vector when the step becomes tiny.
    const double step = 5.0 / (arc->GetRadius() * dv->m_dScale);
    for (double t = start; arc->IsParamInRange(t, start, end) && int(params.size()) < kMaxLinePoints;
         t = arc->StepParam(t, step))
        params.push_back(t);
    return params;
}

// Parameters of a segment source: n + 1 even ones from start to end.
std::vector<double> EvenParams(double start, double end, int n)
{
    std::vector<double> params;
    // Both ends are included: 0 to 10 with n = 4 gives 0, 2.5, 5, 7.5 and 10. n is a divisor, so
    // callers ask Intervals for at least 1.
    for (int i = 0; i <= n; ++i)
        params.push_back(start + i * (end - start) / n);
    return params;
}

} // namespace

void CICGeomLine3dSurface::CopyFrom(const CICGeomObject* other)
{
    CICGeomLine3d::CopyFrom(other);
    // Another kind of line passes on its base fields alone and leaves this binding as it was. The
    // pointers are shared, so source and surface must outlive the copy too.
    if (const auto* l = dynamic_cast<const CICGeomLine3dSurface*>(other)) {
        m_pSource = l->m_pSource;
        m_pSurface = l->m_pSurface;
    }
}

void CICGeomLine3dSurface::SetSource(CICGeomLine* line, CICGeomSurface* s)
{
    m_pSource = line;
    m_pSurface = s;
    // Binding a null line keeps the previous parameter range.
    if (line) {
        m_dStart = line->GetStartParam();
        m_dEnd = line->GetEndParam();
    }
}

void CICGeomLine3dSurface::SurfacePoint(double u, double v, double* x, double* y, double* z) const
{
    // There is no null test here; callers check the binding before they come this way.
    m_pSurface->GetXYZAt(x, y, z, u, v);
}

void CICGeomLine3dSurface::GetPointAt(double t, double* x, double* y, double* z) const
{
    // A loaded line is unbound until the draft binds it again.
    if (!m_pSource || !m_pSurface)
        return;
    CICGeomPoint uv;
    m_pSource->GetPoint(t, &uv);
    SurfacePoint(uv.x, uv.y, x, y, z);
}

void CICGeomLine3dSurface::PointAtDistanceFrom(const CICGeomPoint3d* p, double d, CICGeomPoint3d* out) const
{
    if (!m_pSource || !m_pSurface || p == nullptr || out == nullptr)
        return;
    const double t0 = GetStartParam(), t1 = GetEndParam();
    const double span = t1 - t0;
    // Without a parameter span there is no step to walk with, so out stays untouched; the negated
    // form rejects NaN as well.
    if (!(std::fabs(span) > 0))
        return;
    const auto at = [this](double t) {
        CICGeomPoint3d q;
        GetPointAt(t, &q.x, &q.y, &q.z);
        return q;
    };
    const auto dist = [](const CICGeomPoint3d& a, const CICGeomPoint3d& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    // The parameter of the point nearest p: a coarse look along the line,
    // then halving the step around the best one.
    constexpr int kSamples = 400;
    double step = span / kSamples;
    double t = t0;
    double best = dist(at(t0), *p);
    for (int i = 1; i <= kSamples; ++i) {
        const double ti = t0 + span * i / kSamples;
        const double di = dist(at(ti), *p);
        if (di < best) {
            best = di;
            t = ti;
        }
    }
    // The offsets start at half a sample spacing, so for a span of 400 they run 0.5, 0.25, 0.125
    // and so on, and the total shift stays below one spacing. Both probes are computed before
    // either is tried, so accepting the first does not move the second.
    for (int i = 0; i < 40; ++i) {
        step /= 2;
        for (const double ti : {t - step, t + step}) {
            const double di = dist(at(ti), *p);
            if (di < best) {
                best = di;
                t = ti;
            }
        }
    }
    // The walk: chords of a thousandth of the line until the distance is
    // covered; the last chord is cut to it. Past the ends the source's own
    // extension carries on.
    const double dt = (d < 0 ? -1 : 1) * std::fabs(span) / 1000 * (span < 0 ? -1 : 1);
    // The direction is already in dt, so only the size of d is counted down. With d = 0 the loop
    // is skipped and the result is the nearest point itself.
    double left = std::fabs(d);
    CICGeomPoint3d here = at(t);
    for (int i = 0; i < 1000000 && left > 0; ++i) {
        const CICGeomPoint3d next = at(t + dt);
        const double chord = dist(here, next);
        // Two equal points mean the walk makes no progress; it stops and returns the point reached
        // so far.
        if (chord <= 0)
            break;
        if (chord >= left) {
            // With 0.3 left and a chord of 0.4, k is 0.75 and the result lies three quarters along
            // the chord.
            const double k = left / chord;
            here = CICGeomPoint3d(here.x + (next.x - here.x) * k, here.y + (next.y - here.y) * k,
                                  here.z + (next.z - here.z) * k);
            left = 0;
            break;
        }
        left -= chord;
        here = next;
        t += dt;
    }
    out->x = here.x;
    out->y = here.y;
    out->z = here.z;
}

void CICGeomLine3dSurface::EmitGlVertices(CICDrawVector* dv)
{
    CICDrawGl* gl = GetDrawGl(dv);
    if (!gl || !m_pSource || !m_pSurface)
        return;
    auto vertexAt = [&](double t) {
        double x = 0, y = 0, z = 0;
        GetPointAt(t, &x, &y, &z);
        gl->GlVertex(x, y, z);
    };
    if (const auto* spline = dynamic_cast<const CICGeomSplain*>(m_pSource)) {
        gl->GlBegin(CICDrawGl::GlLineStrip);
        vertexAt(0);
        // Each interval emits both of its ends, so an inner node appears twice in the strip, which
        // adds no length to it.
        for (int i = 0; i + 1 < spline->GetNodeCount(); ++i) {
            const double a = spline->GetNodeParam(i);
            const double interval = spline->GetNodeParam(i + 1) - a;
            const int n = Intervals(interval, dv, 1, kMaxLinePoints);
            for (int k = 0; k <= n; ++k)
                vertexAt(a + k * interval / n);
        }
        gl->GlEnd();
        // The strip is closed before this call because IsKindToDraw throws when the view has no
        // kind 2, and because the markers are drawn separately with their own pen.
        if (!IsKindToDraw(dv, 2))
            return;
        gl->SetGlPen(2, m_pColour);
        // Object size 10 at scale 2 gives 0.4 * 0.5 * 10 * 2 = 4.
        const double h = 0.4 * 0.5 * dv->GetObjectSize(2) * dv->m_dScale;
        for (int i = 0; i + 1 < spline->GetNodeCount(); ++i) {
            double u = 0, v = 0, x = 0, y = 0, z = 0;
            spline->GetNodeXY(i, &u, &v);
            SurfacePoint(u, v, &x, &y, &z);
            DrawGlWindowSquare(dv, x, y, z, h);
        }
        return;
    }
    // A source straight in (u, v) may still bend on the surface, so even a short segment is cut
    // into at least 10 pieces.
    std::vector<double> params;
    if (dynamic_cast<const CICGeomSegment*>(m_pSource))
        params = EvenParams(m_dStart, m_dEnd, Intervals(m_dEnd - m_dStart, dv, 10, kMaxLinePoints));
    else if (const auto* arc = dynamic_cast<const CICGeomArch*>(m_pSource))
        params = ArcParams(arc, m_dStart, m_dEnd, dv);
    else
        return;
    gl->GlBegin(CICDrawGl::GlLineStrip);
    for (double t : params)
        vertexAt(t);
    gl->GlEnd();
}

double CICGeomLine3dSurface::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                            CICDrawVector* dv) const
{
    if (!m_pSource || !m_pSurface)
        return 1.0;
    std::vector<CICXyz> points;
    // Picking joins a spline's nodes with straight pieces, coarser than the drawn strip, so
    // between nodes the measured distance can differ from what is seen. Segments are likewise
    // limited to 15 pieces.
    if (const auto* spline = dynamic_cast<const CICGeomSplain*>(m_pSource)) {
        if (spline->GetNodeCount() == 0)
            throw CInvalidArgException();
        for (int i = 0; i < spline->GetNodeCount(); ++i) {
            double u = 0, v = 0;
            spline->GetNodeXY(i, &u, &v);
            CICXyz p;
            SurfacePoint(u, v, &p.x, &p.y, &p.z);
            points.push_back(p);
        }
    } else {
        std::vector<double> params;
        if (dynamic_cast<const CICGeomSegment*>(m_pSource))
            params = EvenParams(m_dStart, m_dEnd, Intervals(m_dEnd - m_dStart, dv, 1, 15));
        else if (const auto* arc = dynamic_cast<const CICGeomArch*>(m_pSource))
            params = ArcParams(arc, m_dStart, m_dEnd, dv);
        else
            return 1.0;
        for (double t : params) {
            CICXyz p;
            GetPointAt(t, &p.x, &p.y, &p.z);
            points.push_back(p);
        }
    }
    if (points.empty())
        return 1.0;
    // A single point is a piece of no length.
    if (points.size() == 1)
        points.push_back(points.front());
    std::vector<CICDPoint> window(points.size());
    for (size_t k = 0; k < points.size(); ++k) {
        double wz = 0;
        // One point that cannot be projected makes the whole line a miss, and nearest is left
        // unwritten.
        if (!ProjectToWindow(dv, points[k].x, points[k].y, points[k].z, &window[k].x, &window[k].y, &wz))
            return kPickMiss;
    }
    double best = 0, bx = 0, by = 0;
    for (size_t k = 0; k + 1 < window.size(); ++k) {
        double px = 0, py = 0;
        NearestOnWindowSegment(screenPoint->x, screenPoint->y, window[k].x, window[k].y, window[k + 1].x,
                               window[k + 1].y, true, 1, &px, &py);
        // Pieces compete by |dx| + |dy|, but the winner's Euclidean distance is returned: an
        // offset of (3, 4) competes as 7 and returns 5.
        const double d = ManhattanDistance2d(screenPoint->x, screenPoint->y, px, py);
        if (k == 0 || d < best) {
            best = d;
            bx = px;
            by = py;
        }
    }
    if (nearest) {
        nearest->x = bx;
        nearest->y = by;
    }
    return Distance2dPlain(screenPoint->x, screenPoint->y, bx, by);
}

int IntersectSurfaceMesh(const CICGeomLine3d& line, const CICGeomSurface& surface, CICGeomPoint3d* points,
                         int maxCount)
{
    if (!points || maxCount < 1)
        return 0;
    int found = 0;
    const double start = line.GetStartParam(), end = line.GetEndParam();
    // Chords of parameter length 1, longer ones for a very long line.
    const double step = BoundedStep(start, end, 1.0);
    const int chords = BoundedStepCount(start, end, step) + 1;
    // Plane and polygon are reused for every triangle; LayTrianglePlane refills them, and a
    // triangle it refuses is skipped.
    CICGeomSurfacePlane plane;
    std::vector<CICGeomPoint> polygon;
    for (const CICMeshTriangle& t : SurfaceMeshTriangles(surface)) {
        if (found >= maxCount)
            break;
        if (!LayTrianglePlane(plane, t, polygon))
            continue;
        // The corners are in the plane's own (u, v) coordinates, the same ones the chord crossing
        // reports, so the inside test can be done in 2D.
        const QList<CICDPoint> triangle{{polygon[0].x, polygon[0].y}, {polygon[1].x, polygon[1].y},
                                        {polygon[2].x, polygon[2].y}};
        for (int k = 0; k < chords && found < maxCount; ++k) {
            const double t0 = start + k * step;
            // With start 0, end 2.5 and step 1, a chord at 3 still passes because 3 < 3.5; the
            // range test below then drops crossings beyond the end.
            if (!(t0 < end + step))
                break;
            CICGeomPoint3d p, q, hit;
            line.GetPoint3d(t0, &p);
            line.GetPoint3d(t0 + step, &q);
            const CICGeomSegment3d chord(p, q);
            double s = 0, u = 0, v = 0;
            if (chord.IntersectPlaneUV(plane.m_origin, plane.m_uPoint, plane.m_vPoint, &hit, &s, &u, &v, 1) != 1)
                continue;
            // The last chord reaches past the line's end: only crossings
            // within the line's range count, as with a plane.
            const double length = chord.GetEndParam();
            // s runs over the chord's length and is scaled back to the line's parameter: t0 = 4,
            // step 1, s = 0.5 on a chord of length 2 gives 4.25.
            const double param = t0 + (length > 0 ? step * s / length : 0);
            if (!CICGeomLine3d::IsParamInRange(param, start, end))
                continue;
            if (PointInPolygonD(u, v, triangle) < 0)
                continue;
            // Neighbouring triangles share edges and successive chords share end points, so one
            // crossing can turn up several times and would otherwise use up maxCount.
            bool known = false;
            for (int k = 0; k < found && !known; ++k)
                known = points[k].DistanceTo(hit) < kGeomEqualEps;
            if (!known)
                points[found++] = hit;
        }
    }
    return found;
}
