/*
 * Places 2D points by turning and moving them, with an optional mirror in one class and a zoom in
 * the other. The angle is kept together with its cosine and sine, and the transforms use only
 * those two, so a change of angle has to go through SetAngle to take effect. MoveOriginLocal,
 * MoveAlong and MoveLocal shift the origin in the turned frame and leave the angle alone.
 */
#include "geometry/transformrotor.h"

#include "geometry/geombounds.h"
#include "geometry/geomsegment.h"
#include "platform/archive.h"

#include <cmath>

CICTransformRotor::CICTransformRotor(const CICGeomPoint& origin, double angle)
{
    m_origin.CopyFrom(&origin);
    SetAngle(angle);
}

void CICTransformRotor::Serialize(CArchive& ar)
{
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar << int32_t(m_bMirror) << m_dAngle << m_dCos << m_dSin;
        m_origin.Serialize(ar);
        return;
    }
    // Read whole before anything changes.
    int32_t mirror = 0;
    // The values go into locals first, so an exception during reading leaves the object as it was.
    double angle = 0, cosine = 1, sine = 0;
    CICGeomPoint origin;
    ar >> mirror >> angle >> cosine >> sine;
    RequireFinite({angle, cosine, sine});
    origin.Serialize(ar);
    m_bMirror = mirror;
    m_dAngle = angle;
    m_dCos = cosine;
    m_dSin = sine;
    m_origin.x = origin.x;
    m_origin.y = origin.y;
}

void CICTransformRotor::SetAngle(double angle)
{
    m_dAngle = angle;
    m_dCos = std::cos(angle);
    m_dSin = std::sin(angle);
}

void CICTransformRotor::SetOrigin(double x, double y)
{
    m_origin.x = x;
    m_origin.y = y;
}

void CICTransformRotor::Set(double x, double y, double angle, int mirror)
{
    SetOrigin(x, y);
    SetAngle(angle);
    m_bMirror = mirror;
}

void CICTransformRotor::MoveOriginLocal(double a, double b)
{
    // The step is turned before it is added: at a quarter turn (1, 0) moves the origin by (0, 1).
    m_origin.x += a * m_dCos - b * m_dSin;
    m_origin.y += a * m_dSin + b * m_dCos;
}

void CICTransformRotor::Transform(double& x, double& y) const
{
    // The mirror comes first, in local coordinates. With origin (10, 0), a quarter turn and the
    // mirror, (1, 2) becomes (12, 1).
    const double y1 = m_bMirror ? -y : y;
    const double x0 = x;
    x = x0 * m_dCos - y1 * m_dSin + m_origin.x;
    y = x0 * m_dSin + y1 * m_dCos + m_origin.y;
}

void CICTransformRotor::InverseTransform(double& x, double& y) const
{
    // Undoes Transform in reverse order: origin, rotation, then mirror. (12, 1) from the example
    // there gives (1, -2) and finally (1, 2).
    const double dx = x - m_origin.x, dy = y - m_origin.y;
    x = dx * m_dCos + dy * m_dSin;
    y = dy * m_dCos - dx * m_dSin;
    if (m_bMirror)
        y = -y;
}

void CICTransformRotor::TransformBack(double& x, double& y) const
{
    const double y1 = m_bMirror ? -y : y;
    const double x0 = x;
    x = x0 * m_dCos + y1 * m_dSin - m_origin.x;
    y = y1 * m_dCos - x0 * m_dSin - m_origin.y;
}

void CICTransformRotor::CopyFrom(const CICTransformRotor& other)
{
    m_bMirror = other.m_bMirror;
    m_origin.CopyFrom(&other.m_origin);
    m_dAngle = other.m_dAngle;
    m_dCos = other.m_dCos;
    m_dSin = other.m_dSin;
}

CICTransformRotorZoom::CICTransformRotorZoom(double x1, double y1, double x2, double y2, double zoom)
    : m_origin(x1, y1), m_dZoomX(zoom), m_dZoomY(zoom)
{
    const double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A shorter line keeps the members' defaults, angle 0 with cosine 1 and sine 0, which also
    // avoids dividing by zero.
    if (len >= 0.0001) {
        m_dCos = (x2 - x1) / len;
        m_dSin = (y2 - y1) / len;
        m_dAngle = std::atan2(y2 - y1, x2 - x1);
    }
}

CICTransformRotorZoom::CICTransformRotorZoom(const CICGeomSegment& segment, double zoom)
    : CICTransformRotorZoom(segment.x1, segment.y1, segment.x2, segment.y2, zoom)
{
}

void CICTransformRotorZoom::MoveAlong(double d)
{
    // The distance is in world units; the zoom does not scale it.
    m_origin.x += d * m_dCos;
    m_origin.y += d * m_dSin;
}

void CICTransformRotorZoom::MoveLocal(double a, double b)
{
    m_origin.x += a * m_dCos - b * m_dSin;
    m_origin.y += a * m_dSin + b * m_dCos;
}

void CICTransformRotorZoom::TransformXY(double& x, double& y) const
{
    const double x0 = x;
    // x0 holds the old x because the next line still needs it. On a line pointing up with zoom 3
    // and origin (0, 0), (2, 0) lands at (0, 6).
    x = (x0 * m_dCos - y * m_dSin) * m_dZoomX + m_origin.x;
    y = (x0 * m_dSin + y * m_dCos) * m_dZoomY + m_origin.y;
}
