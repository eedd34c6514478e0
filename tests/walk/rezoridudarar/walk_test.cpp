// The administration program walked at random: started as its main starts
// it after the suite's first start (its first user without a password), then keys, typed values, clicks on the users grid, its
// captions and the sheet's controls, the dialogs answered at random, until
// the sheet closes. After every action every bound grid frames its current
// record (the password column shows its mask); a row key acts on the
// framed row; an OK writes the users file and the folders so that they
// read back as the sheet held them.

#include "administrator/ui/administratorapp.h"
#include "administrator/ui/proppageusers.h"
#include "administrator/ui/propsheetadmin.h"
#include "platform/app.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/params.h"
#include "settings/ui/loginflow.h"
#include "settings/userdata.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/ui/clipboard.h"
#include "tests/walk/gridcheck.h"
#include "tests/walk/harness.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

using walk::Action;
using walk::KeyStroke;

enum Kind { kKey, kCell, kCaption, kType, kControl, kTab };

const std::vector<KeyStroke>& Keys()
{
    static const std::vector<KeyStroke> keys = {
        {Qt::Key_I, Qt::ControlModifier, "Ctrl+I"},
        {Qt::Key_Y, Qt::ControlModifier, "Ctrl+Y"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
        {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
        {Qt::Key_End, Qt::ControlModifier, "Ctrl+End"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},
        {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_PageDown, Qt::NoModifier, "PageDown"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_F2, Qt::NoModifier, "F2"},
        {Qt::Key_F1, Qt::NoModifier, "F1"},
        {Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab"},
        {Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PageDown"},
    };
    return keys;
}

std::optional<walk::RowKey> RowKeyOf(const std::string& name)
{
    if (name == "Ctrl+I")
        return walk::RowKey::Insert;
    if (name == "Ctrl+Y")
        return walk::RowKey::Delete;
    return std::nullopt;
}

rc::Gen<Action> Actions()
{
    using rc::gen::inRange;
    return rc::gen::weightedOneOf<Action>({
        {30, walk::KeyAction(kKey, Keys())},
        {18, walk::MakeAction(kCell, inRange(0, 1000), inRange(0, 1000),
                              [](int a, int b) {
                                  return std::string(b % 5 == 0 ? "double-click" : "click") + " users cell " +
                                         std::to_string(a) + " " + std::to_string(b);
                              })},
        {3, walk::MakeAction(kCaption, inRange(0, 1000), rc::gen::just(0),
                             [](int a, int) { return "click users caption " + std::to_string(a); })},
        {14, walk::MakeTextAction(kType, walk::TypedText(6),
                                  [](const QString& text) { return "type " + text.toStdString(); })},
        {5, walk::MakeAction(kControl, inRange(0, 100000), rc::gen::just(0),
                             [](int a, int) { return "click control " + std::to_string(a); })},
        {3, walk::MakeAction(kTab, inRange(0, int(CICPropSheetAdmin::PageCount)), rc::gen::just(0),
                             [](int a, int) { return "click page " + std::to_string(a); })},
    });
}

// Every value of every user, row by row.
QStringList UserLines(const CICUserData& users)
{
    QStringList lines;
    for (int r = 0; r < users.GetNumRecords(); ++r) {
        QStringList values;
        for (int f = 0; f < users.GetNumFields(); ++f)
            values.append(users.GetField(f)->GetAsString(users.GetRecordPtr(r)));
        lines.append(values.join(QLatin1Char('|')));
    }
    return lines;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

class AdminWalk
{
public:
    explicit AdminWalk(walk::Walk& walk) : m_walk(walk) {}
    ~AdminWalk()
    {
        m_app.reset();
        qputenv("XDG_DATA_HOME", m_oldData);
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
    }

    // The first start on a fresh machine, as main runs it.
    bool Start(uint32_t answers)
    {
        walk::ForgetEarlierStarts();
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, m_tmp.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, m_tmp.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_tmp.filePath(QStringLiteral("data")).toLocal8Bit());
        WriteFirstUser();
        m_walk.Answers().SetSpecial([this](QWidget& modal, std::mt19937& random) { return Answer(modal, random); });
        m_walk.Answers().Seed(answers);
        m_app = std::make_unique<CAdministratorApp>();
        QObject::connect(m_app.get(), &CAdministratorApp::finished, [this] { m_finished = true; });
        if (!m_app->InitInstance() || m_app->Sheet() == nullptr)
            return false;
        QObject::connect(m_app->Sheet(), &QDialog::finished, [this](int result) { m_accepted = result == QDialog::Accepted; });
        walk::Activate(*m_app->Sheet());
        (void)QTest::qWaitForWindowActive(m_app->Sheet());
        walk::Settle();
        m_usersFile = kv::UsersFilePath(kv::UsersFileFolder(m_app->Params()));
        m_usersBytes = FileBytes(m_usersFile);
        if (qEnvironmentVariableIsSet("KV_WALK_DEBUG"))
            qWarning() << "start answered" << m_walk.Answers().TakeAnswered();
        m_walk.Require(walk::CheckBoundGrids(), "start");
        return true;
    }

    bool Ended() const { return m_finished || m_app->Sheet() == nullptr || !m_app->Sheet()->isVisible(); }

    void Do(const Action& action)
    {
        CICPropSheetAdmin& sheet = *m_app->Sheet();
        CICDbGrid& grid = *sheet.UsersPage()->Grid();
        std::optional<walk::RowKey> rowKey;
        std::vector<walk::GridRows> before;
        if (action.kind == kKey)
            rowKey = RowKeyOf(Keys()[size_t(action.a)].name);
        m_walk.Step(
            action,
            [&] {
                walk::Activate(sheet);
                before = walk::TakeGridRows();
                switch (action.kind) {
                case kKey: walk::PressKey(Keys()[size_t(action.a)], &sheet); break;
                case kCell:
                    if (grid.isVisible())
                        m_walk.Note(walk::ClickCell(grid, action.a, action.b, action.b % 5 == 0));
                    break;
                case kCaption:
                    if (grid.isVisible())
                        m_walk.Note(walk::ClickCaption(grid, action.a));
                    break;
                case kType: walk::TypeText(action.text, &sheet); break;
                case kControl: m_walk.Note(walk::ClickControl(sheet, action.a)); break;
                case kTab: {
                    QTabBar* tabs = sheet.Pages()->tabBar();
                    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(action.a % tabs->count()).center());
                    m_walk.Note(tabs->tabText(action.a % tabs->count()));
                    break;
                }
                default: break;
                }
            },
            [&] {
                if (rowKey)
                    if (QString failure = walk::CheckRowKey(before, *rowKey); !failure.isEmpty())
                        return failure;
                return CheckStored();
            });
    }

private:
    // The first user's dialog: a password typed twice and Enter.
    bool Answer(QWidget& modal, std::mt19937&)
    {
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

    // What OK wrote reads back as the sheet held it.
    QString CheckStored()
    {
        const QByteArray bytes = FileBytes(m_usersFile);
        const bool written = bytes != m_usersBytes;
        m_usersBytes = bytes;
        if (!m_finished || !m_accepted || m_checkedOk)
            return QString();
        m_checkedOk = true;
        CICParams& params = m_app->Params();
        if (written) {
            CICUserData read;
            if (kv::LoadUsersFile(read, kv::UsersFileFolder(params)) != CICUsersFileStatus::Loaded)
                return QStringLiteral("the users file OK wrote does not read back");
            if (UserLines(read) != UserLines(params.m_users))
                return QStringLiteral("the users file OK wrote holds %1, the sheet had %2")
                    .arg(UserLines(read).join(QStringLiteral("; ")), UserLines(params.m_users).join(QStringLiteral("; ")));
        }
        CICParams stored;
        stored.LoadFromRegistry();
        const std::pair<const char*, QString CICParams::*> folders[] = {
            {"CfgPath", &CICParams::m_strCfgPath},         {"PasswordPath", &CICParams::m_strPasswordPath},
            {"SizeSignPath", &CICParams::m_strSizeSignPath}, {"ProgramPath", &CICParams::m_strProgramPath},
            {"PicturePath", &CICParams::m_strPicturePath},   {"AlgorithmPath", &CICParams::m_strAlgorithmPath},
            {"DocumentPath", &CICParams::m_strDocumentPath}, {"TmpPath", &CICParams::m_strTmpPath},
        };
        for (const auto& [name, member] : folders)
            if (stored.*member != params.*member)
                return QStringLiteral("the setting %1 OK stored reads back as \"%2\", the sheet had \"%3\"")
                    .arg(QString::fromLatin1(name), stored.*member, params.*member);
        return QString();
    }

    walk::Walk& m_walk;
    QTemporaryDir m_tmp;
    QByteArray m_oldData;
    std::unique_ptr<CAdministratorApp> m_app;
    bool m_finished = false;
    bool m_accepted = false;
    bool m_checkedOk = false;
    QString m_usersFile;
    QByteArray m_usersBytes;
};

void Walk(walk::Walk& walk, const std::vector<Action>& actions)
{
    AdminWalk program(walk);
    walk.Require(program.Start(actions.empty() ? 0 : actions.front().answers) ? QString()
                                                                                 : QStringLiteral("no settings sheet"),
                 "start");
    for (const Action& action : actions) {
        if (program.Ended())
            break;
        program.Do(action);
    }
}

void InstallAsMain()
{
    // What the program's main installs.
    kv::InitProgram(QStringLiteral("rezoridudarar"), QStringLiteral("Admin"));
    // A relative folder typed into a setting is made in the working folder
    // when the settings are saved: the walk's go to a folder of its own.
    static QTemporaryDir working;
    QDir::setCurrent(working.path());
    kv::InstallMessageService(kv::MakeGuiMessageService());
    kv::InstallHelpWindow();
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(4293));
    // The desktop's programs stay closed.
    kv::InstallDocumentOpener([](const QString&) { return true; });
    // A password shows as its mask, an empty one as nothing.
    walk::SetShownTextRule([](CICDbGrid& grid, int field, const QString& shown, const QString& value) {
        return qobject_cast<CICUsersGrid*>(&grid) != nullptr && field == CICUserData::colPassword
               && shown == (value.isEmpty() ? QString() : CICPropPageUsers::Mask());
    });
}

TEST(Walk, Rezoridudarar)
{
    InstallAsMain();
    walk::Walk walk(walk::ReadSettings("rezoridudarar", 80, 200));
    const std::string failure = walk.Run(Actions(), [&walk](const std::vector<Action>& actions) { Walk(walk, actions); });
    EXPECT_TRUE(failure.empty()) << failure;
}

// Sequences a walk shortened, replayed on a fresh start.
std::string Replay(const std::vector<Action>& actions)
{
    InstallAsMain();
    walk::Walk walk(walk::ReadSettings("rezoridudarar"));
    return walk.Replay(actions, [&walk](const std::vector<Action>& sequence) { Walk(walk, sequence); });
}

Action Page(int page)
{
    Action action;
    action.kind = kTab;
    action.a = page;
    action.line = "click page " + std::to_string(page);
    return action;
}

// The users page shows its grid framing the current user: the row keys
// have the row they act on in sight.
TEST(RezoridudararSequence, UsersPageFramesTheCurrentUser)
{
    EXPECT_EQ(Replay({Page(CICPropSheetAdmin::PageUsers)}), "");
}

Action Key(const char* name)
{
    Action action;
    action.kind = kKey;
    for (size_t i = 0; i < Keys().size(); ++i)
        if (std::string(Keys()[i].name) == name)
            action.a = int(i);
    action.line = std::string("key ") + name;
    return action;
}

Action Cell(int row, int col)
{
    Action action;
    action.kind = kCell;
    action.a = row;
    action.b = col;
    action.line = "click users cell " + std::to_string(row) + " " + std::to_string(col);
    return action;
}

Action Type(const QString& text)
{
    Action action;
    action.kind = kType;
    action.text = text;
    action.line = "type " + text.toStdString();
    return action;
}

// A row inserted before the first user, a right chosen in its list and
// Tab to the next right, then Ctrl+End, which the list passes on: the edit
// ends in the new row before the user's row becomes current, and the user
// keeps his name and rights.
TEST(RezoridudararSequence, InsertedRowAndCtrlEndKeepEachRowsValues)
{
    EXPECT_EQ(Replay({Page(CICPropSheetAdmin::PageUsers), Cell(1, 4), Key("Ctrl+I"), Type(QStringLiteral("1")),
                      Key("Down"), Key("Tab"), Key("Ctrl+End"), Cell(1, 1)}),
              "");
}

}   // namespace
