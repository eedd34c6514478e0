// Record marks, folders and moving records.

#include "tabulon/dataset.h"

#include "platform/exceptions.h"
#include "tabulon/fieldrecordref.h"

// Changes the mark byte of a record, works out folder nesting and moves records by one row. The
// mark setters end in ChangeRecordState, which keeps hook, text index and controls in step with
// the byte. Folder membership is a reference to another record held in the folder field, so
// nesting is found by following GetFolderRec upwards. Compound operations such as DeleteFolder put
// their work between SaveRollbackBegin and SaveRollbackEnd, so that Undo takes it back as one.
void CICDataSet::ChangeRecordState(int row, BYTE newState, int indexChange)
{
    if (row != m_nCurRecord)
        GotoRecord(row);
    // The hook must run while the record still holds its old mark; after the write below the old
    // value is gone.
    BeforeRecInfoChange(row, newState);
    BYTE* record = GetRecordPtr(row);
    // Removed before the mark is written: a commented record is skipped by
    // the text index.
    if (indexChange < 0)
        IndexDelete(record);
    tabulon::RecordState(record) = newState;
    if (indexChange > 0)
        IndexInsert(record);
    SendMessageToControls(WM_DATASET_CHANGEROWINFO, row, 0);
    SetModified();
}

// Changes one bit and keeps the others: state 0101 with bit 0100 and set false becomes 0001. A
// negative indexChange takes the record out of the index, a positive one puts it in, and 0 leaves
// the index alone.
void CICDataSet::SetStateBit(int row, BYTE bit, bool set, int indexChange)
{
    const BYTE state = GetRecordInfo(row);
    // A bit that already has the wanted value ends here, so repeated calls send no message and do
    // not mark the data set modified.
    if (((state & bit) != 0) == set)
        return;
    ChangeRecordState(row, set ? BYTE(state | bit) : BYTE(state & ~bit), indexChange);
}

void CICDataSet::CommentRecord(int row)
{
    SetStateBit(row, RECORD_COMMENT, true, -1);
}

void CICDataSet::CommentRecord(BYTE* record)
{
    CommentRecord(tabulon::RecordRow(record));
}

void CICDataSet::UnCommentRecord(int row)
{
    SetStateBit(row, RECORD_COMMENT, false, 1);
}

void CICDataSet::UnCommentRecord(BYTE* record)
{
    UnCommentRecord(tabulon::RecordRow(record));
}

void CICDataSet::SelectRecord(int row)
{
    SetStateBit(row, RECORD_SELECTED, true, 0);
}

void CICDataSet::SelectRecord(BYTE* record)
{
    SelectRecord(tabulon::RecordRow(record));
}

void CICDataSet::UnSelectRecord(int row)
{
    SetStateBit(row, RECORD_SELECTED, false, 0);
}

void CICDataSet::UnSelectRecord(BYTE* record)
{
    UnSelectRecord(tabulon::RecordRow(record));
}

void CICDataSet::SetRecordUsed(int row, int used)
{
    // The stored bit has the opposite sense: used == 0 sets RECORD_NOT_USED, any other value
    // clears it.
    SetStateBit(row, RECORD_NOT_USED, used == 0, 0);
}

void CICDataSet::MakeFolderRecord(int row)
{
    // Without a folder field no mark is written; the row is only looked up and the result dropped.
    if (m_pFolderField != nullptr)
        SetStateBit(row, RECORD_FOLDER, true, -1);
    else
        GetRecordPtr(row);
}

void CICDataSet::UnMakeFolderRecord(int row)
{
    if (m_pFolderField != nullptr)
        SetStateBit(row, RECORD_FOLDER, false, 1);
    else
        GetRecordPtr(row);
}

// Unlike MakeFolderRecord it asks neither for a folder field nor whether the mark is already
// there, so the hook, the message and the modified flag follow on each call.
void CICDataSet::SetFolderRecord(int row)
{
    const BYTE state = GetRecordInfo(row);
    ChangeRecordState(row, state | RECORD_FOLDER, -1);
}

void CICDataSet::CloseFolderRecord(int row)
{
    const BYTE state = GetRecordInfo(row);
    // Only an open folder can be closed; a plain record, a missing folder field or a folder
    // already closed leaves everything as it is.
    if (!(state & RECORD_FOLDER) || m_pFolderField == nullptr || (state & RECORD_FOLDER_CLOSED))
        return;
    ChangeRecordState(row, state | RECORD_FOLDER | RECORD_FOLDER_CLOSED, -1);
}

