// Dashes and thick outlines of stitch lines, and buttonhole marks run as
// algorithm rows on a pattern piece.

#include "operators/ophatch.h"
#include "operators/tests/rowtestkit.h"

#include "draft/detal.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace kv::test::opid;

using kv::ops::LineArray;
using kv::ops::PointArray;

struct Hatched
{
    LineArray lines;
    PointArray points;
    std::vector<int> first;
};

// Hatches the segments from (0,0) to (L,0) for each length.
Hatched Hatch(const std::vector<double>& lengths, int count, double minimum, double dash, double gap,
              const std::vector<double>* params = nullptr)
{
    LineArray lines;
    PointArray points;
    for (double L : lengths) {
        auto s = std::make_unique<CICGeomSegment>(0.0, 0.0, L, 0.0);
        s->RecalcLength();
        lines.push_back(std::move(s));
        if (params != nullptr && (*params)[2 * (lines.size() - 1)] > (*params)[2 * lines.size() - 1]) {
            points.emplace_back(L, 0.0);
            points.emplace_back(0.0, 0.0);
        } else {
            points.emplace_back(0.0, 0.0);
            points.emplace_back(L, 0.0);
        }
    }
    Hatched out;
    kv::ops::MakeHatchLines(lines, lengths, points, params, count, minimum, dash, gap, &out.first, &out.lines,
                            &out.points);
    return out;
}

// The dashes as x ranges, in the order made.
std::vector<std::pair<double, double>> Ranges(const Hatched& h)
{
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < h.lines.size(); ++i)
        out.emplace_back(h.points[2 * i].x, h.points[2 * i + 1].x);
    return out;
}

void ExpectRanges(const Hatched& h, const std::vector<std::pair<double, double>>& want)
{
    const auto got = Ranges(h);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << i;
        CICGeomPoint a, b;
        h.lines[i]->GetStartPoint(&a);
        h.lines[i]->GetEndPoint(&b);
        EXPECT_NEAR(std::fabs(b.x - a.x), std::fabs(want[i].second - want[i].first), 1e-6) << i;
    }
}

TEST(HatchLines, CountsAndLengthsFollowTheRules)
{
    // Automatic count: (230 + 20) / 50 = 5 dashes of 30 with gaps of 20.
    ExpectRanges(Hatch({230}, 0, 12, 30, 20), {{0, 30}, {50, 80}, {100, 130}, {150, 180}, {200, 230}});
    // Three dashes of 30 do not leave gaps of 13: dashes and gaps of L/5.
    ExpectRanges(Hatch({100}, 3, 12, 30, 0), {{0, 20}, {40, 60}, {80, 100}});
    // Four dashes and nothing else asked: all seven parts of L/7.
    const double s = 140.0 / 7.0;
    ExpectRanges(Hatch({140}, 4, 12, 0, 0), {{0, s}, {2 * s, 3 * s}, {4 * s, 5 * s}, {6 * s, 7 * s}});
    // Automatic count with both lengths below the minimum: two dashes of L/3.
    ExpectRanges(Hatch({90}, 0, 12, 5, 5), {{0, 30}, {60, 90}});
    // Wanted dash, gaps take the rest: 3 dashes of 20, gaps of 20.
    ExpectRanges(Hatch({100}, 3, 12, 20, 0), {{0, 20}, {40, 60}, {80, 100}});
    // Wanted gap, dashes take the rest.
    ExpectRanges(Hatch({100}, 2, 12, 0, 20), {{0, 40}, {60, 100}});
}

TEST(HatchLines, ShortLinesAndDirection)
{
    // Shorter than minimum + dash: one dash over the whole line; below the
    // minimum: none. The first index counts the dashes before each line.
    const Hatched h = Hatch({30, 10, 230}, 0, 12, 30, 20);
    ASSERT_EQ(h.lines.size(), 6u);
    EXPECT_EQ(h.first, (std::vector<int>{0, 1, 1}));
    EXPECT_NEAR(h.points[1].x, 30.0, 1e-6);
    // A start parameter above the end parameter lays the dashes backwards.
    const std::vector<double> params = {100.0, 0.0};
    ExpectRanges(Hatch({100}, 3, 12, 30, 0, &params), {{100, 80}, {60, 40}, {20, 0}});
}

