/*
 * Tests the launcher window, the login of CKrovetaApp and the password dialog without real modules
 * or a desktop. The fixture redirects process-wide state (application parameters, token folder,
 * string table, module folder, document opener) to itself and its temporary directory, and hands
 * it back in TearDown. Modules are stood in for by small scripts that leave a marker file when
 * they run, so a start is proved by the marker, a minimised window or a launch token. Refusals are
 * read from the recorded messages, and logins come from ScriptedApp's list.
 */
#include "launcher/ui/krovetaapp.h"
#include "launcher/ui/launcherdlg.h"
#include "settings/ui/passworddlg.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "platform/tests/waituntil.h"
#include "settings/launchtoken.h"
#include "settings/paramscommon.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"
#include "settings/userdata.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class LauncherWindowTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        QDir(m_dir.path()).mkdir(QStringLiteral("tokens"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner);
        kv::SetLaunchTokenFolder(m_dir.filePath(QStringLiteral("tokens")));
        kv::SetStringTableProgram(QStringLiteral("kroveta"));
        kv::CurrentRecordingService()->Clear();
        m_params.m_strProgramPath = m_dir.path();
        m_params.m_strManualPath = m_dir.filePath(QStringLiteral("manual"));
        // The global pointer refers to a member of this fixture, so the previous one is kept and
        // must be put back before the fixture is destroyed.
        m_previous = SetAppParams(&m_params);
        // Not the test program's folder, which holds the suite's programs.
        CModuleTable::SetOwnFolder(m_dir.filePath(QStringLiteral("manual")));
        // The desktop's viewer, which the programs open pages with.
        m_previousOpener = kv::InstallDocumentOpener([this](const QString& page) {
            // Records the page and reports success, so a help press can be checked without a
            // viewer being opened.
            m_opened << page;
            return true;
        });
    }
    void TearDown() override
    {
        // The installed opener captures this fixture, so it has to be replaced while the fixture
        // still exists.
        kv::InstallDocumentOpener(m_previousOpener);
        CModuleTable::SetOwnFolder(QString());
        SetAppParams(m_previous);
        kv::SetLaunchTokenFolder(QString());
        kv::SetStringTableProgram(QStringLiteral("devirevorav"));
        HiveTest::TearDown();
    }

    // Creates an executable script at the given name in the temporary directory. When run it
    // writes a file named after itself plus ".started", which is what the tests wait for; for
    // painter that is painter.started.
    QString WriteProgram(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho started > \"$0.started\"\n");
        file.close();
        // The owner's execute right is needed for the script to be started at all.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // The module runs as a separate process, so its marker appears some time after the click;
    // polling avoids depending on how fast it starts.
    static bool WaitFor(const QString& path)
    {
        return kv::test::WaitUntil([&path] { return QFile::exists(path); });
    }

    CICParamsCommon m_params;
    CICParamsCommon* m_previous = nullptr;
    QStringList m_opened;
    kv::DocumentOpener m_previousOpener;
};

