/*
 * Keeps an algorithm as a table with one operator and its operand text per row, and covers its
 * columns, edit rules, archiving, conversion of old operands and row dialogs. CreateFields sets up
 * the columns that the other methods then reach by fixed position. Reads usually name a row, but
 * writes go to the current record, so writing code first moves there. Posting a row passes through
 * BeforePost and AfterPost, which may add an empty row at the end. Rows before m_nCurrentLine are
 * closed to editing, and dialogs run through a replaceable interface that may be absent.
 */
#include "interpreter/algorithm.h"

#include "geometry/exception.h"
#include "interpreter/interptables.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "settings/operatordefinition.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/field.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/fieldshowstr.h"
#include "tabulon/fieldvarchar.h"

#include <QFileInfo>

KV_IMPLEMENT_DYNCREATE(CICFieldOperatorId, CICFieldInt)
KV_IMPLEMENT_SERIAL(CICAlgorithm, CICDataSet, 1)

namespace {

// Set by SetAlgorithmUi and not deleted here. It may be null, so callers have to test what
// AlgorithmUi returns.
CICAlgorithmUi* g_algorithmUi = nullptr;

const QString kFolderRefName = QStringLiteral("FolderRef");

} // namespace

namespace kv {

CICAlgorithmUi* AlgorithmUi()
{
    // A helper thread asks nothing: its work is done again where it may.
    if (kv::DialogRefusedHere())
        return nullptr;
    return g_algorithmUi;
}

void SetAlgorithmUi(CICAlgorithmUi* ui)
{
    g_algorithmUi = ui;
}

AlgorithmSettings ReadAlgorithmSettings()
{
    // Filled afresh on each call, so a changed option counts from the next call on. Without
    // application parameters the struct's defaults are returned.
    AlgorithmSettings s;
    CICParamsCommon* common = GetAppParams();
    if (common == nullptr)
        return s;
    s.showLineNumbers = common->m_bShowLineNumbers != 0;
    s.algorithmPath = common->m_strAlgorithmPath;
    s.importPath = common->m_strImportPath;
    s.tmpPath = common->m_strTmpPath;
    // With parameters of another type only the line-number switch and the three paths are filled;
    // the remaining settings keep their defaults.
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(common);
    if (params == nullptr)
        return s;
    s.showBracketLevels = opt::TestBit(params->m_dwOptions2, opt::SHOW_BRACKET_LEVELS) != 0;
    s.tableOperatorEditing = opt::TestBit(params->m_dwOptions1, opt::TABLE_OPERATOR_EDITING) != 0;
    s.tableOperandEditing = opt::TestBit(params->m_dwOptions2, opt::TABLE_OPERAND_EDITING) != 0;
    s.colourOperators = params->m_bAnyOperatorColour != 0;
    s.indentChar = params->m_chBracketLevelSymbol;
    s.keepModulesWithDocument = params->m_bCheckChangeModuleList != 0;
    s.missingModuleParamText = params->m_strMissingModuleParamText;
    return s;
}

} // namespace kv

// ---------------------------------------------------------------- operator column

CICFieldOperatorId::CICFieldOperatorId() = default;

CICFieldOperatorId::CICFieldOperatorId(const QString& name)
    : CICFieldInt(name)
{
}

QString CICFieldOperatorId::GetMasterString(BYTE* record)
{
    QString text = CICFieldInt::GetMasterString(record);
    // The level column is linked by CreateFields or RelinkColumns; until then the plain name is
    // shown.
    if (m_pLevelField == nullptr || !kv::ReadAlgorithmSettings().showBracketLevels)
        return text;
    const int level = m_pLevelField->GetAsInteger(Rec(record));
    // One indent character per level: level 2 with "." puts ".." before the operator's name. The
    // stored id is not touched.
    if (level > 0)
        text.prepend(QString(level, kv::ReadAlgorithmSettings().indentChar));
    return text;
}

// ---------------------------------------------------------------- construction

CICAlgorithm::CICAlgorithm()
{
    m_nVersion = VERSION_NEW_LAYOUT;
}

CICAlgorithm::~CICAlgorithm() = default;

