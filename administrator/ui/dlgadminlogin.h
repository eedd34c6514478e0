#pragma once
// Asks for an administrator's name and password before the settings open.

#include <QDialog>

class QLineEdit;

class CICDlgAdminLogin : public QDialog
{
    Q_OBJECT
public:
    explicit CICDlgAdminLogin(QWidget* parent = nullptr);
    QString Name() const;
    QString Password() const;
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* PasswordEdit() const { return m_password; }

private:
    QLineEdit* m_name;
    QLineEdit* m_password;
};
