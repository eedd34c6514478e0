// Drawing splines: chords per span by the drawing scale, even and
// curvature-following chords, Bezier hand-over, window culling and the node
// marks.

#include "geometry/geomsplain.h"
#include "geometry/tests/recordingdrawvector.h"
#include "geometry/tests/splainfixture.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Records the Bezier hand-overs too, and can pose as a window.
class CurveRecorder : public CICRecordingDrawVector
{
public:
    void DrawBezier(QPainter*, CICGeomSplain* line) override
    {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < line->GetBezierCount(); ++i) {
            double x = 0, y = 0;
            line->GetBezierPoint(i, &x, &y);
            points.emplace_back(x, y);
        }
        beziers.push_back(points);
    }
    int DrawPolyBezier(const QPoint* points, int count, QPainter*) override
    {
        polyBezier.assign(points, points + count);
        return 1;
    }
    int IsWindow() const override { return window; }

    std::vector<std::vector<std::pair<double, double>>> beziers;
    std::vector<QPoint> polyBezier;
    int window = 0;
};

// Draw parameters with the spline node marks off unless asked.
struct DrawFixture
{
    DrawFixture()
    {
        params.SetKindDrawn(2, false);
        dv.m_pParams = &params;
    }
    CICDrawParams params;
    CurveRecorder dv;
};

// Nodes every 100 along the x axis (two of them: one span of 100).
void Nodes100(CICGeomSplain& s, int count)
{
    std::vector<SplainTestNode> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back({100.0 * i, 0});
    Fill(s, nodes);
    s.Rebuild(1);
}

// The chords form one chain from `from` to `to` (device coordinates).
void ExpectChain(const CurveRecorder& dv, size_t first, size_t count, QPoint from, QPoint to)
{
    ASSERT_GE(dv.segments.size(), first + count);
    ASSERT_GT(count, 0u);
    EXPECT_EQ(dv.segments[first].x1, from.x());
    EXPECT_EQ(dv.segments[first].y1, from.y());
    for (size_t k = first + 1; k < first + count; ++k) {
        EXPECT_EQ(dv.segments[k].x1, dv.segments[k - 1].x2) << k;
        EXPECT_EQ(dv.segments[k].y1, dv.segments[k - 1].y2) << k;
    }
    EXPECT_EQ(dv.segments[first + count - 1].x2, to.x());
    EXPECT_EQ(dv.segments[first + count - 1].y2, to.y());
}

QPoint Device(const CICDrawVector& dv, double x, double y)
{
    int X = 0, Y = 0;
    dv.WorldToDevice(x, y, X, Y);
    return QPoint(X, Y);
}

} // namespace

TEST(GeomSplainDraw, ChordsPerSpanFollowTheScale)
{
    struct Case
    {
        double scale;
        size_t chordsPerSpan;
    };
    // 100 * scale * 0.2 / curve step 1.0, rounded.
    const Case cases[] = {{1, 20}, {0.05, 1}, {0.2, 4}};
    for (const Case& c : cases) {
        DrawFixture f;
        f.dv.SetScale(c.scale);
        CICGeomSplain s;
        Nodes100(s, 3);
        s.DrawRange(nullptr, &f.dv, 0, 200);
        ASSERT_EQ(f.dv.segments.size(), 2 * c.chordsPerSpan) << c.scale;
        ExpectChain(f.dv, 0, 2 * c.chordsPerSpan, Device(f.dv, 0, 0), Device(f.dv, 200, 0));
    }

    // A part of the range: only its spans, cut at its ends.
    DrawFixture f;
    CICGeomSplain s;
    Nodes100(s, 3);
    s.DrawRange(nullptr, &f.dv, 150, 50);
    ASSERT_EQ(f.dv.segments.size(), 20u);   // 10 + 10
    ExpectChain(f.dv, 0, 20, Device(f.dv, 50, 0), Device(f.dv, 150, 0));
}

TEST(GeomSplainDraw, CurveStepOfZeroStaysBounded)
{
    // No step asks for endless chords; they stay bounded and still join
    // the ends, one device unit at a time.
    for (const bool even : {false, true}) {
        DrawFixture f;
        f.params.m_dCurveStep = 0;
        f.params.SetUniformCurveStep(even);
        CICGeomSplain s;
        Nodes100(s, 3);
        s.DrawRange(nullptr, &f.dv, 0, 200);
        ASSERT_EQ(f.dv.segments.size(), 200u) << even;
        ExpectChain(f.dv, 0, 200, Device(f.dv, 0, 0), Device(f.dv, 200, 0));
    }
}

