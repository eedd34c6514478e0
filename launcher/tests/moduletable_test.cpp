/*
 * Tests the module table with real processes: small shell scripts stand in for the suite's
 * programs, and a file that each script writes shows whether it started and with which arguments.
 * The fixture gives every test its own temporary folder for programs, tokens and the launcher's
 * own folder, so nothing installed on the machine is started. Messages are read back from the
 * recording service instead of being shown. The token functions are tested here as well, since
 * StartModule depends on them.
 */
#include "launcher/moduletable.h"
#include "launcher/runningprogram.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "platform/tests/waituntil.h"
#include "settings/launchtoken.h"
#include "settings/userdata.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace {

// A module program that writes its arguments, one a line, next to itself.
const char kRecordingScript[] = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                                "mv \"$0.args.tmp\" \"$0.args\"\n";

class ModuleTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkdir(m_dir.filePath(QStringLiteral("tokens"))));
        // Owner only: in a folder that others may enter, CreateLaunchToken gives no token, and the
        // tests that need one would fail.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("tokens")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        kv::SetLaunchTokenFolder(m_dir.filePath(QStringLiteral("tokens")));
        kv::SetStringTableProgram(QStringLiteral("kroveta"));
        // The recorder outlives a single test, so messages of an earlier one are dropped first.
        kv::CurrentRecordingService()->Clear();
        // Every row may start unless a test lowers its right.
        m_rights.fill(2);
        // Not the test program's folder: the suite's real programs lie there.
        ASSERT_TRUE(QDir().mkdir(m_dir.filePath(QStringLiteral("own"))));
        CModuleTable::SetOwnFolder(m_dir.filePath(QStringLiteral("own")));
    }
    void TearDown() override
    {
        // These settings belong to the whole process, not to the fixture; left in place, they
        // would point later tests at a deleted folder.
        CModuleTable::SetOwnFolder(QString());
        kv::SetLaunchTokenFolder(QString());
        kv::SetStringTableProgram(QStringLiteral("devirevorav"));
    }

    // The name may hold a subfolder, such as "own/rezoridudarar", but that folder has to exist
    // already.
    QString WriteProgram(const QString& name, const QByteArray& script = kRecordingScript)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        // Without the execute permission ResolveProgram would refuse the file.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // The arguments the program recorded, once it has (the file appears
    // whole).
    QStringList RecordedArguments(const QString& program)
    {
        QFile file(program + QStringLiteral(".args"));
        kv::test::WaitUntil([&file] { return file.exists(); });
        // A marker instead of an empty list, because an empty list means that the program ran
        // without arguments.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not started>")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Each argument ends in a line break, so "a\nb\n" splits into "a", "b" and an empty rest,
        // which is dropped. With no arguments the file is empty and the list ends up empty too.
        lines.removeLast();
        return lines;
    }

    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& entry : kv::CurrentRecordingService()->shown)
            texts << entry.text;
        return texts;
    }

    QTemporaryDir m_dir;
    CModuleTable m_table;
    CModuleTable::Rights m_rights{};
};

