// Focus, keyboard, in-place editing, notifications, mouse selection and the
// title tip.

#include "tabulon/grid/gridctrl.h"
#include "tabulon/grid/inplaceedit.h"
#include "tabulon/grid/tests/gridtestutil.h"
#include "tabulon/grid/titletip.h"
#include "platform/regstore.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <utility>

namespace {

class EditGrid : public CGridCtrl
{
public:
    EditGrid() : CGridCtrl(6, 4, 1, 1)
    {
        for (int col = 0; col < 4; ++col)
            SetColumnWidth(col, 80);
        for (int row = 0; row < 6; ++row)
            SetRowHeight(row, 22);
    }
    void CallSelectList(const QString& text) override { selectList << text; }
    void OnEditCell(int row, int col, unsigned firstChar) override
    {
        if (maskedCol == col)
            EditMasked(row, col, firstChar);
        else
            CGridCtrl::OnEditCell(row, col, firstChar);
    }
    void OnMaskedText(int row, int col, const QString& text) override { masked << QStringLiteral("%1,%2:%3").arg(row).arg(col).arg(text); }
    QStringList selectList;
    int maskedCol = -1;
    QStringList masked;
};

QPoint CellCentre(const CGridCtrl& grid, int row, int col)
{
    QRect rect;
    grid.GetCellRect(row, col, &rect);
    return rect.center();
}

CInPlaceEdit* Editor(const CGridCtrl& grid)
{
    return qobject_cast<CInPlaceEdit*>(grid.GetInPlaceControl());
}

// Shows the grid and starts editing cell (1, 1) as a list of "b", "a", "c"
// holding "b".
void EditListCell(EditGrid& grid)
{
    ShowGrid(grid);
    grid.GetItemList(1, 1) = QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
    grid.SetItemState(1, 1, GVIS_DROPDOWNLIST);
    grid.SetItemText(1, 1, QStringLiteral("b"));
    grid.SetFocusCell(1, 1);
    grid.OnEditCell(1, 1, VK_RETURN);
}

TEST(GridKeyboardTest, LetterOnAReadOnlyCellSendsItsCodeAndOpensNothing)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemState(2, 2, GVIS_READONLY);
    grid.SetFocusCell(2, 2);
    auto* notes = RecordNotes(grid);
    SendKey(&grid, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
    EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_CHAR_READONLY, 2, 'q'}}));
}

// Ctrl+Space on a read-only cell is the blank (32), whatever character
// the platform puts on the key: X11 gives it 0, some give none.
TEST(GridKeyboardTest, CtrlSpaceOnAReadOnlyCellSendsTheBlank)
{
    for (const QString& text : {QString(QChar(0)), QString(), QStringLiteral(" ")}) {
        SCOPED_TRACE(text.size() == 1 ? int(text.at(0).unicode()) : -1);
        EditGrid grid;
        ShowGrid(grid);
        grid.SetItemState(2, 2, GVIS_READONLY);
        grid.SetFocusCell(2, 2);
        auto* notes = RecordNotes(grid);
        QTest::sendKeyEvent(QTest::Click, &grid, Qt::Key_Space, text, Qt::ControlModifier);
        EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
        EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_CHAR_READONLY, 2, int(VK_SPACE)}}));
    }
}

TEST(GridKeyboardTest, DeleteEmptiesTheCellBetweenBeginAndEndEdit)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemText(1, 1, QStringLiteral("abc"));
    grid.SetFocusCell(1, 1);
    auto* notes = RecordNotes(grid);
    SendKey(&grid, Qt::Key_Delete);
    EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_BEGINLABELEDIT, 1, 1}, {GVN_ENDLABELEDIT, 1, 1}}));
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_TRUE(grid.GetModified());   // the default end-edit hook clears the cell's own mark
}

TEST(GridKeyboardTest, NavigationKeys)
{
    struct Case { CCellID from; int key; Qt::KeyboardModifiers mods; CCellID to; };
    const Case cases[] = {
        {{2, 2}, Qt::Key_Down, Qt::NoModifier, {3, 2}},
        {{1, 2}, Qt::Key_Up, Qt::NoModifier, {1, 2}},           // the arrow stop keeps the focus off the heading
        {{2, 1}, Qt::Key_Left, Qt::NoModifier, {2, 1}},
        {{2, 3}, Qt::Key_Tab, Qt::NoModifier, {3, 1}},          // wraps to the next row
        {{3, 1}, Qt::Key_Backtab, Qt::ShiftModifier, {2, 3}},
        {{5, 3}, Qt::Key_Tab, Qt::NoModifier, {5, 3}},          // last cell: left to the dialog
        {{3, 2}, Qt::Key_Home, Qt::NoModifier, {1, 2}},
        {{1, 2}, Qt::Key_End, Qt::NoModifier, {5, 2}},
        {{3, 2}, Qt::Key_PageUp, Qt::NoModifier, {1, 2}},       // not scrolled: as Home
    };
    for (const Case& c : cases) {
        EditGrid grid;
        ShowGrid(grid);
        grid.SetFocusCell(c.from);
        SendKey(&grid, c.key, c.mods);
        EXPECT_EQ(grid.GetFocusCell(), c.to) << "key " << c.key << " from " << c.from.row << "," << c.from.col;
        EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
    }
}

