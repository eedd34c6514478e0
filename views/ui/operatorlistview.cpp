/*
 * Shows an algorithm as a grid of operator rows with a coloured marker on the row where execution
 * stands. The document holds the algorithm and its cursor and runs it; the view turns keys, menu
 * commands and clicks into calls on the document and hears of progress through OnMessage.
 * m_nCursorRow is the view's own copy of the cursor, and the rows above it are read-only; after
 * the start, OnCursorMoved moves marker and locks together. Editing goes through EditOperator,
 * which picks the editor by operator id. Data set rows count from 0, while grid rows come after
 * the fixed header.
 */
#include "views/ui/operatorlistview.h"

#include "geometry/textfunctions.h"
#include "output/dxfreader.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/scrollview.h"
#include "views/ui/viewsettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

// Puts the operator id into field 1 of a new row, so a set with fewer than two fields is left
// alone. A row at or past the end is appended: with 5 records, row 5 becomes the last. The current
// record moves to the new row, and callers that care must put it back.
void CICOperatorListDocument::InsertOperatorRow(int row, int operatorId)
{
    CICDataSet* set = GetAlgorithm();
    if (set == nullptr || set->GetNumFields() < 2)
        return;
    if (row >= set->GetNumRecords()) {
        set->Append();
    } else {
        // Insert works at the current record, so the place has to be made current first.
        set->GotoRecord(row);
        set->Insert();
    }
    set->GetField(1)->SetAsInteger(operatorId);
    set->Post();
}

// The document is dereferenced at once, so it may not be null, and it must outlive the view.
CVuredaruzazView::CVuredaruzazView(CICOperatorListDocument* document, QWidget* parent)
    : CICGridView(*document->GetEnvironment(), parent), m_pDocument(document)
{
}

void CVuredaruzazView::OnInitialUpdate()
{
    CICGridView::OnInitialUpdate();
    ApplyViewSettings();
    const CICViewSettings& s = CICViewSettings::Current();
    m_pGrid->SetPopupMenuID(IDR_OPERATOR_LIST_MENU);
    m_pGrid->SetMouseClickNotify(true);
    // This method may run more than once; a second connection would handle every click twice.
    if (!m_bNotifyConnected) {
        // The notification carries no modifiers, so Shift is read at the moment it arrives.
        connect(m_pGrid, &CGridCtrl::gridNotify, this, [this](int code, int row, int col) {
            OnGridNotify(code, row, col, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        });
        m_bNotifyConnected = true;
    }
    SetDataSet(m_pDocument->GetAlgorithm());
    // A list opened while the algorithm stands further on shows where it
    // stands: the marker on the cursor row, the rows above it executed.
    CICDataSet* set = GetDataSet();
    const int count = set != nullptr ? set->GetNumRecords() : 0;
    // A cursor past the last row is held on the last one: with 4 rows, 4 becomes 3. The inner max
    // keeps the upper bound at 0 for an empty list, since clamp needs its bounds in order.
    m_nCursorRow = std::clamp(m_pDocument->GetAlgorithmCursor(), 0, std::max(0, count - 1));
    // Locking rows can move the current record, so the user's row is noted here and made current
    // again after the loop.
    const int current = set != nullptr ? set->GetCurRecord() : -1;
    for (int row = 0; row < m_nCursorRow; ++row)
        m_pGrid->SetReadOnlyRow(row, true);
    if (current >= 0 && current < count)
        set->GotoRecord(current);
    PaintMarker(m_nCursorRow, s.operatorColour);
}

// Leaves two row heights and one pixel: at height 400 with rows of 20 the grid gets 359. Until the
// grid has rows, 20 stands in for the row height, and a very low window gives height 0, not a
// negative one.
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
    // QRect::bottom() is the last line inside the rectangle, so a grid 359 high ends at 358 and
    // the hint starts at 359.
    const QRect hint(0, grid.bottom() + 1, width() - 1, height() - grid.height() - 2);
    painter.fillRect(rect(), palette().window());
    painter.drawRect(hint);
    painter.drawText(hint.adjusted(5, 1, 0, 0), Qt::TextWordWrap, m_pDocument->GetCursorHint());
}

// Takes a data set row and adds the grid's fixed rows. Rows that do not exist are skipped
// silently, which lets callers pass a neighbour such as the row after the cursor without testing
// it. CLR_NONE_SET takes the marker away.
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

// Unlike PaintMarker this tests nothing: the grid must exist and the row must be in it.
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
    // The marker comes off its row for the time of the write and is put back by the message that
    // follows it.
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

