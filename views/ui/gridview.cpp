/*
 * Hosts one database grid over a data set and turns keys and menu choices into edits of that set.
 * Key presses of the grid come in through the event filter, are mapped to a command id and meet
 * the menu's choices in OnCommand, which first asks IsCommandEnabled and then changes the set and
 * refreshes what is shown. The cursor and the marked block live in the data set as record numbers,
 * while the copied block lives in the environment. Record numbers are not grid rows: a filter can
 * hide records, so a record is converted through its show number before a cell is touched. A
 * change of folders or of the filtered order has to reach the filter before the grid, which is the
 * job of RefreshFolders.
 */
#include "views/ui/gridview.h"

#include "platform/ui/keyboardkeys.h"

#include "geometry/environment.h"
#include "platform/messages.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/viewsettings.h"

#include "tabulon/datasetfilter.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {
// The one factory is shared by the setter and the constructor through this reference. As a local
// static it is built on first use, so the setter may run before other static objects exist.
CICGridSearchDialogFactory& SearchDialogFactory()
{
    static CICGridSearchDialogFactory factory;
    return factory;
}
} // namespace

// Has to run before a view is constructed: the constructor asks the factory once for both dialogs,
// and a view built earlier stays without them, so that its find and replace commands open nothing.
void CICGridView::SetSearchDialogFactory(CICGridSearchDialogFactory factory)
{
    SearchDialogFactory() = std::move(factory);
}

// The environment is kept by address and not copied, so it must outlive the view. Block copy and
// paste go through it.
CICGridView::CICGridView(CICEnvironment& blockCopy, QWidget* parent) : QWidget(parent), m_pEnvironment(&blockCopy)
{
    if (SearchDialogFactory()) {
        m_pFindDlg = SearchDialogFactory()(IDD_GRID_FIND);
        m_pReplaceDlg = SearchDialogFactory()(IDD_GRID_REPLACE);
    }
}

// The grid is a child widget, so Qt deletes it in the QWidget destructor, after this body has run.
// Signals and filtered events must be cut off here, before that point.
CICGridView::~CICGridView()
{
    // The grid outlives the subclasses' parts: it notifies nobody any more.
    if (m_pGrid != nullptr) {
        m_pGrid->disconnect(this);
        m_pGrid->removeEventFilter(this);
        m_pGrid->SetDataSet(nullptr);
    }
}

void CICGridView::OnInitialUpdate()
{
    CreateGrid();
}

// Safe to call repeatedly: both OnInitialUpdate and SetDataSet come here, whichever is first
// creates the grid and later calls return at once.
void CICGridView::CreateGrid()
{
    if (m_pGrid != nullptr)
        return;
    m_pGrid = new CICDbGrid(this);
    m_pGrid->setGeometry(GridRect());
    m_pGrid->SetEditable(true);
    m_pGrid->EnableDragAndDrop(false);
    m_pGrid->SetListMode(false);
    m_pGrid->EnableTitleTips(false);
    m_pGrid->SetMultiLine(true);
    m_pGrid->SetColumnResize(false);
    ApplyViewSettings();
    // Lets eventFilter see the grid's key presses before the grid does; without it no shortcut
    // reaches HandleKey.
    m_pGrid->installEventFilter(this);
    // The focus goes on to the grid.
    setFocusProxy(m_pGrid);
    // The grid moves the focus to the row clicked before it asks for the
    // menu, so that every entry acts on that row.
    m_pGrid->SetPopupMenuID(IDR_GRID_MENU);
    // The menu id in the signal is ignored, since ShowContextMenu builds its entries from
    // ContextMenuCommands.
    connect(m_pGrid, &CGridCtrl::popupMenuRequested, this, [this](unsigned, QPoint global) { ShowContextMenu(global); });
    m_pGrid->show();
}

// Can be called again whenever the settings change. Without a grid it does nothing, and CreateGrid
// applies the settings to a new one itself.
void CICGridView::ApplyViewSettings()
{
    if (m_pGrid == nullptr)
        return;
    const CICViewSettings& s = CICViewSettings::Current();
    m_pGrid->SetCommentColour(s.commentColour);
    m_pGrid->SetSelectionColour(s.selectionColour);
    m_pGrid->SetNotUsedColour(s.notUsedColour);
    m_pGrid->SetTextColor(s.textColour);
    m_pGrid->SetTextBkColor(s.textBackground);
    QFont font = QApplication::font();
    if (!s.useSystemFont && !s.fontName.isEmpty()) {
        font = QFont(s.fontName);
        // Qt accepts only point sizes above zero, so a stored size of 0 becomes 1.
        font.setPointSize(std::max(1, s.fontSize));
    }
    if (font != m_pGrid->GetGridFont())
        m_pGrid->SetGridFont(font);
    // Rows already shown take the new colours and heights, and the columns
    // share the width again (a setting may have changed which are shown).
    if (CICDataSet* set = m_pGrid->GetDataSet(); set != nullptr) {
        // Remembered because the refresh reads the records in through the current one; the cursor
        // is put back afterwards if that record still exists.
        const int current = set->GetCurRecord();
        m_pGrid->UpdateDataSetInfo();
        if (current >= 0 && current < set->GetNumRecords())
            set->GotoRecord(current);
        m_pGrid->ExpandFloatColumnsToFit();
        m_pGrid->AutoSizeRows();
    }
    RecolourRows();
    m_pGrid->update();
}

