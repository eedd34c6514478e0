/*
 * Protects an object against a failed load by serializing it to memory first and reading that copy
 * back if the load throws.
 */
#include "platform/readaside.h"

#include "platform/archive.h"

#include <QBuffer>

namespace kv {

QByteArray StoreSnapshot(CObject& object)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    // The archive may still hold bytes of its own, which would be missing from the buffer.
    ar.Flush();
    return buffer.data();
}

bool RestoreSnapshot(CObject& object, const QByteArray& snapshot)
{
    QBuffer buffer;
    buffer.setData(snapshot);
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive ar(&buffer, CArchive::load);
        object.Serialize(ar);
        return true;
    } catch (const CException&) {
        return false;
    }
}

void ReadOrRestore(CObject& target, const std::function<void()>& read)
{
    const QByteArray before = StoreSnapshot(target);
    try {
        read();
    } catch (...) {
        RestoreSnapshot(target, before);
        // Passes on the original exception, whatever its type.
        throw;
    }
}

} // namespace kv
