// A draft of 5,000 objects (points and segments spread over one sheet)
// painted offscreen by the draft view: fitted, when everything is drawn,
// and at 20x zoom, when what lies outside the window is skipped.

#include "benchdraft.h"

#include "views/tests/ui/draftonlydocument.h"
#include "views/ui/draftview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

class BigDraft : public CICDraftOnlyDocument
{
public:
    BigDraft() { kvbench::FillBigDraft(draft); }
    CICDraft* GetCurrentDraft() override { return &draft; }
    CICDraft draft;
};

BigDraft& Draft()
{
    static BigDraft big;
    return big;
}

void PaintDraft(benchmark::State& state, double zoom)
{
    const std::unique_ptr<QApplication> app = kvbench::OffscreenApp();
    BigDraft& doc = Draft();
    CICDraftView view(&doc);
    view.resize(1600, 1000);
    view.SelectSheet(0);
    if (zoom > 1.0)
        view.ZoomIn(zoom);
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = doc.draft.GetNumRecords() - CICDraft::STANDARD_VARIABLE_COUNT - 1;
    state.counters["drawn"] = view.GetDrawnCount();
}

void BM_DraftViewPaintFit(benchmark::State& state)
{
    PaintDraft(state, 1.0);
}
BENCHMARK(BM_DraftViewPaintFit)->Unit(benchmark::kMillisecond);

void BM_DraftViewPaintZoom20(benchmark::State& state)
{
    PaintDraft(state, 20.0);
}
BENCHMARK(BM_DraftViewPaintZoom20)->Unit(benchmark::kMillisecond);

} // namespace
