// The size-sign set editor as a program: start-up with the set chooser and
// the login, the main window built from the command table, every command
// handled or disabled by its rule, the view and its commit, the save
// question on close.

#include "ladderon/ladderoncommands.h"
#include "settings/tests/ui/modalanswer.h"
#include "ladderon/tests/ladderontestkit.h"
#include "ladderon/ui/dlgaverage.h"
#include "ladderon/ui/dlgchoise.h"
#include "ladderon/ui/dlgdosimport.h"
#include "ladderon/ui/ladderonapp.h"
#include "ladderon/ui/ladderonhelp.h"
#include "ladderon/ui/ladderonview.h"
#include "ladderon/ui/mainframe.h"

#include "model/standardset.h"
#include "model/tests/ladderonsample.h"
#include "platform/help.h"
#include "platform/ui/helpwindow.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "settings/launchtoken.h"
#include "settings/registry.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "settings/ui/passworddlg.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPaintEngine>
#include <QPainter>
#include <QFontMetricsF>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

namespace {

using namespace ladderon;
using namespace ladderontest;

class LadderonAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // The registry of the run lies in the test's own folder: the
        // folders written below point into it and go with it.
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, m_tmp.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")));
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, m_tmp.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
        Messages().Clear();
        kv::SetLaunchTokenFolder(m_tmp.filePath(QStringLiteral("tokens")));
        const CRegistry machine(kv::RegHive::LocalMachine);
        const QString key = CICParams().GetCommonKey();
        m_sets = m_tmp.filePath(QStringLiteral("sets"));
        QDir().mkpath(m_sets);
        machine.WriteString(key, QStringLiteral("SizeSignPath"), m_sets);
        machine.WriteString(key, QStringLiteral("PasswordPath"), m_tmp.filePath(QStringLiteral("users")));
        machine.WriteString(key, QStringLiteral("PicturePath"), m_tmp.filePath(QStringLiteral("pictures")));
        machine.WriteString(key, QStringLiteral("GraphEditor"), QString());
        QDir().mkpath(m_tmp.filePath(QStringLiteral("users")));
        // The editor has started on this machine before.
        kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("StandardSetInstalled"), 1);
        m_app = std::make_unique<CLadderonApp>();
        m_app->loginAsk.login = [this](QString* name, QString* password) {
            ++m_asked;
            m_askedNames.append(*name);
            if (m_logins.isEmpty())
                return false;
            *name = m_logins.front().first;
            *password = m_logins.takeFirst().second;
            return true;
        };
        m_app->loginAsk.firstUser = [this](bool, QString* name, QString* password) {
            ++m_firstAsked;
            if (m_first.first.isEmpty())
                return false;
            *name = m_first.first;
            *password = m_first.second;
            return true;
        };
        // Every modal dialog the program opens is answered: the start's
        // chooser by its row, any other by the test's answer, else Cancel.
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { AnswerOpenDialog(); });
        m_watch.start();
    }
    void AnswerOpenDialog()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const char* answered = "ladderonapptestAnswered";
        if (dialog == nullptr || dialog->property(answered).toBool())
            return;
        dialog->setProperty(answered, true);
        // Answered from a timer of its own, so that a dialog the answer
        // opens is answered too.
        const QPointer<QDialog> open(dialog);
        QTimer::singleShot(0, dialog, [this, open] {
            if (auto* chooser = qobject_cast<CDlgChoiseFile*>(open.data())) {
                ChooseAtStart(*chooser);
                return;
            }
            m_dialogs.append(open->objectName().isEmpty() ? open->windowTitle() : open->objectName());
            if (m_answer)
                m_answer(*open);
            if (open && open->isVisible())
                open->reject();
        });
    }
    // The start's chooser: its lines noted, the row m_chooserRow clicked
    // and OK, or Cancel for a row below 0.
    void ChooseAtStart(CDlgChoiseFile& chooser)
    {
        QListWidget* list = chooser.List();
        for (int i = 0; i < list->count(); ++i)
            m_chooserLines.append(list->item(i)->text());
        if (m_chooserRow >= 0 && m_chooserRow < list->count()) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(m_chooserRow)).center());
            EXPECT_EQ(list->currentRow(), m_chooserRow);
            ClickDialogButton(chooser, QStringLiteral("OK"));
        } else {
            ClickDialogButton(chooser, QStringLiteral("Отмена"));
        }
        if (chooser.isVisible()) {
            ADD_FAILURE() << "the chooser stayed open";
            chooser.reject();
        }
    }
    // The topics asked for from now on (the start installs the program's
    // own handler).
    void RecordHelp()
    {
        SetHelpHandler([this](unsigned topic) { m_topics.append(topic); });
    }
    void TearDown() override
    {
        m_watch.stop();
        m_app.reset();
        SetHelpHandler(nullptr);
        kv::SetLaunchTokenFolder(QString());
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
    }
    void WriteUsers(const QList<QPair<QString, QString>>& users)
    {
        CICParams params;
        params.LoadFromRegistry();
        params.m_users.RecreateData(0);
        for (const auto& user : users) {
            params.m_users.Append();
            params.m_users.GetField(CICUserData::colName)->SetAsString(user.first);
            params.m_users.GetField(CICUserData::colPassword)->SetAsString(user.second);
            params.m_users.Post();
        }
        ASSERT_TRUE(kv::SaveUsersFile(params));
    }
    QString WriteSet(const QString& name)
    {
        CICLadderon set;
        set.Reset();
        FillSampleSet(set);
        const QString path = QDir(m_sets).filePath(name);
        set.SaveToFile(path);
        return path;
    }
    // A start as the user on the set a.grd, chosen in the start's list.
    int StartOnSetA(const QString& user)
    {
        WriteSet(QStringLiteral("a.grd"));
        m_chooserRow = 1;
        return StartAs(user);
    }
    // The main window active, as the user has it; its grid.
    CICDbGrid* ActiveGrid()
    {
        CMainFrame* frame = m_app->MainFrame();
        frame->show();
        QApplication::setActiveWindow(frame);
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        return m_app->View()->Grid();
    }
    // A start logged in through the launcher's token.
    int StartAs(const QString& user, QStringList extra = {})
    {
        const QString token = kv::CreateLaunchToken(user, QStringLiteral("ladderon"));
        QStringList args = {QStringLiteral("/u"), user, QStringLiteral("/t"), token};
        args += extra;
        return m_app->InitInstance(args);
    }
    // A new program object for the next start, logging in as this one.
    void Restart()
    {
        auto next = std::make_unique<CLadderonApp>();
        next->loginAsk = m_app->loginAsk;
        m_app = std::move(next);
    }
    // The standard set a first start installs, opened from the chooser by
    // the user given, with its first sign's value typed as 7.
    void EditStandardSetAs(const QString& user, const QString& path)
    {
        m_chooserRow = 1;
        EXPECT_EQ(StartAs(user), 0);
        EXPECT_EQ(m_app->Document().GetPathName(), path);
        CMainFrame* frame = m_app->MainFrame();
        frame->show();
        QApplication::setActiveWindow(frame);
        CICDbGrid* grid = m_app->View()->Grid();
        grid->setFocus();
        grid->SetFocusCell(1, 4);   // the first sign's value
        QTest::keyClick(grid, Qt::Key_7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_tmp;
    // The names of the open set's size signs, in row order.
    QStringList SignNames()
    {
        CICSizeSign& signs = m_app->Document().GetSet().GetSizeSigns();
        QStringList list;
        for (int r = 0; r < signs.GetNumRecords(); ++r)
            list << signs.GetField(CICSizeSign::fldName)->GetAsString(signs.GetRecordPtr(r));
        return list;
    }

    QString m_sets;
    std::unique_ptr<CLadderonApp> m_app;
    QList<QPair<QString, QString>> m_logins;
    QStringList m_askedNames;
    int m_asked = 0;
    QPair<QString, QString> m_first;
    int m_firstAsked = 0;
    int m_chooserRow = 0;
    QStringList m_chooserLines;
    QStringList m_dialogs;
    std::function<void(QDialog&)> m_answer;
    QList<unsigned> m_topics;
    QTimer m_watch;
};

TEST_F(LadderonAppTest, LauncherUserStartsWithTheChooserAndANewSet)
{
    for (const char* name : {"b.grd", "B2.grd", "a.grd"})
        WriteSet(QString::fromLatin1(name));
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    EXPECT_EQ(m_chooserLines, (QStringList{"Новый набор", "B2", "a", "b"}));
    // No users file, no lookup: the launcher's word is enough.
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Cutter"));
    // A new set opens its properties once.
    EXPECT_EQ(m_dialogs, QStringList{QStringLiteral("102")});
    CMainFrame* frame = m_app->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    // The client area, below the menu bar, is 950 by 700.
    EXPECT_EQ(QSize(frame->width(), frame->height() - frame->menuBar()->height()), QSize(950, 700));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Безымянный - Типовой набор размерных признаков"));
    EXPECT_EQ(m_app->Document().GetSet().GetParam2Name(), QStringLiteral("Рост"));
    EXPECT_EQ(m_app->View()->NumberLabel()->text(), QStringLiteral("Таблица 01:"));
}

// The editor's first start, after another program of the suite made the
// first start: the chooser offers the suite's standard set. A set the user
// deleted later is not brought back.
TEST_F(LadderonAppTest, FirstStartOfTheEditorOffersTheStandardSet)
{
    kv::DeleteProfileEntry(QStringLiteral("Settings"), QStringLiteral("StandardSetInstalled"));
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    EXPECT_EQ(m_chooserLines, (QStringList{"Новый набор", kv::StandardSetName()}));
    const QString path = QDir(m_sets).filePath(kv::StandardSetName() + QStringLiteral(".grd"));
    ASSERT_TRUE(QFile::remove(path));
    m_app = std::make_unique<CLadderonApp>();
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    EXPECT_FALSE(QFile::exists(path));
}

// A machine the suite has started on, whose "SizeSignPath" is gone since:
// the start says so and ends, each time, and the registry stays without
// it. A machine the suite never started on gets it with the first start's
// folders.
TEST_F(LadderonAppTest, MissingSizeSignFolderEndsTheStart)
{
    const CRegistry machine(kv::RegHive::LocalMachine);
    const QString key = CICParams().GetCommonKey();
    ASSERT_TRUE(machine.Delete(key, QStringLiteral("SizeSignPath")));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Messages().Clear();
        Restart();
        EXPECT_EQ(StartAs(QStringLiteral("Cutter")), CLadderonApp::END_QUIETLY);
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("SizeSignPath not found in Registry")});
        EXPECT_TRUE(m_chooserLines.isEmpty());
        QString path;
        EXPECT_FALSE(machine.ReadString(key, QStringLiteral("SizeSignPath"), path)) << path.toStdString();
    }

    ASSERT_TRUE(machine.Delete(key));
    Messages().Clear();
    Restart();
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    QString path;
    ASSERT_TRUE(machine.ReadString(key, QStringLiteral("SizeSignPath"), path));
    EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    EXPECT_EQ(m_chooserLines.value(0), QStringLiteral("Новый набор"));
}

