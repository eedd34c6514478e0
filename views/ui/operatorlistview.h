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
    OPERATOR_MODULE = 1028,
    HELP_NO_OPERATOR = 10001,
    IDS_ROW_TEXT = 32850,   // "СТРОКА"
};

// What the operator list needs of its document and interpreter.
class CICOperatorListDocument
{
public:
    virtual ~CICOperatorListDocument() = default;
    // The interpreter's current algorithm (the document's, or a module's).
    virtual CICDataSet* GetAlgorithm() = 0;
    virtual CICEnvironment* GetEnvironment() { return nullptr; }
    virtual int IsRunning() const { return 0; }
    virtual int HasMaster() const { return 0; }
    // The algorithm cursor: the row of the next operator to execute.
    virtual int GetAlgorithmCursor() const { return 0; }
    // Operator id (0 for none) and operand text of a row.
    virtual int GetOperatorId(int row) const = 0;
    virtual QString GetOperand(int row) const = 0;
    virtual QString GetCursorHint() const { return QString(); }
    // Interpreter runs: to the row (shift passed on), and again from the start.
    virtual void GoToLine(int row, int shift) { (void)row; (void)shift; }
    virtual void RunToLine(int row) { (void)row; }
    // Row editors.
    virtual void EditOperatorRow(int row, int isCursor) { (void)row; (void)isCursor; }
    virtual void StartModuleMaster(int row) { (void)row; }
    // A module name completed to its file, and opening it as a document.
    virtual QString ResolveModulePath(const QString& name) { return name; }
    virtual void OpenAlgorithm(const QString& path) { (void)path; }
    virtual void ShowHelp(unsigned context) { (void)context; }
};

class CVuredaruzazView : public CICGridView
{
    Q_OBJECT
public:
    explicit CVuredaruzazView(CICOperatorListDocument* document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    int OnMessage(unsigned message, int wParam, int lParam);
    void OnCursorMoved(int wParam, int row);
    void OnAlgorithmChanged();
    int GetCursorRow() const { return m_nCursorRow; }
    // The colour of the marker cell of a record row.
    uint32_t GetMarkerColour(int row) const;

    bool IsCommandEnabled(unsigned id) const override;
    bool OnCommand(unsigned id) override;
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers) override;
    // Opens the editor that fits the current row's operator.
    void EditOperator(bool shift);
    // Help context of a record row: its operator id + 1, 10001 without one.
    unsigned GetHelpContext(int row) const;

    int m_bOperandTableEdit = 0;
    int m_nCursorRow = 0;

protected:
    QRect GridRect() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintMarker(int row, uint32_t colour);

    CICOperatorListDocument* m_pDocument;
    bool m_bShift = false;
};
