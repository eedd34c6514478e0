/*
 * Keeps a table of named formulas, with size sign rows put in at its top, and calculates their
 * values. A recalculation walks the rows downwards, turns each formula, or the table cell it
 * selects, into an expression, and stores what the calculator returns. Size sign rows are replaced
 * as a group when the set, the trio or the measurements change, and a recalculation follows. Many
 * steps write through the current record, so they move m_nCurRecord and put it back afterwards.
 * The rest handles editing, storing, filtering, colours and bulk changes of the rows.
 */
#include "model/formulas.h"

#include "interpreter/algorithmhost.h"

#include "geometry/textfunctions.h"

#include "draft/draft.h"
#include "model/model.h"
#include "model/tablevar.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/tablecolumns.h"
#include "tabulon/dataindex.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/field.h"
#include "tabulon/fieldchar.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/tabulondefs.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/variant.h"

#include <cmath>
#include <vector>

KV_IMPLEMENT_DYNCREATE(CICFormulas, CICDataSet)

namespace {

enum : unsigned { IDS_NAME = 3056, IDS_DEF = 3041, IDS_FORMULA = 3043, IDS_VALUE = 3044, IDS_PRESS_F4 = 16978 };
constexpr int kInitialRows = 10;

const QString kTypeFormula = QStringLiteral("f");
const QString kTypeSizeSign = QStringLiteral("s");

double UnitsFactor(int units)
{
    double factor = 1.0;
    QString caption;
    int decimals = 0;
    CICParamsCommon::GetUnitsInfo(units, &factor, &caption, &decimals);
    return factor;
}

// The fields of a formula table; all nine or the old seven.
void AddFormulaFields(CICDataSet& table, bool all)
{
    kv::AddRowNumberColumn(table, 4);
    kv::AddTableColumn(table, new CICFieldVarChar(QStringLiteral("FormulaName")), IDS_NAME);
    kv::AddTableColumn(table, new CICFieldVarChar(QStringLiteral("FormulaDef")), IDS_DEF, 100);
    kv::AddTableColumn(table, new CICFieldVarChar(QStringLiteral("FormulaFormula")), IDS_FORMULA, 200);
    CICField* value = kv::AddTableColumn(table, new CICFieldDouble(QStringLiteral("FormulaValue")), IDS_VALUE, 60);
    // The number stays in a hidden column; what the user sees is the text made from it by the
    // FormulaShowValue column below.
    value->SetFieldKind(fkCalculated);
    value->SetVisible(0);
    auto* tableField = new CICFieldPClass(QStringLiteral("FormulaTable"));
    tableField->SetFieldRuntimeClass(KV_RUNTIME_CLASS(CICTableVar));
    kv::AddTableColumn(table, tableField, 0)->SetVisible(0);
    auto* type = new CICFieldChar(QStringLiteral("FormulaType"));
    type->SetSize(10);   // four characters
    kv::AddTableColumn(table, type, 0)->SetVisible(0);
    // The old layout ends here. Both layouts therefore begin with the same seven columns, and
    // Serialize copies rows from one to the other.
    if (!all)
        return;
    auto* folder = new CICFieldRecordRef(&table, QStringLiteral("FolderRef"));
    kv::AddTableColumn(table, folder, 0)->SetVisible(0);
    table.SetFolderField(folder);
    // "-" for a comment row, a prompt for a formula not yet calculated,
    // else the value.
    auto* shown = new CICFieldShowStr(&table, QStringLiteral("FormulaShowValue"));
    shown->m_pfnShowString = [](CICDataSet* set, BYTE* record) {
        // Without a record the text is made for the current row. The row index is needed in either
        // case, because the comment mark is asked for by row and not by record pointer.
        const int row = record ? tabulon::RecordRow(record) : set->GetCurRecord();
        BYTE* rec = set->GetRecordPtr(row);
        if (set->GetIsComment(row))
            return QStringLiteral("-");
        CICField* value = set->GetField(CICFormulas::fldValue);
        // A null value with an empty formula shows nothing, since there is nothing to calculate;
        // the prompt appears just for a null value beside a formula.
        if (value->GetIsNull(rec))
            return set->GetField(CICFormulas::fldFormula)->GetAsString(rec).isEmpty() ? QString()
                                                                                   : kv::LoadStr(IDS_PRESS_F4);
        return value->GetAsString(rec);
    };
    kv::AddTableColumn(table, shown, IDS_VALUE, 80, true)->SetFieldKind(fkShow);
}

// Column "N" by the setting "Показывать номера строк".
void ShowRowNumbers(CICDataSet& table)
{
    const CICParamsCommon* params = GetAppParams();
    table.GetField(CICFormulas::fldN)->SetVisible(params == nullptr || params->m_bShowLineNumbers != 0 ? 1 : 0);
}

// A table with the old seven fields, for the archive of old layouts.
class CICFormulasOld : public CICDataSet
{
public:
    CICFormulasOld() { AddFormulaFields(*this, false); }
    using CICDataSet::AppendCopiedRows;
};

} // namespace

