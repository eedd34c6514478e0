/*
 * Checks that a save which fails midway leaves the previous file untouched. Each test first writes
 * known old contents, then makes the save fail, either through a file size limit held for one
 * scope or through an exception from the writer callback, and reads the target back. The same
 * guarantee is checked for the registry export, whose own Save reports failure through a bool and
 * an error text.
 */
#include "platform/exceptions.h"
#include "platform/regexport.h"
#include "platform/regstore.h"
#include "platform/tests/filesizelimit.h"
#include "platform/textfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a vanished target also fails the comparison with
// the old contents.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion leaves only this helper, not the calling test. The file is closed on return, so
// the old contents are on disk before the save begins.
void WriteOld(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old contents");
}

// A save cut short by the file size limit fails and keeps the old file,
// however the writer wrote and whether or not it looked at the results.
TEST(WriteFileAtomically, ShortWriteFailsTheSaveAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    const QByteArray big(64 * 1024, 'x');
    const std::function<void(QIODevice&)> writers[] = {
        [&](QIODevice& out) { out.write(big); },   // one write, result ignored
        [&](QIODevice& out) {
            for (int i = 0; i < big.size(); i += 100)
                out.write(big.constData() + i, 100);
        },
        [&](QIODevice& out) { out.write(big.left(16 * 1024)); },   // below the buffer, above the limit
    };
    // Every writer produces more than the 10000 bytes allowed; even the smallest asks for 16384.
    for (size_t k = 0; k < std::size(writers); ++k) {
        WriteOld(path);
        // Starts as true, so the check below passes only if the save itself returned false.
        bool saved = true;
        QString error;
        {
            // The limit lasts only for this block, so the checks that follow run without it.
            kv::test::FileSizeLimit limit(10000);
            ASSERT_TRUE(limit.IsActive());
            saved = kv::WriteFileAtomically(path, writers[k], &error);
        }
        EXPECT_FALSE(saved) << k;
        EXPECT_FALSE(error.isEmpty()) << k;
        EXPECT_TRUE(ReadAll(path) == "old contents") << k;
        // No partial file may be left visible beside the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("target.bin")}) << k;
    }
    // Without the limit the same writers save.
    EXPECT_TRUE(kv::WriteFileAtomically(path, writers[0]));
    // Compared inside EXPECT_TRUE so that a failure does not print 64 KiB of data.
    EXPECT_TRUE(ReadAll(path) == big);
}

TEST(WriteFileAtomically, WriterExceptionKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("target.bin"));
    WriteOld(path);
    // The exception comes after four bytes were written. It must be turned into a false result,
    // since one that escaped would fail the test.
    EXPECT_FALSE(kv::WriteFileAtomically(path, [](QIODevice& out) {
        out.write("half");
        throw CInvalidArgException();
    }));
    EXPECT_TRUE(ReadAll(path) == "old contents");
}

TEST(WriteFileAtomically, RegistryExportCutShortKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.reg"));
    WriteOld(path);
    // 2000 values of 40 characters make at least 80000 characters of data, well past the limit.
    kv::RegKey key;
    for (int i = 0; i < 2000; ++i)
        key.SetValue(QStringLiteral("Value%1").arg(i), kv::RegValue::FromString(QString(40, QLatin1Char('v'))));
    kv::RegEdit4Writer writer;
    writer.AddKey(key, QStringLiteral("K"));
    QString error;
    bool saved = true;
    {
        kv::test::FileSizeLimit limit(10000);
        saved = writer.Save(path, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ReadAll(path) == "old contents");
}

} // namespace
