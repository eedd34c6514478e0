// Pattern-piece contours: points, positions and lengths, areas, notch
// directions, dashes, notch shapes, close notches, the device-output walk,
// and contours made of bad input.

#include "draft/tests/detaltestsupport.h"
#include "draft/detalcontourmodel.h"
#include "geometry/geomarch.h"
#include "settings/paramscommon.h"
#include "views/linestyle.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// False for NaN as well as for both infinities.
bool Finite(double v)
{
    return std::isfinite(v);
}

// The lengths alternate between dash and gap, starting with a dash: {100, 50} repeats after 150.
CICLineStyleNamed DashStyle(uint16_t id, std::vector<int32_t> lengths)
{
    CICLineStyleNamed style;
    style.SetId(id);
    style.SetLengths(std::move(lengths));
    return style;
}

// Settings whose blocking option a test can switch between two drawings; 0 leaves line styles in
// force.
class CBlockableParams : public CICParamsCommon
{
public:
    int GetBlockLineStyles() const override { return m_nBlock; }
    int m_nBlock = 0;
};

// The farthest any dash end lies from the contour.
double DashesOff(const CICDetalContour& contour)
{
    // Only the two ends of each dash are measured, not its course between them. A contour without
    // dashes gives 0, so a small result does not show that there are any; the count has to be
    // checked separately.
    double worst = 0.0;
    for (int i = 0; i < contour.GetDashPieceCount(); ++i) {
        CICGeomPoint ends[2], on;
        contour.GetDashPiece(i)->GetStartPoint(&ends[0]);
        contour.GetDashPiece(i)->GetEndPoint(&ends[1]);
        for (const CICGeomPoint& p : ends) {
            // Fills in the nearest point of the contour, from which the distance is then taken.
            contour.ProjectPointOf(p, on);
            worst = std::max(worst, std::hypot(on.x - p.x, on.y - p.y));
        }
    }
    return worst;
}

// The farthest a stored notch direction starts from a fresh one.
double NotchesOff(const CICDetalContour& contour)
{
    double worst = 0.0;
    for (int i = 0; i < contour.GetNotchPointCount(); ++i) {
        CICGeomSegment stored, fresh;
        int line = 0;
        double param = 0.0;
        contour.GetNotchSegment(i, 1.0, stored);
        const CICGeomPoint* q = contour.GetNotchPoint(i);
        // The fresh segment is made from the notch's present point with the same length 1, so both
        // are on one scale. A notch for which none can be made is passed over and does not raise
        // the result.
        if (q != nullptr && contour.MakeNotchSegment(q->x, q->y, 1.0, fresh, line, param))
            worst = std::max(worst, std::hypot(stored.x1 - fresh.x1, stored.y1 - fresh.y1));
    }
    return worst;
}

} // namespace

TEST(DetalContour, PointsOfOpenAndClosedContours)
{
    CTestContour open({{0, 0}, {10, 0}, {10, 10}, {20, 10}}, false);
    // Three open lines have four points, since the last end counts too. The closed rectangle below
    // has four lines and also four points, because its last end is its first point.
    EXPECT_EQ(open.GetLineCount(), 3);
    EXPECT_EQ(open.GetPointCount(), 4);
    std::vector<CICDPoint> points(4);
    int index = 0;
    // The caller sizes the vector beforehand; the call writes from index on and moves index past
    // the last point written, so several contours can fill one vector.
    open.GetPoints(points, index);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(points[3].x, 20.0);
    std::vector<CICDPoint> small(3);
    index = 0;
    // Three places are too few for four points, and that throws instead of filling part of the
    // vector.
    EXPECT_THROW(open.GetPoints(small, index), CInvalidArgException);
    // Point numbers run on from the counter, one per point.
    CICRecordingDrawVector dv;
    int counter = 5;
    open.DrawPointNumbers(nullptr, &dv, counter);
    // Four points move the counter from 5 to 9, ready for the next contour.
    EXPECT_EQ(counter, 9);
    CTestContour closed(Rectangle(10, 5, true), true);
    EXPECT_EQ(closed.GetPointCount(), 4);
}