// A new set's properties open before the main window shows: the dialog
// stands in the middle of the screen, not in the hidden window's corner.
TEST_F(LadderonAppTest, NewSetPropertiesAtTheStartOpenInTheScreensMiddle)
{
    QRect shown;
    m_answer = [&shown](QDialog& dialog) { shown = dialog.frameGeometry(); };
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    EXPECT_EQ(m_dialogs, QStringList{QStringLiteral("102")});
    ASSERT_TRUE(shown.isValid());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(shown.center().x() - screen.center().x()), 2) << shown.x();
    EXPECT_LE(std::abs(shown.center().y() - screen.center().y()), 2) << shown.y();
}

TEST_F(LadderonAppTest, LoginNeedsNameAndPassword)
{
    WriteUsers({{QStringLiteral("Иванова"), QStringLiteral("секрет")}, {QStringLiteral("Cutter"), QString()}});
    // "/u" without a token only fills in the name.
    m_logins = {{QStringLiteral("Иванова"), QStringLiteral("не то")}, {QStringLiteral("Иванова"), QStringLiteral("секрет")}};
    ASSERT_EQ(m_app->InitInstance({QStringLiteral("/u"), QStringLiteral("Иванова")}), 0);
    EXPECT_EQ(m_asked, 2);
    EXPECT_EQ(m_askedNames.value(0), QStringLiteral("Иванова"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Пароль задан неправильно .\nПроверьте язык и клавишу Caps Lock.")});
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Иванова"));
}

// A first user without a password, as the users file and the
// administration program allow, starts the editor without the dialog; with
// his name given the dialog takes his empty password.
TEST_F(LadderonAppTest, FirstUserWithoutAPasswordEntersWithoutTheDialog)
{
    WriteUsers({{QStringLiteral("Cutter"), QString()}, {QStringLiteral("Иванова"), QStringLiteral("секрет")}});
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Cutter"));
    EXPECT_TRUE(Shown().isEmpty());

    auto next = std::make_unique<CLadderonApp>();
    next->loginAsk = m_app->loginAsk;
    m_app = std::move(next);
    m_logins = {{QStringLiteral("Cutter"), QString()}};
    ASSERT_EQ(m_app->InitInstance({QStringLiteral("/u"), QStringLiteral("Cutter")}), 0);
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Cutter"));
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(LadderonAppTest, StartEndsQuietlyOnCancelAndOnAnEmptyPassword)
{
    WriteUsers({{QStringLiteral("Иванова"), QStringLiteral("секрет")}});
    m_chooserRow = -1;
    EXPECT_EQ(m_app->InitInstance({}), CLadderonApp::END_QUIETLY);
    EXPECT_EQ(m_asked, 0);
    m_chooserRow = 0;
    EXPECT_EQ(m_app->InitInstance({}), CLadderonApp::END_QUIETLY);   // Cancel in the login
    EXPECT_TRUE(Shown().isEmpty());
    // Enter in the suite's login dialog with the password field empty ends
    // the start as Cancel does, without a word; the dialog is not shown
    // again. A wrong password still gets its word and the dialog again.
    m_app->loginAsk.login = kv::DefaultLoginAsk().login;
    int passwordDialogs = 0;
    m_answer = [&passwordDialogs](QDialog& dialog) {
        auto* login = qobject_cast<CPasswordDlg*>(&dialog);
        ASSERT_NE(login, nullptr);
        QApplication::setActiveWindow(login);
        EXPECT_EQ(login->NameEdit()->text(), QStringLiteral("Иванова"));
        QTest::keyClick(login->PasswordEdit(), ++passwordDialogs == 1 ? Qt::Key_Return : Qt::Key_Escape);
    };
    EXPECT_EQ(m_app->InitInstance({}), CLadderonApp::END_QUIETLY);
    EXPECT_EQ(passwordDialogs, 1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    passwordDialogs = 0;
    m_answer = [&passwordDialogs](QDialog& dialog) {
        auto* login = qobject_cast<CPasswordDlg*>(&dialog);
        ASSERT_NE(login, nullptr);
        QApplication::setActiveWindow(login);
        if (++passwordDialogs == 1)
            QTest::keyClicks(login->PasswordEdit(), QStringLiteral("xyz"));
        else   // the refused password is kept
            EXPECT_EQ(login->PasswordEdit()->text(), QStringLiteral("xyz"));
        QTest::keyClick(login->PasswordEdit(), passwordDialogs == 1 ? Qt::Key_Return : Qt::Key_Escape);
    };
    EXPECT_EQ(m_app->InitInstance({}), CLadderonApp::END_QUIETLY);
    EXPECT_EQ(passwordDialogs, 2);
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(10014)});
    EXPECT_EQ(m_firstAsked, 0);
    // The flag in upper case is no user: the name is a file to open.
    CICCommandLineInfo info;
    info.Parse({QStringLiteral("/U"), QStringLiteral("Cutter")});
    EXPECT_TRUE(info.userName.isEmpty());
    EXPECT_EQ(info.files, QStringList{QStringLiteral("Cutter")});
}

// A fresh machine: no users file, no launcher. The suite's first user is
// made and logged in, and the other programs read him from then on.
TEST_F(LadderonAppTest, FirstStartMakesTheFirstUser)
{
    m_first = {QStringLiteral("Мастер"), QStringLiteral("ножницы")};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_EQ(m_firstAsked, 1);
    EXPECT_EQ(m_asked, 0);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Мастер"));
    EXPECT_TRUE(Shown().isEmpty());
    CICParams params;
    params.LoadFromRegistry();
    ASSERT_EQ(params.LoadUsersFile(), CICUsersFileStatus::Loaded);
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Мастер"), QStringLiteral("ножницы")),
              QStringLiteral("Мастер"));
    // The next start asks for name and password; the offer is not made again.
    auto next = std::make_unique<CLadderonApp>();
    next->loginAsk = m_app->loginAsk;
    m_app = std::move(next);
    m_logins = {{QStringLiteral("Мастер"), QStringLiteral("ножницы")}};
    ASSERT_EQ(m_app->InitInstance({}), 0);
    EXPECT_EQ(m_firstAsked, 1);
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_app->UserName(), QStringLiteral("Мастер"));
}

