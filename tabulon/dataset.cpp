/*
 * Keeps a table in memory as raw record blocks laid out by its list of fields, with a cursor, an
 * edit cycle, filters and bound controls around it. Edit, Insert and Append open a change on the
 * cursor's record, and Post or Cancel closes it. Edit copies the old values into m_pOldRecord;
 * Post hands them to an undo step or frees them, and Cancel copies them back. A record stores its
 * own row number, so methods that shift records renumber them. The index and the filters hold
 * record pointers and have to follow changes to the record list. Controls are told of changes by
 * messages whose row is translated to its position in the active filter.
 */
#include "tabulon/dataset.h"

#include "platform/exceptions.h"
#include "platform/strings.h"
#include "tabulon/dataindex.h"
#include "tabulon/dataobject.h"
#include "tabulon/datasetcontrol.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/field.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/rollbackinfo.h"
#include "tabulon/variant.h"

#include <algorithm>
#include <functional>

KV_IMPLEMENT_SERIAL(CICDataSet, CObject, 1)

const int CICDataSet::m_nRecordStateInfoSize = 1;
// 1 + 4 = 5 bytes stand in front of the field data, so the first field added gets offset 5.
const int CICDataSet::m_nRecordInfoSize = CICDataSet::m_nRecordStateInfoSize + 4;

CICDataSet::CICDataSet()
    : m_nRecordSize(m_nRecordInfoSize)
{
}

CICDataSet::~CICDataSet()
{
    // Virtual calls made from here reach this class's hooks, not those of a subclass, whose part
    // is already destroyed. A subclass that needs its own hooks during the clean-up has to call
    // FreeAllData in its own destructor.
    FreeAllData();
    for (CICDataSetControl* control : m_arControls)
        std::erase(control->m_boundTo, this);
    m_arControls.clear();
    // The pool goes last, because the records freed above return their blocks to it.
    if (m_pRecordPool != nullptr)
        m_pRecordPool->ReleaseOwner();
}

// ---------------------------------------------------------------- hooks

void CICDataSet::OnSetModified()
{
}

int CICDataSet::CanSortByClickFixRowInDbGrid()
{
    return 1;
}

void CICDataSet::OnClearModified()
{
}

void CICDataSet::ReloadParams()
{
}

uint32_t CICDataSet::GetRecColor(int, int)
{
    return ICCOLOR_NONE;
}

void CICDataSet::BeforeRecInfoChange(int, BYTE)
{
    // A record pending insertion is recorded whole by its insert step; a
    // separate state step would be taken back after the record is gone and
    // land on its neighbour.
    if (m_eState == dsInsert)
        return;
    // The state is read from the record now, before the caller changes it, so the step holds the
    // value to go back to.
    BYTE* record = GetCurRecordPtr();
    if (CICRollbackInfo* step = SaveRollbackInfo(rbRecInfo); step != nullptr && record != nullptr)
        step->m_nState = tabulon::RecordState(record);
}

void CICDataSet::BeforeDelete()
{
}

void CICDataSet::AfterDelete()
{
}

void CICDataSet::BeforeEdit()
{
}

void CICDataSet::BeforeInsert(int)
{
}

void CICDataSet::AfterPost(eDSState)
{
}

void CICDataSet::BeforePost(eDSState)
{
}

int CICDataSet::IsCellEditable(int, int column)
{
    return GetField(column)->GetReadOnly() ? 0 : 1;
}

int CICDataSet::CanEditRecord(int)
{
    return m_bReadOnly ? 0 : 1;
}

int CICDataSet::CanDeleteRecord(int)
{
    return m_bReadOnly ? 0 : 1;
}

int CICDataSet::CanInsertRecord(int)
{
    return m_bReadOnly ? 0 : 1;
}

int CICDataSet::CanAppendRecord()
{
    return m_bReadOnly ? 0 : 1;
}

void CICDataSet::OnChangeRecord()
{
    // A row the active filter hides has no shown position, so SendToBoundControls drops the
    // message for it.
    SendMessageToControls(WM_DATASET_CHANGEROW, m_nCurRecord, 0);
}

void CICDataSet::CallSelectList(const QString&)
{
}

// ---------------------------------------------------------------- fields

CICField* CICDataSet::AddField(CICField* field)
{
    // The field starts where the record ended so far, and the record then grows by the field's
    // data and its info bytes. Fields added earlier keep their offsets.
    field->SetDataOffset(m_nRecordSize);
    field->SetDataSet(this);
    // The edit buffer is made again at the new record size when next needed.
    if (m_eState != dsEdit) {
        FreeRecordBlock(m_pOldRecord);
        m_pOldRecord = nullptr;
    }
    // Tables are made field by field: room for a usual table at once.
    constexpr size_t kUsualFields = 16;
    if (m_arFields.capacity() == 0)
        m_arFields.reserve(kUsualFields);
    m_arFields.push_back(field);
    // Fields that own what their record slot points to are listed a second time, so that freeing
    // and prefetching records can skip the plain ones.
    if (field->OwnsValues()) {
        if (m_arValueFields.capacity() == 0)
            m_arValueFields.reserve(kUsualFields / 2);
        m_arValueFields.push_back(field);
    }
    m_nRecordSize += field->GetDataSize() + CICField::m_nInfoSize;
    return field;
}

void CICDataSet::DelField(int position)
{
    // The folder field and the index point at the field, so both let go of it before it is
    // deleted. The remaining fields keep their offsets and the record size stays, which leaves
    // existing records readable; CalcRecordSize closes the gap.
    CICField* field = GetField(position);
    if (m_pFolderField == static_cast<CICField*>(field))
        m_pFolderField = nullptr;
    if (m_pIndex && m_pIndex->GetField() == field)
        m_pIndex.reset();
    m_arFields.erase(m_arFields.begin() + position);
    std::erase(m_arValueFields, field);
    delete field;
}

