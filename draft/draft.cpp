/*
 * Keeps the objects of a pattern draft as records of a data set, each record owning its object
 * through the object column. Adding an object checks its name, appends or inserts a record, binds
 * the two together and posts. The hooks around a post stamp the algorithm line, save what undo
 * needs, update the record map and tell the views. Lookups by name move the current record, then
 * try a base draft and at last build a temporary segment. A record pointer is tested against the
 * rows before it is used, with a map of rows and tags to make that quick. Loading fills a separate
 * draft whose rows are moved over at the end.
 */
#include "draft/draft.h"

#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomplane.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurface.h"
#include "geometry/planarmath.h"
#include "platform/archive.h"
#include "platform/castcache.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/dataindex.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldrawdata.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/fieldvarchar.h"
#include "tabulon/variant.h"

#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>

KV_IMPLEMENT_SERIAL(CICDraft, CICDataSet, 1)

namespace {

// Null when the application's parameters are absent or of another type. The callers then fall back
// to an option value of 0, the built-in variables or no name check.
const CICParamsVuredaruzaz* Params()
{
    return dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
}

int Option1(uint32_t mask)
{
    const CICParamsVuredaruzaz* params = Params();
    return params != nullptr ? kv::opt::TestBit(params->m_dwOptions1, mask) : 0;
}

int Option2(uint32_t mask)
{
    const CICParamsVuredaruzaz* params = Params();
    return params != nullptr ? kv::opt::TestBit(params->m_dwOptions2, mask) : 0;
}

// Start values the loader puts back into rows 0..8 (row 7 keeps its value).
const double kStartValues[CICDraft::STANDARD_VARIABLE_COUNT] = {1e-9, 1.0, 1.0, 1.0, 1.0, 12.0, 300.0, 1.0, 15.0};

// Operators after which an edited piece names its row as the step back.
bool IsPieceChangingOperator(int id)
{
    switch (id) {
    case 1063: case 1077: case 1080: case 1082: case 1085: case 1142:
        return true;
    default:
        return false;
    }
}

// A lone "-" counts as no text: " - " gives an empty string, while "A-" stays as it is.
QString Trimmed(const QString& text)
{
    QString t = text.trimmed();
    return t == QStringLiteral("-") ? QString() : t;
}

} // namespace

// ---- creation ----

CICDraft::CICDraft() = default;

CICDraft::~CICDraft()
{
    // The temporary segments and the sheet references point back to this draft, so they go first,
    // while its members and rows still exist.
    ClearTemporaryObjects();
    m_arSheets.clear();
}

// The reference set is the draft itself, so a value in such a column is the pointer of another
// record of this same draft.
void CICDraft::AddRecordRefField(const QString& name, eICFieldKind kind)
{
    auto* field = new CICFieldRecordRef(this, name);
    field->SetFieldKind(kind);
    field->SetVisible(0);
    field->SetRefDataSet(this);
    AddField(field);
}

void CICDraft::AddTextField(const QString& name, unsigned label, int width, QString (CICDraft::*text)(BYTE*))
{
    auto* field = new CICFieldShowStr(this, name);
    field->SetDisplayLabel(label);
    field->SetDisplayWidth(width, 0);
    field->SetReadOnly(1);
    field->SetShowFunction(text);
    AddField(field);
}

// The order of the AddField calls fixes the column numbers, and the other methods reach columns by
// the COL_ constants, so a column added, moved or dropped here needs the same change there. The
// classes matter as well: ObjectField and RefField cast without a check. The data is created only
// after the last column is in place.
void CICDraft::CreateFields()
{
    auto* n = new CICFieldShowStr(this, QStringLiteral("N"));
    n->SetDisplayLabel(QStringLiteral("N"));
    n->SetDisplayCharAmount(4);
    n->SetReadOnly(1);
    n->m_pfnShowString = [](CICDataSet* set, BYTE* record) { return set->GetRowNum(record); };
    AddField(n);

    auto* name = new CICFieldVarChar(this, QStringLiteral("Name"));
    name->SetDisplayLabel(4771u);
    name->SetDisplayWidth(100, 0);
    name->SetReadOnly(1);
    AddField(name);

    auto* object = new CICFieldPClass(this, QStringLiteral("DraftObject"));
    object->SetVisible(0);
    object->SetFieldRuntimeClass(KV_RUNTIME_CLASS(CICDraftObject));
    AddField(object);

    auto* colour = new CICFieldRawData(this, QStringLiteral("Color"));
    colour->SetVisible(0);
    colour->SetSize(4);
    AddField(colour);

    AddRecordRefField(QStringLiteral("PSheet"), fkData);
    AddTextField(QStringLiteral("ShowType"), 3048u, 100, &CICDraft::GetTypeText);
    AddTextField(QStringLiteral("ShowInfo"), 3049u, 300, &CICDraft::GetInfoShowText);
    AddRecordRefField(QStringLiteral("Pparent"), fkShow);

    auto* nop = new CICFieldInt(this, QStringLiteral("Nop"));
    nop->SetFieldKind(fkShow);
    nop->SetVisible(0);
    AddField(nop);

    AddRecordRefField(QStringLiteral("PSurfaceRec"), fkShow);

    CreateData(0);
    SetStateBrowse();
    EnableRollback(0);
    CreateStringIndex(name);
}

std::vector<CICStandardVariable> CICDraft::GetInitVars()
{
    // Columns are taken by position: 0 comment, 1 name, 2 value. A null cell gives an empty text
    // or 0. A table with fewer than three columns or without rows falls through to the built-in
    // list, so the result has at least one variable.
    const CICParamsVuredaruzaz* params = Params();
    std::vector<CICStandardVariable> vars;
    if (params != nullptr && params->m_pInitVars && params->m_pInitVars->GetNumFields() >= 3) {
        CICDataSet* table = params->m_pInitVars.get();
        for (int row = 0; row < table->GetNumRecords(); ++row) {
            BYTE* record = table->GetRecordPtr(row);
            CICStandardVariable v;
            v.comment = table->GetField(0)->GetIsNull(record) ? QString() : table->GetField(0)->GetAsString(record);
            v.name = table->GetField(1)->GetIsNull(record) ? QString() : table->GetField(1)->GetAsString(record);
            v.value = table->GetField(2)->GetIsNull(record) ? 0.0 : table->GetField(2)->GetAsDouble(record);
            vars.push_back(v);
        }
        if (!vars.empty())
            return vars;
    }
    // Built once: every draft of every document starts with these.
    static const std::vector<CICStandardVariable> builtIn = {
        {QStringLiteral("$CalculatorStep"), QString(), kStartValues[0]},
        {QStringLiteral("$SplainParamStep"), QString(), kStartValues[1]},
        {QStringLiteral("$ArchStep"), QStringLiteral("Step in arch"), kStartValues[2]},
        {QStringLiteral("$SegmentStep"), QStringLiteral("Step in segment"), kStartValues[3]},
        {QStringLiteral("$DistanceStep"), QStringLiteral("Step in distance"), kStartValues[4]},
        {QStringLiteral("$NearDistance"), QStringLiteral("Near distance"), kStartValues[5]},
        {QStringLiteral("$SplainAddStep"), QStringLiteral("Step in splain"), kStartValues[6]},
        {QStringLiteral("$Denomination"), QStringLiteral("Denomination"), kStartValues[7]},
        {QStringLiteral("$SplainAngleDist"), QStringLiteral("Angle dist in splain"), kStartValues[8]},
    };
    static_assert(STANDARD_VARIABLE_COUNT == 9);
    return builtIn;
}

void CICDraft::AppendStandardVariables()
{
    // Rollback is off while the rows are added, so undo does not take the standard variables away.
    // The record count at the end becomes the serializable count, which
    // InsertDraftObjectAfterStandard later uses as the first row behind them.
    DisableRollback();
    // A reset drafted anew: only the records now present can still be
    // referred to.
    PruneRecordTags();
    for (const CICStandardVariable& v : GetInitVars())
        AddVariable(v.name, v.value, v.comment);
    SetNumSerializableRecords(GetNumRecords());
    EnableRollback(0);
}

void* CICDraft::GetOwnerDocument() const
{
    return m_pInterpreter != nullptr ? m_pInterpreter->GetOwnerDocument() : nullptr;
}

// ---- archive ----