// "Рисунок" without a picture editor in the settings (a first start names
// none): the set's picture opens in the desktop's program for it, as the
// construction program's picture does.
TEST_F(LadderonAppTest, PictureWithoutAnEditorOpensInTheDesktopsProgram)
{
    QStringList opened;
    const kv::DocumentOpener previous = kv::InstallDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    struct Restore
    {
        kv::DocumentOpener opener;
        ~Restore() { kv::InstallDocumentOpener(opener); }
    } restore{previous};
    QDir().mkpath(m_tmp.filePath(QStringLiteral("pictures")));
    const QString set = WriteSet(QStringLiteral("platie.grd"));
    ASSERT_EQ(StartAs(QStringLiteral("Cutter"), {set}), 0);
    m_app->MainFrame()->Action(ID_PICTURE)->trigger();
    const QString picture = m_tmp.filePath(QStringLiteral("pictures/platie.jpg"));
    EXPECT_TRUE(QFileInfo::exists(picture));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).canonicalFilePath(), QFileInfo(picture).canonicalFilePath());
}

// A picture editor that cannot be started is passed over without a word;
// one named by a command longer than a command may be is refused with the
// command's message. Clicked twice on the tool bar, each time the same.
TEST_F(LadderonAppTest, PictureEditorThatCannotBeStartedOrIsTooLong)
{
    QDir().mkpath(m_tmp.filePath(QStringLiteral("pictures")));
    const QString set = WriteSet(QStringLiteral("platie.grd"));
    const CRegistry machine(kv::RegHive::LocalMachine);
    const QString key = CICParams().GetCommonKey();
    const QString missing = m_tmp.filePath(QStringLiteral("no such editor"));
    const QString tooLong = QStringLiteral("editor ") + QString(4100, QLatin1Char('x'));
    for (const QString& editor : {missing, tooLong}) {
        SCOPED_TRACE(editor.left(40).toStdString());
        machine.WriteString(key, QStringLiteral("GraphEditor"), QLatin1Char('"') + editor + QLatin1Char('"'));
        if (editor != missing) {
            auto next = std::make_unique<CLadderonApp>();
            next->loginAsk = m_app->loginAsk;
            m_app = std::move(next);
        }
        ASSERT_EQ(StartAs(QStringLiteral("Cutter"), {set}), 0);
        CMainFrame* frame = m_app->MainFrame();
        frame->show();
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QWidget* button = nullptr;
        for (QToolBar* bar : frame->findChildren<QToolBar*>())
            if (QWidget* w = bar->widgetForAction(frame->Action(ID_PICTURE)))
                button = w;
        ASSERT_NE(button, nullptr);
        for (int click = 0; click < 2; ++click) {
            SCOPED_TRACE(click);
            Messages().Clear();
            QTest::mouseClick(button, Qt::LeftButton);
            if (editor == missing) {
                EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
            } else {
                ASSERT_EQ(Shown().size(), 1);
                EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Команда \"\"") + tooLong + QStringLiteral("\" \"")))
                    << Shown()[0].left(60).toStdString();
                EXPECT_TRUE(Shown()[0].endsWith(QStringLiteral("platie.jpg\"\" слишком длинна.")))
                    << Shown()[0].right(60).toStdString();
            }
        }
        EXPECT_TRUE(frame->isVisible());
    }
}

TEST_F(LadderonAppTest, ChosenSetWinsOverTheCommandLine)
{
    const QString chosen = WriteSet(QStringLiteral("a.grd"));
    const QString named = WriteSet(QStringLiteral("b.grd"));
    m_chooserRow = 1;
    ASSERT_EQ(StartAs(QStringLiteral("Cutter"), {named}), 0);
    EXPECT_EQ(m_app->Document().GetPathName(), chosen);
    EXPECT_EQ(m_app->MainFrame()->windowTitle(), QStringLiteral("a - Типовой набор размерных признаков"));
}

TEST_F(LadderonAppTest, CommandLineFileOpensWhenTheChooserGivesANewSet)
{
    const QString named = WriteSet(QStringLiteral("b.grd"));
    ASSERT_EQ(StartAs(QStringLiteral("Cutter"), {named}), 0);
    EXPECT_EQ(m_app->Document().GetPathName(), named);
    EXPECT_TRUE(m_dialogs.isEmpty());
    // A set that cannot be read ends the start.
    QFile bad(QDir(m_sets).filePath(QStringLiteral("bad.grd")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("grd0009");
    bad.close();
    CLadderonApp other;
    m_chooserRow = 2;
    const QString token = kv::CreateLaunchToken(QStringLiteral("Cutter"), QStringLiteral("ladderon"));
    EXPECT_EQ(other.InitInstance({QStringLiteral("/u"), QStringLiteral("Cutter"), QStringLiteral("/t"), token}),
              CLadderonApp::END_QUIETLY);
    EXPECT_TRUE(Shown().contains(QStringLiteral("Invalid SizeSign file version!")));
}

TEST_F(LadderonAppTest, MenusToolBarsAndKeysComeFromTheCommandTable)
{
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    CMainFrame* frame = m_app->MainFrame();
    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions())
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList{"&Файл", "&Правка", "&Вид", "&Таблица", "Ст&рока", "Сервис", "&Справка"}));
    for (int bar : {128, 134}) {
        QList<int> ids;
        for (QAction* action : frame->ToolBar(bar)->actions()) {
            ids.append(action->isSeparator() ? 0 : action->data().toInt());
            if (action->isSeparator())
                continue;
            // Every button: an icon and the menu text with its key as tooltip.
            EXPECT_FALSE(action->icon().isNull()) << action->data().toInt();
            EXPECT_EQ(action->toolTip(), ToolTip(*FindCommand(action->data().toInt())));
            EXPECT_FALSE(action->toolTip().contains(QLatin1Char('&')));
        }
        EXPECT_EQ(ids, ToolBarButtons(bar)) << bar;
    }
    EXPECT_EQ(frame->Action(ID_ROW_INSERT)->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(frame->Action(ID_EDIT_PASTE)->shortcuts().value(1), QKeySequence(QStringLiteral("Shift+Ins")));
    EXPECT_EQ(frame->Action(ID_TABLE_NEXT)->statusTip(), QStringLiteral("Перейти к следующей таблице"));
    EXPECT_EQ(frame->Pane(0)->text(), QStringLiteral("Нажмите F1 для справки"));
    EXPECT_EQ(frame->Pane(3)->text(), QStringLiteral("SCRL"));
    // The second bar sits on the same side as the first.
    EXPECT_EQ(frame->toolBarArea(frame->ToolBar(134)), frame->toolBarArea(frame->ToolBar(128)));
}

TEST_F(LadderonAppTest, EveryCommandIsHandledOrDisabledByItsRule)
{
    WriteSet(QStringLiteral("a.grd"));
    // Only the files this test opens are recent: files of earlier runs,
    // gone by now, would each say so.
    kv::DeleteProfileSection(QStringLiteral("Recent File List"));
    m_chooserRow = 1;
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    CMainFrame* frame = m_app->MainFrame();
    // Nothing asks a question the test does not answer: No to the save
    // question; the commands that only tell something (a single table, no
    // picture, no help viewer here) are answered with OK.
    Messages().answers.clear();
    const QList<int> neverEnabled = {ID_EDIT_UNDO, ID_TRANSLITERATE, ID_MULTIPLY, ID_NEXT_PANE, ID_PREV_PANE};
    const QList<int> onlyTell = {ID_TABLE_ALL, ID_PICTURE, ID_HELP_FINDER, ID_HELP, ID_APP_ABOUT};
    for (int id : m_app->CommandIds()) {
        if (id == ID_APP_EXIT)
            continue;
        QAction* action = frame->Action(id);
        ASSERT_NE(action, nullptr) << id;
        frame->UpdateCommands();
        const bool enabled = m_app->IsCommandEnabled(id);
        EXPECT_EQ(action->isEnabled(), enabled) << id;
        if (neverEnabled.contains(id)) {
            EXPECT_FALSE(enabled) << id;
        }
        // Reachable: a menu, a tool bar or a key.
        EXPECT_TRUE(!action->associatedObjects().isEmpty() || !action->shortcuts().isEmpty()) << id;
        Messages().answers = onlyTell.contains(id) ? QList<int>{kv::AnsOk} : QList<int>{kv::AnsNo, kv::AnsNo, kv::AnsNo};
        frame->OnCommand(id);
        EXPECT_TRUE(frame->isVisible()) << id;
    }
    // Table and row rules on the two-table set.
    m_app->Document().FirstTable();
    EXPECT_FALSE(m_app->IsCommandEnabled(ID_TABLE_PREV));
    EXPECT_TRUE(m_app->IsCommandEnabled(ID_TABLE_LAST));
    EXPECT_FALSE(m_app->IsCommandEnabled(ID_TABLE_AVERAGE));
}

