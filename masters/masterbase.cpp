/*
 * Runs the dialogue common to the masters: it records inputs, takes them back, shows prompts
 * through the host and passes a result to the parent master. Each input is stored beside a step, a
 * snapshot of prompt, typed text and pick mode taken before it, so that StepBack can return there.
 * A derived AcceptInput calls SaveStep, checks its input and then calls AddInput. Finish and
 * ReturnToParent replace or delete the active master, which may be this object, so what they need
 * afterwards is copied to locals first. The host may be null throughout.
 */
#include "masters/masterbase.h"

#include "draft/draftobject.h"
#include "geometry/drawparams.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterexception.h"
#include "masters/masterhost.h"
#include "settings/operatordefinition.h"

// Has to run while the parent is still the active master: its last output line, prompt and typed
// text are saved here and put back when this master ends.
CICMasterBase::CICMasterBase(CICInterpretator& interpreter, CICInterpreterDocument* document, CICMasterHost* host)
    : m_interp(interpreter), m_pDocument(document), m_pHost(host)
{
    if (auto* active = dynamic_cast<CICMasterBase*>(m_interp.GetActiveMaster()))
        active->OnChildAttached();
    if (m_pHost != nullptr && m_interp.GetActiveMaster() != nullptr) {
        m_strParentLastLine = m_pHost->GetLastOutputLine();
        m_strParentPrompt = m_pHost->GetPrompt();
        m_strParentTyped = m_pHost->GetTypedText();
    }
}

CICMasterBase::~CICMasterBase()
{
    ClearTempObjects();
}

void CICMasterBase::SetOwnDrawParams(std::unique_ptr<CICDrawParams> params)
{
    m_pOwnDrawParams = std::move(params);
}

void CICMasterBase::AddTempObject(std::unique_ptr<CICDraftObject> object)
{
    if (object)
        m_arTemp.push_back(std::move(object));
}

void CICMasterBase::AddPointMark(double x, double y, unsigned char* record, int small)
{
    CICPreviewList strokes;
    // Any nonzero small draws the mark at a third of its size.
    m_interp.AddAuxPointMark(x, y, &strokes, record, small ? 1.0 / 3.0 : 1.0);
    for (auto& stroke : strokes)
        AddTempObject(std::move(stroke));
}

void CICMasterBase::RemoveTempObjectsFrom(size_t start)
{
    // The marks before start stay. The check matters because resize with a larger number would
    // append null pointers.
    if (start < m_arTemp.size())
        m_arTemp.resize(start);
}

void CICMasterBase::ClearTempObjects()
{
    m_arTemp.clear();
}

CICMasterBase::Step CICMasterBase::CurrentStep() const
{
    Step step;
    if (m_pHost != nullptr) {
        step.prompt = m_pHost->GetPrompt();
        step.typed = m_pHost->GetTypedText();
    }
    step.pickMode = m_nPickMode;
    return step;
}

// Call it before anything changes the prompt or pick mode. The snapshot waits for the next
// AddInput; if the input is rejected instead, the next call simply overwrites it.
void CICMasterBase::SaveStep()
{
    m_savedStep = CurrentStep();
    m_bStepSaved = true;
}

void CICMasterBase::UndoOnStepBack(std::function<void()> undo)
{
    // The action belongs to the newest recorded input, so it has to be registered after AddInput.
    // With no step recorded it is dropped.
    if (!m_steps.empty() && undo)
        m_steps.back().undo.push_back(std::move(undo));
}

void CICMasterBase::ShowStep(const Step& step)
{
    m_nPickMode = step.pickMode;
    if (m_pHost != nullptr) {
        m_pHost->ShowPrompt(step.prompt);
        m_pHost->AppendToInputLine(step.typed);
        m_pHost->FocusInputLine();
    }
}

void CICMasterBase::SetPrompt(const QString& text)
{
    if (m_pHost != nullptr) {
        m_pHost->ShowPrompt(text);
        m_pHost->FocusInputLine();
    }
}

void CICMasterBase::AppendInputText(const QString& text)
{
    if (m_pHost != nullptr) {
        m_pHost->AppendToInputLine(text);
        m_pHost->FocusInputLine();
    }
}

void CICMasterBase::OfferForConfirmation(const QString& text)
{
    if (m_pHost == nullptr)
        return;
    SetPrompt(m_pHost->GetPrompt());
    AppendInputText(text);
    m_pHost->InvalidateDraftViews();
}