// The fields come first, because the data and the index on the designation are built over them.
// The folder setting is read here once, and only if the application parameters are of the class
// that has it; ReloadParams does not read it again.
CICFormulas::CICFormulas()
{
    AddFormulaFields(*this, true);
    ShowRowNumbers(*this);
    CreateData(kInitialRows);
    CreateStringIndex(GetField(fldDef));
    EnableRollback(0);
    const CICParamsVuredaruzaz* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    if (params)
        SetShowFolders(params->GetShowFormulaFoldersInEffect());
}

CICFormulas::~CICFormulas()
{
    // The embedded filter goes before the rows it points into.
    SetFilter(-1);
}

// The shown value is derived text and takes no input. A formula cell is closed while the row holds
// a table, because its text then goes together with that table; the other columns follow the base
// class.
int CICFormulas::IsCellEditable(int row, int column)
{
    if (column == fldShowValue)
        return 0;
    if (column == fldFormula)
        return GetTable(row) == nullptr ? 1 : 0;
    return CICDataSet::IsCellEditable(row, column);
}

// Each switch is turned off only by the preset that asks for the opposite kind, so a preset that
// is neither of the two shows both. The switches, the data set and the sort field are set before
// SetFilter, so that the filter is complete when it becomes active.
void CICFormulas::SetFilterPreset(FilterPreset preset)
{
    m_filter.m_bShowFormulas = preset != showSizeSigns ? 1 : 0;
    m_filter.m_bShowSizeSigns = preset != showFormulas ? 1 : 0;
    const CICParamsVuredaruzaz* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    m_filter.m_bHideUnused = params ? params->m_bHideUnusedFormulas : 0;
    m_filter.SetDataSet(this);
    if (params && params->GetKeepSortAfterClose())
        m_filter.RestoreSortFieldFromRegistry(GetField(fldN));
    else
        m_filter.SetSortField(GetField(fldN));
    SetFilter(&m_filter);
}

void CICFormulas::ReloadParams()
{
    ShowRowNumbers(*this);
}

uint32_t CICFormulas::GetRecColor(int row, int column)
{
    const CICParamsVuredaruzaz* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    if (params == nullptr || row < 0 || row >= GetNumRecords())
        return ICCOLOR_NONE;
    // This option takes precedence: while it is on, folder colours are not reached, even for rows
    // without a table.
    if (kv::opt::TestBit(params->m_dwOptions1, kv::opt::COLOUR_TABLE_FORMULAS)) {
        if (column == fldFormula && GetTable(row) != nullptr)
            return params->m_crTableFormulaColour;
        return ICCOLOR_NONE;
    }
    // Folders shown or not as the table was made: that takes a restart.
    if (column != fldName || !GetShowFolders() || !params->GetColourFolders())
        return ICCOLOR_NONE;
    // A folder row takes its own colour, so that it stands out with its rows.
    const int ordinal = GetRecordFolderNumberFromStart(row);
    if (ordinal < 0)
        return ICCOLOR_NONE;
    // The colours repeat when there are more folders than colours. With a count of 8, for example,
    // ordinals 1 and 9 would share colour 1.
    return params->m_arFolderColours[ordinal % CICParamsVuredaruzaz::FOLDER_COLOUR_COUNT];
}

int CICFormulas::CanSortByClickFixRowInDbGrid()
{
    const CICParamsVuredaruzaz* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    return params && params->GetSortByClick() ? 1 : 0;
}

// The switch counts only while the embedded filter is the active one. With another filter, or
// none, the answer is 1, whatever m_filter still holds from an earlier preset.
int CICFormulas::ShowsFormulas() const
{
    return GetActiveFilter() == &m_filter ? m_filter.m_bShowFormulas : 1;
}

void CICFormulas::SetCalculator(CICCalculator* calculator)
{
    m_pCalculator = calculator;
}

// A calculator set from outside wins. Otherwise one is made on the first call and kept, with this
// table as its source of names (designation to value) and with the list of trio variables that
// SetTrioParams refills. Setting the outside pointer back to null returns to the table's own
// calculator.
CICCalculator& CICFormulas::GetCalculator()
{
    if (m_pCalculator)
        return *m_pCalculator;
    if (!m_pOwnCalculator) {
        m_pOwnCalculator = std::make_unique<CICCalculator>();
        m_pOwnCalculator->AddNameSource(this, fldDef, fldValue);
        m_pOwnCalculator->SetTrioVariables(&m_arCalcTrioVars);
    }
    return *m_pOwnCalculator;
}

// The model's current set goes before the table's own one, so while a model is attached this may
// be a different set from m_pOwnLadderon. The result can be null.
const CICModelLadderon* CICFormulas::GetLadderon() const
{
    if (m_pModel)
        return m_pModel->GetCurrentLadderon();
    return m_pOwnLadderon;
}

int CICFormulas::GetUnitsIndex() const
{
    if (!m_pDraft)
        return m_nOwnUnits;
    const double d = m_pDraft->GetDenomination();
    // The denomination is rounded to the nearest whole number, halves away from zero, and counts
    // from one while the index counts from zero: 2.6 becomes 3 and gives index 2. SetUnitsIndex
    // adds the one back, so both must change together.
    return int(d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5)) - 1;
}

void CICFormulas::SetUnitsIndex(int units)
{
    if (m_pDraft)
        m_pDraft->SetDenomination(units + 1);
    else
        m_nOwnUnits = units;
}

