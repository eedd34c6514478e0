#include "platform/smallblocks.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KV_POISON(p, n) ((void)(p), (void)(n))
#define KV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kv {
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kSmallBlockMost / kGrain;
constexpr size_t kChunkBytes = size_t(64) << 10;
// Blocks a thread keeps of one size before it hands them to the store: a
// thread that frees what others made must not hoard them.
constexpr size_t kListMost = 1024;

struct FreeBlock
{
    FreeBlock* next;
};

struct Batch
{
    FreeBlock* head;
    size_t count;
};

struct Region
{
    char* next;
    char* end;
};

struct Store
{
    std::mutex mutex;
    std::vector<Batch> batches[kClasses];
    std::vector<Region> regions;    // rest of the regions of ended threads
    std::vector<void*> chunks;
    size_t freeCount = 0;
    size_t chunkBytes = 0;
};

Store& TheStore()
{
    // Never destroyed: blocks may be freed by destructors that run after it.
    static Store* store = new Store;
    return *store;
}

// Trivially destructible, so it stays usable while the thread's other
// objects are destroyed.
struct ThreadLists
{
    FreeBlock* head[kClasses];
    size_t count[kClasses];
    Region region;
    bool registered;
    bool ended;
};
thread_local ThreadLists t_lists;

void HandOver(ThreadLists& t)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    for (size_t c = 0; c < kClasses; ++c) {
        if (t.head[c] != nullptr) {
            store.batches[c].push_back({t.head[c], t.count[c]});
            store.freeCount += t.count[c];
            t.head[c] = nullptr;
            t.count[c] = 0;
        }
    }
    if (t.region.end - t.region.next >= ptrdiff_t(kGrain))
        store.regions.push_back(t.region);
    t.region = {};
}

struct ThreadEnd
{
    ~ThreadEnd()
    {
        HandOver(t_lists);
        t_lists.ended = true;
    }
    void Touch() {}
};
thread_local ThreadEnd t_end;

void Register(ThreadLists& t)
{
    if (!t.registered) {
        t.registered = true;
        t_end.Touch();
    }
}

void* TakeFromRegion(ThreadLists& t, size_t bytes)
{
    if (t.region.end - t.region.next < ptrdiff_t(bytes)) {
        Store& store = TheStore();
        std::lock_guard lock(store.mutex);
        if (!store.regions.empty()) {
            t.region = store.regions.back();
            store.regions.pop_back();
        }
        if (t.region.end - t.region.next < ptrdiff_t(bytes)) {
            char* chunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kGrain)));
            store.chunks.push_back(chunk);
            store.chunkBytes += kChunkBytes;
            KV_POISON(chunk, kChunkBytes);
            t.region = {chunk, chunk + kChunkBytes};
        }
    }
    char* block = t.region.next;
    t.region.next += bytes;
    KV_UNPOISON(block, bytes);
    return block;
}

void* AllocateSlow(size_t c)
{
    ThreadLists& t = t_lists;
    const size_t bytes = (c + 1) * kGrain;
    if (!t.ended)
        Register(t);
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        std::vector<Batch>& batches = store.batches[c];
        if (!batches.empty()) {
            Batch batch = batches.back();
            batches.pop_back();
            FreeBlock* block = batch.head;
            KV_UNPOISON(block, bytes);
            FreeBlock* rest = block->next;
            --store.freeCount;
            if (rest != nullptr) {
                if (t.ended) {
                    batches.push_back({rest, batch.count - 1});
                } else {
                    store.freeCount -= batch.count - 1;
                    t.head[c] = rest;
                    t.count[c] = batch.count - 1;
                }
            }
            return block;
        }
    }
    return TakeFromRegion(t, bytes);
}

void FreeSlow(void* p, size_t c)
{
    ThreadLists& t = t_lists;
    const size_t bytes = (c + 1) * kGrain;
    auto* block = static_cast<FreeBlock*>(p);
    if (!t.ended)
        Register(t);
    if (!t.ended && t.count[c] < kListMost) {
        block->next = t.head[c];
        KV_POISON(block, bytes);
        t.head[c] = block;
        ++t.count[c];
        return;
    }
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (t.ended) {
        block->next = nullptr;
        KV_POISON(block, bytes);
        store.batches[c].push_back({block, 1});
        ++store.freeCount;
        return;
    }
    // The full list goes over whole; the block starts a new one.
    store.batches[c].push_back({t.head[c], t.count[c]});
    store.freeCount += t.count[c];
    block->next = nullptr;
    KV_POISON(block, bytes);
    t.head[c] = block;
    t.count[c] = 1;
}

} // namespace

void* AllocateSmallBlock(size_t size)
{
    if (size == 0 || size > kSmallBlockMost)
        return ::operator new(size);
    const size_t c = (size - 1) / kGrain;
    ThreadLists& t = t_lists;
    FreeBlock* block = t.head[c];
    if (block == nullptr)
        return AllocateSlow(c);
    KV_UNPOISON(block, (c + 1) * kGrain);
    t.head[c] = block->next;
    --t.count[c];
    return block;
}

void FreeSmallBlock(void* block, size_t size) noexcept
{
    if (block == nullptr)
        return;
    if (size == 0 || size > kSmallBlockMost) {
        ::operator delete(block, size);
        return;
    }
    const size_t c = (size - 1) / kGrain;
    ThreadLists& t = t_lists;
    if (t.count[c] >= kListMost || !t.registered || t.ended) {
        FreeSlow(block, c);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = t.head[c];
    KV_POISON(free, (c + 1) * kGrain);
    t.head[c] = free;
    ++t.count[c];
}

SmallBlockCounts GetSmallBlockCounts()
{
    SmallBlockCounts counts;
    for (size_t c = 0; c < kClasses; ++c)
        counts.threadFree += t_lists.count[c];
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    counts.sharedFree = store.freeCount;
    counts.chunkBytes = store.chunkBytes;
    return counts;
}

} // namespace kv
