/*
 * Moves accessories between kits and the tables that show them: filling appends a row for each
 * entry, and exporting rebuilds the kit from the rows. CreateFields has to run first, because both
 * directions address columns by enum positions that match the order in which the columns are
 * added. Reading a row into an entry works on the current record, so the export makes each row
 * current in turn. The catalogue table also checks its codes and can refuse changes to its rows.
 */
#include "settings/geartables.h"

#include "geometry/exception.h"
#include "platform/strings.h"
#include "settings/gear.h"
#include "settings/gearkit.h"
#include "settings/tablecolumns.h"
#include "tabulon/fieldchar.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldvarchar.h"

#include <new>

namespace {

QString Text(const CICDataSet& table, int column, int row)
{
    // Reads through the row's record pointer, so the current record stays where it is.
    return table.GetField(column)->GetAsString(table.GetRecordPtr(row));
}

CICField* CharColumn(CICDataSet& table, const char* name, unsigned caption, int chars, int size)
{
    auto* field = new CICFieldChar(QString::fromLatin1(name));
    field->SetSize(size);
    kv::AddTableColumn(table, field, caption);
    field->SetDisplayCharAmount(chars);
    return field;
}

CICField* VarCharColumn(CICDataSet& table, const QString& name, unsigned caption, int chars, bool readOnly)
{
    CICField* field = kv::AddTableColumn(table, new CICFieldVarChar(name), caption, 0, readOnly);
    // Without a caption id the column is labelled with its own name, as the Min and Max columns
    // are.
    if (caption == 0)
        field->SetDisplayLabel(name);
    field->SetDisplayCharAmount(chars);
    return field;
}

// The kit rebuilt from the rows, each row made current and read into a new
// entry of class Entry.
template <class Entry, class Table, class Read>
void ExportRows(Table& table, CICGearKit& kit, Read read)
{
    // Only the entries go; the kit's name and its text form flag stay as they were.
    kit.DeleteAll();
    for (int r = 0; r < table.GetNumRecords(); ++r) {
        // The read method takes its row from GetCurRecord, so without this step it would not
        // follow r.
        table.GotoRecord(r);
        auto entry = std::unique_ptr<Entry>(new (std::nothrow) Entry);
        // The nothrow form returns null when memory runs out, which turns the failure into the
        // suite's own exception type.
        if (!entry)
            throw CICException(QStringLiteral("Insufficient memory in ExportGearKit"));
        (table.*read)(*entry);
        kit.Add(std::move(entry));
    }
}

} // namespace

// ---------------------------------------------------------------- catalogue

void CICDataSetGearDictionary::CreateFields()
{
    // The row number takes column 0, so the three text columns land on colKind, colCode and
    // colInfo; adding a column in between means changing the enum too.
    kv::AddRowNumberColumn(*this, 3);
    CharColumn(*this, "Kind", 2257, 20, 40);
    CharColumn(*this, "Code", 2251, 20, 40);
    CharColumn(*this, "Info", 2252, 50, 100);
    CreateData(0);
    SetStateBrowse();
}

int CICDataSetGearDictionary::CanEditRecord(int row)
{
    // The flag can only forbid: while it is clear, the base class still decides. The three methods
    // below follow the same rule.
    return m_bRowsFixed ? 0 : CICDataSetCommon::CanEditRecord(row);
}

int CICDataSetGearDictionary::CanDeleteRecord(int row)
{
    return m_bRowsFixed ? 0 : CICDataSetCommon::CanDeleteRecord(row);
}

int CICDataSetGearDictionary::CanInsertRecord(int row)
{
    return m_bRowsFixed ? 0 : CICDataSetCommon::CanInsertRecord(row);
}

int CICDataSetGearDictionary::CanAppendRecord()
{
    return m_bRowsFixed ? 0 : CICDataSetCommon::CanAppendRecord();
}

void CICDataSetGearDictionary::CheckRecords()
{
    const int current = GetCurRecord();
    // The kind is not looked at, so a row holding nothing but a kind is deleted as well.
    for (int r = 0; r < GetNumRecords(); ++r)
        if (Text(*this, colCode, r).isEmpty() && Text(*this, colInfo, r).isEmpty()) {
            GotoRecord(r);
            Delete();
            // The next row moves into the freed position. With rows 1 and 2 both blank, deleting
            // row 1 brings the other to index 1, and stepping back makes the loop test that index
            // again.
            --r;
        }
    // Counted after the deletions, so the row numbers in the messages are those of the remaining
    // rows.
    const int n = GetNumRecords();
    // Missing codes are reported before duplicates are sought; otherwise two rows without a code
    // would be reported as having the same code.
    for (int r = 0; r < n; ++r)
        if (Text(*this, colCode, r).isEmpty())
            throw CICException(IDS_NO_CODE, r + 1);
    // The pair with the lowest first row wins: codes A, B, B, A report rows 1 and 4, not 2 and 3.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (Text(*this, colCode, i) == Text(*this, colCode, j))
                throw CICException(IDS_SAME_CODE, i + 1, Text(*this, colCode, i), j + 1);
    if (current >= 0 && current < n)
        GotoRecord(current);
}

