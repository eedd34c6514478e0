/*
 * Provides the shared base of the column kinds: the description (name, label, width, lookup list)
 * is handled here, while value conversions do nothing or return zero, null or empty until a kind
 * such as the char or double field overrides them. Calls that pass no record use the owner's
 * current one, so they need SetDataSet first. Labels given by id and lists bound to a master are
 * resolved on first request. GetMasterString turns a stored key into the master's display text,
 * and SetByMasterValue goes the other way.
 */
#include "tabulon/field.h"

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/dataset.h"
#include "tabulon/variant.h"

KV_IMPLEMENT_DYNCREATE(CICField, CObject)

CICField::CICField() = default;

CICField::CICField(eICFieldType type)
    : m_eFieldType(type)
{
}

CICField::CICField(CICDataSet* owner, const QString& name, eICFieldType type)
    : m_eFieldType(type)
{
    SetDataSet(owner);
    SetFieldName(name);
}

CICField::CICField(const QString& name, eICFieldType type)
    : m_eFieldType(type)
{
    SetFieldName(name);
}

// Copies the owner and its record slot too, which CopyData leaves alone, so the copy works on the
// same current record.
CICField::CICField(const CICField& other) = default;

CICField::~CICField() = default;

void CICField::Serialize(CArchive&)
{
}

void CICField::CopyData(CICField* source)
{
    m_strFieldName = source->m_strFieldName;
    m_eFieldType = source->m_eFieldType;
    m_bReadOnly = source->m_bReadOnly;
    m_eFieldKind = source->m_eFieldKind;
    m_nFormat = source->m_nFormat;
    m_bVisible = source->m_bVisible;
    m_nSize = source->m_nSize;
    m_nDataOffset = source->m_nDataOffset;
    m_nFieldNo = source->m_nFieldNo;
    m_nDisplayWidth = source->m_nDisplayWidth;
    m_nDisplayCharAmount = source->m_nDisplayCharAmount;
    m_strDisplayLabel = source->m_strDisplayLabel;
    m_nLabelId = source->m_nLabelId;
    m_strEditMask = source->m_strEditMask;
    // The list, its stale flag and the master pointers travel together, so a copy made before the
    // list was read fills its own on first request.
    m_arLookupList = source->m_arLookupList;
    m_bLookupListStale = source->m_bLookupListStale;
    m_pMasterDataSet = source->m_pMasterDataSet;
    m_pMasterKeyField = source->m_pMasterKeyField;
    m_pMasterDisplayField = source->m_pMasterDisplayField;
}

QString CICField::GetMasterString(BYTE* record)
{
    if (m_pMasterDataSet == nullptr || m_pMasterKeyField == nullptr || m_pMasterDisplayField == nullptr)
        return QString();
    BYTE* rec = Rec(record);
    if (GetIsNull(rec))
        return QString();
    BYTE* master = m_pMasterDataSet->FindRecByFieldValue(m_pMasterKeyField, this, rec);
    if (master == nullptr)
        return m_strMasterBadValue;
    return m_pMasterDisplayField->GetAsString(master);
}

void CICField::SetAsBoolean(int)
{
}

int CICField::GetAsBoolean(BYTE*) const
{
    return 0;
}

void CICField::SetAsDouble(double)
{
}

double CICField::GetAsDouble(BYTE*) const
{
    return 0;
}

void CICField::SetAsInteger(int)
{
}

int CICField::GetAsInteger(BYTE*) const
{
    return 0;
}

void CICField::SetAsString(const QString&)
{
}

QString CICField::GetAsString(BYTE*) const
{
    return QString();
}

QStringView CICField::GetTextView(BYTE* record, QString& spare) const
{
    spare = GetAsString(record);
    return spare;
}

void CICField::SetAsPointer(void*)
{
}

void* CICField::GetAsPointer(BYTE*) const
{
    return nullptr;
}

void CICField::SetAsVariant(const CICVariant*)
{
}

void CICField::GetAsVariant(CICVariant*, BYTE*) const
{
}

int CICField::IsEqualTo(const CICVariant*) const
{
    return 0;
}

int CICField::Compare(BYTE*, BYTE*, CICField*) const
{
    return 0;
}

void CICField::DuplicatePData(BYTE*)
{
}

int CICField::GetDataSize() const
{
    return 0;
}

void CICField::Clear()
{
    BYTE* rec = CurRec();
    SetPresent(rec, false);
    FreePointer(rec);
}

void CICField::FreePointer(BYTE*)
{
}

void CICField::PrefetchPointer(BYTE*) const
{
}

void CICField::SetSize(int)
{
}

int CICField::GetArchiveSize(int) const
{
    return GetDataSize();
}

int CICField::GetLeastArchiveBytes() const
{
    return 0;
}

void CICField::ThrowNoRecord()
{
    throw CInvalidArgException();
}

void CICField::SetDataSet(CICDataSet* dataSet)
{
    // Keeps the address of the owner's slot, not the record itself, so a later change of current
    // record is seen without another call here. A null owner detaches the field, and CurrentRecord
    // then throws.
    m_pDataSet = dataSet;
    m_ppCurrentRecord = dataSet != nullptr ? dataSet->GetCurRecordSlot() : nullptr;
}

