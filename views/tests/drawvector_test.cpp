// The drawing layer: mapping, clipping, sizes and line-font text.

#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/tests/recordingdrawvector.h"
#include "geometry/transformrotor.h"
#include "geometry/drawparams.h"
#include "geometry/linefont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

struct Seg
{
    double x1, y1, x2, y2;
};

// Compares exactly and in drawing order, so a segment drawn from its other end fails.
void ExpectSegment(const CICRecordingDrawVector::Segment& s, Seg e, const char* what)
{
    EXPECT_EQ(s.x1, e.x1) << what;
    EXPECT_EQ(s.y1, e.y1) << what;
    EXPECT_EQ(s.x2, e.x2) << what;
    EXPECT_EQ(s.y2, e.y2) << what;
}

// A font of 257 glyphs, ten units per height: "A" is one stroke (0,0)-(4,10)
// with advance 8, "Е" (glyph 197) a stroke (0,0)-(0,10), "е" (glyph 229)
// a stroke (0,0)-(2,0).
struct TestFont
{
    TestFont()
    {
        font.AllocateGlyphs(257);
        // Ten units per height keep the arithmetic simple: text of height 10 is drawn in glyph
        // units, and at height 50 an A advances 8 * 5 = 40.
        font.SetUnitsPerHeight(10);
        Glyph('A', {{0, 0}, {4, 10}}, 8);
        Glyph(197, {{0, 0}, {0, 10}}, 6);
        Glyph(229, {{0, 0}, {2, 0}}, 6);
    }
    void Glyph(int g, std::initializer_list<QPoint> points, int advance)
    {
        for (const QPoint& p : points)
            font.AddGlyphPoint(g, p.x(), p.y());
        font.SetGlyphRecord(g, advance, 10);
    }
    CICLineFont font;
};

// Builds a text block that keeps only the font pointer, so the TestFont must outlive it. The two
// heights are the limits between which a text may shrink.
CICDrawInscriptionParams Block(CICLineFont* font, int maxH, int minH, int rise, int alignment)
{
    CICDrawInscriptionParams b;
    b.m_fontParams.m_pFont = font;
    b.m_fontParams.m_nMaxHeight = maxH;
    b.m_fontParams.m_nMinHeight = minH;
    b.m_fontParams.m_nRise = rise;
    b.m_fontParams.m_nAlignment = alignment;
    // Makes the heights count as given, without division by the device scale.
    b.m_bFontInPieceScale = 1;
    return b;
}

// Corners without a repeat of the first; the contour code closes the shape with the edge from the
// last corner back to the first.
QVector<QPoint> Square(int size)
{
    return {QPoint(0, 0), QPoint(size, 0), QPoint(size, size), QPoint(0, size)};
}

} // namespace

TEST(DrawVector, WorldToDeviceMapping)
{
    CICDrawVector dv;
    int X = 0, Y = 0;
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; with a y factor of -1 the 7.6
    // below becomes -7.6 and then -8.
    dv.WorldToDevice(2.5, -2.5, X, Y);
    EXPECT_EQ(X, 3);
    EXPECT_EQ(Y, -3);
    dv.m_dYFactor = -1;
    dv.WorldToDevice(10.4, 7.6, X, Y);
    EXPECT_EQ(X, 10);
    EXPECT_EQ(Y, -8);

    // Transforms first, then offset, y factor and scale.
    CICTransformRotor move;
    move.Set(100, 0, 0, 0);
    dv.SetTransform(&move);
    dv.m_offset = CICDPoint(1, 2);
    dv.SetScale(2);
    EXPECT_EQ(dv.m_dScaledL1, 2000);
    double ex = 0, ey = 0;
    // x is (5 + 100 + 1) * 2 = 212 and y is (3 + 0 + 2) * -1 * 2 = -10. Scaling before the offset
    // would give 211 for x.
    dv.WorldToDeviceExact(5, 3, ex, ey);
    EXPECT_DOUBLE_EQ(ex, 212);
    EXPECT_DOUBLE_EQ(ey, -10);
    double wx = 0, wy = 0;
    dv.SetTransform(nullptr);
    // Rounding to whole device units loses up to a quarter of a world unit at scale 2: 5.3 maps to
    // 12.6, becomes 13 and returns as 5.5.
    dv.WorldToDevice(5.3, 3.2, X, Y);
    dv.DeviceToWorld(X, Y, wx, wy);
    EXPECT_NEAR(wx, 5.3, 0.5);
    EXPECT_NEAR(wy, 3.2, 0.5);
    // The transform has been removed by now, so only offset, factor and scale are undone: 212 / 2
    // - 1 = 105, the x after the shift by 100 and not the starting 5.
    dv.DeviceToWorldExact(ex, ey, wx, wy);
    EXPECT_DOUBLE_EQ(wx, 105);
    EXPECT_DOUBLE_EQ(wy, 3);
}

