// The window and OpenGL drawing targets without an OpenGL context: pens and
// brushes of the colour modes, painting into an image, forwarding to the
// view, line widths and the stored projection.

#include "geometry/drawgl.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"
#include "views/drawtargetsettings.h"
#include "views/drawtargetview.h"
#include "views/drawvectoropengl.h"
#include "views/drawvectorwindow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

namespace {

// Both answers differ from what the target uses without a source (factor 1.0, green 0x00FF00), so
// a check that sees -1.0 or 0x123456 proves the source was asked.
struct FakeSettings : CICDrawTargetSettings
{
    double GetYScaleFactor() const override { return -1.0; }
    uint32_t GetMasterColour() const override { return 0x123456; }
};

// Installs a settings source for one test.
struct SettingsScope
{
    // The settings object is passed by address, so it must outlive the scope. The tests declare it
    // first, and reverse destruction then clears the current source before the object goes.
    explicit SettingsScope(const CICDrawTargetSettings* s) { CICDrawTargetSettings::SetCurrent(s); }
    // Resets to no source instead of putting back an earlier one, so scopes must not be nested:
    // the end of an inner one would leave the outer one without its settings.
    ~SettingsScope() { CICDrawTargetSettings::SetCurrent(nullptr); }
};

// A set whose kinds all have distinct colours 0x10 + kind and widths.
CICDrawParams DistinctSet()
{
    // The three set-wide colours lie outside the range of the kind colours, so a pen's colour
    // alone tells which entry it came from. Kind 5, for example, has colour 0x15 and width 5.6.
    CICDrawParams p;
    for (int k = 0; k < p.GetKindCount(); ++k) {
        p.SetKindColour(k, 0x10u + uint32_t(k));
        // The fraction 0.6 separates rounding from truncation: kind 4 has width 4.6, which rounds
        // to 5 but would truncate to 4.
        p.SetKindLineWidth(k, 0.6 + k);
    }
    p.m_crCommon = 0x0000AA;
    p.m_crBackground = 0xBBBBBB;
    p.m_crDisplay = 0x00CC00;
    return p;
}

// Packs the pen's colour with red in the lowest byte, the order the parameter set uses, so Qt's
// pure red becomes 0x0000FF and pure blue 0xFF0000. Alpha is dropped. The optional must hold a
// pen, because it is dereferenced without a check.
uint32_t PenColour(const std::optional<QPen>& pen)
{
    const QColor c = pen->color();
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// A view that records what the target hands it.
struct RecordingView : CICDrawTargetView
{
    // The painter is ignored, which lets the forwarding tests pass a null one. Segments accumulate
    // in call order, so a test can tell the two arms of a cross apart by index.
    int DrawClippedSegment(double x1, double y1, double x2, double y2, QPainter*) override
    {
        segments.push_back({x1, y1, x2, y2});
        return 1;
    }
    // Replaces the stored points, so only the last curve is kept, unlike the segments.
    int PolyBezierScrolled(const QPoint* points, int count, QPainter*) override
    {
        bezier.assign(points, points + count);
        return 1;
    }
    // Points are multiplied by 10 while rectangles are shifted by 1, so a mix-up between the
    // conversions shows in the numbers. The LogicalToDevice overloads undo exactly these steps,
    // which lets a round trip return to its start.
    void DeviceToLogical(QPoint& p) override { p *= 10; }
    void DeviceToLogical(QRect& r) override { r.translate(1, 1); }
    void DeviceToLogical(QPoint* p, int n) override { for (int i = 0; i < n; ++i) p[i] *= 10; }
    void LogicalToDevice(QPoint& p) override { p /= 10; }
    void LogicalToDevice(QRect& r) override { r.translate(-1, -1); }
    void LogicalToDevice(QPoint* p, int n) override { for (int i = 0; i < n; ++i) p[i] /= 10; }

    std::vector<std::vector<double>> segments;
    std::vector<QPoint> bezier;
};

} // namespace

// The inner block runs before a settings source is installed and sees the default factor 1.0. The
// second target is built with the source in place, because the constructor already takes the
// factor from it.
TEST(DrawVectorWindow, Construction)
{
    {
        CICDrawVectorWindow dv;
        EXPECT_EQ(dv.IsWindow(), 1);
        EXPECT_EQ(dv.m_dYFactor, 1.0);
        ASSERT_EQ(dv.m_pens.size(), 13u);
        for (const auto& pen : dv.m_pens) {
            EXPECT_EQ(pen->width(), 1);
            EXPECT_EQ(PenColour(pen), 0u);
            EXPECT_EQ(pen->style(), Qt::SolidLine);
        }
        EXPECT_EQ(dv.m_fillBrush->color(), QColor(Qt::white));
        EXPECT_EQ(dv.m_displayBrush->style(), Qt::SolidPattern);
    }
    FakeSettings settings;
    SettingsScope scope(&settings);
    CICDrawVectorWindow dv;
    EXPECT_EQ(dv.m_dYFactor, -1.0);   // the "YScaleFactor" setting
    // Both values are moved away from their reset state first, otherwise ResetCorrection could do
    // nothing and still pass.
    dv.m_dYFactor = 3;
    dv.m_bCorrection = 1;
    dv.ResetCorrection();
    EXPECT_EQ(dv.m_dYFactor, -1.0);
    EXPECT_EQ(dv.m_bCorrection, 0);
}

// Each case names a mode, an optional colour and the monochrome flag, and checks the pen of one
// kind. In mode 0 monochrome wins over a given colour, and a given colour wins over the kind's
// own. Modes 1 and 2 ignore the given colour.
TEST(DrawVectorWindow, ColourModesChoosePenColours)
{
    FakeSettings settings;
    SettingsScope scope(&settings);
    const uint32_t red = 0x0000FF;
    struct Case
    {
        const char* what;
        int mode;
        const uint32_t* colour;
        int monochrome;
        int kind;
        uint32_t expected;
    } cases[] = {
        {"own colours", 0, nullptr, 0, 5, 0x15},
        {"given colour", 0, &red, 0, 5, red},
        {"monochrome with a colour", 0, &red, 1, 5, 0x0000AA},
        {"monochrome without a colour", 0, nullptr, 1, 7, 0x0000AA},
        {"background (erase)", 1, &red, 0, 3, 0xBBBBBB},
        {"master colour", 2, &red, 0, 12, 0x123456},
    };
    for (const Case& c : cases) {
        CICDrawParams p = DistinctSet();
        // Set before SetColourMode, which makes the pens from the set as it stands at that moment.
        p.m_bMonochrome = c.monochrome;
        CICDrawVectorWindow dv;
        dv.m_pParams = &p;
        dv.SetColourMode(c.mode, c.colour, 0, nullptr, nullptr);
        EXPECT_EQ(dv.m_nColourMode, c.mode) << c.what;
        EXPECT_EQ(PenColour(dv.m_pens[size_t(c.kind)]), c.expected) << c.what;
        // The display brush comes from m_crDisplay in each of these cases, whatever the mode does
        // to the pens.
        EXPECT_EQ(dv.m_displayBrush->color(), QColor(0, 0xCC, 0)) << c.what;
    }
    // Without a source the master colour is green.
    CICDrawTargetSettings::SetCurrent(nullptr);
    CICDrawParams p = DistinctSet();
    CICDrawVectorWindow dv;
    dv.m_pParams = &p;
    dv.SetColourMode(2, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(PenColour(dv.m_pens[0]), 0x00FF00u);
}

TEST(DrawVectorWindow, PenWidthsFollowTheLineWidthsOption)
{
    CICDrawParams p = DistinctSet();   // kind k: width k + 0.6
    CICDrawVectorWindow dv;
    dv.m_pParams = &p;
    dv.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    for (const auto& pen : dv.m_pens)
        EXPECT_EQ(pen->width(), 0);   // one device pixel
    // The pens are made again by the SetColourMode call that follows; the width checks below
    // depend on that call coming after the flag change.
    p.m_bLineWidths = 1;
    dv.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    // Pen widths are whole numbers rounded from the set: 0.6 gives 1 here and 4.6 gives 5 for kind
    // 4.
    EXPECT_EQ(dv.m_pens[0]->width(), 1);
    EXPECT_EQ(dv.m_pens[4]->width(), 5);
    // A set with more kinds gets a pen for each.
    CICDrawParams wide(2);
    // The constructor argument counts kinds added to the standard 13, so 2 gives 15 and the pen
    // list has to grow with it.
    dv.m_pParams = &wide;
    dv.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(dv.m_pens.size(), 15u);
}

// The fill style picks the brush and also affects the pens. Styles 0 and 1 leave kind 2 its own
// colour 0x12, style 2 draws it in the common colour, and the hatched styles use the hatch colour,
// or the common colour when none is given.
TEST(DrawVectorWindow, FillStyles)
{
    const uint32_t fill = 0x00FFFF, hatch = 0xFF0000;
    struct Case
    {
        const char* what;
        int fillOption;
        int style;
        const uint32_t* hatch;
        int storedStyle;
        Qt::BrushStyle brush;
        uint32_t brushColour;
        uint32_t penColour;   // kind 2
    } cases[] = {
        {"piece fill off", 0, 3, &hatch, 0, Qt::NoBrush, 0, 0x12},
        {"none", 1, 0, nullptr, 0, Qt::NoBrush, 0, 0x12},
        {"background", 1, 1, nullptr, 1, Qt::SolidPattern, 0xBBBBBB, 0x12},
        {"solid fill colour", 1, 2, nullptr, 2, Qt::SolidPattern, fill, 0x0000AA},
        {"hatch without colour", 1, 3, nullptr, 3, Qt::DiagCrossPattern, 0x0000AA, 0x0000AA},
        {"cross", 1, 4, &hatch, 4, Qt::CrossPattern, hatch, hatch},
        {"vertical", 1, 5, &hatch, 5, Qt::VerPattern, hatch, hatch},
        {"horizontal", 1, 6, &hatch, 6, Qt::HorPattern, hatch, hatch},
        {"backward diagonal", 1, 7, &hatch, 7, Qt::BDiagPattern, hatch, hatch},
    };
    for (const Case& c : cases) {
        CICDrawParams p = DistinctSet();
        p.m_bFillPieces = c.fillOption;
        CICDrawVectorWindow dv;
        dv.m_pParams = &p;
        dv.SetColourMode(0, nullptr, c.style, &fill, c.hatch);
        // With piece filling off, the requested style 3 is stored as 0, so later code sees no fill
        // at all.
        EXPECT_EQ(dv.m_nFillStyle, c.storedStyle) << c.what;
        // Qt::NoBrush in the table only marks the cases without a brush: the target leaves the
        // optional empty and does not store a brush of that style.
        if (c.brush == Qt::NoBrush) {
            EXPECT_FALSE(dv.m_fillBrush) << c.what;
        } else {
            ASSERT_TRUE(dv.m_fillBrush) << c.what;
            EXPECT_EQ(dv.m_fillBrush->style(), c.brush) << c.what;
            EXPECT_EQ(dv.m_fillBrush->color(), CICDrawVectorWindow::ToQColor(c.brushColour)) << c.what;
        }
        EXPECT_EQ(PenColour(dv.m_pens[2]), c.penColour) << c.what;
        // The stored fill colour belongs to the hatched styles, from 3 up. It is present even when
        // no hatch colour was given, but absent for style 2, whose colour is already in the solid
        // brush.
        EXPECT_EQ(dv.m_fillColour.has_value(), c.storedStyle >= 3) << c.what;
    }
}

TEST(DrawVectorWindow, SelectPen)
{
    CICDrawParams p = DistinctSet();
    p.m_bLineWidths = 1;
    CICDrawVectorWindow dv;
    dv.m_pParams = &p;
    dv.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    QImage image(20, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    const QPen original(Qt::magenta);
    painter.setPen(original);

    // Mode 0 with a colour and a pen object: a pen of its own, width of the kind.
    const uint32_t blue = 0xFF0000;
    // Storage for a pen made on request. The caller owns it, and SelectPen fills it in when a
    // colour and this object are both passed.
    QPen made;
    {
        // Selects the pen on construction and puts the former one back on destruction, hence the
        // inner block. Kind 3 has width 3.6, so the pen is 4 wide.
        CICSelectedPen selected(&dv, 3, &blue, &painter);
        EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
        EXPECT_EQ(painter.pen().width(), 4);
    }
    EXPECT_EQ(painter.pen(), original);   // restored
    // A direct call hands back the former pen but does not restore it. The blue pen therefore
    // stays selected and is what the next call returns as previous.
    auto previous = dv.SelectPen(3, &blue, &painter, &made);
    EXPECT_EQ(made.color(), QColor(Qt::blue));
    EXPECT_EQ(*previous, original);
    // Without a pen object the kind's pen.
    previous = dv.SelectPen(5, &blue, &painter, nullptr);
    EXPECT_EQ(PenColour(painter.pen()), 0x15u);
    EXPECT_EQ(previous->color(), QColor(Qt::blue));
    // Monochrome sets draw objects with own colours in the common colour.
    p.m_bMonochrome = 1;
    // The flag was changed without another SetColourMode call, so SelectPen must read it from the
    // set when it makes the separate pen.
    dv.SelectPen(5, &blue, &painter, &made);
    EXPECT_EQ(made.color(), CICDrawVectorWindow::ToQColor(0x0000AA));
    // Mode 1 ignores the colour.
    dv.SetColourMode(1, nullptr, 0, nullptr, nullptr);
    dv.SelectPen(5, &blue, &painter, &made);
    EXPECT_EQ(PenColour(painter.pen()), 0xBBBBBBu);

    // Valid kinds are 0 to 12, so 13 is the first one past the end.
    EXPECT_THROW(dv.SelectPen(13, nullptr, &painter, nullptr), CInvalidArgException);
    EXPECT_THROW(dv.SelectPen(-1, nullptr, &painter, nullptr), CInvalidArgException);
    // Emptied pens select nothing.
    dv.DeleteGdiObjects();
    EXPECT_FALSE(dv.m_fillBrush);
    EXPECT_FALSE(dv.m_displayBrush);
    painter.setPen(original);
    // Kind 0 is still a valid number after the deletion, so the result is an empty optional and
    // not an exception, and the painter keeps its pen.
    EXPECT_FALSE(dv.SelectPen(0, nullptr, &painter, nullptr));
    EXPECT_EQ(painter.pen(), original);
    // Without a device context nothing is selected.
    EXPECT_FALSE(dv.SelectPen(0, &blue, nullptr, &made));
}

TEST(DrawVectorWindow, PaintsIntoAnImage)
{
    CICDrawParams p = DistinctSet();
    p.SetKindColour(1, 0x0000FF);
    CICDrawVectorWindow dv;
    dv.m_pParams = &p;
    dv.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    QImage image(40, 40, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the check for an untouched white pixel needs this
    // fill.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Declared after the painter, so it is destroyed first and can still restore the old pen
        // on a live painter.
        CICSelectedPen pen(&dv, 1, nullptr, &painter);
        EXPECT_EQ(dv.DrawSegment(5, 10, 35, 10, &painter), 1);
        EXPECT_EQ(dv.DrawSegment(5, 20, 5.00001, 20.00001, &painter), 0);   // too short
        // The sizes are half-lengths: the arms run from x 16 to 24 and from y 26 to 34, which
        // covers the pixels (17, 30) and (20, 27) checked below.
        EXPECT_EQ(dv.DrawCross(20, 30, 4, 4, &painter), 1);
        EXPECT_EQ(dv.DrawLine(30, 15, 30, 25, &painter), 1);
    }
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(17, 30), QColor(Qt::red));   // cross arms
    EXPECT_EQ(image.pixelColor(20, 27), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::red));
    // With neither a view nor a painter there is nothing to draw on, and the result is 0.
    EXPECT_EQ(dv.DrawSegment(1, 1, 9, 9, nullptr), 0);
}

TEST(DrawVectorWindow, BezierOutput)
{
    // Three nodes give two cubic pieces that share the middle node, so 3 * 2 + 1 = 7 control
    // points.
    auto makeLine = [](CICGeomSplain& line) {
        line.AddNode(CICGeomPoint(0, 0), SplainPointNode);
        line.AddNode(CICGeomPoint(10, 5), SplainPointNode);
        line.AddNode(CICGeomPoint(20, 0), SplainPointNode);
        line.Rebuild(0);
    };

    // Forwarded to the view as the rounded mapped control points.
    RecordingView view;
    CICDrawVectorWindow dv;
    dv.m_pView = &view;
    dv.SetScale(1.5);
    CICGeomSplain copy;
    makeLine(copy);
    // DrawBezier maps the spline it is given in place: afterwards the control points read from it
    // are already scaled, which is why they can be compared with the view's points directly. A
    // caller that needs the unscaled curve must pass a copy. The painter may be null because the
    // view takes the output.
    dv.DrawBezier(nullptr, &copy);
    ASSERT_EQ(view.bezier.size(), size_t(copy.GetBezierCount()));
    ASSERT_EQ(view.bezier.size(), 7u);
    for (int i = 0; i < copy.GetBezierCount(); ++i) {
        double x = 0, y = 0;
        copy.GetBezierPoint(i, &x, &y);
        EXPECT_EQ(view.bezier[size_t(i)], QPoint(int(std::lround(x)), int(std::lround(y)))) << i;
    }
    EXPECT_EQ(view.bezier.back(), QPoint(30, 0));

    // Drawn on an image without a view.
    CICDrawVectorWindow plain;
    plain.SetScale(2);
    // The offset is added before scaling: node (0, 0) lands on (0 + 5) * 2 = 10 in both
    // directions, and x = 20 lands on (20 + 5) * 2 = 50.
    plain.m_offset = CICDPoint(5, 5);
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 0));
        CICGeomSplain c;
        makeLine(c);
        plain.DrawBezier(&painter, &c);
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));   // the first node (0, 0)
    EXPECT_EQ(image.pixelColor(50, 10), QColor(Qt::black));   // the last node (20, 0)
    // The middle node (10, 5) maps to (30, 20), so the curve bends towards larger y and leaves
    // this pixel above it untouched.
    EXPECT_EQ(image.pixelColor(30, 2), QColor(Qt::white));

    // A poly-Bezier needs 3k + 1 points.
    const QPoint pts[5] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    QPainter painter(&image);
    EXPECT_EQ(plain.DrawPolyBezier(pts, 4, &painter), 1);
    EXPECT_EQ(plain.DrawPolyBezier(pts, 5, &painter), 0);
    // One point fits 3k + 1 with k = 0 but contains no curve, so it is refused too.
    EXPECT_EQ(plain.DrawPolyBezier(pts, 1, &painter), 0);
}

