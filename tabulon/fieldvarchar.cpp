#include "tabulon/fieldvarchar.h"

#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/storedcounts.h"
#include "platform/strings.h"
#include "tabulon/dataset.h"
#include "tabulon/variant.h"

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

tabulon::TextPools* CICFieldVarChar::Pools() const
{
    return m_pDataSet != nullptr ? m_pDataSet->GetTextPools() : nullptr;
}

char16_t* CICFieldVarChar::Buffer(BYTE* record) const
{
    return Peek<char16_t*>(GetPData(record));
}

void CICFieldVarChar::SetBuffer(BYTE* record, char16_t* buffer) const
{
    Poke<char16_t*>(GetPData(record), buffer);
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
        const qsizetype units = tabulon::TextLength(text);
        if (*info & FIELD_UNICODE) {
            ar << int32_t((units + 1) * 2);
            ar.Write(text, unsigned((units + 1) * 2));
            return;
        }
        char local[256];
        std::unique_ptr<char[]> large;
        char* bytes = local;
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
    if (char16_t* old = Buffer(rec)) {
        SetBuffer(rec, nullptr);
        tabulon::FreeText(old);
    }
    ar.ReadExact(info, 1);
    if (!(*info & FIELD_NOT_NULL))
        return;
    int32_t length = 0;
    ar.ReadExact(&length, sizeof length);
    if (length < 0)
        kv::CheckStoredCount(ar, length, 1);
    if (*info & FIELD_UNICODE) {
        // Read straight into the value's buffer; the text ends at its first
        // zero unit (an odd last byte is no unit).
        kv::CheckStoredCount(ar, length, 1);
        const qsizetype units = length / 2;
        std::unique_ptr<char16_t, void (*)(char16_t*)> text(tabulon::NewTextUnits(units, Pools()), tabulon::FreeText);
        ar.ReadExact(text.get(), unsigned(units * 2));
        if (length % 2 != 0) {
            char odd;
            ar.ReadExact(&odd, 1);
        }
        text.get()[units] = 0;
        SetBuffer(rec, text.release());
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
    char16_t* text = tabulon::NewTextUnits(length, Pools());
    kv::FromCp1251(bytes, length, text);
    text[length] = 0;
    SetBuffer(rec, text);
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
    return GetAsString(rec).startsWith(QLatin1Char('T')) ? 1 : 0;
}

void CICFieldVarChar::SetAsDouble(double value)
{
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
    char16_t* buffer = Buffer(rec);
    if (value.isEmpty()) {
        if (buffer != nullptr) {
            FreePointer(rec);
            Clear();
        }
        return;
    }
    const size_t bytes = size_t(value.size()) * sizeof(char16_t);
    if (buffer != nullptr && value.size() < tabulon::TextLength(buffer)) {
        // The text may be this buffer's own.
        std::memmove(buffer, value.utf16(), bytes);
        buffer[value.size()] = 0;
    } else {
        char16_t* fresh = tabulon::NewTextUnits(value.size(), Pools());
        std::memcpy(fresh, value.utf16(), bytes);
        fresh[value.size()] = 0;
        SetBuffer(rec, fresh);
        tabulon::FreeText(buffer);
    }
    SetPresent(rec, true);
}

void CICFieldVarChar::PutText(BYTE* record, QStringView text)
{
    char16_t* old = Buffer(record);
    if (text.isEmpty()) {
        if (old != nullptr) {
            SetBuffer(record, nullptr);
            tabulon::FreeText(old);
            SetPresent(record, false);
        }
        return;
    }
    char16_t* buffer = tabulon::NewTextUnits(text.size(), Pools());
    std::memcpy(buffer, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    buffer[text.size()] = 0;
    SetBuffer(record, buffer);
    tabulon::FreeText(old);
    SetPresent(record, true);
}

QString CICFieldVarChar::GetAsString(BYTE* record) const
{
    return tabulon::ReadText(Buffer(Rec(record)));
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
    // A variable text points at its units: they are taken as they stand.
    if (value != nullptr && value->m_nType == ftVarChar && value->m_value.p != nullptr) {
        const auto* units = static_cast<const char16_t*>(value->m_value.p);
        SetText(QStringView(units, tabulon::TextLength(units)));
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

void CICFieldVarChar::DuplicatePData(BYTE* buffer)
{
    char16_t* text = Buffer(CurRec());
    SetBuffer(buffer, text != nullptr ? tabulon::NewText(tabulon::ReadText(text), Pools()) : nullptr);
}

int CICFieldVarChar::GetDataSize() const
{
    return m_nSize;
}

void CICFieldVarChar::FreePointer(BYTE* record)
{
    BYTE* rec = Rec(record);
    tabulon::FreeText(Buffer(rec));
    SetBuffer(rec, nullptr);
}

void CICFieldVarChar::PrefetchPointer(BYTE* record) const
{
    // Freeing reads the pool in front of the text and links the text in.
    if (const char16_t* text = Buffer(record))
        __builtin_prefetch(reinterpret_cast<const BYTE*>(text) - CICBlockPool::kHeader, 1);
}

void CICFieldVarChar::SetSize(int)
{
}

int CICFieldVarChar::GetArchiveSize(int) const
{
    return 4;
}

int CICFieldVarChar::GetLeastArchiveBytes() const
{
    return m_nInfoSize;
}
