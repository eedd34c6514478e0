// The grid's cell store, counts, insertion, deletion, sorting, layout and
// scrolling.

#include "tabulon/grid/gridctrl.h"

#include "platform/regstore.h"
#include "tabulon/grid/gridcolours.h"
#include "tabulon/grid/titletip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <stdexcept>

KV_IMPLEMENT_DYNCREATE(CGridCtrl, CObject)

bool CGridCtrl::s_bInSize = false;

namespace {

// The scroll bars are the grid's own: a wheel turned over one of them
// scrolls the grid by its wheel lines, as over the cells, and not the bar
// by a few pixels.
class WheelToGrid : public QObject
{
public:
    // Being a child of the grid, the filter is deleted with it, so m_grid stays valid for the
    // filter's whole life.
    explicit WheelToGrid(QAbstractScrollArea* grid) : QObject(grid), m_grid(grid) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        // The scroll area passes its viewport's wheel events to the grid's wheelEvent. The filter
        // sits on the bars only, so the event does not come back here.
        QCoreApplication::sendEvent(m_grid->viewport(), event);
        // Keeps the bar from handling the same turn a second time.
        return true;
    }

private:
    QAbstractScrollArea* m_grid;
};

} // namespace

// Gives the lines to scroll for one wheel notch. A missing setting, or text that is no number or
// does not fit an int, gives 3. Negative numbers pass through, because wheelEvent reads -1 as one
// page per notch.
int GetMouseScrollLines()
{
    QString text;
    if (kv::RegStore::ReadString(kv::RegHive::CurrentUser, QStringLiteral("Control Panel\\Desktop"),
                                 QStringLiteral("WheelScrollLines"), text) != kv::RegStatus::Ok)
        return 3;
    bool ok = false;
    const int lines = text.trimmed().toInt(&ok, 10);
    return ok ? lines : 3;
}

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent)
    : QAbstractScrollArea(parent)
{
    m_crWindowText = kv::grid::SysColour(QPalette::WindowText);
    m_crWindowColour = kv::grid::SysColour(QPalette::Base);
    m_cr3DFace = kv::grid::SysColour(QPalette::Button);
    m_crShadow = kv::grid::SysColour(QPalette::Dark);
    m_crTextColour = m_crWindowText;
    m_crTextBkColour = m_crWindowColour;
    m_crBkColour = m_crShadow;
    m_crFixedTextColour = m_crWindowText;
    m_crFixedBkColour = m_cr3DFace;
    m_nRowsPerWheelNotch = GetMouseScrollLines();
    // Set before any count, because CreateCell copies this font into each new cell.
    m_Logfont = QApplication::font();

    // A click takes the focus itself, and only on a cell (OnLButtonDown): a
    // click on the empty space below the rows must not end an edit.
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, mouse moves would arrive only while a button is held.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background before a paint, so painting has to cover the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    // Bar clicks and drags take the grid's own scroll rules.
    auto route = [this](Qt::Orientation bar, int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
        }
        QScrollBar* sb = bar == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
        // When the signal comes, the slider position already holds the place the action asks for
        // while value() is still the old one. The asked place is kept for the thumb codes, then
        // the slider is put back so that the grid's handler starts from the old position.
        const int track = sb->sliderPosition();
        sb->setSliderPosition(sb->value());
        if (bar == Qt::Vertical)
            OnVScroll(code, track);
        else
            OnHScroll(code, track);
        // After the signal Qt makes the slider position the bar's value. Setting it to what the
        // handler left keeps the bar from adding a step of its own.
        sb->setSliderPosition(sb->value());
    };
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [route](int action) { route(Qt::Vertical, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [route](int action) { route(Qt::Horizontal, action); });
    auto* wheelToGrid = new WheelToGrid(this);
    verticalScrollBar()->installEventFilter(wheelToGrid);
    horizontalScrollBar()->installEventFilter(wheelToGrid);

    // The scroll handlers use the tip without a null test, so it has to exist from here until the
    // destructor.
    m_pTitleTip = new CTitleTip;
    m_pTitleTip->Create(this);
    SetGridFont(m_Logfont);

    // The rows come first, still without cells, and SetColumnCount then fills them. The fixed
    // bands follow last because SetFixedBand enlarges a grid that is smaller than its band: rows =
    // 1 with fixedRows = 2 ends as two rows.
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows, true);
    SetFixedColumnCount(fixedCols, true);
    m_SelectedCellMap.clear();
    m_PrevSelectedCellMap.clear();
    m_DropTarget.Register(this);
}

CGridCtrl::~CGridCtrl()
{
    if (m_pInPlace)
        delete m_pInPlace.data();
    // With drawing off, the ResetScrollBars call inside DeleteAllItems returns at once and leaves
    // the bars of the dying widget alone.
    m_bAllowDraw = false;
    DeleteAllItems();
    delete m_pTitleTip;
}

// ---------------------------------------------------------------- cells

CGridCell* CGridCtrl::GetCell(int row, int col) const
{
    // An address outside the counts is an ordinary miss and gives null; the setters and getters
    // below turn that into false or a default value.
    if (!IsValid(row, col))
        return nullptr;
    // An address inside the counts but outside the store means the two have got out of step. Code
    // that changes m_nRows or m_nCols must therefore bring m_RowData to the same size before the
    // next GetCell.
    if (size_t(row) >= m_RowData.size() || size_t(col) >= m_RowData[size_t(row)].size())
        throw std::invalid_argument("grid cell index");
    return m_RowData[size_t(row)][size_t(col)].get();
}

// Takes ownership in either case: a cell that is refused is destroyed with the parameter. On
// success the former cell is freed, so pointers to it from GetCell are dead afterwards.
bool CGridCtrl::SetCell(int row, int col, std::unique_ptr<CGridCell> cell)
{
    if (!IsValid(row, col) || size_t(row) >= m_RowData.size() || size_t(col) >= m_RowData[size_t(row)].size())
        return false;
    m_RowData[size_t(row)][size_t(col)] = std::move(cell);
    return true;
}

// Builds a cell without storing it. It takes its format from the cell above in the same column, so
// callers fill rows from the top down: growing from 3 to 5 rows, row 3 copies row 2 and row 4 then
// copies row 3.
std::unique_ptr<CGridCell> CGridCtrl::CreateCell(int row, int col)
{
    auto cell = std::make_unique<CGridCell>();
    if (!IsCellFixed(row, col))
        cell->crBkClr = m_crCellDefBkColour;
    // Both the column and the row above are checked against the store itself, since this also runs
    // while rows or columns are being added.
    if (row > 0 && col >= 0 && col < m_nCols && size_t(row - 1) < m_RowData.size()
        && size_t(col) < m_RowData[size_t(row - 1)].size() && m_RowData[size_t(row - 1)][size_t(col)])
        cell->nFormat = m_RowData[size_t(row - 1)][size_t(col)]->nFormat;
    cell->lfFont = m_Logfont;
    return cell;
}

void CGridCtrl::EmptyCell(CGridCell* cell, int row, int col)
{
    // Clearing the state through SetItemState also takes the cell out of m_SelectedCellMap.
    // Writing the field directly would leave the address of a deleted cell in the map.
    SetItemState(row, col, 0);
    cell->szText.clear();
}

bool CGridCtrl::IsValid(const CCellRange& range) const
{
    return range.GetMinRow() >= 0 && range.GetMinCol() >= 0 && range.GetMaxRow() >= 0 && range.GetMaxCol() >= 0
        && range.GetMaxRow() < m_nRows && range.GetMaxCol() < m_nCols && range.GetMinRow() <= range.GetMaxRow()
        && range.GetMinCol() <= range.GetMaxCol();
}

bool CGridCtrl::SetItem(const _GV_ITEM* item)
{
    if (item == nullptr)
        return false;
    CGridCell* cell = GetCell(item->row, item->col);
    if (cell == nullptr)
        return false;
    // Text and state go through their setters and the other fields are written directly. State
    // must not be shortened to a direct write, because SetItemState also keeps the selection map
    // in step. Fields whose bit is missing from the mask keep their old value.
    if (item->mask & GVIF_TEXT)
        SetItemText(item->row, item->col, item->szText);
    if (item->mask & GVIF_PARAM)
        cell->lParam = item->lParam;
    if (item->mask & GVIF_IMAGE)
        cell->iImage = item->iImage;
    if (item->mask & GVIF_STATE)
        SetItemState(item->row, item->col, item->state);
    if (item->mask & GVIF_FORMAT)
        cell->nFormat = item->nFormat;
    if (item->mask & GVIF_BKCLR)
        cell->crBkClr = item->crBkClr;
    if (item->mask & GVIF_FGCLR)
        cell->crFgClr = item->crFgClr;
    if (item->mask & GVIF_FONT)
        cell->lfFont = item->lfFont;
    return true;
}

