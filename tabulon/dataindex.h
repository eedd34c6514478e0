#pragma once
// The one optional index of a data set: a field's integer or text value
// mapped to a record. A key maps to one record (the last one inserted);
// commented records are never inserted.

#include "platform/cobject.h"
#include "tabulon/tabulondefs.h"

#include <QHash>
#include <QString>
#include <vector>

class CICField;
class CICVariant;

class CICDataIndex : public CObject
{
    KV_DECLARE_DYNCREATE(CICDataIndex)
public:
    CICDataIndex() = default;
    ~CICDataIndex() override = default;

    virtual void InsertRecordInfo(BYTE* record);
    virtual void DeleteRecordInfo(BYTE* record);
    // An edited record: old holds its values before the edit.
    virtual void ReplaceRecordInfo(BYTE* old, BYTE* record);
    virtual void InitData();
    virtual BYTE* FindRecord(const CICVariant* value);
    // Takes the entries of an index of the same kind (other is left
    // empty): for records that moved to this index's set as they were.
    // False when the kinds differ; nothing changes then.
    virtual bool TakeEntriesFrom(CICDataIndex& other);
    // The entries of an index of the same kind over a set whose records
    // were copied into records, row for row: as a refresh over the copies
    // would make them when other's entries are as its refresh made them.
    // Only reads other; false (nothing changed) when the kinds differ or a
    // row is missing.
    virtual bool CopyEntriesOf(const CICDataIndex& other, const std::vector<BYTE*>& records);

    void SetField(CICField* field) { m_pIndexField = field; }
    CICField* GetField() const { return m_pIndexField; }
    // Empties the map and inserts every record of the field's data set.
    void RefreshData();

protected:
    static bool IsComment(const BYTE* record);
    // Room for count entries before they are inserted (an empty index).
    virtual void Expect(size_t count);

    CICField* m_pIndexField = nullptr;
};

class CICDataIndexInt : public CICDataIndex
{
    KV_DECLARE_DYNCREATE(CICDataIndexInt)
public:
    void InsertRecordInfo(BYTE* record) override;
    void DeleteRecordInfo(BYTE* record) override;
    void InitData() override;
    BYTE* FindRecord(const CICVariant* value) override;
    bool TakeEntriesFrom(CICDataIndex& other) override;
    bool CopyEntriesOf(const CICDataIndex& other, const std::vector<BYTE*>& records) override;

private:
    QHash<int, BYTE*> m_map;
};

class CICDataIndexString : public CICDataIndex
{
    KV_DECLARE_DYNCREATE(CICDataIndexString)
public:
    void InsertRecordInfo(BYTE* record) override;
    void DeleteRecordInfo(BYTE* record) override;
    void ReplaceRecordInfo(BYTE* old, BYTE* record) override;
    void InitData() override;
    BYTE* FindRecord(const CICVariant* value) override;
    bool TakeEntriesFrom(CICDataIndex& other) override;
    bool CopyEntriesOf(const CICDataIndex& other, const std::vector<BYTE*>& records) override;
    // Walks the entries; no visible effect.
    void TraceIndex() const;

protected:
    void Expect(size_t count) override;

private:
    // Open addressing, linear probing, at most half full. A cell is a byte
    // of the key's hash (0: free) in one table and the entry's number in a
    // second: a name not in the index, as every new object's name is when
    // it is looked up, is mostly answered from the small byte table, not
    // from a cell far from the cache. An entry, kept in order of insertion,
    // holds the record, the hash and a short key's text (a longer key sits
    // in a list beside), so a name the rows just made is found on hot lines.
    static constexpr int kInlineChars = 9;
    static constexpr quint16 kLongKey = 0xFFFF;
    struct Entry
    {
        BYTE* record = nullptr;
        quint32 hash = 0;
        quint16 length = 0;       // kLongKey: the key is in m_longKeys
        char16_t text[kInlineChars] = {};

        quint32 LongKey() const;
        void SetLongKey(quint32 at);
    };
    static_assert(sizeof(Entry) == 32, "two entries a cache line");
    struct LongKey
    {
        QString key;
        quint32 entry = 0;
    };

    // The hash byte of a filled cell: never 0.
    static quint8 TagOf(quint32 hash) { return quint8(0x80 | (hash >> 25)); }
    bool IsFree(size_t cell) const { return m_tags[cell] == 0; }
    bool Holds(size_t cell, QStringView key, quint32 hash) const;
    size_t Probe(QStringView key, quint32 hash) const;
    // The cell pointing at the entry (which is in the table).
    size_t CellOf(quint32 entry) const;
    void Place(quint32 entry);
    void InsertKey(BYTE* record, QStringView key);
    void Grow();
    // The last entry takes the removed one's place.
    void DropEntry(quint32 at);
    void Clear();

    std::vector<quint8> m_tags;    // empty, or a power of two long
    std::vector<quint32> m_cells;  // as long; the entry of a filled cell
    std::vector<Entry> m_entries;
    std::vector<LongKey> m_longKeys;
};
