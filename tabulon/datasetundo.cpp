// Undo and redo of a data set's changes.

#include "tabulon/dataset.h"

#include "platform/exceptions.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/rollbackinfo.h"

// Records changes as steps and plays them backwards and forwards. m_posRollback is the index of
// the last step in effect, -1 when there is none; the steps after it are undone and wait for redo,
// until a new step drops them. Step functions exchange contents with the data set, so that the
// same step serves both directions: a removed record lives in its step, and an edit step holds the
// other version. Undo and Redo treat everything between a begin and an end mark as one change.
CICRollbackInfo* CICDataSet::SaveRollbackInfo(eRBType type)
{
    // With rollback off nothing is stored and null comes back, so callers have to test the result
    // before filling in the step.
    if (!m_bRollback || type == rbNone)
        return nullptr;
    ClearRollbackTail();
    CICRollbackInfo& step = m_listRollback.EmplaceBack(nullptr, type, m_nCurRecord);
    m_posRollback = int(m_listRollback.size()) - 1;
    CheckRollBackDepth();
    return &step;
}

// The list must not be empty. The record held by a step is freed here, before the step goes;
// function steps carry a callback and are left out of that.
void CICDataSet::DropLastRollbackStep()
{
    CICRollbackInfo& step = m_listRollback.back();
    if (step.m_eType != rbFunction && step.m_pData != nullptr)
        FreeRecordValues(step.m_pData);
    m_listRollback.PopBack();
}

void CICDataSet::EnableRollback(int depth)
{
    m_bRollback = 1;
    m_nRollbackDepth = depth;
}

void CICDataSet::DisableRollback()
{
    if (!m_bRollback)
        return;
    DropAllRollbackSteps();
    m_bRollback = 0;
}

void CICDataSet::ClearRollbackInfo()
{
    if (!m_bRollback)
        return;
    DropAllRollbackSteps();
}

void CICDataSet::DropAllRollbackSteps()
{
    // Taken before the position is reset: with five steps and position 2, the undone ones start at
    // index 3. Clear needs this border, which can no longer be computed once the position is -1.
    const size_t firstUndone = size_t(m_posRollback + 1);
    m_posRollback = -1;
    m_listRollback.Clear(firstUndone, [this](CICRollbackInfo& step) {
        if (step.m_eType != rbFunction && step.m_pData != nullptr)
            FreeRecordValues(step.m_pData);
    });
}

void CICDataSet::DropRollbackTail()
{
    // With five steps and position 2, indexes 4 and 3 are dropped from the end and three steps
    // remain.
    while (int(m_listRollback.size()) > m_posRollback + 1)
        DropLastRollbackStep();
}

int CICDataSet::SetRollbackFixPoint()
{
    ClearRollbackTail();
    SaveRollbackInfo(rbFixPoint);
    return m_posRollback;
}

int CICDataSet::SaveRollbackBegin()
{
    SaveRollbackInfo(rbGroupBegin);
    return m_posRollback;
}

int CICDataSet::SaveRollbackEnd()
{
    SaveRollbackInfo(rbGroupEnd);
    return m_posRollback;
}

// Adds a step that calls the given function on undo. The bytes are copied, so the caller's buffer
// may go away after the call; the object is not copied and must still be valid when the step is
// undone.
void CICDataSet::SaveRollbackFunction(CObject* object, const BYTE* data, int length, RollbackFunction function)
{
    CICRollbackInfo* step = SaveRollbackInfo(rbFunction);
    if (step == nullptr)
        return;
    auto callback = std::make_unique<CICRollbackInfo::Function>();
    callback->m_pObject = object;
    callback->m_function = std::move(function);
    if (data != nullptr && length > 0)
        callback->m_data.assign(data, data + length);
    // The step receives the callback only when it is complete; until then the unique_ptr frees it
    // if a copy throws.
    step->m_pFunction = callback.release();
}

int CICDataSet::CanUndo()
{
    if (!m_bRollback || m_listRollback.empty() || m_posRollback < 0)
        return 0;
    // The step's row must also be editable, so a step can be present and still be refused.
    return CanEditRecord(m_listRollback[size_t(m_posRollback)].m_nRow) ? 1 : 0;
}

int CICDataSet::CanRedo()
{
    if (!m_bRollback || m_listRollback.empty() || m_posRollback >= int(m_listRollback.size()) - 1)
        return 0;
    // Redo looks one step past the position, since the step at the position is already in effect.
    return CanEditRecord(m_listRollback[size_t(m_posRollback + 1)].m_nRow) ? 1 : 0;
}

eRBType CICDataSet::GetUndoType() const
{
    if (m_posRollback < 0 || m_posRollback >= int(m_listRollback.size()))
        return rbNone;
    return m_listRollback[size_t(m_posRollback)].m_eType;
}

