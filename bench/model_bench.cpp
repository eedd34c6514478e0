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
// BM_BuildJacketModel24Trios: a jacket-sized algorithm of 592 rows, ten
// pieces with curved sides and seam allowances (see JacketScene).
//
// The argument is the number of threads, the calling one included (1: every
// trio on the calling thread, as before). Reported: trios per second (1000 / rate =
// milliseconds per trio).

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/draft.h"
#include "geometry/geomsplain.h"
#include "geometry/tests/splaintable.h"
#include "interpreter/runcontrol.h"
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
#include <random>
#include <vector>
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
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        return SameKind<BenchHost>(interpreter);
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
    CICModelBuilder::SetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        model.GetMainLadderon().GetTrios().clear();   // grade by the ranges
        CICModelBuilder(model, formulas, host).CreateModel(false);
        trios = model.GetTrioCount();
    }
    CICModelBuilder::SetThreadCount(0);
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
BENCHMARK(BM_BuildModel24Trios)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();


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

// The document as opened: its draft drawn for the base trio.
void DrawBaseTrio(BuildScene& scene, CICInterpreterBuildHost& host)
{
    CICModelLadderon& ref = scene.model.GetMainLadderon();
    scene.formulas.InsertSizeSignsForTrio(ref.GetIndex(CICModelLadderon::baseSize),
                                          ref.GetIndex(CICModelLadderon::baseHeight),
                                          ref.GetIndex(CICModelLadderon::baseFullness));
    host.RunToLine(-1);
}

// Whether the skirt's algorithm was set up; the benchmark fails when not.
bool SkirtReady(benchmark::State& state, const SkirtScene& scene)
{
    if (scene.registered && scene.rows >= 30)
        return true;
    state.SkipWithError("the skirt algorithm could not be set up");
    return false;
}

// The timed loop of a model build over the scene's interpreter with
// state.range(0) threads, this one included (1: every trio on this thread).
// Any message shown, or a trio without all its pieces, fails the
// benchmark; the message, or empty.
QString BuildTrios(benchmark::State& state, BuildScene& scene, int piecesPerTrio)
{
    CICInterpreterBuildHost host(scene.interp);
    CICModel& model = scene.model;
    auto recorder = std::make_unique<kv::RecordingMessageService>();
    kv::RecordingMessageService* shown = recorder.get();
    auto previous = kv::InstallMessageService(std::move(recorder));
    DrawBaseTrio(scene, host);
    CICModelBuilder::SetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        model.GetMainLadderon().GetTrios().clear();   // grade by the ranges
        CICModelBuilder(model, scene.formulas, host).CreateModel(false);
    }
    CICModelBuilder::SetThreadCount(0);
    const int trios = model.GetTrioCount();
    int pieces = 0;
    for (int i = 0; i < trios; ++i)
        pieces += model.GetTrio(i)->GetDetalCount();
    QString failure;
    if (!shown->shown.isEmpty())
        failure = shown->shown.first().text;
    else if (trios != kSizes * kHeights * kFullnesses || pieces != piecesPerTrio * trios)
        failure = QStringLiteral("not every trio was built with every piece");
    kv::InstallMessageService(std::move(previous));
    if (!failure.isEmpty())
        state.SkipWithError(failure.toStdString().c_str());
    state.counters["trios"] = trios;
    state.counters["pieces"] = pieces;
    state.counters["draft_rows"] = scene.draft.GetNumRecords();
    return failure;
}

void BM_BuildSkirtModel24Trios(benchmark::State& state)
{
    SkirtScene scene(QStringLiteral(KV_SKIRT_ALGORITHM));
    if (!SkirtReady(state, scene))
        return;
    const QString failure = BuildTrios(state, scene, 2);
    if (failure.isEmpty() && !Graded(scene.model))
        state.SkipWithError("the trios were not graded");
    state.counters["algorithm_rows"] = scene.rows;
    state.counters["trios_per_second"] =
        benchmark::Counter(double(scene.model.GetTrioCount()), benchmark::Counter::kIsIterationInvariantRate);
}
// state.range(0) threads, this one included (1: every trio on this thread).
BENCHMARK(BM_BuildSkirtModel24Trios)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a helper thread of a parallel skirt build pays before its first
// trio and after its last: its own runner made from the build's source,
// then freed. The source is taken once, as a build takes it.
void BM_SkirtTrioRunner(benchmark::State& state)
{
    SkirtScene scene(QStringLiteral(KV_SKIRT_ALGORITHM));
    if (!SkirtReady(state, scene))
        return;
    CICInterpreterBuildHost host(scene.interp);
    DrawBaseTrio(scene, host);
    const std::atomic<bool> stop {false};
    std::unique_ptr<CICModelTrioRunnerSource> source = host.CreateTrioRunnerSource(scene.model, scene.formulas, stop);
    if (!source) {
        state.SkipWithError("no runner source");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<CICModelTrioRunner> runner = source->CreateRunner();
        benchmark::DoNotOptimize(runner.get());
    }
}
BENCHMARK(BM_SkirtTrioRunner)->Unit(benchmark::kMicrosecond);