void CICAlgorithm::CreateFields(CICOperatorDefinitions* catalogue)
{
    // The columns are later fetched by the col constants, so the order of the AddField calls below
    // must match them.
    m_pCatalogue = catalogue;
    const kv::AlgorithmSettings settings = kv::ReadAlgorithmSettings();

    auto* number = new CICFieldShowStr(this, QStringLiteral("N"));
    number->SetShowFunction(&CICAlgorithm::FormatRowNumber);
    AddField(number);
    number->SetDisplayLabel(QStringLiteral("N"));
    number->SetDisplayCharAmount(5);
    number->SetReadOnly(1);
    number->SetVisible(settings.showLineNumbers ? 1 : 0);

    auto* op = new CICFieldOperatorId(QStringLiteral("Operator"));
    AddField(op);
    op->SetDisplayLabel(IDS_OPERATOR);
    op->SetDisplayCharAmount(16);
    // Without a catalogue, or with one that lacks the name column, the operator column gets no
    // master data to take names from.
    if (catalogue != nullptr && catalogue->GetNumFields() > CICOperatorDefinitions::colName)
        op->SetMasterData(catalogue, catalogue->GetField(CICOperatorDefinitions::colId),
                          catalogue->GetField(CICOperatorDefinitions::colName));
    op->SetMasterBadValue(kv::LoadStr(IDS_UNKNOWN));

    // Most operands are short: kept in the row itself, a run reads each row
    // from one place in memory, not from the row and then its text.
    auto* operand = new CICFieldVarChar(QStringLiteral("Operand"));
    operand->SetInlineUnits(kOperandInlineUnits);
    AddField(operand);
    operand->SetDisplayLabel(IDS_OPERAND);
    operand->SetChangeColorOnCuttedRow(1);

    auto* folder = new CICFieldRecordRef(kFolderRefName);
    AddField(folder);
    folder->SetVisible(0);
    // Folder references point to rows of this same table.
    folder->SetRefDataSet(this);
    SetFolderField(folder);

    auto* level = new CICFieldInt(QStringLiteral("OperatorBracketLevel"));
    AddField(level);
    level->SetVisible(0);
    // The level is derived data: UpdateBracketLevels works it out from the operators. The operator
    // column keeps a pointer to it for the indent.
    level->SetFieldKind(fkShow);
    op->m_pLevelField = level;

    CreateData(INITIAL_ROWS);
    SetStateBrowse();
    EnableRollback(0);
    m_nCurrentLine = 0;
    m_nVersion = VERSION_NEW_LAYOUT;
    SetShowFolders(0);
}

void CICAlgorithm::RelinkColumns()
{
    // Tables without the level column have nothing to link. The cast skips an operator column of
    // the plain integer type.
    if (GetNumFields() <= colBracketLevel)
        return;
    if (auto* op = dynamic_cast<CICFieldOperatorId*>(GetField(colOperator)))
        op->m_pLevelField = GetField(colBracketLevel);
}

QString CICAlgorithm::FormatRowNumber(BYTE* record)
{
    // A null record stands for the current row. Rows count from 0 and the display from 1, so row 0
    // shows "1".
    const int row = record != nullptr ? tabulon::RecordRow(record) : GetCurRecord();
    return kv::Sprintf(QStringLiteral("%ld"), row + 1);
}

// ---------------------------------------------------------------- row access

int CICAlgorithm::GetOperatorIdAt(int row) const
{
    return GetField(colOperator)->GetAsInteger(GetRecordPtr(row));
}

QString CICAlgorithm::GetOperandAt(int row) const
{
    return GetField(colOperand)->GetAsString(GetRecordPtr(row));
}

QString CICAlgorithm::GetOperand(BYTE* record) const
{
    return GetField(colOperand)->GetAsString(record);
}

void CICAlgorithm::SetOperand(const QString& text)
{
    GetField(colOperand)->SetAsString(text);
}

int CICAlgorithm::CountModuleCalls() const
{
    int count = 0;
    for (int row = 0; row < GetNumRecords(); ++row)
        if (!GetIsComment(row) && GetOperatorIdAt(row) == OP_MODULE)
            ++count;
    return count;
}

int CICAlgorithm::CountOperatorRows(int id, int withComments) const
{
    int count = 0;
    // A nonzero withComments counts commented-out rows as well.
    for (int row = 0; row < GetNumRecords(); ++row)
        if (GetOperatorIdAt(row) == id && (withComments || !GetIsComment(row)))
            ++count;
    return count;
}

int CICAlgorithm::FindOperatorRow(int id)
{
    // A hit also makes the row current, which callers such as EditModuleParameters have to allow
    // for. Commented-out rows are found too, and a miss leaves the current row alone.
    for (int row = 0; row < GetNumRecords(); ++row)
        if (GetOperatorIdAt(row) == id) {
            GotoRecord(row);
            return row;
        }
    return -1;
}

QStringList CICAlgorithm::SplitItems(const QString& text, bool removeQuotes)
{
    QStringList items;
    QString item;
    // Kept apart from the item's text so that an empty pair of quotes still counts as an item.
    // With quotes removed, a "b c" "" gives a, b c and an empty item.
    bool inItem = false;
    bool quoted = false;
    for (const QChar ch : text) {
        // A quote only switches the mode and does not end an item, so x"y z" is the single item xy
        // z. An unclosed quote runs to the end of the text.
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
            inItem = true;
            if (!removeQuotes)
                item += ch;
            continue;
        }
        if (!quoted && (ch == QLatin1Char(' ') || ch == QLatin1Char('\t'))) {
            if (inItem)
                items.append(item);
            item.clear();
            inItem = false;
            continue;
        }
        item += ch;
        inItem = true;
    }
    if (inItem)
        items.append(item);
    return items;
}