void CICDataSet::OpenFolderRecord(int row)
{
    const BYTE state = GetRecordInfo(row);
    if (!(state & RECORD_FOLDER) || m_pFolderField == nullptr || !(state & RECORD_FOLDER_CLOSED))
        return;
    ChangeRecordState(row, state & BYTE(~RECORD_FOLDER_CLOSED), 1);
}

int CICDataSet::GetIsComment(int row) const
{
    return (GetRecordInfo(row) & RECORD_COMMENT) ? 1 : 0;
}

int CICDataSet::GetIsSelected(int row) const
{
    return (GetRecordInfo(row) & RECORD_SELECTED) ? 1 : 0;
}

int CICDataSet::GetIsFolder(int row) const
{
    return (GetRecordInfo(row) & RECORD_FOLDER) ? 1 : 0;
}

int CICDataSet::GetIsFolderClosed(int row) const
{
    return (GetRecordInfo(row) & RECORD_FOLDER_CLOSED) ? 1 : 0;
}

int CICDataSet::GetIsUsed(int row) const
{
    return (GetRecordInfo(row) & RECORD_NOT_USED) ? 0 : 1;
}

// ---------------------------------------------------------------- folders

void CICDataSet::SetFolderField(CICFieldRecordRef* field)
{
    m_pFolderField = field;
    // Showing folders follows the field: a null field also switches the display off, and setting a
    // field switches it on again.
    m_bShowFolders = field != nullptr ? 1 : 0;
}

// Gives the row of the folder a record refers to, or -1 for a top-level record, a null reference,
// a negative row, an empty data set or no folder field. The row is read from the referenced record
// itself, not stored in the field's owner.
int CICDataSet::GetFolderRec(int row) const
{
    if (m_pFolderField == nullptr || row < 0 || GetNumRecords() == 0)
        return -1;
    BYTE* record = GetRecordPtr(row);
    if (m_pFolderField->GetIsNull(record))
        return -1;
    BYTE* folder = m_pFolderField->GetRefRecord(record);
    return folder != nullptr ? tabulon::RecordRow(folder) : -1;
}

// A folder comes before its members: a chain that does not go up (a
// damaged file) ends there instead of looping.
static int FolderAbove(const CICDataSet* dataSet, int row)
{
    const int folder = dataSet->GetFolderRec(row);
    // Row 7 with folder 3 gives 3; row 7 with folder 9, or with itself, gives -1. Each step up
    // therefore has a smaller row, which is what ends the loops built on this function.
    return folder < row ? folder : -1;
}

// Counts the folders above a record: row 5 in folder 3, which is in folder 1, has depth 2, and a
// top-level record has 0.
int CICDataSet::GetFolderDepth(int row) const
{
    int depth = 0;
    for (int folder = FolderAbove(this, row); folder >= 0; folder = FolderAbove(this, folder))
        ++depth;
    return depth;
}

int CICDataSet::IsFolderEmpty(int row) const
{
    if (m_pFolderField == nullptr || !GetIsFolder(row))
        return 1;
    const int count = GetNumRecords();
    // The search starts after the folder because members stand below it. Only direct members
    // count, and a record that is no folder is reported as empty.
    for (int r = row + 1; r < count; ++r)
        if (GetFolderRec(r) == row)
            return 0;
    return 1;
}

int CICDataSet::IsRecordInClosedFolder(int row) const
{
    if (m_pFolderField == nullptr || !m_bShowFolders)
        return 0;
    // The walk starts at the folder above, so a closed folder does not count as hidden by its own
    // mark; one closed folder at any level above is enough.
    for (int folder = FolderAbove(this, row); folder >= 0; folder = FolderAbove(this, folder))
        if (GetIsFolderClosed(folder))
            return 1;
    return 0;
}

// Gives the zero-based number of a folder among all folders, counted from the first row. For a
// plain record the number is that of its folder: with folders at rows 0, 4 and 9, row 5 inside
// folder 4 counts two folders and returns 1.
int CICDataSet::GetRecordFolderNumberFromStart(int row) const
{
    if (m_pFolderField == nullptr || !m_bShowFolders)
        return -1;
    const int folder = GetIsFolder(row) ? row : GetFolderRec(row);
    if (folder < 0)
        return -1;
    int number = 0;
    for (int r = 0; r <= folder; ++r)
        if (GetIsFolder(r))
            ++number;
    return number - 1;
}