void CICMasterBase::AddInput(const QString& text)
{
    // An input made without a saved step (a start object, a placeholder)
    // returns to the step as it stands.
    Step step = m_bStepSaved ? std::move(m_savedStep) : CurrentStep();
    m_bStepSaved = false;
    // Keeps m_steps[i] paired with input i. Leftover steps beyond the count are cut off and gaps
    // are filled with the present state, so the new step lands exactly at index m_nInputCount.
    if (m_steps.size() > size_t(m_nInputCount))
        m_steps.resize(size_t(m_nInputCount));
    while (m_steps.size() < size_t(m_nInputCount))
        m_steps.push_back(CurrentStep());
    m_steps.push_back(std::move(step));
    while (m_arInputs.size() <= m_nInputCount)
        m_arInputs.append(QString());
    m_arInputs[m_nInputCount] = text;
    ++m_nInputCount;
    m_bMousePointValid = 0;
}

QString CICMasterBase::TakeLastInput(Step* step)
{
    // With no input to take, the result is an empty string and the caller's step is left
    // untouched.
    if (m_nInputCount <= 0)
        return QString();
    QString last = m_arInputs.value(m_nInputCount - 1);
    m_arInputs.removeAt(m_nInputCount - 1);
    --m_nInputCount;
    Step taken = m_steps.size() > size_t(m_nInputCount) ? std::move(m_steps[size_t(m_nInputCount)]) : CurrentStep();
    if (m_steps.size() > size_t(m_nInputCount))
        m_steps.resize(size_t(m_nInputCount));
    // Actions run newest first, since a later one may build on an earlier one: registered as A, B,
    // they run as B, A. By then the input and its step are already removed, so they see the
    // lowered count.
    for (auto undo = taken.undo.rbegin(); undo != taken.undo.rend(); ++undo)
        (*undo)();
    taken.undo.clear();
    if (step != nullptr)
        *step = std::move(taken);
    return last;
}

void CICMasterBase::RaiseErrorText(const QString& text)
{
    throw CICMasterException(text);
}

// Derived masters read m_nInputCount before calling this, as it is zeroed here, and set their own
// pick mode afterwards. Recorded steps are discarded without running their undo actions.
int CICMasterBase::Reset()
{
    m_nPickMode = 18;
    m_nInputState = 0;
    if (m_pHost != nullptr) {
        m_pHost->SetInputLineReadOnly(0);
        m_pHost->ShowMasterIndicator(1, m_bCyclic);
    }
    m_arInputs.clear();
    m_nInputCount = 0;
    m_steps.clear();
    m_bStepSaved = false;
    m_bMousePointValid = 0;
    return 1;
}

// Ends the input but leaves the master active and m_strResult intact, so a Finish after it can
// still hand the result over.
void CICMasterBase::Stop()
{
    if (m_pHost != nullptr)
        m_pHost->SendMessageToDraftViews(WM_SHOW_MASTER_OBJECTS, 0, -1);
    m_nPickMode = 1;
    m_nInputCount = 0;
    m_arInputs.clear();
    if (m_pHost != nullptr) {
        m_pHost->DropPickHighlights();
        m_pHost->AddOutputLine(kv::LoadStr(IDS_CANCELLED));
        m_pHost->SetInputLineReadOnly(1);
        m_pHost->ShowMasterIndicator(0, 0);
    }
}

void CICMasterBase::ReturnToParent(bool repeatLastLine)
{
    CICMaster* parent = GetParent();
    CICMasterHost* host = m_pHost;
    // The parent gets its own typed text back with this master's result, if any, added at the end.
    const QString typed = m_strParentTyped + m_strResult;
    if (host != nullptr) {
        if (repeatLastLine)
            host->AddOutputLine(m_strParentLastLine);
        host->ShowPrompt(m_strParentPrompt);
        host->AppendToInputLine(typed);
    }
    // Read now, because the object is gone after the replacement and the parent still has to be
    // told.
    const bool operandChild = GetChild() != 0;
    // This master is deleted here.
    m_interp.ReplaceActiveMaster(parent);
    if (operandChild)
        if (auto* p = dynamic_cast<CICMasterBase*>(parent))
            p->OperandChildLeft();
}

void CICMasterBase::StepBack()
{
    CICMaster* parent = GetParent();
    // With no input left, a step back leaves a child master for its parent; a master without a
    // parent stays as it is.
    if (parent != nullptr && m_nInputCount == 0) {
        ReturnToParent(true);
        return;
    }
    if (m_nInputCount > 0) {
        Step step;
        TakeLastInput(&step);
        // The marks of the step first; the step's own texts over them.
        ShowPrompt();
        ShowStep(step);
    }
    m_bMousePointValid = 0;
}