void CICDraft::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CICDataSet::Serialize(ar);
        ar << m_nCurDraftVersion;
        const int version = m_pInterpreter != nullptr ? m_pInterpreter->GetDocumentVersion() : 23;
        if (version > 6)
            m_nameTemplet.Serialize(ar);
        return;
    }
    // A fresh draft, unknown to the views, reads the archive; this one
    // changes only when the whole archive was read.
    CICDraft loaded;
    // The columns must exist before the archive is read into them. If LoadInto throws, only this
    // local draft is lost and the rows of the current one stay as they were.
    loaded.CreateFields();
    loaded.m_bLoadUnicode = m_bLoadUnicode;
    loaded.LoadInto(ar, m_pInterpreter != nullptr ? m_pInterpreter->GetDocumentVersion() : 23);
    // The moved rows need columns to land in. CreateFields adds the whole set of columns at each
    // call, so it runs only for a draft that has none yet.
    if (GetNumFields() == 0)
        CreateFields();
    TakeRecordsFrom(loaded);
}

// Reads the rows, refuses objects that are not variables, tops the rows up to the full list of
// standard variables and puts the fixed start values back. Document versions below 7 carry neither
// the version word nor the name templet here, so reading either for them would shift the archive
// position.
void CICDraft::LoadInto(CArchive& ar, int version)
{
    DisableRollback();
    CICDataSet::Serialize(ar);
    // Every stored object must be a variable: the standard rows hold nothing else.
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDataObject* object = ObjectField()->GetObject(GetRecordPtr(row));
        if (object != nullptr && dynamic_cast<CICDraftVariable*>(object) == nullptr)
            throw CArchiveException(CArchiveException::badClass, ar.GetFileName());
    }
    // Rows absent from the archive are filled from the list by position, not by name: with 7 rows
    // read and 9 variables listed, rows 7 and 8 are appended with their listed values.
    const std::vector<CICStandardVariable> vars = GetInitVars();
    const int n = int(vars.size());
    for (int row = GetNumRecords(); row < n; ++row)
        AddVariable(vars[size_t(row)].name, vars[size_t(row)].value, vars[size_t(row)].comment);
    SetNumSerializableRecords(n);
    // The denomination is the one standard value kept as it was read; the other rows below
    // STANDARD_VARIABLE_COUNT return to kStartValues. Comments are not touched, so the name
    // prefixes held in rows of this range survive loading.
    for (int row = 0; row < STANDARD_VARIABLE_COUNT && row < GetNumRecords(); ++row) {
        if (row != ROW_DENOMINATION)
            SetStandardValue(row, kStartValues[row]);
    }
    uint16_t draftVersion = 1;
    if (version >= 7)
        ar >> draftVersion;
    m_nameTemplet.Reset();
    if (version > 6)
        m_nameTemplet.Serialize(ar);
}

// Anything that refers to the old rows is dropped before the new ones arrive: temporary segments,
// sheet references, the surface record and the record map. Left in place, they would point to
// records that are gone.
void CICDraft::TakeRecordsFrom(CICDraft& loaded)
{
    DisableRollback();
    ClearTemporaryObjects();
    m_arSheets.clear();
    m_nCurrentSheet = -1;
    m_surfaceRecord.Reset();
    m_records.Clear();
    MoveRecordsFrom(loaded);
    // The objects still name the loaded draft as their owner, and that draft is about to be
    // destroyed, so each one is bound to this draft and its record here.
    for (int row = 0; row < GetNumRecords(); ++row) {
        if (CICDraftObject* object = GetObjectAt(row))
            object->SetRecord(this, GetRecordPtr(row));
    }
    SetNumSerializableRecords(loaded.GetNumSerializableRecords());
    m_nameTemplet = loaded.m_nameTemplet;
    m_nVersion = loaded.m_nVersion;
    SetStateBrowse();
    EnableRollback(0);
    FullUpdateControls();
}

// ---- standard variables ----

CICDraftVariable* CICDraft::GetStandardVariable(int row) const
{
    // Null for a row outside the draft and for a row whose object is not a variable, so the
    // readers fall back to 0 or an empty text and the writers do nothing.
    if (row < 0 || row >= GetNumRecords())
        return nullptr;
    return dynamic_cast<CICDraftVariable*>(GetObjectAt(row));
}

double CICDraft::GetStandardValue(int row) const
{
    CICDraftVariable* variable = GetStandardVariable(row);
    return variable != nullptr ? variable->GetValue() : 0.0;
}

void CICDraft::SetStandardValue(int row, double value)
{
    if (CICDraftVariable* variable = GetStandardVariable(row))
        variable->SetValue(value);
}

// Rows are matched by position and column 2 takes the value, the same layout GetInitVars reads.
// The shorter of STANDARD_VARIABLE_COUNT and the table's length ends the loop. Each row is posted
// on its own.
void CICDraft::ExportStandardValues(CICDataSet* table)
{
    if (table == nullptr)
        return;
    for (int row = 0; row < STANDARD_VARIABLE_COUNT && row < table->GetNumRecords(); ++row) {
        table->GotoRecord(row);
        table->Edit();
        table->GetField(2)->SetAsDouble(GetStandardValue(row));
        table->Post();
    }
}

// A null cell leaves the draft's value alone. Values go straight into the variables without Edit
// and Post, so the post hooks do not run for them.
void CICDraft::ImportStandardValues(CICDataSet* table)
{
    if (table == nullptr)
        return;
    for (int row = 0; row < STANDARD_VARIABLE_COUNT && row < table->GetNumRecords(); ++row) {
        BYTE* record = table->GetRecordPtr(row);
        if (!table->GetField(2)->GetIsNull(record))
            SetStandardValue(row, table->GetField(2)->GetAsDouble(record));
    }
}

// The prefix for new point names is kept in the comment of the calculator step variable, not in a
// field of its own; the prefix for line names sits in the same way in the spline parameter step
// row. Changing either comment changes the names given from then on.
QString CICDraft::GetPointNamePrefix() const
{
    CICDraftVariable* variable = GetStandardVariable(ROW_CALCULATOR_STEP);
    return variable != nullptr ? variable->GetComment() : QString();
}

QString CICDraft::GetLineNamePrefix() const
{
    CICDraftVariable* variable = GetStandardVariable(ROW_SPLAIN_PARAM_STEP);
    return variable != nullptr ? variable->GetComment() : QString();
}

// Goes through Edit and Post, so the hooks see the change as they would any other edit. The text
// passes through Trimmed, so "-" clears the prefix. The result stays 0 when the draft is too short
// to have the row.
void CICDraft::SetPrefixComment(int row, const QString& text, int& result)
{
    result = 0;
    if (GetNumRecords() <= row)
        return;
    GotoRecord(row);
    Edit();
    if (CICDraftVariable* variable = GetStandardVariable(row))
        variable->SetComment(Trimmed(text));
    Post();
    result = 1;
}

int CICDraft::SetPointNamePrefix(const QString& text)
{
    int result = 0;
    SetPrefixComment(ROW_CALCULATOR_STEP, text, result);
    return result;
}

int CICDraft::SetLineNamePrefix(const QString& text)
{
    int result = 0;
    SetPrefixComment(ROW_SPLAIN_PARAM_STEP, text, result);
    return result;
}

void CICDraft::ClearNamePrefixes()
{
    // The order of the setters: the line prefix, then the point prefix.
    for (const int row : {int(ROW_SPLAIN_PARAM_STEP), int(ROW_CALCULATOR_STEP)}) {
        // A row that holds a variable is changed in place, without Edit and Post. The steps a post
        // would add for a variable are therefore repeated by hand below: the line number, the
        // numbered name, the captured name and the colour. A change to those steps in BeforePost
        // or AfterPost may be needed here too.
        if (GetNumRecords() <= row)
            continue;
        GotoRecord(row);
        BYTE* record = GetCurRecordPtr();
        auto* variable = dynamic_cast<CICDraftVariable*>(GetObjectOf(record));
        if (variable == nullptr) {
            int done = 0;
            SetPrefixComment(row, QString(), done);
            continue;
        }
        variable->SetComment(QString());
        SetModified();
        if (m_pInterpreter == nullptr)
            continue;
        // A posted variable carries the line that changed it.
        GetField(COL_NOP)->SetAsInteger(m_pInterpreter->GetCurrentLine());
        QString spare;
        const QStringView name = NameField()->GetIsNull(record) ? QStringView() : NameField()->GetTextView(record, spare);
        m_nameTemplet.RegisterNumberedName(name);
        if (m_pInterpreter->IsCaptureMode())
            m_pInterpreter->AddCapturedName(NameField()->GetIsNull(record) ? QString() : NameField()->GetAsString(record));
        ApplyRecordColour();
    }
}