// A shown grid whose size changes takes the keyboard from the field that
// had it, and an edit in place ends into its cell, nothing typed lost; a
// grid laid out before it shows, or in a document window behind the
// active one, leaves the focus where it is.
TEST(GridKeyboardTest, SizeChangeOfAShownGridTakesTheFocusAndKeepsTheTypedText)
{
    QWidget window;
    auto* line = new QLineEdit(&window);
    line->setGeometry(0, 0, 200, 24);
    auto* grid = new EditGrid;
    grid->setParent(&window);
    grid->setGeometry(0, 30, 400, 200);
    window.resize(420, 260);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("abc"));
    grid->resize(380, 200);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(line->text(), QStringLiteral("abc"));

    grid->SetFocusCell(1, 1);
    for (const QChar c : QStringLiteral("Лист"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    ASSERT_NE(Editor(*grid), nullptr);
    grid->resize(400, 180);
    EXPECT_EQ(grid->GetInPlaceControl(), nullptr);
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("Лист"));
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // A scroll bar that comes as rows are added leaves the edit going.
    grid->SetFocusCell(2, 1);
    QTest::keyClick(grid, Qt::Key_A);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    grid->SetRowCount(40);
    ASSERT_NE(Editor(*grid), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("abc"));

    // A multi-line cell that grows as it is typed into until a scroll bar
    // comes keeps every word typed.
    grid->SetRowCount(6);
    grid->SetMultiLine(true);
    grid->SetFocusCell(5, 1);
    const QString words = QStringLiteral("one two three four five six seven eight nine ten");
    QTest::keyClick(grid, Qt::Key_O);
    QTest::keyClicks(QApplication::focusWidget(), words.mid(1));
    EXPECT_GT(grid->GetRowHeight(5), 22);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->GetItemText(5, 1), words);
    grid->SetMultiLine(false);

    // Laid out while hidden: the focus stays.
    auto* hidden = new EditGrid;
    hidden->setParent(&window);
    line->setFocus();
    hidden->setGeometry(0, 30, 300, 150);
    hidden->show();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), line);

    // A document window behind the active one.
    QMdiArea area;
    EditGrid* grids[2] = {new EditGrid, new EditGrid};
    QMdiSubWindow* subs[2] = {area.addSubWindow(grids[0]), area.addSubWindow(grids[1])};
    area.resize(600, 400);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    area.setActiveSubWindow(subs[1]);
    grids[1]->setFocus();
    subs[0]->resize(300, 200);
    EXPECT_EQ(area.activeSubWindow(), subs[1]);
    EXPECT_EQ(QApplication::focusWidget(), grids[1]);
}

// Tab stays in the grid while it has a cell to go to; from the last cell
// (Shift+Tab: the first non-fixed one) the window moves the focus on.
TEST(GridKeyboardTest, TabFromAnEdgeCellMovesTheFocusOnInTheWindow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* grid = new EditGrid;
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    struct Case { CCellID from; int key; Qt::KeyboardModifiers mods; QWidget* focus; CCellID to; };
    const Case cases[] = {
        {{5, 3}, Qt::Key_Tab, Qt::NoModifier, after, {5, 3}},
        {{1, 1}, Qt::Key_Backtab, Qt::ShiftModifier, before, {1, 1}},
        {{1, 3}, Qt::Key_Tab, Qt::NoModifier, grid, {2, 1}},
        {{2, 1}, Qt::Key_Backtab, Qt::ShiftModifier, grid, {1, 3}},
    };
    for (const Case& c : cases) {
        grid->setFocus();
        grid->SetFocusCell(c.from);
        QTest::keyClick(grid, Qt::Key(c.key), c.mods);
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.from.row << "," << c.from.col;
        EXPECT_EQ(grid->GetFocusCell(), c.to) << c.from.row << "," << c.from.col;
    }
}

