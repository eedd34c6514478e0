#include "tabulon/dataindex.h"

#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/variant.h"

#include <typeinfo>

KV_IMPLEMENT_DYNCREATE(CICDataIndex, CObject)
KV_IMPLEMENT_DYNCREATE(CICDataIndexInt, CICDataIndex)
KV_IMPLEMENT_DYNCREATE(CICDataIndexString, CICDataIndex)

namespace {

// Only between indexes of one class: the map holds the same kind of key.
template <class Index, class Map>
bool SwapEntries(Index& self, CICDataIndex& other, Map Index::*map)
{
    auto* same = dynamic_cast<Index*>(&other);
    if (same == nullptr || typeid(*same) != typeid(self))
        return false;
    (self.*map).swap(same->*map);
    (same->*map).clear();
    return true;
}

} // namespace

bool CICDataIndex::IsComment(const BYTE* record)
{
    return (record[4] & RECORD_COMMENT) != 0;
}

void CICDataIndex::InsertRecordInfo(BYTE*)
{
}

void CICDataIndex::DeleteRecordInfo(BYTE*)
{
}

void CICDataIndex::InitData()
{
}

BYTE* CICDataIndex::FindRecord(const CICVariant*)
{
    return nullptr;
}

bool CICDataIndex::TakeEntriesFrom(CICDataIndex&)
{
    return false;
}

void CICDataIndex::RefreshData()
{
    InitData();
    CICDataSet* dataSet = m_pIndexField != nullptr ? m_pIndexField->GetDataSet() : nullptr;
    if (dataSet == nullptr)
        return;
    const int count = dataSet->GetNumRecords();
    for (int row = 0; row < count; ++row)
        InsertRecordInfo(dataSet->GetRecordPtr(row));
}

void CICDataIndexInt::InsertRecordInfo(BYTE* record)
{
    if (IsComment(record))
        return;
    m_map.insert(m_pIndexField->GetAsInteger(record), record);
}

void CICDataIndexInt::DeleteRecordInfo(BYTE* record)
{
    m_map.remove(m_pIndexField->GetAsInteger(record));
}

bool CICDataIndexInt::TakeEntriesFrom(CICDataIndex& other)
{
    return SwapEntries(*this, other, &CICDataIndexInt::m_map);
}

void CICDataIndexInt::InitData()
{
    m_map.clear();
}

BYTE* CICDataIndexInt::FindRecord(const CICVariant* value)
{
    if (value == nullptr || value->IsNull())
        return nullptr;
    return m_map.value(value->ToInt(), nullptr);
}

void CICDataIndexString::InsertRecordInfo(BYTE* record)
{
    if (IsComment(record))
        return;
    m_map.insert(m_pIndexField->GetAsString(record), record);
}

void CICDataIndexString::DeleteRecordInfo(BYTE* record)
{
    if (IsComment(record))
        return;
    m_map.remove(m_pIndexField->GetAsString(record));
}

bool CICDataIndexString::TakeEntriesFrom(CICDataIndex& other)
{
    return SwapEntries(*this, other, &CICDataIndexString::m_map);
}

void CICDataIndexString::InitData()
{
    m_map.clear();
}

BYTE* CICDataIndexString::FindRecord(const CICVariant* value)
{
    if (value == nullptr || value->IsNull())
        return nullptr;
    return m_map.value(value->GetText(), nullptr);
}

void CICDataIndexString::TraceIndex() const
{
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
        (void)it.value();
}
