/*
 * Builds small record tables in memory and translates their rows to and from bracketed texts. For
 * module parameters, Fill splits descriptors such as "Width[10][20]" into columns and binds call
 * values to rows, and the getters put the same texts together again from the columns. The
 * selection mark of a parameter row stands for its list of default values, so code that changes
 * the list must change the mark too. CreateFields has to run before a parameter or step-variable
 * table is used, while the history log table builds its columns on construction.
 */
#include "interpreter/interptables.h"

#include "settings/tablecolumns.h"
#include "tabulon/field.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/fieldvarchar.h"

KV_IMPLEMENT_DYNCREATE(CICDSModuleParamTable, CICDataSet)
KV_IMPLEMENT_DYNCREATE(CICInitVars, CICDataSet)
KV_IMPLEMENT_SERIAL(CICDSBlackInfo, CICDataSet, 1)

// ---------------------------------------------------------------- module parameters

void CICDSModuleParamTable::CreateFields()
{
    // The columns are added in the order of the Column enum, because every later access goes
    // through GetField with those enum values as indexes. A new column in the middle would shift
    // all the following ones.
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Explanation")), IDS_EXPLANATION, 0, true);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Name")), IDS_NAME, 90, true);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Value")), IDS_VALUE, 90);
    CICField* defaults = kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("DefaultValues")), 0, 90);
    // The default values stay out of sight as raw bracketed text. They are read and written
    // through GetDefaultValues and SetDefaultValues.
    defaults->SetVisible(0);
    CreateData(0);
    SetStateBrowse();
}

void CICDSModuleParamTable::SetText(int column, const QString& text)
{
    GetField(column)->SetAsString(text);
}

void CICDSModuleParamTable::Fill(const QStringList& descriptors, const QStringList& names, const QStringList* values)
{
    Fill(descriptors, names, values, QString());
}

// Appends one row per name after any rows already present. The names decide the row count: surplus
// descriptors are ignored, and a name without a descriptor gets no explanation.
void CICDSModuleParamTable::Fill(const QStringList& descriptors, const QStringList& names, const QStringList* values,
                                 const QString& missingText)
{
    const int structure = m_bStructureEdit;
    // CanAppendRecord answers with this flag, so it is raised for the time rows are added. The
    // earlier setting, not zero, is put back on both the normal and the exception path.
    m_bStructureEdit = 1;
    // Binding by position or name looks only at the rows added by this call, which begin here.
    const int first = GetNumRecords();
    std::vector<bool> valueSet;
    try {
        for (int i = 0; i < names.size(); ++i) {
            Append();
            SetText(colName, names[i]);
            bool selected = false;
            if (i < descriptors.size()) {
                const QString& descriptor = descriptors[i];
                // "Width[10][20]" becomes the explanation "Width" and the default values
                // "[10][20]". The brackets stay in the stored text, since SplitDefaultValues looks
                // for them.
                const int bracket = int(descriptor.indexOf(QLatin1Char('[')));
                if (bracket >= 0) {
                    SetText(colExplanation, descriptor.left(bracket));
                    SetText(colDefaultValues, descriptor.mid(bracket));
                    selected = true;
                } else {
                    SetText(colExplanation, descriptor);
                }
            }
            Post();
            // The mark is set after Post, on the record just posted. A row without a list is
            // unmarked explicitly.
            if (selected)
                SelectRecord(GetCurRecord());
            else
                UnSelectRecord(GetCurRecord());
            valueSet.push_back(false);
        }

        if (values != nullptr) {
            // Bare values take the rows in their own order: a named value
            // before them does not use up a position.
            int position = 0;
            for (int i = 0; i < values->size(); ++i) {
                QString value = (*values)[i];
                QString target;
                bool named = false;
                const int open = int(value.indexOf(QLatin1Char('[')));
                // "5[b]" has its bracket at 1, giving the value "5" for the parameter "b". A text
                // that begins with "[" is kept whole and bound by position. With a "[" but no "]"
                // the text is cut at the bracket and still bound by position.
                if (open > 0) {
                    const int close = int(value.indexOf(QLatin1Char(']'), open + 1));
                    if (close > open) {
                        target = value.mid(open + 1, close - open - 1);
                        named = true;
                    }
                    value = value.left(open);
                }
                int row = -1;
                if (!named) {
                    if (position < int(valueSet.size()))
                        row = first + position;
                    // Counted even when no row is left, so surplus bare values fall through with
                    // row -1 and are dropped. For the names a, b, c and the values "5[b]", "7", b
                    // gets 5 and a gets 7, because the named value did not move the position.
                    ++position;
                } else {
                    for (int r = 0; r < int(valueSet.size()); ++r)
                        if (GetField(colName)->GetAsString(GetRecordPtr(first + r)) == target) {
                            // With duplicate names the first row wins. A name that matches no row
                            // leaves row at -1 and the value is skipped.
                            row = first + r;
                            break;
                        }
                }
                if (row < 0)
                    continue;
                GotoRecord(row);
                Edit();
                SetText(colValue, value);
                Post();
                valueSet[size_t(row - first)] = true;
            }
        }

        // Only the first row without a value receives the text, then the loop ends. In the example
        // of a, b, c above that is c; with no values at all it is the first row added.
        for (size_t r = 0; r < valueSet.size(); ++r) {
            if (valueSet[r])
                continue;
            GotoRecord(first + int(r));
            Edit();
            SetText(colValue, missingText);
            Post();
            break;
        }
    } catch (...) {
        m_bStructureEdit = structure;
        throw;
    }
    m_bStructureEdit = structure;
}

