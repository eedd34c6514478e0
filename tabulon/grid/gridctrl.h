#pragma once
// The grid window: text cells in rows and columns with fixed heading rows at
// the top and fixed columns at the left, selection, in-place editing,
// clipboard, drag and drop, printing and a comma-separated text file form.
// The scroll positions are pixels of non-fixed content; only the rows and
// columns inside the paint area are ever drawn.

#include "tabulon/grid/gridcell.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QPainter;
class QPrinter;
class CGridCtrl;
class CTitleTip;

// Virtual key codes the keyboard handling works with.
enum : unsigned {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
    VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_DELETE = 46,
};

// The virtual key of a Qt key (letters as 'A'..'Z'), 0 for others.
unsigned VirtualKeyOf(int qtKey);

// Notification codes between the grid, its owner and its in-place control.
enum : int {
    GVN_SELCHANGING = -100, GVN_SELCHANGED = -101, GVN_BEGINDRAG = -109,
    GVN_BEGINLABELEDIT = -175, GVN_ENDLABELEDIT = -176,
    GVN_DBLCLICK = 2024, GVN_CHAR_READONLY = 2025, GVN_LCLICK = 2026, GVN_RCLICK = 2027,
    GVN_ROWHEIGHT_CHANGED = 2028, GVN_SELECT_LIST = 2029, GVN_EDIT_GROWN = 5,
};
constexpr unsigned IDC_INPLACE_CONTROL = 8;

// Drop effects.
enum : int { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2 };

// Modifier keys held with a drag (MK_CONTROL as the drop handlers see it).
enum : unsigned { MK_SHIFT = 0x4, MK_CONTROL = 0x8 };

// One print job's page numbers and drawing area.
struct CPrintInfo
{
    int m_nCurPage = 1;
    int m_nMinPage = 1;
    int m_nMaxPage = 1;
    QRect m_rectDraw;
};

// The grid's side of dropping: the window accepts drops while registered.
class CGridDropTarget
{
public:
    bool Register(CGridCtrl* grid);
    void Revoke();
    bool IsRegistered() const { return m_bRegistered; }

private:
    CGridCtrl* m_pGridCtrl = nullptr;
    bool m_bRegistered = false;
};

// The wheel lines of the desktop settings: 3 when unset, -1 for one page.
int GetMouseScrollLines();

class CGridCtrl : public QAbstractScrollArea, public CObject
{
    Q_OBJECT
    KV_DECLARE_DYNCREATE(CGridCtrl)

public:
    enum MouseMode {
        MOUSE_NOTHING = 0, MOUSE_SELECT_ALL = 1, MOUSE_SELECT_COL = 2, MOUSE_SELECT_ROW = 3,
        MOUSE_SELECT_CELLS = 4, MOUSE_OVER_ROW_DIVIDE = 6, MOUSE_SIZING_ROW = 7, MOUSE_OVER_COL_DIVIDE = 8,
        MOUSE_SIZING_COL = 9, MOUSE_PREPARE_EDIT = 10, MOUSE_PREPARE_DRAG = 11, MOUSE_DRAGGING = 12,
    };

    explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, QWidget* parent = nullptr);
    ~CGridCtrl() override;

    int m_bForwardChars = 0;

    // Places the grid in a parent with a control id; every row and column
    // takes the default size.
    bool Create(const QRect& rect, QWidget* parent, unsigned id);
    unsigned GetDlgCtrlID() const { return m_nID; }

    // ---- counts and cells
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    bool SetRowCount(int rows);
    bool SetColumnCount(int cols);
    bool SetFixedRowCount(int rows, bool stopArrows = true);
    bool SetFixedColumnCount(int cols, bool stopArrows = true);

    bool IsValid(int row, int col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    bool IsValid(const CCellRange& range) const;
    bool IsCellFixed(int row, int col) const { return row < m_nFixedRows || col < m_nFixedCols; }
    CCellRange GetCellRange() const { return CCellRange(0, 0, m_nRows - 1, m_nCols - 1); }

    bool SetItem(const _GV_ITEM* item);
    bool GetItem(_GV_ITEM* item);
    bool SetItemText(int row, int col, const QString& text);
    virtual QString GetItemText(int row, int col);
    bool SetItemData(int row, int col, intptr_t data);
    intptr_t GetItemData(int row, int col) const;
    bool SetItemImage(int row, int col, int image);
    int GetItemImage(int row, int col) const;
    bool SetItemState(int row, int col, uint32_t state);
    uint32_t GetItemState(int row, int col) const;
    bool SetItemFormat(int row, int col, uint32_t format);
    uint32_t GetItemFormat(int row, int col) const;
    bool SetItemBkColour(int row, int col, COLORREF colour = CLR_NONE_SET);
    COLORREF GetItemBkColour(int row, int col) const;
    bool SetItemFgColour(int row, int col, COLORREF colour = CLR_NONE_SET);
    COLORREF GetItemFgColour(int row, int col) const;
    bool SetItemFont(int row, int col, const QFont* font);
    const QFont* GetItemFont(int row, int col) const;

    int InsertColumn(const QString& heading, uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int col = -1);
    int InsertRow(const QString& heading, int row = -1);
    bool DeleteColumn(int col);
    bool DeleteRow(int row);
    bool DeleteNonFixedRows();
    bool DeleteAllItems();
    CCellID GetNextItem(const CCellID& start, int flags) const;
    bool SortTextItems(int col, bool ascending);
    using CompareFunc = int (*)(intptr_t, intptr_t, intptr_t);
    bool SortItems(CompareFunc compare, int col, bool ascending, intptr_t data = 0);

    // ---- layout and scrolling
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    bool SetColumnWidth(int col, int width);
    bool SetRowHeight(int row, int height);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetVirtualHeight() const;
    int GetVirtualWidth() const;
    QSize GetTextExtent(const QString& text, bool bold = true) const;
    virtual QSize GetCellExtent(int row, int col);
    bool AutoSizeColumn(int col);
    bool AutoSizeRow(int row);
    void AutoSizeColumns();
    void AutoSizeRows();
    void AutoSize();
    // Before the grid is shown its width is not yet its own: the fit waits
    // for the show.
    void ExpandColumnsToFit();
    void ExpandRowsToFit();
    void ExpandToFit();
    bool GetCellOrigin(int row, int col, QPoint* p) const;
    bool GetCellOrigin(const CCellID& cell, QPoint* p) const { return GetCellOrigin(cell.row, cell.col, p); }
    bool GetCellRect(int row, int col, QRect* rect) const;
    bool GetCellRect(const CCellID& cell, QRect* rect) const { return GetCellRect(cell.row, cell.col, rect); }
    bool GetTextRect(int row, int col, QRect* rect) const;
    bool GetTextRect(const CCellID& cell, QRect* rect) const { return GetTextRect(cell.row, cell.col, rect); }
    CCellID GetCellFromPt(QPoint point, bool allowFixed = true) const;
    bool IsCellVisible(int row, int col) const;
    bool IsCellVisible(const CCellID& cell) const { return IsCellVisible(cell.row, cell.col); }
    bool IsCellFullVisible(int row, int col) const;
    bool IsCellFullVisible(const CCellID& cell) const { return IsCellFullVisible(cell.row, cell.col); }
    void EnsureVisible(int row, int col);
    void EnsureVisible(const CCellID& cell) { EnsureVisible(cell.row, cell.col); }
    // Scroll requests as the scroll bars send them.
    enum ScrollCode { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
                      SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8 };
    void OnHScroll(int code, int trackPos = 0);
    void OnVScroll(int code, int trackPos = 0);
    int GetScrollPos32(Qt::Orientation bar) const;

    // ---- focus, keyboard, editing
    CCellID SetFocusCell(const CCellID& cell, bool redraw = true);
    CCellID SetFocusCell(int row, int col, bool redraw = true) { return SetFocusCell(CCellID(row, col), redraw); }
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    void SetModified(bool modified = true, int row = -1, int col = -1);
    bool GetModified(int row = -1, int col = -1) const;
    void SetEditable(bool editable = true) { m_bEditable = editable; }
    bool IsEditable() const { return m_bEditable; }
    void SetListMode(bool listMode = true) { m_bListMode = listMode; }
    bool GetListMode() const { return m_bListMode; }
    void SetHandleTabKey(bool handle = true) { m_bHandleTabKey = handle; }
    bool GetHandleTabKey() const { return m_bHandleTabKey; }
    void SetStartSelect(bool startSelect) { m_bStartSelect = startSelect; }
    virtual void OnKeyDown(unsigned key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void OnChar(unsigned ch, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // An in-place control reports to the grid (code -176, 2029 or 5).
    int OnInPlaceNotify(int code, const _GV_ITEM& item);
    // The in-place editor now open, or null.
    QWidget* GetInPlaceControl() const { return m_pInPlace.data(); }
    // Ends an open in-place editor wherever the focus is: its text is
    // stored as Enter stores it.
    void EndInPlaceEdit();
    // The key (a shortcut check or a press) an event filter sees on its way
    // to the open in-place editor, or null: lets a dialog keep its own keys.
    const QKeyEvent* KeyForInPlaceEditor(QObject* watched, QEvent* event) const;

    // ---- hooks and extensions
    bool IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
    virtual bool IsCellEditable(int row, int col) const;
    virtual QStringList& GetItemList(int row, int col);
    void SetMaxRowHeight(int height) { m_nMaxRowHeight = height; }
    int GetMaxRowHeight() const { return m_nMaxRowHeight; }
    void SetRowStyleCut(bool cut, int row);
    bool GetRowStyleCut(int row) const;
    void SetMultiLine(bool multiLine);
    bool GetMulitiline() const { return m_bMultiLine; }
    bool SetDefaultColumnWidth(int col, int width);
    int GetDefaultColumnWidth(int col) const;
    void SetHeaderString(const QString& header) { m_strHeader = header; }
    int InsertRowWithRedraw(const QString& heading, int row = -1);
    bool DeleteRowWithRedraw(int row);
    void SetPopupMenuID(unsigned id) { m_nPopupMenuId = id; }
    void SetMouseClickNotify(bool on) { m_bMouseClickNotify = on; }
    void SetSendMouseClickNotify(bool on) { m_bMouseClickNotify = on; }
    void SetLastCaretPoint(QPoint point) { m_LastCaretPoint = point; }
    QPoint GetLastCaretPoint() const { return m_LastCaretPoint; }
    int GetSelectedCount() const { return int(m_SelectedCellMap.size()); }
    void EnableSelection(bool enable = true);
    void SetEnableSelection(bool enable = true) { m_bEnableSelection = enable; }
    bool IsSelectable() const { return m_bEnableSelection; }
    void InitTipsAndDrop();

    // ---- drawing, colours, fonts
    void SetTextColor(COLORREF c) { m_crTextColour = c; }
    COLORREF GetTextColor() const { return m_crTextColour; }
    void SetTextBkColor(COLORREF c) { m_crTextBkColour = c; }
    COLORREF GetTextBkColor() const { return m_crTextBkColour; }
    void SetBkColor(COLORREF c) { m_crBkColour = c; }
    COLORREF GetBkColor() const { return m_crBkColour; }
    void SetFixedTextColor(COLORREF c) { m_crFixedTextColour = c; }
    COLORREF GetFixedTextColor() const { return m_crFixedTextColour; }
    void SetFixedBkColor(COLORREF c) { m_crFixedBkColour = c; }
    COLORREF GetFixedBkColor() const { return m_crFixedBkColour; }
    void SetGridColor(COLORREF c) { m_crGridColour = c; }
    COLORREF GetGridColor() const { return m_crGridColour; }
    void SetCellDefBkColor(COLORREF c) { m_crCellDefBkColour = c; }
    COLORREF GetCellDefBkColor() const { return m_crCellDefBkColour; }
    void SetGridLines(int lines);
    int GetGridLines() const { return m_nGridLines; }
    void SetFixedBorderRaised(bool raised);
    bool GetFixedBorderRaised() const { return m_bFixedBorderRaised; }
    void SetDoubleBuffering(bool on) { m_bDoubleBuffer = on; }
    bool GetDoubleBuffering() const { return m_bDoubleBuffer; }
    void EnableTitleTips(bool on) { m_bTitleTips = on; }
    bool GetTitleTips() const { return m_bTitleTips; }
    void SetRedraw(bool allow, bool resetScrollBars = false);
    bool IsRedrawAllowed() const { return m_bAllowDraw; }
    bool RedrawCell(int row, int col);
    bool RedrawCell(const CCellID& cell) { return RedrawCell(cell.row, cell.col); }
    bool RedrawRow(int row);
    bool RedrawColumn(int col);
    // The grid's font: copied into every cell; sets the margin and the
    // default row height and column width.
    void SetGridFont(const QFont& font);
    const QFont& GetGridFont() const { return m_Logfont; }
    int GetMargin() const { return m_nMargin; }
    void SetMargin(int margin) { m_nMargin = margin; }
    int GetDefCellHeight() const { return m_nDefCellHeight; }
    int GetDefCellWidth() const { return m_nDefCellWidth; }
    // System colours changed: colours still equal to the old system ones follow.
    void OnSysColorChange();
    void OnSettingChange();
    // Draws the grid into a painter clipped to clip (client coordinates).
    virtual void OnDraw(QPainter* painter, const QRect& clip);
    CTitleTip* GetTitleTip() const { return m_pTitleTip; }
    // Cell images, not owned.
    void SetImageList(const QList<QPixmap>* images) { m_pImageList = images; }
    const QList<QPixmap>* GetImageList() const { return m_pImageList; }

    // ---- mouse and selection
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRedraw = false);
    void SetSelectedRange(const CCellRange& range, bool forceRedraw = false);
    CCellRange GetSelectedCellRange() const;
    void SetSingleRowSelection(bool on = true) { m_bSingleRowSelection = on; }
    bool GetSingleRowSelection() const { return m_bSingleRowSelection; }
    void SetRowResize(bool on = true) { m_bAllowRowResize = on; }
    bool GetRowResize() const { return m_bAllowRowResize; }
    void SetColumnResize(bool on = true) { m_bAllowColumnResize = on; }
    bool GetColumnResize() const { return m_bAllowColumnResize; }
    void SetHeaderSort(bool on = true) { m_bSortOnClick = on; }
    bool GetHeaderSort() const { return m_bSortOnClick; }
    int GetMouseMode() const { return m_MouseMode; }
    virtual void OnEditSelectAll();
    // Mouse handling by message (client coordinates of the viewport).
    void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void OnLButtonUp(QPoint point);
    void OnMouseMove(QPoint point, Qt::MouseButtons buttons);
    void OnLButtonDblClk(QPoint point);
    void OnRButtonUp(QPoint point);
    void OnTimer(int id);

    // ---- clipboard, drag and drop, printing, files
    virtual void CutSelectedText();
    virtual QMimeData* CopyTextFromGrid();
    virtual bool PasteTextToGrid(CCellID cell, const QMimeData* data);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    bool CanEditCopy() const;
    bool CanEditCut() const;
    bool CanEditPaste() const;
    void EnableDragAndDrop(bool allow = true) { m_bAllowDragAndDrop = allow; }
    bool GetDragAndDrop() const { return m_bAllowDragAndDrop; }
    void OnBeginDrag();
    // The focus cell drawn into an image of its size (null without one).
    virtual std::unique_ptr<QPixmap> CreateDragImage(QPoint* size);
    int OnDragEnter(const QMimeData* data, unsigned keyState, QPoint point);
    int OnDragOver(const QMimeData* data, unsigned keyState, QPoint point);
    void OnDragLeave();
    bool OnDrop(const QMimeData* data, int effect, QPoint point);
    // The print dialog, then the job.
    void Print();
    // The job on a printer already set up (a PDF file in tests); false when a page failed.
    bool PrintTo(QPrinter& printer);
    virtual void OnBeginPrinting(QPainter* dc, CPrintInfo* info);
    virtual void OnPrint(QPainter* dc, CPrintInfo* info);
    virtual void OnEndPrinting(QPainter* dc, CPrintInfo* info);
    bool Save(const QString& fileName);
    bool Load(const QString& fileName);

    // The data in a clipboard or drag payload as the grid reads it: the 8-bit
    // text up to its first zero byte.
    static bool HasGridText(const QMimeData* data);
    static QString GridTextOf(const QMimeData* data);

signals:
    // A notification to the owner: code, row, column.
    void gridNotify(int code, int row, int col);
    // The command message after a left click that went down on a cell.
    void gridCommand();
    // A character sent on to the owner while m_bForwardChars is set.
    void forwardedChar(unsigned ch);
    // A right click with a popup menu id, the focus already on the cell
    // clicked: the menu to show at a global point.
    void popupMenuRequested(unsigned menuId, QPoint globalPos);
    // A cell's edit ended and is stored: after the end-of-edit notification
    // (-176) and after the hook that writes it on (a bound grid's post).
    void editStored(int row, int col);

protected:
    // The rows of a cell store.
    using GridRow = std::vector<std::unique_ptr<CGridCell>>;

    CGridCell* GetCell(int row, int col) const;
    bool SetCell(int row, int col, std::unique_ptr<CGridCell> cell);
    virtual std::unique_ptr<CGridCell> CreateCell(int row, int col);
    virtual void EmptyCell(CGridCell* cell, int row, int col);
    bool SortTextItems(int col, bool ascending, int low, int high);
    bool SortItems(CompareFunc compare, int col, bool ascending, intptr_t data, int low, int high);
    void SwapRows(int a, int b);

    virtual int SendMessageToParent(int row, int col, int code);
    virtual void OnStartEdit(int row, int col) { (void)row; (void)col; }
    virtual void OnEndEdit(int row, int col) { SetModified(false, row, col); }
    virtual void BeforeSetFocusCell(int row, int col) { (void)row; (void)col; }
    virtual void AfterSetFocusCell() {}
    virtual void OnFixedColumnClick(CCellID& cell);
    virtual void OnFixedRowClick(CCellID& cell);
    // Whether a click in the caption row first puts the focus on the first
    // row below it; a grid whose caption only sorts keeps its current row.
    virtual bool CaptionClickMovesFocus() const { return true; }
    virtual void OnEndEditCell(int row, int col, const QString& text);
    virtual void OnEditCell(int row, int col, unsigned firstChar);
    // Opens a masked line over a cell for a secret: it starts empty but for
    // the key that opened it, and what is typed goes to OnMaskedText, never
    // into the cell (so it is neither shown nor copied).
    void EditMasked(int row, int col, unsigned firstChar);
    virtual void OnMaskedText(int row, int col, const QString& text) { (void)row; (void)col; (void)text; }
    virtual void CreateInPlaceEditControl(const QRect& rect, unsigned style, unsigned id, int row, int col,
                                          const QString& text, int firstChar);
    virtual bool DrawFixedCell(QPainter* dc, int row, int col, QRect rect, bool eraseBkgnd = false);
    virtual bool DrawCell(QPainter* dc, int row, int col, QRect rect, bool eraseBkgnd = false);
    virtual void CallSelectList(const QString& text) { (void)text; }
    virtual void PrintColumnHeadings(QPainter* dc, CPrintInfo* info);
    virtual void PrintHeader(QPainter* dc, CPrintInfo* info);
    virtual void PrintFooter(QPainter* dc, CPrintInfo* info);
    // Every text a print job writes goes through here.
    virtual void PrintText(QPainter* dc, const QRect& rect, const QString& text, int flags);

    int GetVirtualRowStart(int row) const;
    CCellID GetTopleftNonFixedCell() const;
    CCellRange GetVisibleNonFixedCellRange(QRect* out = nullptr) const;
    CCellRange GetUnobstructedNonFixedCellRange() const;
    bool GetCellRangeRect(const CCellRange& range, QRect* rect) const;
    void ResetScrollBars();
    void SetScrollPos32(Qt::Orientation bar, int pos);
    void VScrollGrid(int rows, int startRow);
    void ResetSelectedRange();
    void SelectAllCells();
    void SelectColumns(CCellID cell);
    void SelectRows(CCellID cell);
    void SelectCells(CCellID cell);
    void OnSelecting(const CCellID& cell);
    int SetMouseMode(int mode) { const int old = m_MouseMode; m_MouseMode = MouseMode(mode); return old; }
    bool MouseOverRowResizeArea(QPoint point) const;
    bool MouseOverColumnResizeArea(QPoint point) const;
    bool InvalidateCellRect(const CCellID& cell);
    bool InvalidateCellRect(const CCellRange& range);
    void EraseBkgnd(QPainter* dc, const QRect& clip);
    void MoveFocusRowTo(int row);
    QFont CellFont(const CGridCell* cell, bool bold) const;
    int ClientWidth() const;
    int ClientHeight() const;
    // Takes the keyboard focus; an open in-place editor ends its edit first.
    void TakeFocus();
    // Not in a document window behind the active one.
    bool InFrontOfItsWindow() const;
    // The grid window's size changed.
    void OnSize(const QResizeEvent* event);

    // Qt entry points.
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A column fit asked for before the grid is shown runs once it is:
    // true when fit is kept for then, false when the grid is shown already.
    bool FitWhenShown(std::function<void()> fit);
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    bool TabMovesWithin(bool next) const;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // A dialog's Cancel (the button with id 2 or the reject button of a
    // button box, Esc on the grid, the window's close button) drops the
    // cell being edited: a click on its Cancel leaves the editor the focus,
    // and an edit that ends as the dialog closes rejected ends as Esc ends
    // it, without the end-of-edit notices; the cell and its record keep
    // what they held.
    void KeepFocusFromCancel();
    bool ClosedByCancel() const;

    // ---- members
    unsigned m_nPopupMenuId = 0;
    bool m_bStartSelect = false;
    COLORREF m_crTextColour, m_crTextBkColour, m_crBkColour, m_crFixedTextColour, m_crFixedBkColour;
    COLORREF m_crGridColour = 0xC0C0C0;
    COLORREF m_crCellDefBkColour = CLR_NONE_SET;
    COLORREF m_crWindowText, m_crWindowColour, m_cr3DFace, m_crShadow;
    bool m_bMouseClickNotify = false;
    int m_nGridLines = 3;
    bool m_bEditable = true;
    bool m_bModified = false;
    bool m_bAllowDragAndDrop = false;
    bool m_bListMode = false;
    bool m_bSingleRowSelection = false;
    bool m_bAllowDraw = true;
    bool m_bEnableSelection = true;
    bool m_bSortOnClick = true;
    bool m_bHandleTabKey = true;
    bool m_bDoubleBuffer = true;
    bool m_bTitleTips = true;
    std::function<void()> m_fitWhenShown;
    bool m_bMultiLine = false;
    bool m_bFixedBorderRaised = true;
    int m_nMaxRowHeight = 0;
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    int m_nArrowStopRow = 0, m_nArrowStopCol = 0;
    std::vector<int> m_arRowHeights, m_arColWidths, m_arColDefWidths;
    std::vector<uint32_t> m_arRowStyles;
    int m_nMargin = 0;
    int m_nDefCellWidth = 30;
    int m_nDefCellHeight = 10;
    int m_nVScrollMax = 0, m_nHScrollMax = 0;
    QFont m_Logfont;
    QStringList m_arItemList;
    const QList<QPixmap>* m_pImageList = nullptr;
    std::vector<GridRow> m_RowData;
    MouseMode m_MouseMode = MOUSE_NOTHING;
    QPoint m_LeftClickDownPoint, m_LastMousePoint, m_LastCaretPoint{-1, -1};
    CCellID m_LeftClickDownCell, m_SelectionStartCell, m_idCurrentCell;
    int m_nTimerID = 0;
    int m_nTimerInterval = 25;
    int m_nResizeCaptureRange = 3;
    bool m_bAllowRowResize = true, m_bAllowColumnResize = true;
    int m_nRowsPerWheelNotch = 3;
    QHash<uint32_t, CCellID> m_SelectedCellMap, m_PrevSelectedCellMap;
    CTitleTip* m_pTitleTip = nullptr;
    CCellID m_LastDragOverCell;
    CGridDropTarget m_DropTarget;
    int m_nPrintCharWidth = 0, m_nPrintCharHeight = 0, m_nPageHeight = 0, m_nPageWidth = 0,
        m_nPageLogHeight = 0, m_nDevWidth = 0, m_nDevHeight = 0;
    QFont m_PrintFont;
    // Between the begin and the end of printing: cells are drawn as on
    // paper, whatever device the painter draws on.
    bool m_bPrinting = false;
    QString m_strHeader;
    bool m_bAscending = true;
    int m_SortColumn = -1;
    QPointer<QWidget> m_pInPlace;
    bool m_bMaskedEdit = false;
    int m_nSizingLine = -1;         // the inverted bar while a divider is dragged
    bool m_bHadFocusOnPress = false;
    bool m_bCellsMarked = false;    // some cell may carry the modified bit
    unsigned m_nID = 0;

private:
    friend class CGridDropTarget;
    // Sums of row heights from the first row: kept for fast row lookups,
    // rebuilt after a height or count change.
    const std::vector<int>& RowStarts() const;
    void RowsChanged() { m_bRowStartsDirty = true; }
    // The font into every cell, the margin and the default sizes.
    void TakeFont(const QFont& font);
    bool m_bSettingFont = false;
    int RowAtOffset(int y) const;   // first row whose start + height exceeds y
    mutable std::vector<int> m_rowStarts;
    mutable bool m_bRowStartsDirty = true;
    bool m_bInScroll = false;
    static bool s_bInSize;
};
