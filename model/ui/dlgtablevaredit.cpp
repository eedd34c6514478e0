/*
 * Edits one table formula in a grid whose top row holds values of the first parameter, whose left
 * column holds values of the second, and whose other cells hold numbers or formulas. m_cells is
 * the working copy: OnInitDialog loads it from the table and only accept stores it back, so
 * leaving by Cancel does not change the stored table. Operations on the table read the grid into
 * m_cells, change it there and finish with UpdateInfo, which works out current values, steps and
 * highlighting anew and redraws the grid. The grid has to be read first, because the redraw
 * overwrites text that has not reached m_cells. The header and table steps found by UpdateInfo
 * also serve as proposals when the next line is inserted.
 */
#include "model/ui/dlgtablevaredit.h"

#include "interpreter/calculator.h"
#include "model/formulas.h"
#include "model/model.h"
#include "model/tablevar.h"
#include "model/ui/dlgtablevar.h"
#include "model/ui/modeluicommon.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"
#include "tabulon/grid/gridctrl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <cmath>

namespace {

// Tolerance for comparing calculated values, which are doubles and seldom match exactly.
constexpr double kEps = 0.0001;
constexpr uint32_t kCurrentCell = 0x9696FF;

} // namespace

CDlgTableVarEdit::CDlgTableVarEdit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Редактирование формулы табличного типа"));
    kv::SetHelpContext(this, kHelpContext);
    auto* layout = new QGridLayout(this);
    m_first = new QComboBox(this);
    m_second = new QComboBox(this);
    m_first->setEditable(true);
    m_second->setEditable(true);
    // A name is taken as typed: a completion would turn "П1" into "П10".
    m_first->setCompleter(nullptr);
    m_second->setCompleter(nullptr);
    m_common = new QLineEdit(this);
    layout->addWidget(new QLabel(QStringLiteral("Первый параметр"), this), 0, 0);
    layout->addWidget(m_first, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Второй параметр"), this), 1, 0);
    layout->addWidget(m_second, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Общая формула"), this), 2, 0);
    layout->addWidget(m_common, 2, 1);
    for (int p = 0; p < 2; ++p) {
        m_value[p] = new QLabel(this);
        m_headerStepLabel[p] = new QLabel(this);
        m_tableStepLabel[p] = new QLabel(this);
        layout->addWidget(m_value[p], 0 + p, 2);
        layout->addWidget(m_headerStepLabel[p], 0 + p, 3);
        layout->addWidget(m_tableStepLabel[p], 0 + p, 4);
    }
    m_grid = new CGridCtrl(2, 2, 1, 1, this);
    m_grid->SetEditable(true);
    layout->addWidget(m_grid, 3, 0, 1, 5);
    // The order of this list matters: entries 4 to 7 are picked out below as m_lineButtons, the
    // column pair first and the row pair after it. UpdateInfo relies on the same order when it
    // hides them.
    const std::vector<QPushButton*> buttons = kvmodelui::AddButtons(this, layout, {
        {"Обновить", [this] { OnUpdate(); }},
        {"Заново сформировать заголовки таблицы", [this] { OnRebuildHeaders(); }},
        {"Очистить ячейки таблицы", [this] { OnClearCells(); }},
        {"Заново сформировать ячейки таблицы", [this] { OnFillCells(); }},
        {"Вставить столбец в начало", [this] { OnInsertColumn(1); }},
        {"Добавить столбец в конец", [this] { OnInsertColumn(-1); }},
        {"Вставить строку в начало", [this] { OnInsertRow(1); }},
        {"Добавить строку в конец", [this] { OnInsertRow(-1); }},
        {"OK", [this] { accept(); }},
        {"Отмена", [this] { reject(); }},
        {"Удалить", [this] { OnDelete(); }},
        {"Печать", [this] { OnPrint(); }},
    }, 4, 0, 4);
    for (int i = 0; i < 4; ++i)
        m_lineButtons[i] = buttons[size_t(4 + i)];
    MakeMenu();
    // A finished cell edit can change a step, a header or the position of the current cell, so the
    // grid is read and the information worked out again at once.
    connect(m_grid, &CGridCtrl::gridNotify, this, [this](int code, int, int) {
        if (code == GVN_ENDLABELEDIT) {
            ReadCells();
            UpdateInfo();
        }
    });
}

void CDlgTableVarEdit::showEvent(QShowEvent* event)
{
    if (!m_bInit)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgTableVarEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class would press a default button or call reject, closing the editor while a name
    // or a cell is being typed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

QString CDlgTableVarEdit::Def() const
{
    if (m_pFormulas == nullptr || m_pFormulas->GetCurRecord() < 0
        || m_pFormulas->GetCurRecord() >= m_pFormulas->GetNumRecords())
        return QString();
    return m_pFormulas->GetText(m_pFormulas->GetCurRecord(), CICFormulas::fldDef);
}

// Evaluates a text and returns the formatted number, or an empty string with the reason in
// message. Without a calculator both are empty, so an empty message alone does not prove that a
// value was found.
QString CDlgTableVarEdit::CalcOrMessage(const QString& text, QString* message)
{
    message->clear();
    if (m_pCalc == nullptr)
        return QString();
    // Formula mode is on only for this one calculation. The exception is caught right here so that
    // the reset below also runs after a failed calculation.
    m_pCalc->SetFormulaMode(1);
    double value = 0;
    try {
        value = m_pCalc->Calculate(text);
    } catch (const CException& e) {
        *message = e.GetErrorMessage();
        // Callers recognise a failure by a message that is not empty, so an exception without text
        // reports the formula itself.
        if (message->isEmpty())
            *message = text;
    }
    m_pCalc->SetFormulaMode(0);
    return message->isEmpty() ? FormatRuleNumber(value, m_nDecimals) : QString();
}

// The silent variant for values that may fail without disturbing the user. The flag also tests the
// calculator, since CalcOrMessage gives no message when there is none.
QString CDlgTableVarEdit::Calc(const QString& text, bool* ok)
{
    QString message;
    const QString value = CalcOrMessage(text, &message);
    *ok = m_pCalc != nullptr && message.isEmpty();
    return value;
}

void CDlgTableVarEdit::OnInitDialog()
{
    m_bInit = true;
    // m_pCalc stays unset in this case, and CheckParams then refuses accept before it can reach
    // either pointer.
    if (m_pFormulas == nullptr || m_pTableVar == nullptr)
        return;
    m_pCalc = &m_pFormulas->GetCalculator();
    double factor = 1;
    QString caption;
    // Only the number of decimals is used here; it sets the precision of the numbers this dialog
    // formats.
    CICParamsCommon::GetUnitsInfo(m_nUnits, &factor, &caption, &m_nDecimals);
    m_first->setEditText(m_pTableVar->GetParam1Name());
    m_second->setEditText(m_pTableVar->GetParam2Name());
    const QString formula = m_pFormulas->GetText(m_pFormulas->GetCurRecord(), CICFormulas::fldFormula);
    m_common->setText(CommonFormulaOf(formula));
    QStringList standard;
    if (const CICModelLadderon* set = m_pFormulas->GetLadderon())
        standard = {set->GetLadderon().GetParam1Name(), set->GetLadderon().GetParam2Name(),
                    set->GetLadderon().GetParam3Name()};
    const QStringList names = TableParamCandidates(standard, *m_pFormulas, m_pFormulas->GetCurRecord());
    // Filling an empty combo box selects its first item and so replaces the edit text. The names
    // are therefore remembered and put back after addItems.
    const QString p1 = m_first->currentText(), p2 = m_second->currentText();
    m_first->addItems(names);
    m_second->addItems(names);
    m_first->setEditText(p1);
    m_second->setEditText(p2);
    setWindowTitle(windowTitle() + QStringLiteral(":  ") + Def());
    m_cells.Load(*m_pTableVar);
    ShowCells();
    // A new table asks for its header rules straight away. UpdateInfo has to come first, because
    // the rules start from the current values it calculates.
    if (m_bNewTable) {
        UpdateInfo();
        if (!OnRebuildHeaders(true)) {
            // Closed once its own loop runs: closing while it is being shown
            // would leave that loop waiting on a hidden dialog.
            m_bDelete = 1;
            QMetaObject::invokeMethod(this, [this] { done(QDialog::Accepted); }, Qt::QueuedConnection);
            return;
        }
    }
    UpdateInfo();
}

void CDlgTableVarEdit::ShowCells()
{
    m_grid->SetRowCount(m_cells.GetRowCount());
    m_grid->SetColumnCount(m_cells.GetColumnCount());
    m_grid->SetFixedRowCount(1);
    m_grid->SetFixedColumnCount(1);
    for (int r = 0; r < m_cells.GetRowCount(); ++r)
        for (int c = 0; c < m_cells.GetColumnCount(); ++c)
            m_grid->SetItemText(r, c, m_cells.GetCell(r, c));
    // The corner cell carries a caption built from the two names and no data, so it is written
    // after the loop and left out by ReadCells.
    m_grid->SetItemText(0, 0, m_second->currentText() + QStringLiteral(" \\ ") + m_first->currentText());
    m_grid->viewport()->update();
}

void CDlgTableVarEdit::ReadCells()
{
    // The working copy takes the size of the grid before the cells are copied, so that each grid
    // position has a place in it.
    m_cells.Resize(m_grid->GetRowCount(), m_grid->GetColumnCount());
    for (int r = 0; r < m_grid->GetRowCount(); ++r)
        for (int c = 0; c < m_grid->GetColumnCount(); ++c)
            if (r != 0 || c != 0)
                m_cells.SetCell(r, c, m_grid->GetItemText(r, c));
}

// A parameter of the trio takes its text from the formulas' trio data; another name is evaluated
// like a formula. An empty result means that there is no name or that it could not be calculated.
QString CDlgTableVarEdit::CurrentValue(int param)
{
    const QString name = param == 0 ? m_first->currentText() : m_second->currentText();
    if (name.isEmpty() || m_pFormulas == nullptr)
        return QString();
    if (m_pFormulas->FindTrioParam(name) >= 0)
        return m_pFormulas->GetTrioParamText(name);
    bool ok = false;
    return Calc(name, &ok);
}

int CDlgTableVarEdit::FindCurrent(int param) const
{
    const QString name = param == 0 ? m_first->currentText() : m_second->currentText();
    // Without a name there is only one data line in this direction, and it counts as current.
    if (name.isEmpty())
        return 1;
    const int count = param == 0 ? m_cells.GetColumnCount() : m_cells.GetRowCount();
    auto header = [&](int i) { return param == 0 ? m_cells.GetCell(0, i) : m_cells.GetCell(i, 0); };
    const QString current = m_strCurrent[param];
    if (m_pFormulas != nullptr && m_pFormulas->FindTrioParam(name) >= 0) {
        // An exact header wins over a range that also contains the value, so all the headers are
        // compared as text before the ranges are tried.
        for (int i = 1; i < count; ++i)
            if (header(i) == current)
                return i;
        const int index = m_pFormulas->FindTrioParam(name);
        const int pos = m_pFormulas->FindTrioParamValue(index, current);
        for (int i = 1; i < count; ++i) {
            const QString text = header(i);
            // The search starts at position 1 so that a leading minus is not taken for the range
            // dash: "-2-4" splits into "-2" and "4".
            const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
            if (dash < 0)
                continue;
            const int lo = m_pFormulas->FindTrioParamValue(index, text.left(dash));
            const int hi = m_pFormulas->FindTrioParamValue(index, text.mid(dash + 1));
            // Ranges are compared by position in the value list and not by number. In the list 42,
            // 44, 46, 48 the header "44-48" spans positions 1 to 3 and so covers 46 at position 2.
            // A current value missing from the list has position -1 and fits no range.
            if (lo >= 0 && hi >= 0 && lo <= pos && pos <= hi)
                return i;
        }
        return -1;
    }
    if (current.isEmpty())
        return -1;
    const double v = ReadUserNumber(current);
    // The first header that fits wins. The tolerance widens both ends, so a range of 8 to 12 still
    // accepts 12.00005.
    for (int i = 1; i < count; ++i) {
        double lo = 0, hi = 0;
        if (ReadHeaderRange(header(i), &lo, &hi) && lo - kEps <= v && v <= hi + kEps)
            return i;
    }
    return -1;
}

// Looks for a constant difference between neighbouring cells, along the columns for p = 0 and down
// the rows for p = 1. Values 10, 12, 14 give a step of 2, while 10, 12, 15 give none. The step
// string stays empty when there is none.
void CDlgTableVarEdit::RecogniseTableSteps()
{
    for (int p = 0; p < 2; ++p) {
        m_strTableStep[p].clear();
        bool consistent = true, any = false;
        double first = 0;
        const int rows = m_cells.GetRowCount(), cols = m_cells.GetColumnCount();
        for (int r = 1; r < rows && consistent; ++r)
            for (int c = 1; c < cols && consistent; ++c) {
                const int r2 = p == 1 ? r + 1 : r, c2 = p == 0 ? c + 1 : c;
                // The last line has no neighbour in this direction.
                if (r2 >= rows || c2 >= cols)
                    continue;
                const QString a = m_cells.GetCell(r, c), b = m_cells.GetCell(r2, c2);
                bool okA = false, okB = false;
                const QString va = a.isEmpty() ? QString() : Calc(a, &okA);
                const QString vb = b.isEmpty() ? QString() : Calc(b, &okB);
                // One empty cell or one that cannot be calculated is enough to rule out a step.
                // The break leaves the inner loop and the cleared flag ends the outer one.
                if (!okA || !okB) {
                    consistent = false;
                    break;
                }
                const double d = ReadUserNumber(vb) - ReadUserNumber(va);
                if (!any) {
                    first = d;
                    any = true;
                } else if (std::fabs(d - first) > kEps) {
                    consistent = false;
                }
            }
        // With a single data line nothing was compared, and the step stays empty as well.
        if (consistent && any)
            m_strTableStep[p] = FormatRuleNumber(first, m_nDecimals);
    }
}

// Brings everything derived from m_cells and the two names up to date, then shows it. It does not
// read the grid itself, so callers must have done that if cells may have been typed.
void CDlgTableVarEdit::UpdateInfo()
{
    // A direction without a parameter keeps only the header line and one data line, and that line
    // has no header. If the first name is cleared in a table of five columns, columns 2 to 4 are
    // dropped.
    if (m_first->currentText().isEmpty() && m_cells.GetColumnCount() > 2) {
        m_cells.Resize(m_cells.GetRowCount(), 2);
        m_cells.SetCell(0, 1, QString());
    }
    if (m_second->currentText().isEmpty() && m_cells.GetRowCount() > 2) {
        m_cells.Resize(2, m_cells.GetColumnCount());
        m_cells.SetCell(1, 0, QString());
    }
    if (m_second->currentText().isEmpty())
        m_cells.SetCell(1, 0, QString());
    // Must precede FindCurrent below, which compares the headers with these strings.
    for (int p = 0; p < 2; ++p)
        m_strCurrent[p] = CurrentValue(p);
    // Gives the grid its new size before the cells are coloured.
    ShowCells();
    const int column = FindCurrent(0), row = FindCurrent(1);
    // All data cells are painted and not just the current one, so that an earlier highlight
    // disappears when the current value moves. If either index is -1, no cell is highlighted.
    for (int r = 1; r < m_cells.GetRowCount(); ++r)
        for (int c = 1; c < m_cells.GetColumnCount(); ++c)
            m_grid->SetItemBkColour(r, c, r == row && c == column ? kCurrentCell : 0xFFFFFF);
    RecogniseTableSteps();
    auto calc = [this](const QString& text, double* value) {
        bool ok = false;
        *value = ReadUserNumber(Calc(text, &ok));
        return ok;
    };
    for (int p = 0; p < 2; ++p) {
        QStringList headers;
        const int count = p == 0 ? m_cells.GetColumnCount() : m_cells.GetRowCount();
        for (int i = 1; i < count; ++i)
            headers << (p == 0 ? m_cells.GetCell(0, i) : m_cells.GetCell(i, 0));
        const QString name = p == 0 ? m_first->currentText() : m_second->currentText();
        // Cleared first, so that a parameter without a name does not keep the step of its former
        // headers.
        m_strHeaderStep[p].clear();
        m_strHeaderWidth[p].clear();
        if (!name.isEmpty())
            RecogniseHeaderStep(headers, calc, m_nDecimals, &m_strHeaderStep[p], &m_strHeaderWidth[p]);
    }
    for (int p = 0; p < 2; ++p) {
        m_value[p]->setText(m_strCurrent[p].isEmpty() ? QString()
                                                      : QStringLiteral("Текущее значение: ") + m_strCurrent[p]);
        m_tableStepLabel[p]->setText(m_strTableStep[p].isEmpty() ? QString()
                                                                 : QStringLiteral("Шаг таблицы: ") + m_strTableStep[p]);
        QString headerStep;
        // The width follows the step in brackets: a step of 5 with a width of 4 is shown as 5(4).
        if (!m_strHeaderStep[p].isEmpty() || !m_strHeaderWidth[p].isEmpty()) {
            headerStep = QStringLiteral("Шаг заголовка: ") + m_strHeaderStep[p];
            if (!m_strHeaderWidth[p].isEmpty())
                headerStep += QLatin1Char('(') + m_strHeaderWidth[p] + QLatin1Char(')');
        }
        m_headerStepLabel[p]->setText(headerStep);
    }
    // Columns carry the first parameter, rows the second: a table without
    // one has no line of that kind to add.
    for (int i = 0; i < 4; ++i)
        m_lineButtons[i]->setVisible(!(i < 2 ? m_first : m_second)->currentText().isEmpty());
}

// Reports the first problem with the two names and puts the focus into the box concerned. Without
// a calculator it fails silently.
bool CDlgTableVarEdit::CheckParams()
{
    if (m_pCalc == nullptr)
        return false;
    const CICTableParamCheck check =
        CheckEditorParams(m_first->currentText(), m_second->currentText(), Def(), *m_pCalc);
    if (check.Passed())
        return true;
    kv::MessageBox(check.message);
    (check.box == 0 ? m_first : m_second)->setFocus();
    return false;
}

// Runs the rules dialog with starting values taken from the present headers, or from the size-sign
// set when fromSet is true, and builds new headers from the answer. Returns false, with the
// headers unchanged, if the names fail the check or the dialog is cancelled.
bool CDlgTableVarEdit::OnRebuildHeaders(bool fromSet)
{
    // On the way from OnInitDialog the cells have just been loaded and shown, so there is nothing
    // to read back from the grid.
    if (!fromSet) {
        ReadCells();
        if (!CheckParams())
            return false;
    }
    CDlgTableGenerate rules(this);
    rules.m_nUnits = m_nUnits;
    rules.m_nDecimals = m_nDecimals;
    const CICModelLadderon* set = m_pFormulas != nullptr ? m_pFormulas->GetLadderon() : nullptr;
    for (int p = 0; p < 2; ++p) {
        const QString name = p == 0 ? m_first->currentText() : m_second->currentText();
        rules.m_bPresent[p] = name.isEmpty() ? 0 : 1;
        rules.m_strName[p] = name;
        rules.m_strCurrent[p] = m_strCurrent[p];
        if (name.isEmpty())
            continue;
        // The header cells of the parameter, each up to its range dash.
        const int count = p == 0 ? m_cells.GetColumnCount() : m_cells.GetRowCount();
        // Gives the lower end of a range header, "44" for "44-48", and the whole text of a plain
        // one.
        auto low = [&](int i) {
            const QString h = p == 0 ? m_cells.GetCell(0, i) : m_cells.GetCell(i, 0);
            const qsizetype dash = h.indexOf(QLatin1Char('-'), 1);
            return dash > 0 ? h.left(dash) : h;
        };
        const int trio = m_pFormulas != nullptr ? m_pFormulas->FindTrioParam(name) : -1;
        if (trio >= 0 && trio < int(m_pFormulas->GetTrioParams().size())) {
            const CICStringVar& var = m_pFormulas->GetTrioParams()[size_t(trio)];
            rules.m_bList[p] = 1;
            rules.m_arValues[p] = var.values;
            rules.m_nCur[p] = var.position;
            // The set stores separate index limits for its three parameters, and the row of kinds
            // is chosen by the trio index, which is why that must be below 3.
            if (fromSet && set != nullptr && trio < 3) {
                const int kinds[3][2] = {{CICModelLadderon::minSize, CICModelLadderon::maxSize},
                                         {CICModelLadderon::minHeight, CICModelLadderon::maxHeight},
                                         {CICModelLadderon::minFullness, CICModelLadderon::maxFullness}};
                rules.m_nLow[p] = set->GetIndex(kinds[trio][0]);
                rules.m_nHigh[p] = set->GetIndex(kinds[trio][1]);
            } else {
                // The first and last headers give the present range as list positions.
                rules.m_nLow[p] = count > 1 ? m_pFormulas->FindTrioParamValue(trio, low(1)) : -1;
                rules.m_nHigh[p] = count > 1 ? m_pFormulas->FindTrioParamValue(trio, low(count - 1)) : -1;
                // The range is widened to contain the current position, because the rules dialog
                // offers lower values only up to it and upper values only from it. With position 3
                // and headers covering 5 to 7, low becomes 3 and high stays 7. A negative index is
                // left alone and appears there as the current value.
                if (rules.m_nLow[p] > var.position)
                    rules.m_nLow[p] = var.position;
                if (rules.m_nHigh[p] >= 0 && rules.m_nHigh[p] < var.position)
                    rules.m_nHigh[p] = var.position;
            }
        } else {
            if (fromSet) {
                // A new table starts with a range made up of the current value alone.
                rules.m_strMin[p] = rules.m_strMax[p] = m_strCurrent[p];
            } else {
                if (count > 1) {
                    rules.m_strMin[p] = low(1);
                    rules.m_strMax[p] = low(count - 1);
                }
                // Numeric bounds are widened in the same way: headers from 10 to 20 and a current
                // value of 24 propose a maximum of 24. An empty current value changes nothing.
                const double v = ReadUserNumber(m_strCurrent[p]);
                if (!m_strCurrent[p].isEmpty() && v < ReadUserNumber(rules.m_strMin[p]))
                    rules.m_strMin[p] = m_strCurrent[p];
                if (!m_strCurrent[p].isEmpty() && v > ReadUserNumber(rules.m_strMax[p]))
                    rules.m_strMax[p] = m_strCurrent[p];
            }
            // Both come from the last UpdateInfo and are empty if the headers had no regular step
            // or width.
            rules.m_strStep[p] = m_strHeaderStep[p];
            rules.m_strWidth[p] = m_strHeaderWidth[p];
        }
    }
    // m_runRules, when set, answers in place of the modal dialog.
    const bool ok = m_runRules ? m_runRules(rules) : rules.exec() == QDialog::Accepted;
    if (!ok)
        return false;
    // The contents have to be taken before the headers are replaced. They are put back further
    // down, except for a new table.
    const std::vector<CICSavedCell> saved = m_cells.SaveCells();
    for (int p = 0; p < 2; ++p) {
        if (!rules.m_bPresent[p])
            continue;
        QStringList headers;
        if (rules.m_bList[p])
            headers = ListHeaderSeries(rules.m_arValues[p], rules.m_nLow[p], rules.m_nHigh[p]);
        else
            headers = NumericHeaderSeries(rules.m_strMin[p], rules.m_strMax[p], rules.m_strStep[p],
                                          rules.m_strWidth[p], m_nDecimals);
        // Rules that yield no series leave the old headers of this parameter in place.
        if (headers.isEmpty())
            continue;
        if (p == 0)
            m_cells.SetColumnHeaders(headers);
        else
            m_cells.SetRowHeaders(headers);
    }
    if (!fromSet)
        m_cells.RestoreCells(saved);
    ShowCells();
    UpdateInfo();
    return true;
}

// Asks for the value of one cell and a step for each direction, then calculates the other cells
// from them. The cell asked about is the one at the current values.
void CDlgTableVarEdit::OnFillCells()
{
    ReadCells();
    if (!CheckParams())
        return;
    int column = FindCurrent(0), row = FindCurrent(1);
    const bool current = column >= 1 && row >= 1;
    // If the current values lie outside the table, the first data cell serves as the base, and the
    // prompt names its headers instead of the current values.
    if (!current) {
        column = 1;
        row = 1;
    }
    CICFormulasUi* ui = kv::FormulasUi();
    if (ui == nullptr)
        return;
    const QString p1 = m_first->currentText(), p2 = m_second->currentText();
    const QString h1 = current ? m_strCurrent[0] : m_cells.GetCell(0, 1);
    const QString h2 = current ? m_strCurrent[1] : m_cells.GetCell(1, 0);
    CICTableCellRules rules;
    rules.caption = kv::LoadStr(IDS_TABLE_CELL_RULES);
    rules.prompt[0] = p2.isEmpty() ? kv::FormatStr(IDS_TABLE_VALUE_PROMPT1, p1, h1)
                                   : kv::FormatStr(IDS_TABLE_VALUE_PROMPT2, p1, h1, p2, h2);
    rules.value[0] = m_cells.GetCell(row, column);
    // A step is asked along a parameter with more than one data line.
    if (m_cells.GetColumnCount() > 2) {
        rules.prompt[1] = kv::FormatStr(IDS_TABLE_STEP_PROMPT, p1);
        rules.value[1] = m_strTableStep[0];
    }
    if (m_cells.GetRowCount() > 2) {
        rules.prompt[2] = kv::FormatStr(IDS_TABLE_STEP_PROMPT, p2);
        rules.value[2] = m_strTableStep[1];
    }
    rules.spinStep = CellRuleSpinIncrement(m_nUnits);
    if (!ui->AskTableCellRules(this, rules))
        return;
    // An empty step does not mean zero: it keeps the values along that direction as they are, as
    // the source selection below shows.
    const QString value = rules.value[0], s1 = rules.value[1], s2 = rules.value[2];
    // A text that does not calculate is reported and stops the fill.
    const auto calculate = [this](const QString& text, double* number) {
        QString message;
        const QString calculated = CalcOrMessage(text, &message);
        if (!message.isEmpty()) {
            kv::MessageBox(TableErrorReport(message));
            return false;
        }
        *number = ReadUserNumber(calculated);
        return true;
    };
    // Both steps are calculated before the first cell is written, so a faulty step leaves the
    // table untouched.
    double steps[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        const QString& text = p == 0 ? s1 : s2;
        if (!text.isEmpty() && !calculate(text, &steps[p]))
            return;
    }
    m_cells.SetCell(row, column, value);
    for (int c = 1; c < m_cells.GetColumnCount(); ++c)
        for (int r = 1; r < m_cells.GetRowCount(); ++r) {
            // With a step given, the source is the base line; without one, it is the cell's own
            // line. If only the row step is given, each column continues from its own cell in the
            // base row. If both are empty, only the base cell changes.
            const int sc = s1.isEmpty() ? c : column;
            const int sr = s2.isEmpty() ? r : row;
            // Skips the source cells themselves. No source is overwritten during the loop, so the
            // result does not depend on the order of filling.
            if (sc == c && sr == r)
                continue;
            const QString source = m_cells.GetCell(sr, sc);
            if (source.isEmpty())
                continue;
            double number = 0;
            // Cells filled before the failure keep their new values, and the grid is redrawn to
            // show them.
            if (!calculate(source, &number)) {
                ShowCells();
                return;
            }
            // The distance from the base cell counts in each direction. With 10 in row 1, column 1
            // and steps of 2 along columns and 5 along rows, row 3, column 2 gets 10 + 1*2 + 2*5 =
            // 22. The target receives a plain number even if the source was a formula.
            m_cells.SetCell(r, c, FormatRuleNumber(number + (c - column) * steps[0] + (r - row) * steps[1], m_nDecimals));
        }
    ShowCells();
    UpdateInfo();
}

void CDlgTableVarEdit::OnUpdate()
{
    ReadCells();
    if (!CheckParams())
        return;
    // Comes after the check, so nothing is removed while the names are still being refused.
    m_cells.DropEmptyLines();
    UpdateInfo();
}

void CDlgTableVarEdit::OnClearCells()
{
    // Asked before anything is read or changed; any answer other than OK leaves the table alone.
    if (kv::MessageBoxId(IDS_TABLE_CLEAR_CELLS, kv::MsgOkCancel) != kv::AnsOk)
        return;
    ReadCells();
    m_cells.ClearCells();
    UpdateInfo();
}

void CDlgTableVarEdit::ProposeLine(int param, int at, bool appended)
{
    // Cells of the new line from the table step when at least three data
    // lines lie in that direction.
    const int lines = param == 0 ? m_cells.GetColumnCount() - 1 : m_cells.GetRowCount() - 1;
    // The new line is already counted here, so at least two older ones are required. The step
    // itself was found before the insertion.
    if (m_strTableStep[param].isEmpty() || lines < 3)
        return;
    const double step = ReadUserNumber(m_strTableStep[param]);
    const int other = param == 0 ? m_cells.GetRowCount() : m_cells.GetColumnCount();
    // The neighbour lies before an appended line and after one inserted at the start, and the step
    // is added or subtracted to match. With 10 and 12 in a row and a step of 2, an appended cell
    // gets 14 and one at the start gets 8.
    const int from = appended ? at - 1 : at + 1;
    const double sign = appended ? 1 : -1;
    for (int k = 1; k < other; ++k) {
        const QString source = param == 0 ? m_cells.GetCell(k, from) : m_cells.GetCell(from, k);
        // A new cell stays as it was inserted if its neighbour is empty or cannot be calculated.
        if (source.isEmpty())
            continue;
        bool ok = false;
        const QString value = Calc(source, &ok);
        if (!ok)
            continue;
        const QString text = FormatRuleNumber(ReadUserNumber(value) + sign * step, m_nDecimals);
        if (param == 0)
            m_cells.SetCell(k, at, text);
        else
            m_cells.SetCell(at, k, text);
    }
}

// Inserts a column (param 0) or row (param 1) at the given index; a negative index appends. The
// proposals use the steps from before the insertion, so UpdateInfo has to come last: run earlier,
// it would meet the new empty cells and find no step.
void CDlgTableVarEdit::InsertLine(int param, int at)
{
    ReadCells();
    const bool appended = at < 0;
    if (appended)
        at = param == 0 ? m_cells.GetColumnCount() : m_cells.GetRowCount();
    if (param == 0)
        m_cells.InsertColumn(at);
    else
        m_cells.InsertRow(at);
    ProposeHeader(param, at, appended);
    // Cells are proposed only at either end, as the step does not apply to a line squeezed in
    // between two others.
    if (appended || at == 1)
        ProposeLine(param, at, appended);
    UpdateInfo();
}

// Suggests a header for the line just inserted at the given index. Trio parameters take a
// neighbouring value from their list; numeric ones continue the recognised header step.
void CDlgTableVarEdit::ProposeHeader(int param, int at, bool appended)
{
    const QString name = param == 0 ? m_first->currentText() : m_second->currentText();
    const int count = param == 0 ? m_cells.GetColumnCount() : m_cells.GetRowCount();
    auto header = [&](int i) { return param == 0 ? m_cells.GetCell(0, i) : m_cells.GetCell(i, 0); };
    auto set = [&](const QString& text) {
        if (param == 0)
            m_cells.SetCell(0, at, text);
        else
            m_cells.SetCell(at, 0, text);
    };
    const int trio = m_pFormulas != nullptr ? m_pFormulas->FindTrioParam(name) : -1;
    if (trio >= 0) {
        // Positions of the headers before and after the new line in the value list, or -1 if there
        // is no such line or its header is not in the list.
        const int p = at > 1 ? m_pFormulas->FindTrioParamValue(trio, header(at - 1)) : -1;
        const int n = at + 1 < count ? m_pFormulas->FindTrioParamValue(trio, header(at + 1)) : -1;
        // No value fits between adjacent neighbours, so the header is left unset. Positions 2 and
        // 3 stop here, while 2 and 5 go on.
        if (p >= 0 && n >= 1 && n <= p + 1)
            return;
        const QStringList& values = m_pFormulas->GetTrioParams()[size_t(trio)].values;
        QString text;
        // The value after the preceding header takes precedence, since it is assigned second:
        // neighbours at 2 and 5 give value 3 and not 4. At either end of the list no value may be
        // left, and the header becomes empty.
        if (n >= 1)
            text = values[n - 1];
        if (p >= 0 && p + 1 < values.size())
            text = values[p + 1];
        set(text);
        return;
    }
    // A numeric header is proposed only at the ends, and only when a step is known and an older
    // data line exists to continue from.
    if (m_strHeaderStep[param].isEmpty() || (!appended && at != 1) || count < 3)
        return;
    const QString neighbour = header(appended ? at - 1 : at + 1);
    const double step = ReadUserNumber(m_strHeaderStep[param]) * (appended ? 1 : -1);
    const qsizetype dash = neighbour.indexOf(QLatin1Char('-'), 1);
    bool ok = false;
    // A plain header moves by one step from its neighbour. If that cannot be calculated, the new
    // header is not set.
    if (dash < 0) {
        const QString value = Calc(neighbour, &ok);
        if (ok)
            set(FormatRuleNumber(ReadUserNumber(value) + step, m_nDecimals));
        return;
    }
    bool okHigh = false;
    // For a range both ends move by the same step and the width is kept: 8 and 12 with a step of 5
    // become 13 and 17 when appended.
    const QString low = Calc(neighbour.left(dash), &ok), high = Calc(neighbour.mid(dash + 1), &okHigh);
    if (ok && okHigh)
        set(FormatRuleNumber(ReadUserNumber(low) + step, m_nDecimals) + QLatin1Char('-')
            + FormatRuleNumber(ReadUserNumber(high) + step, m_nDecimals));
}

void CDlgTableVarEdit::MakeMenu()
{
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("Операции с таблицей"));
    // UpdateMenu addresses the first four entries by index, so their order may not change without
    // it.
    const std::pair<const char*, std::function<void()>> entries[7] = {
        {"Вставить столбец", [this] { OnInsertColumnAtFocus(); }},
        {"Вставить строку", [this] { OnInsertRowAtFocus(); }},
        {"Удалить столбец", [this] { OnDeleteColumn(); }},
        {"Удалить строку", [this] { OnDeleteRow(); }},
        {"Добавить столбец в конец", [this] { OnInsertColumn(-1); }},
        {"Добавить строку в конец", [this] { OnInsertRow(-1); }},
        {"Заново сформировать заголовки", [this] { OnRebuildHeaders(); }},
    };
    for (int i = 0; i < 7; ++i) {
        m_menuActions[i] = menu->addAction(QString::fromUtf8(entries[i].first));
        connect(m_menuActions[i], &QAction::triggered, this, entries[i].second);
    }
    // The focus can move at any time, so the entries are enabled or disabled just before the menu
    // opens.
    connect(menu, &QMenu::aboutToShow, this, &CDlgTableVarEdit::UpdateMenu);
    layout()->setMenuBar(bar);
}

void CDlgTableVarEdit::UpdateMenu()
{
    // Index 0 is the header line, which can neither be deleted nor have a line inserted in front
    // of it.
    const CCellID focus = m_grid->GetFocusCell();
    m_menuActions[0]->setEnabled(focus.col >= 1);
    m_menuActions[1]->setEnabled(focus.row >= 1);
    m_menuActions[2]->setEnabled(focus.col >= 1 && m_grid->GetColumnCount() > 1);
    m_menuActions[3]->setEnabled(focus.row >= 1 && m_grid->GetRowCount() > 1);
}

// Limits the position to the last row and column, so a focus remembered before a deletion stays
// usable. Header cells do not receive the focus.
void CDlgTableVarEdit::FocusCell(int row, int column)
{
    row = std::min(row, m_grid->GetRowCount() - 1);
    column = std::min(column, m_grid->GetColumnCount() - 1);
    if (row >= m_grid->GetFixedRowCount() && column >= m_grid->GetFixedColumnCount())
        m_grid->SetFocusCell(row, column);
}

void CDlgTableVarEdit::OnInsertColumnAtFocus()
{
    InsertAtFocus(0);
}

void CDlgTableVarEdit::OnInsertRowAtFocus()
{
    InsertAtFocus(1);
}

void CDlgTableVarEdit::InsertAtFocus(int param)
{
    // Remembered before InsertLine redraws the grid. The new line takes this index and the old one
    // moves on, so the focus ends up in the new line.
    const CCellID focus = m_grid->GetFocusCell();
    const int at = param == 0 ? focus.col : focus.row;
    if (at < 1)
        return;
    InsertLine(param, at);
    FocusCell(focus.row, focus.col);
}

void CDlgTableVarEdit::OnDeleteColumn()
{
    DeleteLine(0);
}

void CDlgTableVarEdit::OnDeleteRow()
{
    DeleteLine(1);
}

void CDlgTableVarEdit::DeleteLine(int param)
{
    const CCellID focus = m_grid->GetFocusCell();
    if ((param == 0 ? focus.col : focus.row) < 1)
        return;
    ReadCells();
    // A refused deletion ends here, without a refresh or a change of focus.
    if (!(param == 0 ? m_cells.DeleteColumn(focus.col) : m_cells.DeleteRow(focus.row)))
        return;
    UpdateInfo();
    // The same place, one back when the last line went.
    FocusCell(focus.row, focus.col);
}

void CDlgTableVarEdit::OnPrint()
{
    // "Шю(Пб;Пт), Ширина юбки"
    const QChar separator = m_pCalc != nullptr ? m_pCalc->GetSeparator() : QLatin1Char(';');
    QString header = Def() + QLatin1Char('(') + m_first->currentText() + separator + m_second->currentText()
                     + QLatin1Char(')');
    if (m_pFormulas != nullptr && m_pFormulas->GetCurRecord() >= 0) {
        const QString name = m_pFormulas->GetText(m_pFormulas->GetCurRecord(), CICFormulas::fldName);
        if (!name.isEmpty())
            header += QStringLiteral(", ") + name;
    }
    m_grid->SetHeaderString(header);
    m_grid->Print();
}

// Deletes nothing itself: it sets m_bDelete and closes as accepted, leaving the removal to the
// caller. The base accept is called directly, which bypasses the name check and the storing of
// cells in this class.
void CDlgTableVarEdit::OnDelete()
{
    m_bDelete = 1;
    QDialog::accept();
}

// Stores the cells and both names in the table variable, then writes the matching formula text
// into the current record. A failed check keeps the dialog open with nothing stored.
void CDlgTableVarEdit::accept()
{
    ReadCells();
    if (!CheckParams())
        return;
    const QString p1 = m_first->currentText(), p2 = m_second->currentText();
    m_cells.Store(*m_pTableVar, p1, p2);
    const QChar separator = m_pCalc != nullptr ? m_pCalc->GetSeparator() : QLatin1Char(';');
    // The record has to be current and in edit mode before its field is set, and Post completes
    // the change.
    m_pFormulas->GotoRecord(m_pFormulas->GetCurRecord());
    m_pFormulas->Edit();
    m_pFormulas->GetField(CICFormulas::fldFormula)->SetAsString(MakeTableFormula(p1, p2, separator, m_common->text()));
    m_pFormulas->Post();
    QDialog::accept();
}

void CDlgTableVarEdit::reject()
{
    if (!CheckParams())
        return;
    // A new table that is cancelled should not remain, so it takes the same way out as deletion.
    // The caller sees an accepted dialog with m_bDelete set.
    if (m_bNewTable) {
        OnDelete();
        return;
    }
    QDialog::reject();
}
