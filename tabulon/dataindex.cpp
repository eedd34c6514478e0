#include "tabulon/dataindex.h"

#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/variant.h"

#include <algorithm>
#include <cstdint>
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

void CICDataIndex::ReplaceRecordInfo(BYTE* old, BYTE* record)
{
    DeleteRecordInfo(old);
    InsertRecordInfo(record);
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

bool CICDataIndex::CopyEntriesOf(const CICDataIndex&, const std::vector<BYTE*>&)
{
    return false;
}

namespace {

// The copy of the record at source, by its row; null when there is none.
BYTE* CopyOfRecord(const BYTE* source, const std::vector<BYTE*>& records)
{
    const int row = source != nullptr ? tabulon::RecordRow(source) : -1;
    return row >= 0 && size_t(row) < records.size() ? records[size_t(row)] : nullptr;
}

} // namespace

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

bool CICDataIndexInt::CopyEntriesOf(const CICDataIndex& other, const std::vector<BYTE*>& records)
{
    const auto* same = dynamic_cast<const CICDataIndexInt*>(&other);
    if (same == nullptr || typeid(*same) != typeid(*this))
        return false;
    QHash<int, BYTE*> map;
    map.reserve(same->m_map.size());
    for (auto it = same->m_map.cbegin(); it != same->m_map.cend(); ++it) {
        BYTE* record = CopyOfRecord(it.value(), records);
        if (record == nullptr)
            return false;
        map.insert(it.key(), record);
    }
    m_map.swap(map);
    return true;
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

// Eight bytes at a time, one multiply each, then a full mix: a name costs
// about the same whatever its length. (The library's own hash without a
// seed turns to a far slower one past eight bytes, four characters.)
quint32 HashOfKey(QStringView key)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    size_t left = size_t(key.size()) * sizeof(QChar);
    uint64_t h = 0x9E3779B97F4A7C15ull ^ left;
    for (; left >= 8; left -= 8, bytes += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
    }
    // The last two or three characters are read in whole words: a word
    // put together byte by byte on the stack is read back only once every
    // store before it is done, which in a large draft means after stores
    // to lines far from the cache.
    if (left > 0) {
        uint64_t word = 0;
        if (left >= 4) {
            uint32_t first = 0;
            uint32_t last = 0;
            std::memcpy(&first, bytes, 4);
            std::memcpy(&last, bytes + left - 4, 4);
            word = first | (uint64_t(last) << 32);
        } else {
            uint16_t unit = 0;
            std::memcpy(&unit, bytes, 2);
            word = unit;
        }
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return quint32(h ^ (h >> 32));
}

} // namespace

quint32 CICDataIndexString::Entry::LongKey() const
{
    quint32 at = 0;
    std::memcpy(&at, text, sizeof at);
    return at;
}

void CICDataIndexString::Entry::SetLongKey(quint32 at)
{
    length = kLongKey;
    std::memcpy(text, &at, sizeof at);
}

bool CICDataIndexString::Holds(size_t cell, QStringView key, quint32 keyHash) const
{
    if (m_tags[cell] != TagOf(keyHash))
        return false;
    const Entry& entry = m_entries[m_cells[cell]];
    if (entry.hash != keyHash)
        return false;
    if (entry.length == kLongKey)
        return m_longKeys[entry.LongKey()].key == key;
    // An empty key read in place may have no address.
    return qsizetype(entry.length) == key.size() &&
        (entry.length == 0 || std::memcmp(entry.text, key.utf16(), size_t(entry.length) * sizeof(char16_t)) == 0);
}

// The cell holding the key, or the free cell where it would go.
size_t CICDataIndexString::Probe(QStringView key, quint32 hash) const
{
    const size_t mask = m_tags.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (IsFree(i) || Holds(i, key, hash))
            return i;
    }
}

size_t CICDataIndexString::CellOf(quint32 entry) const
{
    const size_t mask = m_tags.size() - 1;
    size_t i = m_entries[entry].hash & mask;
    while (IsFree(i) || m_cells[i] != entry)
        i = (i + 1) & mask;
    return i;
}

// A cell for the entry, whose key is in no cell yet.
void CICDataIndexString::Place(quint32 entry)
{
    const quint32 hash = m_entries[entry].hash;
    const size_t mask = m_tags.size() - 1;
    size_t i = hash & mask;
    while (!IsFree(i))
        i = (i + 1) & mask;
    m_cells[i] = entry;
    m_tags[i] = TagOf(hash);
}

void CICDataIndexString::Grow()
{
    const size_t size = m_tags.empty() ? 16 : 2 * m_tags.size();
    std::vector<quint8>(size).swap(m_tags);
    std::vector<quint32>(size).swap(m_cells);
    for (quint32 entry = 0; entry < m_entries.size(); ++entry)
        Place(entry);
}

void CICDataIndexString::DropEntry(quint32 at)
{
    if (m_entries[at].length == kLongKey) {
        // The last long key takes the dropped one's place in the list.
        const quint32 key = m_entries[at].LongKey();
        const quint32 lastKey = quint32(m_longKeys.size() - 1);
        if (key != lastKey) {
            m_longKeys[key] = std::move(m_longKeys[lastKey]);
            m_entries[m_longKeys[key].entry].SetLongKey(key);
        }
        m_longKeys.pop_back();
    }
    const quint32 last = quint32(m_entries.size() - 1);
    if (at != last) {
        m_cells[CellOf(last)] = at;
        m_entries[at] = m_entries[last];
        if (m_entries[at].length == kLongKey)
            m_longKeys[m_entries[at].LongKey()].entry = at;
    }
    m_entries.pop_back();
}