void CICDSModuleParamTable::GetNames(QStringList& list)
{
    list.clear();
    for (int row = 0; row < GetNumRecords(); ++row)
        list.append(GetField(colName)->GetAsString(GetRecordPtr(row)));
}

// Reverses the split made by Fill: "Width" and "[10][20]" come back as one quoted text. A null
// default field adds nothing, which is the state SetDefaultValues leaves for an empty list.
void CICDSModuleParamTable::GetDescriptors(QStringList& list)
{
    list.clear();
    for (int row = 0; row < GetNumRecords(); ++row) {
        BYTE* record = GetRecordPtr(row);
        QString text = QStringLiteral("\"") + GetField(colExplanation)->GetAsString(record);
        CICField* defaults = GetField(colDefaultValues);
        if (!defaults->GetIsNull(record))
            text += defaults->GetAsString(record);
        list.append(text + QStringLiteral("\""));
    }
}

void CICDSModuleParamTable::GetCallValues(QStringList& list)
{
    list.clear();
    for (int row = 0; row < GetNumRecords(); ++row) {
        BYTE* record = GetRecordPtr(row);
        const QString value = GetField(colValue)->GetAsString(record).trimmed();
        const QString name = GetField(colName)->GetAsString(record).trimmed();
        // The value 5 of parameter b is written as "5[b]", the named form that Fill reads.
        list.append(value + QStringLiteral("[") + name + QStringLiteral("]"));
    }
}

QStringList CICDSModuleParamTable::SplitDefaultValues(const QString& text)
{
    QStringList items;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        // For "[10][20]" the first pair is found at 0 and 3, giving "10", and the search goes on
        // at 4. Text between pairs is skipped, and an unclosed "[" ends the list.
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        items.append(text.mid(open + 1, close - open - 1));
        from = close + 1;
    }
    return items;
}

// Makes the given row current in this table as a side effect.
void CICDSModuleParamTable::GetDefaultValues(CICDataSet& listTable, int row)
{
    listTable.RecreateData(0);
    GotoRecord(row);
    const QStringList items = SplitDefaultValues(GetField(colDefaultValues)->GetAsString(GetRecordPtr(row)));
    for (const QString& item : items) {
        listTable.Append();
        listTable.GetField(0)->SetAsString(item);
        listTable.Post();
    }
    if (items.isEmpty()) {
        listTable.Append();
        listTable.Post();
    }
}

void CICDSModuleParamTable::SetDefaultValues(CICDataSet& listTable, int row)
{
    QString joined;
    for (int r = 0; r < listTable.GetNumRecords(); ++r) {
        const QString item = listTable.GetField(0)->GetAsString(listTable.GetRecordPtr(r));
        // Blank rows of the list vanish here: "10", "", "20" is stored as "[10][20]".
        if (!item.isEmpty())
            joined += QStringLiteral("[") + item + QStringLiteral("]");
    }
    GotoRecord(row);
    Edit();
    if (joined.isEmpty())
        GetField(colDefaultValues)->Clear();
    else
        SetText(colDefaultValues, joined);
    Post();
    // Keeps the mark in step with the field. IsCellEditable depends on it to decide whether the
    // value may be typed.
    if (joined.isEmpty())
        UnSelectRecord(row);
    else
        SelectRecord(row);
}

