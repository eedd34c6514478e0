#pragma once
// The in-memory table most tables of the suite derive from: fixed-layout
// records described by fields, a current record with editing states, hooks
// around every change, undo and redo, one optional index, filters, folders,
// messages to bound windows and an archive form.
//
// A record is one block: a 32-bit row index (always equal to the record's
// row), a state byte, then per field an info byte and the field's data.
// Record blocks keep their address while the record lives; undo keeps a
// deleted record's block alive so that taking the delete back restores the
// same record.

#include "platform/cobject.h"
#include "tabulon/blockpool.h"
#include "tabulon/rollbackinfo.h"
#include "tabulon/tabulondefs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cassert>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

class CArchive;
class CICDataIndex;
class CICDataObject;
class CICDataSetControl;
class CICDataSetFilter;
class CICField;
class CICFieldRecordRef;
class CICVariant;
struct TranslateTrio;

class CICDataSet : public CObject
{
    KV_DECLARE_SERIAL(CICDataSet)
public:
    static const int m_nRecordStateInfoSize;   // 1: the state byte
    static const int m_nRecordInfoSize;        // row index + state byte

    // Restores a state outside the data set on undo: called with -1 and the
    // data block saved with the step.
    using RollbackFunction = std::function<void(CObject*, int, BYTE*)>;

    CICDataSet();
    ~CICDataSet() override;
    CICDataSet(const CICDataSet&) = delete;
    CICDataSet& operator=(const CICDataSet&) = delete;

    // The archive: a "2001" tag with the version, then the body.
    void Serialize(CArchive& ar) override;

    // Hooks, in the order programs override them.
    virtual void OnSetModified();
    virtual int CanSortByClickFixRowInDbGrid();
    virtual void OnClearModified();
    virtual void ReloadParams();
    virtual uint32_t GetRecColor(int row, int column);
    virtual void BeforeRecInfoChange(int row, BYTE newState);
    virtual void SerializeReal(CArchive& ar);
    virtual void BeforeDelete();
    virtual void AfterDelete();
    virtual void BeforeEdit();
    virtual void BeforeInsert(int row);
    virtual void AfterPost(eDSState posted);
    virtual void BeforePost(eDSState pending);
    virtual int IsCellEditable(int row, int column);
    virtual int CanEditRecord(int row);
    virtual int CanDeleteRecord(int row);
    virtual int CanInsertRecord(int row);
    virtual int CanAppendRecord();
    virtual void OnChangeRecord();
    virtual int LocateByFieldValue(CICField* field, const CICVariant* value, int flag);
    virtual int LocateByFieldValue(int field, const CICVariant* value, int flag);
    virtual int LocateByFieldValueBack(int field, const CICVariant* value, int flag);
    virtual int LocateByFieldValueBack(CICField* field, const CICVariant* value, int flag);
    virtual int LocateByFieldValueFiltered(CICField* field, const CICVariant* value, int flag);
    virtual int LocateByFieldValueFiltered(int field, const CICVariant* value, int flag);
    virtual int LocateByFieldValueBackFiltered(int field, const CICVariant* value, int flag);
    virtual int LocateByFieldValueBackFiltered(CICField* field, const CICVariant* value, int flag);
    virtual int IsEqualTo(CICDataSet* other);
    virtual void CallSelectList(const QString& text);

    // Fields. The data set owns its fields.
    CICField* AddField(CICField* field);
    void AddFieldDynamic(CICField* field);
    void DelField(int position);
    void CalcRecordSize();
    CICField* GetField(int position) const
    {
        if (unsigned(position) >= m_arFields.size())
            ThrowInvalidArgument();
        return m_arFields[size_t(position)];
    }
    CICField* GetFieldByName(const QString& name) const;
    int GetNumFields() const { return int(m_arFields.size()); }
    int HaveField(CICField* field) const;
    int GetNumVisibleFields() const;
    int GetWidthVisibleFields() const;
    int GetRecordSize() const { return m_nRecordSize; }