CICDataSet* CICGridView::GetDataSet() const
{
    return m_pGrid != nullptr ? m_pGrid->GetDataSet() : nullptr;
}

// Accepts null, which leaves the grid without a set; the current record then counts as -1 and the
// cursor steps are skipped.
void CICGridView::SetDataSet(CICDataSet* set)
{
    CreateGrid();
    // The grid reads every record in through the current one; the record
    // that was current, which the set's other windows show, stays so and
    // this grid shows it too.
    const int current = set != nullptr ? set->GetCurRecord() : -1;
    // A data set locked for a run turns its grids' drawing off until the
    // run ends; one freed during the run (a module left) never turns it on
    // again. The grid draws as the set it shows now allows.
    if (set != nullptr && set != m_pGrid->GetDataSet())
        m_pGrid->SetRedraw(!set->IsLockUpdate());
    m_pGrid->SetDataSet(set);
    if (current >= 0 && current < set->GetNumRecords()) {
        set->GotoRecord(current);
        if (const int shown = set->GetRecordShowNumber(current); shown >= 0) {
            // Show numbers count from 0 without the title rows: with one fixed row, the record
            // shown as number 4 stands in grid row 5.
            const int row = shown + m_pGrid->GetFixedRowCount();
            // The focus keeps its column, but a column of 0 or below becomes 1.
            m_pGrid->SetFocusCell(row, std::max(1, m_pGrid->GetFocusCell().col));
            m_pGrid->EnsureVisible(row, 1);
            // Scrolling in a hidden grid works with the wrong viewport, so the flag asks showEvent
            // to bring the row into sight again.
            m_bShowCurrentWhenShown = !m_pGrid->isVisible();
        }
    }
    m_pGrid->ExpandFloatColumnsToFit();
    m_pGrid->AutoSizeRows();
    RecolourRows();
}

// RecolourRow asks for this colour only when the row has none of its own from the block, a comment
// or a selection.
uint32_t CICGridView::GetCellColour(int record, int field)
{
    CICDataSet* set = GetDataSet();
    return set != nullptr ? set->GetRecColor(record, field) : CLR_NONE_SET;
}

int CICGridView::Current() const
{
    CICDataSet* set = GetDataSet();
    return set != nullptr ? set->GetCurRecord() : -1;
}

// Both bounds at -1, as ClearBlock leaves them, mean no block. The end is inclusive, so a block of
// one row has equal bounds, such as 4 and 4. A true result also means that there is a data set,
// which callers rely on.
bool CICGridView::IsBlockMarked() const
{
    CICDataSet* set = GetDataSet();
    return set != nullptr && set->GetCopyRowEnd() >= 0 && set->GetCopyRowEnd() >= set->GetCopyRowStart();
}

// Paints one record by a fixed precedence: block, then comment, then selection, then the colour of
// each cell. Records out of range or hidden by the filter are passed over, so callers may hand in
// any number.
void CICGridView::RecolourRow(int record)
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr || record < 0 || record >= set->GetNumRecords())
        return;
    const int shown = set->GetRecordShowNumber(record);
    if (shown < 0)
        return;
    // Row 0 holds the titles, so show number 0 is grid row 1.
    const int row = shown + 1;
    const int start = set->GetCopyRowStart(), end = set->GetCopyRowEnd();
    COLORREF rowColour = CLR_NONE_SET;
    // Both bounds belong to the block: with 3 to 5 marked, a comment in record 4 shows the block
    // colour until the block is cleared.
    if (start >= 0 && start <= record && record <= end)
        rowColour = CICViewSettings::Current().blockColour;
    else if (set->GetIsComment(record))
        rowColour = m_pGrid->GetCommentColour();
    else if (set->GetIsSelected(record))
        rowColour = m_pGrid->GetSelectionColour();
    for (int col = 1; col < m_pGrid->GetColumnCount(); ++col) {
        COLORREF colour = rowColour;
        if (colour == CLR_NONE_SET)
            colour = GetCellColour(record, int(m_pGrid->GetColumnField(col)));
        // Only cells whose colour really changes are redrawn, which keeps RecolourRows cheap
        // enough to run after each command.
        if (m_pGrid->GetItemBkColour(row, col) != colour) {
            m_pGrid->SetItemBkColour(row, col, colour);
            m_pGrid->RedrawCell(row, col);
        }
    }
}

void CICGridView::RecolourRows()
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr)
        return;
    for (int record = 0; record < set->GetNumRecords(); ++record)
        RecolourRow(record);
}

// Clears the mark only; records already copied to the environment stay there for pasting. The rows
// are recoloured after both bounds are gone, so that they fall back to their comment, selection or
// cell colours.
void CICGridView::ClearBlock()
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr || set->GetCopyRowStart() == -1)
        return;
    set->SetCopyRowStart(-1);
    set->SetCopyRowEnd(-1);
    RecolourRows();
}

// False when no block is marked or the environment gives back no copy. ID_BLOCK_CUT depends on
// this result before it deletes anything.
bool CICGridView::CopyBlock()
{
    CICDataSet* set = GetDataSet();
    return IsBlockMarked() && m_pEnvironment->SetClipDataSet(set, set->GetCopyRowStart(), set->GetCopyRowEnd()) != nullptr;
}

