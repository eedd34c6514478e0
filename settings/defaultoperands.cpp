/*
 * Fills, stores and reloads the default operand tables and builds the two-row yes/no table. Both
 * stored tables share one set of helpers, steered by a list that says for each column whether it
 * is a text or an integer. That list must match the order in which CreateFields adds the columns,
 * because storing, reading and appending all go by column index. CreateFields has to run before a
 * table is filtered or serialized, since the other code fetches fields by index. A filter owned by
 * the values table narrows it to one operand and is also used to find the piece names already
 * there.
 */
#include "settings/defaultoperands.h"

#include "platform/archive.h"
#include "platform/strings.h"
#include "settings/tablecolumns.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldvarchar.h"
#include "platform/storedcounts.h"

#include <cstring>
#include <vector>

KV_IMPLEMENT_DYNAMIC(CICDataSetFilterDefaultIOperandValues, CICDataSetFilter)

namespace {

// Five characters without a terminating zero, so sizeof gives exactly the number of bytes written
// and compared.
const char kValuesSignature[5] = {'k', 'v', 'd', 'v', 'l'};

// A null is stored as 0, so after a reload the two can no longer be told apart.
int IntOf(const CICField* field, BYTE* record)
{
    return field->GetIsNull(record) ? 0 : field->GetAsInteger(record);
}

QString StoredText(const CICField* field, BYTE* record)
{
    return field->GetIsNull(record) ? QString() : field->GetAsString(record);
}

// One stored row: its state byte and the values of its columns in order
// (texts at the given columns, integers elsewhere).
struct StoredRow
{
    BYTE state = 0;
    std::vector<int32_t> ints;
    std::vector<QString> texts;
};

// Writes the version word 0 and every row, whatever the active filter
// shows; undo is off meanwhile.
void StoreRows(CICDataSet& table, CArchive& ar, const std::vector<bool>& isText)
{
    // Undo is not switched on again afterwards, so it stays off once a table has been stored.
    table.DisableRollback();
    ar << uint16_t(0);
    const int count = int(table.GetNumRecords());
    ar << int32_t(count);
    // The loop runs over real record numbers, not shown ones, so a set filter does not shorten the
    // file.
    for (int row = 0; row < count; ++row) {
        BYTE* record = table.GetRecordPtr(row);
        ar << tabulon::RecordState(record);
        for (int column = 0; column < int(isText.size()); ++column) {
            const CICField* field = table.GetField(column);
            if (isText[size_t(column)])
                ar << StoredText(field, record);
            else
                ar << int32_t(IntOf(field, record));
        }
    }
}

// Empties the table for loading, undo off.
void BeginLoad(CICDataSet& table)
{
    table.RecreateData(0);
    table.DisableRollback();
}

// Integers and texts go into separate lists, each in column order. A values row gives ints
// {operator, operand} and texts {value}.
StoredRow ReadRow(CArchive& ar, const std::vector<bool>& isText)
{
    StoredRow row;
    ar >> row.state;
    for (bool text : isText) {
        if (text) {
            row.texts.push_back(ar.ReadString());
        } else {
            int32_t value = 0;
            ar >> value;
            row.ints.push_back(value);
        }
    }
    return row;
}

// Appends a stored row with its state byte and posts it.
void AppendRow(CICDataSet& table, const StoredRow& row, const std::vector<bool>& isText)
{
    table.Append();
    tabulon::RecordState(table.GetCurRecordPtr()) = row.state;
    // Each list has its own position. In the behaviour layout column 2 takes texts[0], and column
    // 3 then takes ints[2].
    size_t nextInt = 0, nextText = 0;
    for (int column = 0; column < int(isText.size()); ++column) {
        CICField* field = table.GetField(column);
        if (isText[size_t(column)])
            field->SetAsString(row.texts[nextText++]);
        else
            field->SetAsInteger(row.ints[nextInt++]);
    }
    table.Post();
}

// Reads the count and the rows after the version word; rows without a
// positive operator id are dropped, an empty result gets ten empty rows.
// Undo stays off, also when the archive ends early. The rows read before a
// file breaks off stay in the table: a count the rest of the file cannot
// hold ends at the file's end, a negative one is a damaged file.
void LoadRows(CICDataSet& table, CArchive& ar, const std::vector<bool>& isText)
{
    try {
        int32_t count = 0;
        ar >> count;
        kv::CheckStoredCount(ar, count, 0);
        for (int32_t i = 0; i < count; ++i) {
            // The row is read completely before anything is appended, so an archive that ends in
            // the middle of a row leaves no half-filled record.
            const StoredRow row = ReadRow(ar, isText);
            // Column 0, the operator id, is an integer in both layouts, so ints is never empty
            // here. A dropped row has already been read, which keeps the archive at the start of
            // the next one.
            if (row.ints.front() > 0)
                AppendRow(table, row, isText);
        }
    } catch (...) {
        // The filter must also be brought up to date on failure, because the rows appended so far
        // stay in the table.
        if (CICDataSetFilter* filter = table.GetActiveFilter())
            filter->UpdateData();
        throw;
    }
    if (table.GetNumRecords() == 0)
        table.RecreateData(10);
    if (CICDataSetFilter* filter = table.GetActiveFilter())
        filter->UpdateData();
}

const std::vector<bool> kValuesColumns = {false, false, true};
const std::vector<bool> kBehaviourColumns = {false, false, true, false, false, false, false};

} // namespace

