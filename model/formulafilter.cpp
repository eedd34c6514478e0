/*
 * Decides which formula rows are seen and in what order. FilterFunction rejects a row at the first
 * condition that fails, and SortFunction falls back to row order when no other sort field is set.
 */
#include "model/formulafilter.h"

#include "model/formulas.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/tabulondefs.h"

int CICFormulaFilter::FilterFunction(BYTE* record)
{
    CICDataSet* set = GetDataSet();
    if (set == nullptr || record == nullptr)
        return 0;
    const QString type = set->GetField(CICFormulas::fldType)->GetAsString(record).trimmed();
    if (!m_bShowFormulas && type == QStringLiteral("f"))
        return 0;
    if (!m_bShowSizeSigns && type == QStringLiteral("s"))
        return 0;
    const int row = tabulon::RecordRow(record);
    if (m_bHideUnused && !set->GetIsUsed(row))
        return 0;
    if (set->IsSupportFolder() && set->IsRecordInClosedFolder(row))
        return 0;
    return 1;
}

int CICFormulaFilter::SortFunction(BYTE* a, BYTE* b)
{
    CICDataSet* set = GetDataSet();
    CICField* number = set != nullptr ? set->GetField(CICFormulas::fldN) : nullptr;
    if (m_pSortField != nullptr && m_pSortField != number)
        return CICDataSetFieldSortFilter::SortFunction(a, b);
    // Row indices are the key: rows 2 and 5 give -3 when increasing, 3 when decreasing.
    const int order = tabulon::RecordRow(a) - tabulon::RecordRow(b);
    return m_bIncrease ? order : -order;
}
