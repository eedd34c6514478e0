/*
 * Fills grid cells from a data set's records and turns cell edits into data-set edits and posts.
 * Three numberings meet here: a record's real number, its position among the shown records, and
 * its grid row, which is the position plus one. A full rebuild sets the row count and the
 * column-to-field map that the row updates, colours and edit hooks then rely on, so it has to run
 * before them. Focus and current record drive each other: a focus move calls GotoRecord, and the
 * data set's message moves the focus, with equality tests on both sides ending the circle.
 * Messages for single rows refresh just what they concern, while the update-all messages rebuild
 * the whole grid.
 */
#include "tabulon/grid/dbgrid.h"

#include "platform/profile.h"
#include "tabulon/dataset.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/field.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/tabulondefs.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

KV_IMPLEMENT_DYNCREATE(CICDbGrid, CGridCtrl)

CICDbGrid::CICDbGrid(QWidget* parent)
    : CGridCtrl(0, 0, 0, 0, parent)
{
    EnableDragAndDrop(false);
    SetSingleRowSelection(false);
    SetHeaderSort(false);
    SetEnableSelection(false);
}

CICDbGrid::~CICDbGrid()
{
    // The data set holds this grid in its list of controls, so the grid has to leave that list
    // before it is gone.
    DeleteDataSet();
}

// Only the old data set is left here; the grid joins the new one at the end of UpdateDataSetInfo,
// once its cells are filled. With null that call returns at once, so the old rows and the column
// map stay in place.
void CICDbGrid::SetDataSet(CICDataSet* dataSet)
{
    if (m_pDataSet != nullptr)
        m_pDataSet->RemoveControl(this);
    m_pDataSet = dataSet;
    UpdateDataSetInfo();
}

// Unbinds the grid and leaves the data set itself alive. The cells keep their last texts.
void CICDbGrid::DeleteDataSet()
{
    if (m_pDataSet != nullptr)
        m_pDataSet->RemoveControl(this);
    m_pDataSet = nullptr;
}

uint32_t CICDbGrid::GetColumnField(int col) const
{
    // The map is empty until the first UpdateDataSetInfo, so before that even column 0 throws.
    if (col < 0 || size_t(col) >= m_arColToField.size())
        throw std::invalid_argument("grid column");
    return m_arColToField[size_t(col)];
}

// Gives the field behind a column or throws; it returns no null for the marks column, so callers
// start at column 1 or test the column first.
CICField* CICDbGrid::FieldOfColumn(int col) const
{
    const uint32_t index = GetColumnField(col);
    // The all-bits mark is tested by itself because as an int it is -1, which would pass the
    // comparison with the field count.
    if (m_pDataSet == nullptr || index == 0xFFFFFFFFu || int(index) >= m_pDataSet->GetNumFields())
        throw std::invalid_argument("grid field");
    return m_pDataSet->GetField(int(index));
}

// Row 1 is position 0. The caption row, a negative row and an unbound grid give -1, which callers
// must test before they use the record.
int CICDbGrid::RecordOfRow(int row) const
{
    return m_pDataSet != nullptr && row >= 1 ? m_pDataSet->GetRecordRealNumber(row - 1) : -1;
}

// ---------------------------------------------------------------- rebuild and rows

