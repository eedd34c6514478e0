// The comparison of trios: the draft trios made by a model build when
// there are none or the model is outdated, the trio choice over their
// marks, the comparison draft made from the enabled trios, the given trio
// copied again over them, and the listed objects' copies alone shown.

#include "vuredaruzaz/vuredaruzazdoc.h"

#include "geometry/geompoint.h"
#include "platform/messages.h"
#include "vuredaruzaz/tests/docfixture.h"

#include <gtest/gtest.h>

namespace {

class CompareTriosTest : public DocSettingsTest, public CICTrioComparisonHost
{
protected:
    void SetUp() override
    {
        DocSettingsTest::SetUp();
        ASSERT_TRUE(m_doc.OnNewDocument());
        m_doc.m_model.SetBaseTrio(Def("92", "170", "2"));
    }

    static CICModelTrioDef Def(const char* size, const char* height, const char* fullness)
    {
        return CICModelTrioDef(QString::fromLatin1(size), QString::fromLatin1(height), QString::fromLatin1(fullness));
    }

    // A build as the program's: one draft trio per size, each with the
    // points A3 and A4, and the model snapshot taken.
    void BuildModel() override
    {
        ++m_builds;
        m_doc.DeleteDraftTrios();
        int x = 0;
        for (const char* size : {"88", "92", "96"}) {
            CICDraftTrio* trio = m_doc.AddDraftTrio(Def(size, "170", "2"));
            trio->m_nColour = 0x00FF00;
            for (int n : {3, 4}) {
                CICGeomPoint p(x, n);
                trio->m_draft.AddGeomObject(&p, QStringLiteral("A%1").arg(n));
            }
            x += 10;
        }
        m_doc.SaveModelSnapshot();
        m_doc.m_model.m_bOutdated = 0;
    }
    // The dialog's answer: the trios of the listed sizes enabled.
    bool ChooseTrios(const std::vector<CICTrio*>& marks, const CICModelTrioDef& given, QString* fullness) override
    {
        m_given = given;
        m_asked = int(marks.size());
        if (m_cancel)
            return false;
        for (CICTrio* mark : marks) {
            mark->m_bEnabled = m_enable.contains(mark->m_TrioDef.GetValue(0)) ? 1 : 0;
            mark->m_nColor = 0xFF0000;
        }
        if (fullness != nullptr)
            *fullness = QStringLiteral("2");
        return true;
    }
    void RefreshViews() override { ++m_refreshed; }

    QStringList Names()
    {
        CICDraft& draft = *m_doc.GetGradationDraft();
        QStringList names;
        for (int row = draft.GetNumSerializableRecords(); row < draft.GetNumRecords(); ++row)
            if (!draft.GetIsComment(row))
                names << draft.GetNameAt(row);
        return names;
    }

    CVuredaruzazDoc m_doc;
    int m_builds = 0;
    int m_refreshed = 0;
    int m_asked = -1;
    bool m_cancel = false;
    QStringList m_enable {QStringLiteral("88"), QStringLiteral("96")};
    CICModelTrioDef m_given;
};

TEST_F(CompareTriosTest, EnabledTriosAreCopiedAndTheGivenTrioAgainOverThem)
{
    // No trios: the model is built once, keeping them; it is then up to date.
    ASSERT_TRUE(m_doc.CompareTrios(nullptr, {}, *this));
    EXPECT_EQ(m_builds, 1);
    EXPECT_EQ(m_doc.m_bComparison, 1);
    EXPECT_EQ(m_asked, 3);
    EXPECT_TRUE(m_given.IsEqual(m_doc.m_model.GetBaseTrio()));
    EXPECT_EQ(Names(), (QStringList {"A3_88_170_2", "A4_88_170_2", "A3_96_170_2", "A4_96_170_2"}));
    EXPECT_EQ(m_doc.GetDraftTrio(0)->m_nColour, 0xFF0000u);   // the marks taken back
    EXPECT_EQ(m_doc.GetDraftTrio(1)->m_bEnabled, 0);
    EXPECT_EQ(m_refreshed, 1);

    // A definition: its trio, though not chosen, is copied after the others;
    // the listed object (A4, by its row in the trios' drafts) alone is
    // shown. Nothing is built again.
    const CICModelTrioDef given = Def("92", "170", "2");
    const int a4 = m_doc.GetDraftTrio(0)->m_draft.GetNumSerializableRecords() + 1;
    ASSERT_EQ(m_doc.GetDraftTrio(0)->m_draft.GetNameAt(a4), QStringLiteral("A4"));
    ASSERT_TRUE(m_doc.CompareTrios(&given, {a4}, *this));
    EXPECT_EQ(m_builds, 1);
    EXPECT_TRUE(m_given.IsEqual(given));
    EXPECT_EQ(Names(), (QStringList {"A4_88_170_2", "A4_96_170_2", "A4_92_170_2"}));
    EXPECT_EQ(m_doc.GetGradationDraft()->GetNumRecords() - m_doc.GetGradationDraft()->GetNumSerializableRecords(), 6);

    // Cancel leaves the comparison draft empty and the trios' marks alone.
    m_cancel = true;
    EXPECT_FALSE(m_doc.CompareTrios(nullptr, {}, *this));
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_EQ(m_doc.GetDraftTrio(2)->m_bEnabled, 1);
}

TEST_F(CompareTriosTest, AnOutdatedModelIsBuiltAgainAndAnIndividualOneIsLeft)
{
    BuildModel();
    m_builds = 0;
    // A changed formula table outdates the model.
    m_doc.m_formulas.Append();
    m_doc.m_formulas.Post();
    ASSERT_TRUE(m_doc.CompareTrios(nullptr, {}, *this));
    EXPECT_EQ(m_builds, 1);
    EXPECT_EQ(m_doc.m_model.m_bOutdated, 0);

    m_doc.m_model.m_bIndividual = 1;
    m_asked = -1;
    EXPECT_FALSE(m_doc.CompareTrios(nullptr, {}, *this));
    EXPECT_FALSE(m_doc.PrepareDraftTrios(*this));
    EXPECT_EQ(m_builds, 1);
    EXPECT_EQ(m_asked, -1);
}

} // namespace
