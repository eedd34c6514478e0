// The 3D spline: building, evaluation, projection, cutting, walking,
// transforms, stored form, picking and OpenGL output.

#include "geometry/geomline3dsurface.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain.h"
#include "geometry/geomsplain3d.h"
#include "geometry/transform3d.h"
#include "glview3d.h"
#include "goldenio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Node3
{
    double x, y, z;
    eICGeomSplainPointType type = SplainPointNode;
};

// A spline that tests can copy.
struct S3 : CICGeomSplain3d
{
    S3() = default;
    S3(const S3& other) : CICGeomSplain3d() { CopyFrom(&other); }
};

S3 Make(const std::vector<Node3>& nodes, int removeClose = 1)
{
    S3 s;
    for (const Node3& n : nodes)
        s.AddNode(CICGeomPoint3d(n.x, n.y, n.z), n.type);
    s.Rebuild(removeClose);
    return s;
}

std::vector<eICGeomSplainPointType> Types(const CICGeomSplain3d& s)
{
    std::vector<eICGeomSplainPointType> out;
    for (int i = 0; i < s.GetNodeCount(); ++i) {
        eICGeomSplainPointType type = SplainPointNode;
        s.GetNode(i, nullptr, &type, nullptr);
        out.push_back(type);
    }
    return out;
}

CICGeomPoint3d Node(const CICGeomSplain3d& s, int i)
{
    CICGeomPoint3d p;
    s.GetNode(i, &p, nullptr, nullptr);
    return p;
}

CICGeomPoint3d At(const CICGeomLine3d& s, double t)
{
    CICGeomPoint3d p;
    s.GetPoint3d(t, &p);
    return p;
}

void ExpectSplinePoint(const CICGeomPoint3d& p, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

const std::vector<Node3> kWave = {{0, 0, 0}, {100, 80, 0}, {250, -40, 0}, {400, 60, 0}, {520, 0, 0}};
const std::vector<Node3> kSpace = {{0, 0, 0}, {100, 50, 30}, {200, -20, 90}, {320, 40, 60}, {400, 0, 0}};

} // namespace

TEST(GeomSplain3d, FlatSplineEvaluatesLikeThePlanarOne)
{
    const S3 s = Make(kWave);
    CICGeomSplain planar;
    for (const Node3& n : kWave)
        planar.AddNode(CICGeomPoint(n.x, n.y), n.type);
    planar.Rebuild(1);
    ASSERT_EQ(s.GetNodeCount(), planar.GetNodeCount());
    for (int i = 0; i < s.GetNodeCount(); ++i)
        EXPECT_DOUBLE_EQ(s.GetNodeParam(i), planar.GetNodeParam(i));
    EXPECT_DOUBLE_EQ(s.GetEndParam(), planar.GetEndParam());
    EXPECT_EQ(s.GetCoefficients().size(), 13u * 6);
    // Inside, before the start and past the end (straight continuation).
    for (double t = -60; t < s.GetEndParam() + 60; t += 7.3) {
        double x = 0, y = 0;
        planar.GetPointAt(t, &x, &y);
        ExpectSplinePoint(At(s, t), x, y, 0, 1e-9);
    }
    // The curve passes through its nodes in space too.
    const S3 space = Make(kSpace);
    for (int i = 0; i < space.GetNodeCount(); ++i) {
        const CICGeomPoint3d n = Node(space, i);
        ExpectSplinePoint(At(space, space.GetNodeParam(i)), n.x, n.y, n.z, 1e-9);
    }
    EXPECT_DOUBLE_EQ(space.GetNodeParam(1), std::sqrt(100.0 * 100 + 50 * 50 + 30 * 30));
    // A single node is the whole curve.
    const S3 one = Make({{5, 6, 7}});
    ExpectSplinePoint(At(one, 40), 5, 6, 7);
}

