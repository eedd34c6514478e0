// Index, locate and bulk changes by a field's value.

#include "tabulon/dataset.h"

#include "tabulon/dataindex.h"
#include "tabulon/field.h"
#include "tabulon/variant.h"

// Finds, deletes and updates records by comparing a field with a value. A locate leaves the
// current record on the match and returns 1; on a miss it returns 0 with the former row current
// again. The index answers only a forward locate over all records that skips comments and asks for
// the indexed field; other locates walk the rows through LocateWalking or LocateShown. The walks
// have to move the current record, because Matches tests that one.
void CICDataSet::CreateIntIndex(CICField* field)
{
    m_pIndex = std::make_unique<CICDataIndexInt>();
    m_pIndex->SetField(field);
    m_pIndex->RefreshData();
}

void CICDataSet::CreateStringIndex(CICField* field)
{
    // Takes the place of the index held before, whether int or string: a data set has one index at
    // a time.
    m_pIndex = std::make_unique<CICDataIndexString>();
    m_pIndex->SetField(field);
    m_pIndex->RefreshData();
}

void CICDataSet::RefreshIndexValue(BYTE* record)
{
    if (!m_pIndex || record == nullptr)
        return;
    // Commented records are kept out of the index, which is why LocateByFieldValue may use it only
    // when comments are to be skipped.
    if (tabulon::RecordState(record) & RECORD_COMMENT)
        m_pIndex->DeleteRecordInfo(record);
    else
        m_pIndex->InsertRecordInfo(record);
}

void CICDataSet::TraceIndex()
{
    // An int index and a missing index both give a null cast and are passed over.
    if (auto* index = dynamic_cast<CICDataIndexString*>(m_pIndex.get()))
        index->TraceIndex();
}

namespace {

// A locate match: a present value, not a comment when comments are skipped,
// equal to the variant.
bool Matches(CICDataSet* dataSet, CICField* field, const CICVariant* value, int flag)
{
    // Tests the current record, so the caller must have moved to the row first.
    BYTE* record = dataSet->GetCurRecordPtr();
    // A null field matches nothing here, not even a null variant; UpdateByFieldValue treats that
    // pair differently.
    if (record == nullptr || field->GetIsNull(record))
        return false;
    if (flag && (tabulon::RecordState(record) & RECORD_COMMENT))
        return false;
    return field->IsEqualTo(value) != 0;
}

} // namespace

// Tries all records in row order, shown or not, starting from an end and not from the current row.
int CICDataSet::LocateWalking(CICField* field, const CICVariant* value, int flag, bool back)
{
    if (GetNumRecords() == 0)
        return 0;
    const int remembered = m_nCurRecord;
    const int count = GetNumRecords();
    for (int i = 0; i < count; ++i) {
        // With five records the backward walk visits rows 4, 3, 2, 1, 0, so the match nearest the
        // end wins.
        GotoRecord(back ? count - 1 - i : i);
        if (Matches(this, field, value, flag))
            return 1;
    }
    GotoRecord(remembered);
    return 0;
}

// Walks in the order of the shown list by means of First and Next, or Last and Prior, so a sort
// filter decides which of several matches comes first.
int CICDataSet::LocateShown(CICField* field, const CICVariant* value, int flag, bool back)
{
    if (back ? GetNumRecords() == 0 : GetNumShowRecords() == 0)
        return 0;
    const int remembered = m_nCurRecord;
    back ? Last() : First();
    while (true) {
        if (Matches(this, field, value, flag))
            return 1;
        // Asked after the match test, so that the record at the end is tried as well.
        if (back ? IsFirst() : IsLast())
            break;
        const int before = m_nCurRecord;
        back ? Prior() : Next();
        // A step that leaves the current row unchanged ends the walk; without this the loop would
        // test the same record forever.
        if (m_nCurRecord == before)
            break;
    }
    GotoRecord(remembered);
    return 0;
}

