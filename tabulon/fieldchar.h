#pragma once
// Fixed-size text column: NUL-terminated UTF-16 held in the record, at most
// size/2 - 1 characters (longer texts are cut). SetSize before the field is
// added to a data set.

#include "tabulon/field.h"

class CICFieldChar : public CICField
{
    KV_DECLARE_DYNCREATE(CICFieldChar)
public:
    CICFieldChar();
    explicit CICFieldChar(const QString& name);
    CICFieldChar(CICDataSet* owner, const QString& name);
    CICFieldChar(const CICFieldChar& other) = default;

    void Serialize(CArchive& ar) override;
    void SetAsBoolean(int value) override;
    int GetAsBoolean(BYTE* record) const override;
    void SetAsDouble(double value) override;
    double GetAsDouble(BYTE* record) const override;
    void SetAsInteger(int value) override;
    int GetAsInteger(BYTE* record) const override;
    void SetAsString(const QString& value) override;
    QString GetAsString(BYTE* record) const override;
    QStringView GetTextView(BYTE* record, QString& spare) const override;
    void SetAsVariant(const CICVariant* value) override;
    void GetAsVariant(CICVariant* value, BYTE* record) const override;
    int IsEqualTo(const CICVariant* value) const override;
    int Compare(BYTE* a, BYTE* b, CICField* other) const override;
    int GetDataSize() const override;
    int GetLeastArchiveBytes() const override;
    void SetSize(int size) override;
    int GetArchiveSize(int unicode) const override;

    // Characters the field holds: size/2 - 1.
    int GetCapacity() const { return m_nSize / 2 - 1; }

private:
    QString Text(BYTE* record) const;
    void WriteInPlace(BYTE* record, const QString& value) const;
};
