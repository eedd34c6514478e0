/*
 * Resolves one entered name to an object of the current draft and has the host align the gradation
 * trios on it. The mode has to be set through SetValue before the input arrives: with the default
 * 0 the point is only remembered. AcceptInput stores the point first and then calls WriteOperator,
 * which passes it to the host.
 */
#include "masters/mastergradation.h"

#include "draft/draft.h"
#include "interpreter/calculator.h"
#include "interpreter/interpreter.h"
#include "masters/masterhost.h"
#include "masters/mastertools.h"
#include "platform/strings.h"
#include "tabulon/field.h"

CICMasterDraftGradation::CICMasterDraftGradation(CICInterpretator& interpreter, CICInterpreterDocument* document,
                                                 CICMasterHost* host)
    : CICMasterOperatorMultiple(interpreter, document, host, QString())
{
}

void CICMasterDraftGradation::InitOperands()
{
    m_pSearchDraft = m_interp.GetDraft();
    First(OPERAND_POINT, IDS_FIXED_POINT);
    m_nRowsInserted = 0;
    m_pCurrent = m_ownDefinition.GetFirstOperand();
}

void CICMasterDraftGradation::AcceptInput(const QString& input)
{
    const QString name = input.trimmed();
    CICDraft* current = m_interp.GetDraft();
    // Every try starts in the current draft: a name missing from the nest
    // must not keep the next name from being found there.
    m_pSearchDraft = current;
    CICDraftObject* object = kv::masters::FindWithGradation(*this, m_pSearchDraft, name, true);
    const bool fromGradation = m_pSearchDraft != nullptr && m_pSearchDraft != current;
    if (object != nullptr && fromGradation) {
        // A copy in the nest stands for the current draft's object of the
        // row it was copied from.
        CICDraft* gradation = m_pSearchDraft;
        int row = -1;
        // The copy's row in the nest holds its source row in COL_NOP. With 20 records in the
        // current draft, a value of 7 gives the object at 7, while 20 or a null leaves no object
        // and ends in the exception below.
        const bool copied = gradation->HoldsRecord(object->GetRecord(), row)
            && !gradation->GetField(CICDraft::COL_NOP)->GetIsNull(gradation->GetRecordPtr(row));
        const int source = copied ? gradation->GetNopAt(row) : -1;
        object = current != nullptr && source >= 0 && source < current->GetNumRecords() ? current->GetObjectAt(source)
                                                                                        : nullptr;
    }
    if (object == nullptr)
        throw CICCalcException(IDS_NOT_ON_DRAFT, kv::FormatStr(IDS_NOT_ON_DRAFT, name), name);
    m_pFixedPoint = object;
    if (m_nMode == MODE_FIXED_POINT)
        WriteOperator();
}

void CICMasterDraftGradation::WriteOperator()
{
    if (m_nMode == MODE_FIXED_POINT && m_pHost != nullptr) {
        // The move comes before the redraw, so that the views show the new positions.
        m_pHost->AlignGradationTrios(m_pFixedPoint);
        m_pHost->InvalidateDraftViews();
    }
    CICMasterOperatorMultiple::WriteOperator();
}
