#pragma once
// The readers and the strip packer behind the model and DXF import
// operators, the model loader of the size-sign set, the DOS model converter
// of the model import and the rule-table reader of the grading
// information, handed down to the libraries below at program start.

namespace kv {

// Installs them all; once is enough.
void InstallImportReaders();

} // namespace kv
