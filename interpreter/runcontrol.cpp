#include "interpreter/runcontrol.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/algorithmmodule.h"
#include "interpreter/interpreter.h"
#include "platform/messages.h"
#include "settings/passwordhash.h"

#include <array>

bool CICRunControl::ShouldStop()
{
    if (!m_bCancel && m_check && m_check())
        m_bCancel = true;
    return m_bCancel;
}

int CICRunControl::RowAt(int row) const
{
    const CICAlgorithm* algorithm = m_in.GetAlgorithm();
    if (algorithm == nullptr || row < 0 || row >= algorithm->GetNumRecords() || algorithm->GetIsComment(row))
        return 0;
    return algorithm->GetOperatorIdAt(row);
}

bool CICRunControl::IsProtected(const CICAlgorithm* algorithm)
{
    const QString stored = algorithm == nullptr ? QString() : algorithm->GetPassword();
    if (stored.isEmpty())
        return false;
    const QString last = kv::LastAcceptedPassword();
    return last.isEmpty() || !kv::VerifyPassword(stored, last);
}

void CICRunControl::LeaveProtectedModules()
{
    // A run never stops inside a module whose rows may not be shown: step
    // back out of it. A module that cannot be stepped out of is left
    // altogether rather than shown.
    try {
        for (int guard = 0; m_in.GetModuleDepth() > 0 && IsProtected(m_in.GetAlgorithm()); ++guard)
            if (guard > 1000000 || !m_in.StepBack())
                break;
    } catch (const CException&) {
        kv::MessageBox(QStringLiteral("Ну что, нажал?\nМолодец!"));
    }
    if (m_in.GetModuleDepth() > 0 && IsProtected(m_in.GetAlgorithm()))
        m_in.ReturnToMainAlgorithm();
}

void CICRunControl::FinishRun()
{
    // A run inside another ends where the outer one goes on.
    if (m_in.GetRunDepth() == 1)
        LeaveProtectedModules();
    m_in.EndRun();
    CICDraft* draft = m_in.GetDraft();
    if (draft != nullptr && draft->GetCurrentSheet() != nullptr)
        draft->ShowSheetTab(draft->GetCurrentSheet());
    if (m_in.GetDocument() != nullptr)
        m_in.GetDocument()->InvalidateDraftViews();
    if (m_in.GetAlgorithm() != nullptr)
        m_in.SetExecutionLine(m_in.GetAlgorithm()->GetCurrentLine());
}

void CICRunControl::Rebuild()
{
    // The list of the draft's objects filters the draft about to be rebuilt.
    m_in.CloseDraftShowDialog();
    CICDraft* draft = m_in.GetDraft();
    if (draft != nullptr) {
        if (draft->GetCurrentSheet() != nullptr)
            draft->ShowSheetTab(draft->GetCurrentSheet());
        // The step variables survive the rebuild.
        std::array<double, CICDraft::STANDARD_VARIABLE_COUNT> values {};
        for (int row = 0; row < CICDraft::STANDARD_VARIABLE_COUNT; ++row)
            values[size_t(row)] = draft->GetStandardValue(row);
        draft->ClearRollbackInfoAndData();
        draft->ClearSheetList();
        if (m_in.GetDocument() != nullptr)
            m_in.GetDocument()->SendMessageToTabViews(MSG_SHEETS_GONE, 0);
        draft->AppendStandardVariables();
        for (int row = 0; row < CICDraft::STANDARD_VARIABLE_COUNT; ++row)
            draft->SetStandardValue(row, values[size_t(row)]);
        draft->ClearRollbackInfo();
    }
    m_in.ReturnToMainAlgorithm();
    m_in.ClearCallBlocks();
}

template <class Step>
void CICRunControl::Steps(Step step)
{
    try {
        while (!ShouldStop() && step()) {
        }
    } catch (...) {
        FinishRun();
        throw;
    }
    FinishRun();
}

template <class Step>
void CICRunControl::Loop(Step step)
{
    m_bCancel = false;
    m_in.BeginRun();
    Steps(step);
}

