// The login the programs share: the first user of a machine, the refusals
// of the login dialog.

#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/launchtoken.h"
#include "settings/params.h"
#include "settings/passwordhash.h"
#include "settings/tests/hivefixture.h"
#include "settings/ui/loginflow.h"
#include "settings/ui/passworddlg.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"

#include <QApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

namespace {

void SendKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

class LoginFlowTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        kv::CurrentRecordingService()->Clear();
        m_params.m_strPasswordPath = m_dir.path();
        m_ask.login = [this](QString* name, QString* password) {
            ++m_logins;
            if (m_typed.isEmpty())
                return false;
            *name = m_typed.front().first;
            *password = m_typed.takeFirst().second;
            return true;
        };
        m_ask.firstUser = [this](bool firstStart, QString* name, QString* password) {
            ++m_firstUsers;
            m_firstStart = firstStart;
            if (m_first.first.isEmpty())
                return false;
            *name = m_first.first;
            *password = m_first.second;
            return true;
        };
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& entry : kv::CurrentRecordingService()->shown)
            texts << entry.text;
        return texts;
    }
    QString UsersPath() const { return kv::UsersFilePath(m_dir.path()); }

    CICParams m_params;
    kv::LoginAsk m_ask;
    QList<QPair<QString, QString>> m_typed;
    QPair<QString, QString> m_first;
    int m_logins = 0;
    int m_firstUsers = 0;
    bool m_firstStart = false;
};

TEST_F(LoginFlowTest, FirstStartCreatesTheFirstUserWithEveryRightAndLogsHimIn)
{
    m_first = {QStringLiteral("Мастер"), QStringLiteral("ножницы")};
    EXPECT_EQ(kv::LogIn(m_params, QString(), m_ask), QStringLiteral("Мастер"));
    EXPECT_EQ(m_firstUsers, 1);
    EXPECT_EQ(m_logins, 0);
    ASSERT_TRUE(QFile::exists(UsersPath()));
    EXPECT_FALSE(QFile::exists(UsersPath() + QStringLiteral(".first")));
    // What every program reads: the user, his hashed password, all rights.
    CICParams again;
    again.m_strPasswordPath = m_dir.path();
    ASSERT_EQ(again.LoadUsersFile(), CICUsersFileStatus::Loaded);
    const CICUserData& users = again.m_users;
    BYTE* first = users.GetRecordPtr(0);
    EXPECT_EQ(users.GetField(CICUserData::colName)->GetAsString(first), QStringLiteral("Мастер"));
    const QString stored = users.GetField(CICUserData::colPassword)->GetAsString(first);
    EXPECT_TRUE(kv::IsPasswordHashed(stored));
    EXPECT_TRUE(kv::VerifyPassword(stored, QStringLiteral("ножницы")));
    for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
        EXPECT_EQ(users.GetField(column)->GetAsInteger(first), 2) << column;
    EXPECT_EQ(again.FindUserByNameAndPassword(QStringLiteral("Мастер"), QStringLiteral("ножницы")),
              QStringLiteral("Мастер"));
    EXPECT_EQ(m_params.m_nUserRight, 2);
}

// On a machine where the suite never ran, the first start's folder has no
// users file yet: no message about it, the first-user dialog at once, told
// that this is the first start. A users file the settings name elsewhere
// and that is missing is still reported.
TEST_F(LoginFlowTest, TheFirstStartGoesStraightToTheFirstUser)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    struct DataHome
    {
        QByteArray old = qgetenv("XDG_DATA_HOME");
        ~DataHome() { qputenv("XDG_DATA_HOME", old); }
    } restore;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders(data.filePath(QStringLiteral("no-defaults"))));
    CICParams fresh;
    fresh.LoadFromRegistry();
    EXPECT_EQ(fresh.LoadUsersFile(), CICUsersFileStatus::Missing);
    EXPECT_TRUE(Shown().isEmpty());
    m_first = {QStringLiteral("Мастер"), QStringLiteral("ножницы")};
    EXPECT_EQ(kv::LogIn(fresh, QString(), m_ask), QStringLiteral("Мастер"));
    EXPECT_TRUE(m_firstStart);
    EXPECT_TRUE(Shown().isEmpty());
    // Once it is there, the folder is like any other.
    EXPECT_FALSE(kv::IsFirstStartUsersFolder(fresh.m_strPasswordPath));

    // The settings' own folder without the file: 2235, then the offer.
    EXPECT_EQ(m_params.LoadUsersFile(), CICUsersFileStatus::Missing);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Невозможно открыть файл")));
    EXPECT_FALSE(kv::OfferFirstUser(m_params, m_ask).isEmpty());
    EXPECT_FALSE(m_firstStart);

    // The dialog says it is the first start only then.
    for (const bool firstStart : {true, false}) {
        CICDlgFirstUser dialog(firstStart);
        const QLabel* intro = dialog.findChild<QLabel*>();
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->text().startsWith(kv::LoadStr(64417) + QLatin1Char('\n')), firstStart);
        EXPECT_TRUE(intro->text().endsWith(kv::LoadStr(64411)));
    }
}

