// Copying records and structure between data sets.

#include "tabulon/dataset.h"

#include "tabulon/dataindex.h"

#include "platform/exceptions.h"
#include "tabulon/field.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/variant.h"

#include <algorithm>
#include <cstring>

namespace {

// A new field of the source's class, or of its nearest class that can be
// created by name.
CICField* NewFieldLike(CICField* source)
{
    // The source's own class is a field class (CICField declares its own):
    // whatever it makes is a field.
    const CRuntimeClass* own = source->GetRuntimeClass();
    // CreateObject gives null for a class that cannot be created by name; the loop below then
    // climbs to the base classes.
    if (CObject* created = own->CreateObject())
        return static_cast<CICField*>(created);
    // The climb can leave the field classes and reach a plain CObject base, so each object made
    // here is tested with dynamic_cast, and one that is no field is deleted again.
    for (const CRuntimeClass* cls = own->m_pBaseClass; cls != nullptr; cls = cls->m_pBaseClass) {
        CObject* created = cls->CreateObject();
        if (auto* field = dynamic_cast<CICField*>(created))
            return field;
        delete created;
    }
    return new CICField;
}

// Asks for every row of the range and drops the answers. The callers do this before they add a
// row, so a GetRecordPtr that throws does so while the target still has its old rows. A range with
// last below first asks for nothing.
void CheckRows(const CICDataSet* source, int first, int last)
{
    for (int row = first; row <= last; ++row)
        source->GetRecordPtr(row);
}

// A field that points at records of its own data set: copied by row, never
// by pointer, for a pointer into the source dies with the source.
bool RefersToItsOwnSet(const CICField* field, const CICDataSet* set)
{
    // The type first: a cast is costly, and most fields are no references.
    if (field->GetFieldType() != ftRecordRef)
        return false;
    const auto* ref = dynamic_cast<const CICFieldRecordRef*>(field);
    return ref != nullptr && ref->GetRefDataSet() == set;
}

} // namespace

// Adds a new field for each source field, in the same order, behind any fields already here. The
// callers in this file empty the set with FreeAllData first and call CreateData afterwards, so
// that field numbers match those of the source and records are laid out for the new fields.
void CICDataSet::CopyFieldsFrom(CICDataSet* source)
{
    for (int i = 0; i < source->GetNumFields(); ++i) {
        CICField* sourceField = source->GetField(i);
        CICField* field = NewFieldLike(sourceField);
        field->CopyData(sourceField);
        AddField(field);
        // A reference into the source's own records must now point into this set, or the copy
        // would depend on the source's rows.
        if (RefersToItsOwnSet(sourceField, source))
            static_cast<CICFieldRecordRef*>(field)->SetRefDataSet(this);
        // The folder field is recognised by its pointer in the source; its counterpart becomes the
        // folder field here and refers to this set as well.
        if (sourceField == static_cast<CICField*>(source->GetFolderField())) {
            auto* folderField = dynamic_cast<CICFieldRecordRef*>(field);
            if (folderField != nullptr) {
                SetFolderField(folderField);
                folderField->SetRefDataSet(this);
            }
        }
    }
}

// Gives the field numbers whose values can be carried over one by one: stored fields present in
// both sets, paired by position. With 5 fields here and 3 in the source, numbers 0 to 2 are looked
// at. References into the source's own rows are left out, because their pointers mean nothing
// here; AppendCopiedRows sets them in a second pass.
std::vector<int> CICDataSet::CopiedFields(CICDataSet* source) const
{
    std::vector<int> fields;
    const int count = qMin(GetNumFields(), source->GetNumFields());
    for (int j = 0; j < count; ++j) {
        const CICField* sourceField = source->GetField(j);
        if (sourceField->GetFieldKind() == fkData && !RefersToItsOwnSet(sourceField, source))
            fields.push_back(j);
    }
    return fields;
}