TEST(GeomSplainDraw, SingleSpanAndMaximumStraightStep)
{
    DrawFixture f;
    CICGeomSplain s;
    Nodes100(s, 2);
    s.DrawRange(nullptr, &f.dv, s.GetStartParam(), s.GetEndParam());
    EXPECT_EQ(f.dv.segments.size(), 1u);

    f.dv.segments.clear();
    f.params.m_dMaxStraightStep = 30;   // 100 / 30 -> 3 + 1 chords
    s.DrawRange(nullptr, &f.dv, 0, 100);
    ASSERT_EQ(f.dv.segments.size(), 4u);
    ExpectChain(f.dv, 0, 4, Device(f.dv, 0, 0), Device(f.dv, 100, 0));

    // Nothing for a spline without nodes.
    f.dv.segments.clear();
    CICGeomSplain empty;
    empty.DrawRange(nullptr, &f.dv, 0, 100);
    EXPECT_TRUE(f.dv.segments.empty());
}

TEST(GeomSplainDraw, WindowSkipsSpansOutsideTheView)
{
    DrawFixture f;
    f.dv.SetVisibleRect(CICDRect(150, 1000, 1000, -1000));
    CICGeomSplain s;
    Nodes100(s, 3);
    // A recorded job draws every span.
    s.DrawRange(nullptr, &f.dv, 0, 200);
    EXPECT_EQ(f.dv.segments.size(), 40u);
    // A window leaves out the first span, left of the view.
    f.dv.segments.clear();
    f.dv.window = 1;
    s.DrawRange(nullptr, &f.dv, 0, 200);
    ASSERT_EQ(f.dv.segments.size(), 20u);
    ExpectChain(f.dv, 0, 20, Device(f.dv, 100, 0), Device(f.dv, 200, 0));
}

TEST(GeomSplainDraw, EvenAndCurvatureChords)
{
    DrawFixture f;
    f.params.SetUniformCurveStep(true);
    f.params.m_dCurveStep = 10;
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 60}, {200, 0}});
    s.Rebuild(1);
    const double lo = s.GetStartParam(), hi = s.GetEndParam();
    // Even: (range / step + 0.5) + 1 chords.
    s.DrawRange(nullptr, &f.dv, lo, hi);
    const size_t even = size_t(std::floor((hi - lo) / 10 + 0.5)) + 1;
    EXPECT_EQ(f.dv.segments.size(), even);
    ExpectChain(f.dv, 0, even, Device(f.dv, 0, 0), Device(f.dv, 200, 0));

    // By curvature: one candidate per unit of parameter, kept only where
    // the curve has turned, and never closer than the curve step.
    f.dv.segments.clear();
    f.params.SetStepByCurvature(true);
    s.DrawRange(nullptr, &f.dv, lo, hi);
    const size_t count = f.dv.segments.size();
    ASSERT_GT(count, 2u);
    ExpectChain(f.dv, 0, count, Device(f.dv, 0, 0), Device(f.dv, 200, 0));
    for (size_t k = 0; k + 1 < count; ++k) {
        const auto& c = f.dv.segments[k];
        EXPECT_GE(std::hypot(c.x2 - c.x1, c.y2 - c.y1), 9) << k;
    }
    // A straight spline keeps only the chords the maximum step forces.
    f.dv.segments.clear();
    f.params.m_dMaxStep = 1000;
    CICGeomSplain straight;
    Nodes100(straight, 3);
    straight.DrawRange(nullptr, &f.dv, 0, 200);
    ASSERT_EQ(f.dv.segments.size(), 1u);
    ExpectChain(f.dv, 0, 1, Device(f.dv, 0, 0), Device(f.dv, 200, 0));
}