TEST_F(LoginFlowTest, AnExistingUsersFileIsNeverReplaced)
{
    QFile file(UsersPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("damaged");
    file.close();
    m_first = {QStringLiteral("Мастер"), QStringLiteral("ножницы")};
    EXPECT_TRUE(kv::OfferFirstUser(m_params, m_ask).isEmpty());
    EXPECT_FALSE(kv::CreateFirstUser(m_params, QStringLiteral("Мастер"), QStringLiteral("ножницы")));
    EXPECT_EQ(m_firstUsers, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("damaged"));
}

// An empty password that opens no account is a wrong password, or, for a
// program whose rules say so, the end of the login as Cancel is.
TEST_F(LoginFlowTest, EmptyPasswordIsRefusedOrEndsTheLoginAndCancelEndsQuietly)
{
    // The first user declined: the login dialog; the fresh table's default
    // administrator password logs nobody in.
    m_typed = {{QStringLiteral("Admin"), QString()}, {QStringLiteral("Admin"), CICUserData::DefaultAdminPassword()}};
    EXPECT_TRUE(kv::LogIn(m_params, QStringLiteral("Admin"), m_ask).isEmpty());
    EXPECT_EQ(m_firstUsers, 1);
    EXPECT_EQ(m_logins, 3);   // empty, wrong, then Cancel
    EXPECT_EQ(Shown(), (QStringList{kv::LoadStr(10014), kv::LoadStr(10014)}));

    kv::CurrentRecordingService()->Clear();
    m_logins = 0;
    m_typed = {{QStringLiteral("Admin"), QString()}, {QStringLiteral("Admin"), CICUserData::DefaultAdminPassword()}};
    kv::LoginRight rules;
    rules.emptyPasswordEnds = true;
    EXPECT_TRUE(kv::LogIn(m_params, QStringLiteral("Admin"), m_ask, rules).isEmpty());
    EXPECT_EQ(m_logins, 1);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(LoginFlowTest, TheNextLoginOffersTheLastUsersName)
{
    m_first = {QStringLiteral("Мастер"), QStringLiteral("ножницы")};
    ASSERT_EQ(kv::LogIn(m_params, QString(), m_ask), QStringLiteral("Мастер"));
    QString offered;
    m_ask.login = [&](QString* name, QString* password) {
        offered = *name;
        *password = QStringLiteral("ножницы");
        return true;
    };
    CICParams again;
    again.m_strPasswordPath = m_dir.path();
    ASSERT_EQ(again.LoadUsersFile(), CICUsersFileStatus::Loaded);
    EXPECT_EQ(kv::LogIn(again, QString(), m_ask), QStringLiteral("Мастер"));
    EXPECT_EQ(offered, QStringLiteral("Мастер"));
    // A name given on the command line wins.
    m_ask.login = [&](QString* name, QString*) {
        offered = *name;
        return false;
    };
    EXPECT_TRUE(kv::LogIn(again, QStringLiteral("Другой"), m_ask).isEmpty());
    EXPECT_EQ(offered, QStringLiteral("Другой"));
}

// A name is offered only once it has logged in: a refused attempt (here a
// password typed into the name field) never comes back as the name,
// neither in the next dialog nor in the settings. Before anyone logged in,
// the first user of the file is offered.
TEST_F(LoginFlowTest, ANameIsRememberedOnlyAfterASuccessfulLogin)
{
    ASSERT_TRUE(kv::CreateFirstUser(m_params, QStringLiteral("Мастер"), QStringLiteral("ножницы")));
    const QString key = CICParams::CommonKeyFor(kv::VersionText());
    auto stored = [&key] {
        QString name;
        kv::RegStore::ReadString(kv::RegHive::CurrentUser, key, QStringLiteral("LastUser"), name);
        return name;
    };
    QStringList offered;
    m_ask.login = [&](QString* name, QString* password) {
        offered << *name;
        ++m_logins;
        if (m_typed.isEmpty())
            return false;
        *name = m_typed.front().first;
        *password = m_typed.takeFirst().second;
        return true;
    };
    m_typed = {{QStringLiteral("ножницы"), QString()}, {QStringLiteral("ножницы"), QStringLiteral("ножницы")}};
    EXPECT_TRUE(kv::LogIn(m_params, QString(), m_ask).isEmpty());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Мастер"), QStringLiteral("Мастер"), QStringLiteral("Мастер")}));
    EXPECT_TRUE(stored().isEmpty());

    offered.clear();
    m_typed = {{QStringLiteral("Мастер"), QStringLiteral("ножницы")}};
    EXPECT_EQ(kv::LogIn(m_params, QString(), m_ask), QStringLiteral("Мастер"));
    EXPECT_EQ(stored(), QStringLiteral("Мастер"));
    // A refusal keeps offering him and changes nothing stored.
    offered.clear();
    m_typed = {{QStringLiteral("Мастерр"), QStringLiteral("ножницы")}};
    EXPECT_TRUE(kv::LogIn(m_params, QString(), m_ask).isEmpty());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Мастер"), QStringLiteral("Мастер")}));
    EXPECT_EQ(stored(), QStringLiteral("Мастер"));
}

// Every login dialog of the suite starts in the hidden field, a name
// offered or not: a password typed at once never shows in the name field.
TEST_F(LoginFlowTest, TheDialogStartsInThePasswordField)
{
    for (const QString& name : {QStringLiteral("Мастер"), QString()}) {
        CPasswordDlg dialog(name);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), dialog.PasswordEdit()) << name.toStdString();
    }
}