// Fills the current record of this set, since SetAsVariant is given no record: the caller must
// have made the new row current with Append or Insert. The field numbers must come from
// CopiedFields for the same source, or an index may lie outside one of the sets.
void CICDataSet::CopyRecordValues(CICDataSet* source, int sourceRow, const std::vector<int>& fields)
{
    BYTE* sourceRecord = source->GetRecordPtr(sourceRow);
    for (const int j : fields) {
        CICField* sourceField = source->GetField(j);
        CICVariant value;
        sourceField->GetAsVariant(&value, sourceRecord);
        // A null source value is skipped, so the field keeps whatever the new record started with.
        if (!value.IsNull())
            m_arFields[size_t(j)]->SetAsVariant(&value);
    }
    // Both marks are set or cleared explicitly, so the row ends up like its source whatever state
    // the new record had.
    if (source->GetIsComment(sourceRow))
        CommentRecord(m_nCurRecord);
    else
        UnCommentRecord(m_nCurRecord);
    if (source->GetIsSelected(sourceRow))
        SelectRecord(m_nCurRecord);
    else
        UnSelectRecord(m_nCurRecord);
}

// Copies the rows first to last, both included, in front of the current row, or at the end of an
// empty set. The result is 1 when a closed folder was among them, and 0 otherwise, also when the
// insertion was refused and nothing changed.
int CICDataSet::InsertDataFrom(CICDataSet* source, int first, int last)
{
    if (m_nCurRecord >= 0 && !CanInsertRecord(m_nCurRecord))
        return 0;
    CheckRows(source, first, last);
    // Decided once before the loop: after the first copied row the set is no longer empty, yet the
    // remaining rows must still be appended.
    const bool append = GetNumRecords() == 0;
    // The folder of the current row is read now, because the loop moves the current row. Copied
    // rows whose own folder is not copied along go into it.
    const int target = m_pFolderField != nullptr ? GetFolderRec(m_nCurRecord) : -1;
    SaveRollbackBegin();
    const int base = append ? 0 : qMax(int(m_nCurRecord), 0);
    bool closedCopied = false;
    const std::vector<int> fields = CopiedFields(source);
    for (int i = first; i <= last; ++i) {
        if (append)
            Append();
        else
            Insert();
        CopyRecordValues(source, i, fields);
        if (m_pFolderField != nullptr) {
            if (source->GetIsFolder(i)) {
                SetFolderRecord(m_nCurRecord);
                if (source->GetIsFolderClosed(i)) {
                    CloseFolderRecord(m_nCurRecord);
                    closedCopied = true;
                }
            }
            // A folder inside the range that was already copied is translated to its new row: with
            // first 10 and base 3, source folder 12 becomes 12 + 3 - 10 = 5. This counts on the
            // copies standing one behind another from base on.
            const int folder = source->GetFolderRec(i);
            AddRecToFolder(m_nCurRecord, folder >= first && folder < i ? folder + base - first : target);
        }
        Post();
        // Steps past the row just posted, so that the next Insert goes behind it and the source's
        // order is kept.
        Next();
    }
    SaveRollbackEnd();
    return closedCopied ? 1 : 0;
}

