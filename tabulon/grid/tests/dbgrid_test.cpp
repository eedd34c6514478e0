// The grid bound to a data set.

#include "platform/messages.h"
#include "platform/profile.h"
#include "tabulon/dataset.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "tabulon/grid/tests/gridtestutil.h"

#include <QFontMetrics>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fields: 0 Id (int), 1 Hidden (int, invisible), 2 Name (text), 3 Code (text, read only).
class CGridTestSet : public CICDataSet
{
public:
    // The order of the AddField calls fixes the field numbers, and the tests count on it: with
    // Hidden left out, grid column 1 shows field 0, column 2 field 2 and column 3 field 3. A field
    // added before Name would shift the columns throughout the tests.
    CGridTestSet()
    {
        m_pId = static_cast<CICFieldInt*>(AddField(new CICFieldInt(this, QStringLiteral("Id"))));
        m_pId->SetDisplayLabel(QStringLiteral("Номер"));
        AddField(new CICFieldInt(this, QStringLiteral("Hidden")))->SetVisible(0);
        m_pName = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Name"))));
        m_pName->SetDisplayLabel(QStringLiteral("Имя"));
        m_pCode = static_cast<CICFieldVarChar*>(AddField(new CICFieldVarChar(this, QStringLiteral("Code"))));
        m_pCode->SetReadOnly(1);
    }
    // Appends one record and posts it, so the set is back in browse state on return. An empty code
    // leaves the Code field unset. Code is read only for the grid's user, yet SetAsString still
    // writes it from here.
    void AddRow(int id, const QString& name, const QString& code = QString())
    {
        Append();
        m_pId->SetAsInteger(id);
        m_pName->SetAsString(name);
        if (!code.isEmpty())
            m_pCode->SetAsString(code);
        Post();
    }
    // Both hooks only count, so a test can tell an edit that was posted from one that was
    // cancelled or never begun.
    void BeforeEdit() override { ++edits; }
    void BeforePost(eDSState) override { ++posts; }

    CICFieldInt* m_pId;
    CICFieldVarChar* m_pName;
    CICFieldVarChar* m_pCode;
    int edits = 0;
    int posts = 0;
};

// A data set with its grid already shown and bound, the starting point of most tests here. Record
// n of the set stands in grid row n + 1, as row 0 is the caption.
struct Bound
{
    // The set is declared before the grid so that the grid is destroyed first, while the set it is
    // bound to still exists.
    CGridTestSet ds;
    CICDbGrid grid;

    explicit Bound(int records = 3)
    {
        // Record 0 gets 1, "n1" and "c1", record 1 gets 2, "n2" and "c2", and so on; the tests
        // recognise a record by these values.
        for (int i = 0; i < records; ++i)
            ds.AddRow(i + 1, QStringLiteral("n%1").arg(i + 1), QStringLiteral("c%1").arg(i + 1));
        ShowGrid(grid, 500, 300);
        grid.SetDataSet(&ds);
        // The posts made by AddRow have been counted already; from zero, the counters tell only
        // what a test does itself.
        ds.edits = ds.posts = 0;
    }
};

// The centre of a cell as the mouse handlers and the viewport's events take it. The cell must lie
// in the grid: the result of GetCellRect is not checked.
QPoint CentreOf(const CGridCtrl& grid, int row, int col)
{
    QRect rect;
    grid.GetCellRect(row, col, &rect);
    return rect.center();
}

