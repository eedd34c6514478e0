#pragma once
// Whether a program file is running now, for modules of which one copy at a
// time may run. Looks at the process list (Linux: /proc): a process of this
// user whose program file, or whose script when it runs under an
// interpreter, is the given file.

#include <QString>

namespace kv {

bool IsProgramRunning(const QString& programPath);

} // namespace kv
