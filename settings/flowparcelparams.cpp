/*
 * Keeps the block's four values in an archive behind a version word; both branches must use the
 * same field order and widths.
 */
#include "settings/flowparcelparams.h"

#include "platform/archive.h"

void CICFlowParcelParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint16_t(1) << int32_t(m_nThird) << int32_t(m_nSecond) << m_dReal << int32_t(m_nFirst);
        return;
    }
    // The values land in locals first, so the members change only once the last read has
    // succeeded.
    uint16_t version = 0;
    int32_t third = 0, second = 0, first = 0;
    double real = 0.0;
    ar >> version >> third >> second >> real >> first;
    m_nThird = third;
    m_nSecond = second;
    m_dReal = real;
    m_nFirst = first;
}
