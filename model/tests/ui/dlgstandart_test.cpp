// The grading parameters dialog: base kept within range as values are
// picked, the check at "Перестроить" with its messages, and the layout of
// grading by chosen trios.

#include "model/gradingrange.h"
#include "model/tests/ui/choisetrioclick.h"
#include "model/model.h"
#include "model/sizesign.h"
#include "model/standardset.h"
#include "model/tests/ladderonsample.h"
#include "model/tests/modeltestsupport.h"
#include "model/ui/dlgstandart.h"
#include "model/ui/modeluicommon.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/tests/ui/modalanswer.h"
#include "tabulon/field.h"
#include "tabulon/grid/gridctrl.h"
#include "model/ui/dlgtrio.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the grading dialog over a small sample set and checks both its combos and the model
// behind it. The fixture points the dialog at the model's main set and initialises it; two tests
// build a dialog of their own because they need another starting state. The combos come in threes,
// base, minimum and maximum: size at 0 to 2, height at 3 to 5, fullness from 6. Choices stay in
// the dialog until accept() passes its check and hands them to the model. Messages are recorded
// and read through Shown(), while modal choices need their answer installed before the call that
// opens them.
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
        // Both pointers have to be set before OnInitDialog(), which prepares the combos the tests
        // then drive.
        m_dialog.m_pLadderon = &m_model.GetMainLadderon();
        m_dialog.m_pModel = &m_model;
        m_dialog.OnInitDialog();
    }
    // Declared before the dialog, so it is destroyed after it and the dialog's raw pointers stay
    // valid for its whole life.
    CICModel m_model;
    CDlgStandart m_dialog;
};