// ---- rows and records ----

CICFieldPClass* CICDraft::ObjectField() const
{
    return static_cast<CICFieldPClass*>(GetField(COL_OBJECT));
}

CICField* CICDraft::NameField() const
{
    return GetField(COL_NAME);
}

CICFieldRecordRef* CICDraft::RefField(int column) const
{
    return static_cast<CICFieldRecordRef*>(GetField(column));
}

CICDraftObject* CICDraft::GetObjectOf(const BYTE* record) const
{
    // A draft without columns answers null instead of reaching for the object column, so lookups
    // work before CreateFields has run. The record itself is not checked: a pointer that may be
    // stale must pass HoldsRecord first, as in GetSheetObject.
    if (record == nullptr || GetNumFields() <= COL_OBJECT)
        return nullptr;
    CObject* object = ObjectField()->GetObject(const_cast<BYTE*>(record));
    if (object == nullptr)
        return nullptr;
    // A run asks this of its rows by the thousand.
    return kv::CachedCast<CICDraftObject>(object);
}

CICDraftObject* CICDraft::GetObjectAt(int row) const
{
    if (row < 0 || row >= GetNumRecords())
        return nullptr;
    return GetObjectOf(GetRecordPtr(row));
}

CICDraftObject* CICDraft::GetCurrentObject() const
{
    return GetObjectOf(GetCurRecordPtr());
}

QString CICDraft::GetNameAt(int row) const
{
    // Unlike GetObjectAt, which answers null, this throws for a row outside the draft. GetNopAt
    // and GetSheetOfRow do the same.
    if (row < 0 || row >= GetNumRecords())
        throw CInvalidArgException();
    BYTE* record = GetRecordPtr(row);
    return NameField()->GetIsNull(record) ? QString() : NameField()->GetAsString(record);
}

int CICDraft::GetNopAt(int row) const
{
    if (row < 0 || row >= GetNumRecords())
        throw CInvalidArgException();
    return GetField(COL_NOP)->GetAsInteger(GetRecordPtr(row));
}

CICSheet* CICDraft::GetSheetObject(BYTE* record) const
{
    if (record == nullptr)
        return nullptr;
    CICFieldRecordRef* field = RefField(COL_SHEET);
    if (field->GetIsNull(record))
        return nullptr;
    // The stored pointer may outlive the sheet's record, so it is looked for among the rows before
    // its object is read. A sheet that has gone gives null, as an empty cell does.
    BYTE* sheet = field->GetRefRecord(record);
    int hint = -1;
    if (sheet == nullptr || !HoldsRecord(sheet, hint))
        return nullptr;
    return dynamic_cast<CICSheet*>(GetObjectOf(sheet));
}

CICSheet* CICDraft::GetSheetOfRow(int row) const
{
    if (row < 0 || row >= GetNumRecords())
        throw CInvalidArgException();
    return GetSheetObject(GetRecordPtr(row));
}

void CICDraft::SetCurrentName(const QString& name)
{
    NameField()->SetAsString(name);
}

// Writes into the current record without Edit or Post, so the caller must have opened the record
// for changes and must post it. A null sheet, or one without a record, clears the column.
void CICDraft::SetRecordSheet(CICSheet* sheet)
{
    BYTE* record = sheet != nullptr ? sheet->GetRecord() : nullptr;
    if (record != nullptr) {
        CICVariant value;
        value.SetPointer(ftRecordRef, record);
        RefField(COL_SHEET)->SetAsVariant(&value);
    } else {
        RefField(COL_SHEET)->Clear();
    }
}

int CICDraft::CountObjectsOfClass(const CRuntimeClass* cls) const
{
    int count = 0;
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* object = GetObjectAt(row);
        if (object != nullptr && object->IsKindOf(cls))
            ++count;
    }
    return count;
}

int CICDraft::HasObjectOfClass(const CRuntimeClass* cls) const
{
    return GetNthObjectOfClass(0, cls) != nullptr ? 1 : 0;
}

CICDraftObject* CICDraft::GetNthObjectOfClass(int n, const CRuntimeClass* cls) const
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* object = GetObjectAt(row);
        // n goes down only at a matching row, since the test stops at the first false part. With n
        // = 1 the first match makes it 0 and the second match is returned. Too few matches give
        // null.
        if (object != nullptr && object->IsKindOf(cls) && n-- == 0)
            return object;
    }
    return nullptr;
}

// Returns the first row, in row order, that is a piece using the object's record or a sign
// referring to it. An object without a record cannot be referred to and gives null at once.
CICDraftObject* CICDraft::FindSignOrDetalFor(const CICDraftObject* object) const
{
    BYTE* record = object != nullptr ? object->GetRecord() : nullptr;
    if (record == nullptr)
        return nullptr;
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* candidate = GetObjectAt(row);
        if (candidate == nullptr)
            continue;
        if (candidate->IsDetal() && candidate->UsesRecord(record))
            return candidate;
        if (auto* sign = dynamic_cast<CICDraftObjectSign*>(candidate); sign != nullptr && sign->RefersToRecord(record))
            return candidate;
    }
    return nullptr;
}

void CICDraft::GetDetalRowsInOrder(std::vector<int>& rows) const
{
    // Every piece, numbered ones by number, equal numbers and unnumbered
    // ones in row order, unnumbered last (negative and large numbers kept).
    struct Entry { int number; int row; };
    std::vector<Entry> pieces;
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* object = GetObjectAt(row);
        if (object != nullptr && object->IsDetal())
            pieces.push_back({object->GetDetalOrderNumber(), row});
    }
    // The sort must be stable to keep equal numbers in row order: pieces numbered 2, 1, 2 in rows
    // 10, 12, 15 come out as rows 12, 10, 15.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    rows.clear();
    for (const Entry& e : pieces)
        rows.push_back(e.row);
}

// Sheets are compared by object pointer. A null sheet collects the pieces that have no sheet,
// because GetSheetObject answers null for those too.
void CICDraft::CollectDetalsOnSheet(std::vector<CICDraftObject*>& detals, const CICSheet* sheet) const
{
    detals.clear();
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* object = GetObjectAt(row);
        if (object != nullptr && object->IsDetal() && GetSheetObject(GetRecordPtr(row)) == sheet)
            detals.push_back(object);
    }
}

void CICDraft::CommentAllRecords()
{
    for (int row = 0; row < GetNumRecords(); ++row)
        CommentRecord(row);
}

void CICDraft::UncommentAllRecords()
{
    for (int row = 0; row < GetNumRecords(); ++row)
        UnCommentRecord(row);
}

// The step is the algorithm line stored in Nop by the post. A record without a line number belongs
// to no step and is left out, even for step 0.
void CICDraft::UncommentRecordsOfStep(int step)
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        BYTE* record = GetRecordPtr(row);
        if (!GetField(COL_NOP)->GetIsNull(record) && GetField(COL_NOP)->GetAsInteger(record) == step)
            UnCommentRecord(row);
    }
}

// Gives the names of a step's records back to the name templet, so their numbers are no longer
// held by that step. Names starting with "$", such as "$NearDistance", are kept out, as they are
// not numbered names.
void CICDraft::ReleaseNamesOfStep(int step)
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        BYTE* record = GetRecordPtr(row);
        if (NameField()->GetIsNull(record) || GetField(COL_NOP)->GetIsNull(record))
            continue;
        if (GetField(COL_NOP)->GetAsInteger(record) != step)
            continue;
        const QString name = NameField()->GetAsString(record);
        if (!name.startsWith(QLatin1Char('$')))
            m_nameTemplet.ReleaseNumberedName(name);
    }
}

// The row is the interpreter's, not one of this draft. The second word of the operand text is
// replaced: "A B 5" with the new name C becomes "A C 5". Splitting skips empty parts, so runs of
// blanks shrink to one. Fewer than two words changes nothing and gives 0.
int CICDraft::RenameInAlgorithm(int row, const QString& newName)
{
    if (m_pInterpreter == nullptr)
        return 0;
    QString text;
    if (!m_pInterpreter->GetOperandText(row, text))
        return 0;
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return 0;
    words[1] = newName;
    return m_pInterpreter->SetOperandText(row, words.join(QLatin1Char(' ')));
}

