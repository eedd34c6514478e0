#pragma once
// What the algorithm table needs of the parts above it: the document that
// owns it (built with the program's shell) and the dialogs and grid state of
// the windows. Both are interfaces here; the shell installs the real ones,
// tests install doubles. Without a window layer installed, the dialogs
// answer Cancel.

#include <QString>

class CICDSModuleParamTable;
class CICOperatorDefinition;

// The owning document as the algorithm sees it.
class CICAlgorithmDocument
{
public:
    virtual ~CICAlgorithmDocument() = default;

    // Set while the document loads or runs without asking anything.
    virtual int IsQuiet() const = 0;
    virtual void SetModifiedFlag(int modified = 1) = 0;
    // Message 1034 (the current line) to the document's operator lists.
    virtual void SendMessageToOperatorViews(unsigned message, int lParam, unsigned wParam) = 0;
    virtual QString GetDesignation() const = 0;
    virtual void SetDesignation(const QString& designation) = 0;
    // The document template's file extension.
    virtual QString GetFilterExtension() const { return QStringLiteral(".cnstr"); }
    // The interpreter's completion of a module name (flag as it takes it).
    virtual QString ResolveModulePath(const QString& name, int flag) = 0;
    // The interpreter's temporary draft objects deleted; the draft views
    // repainted; one step of the run (the row the operand editor has just
    // written).
    virtual void ClearDraftObjects() = 0;
    virtual void InvalidateDraftViews() {}
    virtual void StepForward() = 0;
};

// Dialogs and grid state of the window layer.
class CICAlgorithmUi
{
public:
    virtual ~CICAlgorithmUi() = default;

    // The algorithm password dialog; true with the typed text after OK.
    virtual bool AskAlgorithmPassword(QString* typed) = 0;
    // The module parameter dialog: true after OK, with the designation as
    // edited.
    virtual bool EditModuleParameters(CICDSModuleParamTable& table, const QString& caption, const QString& folder,
                                      QString* designation, const QString& algorithmName) = 0;
    // The operator dialog over the parameter table; execute asks for the row
    // to be run after OK.
    virtual bool EditOperator(CICDSModuleParamTable& table, const QString& caption,
                              const CICOperatorDefinition* definition, bool editable, bool* execute) = 0;
    // The operator masters' normalisation of one operand item of a type,
    // the operand at index of the operator: a file name with a blank goes
    // back into quotes, a name loses its blanks.
    virtual QString NormaliseOperandItem(const QString& item, int operandType, int operatorId, int index) = 0;
    // The caret index of the grid's in-place editor while it has the focus,
    // -1 otherwise.
    virtual int GetCellEditorCaret() = 0;
    // The current grid column (fixed header column counted) of the operator
    // list of the document, its frame activated; -1 without such a list.
    virtual int GetOperatorListColumn(CICAlgorithmDocument* document) = 0;
    // The all-variables dialog; true with the chosen name after OK.
    virtual bool ChooseVariable(CICAlgorithmDocument* document, const QString& initialName, QString* name) = 0;
    // Ends the cell edit and puts the caret of an edit control at a position.
    virtual void FinishCellEdit(int caret) = 0;
};

namespace kv {

// The installed window layer (null: none). The caller keeps ownership.
CICAlgorithmUi* AlgorithmUi();
void SetAlgorithmUi(CICAlgorithmUi* ui);

// A cell's text split at the caret of its editor: all of it before the
// caret when there is none (caret 0 or less).
void SplitAtCaret(const QString& text, int caret, QString* head, QString* tail);
// The text before the caret with a name chosen from the variable list in
// place of its last word (what follows its last operator character).
QString ReplaceLastWord(const QString& head, const QString& name);

} // namespace kv
