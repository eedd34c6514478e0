// Clipboard, drag and drop, printing and the grid's text file form.

#include "tabulon/grid/gridctrl.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/textfiles.h"
#include "tabulon/grid/inplaceedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTransform>
#include <ctime>

namespace {

// Format key for the copied text as windows-1251 bytes; copying writes it, and reading prefers it
// to ordinary Unicode text.
const QString kAnsiMime = QStringLiteral("text/plain;charset=windows-1251");

// The editor under the keyboard focus when it belongs to this grid.
QWidget* FocusedInPlace(QWidget* inPlace)
{
    QWidget* focus = QApplication::focusWidget();
    if (inPlace == nullptr || focus == nullptr)
        return nullptr;
    // A composite editor hands the focus to a child widget, so descendants count too; the result
    // is the editor itself, not the focused child.
    return focus == inPlace || inPlace->isAncestorOf(focus) ? inPlace : nullptr;
}

// Runs an argument-less slot by name, so the editor's class must offer a slot called "copy", "cut"
// or "paste". A combo box has none of its own and passes the command to its line edit; with no
// line edit the command does nothing.
void EditorCommand(QWidget* editor, const char* command)
{
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        if (list->lineEdit() != nullptr)
            QMetaObject::invokeMethod(list->lineEdit(), command);
        return;
    }
    QMetaObject::invokeMethod(editor, command);
}

} // namespace

// ---------------------------------------------------------------- clipboard

bool CGridCtrl::HasGridText(const QMimeData* data)
{
    return data != nullptr && (data->hasFormat(kAnsiMime) || data->hasText());
}

// Reads the windows-1251 form first and falls back to Unicode text. Both branches stop at the
// first zero character, because the copied bytes end in zeros that must not reach a cell.
QString CGridCtrl::GridTextOf(const QMimeData* data)
{
    if (data == nullptr)
        return QString();
    if (data->hasFormat(kAnsiMime)) {
        const QByteArray bytes = data->data(kAnsiMime);
        return kv::FromCp1251(bytes.constData(), -1);   // up to the first zero byte
    }
    QString text = data->text();
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// Builds tab-separated columns and line-feed-separated rows for the clipboard and for dragging.
// The caller takes ownership of the result; null means there was no valid range to copy.
QMimeData* CGridCtrl::CopyTextFromGrid()
{
    // With selection disabled the range shrinks to the current cell, and the selected bit is then
    // not tested.
    const CCellRange range = m_bEnableSelection ? GetSelectedCellRange()
                                                : CCellRange(m_idCurrentCell.row, m_idCurrentCell.col,
                                                             m_idCurrentCell.row, m_idCurrentCell.col);
    if (!IsValid(range))
        return nullptr;
    QByteArray bytes;
    for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
        QString line;
        for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
            const CGridCell* cell = GetCell(row, col);
            if (cell != nullptr && ((cell->state & GVIS_SELECTED) || !m_bEnableSelection)) {
                const QString text = GetItemText(row, col);
                // An empty text travels as one space because PasteTextToGrid drops empty fields:
                // "a", tab, space, tab, "b" fills three columns, while two adjacent tabs would
                // move "b" into the second.
                line += text.isEmpty() ? QStringLiteral(" ") : text;
            }
            // The tab is added even when the cell itself was skipped as unselected; the last
            // column and the last row get no separator after them.
            if (col != range.GetMaxCol())
                line += QLatin1Char('\t');
        }
        if (row != range.GetMaxRow())
            line += QLatin1Char('\n');
        bytes += kv::ToCp1251(line);
    }
    bytes.append('\0').append('\0');
    auto* data = new QMimeData;
    data->setData(kAnsiMime, bytes);
    // The Unicode form is decoded from the encoded bytes rather than built from the cells, so both
    // formats carry the same text. The length of -1 stops at the terminator added above.
    data->setText(kv::FromCp1251(bytes.constData(), -1));
    return data;
}

