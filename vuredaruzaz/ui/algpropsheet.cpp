/*
 * Wraps the initial variables page in a one-tab dialog: the caller sets the table first, exec()
 * hands it to the page, and OK closes the dialog only if the page agrees.
 */
#include "vuredaruzaz/ui/algpropsheet.h"

#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/ui/proppageinitalg.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CICAlgoritthmPropSheet::CICAlgoritthmPropSheet(QWidget* parent)
    : QDialog(parent), m_pPage(new CICPropPageInitAlg)
{
    setWindowTitle(kv::LoadStr(IDS_CAPTION));
    kv::SetHelpContext(this, HELP_CONTEXT);
    // The page leaves its help to the sheet: F1 on it opens the sheet's
    // page, not the settings page's own.
    kv::SetHelpContext(m_pPage, 0);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    // The page was created without a parent; adding it gives it to the tab widget, which deletes
    // it with the sheet.
    tabs->addTab(m_pPage, QStringLiteral("Новый алгоритм"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OnOK runs only if OnKillActive returned true. If either refuses, the sheet stays open.
        if (m_pPage->OnKillActive() && m_pPage->OnOK())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}

CICAlgoritthmPropSheet::~CICAlgoritthmPropSheet() = default;

int CICAlgoritthmPropSheet::exec()
{
    m_pPage->SetDataSet(m_pInitVars);
    m_pPage->EnsureCreated();
    return QDialog::exec();
}

bool CICAlgoritthmPropSheet::IsModified() const
{
    return m_pPage->IsModified();
}
