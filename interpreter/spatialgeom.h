#pragma once
// A 3D stand-in for a draft object in a measurement: the object's own 3D
// geometry, or a plane point or line mapped onto the surface its record
// refers to (no geometry when it has no surface).

#include "geometry/geomline3dsurface.h"
#include "geometry/geompoint3dsurface.h"

#include <memory>

class CICDraftObject;

struct CICSpatialGeom
{
    std::unique_ptr<CICGeomPoint3dSurface> point;
    std::unique_ptr<CICGeomLine3dSurface> line;
    const CICGeomObject* geom = nullptr;

    const CICGeomPoint3d* AsPoint() const { return dynamic_cast<const CICGeomPoint3d*>(geom); }
    const CICGeomLine3d* AsLine() const { return dynamic_cast<const CICGeomLine3d*>(geom); }
};

CICSpatialGeom ToSpatialGeom(const CICDraftObject* object);
