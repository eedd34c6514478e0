#include "vuredaruzaz/ui/dlggridbase.h"

#include "platform/messages.h"
#include "settings/auxtables.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Texts : CICDataSetOneString
{
    explicit Texts(const QStringList& texts)
    {
        for (const QString& text : texts) {
            Append();
            GetField(0)->SetAsString(text);
            Post();
        }
        First();
    }
};

// The dialog shown and active, its first row clicked; its grid.
CICDbGrid* ShownOnTheFirstRow(vuredaruzaz::CDlgGrid& dialog, CICDataSet& table)
{
    dialog.SetDataSet(&table);
    dialog.show();
    if (!QTest::qWaitForWindowActive(&dialog))
        return nullptr;
    CICDbGrid* grid = dialog.Grid();
    grid->setFocus();
    QRect first;
    if (!grid->GetCellRect(1, 1, &first))
        return nullptr;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    return grid;
}

TEST(DlgGridBaseTest, EnterClosesOnlyWhenAskedButOkAlways)
{
    Texts table({"a", "b"});
    CICDlgGrid dialog;
    dialog.SetDataSet(&table);
    dialog.Initialise();
    EXPECT_FALSE(dialog.m_bCloseOnEnter);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 0);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));

    vuredaruzaz::CDlgGrid closing;
    closing.SetDataSet(&table);
    closing.Initialise();
    closing.OnOK();
    EXPECT_EQ(closing.result(), int(QDialog::Accepted));
}

// Keys pressed on the grid: Esc cancels every grid dialog; Enter ends
// only one that closes on Enter, as its OK button does, and is the grid's
// own otherwise.
TEST(DlgGridBaseTest, EscapeAndEnterOnTheGrid)
{
    Texts table({"a", "b"});
    struct Case { bool closeOnEnter; int key; bool closes; int result; };
    const Case cases[] = {
        {true, Qt::Key_Escape, true, QDialog::Rejected},
        {false, Qt::Key_Escape, true, QDialog::Rejected},
        {true, Qt::Key_Return, true, QDialog::Accepted},
        {false, Qt::Key_Return, false, -1},
    };
    for (const Case& c : cases) {
        vuredaruzaz::CDlgGrid dialog;
        dialog.SetDataSet(&table);
        dialog.m_bCloseOnEnter = c.closeOnEnter;
        dialog.setResult(-1);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.Grid()->setFocus();
        QTest::keyClick(dialog.Grid(), Qt::Key(c.key));
        EXPECT_EQ(!dialog.isVisible(), c.closes) << c.closeOnEnter << " " << c.key;
        EXPECT_EQ(dialog.result(), c.result) << c.closeOnEnter << " " << c.key;
    }
}

// A cell being edited when the dialog is cancelled (Отмена clicked, the
// window closed) keeps its text out of the record; Esc in the cell ends the
// edit with the old text, also where typing starts over the selected text;
// OK ends the edit into the record.
TEST(DlgGridBaseTest, OnlyOkEndsTheCellBeingEditedIntoTheRecord)
{
    enum Close { CancelButton, WindowClose, EscInTheCell, Ok };
    const struct
    {
        Close close;
        bool startSelect;
        const char* kept;
    } cases[] = {
        {CancelButton, false, "a"}, {WindowClose, false, "a"}, {EscInTheCell, true, "a"},
        {EscInTheCell, false, "a"}, {CancelButton, true, "a"},  {Ok, false, "axy"},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(int(c.close)) + " " + std::to_string(int(c.startSelect));
        Texts table({"a", "b"});
        CICDlgGrid dialog;
        dialog.SetDataSet(&table);
        dialog.m_bGridStartSelect = c.startSelect;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        CICDbGrid* grid = dialog.Grid();
        grid->setFocus();
        grid->SetFocusCell(1, 1);
        QTest::keyClick(grid, Qt::Key_X, Qt::NoModifier);
        QWidget* editor = grid->GetInPlaceControl();
        ASSERT_NE(editor, nullptr) << what;
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("y"));
        if (c.close == CancelButton)
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        else if (c.close == WindowClose)
            dialog.close();
        else if (c.close == EscInTheCell)
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(table.GetField(0)->GetAsString(table.GetRecordPtr(0)), QString::fromLatin1(c.kept)) << what;
        EXPECT_EQ(grid->GetInPlaceControl(), nullptr) << what;
        if (c.close == EscInTheCell) {
            EXPECT_TRUE(dialog.isVisible()) << what;
            EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("a")) << what;
        }
    }
}