// Brings locks, marker and scroll position to the new cursor n. Going from 2 to 5 locks rows 2, 3
// and 4; going back from 5 to 2 unlocks rows 2 to 5. Only one of the two loops has rows to cover
// when the cursor moves forward.
void CVuredaruzazView::OnCursorMoved(int wParam, int n)
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr)
        return;
    const int count = set->GetNumRecords();
    // Rows may have been removed since the last move. With an empty set this gives -1, which is
    // why the loops start from max(0, ...).
    if (m_nCursorRow >= count)
        m_nCursorRow = count - 1;
    // Executed rows above the cursor cannot be edited in the grid.
    for (int row = std::max(0, m_nCursorRow); row < n && row < count; ++row)
        m_pGrid->SetReadOnlyRow(row, true);
    // The grid reads a row back through the current record: the user's
    // row becomes current again.
    const int current = set->GetCurRecord();
    for (int row = std::max(0, n); row <= m_nCursorRow && row < count; ++row)
        m_pGrid->SetReadOnlyRow(row, false);
    if (current >= 0 && current < count)
        set->GotoRecord(current);
    const uint32_t colour = CICViewSettings::Current().operatorColour;
    // A non-zero wParam repaints the marker even if the cursor stays on its row, which the test
    // below would skip. Clearing comes first, because n may be the very row after the old cursor.
    if (wParam != 0) {
        PaintMarker(m_nCursorRow + 1, CLR_NONE_SET);
        PaintMarker(n, colour);
    }
    if (n != m_nCursorRow) {
        // The old row is cleared while m_nCursorRow still names it; stored earlier, the new value
        // would leave the old marker behind.
        PaintMarker(m_nCursorRow, CLR_NONE_SET);
        m_nCursorRow = n;
        PaintMarker(n, colour);
        const int gridRow = n + m_pGrid->GetFixedRowCount();
        // Scrolls only when the row is not fully in view, so the list does not jump at every step.
        if (gridRow < m_pGrid->GetRowCount() && !m_pGrid->IsCellFullVisible(gridRow, 0))
            m_pGrid->EnsureVisible(gridRow, 0);
    }
    // Repaints the hint below the grid, whose text goes with the cursor.
    update();
    ClearBlock();
}

// OnInitialUpdate calls this before it attaches the data set, hence the test for a set further
// down. The marker is repainted only where the row still has one, so a marker taken off for a
// write is not brought back early.
void CVuredaruzazView::ApplyViewSettings()
{
    if (m_pGrid == nullptr)
        return;
    const CICViewSettings& s = CICViewSettings::Current();
    m_pGrid->SetCuttedRowColour(s.cutRowColour);
    // A negative setting is passed on as 0.
    m_pGrid->SetMaxRowHeight(std::max(0, s.maxRowHeight));
    m_pGrid->ExpandFloatColumnsToFit();
    m_pGrid->AutoSizeRows();
    // The marker takes the "Оператор" colour as it stands now.
    if (GetDataSet() != nullptr && m_nCursorRow < GetDataSet()->GetNumRecords()
        && GetMarkerColour(m_nCursorRow) != CLR_NONE_SET)
        PaintMarker(m_nCursorRow, s.operatorColour);
    m_pGrid->update();
}

// Catches up with the document in one call. The set is attached again only if it is a different
// one, and the cursor is applied after that, since the locks belong to the rows of the new set.
void CVuredaruzazView::FollowAlgorithm()
{
    CICDataSet* algorithm = m_pDocument->GetAlgorithm();
    if (GetDataSet() != algorithm)
        SetDataSet(algorithm);
    OnCursorMoved(0, m_pDocument->GetAlgorithmCursor());
    // The marker in the "Оператор" colour, also where it stood already.
    PaintMarker(m_nCursorRow, CICViewSettings::Current().operatorColour);
}

// The marker stays on its row but takes a fixed red instead of the colour from the settings, until
// it is next painted in that colour, as FollowAlgorithm does.
void CVuredaruzazView::OnAlgorithmChanged()
{
    CICDataSet* algorithm = m_pDocument->GetAlgorithm();
    if (GetDataSet() != algorithm)
        SetDataSet(algorithm);
    PaintMarker(m_nCursorRow, 0x0000FF);
}

