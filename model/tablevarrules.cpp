/*
 * Does the work of the table-formula dialogs on plain texts and numbers: it validates parameter
 * names, steps and formats rule values, builds or recognises header series and edits the
 * transposed grid. A table comes in through Load, is changed as texts in the grid and goes back
 * through Store; ApplyTableEdit then settles whether the edited copy ends in the formula row.
 * Rebuilding headers throws data cells away, so the order is SaveCells, the header setters,
 * RestoreCells.
 */
#include "model/tablevarrules.h"

#include "geometry/textfunctions.h"
#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "model/tablevar.h"
#include "tabulon/field.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

#include <algorithm>
#include <cmath>

namespace {

// The tolerance for comparing steps, widths and bounds; a step below it counts as none, which also
// keeps the divisions by the step away from zero.
constexpr double kEps = 0.0001;

CICTableParamCheck Fail(unsigned id, int box, const QString& message)
{
    return {id, box, message};
}

// The name calculated in formula mode; false with the report on an error.
bool Calculates(const QString& name, CICCalculator& calc, CICTableParamCheck* failure, int box)
{
    calc.SetFormulaMode(1);
    try {
        calc.Calculate(name);
    } catch (const CException& e) {
        // The mode is switched off on this path as well, otherwise the shared calculator would
        // stay in formula mode after a bad name.
        calc.SetFormulaMode(0);
        *failure = Fail(IDS_TABLE_ERROR, box, TableErrorReport(e.GetErrorMessage()));
        return false;
    }
    calc.SetFormulaMode(0);
    return true;
}

} // namespace

QString TableErrorReport(const QString& calcMessage)
{
    return kv::LoadStr(IDS_TABLE_ERROR) + QLatin1Char('\n') + calcMessage;
}

CICTableParamCheck CheckNewTableParams(const QString& first, const QString& second, bool allowSecond,
                                       const QString& def, CICCalculator& calc)
{
    // A fresh result has id 0, so returning it untouched means that the checks passed.
    CICTableParamCheck failure;
    if (first.isEmpty())
        return Fail(IDS_TABLE_FIRST_EMPTY, 0, kv::LoadStr(IDS_TABLE_FIRST_EMPTY));
    if (first == def)
        return Fail(IDS_TABLE_FIRST_IS_SELF, 0, kv::FormatStr(IDS_TABLE_FIRST_IS_SELF, first));
    // Compared before the first name is calculated, so equal names are reported as such even when
    // the name itself would not calculate.
    if (allowSecond && second == first)
        return Fail(IDS_TABLE_SECOND_IS_FIRST, 1, kv::FormatStr(IDS_TABLE_SECOND_IS_FIRST, second));
    if (!Calculates(first, calc, &failure, 0))
        return failure;
    if (second == def)
        return Fail(IDS_TABLE_SECOND_IS_SELF, 1, kv::FormatStr(IDS_TABLE_SECOND_IS_SELF, second));
    if (!second.isEmpty() && !Calculates(second, calc, &failure, 1))
        return failure;
    return failure;
}

CICTableParamCheck CheckEditorParams(const QString& first, const QString& second, const QString& def,
                                     CICCalculator& calc)
{
    CICTableParamCheck failure;
    if (first.isEmpty())
        return Fail(IDS_TABLE_FIRST_EMPTY, 0, kv::LoadStr(IDS_TABLE_FIRST_EMPTY));
    if (first == def)
        return Fail(IDS_TABLE_FIRST_IS_SELF, 0, kv::FormatStr(IDS_TABLE_FIRST_IS_SELF, first));
    if (!Calculates(first, calc, &failure, 0))
        return failure;
    // An empty second box means a table of one parameter. The test must precede the comparisons,
    // which would otherwise see an empty name.
    if (second.isEmpty())
        return failure;
    if (second == def)
        return Fail(IDS_TABLE_SECOND_IS_SELF, 1, kv::FormatStr(IDS_TABLE_SECOND_IS_SELF, second));
    if (second == first)
        return Fail(IDS_TABLE_SECOND_IS_FIRST, 1, kv::FormatStr(IDS_TABLE_SECOND_IS_FIRST, second));
    // The return value is not needed: on success the result keeps id 0, on an error it has been
    // filled in.
    Calculates(second, calc, &failure, 1);
    return failure;
}

