/*
 * Builds the operator table and carries the settings' lists, colours and operand defaults into it
 * and back. Build lays out the columns, writes one row for each entry of kRows and then indexes
 * the ids. ApplyColours, MarkLists and ApplyDefaultTables push settings into the rows and into the
 * definition objects the rows point to. EditLists runs one editing session: it copies the lists
 * into columns, hands the table to a dialog installed from outside, and on OK reads the columns
 * back and marks the definitions again. Rows are addressed by their fixed position throughout, so
 * sorting for the dialog goes through a filter.
 */
#include "settings/operatorcatalogue.h"

#include "platform/castcache.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/defaultoperands.h"
#include "settings/operatordefinition.h"
#include "settings/tablecolumns.h"
#include "tabulon/dataindex.h"
#include "tabulon/datasetfilter.h"
#include "tabulon/fieldchar.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldrawdata.h"
#include "tabulon/variant.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

KV_IMPLEMENT_DYNCREATE(CICOperatorDefinitions, CICDataSet)

// clang-format off
const CICOperatorDefinitions::RowDef CICOperatorDefinitions::kRows[ROW_COUNT] = {
    {1000, NameSheet}, {1001, NamePoint}, {1002, NameLine}, {1003, NameLine}, {1058, NameLine},
    {1059, NameLine}, {1004, NameLine}, {1005, NamePoint}, {1006, NameNone}, {1007, NamePoint},
    {1008, NamePoint}, {1009, NamePoint}, {1010, NameNone}, {1011, NameNone}, {1012, NameNone},
    {1013, NameLine}, {1014, NameLine}, {1015, NameLine}, {1016, NameLine}, {1017, NameLine},
    {1018, NameLine}, {1019, NamePoint}, {1020, NameNone}, {1021, NameNone}, {1022, NameNone},
    {1023, NameNone}, {1024, NameNone}, {1025, NameNone}, {1026, NameNone}, {1027, NameNone},
    {1028, NameNone}, {1029, NameNone}, {1030, NameNone}, {1031, NameNone}, {1032, NameNone},
    {1035, NameNone}, {1036, NameNone}, {1033, NameNone}, {1034, NameNone}, {1037, NameNone},
    {1038, NameNone}, {1039, NameNone}, {1040, NameNone}, {1041, NameNone}, {1042, NameNone},
    {1043, NameNone}, {1044, NameNone}, {1045, NameNone}, {1046, NameNone}, {1047, NameLine},
    {1048, NameNone}, {1049, NameNone}, {1050, NameNone}, {1051, NameNone}, {1052, NameNone},
    {1053, NameLine}, {1054, NameNone}, {1055, NameNone}, {1056, NameNone}, {1057, NameLine},
    {1060, NameLine}, {1061, NameLine}, {1062, NameNone}, {1063, NameNone}, {1064, NameNone},
    {1065, NameNone}, {1071, NameNone}, {1066, NameNone}, {1067, NameNone}, {1068, NameNone},
    {1069, NameNone}, {1070, NameNone}, {1072, NameNone}, {1073, NameNone}, {1074, NameNone},
    {1075, NameNone}, {1076, NameLine}, {1077, NameNone}, {1079, NameNone}, {1078, NameNone},
    {1080, NameNone}, {1081, NameNone}, {1082, NameNone}, {1083, NameNone}, {1084, NameNone},
    {1085, NameNone}, {1086, NameNone}, {1087, NameNone}, {1088, NameSheet}, {1089, NamePoint},
    {1090, NameLine}, {1091, NameLine}, {1092, NamePoint}, {1093, NamePoint}, {1094, NameNone},
    {1096, NameNone}, {1095, NameNone}, {1097, NameNone}, {1098, NameSurface}, {1099, NameNone},
    {1100, NameSurface}, {1101, NameSurface}, {1102, NameSurface}, {1103, NameSurface}, {1104, NameNone},
    {1105, NameNone}, {1107, NameNone}, {1106, NameNone}, {1108, NameNone}, {1109, NameNone},
    {1110, NameNone}, {1111, NamePoint}, {1112, NamePoint}, {1113, NameNone}, {1114, NameNone},
    {1115, NameNone}, {1116, NameNone}, {1117, NameNone}, {1118, NameNone}, {1119, NameNone},
    {1120, NameNone}, {1121, NameNone}, {1122, NameNone}, {1123, NameNone}, {1124, NamePoint},
    {1125, NameNone}, {1126, NameNone}, {1127, NameSurface}, {1128, NameSurface}, {1129, NameSurface},
    {1130, NameNone}, {1131, NameNone}, {1132, NamePoint}, {1133, NamePoint}, {1134, NameLine},
    {1135, NameNone}, {1136, NameNone}, {1137, NameNone}, {1138, NameNone}, {1139, NameNone},
    {1140, NameNone}, {1141, NamePoint}, {1142, NameNone}, {1143, NameNone}, {1144, NameNone},
    {1145, NameNone}, {1146, NamePoint}, {1147, NameNone}, {1148, NameLine}, {1149, NameNone},
    {1150, NameNone}, {1151, NameNone}, {1153, NameNone}, {1154, NameNone}, {1155, NameNone},
    {1156, NameNone}, {1157, NameNone}, {1158, NameNone}, {1159, NameNone}, {1160, NameNone},
    {1161, NameNone}, {1162, NameNone}, {1163, NameNone}, {1164, NameNone}, {1165, NameNone},
    {1166, NameNone}, {1167, NameNone}, {1168, NameNone}, {1169, NameNone}, {1170, NameNone},
    {1171, NameNone}, {1172, NameNone}, {1173, NameNone}, {1174, NameNone}, {1175, NameNone},
    {1176, NameNone}, {1177, NameNone}, {1178, NameNone}, {1179, NameNone}, {1180, NameNone},
    {1182, NameNone}, {1181, NameNone}, {1183, NameNone},
};
// clang-format on

