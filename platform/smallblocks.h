#pragma once
// Small blocks for objects made by the ten thousand, such as a draft's
// objects: cut one after another from chunks, so objects made one after
// another sit one after another in memory, and handed out again from
// per-thread lists when freed. Any thread may free a block another thread
// took: it goes to the freeing thread's list, and lists grown long, or
// left by a thread that ends, go to a shared store the other threads take
// from. Chunks stay for the life of the process.

#include <cstddef>

namespace kv {

// The largest size served; larger requests go to the C++ heap.
constexpr size_t kSmallBlockMost = 256;

// A block of size bytes, 16-aligned (the heap's for size 0 or above
// kSmallBlockMost); throws std::bad_alloc as new does.
void* AllocateSmallBlock(size_t size);
// Gives back a block of AllocateSmallBlock with the same size; null does
// nothing.
void FreeSmallBlock(void* block, size_t size) noexcept;

// What this thread's lists and the shared store hold, for tests.
struct SmallBlockCounts
{
    size_t threadFree = 0;  // blocks on this thread's lists
    size_t sharedFree = 0;  // blocks in the shared store
    size_t chunkBytes = 0;  // bytes of all chunks made
};
SmallBlockCounts GetSmallBlockCounts();

} // namespace kv
