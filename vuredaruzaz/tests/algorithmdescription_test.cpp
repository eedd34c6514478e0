/*
 * Reads the description text out of sample algorithm files and compares it with the text expected
 * for each. kv::ReadAlgorithmDescription gets a file and a folder for its working copy; the
 * fixture supplies a fresh folder to each test, and TmpEmpty shows whether a copy was left in it.
 */
#include "vuredaruzaz/algorithmdescription.h"

#include "platform/exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Data(const char* name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/") + QLatin1String(name);
}

class AlgorithmDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    bool TmpEmpty() const
    {
        // Hidden entries count as well, so a leftover whose name starts with a dot is noticed too.
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    }
    QTemporaryDir tmp;
};

TEST_F(AlgorithmDescriptionTest, ReadsDescriptionAfterTheFieldsOfEachVersion)
{
    struct Case { const char* file; const char* text; } cases[] = {
        {"alg_cnstr_v5.cnstr", "Описание пять"},          // nothing skipped
        {"alg_cnstr_v10_caps.cnstr", "Описание десять"},  // capitals, four fields
        {"alg_cnstr_v13.cnstr", "Тринадцать"},            // ten fields
        {"alg_kvstu_v14.cnstr", "Четырнадцать\r\nстрока 2"},   // eleven fields
        {"alg_kvdem_v23.cnstr", "Версия 23"},
        {"alg_other.cnstr", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::ReadAlgorithmDescription(Data(c.file), tmp.path()), QString::fromUtf8(c.text)) << c.file;
        EXPECT_TRUE(TmpEmpty()) << c.file;
    }
}

TEST_F(AlgorithmDescriptionTest, MissingEmptyOrFolderGivesEmptyTextWithoutCopy)
{
    // The empty file lies beside the temporary folder, not in it, so QTemporaryDir does not delete
    // it and the test has to.
    const QString empty = tmp.path() + "/../" + QFileInfo(tmp.path()).fileName() + "_empty.cnstr";
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Not created by the test, so its existence after the calls would mean that a copy was begun.
    const QString copies = tmp.path() + "/copies";
    for (const QString& path : {empty, tmp.path() + "/missing.cnstr", tmp.path()})
        EXPECT_TRUE(kv::ReadAlgorithmDescription(path, copies).isEmpty()) << path.toStdString();
    EXPECT_FALSE(QDir(copies).exists());
    QFile::remove(empty);
}

TEST_F(AlgorithmDescriptionTest, TruncatedHeadThrowsAndRemovesTheCopy)
{
    EXPECT_THROW(kv::ReadAlgorithmDescription(Data("alg_truncated.cnstr"), tmp.path()), CArchiveException);
    EXPECT_TRUE(TmpEmpty());
}

} // namespace
