/*
 * Holds text of varying length either in a separately allocated buffer, whose pointer sits in the
 * record, or inline in the record behind a mark byte when it is short enough. Buffer finds the
 * units in both forms, while OwnedBuffer answers only for an allocated text, the one kind that
 * must be freed. Setters arrive in StoreText, which picks the form and copes with a source that is
 * the record's own text. Byte copies of a record share the buffer until OwnCopiedValue separates
 * them.
 */
#include "tabulon/fieldvarchar.h"

#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/storedcounts.h"
#include "platform/strings.h"
#include "tabulon/dataset.h"
#include "tabulon/variant.h"

#include <algorithm>
#include <cstring>
#include <memory>

using tabulon::Peek;
using tabulon::Poke;

KV_IMPLEMENT_DYNCREATE(CICFieldVarChar, CICField)

CICFieldVarChar::CICFieldVarChar()
    : CICField(ftVarChar)
{
    m_nSize = int(sizeof(char16_t*));
}

CICFieldVarChar::CICFieldVarChar(const QString& name)
    : CICField(name, ftVarChar)
{
    m_nSize = int(sizeof(char16_t*));
}

CICFieldVarChar::CICFieldVarChar(CICDataSet* owner, const QString& name)
    : CICField(owner, name, ftVarChar)
{
    m_nSize = int(sizeof(char16_t*));
}

// A field without a data set has no pools, and null is then passed on to the allocation call.
tabulon::TextPools* CICFieldVarChar::Pools() const
{
    return m_pDataSet != nullptr ? m_pDataSet->GetTextPools() : nullptr;
}

// The units start after the mark byte, moved up to an even offset from the record start. With data
// offset 12 and info size 1 the sum is 14 and stays; with data offset 13 it is 15 and becomes 16.
char16_t* CICFieldVarChar::InlineUnits(BYTE* record) const
{
    const int offset = m_nDataOffset + m_nInfoSize + 1;
    return reinterpret_cast<char16_t*>(Rec(record) + offset + (offset & 1));
}

char16_t* CICFieldVarChar::Buffer(BYTE* record) const
{
    BYTE* data = GetPData(record);
    if (IsInline(data))
        return InlineUnits(record);
    return Peek<char16_t*>(data);
}

// Returns null for an inline text, so the result can go to FreeText without a further check of the
// form.
char16_t* CICFieldVarChar::OwnedBuffer(BYTE* record) const
{
    BYTE* data = GetPData(record);
    return IsInline(data) ? nullptr : Peek<char16_t*>(data);
}

void CICFieldVarChar::SetBuffer(BYTE* record, char16_t* buffer) const
{
    Poke<char16_t*>(GetPData(record), buffer);
}

// The mark overwrites the first byte of the pointer, so an allocated buffer has to be fetched
// beforehand or it can no longer be freed.
char16_t* CICFieldVarChar::MakeInline(BYTE* record) const
{
    *GetPData(record) = kInlineMark;
    return InlineUnits(record);
}

// Gives room for length units plus terminator and switches the record to the matching form. The
// old buffer is not freed, the terminator is not written and the present flag is not set; those
// are the caller's part.
char16_t* CICFieldVarChar::NewUnits(BYTE* record, qsizetype length) const
{
    // Strictly less, to leave a unit for the terminator: with 16 inline units, 15 characters fit
    // and 16 need an allocated buffer.
    if (length < GetInlineUnits())
        return MakeInline(record);
    char16_t* buffer = tabulon::NewTextUnits(length, Pools());
    SetBuffer(record, buffer);
    return buffer;
}

void CICFieldVarChar::SetInlineUnits(int units)
{
    // Any inline size is at least one byte above the pointer size, so the record can still hold a
    // pointer when a text is too long. Zero or less selects the pointer form alone. The call
    // changes the value size and so belongs before records are laid out.
    m_nSize = units > 0 ? std::max(kTagBytes + 2 * units, kPointerBytes + 1) : kPointerBytes;
}