// Alt with a key is the window's (its command, a menu letter), never a
// character of a cell: not typed into the grid, nor into a cell's editor,
// whether the window has that key enabled, disabled or not at all.
TEST(GridKeyboardTest, AltKeysAreTheWindowsAndTypeNothing)
{
    QWidget window;
    auto* grid = new EditGrid;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    int palette = 0;
    auto* enabled = new QAction(&window);
    enabled->setShortcut(QKeySequence(Qt::ALT | Qt::Key_0));
    QObject::connect(enabled, &QAction::triggered, [&palette] { ++palette; });
    auto* disabled = new QAction(&window);
    disabled->setShortcut(QKeySequence(Qt::ALT | Qt::Key_5));
    disabled->setEnabled(false);
    window.addAction(enabled);
    window.addAction(disabled);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    grid->SetItemText(2, 1, QStringLiteral("ab"));
    struct Case { int key; int triggered; };
    const Case cases[] = {{Qt::Key_0, 1}, {Qt::Key_5, 0}, {Qt::Key_Q, 0}};
    for (const bool editing : {false, true}) {
        for (const Case& c : cases) {
            grid->setFocus();
            grid->SetFocusCell(2, 1);
            if (editing) {
                QTest::keyClick(grid, Qt::Key_Return);
                ASSERT_NE(Editor(*grid), nullptr);
            }
            palette = 0;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key), Qt::AltModifier);
            EXPECT_EQ(palette, c.triggered) << c.key << editing;
            if (editing) {
                ASSERT_NE(Editor(*grid), nullptr) << c.key;
                EXPECT_EQ(Editor(*grid)->GetWindowText(), QStringLiteral("ab")) << c.key;
                QTest::keyClick(Editor(*grid), Qt::Key_Escape);
            }
            EXPECT_EQ(grid->GetInPlaceControl(), nullptr) << c.key << editing;
            EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("ab")) << c.key << editing;
        }
    }
    // Without Alt the same key is typed.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_0);
    ASSERT_NE(Editor(*grid), nullptr);
    EXPECT_EQ(Editor(*grid)->GetWindowText(), QStringLiteral("ab0"));
}

TEST(GridEditTest, TypedLetterOpensTheEditorAndEnterStoresTheText)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemText(1, 1, QStringLiteral("ab"));
    grid.SetFocusCell(1, 1);
    auto* notes = RecordNotes(grid);
    SendKey(&grid, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    CInPlaceEdit* editor = Editor(grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetWindowText(), QStringLiteral("abc"));
    SendKey(editor, Qt::Key_Return);
    EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("abc"));
    EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_BEGINLABELEDIT, 1, 1}, {GVN_ENDLABELEDIT, 1, 1}}));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 1));
}

// Keys typed back to back, as a typist or a scanner gives them, each to the
// widget that has the focus when it comes: the first opens the cell's
// editor, and every one after it lands there, whatever kind it is.
TEST(GridEditTest, KeysTypedWhileTheEditorOpensAllReachIt)
{
    enum Kind { Text, MultiLine, List, Masked };
    for (const Kind kind : {Text, MultiLine, List, Masked})
        for (const int gap : {0, 35}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", gap " << gap);
            EditGrid grid;
            ShowGrid(grid);
            grid.SetMultiLine(kind == MultiLine);
            grid.SetStartSelect(true);
            grid.SetItemText(1, 1, QStringLiteral("Линия"));
            if (kind == List) {
                grid.GetItemList(1, 1) = QStringList{QStringLiteral("Лист"), QStringLiteral("Линия"), QStringLiteral("Точка")};
                grid.SetItemState(1, 1, GVIS_DROPDOWNLIST);
            }
            if (kind == Masked)
                grid.maskedCol = 1;
            grid.SetFocusCell(1, 1);
            for (const QChar c : QStringLiteral("Точка22")) {
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
                if (gap > 0)
                    QTest::qWait(gap);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), &grid);
            if (kind == Masked) {
                EXPECT_EQ(grid.masked, QStringList{QStringLiteral("1,1:Точка22")});
                EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Линия"));
            } else {
                EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Точка22"));
            }
        }
}

// The masked line opened by Enter or the mouse starts empty; Esc and an
// empty line hand nothing on, and the cell keeps its text.
TEST(GridEditTest, MaskedLineHandsOnOnlyWhatWasTyped)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.maskedCol = 2;
    grid.SetItemText(2, 2, QStringLiteral("********"));
    grid.SetFocusCell(2, 2);
    auto* notes = RecordNotes(grid);
    QTest::keyClick(&grid, Qt::Key_Return);
    auto* line = qobject_cast<QLineEdit*>(grid.GetInPlaceControl());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line->text(), QString());
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClicks(&grid, QStringLiteral("ab"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(grid.masked.isEmpty());
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("********"));
    EXPECT_FALSE(grid.GetModified());
    EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_BEGINLABELEDIT, 2, 2}, {GVN_ENDLABELEDIT, 2, 2},
                                                    {GVN_BEGINLABELEDIT, 2, 2}, {GVN_ENDLABELEDIT, 2, 2}}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, 2, 2));
    ASSERT_NE(grid.GetInPlaceControl(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x y"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid.masked, QStringList{QStringLiteral("2,2:x y")});
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("********"));
}

