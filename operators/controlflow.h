#pragma once
// Control flow, blocks and modules.

#include "operators/bodyprotocol.h"

#include <functional>
#include <memory>

class CICAlgorithm;

namespace kv::ops {

// Module calls deeper than this stop the row (a module calling itself).
constexpr int kMaxModuleDepth = 64;

// How a module name becomes a loaded module table; by default the name is
// completed as module paths are and the file is read. Tests and callers
// with their own storage install another (null: the default).
void SetModuleLoader(std::function<std::unique_ptr<CICAlgorithm>(CICInterpretator&, const QString&)> loader);

// Binds the actual parameters of the "Модуль" row being executed to the
// formal names of the module's "Параметры" row and rewrites the module's
// later rows with them.
void BindModuleParameters(CICInterpretator& in, CICAlgorithm& module, int parametersRow);

} // namespace kv::ops