// The sign of the area tells the sense of the contour: positive for clockwise with y upwards,
// negative for the other way.
TEST(DetalContour, AreaBySense)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> points;
        double area;
    };
    // The third row is the first rectangle moved by 100 and 200. It must give 50 as well, because
    // the parts that depend on the distance from the origin cancel out.
    const Case cases[] = {
        {"clockwise", Rectangle(10, 5, true), 50},
        {"counter-clockwise", Rectangle(10, 5, false), -50},
        {"clockwise away from the origin", {{100, 200}, {100, 205}, {110, 205}, {110, 200}}, 50},
    };
    for (const Case& c : cases) {
        CTestContour contour(c.points, true);
        EXPECT_NEAR(contour.GetArea(), c.area, 1e-9) << c.what;
    }
}

TEST(DetalContour, AreaOfAnArcRunAgainstItsDirection)
{
    // Upper half disc of radius 10, clockwise: over the arc from (-10,0) to
    // (10,0), which runs against the arc's own counter-clockwise sense, then
    // back along the x axis.
    CTestContour contour({{-10, 0}, {10, 0}}, true);
    // From parameter 0 to pi the arc itself runs from (10,0) over the top to (-10,0).
    auto arc = std::make_unique<CICGeomArch>();
    arc->SetCentre(0, 0);
    arc->SetRadius(10);
    arc->SetStartParam(0);
    arc->SetEndParam(M_PI);
    contour.Clear();
    contour.AppendLine(std::move(arc));
    contour.AppendLine(std::make_unique<CICGeomSegment>(10, 0, -10, 0));
    contour.Reverse(0);
    // The exact value is about 157.08; the tolerance of 1 leaves room for an arc replaced by short
    // chords.
    EXPECT_NEAR(contour.GetArea(), M_PI * 100 / 2, 1.0);
}

TEST(DetalContour, PositionsAndLengths)
{
    // Clockwise: (0,0) up to (0,5), right to (10,5), down to (10,0), back.
    CTestContour contour(Rectangle(10, 5, true), true);
    // Null for both points means the whole contour: 2 * (10 + 5) = 30.
    EXPECT_DOUBLE_EQ(contour.GetLengthBetween(nullptr, nullptr), 30.0);
    const CICGeomPoint a(2, 5), b(8, 5);
    EXPECT_DOUBLE_EQ(contour.GetLengthBetween(&a, &b), 6.0);
    // Against the contour's direction: the whole way round.
    EXPECT_DOUBLE_EQ(contour.GetLengthBetween(&b, &a), 24.0);
    // Equal points give 0 and not a full round of 30.
    EXPECT_DOUBLE_EQ(contour.GetLengthBetween(&a, &a), 0.0);
    int line = -1;
    double param = 0;
    ASSERT_TRUE(contour.FromContourPosition(12, line, param));
    EXPECT_EQ(line, 1);
    EXPECT_DOUBLE_EQ(param, 7.0);
    // 42 is one round of 30 and 12 more, so the result is the same as above.
    ASSERT_TRUE(contour.FromContourPosition(42, line, param));   // wraps
    EXPECT_EQ(line, 1);
    double position = 0;
    contour.ToContourPosition(1, 7, position);
    EXPECT_DOUBLE_EQ(position, 12.0);
    CICGeomPoint p;
    ASSERT_TRUE(contour.PointAtContourDistance(4, 0, 3, p, line, param));
    EXPECT_EQ(line, 1);
    EXPECT_NEAR(p.x, 2, 1e-9);
    EXPECT_NEAR(p.y, 5, 1e-9);
    // Past the last line the walk goes on with line 0.
    ASSERT_TRUE(contour.PointAtContourDistance(8, 3, 5, p, line, param));
    EXPECT_EQ(line, 0);
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 3, 1e-9);
    ASSERT_TRUE(contour.PointAtContourDistance(2, 1, -4, p, line, param));
    EXPECT_EQ(line, 0);
    EXPECT_NEAR(p.y, 3, 1e-9);
    // A section from a to b.
    CTestContour section;
    contour.CopySection(&b, &a, section);
    EXPECT_EQ(section.GetLineCount(), 5);
}

