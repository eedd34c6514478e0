// Focus cell, keyboard, in-place editing, notifications, mouse and
// selection, and the extensions the data-bound grid uses.

#include "tabulon/grid/gridctrl.h"

#include "tabulon/grid/inplaceedit.h"
#include "tabulon/grid/titletip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <utility>

namespace {

// Turns key presses, mouse events and timer ticks into focus moves, selections, resizes and
// in-place edits. Key events become virtual key codes for OnKeyDown and characters for OnChar;
// mouse events become points for the button and move handlers, which share m_MouseMode from press
// to release. While m_pInPlace is set an editor is open; it reports to OnInPlaceNotify, which
// stores the text and may carry the edit on to the next cell. Listeners hear of begins, ends,
// focus changes and clicks through SendMessageToParent. OnKeyDown and TakeFocus end an open edit
// before the focus cell moves, so the text goes to the cell it was typed in.
constexpr int kAutoScrollTimer = 513;

} // namespace

// Several Qt keys can share one code, so some detail is lost: Key_Backtab gives VK_TAB, and the
// caller has to add Shift itself. 0 means the key has no code here and can act only through its
// text.
unsigned VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    default:
        // Qt's letter keys have the values of the capital letters, with or without Shift: Key_C is
        // 67, which is 'C'. Digits and punctuation give 0 and reach the cell as text.
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            return unsigned(qtKey);   // 'A'..'Z'
        return 0;
    }
}

// ---------------------------------------------------------------- notifications

int CGridCtrl::SendMessageToParent(int row, int col, int code)
{
    // The begin hook runs before the listeners hear of the edit, the end hook after them, and
    // editStored comes last of all.
    if (code == GVN_BEGINLABELEDIT)
        OnStartEdit(row, col);
    emit gridNotify(code, row, col);
    if (code == GVN_ENDLABELEDIT) {
        OnEndEdit(row, col);
        emit editStored(row, col);
    }
    // The result is the same for every code, so a listener cannot refuse an edit or a focus change
    // this way.
    return 0;
}

// ---------------------------------------------------------------- focus

CCellID CGridCtrl::SetFocusCell(const CCellID& cell, bool redraw)
{
    // Setting the same cell again sends no notification and runs no hook. Callers that need those
    // even for the same cell first set the focus to (-1, -1).
    if (cell == m_idCurrentCell)
        return m_idCurrentCell;
    // The member changes before anything is sent, so a listener to GVN_SELCHANGING gets the old
    // cell as its arguments but already finds the new one in m_idCurrentCell.
    const CCellID old = m_idCurrentCell;
    m_idCurrentCell = cell;
    if (IsValid(old)) {
        SendMessageToParent(old.row, old.col, GVN_SELCHANGING);
        SetItemState(old.row, old.col, GetItemState(old.row, old.col) & ~GVIS_FOCUSED);
        if (redraw) {
            RedrawCell(old);
            // The headings are redrawn just where the focus left them: a move from (3, 2) to (5,
            // 2) redraws the row headings of rows 3 and 5 and no column caption.
            if (old.col != cell.col)
                for (int row = 0; row < m_nFixedRows; ++row)
                    RedrawCell(row, old.col);
            if (old.row != cell.row)
                for (int col = 0; col < m_nFixedCols; ++col)
                    RedrawCell(old.row, col);
        }
    }
    // An invalid cell takes the focus away: the old cell loses its mark, but neither
    // GVN_SELCHANGED nor the hook follows.
    if (IsValid(cell)) {
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_FOCUSED);
        if (redraw) {
            RedrawCell(cell);
            if (old.col != cell.col)
                for (int row = 0; row < m_nFixedRows; ++row)
                    RedrawCell(row, cell.col);
            if (old.row != cell.row)
                for (int col = 0; col < m_nFixedCols; ++col)
                    RedrawCell(cell.row, col);
        }
        SendMessageToParent(cell.row, cell.col, GVN_SELCHANGED);
        AfterSetFocusCell();
    }
    return old;
}

// Holds two levels of the modified mark. With row and col both above 0 it works on one cell,
// otherwise on the grid's own flag. Marking a cell marks the grid too, while clearing a cell
// leaves the grid's flag as it was. Clearing the grid's flag clears the cells as well.
void CGridCtrl::SetModified(bool modified, int row, int col)
{
    if (row > 0 && col > 0) {
        CGridCell* cell = GetCell(row, col);
        if (modified) {
            // A place without a cell object has nowhere to keep the mark, but the grid still
            // counts as modified.
            if (cell != nullptr)
                cell->state |= GVIS_MODIFIED;
            m_bModified = true;
            m_bCellsMarked = true;
        } else if (cell != nullptr) {
            cell->state &= ~GVIS_MODIFIED;
        }
    } else {
        m_bModified = modified;
    }
    // Only a grid that may hold marked cells is walked.
    if (!m_bModified && m_bCellsMarked) {
        for (GridRow& data : m_RowData)
            for (auto& cell : data)
                if (cell)
                    cell->state &= ~GVIS_MODIFIED;
        m_bCellsMarked = false;
    }
}

bool CGridCtrl::GetModified(int row, int col) const
{
    // The same split as in SetModified: a row or column of 0 or less asks about the whole grid.
    if (row > 0 && col > 0)
        return (GetItemState(row, col) & GVIS_MODIFIED) != 0;
    return m_bModified;
}

// EndEdit is found by name, so an editor class must declare it as a slot or as invokable. The
// direct connection runs it before this function returns, which lets callers move the focus cell
// straight afterwards.
void CGridCtrl::EndInPlaceEdit()
{
    if (m_pInPlace)
        QMetaObject::invokeMethod(m_pInPlace.data(), "EndEdit", Qt::DirectConnection);
}

void CGridCtrl::KeepFocusFromCancel()
{
    auto* dialog = qobject_cast<QDialog*>(window());
    if (dialog == nullptr)
        return;
    // A click that moved the focus to Cancel would end the edit into the
    // record before Cancel is known: Cancel takes the focus from the
    // keyboard only.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // Cancel is known by its object name or by its reject role in a button box, so hand-laid
        // dialogs and standard boxes are both covered.
        const auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
        const bool cancel = button->objectName() == QLatin1String("2")
            || (box != nullptr && box->buttonRole(button) == QDialogButtonBox::RejectRole);
        if (cancel && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocusPolicy(Qt::TabFocus);
    }
}