TEST_F(LadderonAppTest, TableCommandsRunTheirDialogs)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Стандарт")), 0);
    CMainFrame* frame = m_app->MainFrame();
    CICLadderon& set = m_app->Document().GetSet();
    // All tables: the list with the current table chosen.
    m_answer = [](QDialog& dialog) {
        auto* tables = qobject_cast<CDlgChoiseTable*>(&dialog);
        ASSERT_NE(tables, nullptr);
        QListWidget* list = tables->List();
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
        ClickDialogButton(dialog, QStringLiteral("OK"));
    };
    frame->OnCommand(ID_TABLE_ALL);
    EXPECT_EQ(m_dialogs, QStringList{QStringLiteral("131")});
    EXPECT_EQ(set.GetCurrentTableIndex(), 1);
    EXPECT_EQ(m_app->View()->NumberLabel()->text(), QStringLiteral("Таблица 02:"));
    // The averaging is offered to "Стандарт".
    EXPECT_TRUE(m_app->IsCommandEnabled(ID_TABLE_AVERAGE));
    m_answer = nullptr;
    m_dialogs.clear();
    frame->OnCommand(ID_TABLE_AVERAGE);
    frame->OnCommand(ID_SHOW_GRADING);
    frame->OnCommand(ID_ALLOWED_COMBINATIONS);
    frame->OnCommand(ID_IMPORT_DOS);
    EXPECT_EQ(m_dialogs, (QStringList{"136", "137", "130", "133"}));
    // A single table: the list is refused with 3063.
    m_app->Document().DeleteTable();
    Messages().Clear();
    frame->OnCommand(ID_TABLE_ALL);
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(3063)});
}

// Averaging with no table chosen on a side, closed with OK or Cancel: no
// table is added and nothing is said, each time.
TEST_F(LadderonAppTest, AveragingWithoutATableChangesNothing)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Стандарт")), 0);
    CMainFrame* frame = m_app->MainFrame();
    CLadderonDoc& doc = m_app->Document();
    const int tables = doc.GetSet().GetTableCount();
    for (const char* button : {"OK", "OK", "Cancel"}) {
        m_answer = [button](QDialog& dialog) { ClickDialogButton(dialog, QString::fromUtf8(button)); };
        m_dialogs.clear();
        Messages().Clear();
        ASSERT_TRUE(m_app->IsCommandEnabled(ID_TABLE_AVERAGE));
        frame->OnCommand(ID_TABLE_AVERAGE);
        EXPECT_EQ(m_dialogs, QStringList{QStringLiteral("136")}) << button;
        EXPECT_EQ(doc.GetSet().GetTableCount(), tables) << button;
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(doc.IsModified()) << button;
    }
}

TEST_F(LadderonAppTest, ViewShowsTheTableAndCommitsItsEdits)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CLadderonView* view = m_app->View();
    CICLadderon& set = m_app->Document().GetSet();
    QComboBox* baseSize = view->RangeCombo(CLadderonView::IDC_BASE_SIZE);
    ASSERT_NE(baseSize, nullptr);
    EXPECT_EQ(baseSize->count(), 3);
    EXPECT_EQ(baseSize->currentText(), QStringLiteral("92"));
    EXPECT_FALSE(baseSize->isEnabled());
    view->UnlockButton()->click();
    EXPECT_TRUE(baseSize->isEnabled());
    EXPECT_EQ(view->ParamLabel(2)->text(), QStringLiteral("Полнота"));
    EXPECT_EQ(view->NameEdit()->text(), QStringLiteral("Т1"));

    // A changed list and name reach the table at the next table move.
    baseSize->setCurrentIndex(2);
    view->NameEdit()->setText(QStringLiteral("Новое"));
    m_app->MainFrame()->OnCommand(ID_TABLE_NEXT);
    EXPECT_FALSE(baseSize->isEnabled());
    m_app->MainFrame()->OnCommand(ID_TABLE_PREV);
    EXPECT_EQ(baseSize->currentIndex(), 2);
    EXPECT_EQ(set.GetTableName(0), QStringLiteral("Новое"));

    // A base index outside the list shows no choice and commits -1.
    set.GetTable(0)->SetBase(0, 7);
    m_app->Document().UpdateAllViews();
    EXPECT_EQ(baseSize->currentIndex(), -1);
    m_app->Document().CommitEdits();
    EXPECT_EQ(set.GetTable(0)->GetBase(0), -1);

    // A cell being edited is in its row before a button acts.
    QApplication::setActiveWindow(m_app->MainFrame());
    CICDbGrid* grid = view->Grid();
    grid->SetFocusCell(1, 4);
    grid->OnChar('7');
    ASSERT_NE(grid->GetInPlaceControl(), nullptr);
    m_app->MainFrame()->OnCommand(ID_TABLE_ADD);
    EXPECT_EQ(grid->GetInPlaceControl(), nullptr);
    EXPECT_EQ(set.GetTableCount(), 3);
    EXPECT_DOUBLE_EQ(set.GetTable(0)->GetEntry(0).m_dValue, 7.0);
}

// The range lists and the table's name reach the set only by a commit: the
// OK of a dialog that refills the view keeps what the user chose there, the
// first time and the next.
TEST_F(LadderonAppTest, ViewEditsSurviveTheDialogsThatRefillTheView)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CMainFrame* frame = m_app->MainFrame();
    frame->show();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    CLadderonView* view = m_app->View();
    QComboBox* baseSize = view->RangeCombo(CLadderonView::IDC_BASE_SIZE);
    CICLadderon& set = m_app->Document().GetSet();
    // The dialog runs and its OK is clicked.
    m_answer = [](QDialog& dialog) {
        for (const char* ok : {"4025", "1010"})
            if (auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(ok)))
                QTest::mouseClick(button, Qt::LeftButton);
    };
    const struct
    {
        int command;
        const char* name;
        int base;
    } cases[] = {
        {ID_ALLOWED_COMBINATIONS, "First", 2},
        {ID_ALLOWED_COMBINATIONS, "Second", 0},
        {ID_SET_PROPERTIES, "Third", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(view->UnlockButton(), Qt::LeftButton);
        baseSize->setFocus();
        QTest::keyClick(baseSize, c.base == 0 ? Qt::Key_Home : Qt::Key_End);
        view->NameEdit()->setFocus();
        view->NameEdit()->selectAll();
        QTest::keyClicks(view->NameEdit(), QString::fromLatin1(c.name));
        QTest::mouseClick(frame->ToolBar(CMainFrame::IDR_MAINFRAME)->widgetForAction(frame->Action(c.command)),
                          Qt::LeftButton);
        EXPECT_EQ(view->NameEdit()->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(baseSize->currentIndex(), c.base);
        EXPECT_EQ(set.GetTableName(0), QString::fromLatin1(c.name));
        EXPECT_EQ(set.GetTable(0)->GetBase(0), c.base);
    }
}

// The row keys in a cell being edited are the frame's: the edit ends first,
// so the number typed is in its row before the row command acts.
TEST_F(LadderonAppTest, RowKeysInACellBeingEditedEndTheEditFirst)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CICDbGrid* grid = ActiveGrid();
    CICLadderon& set = m_app->Document().GetSet();
    const int rows = set.GetSizeSigns().GetNumRecords();
    const struct
    {
        Qt::Key key;
        int typed;
        int rows;        // after the key
        int row, value;  // a grid row and the value it then shows
    } keys[] = {
        {Qt::Key_A, 7, rows + 1, 1, 7},   // appended at the end
        {Qt::Key_I, 8, rows + 2, 2, 8},   // inserted before the typed row
        {Qt::Key_Y, 9, rows + 1, 1, 8},   // the typed row deleted
    };
    for (const auto& press : keys) {
        const std::string name = QKeySequence(Qt::CTRL | press.key).toString().toStdString();
        grid->setFocus();
        grid->SetFocusCell(1, 4);
        QTest::keyClick(grid, Qt::Key(Qt::Key_0 + press.typed), Qt::NoModifier);
        QWidget* editor = grid->GetInPlaceControl();
        ASSERT_NE(editor, nullptr) << name;
        ASSERT_EQ(QApplication::focusWidget(), editor) << name;
        QTest::keyClick(editor, press.key, Qt::ControlModifier);
        EXPECT_EQ(grid->GetInPlaceControl(), nullptr) << name;
        if (QWidget* open = grid->GetInPlaceControl())
            QTest::keyClick(open, Qt::Key_Return);
        EXPECT_EQ(set.GetSizeSigns().GetNumRecords(), press.rows) << name;
        EXPECT_EQ(grid->GetItemText(press.row, 4).toDouble(), press.value)
            << name << " " << grid->GetItemText(press.row, 4).toStdString();
    }
}

