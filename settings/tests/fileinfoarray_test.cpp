/*
 * Checks the file list that AddDir fills from a folder and AddFileInfo keeps in order. A small
 * tree on disk serves the listing tests, which vary the mask, the order, recursion and the listing
 * of folders. The order tests insert made-up records instead, because creation times on disk
 * cannot be chosen freely. Both calls return a number: AddDir how many records it added,
 * AddFileInfo the place of the new one.
 */
#include "settings/fileinfoarray.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tree holds six files and two folders. One folder is named like a text file, so a mask can
// match it as well.
class FileInfoArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The closing slash is needed, because names are appended directly and Paths cuts off
        // exactly this many characters.
        root = tmp.path() + QLatin1Char('/');
        MakeFile("b.txt", 30);
        MakeFile("a.TXT", 10);
        MakeFile("c.dat", 20);
        MakeFile("noext", 1);
        ASSERT_TRUE(QDir(root).mkpath("sub.txt"));
        MakeFile("sub.txt/d.txt", 5);
        ASSERT_TRUE(QDir(root).mkpath("zz"));
        MakeFile("zz/e.txt", 40);
    }

    void MakeFile(const char* name, int size)
    {
        QFile f(root + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }

    QStringList Paths(const CFileInfoArray& list) const
    {
        QStringList out;
        for (const CFileInfo& info : list)
            out << info.m_strFilePath.mid(root.size());
        return out;
    }

    QTemporaryDir tmp;
    QString root;
};

TEST_F(FileInfoArrayTest, RecursiveWithFoldersListsMatchingFolderTwiceSortedByPath)
{
    CFileInfoArray list;
    std::atomic<int32_t> counter{0};
    // The mask ignores case and finds four files. The folder step adds both folders, and "sub.txt"
    // comes once more because its name fits the mask, so 4 + 2 + 1 = 7.
    const int n = list.AddDir(root, "*.txt", true, CFileInfoArray::orderPathAsc, true, nullptr, &counter);
    const QStringList expected = {"a.TXT", "b.txt", "sub.txt", "sub.txt", "sub.txt/d.txt", "zz", "zz/e.txt"};
    EXPECT_EQ(Paths(list), expected);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(counter.load(), 4);   // files only
    EXPECT_TRUE(list[2].IsDirectory());
    EXPECT_EQ(list[2].m_nSize, 0u);
    EXPECT_FALSE(list[0].IsDirectory());
    EXPECT_EQ(list[0].m_nSize, 10u);
    EXPECT_GT(list[0].m_timeLastWrite, 0);
}

TEST_F(FileInfoArrayTest, PlainListingBySizeAndMask)
{
    // The mask "*.*" also takes a name without a dot. With recursion and folders switched off,
    // neither "sub.txt" nor the files inside the folders appear. The sizes are 1, 10, 20 and 30.
    struct Case { const char* mask; int order; QStringList expected; } cases[] = {
        {"*.*", CFileInfoArray::orderSizeAsc, {"noext", "a.TXT", "c.dat", "b.txt"}},
        {"*.*", CFileInfoArray::orderSizeDesc, {"b.txt", "c.dat", "a.TXT", "noext"}},
        {"*.TXT", CFileInfoArray::orderPathDesc, {"b.txt", "a.TXT"}},
        {"?.dat", 0, {"c.dat"}},
    };
    for (const Case& c : cases) {
        CFileInfoArray list;
        EXPECT_EQ(list.AddDir(root, c.mask, false, c.order, false), c.expected.size()) << c.mask;
        EXPECT_EQ(Paths(list), c.expected) << c.mask << " " << c.order;
    }
}

TEST_F(FileInfoArrayTest, MissingFolderAndStopFlagAddNothing)
{
    CFileInfoArray list;
    EXPECT_EQ(list.AddDir(root + "missing/", "*", true, 4, true), 0);
    // The flag is set before the call, so the walk must look at it before adding its first record.
    std::atomic<bool> stop{true};
    EXPECT_EQ(list.AddDir(root, "*", false, 4, false, &stop), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FileInfoArrayTest, LinkedFolderIsListedButNotEntered)
{
    // A link back to the root would otherwise be walked without end.
    ASSERT_TRUE(QFile::link(root, root + "zz/loop"));
    CFileInfoArray list;
    // Six files, plus three folder entries counting the link, plus the same three again because
    // "*" matches them: 12.
    const int n = list.AddDir(root, "*", true, CFileInfoArray::orderPathAsc, true);
    EXPECT_EQ(n, 12);
    const QStringList paths = Paths(list);
    EXPECT_EQ(paths.count("zz/loop"), 2);   // by the folder step and by the mask
    for (const QString& p : paths)
        EXPECT_FALSE(p.startsWith("zz/loop/")) << p.toStdString();
}

TEST(FileInfoArrayOrderTest, InsertsBeforeFirstRecordThatStopsTheScan)
{
    auto rec = [](const char* path, uint64_t size, int64_t created) {
        CFileInfo info;
        info.m_strFilePath = QString::fromLatin1(path);
        info.m_nSize = size;
        info.m_timeCreation = created;
        info.m_dwUserValue = uint32_t(size);
        return info;
    };
    // Order 8 sorts by creation time, oldest first. The times 300, 100, 200 and 200 give the
    // places 0, 0, 1 and 1, so the list reads a, d, c, b.
    CFileInfoArray list;
    EXPECT_EQ(list.AddFileInfo(rec("b", 5, 300), 8), 0);
    EXPECT_EQ(list.AddFileInfo(rec("a", 7, 100), 8), 0);
    EXPECT_EQ(list.AddFileInfo(rec("c", 9, 200), 8), 1);
    EXPECT_EQ(list.AddFileInfo(rec("d", 1, 200), 8), 1);   // equal time: goes first
    EXPECT_EQ(list[1].m_strFilePath, QStringLiteral("d"));
    EXPECT_EQ(list.AddFileInfo(rec("e", 1, 0), 7), 4);     // unknown order appends

    CFileInfoArray desc;
    // Order 9 is the reverse: 100, 300, 200 ends as 300, 200, 100.
    for (int64_t t : {100, 300, 200})
        desc.AddFileInfo(rec("x", 0, t), 9);
    EXPECT_EQ(desc[0].m_timeCreation, 300);
    EXPECT_EQ(desc[2].m_timeCreation, 100);

    // Path order is ordinal and case-sensitive: "B" sorts before "a".
    CFileInfoArray paths;
    paths.AddFileInfo(rec("a", 0, 0), 4);
    paths.AddFileInfo(rec("B", 0, 0), 4);
    EXPECT_EQ(paths[0].m_strFilePath, QStringLiteral("B"));
}

TEST(FileInfoTest, TitleAndEmptyRecord)
{
    CFileInfo info;
    // All bits are set to mean that no attributes were read. IsDirectory must handle this value
    // separately, since the folder bit is set in it too.
    EXPECT_EQ(info.m_dwAttributes, 0xFFFFFFFFu);
    EXPECT_EQ(info.m_timeCreation, 0);
    EXPECT_FALSE(info.IsDirectory());
    // The title starts after the last slash or backslash and ends before the last dot, so
    // "coat.v2.cnstr" keeps its inner dot.
    struct Case { const char* path; const char* title; } cases[] = {
        {"/data/alg/coat.v2.cnstr", "coat.v2"},
        {"C:\\Kroveta\\Algorithms\\Брюки.cnstr", "Брюки"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        info.m_strFilePath = QString::fromUtf8(c.path);
        EXPECT_EQ(info.GetFileTitle(), QString::fromUtf8(c.title)) << c.path;
    }
}

} // namespace
