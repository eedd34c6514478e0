#pragma once
// The document's part of building the model over its interpreter: the
// per-trio drafts, the model-building and stop flags, the model snapshot
// and the model windows.

#include "model/interpreterbuildhost.h"

class CVuredaruzazDoc;

class CICDocModelBuildHost : public CICInterpreterBuildHost
{
public:
    explicit CICDocModelBuildHost(CVuredaruzazDoc& doc);

    int CloseModelWindows() override;
    QString GetAlgorithmTitle() const override;
    int GetFaceDownSetting() const override;
    bool GetKeepDrafts() const override { return m_bKeepDrafts; }
    // The trio's own draft becomes current, so that the run builds into it.
    void AddDraftTrio(const CICModelTrioDef& def) override;
    void SelectTrio(int index) override;
    void DeleteDraftTrios() override;
    // The base trio's draft is shown in red, the others hidden.
    void FinishDraftTrios(const CICModelTrioDef& base) override;
    // On while the trios are built; off clears every stop request.
    void SetAskToStop(bool on) override;
    bool IsStopRequested() const override;
    void SetIndividualMarker(int on) override;
    void SaveStateSnapshot() override;
    void SetDocumentModified() override;
    // The document's pieces are the interpreter's: runners collect them as
    // the plain host does.
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        return std::make_unique<CICInterpreterBuildHost>(interpreter);
    }
    QString GetUserName() const override;

    // Set by the comparison of trios: each trio keeps its own draft.
    bool m_bKeepDrafts = false;

private:
    CVuredaruzazDoc& m_doc;
};