void CICRunControl::RunToLine(int line)
{
    m_bCancel = false;
    CICIntrprCheckPoint checkPoint;
    m_in.SaveCheckPoint(checkPoint);
    if (!checkPoint.m_arLines.empty())
        checkPoint.m_arLines.back() = uint32_t(line);
    Rebuild();
    CICAlgorithm* algorithm = m_in.GetAlgorithm();
    if (algorithm == nullptr)
        return;
    const bool toEnd = line < 0;
    if (toEnd) {
        line = algorithm->GetNumRecords() - 1;
        m_in.SaveCheckPoint(checkPoint);
        checkPoint.m_arLines.back() = uint32_t(line);
    }
    algorithm->SetCurrentLine(0);
    m_in.BeginRun();
    m_in.ClearCallBlocks();
    // Steps until the position is the checkpoint's, the target being
    // inside a module when it has more than one level.
    auto step = [&] {
        if (m_in.GetAlgorithm()->GetCurrentLine() >= line && m_in.MatchesCheckPoint(checkPoint, 0))
            return false;
        return m_in.StepForward() != 0;
    };
    if (line > 0 || checkPoint.m_arLines.size() > 1)
        Steps(step);
    else
        FinishRun();
    CICAlgorithm* now = m_in.GetAlgorithm();
    // A run to the end that stopped early (at the first empty row, or on a
    // stop request) leaves the user's row where it stopped: the last row was
    // never reached, and the list would name a row out of sight.
    if (toEnd && now == algorithm && now->GetCurrentLine() >= 0 && now->GetCurrentLine() < line)
        line = now->GetCurrentLine();
    if (line >= 0 && line < now->GetNumRecords())
        now->GotoRecord(line);
}

void CICRunControl::ResetRun()
{
    m_bCancel = false;
    Rebuild();
    CICAlgorithm* algorithm = m_in.GetAlgorithm();
    if (algorithm == nullptr)
        return;
    algorithm->SetCurrentLine(0);
    m_in.BeginRun();
    m_in.ClearCallBlocks();
    if (algorithm->GetNumRecords() > 0)
        algorithm->GotoRecord(0);
    FinishRun();
}

int CICRunControl::GoToLine(int line, int forced, int forward)
{
    m_bCancel = false;
    if (line == 0 && m_in.GetModuleDepth() <= 0)
        RunToLine(0);
    CICAlgorithm* algorithm = m_in.GetAlgorithm();
    if (algorithm == nullptr || line == algorithm->GetCurrentLine())
        return 0;
    CICIntrprCheckPoint checkPoint;
    m_in.SaveCheckPoint(checkPoint);
    checkPoint.m_arLines.back() = uint32_t(line);
    const bool ahead = forced ? forward != 0 : algorithm->GetCurrentLine() < line;
    m_in.BeginRun();
    // Level 0's line is not compared: the target is at the current nesting.
    Steps([&] {
        if (m_in.GetAlgorithm()->GetCurrentLine() == line && m_in.MatchesCheckPoint(checkPoint, 1))
            return false;
        return (ahead ? m_in.StepForward() : m_in.StepBack()) != 0;
    });
    CICAlgorithm* now = m_in.GetAlgorithm();
    if (line >= 0 && line < now->GetNumRecords())
        now->GotoRecord(line);
    return 1;
}

int CICRunControl::StepOver()
{
    CICAlgorithm* algorithm = m_in.GetAlgorithm();
    if (algorithm == nullptr)
        return 0;
    const int line = algorithm->GetCurrentLine();
    const int id = RowAt(line);
    if (id == OP_MODULE || id == OP_CALL_BLOCK)
        return GoToLine(line + 1, 0, 0);
    return StepForward();
}

int CICRunControl::StepBackOver()
{
    CICAlgorithm* algorithm = m_in.GetAlgorithm();
    if (algorithm == nullptr || algorithm->GetCurrentLine() <= 0)
        return 0;
    const int line = algorithm->GetCurrentLine();
    const int id = RowAt(line - 1);
    if (id == OP_MODULE || id == OP_CALL_BLOCK)
        return GoToLine(line - 1, 0, 0);
    return StepBack();
}

template <class Step>
int CICRunControl::Single(Step step)
{
    if (m_in.IsRunning())
        return step();
    // A row stepped on its own shows what it kept, as a run's end does.
    m_in.ClearOperatorMessage();
    const int moved = step();
    m_in.ShowOperatorMessage();
    return moved;
}

int CICRunControl::StepForward()
{
    return Single([this] { return m_in.StepForward(); });
}

int CICRunControl::StepBack()
{
    return Single([this] { return m_in.StepBack(); });
}

void CICRunControl::RunAll()
{
    Loop([this] { return m_in.StepForward() != 0; });
}

void CICRunControl::RunToPause()
{
    Loop([this] {
        const bool pause = RowAt(m_in.GetAlgorithm()->GetCurrentLine()) == OP_PAUSE;
        return StepOver() != 0 && !pause;
    });
}

void CICRunControl::RunBackToPause()
{
    Loop([this] {
        const int a = m_in.GetAlgorithm()->GetCurrentLine();
        return StepBackOver() != 0 && a != 0 && RowAt(a - 1) != OP_PAUSE;
    });
}
