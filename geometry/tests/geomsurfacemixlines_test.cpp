#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurfacemix.h"
#include "geometry/geomsurfacemixlines.h"
#include "geomsurfacefixture.h"
#include "goldenio.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

namespace {

CICGeomPoint3d InGap(const CICGeomSurfaceMixLinesByGuideLines& s, double u, double v, int k)
{
    CICGeomPoint3d p;
    s.EvaluateInGap(&p, u, v, k);
    return p;
}

void ExpectNear(const CICGeomPoint3d& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

using Cuts = std::vector<const CICGeomPoint3d*>;

// Three sections: a point, a line of 20, a line of 40; gaps of 2 and 3.
struct Row
{
    Row()
    {
        row.Build({&apex, &middle, &last}, {2, 3}, Cuts(3), Cuts(3), nullptr, nullptr, 2);
    }
    CICGeomPoint3d apex{0, 0, 0};
    CICGeomSegment3d middle{{0, 0, 10}, {20, 0, 10}};
    CICGeomSegment3d last{{0, 0, 30}, {40, 0, 30}};
    CICGeomSurfaceMixLinesByGuideLines row;
};

} // namespace

TEST(GeomSurfaceMixLines, TwoSectionsAreARuledPatch)
{
    CICGeomSegment3d a({0, 0, 0}, {10, 0, 0}), b({0, 0, 5}, {30, 0, 5});
    CICGeomSurfaceMixLinesByGuideLines s;
    s.Build({&a, &b}, {4, 0}, Cuts(2), Cuts(2), nullptr, nullptr, 6);
    CICGeomSurfaceMixTwoLines ruled;
    ruled.Set(&a, &b, 4, 6, nullptr, nullptr, nullptr, nullptr);
    for (double u : {0.0, 3.0, 10.0})
        for (double v : {0.0, 2.0, 5.0}) {
            CICGeomPoint3d q;
            ruled.Evaluate(&q, u, v);
            ExpectNear(InGap(s, u, v, 0), q.x, q.y, q.z);
        }
    EXPECT_EQ(s.m_nU, 4);
    EXPECT_EQ(s.m_nV, 6);
    EXPECT_EQ(s.m_guide1Spans[0], 0.2);
    // The last section's gap entries belong to no gap.
    EXPECT_EQ(s.m_gapCounts[1], 0);
    EXPECT_EQ(s.m_guide1Spans[1], 0);
    // A point on the patch projects onto it, near itself (the search runs
    // over the flat mesh), and its (u, v) evaluate back to the output.
    CICGeomPoint3d p(5, 0, 2), out(7, 7, 7), back;
    double u = -1, v = -1;
    s.Project(&p, &out, &u, &v);
    EXPECT_NEAR(out.y, 0, 1e-9);
    EXPECT_LT(out.DistanceTo(p), 0.5);
    s.Evaluate(&back, u, v);
    ExpectNear(back, out.x, out.y, out.z);
}

TEST(GeomSurfaceMixLines, GapsShareTheMeshIndex)
{
    Row r;
    EXPECT_EQ(r.row.m_uScales[0], 1);   // a point section
    EXPECT_EQ(r.row.m_uScales[1], 0.05);
    EXPECT_EQ(r.row.m_nU, 5);
    EXPECT_EQ(r.row.m_nV, 2);
    // First gap: u over [0, 1], the next section at the fraction u.
    ExpectNear(InGap(r.row, 0.5, 10, 0), 10, 0, 10);
    ExpectNear(InGap(r.row, 0.5, 5, 0), 5, 0, 5);

    struct { int a, b; double u, v; } nodes[] = {
        {1, 1, 0.5, 5},
        {2, 1, 0, 10},               // the first node of the second gap
        {3, 0, 1 / (3 * 0.05), 0},   // the second gap
        {5, 2, 1 / 0.05, 20},        // its end
    };
    for (const auto& n : nodes) {
        double u = -1, v = -1;
        r.row.GetMeshParams(n.a, n.b, &u, &v);
        EXPECT_NEAR(u, n.u, 1e-9) << n.a;
        EXPECT_NEAR(v, n.v, 1e-9) << n.a;
    }
    EXPECT_THROW(InGap(r.row, 0, 0, 2), CInvalidArgException);
    EXPECT_THROW(InGap(r.row, 0, 0, -1), CInvalidArgException);
}

TEST(GeomSurfaceMixLines, EvaluatesAsOneSurfaceForProjectionAndIntersection)
{
    // A flat sheet at z = 0 of three sections y = 0, 50, 100 running along
    // x from 0 to 100: the gaps follow one another along v.
    CICGeomSegment3d s0({0, 0, 0}, {100, 0, 0}), s1({0, 50, 0}, {100, 50, 0}), s2({0, 100, 0}, {100, 100, 0});
    CICGeomSurfaceMixLinesByGuideLines sheet;
    sheet.Build({&s0, &s1, &s2}, {3, 3, 0}, Cuts(3), Cuts(3), nullptr, nullptr, 2);
    CICGeomPoint3d q;
    sheet.Evaluate(&q, 40, 20);
    ExpectNear(q, 40, 20, 0);
    sheet.Evaluate(&q, 40, 70);   // the second gap from v = 50
    ExpectNear(q, 40, 70, 0);
    double x = 0, y = 0, z = -1;
    sheet.GetXYZAt(&x, &y, &z, 100, 100);
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 100, 1e-9);
    EXPECT_NEAR(z, 0, 1e-9);

