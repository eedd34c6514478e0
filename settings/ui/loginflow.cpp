#include "settings/ui/loginflow.h"

#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "settings/launchtoken.h"
#include "settings/params.h"
#include "settings/ui/passworddlg.h"
#include "settings/usersfile.h"
#include "settings/userdata.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum : unsigned {
    IDS_USER = 8605,                // "Пользователь"
    IDS_PASSWORD = 8606,            // "Пароль"
    IDS_WRONG_PASSWORD = 10014,
    IDS_FIRST_USER_CAPTION = 64410,
    IDS_FIRST_USER_TEXT = 64411,
    IDS_REPEAT_PASSWORD = 64412,
    IDS_EMPTY_PASSWORD = 64413,
    IDS_PASSWORDS_DIFFER = 64414,
    IDS_EMPTY_NAME = 64415,
    IDS_CANNOT_WRITE_USERS = 64416,
    IDS_FIRST_START = 64417,
};

} // namespace

void CICCommandLineInfo::Parse(const QStringList& args)
{
    enum { none, user, token } expect = none;
    for (const QString& word : args) {
        // "/u" is a switch, "/home/a.cnstr" a file.
        const bool flag = word.startsWith(QLatin1Char('-'))
                          || (word.startsWith(QLatin1Char('/')) && word.indexOf(QLatin1Char('/'), 1) < 0);
        if (flag && word.mid(1) == QLatin1String("u")) {
            expect = user;
        } else if (flag && word.mid(1) == QLatin1String("t")) {
            expect = token;
        } else if (!flag && expect == user) {
            userName = word;
            expect = none;
        } else if (!flag && expect == token) {
            tokenId = word;
            expect = none;
        } else if (!flag) {
            files.append(word);
        }
    }
}