void CICDbGrid::UpdateDataSetInfo()
{
    if (m_pDataSet == nullptr)
        return;
    CICDataSet* ds = m_pDataSet;
    // A caller may have switched drawing off already; the earlier state is put back at the end
    // instead of drawing being switched on regardless.
    const bool redraw = m_bAllowDraw;
    SetRedraw(false);
    const int visible = ds->GetNumVisibleFields();
    SetRowCount(ds->GetNumShowRecords() + 1);
    SetColumnCount(visible + 1);
    SetFixedRowCount(1, true);
    SetFixedColumnCount(1, true);
    // One entry more than there are visible fields: entry 0 keeps the mark of the marks column,
    // the others are overwritten below.
    m_arColToField.assign(size_t(visible) + 1, 0xFFFFFFFFu);

    const QFontMetrics fm(m_Logfont);
    m_nMargin = fm.horizontalAdvance(QLatin1Char(' '));
    const int avg = fm.averageCharWidth();
    // The average width plus two fifths, in whole pixels: an average of 7 gives 7 + 14 / 5 = 9.
    const int charWidth = avg + (2 * avg) / 5;

    m_bHasShowFields = false;
    m_bShowFieldsStale = false;
    int col = 1;
    for (int f = 0; f < ds->GetNumFields(); ++f) {
        CICField* field = ds->GetField(f);
        if (!field->GetVisible())
            continue;
        SetItemText(0, col, field->GetDisplayLabel());
        m_arColToField[size_t(col)] = uint32_t(f);
        if (field->IsKindOf(KV_RUNTIME_CLASS(CICFieldShowStr)))
            m_bHasShowFields = true;
        // The default width stays 0 for a field that gives neither a width nor a character count.
        // A character count goes before a width.
        SetDefaultColumnWidth(col, 0);
        if (field->GetDisplayWidth() > 0 && field->GetDisplayCharAmount() < 1)
            SetDefaultColumnWidth(col, field->GetDisplayWidth());
        if (field->GetDisplayCharAmount() > 0 && charWidth > 0) {
            // With 10 characters of 9 pixels and a margin of 4 this is 10 * 9 + 2 * 4 = 98.
            const int width = field->GetDisplayCharAmount() * charWidth + 2 * m_nMargin;
            SetDefaultColumnWidth(col, width);
            // The width is stored in the field too, so that ExpandFloatColumnsToFit, which looks
            // for fields without a width, leaves this column alone.
            field->SetDisplayWidth(width, 0);
        }
        ++col;
    }
    // The fill walks the data set's own cursor, so the record that was current before is not
    // current afterwards; KeepPlaceOver is for callers that need it back.
    if (ds->GetNumShowRecords() > 0) {
        ds->First();
        UpdateRecordInfo(ds->GetCurRecord());
        while (!ds->IsLast()) {
            ds->Next();
            UpdateRecordInfo(ds->GetCurRecord());
        }
    }
    // Sized after the fill, since the folder and comment marks that decide its width are written
    // by UpdateComment for each row.
    AutoSizeColumn(0);
    SetRedraw(redraw, true);
    ds->AddControl(this);
    // A grid bound only now missed the moves of the fill: it frames the
    // record they left current, as a bound one does.
    if (const int current = ds->GetCurRecord(); current >= 0 && current < ds->GetNumRecords())
        if (const int position = ds->GetRecordShowNumber(current); position >= 0)
            OnDataSetChangeRow(position);
}

void CICDbGrid::KeepPlaceOver(const std::function<void()>& rebuild, bool show)
{
    // The record's real number is kept, not its row: a new sort or filter gives the same record
    // another row.
    const int current = m_pDataSet != nullptr ? m_pDataSet->GetCurRecord() : -1;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    rebuild();
    horizontalScrollBar()->setValue(scroll.x());
    verticalScrollBar()->setValue(scroll.y());
    // The rebuild may have dropped or hidden the record. In that case the one the rebuild left
    // current stays so.
    if (m_pDataSet != nullptr && current >= 0 && current < m_pDataSet->GetNumRecords()
        && m_pDataSet->GetRecordShowNumber(current) >= 0) {
        m_pDataSet->GotoRecord(current);
        if (show)
            m_pDataSet->ShowActiveRecord();
    }
}

// Rewrites a whole row from its record and leaves that record current. Code that must not move the
// cursor reads through a record pointer instead, as ShowRecordText and UpdateShowFieldInfo do.
void CICDbGrid::UpdateRecordInfo(int record)
{
    if (m_pDataSet == nullptr)
        return;
    // The field getters below are given a null record and so read the current one; without this
    // move they would show another record's values.
    m_pDataSet->GotoRecord(record);
    const int position = m_pDataSet->GetRecordShowNumber(record);
    const int row = position + 1;
    // A record hidden by the filter has no position, and a new one may not have its grid row yet.
    if (position < 0 || row >= m_nRows)
        return;
    SetItemState(row, 0, GetItemState(row, 0) | GVIS_READONLY);
    // The order counts: UpdateComment paints the row's base colours and UpdateSelection then
    // paints over them, but leaves a comment row alone.
    UpdateComment(position);
    UpdateSelection(position);
    for (int col = 1; col < m_nCols; ++col) {
        CICField* field = FieldOfColumn(col);
        SetItemText(row, col, field->HaveMaster() ? field->GetMasterString(nullptr) : field->GetAsString(nullptr));
        // The read-only bit is set or cleared to match the field, which also releases a row locked
        // by SetReadOnlyRow. The drop-down bit is only added.
        uint32_t state = GetItemState(row, col);
        if (field->GetReadOnly())
            state |= GVIS_READONLY;
        else
            state &= ~GVIS_READONLY;
        if (!field->GetLookupList().isEmpty() || field->HaveMaster())
            state |= GVIS_DROPDOWNLIST;
        SetItemState(row, col, state);
    }
}

