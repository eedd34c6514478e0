#include "model/modelbuilder.h"
#include "model/formulas.h"
#include "model/tests/modeltestsupport.h"

#include "draft/draft.h"
#include "platform/strings.h"
#include "tabulon/field.h"

namespace {

// The document, interpreter and pieces of a build, as a test double: each
// run of the whole algorithm "builds" the pieces listed, and the documents
// get 2.5 in row 0 and nothing in row 1.
class TestBuildHost : public CICModelBuildHost
{
public:
    TestBuildHost()
    {
        m_draft.CreateFields();
        m_draft.AppendStandardVariables();
    }
    void RunToLine(int line) override
    {
        if (line != -1)
            return;
        ++m_runs;
        if (m_runs == m_failAtRun)
            throw CICException(QStringLiteral("Ошибка в алгоритме"));
    }
    CICDraft* GetDraft() override { return &m_draft; }
    void GetPieceRows(std::vector<int>& rows) override
    {
        rows.clear();
        for (size_t i = 0; i < m_pieces.size(); ++i)
            rows.push_back(int(i));
    }
    std::unique_ptr<CObject> CreatePieceModel(int row) override
    {
        return std::make_unique<CTestPiece>(m_pieces[size_t(row)].first, QStringLiteral("Основа"),
                                            m_pieces[size_t(row)].second);
    }
    int GetBorderLineCount(const CObject* piece) const override { return static_cast<const CTestPiece*>(piece)->m_lines; }
    QString GetPieceName(int row) const override { return m_pieces[size_t(row)].first; }
    void CheckContour(CObject*, const QString&) override {}
    void SetIndividualMarker(int) override {}
    void RecalculateDocument(CICMeasureReport& document) override
    {
        CICField* value = document.GetField(CICMeasureReport::fldValue);
        document.GotoRecord(0);
        value->SetAsDouble(2.5);
        document.GotoRecord(1);
        value->Clear();
    }
    QString GetAlgorithmTitle() const override { return QStringLiteral("Юбка"); }
    bool GetKeepDrafts() const override { return m_keep; }
    void AddDraftTrio(const CICModelTrioDef& def) override { m_kept.push_back(def); }
    void FinishDraftTrios(const CICModelTrioDef& base) override { m_finishedWith = base.GetValue(0); }
    bool StepProgress() override { return ++m_steps == m_cancelAtStep; }
    void ShowModel() override { ++m_shown; }

    CICDraft m_draft;
    std::vector<std::pair<QString, int>> m_pieces{{QStringLiteral("Перед"), 3}};
    int m_runs = 0;
    int m_failAtRun = 0;
    int m_shown = 0;
    bool m_keep = false;
    std::vector<CICModelTrioDef> m_kept;
    QString m_finishedWith;
    int m_steps = 0;
    int m_cancelAtStep = 0;
};

class ModelBuilderTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        UseSampleSet(m_model);
        m_formulas.SetModel(&m_model);
        m_formulas.SetOwnLadderon(&m_model.GetMainLadderon());
        CICMeasureReportWithRealValues* doc = m_model.AddDocument(nullptr);
        doc->AppendRow(QStringLiteral("Длина"), QStringLiteral("Д"), QStringLiteral("1"));
        doc->AppendRow(QStringLiteral("Пусто"), QStringLiteral("П"), QString());
    }
    void SetRange(int s0, int s1, int h0, int h1, int f0, int f1)
    {
        CICModelLadderon& ref = m_model.GetMainLadderon();
        const int v[] = {s0, s1, h0, h1, f0, f1};
        const int idx[] = {CICModelLadderon::minSize, CICModelLadderon::maxSize, CICModelLadderon::minHeight,
                           CICModelLadderon::maxHeight, CICModelLadderon::minFullness, CICModelLadderon::maxFullness};
        for (int i = 0; i < 6; ++i)
            ref.SetIndex(idx[i], v[i]);
    }
    QStringList TrioTexts() const
    {
        QStringList out;
        for (int i = 0; i < m_model.GetTrioCount(); ++i) {
            const CICModelTrioDef& d = m_model.GetTrio(i)->m_TrioDef;
            out << d.GetValue(0) + "-" + d.GetValue(1) + "-" + d.GetValue(2);
        }
        return out;
    }
    CICModel m_model;
    CICFormulas m_formulas;
    TestBuildHost m_host;
};

TEST_F(ModelBuilderTest, OneByOneByOneSetBuildsTheBaseTrio)
{
    SetRange(1, 1, 1, 1, 1, 1);
    m_host.m_draft.SetDenomination(3);   // centimetres
    CICModelBuilder(m_model, m_formulas, m_host).CreateModel(false);
    EXPECT_EQ(TrioTexts(), QStringList({"92-170-2"}));
    EXPECT_TRUE(m_model.GetBaseTrio().IsEqual(m_model.GetTrio(0)->m_TrioDef));
    EXPECT_EQ(m_model.GetTrio(0)->GetDetalCount(), 1);
    EXPECT_EQ(m_model.GetTrio(0)->GetValue(0, 0), 250.0);          // 2.5 cm
    EXPECT_EQ(m_model.GetTrio(0)->GetValue(1, 0), -1000001.0);     // no value
    EXPECT_EQ(m_model.m_bOutdated, 0);
    EXPECT_EQ(m_model.m_bChanged, 1);
    EXPECT_EQ(m_model.GetName(), QStringLiteral("Юбка"));
    EXPECT_EQ(m_host.m_shown, 0);
    // The set's list now holds the built trios, enabled and white.
    const auto& list = m_model.GetMainLadderon().GetTrios();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_bEnabled, 1);
    EXPECT_EQ(list[0]->m_nColor, 0xFFFFFFu);
    // The formula table is left with the base trio's size signs.
    EXPECT_EQ(m_formulas.GetTrioParams()[0].value, QStringLiteral("92"));
}