// Appends the rows first to last in two passes: values, marks and folders row by row, then the
// references among the copied rows, which can be set only when all copies exist. MakeCopyOf and
// AddFieldDynamic both fill an emptied set through it.
void CICDataSet::AppendCopiedRows(CICDataSet* source, int first, int last)
{
    int lastRow = last;
    if (m_pFolderField != nullptr) {
        // The hidden members of a closed folder that ends the range come too.
        for (int row = source->GetNumRecords() - 1; row >= last && row >= 0; --row) {
            // Searched from the end, so the first hit is the last row held by a closed folder at
            // or before last. If row 4 is last and is a closed folder with members 5 to 7, the hit
            // is row 7 and lastRow becomes 7.
            const int folder = source->GetFolderRec(row);
            if (folder >= 0 && folder <= last && source->GetIsFolderClosed(folder)) {
                lastRow = row;
                break;
            }
        }
    }
    // An empty source arrives here as first 0 and last -1, and leaves without adding a row.
    if (lastRow < first)
        return;
    CheckRows(source, first, lastRow);
    // The source row j gets its copy at base + j - first; the second pass relies on this.
    const int base = GetNumRecords();
    const std::vector<int> fields = CopiedFields(source);
    for (int j = first; j <= lastRow; ++j) {
        Append();
        CopyRecordValues(source, j, fields);
        if (m_pFolderField != nullptr) {
            if (source->GetIsFolder(j)) {
                SetFolderRecord(m_nCurRecord);
                if (source->GetIsFolderClosed(j))
                    CloseFolderRecord(m_nCurRecord);
            }
            const int folder = source->GetFolderRec(j);
            AddRecToFolder(m_nCurRecord, folder >= first && folder < j ? folder - first : -1);
        }
        Post();
    }
    // References into the source's own rows point at the copies of those
    // rows; a reference out of the copied range is dropped.
    const int current = m_nCurRecord;
    for (int f = 0; f < qMin(GetNumFields(), source->GetNumFields()); ++f) {
        auto* ref = dynamic_cast<CICFieldRecordRef*>(m_arFields[size_t(f)]);
        const CICField* sourceField = source->GetField(f);
        // The folder field is passed over because AddRecToFolder has already set it. The other
        // tests leave the fields that refer to their own set on both sides.
        if (ref == nullptr || ref == m_pFolderField || ref->GetRefDataSet() != this
            || !RefersToItsOwnSet(sourceField, source))
            continue;
        for (int j = first; j <= lastRow; ++j) {
            BYTE* sourceRecord = source->GetRecordPtr(j);
            const BYTE* target = sourceField->GetIsNull(sourceRecord)
                ? nullptr
                : static_cast<const BYTE*>(sourceField->GetAsPointer(sourceRecord));
            const int row = target != nullptr ? tabulon::RecordRow(target) : -1;
            // SetAsPointer and Clear act on the current record, so the copy is made current by
            // number alone, without a move through the data set.
            m_nCurRecord = base + j - first;
            // With base 0 and rows 2 to 6 copied, a reference from row 3 to row 5 becomes one from
            // row 1 to row 3; a reference to row 8 is cleared.
            if (row >= first && row <= lastRow)
                ref->SetAsPointer(m_arRecords[size_t(base + row - first)]);
            else
                ref->Clear();
        }
    }
    m_nCurRecord = current;
}

// Replaces fields and records with those of the source. The source must be another data set, as
// this one is emptied before the source is read.
void CICDataSet::MakeCopyOf(CICDataSet* source, int first, int last)
{
    FreeAllData();
    CopyFieldsFrom(source);
    CreateData(0);
    AppendCopiedRows(source, first, last);
}

