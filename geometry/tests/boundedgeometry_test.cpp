// Degenerate and absurd geometry: every sampling and walking loop ends, and
// readers refuse values that are no finite numbers and meshes of absurd size.

#include "geometry/geomarch.h"
#include "geometry/geomline3d.h"
#include "geometry/geomobject.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurfacemix.h"
#include "geometry/geomsurfacemixlines.h"
#include "geometry/geomsurfacesweep.h"
#include "geometry/planarmath.h"
#include "geometry/transformrotor.h"
#include "geomsurfacefixture.h"
#include "goldenio.h"
#include "recordingdrawvector.h"
#include "splainfixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Comparisons with NaN are false, even with itself, so a loop that waits for a value to pass a
// limit may wait forever.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs f; a call that has not returned after the time limit is a hang,
// reported before the whole test program stops (a hung thread cannot be
// taken back).
void MustFinish(const char* what, const std::function<void()>& f)
{
    // The mutex guards done, which both threads use. f runs on the calling thread, so it can fill
    // the caller's variables without locking.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(m);
        // The condition is tested before the first wait and after each wake-up, so an f that ends
        // before the watcher starts, or a spurious wake-up, does no harm.
        if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            std::fprintf(stderr, "HANG: %s did not finish\n", what);
            // Leaves without running destructors or exit handlers, which could block on whatever
            // the hung call still holds.
            std::_Exit(1);
        }
    });
    // An exception must not leave this function before the join: destroying a thread that is still
    // joinable ends the whole program.
    try {
        f();
    } catch (...) {
        // A refusal is an answer too.
    }
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    // The watcher refers to the locals above, so it has to be finished before they go.
    watch.join();
}

void SetArc(CICGeomArch& a, double cx, double cy, double r, double start, double end)
{
    a.cx = cx;
    a.cy = cy;
    a.SetRadius(r);
    a.SetStartParam(start);
    a.SetEndParam(end);
}

} // namespace

TEST(BoundedGeometry, ArcWhoseStartEqualsItsEndIsTheFullCircle)
{
    // A segment beside the circle of radius 10 about the origin, nearest
    // at (10, 0)... and at every other angle the arc could have.
    const CICGeomSegment beside(20, -5, 20, 5);
    // The first segment passes the centre at distance 20 and the second at 30; less the radius of
    // 10 that gives the expected 10 and 20. Their nearest points lie a quarter turn apart, so an
    // arc of no extent could not satisfy both at each angle.
    const CICGeomSegment below(-5, -30, 5, -30);
    for (double angle : {0.0, 1.0, 4.0}) {
        CICGeomArch arc;
        SetArc(arc, 0, 0, 10, angle, angle);
        // No distance is negative, so if the call throws, which MustFinish swallows, the checks
        // below still fail.
        double d1 = -1, d2 = -1;
        MustFinish("segment-arc distance", [&] {
            d1 = GeomDistance(&beside, &arc, 0, nullptr, nullptr);
            d2 = GeomDistance(&below, &arc, 0, nullptr, nullptr);
        });
        EXPECT_NEAR(d1, 10, 0.05) << angle;
        EXPECT_NEAR(d2, 20, 0.05) << angle;
    }
    // A freshly made arc (radius 0, both angles 0) against every kind.
    const CICGeomArch fresh;
    CICGeomArch other;
    SetArc(other, 5, 5, 3, 2, 2);
    CICGeomSplain spline;
    Fill(spline, {{0, 0}, {100, 50}, {200, 0}});
    spline.Rebuild(1);
    MustFinish("fresh arc distances", [&] {
        // The fresh arc is the single point (0, 0), 20 away from the segment at x = 20. The two
        // calls after it only have to return.
        EXPECT_NEAR(GeomDistance(&beside, &fresh, 0, nullptr, nullptr), 20, 1e-9);
        GeomDistance(&fresh, &other, 0, nullptr, nullptr);
        GeomDistance(&fresh, &spline, 0, nullptr, nullptr);
    });
}