TEST(DrawVectorWindow, ForwardsToTheView)
{
    RecordingView view;
    CICDrawVectorWindow dv;
    dv.m_pView = &view;
    EXPECT_EQ(dv.DrawSegment(1, 2, 3, 4, nullptr), 1);
    EXPECT_EQ(dv.DrawCross(10, 10, 2, 3, nullptr), 1);
    // One segment from DrawSegment and two from DrawCross, the horizontal arm before the vertical
    // one.
    ASSERT_EQ(view.segments.size(), 3u);
    EXPECT_EQ(view.segments[0], (std::vector<double>{1, 2, 3, 4}));
    // The vertical arm reaches 3 to each side of the centre, from y = 7 to 13.
    EXPECT_EQ(view.segments[2], (std::vector<double>{10, 7, 10, 13}));

    QPoint p(2, 3);
    dv.PointToLogical(p);
    EXPECT_EQ(p, QPoint(20, 30));
    dv.PointToDevice(p);
    EXPECT_EQ(p, QPoint(2, 3));
    QRect r(0, 0, 5, 5);
    dv.RectToLogical(r);
    EXPECT_EQ(r.topLeft(), QPoint(1, 1));
    dv.RectToDevice(r);
    EXPECT_EQ(r.topLeft(), QPoint(0, 0));
    QPoint ps[2] = {{1, 1}, {2, 2}};
    dv.PointsToLogical(ps, 2);
    EXPECT_EQ(ps[1], QPoint(20, 20));
    dv.PointsToDevice(ps, 2);
    EXPECT_EQ(ps[1], QPoint(2, 2));

    // Without a view the conversions change nothing.
    CICDrawVectorWindow plain;
    plain.PointToLogical(p);
    plain.RectToDevice(r);
    EXPECT_EQ(p, QPoint(2, 3));
    EXPECT_EQ(r.topLeft(), QPoint(0, 0));
}