bool CGridCtrl::ClosedByCancel() const
{
    // The result is set before the dialog hides, and the editor loses the
    // focus only while or after it hides; a dialog merely left for another
    // window is not hidden.
    const auto* dialog = qobject_cast<const QDialog*>(window());
    // Rejected is also the result of a dialog that is still open, so the result alone proves
    // nothing; together with the hidden state it does.
    return dialog != nullptr && dialog->isHidden() && dialog->result() == QDialog::Rejected;
}

// The edit ends explicitly before the focus is asked for, so its outcome does not hang on how the
// editor takes a loss of focus.
void CGridCtrl::TakeFocus()
{
    EndInPlaceEdit();
    setFocus(Qt::OtherFocusReason);
}

// Returning false makes Qt hand the Tab key to keyPressEvent, where OnKeyDown moves the focus
// cell. Returning the base result lets Qt go to the next widget.
bool CGridCtrl::focusNextPrevChild(bool next)
{
    // Tab stays in the grid while it has a cell to move to; from the last
    // cell (Shift+Tab: the first) the window moves the focus on.
    if (m_bHandleTabKey && !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier) && TabMovesWithin(next))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Must agree with the VK_TAB case of OnKeyDown, or Tab would be kept in the grid with no cell to
// go to. With one fixed row and one fixed column, Shift+Tab from (2, 1) still has the end of row 1
// to go to, while from (1, 1) it leaves the grid.
bool CGridCtrl::TabMovesWithin(bool next) const
{
    const CCellID& cell = m_idCurrentCell;
    if (!IsValid(cell))
        return false;
    if (next)
        return cell.col < m_nCols - 1 || cell.row < m_nRows - 1;
    return cell.col > m_nFixedCols || (cell.col == m_nFixedCols && cell.row > m_nFixedRows);
}

// ---------------------------------------------------------------- keyboard

void CGridCtrl::keyPressEvent(QKeyEvent* event)
{
    m_pTitleTip->Hide();
    const unsigned key = VirtualKeyOf(event->key());
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // VirtualKeyOf folds Backtab into VK_TAB, so Shift is put back here; without it Shift+Tab
    // could move forwards.
    if (event->key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    // Space, Backspace and letters without Ctrl are characters and skip OnKeyDown. Tab, Return and
    // Esc go both ways: first here as keys, then to OnChar.
    if (key != 0 && key != VK_SPACE && key != VK_BACK && !(key >= 'A' && key <= 'Z' && !(modifiers & Qt::ControlModifier)))
        OnKeyDown(key, modifiers);
    else if (key >= 'A' && key <= 'Z' && (modifiers & Qt::ControlModifier))
        OnKeyDown(key, modifiers);
    // Read after OnKeyDown, so a character is meant for the cell that has the focus by then.
    // Delete is kept out below because some platforms give it the text 0x7F, which would open an
    // editor on the cell just emptied. Alt together with Ctrl still types, as that is how AltGr
    // arrives on Windows.
    const QString text = event->text();
    // Alt and the logo key make keys of the window (Alt+0, a menu letter),
    // never characters of a cell, even when the window takes no such key.
    const bool frameKey = (modifiers & (Qt::AltModifier | Qt::MetaModifier)) && !(modifiers & Qt::ControlModifier);
    // The space bar types a blank with Ctrl too, whatever the platform
    // makes of it: X11 gives Ctrl+Space the character 0, others none.
    if (!frameKey && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK || key == VK_SPACE))
        OnChar(key, modifiers);
    else if (!frameKey && !text.isEmpty() && key != VK_DELETE)
        OnChar(text.at(0).unicode(), modifiers);
    // The key is taken even if nothing used it, so Qt does not pass it on to the parent widget.
    event->accept();
}

