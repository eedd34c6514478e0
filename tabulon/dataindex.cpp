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

namespace {

quint32 HashOfKey(const QString& key)
{
    return quint32(qHash(key, size_t(0)));
}

} // namespace

CICDataIndexString::~CICDataIndexString()
{
    Clear();
}

QString* CICDataIndexString::Slot::LongKey() const
{
    QString* key = nullptr;
    std::memcpy(&key, text, sizeof key);
    return key;
}

bool CICDataIndexString::Slot::Holds(const QString& key, quint32 keyHash) const
{
    if (hash != keyHash)
        return false;
    if (length == kLongKey)
        return *LongKey() == key;
    return qsizetype(length) == key.size() &&
        std::memcmp(text, key.utf16(), size_t(length) * sizeof(char16_t)) == 0;
}

// The slot holding the key, or the free slot where it would go.
size_t CICDataIndexString::Probe(const QString& key, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (IsFree(slot) || slot.Holds(key, hash))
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

void CICDataIndexString::Release(Slot& slot)
{
    if (slot.length == kLongKey) {
        delete slot.LongKey();
        --m_nLongKeys;
    }
    slot = Slot();
}

// Frees every long key and leaves every slot empty of this generation.
void CICDataIndexString::Clear()
{
    if (m_nLongKeys != 0) {
        for (Slot& slot : m_slots)
            if (!IsFree(slot) && slot.length == kLongKey)
                Release(slot);
    }
    m_nCount = 0;
    if (++m_nGeneration == 0)   // wrapped: a stale slot could look current
        std::fill(m_slots.begin(), m_slots.end(), Slot());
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
            auto* longKey = new QString(std::move(key));
            slot.length = kLongKey;
            std::memcpy(slot.text, &longKey, sizeof longKey);
            ++m_nLongKeys;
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
    Release(m_slots[hole]);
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
    std::swap(m_nLongKeys, same->m_nLongKeys);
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