// The table's keys pressed in a cell being edited are the dialog's
// commands, not the cell editor's own keys (select all, redo, undo): one
// that acts ends the edit into its row first, one that cannot act (no step
// to undo) leaves the typing going on. A grid outside a grid dialog leaves
// them to its editor.
TEST(DlgGridBaseTest, TableKeysInTheCellBeingEditedRunTheirCommands)
{
    const struct
    {
        Qt::Key key;
        bool inDialog;
        bool typingGoesOn;
        QStringList rows;
    } cases[] = {
        {Qt::Key_Y, true, false, {"b", "c"}},
        {Qt::Key_A, true, false, {"axy", "b", "c", ""}},
        {Qt::Key_Z, true, true, {"axyz", "b", "c"}},
        {Qt::Key_A, false, true, {"z", "b", "c"}},
    };
    for (const auto& c : cases) {
        const std::string what = QKeySequence(Qt::CTRL | c.key).toString().toStdString() + " " + std::to_string(c.inDialog);
        Texts table({"a", "b", "c"});
        table.EnableRollback(0);
        CICDlgGrid dialog;
        QWidget plain;
        CICDbGrid* grid = nullptr;
        if (c.inDialog) {
            dialog.SetDataSet(&table);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            grid = dialog.Grid();
        } else {
            grid = new CICDbGrid(&plain);
            grid->SetDataSet(&table);
            plain.resize(300, 200);
            plain.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
        }
        grid->setFocus();
        grid->SetFocusCell(1, 1);
        QTest::keyClick(grid, Qt::Key_X);
        QWidget* editor = grid->GetInPlaceControl();
        ASSERT_NE(editor, nullptr) << what;
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("y"));
        QTest::keyClick(editor, c.key, Qt::ControlModifier);
        if (c.typingGoesOn) {
            ASSERT_EQ(grid->GetInPlaceControl(), editor) << what;
            QTest::keyClicks(editor, QStringLiteral("z"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QApplication::processEvents();
        EXPECT_EQ(grid->GetInPlaceControl(), nullptr) << what;
        QStringList rows;
        for (int r = 0; r < table.GetNumRecords(); ++r)
            rows << table.GetField(0)->GetAsString(table.GetRecordPtr(r));
        EXPECT_EQ(rows, c.rows) << what;
    }
}

TEST(DlgGridBaseTest, CommandsRunOnTheDataSetAndTheLastRecordStays)
{
    Texts table({"a"});
    vuredaruzaz::CDlgGrid dialog;
    dialog.SetDataSet(&table);
    dialog.m_nExtraButtons = 2;
    dialog.m_strButton1 = QStringLiteral("Один");
    dialog.Initialise();
    EXPECT_FALSE(dialog.ExtraButton(0)->isHidden());
    EXPECT_FALSE(dialog.ExtraButton(1)->isHidden());
    EXPECT_TRUE(dialog.ExtraButton(2)->isHidden());
    EXPECT_EQ(dialog.ExtraButton(0)->text(), QStringLiteral("Один"));
    EXPECT_FALSE(dialog.OnCommand(GridCmd::Delete));
    EXPECT_EQ(table.GetNumRecords(), 1);
    EXPECT_TRUE(dialog.OnCommand(GridCmd::Append));
    EXPECT_EQ(table.GetNumRecords(), 2);
    EXPECT_EQ(table.GetCurRecord(), 1);
}

TEST(DlgGridBaseTest, HistoryDoesNotRepeatAnEntryInAnotherCase)
{
    const QString value = QStringLiteral("TestGridEditHistory");
    GridEdit::WriteHistory(value, {QStringLiteral("ABC")});
    CICDlgGridEdit dialog(GridEdit::ModeName, value, 0);
    dialog.Initialise();
    EXPECT_EQ(dialog.ExtraButton(0)->text(), QStringLiteral("Удалить"));
    ASSERT_EQ(dialog.GetDataSet()->GetNumRecords(), 1);
    dialog.LocateEdit()->setText(QStringLiteral("abc"));
    dialog.accept();
    EXPECT_EQ(dialog.m_strResult, QStringLiteral("abc"));
    EXPECT_EQ(GridEdit::ReadHistory(value), QStringList {"ABC"});

    CICDlgGridEdit second(GridEdit::ModeName, value, 0);
    second.Initialise();
    second.LocateEdit()->setText(QStringLiteral("new name"));
    second.accept();
    EXPECT_EQ(second.m_strResult, QStringLiteral("new_name"));
    EXPECT_EQ(GridEdit::ReadHistory(value), (QStringList {"ABC", "new_name"}));
    // "Удалить" needs two records.
    CICDlgGridEdit third(GridEdit::ModeName, value, 0);
    third.Initialise();
    third.OnExtraButton1();
    EXPECT_EQ(third.GetDataSet()->GetNumRecords(), 1);
    third.OnExtraButton1();
    EXPECT_EQ(third.GetDataSet()->GetNumRecords(), 1);
}

TEST(DlgGridBaseTest, OneStringStartsWithTheFirstRecord)
{
    Texts table({"first", "second"});
    CICDlgGridOneString dialog;
    dialog.SetDataSet(&table);
    dialog.Initialise();
    EXPECT_EQ(dialog.LocateEdit()->text(), QStringLiteral("first"));
    dialog.LocateEdit()->setText(QStringLiteral("typed"));
    dialog.accept();
    EXPECT_EQ(dialog.m_strResult, QStringLiteral("typed"));
}

// Marking a block (F6, F8) leaves the focus where it is; F12 pastes the
// copied block at the current row and the focus stays on the first pasted
// row, in view, so that F12 again pastes there.
TEST(DlgGridBaseTest, PastedBlockKeepsTheFocusOnItsFirstRow)
{
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts << QStringLiteral("r%1").arg(i);
    Texts table(texts);
    vuredaruzaz::CDlgGrid dialog;
    CICDbGrid* grid = ShownOnTheFirstRow(dialog, table);
    ASSERT_NE(grid, nullptr);
    const auto key = [grid](int k) { QTest::keyClick(grid, Qt::Key(k)); };
    const auto down = [&](int rows) {
        for (int i = 0; i < rows; ++i)
            key(Qt::Key_Down);
    };
    key(Qt::Key_Down);
    key(Qt::Key_F6);
    key(Qt::Key_Down);
    key(Qt::Key_F8);
    EXPECT_EQ(table.GetCurRecord(), 2);   // marking keeps the row
    EXPECT_EQ(grid->GetFocusCell().row, 3);
    key(Qt::Key_F11);   // rows r1 and r2 copied
    down(28);
    const int at = table.GetCurRecord();
    ASSERT_EQ(table.GetField(0)->GetAsString(table.GetRecordPtr(at)), QStringLiteral("r30"));
    for (int paste = 1; paste <= 2; ++paste) {
        SCOPED_TRACE(paste);
        key(Qt::Key_F12);
        ASSERT_EQ(table.GetNumRecords(), 40 + 2 * paste);
        EXPECT_EQ(table.GetField(0)->GetAsString(table.GetRecordPtr(at)), QStringLiteral("r1"));
        EXPECT_EQ(table.GetField(0)->GetAsString(table.GetRecordPtr(at + 2 * paste)), QStringLiteral("r30"));
        EXPECT_EQ(table.GetCurRecord(), at);
        EXPECT_EQ(grid->GetFocusCell().row, at + 1);
        QRect cell;
        EXPECT_TRUE(grid->GetCellRect(at + 1, 1, &cell) && cell.bottom() < grid->viewport()->height());
    }
}

// F6 and F8 paint the block's data cells in the block colour, and the
// block cleared by F11 takes the colour away; twice in a row.
TEST(DlgGridBaseTest, MarkedBlockIsColouredUntilItIsCleared)
{
    Texts table({"r0", "r1", "r2", "r3"});
    vuredaruzaz::CDlgGrid dialog;
    CICDbGrid* grid = ShownOnTheFirstRow(dialog, table);
    ASSERT_NE(grid, nullptr);
    const auto key = [grid](int k) { QTest::keyClick(grid, Qt::Key(k)); };
    const CICParamsCommon* params = GetAppParams();
    const COLORREF block = params != nullptr ? params->m_crBlockColour : 0;
    const auto colours = [grid] {
        std::vector<COLORREF> all;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            all.push_back(grid->GetItemBkColour(row, 1));
        return all;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        key(Qt::Key_Home);
        key(Qt::Key_Down);
        key(Qt::Key_F6);
        key(Qt::Key_Down);
        key(Qt::Key_F8);
        EXPECT_EQ(colours(), (std::vector<COLORREF>{CLR_NONE_SET, block, block, CLR_NONE_SET}));
        key(Qt::Key_F11);
        EXPECT_EQ(colours(), std::vector<COLORREF>(4, CLR_NONE_SET));
    }
}

// A pasted block is one command: Ctrl+Z takes all its rows back at once
// and redo brings them all again, twice in a row.
TEST(DlgGridBaseTest, PastedBlockIsTakenBackAsAWhole)
{
    Texts table({"r0", "r1", "r2", "r3"});
    table.EnableRollback(0);
    vuredaruzaz::CDlgGrid dialog;
    CICDbGrid* grid = ShownOnTheFirstRow(dialog, table);
    ASSERT_NE(grid, nullptr);
    const auto key = [grid](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(grid, Qt::Key(k), modifiers);
    };
    const auto texts = [&table] {
        QStringList all;
        for (int r = 0; r < table.GetNumRecords(); ++r)
            all << table.GetField(0)->GetAsString(table.GetRecordPtr(r));
        return all;
    };
    key(Qt::Key_F6);
    key(Qt::Key_Down);
    key(Qt::Key_F8);
    key(Qt::Key_F11);
    key(Qt::Key_Down);
    key(Qt::Key_F12);
    const QStringList pasted = texts();
    ASSERT_EQ(pasted, (QStringList{"r0", "r1", "r0", "r1", "r2", "r3"}));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(texts(), (QStringList{"r0", "r1", "r2", "r3"}));
        key(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(texts(), pasted);
    }
}

} // namespace
