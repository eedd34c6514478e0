// The comparison of trios: "Размножение чертежа" overlays the chosen trios'
// drafts in the grading window; "Сравнить построение в разных размерах"
// shows them side by side and makes the one picked there current. Both
// need a model build that keeps every trio's draft.

#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include "geometry/drawparams.h"
#include "model/ladderon.h"
#include "model/modelbuilder.h"
#include "model/modeldialogrules.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgtrio.h"
#include "views/dib.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/appbuildhost.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <memory>

// Rebuilds the whole model with m_bKeepDrafts set on the build host before CreateModel starts. The
// comparison reads the draft of each trio after the build, so a build without the flag would leave
// it nothing to overlay or draw. The views are refreshed last, once the new model stands.
void CAppTrioComparisonHost::BuildModel()
{
    bool showModel = false;
    CAppModelBuildHost host(m_doc, showModel, m_pParent);
    host.m_bKeepDrafts = true;
    CICModelBuilder(m_doc.m_model, m_doc.m_formulas, host).CreateModel(false);
    RefreshViews();
}

// Runs the trio dialog on the size-sign set in use, with its three base indexes as the starting
// point. It returns false when there is no such set or the dialog is cancelled, and then *fullness
// keeps its old value. A caller that doesn't need the fullness passes null.
bool CAppTrioComparisonHost::ChooseTrios(const std::vector<CICTrio*>& marks, const CICModelTrioDef& given,
                                         QString* fullness)
{
    const CICModelLadderon* set = m_doc.m_model.GetCurrentLadderon();
    if (set == nullptr)
        return false;
    CICDlgChoiseTrio dialog(m_pParent);
    dialog.m_arTrios = marks;
    dialog.m_pLadderon = &set->GetLadderon();
    dialog.m_TrioDef = given;
    dialog.m_nBaseSize = set->GetIndex(CICModelLadderon::baseSize);
    dialog.m_nBaseHeight = set->GetIndex(CICModelLadderon::baseHeight);
    dialog.m_nBaseFullness = set->GetIndex(CICModelLadderon::baseFullness);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The fullness comes from the page the dialog was left on, not from the set's base index, so
    // it may differ from m_nBaseFullness.
    if (fullness != nullptr)
        *fullness = set->GetLadderon().GetParam3Value(dialog.State().GetPage());
    return true;
}

void CAppTrioComparisonHost::RefreshViews()
{
    if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
        app->UpdateAllDocumentViews();
}

// The result tells whether the command was handled, not whether anything was compared: an
// individual model gives true with nothing done, and just a missing document gives false.
bool CVuredaruzazApp::ShowDraftGradation()
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return false;
    if (doc->m_model.m_bIndividual)
        return true;
    CICDocViews::Report([&] {
        // The grading window lets go of the sheets that are made afresh.
        CChildFrame* shown = FindFrame(doc, CChildFrame::Grading);
        // The reset must come before CompareTrios, which may rebuild the model and with it the
        // drafts that the open window still shows.
        if (auto* view = shown != nullptr ? dynamic_cast<CICTabViewGradate*>(shown->TabView()) : nullptr)
            view->OnMessage(WM_TAB_DRAFT_RESET, 0, 0);
        CAppTrioComparisonHost host(*doc, m_pFrame.get());
        const bool compared = doc->CompareTrios(nullptr, {}, host);
        // When the comparison is given up, no window is opened, but one that was already open
        // still gets its sheets back, since the reset above took them away.
        CChildFrame* frame = compared ? ShowFrame(doc, CChildFrame::Grading) : shown;
        if (auto* view = frame != nullptr ? dynamic_cast<CICTabViewGradate*>(frame->TabView()) : nullptr)
            view->ShowGradingSheets();
    });
    return true;
}

CICCommandState CVuredaruzazApp::DraftGradationState() const
{
    const CVuredaruzazDoc* doc = GetActiveDoc();
    return {doc != nullptr && !doc->m_model.m_bIndividual, false};
}

