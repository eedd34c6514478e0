#pragma once
// The operator list of an algorithm document: the grid view over the
// algorithm that the interpreter executes, with the marker cell on the
// algorithm cursor, the executed rows read-only, the row editors, running
// to the row under the cursor and the hint line of the cursor's operator.
// It reaches the document and the interpreter through
// CICOperatorListDocument.

#include "views/ui/gridview.h"

#include <QString>

class CICDataSet;
class CICEnvironment;

enum : unsigned {
    WM_LIST_CURSOR_MOVED = 1034,
    WM_LIST_ALGORITHM_CHANGED = 1040,
    WM_LIST_BEFORE_ROW_WRITE = 1042,
    WM_LIST_AFTER_ROW_WRITE = 1043,
    ID_RUN_TO_CURSOR = 32804,
    ID_RUN_AGAIN_TO_CURSOR = 32815,
    ID_EDIT_OPERATOR = 40811,
    ID_REDRAW = 32803,
    ID_INSERT_BRACKETS = 33062,
    ID_REMOVE_MISSING_OPERANDS = 32992,
    IDR_OPERATOR_LIST_MENU = 3123,
    ID_PALETTE_ALL = 32828,
    ID_PALETTE_POINTS = 32829,
    ID_PALETTE_LINES = 32830,
    ID_PALETTE_GRAPHIC = 32831,
    ID_PALETTE_PIECES = 32832,
    ID_PALETTE_STRUCTURE = 32833,
    OPERATOR_MODULE = 1028,
    OPERATOR_PARAMS = 1029,
    OPERATOR_OPEN_BRACKET = 1033,
    OPERATOR_CLOSE_BRACKET = 1034,
    OPERATOR_DXF_IMPORT = 1120,
    OPERATOR_BEZIER_CORRECTION = 1121,
    OPERATOR_DXF_IMPORT_2 = 1176,
    GRID_DOUBLE_CLICK = 2024,
    GRID_LBUTTON_UP = 2026,
    GRID_ROW_HEIGHT_CHANGED = 2028,
    IDS_DXF_SIZES = 16770,       // "В файле задана сетка с размерами:"
    IDS_DXF_NORMS_FOUND = 16837, // "Найден файл с нормами. ..."
    IDS_DXF_ADD_SIZES = 19013,   // "Добавить выделение этих размеров в параметрах размножения?"
    HELP_NO_OPERATOR = 10001,
    IDS_ROW_TEXT = 32850,   // "СТРОКА"
};

// What the operator list needs of its document and interpreter. Every
// hook is the program's to provide: a missing one must fail the build, not
// leave a command of the list doing nothing.
class CICOperatorListDocument
{
public:
    virtual ~CICOperatorListDocument() = default;
    // The interpreter's current algorithm (the document's, or a module's).
    virtual CICDataSet* GetAlgorithm() = 0;
    // The document's construction environment: the list's block copy.
    virtual CICEnvironment* GetEnvironment() = 0;
    virtual int IsRunning() const = 0;
    virtual int HasMaster() const = 0;
    // The algorithm cursor: the row of the next operator to execute.
    virtual int GetAlgorithmCursor() const = 0;
    // Operator id (0 for none) and operand text of a row.
    virtual int GetOperatorId(int row) const = 0;
    virtual QString GetOperand(int row) const = 0;
    virtual QString GetCursorHint() const = 0;
    // Interpreter runs: to the row (shift passed on), and again from the start.
    virtual void GoToLine(int row, int shift) = 0;
    virtual void RunToLine(int row) = 0;
    // The operand table editor of a row; it changes the row only when it
    // is the cursor row.
    virtual void EditOperatorRow(int row, int isCursor) = 0;
    // The module call master made the interpreter's active master for the
    // row: in edit mode, its parameters asked in a table, given the current
    // draft and the operator 1028, and reset. The list then hands it the
    // module (below).
    virtual void StartModuleMaster(int row) = 0;
    // The running master: a text as typed input, and its cancellation.
    virtual void PassInputToMaster(const QString& text) = 0;
    virtual void CancelMaster() = 0;
    // The module file chosen in the open dialog with picture preview
    // ("Выберите вызываемый модуль", remembered folder "LastModuleFolder",
    // else AlgorithmPath); false on Cancel.
    virtual bool ChooseModuleFile(QString& path) = 0;
    virtual QString GetAlgorithmPath() const = 0;
    // The module's parameter table filled from its "Параметры" and
    // "ОписательП" rows and the call's values, given to the master; throws
    // when the module cannot be loaded.
    virtual void SetModuleParamValues(const QString& module, const QStringList& values) = 0;
    // A module name completed to its file, and opening it as a document.
    virtual QString ResolveModulePath(const QString& name) = 0;
    virtual void OpenAlgorithm(const QString& path) = 0;
    virtual void ShowHelp(unsigned context) = 0;

