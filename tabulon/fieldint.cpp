/*
 * Keeps an int32_t inside the record and converts it to and from the other value types. Typed
 * setters end in Store, which writes the current record and marks it present, while an empty
 * string or a null variant ends in Clear. Value is the matching read path and turns null into 0.
 * The size of 4 set by the constructors has to agree with the int32_t accesses, Serialize and
 * GetDataSize.
 */
#include "tabulon/fieldint.h"

#include "platform/archive.h"
#include "platform/strings.h"
#include "tabulon/fieldarchive.h"
#include "tabulon/variant.h"

#include <climits>

using tabulon::Peek;
using tabulon::Poke;

KV_IMPLEMENT_DYNCREATE(CICFieldInt, CICField)

CICFieldInt::CICFieldInt()
    : CICField(ftInt)
{
    m_nSize = 4;
}

CICFieldInt::CICFieldInt(const QString& name)
    : CICField(name, ftInt)
{
    m_nSize = 4;
}

CICFieldInt::CICFieldInt(CICDataSet* owner, const QString& name)
    : CICField(owner, name, ftInt)
{
    m_nSize = 4;
}

void CICFieldInt::Serialize(CArchive& ar)
{
    tabulon::SerializeInfoAndData(ar, GetInfoPtr(nullptr), 4);
}

// Writes the value first and then sets the present flag, so a column that was null becomes
// readable again. It works on the current record only.
void CICFieldInt::Store(int value)
{
    BYTE* rec = CurRec();
    Poke<int32_t>(GetPData(rec), value);
    SetPresent(rec, true);
}

int CICFieldInt::Value(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? 0 : Peek<int32_t>(GetPData(rec));
}

void CICFieldInt::SetAsBoolean(int value)
{
    // The number is kept as given, not reduced to 0 or 1: storing 5 reads back as 5 through
    // GetAsInteger and as 1 through GetAsBoolean.
    Store(value);
}

int CICFieldInt::GetAsBoolean(BYTE* record) const
{
    BYTE* rec = Rec(record);
    // Null counts as true here, although GetAsInteger gives 0 for the same record.
    return GetIsNull(rec) ? 1 : (Peek<int32_t>(GetPData(rec)) != 0);
}

void CICFieldInt::SetAsDouble(double value)
{
    Store(tabulon::RoundHalfAway(value));
}

double CICFieldInt::GetAsDouble(BYTE* record) const
{
    return Value(record);
}

void CICFieldInt::SetAsInteger(int value)
{
    Store(value);
}

int CICFieldInt::GetAsInteger(BYTE* record) const
{
    return Value(record);
}

void CICFieldInt::SetAsString(const QString& value)
{
    if (value.isEmpty())
        Clear();
    else
        Store(tabulon::LeadingInt(value));
}

QString CICFieldInt::GetAsString(BYTE* record) const
{
    BYTE* rec = Rec(record);
    if (GetIsNull(rec))
        return QString();
    return kv::Sprintf(QStringLiteral("%d"), int(Peek<int32_t>(GetPData(rec))));
}

void CICFieldInt::SetAsVariant(const CICVariant* value)
{
    if (value == nullptr || value->IsNull())
        Clear();
    else
        Store(value->ToInt());
}

void CICFieldInt::GetAsVariant(CICVariant* value, BYTE* record) const
{
    BYTE* rec = Rec(record);
    value->m_nType = ftInt;
    value->m_nLength = 0;
    value->m_bNull = GetIsNull(rec);
    value->m_value.p = nullptr;
    value->m_value.i = Peek<int32_t>(GetPData(rec));
}

int CICFieldInt::IsEqualTo(const CICVariant* value) const
{
    return Peek<int32_t>(GetPData(nullptr)) == value->ToInt();
}

int CICFieldInt::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    const CICField* fb = other != nullptr ? other : this;
    // The difference is taken in 64 bits and clamped to int, so the sign stays right. For
    // 2000000000 against -2000000000 it is 4000000000, which is returned as INT_MAX; an int
    // subtraction would overflow.
    const long long d = (long long)(Value(a)) - fb->GetAsInteger(b);
    return d < 0 ? (d < INT_MIN ? INT_MIN : int(d)) : (d > INT_MAX ? INT_MAX : int(d));
}

int CICFieldInt::GetDataSize() const
{
    return 4;
}

int CICFieldInt::GetLeastArchiveBytes() const
{
    return m_nInfoSize + 4;
}
