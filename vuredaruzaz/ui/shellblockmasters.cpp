// The program's side of the block masters: the grid of the pieces'
// properties, the end of the digitizer input, the list command (Ctrl+W)
// that offers a master's choice, the tablet drawing master's start and the
// masters' temporary objects for the draft views.

#include "vuredaruzaz/ui/shellmasterhost.h"

#include "masters/masterbase.h"
#include "masters/mastertransfer.h"
#include "settings/operatordefinition.h"
#include "settings/ui/dlgdictionary.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/valuedialogs.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

bool CICShellMasterHost::ChooseSeveral(const QString& prompt, const QStringList& items, std::vector<int>* checked)
{
    CICDlgStrListValueMultiSelect dialog(m_app.MainFrame());
    dialog.SetPrompt(prompt);
    dialog.AppendChoices(items);
    for (size_t i = 0; i < dialog.m_arFlags.size() && i < checked->size(); ++i)
        dialog.m_arFlags[i] = (*checked)[i] != 0 ? 1 : 0;
    dialog.Initialise();
    dialog.resize(450, 550);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *checked = dialog.m_arFlags;
    return true;
}

bool CICShellMasterHost::EditPieceTable(CICDataSet& table, const QStringList& classes)
{
    CICDlgGridDetalInfo dialog(m_app.MainFrame());
    // "По классам" puts the classes in the order of the known ones.
    dialog.m_arClassOrder = classes;
    dialog.SetDataSet(&table);
    dialog.SetGridWidth(760);
    return dialog.exec() == QDialog::Accepted;
}

void CICShellMasterHost::EndTabletInput()
{
    if (CMainFrame* frame = m_app.MainFrame())
        frame->RestoreControlBars();
    if (CICDocViews* views = m_app.ViewsOf(m_app.GetActiveDoc()))
        for (CICTabView* tabs : views->TabViews())
            if (CICDraftView* view = tabs->GetChild())
                view->m_bTabletMode = 0;
}

bool CICShellMasterHost::IsListValuesEnabled(CVuredaruzazDoc* doc)
{
    const CICMaster* master = doc != nullptr ? doc->m_interpreter.GetActiveMaster() : nullptr;
    if (master == nullptr)
        return false;
    if (master->IsKindOf(QStringLiteral("CICMasterVector"))
        || master->IsKindOf(QStringLiteral("CICMasterOperatorMultipleMousePaint")))
        return true;
    // The pieces to choose among: more than one.
    if (const auto* copy = dynamic_cast<const CICMasterOperatorMultipleAutoCopyDetal*>(master))
        return copy->GetChoiceCount() > 1;
    // An operand's list of values comes from a master of its own.
    const CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app == nullptr || !app->CanMakeMaster(QStringLiteral("CICMasterDefaultValues")))
        return false;
    const auto* base = dynamic_cast<const CICMasterBase*>(master);
    const CICOperandDefinition* operand = base != nullptr && master->IsOperatorMaster() ? base->GetCurrentOperand()
                                                                                        : nullptr;
    return operand != nullptr && operand->m_bHasValues != 0;
}

bool CICShellMasterHost::OnListValuesCommand(CVuredaruzazApp& app, int id)
{
    enum : int { ID_LIST_VALUES = 33009 };
    if (id != ID_LIST_VALUES)
        return false;
    CVuredaruzazDoc* doc = app.GetActiveDoc();
    if (!IsListValuesEnabled(doc))
        return true;
    const QString prompt = app.GetInputPrompt();
    CICInterpretator& interp = doc->m_interpreter;
    CICDocViews::Report([&] { interp.StartMasterDefaultValues(prompt, 0); });
    app.AfterMasterStep();
    return true;
}

std::vector<CICDraftObject*> CICDocViews::GetMasterObjects()
{
    std::vector<CICDraftObject*> objects;
    for (CICMaster* m = m_pDoc->m_interpreter.GetActiveMaster(); m != nullptr; m = m->GetParent())
        if (const auto* base = dynamic_cast<const CICMasterBase*>(m))
            for (const auto& object : base->GetTempObjects())
                objects.push_back(object.get());
    return objects;
}

void CICDocViews::StartTabletInput()
{
    CICInterpretator& interp = m_pDoc->m_interpreter;
    Report([&] { interp.StartTabletPaint(); });
    AfterMasterStart();
}