TEST_F(ModelBuilderTest, ListedTriosAreBuiltInListOrder)
{
    auto& list = m_model.GetMainLadderon().GetTrios();
    for (const char* size : {"96", "88"})
        list.push_back(MakeTestTrio(size, "164", "1"));   // not enabled: built all the same
    CICModelBuilder(m_model, m_formulas, m_host).CreateModel(true);
    EXPECT_EQ(TrioTexts(), QStringList({"96-164-1", "88-164-1"}));
    EXPECT_EQ(m_host.m_shown, 1);
}

TEST_F(ModelBuilderTest, RangeSkipsTriosWithoutTables)
{
    SetRange(0, 2, 0, 1, 0, 0);   // (96, 170, 1) has no table
    CICModelBuilder(m_model, m_formulas, m_host).CreateModel(false);
    EXPECT_EQ(TrioTexts(), QStringList({"88-164-1", "88-170-1", "92-164-1", "92-170-1", "96-164-1"}));
}

TEST_F(ModelBuilderTest, EmptyOutlineIsReportedForEveryTrio)
{
    SetRange(0, 1, 0, 0, 0, 0);
    m_host.m_pieces.push_back({QStringLiteral("Пояс"), 0});
    CICModelBuilder(m_model, m_formulas, m_host).CreateModel(false);
    ASSERT_EQ(m_model.GetTrioCount(), 2);
    int outline = 0;
    for (const auto& entry : Shown())
        if (entry.text == kv::FormatStr(16778, QStringLiteral("Пояс")))
            ++outline;
    EXPECT_EQ(outline, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_model.GetTrio(i)->GetDetalCount(), 1);
        EXPECT_EQ(m_model.GetTrio(i)->FindDetal(QStringLiteral("Пояс")), nullptr);
    }
}

TEST_F(ModelBuilderTest, ErrorInThirdTrioKeepsTheFirstTwo)
{
    SetRange(0, 2, 0, 0, 0, 0);
    m_host.m_failAtRun = 3;
    CICModelBuilder(m_model, m_formulas, m_host).CreateModel(true);
    EXPECT_EQ(TrioTexts(), QStringList({"88-164-1", "92-164-1"}));
    EXPECT_EQ(m_model.m_bOutdated, 1);
    EXPECT_EQ(m_host.m_shown, 0);
    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_EQ(Shown().back().text, QStringLiteral("Ошибка в алгоритме\nРазмер  96\nРост  164\nПолнота  1"));
    // The set's base is back and the draft was rebuilt for it.
    EXPECT_EQ(m_model.GetMainLadderon().GetIndex(CICModelLadderon::baseSize), 1);
    EXPECT_EQ(m_host.m_runs, 4);
}

TEST_F(ModelBuilderTest, KeptDraftsAndCancel)
{
    SetRange(0, 2, 0, 0, 0, 0);
    m_host.m_keep = true;
    CICModelBuilder(m_model, m_formulas, m_host).CreateModel(false);
    EXPECT_EQ(m_host.m_kept.size(), 3u);
    EXPECT_EQ(m_host.m_finishedWith, QStringLiteral("92"));

    // Cancel at the second trio: the model is left empty, the draft is
    // rebuilt for the base trio.
    TestBuildHost cancelling;
    cancelling.m_cancelAtStep = 2;
    CICModelBuilder(m_model, m_formulas, cancelling).CreateModel(true);
    EXPECT_EQ(m_model.GetTrioCount(), 0);
    EXPECT_EQ(cancelling.m_runs, 3);   // two trios, then the base trio
    EXPECT_EQ(cancelling.m_shown, 1);
}

TEST_F(ModelBuilderTest, SetWithoutTablesBuildsNothing)
{
    m_model.GetMainLadderon().GetLadderon().Clear();
    CICModelBuilder(m_model, m_formulas, m_host).CreateModel(false);
    EXPECT_EQ(m_model.GetTrioCount(), 0);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(3102));
}

TEST_F(ModelBuilderTest, IndividualModel)
{
    m_model.AddTrio(std::make_unique<CICModelTrio>());
    m_host.m_pieces.clear();
    try {
        CICModelBuilder(m_model, m_formulas, m_host).CreateIndividualModel();
        FAIL() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 5221u);
    }
    EXPECT_EQ(m_model.GetTrioCount(), 1);   // unchanged

    m_host.m_pieces = {{QStringLiteral("Перед"), 2}, {QStringLiteral("Спинка"), 0}};
    CICModelBuilder(m_model, m_formulas, m_host).CreateIndividualModel();
    EXPECT_EQ(TrioTexts(), QStringList({"0-0-0"}));
    EXPECT_EQ(m_model.GetTrio(0)->GetDetalCount(), 1);
    EXPECT_EQ(m_model.m_bIndividual, 1);
    EXPECT_EQ(m_model.m_bOutdated, 0);
    EXPECT_EQ(m_host.m_runs, 0);   // the algorithm is not run
}

} // namespace