// The data set's colour for the cell, unless the row is cut and the field lets that change its
// colour; then the cut colour wins.
COLORREF CICDbGrid::FieldColour(int record, int col)
{
    CICField* field = FieldOfColumn(col);
    COLORREF colour = m_pDataSet->GetRecColor(record, int(GetColumnField(col)));
    if (field->IsChangeColorOnCuttedRow() && GetRowStyleCut(m_pDataSet->GetRecordShowNumber(record) + 1))
        colour = m_crCuttedRow;
    return colour;
}

// Writes the marks cell and the row's base colours. An open folder at depth 2 that is also a
// comment shows "||-$" with the default comment mark, and just "$" when folders are not shown.
void CICDbGrid::UpdateComment(int position)
{
    if (m_pDataSet == nullptr || position < 0 || position + 1 >= m_nRows)
        return;
    const int record = m_pDataSet->GetRecordRealNumber(position);
    const int row = position + 1;
    QString text;
    text.fill(QLatin1Char('|'), std::max(0, m_pDataSet->GetFolderDepth(record)));
    if (m_pDataSet->GetIsFolder(record))
        text += m_pDataSet->GetIsFolderClosed(record) ? QLatin1Char('+') : QLatin1Char('-');
    // Cleared before the comment mark is added, so that hiding the folders does not hide the
    // comment.
    if (!m_pDataSet->GetShowFolders())
        text.clear();
    const bool comment = m_pDataSet->GetIsComment(record);
    if (comment)
        text += m_strCommentMark;
    SetItemText(row, 0, text);
    // Rows without a comment are painted as well, which takes the comment colour away once the
    // mark is removed.
    for (int col = 1; col < m_nCols; ++col)
        SetItemBkColour(row, col, comment ? m_crComment : FieldColour(record, col));
}

void CICDbGrid::UpdateSelection(int position)
{
    if (m_pDataSet == nullptr || position < 0 || position + 1 >= m_nRows)
        return;
    const int record = m_pDataSet->GetRecordRealNumber(position);
    // The comment colour has precedence over both selection and the not-used colour.
    if (m_pDataSet->GetIsComment(record))
        return;
    const int row = position + 1;
    const bool selected = m_pDataSet->GetIsSelected(record);
    const bool used = m_pDataSet->GetIsUsed(record);
    // Selected goes before not used, and not used before the field's own colour.
    for (int col = 1; col < m_nCols; ++col)
        SetItemBkColour(row, col, selected ? m_crSelection : !used ? m_crNotUsed : FieldColour(record, col));
}

// Looks at the used flag alone, so it replaces any selection or comment colour the row had.
void CICDbGrid::UpdateNotUsed(int position)
{
    if (m_pDataSet == nullptr || position < 0 || position + 1 >= m_nRows)
        return;
    const int record = m_pDataSet->GetRecordRealNumber(position);
    const bool used = m_pDataSet->GetIsUsed(record);
    for (int col = 1; col < m_nCols; ++col)
        SetItemBkColour(position + 1, col, !used ? m_crNotUsed : FieldColour(record, col));
}

// Refreshes just the computed columns of one record, read through its pointer so that the cursor
// stays where it is.
void CICDbGrid::UpdateShowFieldInfo(int record)
{
    if (m_pDataSet == nullptr)
        return;
    const int position = m_pDataSet->GetRecordShowNumber(record);
    if (position < 0 || position + 1 >= m_nRows)
        return;
    BYTE* data = m_pDataSet->GetRecordPtr(record);
    for (int col = 1; col < m_nCols; ++col) {
        CICField* field = FieldOfColumn(col);
        if (field->IsKindOf(KV_RUNTIME_CLASS(CICFieldShowStr)))
            SetItemText(position + 1, col, field->GetAsString(data));
    }
}

void CICDbGrid::UpdateShowFields()
{
    // Without computed columns there is nothing to refresh.
    if (m_pDataSet == nullptr || !m_bHasShowFields)
        return;
    // Runs over all records, hidden ones included; those have no position and are passed over in
    // UpdateShowFieldInfo.
    for (int record = 0; record < m_pDataSet->GetNumRecords(); ++record)
        UpdateShowFieldInfo(record);
}