// Esc in a value being typed ends the edit with the old value: the grid
// starts a typed cell over its selected text, and that is no reason to
// empty the cell. The set stays unchanged, again on a second try.
TEST_F(LadderonAppTest, EscInACellBeingTypedKeepsItsValue)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CICDbGrid* grid = ActiveGrid();
    const QString before = grid->GetItemText(1, 4);
    ASSERT_FALSE(before.isEmpty());
    for (int attempt = 0; attempt < 2; ++attempt) {
        grid->setFocus();
        grid->SetFocusCell(1, 4);
        QTest::keyClick(grid, Qt::Key_9);
        QWidget* editor = grid->GetInPlaceControl();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_EQ(grid->GetInPlaceControl(), nullptr);
        EXPECT_EQ(grid->GetItemText(1, 4), before) << attempt;
        EXPECT_FALSE(m_app->Document().IsModified()) << attempt;
    }
    EXPECT_TRUE(m_app->SaveModified());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// The columns fill the grid at any window width, and no heading is cut:
// a grid narrower than its headings scrolls instead.
TEST_F(LadderonAppTest, GridColumnsFillTheGridAndShowWholeHeadings)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CICDbGrid* grid = m_app->View()->Grid();
    ASSERT_GT(grid->GetColumnCount(), 5);
    for (const int width : {950, 1400, 500, 950}) {
        SCOPED_TRACE(width);
        m_app->MainFrame()->resize(width, 700);
        QApplication::processEvents();
        int total = 0;
        for (int col = 0; col < grid->GetColumnCount(); ++col) {
            total += grid->GetColumnWidth(col);
            if (col > 0) {
                EXPECT_GE(grid->GetColumnWidth(col), grid->GetTextExtent(grid->GetItemText(0, col)).width())
                    << grid->GetItemText(0, col).toStdString();
            }
        }
        if (width >= 950)
            EXPECT_EQ(total, grid->viewport()->width());
        else
            EXPECT_GE(total, grid->viewport()->width());
    }
    // A taller or shorter window: the grid's bottom stays 10 pixels above
    // the view's.
    ActiveGrid();
    for (const int height : {700, 900, 450, 700}) {
        SCOPED_TRACE(height);
        m_app->MainFrame()->resize(950, height);
        QApplication::processEvents();
        QWidget* view = m_app->View();
        EXPECT_EQ(view->height() - (grid->mapTo(view, QPoint(0, grid->height())).y()), 10);
    }
    // A table move rebuilds the columns: they fill the grid again.
    m_app->MainFrame()->OnCommand(ID_TABLE_NEXT);
    int total = 0;
    for (int col = 0; col < grid->GetColumnCount(); ++col)
        total += grid->GetColumnWidth(col);
    EXPECT_EQ(total, grid->viewport()->width());
}

// Rows appended until the grid needs its vertical scroll bar: the columns
// narrow to fit beside it, without a horizontal one.
TEST_F(LadderonAppTest, GridColumnsFitBesideTheVerticalScrollBar)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CMainFrame* frame = m_app->MainFrame();
    QApplication::setActiveWindow(frame);
    CICDbGrid* grid = m_app->View()->Grid();
    QTest::qWait(20);
    ASSERT_FALSE(grid->verticalScrollBar()->isVisible());
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(frame, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(m_app->Document().GetSet().GetSizeSigns().GetNumRecords(), 33);
    const auto total = [grid] {
        int sum = 0;
        for (int col = 0; col < grid->GetColumnCount(); ++col)
            sum += grid->GetColumnWidth(col);
        return sum;
    };
    // The bar and the refit come through the event loop, later on a
    // loaded machine.
    (void)QTest::qWaitFor([&] { return grid->verticalScrollBar()->isVisible() && total() == grid->viewport()->width(); },
                          3000);
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(total(), grid->viewport()->width());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
}

TEST_F(LadderonAppTest, ChangedSetIsNeverDroppedWithoutTheQuestion)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CMainFrame* frame = m_app->MainFrame();
    // Unchanged: closes without a question.
    EXPECT_TRUE(m_app->SaveModified());
    EXPECT_TRUE(Shown().isEmpty());
    m_app->Document().GetSet().GetSizeSigns().SetNumbers(0, 1.0, 0, 0, 0);
    Messages().answers = {kv::AnsCancel};
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().value(0).startsWith(QStringLiteral("Сохранить изменения в ")));
    // A new set asks too; No drops the changes.
    Messages().Clear();
    Messages().answers = {kv::AnsNo};
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_TRUE(m_app->Document().GetPathName().isEmpty());
    // Yes saves, then closes. (A row with neither name nor designation
    // keeps no numbers, so a name is typed first.)
    m_app->Document().GetSet().GetSizeSigns().SetTexts(0, QStringLiteral("Обхват груди"), QStringLiteral("Ог"));
    m_app->Document().GetSet().GetSizeSigns().SetNumbers(0, 2.0, 0, 0, 0);
    // The file dialog: the new file's name typed and Enter.
    const QString path = QDir(m_sets).filePath(QStringLiteral("new.grd"));
    m_answer = [&path](QDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->selectAll();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    };
    Messages().Clear();
    Messages().answers = {kv::AnsYes};
    m_dialogs.clear();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(m_dialogs.size(), 1);
    EXPECT_TRUE(QFile::exists(path));
}