// The skirt's model for its base trio alone (46-164-1): one run of the
// algorithm, both pieces with their allowances into the model.
void BM_BuildSkirtModelOneTrio(benchmark::State& state)
{
    SkirtScene scene(QStringLiteral(KV_SKIRT_ALGORITHM));
    if (!SkirtReady(state, scene))
        return;
    CICModelLadderon& ref = scene.model.GetMainLadderon();
    const int one[] = {CICModelLadderon::minSize, 1, CICModelLadderon::maxSize, 1, CICModelLadderon::minHeight, 1,
                       CICModelLadderon::maxHeight, 1, CICModelLadderon::minFullness, 0, CICModelLadderon::maxFullness, 0};
    for (size_t i = 0; i < std::size(one); i += 2)
        ref.SetIndex(one[i], one[i + 1]);
    CICInterpreterBuildHost host(scene.interp);
    auto recorder = std::make_unique<kv::RecordingMessageService>();
    kv::RecordingMessageService* shown = recorder.get();
    auto previous = kv::InstallMessageService(std::move(recorder));
    for (auto _ : state) {
        ref.GetTrios().clear();
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
    }
    if (!shown->shown.isEmpty())
        state.SkipWithError(shown->shown.first().text.toStdString().c_str());
    else if (scene.model.GetTrioCount() != 1 || scene.model.GetTrio(0)->GetDetalCount() != 2)
        state.SkipWithError("the trio was not built with both pieces");
    kv::InstallMessageService(std::move(previous));
}
BENCHMARK(BM_BuildSkirtModelOneTrio)->Unit(benchmark::kMillisecond);

// The splines of the skirt's draft as one run leaves them: the lines of
// the draft and of its pieces' outlines that are smooth lines, with the
// draft's points and points beside the splines as the seam allowances
// project them.
struct SkirtSplines
{
    SkirtSplines()
    {
        // The base trio's size signs, then one whole run.
        scene.formulas.InsertSizeSignsForTrio(1, 1, 0);
        CICRunControl(scene.interp).RunToLine(-1);
        CICDraft& draft = scene.draft;
        std::vector<CICGeomPoint> points;
        for (int row = 0; row < draft.GetNumRecords(); ++row) {
            const CICDraftObject* object = draft.GetObjectAt(row);
            if (object == nullptr)
                continue;
            if (const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom()))
                points.push_back(*p);
            if (const auto* s = dynamic_cast<const CICGeomSplain*>(object->GetGeom()))
                Take(*s);
            if (const auto* piece = dynamic_cast<const CICDetalDraft*>(object))
                if (const CICDetalContour* border = piece->GetDetal().GetBorder())
                    for (int i = 0; i < border->GetLineCount(); ++i)
                        if (const auto* s = dynamic_cast<const CICGeomSplain*>(border->GetLine(i)))
                            Take(*s);
        }
        // Beside each spline: points at 10 to 40 off its nodes, as the
        // allowances' offset corners lie.
        std::mt19937 rng(47);
        std::uniform_real_distribution<double> off(-40.0, 40.0);
        for (const auto& owned : splines) {
            const CICGeomSplain& s = *owned;
            for (int i = 0; i < s.GetNodeCount(); ++i) {
                CICGeomPoint node;
                s.GetNode(i, &node, nullptr, nullptr);
                probes.push_back({&s, CICGeomPoint(node.x + off(rng), node.y + off(rng))});
            }
            for (const CICGeomPoint& p : points)
                probes.push_back({&s, p});
        }
    }
    void Take(const CICGeomSplain& s)
    {
        splines.push_back(std::make_unique<CICGeomSplain>());
        splines.back()->CopyFrom(&s);
    }
    SkirtScene scene {QStringLiteral(KV_SKIRT_ALGORITHM)};
    std::vector<std::unique_ptr<CICGeomSplain>> splines;
    struct Probe
    {
        const CICGeomSplain* spline;
        CICGeomPoint point;
    };
    std::vector<Probe> probes;
};

