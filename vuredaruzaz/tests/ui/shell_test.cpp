#include "shelltestkit.h"

#include "geometry/black.h"
#include "geometry/geompoint.h"
#include "geometry/pathfunctions.h"
#include "operators/bodyprotocol.h"
#include "interpreter/calculator.h"
#include "model/tablevar.h"
#include "platform/help.h"
#include "platform/tests/recordinghelp.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/speech.h"
#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/launchtoken.h"
#include "settings/ui/loginflow.h"
#include "settings/ui/passworddlg.h"
#include "settings/userswriter.h"
#include "settings/ui/dlggear.h"
#include "settings/ui/proppagedrawparams.h"
#include "settings/ui/proppageenv.h"
#include "settings/ui/propsheet.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/apphelp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QToolBar>
#include <algorithm>
#include <typeinfo>

namespace {

using namespace kvtest;

TEST_F(ShellTest, MissingFolderSettingShows2300)
{
    CICParamsVuredaruzaz& p = *m_params;
    p.m_strCfgPath.clear();
    EXPECT_FALSE(CVuredaruzazApp::CheckFolders(p));
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(2300)});
    EXPECT_TRUE(Shown().value(0).startsWith(QStringLiteral("САПР Кровета не установлена")));
}

TEST_F(ShellTest, LoginNeedsNameAndPassword)
{
    // A wrong password: 10014 and the dialog again; the right one logs in.
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("п")}, {QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_EQ(m_asked, 2);
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(10014)});
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Иванова"));
    EXPECT_TRUE(m_app->MainFrame()->windowTitle().endsWith(QStringLiteral("  Иванова")));
    EXPECT_EQ(CVuredaruzazDoc::Settings().userName, QStringLiteral("Иванова"));
}

