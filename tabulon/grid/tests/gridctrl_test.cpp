// Cells, counts, insertion, deletion, sorting, layout and scrolling.

#include "tabulon/grid/gridctrl.h"
#include "tabulon/grid/tests/gridtestutil.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// The using-declarations bring the named range and position queries into a public section, so a
// test can call them on the grid directly. The inherited constructors take rows, columns, fixed
// rows and fixed columns, in that order.
class TestGrid : public CGridCtrl
{
public:
    using CGridCtrl::CGridCtrl;
    using CGridCtrl::GetTopleftNonFixedCell;
    using CGridCtrl::GetUnobstructedNonFixedCellRange;
    using CGridCtrl::GetVirtualRowStart;
    using CGridCtrl::GetVisibleNonFixedCellRange;
};

TEST(CellRangeTest, IntersectOfDisjointRangesIsNotValid)
{
    // Corners are given as top row, left column, bottom row, right column. The intersection takes
    // the larger of the two starts and the smaller of the two ends: rows max(0, 5) = 5 to min(2,
    // 6) = 2, columns 0 to min(2, 1) = 1. The top then lies below the bottom, so a caller has to
    // test IsValid before using the result.
    const CCellRange a(0, 0, 2, 2);
    const CCellRange b(5, 0, 6, 1);
    const CCellRange i = a.Intersect(b);
    EXPECT_EQ(i, CCellRange(5, 0, 2, 1));
    EXPECT_FALSE(i.IsValid());
    EXPECT_LE(i.Count(), 0);
    // Both corners belong to a range: (3, 4) is inside, and rows 1 to 3 by columns 1 to 4 make 3 *
    // 4 = 12 cells.
    EXPECT_TRUE(CCellRange(1, 1, 3, 4).InRange(CCellID(3, 4)));
    EXPECT_EQ(CCellRange(1, 1, 3, 4).Count(), 12);
}

TEST(GridCtrlTest, InsertRowPastTheEndAppendsButInsertColumnFails)
{
    TestGrid grid(3, 2, 1, 1);
    // Row 10 lies past the three existing rows, so the new row goes to the end and the index it
    // really got, 3, is returned. Callers must use that index and not the one they asked for.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("R"), 10), 3);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(3, 0), QStringLiteral("R"));
    // For columns even the position just past the last one, 2 in a two-column grid, is refused
    // with -1 and the count stays as it was. Passing -1 is the way to append, as the third call
    // does.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("C"), DT_LEFT, 2), -1);
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("C"), DT_LEFT, 9), -1);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("C"), DT_LEFT, -1), 2);
    EXPECT_EQ(grid.GetItemText(0, 2), QStringLiteral("C"));
}

TEST(GridCtrlTest, InsertColumnIntoAGridWithoutRowsMakesTheHeadingRow)
{
    // A heading needs a cell to stand in, so inserting a column into an empty grid also creates
    // row 0. The width then comes from the heading text, with nothing set by the caller.
    TestGrid grid;
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("Head")), 0);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("Head"));
    EXPECT_EQ(grid.GetColumnWidth(0), grid.GetTextExtent(QStringLiteral("Head"), true).width());
}

TEST(GridCtrlTest, CountsFixedCountsAndInvalidAddresses)
{
    TestGrid grid(5, 4, 2, 1);
    // The grid starts with two fixed rows. Cutting the row count to 1 has to pull the fixed count
    // down with it, since there cannot be more fixed rows than rows. Setting the same count again
    // still reports success.
    grid.SetRowCount(1);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_TRUE(grid.SetRowCount(1));
    EXPECT_FALSE(grid.SetItemText(3, 0, QStringLiteral("x")));
    // Reads at an invalid address give a neutral answer: an empty text, image -1, height -1, or
    // the address of the grid's own font. The changing calls answer false.
    EXPECT_EQ(grid.GetItemText(-1, 0), QString());
    EXPECT_EQ(grid.GetItemImage(9, 9), -1);
    EXPECT_EQ(grid.GetItemFont(9, 9), &grid.GetGridFont());
    EXPECT_FALSE(grid.DeleteRow(7));
    EXPECT_EQ(grid.GetRowHeight(7), -1);
    EXPECT_FALSE(grid.SetColumnWidth(0, -2));
}

