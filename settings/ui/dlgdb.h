#pragma once
// The dispatcher database connection: shows the database path (not
// editable) and edits the user name and password. The password is typed
// and shown masked only; OK writes back the user and the password, never
// the path; Cancel writes back nothing.

#include <QDialog>
#include <QString>

class QLineEdit;

class CICDlgDB : public QDialog
{
    Q_OBJECT
public:
    enum { IDD = 2232, IDC_PATH = 1010, IDC_USER = 1011, IDC_PASSWORD = 4708 };

    CICDlgDB(QString& path, QString& password, QString& user, QWidget* parent = nullptr);

    QLineEdit* PathEdit() const { return m_path; }
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }

    void accept() override;

private:
    QString& m_rPassword;
    QString& m_rUser;
    QLineEdit* m_path;
    QLineEdit* m_user;
    QLineEdit* m_password;
};
