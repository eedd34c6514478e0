// The construction program's bound grids as a person clicks their
// captions: with "Сортировать записи в окнах по клику мышки" on, a caption
// click sorts and the record the user chose stays current and in sight.

#include "shelltestkit.h"

#include "model/formulas.h"
#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/namelists.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace {

using namespace kvtest;

class GridCaptionProgramTest : public SampleProgramTest
{
protected:
    static int ColumnOf(CICDbGrid* grid, const QString& fieldName)
    {
        CICDataSet* data = grid->GetDataSet();
        for (int col = grid->GetFixedColumnCount(); col < grid->GetColumnCount(); ++col)
            if (data->GetField(int(grid->GetColumnField(col)))->GetFieldName() == fieldName)
                return col;
        return -1;
    }
    static int RowShowing(CICDbGrid* grid, int col, const QString& text)
    {
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            if (grid->GetItemText(row, col) == text)
                return row;
        return -1;
    }
    // A row chosen by a click, then a click on a caption: the chosen row's
    // text is still the current one, framed and in sight, wherever the
    // sort put it.
    static void ExpectCaptionClickKeepsTheRow(CICDbGrid* grid, const QString& field, const QString& chosen,
                                              const QString& caption)
    {
        const int col = ColumnOf(grid, field);
        ASSERT_GE(col, 0);
        const int row = RowShowing(grid, col, chosen);
        ASSERT_GE(row, 0);
        grid->EnsureVisible(row, col);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, GridCellCentre(grid, row, col));
        ASSERT_EQ(grid->GetFocusCell().row, row);
        const int captionCol = ColumnOf(grid, caption);
        ASSERT_GE(captionCol, 0);
        const QStringList before = ShownColumn(grid, col);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, GridCellCentre(grid, 0, captionCol));
        EXPECT_NE(ShownColumn(grid, col), before);
        const int focus = grid->GetFocusCell().row;
        EXPECT_EQ(grid->GetItemText(focus, col), chosen);
        EXPECT_TRUE(grid->IsCellVisible(focus, col));
        CICDataSet* data = grid->GetDataSet();
        EXPECT_EQ(data->GetRecordShowNumber(data->GetCurRecord()) + grid->GetFixedRowCount(), focus);
    }
    static QStringList ShownColumn(CICDbGrid* grid, int col)
    {
        QStringList texts;
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            texts << grid->GetItemText(row, col);
        return texts;
    }
};

// The formula window: after the click on "Обозначение" the row chosen
// stays the one a command such as "Пояснение" writes into.
TEST_F(GridCaptionProgramTest, FormulaWindowKeepsTheChosenFormula)
{
    m_params->SetSortByClick(1);
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    CICDbGrid* grid = view->GetGrid();
    ASSERT_NE(grid, nullptr);
    const QString def = grid->GetDataSet()->GetField(CICFormulas::fldDef)->GetFieldName();
    ExpectCaptionClickKeepsTheRow(grid, def, QStringLiteral("Пт"), def);
    // The second click turns the order round; the row stays chosen.
    ExpectCaptionClickKeepsTheRow(grid, def, QStringLiteral("Пт"), def);
}

// "Показать точки": the list does not jump to its end.
TEST_F(GridCaptionProgramTest, PointListKeepsTheChosenPoint)
{
    m_params->SetSortByClick(1);
    m_app->OnCommand(32824);
    CDlgDraftShow* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<CDlgDraftShow*>(window); list != nullptr && list->isVisible())
            shown = list;
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    CICDbGrid* grid = shown->Grid();
    const int col = ColumnOf(grid, QStringLiteral("Name"));
    ASSERT_GE(col, 0);
    ASSERT_GE(grid->GetRowCount(), 4);
    ExpectCaptionClickKeepsTheRow(grid, QStringLiteral("Name"), grid->GetItemText(2, col), QStringLiteral("Name"));
    shown->close();
}

} // namespace
