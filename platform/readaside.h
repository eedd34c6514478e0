#pragma once
// Loads that leave their target as it was when the bytes are bad, for
// objects that read straight into their members: a snapshot of the stored
// form is taken first and read back when the load fails.

#include <QByteArray>
#include <functional>

class CObject;

namespace kv {

// The object's stored form, kept in memory.
QByteArray StoreSnapshot(CObject& object);
// False when the snapshot did not read back.
bool RestoreSnapshot(CObject& object, const QByteArray& snapshot);

// Runs read, which loads into target; when it throws, target is put back
// from its snapshot and the exception goes on.
void ReadOrRestore(CObject& target, const std::function<void()>& read);

} // namespace kv