TEST_F(LauncherWindowTest, BoldCaptionsForInstalledAllowedModules)
{
    WriteProgram(CModuleTable::ProgramFile(1));
    WriteProgram(CModuleTable::ProgramFile(3));
    CModuleTable::Rights rights{};
    // Starts from a right of 2 on each row and takes away row 3 alone, so a plain caption there
    // can only come from the right, as its program is present.
    rights.fill(2);
    rights[3] = 0;
    CLauncherDlg dlg(QStringLiteral("Admin"), rights);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("САПР КРОВЕТА 325"));
    EXPECT_TRUE(dlg.IsModuleBold(1));    // present, allowed
    EXPECT_FALSE(dlg.IsModuleBold(3));   // present, right 0
    EXPECT_FALSE(dlg.IsModuleBold(4));   // missing
    EXPECT_FALSE(dlg.IsModuleBold(0));   // no drawing program set
    EXPECT_EQ(dlg.ModuleButton(9)->text(), QStringLiteral("Планирование коллекций"));
    EXPECT_EQ(dlg.HelpButton(1025)->text(), QStringLiteral("   ?"));

    // Each "?" opens ProgramPath + its page, there or not, and says nothing.
    QFile own(m_dir.filePath(QStringLiteral("modelling.html")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    // The list is emptied before each round, so the second round has to open the same three pages
    // again. Only modelling.html exists on disk; the other two are passed on all the same.
    for (int press = 0; press < 2; ++press) {
        m_opened.clear();
        QTest::mouseClick(dlg.HelpButton(1027), Qt::LeftButton);
        QTest::mouseClick(dlg.HelpButton(1026), Qt::LeftButton);
        QTest::mouseClick(dlg.HelpButton(1033), Qt::LeftButton);
        EXPECT_EQ(m_opened, (QStringList{m_dir.filePath(QStringLiteral("modelling.html")),
                                         m_dir.filePath(QStringLiteral("design.html")),
                                         m_dir.filePath(QStringLiteral("management.html"))}));
    }
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());

    // Enter neither starts a module nor closes the window.
    dlg.ModuleButton(1)->setFocus();
    // The key is sent to the dialog itself, which exercises CLauncherDlg::keyPressEvent and not
    // the focused button's own key handling.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &enter);
    EXPECT_TRUE(dlg.isVisible());
    // Nothing started: a start minimises the window, and row 1's makes its
    // token first.
    EXPECT_FALSE(dlg.isMinimized());
    EXPECT_TRUE(QDir(kv::LaunchTokenFolder()).isEmpty());

    // A click starts the module and minimises the launcher; right 0 is refused.
    dlg.ModuleButton(1)->click();
    EXPECT_TRUE(WaitFor(m_dir.filePath(CModuleTable::ProgramFile(1) + QStringLiteral(".started"))));
    EXPECT_TRUE(dlg.isMinimized());
    // The window is already minimised by row 1, so here the refusal shows only in the recorded
    // message.
    dlg.ModuleButton(3)->click();
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_EQ(kv::CurrentRecordingService()->shown[0].text, QStringLiteral("Подсистема Технология\n для Вас недоступна!"));

    // Right 0 on the construction program: each press is refused, nothing
    // starts and no token is made.
    QFile::remove(m_dir.filePath(CModuleTable::ProgramFile(1) + QStringLiteral(".started")));
    // Clears what the successful start left behind. Without this, the checks for no marker and no
    // token at the end would fail on leftovers.
    for (const QString& token : QDir(kv::LaunchTokenFolder()).entryList(QDir::Files))
        QFile::remove(QDir(kv::LaunchTokenFolder()).filePath(token));
    rights[1] = 0;
    // Fonts are chosen while the dialog is built, so the changed right needs a new dialog to show
    // in the caption.
    CLauncherDlg refused(QStringLiteral("Admin"), rights);
    refused.show();
    EXPECT_FALSE(refused.IsModuleBold(1));
    for (int press = 0; press < 2; ++press) {
        refused.ModuleButton(1)->click();
        // Row 3's refusal above is still recorded as the first message, so the count is 2 after
        // the first press and 3 after the second.
        ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 2 + press);
        EXPECT_EQ(kv::CurrentRecordingService()->shown.back().text,
                  QStringLiteral("Подсистема Конструктор\n для Вас недоступна!"));
        EXPECT_FALSE(refused.isMinimized());
    }
    // A script started by mistake would need a moment to write its marker; checking at once could
    // miss it.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(CModuleTable::ProgramFile(1) + QStringLiteral(".started"))));
    EXPECT_TRUE(QDir(kv::LaunchTokenFolder()).isEmpty());
}

