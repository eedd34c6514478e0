#pragma once
// Scenes and the 3D points, segments and smooth lines built on them.

namespace kv::ops {

void InstallSceneBodies();

} // namespace kv::ops