// Without a data set nothing is enabled, and OnCommand and the key handling rely on that when they
// use the set without testing it.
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
    // Testing the first row is enough, as the rest of the block lies below it: with the cursor at
    // 4, a block starting at row 3 is refused.
    case ID_BLOCK_CUT:
        return IsBlockMarked() && set->GetCopyRowStart() >= m_pDocument->GetAlgorithmCursor();
    case ID_REMOVE_MISSING_OPERANDS:
        return m_pDocument->CanRemoveMissingOperands();
    case ID_INSERT_BRACKETS:
        return IsBlockMarked() && set->GetCopyRowStart() >= m_pDocument->GetAlgorithmCursor();
    case ID_RUN_TO_CURSOR:
    case ID_RUN_AGAIN_TO_CURSOR:
    case ID_EDIT_OPERATOR:
    case ID_REDRAW:
    case ID_PALETTE_ALL:
    case ID_PALETTE_POINTS:
    case ID_PALETTE_LINES:
    case ID_PALETTE_GRAPHIC:
    case ID_PALETTE_PIECES:
    case ID_PALETTE_STRUCTURE:
        return true;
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
    case ID_RUN_AGAIN_TO_CURSOR:
        RunTo(id == ID_RUN_AGAIN_TO_CURSOR, ShiftOfEvent());
        return true;
    case ID_REDRAW:
        Redraw();
        return true;
    case ID_REMOVE_MISSING_OPERANDS:
        m_pDocument->RemoveMissingOperands();
        return true;
    case ID_INSERT_BRACKETS: {
        // Read before ClearBlock drops the block. For rows 3 to 5 the closing bracket goes in at 6
        // and the opening one at 3, so the block ends up in 4 to 6 between brackets at 3 and 7. A
        // focus on row 4 moves to 5, and one on row 6 moves to 8.
        const int start = set->GetCopyRowStart(), end = set->GetCopyRowEnd();
        const int current = set->GetCurRecord();
        ClearBlock();
        // The closing row first, so the block start keeps its index; one
        // undo takes both rows back.
        AsOneUndoStep([&] {
            m_pDocument->InsertOperatorRow(end + 1, OPERATOR_CLOSE_BRACKET);
            m_pDocument->InsertOperatorRow(start, OPERATOR_OPEN_BRACKET);
        });
        // The focus goes back to the row it was on, which the new rows moved.
        const int kept = current < 0 ? -1 : current + (current >= start ? 1 : 0) + (current > end ? 1 : 0);
        if (CICViewSettings::Current().showBrackets)
            m_pDocument->RecomputeBracketLevels();
        RefreshFolders(kept);
        return true;
    }
    case ID_PALETTE_ALL:
    case ID_PALETTE_POINTS:
    case ID_PALETTE_LINES:
    case ID_PALETTE_GRAPHIC:
    case ID_PALETTE_PIECES:
    case ID_PALETTE_STRUCTURE: {
        // Picked by the distance from ID_PALETTE_ALL, so the six ids must follow one another in
        // the order of the cases above.
        static const int filters[] = {0, 1, 2, 4, 8, 32};
        m_pDocument->ShowOperatorPalette(filters[id - ID_PALETTE_ALL]);
        return true;
    }
    case ID_EDIT_OPERATOR:
        EditOperator(ShiftOfEvent());
        return true;
    case ID_ROW_NORMALISE:
        CICGridView::OnCommand(id);
        // The row is coloured again once the base class has changed it.
        RecolourRow(set->GetCurRecord());
        return true;
    default:
        return CICGridView::OnCommand(id);
    }
}