int CICDataSet::AddRecToFolder(int row, int folderRow)
{
    if (m_pFolderField == nullptr)
        return 0;
    GetRecordPtr(row);
    // A folder row must stand before the record and carry the folder mark, the order FolderAbove
    // relies on. A negative folderRow skips this test and means taking the record out of its
    // folder.
    if (folderRow >= 0 && (folderRow >= row || !GetIsFolder(folderRow)))
        return 0;
    // With an insert or edit already under way the reference becomes part of it, and posting is
    // left to whoever began it; otherwise the change is opened and posted here.
    const bool pending = m_eState == dsInsert || m_eState == dsEdit;
    if (!pending) {
        GotoRecord(row);
        Edit();
    }
    if (folderRow >= 0) {
        m_pFolderField->SetAsPointer(GetRecordPtr(folderRow));
    } else {
        m_pFolderField->SetAsPointer(nullptr);
        m_pFolderField->Clear();
    }
    if (!pending)
        Post();
    return 1;
}

void CICDataSet::DeleteFolder(int row)
{
    GetRecordPtr(row);
    SaveRollbackBegin();
    // Going from the bottom up, a delete shifts only rows already visited. With members at rows 3
    // and 5 of folder 2, row 5 goes first and row 3 keeps its number.
    for (int r = GetNumRecords() - 1; r > row; --r) {
        // The count is read again because the list gets shorter during the loop.
        if (r >= GetNumRecords() || GetFolderRec(r) != row)
            continue;
        GotoRecord(r);
        Delete();
    }
    UnMakeFolderRecord(row);
    // The folder's row number still holds here, since the loop deleted only from rows after it.
    GotoRecord(row);
    Delete();
    SaveRollbackEnd();
}

int CICDataSet::OpenAllFolders()
{
    if (m_pFolderField == nullptr)
        return 0;
    SaveRollbackBegin();
    int opened = 0;
    for (int row = 0; row < GetNumRecords(); ++row) {
        if (GetIsFolder(row) && GetIsFolderClosed(row)) {
            OpenFolderRecord(row);
            ++opened;
        }
    }
    SaveRollbackEnd();
    return opened;
}

int CICDataSet::OpenAllFoldersOfRecord(int row)
{
    if (m_pFolderField == nullptr)
        return 0;
    // The closed folders are collected first, from the nearest outwards, so that the early return
    // below leaves no empty group among the undo steps.
    std::vector<int> closed;
    for (int folder = FolderAbove(this, row); folder >= 0; folder = FolderAbove(this, folder))
        if (GetIsFolderClosed(folder))
            closed.push_back(folder);
    if (closed.empty())
        return 0;
    SaveRollbackBegin();
    for (int folder : closed)
        OpenFolderRecord(folder);
    SaveRollbackEnd();
    return int(closed.size());
}

// ---------------------------------------------------------------- copy range, moves

void CICDataSet::SetCopyRowStart(int row)
{
    m_nCopyRowStart = row;
    SortCopyRowsOrder();
}

void CICDataSet::SetCopyRowEnd(int row)
{
    m_nCopyRowEnd = row;
    SortCopyRowsOrder();
}

// Keeps start at or before end once both are set: start 8 and end 3 become 3 and 8. A negative
// value means that side is not set, and then nothing is swapped.
void CICDataSet::SortCopyRowsOrder()
{
    if (m_nCopyRowStart >= 0 && m_nCopyRowEnd >= 0 && m_nCopyRowEnd < m_nCopyRowStart)
        std::swap(m_nCopyRowStart, m_nCopyRowEnd);
}

// Exchanges the current record with the one step rows away and follows it there. Step should stay
// 1 or -1: the undo step stores only the direction, and StepMove swaps direct neighbours.
void CICDataSet::MoveRecord(int step)
{
    const int row = m_nCurRecord;
    const int target = row + step;
    if (row < 0 || row >= GetNumRecords() || target < 0 || target >= GetNumRecords())
        return;
    ClearRollbackTail();
    // Saved before the exchange, while the current row is still the old one. Moving row 4 down
    // stores row 4 with rbMoveDown, from which StepMove finds row 5.
    SaveRollbackInfo(step < 0 ? rbMoveUp : rbMoveDown);
    ChangeRecordPointers(row, target);
    SendMessageToControls(WM_DATASET_UPDATEROW, row, 0);
    GotoRecord(target);
    SendMessageToControls(WM_DATASET_UPDATEROW, target, 0);
    m_bModified = 1;
}

void CICDataSet::MoveRecordUp()
{
    MoveRecord(-1);
}

void CICDataSet::MoveRecordDown()
{
    MoveRecord(1);
}