// Characters whose codes are those of navigation keys ("(" is the Down
// arrow's) are typed into the cell like any other, also as the first key.
TEST(GridEditTest, TypedCharactersWithNavigationKeyCodesAreTyped)
{
    for (const QString typed : {QStringLiteral("("), QStringLiteral("!"), QStringLiteral("&"), QStringLiteral("'")}) {
        EditGrid grid;
        ShowGrid(grid);
        grid.SetItemText(1, 1, QStringLiteral("ab"));
        grid.SetFocusCell(1, 1);
        SendKey(&grid, Qt::Key(typed.front().unicode()), Qt::NoModifier, typed);
        CInPlaceEdit* editor = Editor(grid);
        ASSERT_NE(editor, nullptr) << typed.toStdString();
        SendKey(editor, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        SendKey(editor, Qt::Key_Return);
        EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("ab") + typed + QStringLiteral("7"));
    }
}

// Tab in the grid's last cell carries the edit on in that cell with the
// caret after the text: "b" typed after it follows the "a" typed before,
// also when an earlier click left its point in another cell.
TEST(GridEditTest, TabInTheLastCellKeepsTheTypedOrder)
{
    for (const bool clickedBefore : {false, true}) {
        EditGrid grid;
        ShowGrid(grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        grid.SetItemText(2, 1, QStringLiteral("xyz"));
        if (clickedBefore) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, 2, 1));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, 2, 1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        grid.SetFocusCell(5, 3);
        grid.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        ASSERT_NE(Editor(grid), nullptr) << clickedBefore;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(grid.GetItemText(5, 3), QStringLiteral("ab")) << clickedBefore;
    }
}

// Tab from an edited cell carries the edit into a list cell with its text
// kept: no tab character takes the text's place.
TEST(GridEditTest, TabIntoAListCellKeepsItsText)
{
    EditGrid grid;
    ShowGrid(grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.GetItemList(5, 3) = QStringList{QStringLiteral("b"), QStringLiteral("c")};
    grid.SetItemState(5, 3, GVIS_DROPDOWNLIST);
    grid.SetItemText(5, 3, QStringLiteral("b"));
    grid.SetFocusCell(5, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(grid.GetInPlaceControl(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(5, 2), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(5, 3), QStringLiteral("b"));
}

// In a window with other fields, the keys after Enter go on to the grid.
TEST(GridEditTest, EnterGivesTheKeyboardBackToTheGrid)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* grid = new EditGrid;
    grid->setParent(&window);
    grid->setGeometry(0, 30, 400, 200);
    window.resize(400, 240);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    grid->SetFocusCell(1, 1);
    SendKey(grid, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    CInPlaceEdit* editor = Editor(*grid);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    SendKey(editor, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_NE(QApplication::focusWidget(), before);
}

TEST(GridEditTest, StartSelectBeginsWithAnEmptyEditor)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetStartSelect(true);
    grid.SetItemText(1, 1, QStringLiteral("old"));
    grid.SetFocusCell(1, 1);
    SendKey(&grid, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    ASSERT_NE(Editor(grid), nullptr);
    EXPECT_EQ(Editor(grid)->GetWindowText(), QStringLiteral("n"));
}

// Ctrl+arrows and the page keys carry the edit to the next cell with its
// text, as Tab does: walking a column leaves every value as it was.
TEST(GridEditTest, StartSelectKeepsTheTextOfCellsReachedByCtrlArrows)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetStartSelect(true);
    for (int row = 1; row < 6; ++row)
        grid.SetItemText(row, 1, QString::number(row * 10));
    grid.SetFocusCell(1, 1);
    SendKey(&grid, Qt::Key_Return);
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown}) {
        ASSERT_NE(Editor(grid), nullptr);
        SendKey(Editor(grid), key, Qt::ControlModifier);
    }
    ASSERT_NE(Editor(grid), nullptr);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(5, 1));
    EXPECT_EQ(Editor(grid)->GetWindowText(), QStringLiteral("50"));
    SendKey(Editor(grid), Qt::Key_Return);
    for (int row = 1; row < 6; ++row) {
        EXPECT_EQ(grid.GetItemText(row, 1), QString::number(row * 10)) << row;
        EXPECT_FALSE(grid.GetModified(row, 1)) << row;
    }
}