TEST(DrawVector, ScaleCorrection)
{
    CICDrawVector dv;
    dv.m_bCorrection = 1;
    dv.m_dK1 = 1;
    dv.m_dK2 = 2;
    double X = 0, Y = 0;
    // At y = 500 the x factor is 1.5, halfway between m_dK1 and m_dK2, so 100 becomes 150 and y is
    // left alone.
    dv.WorldToDeviceExact(100, 500, X, Y);
    EXPECT_DOUBLE_EQ(X, 150);
    EXPECT_DOUBLE_EQ(Y, 500);
    dv.m_dYFactor = 3;
    dv.ResetCorrection();
    EXPECT_EQ(dv.m_bCorrection, 0);
    EXPECT_EQ(dv.m_dYFactor, 1.0);
}

TEST(DrawVector, ClipSegment)
{
    CICDrawVector dv;
    // The order is left, top, right, bottom with y growing upwards, so top is the larger value.
    dv.SetClipRect(0, 100, 100, 0);
    // The third row runs from (-50, 50) to (50, 100) and meets x = 0 halfway, hence y = 75. The
    // last row lies inside but is only about 0.00006 long, and such a piece is dropped as well.
    const struct { Seg in; int result; Seg out; } cases[] = {
        {{-20, 10, -5, 50}, 0, {}},                   // wholly left
        {{10, 120, 90, 150}, 0, {}},                  // wholly above
        {{-50, 50, 50, 100}, 1, {0, 75, 50, 100}},    // cut at the left border
        {{50, -50, 50, 150}, 1, {50, 0, 50, 100}},    // through top and bottom
        {{10, 10, 20, 20}, 1, {10, 10, 20, 20}},      // inside
        {{10, 10, 10.00004, 10.00004}, 0, {}},        // too short
    };
    for (const auto& c : cases) {
        double x1 = c.in.x1, y1 = c.in.y1, x2 = c.in.x2, y2 = c.in.y2;
        ASSERT_EQ(dv.ClipSegment(x1, y1, x2, y2), c.result) << c.in.x1 << "," << c.in.y1;
        if (c.result) {
            EXPECT_DOUBLE_EQ(x1, c.out.x1);
            EXPECT_DOUBLE_EQ(y1, c.out.y1);
            EXPECT_DOUBLE_EQ(x2, c.out.x2);
            EXPECT_DOUBLE_EQ(y2, c.out.y2);
        }
    }
}