void CICDataSet::CalcRecordSize()
{
    // Lays the fields out again without a gap, in list order. Records that already exist are not
    // converted, so none made with the old layout may be read through the fields afterwards.
    m_nRecordSize = m_nRecordInfoSize;
    for (CICField* field : m_arFields) {
        field->SetDataOffset(m_nRecordSize);
        m_nRecordSize += field->GetDataSize() + CICField::m_nInfoSize;
    }
}

void CICDataSet::ThrowInvalidArgument()
{
    throw CInvalidArgException();
}

CICField* CICDataSet::GetFieldByName(const QString& name) const
{
    // The comparison is case-sensitive, and the first field of that name wins.
    for (CICField* field : m_arFields)
        if (field->GetFieldName() == name)
            return field;
    return nullptr;
}

int CICDataSet::HaveField(CICField* field) const
{
    return std::find(m_arFields.begin(), m_arFields.end(), field) != m_arFields.end() ? 1 : 0;
}

int CICDataSet::GetNumVisibleFields() const
{
    return int(std::count_if(m_arFields.begin(), m_arFields.end(),
                             [](const CICField* f) { return f->GetVisible() != 0; }));
}

int CICDataSet::GetWidthVisibleFields() const
{
    int width = 0;
    for (const CICField* field : m_arFields)
        if (field->GetVisible())
            width += field->GetDisplayWidth();
    return width;
}

// ---------------------------------------------------------------- records

BYTE* CICDataSet::NewRecord() const
{
    // Records made after fields were added take a pool of their own size;
    // the older ones go back to theirs.
    if (m_pRecordPool == nullptr || m_pRecordPool->GetBlockSize() != size_t(m_nRecordSize)) {
        if (m_pRecordPool != nullptr)
            m_pRecordPool->ReleaseOwner();
        m_pRecordPool = CICBlockPool::Create(size_t(m_nRecordSize));
    }
    return m_pRecordPool->Allocate();
}

void CICDataSet::ReserveRecords(int count) const
{
    // Picks the pool the same way as NewRecord, so the room reserved here is what the next
    // NewRecord calls draw on. A count of zero or less does nothing.
    if (count <= 0)
        return;
    if (m_pRecordPool == nullptr || m_pRecordPool->GetBlockSize() != size_t(m_nRecordSize)) {
        if (m_pRecordPool != nullptr)
            m_pRecordPool->ReleaseOwner();
        m_pRecordPool = CICBlockPool::Create(size_t(m_nRecordSize));
    }
    m_pRecordPool->Reserve(size_t(count));
}

void CICDataSet::FreeRecordBlock(BYTE* record)
{
    CICBlockPool::Free(record);
}

void CICDataSet::FreeRecordValues(BYTE* record)
{
    // Frees what the value fields own and leaves the block itself. It must run before
    // FreeRecordBlock, since the pointers to the values lie in the block.
    if (record == nullptr)
        return;
    for (CICField* field : m_arValueFields)
        field->FreePointer(record);
}

void CICDataSet::ReplaceRecords(std::vector<BYTE*> records, bool rowsSet)
{
    // During an edit the buffer owns copies of the old values. They belong to a record that is
    // about to go, so they are freed, and the zeroed buffer cannot free them a second time.
    if (m_eState == dsEdit && m_pOldRecord != nullptr) {
        FreeRecordValues(m_pOldRecord);
        std::memset(m_pOldRecord, 0, size_t(m_nRecordSize));
    }
    std::vector<BYTE*> old;
    // The old records are set aside and freed at the very end, once the list, the cursor and the
    // index no longer refer to them. The index is left empty here; RecreateData and
    // MoveRecordsFrom fill it again.
    old.swap(m_arRecords);
    m_arRecords = std::move(records);
    if (!rowsSet)
        for (size_t row = 0; row < m_arRecords.size(); ++row)
            tabulon::SetRecordRow(m_arRecords[row], int(row));
    m_nCurRecord = -1;
    if (m_pIndex)
        m_pIndex->InitData();
    FreeRecords(old);
}

void CICDataSet::PrefetchBlock(const BYTE* record) const
{
    constexpr size_t kLine = 64;
    // Rounds the record size up to whole cache lines and stops at four: 100 bytes give (100 + 63)
    // / 64 = 2 lines, 1000 bytes give 4.
    const size_t lines = std::min<size_t>((size_t(m_nRecordSize) + kLine - 1) / kLine, 4);
    for (size_t l = 0; l < lines; ++l)
        __builtin_prefetch(record + l * kLine);
}

void CICDataSet::PrefetchValues(BYTE* record) const
{
    if (record != nullptr)
        for (const CICField* field : m_arValueFields)
            field->PrefetchPointer(record);
}

void CICDataSet::PrefetchAhead(int row) const
{
    // Works in two stages for a caller walking the rows in order. The record two ahead is fetched
    // first; one row later its pointers can be read without a miss to fetch the values they lead
    // to.
    const size_t count = m_arRecords.size();
    if (row < 0)
        return;
    if (size_t(row) + 1 < count)
        PrefetchValues(m_arRecords[size_t(row) + 1]);
    if (size_t(row) + 2 < count)
        PrefetchBlock(m_arRecords[size_t(row) + 2]);
}