void CICFieldVarChar::Serialize(CArchive& ar)
{
    BYTE* rec = CurRec();
    BYTE* info = GetInfoPtr(rec);
    if (ar.IsStoring()) {
        ar << *info;
        if (!(*info & FIELD_NOT_NULL))
            return;
        // Straight from the record's buffer, terminator included.
        static constexpr char16_t kNoText[1] = {0};
        const char16_t* text = Buffer(rec);
        if (text == nullptr)
            text = kNoText;
        // The stored count is in bytes and includes the terminator: "abc" gives 8 in the Unicode
        // form and 4 in the single-byte form.
        const qsizetype units = tabulon::TextLength(text);
        if (*info & FIELD_UNICODE) {
            ar << int32_t((units + 1) * 2);
            ar.Write(text, unsigned((units + 1) * 2));
            return;
        }
        char local[256];
        std::unique_ptr<char[]> large;
        char* bytes = local;
        // The terminator needs a byte as well, so 255 units still fit the stack array and 256 go
        // to the heap.
        if (size_t(units) >= sizeof local) {
            large.reset(new char[size_t(units) + 1]);
            bytes = large.get();
        }
        const qsizetype n = kv::ToCp1251(text, units, bytes);
        bytes[n] = 0;
        ar << int32_t(n + 1);
        ar.Write(bytes, unsigned(n + 1));
        return;
    }
    // The record's own text goes first (a fresh record has none).
    if (char16_t* old = OwnedBuffer(rec))
        tabulon::FreeText(old);
    // Removes an inline mark as well as a freed pointer. If a later read throws, the record holds
    // a null pointer and not a dangling one.
    SetBuffer(rec, nullptr);
    ar.ReadExact(info, 1);
    if (!(*info & FIELD_NOT_NULL))
        return;
    int32_t length = 0;
    ar.ReadExact(&length, sizeof length);
    // A negative count has to be caught before the casts to size_t below, where it would become
    // huge.
    if (length < 0)
        kv::CheckStoredCount(ar, length, 1);
    if (*info & FIELD_UNICODE) {
        // Read straight into the value's buffer; the text ends at its first
        // zero unit (an odd last byte is no unit).
        kv::CheckStoredCount(ar, length, 1);
        // The count includes the stored terminator, so "abc" arrives as 8 bytes and 4 units. A
        // count of 7 gives 3 units and one extra byte, which is read and dropped to keep the
        // archive position right.
        const qsizetype units = length / 2;
        // Made empty first: a read that fails leaves a text to free or
        // read, not a half-made one.
        char16_t* text = NewUnits(rec, units);
        text[0] = 0;
        text[units] = 0;
        ar.ReadExact(text, unsigned(units * 2));
        if (length % 2 != 0) {
            char odd;
            ar.ReadExact(&odd, 1);
        }
        text[units] = 0;
        return;
    }
    // Short texts are read on the stack; a long one is checked against the
    // bytes left before its buffer is made.
    char local[256];
    std::unique_ptr<char[]> large;
    char* bytes = local;
    if (size_t(length) > sizeof local) {
        kv::CheckStoredCount(ar, length, 1);
        large.reset(new char[size_t(length)]);
        bytes = large.get();
    }
    ar.ReadExact(bytes, unsigned(length));
    // Every byte decoded: the text ends at the first zero byte as stored.
    char16_t* text = NewUnits(rec, length);
    kv::FromCp1251(bytes, length, text);
    text[length] = 0;
}

void CICFieldVarChar::SetAsBoolean(int value)
{
    SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
}

int CICFieldVarChar::GetAsBoolean(BYTE* record) const
{
    BYTE* rec = Rec(record);
    if (GetIsNull(rec))
        return 1;
    // Only a leading capital T counts as true, so "True" gives 1 and "true" gives 0. Null gives 1,
    // as in CICFieldInt.
    return GetAsString(rec).startsWith(QLatin1Char('T')) ? 1 : 0;
}

void CICFieldVarChar::SetAsDouble(double value)
{
    // Six decimals are written, so 2.5 becomes "2.500000" and smaller digits are lost.
    SetAsString(kv::Sprintf(QStringLiteral("%lf"), value));
}

