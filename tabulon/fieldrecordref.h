#pragma once
// Reference to a record of a data set (often the owner itself, as for the
// folder field): the record pointer, then the referenced record's row as
// last refreshed. Archives store the row alone and keep the 32-bit size.

#include "tabulon/fieldrawdata.h"

class CICFieldRecordRef : public CICFieldRawData
{
    KV_DECLARE_DYNCREATE(CICFieldRecordRef)
public:
    CICFieldRecordRef();
    explicit CICFieldRecordRef(const QString& name);
    CICFieldRecordRef(CICDataSet* owner, const QString& name);
    CICFieldRecordRef(const CICFieldRecordRef& other) = default;

    void Serialize(CArchive& ar) override;
    void CopyData(CICField* source) override;
    void SetAsPointer(void* pointer) override;
    void* GetAsPointer(BYTE* record) const override;
    void SetAsVariant(const CICVariant* value) override;
    void GetAsVariant(CICVariant* value, BYTE* record) const override;
    int IsEqualTo(const CICVariant* value) const override;
    int Compare(BYTE* a, BYTE* b, CICField* other) const override;
    void SetSize(int size) override;
    int GetArchiveSize(int unicode) const override;
    int GetLeastArchiveBytes() const override;

    // The stored row part of the record at a row.
    int GetRefRowRecord(int row) const;
    // Stored row part of the record at a row := the referenced record's row.
    void UpdateRecordRefRow(int row);
    // Pointer of the record at a row := the referenced data set's record at
    // the stored row part.
    void UpdateRecordRefRecord(int row);

    BYTE* GetRefRecord(BYTE* record) const;
    void SetRefDataSet(CICDataSet* dataSet) { m_pRefDataSet = dataSet; }
    CICDataSet* GetRefDataSet() const { return m_pRefDataSet; }

protected:
    CICDataSet* m_pRefDataSet = nullptr;
};
