#pragma once
// Records of a marker (a cutting layout) made outside the construction
// program: a name, two scale values and a list of model entries. Nothing
// here fills or reads them; they exist for the archives that carry them.

#include "platform/cobject.h"

#include <QString>
#include <cstdint>
#include <vector>

class CICMarkerModelOutside : public CObject
{
    KV_DECLARE_SERIAL(CICMarkerModelOutside)
public:
    // Version word 1 (read, not checked), the double, the three ints.
    void Serialize(CArchive& ar) override;

    double m_dValue = 0.0;
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
    int32_t m_nValue3 = 0;
};

class CICMarkerOutside : public CObject
{
    KV_DECLARE_SERIAL(CICMarkerOutside)
public:
    // Version word 3, two ints, from version 2 two doubles and an int, from
    // version 3 the name, then an int32 count and the entries.
    void Serialize(CArchive& ar) override;

    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
    double m_dScale1 = 1.0;
    double m_dScale2 = 1.0;
    int32_t m_nValue3 = 0;
    QString m_strName = QStringLiteral("0");
    std::vector<CICMarkerModelOutside> m_arEntries;
};
