/*
 * Manages records that each own a heap object through a raw pointer held in the record bytes.
 * SetAsPointer takes ownership, while GetAsPointer and GetAsVariant lend the pointer and
 * SetAsVariant stores a duplicate. When record bytes are copied, two records share one pointer
 * until OwnCopiedValue gives the copy its own object. FreePointer deletes the object and
 * TakeObject hands it out; both leave a null pointer behind, so nothing is deleted twice.
 */
#include "tabulon/fieldpclass.h"

#include "platform/archive.h"
#include "tabulon/dataobject.h"
#include "tabulon/dataset.h"
#include "tabulon/variant.h"

using tabulon::Peek;
using tabulon::Poke;

KV_IMPLEMENT_DYNCREATE(CICFieldPClass, CICField)

CICFieldPClass::CICFieldPClass()
    : CICField(ftPClass)
{
    m_nSize = int(sizeof(CICDataObject*));
    m_bVisible = 0;
}

CICFieldPClass::CICFieldPClass(const QString& name)
    : CICField(name, ftPClass)
{
    m_nSize = int(sizeof(CICDataObject*));
    m_bVisible = 0;
}

CICFieldPClass::CICFieldPClass(CICDataSet* owner, const QString& name)
    : CICField(owner, name, ftPClass)
{
    m_nSize = int(sizeof(CICDataObject*));
    m_bVisible = 0;
}

CICDataObject* CICFieldPClass::GetObject(BYTE* record) const
{
    return Peek<CICDataObject*>(GetPData(record));
}

// Overwrites the pointer bytes and nothing else: the old object is not deleted and the info byte
// is not touched. Callers settle ownership of the old object before they come here.
void CICFieldPClass::SetObject(BYTE* record, CICDataObject* object) const
{
    Poke<CICDataObject*>(GetPData(record), object);
}

void CICFieldPClass::Serialize(CArchive& ar)
{
    BYTE* rec = CurRec();
    BYTE* info = GetInfoPtr(rec);
    if (ar.IsStoring()) {
        ar << *info;
        // A null value is stored as its info byte alone; the loading branch returns at the same
        // point, which keeps both sides in step.
        if (*info & FIELD_NOT_NULL)
            ar.WriteObject(GetObject(rec));
        return;
    }
    // Clearing comes before the info byte is read, because the stored flags then replace whatever
    // Clear left there.
    Clear();
    ar >> *info;
    if (!(*info & FIELD_NOT_NULL))
        return;
    bool backReference = false;
    CObject* read = ar.ReadObject(KV_RUNTIME_CLASS(CICDataObject), &backReference);
    auto* object = static_cast<CICDataObject*>(read);   // the archive checked the class
    // A back reference hands out an object that its first reader owns (a
    // record of this or another data set, or another object): this record
    // gets its own copy.
    if (object != nullptr && backReference)
        object = object->Duplicate();
    SetObject(rec, object);
}

void CICFieldPClass::CopyData(CICField* source)
{
    CICField::CopyData(source);
    // A source of another field type still passes on its general settings; the object class is
    // taken only from a field of this type.
    if (auto* other = dynamic_cast<CICFieldPClass*>(source))
        m_pFieldRuntimeClass = other->m_pFieldRuntimeClass;
}

void CICFieldPClass::SetAsPointer(void* pointer)
{
    BYTE* rec = CurRec();
    auto* object = static_cast<CICDataObject*>(pointer);
    // Setting the pointer the record already holds must not delete it, or the record would keep a
    // dangling pointer.
    if (GetObject(rec) != object) {
        delete GetObject(rec);
        SetObject(rec, object);
    }
    SetPresent(rec, true);
}

void* CICFieldPClass::GetAsPointer(BYTE* record) const
{
    return GetObject(Rec(record));
}

void CICFieldPClass::SetAsVariant(const CICVariant* value)
{
    CICDataObject* source = value != nullptr && !value->IsNull() ? value->GetObject() : nullptr;
    // The duplicate is made before the old object goes, so a variant that borrows this record's
    // own object through GetAsVariant can be assigned back.
    CICDataObject* copy = source != nullptr ? source->Duplicate() : nullptr;
    if (copy == nullptr)
        Clear();
    else
        SetAsPointer(copy);
}

void CICFieldPClass::GetAsVariant(CICVariant* value, BYTE* record) const
{
    BYTE* rec = Rec(record);
    value->m_nType = ftPClass;
    value->m_nLength = 0;
    value->m_bNull = GetIsNull(rec);
    value->m_value.p = GetObject(rec);
}

int CICFieldPClass::IsEqualTo(const CICVariant*) const
{
    return 1;
}

// Null objects sort last: null against an object gives 1, the reverse gives -1, and two nulls are
// equal. The other field has to hold CICDataObject pointers as well, since the cast from void* is
// unchecked.
int CICFieldPClass::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    const CICField* fb = other != nullptr ? other : this;
    CICDataObject* oa = GetObject(Rec(a));
    auto* ob = static_cast<CICDataObject*>(fb->GetAsPointer(b));
    if (oa == nullptr && ob == nullptr)
        return 0;
    if (oa == nullptr)
        return 1;
    if (ob == nullptr)
        return -1;
    return oa->CompareTo(ob);
}

// Puts a separate copy of the current record's object into the buffer, which is addressed like a
// record. A pointer already in the buffer is overwritten without being deleted.
void CICFieldPClass::DuplicatePData(BYTE* buffer)
{
    CICDataObject* object = GetObject(CurRec());
    SetObject(buffer, object != nullptr ? object->Duplicate() : nullptr);
}

int CICFieldPClass::GetDataSize() const
{
    return m_nSize;
}

void CICFieldPClass::OwnCopiedValue(BYTE* record)
{
    CICDataObject* object = GetObject(record);
    // The shared pointer is dropped before duplicating: should Duplicate throw, this record must
    // not be left with an object that the source record owns.
    SetObject(record, nullptr);
    if (object != nullptr)
        SetObject(record, object->Duplicate());
}

// Leaves the info byte alone, so a caller that keeps using the record has to update the present
// flag itself.
void CICFieldPClass::FreePointer(BYTE* record)
{
    BYTE* rec = Rec(record);
    delete GetObject(rec);
    SetObject(rec, nullptr);
}

CICDataObject* CICFieldPClass::TakeObject(BYTE* record)
{
    BYTE* rec = Rec(record);
    CICDataObject* object = GetObject(rec);
    SetObject(rec, nullptr);
    return object;
}

// Only a hint to the processor, asking for the lines with intent to write. It reaches from 16
// bytes before the object over three steps of 64 bytes and changes no data.
void CICFieldPClass::PrefetchPointer(BYTE* record) const
{
    // The allocator's header in front of the object, then the object's
    // first lines, where the destructors of most objects read.
    constexpr size_t kLine = 64;
    if (const CICDataObject* object = GetObject(record)) {
        const auto* bytes = reinterpret_cast<const BYTE*>(object) - 16;
        for (size_t i = 0; i < 3; ++i)
            __builtin_prefetch(bytes + i * kLine, 1);
    }
}

int CICFieldPClass::GetArchiveSize(int) const
{
    return 4;
}