void CICDataSet::FreeRecords(const std::vector<BYTE*>& records)
{
    // A large table's records and their values have long left the cache:
    // one miss after another made freeing it cost more per record than
    // making it. The record comes in first, then what its values point to.
    constexpr size_t kRecordAhead = 16;
    constexpr size_t kValueAhead = 8;
    const size_t n = records.size();
    if (n <= kRecordAhead) {
        // A few records: fetching ahead would cost more than it hides.
        for (BYTE* record : records) {
            FreeRecordValues(record);
            FreeRecordBlock(record);
        }
        return;
    }
    // The loop below starts fetching at record 16, so the first 16 blocks are asked for here. With
    // 20 records, step 0 fetches block 16 and the values of record 8, step 3 the last block and
    // step 11 the last values.
    for (size_t i = 0; i < kRecordAhead; ++i)
        PrefetchBlock(records[i]);
    for (size_t i = 0; i < n; ++i) {
        if (i + kRecordAhead < n)
            PrefetchBlock(records[i + kRecordAhead]);
        if (i + kValueAhead < n)
            PrefetchValues(records[i + kValueAhead]);
        FreeRecordValues(records[i]);
        FreeRecordBlock(records[i]);
    }
}

void CICDataSet::ClearRollbackInfoAndData()
{
    // The objects go last and together, from the highest address down:
    // freed blocks go onto a stack and are taken again from its top (see
    // AllocateSmallBlock), so the next table's objects are made from the
    // lowest address up, one after the other in memory. Deleted in the
    // order of their rows and steps, they scatter further with every table
    // made and dropped.
    std::vector<CICFieldPClass*> fields;
    for (CICField* field : m_arValueFields)
        if (auto* objectField = dynamic_cast<CICFieldPClass*>(field))
            fields.push_back(objectField);
    std::vector<CICDataObject*> objects;
    // TakeObject moves the object out of the record into the list, so freeing the record's other
    // values later does not delete it as well.
    auto take = [&](BYTE* record) {
        for (CICFieldPClass* field : fields)
            if (CICDataObject* object = field->TakeObject(record))
                objects.push_back(object);
    };
    // Steps and rows, each from the last: made one after another, each
    // part is in falling order already and the two are merged. A step
    // goes as soon as its copy's objects are taken; the records stay
    // until their objects are gone.
    if (m_bRollback) {
        // The position names the last step still done, so the undone steps start one after it;
        // with -1, nothing done, that is step 0. It is read before the reset because Clear needs
        // the old value.
        const size_t firstUndone = size_t(m_posRollback + 1);
        m_posRollback = -1;
        m_listRollback.Clear(firstUndone, [&](CICRollbackInfo& step) {
            if (step.m_eType == rbFunction || step.m_pData == nullptr)
                return;
            if (!fields.empty())
                take(step.m_pData);
            FreeRecordValues(step.m_pData);
        });
    }
    // Objects before this mark came from steps, those after it from rows. Each part must be in
    // falling order for the merge: 90, 50 from steps and 80, 20 from rows become 90, 80, 50, 20.
    // Sorting is skipped for a part already in order.
    const auto middle = std::ptrdiff_t(objects.size());
    if (!fields.empty())
        for (size_t i = m_arRecords.size(); i-- > 0;)
            take(m_arRecords[i]);
    const auto falling = std::greater<CICDataObject*>();
    if (!std::is_sorted(objects.begin(), objects.begin() + middle, falling))
        std::sort(objects.begin(), objects.begin() + middle, falling);
    if (!std::is_sorted(objects.begin() + middle, objects.end(), falling))
        std::sort(objects.begin() + middle, objects.end(), falling);
    std::inplace_merge(objects.begin(), objects.begin() + middle, objects.end(), falling);
    // When a list for dropped objects is set, its holder takes the objects over and has to delete
    // them; otherwise they are deleted here.
    if (m_pDroppedObjects != nullptr)
        m_pDroppedObjects->insert(m_pDroppedObjects->end(), objects.begin(), objects.end());
    else
        for (CICDataObject* object : objects)
            delete object;
    // The rows are still in the table at this point. Emptying it frees their remaining values and
    // blocks, and brings the index, filters and controls up to date.
    RecreateData(0);
}

void CICDataSet::CreateData(int count)
{
    // The edit buffer is made again after the old records are gone: a table
    // emptied whole leaves its pools empty, and they cut the next records
    // and texts one after another from their first chunks.
    if (m_pOldRecord != nullptr) {
        // The buffer owns values just while an edit is open. In other states its block is freed
        // without looking at them.
        if (m_eState == dsEdit)
            FreeRecordValues(m_pOldRecord);
        FreeRecordBlock(m_pOldRecord);
        m_pOldRecord = nullptr;
    }
    std::vector<BYTE*> records;
    records.reserve(size_t(std::max(count, 0)));
    // One block more than the rows is reserved, for the edit buffer made below.
    ReserveRecords(count + 1);
    for (int i = 0; i < count; ++i)
        records.push_back(NewRecord());
    ReplaceRecords(std::move(records));
    m_pOldRecord = NewRecord();
    m_eState = dsBrowse;
    // Must follow ReplaceRecords: the filters still hold pointers to the records it has just
    // freed.
    RebuildFilters();
}

void CICDataSet::RecreateData(int count)
{
    // CreateData leaves the index empty, so it is refilled before the controls are told to draw
    // and may look records up.
    CreateData(count);
    if (m_pIndex)
        m_pIndex->RefreshData();
    FullUpdateControls();
}