TEST_F(GradingDialogTest, BaseBeyondARangePullsTheBoundAlong)
{
    m_dialog.Combo(2)->setCurrentIndex(1);   // size maximum 92
    m_dialog.Combo(0)->setCurrentIndex(2);   // base 96
    EXPECT_EQ(m_dialog.Combo(2)->currentIndex(), 2);
    // The base is at index 2 by now, so a minimum of 2 equals it and stays. Moving the base to 0
    // afterwards puts it below the minimum, which has to follow down to 0.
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
    // A refused accept() leaves the dialog open, so the result keeps its initial 0 and the same
    // dialog can be accepted again below.
    EXPECT_EQ(m_dialog.result(), 0);
    EXPECT_EQ(m_model.GetMainLadderon().GetIndex(CICModelLadderon::baseSize), 1);   // unchanged
    m_dialog.BeyondBox()->setChecked(true);
    m_dialog.accept();
    // The recorder is not cleared between the two attempts: a count still at 1 means the second
    // accept() added no message.
    EXPECT_EQ(Shown().size(), 1) << Shown().back().text.toStdString();
    EXPECT_EQ(m_dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(m_model.GetMainLadderon().GetIndex(CICModelLadderon::baseSize), 2);
    EXPECT_EQ(m_model.GetMainLadderon().GetAllowBeyondFigureBounds(), 1);
    EXPECT_EQ(m_model.GetAllowBeyondFigureBounds(), 1);
}

// A value typed into a combo is looked up as it stands after each key: the
// first key of "170" is no "164", so the range around the base stays.
TEST_F(GradingDialogTest, TypedValueIsTakenAsTypedNotCompleted)
{
    m_dialog.Combo(4)->setCurrentIndex(1);   // height minimum 170
    ASSERT_EQ(m_dialog.Combo(3)->currentIndex(), 1);
    ASSERT_EQ(m_dialog.Combo(5)->currentIndex(), 1);
    m_dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    // The second round starts from the text the first one left, so retyping a value that is
    // already selected is covered too.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        QComboBox* base = m_dialog.Combo(3);
        QTest::mouseClick(base->lineEdit(), Qt::LeftButton);
        // Select all, so that the keys replace the old text. Keys go to the focus widget, as real
        // typing would, because an editable combo's line edit passes its focus on to the combo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("17"));
        // Inline completion would already show "170" here.
        EXPECT_EQ(base->currentText(), QStringLiteral("17"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0"));
        EXPECT_EQ(base->currentIndex(), 1);
        // This catches a wrong match on the way. Had "1" been taken as "164", the base would have
        // dropped to index 0 and pulled the minimum down with it; the finished "170" brings the
        // base back to 1, but not the minimum.
        EXPECT_EQ(m_dialog.Combo(4)->currentIndex(), 1);   // the minimum stays 170
    }
}

TEST_F(GradingDialogTest, GradingByGivenSizesDisablesTheRanges)
{
    m_dialog.GivenBox()->setChecked(true);
    EXPECT_TRUE(m_dialog.Combo(0)->isEnabled());
    EXPECT_FALSE(m_dialog.Combo(1)->isEnabled());
    EXPECT_FALSE(m_dialog.Combo(2)->isEnabled());
    EXPECT_FALSE(m_dialog.AltBox()->isEnabled());
    EXPECT_TRUE(m_dialog.ChooseTriosButton()->isEnabled());
    // The trio choice opens over the dialog: a mark clicked and cancelled
    // leaves every colour, the same click with OK keeps it.
    m_dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    std::vector<uint32_t> before;
    for (const auto& trio : m_dialog.m_arTrios)
        before.push_back(trio->m_nColor);
    ASSERT_FALSE(before.empty());
    auto colours = [this] {
        std::vector<uint32_t> now;
        for (const auto& trio : m_dialog.m_arTrios)
            now.push_back(trio->m_nColor);
        return now;
    };
    // Cancel goes first: it must change nothing, so the colours in before are still the right
    // reference for the OK round.
    for (const char* close : {"Отмена", "OK"}) {
        int shown = 0;
        // Installed ahead of the click, since the click does not return until the modal choice is
        // closed.
        AnswerNextDialog<CICDlgChoiseTrio>(
            [close](CICDlgChoiseTrio& choice) {
                kvtest::ClickFirstWhiteTrio(choice);
                for (QPushButton* button : choice.findChildren<QPushButton*>())
                    if (button->text() == QString::fromUtf8(close)) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        break;
                    }
            },
            &shown);
        QTest::mouseClick(m_dialog.ChooseTriosButton(), Qt::LeftButton);
        EXPECT_EQ(shown, 1) << close;
        std::vector<uint32_t> now = colours();
        // Cut to the earlier length, because vectors of different length compare unequal even when
        // no colour changed.
        now.resize(before.size());
        if (QString::fromUtf8(close) == QStringLiteral("OK"))
            EXPECT_NE(now, before);
        else
            EXPECT_EQ(now, before);
    }
}

// Another set chosen with "...": the dialog shows its values while the
// model's set stays as it was; Escape leaves it so, "Перестроить" gives it
// the chosen set with the dialog's choices.
TEST_F(GradingDialogTest, AnotherSetReachesTheModelOnlyWithRebuild)
{
    QTemporaryDir dir;
    CICLadderon other;
    kv::FillStandardSet(other);
    other.SaveToFile(dir.filePath(QStringLiteral("Другой.grd")));
    // The source refers to the local dir and is held statically, so it is reset at the end of the
    // test while dir still exists.
    CICModelLadderon::SetFolderSource([&dir] { return dir.path(); });
    kvmodelui::StandardSetChooser() = [](QWidget*, const QString&, QString& name) {
        name = QStringLiteral("Другой");
        return true;
    };
    const CICModelLadderon& set = m_model.GetMainLadderon();
    // The Escape round runs first, since the rebuild round also expects to start from the old name
    // and 3 sizes.
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild);
        CDlgStandart dialog;
        dialog.m_pLadderon = &m_model.GetMainLadderon();
        dialog.m_pModel = &m_model;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QPushButton *choose = nullptr, *rebuildButton = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            // Only the first "..." button found is kept; later ones with the same text are passed
            // over.
            if (button->text() == QStringLiteral("...") && choose == nullptr)
                choose = button;
            if (button->text() == QStringLiteral("Перестроить"))
                rebuildButton = button;
        }
        QTest::mouseClick(choose, Qt::LeftButton);
        EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Другой"));
        EXPECT_EQ(dialog.Combo(2)->count(), 10);
        EXPECT_EQ(set.m_strName, QStringLiteral("Набор"));
        // The dialog already lists 10 sizes while the model's set still has 3, so the chosen set
        // is held apart from the model until the rebuild.
        EXPECT_EQ(set.GetLadderon().GetSizeCount(), 3);
        if (rebuild)
            QTest::mouseClick(rebuildButton, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(set.m_strName, rebuild ? QStringLiteral("Другой") : QStringLiteral("Набор"));
        EXPECT_EQ(set.GetLadderon().GetSizeCount(), rebuild ? 10 : 3);
        // The set's measurements are those of the base trio just checked.
        const CICSizeSign& signs = set.GetLadderon().GetSizeSigns();
        int measured = 0;
        // With rebuild false the loop body never runs and measured stays 0, which is what the
        // check after the loop expects.
        for (int row = 0; rebuild && row < signs.GetNumRecords(); ++row)
            if (signs.IsDesignated(row)) {
                EXPECT_FALSE(signs.GetField(CICSizeSign::fldCalcValue)->GetIsNull(signs.GetRecordPtr(row))) << row;
                ++measured;
            }
        // Keeps the loop from passing emptily: after a rebuild at least one designated row must
        // have been seen.
        EXPECT_EQ(measured > 0, rebuild);
        ASSERT_TRUE(Shown().empty()) << Shown().front().text.toStdString();
    }
    kvmodelui::StandardSetChooser() = nullptr;
    CICModelLadderon::SetFolderSource(nullptr);
}

TEST_F(GradingDialogTest, EmptySetNameAsksForASet)
{
    m_model.GetMainLadderon().m_strName.clear();
    // A fresh dialog, because the fixture's one was initialised while the set still had its name.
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
    // Cleared straight after the call, as the handler refers to the local counter.
    kvmodelui::StandardSetChooser() = nullptr;
    ASSERT_GE(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].text, kv::LoadStr(IDS_GRADING_NO_SET));
    EXPECT_EQ(asked, 1);
    // Cancelling the set list ends the attempt: it was asked for once, and the dialog stays open
    // without a result.
    EXPECT_EQ(dialog.result(), 0);
}

} // namespace