// A first user without a password, as the users file and the
// administration program allow, comes in without the dialog; given a name
// on the command line the dialog asks, and his empty password is taken
// there too, while another user's empty password ends the login without a
// word, as Cancel does.
TEST_F(ShellTest, FirstUserWithoutAPasswordEntersWithoutTheDialog)
{
    WriteUsersFile(kv::UsersFilePath(kv::UsersFileFolder(*m_params)),
                   {{QStringLiteral("Иванова"), QString()}, {QStringLiteral("Петров"), QStringLiteral("п")}});
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Иванова"));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();

    CICCommandLineInfo info;
    info.Parse({QStringLiteral("/u"), QStringLiteral("Иванова")});
    m_asked = 0;
    m_logins = {{QStringLiteral("Иванова"), QString()}};
    EXPECT_TRUE(m_app->Login(info));
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Иванова"));

    CICCommandLineInfo other;
    other.Parse({QStringLiteral("/u"), QStringLiteral("Петров")});
    m_asked = 0;
    m_logins = {{QStringLiteral("Петров"), QString()}, {QStringLiteral("Иванова"), QString()}};
    EXPECT_FALSE(m_app->Login(other));
    EXPECT_EQ(m_asked, 1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShellTest, LoginRefusals)
{
    CICCommandLineInfo info;
    // Cancel, and an empty password, end the login without a word.
    EXPECT_FALSE(m_app->Login(info));
    m_asked = 0;
    m_logins = {{QStringLiteral("Иванова"), QString()}, {QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    EXPECT_FALSE(m_app->Login(info));
    EXPECT_EQ(m_asked, 1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    m_logins.clear();
    // "/u" without a token does not skip the password.
    info.Parse({QStringLiteral("/u"), QStringLiteral("Петров")});
    EXPECT_EQ(info.userName, QStringLiteral("Петров"));
    m_asked = 0;
    EXPECT_FALSE(m_app->Login(info));
    EXPECT_EQ(m_asked, 1);
}

TEST_F(ShellTest, LauncherTokenWorksOnce)
{
    // As the start does before the login.
    ASSERT_EQ(m_params->LoadUsersFile(), CICUsersFileStatus::Loaded);
    const QString token = kv::CreateLaunchToken(QStringLiteral("Петров"), QStringLiteral("devirevorav"));
    ASSERT_FALSE(token.isEmpty());
    CICCommandLineInfo info;
    info.Parse({QStringLiteral("-u"), QStringLiteral("Петров"), QStringLiteral("/t"), token, QStringLiteral("a.cnstr")});
    EXPECT_EQ(info.tokenId, token);
    EXPECT_EQ(info.files, QStringList{QStringLiteral("a.cnstr")});
    EXPECT_TRUE(m_app->Login(info));
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Петров"));
    // Reused, or given for another name: the dialog.
    EXPECT_FALSE(m_app->Login(info));
    EXPECT_EQ(m_asked, 1);
    const QString other = kv::CreateLaunchToken(QStringLiteral("Петров"), QStringLiteral("devirevorav"));
    CICCommandLineInfo wrong;
    wrong.Parse({QStringLiteral("/u"), QStringLiteral("Иванова"), QStringLiteral("/t"), other});
    EXPECT_FALSE(m_app->Login(wrong));
    EXPECT_EQ(m_asked, 2);
    // A token the launcher made for another module.
    const QString marker = kv::CreateLaunchToken(QStringLiteral("Петров"), QStringLiteral("kroveta-marker"));
    CICCommandLineInfo foreign;
    foreign.Parse({QStringLiteral("/u"), QStringLiteral("Петров"), QStringLiteral("/t"), marker});
    EXPECT_FALSE(m_app->Login(foreign));
    EXPECT_EQ(m_asked, 3);
}

// A user whose right for this program is "Запрещено" is refused as the
// launcher refuses him: at the login dialog, which stays for another user,
// and with the launcher's token; Cancel then ends the start quietly.
TEST_F(ShellTest, UserWithoutRightForTheProgramIsRefused)
{
    CICParams users;
    users.m_strPasswordPath = m_params->m_strPasswordPath;
    ASSERT_EQ(users.LoadUsersFile(), CICUsersFileStatus::Loaded);
    CICUserData& table = users.m_users;
    table.Append();
    table.GetField(CICUserData::colName)->SetAsString(QStringLiteral("Сидоров"));
    for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
        table.GetField(column)->SetAsInteger(column == CICUserData::colDevirevorav ? 0 : 2);
    table.Post();
    kv::SetUserPassword(table, table.GetNumRecords() - 1, QStringLiteral("с"));
    ASSERT_TRUE(kv::SaveUsersFile(users));
    const QString refused = kv::ModuleNotAllowedText(QStringLiteral("Конструктор"));
    EXPECT_EQ(refused, QStringLiteral("Подсистема Конструктор\n для Вас недоступна!"));

    // The program's own login dialog, typed into; Escape once nobody is left.
    m_app->SetLoginAsk(kv::DefaultLoginAsk().login);
    QList<QPair<QString, QString>> typed = {{QStringLiteral("Сидоров"), QStringLiteral("с")},
                                            {QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    int dialogs = 0;
    std::function<void()> answer = [&] {
        QTimer::singleShot(0, [&] {
            // None after a login that went through.
            auto* dialog = qobject_cast<CPasswordDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            ++dialogs;
            if (typed.isEmpty()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            const auto [name, password] = typed.takeFirst();
            dialog->NameEdit()->clear();
            Type(dialog->NameEdit(), name);
            Type(dialog->PasswordEdit(), password);
            answer();   // the dialog that follows a refusal
            QTest::keyClick(dialog->PasswordEdit(), Qt::Key_Return);
        });
    };
    answer();
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Shown(), QStringList{refused});
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Иванова"));
    EXPECT_EQ(m_params->m_nUserRight, 2);

    // The launcher's token does not let him in either: the dialog follows,
    // and its Cancel ends the login.
    kv::CurrentRecordingService()->Clear();
    CICCommandLineInfo info;
    info.Parse({QStringLiteral("/u"), QStringLiteral("Сидоров"), QStringLiteral("/t"),
                kv::CreateLaunchToken(QStringLiteral("Сидоров"), QStringLiteral("devirevorav"))});
    answer();
    EXPECT_FALSE(m_app->Login(info));
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(Shown(), QStringList{refused});
    EXPECT_EQ(m_params->m_nUserRight, 0);
    // One allowed comes in with his right.
    info = CICCommandLineInfo();
    info.Parse({QStringLiteral("/u"), QStringLiteral("Петров"), QStringLiteral("/t"),
                kv::CreateLaunchToken(QStringLiteral("Петров"), QStringLiteral("devirevorav"))});
    EXPECT_TRUE(m_app->Login(info));
    EXPECT_EQ(m_params->m_nUserRight, 2);
}

TEST_F(ShellTest, AutosaveTimerPeriod)
{
    m_app->StartAutosaveTimer(60);
    EXPECT_TRUE(m_app->AutosaveTimer().isActive());
    EXPECT_EQ(m_app->AutosaveTimer().interval(), 60000);
    m_app->StartAutosaveTimer(0);
    EXPECT_FALSE(m_app->AutosaveTimer().isActive());
}

TEST_F(ShellTest, MainFrameBarsAndPanes)
{
    CMainFrame frame;
    frame.show();
    ASSERT_NE(frame.ToolBar(128), nullptr);
    ASSERT_NE(frame.ToolBar(165), nullptr);
    ASSERT_NE(frame.ToolBar(218), nullptr);
    EXPECT_FALSE(frame.ToolBar(218)->isVisible());
    auto ids = [](QToolBar* bar) {
        QList<int> out;
        for (QAction* a : bar->actions())
            out.append(a->isSeparator() ? 0 : a->data().toInt());
        return out;
    };
    EXPECT_EQ(ids(frame.ToolBar(128)), CMainFrame::MainBarButtons());
    EXPECT_EQ(ids(frame.ToolBar(165)), CMainFrame::MasterBarButtons());
    EXPECT_EQ(ids(frame.ToolBar(218)), (QList<int>{32834, 32835, 32836, 32837}));
    EXPECT_EQ(frame.MainBarButtons().count(0), 8);

    const char* texts[] = {"", "МАСТЕР", "СТРОКА", "ИД", "ВСТ"};
    for (int i = 0; i < CMainFrame::PANE_COUNT; ++i)
        EXPECT_EQ(frame.Pane(i)->text(), QString::fromUtf8(texts[i])) << i;
    EXPECT_EQ(frame.Pane(5), nullptr);
    EXPECT_FALSE(frame.IsPaneEnabled(1));
    frame.ShowMasterIndicator(true, true);
    EXPECT_EQ(frame.Pane(1)->text(), QStringLiteral("МАСТЕР Цикл"));
    EXPECT_TRUE(frame.IsPaneEnabled(1));
    frame.close();
}

// A click on "ИД" or "ВСТ" of the program's status bar switches its mode
// once, as the menu and its keys do, and the pane follows; a second click
// switches it back.
TEST_F(ShellTest, StatusBarPanesSwitchTheirModes)
{
    ASSERT_TRUE(StartWithDialogs());
    CMainFrame* frame = m_app->MainFrame();
    const struct
    {
        int pane;
        bool (CMainFrame::*mode)() const;
    } panes[] = {{3, &CMainFrame::IdentifyMode}, {4, &CMainFrame::InsertMode}};
    for (const auto& p : panes) {
        const bool before = (frame->*p.mode)();
        for (bool expected : {!before, before}) {
            QTest::mouseClick(frame->Pane(p.pane), Qt::LeftButton);
            EXPECT_EQ((frame->*p.mode)(), expected) << p.pane;
            EXPECT_EQ(frame->IsPaneEnabled(p.pane), expected) << p.pane;
            EXPECT_EQ(m_app->CommandState(p.pane == 3 ? 32801 : 32802).checked, expected) << p.pane;
        }
    }
}

TEST_F(ShellTest, OutputBarLogAndPrompt)
{
    CICOutputBar bar;
    bar.show();
    for (int i = 1; i <= 15; ++i)
        bar.AddLine(QStringLiteral("строка %1").arg(i));
    EXPECT_EQ(bar.GetLines().size(), 10);
    EXPECT_EQ(bar.GetLines().front(), QStringLiteral("строка 6"));
    EXPECT_EQ(bar.GetLastLine(), QStringLiteral("строка 15"));
    EXPECT_EQ(bar.Log()->toPlainText().split(QLatin1Char('\n')).size(), 10);

    // The prompt cannot be erased; the typed text follows it.
    bar.SetInputReadOnly(false);
    bar.SetPrompt(QStringLiteral("Укажите точку: "));
    CICOutputEdit* input = bar.Input();
    input->setFocus();
    Type(input, QStringLiteral("A1"));
    EXPECT_EQ(bar.GetTypedText(), QStringLiteral("A1"));
    for (int i = 0; i < 6; ++i)
        Key(input, Qt::Key_Backspace);
    EXPECT_EQ(input->text(), QStringLiteral("Укажите точку: "));
    input->setCursorPosition(2);
    Key(input, Qt::Key_Delete);
    EXPECT_TRUE(input->text().startsWith(QStringLiteral("Укажите точку: ")));

    // Enter with no master: the text goes to the log, the line is emptied.
    Type(input, QStringLiteral("ответ"));
    Key(input, Qt::Key_Return);
    EXPECT_EQ(bar.GetLastLine(), QStringLiteral("ответ"));
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_TRUE(bar.GetPrompt().isEmpty());
}

TEST_F(ShellTest, RecoveryAsks31117)
{
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    // A crashed session left two copies, one with a recorded path.
    CVuredaruzazDoc* doc = m_app->NewDocument();
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 100 100")}});
    ASSERT_TRUE(doc->SaveAs(AlgPath(QStringLiteral("crash.cnstr"))));
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 200 200")}});
    doc->SetModifiedFlag();
    doc->AutoSave();
    const QString copy = doc->AutosavePath();
    ASSERT_TRUE(QFile::exists(copy));
    const QString tmp = QDir::fromNativeSeparators(m_params->m_strTmpPath);
    QFile::copy(copy, tmp + QStringLiteral("/copy-of.asalg"));
    const int number = doc->m_nAutosave;
    // Leave the copies behind as a crash would.
    doc->m_nAutosave = 0;
    kv::CurrentRecordingService()->answers = {kv::AnsNo};   // not saved on closing
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Frames().isEmpty());

    // No deletes them.
    QFile::copy(copy, tmp + QStringLiteral("/keep.bak"));
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    m_app->RecoverAutosaved();
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(31117)});
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(m_app->Documents().isEmpty());

    // Yes reopens each under its recorded path, modified (No dropped the
    // entry with the copy: the crash is staged again).
    QFile::copy(tmp + QStringLiteral("/keep.bak"), copy);
    kv::RegStore::WriteString(kv::RegHive::CurrentUser, CVuredaruzazDoc::Settings().openFileListKey,
                              QString::number(number), AlgPath(QStringLiteral("crash.cnstr")));
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    m_app->RecoverAutosaved();
    ASSERT_EQ(m_app->Documents().size(), 1);
    CVuredaruzazDoc* restored = m_app->Documents().front();
    EXPECT_EQ(restored->m_nAutosave, number);
    EXPECT_EQ(restored->GetPathName(), AlgPath(QStringLiteral("crash.cnstr")));
    EXPECT_TRUE(restored->IsModified());
    EXPECT_EQ(restored->m_algorithm.GetOperandAt(0), QStringLiteral("Л 200 200"));
}

// A run that ended before it wrote a copy leaves its open-file entry behind
// (the program was killed with the sample open): the next start drops it,
// whatever the recovery question is answered, and keeps the entry of a copy
// it reopens.
TEST_F(ShellTest, AStartDropsTheOpenFileEntriesThatHaveNoCopy)
{
    const QString key = CVuredaruzazDoc::Settings().openFileListKey;
    const QString tmp = QDir::fromNativeSeparators(m_params->m_strTmpPath);
    for (const kv::MsgAnswer answer : {kv::AnsNo, kv::AnsYes}) {
        for (const char* number : {"1", "2", "5"})
            kv::RegStore::WriteString(kv::RegHive::CurrentUser, key, QString::fromLatin1(number),
                                      AlgPath(QStringLiteral("left%1.cnstr").arg(QLatin1String(number))));
        // Entry 2 has its copy: the algorithm as a crashed run kept it.
        CVuredaruzazDoc kept;
        SetRows(kept.m_algorithm, {{1000, QStringLiteral("Л 100 100")}});
        ASSERT_TRUE(kept.OnSaveDocument(tmp + QStringLiteral("/2.asalg")));
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {answer};
        ASSERT_TRUE(StartLoggedIn());
        EXPECT_EQ(Shown(), QStringList{kv::LoadStr(31117)});
        QStringList names;
        kv::RegStore::ValueNames(kv::RegHive::CurrentUser, key, names);
        EXPECT_EQ(names, answer == kv::AnsYes ? QStringList{QStringLiteral("2")} : QStringList{}) << int(answer);
        if (answer == kv::AnsNo) {
            // The next start of the same kind.
            m_app = std::make_unique<CVuredaruzazApp>(*m_params);
            m_app->SetLoginAsk([this](QString* name, QString* password) {
                *name = m_logins.front().first;
                *password = m_logins.takeFirst().second;
                return true;
            });
        }
    }
}

TEST_F(ShellTest, BadFilesAreRefusedAndTheProgramGoesOn)
{
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    CVuredaruzazDoc* doc = m_app->NewDocument();
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 100 100")}});
    ASSERT_TRUE(doc->SaveAs(AlgPath(QStringLiteral("good.cnstr"))));
    QFile good(AlgPath(QStringLiteral("good.cnstr")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    struct Case
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"truncated.cnstr", bytes.left(bytes.size() / 2)},
        {"random.cnstr", QByteArray(5000, '\x9c')},
        {"header.cnstr", QByteArray("kvdem\x17\x00", 7) + QByteArray(24, '\xff')},
    };
    for (const Case& c : cases) {
        QFile out(AlgPath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.data);
        out.close();
        kv::CurrentRecordingService()->Clear();
        EXPECT_EQ(m_app->OpenDocument(out.fileName()), nullptr) << c.name;
        EXPECT_EQ(Shown().size(), 1) << c.name;
        ASSERT_EQ(m_app->Documents().size(), 1) << c.name;
        EXPECT_EQ(m_app->GetActiveDoc()->m_algorithm.GetOperandAt(0), QStringLiteral("Л 100 100"));
    }
    // A file beyond any algorithm's size is not read at all.
    QFile huge(AlgPath(QStringLiteral("oversized.cnstr")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(bytes);
    ASSERT_TRUE(huge.resize(CVuredaruzazDoc::MAX_FILE_BYTES + 1));
    huge.close();
    kv::CurrentRecordingService()->Clear();
    EXPECT_EQ(m_app->OpenDocument(huge.fileName()), nullptr);
    EXPECT_EQ(Shown().size(), 1);
    QFile::remove(huge.fileName());
    // An empty file opens as a new algorithm.
    QFile empty(AlgPath(QStringLiteral("empty.cnstr")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_NE(m_app->OpenDocument(empty.fileName()), nullptr);
}

// The store of extra values at the end of an algorithm: cut short or with
// a count beyond what follows, the file is refused with one message and the
// open algorithm stays; written by a later program (a higher version word),
// it opens and is saved with that word kept, opened and saved twice.
TEST_F(ShellTest, ExtraValuesAtTheEndOfAnAlgorithmReadOrAreRefused)
{
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    CVuredaruzazDoc* doc = m_app->NewDocument();
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 100 100")}});
    const QString goodPath = AlgPath(QStringLiteral("good.cnstr"));
    ASSERT_TRUE(doc->SaveAs(goodPath));
    QFile good(goodPath);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();
    // Version 1, four empty arrays, no modules.
    const QByteArray tail("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14);
    ASSERT_TRUE(bytes.endsWith(tail)) << bytes.right(14).toHex().toStdString();
    const QByteArray head = bytes.left(bytes.size() - tail.size());
    const auto write = [this](const QString& name, const QByteArray& data) {
        QFile out(AlgPath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return out.fileName();
    };
    const auto open = m_app->Documents().size();
    std::vector<std::pair<std::string, QByteArray>> refused;
    for (int cut = 1; cut < tail.size(); ++cut)
        refused.emplace_back("cut " + std::to_string(cut), bytes.left(bytes.size() - cut));
    refused.emplace_back("texts beyond the file", head + QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\xfe\xff", 10)
                                                      + QByteArray(4, '\0'));
    refused.emplace_back("numbers beyond the file", head + QByteArray("\x01\x00\xff\xff\xff\xff\xff\x7f", 8)
                                                        + QByteArray(10, '\0'));
    for (const auto& [what, data] : refused) {
        SCOPED_TRACE(what);
        const QString path = write(QStringLiteral("damaged.cnstr"), data);
        for (int round = 0; round < 2; ++round) {
            kv::CurrentRecordingService()->Clear();
            EXPECT_EQ(m_app->OpenDocument(path), nullptr);
            EXPECT_EQ(Shown().size(), 1) << Shown().join('\n').toStdString();
            ASSERT_EQ(m_app->Documents().size(), open);
            EXPECT_EQ(m_app->GetActiveDoc(), doc);
        }
    }
    QByteArray later = bytes;
    later[later.size() - tail.size()] = '\x02';
    const QString laterPath = write(QStringLiteral("later.cnstr"), later);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        CVuredaruzazDoc* opened = m_app->OpenDocument(laterPath);
        ASSERT_NE(opened, nullptr) << Shown().join('\n').toStdString();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
        EXPECT_EQ(opened->m_algorithm.GetOperandAt(0), QStringLiteral("Л 100 100"));
        ASSERT_TRUE(opened->SaveAs(laterPath));
        QFile saved(laterPath);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray again = saved.readAll();
        EXPECT_TRUE(again.endsWith(QByteArray("\x02", 1) + tail.mid(1))) << again.right(14).toHex().toStdString();
        saved.close();
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
    }
}

TEST_F(ShellTest, SaveAsFilterTwoWritesLayout22)
{
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    m_app->NewDocument();
    ASSERT_TRUE(m_app->SaveActiveAs(AlgPath(QStringLiteral("old.cnstr")), kv::FileVersionOfFilter(2)));
    QFile file(AlgPath(QStringLiteral("old.cnstr")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(7);
    EXPECT_EQ(head, QByteArray("kvdem\x16\x00", 7));
}

// The program as a person uses it: log in with a name and password of the
// users file, open the sample skirt algorithm given on the command line,
// run it, save it under a new name, reopen it and find the same draft.
TEST_F(ShellTest, WholeProgramOpenRunSaveReopen)
{
    const QString sample = StartWithSample();
    ASSERT_FALSE(sample.isEmpty());
    EXPECT_EQ(m_asked, 1);
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc->GetPathName(), sample);
    m_app->RunActive();
    auto draftOf = [](CVuredaruzazDoc& d) {
        QStringList out;
        for (int row = 0; row < d.m_draft.GetNumRecords(); ++row) {
            QString line = d.m_draft.GetNameAt(row);
            if (CICDraftObject* object = d.m_draft.GetObjectAt(row)) {
                line += QLatin1Char(' ') + QString::fromLatin1(typeid(*object).name());
                if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom()))
                    line += QStringLiteral(" %1 %2").arg(p->x).arg(p->y);
            }
            out.append(line);
        }
        return out;
    };
    const QStringList built = draftOf(*doc);
    EXPECT_EQ(built.filter(QRegularExpression(QStringLiteral("^[ТБН][сп] "))).size(), 6)
        << built.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(built.filter(QRegularExpression(QStringLiteral("^(Перед|Спинка) "))).size(), 2)
        << built.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(m_app->SaveActiveAs(AlgPath(QStringLiteral("Юбка-2.cnstr")), CVuredaruzazDoc::CURRENT_VERSION));
    EXPECT_FALSE(doc->IsModified());
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Documents().isEmpty());

    CVuredaruzazDoc* reopened = m_app->OpenDocument(AlgPath(QStringLiteral("Юбка-2.cnstr")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->m_strAuthor, QStringLiteral("Иванова"));
    m_app->RunActive();
    EXPECT_EQ(draftOf(*reopened), built);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// The size signs of the trio (size, height, fullness of the sample's set)
// are names a draft variable may not take.
TEST_F(ShellTest, VariablesMayNotTakeTheNameOfASizeSign)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->m_formulas.GetTrioParams().empty());
    for (const int id : {1011, 1167})
        for (const CICStringVar& sign : doc->m_formulas.GetTrioParams()) {
            kv::CurrentRecordingService()->Clear();
            SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {id, sign.name + QStringLiteral(" 170")},
                                       {0, QString()}});
            doc->m_algorithm.SetCurrentLine(0);
            m_app->RunActive();
            ASSERT_EQ(Shown().size(), 1) << id << " " << sign.name.toStdString();
            EXPECT_TRUE(Shown()[0].contains(kv::LoadStr(5039))) << Shown()[0].toStdString();
            EXPECT_EQ(doc->m_draft.FindObject(sign.name), nullptr) << sign.name.toStdString();
            EXPECT_EQ(doc->m_algorithm.GetCurrentLine(), 1);
        }
}

// Grades the sample over a part of its set: sizes 88 and 92, height 164,
// fullnesses 2 and 3.
void NarrowGradingRange(CVuredaruzazDoc& doc)
{
    CICModelLadderon& set = doc.m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair{I::minSize, 1}, {I::maxSize, 2}, {I::minHeight, 2}, {I::maxHeight, 2},
                                       {I::minFullness, 1}, {I::maxFullness, 2}})
        set.SetIndex(index, value);
}

// The build-model command grades the opened algorithm: its model gets the
// trios of the set with the pieces of each run, and "Показать модель"
// opens the model window on it.
TEST_F(ShellTest, BuildModelCommandGradesTheAlgorithm)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(m_app->IsCommandEnabled(32813));
    // Without grading rules the build says so and the model stays empty.
    CICLadderon& grading = doc->m_model.GetMainLadderon().GetLadderon();
    grading.Clear();
    EXPECT_TRUE(m_app->OnCommand(32813));
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3102)});
    EXPECT_EQ(doc->m_model.GetTrioCount(), 0);
    kv::CurrentRecordingService()->Clear();

    ASSERT_EQ(doc->m_model.GetMainLadderon().LoadFromFile(1), 1);
    NarrowGradingRange(*doc);
    EXPECT_TRUE(m_app->OnCommand(32813));
    EXPECT_EQ(doc->m_model.GetTrioCount(), 4) << Shown().join(QLatin1Char('\n')).toStdString();
    for (int trio = 0; trio < doc->m_model.GetTrioCount(); ++trio)
        EXPECT_EQ(doc->m_model.GetTrio(trio)->GetDetalCount(), 2) << trio;
    EXPECT_FALSE(doc->m_model.m_bOutdated);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_app->OnCommand(32814));
    const auto openModelFrames = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int open = 0;
        for (CChildFrame* frame : m_app->Frames())
            open += frame->GetKind() == CChildFrame::Model && !frame->IsClosing() ? 1 : 0;
        return open;
    };
    EXPECT_EQ(openModelFrames(), 1);
    // Built again from its own window, as "Создать модель заново" builds it:
    // the window closed for the build is opened again on the new model.
    m_app->BuildModel(*doc, true);
    EXPECT_EQ(doc->m_model.GetTrioCount(), 4);
    EXPECT_EQ(openModelFrames(), 1);
}