TEST(BoundedGeometry, SplineWithANaNNodeEndsIntersections)
{
    CICGeomSplain spline;
    // The second node has no x, so lengths and parameters computed from it are no numbers either.
    Fill(spline, {{0, 0}, {kNaN, 50}, {200, 0}});
    spline.Rebuild(0);
    CICGeomSegment across(100, -100, 100, 100);
    CICGeomArch arc;
    SetArc(arc, 100, 0, 50, 0, 3);
    CICGeomSplain clean;
    Fill(clean, {{0, 10}, {100, 20}, {200, 10}});
    clean.Rebuild(1);
    CICGeomPoint points[5];
    double params[5];
    // The spline is tried both as the object asked and as the argument, against a segment, an arc
    // and a sound spline. The 5 is the room in points and params. Any result will do, as long as
    // the calls return.
    MustFinish("intersections with a NaN spline", [&] {
        spline.Intersect(&across, 5, points, params);
        across.Intersect(&spline, 5, points, params);
        arc.Intersect(&spline, 5, points, params);
        clean.Intersect(&spline, 5, points, params);
    });
}

TEST(BoundedGeometry, HugeAndInfiniteSplineRangesAreSampledBoundedly)
{
    // Parameters beyond every finite number: the end parameter overflows.
    CICGeomSplain infinite;
    // The step from 1e308 to -1e308 is 2e308 long, more than the largest double of about 1.8e308.
    Fill(infinite, {{0, 0}, {1e308, 0}, {-1e308, 1}});
    infinite.Rebuild(0);
    // Stops here if the end were finite, since the calls below would then no longer try an
    // infinite range.
    ASSERT_TRUE(std::isinf(infinite.GetEndParam()));
    // A finite but very long one.
    CICGeomSplain huge;
    Fill(huge, {{0, 0}, {1e13, 0}, {2e13, 0}});
    huge.Rebuild(1);
    const CICGeomPoint p(5e12, 3);
    CICGeomPoint foot, far;
    double t = 0, length = 0;
    // Nothing is checked for the infinite spline but that its calls end. They come first, so a
    // throw from them would leave length at 0 and fail the checks on the huge one.
    MustFinish("projection and length", [&] {
        infinite.Project(&p, &foot, &t);
        infinite.GetLength(0, infinite.GetEndParam());
        huge.Project(&p, &foot, &t);
        length = huge.GetLength(0, huge.GetEndParam());
        huge.PointAtDistanceFrom(&p, 1e12, &far);
    });
    // The nodes lie on the x axis, so the foot is straight below p and a walk of 1e12 from 5e12
    // ends at 6e12. The tolerance of 1e7 is only 5e-7 of the full length.
    EXPECT_NEAR(foot.x, 5e12, 1e7);
    EXPECT_NEAR(length, 2e13, 1e7);
    EXPECT_NEAR(far.x, 6e12, 1e7);
    // Two long curves sampled against each other.
    CICGeomSplain beside;
    // The same curve moved up by 40, so the distance is 40 all along, wherever the samples fall.
    Fill(beside, {{0, 40}, {1e13, 40}, {2e13, 40}});
    beside.Rebuild(1);
    double between = 0;
    MustFinish("distance of two long splines", [&] { between = GeomDistance(&huge, &beside, 0, nullptr, nullptr); });
    EXPECT_NEAR(between, 40, 1e-6);
    // An intersection on a long spline is still found.
    const CICGeomSegment across(7e12, -10, 7e12, 10);
    CICGeomPoint hit[5];
    int count = 0;
    MustFinish("intersection on a long spline", [&] { count = across.Intersect(&huge, 5, hit, nullptr); });
    ASSERT_GE(count, 1);
    EXPECT_NEAR(hit[0].x, 7e12, 1);
}