bool CGridCtrl::GetItem(_GV_ITEM* item)
{
    // The record's row, col and mask are input. Only the fields named in the mask are overwritten,
    // the others stay as the caller left them.
    if (item == nullptr)
        return false;
    CGridCell* cell = GetCell(item->row, item->col);
    if (cell == nullptr)
        return false;
    if (item->mask & GVIF_TEXT)
        item->szText = GetItemText(item->row, item->col);
    if (item->mask & GVIF_PARAM)
        item->lParam = cell->lParam;
    if (item->mask & GVIF_IMAGE)
        item->iImage = cell->iImage;
    if (item->mask & GVIF_STATE)
        item->state = cell->state;
    if (item->mask & GVIF_FORMAT)
        item->nFormat = cell->nFormat;
    if (item->mask & GVIF_BKCLR)
        item->crBkClr = cell->crBkClr;
    if (item->mask & GVIF_FGCLR)
        item->crFgClr = cell->crFgClr;
    if (item->mask & GVIF_FONT)
        item->lfFont = cell->lfFont;
    return true;
}

namespace {

// Writes one field chosen by a member pointer. The cell comes straight from GetCell, so a null
// stands for an address outside the grid and makes the calling setter return false.
template <class T, class V>
bool StoreField(CGridCell* cell, T CGridCell::*member, const V& value)
{
    if (cell == nullptr)
        return false;
    cell->*member = value;
    return true;
}

// T is deduced from the member and from def alike, so the default must have exactly the field's
// type; hence intptr_t(0), 0u and COLORREF(0) in the getters.
template <class T>
T ReadField(const CGridCell* cell, T CGridCell::*member, T def)
{
    return cell != nullptr ? cell->*member : def;
}

} // namespace

// Like the other field setters below, this changes the cell but asks for no repaint.
bool CGridCtrl::SetItemText(int row, int col, const QString& text)
{
    return StoreField(GetCell(row, col), &CGridCell::szText, text);
}

QString CGridCtrl::GetItemText(int row, int col)
{
    return ReadField(GetCell(row, col), &CGridCell::szText, QString());
}

bool CGridCtrl::SetItemData(int row, int col, intptr_t data)
{
    return StoreField(GetCell(row, col), &CGridCell::lParam, data);
}

intptr_t CGridCtrl::GetItemData(int row, int col) const
{
    return ReadField(GetCell(row, col), &CGridCell::lParam, intptr_t(0));
}

bool CGridCtrl::SetItemImage(int row, int col, int image)
{
    return StoreField(GetCell(row, col), &CGridCell::iImage, image);
}

int CGridCtrl::GetItemImage(int row, int col) const
{
    return ReadField(GetCell(row, col), &CGridCell::iImage, -1);
}

// Replaces the whole state and does not add bits. To set one bit, read the state with
// GetItemState, combine, and pass the result.
bool CGridCtrl::SetItemState(int row, int col, uint32_t state)
{
    CGridCell* cell = GetCell(row, col);
    if (cell == nullptr)
        return false;
    const uint32_t key = (uint32_t(col) << 16) | (uint32_t(row) & 0xFFFF);
    // The map mirrors the GVIS_SELECTED bit and changes only when that bit flips. The test needs
    // the old state, so cell->state is assigned at the very end.
    if ((cell->state & GVIS_SELECTED) && !(state & GVIS_SELECTED))
        m_SelectedCellMap.remove(key);
    else if (!(cell->state & GVIS_SELECTED) && (state & GVIS_SELECTED))
        m_SelectedCellMap.insert(key, CCellID(row, col));
    // The flag is only raised here. Taking GVIS_MODIFIED off a cell again does not lower it, as
    // other cells may still carry the bit.
    if (state & GVIS_MODIFIED)
        m_bCellsMarked = true;
    cell->state = state;
    return true;
}

uint32_t CGridCtrl::GetItemState(int row, int col) const
{
    return ReadField(GetCell(row, col), &CGridCell::state, 0u);
}

bool CGridCtrl::SetItemFormat(int row, int col, uint32_t format)
{
    return StoreField(GetCell(row, col), &CGridCell::nFormat, format);
}

uint32_t CGridCtrl::GetItemFormat(int row, int col) const
{
    return ReadField(GetCell(row, col), &CGridCell::nFormat, 0u);
}

bool CGridCtrl::SetItemBkColour(int row, int col, COLORREF colour)
{
    return StoreField(GetCell(row, col), &CGridCell::crBkClr, colour);
}

// An address outside the grid reads as 0, which is black, while a cell with no colour of its own
// reads as CLR_NONE_SET.
COLORREF CGridCtrl::GetItemBkColour(int row, int col) const
{
    return ReadField(GetCell(row, col), &CGridCell::crBkClr, COLORREF(0));
}

bool CGridCtrl::SetItemFgColour(int row, int col, COLORREF colour)
{
    return StoreField(GetCell(row, col), &CGridCell::crFgClr, colour);
}

COLORREF CGridCtrl::GetItemFgColour(int row, int col) const
{
    return ReadField(GetCell(row, col), &CGridCell::crFgClr, COLORREF(0));
}

bool CGridCtrl::SetItemFont(int row, int col, const QFont* font)
{
    CGridCell* cell = GetCell(row, col);
    if (cell == nullptr || font == nullptr)
        return false;
    cell->lfFont = *font;
    return true;
}

// Never null: an address outside the grid gives the grid's font. The pointer leads into the cell
// and dies with it, so copy the font before deleting or replacing cells.
const QFont* CGridCtrl::GetItemFont(int row, int col) const
{
    const CGridCell* cell = GetCell(row, col);
    return cell != nullptr ? &cell->lfFont : &m_Logfont;
}

// ---------------------------------------------------------------- counts

bool CGridCtrl::SetRowCount(int rows)
{
    if (rows < 0)
        rows = 0;
    if (rows == m_nRows)
        return true;
    if (rows < m_nFixedRows)
        m_nFixedRows = rows;
    // The focus is dropped while the old rows still exist, so SetFocusCell can still reach the
    // cell that loses it.
    if (m_idCurrentCell.row >= rows)
        SetFocusCell(-1, -1);
    const int oldRows = m_nRows;
    // Going from 10 rows to 7, this empties rows 7, 8 and 9. It has to run before m_nRows changes,
    // because GetCell refuses rows at or past the count and their selection entries would stay.
    // When the grid grows the loop does not run.
    for (int row = rows; row < oldRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CGridCell* cell = GetCell(row, col))
                EmptyCell(cell, row, col);
    m_nRows = rows;
    m_RowData.resize(size_t(rows));
    m_arRowHeights.resize(size_t(rows), m_nDefCellHeight);
    m_arRowStyles.resize(size_t(rows), 0);
    // Runs from the top down so that each new row finds the finished row above it, whose formats
    // CreateCell copies.
    for (int row = oldRows; row < rows; ++row) {
        m_arRowHeights[size_t(row)] = m_nDefCellHeight;
        m_arRowStyles[size_t(row)] = 0;
        GridRow& data = m_RowData[size_t(row)];
        data.resize(size_t(m_nCols));
        for (int col = 0; col < m_nCols; ++col)
            data[size_t(col)] = CreateCell(row, col);
    }
    // RowStarts serves cached sums until they are marked as out of date, so each change to the row
    // heights in this class is followed by this call, and before anything asks for positions.
    RowsChanged();
    if (m_bAllowDraw) {
        ResetScrollBars();
        viewport()->update();
    }
    return true;
}