int CICField::GetIsUnicodeRecord(BYTE* record) const
{
    return (*GetInfoPtr(record) & FIELD_UNICODE) ? 1 : 0;
}

void CICField::SetNotNull()
{
    SetPresent(CurRec(), true);
}

void CICField::SetUnicode(int unicode)
{
    BYTE* info = GetInfoPtr(nullptr);
    if (unicode)
        *info |= FIELD_UNICODE;
    else
        *info &= BYTE(~FIELD_UNICODE);
}

void CICField::RepaintOwner()
{
    if (m_pDataSet != nullptr)
        m_pDataSet->UpdateControls();
}

void CICField::SetFieldName(const QString& name)
{
    m_strFieldName = name;
    // A pending label id is looked up first so that the empty test below sees the real text. The
    // name fills only an empty label: a field created as PRICE is labelled PRICE, and renaming it
    // to COST leaves that label.
    if (m_nLabelId != 0)
        ResolveLabel();
    if (m_strDisplayLabel.isEmpty())
        m_strDisplayLabel = name;
}

void CICField::SetDisplayLabel(const QString& label)
{
    // Dropping the id keeps a pending lookup from replacing this text later.
    m_nLabelId = 0;
    m_strDisplayLabel = label;
    RepaintOwner();
}

void CICField::SetDisplayLabel(unsigned stringId)
{
    m_strDisplayLabel.clear();
    m_nLabelId = stringId;
    RepaintOwner();
}

void CICField::ResolveLabel() const
{
    m_strDisplayLabel = kv::LoadStr(m_nLabelId);
    // Zero marks the id as done, so the string is loaded once even if it came back empty.
    m_nLabelId = 0;
}

void CICField::SetDisplayWidth(int width, int redraw)
{
    m_nDisplayWidth = width;
    if (redraw)
        RepaintOwner();
}

void CICField::SetDisplayCharAmount(int amount)
{
    m_nDisplayCharAmount = amount;
}

void CICField::SetEditMask(const QString& mask)
{
    m_strEditMask = mask;
    RepaintOwner();
}

void CICField::SetReadOnly(int readOnly)
{
    m_bReadOnly = readOnly;
    RepaintOwner();
}

void CICField::SetVisible(int visible)
{
    m_bVisible = visible;
    RepaintOwner();
}

void CICField::SetFormat(unsigned format)
{
    m_nFormat = format;
    RepaintOwner();
}

void CICField::SetFieldKind(eICFieldKind kind)
{
    m_eFieldKind = kind;
    if (kind == fkCalculated)
        m_bReadOnly = 1;
}

void CICField::SetLookupList(const QStringList& list)
{
    m_arLookupList = list;
    // An explicit list wins over a bound master until SetMasterData or UpdateMasterData is called
    // again.
    m_bLookupListStale = false;
}

const QStringList& CICField::GetLookupList() const
{
    if (m_bLookupListStale)
        const_cast<CICField*>(this)->UpdateMasterData();
    return m_arLookupList;
}

// Binding is cheap: a table made with a catalogue of hundreds of rows
// lists them only when an editor asks.
void CICField::SetMasterData(CICDataSet* master, CICField* keyField, CICField* displayField)
{
    m_pMasterDataSet = master;
    m_pMasterKeyField = keyField;
    m_pMasterDisplayField = displayField;
    // The list needs no key field, though GetMasterString and SetByMasterValue do. Unbinding
    // leaves the old list in place.
    m_bLookupListStale = master != nullptr && displayField != nullptr;
}

void CICField::UpdateMasterData()
{
    m_bLookupListStale = false;
    if (m_pMasterDataSet == nullptr || m_pMasterDisplayField == nullptr)
        return;
    m_arLookupList.clear();
    const int shown = m_pMasterDataSet->GetNumShowRecords();
    for (int i = 0; i < shown; ++i) {
        // The index counts shown rows, so it is mapped to the real record number before the
        // pointer is fetched. Null display values are skipped: rows A, null, B give the list A, B,
        // so a list position is not a row number.
        BYTE* record = m_pMasterDataSet->GetRecordPtr(m_pMasterDataSet->GetRecordRealNumber(i));
        if (!m_pMasterDisplayField->GetIsNull(record))
            m_arLookupList.append(m_pMasterDisplayField->GetAsString(record));
    }
}

void CICField::SetByMasterValue(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    if (m_pMasterDataSet == nullptr || m_pMasterKeyField == nullptr || m_pMasterDisplayField == nullptr)
        throw CInvalidArgException();
    CICVariant display;
    display.SetTextRef(text);
    // A text missing from the master is reported to the user and then thrown, before this field's
    // value is touched.
    if (!m_pMasterDataSet->LocateByFieldValue(m_pMasterDisplayField, &display, 0)) {
        kv::MessageBox(QStringLiteral("Master display string not found!"), kv::MsgOk);
        throw CUserException();
    }
    CICVariant key;
    // A null record means the current one of the key field's own data set, so the locate above
    // must come first. The key is then stored in this field's current record.
    m_pMasterKeyField->GetAsVariant(&key, nullptr);
    SetAsVariant(&key);
}
