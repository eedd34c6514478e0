/*
 * Sets up the columns of the size-sign table and writes its rows in two ways. SetTexts and
 * SetNumbers move to the row, edit and post, while RecreateWithTexts and the Put methods write
 * into the records directly and then notify the bound windows themselves. Columns are reached by
 * position, so the order in which the constructor adds them must match the Fields enumeration.
 */
#include "model/sizesign.h"

#include "platform/exceptions.h"
#include "settings/tablecolumns.h"
#include "tabulon/dataindex.h"
#include "tabulon/field.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldvarchar.h"

#include <bit>
#include <cstdint>

KV_IMPLEMENT_DYNCREATE(CICSizeSign, CICDataSet)

namespace {

enum : unsigned {
    IDS_SIZESIGN_DEFINITION = 3041,
    IDS_SIZESIGN_VALUE = 3044,
    IDS_SIZESIGN_DELTA1 = 3051,
    IDS_SIZESIGN_DELTA2 = 3052,
    IDS_SIZESIGN_DELTA3 = 3053,
    IDS_SIZESIGN_NAME = 4771,
};

} // namespace

CICSizeSign::CICSizeSign()
    : CICSizeSign(kInitialCount)
{
}

CICSizeSign::CICSizeSign(int count)
{
    kv::AddRowNumberColumn(*this, 3);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("SizeSignName")), IDS_SIZESIGN_NAME, 340);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("SizeSignDef")), IDS_SIZESIGN_DEFINITION, 80);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("SizeSignValue")), IDS_SIZESIGN_VALUE, 60);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("SizeSignDelta1")), IDS_SIZESIGN_DELTA1, 60);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("SizeSignDelta2")), IDS_SIZESIGN_DELTA2, 60);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("SizeSignDelta3")), IDS_SIZESIGN_DELTA3, 60);
    // The calculated value is a hidden column of the calculated kind, and PutCalcValue fills it.
    // It is added last, to match fldCalcValue.
    CICField* calc = kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("SizeSignCalcValue")), 0);
    calc->SetFieldKind(fkCalculated);
    calc->SetVisible(0);
    CreateData(count);
    DisableRollback();
}

QString CICSizeSign::GetName(int row) const
{
    return GetField(fldName)->GetAsString(GetRecordPtr(row));
}

QString CICSizeSign::GetDef(int row) const
{
    return GetField(fldDef)->GetAsString(GetRecordPtr(row));
}

// A missing text and one that starts with the terminator both count as empty. No QString is built
// for the test.
bool CICSizeSign::HasText(int row, int field) const
{
    // Looked at in place: asked for every record on every trio.
    const auto* text = static_cast<const char16_t*>(GetField(field)->GetAsPointer(GetRecordPtr(row)));
    return text != nullptr && *text != 0;
}

bool CICSizeSign::IsDefined(int row) const
{
    return HasText(row, fldName) || HasText(row, fldDef);
}

bool CICSizeSign::IsDesignated(int row) const
{
    return HasText(row, fldDef);
}

double CICSizeSign::GetDouble(int row, int field) const
{
    return GetField(field)->GetAsDouble(GetRecordPtr(row));
}

void CICSizeSign::Recreate(int count)
{
    if (count < 0)
        throw CInvalidArgException();
    // Undo is switched off while the records are replaced, so the change is not recorded. It is
    // switched on again only if it was on before.
    const int recording = IsRollbackEnabled();
    DisableRollback();
    RecreateData(count);
    if (recording)
        EnableRollback(0);
}

void CICSizeSign::SetTexts(int row, const QString& name, const QString& def)
{
    GetRecordPtr(row);
    // The field setters work on the current record, so the row has to be made current first. It
    // stays current after the post.
    GotoRecord(row);
    Edit();
    GetField(fldName)->SetAsString(name);
    GetField(fldDef)->SetAsString(def);
    Post();
}

// The caller must supply 2 * count texts; row 3, for example, reads entries 6 and 7. Unlike
// Recreate, this leaves undo off afterwards.
void CICSizeSign::RecreateWithTexts(int count, const QStringView* texts)
{
    if (count < 0)
        throw CInvalidArgException();
    DisableRollback();
    CreateData(count);
    // The casts rely on the constructor having made both columns as CICFieldVarChar.
    auto* name = static_cast<CICFieldVarChar*>(GetField(fldName));
    auto* def = static_cast<CICFieldVarChar*>(GetField(fldDef));
    for (int r = 0; r < count; ++r) {
        BYTE* record = m_arRecords[size_t(r)];
        name->PutText(record, texts[2 * r]);
        def->PutText(record, texts[2 * r + 1]);
    }
    // The texts were written without a post, so an existing index is brought up to date here,
    // before the windows are told to redraw.
    if (m_pIndex)
        m_pIndex->RefreshData();
    FullUpdateControls();
}

void CICSizeSign::SetNumbers(int row, double value, double delta1, double delta2, double delta3)
{
    GetRecordPtr(row);
    GotoRecord(row);
    Edit();
    GetField(fldValue)->SetAsDouble(value);
    GetField(fldDelta1)->SetAsDouble(delta1);
    GetField(fldDelta2)->SetAsDouble(delta2);
    GetField(fldDelta3)->SetAsDouble(delta3);
    Post();
}

// Writes count values into the given fields of one row and skips those that already stand, so a
// recalculation that changes nothing neither marks the table modified nor sends a message.
void CICSizeSign::PutDoubles(int row, const int* fields, const double* values, int count)
{
    BYTE* record = GetRecordPtr(row);
    bool changed = false;
    const int current = m_nCurRecord;
    for (int i = 0; i < count; ++i) {
        CICField* field = GetField(fields[i]);
        // A null field is written even when the new value is 0. Comparing bits makes an identical
        // NaN count as unchanged, which == would not, and treats 0.0 and -0.0 as different.
        if (!field->GetIsNull(record)
            && std::bit_cast<uint64_t>(field->GetAsDouble(record)) == std::bit_cast<uint64_t>(values[i]))
            continue;
        // The setters act on the current record: made current without hooks.
        m_nCurRecord = row;
        field->SetAsDouble(values[i]);
        // The previous current record is back in place before the windows are notified, so to them
        // the cursor has not moved.
        m_nCurRecord = current;
        changed = true;
    }
    if (!changed)
        return;
    // One message covers the row, however many of its fields changed.
    SetModified();
    SendMessageToControls(WM_DATASET_UPDATEROW, row, 1);
}

void CICSizeSign::PutNumbers(int row, double value, double delta1, double delta2, double delta3)
{
    // Fields and values are paired by position, so both arrays must keep the same order.
    static constexpr int kFields[] = {fldValue, fldDelta1, fldDelta2, fldDelta3};
    const double values[] = {value, delta1, delta2, delta3};
    PutDoubles(row, kFields, values, 4);
}

void CICSizeSign::PutCalcValue(int row, double value)
{
    static constexpr int kFields[] = {fldCalcValue};
    PutDoubles(row, kFields, &value, 1);
}
