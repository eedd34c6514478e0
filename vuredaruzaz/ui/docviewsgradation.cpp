// The grading view's document side: the gradation draft, the choice of the
// trios merged into it and the fixed-point master that aligns them.

#include "vuredaruzaz/ui/docviews.h"

#include "vuredaruzaz/ui/appbuildhost.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <vector>

CICDraft* CICDocViews::GetGradingDraft()
{
    return m_pDoc->GetGradationDraft();
}

// Returns false and leaves chosen as it was when there are no draft trios or the choice is not
// confirmed. On true, chosen holds just the trios whose m_bEnabled is set, in document order, and
// may be empty. Each entry points into the document's own trios, so the list must not be used once
// those are rebuilt or freed.
bool CICDocViews::ChooseGradingTrios(std::vector<TrioDraft>& chosen)
{
    CVuredaruzazDoc& doc = *m_pDoc;
    if (doc.GetDraftTrioCount() == 0)
        return false;
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    CAppTrioComparisonHost host(doc, app != nullptr ? app->MainFrame() : nullptr);
    if (!doc.ChooseDraftTrios(host, doc.m_model.GetBaseTrio(), nullptr))
        return false;
    chosen.clear();
    for (int i = 0; i < doc.GetDraftTrioCount(); ++i) {
        CICDraftTrio* trio = doc.GetDraftTrio(i);
        if (!trio->m_bEnabled)
            continue;
        TrioDraft entry;
        entry.draft = &trio->m_draft;
        entry.trio = trio;
        doc.GetDraftTrioNumbers(i, &entry.size, &entry.height, &entry.fullness);
        // The suffix joins the three numbers in the order size, height, fullness: 170, 88 and 2
        // give "_170_88_2".
        entry.suffix = QString::asprintf("_%d_%d_%d", entry.size, entry.height, entry.fullness);
        chosen.push_back(entry);
    }
    return true;
}

void CICDocViews::CompareSizes(CICDraftView* view)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr)
        Report([&] { app->CompareSizes(*m_pDoc, view); });
}

void CICDocViews::StartDraftGradation()
{
    Report([&] { m_pDoc->m_interpreter.StartMasterDraftGradation(1); });
    AfterMasterStart();
}