void CICGridView::PasteBlock()
{
    CICDataSet* set = GetDataSet();
    CICDataSet* copy = m_pEnvironment->GetClipDataSet();
    if (set == nullptr || copy == nullptr)
        return;
    // Taken before the insertion, because the pasted rows start at this record: three records
    // pasted at 5 become the block 5 to 7.
    const int current = set->GetCurRecord();
    const int n = copy->GetNumRecords();
    set->InsertDataFrom(copy, 0, n - 1);
    // The focus stays on the first pasted row, where F12 again pastes.
    RefreshFolders(current);
    if (current >= 0) {
        set->ShowActiveRecord();
        // The pasted rows become the block, and the copy holds them afresh.
        MarkBlock(current, current + n - 1);
        m_pEnvironment->SetClipDataSet(set, current, current + n - 1);
    } else {
        ClearBlock();
    }
}

// Needs a data set and inclusive bounds. With 2 to 4 marked, setting the start to 7 while the end
// is still 4 would make the set exchange the two; an end of -1 prevents that.
void CICGridView::MarkBlock(int start, int end)
{
    // The end is cleared first, so that the data set never swaps the new
    // start with the old end.
    CICDataSet* set = GetDataSet();
    set->SetCopyRowEnd(-1);
    set->SetCopyRowStart(start);
    set->SetCopyRowEnd(end);
    RecolourRows();
}

// The block's records that are shown, limited to those that exist: a block of 3 to 6 with record 5
// hidden gives 3, 4 and 6. Empty without a block.
std::vector<int> CICGridView::BlockRecords() const
{
    std::vector<int> records;
    CICDataSet* set = GetDataSet();
    if (!IsBlockMarked())
        return records;
    for (int r = set->GetCopyRowStart(); r <= set->GetCopyRowEnd() && r < set->GetNumRecords(); ++r)
        if (set->GetRecordShowNumber(r) >= 0)
            records.push_back(r);
    return records;
}

void CICGridView::SelectAll(bool select)
{
    CICDataSet* set = GetDataSet();
    const int current = set->GetCurRecord();
    // Looks for one record whose state differs from the wanted one, so that selecting what is
    // already selected leaves no empty step in the undo history. Hidden records are included, here
    // and in the change itself.
    bool changes = false;
    for (int r = 0; r < set->GetNumRecords() && !changes; ++r)
        changes = (set->GetIsSelected(r) != 0) != select;
    if (changes)
        AsOneUndoStep([&] {
            for (int r = 0; r < set->GetNumRecords(); ++r) {
                if (select)
                    set->SelectRecord(r);
                else
                    set->UnSelectRecord(r);
            }
        });
    if (current >= 0)
        set->GotoRecord(current);
    RecolourRows();
}

// Undo takes back everything the action changed at once. The closing call is made on an exception
// too, because an unclosed group would take in later edits; the exception then goes on to the
// caller.
void CICGridView::AsOneUndoStep(const std::function<void()>& action)
{
    CICDataSet* set = GetDataSet();
    set->SaveRollbackBegin();
    try {
        action();
    } catch (...) {
        set->SaveRollbackEnd();
        throw;
    }
    set->SaveRollbackEnd();
}

void CICGridView::MoveRow(int step)
{
    CICDataSet* set = GetDataSet();
    // Where the record should land, worked out before the move: from record 4 a step of -1 gives
    // 3. Comparing it with the cursor afterwards tells whether the move took place, and only then
    // is the row kept against the filter.
    const int moved = set->GetCurRecord() + step;
    if (step > 0)
        set->MoveRecordDown();
    else
        set->MoveRecordUp();
    // The filter holds the shown order: it follows before the grid does.
    // The moved row stays shown even when the filter would leave it out
    // (a new row not yet filled in): the cursor stays on it.
    if (set->GetActiveFilter() != nullptr)
        RefreshFolders(moved, set->GetCurRecord() == moved);
    else
        RecolourRows();
}

