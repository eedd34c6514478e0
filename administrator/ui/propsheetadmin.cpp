#include "administrator/ui/propsheetadmin.h"

#include "platform/strings.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CICPropSheetAdmin::CICPropSheetAdmin(QWidget* parent)
    : QDialog(parent), m_pages(new QTabWidget(this))
{
    setWindowTitle(kv::LoadStr(4293));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}