TEST(GridCtrlTest, NewCellTakesDefaultBackgroundAndFormatFromAbove)
{
    TestGrid grid(2, 2, 1, 1);
    // The default colour is applied when a cell is created. Cells that exist before
    // SetCellDefBkColor keep CLR_NONE_SET, which is why row 2 is added after the call.
    EXPECT_EQ(grid.GetItemBkColour(1, 1), CLR_NONE_SET);
    grid.SetCellDefBkColor(0x123456);
    grid.SetItemFormat(1, 1, DT_RIGHT);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.GetItemBkColour(2, 1), 0x123456u);
    // Cell (2, 0) is just as new as (2, 1) but lies in the fixed column, and fixed cells do not
    // take the default background. The right alignment of (2, 1) comes from (1, 1) above it.
    EXPECT_EQ(grid.GetItemBkColour(2, 0), CLR_NONE_SET);
    EXPECT_EQ(grid.GetItemFormat(2, 1), uint32_t(DT_RIGHT));
}

TEST(GridCtrlTest, DeletingRowsMovesOrClearsTheFocus)
{
    TestGrid grid(6, 3, 1, 1);
    grid.SetFocusCell(4, 1);
    grid.DeleteRow(2);
    EXPECT_EQ(grid.GetFocusCell(), CCellID());   // the delete clears the selection and focus
    // Five rows are left, 0 to 4, so row 3 can take the focus. This time the focus row itself is
    // deleted, and the grid must not keep a focus on the row that moves into its place.
    grid.SetFocusCell(3, 1);
    grid.DeleteRow(3);
    EXPECT_FALSE(grid.GetFocusCell().IsValid());
}

TEST(GridCtrlTest, TextSortOrdersNonFixedRowsAndCarriesHeights)
{
    TestGrid grid(5, 2, 1, 1);
    const QStringList texts = {QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c")};
    // Rows 1 to 4 get the heights 20 to 23, a different one each, so a height shows which text it
    // came with. "a" starts in row 3 with height 22, and that height must stand in row 1 after the
    // ascending sort.
    for (int i = 0; i < 4; ++i) {
        grid.SetItemText(i + 1, 1, texts[i]);
        grid.SetRowHeight(i + 1, 20 + i);
    }
    EXPECT_TRUE(grid.SortTextItems(1, true));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(4, 1), QStringLiteral("d"));
    EXPECT_EQ(grid.GetRowHeight(1), 22);
    EXPECT_TRUE(grid.SortTextItems(1, false));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("d"));
    EXPECT_FALSE(grid.SortTextItems(5, true));
}

TEST(GridCtrlTest, DataSortUsesTheCallersComparisonAndKeepsFixedRows)
{
    struct Case {
        std::vector<intptr_t> data;
        bool ascending;
        std::vector<intptr_t> sorted;
    };
    // The cases cover both directions, values that repeat and a column of equal values, where a
    // sort that relies on distinct keys could run astray.
    const Case cases[] = {
        {{5, 1, 4, 2, 3}, true, {1, 2, 3, 4, 5}},
        {{5, 1, 4, 2, 3}, false, {5, 4, 3, 2, 1}},
        {{2, 7, 2, 7, 1}, true, {1, 2, 2, 7, 7}},
        {{3, 3, 3, 3, 3}, false, {3, 3, 3, 3, 3}},
    };
    // The extra argument reverses the order, so it must reach the comparison.
    const auto compare = [](intptr_t a, intptr_t b, intptr_t sign) { return int(sign * (a < b ? -1 : a > b ? 1 : 0)); };
    for (const Case& c : cases) {
        TestGrid grid(6, 2, 1, 1);
        // The heading row holds a value larger than any of the data. If the sort took in the fixed
        // row, an ascending run would carry 99 to the bottom.
        grid.SetItemData(0, 1, 99);
        for (size_t i = 0; i < c.data.size(); ++i)
            grid.SetItemData(int(i) + 1, 1, c.data[i]);
        EXPECT_TRUE(grid.SortItems(compare, 1, c.ascending, 1));
        EXPECT_EQ(grid.GetItemData(0, 1), 99);
        for (size_t i = 0; i < c.sorted.size(); ++i)
            EXPECT_EQ(grid.GetItemData(int(i) + 1, 1), c.sorted[i]) << "row " << i + 1;
        // With -1 each comparison changes sign, so the expected order is the sorted list read
        // backwards: the first case gives 5, 4, 3, 2, 1 although it asks for ascending. This run
        // starts from the rows the first sort left in order.
        EXPECT_TRUE(grid.SortItems(compare, 1, c.ascending, -1));
        for (size_t i = 0; i < c.sorted.size(); ++i)
            EXPECT_EQ(grid.GetItemData(int(i) + 1, 1), c.sorted[c.sorted.size() - 1 - i]) << "reversed row " << i + 1;
    }
    TestGrid grid(3, 2, 1, 1);
    // A missing comparison and a column outside the grid are both refused with false.
    EXPECT_FALSE(grid.SortItems(nullptr, 1, true));
    EXPECT_FALSE(grid.SortItems(compare, 5, true));
}

