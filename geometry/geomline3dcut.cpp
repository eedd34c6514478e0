// Crossings of 3D lines with surfaces.

#include "geometry/geomline3d.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geomplane.h"

// Routes a crossing request by the kind of surface: a plane is unpacked into its origin and two
// spanning points for the three-point overload, anything else goes to the mesh search.
int CICGeomLine3d::IntersectPlane(const CICGeomSurfacePlane* plane, CICGeomPoint3d* points, double* t,
                                  int withinRange, int maxCount) const
{
    return IntersectPlane(plane->m_origin, plane->m_uPoint, plane->m_vPoint, points, t, withinRange, maxCount);
}

int CICGeomLine3d::IntersectSurface(const CICGeomSurface* surface, double* t, CICGeomPoint3d* points, int,
                                    int maxCount) const
{
    // The literal 1 drops crossings outside the parameter range whatever the caller passed.
    if (const auto* plane = dynamic_cast<const CICGeomSurfacePlane*>(surface))
        return IntersectPlane(plane, points, t, 1, maxCount);
    return IntersectSurfaceMesh(*this, *surface, points, maxCount);
}