// The standard set a first start writes is the installing user's: he
// changes a value and saves it over its own file (no 3057); its
// description stays where the set-properties dialog shows it.
TEST_F(LadderonAppTest, FirstStartSetIsSavedOverByItsUser)
{
    ASSERT_TRUE(kv::InstallStandardSet(m_sets, QStringLiteral("Cutter")));
    const QString path = QDir(m_sets).filePath(kv::StandardSetName() + QStringLiteral(".grd"));
    const QByteArray before = Bytes(path);
    EditStandardSetAs(QStringLiteral("Cutter"), path);
    ASSERT_FALSE(HasFailure());
    QTest::keyClick(m_app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    const QByteArray after = Bytes(path);
    ASSERT_TRUE(after != before);
    CICLadderon saved;
    LoadGrd(saved, after);
    EXPECT_EQ(saved.GetAuthor(), QStringLiteral("Cutter"));
    EXPECT_DOUBLE_EQ(saved.GetTable(0)->GetEntry(0).m_dValue, 7.0);
    for (int t = 0; t < saved.GetTableCount(); ++t)
        EXPECT_TRUE(saved.GetTable(t)->GetDescription().contains(QStringLiteral("164-88-96"))) << t;
}

// Another user's Ctrl+S over the standard set is refused with 3057 naming
// its author, each time, and the file stays as it was.
TEST_F(LadderonAppTest, SaveOverAnotherAuthorsSetIsRefused)
{
    ASSERT_TRUE(kv::InstallStandardSet(m_sets, QStringLiteral("Cutter")));
    const QString path = QDir(m_sets).filePath(kv::StandardSetName() + QStringLiteral(".grd"));
    const QByteArray before = Bytes(path);
    EditStandardSetAs(QStringLiteral("Admin"), path);
    ASSERT_FALSE(HasFailure());
    for (int press = 0; press < 2; ++press) {
        Messages().Clear();
        QTest::keyClick(m_app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(Shown(), QStringList{kv::FormatStr(3057, QStringLiteral("Cutter"))}) << press;
        EXPECT_EQ(Bytes(path), before) << press;
        EXPECT_TRUE(m_app->Document().IsModified()) << press;
    }
}

// A set saved on its second table keeps that table's edits; reopened, it
// starts on the first table (the file holds no current table) and the
// second shows the edit again, the first time and after a second round.
TEST_F(LadderonAppTest, ReopenedSetStartsOnTheFirstTableWithTheEditsOfTheOthers)
{
    {
        CICLadderon own;
        own.Reset();
        FillSampleSet(own);
        own.SetAuthor(QStringLiteral("Cutter"));
        own.SaveToFile(QDir(m_sets).filePath(QStringLiteral("a.grd")));
    }
    m_chooserRow = 1;
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    const QString path = m_app->Document().GetPathName();
    CMainFrame* frame = m_app->MainFrame();
    CICDbGrid* grid = ActiveGrid();
    QAction* next = frame->Action(ID_TABLE_NEXT);
    ASSERT_NE(next, nullptr);
    for (const Qt::Key digit : {Qt::Key_5, Qt::Key_6}) {
        QTRY_VERIFY(next->isEnabled());   // the idle update after the reopen
        next->trigger();
        EXPECT_EQ(m_app->View()->NumberLabel()->text(), QStringLiteral("Таблица 02:"));
        grid->setFocus();
        grid->SetFocusCell(1, 4);
        QTest::keyClick(grid, digit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        const double typed = digit == Qt::Key_5 ? 5.0 : 6.0;
        m_app->OpenDocumentFile(path);
        const CICLadderon& set = m_app->Document().GetSet();
        EXPECT_EQ(set.GetCurrentTableIndex(), 0);
        EXPECT_EQ(m_app->View()->NumberLabel()->text(), QStringLiteral("Таблица 01:"));
        EXPECT_DOUBLE_EQ(set.GetTable(1)->GetEntry(0).m_dValue, typed);
        EXPECT_NE(set.GetTable(0)->GetEntry(0).m_dValue, typed);
    }
}

// Every key of the command table, pressed on the shown main window with the
// focus in the grid and again in a cell's editor, reaches its command while
// the command is enabled (and nothing while it is not); copy, cut and paste
// go to the editor or the grid themselves, and in a cell's editor the keys
// it uses itself (Ctrl+A selects all, Ctrl+Z and Ctrl+Y undo and redo the
// typing) are the editor's. Ctrl+S after an edit writes the set.
TEST_F(LadderonAppTest, EveryKeyOfTheCommandTableActs)
{
    const QString path = WriteSet(QStringLiteral("a.grd"));
    m_chooserRow = 1;
    ASSERT_EQ(StartAs(QStringLiteral("Стандарт")), 0);
    RecordHelp();
    CMainFrame* frame = m_app->MainFrame();
    frame->show();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    CICDbGrid* grid = m_app->View()->Grid();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray set = file.readAll();
    file.close();
    const QList<int> clipboard = {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE};
    int keys = 0;
    for (const bool editing : {false, true}) {
        for (const int id : m_app->CommandIds()) {
            QAction* action = frame->Action(id);
            if (action == nullptr || id == ID_APP_EXIT)
                continue;
            for (const QKeySequence& key : action->shortcuts()) {
                const std::string what = key.toString().toStdString() + (editing ? " in a cell" : " in the grid");
                // The set as it was (an earlier key may have made a new one
                // or deleted rows).
                Messages().Clear();
                Messages().answers = {kv::AnsNo, kv::AnsNo, kv::AnsNo};
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(set);
                file.close();
                m_app->OpenDocumentFile(path);
                Messages().Clear();
                Messages().answers = {kv::AnsNo, kv::AnsNo, kv::AnsNo};
                QApplication::setActiveWindow(frame);
                grid->setFocus();
                grid->SetFocusCell(1, 2);
                if (editing) {
                    QTest::keyClick(grid, Qt::Key_Return);
                    ASSERT_NE(grid->GetInPlaceControl(), nullptr) << what;
                }
                frame->UpdateCommands();
                const bool enabled = action->isEnabled();
                int triggered = 0;
                const auto connection = QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr) << what;
                QTest::keyClick(focus, key[0].key(), key[0].keyboardModifiers());
                QObject::disconnect(connection);
                ++keys;
                // Undo stays the cell editor's own; every other key is the
                // frame's there too.
                const bool editorsKey = editing && QKeySequence::keyBindings(QKeySequence::Undo).contains(key);
                if (!clipboard.contains(id))
                    EXPECT_EQ(triggered, enabled && !editorsKey ? 1 : 0) << what;
                if (id == ID_CONTEXT_HELP)   // the help mode ends with Esc
                    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : frame,
                                    Qt::Key_Escape);
                if (QWidget* open = grid->GetInPlaceControl())
                    QTest::keyClick(open, Qt::Key_Escape);
            }
        }
    }
    EXPECT_GT(keys, 40);
    // Ctrl+S after an edit, with the focus in the grid: the save asks what
    // Файл → Сохранить asks of a set another user made.
    Messages().Clear();
    grid->setFocus();
    grid->SetFocusCell(1, 4);
    QTest::keyClick(grid, Qt::Key_7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Стандарт создан пользователем"))) << Shown()[0].toStdString();
}

// A sheet of paper at 300 dpi that keeps the texts drawn on it with their
// place and height on the paper: it stands in for the printer.
class PaperTexts : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QRectF box;   // on the paper, in its dots
    };
    QList<Text> texts;
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2480;
        case PdmHeight: return 3508;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(PaperTexts& paper) : m_paper(paper) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QFontMetricsF metrics(item.font(), &m_paper);
            const QRectF local(at.x(), at.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()),
                               metrics.height());
            m_paper.texts.append({item.text(), painter()->combinedTransform().mapRect(local)});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        PaperTexts& m_paper;
    };
    mutable Engine m_engine{*this};
};

// The table printed: every cell's text on the paper, each no higher than
// its row, beside its neighbours rather than over them; the footer at the
// bottom of the page. (What the print and the preview draw on their
// printer; the paper stands in for it.) Printed twice, alike.
TEST_F(LadderonAppTest, PrintedTableShowsItsTextsInTheirRowsAndTheFooterBelow)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CICDbGrid* grid = m_app->View()->Grid();
    QList<PaperTexts::Text> first;
    for (int run = 0; run < 2; ++run) {
        PaperTexts paper;
        {
            QPainter painter(&paper);
            CPrintInfo info;
            info.m_rectDraw = QRect(0, 0, paper.width(), paper.height());
            grid->OnBeginPrinting(&painter, &info);
            ASSERT_EQ(info.m_nMaxPage, 1);
            info.m_nCurPage = 1;
            grid->OnPrint(&painter, &info);
            grid->OnEndPrinting(&painter, &info);
        }
        const auto find = [&paper](const QString& text) {
            for (const auto& t : paper.texts)
                if (t.text == text)
                    return t.box;
            return QRectF();
        };
        // The page is as wide as the grid and its margins: a row's height on
        // the paper in the same scale.
        const double scale = double(paper.width()) / grid->GetVirtualWidth();
        const double row = grid->GetRowHeight(1) * scale;
        const QRectF name = find(grid->GetItemText(1, 2));
        const QRectF sign = find(grid->GetItemText(1, 3));
        const QRectF next = find(grid->GetItemText(2, 2));
        ASSERT_TRUE(name.isValid() && sign.isValid() && next.isValid()) << run;
        EXPECT_LE(name.height(), row) << run;
        EXPECT_GT(name.height(), row / 4) << run;
        EXPECT_LE(name.right(), sign.left()) << run;             // beside its neighbour
        EXPECT_GE(next.top(), name.bottom() - 1) << run;         // the next row below
        EXPECT_GT(sign.left(), paper.width() / 4) << run;        // spread over the page
        const QRectF footer = find(QStringLiteral("Page 1 of 1"));
        ASSERT_TRUE(footer.isValid()) << run;
        EXPECT_GT(footer.top(), paper.height() * 9 / 10) << run;
        EXPECT_LT(footer.center().y(), paper.height()) << run;
        EXPECT_GT(footer.height(), name.height() / 3) << run;
        if (run == 0)
            first = paper.texts;
        else
            EXPECT_EQ(paper.texts.size(), first.size());
    }
}

TEST_F(LadderonAppTest, HelpRequestsFollowTheHelpMap)
{
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    RecordHelp();
    CMainFrame* frame = m_app->MainFrame();
    frame->OnCommand(ID_HELP);
    EXPECT_EQ(m_topics.value(0), 10007u);
    // Context help: the next command shows its topic instead of running.
    frame->OnCommand(ID_CONTEXT_HELP);
    EXPECT_TRUE(m_app->InHelpMode());
    const int tables = m_app->Document().GetSet().GetTableCount();
    frame->OnCommand(ID_TABLE_ADD);
    EXPECT_FALSE(m_app->InHelpMode());
    EXPECT_EQ(m_topics.value(1), 20003u);
    EXPECT_EQ(m_app->Document().GetSet().GetTableCount(), tables);
    // F1 in a dialog asks for its own context.
    CDlgChoiseTable dialog;
    RequestHelp(CDlgChoiseTable::kHelpContext);
    EXPECT_EQ(m_topics.value(2), 10010u);
    RequestHelp(0x5E801);
    EXPECT_EQ(m_topics.size(), 3);
}