TEST(GridCtrlTest, SelectionMapFollowsTheStateBit)
{
    TestGrid grid(4, 4, 1, 1);
    grid.SetItemState(2, 2, GVIS_SELECTED);
    EXPECT_EQ(grid.GetSelectedCount(), 1);
    // SetItemState replaces the whole state and does not add to it. Setting GVIS_READONLY
    // therefore drops GVIS_SELECTED, and the selection count must follow.
    grid.SetItemState(2, 2, GVIS_READONLY);
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    grid.SetItemState(1, 3, GVIS_SELECTED | GVIS_MODIFIED);
    // The direction flags and the wanted state bits share one argument. Starting from (-1, -1),
    // before the first cell, lets the search downwards and to both sides reach the whole grid.
    EXPECT_EQ(grid.GetNextItem(CCellID(-1, -1), GVNI_BELOW | GVNI_TOLEFT | GVNI_TORIGHT | int(GVIS_SELECTED)),
              CCellID(1, 3));
    EXPECT_EQ(grid.GetNextItem(CCellID(3, 3), GVNI_ABOVE | int(GVIS_MODIFIED)), CCellID(1, 3));
    // The cell the search starts from is not an answer, although (1, 3) carries the wanted bit
    // itself. Column 3 is the last, so nothing lies to its right and an invalid cell comes back.
    EXPECT_EQ(grid.GetNextItem(CCellID(1, 3), GVNI_TORIGHT | int(GVIS_MODIFIED)), CCellID());
}