TEST(BoundedGeometry, WalksAlongASplineTakeBoundedSteps)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 0}, {200, 0}});
    s.Rebuild(1);
    // The walk starts at the spline's last node, so all of it lies beyond the end, where the curve
    // goes on straight: x = 200 + 1e15. The walk back crosses the whole spline and leaves it at
    // the other end.
    const CICGeomPoint start(200, 0);
    CICGeomPoint out;
    MustFinish("a walk of 1e15", [&] { s.PointAtDistanceFrom(&start, 1e15, &out); });
    EXPECT_NEAR(out.x, 200 + 1e15, 1e9);
    EXPECT_NEAR(out.y, 0, 1e-3);
    MustFinish("a walk back", [&] { s.PointAtDistanceFrom(&start, -1e15, &out); });
    EXPECT_NEAR(out.x, 200 - 1e15, 1e9);

    CICGeomSplain3d s3;
    s3.AddNode(CICGeomPoint3d(0, 0, 0), SplainPointNode);
    s3.AddNode(CICGeomPoint3d(0, 0, 100), SplainPointNode);
    s3.AddNode(CICGeomPoint3d(0, 0, 200), SplainPointNode);
    s3.Rebuild(1);
    const CICGeomPoint3d top(0, 0, 200);
    CICGeomPoint3d out3;
    double length = 0;
    MustFinish("a 3D walk of 1e15 and a long length", [&] {
        s3.PointAtDistanceFrom(&top, 1e15, &out3);
        // The spline's own parameters end at 200; the length asked for goes on along the straight
        // extension, so it is close to 1e15.
        length = s3.GetLength(0, 1e15);
    });
    EXPECT_NEAR(out3.z, 200 + 1e15, 1e9);
    EXPECT_NEAR(length, 1e15, 1e9);
}

TEST(BoundedGeometry, SamplesByATinyStepAreBounded)
{
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 50}, {200, 0}});
    s.Rebuild(1);
    // Null until the call fills them, so the frees below are harmless if it throws.
    double* xs = nullptr;
    double* ys = nullptr;
    int count = 0;
    // The two chords are about 224 long together, so this step asks for some 2e14 points. The
    // limit checked is a million steps and the one point more that closes them.
    MustFinish("samples by a tiny step", [&] { count = s.GetXYByStep(1e-12, &xs, &ys); });
    EXPECT_GE(count, 2);
    EXPECT_LE(count, 1000001);
    // The arrays belong to the caller and are released with free, not delete.
    std::free(xs);
    std::free(ys);
}

TEST(BoundedGeometry, BuiltSplinesHaveABoundedNodeCount)
{
    // The node limits checked below are fixed numbers, so they hold however long the source line
    // or the ellipse is.
    const CICGeomSegment far(0, 0, 1e15, 0);
    CICGeomSplain fromLine, ellipse;
    MustFinish("a spline from a long segment", [&] { fromLine.MakeFromLine(&far, 0, far.GetEndParam(), 1); });
    EXPECT_LE(fromLine.GetNodeCount(), 100010);
    MustFinish("a huge ellipse", [&] { ellipse.MakeEllipse(1e15, 1e15, 0, 1e9); });
    EXPECT_LE(ellipse.GetNodeCount(), 300010);
    const CICGeomSegment3d far3({0, 0, 0}, {0, 0, 1e15});
    CICGeomSplain3d fromLine3;
    MustFinish("a 3D spline from a long segment",
               [&] { fromLine3.MakeFromLine(&far3, 0, far3.GetEndParam(), 1); });
    EXPECT_LE(fromLine3.GetNodeCount(), 100010);
}

TEST(BoundedGeometry, ArcMiddleOfAHugeStoredAngle)
{
    // An arc stored with finite but huge angles: line level, arc level
    // version 2, centre and radius.
    const QByteArray bytes = StoreToBytes([](CArchive& ar) {
        // The casts fix the levels at two bytes and the plain literals are doubles; without them
        // the stream would not match what the reader expects.
        ar << uint16_t(1) << uint16_t(1) << 1e300 << 1e300 << uint16_t(2) << 0.0 << 0.0 << 10.0;
    });
    CICGeomArch arc;
    LoadFromBytes(bytes, [&](CArchive& ar) { arc.Serialize(ar); });
    double x = kNaN, y = kNaN, angle = 0;
    // Near 1e300 neighbouring doubles are about 1e284 apart, so taking off one full turn changes
    // nothing and a loop that reduces the angle turn by turn would never end.
    MustFinish("the middle of a huge angle", [&] { arc.GetMiddle(&x, &y, &angle, 0); });
    // Only the distance from the centre is checked, as an angle this large says nothing useful
    // about the place on the circle. The NaN start values fail the check if nothing was set.
    EXPECT_NEAR(std::hypot(x, y), 10, 1e-6);
}

