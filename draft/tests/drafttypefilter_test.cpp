// The geometry type filter over a real draft: draft objects are filtered by
// the geometry they own, pieces by their own class and ordered by number.

#include "draft/tests/drafttestsupport.h"
#include "geometry/geomarch.h"
#include "geometry/geomtypefilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Holds a draft with a point, a segment and an arc behind the standard variables, and a filter
// attached to it.
class DraftTypeFilterTest : public CDraftFixture
{
protected:
    void SetUp() override
    {
        CDraftFixture::SetUp();
        // Must be read before anything is added, because the rows below are counted from here.
        standard = draft.GetNumRecords();
        CICGeomPoint p(1, 2);
        draft.AddGeomObject(&p, QStringLiteral("A"));   // standard + 0
        CICGeomSegment s(0, 0, 30, 40);
        draft.AddGeomObject(&s, QStringLiteral("L"));   // + 1
        CICGeomArch arc;
        arc.SetByThreePoints(CICGeomPoint(0, 0), CICGeomPoint(10, 10), CICGeomPoint(20, 0));
        draft.AddGeomObject(&arc, QStringLiteral("D"));   // + 2
        filter = new CICGeomTypeFilter;
        filter->m_nStandardVariables = standard;
        draft.AddFilter(filter);
    }

    // Selects a class, rebuilds the filter and returns the rows relative to the first added
    // object. UpdateData has to follow the change of class, or the old selection would be read.
    std::vector<int> Show(const CRuntimeClass* cls)
    {
        filter->m_pGeomClass = cls;
        filter->UpdateData();
        std::vector<int> rows;
        for (int i = 0; i < filter->GetNumRecords(); ++i)
            rows.push_back(filter->GetRecordRow(i) - standard);
        return rows;
    }

    int standard = 0;
    CICGeomTypeFilter* filter = nullptr;   // owned by the draft
};

TEST_F(DraftTypeFilterTest, SelectsDraftObjectsByTheirGeometry)
{
    EXPECT_EQ(Show(KV_RUNTIME_CLASS(CICGeomPoint)), (std::vector<int>{0}));
    // A base class also selects what derives from it, so the segment and the arc both appear.
    EXPECT_EQ(Show(KV_RUNTIME_CLASS(CICGeomLine)), (std::vector<int>{1, 2}));
    EXPECT_EQ(Show(KV_RUNTIME_CLASS(CICGeomSegment)), (std::vector<int>{1}));
    EXPECT_EQ(Show(KV_RUNTIME_CLASS(CICGeomArch)), (std::vector<int>{2}));
    // Variables own no geometry: the standard ones stay hidden.
    EXPECT_TRUE(Show(KV_RUNTIME_CLASS(CICDraftVariable)).empty());
}

TEST_F(DraftTypeFilterTest, PiecesByOrderNumberWhateverTheSortField)
{
    // Orders 3, 1, 2 land in rows 3, 4, 5. By number that reads 4, 5, 3, while the descending name
    // sort set below would give 3, 5, 4.
    for (const int order : {3, 1, 2}) {
        CTestDetal detal;
        detal.m_nOrder = order;
        draft.AddDetal(&detal, QStringLiteral("P%1").arg(order));   // + 3, 4, 5
    }
    filter->SetSortField(draft.GetField(CICDraft::COL_NAME));
    filter->SetIncrease(0);
    EXPECT_EQ(Show(KV_RUNTIME_CLASS(CTestDetal)), (std::vector<int>{4, 5, 3}));
}

} // namespace
