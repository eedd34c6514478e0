#include "tabulon/variant.h"

#include "tabulon/dataobject.h"

CICVariant& CICVariant::operator=(const int& value)
{
    m_nType = ftInt;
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
    m_value.p = pointer;
    m_bNull = pointer == nullptr ? 1 : 0;
}

void CICVariant::Clear()
{
    const bool text = m_nType == ftVarChar || m_nType == ftChar || m_nType == 8;
    if (text && m_nLength > 0)
        m_value.p = nullptr;
}

CICDataObject* CICVariant::GetObject() const
{
    if (m_nType != ftPClass)
        return nullptr;
    return static_cast<CICDataObject*>(const_cast<void*>(m_value.p));
}

QString CICVariant::GetText() const
{
    const bool text = m_nType == ftVarChar || m_nType == ftChar || m_nType == 8;
    if (!text || m_value.p == nullptr)
        return QString();
    return tabulon::ReadText(m_value.p);
}

int CICVariant::ToInt() const
{
    return m_nType == ftDouble ? tabulon::RoundHalfAway(m_value.d) : m_value.i;
}

double CICVariant::ToDouble() const
{
    return m_nType == ftInt ? double(m_value.i) : m_value.d;
}
