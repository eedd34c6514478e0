/*
 * Runs small system programs and checks that the result tells apart a program that never started,
 * one that ended by itself with an exit code, and one cut off by a signal or the time limit. Other
 * tests start a program without waiting for it and pass documents to the installed opener, which
 * is shared by the whole process and is put back at the end.
 */
#include "platform/process.h"
#include "platform/tests/waituntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Process, ExitCodesAreReported)
{
    kv::ProcessResult r = kv::RunProgram("/bin/true", {});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);

    r = kv::RunProgram("/bin/sh", {"-c", "exit 3"});
    EXPECT_TRUE(r.started);
    // A non-zero exit code still counts as finished; only exitCode tells it from success.
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3);

    // Killed by a signal: started, but did not finish by itself.
    r = kv::RunProgram("/bin/sh", {"-c", "kill -9 $$"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.finished);
}

TEST(Process, ArgumentsReachTheProgramUnchanged)
{
    const QString printf = QStandardPaths::findExecutable("printf");
    if (printf.isEmpty())
        GTEST_SKIP() << "no printf program";
    kv::ProcessOptions options;
    options.captureOutput = true;
    // printf repeats its format for each further argument, so a bar closes each one, and the empty
    // argument shows up as two bars in a row.
    const QStringList args = {"%s|", "a b", "\"q\" 'r'", "$HOME;x `id`", "", QStringLiteral("Шов *.txt")};
    const kv::ProcessResult r = kv::RunProgram(printf, args, options);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(QString::fromUtf8(r.output), QStringLiteral("a b|\"q\" 'r'|$HOME;x `id`||Шов *.txt|"));
}

TEST(Process, WorkingFolderAndEmptyInput)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    kv::ProcessOptions options;
    options.captureOutput = true;
    options.workingFolder = tmp.path();
    // cat would wait forever on an open input.
    const kv::ProcessResult r = kv::RunProgram("/bin/sh", {"-c", "pwd; cat"}, options);
    ASSERT_TRUE(r.finished);
    // The canonical path is compared because the temporary folder may be reached through a link.
    EXPECT_EQ(QString::fromUtf8(r.output).trimmed(), QFileInfo(tmp.path()).canonicalFilePath());
}

TEST(Process, MissingProgramReportsFailure)
{
    const kv::ProcessResult r = kv::RunProgram("/nonexistent/program", {"x"});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.finished);
    EXPECT_FALSE(kv::RunProgram(QString(), {}).started);
    EXPECT_FALSE(kv::StartProgramDetached("/nonexistent/program", {}));
}

TEST(Process, TimeOutKillsTheProgram)
{
    kv::ProcessOptions options;
    options.timeoutMs = 200;
    QElapsedTimer clock;
    clock.start();
    const kv::ProcessResult r = kv::RunProgram("/bin/sleep", {"30"}, options);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.finished);
    // Far above the 200 ms limit to allow for a slow machine, yet well below the 30 seconds the
    // program would sleep.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(Process, DocumentsOpenThroughTheInstalledOpener)
{
    QStringList opened;
    // The opener refers to the local list, so it must be uninstalled before this test returns.
    const kv::DocumentOpener before = kv::InstallDocumentOpener([&](const QString& path) {
        opened << path;
        return path != QLatin1String("/refused");
    });
    EXPECT_TRUE(kv::OpenWithDesktop(QStringLiteral("/tmp/report.txt")));
    EXPECT_FALSE(kv::OpenWithDesktop(QStringLiteral("/refused")));
    EXPECT_FALSE(kv::OpenWithDesktop(QString()));   // never handed on
    EXPECT_EQ(opened, QStringList({"/tmp/report.txt", "/refused"}));

    const kv::DocumentOpener mine = kv::InstallDocumentOpener(nullptr);
    EXPECT_TRUE(bool(mine));
    EXPECT_FALSE(kv::OpenWithDesktop(QStringLiteral("/tmp/report.txt")));   // no opener
    kv::InstallDocumentOpener(before);
}

TEST(Process, DetachedStartDoesNotWait)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_TRUE(kv::StartProgramDetached("/bin/sh", {"-c", "echo done > marker"}, tmp.path()));
    const QString marker = tmp.path() + "/marker";
    // The start may return before the shell has written the file, so the test waits for it to
    // appear; its relative name also shows that the working folder was used.
    EXPECT_TRUE(kv::test::WaitUntil([&marker] { return QFile::exists(marker); }));
}

} // namespace
