// Path parts, files and folders, and objects stored as whole files.

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/archive.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // The marker lets a comparison tell a file that is absent from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A stored object: a number and a text; fails on demand half-way.
class Sample : public CObject
{
public:
    // Loading must read the fields in the order they were stored, since nothing in the bytes names
    // them.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << number;
            // The throw comes after the number has gone to the archive, so the save breaks off
            // with part of the object written.
            if (failWhileWriting)
                throw CICException(QStringLiteral("writing failed"));
            ar.WriteStringA(text);
        } else {
            ar >> number;
            text = ar.ReadString();
        }
    }
    int number = 0;
    QString text;
    bool failWhileWriting = false;
};

} // namespace

TEST(PathFunctions, PartsOfAPath)
{
    const struct { const char* path; const char* name; const char* ext; const char* folder;
                   const char* folderNoSlash; const char* noExt; const char* nameExt; } cases[] = {
        {"/a/b.c.txt", "b.c", ".txt", "/a/", "/a", "/a/b.c", "b.c.txt"},
        {"b.txt", "b", ".txt", "", "", "b", "b.txt"},
        {"/x.txt", "x", ".txt", "/", "/", "/x", "x.txt"},
        {"/a.b/c", "c", "", "/a.b/", "/a.b", "/a.b/c", "c"},
        {"/a/", "", "", "/a/", "/a", "/a/", ""},
        // Stored paths of older documents split the same way.
        {"C:\\a\\b.c.txt", "b.c", ".txt", "C:\\a\\", "C:\\a", "C:\\a\\b.c", "b.c.txt"},
        {"C:\\x.txt", "x", ".txt", "C:\\", "C:", "C:\\x", "x.txt"},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(GetPathFileName(p), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(GetPathExtension(p), QString::fromUtf8(c.ext)) << c.path;
        EXPECT_EQ(GetPathFolder(p), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(GetPathFolderNoSlash(p), QString::fromUtf8(c.folderNoSlash)) << c.path;
        EXPECT_EQ(GetPathWithoutExtension(p), QString::fromUtf8(c.noExt)) << c.path;
        EXPECT_EQ(GetFileNameWithExtension(p), QString::fromUtf8(c.nameExt)) << c.path;
    }
}

TEST(PathFunctions, IsPathInFolder)
{
    // An empty folder contains every path tried here, and case is ignored in the comparison.
    EXPECT_TRUE(IsPathInFolder("/any/where", ""));
    EXPECT_TRUE(IsPathInFolder("/tmp/data/a.txt", "/tmp/DATA"));
    EXPECT_TRUE(IsPathInFolder("/tmp/data/a.txt", "/tmp/data/"));
    // The folder name must end at a separator: /tmp/database begins with the text /tmp/data but is
    // not inside it.
    EXPECT_FALSE(IsPathInFolder("/tmp/database/a.txt", "/tmp/data"));
    // A folder is not inside itself.
    EXPECT_FALSE(IsPathInFolder("/tmp/data", "/tmp/data"));
    EXPECT_TRUE(IsPathInFolder("C:\\data\\a.txt", "c:\\DATA"));
}

TEST(PathFunctions, TestCreateFileCreatesOrEmpties)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("f.bin");
    WriteAll(file, "old");
    // The call is no mere probe: a file that exists loses its contents, so it must not be used on
    // one whose data is still needed.
    EXPECT_TRUE(TestCreateFile(file));
    EXPECT_EQ(ReadAll(file), QByteArray());
    EXPECT_TRUE(TestCreateFile(tmp.filePath("new.bin")));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath("new.bin")));
    // The parent folder is not made, so a path through a missing one fails.
    EXPECT_FALSE(TestCreateFile(tmp.filePath("missing/f.bin")));
}