// Empties the selected cells that are editable and leaves the others alone. Each cleared cell is
// marked modified and reported to the parent with the same begin and end messages as an edit.
void CGridCtrl::CutSelectedText()
{
    if (!m_bEditable)
        return;
    // The loop runs over a copied list, so message handlers that change the selection cannot
    // disturb the iteration.
    const QList<CCellID> cells = m_SelectedCellMap.values();
    for (const CCellID& id : cells) {
        CGridCell* cell = GetCell(id.row, id.col);
        if (cell == nullptr || !IsCellEditable(id))
            continue;
        SendMessageToParent(id.row, id.col, GVN_BEGINLABELEDIT);
        EmptyCell(cell, id.row, id.col);
        SetModified(true, id.row, id.col);
        SendMessageToParent(id.row, id.col, GVN_ENDLABELEDIT);
    }
    viewport()->update();
}

// Spreads the text right and down from the start cell, one line per row, and ignores what falls
// outside the grid. Returns false, changing nothing, when the start cell is invalid or not
// editable or the data holds no text.
bool CGridCtrl::PasteTextToGrid(CCellID start, const QMimeData* data)
{
    if (!IsValid(start) || !IsCellEditable(start) || !HasGridText(data))
        return false;
    const QString text = GridTextOf(data);
    QStringList lines = text.split(QLatin1Char('\n'));
    // An empty line inside the text becomes a space, so it yields one token that clears the first
    // cell of its row. The last line is left out: "a\n\nb\n" writes a, an empty text and b, and
    // the empty piece after the final line feed touches no fourth row.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].isEmpty())
            lines[i] = QStringLiteral(" ");
    // A comma separates fields just as a tab does, so a line "1,5" fills two cells.
    static const QRegularExpression separators(QStringLiteral("[\t,\n]"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int row = start.row + int(i);
        if (row >= m_nRows)
            break;   // nothing further lands inside the grid
        // Runs of separators collapse here: "a,,b" gives two tokens, which land in adjacent
        // columns.
        const QStringList tokens = lines[i].split(separators, Qt::SkipEmptyParts);
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            const int col = start.col + int(k);
            if (!IsValid(row, col))
                break;
            SendMessageToParent(row, col, GVN_BEGINLABELEDIT);
            // Trimming turns the space that stands for an empty cell back into empty text, and
            // also removes the carriage return left over from CR LF line ends.
            SetItemText(row, col, tokens[k].trimmed());
            SetModified(true, row, col);
            SendMessageToParent(row, col, GVN_ENDLABELEDIT);
            // Masks out the selected bit alone, so the cell's other state bits survive the paste.
            SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
        }
    }
    AutoSizeRow(start.row);
    viewport()->update();
    return true;
}

bool CGridCtrl::CanEditCopy() const
{
    if (m_bEnableSelection) {
        const CCellRange range = GetSelectedCellRange();
        return range.IsValid() && range.Count() > 0;
    }
    return IsValid(m_idCurrentCell);
}

bool CGridCtrl::CanEditCut() const
{
    return CanEditCopy() && (!m_bEnableSelection || m_bEditable);
}

bool CGridCtrl::CanEditPaste() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell) && clipboard != nullptr
        && HasGridText(clipboard->mimeData());
}

// While the in-place editor has the focus, the clipboard commands act on its text instead of the
// cells; cut and paste begin with the same test.
void CGridCtrl::OnEditCopy()
{
    if (QWidget* editor = FocusedInPlace(m_pInPlace)) {
        EditorCommand(editor, "copy");
        return;
    }
    // The clipboard takes ownership of the data. When there is nothing to copy, its present
    // contents stay.
    if (QMimeData* data = CopyTextFromGrid())
        QGuiApplication::clipboard()->setMimeData(data);
}

void CGridCtrl::OnEditCut()
{
    if (QWidget* editor = FocusedInPlace(m_pInPlace)) {
        EditorCommand(editor, "cut");
        return;
    }
    if (!m_bEditable)
        return;
    // The copy must come first, since the next step empties the cells it reads.
    OnEditCopy();
    // Without selection the copy held just the current cell, so the clearing goes through the
    // Delete key handler rather than the map of selected cells.
    if (m_bEnableSelection)
        CutSelectedText();
    else
        OnKeyDown(VK_DELETE);
}