void CICAlgorithm::GetParamOperands(QStringList& list, int kind)
{
    list.clear();
    // Kind 1 asks for the parameter names, any other value for their descriptors. The lookup moves
    // the current row.
    const int id = kind == 1 ? OP_PARAMETERS : OP_PARAM_DESCRIPTOR;
    const int row = FindOperatorRow(id);
    if (row < 0)
        return;
    list = SplitItems(GetOperandAt(row), true);
}

void CICAlgorithm::SplitOperandAt(QStringList& list, int row, int quotes) const
{
    // A nonzero quotes means that the quote characters are removed, not kept.
    list = SplitItems(GetOperandAt(row), quotes != 0);
}

QString CICAlgorithm::FirstOperandItem(const QString& operand)
{
    int start = 0;
    while (start < operand.size() && operand[start] == QLatin1Char(' '))
        ++start;
    const QString text = operand.mid(start);
    if (text.startsWith(QLatin1Char('"'))) {
        // Starting at 2 steps over a doubled opening quote: ""a b"" is cut before its closing
        // quotes and the loop below strips the leading ones, leaving a b. A single pair works the
        // same way.
        const qsizetype end = text.indexOf(QLatin1Char('"'), 2);
        QString item = end < 0 ? text : text.left(end);
        while (item.startsWith(QLatin1Char('"')))
            item.remove(0, 1);
        return item;
    }
    // Only a blank ends an unquoted item here, whereas SplitItems also stops at a tab.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

int CICAlgorithm::FindNthOperandRow(int id, int n, QString* operand) const
{
    int seen = 0;
    for (int row = 0; row < GetNumRecords(); ++row) {
        // n counts from 0 over rows that are neither commented out nor blank, so n = 1 is the
        // second row with a real operand. The output is written only on a hit.
        if (GetIsComment(row) || GetOperatorIdAt(row) != id)
            continue;
        const QString text = GetOperandAt(row);
        if (text.trimmed().isEmpty())
            continue;
        if (seen++ == n) {
            *operand = text;
            return row;
        }
    }
    return -1;
}

void CICAlgorithm::GetOperatorFileOperand(int id, int n, QString& result)
{
    QString operand;
    // On a miss, and on the refused module path below, result keeps what the caller put in it.
    if (FindNthOperandRow(id, n, &operand) < 0)
        return;
    QString item = FirstOperandItem(operand);
    if (id == OP_MODULE_FILE) {
        if (m_pDocument != nullptr) {
            // A name that leaves the algorithm folders names no file.
            try {
                item = m_pDocument->ResolveModulePath(item, 0);
            } catch (const CICException&) {
                return;
            }
        }
    } else if (id == OP_IMPORT_1 || id == OP_IMPORT_2) {
        // One leading backslash means relative to the import folder: \a.txt gets the import path
        // in front. Two mark a network path, which stays as it is.
        if (item.startsWith(QLatin1Char('\\')) && !item.startsWith(QStringLiteral("\\\\")))
            item.prepend(kv::ReadAlgorithmSettings().importPath);
    }
    result = item;
}

QString CICAlgorithm::GetModulePath(int n)
{
    int seen = 0;
    int found = -1;
    for (int row = 0; row < GetNumRecords(); ++row) {
        if (GetIsComment(row) || GetOperatorIdAt(row) != OP_MODULE)
            continue;
        // Unlike FindNthOperandRow, this also counts module rows with a blank operand.
        if (seen++ == n) {
            found = row;
            break;
        }
    }
    if (found < 0)
        return QString();
    QString name = FirstOperandItem(GetOperandAt(found));
    const bool local = name.startsWith(QLatin1Char('/'));
    const bool server = name.startsWith(QStringLiteral("\\\\"));
    // \x goes under the algorithm folder and a bare x under this algorithm's own folder, while /x,
    // c:\x and \\server\x stay as written.
    if (name.startsWith(QLatin1Char('\\')) && !name.contains(QStringLiteral("\\\\")))
        name.prepend(kv::ReadAlgorithmSettings().algorithmPath);
    else if (!local && !server && (name.size() < 2 || name[1] != QLatin1Char(':')))
        name.prepend(m_strFolder);
    // The name as written wins if such a file exists; only otherwise is the document's extension
    // added. Without a document the name is returned without this test.
    if (m_pDocument != nullptr && !QFileInfo::exists(kv::LocalPath(name)))
        name += m_pDocument->GetFilterExtension();
    return name;
}

bool CICAlgorithm::IsSameAlgorithm(CICAlgorithm* other)
{
    if (other == nullptr)
        return false;
    // The cheap member comparisons come first, so the tables are compared row by row only when
    // everything else agrees.
    return m_tModified == other->m_tModified && m_strName == other->m_strName && m_strFolder == other->m_strFolder
        && m_strPassword == other->m_strPassword && CICDataSet::IsEqualTo(other) != 0;
}

// ---------------------------------------------------------------- hooks

void CICAlgorithm::ReloadParams()
{
    if (GetNumFields() > colN)
        GetField(colN)->SetVisible(kv::ReadAlgorithmSettings().showLineNumbers ? 1 : 0);
    // Levels switched on are shown at once, not from the next edit.
    UpdateBracketLevels();
}

uint32_t CICAlgorithm::GetRecColor(int row, int column)
{
    if (column != colOperator || m_pCatalogue == nullptr || !kv::ReadAlgorithmSettings().colourOperators)
        return ICCOLOR_NONE;
    const int id = GetOperatorIdAt(row);
    // A negative id would turn into a huge number in the unsigned lookup below.
    if (id < 0)
        return ICCOLOR_NONE;
    const int entry = m_pCatalogue->FindRow(uint32_t(id));
    return entry < 0 ? ICCOLOR_NONE : m_pCatalogue->GetColour(entry);
}

int CICAlgorithm::IsCellEditable(int row, int field)
{
    // The bound grid asks by field, whether column "N" is shown or not.
    if (field < 0 || field >= GetNumFields() || !CICDataSet::IsCellEditable(row, field) || row < m_nCurrentLine)
        return 0;
    // Commented-out rows can be typed into whatever the options say, so this must come before the
    // two option tests.
    if (GetIsComment(row))
        return 1;
    const kv::AlgorithmSettings settings = kv::ReadAlgorithmSettings();
    // A set option closes the cell for direct typing; it does not open it.
    if (field == colOperator && settings.tableOperatorEditing)
        return 0;
    if (field == colOperand && settings.tableOperandEditing)
        return 0;
    return 1;
}

int CICAlgorithm::CanDeleteRecord(int row)
{
    // Rows before the current line are fixed, while the current line itself may still change. The
    // edit and insert checks follow the same rule.
    return row >= m_nCurrentLine ? 1 : 0;
}

int CICAlgorithm::CanEditRecord(int row)
{
    return row >= m_nCurrentLine ? 1 : 0;
}

int CICAlgorithm::CanInsertRecord(int row)
{
    return row >= m_nCurrentLine ? 1 : 0;
}

void CICAlgorithm::BeforePost(eDSState pending)
{
    CICDataSet::BeforePost(pending);
    // Tables built row by row append theirs, and what a table that no
    // window shows goes through (loads, conversions) keeps its rows; only a
    // shown row edited in place takes the place of the empty row where the
    // user types.
    const int row = GetCurRecord();
    // Only the last row qualifies, and only if its operator id is not 0, since a last row with id
    // 0 already serves as the empty one. A row number that is already remembered means an earlier
    // pass is still open.
    if (pending != dsEdit || m_nRowBeforeEmptyRow >= 0 || GetNumControls() == 0 || IsLockUpdate() || row < 0
        || row != GetNumRecords() - 1
        || GetNumFields() <= colOperator || GetOperatorIdAt(row) == 0)
        return;
    m_nRowBeforeEmptyRow = row;
    // Opens a group that AfterPost closes once the empty row is added, so the two methods must be
    // changed together.
    SaveRollbackBegin();
}

void CICAlgorithm::AfterPost(eDSState posted)
{
    // Views hear only about a post on the current line; the last argument is 1 for an inserted row
    // and 0 for an edited one.
    if (!IsLockUpdate() && m_pDocument != nullptr && GetCurRecord() == m_nCurrentLine)
        m_pDocument->SendMessageToOperatorViews(MSG_CURRENT_LINE, m_nCurrentLine, posted == dsInsert ? 1 : 0);
    // Only the edit that BeforePost marked goes on. The Post of the empty row below comes back
    // here as an insert and stops at this test.
    if (posted != dsEdit || m_nRowBeforeEmptyRow < 0 || m_nRowBeforeEmptyRow != GetCurRecord())
        return;
    const int row = m_nRowBeforeEmptyRow;
    try {
        Append();
        Post();
        // Append made the new row current, so the user's row has to be selected again.
        GotoRecord(row);
    } catch (...) {
        // The mark and the group are cleared on failure too; a mark left behind would stop later
        // edits from adding their empty row.
        m_nRowBeforeEmptyRow = -1;
        SaveRollbackEnd();
        throw;
    }
    m_nRowBeforeEmptyRow = -1;
    SaveRollbackEnd();
}

void CICAlgorithm::AfterDelete()
{
    if (!IsLockUpdate() && m_pDocument != nullptr && GetCurRecord() == m_nCurrentLine)
        m_pDocument->SendMessageToOperatorViews(MSG_CURRENT_LINE, m_nCurrentLine, 1);
}

void CICAlgorithm::SerializeReal(CArchive& ar)
{
    if (GetNumFields() > colFolderRef)
        GetField(colFolderRef)->SetFieldName(kFolderRefName);
    Serialize2001(ar);
}

// ---------------------------------------------------------------- archive

void CICAlgorithm::BuildOldLayoutColumns(CICDataSet& set)
{
    // The three columns sit at the same positions as in the full table, which lets the old-layout
    // store and load use the same col constants on both sides.
    auto* number = new CICFieldShowStr(&set, QStringLiteral("N"));
    number->m_pfnShowString = &CICDataSet::GetRowNum;
    set.AddField(number);
    number->SetDisplayLabel(QStringLiteral("N"));
    number->SetDisplayCharAmount(5);
    number->SetReadOnly(1);
    auto* op = new CICFieldInt(QStringLiteral("Operator"));
    set.AddField(op);
    op->SetDisplayLabel(IDS_OPERATOR);
    op->SetDisplayCharAmount(16);
    auto* operand = new CICFieldVarChar(QStringLiteral("Operand"));
    set.AddField(operand);
    operand->SetDisplayLabel(IDS_OPERAND);
    operand->SetChangeColorOnCuttedRow(1);
    set.CreateData(0);
    set.SetStateBrowse();
}

void CICAlgorithm::Serialize(CArchive& ar)
{
    if (GetNumFields() > colFolderRef)
        GetField(colFolderRef)->SetFieldName(kFolderRefName);
    // The version follows the layout flag on both reading and writing, before the branch is
    // chosen.
    m_nVersion = m_bNewLayout ? VERSION_NEW_LAYOUT : VERSION_OLD_LAYOUT;
    if (m_bNewLayout) {
        // Stored in the data set's older variant: the newer format is not
        // used for algorithms.
        SetWriteCurVersion(0);
        CICDataSet::Serialize(ar);
    } else if (ar.IsStoring()) {
        StoreOldLayout(ar);
    } else {
        LoadOldLayout(ar);
    }
    // Levels are worked out again after loading, whichever layout was read; the old one does not
    // carry them at all.
    if (ar.IsLoading())
        UpdateBracketLevels();
}

void CICAlgorithm::StoreOldLayout(CArchive& ar)
{
    CICDataSet set;
    BuildOldLayoutColumns(set);
    // The temporary set does the writing, so it needs this table's choice of text encoding.
    set.m_bStoreUnicode = m_bStoreUnicode;
    // Rows beyond the serializable count stay out of the archive.
    const int count = qMin(GetNumSerializableRecords(), GetNumRecords());
    set.CreateData(count);
    for (int row = 0; row < count; ++row) {
        set.GotoRecord(row);
        BYTE* record = GetRecordPtr(row);
        tabulon::RecordState(set.GetRecordPtr(row)) = tabulon::RecordState(record);
        for (int j = colOperator; j <= colOperand; ++j) {
            CICField* field = GetField(j);
            // Null cells are skipped so that they stay null in the copy and do not become 0 or an
            // empty text.
            if (!field->GetIsNull(record)) {
                if (j == colOperator)
                    set.GetField(j)->SetAsInteger(field->GetAsInteger(record));
                else
                    set.GetField(j)->SetAsString(field->GetAsString(record));
            }
        }
    }
    set.Serialize(ar);
}

void CICAlgorithm::LoadOldLayout(CArchive& ar)
{
    // Read aside first: a damaged archive leaves the table as it was.
    CICDataSet set;
    BuildOldLayoutColumns(set);
    set.m_bLoadUnicode = m_bLoadUnicode;
    set.Serialize(ar);

    const int count = set.GetNumRecords();
    std::vector<BYTE*> records;
    records.reserve(size_t(count));
    // All new records exist before the old ones are replaced, so a failure up to here leaves the
    // table unchanged.
    for (int i = 0; i < count; ++i)
        records.push_back(NewRecord());
    // Controls stay locked until the filters are rebuilt, so that none of them draws a half-filled
    // table.
    LockControls();
    ClearRollbackInfo();
    ReplaceRecords(std::move(records));
    for (int row = 0; row < count; ++row) {
        // The setters below write to the current record. Setting the index directly avoids the
        // row-change handling of GotoRecord.
        m_nCurRecord = row;
        BYTE* source = set.GetRecordPtr(row);
        tabulon::RecordState(GetRecordPtr(row)) = tabulon::RecordState(source);
        if (!set.GetField(colOperator)->GetIsNull(source))
            GetField(colOperator)->SetAsInteger(set.GetField(colOperator)->GetAsInteger(source));
        if (!set.GetField(colOperand)->GetIsNull(source))
            GetField(colOperand)->SetAsString(set.GetField(colOperand)->GetAsString(source));
    }
    if (m_pOldRecord == nullptr)
        m_pOldRecord = NewRecord();
    m_eState = dsBrowse;
    // The last row becomes current; an empty table gets -1.
    m_nCurRecord = count - 1;
    RebuildFilters();
    UnLockControls(0);
    // Comes last, because filling the rows is loading and should not leave the table marked as
    // changed.
    ClearModified();
}

void CICAlgorithm::UpdateBracketLevels()
{
    if (!kv::ReadAlgorithmSettings().showBracketLevels || GetNumFields() <= colBracketLevel)
        return;
    CICField* level = GetField(colBracketLevel);
    const int remembered = m_nCurRecord;
    int depth = 0;
    for (int row = 0; row < GetNumRecords(); ++row) {
        const int id = GetOperatorIdAt(row);
        // Lowered before the row is written and raised after an opening one, so both brackets of a
        // pair show the same level: open, x, close gives 0, 1, 0. The depth > 0 test keeps an
        // unmatched close at 0.
        if (id == OP_BRACKET_CLOSE && depth > 0)
            --depth;
        // Straight into the record: no edit state, no undo step.
        m_nCurRecord = row;
        level->SetAsInteger(depth);
        if (id == OP_BRACKET_OPEN)
            ++depth;
    }
    // The index was moved without notice to anyone, so it has to be put back the same way.
    m_nCurRecord = remembered;
}

// ---------------------------------------------------------------- conversions

namespace {

// Edits and posts a row through a change of one column.
template <class F>
void EditRow(CICDataSet& set, int row, F change)
{
    // The change writes to the current record, so the move and Edit must come first. Post runs the
    // table's BeforePost and AfterPost hooks for the row.
    set.GotoRecord(row);
    set.Edit();
    change();
    set.Post();
}

} // namespace

void CICAlgorithm::ConvertOperatorsOfVersion4()
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        int id = GetOperatorIdAt(row);
        if (id == 1054)
            id = 1006;
        else if (id == 1055)
            id = 1025;
        else if (id == 1056)
            id = 1048;
        // Every row is posted, also those whose id did not change. No new id is among the old
        // ones, so a second run maps nothing further.
        EditRow(*this, row, [&] { GetField(colOperator)->SetAsInteger(id); });
    }
}

