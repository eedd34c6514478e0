#include "model/interpreterbuildhost.h"

#include "interpreter/interpreter.h"
#include "interpreter/runcontrol.h"

void CICInterpreterBuildHost::RunToLine(int line)
{
    CICRunControl run(m_in);
    // A stop request ends the run before its next row.
    run.SetCancelCheck([this] { return m_bStop; });
    if (line == 0) {
        run.ResetRun();
    } else if (line < 0) {
        // The whole algorithm, its last row included.
        run.ResetRun();
        run.RunAll();
    } else {
        run.RunToLine(line);
    }
}

CICDraft* CICInterpreterBuildHost::GetDraft()
{
    return m_in.GetDraft();
}

void CICInterpreterBuildHost::RecalculateDocument(CICMeasureReport& document)
{
    m_in.RecalculateFormulas(&document, 0);
}
