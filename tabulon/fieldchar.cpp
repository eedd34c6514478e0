/*
 * Stores text inside the record as UTF-16, cut to the field's capacity, and converts numbers and
 * booleans by way of that text. Their setters go through SetAsString, which writes the characters
 * and then marks the value present. In the archive, the info byte's Unicode flag picks between raw
 * UTF-16 and Windows-1251 bytes at half the width.
 */
#include "tabulon/fieldchar.h"

#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/strings.h"
#include "tabulon/variant.h"

KV_IMPLEMENT_DYNCREATE(CICFieldChar, CICField)

CICFieldChar::CICFieldChar()
    : CICField(ftChar)
{
}

CICFieldChar::CICFieldChar(const QString& name)
    : CICField(name, ftChar)
{
}

CICFieldChar::CICFieldChar(CICDataSet* owner, const QString& name)
    : CICField(owner, name, ftChar)
{
}

QString CICFieldChar::Text(BYTE* record) const
{
    return tabulon::ReadText(GetPData(record), qMax(0, m_nSize / 2));
}

void CICFieldChar::WriteInPlace(BYTE* record, const QString& value) const
{
    // Sizes 0 and 1 give capacity -1, and left(-1) would return the whole text and write past the
    // field. A size of 20 leaves room for 9 characters and the terminator.
    if (GetCapacity() < 0)
        return;
    tabulon::WriteText(GetPData(record), value.left(GetCapacity()));
}

void CICFieldChar::Serialize(CArchive& ar)
{
    BYTE* rec = CurRec();
    BYTE* info = GetInfoPtr(rec);
    const int half = m_nSize / 2;
    if (ar.IsStoring()) {
        ar << *info;
        if (*info & FIELD_UNICODE) {
            ar.Write(GetPData(rec), unsigned(m_nSize));
        } else {
            // Text is cut to half - 1 bytes and padded with zeros to a fixed width: size 20 writes
            // 10 bytes, at most 9 of them text.
            QByteArray bytes = kv::ToCp1251(Text(rec)).left(qMax(0, half - 1));
            bytes.append(QByteArray(half - bytes.size(), '\0'));
            ar.Write(bytes.constData(), unsigned(half));
        }
        return;
    }
    ar >> *info;
    if (*info & FIELD_UNICODE) {
        ar.ReadExact(GetPData(rec), unsigned(m_nSize));
    } else {
        QByteArray bytes(half, Qt::Uninitialized);
        ar.ReadExact(bytes.data(), unsigned(half));
        // The value keeps the null flag it was stored with.
        WriteInPlace(rec, kv::FromCp1251(bytes.constData(), qsizetype(qstrnlen(bytes.constData(), uint(half)))));
    }
}

void CICFieldChar::SetAsBoolean(int value)
{
    SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
}

int CICFieldChar::GetAsBoolean(BYTE* record) const
{
    BYTE* rec = Rec(record);
    // Null counts as true here, while the numeric getters give zero.
    if (GetIsNull(rec))
        return 1;
    return Text(rec).startsWith(QLatin1Char('T')) ? 1 : 0;
}

void CICFieldChar::SetAsDouble(double value)
{
    SetAsString(kv::Sprintf(QStringLiteral("%lf"), value));
}

double CICFieldChar::GetAsDouble(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? 0.0 : tabulon::LeadingDouble(Text(rec));
}

void CICFieldChar::SetAsInteger(int value)
{
    SetAsString(kv::Sprintf(QStringLiteral("%ld"), value));
}

int CICFieldChar::GetAsInteger(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? 0 : tabulon::LeadingInt(Text(rec));
}

void CICFieldChar::SetAsString(const QString& value)
{
    BYTE* rec = CurRec();
    WriteInPlace(rec, value);
    SetPresent(rec, true);
}

QString CICFieldChar::GetAsString(BYTE* record) const
{
    BYTE* rec = Rec(record);
    return GetIsNull(rec) ? QString() : Text(rec);
}

QStringView CICFieldChar::GetTextView(BYTE* record, QString& spare) const
{
    BYTE* rec = Rec(record);
    if (GetIsNull(rec))
        return QStringView();
    const BYTE* text = GetPData(rec);
    // Text starts one byte after the field's offset, so it can lie at an odd address, where
    // char16_t must not be read directly. With the record at an even address, offset 3 gives a
    // view into the record and offset 4 a copy in spare.
    if (reinterpret_cast<uintptr_t>(text) % alignof(char16_t) != 0) {
        spare = Text(rec);
        return spare;
    }
    return QStringView(reinterpret_cast<const char16_t*>(text), tabulon::TextLength(text, qMax(0, m_nSize / 2)));
}

void CICFieldChar::SetAsVariant(const CICVariant* value)
{
    if (value == nullptr || value->IsNull())
        Clear();
    else
        SetAsString(value->GetText());
}

void CICFieldChar::GetAsVariant(CICVariant* value, BYTE* record) const
{
    BYTE* rec = Rec(record);
    value->m_nType = ftVarChar;
    // A loaded text may fill its field without a terminating zero.
    value->m_nLength = qMax(0, m_nSize / 2 * 2);
    value->m_bNull = GetIsNull(rec);
    // Points into the record, so the variant is good only while that record and its bytes stay in
    // place.
    value->m_value.p = value->m_bNull ? nullptr : GetPData(rec);
}

int CICFieldChar::IsEqualTo(const CICVariant* value) const
{
    return Text(nullptr) == value->GetText() ? 1 : 0;
}

int CICFieldChar::Compare(BYTE* a, BYTE* b, CICField* other) const
{
    // The second value may belong to another kind of field, as it is read through the virtual
    // GetAsString. Null and empty texts compare alike.
    const CICField* fb = other != nullptr ? other : this;
    return tabulon::CompareOrdinal(GetAsString(a), fb->GetAsString(b));
}

int CICFieldChar::GetDataSize() const
{
    return m_nSize;
}

void CICFieldChar::SetSize(int size)
{
    m_nSize = qMax(0, size);
}

int CICFieldChar::GetArchiveSize(int unicode) const
{
    return unicode ? m_nSize : m_nSize / 2;
}

int CICFieldChar::GetLeastArchiveBytes() const
{
    // Counts the narrower one-byte form: size 20 gives 1 + 10 = 11 bytes, while the Unicode form
    // takes 21.
    return m_nInfoSize + m_nSize / 2;
}