TEST(GeomSplain3d, RemovesCloseNodesIn3d)
{
    struct Case
    {
        const char* name;
        std::vector<Node3> nodes;
        std::vector<eICGeomSplainPointType> types;
        int count;
    };
    const Case cases[] = {
        // 10 apart in z only: the second node goes (the first survives).
        {"close pair", {{0, 0, 0}, {0, 0, 10}, {0, 0, 100}}, {SplainPointNode, SplainPointNode}, 2},
        // 11.9 in 3D although 8.4 in the plane: removed by the 3D distance.
        {"close in space", {{0, 0, 0}, {100, 0, 0}, {100, 8.4, 8.43}, {200, 0, 0}}, {}, 3},
        // A guide node next to an ordinary one whose next-but-one lies within 12.
        {"guide skipped", {{0, 0, 0}, {20, 0, 0, SplainPointGuide}, {0, 0, 11}, {100, 0, 0}}, {}, 2},
        // The planar rule that looks three ahead does not exist here.
        {"no three-ahead rule",
         {{0, 0, 0}, {30, 0, 0, SplainPointGuide}, {30, 30, 0, SplainPointGuide}, {0, 0, 11.9}, {0, 0, 200}},
         {},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const S3 s = Make(c.nodes);
        EXPECT_EQ(s.GetNodeCount(), c.count);
        if (!c.types.empty()) {
            EXPECT_EQ(Types(s), c.types);
        }
        ExpectSplinePoint(Node(s, 0), 0, 0, 0);
    }
}

TEST(GeomSplain3d, ProjectsOntoNodesOrWholeSteps)
{
    const S3 s = Make(kSpace);
    CICGeomPoint3d foot;
    double t = -1;
    // Within 0.15 by |dx| + |dy| + |dz|: the node and its parameter.
    const CICGeomPoint3d nearNode(100.05, 50.05, 30.04);
    s.Project(&nearNode, &foot, &t);
    ExpectSplinePoint(foot, 100, 50, 30);
    EXPECT_EQ(t, s.GetNodeParam(1));
    // Otherwise a sample at a whole step from the start, the nearest one.
    const CICGeomPoint3d off(150, 20, 100);
    s.Project(&off, &foot, &t);
    EXPECT_EQ(t, std::floor(t));
    ExpectSplinePoint(foot, At(s, t).x, At(s, t).y, At(s, t).z);
    EXPECT_LE(off.DistanceTo(foot), off.DistanceTo(At(s, t - 1)));
    EXPECT_LE(off.DistanceTo(foot), off.DistanceTo(At(s, t + 1)));
    EXPECT_DOUBLE_EQ(s.DistanceToPoint(&off), off.DistanceTo(foot));
    // Without nodes the foot is the point and t is left alone.
    CICGeomSplain3d empty;
    t = -5;
    empty.Project(&off, &foot, &t);
    ExpectSplinePoint(foot, 150, 20, 100);
    EXPECT_EQ(t, -5);
}

TEST(GeomSplain3d, CutsWithGuideNodes)
{
    S3 s = Make({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}, {0, 0, 400}, {0, 0, 500}});
    s.CutByParams(150, 405);
    const std::vector<eICGeomSplainPointType> expected = {SplainPointNode, SplainPointGuide, SplainPointNode,
                                                          SplainPointNode, SplainPointGuide, SplainPointNode};
    EXPECT_EQ(Types(s), expected);
    const double zs[] = {150, 165, 200, 300, 390, 405};
    for (int i = 0; i < 6; ++i)
        ExpectSplinePoint(Node(s, i), 0, 0, zs[i], 1e-6);
    EXPECT_NEAR(s.GetEndParam(), 255, 1e-6);
    // The whole range changes nothing.
    const S3 before = s;
    s.CutByParams(s.GetStartParam(), s.GetEndParam());
    EXPECT_EQ(s.IsEqual(&before), 1);

    // Points given against the curve's direction: the piece runs from the
    // first point to the second.
    S3 r = Make({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}});
    const CICGeomPoint3d a(5, 0, 250), b(0, 5, 50);
    r.CutByPoints(&a, &b);
    ExpectSplinePoint(Node(r, 0), 0, 0, 250, 1e-6);
    ExpectSplinePoint(Node(r, r.GetNodeCount() - 1), 0, 0, 50, 1e-6);
    EXPECT_NEAR(r.GetEndParam(), 200, 1e-6);

    // A chord is a new cut copy; the original stays.
    const S3 w = Make(kSpace);
    auto chord = w.CreateChord(50, 300);
    ASSERT_NE(chord, nullptr);
    const CICGeomPoint3d p50 = At(w, 50), p300 = At(w, 300);
    CICGeomPoint3d start, end;
    chord->GetStartPoint(&start);
    chord->GetEndPoint(&end);
    EXPECT_LT(start.DistanceTo(p50), 1.0);
    EXPECT_LT(end.DistanceTo(p300), 1.0);
    EXPECT_EQ(w.GetNodeCount(), 5);
}