void CGridCtrl::OnEditPaste()
{
    if (QWidget* editor = FocusedInPlace(m_pInPlace)) {
        EditorCommand(editor, "paste");
        return;
    }
    if (!m_bEditable)
        return;
    // Without a current cell the paste starts at the first non-fixed cell; an empty grid may have
    // none, hence the second check.
    const CCellID target = IsValid(m_idCurrentCell) ? m_idCurrentCell : GetTopleftNonFixedCell();
    if (IsValid(target))
        PasteTextToGrid(target, QGuiApplication::clipboard()->mimeData());
}

// ---------------------------------------------------------------- drag and drop

bool CGridDropTarget::Register(CGridCtrl* grid)
{
    // A second registration is refused until Revoke clears the flag, so one target serves one grid
    // at a time.
    if (m_bRegistered || grid == nullptr)
        return false;
    m_pGridCtrl = grid;
    // The viewport is the widget under the cells, so it is the one that must accept drops.
    grid->viewport()->setAcceptDrops(true);
    m_bRegistered = true;
    return m_bRegistered;
}

void CGridDropTarget::Revoke()
{
    if (m_pGridCtrl != nullptr)
        m_pGridCtrl->viewport()->setAcceptDrops(false);
    m_bRegistered = false;
}

// Runs the whole drag from start to finish. The text is captured before the drag begins, and the
// source cells are cut only after the receiver reports a move; a copy or a cancelled drag leaves
// them as they are.
void CGridCtrl::OnBeginDrag()
{
    if (!m_bAllowDragAndDrop)
        return;
    QMimeData* data = CopyTextFromGrid();
    if (data == nullptr)
        return;
    const CCellRange range = GetSelectedCellRange();
    SendMessageToParent(range.GetMinRow(), range.GetMinCol(), GVN_BEGINDRAG);
    m_MouseMode = MOUSE_DRAGGING;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // This call returns when the drag is over. Events are handled meanwhile, so a drop on this
    // same grid has already been pasted when the cut below runs.
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction);
    if (result == Qt::MoveAction)
        CutSelectedText();
    m_MouseMode = MOUSE_NOTHING;
}

// Remembers and highlights the cell under the pointer. The remembered cell links the drag
// handlers: moving compares with it, leaving removes its highlight and dropping pastes into it.
int CGridCtrl::OnDragEnter(const QMimeData* data, unsigned keyState, QPoint point)
{
    if (!m_bAllowDragAndDrop || !HasGridText(data))
        return DROPEFFECT_NONE;
    m_LastDragOverCell = GetCellFromPt(point, false);
    if (!IsValid(m_LastDragOverCell) || !IsCellEditable(m_LastDragOverCell))
        return DROPEFFECT_NONE;
    SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                 GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) | GVIS_DROPHILITED);
    RedrawCell(m_LastDragOverCell);
    // Ctrl asks for a copy; without it the drag is a move, which makes a source grid cut its
    // cells.
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

int CGridCtrl::OnDragOver(const QMimeData* data, unsigned keyState, QPoint point)
{
    if (!m_bAllowDragAndDrop || !m_bEditable || !HasGridText(data))
        return DROPEFFECT_NONE;
    const CCellID cell = GetCellFromPt(point, false);
    if (!IsValid(cell)) {
        // The highlight must be removed before the remembered cell is reset, because OnDragLeave
        // finds the cell through it.
        OnDragLeave();
        m_LastDragOverCell = CCellID();
        return DROPEFFECT_NONE;
    }
    // Over a cell that cannot be edited the drop is refused, but the remembered cell and its
    // highlight stay as they were.
    if (!IsCellEditable(cell))
        return DROPEFFECT_NONE;
    // Cells are repainted only when the pointer enters a different one, not on each mouse
    // movement.
    if (!(cell == m_LastDragOverCell)) {
        if (IsValid(m_LastDragOverCell)) {
            SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                         GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
            RedrawCell(m_LastDragOverCell);
        }
        m_LastDragOverCell = cell;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_DROPHILITED);
        RedrawCell(cell);
    }
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