void CICDataIndexString::Clear()
{
    // Only the byte table is emptied; the entry numbers stay unread.
    std::fill(m_tags.begin(), m_tags.end(), quint8(0));
    m_entries.clear();
    m_longKeys.clear();
}

void CICDataIndexString::Expect(size_t count)
{
    // As Grow would leave it after count inserts, made once.
    if (count == 0)
        return;
    size_t size = m_tags.empty() ? 16 : m_tags.size();
    while (2 * count > size)
        size *= 2;
    if (m_entries.empty() && size > m_tags.size()) {
        std::vector<quint8>(size).swap(m_tags);
        std::vector<quint32>(size).swap(m_cells);
    }
    m_entries.reserve(count);
}

void CICDataIndexString::InsertRecordInfo(BYTE* record)
{
    if (IsComment(record))
        return;
    QString spare;
    InsertKey(record, m_pIndexField->GetTextView(record, spare));
}

void CICDataIndexString::InsertKey(BYTE* record, QStringView key)
{
    if (2 * (m_entries.size() + 1) > m_tags.size())
        Grow();
    const quint32 hash = HashOfKey(key);
    const size_t cell = Probe(key, hash);
    // The entry's number is kept, not read back: a new key's cell is
    // mostly far from the cache, and only written.
    quint32 at;
    if (IsFree(cell)) {
        at = quint32(m_entries.size());
        Entry& entry = m_entries.emplace_back();
        entry.hash = hash;
        if (key.size() <= kInlineChars) {
            entry.length = quint16(key.size());
            if (!key.isEmpty())
                std::memcpy(entry.text, key.utf16(), size_t(key.size()) * sizeof(char16_t));
        } else {
            entry.SetLongKey(quint32(m_longKeys.size()));
            m_longKeys.push_back({key.toString(), at});
        }
        m_cells[cell] = at;
        m_tags[cell] = TagOf(hash);
    } else {
        at = m_cells[cell];
    }
    // The last record inserted under a key is the one found.
    m_entries[at].record = record;
}

void CICDataIndexString::DeleteRecordInfo(BYTE* record)
{
    if (IsComment(record) || m_entries.empty())
        return;
    QString spare;
    const QStringView key = m_pIndexField->GetTextView(record, spare);
    size_t hole = Probe(key, HashOfKey(key));
    if (IsFree(hole))
        return;
    const quint32 dropped = m_cells[hole];
    m_tags[hole] = 0;
    // Later cells of the run move back into the hole unless their home lies
    // between the hole and them.
    const size_t mask = m_tags.size() - 1;
    for (size_t i = (hole + 1) & mask; !IsFree(i); i = (i + 1) & mask) {
        const size_t home = m_entries[m_cells[i]].hash & mask;
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_cells[hole] = m_cells[i];
            m_tags[hole] = m_tags[i];
            m_tags[i] = 0;
            hole = i;
        }
    }
    DropEntry(dropped);
}

void CICDataIndexString::ReplaceRecordInfo(BYTE* old, BYTE* record)
{
    if (IsComment(record)) {
        DeleteRecordInfo(old);
        return;
    }
    QString spare, oldSpare;
    const QStringView key = m_pIndexField->GetTextView(record, spare);
    // An edit that keeps the name, as a variable given a new value does:
    // the entry only takes the record, as an insert under a key held does.
    // Taking the key out and in again would move entries far from the
    // cache.
    if (IsComment(old) || m_pIndexField->GetTextView(old, oldSpare) != key)
        DeleteRecordInfo(old);
    InsertKey(record, key);
}

bool CICDataIndexString::TakeEntriesFrom(CICDataIndex& other)
{
    auto* same = dynamic_cast<CICDataIndexString*>(&other);
    if (same == nullptr || typeid(*same) != typeid(*this))
        return false;
    Clear();
    m_tags.swap(same->m_tags);
    m_cells.swap(same->m_cells);
    m_entries.swap(same->m_entries);
    m_longKeys.swap(same->m_longKeys);
    same->InitData();
    return true;
}

bool CICDataIndexString::CopyEntriesOf(const CICDataIndex& other, const std::vector<BYTE*>& records)
{
    const auto* same = dynamic_cast<const CICDataIndexString*>(&other);
    if (same == nullptr || typeid(*same) != typeid(*this))
        return false;
    std::vector<Entry> entries = same->m_entries;
    for (Entry& entry : entries) {
        entry.record = CopyOfRecord(entry.record, records);
        if (entry.record == nullptr)
            return false;
    }
    m_tags = same->m_tags;
    m_cells = same->m_cells;
    m_entries.swap(entries);
    m_longKeys = same->m_longKeys;
    return true;
}

void CICDataIndexString::InitData()
{
    if (!m_entries.empty())
        Clear();
}

BYTE* CICDataIndexString::FindRecord(const CICVariant* value)
{
    if (value == nullptr || value->IsNull() || m_entries.empty())
        return nullptr;
    QString spare;
    const QStringView key = value->GetTextView(spare);
    const size_t cell = Probe(key, HashOfKey(key));
    if (IsFree(cell)) {
        // A name looked for and missing is mostly about to be given to a
        // new record: the cell its insert will write is fetched meanwhile.
        __builtin_prefetch(&m_cells[cell], 1);
        return nullptr;
    }
    return m_entries[m_cells[cell]].record;
}

void CICDataIndexString::TraceIndex() const
{
    for (const Entry& entry : m_entries)
        (void)entry;
}
