/*
 * Runs an algorithm's rows against a draft. It keeps the stack of nested modules, whose top is
 * mirrored in m_pAlgorithm, and looks operators up in a catalogue to name, classify and build
 * them. Attach the draft before the formulas, because the calculator's name sources are rebuilt
 * only when the formulas are set. State that lives outside the draft, such as the current line or
 * the block call records, is saved through rollback functions that the draft calls on undo.
 * Interactive masters form a chain in which the active one owns its parent.
 */
#include "interpreter/interpreter.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geomsplain.h"
#include "interpreter/algorithm.h"
#include "interpreter/operatorregistry.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "settings/paramscommon.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstring>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICOperatorDefinitionEx, CICOperatorDefinition, 1)

namespace {

// Returns a reference so that the setter can write through it. The pointer is null until a factory
// is set, and the local static exists from the first call on, whatever the start-up order of other
// statics.
CICMasterFactory*& FactorySlot()
{
    static CICMasterFactory* factory = nullptr;
    return factory;
}

int ShiftKeyDown()
{
    // The keyboard can be asked only under a QGuiApplication; with a console application, or none
    // at all, the cast gives null and the key counts as up.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                   && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
               ? 1
               : 0;
}

// Operators whose rows name objects, with where the names begin and
// whether each is followed by a partner item.
struct ObjectListRow
{
    int id;
    int start;
    int pairs;
};
// For example, {1048, 1, 1} says that the names of operator 1048 begin at item 1, counted from 0,
// and that a partner item follows each. The search goes by id, so the order of entries is free,
// but an id must appear once.
constexpr ObjectListRow kObjectLists[] = {
    {1021, 0, 0}, {1114, 0, 0}, {1054, 0, 1}, {1149, 0, 1}, {1025, 1, 0}, {1038, 1, 0}, {1043, 1, 0},
    {1055, 1, 0}, {1065, 1, 0}, {1087, 1, 0}, {1117, 1, 0}, {1048, 1, 1}, {1006, 2, 0}, {1022, 2, 0},
    {1023, 2, 0}, {1024, 2, 0}, {1157, 2, 0}, {1163, 2, 0}, {1049, 2, 1}, {1044, 3, 0}, {1074, 3, 0},
    {1075, 3, 0}, {1084, 3, 0}, {1110, 3, 0}, {1158, 3, 0}, {1156, 4, 0}, {1162, 4, 0}, {1160, 5, 0},
};

// Piece operators that do not ask for a piece of their own.
bool IsPieceOperatorException(int id)
{
    return id == 1042 || id == 1043 || id == 1118 || id == 1136 || id == 1137 || id == 1147;
}

} // namespace

namespace kv {
CICMasterFactory* MasterFactory()
{
    return FactorySlot();
}
// Stores the bare pointer; nothing here deletes the factory, so it has to outlive its use.
void SetMasterFactory(CICMasterFactory* factory)
{
    FactorySlot() = factory;
}
} // namespace kv

// ---------------------------------------------------------------- small classes

void CICOperatorDefinitionEx::CopyData(CICDataObject* source)
{
    CICOperatorDefinition::CopyData(source);
    // The handlers are copied only from a definition of this same class; with a plain source the
    // present ones stay.
    if (auto* other = dynamic_cast<CICOperatorDefinitionEx*>(source)) {
        m_execute = other->m_execute;
        m_stepBack = other->m_stepBack;
        m_startMaster = other->m_startMaster;
        m_build = other->m_build;
    }
}

CICParseException::CICParseException(const QString& operatorName, const QString& operandText,
                                     const QString& message, const QString& algorithmName, int number)
    : CICException(PlainText{}, message)
    , m_strOperator(operatorName)
    , m_strOperand(operandText)
    , m_strAlgorithm(algorithmName)
    , m_nNumber(number)
{
}

// The exception is thrown without a row; whoever knows the row adds it on a copy, and the caught
// object stays unchanged.
CICParseException CICParseException::AtRow(int row) const
{
    CICParseException atRow(*this);
    atRow.m_nRow = row;
    return atRow;
}

// Without a row this is the bare message. With one, a non-empty operand comes first in quotes on
// its own line, then the message, then the row and operator.
QString CICParseException::GetErrorMessage() const
{
    if (m_nRow < 0)
        return m_strMessage;
    QString text;
    if (!m_strOperand.isEmpty())
        text = QLatin1Char('"') + m_strOperand + QStringLiteral("\"\n");
    return text + GetReport(m_nRow) + QLatin1Char('\n');
}

// Rows count from 0 inside and from 1 in the text, so row 4 is reported as 5.
QString CICParseException::GetReport(int row) const
{
    return m_strMessage + QLatin1Char('\n')
        + kv::FormatStr(CICInterpretator::IDS_ROW_AND_OPERATOR, row + 1, m_strOperator);
}

CICOperand::~CICOperand() = default;

// The members take their defaults first, then the assignment does the work, so the ownership rule
// stands in one place.
CICOperand::CICOperand(const CICOperand& other)
{
    *this = other;
}

