/*
 * Stores a fixed number of bytes directly in the record, m_nSize of them, without interpreting
 * them. Writing copies the caller's bytes in, and reading returns a pointer into the record
 * itself, or null when the value is null. Variants carry that same pointer and no length, so both
 * sides must agree on the size.
 */
#include "tabulon/fieldrawdata.h"

#include "platform/archive.h"
#include "tabulon/fieldarchive.h"
#include "tabulon/variant.h"

KV_IMPLEMENT_DYNCREATE(CICFieldRawData, CICField)

CICFieldRawData::CICFieldRawData()
    : CICField(ftRawData)
{
}

CICFieldRawData::CICFieldRawData(const QString& name)
    : CICField(name, ftRawData)
{
}

CICFieldRawData::CICFieldRawData(CICDataSet* owner, const QString& name)
    : CICField(owner, name, ftRawData)
{
}

// For derived types that bring their own type code; m_nSize is left for them to set.
CICFieldRawData::CICFieldRawData(eICFieldType type)
    : CICField(type)
{
}

CICFieldRawData::CICFieldRawData(const QString& name, eICFieldType type)
    : CICField(name, type)
{
}

CICFieldRawData::CICFieldRawData(CICDataSet* owner, const QString& name, eICFieldType type)
    : CICField(owner, name, type)
{
}

void CICFieldRawData::Serialize(CArchive& ar)
{
    tabulon::SerializeInfoAndData(ar, GetInfoPtr(nullptr), unsigned(m_nSize));
}

void CICFieldRawData::SetAsPointer(void* pointer)
{
    if (pointer == nullptr) {
        Clear();
        return;
    }
    BYTE* rec = CurRec();
    // The source must hold at least m_nSize bytes. It may overlap the record, for instance when it
    // came from GetAsPointer, hence memmove.
    std::memmove(GetPData(rec), pointer, size_t(m_nSize));
    SetPresent(rec, true);
}

void* CICFieldRawData::GetAsPointer(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? nullptr : GetPData(rec);
}

void CICFieldRawData::SetAsVariant(const CICVariant* value)
{
    if (value == nullptr || value->IsNull())
        Clear();
    else
        SetAsPointer(const_cast<void*>(value->GetPointer()));
}

void CICFieldRawData::GetAsVariant(CICVariant* value, BYTE* record) const
{
    value->m_nType = ftRawData;
    value->m_nLength = 0;
    value->m_value.p = GetAsPointer(record);
    // Null is derived from the pointer, which GetAsPointer has already set to null for a null
    // record.
    value->m_bNull = value->m_value.p == nullptr ? 1 : 0;
}

int CICFieldRawData::IsEqualTo(const CICVariant* value) const
{
    const void* p = value->GetPointer();
    return p != nullptr && std::memcmp(p, GetPData(nullptr), size_t(m_nSize)) == 0 ? 1 : 0;
}

int CICFieldRawData::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    // A null value reads as zero bytes.
    const CICField* fb = other != nullptr ? other : this;
    const BYTE* pa = static_cast<const BYTE*>(GetAsPointer(a));
    const BYTE* pb = static_cast<const BYTE*>(fb->GetAsPointer(b));
    // Only the common length is compared: fields of 4 and 8 bytes with the same first 4 bytes
    // count as equal. Bytes are unsigned, so 0x80 sorts above 0x7F.
    const int n = qMin(m_nSize, fb->GetDataSize());
    for (int i = 0; i < n; ++i) {
        const BYTE ca = pa != nullptr ? pa[i] : 0;
        const BYTE cb = pb != nullptr ? pb[i] : 0;
        if (ca != cb)
            return ca > cb ? 1 : -1;
    }
    return 0;
}

int CICFieldRawData::GetDataSize() const
{
    return m_nSize;
}

void CICFieldRawData::SetSize(int size)
{
    // A negative size becomes 0, since m_nSize is later cast to size_t for copying and comparing.
    m_nSize = qMax(0, size);
}

int CICFieldRawData::GetLeastArchiveBytes() const
{
    return m_nInfoSize + m_nSize;
}