// Locking adds the read-only bit to the row's cells. Unlocking reads the row again from its
// record, so that cells whose field is itself read only stay locked; it also makes that record
// current.
void CICDbGrid::SetReadOnlyRow(int position, bool readOnly)
{
    const int row = position + 1;
    if (!readOnly) {
        if (m_pDataSet != nullptr)
            UpdateRecordInfo(m_pDataSet->GetRecordRealNumber(position));
        return;
    }
    for (int col = 1; col < m_nCols; ++col)
        SetItemState(row, col, GetItemState(row, col) | GVIS_READONLY);
}

void CICDbGrid::ExpandFloatColumnsToFit()
{
    // When FitWhenShown returns true nothing is done now; the lambda it was given runs this method
    // again.
    if (m_pDataSet == nullptr || FitWhenShown([this] { ExpandFloatColumnsToFit(); }))
        return;
    std::vector<int> floats;
    // Columns whose field has no display width share what the fixed ones leave over.
    for (int col = 1; col < m_nCols; ++col)
        if (FieldOfColumn(col)->GetDisplayWidth() < 1)
            floats.push_back(col);
    if (floats.empty())
        return;
    const int n = int(floats.size());
    const int freeSpace = ClientWidth() - GetVirtualWidth();
    // Division rounds towards zero and the remainder is dealt out a pixel at a time: 17 pixels
    // over 3 columns give 6, 6 and 5, and a lack of 17 takes away 6, 6 and 5.
    const int share = freeSpace / n;
    int remainder = std::abs(freeSpace) % n;
    for (int col : floats) {
        int width = GetColumnWidth(col) + share;
        if (remainder > 0) {
            width += freeSpace > 0 ? 1 : -1;
            --remainder;
        }
        // With this floor a grid that is too narrow can still end up wider than its window.
        width = std::max(width, 10);
        SetColumnWidth(col, width);
        if (m_bMultiLine && GetDefaultColumnWidth(col) > 0)
            m_arColDefWidths[size_t(col)] = width;
    }
    if (m_bAllowDraw)
        viewport()->update();
}

void CICDbGrid::ExpandFieldColumnsToFit()
{
    // At least one field column is needed: the round-robin below divides by their number.
    if (m_pDataSet == nullptr || m_nCols < 2)
        return;
    std::vector<int> widths(size_t(m_nCols), 0);
    int total = 0;
    for (int col = 1; col < m_nCols; ++col) {
        const int own = FieldOfColumn(col)->GetDisplayWidth();
        int& width = widths[size_t(col)];
        // The starting width is the field's own, or the present column width when it has none, but
        // not less than the heading's text.
        width = std::max(own > 0 ? own : GetColumnWidth(col), GetTextExtent(GetItemText(0, col)).width());
        total += width;
    }
    const int freeSpace = ClientWidth() - GetColumnWidth(0) - total;
    if (freeSpace > 0 && total > 0) {
        int given = 0;
        for (int col = 1; col < m_nCols; ++col) {
            // Multiplied in 64 bits, since the product of two pixel widths can exceed an int. The
            // result is rounded down, so some pixels may be left over.
            const int share = int(qint64(freeSpace) * widths[size_t(col)] / total);
            widths[size_t(col)] += share;
            given += share;
        }
        // Leftover pixels go one each to the columns from the left. Three columns of 50 and 10
        // free pixels get 3 each, and the tenth goes to column 1. The leftover is smaller than the
        // number of columns, so none gets two.
        for (int col = 1; given < freeSpace; col = col % (m_nCols - 1) + 1, ++given)
            ++widths[size_t(col)];
    }
    for (int col = 1; col < m_nCols; ++col) {
        SetColumnWidth(col, widths[size_t(col)]);
        if (m_bMultiLine && GetDefaultColumnWidth(col) > 0)
            m_arColDefWidths[size_t(col)] = widths[size_t(col)];
    }
    ResetScrollBars();
    if (m_bAllowDraw)
        viewport()->update();
}

// ---------------------------------------------------------------- hooks

