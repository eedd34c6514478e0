#pragma once
// The document's construction environment: the step settings read from the
// standard variables of the document's current draft at every call. The
// document (a higher layer) implements CICDraftDocument and binds itself.

#include "geometry/environment.h"

class CICDraft;

// What the environment asks of its document.
class CICDraftDocument
{
public:
    virtual ~CICDraftDocument() = default;
    // The draft of the selected trio, else the main draft.
    virtual CICDraft* GetCurrentDraft() = 0;
    // The application-wide copy of table rows (null when there is none)
    // and its replacement by rows first to last of a set; the copy made.
    virtual CICDataSet* GetClipDataSet() = 0;
    virtual CICDataSet* StoreDataSetCopy(CICDataSet* set, int first, int last) = 0;
};

class CICEnvironmentVuredaruzaz : public CICEnvironment
{
    KV_DECLARE_DYNAMIC(CICEnvironmentVuredaruzaz)
public:
    CICEnvironmentVuredaruzaz() = default;

    void SetDocument(CICDraftDocument* document) { m_pDocument = document; }
    CICDraftDocument* GetDocument() const { return m_pDocument; }

    double GetDenomination() const override;
    double GetSplainAddStep() const override;
    double GetSplainAngleDist() const override;
    double GetSplainParamStep() const override;
    double GetArchStep() const override;
    double GetSegmentStep() const override;
    double GetDistanceStep() const override;
    double GetNearDistance() const override;
    double GetCalculatorStep() const override;
    CICDataSet* GetClipDataSet() const override;
    CICDataSet* SetClipDataSet(CICDataSet* set, int first, int last) override;

private:
    // The value of a standard row of the current draft; a missing document
    // or draft is a caller error.
    double Row(int row) const;

    CICDraftDocument* m_pDocument = nullptr;
};