// "Обновить неиспользуемые формулы" grades the algorithm with the marking on:
// a formula nothing reads is left unused, what the runs read is used.
TEST_F(ShellTest, RefreshUnusedFormulasMarksWhatTheGradingReads)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    NarrowGradingRange(*doc);
    CICFormulas& formulas = doc->m_formulas;
    formulas.AppendFormula(QString(), QStringLiteral("ничейная"), QStringLiteral("5"));
    formulas.AppendFormula(QString(), QStringLiteral("нужная"), QStringLiteral("2"));
    formulas.AppendFormula(QString(), QStringLiteral("зависимая"), QStringLiteral("нужная*2"));
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        formulas.SetRecordUsed(row, 1);
    // The build adds the size-sign rows: the formulas are found by name.
    const auto used = [&](const QString& def) {
        for (int row = 0; row < formulas.GetNumRecords(); ++row)
            if (formulas.GetText(row, CICFormulas::fldDef) == def)
                return formulas.GetIsUsed(row);
        return -1;
    };

    EXPECT_TRUE(m_app->IsCommandEnabled(33037));
    EXPECT_TRUE(m_app->OnCommand(33037));
    EXPECT_EQ(doc->m_model.GetTrioCount(), 4) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(used(QStringLiteral("ничейная")), 0);
    EXPECT_EQ(used(QStringLiteral("нужная")), 1);
    EXPECT_EQ(used(QStringLiteral("зависимая")), 0);
    // The marking ended with the build.
    doc->m_interpreter.Calculator().Calculate(QStringLiteral("ничейная+1"));
    EXPECT_EQ(used(QStringLiteral("ничейная")), 0);
}