// Works out the target in next and leaves the focus cell alone until the end, so that ending the
// edit, selecting and moving the focus happen once and in a fixed order. OnInPlaceNotify and
// OnTimer call it too, with key codes that did not come from a key press in the grid.
void CGridCtrl::OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers)
{
    if (!IsValid(m_idCurrentCell))
        return;
    CCellID next = m_idCurrentCell;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Ctrl+Up and Ctrl+Down scroll the view and leave the focus where it is; setting key to 0
    // keeps the second switch from moving it. Other keys go on, so Ctrl+Home acts like Home.
    if (ctrl) {
        switch (key) {
        case VK_UP: OnVScroll(SB_LINEUP); key = 0; break;
        case VK_DOWN: OnVScroll(SB_LINEDOWN); key = 0; break;
        case 'A': OnEditSelectAll(); break;
        case 'C': OnEditCopy(); break;
        case 'V': OnEditPaste(); break;
        case 'X': OnEditCut(); break;
        default: break;
        }
    }
    // With Tab, Shift gives the direction and does not stretch the selection, so the start cell
    // moves along even when Shift is down.
    bool changeStart = false;
    switch (key) {
    case VK_TAB:
        if (shift) {
            if (next.col > m_nFixedCols) {
                --next.col;
            } else if (next.col == m_nFixedCols && next.row > m_nFixedRows) {
                --next.row;
                next.col = m_nCols - 1;
            }
        } else {
            // At the end of a row Tab goes to the first cell of the next that is not fixed: with 5
            // columns, one of them fixed, (2, 4) is followed by (3, 1). In the last cell next
            // stays as it is and the function returns early.
            if (next.col < m_nCols - 1) {
                ++next.col;
            } else if (next.row < m_nRows - 1) {
                ++next.row;
                next.col = m_nFixedCols;
            }
        }
        changeStart = true;
        break;
    case VK_ESCAPE:
        // Esc goes to the editor as a key press, so that the editor can report VK_ESCAPE, for
        // which OnInPlaceNotify stores nothing. sendEvent delivers at once, which is why the event
        // may live on the stack.
        if (m_pInPlace) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
            QApplication::sendEvent(m_pInPlace.data(), &escape);
        }
        return;
    case VK_PRIOR: {
        // The focus moves by as many rows as the view really scrolled and so keeps its place on
        // the screen: if the top row goes from 21 to 11, focus row 25 becomes 15. If the view
        // could not scroll, the focus goes to the first row that is not fixed.
        const int top = GetTopleftNonFixedCell().row;
        OnVScroll(SB_PAGEUP);
        const int moved = top - GetTopleftNonFixedCell().row;
        next.row = moved > 0 ? std::max(m_nFixedRows, next.row - moved) : m_nFixedRows;
        break;
    }
    case VK_NEXT: {
        // The mirror of page up: a top row going from 11 to 21 takes focus row 15 to 25, but not
        // past the last row. With no scrolling left the last row is taken.
        const int top = GetTopleftNonFixedCell().row;
        OnVScroll(SB_PAGEDOWN);
        const int moved = GetTopleftNonFixedCell().row - top;
        next.row = moved > 0 ? std::min(m_nRows - 1, next.row + moved) : m_nRows - 1;
        break;
    }
    case VK_HOME: next.row = m_nFixedRows; break;
    case VK_END: next.row = m_nRows - 1; break;
    // Left and Up have limits of their own, which need not be the fixed columns and rows that
    // bound Tab and Home.
    case VK_LEFT: if (next.col > m_nArrowStopCol) --next.col; break;
    case VK_UP: if (next.row > m_nArrowStopRow) --next.row; break;
    case VK_RIGHT: if (next.col < m_nCols - 1) ++next.col; break;
    case VK_DOWN: if (next.row < m_nRows - 1) ++next.row; break;
    case VK_DELETE:
        // Emptying a cell is reported like a typed edit, with a begin and an end, so listeners
        // need no special case for Delete.
        if (IsCellEditable(m_idCurrentCell)) {
            // A copy, because a listener may move the focus cell between the notifications, and
            // the end must name the cell that the begin named.
            const CCellID cell = m_idCurrentCell;
            SendMessageToParent(cell.row, cell.col, GVN_BEGINLABELEDIT);
            SetItemText(cell.row, cell.col, QString());
            SetModified(true, cell.row, cell.col);
            SendMessageToParent(cell.row, cell.col, GVN_ENDLABELEDIT);
            RedrawCell(cell);
        }
        break;
    default:
        break;
    }
    if (next == m_idCurrentCell)
        return;
    // A key an editor passed on (a list has no use for Ctrl+Home) ends the
    // edit where it was before the focus leaves the cell.
    EndInPlaceEdit();
    BeforeSetFocusCell(next.row, next.col);
    // OnSelecting chooses by m_MouseMode, so the mode is borrowed for one call and put back.
    // During a mouse drag the mode is already in use and this block is skipped; OnTimer then does
    // the selecting itself.
    if (m_MouseMode == MOUSE_NOTHING) {
        m_PrevSelectedCellMap.clear();
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        // Without Shift the start follows the focus and one cell is selected, or one row in list
        // mode. With Shift it stays: from start (2, 2), Shift+Down selects (2, 2) and (3, 2).
        if (!shift || changeStart)
            m_SelectionStartCell = next;
        OnSelecting(next);
        m_MouseMode = MOUSE_NOTHING;
    }
    SetFocusCell(next, true);
    if (!IsCellFullVisible(next)) {
        EnsureVisible(next);
        viewport()->update();
    }
}

void CGridCtrl::OnChar(unsigned ch, Qt::KeyboardModifiers modifiers)
{
    // Listeners get the character first, including Esc and characters meant for a cell that cannot
    // be edited.
    if (m_bForwardChars)
        emit forwardedChar(ch);
    if (ch == VK_ESCAPE)
        return;
    // Typed characters 33 to 40 have the same numbers as the keys from VK_PRIOR to VK_DOWN: '%' is
    // 37, and so is VK_LEFT. The flag marks them as typed, or the editor would be opened as if
    // carried on by an arrow key. Tab opens an editor only where the grid does not use it to move.
    if (!(modifiers & Qt::ControlModifier) && m_MouseMode == MOUSE_NOTHING && (ch != VK_TAB || !m_bHandleTabKey))
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col,
                   ch > VK_SPACE && ch <= VK_DOWN ? ch | kTypedCharFlag : ch);
    // Here the column argument carries the character, not a column. Characters typed with Ctrl are
    // reported too.
    if (!IsCellEditable(m_idCurrentCell))
        SendMessageToParent(m_idCurrentCell.row, int(ch), GVN_CHAR_READONLY);
}

// ---------------------------------------------------------------- editing

void CGridCtrl::OnEditCell(int row, int col, unsigned firstChar)
{
    // Comes before the tests, since a cell scrolled out of view would fail IsCellVisible and never
    // open.
    EnsureVisible(row, col);
    QRect rect;
    if (!IsValid(row, col) || !IsCellEditable(row, col) || !IsCellVisible(row, col) || !GetCellRect(row, col, &rect))
        return;
    if (m_pInPlace)
        return;
    // The text, format and state are read after this call, so what the begin hook or a listener
    // changes in the cell is what the editor shows.
    SendMessageToParent(row, col, GVN_BEGINLABELEDIT);
    const CGridCell* cell = GetCell(row, col);
    if (cell == nullptr)
        return;
    const QString text = GetItemText(row, col);
    unsigned style = 0;
    if (cell->nFormat & DT_RIGHT)
        style = ES_RIGHT;
    else if (cell->nFormat & DT_CENTER)
        style = ES_CENTER;
    if (cell->state & GVIS_DROPDOWNLIST) {
        // Return just opens the list; it is not handed on as a first character.
        if (firstChar == VK_RETURN)
            firstChar = 0;
        m_pInPlace = new CInPlaceList(this, rect, style + CBS_DROPDOWN, IDC_INPLACE_CONTROL, row, col,
                                      GetItemList(row, col), text, firstChar);
    } else {
        CreateInPlaceEditControl(rect, style | (m_bMultiLine ? unsigned(ES_MULTILINE) : 0u), IDC_INPLACE_CONTROL, row, col,
                                 text, int(firstChar));
    }
    if (m_pInPlace)
        KeepFocusFromCancel();
}

// Opens the masked editor in place of the plain one. IsCellEditable is not asked here, so that
// decision is left to the caller, and the cell's text is not passed to the editor.
void CGridCtrl::EditMasked(int row, int col, unsigned firstChar)
{
    EnsureVisible(row, col);
    QRect rect;
    if (!IsValid(row, col) || !IsCellVisible(row, col) || !GetCellRect(row, col, &rect) || m_pInPlace)
        return;
    SendMessageToParent(row, col, GVN_BEGINLABELEDIT);
    // Tells OnInPlaceNotify to hand the result to OnMaskedText instead of OnEndEditCell. It has to
    // be set before an editor exists that could report.
    m_bMaskedEdit = true;
    m_pInPlace = new CInPlaceMasked(this, rect, IDC_INPLACE_CONTROL, row, col, firstChar);
    KeepFocusFromCancel();
}