TEST(GridEditTest, EscapeRestoresTheTextAndMarksNothing)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemText(2, 2, QStringLiteral("keep"));
    grid.SetFocusCell(2, 2);
    auto* notes = RecordNotes(grid);
    SendKey(&grid, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    ASSERT_NE(Editor(grid), nullptr);
    SendKey(Editor(grid), Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    SendKey(Editor(grid), Qt::Key_Escape);
    EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("keep"));
    EXPECT_FALSE(grid.GetModified(2, 2));
    EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_BEGINLABELEDIT, 2, 2}, {GVN_ENDLABELEDIT, 2, 2}}));
}

TEST(GridEditTest, ClosingWithCtrlDownEditsTheNextRow)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetFocusCell(1, 1);
    SendKey(&grid, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    ASSERT_NE(Editor(grid), nullptr);
    SendKey(Editor(grid), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("a"));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));
    ASSERT_NE(Editor(grid), nullptr);
    SendKey(Editor(grid), Qt::Key_Return);
}

// Ctrl+Space asks for the list on the release of Space, also when Ctrl
// went up first; a plain Space released after it asks nothing more.
TEST(GridEditTest, CtrlSpaceAsksForTheSelectionListWithTrimmedText)
{
    for (const bool ctrlUpFirst : {false, true}) {
        EditGrid grid;
        ShowGrid(grid);
        grid.SetFocusCell(1, 1);
        SendKey(&grid, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
        CInPlaceEdit* editor = Editor(grid);
        ASSERT_NE(editor, nullptr);
        SendKey(editor, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        SendKey(editor, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, ctrlUpFirst ? Qt::NoModifier : Qt::ControlModifier,
                          QStringLiteral(" "));
        QApplication::sendEvent(editor, &release);
        EXPECT_EQ(grid.selectList, QStringList{QStringLiteral("A1")}) << ctrlUpFirst;
        EXPECT_EQ(Editor(grid), editor);   // still editing
        EXPECT_EQ(editor->GetWindowText(), QStringLiteral("A1"));
        SendKey(editor, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_EQ(grid.selectList.size(), 1) << ctrlUpFirst;
        SendKey(editor, Qt::Key_Return);
    }
}

TEST(GridEditTest, ListCellShowsItsItemsSorted)
{
    EditGrid grid;
    EditListCell(grid);
    auto* list = qobject_cast<CInPlaceList*>(grid.GetInPlaceControl());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Items(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(list->currentText(), QStringLiteral("b"));
    list->setCurrentIndex(2);
    list->EndEdit();
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("c"));
}

TEST(GridEditTest, MultiLineEditorGrowsAndTellsTheGrid)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetMultiLine(true);
    const int height = grid.GetRowHeight(1);
    grid.SetFocusCell(1, 1);
    SendKey(&grid, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
    CInPlaceEdit* editor = Editor(grid);
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 12; ++i)
        SendKey(editor, Qt::Key_W, Qt::NoModifier, i % 4 == 3 ? QStringLiteral(" ") : QStringLiteral("w"));
    EXPECT_GT(grid.GetRowHeight(1), height);
    SendKey(editor, Qt::Key_Return);
}

TEST(GridMouseTest, CtrlClickExtendsAndShiftClickSelectsABlock)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.OnLButtonDown(CellCentre(grid, 1, 1));
    grid.OnLButtonUp(CellCentre(grid, 1, 1));
    EXPECT_EQ(grid.GetSelectedCount(), 1);
    grid.OnLButtonDown(CellCentre(grid, 3, 2), Qt::ControlModifier);
    grid.OnLButtonUp(CellCentre(grid, 3, 2));
    EXPECT_EQ(grid.GetSelectedCount(), 2);
    EXPECT_TRUE(grid.GetItemState(1, 1) & GVIS_SELECTED);
    EXPECT_TRUE(grid.GetItemState(3, 2) & GVIS_SELECTED);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 2));
    grid.OnLButtonDown(CellCentre(grid, 4, 3), Qt::ShiftModifier);
    grid.OnLButtonUp(CellCentre(grid, 4, 3));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(3, 2, 4, 3));
    EXPECT_EQ(grid.GetSelectedCount(), 4);
}

TEST(GridMouseTest, CornerSelectsAllAndClickOnFocusCellEdits)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.OnLButtonDown(CellCentre(grid, 0, 0));
    grid.OnLButtonUp(CellCentre(grid, 0, 0));
    EXPECT_EQ(grid.GetSelectedCount(), 5 * 3);
    grid.SetFocusCell(2, 2);
    grid.OnLButtonDown(CellCentre(grid, 2, 2));
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_PREPARE_EDIT);
    grid.OnLButtonUp(CellCentre(grid, 2, 2));
    ASSERT_NE(Editor(grid), nullptr);
    SendKey(Editor(grid), Qt::Key_Return);
}