// The single answer for the menu, the keys and OnCommand. Without a data set every command is off.
// With one, a command that has no case here, such as ID_ROW_APPEND, is on, so a new command with a
// precondition needs its own case.
bool CICGridView::IsCommandEnabled(unsigned id) const
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr)
        return false;
    const int current = set->GetCurRecord();
    const bool exists = current >= 0 && current < set->GetNumRecords();
    switch (id) {
    case ID_ROW_INSERT:
        return exists && set->CanInsertRecord(current);
    case ID_ROW_DELETE:
        return exists && set->CanDeleteRecord(current);
    case ID_ROW_COMMENT:
        return exists && set->CanEditRecord(current);
    case ID_BLOCK_COPY:
    case ID_BLOCK_CUT:
        return IsBlockMarked();
    case ID_BLOCK_PASTE: {
        CICDataSet* copy = m_pEnvironment->GetClipDataSet();
        // The copied rows must be of this set's class or one derived from it, so a block from
        // another kind of table is not offered.
        return copy != nullptr && exists && set->CanInsertRecord(current) &&
               copy->IsKindOf(set->GetRuntimeClass());
    }
    case ID_ROW_DOWN:
    case ID_ROW_UP: {
        // Never across a folder boundary, never a folder record.
        const int other = id == ID_ROW_DOWN ? current + 1 : current - 1;
        if (!exists || other < 0 || other >= set->GetNumRecords())
            return false;
        // The edit check falls on the upper of the two rows that change places: moving 4 down and
        // moving 5 up both ask about record 4.
        return !set->GetIsFolder(current) && !set->GetIsFolder(other) &&
               set->GetFolderRec(current) == set->GetFolderRec(other) &&
               set->CanEditRecord(id == ID_ROW_DOWN ? current : other);
    }
    case ID_BLOCK_COMMENT: {
        if (!IsBlockMarked())
            return false;
        // The first row that decides ends the loop: an uncommented one enables the command, a
        // comment that may not be edited disables it. A block of editable comments runs through
        // and can be uncommented.
        for (int r : BlockRecords()) {
            if (!set->GetIsComment(r))
                return true;
            if (!set->CanEditRecord(r))
                return false;
        }
        return true;
    }
    case ID_BLOCK_ALL:
        return set->GetFirstRecord() >= 0;
    case ID_EDIT_UNDO:
        return set->CanUndo();
    case ID_EDIT_REDO:
        return set->CanRedo();
    // These three follow the choice OnCommand makes: a marked or copied block comes before the
    // text of the cell.
    case ID_EDIT_GRID_COPY:
        return IsBlockMarked() || m_pGrid->CanEditCopy();
    case ID_EDIT_GRID_CUT:
        return IsBlockMarked() || m_pGrid->CanEditCut();
    case ID_EDIT_GRID_PASTE:
        return m_pEnvironment->GetClipDataSet() != nullptr || m_pGrid->CanEditPaste();
    case ID_GRID_COPY_ALL:
        return set->GetFirstRecord() >= 0;
    case ID_FOLDER_CREATE:
    case ID_FOLDER_INTO_ABOVE:
    case ID_FOLDER_INTO_BELOW:
    case ID_FOLDER_TOGGLE:
    case ID_FOLDER_INSERT_INTO:
    case ID_FOLDER_EMPTY:
        return FolderCommandEnabled(id);
    default:
        return true;
    }
}

// Inserts at the cursor and returns the new record's number, read from the cursor after the
// insertion. The folder is set before the record is posted; a negative folder means the top level.
// Callers that need another place must move the cursor first.
int CICGridView::InsertInFolder(int folder)
{
    CICDataSet* set = GetDataSet();
    set->Insert();
    const int row = set->GetCurRecord();
    if (folder >= 0)
        set->AddRecToFolder(row, folder);
    set->Post();
    return row;
}

bool CICGridView::FoldersAllowed() const
{
    CICDataSet* set = GetDataSet();
    return set != nullptr && set->IsSupportFolder() && set->GetShowFolders();
}

// Brings the view in line after folders or the order changed: first the filter, then the grid's
// rows, the cursor, the heights and the colours. With keepShown, a record that was shown before
// stays shown even if the updated filter drops it.
void CICGridView::RefreshFolders(int record, bool keepShown)
{
    CICDataSet* set = GetDataSet();
    if (CICDataSetFilter* filter = set->GetActiveFilter()) {
        // The filter looks records up by pointer, so the record is held this way while the filter
        // is rebuilt around it.
        BYTE* kept = keepShown && record >= 0 && record < set->GetNumRecords() ? set->GetRecordPtr(record) : nullptr;
        const bool shown = kept != nullptr && filter->FindRecord(kept) >= 0;
        filter->UpdateData();
        if (shown && filter->FindRecord(kept) < 0) {
            // Finds the place that keeps the filter in record order: with rows 0, 2 and 7 shown,
            // record 5 goes in at position 2, between 2 and 7.
            int position = 0;
            while (position < filter->GetNumRecords() && filter->GetRecordRow(position) < record)
                ++position;
            filter->InsertRecord(kept, position);
        }
    }
    m_pGrid->UpdateDataSetInfo();
    if (record >= 0 && record < set->GetNumRecords())
        set->GotoRecord(record);
    // The rows hold other records now: each takes the height of its text.
    FitGrid();
    RecolourRows();
}

// The folder that the shown row above stands for: that row itself if it is a folder, otherwise the
// folder it lies in. Negative when there is no row above or that row is at the top level.
int CICGridView::FolderAboveTarget() const
{
    CICDataSet* set = GetDataSet();
    const int r = set->GetCurRecord();
    if (r <= 0)
        return -1;
    const int p = set->GetPriorShowRow(r);
    if (p < 0)
        return -1;
    return set->GetIsFolder(p) ? p : set->GetFolderRec(p);
}

