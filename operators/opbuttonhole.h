#pragma once
// Buttonhole and stitch-line operators on pattern pieces.

namespace kv::ops {

// Buttonhole marks and stitch lines.
void InstallButtonholeBodies();
void InstallStitchBodies();

} // namespace kv::ops
