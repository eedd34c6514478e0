#pragma once
// Registry changes written later. While a RegDeferWrite lives on a thread,
// that thread's changes go at once to the hive as this process reads it,
// and to the hive file later: at the hive's next write, RegFlush or
// RegStore::Sync, when the event loop is idle, or when the process ends.
// Changes that cancel out before then are never written. Other programs see
// such a change only once it is written, and a crash may lose it: for lists
// like the open-file list, which the autosave writes for good before the
// copy it names.

#include "platform/regstore.h"

namespace kv {

class RegDeferWrite
{
public:
    RegDeferWrite();
    ~RegDeferWrite();
    RegDeferWrite(const RegDeferWrite&) = delete;
    RegDeferWrite& operator=(const RegDeferWrite&) = delete;
};

// Writes a hive's deferred changes to its file (not flushed to the disk).
RegStatus RegFlush(RegHive hive);

} // namespace kv
