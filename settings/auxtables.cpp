/*
 * Builds the columns of small grid tables and moves data between their rows and other objects:
 * line styles, the value arrays of a measurement report, and text files. Where a class has a
 * Column enum, its columns are added in that order, and the methods reach the fields by those
 * positions. CreateFields ends with an empty record store in browse state, so it has to run before
 * rows are added or read. A row is written by Append, then the field values, then Post.
 */
#include "settings/auxtables.h"

#include "geometry/exception.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "settings/doublevaluesarray.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/fielddouble.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/fieldvarchar.h"

#include <QFile>

KV_IMPLEMENT_DYNAMIC(CICDataSetAllVars, CICDataSet)
KV_IMPLEMENT_SERIAL(CICDataSetCommon, CICDataSet, 1)

namespace {

enum : unsigned {
    IDS_CLASS = 2065,
    IDS_DEFINITION = 3041,
    IDS_FORMULA = 3043,
    IDS_VALUE = 3044,
    IDS_EXPLANATION = 3056,
    IDS_PIECE_NAME = 4771,
    IDS_COUNT = 4772,
    IDS_COUNT_MIRRORED = 4773,
    IDS_RAP_X = 4774,
    IDS_RAP_Y = 4775,
    IDS_RAP_ZX = 4776,
    IDS_RAP_ZY = 4777,
    IDS_RAP_ALIGNMENT = 4778,
    IDS_STYLE_NUMBER = 4779,
    IDS_STYLE_PATTERN = 4780,
};

// The longest piece of a line read at once; the rest of a longer line
// comes as the next piece.
constexpr qsizetype kMaxLinePiece = 998;

// Null when the record holds no object or one of another type. The field hands out an untyped
// pointer, so it is first cast to the common base, from which dynamic_cast can check the real
// type.
CICDataObjectDoubleValuesArray* ArrayOf(CICDataSet& report, BYTE* record)
{
    return dynamic_cast<CICDataObjectDoubleValuesArray*>(
        static_cast<CICDataObject*>(report.GetField(CICDataSetForMeasureRealValues::repRealValues)->GetAsPointer(record)));
}

CICDataObjectDoubleValuesArray* ValuesOf(CICDataSet& report, BYTE* record)
{
    CICDataObjectDoubleValuesArray* values = ArrayOf(report, record);
    if (values == nullptr)
        throw CInvalidArgException();
    return values;
}

// Every report record has element index in its array; with withoutArrays,
// every record that has an array.
void CheckReportIndex(CICDataSet& report, int index, bool withoutArrays)
{
    const int count = report.GetNumRecords();
    // GetAt is called for its range check alone; the value is dropped. Without withoutArrays,
    // ValuesOf also throws for a record that has no array.
    for (int row = 0; row < count; ++row)
        if (!withoutArrays || ArrayOf(report, report.GetRecordPtr(row)) != nullptr)
            ValuesOf(report, report.GetRecordPtr(row))->GetAt(index);
}

QString TextOf(const CICField* field, BYTE* record)
{
    return field->GetIsNull(record) ? QString() : field->GetAsString(record);
}

} // namespace

// ------------------------------------------------------------ all variables

void CICDataSetAllVars::CreateFields()
{
    // The row-number column takes position 0, so the columns after it match the enum from 1 on. A
    // column put in between would shift each later GetField by position.
    kv::AddRowNumberColumn(*this, 4);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("FormulaName")), IDS_EXPLANATION, 200, true);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("FormulaDef")), IDS_DEFINITION, 100, true);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("FormulaFormula")), IDS_FORMULA, 0, true);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("FormulaValue")), IDS_VALUE, 120, true);
    CreateData(0);
    SetStateBrowse();
}

int CICDataSetAllVars::CanSortByClickFixRowInDbGrid()
{
    // Without a settings object of this type the answer is 0, and sorting by click stays off.
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    return params != nullptr ? params->GetSortByClick() : 0;
}

// ------------------------------------------------------- line-style table

void CICDataSetLineStyleDictionary::CreateFields()
{
    kv::AddRowNumberColumn(*this, 3);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("Kind")), IDS_STYLE_NUMBER);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Code")), IDS_STYLE_PATTERN);
    CreateData(0);
    SetStateBrowse();
}

void CICDataSetLineStyleDictionary::FillFromStyles(const std::vector<CICLineStyleNamed>& styles)
{
    // Rows are added after those already in the table; nothing is emptied here.
    for (const CICLineStyleNamed& style : styles) {
        Append();
        GetField(colKind)->SetAsInteger(style.GetId());
        QString pattern;
        // The scale 1.0 has to match the one GetCurrentStyle gives to ParsePattern, or a pattern
        // would change on its way through the table.
        style.FormatPattern(1.0, 0, pattern);
        GetField(colCode)->SetAsString(pattern);
        Post();
    }
}

