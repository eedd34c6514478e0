// The expression calculator over a draft of 2,000 objects: 100,000
// evaluations of a typical operand (a dozen atoms, draft variables,
// formulas, measurements, object functions and a conditional), of a
// vector operand, and of a plain numeric text as the baseline.

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/calculator.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldvarchar.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kEvaluations = 100000;

// Lets the draft reach the scene's calculator. It keeps a bare pointer, so the calculator must
// outlive the link.
class DraftLink : public CICDraftInterpreterLink
{
public:
    explicit DraftLink(CICCalculator* c) : m_calc(c) {}
    CICDraftCalculator* GetCalculator() override { return m_calc; }

private:
    CICCalculator* m_calc;
};

// 2,000 draft objects (points, segments, variables) and 50 formulas.
struct Scene {
    Scene()
    {
        draft.CreateFields();
        draft.AppendStandardVariables();
        draft.SetInterpreter(&link);
        // A pass adds a point, a segment and a variable, and the count is tested only between
        // passes, so the total may end slightly above 2,000. That makes at most 667 passes; the
        // operands below use names up to T600 and v600, so a much smaller draft would no longer
        // hold them.
        for (int i = 0; draft.GetNumRecords() < 2000; ++i) {
            CICGeomPoint p(i * 3.0, i * 2.0);
            draft.AddGeomObject(&p, QStringLiteral("T%1").arg(i));
            CICGeomSegment s(i, 0, i + 50.0, 40.0);
            draft.AddGeomObject(&s, QStringLiteral("L%1").arg(i));
            draft.AddVariable(QStringLiteral("v%1").arg(i), i + 0.5, QString());
        }
        formulas.AddField(new CICFieldVarChar(QStringLiteral("FormulaDef")));
        formulas.AddField(new CICFieldDouble(QStringLiteral("FormulaValue")));
        formulas.CreateData(0);
        for (int i = 0; i < 50; ++i) {
            formulas.Append();
            formulas.GetField(0)->SetAsString(QStringLiteral("f%1").arg(i));
            formulas.GetField(1)->SetAsDouble(i * 1.5);
            formulas.Post();
        }
        // The formula table keeps a text index on its designations.
        formulas.CreateStringIndex(formulas.GetField(0));
        calc.SetDraft(&draft);
        calc.SetUnitFactor(10.0);
        // The two numbers are the columns of the name and of its value: f25 is found in column 0
        // and gives 37.5 from column 1. The draft is the second source, with its own column pair.
        calc.AddNameSource(&formulas, 0, 1);
        calc.AddNameSource(&draft, CICDraft::COL_NAME, CICDraft::COL_OBJECT);
    }

    // Members are destroyed in reverse order, so the draft goes before the link and the calculator
    // it was given.
    CICCalculator calc;
    DraftLink link{&calc};
    CICDraft draft;
    CICDataSet formulas;
};

// The scene is built before the loop and so is not timed. Summing the results keeps the
// evaluations in use.
void Run(benchmark::State& state, const QString& text)
{
    Scene scene;
    double sum = 0;
    for (auto _ : state)
        sum += scene.calc.Calculate(text);
    benchmark::DoNotOptimize(sum);
}

void BM_CalculateTypicalOperand(benchmark::State& state)
{
    Run(state, QStringLiteral("(v10+v200)*2-|T100;T600|/3+x(T300)-y(T400)+\\T500;T600\\+f25+q(v30)+"
                              "?(v40>1;1;2)+|L150|+int(v7/3)"));
}

void BM_CalculateNamesOnly(benchmark::State& state)
{
    // Eight name lookups, six in the draft and two in the formula table, with no functions or
    // measurements.
    Run(state, QStringLiteral("v10+v200*2-v300/3+v400-v500+f25+f49+v600"));
}

void BM_CalculateNumbers_Plain(benchmark::State& state)
{
    // No names to look up, though the same full scene stands behind the calculator.
    Run(state, QStringLiteral("(1.5+2.25)*2-7/3+4^2-5+6*7+8-9+10+11"));
}

// Has its own loop because the result comes back through output arguments; they are zeroed in each
// pass so that no earlier vector is summed again.
void BM_CalculateVector(benchmark::State& state)
{
    Scene scene;
    double sum = 0;
    const QString text = QStringLiteral("W(30;T100;L500)");
    for (auto _ : state) {
        double dx = 0;
        double dy = 0;
        int kind = 0;
        scene.calc.CalculateVector(text, &dx, &dy, &kind);
        sum += dx + dy;
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

// A fixed iteration count replaces the library's own choice, so all four operands are evaluated
// equally often.
BENCHMARK(BM_CalculateTypicalOperand)->Iterations(kEvaluations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateNamesOnly)->Iterations(kEvaluations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateNumbers_Plain)->Iterations(kEvaluations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateVector)->Iterations(kEvaluations)->Unit(benchmark::kMicrosecond);