// Shows how a notch finds its direction: a point near a corner snaps to the corner and takes a
// direction between both lines, while elsewhere it is projected on the nearest line and takes that
// line's normal.
TEST(DetalContour, NotchDirections)
{
    CTestContour contour(Rectangle(100, 50, true), true);
    CICGeomSegment s;
    int line = -1;
    double param = 0;
    // Near the vertex (0, 50): the sum of both lines' normals, into the piece.
    ASSERT_TRUE(contour.MakeNotchSegment(1, 51, 10, s, line, param));
    // Compared exactly, because the corner itself is taken and not a projection near it.
    EXPECT_EQ(s.x1, 0.0);
    EXPECT_EQ(s.y1, 50.0);
    // The normals (1,0) and (0,-1) add up to a diagonal, which is brought to the length 10, so
    // each coordinate moves by about 7.07.
    EXPECT_NEAR(s.x2, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(s.y2, 50 - 10 / std::sqrt(2.0), 1e-9);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(param, 50.0);
    // On an edge: the line's normal at the projection.
    ASSERT_TRUE(contour.MakeNotchSegment(50, 52, 10, s, line, param));
    EXPECT_EQ(line, 1);
    // The point (50,52) is projected to (50,50), and the tip lies 10 further into the piece, at y
    // = 40.
    EXPECT_NEAR(s.x1, 50, 1e-9);
    EXPECT_NEAR(s.y2, 40, 1e-9);
    // A line run backwards turns its normal.
    contour.Reverse(1);
    ASSERT_TRUE(contour.MakeNotchSegment(50, 52, 10, s, line, param));
    EXPECT_NEAR(s.y2, 60, 1e-9);
    // Stored notch segments have length 1 and are scaled on use.
    CTestContour notched(Rectangle(100, 50, true), true);
    notched.AddNotch(50, 50);
    // The segments are laid from the notch points here; the count and the scaled segment below
    // read what this call made.
    notched.RebuildNotchSegments();
    EXPECT_EQ(notched.GetNotchSegmentCount(), 1);
    notched.GetNotchSegment(0, 7, s);
    // The stored unit direction times 7 leads from y = 50 down to 43.
    EXPECT_NEAR(s.y2, 43, 1e-9);
    CTestContour empty;
    // Without lines there is nothing to project on: the call returns false, and the outputs must
    // not be used.
    EXPECT_FALSE(empty.MakeNotchSegment(0, 0, 1, s, line, param));
}

// The dash pattern runs on along the whole chain and does not start anew at each line.
TEST(DetalContour, DashesFollowThePattern)
{
    CICLineStyleNamed style;
    style.SetLengths({100, 50});
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> points;
        std::vector<std::pair<double, double>> dashes;   // x ranges
    };
    // The pattern repeats after 150, which puts dashes at 0, 150 and 300. In the second row the
    // joint at x = 120 falls into the gap from 100 to 150, so the second line must begin with the
    // 30 still left of that gap. A pattern started anew there would put a dash at 120.
    const Case cases[] = {
        {"one line of 400", {{0, 0}, {400, 0}}, {{0, 100}, {150, 250}, {300, 400}}},
        {"a dash over a joint", {{0, 0}, {120, 0}, {400, 0}}, {{0, 100}, {150, 250}, {300, 400}}},
    };
    for (const Case& c : cases) {
        CTestContour contour(c.points, false);
        contour.SetDashStyle(&style);
        // Setting a style does not lay the dashes by itself here; this call does, and the pieces
        // are read after it.
        contour.BuildDashPieces();
        std::vector<std::pair<double, double>> got;
        for (int i = 0; i < contour.GetDashPieceCount(); ++i) {
            CICGeomPoint a, b;
            contour.GetDashPiece(i)->GetStartPoint(&a);
            contour.GetDashPiece(i)->GetEndPoint(&b);
            // Pieces split at a joint join up again.
            if (!got.empty() && std::fabs(got.back().second - a.x) < 1e-6)
                got.back().second = b.x;
            else
                got.emplace_back(a.x, b.x);
        }
        // The loop below indexes both lists by the same number, so their sizes must agree first.
        ASSERT_EQ(got.size(), c.dashes.size()) << c.what;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, c.dashes[k].first, 0.01) << c.what << " dash " << k;
            EXPECT_NEAR(got[k].second, c.dashes[k].second, 0.01) << c.what << " dash " << k;
        }
    }
    // A contour of a style that matches no record has no dashes.
    CTestContour unstyled({{0, 0}, {400, 0}}, false);
    unstyled.ApplyMarkStyle();
    EXPECT_EQ(unstyled.GetDashPieceCount(), 0);
}