QStringList TableParamCandidates(const QStringList& standardNames, const CICFormulas& formulas, int currentRow)
{
    QStringList names;
    for (const QString& name : standardNames)
        if (!name.isEmpty())
            names << name;
    // Without a valid current row there is no "above", and the standard names are the whole
    // answer.
    if (currentRow < 0 || currentRow >= formulas.GetNumRecords())
        return names;
    const QString own = formulas.GetText(currentRow, CICFormulas::fldDef);
    for (int row = 0; row < currentRow; ++row) {
        const QString def = formulas.GetText(row, CICFormulas::fldDef);
        if (def != own)
            names << def;
    }
    return names;
}

double RuleSpinIncrement(int units)
{
    switch (units) {
    case 0: return 100.0;
    case 1: return 10.0;
    case 3: return 0.01;
    case 4:
    case 5: return 0.1;
    default: return 1.0;
    }
}

double CellRuleSpinIncrement(int units)
{
    // Units code 1 gives 10 / 10 = 1, code 3 gives 0.01 / 10 = 0.001.
    return RuleSpinIncrement(units) / 10.0;
}

double ReadUserNumber(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return kv::ParseDouble(t);
}

QString FormatRuleNumber(double value, int decimals)
{
    QString out;
    FormatMinDecimals(decimals + 4, value, &out);
    return out;
}

// The upper bound is applied last and so wins when the bounds contradict each other. "9" with
// change 2 and upper bound "10" gives 11, cut to "10". The text is reformatted even with change 0.
QString ApplySpinRule(const QString& text, double change, const QString& lower, const QString& upper, int decimals)
{
    double value = ReadUserNumber(text) + change;
    if (!lower.isEmpty() && ReadUserNumber(lower) > value)
        value = ReadUserNumber(lower);
    if (!upper.isEmpty() && value > ReadUserNumber(upper))
        value = ReadUserNumber(upper);
    return FormatRuleNumber(value, decimals);
}

// Grid points are current + n * step, and truncation rounds n towards the current value. With step
// 4, current 48 and width 0, a minimum of 41 gives n = trunc(-1.75) = -1 and becomes 44; a maximum
// of 55 gives n = trunc(1.75) = 1 and becomes 52.
void SnapRuleBounds(const QString& step, const QString& current, const QString& width, QString& minimum,
                    QString& maximum, int decimals)
{
    const double s = ReadUserNumber(step);
    const double v = ReadUserNumber(current);
    if (s < kEps || v < kEps)
        return;
    const double w = ReadUserNumber(width);
    const double lo = ReadUserNumber(minimum);
    const double gLo = v + std::trunc((lo - v) / s) * s;
    // A range starting at a grid point also covers its width, so the minimum moves only when the
    // point lies beyond that. In the example above a width of 4 leaves 41 alone, because 44 is not
    // above 45.
    if (gLo > lo + w + kEps)
        minimum = FormatRuleNumber(gLo, decimals);
    const double hi = ReadUserNumber(maximum);
    const double gHi = v + std::trunc((hi + w - v) / s) * s;
    if (gHi < hi - kEps)
        maximum = FormatRuleNumber(gHi, decimals);
}