// A click on no cell (the empty space below the rows) leaves the grid as it
// is: an open editor stays open with its text, and the cell keeps its old one.
TEST(GridMouseTest, ClickBelowTheRowsKeepsTheEditorOpen)
{
    EditGrid grid;
    ShowGrid(grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.SetItemText(3, 1, QStringLiteral("70"));
    grid.SetFocusCell(3, 1);
    for (int pass = 0; pass < 2; ++pass) {
        SendKey(&grid, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        CInPlaceEdit* editor = Editor(grid);
        ASSERT_NE(editor, nullptr) << pass;
        const QPoint below(CellCentre(grid, 1, 1).x(), grid.viewport()->height() - 5);
        ASSERT_FALSE(grid.IsValid(grid.GetCellFromPt(below, true)));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, below);
        EXPECT_EQ(grid.GetInPlaceControl(), editor) << pass;
        EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("70")) << pass;
        SendKey(editor, Qt::Key_Escape);
        EXPECT_EQ(grid.GetInPlaceControl(), nullptr) << pass;
    }
}

// A person's double click: press, release, double click, release, with the
// pointer resting on the divider between column 1 and column 2.
// While a divider is dragged a bar follows the pointer over the cells (a
// column's over the grid's height, a row's over its width) and goes at the
// release.
TEST(GridMouseTest, DraggedDividerShowsABarAtThePointer)
{
    EditGrid grid;
    ShowGrid(grid);
    const QImage before = grid.viewport()->grab().toImage();
    for (const bool column : {true, false}) {
        QPoint divider;
        ASSERT_TRUE(grid.GetCellOrigin(column ? 0 : 2, column ? 2 : 0, &divider));
        if (column)
            divider += QPoint(0, 5);
        else
            divider += QPoint(5, 0);
        QTest::mouseMove(grid.viewport(), divider);
        QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, divider);
        ASSERT_EQ(grid.GetMouseMode(), column ? CGridCtrl::MOUSE_SIZING_COL : CGridCtrl::MOUSE_SIZING_ROW);
        const QPoint to = column ? QPoint(divider.x() + 30, 100) : QPoint(200, divider.y() + 30);
        QMouseEvent move(QEvent::MouseMove, to, grid.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        const QImage during = grid.viewport()->grab().toImage();
        // Far along the bar, in a cell of the other columns or rows.
        const QPoint far = column ? QPoint(to.x(), 120) : QPoint(300, to.y());
        EXPECT_NE(during.pixel(far), before.pixel(far)) << column;
        EXPECT_EQ(during.pixel(far + (column ? QPoint(20, 0) : QPoint(0, 8))),
                  before.pixel(far + (column ? QPoint(20, 0) : QPoint(0, 8)))) << column;
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, divider);
        const QImage after = grid.viewport()->grab().toImage();
        EXPECT_EQ(after.pixel(far), before.pixel(far)) << column;
    }
}

TEST(GridMouseTest, DoubleClickOnAColumnDividerFitsTheColumn)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemText(2, 1, QStringLiteral("a text much wider than its eighty-pixel column"));
    QPoint divider;
    ASSERT_TRUE(grid.GetCellOrigin(0, 2, &divider));
    QTest::mouseMove(grid.viewport(), divider);
    ASSERT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_OVER_COL_DIVIDE);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    EXPECT_EQ(grid.GetColumnWidth(1), grid.GetCellExtent(2, 1).width());
    EXPECT_GT(grid.GetColumnWidth(1), 80);
}

// A grid whose owner answers the first click with a message box, as a
// data-bound grid does when the record it leaves cannot be posted.
class AskingGrid : public EditGrid
{
public:
    void BeforeSetFocusCell(int, int) override
    {
        if (std::exchange(asked, true))
            return;
        QDialog box;
        box.setModal(true);
        QTimer::singleShot(0, &box, [this, &box] {
            // The button goes up while the box has the mouse.
            QTest::mouseRelease(window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            box.accept();
        });
        box.exec();
    }
    bool asked = false;
};

// The button that went up over a message box ends the drag: a pointer
// resting below the grid then moves the focus no further.
TEST(GridMouseTest, AutoScrollEndsWhenTheButtonWentUpElsewhere)
{
    AskingGrid grid;
    for (int i = 0; i < 24; ++i)
        grid.InsertRow(QString());
    ShowGrid(grid, 400, 120);
    QWindow* window = grid.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier,
                      grid.viewport()->mapTo(grid.window(), CellCentre(grid, 2, 1)));
    ASSERT_TRUE(grid.asked);
    const CCellID focus = grid.GetFocusCell();
    QCursor::setPos(grid.viewport()->mapToGlobal(QPoint(100, 400)));
    QTest::qWait(150);
    EXPECT_EQ(grid.GetFocusCell(), focus);
}

