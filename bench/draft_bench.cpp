#include "draft/draft.h"
#include "geometry/geompoint.h"

#include <benchmark/benchmark.h>

// Name lookup in a draft of 20,000 points: through the string index, so
// the time per lookup does not grow with the draft.
static void BM_DraftFindObject(benchmark::State& state)
{
    const int count = int(state.range(0));
    CICDraft draft;
    draft.CreateFields();
    draft.AppendStandardVariables();
    draft.DisableRollback();
    for (int i = 0; i < count; ++i) {
        CICGeomPoint p(i, i);
        draft.AddGeomObject(&p, QStringLiteral("т%1").arg(i));
    }
    QStringList names;
    for (int i = 0; i < 1000; ++i)
        names << QStringLiteral("т%1").arg((i * 7919) % count);
    names << QStringLiteral("нет такого");
    qsizetype n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(draft.FindObject(names[n]));
        n = (n + 1) % names.size();
    }
}
BENCHMARK(BM_DraftFindObject)->Arg(1000)->Arg(20000);
