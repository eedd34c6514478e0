#include "tabulon/dataindex.h"

#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/variant.h"

#include <algorithm>
#include <cstring>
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

quint32 HashOfKey(const QString& key)
{
    return quint32(qHash(key, size_t(0)));
}

} // namespace

quint32 CICDataIndexString::Slot::LongKey() const
{
    quint32 at = 0;
    std::memcpy(&at, text, sizeof at);
    return at;
}

void CICDataIndexString::Slot::SetLongKey(quint32 at)
{
    length = kLongKey;
    std::memcpy(text, &at, sizeof at);
}

bool CICDataIndexString::Holds(const Slot& slot, const QString& key, quint32 keyHash) const
{
    if (slot.hash != keyHash)
        return false;
    if (slot.length == kLongKey)
        return m_longKeys[slot.LongKey()] == key;
    return qsizetype(slot.length) == key.size() &&
        std::memcmp(slot.text, key.utf16(), size_t(slot.length) * sizeof(char16_t)) == 0;
}

// The slot holding the key, or the free slot where it would go.
size_t CICDataIndexString::Probe(const QString& key, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (IsFree(slot) || Holds(slot, key, hash))
            return i;
    }
}

void CICDataIndexString::Grow()
{
    std::vector<Slot> old(m_slots.empty() ? 16 : 2 * m_slots.size());
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (IsFree(slot))
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].record != nullptr)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

// The last long key takes the dropped one's place in the list.
void CICDataIndexString::DropLongKey(quint32 at)
{
    const quint32 last = quint32(m_longKeys.size() - 1);
    if (at != last) {
        const QString& moved = m_longKeys[last];
        m_slots[Probe(moved, HashOfKey(moved))].SetLongKey(at);
        m_longKeys[at] = std::move(m_longKeys[last]);
    }
    m_longKeys.pop_back();
}

void CICDataIndexString::Clear()
{
    m_longKeys.clear();
    m_nCount = 0;
    if (++m_nGeneration == 0)   // wrapped: a stale slot could look current
        std::fill(m_slots.begin(), m_slots.end(), Slot());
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
    const quint32 hash = HashOfKey(key);
    Slot& slot = m_slots[Probe(key, hash)];
    if (IsFree(slot)) {
        slot = Slot();
        slot.hash = hash;
        slot.generation = m_nGeneration;
        if (key.size() <= kInlineChars) {
            slot.length = quint16(key.size());
            std::memcpy(slot.text, key.utf16(), size_t(key.size()) * sizeof(char16_t));
        } else {
            slot.SetLongKey(quint32(m_longKeys.size()));
            m_longKeys.push_back(std::move(key));
        }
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
    if (IsFree(m_slots[hole]))
        return;
    if (m_slots[hole].length == kLongKey)
        DropLongKey(m_slots[hole].LongKey());
    m_slots[hole] = Slot();
    // Later slots of the run move back into the hole unless their home lies
    // between the hole and them.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = (hole + 1) & mask; !IsFree(m_slots[i]); i = (i + 1) & mask) {
        const size_t home = m_slots[i].hash & mask;
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_slots[hole] = m_slots[i];
            m_slots[i] = Slot();
            hole = i;
        }
    }
    --m_nCount;
}

bool CICDataIndexString::TakeEntriesFrom(CICDataIndex& other)
{
    auto* same = dynamic_cast<CICDataIndexString*>(&other);
    if (same == nullptr || typeid(*same) != typeid(*this))
        return false;
    Clear();
    m_slots.swap(same->m_slots);
    std::swap(m_nCount, same->m_nCount);
    m_longKeys.swap(same->m_longKeys);
    std::swap(m_nGeneration, same->m_nGeneration);
    same->InitData();
    return true;
}

void CICDataIndexString::InitData()
{
    if (m_nCount != 0)
        Clear();
}

BYTE* CICDataIndexString::FindRecord(const CICVariant* value)
{
    if (value == nullptr || value->IsNull() || m_nCount == 0)
        return nullptr;
    const QString key = value->GetText();
    const Slot& slot = m_slots[Probe(key, HashOfKey(key))];
    return IsFree(slot) ? nullptr : slot.record;
}

void CICDataIndexString::TraceIndex() const
{
    for (const Slot& slot : m_slots)
        (void)IsFree(slot);
}
