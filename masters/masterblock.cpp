/*
 * Writes a framed block of algorithm rows for a master that owns its grammar, then has the rows
 * run one after another. A subclass composes its rows and passes them to WriteBlock, which inserts
 * them through InsertRow and takes them out again if one fails. A block that goes in whole is then
 * reported and finished by WriteOperator. The count of inserted rows links these steps: it places
 * the next row, bounds the rollback and tells how many step commands to post.
 */
#include "masters/masterblock.h"

#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "masters/masterhost.h"
#include "platform/strings.h"
#include "settings/defaultoperands.h"
#include "settings/paramsvuredaruzaz.h"

CICMasterOperatorMultiple::CICMasterOperatorMultiple(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                     CICMasterHost* host, const QString& title)
    : CICMasterOperator(interpreter, document, host), m_strTitle(title)
{
    // The inherited definition pointer is aimed at this object's own grammar, so operands added
    // through First are the ones the operator master works with.
    m_pDefinition = &m_ownDefinition;
    // Shown where an operator master shows its operator's name.
    m_strOperatorName = title;
}

CICOperandDefinition* CICMasterOperatorMultiple::First(int type, unsigned prompt)
{
    return m_ownDefinition.FirstOperand(type, prompt);
}

CICDraft* CICMasterOperatorMultiple::Draft() const
{
    return m_interp.GetDraft();
}

CICDraftObject* CICMasterOperatorMultiple::FindObject(const QString& name) const
{
    CICDraft* draft = Draft();
    return draft != nullptr && !name.isEmpty() ? draft->FindObject(name) : nullptr;
}

CICDetalDraft* CICMasterOperatorMultiple::FindDetal(const QString& name) const
{
    return dynamic_cast<CICDetalDraft*>(FindObject(name));
}

QString CICMasterOperatorMultiple::Number(double value)
{
    return kv::Sprintf(QStringLiteral("%lf"), value);
}

QString CICMasterOperatorMultiple::Value(double value)
{
    return kv::Sprintf(QStringLiteral("%.10g"), value);
}

// Scans the default-value table for values of operand 1 of the operator with id 1043. The list is
// empty when the application parameters are not of the expected type, so callers must cope with
// having no choices.
QStringList CICMasterOperatorMultiple::PieceClasses()
{
    enum : int { OP_CLASS = 1043 };
    QStringList classes;
    auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams());
    if (params == nullptr)
        return classes;
    CICDataSetDefaultOperandValues& values = params->m_defaultValues;
    using V = CICDataSetDefaultOperandValues;
    for (int row = 0; row < values.GetNumRecords(); ++row) {
        BYTE* record = values.GetRecordPtr(row);
        // A blocked value is no possible value.
        if (values.GetIsComment(row))
            continue;
        if (values.GetField(V::colOperatorId)->GetAsInteger(record) == OP_CLASS
            && values.GetField(V::colOperandNumber)->GetAsInteger(record) == 1)
            classes << values.GetField(V::colValue)->GetAsString(record);
    }
    return classes;
}

QString CICMasterOperatorMultiple::BeginText(const QString& separator) const
{
    return FrameTitle() + separator + kv::LoadStr(IDS_BLOCK_BEGIN);
}

QString CICMasterOperatorMultiple::EndText(const QString& separator) const
{
    return FrameTitle() + separator + kv::LoadStr(IDS_BLOCK_END);
}

// A negative current line counts as row 0. With the current line at 4 and two rows already
// written, the next row goes to 6, so a block keeps its order although each row is inserted
// separately. A position past the last record is appended instead. Without an algorithm nothing is
// written or counted.
void CICMasterOperatorMultiple::InsertRow(int operatorId, const QString& operand)
{
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    if (algorithm == nullptr)
        return;
    const int row = std::max(algorithm->GetCurrentLine(), 0) + m_nRowsInserted;
    if (m_pHost != nullptr)
        m_pHost->SendMessageToOperatorViews(WM_BEFORE_ROW_WRITE);
    if (row < algorithm->GetNumRecords()) {
        algorithm->GotoRecord(row);
        algorithm->Insert();
    } else {
        algorithm->Append();
    }
    if (operatorId >= 0)
        algorithm->GetField(CICAlgorithm::colOperator)->SetAsInteger(operatorId);
    algorithm->SetOperand(operand);
    algorithm->Post();
    // The comment mark is set after Post, on the record just stored; its operator field was left
    // alone above.
    if (operatorId < 0)
        algorithm->CommentRecord(algorithm->GetCurRecord());
    if (m_pHost != nullptr)
        m_pHost->SendMessageToOperatorViews(WM_AFTER_ROW_WRITE);
    ++m_nRowsInserted;
}

// A pending operator message is raised before the first insertion, so the algorithm is still
// untouched at that point.
void CICMasterOperatorMultiple::WriteBlock(const std::vector<Row>& rows)
{
    if (!m_interp.GetOperatorMessage().isEmpty())
        RaiseErrorText(m_interp.GetOperatorMessage());
    CICAlgorithm* algorithm = m_interp.GetAlgorithm();
    const int first = algorithm != nullptr ? std::max(algorithm->GetCurrentLine(), 0) + m_nRowsInserted : 0;
    try {
        for (const Row& row : rows)
            InsertRow(row.id, row.operand);
    } catch (...) {
        // Nothing half-written stays.
        for (; m_nRowsInserted > 0 && algorithm != nullptr; --m_nRowsInserted) {
            // Rows are removed from the last to the first, so the positions of those still to go
            // do not shift. A block begun at row 4 that fails after three rows deletes 6, 5 and 4.
            algorithm->GotoRecord(first + m_nRowsInserted - 1);
            algorithm->Delete();
        }
        throw;
    }
    // The qualified name bypasses the virtual call: a subclass's WriteOperator hands its block to
    // WriteBlock, and would be entered again from here.
    CICMasterOperatorMultiple::WriteOperator();
}

void CICMasterOperatorMultiple::WriteOperator()
{
    if (!m_interp.GetOperatorMessage().isEmpty())
        RaiseErrorText(m_interp.GetOperatorMessage());
    if (m_pHost != nullptr) {
        m_pHost->InvalidateDraftViews();
        m_pHost->AddOutputLine(JoinOperands(QStringLiteral(" ")));
    }
    SetPrompt(QString());
    // The row count and the host are copied to locals because the loop below runs when the members
    // no longer exist. Three rows inserted give three posted steps.
    const int rows = m_nRowsInserted;
    CICMasterHost* host = m_pHost;
    // This master is gone after Finish.
    Finish();
    if (host != nullptr)
        for (int i = 0; i < rows; ++i)
            host->PostCommand(ID_ALGORITHM_STEP);
}
