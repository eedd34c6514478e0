#pragma once
// Pictures fitted onto the construction.

namespace kv::ops {

void InstallFitPictureBodies();

} // namespace kv::ops
