// Building a model by running an algorithm through the interpreter: a test
// "point" operator places points from size signs, the points named "D…"
// stand for the pieces, and a measurement document reads a size sign.

#include "model/formulas.h"
#include "model/interpreterbuildhost.h"
#include "model/tests/modelbuildfixture.h"
#include "model/tests/modeltestsupport.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geompoint.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"

namespace {

// The points named "D…" are the pieces; a piece model keeps the point's x
// as its class text.
class PointPiecesHost : public DPointPiecesHost
{
public:
    using DPointPiecesHost::DPointPiecesHost;
    std::unique_ptr<CObject> CreatePieceModel(int row) override
    {
        const auto* p = static_cast<const CICGeomPoint*>(GetDraft()->GetObjectAt(row)->GetGeom());
        return std::make_unique<CTestPiece>(GetDraft()->GetNameAt(row), QString::number(p->x));
    }
    std::unique_ptr<CICInterpreterBuildHost> CreateRunnerHost(CICInterpretator& interpreter) const override
    {
        return SameKind<PointPiecesHost>(interpreter);
    }
};

class ModelBuildRunTest : public ModelPiecesFixture
{
protected:
    enum { OP_POINT = 1001 };
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        m_catalogue.Build();
        m_alg.CreateFields(&m_catalogue);
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
        m_interp.SetDocument(&m_doc);
        m_interp.SetCatalogue(&m_catalogue);
        m_interp.PushAlgorithm(&m_alg);
        m_interp.SetDraft(&m_draft);
        m_formulas.RecreateData(0);
        m_interp.SetFormulas(&m_formulas, m_formulas.GetCalcTrioVariables());
        m_interp.Calculator().SetUnitFactor(1.0);
        m_formulas.SetCalculator(&m_interp.Calculator());
        m_formulas.SetDraft(&m_draft);
        m_formulas.SetModel(&m_model);
        UseSampleSet(m_model);
        m_formulas.SetOwnLadderon(&m_model.GetMainLadderon());

        DefinePointOperator(m_catalogue, OP_POINT);

        const QString rows[] = {QStringLiteral("A Ог 0"), QStringLiteral("D1 Ог/2 От")};
        m_alg.RecreateData(0);
        for (const QString& operand : rows) {
            m_alg.Append();
            m_alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(OP_POINT);
            m_alg.SetOperand(operand);
            m_alg.Post();
        }
        // The empty last row, where a run ends.
        m_alg.Append();
        m_alg.Post();
        m_alg.SetCurrentLine(0);
        CICMeasureReportWithRealValues* doc = m_model.AddDocument(nullptr);
        doc->AppendRow(QStringLiteral("Обхват"), QStringLiteral("М"), QStringLiteral("Ог*2"));
    }

    CICOperatorDefinitions m_catalogue;
    CICAlgorithm m_alg;
    CICDraft m_draft;
    QuietDocument m_doc;
    CICInterpretator m_interp;
    CICModel m_model;
    CICFormulas m_formulas;
};

TEST_F(ModelBuildRunTest, EachTrioRunsTheAlgorithmWithItsSizeSigns)
{
    CICModelLadderon& ref = m_model.GetMainLadderon();
    ref.SetIndex(CICModelLadderon::maxHeight, 0);
    ref.SetIndex(CICModelLadderon::maxFullness, 0);
    PointPiecesHost host(m_interp);
    CICModelBuilder(m_model, m_formulas, host).CreateModel(false);
    for (const auto& shown : Shown())
        ADD_FAILURE() << shown.text.toStdString();
    ASSERT_EQ(m_model.GetTrioCount(), 3);

    // The expected size signs of each trio, from the set itself.
    CICLadderon check;
    FillSampleSet(check);
    double factor = 1.0, documentFactor = 1.0;
    QString caption;
    int decimals = 0;
    CICParamsCommon::GetUnitsInfo(check.GetUnits(), &factor, &caption, &decimals);
    CICParamsCommon::GetUnitsInfo(m_formulas.GetUnitsIndex(), &documentFactor, &caption, &decimals);
    for (int s = 0; s < 3; ++s) {
        ASSERT_EQ(check.CalcValuesForTrio(s, 0, 0, 0), 1);
        const double og = check.GetSizeSigns().GetCalcValue(0) * factor / documentFactor;
        const CICModelTrio* trio = m_model.GetTrio(s);
        EXPECT_EQ(trio->m_TrioDef.GetValue(0), check.GetParam1Value(s));
        ASSERT_EQ(trio->GetDetalCount(), 1);
        const auto* piece = static_cast<const CTestPiece*>(trio->GetDetal(0));
        EXPECT_EQ(piece->m_name, QStringLiteral("D1"));
        EXPECT_DOUBLE_EQ(piece->m_class.toDouble(), og / 2) << s;
        EXPECT_DOUBLE_EQ(trio->GetValue(0, 0), og * 2 * CICModelBuilder::UnitsFactor(&m_draft)) << s;
    }
    // Afterwards the draft shows the base trio (size 92).
    check.CalcValuesForTrio(1, 1, 1, 0);
    EXPECT_EQ(m_formulas.GetTrioParams()[0].value, QStringLiteral("92"));
    EXPECT_EQ(m_model.m_bOutdated, 0);
}

} // namespace