// Three records and the caption make four rows; three visible fields and the fixed column make
// four columns. Column 0 belongs to no field and answers 0xFFFFFFFF, which callers must test
// before they use the number as a field index.
TEST(DbGridTest, RowsAreShownRecordsPlusCaptionAndColumnsSkipHiddenFields)
{
    Bound b;
    EXPECT_EQ(b.grid.GetRowCount(), 4);
    EXPECT_EQ(b.grid.GetColumnCount(), 4);
    EXPECT_EQ(b.grid.GetFixedRowCount(), 1);
    EXPECT_EQ(b.grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(b.grid.GetColumnField(0), 0xFFFFFFFFu);
    EXPECT_EQ(b.grid.GetColumnField(2), 2u);
    EXPECT_EQ(b.grid.GetItemText(0, 1), QStringLiteral("Номер"));
    EXPECT_EQ(b.grid.GetItemText(0, 2), QStringLiteral("Имя"));
    EXPECT_EQ(b.grid.GetItemText(3, 2), QStringLiteral("n3"));
    EXPECT_TRUE(b.grid.GetItemState(3, 3) & GVIS_READONLY);
    EXPECT_FALSE(b.grid.GetItemState(3, 2) & GVIS_READONLY);
    // A cell of the fixed column is read only even in a row whose record can be edited.
    EXPECT_TRUE(b.grid.GetItemState(2, 0) & GVIS_READONLY);
    EXPECT_EQ(b.ds.GetNumControls(), 1);
    b.grid.SetDataSet(&b.ds);
    EXPECT_EQ(b.ds.GetNumControls(), 1);   // rebinding registers once
}

// The columns come from the fields, not from the records, so all four are there with no record to
// show.
TEST(DbGridTest, EmptyDataSetShowsOnlyTheCaptionRow)
{
    Bound b(0);
    EXPECT_EQ(b.grid.GetRowCount(), 1);
    EXPECT_EQ(b.grid.GetColumnCount(), 4);
}

// Three ways to a width: a character count (Id), a width in pixels (Name) and a width of 0 (Code).
TEST(DbGridTest, ColumnWidthsFromCharacterCountsAndDisplayWidths)
{
    CGridTestSet ds;
    ds.AddRow(1, QStringLiteral("a"));
    ds.m_pId->SetDisplayCharAmount(5);
    ds.m_pName->SetDisplayWidth(70, 0);
    ds.m_pCode->SetDisplayWidth(0, 0);
    CICDbGrid grid;
    ShowGrid(grid);
    grid.SetDataSet(&ds);
    const QFontMetrics fm(grid.GetGridFont());
    const int avg = fm.averageCharWidth();
    const int space = fm.horizontalAdvance(QLatin1Char(' '));
    // The division is done on integers for one character before multiplying by the count, so the
    // order matters. With an average width of 7 and a space of 4, a character takes 7 + 14 / 5 =
    // 9, and the column 5 * 9 + 2 * 4 = 53.
    const int expected = 5 * (avg + (2 * avg) / 5) + 2 * space;
    EXPECT_EQ(grid.GetColumnWidth(1), expected);
    EXPECT_EQ(grid.GetDefaultColumnWidth(1), expected);
    // The width worked out from the character count can be read back from the field too, not just
    // from the grid.
    EXPECT_EQ(ds.m_pId->GetDisplayWidth(), expected);
    EXPECT_EQ(grid.GetColumnWidth(2), 70);
    EXPECT_EQ(grid.GetDefaultColumnWidth(3), 0);
}

// Columns 2 and 3 have no display width of their own and share the spare room; column 1 has one
// and keeps it.
TEST(DbGridTest, FloatColumnsFillTheClientWidth)
{
    struct Case { int spare; int first; int second; };
    // An odd pixel goes to the first float column, whichever way the width changes. A spare of 5
    // is split 3 and 2, giving 103 and 102; a spare of -7 is split -4 and -3, giving 96 and 97.
    const Case cases[] = {{-7, 96, 97}, {5, 103, 102}, {0, 100, 100}};
    for (const Case& c : cases) {
        CGridTestSet ds;
        ds.AddRow(1, QStringLiteral("a"));
        ds.m_pId->SetDisplayWidth(60, 0);   // a fixed-width column
        CICDbGrid grid;
        ShowGrid(grid);
        grid.SetDataSet(&ds);
        grid.SetColumnWidth(2, 100);
        grid.SetColumnWidth(3, 100);
        // The total is taken once the widths are set, and the grid is then resized to differ from
        // it by exactly the spare. Measured earlier, it would not match the 100 pixel columns.
        const int total = grid.GetVirtualWidth();
        ShowGrid(grid, total + c.spare, 300);
        grid.ExpandFloatColumnsToFit();
        EXPECT_EQ(grid.GetColumnWidth(2), c.first) << c.spare;
        EXPECT_EQ(grid.GetColumnWidth(3), c.second) << c.spare;
        EXPECT_EQ(grid.GetColumnWidth(1), 60) << c.spare;
        EXPECT_EQ(grid.GetVirtualWidth(), total + c.spare) << c.spare;
    }
}

// The clicks build on one another: a second click on the same caption turns the direction round,
// while a click on another caption starts again at 1. The choice is stored in the profile under
// the data set's class name.
TEST(DbGridTest, CaptionClicksSortAndRememberTheDirection)
{
    Bound b;
    auto* filter = new CICDataSetFieldSortFilter;
    b.ds.AddFilter(filter);
    b.ds.SetFilter(filter);
    // The filter was set after Bound had bound the grid, so the set is bound once more with the
    // filter in place.
    b.grid.SetDataSet(&b.ds);
    const QString section = b.ds.GetRuntimeClass()->ClassName();
    struct Click { int col; QString field; int type; QString firstName; };
    // The fixed column's caption stores "-" in place of a field name, and the records are then in
    // their first order again. Reordering these entries changes the directions to expect.
    const Click clicks[] = {
        {2, QStringLiteral("Name"), 1, QStringLiteral("n1")},
        {2, QStringLiteral("Name"), -1, QStringLiteral("n3")},
        {2, QStringLiteral("Name"), 1, QStringLiteral("n1")},
        {1, QStringLiteral("Id"), 1, QStringLiteral("n1")},
        {0, QStringLiteral("-"), 1, QStringLiteral("n1")},
    };
    for (const Click& click : clicks) {
        const QPoint at = CentreOf(b.grid, 0, click.col);
        b.grid.OnLButtonDown(at);
        b.grid.OnLButtonUp(at);
        EXPECT_EQ(kv::GetProfileString(section, QStringLiteral("SortField")), click.field);
        // The default of 0 is neither direction, so an entry that was never written fails the
        // check.
        EXPECT_EQ(kv::GetProfileInt(section, QStringLiteral("SortType"), 0), click.type);
        EXPECT_EQ(b.grid.GetItemText(1, 2), click.firstName);
        EXPECT_EQ(b.grid.GetSelectedCount(), 0);
    }
}

// A caption click re-sorts around the record the user chose: it stays
// current and in sight, also when the button is held a while on the
// caption, and a caption that cannot sort moves nothing.
TEST(DbGridTest, CaptionClickKeepsTheChosenRecordCurrentAndShown)
{
    // Four runs: with and without a sort filter, each with a quick click and with the button held
    // for 150 ms.
    for (const bool sortable : {true, false})
        for (const int hold : {0, 150}) {
            SCOPED_TRACE(testing::Message() << "sortable " << sortable << ", held " << hold << " ms");
            Bound b(40);
            // Names now run from n99 in record 0 down to n60 in record 39, so an ascending sort
            // turns the records round. All have two digits, so their order as text is also their
            // order as numbers.
            for (int record = 0; record < 40; ++record) {
                b.ds.GotoRecord(record);
                b.ds.Edit();
                b.ds.m_pName->SetAsString(QStringLiteral("n%1").arg(99 - record));
                b.ds.Post();
            }
            if (sortable) {
                auto* filter = new CICDataSetFieldSortFilter;
                b.ds.AddFilter(filter);
                b.ds.SetFilter(filter);
            }
            b.grid.SetDataSet(&b.ds);
            QTest::mouseClick(b.grid.viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(b.grid, 4, 2));
            // Row 4 is record 3, whose name is 99 - 3, that is "n96".
            ASSERT_EQ(b.ds.GetCurRecord(), 3);
            const QPoint caption = CentreOf(b.grid, 0, 2);
            QTest::mousePress(b.grid.viewport(), Qt::LeftButton, Qt::NoModifier, caption);
            // The wait runs the event loop with the button still down, so timers due within it
            // fire before the release.
            QTest::qWait(hold);
            QTest::mouseRelease(b.grid.viewport(), Qt::LeftButton, Qt::NoModifier, caption);
            QApplication::processEvents();
            EXPECT_EQ(b.ds.GetCurRecord(), 3);
            const int row = b.grid.GetFocusCell().row;
            EXPECT_EQ(b.grid.GetItemText(row, 2), QStringLiteral("n96"));
            // Sorted, n60 stands in row 1, so n96 stands in row 96 - 60 + 1 = 37. Without a sort
            // filter the record stays in row 4. The record number is 3 in both cases, as sorting
            // changes the rows and not the records.
            EXPECT_EQ(row, sortable ? 37 : 4);
            EXPECT_TRUE(b.grid.IsCellFullVisible(row, 2));
            EXPECT_EQ(b.grid.GetSelectedCount(), 0);
        }
}

// Opening the editor puts the data set into edit state at once, before anything is typed. Ending
// with the same text must therefore cancel, or looking at a cell would post its record.
TEST(DbGridTest, ChangedEditIsPostedAndUnchangedEditCancelled)
{
    Bound b;
    b.grid.SetFocusCell(2, 2);
    ASSERT_EQ(b.ds.GetCurRecord(), 1);
    SendKey(&b.grid, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    auto* editor = qobject_cast<CInPlaceEdit*>(b.grid.GetInPlaceControl());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(b.ds.GetState(), dsEdit);
    SendKey(editor, Qt::Key_Return);
    EXPECT_EQ(b.ds.GetState(), dsBrowse);
    EXPECT_EQ(b.ds.posts, 0);
    EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(1)), QStringLiteral("n2"));

    // A typed character opens the editor with itself added to the cell's text, so "n2" becomes
    // "n2z" and the edit counts as changed.
    SendKey(&b.grid, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    // The first editor deleted itself when it ended, so the pointer has to be fetched anew.
    editor = qobject_cast<CInPlaceEdit*>(b.grid.GetInPlaceControl());
    ASSERT_NE(editor, nullptr);
    SendKey(editor, Qt::Key_Return);
    EXPECT_EQ(b.ds.posts, 1);
    EXPECT_EQ(b.ds.GetState(), dsBrowse);
    EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(1)), QStringLiteral("n2z"));
    EXPECT_EQ(b.grid.GetItemText(2, 2), QStringLiteral("n2z"));
    EXPECT_FALSE(b.grid.GetModified(2, 2));
}