// Replaces the records with byte copies of the source's, which avoids a variant per value but
// needs the same record layout in both sets. Layout mismatches throw before any record is made.
// The copies are built aside and handed to TakeMadeRecords at the end, so a failure while copying
// leaves the current records in place.
void CICDataSet::CopyRecordsOf(const CICDataSet& source, bool sourceIsCopy)
{
    if (source.GetNumFields() != GetNumFields() || source.GetRecordSize() != m_nRecordSize)
        ThrowInvalidArgument();
    // The stored fields, each with its source field and, for a reference,
    // the set it points into here.
    struct Copied
    {
        CICField* field;
        const CICField* from;
        CICFieldRecordRef* ref;
        size_t bytes;
    };
    std::vector<Copied> copied;
    for (size_t j = 0; j < m_arFields.size(); ++j) {
        CICField* field = m_arFields[j];
        const CICField* from = source.m_arFields[j];
        // Checked for fields of every kind, not just the stored ones, since one differing offset
        // or size would make the byte copy land in the wrong place.
        if (from->GetFieldType() != field->GetFieldType() || from->GetFieldKind() != field->GetFieldKind()
            || from->GetDataOffset() != field->GetDataOffset() || from->GetSize() != field->GetSize())
            ThrowInvalidArgument();
        if (field->GetFieldKind() != fkData)
            continue;
        auto* ref = field->GetFieldType() == ftRecordRef ? dynamic_cast<CICFieldRecordRef*>(field) : nullptr;
        // The info bytes lie directly in front of the data, so one block carries the null flag and
        // the value together.
        copied.push_back({field, from, ref,
                          size_t(CICField::m_nInfoSize + field->GetDataSize())});
    }

    const int count = qMin(source.GetNumSerializableRecords(), source.GetNumRecords());
    // All records first: a reference may name a later row.
    std::vector<BYTE*> fresh = NewRecords(count);
    try {
        for (int row = 0; row < count; ++row) {
            BYTE* from = source.m_arRecords[size_t(row)];
            BYTE* record = fresh[size_t(row)];
            tabulon::RecordState(record) = tabulon::RecordState(from);
            for (const Copied& c : copied) {
                BYTE* info = c.field->GetInfoPtr(record);
                std::memcpy(info, c.from->GetInfoPtr(from), c.bytes);
                // After the memcpy both records hold the same bytes. A field that owns its values
                // must turn them into a value of its own, or two records would share one.
                if (c.ref == nullptr) {
                    if (c.field->OwnsValues())
                        c.field->OwnCopiedValue(record);
                    continue;
                }
                if (!(*info & FIELD_NOT_NULL))
                    continue;
                // By row, as the archive keeps a reference: a row of this
                // set's copies or of the set referred to, else none.
                BYTE* data = info + CICField::m_nInfoSize;
                // The copied bytes still hold the source's pointer; the row number is read from
                // the record it points at, so that record must still exist.
                const BYTE* target = tabulon::Peek<const BYTE*>(data);
                const int to = target != nullptr ? tabulon::RecordRow(target) : -1;
                const CICDataSet* set = c.ref->GetRefDataSet();
                BYTE* pointer = nullptr;
                // With count 4, a reference to row 2 gets the third fresh record, while one to row
                // 5 has no copy and becomes null.
                if (set == this)
                    pointer = to >= 0 && to < count ? fresh[size_t(to)] : nullptr;
                else if (set != nullptr && to >= 0 && to < set->GetNumRecords())
                    pointer = set->GetRecordPtr(to);
                tabulon::Poke<BYTE*>(data, pointer);
                // The flag has to follow the pointer: a field marked as not null with a null
                // pointer would be taken for a valid reference.
                if (pointer == nullptr)
                    *info &= BYTE(~FIELD_NOT_NULL);
            }
        }
    } catch (...) {
        // Until TakeMadeRecords gets them, the fresh records belong to this method and must be
        // freed here.
        FreeRecords(fresh);
        throw;
    }
    TakeMadeRecords(std::move(fresh), sourceIsCopy ? &source : nullptr);
}

// Tries to take over the source's index instead of building one anew. TakeMadeRecords calls it
// once the new records are in m_arRecords, and refreshes the index itself when the answer is
// false.
bool CICDataSet::CopyIndexOf(const CICDataSet* source)
{
    if (source == nullptr || !m_pIndex || !source->m_pIndex || m_pIndex->GetField() == nullptr
        || source->m_pIndex->GetField() == nullptr)
        return false;
    // Over the same column.
    const auto column = [](const CICDataSet& set, const CICField* field) {
        // The two sets have different field objects, so the fields are compared by their position.
        return std::find(set.m_arFields.begin(), set.m_arFields.end(), field) - set.m_arFields.begin();
    };
    if (column(*this, m_pIndex->GetField()) != column(*source, source->m_pIndex->GetField()))
        return false;
    return m_pIndex->CopyEntriesOf(*source->m_pIndex, m_arRecords);
}