TEST(GridLayoutTest, ExpandColumnsToFitSharesTheRemainderFromTheLeft)
{
    struct Case { int spare; std::vector<int> widths; };
    // Five columns of 50 fill 250 pixels, and the client is wider or narrower by the spare. Each
    // column takes an equal share and the leftmost ones take one pixel more: 12 is 2 for each and
    // 2 left over, so two columns get 53 and three get 52. A shortage of 3 takes one pixel from
    // each of the first three.
    const Case cases[] = {
        {3, {51, 51, 51, 50, 50}},
        {-3, {49, 49, 49, 50, 50}},
        {12, {53, 53, 52, 52, 52}},
        {0, {50, 50, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        TestGrid grid(2, 5, 0, 0);
        SizeColumns(grid, 50);
        ShowGrid(grid, 250 + c.spare, 200);
        grid.ExpandColumnsToFit();
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(grid.GetColumnWidth(col), c.widths[size_t(col)]) << "spare " << c.spare << " col " << col;
    }
}

TEST(GridLayoutTest, EmptyCellIsMeasuredAsTheLetterC)
{
    TestGrid grid(3, 2, 0, 0);
    ShowGrid(grid);
    EXPECT_TRUE(grid.AutoSizeColumn(1));
    const QFontMetrics fm(grid.GetGridFont());
    EXPECT_EQ(grid.GetColumnWidth(1), fm.horizontalAdvance(QStringLiteral("c")) + 4 * grid.GetMargin());
    EXPECT_GT(grid.GetColumnWidth(1), 0);
}

TEST(GridLayoutTest, AutoSizeRowReportsOnlyAChange)
{
    TestGrid grid(3, 2, 1, 0);
    ShowGrid(grid);
    // Recording starts after the grid is shown, so that notifications sent while it is laid out do
    // not count. Setting the text adds none either: the single note comes from the AutoSizeRow
    // call that changed the height.
    auto* notes = RecordNotes(grid);
    grid.SetItemText(1, 1, QStringLiteral("text"));
    EXPECT_TRUE(grid.AutoSizeRow(1));
    ASSERT_EQ(notes->size(), 1u);
    EXPECT_EQ(notes->front(), (Note{GVN_ROWHEIGHT_CHANGED, 1, 0}));
    // The row already has its fitted height, so the second call returns false and sends nothing. A
    // listener that resizes on the notification therefore does not set off another one.
    EXPECT_FALSE(grid.AutoSizeRow(1));
    EXPECT_EQ(notes->size(), 1u);
}

TEST(GridLayoutTest, MaximumRowHeightCutsAndMarksTheRow)
{
    struct Case { int max; int requested; int height; bool cut; };
    // A request of 60 under a limit of 40 is cut to 40 and marked, while 30 fits and is not. A
    // limit of 0 means no limit, so 500 stays.
    const Case cases[] = {{40, 60, 40, true}, {40, 30, 30, false}, {0, 500, 500, false}};
    for (const Case& c : cases) {
        TestGrid grid(3, 2, 1, 1);
        // The mark is set beforehand, so the cases that expect no cut prove that SetRowHeight
        // clears an old mark and does not merely leave it alone.
        grid.SetRowStyleCut(true, 1);
        grid.SetMaxRowHeight(c.max);
        EXPECT_TRUE(grid.SetRowHeight(1, c.requested));
        EXPECT_EQ(grid.GetRowHeight(1), c.height);
        EXPECT_EQ(grid.GetRowStyleCut(1), c.cut);
    }
}

TEST(GridLayoutTest, CellFromPointAndVisibility)
{
    TestGrid grid(20, 6, 1, 1);
    SizeColumns(grid, 100);
    SizeRows(grid, 20);
    ShowGrid(grid, 300, 200);
    // Columns are 100 wide and rows 20 high, so (150, 30) falls in column 1, row 1. The two axes
    // are resolved apart: with false as the second argument a point in the heading gives row -1
    // but still finds its column, and a point left of the grid loses the column alone.
    EXPECT_EQ(grid.GetCellFromPt(QPoint(150, 30)), CCellID(1, 1));
    EXPECT_EQ(grid.GetCellFromPt(QPoint(150, 10), false), CCellID(-1, 1));
    EXPECT_EQ(grid.GetCellFromPt(QPoint(-1, 30)), CCellID(1, -1));
    // Column 1 ends exactly on the client's right edge.
    TestGrid exact(3, 2, 0, 0);
    exact.SetColumnWidth(0, 150);
    exact.SetColumnWidth(1, 150);
    ShowGrid(exact, 300, 200);
    // The two columns cover pixels 0 to 299 of a 300-pixel client. Touching the edge counts as
    // visible but not as fully visible.
    EXPECT_TRUE(exact.IsCellVisible(0, 1));
    EXPECT_FALSE(exact.IsCellFullVisible(0, 1));
}

TEST(GridScrollTest, OnePixelOverhangDoesNotScroll)
{
    TestGrid grid(30, 6, 1, 1);
    SizeRows(grid, 20);
    SizeColumns(grid, 100);
    // Rows 0..9 fill 200 pixels; row 9 sticks out of a 199-pixel client by one.
    ShowGrid(grid, 301, 199);
    // Row 9 covers pixels 180 to 199 and the client ends at 198, so row 8 is the last unobstructed
    // one. This must hold first, or the calls below would not be testing an overhang.
    ASSERT_EQ(grid.GetUnobstructedNonFixedCellRange().GetMaxRow(), 8);
    grid.EnsureVisible(9, 3);
    EXPECT_EQ(grid.GetScrollPos32(Qt::Vertical), 0);
    EXPECT_EQ(grid.GetScrollPos32(Qt::Horizontal), 0);
    // Two rows further down it scrolls so that the row ends inside the client.
    grid.EnsureVisible(11, 1);
    EXPECT_GT(grid.GetScrollPos32(Qt::Vertical), 0);
    // The row's start is measured in the client after scrolling. Its end may pass the client's
    // bottom by the same single pixel that is tolerated above, but by no more.
    EXPECT_LE(grid.GetVirtualRowStart(11) + 20 - 199, 1);
}

TEST(GridScrollTest, PagesAndLinesMoveTheTopRow)
{
    TestGrid grid(1000, 3, 1, 1);
    SizeRows(grid, 20);
    ShowGrid(grid, 300, 201);   // 10 data rows per page under a 20-pixel heading
    grid.OnVScroll(CGridCtrl::SB_LINEDOWN);
    EXPECT_EQ(grid.GetTopleftNonFixedCell().row, 2);
    grid.OnVScroll(CGridCtrl::SB_PAGEDOWN);
    // The line step left the position at 20. A page adds the client height less the heading, 201 -
    // 20 = 181 pixels, which gives 201. The position is kept in pixels and need not fall on a row
    // boundary.
    EXPECT_EQ(grid.GetScrollPos32(Qt::Vertical), 20 + 181);
    grid.OnVScroll(CGridCtrl::SB_BOTTOM);
    const CCellRange shown = grid.GetVisibleNonFixedCellRange();
    EXPECT_EQ(shown.GetMaxRow(), 999);
    grid.OnVScroll(CGridCtrl::SB_TOP);
    EXPECT_EQ(grid.GetTopleftNonFixedCell().row, 1);
}

TEST(GridScrollTest, WheelOverAScrollBarScrollsByTheWheelLines)
{
    TestGrid grid(100, 30, 1, 1);
    SizeRows(grid, 20);
    SizeColumns(grid, 60);
    ShowGrid(grid, 300, 201);
    // The bars are forced on so that both are there to receive a wheel event, and the event loop
    // runs once so that they are laid out before their sizes are read.
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QApplication::processEvents();
    const int lines = GetMouseScrollLines();
    // The setting can also be negative, and the row sums below make sense just for a positive
    // number of lines.
    ASSERT_GT(lines, 0);
    // The pointer rests on a bar: the wheel turns as it does over the cells.
    auto turn = [&grid](QWidget* bar, int notches) {
        const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
        // One notch is 120 units of angle delta, and a negative turn scrolls down. With 3 lines a
        // notch the top row goes from 1 to 4, 10, 7 and back to 1.
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    };
    turn(grid.verticalScrollBar(), -1);
    EXPECT_EQ(grid.GetTopleftNonFixedCell().row, 1 + lines);
    turn(grid.verticalScrollBar(), -2);
    EXPECT_EQ(grid.GetTopleftNonFixedCell().row, 1 + 3 * lines);
    // The wheel over the horizontal bar still moves the rows, one notch up, and leaves the
    // horizontal position at 0.
    turn(grid.horizontalScrollBar(), 1);
    EXPECT_EQ(grid.GetTopleftNonFixedCell().row, 1 + 2 * lines);
    EXPECT_EQ(grid.GetScrollPos32(Qt::Horizontal), 0);
    turn(grid.verticalScrollBar(), 2);
    EXPECT_EQ(grid.GetTopleftNonFixedCell().row, 1);
}

} // namespace

namespace {

// Draws through OnDraw into an image of the viewport's size, so a rectangle from GetCellRect can
// be used directly as pixel positions in the result.
QImage Paint(CGridCtrl& grid)
{
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    grid.OnDraw(&painter, image.rect());
    return image;
}

TEST(GridPaintTest, FocusCellKeepsItsBackgroundAndSelectedCellsTakeTheHighlight)
{
    TestGrid grid(4, 4, 1, 1);
    SizeColumns(grid, 60);
    SizeRows(grid, 20);
    ShowGrid(grid, 300, 200);
    grid.SetItemBkColour(1, 1, 0x0000FF);   // red
    grid.SetSelectedRange(1, 1, 1, 2);
    // Cell (1, 1) is now both selected and focused. The focus wins: the cell keeps its red centre
    // and gets a black frame, while (1, 2), which is merely selected, shows the highlight.
    grid.SetFocusCell(1, 1);
    const QImage image = Paint(grid);
    QRect focus;
    QRect selected;
    grid.GetCellRect(1, 1, &focus);
    grid.GetCellRect(1, 2, &selected);
    EXPECT_EQ(image.pixelColor(focus.center()), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(focus.topLeft()), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(selected.center()), grid.palette().color(QPalette::Highlight));
    // The same picture without the off-screen buffer.
    const QImage buffered = grid.viewport()->grab().toImage();
    // Both pictures come from grab, which goes through the widget's own painting, whereas Paint
    // calls OnDraw itself. Switching the buffer off must not change a single pixel.
    grid.SetDoubleBuffering(false);
    const QImage direct = grid.viewport()->grab().toImage();
    EXPECT_EQ(buffered, direct);
}

// The focus frame shows on any cell colour: a dark comment row gets a light
// frame, a light cell keeps the dark one.
TEST(GridPaintTest, FocusFrameStandsOutFromTheCellColour)
{
    struct Case { COLORREF colour; bool lightFrame; };
    // A COLORREF holds blue in the high byte and red in the low one: 0x800000 is a dark blue of
    // lightness 64, and 0x0000FF is pure red, about 127, which already takes the dark frame.
    const Case cases[] = {{0x000000, true}, {0x404040, true}, {0x800000, true},
                          {0xFFFFFF, false}, {0x0000FF, false}, {0xC0C0C0, false}};
    for (const Case& c : cases) {
        TestGrid grid(4, 4, 1, 1);
        SizeColumns(grid, 60);
        SizeRows(grid, 20);
        ShowGrid(grid, 300, 200);
        // The neighbours get the same colour, so a sample that missed the frame and hit the next
        // cell would match the background and fail.
        for (int col = 1; col < 4; ++col)
            grid.SetItemBkColour(2, col, c.colour);
        grid.SetFocusCell(2, 2);
        const QImage image = Paint(grid);
        QRect focus;
        grid.GetCellRect(2, 2, &focus);
        const QColor back = image.pixelColor(focus.center());
        // All four sides, the right and bottom ones inside the grid lines.
        const QPoint sides[] = {focus.topLeft() + QPoint(5, 0), focus.topLeft() + QPoint(0, 5),
                                focus.bottomLeft() + QPoint(5, -1), focus.topRight() + QPoint(-1, 5)};
        for (const QPoint at : sides) {
            const QColor frame = image.pixelColor(at);
            // The difference has to be large, not just present: on lightness 64 the frame must
            // reach at least 165, and on red it must be very dark.
            EXPECT_GT(std::abs(frame.lightness() - back.lightness()), 100) << std::hex << c.colour;
            EXPECT_EQ(frame.lightness() > back.lightness(), c.lightFrame) << std::hex << c.colour;
        }
    }
}

// A cut row in a black "Ограничение" colour: its text stays readable; a
// light cell keeps the grid's dark text.
TEST(GridPaintTest, TextOnADarkCellColourIsDrawnLight)
{
    TestGrid grid(3, 3, 1, 1);
    SizeColumns(grid, 120);
    SizeRows(grid, 24);
    ShowGrid(grid, 400, 200);
    grid.SetItemText(1, 1, QStringLiteral("WWWWWW"));
    grid.SetItemText(2, 1, QStringLiteral("WWWWWW"));
    grid.SetItemBkColour(1, 1, 0x000000);
    grid.SetItemBkColour(2, 1, 0xFFFFFF);
    const QImage image = Paint(grid);
    // Counts the pixels of a column 1 cell that meet the condition. The two pixels left out on
    // each side keep grid lines and borders from being taken for text.
    const auto count = [&](int row, const std::function<bool(QColor)>& takes) {
        QRect cell;
        grid.GetCellRect(row, 1, &cell);
        int n = 0;
        for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
            for (int x = cell.left() + 2; x < cell.right() - 2; ++x)
                n += takes(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    // The backgrounds are pure black and pure white, so light pixels in row 1 and dark ones in row
    // 2 can come from the letters alone. The limits leave room for smoothed edges.
    EXPECT_GT(count(1, [](QColor c) { return c.lightness() > 160; }), 20);
    EXPECT_GT(count(2, [](QColor c) { return c.lightness() < 96; }), 20);
}

TEST(GridPaintTest, CellImageSitsInsideTheMarginInFixedAndNormalCells)
{
    TestGrid grid(3, 3, 1, 1);
    SizeColumns(grid, 60);
    SizeRows(grid, 20);
    ShowGrid(grid, 300, 200);
    // The corners expected below follow from this value: the image starts 4 pixels in, half of the
    // margin of 8, and a fixed cell adds its border on the left and top, which gives (5, 1).
    grid.SetMargin(8);
    QPixmap green(6, 6);
    green.fill(QColor(0, 255, 0));
    const QList<QPixmap> images = {green};
    grid.SetImageList(&images);
    grid.SetItemImage(0, 1, 0);
    grid.SetItemImage(1, 1, 0);
    grid.SetItemImage(1, 2, 5);   // out of the list: no image
    const QImage image = Paint(grid);
    struct Case {
        int row;
        int col;
        QPoint corner;   // where the image starts inside the cell
    };
    // A fixed cell loses its one-pixel border first; a normal one does not.
    for (const Case& c : {Case{0, 1, QPoint(5, 1)}, Case{1, 1, QPoint(4, 0)}}) {
        QRect cell;
        ASSERT_TRUE(grid.GetCellRect(c.row, c.col, &cell));
        const QPoint at = cell.topLeft() + c.corner;
        // The image is 6 by 6, so its last pixel lies 5 further right and down. The pixel to the
        // left of the corner must not be green, which pins the start exactly.
        EXPECT_EQ(image.pixelColor(at), QColor(0, 255, 0)) << c.row << "," << c.col;
        EXPECT_EQ(image.pixelColor(at + QPoint(5, 5)), QColor(0, 255, 0)) << c.row << "," << c.col;
        EXPECT_NE(image.pixelColor(at - QPoint(1, 0)), QColor(0, 255, 0)) << c.row << "," << c.col;
    }
    QRect none;
    grid.GetCellRect(1, 2, &none);
    // An image drawn here would cover columns 4 to 9 and rows 0 to 5 of the cell, so this point
    // would be green if index 5 had been drawn from the one-image list.
    EXPECT_NE(image.pixelColor(none.topLeft() + QPoint(5, 1)), QColor(0, 255, 0));
}

} // namespace

namespace {

TEST(GridPaintTest, SystemColourChangeFollowsOnlyColoursNotSetByTheProgram)
{
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that run later. The checks are EXPECTs, so a failed one does not skip the restore.
    const QPalette saved = QApplication::palette();
    TestGrid followed(2, 2, 1, 1);
    TestGrid red(2, 2, 1, 1);
    red.SetTextColor(0x0000FF);
    QPalette changed = saved;
    changed.setColor(QPalette::WindowText, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    QApplication::processEvents();
    followed.OnSysColorChange();
    red.OnSysColorChange();
    // QColor(10, 20, 30) is 0A, 14, 1E in hex, and with red in the low byte that reads 0x1E140A.
    EXPECT_EQ(followed.GetTextColor(), 0x1E140Au);
    EXPECT_EQ(red.GetTextColor(), 0x0000FFu);
    QApplication::setPalette(saved);
}

TEST(GridMouseSizeTest, DraggingAColumnDividerSizesTheColumn)
{
    TestGrid grid(5, 4, 1, 1);
    SizeColumns(grid, 60);
    SizeRows(grid, 20);
    ShowGrid(grid);
    const QPoint divider(119, 10);   // right edge of column 1 in the heading
    // The hover comes first because it puts the grid in the over-divider mode, which the button
    // press then turns into sizing.
    grid.OnMouseMove(divider, Qt::NoButton);
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_OVER_COL_DIVIDE);
    grid.OnLButtonDown(divider);
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_SIZING_COL);
    grid.OnMouseMove(QPoint(150, 10), Qt::LeftButton);
    grid.OnLButtonUp(QPoint(150, 10));
    // Column 1 starts at x 60, so a release at 150 makes it 150 - 60 = 90 wide. The width is taken
    // from the column's start, not from the distance dragged.
    EXPECT_EQ(grid.GetColumnWidth(1), 90);
    // A row cannot be made lower than the default row height.
    const QPoint rowDivider(10, 39);
    grid.OnMouseMove(rowDivider, Qt::NoButton);
    grid.OnLButtonDown(rowDivider);
    // Row 1 starts at y 20, so a release at 21 asks for a height of 1 and the default height is
    // used instead.
    grid.OnLButtonUp(QPoint(10, 21));
    EXPECT_EQ(grid.GetRowHeight(1), grid.GetDefCellHeight());
}

TEST(GridScrollTest, SingleRowSelectionKeepsTheFocusRowShownWhilePaging)
{
    TestGrid grid(200, 3, 1, 1);
    SizeRows(grid, 20);
    grid.SetListMode(true);
    grid.SetSingleRowSelection(true);
    ShowGrid(grid, 300, 201);
    grid.SetFocusCell(3, 1);
    grid.OnVScroll(CGridCtrl::SB_PAGEDOWN);
    // The focus began two rows below the top row, row 3 under top row 1. Paging keeps that
    // distance, so the focus and the row selection are checked against whatever top row the page
    // led to.
    const int top = grid.GetTopleftNonFixedCell().row;
    EXPECT_GT(top, 1);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(top + 2, 1));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(top + 2, 1, top + 2, 2));
}

TEST(GridCtrlTest, InsertRowWithRedrawTellsWhetherTheRowIsShown)
{
    TestGrid grid(100, 2, 1, 1);
    SizeRows(grid, 20);
    ShowGrid(grid, 200, 200);
    EXPECT_EQ(grid.InsertRowWithRedraw(QString(), -1), 0);
    EXPECT_EQ(grid.GetRowCount(), 101);
    // Unlike InsertRow, the result is not the new row's index: row 2, in view, gives 0, and row
    // 80, far below the ten rows that fit in 200 pixels, gives 1. Appending with -1 gave 0 as
    // well.
    EXPECT_EQ(grid.InsertRowWithRedraw(QString(), 2), 0);
    EXPECT_EQ(grid.InsertRowWithRedraw(QString(), 80), 1);
    EXPECT_TRUE(grid.DeleteRowWithRedraw(80));
    EXPECT_FALSE(grid.DeleteRowWithRedraw(500));
}

} // namespace