// Typing, Delete and paste are each tried on a read-only set; none may write a value, begin an
// edit or leave the set marked as modified.
TEST(DbGridTest, ReadOnlyDataSetStaysUnchanged)
{
    Bound b;
    b.ds.SetReadOnly(1);
    b.ds.SetModified();
    b.ds.ClearModified();
    // Recording starts before the first key, so that the refusal of "q" is among the notes.
    auto* notes = RecordNotes(b.grid);
    b.grid.SetFocusCell(1, 2);
    SendKey(&b.grid, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(b.grid.GetInPlaceControl(), nullptr);
    SendKey(&b.grid, Qt::Key_Delete);
    QMimeData data;
    data.setData(QStringLiteral("text/plain;charset=windows-1251"), "x\ty\tz\nu\tv");
    EXPECT_FALSE(b.grid.PasteTextToGrid(CCellID(1, 1), &data));
    // Only the typed character is reported, with its row and its code; Delete and the paste add
    // nothing to these notes.
    EXPECT_EQ(EditNotes(*notes), (std::vector<Note>{{GVN_CHAR_READONLY, 1, 'q'}}));
    for (int record = 0; record < 3; ++record) {
        EXPECT_EQ(b.ds.m_pId->GetAsInteger(b.ds.GetRecordPtr(record)), record + 1);
        EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(record)), QStringLiteral("n%1").arg(record + 1));
    }
    EXPECT_EQ(b.ds.GetState(), dsBrowse);
    EXPECT_EQ(b.ds.edits, 0);
    EXPECT_EQ(b.ds.posts, 0);
    EXPECT_FALSE(b.ds.GetModified());
}

