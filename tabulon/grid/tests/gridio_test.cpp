// Clipboard, drag and drop, printing and the text file form.

#include "platform/codepage.h"
#include "platform/messages.h"
#include "tabulon/grid/gridctrl.h"
#include "tabulon/grid/tests/gridtestutil.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Bytes under this format are Windows-1251, one byte a letter, so the tests below can compare
// exact byte strings.
const QString kAnsi = QStringLiteral("text/plain;charset=windows-1251");

// The caller keeps ownership: the tests lend the grid a bare pointer with get(), and the data must
// live until that call returns.
std::unique_ptr<QMimeData> AnsiData(const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(kAnsi, bytes);
    return data;
}

TEST(GridClipboardTest, CopyWritesTabsLineFeedsAndTwoZeroBytes)
{
    CGridCtrl grid(4, 4, 1, 1);
    grid.SetItemText(1, 1, QStringLiteral("a"));
    grid.SetItemText(2, 1, QStringLiteral("c"));
    grid.SetItemText(2, 2, QStringLiteral("d"));
    grid.SetSelectedRange(1, 1, 2, 2);
    std::unique_ptr<QMimeData> data(grid.CopyTextFromGrid());
    ASSERT_NE(data, nullptr);
    // The empty cell (1, 2) is written as one space, and no line feed follows the last row. The
    // length 9 is given because a QByteArray built from a plain literal would stop at the first
    // zero byte: seven bytes of text and two zeros.
    EXPECT_EQ(data->data(kAnsi), QByteArray("a\t \nc\td\0\0", 9));
}

TEST(GridClipboardTest, CopyPutsWindows1251OnTheClipboard)
{
    CGridCtrl grid(3, 3, 1, 1);
    grid.SetItemText(1, 1, QStringLiteral("Ёлка"));
    grid.SetItemText(1, 2, QStringLiteral("мяч"));
    grid.SetSelectedRange(1, 1, 1, 2);
    grid.OnEditCopy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Four letters, a tab, three letters and two zeros make 10 bytes. In UTF-8 the seven letters
    // would take 14 bytes by themselves.
    EXPECT_EQ(data->data(kAnsi), QByteArray("\xA8\xEB\xEA\xE0\t\xEC\xFF\xF7\0\0", 10));
}

TEST(GridClipboardTest, WithoutSelectionCopyTakesTheFocusCell)
{
    CGridCtrl grid(3, 3, 1, 1);
    // With selection off there is no range to copy, so the focus cell alone supplies the text,
    // with no tab or line feed after it.
    grid.SetEnableSelection(false);
    grid.SetItemText(2, 2, QStringLiteral("only"));
    grid.SetFocusCell(2, 2);
    std::unique_ptr<QMimeData> data(grid.CopyTextFromGrid());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(kAnsi), QByteArray("only\0\0", 6));
}

TEST(GridClipboardTest, PasteSplitsLinesAndTokens)
{
    CGridCtrl grid(5, 4, 1, 1);
    ShowGrid(grid);
    grid.SetItemText(2, 1, QStringLiteral("old"));
    // Taken before the paste, because the blank second line must empty the cell in row 2 and still
    // leave the row as high as it was.
    const int height2 = grid.GetRowHeight(2);
    auto* notes = RecordNotes(grid);
    // A comma separates cells just as a tab does. The blank line counts as a row: it clears "old"
    // from (2, 1), and "z" lands in row 3 instead of row 2.
    auto data = AnsiData(QByteArray("x,y\r\n\nz"));
    EXPECT_TRUE(grid.PasteTextToGrid(CCellID(1, 1), data.get()));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("x"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("y"));   // the carriage return is trimmed
    EXPECT_EQ(grid.GetItemText(2, 1), QString());
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("z"));
    EXPECT_EQ(grid.GetRowHeight(2), height2);
    EXPECT_TRUE(grid.GetModified());
    const std::vector<Note> edits = EditNotes(*notes);
    // Stops the test here if notes are missing, since the next two lines index the vector. The
    // begin note has to come before the end note for the same cell.
    ASSERT_GE(edits.size(), 2u);
    EXPECT_EQ(edits[0], (Note{GVN_BEGINLABELEDIT, 1, 1}));
    EXPECT_EQ(edits[1], (Note{GVN_ENDLABELEDIT, 1, 1}));
}

