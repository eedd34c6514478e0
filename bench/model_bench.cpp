// Building a model for 4 sizes × 3 heights × 2 fullnesses (24 trios).
//
// BM_BuildSkirtModel24Trios: the straight skirt block of the operators'
// sample, its measures made into formulas over the size signs, runs through
// the interpreter with the suite's operators for every trio: size signs
// graded into the formula table, the draft rebuilt, points, segments, arcs,
// two pieces with seam allowances, grain lines, notches, counts and classes;
// both pieces become model pieces and a measurement document is
// recalculated.
//
// BM_BuildModel24Trios: a synthetic algorithm of 60 rows (points whose
// coordinates are expressions over size signs and 50 formulas, segments
// between them), four point pieces, a document of 10 rows.
//
// BM_GradeSampleOverStandardSet: the sample algorithm a first start writes
// (the straight skirt block with darts, curved waist, seam allowances, fold,
// notches and grain lines, its measurements drafted through the formula
// table) graded over every figure of the shipped women's standard set, the
// set read back from its ".grd" file as the build does.
//
// Reported: trios per second (1000 / rate = milliseconds per trio); the
// sample's benchmark also reports the time per trio itself.

#include "draft/detalmodel.h"
#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/sampleskirtscene.h"
#include "model/tests/skirtscene.h"
#include "operators/bodyprotocol.h"
#include "platform/messages.h"
#include "interpreter/operatorregistry.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <cmath>
#include <QHash>
#include <QTextStream>

