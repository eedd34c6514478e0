#pragma once
// The grid dialog of the settings: one data set in a bound grid with OK,
// Cancel and up to three extra buttons, and a search box above the grid
// when the caller names the field it searches. Ending a cell edit (and OK) runs
// the table's record check; its message keeps the dialog open. In choose
// mode a double click on a data cell runs OK. The keys of the grid dialogs
// act on the table: Ctrl+I inserts a row at the current one, Ctrl+A appends
// one (also to an empty table), Ctrl+Y deletes the current row while others
// are left, Ctrl+D and Ctrl+U move it, Alt+R comments it, F6 and F8 mark a
// block of rows, F11 copies it, F12 pastes the copied rows, Ctrl+Z and
// Alt+Shift+Backspace undo and redo, Ctrl+W copies the rows as text, Ctrl+P
// prints. In a cell being edited they first end the edit, or leave it going
// on where they cannot act; the cell editor's own use of them (Ctrl+A
// selecting the text typed) gives way.

#include "settings/gridcommands.h"

#include <QDialog>
#include <QString>
#include <functional>

class CGridCtrl;
class CICDataSet;
class CICDbGrid;
class CICField;
class CICLocateEdit;
class QPushButton;

// Esc and Enter pressed on a dialog's grid. The grid takes every key it
// gets, so the dialog sees these two only through this filter on the grid
// and its viewport: Esc cancels the dialog; Enter goes to onEnter, which
// answers whether it took the key (without one the grid keeps Enter).
class CGridDialogKeys : public QObject
{
public:
    CGridDialogKeys(QDialog* dialog, CGridCtrl* grid, std::function<bool()> onEnter = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* m_dialog;
    std::function<bool()> m_onEnter;
};

class CDlgGrid : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgGrid(QWidget* parent = nullptr);
    ~CDlgGrid() override;

    void SetDataSet(CICDataSet* dataSet);
    CICDataSet* GetDataSet() const { return m_pDataSet; }
    CICGridCommands& Commands() { return m_commands; }
    void SetGridWidth(int width) { m_nGridWidth = width; }
    void SetChooseMode(bool on) { m_bChoose = on; }
    // Off: OK only ends the cell edit and the dialog stays open.
    void SetOkEnds(bool on) { m_bOkEnds = on; }
    void SetMultiLine(bool on) { m_bMultiLine = on; }
    // Grows the dialog to 96 % of the screen's height when it is lower.
    void SetFitScreenHeight(bool on) { m_bFitScreenHeight = on; }
    void SetHelpTopic(unsigned topic) { m_nHelpTopic = topic; }
    void SetExtraButton(int index, const QString& text);
    // The field the search box above the grid looks for what is typed; the
    // box shows only with one.
    void SetLocateField(CICField* field) { m_pLocateField = field; }

    CICDbGrid* Grid() const { return m_grid; }
    QPushButton* ExtraButton(int index) const { return index >= 0 && index < 3 ? m_extra[index] : nullptr; }

    // Fills the table (once, before the grid is bound).
    virtual void OnInitDialog() {}
    // Binds the grid (the first time the dialog is shown or run).
    void SetUpGrid();
    // The table's record check; false (message shown) keeps the dialog.
    virtual bool EndCellEdit();
    // A cell's editing ended; the record check by default.
    virtual void OnCellEditEnded() { EndCellEdit(); }
    virtual void OnExtraButton(int /*index*/) {}
    // The row commands; the table's hooks may refuse them. InsertRecord
    // runs only with a current row that the table lets insert at.
    virtual void InsertRecord();
    virtual void AppendRecord();
    void DeleteRecord();
    // Runs a command of the grid dialogs' keys; false when it did nothing.
    virtual bool OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    // The table's rows changed by a key (deleted, moved, pasted, undone).
    virtual void OnRowsChanged() {}
    // A double click on a grid cell (row, column of the grid).
    void OnDoubleClick(int row);

    void accept() override;
    int exec() override;

protected:
    // The focus on the first editable cell of the row just added.
    void FocusNewRow();
    // Whether the row commands can act on the table as it stands.
    bool CanInsert() const;
    bool CanAppend() const;
    bool CanDelete() const;
    void FitColumns();
    // The block colour on the data cells of the block's shown rows.
    void RecolourBlock(bool blockRowsOnly = false);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CICDataSet* m_pDataSet = nullptr;
    CICField* m_pLocateField = nullptr;
    CICDbGrid* m_grid = nullptr;
    CICLocateEdit* m_locateEdit = nullptr;
    QPushButton* m_extra[3] = {};
    int m_nGridWidth = 600;
    bool m_bChoose = false;
    bool m_bOkEnds = true;
    bool m_bMultiLine = false;
    bool m_bFitScreenHeight = false;
    bool m_bSetUp = false;
    unsigned m_nHelpTopic = 0;
    CICGridCommands m_commands;

private:
    // Whether the dialog takes the key of the command (the recalculation,
    // cut and properties keys are its variants' own).
    static bool IsBound(unsigned id);
    // A key's command, the cell edit ended first.
    void RunKeyCommand(unsigned id);
};
