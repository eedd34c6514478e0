#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/runcontrol.h"
#include "operators/bodyprotocol.h"
#include "settings/operatorcatalogue.h"

#include <benchmark/benchmark.h>

// A whole run of an algorithm of simple operators: a sheet, then variables
// made, changed and tested in conditions, rebuilt from scratch each time as
// "Выполнить весь алгоритм заново" does. The draft grows by about three
// objects every four rows, so the time per row shows whatever grows with
// the draft on the way of a row.
static void RunRows(benchmark::State& state, int rows)
{
    kv::InstallOperatorBodies();
    CICOperatorDefinitions catalogue;
    catalogue.Build();
    kv::RegisterOperators(catalogue);
    CICAlgorithm algorithm;
    algorithm.CreateFields(&catalogue);
    CICDraft draft;
    draft.CreateFields();
    draft.AppendStandardVariables();
    CICInterpretator interpreter;
    interpreter.SetCatalogue(&catalogue);
    interpreter.PushAlgorithm(&algorithm);
    interpreter.SetDraft(&draft);
    interpreter.SetFormulas(nullptr);
    interpreter.Calculator().SetUnitFactor(1.0);
    CICRunControl run(interpreter);

    auto row = [&](int id, const QString& text) {
        algorithm.Append();
        algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        algorithm.SetOperand(text);
        algorithm.Post();
    };
    algorithm.RecreateData(0);
    row(1000, QStringLiteral("Л 1000 1000"));
    for (int i = 0; algorithm.GetNumRecords() < rows - 1; ++i) {
        switch (i % 4) {
        case 0: row(1011, QStringLiteral("П%1 %1*2+1").arg(i)); break;
        case 1: row(1167, QStringLiteral("П%1 П%1+1").arg(i - 1)); break;
        case 2: row(1035, QStringLiteral("П%1-3").arg(i - 2)); break;
        default: row(1011, QStringLiteral("Q%1 (П%2+3)/2").arg(i).arg(i - 3)); break;
        }
    }
    row(0, QString());
    for (auto _ : state) {
        run.RunToLine(-1);
        benchmark::DoNotOptimize(draft.GetNumRecords());
    }
    // Every row but the last ran: the sheet, the variables and the rows
    // the conditions let through.
    state.counters["objects"] = draft.GetNumRecords();
    state.counters["line"] = algorithm.GetCurrentLine();
    state.SetItemsProcessed(state.iterations() * (rows - 1));
    // Microseconds a row.
    state.counters["us_per_row"] =
        benchmark::Counter(double(rows - 1) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

static void BM_RunThousandRows(benchmark::State& state)
{
    RunRows(state, 1000);
}
BENCHMARK(BM_RunThousandRows)->Unit(benchmark::kMillisecond);

// The same algorithm at 300, 3,000 and 30,000 rows: the time per row should
// not grow with the draft.
static void BM_RunRows(benchmark::State& state)
{
    RunRows(state, int(state.range(0)));
}
BENCHMARK(BM_RunRows)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