bool CGridCtrl::SetColumnCount(int cols)
{
    if (cols < 0)
        cols = 0;
    if (cols == m_nCols)
        return true;
    if (cols < m_nFixedCols)
        m_nFixedCols = cols;
    if (m_idCurrentCell.col >= cols)
        SetFocusCell(-1, -1);
    const int oldCols = m_nCols;
    // As with rows, the cells to go are emptied while m_nCols still lets GetCell reach them.
    for (int row = 0; row < m_nRows; ++row)
        for (int col = cols; col < oldCols; ++col)
            if (CGridCell* cell = GetCell(row, col))
                EmptyCell(cell, row, col);
    m_nCols = cols;
    // Each row is cut or extended to the same length. New places hold null until the last loop
    // fills them.
    for (GridRow& data : m_RowData)
        data.resize(size_t(cols));
    m_arColWidths.resize(size_t(cols), m_nDefCellWidth);
    m_arColDefWidths.resize(size_t(cols), m_nDefCellWidth);
    for (int col = oldCols; col < cols; ++col) {
        m_arColWidths[size_t(col)] = m_nDefCellWidth;
        m_arColDefWidths[size_t(col)] = m_nDefCellWidth;
    }
    // The row loop is the outer one, so the cell above a new cell already exists and can pass on
    // its format.
    for (int row = 0; row < m_nRows; ++row)
        for (int col = oldCols; col < cols; ++col)
            m_RowData[size_t(row)][size_t(col)] = CreateCell(row, col);
    if (m_bAllowDraw) {
        ResetScrollBars();
        viewport()->update();
    }
    return true;
}

namespace {

// Fixed rows and fixed columns follow one rule along their own axis: the
// grid grows to hold the band, a focus inside it is dropped, and the arrow
// keys may be stopped at its edge.
bool SetFixedBand(CGridCtrl& grid, int count, bool stopArrows, int total, bool (CGridCtrl::*setCount)(int),
                  const CCellID& focus, const int& focusIndex, int& fixedCount, int& arrowStop)
{
    // A band larger than the grid makes the grid grow first. If that fails, neither the band nor
    // the focus has been touched.
    if (count > total && !(grid.*setCount)(count))
        return false;
    // A missing focus has index -1, which is below every band size of zero or more; the IsValid
    // test keeps that case from counting as a focus inside the band.
    if (focusIndex < count && focus.IsValid())
        grid.SetFocusCell(-1, -1);
    // fixedCount and arrowStop are references to the grid's own members, so these assignments
    // change the grid. Without stopArrows the earlier stop stays in force.
    fixedCount = count;
    if (stopArrows)
        arrowStop = count;
    if (grid.IsRedrawAllowed())
        grid.viewport()->update();
    return true;
}

} // namespace

bool CGridCtrl::SetFixedRowCount(int rows, bool stopArrows)
{
    return SetFixedBand(*this, rows, stopArrows, m_nRows, &CGridCtrl::SetRowCount, m_idCurrentCell, m_idCurrentCell.row,
                        m_nFixedRows, m_nArrowStopRow);
}

bool CGridCtrl::SetFixedColumnCount(int cols, bool stopArrows)
{
    return SetFixedBand(*this, cols, stopArrows, m_nCols, &CGridCtrl::SetColumnCount, m_idCurrentCell,
                        m_idCurrentCell.col, m_nFixedCols, m_nArrowStopCol);
}

// ---------------------------------------------------------------- insert and delete

int CGridCtrl::InsertColumn(const QString& heading, uint32_t format, int col)
{
    // A negative col appends. A col equal to the column count is refused, unlike in InsertRow,
    // which appends for any row past the end.
    if (col >= 0 && col >= m_nCols)
        return -1;
    // The selection is kept by cell address, and the insertion moves the cells to the right of it
    // to other addresses.
    ResetSelectedRange();
    // The heading is stored in row 0, so an empty grid gets that row first.
    if (m_nRows < 1)
        SetRowCount(1);
    const int index = col < 0 ? m_nCols : col;
    // The widths are only placeholders here; the real width is measured from the heading further
    // down.
    m_arColWidths.insert(m_arColWidths.begin() + index, 0);
    m_arColDefWidths.insert(m_arColDefWidths.begin() + index, 0);
    // When row r is handled, row r - 1 already has its new cell, so both agree on what lies at
    // this index.
    for (int row = 0; row < m_nRows; ++row) {
        if (size_t(row) >= m_RowData.size())
            return -1;
        std::unique_ptr<CGridCell> cell = CreateCell(row, index);
        GridRow& data = m_RowData[size_t(row)];
        data.insert(data.begin() + index, std::move(cell));
    }
    // The count rises only after all rows hold the new cell. The setters below depend on it: for
    // an appended column GetCell would refuse the index until now.
    ++m_nCols;
    SetItemText(0, index, heading);
    // Overrides the format CreateCell chose, so the whole column, heading included, has the format
    // asked for.
    for (int row = 0; row < m_nRows; ++row)
        SetItemFormat(row, index, format);
    const int width = GetTextExtent(heading, true).width();
    m_arColWidths[size_t(index)] = width;
    m_arColDefWidths[size_t(index)] = width;
    if (m_idCurrentCell.IsValid() && m_idCurrentCell.col > index)
        ++m_idCurrentCell.col;
    ResetScrollBars();
    return index;
}

int CGridCtrl::InsertRow(const QString& heading, int row)
{
    // Any row past the end is turned into an append, so this insertion does not fail for a large
    // index.
    if (row >= m_nRows)
        row = -1;
    ResetSelectedRange();
    if (m_nCols < 1)
        SetColumnCount(1);
    const int index = row < 0 ? m_nRows : row;
    m_arRowHeights.insert(m_arRowHeights.begin() + index, 0);
    m_arRowStyles.insert(m_arRowStyles.begin() + index, 0);
    // The new row starts as a line of null pointers. It is put in place and counted first, and the
    // loop then fills it with cells that take their format from the row above.
    m_RowData.insert(m_RowData.begin() + index, GridRow(size_t(m_nCols)));
    ++m_nRows;
    for (int col = 0; col < m_nCols; ++col)
        m_RowData[size_t(index)][size_t(col)] = CreateCell(index, col);
    SetItemText(index, 0, heading);
    // A row without a heading gets the default height, otherwise the height of the heading in bold
    // with the margin above and below.
    m_arRowHeights[size_t(index)] = heading.isEmpty() ? m_nDefCellHeight : GetTextExtent(heading, true).height();
    RowsChanged();
    if (m_idCurrentCell.IsValid() && m_idCurrentCell.row > index)
        ++m_idCurrentCell.row;
    ResetScrollBars();
    return index;
}

namespace {

// A row or column at index has gone: the fixed band shrinks if it held it,
// and the focus goes with it or moves back by one.
void ForgetIndex(int index, int& fixedCount, int& focusIndex, CCellID& focus)
{
    if (index < fixedCount)
        --fixedCount;
    // focusIndex is a part of focus, so clearing focus also sets it to -1. With 2 fixed rows and
    // the focus on row 5, deleting row 1 leaves 1 fixed row and the focus on row 4, while deleting
    // row 5 drops the focus.
    if (focusIndex == index)
        focus = CCellID();
    else if (focusIndex > index)
        --focusIndex;
}

} // namespace

bool CGridCtrl::DeleteColumn(int col)
{
    if (col < 0 || col >= m_nCols)
        return false;
    ResetSelectedRange();
    // Each cell is emptied before it is erased, to take it out of the selection map. m_nCols is
    // lowered only after the loop, or GetCell would refuse the last column in it.
    for (int row = 0; row < m_nRows; ++row) {
        if (CGridCell* cell = GetCell(row, col))
            EmptyCell(cell, row, col);
        GridRow& data = m_RowData[size_t(row)];
        data.erase(data.begin() + col);
    }
    m_arColWidths.erase(m_arColWidths.begin() + col);
    m_arColDefWidths.erase(m_arColDefWidths.begin() + col);
    --m_nCols;
    ForgetIndex(col, m_nFixedCols, m_idCurrentCell.col, m_idCurrentCell);
    ResetScrollBars();
    return true;
}

bool CGridCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    ResetSelectedRange();
    // Emptying needs the row at its old address, so it comes before the erase; afterwards the next
    // row would answer to this index.
    for (int col = 0; col < m_nCols; ++col)
        if (CGridCell* cell = GetCell(row, col))
            EmptyCell(cell, row, col);
    m_RowData.erase(m_RowData.begin() + row);
    m_arRowHeights.erase(m_arRowHeights.begin() + row);
    m_arRowStyles.erase(m_arRowStyles.begin() + row);
    --m_nRows;
    ForgetIndex(row, m_nFixedRows, m_idCurrentCell.row, m_idCurrentCell);
    RowsChanged();
    ResetScrollBars();
    return true;
}

