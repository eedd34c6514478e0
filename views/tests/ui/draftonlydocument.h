#pragma once
// A document of a draft alone, for tests and benchmarks that draw or pick
// without an algorithm: no environment, nothing to undo, no dialogs.

#include "views/ui/draftview.h"

class CICDraftOnlyDocument : public CICDraftViewDocument
{
public:
    CICEnvironment* GetEnvironment() override { return nullptr; }
    void InsertTextIntoRow(int) override {}
    int CanUndoAlgorithm() const override { return 0; }
    int CanRedoAlgorithm() const override { return 0; }
    void UndoAlgorithm() override {}
    void RedoAlgorithm() override {}
    bool AskValue(const QString&, QString&) override { return false; }
    std::vector<CICDraftObject*> GetPreviewObjects() override { return {}; }
};