TEST(DbGridTest, ReadOnlyRowRefusesTypingAndPasteUntilReleased)
{
    Bound b;
    // SetReadOnlyRow takes a record number while IsCellEditable takes a grid row, so the same
    // record is 1 here and 2 below.
    b.grid.SetReadOnlyRow(1, true);   // record 1, grid row 2
    EXPECT_FALSE(b.grid.IsCellEditable(2, 2));
    EXPECT_TRUE(b.grid.IsCellEditable(1, 2));
    b.grid.SetFocusCell(2, 2);
    SendKey(&b.grid, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(b.grid.GetInPlaceControl(), nullptr);
    QMimeData data;
    // The first line falls on record 0 and is written. The second falls on the locked record 1 and
    // is dropped, leaving 2 and "n2": a locked row does not stop the paste for the others.
    data.setData(QStringLiteral("text/plain;charset=windows-1251"), "7\tseven\n8\teight");
    b.grid.PasteTextToGrid(CCellID(1, 1), &data);
    EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(0)), QStringLiteral("seven"));
    EXPECT_EQ(b.ds.m_pId->GetAsInteger(b.ds.GetRecordPtr(1)), 2);
    EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(1)), QStringLiteral("n2"));

    b.grid.SetReadOnlyRow(1, false);
    EXPECT_TRUE(b.grid.IsCellEditable(2, 2));
    EXPECT_FALSE(b.grid.IsCellEditable(2, 3));   // the read-only field stays so
}

