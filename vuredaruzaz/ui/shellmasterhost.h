#pragma once
// The program shell as the masters see it: the output bar, the master
// indicator of the status bar, the insert mode, the active document's
// views and the commands of the main window.

#include "masters/masterhost.h"

#include <utility>

class CVuredaruzazApp;
class CVuredaruzazDoc;

class CICShellMasterHost : public CICMasterHost
{
public:
    // Also gives the application the masters' commands: step forward (the
    // typed text, as Enter), step back, complete (F10) and cancel.
    explicit CICShellMasterHost(CVuredaruzazApp& app);
    static bool OnMasterCommand(CVuredaruzazApp& app, int id);
    // Those commands by the active master: step forward when it takes
    // Enter, step back when busy, complete when complete, cancel while one
    // runs. Every other command: true.
    static bool IsMasterCommandEnabled(CVuredaruzazDoc* doc, int id);

    void AddOutputLine(const QString& text) override;
    QString GetLastOutputLine() const override;
    void ShowPrompt(const QString& text) override;
    QString GetPrompt() const override;
    void AppendToInputLine(const QString& text) override;
    QString GetTypedText() const override;
    void FocusInputLine() override;
    void SetInputLineReadOnly(int readOnly) override;

    void ShowMasterIndicator(int on, int cyclic) override;
    int IsInsertMode() const override;

    void SendMessageToDraftViews(unsigned message, int wParam, int lParam) override;
    void SendMessageToOperatorViews(unsigned message) override;
    void InvalidateDraftViews() override;
    void DropPickHighlights() override;
    void ReleaseDraftViewButtons() override;
    void UpdateAllViews() override;
    // The draft view of the active frame, else the document's first shown
    // construction view.
    void CentrePointerOnDraftView() override;

    void SendCommand(unsigned id) override;
    void PostCommand(unsigned id) override;

    QString ChooseFile(const QString& caption, const QString& filter, const QString& folder) override;
    QString ChooseColour() override;
    int ChooseFromList(const QString& caption, const QStringList& items, int width) override;
    bool ChooseSeveral(const QString& caption, const QStringList& items, std::vector<int>* checked) override;
    bool AskValue(const QString& caption, QString* value) override;
    // The value with the history of the earlier ones kept under the grid's
    // name (a number: a decimal comma becomes a point).
    bool AskGridValue(const QString& grid, const QString& caption, QString* value) override;
    bool EditPieceTable(CICDataSet& table, const QStringList& classes) override;
    void EndTabletInput() override;

    // 33009 "Список возможных значений" (Ctrl+W): the active master's
    // choice of values or of what it draws next.
    static bool OnListValuesCommand(CVuredaruzazApp& app, int id);
    static bool IsListValuesEnabled(CVuredaruzazDoc* doc);

    // The dialogs and services of the input and measuring masters
    // (shellmasterdialogs.cpp).
    CICDraft* GetGradationDraft() override;
    void AlignGradationTrios(CICDraftObject* point) override;
    int IsAltDown() const override;
    bool ChooseFromGrid(const QString& caption, const QStringList& rows, QString* chosen) override;
    bool ChooseDesignation(const QString& initial, QString* designation, bool* macro) override;
    int ChooseSeamCorner(const QString& pictureFolder) override;
    int EditSignValues(const QString& caption, const QStringList& labels, QStringList& values,
                       const std::function<void(const QStringList&)>& apply, bool applyOnOpening) override;
    bool EditSignValue(const QString& caption, const QString& prompt, QString* value,
                       const std::function<void(const QString&)>& apply) override;
    bool EditModuleCall(CICDSModuleParamTable& table, const QString& caption, const QString& description,
                        const QString& moduleText, const QString& folder, int* pickedRow) override;
    bool HasOperatorList() const override;
    void RunOperatorListToCursor() override;
    bool RunToLine(int line) override;
    CICDataSet* GetMeasureReport(int index) override;
    void SetReportToReopen(CICInterpreterDocument* document, int index) override { m_reopen = {document, index}; }
    // The report dialog that comes back after its variable master: the
    // command 33029 that master posted takes it, once.
    struct ReportToReopen
    {
        CICInterpreterDocument* document = nullptr;
        int index = -1;
    };
    ReportToReopen TakeReportToReopen() { return std::exchange(m_reopen, ReportToReopen()); }

private:
    // One row of a written block (a posted step forward).
    void RunPostedStep();

    CVuredaruzazApp& m_app;
    // Steps posted and not yet run; after a row that failed the rest of
    // them are dropped.
    int m_nPostedSteps = 0;
    bool m_bStepsStopped = false;
    bool m_bStepRunning = false;
    ReportToReopen m_reopen;
};
