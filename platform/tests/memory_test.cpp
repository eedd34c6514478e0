#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The tuning must reach the C library: a block of some megabytes then
// comes from the heap, not from a mapping of its own that each free
// hands back to the system.
TEST(TuneAllocator, ABlockOfMegabytesComesFromTheHeap)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "only the C library's own heap is tuned";
#else
    kv::TuneAllocator();
    const size_t mapped = mallinfo2().hblks;
    void* volatile block = std::malloc(8u << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mapped);
    std::free(block);
#endif
}
