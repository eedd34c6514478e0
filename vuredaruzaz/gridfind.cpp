/*
 * Searches the shown records of a data set field by field for a text and replaces matches in
 * place. FindNext resumes from the last match, kept as a field index and a character position
 * while its row is the data set's current record, and then steps from record to record;
 * ReplaceCurrent edits that same match. The data set must be set before the search columns are
 * added, because setting it empties their list. ReplaceAll alternates replacing and searching
 * until the search is back at its first match or finds nothing.
 */
#include "vuredaruzaz/gridfind.h"

#include "geometry/textfunctions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

namespace {
// Rounds of "Заменить все" when the replacement holds the search text.
constexpr int kMaxReplaceRounds = 100000;
} // namespace

const QString& CICTextGridSearch::Delimiters()
{
    static const QString delimiters = QStringLiteral("|,-+*/^><=&() ");
    return delimiters;
}

void CICTextGridSearch::SetDataSet(CICDataSet* dataSet)
{
    m_pDataSet = dataSet;
    m_fields.clear();
}

void CICTextGridSearch::FollowDataSet(CICDataSet* dataSet)
{
    // The same set again keeps the match, so a search can go on from it. The field indexes are
    // reused as they are and must also be valid in the new set.
    if (dataSet == m_pDataSet)
        return;
    m_pDataSet = dataSet;
    Reset();
}

void CICTextGridSearch::Reset()
{
    m_nLastPos = -1;
    m_nLastField = 0;
    m_bFound = false;
    m_bLastReplaced = false;
}

QString CICTextGridSearch::FieldText(int fieldIndex, int row) const
{
    CICField* field = m_pDataSet->GetField(m_fields[size_t(fieldIndex)]);
    BYTE* record = m_pDataSet->GetRecordPtr(row);
    // A field with a master is searched by its master string. Replace mode needs the stored text,
    // because ReplaceCurrent cuts that text at the position found here.
    if (!m_bReplaceMode && field->HaveMaster())
        return field->GetMasterString(record);
    return field->GetAsString(record);
}

int CICTextGridSearch::MatchInText(const QString& text, int start) const
{
    const int length = int(m_strFind.size());
    while (start >= 0 && start < int(text.size())) {
        const int found = FindTextNoCase(QStringView(text).mid(start), m_strFind, !m_bMatchCase);
        if (found < 0)
            return -1;
        const int p = start + found;
        if (!m_bWholeWord)
            return p;
        // The ends of the text bound a word as delimiters do. For the whole word "ab" in "abc+ab",
        // position 0 fails because "c" follows, the scan goes on from 1, and position 4 fits
        // between "+" and the end.
        const bool boundedBefore = p == 0 || Delimiters().contains(text[p - 1]);
        const bool boundedAfter = p + length >= int(text.size()) || Delimiters().contains(text[p + length]);
        if (boundedBefore && boundedAfter)
            return p;
        if (p > int(text.size()) - 2)
            return -1;
        start = p + 1;
    }
    return -1;
}

// A last position of -1 means a fresh record, searched from its first field. Otherwise the fields
// before the last match are skipped and its own field is searched from behind the match.
bool CICTextGridSearch::SearchRecord(int row)
{
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_nLastPos >= 0 && i < m_nLastField)
            continue;
        const QString text = FieldText(i, row);
        int start = 0;
        // After a replacement the search goes on behind the inserted text, or a replacement
        // holding the search text would match itself: with "a" replaced by "aa" at 3 it starts at
        // 5. Otherwise it moves by one character, so overlapping matches are found too.
        if (m_nLastPos >= 0)
            start = m_bReplaceMode && m_bLastReplaced ? m_nLastPos + int(m_strReplace.size()) : m_nLastPos + 1;
        const int p = MatchInText(text, start);
        m_bLastReplaced = false;
        if (p < 0) {
            // The position belonged to this field; clearing it lets the next field be searched
            // from its start.
            m_nLastPos = -1;
            continue;
        }
        m_nLastPos = p;
        m_nLastField = i;
        return true;
    }
    return false;
}

// Steps in the order shown, not in the order stored, by turning the real row number into a shown
// position and back. Everywhere wraps: with 5 records shown, position 4 leads to 0; the other
// directions stop at the ends.
bool CICTextGridSearch::StepRecord(int& row) const
{
    const int shown = m_pDataSet->GetNumShowRecords();
    const int position = m_pDataSet->GetRecordShowNumber(row);
    if (shown == 0 || position < 0)
        return false;
    switch (m_nDirection) {
    case Backward:
        if (position == 0)
            return false;
        row = m_pDataSet->GetRecordRealNumber(position - 1);
        return true;
    case Forward:
        if (position >= shown - 1)
            return false;
        row = m_pDataSet->GetRecordRealNumber(position + 1);
        return true;
    default:
        row = m_pDataSet->GetRecordRealNumber(position + 1 < shown ? position + 1 : 0);
        return true;
    }
}

