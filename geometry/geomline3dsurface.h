#pragma once
// A 2D line of the draft laid onto a surface: the line's point at t gives
// the surface coordinates (u, v) = (x, y), the surface gives the 3D point.
// Stored as a plain 3D line (its parameters).

#include "geometry/geomline3d.h"

class CICGeomLine;
class CICGeomSurface;

class CICGeomLine3dSurface : public CICGeomLine3d
{
    KV_DECLARE_SERIAL(CICGeomLine3dSurface)
public:
    CICGeomLine3dSurface() = default;

    // Colour, parameters and the binding.
    void CopyFrom(const CICGeomObject* other) override;
    void GetPointAt(double t, double* x, double* y, double* z) const override;
    // The point at the distance d (negative: backwards) along the 3D line
    // from its point nearest p, walked in short chords.
    void PointAtDistanceFrom(const CICGeomPoint3d* p, double d, CICGeomPoint3d* out) const override;
    // One line strip along the source: per node interval of a spline, by
    // the curve step along a segment (at least 10 pieces), by angle steps
    // along an arc; other sources draw nothing. Spline nodes get the
    // marker of kind 2 when that kind is drawn.
    void EmitGlVertices(CICDrawVector* dv) override;
    // Window distance to the line as a polyline of projected points;
    // other sources give 1.
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* dv) const override;

    // Binds the line (neither is owned) and takes the source's parameters.
    void SetSource(CICGeomLine* line, CICGeomSurface* s);
    CICGeomLine* GetSource() const { return m_pSource; }
    CICGeomSurface* GetSurface() const { return m_pSurface; }

private:
    // The surface point of the source's (x, y).
    void SurfacePoint(double u, double v, double* x, double* y, double* z) const;

    CICGeomLine* m_pSource = nullptr;
    CICGeomSurface* m_pSurface = nullptr;
};

// The crossings of a line with a surface through its mesh: each cell as two
// flat triangles, the line's chords of parameter length 1 cut with each
// triangle's plane, a crossing kept when it lies inside or on the triangle
// and not within 0.0001 of one kept before. At most maxCount points;
// returns their number.
int IntersectSurfaceMesh(const CICGeomLine3d& line, const CICGeomSurface& surface, CICGeomPoint3d* points,
                         int maxCount);
