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
    virtual void InitData();
    virtual BYTE* FindRecord(const CICVariant* value);
    // Takes the entries of an index of the same kind (other is left
    // empty): for records that moved to this index's set as they were.
    // False when the kinds differ; nothing changes then.
    virtual bool TakeEntriesFrom(CICDataIndex& other);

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

private:
    QHash<int, BYTE*> m_map;
};

class CICDataIndexString : public CICDataIndex
{
    KV_DECLARE_DYNCREATE(CICDataIndexString)
public:
    void InsertRecordInfo(BYTE* record) override;
    void DeleteRecordInfo(BYTE* record) override;
    void InitData() override;
    BYTE* FindRecord(const CICVariant* value) override;
    bool TakeEntriesFrom(CICDataIndex& other) override;
    // Walks the entries; no visible effect.
    void TraceIndex() const;

protected:
    void Expect(size_t count) override;

private:
    // Open addressing, linear probing, at most half full. Every look at a
    // node-based hash went through three scattered blocks (bucket, node,
    // key text); here the hash sits in the slot and the key is compared
    // only when it matches. Emptying keeps the room for the next run.
    struct Slot
    {
        size_t hash = 0;
        BYTE* record = nullptr;   // null: empty
        QString key;
    };
    size_t Probe(const QString& key, size_t hash) const;
    void Grow();

    std::vector<Slot> m_slots;   // empty, or a power of two long
    size_t m_nCount = 0;
};