QString CICFormulas::GetText(int row, int field) const
{
    return GetField(field)->GetAsString(GetRecordPtr(row));
}

CICTableVar* CICFormulas::GetTable(int row) const
{
    return static_cast<CICTableVar*>(GetField(fldTable)->GetAsPointer(GetRecordPtr(row)));
}

// The row goes through Post, so BeforePost applies here too: an empty type becomes "f" and the
// designation is trimmed. The result is the index of the new row.
int CICFormulas::AppendFormula(const QString& name, const QString& def, const QString& formula, const QString& type)
{
    Append();
    GetField(fldName)->SetAsString(name);
    GetField(fldDef)->SetAsString(def);
    GetField(fldFormula)->SetAsString(formula);
    GetField(fldType)->SetAsString(type);
    Post();
    return m_nCurRecord;
}

namespace {
CICFormulasUi* g_formulasUi = nullptr;
} // namespace

CICFormulasUi* kv::FormulasUi()
{
    return g_formulasUi;
}

void kv::SetFormulasUi(CICFormulasUi* ui)
{
    g_formulasUi = ui;
}

// The caret splits the edited text, and the chosen name replaces the last word before it. If the
// text is "a+b*c" with the caret after "b", and ReplaceLastWord gives "a+bust", the formula
// becomes "a+bust*c" and the caret length passed on is 6.
void CICFormulas::CallSelectList(const QString& text)
{
    CICFormulasUi* ui = kv::FormulasUi();
    if (ui == nullptr)
        return;
    QString head;
    QString tail;
    kv::SplitAtCaret(text, ui->GetCellEditorCaret(), &head, &tail);
    // Counted from one, the formula stands fourth after number, name and designation, and third
    // when the number column is hidden. In another column the call does nothing.
    const int formulaColumn = GetField(fldN)->GetVisible() ? 4 : 3;
    if (ui->GetFormulaViewColumn(*this) != formulaColumn)
        return;
    QString name;
    if (!ui->ChooseFormulaVariable(head, &name))
        return;
    name = kv::ReplaceLastWord(head, name);
    // The cell editor may have opened the record already; Edit is called only when no edit or
    // insert is under way.
    if (GetState() != dsEdit && GetState() != dsInsert)
        Edit();
    GetField(fldFormula)->SetAsString(name + tail);
    Post();
    ui->FinishCellEdit(int(name.size()));
}

void CICFormulas::BeforePost(eDSState pending)
{
    CICDataSet::BeforePost(pending);
    BYTE* record = GetRecordPtr(m_nCurRecord);
    // A row without a type counts as an ordinary formula. Without this the filter would match
    // neither "f" nor "s" and its switches would not apply to the row.
    if (GetField(fldType)->GetAsString(record).isEmpty())
        GetField(fldType)->SetAsString(kTypeFormula);
    // Designations are compared as exact text, in the duplicate check for one, so blanks at the
    // ends would make a name that looks the same differ.
    const QString def = GetField(fldDef)->GetAsString(record);
    if (def.trimmed() != def)
        GetField(fldDef)->SetAsString(def.trimmed());
    // A changed formula or table makes the old value stale.
    BYTE* old = pending == dsEdit ? GetOldRecordPtr() : nullptr;
    // Only an edit has an earlier record to compare with; for an inserted row the value is left as
    // it is.
    if (old == nullptr)
        return;
    auto* table = static_cast<CICTableVar*>(GetField(fldTable)->GetAsPointer(record));
    auto* oldTable = static_cast<CICTableVar*>(GetField(fldTable)->GetAsPointer(old));
    // Gaining or losing a table is a change in itself. When both sides are null or both are set,
    // the first test is false, so CompareTo is reached only with two tables.
    const bool tableChanged = (table == nullptr) != (oldTable == nullptr)
                              || (table != nullptr && table->CompareTo(oldTable) != 0);
    if (tableChanged || GetField(fldFormula)->GetAsString(record) != GetField(fldFormula)->GetAsString(old))
        GetField(fldValue)->Clear();
}

void CICFormulas::Serialize(CArchive& ar)
{
    if (m_bAllFields) {
        CICDataSet::Serialize(ar);
        return;
    }
    // The seven-field layout goes through a temporary table, which does the reading or writing.
    // The Unicode flags are copied to it first, since they govern how this archive is handled and
    // the temporary object knows only its own.
    CICFormulasOld old;
    old.m_bStoreUnicode = m_bStoreUnicode;
    old.m_bLoadUnicode = m_bLoadUnicode;
    if (ar.IsStoring()) {
        // As many rows as the full layout would store.
        old.AppendCopiedRows(this, 0, qMin(GetNumSerializableRecords(), GetNumRecords()) - 1);
        old.Serialize(ar);
        return;
    }
    old.RecreateData(0);
    old.Serialize(ar);
    // Rollback is off while the rows are replaced, and the modified mark is cleared at the end:
    // loading is not an edit by the user.
    DisableRollback();
    RecreateData(0);
    if (old.GetNumRecords() > 0)
        AppendCopiedRows(&old, 0, old.GetNumRecords() - 1);
    EnableRollback(0);
    ClearModified();
}

// ---------------------------------------------------------------- recalculation

