// The grid's right-click menu, a font handed to the grid window, the
// moment a finished cell edit is reported as stored, and the title tip over
// a grid in a modal dialog.

#include "gridtestutil.h"

#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "tabulon/grid/titletip.h"

#include <QDialog>
#include <QFontMetrics>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Records the focus hook's cell and where the focus stood when the menu was
// asked for.
class MenuGrid : public CGridCtrl
{
public:
    MenuGrid() : CGridCtrl(12, 4, 1, 1)
    {
        for (int col = 0; col < 4; ++col)
            SetColumnWidth(col, 80);
        for (int row = 0; row < 12; ++row)
            SetRowHeight(row, 20);
        connect(this, &CGridCtrl::popupMenuRequested, this, [this](unsigned id, QPoint global) {
            menus.push_back({int(id), GetFocusCell().row, GetFocusCell().col});
            menuAt = viewport()->mapFromGlobal(global);
        });
    }
    void BeforeSetFocusCell(int row, int col) override { before.push_back({0, row, col}); }
    std::vector<Note> menus;   // {menu id, focus row, focus column}
    std::vector<Note> before;
    QPoint menuAt;
};

QPoint Centre(const CGridCtrl& grid, int row, int col)
{
    QRect rect;
    grid.GetCellRect(row, col, &rect);
    return rect.center();
}

// A right click as the window system gives it: through the window, which
// also asks the grid for its context menu.
void RightClick(CGridCtrl& grid, int row, int col)
{
    QTest::mouseClick(grid.window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      grid.viewport()->mapTo(grid.window(), Centre(grid, row, col)));
}

// The menu belongs to the row clicked: the focus moves there (the hook
// told first) before the menu is asked for, once per click, every click;
// a click on a fixed cell takes the first data row or column.
TEST(GridPopupMenuTest, RightClickFocusesTheCellBeforeTheMenu)
{
    MenuGrid grid;
    ShowGrid(grid);
    ASSERT_NE(grid.window()->windowHandle(), nullptr);
    grid.SetPopupMenuID(3121);
    grid.SetFocusCell(3, 1);
    RightClick(grid, 9, 2);
    ASSERT_EQ(grid.menus, (std::vector<Note>{{3121, 9, 2}}));
    EXPECT_EQ(grid.before, (std::vector<Note>{{0, 9, 2}}));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(9, 2));

    RightClick(grid, 4, 3);
    RightClick(grid, 0, 0);
    EXPECT_EQ(grid.menus, (std::vector<Note>{{3121, 9, 2}, {3121, 4, 3}, {3121, 1, 1}}));

    // The keyboard's menu opens at the focus cell and leaves the focus.
    grid.SetFocusCell(5, 2);
    grid.before.clear();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), grid.mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&grid, &key);
    EXPECT_EQ(grid.menus.back(), (Note{3121, 5, 2}));
    EXPECT_EQ(grid.menuAt, Centre(grid, 5, 2));
    EXPECT_TRUE(grid.before.empty());
}

// Without a menu the right button leaves the focus and, with the click
// notifications on, reports the cell.
TEST(GridPopupMenuTest, WithoutAMenuTheRightClickIsOnlyReported)
{
    MenuGrid grid;
    ShowGrid(grid);
    grid.SetMouseClickNotify(true);
    auto* notes = RecordNotes(grid);
    grid.SetFocusCell(3, 1);
    RightClick(grid, 9, 2);
    EXPECT_TRUE(grid.menus.empty());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
    EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_RCLICK, 9, 2}}));
}

// A font given to the window (as a window message would) reaches every
// cell with the margin and default sizes; a second one as well.
TEST(GridFontTest, WindowFontReachesEveryCell)
{
    MenuGrid grid;
    for (int size : {30, 14}) {
        QFont font = grid.font();
        font.setPixelSize(size);
        grid.setFont(font);
        EXPECT_EQ(grid.GetGridFont().pixelSize(), size);
        EXPECT_EQ(grid.GetItemFont(5, 2)->pixelSize(), size);
        EXPECT_EQ(grid.GetItemFont(0, 0)->pixelSize(), size);
        const QFontMetrics fm(grid.GetGridFont());
        EXPECT_EQ(grid.GetMargin(), fm.horizontalAdvance(QLatin1Char(' ')));
        EXPECT_EQ(grid.GetDefCellHeight(), int((fm.height() + fm.leading()) * 1.4));
        EXPECT_EQ(grid.GetRowHeight(5), 20);
    }
}

// A bound grid reports an edit stored only once its record holds the text.
TEST(GridEditStoredTest, ReportedAfterTheRecordHoldsTheText)
{
    CICDataSet set;
    CICField* field = set.AddField(new CICFieldVarChar(QStringLiteral("Name")));
    set.CreateData(0);
    set.Append();
    field->SetAsString(QStringLiteral("old"));
    set.Post();
    set.SetStateBrowse();
    CICDbGrid grid;
    grid.SetDataSet(&set);
    ShowGrid(grid);
    QString atNotify, atStored;
    const auto text = [&] { return field->GetAsString(set.GetRecordPtr(0)); };
    QObject::connect(&grid, &CGridCtrl::gridNotify, [&](int code, int, int) {
        if (code == GVN_ENDLABELEDIT)
            atNotify = text();
    });
    QObject::connect(&grid, &CGridCtrl::editStored, [&](int row, int col) {
        EXPECT_EQ(CCellID(row, col), CCellID(1, 1));
        atStored = text();
    });
    for (const QString& typed : {QStringLiteral("new"), QStringLiteral("er")}) {
        const QString before = text();
        grid.SetFocusCell(1, 1);
        SendKey(&grid, Qt::Key_N, Qt::NoModifier, typed.left(1));
        auto* editor = qobject_cast<CInPlaceEdit*>(grid.GetInPlaceControl());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_NE(text(), before);
        EXPECT_EQ(atNotify, before);
        EXPECT_EQ(atStored, text());
    }
}


// A grid in a modal dialog: the title tip is a window of its own, and a
// click on it still reaches the grid instead of being held back by the
// dialog, every time.
TEST(GridTitleTipTest, ClickReachesTheGridOfAModalDialog)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* grid = new MenuGrid;
    grid->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    dialog.resize(400, 300);
    dialog.show();
    dialog.activateWindow();
    grid->setFocus();
    QApplication::processEvents();
    grid->SetItemText(2, 1, QStringLiteral("a text much wider than its eighty-pixel column"));
    CTitleTip* tip = grid->GetTitleTip();
    for (int round = 0; round < 2; ++round) {
        QTest::mouseMove(grid->viewport(), Centre(*grid, 4, 3));
        QTest::mouseMove(grid->viewport(), Centre(*grid, 2, 1));
        ASSERT_TRUE(tip->isVisible()) << round;
        const QPoint global = grid->viewport()->mapToGlobal(Centre(*grid, 2, 1));
        QWindow* under = QGuiApplication::topLevelAt(global);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(global));
        EXPECT_FALSE(tip->isVisible()) << round;
        EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1)) << round;
        // A click on the tip over the focus cell opens its editor as the
        // button goes up.
        QTest::mouseMove(grid->viewport(), Centre(*grid, 4, 3));
        QTest::mouseMove(grid->viewport(), Centre(*grid, 2, 1));
        ASSERT_TRUE(tip->isVisible()) << round;
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(global));
        EXPECT_NE(qobject_cast<CInPlaceEdit*>(grid->GetInPlaceControl()), nullptr) << round;
        grid->setFocus();
        QApplication::processEvents();
        grid->SetFocusCell(3, 3);
    }
}

} // namespace
