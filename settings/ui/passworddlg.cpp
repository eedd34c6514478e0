#include "settings/ui/passworddlg.h"

#include "platform/strings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CPasswordDlg::CPasswordDlg(const QString& userName, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(kv::LoadStr(8604));
    m_pName = new QLineEdit(userName, this);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(kv::LoadStr(8605), m_pName);
    layout->addRow(kv::LoadStr(8606), m_pPassword);
    layout->addRow(buttons);
    // Typing starts in the hidden field: a password typed at once must
    // never show in clear in the name field.
    m_pPassword->setFocus();
}

QString CPasswordDlg::GetUserName() const
{
    return m_pName->text();
}

QString CPasswordDlg::GetPassword() const
{
    return m_pPassword->text();
}