TEST(DrawVectorWindowOpenGl, LineWidthsAndPenColours)
{
    FakeSettings settings;
    SettingsScope scope(&settings);
    CICDrawParams p = DistinctSet();
    CICDrawVectorWindowOpenGl gl;
    EXPECT_EQ(gl.IsWindow(), 1);
    ASSERT_EQ(gl.m_lineWidths.size(), 13u);
    EXPECT_EQ(gl.GetLineWidth(12), 0.0);
    gl.m_pParams = &p;
    // Style 4 is requested while piece filling is off in the set, so it is stored as 0. The same
    // request after the option is switched on keeps its 4.
    gl.SetColourMode(0, nullptr, 4, nullptr, nullptr);
    EXPECT_EQ(gl.m_nFillStyle, 0);   // piece fill off
    EXPECT_EQ(gl.GetLineWidth(3), 0.0);
    p.m_bLineWidths = 1;
    p.m_bFillPieces = 1;
    gl.SetColourMode(0, nullptr, 4, nullptr, nullptr);
    EXPECT_EQ(gl.m_nFillStyle, 4);
    // Unlike the pens of the window target, this width keeps its fraction: 3.6 is not rounded to
    // 4.
    EXPECT_DOUBLE_EQ(gl.GetLineWidth(3), 3.6);
    EXPECT_THROW(gl.GetLineWidth(13), CInvalidArgException);
    // No context is current here, so only invalid kinds are passed, and they must be refused by
    // the range check.
    EXPECT_THROW(gl.SetGlPen(13, nullptr), CInvalidArgException);
    EXPECT_THROW(gl.SetGlPen(-1, nullptr), CInvalidArgException);

    const uint32_t red = 0x0000FF;
    EXPECT_EQ(gl.GetGlPenColour(6, nullptr), 0x16u);
    EXPECT_EQ(gl.GetGlPenColour(6, &red), red);
    gl.SetColourMode(1, nullptr, 0, nullptr, nullptr);
    // As with the window pens, modes 1 and 2 override the colour passed by the caller; only mode 0
    // lets it through.
    EXPECT_EQ(gl.GetGlPenColour(6, &red), 0xBBBBBBu);
    gl.SetColourMode(2, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(gl.GetGlPenColour(6, &red), 0x123456u);
    // The OpenGL colour mode makes no pens.
    EXPECT_EQ(PenColour(gl.m_pens[6]), 0u);
}

TEST(DrawVectorWindowOpenGl, ProjectionWithTheStoredMatrices)
{
    CICDrawVectorWindowOpenGl gl;
    CICDrawVectorWindow window;
    // Gives the OpenGL side of a target, or null for a plain window target, so callers can tell
    // the two apart.
    EXPECT_EQ(GetDrawGl(&gl), static_cast<CICDrawGl*>(&gl));
    EXPECT_EQ(GetDrawGl(&window), nullptr);

    double wx = 0, wy = 0, wz = 0;
    EXPECT_FALSE(gl.GlProject(1, 2, 3, &wx, &wy, &wz));   // nothing drawn yet

    // Orthographic box x, y in [-100, 100], z in [0, 500] (near 0, far 500,
    // the eye looking down -z), scaled by 2 in the model-view matrix.
    double modelView[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // Matrices are stored column by column, so the -1 at index 14 is the z translation. Depth z =
    // 0 maps to -1 and z = -500 to 1, the two ends of the clip range.
    double projection[16] = {0.01, 0, 0, 0, 0, 0.01, 0, 0, 0, 0, -2.0 / 500, 0, 0, 0, -1, 1};
    const int viewport[4] = {0, 0, 400, 200};
    // Supplies the state by hand in place of StoreGlState, which needs a current context.
    gl.SetGlState(modelView, projection, viewport);
    ASSERT_TRUE(gl.GlProject(10, -20, -50, &wx, &wy, &wz));
    // x: 10 * 2 * 0.01 = 0.2, and half the 400 wide viewport on each side of its centre gives 240.
    // In the same way y becomes -0.4 and lands on 60.
    EXPECT_NEAR(wx, 200 + 0.2 * 200, 1e-9);
    EXPECT_NEAR(wy, 100 - 0.4 * 100, 1e-9);
    // z: -50 * 2 = -100, times -2 / 500 is 0.4, minus 1 is -0.6, and (-0.6 + 1) / 2 maps it to
    // depth 0.2.
    EXPECT_NEAR(wz, 0.2, 1e-9);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(gl.GlUnProject(wx, wy, wz, &x, &y, &z));
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, -20, 1e-9);
    EXPECT_NEAR(z, -50, 1e-9);

    // A singular model-view matrix gives no answer.
    double flat[16] = {};
    gl.SetGlState(flat, projection, viewport);
    // Going back needs the inverse of the combined matrices, and an all-zero model-view has none,
    // so the call must return false.
    EXPECT_FALSE(gl.GlUnProject(1, 1, 0, &x, &y, &z));
    EXPECT_FALSE(gl.StoreGlState());   // no current context
}
