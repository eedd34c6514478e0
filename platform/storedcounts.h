#pragma once
// Checks of counts read from outside files before anything is allocated
// for them: a count that the rest of the file cannot hold is a damaged file.

#include "platform/archive.h"
#include "platform/exceptions.h"

#include <cstdint>

namespace kv {

// Throws the end-of-file archive exception unless count elements of at
// least minElementSize bytes each fit into what is left of the archive.
inline void CheckStoredCount(const CArchive& ar, long long count, long long minElementSize)
{
    if (count < 0 || (minElementSize > 0 && count > ar.BytesLeft() / minElementSize))
        throw CArchiveException(CArchiveException::endOfFile, ar.GetFileName());
}

// An int32 count read from the archive and checked as above.
inline int32_t ReadStoredCount(CArchive& ar, long long minElementSize)
{
    int32_t count = 0;
    ar >> count;
    CheckStoredCount(ar, count, minElementSize);
    return count;
}

} // namespace kv