namespace {

TEST(GridPaintTest, NewFontReachesEveryCellButKeepsSizes)
{
    // Declared before the grid so that it is destroyed after it. A Qt parent deletes the children
    // it still has, and the grid lives on the stack.
    QWidget parent;
    TestGrid grid(3, 3, 1, 1);
    ASSERT_TRUE(grid.Create(QRect(0, 0, 300, 200), &parent, 1001));
    EXPECT_EQ(grid.GetDlgCtrlID(), 1001u);
    EXPECT_EQ(grid.GetRowHeight(2), grid.GetDefCellHeight());
    // A height set by hand must outlast the font change, although the margin and the default
    // height are both worked out anew from the font.
    grid.SetRowHeight(2, 33);
    QFont big = grid.GetGridFont();
    big.setPixelSize(30);
    grid.SetGridFont(big);
    EXPECT_EQ(grid.GetItemFont(2, 2)->pixelSize(), 30);
    EXPECT_EQ(grid.GetRowHeight(2), 33);
    const QFontMetrics fm(big);
    EXPECT_EQ(grid.GetMargin(), fm.horizontalAdvance(QLatin1Char(' ')));
    // The default height is 1.4 times the font's line height, cut to a whole number: a line of 36
    // pixels gives 50.4 and so 50.
    EXPECT_EQ(grid.GetDefCellHeight(), int((fm.height() + fm.leading()) * 1.4));
    grid.SetFocusCell(1, 1);
    QPoint size;
    const auto image = grid.CreateDragImage(&size);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(size, QPoint(grid.GetColumnWidth(1), grid.GetRowHeight(1)));
}

} // namespace