// ---------------------------------------------------------------- filter

int CICDataSetFilterDefaultIOperandValues::FilterFunction(BYTE* record)
{
    if (m_pDataSet == nullptr || record == nullptr)
        return 0;
    const CICField* op = m_pDataSet->GetField(CICDataSetDefaultOperandValues::colOperatorId);
    const CICField* number = m_pDataSet->GetField(CICDataSetDefaultOperandValues::colOperandNumber);
    // Rows without an operator or operand number match no operand, not even the filter's initial 0
    // and 0.
    if (op->GetIsNull(record) || number->GetIsNull(record))
        return 0;
    if (tabulon::RecordState(record) & RECORD_COMMENT)
        return 0;
    return op->GetAsInteger(record) == m_nOperatorId && number->GetAsInteger(record) == m_nOperandNumber ? 1 : 0;
}

// ---------------------------------------------------------------- possible values

CICDataSetDefaultOperandValues::~CICDataSetDefaultOperandValues()
{
    // The filter is a member: the table must not keep pointing at it.
    if (GetActiveFilter() == &m_filter)
        ClearOperandFilter();
}

void CICDataSetDefaultOperandValues::CreateFields()
{
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("OperatorID")), IDS_OPERATOR, 130);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("OperandNumber")), IDS_OPERAND, 70);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Value")), IDS_VALUE, 0);
    // Without its table the filter rejects every record.
    m_filter.SetDataSet(this);
    CreateData(10);
    SetStateBrowse();
    DisableRollback();
}

void CICDataSetDefaultOperandValues::FilterForOperand(int operatorId, int operandNumber)
{
    // The ids are set before the filter is attached and updated, because FilterFunction compares
    // each record with them.
    m_filter.m_nOperatorId = operatorId;
    m_filter.m_nOperandNumber = operandNumber;
    SetFilter(&m_filter);
    m_filter.UpdateData();
    GetField(colValue)->SetReadOnly(1);
    GetField(colOperatorId)->SetVisible(0);
    GetField(colOperandNumber)->SetVisible(0);
}

void CICDataSetDefaultOperandValues::ClearOperandFilter()
{
    // The cast tells the compiler which SetFilter is meant; a bare nullptr carries no type to
    // choose by.
    SetFilter(static_cast<CICDataSetFilter*>(nullptr));
    // The fields are touched only when column index 2 exists, so the destructor can call this on a
    // table whose columns were never created.
    if (GetNumRecords() > 0 && GetNumFields() > colValue) {
        GetField(colValue)->SetReadOnly(0);
        GetField(colOperatorId)->SetVisible(1);
        GetField(colOperandNumber)->SetVisible(1);
    }
}

