// Starting programs, message boxes, shortcuts and registry export files.

#include "geometry/exception.h"
#include "geometry/messagefunctions.h"
#include "geometry/processfunctions.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/regstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray ReadProcessFile(const QString& path)
{
    QFile f(path);
    // The marker makes a program that never wrote its output fail the comparison visibly, instead
    // of looking like one that got no arguments.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A script that writes each of its arguments in brackets to out.txt beside it.
QString MakeEchoScript(const QString& folder, const QString& name)
{
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The brackets show where each argument begins and ends, so a split or joined one is seen. The
    // output path comes from $0 and does not depend on the working folder.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$(dirname \"$0\")/out.txt\"\n");
    // Closing writes the buffered text out before the script is started.
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

kv::RecordingMessageService& Messages()
{
    // A recording message service must already be current. Its list of shown boxes lives longer
    // than one test, so tests clear it before and after use.
    kv::RecordingMessageService* r = kv::CurrentRecordingService();
    EXPECT_NE(r, nullptr);
    return *r;
}

// Points the user's folders at a throw-away home while a test runs.
class ScopedHome
{
public:
    // The members take the old values before the body overwrites them. XDG_CONFIG_HOME is set as
    // well because, where it is set, it takes the place of .config under HOME.
    explicit ScopedHome(const QString& home)
        : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    }
    // Restoring in the destructor also covers a test that an ASSERT ends early; the environment
    // belongs to the whole process.
    ~ScopedHome()
    {
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }

private:
    QByteArray m_home, m_config;
};

} // namespace

TEST(ProcessFunctions, SplitCommandLine)
{
    // Blanks and tabs outside quotes separate words, however many there are. An empty pair of
    // quotes is an empty word, while a doubled quote within quotes is a literal one: "a""b" gives
    // a"b. Quotes may also open in the middle of a word.
    const struct { const char* command; QStringList words; } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  \"C:\\Program Files\\x.exe\"  -a\t\"b c\" ", {"C:\\Program Files\\x.exe", "-a", "b c"}},
        {"p \"say \\\"hi\\\"\"", {"p", "say \"hi\""}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},          // 2n backslashes, then a quoting quote
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},            // 2n + 1: a literal quote
        {"p C:\\dir\\ x", {"p", "C:\\dir\\", "x"}},    // backslashes before no quote stay
        {"p \"\" \"a\"\"b\"", {"p", "", "a\"b"}},
        {"isarcc  -a -P", {"isarcc", "-a", "-P"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.command)), c.words) << c.command;
}

// The command is never handed to a shell: the program path and the
// arguments arrive as they were meant, blanks and quotes included.
TEST(ProcessFunctions, ProgramsStartWithArgumentLists)
{
    QTemporaryDir tmp;
    // Quotes and blanks in the folder name show that the program path is used as it stands and not
    // split again.
    const QString folder = tmp.filePath("dir with \"quote\" and blank");
    const QString script = MakeEchoScript(folder, "run me.sh");
    const QString out = folder + "/out.txt";

    // The argument text begins with the program's own name: "run me" does not arrive, and the
    // output starts with [a b]. The last argument, true, makes the call wait, which reading
    // out.txt straight afterwards relies on.
    ASSERT_TRUE(RunProcess(script, "\"run me\" \"a b\" \"say \\\"hi\\\"\" ;touch${IFS}pwned $(id)", tmp.path(), 1, true));
    EXPECT_EQ(ReadProcessFile(out), QByteArray("[a b]\n[say \"hi\"]\n[;touch${IFS}pwned]\n[$(id)]\n"));
    // A shell would have run touch and left this file; here the text is just one more argument.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("pwned")));

    const QString plainFolder = tmp.filePath("dir with blank");
    const QString script2 = MakeEchoScript(plainFolder, "run me.sh");
    // Here the program is the first word of the command itself, so its path has to be quoted
    // because of the blanks.
    ASSERT_TRUE(RunCommandLine("\"" + script2 + "\" \"arg with \\\"quote\\\" and blank\" `id`", true));
    EXPECT_EQ(ReadProcessFile(plainFolder + "/out.txt"), QByteArray("[arg with \"quote\" and blank]\n[`id`]\n"));

    // A program that cannot be started and a command without words give false, not an exception.
    EXPECT_FALSE(RunCommandLine(tmp.filePath("missing") + " x", true));
    EXPECT_FALSE(RunCommandLine("   ", true));
    EXPECT_FALSE(RunProcess(QString(), QString(), QString(), 0, true));
    EXPECT_TRUE(RunCommandLine("/bin/true", false));
}