    // Records.
    void CreateData(int count);
    void RecreateData(int count);
    BYTE* InsertRecordPtr(int row, BYTE* record);
    void DeleteRecordPtr(int row, int free);
    void ChangeRecordPointers(int a, int b);
    void FreeAllFieldPointers();
    void FreeAllData();
    BYTE* GetRecordPtr(int row) const
    {
        if (unsigned(row) >= m_arRecords.size())
            ThrowInvalidArgument();
        return m_arRecords[size_t(row)];
    }
    BYTE GetRecordInfo(int row) const;
    // Asks the cache for the records after row, for a walk that reads one
    // row after the other: the next record's values and the block after.
    void PrefetchAhead(int row) const;
    BYTE* GetCurRecordPtr() const
    {
        assert(m_nCurRecord.Record()
               == (unsigned(m_nCurRecord) < m_arRecords.size() ? m_arRecords[size_t(m_nCurRecord)] : nullptr));
        return m_nCurRecord.Record();
    }
    // Where the current record's address is kept (fields read it there).
    BYTE* const* GetCurRecordSlot() const { return m_nCurRecord.Slot(); }
    BYTE GetCurRecordInfo() const;
    int GetRecordRowNum(const BYTE* record) const;
    QString GetRowNum(BYTE* record);
    int GetNumRecords() const;
    int GetNumSerializableRecords() const;
    void SetNumSerializableRecords(int count) { m_nNumSerializableRecords = count; }
    void SetData(int row, int column, const CICVariant* value);
    void GetData(int row, int column, CICVariant* value);
    void SetReadOnly(int readOnly) { m_bReadOnly = readOnly; }
    int GetReadOnly() const { return m_bReadOnly; }
    int GetModified() const { return m_bModified; }
    void SetModified();
    void ClearModified();
    // While quiet, the modified mark is set without its notification:
    // values derived from the table are written back, nothing the user made.
    bool SetModifiedQuiet(bool quiet) { return std::exchange(m_bQuietModified, quiet); }
    eDSState GetState() const { return m_eState; }
    void SetStateBrowse() { m_eState = dsBrowse; }
    void SetStateFlat() { m_eState = dsFlat; }
    int GetCurRecord() const { return m_nCurRecord; }
    BYTE* GetOldRecordPtr() const { return m_eState == dsEdit ? m_pOldRecord : nullptr; }

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Navigation in shown order (the active filter's, else row order).
    void GotoRecord(int row);
    void First();
    void Last();
    void Next();
    void Prior();
    int IsFirst() const;
    int IsLast() const;
    int GetFirstRecord() const;
    int GetLastRecord() const;
    int GetLastNotNullRecord() const;
    // Some stored field of the row has a value.
    bool HasValue(int row) const;
    int GetLastNotNullRecord(CICField* field) const;
    int GetNextShowRow(int row) const;
    int GetPriorShowRow(int row) const;
    int GetNumShowRecords() const;
    int GetRecordShowNumber(int row) const;
    int GetRecordShowNumber(const BYTE* record) const;
    int GetRecordRealNumber(int position) const;

    // Filters. Added filters are owned; one filter at a time is active.
    CICDataSetFilter* AddFilter(CICDataSetFilter* filter);
    void DelFilter(int index);
    void SetFilter(CICDataSetFilter* filter);
    void SetFilter(int index);
    CICDataSetFilter* GetActiveFilter() const { return m_pActiveFilter; }
    int IsFiltered() const { return m_pActiveFilter != nullptr; }
    int GetNumFilters() const { return int(m_arFilters.size()); }
    CICDataSetFilter* GetFilter(int index) const;

    // Bound windows.
    void AddControl(CICDataSetControl* control);
    void RemoveControl(CICDataSetControl* control);
    // Inline: every change sends one, and mostly no window is bound.
    void SendMessageToControls(unsigned message, int row, unsigned wParam)
    {
        if (!m_bLockUpdate && !m_arControls.empty())
            SendToBoundControls(message, row, wParam);
    }
    void FullUpdateControls();
    void ShowActiveRecord();
    void UpdateControls();
    void LockControls();
    void UnLockControls(int full);
    int IsLockUpdate() const { return m_bLockUpdate; }
    void FreeControls();
    int GetNumControls() const { return int(m_arControls.size()); }

    // Undo and redo.
    void EnableRollback(int depth);
    void DisableRollback();
    int IsRollbackEnabled() const { return m_bRollback; }
    void ClearRollbackInfo();
    // ClearRollbackInfo, then RecreateData(0), as a run from scratch empties
    // its table; the objects the records and the steps own are deleted
    // together, from the highest address down, before the records go.
    void ClearRollbackInfoAndData();
    // While set, the objects ClearRollbackInfoAndData drops are added to
    // the list in the order they would be deleted, for the caller to delete
    // (on another thread, say), instead of being deleted there.
    void SetDroppedObjects(std::vector<CICDataObject*>* list) { m_pDroppedObjects = list; }
    // Drops the steps redo would take again.
    void ClearRollbackTail()
    {
        if (m_bRollback)
            DropRollbackTail();
    }
    int SetRollbackFixPoint();
    int SaveRollbackBegin();
    int SaveRollbackEnd();
    void SaveRollbackFunction(CObject* object, const BYTE* data, int length, RollbackFunction function);
    template <class T>
    void SaveRollbackFunction(T* object, const BYTE* data, int length, void (T::*function)(int, BYTE*))
    {
        SaveRollbackFunction(object, data, length, [function](CObject* o, int hint, BYTE* block) {
            (static_cast<T*>(o)->*function)(hint, block);
        });
    }
    int CanUndo();
    int CanRedo();
    eRBType GetUndoType() const;
    void UndoOneStep();
    void RedoOneStep();
    void Undo();
    void Redo();
    void UndoToFixPoint();
    void RedoToFixPoint();
    // Whether an undo step is being taken back: the hooks it calls again
    // (AfterPost) find everything else as the step left it.
    bool IsUndoing() const { return m_bUndoing; }
    // History length and the position of the step undo would take back
    // (-1: none).
    int GetRollbackCount() const { return int(m_listRollback.size()); }
    int GetRollbackPosition() const { return m_posRollback; }

    // Index, locate and bulk changes by value.
    void CreateIntIndex(CICField* field);
    void CreateStringIndex(CICField* field);
    CICDataIndex* GetIndex() const { return m_pIndex.get(); }
    void RefreshIndexValue(BYTE* record);
    void TraceIndex();
    BYTE* FindRecByFieldValue(CICField* key, CICField* other, BYTE* record);
    int DeleteByFieldValue(CICField* field, const CICVariant* value);
    int UpdateByFieldValue(CICField* field, const CICVariant* match, const CICVariant* value);

    // Record marks.
    void CommentRecord(int row);
    void CommentRecord(BYTE* record);
    void UnCommentRecord(int row);
    void UnCommentRecord(BYTE* record);
    void SelectRecord(int row);
    void SelectRecord(BYTE* record);
    void UnSelectRecord(int row);
    void UnSelectRecord(BYTE* record);
    void SetRecordUsed(int row, int used);
    void MakeFolderRecord(int row);
    void UnMakeFolderRecord(int row);
    void SetFolderRecord(int row);
    void CloseFolderRecord(int row);
    void OpenFolderRecord(int row);
    int GetIsComment(int row) const;
    int GetIsSelected(int row) const;
    int GetIsFolder(int row) const;
    int GetIsFolderClosed(int row) const;
    int GetIsUsed(int row) const;

    // Folders.
    void SetFolderField(CICFieldRecordRef* field);
    CICFieldRecordRef* GetFolderField() const { return m_pFolderField; }
    void SetShowFolders(int show) { m_bShowFolders = show; }
    int GetShowFolders() const { return m_bShowFolders; }
    int IsSupportFolder() const { return m_pFolderField != nullptr; }
    int GetFolderRec(int row) const;
    int GetFolderDepth(int row) const;
    int IsFolderEmpty(int row) const;
    int IsRecordInClosedFolder(int row) const;
    int GetRecordFolderNumberFromStart(int row) const;
    int AddRecToFolder(int row, int folderRow);
    void DeleteFolder(int row);
    int OpenAllFolders();
    int OpenAllFoldersOfRecord(int row);

    // Remembered copy range of bound grids.
    void SetCopyRowStart(int row);
    void SetCopyRowEnd(int row);
    void SortCopyRowsOrder();
    int GetCopyRowStart() const { return m_nCopyRowStart; }
    int GetCopyRowEnd() const { return m_nCopyRowEnd; }

    void MoveRecordUp();
    void MoveRecordDown();

    // Copying between data sets.
    int InsertDataFrom(CICDataSet* source, int first, int last);
    void MakeCopyOf(CICDataSet* source, int first, int last);
    // Replaces the records by copies of source's, a set of the same fields,
    // as storing source and loading the archive here would leave them: the
    // stored values and record states (other fields empty), own record
    // references to the copies, texts and objects this set's own, the last
    // record current; without the archive's per-field work. Source is only
    // read: several threads may copy one source at once. A source of other
    // fields is an invalid argument. sourceIsCopy: source itself was made
    // so and is unchanged since; its index entries are copied, not made
    // anew.
    void CopyRecordsOf(const CICDataSet& source, bool sourceIsCopy = false);
    // MakeCopyOf of every row of a source that is itself such a copy (its
    // rows already as a row-by-row copy leaves them): the fields copied,
    // the records taken as they stand. Only reads source.
    void MakeCopyOfCopy(const CICDataSet& source);

    // Archive body of version 2001, both directions.
    void Serialize2001(CArchive& ar);
    int GetVersion() const { return m_nVersion; }
    void SetWriteCurVersion(int write) { m_bWriteCurVersion = write; }

    // Text of the shown records: captions, tab between columns, line feed
    // between rows.
    QString GetShownRecordsAsText();
    void CopyAsTextToClipboard();
    // As 8-bit Windows-1251 text; 0 for an empty text or a failure.
    static int PutTextToClipboard(const QString& text);
    void BulkReplaceSymbols(const QString& from, const QString& to, CICField* field);
    void BulkReplaceSymbols(const QList<TranslateTrio>& table, CICField* field);

    // The pools the set's short texts come from (text fields use them).
    tabulon::TextPools* GetTextPools() { return &m_textPools; }

    // Set by the owner before storing or loading: texts as UTF-16.
    int m_bStoreUnicode = 0;
    int m_bLoadUnicode = 0;
    static constexpr uint16_t m_nCurVersion = 1115;
    static constexpr uint16_t m_nOldVersion = 1114;

protected:
    [[noreturn]] static void ThrowInvalidArgument();
    CICRollbackInfo* SaveRollbackInfo(eRBType type);
    void CheckRollBackDepth() {}

    // Record blocks: zero-filled, owned by the data set, cut from its pool
    // (a block freed goes back to the pool it came from).
    BYTE* NewRecord() const;
    // Room for count more records in one chunk (a table about to be made).
    void ReserveRecords(int count) const;
    void FreeRecordValues(BYTE* record);
    // Values and blocks of many records, the next ones fetched meanwhile.
    void FreeRecords(const std::vector<BYTE*>& records);
    void PrefetchBlock(const BYTE* record) const;
    void PrefetchValues(BYTE* record) const;
    static void FreeRecordBlock(BYTE* record);
    // Drops the step at the end of the history and what it holds.
    void DropLastRollbackStep();
    // Empties the history; reads only the steps that may own a record.
    void DropAllRollbackSteps();
    void DropRollbackTail();
    // Replaces every record by the given ones (no hooks); rowsSet: each
    // already holds its row.
    void ReplaceRecords(std::vector<BYTE*> records, bool rowsSet = false);
    // Takes source's records and its index entries (no hooks, no window
    // told); source is left without records.
    void MoveRecordsFrom(CICDataSet& source);
    // Takes the current record out after its delete message: filters,
    // storage, cursor (steps 8 to 11 of Delete). keep: the block survives.
    void RemoveCurrentRecord(bool keepBlock);
    // Re-inserts a kept record at its row (undo of a delete, redo of an
    // insert).
    void ReinsertRecord(int row, BYTE* record);
    void SwapWithOldBuffer(BYTE* record, BYTE* other);
    // Undo and redo of one step; undo: which direction the step goes.
    void SwapRecordState(CICRollbackInfo* step);
    void StepReinsert(CICRollbackInfo* step);
    void StepTakeOut(CICRollbackInfo* step, bool undo);
    void StepSwapEdit(CICRollbackInfo* step, bool undo);
    void StepMove(CICRollbackInfo* step, bool undo);
    void IndexInsert(BYTE* record);
    void IndexDelete(BYTE* record);
    void RebuildFilters();
    void SendToBoundControls(unsigned message, int row, unsigned wParam);
    // Calls every bound window; returns at once when none is bound.
    template <class Call>
    void ForEachControl(const Call& call);
    // Changes a state byte through the hook, with message and index upkeep.
    void ChangeRecordState(int row, BYTE newState, int indexChange);
    // Sets or clears one mark unless it already is so.
    void SetStateBit(int row, BYTE bit, bool set, int indexChange);
    void MoveRecord(int step);
    void CopyFieldsFrom(CICDataSet* source);
    void AppendCopiedRows(CICDataSet* source, int first, int last);
    // The source's fields whose values a row copy takes: data fields that
    // do not point into the source itself.
    std::vector<int> CopiedFields(CICDataSet* source) const;
    void CopyRecordValues(CICDataSet* source, int sourceRow, const std::vector<int>& fields);
    void StoreArchive2001(CArchive& ar);
    // Walking locate in row order (back: from the last row) and in shown
    // order.
    int LocateWalking(CICField* field, const CICVariant* value, int flag, bool back);
    int LocateShown(CICField* field, const CICVariant* value, int flag, bool back);
    void ReplaceInEveryRecord(CICField* field, const std::function<QString(const QString&)>& replace);
    void LoadArchive2001(CArchive& ar);
    // The records a load or a copy made take the old ones' place (rows
    // set): browse state, the last one current, index and filters anew
    // (the index a copy of indexSource's when that can be had).
    void TakeMadeRecords(std::vector<BYTE*> records, const CICDataSet* indexSource = nullptr);
    // count fresh records holding their rows, with room for the edit buffer
    // after them.
    std::vector<BYTE*> NewRecords(int count) const;
    // The index entries copied from source's, a set whose records were
    // copied here row for row; false when they cannot be.
    bool CopyIndexOf(const CICDataSet* source);

    // The current row and its record, kept together: every assignment of
    // the row and every change of the record list (which calls Refresh)
    // gives the record, so reading the current record touches no list.
    class CurrentRow
    {
    public:
        explicit CurrentRow(const std::vector<BYTE*>& records) : m_records(records) {}
        CurrentRow(const CurrentRow&) = delete;
        CurrentRow& operator=(const CurrentRow& other) { return *this = int(other); }
        CurrentRow& operator=(int row)
        {
            m_row = row;
            Refresh();
            return *this;
        }
        operator int() const { return m_row; }
        // The record is known already (found through the index).
        void Set(int row, BYTE* record)
        {
            m_row = row;
            m_record = record;
        }
        void Refresh() { m_record = unsigned(m_row) < m_records.size() ? m_records[size_t(m_row)] : nullptr; }
        BYTE* Record() const { return m_record; }
        BYTE* const* Slot() const { return &m_record; }

    private:
        const std::vector<BYTE*>& m_records;
        int m_row = -1;
        BYTE* m_record = nullptr;
    };

    uint16_t m_nVersion = 0;
    std::vector<BYTE*> m_arRecords;
    std::vector<CICField*> m_arFields;
    // The fields whose values the records own (freed with a record).
    std::vector<CICField*> m_arValueFields;
    std::vector<CICDataSetFilter*> m_arFilters;
    std::vector<CICDataSetControl*> m_arControls;
    BYTE* m_pOldRecord = nullptr;
    std::vector<CICDataObject*>* m_pDroppedObjects = nullptr;
    int m_nRecordSize = 0;
    CurrentRow m_nCurRecord {m_arRecords};
    int m_nHiddenRecords = 0;
    CICDataSetFilter* m_pActiveFilter = nullptr;
    eDSState m_eState = dsNoData;
    int m_bReadOnly = 0;
    int m_bRollback = 0;
    CICRollbackList m_listRollback;
    int m_nRollbackDepth = 0;
    int m_posRollback = -1;
    bool m_bUndoing = false;
    int m_bModified = 0;
    bool m_bQuietModified = false;
    int m_nNumSerializableRecords = -1;
    int m_nCopyRowStart = -1;
    int m_nCopyRowEnd = -1;
    int m_bWriteCurVersion = 0;
    int m_bLockUpdate = 0;
    CICFieldRecordRef* m_pFolderField = nullptr;
    int m_bShowFolders = 0;
    std::unique_ptr<CICDataIndex> m_pIndex;
    // The pool of blocks of the present record size.
    mutable CICBlockPool* m_pRecordPool = nullptr;
    tabulon::TextPools m_textPools;
};
