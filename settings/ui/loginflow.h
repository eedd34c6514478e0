#pragma once
// The login every program of the suite shares: the launcher's one-time
// token for the command line's user; else, on a machine without a users
// file, the first user created (name, password twice) and logged in; else,
// without a user given, the first user when his password is empty; else
// the login dialog until name and password match a user. Cancel ends the
// login; so does an empty password that matches no user, where the program
// says so (else it is refused as any wrong password).

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class CICParams;
class QLabel;
class QLineEdit;

// "/u name" (or "-u name") gives the user, "/t id" the launcher's token;
// any other word is a file to open. Flags are lower case only: "/U" is no
// flag of ours and is dropped, the word after it is a file.
struct CICCommandLineInfo
{
    void Parse(const QStringList& args);

    QString userName;
    QString tokenId;
    QStringList files;
};

// The first user of a machine: a name (default "Admin") and the password
// typed twice. OK stays open, saying why, while the password is empty or
// the two differ. On the first start of the suite it says so first.
class CICDlgFirstUser : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgFirstUser(bool firstStart = false, QWidget* parent = nullptr);

    QString GetUserName() const;
    QString GetPassword() const;
    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QLineEdit* RepeatEdit() const { return m_pRepeat; }
    // Why OK was refused last (empty when it was not).
    QString Problem() const;

    void accept() override;

private:
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QLineEdit* m_pRepeat = nullptr;
    QLabel* m_pProblem = nullptr;
};

namespace kv {

// The dialogs of the login; tests answer them.
struct LoginAsk
{
    // The login dialog with the name given before: false on Cancel.
    std::function<bool(QString* name, QString* password)> login;
    // The first-user dialog: false on Cancel. firstStart: the suite has
    // never had users here (the first start's folder holds no users file).
    std::function<bool(bool firstStart, QString* name, QString* password)> firstUser;
};
// The suite's dialogs.
LoginAsk DefaultLoginAsk();

// When the users file of the settings does not exist: the first-user
// dialog (told whether this is the suite's first start), the users file written through the suite's one writer, and the
// user's name. Empty when a users file exists, the dialog was cancelled or
// the file could not be written (that is said).
QString OfferFirstUser(CICParams& params, const LoginAsk& ask);

// The name every login dialog of the suite offers: the last user who logged
// in to any of its programs; else the one the running program kept for
// itself; else the first user of the users file.
QString LastLoginName(const CICParams& params);
// Kept for every program of the suite after a successful login.
void RememberLastLogin(const QString& user);

// A program's rules for its login. Only users with a right for it may use
// it: the right column of the users table and the program's name for the
// refusal (without a column every user may log in). OK with an empty
// password that matches no user ends the login as Cancel does when
// emptyPasswordEnds is set; else it is refused as any wrong password.
struct LoginRight
{
    int column = -1;
    QString programName;
    bool emptyPasswordEnds = false;
};

// The whole login: the first user on a machine without users, else (no
// name given) the first user of the file when his password is empty, else
// the login dialog (showing the given name) until name and password match a
// user (10014 after a refusal) whose right for the program is not 0 (the
// launcher's not-allowed message, then the dialog again). The logged-in
// user's name; empty when cancelled (or ended by an empty password).
QString LogIn(CICParams& params, const QString& givenName, const LoginAsk& ask, const LoginRight& right = {});
// The login of a program the launcher may start: a valid token for the
// command line's user logs that user in without asking (once) when his
// right allows it; "/u name" without one only fills the dialog's name.
// module: the program file the token must have been made for.
QString LogIn(CICParams& params, const CICCommandLineInfo& info, const LoginAsk& ask, const QString& module,
              const LoginRight& right = {});

} // namespace kv