TEST(ProcessFunctions, StoredProgramPathIsMadeLocal)
{
    QTemporaryDir tmp;
    // Drive C: now stands for the temporary folder, so C:\TOOLS\echo.sh must be found as
    // Tools/echo.sh, with the case of the folder ignored.
    kv::SetDriveRoot(QLatin1Char('c'), tmp.path());
    MakeEchoScript(tmp.filePath("Tools"), "echo.sh");
    const bool started = RunCommandLine("C:\\TOOLS\\echo.sh x", true);
    // The drive is reset before the ASSERT, which would leave the test on failure and keep the
    // mapping for later tests; that is why the result is held in started.
    kv::SetDriveRoot(QLatin1Char('c'), QString());
    ASSERT_TRUE(started);
    EXPECT_EQ(ReadProcessFile(tmp.filePath("Tools/out.txt")), QByteArray("[x]\n"));
}

TEST(ProcessFunctions, OverlongCommandThrows2238)
{
    const QString command = QStringLiteral("/bin/true ") + QString(4086, QLatin1Char('x'));
    // "/bin/true " has 10 characters and 4086 follow. 4096 is the first length refused; 4095 still
    // runs at the end of the test.
    ASSERT_EQ(command.size(), 4096);
    try {
        RunCommandLine(command, true);
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2238u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Команда \"%1\" слишком длинна.").arg(command));
    }
    EXPECT_TRUE(RunCommandLine(command.left(4095), true));
}

// A program setting with options of its own: the files follow them as
// arguments of their own, whatever they hold; a setting that names a file
// whole is the program, blanks and all. The length is that of the command
// text: the setting and each file quoted after a blank.
TEST(ProcessFunctions, CommandSettingTakesTheFilesAsArguments)
{
    QTemporaryDir tmp;
    const QString blank = MakeEchoScript(tmp.filePath("dir with blank"), "view.sh");
    const QString odd = tmp.filePath("a \"b\" $(id).txt");
    // The third command is the unquoted path of a script that exists, so it is taken whole
    // although it contains blanks. The file with quotes and $(id) in its name stays one argument.
    const struct { QString command; QStringList files; QString program; QStringList arguments; } cases[] = {
        {"viewer.sh -x", {odd}, "viewer.sh", {"-x", odd}},
        {"\"/opt/my viewer/v\" -a \"b c\"", {"/f"}, "/opt/my viewer/v", {"-a", "b c", "/f"}},
        {blank, {odd, "/f"}, blank, {odd, "/f"}},
        {"host", {}, "host", {}},
    };
    for (const auto& c : cases) {
        QString program;
        QStringList arguments;
        EXPECT_TRUE(SplitCommandWithFiles(c.command, c.files, program, arguments)) << c.command.toStdString();
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(arguments, c.arguments);
    }
    QString program;
    QStringList arguments;
    // A blank command names no program, so there is nothing to add the files to.
    EXPECT_FALSE(SplitCommandWithFiles("  ", {"/f"}, program, arguments));

    ASSERT_TRUE(RunCommandWithFiles("\"" + blank + "\" -x", {odd}));
    QElapsedTimer clock;
    clock.start();
    // RunCommandWithFiles does not wait for the program, so the test polls for the output, for 10
    // seconds at most.
    while (!QFileInfo::exists(tmp.filePath("dir with blank/out.txt")) && clock.elapsed() < 10000)
        QThread::msleep(20);
    // The shell creates out.txt when it opens the redirection, before the loop has printed; the
    // pause leaves time for the text.
    QThread::msleep(100);
    EXPECT_EQ(ReadProcessFile(tmp.filePath("dir with blank/out.txt")), "[-x]\n[" + odd.toUtf8() + "]\n");
    EXPECT_FALSE(RunCommandWithFiles(tmp.filePath("missing") + " -x", {odd}));

    // "p -x" and the quoted file: 4 + 3 + 4088 characters at most.
    const QString file = QString(4088, QLatin1Char('f'));
    try {
        // One character more than fits: 4 + 3 + 4089 = 4096. The three are the blank and the two
        // quotes, which count although the file is passed as an argument of its own.
        RunCommandWithFiles("p -x", {file + "f"});
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2238u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Команда \"p -x \"%1\"\" слишком длинна.").arg(file + "f"));
    }
    // At exactly 4095 the split succeeds, and it is tried without starting a program.
    EXPECT_TRUE(SplitCommandWithFiles("p -x", {file}, program, arguments));
}