void CICDataSet::MakeCopyOfCopy(const CICDataSet& source)
{
    FreeAllData();
    // Reads the source's fields only.
    CopyFieldsFrom(const_cast<CICDataSet*>(&source));
    CreateData(0);
    // Leaves before CopyRecordsOf, because TakeMadeRecords would insert and post a blank row into
    // a set without records.
    if (source.GetNumRecords() == 0)
        return;
    CopyRecordsOf(source);
    // As the rows posted one by one leave it.
    SetModified();
}

// Adds a field to a set that already has records. The record layout changes, so all rows move to a
// temporary set, the fields and data are built anew, and the rows come back. Field and row numbers
// survive this, as the new field goes last and the rows keep their order; pointers to the old
// records and field objects do not.
void CICDataSet::AddFieldDynamic(CICField* field)
{
    // References into this data set's own records are kept as rows: the
    // records are made anew.
    struct SelfRef { int field; int row; int target; };
    std::vector<SelfRef> selfRefs;
    for (int j = 0; j < GetNumFields(); ++j) {
        auto* ref = dynamic_cast<CICFieldRecordRef*>(m_arFields[size_t(j)]);
        if (ref == nullptr || ref == m_pFolderField || ref->GetRefDataSet() != this)
            continue;
        for (int row = 0; row < GetNumRecords(); ++row) {
            BYTE* record = m_arRecords[size_t(row)];
            BYTE* target = ref->GetIsNull(record) ? nullptr : ref->GetRefRecord(record);
            // A target of -1 stands for a null reference and leads to Clear below.
            selfRefs.push_back({j, row, target != nullptr ? tabulon::RecordRow(target) : -1});
        }
    }

    CICDataSet copy;
    copy.MakeCopyOf(this, 0, GetNumRecords() - 1);
    FreeAllData();
    CopyFieldsFrom(&copy);
    AddField(field);
    CreateData(0);
    // The copy lacks the new field, so CopiedFields leaves it out and it keeps the value a fresh
    // record gives it.
    AppendCopiedRows(&copy, 0, copy.GetNumRecords() - 1);

    for (const SelfRef& selfRef : selfRefs) {
        auto* ref = static_cast<CICFieldRecordRef*>(m_arFields[size_t(selfRef.field)]);
        ref->SetRefDataSet(this);
        m_nCurRecord = selfRef.row;
        if (selfRef.target >= 0 && selfRef.target < GetNumRecords())
            ref->SetAsPointer(m_arRecords[size_t(selfRef.target)]);
        else
            ref->Clear();
    }
    // The last row becomes current, or -1 when there are no rows.
    m_nCurRecord = GetNumRecords() - 1;
}

// Answers 1 when the stored values and the comment and selection marks agree row by row. Fields
// are paired by position and matched by type, not by name. References are not compared, since
// their pointers differ even between faithful copies.
int CICDataSet::IsEqualTo(CICDataSet* other)
{
    if (GetNumFields() != other->GetNumFields())
        return 0;
    if (GetNumSerializableRecords() != other->GetNumSerializableRecords())
        return 0;
    for (int j = 0; j < GetNumFields(); ++j)
        if (GetField(j)->GetFieldType() != other->GetField(j)->GetFieldType())
            return 0;
    // The serializable count can exceed the rows present, so it is limited by both sets before
    // rows are read.
    const int count = qMin(GetNumSerializableRecords(), qMin(GetNumRecords(), other->GetNumRecords()));
    for (int row = 0; row < count; ++row) {
        if (GetIsComment(row) != other->GetIsComment(row) || GetIsSelected(row) != other->GetIsSelected(row))
            return 0;
        BYTE* record = m_arRecords[size_t(row)];
        BYTE* otherRecord = other->GetRecordPtr(row);
        for (int j = 0; j < GetNumFields(); ++j) {
            CICField* field = m_arFields[size_t(j)];
            if (field->GetFieldKind() != fkData || field->GetFieldType() == ftRecordRef)
                continue;
            if (field->Compare(record, otherRecord, other->GetField(j)) != 0)
                return 0;
        }
    }
    return 1;
}