void CICAlgorithm::ConvertOperatorsOfVersion19()
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        const int id = GetOperatorIdAt(row);
        // In contrast to the version 4 conversion, only rows with one of these two ids are edited
        // and posted.
        if (id == 1150)
            EditRow(*this, row, [&] { GetField(colOperator)->SetAsInteger(1164); });
        else if (id == 1151)
            EditRow(*this, row, [&] { GetField(colOperator)->SetAsInteger(1165); });
    }
}

void CICAlgorithm::ConvertOperatorsForVersion14()
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        int id = GetOperatorIdAt(row);
        if (id == 1117)
            id = 1065;
        // Only 1117 changes, to 1065; the other rows are posted with the id they had.
        EditRow(*this, row, [&] { GetField(colOperator)->SetAsInteger(id); });
    }
}

QString CICAlgorithm::ReplaceSeparatorCommas(const QString& text)
{
    // A comma separates arguments, except inside a quoted text and between
    // two digits outside every bracket and measurement group, where it is a
    // decimal comma.
    QString result = text;
    bool quoted = false;
    int brackets = 0;
    bool bar = false;
    bool backslash = false;
    // Characters are replaced one for one, so the index stays valid while the text changes.
    // "1,5,(2,3)" becomes "1,5;(2;3)": the first comma is decimal, the second has no digit after
    // it and the third is inside brackets.
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar ch = result[i];
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (ch == QLatin1Char('(') || ch == QLatin1Char('['))
            ++brackets;
        else if ((ch == QLatin1Char(')') || ch == QLatin1Char(']')) && brackets > 0)
            --brackets;
        else if (ch == QLatin1Char('|'))
            bar = !bar;
        else if (ch == QLatin1Char('\\'))
            backslash = !backslash;
        else if (ch == QLatin1Char(',')) {
            const bool grouped = brackets > 0 || bar || backslash;
            // The neighbour tests also keep a comma at either end of the text from reading outside
            // it. "1,2,3" stays whole, since both commas stand between digits.
            const bool decimal = !grouped && i > 0 && i + 1 < result.size() && result[i - 1].isDigit()
                && result[i + 1].isDigit();
            if (!decimal)
                result[i] = QLatin1Char(';');
        }
    }
    return result;
}