// Tabs part the columns and line ends the rows, starting at cell (1, 1). The value "code" falls on
// the read-only Code field and is passed over, yet the paste still counts as done. Record 2 lies
// below the two pasted lines and keeps its name.
TEST(DbGridTest, PasteWritesEachRowsOwnRecordAndSkipsReadOnlyFields)
{
    Bound b;
    b.grid.SetFocusCell(1, 1);
    QMimeData data;
    data.setData(QStringLiteral("text/plain;charset=windows-1251"), "7\tseven\tcode\n8\teight");
    EXPECT_TRUE(b.grid.PasteTextToGrid(CCellID(1, 1), &data));
    EXPECT_EQ(b.ds.GetState(), dsBrowse);
    EXPECT_EQ(b.ds.m_pId->GetAsInteger(b.ds.GetRecordPtr(0)), 7);
    EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(0)), QStringLiteral("seven"));
    EXPECT_EQ(b.ds.m_pCode->GetAsString(b.ds.GetRecordPtr(0)), QStringLiteral("c1"));
    EXPECT_EQ(b.grid.GetItemText(1, 3), QStringLiteral("c1"));
    EXPECT_EQ(b.ds.m_pId->GetAsInteger(b.ds.GetRecordPtr(1)), 8);
    EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(1)), QStringLiteral("eight"));
    EXPECT_EQ(b.ds.m_pName->GetAsString(b.ds.GetRecordPtr(2)), QStringLiteral("n3"));
}

// The grid is never told directly here: it follows the data set's own calls. An append adds row 4
// and moves the focus there, and GotoRecord(1) moves it to row 2.
TEST(DbGridTest, DataSetMessagesKeepTheRowsInStep)
{
    Bound b;
    b.ds.AddRow(4, QStringLiteral("n4"));
    EXPECT_EQ(b.grid.GetRowCount(), 5);
    EXPECT_EQ(b.grid.GetItemText(4, 2), QStringLiteral("n4"));
    EXPECT_EQ(b.grid.GetFocusCell().row, 4);
    b.ds.GotoRecord(1);
    EXPECT_EQ(b.grid.GetFocusCell(), CCellID(2, 1));
    b.ds.Edit();
    b.ds.m_pName->SetAsString(QStringLiteral("changed"));
    b.ds.Post();
    EXPECT_EQ(b.grid.GetItemText(2, 2), QStringLiteral("changed"));
    b.ds.GotoRecord(0);
    b.ds.Delete();
    // The five rows are now four, and the record that was number 1 has moved up to number 0, so
    // its text shows in row 1.
    EXPECT_EQ(b.grid.GetRowCount(), 4);
    EXPECT_EQ(b.grid.GetItemText(1, 2), QStringLiteral("changed"));
}