TEST(DrawVector, BasePrimitivesDrawNothing)
{
    CICDrawVector dv;
    EXPECT_EQ(dv.DrawSegment(0, 0, 10, 10, nullptr), 0);
    EXPECT_EQ(dv.DrawLine(0, 0, 10, 10, nullptr), 0);
    EXPECT_EQ(dv.DrawCross(0, 0, 5, 5, nullptr), 0);
    EXPECT_EQ(dv.IsWindow(), 0);
    EXPECT_FALSE(dv.SelectPen(0, nullptr, nullptr, nullptr).has_value());
    EXPECT_EQ(dv.DrawPolyBezier(nullptr, 0, nullptr), 0);
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CICDrawVector"));
    EXPECT_NE(dynamic_cast<CICDrawVector*>(made.get()), nullptr);

    // The base cross and notch line go through DrawSegment.
    CICRecordingDrawVector rec;
    // The qualified call skips any override in the recorder, while the DrawSegment calls inside it
    // are still virtual and get recorded. The sizes are half lengths: 10 - 3 to 10 + 3 across, 20
    // - 4 to 20 + 4 up.
    rec.CICDrawVector::DrawCross(10, 20, 3, 4, nullptr);
    ASSERT_EQ(rec.segments.size(), 2u);
    ExpectSegment(rec.segments[0], {7, 20, 13, 20}, "horizontal");
    ExpectSegment(rec.segments[1], {10, 16, 10, 24}, "vertical");
    rec.CICDrawVector::DrawLine(1, 2, 3, 4, nullptr);
    EXPECT_FALSE(rec.segments.back().notch);
}

TEST(DrawVector, SizesFromTheParameterSet)
{
    CICDrawVector dv;
    dv.SetScale(4);
    EXPECT_EQ(dv.GetObjectSize(0), 2.5);   // 10 by default
    EXPECT_EQ(dv.GetKindCount(), 13);
    EXPECT_TRUE(dv.IsKindDrawn(2));

    CICDrawParams params;
    params.SetKindSize(7, 30);
    params.SetKindLineWidth(7, 0.5);
    params.m_cleave.m_dNotchCrossbar = 8;
    params.m_cleave.m_dSlantNotchCrossbar = 12;
    params.m_cleave.m_dBaseWidth = 4;
    params.m_cleave.m_dEndWidth = 2;
    // The device keeps a pointer, so later changes to params count at once and params must outlive
    // its use. Sizes, crossbars and wide notch widths are divided by the scale, as in 30 / 4 =
    // 7.5, while the line width 0.5 is not.
    dv.m_pParams = &params;
    EXPECT_EQ(dv.GetObjectSize(7), 7.5);
    EXPECT_EQ(dv.GetObjectWidth(7), 0.5);
    EXPECT_EQ(dv.GetNotchCrossbar(0), 2);
    EXPECT_EQ(dv.GetNotchCrossbar(1), 3);
    EXPECT_EQ(dv.GetNotchCrossbar(2), 0);
    EXPECT_EQ(dv.GetWideNotchBaseWidth(), 1);
    EXPECT_EQ(dv.GetWideNotchEndWidth(), 0.5);
    EXPECT_FALSE(dv.IsKindDrawn(2));
    params.m_bSizeFollowsScale = 1;
    EXPECT_EQ(dv.GetObjectSize(7), 30);
    EXPECT_EQ(dv.GetNotchCrossbar(1), 12);
    EXPECT_THROW(dv.GetObjectSize(13), CInvalidArgException);
    EXPECT_THROW(dv.IsKindDrawn(-1), CInvalidArgException);

    CICDrawInscriptionParams block;
    block.m_fontParams.m_nMaxHeight = 40;
    // The height follows the block's own switch: 40 as given, or 40 / 4 = 10 once it is cleared.
    // The set's m_bSizeFollowsScale is still 1 here and has no say.
    EXPECT_EQ(dv.GetInscriptionHeight(&block), 40);
    block.m_bFontInPieceScale = 0;
    EXPECT_EQ(dv.GetInscriptionHeight(&block), 10);
}