namespace {

// The slot is a static inside a function, so it is constructed on the first call and can be set
// even while other statics are still being initialised. Until SetEditDialog fills it, the function
// is empty and tests false.
CICOperatorDefinitions::EditDialog& EditDialogSlot()
{
    static CICOperatorDefinitions::EditDialog dialog;
    return dialog;
}

std::function<bool()>& DocumentQuerySlot()
{
    static std::function<bool()> query;
    return query;
}

// Columns are numbered by the order of these calls, which must therefore match the Column enum.
// The field is returned so that the caller can go on setting it up after it has joined the table.
CICField* AddColumn(CICDataSet& table, CICField* field, unsigned caption, int width, bool visible)
{
    kv::AddTableColumn(table, field, caption, width);
    field->SetVisible(visible ? 1 : 0);
    return field;
}

// A text column holding `characters` characters.
CICField* NewTextField(const QString& name, int characters)
{
    auto* field = new CICFieldChar(name);
    // Two bytes for each character and room for one character more: a width of 40 gives 82 bytes,
    // 300 gives 602.
    field->SetSize(2 * (characters + 1));
    return field;
}

// A null cell reads as 0, which callers take as a flag that is off, an operand number that is out
// of range, or no operator.
int IntAt(const CICField* field, BYTE* record)
{
    return field->GetIsNull(record) ? 0 : field->GetAsInteger(record);
}

bool Contains(const std::unordered_set<uint32_t>& set, uint32_t id)
{
    return set.count(id) != 0;
}

// Removes the sort filter when the list editing ends, however it ends.
class SortByName
{
public:
    // The filter is added to the table's list first and then made the current one. Its pointer is
    // kept because the destructor has to recognise it among whatever filters the table holds by
    // then.
    explicit SortByName(CICDataSet& table)
        : m_table(table)
    {
        auto* filter = new CICDataSetFieldSortFilter;
        filter->SetDataSet(&table);
        filter->SetSortField(table.GetField(CICOperatorDefinitions::colName));
        m_table.AddFilter(filter);
        m_table.SetFilter(filter);
        m_filter = filter;
    }
    ~SortByName()
    {
        // The filter is deselected before it is deleted from the list, so the table is not left
        // with a current filter that it no longer holds.
        m_table.SetFilter(static_cast<CICDataSetFilter*>(nullptr));
        // The position is searched for by pointer and not remembered from the constructor, since
        // the list may have changed while the dialog was running.
        for (int i = 0; i < m_table.GetNumFilters(); ++i)
            if (m_table.GetFilter(i) == m_filter) {
                m_table.DelFilter(i);
                break;
            }
    }
    // A copy would take the filter off a second time when it is destroyed.
    SortByName(const SortByName&) = delete;
    SortByName& operator=(const SortByName&) = delete;

private:
    CICDataSet& m_table;
    CICDataSetFilter* m_filter = nullptr;
};

} // namespace