// A formula that only a table formula reads, as its parameter, is in use:
// "Обновить неиспользуемые формулы" marks it so, again on a second refresh,
// while the table formula that nothing reads stays unused. Without the
// marking a recalculation marks nothing.
TEST_F(ShellTest, RefreshUnusedFormulasMarksATableParameterUsed)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    NarrowGradingRange(*doc);
    CICFormulas& formulas = doc->m_formulas;
    formulas.AppendFormula(QString(), QStringLiteral("параметр"), QStringLiteral("3"));
    const int tableRow = formulas.AppendFormula(QString(), QStringLiteral("табличная"), QStringLiteral("T(параметр)"));
    auto* table = new CICTableVar;
    table->SetParam1Name(QStringLiteral("параметр"));
    table->SetDimensions(2, 1);
    table->SetRowHeader(0, QStringLiteral("1-2"));
    table->SetRowHeader(1, QStringLiteral("3-4"));
    table->SetCell(0, 0, QStringLiteral("10"));
    table->SetCell(1, 0, QStringLiteral("20"));
    formulas.GotoRecord(tableRow);
    formulas.Edit();
    formulas.GetField(CICFormulas::fldTable)->SetAsPointer(table);
    formulas.Post();
    const auto row = [&](const QString& def) {
        for (int r = 0; r < formulas.GetNumRecords(); ++r)
            if (formulas.GetText(r, CICFormulas::fldDef) == def)
                return r;
        return -1;
    };

    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < formulas.GetNumRecords(); ++r)
            formulas.SetRecordUsed(r, 0);
        EXPECT_TRUE(m_app->OnCommand(33037)) << pass;
        EXPECT_EQ(doc->m_model.GetTrioCount(), 4) << Shown().join(QLatin1Char('\n')).toStdString();
        ASSERT_GE(row(QStringLiteral("параметр")), 0);
        EXPECT_EQ(formulas.GetIsUsed(row(QStringLiteral("параметр"))), 1) << pass;
        EXPECT_EQ(formulas.GetIsUsed(row(QStringLiteral("табличная"))), 0) << pass;
        EXPECT_DOUBLE_EQ(formulas.GetField(CICFormulas::fldValue)->GetAsDouble(
                             formulas.GetRecordPtr(row(QStringLiteral("табличная")))), 20.0);
    }
    formulas.SetRecordUsed(row(QStringLiteral("параметр")), 0);
    ASSERT_TRUE(formulas.RecalculateAll());
    EXPECT_EQ(formulas.GetIsUsed(row(QStringLiteral("параметр"))), 0);
}

