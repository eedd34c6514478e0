/*
 * Draws shapes through CICDrawVectorFlow and reads back the items it leaves in a CICFlow job. The
 * early tests call the drawing methods directly and look items up by index, so the order of the
 * calls fixes what each check sees. Pen and width live in the job, not in the drawer, and are
 * stamped on the geometry items as they are recorded. The last test builds a whole piece from text
 * rows, lets it draw itself into two jobs, and compares the jobs with even spreading of curve
 * points off and on.
 */
#include "output/drawvectorflow.h"
#include "output/flow.h"

#include "draft/draftobject.h"
#include "operators/tests/rowtestkit.h"

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two casts filter the item: null comes back both for an item that holds no geometry and for
// geometry that is not a segment, such as a spline. A CICFlowCleave item passes as well, so
// callers that want plain segments must exclude it themselves.
const CICGeomSegment* SegmentAt(const CICFlow& job, int index)
{
    const auto* item = dynamic_cast<const CICFlowGeom*>(job.GetAt(index));
    return item != nullptr ? dynamic_cast<const CICGeomSegment*>(item->GetGeometry()) : nullptr;
}

TEST(DrawVectorFlowTest, ConstructionBindsTheJobAndAnOwnIdentityTransform)
{
    // The drawer keeps the addresses of both objects, so they are declared first and outlive it.
    CICFlow job;
    CICDrawParams params;
    CICDrawVectorFlow dv(&job, &params, 2.5);
    EXPECT_EQ(dv.m_pFlow, &job);
    EXPECT_EQ(dv.m_pParams, &params);
    EXPECT_EQ(dv.m_dScale, 2.5);
    ASSERT_NE(dv.m_pTransform2, nullptr);
    EXPECT_EQ(dv.m_pTransform2->m_dAngle, 0.0);
    EXPECT_EQ(dv.m_pTransform2->m_bMirror, 0);
    EXPECT_EQ(dv.IsWindow(), 0);

    // Creation through the runtime class skips the binding constructor: there is no transform,
    // unlike above.
    std::unique_ptr<CObject> created(KV_RUNTIME_CLASS(CICDrawVectorFlow)->CreateObject());
    auto* plain = dynamic_cast<CICDrawVectorFlow*>(created.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_pTransform2, nullptr);
    // Without a job nothing is recorded and nothing breaks.
    EXPECT_EQ(plain->DrawSegment(0, 0, 10, 10, nullptr), 0);
    plain->MarkFlow(1);
}

TEST(DrawVectorFlowTest, PrimitivesBecomeItemsWithTheCurrentPen)
{
    CICFlow job;
    CICDrawParams params;
    CICDrawVectorFlow dv(&job, &params, 1.0);
    // The pen is set after the drawer was built, yet the items below carry it, so it is taken from
    // the job at drawing time.
    job.SetPen(6);
    job.SetWidth(0.2);

    // Shorter than 0.0001 in total difference: dropped.
    EXPECT_EQ(dv.DrawSegment(10, 10, 10.00001, 10.00001, nullptr), 0);
    // The differences add up to about 0.00002, under the limit, so the line leaves no item either.
    EXPECT_EQ(dv.DrawLine(10, 10, 10.00001, 10.00001, nullptr), 0);
    EXPECT_EQ(job.GetCount(), 0);

    EXPECT_EQ(dv.DrawSegment(0, 0, 30, 40, nullptr), 1);
    EXPECT_EQ(dv.DrawLine(1, 2, 3, 4, nullptr), 1);
    EXPECT_EQ(dv.DrawCross(5, 6, 7, 8, nullptr), 1);
    dv.MarkFlow(12);
    ASSERT_EQ(job.GetCount(), 4);

    EXPECT_EQ(job.GetAt(0)->GetRuntimeClass(), KV_RUNTIME_CLASS(CICFlowGeom));
    ASSERT_NE(SegmentAt(job, 0), nullptr);
    // A 30 by 40 segment has length 50, which checks all four coordinates with one exact number.
    EXPECT_EQ(SegmentAt(job, 0)->GetLength(), 50);
    EXPECT_EQ(job.GetAt(1)->GetRuntimeClass(), KV_RUNTIME_CLASS(CICFlowCleave));
    EXPECT_EQ(SegmentAt(job, 1)->x2, 3);
    // The first two arguments of DrawCross are the centre, kept as a point geometry; the last two
    // are half sizes, not full ones.
    const auto* cross = dynamic_cast<const CICFlowCross*>(job.GetAt(2));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->m_dHalfWidth, 7);
    EXPECT_EQ(cross->m_dHalfHeight, 8);
    EXPECT_EQ(static_cast<const CICGeomPoint*>(cross->GetGeometry())->y, 6);
    EXPECT_EQ(static_cast<const CICFlowDetal*>(job.GetAt(3))->m_nNumber, 12);
    // Stops before the fourth item, the piece marker left by MarkFlow.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<const CICFlowGeom*>(job.GetAt(i))->m_nPen, 6);
        EXPECT_EQ(static_cast<const CICFlowGeom*>(job.GetAt(i))->m_dWidth, 0.2);
    }
}

