/*
 * Runs the row commands of a grid on a data set and keeps one copy of rows, shared by all grids,
 * that blocks are copied to and pasted from. A block is no state of its own here: it is the copy
 * range held by the data set, where -1 stands for an end not set. Setting an end, or pasting at a
 * current row, passes through AfterBlockChange, which orders the range, stores the rows in the
 * clipboard and then calls the callback. IsEnabled answers for menus and keys, while Run tests the
 * conditions again before it changes anything.
 */
#include "settings/gridcommands.h"

#include "tabulon/dataset.h"

#include <algorithm>
#include <memory>

// ------------------------------------------------------------ row clipboard

namespace {
// Handing out a reference to the static pointer lets the clipboard functions read and replace one
// owner. It is made at the first call, so it does not depend on the order in which static objects
// are built.
std::unique_ptr<CICDataSet>& ClipStore()
{
    static std::unique_ptr<CICDataSet> copy;
    return copy;
}
} // namespace

// The old copy goes first, so a failed Store leaves the clipboard empty rather than with outdated
// rows. For the same reason the source must not be the held copy itself. The result stays owned by
// the clipboard and is valid until the next Store or Release.
CICDataSet* CICRowClipboard::Store(CICDataSet* source, int first, int last)
{
    ClipStore().reset();
    if (source == nullptr)
        return nullptr;
    // Made through the source's runtime class, so that a derived data set yields a copy of its own
    // class; PasteBlock compares these classes later. The temporary owner frees the object when
    // the cast fails.
    std::unique_ptr<CObject> made(source->GetRuntimeClass()->CreateObject());
    auto* copy = dynamic_cast<CICDataSet*>(made.get());
    if (copy == nullptr)
        return nullptr;
    // Ownership passes on here: without the release, two owners would delete the same object.
    made.release();
    ClipStore().reset(copy);
    copy->MakeCopyOf(source, first, last);
    return copy;
}

CICDataSet* CICRowClipboard::Get()
{
    return ClipStore().get();
}

void CICRowClipboard::Release()
{
    ClipStore().reset();
}

CICEnvironment& CICRowClipboard::Service()
{
    // Adapter from the environment interface to the static functions above. It has no state, so
    // one instance serves every caller.
    class Service : public CICEnvironment
    {
    public:
        CICDataSet* GetClipDataSet() const override { return CICRowClipboard::Get(); }
        CICDataSet* SetClipDataSet(CICDataSet* set, int first, int last) override
        {
            return CICRowClipboard::Store(set, first, last);
        }
    };
    static Service service;
    return service;
}

// ------------------------------------------------------------ commands

bool CICGridCommands::IsBlockValid() const
{
    if (m_pDataSet == nullptr)
        return false;
    const int start = m_pDataSet->GetCopyRowStart();
    const int end = m_pDataSet->GetCopyRowEnd();
    // A start of -1 with an end of 3 counts as valid. Code that reads the rows therefore raises
    // the start to 0 first and takes rows 0 to 3.
    return end >= 0 && end >= start;
}

// Needs a data set: it is used without a test here, so callers check it beforehand.
void CICGridCommands::AfterBlockChange(bool storeCopy)
{
    // Comes before the validity test, which refuses a range whose end lies before its start.
    m_pDataSet->SortCopyRowsOrder();
    if (storeCopy && IsBlockValid())
        CICRowClipboard::Store(m_pDataSet, std::max(0, m_pDataSet->GetCopyRowStart()), m_pDataSet->GetCopyRowEnd());
    if (m_onBlockChanged)
        m_onBlockChanged();
}

void CICGridCommands::SetBlockStart(int row)
{
    if (m_pDataSet == nullptr)
        return;
    m_pDataSet->SetCopyRowStart(row);
    AfterBlockChange(true);
}

void CICGridCommands::SetBlockEnd(int row)
{
    if (m_pDataSet == nullptr)
        return;
    // An end without a start makes a block from the first row: with the end set at row 4, the
    // range is 0 to 4.
    if (m_pDataSet->GetCopyRowStart() < 0)
        m_pDataSet->SetCopyRowStart(0);
    m_pDataSet->SetCopyRowEnd(row);
    AfterBlockChange(true);
}

// Only the marks go; rows already in the clipboard stay there for pasting. With the end at -1,
// IsBlockValid answers false.
void CICGridCommands::ClearBlock()
{
    if (m_pDataSet == nullptr)
        return;
    m_pDataSet->SetCopyRowStart(-1);
    m_pDataSet->SetCopyRowEnd(-1);
    if (m_onBlockChanged)
        m_onBlockChanged();
}

