// Services around the execution of rows: runs, the caption, masters of the
// operators, formula recalculation, the operand list and block calls.

#include "interpreter/interpreter.h"

#include "geometry/geomsplain.h"

#include "draft/draft.h"
#include "interpreter/algorithm.h"
#include "platform/messages.h"
#include "settings/operatorcatalogue.h"
#include "settings/optionflags.h"
#include "settings/params.h"
#include "settings/paramsvuredaruzaz.h"

#include <QFileInfo>

#include <utility>

namespace {

// The operator master class of an operator id, and whether Ctrl gives the
// plain operator master instead.
struct OperatorMasterRow
{
    // The lookup in StartOperatorMaster stops at the first row with a matching id, so a second row
    // for the same id would have no effect.
    int id;
    const char* cls;
    // With true, holding Ctrl falls back to CICMasterOperator; with false, the key makes no
    // difference to the class.
    bool ctrl;
};
// An id with no row here gets CICMasterOperator. For example, 1037 gives
// CICMasterOperatorMultiExecAddDetalSegment, or CICMasterOperator while Ctrl is held, but 1008
// gives CICMasterOperatorCrossing either way.
constexpr OperatorMasterRow kOperatorMasters[] = {
    {1008, "CICMasterOperatorCrossing", false},
    {1009, "CICMasterOperatorCircleCrossing", false},
    {1028, "CICMasterOperatorModule", false},
    {1037, "CICMasterOperatorMultiExecAddDetalSegment", true},
    {1069, "CICMasterOperatorMultiExecAddDetalSegment", true},
    {1038, "CICMasterOperatorMultiExecAddCleaves", true},
    {1039, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1063, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1064, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1065, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1068, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1070, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1072, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1078, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1080, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1082, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1117, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1119, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1131, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1136, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1142, "CICMasterOperatorMultiExecAddDetalInPoints", true},
    {1073, "CICMasterOperatorDetalBendPoint", true},
    {1085, "CICMasterOperatorDetalBendPoint", true},
    {1114, "CICMasterOperatorSigns", false},
    {1116, "CICMasterOperatorImportAlgModel", false},
    {1146, "CICMasterOperatorPointSplain", false},
    {1147, "CICMasterOperatorGroupAnnotation", false},
    {1159, "CICMasterExtendLineTotal", false},
};

// A null draft counts as one without a piece, and records that yield no object are skipped.
bool DraftHasPiece(const CICDraft* draft)
{
    if (draft == nullptr)
        return false;
    for (int row = 0; row < draft->GetNumRecords(); ++row)
        if (const CICDraftObject* object = draft->GetObjectAt(row); object != nullptr && object->IsDetal())
            return true;
    return false;
}

// Backslashes become slashes first, because QFileInfo splits on a backslash only on Windows. A
// stored "a\b\c.x" thus gives "c.x" on every platform. The algorithm must not be null.
QString FileNameOf(const CICAlgorithm* algorithm)
{
    QString name = algorithm->GetFileName();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName();
}

} // namespace

// ---------------------------------------------------------------- run

void CICInterpretator::BeginRun()
{
    m_bRunning = 1;
    // Runs can nest. The outermost call (depth 0 to 1) clears the message and locks the tables;
    // inner calls just raise the count, so messages gathered so far survive and the single unlock
    // in EndRun matches the single lock here.
    if (m_nRunDepth++ > 0)
        return;
    // A run shows only what its own rows kept.
    m_strMessage.clear();
    if (m_pFormulas != nullptr)
        m_pFormulas->LockControls();
    for (CICAlgorithm* a : m_arModules)
        a->LockControls();
}

void CICInterpretator::EndRun()
{
    // An inner run just lowers the count, for example from 2 to 1; tables stay locked and
    // m_bRunning stays set until the outermost run ends.
    if (m_nRunDepth > 1) {
        --m_nRunDepth;
        return;
    }
    // The depth is set rather than decremented, so an EndRun without a matching BeginRun cannot
    // drive it below zero.
    m_nRunDepth = 0;
    // The grids' refresh walks every row: the record cursor stays where the
    // run left it, not on the last row, which a window would then show.
    const auto unlock = [](CICDataSet& set) {
        // The cursor must be read before the unlock, since the unlock is what may move it.
        const int record = set.GetCurRecord();
        set.UnLockControls(1);
        // A table may have no current record, or fewer rows than the remembered position, so the
        // range is checked. The move is skipped when the cursor is already in place.
        if (record >= 0 && record < set.GetNumRecords() && set.GetCurRecord() != record)
            set.GotoRecord(record);
    };
    if (m_pFormulas != nullptr)
        unlock(*m_pFormulas);
    for (CICAlgorithm* a : m_arModules)
        unlock(*a);
    // The flag drops before the message box opens, so code that runs while the box is up sees the
    // run as finished.
    m_bRunning = 0;
    // What the rows kept as non-fatal problems is shown once, at the end.
    ShowOperatorMessage();
}

