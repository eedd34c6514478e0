/*
 * Stores, compares, draws and picks a point in space. DrawGl checks the visibility switch, then
 * the OpenGL target, and sets the pen before it calls the virtual DrawGlMarker. ScreenDistance
 * projects the point to the window first and measures there in two dimensions.
 */
#include "geometry/geompoint3d.h"

#include "geometry/geombounds.h"
#include "geometry/drawgl.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/planarmath.h"
#include "geometry/transform3d.h"
#include "platform/strings.h"
#include "geometry/drawvector.h"

#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomPoint3d, CICGeomObject, 1)

void CICGeomPoint3d::Serialize(CArchive& ar)
{
    CICGeomObject::Serialize(ar);
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar << x << y << z;
        return;
    }
    // Read into locals so that a failed read or check leaves the old coordinates.
    double nx = 0, ny = 0, nz = 0;
    ar >> nx >> ny >> nz;
    RequireFinite({nx, ny, nz});
    x = nx;
    y = ny;
    z = nz;
}

QString CICGeomPoint3d::GetDescription() const
{
    return kv::Sprintf(QStringLiteral("x=%6.2lf y=%6.2lf z=%6.2lf"), x, y, z);
}

void CICGeomPoint3d::CopyFrom(const CICGeomObject* other)
{
    // Null or another class is ignored without an error, unlike in CICGeomSurfacePlane::CopyFrom,
    // which throws.
    const auto* p = dynamic_cast<const CICGeomPoint3d*>(other);
    if (!p)
        return;
    m_pColour = p->m_pColour;
    x = p->x;
    y = p->y;
    z = p->z;
}

void CICGeomPoint3d::DrawGl(CICDrawVector* dv)
{
    if (!IsKindToDraw(dv, 0))
        return;
    CICDrawGl* gl = GetDrawGl(dv);
    if (!gl)
        return;
    gl->SetGlPen(0, m_pColour);
    DrawGlMarker(dv);
}

void CICGeomPoint3d::Transform3d(const CICTransform3d* m)
{
    m->TransformPoint(this);
}

void CICGeomPoint3d::DrawGlMarker(CICDrawVector* dv)
{
    // An object size of 50 at scale 0.2 passes 0.4 * 0.5 * 50 * 0.2 = 2.
    DrawGlWindowSquare(dv, x, y, z, 0.4 * 0.5 * dv->GetObjectSize(0) * dv->m_dScale);
}

int CICGeomPoint3d::IsEqual(const CObject* other) const
{
    // Tested against this object's run-time class, so the order matters: a plain 3D point accepts
    // a CICGeomPoint3dSurface, but not the other way round.
    if (!other || !other->IsKindOf(GetRuntimeClass()))
        return 0;
    const auto* p = static_cast<const CICGeomPoint3d*>(other);
    return ManhattanDistance3d(x, y, z, p->x, p->y, p->z) < kGeomEqualEps ? 1 : 0;
}

double CICGeomPoint3d::DistanceTo(const CICGeomPoint3d& p) const
{
    return Distance3d(x, y, z, p.x, p.y, p.z);
}

double CICGeomPoint3d::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                      CICDrawVector* dv) const
{
    double wx = 0, wy = 0, wz = 0;
    // On a miss nearest is left as it was.
    if (!ProjectToWindow(dv, x, y, z, &wx, &wy, &wz))
        return kPickMiss;
    if (nearest) {
        nearest->x = wx;
        nearest->y = wy;
    }
    return Distance2d(screenPoint->x, screenPoint->y, wx, wy);
}
