/*
 * Keeps a type tag beside a union and lets the tag decide which member is read, written or
 * converted. The assignments set tag and member together, while SaveToAr needs the tag set
 * beforehand and fills in the value to match. For texts m_nLength picks the limit: above zero it
 * bounds the reading, otherwise the terminating zero does.
 */
#include "tabulon/variant.h"

#include "platform/archive.h"
#include "tabulon/dataobject.h"

#include <algorithm>

namespace {

bool IsTextType(int type)
{
    return type == ftVarChar || type == ftChar || type == 8;
}

} // namespace

CICVariant& CICVariant::operator=(const int& value)
{
    m_nType = ftInt;
    // Where pointers take 8 bytes the int covers only half of the union; clearing p first leaves
    // nothing of an older value in the rest.
    m_value.p = nullptr;
    m_value.i = value;
    return *this;
}

CICVariant& CICVariant::operator=(const double& value)
{
    m_nType = ftDouble;
    m_value.d = value;
    return *this;
}

CICVariant& CICVariant::operator=(const char16_t* text)
{
    m_nType = ftVarChar;
    // A length left from an earlier archive read would otherwise bound the new text.
    m_nLength = 0;
    m_value.p = text;
    // A fixed text's characters may lie at an odd address inside a record.
    m_bNull = (text == nullptr || tabulon::Peek<char16_t>(reinterpret_cast<const BYTE*>(text)) == 0) ? 1 : 0;
    return *this;
}

CICVariant& CICVariant::operator=(const CICDataObject* object)
{
    m_nType = ftPClass;
    m_value.p = object;
    m_bNull = object == nullptr ? 1 : 0;
    return *this;
}

void CICVariant::SetTextRef(const QString& text)
{
    *this = reinterpret_cast<const char16_t*>(text.utf16());
}

void CICVariant::SetPointer(int type, const void* pointer)
{
    m_nType = type;
    m_nLength = 0;
    m_value.p = pointer;
    m_bNull = pointer == nullptr ? 1 : 0;
}

// m_nLength keeps its value; GetText, GetTextView and LoadFromAr test the pointer first and so
// take the result for an empty text.
void CICVariant::Clear()
{
    if (IsTextType(m_nType) && m_nLength > 0)
        m_value.p = nullptr;
}

CICDataObject* CICVariant::GetObject() const
{
    if (m_nType != ftPClass)
        return nullptr;
    return static_cast<CICDataObject*>(const_cast<void*>(m_value.p));
}

qsizetype CICVariant::GetMaxChars() const
{
    // An odd byte read from an archive is followed by zeros: it counts.
    return m_nLength > 0 ? qsizetype((m_nLength + 1) / 2) : -1;
}

QString CICVariant::GetText() const
{
    if (!IsTextType(m_nType) || m_value.p == nullptr)
        return QString();
    return tabulon::ReadText(m_value.p, GetMaxChars());
}

QStringView CICVariant::GetTextView(QString& spare) const
{
    if (!IsTextType(m_nType) || m_value.p == nullptr)
        return QStringView();
    // A char16_t must not be read through a misaligned pointer. The view returned here points into
    // spare, which therefore has to outlive it.
    if (reinterpret_cast<uintptr_t>(m_value.p) % alignof(char16_t) != 0) {
        spare = tabulon::ReadText(m_value.p, GetMaxChars());
        return spare;
    }
    const auto* text = static_cast<const char16_t*>(m_value.p);
    return QStringView(text, tabulon::TextLength(text, GetMaxChars()));
}

int CICVariant::ToInt() const
{
    return m_nType == ftDouble ? tabulon::RoundHalfAway(m_value.d) : m_value.i;
}

double CICVariant::ToDouble() const
{
    return m_nType == ftInt ? double(m_value.i) : m_value.d;
}

int CICVariant::LoadFromAr(CArchive& ar) const
{
    if (m_nType == ftInt) {
        ar << int32_t(m_value.i);
    } else if (m_nType == ftDouble) {
        ar << m_value.d;
    } else if (IsTextType(m_nType)) {
        if (m_value.p == nullptr) {
            ar << int32_t(0);
        } else if (m_nLength > 0) {
            ar << int32_t(m_nLength);
            ar.Write(m_value.p, unsigned(m_nLength));
        } else {
            // A text given by pointer has no stored length: its characters.
            const QString text = tabulon::ReadText(m_value.p);
            // Bytes, not characters: "ab" is stored with the length 4.
            const int bytes = int(text.size() * 2);
            ar << int32_t(bytes);
            ar.Write(text.utf16(), unsigned(bytes));
        }
    }
    return 0;
}

// Values are read into locals before any member is set, so a read that throws leaves the variant
// as it was. The null flag is not updated on any path.
QByteArray CICVariant::SaveToAr(CArchive& ar)
{
    if (m_nType == ftInt) {
        int32_t value = 0;
        ar >> value;
        m_value.i = value;
        return QByteArray();
    }
    if (m_nType == ftDouble) {
        double value = 0;
        ar >> value;
        m_value.d = value;
        return QByteArray();
    }
    if (!IsTextType(m_nType))
        return QByteArray();
    int32_t length = 0;
    ar >> length;
    if (length < 1) {
        m_nLength = 0;
        m_value.p = nullptr;
        return QByteArray();
    }
    ar.CheckBytesLeft(uint64_t(length));
    // In pieces: a stream of unknown size gets memory only for what it holds.
    QByteArray bytes;
    while (bytes.size() < length) {
        const qsizetype at = bytes.size();
        // A length of 100000 is read as 65536 bytes and then 34464.
        const qsizetype piece = std::min<qsizetype>(length - at, 65536);
        bytes.resize(at + piece);
        ar.ReadExact(bytes.data() + at, unsigned(piece));
    }
    // Zero bytes after the text up to a whole UTF-16 terminator.
    bytes.append(QByteArray((length % 2) + 2, '\0'));
    // The padding is not counted, so LoadFromAr writes back exactly the bytes that were read.
    m_nLength = length;
    // Returning the array keeps its buffer in place, but a caller that modifies it may move the
    // buffer and leave this pointer dangling.
    m_value.p = bytes.constData();
    return bytes;
}