double CICFieldVarChar::GetAsDouble(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? 0.0 : tabulon::LeadingDouble(GetAsString(rec));
}

void CICFieldVarChar::SetAsInteger(int value)
{
    SetAsString(kv::Sprintf(QStringLiteral("%ld"), value));
}

int CICFieldVarChar::GetAsInteger(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? 0 : tabulon::LeadingInt(GetAsString(rec));
}

void CICFieldVarChar::SetAsString(const QString& value)
{
    SetText(value);
}

void CICFieldVarChar::SetText(QStringView value)
{
    BYTE* rec = CurRec();
    if (value.isEmpty()) {
        // An empty text is stored as null. If the record has no text to begin with, nothing is
        // changed.
        if (Buffer(rec) != nullptr) {
            FreePointer(rec);
            Clear();
        }
        return;
    }
    StoreText(rec, value);
}

// The counterpart of SetText for a given record: it clears the present flag directly, because
// Clear takes no record and would act on the current one.
void CICFieldVarChar::PutText(BYTE* record, QStringView text)
{
    if (text.isEmpty()) {
        if (Buffer(record) != nullptr) {
            FreePointer(record);
            SetPresent(record, false);
        }
        return;
    }
    StoreText(record, text);
}

void CICFieldVarChar::StoreText(BYTE* rec, QStringView value)
{
    // The text may be the record's own: moved, not copied, and the old
    // buffer freed last.
    const size_t bytes = size_t(value.size()) * sizeof(char16_t);
    // Fetched before anything is written, because the inline units and the mark can overwrite the
    // pointer's bytes.
    char16_t* owned = OwnedBuffer(rec);
    if (value.size() < GetInlineUnits()) {
        char16_t* units = InlineUnits(rec);
        // The source may be part of these same inline units, hence memmove. The buffer is freed
        // only after the copy, as the source may lie in it instead.
        std::memmove(units, value.utf16(), bytes);
        units[value.size()] = 0;
        MakeInline(rec);
        tabulon::FreeText(owned);
    } else if (owned != nullptr && value.size() < tabulon::TextLength(owned)) {
        std::memmove(owned, value.utf16(), bytes);
        owned[value.size()] = 0;
    } else {
        char16_t* fresh = tabulon::NewTextUnits(value.size(), Pools());
        std::memcpy(fresh, value.utf16(), bytes);
        fresh[value.size()] = 0;
        // The pointer is replaced after the copy, since the source may be an inline text that
        // these bytes belong to.
        SetBuffer(rec, fresh);
        tabulon::FreeText(owned);
    }
    SetPresent(rec, true);
}

QString CICFieldVarChar::GetAsString(BYTE* record) const
{
    return tabulon::ReadText(Buffer(Rec(record)));
}

// Avoids a copy by pointing into the record's text, so the view ends with the next change to that
// text. Units at an odd address cannot be read as char16_t; they are copied into spare, which must
// then outlive the view.
QStringView CICFieldVarChar::GetTextView(BYTE* record, QString& spare) const
{
    const char16_t* text = Buffer(Rec(record));
    if (reinterpret_cast<uintptr_t>(text) % alignof(char16_t) != 0) {
        spare = tabulon::ReadText(text);
        return spare;
    }
    return QStringView(text, tabulon::TextLength(text));
}

void CICFieldVarChar::SetAsPointer(void* pointer)
{
    SetAsString(tabulon::ReadText(pointer));
}

void* CICFieldVarChar::GetAsPointer(BYTE* record) const
{
    return Buffer(Rec(record));
}

void CICFieldVarChar::SetAsVariant(const CICVariant* value)
{
    // A variable text points at its units: they are taken as they stand,
    // within the length a fixed field gives them; units at an odd address
    // (inside a record) are copied out first.
    if (value != nullptr && value->m_nType == ftVarChar && value->m_value.p != nullptr
        && reinterpret_cast<uintptr_t>(value->m_value.p) % alignof(char16_t) == 0) {
        const auto* units = static_cast<const char16_t*>(value->m_value.p);
        SetText(QStringView(units, tabulon::TextLength(units, value->GetMaxChars())));
        return;
    }
    SetAsString(value != nullptr ? value->GetText() : QString());
}

