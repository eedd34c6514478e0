/*
 * Ties a record's address to a tag and row hint taken when the handle is set, and checks them
 * again at each Get. GetRow goes through Get, so a lost record answers -1 instead of an old row.
 */
#include "draft/draftrecordref.h"

#include "draft/draft.h"

CICDraftRecordRef::CICDraftRecordRef(CICDraft* draft, BYTE* record)
{
    Set(draft, record);
}

void CICDraftRecordRef::Set(CICDraft* draft, BYTE* record)
{
    if (draft == nullptr || record == nullptr) {
        Reset();
        return;
    }
    m_pDraft = draft;
    m_pRecord = record;
    m_nTag = draft->GetRecordTag(record);
    m_nRowHint = draft->RowHintOf(record);
}

BYTE* CICDraftRecordRef::Get() const
{
    if (m_pRecord == nullptr)
        return nullptr;
    // The tag first: a block freed and handed to a new record has lost it.
    if (!m_pDraft->HasRecordTag(m_pRecord, m_nTag))
        return nullptr;
    // A deleted record that undo may restore still has its tag, so the draft is asked too.
    return m_pDraft->HoldsRecord(m_pRecord, m_nRowHint) ? m_pRecord : nullptr;
}

int CICDraftRecordRef::GetRow() const
{
    return Get() != nullptr ? m_nRowHint : -1;
}
