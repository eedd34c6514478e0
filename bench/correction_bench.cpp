// One mouse move of a Bezier handle drag on a draft of 5,000 objects: the
// handle follows the mouse, its partner turns, the corrected line is fitted
// to its kept length (the bisection redraws the line at every trial) and
// the draft view paints the draft with the master's working copy and
// handles. A frame is 16 ms.

#include "benchdraft.h"

#include "draft/draftobject.h"
#include "geometry/geomsplain.h"
#include "operators/opcorrections.h"
#include "views/tests/ui/draftonlydocument.h"
#include "views/ui/draftview.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

class DragDraft : public CICDraftOnlyDocument
{
public:
    DragDraft()
    {
        kvbench::FillBigDraft(draft);
        // A side seam of twelve nodes, 1.2 m long.
        for (int i = 0; i < 12; ++i)
            line.AddNode(CICGeomPoint(20000.0 + i * 1000.0, 30000.0 + 600.0 * std::sin(i * 0.7)), SplainPointNode);
        line.Rebuild(0);
        draft.AddGeomObject(&line, QStringLiteral("seam"));
    }
    CICDraft* GetCurrentDraft() override { return &draft; }
    int HasMaster() const override { return 1; }
    std::vector<CICDraftObject*> GetMasterObjects() override
    {
        std::vector<CICDraftObject*> objects;
        for (auto& object : temp)
            objects.push_back(object.get());
        return objects;
    }
    CICDraft draft;
    CICGeomSplain line;
    std::vector<std::unique_ptr<CICDraftObject>> temp;
};

void BM_BezierHandleDragFrame(benchmark::State& state)
{
    const std::unique_ptr<QApplication> app = kvbench::OffscreenApp();
    DragDraft doc;
    auto copy = std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomSplain>());
    auto* working = static_cast<CICGeomSplain*>(copy->GetGeom());
    doc.temp.push_back(std::move(copy));
    CICLineCorrection2 model;
    model.m_bFixedLength = 1;
    model.Prepare(doc.line, 1, 10, working);
    model.CreateHandles(doc.draft.GetSplainAddStep());
    model.m_dTarget = doc.line.GetLength(doc.line.GetStartParam(), doc.line.GetEndParam());
    // The user drags handle 3 with every other handle kept by the fit.
    const int dragged = 3;
    model.SetArmFitted(dragged, 0);
    model.FitLength(0, 0);
    for (int h = 0; h < 2 * model.GetArmCount(); ++h)
        doc.temp.push_back(std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomPoint>()));

    CICDraftView view(&doc);
    view.resize(1600, 1000);
    view.SelectSheet(0);
    QImage image(view.size(), QImage::Format_RGB32);
    const CICCorrectionArm start = model.Arm(dragged);
    int step = 0;
    int failed = 0;
    for (auto _ : state) {
        // The mouse moves along the handle, a little further each time.
        const double f = 1.0 + 0.02 * (step++ % 20);
        CICCorrectionArm& arm = model.Arm(dragged);
        const double oldX = arm.x2, oldY = arm.y2;
        arm.x2 = start.x1 + f * (start.x2 - start.x1);
        arm.y2 = start.y1 + f * (start.y2 - start.y1);
        model.AlignPartner(dragged);
        if (!model.FitLength(0, 0)) {
            ++failed;
            model.Arm(dragged).x2 = oldX;
            model.Arm(dragged).y2 = oldY;
            model.AlignPartner(dragged);
            model.FitLength(0, 0);
        }
        for (int h = 0; h < model.GetArmCount(); ++h) {
            const CICCorrectionArm& a = model.Arm(h);
            doc.temp[size_t(1 + 2 * h)]->SetGeom(std::make_unique<CICGeomSegment>(a.x1, a.y1, a.x2, a.y2));
            doc.temp[size_t(2 + 2 * h)]->SetGeom(std::make_unique<CICGeomPoint>(a.x2, a.y2));
        }
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = doc.draft.GetNumRecords() - CICDraft::STANDARD_VARIABLE_COUNT - 1;
    state.counters["handles"] = model.GetArmCount();
    state.counters["refused"] = failed;
}
BENCHMARK(BM_BezierHandleDragFrame)->Unit(benchmark::kMillisecond);

} // namespace
