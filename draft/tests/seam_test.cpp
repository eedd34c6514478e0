#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draft/seam.h"
#include "draftrecordsfixture.h"

#include "geometry/exception.h"
#include "geometry/geomarch.h"

#include <cmath>
#include <gtest/gtest.h>
#include "geometry/planarmath.h"

namespace {


class SeamTest : public CDraftRecordsFixture
{
protected:
    // The operator's way: the start point, then the same point again, so
    // the width runs all the way round.
    void Uniform(CICSeam& seam, CICDetalContourDraft& c, double w)
    {
        seam.SetDraft(d);
        seam.SetNameTemplate(QStringLiteral("s"));
        seam.SetContour(&c);
        seam.SetLineCount(c.GetPointRecordCount());
        seam.SetLineAllowance(0, 0, 0, 0, 0, 1, 1);
        seam.SetLineAllowance(0, w, w, 0, 0, 1, 0);
    }
    static double Dist(const CICGeomPoint& a, const CICGeomPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(SeamTest, WidthsSpreadByLengthOverTheStretch)
{
    CICDetalContourDraft c;
    Chain(c, {{0, 0}, {0, 100}, {0, 200}, {0, 400}}, false);
    CICSeam seam;
    seam.SetDraft(&draft);
    EXPECT_EQ(seam.SetContour(&c), 0);
    seam.SetLineCount(4);
    seam.SetLineAllowance(0, 0, 0, 0, 0, 1, 1);
    seam.SetLineAllowance(3, 10, 20, 0, 0, 1, 0);
    const double expected[3][2] = {{10, 12.5}, {12.5, 15}, {15, 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(seam.GetInfo(i).m_dWidthStart, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(seam.GetInfo(i).m_dWidthEnd, expected[i][1], 1e-9) << i;
        EXPECT_EQ(seam.GetInfo(i).m_nCornerType, 1);
    }
    EXPECT_THROW(seam.GetInfo(4), CInvalidArgException);
}

TEST_F(SeamTest, EqualWidthsCoverTheStretchOrTheWholeRound)
{
    CICDetalContourDraft c;
    Chain(c, {{0, 0}, {0, 100}, {50, 150}, {100, 100}, {100, 0}, {50, -50}}, true);
    CICSeam seam;
    seam.SetDraft(&draft);
    EXPECT_EQ(seam.SetContour(&c), 1);
    seam.SetLineCount(6);
    for (int i = 0; i < 6; ++i)
        seam.GetInfo(i).m_dWidthStart = seam.GetInfo(i).m_dWidthEnd = 7;
    seam.SetLineAllowance(0, 10, 10, 0, 0, 1, 1);
    seam.SetLineAllowance(3, 10, 10, 0, 0, 1, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(seam.GetInfo(i).m_dWidthEnd, i == 0 || i >= 3 ? (i == 0 ? 10 : 7) : 10) << i;

    CICSeam round;
    round.SetDraft(&draft);
    round.SetContour(&c);
    round.SetLineCount(6);
    round.SetLineAllowance(2, 0, 0, 0, 0, 1, 1);
    round.SetLineAllowance(2, 4, 4, 0, 0, 1, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(round.GetInfo(i).m_dWidthStart, 4) << i;
}

TEST_F(SeamTest, OffsetsAreExtendedByTenTimesTheWidestNeighbour)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    CICSeam seam;
    Uniform(seam, c, 1);
    seam.PrepareLines();
    EXPECT_NEAR(seam.GetInfo(1).m_lines[0]->GetLength(seam.GetInfo(1).m_lines[0]->GetStartParam(),
                                                      seam.GetInfo(1).m_lines[0]->GetEndParam()),
                100 + 2 * 20, 1e-6);

    CICSeam wide;
    Uniform(wide, c, 5);
    wide.GetInfo(2).m_dWidthStart = 30;
    wide.PrepareLines();
    const CICGeomLine* line = wide.GetInfo(1).m_lines[0].get();
    EXPECT_NEAR(line->GetLength(line->GetStartParam(), line->GetEndParam()), 100 + 2 * 300, 1e-6);
    // The allowance lies outside the clockwise square.
    CICGeomPoint a;
    wide.GetInfo(0).m_lines[0]->GetStartPoint(&a);
    EXPECT_NEAR(a.x, -5, 1e-9);
}

TEST_F(SeamTest, NearlyParallelLinesMeetByProjectionsAboveFiveDegreesByCrossing)
{
    for (double degrees : {4.0, 6.0}) {
        CICDraft local;
        Fresh(local);
        const double a = degrees * kGeomPi / 180;
        CICDetalContourDraft c;
        Chain(c, {{0, 0}, {100, 0}, {100 + 100 * std::cos(a), 100 * std::sin(a)}}, false);
        CICSeam seam;
        Uniform(seam, c, 10);
        seam.Build();
        ASSERT_EQ(seam.GetInfo(1).m_corners.size(), 1u) << degrees;
        const double dist = Dist(*seam.GetInfo(1).m_corners[0], CICGeomPoint(100, 0));
        const double expected = degrees < 5 ? 10 * std::cos(a / 2) : 10 / std::cos(a / 2);
        EXPECT_NEAR(dist, expected, 1e-6) << degrees;
        // Open ends: the perpendicular projections.
        EXPECT_NEAR(seam.GetInfo(0).m_corners[0]->x, 0, 1e-9);
        EXPECT_NEAR(std::fabs(seam.GetInfo(0).m_corners[0]->y), 10, 1e-9);
        d = &draft;
    }
}

TEST_F(SeamTest, SquareCornerKeepsTwoPointsOrMergesThemBelowOneAndAHalfNearDistances)
{
    for (double w : {15.0, 10.0}) {
        CICDraft local;
        Fresh(local);
        CICDetalContourDraft c;
        Chain(c, Square(), true);
        CICSeam seam;
        Uniform(seam, c, w);
        seam.GetInfo(1).m_nCornerType = 12;
        seam.Build();
        const CICSeamInfo& info = seam.GetInfo(1);
        if (w == 15.0) {
            ASSERT_EQ(info.m_corners.size(), 2u);
            EXPECT_NEAR(Dist(*info.m_corners[0], *info.m_corners[1]), 21.2132, 1e-4);
            ASSERT_EQ(info.m_lines.size(), 2u);
            EXPECT_TRUE(info.m_lines[0]->IsKindOf(KV_RUNTIME_CLASS(CICGeomSegment)));
            // The names: a second line of the same line object and a second
            // corner point of the same point take the suffix "1".
            EXPECT_NE(local.FindObject(QStringLiteral("LP1s")), nullptr);
            EXPECT_NE(local.FindObject(QStringLiteral("LP1s1")), nullptr);
            EXPECT_NE(local.FindObject(QStringLiteral("P1s1")), nullptr);
            EXPECT_EQ(seam.GetResultPoints().size(), 5u);
            EXPECT_EQ(seam.GetResultLines().size(), 5u);
        } else {
            ASSERT_EQ(info.m_corners.size(), 1u);
            EXPECT_NEAR(info.m_corners[0]->x, -5, 1e-9);
            EXPECT_NEAR(info.m_corners[0]->y, 105, 1e-9);
        }
        d = &draft;
    }
}

// A side without length (a point given twice, a closing side back to the
// start, a zero-length line in an open chain) is left out: its neighbours
// meet at the full width.
TEST_F(SeamTest, ZeroLengthSidesAreLeftOut)
{
    using Points = std::vector<std::pair<double, double>>;
    const struct
    {
        Points contour;
        bool closed;
        Points corners;
    } cases[] = {
        {{{0, 0}, {0, 100}, {0, 100}, {100, 100}, {100, 0}}, true, {{-10, -10}, {-10, 110}, {110, 110}, {110, -10}}},
        {{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, true, {{-10, -10}, {-10, 110}, {110, 110}, {110, -10}}},
        {{{0, 0}, {0, 100}, {0, 100}, {100, 100}}, false, {{-10, 0}, {-10, 110}, {100, 110}}},
    };
    for (const auto& c : cases) {
        CICDraft local;
        Fresh(local);
        CICDetalContourDraft contour;
        Chain(contour, c.contour, c.closed);
        CICSeam seam;
        Uniform(seam, contour, 10);
        seam.Build();
        Points corners;
        for (BYTE* record : seam.GetResultPoints()) {
            const auto* p = static_cast<const CICGeomPoint*>(local.GetObjectOf(record)->GetGeom());
            corners.emplace_back(std::round(p->x * 1e6) / 1e6, std::round(p->y * 1e6) / 1e6);
        }
        EXPECT_EQ(corners, c.corners) << c.contour.size() << (c.closed ? " closed" : " open");
        EXPECT_EQ(seam.GetResultLines().size(), c.closed ? c.corners.size() : c.corners.size() - 1);
        d = &draft;
    }
}

TEST_F(SeamTest, ResultFillsAClosedContourAndNewPointsHangOnTheirContourPoint)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    CICSeam seam;
    Uniform(seam, c, 10);
    seam.Build();
    ASSERT_EQ(seam.GetResultPoints().size(), 4u);
    CICDraftObject* p1 = draft.FindObject(QStringLiteral("P1s"));
    ASSERT_NE(p1, nullptr);
    const auto* g = static_cast<const CICGeomPoint*>(p1->GetGeom());
    EXPECT_NEAR(g->x, -10, 1e-9);
    EXPECT_NEAR(g->y, 110, 1e-9);
    CICDetalContourDraft out;
    out.SetDraft(&draft);
    CICDetalKindBorder k;
    out.SetKind(&k);
    seam.FillContour(&out);
    EXPECT_EQ(out.GetLineCount(), 4);
    EXPECT_EQ(out.GetPointRecordCount(), 4);
    EXPECT_NEAR(out.GetTotalLength(), 4 * 120, 1e-6);
}

TEST_F(SeamTest, PreviewShowsTheResultAndAddsNoRecord)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    const int rows = draft.GetNumRecords();
    CICDraftObjectArray shown;
    CICSeam seam;
    Uniform(seam, c, 10);
    seam.SetPreview(&shown, draft.GetRecordPtr(rows - 1));
    seam.Build();
    EXPECT_EQ(draft.GetNumRecords(), rows);
    EXPECT_EQ(shown.size(), 8u);
    EXPECT_TRUE(seam.GetResultPoints().empty());
}

TEST_F(SeamTest, CornerFollowingAPieceWithoutSeamLineNamesPointAndPiece)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    BYTE* joinedPoint = Point(QStringLiteral("J"), 300, 300);
    CICDetalDraft piece;
    draft.AddDetal(&piece, QStringLiteral("D2"));
    auto* joined = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("D2")));
    ASSERT_NE(joined, nullptr);
    CICDraftObject* j = draft.GetObjectOf(joinedPoint);
    for (int type : {25, 26, 27, 28}) {
        CICSeam seam;
        Uniform(seam, c, 10);
        seam.SetLineAllowance(1, 10, 10, 0, 0, type, 1, joined, j, j);
        const int rows = draft.GetNumRecords();
        try {
            seam.Build();
            ADD_FAILURE() << type;
        } catch (const CICException& e) {
            EXPECT_EQ(e.GetResourceId(), IDS_SEAM_NOT_ON_CONTOUR);
            EXPECT_TRUE(e.GetText().contains(QStringLiteral("\"J\""))) << e.GetText().toStdString();
            EXPECT_TRUE(e.GetText().contains(QStringLiteral("\"D2\""))) << e.GetText().toStdString();
        }
        EXPECT_EQ(draft.GetNumRecords(), rows);
    }
}

// Every corner type at point 1 of the square (allowance 15, corner sizes
// p1 and 5): the number of corner points made there, or the message id.
// Points closer than 18 merge into one; the normals of 21 and 22 run
// parallel to one allowance line at a right angle.
TEST_F(SeamTest, EveryCornerTypeFormsItsCorner)
{
    struct Case {
        int type;
        double p1;
        int points;
        unsigned error;
    };
    const Case cases[] = {
        {0, 5, 1, 0},   {1, 5, 1, 0},   {2, 5, 1, 0},   {3, 5, 1, 0},   {4, 5, 2, 0},   {5, 5, 2, 0},
        {6, 5, 1, 0},   {7, 5, 1, 0},   {8, 5, 1, 0},   {8, 30, 2, 0},  {9, 5, 2, 0},   {10, 5, 1, 0},
        {11, 5, 1, 0},  {12, 5, 2, 0},  {13, 5, 2, 0},  {14, 5, 2, 0},  {15, -5, 3, 0}, {15, 5, 0, IDS_SEAM_CORNER},
        {16, 5, 2, 0},  {17, 5, 1, 0},  {18, 5, 1, 0},  {19, 5, 2, 0},  {20, 5, 2, 0},  {21, 5, 0, IDS_SEAM_CORNER},
        {22, 5, 0, IDS_SEAM_CORNER},    {23, 5, 1, 0},  {24, 5, 1, 0},  {29, 5, 2, 0},  {30, 5, 2, 0},
        {31, 5, 2, 0},  {32, 5, 1, 0},  {33, 5, 1, 0},
    };
    for (const Case& k : cases) {
        CICDraft local;
        Fresh(local);
        CICDetalContourDraft c;
        Chain(c, Square(), true);
        BYTE* dir = Point(QStringLiteral("D"), -50, 150);
        const int rows = local.GetNumRecords();
        CICSeam seam;
        Uniform(seam, c, 15);
        seam.SetLineAllowance(1, 15, 15, k.p1, 5, k.type, 1, nullptr, local.GetObjectOf(dir), nullptr);
        const unsigned id = IdOf([&] { seam.Build(); });
        EXPECT_EQ(id, k.error) << k.type;
        if (id == 0) {
            EXPECT_EQ(int(seam.GetInfo(1).m_corners.size()), k.points) << k.type;
            EXPECT_EQ(seam.GetResultPoints().size(), seam.GetResultLines().size()) << k.type;
        } else {
            EXPECT_EQ(local.GetNumRecords(), rows) << k.type;
        }
        d = &draft;
    }
}

// Types 21 and 22 on an obtuse corner, the fold-under sizes, the bisector
// cut and the direction cut, by position.
TEST_F(SeamTest, CornerFormsPlaceTheirPoints)
{
    struct Case {
        int type;
        double x1, y1, x2, y2;  // pt1, pt2 (pt1 only when merged)
    };
    // Point 1 of the square is (0, 100); L1 is x = -15, L2 is y = 115.
    const Case square[] = {
        {12, -15, 100, 0, 115},
        {9, -15, 100, 0, 115},
        {32, -15, 115, -15, 115},
    };
    for (const Case& k : square) {
        CICDraft local;
        Fresh(local);
        CICDetalContourDraft c;
        Chain(c, Square(), true);
        BYTE* dir = Point(QStringLiteral("D"), -50, 150);
        CICSeam seam;
        Uniform(seam, c, 15);
        seam.SetLineAllowance(1, 15, 15, 5, 5, k.type, 1, nullptr, local.GetObjectOf(dir), nullptr);
        seam.Build();
        const auto& corners = seam.GetInfo(1).m_corners;
        ASSERT_GE(corners.size(), 1u) << k.type;
        EXPECT_NEAR(corners[0]->x, k.x1, 1e-6) << k.type;
        EXPECT_NEAR(corners[0]->y, k.y1, 1e-6) << k.type;
        if (corners.size() > 1) {
            EXPECT_NEAR(corners[1]->x, k.x2, 1e-6) << k.type;
            EXPECT_NEAR(corners[1]->y, k.y2, 1e-6) << k.type;
        }
        d = &draft;
    }
    // 16: the cut lies 40 beyond P along the outer bisector, square to it.
    CICDraft local;
    Fresh(local);
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    CICSeam seam;
    Uniform(seam, c, 15);
    seam.SetLineAllowance(1, 15, 15, 40, 0, 16, 1);
    seam.Build();
    const auto& corners = seam.GetInfo(1).m_corners;
    ASSERT_EQ(corners.size(), 2u);
    const double h = 40 * std::sqrt(2.0);
    for (const auto& p : corners)
        EXPECT_NEAR(-p->x + (p->y - 100), h, 1e-6);
    // The same corner after a side of no length was left out before it: the
    // bisector still comes from the contour lines that meet at P.
    CICDraft again;
    Fresh(again);
    CICDetalContourDraft doubled;
    Chain(doubled, {{0, 0}, {0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
    CICSeam after;
    Uniform(after, doubled, 15);
    after.SetLineAllowance(2, 15, 15, 40, 0, 16, 1);
    after.Build();
    ASSERT_EQ(after.GetInfoCount(), 4);
    const auto& cut = after.GetInfo(1).m_corners;
    ASSERT_EQ(cut.size(), 2u);
    for (const auto& p : cut)
        EXPECT_NEAR(-p->x + (p->y - 100), h, 1e-6);
    d = &draft;
}
// Type 8 writes back the corner size it used: negated where the incoming
// allowance line runs against the contour (its line is drawn backwards).
TEST_F(SeamTest, CutAtDistancesKeepsTheSignItUsed)
{
    CICDetalContourDraft c;
    c.SetDraft(&draft);
    CICDetalKindBorder k;
    c.SetKind(&k);
    const auto pts = Square();
    std::vector<BYTE*> points;
    for (size_t i = 0; i < pts.size(); ++i)
        points.push_back(Point(QStringLiteral("P") + QString::number(i), pts[i].first, pts[i].second));
    c.AddLineRecord(Segment(QStringLiteral("LP0"), 0, 100, 0, 0));
    for (size_t i = 1; i < 4; ++i)
        c.AddLineRecord(Segment(QStringLiteral("LP") + QString::number(i), pts[i].first, pts[i].second,
                                pts[(i + 1) % 4].first, pts[(i + 1) % 4].second));
    for (BYTE* r : points)
        c.AddPointRecord(r);
    c.UpdateLineParams(0);
    CICSeam seam;
    Uniform(seam, c, 15);
    seam.SetLineAllowance(1, 15, 15, 30, 30, 8, 1);
    seam.Build();
    EXPECT_EQ(seam.GetInfo(1).m_dCorner1, -30);
    EXPECT_EQ(seam.GetInfo(1).m_dCorner2, 30);
    // The same corner as with the line drawn forwards: 30 on from the
    // feet of P along the extended allowance lines.
    const auto& corners = seam.GetInfo(1).m_corners;
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_NEAR(corners[0]->x, -15, 1e-9);
    EXPECT_NEAR(corners[0]->y, 130, 1e-9);
    EXPECT_NEAR(corners[1]->x, -30, 1e-9);
    EXPECT_NEAR(corners[1]->y, 115, 1e-9);
}

} // namespace

namespace {

// A straight side running on into an arc tangent to it: the arc's
// allowance is its parallel alone (a spline's parallel adds its nodes to
// the target, which must start empty), so the two allowances meet square
// to the side.
TEST_F(SeamTest, SideRunningIntoATangentArcKeepsItsWidth)
{
    CICDetalContourDraft c;
    Chain(c, {{0, 600}, {230, 600}, {250, 400}, {250, 0}, {0, 0}}, true);
    // The arc about (-760, 400) from (250, 400), vertical there, to (230, 600);
    // the outline runs it backwards.
    auto arc = std::make_unique<CICGeomArch>();
    arc->SetCentre(-760, 400);
    arc->SetRadius(1010);
    arc->SetStartParam(0);
    arc->SetEndParam(std::atan2(200.0, 990.0));
    d->FindObject(QStringLiteral("LP1"))->SetGeom(std::move(arc));
    c.UpdateLineParams(0);
    CICSeam seam;
    Uniform(seam, c, 15);
    seam.Build();
    ASSERT_EQ(seam.GetInfo(2).m_corners.size(), 1u);
    EXPECT_NEAR(seam.GetInfo(2).m_corners[0]->x, 265, 0.1);
    EXPECT_NEAR(seam.GetInfo(2).m_corners[0]->y, 400, 0.1);
    // Along the whole curve the allowance keeps 15 from the arc's circle.
    const CICGeomLine* curve = seam.GetInfo(1).m_lines.at(0).get();
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        CICGeomPoint p;
        curve->GetPoint(curve->GetStartParam() + f * (curve->GetEndParam() - curve->GetStartParam()), &p);
        EXPECT_NEAR(std::hypot(p.x + 760, p.y - 400), 1025, 0.5) << f;
    }
}

} // namespace

namespace {

// A line drawn against the contour's direction keeps its allowance on the
// contour's side whether the width is constant or grows.
TEST_F(SeamTest, GrowingWidthAgainstTheLineDirectionStaysOnTheSide)
{
    for (double end : {10.0, 20.0}) {
        CICDraft local;
        Fresh(local);
        CICDetalContourDraft c;
        Chain(c, {{0, 0}, {0, 100}, {0, 200}}, false);
        d->FindObject(QStringLiteral("LP0"))->SetGeom(std::make_unique<CICGeomSegment>(0, 100, 0, 0));
        d->FindObject(QStringLiteral("LP1"))->SetGeom(std::make_unique<CICGeomSegment>(0, 200, 0, 100));
        c.UpdateLineParams(0);
        CICSeam seam;
        seam.SetDraft(d);
        seam.SetNameTemplate(QStringLiteral("s"));
        seam.SetContour(&c);
        seam.SetLineCount(3);
        seam.SetLineAllowance(0, 0, 0, 0, 0, 1, 1);
        seam.SetLineAllowance(2, 10, end, 0, 0, 1, 0);
        seam.Build();
        // Left of the travel from (0,0) up to (0,200): negative x (the ends
        // are the feet on the slanting allowance when the width grows).
        EXPECT_NEAR(seam.GetInfo(0).m_corners.at(0)->x, -10, 0.1) << end;
        EXPECT_NEAR(seam.GetInfo(2).m_corners.at(0)->x, -end, 0.1) << end;
        d = &draft;
    }
}

} // namespace

namespace {

// The trimmed allowance lines are drawn over their parameter range, so the
// range has to run from corner to corner, whichever way the contour line
// runs along the outline and whatever corner ends it.
TEST_F(SeamTest, TrimmedLinesAreDrawnFromCornerToCorner)
{
    const auto ends = [](const CICGeomLine& line, CICGeomPoint* from, CICGeomPoint* to) {
        line.GetPoint(line.GetStartParam(), from);
        line.GetPoint(line.GetEndParam(), to);
    };
    for (bool against : {false, true}) {
        for (int type = 0; type <= 33; ++type) {
            CICDraft local;
            Fresh(local);
            CICDetalContourDraft c;
            Chain(c, Square(), true);
            // The top side drawn from right to left.
            if (against)
                d->FindObject(QStringLiteral("LP1"))->SetGeom(std::make_unique<CICGeomSegment>(100, 100, 0, 100));
            c.UpdateLineParams(0);
            BYTE* dir = Point(QStringLiteral("D"), -50, 150);
            CICSeam seam;
            Uniform(seam, c, 15);
            seam.SetLineAllowance(1, 15, 15, 5, 5, type, 1, nullptr, local.GetObjectOf(dir), nullptr);
            const QString trace = QStringLiteral("%1 type %2").arg(against ? "against" : "along").arg(type);
            SCOPED_TRACE(trace.toStdString());
            if (IdOf([&] { seam.Build(); }) != 0)
                continue;   // the corner types that cannot form here
            for (int i = 0; i < 4; ++i) {
                const CICSeamInfo& info = seam.GetInfo(i);
                const CICSeamInfo& next = seam.GetInfo((i + 1) % 4);
                for (size_t k = 0; k < info.m_lines.size(); ++k) {
                    const CICGeomLine& line = *info.m_lines[k];
                    CICGeomPoint from, to, s, e;
                    ends(line, &from, &to);
                    line.GetStartPoint(&s);
                    line.GetEndPoint(&e);
                    EXPECT_LT(Dist(from, s) + Dist(to, e), 1e-6) << i << "." << k;
                    // Trimming leaves ends that close to their corners
                    // (either way round: darts turn their legs).
                    const CICGeomPoint& a = *info.m_corners.at(k);
                    const CICGeomPoint& b = k + 1 < info.m_lines.size() ? *info.m_corners.at(k + 1) : *next.m_corners.at(0);
                    EXPECT_LT(std::min(Dist(from, a) + Dist(to, b), Dist(from, b) + Dist(to, a)), 3.0) << i << "." << k;
                }
            }
            // The plain corner: the new line of the draft runs from
            // (115, 115) back to (-15, 115), as its contour line does.
            if (type == 1 && against) {
                CICDraftObject* top = local.FindObject(QStringLiteral("LP1s"));
                ASSERT_NE(top, nullptr);
                CICGeomPoint from, to;
                ends(*static_cast<const CICGeomLine*>(top->GetGeom()), &from, &to);
                EXPECT_NEAR(from.x, 115, 1e-9);
                EXPECT_NEAR(from.y, 115, 1e-9);
                EXPECT_NEAR(to.x, -15, 1e-9);
                EXPECT_NEAR(to.y, 115, 1e-9);
            }
        }
    }
    d = &draft;
}

} // namespace