void CGridCtrl::CreateInPlaceEditControl(const QRect& rect, unsigned style, unsigned id, int row, int col,
                                         const QString& text, int firstChar)
{
    // An edit carried on from the cell before by Tab, a Ctrl+arrow or a
    // page key keeps the text, or walking a column would empty it.
    const bool carried = firstChar == int(VK_TAB) || (firstChar >= int(VK_PRIOR) && firstChar <= int(VK_DOWN));
    // With m_bStartSelect a typed character replaces the old text: '5' typed on "12" opens an
    // empty editor that gets the 5. A click (passed as 1), Backspace, Return and a carried edit
    // keep "12", and it is selected below. Without m_bStartSelect the text is kept and nothing is
    // selected.
    QString start = text;
    if (m_bStartSelect && !text.isEmpty() && firstChar != 1 && firstChar != int(VK_BACK) && !carried
        && firstChar != int(VK_RETURN))
        start.clear();
    auto* edit = new CInPlaceEdit(this, rect, style, id, row, col, start, unsigned(firstChar));
    m_pInPlace = edit;
    if (m_bStartSelect && !text.isEmpty() && start == text)
        edit->SelectAll();
}

// Leaving the editor with the text unchanged neither marks the cell as modified nor stores
// anything.
void CGridCtrl::OnEndEditCell(int row, int col, const QString& text)
{
    if (GetItemText(row, col) != text) {
        SetModified(true, row, col);
        SetItemText(row, col, text);
    }
}

// The fields of item change their meaning with the code. For GVN_ENDLABELEDIT lParam is the key
// that ended the edit and szText the result; for GVN_EDIT_GROWN row holds the width wanted and col
// the height.
int CGridCtrl::OnInPlaceNotify(int code, const _GV_ITEM& item)
{
    switch (code) {
    case GVN_ENDLABELEDIT: {
        // Cleared first: OnEditCell refuses to open an editor while this is set, and the edit may
        // be carried on to another cell below.
        m_pInPlace = nullptr;
        // Reset as it is read, so that the next edit starts as a plain one unless EditMasked sets
        // the flag again.
        const bool masked = std::exchange(m_bMaskedEdit, false);
        const unsigned key = unsigned(item.lParam);
        // Esc leaves the cell as it was (an editor opened by typing over a
        // selected text never held the old text), and so does Cancel.
        const bool cancelled = ClosedByCancel();
        // An empty masked result is dropped and the cell keeps its value, whereas an empty plain
        // text is stored and empties the cell.
        if (key != VK_ESCAPE && !cancelled && masked && !item.szText.isEmpty())
            OnMaskedText(item.row, item.col, item.szText);
        else if (key != VK_ESCAPE && !cancelled && !masked)
            OnEndEditCell(item.row, item.col, item.szText);
        InvalidateCellRect(CCellID(item.row, item.col));
        // OnStartEdit has run for this cell, so OnEndEdit still follows it, but no listener is
        // told and editStored is not sent. After Esc, by contrast, the full end notification goes
        // out.
        if (cancelled) {
            OnEndEdit(item.row, item.col);
            return 0;
        }
        SendMessageToParent(item.row, item.col, GVN_ENDLABELEDIT);
        // The keys from VK_PRIOR to VK_DOWN are the page keys, End, Home and the arrows. Any other
        // key ends the edit for good.
        if (key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN)) {
            const int oldCol = m_idCurrentCell.col;
            // The Ctrl that made the editor let go does not scroll the grid.
            OnKeyDown(key, QGuiApplication::keyboardModifiers() & ~Qt::ControlModifier);
            // A move within the column keeps the caret's x and sets its y just inside the new
            // cell: with x at 140 and the cell's top at 60, the point is (140, 63). Otherwise (-1,
            // -1) stands for no stored point.
            QRect rect;
            // Tab stored no caret: one it carries on in the same cell (the
            // grid's last) has its caret after the text, so the keys typed
            // next follow the ones before.
            if (key != VK_TAB && m_idCurrentCell.col == oldCol && GetCellRect(m_idCurrentCell, &rect))
                m_LastCaretPoint = QPoint(m_LastCaretPoint.x(), rect.top() + 3);
            else
                m_LastCaretPoint = QPoint(-1, -1);
            // The key goes along as the first character, by which CreateInPlaceEditControl knows a
            // carried edit and keeps the text. A cell that cannot be edited stops the chain here.
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, key);
        }
        return 0;
    }
    case GVN_SELECT_LIST:
        CallSelectList(item.szText);
        return 0;
    case GVN_EDIT_GROWN: {
        bool changed = false;
        // Cells grow with their editor and are never made smaller here. A negative width or height
        // is left alone. The sizes changed are those of the focus cell's column and row.
        if (GetColumnWidth(m_idCurrentCell.col) >= 0 && GetColumnWidth(m_idCurrentCell.col) < item.row) {
            SetColumnWidth(m_idCurrentCell.col, item.row);
            changed = true;
        }
        if (GetRowHeight(m_idCurrentCell.row) >= 0 && GetRowHeight(m_idCurrentCell.row) < item.col) {
            SetRowHeight(m_idCurrentCell.row, item.col);
            changed = true;
        }
        if (changed) {
            viewport()->update();
            ResetScrollBars();
        }
        return 0;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- hooks and extensions

bool CGridCtrl::IsCellEditable(int row, int col) const
{
    // Both must agree: the switch for the whole grid and the cell's own read-only flag.
    return m_bEditable && (GetItemState(row, col) & GVIS_READONLY) == 0;
}

// Row and column are ignored, so all cells share one list here. The caller gets a reference to the
// grid's own list, and changes to it show in every cell that uses it.
QStringList& CGridCtrl::GetItemList(int, int)
{
    return m_arItemList;
}

// Bit 0 of the row's style is the cut mark; the other bits are kept. m_arRowStyles needs an entry
// for each row, since the index is checked against m_nRows alone.
void CGridCtrl::SetRowStyleCut(bool cut, int row)
{
    if (row < 0 || row >= m_nRows)
        return;
    if (cut)
        m_arRowStyles[size_t(row)] |= 1u;
    else
        m_arRowStyles[size_t(row)] &= ~1u;
}

bool CGridCtrl::GetRowStyleCut(int row) const
{
    return row >= 0 && row < m_nRows && (m_arRowStyles[size_t(row)] & 1u) != 0;
}

// Switching to several lines fits the row heights to the text; switching back leaves the heights
// as they are.
void CGridCtrl::SetMultiLine(bool multiLine)
{
    m_bMultiLine = multiLine;
    if (multiLine)
        AutoSizeRows();
}

bool CGridCtrl::SetDefaultColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_nCols || width < 0)
        return false;
    m_arColDefWidths[size_t(col)] = width;
    // A default of 0 is remembered but does not touch the present width, so the column does not
    // vanish.
    if (width > 0)
        m_arColWidths[size_t(col)] = width;
    return true;
}

