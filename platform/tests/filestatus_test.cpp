#include "platform/filestatus.h"
#include "platform/textfiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using kv::ReadOnlyFile;

namespace {

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

} // namespace

// What one look at an open file tells must be what the file's own status
// says: the open of a document takes its read-only check, its size limit
// and the model's times from it.
TEST(ReadOnlyFile, StatusAndBytesComeFromOneLook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray big(100000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    const QString path = Write(dir, "a.cnstr", big);
    const timespec times[2] = {{1500000000, 0}, {1600000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), big.size());
    EXPECT_TRUE(file.OwnerWritable());
    EXPECT_EQ(file.ModifiedSecs(), 1600000000);
    EXPECT_EQ(file.ModifiedSecs(), QFileInfo(path).lastModified().toSecsSinceEpoch());
    const QDateTime born = QFileInfo(path).birthTime();
    EXPECT_EQ(file.BornSecs(), born.isValid() ? born.toSecsSinceEpoch() : 0);
    QByteArray bytes;
    EXPECT_FALSE(file.ReadAll(bytes, big.size() - 1));
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.ReadAll(bytes, big.size()));
    EXPECT_EQ(bytes, big);

    // A file that grew after the look is read to its end.
    ASSERT_TRUE(file.Open(path));
    {
        QFile more(path);
        ASSERT_TRUE(more.open(QIODevice::Append));
        more.write("tail");
    }
    ASSERT_TRUE(file.ReadAll(bytes, 1 << 20));
    EXPECT_EQ(bytes, big + "tail");

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_TRUE(file.Open(path));
    EXPECT_FALSE(file.OwnerWritable());

    const QString empty = Write(dir, "empty.cnstr", QByteArray());
    ASSERT_TRUE(file.Open(empty));
    ASSERT_TRUE(file.ReadAll(bytes, 10));
    EXPECT_TRUE(bytes.isEmpty());

    EXPECT_FALSE(file.Open(dir.path()));
    EXPECT_FALSE(file.Open(dir.filePath(QStringLiteral("missing.cnstr"))));
    EXPECT_FALSE(file.Open(QString()));
    EXPECT_FALSE(file.ReadAll(bytes, 10));
}

TEST(ReadOnlyFile, ModificationTimeOfAFolderToTheNanosecond)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const timespec times[2] = {{1600000000, 0}, {1600000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), times, 0), 0);
    int64_t ns = 0;
    ASSERT_TRUE(kv::ModifiedNanoseconds(dir.path(), ns));
    EXPECT_EQ(ns, int64_t(1600000000) * 1000000000 + 123456789);
    EXPECT_FALSE(kv::ModifiedNanoseconds(dir.filePath(QStringLiteral("missing")), ns));
}

// A save replaces its file with a new one: the file keeps the creation time
// of the file it replaced, each time; a new file is created now.
TEST(ReadOnlyFile, ASavedFileKeepsItsCreationTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Юбка.cnstr"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(kv::WriteFileAtomically(path, [](QIODevice& out) { out.write("one"); }));
    const int64_t created = kv::CreatedSecs(path);
    EXPECT_GE(created, before);
    EXPECT_LE(created, QDateTime::currentSecsSinceEpoch());

    // Created long ago, saved twice since.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(kv::KeepCreatedSecs(file.handle(), 1200000000));
    }
    for (const char* bytes : {"two", "three"}) {
        ASSERT_TRUE(kv::WriteFileAtomically(path, [bytes](QIODevice& out) { out.write(bytes); }));
        EXPECT_EQ(kv::CreatedSecs(path), 1200000000) << bytes;
        ReadOnlyFile file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_EQ(file.BornSecs(), 1200000000) << bytes;
    }
    EXPECT_EQ(kv::CreatedSecs(dir.filePath(QStringLiteral("none"))), 0);
}
