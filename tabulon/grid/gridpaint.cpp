// Painting the grid: background, fixed and normal cells, grid lines, and
// the font and colour settings that drawing follows.

#include "tabulon/grid/gridctrl.h"

#include "tabulon/grid/gridcolours.h"
#include "tabulon/grid/titletip.h"

#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

using kv::grid::SysColour;
using kv::grid::ToQColor;

namespace {

// One axis of the alignment: the middle wins over the far edge, the near
// edge is the default.
int AxisAlignment(uint32_t format, uint32_t middleBit, int middle, uint32_t farBit, int farEdge, int nearEdge)
{
    if (format & middleBit)
        return middle;
    return (format & farBit) ? farEdge : nearEdge;
}

// The two axes are settled separately and joined, then wrapping and single-line are added.
// DT_RIGHT | DT_VCENTER | DT_SINGLELINE gives AlignRight | AlignVCenter | TextSingleLine, and a
// format of 0 gives left and top. Other DT_ bits have no effect here.
int QtTextFlags(uint32_t format)
{
    int flags = AxisAlignment(format, DT_CENTER, Qt::AlignHCenter, DT_RIGHT, Qt::AlignRight, Qt::AlignLeft)
        | AxisAlignment(format, DT_VCENTER, Qt::AlignVCenter, DT_BOTTOM, Qt::AlignBottom, Qt::AlignTop);
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    return flags;
}

// Inside the margins, the cell's image (if any) goes at the left and the
// text box starts past it.
void DrawCellImage(QPainter* dc, QRect& rect, const QList<QPixmap>* images, int image, int margin)
{
    // The margin is halved in whole pixels, so a margin of 5 takes 2 from each side, with or
    // without an image.
    rect.adjust(margin / 2, 0, -(margin / 2), 0);
    // A negative index, or one past the end of the list, means no image, and the text then keeps
    // the whole box.
    if (images != nullptr && image >= 0 && image < images->size()) {
        const QPixmap& pixmap = images->at(image);
        dc->drawPixmap(rect.topLeft(), pixmap);
        // The caller's rectangle is changed, since the text is drawn into what is left of it. With
        // a left edge of 10, a margin of 4 and a 16-pixel image, the image starts at 12 and the
        // text at 12 + 16 + 4 + 1 = 33.
        rect.setLeft(rect.left() + pixmap.width() + margin + 1);
    }
}

// Both edges inclusive, as the cell rectangles are kept.
QRect Enlarged(const QRect& r)
{
    // A cell of 50 by 20 becomes 51 by 21, which takes in the first pixel of the next column and
    // row.
    return r.adjusted(0, 0, 1, 1);
}

bool IsPrinting(QPainter* dc)
{
    return dc->device() != nullptr && dc->device()->devType() == QInternal::Printer;
}

// A page maps the grid's pixels onto the paper: a cell's font keeps the
// size it has on the screen in those pixels, not its points at the
// printer's resolution (which the page's scale would then grow again).
QFont PrintedFont(QFont font)
{
    font.setPixelSize(QFontInfo(font).pixelSize());
    return font;
}

} // namespace

// Attaches the grid to its parent and puts every row and column back to the default size, so sizes
// set before this call are lost. The parent is set first because the geometry is relative to it.
bool CGridCtrl::Create(const QRect& rect, QWidget* parent, unsigned id)
{
    setParent(parent);
    setGeometry(rect);
    m_nID = id;
    m_DropTarget.Register(this);
    std::fill(m_arRowHeights.begin(), m_arRowHeights.end(), m_nDefCellHeight);
    std::fill(m_arRowStyles.begin(), m_arRowStyles.end(), 0u);
    std::fill(m_arColWidths.begin(), m_arColWidths.end(), m_nDefCellWidth);
    std::fill(m_arColDefWidths.begin(), m_arColDefWidths.end(), m_nDefCellWidth);
    RowsChanged();
    ResetScrollBars();
    return true;
}