int CGridCtrl::GetDefaultColumnWidth(int col) const
{
    return col >= 0 && col < m_nCols ? m_arColDefWidths[size_t(col)] : -1;
}

// Gives -1 if the row could not be inserted, 1 if it went in below the visible rows and nothing
// was repainted, and 0 if the view was repainted.
int CGridCtrl::InsertRowWithRedraw(const QString& heading, int row)
{
    // Worked out before the insertion, against the rows that are on the screen now. A negative row
    // never counts as beyond, so it leads to a repaint.
    const bool beyond = row >= 0 && row > GetVisibleNonFixedCellRange().GetMaxRow();
    if (InsertRow(heading, row) < 0)
        return -1;
    if (beyond)
        return 1;
    viewport()->update();
    return 0;
}

bool CGridCtrl::DeleteRowWithRedraw(int row)
{
    if (!DeleteRow(row))
        return false;
    viewport()->update();
    return true;
}

void CGridCtrl::EnableSelection(bool enable)
{
    // SetSelectedRange does nothing while selection is off, so each of the two calls serves one
    // direction: this one clears the marks before selection is switched off, the one below clears
    // them once it is switched on.
    ResetSelectedRange();
    m_bEnableSelection = enable;
    ResetSelectedRange();
}

void CGridCtrl::InitTipsAndDrop()
{
    m_DropTarget.Register(this);
}

// ---------------------------------------------------------------- selection

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRedraw)
{
    SetSelectedRange(CCellRange(minRow, minCol, maxRow, maxCol), forceRedraw);
}

// Builds the selection anew in three steps: unmark what was selected, mark again what a Ctrl click
// is to keep, then mark the new range. Changed cells are invalidated one by one, and the redraw
// argument is not used.
void CGridCtrl::SetSelectedRange(const CCellRange& range, bool)
{
    if (!m_bEnableSelection)
        return;
    // A copy of the selected cells, so the loop does not depend on the map staying the same while
    // cell states change. Cells inside the new range are not invalidated here, as they are when
    // marked again below.
    const QList<CCellID> selected = m_SelectedCellMap.values();
    for (const CCellID& cell : selected) {
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
        if (!range.InRange(cell))
            InvalidateCellRect(cell);
    }
    // Cells kept by Ctrl join the new range, except where just one row may be selected.
    if (!m_bSingleRowSelection)
        for (const CCellID& cell : std::as_const(m_PrevSelectedCellMap)) {
            SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
            InvalidateCellRect(cell);
        }
    // An invalid range adds nothing, which is how ResetSelectedRange uses this function to clear
    // the marks.
    if (IsValid(range))
        for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row)
            for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
                const uint32_t state = GetItemState(row, col);
                if (!(state & GVIS_SELECTED)) {
                    SetItemState(row, col, state | GVIS_SELECTED);
                    InvalidateCellRect(CCellID(row, col));
                }
            }
}

CCellRange CGridCtrl::GetSelectedCellRange() const
{
    // Starts inside out, so the first cell sets all four bounds. With (2, 3) and (5, 1) selected
    // the result is rows 2 to 5 and columns 1 to 3, including cells between them that are not
    // selected. With nothing selected the minimum stays above the maximum.
    CCellRange range(m_nRows, m_nCols, -1, -1);
    for (const CCellID& cell : m_SelectedCellMap) {
        range.SetMinRow(std::min(range.GetMinRow(), cell.row));
        range.SetMinCol(std::min(range.GetMinCol(), cell.col));
        range.SetMaxRow(std::max(range.GetMaxRow(), cell.row));
        range.SetMaxCol(std::max(range.GetMaxCol(), cell.col));
    }
    return range;
}

// Takes away the focus cell as well as the selection.
void CGridCtrl::ResetSelectedRange()
{
    SetSelectedRange(-1, -1, -1, -1);
    SetFocusCell(-1, -1, true);
}

void CGridCtrl::SelectAllCells()
{
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

// The range runs between the start column and this one in either direction: started at column 5
// and dragged to 3, it covers 3 to 5. The cell may lie in a caption row; just its column counts.
void CGridCtrl::SelectColumns(CCellID cell)
{
    if (!IsValid(cell) || cell.col < m_nFixedCols)
        return;
    SetSelectedRange(m_nFixedRows, std::min(m_SelectionStartCell.col, cell.col), m_nRows - 1,
                     std::max(m_SelectionStartCell.col, cell.col));
}

void CGridCtrl::SelectRows(CCellID cell)
{
    if (!IsValid(cell) || cell.row < m_nFixedRows)
        return;
    // Here the start cell is ignored, so dragging or Shift moves the one selected row instead of
    // stretching it.
    if (m_bListMode && m_bSingleRowSelection)
        SetSelectedRange(cell.row, m_nFixedCols, cell.row, m_nCols - 1);
    else
        SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), m_nFixedCols,
                         std::max(m_SelectionStartCell.row, cell.row), m_nCols - 1);
}

// Over a fixed cell the selection stays as it was, so a drag across the headings does not lose it.
void CGridCtrl::SelectCells(CCellID cell)
{
    if (!IsValid(cell) || IsCellFixed(cell.row, cell.col))
        return;
    SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), std::min(m_SelectionStartCell.col, cell.col),
                     std::max(m_SelectionStartCell.row, cell.row), std::max(m_SelectionStartCell.col, cell.col));
}

// What gets selected depends on m_MouseMode alone, so a caller has to set the mode first. In a
// mode that does not select, nothing happens.
void CGridCtrl::OnSelecting(const CCellID& cell)
{
    if (!m_bEnableSelection)
        return;
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL: SelectAllCells(); break;
    case MOUSE_SELECT_COL: SelectColumns(cell); break;
    case MOUSE_SELECT_ROW: SelectRows(cell); break;
    case MOUSE_SELECT_CELLS: SelectCells(cell); break;
    default: break;
    }
}

