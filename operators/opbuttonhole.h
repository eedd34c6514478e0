#pragma once
// Buttonhole and stitch-line operators on pattern pieces.

namespace kv::ops {

void InstallButtonholeBodies();

} // namespace kv::ops