QString CICFormulas::CompleteFormula(const QString& formula)
{
    QString text = formula;
    const int open = int(formula.count(QLatin1Char('('))) - int(formula.count(QLatin1Char(')')));
    for (int i = 0; i < open; ++i)
        text += QLatin1Char(')');
    text.remove(QLatin1Char(' '));
    return text;
}

// The text up to the first blank is dropped, and "Table" in the rest stands for the cell. The
// brackets keep the cell one operand: "x Table*2" with the cell "5+1" gives "(5+1)*2". With no
// blank, or a blank at the very start, the cell itself is the expression.
QString CICFormulas::TableExpression(const QString& formula, const QString& cell)
{
    const qsizetype blank = formula.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return cell;
    return formula.mid(blank + 1).replace(QStringLiteral("Table"), QLatin1Char('(') + cell + QLatin1Char(')'));
}

// Runs in order: clear values and mend designations, rebuild the index, check names, then
// calculate downwards. A name clash shows a message and returns false; an error in a formula is
// thrown after the faulty row has been made current. An empty table is a success.
bool CICFormulas::RecalculateAll()
{
    const int n = GetNumRecords();
    if (n == 0)
        return true;
    const int current = m_nCurRecord;
    const int modified = GetModified();
    CICField* valueField = GetField(fldValue);
    CICField* defField = GetField(fldDef);
    for (int row = 0; row < n; ++row) {
        // The current record is set directly, without GotoRecord, because Clear works on the
        // current record and no edit is meant. Every value is cleared before any is calculated, so
        // LookUpTableCell finds a null in a row further down, and not a result of the last run.
        m_nCurRecord = row;
        valueField->Clear();
        QString def = defField->GetAsString(GetRecordPtr(row));
        bool changed = false;
        // Blanks and operator signs in a designation would be read as part of an expression, so
        // "a-b" becomes "a_b". The row is posted only if something was replaced.
        for (QChar& c : def)
            if (QStringLiteral(" +-*/<>").contains(c)) {
                c = QLatin1Char('_');
                changed = true;
            }
        if (changed) {
            GotoRecord(row);
            Edit();
            defField->SetAsString(def);
            Post();
        }
    }
    m_nCurRecord = current;
    // A designation given to two rows and then taken from one of them left
    // the other out of the index: it is built afresh from the rows.
    if (CICDataIndex* index = GetIndex())
        index->RefreshData();

    // Designations must be unique and differ from the trio parameters. The
    // rows' designations are read once, not once for every pair (a model
    // build checks them for every trio).
    std::vector<QString> defs(static_cast<size_t>(n));
    // Comment rows keep an empty entry and so take no part in the checks below: a row in comments
    // may share its designation with a live one.
    for (int row = 0; row < n; ++row)
        if (!GetIsComment(row))
            defs[size_t(row)] = GetText(row, fldDef);
    for (int row = 0; row < n; ++row) {
        const QString& def = defs[size_t(row)];
        if (def.isEmpty())
            continue;
        if (FindTrioParam(def) >= 0) {
            // Rows count from zero here and from one in the messages, hence row + 1.
            kv::MessageBox(kv::FormatStr(IDS_TRIO_PARAM_CLASH, row + 1, def), kv::MsgOk);
            return false;
        }
        for (int other = row + 1; other < n; ++other)
            if (defs[size_t(other)] == def) {
                kv::MessageBox(kv::FormatStr(IDS_DUPLICATE, row + 1, other + 1, def), kv::MsgOk);
                return false;
            }
    }

    // Size signs are expected at the top. The first non-empty formula of another type ends that
    // stage for good, and from then on comment rows are skipped, while in the size sign stage they
    // are calculated as well.
    bool formulaStage = false;
    // Declared outside the try block so that the handler knows which row failed.
    int row = 0;
    try {
        for (; row < n; ++row) {
            QString formula = GetText(row, fldFormula);
            if (formula.isEmpty())
                continue;
            const QString type = GetText(row, fldType);
            if (!formulaStage && type != kTypeSizeSign)
                formulaStage = true;
            if (formulaStage && GetIsComment(row))
                continue;
            const QString def = GetText(row, fldDef);
            QString expression;
            bool changed = false;
            if (GetTable(row) == nullptr) {
                const QString text = CompleteFormula(formula);
                // Only a formula without a table is written back in its completed form. For a row
                // with a table the expression is made for this run alone, and the stored text
                // stays.
                changed = text != formula;
                formula = text;
                expression = text;
            } else {
                expression = TableExpression(formula, LookUpTableCell(row));
            }
            CICCalculator& calc = GetCalculator();
            double value = 0.0;
            calc.SetFormulaMode(1);
            // The size signs read the alternative set's values, which stand
            // in comment rows above them; formulas pass over comment rows.
            const int lookup = calc.SetLookupOption(formulaStage ? 1 : 0);
            // The calculator is used by others as well, so the mode and the lookup option are put
            // back on both ways out, before the error is thrown on with the row's designation.
            try {
                value = calc.Calculate(expression);
            } catch (const CICCalcException& e) {
                calc.SetFormulaMode(0);
                calc.SetLookupOption(lookup);
                CICCalculator::ThrowFormulaError(def, e.GetErrorMessage());
            }
            calc.SetFormulaMode(0);
            calc.SetLookupOption(lookup);
            const int keep = m_nCurRecord;
            // The completed text must be posted before the value is stored: BeforePost sees a
            // changed formula and clears the value, so a number written earlier would be lost.
            if (changed) {
                GotoRecord(row);
                Edit();
                GetField(fldFormula)->SetAsString(formula);
                Post();
            }
            // As in the clearing loop, the value is written into the row directly, without Edit
            // and Post, and the current record is put back at once.
            m_nCurRecord = row;
            valueField->SetAsDouble(value);
            m_nCurRecord = keep;
        }
    } catch (...) {
        // A table that was unmodified before stays so, since calculated values are not an edit by
        // the user. The same is done on success below.
        if (!modified)
            ClearModified();
        if (row < n) {
            // The faulty row's members come back into the view's rows.
            if (OpenAllFoldersOfRecord(row) > 0) {
                if (CICDataSetFilter* filter = GetActiveFilter())
                    filter->UpdateData();
                FullUpdateControls();
            }
            GotoRecord(row);
            ShowActiveRecord();
        }
        // The caller still gets the error; this handler only tidies up and shows the row.
        throw;
    }
    if (!modified)
        ClearModified();
    if (current >= 0 && current < GetNumRecords())
        GotoRecord(current);
    return true;
}