TEST(DrawVectorFlowTest, PenSelectionFollowsTheSet)
{
    CICFlow job;
    CICDrawParams params;
    params.SetKindPen(7, 4);
    params.SetKindLineWidth(7, 5.0);
    params.m_nCommonPen = 2;
    params.m_dCommonLineWidth = 3.0;
    CICDrawVectorFlow dv(&job, &params, 1.0);

    struct Case
    {
        int monochrome, lineWidths, pen;
        double width;
    } cases[] = {{0, 1, 4, 0.5}, {1, 1, 2, 0.5}, {0, 0, 4, 0.3}, {1, 0, 2, 0.3}};
    // The two flags act independently: m_bMonochrome swaps the kind's pen 4 for the common pen 2,
    // and m_bLineWidths picks the kind's width over the common one. The job receives a tenth of
    // the set width, so 5.0 gives 0.5 and 3.0 gives 0.3.
    for (const Case& c : cases) {
        params.m_bMonochrome = c.monochrome;
        params.m_bLineWidths = c.lineWidths;
        EXPECT_FALSE(dv.SelectPen(7, nullptr, nullptr, nullptr).has_value());
        EXPECT_EQ(job.GetPen(), c.pen) << c.monochrome << c.lineWidths;
        EXPECT_DOUBLE_EQ(job.GetWidth(), c.width) << c.monochrome << c.lineWidths;
    }
    // The last case left monochrome on and pen 2 in the job, yet the kind's own pen is returned.
    EXPECT_EQ(dv.GetPenNumber(7), 4);
    // Valid kinds run from 0 to the count less one, so the count itself is the first one refused.
    EXPECT_THROW(dv.GetPenNumber(params.GetKindCount()), CInvalidArgException);
    EXPECT_THROW(dv.GetPenNumber(-1), CInvalidArgException);
    EXPECT_THROW(dv.SelectPen(-1, nullptr, nullptr, nullptr), CInvalidArgException);
}

TEST(DrawVectorFlowTest, SmoothLinesAreMappedAndRecorded)
{
    CICFlow job;
    CICDrawParams params;
    CICDrawVectorFlow dv(&job, &params, 2.0);

    CICGeomSplain two;
    two.AddNode(CICGeomPoint(0, 0), SplainPointNode);
    two.AddNode(CICGeomPoint(10, 5), SplainPointNode);
    // Rebuilt after the last node is added and before the line is drawn.
    two.Rebuild(0);
    dv.DrawBezier(nullptr, &two);

    CICGeomSplain three;
    three.AddNode(CICGeomPoint(0, 0), SplainPointNode);
    three.AddNode(CICGeomPoint(100, 50), SplainPointNode);
    three.AddNode(CICGeomPoint(200, 0), SplainPointNode);
    three.Rebuild(0);
    dv.DrawBezier(nullptr, &three);

    ASSERT_EQ(job.GetCount(), 2);
    // A line of two nodes is recorded as a plain segment, its end (10, 5) doubled by the scale to
    // (20, 10).
    const CICGeomSegment* segment = SegmentAt(job, 0);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->x2, 20);
    EXPECT_EQ(segment->y2, 10);
    const auto* item = static_cast<const CICFlowGeom*>(job.GetAt(1));
    const auto* line = dynamic_cast<const CICGeomSplain*>(item->GetGeometry());
    ASSERT_NE(line, nullptr);
    // The job holds a spline of its own, so the caller's line keeps its coordinates and may go
    // away.
    EXPECT_NE(line, &three);
    ASSERT_EQ(line->GetNodeCount(), 3);
    double x = 0, y = 0;
    line->GetNodeXY(1, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
}

// A piece written into a job: each contour opens with its marker; with the
// curve points spread evenly the notch's neighbours meet at the notch, a
// short side merges into its neighbours and a new marker follows.
class PieceIntoJobTest : public kv::test::RowTest
{
protected:
    enum : int { SHEET = 1000, SEGMENT = 1002, PIECE = 1026, NOTCHES = 1038, POINT = 1111 };

