#pragma once
// The formula table of an algorithm: named quantities (explanation,
// designation, formula, value) that expressions refer to by designation.
// Size-sign rows (type "s") are written from the model's size-sign set;
// the designer's formulas have type "f". Three trio parameters (the
// grading parameters of the set with their current values) serve the
// table-type formulas.

#include "interpreter/calculator.h"
#include "model/formulafilter.h"
#include "tabulon/dataset.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <memory>
#include <vector>

class CICDraft;
class CICModel;
class CICModelLadderon;
class CICTableVar;
class QWidget;
struct TranslateEntry;

// A client's measurement: its name, designation and value in centimetres.
struct CICClientMeasurement
{
    QString name;
    QString designation;
    double centimetres = 0.0;
};

// A grading parameter with its current value.
struct CICStringVar
{
    QString name;
    QString value;
    QStringList values;
    int position = -1;
    double number = 0.0;
};

// What the formula table asks of the windows when the formula cell being
// typed into asks for the variable list (Ctrl+Space); the program's
// windows install it.
class CICFormulas;

// What the cell rules of a table formula ask ("Правила изменения ячеек
// таблицы"): up to three numbers, a row shown for each non-empty prompt;
// the values go in and, after OK, come back.
struct CICTableCellRules
{
    QString caption;
    QString prompt[3];
    QString value[3];
    // The up-downs' increment; none shown at 0.
    double spinStep = 0.0;
};

class CICFormulasUi
{
public:
    virtual ~CICFormulasUi() = default;
    // The program's three-value dialog over the rules, modal over the
    // owner; true after OK.
    virtual bool AskTableCellRules(QWidget* owner, CICTableCellRules& rules) = 0;
    // The focused grid column (fixed header column counted) of the active
    // document's formula window over the table, its frame activated; -1
    // without one.
    virtual int GetFormulaViewColumn(const CICFormulas& table) = 0;
    // The caret index of the grid's in-place editor while it has the focus,
    // -1 otherwise.
    virtual int GetCellEditorCaret() = 0;
    // The active document's variable list on a name; true with the chosen
    // designation after OK.
    virtual bool ChooseFormulaVariable(const QString& initialName, QString* name) = 0;
    // Ends the cell edit and puts the caret of the reopened editor at a
    // position.
    virtual void FinishCellEdit(int caret) = 0;
};

namespace kv {
// The installed windows (null: none). The caller keeps ownership.
CICFormulasUi* FormulasUi();
void SetFormulasUi(CICFormulasUi* ui);
} // namespace kv

class CICFormulas : public CICDataSet
{
    KV_DECLARE_DYNCREATE(CICFormulas)
public:
    enum Field { fldN, fldName, fldDef, fldFormula, fldValue, fldTable, fldType, fldFolder, fldShowValue };
    enum : unsigned {
        IDS_DUPLICATE = 3104,
        IDS_TRIO_PARAM_CLASH = 5235,
        IDS_UNKNOWN_NAME = 5104,
        IDS_NOT_CALCULATED = 5105,
        IDS_NOT_IN_TABLE = 5107,
        IDS_FORMULA_ERROR = 16989,
    };

    CICFormulas();
    ~CICFormulas() override;

    void BeforePost(eDSState pending) override;
    // The variable list for the formula cell being typed into: the chosen
    // designation replaces the word before the caret.
    void CallSelectList(const QString& text) override;
    // The shown value is never edited; the formula only on rows without a
    // table.
    int IsCellEditable(int row, int column) override;
    // The formula cell of a table formula in the table-formula colour, or
    // the name cell of a row in a folder in that folder's colour, as the
    // settings ask.
    uint32_t GetRecColor(int row, int column) override;
    // Column "N" shown by the setting "Показывать номера строк".
    void ReloadParams() override;
    // By the setting "Сортировать записи в окнах по клику мышки".
    int CanSortByClickFixRowInDbGrid() override;
    void Serialize(CArchive& ar) override;
    // Archive with all fields (on) or the old 7-field layout (off).
    int m_bAllFields = 1;
    // The record focused in the last formula window when it closed (-1:
    // none), where the next formula window of the document starts.
    int m_nViewRow = -1;