// Exchanges the bytes of two records by way of the old-record buffer, which is made on first use.
// Nothing is copied deeply or freed: what a record points to changes hands along with the bytes.
void CICDataSet::SwapWithOldBuffer(BYTE* record, BYTE* other)
{
    const int row = tabulon::RecordRow(record);
    if (m_pOldRecord == nullptr)
        m_pOldRecord = NewRecord();
    const size_t size = size_t(m_nRecordSize);
    std::memcpy(m_pOldRecord, record, size);
    std::memcpy(record, other, size);
    std::memcpy(other, m_pOldRecord, size);
    // Cleared so that the buffer keeps no second set of the pointers just handed over.
    std::memset(m_pOldRecord, 0, size);
    // The row number is part of the exchanged bytes; the live record must get its own back,
    // because its place in the list has not changed.
    tabulon::SetRecordRow(record, row);
}

void CICDataSet::ReinsertRecord(int row, BYTE* record)
{
    // The record now at this row has to be noted before the insert pushes it down. The filter then
    // puts the new record at its shown position; at the end of the list, or when the filter does
    // not show it, there is no such position to use.
    BYTE* remembered = row >= 0 && row < int(m_arRecords.size()) ? m_arRecords[size_t(row)] : nullptr;
    InsertRecordPtr(row, record);
    m_nCurRecord = tabulon::RecordRow(record);
    if (m_pActiveFilter != nullptr)
        m_pActiveFilter->InsertRecord(record, remembered != nullptr ? m_pActiveFilter->FindRecord(remembered) : -1);
    IndexInsert(record);
    if (m_pFolderField != nullptr)
        m_pFolderField->UpdateRecordRefRecord(m_nCurRecord);
    SendMessageToControls(WM_DATASET_INSERTROW, m_nCurRecord, 0);
}

void CICDataSet::StepReinsert(CICRollbackInfo* step)
{
    BeforeInsert(step->m_nRow);
    BYTE* record = step->m_pData;
    // The data set takes the record over. If the step kept the pointer, dropping the step later
    // would free a record that is in use.
    step->m_pData = nullptr;
    if (record != nullptr)
        ReinsertRecord(step->m_nRow, record);
    AfterPost(dsInsert);
}

// Serves undo of an insert and redo of a delete. The record is not freed but handed to the step,
// where StepReinsert finds it when the direction turns.
void CICDataSet::StepTakeOut(CICRollbackInfo* step, bool undo)
{
    const int row = step->m_nRow;
    GetRecordPtr(row);
    GotoRecord(row);
    // Undo of an insert refreshes the folder row before the hook, redo of a
    // delete after it.
    if (undo && m_pFolderField != nullptr)
        m_pFolderField->UpdateRecordRefRow(row);
    BeforeDelete();
    if (!undo && m_pFolderField != nullptr)
        m_pFolderField->UpdateRecordRefRow(m_nCurRecord);
    BYTE* record = GetRecordPtr(m_nCurRecord);
    IndexDelete(record);
    step->m_pData = record;
    // Sent while the record is still in the list, so the row number in the message is still valid.
    SendMessageToControls(WM_DATASET_DELETEROW, m_nCurRecord, 0);
    RemoveCurrentRecord(true);
    // Taking out the last remaining record leaves no current one, and then there is no change of
    // record to report.
    if (m_nCurRecord >= 0)
        OnChangeRecord();
    AfterDelete();
}

// Swaps the record with the version in the step. After an undo the step holds the newer values, so
// a redo is the same swap again.
void CICDataSet::StepSwapEdit(CICRollbackInfo* step, bool undo)
{
    const int row = step->m_nRow;
    BYTE* record = GetRecordPtr(row);
    GotoRecord(row);
    if (undo)
        BeforeEdit();
    // Read before the swap, which also exchanges the marks; the comparison further down shows
    // whether the folder display has to be refreshed.
    const int closed = m_pFolderField != nullptr ? GetIsFolderClosed(row) : 0;
    if (!undo)
        BeforeEdit();
    // The record leaves the index while it still has its old value and comes back with the new
    // one.
    IndexDelete(record);
    SwapWithOldBuffer(record, step->m_pData);
    IndexInsert(record);
    if (m_pFolderField != nullptr)
        m_pFolderField->UpdateRecordRefRecord(row);
    if (undo)
        SendMessageToControls(WM_DATASET_UPDATEROW, row, 0);
    if (m_pFolderField != nullptr && closed != GetIsFolderClosed(row))
        SendMessageToControls(WM_DATASET_UPDATEFOLDERS, row, 0);
    SendMessageToControls(WM_DATASET_UPDATEROW, row, 0);
    AfterPost(dsEdit);
}

void CICDataSet::StepMove(CICRollbackInfo* step, bool undo)
{
    const int row = step->m_nRow;
    // Mirrors MoveRecord: a step saved at row 4 with rbMoveDown concerns rows 4 and 5. Exchanging
    // the same pair again reverses it, so both directions share this code.
    const int other = step->m_eType == rbMoveDown ? row + 1 : row - 1;
    GetRecordPtr(row);
    GetRecordPtr(other);
    GotoRecord(row);
    ChangeRecordPointers(row, other);
    for (int r : {row, other}) {
        if (r == other)
            GotoRecord(other);
        SendMessageToControls(WM_DATASET_UPDATEROW, r, 0);
        if (undo)
            SendMessageToControls(WM_DATASET_CHANGEROWINFO, r, 0);
    }
}

