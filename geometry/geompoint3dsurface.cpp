/*
 * Ties a space point to a draft point and a surface, evaluating the position once in SetSource;
 * later changes of either do not move it.
 */
#include "geometry/geompoint3dsurface.h"

#include "geometry/geompoint.h"
#include "geometry/geomsurface.h"

KV_IMPLEMENT_SERIAL(CICGeomPoint3dSurface, CICGeomPoint3d, 1)

void CICGeomPoint3dSurface::CopyFrom(const CICGeomObject* other)
{
    CICGeomPoint3d::CopyFrom(other);
    if (const auto* p = dynamic_cast<const CICGeomPoint3dSurface*>(other)) {
        m_pSource = p->m_pSource;
        m_pSurface = p->m_pSurface;
    }
}

void CICGeomPoint3dSurface::SetSource(CICGeomPoint* p, CICGeomSurface* s)
{
    m_pSource = p;
    m_pSurface = s;
    // With either pointer null the coordinates stay.
    if (p && s)
        s->Evaluate(this, p->x, p->y);
}
