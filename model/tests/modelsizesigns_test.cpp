// The interpreter's view of the model's size-sign set: base trio, ranges,
// tables by the set's flags, the trio list, and the sizes of a module taken
// from the trios a model file holds.

#include "model/formulas.h"
#include "model/modelsizesigns.h"
#include "model/tests/modeltestsupport.h"

#include "interpreter/interpreter.h"
#include "settings/paramaccordance.h"

namespace {

class ModelSizeSignsTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        UseSampleSet(m_model);   // sizes 88 92 96, heights 164 170, fullnesses 1 2; base 92-170-2
        m_model.GetMainLadderon().m_strName = QString();
        m_formulas.RecreateData(0);
        m_formulas.SetModel(&m_model);
        m_formulas.SetOwnLadderon(&m_model.GetMainLadderon());
        m_formulas.SetUnitsIndex(2);
    }
    void TearDown() override
    {
        CICModelSizeSigns::SetModelLoader(nullptr);
        ModelPiecesFixture::TearDown();
    }
    // A loader that puts these trios into the model it reads into.
    void InstallLoader(std::vector<CICModelTrioDef> trios)
    {
        CICModelSizeSigns::SetModelLoader([this, trios](const QString& file, double scale, int value,
                                                        CICParamAccordance&, CICModel& into) {
            m_loaded = file;
            m_scale = scale;
            m_value = value;
            for (const CICModelTrioDef& def : trios) {
                auto trio = std::make_unique<CICModelTrio>();
                trio->SetTrioDef(def);
                into.AddTrio(std::move(trio));
            }
            return true;
        });
    }
    CICModel m_model;
    CICFormulas m_formulas;
    CICModelSizeSigns m_signs {m_model, m_formulas};
    QString m_loaded;
    double m_scale = 0.0;
    int m_value = -1;
};

TEST_F(ModelSizeSignsTest, AnswersFromTheSetInUse)
{
    EXPECT_TRUE(m_signs.HasGradingTables());
    QString s, h, f;
    m_signs.GetBaseTrio(&s, &h, &f);
    EXPECT_EQ(QStringList({s, h, f}), QStringList({"92", "170", "2"}));
    int r[6] = {};
    m_signs.GetIndexRanges(&r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
    EXPECT_EQ(std::vector<int>(r, r + 6), (std::vector<int>{0, 2, 0, 1, 0, 1}));
    EXPECT_EQ(m_signs.GetParamValue(1, 2), QStringLiteral("96"));
    EXPECT_EQ(m_signs.GetParamValue(2, 0), QStringLiteral("164"));
    EXPECT_EQ(m_signs.GetParamValue(3, 1), QStringLiteral("2"));
    EXPECT_EQ(m_signs.GetParamValue(1, 3), QString());
    EXPECT_EQ(m_signs.GetParamValue(4, 0), QString());
    EXPECT_EQ(m_signs.GetBaseSizeIndex(), 1);
    EXPECT_EQ(m_signs.GetBaseFullnessIndex(), 1);
    for (int s2 = 0; s2 < 3; ++s2)
        EXPECT_EQ(m_signs.HasTableForTrio(s2, 1, 1),
                  m_model.GetMainLadderon().GetLadderon().FindTableForTrio(s2, 1, 1, nullptr, 0) != 0);
    EXPECT_TRUE(m_signs.HasTableForTrio(2, 1, 1));

    m_signs.SetTrioList({{"88", "164", "1", 255u}, {"96", "170", "2", 65280u}});
    const auto& trios = m_model.GetMainLadderon().GetTrios();
    ASSERT_EQ(trios.size(), 2u);
    EXPECT_EQ(trios[1]->m_nColor, 65280u);
    EXPECT_EQ(trios[1]->m_bEnabled, 1);
    EXPECT_EQ(m_signs.GetTrioHeights(), QStringList({"164", "170"}));

    m_model.GetMainLadderon().GetLadderon().Clear();
    EXPECT_FALSE(m_signs.HasGradingTables());
}

TEST_F(ModelSizeSignsTest, ModelFileTriosChooseTheSetsTrios)
{
    std::vector<CICInterpreterSizeSigns::Trio> found;
    EXPECT_FALSE(m_signs.LoadModelTrios(QStringLiteral("a.mdl"), QString(), 0, &found));   // no loader

    InstallLoader({{"96", "170", "2"}, {"88", "164", "1"}, {"100", "164", "1"}});
    ASSERT_TRUE(m_signs.LoadModelTrios(QStringLiteral("a.mdl"), QStringLiteral("-"), 3, &found));
    EXPECT_EQ(m_loaded, QStringLiteral("a.mdl"));
    EXPECT_EQ(m_scale, 10.0);
    EXPECT_EQ(m_value, 3);
    ASSERT_EQ(found.size(), 2u);   // in set order; 100 is not in the set
    EXPECT_EQ(found[0].size, QStringLiteral("88"));
    EXPECT_EQ(found[1].fullness, QStringLiteral("2"));

    // Through the interpreter: the trio list becomes the file's trios inside
    // the ranges, the base trio red, the others green, and the set and the
    // model grade by the given sizes.
    m_model.GetMainLadderon().GetTrios().push_back(std::make_unique<CICTrio>());
    CICInterpretator interp;
    interp.SetSizeSigns(&m_signs);
    InstallLoader({{"92", "170", "2"}, {"88", "164", "1"}});
    interp.SelectModelTrios(QStringLiteral("a.mdl"), QStringLiteral("-"), 0);
    const auto& trios = m_model.GetMainLadderon().GetTrios();
    ASSERT_EQ(trios.size(), 2u);
    EXPECT_TRUE(trios[0]->IsTrio(CICModelTrioDef("88", "164", "1")));
    EXPECT_EQ(trios[0]->m_nColor, 65280u);
    EXPECT_TRUE(trios[1]->IsTrio(CICModelTrioDef("92", "170", "2")));
    EXPECT_EQ(trios[1]->m_nColor, 255u);
    EXPECT_EQ(m_model.GetGradeByGivenSizes(), 1);
    EXPECT_EQ(m_model.GetMainLadderon().GetAllowInvalidCombinations(), 1);
}

} // namespace