// Context help on a tool bar button shows its page in the help window; once
// that window is closed, F1 in the about box still opens the box's page,
// each time the box is opened.
TEST_F(LadderonAppTest, F1InTheAboutBoxAfterAClosedHelpWindow)
{
    struct Restore
    {
        std::unique_ptr<kv::HelpService> previous = kv::InstallHelpService(std::make_unique<kv::HelpWindowService>());
        ~Restore() { kv::InstallHelpService(std::move(previous)); }
    } restore;
    auto* help = static_cast<kv::HelpWindowService*>(kv::CurrentHelpService());
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    ActiveGrid();
    CMainFrame* frame = m_app->MainFrame();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(m_app->InHelpMode());
    QTest::mouseClick(frame->ToolBar(CMainFrame::IDR_TABLES)->widgetForAction(frame->Action(ID_TABLE_ADD)),
                      Qt::LeftButton);
    ASSERT_NE(help->Window(), nullptr);
    EXPECT_TRUE(help->Window()->isVisible());
    EXPECT_EQ(help->Window()->windowTitle(), QStringLiteral("Справка: Таблицы и строки"));
    help->Window()->close();

    QStringList shown;
    m_dialogs.clear();
    m_answer = [&shown, help](QDialog& dialog) {
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_F1);
        shown << (help->Window() != nullptr && help->Window()->isVisible() ? help->Window()->windowTitle() : QString());
        if (help->Window() != nullptr)
            help->Window()->close();
    };
    for (int open = 0; open < 2; ++open) {
        QApplication::setActiveWindow(frame);
        QTest::mouseClick(frame->ToolBar(CMainFrame::IDR_MAINFRAME)->widgetForAction(frame->Action(ID_APP_ABOUT)),
                          Qt::LeftButton);
    }
    EXPECT_EQ(m_dialogs, (QStringList{QStringLiteral("100"), QStringLiteral("100")}));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Справка: О программе"), QStringLiteral("Справка: О программе")}));
}

// F1 in each dialog opened from its command opens the dialog's own page,
// also where the dialog's context is the number of that command (the
// properties, 65536 + 32771), whose menu's page is "Файл".
TEST_F(LadderonAppTest, F1InTheDialogsOpensTheirOwnPages)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Стандарт")), 0);
    RecordHelp();
    CMainFrame* frame = m_app->MainFrame();
    m_answer = [](QDialog& dialog) {
        QApplication::setActiveWindow(&dialog);
        QTest::keyClick(&dialog, Qt::Key_F1);
    };
    const struct
    {
        int command;
        unsigned topic;
    } cases[] = {{ID_SET_PROPERTIES, 98307}, {ID_ALLOWED_COMBINATIONS, 98308}, {ID_IMPORT_DOS, 98317},
                 {ID_TABLE_AVERAGE, 131208}, {ID_SHOW_GRADING, 131209}, {ID_TABLE_ALL, 10010}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        m_topics.clear();
        m_dialogs.clear();
        frame->OnCommand(c.command);
        EXPECT_EQ(m_dialogs.size(), 1);
        EXPECT_EQ(m_topics, QList<unsigned>{c.topic});
        EXPECT_TRUE(QFileInfo(kv::HelpPagePath(kv::HelpFolder(QStringLiteral("ladderon")), c.topic)).isFile());
    }
}


// The total width of the grid's columns.
int ColumnsWidth(const CICDbGrid& grid)
{
    int total = 0;
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        total += grid.GetColumnWidth(col);
    return total;
}

// A DOS set file: one record of set "Б1" with the signs Ог and От.
QString WriteDosSetOfTwoSigns(const QString& path)
{
    QByteArray record(5230, '\0');
    record.replace(0, 2, QByteArray("\x81\x31", 2));   // "Б1" in code page 866
    const auto word = [&record](int at, int value) {
        record[at] = char(value & 0xFF);
        record[at + 1] = char((value >> 8) & 0xFF);
    };
    word(4, 1);
    record.replace(6, 6, "88-96");
    record.replace(14, 7, "164-170");
    word(22, 92);
    word(24, 170);
    word(26, 4);
    word(28, 6);
    const char* signs[2][2] = {{"\x8e\xa1\xe5\xa2\xa0\xe2 \xa3\xe0\xe3\xa4\xa8", "\x8e\xa3"},
                               {"\x8e\xa1\xe5\xa2\xa0\xe2 \xe2\xa0\xab\xa8\xa8", "\x8e\xe2"}};
    for (int k = 0; k < 2; ++k) {
        record.replace(30 + 48 * k, int(strlen(signs[k][0])), signs[k][0]);
        record.replace(30 + 48 * k + 39, 2, signs[k][1]);
        word(30 + 48 * k + 46, 9450 - 1500 * k);
        word(4830 + 2 * k, 200);
        word(5030 + 2 * k, 50);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray("     1") + record);
    return path;
}

// Файл → Импорт DOS-набора..., a set chosen through "...": the imported set
// fills the grid's width as any set shown does, also on the second import.
// The save question that ends the import is cancelled.
TEST_F(LadderonAppTest, ImportedDosSetFillsTheGrid)
{
    const QString dos = WriteDosSetOfTwoSigns(m_tmp.filePath(QStringLiteral("TIPFIG")));
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CICDbGrid* grid = ActiveGrid();
    CMainFrame* frame = m_app->MainFrame();
    // The first import chooses the file through "..."; the second starts
    // on the file remembered from the first.
    bool browse = true;
    m_answer = [&dos, &browse](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            if (files->acceptMode() == QFileDialog::AcceptSave)
                return;   // the save question: Cancel
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, dos);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        auto* import = qobject_cast<CDlgDosImport*>(&dialog);
        ASSERT_NE(import, nullptr) << dialog.objectName().toStdString();
        if (browse)
            QTest::mouseClick(import->findChild<QPushButton*>(QString::number(CDlgDosImport::IDC_BROWSE)), Qt::LeftButton);
        else
            EXPECT_EQ(import->PathEdit()->text(), dos);
        QListWidget* list = import->List();
        ASSERT_EQ(list->count(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
        QTest::mouseClick(import->findChild<QPushButton*>(QString::number(CDlgDosImport::IDC_OK)), Qt::LeftButton);
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Messages().answers = {kv::AnsNo};   // the imported set of the first run is not kept
        QMenuBar* bar = frame->menuBar();
        QMenu* file = frame->Menu(MenuFile);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }));
        QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, file->actionGeometry(frame->Action(ID_IMPORT_DOS)).center());
        browse = false;
        ASSERT_EQ(m_app->Document().GetSet().GetSizeSigns().GetNumRecords(), 2);
        EXPECT_EQ(grid->GetItemText(1, 3), QStringLiteral("Ог"));
        EXPECT_EQ(m_app->View()->NameEdit()->text(), QStringLiteral("Б1 1 88-96 164-170 92 170 4 6"));
        // The columns fill the grid, once its layout has settled.
        (void)QTest::qWaitFor([grid] { return ColumnsWidth(*grid) == grid->viewport()->width(); }, 1000);
        EXPECT_EQ(ColumnsWidth(*grid), grid->viewport()->width());
        EXPECT_GE(grid->GetColumnWidth(2), grid->GetTextExtent(grid->GetItemText(1, 2)).width());
    }
}

} // namespace


// Right after opening, a row command acts on the row the grid shows as
// current (the first), not on the last row read, which nobody chose: a
// delete from the menu took the set's last row. Again after a reopen.
TEST_F(LadderonAppTest, RowCommandsAfterOpeningActOnTheRowShown)
{
    const QString path = WriteSet(QStringLiteral("a.grd"));
    m_chooserRow = 1;
    ASSERT_EQ(StartAs(QStringLiteral("Cutter")), 0);
    const auto names = [this] { return SignNames(); };
    const QStringList before = names();
    ASSERT_GE(before.size(), 3);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            Messages().answers = {kv::AnsNo};
            m_app->OpenDocumentFile(path);
        }
        CICDbGrid* grid = ActiveGrid();
        EXPECT_EQ(grid->GetFocusCell().row, 1) << attempt;
        grid->setFocus();
        // Ctrl+U on the first row moves nothing; Ctrl+D moves it down.
        QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(names(), before) << attempt;
        QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
        QStringList moved = before;
        moved.swapItemsAt(0, 1);
        EXPECT_EQ(names(), moved) << attempt;
        QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(names(), before) << attempt;
        // The delete of the menu takes the row shown, the first one.
        grid->SetFocusCell(1, 2);
        m_app->MainFrame()->Action(ID_ROW_DELETE)->trigger();
        EXPECT_EQ(names(), before.mid(1)) << attempt;
    }
}