void CICDataSet::MoveRecordsFrom(CICDataSet& source)
{
    // The blocks are taken over as they are, so both sets must have the same fields in the same
    // order. Size and field count are compared here; agreement of the field types is up to the
    // caller.
    if (source.m_nRecordSize != m_nRecordSize || source.m_arFields.size() != m_arFields.size())
        ThrowInvalidArgument();
    std::vector<BYTE*> records;
    // After the swap the source owns no records. Its cursor and filters are reset at once, as they
    // would otherwise point at records of this set.
    records.swap(source.m_arRecords);
    source.m_nCurRecord = -1;
    source.RebuildFilters();
    // The records keep their rows: their order does not change.
    ReplaceRecords(std::move(records), true);
    // The entries go along when both sets index the same field the same
    // way; otherwise this index is built again.
    const auto position = [](const CICDataSet& set) {
        return std::find(set.m_arFields.begin(), set.m_arFields.end(), set.m_pIndex->GetField()) - set.m_arFields.begin();
    };
    // The two sets have field objects of their own, so the indexed fields are compared by position
    // in the field list. TakeEntriesFrom is tried when the positions match, and a false from it
    // also leads to a full refresh.
    if (m_pIndex
        && !(source.m_pIndex && position(source) == position(*this) && m_pIndex->TakeEntriesFrom(*source.m_pIndex)))
        m_pIndex->RefreshData();
    if (source.m_pIndex)
        source.m_pIndex->InitData();
}

void CICDataSet::RebuildFilters()
{
    // Filters hold record pointers: after the records are replaced they must
    // not keep the old ones.
    for (CICDataSetFilter* filter : m_arFilters)
        filter->UpdateData();
    // SetFilter accepts a filter that was never added to the list. Such a filter is updated on its
    // own here, and one from the list is not updated twice.
    if (m_pActiveFilter != nullptr
        && std::find(m_arFilters.begin(), m_arFilters.end(), m_pActiveFilter) == m_arFilters.end())
        m_pActiveFilter->UpdateData();
}

BYTE* CICDataSet::InsertRecordPtr(int row, BYTE* record)
{
    // A null record asks for a new one. The row is clamped to 0 and the record count: in a table
    // of 5, row 9 becomes 5 and the record goes to the end.
    if (record == nullptr)
        record = NewRecord();
    const int count = int(m_arRecords.size());
    if (row < 0)
        row = 0;
    if (row > count)
        row = count;
    m_arRecords.insert(m_arRecords.begin() + row, record);
    // The records from the insertion point on have moved down by one, so their stored row numbers
    // are written again. The cost grows with the number of records behind the row.
    for (size_t r = size_t(row); r < m_arRecords.size(); ++r)
        tabulon::SetRecordRow(m_arRecords[r], int(r));
    m_nCurRecord.Refresh();
    return record;
}

void CICDataSet::DeleteRecordPtr(int row, int free)
{
    // Takes the record out of the list and, if asked, frees its block. The values in it are not
    // freed, so a caller that drops the record for good calls FreeRecordValues first.
    BYTE* record = GetRecordPtr(row);
    m_arRecords.erase(m_arRecords.begin() + row);
    m_nCurRecord.Refresh();
    if (free)
        FreeRecordBlock(record);
    for (size_t r = size_t(row); r < m_arRecords.size(); ++r)
        tabulon::SetRecordRow(m_arRecords[r], int(r));
}

void CICDataSet::ChangeRecordPointers(int a, int b)
{
    GetRecordPtr(a);
    GetRecordPtr(b);
    // The records trade places in the list, and the row number stored in each must follow, because
    // filters and controls work out rows from it.
    std::swap(m_arRecords[size_t(a)], m_arRecords[size_t(b)]);
    tabulon::SetRecordRow(m_arRecords[size_t(a)], a);
    tabulon::SetRecordRow(m_arRecords[size_t(b)], b);
    m_nCurRecord.Refresh();
}

void CICDataSet::FreeAllFieldPointers()
{
    // Frees the values in the records but keeps the blocks and the rows.
    if (m_eState == dsNoData)
        return;
    for (BYTE* record : m_arRecords)
        FreeRecordValues(record);
}

void CICDataSet::FreeAllData()
{
    // A pending change is posted first, so the edit buffer has given up its old values before its
    // block is freed below.
    if (m_eState == dsInsert || m_eState == dsEdit)
        Post();
    DisableRollback();
    FreeRecordBlock(m_pOldRecord);
    m_pOldRecord = nullptr;
    // The fields know how to free the values, so the records go before the fields do. The index
    // goes before the fields too, since it points at one of them.
    FreeRecords(m_arRecords);
    m_arRecords.clear();
    m_nCurRecord.Refresh();
    m_pIndex.reset();
    m_pFolderField = nullptr;
    for (CICField* field : m_arFields)
        delete field;
    m_arFields.clear();
    m_arValueFields.clear();
    m_nRecordSize = m_nRecordInfoSize;
    // The active filter is let go of here; the filters in the list belong to the set and are
    // deleted with it.
    m_pActiveFilter = nullptr;
    for (CICDataSetFilter* filter : m_arFilters)
        delete filter;
    m_arFilters.clear();
    m_nCurRecord = -1;
    m_eState = dsNoData;
    FreeControls();
}

BYTE CICDataSet::GetRecordInfo(int row) const
{
    return tabulon::RecordState(GetRecordPtr(row));
}

BYTE CICDataSet::GetCurRecordInfo() const
{
    BYTE* record = GetCurRecordPtr();
    return record != nullptr ? tabulon::RecordState(record) : BYTE(0);
}

int CICDataSet::GetRecordRowNum(const BYTE* record) const
{
    return tabulon::RecordRow(record);
}

