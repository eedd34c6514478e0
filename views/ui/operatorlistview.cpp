#include "views/ui/operatorlistview.h"

#include "geometry/textfunctions.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/viewsettings.h"

#include <QPainter>

CVuredaruzazView::CVuredaruzazView(CICOperatorListDocument* document, QWidget* parent)
    : CICGridView(parent), m_pDocument(document)
{
}

void CVuredaruzazView::OnInitialUpdate()
{
    SetBlockCopyService(m_pDocument->GetEnvironment());
    CICGridView::OnInitialUpdate();
    const CICViewSettings& s = CICViewSettings::Current();
    m_pGrid->SetCuttedRowColour(s.cutRowColour);
    SetDataSet(m_pDocument->GetAlgorithm());
    PaintMarker(m_nCursorRow, s.operatorColour);
}

QRect CVuredaruzazView::GridRect() const
{
    // A strip for the hint line below the grid.
    const int rowHeight = m_pGrid != nullptr && m_pGrid->GetRowCount() > 0 ? m_pGrid->GetRowHeight(0) : 20;
    return QRect(0, 0, width(), std::max(0, height() - 2 * rowHeight - 1));
}

void CVuredaruzazView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect grid = GridRect();
    const QRect hint(0, grid.bottom() + 1, width() - 1, height() - grid.height() - 2);
    painter.fillRect(rect(), palette().window());
    painter.drawRect(hint);
    painter.drawText(hint.adjusted(5, 1, 0, 0), Qt::TextWordWrap, m_pDocument->GetCursorHint());
}

void CVuredaruzazView::PaintMarker(int row, uint32_t colour)
{
    if (m_pGrid == nullptr || row < 0)
        return;
    const int gridRow = row + m_pGrid->GetFixedRowCount();
    if (gridRow >= m_pGrid->GetRowCount())
        return;
    m_pGrid->SetItemBkColour(gridRow, 0, colour);
    m_pGrid->RedrawCell(gridRow, 0);
}

uint32_t CVuredaruzazView::GetMarkerColour(int row) const
{
    return m_pGrid->GetItemBkColour(row + m_pGrid->GetFixedRowCount(), 0);
}

int CVuredaruzazView::OnMessage(unsigned message, int wParam, int lParam)
{
    // While a whole algorithm runs nothing repaints; the run ends with one 1034.
    if (m_pDocument->IsRunning())
        return 0;
    const uint32_t colour = CICViewSettings::Current().operatorColour;
    switch (message) {
    case WM_LIST_CURSOR_MOVED:
        OnCursorMoved(wParam, lParam);
        break;
    case WM_LIST_ALGORITHM_CHANGED:
        OnAlgorithmChanged();
        break;
    case WM_LIST_BEFORE_ROW_WRITE:
        PaintMarker(m_nCursorRow, CLR_NONE_SET);
        break;
    case WM_LIST_AFTER_ROW_WRITE:
        PaintMarker(m_nCursorRow, colour);
        break;
    default:
        break;
    }
    return 0;
}

void CVuredaruzazView::OnCursorMoved(int wParam, int n)
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr)
        return;
    const int count = set->GetNumRecords();
    if (m_nCursorRow >= count)
        m_nCursorRow = count - 1;
    // Executed rows above the cursor cannot be edited in the grid.
    for (int row = std::max(0, m_nCursorRow); row < n && row < count; ++row)
        m_pGrid->SetReadOnlyRow(row, true);
    for (int row = std::max(0, n); row <= m_nCursorRow && row < count; ++row)
        m_pGrid->SetReadOnlyRow(row, false);
    const uint32_t colour = CICViewSettings::Current().operatorColour;
    if (wParam != 0) {
        PaintMarker(m_nCursorRow + 1, CLR_NONE_SET);
        PaintMarker(n, colour);
    }
    if (n != m_nCursorRow) {
        PaintMarker(m_nCursorRow, CLR_NONE_SET);
        m_nCursorRow = n;
        PaintMarker(n, colour);
        const int gridRow = n + m_pGrid->GetFixedRowCount();
        if (gridRow < m_pGrid->GetRowCount() && !m_pGrid->IsCellFullVisible(gridRow, 0))
            m_pGrid->EnsureVisible(gridRow, 0);
    }
    update();
    ClearBlock();
}

