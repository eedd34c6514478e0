// The login the programs share: the first user of a machine, the refusals
// of the login dialog.

#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/launchtoken.h"
#include "settings/params.h"
#include "settings/passwordhash.h"
#include "settings/tests/hivefixture.h"
#include "settings/ui/loginflow.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"

#include <QFile>
#include <QLineEdit>

namespace {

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
        m_ask.firstUser = [this](QString* name, QString* password) {
            ++m_firstUsers;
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

TEST_F(LoginFlowTest, EmptyPasswordIsRefusedWithAWordAndCancelEndsQuietly)
{
    // The first user declined: the login dialog; the fresh table's default
    // administrator password logs nobody in.
    m_typed = {{QStringLiteral("Admin"), QString()}, {QStringLiteral("Admin"), CICUserData::DefaultAdminPassword()}};
    EXPECT_TRUE(kv::LogIn(m_params, QStringLiteral("Admin"), m_ask).isEmpty());
    EXPECT_EQ(m_firstUsers, 1);
    EXPECT_EQ(m_logins, 3);   // empty, wrong, then Cancel
    EXPECT_EQ(Shown(), (QStringList{kv::LoadStr(64413), kv::LoadStr(10014)}));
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

// A program the launcher starts: "/u name /t token" logs in once without a
// question, before any first-user offer; else the name only fills the
// dialog. Flags are lower case only.
TEST_F(LoginFlowTest, LauncherTokenLogsTheCommandLineUserInOnce)
{
    kv::SetLaunchTokenFolder(m_dir.filePath(QStringLiteral("tokens")));
    CICCommandLineInfo info;
    info.Parse({QStringLiteral("/u"), QStringLiteral("Cutter"), QStringLiteral("-t"),
                kv::CreateLaunchToken(QStringLiteral("Cutter")), QStringLiteral("/home/a.grd")});
    EXPECT_EQ(info.files, QStringList{QStringLiteral("/home/a.grd")});
    EXPECT_EQ(kv::LogIn(m_params, info, m_ask), QStringLiteral("Cutter"));
    EXPECT_EQ(m_firstUsers + m_logins, 0);
    EXPECT_FALSE(QFile::exists(UsersPath()));
    // Used up: the first user is offered (declined), then the dialog with
    // the command line's name.
    QString shownName;
    m_ask.login = [&](QString* name, QString*) {
        shownName = *name;
        return false;
    };
    EXPECT_TRUE(kv::LogIn(m_params, info, m_ask).isEmpty());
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
