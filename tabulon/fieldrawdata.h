/*
 * Declares a column of uninterpreted bytes with a size chosen at run time, and serves as base for
 * types that keep their own layout in those bytes. Pointers returned by GetAsPointer refer to
 * record memory and go stale when that memory moves.
 */
#pragma once
// Raw bytes held in the record; SetSize before the field is added.

#include "tabulon/field.h"

class CICFieldRawData : public CICField
{
    KV_DECLARE_DYNCREATE(CICFieldRawData)
public:
    CICFieldRawData();
    explicit CICFieldRawData(const QString& name);
    CICFieldRawData(CICDataSet* owner, const QString& name);
    CICFieldRawData(const CICFieldRawData& other) = default;

    void Serialize(CArchive& ar) override;
    void SetAsPointer(void* pointer) override;
    void* GetAsPointer(BYTE* record) const override;
    void SetAsVariant(const CICVariant* value) override;
    void GetAsVariant(CICVariant* value, BYTE* record) const override;
    int IsEqualTo(const CICVariant* value) const override;
    int Compare(BYTE* a, BYTE* b, CICField* other) const override;
    int GetDataSize() const override;
    int GetLeastArchiveBytes() const override;
    void SetSize(int size) override;

protected:
    // These protected constructors let a derived class pass its own type code to CICField.
    CICFieldRawData(eICFieldType type);
    CICFieldRawData(const QString& name, eICFieldType type);
    CICFieldRawData(CICDataSet* owner, const QString& name, eICFieldType type);
};