CICOperatorDefinitions::~CICOperatorDefinitions() = default;

// The steps depend on each other: the columns must stand in enum order before the data is created,
// and the rows must be filled before the id index is made over them. The definition, colour,
// hidden and cycled cells are not written here, so readers of those columns have to cope with a
// cell that was never set.
void CICOperatorDefinitions::Build()
{
    AddColumn(*this, new CICFieldInt(QStringLiteral("OprtrId")), 0, 0, false);
    AddColumn(*this, NewTextField(QStringLiteral("OprtrName"), NAME_WIDTH), IDS_OPERATOR, 120, true);
    auto* definition = new CICFieldPClass(QStringLiteral("OprtrDfn"));
    definition->SetFieldRuntimeClass(KV_RUNTIME_CLASS(CICOperatorDefinition));
    AddColumn(*this, definition, 0, 0, false);
    AddColumn(*this, NewTextField(QStringLiteral("OprtrDescr"), SYNTAX_WIDTH), 0, 0, false);
    CICField* description = AddColumn(*this, NewTextField(QStringLiteral("OprtrDef"), DESCRIPTION_WIDTH), 0, 0, true);
    description->SetDisplayLabel(QStringLiteral("Описание"));
    AddColumn(*this, new CICFieldInt(QStringLiteral("NewName")), 0, 0, false);
    AddColumn(*this, new CICFieldInt(QStringLiteral("IfBasic")), IDS_BASIC, 70, false)->SetDisplayCharAmount(10);
    // The colour is kept as four raw bytes, which GetColour copies back into a uint32_t.
    auto* colour = new CICFieldRawData(QStringLiteral("Color"));
    colour->SetSize(int(sizeof(uint32_t)));
    AddColumn(*this, colour, IDS_COLOUR, 0, false);
    AddColumn(*this, new CICFieldInt(QStringLiteral("IfHidden")), IDS_HIDDEN, 70, false)->SetDisplayCharAmount(10);
    AddColumn(*this, new CICFieldInt(QStringLiteral("IfCycled")), IDS_CYCLED, 70, false)->SetDisplayCharAmount(10);

    CreateData(ROW_COUNT);
    // In the flat state AddOperatorRow writes its cells straight into the record, without the Edit
    // and Post pair that the later writers use for each row.
    SetStateFlat();
    // The row number comes from the position in kRows, not from the id. The ids are not in
    // ascending order: 1058 stands in row 4 and 1004 in row 6, so a row can't be computed from an
    // id and has to be looked up.
    int row = 0;
    for (const RowDef& def : kRows)
        AddOperatorRow(def.id, row, def.nameKind);
    SetStateBrowse();
    // LookupRow uses this index for as long as it is the table's current one, and walks the rows
    // otherwise.
    CreateIntIndex(GetField(colId));
}