// A save that fails (a folder stands where the file is to be replaced)
// leaves the document as it was: the history keeps the oldest save that
// the eleventh save trims, the built model stays, and under a new name the
// author stays who he was.
TEST_F(ShellTest, FailedSaveLeavesTheDocumentAsItWas)
{
    const QString sample = StartWithSample();
    ASSERT_FALSE(sample.isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    CMainFrame* frame = m_app->MainFrame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Ctrl+S on a document marked changed: "фактически не изменен" is
    // answered Yes.
    const auto save = [&] {
        doc->SetModifiedFlag();
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
    };
    const auto saves = [doc] {
        return std::count_if(doc->m_arHistory.begin(), doc->m_arHistory.end(),
                             [](const auto& entry) { return entry->m_strText[1] == QLatin1String("Save"); });
    };
    for (int i = 0; i < CICDoc::KEPT_SAVE_ENTRIES; ++i)
        save();
    ASSERT_EQ(saves(), CICDoc::KEPT_SAVE_ENTRIES);
    m_app->RunActive();
    QAction* individual = frame->MenuCommand(32865);   // Модель → Индивидуальная модель
    ASSERT_NE(individual, nullptr);
    individual->trigger();
    ASSERT_EQ(doc->m_model.GetTrioCount(), 1);
    std::vector<const CICBlack*> history;
    for (const auto& entry : doc->m_arHistory)
        history.push_back(entry.get());

    // Folders where the files are to be written, gone again at the end:
    // the other tests find the sample in its place.
    const QString other = AlgPath(QStringLiteral("другое.cnstr"));
    struct InTheWay
    {
        QStringList paths;
        ~InTheWay()
        {
            for (const QString& path : paths)
                QDir(path).removeRecursively();
        }
    } inTheWay{{sample, other}};
    ASSERT_TRUE(QFile::remove(sample));
    ASSERT_TRUE(QDir().mkpath(sample + QStringLiteral("/in the way")));
    kv::CurrentRecordingService()->Clear();
    save();
    EXPECT_TRUE(Shown().contains(kv::FormatStr(2293, sample))) << Shown().join(QLatin1Char('\n')).toStdString();
    std::vector<const CICBlack*> after;
    for (const auto& entry : doc->m_arHistory)
        after.push_back(entry.get());
    EXPECT_EQ(after, history);
    EXPECT_EQ(doc->m_model.GetTrioCount(), 1);
    EXPECT_TRUE(doc->m_model.m_bIndividual);
    EXPECT_TRUE(doc->IsModified());

    // Save As under a new name that cannot be written: another user's
    // algorithm stays his.
    doc->m_strAuthor = QStringLiteral("Петров");
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/in the way")));
    m_app->SetFileAsk([&](bool, const QString&, const QString&, const QStringList&, CVuredaruzazApp::FileChoice* choice) {
        *choice = {other, 1};
        return true;
    });
    kv::CurrentRecordingService()->Clear();
    QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Shown().contains(kv::FormatStr(2293, other))) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc->m_strAuthor, QStringLiteral("Петров"));
    EXPECT_EQ(doc->GetPathName(), sample);
    EXPECT_EQ(doc->m_arHistory.size(), history.size());
}