// The end width alone decides the shape of a wide notch: 0 brings both sides together in a
// triangle, and a width above 0 leaves a trapezoid.
TEST(DetalContourDraw, WideNotchShapeByEndWidth)
{
    struct Case
    {
        double endWidth;
        int type;
    };
    for (const Case c : {Case{0, ICCleaveInfo::TYPE_TRIANGLE}, Case{10, ICCleaveInfo::TYPE_TRAPEZOID}}) {
        CICDrawParams params = MakeDetalParams();
        params.SetNotchInContour(true);
        params.m_cleave.m_bWideNotch = 1;
        params.m_cleave.m_dBaseWidth = 4;
        params.m_cleave.m_dEndWidth = c.endWidth;
        CICRecordingDrawVector dv;
        dv.m_pParams = &params;
        CTestContour contour(Rectangle(100, 50, true), true);
        contour.AddNotch(50, 50);
        // Drawing fills in the notch records, which are empty until then.
        contour.DrawContour(nullptr, &dv);
        ASSERT_EQ(contour.GetNotchRecords().size(), 1u) << c.endWidth;
        const ICCleaveInfo& r = contour.GetNotchRecords()[0];
        EXPECT_EQ(r.type, c.type) << c.endWidth;
        EXPECT_EQ(r.oblique, 0);
        // The base width of 4 puts each base corner 2 from the notch at x = 50. The absolute value
        // leaves open on which side p1 lies.
        EXPECT_NEAR(std::fabs(r.p1.x - 50), 2, 1e-6);
        // In the outline, not drawn as strokes on the screen.
        for (const auto& s : dv.segments)
            EXPECT_FALSE(s.notch);
    }
}

TEST(DetalContourDraw, CloseNotchesReportedToTheCaller)
{
    CICDrawParams params = MakeDetalParams();
    params.SetNotchInContour(true);
    params.SetCloseNotchRemoval(true);
    // The two notches are 5 apart, which is below 10, so they count as close and become one.
    params.m_dCloseNotchDistance = 10;
    CTestContour contour(Rectangle(100, 50, true), true);
    contour.AddNotch(40, 50);
    contour.AddNotch(45, 50);
    // On the screen: merged silently.
    CICRecordingDrawVector screen;
    screen.m_pParams = &params;
    contour.DrawContour(nullptr, &screen);
    EXPECT_EQ(contour.GetNotchRecords().size(), 1u);
    // In device output: one line for the job, with the piece number.
    CJobRecorder job;
    job.m_pParams = &params;
    job.m_nPieces = 3;
    contour.DrawContour(nullptr, &job);
    // The same contour was already drawn on the screen. The count is still 1, so the records are
    // made afresh at each drawing and do not pile up.
    EXPECT_EQ(contour.GetNotchRecords().size(), 1u);
    ASSERT_EQ(job.m_report.size(), 1);
    EXPECT_EQ(job.m_report[0], QStringLiteral("В детали номер 3 удалено 1 близких надсечек"));
    // The job writes the outline with the notch cut in as a stroke.
    std::vector<CICDeviceSegment> changed;
    // Comes after DrawContour, which has merged the two notches; the one left is the single notch
    // stroke counted below.
    contour.WriteToDevice(nullptr, &job, 0, changed, 0);
    int notches = 0;
    for (const auto& s : job.segments)
        notches += s.notch ? 1 : 0;
    EXPECT_EQ(notches, 1);
    // Only a lower limit, since the number of times the job begins a contour is not fixed here.
    EXPECT_GE(job.m_nContourBegins, 1);
}

