/*
 * Lets through records whose draft object, or the geometry it owns, is of the chosen class, and
 * sorts them by piece order before field order.
 */
#include "geometry/geomtypefilter.h"

#include "geometry/geomobject.h"
#include "tabulon/dataobject.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

KV_IMPLEMENT_DYNAMIC(CICGeomTypeFilter, CICDataSetFieldSortFilter)

CObject* CICGeomTypeFilter::GetDraftObject(BYTE* record) const
{
    // The field index must be below the field count, hence <= in the test.
    if (!m_pDataSet || m_pDataSet->GetNumFields() <= kDraftObjectField)
        return nullptr;
    return static_cast<CICDataObject*>(m_pDataSet->GetField(kDraftObjectField)->GetAsPointer(record));
}

int CICGeomTypeFilter::FilterFunction(BYTE* record)
{
    if (tabulon::RecordRow(record) < m_nStandardVariables || !m_pGeomClass)
        return 0;
    const CObject* object = GetDraftObject(record);
    if (!object)
        return 0;
    if (const auto* view = dynamic_cast<const CICDraftObjectView*>(object)) {
        // A view that owns no geometry is tested by its own class.
        if (const CICGeomObject* geom = view->GetOwnedGeom())
            object = geom;
    }
    return object->IsKindOf(m_pGeomClass) ? 1 : 0;
}

int CICGeomTypeFilter::SortFunction(BYTE* a, BYTE* b)
{
    const int byField = CICDataSetFieldSortFilter::SortFunction(a, b);
    const auto* pieceA = dynamic_cast<const CICDraftObjectView*>(GetDraftObject(a));
    const auto* pieceB = dynamic_cast<const CICDraftObjectView*>(GetDraftObject(b));
    int32_t orderA = 0, orderB = 0;
    // Piece order 2 comes before 10 whatever the field says; equal or missing orders fall back to
    // the field comparison.
    if (pieceA && pieceB && pieceA->GetPieceOrder(&orderA) && pieceB->GetPieceOrder(&orderB) && orderA != orderB)
        return orderA < orderB ? -1 : 1;
    return byField;
}
