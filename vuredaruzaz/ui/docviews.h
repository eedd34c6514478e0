#pragma once
// The window side of one open algorithm document: what its operator list,
// sheet tabs, draft views and model views ask of the document, its
// interpreter and the running master, and the document's messages to them.
// The application keeps one for every open document, next to it; the
// frames that show the document register here.

#include "views/ui/draftview.h"
#include "views/ui/modelview.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QList>
#include <QPointer>
#include <functional>

class CChildFrame;
class CDlgDraftShow;
class CICBlack;
class CICMaster;
class CICTabView;

class CICDocViews : public CICDocumentWindows,
                    public CICDraftViewDocument,
                    public CICOperatorListDocument,
                    public CICModelViewSource
{
public:
    // The document's own model, or its second model (the model view by
    // norms) for the view that shows it.
    explicit CICDocViews(CVuredaruzazDoc* document);
    ~CICDocViews() override;
    CICDocViews(const CICDocViews&) = delete;
    CICDocViews& operator=(const CICDocViews&) = delete;

    CVuredaruzazDoc* Document() const { return m_pDoc; }

    // The frames showing the document, in the order they were opened.
    void AddFrame(CChildFrame* frame);
    void RemoveFrame(CChildFrame* frame);
    const QList<CChildFrame*>& Frames() const { return m_frames; }
    QList<CVuredaruzazView*> OperatorViews() const;
    QList<CICTabView*> TabViews() const;
    QList<CICModelView*> ModelViews() const;
    // After a run: every sheet of the draft has its tab, the lists show
    // the cursor, the drafts repaint.
    void RefreshAll();

    // Errors of the interpreter and the masters inside a window handler:
    // reported and swallowed (the input line gets the focus back); false
    // when the action threw.
    static bool Report(const std::function<void()>& action);

    // CICDocumentWindows.
    int SendMessageToViews(unsigned message, int lParam, const QString& viewClass, int wParam) override;
    int CloseViewFrames(const QString& viewClass) override;
    void InvalidateDraftViews() override;
    bool PixelsToDraft(double px, double py, double* dx, double* dy) override;
    void AppendToInputLine(const QString& text) override;
    void ShowPromptOnDraftViews(const QString& text) override;
    void RefreshMaskCombos() override;
    void OpenMeasureReports() override;
    int EditMeasureReport(int index, int offerAddNew) override;
    void PostMainCommand(unsigned id) override;
    bool AskInsertString(int mode, QString* text, bool* separate) override;
    // The draft object list, parented to the main window; Ctrl+Space in it
    // adds the object's name to the operand of the algorithm's current row.
    void OpenDraftShow(int kind) override;
    void CloseDraftShow() override;
    bool IsDraftShowOpen() const override;
    void ModifiedChanged() override;

    // CICDraftViewDocument and CICOperatorListDocument.
    CICDraft* GetCurrentDraft() override { return m_pDoc->GetCurrentDraft(); }
    CICEnvironment* GetEnvironment() override { return m_pDoc->GetEnvironment(); }
    // The sheets' Undo and Redo act on the algorithm.
    int CanUndoAlgorithm() const override { return m_pDoc->m_algorithm.CanUndo(); }
    int CanRedoAlgorithm() const override { return m_pDoc->m_algorithm.CanRedo(); }
    void UndoAlgorithm() override { m_pDoc->m_algorithm.Undo(); }
    void RedoAlgorithm() override { m_pDoc->m_algorithm.Redo(); }
    // The C key in insertion mode: the interpreter's text for the current
    // row's operand.
    void InsertTextIntoRow(int withoutShift) override;
    // The value dialog of the masters (the Bezier correction's point count).
    bool AskValue(const QString& prompt, QString& text) override;
    int IsRunning() const override { return m_pDoc->m_interpreter.IsRunning(); }
    int HasMaster() const override { return m_pDoc->m_interpreter.GetActiveMaster() != nullptr; }
    int GetPickMode() const override;
    void SetMasterMousePoint(double x, double y) override;
    bool PassPickToMaster(const QString& text) override;
    QString ChooseName(const QStringList& names) override;
    int IsIdentificationMode() const override;
    int CopyIdentificationText() const override;
    int IsInsertionMode() const override;
    bool AppendToCurrentOperand(const QString& name) override;
    void GoToAlgorithmRow(int row) override;
    void PassInputToMaster(const QString& text) override;
    // Esc on a draft view: the master stops and goes, without finishing.
    void StopMaster() override;
    void HideControlBars() override;
    void RestoreControlBars() override;
    // The digitizer's fragment is framed: the tablet drawing master starts.
    void StartTabletInput() override;
    // The temporary objects of the running master and of its parents.
    std::vector<CICDraftObject*> GetMasterObjects() override;
    std::vector<CICDraftObject*> GetPreviewObjects() override;
    void ShowSheetTab(int sheet) override;
    // The Bezier correction master's handles through the draft view's
    // context menu, and its row reopened from the operator list.
    int IsBezierCorrection() const override;
    int GetMasterNodesShown() const override;
    int IsBezierHandleFixed(double x, double y) const override;
    void SetBezierHandleFixed(int fixed, double x, double y) override;
    void ResetBezierHandle(double x, double y) override;
    int GetBezierIntervalPointCount(double x, double y) const override;
    void SetBezierIntervalPointCount(int count, double x, double y) override;
    void BeginBezierDrag(double x, double y) override;
    void EndBezierDrag() override;
    void EditBezierCorrection() override;

    // The running master's side of a pick: its operator (operator masters
    // only), its kind, the Ctrl flag of an operator master, the point it
    // was given last, an input handed to it directly.
    int GetMasterOperatorId() const override;
    int GetMasterInputCount() const override;
    int IsCalculatorMaster() const override;
    int IsMultiExecutionMaster() const override;
    void SetMasterCtrlFlag() override;
    CICDraftObject* GetMasterLastPicked() const override;
    void SetMasterLastPicked(CICDraftObject* object) override;
    void AcceptMasterInput(const QString& text) override;
    // The measuring masters and the line section started on a pick, the
    // sign's text editing; errors are reported.
    void StartMasterDistance(CICDraftObject* point) override;
    void StartMasterDistanceCurve(CICDraftObject* line) override;
    void StartMasterAngle3P(CICDraftObject* point) override;
    void StartMasterDirection(CICDraftObject* line, CICDraftObject* nearPoint) override;
    void StartMasterTwoPointsOnLine(CICDraftObject* line) override;
    void StartMasterEditBindVar(const QString& name) override;
    // The operator list runs to the row as its "run to the cursor" does.
    void RunToAlgorithmRow(int row) override;
    // A "Модуль" row edited from the operator list: the module call master
    // in edit mode with its table (docviewsmodule.cpp).
    void StartModuleMaster(int row) override;
    void CancelMaster() override;
    // The running master's step back (Ctrl+Backspace); the picks it took
    // back are no longer shown as picked.
    void StepBackMaster();
    // The master took the input line's text: the picks written onto the
    // line that it does not name are no longer shown as picked.
    void SettleLinePicks(const QString& taken);
    bool ChooseModuleFile(QString& path) override;
    QString GetAlgorithmPath() const override;
    void SetModuleParamValues(const QString& module, const QStringList& values) override;
    // The grading sheet frame comes to the front when the document has a
    // grading draft to show in it.
    CICDraft* ActivateGradingView() override;
    // The gradation draft, its trios chosen in the trio dialog, and the
    // fixed-point master (docviewsgradation.cpp).
    CICDraft* GetGradingDraft() override;
    bool ChooseGradingTrios(std::vector<TrioDraft>& chosen) override;
    void CompareSizes(CICDraftView* view) override;
    void StartDraftGradation() override;
    // The help page of a context (the draft, model and operator views).
    void ShowHelp(unsigned context) override;
    // A printed sheet joins the document's history.
    void FillHistoryRecord(CICBlack* entry) override;
    void RecordPrint(const CICBlack& entry) override;

    CICDataSet* GetAlgorithm() override;
    int GetAlgorithmCursor() const override;
    int GetOperatorId(int row) const override;
    QString GetOperand(int row) const override;
    QString GetCursorHint() const override;
    void GoToLine(int row, int shift) override;
    void RunToLine(int row) override;
    // A module that cannot be found is reported: the path is then empty.
    QString ResolveModulePath(const QString& name) override;
    void OpenAlgorithm(const QString& path) override;
    // The input line takes the focus and the character.
    void PassCharToInputLine(const QString& text) override { AppendToInputLine(text); }
    void PassKeyToInputLine(int key, Qt::KeyboardModifiers modifiers) override;
    void SetRowStatusText(const QString& text) override;
    QString GetImportPath() const override;
    // The row editors and row commands of the list (docviewsrows.cpp): the
    // operand table of the row shown (a module's rows only shown), the
    // parameter table of the document's "Параметры" row, the document's
    // palette, basic-operator and missing-operand commands, the bracket
    // levels of the shown algorithm, the sizes of a DXF file added to the
    // grading trios, the objects of a row shown on the draft views.
    void EditOperatorRow(int row, int isCursor) override;
    void EditParamsRow(int row) override;
    void ShowOperatorPalette(int kindFilter) override;
    void OnBasicOperators() override;
    void RemoveMissingOperands() override;
    bool CanRemoveMissingOperands() const override;
    void RecomputeBracketLevels() override;
    void AddGradingSizes(const QString& file, const QString& grid, const QStringList& rest) override;
    void IdentifyRow(int row) override;

    // CICModelViewSource over the document's model.
    QStringList GetPieceNames() const override;
    int GetTrioCount() const override { return m_pDoc->m_model.GetTrioCount(); }
    int IsTrioEnabled(int trio) const override;
    uint32_t GetTrioColour(int trio) const override;
    std::vector<Piece> GetPieces(int trio, const QString& name) const override;
    bool GetPieceExtent(const QString& name, double& x1, double& x2, double& y1, double& y2) const override;
    int IsIndividual() const override { return m_pDoc->m_model.m_bIndividual; }
    void GetTrioSigns(int trio, QString& size, QString& height, QString& fullness) const override;
    QStringList GetSignOrder(int sign) const override;
    int GetCurrentTrio() const override;
    void SetTrioEnabled(int trio, int enabled) override;
    bool IsShownByAnotherView(const CICModelView* view) const override;
    void SetTrioColour(int trio, uint32_t colour) override;
    // Every piece name's pieces of the enabled trios over each other on
    // their fixed points.
    void AlignPieces(CICDrawVector* layer) override;
    int IsFaceDown() const override { return m_pDoc->m_model.IsFaceDown(); }
    QString GetFileName() const override { return m_pDoc->m_model.m_strFileName; }
    void SetFileName(const QString& name) override { m_pDoc->m_model.m_strFileName = name; }
    // The trio choice over the model's trios in the current set.
    bool ChooseTrios() override;
    // "Свойства деталей": the model's piece table, read-only, in the
    // piece information grid; the chosen row's piece.
    bool ChoosePieceFromList(QString& name) override;
    QString GetDosModelPath() const override;
    void ExportDosModel(const QString& path, const QString& fileName) override;
    // The group print dialog over the model (defined with the output
    // commands).
    bool ChoosePrintGroup(QStringList& names) override;

private:
    // The algorithm the lists show; own: it is the document's.
    CICAlgorithm* EditableAlgorithm(bool* own) const;
    // A command of the program for this document while it is the active one.
    void RunDocumentCommand(unsigned id);
    // The interpreter's running master, or null.
    CICMaster* ActiveMaster() const;
    // After a master started on a pick: the views repaint and follow.
    void AfterMasterStart();
    // Runs a measuring master's starter for the picked object; when no
    // master could be made the pick goes to the running master instead.
    void StartMeasuring(const std::function<void()>& start, CICDraftObject* picked);

    CVuredaruzazDoc* m_pDoc;
    QList<CChildFrame*> m_frames;
    QPointer<CDlgDraftShow> m_draftShow;
    // The point a master was given last, by name: the draft's objects are
    // rebuilt by every run. Forgotten when another master runs.
    const CICMaster* m_pLastPickMaster = nullptr;
    QString m_strLastPicked;
};