bool CICGridView::FolderCommandEnabled(unsigned id) const
{
    if (!FoldersAllowed())
        return false;
    CICDataSet* set = GetDataSet();
    const int r = set->GetCurRecord();
    const int count = set->GetNumRecords();
    switch (id) {
    case ID_FOLDER_CREATE:
        return true;
    case ID_FOLDER_TOGGLE:
        return r >= 0 && r < count && set->GetIsFolder(r);
    case ID_FOLDER_EMPTY:
        return r > 0 && r < count && set->GetIsFolder(r);
    case ID_FOLDER_INTO_ABOVE: {
        if (r <= 0 || r >= count || set->GetPriorShowRow(r) < 0)
            return false;
        // Off when the record is already there: record 6 in folder 2, below record 5 of the same
        // folder, has nowhere to go.
        return FolderAboveTarget() != set->GetFolderRec(r);
    }
    case ID_FOLDER_INTO_BELOW:
        // Also into a folder that stands right below in the same folder.
        return r > 0 && r + 1 < count &&
               (set->GetFolderRec(r + 1) != set->GetFolderRec(r) || (set->GetIsFolder(r + 1) && !set->GetIsFolder(r)));
    case ID_FOLDER_INSERT_INTO: {
        if (r >= count)
            return false;
        const int target = FolderAboveTarget();
        return target >= 0 && !set->GetIsFolderClosed(target);
    }
    default:
        return false;
    }
}

// Expects that FolderCommandEnabled has agreed, as it has through OnCommand; the cursor is not
// checked again here. Opening, closing and regrouping change which rows are shown, so each change
// is followed by RefreshFolders.
void CICGridView::FolderCommand(unsigned id)
{
    CICDataSet* set = GetDataSet();
    const int r = set->GetCurRecord();
    switch (id) {
    case ID_FOLDER_CREATE: {
        ClearBlock();
        // Read before the insertion, while r still names the row at the cursor: the new folder
        // becomes a neighbour of that row, inside the same outer folder.
        const int folder = set->GetFolderRec(r);
        set->SaveRollbackBegin();
        const int row = InsertInFolder(folder);
        set->MakeFolderRecord(row);
        set->RefreshIndexValue(set->GetRecordPtr(row));
        if (CICViewSettings::Current().emptyRowInNewFolder) {
            // Insertion works at the cursor, so the empty row needs a record after the folder to
            // stand before. With the folder at 5 of 9 records the cursor goes to 6; with the
            // folder last, at 8, the row is appended instead.
            if (row + 1 < set->GetNumRecords()) {
                set->GotoRecord(row + 1);
                InsertInFolder(row);
            } else {
                set->Append();
                set->AddRecToFolder(set->GetCurRecord(), row);
                set->Post();
            }
            set->RefreshIndexValue(set->GetCurRecordPtr());
        }
        set->SaveRollbackEnd();
        RefreshFolders(set->GetCurRecord());
        break;
    }
    case ID_FOLDER_TOGGLE:
        if (set->GetIsFolderClosed(r))
            set->OpenFolderRecord(r);
        else
            set->CloseFolderRecord(r);
        RefreshFolders(r);
        break;
    case ID_FOLDER_INTO_ABOVE: {
        const int target = FolderAboveTarget();
        if (target >= 0 && set->GetIsFolderClosed(target)) {
            // The folder opens for the record, and closes again with its undo.
            AsOneUndoStep([&] {
                set->OpenFolderRecord(target);
                RefreshFolders(r);
                set->AddRecToFolder(r, target);
            });
        } else if (target >= 0) {
            set->AddRecToFolder(r, target);
        }
        set->GotoRecord(r);
        set->RefreshIndexValue(set->GetRecordPtr(r));
        RefreshFolders(r);
        break;
    }
    case ID_FOLDER_INTO_BELOW: {
        const int below = set->GetFolderRec(r + 1);
        // When the next row lies in another folder, the record only changes its folder and keeps
        // its place.
        if (below != set->GetFolderRec(r)) {
            set->AddRecToFolder(r, below);
            set->RefreshIndexValue(set->GetRecordPtr(r));
            RefreshFolders(r);
        } else if (set->GetIsFolder(r + 1)) {
            AsOneUndoStep([&] {
                // The folder below opens first, so the moved record stays visible.
                if (set->GetIsFolderClosed(r + 1)) {
                    set->OpenFolderRecord(r + 1);
                    RefreshFolders(r);
                }
                // The two records change places, hence the exchanged numbers in the next call:
                // record 4 above folder 5 becomes record 5 below folder 4, and is then put into 4.
                set->MoveRecordDown();
                set->AddRecToFolder(r + 1, r);
            });
            RefreshFolders(r + 1);
        }
        break;
    }
    case ID_FOLDER_INSERT_INTO: {
        const int target = FolderAboveTarget();
        if (target < 0)
            break;
        ClearBlock();
        // The cursor returns to r first, because InsertInFolder inserts wherever it stands.
        const auto insert = [&] {
            set->GotoRecord(r);
            InsertInFolder(target);
            set->RefreshIndexValue(set->GetCurRecordPtr());
        };
        if (set->GetIsFolderClosed(target))
            AsOneUndoStep([&] {
                set->OpenFolderRecord(target);
                insert();
            });
        else
            insert();
        RefreshFolders(set->GetCurRecord());
        break;
    }
    case ID_FOLDER_EMPTY: {
        const int outer = set->GetFolderRec(r);
        // Collected before the change, since moving a record out alters the folder number this
        // search compares. Only direct members count: if folder 3 holds record 4 and folder 5, and
        // 5 holds 6, then 4 and 5 move to the outer folder and 6 stays in 5. The emptied folder
        // itself remains.
        std::vector<int> inside;
        for (int row = r + 1; row < set->GetNumRecords(); ++row)
            if (set->GetFolderRec(row) == r)
                inside.push_back(row);
        if (!inside.empty())
            AsOneUndoStep([&] {
                for (int row : inside) {
                    set->AddRecToFolder(row, outer);
                    set->RefreshIndexValue(set->GetRecordPtr(row));
                }
            });
        RefreshFolders(r);
        break;
    }
    default:
        break;
    }
}