QStringList& CICDbGrid::GetItemList(int row, int col)
{
    if (m_pDataSet == nullptr || col < 1)
        return CGridCtrl::GetItemList(row, col);
    CICField* field = FieldOfColumn(col);
    // Brought up to date first, as the lookup list copied below would otherwise be the old one.
    if (field->GetNeedMasterListUpdate())
        field->UpdateMasterData();
    // One list serves all cells: the reference returned shows another column's entries after the
    // next call.
    m_arItemList = field->GetLookupList();
    return m_arItemList;
}

bool CICDbGrid::IsCellEditable(int row, int col) const
{
    if (m_pDataSet == nullptr)
        return CGridCtrl::IsCellEditable(row, col);
    if (row < m_nFixedRows || col < m_nFixedCols || !IsValid(row, col))
        return false;
    const int record = RecordOfRow(row);
    if (record < 0)
        return false;
    // A row or cell marked read only (SetReadOnlyRow) stays as it is, and so
    // does a record the data set refuses to edit.
    if (GetItemState(row, col) & GVIS_READONLY)
        return false;
    return m_pDataSet->IsCellEditable(record, int(GetColumnField(col))) && m_pDataSet->CanEditRecord(record);
}

// Ends a pending edit or insert by posting it and does nothing in other states. The caller must
// have checked that there is a data set.
void CICDbGrid::PostPending()
{
    const eDSState state = m_pDataSet->GetState();
    if (state == dsInsert || state == dsEdit)
        m_pDataSet->Post();
}

void CICDbGrid::OnStartEdit(int row, int col)
{
    if (m_pDataSet == nullptr || !IsCellEditable(row, col))
        return;
    // A paste reaches rows other than the current one: edit the row's own record.
    const int record = RecordOfRow(row);
    if (record != m_pDataSet->GetCurRecord()) {
        // Posted before the move, so that the pending change belongs to the record it was made in.
        PostPending();
        m_pDataSet->GotoRecord(record);
    }
    if (m_pDataSet->GetState() != dsEdit)
        m_pDataSet->Edit();
}

void CICDbGrid::ShowRecordText(int row, int col)
{
    const int record = RecordOfRow(row);
    if (record < 0)
        return;
    CICField* field = FieldOfColumn(col);
    BYTE* data = m_pDataSet->GetRecordPtr(record);
    SetItemText(row, col, field->HaveMaster() ? field->GetMasterString(data) : field->GetAsString(data));
}

// Ends a cell edit in one of three ways: a cell that may not be edited shows its record again, a
// modified text is stored and posted, and an edit without a change is cancelled.
void CICDbGrid::OnEndEdit(int row, int col)
{
    if (m_pDataSet == nullptr || col < m_nFixedCols || row < m_nFixedRows)
        return;
    const eDSState state = m_pDataSet->GetState();
    const bool editing = state == dsEdit || state == dsInsert;
    if (!IsCellEditable(row, col)) {
        // Text the grid put into a cell the data set does not take goes back;
        // the cell states stay, so a read-only row is not released.
        SetModified(false, row, col);
        ShowRecordText(row, col);
        return;
    }
    if (GetModified(row, col)) {
        // Taken before any post or move: the messages these cause can rewrite the cell from its
        // record and lose what was typed.
        const QString text = GetItemText(row, col);
        // The text goes into the record of the row it was typed in, also
        // when another record became current meanwhile.
        const int record = RecordOfRow(row);
        if (record >= 0 && record != m_pDataSet->GetCurRecord()) {
            PostPending();
            m_pDataSet->GotoRecord(record);
        }
        const eDSState now = m_pDataSet->GetState();
        if (now != dsEdit && now != dsInsert)
            m_pDataSet->Edit();
        CICField* field = FieldOfColumn(col);
        try {
            if (field->HaveMaster())
                field->SetByMasterValue(text);
            else
                field->SetAsString(text);
            // Inside the try block, so that a post that throws is undone in the same way as a
            // refused text.
            m_pDataSet->Post();
        } catch (...) {
            // A refused text (a lookup text the master lacks) leaves the
            // record as it was: the edit ends and the cell shows the record
            // again. A pending new record stays for the later post.
            if (m_pDataSet->GetState() == dsEdit)
                m_pDataSet->Cancel();
            SetModified(false, row, col);
            ShowRecordText(row, col);
            InvalidateCellRect(CCellID(row, col));
            // Passed on once grid and record agree again, so that the caller still learns of the
            // failure.
            throw;
        }
    } else if (editing) {
        m_pDataSet->Cancel();
    }
    SetModified(false, row, col);
}