    // Project sets its output: the foot straight below.
    CICGeomPoint3d p(50, 50, 7), out(-1, -1, -1);
    double u = -1, v = -1;
    sheet.Project(&p, &out, &u, &v);
    ExpectNear(out, 50, 50, 0);
    EXPECT_NEAR(u, 50, 1e-9);
    EXPECT_NEAR(v, 50, 1e-9);

    // Cut by the plane z = x - 50: the line x = 50 across both gaps.
    CICGeomSurfacePlane plane;
    const CICGeomPoint3d a(50, 0, 0), b(50, 1, 0), c(51, 0, 1);
    plane.SetByPoints(&a, &b, &c);
    CICGeomObjectArray results;
    sheet.Intersect(&plane, &results);
    ASSERT_EQ(results.size(), 1u);
    auto* line = dynamic_cast<CICGeomSplain3d*>(results[0].get());
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->GetNodeCount(), 2);
    double lo = 1e9, hi = -1e9;
    for (int k = 0; k < line->GetNodeCount(); ++k) {
        CICGeomPoint3d node;
        line->GetNode(k, &node, nullptr, nullptr);
        EXPECT_NEAR(node.x, 50, 1e-6);
        EXPECT_NEAR(node.z, 0, 1e-6);
        lo = std::min(lo, node.y);
        hi = std::max(hi, node.y);
    }
    EXPECT_NEAR(lo, 0, 1e-6);
    EXPECT_NEAR(hi, 100, 1e-6);
}

TEST(GeomSurfaceMixLines, GuideOneMovesEachGapByItsOffset)
{
    CICGeomSegment3d a({0, 0, 0}, {1000, 0, 0}), b({0, 0, 500}, {1000, 0, 500}), c({0, 0, 1000}, {1000, 0, 1000});
    CICGeomSplain3d guide;
    guide.AddNode({0, 0, 0}, SplainPointNode);
    guide.AddNode({0, 300, 500}, SplainPointNode);
    guide.AddNode({0, 0, 1000}, SplainPointNode);
    guide.Rebuild(0);
    CICGeomSurfaceMixLinesByGuideLines plain, guided;
    plain.Build({&a, &b, &c}, {2, 2}, Cuts(3), Cuts(3), nullptr, nullptr, 4);
    guided.Build({&a, &b, &c}, {2, 2}, Cuts(3), Cuts(3), &guide, nullptr, 4);
    ASSERT_NE(guided.GetGuide1(), nullptr);
    EXPECT_NEAR(guided.m_guide1Params[0], guided.GetGuide1()->GetStartParam(), 1e-6);
    for (int k : {0, 1})
        for (double v : {0.0, 100.0, 250.0}) {
            const double w = v * guided.m_guide1Spans[k];
            const double pv = w / plain.m_guide1Spans[k];
            const CICGeomPoint3d p0 = InGap(plain, 0, pv, k), q0 = InGap(plain, 800, pv, k);
            const CICGeomPoint3d p1 = InGap(guided, 0, v, k), q1 = InGap(guided, 800, v, k);
            EXPECT_NEAR(p1.y - p0.y, q1.y - q0.y, 1e-9);
            EXPECT_NEAR(p1.z - p0.z, q1.z - q0.z, 1e-9);
        }
    // The guide bulges: the middle of the row moves off the plane.
    EXPECT_GT(InGap(guided, 0, 0, 1).y, 100);
}