// Goes from the last row up, so that a deletion does not shift the rows still to be deleted. Each
// step also updates focus and scroll bars.
bool CGridCtrl::DeleteNonFixedRows()
{
    for (int row = m_nRows - 1; row >= m_nFixedRows; --row)
        DeleteRow(row);
    return true;
}

bool CGridCtrl::DeleteAllItems()
{
    // The store is thrown away as a whole, without EmptyCell for each cell, so the selection map
    // and the focus are cleared by hand below.
    ResetSelectedRange();
    m_arColWidths.clear();
    m_arColDefWidths.clear();
    m_arRowHeights.clear();
    m_arRowStyles.clear();
    m_RowData.clear();
    m_SelectedCellMap.clear();
    m_idCurrentCell = CCellID();
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
    RowsChanged();
    ResetScrollBars();
    return true;
}

CCellID CGridCtrl::GetNextItem(const CCellID& start, int flags) const
{
    // The state bits and the direction bits share one argument, and this mask leaves only the
    // state bits. A cell matches if it has at least one of them; with no state bit given nothing
    // matches and the result is an invalid address.
    const uint32_t wanted = uint32_t(flags) & (GVIS_FOCUSED | GVIS_SELECTED | GVIS_DROPHILITED | GVIS_READONLY
                                               | GVIS_MODIFIED);
    auto matches = [&](int row, int col) { return (GetItemState(row, col) & wanted) != 0; };
    // A start row of -1 or 0 means the first row below the fixed ones.
    const int firstRow = start.row <= 0 ? m_nFixedRows : start.row;
    // All three directions together search in reading order, starting after the start cell. With 5
    // columns, one of them fixed, a start at (2, 3) tries (2, 4), then (3, 1), (3, 2) and so on. A
    // start of (-1, -1) begins at the first cell that is not fixed.
    if ((flags & GVNI_BELOW) && (flags & GVNI_TOLEFT) && (flags & GVNI_TORIGHT)) {
        int col = start.col + 1 <= 0 ? m_nFixedCols : start.col + 1;
        for (int row = firstRow; row < m_nRows; ++row) {
            for (; col < m_nCols; ++col)
                if (matches(row, col))
                    return CCellID(row, col);
            // Only the first row starts in the middle; the following ones begin at the first
            // column that is not fixed.
            col = m_nFixedCols;
        }
        return CCellID();
    }
    // Below and right search a block: the start row and those under it, but in each of them only
    // the columns right of the start. From (2, 3) the cell (3, 2) is therefore not tried.
    if ((flags & GVNI_BELOW) && (flags & GVNI_TORIGHT)) {
        const int firstCol = start.col + 1 <= 0 ? m_nFixedCols : start.col + 1;
        for (int row = firstRow; row < m_nRows; ++row)
            for (int col = firstCol; col < m_nCols; ++col)
                if (matches(row, col))
                    return CCellID(row, col);
        return CCellID();
    }
    // A single direction stays in the start's own row or column and leaves out the start cell. If
    // several bits are set here, above wins over below, below over left and left over right.
    if (flags & GVNI_ABOVE) {
        for (int row = start.row - 1; row >= m_nFixedRows; --row)
            if (matches(row, start.col))
                return CCellID(row, start.col);
    } else if (flags & GVNI_BELOW) {
        for (int row = start.row + 1; row < m_nRows; ++row)
            if (matches(row, start.col))
                return CCellID(row, start.col);
    } else if (flags & GVNI_TOLEFT) {
        for (int col = start.col - 1; col >= m_nFixedCols; --col)
            if (matches(start.row, col))
                return CCellID(start.row, col);
    } else if (flags & GVNI_TORIGHT) {
        for (int col = start.col + 1; col < m_nCols; ++col)
            if (matches(start.row, col))
                return CCellID(start.row, col);
    }
    return CCellID();
}

// ---------------------------------------------------------------- sorting

void CGridCtrl::SwapRows(int a, int b)
{
    // Swaps the row vectors, so the cells themselves stay where they are in memory and pointers to
    // them remain good, but now belong to another row. Height and style travel with the row; the
    // focus address does not.
    std::swap(m_RowData[size_t(a)], m_RowData[size_t(b)]);
    std::swap(m_arRowHeights[size_t(a)], m_arRowHeights[size_t(b)]);
    std::swap(m_arRowStyles[size_t(a)], m_arRowStyles[size_t(b)]);
    RowsChanged();
}

bool CGridCtrl::SortTextItems(int col, bool ascending)
{
    // After sorting, a selected address would hold another row's cell, so the selection goes
    // first.
    ResetSelectedRange();
    return SortTextItems(col, ascending, m_nFixedRows, -1);
}

namespace {

// Quicksort of the rows low..high on key(row); compare(a, b) is below,
// at or above zero as a sorts before, with or after b. Rows whose keys
// compare equal are not swapped.
template <class Key, class Compare, class Swap>
void SortRowRange(int low, int high, bool ascending, const Key& key, const Compare& compare, const Swap& swap)
{
    if (high <= low)
        return;
    // The pivot is a copy of the key and not a row index, so the swaps below cannot change it.
    // Ascending keys 3, 1, 2: the pivot is 1, rows 0 and 1 swap to give 1, 3, 2, and the call for
    // rows 1..2 then makes 1, 2, 3.
    const auto pivot = key((low + high) / 2);
    int lo = low;
    int hi = high;
    while (lo <= hi) {
        if (ascending) {
            while (lo < high && compare(key(lo), pivot) < 0)
                ++lo;
            while (hi > low && compare(key(hi), pivot) > 0)
                --hi;
        } else {
            while (lo < high && compare(key(lo), pivot) > 0)
                ++lo;
            while (hi > low && compare(key(hi), pivot) < 0)
                --hi;
        }
        if (lo <= hi) {
            // Spares a pointless row swap. Both indices still move on for equal keys, which is
            // what ends the loop when many rows are alike.
            if (compare(key(lo), key(hi)) != 0)
                swap(lo, hi);
            ++lo;
            --hi;
        }
    }
    // Here hi is below lo, so the two parts do not overlap and each is smaller than low..high.
    // Rows with equal keys may still change their order among themselves.
    if (low < hi)
        SortRowRange(low, hi, ascending, key, compare, swap);
    if (lo < high)
        SortRowRange(lo, high, ascending, key, compare, swap);
}

} // namespace

bool CGridCtrl::SortTextItems(int col, bool ascending, int low, int high)
{
    if (col >= m_nCols)
        return false;
    if (high == -1)
        high = m_nRows - 1;
    // With fewer than two rows there is nothing to sort and the answer is false, so false does not
    // always mean a bad column.
    if (high <= low)
        return false;
    // QString::compare is case-sensitive and goes character by character: "B" comes before "a" and
    // "10" before "9". For numbers, use SortItems with a compare function.
    SortRowRange(
        low, high, ascending, [&](int row) { return GetItemText(row, col); },
        [](const QString& a, const QString& b) { return QString::compare(a, b); },
        [&](int a, int b) { SwapRows(a, b); });
    return true;
}

bool CGridCtrl::SortItems(CompareFunc compare, int col, bool ascending, intptr_t data)
{
    ResetSelectedRange();
    return SortItems(compare, col, ascending, data, m_nFixedRows, -1);
}

bool CGridCtrl::SortItems(CompareFunc compare, int col, bool ascending, intptr_t data, int low, int high)
{
    if (col >= m_nCols || compare == nullptr)
        return false;
    if (high == -1)
        high = m_nRows - 1;
    if (high <= low)
        return false;
    // The callback gets the two cells' lParam values, not rows or texts, and data unchanged. It
    // answers as for an ascending sort; SortRowRange turns the order round for a descending one.
    SortRowRange(
        low, high, ascending, [&](int row) { return GetItemData(row, col); },
        [&](intptr_t a, intptr_t b) { return compare(a, b, data); }, [&](int a, int b) { SwapRows(a, b); });
    return true;
}

// ---------------------------------------------------------------- sizes

