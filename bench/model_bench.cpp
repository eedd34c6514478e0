// Building a model for 4 sizes × 3 heights × 2 fullnesses (24 trios): per
// trio the size signs are graded into the formula table (50 formulas
// recalculated), the algorithm of 60 rows runs through the interpreter
// (points whose coordinates are expressions over size signs and formulas,
// and segments between them) into a rebuilt draft, four pieces are taken
// from it and a measurement document of 10 rows is recalculated. Reported:
// time per trio.

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/modelbuildfixture.h"
#include "settings/operatorcatalogue.h"
#include "tabulon/field.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSizes = 4, kHeights = 3, kFullnesses = 2, kRows = 60;

class BenchPiece : public CObject
{
public:
    explicit BenchPiece(const CICGeomPoint& p) : m_point(p) {}
    CICGeomPoint m_point;
};

void FillSet(CICModelLadderon& ref)
{
    CICLadderon& set = ref.GetLadderon();
    set.Reset();
    set.SetSizeName(QStringLiteral("Размер"));
    set.SetHeightName(QStringLiteral("Рост"));
    set.SetFullnessName(QStringLiteral("Полнота"));
    set.SetSizeCount(kSizes);
    set.SetHeightCount(kHeights);
    set.SetFullnessCount(kFullnesses);
    for (int i = 0; i < kSizes; ++i)
        set.SetParam1Value(i, QString::number(44 + 2 * i));
    for (int i = 0; i < kHeights; ++i)
        set.SetParam2Value(i, QString::number(158 + 6 * i));
    for (int i = 0; i < kFullnesses; ++i)
        set.SetParam3Value(i, QString::number(1 + i));
    set.SetAllCombinations(1);
    set.SetSizeSignCount(12);
    for (int i = 0; i < 12; ++i)
        set.GetSizeSigns().SetTexts(i, QStringLiteral("Признак %1").arg(i), QStringLiteral("S%1").arg(i));
    CICGradTableInfo* table = set.GetTable(0);
    table->SetRange(CICGradTableInfo::paramSize, 0, kSizes - 1, 1);
    table->SetRange(CICGradTableInfo::paramHeight, 0, kHeights - 1, 1);
    table->SetRange(CICGradTableInfo::paramFullness, 0, kFullnesses - 1, 0);
    for (int i = 0; i < 12; ++i)
        table->SetEntry(i, {1.0 + i * 0.1, 0.5, 0.2, 40.0 + i});
    set.SelectTable(0);
    ref.m_bOwnCopy = 1;
    ref.SetAllowInvalidCombinations(1);
    const int idx[] = {CICModelLadderon::baseSize, 1, CICModelLadderon::minSize, 0, CICModelLadderon::maxSize,
                       kSizes - 1, CICModelLadderon::baseHeight, 1, CICModelLadderon::minHeight, 0,
                       CICModelLadderon::maxHeight, kHeights - 1, CICModelLadderon::baseFullness, 0,
                       CICModelLadderon::minFullness, 0, CICModelLadderon::maxFullness, kFullnesses - 1};
    for (size_t i = 0; i < std::size(idx); i += 2)
        ref.SetIndex(idx[i], idx[i + 1]);
}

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

struct Scene
{
    enum { OP_POINT = 1001, OP_SEGMENT = 1002 };
    Scene()
    {
        FillSet(model.GetMainLadderon());
        catalogue.Build();
        algorithm.CreateFields(&catalogue);
        draft.CreateFields();
        draft.AppendStandardVariables();
        draft.SetDenomination(2);
        interp.SetDocument(&document);
        interp.SetCatalogue(&catalogue);
        interp.PushAlgorithm(&algorithm);
        interp.SetDraft(&draft);
        formulas.RecreateData(0);
        interp.SetFormulas(&formulas, formulas.GetCalcTrioVariables());
        interp.UpdateCalculatorUnits();
        formulas.SetCalculator(&interp.Calculator());
        formulas.SetDraft(&draft);
        formulas.SetModel(&model);
        formulas.SetOwnLadderon(&model.GetMainLadderon());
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
    CICModel model;
    CICOperatorDefinitions catalogue;
    CICAlgorithm algorithm;
    CICDraft draft;
    QuietDocument document;
    CICInterpretator interp;
    CICFormulas formulas;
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

} // namespace