namespace {

// A trio's draft as the view draws its shown sheet, fitted into the size.
QPixmap DrawTrioPicture(CICDraftView& view, CICDraft& draft, QSize size)
{
    // The view's own screen parameters are copied, so the scale set below stays out of the view.
    CICDrawParams params;
    if (const CICDrawParams* own = view.GetScreenDrawParams())
        params = *own;
    int l = 0, t = 0, r = 0, b = 0;
    CICDraft* shown = view.GetExplicitDraft();
    view.SetExplicitDraft(&draft);
    // The rectangle is measured after the draft is swapped in, so it is that of this trio and not
    // of the sheet on screen. The max(1, ...) below keeps an empty draft from dividing by zero.
    view.GetWorldRect(l, t, r, b, 0);
    // 0.379 pixels per world unit at the fixed scale 1.
    const double w = std::max(1, r - l) * 0.379, h = std::max(1, b - t) * 0.379;
    params.m_scale.m_nMode = CICDrawScaleParams::ModeFixed;
    // The smaller ratio wins so that both sides fit. A draft of 1000 by 2000 units is 379 by 758
    // pixels at scale 1; in a 200 by 200 cell the ratios are 0.53 and 0.26, so 0.26 is taken.
    params.m_scale.m_dFixedScale = std::min(size.width() / w, size.height() / h);
    CDib dib;
    try {
        // The view is borrowed for the drawing, so its former draft goes back on the failing path
        // too before the exception travels on.
        view.RenderToDib(dib, &params);
    } catch (...) {
        view.SetExplicitDraft(shown);
        throw;
    }
    view.SetExplicitDraft(shown);
    const QImage image = dib.CreateBitmap();
    if (image.isNull())
        return QPixmap(size);
    return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

void CVuredaruzazApp::CompareSizes(CVuredaruzazDoc& doc, CICDraftView* view)
{
    if (doc.m_model.m_bIndividual)
        return;
    CAppTrioComparisonHost host(doc, m_pFrame.get());
    // The draft trios have to be prepared before the user chooses among them; the loop below then
    // reads the same document list by index.
    if (!doc.PrepareDraftTrios(host))
        return;
    CICModelLadderon* set = doc.m_model.GetCurrentLadderon();
    QString fullness;
    if (set == nullptr || !doc.ChooseDraftTrios(host, doc.m_model.GetBaseTrio(), &fullness))
        return;
    // The draft trios as the dialog looks for the cells' trios.
    std::vector<std::unique_ptr<CICTrio>> trios;
    // These plain pointers are owned by trios above, which must outlive the dialog. Position i
    // here is draft trio i of the document, and the drawing callback relies on that when it passes
    // its number to GetDraftTrio.
    std::vector<const CICTrio*> list;
    for (int i = 0; i < doc.GetDraftTrioCount(); ++i) {
        auto trio = std::make_unique<CICTrio>();
        trio->SetTrioDef(doc.GetDraftTrioDef(i));
        trio->m_bEnabled = doc.GetDraftTrio(i)->m_bEnabled;
        list.push_back(trio.get());
        trios.push_back(std::move(trio));
    }
    const CICLadderon& grading = set->GetLadderon();
    QStringList sizes, heights;
    DraftArrayValues(grading, list, fullness, &sizes, &heights);
    // Besides having nothing to show, an empty list of sizes would make m_nColumns zero, by which
    // the chosen cell is divided later.
    if (sizes.isEmpty() || heights.isEmpty())
        return;
    CICDlgDraftArray dialog(m_pFrame.get());
    dialog.m_arSizes = sizes;
    dialog.m_arHeights = heights;
    dialog.m_nColumns = int(sizes.size());
    dialog.m_nRows = int(heights.size());
    dialog.m_arTrios = list;
    dialog.m_strFullness = fullness;
    if (view != nullptr) {
        int l = 0, t = 0, r = 0, b = 0;
        view->GetWorldRect(l, t, r, b, 0);
        // Height over width of the shown sheet: 1000 wide and 1500 high gives 1.5.
        dialog.m_dAspect = double(std::max(1, b - t)) / std::max(1, r - l);
        dialog.m_drawTrio = [&](int trio, QSize size) {
            return DrawTrioPicture(*view, doc.GetDraftTrio(trio)->m_draft, size);
        };
    }
    // The pictures fitted the view to each trio's sheet: it shows the whole
    // sheet again afterwards, the new size's when one was picked.
    struct FitAgain
    {
        CICDraftView* view;
        // Being a destructor, this runs on a cancelled dialog and on the early returns as well as
        // after the new size has been run.
        ~FitAgain()
        {
            if (view != nullptr)
                view->Fit();
        }
    } fitAgain {view};
    if (dialog.exec() != QDialog::Accepted || dialog.m_nChosen < 0)
        return;
    // Cells are numbered row by row. With 5 columns, cell 12 is row 12 / 5 = 2 and column 12 % 5 =
    // 2, both counted from zero.
    const int row = dialog.m_nChosen / dialog.m_nColumns, column = dialog.m_nChosen % dialog.m_nColumns;
    if (row >= heights.size())
        return;
    const int s = grading.FindSize(sizes[column]), h = grading.FindHeight(heights[row]);
    const int f = grading.FindFullness(fullness);
    // The three lookups are checked together before the first SetIndex, so a value missing from
    // the set leaves the old base whole instead of half changed.
    if (s < 0 || h < 0 || f < 0)
        return;
    set->SetIndex(CICModelLadderon::baseSize, s);
    set->SetIndex(CICModelLadderon::baseHeight, h);
    set->SetIndex(CICModelLadderon::baseFullness, f);
    // Must be read before SetBaseTrio, as MoveBaseMark needs both the old and the new base.
    const CICModelTrioDef previous = doc.m_model.GetBaseTrio();
    doc.m_model.SetBaseTrio(CICModelTrioDef(sizes[column], heights[row], fullness));
    doc.MoveBaseMark(previous, doc.m_model.GetBaseTrio());
    // The grading window overlays the new base.
    if (CChildFrame* grading = FindFrame(&doc, CChildFrame::Grading))
        if (auto* overlay = dynamic_cast<CICTabViewGradate*>(grading->TabView())) {
            overlay->OnMessage(WM_TAB_DRAFT_RESET, 0, 0);
            doc.FillComparisonDraft(nullptr, {});
            overlay->ShowGradingSheets();
        }
    doc.SelectTrio(-1);
    // The size signs of the new trio go into the formulas before RunAll, so that the algorithm is
    // calculated with them; the views are updated last, from the finished run.
    doc.m_formulas.InsertSizeSignsForTrio(s, h, f);
    doc.RunAll();
    UpdateAllDocumentViews();
}