const std::vector<int>& CGridCtrl::RowStarts() const
{
    if (m_bRowStartsDirty) {
        // Running sums with one entry more than there are rows: heights 20, 30, 10 give 0, 20, 50,
        // 60. The extra entry is the total height, and it lets back() and index 0 work for an
        // empty grid too.
        m_rowStarts.resize(m_arRowHeights.size() + 1);
        int sum = 0;
        m_rowStarts[0] = 0;
        for (size_t i = 0; i < m_arRowHeights.size(); ++i) {
            sum += m_arRowHeights[i];
            m_rowStarts[i + 1] = sum;
        }
        m_bRowStartsDirty = false;
    }
    return m_rowStarts;
}

int CGridCtrl::RowAtOffset(int y) const
{
    // With starts 0, 20, 50, 60 an offset of 20 gives row 1. An offset of 60 or more gives 3, the
    // row count, so callers have to check the upper end. Rows of height zero are passed over,
    // since their end is not past the offset.
    const std::vector<int>& starts = RowStarts();
    // First row r with starts[r + 1] > y.
    auto it = std::upper_bound(starts.begin() + 1, starts.end(), y);
    return int(it - starts.begin()) - 1;
}

int CGridCtrl::GetRowHeight(int row) const
{
    return row >= 0 && row < m_nRows ? m_arRowHeights[size_t(row)] : -1;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return col >= 0 && col < m_nCols ? m_arColWidths[size_t(col)] : -1;
}

bool CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_nCols || width < 0)
        return false;
    // The bars and the picture are left alone, so a caller setting several widths can follow up
    // once with ResetScrollBars and an update.
    m_arColWidths[size_t(col)] = width;
    return true;
}

bool CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_nRows || height < 0)
        return false;
    // A maximum of zero or less means no limit. With a maximum of 100, a height of 150 is stored
    // as 100 and the row is marked as cut; a height of exactly 100 is not a cut.
    const bool cut = m_nMaxRowHeight > 0 && m_nMaxRowHeight < height;
    m_arRowHeights[size_t(row)] = cut ? m_nMaxRowHeight : height;
    SetRowStyleCut(cut, row);
    RowsChanged();
    return true;
}

int CGridCtrl::GetFixedRowHeight() const
{
    // The start of the first row after the band is the band's height. The index is good because
    // the fixed count is lowered whenever the row count falls below it.
    return RowStarts()[size_t(m_nFixedRows)];
}

int CGridCtrl::GetFixedColumnWidth() const
{
    int width = 0;
    for (int col = 0; col < m_nFixedCols; ++col)
        width += m_arColWidths[size_t(col)];
    return width;
}

int CGridCtrl::GetVirtualHeight() const
{
    return RowStarts().back();
}

int CGridCtrl::GetVirtualWidth() const
{
    int width = 0;
    for (int w : m_arColWidths)
        width += w;
    return width;
}

int CGridCtrl::ClientWidth() const
{
    return viewport()->width();
}

int CGridCtrl::ClientHeight() const
{
    return viewport()->height();
}

QFont CGridCtrl::CellFont(const CGridCell* cell, bool bold) const
{
    QFont font = cell != nullptr ? cell->lfFont : m_Logfont;
    if (bold)
        font.setWeight(QFont::DemiBold);
    return font;
}

QSize CGridCtrl::GetTextExtent(const QString& text, bool bold) const
{
    QFont font = m_Logfont;
    if (bold)
        font.setWeight(QFont::DemiBold);
    // Measures a single line. With a margin of 3, text of 40 by 15 pixels gives 46 by 21.
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(text) + 2 * m_nMargin, fm.height() + 2 * m_nMargin);
}

QSize CGridCtrl::GetCellExtent(int row, int col)
{
    const CGridCell* cell = GetCell(row, col);
    // Fixed cells are measured in the heavier weight, which needs more room for the same text.
    const QFontMetrics fm(CellFont(cell, IsCellFixed(row, col)));
    QString text = GetItemText(row, col);
    if (text.isEmpty())
        text = QStringLiteral("c");
    QSize size;
    if (!m_bMultiLine) {
        size = QSize(fm.horizontalAdvance(text), fm.height());
    } else {
        // Wrapped text is measured against the default width if there is one, else the current
        // width. At a column width of 100 and a margin of 3 that leaves 100 - 2 - 1 - 3 = 94. The
        // lower limit of 1 keeps the width positive in very narrow columns, and the tall rectangle
        // leaves room for the lines.
        const int def = GetDefaultColumnWidth(col);
        const int width = std::max(1, (def != 0 ? def : GetColumnWidth(col)) - 2 - 1 - m_nMargin);
        const QRect r = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        size = r.size();
    }
    int imageWidth = 0;
    int imageHeight = 0;
    if (m_pImageList != nullptr && cell != nullptr && cell->iImage >= 0 && cell->iImage < m_pImageList->size()) {
        imageWidth = m_pImageList->at(cell->iImage).width();
        imageHeight = m_pImageList->at(cell->iImage).height();
    }
    // The image stands beside the text, so widths add up, while the taller of the two sets the
    // height. Text of 40 by 15, a margin of 3 and an image of 16 by 16 give 40 + 12 + 16 = 68 by
    // max(16, 21) = 21.
    return QSize(size.width() + 4 * m_nMargin + imageWidth, std::max(imageHeight, size.height() + 2 * m_nMargin));
}

bool CGridCtrl::AutoSizeColumn(int col)
{
    if (col < 0 || col >= m_nCols)
        return false;
    int width = 0;
    for (int row = 0; row < m_nRows; ++row)
        width = std::max(width, GetCellExtent(row, col).width());
    m_arColWidths[size_t(col)] = width;
    ResetScrollBars();
    return true;
}

bool CGridCtrl::AutoSizeRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return false;
    int height = 0;
    for (int col = 0; col < m_nCols; ++col)
        height = std::max(height, GetCellExtent(row, col).height());
    // A row is kept small enough to fit into the view below the fixed rows. In a very small view
    // this limit can fall below zero, which SetRowHeight would refuse, hence the max with 0
    // further down.
    height = std::min(height, ClientHeight() - GetFixedRowHeight() - 1);
    const int old = m_arRowHeights[size_t(row)];
    SetRowHeight(row, std::max(height, 0));
    // Compares the stored height and not the measured one, because SetRowHeight may have cut it.
    // The parent is told only of a real change, and false means that nothing changed.
    if (m_arRowHeights[size_t(row)] == old)
        return false;
    ResetScrollBars();
    SendMessageToParent(row, 0, GVN_ROWHEIGHT_CHANGED);
    return true;
}

void CGridCtrl::AutoSizeColumns()
{
    for (int col = 0; col < m_nCols; ++col)
        AutoSizeColumn(col);
}

void CGridCtrl::AutoSizeRows()
{
    for (int row = m_nFixedRows; row < m_nRows; ++row)
        AutoSizeRow(row);
}

void CGridCtrl::AutoSize()
{
    // The loop below only ever raises the sizes, so old ones must be cleared first or no column or
    // row could become smaller.
    std::fill(m_arColWidths.begin(), m_arColWidths.end(), 0);
    std::fill(m_arRowHeights.begin(), m_arRowHeights.end(), 0);
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col) {
            const QSize size = GetCellExtent(row, col);
            m_arColWidths[size_t(col)] = std::max(m_arColWidths[size_t(col)], size.width());
            m_arRowHeights[size_t(row)] = std::max(m_arRowHeights[size_t(row)], size.height());
        }
    RowsChanged();
    ResetScrollBars();
    if (m_bAllowDraw)
        viewport()->update();
}

namespace {

// Shares d pixels over n sizes: d / n each, the remainder one pixel at a
// time from the first.
void ShareOut(std::vector<int>& sizes, int d)
{
    const int n = int(sizes.size());
    if (n == 0)
        return;
    for (int& size : sizes)
        size += d / n;
    // Integer division rounds toward zero, so one formula serves both signs. For three sizes, 10
    // pixels give 4, 3, 3 and -10 takes away 4, 3, 3.
    const int rest = d > 0 ? d % n : (-d) % n;
    for (int i = 0; i < rest; ++i)
        sizes[size_t(i)] += d > 0 ? 1 : -1;
}

} // namespace