// ---- record handles ----

bool CICDraft::HoldsRecord(const BYTE* record, int& rowHint) const
{
    // Tells whether the pointer is one of the rows now, and leaves its row in rowHint. The pointer
    // is only compared, not read, so a record that no longer exists may be asked about. The tries
    // run from cheap to dear: the hint, the row in the map, the neighbours, then all rows. On
    // false the hint keeps its old value.
    if (record == nullptr)
        return false;
    const int count = int(m_arRecords.size());
    auto at = [&](int row) { return row >= 0 && row < count && m_arRecords[size_t(row)] == record; };
    if (at(rowHint))
        return true;
    if (const RecordEntry* seen = m_records.Find(record); seen != nullptr && at(seen->row)) {
        rowHint = seen->row;
        return true;
    }
    // Inserts and deletes move rows by a few places: look near the old row
    // before walking every row.
    if (rowHint >= 0) {
        // With a hint of 40 and two rows inserted above, the record is found at 42 when d is 2.
        // Only this record's map entry is corrected; the others are put right when they are asked
        // for.
        for (int d = 1; d <= 8; ++d) {
            for (int row : {rowHint + d, rowHint - d}) {
                if (at(row)) {
                    rowHint = row;
                    m_records[record].row = row;
                    return true;
                }
            }
        }
    }
    const auto it = std::find(m_arRecords.begin(), m_arRecords.end(), record);
    if (it == m_arRecords.end())
        return false;
    rowHint = int(it - m_arRecords.begin());
    // The rows have moved: every record's row is learnt again at once.
    LearnAllRows();
    return true;
}

// The answer may be out of date and is meant as a start for HoldsRecord, which checks it against
// the rows. -1 means that no row is known.
int CICDraft::RowHintOf(const BYTE* record) const
{
    // A record being made is the current one: its row is known, and it
    // has no entry yet (or one of an earlier record in the same block).
    if (record != nullptr && record == GetCurRecordPtr())
        return GetCurRecord();
    const RecordEntry* seen = m_records.Find(record);
    return seen != nullptr ? seen->row : -1;
}

void CICDraft::LearnAllRows() const
{
    // Entries whose tag holds stay whether or not their record is in the
    // draft: a record in the undo history comes back with its handles.
    std::vector<std::pair<const BYTE*, RecordEntry>> tagged;
    // The entries to keep are copied out first, because the map is cleared and filled again. They
    // start with row -1, and the last loop gives the records in the draft their true row. An entry
    // whose tag does not hold and whose record is not in the draft disappears.
    m_records.ForEach([&](const BYTE* record, const RecordEntry& entry) {
        if (TagHolds(entry))
            tagged.emplace_back(record, RecordEntry {entry.tag, -1, entry.pruned});
    });
    m_records.Clear();
    for (const auto& [record, entry] : tagged)
        m_records[record] = entry;
    for (size_t row = 0; row < m_arRecords.size(); ++row)
        m_records[m_arRecords[row]].row = int(row);
}

void CICDraft::PruneRecordTags()
{
    if (++m_nPrunes == 0) {   // wrapped: an old entry could look pruned now
        m_records.ForEach([](const BYTE*, RecordEntry& entry) { entry.pruned = 0; });
        m_nPrunes = 1;
    }
    // The floor rises to the last tag given out, and the entries of the records present are
    // stamped with the new prune number. That stamp sets them apart from entries of records no
    // longer in the draft. Their rows are refreshed in the same pass.
    m_nTagFloor = m_nNextTag;
    for (size_t row = 0; row < m_arRecords.size(); ++row) {
        RecordEntry& entry = m_records[m_arRecords[row]];
        entry.row = int(row);
        entry.pruned = m_nPrunes;
    }
}

// Makes the entry if there is none. A tag that still holds is returned again, so handles to one
// record share it. Otherwise the next number is taken, and as the counter only goes up here, a new
// record in an old memory block gets a different tag.
uint64_t CICDraft::GetRecordTag(const BYTE* record)
{
    RecordEntry& entry = m_records[record];
    if (!TagHolds(entry))
        entry.tag = ++m_nNextTag;
    return entry.tag;
}

bool CICDraft::HasRecordTag(const BYTE* record, uint64_t tag) const
{
    // Uses Find and not the index operator, which would add an entry for a record that is merely
    // asked about.
    const RecordEntry* held = m_records.Find(record);
    return held != nullptr && held->tag == tag && TagHolds(*held);
}

// ---- lookup ----

int CICDraft::LocateName(const QString& name)
{
    // Returns 0 for an empty name or a draft without rows or name column. On success the found
    // record becomes the current one, and callers read the object from there.
    if (GetNumRecords() == 0 || GetNumFields() <= COL_NAME || name.isEmpty())
        return 0;
    CICVariant value;
    value.SetTextRef(name);
    return LocateByFieldValue(NameField(), &value, 1);
}

// Searches this draft, then the base draft, then tries the name as a temporary segment, so a name
// in the draft hides the same one in the base. A hit moves the current record of the draft it was
// found in. Code that still needs its own current record must save it before the call.
CICDraftObject* CICDraft::FindObject(const QString& name)
{
    if (LocateName(name)) {
        if (m_pInterpreter != nullptr && m_pInterpreter->IsCaptureMode())
            SelectRecord(GetCurRecord());
        return GetCurrentObject();
    }
    if (m_pBaseDraft != nullptr && m_pBaseDraft->GetNumRecords() > 0 && m_pBaseDraft->LocateName(name))
        return m_pBaseDraft->GetCurrentObject();
    return FindTemporarySegment(name);
}

// Reads a name of the form "?|a;b|", where a is a point and b either a point or an expression for
// an angle in degrees. Other forms give null. The lookups move the current record, so the start
// point's record is saved before b is looked up.
CICDraftObject* CICDraft::FindTemporarySegment(const QString& name)
{
    if (name.size() <= 3 || !name.startsWith(QStringLiteral("?|")) || !name.endsWith(QLatin1Char('|')))
        return nullptr;
    const int p = int(name.indexOf(QLatin1Char(';')));
    if (p <= 0)
        return nullptr;
    const int last = int(name.lastIndexOf(QLatin1Char('|')));
    // For "?|A;B|" the semicolon is at 3 and the last bar at 5, so a is the one character at 2 and
    // b the one character at 4.
    const QString a = name.mid(2, p - 2);
    const QString b = p + 1 <= last ? name.mid(p + 1, last - p - 1) : QString();

    const CICGeomPoint* start = nullptr;
    BYTE* startRecord = nullptr;
    if (LocateName(a)) {
        CICDraftObject* object = GetCurrentObject();
        if (object != nullptr && object->IsPoint()) {
            start = static_cast<const CICGeomPoint*>(object->GetGeom());
            startRecord = GetCurRecordPtr();
        }
    }
    std::unique_ptr<CICGeomSegment> segment;
    if (LocateName(b)) {
        CICDraftObject* object = GetCurrentObject();
        if (object == nullptr || !object->IsPoint() || start == nullptr)
            return nullptr;
        const auto* end = static_cast<const CICGeomPoint*>(object->GetGeom());
        segment = std::make_unique<CICGeomSegment>(start->x, start->y, end->x, end->y);
    } else {
        CICDraftCalculator* calculator = m_pInterpreter != nullptr ? m_pInterpreter->GetCalculator() : nullptr;
        if (calculator == nullptr)
            return nullptr;
        // The expression is worked out before the missing start point is tested, so an error in it
        // shows even when the start does not exist.
        const double degrees = calculator->Calculate(b);
        if (start == nullptr)
            return nullptr;
        // Degrees to radians by pi / 180: 90 gives about 1.5708.
        const double angle = degrees * 0.017453292519943295;
        segment = std::make_unique<CICGeomSegment>();
        segment->MakeFromPointAngle(start, angle);
    }
    CICDraftGeomObject* temporary = NewTemporarySegment();
    // The temporary has no row of its own. It borrows the start point's record, so it refers to
    // that record wherever its own is asked for.
    temporary->SetRecord(this, startRecord);
    temporary->GetGeom()->CopyFrom(segment.get());
    return temporary;
}

CICSheet* CICDraft::FindSheetByName(const QString& name) const
{
    for (const CICDraftRecordRef& ref : m_arSheets) {
        BYTE* record = ref.Get();
        if (record != nullptr && !NameField()->GetIsNull(record) && NameField()->GetAsString(record) == name)
            return dynamic_cast<CICSheet*>(GetObjectOf(record));
    }
    return nullptr;
}

