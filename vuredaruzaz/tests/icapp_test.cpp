// The shared application services: help topics of commands, profile
// integers, copying into a folder and the piece names merged into the
// default operand values.

#include "vuredaruzaz/icapp.h"

#include "geometry/exception.h"
#include "platform/profile.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Makes the parent folders as needed, so a test can name a nested path at once. The file is closed
// on return, before anything copies it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(AppServices, HelpTopicsOfCommands)
{
    // A command's context is 0x10000 plus its id. Several commands may share a topic, as 57620 and
    // 57616 do; an unlisted command, and a value below 0x10000, come back unchanged.
    const std::pair<unsigned, unsigned> cases[] = {
        {0x10000 + 32854, 20006}, {0x10000 + 57620, 20000}, {0x10000 + 57616, 20000}, {0x10000 + 32948, 10029},
        {0x10000 + 32972, 10016}, {0x10000 + 40857, 20004}, {0x10000 + 32833, 20009}, {0x10000 + 59393, 20002},
        {0x10000 + 57669, 20010}, {0x10000 + 12345, 0x10000 + 12345}, {10019, 10019},
    };
    for (const auto& [context, topic] : cases)
        EXPECT_EQ(CICApp::HelpTopic(context), topic) << context;
}

TEST(AppServices, ProfileDwords)
{
    // The profile can keep values from an earlier run, and the default of 7 is returned just when
    // the value is absent.
    kv::DeleteProfileSection(QStringLiteral("DwordTest"));
    EXPECT_EQ(CICApp::ReadProfileDword(QStringLiteral("DwordTest"), QStringLiteral("Value"), 7u), 7u);
    // The top bit is set, so a way through a signed integer that lost the range would show here.
    ASSERT_TRUE(CICApp::WriteProfileDword(QStringLiteral("DwordTest"), QStringLiteral("Value"), 0xFFFFFFFEu));
    EXPECT_EQ(CICApp::ReadProfileDword(QStringLiteral("DwordTest"), QStringLiteral("Value"), 7u), 0xFFFFFFFEu);
    // A text under the name is no DWORD: the default.
    kv::WriteProfileString(QStringLiteral("DwordTest"), QStringLiteral("Text"), QStringLiteral("12"));
    // The text 12 is not converted to a number.
    EXPECT_EQ(CICApp::ReadProfileDword(QStringLiteral("DwordTest"), QStringLiteral("Text"), 3u), 3u);
}

TEST(AppServices, CopyFilesIntoANewFolder)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    WriteFile(src + QStringLiteral("/a.accord"), "a");
    WriteFile(src + QStringLiteral("/b.accord"), "b");
    WriteFile(src + QStringLiteral("/c.grd"), "c");
    WriteFile(src + QStringLiteral("/folder/inner.txt"), "inner");
    const QString dest = tmp.filePath(QStringLiteral("out/deeper"));
    // Covers three kinds of source in one call: a wildcard after a backslash, a folder with a
    // trailing slash, and a missing file, which must not stop the others. Neither level of the
    // destination exists yet.
    CICApp::CopyFilesToFolder(CICApp::FO_COPY,
                              {src + QStringLiteral("\\*.accord"), src + QStringLiteral("/folder/"),
                               src + QStringLiteral("/missing.txt")},
                              dest, CICApp::FOF_NOCONFIRMATION | CICApp::FOF_NOCONFIRMMKDIR);
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/a.accord")));
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/b.accord")));
    EXPECT_FALSE(QFile::exists(dest + QStringLiteral("/c.grd")));
    // The folder arrives under its own name; its contents are not spread over the destination.
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/folder/inner.txt")));
    // Moving removes the source.
    CICApp::CopyFilesToFolder(CICApp::FO_MOVE, {src + QStringLiteral("/c.grd")}, dest, 0);
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/c.grd")));
    EXPECT_FALSE(QFile::exists(src + QStringLiteral("/c.grd")));
}

TEST(AppServices, ALongSourceListIsRefusedBeforeCopying)
{
    QTemporaryDir tmp;
    QStringList sources;
    // Each name alone has 49 or 50 characters, so the 60 paths come to well over the 1024 named in
    // the message.
    for (int i = 0; i < 60; ++i) {
        const QString path = tmp.filePath(QStringLiteral("a_rather_long_file_name_for_the_source_list_%1.txt").arg(i));
        WriteFile(path, "x");
        sources.append(path);
    }
    const QString dest = tmp.filePath(QStringLiteral("out"));
    try {
        CICApp::CopyFilesToFolder(CICApp::FO_COPY, sources, dest, 0);
        // Reached if nothing was thrown; FAIL then ends the test.
        FAIL() << "copied";
    } catch (const CICException& e) {
        // Compares just the fixed start of the message, not the figure after uPos.
        EXPECT_TRUE(e.GetErrorMessage().startsWith(QStringLiteral("ERROR: max_length = 1024 uPos = ")))
            << e.GetErrorMessage().toStdString();
    }
    // The length is checked before any folder is made, so a refused call leaves nothing behind.
    EXPECT_FALSE(QDir(dest).exists());
}

} // namespace