// F7 and Ctrl+Enter are reported as handled even when their command is disabled, so they never
// fall through to the base grid's keys. Shift and Ctrl come from the arguments here, not from
// ShiftOfEvent.
bool CVuredaruzazView::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (key == Qt::Key_F7) {
        const unsigned id = ctrl ? ID_RUN_AGAIN_TO_CURSOR : ID_RUN_TO_CURSOR;
        if (IsCommandEnabled(id))
            RunTo(ctrl, shift);
        return true;
    }
    if (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (IsCommandEnabled(ID_EDIT_OPERATOR))
            EditOperator(shift);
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

bool CVuredaruzazView::ShiftOfEvent()
{
    // The modifiers of the input event being handled (the key, or the click
    // on a menu entry), not of some earlier key.
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

// Runs to the current record: with again through RunToLine, otherwise through GoToLine, which also
// gets the Shift state and may be followed by editing that row. The data set is not tested, so
// callers must have asked IsCommandEnabled.
void CVuredaruzazView::RunTo(bool again, bool shift)
{
    CICDataSet* set = GetDataSet();
    if (!again)
        setFocus();
    m_pGrid->SetRedraw(false);
    try {
        if (again) {
            m_pDocument->RunToLine(set->GetCurRecord());
        } else {
            m_pDocument->GoToLine(set->GetCurRecord(), shift ? 1 : 0);
            if (CICViewSettings::Current().tableEditAfterF7)
                EditOperator(false);
        }
    } catch (...) {
        // Switched on again before the exception leaves, or the grid would stay frozen.
        m_pGrid->SetRedraw(true);
        throw;
    }
    m_pGrid->SetRedraw(true);
}

void CVuredaruzazView::Redraw()
{
    if (CICViewSettings::Current().showBrackets) {
        CICDataSet* set = GetDataSet();
        // Noted here and restored after the recompute and the grid refresh, so the user's row
        // stays current.
        const int current = set->GetCurRecord();
        m_pDocument->RecomputeBracketLevels();
        m_pGrid->UpdateDataSetInfo();
        if (current >= 0 && current < set->GetNumRecords())
            set->GotoRecord(current);
        RecolourRows();
    }
    // The drafts are redrawn whether or not brackets are shown.
    m_pDocument->InvalidateDraftViews();
}

std::vector<unsigned> CVuredaruzazView::ContextMenuCommands() const
{
    return {ID_ROW_INSERT,   ID_ROW_DELETE, ID_ROW_APPEND, ID_ROW_COMMENT, ID_EDIT_OPERATOR, ID_ROW_UP,
            ID_ROW_DOWN,     ID_ROW_NORMALISE, ID_REMOVE_MISSING_OPERANDS, ID_ROW_SELECT, ID_BLOCK_START,
            ID_BLOCK_END,    ID_BLOCK_COPY, ID_BLOCK_PASTE, ID_BLOCK_CUT, ID_BLOCK_COMMENT, ID_INSERT_BRACKETS};
}

void CVuredaruzazView::AddFindColumns()
{
    GetFindDialog()->AddSearchColumn(1);
    GetFindDialog()->AddSearchColumn(2);
}

// Replacing is offered for column 2 only; column 1 can be searched but not rewritten this way.
void CVuredaruzazView::AddReplaceColumns()
{
    GetReplaceDialog()->AddSearchColumn(2);
}

void CVuredaruzazView::OnGridNotify(int code, int gridRow, int gridCol, bool shift)
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr)
        return;
    const CICViewSettings& s = CICViewSettings::Current();
    // Row 0 of the grid is the header, so a click on it gives -1 and the branches below have to
    // turn that away.
    const int record = gridRow - 1;
    switch (code) {
    case GRID_DOUBLE_CLICK: {
        // A double click does nothing when both kinds of table editing are off. With Shift it is
        // ignored too, since Shift and click serve identification.
        if (!(s.tableEditOperators || s.tableEditOperands) || shift)
            return;
        if (record < 0 || record >= set->GetNumRecords() || set->GetIsComment(record))
            return;
        // The row numbers take a column of their own when shown: operator and operand are then
        // columns 2 and 3, otherwise 1 and 2.
        const int operatorColumn = s.showRowNumbers ? 2 : 1;
        if (s.showRowNumbers && gridCol == 1 && m_pDocument->IsIdentificationMode()) {
            // A row without an operator has nothing to identify and only causes a redraw.
            if (m_pDocument->GetOperatorId(record) == 0)
                Redraw();
            else
                m_pDocument->IdentifyRow(record);
        }
        if (gridCol == operatorColumn && s.tableEditOperators) {
            EditOperator(false);
        } else if (gridCol == operatorColumn + 1 && s.tableEditOperands) {
            // A DXF import row gets the operand table here, not the check.
            m_bOperandTableEdit = 1;
            // The flag must hold for this one call only and is cleared on both ways out. Left set,
            // the next ordinary edit of a DXF row would skip CheckDxfRow.
            try {
                EditOperator(false);
            } catch (...) {
                m_bOperandTableEdit = 0;
                throw;
            }
            m_bOperandTableEdit = 0;
        }
        return;
    }
    case GRID_LBUTTON_UP:
        if (shift && m_pDocument->IsIdentificationMode() && record >= 0)
            m_pDocument->IdentifyRow(record);
        return;
    case -101:
        // gridRow already counts from one because of the header, so it is shown unchanged.
        m_pDocument->SetRowStatusText(QStringLiteral("%1 %2").arg(kv::LoadStr(IDS_ROW_TEXT)).arg(gridRow));
        return;
    case GRID_ROW_HEIGHT_CHANGED:
        RecolourRow(set->GetCurRecord());
        return;
    default:
        return;
    }
}