CICDlgFirstUser::CICDlgFirstUser(bool firstStart, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(kv::LoadStr(IDS_FIRST_USER_CAPTION));
    QString intro = kv::LoadStr(IDS_FIRST_USER_TEXT);
    if (firstStart)
        intro.prepend(kv::LoadStr(IDS_FIRST_START) + QLatin1Char('\n'));
    auto* text = new QLabel(intro, this);
    text->setWordWrap(true);
    m_pName = new QLineEdit(QStringLiteral("Admin"), this);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pRepeat = new QLineEdit(this);
    m_pRepeat->setEchoMode(QLineEdit::Password);
    m_pProblem = new QLabel(this);
    m_pProblem->setStyleSheet(QStringLiteral("color: #a00000"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(kv::LoadStr(IDS_USER), m_pName);
    form->addRow(kv::LoadStr(IDS_PASSWORD), m_pPassword);
    form->addRow(kv::LoadStr(IDS_REPEAT_PASSWORD), m_pRepeat);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(m_pProblem);
    layout->addWidget(buttons);
    m_pPassword->setFocus();
}

QString CICDlgFirstUser::GetUserName() const
{
    return m_pName->text().trimmed();
}

QString CICDlgFirstUser::GetPassword() const
{
    return m_pPassword->text();
}

QString CICDlgFirstUser::Problem() const
{
    return m_pProblem->text();
}

void CICDlgFirstUser::accept()
{
    unsigned problem = 0;
    if (GetUserName().isEmpty())
        problem = IDS_EMPTY_NAME;
    else if (m_pPassword->text().isEmpty())
        problem = IDS_EMPTY_PASSWORD;
    else if (m_pPassword->text() != m_pRepeat->text())
        problem = IDS_PASSWORDS_DIFFER;
    m_pProblem->setText(problem != 0 ? kv::LoadStr(problem) : QString());
    if (problem != 0) {
        (problem == IDS_EMPTY_NAME ? m_pName : m_pPassword)->setFocus();
        return;
    }
    QDialog::accept();
}

namespace kv {

LoginAsk DefaultLoginAsk()
{
    LoginAsk ask;
    ask.login = [](QString* name, QString* password) {
        CPasswordDlg dialog(*name, *password);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.GetUserName().trimmed();
        *password = dialog.GetPassword();
        return true;
    };
    ask.firstUser = [](bool firstStart, QString* name, QString* password) {
        CICDlgFirstUser dialog(firstStart);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *name = dialog.GetUserName();
        *password = dialog.GetPassword();
        return true;
    };
    return ask;
}

namespace {

const QString& LastUserValue()
{
    static const QString value = QStringLiteral("LastUser");
    return value;
}

// Where each program kept its own last user before the suite shared one.
const QString& OwnSettingsSection()
{
    static const QString section = QStringLiteral("Settings");
    return section;
}

} // namespace

namespace {

// The first user of the users file as stored (empty without one).
QString TableFirstUser(const CICParams& params)
{
    const CICUserData& users = params.m_users;
    if (!params.m_bUsersFileLoaded || users.GetNumRecords() == 0)
        return QString();
    return users.GetField(CICUserData::colName)->GetAsString(users.GetRecordPtr(0));
}

// The first user the login looks up: of the reserved list when the
// settings load one, else of the users file.
QString FirstUserName(const CICParams& params)
{
    if (!params.m_strKroveta2Path.isEmpty() && !params.m_arReservedNames.isEmpty())
        return params.m_arReservedNames.front();
    return TableFirstUser(params);
}

} // namespace

QString LastLoginName(const CICParams& params)
{
    QString name;
    if (RegStore::ReadString(RegHive::CurrentUser, CICParams::CommonKeyFor(VersionText()), LastUserValue(), name)
            == RegStatus::Ok
        && !name.isEmpty())
        return name;
    name = GetProfileString(OwnSettingsSection(), LastUserValue());
    if (!name.isEmpty())
        return name;
    // Nobody has logged in here yet: the first user of the file, so that
    // the password is never typed into an empty name field.
    return TableFirstUser(params).trimmed();
}

void RememberLastLogin(const QString& user)
{
    RegStore::WriteString(RegHive::CurrentUser, CICParams::CommonKeyFor(VersionText()), LastUserValue(), user);
}

QString OfferFirstUser(CICParams& params, const LoginAsk& ask)
{
    if (params.m_bUsersFileLoaded || UsersFileFolder(params).isEmpty() || UsersFileExists(params) || !ask.firstUser)
        return QString();
    QString name;
    QString password;
    if (!ask.firstUser(IsFirstStartUsersFolder(UsersFileFolder(params)), &name, &password))
        return QString();
    if (!CreateFirstUser(params, name, password)) {
        MessageBox(FormatStr(IDS_CANNOT_WRITE_USERS, UsersFilePath(UsersFileFolder(params))), MsgOk | MsgIconError);
        return QString();
    }
    // Logging in sets the user's rights as any login does.
    return params.FindUserByNameAndPassword(name.trimmed(), password);
}

namespace {

// The logged-in user may use the program; else he is told so.
bool MayUse(const CICParams& params, const LoginRight& right)
{
    if (right.column < 0 || params.GetUserRight(right.column) != 0)
        return true;
    MessageBox(ModuleNotAllowedText(right.programName), MsgOk | MsgIconWarning);
    return false;
}

} // namespace

QString LogIn(CICParams& params, const QString& givenName, const LoginAsk& ask, const LoginRight& right)
{
    const QString first = OfferFirstUser(params, ask);
    if (!first.isEmpty() && MayUse(params, right)) {
        RememberLastLogin(first);
        return first;
    }
    // Without a name given, the first user whose password is empty comes
    // in without the dialog.
    if (givenName.isEmpty()) {
        const QString user = params.FindUserByNameAndPassword(FirstUserName(params), QString());
        if (!user.isEmpty() && MayUse(params, right)) {
            RememberLastLogin(user);
            return user;
        }
    }
    // The one who logged in last is asked for his password only. A name
    // typed in a refused attempt is not offered again: it may be a password
    // typed into the name field. The refused password stays in its hidden
    // field.
    const QString offered = givenName.isEmpty() ? LastLoginName(params) : givenName;
    QString password;
    for (;;) {
        QString name = offered;
        if (!ask.login || !ask.login(&name, &password))
            return QString();
        // An empty password is looked up as any other: the user named may
        // have none.
        const QString user = params.FindUserByNameAndPassword(name, password);
        if (user.isEmpty()) {
            if (password.isEmpty() && right.emptyPasswordEnds)
                return QString();
            MessageBoxId(IDS_WRONG_PASSWORD, MsgOk | MsgIconWarning);
            continue;
        }
        if (MayUse(params, right)) {
            RememberLastLogin(user);
            return user;
        }
    }
}

QString LogIn(CICParams& params, const CICCommandLineInfo& info, const LoginAsk& ask, const QString& module,
              const LoginRight& right)
{
    // The launcher has checked the password; its token works once.
    if (!info.userName.isEmpty() && !info.tokenId.isEmpty() && ConsumeLaunchToken(info.tokenId, info.userName, module)) {
        params.TakeLauncherUser(info.userName);
        if (MayUse(params, right))
            return info.userName;
    }
    return LogIn(params, info.userName, ask, right);
}

} // namespace kv