TEST_F(LauncherWindowTest, FirstDesignPressShowsTheIntroductionOnce)
{
    const QString editor = WriteProgram(QStringLiteral("painter"));
    // Row 0 takes its program from the graph editor setting, unlike rows 1 and 3, whose files are
    // named by CModuleTable::ProgramFile.
    m_params.m_strGraphEditor = editor;
    QDir(m_dir.path()).mkdir(QStringLiteral("manual"));
    const QString intro = m_dir.filePath(QStringLiteral("manual/КроветаДизайн.html"));
    // The temporary QFile creates an empty page and closes it at the end of the statement. Empty
    // is enough, because the launcher checks only that the path is a file.
    QFile(intro).open(QIODevice::WriteOnly);

    CModuleTable::Rights rights{};
    rights.fill(2);
    CLauncherDlg dlg(QStringLiteral("Admin"), rights);
    EXPECT_TRUE(dlg.IsModuleBold(0));
    // IsStartDesign is not set yet, so this press opens the introduction and returns before the
    // editor is started.
    dlg.ModuleButton(0)->click();
    EXPECT_EQ(m_opened, QStringList{intro});
    uint32_t flag = 0;
    kv::RegStore::ReadDword(kv::RegHive::CurrentUser, m_params.GetLauncherKey(), QStringLiteral("IsStartDesign"), flag);
    EXPECT_EQ(flag, 1u);
    EXPECT_FALSE(dlg.isMinimized());   // a start minimises the window

    // The flag is now 1, so the introduction is skipped and the press goes straight to the start;
    // the list of opened pages stays at one.
    dlg.ModuleButton(0)->click();
    EXPECT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(dlg.isMinimized());
    EXPECT_TRUE(WaitFor(editor + QStringLiteral(".started")));
}

TEST_F(LauncherWindowTest, FirstDesignPressWithoutIntroductionStartsAtOnce)
{
    const QString editor = WriteProgram(QStringLiteral("painter"));
    m_params.m_strGraphEditor = editor;
    CModuleTable::Rights rights{};
    rights.fill(2);
    CLauncherDlg dlg(QStringLiteral("Admin"), rights);
    // With no page in the manual folder the same press falls through to the start. The flag is
    // written before the page is looked for, so it ends up as 1 here too.
    dlg.ModuleButton(0)->click();
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(WaitFor(editor + QStringLiteral(".started")));
    uint32_t flag = 0;
    kv::RegStore::ReadDword(kv::RegHive::CurrentUser, m_params.GetLauncherKey(), QStringLiteral("IsStartDesign"), flag);
    EXPECT_EQ(flag, 1u);
}

// Answers the login from a script instead of the dialog.
class ScriptedApp : public CKrovetaApp
{
public:
    // Name and password pairs, used up from the front; an empty list acts as Cancel.
    QList<QPair<QString, QString>> logins;
    int asked = 0;

protected:
    bool AskLogin(QString& name, QString& password) override
    {
        // Counted before the list is checked, so the final Cancel is included.
        ++asked;
        if (logins.isEmpty())
            return false;
        name = logins.front().first;
        password = logins.takeFirst().second;
        return true;
    }
};

TEST_F(LauncherWindowTest, LoginChecksNameAndPassword)
{
    m_params.m_bUsersFileLoaded = true;   // the table's administrator, password "plumet"
    m_params.m_users.GotoRecord(0);
    // Takes the password from the code that defines it, so the test follows if the default
    // changes.
    const QString password = CICUserData::DefaultAdminPassword();

    // A wrong name, a wrong password and an empty one: each the same word
    // and the dialog again.
    ScriptedApp wrong;
    wrong.logins = {{QStringLiteral("Other"), password}, {QStringLiteral("Admin"), QStringLiteral("x")},
                    {QStringLiteral("Admin"), QString()}};
    EXPECT_FALSE(wrong.Login(m_params));   // then Cancel
    // Three refused answers and the Cancel that ends the loop make 4 questions but only 3
    // messages, since cancelling reports nothing.
    EXPECT_EQ(wrong.asked, 4);
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 3);
    for (const auto& shown : kv::CurrentRecordingService()->shown)
        EXPECT_EQ(shown.text, QStringLiteral("Пароль задан неправильно .\nПроверьте язык и клавишу Caps Lock."));
    // Login stores the name only after a successful match, so a cancelled login leaves it empty.
    EXPECT_TRUE(wrong.UserName().isEmpty());

    // With colUsers at 0 in the administrator's record, the expected rights below hold 0 at row 2
    // and 2 everywhere else.
    m_params.m_users.GetField(CICUserData::colUsers)->SetAsInteger(0);
    ScriptedApp right;
    right.logins = {{QStringLiteral("Admin"), password}};
    EXPECT_TRUE(right.Login(m_params));
    EXPECT_EQ(right.UserName(), QStringLiteral("Admin"));
    EXPECT_EQ(right.GetRights(), (CModuleTable::Rights{2, 2, 0, 2, 2, 2, 2, 2, 2, 2}));
}

