#include "model/interpreterbuildhost.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/draft.h"
#include "interpreter/interpreter.h"
#include "interpreter/runcontrol.h"
#include "platform/messages.h"
#include "settings/paramsvuredaruzaz.h"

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

void CICInterpreterBuildHost::AutosaveModel(CICModel& model)
{
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    if (params == nullptr || !params->m_bModelAutosave || model.m_strFileName.isEmpty() || model.GetTrioCount() == 0)
        return;
    QString path = model.m_strFileName;
    QString name = path;
    if (path.startsWith(QLatin1Char('\\')) || (path.size() > 1 && path[1] == QLatin1Char(':')))
        name = path.mid(qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    else
        path = params->m_strDosModelPath + QLatin1Char('\\') + path;
    try {
        model.ExportDosModel(path, name, params->m_strKroveta2Path, *model.GetCurrentLadderon(), GetUserName());
    } catch (const CException& e) {
        // A trio short of a piece of the first: the export ends, the build stands.
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
    }
}