// The draft owns the segment, and callers hold a plain pointer that is good until
// ClearTemporaryObjects. The objects are kept by unique_ptr, so a growing array does not move
// them.
CICDraftGeomObject* CICDraft::NewTemporarySegment()
{
    m_arTemporary.push_back(std::make_unique<CICDraftGeomObject>(std::make_unique<CICGeomSegment>()));
    return m_arTemporary.back().get();
}

void CICDraft::ClearTemporaryObjects()
{
    m_arTemporary.clear();
}

// Recreating the data replaces the base draft's records, so its record map must be emptied with
// them; its rows and tags described the old ones. An empty base draft needs neither.
void CICDraft::RecreateBaseDraft()
{
    if (m_pBaseDraft != nullptr && m_pBaseDraft->GetNumRecords() > 0) {
        m_pBaseDraft->RecreateData(0);
        m_pBaseDraft->m_records.Clear();
    }
}

// ---- names ----

void CICDraft::CheckObjectName(const QString& name)
{
    // Two rules: none of the bad characters, and at least one character outside the numeric set.
    // "A12" passes, "12,5" and "50%" fail the second rule, and "1+2" fails the first because the
    // plus is met during the scan. An empty name fails the second rule. An interpreter gets the
    // error first; the exception covers a draft without one.
    static const QString bad = QStringLiteral("*/-+|\\^()");
    static const QString numeric = QStringLiteral("%0123456789.,");
    bool onlyNumeric = true;
    for (const QChar c : name) {
        if (bad.contains(c)) {
            if (m_pInterpreter != nullptr)
                m_pInterpreter->RaiseInterpreterError(IDS_DRAFT_NAME_BAD_CHAR, name);
            throw CICException(IDS_DRAFT_NAME_BAD_CHAR, name);
        }
        if (!numeric.contains(c))
            onlyNumeric = false;
    }
    if (onlyNumeric) {
        if (m_pInterpreter != nullptr)
            m_pInterpreter->RaiseInterpreterError(IDS_DRAFT_NAME_NO_LETTER, name);
        throw CICException(IDS_DRAFT_NAME_NO_LETTER, name);
    }
}

// Returns at the first character that is not 0 to 9, so "12a" and "12.5" pass and "12" fails. An
// empty name runs through the loop and fails as well.
void CICDraft::CheckNameNotDigitsOnly(const QString& name)
{
    for (const QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    }
    if (m_pInterpreter != nullptr)
        m_pInterpreter->RaiseInterpreterError(IDS_DRAFT_NAME_DIGITS_ONLY, name);
    throw CICException(IDS_DRAFT_NAME_DIGITS_ONLY, name);
}

// Uses FindObject, so a name in the base draft, or one that builds a temporary segment, counts as
// taken too. A name found this way also moves the current record.
void CICDraft::CheckNameFree(const QString& name)
{
    if (FindObject(name) == nullptr)
        return;
    if (m_pInterpreter != nullptr)
        m_pInterpreter->ThrowParseErrorId(IDS_DRAFT_OBJECT_EXISTS, name);
    throw CICException(IDS_DRAFT_OBJECT_EXISTS);
}

void CICDraft::MakeNameUnique(QString& name)
{
    if (FindObject(name) == nullptr)
        return;
    // With this option a taken name is padded with "1" up to nine characters: "ABC" tries "ABC1",
    // then "ABC11", and so on to "ABC111111". A name of nine or more characters gets no try and
    // goes straight to the error. Without the option a taken name is an error at once.
    if (Option1(kv::opt::DOS_STYLE_NEW_NAMES)) {
        QString padded = name;
        for (int i = int(name.size()); i < 9; ++i) {
            padded += QLatin1Char('1');
            if (FindObject(padded) == nullptr) {
                name = padded;
                return;
            }
        }
    }
    if (m_pInterpreter != nullptr)
        m_pInterpreter->ThrowParseErrorId(IDS_DRAFT_OBJECT_EXISTS, name);
    throw CICException(IDS_DRAFT_OBJECT_EXISTS);
}

namespace {

// Forms 2 to 4 of a derived name; numbered: index + 1 in forms 2 and 3 too.
QString DerivedName(const QString& pattern, const QString& baseName, int index, bool numbered, bool point,
                    bool line)
{
    // The pattern must not be empty. With base name "K" and index 2, "*A" gives "A3" behind a
    // point or line prefix, "+b" gives "Kb" and "b" gives "Kb" too. When numbered is set the last
    // two become "Kb3".
    const QChar first = pattern.at(0);
    const QString number = QString::number(index + 1);
    if (first == QLatin1Char('*') || first == QLatin1Char('^')) {
        QString name = pattern.mid(1) + number;
        if (point)
            name.prepend(kv::LoadStr(CICNameTemplet::IDS_POINT_PREFIX));
        else if (line)
            name.prepend(kv::LoadStr(CICNameTemplet::IDS_LINE_PREFIX));
        return name;
    }
    QString name = baseName + (first == QLatin1Char('+') ? pattern.mid(1) : pattern);
    if (numbered)
        name += number;
    return name;
}

} // namespace

// An empty pattern gives an empty name, which is not checked for being unique. The class is
// compared by identity, so only CICGeomPoint and CICGeomLine themselves bring a prefix; a class
// derived from them does not.
void CICDraft::DeriveName(QString& name, const QString& pattern, const QString& baseName, int index,
                          const CRuntimeClass* cls, bool numbered)
{
    name = pattern.isEmpty() ? QString()
                             : DerivedName(pattern, baseName, index, numbered, cls == KV_RUNTIME_CLASS(CICGeomPoint),
                                           cls == KV_RUNTIME_CLASS(CICGeomLine));
    if (!name.isEmpty())
        MakeNameUnique(name);
}

void CICDraft::MakeDerivedName(QString& name, const QString& pattern, const QString& baseName, int index,
                               const CRuntimeClass* cls)
{
    DeriveName(name, pattern, baseName, index, cls, false);
}

void CICDraft::MakeNumberedDerivedName(QString& name, const QString& pattern, const QString& baseName, int index,
                                       const CRuntimeClass* cls)
{
    DeriveName(name, pattern, baseName, index, cls, true);
}

void CICDraft::MakeDerivedNameFromCurrent(QString& name, const QString& pattern, int index)
{
    if (pattern.isEmpty()) {
        name.clear();
        return;
    }
    // Object and base name are read before MakeNameUnique, whose search can move the current
    // record. The prefix follows the kind of the current object, not a class given by the caller.
    CICDraftObject* current = GetCurrentObject();
    BYTE* record = GetCurRecordPtr();
    const QString baseName =
        record != nullptr && !NameField()->GetIsNull(record) ? NameField()->GetAsString(record) : QString();
    const bool point = current != nullptr && current->IsPoint();
    const bool line = current != nullptr && current->IsLine();
    name = DerivedName(pattern, baseName, index, false, point, line);
    MakeNameUnique(name);
}

// The prefix stored in the standard variables wins; without one the templet uses its own naming.
// The numbering stays in the templet in both cases, which learns names through
// RegisterNumberedName at each post. NewLineName works the same way.
QString CICDraft::NewPointName(int allowDefault)
{
    const QString prefix = GetPointNamePrefix();
    return prefix.isEmpty() ? m_nameTemplet.NextPointName(allowDefault)
                            : m_nameTemplet.NextPointName(prefix, allowDefault);
}

QString CICDraft::NewLineName(int allowDefault)
{
    const QString prefix = GetLineNamePrefix();
    return prefix.isEmpty() ? m_nameTemplet.NextLineName(allowDefault)
                            : m_nameTemplet.NextLineName(prefix, allowDefault);
}

// ---- adding records ----

void CICDraft::CheckNameIfBlocked(const QString& name, bool detal)
{
    // The check is a setting, one for pieces and one for other objects. Without parameters names
    // are not checked.
    const CICParamsVuredaruzaz* params = Params();
    if (params == nullptr)
        return;
    if (detal ? params->GetBlockInvalidDetalNames() : params->GetBlockInvalidObjectNames())
        CheckObjectName(name);
}