// The frame's row keys are the frame's with the focus in the set's name
// field too: Ctrl+U moves the row clicked last up rather than clearing the
// name, Ctrl+A appends a row rather than selecting the name's text, also
// while the menu's state is still that of the row before.
TEST_F(LadderonAppTest, RowKeysInTheNameFieldActOnTheRows)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    const auto names = [this] { return SignNames(); };
    CICDbGrid* grid = ActiveGrid();
    QLineEdit* name = m_app->View()->NameEdit();
    const QString tableName = name->text();
    ASSERT_FALSE(tableName.isEmpty());
    ASSERT_GE(names().size(), 3);
    const struct
    {
        Qt::Key key;
        int from, to;   // the second row moves from..to; -1: a row added, -2: the row gone
    } cases[] = {{Qt::Key_U, 1, 0}, {Qt::Key_D, 1, 2}, {Qt::Key_A, -1, -1}, {Qt::Key_I, -1, -1}, {Qt::Key_Y, -2, -2}};
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const auto& c : cases) {
            const std::string what = QKeySequence(Qt::CTRL | c.key).toString().toStdString() + " #" + std::to_string(attempt);
            const QStringList before = names();
            QRect cell;
            ASSERT_TRUE(grid->GetCellRect(2, 2, &cell)) << what;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            if (QWidget* open = grid->GetInPlaceControl())
                QTest::keyClick(open, Qt::Key_Escape);
            QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
            ASSERT_EQ(QApplication::focusWidget(), name) << what;
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
            EXPECT_EQ(name->text(), tableName) << what;
            EXPECT_FALSE(name->hasSelectedText()) << what;
            QStringList after = before;
            if (c.from == -1)
                EXPECT_EQ(names().size(), before.size() + 1) << what;
            else if (c.from == -2)
                after.removeAt(1);
            else
                after.move(c.from, c.to);
            if (c.from != -1)
                EXPECT_EQ(names(), after) << what;
        }
    }
}

// A table whose base size lies beyond the set's list of sizes: the list
// shows no choice, and a save writes the index as "none" (-1), again after
// a reopen.
TEST_F(LadderonAppTest, BaseSizeBeyondTheListShowsNoChoiceAndIsSavedAsNone)
{
    const QString path = QDir(m_sets).filePath(QStringLiteral("a.grd"));
    QString author;
    {
        CICLadderon set;
        set.Reset();
        FillSampleSet(set);
        ASSERT_LT(set.GetSizes().size(), 8);
        set.GetTable(0)->SetBase(CICGradTableInfo::paramSize, 7);
        set.SaveToFile(path);
        author = set.GetAuthor();
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_chooserRow = 1;
        if (attempt == 1) {
            m_app.reset();
            m_app = std::make_unique<CLadderonApp>();
        }
        ASSERT_EQ(StartAs(author), 0) << attempt;
        ActiveGrid();
        // The reopened set holds what the save wrote.
        if (attempt == 1)
            EXPECT_EQ(m_app->Document().GetSet().GetTable(0)->GetBase(CICGradTableInfo::paramSize), -1);
        auto* base = m_app->MainFrame()->findChild<QComboBox*>(QString::number(CLadderonView::IDC_BASE_SIZE));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->currentIndex(), -1) << attempt;
        const QByteArray before = Bytes(path);
        QTest::keyClick(m_app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        if (attempt == 0)
            EXPECT_NE(Bytes(path), before);
    }
}

// A table command, a set dialog or the grading preview closed with OK keeps
// the row the user was on current and framed: the row keys after it move
// that row, not the last row a table's loading walked over. Each twice.
TEST_F(LadderonAppTest, TableCommandsKeepTheUsersRow)
{
    ASSERT_EQ(StartOnSetA(QStringLiteral("Cutter")), 0);
    CICDbGrid* grid = ActiveGrid();
    CMainFrame* frame = m_app->MainFrame();
    const QStringList before = SignNames();
    ASSERT_GE(before.size(), 3);
    QStringList moved = before;
    moved.swapItemsAt(0, 1);   // the second row moved up
    // The set's dialogs are closed with OK.
    m_answer = [](QDialog& dialog) {
        for (const char* ok : {"4025", "1010"})
            if (auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(ok))) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        dialog.accept();
    };
    const int tableBar = CMainFrame::IDR_TABLES, mainBar = CMainFrame::IDR_MAINFRAME;
    const int commands[][2] = {{tableBar, ID_TABLE_NEXT},   {tableBar, ID_TABLE_PREV},    {tableBar, ID_TABLE_RELOAD},
                               {tableBar, ID_TABLE_ADD},    {tableBar, ID_TABLE_DELETE},  {tableBar, ID_TABLE_INSERT},
                               {tableBar, ID_TABLE_DELETE}, {mainBar, ID_SET_PROPERTIES}, {mainBar, ID_ALLOWED_COMBINATIONS},
                               {MenuService, ID_SHOW_GRADING}};
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const auto& [bar, command] : commands) {
            const std::string what = std::to_string(command) + " #" + std::to_string(attempt);
            QRect cell;
            ASSERT_TRUE(grid->GetCellRect(2, 2, &cell)) << what;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            if (QWidget* open = grid->GetInPlaceControl())
                QTest::keyClick(open, Qt::Key_Escape);
            if (bar != MenuService) {
                QTest::mouseClick(frame->ToolBar(bar)->widgetForAction(frame->Action(command)), Qt::LeftButton);
            } else {
                QMenuBar* menus = frame->menuBar();
                QMenu* menu = frame->Menu(MenuService);
                QTest::mouseClick(menus, Qt::LeftButton, Qt::NoModifier, menus->actionGeometry(menu->menuAction()).center());
                ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << what;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(frame->Action(command)).center());
            }
            EXPECT_EQ(grid->GetFocusCell().row, 2) << what;
            if (QApplication::focusWidget() == nullptr)   // back from a dialog
                ActiveGrid();
            ASSERT_NE(QApplication::focusWidget(), nullptr) << what;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
            EXPECT_EQ(SignNames(), moved) << what;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
            EXPECT_EQ(SignNames(), before) << what;
        }
    }
}

// Averaging by fullness and a DOS import leave the row the grid frames
// current, as the table commands do: the row keys after them move that row,
// not the last row the refill walked over. Each twice.
TEST_F(LadderonAppTest, AveragingAndDosImportKeepTheRowShown)
{
    const QString dos = WriteDosSetOfTwoSigns(m_tmp.filePath(QStringLiteral("TIPFIG")));
    ASSERT_EQ(StartOnSetA(QStringLiteral("Стандарт")), 0);
    CICDbGrid* grid = ActiveGrid();
    CMainFrame* frame = m_app->MainFrame();
    m_answer = [&dos](QDialog& dialog) {
        if (auto* average = qobject_cast<CICDlgAverage*>(&dialog)) {
            // Both sides on the current table, through the table list.
            for (const int choose : {int(CICDlgAverage::IDC_CHOOSE1), CICDlgAverage::IDC_CHOOSE1 + 1})
                QTest::mouseClick(average->findChild<QPushButton*>(QString::number(choose)), Qt::LeftButton);
            ClickDialogButton(dialog, QStringLiteral("OK"));
        } else if (auto* import = qobject_cast<CDlgDosImport*>(&dialog)) {
            if (import->PathEdit()->text() != dos)
                QTest::mouseClick(import->findChild<QPushButton*>(QString::number(CDlgDosImport::IDC_BROWSE)), Qt::LeftButton);
            QListWidget* list = import->List();
            ASSERT_EQ(list->count(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
            QTest::mouseClick(import->findChild<QPushButton*>(QString::number(CDlgDosImport::IDC_OK)), Qt::LeftButton);
        } else if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            if (files->acceptMode() == QFileDialog::AcceptSave)
                return;   // the save question that ends the import: Cancel
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, dos);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            ClickDialogButton(dialog, QStringLiteral("OK"));
        }
    };
    const auto fromMenu = [frame](int menuId, int command) {
        QMenuBar* menus = frame->menuBar();
        QMenu* menu = frame->Menu(menuId);
        QTest::mouseClick(menus, Qt::LeftButton, Qt::NoModifier, menus->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << command;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(frame->Action(command)).center());
    };
    // The row clicked before the command stays framed; the new set of an
    // import has two rows, and its last one would be current.
    const struct
    {
        int menu, command, framed;
    } cases[] = {{MenuTable, ID_TABLE_AVERAGE, 2}, {MenuTable, ID_TABLE_AVERAGE, 2}, {MenuFile, ID_IMPORT_DOS, 1},
                 {MenuFile, ID_IMPORT_DOS, 1}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.command);
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(c.framed, 2, &cell)) << what;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        if (QWidget* open = grid->GetInPlaceControl())
            QTest::keyClick(open, Qt::Key_Escape);
        Messages().answers = {kv::AnsNo};   // a changed set is not kept
        fromMenu(c.menu, c.command);
        const QStringList before = SignNames();
        ASSERT_GE(before.size(), 2) << what;
        EXPECT_EQ(grid->GetFocusCell().row, c.framed) << what;
        if (QApplication::focusWidget() == nullptr)   // back from a dialog
            ActiveGrid();
        ASSERT_NE(QApplication::focusWidget(), nullptr) << what;
        // The framed row moved down and back up.
        QStringList moved = before;
        moved.swapItemsAt(c.framed - 1, c.framed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(SignNames(), moved) << what;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(SignNames(), before) << what;
    }
}
