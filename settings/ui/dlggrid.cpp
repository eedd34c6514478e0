#include "settings/ui/dlggrid.h"

#include "geometry/exception.h"
#include "settings/auxtables.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

CGridDialogKeys::CGridDialogKeys(QDialog* dialog, CGridCtrl* grid, std::function<bool()> onEnter)
    : QObject(dialog), m_dialog(dialog), m_onEnter(std::move(onEnter))
{
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
}

bool CGridDialogKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    if (key->key() == Qt::Key_Escape) {
        m_dialog->reject();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return m_onEnter && m_onEnter();
    return false;
}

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
            OnCellEditEnded();
    });
    const std::pair<QKeySequence, void (CDlgGrid::*)()> rowKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_I), &CDlgGrid::OnInsertKey},
        {QKeySequence(Qt::CTRL | Qt::Key_A), &CDlgGrid::AppendRecord},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), &CDlgGrid::DeleteRecord},
    };
    for (const auto& [key, command] : rowKeys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, command);
    }
    new CGridDialogKeys(this, m_grid);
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
    if (m_bFitScreenHeight) {
        adjustSize();
        const QScreen* shown = screen();
        const int wanted = (shown != nullptr ? shown->availableGeometry().height() : 768) * 96 / 100;
        if (wanted > height())
            resize(width(), wanted);
    }
    // The columns share the grid's width once it has one: a grid not yet
    // shown is the default size, and fitting to that shrinks them to
    // nothing.
    if (m_grid->isVisible())
        FitColumns();
}

void CDlgGrid::FitColumns()
{
    // The row-number column keeps the width of its numbers; the columns
    // without a width of their own share the rest.
    m_grid->AutoSizeColumn(0);
    m_grid->ExpandFloatColumnsToFit();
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

void CDlgGrid::OnInsertKey()
{
    // Inserting needs a row to insert at: an empty table takes Ctrl+A.
    if (m_pDataSet == nullptr)
        return;
    const int current = m_pDataSet->GetCurRecord();
    if (current >= 0 && m_pDataSet->CanInsertRecord(current))
        InsertRecord();
}

void CDlgGrid::InsertRecord()
{
    m_pDataSet->Insert();
    m_pDataSet->Post();
}

void CDlgGrid::AppendRecord()
{
    if (m_pDataSet == nullptr || !m_pDataSet->CanAppendRecord())
        return;
    m_pDataSet->Append();
    m_pDataSet->Post();
    m_pDataSet->Last();
    m_pDataSet->ShowActiveRecord();
}

void CDlgGrid::DeleteRecord()
{
    if (m_pDataSet == nullptr)
        return;
    const int current = m_pDataSet->GetCurRecord();
    if (current < 0 || m_pDataSet->GetNumRecords() <= 1 || !m_pDataSet->CanDeleteRecord(current))
        return;
    m_pDataSet->Delete();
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
    QTimer::singleShot(0, this, [this] { FitColumns(); });
}