CICOperand& CICOperand::operator=(const CICOperand& other)
{
    // Needed for more than speed: the reset below would destroy the temporary object before it
    // could be copied.
    if (this == &other)
        return *this;
    m_strQualifier = other.m_strQualifier;
    m_arParts = other.m_arParts;
    m_nParts = other.m_nParts;
    m_nType = other.m_nType;
    m_pDefinition = other.m_pDefinition;
    m_strText = other.m_strText;
    m_nValue = other.m_nValue;
    m_dNumber1 = other.m_dNumber1;
    m_dNumber2 = other.m_dNumber2;
    // Copied as it is first: an object that belongs to the draft stays shared between the
    // operands.
    m_pObject = other.m_pObject;
    m_pTemporary.reset();
    if (other.m_pTemporary) {
        // Every copy owns what it refers to.
        std::unique_ptr<CICDraftObject> copy = other.m_pTemporary->MakeCopy();
        m_pTemporary.reset(static_cast<CICDraftGeomObject*>(copy.release()));
        // If the source refers to its own temporary object, the copy must refer to its own one;
        // otherwise its pointer would dangle once the source is gone.
        if (other.m_pObject == other.m_pTemporary.get())
            m_pObject = m_pTemporary.get();
    }
    return *this;
}

void CICOperand::SetTemporaryObject(std::unique_ptr<CICDraftGeomObject> object)
{
    // The old temporary object dies with the assignment below, so a pointer to it is cleared
    // first. The new object is not made current here; m_pObject has to be set separately.
    if (m_pObject == m_pTemporary.get())
        m_pObject = nullptr;
    m_pTemporary = std::move(object);
}

int CICInterpreterDocument::IsShiftDown() const
{
    return ShiftKeyDown();
}

int CICInterpreterDocument::IsCtrlDown() const
{
    return IsCtrlKeyDown();
}

// ---------------------------------------------------------------- attachment

CICInterpretator::CICInterpretator()
{
    m_calculator.SetHost(this);
    // The application's operator catalogue takes this interpreter's
    // definitions (nothing happens without application settings).
    kv::RegisterOperatorsFor(*this);
}

// Works on a catalogue that is handed in and registers no operators. The shared flag makes
// CatalogueRow leave the catalogue's current row alone.
CICInterpretator::CICInterpretator(CICOperatorDefinitions* catalogue)
{
    m_calculator.SetHost(this);
    m_pCatalogue = catalogue;
    m_bSharedCatalogue = true;
}

// The catalogue must not be null, which the callers test. A negative result means that the id is
// unknown.
int CICInterpretator::CatalogueRow(int id) const
{
    // Helper threads share the catalogue: they read it without moving its
    // current row, which on the window thread follows the lookups.
    return m_bSharedCatalogue ? m_pCatalogue->LookupRow(uint32_t(id)) : m_pCatalogue->FindRow(uint32_t(id));
}

CICInterpretator::~CICInterpretator()
{
    m_pMaster.reset();
    ClearDraftObjects();
    // The link back is cleared only if it still points here, since another interpreter may have
    // been attached to the same draft meanwhile.
    if (m_pDraft != nullptr && m_pDraft->GetInterpreter() == this)
        m_pDraft->SetInterpreter(nullptr);
}

// Does not take ownership; the caller keeps the algorithm alive while it is on the stack. Fields
// are created only for an algorithm that has none, so pushing one again does not double them.
void CICInterpretator::PushAlgorithm(CICAlgorithm* algorithm)
{
    m_arModules.push_back(algorithm);
    m_pAlgorithm = algorithm;
    if (algorithm != nullptr && m_pCatalogue != nullptr && algorithm->GetNumFields() == 0)
        algorithm->CreateFields(m_pCatalogue);
}

// The owning list keeps the module alive until PopModule; the stack itself holds only plain
// pointers.
void CICInterpretator::PushModule(std::unique_ptr<CICAlgorithm> module)
{
    CICAlgorithm* raw = module.get();
    m_arOwnedModules.push_back(std::move(module));
    PushAlgorithm(raw);
}

CICAlgorithm* CICInterpretator::GetModule(int i) const
{
    return i >= 0 && i < int(m_arModules.size()) ? m_arModules[size_t(i)] : nullptr;
}

void CICInterpretator::SetDraft(CICDraft* draft)
{
    m_pDraft = draft;
    if (draft != nullptr)
        draft->SetInterpreter(this);
    m_calculator.SetDraft(draft);
}

// Rebuilds the name sources from nothing, formulas first and the draft second. A draft attached
// later is not added until this is called again.
void CICInterpretator::SetFormulas(CICDataSet* formulas, const std::vector<CICTrioVariable>* trioVariables)
{
    m_pFormulas = formulas;
    // Removed from the end, so the remaining indexes stay valid.
    while (m_calculator.GetNameSourceCount() > 0)
        m_calculator.RemoveNameSource(m_calculator.GetNameSourceCount() - 1);
    if (formulas != nullptr)
        m_calculator.AddNameSource(formulas, QStringLiteral("FormulaDef"), QStringLiteral("FormulaValue"));
    if (m_pDraft != nullptr)
        m_calculator.AddNameSource(m_pDraft, QStringLiteral("Name"), QStringLiteral("DraftObject"));
    m_calculator.SetTrioVariables(trioVariables);
}

void CICInterpretator::UpdateCalculatorUnits()
{
    // Codes outside 0..5 ($Denomination 0 or 7 and above) fall back to the
    // default unit inside the calculator.
    m_calculator.UpdateUnitFactorFromDraft();
}

// ---------------------------------------------------------------- queries

CICOperatorDefinition* CICInterpretator::FindOperatorDefinition(int id)
{
    if (m_pCatalogue == nullptr)
        return nullptr;
    const int row = CatalogueRow(id);
    return row < 0 ? nullptr : m_pCatalogue->GetDefinition(row);
}

void CICInterpretator::SetCurrentOperator(int id)
{
    // The name is read only when a text needs it: every row sets it.
    m_nCurrentOperatorRow = -1;
    if (m_pCatalogue == nullptr)
        return;
    m_nCurrentOperatorRow = CatalogueRow(id);
    // The catalogue is remembered along with the row, because a row number means nothing in
    // another catalogue.
    m_pCurrentOperatorCatalogue = m_pCatalogue;
}

