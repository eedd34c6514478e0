#pragma once
// Helpers of the drawing-resource tests: golden files, archives in memory
// and the recorded message boxes.

#include "platform/archive.h"
#include "platform/messages.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace kvtest {

inline QString DataPath(const char* name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromUtf8(name);
}

inline QByteArray ReadData(const char* name)
{
    QFile file(DataPath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The bytes an object writes through an archive.
template <class T>
QByteArray Store(T& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    ar.Flush();
    return bytes;
}

// Reads an object from bytes through an archive (exceptions pass).
template <class T>
void Load(T& object, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    object.Serialize(ar);
}

inline kv::RecordingMessageService& Messages()
{
    return *static_cast<kv::RecordingMessageService*>(kv::CurrentMessageService());
}

} // namespace kvtest

#include <random>
#include <vector>

namespace kvtest {

// Copies of a file with a few bytes changed or the end cut, from a fixed
// seed: readers must refuse or read them, never crash.
inline std::vector<QByteArray> Mutations(const QByteArray& bytes, int count)
{
    std::mt19937 random(12345);
    std::vector<QByteArray> out;
    for (int i = 0; i < count && !bytes.isEmpty(); ++i) {
        QByteArray b = bytes;
        if (i % 5 == 4) {
            b.truncate(qsizetype(random() % size_t(b.size())));
        } else {
            for (int k = 0; k < 1 + i % 4; ++k)
                b[qsizetype(random() % size_t(b.size()))] = char(random() % 256 < 128 ? 0xFF : random() % 256);
        }
        out.push_back(b);
    }
    return out;
}

} // namespace kvtest