TEST(DbGridTest, RowColoursFollowCommentSelectionAndUse)
{
    struct Case { bool comment; bool selected; bool used; COLORREF colour; QString mark; };
    // A comment wins over a selection, and a selection over the colour of an unused record. A used
    // record with neither has no colour of its own. The "$" mark appears for a comment alone.
    const Case cases[] = {
        {true, true, true, 0x0000FF00, QStringLiteral("$")},
        {false, true, false, 0x00FF00FF, QString()},
        {false, false, false, 0x00FFFF00, QString()},
        {false, false, true, CLR_NONE_SET, QString()},
    };
    for (const Case& c : cases) {
        Bound b;
        if (c.comment)
            b.ds.CommentRecord(1);
        if (c.selected)
            b.ds.SelectRecord(1);
        b.ds.SetRecordUsed(1, c.used ? 1 : 0);
        // Both updates take the record number 1; the cells checked below are in grid row 2.
        b.grid.UpdateComment(1);
        b.grid.UpdateSelection(1);
        EXPECT_EQ(b.grid.GetItemBkColour(2, 2), c.colour) << c.comment << c.selected << c.used;
        EXPECT_EQ(b.grid.GetItemText(2, 0), c.mark);
    }
}

} // namespace

namespace {

// The two empty records do take up rows, giving six with the caption, but the key passes over them
// to record 2. The focus keeps its column.
TEST(DbGridTest, CtrlEndGoesToTheLastRecordWithAValue)
{
    Bound b;
    b.ds.Append();   // two empty records at the end
    b.ds.Post();
    b.ds.Append();
    b.ds.Post();
    ASSERT_EQ(b.grid.GetRowCount(), 6);
    b.grid.SetFocusCell(1, 2);
    SendKey(&b.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(b.ds.GetCurRecord(), 2);
    EXPECT_EQ(b.grid.GetFocusCell(), CCellID(3, 2));
}

// Ctrl+End through a filter lands on the last shown record with a value,
// never on a record the grid does not show, where the row keys would act
// unseen; with every record hidden it moves nothing.
TEST(DbGridTest, CtrlEndThroughAFilterStaysOnShownRecords)
{
    // FilterFunction receives the raw record and answers nonzero to show it. The cast holds
    // because this filter is only ever added to a CGridTestSet.
    struct Odd : CICDataSetFilter
    {
        bool none = false;
        int FilterFunction(BYTE* record) override
        {
            auto* set = static_cast<CGridTestSet*>(m_pDataSet);
            return !none && set->m_pId->GetAsInteger(record) % 2 == 1;
        }
    };
    for (const bool none : {false, true}) {
        SCOPED_TRACE(none ? "every record hidden" : "odd records shown");
        Bound b(6);
        b.ds.Append();   // an empty record at the end, shown by no filter
        b.ds.Post();
        auto* filter = new Odd;
        // Set before the filter is put to use, so that its first pass over the records already
        // hides what it should.
        filter->none = none;
        b.ds.AddFilter(filter);
        b.ds.SetFilter(filter);
        b.grid.SetDataSet(&b.ds);
        b.ds.First();
        // Read back rather than assumed, since the case with no shown record checks only that the
        // key moves nothing.
        const int before = b.ds.GetCurRecord();
        SendKey(&b.grid, Qt::Key_End, Qt::ControlModifier);
        if (none) {
            EXPECT_EQ(b.ds.GetCurRecord(), before);
            continue;
        }
        EXPECT_EQ(b.ds.GetCurRecord(), 4);   // Id 5, the last odd one
        // The shown records are 0, 2 and 4, in rows 1, 2 and 3, so the row is no longer the record
        // number plus one.
        EXPECT_EQ(b.grid.GetFocusCell().row, 3);
    }
}

// The tie can be cut from either side. DeleteDataSet takes the grid off the set's list, after
// which a new record no longer adds a row; FreeControls, called on the set, clears the grid's
// pointer to it.
TEST(DbGridTest, UnbindingLeavesRowsAndForgetsTheDataSet)
{
    auto b = std::make_unique<Bound>();
    b->grid.DeleteDataSet();
    EXPECT_EQ(b->ds.GetNumControls(), 0);
    EXPECT_EQ(b->grid.GetRowCount(), 4);
    b->ds.AddRow(9, QStringLiteral("n9"));
    EXPECT_EQ(b->grid.GetRowCount(), 4);
    EXPECT_TRUE(b->grid.IsCellEditable(1, 1));   // the grid's own answer
    b->grid.SetDataSet(&b->ds);
    b->ds.FreeControls();
    EXPECT_EQ(b->grid.GetDataSet(), nullptr);
}

// With the grid registered twice, one append could reach it twice; the row count going from 4 to 5
// shows that it is heard once.
TEST(DbGridTest, RebindingTheSameDataSetKeepsOneRegistration)
{
    Bound b;
    for (int pass = 0; pass < 2; ++pass) {
        b.grid.SetDataSet(&b.ds);
        EXPECT_EQ(b.ds.GetNumControls(), 1) << pass;
        EXPECT_EQ(b.grid.GetRowCount(), 4) << pass;
    }
    b.ds.AddRow(9, QStringLiteral("n9"));
    EXPECT_EQ(b.grid.GetRowCount(), 5);
    EXPECT_EQ(b.grid.GetItemText(4, 2), QStringLiteral("n9"));
}

// A yes/no lookup column: the key 0 or 1 is stored, its text is shown.
struct LookupBound
{
    // The master is declared first and so outlives both the set that looks its values up and the
    // grid that shows them.
    CICDataSet master;
    CGridTestSet ds;
    CICDbGrid grid;

    LookupBound()
    {
        auto* key = static_cast<CICFieldInt*>(master.AddField(new CICFieldInt(&master, QStringLiteral("Value"))));
        auto* text = master.AddField(new CICFieldVarChar(&master, QStringLiteral("Text")));
        for (int value : {0, 1}) {
            master.Append();
            key->SetAsInteger(value);
            text->SetAsString(value != 0 ? QStringLiteral("yes") : QStringLiteral("no"));
            master.Post();
        }
        // From here on the Id field stores the master's Value and shows its Text: the 1 stored
        // below appears as "yes". This is set before the grid is bound.
        ds.m_pId->SetMasterData(&master, key, text);
        ds.AddRow(1, QStringLiteral("n1"));
        ShowGrid(grid, 500, 300);
        // The list works by keyboard focus, and QApplication::focusWidget() gives a widget only
        // while a window of the program is active.
        grid.activateWindow();
        QApplication::setActiveWindow(&grid);
        grid.SetDataSet(&ds);
    }
    // Opens the list in column 1, replaces its text and ends with Return. Null means no list with
    // an edit part opened. Any other result is good only for that test: the list deletes itself on
    // ending, so it must not be used afterwards.
    QComboBox* TypeInto(int row, const QString& text)
    {
        grid.SetFocusCell(row, 1);
        QTest::keyClick(&grid, Qt::Key_Return);
        auto* list = qobject_cast<QComboBox*>(grid.GetInPlaceControl());
        if (list == nullptr || list->lineEdit() == nullptr)
            return nullptr;
        // Without the selection the keys would be added to the text already there instead of
        // replacing it.
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), text);
        QTest::keyClick(list->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        return list;
    }
};

// Ctrl+End or Ctrl+Home typed in a list cell, which the list passes on to
// the grid, ends the edit in the record it began in before another record
// becomes current: neither record takes the other's values, each time.
TEST(DbGridTest, CtrlEndOrHomeInAListCellEndsTheEditBeforeLeavingTheRow)
{
    LookupBound b;
    b.ds.AddRow(1, QStringLiteral("n2"));
    // Reads the values from the record itself, whichever record is current, so a value written to
    // the wrong one shows up.
    const auto values = [&b](int record) {
        BYTE* data = b.ds.GetRecordPtr(record);
        return QStringLiteral("%1 %2").arg(b.ds.m_pId->GetAsInteger(data)).arg(b.ds.m_pName->GetAsString(data));
    };
    // Each case starts in the row where the one before ended; going round twice shows that no edit
    // leaves anything behind for the next.
    const struct { Qt::Key key; int from; int to; } cases[] = {
        {Qt::Key_End, 1, 2}, {Qt::Key_Home, 2, 1}, {Qt::Key_End, 1, 2}, {Qt::Key_Home, 2, 1}};
    for (const auto& c : cases) {
        b.grid.SetFocusCell(c.from, 1);
        QTest::keyClick(&b.grid, Qt::Key_Return);
        ASSERT_NE(b.grid.GetInPlaceControl(), nullptr) << c.key;
        ASSERT_EQ(b.ds.GetState(), dsEdit) << c.key;
        // The key goes to whatever holds the focus, as a user's would, so it takes the way through
        // the list to the grid.
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(b.grid.GetInPlaceControl(), nullptr) << c.key;
        EXPECT_EQ(b.ds.GetState(), dsBrowse) << c.key;
        EXPECT_EQ(b.ds.GetCurRecord(), c.to - 1) << c.key;
        EXPECT_EQ(b.grid.GetFocusCell(), CCellID(c.to, 1)) << c.key;
        // What a click elsewhere would end: nothing is left to end.
        b.grid.EndInPlaceEdit();
        EXPECT_EQ(values(0), QStringLiteral("1 n1")) << c.key;
        EXPECT_EQ(values(1), QStringLiteral("1 n2")) << c.key;
        EXPECT_EQ(b.grid.GetItemText(1, 2), QStringLiteral("n1")) << c.key;
        EXPECT_EQ(b.grid.GetItemText(2, 2), QStringLiteral("n2")) << c.key;
    }
}

// A text the master does not show is refused with the message; the record,
// the cell and the data set's state stay as they were, each time.
TEST(DbGridTest, LookupCellRefusesATextTheMasterDoesNotShow)
{
    LookupBound b;
    auto* messages = kv::CurrentRecordingService();
    ASSERT_NE(messages, nullptr);
    ASSERT_NE(b.TypeInto(1, QStringLiteral("yes")), nullptr);
    EXPECT_EQ(b.ds.m_pId->GetAsInteger(b.ds.GetRecordPtr(0)), 1);
    EXPECT_EQ(b.grid.GetItemText(1, 1), QStringLiteral("yes"));
    for (int pass = 0; pass < 2; ++pass) {
        // Cleared on each pass, so that exactly one message per refusal can be asked for.
        messages->Clear();
        b.TypeInto(1, QStringLiteral("zz"));
        ASSERT_EQ(messages->shown.size(), 1) << pass;
        EXPECT_EQ(messages->shown[0].text, QStringLiteral("Master display string not found!"));
        EXPECT_EQ(b.ds.m_pId->GetAsInteger(b.ds.GetRecordPtr(0)), 1) << pass;
        EXPECT_EQ(b.grid.GetItemText(1, 1), QStringLiteral("yes")) << pass;
        EXPECT_EQ(b.ds.GetState(), dsBrowse) << pass;
        EXPECT_FALSE(b.grid.GetModified(1, 1)) << pass;
    }
    // A refusal must not leave the cell stuck: a text the master does show is still accepted, and
    // its key 0 replaces the 1.
    ASSERT_NE(b.TypeInto(1, QStringLiteral("no")), nullptr);
    EXPECT_EQ(b.ds.m_pId->GetAsInteger(b.ds.GetRecordPtr(0)), 0);
}

} // namespace