// False tells the event filter that the text was not used and that the grid may have the key.
bool CVuredaruzazView::OnChar(const QString& text)
{
    // Typing in the list feeds the running master's command line.
    if (!m_pDocument->HasMaster() || text.isEmpty())
        return false;
    m_pDocument->PassCharToInputLine(text);
    return true;
}

bool CVuredaruzazView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pGrid) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl and Alt combinations are left to the shortcuts. Shift is not excluded, as it
            // belongs to typing capitals.
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (plain && !key->text().isEmpty() && key->text().front().isPrint() && OnChar(key->text()))
                return true;
            // The master keys follow the characters to the input line.
            if (m_pDocument->HasMaster() && CICScrollView::IsMasterKey(key)) {
                // Returning true afterwards keeps the key from the grid, which would otherwise act
                // on it as well.
                m_pDocument->PassKeyToInputLine(key->key(), key->modifiers());
                return true;
            }
        } else if (event->type() == QEvent::FocusOut
                   && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // The list's own menu leaves the row it was opened on named.
            m_pDocument->SetRowStatusText(kv::LoadStr(IDS_ROW_TEXT));
        }
    }
    return CICGridView::eventFilter(watched, event);
}

// Reads the DXF file named in the row, lists the sizes found in it and, if the user agrees, passes
// the row's items on as grading sizes. An empty operand, a failed read or a No ends it with the
// document unchanged.
void CVuredaruzazView::CheckDxfRow(int row)
{
    const QString text = m_pDocument->GetOperand(row).trimmed();
    if (text.isEmpty())
        return;
    // The file is the first word; a quoted one runs to the first blank
    // after its closing quote.
    int end = -1;
    if (text.startsWith(QLatin1Char('"'))) {
        // For "a b.dxf" in quotes followed by more words, the closing quote is at 8 and the next
        // blank at 9, so the blank inside the name does not cut it. Without a closing quote the
        // whole text is taken.
        const int close = text.indexOf(QLatin1Char('"'), 1);
        end = close < 0 ? -1 : text.indexOf(QLatin1Char(' '), close);
    } else {
        end = text.indexOf(QLatin1Char(' '));
    }
    QString name = end < 0 ? text : text.left(end);
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    CICDxf dxf;
    try {
        if (!dxf.ReadToShow(DxfRowFile(m_pDocument->GetImportPath(), name)))
            return;
    } catch (const CException& e) {
        // The error ends here as a message; the caller does not see it.
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        return;
    }
    if (!dxf.m_ruleTable.m_strSampleSize.isEmpty())
        kv::MessageBoxId(IDS_DXF_NORMS_FOUND);
    QStringList sizes;
    dxf.GetSizeList(sizes);
    QString question = kv::LoadStr(IDS_DXF_SIZES) + QLatin1Char('\n');
    for (const QString& size : sizes)
        question += size + QStringLiteral("  ");
    question += QLatin1Char('\n') + kv::LoadStr(IDS_DXF_ADD_SIZES);
    // No is the default button, so a hasty Enter adds nothing.
    if (kv::MessageBox(question, kv::MsgYesNo | kv::MsgIconQuestion | kv::MsgDefButton2) != kv::AnsYes)
        return;
    QStringList items;
    // Split afresh from the whole operand, because the name cut out above leaves out the words
    // after it.
    SplitText(m_pDocument->GetOperand(row), items, QStringLiteral(" "), QStringLiteral("\""));
    if (items.isEmpty())
        return;
    // The eighth item and those after it may be absent: value() then gives an empty string and
    // mid() an empty list.
    m_pDocument->AddGradingSizes(items.front(), items.value(7), items.mid(8));
}