// Clears the highlight but keeps the remembered cell, since OnDrop calls this and then pastes into
// that cell.
void CGridCtrl::OnDragLeave()
{
    if (IsValid(m_LastDragOverCell)) {
        SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                     GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
        RedrawCell(m_LastDragOverCell);
    }
}

// Pastes into the cell remembered by OnDragEnter or OnDragOver and ignores the drop point, so one
// of those must have run first.
bool CGridCtrl::OnDrop(const QMimeData* data, int, QPoint)
{
    if (!m_bAllowDragAndDrop || !IsCellEditable(m_LastDragOverCell))
        return false;
    m_MouseMode = MOUSE_NOTHING;
    OnDragLeave();
    return PasteTextToGrid(m_LastDragOverCell, data);
}

namespace {

unsigned KeyState(Qt::KeyboardModifiers modifiers)
{
    return ((modifiers & Qt::ControlModifier) ? MK_CONTROL : 0u) | ((modifiers & Qt::ShiftModifier) ? MK_SHIFT : 0u);
}

Qt::DropAction ActionOf(int effect)
{
    return effect == DROPEFFECT_COPY ? Qt::CopyAction : effect == DROPEFFECT_MOVE ? Qt::MoveAction : Qt::IgnoreAction;
}

} // namespace

void CGridCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    const int effect = OnDragEnter(event->mimeData(), KeyState(event->modifiers()), event->position().toPoint());
    // Entering over a heading still lets the drag go on to a cell.
    if (m_bAllowDragAndDrop && HasGridText(event->mimeData()))
        event->accept();
    // With no effect the event keeps its proposed action; dragMoveEvent then decides for each
    // position whether a drop is possible.
    if (effect != DROPEFFECT_NONE)
        event->setDropAction(ActionOf(effect));
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    const int effect = OnDragOver(event->mimeData(), KeyState(event->modifiers()), event->position().toPoint());
    if (effect == DROPEFFECT_NONE) {
        event->ignore();
        return;
    }
    event->setDropAction(ActionOf(effect));
    // Plain accept keeps the action set above, whereas acceptProposedAction would put the proposed
    // one back.
    event->accept();
}

void CGridCtrl::dragLeaveEvent(QDragLeaveEvent*)
{
    OnDragLeave();
}

