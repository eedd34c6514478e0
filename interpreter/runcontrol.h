#pragma once
// Run control of a document's interpreter: run to the end, run again from
// scratch up to a line, go to a line by stepping, step over module and
// block calls, run to the next "Пауза" forwards or backwards, return to
// the start. A run checks between two rows whether it was asked to stop
// (a cancel request, or the installed check, which a progress window or
// the model build answers), so an algorithm that jumps in an endless loop
// can be interrupted.

#include <functional>

class CICAlgorithm;
class CICInterpretator;

class CICRunControl
{
public:
    enum : int { OP_PAUSE = 1027, OP_MODULE = 1028, OP_CALL_BLOCK = 1171 };
    enum : unsigned { MSG_SHEETS_GONE = 1039 };

    explicit CICRunControl(CICInterpretator& interpreter) : m_in(interpreter) {}

    // F10: a module or block call runs through to the next row.
    int StepOver();
    // F9: back over a whole module or block call; 0 at line 0.
    int StepBackOver();
    // One row forward or back, as Shift+F10 and Shift+F9 take it; outside
    // a run the row's non-fatal problems are shown after it.
    int StepForward();
    int StepBack();
    // F5: step forward until a step returns 0.
    void RunAll();
    // Shift+F5: stops after executing a "Пауза" row.
    void RunToPause();
    // Ctrl+Shift+F4: stops after stepping back over a "Пауза" row.
    void RunBackToPause();
    // Rebuilds the draft from scratch (the standard variables keep their
    // values) and runs up to line n of the current position; n < 0: to the
    // end.
    void RunToLine(int line);
    // Rebuilds the draft and puts the current line to 0 without running.
    void ResetRun();
    // Steps forwards or back until line n at the current module nesting; 0
    // when already there, else 1.
    int GoToLine(int line, int forced, int forward);

    // Asks the run in progress to stop before its next row.
    void RequestCancel() { m_bCancel = true; }
    // Whether the last run stopped on such a request.
    bool WasCancelled() const { return m_bCancel; }
    // Asked between two rows of a run; true stops the run.
    void SetCancelCheck(std::function<bool()> check) { m_check = std::move(check); }

private:
    bool ShouldStop();
    // Begins a run, repeats the step until it returns false or a stop is
    // asked for, and ends the run also when the step throws.
    template <class Step>
    void Loop(Step step);
    // The same inside a run already begun.
    template <class Step>
    void Steps(Step step);
    template <class Step>
    int Single(Step step);
    void Rebuild();
    void FinishRun();
    void LeaveProtectedModules();
    static bool IsProtected(const CICAlgorithm* algorithm);
    int RowAt(int row) const;

    CICInterpretator& m_in;
    std::function<bool()> m_check;
    bool m_bCancel = false;
};
