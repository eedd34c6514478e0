#pragma once
// Blocks of one size cut from chunks, for records and short texts: a block
// keeps its address while it lives, a freed block is handed out again, and
// every block knows its pool (the 8 bytes in front of it), so whoever
// holds it last frees it into the right pool, also after the records moved
// to another data set. A pool lives while it has an owner or a block out.
// One thread at a time uses a pool, as one uses its data set. A pool whose
// last block comes back starts again from its first chunk: a table emptied
// whole and filled again takes its blocks one after another, in the order
// of the memory, not in the scattered order they were freed in.

#include "platform/poison.h"
#include "tabulon/tabulondefs.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

class CICBlockPool
{
public:
    // A pool of blocks of size bytes, owned once.
    static CICBlockPool* Create(size_t size);
    CICBlockPool(const CICBlockPool&) = delete;
    CICBlockPool& operator=(const CICBlockPool&) = delete;

    void AddOwner() { ++m_nOwners; }
    void ReleaseOwner();
    size_t GetBlockSize() const { return m_nSize; }

    // A zero-filled block, 8-aligned.
    BYTE* Allocate()
    {
        BYTE* block = AllocateUnfilled();
        std::memset(block, 0, m_nSize);
        return block;
    }
    // A block whose bytes the caller writes; inline: taken once or twice
    // for every record made.
    BYTE* AllocateUnfilled()
    {
        BYTE* block;
        if (m_pFree != nullptr) {
            block = m_pFree;
            KV_UNPOISON(block, m_nSize);
            std::memcpy(&m_pFree, block, sizeof m_pFree);
            // The freed blocks of a large table have long left the cache:
            // the next one is fetched while the caller fills this one.
            if (m_pFree != nullptr)
                Prefetch(m_pFree, m_nSize);
        } else {
            if (m_pNext == m_pEnd)
                NextChunk();
            block = m_pNext + kHeader;
            m_pNext += m_nSlot;
            KV_UNPOISON(block - kHeader, kHeader + m_nSize);
            CICBlockPool* self = this;
            std::memcpy(block - kHeader, &self, sizeof self);
        }
        ++m_nLive;
        return block;
    }
    // The next chunk holds at least count blocks unless that many are
    // free already: a table of known size takes one chunk, not several.
    void Reserve(size_t count);
    // Back to the pool it came from; null does nothing.
    static void Free(BYTE* block);

    // Bytes in front of every block: the pool it came from.
    static constexpr size_t kHeader = 8;

private:
    static void Prefetch(const BYTE* block, size_t size)
    {
        constexpr size_t kLine = 64;
        constexpr size_t kMostLines = 8;
        const size_t lines = std::min<size_t>((size + kLine - 1) / kLine, kMostLines);
        for (size_t i = 0; i < lines; ++i)
            __builtin_prefetch(block + i * kLine, 1);
    }
    explicit CICBlockPool(size_t size);
    ~CICBlockPool();
    // Cuts on from the chunk after the present one, made when there is none.
    void NextChunk();
    void AddChunk();
    // Every block is back: the free list is dropped and blocks are cut
    // from the first chunk again.
    void Restart();
    void DeleteWhenUnused();

    size_t m_nSize;
    size_t m_nSlot;                 // header and block, rounded up to 8
    // Chunks with their size class (see blockpool.cpp), freed with the pool.
    struct Chunk
    {
        BYTE* bytes;
        size_t size;
        int sizeClass;
    };
    std::vector<Chunk> m_chunks;
    size_t m_nChunk = 0;            // the chunk blocks are cut from
    BYTE* m_pNext = nullptr;        // the next never-used slot of the last chunk
    BYTE* m_pEnd = nullptr;
    BYTE* m_pFree = nullptr;        // freed blocks, linked through their first bytes
    size_t m_nChunkSlots = 16;
    long long m_nLive = 0;
    int m_nOwners = 1;
};

namespace tabulon {

// Texts of a data set: NUL-terminated UTF-16 buffers, the short ones from
// the set's pools (null pools: every one from the heap). A buffer knows
// where it came from; FreeText takes any of them.
struct TextPools
{
    static constexpr int kClasses = 3;    // 15, 31 and 63 characters
    static constexpr qsizetype kClassUnits[kClasses] = {16, 32, 64};
    static constexpr qsizetype kMostUnits = kClassUnits[kClasses - 1];
    // The class of a buffer of units (at most kMostUnits).
    static constexpr int ClassOf(qsizetype units) { return units <= kClassUnits[0] ? 0 : (units <= kClassUnits[1] ? 1 : 2); }
    CICBlockPool* pools[kClasses] = {};
    TextPools() = default;
    TextPools(const TextPools&) = delete;
    TextPools& operator=(const TextPools&) = delete;
    ~TextPools();
};
// A buffer for length characters and the NUL, the text left to the caller.
// Inline while the text fits a pool already made: one or two per record.
char16_t* NewTextUnitsSlow(qsizetype length, TextPools* pools);
inline char16_t* NewTextUnits(qsizetype length, TextPools* pools)
{
    const qsizetype units = length + 1;
    if (pools != nullptr && units <= TextPools::kMostUnits) {
        if (CICBlockPool* pool = pools->pools[TextPools::ClassOf(units)])
            return reinterpret_cast<char16_t*>(pool->AllocateUnfilled());
    }
    return NewTextUnitsSlow(length, pools);
}
inline char16_t* NewText(const QString& text, TextPools* pools)
{
    char16_t* buffer = NewTextUnits(text.size(), pools);
    if (!text.isEmpty())
        std::memcpy(buffer, text.constData(), size_t(text.size()) * sizeof(char16_t));
    buffer[text.size()] = 0;
    return buffer;
}
void FreeText(char16_t* text);

} // namespace tabulon
