#pragma once
// The parametric curve of space: every 3D line kind (segment, spline, a
// line laid on a surface) is a point function of one parameter t running
// from the start to the end parameter. The base answers by sampling in
// unit parameter steps where a kind has no exact form.

#include "geometry/geomlinecommon.h"
#include "geometry/geomobject.h"
#include "geometry/geompoint3d.h"

#include <memory>

class CICGeomPoint;
class CICGeomSurface;
class CICGeomSurfacePlane;
class CICTransform3d;

class CICGeomLine3d : public CICGeomObject
{
    KV_DECLARE_SERIAL(CICGeomLine3d)
public:
    CICGeomLine3d() = default;

    // Object level, then version 1, start and end parameter.
    void Serialize(CArchive& ar) override;
    // Colour and both parameters.
    void CopyFrom(const CICGeomObject* other) override;
    // Pen of kind 1 with the line's colour, then EmitGlVertices; nothing
    // when lines are switched off or the layer is no OpenGL target.
    void DrawGl(CICDrawVector* dv) override;

    // Crossings with the plane through origin spanned by uPoint - origin
    // and vPoint - origin: their points and parameters (either array may be
    // null), at most maxCount; returns their number. withinRange drops
    // crossings outside the parameter range. Base: by unit chords, a
    // crossing within 0.0001 of one found before is skipped.
    virtual int IntersectPlane(const CICGeomPoint3d& origin, const CICGeomPoint3d& uPoint,
                               const CICGeomPoint3d& vPoint, CICGeomPoint3d* points, double* t, int withinRange,
                               int maxCount) const;
    virtual void Transform3d(const CICTransform3d* m);
    // The point at signed distance d along the line from the foot of p.
    virtual void PointAtDistanceFrom(const CICGeomPoint3d* p, double d, CICGeomPoint3d* out) const;
    // Lengthens at the start (length <= 0) or the end (length > 0), or
    // makes the line unbounded; newEnd (may be null) gets the new end.
    virtual void Extend(int makeUnbounded, double length, CICGeomPoint3d* newEnd);
    virtual void GetPointAt(double t, double* x, double* y, double* z) const;
    // Window distance from screenPoint to the drawn line; nearest (may be
    // null) gets the nearest window point. Base: 1.
    virtual double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* dv) const;
    // The OpenGL primitives of the line with the pen selected now.
    virtual void EmitGlVertices(CICDrawVector* dv);
    virtual void SetEndParam(double t);
    virtual void SetStartParam(double t);
    // Nearest point and its parameter; either output may be null. Base:
    // the nearest sample at unit steps from the start.
    virtual void Project(const CICGeomPoint3d* p, CICGeomPoint3d* foot, double* t) const;
    // Base: the sum of about unit chords between t1 and t2.
    virtual double GetLength(double t1, double t2) const;
    virtual void GetStartPoint(CICGeomPoint3d* out) const;
    virtual void GetEndPoint(CICGeomPoint3d* out) const;
    // Distance from p to its projection. Base: 0.
    virtual double DistanceToPoint(const CICGeomPoint3d* p) const;
    // 1 when other is of this object's class or derived from it.
    virtual int IsEqual(const CObject* other) const;
    // The part between the points at t1 and t2 as a new line (null: the
    // kind has none).
    virtual std::unique_ptr<CICGeomLine3d> CreateChord(double t1, double t2) const;
    // Keeps the part between the projections of a and b.
    virtual void CutByPoints(const CICGeomPoint3d* a, const CICGeomPoint3d* b);

    double GetStartParam() const { return m_dStart; }
    double GetEndParam() const { return m_dEnd; }
    // t between from and to (either order) with the tolerance 0.0001.
    static int IsParamInRange(double t, double from, double to);

    void GetPoint3d(double t, CICGeomPoint3d* out) const;
    // Distance from p to its projection.
    double GetDistanceTo(const CICGeomPoint3d* p) const;
    // Length along the line between the projections of a and b (a missing
    // point stands for the start, b for the end); 0 for points within
    // 0.0001 of each other.
    double GetLengthBetweenPoints(const CICGeomPoint3d* a, const CICGeomPoint3d* b, double* ta, double* tb) const;
    // Extends at the end nearer (in parameter) to the projection of p.
    void ExtendTowardPoint(const CICGeomPoint3d* p, double length, CICGeomPoint3d* newEnd);
    // point(t + 0.5) - point(t).
    void GetTangentVector3d(double t, double* dx, double* dy, double* dz) const;
    // IntersectPlane with the plane's frame.
    int IntersectPlane(const CICGeomSurfacePlane* plane, CICGeomPoint3d* points, double* t, int withinRange,
                       int maxCount) const;
    // Crossings with a surface: a plane exactly within the parameter range
    // (t, when given, receives their parameters), any other kind through
    // its mesh (withinRange and t are not used).
    int IntersectSurface(const CICGeomSurface* surface, double* t, CICGeomPoint3d* points, int withinRange,
                         int maxCount) const;

protected:
    // The nearest of the samples at from, from + step, ... while below
    // to + step (the first wins ties); nothing written without a sample.
    void ProjectBySamples(const CICGeomPoint3d* p, double from, double to, double step, CICGeomPoint3d* foot,
                          double* t) const;
    // Runs a load of the own fields; when it throws, the parameters read
    // before are put back.
    template <class F>
    void LoadKeepingParams(F load)
    {
        KeepingParamsOnThrow(m_dStart, m_dEnd, load);
    }

    double m_dEnd = 0;
    double m_dStart = 0;
};

// Picking's answer for an object it cannot see: a layer without an OpenGL
// side, or a projection that fails (a view before its first paint).
constexpr double kPickMiss = 100.0;
// The window projection of (x, y, z) through the layer's OpenGL side;
// false when the layer has none or the projection fails.
[[nodiscard]] bool ProjectToWindow(CICDrawVector* dv, double x, double y, double z, double* wx, double* wy,
                                   double* wz);
// The point of the window segment a-b nearest to s by the unclamped foot;
// with clamp, a foot outside the segment gives the nearer end (b when
// equally near, measured by nearerBy: 0 Euclidean, 1 |dx| + |dy|).
void NearestOnWindowSegment(double sx, double sy, double ax, double ay, double bx, double by, bool clamp,
                            int nearerBy, double* px, double* py);