    // The operator palette with a kind filter (0 all, 1 points, 2 lines,
    // 4 graphic, 8 pieces, 32 structure); it inserts the chosen operator.
    virtual void ShowOperatorPalette(int kindFilter) = 0;
    // The basic-operator palette (command 33014).
    virtual void OnBasicOperators() = 0;
    // "Удалить несуществующие операнды" (32992), and whether it can change
    // the current row (the rule of the program's menu entry).
    virtual void RemoveMissingOperands() = 0;
    virtual bool CanRemoveMissingOperands() const = 0;
    // The bracket levels of the shown algorithm computed again.
    virtual void RecomputeBracketLevels() = 0;
    // Every draft view of the document repaints.
    virtual void InvalidateDraftViews() = 0;
    // A new row with the operator before the row (the algorithm's field 1
    // holds the operator id).
    virtual void InsertOperatorRow(int row, int operatorId);
    virtual void EditBezierCorrection() = 0;
    // The parameter-table editor of a "Параметры" row.
    virtual void EditParamsRow(int row) = 0;
    // The folder ImportPath of the settings.
    virtual QString GetImportPath() const = 0;
    // A DXF import's file, its grid item and the items after it: the
    // file's sizes added to the grading sizes of the interpreter.
    virtual void AddGradingSizes(const QString& file, const QString& grid, const QStringList& rest) = 0;
    // Typed characters while a master runs go to the input line.
    virtual void PassCharToInputLine(const QString& text) = 0;
    // And so do the master keys (Enter, Esc, Ctrl+Backspace).
    virtual void PassKeyToInputLine(int key, Qt::KeyboardModifiers modifiers) = 0;
    // Status-bar pane 2 of the main window.
    virtual void SetRowStatusText(const QString& text) = 0;
    // The application's identification mode (32801) and the draft view
    // showing the objects that a row built.
    virtual int IsIdentificationMode() const = 0;
    virtual void IdentifyRow(int row) = 0;
};

class CVuredaruzazView : public CICGridView
{
    Q_OBJECT
public:
    explicit CVuredaruzazView(CICOperatorListDocument* document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    // The row-height limit and its colour as the settings give them now;
    // the rows are laid out again under them.
    void ApplyViewSettings();
    int OnMessage(unsigned message, int wParam, int lParam);
    void OnCursorMoved(int wParam, int row);
    void OnAlgorithmChanged();
    // After a whole run or a refresh: bound to the interpreter's algorithm,
    // the marker on its cursor in the "Оператор" colour.
    void FollowAlgorithm();
    int GetCursorRow() const { return m_nCursorRow; }
    // The colour of the marker cell of a record row.
    uint32_t GetMarkerColour(int row) const;

    bool IsCommandEnabled(unsigned id) const override;
    bool OnCommand(unsigned id) override;
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers) override;
    // Opens the editor that fits the current row's operator; shift: Shift
    // held with the key or click that asked for it.
    void EditOperator(bool shift);
    // Help context of a record row: its operator id + 1, 10001 without one.
    unsigned GetHelpContext(int row) const;
    // The grid's notifications: double click, left button up (with the
    // state of Shift), focus cell change (-101) and row height change.
    void OnGridNotify(int code, int gridRow, int gridCol, bool shift);
    // A character typed in the list.
    bool OnChar(const QString& text);
    // A chosen module file as the operand names it: without ".cnstr", inside
    // AlgorithmPath as the rest after it (backslashes), quoted when it holds
    // a blank.
    static QString ModuleNameFromPath(const QString& path, const QString& algorithmPath);
    // The AAMA DXF check of an import row.
    void CheckDxfRow(int row);
    void AddFindColumns() override;
    std::vector<unsigned> ContextMenuCommands() const override;

    void AddReplaceColumns() override;

    int m_bOperandTableEdit = 0;
    int m_nCursorRow = 0;

protected:
    QRect GridRect() const override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintMarker(int row, uint32_t colour);
    // shift: Shift held with the key or click that ran the command.
    void RunTo(bool again, bool shift);
    // Shift with the input event being handled.
    static bool ShiftOfEvent();
    void CallModule(int row, const QString& operand);
    void Redraw();

    CICOperatorListDocument* m_pDocument;
    bool m_bNotifyConnected = false;
};