void CICDraft::StoreNewRecord(CICDraftObject* object, const QString& name, BYTE* parent, bool ownSheet, int row)
{
    // Takes the object over at once, so it is freed if a step before the object column throws. A
    // row within the draft means inserting there; -1 or a row past the end means appending. The
    // record is the current one from here on, and the field calls write into it.
    std::unique_ptr<CICDraftObject> owned(object);
    if (row >= 0 && row < GetNumRecords()) {
        GotoRecord(row);
        Insert();
    } else {
        Append();
    }
    BYTE* record = GetCurRecordPtr();
    PrefetchRecordSlot(record);
    NameField()->SetAsString(name);
    // The record may sit in a block used before. The old tag is dropped before SetRecord, so that
    // handles to the block's earlier record do not match the new one.
    ForgetRecordTag(record);
    owned->SetRecord(this, record);
    // From here the object column owns the object; release hands it over so that it is not deleted
    // twice.
    ObjectField()->SetAsPointer(owned.release());
    if (parent != nullptr) {
        CICVariant value;
        value.SetPointer(ftRecordRef, parent);
        RefField(COL_PARENT)->SetAsVariant(&value);
    }
    CICVariant sheet;
    // A sheet's record refers to itself as its sheet. Other objects take the current sheet, and
    // the column stays empty when there is none.
    BYTE* sheetRecord = ownSheet ? record : nullptr;
    if (!ownSheet) {
        if (CICSheet* current = GetCurrentSheet())
            sheetRecord = current->GetRecord();
    }
    if (sheetRecord != nullptr) {
        sheet.SetPointer(ftRecordRef, sheetRecord);
        RefField(COL_SHEET)->SetAsVariant(&sheet);
    }
    Post();
}

// Stores a copy, so the caller keeps its geometry. The name is not checked for being free; callers
// that need that must do it before. Storing a point may also enlarge the current sheet.
int CICDraft::AddGeomObject(const CICGeomObject* geom, const QString& name, BYTE* parent)
{
    if (geom == nullptr)
        throw CInvalidArgException();
    CheckNameIfBlocked(name, false);
    auto object = std::make_unique<CICDraftGeomObject>(CopyGeomObject(geom));
    StoreNewRecord(object.release(), name, parent, false, -1);

    // A point outside a flat sheet grows the sheet.
    CICSheet* sheet = GetCurrentSheet();
    if (sheet != nullptr && !sheet->IsRound() && geom->IsKindOf(KV_RUNTIME_CLASS(CICGeomPoint))) {
        const auto* p = static_cast<const CICGeomPoint*>(geom);
        CICSheetRect rect = sheet->GetRect();
        const CICSheetRect before = rect;
        // The edge takes the rounded coordinate. With the right edge at 100, a point at 130.4
        // moves it to 130, while one at 100.3 rounds back to 100 and leaves the rectangle equal,
        // so the sheet is not posted.
        if (p->x < rect.left)
            rect.left = RoundToInt(p->x);
        if (p->x > rect.right)
            rect.right = RoundToInt(p->x);
        if (p->y < rect.top)
            rect.top = RoundToInt(p->y);
        if (p->y > rect.bottom)
            rect.bottom = RoundToInt(p->y);
        // SetSheetRect goes to the sheet's record, so after this the current record is the sheet's
        // and not the new point's.
        if (!(rect == before))
            SetSheetRect(rect, sheet);
    }
    return 0;
}

void CICDraft::AddDraftObject(CICDraftObject* object, const QString& name, int check)
{
    // The draft owns the object from the call on, so it is freed when the name is refused. With
    // check 0 a name already in use is accepted.
    std::unique_ptr<CICDraftObject> owned(object);
    CheckNameIfBlocked(name, false);
    if (check && FindObject(name) != nullptr) {
        if (m_pInterpreter != nullptr)
            m_pInterpreter->ThrowParseErrorId(IDS_DRAFT_OBJECT_EXISTS, name);
        throw CICException(IDS_DRAFT_OBJECT_EXISTS);
    }
    StoreNewRecord(owned.release(), name, nullptr, false, -1);
}

void CICDraft::InsertDraftObjectAfterStandard(CICDraftObject* object, const QString& name, int check)
{
    std::unique_ptr<CICDraftObject> owned(object);
    CheckNameIfBlocked(name, false);
    if (check && FindObject(name) != nullptr) {
        if (m_pInterpreter != nullptr)
            m_pInterpreter->ThrowParseErrorId(IDS_DRAFT_OBJECT_EXISTS, name);
        throw CICException(IDS_DRAFT_OBJECT_EXISTS);
    }
    // The serializable count is the number of standard rows, so the object lands right behind them
    // and pushes the other rows down. With nothing behind them the row is past the end and the
    // object is appended.
    StoreNewRecord(owned.release(), name, nullptr, false, std::max(0, GetNumSerializableRecords()));
}

void CICDraft::AddDetal(CICDraftObject* detal, const QString& name)
{
    if (detal == nullptr)
        throw CInvalidArgException();
    CheckNameIfBlocked(name, true);
    // A piece whose name comes from a file or a model has passed no row check:
    // a second piece of one name would take the rows meant for the first.
    CheckNameFree(name);
    // The draft keeps its own copy; the piece passed in still belongs to the caller.
    StoreNewRecord(detal->MakeCopy().release(), name, nullptr, false, -1);
}

void CICDraft::AddSheet(CICSheet* sheet, const QString& name)
{
    if (sheet == nullptr)
        throw CInvalidArgException();
    CheckNameIfBlocked(name, false);
    auto copy = std::make_unique<CICSheet>();
    copy->CopyData(sheet);
    // Stored with ownSheet set, so the record refers to itself. It is still the current record
    // after the post, which is how the sheet list gets its reference below. The new sheet then
    // becomes the current one, and objects added next go to it.
    StoreNewRecord(copy.release(), name, nullptr, true, -1);
    m_arSheets.emplace_back(this, GetCurRecordPtr());
    m_nCurrentSheet = int(m_arSheets.size()) - 1;
}

// Does by hand what StoreNewRecord does, but leaves the sheet and parent columns empty. A name
// already in use is not refused here.
void CICDraft::AddVariable(const QString& name, double value, const QString& comment, const QString* formula)
{
    CheckNameIfBlocked(name, false);
    Append();
    BYTE* record = GetCurRecordPtr();
    PrefetchRecordSlot(record);
    NameField()->SetAsString(name);
    // No copy of the formula: a shared text's count is changed atomically,
    // which waits for the record's fresh stores to leave.
    const QStringView formulaText = formula != nullptr ? QStringView(*formula) : QStringView();
    auto variable = std::make_unique<CICDraftVariable>(value, comment, formulaText);
    ForgetRecordTag(record);
    variable->SetRecord(this, record);
    ObjectField()->SetAsPointer(variable.release());
    Post();
}

// Returns 1 when there is no base draft and 0 when the copy was stored. The object is bound to the
// base draft, not to this one, and its name is not checked.
int CICDraft::AppendToBaseDraft(const CICGeomObject* geom, const QString& name)
{
    if (m_pBaseDraft == nullptr)
        return 1;
    if (geom == nullptr)
        throw CInvalidArgException();
    auto object = std::make_unique<CICDraftGeomObject>(CopyGeomObject(geom));
    // A base draft gets its fields with its first object.
    if (m_pBaseDraft->GetNumFields() == 0)
        m_pBaseDraft->CreateFields();
    m_pBaseDraft->Append();
    BYTE* record = m_pBaseDraft->GetCurRecordPtr();
    m_pBaseDraft->ForgetRecordTag(record);
    m_pBaseDraft->NameField()->SetAsString(name);
    object->SetRecord(m_pBaseDraft, record);
    m_pBaseDraft->ObjectField()->SetAsPointer(object.release());
    m_pBaseDraft->Post();
    return 0;
}

// Leaves the new record unposted so that the caller can change the copy first; the caller must
// call Post. An empty pattern leaves the name column unset.
void CICDraft::CopyCurrentObject(const QString& pattern, int index)
{
    CICDraftObject* source = GetCurrentObject();
    if (source == nullptr)
        throw CInvalidArgException();
    QString name;
    if (!pattern.isEmpty())
        MakeDerivedNameFromCurrent(name, pattern, index);
    // The copy is made before Append, since Append makes the new, still empty record the current
    // one.
    std::unique_ptr<CICDraftObject> copy = source->MakeCopy();
    Append();
    BYTE* record = GetCurRecordPtr();
    ForgetRecordTag(record);
    if (!pattern.isEmpty())
        NameField()->SetAsString(name);
    copy->SetRecord(this, record);
    ObjectField()->SetAsPointer(copy.release());
    // The copy goes to the current sheet, which need not be the sheet of its source.
    if (CICSheet* sheet = GetCurrentSheet(); sheet != nullptr && sheet->GetRecord() != nullptr) {
        CICVariant value;
        value.SetPointer(ftRecordRef, sheet->GetRecord());
        RefField(COL_SHEET)->SetAsVariant(&value);
    }
}

