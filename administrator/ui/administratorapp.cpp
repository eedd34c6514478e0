#include "administrator/ui/administratorapp.h"

#include "administrator/adminusers.h"
#include "administrator/ui/dlgadminlogin.h"
#include "administrator/ui/propsheetadmin.h"
#include "settings/ui/loginflow.h"
#include "settings/usersfile.h"

CAdministratorApp::CAdministratorApp() : m_pPrevious(SetAppParams(&m_params)) {}

CAdministratorApp::~CAdministratorApp()
{
    m_sheet.reset();
    SetAppParams(m_pPrevious);
}

bool CAdministratorApp::InitInstance()
{
    CICParams::EnsureFirstStartFolders();
    m_params.LoadFromRegistry();
    m_params.LoadUsersFile();
    m_usersFolder = kv::UsersFileFolder(m_params);
    if (kv::IsFirstStartUsersFolder(m_usersFolder)) {
        if (!MakeFirstUser())
            return false;
    } else if (!kv::AdminLogIn(m_params, &m_strUser)) {
        return false;
    }
    // A users file missing elsewhere leaves the table's default content:
    // the sheet is where the folders are put right.
    m_sheet = std::make_unique<CICPropSheetAdmin>(nullptr, &m_params);
    connect(m_sheet.get(), &QDialog::finished, this, &CAdministratorApp::OnSheetFinished);
    m_sheet->show();
    return true;
}

bool CAdministratorApp::MakeFirstUser()
{
    // As in every program of the suite: the user made gets every right and
    // is logged in; the next start asks for his name and password.
    m_strUser = kv::OfferFirstUser(m_params, kv::DefaultLoginAsk());
    if (m_strUser.isEmpty())
        return false;
    kv::RememberLastLogin(m_strUser);
    return true;
}

void CAdministratorApp::OnSheetFinished(int result)
{
    if (result == QDialog::Accepted) {
        m_params.SaveToRegistry();
        kv::SaveUsersOnOk(m_params, m_usersFolder);
    }
    emit finished();
}