TEST(HatchLines, NegativeCountKeepsThePreviousLinesChoice)
{
    // The first line has no choice to keep and gets no dashes.
    const Hatched h = Hatch({100, 100}, -2, 12, 30, 0);
    EXPECT_TRUE(h.lines.empty());
}

TEST(ThickLines, SegmentBecomesAClosedRectangle)
{
    LineArray lines;
    PointArray points{CICGeomPoint(0, 0), CICGeomPoint(100, 0), CICGeomPoint(0, 50), CICGeomPoint(100, 50)};
    lines.push_back(std::make_unique<CICGeomSegment>(0.0, 0.0, 100.0, 0.0));
    lines.push_back(std::make_unique<CICGeomSegment>(0.0, 50.0, 100.0, 50.0));
    for (auto& l : lines)
        static_cast<CICGeomSegment*>(l.get())->RecalcLength();
    kv::ops::MakeThickLines(&lines, &points, 10.0);
    ASSERT_EQ(lines.size(), 8u);
    ASSERT_EQ(points.size(), 16u);
    for (int g = 0; g < 2; ++g) {
        const double y = 50.0 * g;
        for (int j = 0; j < 4; ++j) {
            // The points of each line are its ends, and each line starts
            // where the one before it ends.
            CICGeomPoint a, b;
            lines[4 * g + j]->GetStartPoint(&a);
            lines[4 * g + j]->GetEndPoint(&b);
            EXPECT_NEAR(a.DistanceTo(points[8 * g + 2 * j]), 0.0, 1e-6);
            EXPECT_NEAR(b.DistanceTo(points[8 * g + 2 * j + 1]), 0.0, 1e-6);
            EXPECT_NEAR(points[8 * g + 2 * j + 1].DistanceTo(points[8 * g + (2 * j + 2) % 8]), 0.0, 1e-6);
        }
        // Sides 10 apart about the line, ends at 0 and 100.
        EXPECT_NEAR(std::fabs(points[8 * g].y - points[8 * g + 4].y), 10.0, 1e-6);
        EXPECT_NEAR(points[8 * g].y + points[8 * g + 4].y, 2 * y, 1e-6);
        EXPECT_NEAR(points[8 * g].x, 0.0, 1e-6);
        EXPECT_NEAR(points[8 * g + 1].x, 100.0, 1e-6);
        EXPECT_NEAR(points[8 * g + 4].x, 100.0, 1e-6);
    }
}

enum : int { BUTTONHOLES = 1173 };