// ---------------------------------------------------------------- trio parameters

int CICFormulas::FindTrioParam(const QString& name) const
{
    for (size_t i = 0; i < m_arTrioParams.size(); ++i)
        if (m_arTrioParams[i].name == name)
            return int(i);
    return -1;
}

// The position is written only when the name is found, so the caller sets its own default first,
// as LookUpTableCell does with -1.
int CICFormulas::GetTrioParamPosition(const QString& name, int* position) const
{
    const int index = FindTrioParam(name);
    if (index >= 0 && position)
        *position = m_arTrioParams[size_t(index)].position;
    return index;
}

QString CICFormulas::GetTrioParamText(const QString& name) const
{
    const int index = FindTrioParam(name);
    return index < 0 ? QString() : m_arTrioParams[size_t(index)].value;
}

// The result -1 stands both for an index out of range and for a text that is not among the values.
int CICFormulas::FindTrioParamValue(int index, const QString& text) const
{
    if (index < 0 || index >= int(m_arTrioParams.size()))
        return -1;
    return int(m_arTrioParams[size_t(index)].values.indexOf(text));
}

// Fills two lists in step, one for table lookups and one with plain numbers for the calculator.
// Both are emptied first and stay empty without an own set. With the sizes 164, 170 and 176 and
// size position 1, the value is "170", its position 1 and its number 170.
void CICFormulas::SetTrioParams(int size, int height, int fullness)
{
    m_arTrioParams.clear();
    m_arCalcTrioVars.clear();
    if (!m_pOwnLadderon)
        return;
    const CICLadderon& set = m_pOwnLadderon->GetLadderon();
    const int positions[3] = {size, height, fullness};
    const QStringList* lists[3] = {&set.GetSizes(), &set.GetHeights(), &set.GetFullnesses()};
    const QString names[3] = {set.GetParam1Name(), set.GetParam2Name(), set.GetParam3Name()};
    for (int i = 0; i < 3; ++i) {
        CICStringVar var;
        var.name = names[i];
        var.values = *lists[i];
        // A position outside the list gives an empty text here and no failure; the position stored
        // next is then looked up from that text.
        var.value = var.values.value(positions[i]);
        var.position = int(var.values.indexOf(var.value));
        var.number = kv::ParseDouble(var.value);
        m_arTrioParams.push_back(var);
        m_arCalcTrioVars.push_back({var.name, var.number});
    }
}