TEST(GridClipboardTest, PasteOfWindows1251Bytes)
{
    CGridCtrl grid(3, 3, 1, 1);
    auto data = AnsiData(QByteArray("\xE4\xEE\xEC\t\xEA\xEE\xF2"));
    EXPECT_TRUE(grid.PasteTextToGrid(CCellID(1, 1), data.get()));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("дом"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("кот"));
}

TEST(GridClipboardTest, BadPastesStayInsideTheGrid)
{
    struct Case { const char* name; QByteArray bytes; QStringList expected; };   // cells (1,1) (1,2) (2,1) (2,2)
    // One line of 5000 fields. Pasted at column 1 of a three-column grid, only "0" and "1" find a
    // cell.
    QByteArray wide;
    for (int i = 0; i < 5000; ++i)
        wide += QByteArray::number(i) + '\t';
    // 20000 lines of one field each. Rows 1 and 2 take "0" and "1", and column 2 stays empty.
    QByteArray tall;
    for (int i = 0; i < 20000; ++i)
        tall += QByteArray::number(i) + "\n";
    // The zero byte ends the text: "p" and "q" arrive, but "r", "s" and even the next line's "t"
    // do not. Here too the length is given, so that the bytes after the zero are in the data at
    // all. Carriage returns are trimmed at the end of a line only, so the one between "a" and "b"
    // stays in the cell.
    const Case cases[] = {
        {"more columns", wide, {QStringLiteral("0"), QStringLiteral("1"), QString(), QString()}},
        {"more rows", tall, {QStringLiteral("0"), QString(), QStringLiteral("1"), QString()}},
        {"embedded zero", QByteArray("p\tq\0r\ts\nt", 9), {QStringLiteral("p"), QStringLiteral("q"), QString(), QString()}},
        {"carriage returns", QByteArray("a\rb\r\r\n\r\n"), {QStringLiteral("a\rb"), QString(), QString(), QString()}},
        {"only separators", QByteArray(",,\t\t\n,\n"), {QString(), QString(), QString(), QString()}},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so that an expected empty cell cannot hold text from the case
        // before.
        CGridCtrl grid(3, 3, 1, 1);
        auto data = AnsiData(c.bytes);
        // Surplus input is dropped without making the paste fail, and a paste of separators alone
        // succeeds too.
        EXPECT_TRUE(grid.PasteTextToGrid(CCellID(1, 1), data.get())) << c.name;
        // The paste fills the cells that exist and adds no rows or columns.
        EXPECT_EQ(grid.GetRowCount(), 3) << c.name;
        EXPECT_EQ(grid.GetColumnCount(), 3) << c.name;
        const QStringList got = {grid.GetItemText(1, 1), grid.GetItemText(1, 2), grid.GetItemText(2, 1),
                                 grid.GetItemText(2, 2)};
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(GridClipboardTest, PasteNeedsAnEditableStartButRunsOverReadOnlyCells)
{
    CGridCtrl grid(3, 3, 1, 1);
    grid.SetItemState(1, 1, GVIS_READONLY);
    auto data = AnsiData("a\tb");
    // Read-only counts at the start cell: the whole paste is refused and nothing is written,
    // although (1, 2) could still be edited.
    EXPECT_FALSE(grid.PasteTextToGrid(CCellID(1, 1), data.get()));
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    // State 0 clears the read-only flag, so the next paste may start here.
    grid.SetItemState(1, 1, 0);
    grid.SetItemState(1, 2, GVIS_READONLY);
    EXPECT_TRUE(grid.PasteTextToGrid(CCellID(1, 1), data.get()));
    // The read-only cell (1, 2) is overwritten, because it is not where the paste began.
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("b"));
    // Row 7 does not exist in a grid of three rows, so the start cell is invalid and the paste is
    // refused.
    EXPECT_FALSE(grid.PasteTextToGrid(CCellID(7, 1), data.get()));
}

TEST(GridClipboardTest, CutEmptiesEditableSelectedCells)
{
    CGridCtrl grid(3, 3, 1, 1);
    grid.SetItemText(1, 1, QStringLiteral("a"));
    grid.SetItemText(1, 2, QStringLiteral("b"));
    grid.SetItemState(1, 2, GVIS_READONLY);
    grid.SetSelectedRange(1, 1, 1, 2);
    grid.OnEditCut();
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    // The cut copies the whole selection but empties only what may be edited, so "b" is both on
    // the clipboard and still in its cell.
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("b"));
    // GridTextOf gives the text decoded and without the two closing zero bytes.
    EXPECT_EQ(CGridCtrl::GridTextOf(QGuiApplication::clipboard()->mimeData()), QStringLiteral("a\tb"));
}

