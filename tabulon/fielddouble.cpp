/*
 * Keeps an 8-byte floating-point number in the record and converts it to and from the other forms.
 * Setters convert first and end in Store, which writes the number and marks it present; a null
 * variant goes to Clear instead. Value gives 0.0 for null, so the numeric getters and Compare
 * treat null as zero.
 */
#include "tabulon/fielddouble.h"

#include "platform/archive.h"
#include "platform/strings.h"
#include "tabulon/fieldarchive.h"
#include "tabulon/variant.h"

#include <cmath>

using tabulon::Peek;
using tabulon::Poke;

KV_IMPLEMENT_DYNCREATE(CICFieldDouble, CICField)

CICFieldDouble::CICFieldDouble()
    : CICField(ftDouble)
{
    m_nSize = 8;
}

CICFieldDouble::CICFieldDouble(const QString& name)
    : CICField(name, ftDouble)
{
    m_nSize = 8;
}

CICFieldDouble::CICFieldDouble(CICDataSet* owner, const QString& name)
    : CICField(owner, name, ftDouble)
{
    m_nSize = 8;
}

void CICFieldDouble::Serialize(CArchive& ar)
{
    tabulon::SerializeInfoAndData(ar, GetInfoPtr(nullptr), 8);
}

void CICFieldDouble::CopyData(CICField* source)
{
    CICField::CopyData(source);
    // The source may be another kind of field, in which case the small-value setting stays as it
    // was.
    if (auto* other = dynamic_cast<CICFieldDouble*>(source))
        m_bShowSmallValues = other->m_bShowSmallValues;
}

void CICFieldDouble::Store(double value)
{
    BYTE* rec = CurRec();
    Poke<double>(GetPData(rec), value);
    SetPresent(rec, true);
}

double CICFieldDouble::Value(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? 0.0 : Peek<double>(GetPData(rec));
}

void CICFieldDouble::SetAsBoolean(int value)
{
    Store(double(value));
}

int CICFieldDouble::GetAsBoolean(BYTE* record) const
{
    BYTE* rec = Rec(record);
    if (GetIsNull(rec))
        return 1;
    // Magnitudes below 0.00001 are false: 0.000001 gives 0, while -0.5 gives 1.
    return std::fabs(Peek<double>(GetPData(rec))) >= 0.00001 ? 1 : 0;
}

void CICFieldDouble::SetAsDouble(double value)
{
    Store(value);
}

double CICFieldDouble::GetAsDouble(BYTE* record) const
{
    return Value(record);
}

void CICFieldDouble::SetAsInteger(int value)
{
    Store(double(value));
}

int CICFieldDouble::GetAsInteger(BYTE* record) const
{
    return tabulon::RoundHalfAway(Value(record));
}

void CICFieldDouble::SetAsString(const QString& value)
{
    Store(tabulon::LeadingDouble(value));
}

QString CICFieldDouble::GetAsString(BYTE* record) const
{
    BYTE* rec = Rec(record);
    if (GetIsNull(rec))
        return QString();
    const double v = Peek<double>(GetPData(rec));
    // Six fixed decimals would show 0.0000012 as 0.000001; the exponent form gives 1.200000e-06.
    if (m_bShowSmallValues && std::fabs(v) < 0.00001)
        return kv::Sprintf(QStringLiteral("%le"), v);
    QString text = kv::Sprintf(QStringLiteral("%lf"), v);
    // Zeros are cut only when a decimal separator is found: 2.500000 becomes 2.5, while a text of
    // 100 without one would keep its zeros.
    if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
            --end;
        text.truncate(end);
    }
    return text;
}

void CICFieldDouble::SetAsVariant(const CICVariant* value)
{
    if (value == nullptr || value->IsNull())
        Clear();
    else
        Store(value->ToDouble());
}

void CICFieldDouble::GetAsVariant(CICVariant* value, BYTE* record) const
{
    BYTE* rec = Rec(record);
    value->m_nType = ftDouble;
    value->m_nLength = 0;
    value->m_bNull = GetIsNull(rec);
    // Copied even when the value is null, so m_bNull has to be checked before the number is used.
    value->m_value.d = Peek<double>(GetPData(rec));
}

int CICFieldDouble::IsEqualTo(const CICVariant* value) const
{
    return std::fabs(Peek<double>(GetPData(nullptr)) - value->ToDouble()) < 1e-9 ? 1 : 0;
}

int CICFieldDouble::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    const CICField* fb = other != nullptr ? other : this;
    const double va = Value(a);
    const double vb = fb->GetAsDouble(b);
    // Wider than the 1e-9 used by IsEqualTo: 1.00001 and 1.00002 compare as 0 here but are not
    // equal there.
    if (std::fabs(va - vb) < 0.0001)
        return 0;
    return va > vb ? 1 : -1;
}

int CICFieldDouble::GetDataSize() const
{
    return 8;
}

int CICFieldDouble::GetLeastArchiveBytes() const
{
    // Exact as well as least, since Serialize writes these 9 bytes for null values too.
    return m_nInfoSize + 8;
}