QStringList NumericHeaderSeries(const QString& minimum, const QString& maximum, const QString& step,
                                const QString& width, int decimals)
{
    QStringList headers;
    const double s = ReadUserNumber(step);
    if (s < kEps || minimum.isEmpty() || maximum.isEmpty())
        return headers;
    const double lo = ReadUserNumber(minimum);
    const double hi = ReadUserNumber(maximum);
    const double w = ReadUserNumber(width);
    // The quotient of decimal steps falls just short of a whole number
    // ((5.3 - 4.4) / 0.1): a margin keeps the last header.
    const double count = std::trunc((hi - lo) / s + 1e-9) + 1;
    // Tested while the count is still a double, so the conversion to int below cannot overflow;
    // the cap also bounds the size of the list.
    if (count < 1 || count > 100000)
        return headers;
    for (int k = 0; k < int(count); ++k) {
        // Multiplied from the minimum instead of added up, so rounding errors do not accumulate
        // along the series.
        const double low = lo + k * s;
        QString header = FormatRuleNumber(low, decimals);
        // The maximum limits the low ends, not the high ones: 44 to 52 with step 4 and width 2
        // gives "44-46", "48-50", "52-54".
        if (w > kEps)
            header += QLatin1Char('-') + FormatRuleNumber(low + w, decimals);
        headers << header;
    }
    return headers;
}

QStringList ListHeaderSeries(const QStringList& values, int low, int high)
{
    if (low < 0 || high < low || high >= values.size())
        return {};
    // Both positions are included, hence the + 1: low 1 and high 3 give three values.
    return values.mid(low, high - low + 1);
}

void RecogniseHeaderStep(const QStringList& headers, const std::function<bool(const QString&, double*)>& calc,
                         int decimals, QString* step, QString* width)
{
    // Cleared first, so that the early returns below leave empty texts instead of old ones.
    step->clear();
    width->clear();
    struct Header { double low = 0, high = 0; bool range = false; };
    std::vector<Header> read;
    for (const QString& text : headers) {
        if (text.isEmpty())
            return;
        Header h;
        // The search starts at the second character, so a leading minus is a sign: "-5" is a
        // single value and "-5-3" splits into -5 and 3.
        const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
        h.range = dash > 0;
        if (!calc(h.range ? text.left(dash) : text, &h.low))
            return;
        if (h.range && !calc(text.mid(dash + 1), &h.high))
            return;
        read.push_back(h);
    }
    bool widthOk = true, anyRange = false;
    double w = 0;
    for (const Header& h : read) {
        if (!h.range)
            continue;
        // The first range sets the width and later ones are measured against it; single values
        // have no say. "44-46", "48-50", "52-54" give width 2 and, further down, step 4.
        if (anyRange && std::fabs(h.high - h.low - w) > kEps)
            widthOk = false;
        if (!anyRange)
            w = h.high - h.low;
        anyRange = true;
    }
    if (widthOk && anyRange)
        *width = FormatRuleNumber(w, decimals);
    // One header can show a width but no step.
    if (read.size() < 2)
        return;
    const double s = read[1].low - read[0].low;
    for (size_t i = 1; i < read.size(); ++i) {
        if (std::fabs(read[i].low - read[i - 1].low - s) > kEps)
            return;
        if (read[i].range && read[i - 1].range && std::fabs(read[i].high - read[i - 1].high - s) > kEps)
            return;
    }
    *step = FormatRuleNumber(s, decimals);
}

bool ReadHeaderRange(const QString& text, double* low, double* high)
{
    if (text.trimmed().isEmpty() || !ParseRange(text, low, high))
        return false;
    // No dash after the first character means a single value, whose upper end is set here;
    // skipping that character leaves a minus sign out of account.
    if (!text.mid(1).contains(QLatin1Char('-')))
        *high = *low;
    return true;
}

// The grid.

void CICTableVarGrid::Resize(int rows, int columns)
{
    // At least the header corner remains. Code that reads the column count from the first row, and
    // the clamping in the insert methods, relies on this. Cells inside the new size keep their
    // text.
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    m_cells.resize(size_t(rows));
    for (auto& row : m_cells)
        row.resize(size_t(columns));
}

QString CICTableVarGrid::GetCell(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return QString();
    return m_cells[size_t(row)][size_t(column)];
}

void CICTableVarGrid::SetCell(int row, int column, const QString& text)
{
    if (row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount())
        m_cells[size_t(row)][size_t(column)] = text;
}