TEST(DetalContourDraw, DeviceWalkOrder)
{
    const std::vector<std::pair<double, double>> pts = {{0, 0}, {0, 100}, {100, 150}, {200, 100}, {200, 0}};
    struct Case
    {
        const char* what;
        int start, end, reverse;
        std::vector<int> lines;
        bool backwards;
    };
    const Case cases[] = {
        {"no start", -1, -1, 0, {0, 1, 2, 3, 4}, false},
        {"start 2", 2, -1, 0, {2, 3, 4, 0, 1}, false},
        {"start 2 reversed", 2, -1, 1, {1, 0, 4, 3, 2}, true},
        {"start beyond the lines", 7, -1, 1, {0, 1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        CICDrawParams params = MakeDetalParams();
        CJobRecorder job;
        job.m_pParams = &params;
        CTestContour contour(pts, true);
        contour.SetStartLine(c.start);
        contour.SetEndLine(c.end);
        std::vector<CICDeviceSegment> changed;
        contour.WriteToDevice(nullptr, &job, 0, changed, c.reverse);
        ASSERT_EQ(job.segments.size(), c.lines.size()) << c.what;
        for (size_t k = 0; k < c.lines.size(); ++k) {
            const auto& a = pts[size_t(c.lines[k])];
            const auto& b = pts[(size_t(c.lines[k]) + 1) % pts.size()];
            // A line walked backwards must start at its end, so its two points change places.
            const auto& from = c.backwards ? b : a;
            const auto& to = c.backwards ? a : b;
            const auto& s = job.segments[k];
            EXPECT_NEAR(s.x1, from.first, 1e-6) << c.what << " " << k;
            EXPECT_NEAR(s.y1, from.second, 1e-6) << c.what << " " << k;
            EXPECT_NEAR(s.x2, to.first, 1e-6) << c.what << " " << k;
            EXPECT_NEAR(s.y2, to.second, 1e-6) << c.what << " " << k;
        }
    }
    // Start and end: forwards to the end line, a merge, then backwards.
    CICDrawParams params = MakeDetalParams();
    params.SetUniformCurveStep(true);
    CJobRecorder job;
    job.m_pParams = &params;
    CTestContour contour(pts, true);
    contour.SetStartLine(1);
    contour.SetEndLine(3);
    std::vector<CICDeviceSegment> changed;
    contour.WriteToDevice(nullptr, &job, 0, changed, 0);
    EXPECT_EQ(job.segments.size(), 5u);
    EXPECT_EQ(job.m_nMerges, 2);
    EXPECT_NEAR(job.segments[2].x1, 0, 1e-6);   // line 0 backwards: from (0,100)
    EXPECT_NEAR(job.segments[2].y1, 100, 1e-6);
}

// Degenerate contours go through the whole range of calls. A call may decline, but a value it does
// give must be finite, and the outline must keep within its limit.
TEST(DetalContour, BadInputStaysFinite)
{
    // Ten thousand points on a circle of radius 1000 are there to press on the limit for outline
    // points.
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i < 10000; ++i)
        circle.emplace_back(1000 * std::cos(i * 2 * M_PI / 10000), 1000 * std::sin(i * 2 * M_PI / 10000));
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> points;
        bool closed;
    };
    const Case cases[] = {
        {"zero-length lines", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {0, 10}}, true},
        {"repeated points", {{5, 5}, {5, 5}, {5, 5}}, true},
        {"one point, closed", {{5, 5}}, true},
        {"one point, open", {{5, 5}}, false},
        {"no points", {}, true},
        {"10000 points", circle, true},
    };
    CICLineStyleNamed style;
    style.SetLengths({100, 50});
    for (const Case& c : cases) {
        CTestContour contour(c.points, c.closed);
        // Notches are added even where the contour has no lines or only lines of length zero,
        // since their direction is what is hardest to find there. The oblique one has its
        // direction point on the notch itself.
        contour.AddNotch(5, 5);
        contour.AddObliqueNotch(5, 5, 5, 5);
        EXPECT_TRUE(Finite(contour.GetArea())) << c.what;
        EXPECT_TRUE(Finite(contour.GetLengthBetween(nullptr, nullptr))) << c.what;
        CICGeomPoint p;
        int line = 0;
        double param = 0;
        // The line count is asked first, so a contour without lines is not walked at all. The
        // point is looked at only when the call reports success.
        if (contour.GetLineCount() > 0 && contour.PointAtContourDistance(0, 0, 25, p, line, param)) {
            EXPECT_TRUE(Finite(p.x) && Finite(p.y)) << c.what;
        }
        CICGeomSegment s;
        if (contour.MakeNotchSegment(5, 5, 10, s, line, param)) {
            EXPECT_TRUE(Finite(s.x2) && Finite(s.y2)) << c.what;
        }
        contour.SetDashStyle(&style);
        contour.BuildDashPieces();
        int count = 0;
        QVector<QPoint> outline;
        contour.Approximate(count, outline);
        EXPECT_LE(count, CICDetalContour::MAX_OUTLINE_POINTS) << c.what;
        CICDrawParams params = MakeDetalParams();
        params.SetNotchInContour(true);
        params.m_cleave.m_bWideNotch = 1;
        params.m_cleave.m_dBaseWidth = 4;
        params.m_cleave.m_dEndWidth = 10;
        params.SetCloseNotchRemoval(true);
        CJobRecorder job;
        // Dashes were laid above, so the job is told to do without them.
        job.m_bNoDash = true;
        job.m_pParams = &params;
        contour.DrawContour(nullptr, &job);
        std::vector<CICDeviceSegment> changed;
        // The reversed walk is used here, and each segment the job receives is checked.
        contour.WriteToDevice(nullptr, &job, 0, changed, 1);
        for (const auto& seg : job.segments)
            EXPECT_TRUE(Finite(seg.x1) && Finite(seg.y1) && Finite(seg.x2) && Finite(seg.y2)) << c.what;
    }
}