// Paints the current cell through DrawCell into a pixmap that the caller owns. Without a rectangle
// for that cell the result is null and size is left untouched.
std::unique_ptr<QPixmap> CGridCtrl::CreateDragImage(QPoint* size)
{
    QRect rect;
    if (!GetCellRect(m_idCurrentCell, &rect))
        return nullptr;
    auto image = std::make_unique<QPixmap>(rect.size());
    // A new QPixmap has undefined contents, and DrawCell paints nothing while drawing is switched
    // off, so the ground is filled first.
    image->fill(ToQColor(m_crTextBkColour));
    {
        // The painter has its own block so that it has finished with the pixmap before the pixmap
        // is handed out.
        QPainter painter(image.get());
        DrawCell(&painter, m_idCurrentCell.row, m_idCurrentCell.col, QRect(QPoint(0, 0), rect.size()), true);
    }
    if (size != nullptr)
        *size = QPoint(rect.width(), rect.height());
    return image;
}

void CGridCtrl::paintEvent(QPaintEvent* event)
{
    QPainter target(viewport());
    const QRect clip = event->rect();
    if (clip.isEmpty())
        return;
    if (m_bDoubleBuffer) {
        QPixmap buffer(clip.size());
        {
            QPainter dc(&buffer);
            // OnDraw works in viewport coordinates on both paths. With a clip that starts at (100,
            // 40), the shift puts a cell at (120, 50) on buffer pixel (20, 10), and the buffer is
            // then copied back to (100, 40).
            dc.translate(-clip.topLeft());
            OnDraw(&dc, clip);
        }
        target.drawPixmap(clip.topLeft(), buffer);
    } else {
        target.setClipRect(clip);
        OnDraw(&target, clip);
    }
    // The divider being dragged shows as an inverted 2-pixel bar at the
    // pointer, across the whole client area.
    if (m_nSizingLine >= 0 && (m_MouseMode == MOUSE_SIZING_COL || m_MouseMode == MOUSE_SIZING_ROW)) {
        const QRect client = viewport()->rect();
        const QRect bar = m_MouseMode == MOUSE_SIZING_COL ? QRect(m_nSizingLine, 0, 2, client.height())
                                                          : QRect(0, m_nSizingLine, client.width(), 2);
        target.setClipRect(clip);
        // XOR with white flips every colour bit, so a channel of 0x20 turns into 0xDF. The cells
        // under the clip have just been repainted, so the bar inverts fresh pixels and not its own
        // earlier image.
        target.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        target.fillRect(bar, Qt::white);
    }
}

