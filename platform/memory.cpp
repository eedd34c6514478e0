#include "platform/memory.h"

// Before the test below: a C library header is what defines __GLIBC__.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

void TuneAllocator()
{
#if defined(__GLIBC__)
    // Freed memory at the top of the heap stays up to this much before it
    // goes back to the system.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Each time the heap grows, it grows by this much more, so a draft of
    // tens of thousands of records takes few steps to build.
    mallopt(M_TOP_PAD, 16 << 20);
    // Chunks of records and undo steps come from the heap, not from maps
    // of their own that are unmapped on free. A fixed threshold also keeps
    // the C library from moving it.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

void SettleFreedMemory()
{
#if defined(__GLIBC__)
    // A request above the sizes kept per thread and below the mapping
    // threshold: glibc merges the heap's freed small blocks before it
    // serves it. Volatile, so that the pair is not left out.
    void* volatile block = std::malloc(4096);
    std::free(block);
#endif
}

} // namespace kv