// Only the first two breaks cut the text, so later ones stay in the syntax: "A\nB\nC\nD" gives the
// name "A", the description "B" and the syntax "C\nD". A text without a break is all name.
void CICOperatorDefinitions::SplitOperatorText(const QString& text, QString& name, QString& description,
                                               QString& syntax)
{
    const qsizetype first = text.indexOf(QLatin1Char('\n'));
    // Without a first break there can be no second one. Searching anyway would start at index 0,
    // because first is -1.
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('\n'), first + 1);
    name = first < 0 ? text : text.left(first);
    // The length leaves out both breaks. With breaks at 1 and 3, as in "A\nB\nC", it is 3 - 1 - 1
    // = 1.
    description = first < 0 ? QString() : second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
    syntax = second < 0 ? QString() : text.mid(second + 1);
}

// Expects the table in the flat state with a record already created at `row`. The row number is
// taken by reference and raised at the end, so that Build can call this in a loop without counting
// itself.
void CICOperatorDefinitions::AddOperatorRow(uint32_t id, int& row, int nameKind)
{
    QString name;
    QString description;
    QString syntax;
    SplitOperatorText(kv::LoadStr(id), name, description, syntax);
    GotoRecord(row);
    GetField(colId)->SetAsInteger(int(id));
    GetField(colName)->SetAsString(name);
    GetField(colSyntax)->SetAsString(syntax);
    GetField(colDescription)->SetAsString(description);
    GetField(colNewName)->SetAsInteger(nameKind);
    GetField(colIfBasic)->SetAsInteger(0);
    ++row;
}

// Goes through the table's own locate, which moves the current record. Code that must leave the
// current row alone, or that holds a const catalogue, uses LookupRow.
int CICOperatorDefinitions::FindRow(uint32_t id)
{
    CICVariant value;
    value = int(id);
    return LocateByFieldValue(GetField(colId), &value, 1) ? GetCurRecord() : -1;
}

// Reads through the index or the record pointers and does not call GotoRecord or a locate, so the
// current record stays where it is.
int CICOperatorDefinitions::LookupRow(uint32_t id) const
{
    CICVariant value;
    value = int(id);
    CICField* field = GetField(colId);
    // The index helps only when it is built on the id column. With an index on another column, or
    // with none, the walk below gives the answer.
    if (CICDataIndex* index = GetIndex(); index != nullptr && index->GetField() == field) {
        const BYTE* record = index->FindRecord(&value);
        return record == nullptr ? -1 : tabulon::RecordRow(record);
    }
    // As the walking locate: the first row holding the id, comments skipped.
    for (int row = 0; row < GetNumRecords(); ++row) {
        BYTE* record = GetRecordPtr(row);
        // The null test has to come first: IntAt turns a null id into 0, which would otherwise
        // match a search for id 0.
        if (!field->GetIsNull(record) && !(tabulon::RecordState(record) & RECORD_COMMENT)
            && uint32_t(IntAt(field, record)) == id)
            return row;
    }
    return -1;
}

// Gives null for a row without a record, and the callers here also skip rows whose definition
// comes back null.
CICOperatorDefinition* CICOperatorDefinitions::GetDefinition(int row) const
{
    BYTE* record = GetRecordPtr(row);
    if (record == nullptr)
        return nullptr;
    return kv::CachedCast<CICOperatorDefinition>(static_cast<CICDataObject*>(GetField(colDefinition)->GetAsPointer(record)));
}

// 0 stands for a row without a record as well as for a null id cell.
uint32_t CICOperatorDefinitions::GetId(int row) const
{
    BYTE* record = GetRecordPtr(row);
    return record == nullptr ? 0 : uint32_t(IntAt(GetField(colId), record));
}

uint32_t CICOperatorDefinitions::GetColour(int row) const
{
    BYTE* record = GetRecordPtr(row);
    const void* bytes = record == nullptr ? nullptr : GetField(colColor)->GetAsPointer(record);
    // A missing record and a cell without data both count as having no colour.
    if (bytes == nullptr)
        return ICCOLOR_NONE;
    uint32_t colour = 0;
    // Copied bytewise, because the cell is raw data and its address need not be aligned for a
    // uint32_t.
    std::memcpy(&colour, bytes, sizeof colour);
    return colour;
}