bool CICGridCommands::CommentBlockAllowed() const
{
    if (!IsBlockValid())
        return false;
    CICDataSet* ds = m_pDataSet;
    // The range belongs to the data set and may reach past its last record, hence the second
    // bound. Rows with a negative show number take no part in the decision, here or in
    // CommentBlock.
    for (int row = std::max(0, ds->GetCopyRowStart()); row <= ds->GetCopyRowEnd() && row < ds->GetNumRecords(); ++row) {
        if (ds->GetRecordShowNumber(row) < 0)
            continue;
        if (!ds->CanEditRecord(row))
            return false;
        if (!ds->GetIsComment(row))
            break;
    }
    return true;
}

bool CICGridCommands::CommentBlock()
{
    if (!CommentBlockAllowed())
        return false;
    CICDataSet* ds = m_pDataSet;
    const int first = std::max(0, ds->GetCopyRowStart());
    const int last = std::min(ds->GetCopyRowEnd(), ds->GetNumRecords() - 1);
    // One direction is chosen for the whole block before any row changes. If the rows are comment,
    // ordinary, comment, the flag is true and only the middle one is changed; if all of them are
    // comments, all are turned back. Deciding row by row would swap the states of a mixed block
    // instead.
    bool anyOrdinary = false;
    for (int row = first; row <= last; ++row)
        if (ds->GetRecordShowNumber(row) >= 0 && !ds->GetIsComment(row))
            anyOrdinary = true;
    for (int row = first; row <= last; ++row) {
        if (ds->GetRecordShowNumber(row) < 0)
            continue;
        // Passes over rows already in the wanted state. When no ordinary row was found, every row
        // that gets here is a comment and none is passed over.
        if (anyOrdinary == bool(ds->GetIsComment(row)))
            continue;
        if (anyOrdinary)
            ds->CommentRecord(row);
        else
            ds->UnCommentRecord(row);
        ds->RefreshIndexValue(ds->GetRecordPtr(row));
    }
    ClearBlock();
    return true;
}

// Inserts the clipboard's rows at the current record and marks them as the new block. Without a
// current record the insert hook is not asked, and the paste is still tried.
bool CICGridCommands::PasteBlock()
{
    CICDataSet* copy = CICRowClipboard::Get();
    CICDataSet* ds = m_pDataSet;
    if (copy == nullptr || copy->GetNumRecords() == 0)
        return false;
    const int current = ds->GetCurRecord();
    if (current >= 0 && !ds->CanInsertRecord(current))
        return false;
    // The copied rows must be of the target's class or one derived from it.
    if (!copy->GetRuntimeClass()->IsDerivedFrom(ds->GetRuntimeClass()))
        return false;
    // The number of pasted rows is taken from the growth of the data set: from 10 records to 13
    // gives 3.
    const int before = ds->GetNumRecords();
    ds->InsertDataFrom(copy, 0, copy->GetNumRecords() - 1);
    const int inserted = ds->GetNumRecords() - before;
    if (current < 0 || inserted <= 0) {
        ClearBlock();
        return inserted > 0;
    }
    // The first pasted row is current, where F12 again pastes. The block
    // is the pasted rows alone: its old end, before them, is let go first so
    // that putting the ends in order does not stretch it back over it.
    ds->GotoRecord(current);
    ds->SetCopyRowEnd(-1);
    ds->SetCopyRowStart(current);
    // With the current row 5 and 3 rows inserted, the block becomes rows 5 to 7.
    ds->SetCopyRowEnd(current + inserted - 1);
    // This stores the pasted block as the new clipboard content and frees the old copy, so the
    // local pointer to it must not be used from here on.
    AfterBlockChange(true);
    return true;
}

bool CICGridCommands::DeleteCurrent()
{
    CICDataSet* ds = m_pDataSet;
    const int current = ds->GetCurRecord();
    // The last remaining record is not deleted by this command.
    if (current < 0 || ds->GetNumRecords() <= 1 || !ds->CanDeleteRecord(current))
        return false;
    ds->Delete();
    return true;
}

