// Geometry as the construction program uses it: the rows of an algorithm
// run with the program's keys, what they build measured in the draft, and
// the services the document's construction environment gives its windows.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "model/formulas.h"
#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/operatorlistview.h"

#include <QTest>

namespace {

using namespace kvtest;

QPoint ExplanationCell(CGridCtrl* grid, int row, int col)
{
    QRect rect;
    EXPECT_TRUE(grid->GetCellRect(row, col, &rect));
    return rect.center();
}

class FormulaBlockTest : public SampleProgramTest
{
protected:
    // The explanation in the window's row (from 1).
    QString Name(int row) const
    {
        CICFormulas& formulas = m_doc->m_formulas;
        return formulas.GetText(formulas.GetRecordRealNumber(row - 1), CICFormulas::fldName);
    }
    int Record(int row) const { return m_doc->m_formulas.GetRecordRealNumber(row - 1); }
    // A click on the row's explanation, then the key.
    void KeyOn(CICDbGrid* grid, int row, int key)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, ExplanationCell(grid, row, 2));
        QTest::keyClick(grid, Qt::Key(key));
    }
};

// A block of formulas marked with F6 and F8 is copied with F11 and put in
// with F12 where the focus is; "Вырезать блок" keeps what it takes out for
// the next paste. The formula window shares the operator list's block copy.
TEST_F(FormulaBlockTest, BlockCopyCutAndPasteInTheFormulaWindow)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    CICFormulas& formulas = m_doc->m_formulas;
    ASSERT_GT(formulas.GetNumShowRecords(), 6);
    const int count = formulas.GetNumShowRecords();
    const QString second = Name(1), third = Name(2);

    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int before = formulas.GetNumShowRecords();
        KeyOn(grid, 1, Qt::Key_F6);
        KeyOn(grid, 2, Qt::Key_F8);
        ASSERT_EQ(formulas.GetCopyRowStart(), Record(1));
        ASSERT_EQ(formulas.GetCopyRowEnd(), Record(2));
        KeyOn(grid, 2, Qt::Key_F11);
        EXPECT_EQ(formulas.GetCopyRowEnd(), -1) << "the block is cleared once copied";
        KeyOn(grid, 5, Qt::Key_F12);
        ASSERT_EQ(formulas.GetNumShowRecords(), before + 2);
        EXPECT_EQ(Name(5), second);
        EXPECT_EQ(Name(6), third);
        // Undone, the table is as it was.
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumShowRecords(), before);
    }

    // Cut takes the rows out, and the paste brings them back elsewhere.
    KeyOn(grid, 1, Qt::Key_F6);
    KeyOn(grid, 2, Qt::Key_F8);
    m_steps->Menu(QStringLiteral("Вырезать блок"));
    QWidget* top = grid->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      grid->viewport()->mapTo(top, ExplanationCell(grid, 1, 2)));
    ASSERT_EQ(formulas.GetNumShowRecords(), count - 2);
    EXPECT_NE(Name(1), second);
    KeyOn(grid, 3, Qt::Key_F12);
    ASSERT_EQ(formulas.GetNumShowRecords(), count);
    EXPECT_EQ(Name(3), second);
    EXPECT_EQ(Name(4), third);

    // Formulas are no operator rows: F12 in the operator list leaves it.
    KeyOn(grid, 3, Qt::Key_F6);
    KeyOn(grid, 3, Qt::Key_F11);
    CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(list, nullptr);
    const int rows = m_doc->m_algorithm.GetNumRecords();
    QTest::keyClick(list->OperatorView()->GetGrid(), Qt::Key_F12);
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
}

} // namespace
