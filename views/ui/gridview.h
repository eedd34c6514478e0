#pragma once
// A view hosting one bound grid over one data set, with the table-editing
// commands of the menus (rows, the block of rows and its application-wide
// copy, undo and redo) and every row painted in the colour of its state.
// The operator list derives from it.

#include "tabulon/grid/gridcell.h"

#include <QWidget>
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
    IDS_DELETE_FOLDER = 10048,   // "Вы уверены, что хотите удалить папку?"
};

class CICGridView : public QWidget
{
    Q_OBJECT
public:
    explicit CICGridView(QWidget* parent = nullptr);
    ~CICGridView() override;

    // Creates the grid on the first call.
    virtual void OnInitialUpdate();
    virtual uint32_t GetCellColour(int record, int field);

    void SetDataSet(CICDataSet* set);
    CICDataSet* GetDataSet() const;
    CICDbGrid* GetGrid() const { return m_pGrid; }
    void SetBlockCopyService(CICEnvironment* environment) { m_pEnvironment = environment; }

    void RecolourRows();
    void RecolourRow(int record);
    void ClearBlock();
    bool IsBlockMarked() const;

    virtual bool IsCommandEnabled(unsigned id) const;
    // false when the command is unavailable.
    virtual bool OnCommand(unsigned id);
    // The accelerator keys of the table commands; true when handled.
    virtual bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The grid's rectangle inside the client area.
    virtual QRect GridRect() const { return rect(); }

    void CreateGrid();
    // The shown records inside the block, in record order.
    std::vector<int> BlockRecords() const;
    void SelectAll(bool select);
    void MoveRow(int step);
    int Current() const;
    void CopyBlock();
    void PasteBlock();

    CICDbGrid* m_pGrid = nullptr;
    CICEnvironment* m_pEnvironment = nullptr;
};