bool CICGridCommands::IsEnabled(unsigned id) const
{
    CICDataSet* ds = m_pDataSet;
    if (ds == nullptr)
        return false;
    const int current = ds->GetCurRecord();
    const int count = ds->GetNumRecords();
    switch (id) {
    case GridCmd::Insert:
        return current >= 0 && ds->CanInsertRecord(current);
    case GridCmd::Append:
        return ds->CanAppendRecord() != 0;
    case GridCmd::Delete:
        return current >= 0 && ds->CanDeleteRecord(current);
    case GridCmd::MoveDown:
        // Both moves ask about the upper row of the pair that changes places: going down from row
        // 4 and going up from row 5 both test row 4. A filter rules them out, since the next
        // record need not be the next row on screen.
        return current >= 0 && current < count - 1 && !ds->IsFiltered() && ds->CanEditRecord(current);
    case GridCmd::MoveUp:
        return current > 0 && !ds->IsFiltered() && ds->CanEditRecord(current - 1);
    case GridCmd::CopyBlock:
    case GridCmd::CutBlock:
        return IsBlockValid();
    case GridCmd::CommentBlock:
        return CommentBlockAllowed();
    case GridCmd::PasteBlock: {
        CICDataSet* copy = CICRowClipboard::Get();
        return copy != nullptr && (current < 0 || ds->CanInsertRecord(current))
            && copy->GetRuntimeClass()->IsDerivedFrom(ds->GetRuntimeClass());
    }
    case GridCmd::CopyText:
        return ds->GetNumShowRecords() > 0;
    case GridCmd::Undo:
        return ds->CanUndo();
    case GridCmd::Redo:
        return ds->CanRedo();
    // Commands without a rule of their own, such as setting the block's ends, stay enabled.
    default:
        return true;
    }
}

bool CICGridCommands::Run(unsigned id)
{
    CICDataSet* ds = m_pDataSet;
    if (ds == nullptr)
        return false;
    const int current = ds->GetCurRecord();
    switch (id) {
    case GridCmd::Insert:
        if (current < 0 || !ds->CanInsertRecord(current))
            return false;
        ds->Insert();
        ds->Post();
        return true;
    case GridCmd::Append:
        if (!ds->CanAppendRecord())
            return false;
        ds->Append();
        ds->Post();
        ds->Last();
        ds->ShowActiveRecord();
        return true;
    case GridCmd::Delete:
        return DeleteCurrent();
    case GridCmd::MoveDown:
        if (!IsEnabled(id))
            return false;
        ds->MoveRecordDown();
        return true;
    case GridCmd::MoveUp:
        if (!IsEnabled(id))
            return false;
        ds->MoveRecordUp();
        return true;
    case GridCmd::Comment:
        if (current < 0)
            return false;
        if (ds->GetIsComment(current))
            ds->UnCommentRecord(current);
        else
            ds->CommentRecord(current);
        ds->RefreshIndexValue(ds->GetRecordPtr(current));
        return true;
    case GridCmd::Select:
        if (current < 0)
            return false;
        if (ds->GetIsSelected(current))
            ds->UnSelectRecord(current);
        else
            ds->SelectRecord(current);
        return true;
    case GridCmd::BlockStart:
        SetBlockStart(current);
        return true;
    case GridCmd::BlockEnd:
        SetBlockEnd(current);
        return true;
    case GridCmd::CopyBlock:
        if (!IsBlockValid())
            return false;
        CICRowClipboard::Store(ds, std::max(0, ds->GetCopyRowStart()), ds->GetCopyRowEnd());
        ClearBlock();
        return true;
    case GridCmd::CutBlock: {
        if (!IsBlockValid())
            return false;
        const int first = std::max(0, ds->GetCopyRowStart());
        // Counted before anything is deleted, because the range is not read again in the loop. A
        // block from 3 to 5 gives 3 deletions, starting at row 3.
        const int rows = ds->GetCopyRowEnd() - first + 1;
        // Rows that could not be copied are not deleted.
        if (CICRowClipboard::Store(ds, first, ds->GetCopyRowEnd()) == nullptr)
            return false;
        ds->GotoRecord(first);
        // Stops early when no current record is left, as when the block took in every row.
        for (int i = 0; i < rows && ds->GetCurRecord() >= 0; ++i)
            ds->Delete();
        ClearBlock();
        return true;
    }
    case GridCmd::PasteBlock:
        return PasteBlock();
    case GridCmd::CommentBlock:
        return CommentBlock();
    // What one command did as a group (a pasted block) is taken back and
    // done again as a whole.
    case GridCmd::Undo:
        if (!ds->CanUndo())
            return false;
        ds->Undo();
        return true;
    case GridCmd::Redo:
        if (!ds->CanRedo())
            return false;
        ds->Redo();
        return true;
    // Ids such as CopyText have an enabling rule above but no action here, so false lets the
    // caller handle them.
    default:
        return false;
    }
}
