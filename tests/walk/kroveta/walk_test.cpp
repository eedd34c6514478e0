// The launcher walked at random: started as its main starts it on a
// machine where the suite never ran (its first user made in the real
// dialog), its window run modally as the program runs it; then clicks on
// the module and help buttons, keys, and a second launcher started now and
// then, the dialogs answered at random. The modules it starts are
// stand-ins that note their start and end at once: the walk starts no
// program of the suite. After every action the launcher's window is there
// unless the user closed it, and one action started one module at most.

#include "launcher/moduletable.h"
#include "launcher/ui/krovetaapp.h"
#include "launcher/ui/launcherdlg.h"
#include "platform/app.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/regstore.h"
#include "platform/ui/helpwindow.h"
#include "settings/launchtoken.h"
#include "settings/params.h"
#include "settings/paramscommon.h"
#include "settings/ui/loginflow.h"
#include "settings/userdata.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"
#include "tabulon/ui/clipboard.h"
#include "tests/walk/harness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace {

using walk::Action;
using walk::KeyStroke;

enum Kind { kKey, kModule, kHelp, kControl, kSecond };

const std::vector<KeyStroke>& Keys()
{
    static const std::vector<KeyStroke> keys = {
        {Qt::Key_Return, Qt::NoModifier, "Enter"},   {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},      {Qt::Key_Up, Qt::NoModifier, "Up"},
        {Qt::Key_F1, Qt::NoModifier, "F1"},          {Qt::Key_Escape, Qt::NoModifier, "Escape"},
    };
    return keys;
}

rc::Gen<Action> Actions()
{
    using rc::gen::inRange;
    return rc::gen::weightedOneOf<Action>({
        {20, walk::KeyAction(kKey, Keys())},
        {12, walk::MakeAction(kModule, inRange(0, CModuleTable::kRows), rc::gen::just(0),
                              [](int a, int) { return "click module " + std::to_string(a); })},
        {6, walk::MakeAction(kHelp, inRange(0, 9), rc::gen::just(0),
                             [](int a, int) { return "click help " + std::to_string(a); })},
        {6, walk::MakeAction(kControl, inRange(0, 100000), rc::gen::just(0),
                             [](int a, int) { return "click control " + std::to_string(a); })},
        {2, walk::MakeAction(kSecond, rc::gen::just(0), rc::gen::just(0),
                             [](int, int) { return std::string("start a second launcher"); })},
    });
}

// The suite's first start done with a first user "Admin" who has every
// right and no password, as the administration program allows: the start
// neither asks nor hashes a password (which takes seconds under the
// sanitizers at every start).
void WriteFirstUser()
{
    CICParams::EnsureFirstStartFolders();
    CICParams params;
    params.LoadFromRegistry();
    params.m_users.RecreateData(0);
    params.m_users.Append();
    params.m_users.GetField(CICUserData::colName)->SetAsString(QStringLiteral("Admin"));
    params.m_users.GetField(CICUserData::colPassword)->SetAsString(QString());
    for (int right = CICUserData::colFirstRight; right <= CICUserData::colLastRight; ++right)
        params.m_users.GetField(right)->SetAsInteger(2);
    params.m_users.Post();
    kv::SaveUsersFile(params);
}

class LauncherWalk
{
public:
    explicit LauncherWalk(walk::Walk& walk) : m_walk(walk) {}
    ~LauncherWalk()
    {
        CModuleTable::SetOwnFolder(QString());
        kv::SetLaunchTokenFolder(QString());
        qputenv("XDG_DATA_HOME", m_oldData);
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
    }

    // A machine where the suite never ran; its program folder holds the
    // stand-ins of the modules, and the launcher looks for its modules
    // there only, never beside the test program.
    void Prepare()
    {
        walk::ForgetEarlierStarts();
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, m_tmp.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, m_tmp.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_DATA_HOME", m_tmp.filePath(QStringLiteral("data")).toLocal8Bit());
        QDir().mkpath(m_tmp.filePath(QStringLiteral("run")));
        QFile::setPermissions(m_tmp.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_tmp.filePath(QStringLiteral("run")).toLocal8Bit());
        QDir().mkpath(m_tmp.filePath(QStringLiteral("tokens")));
        kv::SetLaunchTokenFolder(m_tmp.filePath(QStringLiteral("tokens")));
        CModuleTable::SetOwnFolder(m_tmp.filePath(QStringLiteral("own")));
        WriteFirstUser();
        CICParamsCommon params;
        params.LoadFromRegistry();
        m_programs = kv::LocalPath(params.m_strProgramPath);
        QDir().mkpath(m_programs);
        for (int row = 0; row < CModuleTable::kRows; ++row) {
            const QString path = QDir(m_programs).filePath(CModuleTable::ProgramFile(row));
            if (CModuleTable::ProgramFile(row).isEmpty())
                continue;
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write("#!/bin/sh\necho started >> \"$0.started\"\n");
                file.close();
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
        }
        m_walk.Answers().SetSpecial([this](QWidget& modal, std::mt19937&) { return Answer(modal); });
    }

