#pragma once
// A bag of values that documents and settings embed in their archives: a
// version word and four arrays. It carries no class tag; the owner calls
// Serialize directly.

#include "platform/archive.h"

#include <QStringList>
#include <cstdint>
#include <vector>

class CICBag : public CObject
{
public:
    CICBag() = default;

    // Stores the version word and the four arrays; loading takes the stored
    // version word whatever it is and reads the same four arrays. A damaged
    // archive throws CArchiveException and leaves the bag as it was.
    void Serialize(CArchive& ar) override;

    uint16_t m_wVersion = 1;
    std::vector<double> m_arrDouble;
    std::vector<uint32_t> m_arrDWord;
    std::vector<int32_t> m_arrLong;
    QStringList m_arrString;
};