TEST(BoundedGeometry, DashesAlongAVeryLongLineEnd)
{
    CICRecordingDrawVector dv;
    CICGeomSegment line(0, 0, 1e18, 0);
    // One round of this pattern is 5 long, which would make 2e17 rounds along the line. The line
    // is expected as a single segment instead.
    const std::vector<int32_t> pattern{3, 2};
    MustFinish("dashes along 1e18", [&] { line.DrawDashed(nullptr, &dv, &pattern); });
    EXPECT_EQ(dv.segments.size(), 1u);
}

TEST(BoundedGeometry, ChainingSkipsPiecesWithoutNumbers)
{
    // A sheet whose middle is no number, cut by a plane: the pieces there
    // meet nothing, not even themselves.
    CICTestSurface s(
        [](double u, double v) {
            // The sheet is flat at height 0 except for the strip between u = 3 and u = 7, where it
            // has no height.
            return CICXyz{u, v, (u > 3 && u < 7) ? kNaN : 0.0};
        },
        0, 10, 0, 10, 10, 10);
    CICGeomSurfacePlane cut;
    const CICGeomPoint3d a(5, 0, 0), b(5, 1, 0), c(6, 0, 1);
    // The three points give the plane z = x - 5. It would meet the flat sheet along x = 5, in the
    // middle of the strip without numbers.
    cut.SetByPoints(&a, &b, &c);
    CICGeomObjectArray results;
    MustFinish("chaining NaN pieces", [&] { s.Intersect(&cut, &results); });
}

