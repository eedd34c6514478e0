#pragma once
// The filter of a draft's object list that shows the objects of one
// geometry class, pattern pieces ordered by their order number.

#include "tabulon/datasetfilter.h"

#include <cstdint>

class CICGeomObject;
struct CRuntimeClass;

// What the filter reads of the object in a draft record's object field.
// The draft objects implement it; an object without it is tested by its
// own class.
class CICDraftObjectView
{
public:
    virtual ~CICDraftObjectView() = default;
    // The geometric object the draft object owns, or null.
    virtual CICGeomObject* GetOwnedGeom() const = 0;
    // A pattern piece's order number; false for other draft objects.
    virtual bool GetPieceOrder(int32_t* order) const
    {
        (void)order;
        return false;
    }
};

class CICGeomTypeFilter : public CICDataSetFieldSortFilter
{
    KV_DECLARE_DYNAMIC(CICGeomTypeFilter)
public:
    // Column of the draft object in a draft record.
    static constexpr int kDraftObjectField = 2;

    // Shows the record when its object's geometry (or the object itself
    // when it owns none) is of geomClass or derived from it, and the record
    // is no standard variable.
    int FilterFunction(BYTE* record) override;
    // Pattern pieces by order number first, then the sort field.
    int SortFunction(BYTE* a, BYTE* b) override;

    // Set by the owner before the filter is installed.
    const CRuntimeClass* m_pGeomClass = nullptr;
    // Leading draft records that hold the standard variables: as many as
    // the initial-variables table has records.
    int m_nStandardVariables = 0;

private:
    CObject* GetDraftObject(BYTE* record) const;
};