QString CICInterpretator::GetCurrentOperatorName() const
{
    // The row was stored earlier, so the catalogue may have been exchanged or shortened since;
    // either case gives an empty name instead of a wrong record.
    if (m_nCurrentOperatorRow < 0 || m_pCatalogue == nullptr || m_pCatalogue != m_pCurrentOperatorCatalogue
        || m_nCurrentOperatorRow >= m_pCatalogue->GetNumRecords())
        return QString();
    return m_pCatalogue->GetField(CICOperatorDefinitions::colName)
        ->GetAsString(m_pCatalogue->GetRecordPtr(m_nCurrentOperatorRow));
}

// Goes by the row the algorithm stands on, not by the operator stored in SetCurrentOperator.
QString CICInterpretator::GetCurrentOperatorDescription()
{
    if (m_pAlgorithm == nullptr || m_pCatalogue == nullptr)
        return QString();
    const int line = m_pAlgorithm->GetCurrentLine();
    if (line < 0 || line >= m_pAlgorithm->GetNumRecords())
        return QString();
    const int id = m_pAlgorithm->GetOperatorIdAt(line);
    if (id == 0)
        return QString();
    const int row = CatalogueRow(id);
    return row < 0 ? QString()
                   : m_pCatalogue->GetField(CICOperatorDefinitions::colSyntax)
                         ->GetAsString(m_pCatalogue->GetRecordPtr(row));
}

// Without a catalogue, or for an unknown id, the answer is false.
bool CICInterpretator::IsPieceOperator(int id)
{
    const CICOperatorDefinition* def = FindOperatorDefinition(id);
    return def != nullptr && (def->GetFlags() & 8) != 0 && !IsPieceOperatorException(id);
}

// Tells whether the current row lists objects, and where. It answers 0 while a master is active
// and on comment rows. The three output pointers are optional and stay untouched when the answer
// is 0.
int CICInterpretator::GetObjectListPosition(int* line, int* pairs, int* start)
{
    if (m_pAlgorithm == nullptr || m_pMaster)
        return 0;
    const int row = m_pAlgorithm->GetCurrentLine();
    if (row < 0 || row >= m_pAlgorithm->GetNumRecords() || m_pAlgorithm->GetIsComment(row))
        return 0;
    const int id = m_pAlgorithm->GetOperatorIdAt(row);
    for (const ObjectListRow& entry : kObjectLists) {
        if (entry.id != id)
            continue;
        if (line)
            *line = row;
        if (pairs)
            *pairs = entry.pairs;
        if (start)
            *start = entry.start;
        return 1;
    }
    return 0;
}

int CICInterpretator::GetDocumentVersion() const
{
    return m_pDocument != nullptr ? m_pDocument->GetDocumentVersion() : CICDraftInterpreterLink::GetDocumentVersion();
}

void CICInterpretator::SendToDraftViews(unsigned message, int lParam)
{
    if (m_pDocument != nullptr)
        m_pDocument->SendMessageToDraftViews(message, lParam);
}

void CICInterpretator::SendToTabViews(unsigned message, int lParam)
{
    if (m_pDocument != nullptr)
        m_pDocument->SendMessageToTabViews(message, lParam);
}

void CICInterpretator::ReportToOutput(const QString& text)
{
    if (m_pDocument != nullptr)
        m_pDocument->ReportToOutput(text);
    else
        CICDraftInterpreterLink::ReportToOutput(text);
}

// Gives 0 without an algorithm, which a caller cannot tell from the first row.
int CICInterpretator::GetCurrentLine() const
{
    return m_pAlgorithm == nullptr ? 0 : m_pAlgorithm->GetCurrentLine();
}

// An id of 0 stands for no operator; ExecuteByDefinition stops on it.
int CICInterpretator::GetCurrentOperatorId() const
{
    if (m_pAlgorithm == nullptr)
        return 0;
    const int line = m_pAlgorithm->GetCurrentLine();
    return line < 0 || line >= m_pAlgorithm->GetNumRecords() ? 0 : m_pAlgorithm->GetOperatorIdAt(line);
}

int CICInterpretator::GetOperandText(int row, QString& text) const
{
    if (m_pAlgorithm == nullptr || row < 0 || row >= m_pAlgorithm->GetNumRecords())
        return 0;
    text = m_pAlgorithm->GetOperandAt(row);
    return 1;
}

int CICInterpretator::IsFormulaName(const QString& name) const
{
    enum : int { FORMULA_DEF = 2 };
    // The formula's name is read from the field at index 2, so a data set with fewer than three
    // fields holds no names for this search. The comparison below is exact, including case.
    if (m_pFormulas == nullptr || name.isEmpty() || m_pFormulas->GetNumFields() <= FORMULA_DEF)
        return 0;
    const CICField* field = m_pFormulas->GetField(FORMULA_DEF);
    for (int row = 0; row < m_pFormulas->GetNumRecords(); ++row)
        if (field->GetAsString(m_pFormulas->GetRecordPtr(row)) == name)
            return 1;
    return 0;
}

bool CICInterpretator::GetStrictInequalities() const
{
    return m_pDocument != nullptr && m_pDocument->GetStrictInequalities();
}

double CICInterpretator::GetSizeSignValue(const QString& designation) const
{
    return m_pSizeSigns != nullptr ? m_pSizeSigns->GetSizeSignValue(designation) : 0.0;
}