void CICInterpretator::ShowOperatorMessage()
{
    // The exchange empties the member before the box opens, so a nested call finds nothing to show
    // twice. In a quiet document the text is kept until the next outermost BeginRun clears it.
    if (!m_strMessage.isEmpty() && m_pDocument != nullptr && !m_pDocument->IsQuiet())
        kv::MessageBox(std::exchange(m_strMessage, QString()), kv::MsgOk | kv::MsgIconWarning);
}

QString CICInterpretator::GetRunCaption() const
{
    if (m_arModules.empty())
        return QString();
    // The first module names the run and the last one is added while inside a called module, as in
    // "main.x: part.x".
    QString caption = FileNameOf(m_arModules.front());
    if (GetModuleDepth() > 0)
        caption += QStringLiteral(": ") + FileNameOf(m_arModules.back());
    return caption;
}

// ---------------------------------------------------------------- masters

void CICInterpretator::CancelMaster()
{
    if (!m_pMaster)
        return;
    // The cyclic flag goes off before Stop, so Stop works on a master that is no longer cyclic.
    // The master is destroyed after that, and the views are invalidated last, when it is gone.
    m_pMaster->SetCyclic(0);
    m_pMaster->Stop();
    m_pMaster.reset();
    if (m_pDocument != nullptr)
        m_pDocument->InvalidateDraftViews();
}

void CICInterpretator::CancelChildMasters()
{
    // The test is repeated on whatever master is active after a cancel; an operator master ends
    // the loop and is left running.
    while (m_pMaster && !m_pMaster->IsOperatorMaster())
        CancelMaster();
}

int CICInterpretator::GetPickMode() const
{
    return m_pMaster ? m_pMaster->GetPickMode() : 0;
}

void CICInterpretator::PassTextToMaster(const QString& text)
{
    if (!m_pMaster)
        return;
    const int mode = m_pMaster->GetPickMode();
    // In pick modes 3 to 5 the text is added to the document's input line after a space, so "A1"
    // arrives as " A1"; without a document it is dropped. In other modes the master takes the text
    // directly.
    if (mode >= 3 && mode <= 5) {
        if (m_pDocument != nullptr)
            m_pDocument->AppendToInputLine(QLatin1Char(' ') + text);
    } else {
        m_pMaster->AcceptInput(text);
    }
}

void CICInterpretator::StartOperatorMaster(int id)
{
    if (m_pDraft != nullptr)
        m_pDraft->RecreateBaseDraft();
    if (!EndMastersForOperatorMaster())
        return;
    // A negative id therefore ends the active masters and starts nothing.
    if (id < 0)
        return;

    const CICOperatorDefinition* def = FindOperatorDefinition(id);
    const uint32_t flags = def == nullptr ? 0 : def->GetFlags();
    SetCurrentOperator(id);
    // Operators with flag bit 8 need a piece on the draft, except the four ids named here. An
    // unknown id has flags 0 and passes. By the time this throws, the previous masters have ended
    // and the current operator is already set to the new id.
    if ((flags & 8) != 0 && id != OP_PIECE && id != OP_RECTANGLE_SET && id != OP_RECTANGLE && id != OP_ELLIPSE
        && !DraftHasPiece(m_pDraft))
        throw CICException(IDS_NEEDS_PIECE);

    QString cls = QStringLiteral("CICMasterOperator");
    // Ctrl chooses the plain master.
    const bool ctrl = m_pDocument != nullptr && m_pDocument->IsCtrlDown() != 0;
    for (const OperatorMasterRow& row : kOperatorMasters)
        if (row.id == id) {
            if (!(row.ctrl && ctrl))
                cls = QString::fromLatin1(row.cls);
            break;
        }
    CICMasterFactory* factory = kv::MasterFactory();
    if (factory == nullptr)
        return;
    std::unique_ptr<CICMaster> master = factory->CreateMaster(cls, *this, m_pDocument, CICMasterArgs());
    if (!master)
        return;
    CICMaster* m = InstallMaster(std::move(master), false);
    // Shift makes the master cyclic. The option bit does the same without Shift, but just for
    // operators whose definition carries KIND_CYCLED_1.
    int cyclic = m_pDocument != nullptr ? m_pDocument->IsShiftDown() : 0;
    if (auto* params = dynamic_cast<CICParamsVuredaruzaz*>(GetAppParams()))
        if (kv::opt::TestBit(params->m_dwOptions1, kv::opt::MASTER_STARTS_CYCLED) && (flags & CICOperatorDefinition::KIND_CYCLED_1))
            cyclic = 1;
    // Cyclic state and operator id are set before Reset, so Reset starts from the final settings.
    m->SetCyclic(cyclic ? 1 : 0);
    m->SetOperator(id);
    m->Reset();
    if (m_pDocument != nullptr)
        m_pDocument->SetLastStartedOperator(id);
}