QString CICDataSet::GetRowNum(BYTE* record)
{
    // Gives the row as text counted from 1. A null record stands for the cursor, and without a
    // current record -1 + 1 gives "0".
    const int row = record != nullptr ? tabulon::RecordRow(record) : m_nCurRecord;
    return kv::Sprintf(QStringLiteral("%ld"), row + 1);
}

int CICDataSet::GetNumRecords() const
{
    // While records are hidden the table reports itself empty, although m_arRecords still holds
    // them. Code that must reach the real rows uses the size of m_arRecords.
    return m_nHiddenRecords > 0 ? 0 : int(m_arRecords.size());
}

int CICDataSet::GetNumSerializableRecords() const
{
    // Zero or more overrides the count; a negative value means no override is set.
    return m_nNumSerializableRecords >= 0 ? m_nNumSerializableRecords : GetNumRecords();
}

void CICDataSet::SetData(int row, int column, const CICVariant* value)
{
    // The field setters take no row and write to the current record, so the cursor moves there
    // first and stays there. GetData reads the given record directly and leaves the cursor alone.
    if (row != m_nCurRecord)
        GotoRecord(row);
    CICField* field = GetField(column);
    if (field->GetFieldType() == ftPClass)
        field->SetAsPointer(value->GetObject());
    else
        field->SetAsVariant(value);
}

void CICDataSet::GetData(int row, int column, CICVariant* value)
{
    GetField(column)->GetAsVariant(value, GetRecordPtr(row));
}

void CICDataSet::SetModified()
{
    m_bModified = 1;
    // The flag is set even in quiet mode; just the hook is held back.
    if (!m_bQuietModified)
        OnSetModified();
}

void CICDataSet::ClearModified()
{
    m_bModified = 0;
    OnClearModified();
}

// ---------------------------------------------------------------- editing

void CICDataSet::IndexInsert(BYTE* record)
{
    if (m_pIndex && record != nullptr)
        m_pIndex->InsertRecordInfo(record);
}

void CICDataSet::IndexDelete(BYTE* record)
{
    if (m_pIndex && record != nullptr)
        m_pIndex->DeleteRecordInfo(record);
}

void CICDataSet::Insert()
{
    BeforeInsert(m_nCurRecord);
    ClearRollbackTail();
    const int count = int(m_arRecords.size());
    // The new record takes the cursor's row and pushes the current one down: with the cursor on
    // row 2, the old row 2 becomes row 3. Without a current record it goes to the top.
    int row = m_nCurRecord < 0 ? 0 : m_nCurRecord;
    if (row > count)
        row = count;
    // Read before the insertion, when the row still holds the old record. The filter then puts the
    // new record at that one's position, or gets -1 when there is none.
    BYTE* remembered = row < count ? m_arRecords[size_t(row)] : nullptr;
    BYTE* record = InsertRecordPtr(row, nullptr);
    m_nCurRecord = row;
    if (m_pActiveFilter != nullptr)
        m_pActiveFilter->InsertRecord(record, remembered != nullptr ? m_pActiveFilter->FindRecord(remembered) : -1);
    if (m_pOldRecord == nullptr)
        m_pOldRecord = NewRecord();
    SendMessageToControls(WM_DATASET_INSERTROW, row, 0);
    m_eState = dsInsert;
}

void CICDataSet::Append()
{
    BeforeInsert(int(m_arRecords.size()));
    ClearRollbackTail();
    const int row = int(m_arRecords.size());
    BYTE* record = NewRecord();
    // Nothing behind the new record moves, so writing its own row number is enough and no other
    // record is renumbered.
    tabulon::SetRecordRow(record, row);
    m_arRecords.push_back(record);
    m_nCurRecord.Set(row, record);
    if (m_pActiveFilter != nullptr)
        m_pActiveFilter->InsertRecord(record, -1);
    if (m_pOldRecord == nullptr)
        m_pOldRecord = NewRecord();
    SendMessageToControls(WM_DATASET_INSERTROW, row, 0);
    m_eState = dsInsert;
}

void CICDataSet::Edit()
{
    // Without a record there is nothing to edit: the state stays as it was.
    if (GetCurRecordPtr() == nullptr)
        throw CInvalidArgException();
    BeforeEdit();
    ClearRollbackTail();
    // Fetched again because BeforeEdit may have moved the cursor or removed the record.
    BYTE* record = GetCurRecordPtr();
    if (record == nullptr)
        throw CInvalidArgException();
    m_eState = dsEdit;
    if (m_pOldRecord == nullptr)
        m_pOldRecord = NewRecord();
    // The plain copy leaves both blocks pointing at the same owned values. DuplicatePData then
    // gives the buffer copies of its own; without it, freeing one side would leave the other with
    // dangling pointers.
    std::memcpy(m_pOldRecord, record, size_t(m_nRecordSize));
    for (CICField* field : m_arFields)
        field->DuplicatePData(m_pOldRecord);
}

void CICDataSet::Post()
{
    // The state is back to browse before the last steps run, so the kind of change is remembered
    // here for the message and for AfterPost.
    const eDSState pending = m_eState;
    BeforePost(pending);
    BYTE* posted = GetCurRecordPtr();
    // The index learns of an edit before the old values may be freed.
    const bool replaced = pending == dsEdit && m_pIndex && m_pOldRecord != nullptr && posted != nullptr;
    if (replaced)
        m_pIndex->ReplaceRecordInfo(m_pOldRecord, posted);
    else if (pending == dsEdit)
        IndexDelete(m_pOldRecord);
    if (m_bRollback) {
        // With recording on, the step takes the whole buffer, old values included, and a fresh
        // buffer replaces it. Without recording the old values are freed in place.
        if (pending == dsEdit) {
            if (CICRollbackInfo* step = SaveRollbackInfo(rbEdit)) {
                step->m_pData = m_pOldRecord;
                m_pOldRecord = NewRecord();
            }
        } else if (pending == dsInsert) {
            SaveRollbackInfo(rbInsert);
        }
    } else if (pending == dsEdit) {
        FreeRecordValues(m_pOldRecord);
    }
    m_eState = dsBrowse;
    // An edit that went through ReplaceRecordInfo is already in the index; an inserted record
    // enters it here, now that its values are filled in.
    if (!replaced)
        IndexInsert(GetCurRecordPtr());
    SetModified();
    SendMessageToControls(WM_DATASET_UPDATEROW, m_nCurRecord, pending == dsEdit ? 1 : 0);
    // The row has not changed, so no change message follows; the call clears the cursor when the
    // set reports no records.
    GotoRecord(m_nCurRecord);
    AfterPost(pending);
}