// "Индивидуальная модель" takes the pieces of the current draft as one trio
// and shows the model; building it again unchanged asks 3116 first.
TEST_F(ShellTest, IndividualModelTakesTheDraftsPiecesAndAsksBeforeRebuilding)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    m_app->RunActive();
    kv::CurrentRecordingService()->Clear();

    EXPECT_TRUE(m_app->OnCommand(32865));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc->m_model.GetTrioCount(), 1);
    EXPECT_TRUE(doc->m_model.m_bIndividual);
    EXPECT_TRUE(doc->m_model.HasPieces());
    bool model = false;
    for (CChildFrame* frame : m_app->Frames())
        model = model || frame->GetKind() == CChildFrame::Model;
    EXPECT_TRUE(model);

    doc->m_model.SetName(QStringLiteral("прежняя"));
    kv::CurrentRecordingService()->answers = {kv::AnsNo};
    EXPECT_TRUE(m_app->OnCommand(32865));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("С момента последнего создания модели")));
    EXPECT_EQ(doc->m_model.GetName(), QStringLiteral("прежняя"));
}

// "Вызываемые модули" lists the algorithms the document calls, the
// algorithm folder left off; "Экспорт" writes the selected ones below the
// folder chosen in the browser, "Удалить" takes them out of the document.
TEST_F(NewDocumentShellTest, CalledModulesListExportsAndRemovesTheCalledAlgorithms)
{
    // The folder is compared without regard to case.
    const QString algorithms = m_params->m_strAlgorithmPath.toUpper();
    for (const QString& path : {algorithms + QStringLiteral("\\Юбки\\Прямая.cnstr"), QStringLiteral("C:\\Models\\Пояс.cnstr")}) {
        auto called = std::make_unique<CICAlgorithm>();
        called->CreateFields(CVuredaruzazDoc::Settings().catalogue);
        called->m_strName = path;
        SetRows(*called, {{1000, QStringLiteral("Л 100 100")}});
        m_doc->m_arCalled.push_back(std::move(called));
    }
    m_doc->SetModifiedFlag(0);
    const QString out = m_tmp.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    QStringList listed, left;
    ModalSteps steps;
    steps.Answer<CICDlgStrListValueModules>([&](CICDlgStrListValueModules* dialog) {
        for (int i = 0; i < dialog->List()->count(); ++i)
            listed << dialog->List()->item(i)->text();
        // Its buttons act at once: no Cancel offers to take them back.
        QStringList buttons;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible())
                buttons << button->text();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Удалить"), QStringLiteral("Выделить все"),
                                        QStringLiteral("Отменить"), QStringLiteral("Экспорт")}));
        QTest::mouseClick(dialog->Button(4644), Qt::LeftButton);   // "Выделить все"
        QTest::mouseClick(dialog->Button(1363), Qt::LeftButton);   // "Экспорт"
        QTest::mouseClick(dialog->Button(1364), Qt::LeftButton);   // "Отменить"
        QTest::mouseClick(dialog->List()->viewport(), Qt::LeftButton, {},
                          dialog->List()->visualItemRect(dialog->List()->item(0)).center());
        QTest::mouseClick(dialog->Button(1085), Qt::LeftButton);   // "Удалить"
        for (int i = 0; i < dialog->List()->count(); ++i)
            left << dialog->List()->item(i)->text();
    });
    steps.Answer<QFileDialog>([&](QFileDialog* browser) {
        EXPECT_EQ(browser->windowTitle(), QStringLiteral("Укажите папку для экспорта"));
        browser->setDirectory(out);
        static_cast<QDialog*>(browser)->accept();
    });
    m_app->MainFrame()->MenuCommand(DialogHooks::ID_CALLED_MODULES)->trigger();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("\\Юбки\\Прямая.cnstr"), QStringLiteral("C:\\Models\\Пояс.cnstr")}));
    EXPECT_EQ(left, QStringList{QStringLiteral("C:\\Models\\Пояс.cnstr")});
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("Models/Пояс.cnstr"))));
    ASSERT_EQ(m_doc->m_arCalled.size(), 1u);
    EXPECT_EQ(m_doc->m_arCalled[0]->m_strName, QStringLiteral("C:\\Models\\Пояс.cnstr"));
    EXPECT_TRUE(m_doc->IsModified());
}