// The order here is the order in the menu. Commands left out, such as those for folders, undo and
// searching, are reached by key.
std::vector<unsigned> CICGridView::ContextMenuCommands() const
{
    return {ID_ROW_INSERT, ID_ROW_APPEND, ID_ROW_DELETE, ID_ROW_COMMENT, ID_ROW_DOWN, ID_ROW_UP, ID_ROW_NORMALISE,
            ID_ROW_SELECT, ID_BLOCK_START, ID_BLOCK_END, ID_BLOCK_COPY, ID_BLOCK_PASTE, ID_BLOCK_CUT,
            ID_BLOCK_COMMENT};
}

// An id without an entry shows as its number, so a command added to the menu needs a text here.
// The ampersand marks the access key.
QString CICGridView::CommandText(unsigned id) const
{
    static const std::pair<unsigned, const char*> texts[] = {
        {ID_ROW_INSERT, "&Вставить строку"}, {ID_ROW_APPEND, "Добавить строку в &конец"},
        {ID_ROW_DELETE, "&Удалить строку"}, {ID_ROW_COMMENT, "&Заблокировать строку"},
        {ID_ROW_DOWN, "Сдвинуть строку в&низ"}, {ID_ROW_UP, "Сдвинуть строку вве&рх"},
        {ID_ROW_NORMALISE, "Нор&мализовать"}, {ID_ROWS_NORMALISE, "Н&ормализовать все"},
        {ID_ROW_SELECT, "Выделить строку"}, {ID_BLOCK_START, "На&чало блока"}, {ID_BLOCK_END, "Коне&ц блока"},
        {ID_BLOCK_COPY, "&Скопировать блок"}, {ID_BLOCK_PASTE, "Вст&авить блок"}, {ID_BLOCK_CUT, "Вырезать блок"},
        {ID_BLOCK_COMMENT, "Заблокировать блок"}, {32992, "Удалить несуществующие операнды"},
        {33062, "Вставить скобки до и после блока"}, {40811, "Редактировать оператор"},
    };
    for (const auto& [textId, text] : texts)
        if (textId == id)
            return QString::fromUtf8(text);
    return QString::number(id);
}

