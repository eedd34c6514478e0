#pragma once

#include <QDialog>

class QLineEdit;

// The login dialog: the user's name and password, OK or Cancel, and for the
// user's information the date and time it opened and the maker's e-mail
// address and web site.
class CPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    enum { IDD = 8604, IDC_PASSWORD = 2092, IDC_DATE_TIME = 4764, IDC_MAIL = 1040, IDC_SITE = 4798 };

    // The password of a refused attempt comes back selected, so that typing
    // replaces it and a slip can be mended.
    explicit CPasswordDlg(const QString& userName = QString(), const QString& password = QString(),
                          QWidget* parent = nullptr);

    QString GetUserName() const;
    QString GetPassword() const;

    QLineEdit* NameEdit() const { return m_pName; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }

private:
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pPassword = nullptr;
};
