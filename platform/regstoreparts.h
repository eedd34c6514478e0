#pragma once
// Shared by the parts of the registry store: value encoding
// (regvalue.cpp), the text form (regtext.cpp), the hive files with their
// locking (reghive.cpp) and the public calls (regstore.cpp). Not for use
// outside them.

#include "platform/regstore.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace kv::regstore {

// Deeper trees are refused so that reading, writing and freeing a hostile
// file cannot exhaust the stack.
constexpr int kMaxDepth = 512;

// Key and value names compare without case, as the registry does.
inline bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The UTF-16LE unit at a byte position (pos + 1 must be inside the data).
inline char16_t UnitAt(const QByteArray& data, qsizetype pos)
{
    return char16_t(uchar(data[pos]) | (uchar(data[pos + 1]) << 8));
}

// One change: lock, re-read, apply, write, unlock. fn(root, changed)
// returns the status and sets changed when the tree must be written.
RegStatus ModifyHive(RegHive which, const std::function<RegStatus(RegKey& root, bool& changed)>& fn);
// fn on the tree as the hive file stands now.
RegStatus ReadHive(RegHive which, const std::function<RegStatus(const RegKey& root)>& fn);

// Writes on the calling thread flush the hive file to the disk unless a
// DeferSync lives there (its count).
void DeferSyncDepth(int step);
// Changes on the calling thread go to the tree only, and to the file at
// the next write, flush or sync of the hive, when the event loop is idle or
// when the process ends, unless the count is 0.
void DeferWriteDepth(int step);
// Writes a hive's unwritten changes to its file (not flushed to the disk).
RegStatus FlushHive(RegHive which);
// Writes a hive's unwritten changes and flushes its last write to the disk.
RegStatus SyncHive(RegHive which);

QString HiveFileOf(RegHive which);
void SetHiveFileOf(RegHive which, const QString& file);
RegStatus HiveStatusOf(RegHive which, QString* message);

} // namespace kv::regstore