TEST(ProcessFunctions, MessageBoxesFromTheStringTable)
{
    kv::RecordingMessageService& m = Messages();
    m.Clear();
    // The second argument fills the placeholder in the text from the table.
    MessageBoxFromResource(2275, QStringLiteral("/x"));
    // An unknown number still shows a box, with an empty text, so five boxes are counted below.
    MessageBoxFromResource(999999);
    MessageBoxFormat(QStringLiteral("%d-%.2f"), 5, 1.5);
    ReportException(CICException(QStringLiteral("boom")), 2143, QStringLiteral("F"));
    ReportException(CICException(QString(3000, QLatin1Char('e'))), 999999);
    ASSERT_EQ(m.shown.size(), 5);
    EXPECT_EQ(m.shown[0].text, QStringLiteral("Папка \"/x\" не существует или недоступна."));
    EXPECT_EQ(m.shown[0].style, unsigned(kv::MsgOk));
    EXPECT_EQ(m.shown[1].text, QString());
    EXPECT_EQ(m.shown[2].text, QStringLiteral("5-1.50"));
    // The text from the table comes first, then the exception's own message on a new line.
    EXPECT_EQ(m.shown[3].text, QStringLiteral("Невозможно создать папку F.\nboom"));
    // The unknown number leaves the first line empty, and the message of 3000 characters is cut to
    // 2047.
    EXPECT_EQ(m.shown[4].text, QLatin1Char('\n') + QString(2047, QLatin1Char('e')));
    m.Clear();
}

TEST(ProcessFunctions, ShortcutsAreDesktopEntries)
{
    QTemporaryDir home;
    // Declared after home and therefore destroyed first: the old environment is back before the
    // folder is removed.
    ScopedHome scoped(home.path());
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    // The Cyrillic letters and the blank make the encoding of the URL matter.
    const QString target = home.filePath("Мои алгоритмы");
    ASSERT_TRUE(QDir(home.path()).mkdir("Мои алгоритмы"));

    // 2188 is a text of the table: its text names the entry.
    CreateShortcut(ShellFolderDocuments, 2188, target);
    const QString link = home.filePath("Documents/Конструирование и моделирование 325.desktop");
    const QString entry = QString::fromUtf8(ReadProcessFile(link));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Link\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nName=Конструирование и моделирование 325\n")) << entry.toStdString();
    // The slashes are left out of the percent encoding so that the path keeps its structure; the
    // name above is written as plain UTF-8.
    EXPECT_TRUE(entry.contains("\nURL=file://" + QString::fromLatin1(QUrl::toPercentEncoding(target, "/")) + "\n")) << entry.toStdString();

    kv::RecordingMessageService& m = Messages();
    m.Clear();
    // A missing target is reported in a message box, not by an exception, and no entry is written.
    CreateShortcut(ShellFolderDocuments, 2188, home.filePath("missing"));
    ASSERT_EQ(m.shown.size(), 1);
    EXPECT_EQ(m.shown[0].text, QStringLiteral("Папка \"%1\" не существует или недоступна.").arg(home.filePath("missing")));
    m.Clear();

    CreateShortcut(12345, 2188, target);   // unknown folder: nothing
    // The one file is the first shortcut, so neither the missing target nor the unknown folder
    // added another.
    EXPECT_EQ(QDir(home.filePath("Documents")).entryList(QDir::Files).size(), 1);
}