void CICFieldVarChar::GetAsVariant(CICVariant* value, BYTE* record) const
{
    BYTE* rec = Rec(record);
    value->m_nType = ftVarChar;
    value->m_nLength = 0;
    value->m_bNull = GetIsNull(rec);
    // Lends the units without copying them; the variant must not be used after the record's text
    // changes or is freed.
    value->m_value.p = value->m_bNull ? nullptr : Buffer(rec);
}

int CICFieldVarChar::IsEqualTo(const CICVariant* value) const
{
    return GetAsString(nullptr) == value->GetText() ? 1 : 0;
}

int CICFieldVarChar::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    const CICField* fb = other != nullptr ? other : this;
    return tabulon::CompareOrdinal(GetAsString(a), fb->GetAsString(b));
}

// Writes an independent copy of the current value into a buffer laid out like a record. The info
// byte is not copied, and a pointer already in the buffer is overwritten without being freed.
void CICFieldVarChar::DuplicatePData(BYTE* buffer)
{
    BYTE* rec = CurRec();
    if (IsInline(GetPData(rec))) {
        // An inline value holds no pointer, so its bytes are already a full copy.
        std::memcpy(GetPData(buffer), GetPData(rec), size_t(m_nSize));
        return;
    }
    char16_t* text = Buffer(rec);
    char16_t* copy = nullptr;
    if (text != nullptr) {
        const qsizetype n = tabulon::TextLength(text);
        copy = tabulon::NewTextUnits(n, Pools());
        // One unit more than the length, to take the terminator along.
        std::memcpy(copy, text, size_t(n + 1) * sizeof(char16_t));
    }
    SetBuffer(buffer, copy);
}

int CICFieldVarChar::GetDataSize() const
{
    return m_nSize;
}

void CICFieldVarChar::OwnCopiedValue(BYTE* record)
{
    BYTE* data = GetPData(record);
    if (IsInline(data))
        return;
    const char16_t* text = Peek<char16_t*>(data);
    // The pointer still belongs to the record the bytes came from. It is dropped before
    // allocating, so a failure cannot leave two records freeing one buffer; the source text stays
    // readable through the local variable.
    SetBuffer(record, nullptr);
    if (!(*GetInfoPtr(record) & FIELD_NOT_NULL))
        return;
    // A present value gets a buffer, an empty one too, as a load gives it.
    const qsizetype units = text != nullptr ? tabulon::TextLength(text) : 0;
    char16_t* copy = NewUnits(record, units);
    if (units > 0)
        std::memcpy(copy, text, size_t(units) * sizeof(char16_t));
    copy[units] = 0;
}

// Frees an allocated text and resets either form to a null pointer. The present flag stays as it
// was, which is why SetText and PutText clear it afterwards.
void CICFieldVarChar::FreePointer(BYTE* record)
{
    BYTE* rec = Rec(record);
    tabulon::FreeText(OwnedBuffer(rec));
    SetBuffer(rec, nullptr);
}

void CICFieldVarChar::PrefetchPointer(BYTE* record) const
{
    // Freeing reads the pool in front of the text and links the text in.
    if (const char16_t* text = OwnedBuffer(record))
        __builtin_prefetch(reinterpret_cast<const BYTE*>(text) - CICBlockPool::kHeader, 1);
}

// Ignored: the size follows from the pointer, or from SetInlineUnits, and not from a text length.
void CICFieldVarChar::SetSize(int)
{
}

int CICFieldVarChar::GetArchiveSize(int) const
{
    return 4;
}

int CICFieldVarChar::GetLeastArchiveBytes() const
{
    // A null text is archived as its info byte alone, so no more than that can be counted on per
    // record.
    return m_nInfoSize;
}