TEST(DrawVector, TextOnASegment)
{
    TestFont tf;
    using A = CICLineFontParams;
    // At height 10 an A is 8 wide. Centred on the vertical segment it starts at (100 - 8) / 2 =
    // 46, and the rise points left, so x runs from -2 to -12. Four justified letters need 32 on a
    // base of 10; that asks for height 3.1, the limit stops it at 5, and with an advance of 4 the
    // last stroke ends at 14.
    const struct {
        const char* text;
        Seg base;
        int alignment, rise;
        std::vector<Seg> drawn;
    } cases[] = {
        {"AA", {100, 0, 200, 0}, A::AlignLeft, 0, {{100, 0, 104, 10}, {108, 0, 112, 10}}},
        // Centred and lifted by the rise, along a vertical segment.
        {"A", {0, 0, 0, 100}, A::AlignCentre, 2, {{-2, 46, -12, 50}}},
        // "Ё" and "ё" are drawn as "Е" and "е".
        {"Ёё", {0, 0, 100, 0}, A::AlignLeft, 0, {{0, 0, 0, 10}, {6, 0, 8, 0}}},
        // Justified: shrinks only to the minimum height, then overruns.
        {"AAAA", {0, 0, 10, 0}, A::AlignJustify, 0, {{0, 0, 2, 5}, {4, 0, 6, 5}, {8, 0, 10, 5}, {12, 0, 14, 5}}},
        // Justified and short: the maximum height, centred.
        {"A", {0, 0, 10, 0}, A::AlignJustify, 0, {{1, 0, 5, 10}}},
        // Nothing for a degenerate segment or a text of zero width.
        {"A", {5, 5, 5, 5.00001}, A::AlignLeft, 0, {}},
        {"zz", {0, 0, 100, 0}, A::AlignLeft, 0, {}},
    };
    for (const auto& c : cases) {
        CICRecordingDrawVector dv;
        const CICDrawInscriptionParams block = Block(&tf.font, 10, 5, c.rise, c.alignment);
        dv.DrawTextOnSegment(QString::fromUtf8(c.text), c.base.x1, c.base.y1, c.base.x2, c.base.y2, nullptr, &block, 0);
        ASSERT_EQ(dv.segments.size(), c.drawn.size()) << c.text;
        for (size_t i = 0; i < c.drawn.size(); ++i)
            ExpectSegment(dv.segments[i], c.drawn[i], c.text);
    }

    // Without a font nothing is drawn; a segment object draws as its ends.
    CICRecordingDrawVector dv;
    const CICDrawInscriptionParams noFont = Block(nullptr, 10, 5, 0, 0);
    dv.DrawTextOnSegment("A", 0, 0, 100, 0, nullptr, &noFont, 0);
    EXPECT_TRUE(dv.segments.empty());
    const CICDrawInscriptionParams right = Block(&tf.font, 10, 5, 0, A::AlignRight);
    const CICGeomSegment base(0, 0, 100, 0);
    dv.DrawTextOnSegment("A", &base, nullptr, &right, 0);
    ASSERT_EQ(dv.segments.size(), 1u);
    ExpectSegment(dv.segments[0], {92, 0, 96, 10}, "right-aligned");
}