void CGridCtrl::ExpandColumnsToFit()
{
    if (m_nCols <= 0)
        return;
    // Before the grid is shown its width is not settled, so the call is put off and showEvent
    // repeats it. In that repeat FitWhenShown returns false and the work below is done.
    if (FitWhenShown([this] { ExpandColumnsToFit(); }))
        return;
    // The amount is negative when the columns are wider than the view, and they then shrink to
    // fit.
    ShareOut(m_arColWidths, ClientWidth() - GetVirtualWidth());
    ResetScrollBars();
    if (m_bAllowDraw)
        viewport()->update();
}

void CGridCtrl::ExpandRowsToFit()
{
    if (m_nRows <= 0)
        return;
    ShareOut(m_arRowHeights, ClientHeight() - GetVirtualHeight());
    RowsChanged();
    ResetScrollBars();
    if (m_bAllowDraw)
        viewport()->update();
}

void CGridCtrl::ExpandToFit()
{
    ExpandColumnsToFit();
    ExpandRowsToFit();
    // Fitting the rows can make the vertical bar come or go, which changes the width of the view,
    // so the columns are fitted again.
    ExpandColumnsToFit();
}

// ---------------------------------------------------------------- geometry

int CGridCtrl::GetScrollPos32(Qt::Orientation bar) const
{
    return bar == Qt::Vertical ? verticalScrollBar()->value() : horizontalScrollBar()->value();
}

void CGridCtrl::SetScrollPos32(Qt::Orientation bar, int pos)
{
    QScrollBar* sb = bar == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    // The bar limits the value to its range, and a change of value comes back through
    // scrollContentsBy.
    sb->setValue(pos);
}

int CGridCtrl::GetVirtualRowStart(int row) const
{
    // The row count itself is allowed and gives the lower end of the last row. The fixed rows'
    // height is part of the result, so the first scrolling row starts at that height when the
    // position is 0.
    if (row < 0 || row > m_nRows)
        return 0;
    return RowStarts()[size_t(row)] - GetScrollPos32(Qt::Vertical);
}

CCellID CGridCtrl::GetTopleftNonFixedCell() const
{
    // The first row (column) whose start is at or past the scroll position:
    // a row cut by the position is not shown.
    const int vpos = GetScrollPos32(Qt::Vertical);
    const int hpos = GetScrollPos32(Qt::Horizontal);
    CCellID cell(m_nFixedRows, m_nFixedCols);
    if (m_nRows > m_nFixedRows && vpos > 0) {
        // Positions count from the end of the fixed rows, so the band's height is added first.
        // With starts 0, 20, 50, 80 and one fixed row, a position of 10 looks for 30 and finds row
        // 2, which starts at 50.
        const std::vector<int>& starts = RowStarts();
        const int base = starts[size_t(m_nFixedRows)];
        auto it = std::lower_bound(starts.begin() + m_nFixedRows, starts.end() - 1, base + vpos);
        // The search leaves out the final total and may run off the end, so the result is held to
        // the last row.
        cell.row = std::min(int(it - starts.begin()), m_nRows - 1);
    }
    // The same rule for columns, added up one by one: widths of 40 and a position of 50 move past
    // two columns.
    int right = 0;
    while (right < hpos && cell.col < m_nCols - 1)
        right += m_arColWidths[size_t(cell.col++)];
    return cell;
}

bool CGridCtrl::GetCellOrigin(int row, int col, QPoint* p) const
{
    if (!IsValid(row, col) || p == nullptr)
        return false;
    const CCellID topLeft = GetTopleftNonFixedCell();
    // A cell scrolled off above or to the left has no origin. Cells past the right or lower edge
    // do get one, outside the view, so callers test the far edges themselves.
    if ((row >= m_nFixedRows && row < topLeft.row) || (col >= m_nFixedCols && col < topLeft.col))
        return false;
    int x = 0;
    if (col < m_nFixedCols) {
        for (int c = 0; c < col; ++c)
            x += m_arColWidths[size_t(c)];
    } else {
        x = GetFixedColumnWidth();
        for (int c = topLeft.col; c < col; ++c)
            x += m_arColWidths[size_t(c)];
    }
    // Scrolling rows are placed from the top row shown, directly under the fixed band. With starts
    // 0, 20, 50, 80, one fixed row and row 2 on top, row 3 lies at 20 + 80 - 50 = 50.
    const std::vector<int>& starts = RowStarts();
    int y = 0;
    if (row < m_nFixedRows)
        y = starts[size_t(row)];
    else
        y = starts[size_t(m_nFixedRows)] + starts[size_t(row)] - starts[size_t(topLeft.row)];
    *p = QPoint(x, y);
    return true;
}

bool CGridCtrl::GetCellRect(int row, int col, QRect* rect) const
{
    QPoint origin;
    // The corners of a QRect made from two points are both inside it, hence the -1: a column at 10
    // with a width of 40 covers 10 to 49.
    if (rect == nullptr || !GetCellOrigin(row, col, &origin))
        return false;
    *rect = QRect(origin, QPoint(origin.x() + GetColumnWidth(col) - 1, origin.y() + GetRowHeight(row) - 1));
    return true;
}

bool CGridCtrl::GetTextRect(int row, int col, QRect* rect) const
{
    if (!GetCellRect(row, col, rect))
        return false;
    const CGridCell* cell = GetCell(row, col);
    // The text starts after the image and one margin: an image 16 wide and a margin of 3 move the
    // left edge by 19. The same index check as in GetCellExtent keeps a bad image number from
    // being looked up.
    if (m_pImageList != nullptr && cell != nullptr && cell->iImage >= 0 && cell->iImage < m_pImageList->size())
        rect->setLeft(rect->left() + m_pImageList->at(cell->iImage).width() - 1 + m_nMargin + 1);
    return true;
}

bool CGridCtrl::GetCellRangeRect(const CCellRange& range, QRect* rect) const
{
    QPoint minOrigin;
    QPoint maxOrigin;
    // Both corner cells need an origin, so a range whose first row or column is scrolled off gives
    // false, even if the rest can be seen.
    if (rect == nullptr || !GetCellOrigin(range.GetMinRow(), range.GetMinCol(), &minOrigin)
        || !GetCellOrigin(range.GetMaxRow(), range.GetMaxCol(), &maxOrigin))
        return false;
    *rect = QRect(minOrigin, QPoint(maxOrigin.x() + GetColumnWidth(range.GetMaxCol()) - 1,
                                    maxOrigin.y() + GetRowHeight(range.GetMaxRow()) - 1));
    return true;
}

CCellID CGridCtrl::GetCellFromPt(QPoint point, bool allowFixed) const
{
    // Row and column are found separately, and a miss leaves -1 on its own axis only. A point
    // right of the last column can therefore come back with a good row, so test IsValid before
    // using the cell.
    const CCellID topLeft = GetTopleftNonFixedCell();
    CCellID cell;
    const int fixedWidth = GetFixedColumnWidth();
    if (point.x() < 0) {
        cell.col = -1;
    } else if (point.x() < fixedWidth) {
        if (allowFixed) {
            int x = 0;
            for (int col = 0; col < m_nFixedCols; ++col) {
                x += m_arColWidths[size_t(col)];
                if (x > point.x()) {
                    cell.col = col;
                    break;
                }
            }
        }
    } else {
        int x = fixedWidth;
        int col = topLeft.col;
        for (; col < m_nCols; ++col) {
            x += m_arColWidths[size_t(col)];
            if (x > point.x())
                break;
        }
        cell.col = col < m_nCols ? col : -1;
    }
    const int fixedHeight = GetFixedRowHeight();
    if (point.y() < 0) {
        cell.row = -1;
    } else if (point.y() < fixedHeight) {
        if (allowFixed)
            cell.row = RowAtOffset(point.y());
    } else if (m_nRows > m_nFixedRows) {
        const std::vector<int>& starts = RowStarts();
        // Turns the view's y into an offset over all rows. With 20 pixels of fixed rows and a top
        // row starting at 50, y = 55 becomes 85, which lies in the row from 80 to 110. Below the
        // last row the answer is the row count, turned into -1.
        const int row = RowAtOffset(point.y() - fixedHeight + starts[size_t(topLeft.row)]);
        cell.row = row < m_nRows ? row : -1;
    }
    return cell;
}

