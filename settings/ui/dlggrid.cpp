#include "settings/ui/dlggrid.h"

#include "geometry/exception.h"
#include "settings/auxtables.h"
#include "settings/ui/gridaccel.h"
#include "settings/ui/locateedit.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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

namespace {

// Enter in the search box neither chooses nor closes: the dialog ends by
// its buttons.
class CLocateEnterKeys : public QObject
{
public:
    explicit CLocateEnterKeys(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

CDlgGrid::CDlgGrid(QWidget* parent)
    : QDialog(parent), m_grid(new CICDbGrid(this)), m_locateEdit(new CICLocateEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    m_locateEdit->m_bIgnoreCase = true;
    m_locateEdit->hide();
    m_locateEdit->installEventFilter(new CLocateEnterKeys(m_locateEdit));
    auto* top = new QHBoxLayout;
    top->addWidget(m_locateEdit);
    top->addStretch();
    layout->addLayout(top);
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
    });
    // The check and what follows it read the table: only once the grid has
    // written the cell's text into its record.
    connect(m_grid, &CGridCtrl::editStored, this, [this] { OnCellEditEnded(); });
    for (const CICGridAccel& accel : GridAccelerators()) {
        if (!IsBound(accel.id))
            continue;
        auto* shortcut = new QShortcut(QKeySequence(accel.key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        const unsigned id = accel.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { RunKeyCommand(id); });
    }
    m_commands.m_onBlockChanged = [this] { RecolourBlock(); };
    // The cell editor would keep Ctrl+A, Ctrl+Y and Ctrl+Z for its own text.
    qApp->installEventFilter(this);
    new CGridDialogKeys(this, m_grid);
}

bool CDlgGrid::IsBound(unsigned id)
{
    return id != GridCmd::Cut && id != GridCmd::Recalculate && id != GridCmd::Properties;
}

void CDlgGrid::RunKeyCommand(unsigned id)
{
    // A key that can act ends the cell being edited first, so that its text
    // stays in its own row; one that cannot leaves the typing going on.
    if (m_grid->GetInPlaceControl() != nullptr) {
        if (!IsCommandEnabled(id))
            return;
        GridKillInPlaceEdit();
    }
    OnCommand(id);
}

bool CDlgGrid::IsCommandEnabled(unsigned id) const
{
    switch (id) {
    case GridCmd::Insert:
        return CanInsert();
    case GridCmd::Append:
        return CanAppend();
    case GridCmd::Delete:
        return CanDelete();
    case GridCmd::Print:
        return m_pDataSet != nullptr;
    default:
        return m_commands.IsEnabled(id);
    }
}

bool CDlgGrid::OnCommand(unsigned id)
{
    if (m_pDataSet == nullptr || !IsCommandEnabled(id))
        return false;
    switch (id) {
    case GridCmd::Insert:
        InsertRecord();
        return true;
    case GridCmd::Append:
        AppendRecord();
        return true;
    case GridCmd::Delete:
        DeleteRecord();
        OnRowsChanged();
        return true;
    case GridCmd::CopyText:
        m_pDataSet->CopyAsTextToClipboard();
        return true;
    case GridCmd::Print:
        m_grid->Print();
        return true;
    default:
        break;
    }
    if (!RunGridTableCommand(m_commands, m_grid, id))
        return false;
    if (id != GridCmd::BlockStart && id != GridCmd::BlockEnd && id != GridCmd::CopyBlock)
        OnRowsChanged();
    return true;
}

void CDlgGrid::RecolourBlock(bool blockRowsOnly)
{
    RecolourGridBlock(m_grid, m_pDataSet, m_commands.IsBlockValid(), blockRowsOnly);
}

bool CDlgGrid::eventFilter(QObject* watched, QEvent* event)
{
    // In a cell being edited the row keys are the dialog's all the same.
    const QKeyEvent* key = m_grid->KeyForInPlaceEditor(watched, event);
    if (key == nullptr)
        return QDialog::eventFilter(watched, event);
    const CICGridAccel* accel = GridAcceleratorOf(key);
    if (accel == nullptr || !IsBound(accel->id))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();   // the shortcut runs it
        return true;
    }
    // A letter of another layout that no shortcut matched.
    RunKeyCommand(accel->id);
    return true;
}

CDlgGrid::~CDlgGrid()
{
    m_grid->SetDataSet(nullptr);
}

void CDlgGrid::SetDataSet(CICDataSet* dataSet)
{
    m_pDataSet = dataSet;
    m_commands.SetDataSet(dataSet);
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
    m_commands.SetDataSet(m_pDataSet);
    m_grid->InitTipsAndDrop();
    m_grid->SetMultiLine(m_bMultiLine);
    m_grid->SetDataSet(m_pDataSet);
    // At least the width asked for, and wide enough for every column (with
    // the scroll bar beside them) while the screen has room: a grid that
    // would scroll sideways hides the row numbers and the first columns.
    const QScreen* shown = screen();
    const int screenWidth = (shown != nullptr ? shown->availableGeometry().width() : 1024) * 96 / 100;
    const int columns = m_grid->GetVirtualWidth() + 2 * m_grid->frameWidth()
        + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    m_grid->setMinimumWidth(std::max(m_nGridWidth, std::min(columns, screenWidth - 40)));
    if (m_pLocateField != nullptr && m_pDataSet != nullptr) {
        // The search starts afresh at the first record, the box taking
        // what is typed.
        m_locateEdit->Bind(m_grid, m_pDataSet, m_pLocateField);
        m_locateEdit->ClearLastText();
        m_locateEdit->show();
        m_pDataSet->First();
        m_pDataSet->ShowActiveRecord();
        m_locateEdit->setFocus();
    }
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
    // Columns wider than the grid (a narrow screen) give up what they have
    // beyond their captions, the widest first, so that the grid need not
    // scroll sideways and hide the first columns.
    int excess = m_grid->GetVirtualWidth() - m_grid->viewport()->width();
    while (excess > 0) {
        int widest = -1;
        int room = 0;
        for (int col = m_grid->GetFixedColumnCount(); col < m_grid->GetColumnCount(); ++col) {
            const int spare =
                m_grid->GetColumnWidth(col) - m_grid->GetTextExtent(m_grid->GetItemText(0, col)).width();
            if (spare > room) {
                room = spare;
                widest = col;
            }
        }
        if (widest < 0)
            break;
        const int taken = std::min(room, excess);
        m_grid->SetColumnWidth(widest, m_grid->GetColumnWidth(widest) - taken);
        excess -= taken;
    }
    // Sizes the row numbers again (they keep their width) and with them the
    // scroll bars to the columns' new widths.
    m_grid->AutoSizeColumn(0);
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

bool CDlgGrid::CanInsert() const
{
    // Inserting needs a row to insert at: an empty table takes Ctrl+A.
    if (m_pDataSet == nullptr)
        return false;
    const int current = m_pDataSet->GetCurRecord();
    return current >= 0 && m_pDataSet->CanInsertRecord(current);
}

bool CDlgGrid::CanAppend() const
{
    return m_pDataSet != nullptr && m_pDataSet->CanAppendRecord();
}

bool CDlgGrid::CanDelete() const
{
    if (m_pDataSet == nullptr)
        return false;
    const int current = m_pDataSet->GetCurRecord();
    return current >= 0 && m_pDataSet->GetNumRecords() > 1 && m_pDataSet->CanDeleteRecord(current);
}

void CDlgGrid::InsertRecord()
{
    m_pDataSet->Insert();
    m_pDataSet->Post();
    FocusNewRow();
}

void CDlgGrid::AppendRecord()
{
    if (!CanAppend())
        return;
    m_pDataSet->Append();
    m_pDataSet->Post();
    m_pDataSet->Last();
    m_pDataSet->ShowActiveRecord();
    FocusNewRow();
}

void CDlgGrid::FocusNewRow()
{
    // A new row is typed from its first cell that takes text, whatever
    // column the focus was in.
    const int row = m_grid->GetFocusCell().row;
    for (int col = m_grid->GetFixedColumnCount(); col < m_grid->GetColumnCount(); ++col)
        if (m_grid->IsCellEditable(row, col)) {
            m_grid->SetFocusCell(row, col);
            m_grid->EnsureVisible(row, col);
            return;
        }
}

void CDlgGrid::DeleteRecord()
{
    if (!CanDelete())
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