void CICTableVarGrid::Load(const CICTableVar& table)
{
    const int r = table.GetRowCount();
    // A table without columns still gets one data row to type in; the loops below use the real
    // column count and leave that row blank.
    const int c = std::max(table.GetColumnCount(), 1);
    // Old contents go entirely. A table of 3 rows and 2 columns becomes a grid of 3 rows and 4
    // columns, its cell (2, 0) landing at grid cell (1, 3).
    m_cells.assign(size_t(c + 1), std::vector<QString>(size_t(r + 1)));
    for (int i = 0; i < r; ++i)
        SetCell(0, i + 1, table.GetRowHeader(i));
    for (int j = 0; j < table.GetColumnCount(); ++j)
        SetCell(j + 1, 0, table.GetColumnHeader(j));
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < table.GetColumnCount(); ++j)
            SetCell(j + 1, i + 1, table.GetCell(i, j));
}

void CICTableVarGrid::Store(CICTableVar& table, const QString& first, const QString& second) const
{
    const int r = GetColumnCount() - 1;
    const int c = GetRowCount() - 1;
    table.SetParam1Name(first);
    table.SetParam2Name(second);
    // The size is set before the headers and cells, which are then written by index. The corner
    // cell (0, 0) has no place in the table and is not stored.
    table.SetDimensions(r, c);
    for (int i = 0; i < r; ++i)
        table.SetRowHeader(i, GetCell(0, i + 1));
    for (int j = 0; j < c; ++j)
        table.SetColumnHeader(j, GetCell(j + 1, 0));
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            table.SetCell(i, j, GetCell(j + 1, i + 1));
}

void CICTableVarGrid::InsertColumn(int at)
{
    // Index 0 is the header line and cannot be displaced; an index equal to the count appends,
    // which AppendColumn uses.
    at = std::clamp(at, 1, GetColumnCount());
    for (auto& row : m_cells)
        row.insert(row.begin() + at, QString());
}

void CICTableVarGrid::InsertRow(int at)
{
    at = std::clamp(at, 1, GetRowCount());
    m_cells.insert(m_cells.begin() + at, std::vector<QString>(size_t(GetColumnCount())));
}

bool CICTableVarGrid::DeleteColumn(int column)
{
    // Unlike rows, the last data column may go, leaving just the header column; DeleteRow keeps
    // one data row.
    if (column < 1 || column >= GetColumnCount() || GetColumnCount() <= 1)
        return false;
    for (auto& row : m_cells)
        row.erase(row.begin() + column);
    return true;
}

bool CICTableVarGrid::DeleteRow(int row)
{
    if (row < 1 || row >= GetRowCount() || GetRowCount() <= 2)
        return false;
    m_cells.erase(m_cells.begin() + row);
    return true;
}

void CICTableVarGrid::DropEmptyLines()
{
    auto columnEmpty = [this](int column) {
        for (int row = 0; row < GetRowCount(); ++row)
            if (!GetCell(row, column).isEmpty())
                return false;
        return true;
    };
    // Runs from the right, so erasing a column does not shift those still to be tested. The count
    // is read again on each pass, which stops the loop at one data column.
    for (int column = GetColumnCount() - 1; column >= 1 && GetColumnCount() > 2; --column)
        if (columnEmpty(column))
            for (auto& row : m_cells)
                row.erase(row.begin() + column);
    auto rowEmpty = [this](int row) {
        for (int column = 0; column < GetColumnCount(); ++column)
            if (!GetCell(row, column).isEmpty())
                return false;
        return true;
    };
    for (int row = GetRowCount() - 1; row >= 1 && GetRowCount() > 2; --row)
        if (rowEmpty(row))
            m_cells.erase(m_cells.begin() + row);
}

void CICTableVarGrid::ClearCells()
{
    for (int row = 1; row < GetRowCount(); ++row)
        for (int column = 1; column < GetColumnCount(); ++column)
            SetCell(row, column, QString());
}

// Cuts the rows to their headers, then appends blank columns; the data cells are lost unless
// SaveCells ran before. An empty list leaves the header column alone.
void CICTableVarGrid::SetColumnHeaders(const QStringList& headers)
{
    for (auto& row : m_cells)
        row.resize(1);
    for (const QString& header : headers) {
        AppendColumn();
        SetCell(0, GetColumnCount() - 1, header);
    }
}

