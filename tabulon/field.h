#pragma once
// A column of a data set: where its bytes lie inside a record, whether a
// value is present, conversions to and from numbers, texts and variants,
// comparison, and copying and freeing of the memory a value owns. Setters,
// IsEqualTo and Clear act on the owning data set's current record; getters
// take a record pointer, null meaning the current record.

#include "platform/cobject.h"
#include "tabulon/tabulondefs.h"

#include <QString>
#include <QStringList>

class CICDataSet;
class CICVariant;

class CICField : public CObject
{
    KV_DECLARE_DYNCREATE(CICField)
public:
    static constexpr int m_nInfoSize = 1;   // bytes of an info byte

    CICField();
    explicit CICField(eICFieldType type);
    CICField(CICDataSet* owner, const QString& name, eICFieldType type);
    CICField(const QString& name, eICFieldType type);
    CICField(const CICField& other);
    ~CICField() override;
    CICField& operator=(const CICField&) = delete;

    // Archives the current record's value (the data set's archive form).
    void Serialize(CArchive& ar) override;

    // The description of another field (not the owner, the bad-value text
    // or the cut-row flag).
    virtual void CopyData(CICField* source);
    virtual QString GetMasterString(BYTE* record);
    virtual void SetAsBoolean(int value);
    virtual int GetAsBoolean(BYTE* record) const;
    virtual void SetAsDouble(double value);
    virtual double GetAsDouble(BYTE* record) const;
    virtual void SetAsInteger(int value);
    virtual int GetAsInteger(BYTE* record) const;
    virtual void SetAsString(const QString& value);
    virtual QString GetAsString(BYTE* record) const;
    // The text GetAsString gives, without a copy where the record holds it
    // as it stands; otherwise it is put in spare.
    virtual QStringView GetTextView(BYTE* record, QString& spare) const;
    virtual void SetAsPointer(void* pointer);
    virtual void* GetAsPointer(BYTE* record) const;
    virtual void SetAsVariant(const CICVariant* value);
    virtual void GetAsVariant(CICVariant* value, BYTE* record) const;
    virtual int IsEqualTo(const CICVariant* value) const;
    // This field's value in a against the value in b read through other
    // (this field when null): negative, 0 or positive.
    virtual int Compare(BYTE* a, BYTE* b, CICField* other) const;
    // Makes the record buffer own a deep copy of the current record's value.
    virtual void DuplicatePData(BYTE* buffer);
    virtual int GetDataSize() const;
    virtual void Clear();
    // Frees the value the record owns and nulls its pointer. A kind that
    // overrides it says so in OwnsValues: only those are asked to free.
    virtual void FreePointer(BYTE* record);
    // Asks the cache for what FreePointer will touch, a few records ahead
    // of a loop that frees many.
    virtual void PrefetchPointer(BYTE* record) const;
    virtual bool OwnsValues() const { return false; }
    // The record's bytes were just copied from another record's: the record
    // gets a copy of what the value points to, the other keeps its own. On
    // a failure the record holds no value of the other's.
    virtual void OwnCopiedValue(BYTE* /*record*/) {}
    virtual void SetSize(int size);

    // Size written into an archive's field descriptor: pointer-holding kinds
    // keep their 32-bit numbers whatever the in-memory size.
    virtual int GetArchiveSize(int unicode) const;
    // The fewest bytes the archive form of one value can take, for checking
    // a stored record count before the records are made.
    virtual int GetLeastArchiveBytes() const;

    // Inline: asked for every value of every record.
    BYTE* GetPData(BYTE* record) const { return Rec(record) + m_nDataOffset + m_nInfoSize; }
    BYTE* GetInfoPtr(BYTE* record) const { return Rec(record) + m_nDataOffset; }
    int GetIsNull(BYTE* record) const { return (*GetInfoPtr(record) & FIELD_NOT_NULL) ? 0 : 1; }
    int GetIsUnicodeRecord(BYTE* record) const;
    void SetNotNull();
    void SetUnicode(int unicode);

