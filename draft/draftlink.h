#pragma once
// What the draft needs of the interpreter that works on it. The interpreter
// (a higher layer) derives from this and attaches itself with
// CICDraft::SetInterpreter; drafts without one (base, grading and trio
// drafts) use the answers of this base: no views, no algorithm, version 23,
// errors thrown as plain system exceptions.

#include <QString>

// Evaluates the texts of the expression language. The interpreter installs
// its calculator; CICDraftTestCalculator in the tests stands in for it.
class CICDraftCalculator
{
public:
    virtual ~CICDraftCalculator() = default;
    // The value of an expression; a CICException on any error.
    virtual double Calculate(const QString& expression) = 0;
    // The same with lengths in the document's units turned into 0.1 mm.
    virtual double CalculateScaled(const QString& expression) = 0;
};

class CICDraftInterpreterLink
{
public:
    virtual ~CICDraftInterpreterLink() = default;

    // The document's file version (the archive reads version-dependent
    // parts by it).
    virtual int GetDocumentVersion() const { return 23; }
    // The current line of the document's algorithm and the operator id of
    // that line.
    virtual int GetCurrentLine() const { return 0; }
    virtual int GetCurrentOperatorId() const { return 0; }
    // The pick mode of the active master, 0 without one: 8 takes points
    // only, 9 to 11 lines only.
    virtual int GetPickMode() const { return 0; }
    // Capture mode: a module is being made from a block of rows.
    virtual int IsCaptureMode() const { return 0; }
    virtual void AddCapturedName(const QString& name) { (void)name; }

    // Errors that end the operator row; both must throw.
    [[noreturn]] virtual void RaiseInterpreterError(unsigned id, const QString& name);
    [[noreturn]] virtual void ThrowParseErrorId(unsigned id, const QString& operand);

    // Messages to the document's views: draft views (1037, 1038) and tab
    // views (1039, 1044, 1045), sent synchronously.
    virtual void SendToDraftViews(unsigned message, int lParam) { (void)message; (void)lParam; }
    virtual void SendToTabViews(unsigned message, int lParam) { (void)message; (void)lParam; }

    // The calculator of the interpreter; null when none is installed.
    virtual CICDraftCalculator* GetCalculator() { return nullptr; }
    // 1 when the document's formula table has a formula of that name.
    virtual int IsFormulaName(const QString& name) const { (void)name; return 0; }
    // A line in the output window (errors that must not stop drawing).
    virtual void ReportToOutput(const QString& text) { (void)text; }

    // Operand text of an algorithm row; 0 when there is no such row.
    virtual int GetOperandText(int row, QString& text) const { (void)row; (void)text; return 0; }
    virtual int SetOperandText(int row, const QString& text) { (void)row; (void)text; return 0; }

    // The document, for callers that know its class.
    virtual void* GetOwnerDocument() const { return nullptr; }
};

// Message numbers of the draft to its views.
enum : unsigned {
    WM_DRAFT_POSTED = 1037,         // lParam: the row, after a post
    WM_DRAFT_BEFORE_CHANGE = 1038,  // lParam: the row, before an edit or delete
    WM_DRAFT_REBUILD_TABS = 1039,
    WM_DRAFT_SELECT_SHEET = 1044,   // lParam: the sheet index
    WM_DRAFT_RETAKE_TAB = 1045,
};
