#pragma once
// Fixed-width field values in the archive: the info byte and the data as
// one block of the current record. Inline, so that a constant width reads
// as a plain copy out of the archive's read-ahead.

#include "platform/archive.h"
#include "tabulon/field.h"

namespace tabulon {

inline void SerializeInfoAndData(CArchive& ar, BYTE* info, unsigned dataSize)
{
    if (ar.IsStoring())
        ar.Write(info, unsigned(CICField::m_nInfoSize) + dataSize);
    else
        ar.ReadExact(info, unsigned(CICField::m_nInfoSize) + dataSize);
}

} // namespace tabulon