// Clears the way for a new master and returns false if a master that is not an operator master is
// still active; callers must then start nothing.
bool CICInterpretator::EndMastersForOperatorMaster()
{
    if (m_pMaster) {
        // A child working for an operator master is finished, so its result can reach that
        // operator; a child without such an ancestor is cancelled.
        if (m_pMaster->HasOperatorAncestor())
            FinishChildMasters();
        else
            CancelChildMasters();
    }
    if (m_pMaster) {
        if (!m_pMaster->IsOperatorMaster())
            return false;
        CICMaster* before = m_pMaster.get();
        // An operator master that is not yet complete skips this step and is cancelled below
        // without being completed.
        if (before->IsComplete())
            before->Complete();
        // Completing writes the row and ends the master; whatever is still
        // active afterwards is cancelled.
        if (m_pMaster)
            CancelMaster();
    }
    return true;
}

void CICInterpretator::StartMasterLineCorrection()
{
    if (!EndMastersForOperatorMaster())
        return;
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterLineCorrection"), {}, false, kCyclicKeep, false, false))
        m->Reset();
}

void CICInterpretator::StartMasterLineCorrection2(int mode)
{
    if (!EndMastersForOperatorMaster())
        return;
    // The mode reaches the master twice, through the creation arguments and through SetValue
    // before Reset.
    CICMasterArgs args;
    args.values = {mode};
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterLineCorrection2"), args, false, kCyclicKeep, false, false)) {
        m->SetDraft(m_pDraft);
        m->SetValue(mode);
        m->Reset();
    }
}

// Reopens the current row for editing: the run is moved to that row, the row's operand is executed
// to obtain its line and target, and a correction master is started with the row's text.
void CICInterpretator::EditLineCorrection2()
{
    enum : int { OP_BEZIER_CORRECTION = 1121 };
    enum : unsigned { IDS_NOT_ON_DRAFT = 5015, IDS_NOT_SMOOTH = 5016 };
    if (m_pAlgorithm == nullptr || m_pMaster)
        return;
    const int row = m_pAlgorithm->GetCurRecord();
    if (row < 0 || row >= m_pAlgorithm->GetNumRecords() || m_pAlgorithm->GetOperatorIdAt(row) != OP_BEZIER_CORRECTION)
        return;
    // The text is taken before stepping and is reused at the end to fill the master.
    const QString operand = m_pAlgorithm->GetOperandAt(row);
    // The row works on the line as it is just before it runs.
    while (m_pAlgorithm->GetCurrentLine() > row && StepBack()) {
    }
    while (m_pAlgorithm->GetCurrentLine() < row && StepForward()) {
    }
    // Either loop can stop early when a step fails; the row is then left unedited, with the run at
    // the line it reached.
    if (m_pAlgorithm->GetCurrentLine() != row)
        return;
    ExecuteOperatorLine(FindOperatorDefinition(OP_BEZIER_CORRECTION), operand, 0);
    // Operands 0 and 1 are used below, but a list shorter than five is treated as an incomplete
    // row and dropped.
    if (GetOperandCount() < 5) {
        ClearOperands();
        return;
    }
    // Both values are copied out first, because ClearOperands empties the list they come from.
    const CICOperand line = GetOperand(0);
    const double target = GetOperand(1).m_dNumber1;
    ClearOperands();
    const CICGeomObject* geom = line.m_pObject != nullptr ? line.m_pObject->GetGeom() : nullptr;
    if (geom == nullptr)
        RaiseInterpreterError(0, IDS_NOT_ON_DRAFT, line.m_strText);
    if (dynamic_cast<const CICGeomSplain*>(geom) == nullptr)
        RaiseInterpreterError(0, IDS_NOT_SMOOTH, line.m_strText);
    CICMasterArgs args;
    // Just the sign of the target matters: 2.5 gives mode 1, while 0 and -2.5 give mode 0.
    args.values = {target > 0.0 ? 1 : 0};
    if (CICMaster* m = StartMaster(QStringLiteral("CICMasterLineCorrection2"), args, false, kCyclicKeep, false, false)) {
        m->SetDraft(m_pDraft);
        m->SetValue(target > 0.0 ? 1 : 0);
        m->Reset();
        // The text is set after Reset, so the master starts out with the row's existing operand.
        m->SetText(operand);
    }
}

