// Zip archives: what is written reads back and passes unzip's own test; a
// file that cannot be read or a disk that fills leaves no archive behind
// and the old one in place.

#include "platform/process.h"
#include "platform/tests/filesizelimit.h"
#include "platform/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray Noise(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bytes;
}

} // namespace

TEST(ZipArchive, WritesEntriesThatUnzipTests)
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, QStringLiteral("описание.txt"), "\xFF\xFEtext");
    const QString b = WriteFile(dir, QStringLiteral("b.reg"), QByteArray(5000, 'x'));
    const QString zip = dir.filePath(QStringLiteral("03150930.zip"));
    QString error;
    ASSERT_TRUE(kv::WriteZipArchive(zip, {{a, QStringLiteral("описание.txt")}, {b, QStringLiteral("home/u/b.reg")}}, &error))
        << error.toStdString();
    QStringList names;
    ASSERT_TRUE(kv::ListZipArchive(zip, &names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("описание.txt"), QStringLiteral("home/u/b.reg")}));
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    kv::ProcessOptions options;
    options.captureOutput = true;
    const kv::ProcessResult result = kv::RunProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), zip}, options);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
}

TEST(ZipArchive, FailuresLeaveNoArchiveAndKeepTheOldOne)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("p.zip"));
    const QString small = WriteFile(dir, QStringLiteral("small.txt"), "old");
    ASSERT_TRUE(kv::WriteZipArchive(zip, {{small, QStringLiteral("small.txt")}}));
    const QByteArray old = [&] {
        QFile f(zip);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A file that is not there.
    QString error;
    EXPECT_FALSE(kv::WriteZipArchive(zip, {{dir.filePath(QStringLiteral("none")), QStringLiteral("none")}}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A disk that fills: incompressible data beyond the file size limit.
    const QString big = WriteFile(dir, QStringLiteral("big.bin"), Noise(256 * 1024));
    {
        kv::test::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(kv::WriteZipArchive(zip, {{big, QStringLiteral("big.bin")}}, &error));
    }
    QFile kept(zip);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    // Nothing half-written beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << QDir(dir.path()).entryList(QDir::Files).join(u' ').toStdString();
    // No folder to write into.
    EXPECT_FALSE(kv::WriteZipArchive(dir.filePath(QStringLiteral("no/such/p.zip")), {{small, QStringLiteral("s")}}, &error));
}
