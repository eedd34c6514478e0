#pragma once
// Object column: the record holds a pointer to a CICDataObject it owns.

#include "tabulon/field.h"

class CICDataObject;

class CICFieldPClass : public CICField
{
    KV_DECLARE_DYNCREATE(CICFieldPClass)
public:
    CICFieldPClass();
    explicit CICFieldPClass(const QString& name);
    CICFieldPClass(CICDataSet* owner, const QString& name);
    CICFieldPClass(const CICFieldPClass& other) = default;

    void Serialize(CArchive& ar) override;
    void CopyData(CICField* source) override;
    // Deletes the object the current record owns and takes ownership of the
    // given CICDataObject.
    void SetAsPointer(void* pointer) override;
    void* GetAsPointer(BYTE* record) const override;
    void SetAsVariant(const CICVariant* value) override;
    void GetAsVariant(CICVariant* value, BYTE* record) const override;
    int IsEqualTo(const CICVariant* value) const override;
    int Compare(BYTE* a, BYTE* b, CICField* other) const override;
    void DuplicatePData(BYTE* buffer) override;
    int GetDataSize() const override;
    void FreePointer(BYTE* record) override;
    void PrefetchPointer(BYTE* record) const override;
    bool OwnsValues() const override { return true; }
    void OwnCopiedValue(BYTE* record) override;
    int GetArchiveSize(int unicode) const override;

    CICDataObject* GetObject(BYTE* record) const;
    // The object record owns, given to the caller; the record keeps none.
    CICDataObject* TakeObject(BYTE* record);
    void SetFieldRuntimeClass(const CRuntimeClass* cls) { m_pFieldRuntimeClass = cls; }
    const CRuntimeClass* GetFieldRuntimeClass() const { return m_pFieldRuntimeClass; }

protected:
    const CRuntimeClass* m_pFieldRuntimeClass = nullptr;

private:
    void SetObject(BYTE* record, CICDataObject* object) const;
};