void CICGridView::ShowContextMenu(QPoint global)
{
    // The menu lives on the stack because exec returns only once it has closed. Its entries are
    // enabled as things stand when it is built, and OnCommand checks again when one is chosen.
    QMenu menu(this);
    for (unsigned id : ContextMenuCommands()) {
        QAction* action = menu.addAction(CommandText(id));
        action->setEnabled(IsCommandEnabled(id));
        if (id == ID_ROW_COMMENT) {
            CICDataSet* set = GetDataSet();
            action->setCheckable(true);
            action->setChecked(set != nullptr && set->GetCurRecord() >= 0 && set->GetIsComment(set->GetCurRecord()));
        }
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    menu.exec(global);
}

// Does nothing when no factory supplied the dialog or its window is already open. The grid and the
// columns are handed over before the window is created.
void CICGridView::OpenSearchDialog(unsigned id)
{
    CICGridSearchDialog* dialog = id == ID_EDIT_FIND ? m_pFindDlg.get() : m_pReplaceDlg.get();
    if (dialog == nullptr || dialog->IsWindowCreated())
        return;
    dialog->SetGrid(m_pGrid);
    if (id == ID_EDIT_FIND)
        AddFindColumns();
    else
        AddReplaceColumns();
    dialog->Create(this);
}

// True means the command was dealt with, which includes a folder deletion the user declined and a
// cut whose copy failed. False means it was disabled or is unknown here.
bool CICGridView::OnCommand(unsigned id)
{
    if (!IsCommandEnabled(id))
        return false;
    CICDataSet* set = GetDataSet();
    const int current = set->GetCurRecord();
    switch (id) {
    case ID_ROW_INSERT:
        ClearBlock();
        InsertInFolder(set->GetFolderRec(current));
        break;
    case ID_ROW_APPEND:
        ClearBlock();
        set->Append();
        set->Post();
        set->Last();
        set->ShowActiveRecord();
        break;
    case ID_ROW_DELETE:
        if (set->GetIsFolder(current) &&
            kv::MessageBoxId(IDS_DELETE_FOLDER, kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes)
            return true;
        // The last remaining record is not deleted, so this command does not empty the table.
        if (set->GetNumRecords() > 1) {
            ClearBlock();
            set->Delete();
        }
        break;
    case ID_ROW_COMMENT:
        if (set->GetIsComment(current))
            set->UnCommentRecord(current);
        else
            set->CommentRecord(current);
        set->RefreshIndexValue(set->GetRecordPtr(current));
        RecolourRow(current);
        break;
    case ID_ROW_SELECT:
        if (current >= 0) {
            if (set->GetIsSelected(current))
                set->UnSelectRecord(current);
            else
                set->SelectRecord(current);
        }
        RecolourRow(current);
        break;
    case ID_ROW_NORMALISE:
        if (current >= 0 && set->GetRecordShowNumber(current) >= 0)
            m_pGrid->AutoSizeRow(set->GetRecordShowNumber(current) + 1);
        break;
    case ID_ROWS_NORMALISE:
        m_pGrid->AutoSizeRows();
        break;
    case ID_BLOCK_START:
        // The end moves first, so that the data set's ordering never swaps
        // the block around the new start.
        if (set->GetCopyRowEnd() < 0 || set->GetCopyRowEnd() < current)
            set->SetCopyRowEnd(current);
        // With no block, F6 at record 4 marks 4 to 4, and F8 at 9 extends it to 4 to 9. F6 at 12
        // then lies past the end and starts afresh with 12 to 12.
        set->SetCopyRowStart(current);
        RecolourRows();
        // Marking already copies, so F12 can paste without a copy command in between.
        CopyBlock();
        break;
    case ID_BLOCK_END:
        // The mirror of the block start: with 4 to 9 marked, an end set at record 2 gives 2 to 2.
        if (set->GetCopyRowStart() < 0 || set->GetCopyRowStart() > current)
            set->SetCopyRowStart(current);
        set->SetCopyRowEnd(current);
        RecolourRows();
        CopyBlock();
        break;
    case ID_BLOCK_COPY:
        CopyBlock();
        ClearBlock();
        break;
    case ID_BLOCK_PASTE:
        PasteBlock();
        break;
    case ID_BLOCK_CUT: {
        // Rows that could not be copied are not deleted.
        if (!CopyBlock())
            return true;
        const int start = set->GetCopyRowStart(), end = set->GetCopyRowEnd();
        set->GotoRecord(start);
        set->SaveRollbackBegin();
        // The cursor stays at the start while the following records move up to it: cutting 3 to 5
        // deletes three times at record 3. The bounds were read beforehand, so the count does not
        // depend on what deletion does to the marks.
        for (int i = start; i <= end; ++i)
            set->Delete();
        set->SaveRollbackEnd();
        ClearBlock();
        break;
    }
    case ID_ROW_DOWN:
        MoveRow(1);
        break;
    case ID_ROW_UP:
        MoveRow(-1);
        break;
    case ID_SELECT_ALL_ROWS:
    case ID_UNSELECT_ALL_ROWS:
        SelectAll(id == ID_SELECT_ALL_ROWS);
        break;
    case ID_BLOCK_ALL:
        // Unlike the block start and end commands, this marks without copying.
        MarkBlock(set->GetFirstRecord(), set->GetLastRecord());
        break;
    case ID_BLOCK_COMMENT: {
        const std::vector<int> records = BlockRecords();
        // A mixed block becomes all comments, and only a block made up of comments is uncommented.
        // With one comment among three rows, the other two are commented; marking the three again
        // and repeating the command frees them all.
        bool allComments = true;
        for (int r : records)
            allComments = allComments && set->GetIsComment(r);
        // The rows that change: the first row of an all-comment block that
        // may not be edited ends the list.
        std::vector<int> changed;
        for (int r : records) {
            if (allComments && !set->CanEditRecord(r))
                break;
            if (allComments || !set->GetIsComment(r))
                changed.push_back(r);
        }
        if (!changed.empty())
            AsOneUndoStep([&] {
                for (int r : changed) {
                    if (allComments)
                        set->UnCommentRecord(r);
                    else
                        set->CommentRecord(r);
                    set->RefreshIndexValue(set->GetRecordPtr(r));
                }
            });
        ClearBlock();
        RecolourRows();
        break;
    }
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
        ClearBlock();
        if (id == ID_EDIT_UNDO)
            set->Undo();
        else
            set->Redo();
        // The filter holds the shown order: a move taken back or done again
        // shows as the move did.
        if (set->GetActiveFilter() != nullptr)
            RefreshFolders(set->GetCurRecord());
        break;
    case ID_EDIT_GRID_COPY:
        // Passed on as a block command, so that its own enabling check and clearing of the mark
        // apply.
        if (IsBlockMarked())
            return OnCommand(ID_BLOCK_COPY);
        m_pGrid->OnEditCopy();
        break;
    case ID_EDIT_GRID_CUT:
        if (IsBlockMarked())
            return OnCommand(ID_BLOCK_CUT);
        m_pGrid->OnEditCut();
        break;
    case ID_EDIT_GRID_PASTE: {
        // An open cell editor takes the paste itself.
        QWidget* editor = m_pGrid->GetInPlaceControl();
        if (editor != nullptr && editor->isVisible()) {
            // An editor can be made of several widgets; the key has to go to the part that holds
            // the focus.
            if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && editor->isAncestorOf(focus))
                editor = focus;
            // Imitates Ctrl+V, so that no knowledge of the editor's type is needed. The event may
            // be a local variable because sendEvent delivers it before returning.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(editor, &press);
            break;
        }
        // A copied block goes before text on the clipboard, and if it does not fit this table the
        // paste ends there.
        if (m_pEnvironment->GetClipDataSet() != nullptr)
            return OnCommand(ID_BLOCK_PASTE);
        m_pGrid->OnEditPaste();
        OnCommand(ID_ROW_NORMALISE);
        break;
    }
    case ID_GRID_COPY_ALL:
        set->CopyAsTextToClipboard();
        break;
    case ID_EDIT_FIND:
    case ID_EDIT_REPLACE:
        OpenSearchDialog(id);
        break;
    case ID_GRID_PRINT:
        m_pGrid->Print();   // the print dialog, then the table's rows
        break;
    case ID_FOLDER_CREATE:
    case ID_FOLDER_INTO_ABOVE:
    case ID_FOLDER_INTO_BELOW:
    case ID_FOLDER_TOGGLE:
    case ID_FOLDER_INSERT_INTO:
    case ID_FOLDER_EMPTY:
        FolderCommand(id);
        break;
    default:
        return false;
    }
    return true;
}

// Returns true for any key that belongs to a command, even a disabled one, so that the grid does
// not act on it as well. Other keys give false and go on to the grid.
bool CICGridView::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    unsigned id = 0;
    if (ctrl && shift && key == Qt::Key_U)
        id = ID_FOLDER_INTO_ABOVE;
    else if (ctrl && shift && key == Qt::Key_D)
        id = ID_FOLDER_INTO_BELOW;
    else if (ctrl && shift && key == Qt::Key_I)
        id = ID_FOLDER_INSERT_INTO;
    else if (ctrl && key == Qt::Key_G)
        id = ID_FOLDER_CREATE;
    else if (ctrl && key == Qt::Key_F)
        id = ID_EDIT_FIND;
    else if (ctrl && key == Qt::Key_H)
        id = ID_EDIT_REPLACE;
    else if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert))
        id = ID_EDIT_GRID_COPY;
    else if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete))
        id = ID_EDIT_GRID_CUT;
    else if (shift && key == Qt::Key_Insert)
        id = ID_EDIT_GRID_PASTE;
    else if (key == Qt::Key_F6)
        id = ID_BLOCK_START;
    else if (key == Qt::Key_F8)
        id = ID_BLOCK_END;
    else if (key == Qt::Key_F11)
        id = ID_BLOCK_COPY;
    else if (key == Qt::Key_F12)
        id = ID_BLOCK_PASTE;
    else if (ctrl && key == Qt::Key_I)
        id = ID_ROW_INSERT;
    else if (ctrl && key == Qt::Key_Y)
        id = ID_ROW_DELETE;
    else if (ctrl && key == Qt::Key_A)
        id = ID_ROW_APPEND;
    else if (ctrl && key == Qt::Key_Z)
        id = ID_EDIT_UNDO;
    else if (alt && key == Qt::Key_Backspace)
        id = (modifiers & Qt::ShiftModifier) ? ID_EDIT_REDO : ID_EDIT_UNDO;
    else if (alt && key == Qt::Key_R)
        id = ID_ROW_COMMENT;
    else if (alt && key == Qt::Key_S)
        id = ID_ROW_SELECT;
    else if (ctrl && key == Qt::Key_D && !(modifiers & Qt::ShiftModifier))
        id = ID_ROW_DOWN;
    else if (ctrl && key == Qt::Key_U && !(modifiers & Qt::ShiftModifier))
        id = ID_ROW_UP;
    if (id == 0)
        return false;
    // A key the cell editor had no use for: a command that can act ends
    // the edit first, so that the typed text stays in its own row; one that
    // cannot leaves the typing going on. The clipboard acts on the typing.
    if (m_pGrid->GetInPlaceControl() != nullptr) {
        if (!IsCommandEnabled(id))
            return true;
        if (id != ID_EDIT_GRID_COPY && id != ID_EDIT_GRID_CUT && id != ID_EDIT_GRID_PASTE)
            m_pGrid->EndInPlaceEdit();
    }
    // A disabled command is not routed, also not from a key.
    OnCommand(id);
    return true;
}