CCellRange CGridCtrl::GetVisibleNonFixedCellRange(QRect* out) const
{
    const CCellID topLeft = GetTopleftNonFixedCell();
    const int clientBottom = ClientHeight();
    const int clientRight = ClientWidth();
    int bottom = GetFixedRowHeight();
    int maxRow = topLeft.row;
    if (m_nRows > m_nFixedRows) {
        const std::vector<int>& starts = RowStarts();
        // The row that reaches the client bottom is included.
        const int row = RowAtOffset(clientBottom - bottom + starts[size_t(topLeft.row)] - 1);
        // The offset above is that of the view's last pixel, so a row starting exactly at the
        // lower edge does not count as visible.
        maxRow = std::min(row, m_nRows - 1);
        bottom = std::min(bottom + starts[size_t(maxRow) + 1] - starts[size_t(topLeft.row)], clientBottom);
    } else {
        // With fixed rows only, the maximum ends up one below the minimum. The range is then
        // invalid, which GetUnobstructedNonFixedCellRange checks for.
        maxRow = m_nRows - 1;
    }
    int right = GetFixedColumnWidth();
    int maxCol = topLeft.col;
    for (int col = topLeft.col; col < m_nCols; ++col) {
        right += m_arColWidths[size_t(col)];
        maxCol = col;
        if (right >= clientRight) {
            right = clientRight;
            break;
        }
    }
    maxCol = std::min(maxCol, m_nCols - 1);
    if (out != nullptr)
        *out = QRect(QPoint(0, 0), QPoint(right, bottom));
    return CCellRange(topLeft.row, topLeft.col, maxRow, maxCol);
}

CCellRange CGridCtrl::GetUnobstructedNonFixedCellRange() const
{
    CCellRange range = GetVisibleNonFixedCellRange();
    if (!range.IsValid())
        return range;
    QPoint origin;
    int maxRow = range.GetMaxRow();
    // Takes off the last row if the lower edge cuts it, but not if it is also the first, so the
    // range keeps at least one row. Columns are handled the same way below.
    if (GetCellOrigin(maxRow, range.GetMinCol(), &origin) && origin.y() + GetRowHeight(maxRow) > ClientHeight()
        && maxRow > range.GetMinRow())
        --maxRow;
    int maxCol = range.GetMaxCol();
    if (GetCellOrigin(range.GetMinRow(), maxCol, &origin) && origin.x() + GetColumnWidth(maxCol) > ClientWidth()
        && maxCol > range.GetMinCol())
        --maxCol;
    return CCellRange(range.GetMinRow(), range.GetMinCol(), maxRow, maxCol);
}

bool CGridCtrl::IsCellVisible(int row, int col) const
{
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return false;
    // Only the far edges need a test, since cells hidden above or to the left already failed in
    // GetCellOrigin. One visible pixel is enough.
    return origin.x() < ClientWidth() && origin.y() < ClientHeight();
}

bool CGridCtrl::IsCellFullVisible(int row, int col) const
{
    QPoint origin;
    if (!GetCellOrigin(row, col, &origin))
        return false;
    // The comparison is strict: a cell that ends exactly at the edge of the view does not count as
    // fully visible.
    return origin.x() + GetColumnWidth(col) < ClientWidth() && origin.y() + GetRowHeight(row) < ClientHeight();
}

// ---------------------------------------------------------------- scrolling

void CGridCtrl::ResetScrollBars()
{
    if (!m_bAllowDraw)
        return;
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();
    const int pageWidth = ClientWidth() - fixedWidth;
    const int pageHeight = ClientHeight() - fixedHeight;
    // If the fixed bands fill the view there is no page to scroll by, and the bars keep their
    // former ranges.
    if (pageWidth <= 0 || pageHeight <= 0)
        return;
    const int virtWidth = GetVirtualWidth() - fixedWidth;
    const int virtHeight = GetVirtualHeight() - fixedHeight;
    // A scrolling height of 500 in a page of 200 gives a maximum of 499 and a bar range of 0 to
    // 499 - 200 + 1 = 300. At position 300 the page shows the pixels 300 to 499, so the end is
    // just reached.
    m_nVScrollMax = virtHeight > pageHeight ? virtHeight - 1 : 0;
    m_nHScrollMax = virtWidth > pageWidth ? virtWidth - 1 : 0;
    // The platform bar's range is maximum - page + 1; its value is the position.
    verticalScrollBar()->setPageStep(pageHeight);
    horizontalScrollBar()->setPageStep(pageWidth);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, std::max(0, m_nVScrollMax - pageHeight + 1));
    horizontalScrollBar()->setRange(0, std::max(0, m_nHScrollMax - pageWidth + 1));
}

void CGridCtrl::MoveFocusRowTo(int row)
{
    // The focus keeps its column while the row changes, and the new row is selected along with it.
    const int col = m_idCurrentCell.col;
    BeforeSetFocusCell(row, col);
    m_PrevSelectedCellMap.clear();
    m_SelectionStartCell = CCellID(row, col);
    SelectRows(CCellID(row, col));
    SetFocusCell(row, col, false);
}

void CGridCtrl::OnHScroll(int code, int trackPos)
{
    // Scrolling takes the keyboard and removes the focus from an edit in place, whose cell is
    // about to move.
    if (!hasFocus() && isVisible())
        setFocus();
    if (m_pInPlace)
        m_pInPlace->clearFocus();
    m_pTitleTip->Hide();
    const int pos = GetScrollPos32(Qt::Horizontal);
    const int max = horizontalScrollBar()->maximum();
    const CCellID topLeft = GetTopleftNonFixedCell();
    const int page = ClientWidth() - GetFixedColumnWidth();
    switch (code) {
    case SB_LINEUP:
        // A step moves by whole columns: back by the width of the column just left of the view,
        // forward by that of the first one shown.
        if (pos >= 1 && topLeft.col != m_nFixedCols)
            SetScrollPos32(Qt::Horizontal, std::max(0, pos - GetColumnWidth(topLeft.col - 1)));
        break;
    case SB_LINEDOWN:
        if (pos < max)
            SetScrollPos32(Qt::Horizontal, std::min(max, pos + GetColumnWidth(topLeft.col)));
        break;
    case SB_PAGEUP:
        if (pos >= 1)
            SetScrollPos32(Qt::Horizontal, std::max(0, pos - page));
        break;
    case SB_PAGEDOWN:
        if (pos < max)
            SetScrollPos32(Qt::Horizontal, std::min(max, pos + page));
        break;
    case SB_TOP:
        if (pos >= 1)
            SetScrollPos32(Qt::Horizontal, 0);
        break;
    case SB_BOTTOM:
        if (pos < max)
            SetScrollPos32(Qt::Horizontal, max);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        SetScrollPos32(Qt::Horizontal, trackPos);
        break;
    default:
        break;
    }
    viewport()->update();
}

void CGridCtrl::OnVScroll(int code, int trackPos)
{
    if (!hasFocus() && isVisible())
        setFocus();
    if (m_pInPlace)
        m_pInPlace->clearFocus();
    m_pTitleTip->Hide();
    const int pos = GetScrollPos32(Qt::Vertical);
    const int max = verticalScrollBar()->maximum();
    const CCellID topLeft = GetTopleftNonFixedCell();
    // In single row selection the focus row moves along with the view, so that it is not scrolled
    // out of sight.
    const bool followRow = m_bSingleRowSelection && m_idCurrentCell.IsValid();
    const int page = ClientHeight() - GetFixedRowHeight();
    const int offset = m_idCurrentCell.row - topLeft.row;
    switch (code) {
    case SB_LINEUP:
        if (pos > 0 && topLeft.row != m_nFixedRows) {
            const int h = GetRowHeight(topLeft.row - 1);
            if (followRow) {
                const int lastVisible = GetVisibleNonFixedCellRange().GetMaxRow();
                // Scrolling up by a row pushes the last visible row out at the bottom, so a focus
                // there moves up one row before the scroll.
                if (m_idCurrentCell.row >= lastVisible)
                    MoveFocusRowTo(lastVisible - 1);
            }
            SetScrollPos32(Qt::Vertical, std::max(0, pos - h));
        }
        break;
    case SB_LINEDOWN:
        if (pos < max) {
            const int h = GetRowHeight(topLeft.row);
            // The top row is about to disappear, so a focus on it moves to the next row first.
            if (followRow && m_idCurrentCell.row <= topLeft.row)
                MoveFocusRowTo(topLeft.row + 1);
            SetScrollPos32(Qt::Vertical, std::min(max, pos + h));
        }
        break;
    case SB_PAGEUP:
    case SB_PAGEDOWN:
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        int target = pos;
        if (code == SB_PAGEUP && pos >= 1)
            target = std::max(0, pos - page);
        else if (code == SB_PAGEDOWN && pos < max)
            target = std::min(max, pos + page);
        else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            target = trackPos;
        // A drag reports many positions, and one equal to the current position must not move the
        // focus row.
        if (target == pos)
            break;
        SetScrollPos32(Qt::Vertical, target);
        if (followRow) {
            const int newTop = GetTopleftNonFixedCell().row;
            // The focus keeps its distance from the top row: with top row 10 and focus on row 13,
            // a new top row of 20 takes the focus to row 23.
            if (newTop != topLeft.row)
                MoveFocusRowTo(newTop + offset);
        }
        break;
    }
    // Jumps to either end move only the view; the focus row stays as it is.
    case SB_TOP:
        if (pos > 0)
            SetScrollPos32(Qt::Vertical, 0);
        break;
    case SB_BOTTOM:
        if (pos < max)
            SetScrollPos32(Qt::Vertical, max);
        break;
    default:
        break;
    }
    viewport()->update();
}