// Without a parent the input line is locked and the master deleted. With one, the parent becomes
// active again and the result is accepted by it at once or placed in the input line, depending on
// the parent's kind.
void CICMasterBase::Finish()
{
    CICMaster* parent = GetParent();
    CICMasterHost* host = m_pHost;
    CICInterpretator& interp = m_interp;
    if (parent == nullptr) {
        if (host != nullptr) {
            host->SetInputLineReadOnly(1);
            if (m_bRefreshOnFinish)
                host->UpdateAllViews();
        }
        m_nPickMode = 1;
        if (host != nullptr) {
            if (!m_bKeepPicksShown)
                host->DropPickHighlights();
            host->ShowMasterIndicator(0, 0);
        }
        // Deletes this object, so nothing but the return may follow.
        if (interp.GetActiveMaster() == this)
            interp.DeleteActiveMaster();
        return;
    }

    const QString result = m_strResult;
    const QString parentPrompt = m_strParentPrompt;
    const QString parentTyped = m_strParentTyped;
    // From here on this master may be gone.
    interp.ReplaceActiveMaster(parent);
    if (host != nullptr)
        host->ShowPrompt(parentPrompt);
    // These parents take the result directly as their next input. An empty result just restores
    // what had been typed.
    if (parent->IsKindOf(QStringLiteral("CICMasterOperatorModule"))
        || parent->IsKindOf(QStringLiteral("CICMasterStraightDirection"))
        || parent->IsKindOf(QStringLiteral("CICMasterAngleDirection"))) {
        if (result.isEmpty()) {
            if (host != nullptr)
                host->AppendToInputLine(parentTyped);
        } else {
            parent->AcceptInput(result);
        }
        return;
    }
    if (parent->IsOperatorMaster() && !result.isEmpty()) {
        const auto* p = dynamic_cast<CICMasterBase*>(parent);
        const CICOperandDefinition* node = p != nullptr ? p->GetCurrentOperand() : nullptr;
        if (host != nullptr) {
            host->ShowPrompt(parentPrompt);
            // The operand decides whether the result replaces the typed text or extends it: with
            // 12+ typed and a result of 5 the line becomes 5 or 12+5.
            host->AppendToInputLine(node != nullptr && node->m_nReplaceListValue ? result : parentTyped + result);
        }
        // Such an operand moves on without waiting for the user to enter the line.
        if (node != nullptr && node->m_nAutoStepList)
            parent->AcceptInput(result);
        return;
    }
    if (host != nullptr)
        host->AppendToInputLine(parentTyped + result);
}

void CICMasterBase::Complete()
{
    if (IsComplete() == 0)
        throw CICMasterException(IDS_CANNOT_COMPLETE);
    CICMaster* parent = GetParent();
    if (parent != nullptr && parent->IsOperatorMaster() && m_nInputCount == 0 && m_strResult.isEmpty()) {
        // A helper asked for nothing yet: F10 is meant for the row it helps
        // with, which ends when it may and is refused as a whole otherwise.
        if (parent->IsComplete() == 0)
            throw CICMasterException(IDS_CANNOT_COMPLETE);
        // Back to the parent as a step back out of the helper leaves it;
        // this master is gone after it.
        ReturnToParent(false);
        parent->Complete();
        return;
    }
    // Stop comes first because it works on this master's members, and Finish may delete it.
    Stop();
    Finish();
}

void CICMasterBase::InsertIntoCurrentRow(const QString& text)
{
    // Only a master without a parent writes to the row; a child's result goes to its parent
    // instead.
    if (m_pHost == nullptr || !m_pHost->IsInsertMode() || GetParent() != nullptr)
        return;
    AppendToCurrentOperand(m_interp.GetAlgorithm(), text);
}

// Returns false, with nothing changed, when there is no algorithm or no current row within its
// records. Otherwise the text is added after a space: A1 with B2 becomes A1 B2.
bool CICMasterBase::AppendToCurrentOperand(CICAlgorithm* algorithm, const QString& text)
{
    if (algorithm == nullptr)
        return false;
    const int row = algorithm->GetCurrentLine();
    if (row < 0 || row >= algorithm->GetNumRecords())
        return false;
    const QString old = algorithm->GetOperandAt(row);
    // The record is made current and put into edit mode before the operand is set, and Post then
    // stores the change.
    algorithm->GotoRecord(row);
    algorithm->Edit();
    algorithm->SetOperand(old + QLatin1Char(' ') + text);
    algorithm->Post();
    return true;
}
