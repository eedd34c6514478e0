// The grading parameters dialog: base kept within range as values are
// picked, the check at "Перестроить" with its messages, and the layout of
// grading by chosen trios.

#include "model/gradingrange.h"
#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/modeltestsupport.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/modeluicommon.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

class GradingDialogTest : public ModelPiecesFixture
{
protected:
    void SetUp() override
    {
        ModelPiecesFixture::SetUp();
        UseSampleSet(m_model);
        m_model.GetMainLadderon().m_strName = QStringLiteral("Набор");
        // 96/164/1 exists but no table grades it.
        m_model.GetMainLadderon().GetLadderon().GetTable(0)->SetRange(CICGradTableInfo::paramSize, 0, 1, 1);
        m_dialog.m_pLadderon = &m_model.GetMainLadderon();
        m_dialog.m_pModel = &m_model;
        m_dialog.OnInitDialog();
    }
    CICModel m_model;
    CDlgStandart m_dialog;
};

TEST_F(GradingDialogTest, BaseBeyondARangePullsTheBoundAlong)
{
    m_dialog.Combo(2)->setCurrentIndex(1);   // size maximum 92
    m_dialog.Combo(0)->setCurrentIndex(2);   // base 96
    EXPECT_EQ(m_dialog.Combo(2)->currentIndex(), 2);
    m_dialog.Combo(1)->setCurrentIndex(2);   // minimum 96 above the base... lowered again
    EXPECT_EQ(m_dialog.Combo(1)->currentIndex(), 2);
    m_dialog.Combo(0)->setCurrentIndex(0);
    EXPECT_EQ(m_dialog.Combo(1)->currentIndex(), 0);
    EXPECT_EQ(m_dialog.m_bChanged, 1);
    EXPECT_EQ(m_dialog.m_bRangesChanged, 1);
}

TEST_F(GradingDialogTest, UncoveredBaseIsRefusedUnlessBeyondBoundsIsAllowed)
{
    m_dialog.Combo(0)->setCurrentIndex(2);   // 96
    m_dialog.Combo(3)->setCurrentIndex(0);   // height 164
    m_dialog.Combo(6)->setCurrentIndex(0);   // fullness 1
    m_dialog.accept();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].text.startsWith(QStringLiteral("В наборе типовых размерных признаков \"Набор\"")));
    EXPECT_EQ(m_dialog.result(), 0);
    EXPECT_EQ(m_model.GetMainLadderon().GetIndex(CICModelLadderon::baseSize), 1);   // unchanged
    m_dialog.BeyondBox()->setChecked(true);
    m_dialog.accept();
    EXPECT_EQ(Shown().size(), 1) << Shown().back().text.toStdString();
    EXPECT_EQ(m_dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(m_model.GetMainLadderon().GetIndex(CICModelLadderon::baseSize), 2);
    EXPECT_EQ(m_model.GetMainLadderon().GetAllowBeyondFigureBounds(), 1);
    EXPECT_EQ(m_model.GetAllowBeyondFigureBounds(), 1);
}

TEST_F(GradingDialogTest, GradingByGivenSizesDisablesTheRanges)
{
    m_dialog.GivenBox()->setChecked(true);
    EXPECT_TRUE(m_dialog.Combo(0)->isEnabled());
    EXPECT_FALSE(m_dialog.Combo(1)->isEnabled());
    EXPECT_FALSE(m_dialog.Combo(2)->isEnabled());
    EXPECT_FALSE(m_dialog.AltBox()->isEnabled());
    EXPECT_TRUE(m_dialog.ChooseTriosButton()->isEnabled());
    // Cancelling the trio choice restores every colour.
    m_dialog.m_chooseTrios = [](std::vector<CICTrio*>& trios, const CICModelTrioDef&) {
        for (CICTrio* t : trios)
            t->m_nColor = 0x123456;
        return false;
    };
    m_dialog.OnChooseTrios();
    for (const auto& trio : m_dialog.m_arTrios)
        EXPECT_NE(trio->m_nColor, 0x123456u);
}

TEST_F(GradingDialogTest, EmptySetNameAsksForASet)
{
    m_model.GetMainLadderon().m_strName.clear();
    CDlgStandart dialog;
    dialog.m_pLadderon = &m_model.GetMainLadderon();
    dialog.OnInitDialog();
    // The program's set list, cancelled.
    int asked = 0;
    kvmodelui::StandardSetChooser() = [&asked](QWidget*, const QString&, QString&) {
        ++asked;
        return false;
    };
    dialog.accept();
    kvmodelui::StandardSetChooser() = nullptr;
    ASSERT_GE(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(IDS_GRADING_NO_SET));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialog.result(), 0);
}

} // namespace