TEST(DrawVector, GlyphArcs)
{
    TestFont tf;
    CICLineFont& f = tf.font;
    // A point whose x equals one of these markers is a command, not a position. After the octant
    // marker, y is the radius and the next point gives the first octant and the number of octants.
    // After the bulge marker, y is the bulge and the next point ends the arc. After a pen lift the
    // next point starts a new stroke.
    const int oct = f.GetOctantMarkerValue(), bulge = f.GetBulgeMarkerValue(), up = f.GetPenUpMarkerValue();
    tf.Glyph('B', {{0, 0}, {oct, 5}, {0, 0}, {3, 0}}, 5);               // count 0
    tf.Glyph('C', {{0, 0}, {oct, 5}, {0, 2}, {-5, 10}}, 5);             // a quarter
    tf.Glyph('D', {{0, 0}, {bulge, 0}, {10, 0}}, 10);                  // straight
    tf.Glyph('E', {{0, 0}, {bulge, 127}, {10, 0}}, 10);                // half circle
    tf.Glyph('F', {{0, 0}, {1, 0}, {up, 0}, {5, 5}, {6, 5}}, 10);      // pen lift
    CICRecordingDrawVector dv;
    const CICTransformRotorZoom placement(0, 0, 1, 0, 1);

    dv.DrawGlyph('B', &f, placement, nullptr);
    ASSERT_EQ(dv.segments.size(), 1u);
    ExpectSegment(dv.segments[0], {0, 0, 3, 0}, "after an empty arc");

    dv.segments.clear();
    dv.DrawGlyph('C', &f, placement, nullptr);
    // Eight chords for the quarter plus the straight line. Octant 0 starts at the right of the
    // circle, so with radius 5 the centre is (-5, 0) and the arc ends at (-5, 5).
    ASSERT_EQ(dv.segments.size(), 9u);
    EXPECT_EQ(dv.segments[0].x1, 0);
    EXPECT_EQ(dv.segments[0].y1, 0);
    ExpectSegment(dv.segments[8], {-5, 5, -5, 10}, "from the arc's end");
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(std::hypot(dv.segments[i].x2 + 5, dv.segments[i].y2), 5, 0.75) << i;

    dv.segments.clear();
    dv.DrawGlyph('D', &f, placement, nullptr);
    ASSERT_EQ(dv.segments.size(), 1u);
    ExpectSegment(dv.segments[0], {0, 0, 10, 0}, "bulge 0");

    dv.segments.clear();
    dv.DrawGlyph('E', &f, placement, nullptr);
    // A bulge of 127 gives half a circle in four chords of 45 degrees, so the second one ends at
    // the lowest point, (5, -5).
    ASSERT_EQ(dv.segments.size(), 4u);
    EXPECT_EQ(dv.segments[1].x2, 5);   // through the bottom of the circle about (5, 0)
    EXPECT_EQ(dv.segments[1].y2, -5);
    EXPECT_EQ(dv.segments[3].x2, 10);
    EXPECT_EQ(dv.segments[3].y2, 0);

    dv.segments.clear();
    dv.DrawGlyph('F', &f, placement, nullptr);
    ASSERT_EQ(dv.segments.size(), 2u);
    ExpectSegment(dv.segments[0], {0, 0, 1, 0}, "before the lift");
    ExpectSegment(dv.segments[1], {5, 5, 6, 5}, "after the lift");

    // A mirroring first transform keeps text readable: glyph y is negated.
    CICTransformRotor mirror;
    mirror.Set(0, 0, 0, 1);
    dv.SetTransform(&mirror);
    dv.segments.clear();
    dv.DrawGlyph('A', &f, placement, nullptr);
    ASSERT_EQ(dv.segments.size(), 1u);
    ExpectSegment(dv.segments[0], {0, 0, 4, 10}, "mirrored twice");
}

TEST(DrawVector, TextInAContour)
{
    TestFont tf;
    CICRecordingDrawVector dv;
    CICDrawInscriptionParams block = Block(&tf.font, 50, 20, 10, CICLineFontParams::AlignLeft);

    // Six characters of 40 at the largest height: five on the axis line, one
    // on the line below it.
    QRect bounds;
    int lines = 0;
    // The first baseline is the axis plus the rise, 100 + 10; the second lies height plus rise
    // lower, 110 - 60 = 50. The bounds reach one rise below that, to 40, and up to the top of the
    // first line at 160.
    EXPECT_EQ(dv.DrawTextInContour(Square(200), 0, 100, 200, 100, "AAAAAA", nullptr, &block, 3, 0, 0, &bounds, &lines), 1);
    EXPECT_EQ(lines, 2);
    ASSERT_EQ(dv.segments.size(), 6u);
    ExpectSegment(dv.segments[0], {0, 110, 20, 160}, "first line");
    ExpectSegment(dv.segments[5], {0, 50, 20, 100}, "second line");
    EXPECT_EQ(bounds, QRect(QPoint(0, 40), QPoint(200, 160)));

    // Measuring draws nothing.
    dv.segments.clear();
    EXPECT_EQ(dv.DrawTextInContour(Square(200), 0, 100, 200, 100, "AAAAAA", nullptr, &block, 3, 1, 1, nullptr, &lines), 1);
    EXPECT_TRUE(dv.segments.empty());

    // Too long for two lines at every height: not drawn unless asked, 0.
    EXPECT_EQ(dv.DrawTextInContour(Square(100), 0, 50, 100, 50, "AAAAAAAAAA", nullptr, &block, 2, 0, 0, nullptr, &lines), 0);
    EXPECT_TRUE(dv.segments.empty());
    // The result stays 0 although something is drawn: at height 20 an A advances 16, so six take
    // 96 of the 100 and the other four are left out.
    EXPECT_EQ(dv.DrawTextInContour(Square(100), 0, 50, 100, 50, "AAAAAAAAAA", nullptr, &block, 2, 0, 1, nullptr, &lines), 0);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(dv.segments.size(), 6u);   // six characters of 16 at the smallest height

    // No room at all.
    dv.segments.clear();
    EXPECT_EQ(dv.DrawTextInContour(Square(10), 0, 5, 10, 5, "A", nullptr, &block, 2, 0, 1, nullptr, &lines), 0);
    EXPECT_EQ(lines, 0);
    EXPECT_TRUE(dv.segments.empty());
}