namespace {

using namespace kv::test;
constexpr int kSizes = kGradedSizes, kHeights = kGradedHeights, kFullnesses = kGradedFullnesses, kRows = 60;

class BenchPiece : public CObject
{
public:
    explicit BenchPiece(const CICGeomPoint& p) : m_point(p) {}
    CICGeomPoint m_point;
};

// The algorithm runs through the interpreter: a "point" operator (NAME X
// Y) and a "segment" operator (NAME P1 P2) whose operands are expressions
// over the size signs and formulas; the points named "D…" stand for the
// pieces. Every run rebuilds the draft from its standard variables.
class BenchHost : public DPointPiecesHost
{
public:
    using DPointPiecesHost::DPointPiecesHost;
    std::unique_ptr<CObject> CreatePieceModel(int row) override
    {
        return std::make_unique<BenchPiece>(*static_cast<const CICGeomPoint*>(GetDraft()->GetObjectAt(row)->GetGeom()));
    }
};

struct Scene : BuildScene
{
    enum { OP_POINT = 1001, OP_SEGMENT = 1002 };
    Scene()
    {
        FillGradedSet(model.GetMainLadderon());
        catalogue.Build();
        Wire();
        for (int i = 0; i < 50; ++i)
            formulas.AppendFormula(QString(), QStringLiteral("F%1").arg(i),
                                   i == 0 ? QStringLiteral("S0/2") : QStringLiteral("F%1+S%2*0.1").arg(i - 1).arg(i % 12));
        CICMeasureReportWithRealValues* doc = model.AddDocument(nullptr);
        for (int i = 0; i < 10; ++i)
            doc->AppendRow(QStringLiteral("Мера %1").arg(i), QStringLiteral("M%1").arg(i),
                           QStringLiteral("F%1+S%2").arg(i * 4).arg(i));

        DefinePointOperator(catalogue, OP_POINT);
        auto* segment = DefineOperator(catalogue, OP_SEGMENT);
        segment->FirstOperandLiteral(15, QStringLiteral("Имя"))->NextOperandLiteral(6, QStringLiteral("P1"))
            ->NextOperandLiteral(6, QStringLiteral("P2"));
        segment->m_build = [](CICInterpretator& in, CICPreviewList* preview) {
            if (preview != nullptr)
                return 0;
            const auto* a = static_cast<const CICGeomPoint*>(in.GetOperand(1).m_pObject->GetGeom());
            const auto* b = static_cast<const CICGeomPoint*>(in.GetOperand(2).m_pObject->GetGeom());
            CICGeomSegment s(a->x, a->y, b->x, b->y);
            in.GetDraft()->AddGeomObject(&s, in.GetOperand(0).m_strText);
            return 1;
        };
        auto name = [](int r) { return (r % 15 == 0 ? QStringLiteral("D%1") : QStringLiteral("T%1")).arg(r); };
        algorithm.RecreateData(0);
        for (int r = 0; r < kRows; ++r) {
            algorithm.Append();
            if (r % 3 == 2) {
                algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(OP_SEGMENT);
                algorithm.SetOperand(QStringLiteral("L%1 %2 %3").arg(r).arg(name(r - 2), name(r - 1)));
            } else {
                algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(OP_POINT);
                algorithm.SetOperand(QStringLiteral("%1 S%2/4+F%3*2-%4 (S%5+F%6)/3")
                                         .arg(name(r)).arg(r % 12).arg(r % 50).arg(r).arg((r + 5) % 12).arg((r + 7) % 50));
            }
            algorithm.Post();
        }
        algorithm.SetCurrentLine(0);
    }
};

void BM_BuildModel24Trios(benchmark::State& state)
{
    Scene scene;
    BenchHost host(scene.interp);
    CICModel& model = scene.model;
    CICFormulas& formulas = scene.formulas;
    int trios = 0;
    for (auto _ : state) {
        model.GetMainLadderon().GetTrios().clear();   // grade by the ranges
        CICModelBuilder(model, formulas, host).CreateModel(false);
        trios = model.GetTrioCount();
    }
    if (trios != kSizes * kHeights * kFullnesses)
        state.SkipWithError("not every trio was built");
    state.counters["trios"] = trios;
    int pieces = 0;
    for (int i = 0; i < model.GetTrioCount(); ++i)
        pieces += model.GetTrio(i)->GetDetalCount();
    state.counters["pieces"] = pieces;
    state.counters["draft_rows"] = scene.draft.GetNumRecords();
    // Trios per second: 1000 / rate is the time per trio in milliseconds.
    state.counters["trios_per_second"] = benchmark::Counter(double(trios), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildModel24Trios)->Unit(benchmark::kMillisecond);


// The extent area of a trio's first piece.
double FirstPieceArea(const CICModelTrio& trio)
{
    const auto* piece = dynamic_cast<const CICDetalModel*>(trio.GetDetal(0));
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    if (piece)
        piece->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    return (maxX - minX) * (maxY - minY);
}

// The base trio measures the sample's hip width (2 × 250 mm, stored in
// 0.1 mm), and the front grows from the smallest trio to the largest.
bool Graded(const CICModel& model)
{
    const CICModelTrio* base = model.FindTrio(model.GetBaseTrio());
    const CICModelTrio* first = model.GetTrio(0);
    const CICModelTrio* last = model.GetTrio(model.GetTrioCount() - 1);
    return base && std::abs(base->GetValue(0, 0) - 5000.0) < 1e-6 && FirstPieceArea(*first) > 0
           && FirstPieceArea(*last) > FirstPieceArea(*first) * 1.1;
}

// The scene's algorithm graded over its set in the benchmark's loop, every
// message recorded; the first message shown, if any.
struct Grading
{
    int trios = 0;
    int pieces = 0;
    QString message;
};

Grading Grade(benchmark::State& state, BuildScene& scene)
{
    CICInterpreterBuildHost host(scene.interp);
    CICModel& model = scene.model;
    auto recorder = std::make_unique<kv::RecordingMessageService>();
    kv::RecordingMessageService* shown = recorder.get();
    auto previous = kv::InstallMessageService(std::move(recorder));
    for (auto _ : state) {
        model.GetMainLadderon().GetTrios().clear();   // grade by the ranges
        CICModelBuilder(model, scene.formulas, host).CreateModel(false);
    }
    Grading g;
    g.trios = model.GetTrioCount();
    for (int i = 0; i < g.trios; ++i)
        g.pieces += model.GetTrio(i)->GetDetalCount();
    if (!shown->shown.isEmpty())
        g.message = shown->shown.first().text;
    kv::InstallMessageService(std::move(previous));
    return g;
}

void Report(benchmark::State& state, const BuildScene& scene, const Grading& g, int rows)
{
    state.counters["trios"] = g.trios;
    state.counters["pieces"] = g.pieces;
    state.counters["algorithm_rows"] = rows;
    state.counters["draft_rows"] = scene.draft.GetNumRecords();
    state.counters["trios_per_second"] = benchmark::Counter(double(g.trios), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BuildSkirtModel24Trios(benchmark::State& state)
{
    SkirtScene scene(QStringLiteral(KV_SKIRT_ALGORITHM));
    if (!scene.registered || scene.rows < 30) {
        state.SkipWithError("the skirt algorithm could not be set up");
        return;
    }
    // Any message shown fails the benchmark.
    const Grading g = Grade(state, scene);
    if (!g.message.isEmpty())
        state.SkipWithError(g.message.toStdString().c_str());
    else if (g.trios != kSizes * kHeights * kFullnesses || g.pieces != 2 * g.trios)
        state.SkipWithError("not every trio was built with both pieces");
    else if (!Graded(scene.model))
        state.SkipWithError("the trios were not graded");
    Report(state, scene, g, scene.rows);
}
BENCHMARK(BM_BuildSkirtModel24Trios)->Unit(benchmark::kMillisecond);

void BM_GradeSampleOverStandardSet(benchmark::State& state)
{
    SampleSkirtScene scene;
    if (!scene.registered || scene.sample.rows.size() < 60) {
        state.SkipWithError("the sample could not be set up");
        return;
    }
    const Grading g = Grade(state, scene);
    if (!g.message.isEmpty())
        state.SkipWithError(g.message.toStdString().c_str());
    else if (g.trios < 100 || g.pieces != 2 * g.trios)
        state.SkipWithError("not every figure was graded with both pieces");
    Report(state, scene, g, int(scene.sample.rows.size()));
    state.counters["seconds_per_trio"] =
        benchmark::Counter(double(g.trios), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GradeSampleOverStandardSet)->Unit(benchmark::kMillisecond);

} // namespace
