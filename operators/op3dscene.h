#pragma once
// Scenes, the 3D points, segments and smooth lines built on them, and
// their turns and shifts.

class CICGeomLine3d;
class CICGeomPoint3d;
class CICInterpretator;

namespace kv::ops {

// 5003 without a sheet, 5060 when the current sheet is not a scene.
void RequireScene(CICInterpretator& in);
// The 3D point of operand k (the temporary 3D stand-in of a plane one);
// the origin when it is none.
CICGeomPoint3d Point3dOf(CICInterpretator& in, int k);
// The 3D line of operand k (or its stand-in); CInvalidArgException when
// it is none.
const CICGeomLine3d* Line3dOf(CICInterpretator& in, int k);

// 5067 when operand 0 is a plane line: it stands in for a 3D line only
// through a temporary object, and changing that would keep nothing.
void RefusePlaneLine(CICInterpretator& in);

void InstallSceneBodies();
void InstallTransform3dBodies();
void InstallPlaneBodies();

} // namespace kv::ops