TEST(DrawVector, ContourChords)
{
    CICDrawVector dv;
    // A U shape: the line y = 50 crosses it four times.
    const QVector<QPoint> u = {QPoint(0, 0), QPoint(100, 0), QPoint(100, 100), QPoint(70, 100), QPoint(70, 30),
                               QPoint(30, 30), QPoint(30, 100), QPoint(0, 100)};
    double x1, y1, x2, y2;
    // The two points only define the line; its crossings lie at x = 0, 30, 70 and 100. The extreme
    // mode takes the outermost two, the pair mode here the first two, one leg of the U.
    ASSERT_TRUE(dv.GetContourChord(u, 0, 50, 10, 50, CICDrawVector::ChordExtreme, x1, y1, x2, y2));
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(x2, 100);
    ASSERT_TRUE(dv.GetContourChord(u, 0, 50, 10, 50, CICDrawVector::ChordPair, x1, y1, x2, y2));
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(x2, 30);
    // Through a vertex shared by two edges the crossing counts once.
    EXPECT_EQ(dv.IntersectContour(Square(100), 0, 0, 100, 100, 0, 1.0).size(), 2);
    // Bounded: only crossings inside the segment.
    EXPECT_EQ(dv.IntersectContour(Square(100), 50, 50, 150, 50, 1, 1.0).size(), 1);
    EXPECT_FALSE(dv.GetContourChord(Square(100), 0, 200, 10, 200, 0, x1, y1, x2, y2));
}

