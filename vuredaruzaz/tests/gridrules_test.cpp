/*
 * Checks the rules behind a grid without any window: row commands, locating by prefix, height,
 * edited text with its history, and sorting. Commands act on the table's current record, so the
 * tests place it before each Run. Copied rows sit in a clipboard shared by all tables, while the
 * marked block belongs to one table. IsEnabled and Run are checked side by side, because Run may
 * still refuse a command that is enabled.
 */
#include "vuredaruzaz/gridrules.h"

#include "settings/auxfilters.h"
#include "settings/auxtables.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

namespace {

// A one-column table of texts.
struct Table : CICDataSetOneString
{
    explicit Table(const QStringList& texts)
    {
        for (const QString& text : texts) {
            Append();
            GetField(0)->SetAsString(text);
            Post();
        }
        First();
    }
    // Walks the stored rows by their real numbers, so it gives the table's own order and not a
    // sorted or filtered one.
    QStringList Texts() const
    {
        QStringList list;
        for (int row = 0; row < GetNumRecords(); ++row)
            list << GetField(0)->GetAsString(GetRecordPtr(row));
        return list;
    }
};

// A table that refuses to edit its first row.
struct LockedFirstRow : Table
{
    using Table::Table;
    // The lock goes with the position, not with the text: whatever row stands at 0 cannot be
    // edited.
    int CanEditRecord(int row) override { return row != 0; }
};

TEST(GridCommandsTest, DeleteIsRefusedOnTheLastRecord)
{
    Table table({"a", "b"});
    CICGridCommands commands(&table);
    EXPECT_TRUE(commands.Run(GridCmd::Delete));
    EXPECT_EQ(table.Texts(), QStringList {"b"});
    // Enabled (the hook allows it) but the last record stays.
    EXPECT_TRUE(commands.IsEnabled(GridCmd::Delete));
    // Run makes its own check and reports the refusal, so its result has to be looked at even
    // after IsEnabled.
    EXPECT_FALSE(commands.Run(GridCmd::Delete));
    EXPECT_EQ(table.Texts(), QStringList {"b"});
}

TEST(GridCommandsTest, MovingFollowsTheRowsAndIsOffUnderAFilter)
{
    LockedFirstRow table({"a", "b", "c"});
    CICGridCommands commands(&table);
    table.GotoRecord(1);
    EXPECT_TRUE(commands.IsEnabled(GridCmd::MoveDown));
    EXPECT_FALSE(commands.IsEnabled(GridCmd::MoveUp));   // the row above is locked
    // Swaps the current row with the next one: b and c change places, and a stays.
    EXPECT_TRUE(commands.Run(GridCmd::MoveDown));
    EXPECT_EQ(table.Texts(), (QStringList {"a", "c", "b"}));
    table.GotoRecord(2);
    EXPECT_FALSE(commands.IsEnabled(GridCmd::MoveDown));   // already last
    EXPECT_TRUE(commands.IsEnabled(GridCmd::MoveUp));

    auto* filter = new CICGridSortFilter;
    table.AddFilter(filter);
    table.SetFilter(filter);
    // Row 1 of three could move down at the start of this test, so it is the filter alone that
    // turns the command off.
    table.GotoRecord(1);
    EXPECT_FALSE(commands.IsEnabled(GridCmd::MoveDown));
    EXPECT_FALSE(commands.IsEnabled(GridCmd::MoveUp));
    EXPECT_FALSE(commands.Run(GridCmd::MoveDown));
}

TEST(GridCommandsTest, CommentBlockTogglesAndCopiesAreClassChecked)
{
    Table table({"a", "b", "c", "d"});
    CICGridCommands commands(&table);
    table.GotoRecord(1);
    // Each mark takes the current record, so the record is moved between the two: the block is
    // rows 1 to 2, both included.
    commands.Run(GridCmd::BlockStart);
    table.GotoRecord(2);
    commands.Run(GridCmd::BlockEnd);
    ASSERT_TRUE(commands.IsBlockValid());
    // Marking the block already copies it.
    ASSERT_NE(CICRowClipboard::Get(), nullptr);
    EXPECT_EQ(CICRowClipboard::Get()->GetNumRecords(), 2);

    EXPECT_TRUE(commands.Run(GridCmd::CommentBlock));
    EXPECT_TRUE(table.GetIsComment(1) && table.GetIsComment(2));
    // The command uses up the block, so the marks are set again before the next toggle.
    EXPECT_FALSE(commands.IsBlockValid());
    // A block of comment rows only becomes ordinary rows.
    commands.SetBlockStart(1);
    commands.SetBlockEnd(2);
    EXPECT_TRUE(commands.Run(GridCmd::CommentBlock));
    EXPECT_FALSE(table.GetIsComment(1) || table.GetIsComment(2));

    // Paste inserts the copy at the current row and marks it as the block.
    table.GotoRecord(0);
    // The clipboard still holds b and c from the marking. They go in before row 0, which pushes a
    // down to row 2.
    EXPECT_TRUE(commands.Run(GridCmd::PasteBlock));
    EXPECT_EQ(table.Texts(), (QStringList {"b", "c", "a", "b", "c", "d"}));
    EXPECT_EQ(table.GetCopyRowStart(), 0);
    EXPECT_EQ(table.GetCopyRowEnd(), 1);

    // Rows of another class are not pasted.
    CICDataSetAllVars other;
    other.CreateFields();
    CICGridCommands otherCommands(&other);
    // The clipboard holds rows of Table's class, and this table is of another, so both the state
    // and the command itself refuse.
    EXPECT_FALSE(otherCommands.IsEnabled(GridCmd::PasteBlock));
    EXPECT_FALSE(otherCommands.Run(GridCmd::PasteBlock));
    EXPECT_EQ(other.GetNumRecords(), 0);
    // The clipboard outlives the tables of this test; releasing it keeps its rows from reaching a
    // later one.
    CICRowClipboard::Release();
}

TEST(LocateTest, PrefixSearchWithAndWithoutCase)
{
    Table table({"Beta", "alpha", "ALPHABET", "gamma"});
    // Holds the text of the previous search between calls; an equal text is taken as already
    // looked for.
    QString last;
    // Without case the first in shown order wins.
    EXPECT_TRUE(LocateInDataSet(&table, table.GetField(0), QStringLiteral("AL"), true, last));
    // Both alpha and ALPHABET start with AL when case is ignored, and row 1 comes before row 2.
    EXPECT_EQ(table.GetCurRecord(), 1);
    // The same text again does not search.
    table.GotoRecord(3);
    EXPECT_FALSE(LocateInDataSet(&table, table.GetField(0), QStringLiteral("AL"), true, last));
    EXPECT_EQ(table.GetCurRecord(), 3);
    // Exactly: only the capital one.
    last.clear();
    // Without clearing last, the same AL would count as a repeat and nothing would be searched.
    EXPECT_TRUE(LocateInDataSet(&table, table.GetField(0), QStringLiteral("AL"), false, last));
    EXPECT_EQ(table.GetCurRecord(), 2);
    // No match leaves the current record.
    EXPECT_FALSE(LocateInDataSet(&table, table.GetField(0), QStringLiteral("zz"), true, last));
    EXPECT_EQ(table.GetCurRecord(), 2);
}

TEST(LocateTest, FilterModeNarrowsByTheTypedPrefix)
{
    Table table({"Beta", "alpha", "ALPHABET", "gamma"});
    auto* filter = new CICDataSetFieldSortFilterFixStr;
    // Names the column whose text is compared with the prefix.
    filter->m_pPrefixField = table.GetField(0);
    table.AddFilter(filter);
    table.SetFilter(filter);
    EXPECT_TRUE(ApplyLocateFilter(&table, QStringLiteral("al")));
    // The prefix is kept in capitals whatever was typed, and still matches alpha: 2 of the 4 rows
    // stay.
    EXPECT_EQ(filter->m_strPrefix, QStringLiteral("AL"));
    EXPECT_EQ(table.GetNumShowRecords(), 2);
    Table plain({"x"});
    // No filter is set on this table, so there is nothing to narrow and the call says so.
    EXPECT_FALSE(ApplyLocateFilter(&plain, QStringLiteral("x")));
}

TEST(GridSizingTest, HeightChangeFollowsRowsAndScreen)
{
    struct Case { bool rows, screen; int rowsHeight, grid, dialog, screenH, change; };
    // The short table gives 100 + 4 - 300 = -196. The upper limit is 96 % of the screen less the
    // dialog, 960 - 500 = 460, which cuts the 5000 case. A dialog of 990 would give -30, and that
    // becomes 0.
    const Case cases[] = {
        {true, false, 100, 300, 500, 1000, -196},   // a short table shrinks
        {true, false, 5000, 300, 500, 1000, 460},   // a long one stops at 96 %
        {false, true, 0, 300, 500, 1000, 460},
        {false, true, 0, 300, 990, 1000, 0},        // never shrinks to the screen
        {false, false, 5000, 300, 500, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridHeightChange(c.rows, c.screen, c.rowsHeight, c.grid, c.dialog, c.screenH), c.change);
}

TEST(GridEditTest, ModesAndHistoryWithoutCaseDuplicates)
{
    EXPECT_EQ(GridEdit::ApplyMode(QStringLiteral("2,50"), GridEdit::ModeNumber), QStringLiteral("2.50"));
    EXPECT_EQ(GridEdit::ApplyMode(QStringLiteral("a b c"), GridEdit::ModeName), QStringLiteral("a_b_c"));
    // Mode 2 changes neither the space nor the comma, unlike the two modes above.
    EXPECT_EQ(GridEdit::ApplyMode(QStringLiteral("a b,"), 2), QStringLiteral("a b,"));

    QStringList history {QStringLiteral("ABC")};
    // Equal to ABC apart from case, so it is dropped and the older spelling stays; abd is new and
    // goes to the end.
    GridEdit::AddToHistory(history, QStringLiteral("abc"));
    GridEdit::AddToHistory(history, QStringLiteral("abd"));
    EXPECT_EQ(history, (QStringList {"ABC", "abd"}));

    GridEdit::WriteHistory(QStringLiteral("TestHistory"), history);
    EXPECT_EQ(GridEdit::ReadHistory(QStringLiteral("TestHistory")), history);
    EXPECT_TRUE(GridEdit::ReadHistory(QStringLiteral("MissingHistory")).isEmpty());
}

TEST(GridSortFilterTest, OrdersByTheFirstFieldWithoutCase)
{
    Table table({"b", "C", "a"});
    auto* filter = new CICGridSortFilter;
    filter->SetIncrease(0);
    table.AddFilter(filter);
    table.SetFilter(filter);
    QStringList shown;
    // Shown positions have to be turned into stored rows first: 0, 1, 2 become rows 2, 0, 1.
    // Compared by character code, C would come before a and b.
    for (int i = 0; i < table.GetNumShowRecords(); ++i)
        shown << table.GetField(0)->GetAsString(table.GetRecordPtr(table.GetRecordRealNumber(i)));
    EXPECT_EQ(shown, (QStringList {"a", "b", "C"}));
}

} // namespace
