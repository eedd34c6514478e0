// "Сравнить построение в разных размерах" on the sample: the trios chosen
// in "Выбор размеров" are drawn side by side in "Сравнение размеров", rows
// by height and columns by size; the one picked becomes the model's current
// trio and the draft is built again for it.

#include "shelltestkit.h"

#include "interpreter/calculator.h"
#include "model/ladderon.h"
#include "model/modeldialogrules.h"
#include "model/ui/dlgmeasure.h"
#include "model/ui/dlgtrio.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/dialoghooks.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace kvtest;

class CompareSizesTest : public ShellTest
{
protected:
    CChildFrame* DraftFrame(CVuredaruzazDoc& doc)
    {
        CChildFrame* frame = m_app->FindFrame(&doc, CChildFrame::Tabs);
        return frame != nullptr ? frame : m_app->FindFrame(&doc, CChildFrame::Split);
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        DialogHooks::Install(*m_app);
    }
    void TearDown() override
    {
        kv::SetAlgorithmUi(nullptr);
        ShellTest::TearDown();
    }
};

// The shown value of the formula row with that designation.
double FormulaValue(CICFormulas& formulas, const QString& designation)
{
    for (int row = 0; row < formulas.GetNumRecords(); ++row)
        if (formulas.GetText(row, CICFormulas::fldDef) == designation)
            return formulas.GetText(row, CICFormulas::fldShowValue).toDouble();
    return 0;
}

// The half waist the draft measures: the front's and the back's waist lines.
double HalfWaist(CVuredaruzazDoc& doc)
{
    CICCalculator& calc = doc.m_interpreter.Calculator();
    return calc.Calculate(QStringLiteral("|тп1|+|тп2|+|тс1|+|тс2|"));
}

// "Сравнить построение в разных размерах" with its dialogs answered by the
// timer given; any other dialog fails the test instead of hanging it.
bool CompareSizesAnswered(CVuredaruzazApp& app, QTimer& answer)
{
    UnansweredDialogs watchdog(10000);
    answer.start();
    watchdog.start();
    const bool done = app.ExecuteCommand(33000);
    answer.stop();
    watchdog.stop();
    return done;
}

TEST_F(CompareSizesTest, ChosenTriosSideBySideAndThePickedOneBecomesCurrent)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    m_app->RunActive();
    const double before = HalfWaist(*doc);
    // Sizes 88 to 96 of heights 164 and 170, fullness 2.
    CICModelLadderon& set = doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair {I::minSize, 1}, {I::maxSize, 3}, {I::minHeight, 2}, {I::maxHeight, 3},
                                       {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    CChildFrame* frame = DraftFrame(*doc);
    ASSERT_NE(frame, nullptr);
    CICTabView* tabs = frame->TabView();
    ASSERT_NE(tabs, nullptr);
    ASSERT_GT(tabs->GetTabCount(), 0);
    tabs->resize(800, 600);
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
    EXPECT_TRUE(m_app->IsCommandEnabled(33000));

    // "Выбор размеров": every cell of the two rows marked; "Сравнение
    // размеров": what it shows, then the cell of size 96, height 170.
    int choices = 0;
    QStringList sizes, heights;
    int enabledCells = 0, pictures = 0;
    QSize cell;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* trios = qobject_cast<CICDlgChoiseTrio*>(modal)) {
            ++choices;
            trios->OnPageChanged(1);
            for (int row : {3, 4})
                for (int column : {2, 3, 4})
                    trios->OnGridClick(row, column, false, false);
            trios->accept();
        } else if (auto* array = qobject_cast<CICDlgDraftArray*>(modal)) {
            sizes = array->m_arSizes;
            heights = array->m_arHeights;
            for (int i = 0; array->CellButton(i) != nullptr; ++i) {
                QPushButton* button = array->CellButton(i);
                enabledCells += button->isEnabled() && button->isVisible();
                if (!button->icon().isNull())
                    ++pictures;
                cell = button->size();
            }
            array->OnCell(DraftArrayButtonId(DraftArrayCellIndex(1, 2, 3)));
        }
    });
    EXPECT_TRUE(CompareSizesAnswered(*m_app, answer));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    EXPECT_EQ(choices, 1);
    ASSERT_EQ(doc->GetDraftTrioCount(), 6);
    EXPECT_EQ(sizes, (QStringList {"88", "92", "96"}));
    EXPECT_EQ(heights, (QStringList {"164", "170"}));
    EXPECT_EQ(enabledCells, 6);
    EXPECT_EQ(pictures, 6);
    EXPECT_GT(cell.width(), 100);

    // The picked trio is the model's current one, and the draft is its.
    EXPECT_TRUE(doc->m_model.GetBaseTrio().IsEqual(CICModelTrioDef(QStringLiteral("96"), QStringLiteral("170"), QStringLiteral("2"))));
    EXPECT_EQ(set.GetIndex(I::baseSize), 3);
    EXPECT_EQ(set.GetIndex(I::baseHeight), 3);
    EXPECT_EQ(doc->GetCurrentDraft(), &doc->m_draft);
    const double waist = FormulaValue(doc->m_formulas, QStringLiteral("От"));
    EXPECT_GT(waist, 70.0);
    EXPECT_NEAR(HalfWaist(*doc), before + (waist - 70.0) / 2, 0.05);
}