void CICDataSetLineStyleDictionary::StoreToStyles(std::vector<CICLineStyleNamed>& styles)
{
    styles.clear();
    const int count = GetNumRecords();
    for (int row = 0; row < count; ++row) {
        // GetCurrentStyle reads the current record, so the table has to move along. The last row
        // is current afterwards, not the one that was before.
        GotoRecord(row);
        CICLineStyleNamed style;
        GetCurrentStyle(style);
        styles.push_back(style);
    }
}

void CICDataSetLineStyleDictionary::GetCurrentStyle(CICLineStyleNamed& style)
{
    BYTE* record = GetCurRecordPtr();
    const CICField* kind = GetField(colKind);
    // An empty number reads as 0. The id has 16 bits, so only numbers from 0 to 65535 come through
    // unchanged.
    style.SetId(uint16_t(kind->GetIsNull(record) ? 0 : kind->GetAsInteger(record)));
    style.ParsePattern(TextOf(GetField(colCode), record), 1.0);
}

void CICDataSetLineStyleDictionary::CheckRecords()
{
    const int remembered = GetCurRecord();
    // The row advances only when a record is kept, because Delete moves the next record into the
    // same place. If row 1 of rows 0 to 2 has no number, the old row 2 becomes row 1 and is looked
    // at next. The count is read anew on each turn for the same reason.
    for (int row = 0; row < GetNumRecords();) {
        if (TextOf(GetField(colKind), GetRecordPtr(row)).isEmpty()) {
            GotoRecord(row);
            Delete();
        } else {
            ++row;
        }
    }
    // This pass waits until the deletions are done, so the position in the message is the one the
    // user sees. If the second row was dropped and the old third has no pattern, the message names
    // row 2.
    const int count = GetNumRecords();
    for (int row = 0; row < count; ++row)
        if (TextOf(GetField(colCode), GetRecordPtr(row)).isEmpty())
            throw CICException(IDS_NO_LINE_STYLE_NUMBER, row + 1);
    // The remembered row may lie past the end of the shortened table: 4 remembered with 3 rows
    // left makes row 2 current.
    if (count > 0)
        GotoRecord(qMin(remembered, count - 1));
}

// ----------------------------------------------------- measurement values

void CICDataSetForMeasureRealValues::CreateFields()
{
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("MeasureName")), IDS_EXPLANATION, 0, true);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("MeasureDef")), IDS_DEFINITION, 100, true);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("MeasureValue")), IDS_VALUE, 70);
    CreateData(0);
    SetStateBrowse();
    DisableRollback();
}

int CICDataSetForMeasureRealValues::CanEditRecord(int)
{
    return 1;
}

int CICDataSetForMeasureRealValues::CanDeleteRecord(int)
{
    // StoreToReport pairs this table with the report by row position alone, so a deleted or added
    // row would send values to the wrong records. This is why deleting, inserting and appending
    // are refused.
    return 0;
}

int CICDataSetForMeasureRealValues::CanInsertRecord(int)
{
    return 0;
}

int CICDataSetForMeasureRealValues::CanAppendRecord()
{
    return 0;
}

int CICDataSetForMeasureRealValues::FillFromReport(CICDataSet& report, int index, bool withoutArrays)
{
    CheckReportIndex(report, index, withoutArrays);
    // The table starts from no rows, so that row n here stands for row n of the report.
    RecreateData(0);
    const CICField* name = report.GetField(repMeasureName);
    const CICField* def = report.GetField(repMeasureDef);
    const int count = report.GetNumRecords();
    for (int row = 0; row < count; ++row) {
        BYTE* record = report.GetRecordPtr(row);
        Append();
        GetField(colMeasureName)->SetAsString(TextOf(name, record));
        GetField(colMeasureDef)->SetAsString(TextOf(def, record));
        // A record without an array gets this far only with withoutArrays, as the check above
        // throws otherwise. Its value field stays null, which StoreToReport later takes as nothing
        // to write.
        if (const CICDataObjectDoubleValuesArray* values = ArrayOf(report, record))
            GetField(colMeasureValue)->SetAsDouble(values->GetAt(index));
        Post();
    }
    return GetNumRecords();
}