// The list is matched by row position, not by operator id. Each row is written, also those past
// the end of the list, so colours from an earlier call don't linger: a list of 3 entries colours
// rows 0 to 2 and clears the rest. The current record is moved along the way.
bool CICOperatorDefinitions::ApplyColours(const std::vector<uint32_t>& colours)
{
    bool any = false;
    const int rows = std::min(GetNumRecords(), ROW_COUNT);
    for (int row = 0; row < rows; ++row) {
        uint32_t colour = size_t(row) < colours.size() ? colours[size_t(row)] : ICCOLOR_NONE;
        GotoRecord(row);
        Edit();
        GetField(colColor)->SetAsPointer(&colour);
        any = any || colour != ICCOLOR_NONE;
        Post();
    }
    return any;
}

// The flags are both set and cleared, so an operator taken off a list loses its bit. An id in both
// cycled lists gets both bits here, whereas the single column of ShowLists can show only one of
// them.
void CICOperatorDefinitions::MarkLists(const CICOperatorLists& lists)
{
    const std::unordered_set<uint32_t> sets[4] = {
        {lists.basic.begin(), lists.basic.end()},
        {lists.hidden.begin(), lists.hidden.end()},
        {lists.cycled1.begin(), lists.cycled1.end()},
        {lists.cycled2.begin(), lists.cycled2.end()},
    };
    // Entry k here belongs to set k above, so the two arrays must keep the same order.
    const uint32_t bits[4] = {CICOperatorDefinition::KIND_BASIC, CICOperatorDefinition::KIND_HIDDEN,
                              CICOperatorDefinition::KIND_CYCLED_1, CICOperatorDefinition::KIND_CYCLED_2};
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICOperatorDefinition* def = GetDefinition(row);
        if (def == nullptr)
            continue;
        const uint32_t id = GetId(row);
        for (int k = 0; k < 4; ++k)
            def->SetFlag(bits[k], Contains(sets[k], id));
    }
}

void CICOperatorDefinitions::ResetAllOperandInputs()
{
    for (int row = 0; row < GetNumRecords(); ++row)
        if (CICOperatorDefinition* def = GetDefinition(row))
            def->ResetOperandInputs();
}

