#pragma once
// The construction step settings as the geometry and the model see them.
// This base answers with the kernel's fixed defaults; the document's
// environment derives from it and answers from the standard variables of the
// current draft ("$CalculatorStep", "$NearDistance" and the others) by
// overriding every getter. The kernel's own routines use the defaults as
// constants and never go through an environment.

#include "platform/cobject.h"

class CICDataSet;

class CICEnvironment : public CObject
{
    KV_DECLARE_DYNAMIC(CICEnvironment)
public:
    CICEnvironment() = default;

    virtual double GetDenomination() const { return 1.0; }
    virtual double GetSplainAddStep() const { return 300.0; }
    virtual double GetSplainAngleDist() const { return 15.0; }
    virtual double GetSplainParamStep() const { return 1.0; }
    virtual double GetArchStep() const { return 1.0; }
    virtual double GetSegmentStep() const { return 1.0; }
    virtual double GetDistanceStep() const { return 1.0; }
    virtual double GetNearDistance() const { return 12.0; }
    virtual double GetCalculatorStep() const { return 1e-8; }

    // The application-wide copy of table rows (the internal clipboard).
    virtual CICDataSet* GetClipDataSet() const { return nullptr; }
    // Replaces that copy with rows first..last of set; returns the new copy.
    virtual CICDataSet* SetClipDataSet(CICDataSet* set, int first, int last);
};
