/*
 * Lets tests compare an object's archive form with expected bytes: StoreBytes and LoadBytes run
 * Serialize over a buffer in memory, and ReadGolden fetches bytes from the test data folder.
 */
#pragma once
// An object's archive form as bytes, and golden files of the test folder.

#include "platform/archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline QByteArray ReadGolden(const char* name)
{
    return ReadFileBytes(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name));
}

inline QByteArray StoreBytes(CObject& object)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    // The archive may still hold bytes of its own, and without the flush the result could be
    // short.
    ar.Flush();
    return buffer.data();
}

inline void LoadBytes(CObject& object, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    object.Serialize(ar);
}
