// The data set's archive form: a 9-byte tag "2001" + version + zero byte,
// then the field descriptors and the records.

#include "tabulon/dataset.h"

#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/storedcounts.h"
#include "platform/strings.h"
#include "tabulon/dataindex.h"
#include "tabulon/field.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr int kTagSize = 9;
constexpr int kTagSignature = 2001;

[[noreturn]] void FormatError(const char* text)
{
    kv::MessageBox(QString::fromLatin1(text), kv::MsgOk);
    throw CUserException();
}

// The tag as every writer leaves it, eight digits: read without a parse.
bool ReadPlainTag(const char* tag, uint16_t& signature, uint16_t& version)
{
    unsigned numbers[2] = {};
    for (int i = 0; i < 8; ++i) {
        if (tag[i] < '0' || tag[i] > '9')
            return false;
        numbers[i / 4] = numbers[i / 4] * 10 + unsigned(tag[i] - '0');
    }
    signature = uint16_t(numbers[0]);
    version = uint16_t(numbers[1]);
    return true;
}

// "%d%d" of the signature and the version, cut or padded with zero bytes
// to the tag's size: written on every store, so without a format.
void WriteTag(char (&tag)[kTagSize], uint16_t version)
{
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, kTagSignature).ptr;
    end = std::to_chars(end, digits + sizeof digits, int(version)).ptr;
    const size_t length = std::min<size_t>(size_t(end - digits), kTagSize);
    std::memset(tag, 0, kTagSize);
    std::memcpy(tag, digits, length);
}

} // namespace

void CICDataSet::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_nVersion = m_bWriteCurVersion ? m_nCurVersion : m_nOldVersion;
        char tag[kTagSize];
        WriteTag(tag, m_nVersion);
        ar.Write(tag, kTagSize);
        if (m_nVersion == m_nCurVersion)
            SerializeReal(ar);
        else
            Serialize2001(ar);
        return;
    }
    char tag[kTagSize];
    ar.ReadExact(tag, kTagSize);
    uint16_t signature = 0;
    uint16_t version = 0;
    if (!ReadPlainTag(tag, signature, version)) {
        const QString text = QString::fromLatin1(tag, kTagSize);
        signature = uint16_t(kv::ParseLong(text.left(4)));
        version = uint16_t(kv::ParseLong(text.mid(4, 4)));
    }
    if (signature != kTagSignature)
        FormatError("Invalid dataset version");
    m_nVersion = version;
    if (m_nVersion == m_nCurVersion)
        SerializeReal(ar);
    else
        Serialize2001(ar);
}

void CICDataSet::SerializeReal(CArchive& ar)
{
    Serialize2001(ar);
}

void CICDataSet::Serialize2001(CArchive& ar)
{
    if (ar.IsStoring())
        StoreArchive2001(ar);
    else
        LoadArchive2001(ar);
}

void CICDataSet::StoreArchive2001(CArchive& ar)
{
    const int remembered = m_nCurRecord;
    const int count = qMin(GetNumSerializableRecords(), int(m_arRecords.size()));
    ar << int32_t(count);
    for (CICField* field : m_arFields) {
        if (field->GetFieldKind() == fkShow)
            continue;
        ar << field->GetFieldName();
        ar << int32_t(field->GetArchiveSize(m_bStoreUnicode));
        ar << int32_t(field->GetFieldKind() == fkData ? 1 : 0);
    }
    for (int row = 0; row < count; ++row) {
        // Made current without hooks: saving does not move bound windows.
        m_nCurRecord = row;
        BYTE* record = m_arRecords[size_t(row)];
        ar << tabulon::RecordState(record);
        for (CICField* field : m_arFields) {
            if (field->GetFieldKind() != fkData)
                continue;
            BYTE* info = field->GetInfoPtr(record);
            if (m_bStoreUnicode)
                *info |= FIELD_UNICODE;
            else
                *info &= BYTE(~FIELD_UNICODE);
            field->Serialize(ar);
        }
    }
    m_nCurRecord = remembered;
}

void CICDataSet::LoadArchive2001(CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    // Every record takes at least its state byte and the least bytes of each
    // stored field: checked against what is left once the descriptors are
    // read, before any record is made.
    long long leastRecordBytes = m_nRecordStateInfoSize;
    for (CICField* field : m_arFields)
        if (field->GetFieldKind() == fkData)
            leastRecordBytes += field->GetLeastArchiveBytes();
    kv::CheckStoredCount(ar, count, 1);

    for (CICField* field : m_arFields) {
        if (field->GetFieldKind() == fkShow)
            continue;
        const bool named = ar.ReadStringEquals(field->GetFieldName());
        int32_t stored32 = 0;
        int32_t stored = 0;
        ar >> stored32 >> stored;
        if (!named)
            FormatError("Invalid dataset field name");
        // Widened first: doubling a size read from the file must not overflow.
        long long size = stored32;
        if (field->GetFieldType() == ftChar && !m_bLoadUnicode)
            size *= 2;
        if (size != field->GetArchiveSize(1) && field->GetFieldType() != ftRecordRef)
            FormatError("Invalid dataset field size");
        if (stored != (field->GetFieldKind() == fkData ? 1 : 0))
            FormatError("Invalid dataset field kind");
    }
    kv::CheckStoredCount(ar, count, leastRecordBytes);

    // The records are read aside and take the old ones' place only when the
    // whole body was read: a failed load leaves the data set as it was. All
    // of them are there from the start (a reference may name a later row).
    std::vector<CICField*> stored;
    for (CICField* field : m_arFields)
        if (field->GetFieldKind() == fkData)
            stored.push_back(field);
    std::vector<BYTE*> fresh = NewRecords(count);
    std::vector<BYTE*> old;
    old.swap(m_arRecords);
    m_arRecords.swap(fresh);
    const int oldCurrent = m_nCurRecord;
    try {
        for (int row = 0; row < count; ++row) {
            BYTE* record = m_arRecords[size_t(row)];
            m_nCurRecord.Set(row, record);
            ar.ReadExact(&tabulon::RecordState(record), 1);
            for (CICField* field : stored)
                field->Serialize(ar);
        }
    } catch (...) {
        for (BYTE* record : m_arRecords) {
            FreeRecordValues(record);
            FreeRecordBlock(record);
        }
        m_arRecords.swap(old);
        m_nCurRecord = oldCurrent;
        throw;
    }

    std::vector<BYTE*> loaded;
    loaded.swap(m_arRecords);
    m_arRecords.swap(old);
    m_nCurRecord.Refresh();
    TakeMadeRecords(std::move(loaded));
}

std::vector<BYTE*> CICDataSet::NewRecords(int count) const
{
    std::vector<BYTE*> records;
    records.reserve(size_t(count));
    ReserveRecords(count + (m_pOldRecord == nullptr ? 1 : 0));
    for (int i = 0; i < count; ++i) {
        records.push_back(NewRecord());
        tabulon::SetRecordRow(records.back(), i);
    }
    return records;
}

void CICDataSet::TakeMadeRecords(std::vector<BYTE*> records, const CICDataSet* indexSource)
{
    const int count = int(records.size());
    ReplaceRecords(std::move(records), true);
    if (m_pOldRecord == nullptr)
        m_pOldRecord = NewRecord();
    m_eState = dsBrowse;
    m_nCurRecord = count - 1;
    if (m_pIndex && !CopyIndexOf(indexSource))
        m_pIndex->RefreshData();
    RebuildFilters();
    FullUpdateControls();

    if (m_arRecords.empty()) {
        Insert();
        Post();
        if (m_pIndex)
            m_pIndex->RefreshData();
    }
}
