/*
 * Gathers rows from the formula table and the draft into one list, and keeps the rules for a
 * module's parameter table. ReadSwitches fills the three show flags, BuildRows obeys them, and
 * WriteSwitches stores them in the same profile section. BuildRows hands each row to AddRow, which
 * appends and posts it as one record. The module functions share no state; of them only
 * CopyNamesToValues moves the table's current record and writes to it.
 */
#include "vuredaruzaz/allvarslist.h"

#include "draft/draft.h"
#include "draft/draftobject.h"
#include "interpreter/interptables.h"
#include "model/formulas.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "settings/auxtables.h"
#include "tabulon/field.h"

namespace AllVarsRules {

namespace {
const QString kSection = QStringLiteral("CDlgAllVars");
const QString kSizeSignType = QStringLiteral("s");

void AddRow(CICDataSetAllVars& list, const QString& name, const QString& designation, const QString& formula,
            double value)
{
    list.Append();
    list.GetField(CICDataSetAllVars::colFormulaName)->SetAsString(name);
    list.GetField(CICDataSetAllVars::colFormulaDef)->SetAsString(designation);
    list.GetField(CICDataSetAllVars::colFormulaFormula)->SetAsString(formula);
    list.GetField(CICDataSetAllVars::colFormulaValue)->SetAsDouble(value);
    list.Post();
}
} // namespace

// The scan runs to the end, so the last operator wins: "2*(Ab + C d" gives "Cd". Without an
// operator the cut stays at -1 and the whole text is taken; a text that ends in an operator gives
// an empty result.
QString CutInitialName(const QString& text)
{
    static const QString operators = QStringLiteral("()-+*/^><=&~");
    qsizetype cut = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (operators.contains(text[i]))
            cut = i;
    QString rest = text.mid(cut + 1).trimmed();
    rest.remove(QLatin1Char(' '));
    return rest;
}

void BuildRows(CICDataSetAllVars& list, const CICFormulas* formulas, CICDraft* draft, const CICAllVarsOptions& options)
{
    // The controls stay locked while the list is emptied and refilled row by row; the function has
    // no early return, so the unlock at the end is reached on every normal path.
    list.LockControls();
    list.RecreateData(0);
    // A limit of 0 counts as set: the grading parameters are still listed, but no formula row and
    // no draft variable.
    const bool limited = options.formulaLimit >= 0;
    if (formulas != nullptr && (options.formulas || options.sizeSigns || limited)) {
        for (const CICStringVar& param : formulas->GetTrioParams())
            AddRow(list, param.name, param.name, QString(), param.number);
        const int count = formulas->GetNumRecords();
        // The limit counts table rows, not listed ones. With a limit of 5 and a comment in row 2,
        // four formulas at most reach the list.
        const int taken = limited ? std::min(options.formulaLimit, count) : count;
        for (int row = 0; row < taken; ++row) {
            BYTE* record = formulas->GetRecordPtr(row);
            if (formulas->GetField(CICFormulas::fldDef)->GetIsNull(record) || formulas->GetIsComment(row))
                continue;
            // With a limit set the show switches have no say, so formulas and size signs within it
            // are both listed.
            if (!limited) {
                const bool sizeSign = formulas->GetField(CICFormulas::fldType)->GetAsString(record) == kSizeSignType;
                if (sizeSign ? !options.sizeSigns : !options.formulas)
                    continue;
            }
            AddRow(list, formulas->GetField(CICFormulas::fldName)->GetAsString(record),
                   formulas->GetField(CICFormulas::fldDef)->GetAsString(record),
                   formulas->GetField(CICFormulas::fldFormula)->GetAsString(record),
                   formulas->GetField(CICFormulas::fldValue)->GetAsDouble(record));
        }
    }
    if (draft != nullptr && options.variables && !limited) {
        // The draft's standard variables are taken to fill its first records, so the loop starts
        // right after them.
        const int first = int(CICDraft::GetInitVars().size());
        for (int row = first; row < draft->GetNumRecords(); ++row) {
            auto* variable = dynamic_cast<CICDraftVariable*>(draft->GetObjectAt(row));
            // The draft also holds objects of other kinds; the cast gives null for them and they
            // are passed over.
            if (variable == nullptr)
                continue;
            AddRow(list, variable->GetComment(), variable->GetName(), variable->GetFormulaText(), variable->GetValue());
        }
    }
    list.First();
    list.UnLockControls(1);
}

void ReadSwitches(CICAllVarsOptions& options)
{
    // A missing entry reads as 1, so each switch starts on. The formula limit is not kept in the
    // profile and stays as the caller set it.
    options.formulas = kv::GetProfileInt(kSection, QStringLiteral("ShowFormulas"), 1) == 1;
    options.sizeSigns = kv::GetProfileInt(kSection, QStringLiteral("ShowSizeSigns"), 1) == 1;
    options.variables = kv::GetProfileInt(kSection, QStringLiteral("ShowVariables"), 1) == 1;
}

void WriteSwitches(const CICAllVarsOptions& options)
{
    kv::WriteProfileInt(kSection, QStringLiteral("ShowFormulas"), options.formulas ? 1 : 0);
    kv::WriteProfileInt(kSection, QStringLiteral("ShowSizeSigns"), options.sizeSigns ? 1 : 0);
    kv::WriteProfileInt(kSection, QStringLiteral("ShowVariables"), options.variables ? 1 : 0);
}

} // namespace AllVarsRules

namespace ModuleParamRules {

int FirstMissingValue(const CICDSModuleParamTable& table)
{
    CICField* value = table.GetField(CICDSModuleParamTable::colValue);
    // Only a null value counts as missing; the text of a value that is present is not looked at.
    for (int row = 0; row < table.GetNumRecords(); ++row)
        if (value->GetIsNull(table.GetRecordPtr(row)))
            return row;
    return -1;
}

QString MissingValueText(const CICDSModuleParamTable& table, int row)
{
    return kv::LoadStr(IDS_NO_OPERAND) + QStringLiteral(": ")
        + table.GetField(CICDSModuleParamTable::colExplanation)->GetAsString(table.GetRecordPtr(row));
}

void CopyNamesToValues(CICDSModuleParamTable& table)
{
    // Edit and Post work on the current record, so the loop has to move it; the caller's position
    // is kept here and restored at the end. Values already given are overwritten.
    const int current = table.GetCurRecord();
    for (int row = 0; row < table.GetNumRecords(); ++row) {
        table.GotoRecord(row);
        const QString name = table.GetField(CICDSModuleParamTable::colName)->GetAsString(table.GetRecordPtr(row));
        table.Edit();
        table.GetField(CICDSModuleParamTable::colValue)->SetAsString(name);
        table.Post();
    }
    table.GotoRecord(current);
}

QString FirstWord(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

QString PicturePath(const QString& folder, const QString& moduleName)
{
    QString name = moduleName;
    while (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    // The folder goes before the extension, so a dot in a folder name cannot be taken for the
    // extension's. "C:\m.x\sleeve.v2.dll" becomes "sleeve.v2.dll", then "sleeve.v2", and with the
    // folder "pics" the result is "pics/sleeve.v2.bmp".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    return base + name + QStringLiteral(".bmp");
}

bool CanDelete(bool callMode, int row, int firstDeletableRow)
{
    if (callMode)
        return false;
    // With a first deletable row of 3, rows 0 to 2 are protected and row 3 can go.
    return firstDeletableRow < 0 || row >= firstDeletableRow;
}

} // namespace ModuleParamRules
