#pragma once
// Asks for an administrator's name and password before the settings open.

#include <QDialog>

class CICParamsCommon;
class QLineEdit;

class CICDlgAdminLogin : public QDialog
{
    Q_OBJECT
public:
    // name: the one offered; typing starts in the password field.
    explicit CICDlgAdminLogin(const QString& name = QString(), QWidget* parent = nullptr);
    QString Name() const;
    QString Password() const;
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* PasswordEdit() const { return m_password; }

private:
    QLineEdit* m_name;
    QLineEdit* m_password;
};

namespace kv {

// When the users file names an administrator with a password, only an
// administrator may change the settings and the users: the dialog, offering
// the suite's last user, until an administrator's name and password match
// (62903 after each refusal). False on Cancel. user: who logged in (left
// as it is when no login was needed).
bool AdminLogIn(CICParamsCommon& params, QString* user = nullptr);

} // namespace kv