TEST(ProcessFunctions, ListRegistryExportFiles)
{
    QStringList files{"stale"};
    ListRegistryExportFiles("/tmp", "my pc", files);
    // The old contents of the list are replaced, and the blank in the computer name becomes an
    // underscore. The order is fixed, and the export test below picks its files by index.
    EXPECT_EQ(files, QStringList({"/tmp/my_pc_LM_325_64_.reg", "/tmp/my_pc_LM_325_32_.reg", "/tmp/my_pc_CU_325_.reg"}));
    ListRegistryExportFiles("/tmp/", "", files);
    // A slash at the end of the folder is not doubled, and an empty computer name leaves out its
    // underscore too.
    EXPECT_EQ(files, QStringList({"/tmp/LM_325_64_.reg", "/tmp/LM_325_32_.reg", "/tmp/CU_325_.reg"}));
}

TEST(ProcessFunctions, ExportRegistryFilesWritesTheBranches)
{
    QTemporaryDir tmp;
    // Both hives are moved to temporary files, so the test neither reads nor changes the user's
    // settings.
    kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, tmp.filePath("hkcu.reg"));
    kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, tmp.filePath("hklm.reg"));
    ASSERT_EQ(kv::RegStore::WriteString(kv::RegHive::CurrentUser, "Software\\Kroveta\\325\\Common", "Folder", "C:\\Data"),
              kv::RegStatus::Ok);
    ASSERT_EQ(kv::RegStore::WriteString(kv::RegHive::CurrentUser, "Software\\Kroveta\\325\\Common", "DbPassword", "secret"),
              kv::RegStatus::Ok);
    ASSERT_EQ(kv::RegStore::WriteDword(kv::RegHive::LocalMachine, "SOFTWARE\\Kroveta\\325", "Count", 255),
              kv::RegStatus::Ok);

    // An empty list counts as failure, since no file was written.
    EXPECT_FALSE(ExportRegistryFiles({}));
    QStringList files;
    ListRegistryExportFiles(tmp.path(), "pc", files);
    EXPECT_TRUE(ExportRegistryFiles(files));
    EXPECT_EQ(ReadProcessFile(files[0]), QByteArray("REGEDIT4\r\n\r\n"));   // no 32-bit branch here: no key
    // The LocalMachine branch goes to the second file. A dword is written as eight hex digits, so
    // 255 becomes 000000ff.
    EXPECT_EQ(ReadProcessFile(files[1]), QByteArray("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kroveta\\325]\r\n"
                                            "\"Count\"=dword:000000ff\r\n\r\n"));
    // The upper key is listed although it has no values. Backslashes are doubled in the value, and
    // DbPassword, stored above, does not appear: the export leaves it out.
    EXPECT_EQ(ReadProcessFile(files[2]), QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kroveta\\325]\r\n"
                                            "\r\n[HKEY_CURRENT_USER\\Software\\Kroveta\\325\\Common]\r\n"
                                            "\"Folder\"=\"C:\\\\Data\"\r\n\r\n"));
    // The result is that of the last file.
    EXPECT_TRUE(ExportRegistryFiles(files.mid(0, 1)));
    // The last path lies in a folder that does not exist, and the export does not make it.
    EXPECT_FALSE(ExportRegistryFiles({files[0], tmp.filePath("no/folder/LM.reg")}));

    // The hive files are set for the whole process, so they are reset before tmp and the files in
    // it go away.
    kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
    kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
}