class ButtonholeTest : public kv::test::RowTest
{
protected:
    // Runs a sheet, the base line s along the x axis and the limits A and
    // F, adds the piece D beside the rows, then runs these rows.
    QString Run(const kv::test::Rows& extra)
    {
        kv::test::Rows rows = {{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"}, {POINT, "F - 100 0"},
                               {POINT, "B - 1000 0"}, {SEGMENT, "s A B"}};
        const int base = int(rows.size());
        rows.insert(rows.end(), extra.begin(), extra.end());
        LoadRows(rows);
        try {
            m_run.RunToLine(base);
            CICDetalDraft piece;
            m_draft.AddDetal(&piece, QStringLiteral("D"));
            m_run.GoToLine(int(rows.size()), 0, 0);
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }
    const CICGeomPoint* Point(const QString& name)
    {
        CICDraftObject* object = m_draft.FindObject(name);
        return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
    }
    CICDetal& Piece() { return dynamic_cast<CICDetalDraft*>(m_draft.FindObject(QStringLiteral("D")))->GetDetal(); }
    int CountKind(const CICDetalKindObject& kind)
    {
        int n = 0;
        for (int i = 0; i < Piece().GetObjectCount(); ++i)
            if (kind.IsSameKind(Piece().GetObjectAt(i)->GetKind()))
                ++n;
        return n;
    }
};

TEST_F(ButtonholeTest, FiveCentresOverAHundredAreTwentyFiveApart)
{
    ASSERT_EQ(Run({{BUTTONHOLES, "D п s [+] 50 A [+] 0 F [+] 0 5"}}), QString());
    double y = 0.0;
    for (int i = 0; i < 5; ++i) {
        const CICGeomPoint* c = Point(QStringLiteral("Aп%1").arg(10 * i + 1));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_NEAR(c->x, 25.0 * i, 1e-6);
        EXPECT_NEAR(std::fabs(c->y), 50.0, 1e-6);
        if (i > 0) {
            EXPECT_NEAR(c->y, y, 1e-6) << "one side of the line";
        }
        y = c->y;
    }
    EXPECT_EQ(Point(QStringLiteral("Aп51")), nullptr);
    EXPECT_EQ(CountKind(CICDetalKindCross()), 5);
}

TEST_F(ButtonholeTest, SidesShiftsAndSingleButtonhole)
{
    // The other side, a shift past the start and one buttonhole at Q1.
    ASSERT_EQ(Run({{BUTTONHOLES, "D п s [+] 50 A [+] 0 F [+] 0 1"}, {BUTTONHOLES, "D к s [-] 50 A [-] 30 F [+] 0 1"}}),
              QString());
    const CICGeomPoint* plus = Point(QStringLiteral("Aп1"));
    const CICGeomPoint* minus = Point(QStringLiteral("Aк1"));
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(minus, nullptr);
    EXPECT_NEAR(plus->x, 0.0, 1e-6);
    EXPECT_NEAR(minus->x, -30.0, 1e-6);
    EXPECT_NEAR(plus->y, -minus->y, 1e-6);
}

TEST_F(ButtonholeTest, SlitsBarsWidthAndTilt)
{
    // Slit 20, bars 10, no tilt, width 6: two slits 6 apart along the line.
    ASSERT_EQ(Run({{BUTTONHOLES, "D п s [+] 50 A [+] 0 F [+] 0 2 20 10 0 6"}}), QString());
    for (int i = 0; i < 2; ++i) {
        const int N = 10 * i;
        const CICGeomPoint* a = Point(QStringLiteral("Aп%1").arg(N + 2));
        const CICGeomPoint* b = Point(QStringLiteral("Aп%1").arg(N + 3));
        const CICGeomPoint* a2 = Point(QStringLiteral("Aп%1").arg(N + 8));
        const CICGeomPoint* ap = Point(QStringLiteral("Aп%1").arg(N + 4));
        const CICGeomPoint* am = Point(QStringLiteral("Aп%1").arg(N + 5));
        ASSERT_TRUE(a && b && a2 && ap && am) << i;
        EXPECT_NEAR(a->DistanceTo(*b), 20.0, 1e-6);
        EXPECT_NEAR(a->x - a2->x, 6.0 * (a->x > a2->x ? 1 : -1), 1e-6);
        EXPECT_NEAR((a->x + a2->x) / 2, 100.0 * i, 1e-6);
        EXPECT_NEAR(ap->DistanceTo(*am), 10.0, 1e-6);
        EXPECT_NEAR((ap->x + am->x) / 2, 100.0 * i, 1e-6) << "bars stay on the axis";
        for (int line = 1; line <= 4; ++line)
            EXPECT_NE(m_draft.FindObject(QStringLiteral("sп%1").arg(N + line)), nullptr) << N + line;
    }
    EXPECT_EQ(CountKind(CICDetalKindMark()), 8);
    EXPECT_EQ(CountKind(CICDetalKindCross()), 0);

    // Turned by 90 the slit lies along the centre line.
    ASSERT_EQ(Run({{BUTTONHOLES, "D к s [+] 50 A [+] 0 F [+] 0 1 20 0 90"}}), QString());
    const CICGeomPoint* a = Point(QStringLiteral("Aк2"));
    const CICGeomPoint* b = Point(QStringLiteral("Aк3"));
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(std::fabs(a->x - b->x), 20.0, 1e-6);
    EXPECT_NEAR(a->y, b->y, 1e-6);
}

TEST_F(ButtonholeTest, WithoutASheetTheRowIsRefusedByItsPiece)
{
    // Typed as the first row of an algorithm, twice: with no sheet there is
    // no piece either, and the row is refused by its name, adding nothing.
    for (int time = 0; time < 2; ++time) {
        const QString error = RunRows({{BUTTONHOLES, "D п s [+] 50 A [+] 0 F [+] 0 5"}});
        EXPECT_TRUE(Starts(error, 5004)) << time << " " << error.toStdString();
        EXPECT_EQ(Point(QStringLiteral("Aп1")), nullptr);
    }
}

TEST_F(ButtonholeTest, NoCountCreatesNothingAndPreviewAddsNothing)
{
    ASSERT_EQ(Run({}), QString());
    const int before = m_draft.GetNumRecords();
    ASSERT_EQ(Run({{BUTTONHOLES, "D п s [+] 50 A [+] 0 F [+] 0 0"}}), QString());
    EXPECT_EQ(m_draft.GetNumRecords(), before);
    EXPECT_EQ(Piece().GetObjectCount(), 0);
    // A preview draws the slits and bars and adds nothing (centre marks need
    // a view to size them).
    CICPreviewList list;
    CICOperatorDefinition* definition = m_interp.FindOperatorDefinition(BUTTONHOLES);
    ASSERT_NE(definition, nullptr);
    const CICOperatorBody* body = kv::FindOperatorBody(BUTTONHOLES);
    ASSERT_TRUE(body != nullptr && body->build);
    const std::pair<const char*, bool> rows[] = {{"D п s [+] 50 A [+] 0 F [+] 0 5 20 10", true},
                                                 {"D п s [+] 50 A [+] 0 F [+] 0 3", false}};
    for (const auto& [text, shows] : rows) {
        list.clear();
        try {
            m_interp.ExecuteOperatorLine(definition, QString::fromUtf8(text), 0);
            body->build(m_interp, &list);
        } catch (const CICException& e) {
            ADD_FAILURE() << text << ": " << e.GetErrorMessage().toStdString();
        }
        EXPECT_EQ(!list.empty(), shows) << text;
        EXPECT_EQ(m_draft.GetNumRecords(), before) << text;
    }
}

} // namespace

namespace {

enum : int { STITCH = 1178 };

// A sheet 2000 × 2000, the shape line s from A (0,0) up to C (0,300), the
// border end F (1200,0) and the piece Р, a rectangle from x −100 to 1000
// and y 50 to 250.
class StitchTest : public kv::test::RowTest
{
protected:
    QString Run(const char* stitch, const kv::test::Rows& before = {})
    {
        kv::test::Rows rows = {{SHEET, "Л 2000 2000"},       {POINT, "A - 0 0"},        {POINT, "C - 0 300"},
                               {POINT, "F - 1200 0"},        {POINT, "G - 1200 300"},   {SEGMENT, "s A C"},
                               {POINT, "K1 - -100 50"},      {POINT, "K2 - 1000 50"},   {POINT, "K3 - 1000 250"},
                               {POINT, "K4 - -100 250"},     {SEGMENT, "k12 K1 K2"},    {SEGMENT, "k23 K2 K3"},
                               {SEGMENT, "k34 K3 K4"},       {SEGMENT, "k41 K4 K1"},
                               {PIECE, "Р K1 k12 K2 k23 K3 k34 K4 k41"}};
        rows.insert(rows.end(), before.begin(), before.end());
        rows.push_back({STITCH, QString::fromUtf8(stitch)});
        return RunRows(rows);
    }
    // The x and the y range of each vertical stitch line sт10, sт20, ...
    // that was added (a line equal to the shape line is not).
    std::vector<std::array<double, 3>> Verticals(const char* prefix = "sт")
    {
        std::vector<std::array<double, 3>> out;
        for (int number = 10; number <= 400; number += 10) {
            const auto* line = Geom<CICGeomLine>(QStringLiteral("%1%2").arg(QString::fromUtf8(prefix)).arg(number).toUtf8().constData());
            if (line == nullptr)
                continue;
            CICGeomPoint a, b;
            line->GetStartPoint(&a);
            line->GetEndPoint(&b);
            EXPECT_NEAR(a.x, b.x, 1e-6) << number;
            out.push_back({a.x, std::min(a.y, b.y), std::max(a.y, b.y)});
        }
        return out;
    }
    std::vector<double> Xs(const char* prefix = "sт")
    {
        std::vector<double> xs;
        for (const auto& v : Verticals(prefix))
            xs.push_back(std::round(v[0] * 1000.0) / 1000.0);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    CICDetal& Piece() { return dynamic_cast<CICDetalDraft*>(Find("Р"))->GetDetal(); }
    int Marks()
    {
        int n = 0;
        for (int i = 0; i < Piece().GetObjectCount(); ++i)
            n += CICDetalKindMark().IsSameKind(Piece().GetObjectAt(i)->GetKind()) ? 1 : 0;
        return n;
    }
    int Notches()
    {
        auto* border = dynamic_cast<CICDetalContourDraft*>(Piece().GetBorder());
        return border != nullptr ? border->GetObliqueNotchCount() : -1;
    }
};

TEST_F(StitchTest, CountsAndStepsAlongTheBorders)
{
    // Counts 5 and 3 on two borders: three lines joining the first three
    // positions of each; the first one is the shape line itself.
    ASSERT_EQ(Run("т s A - F -5 C - G -3"), QString());
    EXPECT_EQ(Find("sт10"), nullptr) << "the shape line is reused";
    ExpectLine("sт20", 300, 0, 600, 300);
    ExpectLine("sт30", 600, 0, 1200, 300);
    EXPECT_EQ(Find("sт40"), nullptr);
    EXPECT_EQ(Find("Aт11"), nullptr) << "A and C are reused";
    ExpectPoint("Aт21", 300, 0);
    ExpectPoint("Aт31", 600, 0);
    EXPECT_EQ(Find("Aт32"), nullptr) << "the last end is G, counted to";

    // A step typed as −10 is a count: ten copies from A to F; without a
    // count along the second border each copy is cut by both borders.
    ASSERT_EQ(Run("т s A - F -10 C - 100 0"), QString());
    std::vector<double> want;
    for (int k = 1; k < 10; ++k)
        want.push_back(1200.0 * k / 9);
    const auto lines = Verticals();
    ASSERT_EQ(lines.size(), 9u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i][0], want[i], 1e-6) << i;
        EXPECT_NEAR(lines[i][2] - lines[i][1], 300.0, 1e-6) << i;
    }
    // A count on one border and a step on the other give no lines.
    ASSERT_EQ(Run("т s A - F -5 C - G 3"), QString());
    EXPECT_TRUE(Verticals().empty());
    EXPECT_EQ(Find("Aт21"), nullptr);
}

TEST_F(StitchTest, ArcShapeGivesFittedSplines)
{
    ASSERT_EQ(Run("т d A - F -3 C - G -3", {{POINT, "M - 60 150"}, {1061, "d A M C"}}), QString());
    for (int k = 0; k < 3; ++k) {
        const auto* spline = Geom<CICGeomSplain>(QStringLiteral("dт%1").arg(10 * (k + 1)).toUtf8().constData());
        ASSERT_NE(spline, nullptr) << k;
        CICGeomPoint a, b;
        spline->GetStartPoint(&a);
        spline->GetEndPoint(&b);
        EXPECT_NEAR(std::min(a.y, b.y), 0.0, 1e-6) << k;
        EXPECT_NEAR(std::max(a.y, b.y), 300.0, 1e-6) << k;
        EXPECT_NEAR(a.x, 600.0 * k, 1e-6) << k;
        EXPECT_NEAR(b.x, 600.0 * k, 1e-6) << k;
        // The bow of the arc goes with it.
        double x = 0.0, y = 0.0;
        spline->GetPointAt((spline->GetStartParam() + spline->GetEndParam()) / 2, &x, &y);
        EXPECT_GT(x, 600.0 * k + 30.0) << k;
    }
}

TEST_F(StitchTest, BorderToTheSheetEdgesLaysWholeStepsFromTheBase)
{
    // The sheet has grown to take the piece: x −100 … 2000. From x 550
    // whole steps of 300 reach to 1750 on one side and −50 on the other.
    ASSERT_EQ(Run("т s2 P - - 300 Q - 100 0", {{POINT, "P - 550 100"}, {POINT, "Q - 550 400"}, {SEGMENT, "s2 P Q"}}),
              QString());
    EXPECT_EQ(Xs("s2т"), (std::vector<double>{-50, 250, 550, 850, 1150, 1450, 1750}));
}

TEST_F(StitchTest, BorderErrors)
{
    // P off the given border, a point end off it, a shift below the near
    // distance; a shift of exactly the near distance is taken.
    const std::pair<const char*, unsigned> cases[] = {
        {"т s C k12 F 300 C - G 0", 5201},
        {"т s K1 k12 G 300 C - G 0", 5201},
        {"т s A - 11 300 C - G 0", 17056},
        {"т s A - F 300 C - -11.9 0", 17057},
    };
    for (const auto& [row, id] : cases)
        EXPECT_TRUE(Starts(Run(row), id)) << row << ": " << Run(row).toStdString();
    EXPECT_EQ(Run("т s A - -12 -2 C - 100 0"), QString());
    const auto lines = Verticals();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(std::fabs(lines[0][0]), 12.0, 1e-6);
}

TEST_F(StitchTest, ClippedToThePieceWithNotches)
{
    // Five positions 0 … 1200; the one at 1200 lies outside the piece.
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 30 2"), QString());
    const auto lines = Verticals();
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i][0], 300.0 * double(i), 1e-6);
        EXPECT_NEAR(lines[i][1], 50.0, 1e-6);
        EXPECT_NEAR(lines[i][2], 250.0, 1e-6);
    }
    // Both ends lie on the outline: a notch of 30 into the piece at each,
    // based on the line's own end points.
    ExpectPoint("Aт13", 0, 80);
    ExpectPoint("Aт14", 0, 220);
    EXPECT_EQ(Notches(), 8);
    EXPECT_EQ(Marks(), 4);

    // A notch length not above the near distance makes none; type 1 draws
    // the lines but marks nothing on the piece; type 0 creates nothing but
    // the notch points.
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 12 1"), QString());
    EXPECT_EQ(Notches(), 0);
    EXPECT_EQ(Marks(), 0);
    EXPECT_EQ(Verticals().size(), 4u);
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 30 0"), QString());
    EXPECT_TRUE(Verticals().empty());
    EXPECT_EQ(Notches(), 8);
    ExpectPoint("Aт11", 0, 50);
    ExpectPoint("Aт13", 0, 80);
}