// A first user without a password, as the users file and the
// administration program allow, enters the launcher without the dialog.
TEST_F(LauncherWindowTest, FirstUserWithoutAPasswordEntersWithoutTheDialog)
{
    m_params.m_bUsersFileLoaded = true;
    m_params.m_users.GotoRecord(0);
    // The password is changed between Edit and Post, so that the record itself holds the empty one
    // when Login reads it.
    m_params.m_users.Edit();
    m_params.m_users.GetField(CICUserData::colPassword)->SetAsString(QString());
    m_params.m_users.Post();
    ScriptedApp app;
    EXPECT_TRUE(app.Login(m_params));
    EXPECT_EQ(app.asked, 0);
    EXPECT_EQ(app.UserName(), QStringLiteral("Admin"));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// A folder setting the administrator emptied stays empty: the start says
// the suite is not installed and ends, asks nothing and writes nothing;
// the same at the next start.
TEST_F(LauncherWindowTest, EmptiedProgramFolderEndsTheStartWithNothingWritten)
{
    // An installed home: its first start filled the folders.
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders(m_dir.filePath(QStringLiteral("no-defaults"))));
    const CRegistry machine(kv::RegHive::LocalMachine);
    // The value stays present but empty. InitInstance calls EnsureFirstStartFolders again, and
    // this must not be taken for a first start and filled in.
    ASSERT_TRUE(machine.WriteString(CICParams().GetCommonKey(), QStringLiteral("ProgramPath"), QString()));
    QFile hive(m_dir.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    // The raw bytes of the hive file are the reference: any write to the machine hive that altered
    // the file would show as a difference.
    const QByteArray before = hive.readAll();
    hive.close();
    for (int start = 0; start < 2; ++start) {
        kv::CurrentRecordingService()->Clear();
        ScriptedApp app;
        // The run returns 0 here as well, so only the message tells this end from a normal one. It
        // returns before the lock and the login, hence no question.
        EXPECT_EQ(app.InitInstance(), 0);
        EXPECT_EQ(app.asked, 0) << start;
        ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1) << start;
        EXPECT_TRUE(kv::CurrentRecordingService()->shown[0].text.startsWith(
            QStringLiteral("САПР Кровета не установлена, либо установлена неправильно.")))
            << kv::CurrentRecordingService()->shown[0].text.toStdString();
        // Reopened in each round so that reading begins at the start of the file as that run left
        // it.
        ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
        EXPECT_EQ(hive.readAll(), before) << start;
        hive.close();
    }
}

TEST_F(LauncherWindowTest, PasswordDialogAsksForNameAndPassword)
{
    CPasswordDlg dlg(QStringLiteral("Admin"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Идентификация"));
    EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
    // exec() blocks in its own event loop, so the input is queued beforehand; the timer fires once
    // that loop runs, fills in the password and accepts.
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.PasswordEdit()->setText(QStringLiteral("secret"));
        dlg.accept();
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetUserName(), QStringLiteral("Admin"));
    EXPECT_EQ(dlg.GetPassword(), QStringLiteral("secret"));
}

} // namespace
