#pragma once
// A view hosting one bound grid over one data set, with the table-editing
// commands of the menus (rows, the block of rows and its application-wide
// copy, undo and redo) and every row painted in the colour of its state.
// The operator list derives from it.

#include "tabulon/grid/gridcell.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CICDataSet;
class CICDbGrid;
class CICEnvironment;

enum : unsigned {
    ID_ROW_INSERT = 40794,
    ID_ROW_APPEND = 40866,
    ID_ROW_DELETE = 40795,
    ID_ROW_COMMENT = 40806,
    ID_ROW_DOWN = 40841,
    ID_ROW_UP = 40842,
    ID_ROW_NORMALISE = 40854,
    ID_ROWS_NORMALISE = 40855,
    ID_ROW_SELECT = 40924,
    ID_BLOCK_START = 40856,
    ID_BLOCK_END = 40857,
    ID_BLOCK_COPY = 40858,
    ID_BLOCK_PASTE = 40859,
    ID_BLOCK_CUT = 40923,
    ID_BLOCK_COMMENT = 40965,
    ID_SELECT_ALL_ROWS = 32982,
    ID_UNSELECT_ALL_ROWS = 32983,
    ID_BLOCK_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_EDIT_GRID_COPY = 57634,
    ID_EDIT_GRID_CUT = 57635,
    ID_EDIT_GRID_PASTE = 57637,
    ID_GRID_COPY_ALL = 40925,
    ID_EDIT_FIND = 57636,
    ID_EDIT_REPLACE = 57641,
    ID_GRID_PRINT = 57607,
    ID_FOLDER_CREATE = 40966,
    ID_FOLDER_INTO_ABOVE = 40967,
    ID_FOLDER_INTO_BELOW = 40970,
    ID_FOLDER_TOGGLE = 40968,
    ID_FOLDER_INSERT_INTO = 40969,
    ID_FOLDER_EMPTY = 40971,
    IDR_GRID_MENU = 3121,      // the grid's context menu
    IDD_GRID_FIND = 2046,      // "Найти"
    IDD_GRID_REPLACE = 2045,   // "Заменить"
    IDS_DELETE_FOLDER = 10048,   // "Вы уверены, что хотите удалить папку?"
};

// The modeless find and replace dialogs of a grid view. They belong to the
// program shell, which installs the factory at start; without one the find
// and replace commands do nothing.
class CICGridSearchDialog
{
public:
    virtual ~CICGridSearchDialog() = default;
    // Remembers the grid and empties the field list.
    virtual void SetGrid(CICDbGrid* grid) = 0;
    // A data-set field index that the dialog searches (or replaces in).
    virtual void AddSearchColumn(int field) = 0;
    virtual bool IsWindowCreated() const = 0;
    // Creates and shows the modeless window.
    virtual void Create(QWidget* parent) = 0;
};

using CICGridSearchDialogFactory = std::function<std::unique_ptr<CICGridSearchDialog>(unsigned dialogId)>;

class CICGridView : public QWidget
{
    Q_OBJECT
public:
    // blockCopy: the application-wide copy of blocks of rows, which every
    // view of the family copies into and pastes from.
    explicit CICGridView(CICEnvironment& blockCopy, QWidget* parent = nullptr);
    ~CICGridView() override;

    // Creates the grid on the first call.
    virtual void OnInitialUpdate();
    virtual uint32_t GetCellColour(int record, int field);
    // The fields that find searches and replace changes.
    virtual void AddFindColumns() {}
    virtual void AddReplaceColumns() {}

    void SetDataSet(CICDataSet* set);
    // The settings' colours and font of the tables, again after the
    // settings sheet's OK.
    void ApplyViewSettings();
    CICDataSet* GetDataSet() const;
    CICDbGrid* GetGrid() const { return m_pGrid; }

    void RecolourRows();
    void RecolourRow(int record);
    void ClearBlock();
    bool IsBlockMarked() const;

    virtual bool IsCommandEnabled(unsigned id) const;
    // false when the command is unavailable.
    virtual bool OnCommand(unsigned id);
    // The accelerator keys of the table commands; true when handled.
    virtual bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    static void SetSearchDialogFactory(CICGridSearchDialogFactory factory);
    CICGridSearchDialog* GetFindDialog() const { return m_pFindDlg.get(); }
    CICGridSearchDialog* GetReplaceDialog() const { return m_pReplaceDlg.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The grid's rectangle inside the client area.
    virtual QRect GridRect() const { return rect(); }

    void CreateGrid();
    // The float columns share the width and the rows take their text's
    // height; only a shown grid has the size to measure against.
    void FitGrid();
    // The context menu of the grid (3121; the operator list's 3123).
    virtual std::vector<unsigned> ContextMenuCommands() const;
    void ShowContextMenu(QPoint global);
    // The text of a context menu entry.
    virtual QString CommandText(unsigned id) const;
    // The shown records inside the block, in record order.
    std::vector<int> BlockRecords() const;
    // The block becomes the records start..end.
    void MarkBlock(int start, int end);
    void SelectAll(bool select);
    // The changes of one command that makes several of them, taken back by
    // one undo and done again by one redo. Only for an action that changes
    // something: an empty step would take an undo of its own.
    void AsOneUndoStep(const std::function<void()>& action);
    void MoveRow(int step);
    int Current() const;
    // The block into the application's copy; false when nothing was copied.
    bool CopyBlock();
    void PasteBlock();
    bool FoldersAllowed() const;
    // A new record at the current one, put into the folder (-1: none) and
    // posted; its row.
    int InsertInFolder(int folder);
    // After a folder opened, closed or changed, or rows were pasted or
    // moved: the filter and the grid follow, and the record becomes current
    // again (the grid's rebuild walks every record). With keepShown, that
    // record stays shown if it was, even where the filter now leaves it out.
    void RefreshFolders(int record, bool keepShown = false);
    // The folder of the shown record above the current one, the target of
    // 40967 and of the insert into a folder (-1: none).
    int FolderAboveTarget() const;
    bool FolderCommandEnabled(unsigned id) const;
    void FolderCommand(unsigned id);
    void OpenSearchDialog(unsigned id);

    CICDbGrid* m_pGrid = nullptr;
    CICEnvironment* m_pEnvironment;
    // The current row was brought into sight while the grid was hidden:
    // again once it is shown with its size.
    bool m_bShowCurrentWhenShown = false;
    std::unique_ptr<CICGridSearchDialog> m_pFindDlg;
    std::unique_ptr<CICGridSearchDialog> m_pReplaceDlg;
};