bool CICGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(kv::PhysicalKey(key), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Can arrive before the grid exists. While the grid is hidden FitGrid does nothing, and the
// fitting is made up for in showEvent.
void CICGridView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pGrid != nullptr) {
        m_pGrid->setGeometry(GridRect());
        FitGrid();
    }
}

void CICGridView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the grid has its shown size: rows measured while it was hidden
    // were cut to the height of a default-sized viewport, and a current row
    // brought into sight then was so in a viewport that was not the window's.
    QTimer::singleShot(0, this, [this] {
        FitGrid();
        if (m_pGrid == nullptr || !m_pGrid->isVisible() || !m_bShowCurrentWhenShown)
            return;
        // Cleared only once the grid is visible, so a request made while it is hidden waits for a
        // later showing.
        m_bShowCurrentWhenShown = false;
        const CCellID focus = m_pGrid->GetFocusCell();
        // The focus may have changed or the rows become fewer since the request, so the cell is
        // checked to be a data row that exists.
        if (focus.row >= m_pGrid->GetFixedRowCount() && focus.row < m_pGrid->GetRowCount())
            m_pGrid->EnsureVisible(focus.row, std::max(1, focus.col));
    });
}

void CICGridView::FitGrid()
{
    if (m_pGrid == nullptr || !m_pGrid->isVisible())
        return;
    // Widths come before heights: the cells are multi-line, so the height a row needs depends on
    // how wide its columns are.
    m_pGrid->ExpandFloatColumnsToFit();
    m_pGrid->AutoSizeRows();
}