void CGridCtrl::dropEvent(QDropEvent* event)
{
    if (OnDrop(event->mimeData(), int(event->dropAction()), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---------------------------------------------------------------- printing

void CGridCtrl::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // PrintTo prints the full page range worked out by OnBeginPrinting, so the dialog offers no
    // selection or page range.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The job and the header bear the program's title, not its file name.
    printer.setDocName(kv::MessageCaption());
    PrintTo(printer);
}

// Drives one print job: measure, draw page after page, clean up. Returns false when the painter
// cannot start or a new page cannot be opened.
bool CGridCtrl::PrintTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    CPrintInfo info;
    info.m_rectDraw = QRect(0, 0, printer.width(), printer.height());
    OnBeginPrinting(&painter, &info);
    bool ok = true;
    for (int page = info.m_nMinPage; page <= info.m_nMaxPage; ++page) {
        // Starting the painter already opened the first page, so newPage is called from the second
        // page on.
        if (page > info.m_nMinPage && !printer.newPage()) {
            ok = false;
            break;
        }
        info.m_nCurPage = page;
        // OnPrint changes the viewport, window and origin; saving and restoring lets each page
        // start from the same state.
        painter.save();
        OnPrint(&painter, &info);
        painter.restore();
    }
    // Runs after a failed page as well, so the grid does not stay in printing mode.
    OnEndPrinting(&painter, &info);
    if (!ok)
        printer.abort();
    painter.end();
    return ok;
}

// Sets up the units and page count that OnPrint relies on. A page is as wide as all columns plus
// eight character widths, so the full grid width is scaled onto the paper; font and row heights
// are in these same units.
void CGridCtrl::OnBeginPrinting(QPainter* dc, CPrintInfo* info)
{
    if (dc == nullptr || info == nullptr)
        return;
    m_bPrinting = true;
    m_PrintFont = QFont(QStringLiteral("Times New Roman"));
    m_PrintFont.setPixelSize(9);
    m_PrintFont.setWeight(QFont::Normal);
    const QFontMetrics fm(m_PrintFont);
    static const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ");
    m_nPrintCharWidth = std::max(1, fm.horizontalAdvance(sample.left(52)) / 52);
    m_nPrintCharHeight = std::max(1, fm.height());
    // Kept at one or more because the page height below is divided by the device width.
    m_nDevWidth = std::max(1, dc->device()->width());
    m_nDevHeight = std::max(1, dc->device()->height());
    m_nPageWidth = GetVirtualWidth() + 8 * m_nPrintCharWidth;
    // Gives the logical page the paper's proportions, rounded to nearest: width 800 on a 4800 by
    // 7000 device gives (5600000 + 2400) / 4800 = 1167. The product is formed in 64 bits so that
    // large sizes cannot overflow.
    m_nPageLogHeight = int((int64_t(m_nPageWidth) * m_nDevHeight + m_nDevWidth / 2) / m_nDevWidth);
    // Room for data rows. Of the six character heights taken off, three hold the header and its
    // gap, two the footer, and one separates the rows from the footer.
    m_nPageHeight = m_nPageLogHeight - 6 * m_nPrintCharHeight - GetFixedRowHeight();
    // A grid without data rows prints one page with its header and headings.
    int pages = 1;
    int y = 0;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        const int h = GetRowHeight(row);
        // A row moves to the next page unless it is the first there, so a row taller than a page
        // still gets printed instead of being pushed on forever. With a page height of 100, three
        // rows of 40 make two pages.
        if (y > 0 && y + h > m_nPageHeight) {
            ++pages;
            y = 0;
        }
        y += h;
    }
    info->m_nMinPage = 1;
    info->m_nMaxPage = pages;
    info->m_nCurPage = 1;
}

void CGridCtrl::OnPrint(QPainter* dc, CPrintInfo* info)
{
    if (dc == nullptr || info == nullptr)
        return;
    dc->setFont(m_PrintFont);
    dc->setViewport(0, 0, m_nDevWidth, m_nDevHeight);
    // Starting the window four character widths left of zero puts column 0 at x = 0 with equal
    // margins: for 720 units of columns and a character width of 5, it spans -20 to 740.
    dc->setWindow(-4 * m_nPrintCharWidth, 0, m_nPageWidth, m_nPageLogHeight);
    const int cw = m_nPrintCharWidth;
    const int ch = m_nPrintCharHeight;

    info->m_rectDraw = QRect(QPoint(0, 0), QPoint(m_nPageWidth - 8 * cw, 2 * ch));
    PrintHeader(dc, info);
    dc->translate(0, 3 * ch);
    info->m_rectDraw.setBottom(GetFixedRowHeight());
    PrintColumnHeadings(dc, info);
    // From here y = 0 is the top of the first data row on this page.
    dc->translate(0, GetFixedRowHeight());

    // The page's first row, by the walk that counted the pages.
    int page = 1;
    int y = 0;
    int first = m_nFixedRows;
    for (int row = m_nFixedRows; row < m_nRows && page < info->m_nCurPage; ++row) {
        const int h = GetRowHeight(row);
        // This test must stay the same as the one in OnBeginPrinting and in the drawing loop
        // below, or rows would be lost or repeated between pages. With a height of 100 and rows of
        // 40, page 2 starts at the third data row.
        if (y > 0 && y + h > m_nPageHeight) {
            ++page;
            y = 0;
            first = row;
            if (page == info->m_nCurPage)
                break;
        }
        y += h;
    }
    // Grid line style 1 draws horizontal lines, 2 vertical and 3 both.
    const bool horizontal = m_nGridLines == 1 || m_nGridLines == 3;
    const bool vertical = m_nGridLines == 2 || m_nGridLines == 3;
    y = 0;
    // The page test draws no rows if the walk ended before reaching the requested page.
    for (int row = first; row < m_nRows && page == info->m_nCurPage; ++row) {
        const int h = GetRowHeight(row);
        if (y > 0 && y + h > m_nPageHeight)
            break;
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int w = GetColumnWidth(col);
            // QRect corners are inclusive, hence the minus one: a column of width 50 at x = 0
            // covers 0 to 49 and the next starts at 50.
            const QRect rect(QPoint(x, y), QPoint(x + w - 1, y + h - 1));
            DrawCell(dc, row, col, rect, false);
            // Lines start one unit early, except in the first column, to join the previous cell's
            // border at the corner.
            if (horizontal)
                dc->drawLine(col == 0 ? rect.left() : rect.left() - 1, rect.bottom(), rect.right(), rect.bottom());
            if (vertical)
                dc->drawLine(rect.right(), y == 0 ? rect.top() : rect.top() - 1, rect.right(), rect.bottom());
            // Other columns need no left line, as the right line of their neighbour serves.
            if (vertical && col == 0)
                dc->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
            x += w;
        }
        y += h;
    }
    // The footer at the bottom of the page, in the page's own units (the
    // window and viewport stay as they are).
    dc->setWorldTransform(QTransform::fromTranslate(0, m_nPageLogHeight - 2 * ch));
    info->m_rectDraw = QRect(QPoint(0, 0), QPoint(m_nPageWidth - 8 * cw, 2 * ch));
    PrintFooter(dc, info);
    dc->setWorldTransform(QTransform());
}