// Time per projection (items per second: projections).
void BM_SkirtSplineProject(benchmark::State& state)
{
    SkirtSplines data;
    if (data.splines.empty() || data.probes.empty()) {
        state.SkipWithError("the skirt's draft holds no spline");
        return;
    }
    double sum = 0;
    for (auto _ : state) {
        for (const auto& probe : data.probes) {
            CICGeomPoint foot;
            double t = 0;
            probe.spline->Project(&probe.point, &foot, &t);
            sum += t + foot.x;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["splines"] = double(data.splines.size());
    state.SetItemsProcessed(state.iterations() * int64_t(data.probes.size()));
}
BENCHMARK(BM_SkirtSplineProject)->Unit(benchmark::kMicrosecond);

// Time per point at a parameter: 1,000 parameters over each spline's range
// and a little past its ends, in order, as lengths and samples walk them.
// The points go into arrays, as samples of a curve do; a running sum would
// time the sum instead, its total spilled round every call that may leave
// the loop. checksum: the sum of the points' coordinates of one pass.
template <class PointAt>
void WalkSkirtSplines(benchmark::State& state, PointAt pointAt)
{
    SkirtSplines data;
    if (data.splines.empty()) {
        state.SkipWithError("the skirt's draft holds no spline");
        return;
    }
    constexpr int kSteps = 1000;
    std::vector<std::vector<double>> xs(data.splines.size(), std::vector<double>(kSteps));
    std::vector<std::vector<double>> ys = xs;
    for (auto _ : state) {
        for (size_t i = 0; i < data.splines.size(); ++i) {
            const CICGeomSplain& s = *data.splines[i];
            const double a = s.GetNodeParam(0), b = s.GetNodeParam(s.GetNodeCount() - 1);
            const double step = (b - a) * 1.02 / kSteps;
            double* x = xs[i].data();
            double* y = ys[i].data();
            for (int k = 0; k < kSteps; ++k)
                pointAt(s, a - (b - a) * 0.01 + k * step, x + k, y + k);
        }
        benchmark::ClobberMemory();
    }
    double sum = 0;
    for (size_t i = 0; i < xs.size(); ++i)
        for (int k = 0; k < kSteps; ++k)
            sum += xs[i][size_t(k)] + ys[i][size_t(k)];
    state.counters["checksum"] = sum;
    state.SetItemsProcessed(state.iterations() * int64_t(data.splines.size()) * kSteps);
}

void BM_SkirtSplineGetPointAt(benchmark::State& state)
{
    WalkSkirtSplines(state, [](const CICGeomSplain& s, double t, double* x, double* y) { s.GetPointAt(t, x, y); });
}
BENCHMARK(BM_SkirtSplineGetPointAt)->Unit(benchmark::kMicrosecond);

// The same points the plain way, as a spline worked them out before its
// span table: a call out of line, a bisection over the node parameters, the
// cubic's coefficients from the table's nine blocks. The ratio of the two
// benchmarks is the gain per call.
[[gnu::noinline]] void PlainPointAt(const CICGeomSplain& s, double t, double* x, double* y)
{
    TablePointAt(s, t, x, y);
}

void BM_SkirtSplinePlainPointAt(benchmark::State& state)
{
    WalkSkirtSplines(state, PlainPointAt);
}
BENCHMARK(BM_SkirtSplinePlainPointAt)->Unit(benchmark::kMicrosecond);

// A jacket-sized algorithm written for the benchmark: ten panels, each with
// 36 rows of working variables over the size signs, eleven points, three
// smooth lines and an arc among its sides, the piece, its seam allowances,
// a grain line and a notch; 592 rows in all. Graded over the 24 trios of
// the 4 × 3 × 2 set.
struct JacketScene : BuildScene
{
    static constexpr int kPanels = 10, kVariables = 36;
    JacketScene()
    {
        FillGradedSet(model.GetMainLadderon(), CICLadderon::kInitialSizeSigns);
        CICLadderon& set = model.GetMainLadderon().GetLadderon();
        CICSizeSign& signs = set.GetSizeSigns();
        signs.SetTexts(0, QStringLiteral("Обхват бедер"), QStringLiteral("Сб"));
        signs.SetTexts(1, QStringLiteral("Обхват талии"), QStringLiteral("Ст"));
        signs.SetTexts(2, QStringLiteral("Длина изделия"), QStringLiteral("Ди"));
        signs.SetTexts(3, QStringLiteral("Обхват груди"), QStringLiteral("Ог"));
        CICGradTableInfo* table = set.GetTable(0);
        table->SetEntry(0, {4.0, 0.0, 4.0, 100.0});
        table->SetEntry(1, {4.0, 0.0, 3.0, 80.0});
        table->SetEntry(2, {0.5, 2.0, 0.0, 70.0});
        table->SetEntry(3, {4.0, 0.0, 4.0, 96.0});
        set.SelectTable(0);
        kv::InstallOperatorBodies();
        catalogue.Build();
        registered = kv::RegisterOperators(catalogue);
        algorithm.m_strName = QStringLiteral("jacket.cnstr");
        Wire();
        formulas.AppendFormula(QStringLiteral("Ширина полочки"), QStringLiteral("Шп"), QStringLiteral("Ог/4+12"));
        formulas.AppendFormula(QStringLiteral("Ширина спинки"), QStringLiteral("Шс"), QStringLiteral("Ог/4+8"));
        formulas.AppendFormula(QStringLiteral("Длина"), QStringLiteral("Дл"), QStringLiteral("Ди"));
        CICMeasureReportWithRealValues* doc = model.AddDocument(nullptr);
        doc->AppendRow(QStringLiteral("Ширина по груди"), QStringLiteral("М1"), QStringLiteral("(Шп+Шс)*2"));
        doc->AppendRow(QStringLiteral("Длина изделия"), QStringLiteral("М2"), QStringLiteral("Дл"));

        enum { SHEET = 1000, SEGMENT = 1002, SMOOTH = 1004, ASSIGN = 1011, PIECE = 1026, GRAIN = 1037,
               NOTCHES = 1038, ARC = 1060, SEAM = 1063, POINT = 1111, ORDER = 1137 };
        algorithm.RecreateData(0);
        auto row = [&](int id, const QString& operand) {
            algorithm.Append();
            algorithm.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
            algorithm.SetOperand(operand);
            algorithm.Post();
            ++rows;
        };
        row(SHEET, QStringLiteral("Л 9000 3000"));
        QStringList order;
        for (int k = 0; k < kPanels; ++k) {
            const QString p = QStringLiteral("J%1").arg(k);
            // Working variables: widths and depths of the panel.
            for (int j = 0; j < kVariables; ++j) {
                const QString expr = j == 0 ? QStringLiteral("%1+%2").arg(k % 2 == 0 ? QStringLiteral("Шп") : QStringLiteral("Шс")).arg(k * 3)
                                            : QStringLiteral("%1v%2*0.995+(Ог-Ст)/%3").arg(p).arg(j - 1).arg(60 + j);
                row(ASSIGN, QStringLiteral("%1v%2 %3").arg(p).arg(j).arg(expr));
            }
            const QString W = QStringLiteral("%1v%2").arg(p).arg(kVariables - 1);
            const QString H = QStringLiteral("(Дл*%1)").arg(0.55 + 0.04 * k);
            const QString ox = QString::number(k * 850);
            auto point = [&](const char* name, const QString& x, const QString& y) {
                row(POINT, QStringLiteral("%1%2 - %3 %4").arg(p, QString::fromLatin1(name), x, y));
            };
            point("P1", ox, H);
            point("P2", QStringLiteral("%1+%2*0.45").arg(ox, W), H + QStringLiteral("+15"));
            point("M1", QStringLiteral("%1+%2*0.75").arg(ox, W), H + QStringLiteral("+8"));
            point("P3", QStringLiteral("%1+%2").arg(ox, W), H + QStringLiteral("-40"));
            point("P4", QStringLiteral("%1+%2+10").arg(ox, W), H + QStringLiteral("*0.55"));
            point("M2", QStringLiteral("%1+%2+18").arg(ox, W), H + QStringLiteral("*0.3"));
            point("P5", QStringLiteral("%1+%2-5").arg(ox, W), QStringLiteral("0"));
            point("P6", QStringLiteral("%1+%2*0.3").arg(ox, W), QStringLiteral("-10"));
            point("M3", QStringLiteral("%1+%2*0.15").arg(ox, W), QStringLiteral("-14"));
            point("P7", ox, QStringLiteral("0"));
            auto n = [&](const char* name) { return p + QString::fromLatin1(name); };
            row(SEGMENT, QStringLiteral("%1 %2 %3").arg(n("t"), n("P1"), n("P2")));
            row(SMOOTH, QStringLiteral("%1 %2 %3 %4").arg(n("s1"), n("P2"), n("M1"), n("P3")));
            row(ARC, QStringLiteral("%1 %2 %3 40 -").arg(n("a"), n("P3"), n("P4")));
            row(SMOOTH, QStringLiteral("%1 %2 %3 %4").arg(n("s2"), n("P4"), n("M2"), n("P5")));
            row(SEGMENT, QStringLiteral("%1 %2 %3").arg(n("b"), n("P5"), n("P6")));
            row(SMOOTH, QStringLiteral("%1 %2 %3 %4").arg(n("s3"), n("P6"), n("M3"), n("P7")));
            row(SEGMENT, QStringLiteral("%1 %2 %3").arg(n("l"), n("P7"), n("P1")));
            row(PIECE, QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 ").arg(p, n("P1"), n("t"), n("P2"), n("s1"), n("P3"), n("a"), n("P4"), n("s2"))
                           + QStringLiteral("%1 %2 %3 %4 %5 %6").arg(n("P5"), n("b"), n("P6"), n("s3"), n("P7"), n("l")));
            row(SEAM, QStringLiteral("%1 пп 0 %2 10 %3 10 %4 15 %5 15 %6 30 %7 30 %8 10 %2")
                          .arg(p, n("P1"), n("P2"), n("P3"), n("P4"), n("P5"), n("P6"), n("P7")));
            point("G1", QStringLiteral("%1+%2*0.5").arg(ox, W), QStringLiteral("80"));
            point("G2", QStringLiteral("%1+%2*0.5").arg(ox, W), H + QStringLiteral("-80"));
            row(GRAIN, QStringLiteral("%1 %2 %3").arg(p, n("G1"), n("G2")));
            row(NOTCHES, QStringLiteral("%1 %2пп").arg(p, n("P4")));
            order << p;
        }
        row(ORDER, order.join(QLatin1Char(' ')));
        algorithm.Append();
        algorithm.Post();
        algorithm.SetCurrentLine(0);
    }
    bool registered = false;
    int rows = 0;
};

// Time per trio of the jacket: state.range(0) threads, this one included (1:
// every trio on this thread).
void BM_BuildJacketModel24Trios(benchmark::State& state)
{
    JacketScene scene;
    if (!scene.registered) {
        state.SkipWithError("the operators could not be registered");
        return;
    }
    BuildTrios(state, scene, JacketScene::kPanels);
    state.counters["algorithm_rows"] = scene.rows;
    state.counters["ms_per_trio"] = benchmark::Counter(double(scene.model.GetTrioCount()) / 1000.0,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildJacketModel24Trios)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first start's sample (the straight skirt block drafted from the
// shipped women's set) graded over every figure of that set, the set read
// back from its ".grd" file as the build does, with state.range(0) threads,
// this one included (1: every trio on this thread). Reported: the time per
// trio.
void BM_GradeSampleOverStandardSet(benchmark::State& state)
{
    SampleSkirtScene scene;
    if (!scene.registered || scene.sample.rows.size() < 60) {
        state.SkipWithError("the sample could not be set up");
        return;
    }
    CICInterpreterBuildHost host(scene.interp);
    CICModel& model = scene.model;
    auto recorder = std::make_unique<kv::RecordingMessageService>();
    kv::RecordingMessageService* shown = recorder.get();
    auto previous = kv::InstallMessageService(std::move(recorder));
    CICModelBuilder::SetThreadCount(int(state.range(0)));
    for (auto _ : state) {
        model.GetMainLadderon().GetTrios().clear();   // grade by the ranges
        CICModelBuilder(model, scene.formulas, host).CreateModel(false);
    }
    CICModelBuilder::SetThreadCount(0);
    const int trios = model.GetTrioCount();
    int pieces = 0;
    for (int i = 0; i < trios; ++i)
        pieces += model.GetTrio(i)->GetDetalCount();
    const QString message = shown->shown.isEmpty() ? QString() : shown->shown.first().text;
    kv::InstallMessageService(std::move(previous));
    if (!message.isEmpty())
        state.SkipWithError(message.toStdString().c_str());
    else if (trios < 100 || pieces != 2 * trios)
        state.SkipWithError("not every figure was graded with both pieces");
    state.counters["trios"] = trios;
    state.counters["pieces"] = pieces;
    state.counters["algorithm_rows"] = int(scene.sample.rows.size());
    state.counters["seconds_per_trio"] =
        benchmark::Counter(double(trios), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GradeSampleOverStandardSet)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
