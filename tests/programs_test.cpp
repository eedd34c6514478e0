#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct RunResult
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    std::string output;
};

// Starts a program offscreen; KROVETA_TEST_EXIT_MS ends its event loops.
RunResult RunProgram(const QString& program, const QProcessEnvironment& env)
{
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(QStringLiteral(KV_BIN_DIR "/") + program, {});
    RunResult run;
    if (!proc.waitForStarted(30000) || !proc.waitForFinished(120000)) {
        proc.kill();
        proc.waitForFinished();
        run.output = "did not start or did not end";
        return run;
    }
    run.exitCode = proc.exitCode();
    run.status = proc.exitStatus();
    run.output = proc.readAll().toStdString();
    return run;
}

// A fresh machine: own configuration and data folders.
QProcessEnvironment FreshEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KROVETA_TEST_EXIT_MS"), QStringLiteral("500"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("KROVETA_MACHINE_DIR"), home.filePath(QStringLiteral("machine")));
    return env;
}

class ProgramStart : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramStart, StartsOffscreenOnAFreshMachineAndClosesCleanly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const RunResult run = RunProgram(QString::fromLatin1(GetParam()), FreshEnvironment(home));
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramStart,
                         ::testing::Values("devirevorav", "ladderon", "kroveta", "rezoridudarar"));

TEST(ConstructionProgram, FirstStartMakesTheSuiteFolders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const RunResult run = RunProgram(QStringLiteral("devirevorav"), FreshEnvironment(home));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("data/kroveta/config"))).exists());
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("machine/HKEY_LOCAL_MACHINE.reg"))));
}

TEST(ConstructionProgram, SettingsArchiveOfAnUnknownVersionEndsStartWithAnError)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment env = FreshEnvironment(home);
    // The first start makes the folders; then the archive is replaced by one
    // of a version this program does not know.
    ASSERT_EQ(RunProgram(QStringLiteral("devirevorav"), env).exitCode, 0);
    const QString cfg = home.filePath(QStringLiteral("data/kroveta/config/Devirevorav.cfg"));
    QFile::remove(cfg);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_SOURCE_DIR "/settings/tests/data/devirevorav_v25.cfg"), cfg));

    const RunResult run = RunProgram(QStringLiteral("devirevorav"), env);
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
}

} // namespace
