#include "tabulon/blockpool.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kHeader = CICBlockPool::kHeader;
constexpr size_t kMostChunkSlots = 4096;

CICBlockPool*& PoolSlot(BYTE* block)
{
    return *reinterpret_cast<CICBlockPool**>(block - kHeader);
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

void CICBlockPool::AddChunk()
{
    // Chunks grow with the pool: few for small tables, few large ones for
    // tables of many records.
    const size_t bytes = m_nSlot * m_nChunkSlots;
    // Not zeroed here: every block is as it is handed out.
    m_chunks.push_back(std::unique_ptr<BYTE[]>(new BYTE[bytes]));
    m_pNext = m_chunks.back().get();
    m_pEnd = m_pNext + bytes;
    m_nChunkSlots = std::min(m_nChunkSlots * 2, kMostChunkSlots);
}

void CICBlockPool::Reserve(size_t count)
{
    if (m_pFree != nullptr)
        return;
    const size_t left = size_t(m_pEnd - m_pNext) / m_nSlot;
    if (left >= count)
        return;
    m_nChunkSlots = std::max(m_nChunkSlots, std::min(count - left, kMostChunkSlots));
}

void CICBlockPool::Free(BYTE* block)
{
    if (block == nullptr)
        return;
    CICBlockPool* pool = PoolSlot(block);
    std::memcpy(block, &pool->m_pFree, sizeof pool->m_pFree);
    pool->m_pFree = block;
    --pool->m_nLive;
    pool->DeleteWhenUnused();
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
