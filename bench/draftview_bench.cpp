// A draft of 5,000 objects (points and segments spread over one sheet)
// painted offscreen by the draft view: fitted, when everything is drawn,
// and at 20x zoom, when what lies outside the window is skipped.

#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "views/ui/draftview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// An application for the time of one benchmark unless one exists already
// (another benchmark keeps its own for the whole run).
std::unique_ptr<QApplication> ViewApp()
{
    if (QApplication::instance() != nullptr)
        return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kv_bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

class BigDraft : public CICDraftViewDocument
{
public:
    BigDraft()
    {
        draft.CreateFields();
        draft.AppendStandardVariables();
        CICSheet sheet;
        draft.AddSheet(&sheet, QStringLiteral("Лист1"));
        // 2,500 points and 2,500 segments on a 100 x 50 grid over 20 x 10 m.
        int n = 0;
        for (int i = 0; i < 100; ++i) {
            for (int j = 0; j < 25; ++j) {
                const double x = i * 2000.0, y = j * 8000.0;
                CICGeomPoint p(x, y);
                draft.AddGeomObject(&p, QStringLiteral("P%1").arg(n));
                CICGeomSegment s(x, y, x + 1500.0, y + 3000.0);
                draft.AddGeomObject(&s, QStringLiteral("S%1").arg(n));
                ++n;
            }
        }
    }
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
    const std::unique_ptr<QApplication> app = ViewApp();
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