// A draft without pieces: "Индивидуальная модель" says there are none and
// the model keeps what it held, each time the command is given.
TEST_F(NewDocumentShellTest, IndividualModelOfADraftWithoutPiecesKeepsTheModel)
{
    const std::vector<std::pair<int, QString>> triangle = {
            {1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
            {1111, QStringLiteral("B - 100 500")}, {1111, QStringLiteral("C - 500 500")},
            {1002, QStringLiteral("ab A B")},      {1002, QStringLiteral("bc B C")},
            {1002, QStringLiteral("ca C A")}};
    auto rows = triangle;
    rows.push_back({1026, QStringLiteral("Клин A ab B bc C ca")});
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    m_app->RunActive();
    ASSERT_TRUE(m_app->ExecuteCommand(32865));
    ASSERT_TRUE(m_doc->m_model.HasPieces());
    rows = triangle;
    rows.push_back({0, QString()});
    SetRows(m_doc->m_algorithm, rows);
    m_app->RunActive();
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        kv::CurrentRecordingService()->Clear();
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        m_app->ExecuteCommand(32865);
        const QString said = Shown().join(QLatin1Char('|'));
        EXPECT_TRUE(said.contains(kv::LoadStr(5221))) << said.toStdString();
        EXPECT_EQ(m_doc->m_model.GetTrioCount(), 1);
        EXPECT_TRUE(m_doc->m_model.HasPieces());
    }
}

// The drawing masters of the macro operations on a draft without sheets:
// 5003 is shown and no master starts, each time.
TEST_F(NewDocumentShellTest, DrawingMastersWithoutASheetSayThereIsNone)
{
    for (const int button : {9, 10, 9}) {
        SCOPED_TRACE(button);
        kv::CurrentRecordingService()->Clear();
        QTimer::singleShot(0, [button] {
            auto* macros = qobject_cast<CICDlgMacros*>(QApplication::activeModalWidget());
            ASSERT_NE(macros, nullptr);
            macros->Button(button)->click();
        });
        m_app->OnCommand(32945);
        EXPECT_EQ(Shown(), QStringList{kv::LoadStr(5003)});
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
}

// A piece whose outline runs counter-clockwise: the individual model takes
// it and says so, and the document is marked as holding an individual
// model.
TEST_F(NewDocumentShellTest, IndividualModelWarnsOfAPieceOutlineAgainstTheClock)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {1111, QStringLiteral("A - 100 100")},
                                 {1111, QStringLiteral("B - 500 100")},
                                 {1111, QStringLiteral("C - 500 500")},
                                 {1002, QStringLiteral("ab A B")},
                                 {1002, QStringLiteral("bc B C")},
                                 {1002, QStringLiteral("ca C A")},
                                 {1026, QStringLiteral("Клин A ab B bc C ca")},
                                 {0, QString()}});
    m_app->RunActive();
    kv::CurrentRecordingService()->Clear();
    EXPECT_TRUE(m_app->ExecuteCommand(32865));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Граница детали Клин направлена против часовой стрелки.")});
    EXPECT_EQ(m_doc->m_model.GetTrioCount(), 1);
    EXPECT_TRUE(m_doc->m_model.HasPieces());
    EXPECT_EQ(m_doc->m_bIndividualModel, 1);
}

class ShellSpeech : public kv::SpeechEngine
{
public:
    bool available = true;
    int selected = 0, pitch = -1, speed = -1;
    QStringList spoken;
    bool IsAvailable() const override { return available; }
    QString VoiceName(int n) const override { return n == 1 ? QStringLiteral("a") : QString(); }
    void SelectVoice(int n) override { selected = n; }
    int PitchMin() const override { return 50; }
    int PitchMax() const override { return 250; }
    int SpeedMin() const override { return 80; }
    int SpeedMax() const override { return 480; }
    void SetPitch(int v) override { pitch = v; }
    void SetSpeed(int v) override { speed = v; }
    bool Speak(const QString& text) override
    {
        spoken << text;
        return true;
    }
};

// Prompts are spoken with the voice, speed and pitch of the settings; a
// machine without speech says so once and the program goes on silent.
TEST_F(ShellTest, PromptsAreSpokenWhenTheSettingsAskForIt)
{
    auto owned = std::make_unique<ShellSpeech>();
    ShellSpeech* speech = owned.get();
    auto previous = kv::InstallSpeechEngine(std::move(owned));
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_FALSE(m_app->HasVoice());   // off in the settings
    m_app->ShowPrompt(QStringLiteral("Укажите точку"));
    EXPECT_TRUE(speech->spoken.isEmpty());

    m_params->m_bSpeakMessages = 1;
    m_params->m_nSpeechVoice = 2;
    m_params->m_nSpeechSpeed = 25;
    m_params->m_nSpeechPitch = 50;
    speech->available = false;
    kv::CurrentRecordingService()->Clear();
    m_app->StartVoice();
    EXPECT_FALSE(m_app->HasVoice());
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Voice initialization failed")});

    speech->available = true;
    m_app->StartVoice();
    m_app->ApplyVoiceSettings();
    ASSERT_TRUE(m_app->HasVoice());
    EXPECT_EQ(speech->selected, 3);
    EXPECT_EQ(speech->speed, 180);
    EXPECT_EQ(speech->pitch, 150);
    m_app->ShowPrompt(QStringLiteral("Укажите точку"));
    EXPECT_EQ(speech->spoken, QStringList{QStringLiteral("Укажите точку")});
    EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите точку"));
    kv::InstallSpeechEngine(std::move(previous));
}

// Closing a changed algorithm offers to save it: Cancel keeps it, Yes
// saves a never-saved one under the name the dialog gives; the main
// window asks every document before it closes.
TEST_F(ShellTest, ClosingAChangedAlgorithmOffersToSave)
{
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    QString offered;
    m_app->SetSavePathAsk([&](const QString& folder, const QString&) {
        offered = folder;
        return AlgPath(QStringLiteral("new.cnstr"));
    });
    QFile::remove(AlgPath(QStringLiteral("new.cnstr")));
    CVuredaruzazDoc* doc = m_app->NewDocument();
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 100 100")}});
    doc->SetModifiedFlag();
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    m_app->MainFrame()->close();
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(61458, kv::LoadStr(3002))});
    EXPECT_EQ(m_app->Documents().size(), 1);

    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    EXPECT_TRUE(m_app->Documents().isEmpty());
    EXPECT_EQ(offered, QDir::fromNativeSeparators(m_params->m_strAlgorithmPath));
    ASSERT_TRUE(QFile::exists(AlgPath(QStringLiteral("new.cnstr"))));

    // A saved one is saved under its own name without a dialog.
    doc = m_app->OpenDocument(AlgPath(QStringLiteral("new.cnstr")));
    ASSERT_NE(doc, nullptr);
    SetRows(doc->m_algorithm, {{1000, QStringLiteral("Л 300 300")}});
    doc->SetModifiedFlag();
    offered.clear();
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    m_app->MainFrame()->close();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(61458, QStringLiteral("new.cnstr"))});
    CVuredaruzazDoc check;
    ASSERT_TRUE(check.OnOpenDocument(AlgPath(QStringLiteral("new.cnstr"))));
    EXPECT_EQ(check.m_algorithm.GetOperandAt(0), QStringLiteral("Л 300 300"));
}

} // namespace