void CGridCtrl::OnEditSelectAll()
{
    SelectAllCells();
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell)
{
    if (!IsValid(cell))
        return;
    // The mode stays set after the click, so moving on with the button down keeps selecting in the
    // same way.
    m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
    OnSelecting(cell);
}

void CGridCtrl::OnFixedRowClick(CCellID& cell)
{
    if (!IsValid(cell))
        return;
    if (!m_bListMode) {
        m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
        OnSelecting(cell);
    } else if (m_bSortOnClick) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // A click on the column already sorted turns the order round; another column starts
        // ascending. This branch sets no mouse mode, so no drag selection follows.
        if (cell.col == m_SortColumn) {
            m_bAscending = !m_bAscending;
        } else {
            m_bAscending = true;
            m_SortColumn = cell.col;
        }
        SortTextItems(m_SortColumn, m_bAscending);
        viewport()->update();
        QGuiApplication::restoreOverrideCursor();
    }
}

// ---------------------------------------------------------------- mouse

bool CGridCtrl::MouseOverColumnResizeArea(QPoint point) const
{
    // Columns are sized by their captions only; below the fixed rows this is never true.
    if (point.y() >= GetFixedRowHeight())
        return false;
    const CCellID cell = GetCellFromPt(point, true);
    QPoint origin;
    if (!GetCellOrigin(cell, &origin))
        return false;
    // Both sides of a divider count. With a column from x 100, 80 wide, and a capture range of 3,
    // the points 100 to 102 and 178 to 179 are in. Column 0 has no column before it, so its left
    // edge does not count.
    const int endX = origin.x() + GetColumnWidth(cell.col);
    return (cell.col != 0 && point.x() - origin.x() < m_nResizeCaptureRange)
        || endX - point.x() < m_nResizeCaptureRange;
}

// The same test turned round: only over the row headings, at the top and bottom edge of a row, and
// not at the top of row 0.
bool CGridCtrl::MouseOverRowResizeArea(QPoint point) const
{
    if (point.x() >= GetFixedColumnWidth())
        return false;
    const CCellID cell = GetCellFromPt(point, true);
    QPoint origin;
    if (!GetCellOrigin(cell, &origin))
        return false;
    const int endY = origin.y() + GetRowHeight(cell.row);
    return (cell.row != 0 && point.y() - origin.y() < m_nResizeCaptureRange)
        || endY - point.y() < m_nResizeCaptureRange;
}

// Decides what the press begins and leaves it in m_MouseMode; OnMouseMove and OnLButtonUp then act
// on that mode.
void CGridCtrl::OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers)
{
    // Has to be read before TakeFocus changes it. A press that merely brings the focus to the grid
    // must not start a drag further down.
    m_bHadFocusOnPress = hasFocus();
    m_LeftClickDownPoint = point;
    m_LeftClickDownCell = GetCellFromPt(point, true);
    if (!IsValid(m_LeftClickDownCell))
        return;
    // Shift stretches the selection from the focus cell, which must be read before the focus moves
    // to the cell pressed.
    m_SelectionStartCell = (modifiers & Qt::ShiftModifier) ? m_idCurrentCell : m_LeftClickDownCell;
    TakeFocus();
    // The edit waits for the button to go up, and the selection is left alone until then.
    if (m_LeftClickDownCell == m_idCurrentCell) {
        m_MouseMode = MOUSE_PREPARE_EDIT;
        return;
    }
    const bool keepFocus = m_LeftClickDownCell.row < m_nFixedRows && !CaptionClickMovesFocus();
    if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE && !keepFocus) {
        // A press on a heading gives the focus to the nearest cell that is not fixed: with one
        // fixed row, (0, 4) becomes (1, 4).
        const CCellID clamped(std::max(m_LeftClickDownCell.row, m_nFixedRows),
                              std::max(m_LeftClickDownCell.col, m_nFixedCols));
        BeforeSetFocusCell(clamped.row, clamped.col);
        // The clamped cell may be the focus cell already, as when its own heading is pressed.
        // Clearing the focus first keeps SetFocusCell from returning early, so the notifications
        // and the hook run.
        SetFocusCell(-1, -1);
        SetFocusCell(clamped);
    }
    if (m_bAllowDragAndDrop && m_bHadFocusOnPress
        && (GetItemState(m_LeftClickDownCell.row, m_LeftClickDownCell.col) & GVIS_SELECTED)) {
        m_MouseMode = MOUSE_PREPARE_DRAG;
        return;
    }
    // The press may come without a mouse move before it, so the dividers are looked for again
    // here.
    if (m_MouseMode == MOUSE_NOTHING) {
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
            setCursor(Qt::SizeHorCursor);
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
            setCursor(Qt::SizeVerCursor);
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        }
    }
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_COL;
        QPoint origin;
        if (!GetCellOrigin(m_LeftClickDownCell, &origin))
            return;
        // A press just right of a divider belongs to the column before it: with column 3 starting
        // at x 200 and a range of 3, a press at 201 sizes column 2.
        if (point.x() - origin.x() < m_nResizeCaptureRange && m_LeftClickDownCell.col > 0)
            --m_LeftClickDownCell.col;
        m_nSizingLine = point.x();
        viewport()->update();
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_ROW;
        QPoint origin;
        if (!GetCellOrigin(m_LeftClickDownCell, &origin))
            return;
        if (point.y() - origin.y() < m_nResizeCaptureRange && m_LeftClickDownCell.row > 0)
            --m_LeftClickDownCell.row;
        m_nSizingLine = point.y();
        viewport()->update();
    } else {
        // With Ctrl the present selection is set aside, and SetSelectedRange adds it to whatever
        // is selected next. This must come before the click handlers below, which start selecting
        // at once.
        m_PrevSelectedCellMap.clear();
        if (modifiers & Qt::ControlModifier)
            m_PrevSelectedCellMap = m_SelectedCellMap;
        // Rows are tested first, so the corner where both headings meet counts as part of the
        // captions.
        if (m_LeftClickDownCell.row < m_nFixedRows) {
            OnFixedRowClick(m_LeftClickDownCell);
        } else if (m_LeftClickDownCell.col < m_nFixedCols) {
            OnFixedColumnClick(m_LeftClickDownCell);
        } else {
            m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            OnSelecting(m_LeftClickDownCell);
        }
        // The pointer held on the captions or the row headings scrolls only
        // a selection being drawn; with none, the focus row stays.
        if (m_nTimerID == 0 && m_MouseMode != MOUSE_NOTHING)
            m_nTimerID = startTimer(m_nTimerInterval);
    }
    m_LastMousePoint = point;
}

