/*
 * Checks which curves come out when two surfaces are intersected, and where their nodes lie. A
 * test builds its surfaces from three points or from a point function over a mesh, has Intersect
 * fill a fresh object array, and casts the entries to the curve kind it expects. Two planes give a
 * straight 3D segment; a pair with a meshed surface gives 3D splines. Those splines follow the
 * mesh triangles rather than the exact surface, so bounds on curved shapes allow for chords that
 * run inside the true curve.
 */
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurfacemixlines.h"
#include "geomsurfacefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include "geometry/planarmath.h"

namespace {

// A square plane patch through three points. The first point is the middle of the square and size
// is its full side, so 100 about the origin reaches from -50 to 50.
struct Plane : CICGeomSurfacePlane
{
    Plane(CICGeomPoint3d p1, CICGeomPoint3d p2, CICGeomPoint3d p3, double size = 100)
    {
        SetByPoints(&p1, &p2, &p3);
        m_dSize = size;
    }
};

// Gives null when entry k is another kind of curve, so callers assert on it before use; at()
// throws when there is no entry k. The array keeps ownership, so the pointer must not outlive it.
const CICGeomSplain3d* SplineAt(const CICGeomObjectArray& results, size_t k)
{
    return dynamic_cast<const CICGeomSplain3d*>(results.at(k).get());
}

CICGeomPoint3d Node(const CICGeomSplain3d* s, int i)
{
    CICGeomPoint3d p;
    s->GetNode(i, &p, nullptr, nullptr);
    return p;
}


} // namespace

TEST(GeomSurfaceIntersect, TwoPlanesMeetInASegmentOfTheSquares)
{
    // The planes z = 0 and y = 0 share the x axis, and both squares cover x from -50 to 50. The
    // direction of the segment is left open, hence the min and max below.
    Plane xy({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), xz({0, 0, 0}, {10, 0, 0}, {0, 0, 10});
    CICGeomObjectArray results;
    xy.Intersect(&xz, &results);
    ASSERT_EQ(results.size(), 1u);
    const auto* s = dynamic_cast<const CICGeomSegment3d*>(results[0].get());
    ASSERT_NE(s, nullptr);
    const double x1 = std::min(s->GetP1().x, s->GetP2().x), x2 = std::max(s->GetP1().x, s->GetP2().x);
    EXPECT_NEAR(x1, -50, 1e-9);
    EXPECT_NEAR(x2, 50, 1e-9);
    for (const CICGeomPoint3d* p : {&s->GetP1(), &s->GetP2()}) {
        EXPECT_NEAR(p->y, 0, 1e-9);
        EXPECT_NEAR(p->z, 0, 1e-9);
    }
    EXPECT_NEAR(s->GetEndParam(), 100, 1e-9);

    // Parallel planes: nothing.
    Plane high({0, 0, 5}, {10, 0, 5}, {0, 10, 5});
    CICGeomObjectArray none;
    xy.Intersect(&high, &none);
    EXPECT_TRUE(none.empty());
    // No polygons: the whole line of the size of the other plane.
    auto line = xy.IntersectPlanes(&xz, nullptr, 0, nullptr, 0, true);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->GetEndParam(), 100, 1e-9);

    // The common part of two squares that overlap only from x = 30 to 50.
    const CICGeomPoint inB[5] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}, {-50, -50}};
    // Both outlines repeat their first corner as the fifth point, while the count passed is 4, the
    // corners without that repeat.
    const CICGeomPoint inA[5] = {{30, -5}, {30, 5}, {90, 5}, {90, -5}, {30, -5}};
    auto common = xy.IntersectPlanes(&xz, inB, 4, inA, 4, false);
    ASSERT_NE(common, nullptr);
    EXPECT_NEAR(std::min(common->GetP1().x, common->GetP2().x), 30, 1e-9);
    EXPECT_NEAR(std::max(common->GetP1().x, common->GetP2().x), 50, 1e-9);
    // Starts at x = 60, past the other square's end at 50, so the result is null and not a segment
    // of zero length.
    const CICGeomPoint apart[5] = {{60, -5}, {60, 5}, {90, 5}, {90, -5}, {60, -5}};
    EXPECT_EQ(xy.IntersectPlanes(&xz, inB, 4, apart, 4, false), nullptr);
}