void CGridCtrl::OnEndPrinting(QPainter*, CPrintInfo*)
{
    m_PrintFont = QFont();
    m_bPrinting = false;
}

// Draws the fixed rows above the data on each page. Cells draw their bottom and right lines, so
// the first row adds the top edge and the first column the left one.
void CGridCtrl::PrintColumnHeadings(QPainter* dc, CPrintInfo*)
{
    dc->save();
    dc->setFont(m_PrintFont);
    const bool horizontal = m_nGridLines == 1 || m_nGridLines == 3;
    const bool vertical = m_nGridLines == 2 || m_nGridLines == 3;
    int y = 0;
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int h = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            const int w = GetColumnWidth(col);
            const QRect rect(QPoint(x, y), QPoint(x + w - 1, y + h - 1));
            DrawFixedCell(dc, row, col, rect, false);
            if (horizontal) {
                dc->drawLine(col == 0 ? rect.left() : rect.left() - 1, rect.bottom(), rect.right(), rect.bottom());
                if (row == 0)
                    dc->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
            }
            if (vertical) {
                dc->drawLine(rect.right(), row == 0 ? rect.top() : rect.top() - 1, rect.right(), rect.bottom());
                if (col == 0)
                    dc->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
            }
            x += w;
        }
        y += h;
    }
    dc->restore();
}

void CGridCtrl::PrintText(QPainter* dc, const QRect& rect, const QString& text, int flags)
{
    dc->drawText(rect, flags, text);
}