TEST_F(ModuleTableTest, ConstructionProgramGetsTheUserAndAOneTimeToken)
{
    const QString program = WriteProgram(QStringLiteral("devirevorav"));
    m_table.Fill(m_dir.path(), QString(), QStringLiteral("Иван Петров"));
    ASSERT_EQ(m_table.StartModule(1, m_rights), 0);

    const QStringList args = RecordedArguments(program);
    // The size is asserted first because the lines below index up to 3.
    ASSERT_EQ(args.size(), 4) << args.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(args[0], QStringLiteral("/u"));
    EXPECT_EQ(args[1], QStringLiteral("Иван Петров"));   // one argument despite the blank
    EXPECT_EQ(args[2], QStringLiteral("/t"));
    const QString token = args[3];
    EXPECT_EQ(token.size(), 32);
    // The recording script does not consume its token, so the file is still there to look at.
    const QFileInfo file(kv::JoinPath(kv::LaunchTokenFolder(), token));
    ASSERT_TRUE(file.isFile());
    // Qt reports the current user's rights next to the owner's. With those bits masked out,
    // exactly read and write for the owner must remain, and nothing for group or others.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A check with the wrong user fails and still uses the token up, so a second guess at the name
    // is not possible.
    EXPECT_FALSE(kv::ConsumeLaunchToken(token, QStringLiteral("Иван"), QStringLiteral("devirevorav")));   // another name
    EXPECT_FALSE(QFile::exists(file.filePath()));                           // and gone
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ModuleTableTest, ProgramsMissingFromTheProgramsFolderAreTakenFromBesideTheLauncher)
{
    const QString modules = m_dir.filePath(QStringLiteral("modules"));
    ASSERT_TRUE(QDir().mkdir(modules));
    // Row 1 lies only in the programs folder, row 8 only in the launcher's own folder and row 2 in
    // neither, which gives the three outcomes of Fill.
    const QString inModules = WriteProgram(QStringLiteral("modules/devirevorav"));
    const QString beside = WriteProgram(QStringLiteral("own/rezoridudarar"));
    m_table.Fill(modules, QString(), QStringLiteral("Анна"));
    EXPECT_EQ(m_table.Row(1).executable, inModules);   // the folder's own copy first
    EXPECT_EQ(m_table.Row(8).executable, beside);
    // Neither here nor there: the programs folder's path, refused at start.
    EXPECT_EQ(m_table.Row(2).executable, kv::JoinPath(modules, CModuleTable::ProgramFile(2)));
    ASSERT_EQ(m_table.StartModule(8, m_rights), 0);
    // Row 8 takes no user argument, so an empty list shows that it ran, although a user is set.
    EXPECT_TRUE(RecordedArguments(beside).isEmpty());
    EXPECT_EQ(m_table.StartModule(2, m_rights), -1);
}

TEST_F(ModuleTableTest, UserArgumentsOfEachRow)
{
    struct Case { int row; QStringList args; };
    // Rows 3, 5 and 9 get the bare name, rows 6 and 8 nothing. The blank in the name would show up
    // as two lines if the argument were split.
    const Case cases[] = {
        {3, {QStringLiteral("Анна Мария")}},
        {5, {QStringLiteral("Анна Мария")}},
        {9, {QStringLiteral("Анна Мария")}},
        {6, {}},
        {8, {}},
    };
    // The programs do not exist yet: Fill keeps the programs folder's paths, and StartModule finds
    // the files once the loop has written them.
    m_table.Fill(m_dir.path(), QString(), QStringLiteral("Анна Мария"));
    for (const Case& c : cases) {
        const QString program = WriteProgram(CModuleTable::ProgramFile(c.row));
        ASSERT_EQ(m_table.StartModule(c.row, m_rights), 0) << c.row;
        EXPECT_EQ(RecordedArguments(program), c.args) << c.row;
    }
}

TEST_F(ModuleTableTest, TokenIsGoodOnceForItsUserAndItsModule)
{
    const QString module = QStringLiteral("devirevorav");
    const QString admin = QStringLiteral("Admin");
    const QString token = kv::CreateLaunchToken(admin, module);
    ASSERT_EQ(token.size(), 32);
    // Two tokens for the same user and module differ, and making the second does not cancel the
    // first, which is consumed next.
    EXPECT_NE(kv::CreateLaunchToken(admin, module), token);
    EXPECT_TRUE(kv::ConsumeLaunchToken(token, admin, module));
    EXPECT_FALSE(kv::ConsumeLaunchToken(token, admin, module));

    // An empty token, one that is a path, one in the wrong case and one a character short: 31
    // instead of 32.
    for (const QString& bad : {QString(), QStringLiteral("../tokens/x"), token.toUpper(), token.left(31)})
        EXPECT_FALSE(kv::ConsumeLaunchToken(bad, admin, module)) << bad.toStdString();

    // Made for the marker module: the construction program does not take it.
    const QString marker = kv::CreateLaunchToken(admin, QStringLiteral("kroveta-marker"));
    // The wrong module uses the token up just as the wrong user does, so the right module is
    // refused afterwards.
    EXPECT_FALSE(kv::ConsumeLaunchToken(marker, admin, module));
    EXPECT_FALSE(kv::ConsumeLaunchToken(marker, admin, QStringLiteral("kroveta-marker")));   // used up
    EXPECT_FALSE(kv::ConsumeLaunchToken(kv::CreateLaunchToken(admin, module), admin, QString()));

    // Readable by others, or too old: refused and removed.
    const QString open = kv::CreateLaunchToken(admin, module);
    const QString openPath = kv::JoinPath(kv::LaunchTokenFolder(), open);
    // Only the read permission for others is added; the token is otherwise fresh and valid.
    QFile::setPermissions(openPath, QFile::permissions(openPath) | QFileDevice::ReadOther);
    EXPECT_FALSE(kv::ConsumeLaunchToken(open, admin, module));
    EXPECT_FALSE(QFile::exists(openPath));

    const QString old = kv::CreateLaunchToken(admin, module);
    const QString oldPath = kv::JoinPath(kv::LaunchTokenFolder(), old);
    // The age is taken from the file's modification time, so setting it back 300 seconds replaces
    // waiting.
    ASSERT_TRUE(kv::SetFileModificationTime(oldPath, QDateTime::currentDateTime().addSecs(-300)));
    EXPECT_FALSE(kv::ConsumeLaunchToken(old, admin, module));
    EXPECT_FALSE(QFile::exists(oldPath));

    // A folder others may enter holds no tokens.
    QFile::setPermissions(kv::LaunchTokenFolder(), QFile::permissions(kv::LaunchTokenFolder()) | QFileDevice::ExeOther
                                                       | QFileDevice::ReadOther);
    // StartModule takes the empty result as "no token" and passes only the user name.
    EXPECT_TRUE(kv::CreateLaunchToken(admin, module).isEmpty());
}

