// Where two surfaces meet: planes exactly, other surfaces triangle by
// triangle along their meshes, the pieces chained into 3D splines.

#include "geometry/exception.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurface.h"
#include "geometry/geomsurfacelines.h"
#include "geometry/planarmath.h"

#include <cmath>
#include <vector>

namespace {

using Segments = std::vector<std::unique_ptr<CICGeomSegment3d>>;

// The square drawn for a plane, as a closed polygon in its (u, v).
std::vector<CICGeomPoint> SquarePolygon(const CICGeomSurfacePlane& plane)
{
    double u[4], v[4];
    plane.GetSquare(u, v);
    std::vector<CICGeomPoint> polygon;
    for (int k = 0; k <= 4; ++k)
        polygon.emplace_back(u[k % 4], v[k % 4]);
    return polygon;
}

bool Meet(const CICGeomPoint3d& a, const CICGeomPoint3d& b)
{
    return ManhattanDistance3d(a.x, a.y, a.z, b.x, b.y, b.z) < kGeomEqualEps;
}

// True when some node of the spline lies apart from its first point.
bool LeavesItsStart(const CICGeomSplain3d& spline, const CICGeomPoint3d& first)
{
    for (int i = 1; i < spline.GetNodeCount(); ++i) {
        CICGeomPoint3d p;
        spline.GetNode(i, &p, nullptr, nullptr);
        if (!Meet(p, first))
            return true;
    }
    return false;
}

bool SameSegment(const CICGeomSegment3d& a, const CICGeomSegment3d& b)
{
    return (Meet(a.GetP1(), b.GetP1()) && Meet(a.GetP2(), b.GetP2()))
           || (Meet(a.GetP1(), b.GetP2()) && Meet(a.GetP2(), b.GetP1()));
}

// A cut along the mesh lines meets a triangle in a single corner (a piece
// of no length) or in a whole edge, which the next cell's triangle gives
// again: such pieces would end or double back a chain.
void DropPointsAndRepeats(Segments& segments)
{
    Segments kept;
    for (auto& segment : segments) {
        if (Meet(segment->GetP1(), segment->GetP2()))
            continue;
        bool repeated = false;
        for (size_t k = 0; k < kept.size() && !repeated; ++k)
            repeated = SameSegment(*kept[k], *segment);
        if (!repeated)
            kept.push_back(std::move(segment));
    }
    segments = std::move(kept);
}

// Chains the segments into splines by their meeting ends.
void Chain(Segments& segments, CICGeomObjectArray* results)
{
    DropPointsAndRepeats(segments);
    std::vector<bool> chained(segments.size(), false);
    auto meetsAnother = [&](size_t self, const CICGeomPoint3d& p) {
        for (size_t k = 0; k < segments.size(); ++k)
            if (k != self && !chained[k] && (Meet(segments[k]->GetP1(), p) || Meet(segments[k]->GetP2(), p)))
                return true;
        return false;
    };
    for (;;) {
        bool anyFree = false, open = false;
        CICGeomPoint3d loopStart, first;
        size_t firstFree = 0;
        for (size_t k = 0; k < segments.size() && !open; ++k) {
            if (chained[k])
                continue;
            if (!anyFree) {
                loopStart = segments[k]->GetP1();
                firstFree = k;
            }
            anyFree = true;
            if (!meetsAnother(k, segments[k]->GetP1())) {
                first = segments[k]->GetP1();
                open = true;
            } else if (!meetsAnother(k, segments[k]->GetP2())) {
                first = segments[k]->GetP2();
                open = true;
            }
            if (open)
                firstFree = k;
        }
        if (!anyFree)
            return;
        if (!open)
            first = loopStart;
        auto spline = std::make_unique<CICGeomSplain3d>();
        spline->AddNode(first, SplainPointNode);
        CICGeomPoint3d current = first;
        int nodes = 1;
        for (bool found = true; found;) {
            found = false;
            for (size_t k = 0; k < segments.size() && !found; ++k) {
                if (chained[k])
                    continue;
                const CICGeomPoint3d& a = segments[k]->GetP1();
                const CICGeomPoint3d& b = segments[k]->GetP2();
                if (!Meet(a, current) && !Meet(b, current))
                    continue;
                current = Meet(a, current) ? b : a;
                spline->AddNode(current, SplainPointNode);
                ++nodes;
                chained[k] = true;
                found = true;
            }
            if (!open && nodes >= 2 && Meet(current, loopStart))
                break;
        }
        // A segment whose ends meet nothing, not even themselves (a corner
        // that is no number), is dropped so that the loop goes on; so is a
        // chain that never leaves its first point.
        if (nodes == 1) {
            chained[firstFree] = true;
            continue;
        }
        if (!LeavesItsStart(*spline, first))
            continue;
        spline->Rebuild(1);
        results->push_back(std::move(spline));
    }
}

} // namespace

void CICGeomSurface::Intersect(const CICGeomSurface* other, CICGeomObjectArray* results) const
{
    const auto* thisPlane = dynamic_cast<const CICGeomSurfacePlane*>(this);
    const auto* otherPlane = dynamic_cast<const CICGeomSurfacePlane*>(other);
    if (thisPlane && otherPlane) {
        const std::vector<CICGeomPoint> squareA = SquarePolygon(*thisPlane), squareB = SquarePolygon(*otherPlane);
        if (auto segment = thisPlane->IntersectPlanes(otherPlane, squareB.data(), 4, squareA.data(), 4, true))
            results->push_back(std::move(segment));
    } else if (thisPlane) {
        other->IntersectWithPlane(thisPlane, results);
    } else if (otherPlane) {
        IntersectWithPlane(otherPlane, results);
    } else {
        IntersectSurfaces(other, results);
    }
}

void CICGeomSurface::IntersectWithPlane(const CICGeomSurfacePlane* plane, CICGeomObjectArray* results) const
{
    CICGeomSurfacePlane t;
    t.m_dSize = 100;
    Segments segments;
    std::vector<CICGeomPoint> polygon;
    for (const CICMeshTriangle& triangle : SurfaceMeshTriangles(*this)) {
        if (!LayTrianglePlane(t, triangle, polygon))
            continue;
        if (auto segment = plane->IntersectPlanes(&t, polygon.data(), 3, nullptr, 0, true))
            segments.push_back(std::move(segment));
    }
    Chain(segments, results);
}

void CICGeomSurface::IntersectSurfaces(const CICGeomSurface* other, CICGeomObjectArray* results) const
{
    CICGeomSurfacePlane tr, ts;
    tr.m_dSize = 100;
    ts.m_dSize = 100;
    Segments segments;
    const std::vector<CICMeshTriangle> ownTriangles = SurfaceMeshTriangles(*this);
    std::vector<CICGeomPoint> polygonR, polygonS;
    for (const CICMeshTriangle& r : SurfaceMeshTriangles(*other)) {
        if (!LayTrianglePlane(tr, r, polygonR))
            continue;
        for (const CICMeshTriangle& s : ownTriangles) {
            if (!LayTrianglePlane(ts, s, polygonS))
                continue;
            if (auto segment = tr.IntersectPlanes(&ts, polygonS.data(), 3, polygonR.data(), 3, false))
                segments.push_back(std::move(segment));
        }
    }
    Chain(segments, results);
}
