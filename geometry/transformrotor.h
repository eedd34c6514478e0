#pragma once
// 2D placements: the rotor of the whole system (mirror about the local x
// axis, rotate, move) and the zoomed placement that sets line-font glyphs
// along a line.

#include "geometry/geompoint.h"

class CArchive;
class CICGeomSegment;

class CICTransformRotor
{
public:
    CICTransformRotor() = default;
    // Origin copied from the point, no mirror.
    CICTransformRotor(const CICGeomPoint& origin, double angle);
    CICTransformRotor(const CICTransformRotor& other) { CopyFrom(other); }
    CICTransformRotor& operator=(const CICTransformRotor& other) { CopyFrom(other); return *this; }
    virtual ~CICTransformRotor() = default;

    // version word, mirror, angle, cosine, sine, origin (as a point stores
    // itself): 50 bytes. Cosine and sine are loaded as stored.
    virtual void Serialize(CArchive& ar);

    void SetAngle(double angle);
    void SetOrigin(double x, double y);
    void Set(double x, double y, double angle, int mirror);
    // Moves the origin by (a, b) given in the rotated frame (mirror ignored).
    void MoveOriginLocal(double a, double b);
    void Transform(double& x, double& y) const;
    void TransformPoint(CICGeomPoint& point) const { Transform(point.x, point.y); }
    void InverseTransform(double& x, double& y) const;
    // The views' device-to-world step: mirrors first and subtracts the
    // origin last, so it inverts Transform only without origin and mirror.
    void TransformBack(double& x, double& y) const;
    void CopyFrom(const CICTransformRotor& other);

    int m_bMirror = 0;
    CICGeomPoint m_origin;
    double m_dAngle = 0.0;
    double m_dCos = 1.0;
    double m_dSin = 0.0;
};

class CICTransformRotorZoom
{
public:
    // Placed on the line from (x1, y1) to (x2, y2): origin at its start, x
    // along it (along world x when shorter than 0.0001), equal zoom in x and y.
    CICTransformRotorZoom(double x1, double y1, double x2, double y2, double zoom);
    CICTransformRotorZoom(const CICGeomSegment& segment, double zoom);
    virtual ~CICTransformRotorZoom() = default;

    void MoveAlong(double d);
    void MoveLocal(double a, double b);
    // Rotation, then the zoom along the world axes, then the origin.
    void TransformPoint(CICGeomPoint& point) const { TransformXY(point.x, point.y); }
    void TransformXY(double& x, double& y) const;

    CICGeomPoint m_origin;
    double m_dAngle = 0.0;
    double m_dCos = 1.0;
    double m_dSin = 0.0;
    double m_dZoomX = 1.0;
    double m_dZoomY = 1.0;
};
