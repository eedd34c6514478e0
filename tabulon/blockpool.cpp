#include "tabulon/blockpool.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kHeader = CICBlockPool::kHeader;
constexpr size_t kMostChunkSlots = 4096;

CICBlockPool*& PoolSlot(BYTE* block)
{
    return *reinterpret_cast<CICBlockPool**>(block - kHeader);
}

// Chunks of dead pools, kept by size class (a power of two of bytes) for
// the next pools of the same thread: tables are made and dropped by the
// dozen (every open, every trio of a build), and a kept chunk costs a
// fraction of one from the heap. Plain storage, usable while the thread's
// other objects die; once the thread ends its chunks go to the heap.
constexpr int kLeastClass = 9;     // 512 bytes
constexpr int kMostClass = 16;     // 64 KiB; larger chunks are not kept
constexpr int kClasses = kMostClass - kLeastClass + 1;
constexpr int kKeptPerClass = 8;

struct KeptChunks
{
    BYTE* chunks[kClasses][kKeptPerClass];
    int counts[kClasses];
    bool closed;
};
thread_local KeptChunks t_kept {};

struct KeptChunksRelease
{
    ~KeptChunksRelease()
    {
        for (int c = 0; c < kClasses; ++c)
            for (int i = 0; i < t_kept.counts[c]; ++i)
                delete[] t_kept.chunks[c][i];
        t_kept = KeptChunks {};
        t_kept.closed = true;
    }
};
thread_local KeptChunksRelease t_release;

// The class whose chunks hold at least bytes, or -1 above the largest.
int SizeClassOf(size_t bytes)
{
    const int c = std::max(int(std::bit_width(bytes - 1)), kLeastClass);
    return c <= kMostClass ? c : -1;
}

BYTE* TakeChunk(int sizeClass)
{
    if (sizeClass >= 0) {
        int& count = t_kept.counts[sizeClass - kLeastClass];
        if (count > 0)
            return t_kept.chunks[sizeClass - kLeastClass][--count];
        return new BYTE[size_t(1) << sizeClass];
    }
    return nullptr;
}

void GiveBackChunk(BYTE* chunk, int sizeClass)
{
    if (sizeClass >= 0 && !t_kept.closed) {
        int& count = t_kept.counts[sizeClass - kLeastClass];
        if (count < kKeptPerClass) {
            // Makes sure the chunks kept go back to the heap when the
            // thread ends.
            static_cast<void>(&t_release);
            t_kept.chunks[sizeClass - kLeastClass][count++] = chunk;
            return;
        }
    }
    delete[] chunk;
}

} // namespace

CICBlockPool* CICBlockPool::Create(size_t size)
{
    return new CICBlockPool(size);
}

CICBlockPool::CICBlockPool(size_t size) : m_nSize(size), m_nSlot(kHeader + ((std::max<size_t>(size, 8) + 7) & ~size_t(7)))
{
}

void CICBlockPool::ReleaseOwner()
{
    --m_nOwners;
    DeleteWhenUnused();
}

void CICBlockPool::DeleteWhenUnused()
{
    if (m_nOwners <= 0 && m_nLive <= 0)
        delete this;
}

CICBlockPool::~CICBlockPool()
{
    for (const Chunk& chunk : m_chunks)
        GiveBackChunk(chunk.bytes, chunk.sizeClass);
}

void CICBlockPool::AddChunk()
{
    // Chunks grow with the pool: few for small tables, few large ones for
    // tables of many records. A chunk of a size class is used whole.
    size_t bytes = m_nSlot * m_nChunkSlots;
    const int sizeClass = SizeClassOf(bytes);
    if (sizeClass >= 0)
        bytes = (size_t(1) << sizeClass) / m_nSlot * m_nSlot;
    // Room first: a chunk taken is never lost to a failed push_back.
    if (m_chunks.size() == m_chunks.capacity())
        m_chunks.reserve(std::max<size_t>(4, 2 * m_chunks.size()));
    // Not zeroed here: every block is as it is handed out.
    BYTE* chunk = sizeClass >= 0 ? TakeChunk(sizeClass) : new BYTE[bytes];
    KV_POISON(chunk, bytes);
    m_chunks.push_back({chunk, bytes, sizeClass});
    m_nChunk = m_chunks.size() - 1;
    m_pNext = chunk;
    m_pEnd = m_pNext + bytes;
    m_nChunkSlots = std::min(m_nChunkSlots * 2, kMostChunkSlots);
}

void CICBlockPool::NextChunk()
{
    if (m_nChunk + 1 < m_chunks.size()) {
        const Chunk& chunk = m_chunks[++m_nChunk];
        m_pNext = chunk.bytes;
        m_pEnd = chunk.bytes + chunk.size;
        return;
    }
    AddChunk();
}

void CICBlockPool::Restart()
{
    m_pFree = nullptr;
    if (m_chunks.empty())
        return;
    m_nChunk = 0;
    m_pNext = m_chunks[0].bytes;
    m_pEnd = m_pNext + m_chunks[0].size;
}

void CICBlockPool::Reserve(size_t count)
{
    if (m_pFree != nullptr)
        return;
    // Room left in this chunk and in the ones after it.
    size_t left = size_t(m_pEnd - m_pNext) / m_nSlot;
    for (size_t c = m_nChunk + 1; c < m_chunks.size() && left < count; ++c)
        left += m_chunks[c].size / m_nSlot;
    if (left >= count)
        return;
    m_nChunkSlots = std::max(m_nChunkSlots, std::min(count - left, kMostChunkSlots));
}

void CICBlockPool::Free(BYTE* block)
{
    if (block == nullptr)
        return;
    CICBlockPool* pool = PoolSlot(block);
    if (--pool->m_nLive > 0) {
        std::memcpy(block, &pool->m_pFree, sizeof pool->m_pFree);
        pool->m_pFree = block;
        KV_POISON(block, pool->m_nSize);
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // A block freed twice is reported here as on the way above.
    static_cast<void>(*static_cast<volatile BYTE*>(block));
#endif
    KV_POISON(block, pool->m_nSize);
    if (pool->m_nOwners <= 0) {
        delete pool;
        return;
    }
    pool->Restart();
}

namespace tabulon {

namespace {

// Text buffers keep the pool in the 8 bytes in front, null for the heap.
char16_t* HeapText(qsizetype units)
{
    auto* block = new BYTE[kHeader + size_t(units) * sizeof(char16_t)];
    std::memset(block, 0, kHeader);
    return reinterpret_cast<char16_t*>(block + kHeader);
}

} // namespace

TextPools::~TextPools()
{
    for (CICBlockPool* pool : pools)
        if (pool != nullptr)
            pool->ReleaseOwner();
}

char16_t* NewTextUnitsSlow(qsizetype length, TextPools* pools)
{
    const qsizetype units = length + 1;
    if (pools != nullptr && units <= TextPools::kMostUnits) {
        const int c = TextPools::ClassOf(units);
        CICBlockPool*& pool = pools->pools[c];
        if (pool == nullptr)
            pool = CICBlockPool::Create(size_t(TextPools::kClassUnits[c]) * sizeof(char16_t));
        // Every caller writes the text and its NUL.
        return reinterpret_cast<char16_t*>(pool->AllocateUnfilled());
    }
    return HeapText(units);
}

void FreeText(char16_t* text)
{
    if (text == nullptr)
        return;
    auto* block = reinterpret_cast<BYTE*>(text);
    if (PoolSlot(block) != nullptr)
        CICBlockPool::Free(block);
    else
        delete[] (block - kHeader);
}

} // namespace tabulon