void CICInterpretator::StartPaintMaster(const QString& className, bool anyMasterBlocks)
{
    // With anyMasterBlocks set, any active master refuses the start; otherwise an active master
    // refuses it by returning 0 from AllowsOtherMaster.
    if (m_pMaster && (anyMasterBlocks || m_pMaster->AllowsOtherMaster() == 0))
        return;
    if (m_pDraft == nullptr || m_pDraft->GetSheetCount() == 0) {
        kv::MessageBoxId(IDS_NO_SHEET, kv::MsgOk);
        return;
    }
    if (CICMaster* m = StartMaster(className, {}, false, kCyclicClear, true, false))
        m->Reset();
}

void CICInterpretator::StartMousePaint()
{
    StartPaintMaster(QStringLiteral("CICMasterOperatorMultipleMousePaint"), false);
}

void CICInterpretator::StartMousePaintDetal()
{
    StartPaintMaster(QStringLiteral("CICMasterOperatorMultipleMousePaintDetal"), false);
}

void CICInterpretator::StartAutoCopyDetal()
{
    StartPaintMaster(QStringLiteral("CICMasterOperatorMultipleAutoCopyDetal"), false);
}

void CICInterpretator::StartTabletPaint()
{
    // Unlike the mouse variants, tablet painting does not start while any master is active.
    StartPaintMaster(QStringLiteral("CICMasterOperatorMultipleTabletPaint"), true);
}

void CICInterpretator::OpenMeasureReports()
{
    if (m_pDocument != nullptr)
        m_pDocument->OpenMeasureReports(*this);
}

void CICInterpretator::EditMeasureReport(int index, int value)
{
    if (m_pMaster || m_pDocument == nullptr)
        return;
    if (index < 0 || index >= m_pDocument->GetMeasureReportCount())
        throw CInvalidArgException();
    // Result 2 posts the command for the reports, result 1 starts a master on the same index, and
    // any other result needs no further step.
    const int result = m_pDocument->EditMeasureReport(index, value);
    if (result == 2) {
        m_pDocument->PostMainCommand(ID_MEASURE_REPORTS);
    } else if (result == 1) {
        CICMasterArgs args;
        args.values = {index};
        if (CICMaster* m = StartMaster(QStringLiteral("CICMasterOperatorVariable"), args, false, kCyclicKeep, false, false))
            m->Reset();
    }
}

// ---------------------------------------------------------------- formulas