// The largest distance from the points to the curve, measured on its
// chords of a thousandth of its parameter range.
static double FarthestFromCurve(const std::vector<CICGeomPoint>& points, const CICGeomSplain& curve)
{
    std::vector<CICGeomPoint> chain;
    const double from = curve.GetStartParam(), to = curve.GetEndParam();
    for (int k = 0; k <= 4000; ++k) {
        CICGeomPoint p;
        curve.GetPointAt(from + (to - from) * k / 4000, &p.x, &p.y);
        chain.push_back(p);
    }
    double worst = 0;
    for (const CICGeomPoint& p : points) {
        double best = HUGE_VAL;
        for (size_t k = 1; k < chain.size(); ++k) {
            const CICGeomPoint &a = chain[k - 1], &b = chain[k];
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            // Clamped so that a point beyond an end of the chord is measured to that end. The test
            // on l2 avoids dividing by zero when two samples coincide.
            const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
        // This works one way only: a stretch of curve with no point near it does not raise the
        // result.
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(DrawVector, BezierCarriesTheCurveItselfToTheDevice)
{
    CICGeomSplain line;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {30, 80}, {100, 100}, {260, 40}, {300, -60}})
        line.AddNode(CICGeomPoint(x, y), SplainPointNode);
    line.Rebuild(0);
    // A placement that turns, a device scale and a y factor of its own:
    // affine, but not keeping the ratios of the chords between the nodes.
    CICTransformRotor placement;
    placement.Set(1000, -500, 0.5, 1);
    CICDrawVector dv;
    dv.SetTransform(&placement);
    dv.SetScale(2);
    dv.m_dYFactor = 1.5;
    std::vector<CICGeomPoint> mapped;
    for (int k = 0; k <= 200; ++k) {
        CICGeomPoint p;
        line.GetPointAt(line.GetStartParam() + (line.GetEndParam() - line.GetStartParam()) * k / 200, &p.x, &p.y);
        dv.WorldToDeviceExact(p.x, p.y, p.x, p.y);
        mapped.push_back(p);
    }

    CICGeomSplain device;
    // DrawBezier rewrites the spline it is given in device coordinates, so it gets a copy and line
    // keeps the world curve for the comparisons.
    device.CopyFrom(&line);
    dv.DrawBezier(nullptr, &device);
    EXPECT_LT(FarthestFromCurve(mapped, device), 0.001);
    // Its Bezier points are the mapped ones, ends on the mapped end nodes.
    ASSERT_EQ(device.GetBezierCount(), line.GetBezierCount());
    // An affine map of the control points maps the whole Bezier curve, so matching them one by one
    // shows that the curve was carried over and not fitted anew.
    for (int i = 0; i < line.GetBezierCount(); ++i) {
        double x = 0, y = 0, X = 0, Y = 0;
        line.GetBezierPoint(i, &x, &y);
        dv.WorldToDeviceExact(x, y, x, y);
        device.GetBezierPoint(i, &X, &Y);
        EXPECT_NEAR(X, x, 1e-9) << i;
        EXPECT_NEAR(Y, y, 1e-9) << i;
    }
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    device.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    for (const CICGeomPoint& p : mapped) {
        EXPECT_GE(p.x, minX - 1e-6);
        EXPECT_LE(p.x, maxX + 1e-6);
        EXPECT_GE(p.y, minY - 1e-6);
        EXPECT_LE(p.y, maxY + 1e-6);
    }

    // A spline rebuilt through the mapped nodes is another curve.
    CICGeomSplain rebuilt;
    rebuilt.CopyFrom(&line);
    for (int i = 0; i < rebuilt.GetNodeCount(); ++i) {
        double x = 0, y = 0;
        rebuilt.GetNodeXY(i, &x, &y);
        dv.WorldToDeviceExact(x, y, x, y);
        rebuilt.SetNodeXY(i, x, y);
    }
    // Rebuilding works out the curve from the mapped nodes, whose spacing the y factor has
    // changed. The result strays by over 0.05, fifty times the bound accepted above.
    rebuilt.Rebuild(0);
    EXPECT_GT(FarthestFromCurve(mapped, rebuilt), 0.05);
}

TEST(DrawVector, BezierMapsTheNodesToTheDevice)
{
    CICGeomSplain line;
    line.AddNode(CICGeomPoint(0, 0), SplainPointNode);
    line.AddNode(CICGeomPoint(100, 50), SplainPointNode);
    line.AddNode(CICGeomPoint(200, 0), SplainPointNode);
    line.Rebuild(0);
    CICDrawVector dv;
    dv.SetScale(2);
    dv.m_dYFactor = -1;
    dv.DrawBezier(nullptr, &line);
    ASSERT_EQ(line.GetNodeCount(), 3);
    double x = 0, y = 0;
    line.GetNodeXY(1, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, -100);
    // Three nodes make two cubic pieces that share a point, 3 * 2 + 1 = 7; index 6 is therefore
    // the last node, (200, 0) mapped to (400, 0).
    ASSERT_EQ(line.GetBezierCount(), 7);
    line.GetBezierPoint(6, &x, &y);   // mapped with the curve
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 0);
}
