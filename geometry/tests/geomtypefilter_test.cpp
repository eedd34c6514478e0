// The draft filter that shows the objects of one geometry class.

#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomtypefilter.h"
#include "tabulon/dataobject.h"
#include "tabulon/dataset.h"
#include "tabulon/fieldint.h"
#include "tabulon/fieldpclass.h"
#include "tabulon/fieldvarchar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A draft object that owns a geometric object, or none.
class CTestDraftObject : public CICDataObject, public CICDraftObjectView
{
    KV_DECLARE_DYNAMIC(CTestDraftObject)
public:
    // Takes ownership of geom. The default null makes an object without geometry, which the filter
    // judges by its own class.
    explicit CTestDraftObject(CICGeomObject* geom = nullptr) : m_geom(geom) {}
    CICGeomObject* GetOwnedGeom() const override { return m_geom.get(); }

    std::unique_ptr<CICGeomObject> m_geom;
};

// Holds no geometry. Its own runtime class sets it apart from the pieces, which have no geometry
// either.
class CTestDraftVariable : public CTestDraftObject
{
    KV_DECLARE_DYNAMIC(CTestDraftVariable)
};

class CTestPiece : public CTestDraftObject
{
    KV_DECLARE_DYNAMIC(CTestPiece)
public:
    explicit CTestPiece(int order) : m_nOrder(order) {}
    // Returning true marks the order as valid, and the filter then sorts by it before the sort
    // field.
    bool GetPieceOrder(int32_t* order) const override
    {
        *order = m_nOrder;
        return true;
    }
    int32_t m_nOrder;
};

// The second name is the base class, which lets a class test accept derived objects too. It has to
// match the C++ base.
KV_IMPLEMENT_DYNAMIC(CTestDraftObject, CICDataObject)
KV_IMPLEMENT_DYNAMIC(CTestDraftVariable, CTestDraftObject)
KV_IMPLEMENT_DYNAMIC(CTestPiece, CTestDraftObject)

// Fields: 0 N, 1 Name, 2 DraftObject.
class CTestDraft : public CICDataSet
{
public:
    CTestDraft()
    {
        AddField(new CICFieldInt(this, QStringLiteral("N")));
        m_pName = AddField(new CICFieldVarChar(this, QStringLiteral("Name")));
        m_pObject = AddField(new CICFieldPClass(this, QStringLiteral("DraftObject")));
    }
    // Append opens a new row, the fields are written into it and Post stores it. A null object
    // leaves the object field unset, as in row 10.
    void Add(const QString& name, CICDataObject* object)
    {
        Append();
        m_pName->SetAsString(name);
        if (object)
            m_pObject->SetAsPointer(object);
        Post();
    }
    CICField* m_pName;
    CICField* m_pObject;
};

// Returns dataset row numbers in the order the filter shows them, so one comparison checks both
// the selection and the sorting.
std::vector<int> ShownRows(const CICDataSetFilter& filter)
{
    std::vector<int> rows;
    for (int i = 0; i < filter.GetNumRecords(); ++i)
        rows.push_back(filter.GetRecordRow(i));
    return rows;
}

// The tests expect fixed row numbers, so a new row belongs at the end. Inserting one earlier
// shifts every number after it.
struct DraftFixture
{
    DraftFixture()
    {
        for (int i = 0; i < 3; ++i)
            draft.Add(QStringLiteral("$std%1").arg(i), new CTestDraftVariable);   // rows 0-2
        draft.Add(QStringLiteral("mine"), new CTestDraftVariable);                // 3
        draft.Add(QStringLiteral("seg3"), new CTestDraftObject(new CICGeomSegment3d));   // 4
        draft.Add(QStringLiteral("spl3"), new CTestDraftObject(new CICGeomSplain3d));    // 5
        draft.Add(QStringLiteral("seg2"), new CTestDraftObject(new CICGeomSegment));     // 6
        draft.Add(QStringLiteral("A"), new CTestPiece(3));                               // 7
        draft.Add(QStringLiteral("B"), new CTestPiece(1));                               // 8
        draft.Add(QStringLiteral("C"), new CTestPiece(3));                               // 9
        draft.Add(QStringLiteral("empty"), nullptr);                                     // 10
        filter = new CICGeomTypeFilter;
        // Matches the three $std rows added first, which the filter passes over.
        filter->m_nStandardVariables = 3;
        draft.AddFilter(filter);
    }
    // The class is set by plain assignment, so UpdateData has to run before the rows are read.
    std::vector<int> Show(const CRuntimeClass* cls)
    {
        filter->m_pGeomClass = cls;
        filter->UpdateData();
        return ShownRows(*filter);
    }

    CTestDraft draft;
    CICGeomTypeFilter* filter;   // owned by the draft once added
};

} // namespace

TEST(GeomTypeFilter, ShowsOneGeometryClassAfterTheStandardVariables)
{
    DraftFixture f;
    // The base class of 3D lines takes in both the segment in row 4 and the spline in row 5, but
    // not the 2D segment in row 6.
    EXPECT_EQ(f.Show(KV_RUNTIME_CLASS(CICGeomLine3d)), (std::vector<int>{4, 5}));
    EXPECT_EQ(f.Show(KV_RUNTIME_CLASS(CICGeomSegment3d)), (std::vector<int>{4}));
    EXPECT_EQ(f.Show(KV_RUNTIME_CLASS(CICGeomLine)), (std::vector<int>{6}));
    // Objects without geometry are tested by their own class.
    EXPECT_EQ(f.Show(KV_RUNTIME_CLASS(CTestDraftVariable)), (std::vector<int>{3}));
    f.filter->m_nStandardVariables = 0;
    // With no standard variables to pass over, rows 0 to 2 join row 3.
    EXPECT_EQ(f.Show(KV_RUNTIME_CLASS(CTestDraftVariable)), (std::vector<int>{0, 1, 2, 3}));
    f.filter->m_pGeomClass = nullptr;
    f.filter->UpdateData();
    EXPECT_TRUE(ShownRows(*f.filter).empty());
}

// The pieces A, B and C in rows 7 to 9 have the orders 3, 1 and 3, so B comes first in either
// direction and only A and C change places. The last check has no piece orders, and the decreasing
// names spl3, seg3, seg2 give rows 5, 4, 6.
TEST(GeomTypeFilter, OrdersPiecesByOrderNumberFirst)
{
    DraftFixture f;
    f.filter->SetSortField(f.draft.m_pName);
    EXPECT_EQ(f.Show(KV_RUNTIME_CLASS(CTestPiece)), (std::vector<int>{8, 7, 9}));
    // Decreasing names: order 1 still first; equal orders by the field.
    f.filter->SetIncrease(0);
    f.filter->UpdateData();
    EXPECT_EQ(ShownRows(*f.filter), (std::vector<int>{8, 9, 7}));
    // Other objects sort by the field alone (still decreasing).
    EXPECT_EQ(f.Show(KV_RUNTIME_CLASS(CICGeomObject)), (std::vector<int>{5, 4, 6}));
}
