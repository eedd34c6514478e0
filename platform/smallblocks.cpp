#include "platform/smallblocks.h"

#include "platform/poison.h"

#include <mutex>
#include <new>
#include <vector>

namespace kv {
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kSmallBlockMost / kGrain;
constexpr size_t kChunkBytes = size_t(64) << 10;
// Blocks a thread keeps of one size before it hands them to the store: a
// thread that frees what others made must not hoard them.
constexpr size_t kListMost = 1024;
// Entries a list is fetched ahead of the block taken: two lines.
constexpr size_t kListAhead = 16;

// Freed blocks are listed apart from them, so neither a free nor taking a
// block again reads or writes a block long out of the cache.
struct Batch
{
    void** blocks;    // new[] of kListMost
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
    void** stack[kClasses];    // null until the size is first freed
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
        if (t.count[c] > 0) {
            store.batches[c].push_back({t.stack[c], t.count[c]});
            store.freeCount += t.count[c];
        } else {
            delete[] t.stack[c];
        }
        t.stack[c] = nullptr;
        t.count[c] = 0;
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
            Batch& batch = batches.back();
            void* block = batch.blocks[--batch.count];
            --store.freeCount;
            if (!t.ended) {
                // The rest becomes this thread's list.
                store.freeCount -= batch.count;
                delete[] t.stack[c];
                t.stack[c] = batch.blocks;
                t.count[c] = batch.count;
                batches.pop_back();
            } else if (batch.count == 0) {
                delete[] batch.blocks;
                batches.pop_back();
            }
            KV_UNPOISON(block, bytes);
            return block;
        }
    }
    return TakeFromRegion(t, bytes);
}

void FreeSlow(void* block, size_t c)
{
    ThreadLists& t = t_lists;
    KV_POISON(block, (c + 1) * kGrain);
    if (!t.ended) {
        Register(t);
        if (t.stack[c] == nullptr)
            t.stack[c] = new (std::nothrow) void*[kListMost];
        if (t.stack[c] != nullptr && t.count[c] < kListMost) {
            t.stack[c][t.count[c]++] = block;
            return;
        }
    }
    // Without room for a list the block is not used again.
    auto* fresh = new (std::nothrow) void*[kListMost];
    if (fresh == nullptr)
        return;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (t.ended || t.stack[c] == nullptr) {
        fresh[0] = block;
        store.batches[c].push_back({fresh, 1});
        ++store.freeCount;
        return;
    }
    // The full list goes over whole; the block starts a new one.
    store.batches[c].push_back({t.stack[c], t.count[c]});
    store.freeCount += t.count[c];
    fresh[0] = block;
    t.stack[c] = fresh;
    t.count[c] = 1;
}

} // namespace

void* AllocateSmallBlock(size_t size)
{
    if (size == 0 || size > kSmallBlockMost)
        return ::operator new(size);
    const size_t c = (size - 1) / kGrain;
    ThreadLists& t = t_lists;
    size_t count = t.count[c];
    if (count == 0)
        return AllocateSlow(c);
    void** stack = t.stack[c];
    void* block = stack[--count];
    t.count[c] = count;
    // Freed blocks of a large draft have long left the cache: the next one
    // is fetched while the caller fills this one. Its address is read from
    // the list, which is fetched well ahead too: a fetch waiting on a
    // missed read holds up everything after it.
    if (count > 0) {
        __builtin_prefetch(stack + (count > kListAhead ? count - kListAhead : 0));
        __builtin_prefetch(stack[count - 1], 1);
    }
    KV_UNPOISON(block, (c + 1) * kGrain);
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
    const size_t count = t.count[c];
    if (count == 0 || count >= kListMost || t.ended) {
        FreeSlow(block, c);
        return;
    }
    KV_POISON(block, (c + 1) * kGrain);
    t.stack[c][count] = block;
    t.count[c] = count + 1;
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