void CICDataSet::UndoOneStep()
{
    if (!CanUndo())
        return;
    // Sets the flag for the duration of the step and puts the former value back on leaving, also
    // when a hook throws.
    struct Undoing
    {
        bool& flag;
        bool was;
        explicit Undoing(bool& f) : flag(f), was(f) { flag = true; }
        ~Undoing() { flag = was; }
    } undoing(m_bUndoing);
    CICRollbackInfo* step = &m_listRollback[size_t(m_posRollback)];
    switch (step->m_eType) {
    case rbDelete:
        StepReinsert(step);
        break;
    case rbEdit:
        StepSwapEdit(step, true);
        break;
    case rbInsert:
        StepTakeOut(step, true);
        break;
    case rbMoveDown:
    case rbMoveUp:
        StepMove(step, true);
        break;
    case rbRecInfo:
        SwapRecordState(step);
        break;
    case rbFunction:
        if (step->m_pFunction && step->m_pFunction->m_function)
            step->m_pFunction->m_function(step->m_pFunction->m_pObject, -1, step->m_pFunction->m_data.data());
        break;
    // Group marks and fix points change no record; only the position moves past them.
    default:
        break;
    }
    // Moved after the work, so a step that throws still counts as not undone.
    --m_posRollback;
    SetModified();
}

// Exchanges the record's mark with the one in the step, which makes a second call the exact
// reverse of the first.
void CICDataSet::SwapRecordState(CICRollbackInfo* step)
{
    const int row = step->m_nRow;
    BYTE* record = GetRecordPtr(row);
    GotoRecord(row);
    const int closed = m_pFolderField != nullptr ? GetIsFolderClosed(row) : 0;
    // A comment mark decides whether the record is indexed.
    IndexDelete(record);
    std::swap(tabulon::RecordState(record), step->m_nState);
    IndexInsert(record);
    if (m_pFolderField != nullptr && closed != GetIsFolderClosed(row))
        SendMessageToControls(WM_DATASET_UPDATEFOLDERS, row, 0);
    SendMessageToControls(WM_DATASET_CHANGEROWINFO, row, 0);
}

void CICDataSet::RedoOneStep()
{
    if (!CanRedo())
        return;
    // Advanced first, because the step to repeat is the one after the position; from here on
    // GetUndoType names the step being redone.
    ++m_posRollback;
    CICRollbackInfo* step = &m_listRollback[size_t(m_posRollback)];
    switch (step->m_eType) {
    // The cases mirror UndoOneStep: redoing an insert puts the record back, and redoing a delete
    // takes it out.
    case rbInsert:
        StepReinsert(step);
        break;
    case rbEdit:
        StepSwapEdit(step, false);
        break;
    case rbDelete:
        StepTakeOut(step, false);
        break;
    case rbRecInfo:
        SwapRecordState(step);
        break;
    case rbMoveDown:
    case rbMoveUp:
        StepMove(step, false);
        break;
    default:
        // Callback steps are not repeated.
        break;
    }
    SetModified();
}

void CICDataSet::Undo()
{
    if (!CanUndo())
        return;
    // Going backwards, a group is met at its end mark; any other step is undone alone.
    if (GetUndoType() != rbGroupEnd) {
        UndoOneStep();
        return;
    }
    while (CanUndo()) {
        // Read before the step is undone, since that moves the position. With begin, edit, edit,
        // end at 0 to 3, four rounds bring the position from 3 to -1.
        const eRBType type = GetUndoType();
        UndoOneStep();
        if (type == rbGroupBegin)
            break;
    }
}

void CICDataSet::Redo()
{
    if (!CanRedo())
        return;
    RedoOneStep();
    // The position now stands on the step just redone. If that is a begin mark, the loop goes on
    // through the matching end mark.
    if (GetUndoType() != rbGroupBegin)
        return;
    while (CanRedo()) {
        RedoOneStep();
        if (GetUndoType() == rbGroupEnd)
            break;
    }
}

// Goes back by whole groups and undoes the fix point as well. Without one it runs until CanUndo
// refuses, either at the start of the list or at a row that may not be edited.
void CICDataSet::UndoToFixPoint()
{
    while (CanUndo()) {
        const eRBType type = GetUndoType();
        Undo();
        if (type == rbFixPoint)
            break;
    }
}

// Stops with a fix point as the last step redone; if none lies ahead, it goes on until CanRedo
// refuses.
void CICDataSet::RedoToFixPoint()
{
    while (CanRedo()) {
        Redo();
        if (GetUndoType() == rbFixPoint)
            break;
    }
}
