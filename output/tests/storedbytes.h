#pragma once
// Golden files of the test folder and objects in their stored form.

#include "platform/archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <initializer_list>

inline QByteArray Golden(const char* name)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The objects written one after the other, each with its class tag.
inline QByteArray StoreObjects(std::initializer_list<const CObject*> objects)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    for (const CObject* object : objects)
        ar.WriteObject(object);
    ar.Flush();
    return buffer.data();
}
