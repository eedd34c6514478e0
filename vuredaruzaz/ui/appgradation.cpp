// "Размножение чертежа": the drafts of every trio are kept by a model build,
// the chosen ones overlaid in the grading view.

#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include "model/modelbuilder.h"
#include "views/ui/draftgradatebar.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/appbuildhost.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

bool CVuredaruzazApp::ShowDraftGradation()
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return false;
    if (doc->m_model.m_bIndividual)
        return true;
    CICDocViews::Report([&] {
        if (doc->GetDraftTrioCount() > 0)
            doc->CheckModelUpToDate();
        if (doc->GetDraftTrioCount() == 0 || doc->m_model.m_bOutdated) {
            doc->m_bComparison = 1;
            doc->SelectTrio(-1);
            bool showModel = false;
            CAppModelBuildHost host(*doc, showModel, m_pFrame.get());
            host.m_bKeepDrafts = true;
            CICModelBuilder(doc->m_model, doc->m_formulas, host).CreateModel(false);
            UpdateAllDocumentViews();
        }
        if (doc->GetDraftTrioCount() == 0)
            return;
        CChildFrame* frame = ShowFrame(doc, CChildFrame::Grading);
        auto* view = frame != nullptr ? dynamic_cast<CICTabViewGradate*>(frame->TabView()) : nullptr;
        if (view != nullptr)
            view->OnGradateCommand(ID_GRADATE_GRID);
    });
    return true;
}

CICCommandState CVuredaruzazApp::DraftGradationState() const
{
    const CVuredaruzazDoc* doc = GetActiveDoc();
    return {doc != nullptr && !doc->m_model.m_bIndividual, false};
}
