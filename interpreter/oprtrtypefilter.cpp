/*
 * Decides row by row whether a catalogue operator is shown, by taking the definition pointer out
 * of the raw record and testing its flags against the mask.
 */
#include "interpreter/oprtrtypefilter.h"

#include "settings/operatorcatalogue.h"
#include "settings/operatordefinition.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

KV_IMPLEMENT_DYNAMIC(CICOprtrTypeFilter, CICDataSetFieldSortFilter)

int CICOprtrTypeFilter::FilterFunction(BYTE* record)
{
    // Tested first, so without a mask even hidden rows and rows lacking a definition pass.
    if (m_dwMask == 0)
        return 1;
    CICDataSet* catalogue = GetDataSet();
    CICField* field = catalogue == nullptr ? nullptr : catalogue->GetField(CICOperatorDefinitions::colDefinition);
    if (field == nullptr || record == nullptr)
        return 0;
    const auto* def =
        dynamic_cast<const CICOperatorDefinition*>(static_cast<CICDataObject*>(field->GetAsPointer(record)));
    if (def == nullptr || (def->GetFlags() & CICOperatorDefinition::KIND_HIDDEN) != 0)
        return 0;
    return (def->GetFlags() & m_dwMask) != 0 ? 1 : 0;
}