TEST(DetalContourDraw, ObliqueNotchesAndOutlineMarks)
{
    struct Case
    {
        const char* what;
        bool inContour;
        bool fixed;
        double endX, endY;   // expected second point
    };
    // The direction point (60,40) lies about 14.14 away from the notch. Without a fixed length the
    // stroke ends there; with one it ends 10 away along the same diagonal, at about (57.07,
    // 42.93).
    const Case cases[] = {
        {"in the outline, to the direction point", true, false, 60, 40},
        {"in the outline, fixed length", true, true, 50 + 10 / std::sqrt(2.0), 50 - 10 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        CICDrawParams params = MakeDetalParams();
        params.SetSlantNotchInContour(c.inContour);
        params.m_cleave.m_bFixedSlantLength = c.fixed ? 1 : 0;
        params.SetKindSize(8, 10);
        CICRecordingDrawVector dv;
        dv.m_pParams = &params;
        CTestContour contour(Rectangle(100, 50, true), true);
        contour.AddObliqueNotch(50, 50, 60, 40);
        // About 0.28 away from the first notch. Its other direction point, x = 70, would show in
        // p2 if it had replaced the first.
        contour.AddObliqueNotch(50.2, 50.2, 70, 40);   // within 1 of the first: skipped
        contour.DrawContour(nullptr, &dv);
        ASSERT_EQ(contour.GetNotchRecords().size(), 1u) << c.what;
        const ICCleaveInfo& r = contour.GetNotchRecords()[0];
        EXPECT_EQ(r.oblique, 1);
        EXPECT_EQ(r.type, ICCleaveInfo::TYPE_STROKE);
        EXPECT_NEAR(r.p2.x, c.endX, 1e-6) << c.what;
        EXPECT_NEAR(r.p2.y, c.endY, 1e-6) << c.what;
    }
    // Drawn as a stroke when not cut into the outline.
    CICDrawParams params = MakeDetalParams();
    CICRecordingDrawVector dv;
    dv.m_pParams = &params;
    CTestContour contour(Rectangle(100, 50, true), true);
    contour.AddObliqueNotch(50, 50, 60, 40);
    contour.DrawContour(nullptr, &dv);
    // A notch gets a record only when it belongs to the outline. Here it is drawn instead, and it
    // is the first segment to go out.
    EXPECT_TRUE(contour.GetNotchRecords().empty());
    ASSERT_FALSE(dv.segments.empty());
    EXPECT_TRUE(dv.segments[0].notch);
    // A mark of style -4 is drawn and written with the border's pen.
    CTestContour outline({{0, 0}, {10, 0}, {10, 10}}, false);
    CICDetalKindMark mark;
    // Three open points make two lines, hence the two segments expected at the end.
    mark.SetStyle(CICDetalKindMark::STYLE_OUTLINE);
    outline.SetKind(&mark);
    CJobRecorder job;
    job.m_pParams = &params;
    outline.DrawContour(nullptr, &job);
    std::vector<CICDeviceSegment> changed;
    outline.WriteToDevice(nullptr, &job, 0, changed, 0);
    ASSERT_FALSE(job.pens.empty());
    // Kind 3 is the pen the border uses. The loop below makes sure that no pen of kind 5 was set
    // at any time, not just at the end.
    EXPECT_EQ(job.pens.back().kind, 3);
    for (const auto& pen : job.pens)
        EXPECT_NE(pen.kind, 5);
    EXPECT_EQ(job.segments.size(), 2u);
}

// Looks up a mark's style number in the application's table of line styles, first for a single
// contour and then through the piece that holds one.
TEST(DetalContour, MarkStylesFromTheSettings)
{
    CICParamsCommon params;
    params.m_standardLineStyles.m_styles.push_back(DashStyle(3, {100, 50}));
    // The test puts its own settings in force and keeps the earlier ones to restore at the end.
    CICParamsCommon* previous = SetAppParams(&params);
    struct Case
    {
        const char* what;
        int16_t style;
        int dashes;
    };
    // Style 3 lays dashes at 0, 150 and 300 on a line of 400, which makes three. Number 4 has no
    // record in the table, and -5 is a stretch line, so neither has dashes.
    const Case cases[] = {{"style 3", 3, 3}, {"no such style", 4, 0}, {"stretch line", -5, 0}};
    for (const Case& c : cases) {
        CTestContour contour({{0, 0}, {400, 0}}, false);
        CICDetalKindMark mark;
        mark.SetStyle(c.style);
        contour.SetKind(&mark);
        contour.ApplyMarkStyle();
        EXPECT_EQ(contour.GetDashPieceCount(), c.dashes) << c.what;
        // The piece applies the styles of all its contours.
        CICDetal piece;
        // A separate contour is made because the piece takes ownership of what it is given.
        piece.AddObject(std::make_unique<CTestContour>(std::vector<std::pair<double, double>>{{0, 0}, {400, 0}}, false));
        piece.GetObjectAt(0)->SetKind(&mark);
        piece.ApplyMarkStyles(nullptr);
        EXPECT_EQ(static_cast<CICDetalContour*>(piece.GetObjectAt(0))->GetDashPieceCount(), c.dashes) << c.what;
        CICGeomSegment segment;
        // Only a mark of style -5 yields the mark segment; for other styles the call returns 0.
        EXPECT_EQ(piece.GetMarkSegment(segment), c.style == -5 ? 1 : 0) << c.what;
    }
    // The settings are a local object, so the application must not go on pointing to them after
    // this test.
    SetAppParams(previous);
}

TEST(DetalContour, OutlinePolygon)
{
    CTestContour contour(Rectangle(1000, 500, true), true);
    int count = 0;
    QVector<QPoint> points;
    contour.Approximate(count, points);
    // Fatal, because fewer than four points could not describe the rectangle.
    ASSERT_GE(count, 4);
    EXPECT_LE(count, CICDetalContour::MAX_OUTLINE_POINTS);
    // The vector holds just the points counted, with no spare places at its end.
    EXPECT_EQ(points.size(), count);
    for (const QPoint& p : points) {
        // The points are whole numbers, so one unit beyond the rectangle is allowed for rounding.
        EXPECT_TRUE(p.x() >= -1 && p.x() <= 1001 && p.y() >= -1 && p.y() <= 501) << p.x() << "," << p.y();
    }
}

// Dashes and notch directions are laid once and drawn many times: a model
// contour moved, turned or mirrored after it got them, a copy of it, a
// changed style table and the blocking option all show at the next drawing.
TEST(DetalContour, DashesAndNotchDirectionsFollowTheChainAndTheTable)
{
    CBlockableParams params;
    // Kept apart from the table, which is replaced and emptied below, so that it can be given to
    // the contour directly at the end.
    const CICLineStyleNamed dashed = DashStyle(1, {100, 50});
    params.m_standardLineStyles.m_styles.push_back(dashed);
    CICParamsCommon* previous = SetAppParams(&params);
    CICDrawParams drawParams = MakeDetalParams();
    CICRecordingDrawVector dv;
    dv.m_pParams = &drawParams;
    // Slanted at 45 degrees and off the origin, so that mirroring changes both coordinates.
    const CICGeomSegment axis(0, -100, 1000, 900);
    struct Case
    {
        const char* what;
        std::function<void(CICDetalContourModel&)> change;
    };
    const Case cases[] = {
        {"moved", [](CICDetalContourModel& c) { c.Move(30, -700); }},
        {"turned", [](CICDetalContourModel& c) { c.Rotate(0.7, 10, 20); }},
        {"mirrored", [&axis](CICDetalContourModel& c) { c.Mirror(&axis); }},
    };
    for (const Case& c : cases) {
        // The chain is 400 + 300 = 700 long. Dashes begin at 0, 150, 300, 450 and 600, and the
        // third ends right at the corner, so none is split and there are five pieces.
        CTestContour source({{0, 0}, {400, 0}, {400, 300}}, false);
        source.AddNotch(200, 0);
        source.ApplyMarkStyle();
        CICDetalContourModel model;
        model.CopyFrom(&source);
        // Drawn once before the change, so that dashes and directions already exist and would lie
        // in the old place if the change did not carry them along.
        model.DrawContour(nullptr, &dv);
        ASSERT_EQ(model.GetDashPieceCount(), 5) << c.what;
        c.change(model);
        model.DrawContour(nullptr, &dv);
        // The count is checked beside the distance, because DashesOff also returns 0 when there
        // are no dashes.
        EXPECT_EQ(model.GetDashPieceCount(), 5) << c.what;
        EXPECT_LT(DashesOff(model), 0.01) << c.what;
        EXPECT_LT(NotchesOff(model), 0.01) << c.what;
        // A copy drawn where it lies.
        CICDetalContourModel copy;
        // The copy is moved on from its source before its first drawing, so dashes taken over at
        // the old place would be 500 off.
        copy.CopyFrom(&model);
        copy.Move(0, 500);
        copy.DrawContour(nullptr, &dv);
        EXPECT_LT(DashesOff(copy), 0.01) << c.what;
    }

    CTestContour mark({{0, 0}, {400, 0}}, false);
    mark.ApplyMarkStyle();
    // Draws first and measures afterwards, because a changed table takes effect at the next
    // drawing. Without dashes it returns 0, which the checks below read as "none".
    auto firstDash = [&mark, &dv] {
        mark.DrawContour(nullptr, &dv);
        if (mark.GetDashPieceCount() == 0)
            return 0.0;
        const CICGeomSplain* dash = mark.GetDashPiece(0);
        return dash->GetLength(dash->GetStartParam(), dash->GetEndParam());
    };
    EXPECT_NEAR(firstDash(), 100.0, 1e-6);
    // The table replaced, as the style dialog does.
    params.m_standardLineStyles.m_styles = {DashStyle(1, {200, 100})};
    EXPECT_NEAR(firstDash(), 200.0, 1e-6);
    params.m_nBlock = 1;
    // Blocking takes the dashes away but not the style: once the option is off again the next
    // drawing brings back the 200.
    EXPECT_EQ(firstDash(), 0.0);
    params.m_nBlock = 0;
    EXPECT_NEAR(firstDash(), 200.0, 1e-6);
    params.m_standardLineStyles.m_styles.clear();
    // With the table empty the contour's style finds no record any more, and the dashes laid
    // before must go as well.
    EXPECT_EQ(firstDash(), 0.0);
    // A style given by the caller stays whatever the table says.
    mark.SetDashStyle(&dashed);
    // The table is still empty here, so the 100 measured next can only come from the style handed
    // over.
    mark.BuildDashPieces();
    EXPECT_NEAR(firstDash(), 100.0, 1e-6);
    // Restored while the local settings still exist, so the application is not left with a pointer
    // to a destroyed object.
    SetAppParams(previous);
}