void CICInterpretator::RecalculateFormulas(CICDataSet* formulas, int showErrors)
{
    if (formulas == nullptr || formulas->GetNumRecords() == 0)
        return;
    const int current = formulas->GetCurRecord();
    const int wasModified = formulas->GetModified();
    // Values computed into an unchanged table change nothing of its owner.
    const bool wasQuiet = formulas->SetModifiedQuiet(!wasModified);
    // Field 3 holds a row's formula and field 4 its result. Registering the table as a name source
    // lets formulas refer to its other rows; finish must remove it again.
    m_calculator.AddNameSource(formulas, 2, 4);
    const bool recalcComments = [] {
        auto* params = dynamic_cast<CICParams*>(GetAppParams());
        return params == nullptr || params->m_bRecalcCommentDocument != 0;
    }();

    // Runs on both the normal and the exceptional way out. A pending edit is cancelled before the
    // cursor moves, the modified state is restored, and the name source is removed as the last one
    // added, so sources added in between must already be gone.
    auto finish = [&] {
        if (formulas->GetState() != dsBrowse)
            formulas->Cancel();
        if (!wasModified)
            formulas->ClearModified();
        formulas->SetModifiedQuiet(wasQuiet);
        m_calculator.RemoveNameSource(m_calculator.GetNameSourceCount() - 1);
        if (current >= 0 && current < formulas->GetNumRecords())
            formulas->GotoRecord(current);
    };
    try {
        // Every result is emptied before the first calculation, so a formula cannot pick up a
        // value left from the previous recalculation.
        for (int row = 0; row < formulas->GetNumRecords(); ++row) {
            formulas->GotoRecord(row);
            formulas->Edit();
            formulas->GetField(4)->Clear();
            formulas->Post();
        }
        for (int row = 0; row < formulas->GetNumRecords(); ++row) {
            formulas->GotoRecord(row);
            const QString text = formulas->GetField(3)->GetAsString(formulas->GetRecordPtr(row));
            const bool comment = formulas->GetIsComment(row) != 0;
            // Rows skipped here keep the empty result from the first pass.
            if (text.isEmpty() || (comment && !recalcComments))
                continue;
            try {
                const double value = m_calculator.Calculate(text);
                // The calculation can read this same table as a name source, so the row is
                // selected again before its result is written.
                formulas->GotoRecord(row);
                formulas->Edit();
                formulas->GetField(4)->SetAsDouble(value);
                formulas->Post();
            } catch (const CICCalcException& e) {
                // A failed formula leaves its result empty and the loop goes on to the next row.
                // Errors in comment rows are not reported, even with showErrors set.
                if (showErrors && !comment)
                    e.ReportError(kv::MsgOk);
            } catch (const CException&) {
                kv::MessageBox(QStringLiteral("External error in RecalculateFormulas"), kv::MsgOk);
            }
        }
    } catch (...) {
        // Other exceptions still restore the table and the calculator before they reach the
        // caller.
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------- operands and block calls

void CICInterpretator::ClearOperands()
{
    m_arOperands.clear();
    m_nOperands = 0;
}

void CICInterpretator::DropLastOperand()
{
    if (m_nOperands <= 0)
        return;
    // The count is kept apart from the list and may exceed it, so the list is checked before
    // removing its last element.
    if (!m_arOperands.empty())
        m_arOperands.pop_back();
    --m_nOperands;
}

CICCallBlockInfo* CICInterpretator::PushCallBlock()
{
    // Blocks are held through unique_ptr, so the returned pointer survives growth of the list and
    // stays valid until its block is popped or the list is cleared.
    m_arCallBlocks.push_back(std::make_unique<CICCallBlockInfo>());
    return m_arCallBlocks.back().get();
}

int CICInterpretator::PopCallBlock()
{
    if (m_arCallBlocks.empty())
        return 0;
    // The current index is left alone; GetCurrentCallBlock returns null if it now points past the
    // end.
    m_arCallBlocks.pop_back();
    return 1;
}

CICCallBlockInfo* CICInterpretator::GetCurrentCallBlock() const
{
    return m_nCurrentCallBlock >= 0 && m_nCurrentCallBlock < int(m_arCallBlocks.size())
        ? m_arCallBlocks[size_t(m_nCurrentCallBlock)].get()
        : nullptr;
}

CICCallBlockInfo* CICInterpretator::EnterCallBlock()
{
    // The index advances even when null is returned below.
    ++m_nCurrentCallBlock;
    const size_t n = m_arCallBlocks.size();
    if (n < 2)
        return nullptr;
    auto copy = std::make_unique<CICCallBlockInfo>();
    // The source is the block before the last. With three blocks, the one at index 1 is copied and
    // the copy is appended at index 3.
    const CICCallBlockInfo& source = *m_arCallBlocks[n - 2];
    copy->m_strName = source.m_strName;
    copy->m_nNumber = source.m_nNumber;
    copy->m_arValues = source.m_arValues;
    copy->m_arNames = source.m_arNames;
    copy->m_nReturnLine = source.m_nReturnLine;
    m_arCallBlocks.push_back(std::move(copy));
    return m_arCallBlocks.back().get();
}

void CICInterpretator::ClearCallBlocks()
{
    m_arCallBlocks.clear();
    // With -1 there is no current block, and the next EnterCallBlock brings the index to 0.
    m_nCurrentCallBlock = -1;
}
