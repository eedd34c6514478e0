#pragma once
// The construction program's dialogs behind the algorithm table's requests
// (password, module parameters, operator operands, the variable list) and
// behind the document commands that only open a dialog (properties, called
// modules, operator palettes).

#include "interpreter/algorithmhost.h"
#include "model/formulas.h"
#include "vuredaruzaz/doccommands.h"

#include <QPointer>
#include <QString>
#include <functional>

class CICDbGrid;
class CVuredaruzazApp;
class CVuredaruzazDoc;
class QWidget;

class CICShellAlgorithmUi : public CICAlgorithmUi, public CICFormulasUi
{
public:
    // activeDocument: the document whose draft the operand editor checks
    // against; parent: the dialogs' parent window (either may give null).
    CICShellAlgorithmUi(std::function<CVuredaruzazDoc*()> activeDocument, std::function<QWidget*()> parent);

    bool AskAlgorithmPassword(QString* typed) override;
    bool EditModuleParameters(CICDSModuleParamTable& table, const QString& caption, const QString& folder,
                              QString* designation, const QString& algorithmName) override;
    bool EditOperator(CICDSModuleParamTable& table, const QString& caption, const CICOperatorDefinition* definition,
                      bool editable, bool* execute) override;
    bool ChooseVariable(CICAlgorithmDocument* document, const QString& initialName, QString* name) override;
    // The caret of the grid's cell editor that has the focus.
    int GetCellEditorCaret() override;
    // The current column of the document's operator list (the one editing
    // a cell, else its first), whose frame comes to the front; the list is
    // kept for FinishCellEdit.
    int GetOperatorListColumn(CICAlgorithmDocument* document) override;
    // Enter to that list's grid: the cell editor opens on the written row,
    // with the caret at the position.
    void FinishCellEdit(int caret) override;
    // The same for the formula window of the active document and its
    // variable list.
    int GetFormulaViewColumn(const CICFormulas& table) override;
    bool ChooseFormulaVariable(const QString& initialName, QString* name) override;
    // CICDlgStr3Value over the rules of filling a table's cells.
    bool AskTableCellRules(QWidget* owner, CICTableCellRules& rules) override;
    // By the operator masters' rule.
    QString NormaliseOperandItem(const QString& item, int operandType, int operatorId, int index) override;

    // The folder of module pictures besides the module's own (empty: the
    // settings' picture folder).
    QString m_strPictureFolder;

private:
    // The variable list of the document (null: the active one); a formula
    // limit of 0 or more lists only that many formula rows.
    bool ChooseFrom(CVuredaruzazDoc* doc, const QString& initialName, int formulaLimit, QString* name);

    std::function<CVuredaruzazDoc*()> m_activeDocument;
    std::function<QWidget*()> m_parent;
    QPointer<CICDbGrid> m_selectListGrid;
    // The formula table whose view asked for the list last.
    const CICFormulas* m_pSelectListFormulas = nullptr;
};

// The document's palette: the operator catalogue narrowed to a kind in the
// palette dialog.
class CICShellDocCommandHost : public CICDocCommandHost
{
public:
    explicit CICShellDocCommandHost(std::function<QWidget*()> parent) : m_parent(std::move(parent)) {}
    bool ShowOperatorPalette(CICOperatorDefinitions& catalogue, int kind, bool* emptyChoice) override;
    bool ChooseGradingParameters(CVuredaruzazDoc& doc) override;
    bool EditGradingParameters(CVuredaruzazDoc& doc) override;
    bool ChooseClientMeasurements(std::vector<CICClientMeasurement>& measurements) override;
    void BuildModel(CVuredaruzazDoc& doc, int mode) override;
    void CloseModelViews(CVuredaruzazDoc& doc) override;

    // The application's model build (the shell sets it).
    std::function<void(CVuredaruzazDoc&, int)> m_buildModel;

private:
    std::function<QWidget*()> m_parent;
};

namespace DialogHooks {
enum : unsigned { ID_PROPERTIES = 32921, ID_CALLED_MODULES = 32939, ID_MACROS = 32945, ID_ALGORITHM_SETTINGS = 32845, ID_GEAR_INFO = 32994 };
// The dialog commands of the active document: 32921, 32939 and the
// palettes (33014, 32828-32837). False for another command or without a
// document.
bool OnDocumentCommand(CVuredaruzazDoc* doc, unsigned id, CICDocCommandHost& host, QWidget* parent);
// The kind mask of a show command (32823-32827, 32940-32942, 32997); -1
// for another command.
int ShowCommandKind(unsigned id);
// 32845: the algorithm settings over the draft's standard values; a changed
// table goes back into the draft, the algorithm runs to its current row and
// is marked modified.
void AlgorithmSettings(CVuredaruzazDoc& doc, QWidget* parent);
// Installs the algorithm table's dialogs and the document dialog commands
// into the running program.
void Install(CVuredaruzazApp& app);
}