TEST(GridDropTest, DropTargetIsAnEditableNonFixedCell)
{
    CGridCtrl grid(4, 3, 1, 1);
    SizeColumns(grid, 60);
    SizeRows(grid, 20);
    ShowGrid(grid);
    auto data = AnsiData("dropped");
    // Columns are 60 wide and rows 20 high, so x 90 falls in column 1 (60 to 119) and y 30 in row
    // 1 (20 to 39). In the same way (150, 50) below is cell (2, 2).
    const QPoint cell(90, 30);   // (1, 1)
    EXPECT_EQ(grid.OnDragEnter(data.get(), 0, cell), DROPEFFECT_NONE);   // drag and drop is off
    grid.EnableDragAndDrop(true);
    // Without a key held the drop is a move; MK_CONTROL below turns it into a copy.
    EXPECT_EQ(grid.OnDragEnter(data.get(), 0, cell), DROPEFFECT_MOVE);
    EXPECT_TRUE(grid.GetItemState(1, 1) & GVIS_DROPHILITED);
    EXPECT_EQ(grid.OnDragOver(data.get(), MK_CONTROL, QPoint(90, 10)), DROPEFFECT_NONE);   // heading
    // Moving on to a cell that takes no drop must also remove the highlight from the cell left
    // behind.
    EXPECT_FALSE(grid.GetItemState(1, 1) & GVIS_DROPHILITED);
    EXPECT_EQ(grid.OnDragOver(data.get(), MK_CONTROL, QPoint(150, 50)), DROPEFFECT_COPY);
    EXPECT_TRUE(grid.OnDrop(data.get(), DROPEFFECT_COPY, QPoint(150, 50)));
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("dropped"));
    // The drop itself clears the highlight, as no further drag event comes to do it.
    EXPECT_FALSE(grid.GetItemState(2, 2) & GVIS_DROPHILITED);
}

// Keeps each text the grid prints and then lets the base class draw it, so the PDF is still a real
// one whose pages can be counted.
class PrintGrid : public CGridCtrl
{
public:
    using CGridCtrl::CGridCtrl;
    QStringList texts;

protected:
    void PrintText(QPainter* dc, const QRect& rect, const QString& text, int flags) override
    {
        texts << text;
        CGridCtrl::PrintText(dc, rect, text, flags);
    }
};

// Counts page objects by their type entry. The character after "/Page" is part of each pattern so
// that "/Type /Pages", the page tree's node, is not counted. An unreadable file gives -1, which
// can equal no real count.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    return int(pdf.count("/Type /Page\n")) + int(pdf.count("/Type /Page ")) + int(pdf.count("/Type /Page/"))
         + int(pdf.count("/Type /Page>"));
}

TEST(GridPrintTest, PrintsEveryPageWithItsNumber)
{
    QTemporaryDir dir;
    PrintGrid grid(80, 3, 1, 1);
    grid.SetHeaderString(QStringLiteral("Таблица"));
    for (int row = 1; row < 80; ++row)
        grid.SetItemText(row, 1, QString::number(row));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    // The caption is shared by the whole program. It is reset before the result is asserted, since
    // a failing ASSERT leaves the test at once and later tests would see the caption.
    kv::SetMessageCaption(QStringLiteral("Ladderon"));
    const bool printed = grid.PrintTo(printer);
    kv::SetMessageCaption(QString());
    ASSERT_TRUE(printed);
    // The header's right side is the program's title, not its file name.
    EXPECT_TRUE(grid.texts.contains(QStringLiteral("Ladderon")));
    // One such text is expected for each page, so the size of this list is the page count, checked
    // against the PDF at the end.
    QStringList pages = grid.texts.filter(QStringLiteral("Page "));
    ASSERT_GE(pages.size(), 2);
    const int count = int(pages.size());
    EXPECT_EQ(pages.front(), QStringLiteral("Page 1 of %1").arg(count));
    // arg() replaces both markers, so three pages give "Page 3 of 3".
    EXPECT_EQ(pages.back(), QStringLiteral("Page %1 of %1").arg(count));
    EXPECT_TRUE(grid.texts.contains(QStringLiteral("Таблица")));
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("grid.pdf"))), count);
}