// Finds the cell for the current values of the table's one or two parameters. The search by
// designation moves the current record, so it is put back before a normal return; after a throw it
// is not, and RecalculateAll goes to the faulty row itself.
QString CICFormulas::LookUpTableCell(int row)
{
    const CICTableVar* table = GetTable(row);
    if (table == nullptr)
        throw CInvalidArgException();
    const int current = m_nCurRecord;
    const QString def = GetText(row, fldDef);
    const QString prefix = kv::FormatStr(IDS_FORMULA_ERROR, def);
    struct Param
    {
        int trio = -1;
        double value = 0.0;
        bool position = false;
    };
    // A name may be a trio parameter or a designation in this table, and a found row has the last
    // word over the trio position. If it is neither, or the row has no value yet, the lookup
    // cannot go on and throws. A table can thus read only formulas calculated before it.
    auto resolve = [&](const QString& name, bool first) {
        Param p;
        int pos = -1;
        p.trio = GetTrioParamPosition(name, &pos);
        if (p.trio >= 0)
            p.value = pos;
        CICVariant key;
        key = reinterpret_cast<const char16_t*>(name.utf16());
        const bool found = LocateByFieldValue(fldDef, &key, 1) != 0;
        if (!found && p.trio < 0) {
            const QString message = kv::FormatStr(IDS_UNKNOWN_NAME, name);
            throw CICCalcException(IDS_UNKNOWN_NAME, first ? prefix + message : message, def);
        }
        if (found) {
            // A formula read only as a table parameter is in use as much as
            // one an expression reads.
            if (GetCalculator().GetMarkFoundRecordsUsed())
                SetRecordUsed(m_nCurRecord, 1);
            CICField* value = GetField(fldValue);
            if (value->GetIsNull(GetRecordPtr(m_nCurRecord))) {
                const QString message = kv::FormatStr(IDS_NOT_CALCULATED, name);
                throw CICCalcException(IDS_NOT_CALCULATED, first ? prefix + message : message, def);
            }
            p.value = value->GetAsDouble(GetRecordPtr(m_nCurRecord));
        }
        // When true, the value is an index into the parameter's list of texts, and that list goes
        // along to FindRow or FindColumn. When false, the value is an ordinary number and the list
        // is null.
        p.position = p.trio >= 0 && !found;
        return p;
    };
    // Always throws, so the code after its calls can rely on a row or column that is not negative.
    // A trio parameter is reported by its text, a formula by its number.
    auto notInTable = [&](const Param& p, const QString& name) {
        const QString text = p.trio >= 0 ? GetTrioParamText(name) : QString::asprintf("%lf", p.value);
        throw CICCalcException(IDS_NOT_IN_TABLE, prefix + kv::FormatStr(IDS_NOT_IN_TABLE, text, name), def);
    };
    const QString name1 = table->GetParam1Name();
    const Param p1 = resolve(name1, true);
    const QStringList* list1 = p1.position ? &m_arTrioParams[size_t(p1.trio)].values : nullptr;
    const int r = table->FindRow(p1.value, list1);
    if (r < 0)
        notInTable(p1, name1);
    // A table without a second parameter is read from its first column.
    int c = 0;
    const QString name2 = table->GetParam2Name();
    if (!name2.isEmpty()) {
        const Param p2 = resolve(name2, false);
        const QStringList* list2 = p2.position ? &m_arTrioParams[size_t(p2.trio)].values : nullptr;
        c = table->FindColumn(p2.value, list2);
        if (c < 0)
            notInTable(p2, name2);
    }
    const QString cell = table->GetCell(r, c);
    if (current >= 0 && current < GetNumRecords())
        GotoRecord(current);
    return cell;
}

// ---------------------------------------------------------------- size signs

QString CICFormulas::FormatSizeSign(double value)
{
    // As "%lf" writes it, without a format to read (a build writes every
    // size sign for every trio).
    QString text = QString::number(value, 'f', 6);
    if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return text;
}

// The first match counts. An unknown designation and a missing set both give 0.0, which the caller
// cannot tell from a real zero.
double CICFormulas::GetSizeSignValue(const QString& designation) const
{
    const CICModelLadderon* ref = GetLadderon();
    if (!ref)
        return 0.0;
    const CICSizeSign& signs = ref->GetLadderon().GetSizeSigns();
    for (int i = 0; i < signs.GetNumRecords(); ++i)
        if (signs.GetDef(i) == designation)
            return signs.GetCalcValue(i);
    return 0.0;
}

void CICFormulas::DeleteSizeSignRows()
{
    // Goes from the last row to the first, so that a deletion does not shift rows still to be
    // visited.
    for (int row = GetNumRecords() - 1; row >= 0; --row)
        if (GetText(row, fldType) == kTypeSizeSign) {
            GotoRecord(row);
            Delete();
        }
    if (GetNumRecords() > 0)
        GotoRecord(0);
}

// Inserts before the row at the index, or appends when the index is past the end. The comment mark
// is set after Post, when the new row exists and is the current one.
void CICFormulas::InsertTypedRow(int at, const QString& def, const QString& name, const QString& formula, bool comment)
{
    if (at >= GetNumRecords()) {
        Append();
    } else {
        GotoRecord(at);
        Insert();
    }
    GetField(fldDef)->SetAsString(def);
    GetField(fldName)->SetAsString(name);
    GetField(fldFormula)->SetAsString(formula);
    GetField(fldType)->SetAsString(kTypeSizeSign);
    Post();
    if (comment)
        CommentRecord(m_nCurRecord);
}

void CICFormulas::InsertSizeSignRows()
{
    int at = 0;
    // Values are converted from the units of their set to those of the document. If the set's
    // factor were 10 and the document's 1, a value of 25 would be written as 250.
    const double documentFactor = UnitsFactor(GetUnitsIndex());
    const CICModelLadderonAdd* additional = nullptr;
    // A current index of zero or more means an additional set is in use, and only then is the cast
    // valid.
    if (m_pModel && m_pModel->m_nCurrentLadderon >= 0)
        additional = static_cast<const CICModelLadderonAdd*>(m_pModel->GetCurrentLadderon());
    auto rowsOf = [&](const CICLadderon& set, bool comment) {
        const double factor = UnitsFactor(set.GetUnits()) / documentFactor;
        const CICSizeSign& signs = set.GetSizeSigns();
        CICField* calc = signs.GetField(CICSizeSign::fldCalcValue);
        for (int i = 0; i < signs.GetNumRecords(); ++i) {
            // A size sign without a calculated value gets no row at all, so the row index at moves
            // on only for rows really inserted.
            if (calc->GetIsNull(signs.GetRecordPtr(i)))
                continue;
            const QString def = signs.GetDef(i);
            QString formula = FormatSizeSign(signs.GetCalcValue(i) * factor);
            // With an additional set, the table's own signs take their formula from the
            // accordance, expressed through the other set, and not their own number.
            if (!comment && additional)
                formula = const_cast<CICModelLadderonAdd*>(additional)->m_Accordance.TranslateOther(def);
            InsertTypedRow(at++, def, signs.GetName(i), formula, comment);
        }
    };
    // The order matters: own signs read the comment rows, so those must stand above them. Both
    // calls share the counter at, which puts the second group right after the first.
    if (additional)
        rowsOf(additional->GetLadderon(), true);
    if (m_pOwnLadderon)
        rowsOf(m_pOwnLadderon->GetLadderon(), false);
}

