/*
 * Links a record to another record by address, with that record's row number kept beside the
 * pointer. Addresses mean nothing in an archive, so Serialize writes the row and turns it back
 * into a pointer through the referenced data set. In memory, UpdateRecordRefRow saves the row
 * while the pointer is valid, and UpdateRecordRefRecord rebuilds the pointer from it after records
 * have moved. The referenced record is not owned, so nothing here frees it.
 */
#include "tabulon/fieldrecordref.h"

#include "platform/archive.h"
#include "tabulon/dataset.h"
#include "tabulon/variant.h"

using tabulon::Peek;
using tabulon::Poke;

KV_IMPLEMENT_DYNCREATE(CICFieldRecordRef, CICFieldRawData)

namespace {
constexpr int kPointerSize = int(sizeof(BYTE*));
}

CICFieldRecordRef::CICFieldRecordRef()
    : CICFieldRawData(ftRecordRef)
{
    // The pointer comes first and the int32_t row follows at offset kPointerSize: 8 + 4 = 12 bytes
    // on a 64-bit platform.
    m_nSize = kPointerSize + 4;
}

CICFieldRecordRef::CICFieldRecordRef(const QString& name)
    : CICFieldRawData(name, ftRecordRef)
{
    m_nSize = kPointerSize + 4;
}

// References point into the owner by default. The other constructors leave the data set null, and
// then a load turns references into null until SetRefDataSet is called.
CICFieldRecordRef::CICFieldRecordRef(CICDataSet* owner, const QString& name)
    : CICFieldRawData(owner, name, ftRecordRef), m_pRefDataSet(owner)
{
    m_nSize = kPointerSize + 4;
}

BYTE* CICFieldRecordRef::GetRefRecord(BYTE* record) const
{
    return Peek<BYTE*>(GetPData(record));
}

void CICFieldRecordRef::Serialize(CArchive& ar)
{
    BYTE* rec = CurRec();
    BYTE* info = GetInfoPtr(rec);
    if (ar.IsStoring()) {
        ar << *info;
        if (*info & FIELD_NOT_NULL) {
            BYTE* ref = GetRefRecord(rec);
            // A present value with a null pointer is written as -1, which the range test on
            // loading turns into null.
            ar << int32_t(ref != nullptr ? tabulon::RecordRow(ref) : -1);
        }
        return;
    }
    Clear();
    ar >> *info;
    if (!(*info & FIELD_NOT_NULL))
        return;
    int32_t row = 0;
    ar >> row;
    // The row is resolved at once, so the referenced record must already exist when this one is
    // loaded. With 10 records, rows 0 to 9 resolve; -1 or 10 makes the value null.
    if (m_pRefDataSet != nullptr && row >= 0 && row < m_pRefDataSet->GetNumRecords())
        Poke<BYTE*>(GetPData(rec), m_pRefDataSet->GetRecordPtr(row));
    else
        SetPresent(rec, false);
}

void CICFieldRecordRef::CopyData(CICField* source)
{
    CICFieldRawData::CopyData(source);
    if (auto* other = dynamic_cast<CICFieldRecordRef*>(source))
        m_pRefDataSet = other->m_pRefDataSet;
}

void CICFieldRecordRef::SetAsPointer(void* pointer)
{
    // Only the pointer is written. The row part keeps its earlier content until UpdateRecordRefRow
    // refreshes it.
    BYTE* rec = CurRec();
    Poke<BYTE*>(GetPData(rec), static_cast<BYTE*>(pointer));
    SetPresent(rec, true);
}

void* CICFieldRecordRef::GetAsPointer(BYTE* record) const
{
    return GetRefRecord(Rec(record));
}

void CICFieldRecordRef::SetAsVariant(const CICVariant* value)
{
    if (value == nullptr || value->IsNull())
        Clear();
    else
        SetAsPointer(const_cast<void*>(value->GetPointer()));
}

void CICFieldRecordRef::GetAsVariant(CICVariant* value, BYTE* record) const
{
    BYTE* rec = Rec(record);
    value->m_nType = ftRecordRef;
    value->m_nLength = 0;
    value->m_bNull = GetIsNull(rec);
    value->m_value.p = value->m_bNull ? nullptr : GetRefRecord(rec);
}

int CICFieldRecordRef::IsEqualTo(const CICVariant* value) const
{
    // The variant points at a stored record pointer.
    const void* p = value->GetPointer();
    return p != nullptr && std::memcmp(p, GetPData(nullptr), size_t(kPointerSize)) == 0 ? 1 : 0;
}

int CICFieldRecordRef::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    const CICField* fb = other != nullptr ? other : this;
    const BYTE* ra = GetRefRecord(Rec(a));
    const auto* rb = static_cast<const BYTE*>(fb->GetAsPointer(b));
    // Orders by row and not by address, so the result does not depend on where records lie in
    // memory. A null pointer counts as row -1 and therefore sorts before row 0.
    const long long d = (long long)(ra != nullptr ? tabulon::RecordRow(ra) : -1)
        - (rb != nullptr ? tabulon::RecordRow(rb) : -1);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Ignored, because the pointer and row layout fixes the size.
void CICFieldRecordRef::SetSize(int)
{
}

int CICFieldRecordRef::GetArchiveSize(int) const
{
    return 4;
}

int CICFieldRecordRef::GetRefRowRecord(int row) const
{
    return Peek<int32_t>(GetPData(m_pDataSet->GetRecordPtr(row)) + kPointerSize);
}

// Must run while the pointer is still valid, since the row is read from the referenced record.
// Null values and null pointers keep their old row part.
void CICFieldRecordRef::UpdateRecordRefRow(int row)
{
    BYTE* rec = m_pDataSet->GetRecordPtr(row);
    BYTE* ref = GetRefRecord(rec);
    if (GetIsNull(rec) || ref == nullptr)
        return;
    Poke<int32_t>(GetPData(rec) + kPointerSize, tabulon::RecordRow(ref));
}

void CICFieldRecordRef::UpdateRecordRefRecord(int row)
{
    BYTE* rec = m_pDataSet->GetRecordPtr(row);
    if (GetIsNull(rec) || m_pRefDataSet == nullptr)
        return;
    const int refRow = GetRefRowRecord(row);
    // A stored row outside the data set leaves the pointer as it was.
    if (refRow >= 0 && refRow < m_pRefDataSet->GetNumRecords())
        Poke<BYTE*>(GetPData(rec), m_pRefDataSet->GetRecordPtr(refRow));
}

int CICFieldRecordRef::GetLeastArchiveBytes() const
{
    // A null reference is archived as its info byte alone, without a row.
    return m_nInfoSize;
}
