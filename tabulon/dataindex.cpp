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

void CICDataIndex::Expect(size_t)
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
    Expect(size_t(count));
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

namespace {

size_t HashOfKey(const QString& key)
{
    return size_t(qHash(key, size_t(0)));
}

} // namespace

// The slot holding the key, or the empty slot where it would go.
size_t CICDataIndexString::Probe(const QString& key, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.record == nullptr || (slot.hash == hash && slot.key == key))
            return i;
    }
}

void CICDataIndexString::Grow()
{
    std::vector<Slot> old(m_slots.empty() ? 16 : 2 * m_slots.size());
    old.swap(m_slots);
    for (Slot& slot : old) {
        if (slot.record == nullptr)
            continue;
        const size_t mask = m_slots.size() - 1;
        size_t i = slot.hash & mask;
        while (m_slots[i].record != nullptr)
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}

void CICDataIndexString::Expect(size_t count)
{
    // As Grow would leave it after count inserts, made once.
    if (count == 0)
        return;
    size_t size = m_slots.empty() ? 16 : m_slots.size();
    while (2 * count > size)
        size *= 2;
    if (m_nCount == 0 && size > m_slots.size())
        std::vector<Slot>(size).swap(m_slots);
}

void CICDataIndexString::InsertRecordInfo(BYTE* record)
{
    if (IsComment(record))
        return;
    if (2 * (m_nCount + 1) > m_slots.size())
        Grow();
    QString key = m_pIndexField->GetAsString(record);
    const size_t hash = HashOfKey(key);
    Slot& slot = m_slots[Probe(key, hash)];
    if (slot.record == nullptr) {
        slot.hash = hash;
        slot.key = std::move(key);
        ++m_nCount;
    }
    // The last record inserted under a key is the one found.
    slot.record = record;
}

void CICDataIndexString::DeleteRecordInfo(BYTE* record)
{
    if (IsComment(record) || m_nCount == 0)
        return;
    const QString key = m_pIndexField->GetAsString(record);
    size_t hole = Probe(key, HashOfKey(key));
    if (m_slots[hole].record == nullptr)
        return;
    // Later slots of the run move back into the hole unless their home lies
    // between the hole and them.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = (hole + 1) & mask; m_slots[i].record != nullptr; i = (i + 1) & mask) {
        const size_t home = m_slots[i].hash & mask;
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_slots[hole] = std::move(m_slots[i]);
            hole = i;
        }
    }
    m_slots[hole] = Slot();
    --m_nCount;
}

bool CICDataIndexString::TakeEntriesFrom(CICDataIndex& other)
{
    auto* same = dynamic_cast<CICDataIndexString*>(&other);
    if (same == nullptr || typeid(*same) != typeid(*this))
        return false;
    m_slots.swap(same->m_slots);
    std::swap(m_nCount, same->m_nCount);
    same->InitData();
    return true;
}

void CICDataIndexString::InitData()
{
    if (m_nCount == 0)
        return;
    for (Slot& slot : m_slots)
        if (slot.record != nullptr)
            slot = Slot();
    m_nCount = 0;
}

BYTE* CICDataIndexString::FindRecord(const CICVariant* value)
{
    if (value == nullptr || value->IsNull() || m_nCount == 0)
        return nullptr;
    const QString key = value->GetText();
    return m_slots[Probe(key, HashOfKey(key))].record;
}

void CICDataIndexString::TraceIndex() const
{
    for (const Slot& slot : m_slots)
        (void)slot.record;
}
