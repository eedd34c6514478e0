// The operator list's row editors and row commands on the program's
// document: the operand table and the parameter table of a row, the
// palettes, the missing operands, the bracket levels, the sizes of a DXF
// import, the identification of a row and the block copy of the grids.

#include "vuredaruzaz/ui/docviews.h"

#include "output/dxfreader.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/algdialogs.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

namespace {
enum : unsigned {
    ID_BASIC_OPERATORS = 33014,
    ID_REMOVE_MISSING = 32992,
};
} // namespace

CICAlgorithm* CICDocViews::EditableAlgorithm(bool* own) const
{
    CICAlgorithm* shown = m_pDoc->m_interpreter.GetAlgorithm();
    // A module's rows are shown, never changed: the module is read from its
    // own file at every call.
    *own = shown == &m_pDoc->m_algorithm;
    return shown;
}

void CICDocViews::EditOperatorRow(int row, int isCursor)
{
    bool own = false;
    CICAlgorithm* algorithm = EditableAlgorithm(&own);
    if (algorithm == nullptr || row < 0 || row >= algorithm->GetNumRecords())
        return;
    const int cursor = algorithm->GetCurrentLine();
    Report([&] { algorithm->EditOperatorRow(row, own && isCursor ? 1 : 0); });
    // The row ran when the editor asked for it: the views follow the run.
    if (algorithm->GetCurrentLine() != cursor)
        RefreshAll();
}

void CICDocViews::EditParamsRow(int row)
{
    bool own = false;
    CICAlgorithm* algorithm = EditableAlgorithm(&own);
    if (!own || row < 0 || row >= algorithm->GetNumRecords())
        return;
    Report([&] { algorithm->EditModuleParameters(row); });
    for (CVuredaruzazView* list : OperatorViews())
        list->RecolourRows();
}

void CICDocViews::ShowOperatorPalette(int kindFilter)
{
    static const std::pair<int, unsigned> commands[] = {
        {0, ID_PALETTE_ALL},      {1, ID_PALETTE_POINTS}, {2, ID_PALETTE_LINES},
        {4, ID_PALETTE_GRAPHIC},  {8, ID_PALETTE_PIECES}, {32, ID_PALETTE_STRUCTURE},
    };
    for (const auto& [kind, id] : commands)
        if (kind == kindFilter) {
            RunDocumentCommand(id);
            return;
        }
}

void CICDocViews::OnBasicOperators()
{
    RunDocumentCommand(ID_BASIC_OPERATORS);
}

void CICDocViews::RemoveMissingOperands()
{
    RunDocumentCommand(ID_REMOVE_MISSING);
}

bool CICDocViews::CanRemoveMissingOperands() const
{
    // The menu entry's own rule, while the document is the active one.
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    return app != nullptr && app->GetActiveDoc() == m_pDoc && app->IsCommandEnabled(ID_REMOVE_MISSING);
}

void CICDocViews::RunDocumentCommand(unsigned id)
{
    // The program's own command, for this document: it is the active one
    // while its list takes the user's input.
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr && app->GetActiveDoc() == m_pDoc)
        app->ExecuteCommand(int(id));
}

void CICDocViews::RecomputeBracketLevels()
{
    if (CICAlgorithm* shown = m_pDoc->m_interpreter.GetAlgorithm())
        shown->UpdateBracketLevels();
}

void CICDocViews::AddGradingSizes(const QString& file, const QString& grid, const QStringList& rest)
{
    // The further texts (separator, layers, import type) shape the pieces,
    // not the sizes the trios are chosen by.
    (void)rest;
    // The grading trios become those of the set's ranges that the file
    // holds; the file was shown just before, so its messages are not
    // repeated.
    // The file is found where the row's operator finds it.
    const QString path = DxfRowFile(GetImportPath(), file);
    if (Report([&] { m_pDoc->m_interpreter.SelectModelTrios(path, grid, 0); }))
        m_pDoc->SetModifiedFlag();
}

void CICDocViews::IdentifyRow(int row)
{
    for (CICTabView* view : TabViews())
        if (!view->GetChild()->IsGrading())
            view->GetChild()->IdentifyRow(row);
}
