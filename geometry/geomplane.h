#pragma once
// The flat surface: an orthonormal frame (origin and two unit axes) laid
// through three points. (u, v) are lengths along the axes, so a 2D figure
// laid onto the plane keeps its true size. Drawn as a square of a set size
// around the point of the plane nearest to the world origin.

#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"

#include <memory>

class CICGeomSegment3d;

// "Points lie on one line. Construction impossible."
constexpr unsigned IDS_GEOM_POINTS_ON_ONE_LINE = 10039;

class CICGeomSurfacePlane : public CICGeomSurface
{
    KV_DECLARE_SERIAL(CICGeomSurfacePlane)
public:
    CICGeomSurfacePlane();

    // Object level, version 1, size, origin, uPoint, vPoint (each as a 3D
    // point stores itself). The mesh counts are not stored.
    void Serialize(CArchive& ar) override;
    // The grid part, then the frame and the size.
    void CopyFrom(const CICGeomObject* other) override;

    // Exact: the foot of p in the frame. Each output may be null.
    void Project(const CICGeomPoint3d* p, CICGeomPoint3d* out, double* u, double* v) const override;
    void Transform3d(const CICTransform3d* t) override;
    void Evaluate(CICGeomPoint3d* out, double u, double v) const override;
    void GetXYZAt(double* x, double* y, double* z, double u, double v) const override;
    // Window distance to the square outline.
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* view) const override;
    // The square outline as one line loop.
    void DrawGlSurface(CICDrawVector* view) override;

    // The u axis from p1 towards p2, the v axis in the plane of the three
    // points, perpendicular to it, on the side of p3. Throws
    // CICGeomException 10039 (the plane unchanged) when p3 lies within
    // 0.0001 of the line p1 p2.
    void SetByPoints(const CICGeomPoint3d* p1, const CICGeomPoint3d* p2, const CICGeomPoint3d* p3);

    // The corners of the drawn square in drawing order, in (u, v).
    void GetSquare(double u[4], double v[4]) const;

    // The piece of the line common to this plane and other, or null for
    // parallel planes. polygon1 (count1 edges as count1 + 1 points, the last
    // equal to the first) lies in other's (u, v), polygon2 in this plane's;
    // either may be null. Each polygon crossed at least twice gives the
    // parameters of its crossings; the line is cut to all of them (union)
    // or to the part common to both polygons.
    std::unique_ptr<CICGeomSegment3d> IntersectPlanes(const CICGeomSurfacePlane* other, const CICGeomPoint* polygon1,
                                                      int count1, const CICGeomPoint* polygon2, int count2,
                                                      bool unionOfPolygons) const;

    CICGeomPoint3d m_origin;   // (u, v) = (0, 0)
    CICGeomPoint3d m_uPoint;   // origin + unit vector of the u axis
    CICGeomPoint3d m_vPoint;   // origin + unit vector of the v axis
    double m_dSize = 0;        // side of the drawn square
};
