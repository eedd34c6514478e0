#include "settings/ui/proppageinitalg.h"

#include "tabulon/grid/dbgrid.h"

#include <QVBoxLayout>

CICPropPageInitAlg::CICPropPageInitAlg(QWidget* parent)
    : CICPropPage(IDD, 10014, parent), m_grid(new CICDbGrid(this))
{
    Register(IDC_GRID, m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
}

CICPropPageInitAlg::~CICPropPageInitAlg()
{
    m_grid->SetDataSet(nullptr);
}

void CICPropPageInitAlg::OnInitDialog()
{
    m_grid->InitTipsAndDrop();
    m_grid->SetMultiLine(true);
    m_grid->SetDataSet(m_pDataSet);
    m_grid->ExpandColumnsToFit();
}