void CICAlgorithm::ReplaceOperandCommas()
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        const QString operand = GetOperandAt(row);
        if (!operand.contains(QLatin1Char(',')))
            continue;
        const QString converted = ReplaceSeparatorCommas(operand);
        // A comma alone does not mean a change: "1,5" comes back the same and its row is not
        // posted.
        if (converted != operand)
            EditRow(*this, row, [&] { SetOperand(converted); });
    }
}

bool CICAlgorithm::ReorderOperandOfVersion21(int id, const QString& text, QString* result)
{
    QStringList items = SplitItems(text, true);
    // Operator 1162 moves two items, so it needs at least two. On false the result is left unset
    // and the caller keeps the row.
    if (items.isEmpty() || (id == 1162 && items.size() < 2))
        return false;
    auto moveFirstTo = [&items](int index) {
        const QString first = items.takeFirst();
        // Pads with empty items so that the target index exists. With four items a b c d, index 3
        // gives b c d a.
        while (items.size() < index)
            items.append(QString());
        items.insert(index, first);
    };
    switch (id) {
    case 1156: moveFirstTo(3); break;
    case 1157: moveFirstTo(1); break;
    case 1158: moveFirstTo(2); break;
    case 1162:
        // Moving the first item to index 3 twice shifts the leading pair and keeps its order: a b
        // c d becomes b c d a and then c d a b.
        moveFirstTo(3);
        moveFirstTo(3);
        break;
    default: return false;
    }
    *result = items.join(QLatin1Char(' '));
    return true;
}