// Paints in layers: the background, the cells, then the grid lines. The lines come last because
// each cell fills its whole rectangle and one pixel beyond it, which would cover them.
void CGridCtrl::OnDraw(QPainter* dc, const QRect& clip)
{
    if (clip.isEmpty())
        return;
    EraseBkgnd(dc, clip);
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();
    const CCellRange visible = GetVisibleNonFixedCellRange();
    const int minVisibleRow = visible.GetMinRow();
    const int minVisibleCol = visible.GetMinCol();
    const int maxVisibleRow = visible.GetMaxRow();
    const int maxVisibleCol = visible.GetMaxCol();

    // A block of rows and columns from its top-left corner; rows and
    // columns outside the clip box are passed over.
    auto drawBlock = [&](int firstRow, int lastRow, int top, int firstCol, int lastCol, int left, bool fixed) {
        int y = top;
        // With no fixed rows the last index is -1 and the loop doesn't start. A range running from
        // -1 to -1 would pass the first test, and row >= 0 stops that one.
        for (int row = firstRow; row <= lastRow && row >= 0; ++row) {
            const int h = GetRowHeight(row);
            if (y > clip.bottom())
                break;
            // A row above the clip is skipped but still moves y on, while the first row below it
            // ends the loop. The last pixel counts: a row at 0 with height 20 ends at 19 and is
            // skipped when the clip starts at 20.
            if (y + h - 1 >= clip.top()) {
                int x = left;
                for (int col = firstCol; col <= lastCol && col >= 0; ++col) {
                    const int w = GetColumnWidth(col);
                    if (x > clip.right())
                        break;
                    if (x + w - 1 >= clip.left()) {
                        if (fixed)
                            DrawFixedCell(dc, row, col, QRect(x, y, w, h), false);
                        else
                            DrawCell(dc, row, col, QRect(x, y, w, h), false);
                    }
                    x += w;
                }
            }
            y += h;
        }
    };
    // The corner, the fixed columns beside the shown rows, the fixed rows above the shown columns,
    // and last the normal cells. Scrolling enters only through the first visible row and column,
    // which are placed right after the fixed ones, so the headers stay put.
    drawBlock(0, m_nFixedRows - 1, 0, 0, m_nFixedCols - 1, 0, true);
    drawBlock(minVisibleRow, maxVisibleRow, fixedHeight, 0, m_nFixedCols - 1, 0, true);
    drawBlock(0, m_nFixedRows - 1, 0, minVisibleCol, maxVisibleCol, fixedWidth, true);
    drawBlock(minVisibleRow, maxVisibleRow, fixedHeight, minVisibleCol, maxVisibleCol, fixedWidth, false);
    // Grid lines over the shown non-fixed cells.
    QRect visibleRect;
    GetVisibleNonFixedCellRange(&visibleRect);
    // A pen of width 0 is cosmetic: it stays one pixel wide under any scaling of the painter.
    dc->setPen(QPen(ToQColor(m_crGridColour), 0));
    // 1 draws horizontal lines, 2 vertical ones and 3 both; with any other value there are none.
    if (m_nGridLines == 2 || m_nGridLines == 3) {
        int x = fixedWidth;
        for (int col = minVisibleCol; col <= maxVisibleCol && col >= 0; ++col) {
            x += GetColumnWidth(col);
            // The line lies on the last pixel of its own column: with 40 pixels of fixed columns
            // and a first column of 60, it is drawn at 99.
            dc->drawLine(x - 1, fixedHeight, x - 1, visibleRect.bottom());
        }
    }
    if (m_nGridLines == 1 || m_nGridLines == 3) {
        int y = fixedHeight;
        for (int row = minVisibleRow; row <= maxVisibleRow && row >= 0; ++row) {
            y += GetRowHeight(row);
            dc->drawLine(fixedWidth, y - 1, visibleRect.right(), y - 1);
        }
    }
}

// Fills the fixed columns, the fixed rows, the shown cells, and then the empty space to the right
// of the cells and below them, each in its own colour.
void CGridCtrl::EraseBkgnd(QPainter* dc, const QRect& clip)
{
    QRect v;
    GetVisibleNonFixedCellRange(&v);
    const int fixedWidth = GetFixedColumnWidth();
    const int fixedHeight = GetFixedRowHeight();
    auto fill = [dc](const QRect& r, COLORREF colour) {
        // Corners that cross give a negative size and mean there is nothing to fill. With fixed
        // columns 40 wide and a clip starting at 100, the first strip runs from 100 to 39, a width
        // of -60, and is skipped.
        if (r.width() > 0 && r.height() > 0)
            dc->fillRect(r, ToQColor(colour));
    };
    fill(QRect(QPoint(clip.left(), clip.top()), QPoint(fixedWidth - 1, v.bottom())), m_crFixedBkColour);
    fill(QRect(QPoint(fixedWidth - 1, clip.top()), QPoint(v.right(), fixedHeight - 1)), m_crFixedBkColour);
    fill(QRect(QPoint(fixedWidth, fixedHeight), QPoint(v.right(), v.bottom())).intersected(clip), m_crTextBkColour);
    fill(QRect(QPoint(v.right() + 1, clip.top()), QPoint(clip.right(), clip.bottom())), m_crBkColour);
    fill(QRect(QPoint(clip.left(), v.bottom() + 1), QPoint(v.right(), clip.bottom())), m_crBkColour);
}

