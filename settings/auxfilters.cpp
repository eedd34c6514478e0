/*
 * Decides which records a grid shows and in what order, for three list filters. FilterFunction
 * answers 1 to show a record and 0 to hide it; SortFunction answers with the sign of a comparison.
 * The order of addition comes from the record's row, so it needs no column.
 */
#include "settings/auxfilters.h"

#include "settings/paramsvuredaruzaz.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

KV_IMPLEMENT_DYNAMIC(CICDataSetFieldSortFilterFixStr, CICDataSetFieldSortFilter)
KV_IMPLEMENT_DYNAMIC(CICDataSetFieldSortFilterAllVars, CICDataSetFieldSortFilterFixStr)
KV_IMPLEMENT_DYNAMIC(CICAllGeomDraftFilter, CICDataSetFieldSortFilter)

namespace {

int SettingsStandardVariableCount()
{
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    return params != nullptr ? params->GetInitVarsCount() : 0;
}

} // namespace

int CICDataSetFieldSortFilterFixStr::FilterFunction(BYTE* record)
{
    if (m_strPrefix.isEmpty() || m_pPrefixField == nullptr)
        return 1;
    // A null field counts as empty text, so any typed prefix hides the record.
    const QString text = m_pPrefixField->GetIsNull(record) ? QString() : m_pPrefixField->GetAsString(record);
    return text.left(m_strPrefix.size()).compare(m_strPrefix, Qt::CaseInsensitive) == 0 ? 1 : 0;
}

int CICDataSetFieldSortFilterAllVars::SortFunction(BYTE* a, BYTE* b)
{
    if (m_pSortField != nullptr && m_pDataSet != nullptr && m_pDataSet->GetNumFields() > 0
        && m_pSortField != m_pDataSet->GetField(0))
        return CICDataSetFieldSortFilterFixStr::SortFunction(a, b);
    const int difference = tabulon::RecordRow(a) - tabulon::RecordRow(b);
    return m_bIncrease ? difference : -difference;
}

int CICAllGeomDraftFilter::FilterFunction(BYTE* record)
{
    const int skipped = m_nStandardVariables >= 0 ? m_nStandardVariables : SettingsStandardVariableCount();
    // Rows count from 0: with 5 standard variables, rows 0 to 4 are hidden and row 5 is the first
    // shown.
    return tabulon::RecordRow(record) >= skipped ? 1 : 0;
}