void CICAlgorithm::ConvertOperandsOfVersion21()
{
    for (int row = 0; row < GetNumRecords(); ++row) {
        const int id = GetOperatorIdAt(row);
        // The same ids as in ReorderOperandOfVersion21; a new case there has no effect until it is
        // listed here too.
        if (id != 1156 && id != 1157 && id != 1158 && id != 1162)
            continue;
        // A row with too few items stays as it is; the others still convert.
        QString converted;
        if (ReorderOperandOfVersion21(id, GetOperandAt(row), &converted))
            EditRow(*this, row, [&] { SetOperand(converted); });
    }
}

// ---------------------------------------------------------------- dialogs

void kv::SplitAtCaret(const QString& text, int caret, QString* head, QString* tail)
{
    *head = caret > 0 ? text.left(caret) : text;
    *tail = caret > 0 ? text.mid(caret) : QString();
}

QString kv::ReplaceLastWord(const QString& head, const QString& name)
{
    static const QString kOperators = QStringLiteral("()-+*/^><=&~");
    // Replaces what follows the last operator: "a+bc" with the name xy gives "a+xy". Blanks are
    // not operators, so a head without any operator is replaced whole.
    for (qsizetype i = head.size() - 1; i >= 0; --i)
        if (kOperators.contains(head[i]))
            return head.left(i + 1) + name;
    return name;
}

