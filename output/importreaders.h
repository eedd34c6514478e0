#pragma once
// The readers and the strip packer behind the model and DXF import
// operators, and the model loader of the size-sign set, handed down to the
// libraries below at program start.

namespace kv {

// Installs them all; once is enough.
void InstallImportReaders();

} // namespace kv
