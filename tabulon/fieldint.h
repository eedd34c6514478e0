/*
 * Declares a 32-bit integer column whose typed setters and getters meet in two private helpers,
 * one for writing and one for reading. Callers use the CICField interface and choose the record
 * only when reading.
 */
#pragma once
// 32-bit signed integer column.

#include "tabulon/field.h"

class CICFieldInt : public CICField
{
    KV_DECLARE_DYNCREATE(CICFieldInt)
public:
    CICFieldInt();
    explicit CICFieldInt(const QString& name);
    CICFieldInt(CICDataSet* owner, const QString& name);
    CICFieldInt(const CICFieldInt& other) = default;

    void Serialize(CArchive& ar) override;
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

private:
    // Takes no record: the write goes to the current one and makes it non-null.
    void Store(int value);
    // Gives 0 for a null record, so callers that must tell null from 0 check GetIsNull themselves.
    int Value(BYTE* record) const;
};