int CICDataSet::LocateByFieldValue(CICField* field, const CICVariant* value, int flag)
{
    if (flag && m_pIndex && m_pIndex->GetField() == field) {
        BYTE* record = m_pIndex->FindRecord(value);
        // Nothing has been moved yet, so a miss needs no return to the former row.
        if (record == nullptr)
            return 0;
        // The record is at hand: the row list is not read.
        const int previous = m_nCurRecord;
        m_nCurRecord.Set(tabulon::RecordRow(record), record);
        // The change hook runs only when the row differs; finding the record that is already
        // current stays quiet.
        if (m_nCurRecord != previous)
            OnChangeRecord();
        return 1;
    }
    return LocateWalking(field, value, flag, false);
}

int CICDataSet::LocateByFieldValue(int field, const CICVariant* value, int flag)
{
    return LocateByFieldValue(GetField(field), value, flag);
}

int CICDataSet::LocateByFieldValueBack(int field, const CICVariant* value, int flag)
{
    return LocateByFieldValueBack(GetField(field), value, flag);
}

int CICDataSet::LocateByFieldValueBack(CICField* field, const CICVariant* value, int flag)
{
    return LocateWalking(field, value, flag, true);
}

int CICDataSet::LocateByFieldValueFiltered(CICField* field, const CICVariant* value, int flag)
{
    return LocateShown(field, value, flag, false);
}

int CICDataSet::LocateByFieldValueFiltered(int field, const CICVariant* value, int flag)
{
    return LocateByFieldValueFiltered(GetField(field), value, flag);
}

int CICDataSet::LocateByFieldValueBackFiltered(int field, const CICVariant* value, int flag)
{
    return LocateByFieldValueBackFiltered(GetField(field), value, flag);
}

int CICDataSet::LocateByFieldValueBackFiltered(CICField* field, const CICVariant* value, int flag)
{
    return LocateShown(field, value, flag, true);
}

// Returns the first record, in row order, whose key equals the field other of the given record. It
// reads the row list directly and leaves the current record alone; null keys are skipped, and null
// is returned when nothing fits.
BYTE* CICDataSet::FindRecByFieldValue(CICField* key, CICField* other, BYTE* record)
{
    const int count = GetNumRecords();
    for (int row = 0; row < count; ++row) {
        BYTE* candidate = m_arRecords[size_t(row)];
        if (!key->GetIsNull(candidate) && key->Compare(candidate, record, other) == 0)
            return candidate;
    }
    return nullptr;
}

int CICDataSet::DeleteByFieldValue(CICField* field, const CICVariant* value)
{
    if (GetNumRecords() == 0)
        return 0;
    int deleted = 0;
    int row = 0;
    while (row < GetNumRecords()) {
        GotoRecord(row);
        if (!field->GetIsNull(nullptr) && field->IsEqualTo(value)) {
            // After a delete the row number stays: when row 1 goes, the former row 2 is now row 1
            // and must be tested next. Only a record that is kept moves the walk on.
            Delete();
            ++deleted;
        } else {
            ++row;
        }
    }
    return deleted;
}

// Gives each record that matches the new value, as an edit and post of its own, and returns how
// many there were. No undo group is opened here; a caller who wants a single Undo for the lot has
// to bracket the call.
int CICDataSet::UpdateByFieldValue(CICField* field, const CICVariant* match, const CICVariant* value)
{
    int changed = 0;
    for (int row = 0; row < GetNumRecords(); ++row) {
        BYTE* record = m_arRecords[size_t(row)];
        const bool null = field->GetIsNull(record) != 0;
        // Null matches null here, while a null on one side only is no match. The current record is
        // moved for the comparison only when both sides have a value.
        bool matches = null && match->IsNull();
        if (!matches && !null && !match->IsNull()) {
            GotoRecord(row);
            matches = field->IsEqualTo(match) != 0;
        }
        if (!matches)
            continue;
        // Needed for null matches, which come here without having moved to the row.
        GotoRecord(row);
        Edit();
        field->SetAsVariant(value);
        Post();
        ++changed;
    }
    return changed;
}
