#pragma once
// What a master needs of the program shell: the output window (its log,
// prompt and input line), the master indicator, the insert mode, the
// document's views, a few dialogs and the commands to the main window. The
// shell implements it; tests record through it, so masters run headless.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CICDataSet;
class CICDraft;
class CICInterpreterDocument;
class CICDraftObject;
class CICDSModuleParamTable;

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
    virtual void FocusInputLine() = 0;
    virtual void SetInputLineReadOnly(int readOnly) = 0;

    // The status-bar master pane ("МАСТЕР", "МАСТЕР Цикл") and the insert
    // mode (32802).
    virtual void ShowMasterIndicator(int on, int cyclic) = 0;
    virtual int IsInsertMode() const = 0;

    // The document's views.
    virtual void SendMessageToDraftViews(unsigned message, int wParam, int lParam) = 0;
    virtual void SendMessageToOperatorViews(unsigned message) = 0;
    virtual void InvalidateDraftViews() = 0;
    virtual void UpdateAllViews() = 0;
    // The master that took the picks has ended: the draft views show the
    // objects picked for it plainly again.
    virtual void DropPickHighlights() = 0;
    // The mouse pointer to the centre of the draft view the user works in.
    virtual void CentrePointerOnDraftView() = 0;

    // Commands to the main window: sent (run before the call returns) or
    // posted (run later).
    virtual void SendCommand(unsigned id) = 0;
    virtual void PostCommand(unsigned id) = 0;

    // The file-open dialog (filter "*" or an extension): the chosen path,
    // empty on Cancel.
    virtual QString ChooseFile(const QString& caption, const QString& filter, const QString& folder) = 0;
    // The colour dialog: "%d:%d:%d" (red, green, blue), empty on Cancel.
    virtual QString ChooseColour() = 0;

    // A list to choose one entry from: its index, -1 on Cancel. A width
    // above 0 is the dialog's width in pixels; 0 leaves it to the entries.
    virtual int ChooseFromList(const QString& caption, const QStringList& items, int width) = 0;

    // A list of entries to check: checked holds one flag per entry on
    // entry and the user's choice after OK; false on Cancel.
    virtual bool ChooseSeveral(const QString& caption, const QStringList& items, std::vector<int>* checked) = 0;

    // A value from a named grid of values (the seam allowances); the shell
    // may ask in the one-value dialog. True after OK.
    virtual bool AskGridValue(const QString& grid, const QString& caption, QString* value) = 0;

    // The one-value dialog; true after OK.
    virtual bool AskValue(const QString& caption, QString* value) = 0;

    // ---- What the input, measuring and module masters ask besides.

    // The document's gradation draft (the trio drafts overlaid); null when
    // it has none.
    virtual CICDraft* GetGradationDraft() = 0;
    // Every trio's copies in the gradation draft moved so that the trio's
    // point of the given point's name falls on that point.
    virtual void AlignGradationTrios(CICDraftObject* point) = 0;
    // Alt held at this moment.
    virtual int IsAltDown() const = 0;
    // A one-column list with a locate box: true after OK with the text
    // chosen (or typed in the box).
    virtual bool ChooseFromGrid(const QString& caption, const QStringList& rows, QString* chosen) = 0;
    // Every name an expression can use, opened on the initial name: true
    // after OK with the chosen designation; macro is set when Shift and Alt
    // were held as the list closed.
    virtual bool ChooseDesignation(const QString& initial, QString* designation, bool* macro) = 0;
    // The picture buttons of the seam corner types: the 1-based number of
    // the button pressed, 0 on Cancel.
    virtual int ChooseSeamCorner(const QString& pictureFolder) = 0;
    // The two values behind a sign, each with its label and a mouse button:
    // 0 Cancel, 1 OK, 2 or 3 the mouse button of the first or the second
    // value. The values are edited in place; every change is tried at once
    // through apply, also as the dialog opens when applyOnOpening is set.
    enum { kValuesCancel = 0, kValuesOk = 1, kValuesMouse1 = 2, kValuesMouse2 = 3 };
    virtual int EditSignValues(const QString& caption, const QStringList& labels, QStringList& values,
                               const std::function<void(const QStringList&)>& apply, bool applyOnOpening) = 0;
    // One value behind a sign; every change is tried at once through apply.
    // True after OK.
    virtual bool EditSignValue(const QString& caption, const QString& prompt, QString* value,
                               const std::function<void(const QString&)>& apply) = 0;
    // The parameters of a module call in their table: true after OK;
    // pickedRow gets the row whose value is to be picked in the draft, -1
    // for none.
    virtual bool EditModuleCall(CICDSModuleParamTable& table, const QString& caption, const QString& description,
                                const QString& moduleText, const QString& folder, int* pickedRow) = 0;
    // The draft view forgets its pressed button, so that the click that
    // gave a number goes on as no drag.
    virtual void ReleaseDraftViewButtons() = 0;
    // The document's operator list, and its run up to the cursor row.
    virtual bool HasOperatorList() const = 0;
    virtual void RunOperatorListToCursor() = 0;
    // The algorithm run again from the start up to the line; false when the
    // host leaves it to the master.
    virtual bool RunToLine(int line) = 0;
    // A measurement report of the document by index, and the document's
    // report whose dialog opens again when the report-variable master has
    // ended (the command it posts takes it once).
    virtual CICDataSet* GetMeasureReport(int index) = 0;
    virtual void SetReportToReopen(CICInterpreterDocument* document, int index) = 0;
    // The grid of the pattern pieces' properties ("Свойства деталей") over
    // the table, the class column offering the classes; true after OK.
    virtual bool EditPieceTable(CICDataSet& table, const QStringList& classes) = 0;
    // The digitizer input ended: the hidden bars come back and the views
    // leave the tablet mode.
    virtual void EndTabletInput() = 0;
};