// Runs before the focus leaves a cell, while the old record is still current, so a pending change
// is posted there before AfterSetFocusCell moves on.
void CICDbGrid::BeforeSetFocusCell(int, int)
{
    if (m_pDataSet != nullptr)
        PostPending();
}

void CICDbGrid::AfterSetFocusCell()
{
    if (m_pDataSet == nullptr)
        return;
    const int record = RecordOfRow(m_idCurrentCell.row);
    // The test for the same record stops the circle in which GotoRecord reports a changed row,
    // which sets the focus, which comes back here.
    if (record >= 0 && record != m_pDataSet->GetCurRecord())
        m_pDataSet->GotoRecord(record);
}

// A click on a caption sorts by that column, and a click on the column already sorted by turns the
// direction round. It works only while a sort filter is active and the data set allows it.
void CICDbGrid::OnFixedRowClick(CCellID& cell)
{
    if (m_pDataSet == nullptr || !IsValid(cell))
        return;
    auto* filter = m_pDataSet->GetActiveFilter();
    if (filter == nullptr || !filter->IsKindOf(KV_RUNTIME_CLASS(CICDataSetFieldSortFilter))
        || !m_pDataSet->CanSortByClickFixRowInDbGrid())
        return;
    auto* sort = static_cast<CICDataSetFieldSortFilter*>(filter);
    // The marks column stands for no sort field. A second click there also turns the direction, as
    // null then equals the current sort field.
    CICField* field = cell.col >= m_nFixedCols ? FieldOfColumn(cell.col) : nullptr;
    if (field == sort->GetSortField())
        sort->SetIncrease(!sort->GetIncrease());
    else
        sort->SetSortField(field);
    // Stored under the data set's class name, so data sets of the same class share one remembered
    // sort order.
    const QString section = m_pDataSet->GetRuntimeClass()->ClassName();
    kv::WriteProfileString(section, QStringLiteral("SortField"),
                           field != nullptr ? field->GetFieldName() : QStringLiteral("-"));
    kv::WriteProfileInt(section, QStringLiteral("SortType"), sort->GetIncrease() ? 1 : -1);
    // The record the user chose stays current, shown in its new place.
    KeepPlaceOver([this] { UpdateDataSetInfo(); }, true);
}

void CICDbGrid::CallSelectList(const QString& text)
{
    if (m_pDataSet != nullptr)
        m_pDataSet->CallSelectList(text);
}

void CICDbGrid::OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers)
{
    if (key == VK_END && (modifiers & Qt::ControlModifier) && m_pDataSet != nullptr) {
        // The last shown record with a value: through a filter, a hidden
        // record made current would take the row keys unseen.
        int record = -1;
        for (int position = m_pDataSet->GetNumShowRecords() - 1; position >= 0 && record < 0; --position) {
            const int row = m_pDataSet->GetRecordRealNumber(position);
            if (m_pDataSet->HasValue(row))
                record = row;
        }
        if (record >= 0) {
            // The row is left as any key leaves it: an edit going on (a list
            // passes the key on) ends in its own record and a pending one is
            // posted, else the edit would go on in the record made current.
            EndInPlaceEdit();
            PostPending();
            m_pDataSet->GotoRecord(record);
        }
        if (!IsCellFullVisible(m_idCurrentCell)) {
            EnsureVisible(m_idCurrentCell);
            viewport()->update();
        }
        // The key is used up even when no shown record has a value; the base grid does not get it.
        return;
    }
    CGridCtrl::OnKeyDown(key, modifiers);
}

// ---------------------------------------------------------------- data-set messages

void CICDbGrid::OnDataSetMessage(unsigned message, unsigned, int lParam)
{
    if (m_pDataSet == nullptr)
        return;
    // The record a delete told of has left the records by the next message.
    if (m_bShowFieldsStale && message != WM_DATASET_DELETEROW) {
        // Cleared before the refresh. Several deletes in a row thus cost one refresh, made when
        // the first other message arrives.
        m_bShowFieldsStale = false;
        UpdateShowFields();
    }
    switch (message) {
    case WM_DATASET_DELETEROW: OnDataSetDeleteRow(lParam); break;
    case WM_DATASET_CHANGEROW: OnDataSetChangeRow(lParam); break;
    case WM_DATASET_INSERTROW: OnDataSetInsertRow(lParam); break;
    case WM_DATASET_UPDATEROW: OnDataSetUpdateRow(lParam); break;
    case WM_DATASET_CHANGEROWINFO: OnDataSetChangeRowInfo(lParam); break;
    case WM_DATASET_UPDATEALL:
    case WM_DATASET_UPDATEFOLDERS: OnDataSetUpdateAll(); break;
    case WM_DATASET_SHOWROW: OnDataSetShowRow(lParam); break;
    default: break;
    }
}