void CICAlgorithm::CallSelectList(const QString& text)
{
    CICAlgorithmUi* ui = kv::AlgorithmUi();
    if (ui == nullptr)
        return;
    QString head;
    QString tail;
    // A caret at 0 or below counts as the end of the text: everything becomes the head and the
    // tail is empty.
    kv::SplitAtCaret(text, ui->GetCellEditorCaret(), &head, &tail);
    const int column = ui->GetOperatorListColumn(m_pDocument);
    // Hiding the row-number column moves the operand one grid column to the left.
    const int operandColumn = GetField(colN)->GetVisible() ? 3 : 2;
    if (column < 0 || column != operandColumn)
        return;
    QString name;
    if (!ui->ChooseVariable(m_pDocument, head, &name))
        return;
    name = kv::ReplaceLastWord(head, name);
    // A row already being edited or inserted keeps its state, so what was entered in its other
    // columns goes into the same Post.
    if (GetState() != dsEdit && GetState() != dsInsert)
        Edit();
    SetOperand(name + tail);
    Post();
    // The length of the part before the tail: for "a+b*2" with the caret at 3 and the name xy, the
    // operand becomes "a+xy*2" and 4 is passed.
    ui->FinishCellEdit(int(name.size()));
}

void CICAlgorithm::EditModuleParameters(int row)
{
    const int first = FindOperatorRow(OP_PARAMETERS);
    if (first < 0)
        return;
    // Only the first parameter row can be edited. From any other one the user gets a message and
    // is taken to the first.
    if (row != first) {
        kv::MessageBoxId(IDS_MANY_PARAMETER_ROWS);
        GotoRecord(first);
        return;
    }
    QStringList descriptors;
    QStringList names;
    GetParamOperands(descriptors, 0);
    GetParamOperands(names, 1);
    CICDSModuleParamTable table;
    table.CreateFields();
    QStringList values;
    // One empty value per name, so the list passed to Fill is as long as the names.
    for (int i = 0; i < names.size(); ++i)
        values.append(QString());
    table.Fill(descriptors, names, &values);
    table.GetField(CICDSModuleParamTable::colExplanation)->SetReadOnly(0);
    table.GetField(CICDSModuleParamTable::colName)->SetReadOnly(0);

    CICAlgorithmUi* ui = kv::AlgorithmUi();
    if (ui == nullptr)
        return;
    const QString caption = kv::FormatStr(IDS_MODULE_PARAMETERS, QFileInfo(kv::MapStoredPath(m_strName)).completeBaseName());
    QString designation = m_pDocument != nullptr ? m_pDocument->GetDesignation() : m_strDesignation;
    if (!ui->EditModuleParameters(table, caption, m_strFolder, &designation, m_strName))
        return;

    QStringList edited;
    table.GetNames(edited);
    QString namesText;
    // Each name gets a blank before it, so A and B give " A B"; SplitItems skips the leading blank
    // when the operand is read again.
    for (const QString& name : edited)
        namesText += QLatin1Char(' ') + name;
    table.GetDescriptors(edited);
    QString descriptorsText;
    for (const QString& descriptor : edited)
        descriptorsText += QLatin1Char(' ') + descriptor;

    EditRow(*this, first, [&] { SetOperand(namesText); });
    // Looked up only now, because the dialog may be cancelled before this point. An existing
    // descriptor row is overwritten wherever it stands.
    const int descriptorRow = FindOperatorRow(OP_PARAM_DESCRIPTOR);
    if (descriptorRow >= 0) {
        EditRow(*this, descriptorRow, [&] { SetOperand(descriptorsText); });
    } else {
        // A new descriptor row goes directly below the names: inserted before the next row, or
        // appended when the names are in the last row.
        if (first + 1 < GetNumRecords()) {
            GotoRecord(first + 1);
            Insert();
        } else {
            Append();
        }
        // Insert or Append has already opened the new row, so its cells are written directly and
        // not through EditRow, which would open it again.
        GetField(colOperator)->SetAsInteger(OP_PARAM_DESCRIPTOR);
        SetOperand(descriptorsText);
        Post();
    }
    // The lookups and edits above moved the current row, so it is set back to the parameter row.
    GotoRecord(first);
    if (m_pDocument != nullptr)
        m_pDocument->SetDesignation(designation);
}

