/*
 * Implements the planar point mostly by handing x and y to shared planar helpers that change them
 * in place. Draw selects the pen for the point kind and passes through DrawMarker to
 * DrawMarkerOfKind, which builds a square from four device segments. DrawRaw draws a cross with
 * the current pen instead and makes no visibility check of its own.
 */
#include "geometry/geompoint.h"

#include "geometry/geombounds.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "geometry/transformrotor.h"
#include "platform/strings.h"
#include "geometry/drawvector.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomPoint, CICGeomObject, 1)

void CICGeomPoint::Serialize(CArchive& ar)
{
    CICGeomObject::Serialize(ar);
    SerializeGeomVersion(ar);
    SerializeFinitePair(ar, x, y);
}

// Gives 0 or 2 here, not 1: a point of the same class outside the tolerance also counts as
// different. The class must match exactly, while IsEqual accepts derived points.
int CICGeomPoint::Compare(const CICGeomObject* other, double tolerance) const
{
    if (!other || other->GetRuntimeClass() != GetRuntimeClass())
        return 0;
    const auto* p = static_cast<const CICGeomPoint*>(other);
    // The cheap sum of offsets rejects distant points first. It is at most 1.42 times the true
    // distance, so the limit of 5 tolerances loses no match. At tolerance 1, offset (3, 3) fails
    // with 6 > 5; (2, 2) passes with 4 and then fails at distance 2.83.
    if (ManhattanDistance2d(x, y, p->x, p->y) <= 5 * tolerance && Distance2d(x, y, p->x, p->y) <= tolerance)
        return 2;
    return 0;
}

void CICGeomPoint::TransformByRotor(const CICTransformRotor* rotor)
{
    rotor->Transform(x, y);
}

void CICGeomPoint::DrawRaw(QPainter* dc, CICDrawVector* dv)
{
    double X = 0, Y = 0;
    dv->WorldToDeviceExact(x, y, X, Y);
    const double f1 = dv->m_dScale, f2 = dv->m_dYFactor;
    // Both sizes start from 100 times the layer's scale; the second also takes the y factor.
    dv->DrawCross(X, Y, 100 * f1, 100 * f1 * f2, dc);
}

std::unique_ptr<CICGeomObject> CICGeomPoint::CreateMapped(CICDrawVector* dv) const
{
    // Built from the coordinates alone, so the copy has no colour override.
    auto p = std::make_unique<CICGeomPoint>(x, y);
    dv->ApplyTransforms(p->x, p->y);
    return p;
}

void CICGeomPoint::MapInPlace(CICDrawVector* dv)
{
    dv->ApplyTransforms(x, y);
}

// Mind the parameter order: maxY comes before minY.
void CICGeomPoint::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    if (extend) {
        *minX = std::min(*minX, x);
        *maxX = std::max(*maxX, x);
        *minY = std::min(*minY, y);
        *maxY = std::max(*maxY, y);
    } else {
        *minX = *maxX = x;
        *minY = *maxY = y;
    }
}

QString CICGeomPoint::GetDescription() const
{
    return kv::Sprintf(QStringLiteral("x=%6.2lf y=%6.2lf"), x, y);
}

void CICGeomPoint::CopyFrom(const CICGeomObject* other)
{
    CICGeomObject::CopyFrom(other);
    // The cast is unchecked, so other has to be a 2D point or derived from one.
    const auto* p = static_cast<const CICGeomPoint*>(other);
    x = p->x;
    y = p->y;
}

void CICGeomPoint::Draw(QPainter* dc, CICDrawVector* dv)
{
    if (!IsKindToDraw(dv, 0))
        return;
    // Must be a named local: the pen has to stay selected until the marker is drawn.
    CICSelectedPen pen(dv, 0, m_pColour, dc);
    DrawMarker(dc, dv);
}

void CICGeomPoint::Rotate(double angle, double cx, double cy)
{
    RotatePoint(angle, cx, cy, x, y);
}

void CICGeomPoint::Mirror(const CICGeomSegment* axis)
{
    MirrorAbout(axis->x1, axis->y1, axis->x2, axis->y2);
}

void CICGeomPoint::Move(double dx, double dy)
{
    x += dx;
    y += dy;
}

void CICGeomPoint::MovePolar(double angle, double distance)
{
    MovePolarPoint(angle, distance, x, y);
}

int CICGeomPoint::IsEqual(const CObject* other) const
{
    if (!other || !other->IsKindOf(KV_RUNTIME_CLASS(CICGeomPoint)))
        return 0;
    const auto* p = static_cast<const CICGeomPoint*>(other);
    return ManhattanDistance2d(x, y, p->x, p->y) < 0.0001 ? 1 : 0;
}

void CICGeomPoint::MirrorAbout(double x1, double y1, double x2, double y2)
{
    ReflectPoint(x1, y1, x2, y2, x, y);
}

void CICGeomPoint::SetMidpoint(const CICGeomPoint& a, const CICGeomPoint& b)
{
    x = (a.x + b.x) / 2;
    y = (a.y + b.y) / 2;
}

void CICGeomPoint::Scale(double kx, double ky, double cx, double cy)
{
    // The offset from the centre is multiplied: x = 13 about cx = 10 with kx = 2 gives 16. A
    // negative factor also flips the side.
    x = cx + (x - cx) * kx;
    y = cy + (y - cy) * ky;
}

double CICGeomPoint::DistanceTo(const CICGeomPoint& p) const
{
    return Distance2d(x, y, p.x, p.y);
}

void CICGeomPoint::DrawMarker(QPainter* dc, CICDrawVector* dv)
{
    DrawMarkerOfKind(dc, dv, 0);
}

void CICGeomPoint::DrawSpecialMarker(QPainter* dc, CICDrawVector* dv)
{
    DrawMarkerOfKind(dc, dv, 2);
}

void CICGeomPoint::DrawMarkerOfKind(QPainter* dc, CICDrawVector* dv, int kind)
{
    // The kind affects only the size; the pen is the caller's.
    const double h = dv->GetObjectSize(kind) / 2;
    // The first corner is repeated as the fifth so that the loop can draw the closing side as i to
    // i + 1.
    const double corners[5][2] = {
        {x - h, y - h}, {x - h, y + h}, {x + h, y + h}, {x + h, y - h}, {x - h, y - h}};
    // The sides are bounded segments drawn whole: nothing when lines are off.
    if (!dv->IsKindDrawn(1))
        return;
    for (int i = 0; i < 4; ++i) {
        int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        dv->WorldToDevice(corners[i][0], corners[i][1], X1, Y1);
        dv->WorldToDevice(corners[i + 1][0], corners[i + 1][1], X2, Y2);
        dv->DrawSegment(X1, Y1, X2, Y2, dc);
    }
}