TEST_F(StitchTest, OffsetsDashesAndThickness)
{
    // Offsets of 20 and 30 leave y 70 … 220; the moved ends are numbered 5
    // and 6; an offset over the length less a millimetre drops the line.
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 0 2 0 20 30"), QString());
    const auto lines = Verticals();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0][1], 70.0, 1e-6);
    EXPECT_NEAR(lines[0][2], 220.0, 1e-6);
    EXPECT_NE(Find("Aт15"), nullptr);
    EXPECT_NE(Find("Aт16"), nullptr);
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 0 2 0 190 0"), QString());
    EXPECT_EQ(Verticals().size(), 4u) << "length 200 less 10 is still kept";
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 0 2 0 190.1 0"), QString());
    EXPECT_TRUE(Verticals().empty());

    // Count 4 without lengths: four dashes of 200 / 7 on each line.
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 0 2 0 0 0 4"), QString());
    const auto dashes = Verticals();
    ASSERT_EQ(dashes.size(), 16u);
    EXPECT_NEAR(dashes[0][2] - dashes[0][1], 200.0 / 7, 1e-6);
    EXPECT_EQ(Marks(), 16);

    // A dash or gap below the near distance is refused with the near text.
    const QString dash = Run("т s A - F 300 C - 100 0 Р 0 2 0 0 0 1 5");
    EXPECT_TRUE(Starts(dash, 17067)) << dash.toStdString();
    EXPECT_TRUE(dash.contains(QStringLiteral("0.12 см"))) << dash.toStdString();
    EXPECT_TRUE(Starts(Run("т s A - F 300 C - 100 0 Р 0 2 0 0 0 1 30 -1"), 17068));

    // Thickness 9.0 keeps the lines; 9.1 makes four-line outlines.
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 0 2 0 0 0 1 0 0 9"), QString());
    EXPECT_NE(Find("sт10"), nullptr);
    EXPECT_EQ(Find("sт15"), nullptr);
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 0 2 0 0 0 1 0 0 9.1"), QString());
    EXPECT_EQ(Find("sт10"), nullptr);
    for (const char* name : {"sт15", "sт18", "sт45", "sт48", "Aт15", "Aт48"})
        EXPECT_NE(Find(name), nullptr) << name;
    EXPECT_EQ(Marks(), 4);
}