// The trio parameters are set before the recalculation, because both the name check and the table
// lookups read them. Rollback and controls are switched off here and on again by
// RecalculateUnlocking, also when a formula fails.
void CICFormulas::InsertSizeSigns()
{
    DisableRollback();
    LockControls();
    DeleteSizeSignRows();
    InsertSizeSignRows();
    if (m_pOwnLadderon)
        SetTrioParams(m_pOwnLadderon->GetIndex(CICModelLadderon::baseSize),
                      m_pOwnLadderon->GetIndex(CICModelLadderon::baseHeight),
                      m_pOwnLadderon->GetIndex(CICModelLadderon::baseFullness));
    else
        SetTrioParams(0, 0, 0);
    RecalculateUnlocking();
}

// To be called only after DisableRollback and LockControls, since it ends both on either way out.
// An error is passed on to the caller.
void CICFormulas::RecalculateUnlocking()
{
    try {
        RecalculateAll();
    } catch (...) {
        EnableRollback(0);
        UnLockControls(1);
        throw;
    }
    EnableRollback(0);
    UnLockControls(1);
}

// Puts one client's measurements in place of the size sign rows, in the order given, as live rows
// and not comments. The trio parameters are left as they were.
void CICFormulas::LoadIndividualMeasurements(const std::vector<CICClientMeasurement>& measurements)
{
    double factor = 1.0;
    QString caption;
    int decimals = 0;
    CICParamsCommon::GetUnitsInfo(GetUnitsIndex(), &factor, &caption, &decimals);
    // The factor is a divisor below, so a zero or negative one is replaced by 1.
    if (factor <= 0.0)
        factor = 1.0;
    DisableRollback();
    LockControls();
    DeleteSizeSignRows();
    int at = 0;
    // The factor counts hundredths of a centimetre: 96.5 cm with a factor of 100 gives 96.5, and
    // with a factor of 10 gives 965, written with the decimals of the unit.
    for (const CICClientMeasurement& m : measurements)
        InsertTypedRow(at++, m.designation, m.name, QString::asprintf("%.*f", decimals, m.centimetres * 100.0 / factor),
                       false);
    if (GetNumRecords() > 0)
        GotoRecord(0);
    RecalculateUnlocking();
}

namespace {
// Shared by HasValuesForTrio and InsertSizeSignsForTrio, so that the question and the later
// calculation follow the same rules.
int TrioFindFlags(const CICModelLadderon& ref)
{
    int flags = 0;
    if (ref.GetAllowInvalidCombinations())
        flags |= CICLadderon::findNoPresenceCheck;
    if (ref.GetAllowBeyondFigureBounds())
        flags |= CICLadderon::findNearest;
    return flags;
}
} // namespace

bool CICFormulas::HasValuesForTrio(int size, int height, int fullness) const
{
    const CICModelLadderon* ref = GetLadderon();
    int table = 0;
    return ref != nullptr
           && ref->GetLadderon().FindTableForTrio(size, height, fullness, &table, TrioFindFlags(*ref)) != 0;
}

// The values for the trio are calculated before any row is touched: on a 0 result the table is
// unchanged. They must also come before InsertSizeSignRows, which reads the calculated values.
// Controls are not locked here, unlike in InsertSizeSigns.
int CICFormulas::InsertSizeSignsForTrio(int size, int height, int fullness)
{
    auto* ref = const_cast<CICModelLadderon*>(GetLadderon());
    if (!ref)
        return 0;
    if (!ref->GetLadderon().CalcValuesForTrio(size, height, fullness, TrioFindFlags(*ref)))
        return 0;
    DisableRollback();
    DeleteSizeSignRows();
    InsertSizeSignRows();
    SetTrioParams(size, height, fullness);
    try {
        RecalculateAll();
    } catch (...) {
        EnableRollback(0);
        throw;
    }
    EnableRollback(0);
    return 1;
}

// ---------------------------------------------------------------- bulk edits

QString CICFormulas::CommasToSemicolons(const QString& text)
{
    QString out = text;
    bool quoted = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (c != QLatin1Char(',') || quoted)
            continue;
        // A decimal comma stands between two digits.
        const bool number = i > 0 && i + 1 < out.size() && out[i - 1].isDigit() && out[i + 1].isDigit();
        if (!number)
            out[i] = QLatin1Char(';');
    }
    return out;
}

