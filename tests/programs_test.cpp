#include "administrator/ui/propsheetadmin.h"
#include "ladderon/ui/mainframe.h"
#include "launcher/ui/launcherdlg.h"
#include "platform/strings.h"
#include "vuredaruzaz/ui/mainframe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct RunResult
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    std::string output;
};

// Starts a program offscreen; KROVETA_TEST_EXIT_MS ends its event loops.
// A bare name is one of the build tree's programs.
RunResult RunProgram(const QString& program, const QProcessEnvironment& env)
{
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(program.contains(QLatin1Char('/')) ? program : QStringLiteral(KV_BIN_DIR "/") + program, {});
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

// Each main window takes its title from its own program's string table.
TEST(MainWindows, TitlesComeFromTheProgramsStringTable)
{
    struct Case
    {
        const char* program;
        std::function<std::unique_ptr<QWidget>()> make;
        QString title;
    };
    const Case cases[] = {
        {"devirevorav", [] { return std::make_unique<CMainFrame>(); }, QStringLiteral("Devirevorav")},
        {"ladderon", [] { return std::make_unique<ladderon::CMainFrame>(); },
         QStringLiteral("Типовой набор размерных признаков")},
        {"kroveta", [] { return std::make_unique<CLauncherDlg>(); }, QStringLiteral("САПР КРОВЕТА 325")},
        {"rezoridudarar", [] { return std::make_unique<CICPropSheetAdmin>(); },
         QStringLiteral("Настройки программы")},
    };
    for (const Case& c : cases) {
        kv::SetStringTableProgram(QString::fromLatin1(c.program));
        const std::unique_ptr<QWidget> window = c.make();
        window->show();
        EXPECT_EQ(window->windowTitle(), c.title) << c.program;
    }
    kv::SetStringTableProgram(QStringLiteral("devirevorav"));
}

// Installed to a prefix, the programs find their libraries next to them
// ($ORIGIN/../lib) and start without the build tree.
TEST(Installation, InstalledProgramsStartFromThePrefix)
{
    // Beside the build, not in /tmp, which may be held in memory.
    QTemporaryDir home(QStringLiteral(KV_BUILD_DIR "/testhome/installed-XXXXXX"));
    ASSERT_TRUE(home.isValid());
    const QString prefix = home.filePath(QStringLiteral("prefix"));
    // Stripped: the sanitized programs take most of a gigabyte otherwise.
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(KV_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(KV_BUILD_DIR),
                                                     QStringLiteral("--prefix"), prefix, QStringLiteral("--strip")});
    ASSERT_TRUE(install.waitForFinished(300000));
    // Only what went wrong: a list of every file copied hides it.
    QStringList said;
    for (const QString& line : QString::fromLocal8Bit(install.readAll()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("-- ")))
            said << line;
    ASSERT_EQ(install.exitCode(), 0) << said.join(QLatin1Char('\n')).toStdString() << "\ndisk free: "
                                     << QStorageInfo(home.path()).bytesAvailable() / (1024 * 1024) << " MB";

    // The desktop learns the programs and the two document types.
    for (const char* file : {"applications/kroveta-devirevorav.desktop", "applications/kroveta-ladderon.desktop",
                             "applications/kroveta.desktop", "applications/kroveta-rezoridudarar.desktop",
                             "mime/packages/kroveta-mime.xml"})
        EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("/share/") + QLatin1String(file))) << file;
    // The help pages lie where the programs look for them, the generated
    // operator pages among them.
    for (const char* page : {"devirevorav/20010.html", "devirevorav/1064.html", "ladderon/131200.html",
                             "kroveta/131174.html", "kroveta/design.html", "rezoridudarar/131179.html"})
        EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("/share/kroveta/help/") + QLatin1String(page))) << page;

    QProcessEnvironment env = FreshEnvironment(home);
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    for (const char* program : {"devirevorav", "ladderon", "kroveta", "rezoridudarar"}) {
        const RunResult run = RunProgram(prefix + QStringLiteral("/bin/") + QLatin1String(program), env);
        EXPECT_EQ(run.status, QProcess::NormalExit) << program << run.output;
        EXPECT_EQ(run.exitCode, 0) << program << run.output;
    }
}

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
