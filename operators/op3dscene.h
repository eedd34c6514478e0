#pragma once
// Scenes, the 3D points, segments and smooth lines built on them, and
// their turns and shifts.

namespace kv::ops {

void InstallSceneBodies();
void InstallTransform3dBodies();
void InstallPlaneBodies();

} // namespace kv::ops