void CICDataSetGearDictionary::RecordToGear(CICGear& gear)
{
    const int row = GetCurRecord();
    // With no valid current row the entry stays as the caller passed it.
    if (row < 0 || row >= GetNumRecords())
        return;
    gear.m_strCode = Text(*this, colCode, row);
    gear.m_strKind = Text(*this, colKind, row);
    gear.m_strName = Text(*this, colInfo, row);
}

void CICDataSetGearDictionary::FillFromKit(const CICGearKit& kit)
{
    // The table is not emptied here, so a second call adds the entries again.
    for (int i = 0; i < kit.GetSize(); ++i) {
        const CICGear* gear = kit.GetAt(i);
        Append();
        GetField(colCode)->SetAsString(gear->m_strCode);
        GetField(colInfo)->SetAsString(gear->m_strName);
        GetField(colKind)->SetAsString(gear->m_strKind);
        Post();
    }
}

void CICDataSetGearDictionary::ExportGearKit(CICGearKit& kit)
{
    ExportRows<CICGear>(*this, kit, &CICDataSetGearDictionary::RecordToGear);
}

// ---------------------------------------------------------------- a model's accessories

void CICDataSetGearInfo::CreateFields()
{
    kv::AddRowNumberColumn(*this, 3);
    VarCharColumn(*this, QStringLiteral("Kind"), 2257, 40, true);
    VarCharColumn(*this, QStringLiteral("Code"), 2251, 40, true);
    VarCharColumn(*this, QStringLiteral("Info"), 2252, 25, true);
    // The bounds alternate, Min1, Max1, Min2 and so on, filling columns 4 to 9 in the order of
    // CICGearInfo::Range. Column colMin1 + i therefore holds range i: Min2 is column 6 and
    // rangeMin2 is 2. The quantity follows in column 10, which colValue states outright.
    for (int pair = 1; pair <= 3; ++pair) {
        VarCharColumn(*this, kv::Sprintf(QStringLiteral("Min%d"), pair), 0, 5, false);
        VarCharColumn(*this, kv::Sprintf(QStringLiteral("Max%d"), pair), 0, 5, false);
    }
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("Value")), 2255)->SetDisplayCharAmount(6);
    CreateData(0);
    SetStateBrowse();
}

void CICDataSetGearInfo::GearToRecord(const CICGear& gear)
{
    GetField(colCode)->SetAsString(gear.m_strCode);
    GetField(colInfo)->SetAsString(gear.m_strName);
    GetField(colKind)->SetAsString(gear.m_strKind);
}

void CICDataSetGearInfo::InfoToRecord(const CICGearInfo& info)
{
    GearToRecord(info);
    // value(i) gives an empty text past the end of the list, so an entry loaded with fewer than
    // six ranges still fills the row; texts beyond the sixth are not shown.
    for (int i = 0; i < 6; ++i)
        GetField(colMin1 + i)->SetAsString(info.m_arRanges.value(i));
    GetField(colValue)->SetAsDouble(info.m_dQuantity);
}

void CICDataSetGearInfo::RecordToInfo(CICGearInfo& info)
{
    const int row = GetCurRecord();
    if (row < 0 || row >= GetNumRecords())
        return;
    info.m_strKind = Text(*this, colKind, row);
    info.m_strCode = Text(*this, colCode, row);
    info.m_strName = Text(*this, colInfo, row);
    QStringList ranges;
    for (int i = 0; i < 6; ++i)
        ranges << Text(*this, colMin1 + i, row);
    // The list is replaced as a whole, so the entry ends up with exactly six texts whatever it
    // held before.
    info.m_arRanges = ranges;
    info.m_dQuantity = GetField(colValue)->GetAsDouble(GetRecordPtr(row));
}

void CICDataSetGearInfo::FillFromKit(const CICGearKit& kit)
{
    for (int i = 0; i < kit.GetSize(); ++i) {
        Append();
        // A kit may mix both classes. A plain CICGear has no ranges or quantity, so those columns
        // keep what Append gave them.
        if (const auto* info = dynamic_cast<const CICGearInfo*>(kit.GetAt(i)))
            InfoToRecord(*info);
        else
            GearToRecord(*kit.GetAt(i));
        Post();
    }
}

void CICDataSetGearInfo::ExportGearKit(CICGearKit& kit)
{
    // Every row becomes a CICGearInfo, including rows that were filled from a plain CICGear.
    ExportRows<CICGearInfo>(*this, kit, &CICDataSetGearInfo::RecordToInfo);
}