void CICAlgorithm::EditOperatorRow(int row, int editable)
{
    GotoRecord(row);
    const int id = GetOperatorIdAt(row);
    QString name;
    const CICOperatorDefinition* definition = nullptr;
    if (m_pCatalogue != nullptr) {
        // An id missing from the catalogue leaves the definition null, and the dialog is then not
        // opened.
        const int entry = m_pCatalogue->FindRow(uint32_t(id));
        if (entry >= 0) {
            name = m_pCatalogue->GetField(CICOperatorDefinitions::colName)->GetAsString(m_pCatalogue->GetRecordPtr(entry));
            definition = m_pCatalogue->GetDefinition(entry);
        }
    }
    const QString caption = kv::FormatStr(editable ? IDS_EDIT_OPERATOR : IDS_VIEW_OPERATOR, name);
    const QStringList items = SplitItems(GetOperandAt(row), true);
    CICAlgorithmUi* ui = kv::AlgorithmUi();
    if (items.isEmpty() || definition == nullptr || ui == nullptr)
        return;

    // Every item gets a row, also those past the end of the grammar, so that
    // writing the row back loses none of them.
    std::vector<int> types;
    CICDSModuleParamTable table;
    table.CreateFields();
    // Switched on only while the rows are appended, and off again before the dialog gets the
    // table.
    table.SetStructureEdit(1);
    for (int i = 0; i < items.size(); ++i) {
        const CICOperandDefinition* node = definition->GetOperandDefinition(i);
        table.Append();
        table.GetField(CICDSModuleParamTable::colExplanation)->SetAsString(node != nullptr ? node->GetPrompt() : QString());
        table.GetField(CICDSModuleParamTable::colName)->SetAsString(items[i]);
        table.Post();
        // Kept parallel to the table rows, so types[i] belongs to row i; items past the grammar
        // get type 0.
        types.push_back(node != nullptr ? node->GetType() : 0);
    }
    table.SetStructureEdit(0);
    table.GetField(CICDSModuleParamTable::colExplanation)->SetDisplayLabel(IDS_DESCRIPTION);
    table.GetField(CICDSModuleParamTable::colName)->SetDisplayLabel(IDS_OPERAND);
    table.GetField(CICDSModuleParamTable::colName)->SetReadOnly(editable ? 0 : 1);
    // The value column is not needed for values here and serves as a read-only note.
    CICField* note = table.GetField(CICDSModuleParamTable::colValue);
    note->SetDisplayLabel(IDS_NOTE);
    note->SetDisplayWidth(150);
    note->SetReadOnly(1);

    // Clears what an earlier dialog may have drawn, before this one starts.
    if (m_pDocument != nullptr)
        m_pDocument->ClearDraftObjects();
    bool execute = false;
    const bool ok = ui->EditOperator(table, caption, definition, editable != 0, &execute);
    if (ok && editable) {
        QStringList written;
        for (int i = 0; i < table.GetNumRecords(); ++i) {
            const QString item = table.GetField(CICDSModuleParamTable::colName)->GetAsString(table.GetRecordPtr(i));
            // The table may come back with more rows than it had; those have no entry in types and
            // take type 0.
            written.append(ui->NormaliseOperandItem(item, i < int(types.size()) ? types[size_t(i)] : 0, id, i));
        }
        const QString operand = written.join(QLatin1Char(' '));
        EditRow(*this, row, [&] { SetOperand(operand); });
        // Stepping comes after the row is posted, so that the step runs with the new operand.
        if (execute && m_pDocument != nullptr)
            m_pDocument->StepForward();
    }
    // Runs after a cancel as well, so that objects drawn during the dialog do not stay in the
    // views.
    if (m_pDocument != nullptr) {
        m_pDocument->ClearDraftObjects();
        m_pDocument->InvalidateDraftViews();
    }
}
