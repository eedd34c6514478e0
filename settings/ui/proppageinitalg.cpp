#include "settings/ui/proppageinitalg.h"

#include "tabulon/grid/dbgrid.h"

#include <QVBoxLayout>

CICPropPageInitAlg::CICPropPageInitAlg(QWidget* parent)
    : CICPropPage(IDD, 10014, parent), m_grid(new CICDbGrid(this))
{
    Register(IDC_GRID, m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    // The grid tells of a finished cell edit before it stores the text; a
    // cell whose text changed is about to reach the data set.
    connect(m_grid, &CGridCtrl::gridNotify, this, [this](int code, int row, int col) {
        if (code == GVN_ENDLABELEDIT && m_grid->GetModified(row, col) && m_grid->IsCellEditable(row, col))
            SetModified();
    });
}

bool CICPropPageInitAlg::OnKillActive()
{
    m_grid->EndInPlaceEdit();
    return CICPropPage::OnKillActive();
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