void CICDataSet::Cancel()
{
    // Nothing pending: the current record is a posted one, whose values
    // must not be cleared (a failed row cancels before it began editing).
    if (m_eState == dsBrowse)
        return;
    // The fields let go of the edited values first. Copying the old block over them right away
    // would lose the pointers, and the values would never be freed.
    BYTE* record = GetCurRecordPtr();
    if (record != nullptr)
        for (CICField* field : m_arFields)
            field->Clear();
    if (m_eState == dsEdit && record != nullptr && m_pOldRecord != nullptr) {
        // The record takes the old copy's owned values back.
        std::memcpy(record, m_pOldRecord, size_t(m_nRecordSize));
        // The copied block brings the row number from when the edit began, so the current one is
        // written back. Zeroing the buffer then leaves the record as the single owner of the
        // values.
        tabulon::SetRecordRow(record, m_nCurRecord);
        std::memset(m_pOldRecord, 0, size_t(m_nRecordSize));
    }
    if (m_eState == dsInsert && record != nullptr) {
        // A record that was never posted leaves no step behind: undoing such
        // a delete would bring back a record that never existed.
        const int recording = m_bRollback;
        // Recording is switched off for this one Delete and restored on both ways out, also when
        // it throws.
        m_bRollback = 0;
        try {
            Delete();
        } catch (...) {
            m_bRollback = recording;
            throw;
        }
        m_bRollback = recording;
    }
    m_eState = dsBrowse;
    GotoRecord(m_nCurRecord);
}

void CICDataSet::RemoveCurrentRecord(bool keepBlock)
{
    const int row = m_nCurRecord;
    BYTE* record = GetRecordPtr(row);
    // Without a filter the cursor stays on the row and so meets the following record. Removing row
    // 4 of 5 gives 4 >= 4 and moves it to 3; removing a lone record gives -1, no current record.
    int next = row;
    // The shown records beside it: the row taken below may be one the
    // filter hides (the last shown record's neighbour in the table), and a
    // cursor there would have the next Delete take a record nobody sees.
    BYTE* shownBefore = nullptr;
    BYTE* shownAfter = nullptr;
    if (m_pActiveFilter != nullptr) {
        next = m_pActiveFilter->GetNearestRecordToRow(row);
        const int position = m_pActiveFilter->FindRecord(record);
        if (position > 0)
            shownBefore = m_pActiveFilter->GetRecord(position - 1);
        if (position >= 0 && position + 1 < m_pActiveFilter->GetNumRecords())
            shownAfter = m_pActiveFilter->GetRecord(position + 1);
    }
    // The filters drop the record while its block still exists. The active filter is told
    // separately because it need not be in the list.
    for (auto it = m_arFilters.rbegin(); it != m_arFilters.rend(); ++it)
        (*it)->DeleteRecord(record);
    if (m_pActiveFilter != nullptr)
        m_pActiveFilter->DeleteRecord(record);
    DeleteRecordPtr(row, keepBlock ? 0 : 1);
    if (m_pActiveFilter != nullptr && next > 0)
        --next;
    if (next >= int(m_arRecords.size()))
        --next;
    if (m_pActiveFilter != nullptr && next >= 0 && m_pActiveFilter->FindRecord(GetRecordPtr(next)) < 0) {
        // The row is read from the neighbour after renumbering. With rows 1, 4 and 6 shown and row
        // 1 removed, there is no shown record before it, and the one after now answers 3, its new
        // row.
        if (BYTE* shown = shownBefore != nullptr ? shownBefore : shownAfter)
            next = tabulon::RecordRow(shown);
    }
    GotoRecord(next);
}

void CICDataSet::Delete()
{
    if (GetCurRecordPtr() == nullptr)
        throw CInvalidArgException();
    // A folder that still has content is left to DeleteFolder as a whole, and none of the steps
    // below run for it here.
    if (GetIsFolder(m_nCurRecord) && !IsFolderEmpty(m_nCurRecord)) {
        DeleteFolder(m_nCurRecord);
        return;
    }
    if (m_pFolderField != nullptr)
        m_pFolderField->UpdateRecordRefRow(m_nCurRecord);
    BeforeDelete();
    // BeforeDelete may have moved the cursor, so the record is fetched after it.
    BYTE* record = GetCurRecordPtr();
    if (record == nullptr)
        throw CInvalidArgException();
    // The index finds its entry through the record's value, so this has to come before the values
    // are freed.
    IndexDelete(record);
    ClearRollbackTail();
    bool kept = false;
    if (m_bRollback) {
        if (CICRollbackInfo* step = SaveRollbackInfo(rbDelete)) {
            // The step now owns the record with its values, so neither the values nor the block
            // may be freed below.
            step->m_pData = record;
            kept = true;
        }
    }
    if (!kept)
        FreeRecordValues(record);
    // Sent while the record is still in the table and the filter, since its shown position can no
    // longer be found once it is removed.
    SendMessageToControls(WM_DATASET_DELETEROW, m_nCurRecord, 0);
    RemoveCurrentRecord(kept);
    SetModified();
    // GotoRecord is silent when the row number stays the same, yet another record now lies under
    // the cursor, so the change is announced here.
    if (m_nCurRecord >= 0)
        OnChangeRecord();
    AfterDelete();
}