bool CICTextGridSearch::FindNext(bool report)
{
    if (m_pDataSet == nullptr || m_strFind.isEmpty() || m_fields.empty())
        return false;
    m_bFound = false;
    // As many steps as there are records let an Everywhere search come back to its start record
    // and search it again from the beginning, which finds matches before the last one.
    const int allowed = m_nRecordCountOverride > 0 ? 0 : m_pDataSet->GetNumRecords();
    const int start = m_pDataSet->GetCurRecord();
    int row = start;
    bool found = row >= 0 && SearchRecord(row);
    for (int steps = 0; !found && row >= 0 && steps < allowed; ++steps) {
        if (!StepRecord(row))
            break;
        // The last position is valid for the previous record only.
        m_nLastPos = -1;
        m_nLastField = 0;
        m_bLastReplaced = false;
        found = SearchRecord(row);
    }
    if (!found) {
        m_nLastPos = -1;
        m_pDataSet->GotoRecord(start);
        m_pDataSet->ShowActiveRecord();
        if (report)
            kv::MessageBoxId(IDS_NOT_FOUND);
        return false;
    }
    // The record is made current before m_onFound runs, so the callback finds the data set on the
    // match.
    m_pDataSet->GotoRecord(row);
    m_pDataSet->ShowActiveRecord();
    m_bFound = true;
    if (m_onFound)
        m_onFound();
    return true;
}

bool CICTextGridSearch::ReplaceCurrent()
{
    if (m_pDataSet == nullptr || m_strFind.isEmpty() || m_fields.empty() || m_nLastPos < 0)
        return false;
    const int row = m_pDataSet->GetCurRecord();
    if (row < 0)
        return false;
    CICField* field = m_pDataSet->GetField(m_fields[size_t(m_nLastField)]);
    const QString text = field->GetAsString(m_pDataSet->GetRecordPtr(row));
    const auto cs = m_bMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The record or the search text may have changed since the match was found, so the text at the
    // position is compared again before it is cut.
    if (QStringView(text).mid(m_nLastPos).startsWith(m_strFind, cs) == false)
        return false;
    if (!m_pDataSet->CanEditRecord(row)) {
        kv::MessageBoxId(IDS_ROW_LOCKED);
        return false;
    }
    const QString changed = text.left(m_nLastPos) + m_strReplace + text.mid(m_nLastPos + m_strFind.size());
    if (m_bReplacingAll && !m_bUndoStepOpen) {
        m_pDataSet->SaveRollbackBegin();
        m_bUndoStepOpen = true;
    }
    m_pDataSet->Edit();
    field->SetAsString(changed);
    m_pDataSet->Post();
    m_bLastReplaced = true;
    return true;
}

void CICTextGridSearch::Replace()
{
    // The result of the replacement is not checked: the search moves on even from a row that may
    // not be edited. The last search is silent, so running out of matches shows no message here.
    if (m_bFound)
        ReplaceCurrent();
    else if (FindNext(true))
        ReplaceCurrent();
    FindNext(false);
}

int CICTextGridSearch::ReplaceAll()
{
    int count = 0;
    // One undo takes every replacement back.
    struct OneUndoStep
    {
        CICTextGridSearch& search;
        explicit OneUndoStep(CICTextGridSearch& s) : search(s) { search.m_bReplacingAll = true; }
        ~OneUndoStep()
        {
            // Runs on every way out, an exception included, and ends the rollback step only if a
            // replacement has begun one.
            if (search.m_bUndoStepOpen && search.m_pDataSet != nullptr)
                search.m_pDataSet->SaveRollbackEnd();
            search.m_bReplacingAll = search.m_bUndoStepOpen = false;
        }
    } step(*this);
    if (FindNext(true)) {
        const int startPos = m_nLastPos;
        const int startField = m_nLastField;
        const int startRow = m_pDataSet->GetCurRecord();
        for (int round = 0; m_bFound && round < kMaxReplaceRounds; ++round) {
            if (ReplaceCurrent())
                ++count;
            if (!FindNext(false))
                break;
            // A match still in its old place ends the round. A single record "a" with "a" replaced
            // by "aa" is found again at position 0 after one replacement, and the count stays 1.
            if (m_nLastPos == startPos && m_nLastField == startField && m_pDataSet->GetCurRecord() == startRow)
                break;
        }
    }
    kv::MessageBox(kv::FormatStr(IDS_REPLACED_COUNT, count));
    return count;
}