void CGridCtrl::VScrollGrid(int rows, int startRow)
{
    if (rows == 0)
        return;
    const int pos = GetScrollPos32(Qt::Vertical);
    const int max = verticalScrollBar()->maximum();
    const std::vector<int>& starts = RowStarts();
    if (rows > 0) {
        if (startRow == -1)
            startRow = GetTopleftNonFixedCell().row;
        if (startRow >= m_nRows)
            return;
        // Scrolls on by the heights of the given number of rows from startRow, stopping at the
        // last row. A startRow of -1 means the top row shown.
        const int end = std::min(startRow + rows, m_nRows);
        const int s = starts[size_t(end)] - starts[size_t(startRow)];
        SetScrollPos32(Qt::Vertical, std::min(pos + s, max));
    } else {
        if (startRow == -1)
            startRow = GetTopleftNonFixedCell().row - 1;
        if (startRow < 0)
            return;
        // Going back, startRow is the last row to bring in and -1 means the one above the view.
        // With startRow 4 and rows -2, first is 3 and the distance is the heights of rows 3 and 4.
        const int first = std::max(startRow + rows + 1, 0);
        const int s = starts[size_t(startRow) + 1] - starts[size_t(first)];
        SetScrollPos32(Qt::Vertical, std::max(pos - s, 0));
    }
    viewport()->update();
}

void CGridCtrl::EnsureVisible(int row, int col)
{
    const CCellRange visible = GetUnobstructedNonFixedCellRange();
    if (row > visible.GetMaxRow() && row < m_nRows) {
        // The number of pixels by which the row reaches below the view.
        const int overflow = GetVirtualRowStart(row) + GetRowHeight(row) - ClientHeight();
        if (overflow <= 1)
            return;
        int count = 0;
        int sum = 0;
        // Counts how many rows must leave at the top to make that much room. For an overflow of 45
        // and rows of 30, one row gives 31 and is not enough, so two are scrolled.
        for (int r = visible.GetMinRow(); r < m_nRows; ++r) {
            sum += GetRowHeight(r);
            ++count;
            if (sum + 1 >= overflow)
                break;
        }
        VScrollGrid(count, -1);
    }
    if (row < visible.GetMinRow() && row >= 0) {
        const int start = GetVirtualRowStart(row);
        const int fixedHeight = GetFixedRowHeight();
        if (start - fixedHeight >= 0 || visible.GetMinRow() - 1 < m_nFixedRows) {
            // Nothing above to bring in.
        } else {
            int sum = 0;
            int count = 0;
            bool reached = false;
            // Counts upward the rows to bring back until they cover the hidden distance. With the
            // row at -40 and fixed rows of 20, 60 pixels are missing, and two rows of 30 do it.
            for (int r = visible.GetMinRow() - 1; r >= m_nFixedRows; --r) {
                sum += GetRowHeight(r);
                ++count;
                if (sum + 1 > fixedHeight - start) {
                    reached = true;
                    break;
                }
            }
            if (reached)
                VScrollGrid(-count, -1);
        }
    }
    // One column step for each column between the target and the range measured at the start. For
    // a column already in that range both loops have a count of zero or less and do not run.
    for (int i = 0; i < col - visible.GetMaxCol(); ++i)
        OnHScroll(SB_LINEDOWN);
    for (int i = 0; i < visible.GetMinCol() - col; ++i)
        OnHScroll(SB_LINEUP);
}

void CGridCtrl::scrollContentsBy(int, int)
{
    // The old pixels cannot simply be shifted: the fixed rows and columns stay in place and rows
    // snap to whole starts, so the whole view is painted again.
    viewport()->update();
}

bool CGridCtrl::InFrontOfItsWindow() const
{
    // The nearest document window above the grid decides. A grid that is not in one counts as
    // being in front.
    for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w))
            return sub->mdiArea() == nullptr || sub->mdiArea()->activeSubWindow() == sub;
    return true;
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    // The cells' area changed: the grid's own size, or a scroll bar that
    // came or went. The latter happens as rows are typed or added and
    // leaves the keyboard and an edit in place alone.
    if (s_bInSize)
        return;
    // Setting the ranges can show or hide a bar, which resizes the view and calls this method
    // again. The flag ends that recursion; it is static, so it holds for all grids while one of
    // them is being resized.
    s_bInSize = true;
    QAbstractScrollArea::resizeEvent(event);
    ResetScrollBars();
    s_bInSize = false;
}

void CGridCtrl::OnSize(const QResizeEvent* event)
{
    // A shown grid whose size changes takes the keyboard, which ends an
    // edit in place into its cell. One laid out before it shows (its first
    // size), or in a document window behind the active one, leaves the
    // focus where it is.
    if (!s_bInSize && isVisible() && event->oldSize().isValid() && InFrontOfItsWindow())
        TakeFocus();
}

void CGridCtrl::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // The window's layout gives the grid its width once the show is done.
    if (m_fitWhenShown)
        QTimer::singleShot(0, this, [this] {
            // Tested again because the grid may have been hidden, or a direct call may have done
            // the fit, before the timer fires.
            if (m_fitWhenShown && isVisible()) {
                // The call runs FitWhenShown, which clears m_fitWhenShown. Running a copy keeps
                // the function from being destroyed in the middle of its own call.
                const std::function<void()> fit = m_fitWhenShown;
                fit();
            }
        });
}

bool CGridCtrl::FitWhenShown(std::function<void()> fit)
{
    // Returns true if the fit was put off, and the caller must then stop; false tells it to go on
    // now. Only the latest request is kept, and a visible grid drops one left from before.
    if (isVisible()) {
        m_fitWhenShown = nullptr;
        return false;
    }
    m_fitWhenShown = std::move(fit);
    return true;
}

void CGridCtrl::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (m_nRowsPerWheelNotch == -1) {
        // Qt reports 120 for one notch of a common wheel. Smaller turns are cut to zero pages.
        const int pages = delta / 120;
        for (int i = 0; i < std::abs(pages); ++i)
            OnVScroll(pages > 0 ? SB_PAGEUP : SB_PAGEDOWN);
    } else {
        // The wheel lines come from a settings file a user may have set by
        // hand: more lines than the grid has rows scroll no further.
        const qint64 rows = std::max(GetRowCount(), 1);
        // Multiplied in 64 bits so that a large setting cannot overflow. At 3 lines a notch, a
        // delta of 240 gives 6 lines up and -120 gives 3 down.
        const int lines = int(std::clamp(qint64(m_nRowsPerWheelNotch) * delta / 120, -rows, rows));
        // Taken one line at a time, so each step uses its own row's height and moves the focus row
        // as a click on the bar's arrow would.
        for (int i = 0; i < std::abs(lines); ++i)
            OnVScroll(lines > 0 ? SB_LINEUP : SB_LINEDOWN);
    }
    // An accepted event is not passed on to the parent, which might otherwise scroll as well.
    event->accept();
}
