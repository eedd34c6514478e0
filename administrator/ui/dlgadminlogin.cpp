/*
 * Asks for an administrator's name and password in a modal dialog and repeats until they pass or
 * the user cancels. The dialog only collects text: OK closes it unchecked, and AdminLogIn reads
 * the fields afterwards and has them checked against the settings' users.
 */
#include "administrator/ui/dlgadminlogin.h"

#include "administrator/adminusers.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"
#include "settings/ui/loginflow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {
enum : unsigned {
    IDS_LOGIN_CAPTION = 62900,
    IDS_LOGIN_NAME = 62901,
    IDS_LOGIN_PASSWORD = 62902,
    IDS_LOGIN_REFUSED = 62903,
};
}

CICDlgAdminLogin::CICDlgAdminLogin(const QString& name, QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(name, this)), m_password(new QLineEdit(this))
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
    // As every login of the suite: a password typed at once stays hidden.
    m_password->setFocus();
}

QString CICDlgAdminLogin::Name() const
{
    return m_name->text();
}

QString CICDlgAdminLogin::Password() const
{
    return m_password->text();
}

namespace kv {

bool AdminLogIn(CICParamsCommon& params, QString* user)
{
    // With no login required the function succeeds at once, without a dialog and without touching
    // the remembered name.
    if (!AdminLoginRequired(params))
        return true;
    const QString offered = LastLoginName(params);
    for (;;) {
        // A new dialog for each attempt starts with an empty password and the offered name again,
        // not the name just refused.
        CICDlgAdminLogin dlg(offered);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        if (CheckAdminLogin(params, dlg.Name(), dlg.Password())) {
            // The name is remembered only after the check has passed, so a refused or cancelled
            // attempt does not change it.
            RememberLastLogin(dlg.Name());
            if (user != nullptr)
                *user = dlg.Name();
            return true;
        }
        MessageBoxId(IDS_LOGIN_REFUSED, MsgOk | MsgIconError);
    }
}

} // namespace kv