    // The piece Т with the side da 100 long and a notch at M on its side
    // ab, written into the job with notches cut into the outline.
    void Record(CICFlow& job, bool even)
    {
        // Each row uses only names introduced by the rows above it, so their order matters. An
        // empty string means that the rows ran without an error.
        ASSERT_EQ(RunRows({{SHEET, "Л 5000 5000"}, {POINT, "A - 0 0"}, {POINT, "B - 3000 0"}, {POINT, "C - 3000 3000"},
                           {POINT, "D - 0 100"}, {SEGMENT, "ab A B"}, {SEGMENT, "bc B C"}, {SEGMENT, "cd C D"},
                           {SEGMENT, "da D A"}, {PIECE, "Т A ab B bc C cd D da"}, {POINT, "M - 1500 0"},
                           {NOTCHES, "Т M"}}),
                  QString());
        CICDrawParams params;
        params.SetUniformCurveStep(even);
        params.SetNotchInContour(true);
        // The side da, 100 long, is shorter than this step, while the other sides are 3000 or
        // more.
        params.m_dCurveStep = 200.0;
        CICDrawVectorFlow recorder(&job, &params, 1.0);
        Find("Т")->Draw(nullptr, &recorder);
    }
    template <class T>
    static int Count(const CICFlow& job)
    {
        // The cast also counts items of classes derived from T.
        int n = 0;
        for (int i = 0; i < job.GetCount(); ++i)
            n += dynamic_cast<const T*>(job.GetAt(i)) != nullptr ? 1 : 0;
        return n;
    }
    // The plain segments no longer than the length.
    static int ShortSegments(const CICFlow& job, double length)
    {
        int n = 0;
        // Notches are left out, since a notch is short by nature and would hide whether a short
        // side remained.
        for (int i = 0; i < job.GetCount(); ++i)
            if (dynamic_cast<const CICFlowCleave*>(job.GetAt(i)) == nullptr)
                if (const CICGeomSegment* s = SegmentAt(job, i))
                    n += std::hypot(s->x2 - s->x1, s->y2 - s->y1) <= length ? 1 : 0;
        return n;
    }
};

TEST_F(PieceIntoJobTest, ContoursOpenWithMarkersAndShortPiecesMergeWhenPointsAreSpreadEvenly)
{
    CICFlow plain;
    Record(plain, false);
    EXPECT_EQ(Count<CICFlowContourBegin>(plain), 1);
    // The one short segment is da; 190 lies between its length of 100 and the step of 200.
    EXPECT_EQ(ShortSegments(plain, 190.0), 1);
    CICFlow even;
    Record(even, true);
    EXPECT_EQ(Count<CICFlowContourBegin>(even), 2);
    EXPECT_EQ(ShortSegments(even, 190.0), 0);
    // The notch cut into the outline, its neighbours ending at its start.
    int joined = 0;
    // Starts at 1 and stops one before the end, so that every notch looked at has an item on both
    // sides.
    for (int i = 1; i + 1 < even.GetCount(); ++i) {
        const auto* notch = dynamic_cast<const CICFlowCleave*>(even.GetAt(i));
        const auto* s = notch != nullptr ? dynamic_cast<const CICGeomSegment*>(notch->GetGeometry()) : nullptr;
        if (s == nullptr)
            continue;
        const CICGeomSegment* before = SegmentAt(even, i - 1);
        const CICGeomSegment* after = SegmentAt(even, i + 1);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        // Both neighbours are compared with the notch's start, not its end: the outline reaches
        // the notch and goes on from the same point. Comparing x is enough to place it along ab,
        // which runs along y = 0.
        EXPECT_NEAR(before->x2, s->x1, 1e-9);
        EXPECT_NEAR(after->x1, s->x1, 1e-9);
        ++joined;
    }
    // Guards against a loop that found no notch and so checked nothing.
    EXPECT_EQ(joined, 1);
    // da had only cd before it: cd now runs on to A.
    const CICGeomSegment* last = SegmentAt(even, even.GetCount() - 2);
    ASSERT_NE(last, nullptr);
    // The segment runs from C at x = 3000 straight to A at (0, 0); unmerged, cd would end at D
    // with y = 100.
    EXPECT_NEAR(last->x1, 3000.0, 1e-9);
    EXPECT_NEAR(last->x2, 0.0, 1e-9);
    EXPECT_NEAR(last->y2, 0.0, 1e-9);
}

} // namespace