TEST(GeomSplain3d, MovesScalesAndTransformsItsNodes)
{
    S3 s = Make(kSpace);
    std::vector<double> params;
    for (int i = 0; i < s.GetNodeCount(); ++i)
        params.push_back(s.GetNodeParam(i));
    s.Move(0, 0, 100);
    for (int i = 0; i < s.GetNodeCount(); ++i) {
        EXPECT_DOUBLE_EQ(Node(s, i).z, kSpace[size_t(i)].z + 100);
        EXPECT_DOUBLE_EQ(s.GetNodeParam(i), params[size_t(i)]);
    }
    s.Scale(2, 2, 0.5, 0, 0, 100);
    ExpectSplinePoint(Node(s, 1), 200, 100, 115);

    // A quarter turn about the z axis turns the whole curve.
    const S3 w = Make(kSpace);
    S3 turned = w;
    const CICGeomSegment3d axis(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(0, 0, 1));
    CICTransform3d m;
    m.RotateAboutAxis(&axis, M_PI / 2);
    turned.Transform3d(&m);
    for (double t = 0; t < w.GetEndParam(); t += 37) {
        const CICGeomPoint3d p = At(w, t);
        ExpectSplinePoint(At(turned, t), -p.y, p.x, p.z, 1e-6);
    }
    EXPECT_NEAR(turned.GetLength(0, turned.GetEndParam()), w.GetLength(0, w.GetEndParam()), 1e-6);
}

TEST(GeomSplain3d, WalksAndExtends)
{
    // A straight spline along the space diagonal (0, 0.6, 0.8).
    S3 s = Make({{0, 0, 0}, {0, 60, 80}, {0, 120, 160}});
    EXPECT_NEAR(s.GetLength(0, 200), 200, 1e-9);
    CICGeomPoint3d out;
    const CICGeomPoint3d from(0, 60, 80);
    s.PointAtDistanceFrom(&from, 50, &out);
    ExpectSplinePoint(out, 0, 90, 120, 1e-9);
    s.PointAtDistanceFrom(&from, -25.5, &out);
    ExpectSplinePoint(out, 0, 60 - 15.3, 80 - 20.4, 1e-9);

    // Past the end by more than 12: a new ordinary node.
    s.Extend(0, 50, &out);
    ExpectSplinePoint(out, 0, 150, 200, 1e-9);
    EXPECT_EQ(s.GetNodeCount(), 4);
    ExpectSplinePoint(Node(s, 3), 0, 150, 200, 1e-9);
    s.Extend(0, -10, &out);
    ExpectSplinePoint(out, 0, -6, -8, 1e-9);
    EXPECT_EQ(s.GetNodeCount(), 4);
    s.Extend(0, -20, &out);
    EXPECT_EQ(s.GetNodeCount(), 5);
    ExpectSplinePoint(Node(s, 0), 0, -12, -16, 1e-9);

    // A single node: every chord is 0; the walk stops at the foot.
    const S3 one = Make({{1, 2, 3}});
    one.PointAtDistanceFrom(&from, 100, &out);
    ExpectSplinePoint(out, 1, 2, 3);
}