void CGridCtrl::OnMouseMove(QPoint point, Qt::MouseButtons buttons)
{
    // Outside the viewport a selection is carried on by OnTimer, not by mouse moves.
    if (m_MouseMode != MOUSE_DRAGGING && !viewport()->rect().contains(point))
        return;
    if ((buttons & Qt::LeftButton) && m_MouseMode != MOUSE_NOTHING) {
        if (!IsValid(m_LeftClickDownCell)) {
            m_LastMousePoint = point;
            return;
        }
        switch (m_MouseMode) {
        case MOUSE_SELECT_ALL:
        case MOUSE_SELECT_COL:
        case MOUSE_SELECT_ROW:
        case MOUSE_SELECT_CELLS: {
            const CCellID cell = GetCellFromPt(point, true);
            // The focus follows the pointer, so while the pointer stays in one cell nothing is
            // done twice.
            if (IsValid(cell) && !(cell == m_idCurrentCell)) {
                OnSelecting(cell);
                // Over a heading the selection may still change, but the focus never goes to a
                // fixed cell.
                if (!IsCellFixed(cell.row, cell.col)) {
                    BeforeSetFocusCell(cell.row, cell.col);
                    SetFocusCell(cell, true);
                }
            }
            break;
        }
        case MOUSE_SIZING_ROW:
            // During the drag just the line moves; the row or column gets its new size when the
            // button goes up.
            m_nSizingLine = point.y();
            viewport()->update();
            break;
        case MOUSE_SIZING_COL:
            m_nSizingLine = point.x();
            viewport()->update();
            break;
        case MOUSE_PREPARE_DRAG:
            OnBeginDrag();
            break;
        default:
            break;
        }
    } else {
        // With no button down, or none that started anything, the pointer's place alone sets the
        // mode. The cursor changes only when the mode does.
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
            if (m_MouseMode != MOUSE_OVER_COL_DIVIDE) {
                setCursor(Qt::SizeHorCursor);
                m_MouseMode = MOUSE_OVER_COL_DIVIDE;
            }
        } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
            if (m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
                setCursor(Qt::SizeVerCursor);
                m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
            }
        } else if (m_MouseMode != MOUSE_NOTHING) {
            unsetCursor();
            m_MouseMode = MOUSE_NOTHING;
        }
        if (m_MouseMode == MOUSE_NOTHING && m_bTitleTips) {
            const CCellID cell = GetCellFromPt(point, true);
            QRect textRect;
            QRect cellRect;
            if (GetTextRect(cell, &textRect) && GetCellRect(cell, &cellRect))
                m_pTitleTip->Show(textRect, GetItemText(cell.row, cell.col), 0, &cellRect,
                                  GetItemFont(cell.row, cell.col), point);
            else
                m_pTitleTip->Hide();
        }
    }
    m_LastMousePoint = point;
}

void CGridCtrl::OnLButtonUp(QPoint point)
{
    if (m_nTimerID != 0) {
        killTimer(m_nTimerID);
        m_nTimerID = 0;
    }
    switch (m_MouseMode) {
    // The caret goes where the pointer was last seen. The 1 stands for an edit opened by the
    // mouse, which keeps the cell's text.
    case MOUSE_PREPARE_EDIT:
        m_LastCaretPoint = m_LastMousePoint;
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, 1);
        break;
    // The button went up without a drag, so the press was a plain click and the selection it
    // spared is cleared.
    case MOUSE_PREPARE_DRAG:
        ResetSelectedRange();
        break;
    case MOUSE_SIZING_COL: {
        m_nSizingLine = -1;
        QPoint origin;
        // A press and release on one spot leaves the width alone; otherwise a mere click on a
        // divider could change it by a pixel or so.
        if (point != m_LeftClickDownPoint && GetCellOrigin(m_LeftClickDownCell, &origin)) {
            // The sizing bar cannot go left of the column's own left edge.
            SetColumnWidth(m_LeftClickDownCell.col, std::max(1, point.x() - origin.x()));
            ResetScrollBars();
        }
        viewport()->update();
        break;
    }
    case MOUSE_SIZING_ROW: {
        m_nSizingLine = -1;
        QPoint origin;
        if (point != m_LeftClickDownPoint && GetCellOrigin(m_LeftClickDownCell, &origin)) {
            // A row cannot be dragged below the default cell height, unlike a column, which may
            // shrink to 1.
            SetRowHeight(m_LeftClickDownCell.row, std::max(point.y() - origin.y(), m_nDefCellHeight));
            ResetScrollBars();
        }
        viewport()->update();
        break;
    }
    default:
        break;
    }
    m_MouseMode = MOUSE_NOTHING;
    unsetCursor();
    if (IsValid(m_LeftClickDownCell)) {
        emit gridCommand();
        if (m_bMouseClickNotify) {
            // The cell reported is the one under the pointer now, which after a drag need not be
            // the one pressed.
            const CCellID cell = GetCellFromPt(point, true);
            SendMessageToParent(cell.row, cell.col, GVN_LCLICK);
        }
    }
    // The pointer is looked at again as it rests after the button, so a
    // double click on a divider finds the grid over the divider. The title
    // tip that the press took away waits for the pointer's next move.
    if (!m_pInPlace && isVisible()) {
        // NoButton leads OnMouseMove to its branch for a free pointer, and the tip setting is off
        // for the length of the call only.
        const bool tips = std::exchange(m_bTitleTips, false);
        OnMouseMove(point, Qt::NoButton);
        m_bTitleTips = tips;
    }
}