// The one who logged in last to any program of the suite is offered by
// the next program's login dialog, where the password is typed at once.
// A program's own older record is still read; with no record at all the
// first user of the file is offered.
TEST_F(LoginFlowTest, TheLastLoginOfAnyProgramIsOfferedInThePasswordField)
{
    ASSERT_TRUE(kv::CreateFirstUser(m_params, QStringLiteral("Мастер"), QStringLiteral("ножницы")));
    CICUserData& users = m_params.m_users;
    users.Append();
    users.GetField(CICUserData::colName)->SetAsString(QStringLiteral("Закройщик"));
    users.GetField(CICUserData::colPassword)->SetAsString(QStringLiteral("мел"));
    users.Post();
    ASSERT_TRUE(kv::SaveUsersFile(m_params));
    const QString program = kv::ProfileProgram();
    struct Program
    {
        QString old;
        ~Program() { kv::SetProfileProgram(old); }
    } restore{program};

    // The real dialog, answered by keys typed where the focus is.
    QString offered;
    auto typeAtOnce = [&](const QString& password) {
        QTimer::singleShot(0, [&offered, password] {
            auto* dialog = qobject_cast<CPasswordDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QApplication::setActiveWindow(dialog);
            QApplication::processEvents();
            offered = dialog->NameEdit()->text();
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus, dialog->PasswordEdit());
            for (const QChar c : password)
                SendKey(focus, 0, QString(c));
            SendKey(focus, Qt::Key_Return);
        });
    };
    auto logIn = [&](const char* programName) {
        kv::SetProfileProgram(QString::fromLatin1(programName));
        CICParams again;
        again.m_strPasswordPath = m_dir.path();
        EXPECT_EQ(again.LoadUsersFile(), CICUsersFileStatus::Loaded);
        return kv::LogIn(again, QString(), kv::DefaultLoginAsk());
    };

    // Nobody logged in yet: the first user.
    typeAtOnce(QStringLiteral("ножницы"));
    EXPECT_EQ(logIn("Devirevorav"), QStringLiteral("Мастер"));
    EXPECT_EQ(offered, QStringLiteral("Мастер"));
    // Another user logs in to the construction program by his name...
    m_ask.login = [](QString* name, QString* password) {
        *name = QStringLiteral("Закройщик");
        *password = QStringLiteral("мел");
        return true;
    };
    CICParams again;
    again.m_strPasswordPath = m_dir.path();
    ASSERT_EQ(again.LoadUsersFile(), CICUsersFileStatus::Loaded);
    ASSERT_EQ(kv::LogIn(again, QString(), m_ask), QStringLiteral("Закройщик"));
    // ...and the size-sign editor and the launcher offer him.
    for (const char* next : {"Ladderon", "Kroveta"}) {
        typeAtOnce(QStringLiteral("мел"));
        EXPECT_EQ(logIn(next), QStringLiteral("Закройщик")) << next;
        EXPECT_EQ(offered, QStringLiteral("Закройщик")) << next;
    }
    // A program's own record from before the suite shared one.
    kv::RegStore::DeleteValue(kv::RegHive::CurrentUser, CICParams::CommonKeyFor(kv::VersionText()),
                              QStringLiteral("LastUser"));
    kv::SetProfileProgram(QStringLiteral("Ladderon"));
    kv::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("LastUser"), QStringLiteral("Мастер"));
    typeAtOnce(QStringLiteral("ножницы"));
    EXPECT_EQ(logIn("Ladderon"), QStringLiteral("Мастер"));
    EXPECT_EQ(offered, QStringLiteral("Мастер"));
    EXPECT_EQ(kv::LastLoginName(again), QStringLiteral("Мастер"));
}