// Edit and SetOperand take no row, so the record must be made current first; the algorithm's
// current record therefore moves to this row.
int CICInterpretator::SetOperandText(int row, const QString& text)
{
    if (m_pAlgorithm == nullptr || row < 0 || row >= m_pAlgorithm->GetNumRecords())
        return 0;
    m_pAlgorithm->GotoRecord(row);
    m_pAlgorithm->Edit();
    m_pAlgorithm->SetOperand(text);
    m_pAlgorithm->Post();
    return 1;
}

// ---------------------------------------------------------------- execution

int CICInterpretator::ExecuteByDefinition()
{
    if (m_pAlgorithm == nullptr)
        return 0;
    const int id = GetCurrentOperatorId();
    if (id == 0)
        return 0;
    // Only the extended definitions carry a build handler. An unknown id, a plain definition or an
    // empty handler gives 0.
    auto* def = dynamic_cast<CICOperatorDefinitionEx*>(FindOperatorDefinition(id));
    if (def == nullptr || !def->m_build)
        return 0;
    return def->m_build(*this, nullptr);
}

void CICInterpretator::SetExecutionLine(int line)
{
    if (m_pAlgorithm == nullptr)
        return;
    m_pAlgorithm->SetCurrentLine(line);
    // While an algorithm runs, the line moves without telling the operator views.
    if (!m_bRunning && m_pDocument != nullptr)
        m_pDocument->SendMessageToOperatorViews(MSG_CURRENT_LINE, line, 0);
}

int CICInterpretator::FindClosingBracket(int line)
{
    // The bracket on the given line counts already, so the search starts one row below with depth
    // 1. With brackets opening on rows 3 and 5 and closing on 6 and 7, a search from 3 goes to 2,
    // 1 and 0 and returns 7.
    int depth = 1;
    const int count = m_pAlgorithm == nullptr ? 0 : m_pAlgorithm->GetNumRecords();
    for (int row = line + 1; row < count; ++row) {
        const int id = m_pAlgorithm->GetOperatorIdAt(row);
        if (id == OP_BRACKET_OPEN)
            ++depth;
        else if (id == OP_BRACKET_CLOSE && --depth == 0)
            return row;
    }
    ThrowParseErrorId(IDS_NO_CLOSING_BRACKET, nullptr, QString(), 0);
}

// ---------------------------------------------------------------- module stack

void CICInterpretator::PopModule()
{
    // Needs a module below the top one, because back() is read again after the pop; the callers
    // test GetModuleDepth first.
    CICAlgorithm* top = m_arModules.back();
    m_arModules.pop_back();
    m_pAlgorithm = m_arModules.back();
    for (auto it = m_arOwnedModules.begin(); it != m_arOwnedModules.end(); ++it)
        if (it->get() == top) {
            // Only modules from PushModule are found here and deleted. An algorithm pushed as a
            // plain pointer just leaves the stack.
            m_arOwnedModules.erase(it);
            break;
        }
}

void CICInterpretator::SendAlgorithmChanged()
{
    if (m_pDocument != nullptr)
        m_pDocument->SendMessageToOperatorViews(MSG_ALGORITHM_CHANGED, 0, 0);
}

// Leaves one module and lets the calling algorithm keep its current line. The result is 0 whether
// or not there was a module to leave.
int CICInterpretator::ReturnFromModule()
{
    if (GetModuleDepth() <= 0)
        return 0;
    PopModule();
    SendAlgorithmChanged();
    return 0;
}

int CICInterpretator::StepBackOutOfModule()
{
    // Undone while the module is still on top, because the rollback functions for the current line
    // act on m_pAlgorithm.
    if (m_pDraft != nullptr)
        m_pDraft->UndoToFixPoint();
    if (GetModuleDepth() <= 0)
        return 0;
    PopModule();
    // Puts the caller one past its present row, the position from which a backward step lands on
    // that row, as in RestoreCurrentLineStep.
    m_pAlgorithm->SetCurrentLine(m_pAlgorithm->GetCurrentLine() + 1);
    SendAlgorithmChanged();
    return 0;
}

void CICInterpretator::ReturnToMainAlgorithm()
{
    if (GetModuleDepth() < 1)
        return;
    while (GetModuleDepth() > 0)
        PopModule();
    // The views are told once, however many modules were left.
    SendAlgorithmChanged();
}

// Stores file name and current line for the whole stack, from the main algorithm up to the
// innermost module.
void CICInterpretator::SaveCheckPoint(CICIntrprCheckPoint& checkPoint) const
{
    checkPoint.m_arNames.clear();
    checkPoint.m_arLines.clear();
    for (const CICAlgorithm* a : m_arModules) {
        checkPoint.m_arNames.append(a->GetFileName());
        checkPoint.m_arLines.push_back(uint32_t(a->GetCurrentLine()));
    }
}

// Compares stack depth, file names and lines. With skipFirst the main algorithm may differ, though
// it still counts towards the depth.
bool CICInterpretator::MatchesCheckPoint(const CICIntrprCheckPoint& checkPoint, int skipFirst) const
{
    if (checkPoint.m_arNames.size() != qsizetype(m_arModules.size())
        || checkPoint.m_arLines.size() != m_arModules.size())
        return false;
    for (size_t i = skipFirst ? 1 : 0; i < m_arModules.size(); ++i)
        if (checkPoint.m_arNames[qsizetype(i)] != m_arModules[i]->GetFileName()
            || checkPoint.m_arLines[i] != uint32_t(m_arModules[i]->GetCurrentLine()))
            return false;
    return true;
}

// ---------------------------------------------------------------- errors

