#pragma once
// The shared behaviour of every master: the collected inputs, the pick
// mode, the temporary draft objects, the saved step, the parent's texts and
// the fixed ways of stopping, stepping back, finishing and completing.
//
// The interpreter's active master owns its parent chain, so handing control
// back to the parent deletes this master: the hand-over code keeps what it
// still needs in locals before it does.

#include "interpreter/master.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CICAlgorithm;
class CICDraft;
class CICDraftObject;
class CICDrawParams;
class CICMasterHost;
class CICOperandDefinition;

class CICMasterBase : public CICMaster
{
public:
    enum : unsigned {
        IDS_CANCELLED = 3011,          // "Отмена"
        IDS_CANNOT_COMPLETE = 5216,
        WM_SHOW_MASTER_OBJECTS = 1046,
    };

    // Saves the host's last output line, prompt and typed text: a master
    // made while another is active becomes its child right after.
    CICMasterBase(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host);
    ~CICMasterBase() override;

    int Reset() override;
    void Stop() override;
    void Finish() override;
    void Complete() override;
    void StepBack() override;
    int GetPickMode() const override { return m_nPickMode; }
    virtual void ShowPrompt() {}
    // Called on the active master when a new master is made while it runs
    // (the new one becomes its child).
    virtual void OnChildAttached() {}
    virtual int CanStepForward() const { return 0; }
    virtual int IsBusy() const { return (GetParent() != nullptr || m_nInputCount > 0) && m_nInputState == 0; }
    virtual void SelectActionGroup(int group) { m_nActionGroup = group; }
    // The grammar node an operator master waits for; null for others.
    virtual const CICOperandDefinition* GetCurrentOperand() const { return nullptr; }

    // Written by the draft view's click handler before it hands a pick over.
    void SetMousePoint(double x, double y)
    {
        m_dMouseX = x;
        m_dMouseY = y;
        m_bMousePointValid = 1;
    }
    int IsMousePointValid() const { return m_bMousePointValid; }
    int GetInputCount() const { return m_nInputCount; }
    const QStringList& GetInputs() const { return m_arInputs; }
    int GetInputState() const { return m_nInputState; }
    void SetInputState(int state) { m_nInputState = state; }
    // The child that supplied the operand asked for now stepped back past
    // its first input: this master takes ordinary inputs again.
    virtual void OperandChildLeft() { m_nInputState = 0; }
    // The object a question or a child is asked about before it becomes
    // an input (its pick stays shown); empty when none.
    virtual QString GetAskedObject() const { return QString(); }
    QString GetResultText() const { return m_strResult; }
    void SetResultText(const QString& text) { m_strResult = text; }
    void SetRefreshOnFinish(int on) { m_bRefreshOnFinish = on; }
    int GetRepeatOverride() const { return m_nRepeatOverride; }
    void SetRepeatOverride(int value) { m_nRepeatOverride = value; }
    const std::vector<std::unique_ptr<CICDraftObject>>& GetTempObjects() const { return m_arTemp; }
    void AddTempObject(std::unique_ptr<CICDraftObject> object);
    // A star of short strokes at the world point, the size of the
    // interpreter's point marks on the draft view (a third of it when
    // small), bound to the record; nothing without a draft view.
    void AddPointMark(double x, double y, unsigned char* record, int small);
    void ClearTempObjects();
    // The temporary objects from index start on leave.
    void RemoveTempObjectsFrom(size_t start);
    // A private copy of draw parameters some masters draw with; owned and
    // deleted with the master.
    void SetOwnDrawParams(std::unique_ptr<CICDrawParams> params);
    CICDrawParams* GetOwnDrawParams() const { return m_pOwnDrawParams.get(); }
    CICMasterHost* GetHost() const { return m_pHost; }
    CICInterpretator& GetInterpreter() const { return m_interp; }

    // The application's insert mode: a top-level master appends its result
    // after a blank to the operand of the current algorithm row.
    void InsertIntoCurrentRow(const QString& text);
    // The name picked in the insert mode without a master goes the same way:
    // the current row's operand gets a blank and the text; false without a
    // current row.
    static bool AppendToCurrentOperand(CICAlgorithm* algorithm, const QString& text);

    [[noreturn]] static void RaiseErrorText(const QString& text);

protected:
    // What the master showed and held before one input: the step a step
    // back returns to. Changes an input makes beyond the inputs (ends put
    // in order, a working copy made) are undone with it.
    struct Step
    {
        QString prompt;
        QString typed;
        int pickMode = 0;
        std::vector<std::function<void()>> undo;
    };

    // The step as it stands, kept for the input that comes next; a refused
    // input keeps nothing.
    void SaveStep();
    void SetPrompt(const QString& text);
    void AppendInputText(const QString& text);
    // A mouse choice left for confirmation: the prompt again, the text on
    // the input line, where Enter brings it back typed.
    void OfferForConfirmation(const QString& text);
    void AddInput(const QString& text);
    void SetPickMode(int mode) { m_nPickMode = mode; }
    // The last input's step undoes this too when it is taken back (called
    // after the input is added).
    void UndoOnStepBack(std::function<void()> undo);
    // Takes the last input off with its step: the step's undo actions run,
    // last first; its prompt, typed text and pick mode go to step.
    QString TakeLastInput(Step* step = nullptr);
    // The step's prompt and typed text on the input line, its pick mode.
    void ShowStep(const Step& step);

    CICInterpretator& m_interp;
    CICInterpreterDocument* m_pDocument;
    CICMasterHost* m_pHost;
    CICDraft* m_pSearchDraft = nullptr;

    int m_nSpare = 0;
    double m_dSpare = 0.0;
    int m_nActionGroup = 0;
    int m_bMousePointValid = 0;
    double m_dMouseX = 0.0;
    double m_dMouseY = 0.0;
    int m_nInputCount = 0;
    int m_nRepeatOverride = 0;
    int m_nInputState = 0;
    int m_nPickMode = 1;
    int m_nHeldPickMode = 0;
    int m_bRefreshOnFinish = 0;
    // A measurement kept on the screen keeps its picks highlighted after
    // the master finishes.
    int m_bKeepPicksShown = 0;
    QStringList m_arInputs;
    QString m_strParentLastLine;
    QString m_strParentPrompt;
    QString m_strParentTyped;
    QString m_strResult;

    // The parent active again with its prompt and typed text as they were
    // when this master started (its last output line repeated when asked);
    // this master is deleted.
    void ReturnToParent(bool repeatLastLine);

private:
    Step CurrentStep() const;

    // One step a collected input: the step before input k at k.
    std::vector<Step> m_steps;
    Step m_savedStep;
    bool m_bStepSaved = false;
    std::vector<std::unique_ptr<CICDraftObject>> m_arTemp;
    std::unique_ptr<CICDrawParams> m_pOwnDrawParams;
};
