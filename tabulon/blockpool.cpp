#include "tabulon/blockpool.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kMostChunkSlots = 4096;

CICBlockPool*& PoolSlot(BYTE* block)
{
    return *reinterpret_cast<CICBlockPool**>(block - kHeader);
}

void Prefetch(const BYTE* block, size_t size)
{
    constexpr size_t kLine = 64;
    constexpr size_t kMostLines = 8;
    const size_t lines = std::min((size + kLine - 1) / kLine, kMostLines);
    for (size_t i = 0; i < lines; ++i)
        __builtin_prefetch(block + i * kLine, 1);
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

BYTE* CICBlockPool::Allocate()
{
    BYTE* block = nullptr;
    if (m_pFree != nullptr) {
        block = m_pFree;
        std::memcpy(&m_pFree, block, sizeof m_pFree);
        // The freed blocks of a large table have long left the cache: the
        // next one is fetched while the caller fills this one.
        if (m_pFree != nullptr)
            Prefetch(m_pFree, m_nSize);
    } else {
        if (m_pNext == m_pEnd)
            AddChunk();
        block = m_pNext + kHeader;
        m_pNext += m_nSlot;
        PoolSlot(block) = this;
    }
    std::memset(block, 0, m_nSize);
    ++m_nLive;
    return block;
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
constexpr qsizetype kClassUnits[TextPools::kClasses] = {16, 32, 64};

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

char16_t* NewTextUnits(qsizetype length, TextPools* pools)
{
    const qsizetype units = length + 1;
    if (pools != nullptr) {
        for (int c = 0; c < TextPools::kClasses; ++c) {
            if (units > kClassUnits[c])
                continue;
            CICBlockPool*& pool = pools->pools[c];
            if (pool == nullptr)
                pool = CICBlockPool::Create(size_t(kClassUnits[c]) * sizeof(char16_t));
            return reinterpret_cast<char16_t*>(pool->Allocate());
        }
    }
    return HeapText(units);
}

char16_t* NewText(const QString& text, TextPools* pools)
{
    char16_t* buffer = NewTextUnits(text.size(), pools);
    WriteText(buffer, text);
    return buffer;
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