TEST_F(ModuleTableTest, ExpiredTokensAreRemovedAtTheNextCheck)
{
    const QString module = QStringLiteral("devirevorav");
    const QString fresh = kv::CreateLaunchToken(QStringLiteral("Admin"), module);
    const QString stale = kv::CreateLaunchToken(QStringLiteral("Anna"), module);
    const QString stalePath = kv::JoinPath(kv::LaunchTokenFolder(), stale);
    // Only this token is aged; the fresh one has to survive the same check.
    ASSERT_TRUE(kv::SetFileModificationTime(stalePath, QDateTime::currentDateTime().addSecs(-600)));
    // Another file of the folder is not a token: it stays.
    const QString other = kv::JoinPath(kv::LaunchTokenFolder(), QStringLiteral("note"));
    QFile note(other);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    ASSERT_TRUE(kv::SetFileModificationTime(other, QDateTime::currentDateTime().addSecs(-600)));
    // Any check removes it, whatever token it asks about.
    EXPECT_FALSE(kv::ConsumeLaunchToken(QString(32, u'0'), QStringLiteral("Admin"), module));
    EXPECT_FALSE(QFile::exists(stalePath));
    EXPECT_TRUE(QFile::exists(other));
    // The removal spared the valid token, and the failed check for another one did not use it up.
    EXPECT_TRUE(kv::ConsumeLaunchToken(fresh, QStringLiteral("Admin"), module));
    // The launcher's start removes them too.
    const QString later = kv::CreateLaunchToken(QStringLiteral("Admin"), module);
    ASSERT_TRUE(kv::SetFileModificationTime(kv::JoinPath(kv::LaunchTokenFolder(), later),
                                            QDateTime::currentDateTime().addSecs(-121)));
    // The count is 1: of the files left, only this token, 121 seconds old, is expired. The fresh
    // one was consumed above, and the note is older but is not counted.
    EXPECT_EQ(kv::RemoveExpiredLaunchTokens(), 1);
}

TEST_F(ModuleTableTest, RefusalsAndFailuresAreToldAndStartNothing)
{
    // Row 1's program exists, so only the missing right can stop it.
    const QString program = WriteProgram(QStringLiteral("devirevorav"));
    m_table.Fill(m_dir.path(), QString(), QStringLiteral("Admin"));
    m_rights[1] = 0;
    EXPECT_EQ(m_table.StartModule(1, m_rights), -1);
    // Row 4's program is missing.
    EXPECT_EQ(m_table.StartModule(4, m_rights), -1);
    // Messages come in the order of the two starts: the refused right names the module, the
    // missing program gives the general text.
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("Подсистема Конструктор\n для Вас недоступна!"),
                                       QStringLiteral("Данная подсистема не установлена. Обратитесь в Службу "
                                                      "тех.поддержки support@kroveta.example")}));
    // Nothing started: a start of row 1 makes its token before the process.
    EXPECT_TRUE(QDir(kv::LaunchTokenFolder()).isEmpty());
}