void CICInterpretator::ThrowParseErrorId(unsigned id, const CICOperandDefinition* node, const QString& operandText,
                                         int operandIndex)
{
    QString message;
    // Only this message takes the operand into its text, and an empty operand gets a wording of
    // its own. Other messages are loaded unchanged, and the operand travels in the exception.
    if (id == IDS_NO_SUCH_OBJECT)
        message = operandText.isEmpty() ? kv::LoadStr(IDS_NO_OBJECT_GIVEN) : kv::FormatStr(id, operandText);
    else
        message = kv::LoadStr(id);
    ThrowParseError(message, node, operandText, operandIndex);
}

void CICInterpretator::ThrowParseError(const QString& message, const CICOperandDefinition*,
                                       const QString& operandText, int operandIndex)
{
    // The operator name comes from the last SetCurrentOperator. Operands are counted from 0 here
    // and from 1 in the exception, so index 0 is reported as 1.
    throw CICParseException(GetCurrentOperatorName(), operandText, message,
                            m_pAlgorithm == nullptr ? QString() : m_pAlgorithm->GetFileName(), operandIndex + 1);
}

void CICInterpretator::RaiseInterpreterError(unsigned id, const QString& name)
{
    RaiseInterpreterError(0, id, name);
}

void CICInterpretator::ThrowParseErrorId(unsigned id, const QString& operand)
{
    ThrowParseErrorId(id, nullptr, operand, 0);
}

// Only stores the text, with the current operator named on its first line; nothing is thrown.
void CICInterpretator::SetOperatorMessage(const QString& message)
{
    m_strMessage = kv::FormatStr(IDS_OPERATOR_ERROR, GetCurrentOperatorName()) + QLatin1Char('\n') + message;
}

// ---------------------------------------------------------------- module paths

QString CICInterpretator::ResolveModulePath(const QString& stored, int mustExist)
{
    const QString& name = stored;
    const QString ext = m_pDocument != nullptr ? m_pDocument->GetFilterExtension() : QStringLiteral(".cnstr");
    // A local absolute path is what a file dialog answers: a plain file
    // there is read where it lies (a device or a pipe would never end the
    // read).
    if (name.startsWith(QLatin1Char('/')) && !name.startsWith(QStringLiteral("//")))
        for (const QString& candidate : {name, name + ext, name + QStringLiteral(".cnstr")})
            if (QFileInfo(candidate).isFile())
                return QFileInfo(candidate).absoluteFilePath();
    // Only a drive name leaves the folders: every other name, one that
    // starts with "/" or with two backslashes included, is taken inside the
    // current algorithm's folder. A drive name is mapped under its drive's root,
    // which ".." cannot climb out of.
    const bool drive = name.size() >= 2 && name[1] == QLatin1Char(':');
    bool inFolder = true;
    QString folder;
    QString relative;
    // A single leading backslash, with no doubled one anywhere, means the folder from the
    // algorithm settings: "\sub\part" becomes "sub\part" below it.
    if (name.startsWith(QLatin1Char('\\')) && !name.contains(QStringLiteral("\\\\"))) {
        folder = kv::LocalPath(kv::ReadAlgorithmSettings().algorithmPath);
        relative = name.mid(1);
    } else if (!drive) {
        folder = m_pAlgorithm == nullptr ? QString() : kv::LocalPath(m_pAlgorithm->GetFolder());
        relative = name;
    } else {
        inFolder = false;
    }
    // Without an algorithm or a configured path the name is taken in the working directory.
    if (inFolder && folder.isEmpty())
        folder = QStringLiteral(".");

    // The name shown in the error, without folder and last suffix: "C:\a\part.v2.cnstr" gives
    // "part.v2". Backslashes are turned because QFileInfo need not treat them as separators.
    const QString base = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    // Always throws, so the code after a call to it can rely on the test that led there.
    auto refuse = [&]() { ThrowParseErrorId(IDS_NO_MODULE, nullptr, base, 1); };

    // The local path of the name with a suffix. A name inside a folder must
    // stay inside it: every component passes the platform's check.
    auto pathOf = [&](const QString& suffix) -> QString {
        if (!inFolder)
            return kv::LocalPath(name + suffix);
        // One per thread: a model's trios run on several.
        static thread_local const QRegularExpression separators(QStringLiteral("[\\\\/]"));
        // Empty parts are dropped, so "/a//b" becomes "a" and "b" and a leading separator does not
        // lead out of the folder.
        const QStringList parts = (relative + suffix).split(separators, Qt::SkipEmptyParts);
        // A name made of separators alone leaves nothing to open.
        if (parts.isEmpty())
            refuse();
        QString current = folder;
        for (const QString& part : parts) {
            QString next;
            if (!kv::IsPlainNameInside(current, part, &next)) {
                // Below a missing folder only the name itself can be checked.
                if (!kv::IsPlainName(part) || QFileInfo(current).isDir())
                    refuse();
                next = kv::JoinPath(current, part);
            }
            // The next part is checked against the path built so far, not against the starting
            // folder.
            current = next;
        }
        return current;
    };

    QString suffix;
    QString path = pathOf(suffix);
    // A name that already has a suffix, such as "part.v2", skips this step and goes on to the
    // ".cnstr" attempt.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path)) {
        suffix = ext;
        path = pathOf(suffix);
    }
    // ".cnstr" once: a name that already ends with it is not extended again.
    if (!QFileInfo::exists(path) && !path.endsWith(QStringLiteral(".cnstr"), Qt::CaseInsensitive)) {
        // Added to the suffix tried before: with a filter extension ".abc", "part" is tried as
        // "part", "part.abc" and "part.abc.cnstr".
        suffix += QStringLiteral(".cnstr");
        path = pathOf(suffix);
    }
    // Without mustExist the last path tried is returned even if no file is there, which suits a
    // name still to be written.
    if (mustExist && !QFileInfo::exists(path))
        refuse();
    return path;
}

