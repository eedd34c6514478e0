#include "platform/smallblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

bool Aligned16(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

TEST(SmallBlocksTest, BlocksOfEachSizeHoldTheirBytesAndComeBackWhenFreed)
{
    // Each size class at its edges, and sizes the heap serves.
    for (size_t size : {size_t(1), size_t(16), size_t(17), size_t(32), size_t(100), size_t(255), size_t(256),
                        size_t(257), size_t(4000)}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 3; ++i) {
            auto* block = static_cast<unsigned char*>(kv::AllocateSmallBlock(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(Aligned16(block));
            std::memset(block, 0xA0 + i, size);
            blocks.push_back(block);
        }
        // No block overlaps another: each kept its own bytes.
        for (int i = 0; i < 3; ++i)
            for (size_t k = 0; k < size; ++k)
                ASSERT_EQ(blocks[i][k], 0xA0 + i);
        if (size <= kv::kSmallBlockMost) {
            kv::FreeSmallBlock(blocks[1], size);
            EXPECT_EQ(kv::AllocateSmallBlock(size), blocks[1]);
        }
        for (unsigned char* block : blocks)
            kv::FreeSmallBlock(block, size);
    }
    kv::FreeSmallBlock(nullptr, 16);
}

TEST(SmallBlocksTest, BlocksMadeOneAfterAnotherLieOneAfterAnother)
{
    // A size no other test takes, on a thread of its own: fresh blocks.
    constexpr size_t kSize = 208;
    std::vector<uintptr_t> addresses;
    std::thread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 200; ++i)
            blocks.push_back(kv::AllocateSmallBlock(kSize));
        for (void* block : blocks)
            addresses.push_back(reinterpret_cast<uintptr_t>(block));
        for (void* block : blocks)
            kv::FreeSmallBlock(block, kSize);
    }).join();
    int jumps = 0;
    for (size_t i = 1; i < addresses.size(); ++i)
        jumps += addresses[i] != addresses[i - 1] + kSize;
    // At most a new chunk on the way.
    EXPECT_LE(jumps, 1);
}

TEST(SmallBlocksTest, BlocksFreedOnAnotherThreadAreTakenAgainWithoutNewChunks)
{
    constexpr size_t kSize = 96;
    constexpr int kCount = 5000;
    std::vector<void*> blocks;
    for (int i = 0; i < kCount; ++i)
        blocks.push_back(kv::AllocateSmallBlock(kSize));
    const size_t chunkBytes = kv::GetSmallBlockCounts().chunkBytes;

    // A thread that only frees, as a helper that ends a draft made here.
    std::thread([&] {
        for (void* block : blocks)
            kv::FreeSmallBlock(block, kSize);
    }).join();
    EXPECT_GE(kv::GetSmallBlockCounts().sharedFree, size_t(kCount));

    std::set<void*> again;
    for (int i = 0; i < kCount; ++i)
        again.insert(kv::AllocateSmallBlock(kSize));
    EXPECT_EQ(again.size(), size_t(kCount));
    EXPECT_EQ(kv::GetSmallBlockCounts().chunkBytes, chunkBytes);
    EXPECT_EQ(again, std::set<void*>(blocks.begin(), blocks.end()));
    for (void* block : again)
        kv::FreeSmallBlock(block, kSize);
}

} // namespace
