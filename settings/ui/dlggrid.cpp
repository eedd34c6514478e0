#include "settings/ui/dlggrid.h"

#include "geometry/exception.h"
#include "settings/auxtables.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CDlgGrid::CDlgGrid(QWidget* parent) : QDialog(parent), m_grid(new CICDbGrid(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_extra[i] = new QPushButton(this);
        m_extra[i]->setObjectName(QString::number(1293 + i));
        m_extra[i]->hide();
        connect(m_extra[i], &QPushButton::clicked, this, [this, i] { OnExtraButton(i); });
        row->addWidget(m_extra[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgGrid::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);
    layout->addLayout(row);
    connect(m_grid, &CGridCtrl::gridNotify, this, [this](int code, int row, int) {
        if (code == GVN_DBLCLICK)
            OnDoubleClick(row);
        else if (code == GVN_ENDLABELEDIT)
            EndCellEdit();
    });
}

CDlgGrid::~CDlgGrid()
{
    m_grid->SetDataSet(nullptr);
}

void CDlgGrid::SetDataSet(CICDataSet* dataSet)
{
    m_pDataSet = dataSet;
}

void CDlgGrid::SetExtraButton(int index, const QString& text)
{
    if (QPushButton* button = ExtraButton(index)) {
        button->setText(text);
        button->setVisible(!text.isEmpty());
    }
}

void CDlgGrid::SetUpGrid()
{
    if (m_bSetUp)
        return;
    m_bSetUp = true;
    OnInitDialog();
    m_grid->InitTipsAndDrop();
    m_grid->SetMultiLine(m_bMultiLine);
    m_grid->SetDataSet(m_pDataSet);
    m_grid->setMinimumWidth(m_nGridWidth);
    // The columns share the grid's width once it has one: a grid not yet
    // shown is the default size, and fitting to that shrinks them to
    // nothing.
    if (m_grid->isVisible())
        m_grid->ExpandColumnsToFit();
}

bool CDlgGrid::EndCellEdit()
{
    auto* table = dynamic_cast<CICDataSetCommon*>(m_pDataSet);
    if (table == nullptr)
        return true;
    try {
        table->CheckRecords();
    } catch (const CICException& e) {
        e.ReportError();
        return false;
    }
    return true;
}

void CDlgGrid::OnDoubleClick(int row)
{
    if (m_bChoose && row >= m_grid->GetFixedRowCount()) {
        if (m_pDataSet != nullptr)
            m_pDataSet->GotoRecord(row - m_grid->GetFixedRowCount());
        accept();
    }
}

void CDlgGrid::accept()
{
    if (!EndCellEdit() || !m_bOkEnds)
        return;
    QDialog::accept();
}

int CDlgGrid::exec()
{
    SetUpGrid();
    return QDialog::exec();
}

void CDlgGrid::showEvent(QShowEvent* event)
{
    SetUpGrid();
    QDialog::showEvent(event);
    QTimer::singleShot(0, m_grid, [grid = m_grid] { grid->ExpandColumnsToFit(); });
}
