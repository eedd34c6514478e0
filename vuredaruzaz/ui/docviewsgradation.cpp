// The grading view's document side: the gradation draft, the choice of the
// trios merged into it and the fixed-point master that aligns them.

#include "vuredaruzaz/ui/docviews.h"

#include "model/ui/dlgtrio.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <memory>

CICDraft* CICDocViews::GetGradingDraft()
{
    return m_pDoc->GetGradationDraft();
}

bool CICDocViews::ChooseGradingTrios(std::vector<TrioDraft>& chosen)
{
    CVuredaruzazDoc& doc = *m_pDoc;
    const CICModelLadderon* set = doc.m_model.GetCurrentLadderon();
    if (doc.GetDraftTrioCount() == 0 || set == nullptr)
        return false;
    // The dialog marks trios of the model kind; the draft trios keep their
    // own flags and colours, taken back after OK.
    std::vector<std::unique_ptr<CICTrio>> marks;
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    CICDlgChoiseTrio dialog(app != nullptr ? app->MainFrame() : nullptr);
    for (int i = 0; i < doc.GetDraftTrioCount(); ++i) {
        const CICDraftTrio* trio = doc.GetDraftTrio(i);
        auto mark = std::make_unique<CICTrio>();
        mark->SetTrioDef(doc.GetDraftTrioDef(i));
        mark->m_bEnabled = trio->m_bEnabled;
        mark->m_nColor = trio->m_nColour;
        dialog.m_arTrios.push_back(mark.get());
        marks.push_back(std::move(mark));
    }
    dialog.m_pLadderon = &set->GetLadderon();
    dialog.m_TrioDef = doc.m_model.GetBaseTrio();
    dialog.m_nBaseSize = set->GetIndex(CICModelLadderon::baseSize);
    dialog.m_nBaseHeight = set->GetIndex(CICModelLadderon::baseHeight);
    dialog.m_nBaseFullness = set->GetIndex(CICModelLadderon::baseFullness);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen.clear();
    for (int i = 0; i < doc.GetDraftTrioCount(); ++i) {
        CICDraftTrio* trio = doc.GetDraftTrio(i);
        trio->m_bEnabled = marks[size_t(i)]->m_bEnabled;
        trio->m_nColour = marks[size_t(i)]->m_nColor;
        if (!trio->m_bEnabled)
            continue;
        TrioDraft entry;
        entry.draft = &trio->m_draft;
        entry.trio = trio;
        doc.GetDraftTrioNumbers(i, &entry.size, &entry.height, &entry.fullness);
        entry.suffix = QString::asprintf("_%d_%d_%d", entry.size, entry.height, entry.fullness);
        chosen.push_back(entry);
    }
    return true;
}

void CICDocViews::StartDraftGradation()
{
    Report([&] { m_pDoc->m_interpreter.StartMasterDraftGradation(1); });
    AfterMasterStart();
}
