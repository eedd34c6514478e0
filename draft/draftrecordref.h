#pragma once
// A stable handle to a record of a draft. Objects that point at other
// draft records (a sign's anchor, the sheet list, pieces) keep one of these
// instead of a bare record pointer: it answers null once the record has
// left the draft, and it follows the record when rows move. A record taken
// out by a delete that undo can bring back keeps its block, so the handle
// finds it again after the undo.

#include "tabulon/tabulondefs.h"

#include <cstdint>

class CICDraft;

class CICDraftRecordRef
{
public:
    CICDraftRecordRef() = default;
    CICDraftRecordRef(CICDraft* draft, BYTE* record);
    // The draft alone: Get answers null, GetDraft the draft.
    static CICDraftRecordRef DraftOnly(CICDraft* draft)
    {
        CICDraftRecordRef ref;
        ref.m_pDraft = draft;
        return ref;
    }

    // As a handle made of draft and record, written in place: a handle
    // made aside and copied in is read back in pieces other than those it
    // was written in, which waits for every store before it to be done.
    void Set(CICDraft* draft, BYTE* record);
    // The record while it is in the draft, else null.
    BYTE* Get() const;
    // The row of the record, -1 when it is gone.
    int GetRow() const;
    CICDraft* GetDraft() const { return m_pDraft; }
    bool IsNull() const { return m_pRecord == nullptr; }
    void Reset() { *this = CICDraftRecordRef(); }
    // Same record (both null counts as the same).
    bool Refers(const BYTE* record) const { return record != nullptr && Get() == record; }
    bool operator==(const CICDraftRecordRef& other) const
    {
        return m_pDraft == other.m_pDraft && m_pRecord == other.m_pRecord && m_nTag == other.m_nTag;
    }

private:
    CICDraft* m_pDraft = nullptr;
    BYTE* m_pRecord = nullptr;
    uint64_t m_nTag = 0;
    mutable int m_nRowHint = -1;
};
