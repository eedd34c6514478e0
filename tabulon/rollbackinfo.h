#pragma once
// One step of a data set's undo history, and the history itself.

#include "tabulon/tabulondefs.h"

#include <functional>
#include <memory>
#include <new>
#include <vector>

class CObject;

class CICRollbackInfo
{
public:
    CICRollbackInfo() = default;
    CICRollbackInfo(BYTE* data, eRBType type, int row);
    CICRollbackInfo(const CICRollbackInfo&) = delete;
    CICRollbackInfo& operator=(const CICRollbackInfo&) = delete;
    // Frees the data block (not the values a record block owns: the data
    // set frees those first).
    ~CICRollbackInfo();

    // A record block owned by the step: the deleted record (rbDelete), the
    // record taken out by undo (rbInsert), or the other version (rbEdit).
    BYTE* m_pData = nullptr;
    eRBType m_eType = rbNone;
    int m_nRow = -1;
    BYTE m_nState = 0;     // rbRecInfo: the other version of the state byte

    // rbFunction: the object, the function and the caller's data copy.
    // Apart, so that the many record steps stay small.
    struct Function
    {
        CObject* m_pObject = nullptr;
        std::function<void(CObject*, int, BYTE*)> m_function;
        std::vector<BYTE> m_data;
    };
    std::unique_ptr<Function> m_pFunction;
};

// The steps in order, kept by value in chunks: a step keeps its address
// while it lives, and a run that records tens of thousands of steps makes
// one allocation per chunk, none after a clear (the chunks are kept).
class CICRollbackList
{
public:
    CICRollbackList() = default;
    CICRollbackList(const CICRollbackList&) = delete;
    CICRollbackList& operator=(const CICRollbackList&) = delete;
    ~CICRollbackList()
    {
        while (m_nSize > 0)
            PopBack();
    }

    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    CICRollbackInfo& operator[](size_t i) { return Slot(i); }
    const CICRollbackInfo& operator[](size_t i) const { return const_cast<CICRollbackList*>(this)->Slot(i); }
    CICRollbackInfo& back() { return Slot(m_nSize - 1); }

    CICRollbackInfo& EmplaceBack(BYTE* data, eRBType type, int row)
    {
        if (m_nSize == m_chunks.size() * kChunk)
            m_chunks.push_back(std::make_unique<Chunk>());
        CICRollbackInfo* step = new (&Slot(m_nSize)) CICRollbackInfo(data, type, row);
        ++m_nSize;
        return *step;
    }
    void PopBack()
    {
        --m_nSize;
        Slot(m_nSize).~CICRollbackInfo();
    }

private:
    static constexpr size_t kChunk = 256;
    struct Chunk
    {
        alignas(CICRollbackInfo) unsigned char bytes[kChunk * sizeof(CICRollbackInfo)];
    };
    CICRollbackInfo& Slot(size_t i)
    {
        return *std::launder(reinterpret_cast<CICRollbackInfo*>(m_chunks[i / kChunk]->bytes) + i % kChunk);
    }

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    size_t m_nSize = 0;
};