void CICTableVarGrid::SetRowHeaders(const QStringList& headers)
{
    m_cells.resize(1);
    for (const QString& header : headers) {
        AppendRow();
        SetCell(GetRowCount() - 1, 0, header);
    }
}

std::vector<CICSavedCell> CICTableVarGrid::SaveCells() const
{
    std::vector<CICSavedCell> saved;
    // The column-by-column order matters: RestoreCells takes the first triple in it when several
    // ranges fit.
    for (int column = 1; column < GetColumnCount(); ++column)
        for (int row = 1; row < GetRowCount(); ++row)
            saved.push_back({GetCell(row, 0), GetCell(0, column), GetCell(row, column)});
    return saved;
}

void CICTableVarGrid::RestoreCells(const std::vector<CICSavedCell>& saved)
{
    auto holds = [](const QString& outer, double lo, double hi) {
        // The saved header must enclose the new one, within the tolerance: a cell saved under
        // "44-52" serves a new "46-48", but not the other way round.
        double a = 0, b = 0;
        return ReadHeaderRange(outer, &a, &b) && a - kEps <= lo && hi <= b + kEps;
    };
    for (int column = 1; column < GetColumnCount(); ++column)
        for (int row = 1; row < GetRowCount(); ++row) {
            const QString left = GetCell(row, 0);
            const QString top = GetCell(0, column);
            const CICSavedCell* exact = nullptr;
            // No break here, so among triples with equal headers the last one wins. Headers are
            // compared as texts, which lets empty ones match too.
            for (const CICSavedCell& cell : saved)
                if (cell.left == left && cell.top == top)
                    exact = &cell;
            if (exact != nullptr) {
                SetCell(row, column, exact->text);
                continue;
            }
            double leftLo = 0, leftHi = 0, topLo = 0, topHi = 0;
            // A header that is not numeric, an empty one included, can be matched by its exact
            // text alone; such a cell keeps what it has.
            if (!ReadHeaderRange(left, &leftLo, &leftHi) || !ReadHeaderRange(top, &topLo, &topHi))
                continue;
            for (const CICSavedCell& cell : saved)
                if (holds(cell.left, leftLo, leftHi) && holds(cell.top, topLo, topHi)) {
                    SetCell(row, column, cell.text);
                    break;
                }
        }
}

// "P1", "P2", ';' and "A+1" give "T(P1;P2) A+1". With an empty second name the separator stays:
// "T(P1;)".
QString MakeTableFormula(const QString& first, const QString& second, QChar separator, const QString& common)
{
    QString text = QStringLiteral("T(") + first + separator + second + QLatin1Char(')');
    if (!common.isEmpty() && common != QStringLiteral("Table"))
        text += QLatin1Char(' ') + common;
    return text;
}

QString CommonFormulaOf(const QString& formula)
{
    // Reverses MakeTableFormula, "T(P1;P2) A+1" giving "A+1". This relies on parameter names
    // without blanks, since the first blank is taken as the divider.
    const qsizetype blank = formula.indexOf(QLatin1Char(' '));
    return blank < 0 ? QStringLiteral("Table") : formula.mid(blank + 1);
}

// Takes ownership of the copy on every path: it is deleted here or handed to the table field, so
// the caller must not delete it.
void ApplyTableEdit(CICFormulas& formulas, int row, CICTableVar* copy, bool ok, bool deleteFlag)
{
    // A row that is out of range is treated like Cancel, so the copy does not leak.
    if (!ok || row < 0 || row >= formulas.GetNumRecords()) {
        delete copy;
        return;
    }
    formulas.GotoRecord(row);
    formulas.Edit();
    if (deleteFlag) {
        delete copy;
        formulas.GetField(CICFormulas::fldTable)->Clear();
        formulas.GetField(CICFormulas::fldFormula)->SetAsString(QString());
    } else {
        // The formula text is not touched on this path; only the table is replaced.
        formulas.GetField(CICFormulas::fldTable)->SetAsPointer(copy);
    }
    formulas.Post();
}