    // What the table evaluates with: a calculator (the interpreter's; an
    // own one when none is given), the draft that holds the units, the
    // model whose current set is used and the table's own set reference.
    void SetCalculator(CICCalculator* calculator);
    CICCalculator& GetCalculator();
    void SetDraft(CICDraft* draft) { m_pDraft = draft; }
    void SetModel(CICModel* model) { m_pModel = model; }
    void SetOwnLadderon(CICModelLadderon* set) { m_pOwnLadderon = set; }
    CICModelLadderon* GetOwnLadderon() const { return m_pOwnLadderon; }
    const CICModelLadderon* GetLadderon() const;
    int GetUnitsIndex() const;
    void SetUnitsIndex(int units);

    // Row access.
    QString GetText(int row, int field) const;
    int AppendFormula(const QString& name, const QString& def, const QString& formula, const QString& type = "f");
    CICTableVar* GetTable(int row) const;

    // Recalculation: false when it stopped with a message (duplicate or
    // clashing designation); calculation errors pass to the caller.
    bool RecalculateAll();
    void InsertSizeSigns();
    int InsertSizeSignsForTrio(int size, int height, int fullness);
    // A client's measurements in place of the size-sign rows, in the
    // table's units, then everything recalculated; the change is no step
    // of the table's undo.
    void LoadIndividualMeasurements(const std::vector<CICClientMeasurement>& measurements);
    // Whether the set gives values for the trio (what InsertSizeSignsForTrio
    // checks first), without touching the table.
    bool HasValuesForTrio(int size, int height, int fullness) const;
    void SetTrioParams(int size, int height, int fullness);
    double GetSizeSignValue(const QString& designation) const;
    void ReplaceCommasBySemicolons();
    void MarkFormulasUnused();
    void DeleteCommentedFormulas();
    void UnselectFormulas();
    // Module building: every selected formula (not a size sign) is
    // evaluated so that the calculator, in its selecting mode, selects the
    // rows it refers to; a table formula also selects its parameters' rows
    // and evaluates every cell. Results and errors are dropped; the
    // modified flag and the current row are kept.
    void SelectReferencedFormulas();
    // The parameter names and cells of every table formula through the
    // character translation (headers stay); modified flag and current row
    // are kept.
    void TranslateTableVars(const QList<TranslateEntry>& translation);

    // The window's filter: formulas only, size signs only, or both, in row
    // order; each installs the filter. Whether designer formulas show (also
    // without a filter installed).
    enum FilterPreset { showFormulas, showSizeSigns, showBoth };
    void SetFilterPreset(FilterPreset preset);
    int ShowsFormulas() const;
    CICFormulaFilter& GetFormulaFilter() { return m_filter; }

    // Trio parameters and the table lookup.
    const std::vector<CICStringVar>& GetTrioParams() const { return m_arTrioParams; }
    // The trio parameters as the calculator's trio variables.
    const std::vector<CICTrioVariable>* GetCalcTrioVariables() const { return &m_arCalcTrioVars; }
    int FindTrioParam(const QString& name) const;
    int GetTrioParamPosition(const QString& name, int* position) const;
    QString GetTrioParamText(const QString& name) const;
    int FindTrioParamValue(int index, const QString& text) const;
    QString LookUpTableCell(int row);

    // The value text of a size sign: "%lf" without trailing zeros.
    static QString FormatSizeSign(double value);
    // A formula as evaluated: missing ")" appended, blanks removed.
    static QString CompleteFormula(const QString& formula);
    // The expression of a table formula for one cell: the cell itself, or
    // the text after the first blank with "Table" standing for the cell.
    static QString TableExpression(const QString& formula, const QString& cell);
    // "," to ";" outside numbers and quoted texts.
    static QString CommasToSemicolons(const QString& text);

private:
    void DeleteSizeSignRows();
    void InsertSizeSignRows();
    // RecalculateAll, then undo recording on and the bound windows unlocked,
    // also when it fails.
    void RecalculateUnlocking();
    void InsertTypedRow(int at, const QString& def, const QString& name, const QString& formula, bool comment);
    double EvaluateRow(int row, const QString& def);

    CICCalculator* m_pCalculator = nullptr;
    std::unique_ptr<CICCalculator> m_pOwnCalculator;
    std::vector<CICTrioVariable> m_arCalcTrioVars;
    CICDraft* m_pDraft = nullptr;
    CICModel* m_pModel = nullptr;
    CICModelLadderon* m_pOwnLadderon = nullptr;
    int m_nOwnUnits = 0;
    std::vector<CICStringVar> m_arTrioParams;
    CICFormulaFilter m_filter;
};