void CICOperatorDefinitions::ApplyDefaultTables(CICDataSetDefaultOperandValues& values,
                                                CICDataSetDefaultOperandBehavior& behaviour)
{
    // Clearing first makes the result depend on the two tables alone: operands that have dropped
    // out of them keep nothing from an earlier call.
    ResetAllOperandInputs();

    // The operand node a table row addresses; consecutive rows of one
    // operator share one locate.
    uint32_t lastId = 0;
    // A failed lookup is remembered as null too, so a run of rows for an unknown operator costs
    // one search. The separate flag is needed because id 0, which a null cell gives, equals the
    // starting value of lastId.
    CICOperatorDefinition* lastDef = nullptr;
    bool located = false;
    auto operandOf = [&](CICDataSet& table, int row, int idColumn, int numberColumn) -> CICOperandDefinition* {
        BYTE* record = table.GetRecordPtr(row);
        if (record == nullptr || table.GetIsComment(row))
            return nullptr;
        const uint32_t id = uint32_t(IntAt(table.GetField(idColumn), record));
        const int number = IntAt(table.GetField(numberColumn), record);
        if (!located || id != lastId) {
            // FindRow moves the catalogue's current record, so callers must not count on it
            // staying put.
            const int found = FindRow(id);
            lastDef = found < 0 ? nullptr : GetDefinition(found);
            lastId = id;
            located = true;
        }
        // Operand numbers in the tables start at 1 and the nodes at 0, so number 3 addresses node
        // 2. A null number reads as 0 and is rejected here.
        return lastDef == nullptr || number < 1 ? nullptr : lastDef->GetOperandDefinition(number - 1);
    };

    using V = CICDataSetDefaultOperandValues;
    // The presence of a row is enough to mark the operand; the value itself is not read.
    for (int row = 0; row < values.GetNumRecords(); ++row)
        if (CICOperandDefinition* operand = operandOf(values, row, V::colOperatorId, V::colOperandNumber))
            operand->m_bHasValues = 1;

    using B = CICDataSetDefaultOperandBehavior;
    located = false;
    for (int row = 0; row < behaviour.GetNumRecords(); ++row) {
        CICOperandDefinition* operand = operandOf(behaviour, row, B::colOperatorId, B::colOperandNumber);
        if (operand == nullptr)
            continue;
        BYTE* record = behaviour.GetRecordPtr(row);
        // When several rows name the same operand, the last one wins, since each row overwrites
        // all five settings.
        operand->m_nAutoStepForward = IntAt(behaviour.GetField(B::colAutoStepForward), record);
        operand->m_nAutoCallList = IntAt(behaviour.GetField(B::colAutoCallList), record);
        operand->m_nReplaceListValue = IntAt(behaviour.GetField(B::colReplaceListValue), record);
        operand->m_nAutoStepList = IntAt(behaviour.GetField(B::colAutoStepList), record);
        const CICField* value = behaviour.GetField(B::colDefValue);
        operand->m_strDefValue = value->GetIsNull(record) ? QString() : value->GetAsString(record);
    }
}

// Writes each flag as 0 or 1 for each row, so marks left over from an earlier session, even a
// cancelled one, disappear.
void CICOperatorDefinitions::ShowLists(const CICOperatorLists& lists)
{
    const std::unordered_set<uint32_t> basic(lists.basic.begin(), lists.basic.end());
    const std::unordered_set<uint32_t> hidden(lists.hidden.begin(), lists.hidden.end());
    const std::unordered_set<uint32_t> cycled1(lists.cycled1.begin(), lists.cycled1.end());
    const std::unordered_set<uint32_t> cycled2(lists.cycled2.begin(), lists.cycled2.end());
    for (int row = 0; row < GetNumRecords(); ++row) {
        const uint32_t id = GetId(row);
        GotoRecord(row);
        Edit();
        GetField(colIfBasic)->SetAsInteger(Contains(basic, id) ? 1 : 0);
        GetField(colIfHidden)->SetAsInteger(Contains(hidden, id) ? 1 : 0);
        // One column holds both cycled lists as 0, 1 or 2. The first list is tested last so that
        // it overrides: an id in both goes from 2 to 1, and TakeLists then returns it in cycled1
        // only.
        int cycled = 0;
        if (Contains(cycled2, id))
            cycled = 2;
        if (Contains(cycled1, id))
            cycled = 1;
        GetField(colIfCycled)->SetAsInteger(cycled);
        Post();
    }
}

// Two numberings meet here. Colours are stored by real row, as ApplyColours reads them, while the
// lists follow the shown positions. Under the name sort of EditLists the lists therefore come out
// in name order, and a row that the filter does not show would be left out of them.
void CICOperatorDefinitions::TakeLists(CICOperatorLists& lists, std::vector<uint32_t>& colours)
{
    // The list is only ever lengthened; entries past the last row are kept.
    if (colours.size() < size_t(GetNumRecords()))
        colours.resize(size_t(GetNumRecords()), ICCOLOR_NONE);
    for (int row = 0; row < GetNumRecords(); ++row)
        colours[size_t(row)] = GetColour(row);

    CICOperatorLists taken;
    for (int position = 0; position < GetNumShowRecords(); ++position) {
        // Turns a shown position into the row it stands for, because GetRecordPtr and GetId work
        // on real rows.
        const int row = GetRecordRealNumber(position);
        BYTE* record = GetRecordPtr(row);
        if (record == nullptr)
            continue;
        const uint32_t id = GetId(row);
        if (IntAt(GetField(colIfBasic), record) > 0)
            taken.basic.push_back(id);
        if (IntAt(GetField(colIfHidden), record) > 0)
            taken.hidden.push_back(id);
        // A value other than 1 or 2 puts the operator in neither cycled list.
        const int cycled = IntAt(GetField(colIfCycled), record);
        if (cycled == 1)
            taken.cycled1.push_back(id);
        else if (cycled == 2)
            taken.cycled2.push_back(id);
    }
    // The new lists are gathered aside and replace the old ones in a single step at the end.
    lists = std::move(taken);
}