// ---------------------------------------------------------------- draft-show dialog

void CICInterpretator::OpenDraftShowDialog(int mode)
{
    if (m_pDocument != nullptr && !m_pDocument->IsDraftShowDialogOpen())
        m_pDocument->OpenDraftShowDialog(mode);
}

void CICInterpretator::CloseDraftShowDialog()
{
    if (m_pDocument != nullptr && m_pDocument->IsDraftShowDialogOpen())
        m_pDocument->CloseDraftShowDialog();
}

bool CICInterpretator::IsDraftShowDialogOpen() const
{
    return m_pDocument != nullptr && m_pDocument->IsDraftShowDialogOpen();
}

// ---------------------------------------------------------------- auxiliary geometry

void CICInterpretator::AddAuxRoundedRectangle(const RoundedCorner corners[4], CICGeomSegment sides[4],
                                              CICGeomSplain* splines[4], CICPreviewList* list, BYTE* record)
{
    // Arcs and sides whose ends lie no further apart than this are left out; 12.0 applies without
    // a draft.
    const double near = m_pDraft != nullptr ? m_pDraft->GetNearDistance() : 12.0;
    const double pi = 3.14159265358979323846;
    // Step k draws the arc of corner k from a to b, then the side from b to the next corner's a.
    // The fourth side wraps round to corner 0.
    for (int k = 0; k < 4; ++k) {
        const CICGeomPoint& a = corners[k].a;
        const CICGeomPoint& b = corners[k].b;
        // Cleared even when no arc follows, so a corner that has become too small does not keep
        // its earlier curve.
        if (splines[k] != nullptr)
            splines[k]->Clear();
        if (std::hypot(a.x - b.x, a.y - b.y) > near && splines[k] != nullptr) {
            // The centre takes x from one end and y from the other, by turns:
            // the lower left corner turns about (A.x, B.y).
            CICGeomArch arc;
            if (k % 2 == 0)
                arc.SetCentre(a.x, b.y);
            else
                arc.SetCentre(b.x, a.y);
            // Taken from the x distance alone, so the two ends of a corner are expected to lie
            // equally far apart in x and y.
            arc.SetRadius(std::fabs(a.x - b.x));
            // The quarter turns start at pi, pi / 2, 0 and -pi / 2 for corners 0 to 3, and each
            // runs on by pi / 2.
            const double from = pi - k * pi / 2;
            arc.SetStartParam(from);
            arc.SetEndParam(from + pi / 2);
            splines[k]->MakeFromLine(&arc, from, from + pi / 2, 0);
            AddAuxGeometry(splines[k], list, record);
        }
        const CICGeomPoint& next = corners[(k + 1) % 4].a;
        if (std::hypot(next.x - b.x, next.y - b.y) > near) {
            sides[k].SetStartPoint(b);
            sides[k].SetEndPoint(next);
            AddAuxGeometry(&sides[k], list, record);
        }
        AddAuxGeometry(&a, list, record);
        AddAuxGeometry(&b, list, record);
    }
}

// Adds a copy, so the caller may pass a local geometry object. A null list or geometry does
// nothing, and a null record stands for the draft's current one.
void CICInterpretator::AddAuxGeometry(const CICGeomObject* geom, CICPreviewList* list, BYTE* record)
{
    if (list == nullptr || geom == nullptr)
        return;
    CICDraftGeomObject temporary(CopyGeomObject(geom));
    if (record == nullptr && m_pDraft != nullptr)
        record = m_pDraft->GetCurRecordPtr();
    temporary.SetRecord(m_pDraft, record);
    temporary.AddCopyTo(list);
}

void CICInterpretator::AddAuxSegment(double x1, double y1, double x2, double y2, CICPreviewList* list, BYTE* record)
{
    CICGeomSegment segment(x1, y1, x2, y2);
    AddAuxGeometry(&segment, list, record);
}

void CICInterpretator::AddAuxDistanceArrow(double x1, double y1, double x2, double y2, CICPreviewList* list,
                                           BYTE* record)
{
    if (list == nullptr)
        return;
    if (record == nullptr) {
        // Without a record of its own the arrow borrows the current object's, so there must be
        // one.
        if (m_pDraft == nullptr || m_pDraft->GetNumRecords() == 0 || m_pDraft->GetCurrentObject() == nullptr)
            return;
        record = m_pDraft->GetCurRecordPtr();
    }
    const double length = std::hypot(x2 - x1, y2 - y1);
    double hx = 0.0;
    double hy = 0.0;
    if (length < 0.0001 || !PixelsToDraft(10.0, 10.0, &hx, &hy))
        return;
    // Half of ten pixels in draft units, so the band keeps its thickness on screen at any zoom.
    const double h = hx / 2.0;
    const double angle = std::atan2(y2 - y1, x2 - x1);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The arrow is laid out along the x axis from P1 and then turned about P1. From (0, 0) to
    // (100, 0) with h = 2 the points are (0, -2), (0, 2), (90, 2), (100, 0) and (90, -2).
    auto rot = [&](double x, double y) { return CICGeomPoint(x1 + (x - x1) * c - (y - y1) * s, y1 + (x - x1) * s + (y - y1) * c); };
    const CICGeomPoint p[5] = {rot(x1, y1 - h), rot(x1, y1 + h), rot(x1 + 0.9 * length, y1 + h),
                               rot(x1 + length, y1), rot(x1 + 0.9 * length, y1 - h)};
    // The tick at P1, then the band round to the head and back.
    AddAuxSegment(p[0].x, p[0].y, p[1].x, p[1].y, list, record);
    AddAuxSegment(p[1].x, p[1].y, p[2].x, p[2].y, list, record);
    AddAuxSegment(p[2].x, p[2].y, p[3].x, p[3].y, list, record);
    AddAuxSegment(p[3].x, p[3].y, p[4].x, p[4].y, list, record);
    AddAuxSegment(p[4].x, p[4].y, p[0].x, p[0].y, list, record);
}