TEST(GridMouseTest, ClickNotificationsOnlyWhenAsked)
{
    for (bool on : {false, true}) {
        EditGrid grid;
        ShowGrid(grid);
        grid.SetMouseClickNotify(on);
        auto* notes = RecordNotes(grid);
        grid.OnLButtonDown(CellCentre(grid, 2, 3));
        grid.OnLButtonUp(CellCentre(grid, 2, 3));
        grid.OnRButtonUp(CellCentre(grid, 2, 3));
        const std::vector<Note> expected = on ? std::vector<Note>{{GVN_LCLICK, 2, 3}, {GVN_RCLICK, 2, 3}}
                                              : std::vector<Note>{};
        EXPECT_EQ(EditNotes(*notes), expected) << on;
    }
}

TEST(TitleTipTest, ShownOnlyForCutOffText)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemText(1, 1, QStringLiteral("short"));
    grid.SetItemText(2, 1, QStringLiteral("a text much wider than its eighty-pixel column"));
    grid.OnMouseMove(CellCentre(grid, 1, 1), Qt::NoButton);
    EXPECT_FALSE(grid.GetTitleTip()->isVisible());
    grid.OnMouseMove(CellCentre(grid, 2, 1), Qt::NoButton);
    EXPECT_TRUE(grid.GetTitleTip()->isVisible());
    grid.OnMouseMove(CellCentre(grid, 4, 3), Qt::NoButton);
    EXPECT_FALSE(grid.GetTitleTip()->isVisible());
}

// The tip lies over the cell: the pointer reaches it as a person's does,
// through the window under it, and the grid still gets the click and the
// moves; a key or leaving the cell takes the tip away.
TEST(TitleTipTest, GivesWayToTheGridBeneath)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemText(2, 1, QStringLiteral("a text much wider than its eighty-pixel column"));
    CTitleTip* tip = grid.GetTitleTip();
    const auto hover = [&](int row, int col) { QTest::mouseMove(grid.viewport(), CellCentre(grid, row, col)); };
    hover(2, 1);
    ASSERT_TRUE(tip->isVisible());
    const QPoint global = grid.viewport()->mapToGlobal(CellCentre(grid, 2, 1));
    QWindow* under = QGuiApplication::topLevelAt(global);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(global));
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 1));

    hover(4, 3);
    hover(2, 1);
    ASSERT_TRUE(tip->isVisible());
    hover(2, 2);   // beneath the tip, out of the cell
    EXPECT_FALSE(tip->isVisible());

    hover(2, 1);
    ASSERT_TRUE(tip->isVisible());
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));

    // The wheel turned over the tip scrolls the grid.
    ShowGrid(grid, 400, 80);
    hover(4, 3);
    hover(2, 1);
    ASSERT_TRUE(tip->isVisible());
    const QPoint at = tip->mapFromGlobal(global);
    QWheelEvent wheel(at, QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(tip, &wheel);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
}

} // namespace

namespace {

TEST(GridEditTest, KillInPlaceEditEndsOnlyAnInPlaceEditor)
{
    EditGrid grid;
    ShowGrid(grid);
    QLineEdit other(&grid);
    other.setFocus();
    GridKillInPlaceEdit();
    grid.SetFocusCell(1, 1);
    SendKey(&grid, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    CInPlaceEdit* editor = Editor(grid);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    GridKillInPlaceEdit();
    EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("k"));
}

TEST(GridKeyboardTest, FocusAndModifiedMarks)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetFocusCell(2, 2);
    auto* notes = RecordNotes(grid);
    grid.SetFocusCell(2, 2);
    EXPECT_TRUE(notes->empty());
    grid.SetFocusCell(3, 2);
    EXPECT_EQ(*notes, (std::vector<Note>{{GVN_SELCHANGING, 2, 2}, {GVN_SELCHANGED, 3, 2}}));
    grid.SetModified(true, 1, 1);
    grid.SetModified(true, 2, 3);
    EXPECT_TRUE(grid.GetModified(2, 3));
    grid.SetModified(false, -1, -1);
    EXPECT_FALSE(grid.GetModified(1, 1));
    EXPECT_FALSE(grid.GetModified(2, 3));
}

TEST(GridScrollWheelTest, WheelLinesComeFromTheDesktopSettings)
{
    EXPECT_EQ(GetMouseScrollLines(), 3);   // unset
    kv::RegStore::WriteString(kv::RegHive::CurrentUser, QStringLiteral("Control Panel\\Desktop"),
                              QStringLiteral("WheelScrollLines"), QStringLiteral("-1"));
    EXPECT_EQ(GetMouseScrollLines(), -1);
    kv::RegStore::WriteString(kv::RegHive::CurrentUser, QStringLiteral("Control Panel\\Desktop"),
                              QStringLiteral("WheelScrollLines"), QStringLiteral("5"));
    EXPECT_EQ(GetMouseScrollLines(), 5);
    kv::RegStore::DeleteValue(kv::RegHive::CurrentUser, QStringLiteral("Control Panel\\Desktop"),
                              QStringLiteral("WheelScrollLines"));
}