// Four sizes by three heights with one combination left out: twelve cells,
// row 1 column 2 is cell 6 (button 1154), the left-out one a disabled
// button that a click does not choose; a click on cell 6 picks its trio.
TEST_F(CompareSizesTest, FourByThreeCellsWithALeftOutCombination)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    m_app->RunActive();
    CICModelLadderon& set = doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair {I::minSize, 1}, {I::maxSize, 4}, {I::minHeight, 1}, {I::maxHeight, 3},
                                       {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    CChildFrame* frame = DraftFrame(*doc);
    ASSERT_NE(frame, nullptr);
    frame->TabView()->resize(800, 600);
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);

    QStringList sizes, heights, ids;
    QList<bool> enabled;
    bool leftOutChose = true;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* trios = qobject_cast<CICDlgChoiseTrio*>(modal)) {
            trios->OnPageChanged(1);
            for (int row : {2, 3, 4})
                for (int column : {2, 3, 4, 5})
                    if (row != 3 || column != 3)
                        trios->OnGridClick(row, column, false, false);
            trios->accept();
        } else if (auto* array = qobject_cast<CICDlgDraftArray*>(modal)) {
            answer.stop();
            sizes = array->m_arSizes;
            heights = array->m_arHeights;
            for (int i = 0; array->CellButton(i) != nullptr; ++i) {
                enabled << array->CellButton(i)->isEnabled();
                ids << array->CellButton(i)->objectName();
            }
            if (array->CellButton(5) != nullptr)
                QTest::mouseClick(array->CellButton(5), Qt::LeftButton);
            leftOutChose = array->isHidden();
            if (array->CellButton(6) != nullptr)
                QTest::mouseClick(array->CellButton(6), Qt::LeftButton);
            if (array->isVisible())
                array->reject();
        }
    });
    EXPECT_TRUE(CompareSizesAnswered(*m_app, answer));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    ASSERT_EQ(sizes.size(), 4) << sizes.join(' ').toStdString();
    ASSERT_EQ(heights.size(), 3) << heights.join(' ').toStdString();
    ASSERT_EQ(enabled.size(), 12);
    EXPECT_EQ(ids[6], QStringLiteral("1154"));
    EXPECT_EQ(ids[11], QStringLiteral("1159"));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(enabled[i], i != 5) << i;
    EXPECT_FALSE(leftOutChose);
    EXPECT_TRUE(doc->m_model.GetBaseTrio().IsEqual(CICModelTrioDef(sizes[2], heights[1], QStringLiteral("2"))))
        << doc->m_model.GetBaseTrio().GetValue(0).toStdString() << " " << doc->m_model.GetBaseTrio().GetValue(1).toStdString();
}

TEST_F(CompareSizesTest, RefusedForAnIndividualModel)
{
    ASSERT_FALSE(StartWithSample().isEmpty());
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    doc->m_model.m_bIndividual = 1;
    CChildFrame* frame = DraftFrame(*doc);
    ASSERT_NE(frame, nullptr);
    int dialogs = 0;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->reject();
        }
    });
    EXPECT_TRUE(frame->TabView()->GetChild()->OnCommand(ID_COMPARE_SIZES));
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(doc->GetDraftTrioCount(), 0);
}

} // namespace
