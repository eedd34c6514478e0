#include "administrator/ui/dlgadminlogin.h"

#include "platform/strings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
enum : unsigned { IDS_LOGIN_CAPTION = 62900, IDS_LOGIN_NAME = 62901, IDS_LOGIN_PASSWORD = 62902 };
}

CICDlgAdminLogin::CICDlgAdminLogin(QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setWindowTitle(kv::LoadStr(IDS_LOGIN_CAPTION));
    m_password->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(kv::LoadStr(IDS_LOGIN_NAME), m_name);
    layout->addRow(kv::LoadStr(IDS_LOGIN_PASSWORD), m_password);
    layout->addRow(buttons);
}

QString CICDlgAdminLogin::Name() const
{
    return m_name->text();
}

QString CICDlgAdminLogin::Password() const
{
    return m_password->text();
}