// The list of a list cell opens with a click on its button, and the entry
// taken in it is what Enter stores.
TEST(GridEditTest, ListCellOpensItsListFromItsButton)
{
    EditGrid grid;
    EditListCell(grid);
    QPointer<CInPlaceList> list = qobject_cast<CInPlaceList*>(grid.GetInPlaceControl());
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(list->width() - 5, list->height() / 2));
    ASSERT_EQ(grid.GetInPlaceControl(), list.data());
    EXPECT_TRUE(list->view()->isVisible());
    // "c", two entries below "b", taken with Enter in the list.
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    ASSERT_FALSE(list.isNull());
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(list->currentText(), QStringLiteral("c"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.GetInPlaceControl(), nullptr);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("c"));
}

} // namespace

// Keys a person presses on the grid itself, with no editor open, each twice.
TEST(GridKeyboardTest, EscapeOnTheGridOpensNothingAndMovesNothing)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetFocusCell(2, 2);
    auto* notes = RecordNotes(grid);
    for (int pass = 0; pass < 2; ++pass) {
        QTest::keyClick(&grid, Qt::Key_Escape);
        EXPECT_EQ(grid.GetInPlaceControl(), nullptr) << pass;
        EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2)) << pass;
        EXPECT_TRUE(EditNotes(*notes).empty()) << pass;
    }
}

TEST(GridKeyboardTest, UpReachesTheHeadingOnlyWhenTheArrowsMayStopThere)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetFocusCell(1, 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 2));
    grid.SetFixedRowCount(0, true);    // the arrow stop goes back to row 0
    grid.SetFixedRowCount(1, false);   // and stays there
    grid.SetFocusCell(2, 2);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(0, 2));
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(0, 2));
}

// Backspace opens the editor on the cell's text with its last letter gone.
TEST(GridEditTest, BackspaceStartsTheEditWithoutTheLastLetter)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.SetItemText(2, 2, QStringLiteral("abc"));
    for (bool startSelect : {false, true}) {
        grid.SetStartSelect(startSelect);
        grid.SetFocusCell(2, 2);
        QTest::keyClick(&grid, Qt::Key_Backspace);
        ASSERT_NE(Editor(grid), nullptr) << startSelect;
        EXPECT_EQ(Editor(grid)->toPlainText(), QStringLiteral("ab")) << startSelect;
        QTest::keyClick(Editor(grid), Qt::Key_Escape);
        EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("abc")) << startSelect;
    }
}

TEST(GridMouseTest, RowHeadingSelectsTheRowAndFocusesItsFirstCell)
{
    EditGrid grid;
    ShowGrid(grid);
    for (int pass = 0; pass < 2; ++pass) {
        grid.SetFocusCell(1, 3);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, 3, 0));
        EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(3, 1, 3, 3)) << pass;
        EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1)) << pass;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(grid, 5, 0));
        EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(3, 1, 5, 3)) << pass;
    }
}

TEST(GridMouseTest, ShiftClickInASingleRowListSelectsOnlyTheClickedRow)
{
    EditGrid grid;
    grid.SetListMode(true);
    grid.SetSingleRowSelection(true);
    ShowGrid(grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, 1, 2));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(1, 1, 1, 3));
    for (int row : {4, 2}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, CellCentre(grid, row, 2));
        EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(row, 1, row, 3)) << row;
    }
}

// A list cell holding a text that is none of its items shows that text in the
// edit field; Enter leaves it as it was, the second time too.
TEST(GridEditTest, ListCellKeepsATextThatIsNotAnItem)
{
    EditGrid grid;
    ShowGrid(grid);
    grid.GetItemList(1, 1) = QStringList{QStringLiteral("b"), QStringLiteral("a")};
    grid.SetItemState(1, 1, GVIS_DROPDOWNLIST);
    grid.SetItemText(1, 1, QStringLiteral("other"));
    grid.SetFocusCell(1, 1);
    for (int pass = 0; pass < 2; ++pass) {
        QTest::keyClick(&grid, Qt::Key_Return);
        auto* list = qobject_cast<CInPlaceList*>(grid.GetInPlaceControl());
        ASSERT_NE(list, nullptr) << pass;
        EXPECT_EQ(list->currentText(), QStringLiteral("other")) << pass;
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(grid.GetInPlaceControl(), nullptr) << pass;
        EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("other")) << pass;
        EXPECT_FALSE(grid.GetModified(1, 1)) << pass;
    }
}
