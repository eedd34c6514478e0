// Building a model for 4 sizes × 3 heights × 2 fullnesses (24 trios): per
// trio the size signs are graded into the formula table (50 formulas
// recalculated), the "algorithm" runs into a draft of its own (60 rows,
// each an operand evaluated against the size signs and formulas and a
// point or segment added), four pieces are taken from it and a measurement
// document of 10 rows is recalculated. Reported: time per trio.

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "model/modelbuilder.h"
#include "tabulon/field.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSizes = 4, kHeights = 3, kFullnesses = 2, kRows = 60, kPieces = 4;

class BenchPiece : public CObject
{
public:
    explicit BenchPiece(const CICGeomPoint& p) : m_point(p) {}
    CICGeomPoint m_point;
};

class DraftLink : public CICDraftInterpreterLink
{
public:
    explicit DraftLink(CICCalculator* c) : m_calc(c) {}
    CICDraftCalculator* GetCalculator() override { return m_calc; }

private:
    CICCalculator* m_calc;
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

// Each run builds into a draft of its own: nothing of one trio's run is
// seen by the next but the formula table's size-sign rows.
class BenchHost : public CICModelBuildHost
{
public:
    explicit BenchHost(CICFormulas& formulas) : m_formulas(formulas) { NewDraft(); }
    void NewDraft()
    {
        m_draft = std::make_unique<CICDraft>();
        m_draft->CreateFields();
        m_draft->AppendStandardVariables();
        m_draft->SetDenomination(2);
        m_calc = std::make_unique<CICCalculator>();
        m_link = std::make_unique<DraftLink>(m_calc.get());
        m_draft->SetInterpreter(m_link.get());
        m_calc->SetDraft(m_draft.get());
        m_calc->AddNameSource(&m_formulas, CICFormulas::fldDef, CICFormulas::fldValue);
        m_calc->AddNameSource(m_draft.get(), CICDraft::COL_NAME, CICDraft::COL_OBJECT);
    }
    void RunToLine(int line) override
    {
        NewDraft();
        if (line != -1)
            return;
        m_pieceRows.clear();
        for (int r = 0; r < kRows; ++r) {
            const double x = m_calc->Calculate(QStringLiteral("S%1/4+F%2*2-%3").arg(r % 12).arg(r % 50).arg(r));
            const double y = m_calc->Calculate(QStringLiteral("(S%1+F%2)/3").arg((r + 5) % 12).arg((r + 7) % 50));
            if (r % 2 == 0) {
                CICGeomPoint p(x, y);
                const int row = m_draft->AddGeomObject(&p, QStringLiteral("T%1").arg(r));
                if (int(m_pieceRows.size()) < kPieces)
                    m_pieceRows.push_back(row);
            } else {
                CICGeomSegment s(x, y, x + 10, y + 20);
                m_draft->AddGeomObject(&s, QStringLiteral("L%1").arg(r));
            }
        }
    }
    CICDraft* GetDraft() override { return m_draft.get(); }
    void GetPieceRows(std::vector<int>& rows) override { rows = m_pieceRows; }
    std::unique_ptr<CObject> CreatePieceModel(int row) override
    {
        (void)row;
        return std::make_unique<BenchPiece>(CICGeomPoint(row, row));
    }
    int GetBorderLineCount(const CObject*) const override { return 1; }
    QString GetPieceName(int row) const override { return QStringLiteral("P%1").arg(row); }
    void RecalculateDocument(CICMeasureReport& document) override
    {
        CICField* value = document.GetField(CICMeasureReport::fldValue);
        for (int r = 0; r < document.GetNumRecords(); ++r) {
            const double v = m_calc->Calculate(document.GetText(r, CICMeasureReport::fldFormula));
            document.GotoRecord(r);
            value->SetAsDouble(v);
        }
    }

private:
    CICFormulas& m_formulas;
    std::unique_ptr<CICDraft> m_draft;
    std::unique_ptr<CICCalculator> m_calc;
    std::unique_ptr<DraftLink> m_link;
    std::vector<int> m_pieceRows;
};

void BM_BuildModel24Trios(benchmark::State& state)
{
    CICModel model;
    FillSet(model.GetMainLadderon());
    CICFormulas formulas;
    formulas.RecreateData(0);
    formulas.SetModel(&model);
    formulas.SetOwnLadderon(&model.GetMainLadderon());
    formulas.SetUnitsIndex(1);
    for (int i = 0; i < 50; ++i)
        formulas.AppendFormula(QString(), QStringLiteral("F%1").arg(i),
                               i == 0 ? QStringLiteral("S0/2") : QStringLiteral("F%1+S%2*0.1").arg(i - 1).arg(i % 12));
    CICMeasureReportWithRealValues* doc = model.AddDocument(nullptr);
    for (int i = 0; i < 10; ++i)
        doc->AppendRow(QStringLiteral("Мера %1").arg(i), QStringLiteral("M%1").arg(i),
                       QStringLiteral("F%1+S%2").arg(i * 4).arg(i));
    BenchHost host(formulas);
    int trios = 0;
    for (auto _ : state) {
        model.GetMainLadderon().GetTrios().clear();   // grade by the ranges
        CICModelBuilder(model, formulas, host).CreateModel(false);
        trios = model.GetTrioCount();
    }
    if (trios != kSizes * kHeights * kFullnesses)
        state.SkipWithError("not every trio was built");
    state.counters["trios"] = trios;
    state.counters["time_per_trio"] =
        benchmark::Counter(double(trios) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildModel24Trios)->Unit(benchmark::kMillisecond);

} // namespace