// Qt sends the double click in place of the second press, so OnLButtonDown does not run again. The
// mode tested here is the one OnLButtonUp left after the first click, and m_LeftClickDownCell is
// still the cell of the first press.
void CGridCtrl::OnLButtonDblClk(QPoint point)
{
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        CCellID cell = GetCellFromPt(point, true);
        QPoint origin;
        if (!GetCellOrigin(cell, &origin))
            return;
        if (point.x() - origin.x() < m_nResizeCaptureRange && cell.col > 0)
            --cell.col;
        AutoSizeColumn(cell.col);
        viewport()->update();
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        CCellID cell = GetCellFromPt(point, true);
        QPoint origin;
        if (!GetCellOrigin(cell, &origin))
            return;
        if (point.y() - origin.y() < m_nResizeCaptureRange && cell.row > 0)
            --cell.row;
        AutoSizeRow(cell.row);
        viewport()->update();
    } else if (m_MouseMode == MOUSE_NOTHING) {
        if (IsValid(m_LeftClickDownCell) && !IsCellFixed(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
            m_LastCaretPoint = m_LastMousePoint;
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, 1);
        } else if (m_bListMode) {
            // In list mode a double click on a row heading tries to edit the heading itself,
            // without moving the focus cell.
            const CCellID cell = GetCellFromPt(point, true);
            if (IsValid(cell) && cell.col < m_nFixedCols && cell.row >= m_nFixedRows)
                OnEditCell(cell.row, cell.col, 1);
        }
    }
    if (m_bMouseClickNotify) {
        const CCellID cell = GetCellFromPt(point, true);
        SendMessageToParent(cell.row, cell.col, GVN_DBLCLICK);
    }
}

// With a menu set, the focus goes to the cell under the pointer before the menu is asked for, so
// its commands find the right cell. GVN_RCLICK is sent only when there is no menu.
void CGridCtrl::OnRButtonUp(QPoint point)
{
    const CCellID cell = GetCellFromPt(point, true);
    if (m_nPopupMenuId != 0) {
        m_LeftClickDownCell = cell;
        const CCellID clamped(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
        BeforeSetFocusCell(clamped.row, clamped.col);
        SetFocusCell(-1, -1);
        SetFocusCell(clamped);
        emit popupMenuRequested(m_nPopupMenuId, viewport()->mapToGlobal(point));
    } else if (m_bMouseClickNotify) {
        SendMessageToParent(cell.row, cell.col, GVN_RCLICK);
    }
}

// Scrolls while a selection is dragged beyond the cells. Each tick moves the focus one cell with
// OnKeyDown, which leaves the selection alone as a mouse mode is set, and then selects up to the
// cell at that edge. Both directions are checked, so a pointer past a corner moves diagonally.
void CGridCtrl::OnTimer(int id)
{
    if (id != kAutoScrollTimer)
        return;
    // The button went up where the grid did not see it (another window took
    // the mouse): the drag is over.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        killTimer(m_nTimerID);
        m_nTimerID = 0;
        return;
    }
    const QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
    const QRect client = viewport()->rect();
    // The coordinate along the edge is held inside the view so that it can hit a cell: in a view
    // 600 wide, x 900 becomes 599.
    auto inside = [&](int v, int lo, int hi) { return std::clamp(v, lo, hi); };
    if (pt.y() > client.bottom()) {
        OnKeyDown(VK_DOWN);
        OnSelecting(GetCellFromPt(QPoint(inside(pt.x(), 0, client.right()), client.bottom())));
    } else if (pt.y() < GetFixedRowHeight()) {
        OnKeyDown(VK_UP);
        OnSelecting(GetCellFromPt(QPoint(inside(pt.x(), 0, client.right()), GetFixedRowHeight() + 1)));
    }
    if (pt.x() > client.right()) {
        OnKeyDown(VK_RIGHT);
        OnSelecting(GetCellFromPt(QPoint(client.right(), inside(pt.y(), 0, client.bottom()))));
    } else if (pt.x() < GetFixedColumnWidth()) {
        OnKeyDown(VK_LEFT);
        OnSelecting(GetCellFromPt(QPoint(GetFixedColumnWidth() + 1, inside(pt.y(), 0, client.bottom()))));
    }
}

void CGridCtrl::timerEvent(QTimerEvent* event)
{
    // Qt hands out its own timer ids, so the running one is translated to the constant that
    // OnTimer expects.
    if (event->timerId() == m_nTimerID)
        OnTimer(kAutoScrollTimer);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    // The tip goes for any button, though only the left one acts on the press; the right one acts
    // when it is released.
    m_pTitleTip->Hide();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint(), event->modifiers());
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(event->position().toPoint());
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint(), event->buttons());
}

void CGridCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Ignoring the event lets Qt offer it to the parent widget, which may have a menu of its own.
    if (m_nPopupMenuId == 0) {
        event->ignore();
        return;
    }
    // The mouse's menu opens when the right button goes up (the window
    // system may ask for it as the button goes down). The keyboard's opens
    // at the focus cell, which keeps the focus.
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    QRect rect;
    // Without a rectangle for the focus cell the menu opens at the top left corner of the view.
    const QPoint at = GetCellRect(m_idCurrentCell, &rect) ? rect.center() : QPoint(0, 0);
    emit popupMenuRequested(m_nPopupMenuId, viewport()->mapToGlobal(at));
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->position().toPoint());
}

bool CGridCtrl::viewportEvent(QEvent* event)
{
    // A pointer that leaves the cells other than onto the tip itself takes
    // the tip away.
    if (event->type() == QEvent::Leave && m_pTitleTip->isVisible()
        && !m_pTitleTip->geometry().contains(QCursor::pos()))
        m_pTitleTip->Hide();
    return QAbstractScrollArea::viewportEvent(event);
}

// Reacts to changes of palette, font and size, and still passes each event to the base class.
// m_bSettingFont shuts out font changes made while it is set, and a font equal to the stored one
// is not taken again.
bool CGridCtrl::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        OnSysColorChange();
    // A font given to the window (or handed down from its parent) is the
    // grid's font, in every cell.
    if (event->type() == QEvent::FontChange && !m_bSettingFont && font() != m_Logfont)
        TakeFont(font());
    // The grid window's own size (the cells' area follows in resizeEvent).
    if (event->type() == QEvent::Resize)
        OnSize(static_cast<QResizeEvent*>(event));
    return QAbstractScrollArea::event(event);
}

// Picks out the keys on their way to an open editor and gives nullptr for everything else.
// ShortcutOverride counts too, since Qt sends it before a shortcut of the window can take the key.
// The result belongs to Qt and is valid only while the event is being handled.
const QKeyEvent* CGridCtrl::KeyForInPlaceEditor(QObject* watched, QEvent* event) const
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Any widget below the grid will do, not just the editor itself, so a key going to a widget
    // inside the editor is found as well.
    if (widget == nullptr || widget == this || GetInPlaceControl() == nullptr || !isAncestorOf(widget))
        return nullptr;
    return static_cast<const QKeyEvent*>(event);
}