TEST(GeomSurfaceIntersect, ATubeCutAcrossGivesOneClosedSpline)
{
    CICTestSurface tube([](double u, double v) { return CICXyz{300 * std::cos(u), 300 * std::sin(u), v}; }, 0,
                        2 * kGeomPi, 0, 100, 12, 3);
    // The square has side 100 but the tube has radius 300: against a mesh the plane cuts beyond
    // its own square.
    Plane level({0, 0, 50}, {10, 0, 50}, {0, 10, 50});
    CICGeomObjectArray results;
    tube.Intersect(&level, &results);
    ASSERT_EQ(results.size(), 1u);
    const CICGeomSplain3d* s = SplineAt(results, 0);
    ASSERT_NE(s, nullptr);
    const int n = s->GetNodeCount();
    // The cut passes through 12 cells around the tube, and a closed curve repeats its first node
    // at the end: at least 12 + 1.
    EXPECT_GE(n, 13);
    const CICGeomPoint3d first = Node(s, 0), last = Node(s, n - 1);
    EXPECT_NEAR(first.x, last.x, 1e-6);
    EXPECT_NEAR(first.y, last.y, 1e-6);
    for (int i = 0; i < n; ++i) {
        const CICGeomPoint3d p = Node(s, i);
        EXPECT_NEAR(p.z, 50, 1e-6);
        EXPECT_LE(std::hypot(p.x, p.y), 300 + 1e-6);
        // Mesh columns are 30 degrees apart, so a chord's middle lies at 300 * cos(15 degrees),
        // about 289.8, from the axis.
        EXPECT_GT(std::hypot(p.x, p.y), 280);
    }
    // Either order of the operands.
    CICGeomObjectArray swapped;
    level.Intersect(&tube, &swapped);
    EXPECT_EQ(swapped.size(), 1u);
}

TEST(GeomSurfaceIntersect, ATroughCutByAPlaneGivesTwoOpenSplines)
{
    CICTestSurface trough([](double u, double v) { return CICXyz{u, v, (u - 500) * (u - 500) / 500}; }, 0, 1000, 0,
                          300, 10, 3);
    // The exact surface reaches 120 at x = 500 ± 245, but the mesh is straight between z = 180 at
    // x = 200 and z = 80 at x = 300, so the cut lies at x = 260 and, mirrored, at 740.
    Plane level({0, 0, 120}, {10, 0, 120}, {0, 10, 120});
    CICGeomObjectArray results;
    trough.Intersect(&level, &results);
    ASSERT_EQ(results.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const CICGeomSplain3d* s = SplineAt(results, k);
        ASSERT_NE(s, nullptr);
        const CICGeomPoint3d a = Node(s, 0), b = Node(s, s->GetNodeCount() - 1);
        EXPECT_NEAR(std::fabs(a.y - b.y), 300, 1e-6);
        EXPECT_NEAR(a.z, 120, 1e-6);
        EXPECT_NEAR(a.x, b.x, 1e-6);
    }
    // The mirrored cuts add up to 1000 whichever of them comes first in the array.
    EXPECT_NEAR(Node(SplineAt(results, 0), 0).x + Node(SplineAt(results, 1), 0).x, 1000, 1e-6);
}

TEST(GeomSurfaceIntersect, TwoCurvedSurfacesMeetAlongTheirCommonLine)
{
    CICTestSurface floor([](double u, double v) { return CICXyz{u, v, 0}; }, 0, 300, 0, 300, 2, 2);
    // The wall stands at x = 100 and crosses z = 0 at v = 100. With cells of 150 both lie between
    // mesh lines, so triangles cross in their interiors here.
    CICTestSurface wall([](double u, double v) { return CICXyz{100, u, v - 100}; }, 0, 300, 0, 300, 2, 2);
    CICGeomObjectArray results;
    floor.Intersect(&wall, &results);
    ASSERT_EQ(results.size(), 1u);
    const CICGeomSplain3d* s = SplineAt(results, 0);
    ASSERT_NE(s, nullptr);
    const CICGeomPoint3d a = Node(s, 0), b = Node(s, s->GetNodeCount() - 1);
    EXPECT_NEAR(std::min(a.y, b.y), 0, 1e-6);
    EXPECT_NEAR(std::max(a.y, b.y), 300, 1e-6);
    for (int i = 0; i < s->GetNodeCount(); ++i) {
        EXPECT_NEAR(Node(s, i).x, 100, 1e-6);
        EXPECT_NEAR(Node(s, i).z, 0, 1e-6);
    }
}