TEST(GeomSplainDraw, BezierModeHandsTheCurveOver)
{
    DrawFixture f;
    f.params.m_bBezier = 1;
    f.params.SetKindDrawn(2, true);
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 60}, {200, 0}, {300, 60}});
    s.Rebuild(1);

    // The whole range: the spline's own control points, once.
    s.DrawRange(nullptr, &f.dv, s.GetEndParam(), s.GetStartParam());
    ASSERT_EQ(f.dv.beziers.size(), 1u);
    ASSERT_EQ(int(f.dv.beziers[0].size()), s.GetBezierCount());
    for (int i = 0; i < s.GetBezierCount(); ++i) {
        double x = 0, y = 0;
        s.GetBezierPoint(i, &x, &y);
        EXPECT_EQ(f.dv.beziers[0][i], std::make_pair(x, y)) << i;
    }
    EXPECT_EQ(f.dv.segments.size(), 8u);   // two inner nodes marked

    // An empty range: nothing, no marks either.
    f.dv.beziers.clear();
    f.dv.segments.clear();
    s.DrawRange(nullptr, &f.dv, 50, 50);
    EXPECT_TRUE(f.dv.beziers.empty());
    EXPECT_TRUE(f.dv.segments.empty());

    // A part: the cut copy; the spline itself stays.
    const auto before = Nodes(s);
    s.DrawRange(nullptr, &f.dv, 50, 150);
    ASSERT_EQ(f.dv.beziers.size(), 1u);
    const auto& cut = f.dv.beziers[0];
    CICGeomPoint p;
    s.GetPoint(50, &p);
    EXPECT_NEAR(cut.front().first, p.x, 1e-6);
    EXPECT_NEAR(cut.front().second, p.y, 1e-6);
    s.GetPoint(150, &p);
    EXPECT_NEAR(cut.back().first, p.x, 1e-6);
    EXPECT_NEAR(cut.back().second, p.y, 1e-6);
    ExpectNodesNear(s, before, 0);
}

TEST(GeomSplainDraw, NodeMarksOnInnerNodes)
{
    DrawFixture f;
    f.params.SetKindDrawn(2, true);
    f.params.SetKindSize(2, 10);
    const uint32_t colour = 0x0000FF;
    CICGeomSplain s;
    s.m_pColour = &colour;
    Nodes100(s, 5);
    f.dv.SetScale(0.05);   // one chord per span
    s.DrawRange(nullptr, &f.dv, 0, 400);
    ASSERT_EQ(f.dv.segments.size(), 4u + 3 * 4);
    ASSERT_EQ(f.dv.pens.size(), 1u);
    EXPECT_EQ(f.dv.pens[0].kind, 2);
    EXPECT_TRUE(f.dv.pens[0].hasColour);
    EXPECT_EQ(f.dv.pens[0].colour, colour);
    // Half the object size, in world units at this scale: 10 / 0.05 / 2.
    const double w = 100;
    for (int node = 1; node <= 3; ++node) {
        const double x = 100.0 * node;
        const QPoint corners[] = {Device(f.dv, x - w, -w), Device(f.dv, x - w, w), Device(f.dv, x + w, w),
                                  Device(f.dv, x + w, -w)};
        for (int k = 0; k < 4; ++k) {
            const auto& side = f.dv.segments[4 + 4 * (node - 1) + k];
            EXPECT_EQ(side.x1, corners[k].x()) << node << " " << k;
            EXPECT_EQ(side.y1, corners[k].y()) << node << " " << k;
            EXPECT_EQ(side.x2, corners[(k + 1) % 4].x()) << node << " " << k;
            EXPECT_EQ(side.y2, corners[(k + 1) % 4].y()) << node << " " << k;
        }
    }

    // Only inner nodes i with t_i <= hi and t_(i+1) >= lo: nodes 1 and 2
    // for 150..250, whose two chords come first.
    f.dv.segments.clear();
    s.DrawRange(nullptr, &f.dv, 150, 250);
    ASSERT_EQ(f.dv.segments.size(), 2u + 2 * 4);
    EXPECT_EQ(f.dv.segments[2].x1, Device(f.dv, 100 - w, 0).x());
    EXPECT_EQ(f.dv.segments[6].x1, Device(f.dv, 200 - w, 0).x());

    // A parameter set without the spline node kind.
    f.params.m_kinds.resize(2);
    EXPECT_THROW(s.DrawRange(nullptr, &f.dv, 0, 400), CInvalidArgException);
}

TEST(GeomSplainDraw, RawIsOnePolyBezier)
{
    DrawFixture f;
    f.dv.SetScale(2);
    CICGeomSplain s;
    Fill(s, {{0, 0}, {100, 60}, {200, 0}});
    s.Rebuild(1);
    s.DrawRaw(nullptr, &f.dv);
    ASSERT_EQ(int(f.dv.polyBezier.size()), s.GetBezierCount());
    ASSERT_EQ(f.dv.polyBezier.size(), 7u);
    for (int i = 0; i < s.GetBezierCount(); ++i) {
        double x = 0, y = 0;
        s.GetBezierPoint(i, &x, &y);
        EXPECT_EQ(f.dv.polyBezier[i], Device(f.dv, x, y)) << i;
    }
    f.dv.polyBezier.clear();
    CICGeomSplain empty;
    empty.DrawRaw(nullptr, &f.dv);
    EXPECT_TRUE(f.dv.polyBezier.empty());
}
