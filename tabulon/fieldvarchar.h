#pragma once
// Text column of any length: the record holds a pointer to a NUL-terminated
// UTF-16 buffer that the record owns (null when there is none); short ones
// come from the data set's text pools.

#include "tabulon/field.h"

namespace tabulon {
struct TextPools;
}

class CICFieldVarChar : public CICField
{
    KV_DECLARE_DYNCREATE(CICFieldVarChar)
public:
    CICFieldVarChar();
    explicit CICFieldVarChar(const QString& name);
    CICFieldVarChar(CICDataSet* owner, const QString& name);
    CICFieldVarChar(const CICFieldVarChar& other) = default;

    void Serialize(CArchive& ar) override;
    void SetAsBoolean(int value) override;
    int GetAsBoolean(BYTE* record) const override;
    void SetAsDouble(double value) override;
    double GetAsDouble(BYTE* record) const override;
    void SetAsInteger(int value) override;
    int GetAsInteger(BYTE* record) const override;
    void SetAsString(const QString& value) override;
    QString GetAsString(BYTE* record) const override;
    void SetAsPointer(void* pointer) override;
    void* GetAsPointer(BYTE* record) const override;
    void SetAsVariant(const CICVariant* value) override;
    void GetAsVariant(CICVariant* value, BYTE* record) const override;
    int IsEqualTo(const CICVariant* value) const override;
    int Compare(BYTE* a, BYTE* b, CICField* other) const override;
    void DuplicatePData(BYTE* buffer) override;
    int GetDataSize() const override;
    int GetLeastArchiveBytes() const override;
    void FreePointer(BYTE* record) override;
    void PrefetchPointer(BYTE* record) const override;
    bool OwnsValues() const override { return true; }
    void SetSize(int size) override;
    int GetArchiveSize(int unicode) const override;
    // The text written into record as SetAsString writes it into the
    // current one (an empty text leaves the value null), with no current
    // record, hook or message: for records being made.
    void PutText(BYTE* record, QStringView text);

private:
    void SetText(QStringView value);
    tabulon::TextPools* Pools() const;
    char16_t* Buffer(BYTE* record) const;
    void SetBuffer(BYTE* record, char16_t* buffer) const;
};
