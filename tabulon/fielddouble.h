/*
 * Declares a column type for doubles behind the CICField interface, with conversions to and from
 * boolean, integer, string and variant. Getters are passed the record to read, while setters
 * receive just the new value. The display flag sits in the field object, so it applies to the
 * column as a whole and not to single records.
 */
#pragma once
// 64-bit floating-point column.

#include "tabulon/field.h"

class CICFieldDouble : public CICField
{
    KV_DECLARE_DYNCREATE(CICFieldDouble)
public:
    CICFieldDouble();
    explicit CICFieldDouble(const QString& name);
    CICFieldDouble(CICDataSet* owner, const QString& name);
    // Memberwise, so m_bShowSmallValues goes along with the copy.
    CICFieldDouble(const CICFieldDouble& other) = default;

    void Serialize(CArchive& ar) override;
    void CopyData(CICField* source) override;
    void SetAsBoolean(int value) override;
    int GetAsBoolean(BYTE* record) const override;
    void SetAsDouble(double value) override;
    double GetAsDouble(BYTE* record) const override;
    void SetAsInteger(int value) override;
    int GetAsInteger(BYTE* record) const override;
    void SetAsString(const QString& value) override;
    QString GetAsString(BYTE* record) const override;
    void SetAsVariant(const CICVariant* value) override;
    void GetAsVariant(CICVariant* value, BYTE* record) const override;
    int IsEqualTo(const CICVariant* value) const override;
    int Compare(BYTE* a, BYTE* b, CICField* other) const override;
    int GetDataSize() const override;
    int GetLeastArchiveBytes() const override;

    // Show magnitudes below 0.00001 in exponent form.
    int m_bShowSmallValues = 0;

private:
    void Store(double value);
    double Value(BYTE* record) const;
};
