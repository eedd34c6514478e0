// A data-bound grid over 100,000 records, scrolled page by page offscreen:
// each page scrolls and paints the visible rows only.

#include "tabulon/dataset.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kGridRecords = 100000;

QApplication* App()
{
    // QApplication keeps references to argc and argv, so they are static like the application
    // itself. The platform variable is set before construction, because Qt picks its platform
    // plugin there.
    static std::unique_ptr<QApplication> app;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kv_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    return app.get();
}

struct BigSet
{
    CICDataSet ds;
    CICFieldInt* id;
    CICFieldVarChar* name;
    CICFieldVarChar* note;

    BigSet()
    {
        id = static_cast<CICFieldInt*>(ds.AddField(new CICFieldInt(&ds, QStringLiteral("Id"))));
        name = static_cast<CICFieldVarChar*>(ds.AddField(new CICFieldVarChar(&ds, QStringLiteral("Name"))));
        note = static_cast<CICFieldVarChar*>(ds.AddField(new CICFieldVarChar(&ds, QStringLiteral("Note"))));
        // The controls stay locked over the whole fill and are unlocked once, after the last Post.
        ds.LockControls();
        for (int i = 0; i < kGridRecords; ++i) {
            ds.Append();
            id->SetAsInteger(i);
            name->SetAsString(QStringLiteral("Запись %1").arg(i));
            note->SetAsString(QStringLiteral("примечание"));
            ds.Post();
        }
        ds.UnLockControls(0);
    }
};

BigSet& Data()
{
    // Filled on the first call and shared by both benchmarks, which call this before their timed
    // loops, so the fill is not measured. They call App() earlier still, so at exit the records
    // are destroyed before the application.
    static BigSet data;
    return data;
}

void BM_GridBind100k(benchmark::State& state)
{
    App();
    BigSet& data = Data();
    for (auto _ : state) {
        CICDbGrid grid;
        grid.resize(800, 600);
        grid.SetDataSet(&data.ds);
        benchmark::DoNotOptimize(grid.GetRowCount());
        // The data set outlives each grid, so the grid is detached before it goes out of scope.
        // Both the detaching and the grid's construction count in the measured time.
        grid.DeleteDataSet();
    }
}
BENCHMARK(BM_GridBind100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration: one page down and a full paint of the grid's client area.
void BM_GridScrollPage100k(benchmark::State& state)
{
    App();
    BigSet& data = Data();
    CICDbGrid grid;
    grid.resize(800, 600);
    grid.show();
    grid.SetDataSet(&data.ds);
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    int pages = 0;
    for (auto _ : state) {
        // A page down that leaves the position unchanged means the end was reached. That pass
        // jumps to the top and paints the first page, so any number of iterations keeps scrolling.
        const int before = grid.GetScrollPos32(Qt::Vertical);
        grid.OnVScroll(CGridCtrl::SB_PAGEDOWN);
        if (grid.GetScrollPos32(Qt::Vertical) == before)
            grid.OnVScroll(CGridCtrl::SB_TOP);
        QPainter painter(&image);
        grid.OnDraw(&painter, image.rect());
        ++pages;
    }
    state.counters["pages"] = pages;
    grid.DeleteDataSet();
}
BENCHMARK(BM_GridScrollPage100k)->Unit(benchmark::kMicrosecond);

} // namespace
