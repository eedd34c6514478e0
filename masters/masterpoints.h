#pragma once
// Small look-ups the block and multiple-execution masters share.

#include "draft/draftobject.h"
#include "geometry/geompoint.h"

#include <vector>

class CICGeomSplain;

namespace kv::masters {

// The point geometry of a draft object; null for anything else.
inline const CICGeomPoint* PointGeom(const CICDraftObject* object)
{
    return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
}

} // namespace kv::masters
