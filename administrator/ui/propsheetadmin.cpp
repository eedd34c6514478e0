#include "administrator/ui/propsheetadmin.h"

#include "administrator/adminsheetstate.h"
#include "settings/ui/proppage.h"
#include "settings/ui/proppagefolder.h"
#include "administrator/ui/proppageusers.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/paramscommon.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CICPropSheetAdmin::CICPropSheetAdmin(QWidget* parent, CICParamsCommon* params)
    : QDialog(parent), m_params(params ? params : GetAppParams()), m_pages(new QTabWidget(this))
{
    if (!m_params) {
        m_ownParams = std::make_unique<CICParamsCommon>();
        m_params = m_ownParams.get();
    }
    setWindowTitle(kv::LoadStr(4293));
    // F1: the page shown (the sheet carries its topic), else the users
    // page, which lists every page.
    kv::AddHelpKey(this, QStringLiteral("rezoridudarar"), CICPropPageUsers::HELP_CONTEXT);
    const QString moduleKey = m_params->GetAdminKey();
    m_nDrawParamsType = kv::ReadDrawParamsType(moduleKey, m_params->GetDrawParamsCount());
    m_nActivePage = kv::ReadActivePageIndex(moduleKey);

    m_folders[0] = new CICPropPageFolder1(*m_params);
    m_folders[1] = new CICPropPageFolder2(*m_params);
    m_users = new CICPropPageUsers(m_params->m_users, nullptr, m_params);
    m_folders[0]->EnsureCreated();
    m_folders[1]->EnsureCreated();
    m_pages->addTab(m_folders[0], kv::LoadStr(CICPropPageFolder1::IDD));
    m_pages->addTab(m_folders[1], kv::LoadStr(CICPropPageFolder2::IDD));
    m_pages->addTab(m_users, kv::LoadStr(CICPropPageUsers::IDD));
    m_pages->setCurrentIndex(kv::ValidPageIndex(m_nActivePage, PageCount));
    OnPageShown(m_pages->currentIndex());
    connect(m_pages, &QTabWidget::currentChanged, this, &CICPropSheetAdmin::OnPageShown);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}

CICPropSheetAdmin::~CICPropSheetAdmin() = default;

CICPropPageFolder* CICPropSheetAdmin::FolderPage(int index) const
{
    return index == PageFolder1 || index == PageFolder2 ? m_folders[index] : nullptr;
}

void CICPropSheetAdmin::OnPageShown(int index)
{
    kv::ShowPageHelp(this, m_pages->widget(index));
    // Only the folder pages are remembered: closing on the users page
    // reopens the folder page shown before it.
    if (index == PageFolder1 || index == PageFolder2)
        m_nLastFolderPage = index;
}

void CICPropSheetAdmin::done(int result)
{
    if (result == QDialog::Accepted) {
        m_folders[0]->Apply();
        m_folders[1]->Apply();
        m_users->Apply();
        m_params->SaveToRegistry();
        // The administration program's settings have no archive of their
        // own; saving one would only report a failure after a good save.
        if (!m_params->GetConfigFilePath().isEmpty())
            m_params->SaveConfig();
    } else {
        // Drops what the pages changed in the settings object.
        m_params->ReloadSettings();
    }
    m_nActivePage = m_nLastFolderPage >= 0 ? m_nLastFolderPage : 0;
    kv::WriteAdminSheetState(m_params->GetAdminKey(), m_nDrawParamsType, m_nActivePage);
    QDialog::done(result);
}