void CICDbGrid::InvalidateControl()
{
    viewport()->update();
}

void CICDbGrid::SetControlRedraw(bool redraw)
{
    SetRedraw(redraw, redraw);
}

void CICDbGrid::ReleaseDataSet(CICDataSet* dataSet)
{
    // Unbinding still calls RemoveControl, so the data set must be alive when it announces its
    // release.
    if (dataSet == m_pDataSet)
        DeleteDataSet();
}

void CICDbGrid::SelectFocusRow()
{
    // Has an effect only with single-row selection, which the constructor turns off; the marks
    // column is left out of the range.
    if (m_bSingleRowSelection && m_idCurrentCell.row >= 1)
        SetSelectedRange(m_idCurrentCell.row, 1, m_idCurrentCell.row, m_nCols - 1);
}

void CICDbGrid::OnDataSetDeleteRow(int position)
{
    DeleteRowWithRedraw(position + 1);
    // The record is still among the records: computed texts (a row number,
    // a value beside its formula) are taken once it has gone, else every
    // row below would show its neighbour's.
    m_bShowFieldsStale = m_bHasShowFields;
}

void CICDbGrid::OnDataSetChangeRow(int position)
{
    // Besides ending the circle with AfterSetFocusCell, this leaves the column alone when the row
    // has the focus already.
    if (m_idCurrentCell.row == position + 1)
        return;
    SetFocusCell(position + 1, std::max(m_idCurrentCell.col, 1), true);
    SelectFocusRow();
}

void CICDbGrid::OnDataSetInsertRow(int position)
{
    int col = m_idCurrentCell.col;
    if (m_idCurrentCell.row != position + 1)
        SetFocusCell(position + 1, col, true);
    InsertRowWithRedraw(QString(), position + 1);
    // The grid row must exist by now, as UpdateRecordInfo ignores a record whose row lies beyond
    // the last one.
    UpdateRecordInfo(m_pDataSet->GetRecordRealNumber(position));
    // A new record shifts those after it, so computed texts such as row numbers change in other
    // rows too.
    UpdateShowFields();
    // A row that comes back (undo of a delete, redo of an insert) shows all
    // its lines, as a changed row does.
    if (AutoSizeRow(position + 1))
        viewport()->update();
    // What is typed next goes into the new row: into a cell that takes it,
    // not into the row number.
    if (!IsCellEditable(position + 1, col))
        for (int c = m_nFixedCols; c < m_nCols; ++c)
            if (IsCellEditable(position + 1, c)) {
                col = c;
                break;
            }
    SetFocusCell(position + 1, col, true);
    SelectFocusRow();
}

void CICDbGrid::OnDataSetUpdateRow(int position)
{
    UpdateRecordInfo(m_pDataSet->GetRecordRealNumber(position));
    // A new row height moves the rows below, so the whole view is painted again; otherwise
    // redrawing the one row is enough.
    if (AutoSizeRow(position + 1))
        viewport()->update();
    RedrawRow(position + 1);
}

// Marks and colours only: the field texts are not read again and the current record does not move.
void CICDbGrid::OnDataSetChangeRowInfo(int position)
{
    UpdateComment(position);
    UpdateSelection(position);
    RedrawRow(position + 1);
}

void CICDbGrid::OnDataSetUpdateAll()
{
    // The filter decides which records are shown and in what order, so it is brought up to date
    // before the rebuild counts and reads them.
    if (CICDataSetFilter* filter = m_pDataSet->GetActiveFilter())
        filter->UpdateData();
    UpdateDataSetInfo();
}

// Unlike OnDataSetChangeRow this does not stop when the row is current already, since the user may
// have scrolled it out of view.
void CICDbGrid::OnDataSetShowRow(int position)
{
    SetFocusCell(position + 1, std::max(m_idCurrentCell.col, 1), true);
    EnsureVisible(m_idCurrentCell);
    SelectFocusRow();
}