// ---------------------------------------------------------------- navigation

void CICDataSet::GotoRecord(int row)
{
    // Going to a negative row, or anywhere in a set that reports no records, clears the cursor
    // without a change message.
    if (GetNumRecords() == 0 || row < 0) {
        m_nCurRecord = -1;
        return;
    }
    const int previous = m_nCurRecord;
    m_nCurRecord = row;
    if (row != previous)
        OnChangeRecord();
}

void CICDataSet::First()
{
    // A filter that shows nothing is passed over and the whole table counts. In an empty table
    // GotoRecord clears the cursor.
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0)
        GotoRecord(tabulon::RecordRow(m_pActiveFilter->GetFirstRecord()));
    else
        GotoRecord(0);
}

void CICDataSet::Last()
{
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0)
        GotoRecord(tabulon::RecordRow(m_pActiveFilter->GetLastRecord()));
    else
        GotoRecord(GetNumRecords() - 1);
}

void CICDataSet::Next()
{
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0) {
        BYTE* record = GetCurRecordPtr();
        const int position = record != nullptr ? m_pActiveFilter->FindRecord(record) : -1;
        // A current record the filter hides has position -1, and the cursor then stays where it
        // is. At the last shown record it stays as well.
        if (position >= 0 && position < m_pActiveFilter->GetNumRecords() - 1)
            GotoRecord(m_pActiveFilter->GetRecordRow(position + 1));
        return;
    }
    // Without a current record, -1 + 1 leads to row 0.
    if (m_nCurRecord + 1 < GetNumRecords())
        GotoRecord(m_nCurRecord + 1);
}

void CICDataSet::Prior()
{
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0) {
        BYTE* record = GetCurRecordPtr();
        const int position = record != nullptr ? m_pActiveFilter->FindRecord(record) : -1;
        if (position > 0)
            GotoRecord(m_pActiveFilter->GetRecordRow(position - 1));
        return;
    }
    if (m_nCurRecord - 1 >= 0)
        GotoRecord(m_nCurRecord - 1);
}

int CICDataSet::IsFirst() const
{
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0)
        return GetCurRecordPtr() == m_pActiveFilter->GetFirstRecord() ? 1 : 0;
    return m_nCurRecord == 0 ? 1 : 0;
}

int CICDataSet::IsLast() const
{
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0)
        return GetCurRecordPtr() == m_pActiveFilter->GetLastRecord() ? 1 : 0;
    // In an empty set the cursor's -1 equals 0 - 1, so IsLast answers 1 while IsFirst answers 0.
    return m_nCurRecord == GetNumRecords() - 1 ? 1 : 0;
}

int CICDataSet::GetFirstRecord() const
{
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0)
        return tabulon::RecordRow(m_pActiveFilter->GetFirstRecord());
    return 0;
}

int CICDataSet::GetLastRecord() const
{
    // Without a filter this is the last row holding a value, which may lie above the row Last goes
    // to when the table ends in empty rows.
    if (m_pActiveFilter != nullptr && m_pActiveFilter->GetNumRecords() > 0)
        return tabulon::RecordRow(m_pActiveFilter->GetLastRecord());
    return GetLastNotNullRecord();
}

int CICDataSet::GetLastNotNullRecord() const
{
    for (int row = GetNumRecords() - 1; row >= 0; --row)
        if (HasValue(row))
            return row;
    return -1;
}

bool CICDataSet::HasValue(int row) const
{
    if (row < 0 || row >= GetNumRecords())
        return false;
    BYTE* record = m_arRecords[size_t(row)];
    // Fields of a kind other than fkData do not count, so a row with values in just those is taken
    // as empty.
    for (CICField* field : m_arFields)
        if (field->GetFieldKind() == fkData && !field->GetIsNull(record))
            return true;
    return false;
}

int CICDataSet::GetLastNotNullRecord(CICField* field) const
{
    for (int row = GetNumRecords() - 1; row >= 0; --row)
        if (!field->GetIsNull(m_arRecords[size_t(row)]))
            return row;
    return -1;
}

int CICDataSet::GetNextShowRow(int row) const
{
    // Here a filter that shows nothing gives -1, while Next would then walk the whole table. A
    // hidden row also gives -1.
    if (m_pActiveFilter != nullptr) {
        const int position = GetRecordShowNumber(row);
        if (position < 0 || position >= m_pActiveFilter->GetNumRecords() - 1)
            return -1;
        return m_pActiveFilter->GetRecordRow(position + 1);
    }
    return row + 1 < GetNumRecords() ? row + 1 : -1;
}

int CICDataSet::GetPriorShowRow(int row) const
{
    if (m_pActiveFilter != nullptr) {
        const int position = GetRecordShowNumber(row);
        if (position <= 0)
            return -1;
        return m_pActiveFilter->GetRecordRow(position - 1);
    }
    // Row 0 gives -1, the same answer as for no earlier row.
    return row - 1;
}

int CICDataSet::GetNumShowRecords() const
{
    return m_pActiveFilter != nullptr ? m_pActiveFilter->GetNumRecords() : GetNumRecords();
}