void CICOperatorDefinitions::SetEditDialog(EditDialog dialog)
{
    EditDialogSlot() = std::move(dialog);
}

void CICOperatorDefinitions::SetDocumentQuery(std::function<bool()> query)
{
    DocumentQuerySlot() = std::move(query);
}

// The checks run from the cheapest to the one that may show a message, and the table is not
// touched until they have all passed. True means that the lists, the colours and the definitions'
// flags have been updated together.
bool CICOperatorDefinitions::EditLists(bool autoStartMaster, CICOperatorLists& lists, std::vector<uint32_t>& colours)
{
    if (!autoStartMaster)
        return false;
    const auto& documentOpen = DocumentQuerySlot();
    // An empty query counts as no open document, and it must be tested first because calling an
    // empty std::function throws.
    if (!documentOpen || !documentOpen()) {
        kv::MessageBoxId(IDS_OPEN_ALGORITHM_FIRST);
        return false;
    }
    const auto& dialog = EditDialogSlot();
    if (!dialog)
        return false;
    // Lives until the function returns, so TakeLists still sees the sorted order, and the filter
    // comes off on cancel as well as on OK.
    SortByName sorted(*this);
    ShowLists(lists);
    // On cancel the caller's lists and colours have not been touched, since only TakeLists writes
    // to them.
    if (!dialog(*this, kv::LoadStr(IDS_OPERATORS)))
        return false;
    TakeLists(lists, colours);
    // The definitions carry their own copy of the list membership, so it is renewed from the lists
    // just taken.
    MarkLists(lists);
    return true;
}

uint32_t CICOperatorDefinitions::GetRecColor(int row, int column)
{
    return column == colName ? GetColour(row) : ICCOLOR_NONE;
}

int CICOperatorDefinitions::IsCellEditable(int, int column)
{
    // Relies on the column order: columns 6 to 9 are the settings, and a column added after them
    // would become editable too.
    return column >= colIfBasic ? 1 : 0;
}

int CICOperatorDefinitions::CanDeleteRecord(int)
{
    return 0;
}

int CICOperatorDefinitions::CanInsertRecord(int)
{
    return 0;
}

int CICOperatorDefinitions::CanAppendRecord()
{
    return 0;
}

// Only a search by name is changed; other searches, such as the one by id in FindRow, pass
// straight to the base class. With the default indent character, "..Abc" is looked up as "Abc",
// and a text made up of indent characters alone as an empty one.
int CICOperatorDefinitions::LocateByFieldValue(CICField* field, const CICVariant* value, int flag)
{
    if (field != nullptr && field == GetField(colName) && value != nullptr && !value->IsNull()) {
        QString text = value->GetText();
        if (text.startsWith(m_chIndent)) {
            qsizetype skip = 0;
            // Only the leading run is removed; the same character further inside the name stays.
            while (skip < text.size() && text[skip] == m_chIndent)
                ++skip;
            text = text.mid(skip);
            // The stripped text goes into a copy, since the caller's value is const and must stay
            // as shown.
            CICVariant stripped(*value);
            stripped.SetTextRef(text);
            return CICDataSet::LocateByFieldValue(field, &stripped, flag);
        }
    }
    return CICDataSet::LocateByFieldValue(field, value, flag);
}