// A program the launcher starts: "/u name /t token" logs in once without a
// question, before any first-user offer; else the name only fills the
// dialog. Flags are lower case only.
TEST_F(LoginFlowTest, LauncherTokenLogsTheCommandLineUserInOnce)
{
    kv::SetLaunchTokenFolder(m_dir.filePath(QStringLiteral("tokens")));
    CICCommandLineInfo info;
    info.Parse({QStringLiteral("/u"), QStringLiteral("Cutter"), QStringLiteral("-t"),
                kv::CreateLaunchToken(QStringLiteral("Cutter"), QStringLiteral("ladderon")), QStringLiteral("/home/a.grd")});
    EXPECT_EQ(info.files, QStringList{QStringLiteral("/home/a.grd")});
    EXPECT_EQ(kv::LogIn(m_params, info, m_ask, QStringLiteral("ladderon")), QStringLiteral("Cutter"));
    EXPECT_EQ(m_firstUsers + m_logins, 0);
    EXPECT_FALSE(QFile::exists(UsersPath()));
    // Used up: the first user is offered (declined), then the dialog with
    // the command line's name.
    QString shownName;
    m_ask.login = [&](QString* name, QString*) {
        shownName = *name;
        return false;
    };
    EXPECT_TRUE(kv::LogIn(m_params, info, m_ask, QStringLiteral("ladderon")).isEmpty());
    EXPECT_EQ(m_firstUsers, 1);
    EXPECT_EQ(shownName, QStringLiteral("Cutter"));
    CICCommandLineInfo upper;
    upper.Parse({QStringLiteral("/U"), QStringLiteral("Cutter")});
    EXPECT_TRUE(upper.userName.isEmpty());
    EXPECT_EQ(upper.files, QStringList{QStringLiteral("Cutter")});
    kv::SetLaunchTokenFolder(QString());
}

TEST_F(LoginFlowTest, FirstUserDialogWantsANameAndTheSamePasswordTwice)
{
    CICDlgFirstUser dialog;
    EXPECT_EQ(dialog.GetUserName(), QStringLiteral("Admin"));
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Problem(), kv::LoadStr(64413));
    dialog.PasswordEdit()->setText(QStringLiteral("раз"));
    dialog.RepeatEdit()->setText(QStringLiteral("два"));
    dialog.accept();
    EXPECT_EQ(dialog.Problem(), kv::LoadStr(64414));
    dialog.NameEdit()->setText(QStringLiteral("  "));
    dialog.accept();
    EXPECT_EQ(dialog.Problem(), kv::LoadStr(64415));
    dialog.NameEdit()->setText(QStringLiteral(" Мастер "));
    dialog.RepeatEdit()->setText(QStringLiteral("раз"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetUserName(), QStringLiteral("Мастер"));
}

} // namespace

// The login dialog shows, read-only, when it opened and where the maker is
// reached; the password is typed beside "Введите пароль:".
TEST_F(LoginFlowTest, TheLoginDialogShowsItsTimeAndTheMakersAddresses)
{
    ASSERT_TRUE(kv::CreateFirstUser(m_params, QStringLiteral("Мастер"), QStringLiteral("ножницы")));
    QStringList seen;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<CPasswordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // What is missing fails the test; the password still ends the dialog.
        for (const int id : {CPasswordDlg::IDC_DATE_TIME, CPasswordDlg::IDC_MAIL, CPasswordDlg::IDC_SITE}) {
            auto* edit = dialog->findChild<QLineEdit*>(QString::number(id));
            EXPECT_NE(edit, nullptr) << id;
            EXPECT_TRUE(edit != nullptr && edit->isReadOnly()) << id;
            seen << (edit != nullptr ? edit->text() : QString());
        }
        auto* layout = qobject_cast<QFormLayout*>(dialog->layout());
        auto* label = layout != nullptr ? qobject_cast<QLabel*>(layout->labelForField(dialog->PasswordEdit())) : nullptr;
        EXPECT_EQ(label != nullptr ? label->text() : QString(), QStringLiteral("Введите пароль:"));
        QApplication::setActiveWindow(dialog);
        QApplication::processEvents();
        for (const QChar c : QStringLiteral("ножницы"))
            SendKey(QApplication::focusWidget(), 0, QString(c));
        SendKey(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(kv::LogIn(m_params, QString(), kv::DefaultLoginAsk()), QStringLiteral("Мастер"));
    ASSERT_EQ(seen.size(), 3);
    const QDateTime shown = QDateTime::fromString(seen[0], QStringLiteral("dd/MM/yyyy    HH:mm:ss"));
    ASSERT_TRUE(shown.isValid()) << seen[0].toStdString();
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, QDateTime::currentDateTime());
    EXPECT_EQ(seen[1], QStringLiteral("support@kroveta.example"));
    EXPECT_EQ(seen[2], QStringLiteral("https://kroveta.example/"));
}
