#include "model/interpreterbuildhost.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/draft.h"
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

std::unique_ptr<CObject> CICInterpreterBuildHost::CreatePieceModel(int row)
{
    CICDraft* draft = GetDraft();
    if (draft == nullptr || row < 0 || row >= draft->GetNumRecords())
        return nullptr;
    const auto* piece = dynamic_cast<const CICDetalDraft*>(draft->GetObjectAt(row));
    if (piece == nullptr)
        return nullptr;
    return piece->CreateModel(1);
}

int CICInterpreterBuildHost::GetBorderLineCount(const CObject* pieceModel) const
{
    const auto* piece = dynamic_cast<const CICDetalModel*>(pieceModel);
    const CICDetalContour* border = piece != nullptr ? piece->GetBorder() : nullptr;
    return border != nullptr ? border->GetLineCount() : 0;
}

QString CICInterpreterBuildHost::GetPieceName(int row) const
{
    CICDraft* draft = m_in.GetDraft();
    return draft != nullptr && row >= 0 && row < draft->GetNumRecords() ? draft->GetNameAt(row) : QString();
}

void CICInterpreterBuildHost::RecalculateDocument(CICMeasureReport& document)
{
    m_in.RecalculateFormulas(&document, 0);
}