TEST(GeomSurfaceIntersect, DegenerateTrianglesMeetNothing)
{
    // A cone: the cells at its apex have collinear corners.
    CICTestSurface cone([](double u, double v) { return CICXyz{v * std::cos(u), v * std::sin(u), v}; }, 0, 2 * kGeomPi,
                        0, 300, 12, 3);
    // Height 150 falls between the mesh rows at 100 and 200, clear of the apex, so the collinear
    // cells must add nothing to the one closed curve.
    Plane level({0, 0, 150}, {10, 0, 150}, {0, 10, 150});
    CICGeomObjectArray results;
    EXPECT_NO_THROW(cone.Intersect(&level, &results));
    EXPECT_EQ(results.size(), 1u);
    // The several-line blend has no points to cut.
    CICGeomPoint3d p1(0, 0, 0), p2(0, 0, 300);
    CICGeomSurfaceMixLinesByGuideLines row;
    row.Build({&p1, &p2}, {2}, {nullptr, nullptr}, {nullptr, nullptr}, nullptr, nullptr, 2);
    CICGeomObjectArray none;
    EXPECT_NO_THROW(row.Intersect(&level, &none));
    EXPECT_TRUE(none.empty());
}

// A cut along the mesh lines meets triangles in a whole edge (found twice,
// by the two cells that share it) or in a single corner: each curve comes
// out once, as it would off the mesh lines.
TEST(GeomSurfaceIntersect, CutsAlongTheMeshLinesGiveEachCurveOnce)
{
    constexpr double r = 200;
    // Columns every 10 degrees and rows every 100 put nodes exactly at height 200 and, up to
    // rounding, on the plane x = 0, which the cases below cut along.
    CICTestSurface cylinder([](double u, double v) { return CICXyz{r * std::cos(u), r * std::sin(u), v}; }, 0,
                            2 * kGeomPi, 0, 400, 36, 4);
    const auto lengthOf = [](const CICGeomSplain3d* s) { return s->GetLength(s->GetStartParam(), s->GetEndParam()); };
    // Nodes that differ from the one before them.
    const auto distinctNodes = [](const CICGeomSplain3d* s) {
        // Equals the node count only if no node repeats its predecessor, as an edge taken from
        // both of its cells could cause. The first and last node of a closed curve are not
        // compared.
        int distinct = 1;
        for (int i = 1; i < s->GetNodeCount(); ++i)
            distinct += Node(s, i).DistanceTo(Node(s, i - 1)) > 1e-6 ? 1 : 0;
        return distinct;
    };
    struct Case
    {
        const char* what;
        CICGeomPoint3d p1, p2, p3;
        bool closed;
        // For open cuts this also sets how many curves are expected; a closed cut expects one.
        // Empty skips the length check.
        std::vector<double> lengths;
    };
    // The sheet z = 200 + x / 2 runs through the nodes at (0, ±r, 200),
    // (r, 0, 300) and (-r, 0, 100).
    const Case cases[] = {
        {"a mesh level", {0, 0, 200}, {10, 0, 200}, {0, 10, 200}, true, {2 * kGeomPi * r}},
        {"through the axis", {0, 0, 0}, {0, 10, 0}, {0, 0, 10}, false, {400, 400}},
        {"a sheet through mesh nodes", {0, 0, 200}, {10, 0, 205}, {0, 10, 200}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Plane plane(c.p1, c.p2, c.p3);
        CICGeomObjectArray results;
        cylinder.Intersect(&plane, &results);
        ASSERT_EQ(results.size(), c.closed ? 1u : c.lengths.size());
        for (size_t k = 0; k < results.size(); ++k) {
            const CICGeomSplain3d* s = SplineAt(results, k);
            ASSERT_NE(s, nullptr);
            const int n = s->GetNodeCount();
            EXPECT_EQ(distinctNodes(s), n);
            const CICGeomPoint3d first = Node(s, 0), last = Node(s, n - 1);
            if (c.closed) {
                // 36 columns plus the repeated closing node.
                EXPECT_GE(n, 37);
                EXPECT_LT(first.DistanceTo(last), 1e-6);
            }
            if (!c.lengths.empty()) {
                // The polygon of 36 chords measures about 1255.0 against 1256.6 for the circle,
                // well within one percent.
                EXPECT_NEAR(lengthOf(s), c.lengths[k], c.lengths[k] * 0.01);
            }
            // On the mesh: at most the sagitta of a 10 degree chord inside.
            for (int i = 0; i < n; ++i) {
                const CICGeomPoint3d p = Node(s, i);
                // Bounds the radius on both sides at once, from 199 to 200; the sagitta is 200 *
                // (1 - cos(5 degrees)), about 0.76.
                EXPECT_NEAR(std::hypot(p.x, p.y), r - 0.5, 0.5 + 1e-6);
            }
        }
    }
}
