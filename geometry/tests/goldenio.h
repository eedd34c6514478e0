/*
 * Hands tests the bytes of stored reference files and runs archive code over memory: StoreToBytes
 * returns what a callback wrote through a storing CArchive, and LoadFromBytes gives a callback a
 * loading one over such bytes.
 */
#pragma once
// Reading golden files and running an archive over bytes in memory.

#include "platform/archive.h"

#include <QBuffer>
#include <QFile>
#include <functional>

inline QByteArray ReadGolden(const char* name)
{
    QFile f(QString::fromUtf8(KV_TEST_DATA_DIR) + QLatin1Char('/') + QString::fromUtf8(name));
    // A file that cannot be opened reads as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline QByteArray StoreToBytes(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        write(ar);
        ar.Flush();
    }
    return bytes;
}

inline void LoadFromBytes(QByteArray bytes, const std::function<void(CArchive&)>& read)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    read(ar);
}