bool CICInterpretator::PixelsToDraft(double px, double py, double* dx, double* dy) const
{
    return m_pDocument != nullptr && m_pDocument->PixelsToDraft(px, py, dx, dy);
}

// ---------------------------------------------------------------- undo steps

void CICInterpretator::RecordCurrentLineStep()
{
    if (m_pDraft == nullptr || m_pAlgorithm == nullptr)
        return;
    // Undone, the line becomes the one after this row; the backward step
    // then moves it onto the row.
    const int32_t value = m_pAlgorithm->GetCurrentLine();
    m_pDraft->SaveRollbackFunction(this, reinterpret_cast<const BYTE*>(&value), int(sizeof value),
                                   &CICInterpretator::RestoreCurrentLineStep);
}

namespace {

// What undoing a block call needs: the calling row, the index of the call's
// record and the record current before the call.
struct CallBlockStep
{
    // Must stay the first member: RestoreCallBlockStep passes the same bytes to
    // RestoreCurrentLineStep, which reads the line from their beginning.
    int32_t line;
    int32_t record;
    int32_t caller;
};

} // namespace

void CICInterpretator::RecordCallBlockStep()
{
    if (m_pDraft == nullptr || m_pAlgorithm == nullptr)
        return;
    // Call this after the call's record has been added and before the current block changes: the
    // last index is taken as that record and the present block as the caller.
    const CallBlockStep step {m_pAlgorithm->GetCurrentLine(), int32_t(m_arCallBlocks.size()) - 1, m_nCurrentCallBlock};
    m_pDraft->SaveRollbackFunction(this, reinterpret_cast<const BYTE*>(&step), int(sizeof step),
                                   &CICInterpretator::RestoreCallBlockStep);
}

// With record 2 saved and four records present, records 3 and 2 are removed and two remain. A
// negative index, saved when there were no records, removes none.
void CICInterpretator::RestoreCallBlockStep(int hint, BYTE* data)
{
    if (data == nullptr)
        return;
    CallBlockStep step {};
    memcpy(&step, data, sizeof step);
    // Overwrites the line at the start of data, so the step was copied out before.
    RestoreCurrentLineStep(hint, data);
    // The call did not happen: neither its record nor any made after it
    // stays, and the block current before it is current again.
    while (step.record >= 0 && int(m_arCallBlocks.size()) > step.record)
        m_arCallBlocks.pop_back();
    m_nCurrentCallBlock = step.caller;
}

void CICInterpretator::RecordCurrentSheetStep()
{
    if (m_pDraft == nullptr)
        return;
    const CICSheet* sheet = m_pDraft->GetCurrentSheet();
    // The record's address is saved, or null when no sheet is current.
    BYTE* record = sheet == nullptr ? nullptr : sheet->GetRecord();
    m_pDraft->SaveRollbackFunction(this, reinterpret_cast<const BYTE*>(&record), int(sizeof record),
                                   &CICInterpretator::RestoreCurrentSheetStep);
}

void CICInterpretator::RecordCurrentObjectStep()
{
    if (m_pDraft == nullptr)
        return;
    const int32_t row = m_pDraft->GetCurRecord();
    m_pDraft->SaveRollbackFunction(this, reinterpret_cast<const BYTE*>(&row), int(sizeof row),
                                   &CICInterpretator::RestoreCurrentObjectStep);
}

void CICInterpretator::RecordRefreshMaskCombosStep()
{
    if (m_pDraft == nullptr)
        return;
    // The callback needs no data; this value only gives the rollback function something to store.
    const int32_t unused = 0;
    m_pDraft->SaveRollbackFunction(this, reinterpret_cast<const BYTE*>(&unused), int(sizeof unused),
                                   &CICInterpretator::RefreshMaskCombosStep);
}

void CICInterpretator::RestoreCurrentLineStep(int, BYTE* data)
{
    if (m_pAlgorithm == nullptr || data == nullptr)
        return;
    int32_t value = 0;
    memcpy(&value, data, sizeof value);
    // Swaps the saved value with the present one, so that a second call leads back. With row 7
    // saved and the line at 9, the line becomes 8 and 8 is stored; called again, it returns to 9
    // and stores 7.
    const int32_t previous = m_pAlgorithm->GetCurrentLine() - 1;
    m_pAlgorithm->SetCurrentLine(value + 1);
    memcpy(data, &previous, sizeof previous);
}

void CICInterpretator::RestoreCurrentSheetStep(int, BYTE* data)
{
    if (m_pDraft == nullptr || data == nullptr)
        return;
    BYTE* record = nullptr;
    memcpy(&record, data, sizeof record);
    int hint = -1;
    // The sheet may have gone since the address was saved, so the draft is asked whether it still
    // holds the record before the pointer is used.
    if (record != nullptr && m_pDraft->HoldsRecord(record, hint))
        m_pDraft->SetCurrentSheet(m_pDraft->GetSheetObject(record));
}

