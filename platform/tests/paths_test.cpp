/*
 * Checks how stored Windows-style paths become local ones, along with helpers for joining, folders
 * and file times. The StoredPaths tests set drive C: and the server root to fixed prefixes, so
 * mapped paths can be compared as plain text; LocalPath is then tried on a real temporary folder,
 * where letter case is matched against what exists. These roots are shared by the whole process,
 * so the fixture clears them after each test. One test covers the rule that a plain name may not
 * lead out of its folder, links included.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The assertion returns from this helper only, so a caller goes on even when the file could not be
// made.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Drive C: and the server root point at fixed places for the test.
class StoredPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::SetDriveRoot(u'c', QStringLiteral("/drv/c"));
        kv::SetUncRoot(QStringLiteral("/unc"));
    }
    void TearDown() override
    {
        // Upper case here clears the root set under the lower-case letter, as both name the same
        // drive.
        kv::SetDriveRoot(u'C', QString());
        kv::SetUncRoot(QString());
    }
};

TEST_F(StoredPaths, MappingRules)
{
    struct Case { QString stored; QString local; };
    // One leading backslash means drive C:, while one leading slash marks a local path that stays
    // as it is. Two of either kind start a server path. Runs of separators shrink to one, and a
    // trailing one is kept except directly at the root. In "C:\a\..\..\..\b" the first ".."
    // removes a, the other two have nothing left to remove, and b lands in /drv/c/b.
    const Case cases[] = {
        {"C:\\Kroveta\\Alg\\a.cnstr", "/drv/c/Kroveta/Alg/a.cnstr"},
        {"c:/x/y", "/drv/c/x/y"},
        {"C:", "/drv/c"},
        {"C:\\", "/drv/c"},
        {"C:\\dir\\", "/drv/c/dir/"},
        {"C:rel\\x", "/drv/c/rel/x"},
        {"C:\\a\\\\b\\\\\\c", "/drv/c/a/b/c"},
        {"\\Kroveta\\x.grd", "/drv/c/Kroveta/x.grd"},
        {"\\\\server\\share\\dir\\f.txt", "/unc/server/share/dir/f.txt"},
        {"//server/share/x", "/unc/server/share/x"},
        {"\\\\?\\C:\\long\\p", "/drv/c/long/p"},
        {"\\\\?\\UNC\\srv\\sh\\f", "/unc/srv/sh/f"},
        {"dir\\\\sub\\f.txt", "dir/sub/f.txt"},
        {"/home/u/a.txt", "/home/u/a.txt"},
        {"rel/a", "rel/a"},
        {QStringLiteral("Модели\\Юбка.cnstr"), QStringLiteral("Модели/Юбка.cnstr")},
        {"", ""},
        // A root has no parent: ".." stays at the drive's or server's root.
        {"C:\\..\\secret.cnstr", "/drv/c/secret.cnstr"},
        {"C:\\a\\..\\..\\..\\b", "/drv/c/b"},
        {"C:..\\x", "/drv/c/x"},
        {"C:\\a\\.\\b\\..\\c", "/drv/c/a/c"},
        {"\\..\\x.grd", "/drv/c/x.grd"},
        {"\\\\server\\..\\..\\x", "/unc/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::MapStoredPath(c.stored), c.local) << c.stored.toStdString();
}

TEST_F(StoredPaths, DriveRootsFromTheEnvironmentAndTheDefault)
{
    qputenv("KROVETA_DRIVE_D", "/mnt/dee");
    EXPECT_EQ(kv::MapStoredPath("d:\\x"), "/mnt/dee/x");
    // Removed again so that tests running later in this process do not see it.
    qunsetenv("KROVETA_DRIVE_D");
    // The default folder uses the lower-case letter even when the drive is asked for in upper
    // case.
    EXPECT_TRUE(kv::DriveRoot(u'E').endsWith("/kroveta/drives/e")) << kv::DriveRoot(u'E').toStdString();
    kv::SetUncRoot(QString());
    EXPECT_TRUE(kv::UncRoot().endsWith("/kroveta/unc"));
    EXPECT_EQ(kv::DriveRoot(u'C'), "/drv/c");   // an override holds for both cases
}

TEST_F(StoredPaths, CaseInsensitiveFallbackPerComponent)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Alg/Модели")));
    Touch(root + QStringLiteral("/Alg/Модели/Base.cnstr"));
    Touch(root + "/Alg/A.txt");
    // Needs a file system that tells case apart; otherwise this would reopen A.txt and the
    // exact-name checks below would have only one file.
    Touch(root + "/Alg/a.txt");
    kv::SetDriveRoot(u'c', root);

    // Each component is matched by itself, Cyrillic ones too: ALG finds Alg, модели finds Модели,
    // base.CNSTR finds Base.cnstr.
    EXPECT_EQ(kv::LocalPath(QStringLiteral("C:\\ALG\\модели\\base.CNSTR")),
              root + QStringLiteral("/Alg/Модели/Base.cnstr"));
    // The exact name wins over another case.
    EXPECT_EQ(kv::LocalPath("C:\\alg\\A.txt"), root + "/Alg/A.txt");
    EXPECT_EQ(kv::LocalPath("C:\\alg\\a.txt"), root + "/Alg/a.txt");
    // From the first missing component on, the rest stays as given.
    EXPECT_EQ(kv::LocalPath("C:\\alg\\New\\X.cnstr"), root + "/Alg/New/X.cnstr");
    EXPECT_EQ(kv::LocalPath("C:\\ALG\\"), root + "/Alg/");
    // The ".." is kept as written and matching goes on behind it. Neither file is spelled a.TXT,
    // so both are candidates, and A.txt must be the one picked.
    EXPECT_EQ(kv::MatchPathCase(root + "/alg/../ALG/a.TXT"), root + "/Alg/../Alg/A.txt");
}

TEST(Paths, JoinPathUsesExactlyOneSeparator)
{
    struct Case { QString folder; QString name; QString joined; };
    // An empty part adds no separator: "" with "b" must stay the relative "b" and not turn into
    // "/b".
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"a//", "//b/c", "a/b/c"},
        {"/", "etc", "/etc"},
        {"", "b", "b"},
        {"a", "", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::JoinPath(c.folder, c.name), c.joined) << c.folder.toStdString() << " + " << c.name.toStdString();
}

TEST(Paths, MakeFolderAndFileTimes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString deep = tmp.path() + QStringLiteral("/a/б/c");
    EXPECT_TRUE(kv::MakeFolder(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(kv::MakeFolder(deep));   // already there
    Touch(tmp.path() + "/file");
    // A plain file in the way is a failure, unlike a folder that already exists.
    EXPECT_FALSE(kv::MakeFolder(tmp.path() + "/file"));
    EXPECT_FALSE(kv::MakeFolder(tmp.path() + "/file/sub"));
    EXPECT_FALSE(kv::MakeFolder(QString()));

    EXPECT_FALSE(kv::FileModificationTime(tmp.path() + "/missing").isValid());
    // Whole seconds, so the comparison does not depend on how finely the file system stores times.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1000000000);   // 2001-09-09
    EXPECT_TRUE(kv::SetFileModificationTime(tmp.path() + "/file", when));
    EXPECT_EQ(kv::FileModificationTime(tmp.path() + "/file"), when);
    EXPECT_TRUE(kv::SetFileModificationTime(deep, when));
    EXPECT_EQ(kv::FileModificationTime(deep), when);
    EXPECT_FALSE(kv::SetFileModificationTime(tmp.path() + "/missing", when));
}

TEST(Paths, PlainNamesStayInsideTheirFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString in = tmp.path() + "/in";
    ASSERT_TRUE(QDir().mkpath(in + "/sub"));
    Touch(in + "/a.txt");
    Touch(tmp.path() + "/secret.txt");
    // Links are judged by where they lead. "out" ends beside the folder, "dangling" has no target,
    // "self" ends at the folder itself and "etc" elsewhere, so these are refused; "inner" ends at
    // a.txt and is accepted.
    ASSERT_TRUE(QFile::link("../secret.txt", in + "/out"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/nothing-here", in + "/dangling"));
    ASSERT_TRUE(QFile::link("a.txt", in + "/inner"));
    ASSERT_TRUE(QFile::link(in, in + "/self"));
    ASSERT_TRUE(QFile::link("/etc", in + "/etc"));

    // Both kinds of separator are refused, even in "sub/../a.txt", which would end inside. "OUT"
    // is refused because it matches the link "out" when case is ignored.
    const QString rejected[] = {
        "../x", "..", ".", "", "a/b", "sub/../a.txt", "/etc/passwd", "a\\b", "..\\secret.txt",
        QStringLiteral("a") + QChar(0) + "b", "out", "OUT", "dangling", "self", "etc",
    };
    for (const QString& name : rejected) {
        // The marker shows that a refused name leaves the output argument alone.
        QString full = "untouched";
        EXPECT_FALSE(kv::IsPlainNameInside(in, name, &full)) << name.toStdString();
        EXPECT_EQ(full, "untouched");
    }

    QString full;
    EXPECT_TRUE(kv::IsPlainNameInside(in, "a.txt", &full));
    EXPECT_EQ(full, in + "/a.txt");
    // The path comes back with the spelling found on disk, not the one asked for.
    EXPECT_TRUE(kv::IsPlainNameInside(in, "A.TXT", &full));
    EXPECT_EQ(full, in + "/a.txt");
    // A name that does not exist yet is accepted, as for a file about to be created.
    EXPECT_TRUE(kv::IsPlainNameInside(in, QStringLiteral("Новый файл.txt"), &full));
    EXPECT_EQ(full, in + QStringLiteral("/Новый файл.txt"));
    EXPECT_TRUE(kv::IsPlainNameInside(in + "/", "inner", &full));
    EXPECT_TRUE(kv::IsPlainNameInside(in, "sub"));
    // Only the exact name ".." is the parent folder; a name that merely begins with two dots is
    // ordinary.
    EXPECT_TRUE(kv::IsPlainNameInside(in, "..x"));

    // The folder itself must exist; a folder reached through a link is fine.
    EXPECT_FALSE(kv::IsPlainNameInside(tmp.path() + "/none", "a.txt"));
    EXPECT_FALSE(kv::IsPlainNameInside(QString(), "a.txt"));
    ASSERT_TRUE(QFile::link(in, tmp.path() + "/alias"));
    EXPECT_TRUE(kv::IsPlainNameInside(tmp.path() + "/alias", "inner"));
}

TEST(Paths, UserFolders)
{
    EXPECT_TRUE(kv::UserFolderPath(kv::UserFolder::Data).endsWith("/kroveta"));
    EXPECT_TRUE(kv::UserFolderPath(kv::UserFolder::Config).endsWith("/kroveta"));
    // Both end in the same folder name, so they must differ further up or data and settings would
    // mix.
    EXPECT_NE(kv::UserFolderPath(kv::UserFolder::Data), kv::UserFolderPath(kv::UserFolder::Config));
    for (kv::UserFolder f : {kv::UserFolder::Documents, kv::UserFolder::Pictures, kv::UserFolder::Temp})
        EXPECT_TRUE(QDir::isAbsolutePath(kv::UserFolderPath(f))) << int(f);
}

} // namespace