void CGridCtrl::PrintHeader(QPainter* dc, CPrintInfo* info)
{
    dc->save();
    QFont bold = m_PrintFont;
    bold.setWeight(QFont::Bold);
    dc->setFont(bold);
    const QRect area = info->m_rectDraw;
    PrintText(dc, area, kv::MessageCaption(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine);
    QString header = m_strHeader;
    // With no header text set, the nearest ancestor with a window title supplies it; if none has
    // one, the header stays empty.
    for (QWidget* w = parentWidget(); header.isEmpty() && w != nullptr; w = w->parentWidget())
        header = w->windowTitle();
    PrintText(dc, area, header, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine);
    dc->setPen(Qt::black);
    dc->drawLine(area.left(), area.bottom(), area.right(), area.bottom());
    dc->restore();
}

void CGridCtrl::PrintFooter(QPainter* dc, CPrintInfo* info)
{
    dc->save();
    QRect area = info->m_rectDraw;
    dc->drawLine(area.left(), area.top(), area.right(), area.top());
    QFont bold = m_PrintFont;
    bold.setWeight(QFont::Bold);
    dc->setFont(bold);
    // Leaves a gap below the rule. With a character height of 12 the area moves from 0..24 to
    // 6..30, and the centred line of text still ends at about 24, the bottom of the page.
    area.translate(0, m_nPrintCharHeight / 2);
    PrintText(dc, area, QString::asprintf("Page %d of %d", info->m_nCurPage, info->m_nMaxPage),
              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip);
    char stamp[256] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    QString date;
    // The date stays empty if the conversion fails or the text does not fit the buffer. The %c
    // form follows the C locale, so its bytes are decoded as local 8-bit text.
    if (localtime_r(&now, &local) != nullptr && std::strftime(stamp, sizeof stamp, "%c", &local) > 0)
        date = QString::fromLocal8Bit(stamp);
    PrintText(dc, area, date, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip);
    dc->restore();
}

// ---------------------------------------------------------------- files

bool CGridCtrl::Save(const QString& fileName)
{
    const bool ok = kv::WriteFileAtomically(fileName, [this](QIODevice& out) {
        auto writeRow = [&](int row) {
            QString line;
            for (int col = 0; col < m_nCols; ++col) {
                if (col > 0)
                    line += QLatin1Char(',');
                line += GetItemText(row, col);
            }
            out.write(kv::ToCp1251(line));
            out.write("\r\n");
        };
        // Row 0 is written twice on purpose of the format: Load uses the first line to create
        // columns and the later lines to create rows, so row 0 must appear again among the rows.
        if (m_nRows > 0)
            writeRow(0);
        for (int row = 0; row < m_nRows; ++row)
            writeRow(row);
    });
    if (!ok)
        kv::MessageBox(QStringLiteral("Unable to save grid list"));
    return ok;
}

namespace {

// Fields end at "," or a line feed; an unterminated piece at the end is a
// field only when it is not empty.
QStringList SplitFields(const QString& line)
{
    QStringList fields;
    QString current;
    for (QChar c : line) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\n')) {
            // Empty fields are kept, so later ones hold their column: "a,,b" with a line feed
            // gives a, an empty field and b.
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // A cut piece ending in "a," gives just a, while a lone line feed gives one empty field.
    if (!current.isEmpty())
        fields << current;
    return fields;
}

} // namespace

bool CGridCtrl::Load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        kv::MessageBox(QStringLiteral("Unable to load grid data"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        kv::MessageBox(QStringLiteral("Unable to load grid data"));
        return false;
    }
    // The old contents go only after the file has been read completely, so a failed open or read
    // leaves the grid as it was.
    DeleteAllItems();
    // Lines as a reader with a 1024-character buffer sees them: a longer
    // line comes in pieces of 1023 characters, each piece a line.
    QStringList lines;
    const QList<QByteArray> fileLines = kv::SplitTextLines(bytes);
    for (const QByteArray& raw : fileLines) {
        // The line feed is put back because it ends the last field and counts towards the piece
        // length: 1022 characters fit in one piece, while 1023 leave the line feed as a second
        // piece, which becomes a row of its own.
        const QString line = kv::FromCp1251(raw) + QLatin1Char('\n');
        for (qsizetype at = 0; at < line.size(); at += 1023)
            lines << line.mid(at, 1023);
    }
    if (!lines.isEmpty()) {
        const QStringList headings = SplitFields(lines.front());
        for (const QString& heading : headings)
            InsertColumn(heading, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, -1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList fields = SplitFields(lines[i]);
            const int row = InsertRow(fields.isEmpty() ? QString() : fields.front(), -1);
            // Field 0 was given to InsertRow, so filling starts at 1; fields beyond the number of
            // headings are dropped.
            for (qsizetype k = 1; k < fields.size() && k < m_nCols; ++k)
                SetItemText(row, int(k), fields[k]);
        }
    }
    AutoSizeColumns();
    return true;
}
