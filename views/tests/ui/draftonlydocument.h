/*
 * Supplies a draft view with fixed, neutral answers to the questions it puts to its document.
 * Queries return null, 0, false or an empty list, with a few exceptions noted below, and commands
 * do nothing. The class adds no data of its own, so a setter has no effect on the matching getter
 * and the calls can come in any order.
 */
#pragma once
// A document of a draft alone, for tests and benchmarks that draw or pick
// without an algorithm: no environment, nothing to undo, no dialogs.

#include "geometry/black.h"
#include "views/ui/draftview.h"

// The override on each method makes the compiler report a signature that has changed in
// CICDraftViewDocument; without it the stub would quietly become a separate function.
class CICDraftOnlyDocument : public CICDraftViewDocument
{
public:
    // Code that runs on this document has to manage without an environment.
    CICEnvironment* GetEnvironment() override { return nullptr; }
    void InsertTextIntoRow(int) override {}
    int CanUndoAlgorithm() const override { return 0; }
    int CanRedoAlgorithm() const override { return 0; }
    void UndoAlgorithm() override {}
    void RedoAlgorithm() override {}
    // Reports that no value was entered and leaves the caller's string as it was.
    bool AskValue(const QString&, QString&) override { return false; }
    std::vector<CICDraftObject*> GetPreviewObjects() override { return {}; }
    // No master, no modes, no grading, no dialogs.
    CICDraft* GetGradingDraft() override { return nullptr; }
    int IsRunning() const override { return 0; }
    int HasMaster() const override { return 0; }
    int GetPickMode() const override { return 0; }
    std::vector<CICDraftObject*> GetMasterObjects() override { return {}; }
    // The one integer query here that answers -1 instead of 0.
    int GetMasterNodesShown() const override { return -1; }
    void SetMasterMousePoint(double, double) override {}
    // Reports success although the text is dropped; the other bool methods here return false.
    bool PassPickToMaster(const QString&) override { return true; }
    // Picks the first name without asking. value(0) gives an empty string for an empty list, where
    // indexing would be out of range.
    QString ChooseName(const QStringList& names) override { return names.value(0); }
    int IsIdentificationMode() const override { return 0; }
    int CopyIdentificationText() const override { return 0; }
    int IsInsertionMode() const override { return 0; }
    bool AppendToCurrentOperand(const QString&) override { return false; }
    void GoToAlgorithmRow(int) override {}
    void PassInputToMaster(const QString&) override {}
    void ShowSheetTab(int) override {}
    // Returns false without touching the caller's list.
    bool ChooseGradingTrios(std::vector<TrioDraft>&) override { return false; }
    void StartDraftGradation() override {}
    // No repaint follows from this call, so a test that needs a new picture has to draw it itself.
    void InvalidateDraftViews() override {}
    int IsBezierCorrection() const override { return 0; }
    int IsBezierHandleFixed(double, double) const override { return 0; }
    // The flag is dropped, and IsBezierHandleFixed goes on answering 0.
    void SetBezierHandleFixed(int, double, double) override {}
    void ResetBezierHandle(double, double) override {}
    int GetBezierIntervalPointCount(double, double) const override { return 0; }
    void SetBezierIntervalPointCount(int, double, double) override {}
    void BeginBezierDrag(double, double) override {}
    void EndBezierDrag() override {}
    void HideControlBars() override {}
    void RestoreControlBars() override {}
    void StartTabletInput() override {}
    void StopMaster() override {}
    void CompareSizes(CICDraftView*) override {}
    int GetMasterOperatorId() const override { return 0; }
    int GetMasterInputCount() const override { return 0; }
    int IsCalculatorMaster() const override { return 0; }
    int IsMultiExecutionMaster() const override { return 0; }
    void SetMasterCtrlFlag() override {}
    CICDraftObject* GetMasterLastPicked() const override { return nullptr; }
    // The object is not remembered: GetMasterLastPicked still returns null afterwards, and no
    // pointer is kept that could outlive the object.
    void SetMasterLastPicked(CICDraftObject*) override {}
    void AcceptMasterInput(const QString&) override {}
    void StartMasterDistance(CICDraftObject*) override {}
    void StartMasterDistanceCurve(CICDraftObject*) override {}
    void StartMasterAngle3P(CICDraftObject*) override {}
    void StartMasterDirection(CICDraftObject*, CICDraftObject*) override {}
    void StartMasterTwoPointsOnLine(CICDraftObject*) override {}
    void StartMasterEditBindVar(const QString&) override {}
    void RunToAlgorithmRow(int) override {}
    void ShowHelp(unsigned) override {}
    // The record stays as the caller passed it, so its contents must not be expected to change.
    void FillHistoryRecord(CICBlack*) override {}
    void RecordPrint(const CICBlack&) override {}
    void PassCharToInputLine(const QString&) override {}
    void PassKeyToInputLine(int, Qt::KeyboardModifiers) override {}
    CICDraft* ActivateGradingView() override { return nullptr; }
};