void CVuredaruzazView::OnAlgorithmChanged()
{
    CICDataSet* algorithm = m_pDocument->GetAlgorithm();
    if (GetDataSet() != algorithm)
        SetDataSet(algorithm);
    PaintMarker(m_nCursorRow, 0x0000FF);
}

bool CVuredaruzazView::IsCommandEnabled(unsigned id) const
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr)
        return false;
    switch (id) {
    case ID_ROW_INSERT:
    case ID_ROW_DELETE:
        // No insert or delete among the executed rows.
        return set->GetCurRecord() >= m_nCursorRow && CICGridView::IsCommandEnabled(id);
    case ID_BLOCK_CUT:
        return IsBlockMarked() && set->GetCopyRowStart() >= m_pDocument->GetAlgorithmCursor();
    default:
        return CICGridView::IsCommandEnabled(id);
    }
}

bool CVuredaruzazView::OnCommand(unsigned id)
{
    if (!IsCommandEnabled(id))
        return false;
    CICDataSet* set = GetDataSet();
    switch (id) {
    case ID_RUN_TO_CURSOR:
        setFocus();
        m_pGrid->SetRedraw(false);
        try {
            m_pDocument->GoToLine(set->GetCurRecord(), m_bShift ? 1 : 0);
        } catch (...) {
            m_pGrid->SetRedraw(true);
            throw;
        }
        m_pGrid->SetRedraw(true);
        return true;
    case ID_RUN_AGAIN_TO_CURSOR:
        m_pGrid->SetRedraw(false);
        try {
            m_pDocument->RunToLine(set->GetCurRecord());
        } catch (...) {
            m_pGrid->SetRedraw(true);
            throw;
        }
        m_pGrid->SetRedraw(true);
        return true;
    case ID_EDIT_OPERATOR:
        EditOperator(m_bShift);
        return true;
    case ID_ROW_NORMALISE:
        CICGridView::OnCommand(id);
        RecolourRow(set->GetCurRecord());
        return true;
    default:
        return CICGridView::OnCommand(id);
    }
}

bool CVuredaruzazView::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    m_bShift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (key == Qt::Key_F7) {
        OnCommand(ctrl ? ID_RUN_AGAIN_TO_CURSOR : ID_RUN_TO_CURSOR);
        return true;
    }
    if (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        OnCommand(ID_EDIT_OPERATOR);
        return true;
    }
    if (key == Qt::Key_F1) {
        CICDataSet* set = GetDataSet();
        if (set != nullptr)
            m_pDocument->ShowHelp(GetHelpContext(set->GetCurRecord()));
        return true;
    }
    return CICGridView::HandleKey(key, modifiers);
}

unsigned CVuredaruzazView::GetHelpContext(int row) const
{
    const int id = row >= 0 ? m_pDocument->GetOperatorId(row) : 0;
    return id != 0 ? unsigned(id + 1) : HELP_NO_OPERATOR;
}

void CVuredaruzazView::EditOperator(bool shift)
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr || set->GetCurRecord() < 0)
        return;
    const int row = set->GetCurRecord();
    const int id = m_pDocument->GetOperatorId(row);
    if (id == OPERATOR_MODULE && set->CanEditRecord(row)) {
        const QString operand = m_pDocument->GetOperand(row);
        if (shift && !operand.trimmed().isEmpty()) {
            // Open the module's own file, next to this document.
            QStringList items;
            SplitText(operand, items, QStringLiteral(" "), QStringLiteral("\""));
            if (!items.isEmpty())
                m_pDocument->OpenAlgorithm(m_pDocument->ResolveModulePath(items.front()));
            return;
        }
        if (!m_pDocument->HasMaster())
            m_pDocument->StartModuleMaster(row);
        return;
    }
    m_pDocument->EditOperatorRow(row, row == m_pDocument->GetAlgorithmCursor() ? 1 : 0);
}
