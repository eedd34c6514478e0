/*
 * Stores the bag as its version word followed by the double, DWORD, long and string arrays, each
 * led by its count. Nothing in the stream tells the arrays apart, so the loading branch has to
 * follow the storing order exactly.
 */
#include "geometry/bag.h"

namespace {

template <class T>
void StoreArray(CArchive& ar, const std::vector<T>& values)
{
    ar.WriteCount(values.size());
    for (T v : values)
        ar << v;
}

template <class T>
std::vector<T> LoadArray(CArchive& ar)
{
    std::vector<T> values(ar.ReadCount(sizeof(T)));
    for (T& v : values)
        ar >> v;
    return values;
}

} // namespace

void CICBag::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_wVersion;
        StoreArray(ar, m_arrDouble);
        StoreArray(ar, m_arrDWord);
        StoreArray(ar, m_arrLong);
        ar.WriteCount(uint64_t(m_arrString.size()));
        for (const QString& s : m_arrString)
            ar << s;
        return;
    }
    uint16_t version = 0;
    ar >> version;
    auto doubles = LoadArray<double>(ar);
    auto dwords = LoadArray<uint32_t>(ar);
    auto longs = LoadArray<int32_t>(ar);
    QStringList strings;
    const uint64_t n = ar.ReadCount(1);
    strings.reserve(qsizetype(n));
    for (uint64_t i = 0; i < n; ++i)
        strings.append(ar.ReadString());
    // The members change only here, after the last read, so an exception from any read above
    // leaves the old contents whole.
    m_wVersion = version;
    m_arrDouble = std::move(doubles);
    m_arrDWord = std::move(dwords);
    m_arrLong = std::move(longs);
    m_arrString = std::move(strings);
}