// Keeps one copy for each source record, so two pieces' elements sharing a point still share its
// mirrored copy. A record found at place i of copied is answered with row firstNewRow + i: with
// firstNewRow 50, place 1 is row 51.
BYTE* CICDraft::GetOrMirrorCopyRecord(BYTE* record, const QString& pattern, int& counter,
                                      CICDraftRecordArray& copied, const CICGeomSegment* axis, int firstNewRow)
{
    for (size_t i = 0; i < copied.size(); ++i) {
        if (copied[i] == record) {
            const int row = firstNewRow + int(i);
            return row >= 0 && row < GetNumRecords() ? GetRecordPtr(row) : nullptr;
        }
    }
    copied.push_back(record);
    int hint = -1;
    if (!HoldsRecord(record, hint))
        return nullptr;
    GotoRecord(hint);
    CICDraftObject* object = GetCurrentObject();
    if (object == nullptr || (!object->IsPoint() && !object->IsLine()))
        return nullptr;
    // The copy is mirrored while its record is still open, so the post already carries the
    // mirrored geometry to the hooks and the views. The counter moves on only for a copy made, as
    // it numbers the derived names.
    CopyCurrentObject(pattern, counter);
    ++counter;
    if (CICDraftObject* copy = GetCurrentObject(); copy != nullptr && copy->GetGeom() != nullptr)
        copy->GetGeom()->Mirror(axis);
    Post();
    return GetCurRecordPtr();
}

// ---- sheets ----

CICSheet* CICDraft::GetSheetAt(int i) const
{
    // A negative index is a caller's error and throws, while one past the end gives null, so a
    // loop may run until null.
    if (i < 0)
        throw CInvalidArgException();
    if (i >= int(m_arSheets.size()))
        return nullptr;
    return dynamic_cast<CICSheet*>(GetObjectOf(m_arSheets[size_t(i)].Get()));
}

CICSheet* CICDraft::GetCurrentSheet() const
{
    if (m_nCurrentSheet < 0 || m_nCurrentSheet >= int(m_arSheets.size()))
        return nullptr;
    return dynamic_cast<CICSheet*>(GetObjectOf(m_arSheets[size_t(m_nCurrentSheet)].Get()));
}

// A sheet that is not in the list changes nothing, and the views hear nothing. SetCurrentSheet
// makes the sheet the target for new objects; ShowSheetTab only shows its tab.
void CICDraft::SetCurrentSheet(const CICSheet* sheet)
{
    BYTE* record = sheet != nullptr ? sheet->GetRecord() : nullptr;
    for (size_t i = 0; i < m_arSheets.size(); ++i) {
        if (m_arSheets[i].Refers(record)) {
            m_nCurrentSheet = int(i);
            SendToTabViews(WM_DRAFT_SELECT_SHEET, int(i));
            return;
        }
    }
}

int CICDraft::ShowSheetTab(const CICSheet* sheet)
{
    BYTE* record = sheet != nullptr ? sheet->GetRecord() : nullptr;
    for (size_t i = 0; i < m_arSheets.size(); ++i) {
        if (m_arSheets[i].Refers(record) && m_pInterpreter != nullptr) {
            m_pInterpreter->SendToTabViews(WM_DRAFT_SELECT_SHEET, int(i));
            return int(i);
        }
    }
    // The length of the list, which is no valid index, stands for "not shown": the sheet is not
    // listed or there is no interpreter.
    return int(m_arSheets.size());
}

void CICDraft::ClearSheetList()
{
    // The index of the current sheet is left alone. GetCurrentSheet compares it with the list and
    // answers null until AddSheet sets it anew.
    m_arSheets.clear();
}

void CICDraft::RemoveLastSheet()
{
    if (m_arSheets.empty())
        return;
    // Only the reference goes; the sheet's record stays in the draft. With three sheets and index
    // 2 the index becomes 1, and removing the only sheet makes it -1.
    m_arSheets.pop_back();
    if (m_nCurrentSheet >= int(m_arSheets.size()))
        m_nCurrentSheet = int(m_arSheets.size()) - 1;
}

// Edits through the record, so that the views are told before and after the change. HoldsRecord
// supplies the row, and a sheet without a record in this draft throws.
void CICDraft::SetSheetRect(const CICSheetRect& rect, CICSheet* sheet)
{
    BYTE* record = sheet != nullptr ? sheet->GetRecord() : nullptr;
    int hint = -1;
    if (record == nullptr || !HoldsRecord(record, hint))
        throw CInvalidArgException();
    GotoRecord(hint);
    Edit();
    if (auto* current = dynamic_cast<CICSheet*>(GetCurrentObject()))
        current->SetRect(rect);
    Post();
}

// ---- column texts ----

QString CICDraft::GetTypeText(BYTE* record)
{
    CICDraftObject* object = GetObjectOf(record);
    if (object == nullptr)
        return QString();
    // Later tests overwrite earlier ones, so the order ranks the kinds: a piece wins over any
    // geometry text. If nothing matches, the id stays 0 and the text is empty.
    unsigned id = 0;
    if (object->IsSheet())
        id = 3036;
    if (object->IsVariable())
        id = 3029;
    if (object->IsSign())
        id = 16825;
    if (const CICGeomObject* geom = object->GetGeom()) {
        const struct { const CRuntimeClass* cls; unsigned id; } kinds[] = {
            {KV_RUNTIME_CLASS(CICGeomPoint), 3030},      {KV_RUNTIME_CLASS(CICGeomSegment), 3033},
            {KV_RUNTIME_CLASS(CICGeomArch), 3032},       {KV_RUNTIME_CLASS(CICGeomSplain), 3034},
            {KV_RUNTIME_CLASS(CICGeomPoint3d), 3131},    {KV_RUNTIME_CLASS(CICGeomSegment3d), 3132},
            {KV_RUNTIME_CLASS(CICGeomSplain3d), 3133},   {KV_RUNTIME_CLASS(CICGeomSurface), 3152},
            {KV_RUNTIME_CLASS(CICGeomSurfacePlane), 3153},
        };
        // The loop does not stop at a hit, so the last match counts. A class derived from another
        // in the table must stand after it to get its own text.
        for (const auto& kind : kinds) {
            if (geom->IsKindOf(kind.cls))
                id = kind.id;
        }
    }
    if (object->IsDetal())
        id = 3035;
    return id != 0 ? kv::LoadStr(id) : QString();
}

QString CICDraft::GetInfoShowText(BYTE* record)
{
    CICDraftObject* object = GetObjectOf(record);
    return object != nullptr ? object->GetInfoText() : QString();
}

// ---- hooks ----

void CICDraft::SendToDraftViews(unsigned message, int lParam)
{
    if (m_pInterpreter != nullptr)
        m_pInterpreter->SendToDraftViews(message, lParam);
}

void CICDraft::SendToTabViews(unsigned message, int lParam)
{
    if (m_pInterpreter != nullptr)
        m_pInterpreter->SendToTabViews(message, lParam);
}

void CICDraft::OnChangeRecord()
{
    CICDataSet::OnChangeRecord();
    if (m_currentRecordWatcher)
        m_currentRecordWatcher();
}

// Sent while the record still has its old content, so a view can deal with the old picture before
// the change. WM_DRAFT_POSTED follows from AfterPost.
void CICDraft::BeforeEdit()
{
    SendToDraftViews(WM_DRAFT_BEFORE_CHANGE, GetCurRecord());
}

void CICDraft::BeforeDelete()
{
    SendToDraftViews(WM_DRAFT_BEFORE_CHANGE, GetCurRecord());
}