void CICFormulas::ReplaceCommasBySemicolons()
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        const QString formula = GetText(row, fldFormula);
        const QString converted = CommasToSemicolons(formula);
        // Untouched rows are not edited, so they keep their values. A converted row loses its
        // value in BeforePost and needs a new calculation.
        if (converted == formula)
            continue;
        GotoRecord(row);
        Edit();
        GetField(fldFormula)->SetAsString(converted);
        Post();
    }
}

// The starting state before use is recorded anew. Rows without a formula are marked used at once,
// since no calculation would mark them and the filter would hide them with the unused ones.
void CICFormulas::MarkFormulasUnused()
{
    for (int row = 0; row < GetNumRecords(); ++row)
        SetRecordUsed(row, GetText(row, fldFormula).isEmpty() ? 1 : 0);
}

void CICFormulas::DeleteCommentedFormulas()
{
    // Size sign rows in comments are kept, because the live size signs read their values. The walk
    // is backwards for the same reason as in DeleteSizeSignRows.
    for (int row = GetNumRecords() - 1; row >= 0; --row)
        if (GetIsComment(row) && GetText(row, fldType) != kTypeSizeSign) {
            GotoRecord(row);
            Delete();
        }
}

void CICFormulas::UnselectFormulas()
{
    for (int row = 0; row < GetNumRecords(); ++row)
        if (GetIsSelected(row) && GetText(row, fldType) != kTypeSizeSign)
            UnSelectRecord(row);
}

// ---------------------------------------------------------------- module building

void CICFormulas::SelectReferencedFormulas()
{
    const int n = GetNumRecords();
    if (n == 0)
        return;
    const int current = m_nCurRecord;
    const int modified = GetModified();
    CICCalculator& calc = GetCalculator();
    // The result is dropped and errors are swallowed, so a formula that cannot be calculated does
    // not end the search. Formula mode is switched off in either case.
    auto evaluate = [&](const QString& expression) {
        calc.SetFormulaMode(1);
        try {
            calc.Calculate(expression);
        } catch (const CException&) {
            // Only the references matter here.
        }
        calc.SetFormulaMode(0);
    };
    auto selectByDef = [&](const QString& name) {
        // A table with one parameter has an empty second name; without this test every row lacking
        // a designation would be selected.
        if (name.isEmpty())
            return;
        for (int r = 0; r < n; ++r)
            if (GetText(r, fldDef) == name)
                SelectRecord(r);
    };
    // A formula selected on the way may refer to earlier ones: passes go on
    // until no selected formula is left unvisited.
    std::vector<char> visited(size_t(n), 0);
    // If row 5 refers to row 2, row 2 is selected after this pass has gone by it and is taken up
    // in the next. Each row is visited once at most, so the loop ends even when formulas refer to
    // each other in a circle.
    for (bool again = true; again;) {
        again = false;
        for (int row = 0; row < n; ++row) {
            if (visited[size_t(row)] || !GetIsSelected(row))
                continue;
            visited[size_t(row)] = 1;
            const QString formula = GetText(row, fldFormula);
            if (formula.isEmpty() || GetText(row, fldType) == kTypeSizeSign)
                continue;
            again = true;
            if (const CICTableVar* table = GetTable(row)) {
                // Parameter names do not appear in the expressions, so their rows are selected by
                // designation. Every cell is then evaluated, because which one applies depends on
                // the parameter values.
                selectByDef(table->GetParam1Name());
                selectByDef(table->GetParam2Name());
                for (int r = 0; r < table->GetRowCount(); ++r)
                    for (int c = 0; c < table->GetColumnCount(); ++c)
                        evaluate(TableExpression(formula, table->GetCell(r, c)));
            } else {
                evaluate(CompleteFormula(formula));
            }
        }
    }
    if (!modified)
        ClearModified();
    if (current >= 0 && current < GetNumRecords())
        GotoRecord(current);
}

// Changes parameter names and cells inside the table objects, without Edit and Post, so BeforePost
// does not run and the values stay until the next calculation. Rows with an empty formula are
// passed over.
void CICFormulas::TranslateTableVars(const QList<TranslateEntry>& translation)
{
    const int n = GetNumRecords();
    if (n == 0)
        return;
    const int current = m_nCurRecord;
    const int modified = GetModified();
    auto restore = [&] {
        if (!modified)
            ClearModified();
        if (current >= 0 && current < GetNumRecords())
            GotoRecord(current);
    };
    try {
        for (int row = 0; row < n; ++row) {
            CICTableVar* table = GetTable(row);
            if (table == nullptr || GetText(row, fldFormula).isEmpty())
                continue;
            QString name = table->GetParam1Name();
            TranslateCharacters(translation, name);
            table->SetParam1Name(name);
            name = table->GetParam2Name();
            TranslateCharacters(translation, name);
            table->SetParam2Name(name);
            for (int r = 0; r < table->GetRowCount(); ++r)
                for (int c = 0; c < table->GetColumnCount(); ++c) {
                    QString cell = table->GetCell(r, c);
                    TranslateCharacters(translation, cell);
                    table->SetCell(r, c, cell);
                }
        }
    } catch (...) {
        // The current record and the unmodified state are put back on failure too, but tables
        // translated before the error keep their new names.
        restore();
        throw;
    }
    restore();
}