// Drops the extension, makes the path relative to the algorithm folder and quotes it if it has
// blanks. With the folder "/alg/", the path "/alg/sub/m.cnstr" becomes "\sub\m": the leading
// separator stays. A path outside the folder keeps its full form.
QString CVuredaruzazView::ModuleNameFromPath(const QString& path, const QString& algorithmPath)
{
    QString name = path;
    if (name.endsWith(QStringLiteral(".cnstr"), Qt::CaseInsensitive))
        name.chop(6);
    QString folder = algorithmPath;
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    // The character after the folder must be a separator; otherwise "/alg2/m" would pass for a
    // file inside "/alg".
    if (!folder.isEmpty() && name.startsWith(folder, Qt::CaseInsensitive) && name.size() > folder.size() &&
        (name[folder.size()] == QLatin1Char('/') || name[folder.size()] == QLatin1Char('\\'))) {
        name = name.mid(folder.size());
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    if (name.contains(QLatin1Char(' ')))
        name = QLatin1Char('"') + name + QLatin1Char('"');
    return name;
}

// Starts the master first, since everything after it is input to that master. With a blank operand
// the user picks the file; otherwise the first item is the module and the rest are its parameter
// values.
void CVuredaruzazView::CallModule(int row, const QString& operand)
{
    m_pDocument->StartModuleMaster(row);
    if (operand.trimmed().isEmpty()) {
        // Cancel leaves the master waiting for its module.
        QString path;
        if (m_pDocument->ChooseModuleFile(path))
            m_pDocument->PassInputToMaster(ModuleNameFromPath(path, m_pDocument->GetAlgorithmPath()));
        return;
    }
    QStringList items;
    SplitText(operand, items, QStringLiteral(" "), QStringLiteral("\""));
    if (items.isEmpty()) {
        // There is no name to pass on, so the master is ended rather than left waiting.
        m_pDocument->CancelMaster();
        return;
    }
    QString name = items.front();
    // Quoted so that a name with blanks goes to the master as one word.
    if (name.contains(QLatin1Char(' ')))
        name = QLatin1Char('"') + name + QLatin1Char('"');
    try {
        m_pDocument->SetModuleParamValues(items.front(), items.mid(1));
        m_pDocument->PassInputToMaster(name);
    } catch (...) {
        // A master left open after a failure would stop later edits of module rows, since
        // EditOperator calls this method only when none is running.
        m_pDocument->CancelMaster();
        throw;
    }
}

// The help page is the operator id plus one, so id 41 opens 42. A negative row or a row without an
// operator gets the general page.
unsigned CVuredaruzazView::GetHelpContext(int row) const
{
    const int id = row >= 0 ? m_pDocument->GetOperatorId(row) : 0;
    return id != 0 ? unsigned(id + 1) : HELP_NO_OPERATOR;
}

// Tries the special cases in turn and falls back to the operand table at the end. Each case that
// matches returns, so their order decides which editor opens.
void CVuredaruzazView::EditOperator(bool shift)
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr || set->GetCurRecord() < 0)
        return;
    const int row = set->GetCurRecord();
    const int id = m_pDocument->GetOperatorId(row);
    const int cursor = m_pDocument->GetAlgorithmCursor();
    // An empty row at the cursor has no operands to edit yet, so the basic operators are offered
    // instead.
    if (CICViewSettings::Current().tableEditOperators && row == cursor && id == 0) {
        m_pDocument->OnBasicOperators();
        return;
    }
    if (id == OPERATOR_BEZIER_CORRECTION) {
        m_pDocument->EditBezierCorrection();
        return;
    }
    // Rows that may not be edited only show their operand table.
    if (id == OPERATOR_PARAMS && set->CanEditRecord(row)) {
        m_pDocument->EditParamsRow(row);
        return;
    }
    // m_bOperandTableEdit is set while a double click on the operand column is handled and sends
    // the row past this check to the table below.
    if ((id == OPERATOR_DXF_IMPORT || id == OPERATOR_DXF_IMPORT_2) && !m_bOperandTableEdit &&
        set->CanEditRecord(row)) {
        CheckDxfRow(row);
        return;
    }
    if (id == OPERATOR_MODULE && set->CanEditRecord(row)) {
        const QString operand = m_pDocument->GetOperand(row);
        // Without an operand there is no file to open, so Shift is ignored and the call goes on as
        // an ordinary one.
        if (shift && !operand.trimmed().isEmpty()) {
            // Open the module's own file, next to this document.
            QStringList items;
            SplitText(operand, items, QStringLiteral(" "), QStringLiteral("\""));
            if (!items.isEmpty())
                m_pDocument->OpenAlgorithm(m_pDocument->ResolveModulePath(items.front()));
            return;
        }
        // A running master is not disturbed: the command then does nothing.
        if (!m_pDocument->HasMaster())
            CallModule(row, operand);
        return;
    }
    // The second argument is 1 only for the row at the cursor, the next one to be executed.
    m_pDocument->EditOperatorRow(row, row == cursor ? 1 : 0);
}