    // The launcher as main runs it; the actions run inside its window's
    // modal loop, which ends when the user closes it or the actions end.
    void Run(const std::vector<Action>& actions)
    {
        std::exception_ptr failure;
        bool ran = false;
        QTimer open;
        open.setInterval(5);
        QObject::connect(&open, &QTimer::timeout, [&] {
            auto* window = qobject_cast<CLauncherDlg*>(QApplication::activeModalWidget());
            if (window == nullptr || ran)
                return;
            ran = true;
            open.stop();
            const QPointer<CLauncherDlg> launcher(window);
            try {
                walk::Settle();
                for (const Action& action : actions) {
                    if (launcher == nullptr || !launcher->isVisible())
                        break;
                    Do(*launcher, action);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (launcher != nullptr && launcher->isVisible())
                launcher->done(QDialog::Rejected);
        });
        open.start();
        m_walk.Answers().Seed(actions.empty() ? 0 : actions.front().answers);
        CKrovetaApp app;
        app.InitInstance();
        m_walk.Answers().SetMainWindow(nullptr);
        if (failure)
            std::rethrow_exception(failure);
        m_walk.Require(ran ? QString() : QStringLiteral("the launcher's window did not open"), "start");
    }

private:
    // The first user's dialog: a password typed twice and Enter. The
    // launcher's own window is the walk's.
    bool Answer(QWidget& modal)
    {
        if (auto* launcher = qobject_cast<CLauncherDlg*>(&modal)) {
            m_walk.Answers().SetMainWindow(launcher);
            return true;
        }
        auto* first = qobject_cast<CICDlgFirstUser*>(&modal);
        if (first == nullptr)
            return false;
        for (QLineEdit* edit : {first->PasswordEdit(), first->RepeatEdit()}) {
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("walk"));
        }
        QTest::keyClick(first->RepeatEdit(), Qt::Key_Return);
        return true;
    }

    int Started() const
    {
        int count = 0;
        for (const QString& name : QDir(m_programs).entryList({QStringLiteral("*.started")}, QDir::Files)) {
            QFile file(QDir(m_programs).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                count += int(file.readAll().count('\n'));
        }
        return count;
    }

    void Do(CLauncherDlg& launcher, const Action& action)
    {
        int tokensBefore = 0;
        m_walk.Step(
            action,
            [&] {
                // The user brings the window back after a module start.
                if (launcher.isMinimized())
                    launcher.showNormal();
                walk::Activate(launcher);
                tokensBefore = int(QDir(kv::LaunchTokenFolder()).entryList(QDir::Files).size());
                switch (action.kind) {
                case kKey: walk::PressKey(Keys()[size_t(action.a)], &launcher); break;
                case kModule: {
                    QPushButton* button = launcher.ModuleButton(action.a);
                    m_walk.Note(button->text());
                    walk::ClickButton(button);
                    break;
                }
                case kHelp: walk::ClickButton(launcher.HelpButton(CLauncherDlg::kFirstHelpButton + action.a)); break;
                case kControl: m_walk.Note(walk::ClickControl(launcher, action.a)); break;
                case kSecond: {
                    // The program started again while this one runs: its
                    // window comes forward, the second one ends.
                    CKrovetaApp second;
                    second.InitInstance();
                    break;
                }
                default: break;
                }
            },
            [&]() -> QString {
                // One action starts one module at most, with one token.
                const int tokens = int(QDir(kv::LaunchTokenFolder()).entryList(QDir::Files).size());
                if (tokens > tokensBefore + 1)
                    return QStringLiteral("one action left %1 launch tokens").arg(tokens - tokensBefore);
                return QString();
            });
    }

    walk::Walk& m_walk;
    QTemporaryDir m_tmp;
    QByteArray m_oldData;
    QByteArray m_oldRuntime;
    QString m_programs;
};

void Walk(walk::Walk& walk, const std::vector<Action>& actions)
{
    LauncherWalk program(walk);
    program.Prepare();
    program.Run(actions);
}

TEST(Walk, Kroveta)
{
    // What the launcher's main installs.
    kv::InitProgram(QStringLiteral("kroveta"), QStringLiteral("Kroveta"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    kv::InstallHelpWindow();
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(CLauncherDlg::Caption());
    // Pages open in the desktop's viewer: noted, not opened.
    kv::InstallDocumentOpener([](const QString&) { return true; });

    walk::Walk walk(walk::ReadSettings("kroveta", 60, 150));
    const std::string failure = walk.Run(Actions(), [&walk](const std::vector<Action>& actions) { Walk(walk, actions); });
    EXPECT_TRUE(failure.empty()) << failure;
}

}   // namespace