TEST(GridPrintTest, GridWithoutDataRowsPrintsOnePage)
{
    QTemporaryDir dir;
    // The only row is the fixed heading.
    PrintGrid grid(1, 3, 1, 1);
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("empty.pdf")));
    ASSERT_TRUE(grid.PrintTo(printer));
    EXPECT_EQ(grid.texts.filter(QStringLiteral("Page ")), QStringList{QStringLiteral("Page 1 of 1")});
}

TEST(GridFileTest, SaveWritesRowZeroTwiceAndLoadReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.txt"));
    CGridCtrl grid(2, 2, 1, 0);
    grid.SetItemText(0, 0, QStringLiteral("A"));
    grid.SetItemText(0, 1, QStringLiteral("Б"));
    grid.SetItemText(1, 0, QStringLiteral("1"));
    grid.SetItemText(1, 1, QStringLiteral("2"));
    ASSERT_TRUE(grid.Save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Row 0 goes out once as the heading and once more among the rows, so two rows make three
    // lines. Б is the single byte C1.
    EXPECT_EQ(file.readAll(), QByteArray("A,\xC1\r\nA,\xC1\r\n1,2\r\n"));

    CGridCtrl loaded;
    ASSERT_TRUE(loaded.Load(path));
    // Loading does not drop the repeated line, so a grid saved with two rows comes back with
    // three.
    ASSERT_EQ(loaded.GetRowCount(), 3);
    ASSERT_EQ(loaded.GetColumnCount(), 2);
    const QStringList texts = {loaded.GetItemText(0, 0), loaded.GetItemText(0, 1), loaded.GetItemText(1, 0),
                               loaded.GetItemText(1, 1), loaded.GetItemText(2, 0), loaded.GetItemText(2, 1)};
    EXPECT_EQ(texts, (QStringList{QStringLiteral("A"), QStringLiteral("Б"), QStringLiteral("A"), QStringLiteral("Б"),
                                  QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(GridFileTest, LoadSplitsFieldsAndLongLines)
{
    struct Case { const char* name; QByteArray bytes; int rows; int cols; QString cell; int cellRow; int cellCol; };
    // A line is read in pieces of at most 1023 characters. The x's fill one piece, and "yz"
    // becomes a row of its own.
    const QByteArray longLine = QByteArray(1023, 'x') + "yz\n";
    // The first line sets the number of columns: under "H1,H2" the fields "b" and "c" have no
    // place. A final comma there does give a third column, with empty text. An empty file loads
    // successfully as a grid of no rows and columns, where asking for a cell's text gives an empty
    // string.
    const Case cases[] = {
        {"extra fields ignored", "H1,H2\nr,a,b,c\n", 2, 2, QStringLiteral("a"), 1, 1},
        {"empty field between commas", "H1,H2,H3\nr,,c\n", 2, 3, QStringLiteral("c"), 1, 2},
        {"final comma adds nothing", "H1,H2,\n", 1, 3, QString(), 0, 2},
        {"long line in pieces", "H\n" + longLine, 3, 1, QStringLiteral("yz"), 2, 0},
        {"empty file", "", 0, 0, QString(), 0, 0},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("load.txt"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        // Closed before Load opens the same path, so that the bytes have left the buffer.
        out.close();
        CGridCtrl grid(2, 2, 1, 1);
        ASSERT_TRUE(grid.Load(path)) << c.name;
        EXPECT_EQ(grid.GetRowCount(), c.rows) << c.name;
        EXPECT_EQ(grid.GetColumnCount(), c.cols) << c.name;
        EXPECT_EQ(grid.GetItemText(c.cellRow, c.cellCol), c.cell) << c.name;
    }
}

TEST(GridFileTest, MissingFileKeepsTheGridAndSaysSo)
{
    kv::RecordingMessageService* messages = kv::CurrentRecordingService();
    ASSERT_NE(messages, nullptr);
    // Drops messages of earlier tests, because the count below must cover only this load and save.
    messages->Clear();
    CGridCtrl grid(2, 2, 1, 1);
    grid.SetItemText(1, 1, QStringLiteral("stay"));
    EXPECT_FALSE(grid.Load(QStringLiteral("/nonexistent/grid.txt")));
    // A failed load must not have cleared the grid first.
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("stay"));
    EXPECT_FALSE(grid.Save(QStringLiteral("/nonexistent/dir/grid.txt")));
    // One message each from Load and Save, in that order, so index 1 is the one from Save.
    ASSERT_EQ(messages->shown.size(), 2);
    EXPECT_EQ(messages->shown[1].text, QStringLiteral("Unable to save grid list"));
}

} // namespace