int CICDSModuleParamTable::CanAppendRecord()
{
    return m_bStructureEdit;
}

int CICDSModuleParamTable::CanInsertRecord(int)
{
    return m_bStructureEdit;
}

int CICDSModuleParamTable::CanDeleteRecord(int)
{
    return m_bStructureEdit;
}

int CICDSModuleParamTable::IsCellEditable(int row, int column)
{
    // While the explanation column is read-only, the value can be typed only in rows without the
    // selection mark, that is, without a list of default values. Other cells follow the base
    // class.
    if (column == colValue && GetField(colExplanation)->GetReadOnly())
        return GetIsSelected(row) ? 0 : 1;
    return CICDataSet::IsCellEditable(row, column);
}

void CICDSModuleParamTable::AfterPost(eDSState)
{
    // Runs for each posted row, including those posted by Fill, so the message is held back unless
    // a control is attached and a receiver is set.
    if (GetNumControls() > 0 && m_notifyParent)
        m_notifyParent(MSG_REFRESH);
}

// ---------------------------------------------------------------- initial variables

const CICInitVars::InitVar CICInitVars::kVars[VAR_COUNT] = {
    {"$CalculatorStep", "", 1e-9},
    {"$SplainParamStep", "", 1.0},
    {"$ArchStep", "Step in arch", 1.0},
    {"$SegmentStep", "Step in segment", 1.0},
    {"$DistanceStep", "Step in distance", 1.0},
    {"$NearDistance", "Near distance", 12.0},
    {"$SplainAddStep", "Step in splain", 300.0},
    {"$Denomination", "Denomination", 1.0},
    {"$SplainAngleDist", "Angle dist in splain", 15.0},
};

// Appends the rows in kVars order, so a row number passed to SetValueAt or GetValueAt is an index
// into that array.
void CICInitVars::CreateFields()
{
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("VarDef")), IDS_NAME, 120);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("VarName")), IDS_DESIGNATION, 100);
    auto* value = new CICFieldDouble(QStringLiteral("FormulaValue"));
    kv::AddTableColumn(*this, value, IDS_VALUE, 0);
    value->m_bShowSmallValues = 1;
    CreateData(0);
    SetStateFlat();
    for (const InitVar& var : kVars) {
        Append();
        GetField(colVarName)->SetAsString(QString::fromLatin1(var.name));
        if (var.definition[0] != '\0')
            GetField(colVarDef)->SetAsString(QString::fromLatin1(var.definition));
        GetField(colFormulaValue)->SetAsDouble(var.value);
        Post();
    }
    SetStateBrowse();
    // Loading the start values must not count as a change, so the flag is cleared after the last
    // Post.
    ClearModified();
}

void CICInitVars::SetValueAt(int row, double value)
{
    GotoRecord(row);
    Edit();
    GetField(colFormulaValue)->SetAsDouble(value);
    Post();
}

// Reads through the record pointer and leaves the current record alone, unlike SetValueAt, which
// moves to the row.
double CICInitVars::GetValueAt(int row) const
{
    return GetField(colFormulaValue)->GetAsDouble(GetRecordPtr(row));
}

// ---------------------------------------------------------------- history log columns

namespace {

struct BlackColumn
{
    const char* name;
    unsigned caption;
    int chars;
};

// The order must follow CICDSBlackInfo::Column after colN. The row-number column takes index 0, so
// entry 0 here, "Date", lands at colDate, which is 1.
const BlackColumn kBlackColumns[] = {
    {"Date", 2200, 17},     {"Author", 2201, 10}, {"Subsystem", 2199, 10},
    {"Document", 2206, 20}, {"Event", 2204, 26},  {"Details", 2205, 32},
};

} // namespace

CICDSBlackInfo::CICDSBlackInfo()
{
    FreeAllData();
    kv::AddRowNumberColumn(*this, 3);
    for (const BlackColumn& column : kBlackColumns) {
        CICField* field = kv::AddTableColumn(*this, new CICFieldVarChar(QString::fromLatin1(column.name)),
                                             column.caption, 0, true);
        field->SetDisplayCharAmount(column.chars);
    }
    CreateData(0);
    SetStateBrowse();
}