void CICDraft::BeforePost(eDSState pending)
{
    // Left for AfterPost, which compares it with its own record to tell a posted insert from other
    // cases. It is set before the early returns, so it is also right without an interpreter.
    m_pPostedRecord = pending == dsInsert ? GetCurRecordPtr() : nullptr;
    if (m_pInterpreter == nullptr)
        return;
    CICDraftObject* object = GetCurrentObject();
    if (object == nullptr)
        return;
    CICField* nop = GetField(COL_NOP);
    // A new record takes the line that makes it, which UncommentRecordsOfStep and
    // ReleaseNamesOfStep later search by. The surface record, if one is set, goes into new records
    // only.
    if (pending == dsInsert) {
        nop->SetAsInteger(m_pInterpreter->GetCurrentLine());
        if (BYTE* surface = m_surfaceRecord.Get()) {
            CICVariant value;
            value.SetPointer(ftRecordRef, surface);
            RefField(COL_SURFACE)->SetAsVariant(&value);
        }
        return;
    }
    if (pending != dsEdit)
        return;
    // The parameters are saved before the edit is posted, because AfterPost then refreshes the
    // pieces and the old values would be lost to undo.
    if (m_bDetalRefresh && object->IsLine())
        KeepPieceLineParams(static_cast<const CICGeomLine*>(object->GetGeom()));
    bool mark = object->IsVariable() != 0;
    if (object->IsDetal() && Option2(kv::opt::BACK_TO_DETAL_CHANGE))
        mark = true;
    if (Option2(kv::opt::BACK_TO_POINT_OR_LINE_CHANGE)) {
        if (object->IsPoint() || object->IsLine())
            mark = true;
        if (object->IsDetal() && IsPieceChangingOperator(m_pInterpreter->GetCurrentOperatorId()))
            mark = true;
    }
    if (mark)
        nop->SetAsInteger(m_pInterpreter->GetCurrentLine());
}

void CICDraft::KeepPieceLineParams(const CICGeomLine* line)
{
    if (!IsRollbackEnabled() || line == nullptr)
        return;
    // Each piece: its record, the count of values, the values.
    QByteArray data;
    int32_t pieces = 0;
    // Holds the place of the count, which is written over once the pieces are known. With 8-byte
    // pointers, one piece with two values takes 4 + 8 + 4 + 16 = 32 bytes. RestorePieceLineParams
    // reads this same layout, so the two must change together.
    data.append(reinterpret_cast<const char*>(&pieces), sizeof pieces);
    for (int row = 0; row < GetNumRecords(); ++row) {
        CICDraftObject* piece = GetObjectAt(row);
        if (piece == nullptr || !piece->IsDetal())
            continue;
        const std::vector<double> params = piece->GetContourLineParams(line);
        if (params.empty())
            continue;
        BYTE* record = GetRecordPtr(row);
        const int32_t count = int32_t(params.size());
        data.append(reinterpret_cast<const char*>(&record), sizeof record);
        data.append(reinterpret_cast<const char*>(&count), sizeof count);
        data.append(reinterpret_cast<const char*>(params.data()), qsizetype(params.size() * sizeof(double)));
        ++pieces;
    }
    if (pieces == 0)
        return;
    std::memcpy(data.data(), &pieces, sizeof pieces);
    SaveRollbackFunction(this, reinterpret_cast<const BYTE*>(data.constData()), int(data.size()),
                         &CICDraft::RestorePieceLineParams);
}

void CICDraft::RestorePieceLineParams(int, BYTE* data)
{
    // The values lie packed, so a pointer or a double may start at any offset, the first pointer
    // at 4. They are therefore copied out with memcpy and not read in place.
    int32_t pieces = 0;
    std::memcpy(&pieces, data, sizeof pieces);
    const BYTE* at = data + sizeof pieces;
    for (int32_t i = 0; i < pieces; ++i) {
        BYTE* record = nullptr;
        int32_t count = 0;
        std::memcpy(&record, at, sizeof record);
        at += sizeof record;
        std::memcpy(&count, at, sizeof count);
        at += sizeof count;
        std::vector<double> params(size_t(std::max(count, 0)));
        std::memcpy(params.data(), at, params.size() * sizeof(double));
        at += params.size() * sizeof(double);
        int row = -1;
        // The position has already moved past this piece's values, so a piece that is skipped does
        // not upset the next one. HoldsRecord comes before the object is read, as the record may
        // have left the draft since, and it also sets the row for the message.
        CICDraftObject* piece = HoldsRecord(record, row) ? GetObjectOf(record) : nullptr;
        if (piece == nullptr || !piece->IsDetal())
            continue;
        piece->SetContourLineParams(params);
        SendToDraftViews(WM_DRAFT_POSTED, row);
    }
}

void CICDraft::ApplyRecordColour()
{
    BYTE* record = GetCurRecordPtr();
    CICDraftObject* object = GetObjectOf(record);
    CICField* colour = GetField(COL_COLOR);
    // "Цвет -" keeps the value in the record but not in the drawing.
    if (object == nullptr || colour->GetIsNull(record) || object->IsColourCleared())
        return;
    // Reads four bytes, the size given to the colour column in CreateFields.
    object->ApplyColour(tabulon::Peek<uint32_t>(colour->GetPData(record)));
}

void CICDraft::AfterPost(eDSState posted)
{
    BYTE* record = GetCurRecordPtr();
    // A record appended by other code may sit in a reused block: handles
    // to the block's earlier record must not find it. Undo and redo put
    // back the same record without a post; its handles stay valid.
    const bool dropTag = posted == dsInsert && record == m_pPostedRecord && record != m_pFreshRecord;
    m_pFreshRecord = nullptr;
    m_pPostedRecord = nullptr;
    if (posted == dsInsert && record != nullptr) {
        // Entries of blocks long gone go when the map, about to grow, holds
        // many more than the draft; the room stays, so a draft drafted anew
        // fills the slots of the last run without growing or learning.
        if (m_records.IsFull() && m_records.Size() > 2 * m_arRecords.size() + 64)
            LearnAllRows();
        // Taken after LearnAllRows, which clears the map and would leave an earlier reference
        // dangling. With 100 rows, that clean-up waits until a full map holds more than 264
        // entries.
        RecordEntry& entry = m_records[record];
        if (dropTag)
            entry.tag = 0;
        entry.row = GetCurRecord();
    }
    CICDraftObject* object = GetObjectOf(record);
    // The binding is renewed at each post, after the tag is settled, so a reference the object
    // takes to its record gets the valid tag.
    if (object != nullptr)
        object->SetRecord(this, record);
    if (m_pInterpreter == nullptr)
        return;
    const int row = GetCurRecord();
    SendToDraftViews(WM_DRAFT_POSTED, row);
    if (object == nullptr)
        return;
    // Undone, the pieces get their parameters back from the step kept
    // before the edit: refreshed here, they would follow a line whose ends
    // are still where later steps put them.
    if (m_bDetalRefresh && posted == dsEdit && object->IsLine() && !IsUndoing()) {
        const auto* line = static_cast<const CICGeomLine*>(object->GetGeom());
        // A piece that reports a change is announced as posted though its record was not, so that
        // the views draw it again.
        for (int r = 0; r < GetNumRecords(); ++r) {
            CICDraftObject* piece = GetObjectAt(r);
            if (piece != nullptr && piece->IsDetal() && piece->UpdateContourLineParamsFor(line))
                SendToDraftViews(WM_DRAFT_POSTED, r);
        }
    }
    if (object->IsSheet())
        SendToTabViews(WM_DRAFT_RETAKE_TAB, 0);
    // An edit may have renamed the record, so names are registered after edits as well as inserts.
    // This keeps the templet's numbering in step with the names in use.
    if (posted == dsInsert || posted == dsEdit) {
        QString spare;
        const QStringView name = NameField()->GetIsNull(record) ? QStringView() : NameField()->GetTextView(record, spare);
        m_nameTemplet.RegisterNumberedName(name);
        if (m_pInterpreter->IsCaptureMode())
            m_pInterpreter->AddCapturedName(NameField()->GetIsNull(record) ? QString() : NameField()->GetAsString(record));
    }
    if (object->IsDetal())
        object->AfterPostInDraft();
    ApplyRecordColour();
}

int CICDraft::CanSortByClickFixRowInDbGrid()
{
    return Option1(kv::opt::SORT_BY_CLICK);
}

int IsCtrlKeyDown()
{
    // The modifiers can only be asked of a GUI application. Without one, or with no application at
    // all, the cast gives null and the key counts as not pressed.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                   && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
               ? 1
               : 0;
}

// ---- trio ----

CICDraftTrio::CICDraftTrio()
{
    // The columns come first, because adding the standard variables writes into them by number.
    m_draft.CreateFields();
    m_draft.AppendStandardVariables();
}