// Draws a header cell: ground, edges, image and text. On a printer the ground and the edges are
// left out and the font is sized in pixels. Returns false, with nothing painted, while drawing is
// off or when the cell doesn't exist.
bool CGridCtrl::DrawFixedCell(QPainter* dc, int row, int col, QRect rect, bool)
{
    if (!m_bAllowDraw)
        return false;
    const CGridCell* cell = GetCell(row, col);
    if (cell == nullptr)
        return false;
    dc->save();
    const bool printing = m_bPrinting || IsPrinting(dc);
    if (!printing)
        dc->fillRect(rect, ToQColor(cell->crBkClr != CLR_NONE_SET ? cell->crBkClr : m_crFixedBkColour));
    dc->setPen(ToQColor(cell->crFgClr != CLR_NONE_SET ? cell->crFgClr : m_crFixedTextColour));
    const CCellID focus = m_idCurrentCell;
    // A header is marked when it stands in the focused cell's row or column. The lower bounds keep
    // the cells of the fixed rows out of the row test and those of the fixed columns out of the
    // column test.
    const bool inFocusRow = focus.row == row && row >= m_nFixedRows;
    const bool inFocusCol = focus.col == col && col >= m_nFixedCols;
    dc->setFont(printing ? PrintedFont(CellFont(cell, inFocusRow || inFocusCol))
                         : CellFont(cell, inFocusRow || inFocusCol));
    // Drawing the edges changes the pen, so the text colour is kept here and put back before the
    // text is drawn.
    const QColor textPen = dc->pen().color();
    if (!printing) {
        // The focused row's header is sunken whenever the focus is valid, the focused column's
        // only while m_bFixedBorderRaised is set.
        if ((focus.IsValid() && inFocusRow) || (inFocusCol && m_bFixedBorderRaised)) {
            // Sunken: dark on the top and left, light on the right and bottom.
            const QRect r = Enlarged(rect).adjusted(0, 0, -1, -1);
            dc->setPen(palette().color(QPalette::Dark));
            dc->drawLine(r.topLeft(), r.topRight());
            dc->drawLine(r.topLeft(), r.bottomLeft());
            dc->setPen(palette().color(QPalette::Light));
            dc->drawLine(r.bottomLeft(), r.bottomRight());
            dc->drawLine(r.topRight(), r.bottomRight());
        } else {
            dc->setPen(palette().color(QPalette::Light));
            dc->drawLine(rect.topLeft(), rect.topRight());
            dc->drawLine(rect.topLeft(), rect.bottomLeft());
            dc->setPen(palette().color(QPalette::Shadow));
            dc->drawLine(rect.topRight(), rect.bottomRight());
            dc->drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        rect.adjust(1, 1, -1, -1);
    }
    dc->setPen(textPen);
    DrawCellImage(dc, rect, m_pImageList, cell->iImage, m_nMargin);
    dc->drawText(rect, QtTextFlags(cell->nFormat), GetItemText(row, col));
    dc->restore();
    return true;
}

namespace {

// A frame that shows on the cell's colour: black, or white where white
// stands out more (by the colour's luminance, so pure red keeps black).
QColor FrameColour(const QColor& back)
{
    // Undoes the sRGB curve, as luminance is a weighted sum of linear light and not of the stored
    // channel values.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * linear(back.redF()) + 0.7152 * linear(back.greenF()) + 0.0722 * linear(back.blueF());
    // At a luminance of about 0.179 black and white have equal contrast with the ground. Pure blue
    // comes to 0.0722 and gets white, pure red to 0.2126 and gets black.
    return luminance < 0.179 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

// Draws a normal cell. Focus wins over selection, so a cell with both shows its own colour and a
// frame; the drop mark is added on top of either. On a printer only the image and the text are
// drawn.
bool CGridCtrl::DrawCell(QPainter* dc, int row, int col, QRect rect, bool)
{
    if (!m_bAllowDraw)
        return false;
    const CGridCell* cell = GetCell(row, col);
    if (cell == nullptr)
        return false;
    dc->save();
    const QColor back = ToQColor(cell->crBkClr != CLR_NONE_SET ? cell->crBkClr : m_crTextBkColour);
    QColor text = ToQColor(cell->crFgClr != CLR_NONE_SET ? cell->crFgClr : m_crTextColour);
    // A dark colour of the cell's own (a cut row's, say) under the grid's
    // dark text would hide the text: it is drawn light instead.
    if (cell->crFgClr == CLR_NONE_SET && cell->crBkClr != CLR_NONE_SET && qGray(back.rgb()) < 96 &&
        qGray(text.rgb()) < 96)
        text = Qt::white;
    const bool printing = m_bPrinting || IsPrinting(dc);
    if (!printing && (cell->state & GVIS_FOCUSED)) {
        dc->fillRect(Enlarged(rect), back);
        // The frame must stand out from whatever colour the cell has: a
        // black frame vanishes on a dark comment or cut row. Two pixels
        // inside the cell, so that the grid lines over its right and
        // bottom edges leave all four sides.
        dc->setPen(FrameColour(back));
        dc->setBrush(Qt::NoBrush);
        // drawRect's outline reaches one pixel past the rectangle's width. For a cell 50 wide
        // starting at 0 the outer frame covers 0 to 48 and the inner one 1 to 47, which leaves
        // pixel 49 to the grid line.
        dc->drawRect(rect.adjusted(0, 0, -2, -2));
        dc->drawRect(rect.adjusted(1, 1, -3, -3));
        rect.adjust(2, 2, -2, -2);
    } else if (!printing && (cell->state & GVIS_SELECTED)) {
        dc->fillRect(Enlarged(rect), palette().color(QPalette::Highlight));
        // The palette's text colour replaces the cell's own, since the ground is now the palette's
        // highlight.
        text = palette().color(QPalette::HighlightedText);
        rect.adjust(0, 0, -2, -2);
    } else {
        if (!printing)
            dc->fillRect(Enlarged(rect), back);
        rect.adjust(0, 0, -2, -2);
    }
    if (!printing && (cell->state & GVIS_DROPHILITED)) {
        // The frame must contrast with the ground really filled above, and that is the highlight
        // only for a cell selected without focus.
        dc->setPen(FrameColour((cell->state & GVIS_SELECTED) && !(cell->state & GVIS_FOCUSED)
                                   ? palette().color(QPalette::Highlight)
                                   : back));
        dc->setBrush(Qt::NoBrush);
        dc->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    dc->setPen(text);
    dc->setFont(printing ? PrintedFont(cell->lfFont) : cell->lfFont);
    DrawCellImage(dc, rect, m_pImageList, cell->iImage, m_nMargin);
    uint32_t format = cell->nFormat;
    // Works on a copy of the format, so the multi-line setting never gets stored in the cell.
    // QtTextFlags turns DT_WORDBREAK into wrapping.
    if (m_bMultiLine)
        format |= DT_WORDBREAK | DT_EDITCONTROL;
    dc->drawText(rect, QtTextFlags(format), GetItemText(row, col));
    dc->restore();
    return true;
}

bool CGridCtrl::RedrawCell(int row, int col)
{
    QRect rect;
    if (!m_bAllowDraw || !IsCellVisible(row, col) || !GetCellRect(row, col, &rect))
        return false;
    // Painting happens in the paint event; the cell with its grid lines is queued.
    viewport()->update(Enlarged(rect));
    return true;
}

bool CGridCtrl::RedrawRow(int row)
{
    bool all = true;
    // The call stands before all, so that one cell out of view doesn't stop the others from being
    // queued. The result is true only when every cell was.
    for (int col = 0; col < m_nCols; ++col)
        all = RedrawCell(row, col) && all;
    return all;
}

bool CGridCtrl::RedrawColumn(int col)
{
    bool all = true;
    for (int row = 0; row < m_nRows; ++row)
        all = RedrawCell(row, col) && all;
    return all;
}

bool CGridCtrl::InvalidateCellRect(const CCellID& cell)
{
    QRect rect;
    if (!m_bAllowDraw || !IsCellVisible(cell.row, cell.col) || !GetCellRect(cell.row, cell.col, &rect))
        return false;
    viewport()->update(Enlarged(rect));
    return true;
}

// Queues one rectangle for the part of the range among the visible normal cells; fixed cells in
// the range are not queued.
bool CGridCtrl::InvalidateCellRect(const CCellRange& range)
{
    if (!m_bAllowDraw)
        return false;
    const CCellRange shown = range.Intersect(GetVisibleNonFixedCellRange());
    QRect rect;
    if (!GetCellRangeRect(shown, &rect))
        return false;
    viewport()->update(Enlarged(rect));
    return true;
}

// Redraw requests made while drawing is off return without queuing anything, so switching it on
// again repaints the whole viewport. Allowing what is already allowed queues nothing.
void CGridCtrl::SetRedraw(bool allow, bool resetScrollBars)
{
    if (allow && !m_bAllowDraw)
        viewport()->update();
    m_bAllowDraw = allow;
    if (resetScrollBars)
        ResetScrollBars();
}

void CGridCtrl::SetGridLines(int lines)
{
    m_nGridLines = lines;
    viewport()->update();
}

void CGridCtrl::SetFixedBorderRaised(bool raised)
{
    m_bFixedBorderRaised = raised;
    viewport()->update();
}

void CGridCtrl::SetGridFont(const QFont& font)
{
    // setFont can deliver a font change event before it returns; the flag is up for just that
    // time.
    m_bSettingFont = true;
    setFont(font);
    m_bSettingFont = false;
    TakeFont(font);
}

// Gives the font to every existing cell, replacing any font a cell had of its own, and derives the
// margin and default sizes from it. Rows and columns that already exist keep their size here.
void CGridCtrl::TakeFont(const QFont& font)
{
    m_Logfont = font;
    for (GridRow& row : m_RowData)
        for (auto& cell : row)
            if (cell)
                cell->lfFont = font;
    const QFontMetrics fm(font);
    m_nMargin = fm.horizontalAdvance(QLatin1Char(' '));
    // A height of 16 without leading gives int(22.4) = 22. A mean character width of 7 and a
    // margin of 4 give a default column of 15 * 7 + 2 * 4 = 113.
    m_nDefCellHeight = int((fm.height() + fm.leading()) * 1.4);
    m_nDefCellWidth = 15 * fm.averageCharWidth() + 2 * m_nMargin;
    viewport()->update();
}

// A grid colour follows the system only while it still equals the system colour remembered from
// last time; one set to something else is kept. The remembered values are therefore replaced only
// after all the comparisons.
void CGridCtrl::OnSysColorChange()
{
    const COLORREF windowText = SysColour(QPalette::WindowText);
    const COLORREF window = SysColour(QPalette::Base);
    const COLORREF face = SysColour(QPalette::Button);
    const COLORREF shadow = SysColour(QPalette::Dark);
    if (m_crTextColour == m_crWindowText)
        m_crTextColour = windowText;
    if (m_crTextBkColour == m_crWindowColour)
        m_crTextBkColour = window;
    if (m_crBkColour == m_crShadow)
        m_crBkColour = shadow;
    if (m_crFixedTextColour == m_crWindowText)
        m_crFixedTextColour = windowText;
    if (m_crFixedBkColour == m_cr3DFace)
        m_crFixedBkColour = face;
    m_crWindowText = windowText;
    m_crWindowColour = window;
    m_cr3DFace = face;
    m_crShadow = shadow;
    viewport()->update();
}

void CGridCtrl::OnSettingChange()
{
    OnSysColorChange();
    m_nRowsPerWheelNotch = GetMouseScrollLines();
}
