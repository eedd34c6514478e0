#pragma once
// One step of a data set's undo history, and the history itself.

#include "tabulon/tabulondefs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class CObject;

// 16 bytes and nothing to destroy: a run records a step or two a row, and
// the history frees what a step owns (CICRollbackList::Release).
class CICRollbackInfo
{
public:
    CICRollbackInfo() = default;
    CICRollbackInfo(BYTE* data, eRBType type, int row);
    CICRollbackInfo(const CICRollbackInfo&) = delete;
    CICRollbackInfo& operator=(const CICRollbackInfo&) = delete;

    // rbFunction: the object, the function and the caller's data copy.
    // Apart, so that the many record steps stay small.
    struct Function
    {
        CObject* m_pObject = nullptr;
        std::function<void(CObject*, int, BYTE*)> m_function;
        std::vector<BYTE> m_data;
    };

    // What the step owns, by its type: for rbFunction the callback, for
    // the others a record block (or null): the deleted record (rbDelete),
    // the record taken out by undo (rbInsert), or the other version
    // (rbEdit).
    union
    {
        BYTE* m_pData = nullptr;
        Function* m_pFunction;
    };
    int m_nRow = -1;
    eRBType m_eType = rbNone;
    BYTE m_nState = 0; // rbRecInfo: the other version of the state byte
};
static_assert(sizeof(CICRollbackInfo) == 16);
static_assert(std::is_trivially_destructible_v<CICRollbackInfo>);

// The steps in order, kept by value in chunks: a step keeps its address
// while it lives, and a run that records tens of thousands of steps makes
// one allocation per chunk, none after a clear (the chunks are kept).
// The positions of the steps that may own something are listed apart, so
// that a clear reads those and not every fix point and insert of a run.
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
        if (data != nullptr || OwnsWhenDone(type))
            m_owners.push_back(uint32_t(m_nSize));
        CICRollbackInfo* step = new (&Slot(m_nSize)) CICRollbackInfo(data, type, row);
        ++m_nSize;
        return *step;
    }
    void PopBack()
    {
        --m_nSize;
        if (!m_owners.empty() && m_owners.back() == m_nSize)
            m_owners.pop_back();
        Release(Slot(m_nSize));
    }
    // Empties the history from the last step down. `visit` sees each step
    // that may own a record before it is released: every step from
    // `firstUndone` on (an undone insert holds the record it took out) and
    // the steps before it whose kind owns something while done. The others
    // own nothing and are dropped unread.
    template <class Visit>
    void Clear(size_t firstUndone, Visit&& visit)
    {
        while (m_nSize > firstUndone) {
            visit(back());
            PopBack();
        }
        for (size_t k = m_owners.size(); k-- > 0;) {
            CICRollbackInfo& step = Slot(m_owners[k]);
            visit(step);
            Release(step);
        }
        m_owners.clear();
        m_nSize = 0;
    }

private:
    // A delete keeps the record, an edit the other version, a callback its
    // function; an insert owns its record only while undone.
    static bool OwnsWhenDone(eRBType type) { return type == rbDelete || type == rbEdit || type == rbFunction; }
    static void Release(CICRollbackInfo& step);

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
    std::vector<uint32_t> m_owners;
};