    void SetFieldName(const QString& name);
    const QString& GetFieldName() const { return m_strFieldName; }
    void SetDisplayLabel(const QString& label);
    void SetDisplayLabel(unsigned stringId);
    const QString& GetDisplayLabel() const
    {
        if (m_nLabelId != 0)
            ResolveLabel();
        return m_strDisplayLabel;
    }
    void SetDisplayWidth(int width, int redraw = 1);
    int GetDisplayWidth() const { return m_nDisplayWidth; }
    void SetDisplayCharAmount(int amount);
    int GetDisplayCharAmount() const { return m_nDisplayCharAmount; }
    void SetEditMask(const QString& mask);
    const QString& GetEditMask() const { return m_strEditMask; }
    void SetReadOnly(int readOnly);
    int GetReadOnly() const { return m_bReadOnly; }
    void SetVisible(int visible);
    int GetVisible() const { return m_bVisible; }
    void SetFormat(unsigned format);
    unsigned GetFormat() const { return m_nFormat; }
    void SetFieldKind(eICFieldKind kind);
    eICFieldKind GetFieldKind() const { return m_eFieldKind; }
    eICFieldType GetFieldType() const { return m_eFieldType; }
    int IsSerializable() const { return m_eFieldKind == fkData; }
    int GetSize() const { return m_nSize; }
    int GetDataOffset() const { return m_nDataOffset; }
    void SetDataOffset(int offset) { m_nDataOffset = offset; }
    int GetFieldNo() const { return m_nFieldNo; }
    void SetFieldNo(int no) { m_nFieldNo = no; }
    CICDataSet* GetDataSet() const { return m_pDataSet; }
    void SetDataSet(CICDataSet* dataSet);

    void SetLookupList(const QStringList& list);
    // A master's list is read from it when first asked for.
    const QStringList& GetLookupList() const;
    void SetNeedMasterListUpdate(int need) { m_bNeedMasterListUpdate = need; }
    int GetNeedMasterListUpdate() const { return m_bNeedMasterListUpdate; }
    void SetChangeColorOnCuttedRow(int change) { m_bChangeColorOnCuttedRow = change; }
    int IsChangeColorOnCuttedRow() const { return m_bChangeColorOnCuttedRow; }

    // Lookup fields: the stored value is a key into a master data set whose
    // display field is shown and accepted instead.
    void SetMasterData(CICDataSet* master, CICField* keyField, CICField* displayField);
    void UpdateMasterData();
    void SetByMasterValue(const QString& text);
    void SetMasterBadValue(const QString& text) { m_strMasterBadValue = text; }
    const QString& GetMasterBadValue() const { return m_strMasterBadValue; }
    int HaveMaster() const { return m_pMasterDataSet != nullptr; }
    CICDataSet* GetMasterDataSet() const { return m_pMasterDataSet; }
    CICField* GetMasterKeyField() const { return m_pMasterKeyField; }
    CICField* GetMasterDisplayField() const { return m_pMasterDisplayField; }

protected:
    // The record, or the current one for null; a missing record is a caller
    // error reported as an invalid argument.
    BYTE* Rec(BYTE* record) const { return record != nullptr ? record : CurrentRecord(); }
    BYTE* CurRec() const { return CurrentRecord(); }
    BYTE* CurrentRecord() const
    {
        BYTE* current = m_ppCurrentRecord != nullptr ? *m_ppCurrentRecord : nullptr;
        if (current == nullptr)
            ThrowNoRecord();
        return current;
    }
    [[noreturn]] static void ThrowNoRecord();
    void SetPresent(BYTE* record, bool present)
    {
        BYTE* info = GetInfoPtr(record);
        *info = present ? BYTE(*info | FIELD_NOT_NULL) : BYTE(*info & ~FIELD_NOT_NULL);
    }
    void RepaintOwner();

    CICDataSet* m_pDataSet = nullptr;
    // The owner's current record as it keeps it: read on every set and get
    // without a call into the data set.
    BYTE* const* m_ppCurrentRecord = nullptr;
    QString m_strFieldName;
    eICFieldType m_eFieldType = ftUnknown;
    int m_bReadOnly = 0;
    eICFieldKind m_eFieldKind = fkData;
    unsigned m_nFormat = 0;
    int m_bVisible = 1;
    int m_nSize = 0;
    int m_nDataOffset = 0;
    int m_nFieldNo = 0;
    int m_nDisplayWidth = 0;
    int m_nDisplayCharAmount = 0;
    // A label given by its string id is looked up when first shown: most
    // tables are made, read and thrown away without a window.
    void ResolveLabel() const;
    mutable QString m_strDisplayLabel;
    mutable unsigned m_nLabelId = 0;
    QString m_strEditMask;
    mutable QStringList m_arLookupList;
    mutable bool m_bLookupListStale = false;
    int m_bNeedMasterListUpdate = 0;
    CICDataSet* m_pMasterDataSet = nullptr;
    CICField* m_pMasterKeyField = nullptr;
    CICField* m_pMasterDisplayField = nullptr;
    QString m_strMasterBadValue;
    int m_bChangeColorOnCuttedRow = 0;
};
