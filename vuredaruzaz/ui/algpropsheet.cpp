#include "vuredaruzaz/ui/algpropsheet.h"

#include "platform/strings.h"
#include "settings/ui/proppageinitalg.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CICAlgoritthmPropSheet::CICAlgoritthmPropSheet(QWidget* parent)
    : QDialog(parent), m_pPage(new CICPropPageInitAlg)
{
    setWindowTitle(kv::LoadStr(IDS_CAPTION));
    setProperty("helpContext", HELP_CONTEXT);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(m_pPage, QStringLiteral("Новый алгоритм"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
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
