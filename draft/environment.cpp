/*
 * Supplies the construction steps by reading fixed rows of the current draft, and passes clip data
 * requests on to the document. Nothing is cached, so a change of draft or of a value counts from
 * the next call. SetDocument has to come before any step is read.
 */
#include "draft/environment.h"

#include "draft/draft.h"
#include "platform/exceptions.h"

KV_IMPLEMENT_DYNAMIC(CICEnvironmentVuredaruzaz, CICEnvironment)

double CICEnvironmentVuredaruzaz::Row(int row) const
{
    // The draft is asked for anew each time and may be null even with a document bound; both cases
    // end in the same exception.
    CICDraft* draft = m_pDocument != nullptr ? m_pDocument->GetCurrentDraft() : nullptr;
    if (draft == nullptr)
        throw CInvalidArgException();
    return draft->GetStandardValue(row);
}

double CICEnvironmentVuredaruzaz::GetDenomination() const { return Row(CICDraft::ROW_DENOMINATION); }
double CICEnvironmentVuredaruzaz::GetSplainAddStep() const { return Row(CICDraft::ROW_SPLAIN_ADD_STEP); }
double CICEnvironmentVuredaruzaz::GetSplainAngleDist() const { return Row(CICDraft::ROW_SPLAIN_ANGLE_DIST); }
double CICEnvironmentVuredaruzaz::GetSplainParamStep() const { return Row(CICDraft::ROW_SPLAIN_PARAM_STEP); }
double CICEnvironmentVuredaruzaz::GetArchStep() const { return Row(CICDraft::ROW_ARCH_STEP); }
double CICEnvironmentVuredaruzaz::GetSegmentStep() const { return Row(CICDraft::ROW_SEGMENT_STEP); }
double CICEnvironmentVuredaruzaz::GetDistanceStep() const { return Row(CICDraft::ROW_DISTANCE_STEP); }
double CICEnvironmentVuredaruzaz::GetNearDistance() const { return Row(CICDraft::ROW_NEAR_DISTANCE); }
double CICEnvironmentVuredaruzaz::GetCalculatorStep() const { return Row(CICDraft::ROW_CALCULATOR_STEP); }

CICDataSet* CICEnvironmentVuredaruzaz::GetClipDataSet() const
{
    // Unlike the steps, a missing document is no error here and gives null.
    return m_pDocument != nullptr ? m_pDocument->GetClipDataSet() : nullptr;
}

CICDataSet* CICEnvironmentVuredaruzaz::SetClipDataSet(CICDataSet* set, int first, int last)
{
    // The range goes on unchecked, and the pointer returned is the document's copy, not the set
    // passed in.
    return m_pDocument != nullptr ? m_pDocument->StoreDataSetCopy(set, first, last) : nullptr;
}
