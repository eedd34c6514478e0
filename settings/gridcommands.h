#pragma once
// The row commands of the grid dialogs on their data set, apart from the
// window: their ids (accelerator table 3111), their enabling rules, blocks
// of rows and the application's copy of rows that blocks go to. Both grid
// dialog bases run them.

#include "geometry/environment.h"

#include <functional>

class CICDataSet;

// Command ids of the grid dialogs (accelerator table 3111).
namespace GridCmd {
enum : unsigned {
    Insert = 40794,         // Ctrl+I
    Append = 40866,         // Ctrl+A
    Delete = 40795,         // Ctrl+Y
    MoveDown = 40841,       // Ctrl+D
    MoveUp = 40842,         // Ctrl+U
    Comment = 40806,        // Alt+R
    Select = 40924,         // Alt+S, Alt+W
    FitRow = 40854,
    BlockStart = 40856,     // F6
    BlockEnd = 40857,       // F8
    CopyBlock = 40858,      // F11
    CutBlock = 40923,
    PasteBlock = 40859,     // F12
    CommentBlock = 40965,
    CopyText = 40925,       // Ctrl+W
    Copy = 57634,           // Ctrl+C
    Cut = 57635,            // Ctrl+X
    Paste = 57637,          // Ctrl+V
    Undo = 57643,           // Ctrl+Z, Alt+Backspace
    Redo = 57644,           // Alt+Shift+Backspace
    Print = 57607,          // Ctrl+P
    Recalculate = 32793,    // F4
    Properties = 40811,     // Ctrl+Enter
    Button1 = 1293,
    Button2 = 1294,
    Button3 = 1295,
};
}

// The application's copy of table rows: the grids copy blocks into it and
// paste from it. Owns the copy.
class CICRowClipboard
{
public:
    // Replaces the copy by a new data set of the same class holding rows
    // first..last of the source; null when the class cannot be made.
    static CICDataSet* Store(CICDataSet* source, int first, int last);
    static CICDataSet* Get();
    static void Release();
    // That copy as the grid views copy blocks into it, where no document's
    // environment stands in between (the dialogs of the application).
    static CICEnvironment& Service();
};

// The row commands of a grid dialog on its data set. Refusals of the data
// set's hooks make a command do nothing.
class CICGridCommands
{
public:
    explicit CICGridCommands(CICDataSet* dataSet = nullptr) : m_pDataSet(dataSet) {}
    void SetDataSet(CICDataSet* dataSet) { m_pDataSet = dataSet; }
    CICDataSet* GetDataSet() const { return m_pDataSet; }

    // Whether the command is enabled now; unknown commands are.
    bool IsEnabled(unsigned id) const;
    // Runs a row command; false when the id is not one of them or its
    // condition failed.
    bool Run(unsigned id);

    // Blocks of rows: the data set's copy range.
    bool IsBlockValid() const;
    void SetBlockStart(int row);
    void SetBlockEnd(int row);
    void ClearBlock();

    // Called after the block changed (the dialog recolours its grid).
    std::function<void()> m_onBlockChanged;

private:
    bool DeleteCurrent();
    bool CommentBlock();
    bool CommentBlockAllowed() const;
    bool PasteBlock();
    void AfterBlockChange(bool storeCopy);

    CICDataSet* m_pDataSet = nullptr;
};
