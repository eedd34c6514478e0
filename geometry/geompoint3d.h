#pragma once
// The 3D point of the spatial construction.

#include "geometry/geomobject.h"

class CICGeomPoint;
class CICTransform3d;

class CICGeomPoint3d : public CICGeomObject
{
    KV_DECLARE_SERIAL(CICGeomPoint3d)
public:
    CICGeomPoint3d() = default;
    CICGeomPoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    // Copies the coordinates only.
    CICGeomPoint3d(const CICGeomPoint3d& p) : CICGeomObject(), x(p.x), y(p.y), z(p.z) {}
    CICGeomPoint3d& operator=(const CICGeomPoint3d& p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
        return *this;
    }

    // Object level, then version 1, x, y, z.
    void Serialize(CArchive& ar) override;
    QString GetDescription() const override;
    // Colour and coordinates.
    void CopyFrom(const CICGeomObject* other) override;
    // Pen of kind 0 with the point's colour, then the marker; nothing when
    // points are switched off or the layer is no OpenGL target.
    void DrawGl(CICDrawVector* dv) override;

    virtual void Transform3d(const CICTransform3d* m);
    // A square of constant window size around the point.
    virtual void DrawGlMarker(CICDrawVector* dv);
    // 1 when other is of this point's class (or derived) within
    // |dx| + |dy| + |dz| < 0.0001.
    virtual int IsEqual(const CObject* other) const;

    double DistanceTo(const CICGeomPoint3d& p) const;
    // Window distance from screenPoint to the projected point, which goes
    // to nearest (when given). Throws CInvalidArgException when the layer
    // is no OpenGL target.
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* dv) const;

    double x = 0;
    double y = 0;
    double z = 0;
};
