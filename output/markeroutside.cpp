/*
 * Stores and loads two kinds of record, the outer one holding a list of the inner. Storing writes
 * the newest layout, while loading follows the version word so that shorter, older records can
 * still be read.
 */
#include "output/markeroutside.h"

#include "platform/archive.h"
#include "platform/storedcounts.h"

KV_IMPLEMENT_SERIAL(CICMarkerModelOutside, CObject, 1)
KV_IMPLEMENT_SERIAL(CICMarkerOutside, CObject, 1)

namespace {

// An entry: the version word, a double and three ints.
constexpr long long kEntryBytes = 2 + 8 + 3 * 4;

} // namespace

void CICMarkerModelOutside::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << m_dValue << m_nValue1 << m_nValue2 << m_nValue3;
        return;
    }
    uint16_t version = 0;
    ar >> version >> m_dValue >> m_nValue1 >> m_nValue2 >> m_nValue3;
}

void CICMarkerOutside::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(3) << m_nValue1 << m_nValue2 << m_dScale1 << m_dScale2 << m_nValue3 << m_strName;
        ar << int32_t(m_arEntries.size());
        // Entries are written in place, not through WriteObject, so loading must call their
        // Serialize in the same way and order.
        for (CICMarkerModelOutside& entry : m_arEntries)
            entry.Serialize(ar);
        return;
    }
    uint16_t version = 0;
    ar >> version >> m_nValue1 >> m_nValue2;
    // A version 1 record goes straight from m_nValue2 to the count; the fields it lacks keep the
    // values the object already had.
    if (version >= 2)
        ar >> m_dScale1 >> m_dScale2 >> m_nValue3;
    if (version >= 3)
        ar >> m_strName;
    int32_t count = 0;
    ar >> count;
    // Checked at 22 bytes an entry before the count is used to size the vector.
    kv::CheckStoredCount(ar, count, kEntryBytes);
    m_arEntries.assign(size_t(count), CICMarkerModelOutside());
    for (CICMarkerModelOutside& entry : m_arEntries)
        entry.Serialize(ar);
}