TEST(GeomSplain3d, BuildsFromASegment)
{
    const CICGeomSegment3d seg(CICGeomPoint3d(0, 0, 0), CICGeomPoint3d(0, 0, 1000));
    CICGeomSplain3d s;
    s.MakeFromLine(&seg, 100, 700, 0);
    EXPECT_EQ(Types(s), (std::vector<eICGeomSplainPointType>{SplainPointNode, SplainPointGuide, SplainPointGuide,
                                                             SplainPointNode}));
    ExpectSplinePoint(Node(s, 1), 0, 0, 115);
    ExpectSplinePoint(Node(s, 2), 0, 0, 685);
    s.MakeFromLine(&seg, 100, 700, 1);
    EXPECT_EQ(s.GetNodeCount(), 4 + 5);   // k = 6 pieces: 5 inner nodes
    ExpectSplinePoint(Node(s, 2), 0, 0, 200);
    // Backwards: the guides still lie inside.
    s.MakeFromLine(&seg, 700, 100, 0);
    ExpectSplinePoint(Node(s, 0), 0, 0, 700);
    ExpectSplinePoint(Node(s, 1), 0, 0, 685);
    ExpectSplinePoint(Node(s, 2), 0, 0, 115);
    // From a 3D spline: its piece.
    const S3 w = Make(kSpace);
    s.MakeFromLine(&w, 40, 200, 0);
    EXPECT_LT(Node(s, 0).DistanceTo(At(w, 40)), 1.0);
    // A planar segment laid on the plane z = 7: ordinary nodes over its
    // whole range, the ends at a and b.
    CICGeomSurfacePlane plane;
    const CICGeomPoint3d o(0, 0, 7), ux(10, 0, 7), vy(0, 10, 7);
    plane.SetByPoints(&o, &ux, &vy);
    CICGeomSegment flat(0, 0, 500, 0);
    CICGeomLine3dSurface laid;
    laid.SetSource(&flat, &plane);
    s.MakeFromLine(&laid, 50, 500, 1);
    ASSERT_EQ(s.GetNodeCount(), 6);
    const double xs[] = {50, 100, 200, 300, 400, 500};
    for (int i = 0; i < 6; ++i)
        ExpectSplinePoint(Node(s, i), xs[i], 0, 7, 1e-9);
    EXPECT_EQ(Types(s), std::vector<eICGeomSplainPointType>(6, SplainPointNode));
    // Other kinds change nothing.
    const int before = s.GetNodeCount();
    const CICGeomLine3d bare;
    s.MakeFromLine(&bare, 0, 10, 1);
    EXPECT_EQ(s.GetNodeCount(), before);
}

TEST(GeomSplain3d, StoredFormMatchesTheGoldenFiles)
{
    S3 s = Make({{0, 0, 0}, {30, 0, 40, SplainPointGuide}, {30, 60, 40}});
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { s.Serialize(ar); }),
              ReadGolden("spline3d.bin"));
    EXPECT_EQ(StoreToBytes([&](CArchive& ar) { ar.WriteObject(&s); }), ReadGolden("spline3d_object.bin"));

    std::unique_ptr<CObject> read;
    LoadFromBytes(ReadGolden("spline3d_object.bin"),
                  [&](CArchive& ar) { read.reset(ar.ReadObject(KV_RUNTIME_CLASS(CICGeomLine3d))); });
    auto* r = dynamic_cast<CICGeomSplain3d*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->IsEqual(&s), 1);
    // Evaluates without further calls.
    for (double t = -20; t < 140; t += 9.5) {
        const CICGeomPoint3d p = At(s, t);
        ExpectSplinePoint(At(*r, t), p.x, p.y, p.z, 1e-12);
    }

    // Arrays of different lengths: an error and no change.
    S3 keep = Make(kSpace);
    EXPECT_THROW(LoadFromBytes(ReadGolden("spline3d_mismatch.bin"), [&](CArchive& ar) { keep.Serialize(ar); }),
                 CInvalidArgException);
    EXPECT_EQ(keep.GetNodeCount(), 5);
    EXPECT_NEAR(keep.GetStartParam(), 0, 0);
    ExpectSplinePoint(At(keep, 10), At(Make(kSpace), 10).x, At(Make(kSpace), 10).y, At(Make(kSpace), 10).z);
}

TEST(GeomSplain3d, RefusesWhatItCannotAnswer)
{
    CICGeomSplain3d empty;
    double x = 0, y = 0, z = 0;
    EXPECT_THROW(empty.GetPointAt(0, &x, &y, &z), CInvalidArgException);
    CICTestGlView view;
    const CICGeomPoint screen(0, 0);
    EXPECT_THROW(empty.ScreenDistance(&screen, nullptr, &view), CInvalidArgException);
    EXPECT_THROW(empty.GetNode(0, nullptr, nullptr, nullptr), CInvalidArgException);
    S3 s = Make(kSpace);
    EXPECT_THROW(s.GetNode(5, nullptr, nullptr, nullptr), CInvalidArgException);
    s.ClearNodes();
    EXPECT_THROW(s.GetPointAt(0, &x, &y, &z), CInvalidArgException);
    // Cuts and walks of an empty spline do nothing.
    const CICGeomPoint3d a(0, 0, 0), b(1, 1, 1);
    s.CutByPoints(&a, &b);
    s.CutByParams(0, 10);
    EXPECT_EQ(s.GetNodeCount(), 0);
}