TEST(PathFunctions, CreateDirectoryChain)
{
    QTemporaryDir tmp;
    EXPECT_TRUE(CreateDirectoryChain(tmp.filePath("a/b/c/")));
    EXPECT_TRUE(QFileInfo(tmp.filePath("a/b/c")).isDir());
    EXPECT_TRUE(CreateDirectoryChain(tmp.filePath("a/b")));   // existing

    WriteAll(tmp.filePath("file"), "x");
    // Cleared first so that the EEXIST checked below can only come from this call.
    errno = 0;
    EXPECT_FALSE(CreateDirectoryChain(tmp.filePath("file")));
    EXPECT_EQ(errno, EEXIST);
    // A plain file in the middle of the chain cannot hold a folder, so the chain fails there.
    EXPECT_FALSE(CreateDirectoryChain(tmp.filePath("file/sub")));

    ASSERT_TRUE(QDir(tmp.path()).mkdir("ro"));
    QFile::setPermissions(tmp.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    // A folder that exists is a success even when it cannot be written to.
    EXPECT_TRUE(CreateDirectoryChain(tmp.filePath("ro")));
    QFile::setPermissions(tmp.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(CreateDirectoryChain(""));
}

TEST(PathFunctions, GetMaxNumberedFileTitle)
{
    QTemporaryDir tmp;
    // 0 stands for no numbered file, so a caller that adds 1 starts at 1.
    EXPECT_EQ(GetMaxNumberedFileTitle(tmp.filePath("*.dat")), 0);
    for (const char* name : {"3.dat", "12.DAT", "x.dat", "7abc.dat", "40.txt", "-5.dat"})
        WriteAll(tmp.filePath(name), "");
    ASSERT_TRUE(QDir(tmp.path()).mkdir("99.dat"));   // folders do not count
    // 12.DAT matches *.dat, so the pattern ignores case, and the folder 99.dat would have given 99
    // had it counted. With *.* the file 40.txt joins in and wins.
    EXPECT_EQ(GetMaxNumberedFileTitle(tmp.filePath("*.dat")), 12);
    EXPECT_EQ(GetMaxNumberedFileTitle(tmp.filePath("*.*")), 40);
    // A folder that does not exist gives the same 0 as one without a match.
    EXPECT_EQ(GetMaxNumberedFileTitle(tmp.filePath("nothing/*.dat")), 0);
}

TEST(PathFunctions, ReadTextLines)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("t.txt");
    // Longer than one piece can hold: the reader cuts a line after 999 characters, so 2500 come
    // back as 999 + 999 + 502.
    const QByteArray longLine(2500, 'x');
    WriteAll(file, kv::ToCp1251(QStringLiteral("первая\r\nsecond\n")) + longLine + "\r\nlast");
    QStringList lines{QStringLiteral("stale")};
    ASSERT_TRUE(ReadTextLines(file, lines, 0));
    // Two short lines, three pieces of the long one and the last line make six. Each line end is
    // kept as a single \n, \r\n included; a piece cut short and a last line without an end carry
    // none.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("первая\n"));
    EXPECT_EQ(lines[1], QStringLiteral("second\n"));
    EXPECT_EQ(lines[2].size(), 999);
    EXPECT_EQ(lines[3].size(), 999);
    EXPECT_EQ(lines[4], QString(502, QLatin1Char('x')) + QLatin1Char('\n'));
    EXPECT_EQ(lines[5], QStringLiteral("last"));

    // The third argument limits the number of entries, and 0 sets no limit. The list is replaced,
    // not added to.
    ASSERT_TRUE(ReadTextLines(file, lines, 2));
    EXPECT_EQ(lines.size(), 2);
    EXPECT_FALSE(ReadTextLines(tmp.filePath("missing.txt"), lines, 0));
    // A failed read empties the list too, so no lines of an earlier file remain.
    EXPECT_TRUE(lines.isEmpty());
}

TEST(PathFunctions, SaveAndLoadAnObjectWithoutClassTag)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("new/sample.bin");   // the folder is made
    Sample s;
    s.number = 7;
    s.text = QStringLiteral("Шов");
    SaveObjectToFile(s, file);
    // Four bytes of the number, low byte first, then the text's length, 3, and its bytes in code
    // page 1251. The size 5 is given because a QByteArray made from the bare literal would end at
    // the first zero byte.
    EXPECT_EQ(ReadAll(file), QByteArray("\x07\x00\x00\x00\x03", 5) + kv::ToCp1251(QStringLiteral("Шов")));

    Sample back;
    EXPECT_TRUE(LoadObjectFromFile(back, file));
    EXPECT_EQ(back.number, 7);
    EXPECT_EQ(back.text, QStringLiteral("Шов"));
}

// Mended: reading that throws reports failure instead of success.
TEST(PathFunctions, LoadReportsMissingAndDamagedFiles)
{
    QTemporaryDir tmp;
    Sample s;
    EXPECT_FALSE(LoadObjectFromFile(s, tmp.filePath("missing.bin")));
    // The length byte promises 9 characters but only 2 follow: 4 + 1 + 2 = 7 bytes. The literal is
    // split because "\x09ab" would be read as one long hex escape.
    WriteAll(tmp.filePath("short.bin"), QByteArray("\x07\x00\x00\x00\x09" "ab", 7));   // text cut short
    EXPECT_FALSE(LoadObjectFromFile(s, tmp.filePath("short.bin")));
}

// Mended: a save goes through a temporary file and reports every failure; the
// old file stays whole.
TEST(PathFunctions, FailedSaveKeepsTheOldFileAndReports)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("keep.bin");
    WriteAll(file, "old contents");

    Sample failing;
    failing.failWhileWriting = true;
    try {
        SaveObjectToFile(failing, file);
        // Records the failure without leaving the test, so the checks on the files below still
        // run.
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        // The object's own exception reaches the caller with its text unchanged, not replaced by a
        // message about the file.
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("writing failed"));
    }
    EXPECT_EQ(ReadAll(file), QByteArray("old contents"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"keep.bin"});   // no temporary left

    // The target is a folder: the file cannot be written (2004).
    ASSERT_TRUE(QDir(tmp.path()).mkdir("dir.bin"));
    Sample s;
    try {
        SaveObjectToFile(s, tmp.filePath("dir.bin"));
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2004u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Невозможно открыть файл \"%1\" для записи.").arg(tmp.filePath("dir.bin")));
    }
    // The failed save must not have removed or replaced the folder that holds the name.
    EXPECT_TRUE(QFileInfo(tmp.filePath("dir.bin")).isDir());

    // Only one folder level is made (2143 with the folder).
    const QString deep = tmp.filePath("x/y");
    try {
        // x does not exist either, so x/y would need two levels, whereas new/sample.bin above
        // needed one. The error names the folder, not the file.
        SaveObjectToFile(s, deep + "/f.bin");
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2143u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Невозможно создать папку %1.").arg(deep));
    }
}