TEST_F(StitchTest, PreviewAddsNothing)
{
    ASSERT_EQ(Run("т s A - F -5 C - G -3"), QString());
    CICOperatorDefinition* definition = m_interp.FindOperatorDefinition(STITCH);
    const CICOperatorBody* body = kv::FindOperatorBody(STITCH);
    ASSERT_TRUE(definition != nullptr && body != nullptr && body->build);
    for (const char* row : {"т s A - F -5 C - G -3", "т s A - F 300 C - 100 0 Р 30", "т s A - F 300 C - 100 0 Р 30 2 0 0 0 4",
                            "т s A - F 300 C - 100 0 Р 30 2 0 0 0 1 0 0 10"}) {
        CICPreviewList list;
        RunRows({{SHEET, "Л 2000 2000"}});
        ASSERT_EQ(Run("т s A - F 0 C - G 0"), QString());
        const int before = m_draft.GetNumRecords();
        try {
            m_interp.ExecuteOperatorLine(definition, QString::fromUtf8(row), 0);
            body->build(m_interp, &list);
        } catch (const CICException& e) {
            ADD_FAILURE() << row << ": " << e.GetErrorMessage().toStdString();
        }
        EXPECT_FALSE(list.empty()) << row;
        EXPECT_EQ(m_draft.GetNumRecords(), before) << row;
    }
}

} // namespace