TEST(GeomSurfaceMixLines, DrawsEveryLineAndPicks)
{
    Row r;
    CICDrawParams params;
    params.m_bDrawGeneratrices = 0;   // ignored by this kind
    CICRecordingDrawGl dv;
    dv.m_pParams = &params;
    r.row.DrawGl(&dv);
    // Gap 0: 3 lines across and 3 cross lines; gap 1: 4 and 3.
    ASSERT_EQ(dv.shapes.size(), 13u);
    EXPECT_EQ(dv.shapes[0].vertices.size(), 2u);   // no guides: one interval
    EXPECT_EQ(dv.shapes[3].vertices.size(), 5u);   // cross line, L 20
    EXPECT_EQ(dv.shapes[12].vertices.size(), 9u);  // cross line, L 40

    // Top view: (15, 0) lies on the last section's line; (-5, 0) is 5 off
    // the section lines' starts.
    CICGeomPoint s(-5, 0), nearest;
    EXPECT_NEAR(r.row.ScreenDistance(&s, &nearest, &dv), 5, 1e-9);
    EXPECT_NEAR(nearest.x, 0, 1e-9);

    // A single section: nothing drawn, nothing picked.
    CICGeomSurfaceMixLinesByGuideLines one;
    one.Build({&r.middle}, {}, Cuts(1), Cuts(1), nullptr, nullptr, 3);
    dv.shapes.clear();
    one.DrawGl(&dv);
    EXPECT_TRUE(dv.shapes.empty());
    EXPECT_EQ(one.ScreenDistance(&s, &nearest, &dv), 100);
    // Arrays shorter than the sections.
    EXPECT_THROW(one.Build({&r.middle, &r.last}, {}, Cuts(2), Cuts(2), nullptr, nullptr, 3), CInvalidArgException);
    EXPECT_THROW(one.Build({&r.middle, &r.last}, {1}, Cuts(1), Cuts(2), nullptr, nullptr, 3), CInvalidArgException);
}

TEST(GeomSurfaceMixLines, StoredFormCopyAndBadCount)
{
    CICGeomPoint3d p1(0, 0, 0), p2(0, 0, 8);
    CICGeomSurfaceMixLinesByGuideLines s;
    s.Build({&p1, &p2}, {4}, Cuts(2), Cuts(2), nullptr, nullptr, 3);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { s.Serialize(ar); }), ReadGolden("mixlines.bin"));
    CICGeomSurfaceMixLinesByGuideLines read;
    LoadFromBytes(ReadGolden("mixlines.bin"), [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetSectionCount(), 2);
    EXPECT_EQ(read.m_nCrossCount, 3);
    ExpectNear(InGap(read, 0, 4, 0), 0, 0, 4);

    // A count beyond the file is refused and changes nothing.
    EXPECT_ANY_THROW(LoadFromBytes(ReadGolden("mixlines_count.bin"), [&](CArchive& ar) { read.Serialize(ar); }));
    EXPECT_EQ(read.GetSectionCount(), 2);

    // Lines and guides round trip; the copy clones them.
    Row r;
    const QByteArray bytes = StoreToBytes([&](CArchive& ar) { r.row.Serialize(ar); });
    CICGeomSurfaceMixLinesByGuideLines back;
    LoadFromBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_nU, 5);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { back.Serialize(ar); }), bytes);
    CICGeomSurfaceMixLinesByGuideLines copy;
    copy.CopyFrom(&r.row);
    EXPECT_NE(copy.GetSection(1), r.row.GetSection(1));
    EXPECT_EQ(copy.GetSection(0), nullptr);
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { copy.Serialize(ar); }), bytes);
    ExpectNear(InGap(copy, 10, 10, 1), InGap(r.row, 10, 10, 1).x, 0, InGap(r.row, 10, 10, 1).z);
}
