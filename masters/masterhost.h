#pragma once
// What a master needs of the program shell: the output window (its log,
// prompt and input line), the master indicator, the insert mode, the
// document's views, a few dialogs and the commands to the main window. The
// shell implements it; tests record through it, so masters run headless.

#include <QString>
#include <QStringList>
#include <vector>

class CICDataSet;

class CICMasterHost
{
public:
    virtual ~CICMasterHost() = default;

    // The output window.
    virtual void AddOutputLine(const QString& text) = 0;
    virtual QString GetLastOutputLine() const = 0;
    virtual void ShowPrompt(const QString& text) = 0;
    virtual QString GetPrompt() const = 0;
    virtual void AppendToInputLine(const QString& text) = 0;
    // The text typed after the prompt.
    virtual QString GetTypedText() const = 0;
    virtual void FocusInputLine() {}
    virtual void SetInputLineReadOnly(int readOnly) = 0;

    // The status-bar master pane ("МАСТЕР", "МАСТЕР Цикл") and the insert
    // mode (32802).
    virtual void ShowMasterIndicator(int on, int cyclic) = 0;
    virtual int IsInsertMode() const { return 0; }

    // The document's views.
    virtual void SendMessageToDraftViews(unsigned message, int wParam, int lParam)
    {
        (void)message;
        (void)wParam;
        (void)lParam;
    }
    virtual void SendMessageToOperatorViews(unsigned message) { (void)message; }
    virtual void InvalidateDraftViews() {}
    virtual void UpdateAllViews() {}

    // Commands to the main window: sent (run before the call returns) or
    // posted (run later).
    virtual void SendCommand(unsigned id) = 0;
    virtual void PostCommand(unsigned id) { SendCommand(id); }

    // The file-open dialog (filter "*" or an extension): the chosen path,
    // empty on Cancel.
    virtual QString ChooseFile(const QString& caption, const QString& filter, const QString& folder)
    {
        (void)caption;
        (void)filter;
        (void)folder;
        return QString();
    }
    // The colour dialog: "%d:%d:%d" (red, green, blue), empty on Cancel.
    virtual QString ChooseColour() { return QString(); }

    // A list to choose one entry from: its index, -1 on Cancel.
    virtual int ChooseFromList(const QString& caption, const QStringList& items)
    {
        (void)caption;
        (void)items;
        return -1;
    }

    // A list of entries to check: checked holds one flag per entry on
    // entry and the user's choice after OK; false on Cancel.
    virtual bool ChooseSeveral(const QString& caption, const QStringList& items, std::vector<int>* checked)
    {
        (void)caption;
        (void)items;
        (void)checked;
        return false;
    }

    // A value from a named grid of values (the seam allowances); the shell
    // may ask in the one-value dialog. True after OK.
    virtual bool AskGridValue(const QString& grid, const QString& caption, QString* value)
    {
        (void)grid;
        return AskValue(caption, value);
    }

    // The one-value dialog; true after OK.
    virtual bool AskValue(const QString& caption, QString* value)
    {
        (void)caption;
        (void)value;
        return false;
    }

    // The grid of the pattern pieces' properties ("Свойства деталей") over
    // the table, the class column offering the classes; true after OK.
    virtual bool EditPieceTable(CICDataSet& table, const QStringList& classes)
    {
        (void)table;
        (void)classes;
        return false;
    }
    // The digitizer input ended: the hidden bars come back and the views
    // leave the tablet mode.
    virtual void EndTabletInput() {}
};
