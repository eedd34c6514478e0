#pragma once
// The rules behind the dialogs of table-type formulas: the checks of the
// table's parameters, the header rules (spin steps, bounds and snapping to
// the grid of the current value), header series, carrying cells over when
// headers are rebuilt, and the formula text the editor writes.
//
// The editor shows a table variable transposed: grid row 0 and column 0
// hold headers, the top row (columns 1..R) the values of the first
// parameter, the left column (rows 1..C) those of the second, and the grid
// cell (c + 1, r + 1) the table's cell (r, c). CICTableVarGrid is that grid.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CICCalculator;
class CICFormulas;
class CICTableVar;

enum : unsigned {
    IDS_TABLE_ERROR = 3125,
    IDS_TABLE_CELL_RULES = 3195,
    IDS_TABLE_STEP_PROMPT = 3196,
    IDS_TABLE_FIRST_EMPTY = 3197,
    IDS_TABLE_VALUE_PROMPT1 = 3198,
    IDS_TABLE_VALUE_PROMPT2 = 3199,
    IDS_TABLE_CLEAR_CELLS = 3200,
    IDS_TABLE_FIRST_IS_SELF = 3203,
    IDS_TABLE_SECOND_IS_SELF = 3204,
    IDS_TABLE_SECOND_IS_FIRST = 3206,
};

// A failed parameter check: the message to show and which box to focus
// (0 the first parameter, 1 the second). id 0: the check passed.
struct CICTableParamCheck
{
    unsigned id = 0;
    int box = 0;
    QString message;
    bool Passed() const { return id == 0; }
};

// The checks of the new-table dialog (order: empty first, first is the
// table itself, second equals first when allowed, first calculates, second
// is the table itself, second calculates) and of the editor (per
// parameter: empty, the table itself, equal to the first, calculates).
// Names are calculated with the calculator in formula mode, which is off
// again afterwards. def: the designation of the table's own formula row.
CICTableParamCheck CheckNewTableParams(const QString& first, const QString& second, bool allowSecond,
                                       const QString& def, CICCalculator& calc);
CICTableParamCheck CheckEditorParams(const QString& first, const QString& second, const QString& def,
                                     CICCalculator& calc);
// The text of the error report of a calculation: 3125, a line break and
// the calculator's message.
QString TableErrorReport(const QString& calcMessage);

// The editor's parameter candidates: the non-empty standard names, then the
// designation of every row above the current one that differs from its
// designation.
QStringList TableParamCandidates(const QStringList& standardNames, const CICFormulas& formulas, int currentRow);

// Header rules.
// Spin increment of the rules dialog by length unit.
double RuleSpinIncrement(int units);
// Spin increment of the cell rules ("Правила изменения ячеек таблицы"):
// a tenth of the header rules' increment.
double CellRuleSpinIncrement(int units);
// A number typed by the user: ',' reads as '.'; no number gives 0.
double ReadUserNumber(const QString& text);
// The shortest form within 0.0001, at most decimals + 4 digits.
QString FormatRuleNumber(double value, int decimals);
// One spin click (change +-1 increments) or leaving a box (change 0): the
// value moved and kept between the bounds that are not empty.
QString ApplySpinRule(const QString& text, double change, const QString& lower, const QString& upper, int decimals);
// The bounds moved onto the grid of the current value: nothing when step or
// current value is below 0.0001.
void SnapRuleBounds(const QString& step, const QString& current, const QString& width, QString& minimum,
                    QString& maximum, int decimals);

// Header series: minimum + k * step up to the maximum (empty when the step
// is below 0.0001 or a bound is empty); with a width above 0.0001 every
// header reads "low-high".
QStringList NumericHeaderSeries(const QString& minimum, const QString& maximum, const QString& step,
                                const QString& width, int decimals);
// The values from position low to high of a grading parameter (empty
// unless both positions lie in the list and low <= high).
QStringList ListHeaderSeries(const QStringList& values, int low, int high);

// The step and width a header series shows: every header non-empty, range
// headers ("low-high") all of one width, the lows (and, between two ranges,
// the highs) one step apart, within 0.0001. calc reads a text as a number
// (false on an error, which ends the recognition). Empty texts where there
// is no consistent step or width.
void RecogniseHeaderStep(const QStringList& headers, const std::function<bool(const QString&, double*)>& calc,
                         int decimals, QString* step, QString* width);

// A range header "44-46" as numbers; a single value is both ends. False when
// it is not a number range.
bool ReadHeaderRange(const QString& text, double* low, double* high);

// One data cell kept while headers are rebuilt.
struct CICSavedCell
{
    QString left;   // the header of its row (second parameter)
    QString top;    // the header of its column (first parameter)
    QString text;
};

class CICTableVarGrid
{
public:
    CICTableVarGrid() { Resize(2, 2); }

    void Resize(int rows, int columns);
    int GetRowCount() const { return int(m_cells.size()); }
    int GetColumnCount() const { return m_cells.empty() ? 0 : int(m_cells[0].size()); }
    QString GetCell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    // The table transposed into the grid; a one-column table shows one data
    // row with an empty header.
    void Load(const CICTableVar& table);
    // R = columns - 1 rows and C = rows - 1 columns, headers and cells back.
    void Store(CICTableVar& table, const QString& first, const QString& second) const;

    void InsertColumn(int at);
    void InsertRow(int at);
    void AppendColumn() { InsertColumn(GetColumnCount()); }
    void AppendRow() { InsertRow(GetRowCount()); }
    // A column when more than one column remains; a row when more than two
    // rows remain.
    bool DeleteColumn(int column);
    bool DeleteRow(int row);
    // Drops every data column, then every data row, that is empty header
    // included; a direction keeps at least one data line.
    void DropEmptyLines();
    void ClearCells();

    // Cut to the header line and one column / row per header.
    void SetColumnHeaders(const QStringList& headers);
    void SetRowHeaders(const QStringList& headers);

    std::vector<CICSavedCell> SaveCells() const;
    // Every data cell takes the text of the triple with its two headers (the
    // last such one); without one, the first triple whose ranges both hold
    // the cell's ranges; otherwise the cell keeps its text.
    void RestoreCells(const std::vector<CICSavedCell>& saved);

private:
    std::vector<std::vector<QString>> m_cells;
};

// The formula text of a table: "T(" P1 s P2 ")" and, when the common formula
// is neither empty nor "Table", a blank and the common formula.
QString MakeTableFormula(const QString& first, const QString& second, QChar separator, const QString& common);
// The common formula of a formula text: after its first blank, else "Table".
QString CommonFormulaOf(const QString& formula);

// The end of the table editor on a formula row: after OK with the delete
// flag, the row loses its table and formula text and the copy goes; after OK
// otherwise the copy becomes the row's table; after Cancel the copy goes.
void ApplyTableEdit(CICFormulas& formulas, int row, CICTableVar* copy, bool ok, bool deleteFlag);