// Readers: a value that is no finite number, or an absurd mesh, fails the
// load with the archive exception and leaves the object as it was.
TEST(BoundedGeometry, ReadersRefuseNonFiniteValues)
{
    {
        // The blocks here share one pattern: give the object known values, let the load fail, then
        // find the values unchanged. A reader that fills members as it goes would leave some of
        // them overwritten.
        CICGeomPoint p(1, 2);
        EXPECT_THROW(LoadFromBytes(ReadGolden("point_nan.bin"), [&](CArchive& ar) { p.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.y, 2);
    }
    {
        CICGeomPoint3d p(1, 2, 3);
        EXPECT_THROW(LoadFromBytes(ReadGolden("point3d_inf.bin"), [&](CArchive& ar) { p.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(p.z, 3);
    }
    {
        CICGeomSplain s;
        Fill(s, {{0, 0}, {100, 0}});
        s.Rebuild(1);
        EXPECT_THROW(LoadFromBytes(ReadGolden("spline_nan.bin"), [&](CArchive& ar) { s.Serialize(ar); }),
                     CArchiveException);
        // The end parameter follows from the nodes, two of them 100 apart, so checking both shows
        // that neither the nodes nor the values derived from them were touched.
        EXPECT_EQ(s.GetNodeCount(), 2);
        EXPECT_EQ(s.GetEndParam(), 100);
    }
    {
        CICGeomArch a;
        SetArc(a, 1, 2, 3, 0, 1);
        EXPECT_THROW(LoadFromBytes(ReadGolden("arch_inf.bin"), [&](CArchive& ar) { a.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(a.cx, 1);
        EXPECT_EQ(a.GetRadius(), 3);
        EXPECT_EQ(a.GetEndParam(), 1);
    }
    {
        CICGeomSegment s(0, 0, 6, 8);
        EXPECT_THROW(LoadFromBytes(ReadGolden("segment_nan.bin"), [&](CArchive& ar) { s.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(s.x2, 6);
        // The length of the old segment, the root of 6 * 6 + 8 * 8 = 100, still fits its old end
        // point.
        EXPECT_EQ(s.GetEndParam(), 10);
    }
    {
        CICTransformRotor rotor(CICGeomPoint(4, 5), 0.5);
        EXPECT_THROW(LoadFromBytes(ReadGolden("rotor_nan.bin"), [&](CArchive& ar) { rotor.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(rotor.m_dAngle, 0.5);
        EXPECT_EQ(rotor.m_origin.x, 4);
    }
    {
        CICGeomSegment3d s({0, 0, 0}, {0, 0, 5});
        EXPECT_THROW(LoadFromBytes(ReadGolden("segment3d_inf.bin"), [&](CArchive& ar) { s.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(s.GetP2().z, 5);
    }
    {
        CICGeomSplain3d s;
        s.AddNode(CICGeomPoint3d(0, 0, 0), SplainPointNode);
        s.AddNode(CICGeomPoint3d(0, 0, 100), SplainPointNode);
        s.Rebuild(1);
        EXPECT_THROW(LoadFromBytes(ReadGolden("spline3d_nan.bin"), [&](CArchive& ar) { s.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(s.GetNodeCount(), 2);
        EXPECT_EQ(s.GetEndParam(), 100);
    }
    {
        CICGeomSurfacePlane plane;
        plane.m_dSize = 50;
        EXPECT_THROW(LoadFromBytes(ReadGolden("plane_inf.bin"), [&](CArchive& ar) { plane.Serialize(ar); }),
                     CArchiveException);
        EXPECT_EQ(plane.m_dSize, 50);
    }
}

TEST(BoundedGeometry, ReadersRefuseAbsurdMeshCounts)
{
    // Pairs a file with a maker for the class that reads it, so that each load gets a fresh
    // object.
    struct Case
    {
        const char* file;
        std::function<std::unique_ptr<CICGeomSurface>()> make;
    };
    const Case cases[] = {
        {"sweep_mesh.bin", [] { return std::make_unique<CICGeomSurfaceSweep>(); }},
        {"mix2_mesh.bin", [] { return std::make_unique<CICGeomSurfaceMixTwoLines>(); }},
        {"mix2guided_mesh.bin", [] { return std::make_unique<CICGeomSurfaceMixTwoLinesByGuideLines>(); }},
        {"mixlines_mesh.bin", [] { return std::make_unique<CICGeomSurfaceMixLinesByGuideLines>(); }},
        {"mixlines_gap.bin", [] { return std::make_unique<CICGeomSurfaceMixLinesByGuideLines>(); }},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = ReadGolden(c.file);
        // Empty data would make the load throw as well, and the check below would pass for the
        // wrong reason.
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        std::unique_ptr<CICGeomSurface> s = c.make();
        // Marker values: a count taken from the file before the refusal would replace them.
        s->m_nU = 7;
        s->m_nV = 9;
        EXPECT_THROW(LoadFromBytes(bytes, [&](CArchive& ar) { s->Serialize(ar); }), CArchiveException) << c.file;
        EXPECT_EQ(s->m_nU, 7) << c.file;
        EXPECT_EQ(s->m_nV, 9) << c.file;
    }
    // The well-formed files of the same kinds still load.
    CICGeomSurfaceMixLinesByGuideLines ok;
    // The counterpart to the loop: a reader that refused everything would pass the checks above
    // but fail here.
    LoadFromBytes(ReadGolden("mixlines.bin"), [&](CArchive& ar) { ok.Serialize(ar); });
    EXPECT_EQ(ok.m_nU, 4);
    EXPECT_EQ(ok.m_nV, 3);
}

TEST(BoundedGeometry, GapCountsSumWithoutOverflow)
{
    const CICGeomPoint3d a(0, 0, 0), b(0, 0, 8), c(0, 0, 16);
    using Cuts = std::vector<const CICGeomPoint3d*>;
    CICGeomSurfaceMixLinesByGuideLines s;
    // The two gaps add up to 4294967294, which no int can hold; the total has to stop at INT_MAX
    // instead of wrapping to -2. Cuts(3) is a list of three null pointers.
    s.Build({&a, &b, &c}, {INT_MAX, INT_MAX, 0}, Cuts(3), Cuts(3), nullptr, nullptr, 1);
    EXPECT_EQ(s.m_nU, INT_MAX);
}