TEST_F(ModuleTableTest, ModuleProgramMustBeAProgramNotAShell)
{
    const QString script = WriteProgram(QStringLiteral("editor"));
    const QString plain = m_dir.filePath(QStringLiteral("notes.txt"));
    // Opening for writing creates an ordinary file without the execute permission.
    QFile(plain).open(QIODevice::WriteOnly);
    // The link's own name is harmless; only its target shows that it is a shell.
    const QString linkToShell = m_dir.filePath(QStringLiteral("painter"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), linkToShell));

    // A script passes although a shell runs it: the check looks at the file's name and its link
    // target, not at its first line.
    EXPECT_EQ(CModuleTable::ResolveProgram(script), script);
    for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("/bin/sh"), QStringLiteral("sh"),
                               QStringLiteral("bash"), linkToShell, plain, m_dir.filePath(QStringLiteral("none")),
                               m_dir.path()})
        EXPECT_TRUE(CModuleTable::ResolveProgram(bad).isEmpty()) << bad.toStdString();

    // The drawing program of row 0 is the setting itself, reloadable.
    m_table.Fill(m_dir.path(), QStringLiteral("/bin/sh -c 'touch x'"), QStringLiteral("Admin"));
    // The setting is taken as one file name, blanks and quotes included, and no such file exists,
    // so nothing is run.
    EXPECT_EQ(m_table.StartModule(0, m_rights), -1);
    // Replaces row 0 alone, without another Fill.
    m_table.SetGraphEditor(script);
    EXPECT_EQ(m_table.StartModule(0, m_rights), 0);
    EXPECT_EQ(RecordedArguments(script), QStringList());
}

TEST_F(ModuleTableTest, ClientsProgramRunsOnlyOnce)
{
    // The program runs until it is ended and says who it is once it runs.
    const QString pidFile = m_dir.filePath(QStringLiteral("clients.pid"));
    // The process id goes to a temporary file that is then renamed, so the test cannot read half
    // of it. The process's program file is the shell here, so IsProgramRunning has to find the
    // script among the arguments.
    const QString program = WriteProgram(CModuleTable::ProgramFile(2),
                                         QByteArray("#!/bin/sh\necho $$ > \"$0.tmp\"\nmv \"$0.tmp\" ")
                                             + pidFile.toUtf8() + "\nwhile :; do sleep 1; done\n");
    m_table.Fill(m_dir.path(), QString(), QStringLiteral("Admin"));
    // The file exists but no process runs it yet, so its mere presence must not count.
    EXPECT_FALSE(kv::IsProgramRunning(program));
    ASSERT_EQ(m_table.StartModule(2, m_rights), 0);
    QFile file(pidFile);
    ASSERT_TRUE(kv::test::WaitUntil([&file] { return file.exists(); }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int pid = file.readAll().trimmed().toInt();
    // Unreadable text converts to 0, and kill with 0 would signal the test's own process group.
    ASSERT_GT(pid, 1);
    // A failed ASSERT leaves the test at once; the destructor still ends the endless script then.
    struct Ender
    {
        int pid;
        ~Ender() { ::kill(pid, SIGTERM); }
    } ender{pid};

    ASSERT_TRUE(kv::IsProgramRunning(program));
    EXPECT_EQ(m_table.StartModule(2, m_rights), -1);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Подсистема Клиенты\nУже запущена")});

    ::kill(pid, SIGTERM);
    // The process disappears some time after the signal, so the test waits for it.
    EXPECT_TRUE(kv::test::WaitUntil([&program] { return !kv::IsProgramRunning(program); }));
}

TEST(ModuleRights, TakenFromTheUsersColumns)
{
    CICUserData users;
    users.GotoRecord(0);
    users.GetField(CICUserData::colUsers)->SetAsInteger(0);
    users.GetField(CICUserData::colRarore)->SetAsInteger(1);
    const CModuleTable::Rights rights = CModuleTable::RightsFromUser(users, users.GetRecordPtr(0));
    // Row 2 reads the 0 and row 4 the 1 set above; the untouched columns read 2, and rows 0 and 9
    // have no column.
    EXPECT_EQ(rights, (CModuleTable::Rights{2, 2, 0, 2, 1, 2, 2, 2, 2, 2}));
    // Without a record only the two rows that need no right remain open.
    EXPECT_EQ(CModuleTable::RightsFromUser(users, nullptr), (CModuleTable::Rights{2, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
}

} // namespace