TEST(GeomSplain3d, PicksOnTheProjectedNodePolyline)
{
    CICTestGlView view;
    // Window nodes (100, 50), (300, 50), (300, 250).
    const S3 s = Make({{0, 0, 0}, {100, 0, 50}, {100, 100, 9}});
    CICGeomPoint nearest;
    const CICGeomPoint onFirst(180, 40), onSecond(305, 200), beyond(290, 270);
    EXPECT_DOUBLE_EQ(s.ScreenDistance(&onFirst, &nearest, &view), 10);
    EXPECT_DOUBLE_EQ(nearest.x, 180);
    EXPECT_DOUBLE_EQ(nearest.y, 50);
    EXPECT_DOUBLE_EQ(s.ScreenDistance(&onSecond, &nearest, &view), 5);
    EXPECT_DOUBLE_EQ(nearest.y, 200);
    // Past the last node: that node, by Euclidean distance.
    EXPECT_DOUBLE_EQ(s.ScreenDistance(&beyond, &nearest, &view), std::hypot(10.0, 20.0));
    EXPECT_DOUBLE_EQ(nearest.x, 300);
    EXPECT_DOUBLE_EQ(nearest.y, 250);
    // One node: the projected node itself.
    const S3 one = Make({{10, 10, 10}});
    EXPECT_DOUBLE_EQ(one.ScreenDistance(&onFirst, &nearest, &view), std::hypot(60.0, 30.0));
}

TEST(GeomSplain3d, EmitsAStripAndNodeMarks)
{
    CICTestGlView view;
    view.params.SetKindDrawn(1, true);
    view.params.SetKindDrawn(2, false);
    view.params.m_dCurveStep = 1;
    S3 s = Make({{0, 0, 0}, {0, 0, 100}, {0, 0, 150}});
    const uint32_t colour = 0xABCDEF;
    s.m_pColour = &colour;
    s.DrawGl(&view);
    ASSERT_EQ(view.primitives.size(), 1u);
    EXPECT_EQ(view.primitives[0].mode, CICDrawGl::GlLineStrip);
    // Node 0, then 20 + 1 points for the span of 100 and 10 + 1 for 50.
    EXPECT_EQ(view.primitives[0].vertices.size(), 1u + 21 + 11);
    EXPECT_EQ(view.primitives[0].vertices[1].z, 0);
    EXPECT_NEAR(view.primitives[0].vertices[2].z, 5, 1e-9);
    EXPECT_NEAR(view.primitives[0].vertices.back().z, 150, 1e-9);
    ASSERT_EQ(view.glPens.size(), 1u);
    EXPECT_EQ(view.glPens[0].kind, 1);
    EXPECT_EQ(view.glPens[0].colour, colour);

    // A coarse scale still gives one chord per span; node marks of kind 2
    // for every node but the last.
    view.primitives.clear();
    view.m_dScale = 0.01;
    view.params.SetKindDrawn(2, true);
    view.params.SetKindSize(2, 10);
    s.EmitGlVertices(&view);
    ASSERT_EQ(view.primitives.size(), 3u);
    EXPECT_EQ(view.primitives[0].vertices.size(), 1u + 2 + 2);
    EXPECT_EQ(view.primitives[1].mode, CICDrawGl::GlLineLoop);
    EXPECT_EQ(view.glPens.back().kind, 2);
    // Half side 0.2 * size window units = 1 world unit at this view.
    EXPECT_NEAR(view.primitives[2].vertices[0].x, 1, 1e-9);
    EXPECT_NEAR(view.primitives[2].vertices[0].z, 100, 1e-9);

    // A curve step of 0 is bounded, not endless.
    view.primitives.clear();
    view.params.m_dCurveStep = 0;
    view.params.SetKindDrawn(2, false);
    S3 shortOne = Make({{0, 0, 0}, {0, 0, 20}});
    shortOne.EmitGlVertices(&view);
    EXPECT_EQ(view.primitives[0].vertices.size(), 1u + 1000001);
}

TEST(GeomSplain3d, CrossesPlanesByChords)
{
    const S3 s = Make(kSpace);
    const CICGeomPoint3d o(0, 0, 45), u(1, 0, 45), v(0, 1, 45);
    CICGeomPoint3d hits[4];
    double params[4];
    // Up through z = 45, down again.
    ASSERT_EQ(s.IntersectPlane(o, u, v, hits, params, 1, 4), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(hits[i].z, 45, 1e-9);
        EXPECT_NEAR(At(s, params[i]).z, 45, 0.05);
    }
    EXPECT_LT(params[0], params[1]);
}