int CICDataSet::GetRecordShowNumber(int row) const
{
    if (m_pActiveFilter == nullptr)
        return row;
    if (row < 0 || row >= int(m_arRecords.size()))
        return -1;
    // With rows 1, 4 and 6 shown, row 4 gives 1, and a hidden row such as 3 gives -1.
    // GetRecordRealNumber goes the other way, from position 1 to row 4.
    return m_pActiveFilter->FindRecord(m_arRecords[size_t(row)]);
}

int CICDataSet::GetRecordShowNumber(const BYTE* record) const
{
    if (m_pActiveFilter == nullptr)
        return tabulon::RecordRow(record);
    return m_pActiveFilter->FindRecord(record);
}

int CICDataSet::GetRecordRealNumber(int position) const
{
    return m_pActiveFilter != nullptr ? m_pActiveFilter->GetRecordRow(position) : position;
}

// ---------------------------------------------------------------- filters

CICDataSetFilter* CICDataSet::AddFilter(CICDataSetFilter* filter)
{
    // The set owns the filter from here on and deletes it in DelFilter or FreeAllData. Adding does
    // not make it active. It gets its data set before UpdateData, which builds its content from
    // the records.
    m_arFilters.push_back(filter);
    filter->SetDataSet(this);
    filter->UpdateData();
    return filter;
}

void CICDataSet::DelFilter(int index)
{
    CICDataSetFilter* filter = GetFilter(index);
    // Deleting the active filter also deactivates it.
    if (m_pActiveFilter == filter)
        m_pActiveFilter = nullptr;
    m_arFilters.erase(m_arFilters.begin() + index);
    delete filter;
}

CICDataSetFilter* CICDataSet::GetFilter(int index) const
{
    if (index < 0 || index >= int(m_arFilters.size()))
        throw CInvalidArgException();
    return m_arFilters[size_t(index)];
}

void CICDataSet::SetFilter(CICDataSetFilter* filter)
{
    m_pActiveFilter = filter;
    // The filter is brought up to date before the controls are told, so they draw from its new
    // content. Null shows the whole table again.
    if (filter != nullptr)
        filter->UpdateData();
    SendMessageToControls(WM_DATASET_UPDATEALL, -1, 0);
}

void CICDataSet::SetFilter(int index)
{
    if (index < 0) {
        m_pActiveFilter = nullptr;
        return;
    }
    SetFilter(GetFilter(index));
}

// ---------------------------------------------------------------- bound windows

void CICDataSet::AddControl(CICDataSetControl* control)
{
    // A control is entered once, so it gets each message once. The link is kept on both sides, so
    // that whichever goes first can undo it.
    if (control == nullptr
        || std::find(m_arControls.begin(), m_arControls.end(), control) != m_arControls.end())
        return;
    m_arControls.push_back(control);
    control->m_boundTo.push_back(this);
}

void CICDataSet::RemoveControl(CICDataSetControl* control)
{
    auto it = std::find(m_arControls.begin(), m_arControls.end(), control);
    if (it == m_arControls.end())
        return;
    m_arControls.erase(it);
    std::erase(control->m_boundTo, this);
}

template <class Call>
void CICDataSet::ForEachControl(const Call& call)
{
    if (m_arControls.empty())
        return;
    // A control may unbind itself or others while it is called.
    const std::vector<CICDataSetControl*> controls = m_arControls;
    // Walks a copy of the list, but calls a control just when it is still in the real one. The
    // check compares pointers alone, so a control deleted by an earlier call is not touched.
    for (CICDataSetControl* control : controls)
        if (std::find(m_arControls.begin(), m_arControls.end(), control) != m_arControls.end())
            call(control);
}

void CICDataSet::SendToBoundControls(unsigned message, int row, unsigned wParam)
{
    int lParam = row;
    // Controls count in shown positions: with rows 1, 4 and 6 shown, a message for row 4 carries
    // 1, and one for hidden row 3 is dropped. WM_DATASET_UPDATEALL goes out in any case, also with
    // row -1.
    if (row >= 0) {
        lParam = GetRecordShowNumber(row);
        if (lParam < 0 && message != WM_DATASET_UPDATEALL)
            return;
    } else if (message != WM_DATASET_UPDATEALL) {
        return;
    }
    ForEachControl([&](CICDataSetControl* control) { control->OnDataSetMessage(message, wParam, lParam); });
}

void CICDataSet::FullUpdateControls()
{
    if (!m_bLockUpdate)
        SendMessageToControls(WM_DATASET_UPDATEALL, -1, 0);
}

void CICDataSet::ShowActiveRecord()
{
    if (GetNumRecords() > 0)
        SendMessageToControls(WM_DATASET_SHOWROW, m_nCurRecord, 0);
}

void CICDataSet::UpdateControls()
{
    ForEachControl([&](CICDataSetControl* control) { control->InvalidateControl(); });
}

void CICDataSet::LockControls()
{
    // The lock is a flag and not a counter: a single UnLockControls ends it, however often it was
    // set.
    m_bLockUpdate = 1;
    ForEachControl([&](CICDataSetControl* control) { control->SetControlRedraw(false); });
}

void CICDataSet::UnLockControls(int full)
{
    // Cleared first, because FullUpdateControls sends nothing while the flag is set.
    m_bLockUpdate = 0;
    ForEachControl([&](CICDataSetControl* control) { control->SetControlRedraw(true); });
    if (full)
        FullUpdateControls();
}

void CICDataSet::FreeControls()
{
    // A control may unbind itself inside ReleaseDataSet; ForEachControl allows for that by walking
    // a copy of the list.
    ForEachControl([&](CICDataSetControl* control) { control->ReleaseDataSet(this); });
}