int CICDataSetDefaultOperandValues::AddPieceNames(const QStringList& names)
{
    enum : int { PIECE_OPERATOR = 1026 };   // "Деталь"
    // This replaces whatever filter the caller had set, and it is not restored at the end.
    FilterForOperand(PIECE_OPERATOR, 1);
    QStringList present;
    for (int i = 0; i < GetNumShowRecords(); ++i)
        present << GetField(colValue)->GetAsString(GetRecordPtr(GetRecordRealNumber(i)));
    ClearOperandFilter();
    int added = 0;
    for (const QString& name : names) {
        // The comparison is case-sensitive, so "Beam" and "beam" count as two names.
        if (name.isEmpty() || present.contains(name))
            continue;
        Append();
        GetField(colOperatorId)->SetAsInteger(PIECE_OPERATOR);
        GetField(colOperandNumber)->SetAsInteger(1);
        GetField(colValue)->SetAsString(name);
        Post();
        // Remembering the name catches repeats within the list: {"A", "A"} on a table without "A"
        // adds one row and returns 1.
        present << name;
        ++added;
    }
    return added;
}

void CICDataSetDefaultOperandValues::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(kValuesSignature, sizeof kValuesSignature);
        StoreRows(*this, ar, kValuesColumns);
        return;
    }
    // The table is emptied before the signature is checked, so a mismatch leaves no rows at all,
    // not the ten empty ones.
    BeginLoad(*this);
    char signature[sizeof kValuesSignature] = {};
    const unsigned got = ar.Read(signature, sizeof signature);
    // The bytes read are lowered first, so "KVDVL" is accepted too. The lengths are passed because
    // neither array ends in a zero.
    if (got != sizeof signature
        || QByteArray(signature, sizeof signature).toLower() != QByteArray(kValuesSignature, sizeof kValuesSignature))
        return;
    uint16_t version = 0;
    ar >> version;
    LoadRows(*this, ar, kValuesColumns);
}

// ---------------------------------------------------------------- behaviour

void CICDataSetDefaultOperandBehavior::CreateFields()
{
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("OperatorID")), CICDataSetDefaultOperandValues::IDS_OPERATOR, 130);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("OperandNumber")), CICDataSetDefaultOperandValues::IDS_OPERAND,
              70);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("DefValue")), CICDataSetDefaultOperandValues::IDS_VALUE, 0);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("AutoStepForward")), IDS_AUTO_STEP_FORWARD, 100);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("AutoCallList")), IDS_AUTO_CALL_LIST, 0);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("ReplaceListValue")), IDS_REPLACE_LIST_VALUE, 0);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("AutoStepList")), IDS_AUTO_STEP_LIST, 120);
    CreateData(10);
    SetStateBrowse();
    DisableRollback();
}

// There is no signature here: the data starts directly with the version word.
void CICDataSetDefaultOperandBehavior::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        StoreRows(*this, ar, kBehaviourColumns);
        return;
    }
    BeginLoad(*this);
    uint16_t version = 0;
    ar >> version;
    LoadRows(*this, ar, kBehaviourColumns);
}

void CICDataSetDefaultOperandBehavior::BeforePost(eDSState pending)
{
    CICDataSet::BeforePost(pending);
    BYTE* record = GetRecordPtr(GetCurRecord());
    // Only null switches among columns 3 to 6 are filled; a value already set is kept.
    for (int column = colFirstSwitch; column <= colLastSwitch; ++column)
        if (GetField(column)->GetIsNull(record))
            GetField(column)->SetAsInteger(0);
}

// ---------------------------------------------------------------- yes / no

void CICDataSetYesNo::CreateFields()
{
    // The field named OperatorID holds the switch value here, 1 or 0.
    CICField* value = kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("OperatorID")), 0, 0);
    CICField* text = kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Value")), 0, 0);
    value->SetReadOnly(1);
    text->SetReadOnly(1);
    CreateData(2);
    SetStateFlat();
    // Row 0 becomes the yes row and row 1 the no row; the array must have as many entries as
    // CreateData made rows.
    const struct { int value; unsigned text; } rows[2] = {{1, IDS_YES}, {0, IDS_NO}};
    for (int row = 0; row < 2; ++row) {
        GotoRecord(row);
        value->SetAsInteger(rows[row].value);
        text->SetAsString(kv::LoadStr(rows[row].text));
    }
    SetStateBrowse();
    // Filling left the cursor on the second row, so it is put back on the first.
    GotoRecord(0);
    DisableRollback();
}