int CICDataSetForMeasureRealValues::StoreToReport(CICDataSet& report, int index, bool withoutArrays)
{
    const int count = report.GetNumRecords();
    if (count != GetNumRecords())
        throw CInvalidArgException();
    const CICField* value = GetField(colMeasureValue);
    // A report record without an array has no place for a value. It passes only if withoutArrays
    // is set and the value here is empty; a typed value stops the whole store before the first
    // write.
    for (int row = 0; row < count; ++row)
        if (ArrayOf(report, report.GetRecordPtr(row)) == nullptr && (!withoutArrays || !value->GetIsNull(GetRecordPtr(row))))
            throw CInvalidArgException();
    CheckReportIndex(report, index, withoutArrays);
    for (int row = 0; row < count; ++row) {
        BYTE* own = GetRecordPtr(row);
        // An emptied value is written as 0.0 when the record has an array, so a later fill shows 0
        // rather than an empty cell.
        if (CICDataObjectDoubleValuesArray* values = ArrayOf(report, report.GetRecordPtr(row)))
            values->SetAt(index, value->GetIsNull(own) ? 0.0 : value->GetAsDouble(own));
    }
    return count;
}

// ------------------------------------------------- pattern-piece properties

void CICDataSetMasterSetDetalInfo::CreateFields()
{
    kv::AddRowNumberColumn(*this, 3);
    // The caption id is 0 because the label is set as text on the next line. The column is hidden
    // but keeps its position, on which the enum's later members depend.
    CICField* number = kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("Number")), 0, 30);
    number->SetDisplayLabel(QStringLiteral("N"));
    number->SetVisible(0);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Name")), IDS_PIECE_NAME, 0, true);
    kv::AddTableColumn(*this, new CICFieldVarChar(QStringLiteral("Class")), IDS_CLASS, 70);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("Count")), IDS_COUNT, 140);
    kv::AddTableColumn(*this, new CICFieldInt(QStringLiteral("CountZ")), IDS_COUNT_MIRRORED, 140);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("RapX")), IDS_RAP_X, 50);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("RapY")), IDS_RAP_Y, 50);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("RapZX")), IDS_RAP_ZX, 50);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("RapZY")), IDS_RAP_ZY, 50);
    kv::AddTableColumn(*this, new CICFieldDouble(QStringLiteral("RapAlignment")), IDS_RAP_ALIGNMENT, 50);
    CreateData(0);
    SetStateBrowse();
    DisableRollback();
}

int CICDataSetMasterSetDetalInfo::CanDeleteRecord(int)
{
    // Deleting, inserting and appending are refused, while editing is not overridden and stays as
    // the base class decides.
    return 0;
}

int CICDataSetMasterSetDetalInfo::CanInsertRecord(int)
{
    return 0;
}

int CICDataSetMasterSetDetalInfo::CanAppendRecord()
{
    return 0;
}

// ------------------------------------------------------------ list of texts

CICDataSetOneString::CICDataSetOneString()
{
    // In a constructor a virtual call reaches this class's version, so an override in a derived
    // class does not run here.
    CreateFields();
}

void CICDataSetOneString::CreateFields()
{
    // SetColumnText changes only the member; the new text reaches the column when CreateFields
    // runs again. The old column has to go first, or a second one would be added beside it.
    if (GetNumFields() > 0)
        FreeAllData();   // fields, records, filters and bound windows
    CICField* field = AddField(new CICFieldVarChar(m_strColumnText));
    field->SetDisplayLabel(m_strColumnText);
    CreateData(0);
    SetStateBrowse();
    DisableRollback();
}

void CICDataSetOneString::LoadFromTextFile(const QString& path)
{
    // Emptied before the file is opened, so rows of an earlier file do not outlive a failed load.
    RecreateData(0);
    DisableRollback();
    QFile file(kv::LocalPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The piece includes its line break, which trimmed() removes later together with a
        // carriage return before it.
        end = end < 0 ? bytes.size() : end + 1;
        // A line of 1500 bytes, break included, becomes pieces of 998 and 502 bytes. Cutting at a
        // byte is harmless because each character of the code page takes one byte.
        end = qMin(end, start + kMaxLinePiece);
        QString text = kv::FromCp1251(bytes.mid(start, end - start));
        // Moved on before the test for empty text; otherwise the continue below would read the
        // same piece for ever.
        start = end;
        text = text.trimmed();
        if (text.isEmpty())
            continue;
        Append();
        GetField(0)->SetAsString(text);
        Post();
    }
}

// --------------------------------------------------------- text columns

void CICDataSetStringArray::CreateFields(int n, const QStringList& captions)
{
    if (GetNumFields() > 0)
        FreeAllData();   // fields, records, filters and bound windows
    for (int i = 0; i < n; ++i) {
        // Names count from 1 and positions from 0, so field 0 is named "1".
        CICField* field = AddField(new CICFieldVarChar(kv::Sprintf(QStringLiteral("%d"), i + 1)));
        if (i < captions.size())
            field->SetDisplayLabel(captions[i]);
    }
    CreateData(0);
    SetStateBrowse();
    DisableRollback();
}
