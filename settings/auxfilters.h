#pragma once
// Filters of the construction program's grids: narrowing a sorted list to
// the records whose text begins with what was typed, the order of addition
// for the all-variables list, and a draft's objects without its standard
// variables.

#include "tabulon/datasetfilter.h"

#include <QString>

class CICField;

// Sorts like its base; shows only the records whose prefix field begins
// with the prefix, ignoring case (an empty prefix shows everything). The
// grid dialogs' locate box sets both members directly, the prefix in
// capitals.
class CICDataSetFieldSortFilterFixStr : public CICDataSetFieldSortFilter
{
    KV_DECLARE_DYNAMIC(CICDataSetFieldSortFilterFixStr)
public:
    int FilterFunction(BYTE* record) override;

    QString m_strPrefix;
    CICField* m_pPrefixField = nullptr;
};

// The all-variables list: sorted by "N" or by nothing it keeps the order in
// which the variables were added (reversed when decreasing).
class CICDataSetFieldSortFilterAllVars : public CICDataSetFieldSortFilterFixStr
{
    KV_DECLARE_DYNAMIC(CICDataSetFieldSortFilterAllVars)
public:
    int SortFunction(BYTE* a, BYTE* b) override;
};

// A draft's records after its standard variables: a draft begins with one
// record per record of the settings object's initial-variables table.
class CICAllGeomDraftFilter : public CICDataSetFieldSortFilter
{
    KV_DECLARE_DYNAMIC(CICAllGeomDraftFilter)
public:
    int FilterFunction(BYTE* record) override;

    // The number of leading records to hide; -1 (the default): as many as
    // the settings object's initial-variables table has.
    void SetStandardVariableCount(int count) { m_nStandardVariables = count; }

private:
    int m_nStandardVariables = -1;
};
