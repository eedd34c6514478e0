/*
 * Holds one combination of grading texts and moves it to and from an archive. The three-text
 * constructor goes through Set and the copy constructor through operator=, so each kind of write
 * has one place. The array order is also the order in the archive.
 */
#include "model/modeltriodef.h"

#include "platform/archive.h"

KV_IMPLEMENT_SERIAL(CICModelTrioDef, CObject, 1)

CICModelTrioDef::CICModelTrioDef(const QString& size, const QString& height, const QString& fullness)
{
    Set(size, height, fullness);
}

CICModelTrioDef::CICModelTrioDef(const CICModelTrioDef& other)
    : CObject()
{
    *this = other;
}

CICModelTrioDef& CICModelTrioDef::operator=(const CICModelTrioDef& other)
{
    // m_bUnicode is left out, so a copy-constructed object starts at 0 and is written as 8-bit
    // text until its owner sets the flag.
    for (int i = 0; i < numValues; ++i)
        m_arValues[i] = other.m_arValues[i];
    return *this;
}

void CICModelTrioDef::Set(const QString& size, const QString& height, const QString& fullness)
{
    m_arValues[valSize] = size;
    m_arValues[valHeight] = height;
    m_arValues[valFullness] = fullness;
}

void CICModelTrioDef::Clear()
{
    for (QString& value : m_arValues)
        value.clear();
}

bool CICModelTrioDef::IsEqual(const CICModelTrioDef& other) const
{
    for (int i = 0; i < numValues; ++i) {
        if (m_arValues[i] != other.m_arValues[i])
            return false;
    }
    return true;
}

void CICModelTrioDef::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1);
        for (const QString& value : m_arValues) {
            if (m_bUnicode)
                ar.WriteStringW(value);
            else
                ar.WriteStringA(value);
        }
        return;
    }
    uint16_t version = 0;
    ar >> version;   // always 1; not looked at
    // The texts are read into locals first, so an exception thrown by the archive midway leaves
    // the old combination whole.
    QString values[numValues];
    for (QString& value : values)
        value = ar.ReadString();
    for (int i = 0; i < numValues; ++i)
        m_arValues[i] = values[i];
}
