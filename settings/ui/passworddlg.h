#pragma once

#include <QDialog>

class QLineEdit;

// The login dialog: the user's name and password, OK or Cancel.
class CPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPasswordDlg(const QString& userName = QString(), QWidget* parent = nullptr);

    QString GetUserName() const;
    QString GetPassword() const;

    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }

private:
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pPassword = nullptr;
};
