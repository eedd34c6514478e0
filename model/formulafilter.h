#pragma once
// What the formula window shows of the formula table: designer formulas
// (type "f") and size signs (type "s") by two switches, rows marked unused
// hidden on request, rows inside closed folders hidden; sorted by a field,
// or in row order (either direction) when the sort field is the number.

#include "tabulon/datasetfilter.h"

class CICFormulaFilter : public CICDataSetFieldSortFilter
{
public:
    int FilterFunction(BYTE* record) override;
    int SortFunction(BYTE* a, BYTE* b) override;

    int m_bShowFormulas = 1;
    int m_bShowSizeSigns = 1;
    // The construction setting that hides formulas no expression read.
    int m_bHideUnused = 0;
};