namespace {

// A bowed shape whose arc runs through the angle 0, drawn either way: every
// clipped line gets both notches, each pointing into the piece.
TEST_F(StitchTest, NotchesOfAnArcShapeThroughAngleZeroPointInward)
{
    for (const char* arc : {"d A M C", "d C M A"}) {
        ASSERT_EQ(Run("т d A - F 300 C - 100 0 Р 30 2", {{POINT, "M - 60 150"}, {1061, arc}}), QString()) << arc;
        EXPECT_EQ(Notches(), 8) << arc;
        for (int l = 1; l <= 4; ++l) {
            for (int k = 0; k < 2; ++k) {
                const QString base = QStringLiteral("Aт%1").arg(10 * l + k + 1);
                const QString inner = QStringLiteral("Aт%1").arg(10 * l + k + 3);
                const auto* b = Geom<CICGeomPoint>(base.toUtf8().constData());
                const auto* p = Geom<CICGeomPoint>(inner.toUtf8().constData());
                ASSERT_NE(b, nullptr) << arc << " " << base.toStdString();
                ASSERT_NE(p, nullptr) << arc << " " << inner.toStdString();
                EXPECT_NEAR(b->y, k == 0 ? 50.0 : 250.0, 1e-3) << arc << " " << base.toStdString();
                EXPECT_GT(p->y, 60.0) << arc << " " << inner.toStdString();
                EXPECT_LT(p->y, 240.0) << arc << " " << inner.toStdString();
            }
        }
    }
}

TEST_F(StitchTest, OneCountZeroCountAndSmallOffsets)
{
    // Clipped to the piece so the first line is made, not reused: −1 lays
    // one line at A, 0 none.
    ASSERT_EQ(Run("т s A - F -1 C - 100 0 Р 0 2"), QString());
    EXPECT_EQ(Xs(), (std::vector<double>{0}));
    ASSERT_EQ(Run("т s A - F 0 C - 100 0 Р 0 2"), QString());
    EXPECT_TRUE(Verticals().empty());
    // Offsets below the near distance are not applied: the ends keep the
    // numbers 1 and 2.
    ASSERT_EQ(Run("т s A - F 300 C - 100 0 Р 0 2 0 5 5"), QString());
    ExpectPoint("Aт11", 0, 50);
    ExpectPoint("Aт12", 0, 250);
    EXPECT_EQ(Find("Aт15"), nullptr);
    // A failed row adds nothing, the second time too.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(Starts(Run("т s A - F 300 C - 100 0 Р 0 2 0 0 0 1 5"), 17067)) << pass;
        EXPECT_EQ(Find("sт10"), nullptr) << pass;
        EXPECT_EQ(Marks(), 0) << pass;
    }
}

} // namespace