namespace {

using namespace kvtest;

TEST_F(ShellTest, FirstStartWithoutUsersCreatesTheFirstUserAndLogsHimIn)
{
    const QString users = kv::UsersFilePath(kv::UsersFileFolder(*m_params));
    ASSERT_TRUE(QFile::remove(users));
    kv::DeleteProfileEntry(QStringLiteral("Settings"), QStringLiteral("SampleInstalled"));
    QFile::remove(AlgPath(CVuredaruzazApp::SampleFileName()));
    int asked = 0;
    m_app->SetFirstUserAsk([&asked](QString* name, QString* password) {
        ++asked;
        *name = QStringLiteral("Мастер");
        *password = QStringLiteral("ножницы");
        return true;
    });
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_asked, 0);   // no login dialog
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Мастер"));
    // The first start's folder has no users file yet: nothing to report.
    for (const QString& text : Shown())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Невозможно открыть файл"))) << text.toStdString();
    EXPECT_TRUE(QFile::exists(users));
    EXPECT_TRUE(m_app->MainFrame()->windowTitle().endsWith(QStringLiteral("  Мастер")));
    // The newcomer sees the sample written on this start.
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), AlgPath(CVuredaruzazApp::SampleFileName()));
}

// "Справочник фурнитуры" of the Сервис menu and the model's "Фурнитура"
// take the catalogue from the same place: the dispatcher while the settings
// say so (read-only; one that cannot be reached leaves the catalogue file as
// it was), the catalogue file otherwise.
TEST_F(ShellTest, AccessoriesCatalogueFollowsTheDispatcherOption)
{
    ASSERT_TRUE(StartWithDialogs());
    CICGearKit file;
    auto gear = std::make_unique<CICGear>();
    gear->m_strCode = QStringLiteral("A1");
    gear->m_strName = QStringLiteral("Пуговица");
    file.Add(std::move(gear));
    SaveGearCatalogue(file, m_params->m_strSizeSignPath);
    const QString path = GetGearCatalogueFilePath(m_params->m_strSizeSignPath);
    for (const bool dispatcher : {false, true}) {
        m_params->SetAccessoriesFromDispatcher(dispatcher);
        int rows = -1;
        bool readOnly = false;
        QTimer::singleShot(0, [&rows, &readOnly] {
            auto* dialog = qobject_cast<CICDlgGearDictionary*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            rows = dialog->Table().GetNumRecords();
            readOnly = dialog->Table().GetField(CICDataSetGearDictionary::colCode)->GetReadOnly() != 0;
            dialog->accept();   // ends the editing; the catalogue stays open
            dialog->reject();
        });
        m_app->MainFrame()->MenuCommand(32993)->trigger();
        EXPECT_EQ(rows, dispatcher ? 0 : 1) << dispatcher;
        EXPECT_EQ(readOnly, dispatcher);
        CICGearKit saved;
        ASSERT_TRUE(LoadObjectFromFile(saved, path));
        EXPECT_EQ(saved.GetSize(), 1) << dispatcher;
    }
    ASSERT_NE(m_app->NewDocument(), nullptr);
    CICDatabaseIB* source = nullptr;
    QTimer::singleShot(0, [&source] {
        auto* dialog = qobject_cast<CICDlgGearInfo*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        source = dialog->m_pDatabase;
        dialog->reject();
    });
    m_app->OnCommand(DialogHooks::ID_GEAR_INFO);
    EXPECT_EQ(source, &m_params->m_dbPelmaro);
}

// Esc pressed on the grid of "Справочник фурнитуры" and of "Табель мер"
// closes the dialog as Cancel does: the grid takes every key it gets.
TEST_F(ShellTest, EscOnTheGridClosesTheSettingsGridDialogs)
{
    ASSERT_TRUE(StartWithDialogs());
    ASSERT_NE(m_app->NewDocument(), nullptr);
    for (const int command : {32993, 32957}) {
        QString title;
        bool closed = false;
        QTimer::singleShot(0, [&title, &closed] {
            auto* dialog = qobject_cast<CDlgGrid*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            QApplication::setActiveWindow(dialog);
            dialog->Grid()->setFocus();
            QTest::keyClick(dialog->Grid(), Qt::Key_Escape);
            closed = !dialog->isVisible() && dialog->result() == QDialog::Rejected;
            if (dialog->isVisible())
                dialog->reject();
        });
        m_app->OnCommand(command);
        EXPECT_TRUE(closed) << command << " " << title.toStdString();
    }
}

// F1 in the settings sheet opens the page of the page shown, also right
// after its tab was clicked; the graphic and sound pages have theirs.
TEST_F(ShellTest, F1InTheSettingsSheetOpensThePageShown)
{
    auto* help = new kv::RecordingHelpService;
    auto previous = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(help));
    ASSERT_TRUE(StartWithDialogs());
    AppHelp::Install(*m_app);
    using Sheet = CICPropSheetVuredaruzaz;
    const std::pair<int, unsigned> pages[] = {
        {Sheet::PageMode, 10013}, {Sheet::PageGraphic, CICPropPageGraphic::HELP_TOPIC}, {Sheet::PageGrid, 10017},
        {Sheet::PageSound, CICPropPageSound::HELP_TOPIC}, {1, 10022},
    };
    QTimer::singleShot(0, [&pages] {
        auto* sheet = qobject_cast<Sheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        QTabBar* bar = sheet->Tabs()->tabBar();
        for (const auto& [page, topic] : pages) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
            ASSERT_EQ(sheet->Tabs()->currentIndex(), page);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : sheet, Qt::Key_F1);
        }
        sheet->reject();
    });
    m_app->MainFrame()->MenuCommand(32777)->trigger();
    QList<unsigned> want;
    for (const auto& [page, topic] : pages)
        want << topic;
    EXPECT_EQ(help->topics, want);
    kv::InstallHelpService(std::move(previous));
}

} // namespace