void CICInterpretator::RestoreCurrentObjectStep(int, BYTE* data)
{
    if (m_pDraft == nullptr || data == nullptr)
        return;
    int32_t row = -1;
    memcpy(&row, data, sizeof row);
    const int32_t previous = m_pDraft->GetCurRecord();
    // The saved row can lie beyond the end if objects were removed; the current row then stays.
    if (row >= 0 && row < m_pDraft->GetNumRecords())
        m_pDraft->GotoRecord(row);
    memcpy(data, &previous, sizeof previous);
}

void CICInterpretator::RefreshMaskCombosStep(int, BYTE*)
{
    if (m_pDocument != nullptr)
        m_pDocument->RefreshMaskCombos();
}

// The count must cover sheets added at the end, because undoing removes that many from the end.
void CICInterpretator::RecordAddedSheets(int count)
{
    if (m_pDraft == nullptr)
        return;
    const int32_t value = count;
    m_pDraft->SaveRollbackFunction(this, reinterpret_cast<const BYTE*>(&value), int(sizeof value),
                                   &CICInterpretator::UndoAddedSheets);
}

void CICInterpretator::UndoAddedSheets(int, BYTE* data)
{
    if (m_pDraft == nullptr || data == nullptr)
        return;
    int32_t count = 0;
    memcpy(&count, data, sizeof count);
    // Stops early when no sheets are left. The views get the new count once, after the loop.
    for (int i = 0; i < count && m_pDraft->GetSheetCount() > 0; ++i)
        m_pDraft->RemoveLastSheet();
    if (m_pDocument != nullptr)
        m_pDocument->SendMessageToTabViews(MSG_SHEET_COUNT, m_pDraft->GetSheetCount());
}

// ---------------------------------------------------------------- masters

bool CICInterpretator::IsPaintMasterAbsent() const
{
    return !m_pMaster || m_pMaster->GetActionGroupCount() <= 0;
}

// Finishes the masters stacked above the operator master, one at a time, until that one is active
// or none is left. The limit of 1000 ends a chain that never settles.
void CICInterpretator::FinishChildMasters()
{
    // Finish hands control to the parent (ReplaceActiveMaster); a master
    // that does not is left active.
    for (int guard = 0; m_pMaster && !m_pMaster->IsOperatorMaster() && guard < 1000; ++guard) {
        CICMaster* before = m_pMaster.get();
        before->Finish();
        // The earlier master may have been deleted by its own Finish, so only its address is
        // compared, never its contents.
        if (m_pMaster.get() == before)
            break;
    }
}

void CICInterpretator::PassTextToActiveMaster(const QString& text)
{
    if (m_pMaster)
        m_pMaster->AcceptInput(text);
}

void CICInterpretator::StepBackActiveMaster()
{
    if (m_pMaster)
        m_pMaster->StepBack();
}

// The master is told to stop while it still exists, then deleted together with the parents it
// owns.
void CICInterpretator::StopActiveMaster()
{
    if (m_pMaster)
        m_pMaster->Stop();
    m_pMaster.reset();
}

void CICInterpretator::FinishMaster()
{
    if (m_pMaster)
        m_pMaster->Complete();
}

// Makes a master from further down the chain active. A master that is not in the chain changes
// nothing. A child that calls this from its own Finish is deleted by it and must not touch its
// members afterwards.
void CICInterpretator::ReplaceActiveMaster(CICMaster* master)
{
    if (!m_pMaster || master == m_pMaster.get())
        return;
    // Find the child whose parent is the given master and take the parent
    // from it; the masters above are deleted.
    for (CICMaster* m = m_pMaster.get(); m != nullptr; m = m->GetParent())
        if (m->GetParent() == master) {
            // Taken out before the assignment below, which deletes the old active master and
            // everything it still owns. With C active above B above A and A wanted, A is released
            // from B, then C and B are deleted.
            std::unique_ptr<CICMaster> parent = m->ReleaseParent();
            m_pMaster = std::move(parent);
            return;
        }
}

void CICInterpretator::DeleteActiveMaster()
{
    m_pMaster.reset();
}

// With attach, the active master becomes the parent of the new one and waits below it; otherwise
// it is deleted with its chain. A null master changes nothing. The returned pointer is not an
// owning one.
CICMaster* CICInterpretator::InstallMaster(std::unique_ptr<CICMaster> master, bool attach)
{
    if (!master)
        return nullptr;
    if (attach && m_pMaster)
        master->AttachToParent(std::move(m_pMaster));
    m_pMaster = std::move(master);
    return m_pMaster.get();
}

// ---------------------------------------------------------------- operand names

void CICInterpretator::SplitOperandName(int type, const QString& item, QString* name, QString* qualifier)
{
    *name = item;
    qualifier->clear();
    // Only items of these types are names that can carry a qualifier; for other types a bracket is
    // part of the text and the item stays whole. A negative type is treated as a name.
    const bool naming = type < 0 || type == 0 || type == 1 || type == 5 || type == 6 || type == 8 || type == 10
        || type == 12 || type == 13 || (type >= 15 && type <= 19) || (type >= 25 && type <= 28) || type == 30
        || type == 36 || type >= 44;
    if (!naming)
        return;
    const qsizetype open = item.indexOf(QLatin1Char('('));
    if (open < 0)
        return;
    *name = item.left(open);
    // "A12(left)" gives the name "A12" and the qualifier "left". In "A12(left" the bracket is
    // never closed, so the name is still "A12" and the qualifier stays empty.
    const qsizetype close = item.indexOf(QLatin1Char(')'), open + 1);
    if (close >= 0)
        *qualifier = item.mid(open + 1, close - open - 1);
}
