#pragma once
// A surface of the 3D construction: a map from surface coordinates (u, v)
// to 3D points. The kinds (plane, swept surface, blends) give the map; the
// base holds the ranges and the mesh counts and does the numeric projection
// over the mesh and the drawing and picking scheme the kinds share.

#include "geometry/geomobject.h"

#include <cstdint>
#include <functional>
#include <vector>

class CICGeomPoint;
class CICGeomPoint3d;
class CICGeomSurfacePlane;
class CICDrawGl;
class CICTransform3d;

struct CICXyz
{
    double x = 0, y = 0, z = 0;
};

class CICGeomSurface : public CICGeomObject
{
    KV_DECLARE_SERIAL(CICGeomSurface)
public:
    CICGeomSurface() = default;

    // The base stores nothing of its own; the ranges are in no stored form.
    void Serialize(CArchive& ar) override;
    // Surfaces are drawn as lines (draw-object kind 1).
    void DrawGl(CICDrawVector* dv) override;

    // out (written unconditionally) receives the surface point nearest to p,
    // u and v (when given) its surface coordinates. The base searches the
    // mesh numerically.
    virtual void Project(const CICGeomPoint3d* p, CICGeomPoint3d* out, double* u, double* v) const;
    virtual void Transform3d(const CICTransform3d* t);
    // The point at (u, v); the base leaves the outputs untouched.
    virtual void Evaluate(CICGeomPoint3d* out, double u, double v) const;
    virtual void GetXYZAt(double* x, double* y, double* z, double u, double v) const;
    // Colour reference, ranges and mesh counts of another surface.
    virtual void CopyGridFrom(const CICGeomSurface* other);
    // Distance in window units from a window point to the drawn surface;
    // nearest receives the nearest drawn point. The base answers 1.0.
    virtual double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* view) const;
    // Surface coordinates of mesh node (i, j), 0 <= i <= nu, 0 <= j <= nv;
    // the base leaves them untouched.
    virtual void GetMeshParams(int i, int j, double* u, double* v) const;
    // The mesh lines in OpenGL immediate mode; the pen is already set.
    virtual void DrawGlSurface(CICDrawVector* view);
    // The mesh cells that projection and intersection walk, in order, each
    // as its corners (ua, va) and (ub, vb) in the coordinates of Evaluate.
    // The base walks cell (i, j) of the nu x nv grid of GetMeshParams, i
    // outer; a kind whose mesh nodes are no single grid gives its own.
    using MeshCellFn = std::function<void(double ua, double va, double ub, double vb)>;
    virtual void ForEachMeshCell(const MeshCellFn& f) const;

    // Ranges in the order of a line's parameters (end before start).
    double m_dUEnd = 0;
    double m_dUStart = 0;
    double m_dVEnd = 0;
    double m_dVStart = 0;
    // Mesh intervals along u and along v.
    int32_t m_nU = 0;
    int32_t m_nV = 0;

    // Intersections. Appends the lines where this surface and other meet
    // (3D segments for two planes, 3D splines otherwise) to results.
    void Intersect(const CICGeomSurface* other, CICGeomObjectArray* results) const;
    // This surface (not a plane) with a plane, cell triangle by triangle.
    void IntersectWithPlane(const CICGeomSurfacePlane* plane, CICGeomObjectArray* results) const;
    // Two surfaces, neither a plane: every triangle of other against every
    // triangle of this one.
    void IntersectSurfaces(const CICGeomSurface* other, CICGeomObjectArray* results) const;

    // The drawing and picking scheme of the curved kinds.

    // Intervals of a sampled line whose longest curve has parameter length
    // L: the integer part of L * scale * 0.2 / curve step + 0.5, at least 1.
    static int CurveIntervals(double length, const CICDrawVector* view);
    // The indexes 0..last of a family that are drawn: all of them when the
    // draw parameters draw generatrices (or all is set), else the first and
    // the last (a family of one line is drawn once).
    static std::vector<int> DrawnLines(int last, const CICDrawVector* view, bool all = false);
    // One GL_LINE_STRIP through the points.
    static void DrawStrip(CICDrawGl* gl, const std::vector<CICXyz>& points);
    // Picks a polyline: each pair of consecutive points projected to the
    // window is a screen segment; the foot of screenPoint on it, or its
    // nearer end when the foot falls outside, replaces result and nearest
    // when strictly nearer.
    static void PickPolyline(const CICDrawGl* gl, const std::vector<CICXyz>& points, const CICGeomPoint* screenPoint,
                             double& result, CICGeomPoint* nearest);
    // The result picking starts from (window units).
    static constexpr double kPickStart = 100.0;

protected:
    // One family of mesh lines: the lines of constant u through the nodes
    // i = 0..nu running along v (alongV), or of constant v through the
    // nodes j = 0..nv running along u, each from `from` to `to`. A straight
    // line is its two end points, a sampled one CurveIntervals(length) + 1
    // points.
    struct Family
    {
        bool alongV;
        bool straight;
        double from, to, length;
    };
    std::vector<CICXyz> FamilyLine(const Family& family, int k, const CICDrawVector* view) const;
    // The drawn lines of the family, each as a line strip.
    void DrawFamily(CICDrawVector* view, const Family& family) const;
    // Every line of the family picked as a polyline (PickPolyline).
    void PickFamily(CICDrawVector* view, const Family& family, const CICGeomPoint* screenPoint, double& result,
                    CICGeomPoint* nearest) const;
};
