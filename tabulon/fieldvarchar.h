#pragma once
// Text column of any length: the record holds a pointer to a NUL-terminated
// UTF-16 buffer that the record owns (null when there is none); short ones
// come from the data set's text pools. A field given room for short texts
// keeps those in the record itself, so that reading one touches no other
// block: the first data byte is then a mark no pointer has (pointers are
// 8-aligned) and the units follow. Only the memory differs: stored files
// are the same either way.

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
    QStringView GetTextView(BYTE* record, QString& spare) const override;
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
    void OwnCopiedValue(BYTE* record) override;
    void SetSize(int size) override;
    int GetArchiveSize(int unicode) const override;
    // The text written into record as SetAsString writes it into the
    // current one (an empty text leaves the value null), with no current
    // record, hook or message: for records being made.
    void PutText(BYTE* record, QStringView text);
    // Room in every record for a text of up to units - 1 characters (and its
    // terminator); longer ones go to a buffer of their own. Set before the
    // field joins a data set: it makes the records larger.
    void SetInlineUnits(int units);
    int GetInlineUnits() const { return m_nSize > kPointerBytes ? (m_nSize - kTagBytes) / 2 : 0; }

private:
    static constexpr int kPointerBytes = int(sizeof(char16_t*));
    // The mark and at most one byte more to put the units at an even offset.
    static constexpr int kTagBytes = 2;
    static constexpr BYTE kInlineMark = 1;

    void SetText(QStringView value);
    // The text written into record (an empty text leaves it null).
    void StoreText(BYTE* record, QStringView value);
    tabulon::TextPools* Pools() const;
    // The record's text, inline or not (null when none).
    char16_t* Buffer(BYTE* record) const;
    // The buffer the record owns (null when none or inline).
    char16_t* OwnedBuffer(BYTE* record) const;
    void SetBuffer(BYTE* record, char16_t* buffer) const;
    // Where the record keeps an inline text: the first even offset after
    // the mark, counted from the record's start, so that a copy of the
    // record at any address reads the same.
    char16_t* InlineUnits(BYTE* record) const;
    bool IsInline(const BYTE* data) const { return m_nSize > kPointerBytes && *data == kInlineMark; }
    // Marks the record's text as inline and returns its room, units long.
    char16_t* MakeInline(BYTE* record) const;
    // Room for length units and a terminator: inline when it fits, else a
    // fresh buffer the record now owns. The record's previous text must be
    // freed already.
    char16_t* NewUnits(BYTE* record, qsizetype length) const;
};
