// Points, segments, arcs, division, intersections, smooth lines,
// parallels, directions and extensions run as algorithm rows through the
// interpreter against a draft.

#include "operators/bodyprotocol.h"
#include "operators/tests/rowtestkit.h"

#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "interpreter/algorithm.h"
#include "interpreter/operatorregistry.h"
#include "interpreter/runcontrol.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace kv::test::opid;

using kv::test::Rows;

// Unscoped, so a name converts to the plain int that forms the first half of a row. Ids without a
// name here, such as 1016 or 1123, stand as numbers in the rows, and SHEET, POINT, SEGMENT, ARC3,
// SMOOTH and VARIABLE come from the included headers.
enum : int {
    CIRCLE = 1003, PROJECTION = 1005, POINT_ON_LINE = 1007,
    LINE_CROSS = 1008, CIRCLE_CROSS = 1009, EXTEND = 1012, PARALLEL = 1014, BISECTOR_LINE = 1015, DIVISION = 1019,
    EXTEND_AT = 1050, PARALLEL_THROUGH = 1057, CIRCLE2 = 1058, CIRCLE3 = 1059, ARC2 = 1060, DIVISION_N = 1062, CONTINUE = 1079, POINT_AT_ANGLE = 1112, EXTENDED_CROSS = 1141,
    SMOOTH_POINT = 1146, ENVELOPE = 1148, LAY_OFF = 1150, BISECTOR = 1151, PERPENDICULAR = 1153,
    PARALLEL_OLD = 1154, LAY_OFF_ALONG = 1155, EXTEND_LINE = 1159, DIVISION_PARTS = 1181, PARALLEL_TO_LINE = 1183,
};

// A sheet and the points A (0,0), B (100,0), C (0,100), D (1000,0),
// E (1000,1000), the segment s from A to B and the circle o about A.
const Rows kConstructionBase = {
    {SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"}, {POINT, "B - 100 0"}, {POINT, "C - 0 100"},
    {POINT, "D - 1000 0"}, {POINT, "E - 1000 1000"}, {SEGMENT, "s A B"}, {CIRCLE, "o A 50"},
};

// Each Run plays the base rows again before the extra ones, so a case sees the base objects at
// their first places whatever the case before it moved: A is at (0,0) again after a row has
// shifted it. Names can therefore be used again from one Run to the next, and geometry pointers
// are looked up anew after each Run.
class ConstructionTest : public kv::test::RowTest
{
protected:
    // Runs the base rows and then these; the error text, empty when none.
    QString Run(const Rows& extra)
    {
        // The shared base is copied, and the extra rows go behind it because they name its
        // objects.
        Rows rows = kConstructionBase;
        rows.insert(rows.end(), extra.begin(), extra.end());
        return RunRows(rows);
    }
};

TEST_F(ConstructionTest, CirclesAndArcs)
{
    // The least radius is exclusive: 0.0001 itself is refused and 0.00011 is accepted.
    EXPECT_TRUE(Starts(Run({{CIRCLE, "k A 0.0001"}}), 5019));
    EXPECT_EQ(Run({{CIRCLE, "k A 0.00011"}}), QString());
    // At 0 and at 180 degrees there is no arc of finite radius over the chord AB. The circle
    // through A, B and D two rows on fails with the same message, since the three points lie on
    // the line y = 0.
    EXPECT_TRUE(Starts(Run({{ARC2, "d A B 0 +"}}), 5203));
    EXPECT_TRUE(Starts(Run({{ARC2, "d A B 180 +"}}), 5203));
    EXPECT_TRUE(Starts(Run({{CIRCLE3, "k A B D"}}), 5203));
    EXPECT_TRUE(Starts(Run({{SEGMENT, "k A A"}}), 5207));

    // The chord AB is 100 long, and at 90 degrees it is the diameter, so each arc is a half circle
    // of radius 50 about (50,0). The sign picks the half. The word "плюс" is not read as "+": d3
    // comes out as the "-" arc.
    ASSERT_EQ(Run({{ARC2, "d1 A B 90 +"}, {ARC2, "d2 A B 90 -"}, {ARC2, "d3 A B 90 плюс"}}), QString());
    const auto* d1 = Geom<CICGeomArch>("d1");
    const auto* d2 = Geom<CICGeomArch>("d2");
    const auto* d3 = Geom<CICGeomArch>("d3");
    ASSERT_TRUE(d1 && d2 && d3);
    EXPECT_NEAR(d1->cx, 50.0, 1e-6);
    EXPECT_NEAR(d1->GetRadius(), 50.0, 1e-6);
    // Together the two arcs make the whole circle.
    EXPECT_NEAR(d1->GetStartParam(), d2->GetEndParam(), 1e-9);
    EXPECT_NEAR(d1->GetEndParam(), d2->GetStartParam(), 1e-9);
    // Two halves of 50π each, about 157.08, add up to 314.16. Equal end parameters alone would
    // also hold for two arcs that both ran the wrong way round.
    EXPECT_NEAR(d1->GetLength(d1->GetStartParam(), d1->GetEndParam())
                    + d2->GetLength(d2->GetStartParam(), d2->GetEndParam()),
                2 * 3.14159265358979323846 * 50.0, 1e-6);
    // Compared exactly, because d3 has to be the same arc as d2 and not merely one close to it.
    EXPECT_EQ(d3->GetStartParam(), d2->GetStartParam());
    EXPECT_EQ(d3->GetEndParam(), d2->GetEndParam());

    // Through three points: the arc from A through C' to B.
    ASSERT_EQ(Run({{POINT, "M - 50 50"}, {ARC3, "a3 A M B"}}), QString());
    const auto* a3 = Geom<CICGeomArch>("a3");
    ASSERT_NE(a3, nullptr);
    double t = 0;
    CICGeomPoint m(50, 50);
    // The circle through A, M and B has its centre at (50,0), and its lower half joins A to B as
    // well. M's own parameter lying within the arc's range shows that the half through M was
    // taken.
    a3->Project(&m, nullptr, &t);
    EXPECT_TRUE(a3->IsParamInRange(t, a3->GetStartParam(), a3->GetEndParam()));
}

TEST_F(ConstructionTest, PointsDivisionAndIntersections)
{
    // P is the offset (10,5) turned by 90 degrees, which gives (-5,10). The circles of radius 130
    // meet at x = 50 and y = ±√(130² - 50²) = ±120. Choice 1 is the crossing to the left of the
    // way from the first centre to the second, so swapping the centres in X3 gives the lower
    // point. The ratio 1:3 from A and 3:1 from B both land on 25.
    ASSERT_EQ(Run({{POINT_AT_ANGLE, "P - 90 10 5"}, {POINT, "Q - 30 -20"}, {POINT, "R B 30 -20"},
                   {CIRCLE_CROSS, "X1 A 130 B 130 1"}, {CIRCLE_CROSS, "X2 A 130 B 130 2"},
                   {CIRCLE_CROSS, "X3 B 130 A 130 1"}, {DIVISION, "N - A B 1 3"}, {DIVISION, "N2 s B A 3 1"},
                   {DIVISION_N, "т s A B 4"}, {DIVISION_PARTS, "_ А s A B 3"}, {LINE_CROSS, "Y s o 2"}}),
              QString());
    ExpectPoint("P", -5, 10);
    ExpectPoint("Q", 30, -20);
    ExpectPoint("R", 130, -20);
    ExpectPoint("X1", 50, 120);
    ExpectPoint("X2", 50, -120);
    ExpectPoint("X3", 50, -120);
    ExpectPoint("N", 25, 0);
    ExpectPoint("N2", 25, 0);
    // Division into four makes three points, numbered from 1 behind the given name: т1 at 25, т2
    // at 50 and т3 at 75.
    ExpectPoint("т1", 25, 0);
    ExpectPoint("т3", 75, 0);
    // This name is the Cyrillic letter, so it does not clash with the Latin point A. Division into
    // parts gives the bare name to the first point and adds the number from the second on: А, then
    // А_2.
    ExpectPoint("А", 100.0 / 3, 0);
    ExpectPoint("А_2", 200.0 / 3, 0);
    ExpectPoint("Y", 50, 0);

    // The comma operator runs the rows first and takes the snapshot after them, so the snapshot
    // already holds the foreign point т2.
    const QStringList before = (Run({{POINT, "т2 - 5 5"}}), Snapshot(true));
    // т1 would be free, but т2 is taken. The whole row has to fail, so that no т1 is left behind
    // from a division that could not be finished.
    EXPECT_TRUE(Starts(Run({{POINT, "т2 - 5 5"}, {DIVISION_N, "т s A B 4"}}), 5008));
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("т1")), nullptr);
    EXPECT_EQ(Snapshot(true), before);
}

TEST_F(ConstructionTest, SmoothAndEnvelopeLines)
{
    // The corner at D is replaced by two nodes, each 100 away from it along its side: (900,0) on
    // the side from A and (1000,100) on the side to E.
    ASSERT_EQ(Run({{ENVELOPE, "env A D 100 E"}}), QString());
    const auto* env = Geom<CICGeomSplain>("env");
    ASSERT_NE(env, nullptr);
    EXPECT_TRUE(HasNode(env, 900, 0));
    EXPECT_TRUE(HasNode(env, 1000, 100));
    EXPECT_TRUE(HasNode(env, 1000, 1000));

    // One point is too few for a smooth line.
    EXPECT_TRUE(Starts(Run({{SMOOTH, "sm A"}}), 5078));
    EXPECT_TRUE(Starts(Run({{SMOOTH, "sm(10) A B"}}), 5204));
    // The corner distance has a lower bound: 11 is refused and 12, in the next row, is accepted.
    EXPECT_TRUE(Starts(Run({{ENVELOPE, "env A D 11 E"}}), 16916));
    EXPECT_EQ(Run({{ENVELOPE, "env A D 12 E"}}), QString());

    // A point at an inner node, and the line split there.
    ASSERT_EQ(Run({{SMOOTH, "sm A B C"}, {SMOOTH_POINT, "N sm 1 sm1 sm2"}}), QString());
    ExpectPoint("N", 100, 0);
    ASSERT_NE(Geom<CICGeomSplain>("sm1"), nullptr);
    // The line has three nodes, numbered from 0, and is cut at node 1. That node belongs to both
    // parts, so each has two nodes and the sum is four.
    EXPECT_EQ(Geom<CICGeomSplain>("sm1")->GetNodeCount(), 2);
    EXPECT_EQ(Geom<CICGeomSplain>("sm2")->GetNodeCount(), 2);
    // With the first line's name alone the point comes and nothing is split.
    ASSERT_EQ(Run({{SMOOTH, "sm A B C"}, {SMOOTH_POINT, "N sm 1 sm1"}}), QString());
    ExpectPoint("N", 100, 0);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("sm1")), nullptr);
    // One name twice in a row is refused before anything is made.
    for (const char* row : {"N sm 1 h h", "N sm 1 N h"}) {
        EXPECT_TRUE(Starts(Run({{SMOOTH, "sm A B C"}, {SMOOTH_POINT, row}}), kv::ops::IDS_REPEATED_OBJECT)) << row;
        EXPECT_EQ(m_draft.FindObject(QStringLiteral("h")), nullptr) << row;
        EXPECT_EQ(m_draft.FindObject(QStringLiteral("N")), nullptr) << row;
    }
    // Of the nodes 0, 1 and 2 only node 1 is an inner one. Both ends, 2 here and 0 in the next
    // row, are refused.
    EXPECT_TRUE(Starts(Run({{SMOOTH, "sm A B C"}, {SMOOTH_POINT, "N sm 2"}}), 5228));
    EXPECT_TRUE(Starts(Run({{SMOOTH, "sm A B C"}, {SMOOTH_POINT, "N sm 0"}}), 5228));
}

// A piece or point that starts where the line so far ends shares that node:
// a span of length 0 would leave the spline without a curve.
TEST_F(ConstructionTest, PiecesMeetingEndToStartShareTheirNode)
{
    // Each case builds sm along the x axis from x1 to x2 and makes a joint at B or A where one
    // piece ends and the next begins. The joints are point to line, line to point, line to line,
    // the same point given twice, and a line attached by a continuation.
    const struct { Rows rows; double x1, x2, length; } cases[] = {
        {{{SMOOTH, "sm A s"}}, 0, 100, 100},
        {{{SMOOTH, "sm s B"}}, 0, 100, 100},
        {{{SEGMENT, "t B D"}, {SMOOTH, "sm s t"}}, 0, 1000, 1000},
        {{{SMOOTH, "sm A B B(;2) D"}}, 0, 1000, 1000},
        {{{SEGMENT, "t B D"}, {SMOOTH, "sm A B"}, {CONTINUE, "sm B t"}}, 0, 1000, 1000},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(c.rows), QString()) << c.rows.back().second.toStdString();
        const auto* sm = Geom<CICGeomSplain>("sm");
        ASSERT_NE(sm, nullptr);
        // Every input lies on y = 0, so a node off the axis would mean that a joint had bent the
        // curve.
        for (int i = 0; i < sm->GetNodeCount(); ++i) {
            CICGeomPoint p;
            sm->GetNode(i, &p, nullptr, nullptr);
            EXPECT_NEAR(p.y, 0, 1e-6) << c.rows.back().second.toStdString() << " node " << i;
        }
        ExpectLine("sm", c.x1, 0, c.x2, 0);
        // A length equal to the distance between the ends shows that the curve neither loops nor
        // runs back at the shared node.
        EXPECT_NEAR(sm->GetLength(sm->GetStartParam(), sm->GetEndParam()), c.length, 1e-6)
            << c.rows.back().second.toStdString();
    }
}

TEST_F(ConstructionTest, ContinuationResamplesOnlyTheNewSpans)
{
    // Counts the nodes typed as added, which sets them apart from the points the rows name. A
    // missing line counts as 0, so the comparison fails instead of reading through a null pointer.
    auto added = [this]() {
        const auto* s = Geom<CICGeomSplain>("sp");
        int n = 0;
        for (int i = 0; s != nullptr && i < s->GetNodeCount(); ++i)
            n += s->GetNodeType(i) == SplainPointAdded;
        return n;
    };
    // The old span from A to B is 100 long and the new one from B to F is 650. One added node in
    // all belongs to the long new span.
    ASSERT_EQ(Run({{POINT, "F - 750 0"}, {SMOOTH, "sp A B"}, {CONTINUE, "sp B F"}}), QString());
    EXPECT_EQ(added(), 1);
    // With F(;3) and a further span of 50 to G the count goes up from one to four.
    ASSERT_EQ(Run({{POINT, "F - 750 0"}, {POINT, "G - 800 0"}, {SMOOTH, "sp A B"}, {CONTINUE, "sp B F(;3) G"}}),
              QString());
    EXPECT_EQ(added(), 4);
    // Attached at the start, the line keeps its direction.
    ASSERT_EQ(Run({{POINT, "F - -650 0"}, {SMOOTH, "sp A B"}, {CONTINUE, "sp A F"}}), QString());
    const auto* s = Geom<CICGeomSplain>("sp");
    CICGeomPoint first, last;
    s->GetNode(0, &first, nullptr, nullptr);
    s->GetNode(s->GetNodeCount() - 1, &last, nullptr, nullptr);
    // The new end F becomes node 0 and B stays last, so the line still runs in the direction of
    // rising x. Had it been turned round, the two values would be swapped.
    EXPECT_NEAR(first.x, -650, 1e-6);
    EXPECT_NEAR(last.x, 100, 1e-6);
}

TEST_F(ConstructionTest, ParallelsAndBisectors)
{
    // Two distances parted by a colon apply to the two ends of s. PARALLEL gives 10 above A and 20
    // above B. With [-], PARALLEL_TO_LINE puts both ends below, at -10 and -20, while PARALLEL_OLD
    // turns only the first distance, so its line runs from -10 to +20.
    ASSERT_EQ(Run({{PARALLEL, "p s 10:20"}, {BISECTOR_LINE, "bi B A C"}, {PARALLEL_TO_LINE, "s [-] 10:20 pl"},
                   {PARALLEL_OLD, "s [-] 10:20 po"}, {PARALLEL, "p2 s 10 p2a p2b"}}),
              QString());
    // Compares the two defining points in order, so a line with its ends swapped fails as well,
    // and asks for an unbounded line. The ASSERT leaves only the lambda, so the test goes on with
    // the next line.
    auto expectLine = [this](const char* name, double x1, double y1, double x2, double y2) {
        const auto* l = Geom<CICGeomSegment>(name);
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(l->IsBounded()) << name;
        EXPECT_NEAR(l->x1, x1, 1e-6) << name;
        EXPECT_NEAR(l->y1, y1, 1e-6) << name;
        EXPECT_NEAR(l->x2, x2, 1e-6) << name;
        EXPECT_NEAR(l->y2, y2, 1e-6) << name;
    };
    expectLine("p", 0, 10, 100, 20);
    expectLine("pl", 0, -10, 100, -20);
    expectLine("po", 0, -10, 100, 20);
    // With both end names given, the ends of s moved by 10 are stored as points too.
    ExpectPoint("p2a", 0, 10);
    ExpectPoint("p2b", 100, 10);
    const auto* bi = Geom<CICGeomSegment>("bi");
    ASSERT_NE(bi, nullptr);
    EXPECT_NEAR(bi->x1, 0, 1e-6);
    EXPECT_NEAR(bi->y1, 0, 1e-6);
    // BA and AC form a right angle at A, so the bisector has equal steps in x and y. The positive
    // sign rules out the opposite ray, for which the steps are equal as well.
    EXPECT_GT(bi->x2 - bi->x1, 0);
    EXPECT_NEAR(bi->x2 - bi->x1, bi->y2 - bi->y1, 1e-6);
    // On a circle a positive distance goes outwards and a negative one inwards: from radius 50 to
    // 60 and to 40.
    ASSERT_EQ(Run({{PARALLEL, "po o 10"}, {PARALLEL, "pi o -10"}, {PARALLEL_THROUGH, "pt s C e1 e2"}}), QString());
    EXPECT_NEAR(Geom<CICGeomArch>("po")->GetRadius(), 60, 1e-6);
    EXPECT_NEAR(Geom<CICGeomArch>("pi")->GetRadius(), 40, 1e-6);
    // Through a point, a parallel to a segment is unbounded: no end points.
    EXPECT_FALSE(Geom<CICGeomSegment>("pt")->IsBounded());
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("e1")), nullptr);
    // Has to stop the test here, since back() on an empty list is not allowed.
    ASSERT_FALSE(kv::CurrentRecordingService()->shown.isEmpty());
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.back().text.contains(QStringLiteral("бесконечной прямой")));

    // A start name without an end name: the parallel and no point.
    ASSERT_EQ(Run({{PARALLEL, "p1 s 5 n1"}, {PARALLEL_THROUGH, "pt o C n2"}}), QString());
    expectLine("p1", 0, 5, 100, 5);
    // C is 100 away from the centre A, so the circle parallel to o through C has radius 100.
    EXPECT_NEAR(Geom<CICGeomArch>("pt")->GetRadius(), 100, 1e-6);
    for (const char* none : {"n1", "n2"})
        EXPECT_EQ(m_draft.FindObject(QString::fromUtf8(none)), nullptr) << none;
}

TEST_F(ConstructionTest, DirectionsAndExtensions)
{
    // [+] is the left side of the directed line s and [-] the right side, so P1 lies above A and
    // P2 below B. The bisector at 45 degrees gives 100/√2, about 70.71, in both coordinates. For
    // EXTEND_LINE the sign picks an end instead: [+] is the second one, so Z is at 100 + 50.
    ASSERT_EQ(Run({{PERPENDICULAR, "A s [+] 100 P1"}, {PERPENDICULAR, "B s [-] 100 P2 l2"},
                   {BISECTOR, "B A C [+] 100 Q1"}, {EXTEND_LINE, "s [+] 50 Z"}}),
              QString());
    ExpectPoint("P1", 0, 100);
    ExpectPoint("P2", 100, -100);
    ExpectPoint("Q1", 100 / std::sqrt(2.0), 100 / std::sqrt(2.0));
    ExpectPoint("Z", 150, 0);

    // A "-" in the place of the result name moves the operand point itself instead of making a new
    // one.
    ASSERT_EQ(Run({{PERPENDICULAR, "A s [+] 100 -"}}), QString());
    ExpectPoint("A", 0, 100);

    // For EXTEND the sign of the distance picks the end and does not shorten: -50 lengthens s at
    // its start. EXTEND_LINE names the end in brackets, so there a negative distance shortens, as
    // -30 does for Z3 below.
    ASSERT_EQ(Run({{EXTEND, "s -50 Z"}}), QString());
    const auto* s = Geom<CICGeomSegment>("s");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->x1, -50, 1e-6);
    EXPECT_NEAR(s->x2, 100, 1e-6);
    ExpectPoint("Z", -50, 0);
    // Without a distance the segment becomes an unbounded line, which has no end left to extend,
    // so the second row is refused.
    EXPECT_TRUE(Starts(Run({{EXTEND, "s"}, {EXTEND, "s"}}), 5048));
    ASSERT_EQ(Run({{EXTEND_AT, "s A 30"}}), QString());
    EXPECT_NEAR(Geom<CICGeomSegment>("s")->x1, -30, 1e-6);
    // Distance 0 names the end and changes nothing.
    ASSERT_EQ(Run({{EXTEND, "s 0 Z"}, {EXTEND_LINE, "s [-] 0 Z2"}, {EXTEND_LINE, "s [+] -30 Z3"}}), QString());
    // EXTEND with 0 takes the second end. The rows work one after the other, so Z still reads 100,
    // although the third row then draws that end back to 70.
    ExpectPoint("Z", 100, 0);
    ExpectPoint("Z2", 0, 0);
    ExpectPoint("Z3", 70, 0);
    EXPECT_NEAR(Geom<CICGeomSegment>("s")->x2, 70, 1e-6);
    // An arc is left unchanged without a distance, with a message at the end.
    ASSERT_EQ(Run({{ARC2, "d A B 90 +"}, {EXTEND, "d"}}), QString());
    EXPECT_TRUE(m_interp.GetOperatorMessage().contains(QStringLiteral("отрезком не является")));
}

// A smooth line gets a new node only when the distance reaches the draft's
// $NearDistance as the algorithm set it; the named point lies beyond the end
// either way.
TEST_F(ConstructionTest, ExtendGivesASmoothLineANodeFromTheDraftsNearDistanceOn)
{
    // A null near leaves $NearDistance alone. The line ends at x = 1000, so a reach of 30 puts Z
    // at 1030 in any case, but it adds a node only while the limit is below 30. With the limit at
    // 50, 30 adds none and 60 adds one.
    const struct { const char* near; const char* row; int added; double zx; } cases[] = {
        {nullptr, "sm 30 Z", 1, 1030},
        {"50", "sm 30 Z", 0, 1030},
        {"50", "sm -30 Z", 0, -30},
        {"50", "sm 60 Z", 1, 1060},
        {"5", "sm 8 Z", 0, 1008},   // the kernel's own 12 still holds
    };
    for (const auto& c : cases) {
        // The variable row goes ahead of the smooth line, so the value is in force when EXTEND
        // runs.
        Rows rows = {{SMOOTH, "sm A B D"}};
        if (c.near != nullptr)
            rows.insert(rows.begin(), {VARIABLE, QStringLiteral("$NearDistance %1").arg(QLatin1String(c.near))});
        ASSERT_EQ(Run(rows), QString());
        // The rows run once without EXTEND to get the node count, then again from the start with
        // it. The difference is what EXTEND alone added.
        const int before = Geom<CICGeomSplain>("sm")->GetNodeCount();
        rows.push_back({EXTEND, QString::fromUtf8(c.row)});
        ASSERT_EQ(Run(rows), QString()) << c.row;
        EXPECT_EQ(Geom<CICGeomSplain>("sm")->GetNodeCount() - before, c.added) << c.near << ' ' << c.row;
        ExpectPoint("Z", c.zx, 0);
    }
}

// A negative distance shortens the line at the end nearer to T; a positive
// one lengthens it there.
TEST_F(ConstructionTest, ExtendAtPointShortensTheNearerEndForANegativeDistance)
{
    // z is where the named point has to lie, which is the new place of the moved end. The other
    // end stays put in every case: "s B -30" leaves 0 and draws 100 back to 70.
    const struct { const char* row; double x1, x2, z; } cases[] = {
        {"s A -30 Z", 30, 100, 30},
        {"s B -30 Z", 0, 70, 70},
        {"s A 30 Z", -30, 100, -30},
        {"s B 30 Z", 0, 130, 130},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run({{EXTEND_AT, c.row}}), QString()) << c.row;
        ExpectLine("s", c.x1, 0, c.x2, 0);
        ExpectPoint("Z", c.z, 0);
    }
    // An arc is shortened along itself.
    ASSERT_EQ(Run({{ARC2, "d A B 90 +"}, {EXTEND_AT, "d B -10 Z"}}), QString());
    const auto* d = Geom<CICGeomArch>("d");
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->GetLength(d->GetStartParam(), d->GetEndParam()), 50 * kGeomPi - 10, 1e-6);   // a half circle of radius 50
    // Shortening by the whole length or more is refused; the line stays.
    const QString error = Run({{EXTEND_AT, "s A -100"}});
    EXPECT_TRUE(Starts(error, 63300)) << error.toStdString();
    ExpectLine("s", 0, 0, 100, 0);
}

TEST_F(ConstructionTest, ExtendAtPoint3dShortensTheNearerEnd)
{
    m_alg.RecreateData(0);
    // The rows are loaded by hand and stepped singly, because the 3D objects they name are put
    // into the draft from the test, between two steps.
    for (const auto& [id, text] : Rows {{SHEET, "Л 2000 2000"}, {1123, "L3 P1 -30 Z"}, {0, ""}}) {
        m_alg.Append();
        m_alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        m_alg.SetOperand(text);
        m_alg.Post();
    }
    m_alg.SetCurrentLine(0);
    // The first step runs the sheet row. P1 and L3 are added after it and before the row that
    // names them.
    ASSERT_EQ(m_interp.StepForward(), 1);
    const CICGeomPoint3d p1(0, 0, 0), p2(100, 0, 0);
    CICGeomSegment3d line(p1, p2);
    m_draft.AddGeomObject(&p1, QStringLiteral("P1"));
    m_draft.AddGeomObject(&line, QStringLiteral("L3"));
    ASSERT_EQ(m_interp.StepForward(), 1);
    const auto* l3 = Geom<CICGeomLine3d>("L3");
    ASSERT_NE(l3, nullptr);
    CICGeomPoint3d a, b;
    l3->GetStartPoint(&a);
    l3->GetEndPoint(&b);
    // P1 lies at the start of L3, so -30 moves the start from 0 to 30 and leaves the end at 100. Z
    // marks the new start.
    EXPECT_NEAR(a.x, 30, 1e-6);
    EXPECT_NEAR(b.x, 100, 1e-6);
    const auto* z = Geom<CICGeomPoint3d>("Z");
    ASSERT_NE(z, nullptr);
    EXPECT_NEAR(z->x, 30, 1e-6);
}

TEST_F(ConstructionTest, PointsOnLinesProjectionsAndLayOff)
{
    // D lies far beyond B, yet its foot on s is (1000,0): the projection uses the whole line and
    // not just the segment. Laying off at 90 degrees goes up to s3 at y = 100. The two
    // LAY_OFF_ALONG rows reach the same point, since [-] with 50 and [+] with -50 mean the same
    // step. K is B plus (10,20) turned by 90 degrees, thus (100 - 20, 0 + 10).
    ASSERT_EQ(Run({{PROJECTION, "pr D s"}, {POINT_ON_LINE, "pl s A 30"}, {POINT_ON_LINE, "pm s B -30"},
                   {POINT, "F - 0 100"}, {POINT, "G - 100 100"}, {SEGMENT, "s3 F G"}, {LAY_OFF, "A 0 50 L1"},
                   {LAY_OFF, "A 90 s3 L2"}, {LAY_OFF, "A 45 G L3"}, {LAY_OFF_ALONG, "B s [-] 50 L4"},
                   {LAY_OFF_ALONG, "B s [+] -50 L5"}, {LINE_CROSS, "Y1 s o 1"}, {LINE_CROSS, "Y5 s o 5"},
                   {LINE_CROSS, "Y0 s o 0"}, {1001, "K 10 20 B 90"}}),
              QString());
    ExpectPoint("pr", 1000, 0);
    ExpectPoint("pl", 30, 0);
    ExpectPoint("pm", 70, 0);
    ExpectPoint("L1", 50, 0);
    ExpectPoint("L2", 0, 100);
    ExpectPoint("L3", 100, 100);
    ExpectPoint("L4", 50, 0);
    ExpectPoint("L5", 50, 0);
    // The line meets o at -50 and 50. A choice below 1 acts as the first crossing and one above 2
    // as the last, so Y0 equals Y1 and Y5 is the point at 50.
    ExpectPoint("Y1", -50, 0);
    ExpectPoint("Y5", 50, 0);
    ExpectPoint("Y0", -50, 0);
    ExpectPoint("K", 80, 10);
    // C is 100 off s, so there is no place on the line to measure 30 from.
    EXPECT_TRUE(Starts(Run({{POINT_ON_LINE, "pl s C 30"}}), 5201));
    // The distance is taken up to A from A itself, which is 0.
    EXPECT_TRUE(Starts(Run({{LAY_OFF, "A 0 A L"}}), 5232));

    // "-" moves the point; the segment starts where the point was.
    ASSERT_EQ(Run({{PROJECTION, "- C s"}, {LAY_OFF, "B 90 30 - seg"}}), QString());
    ExpectPoint("C", 0, 0);
    ExpectPoint("B", 100, 30);
    const auto* seg = Geom<CICGeomSegment>("seg");
    ASSERT_NE(seg, nullptr);
    EXPECT_NEAR(seg->y1, 0, 1e-6);
    EXPECT_NEAR(seg->y2, 30, 1e-6);
}

TEST_F(ConstructionTest, DerivedLines)
{
    // The tangents from B touch o at (25, ±43.3), and the sign chooses between them. The copy cp
    // keeps the length 100 of s, while the trailing "о" in co makes the length that from C to H,
    // 200.
    ASSERT_EQ(Run({{1016, "v s -20"}, {1017, "h A 15"}, {1018, "n A 90"}, {1013, "pu s C"}, {1053, "t1 B o + T1"},
                   {1053, "t2 B o - T2"}, {POINT, "H - 200 100"}, {1076, "cp s C H A B"},
                   {1076, "co s C H A B о"}, {1047, "sim s C E"}, {1047, "sim2 s C E A B"}}),
              QString());
    const auto* v = Geom<CICGeomSegment>("v");
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->x1, -20, 1e-6);
    EXPECT_NEAR(v->x2, -20, 1e-6);
    EXPECT_FALSE(v->IsBounded());
    EXPECT_NEAR(Geom<CICGeomSegment>("h")->y1, 15, 1e-6);
    EXPECT_NEAR(Geom<CICGeomSegment>("n")->x2, 0, 1e-6);
    EXPECT_NEAR(Geom<CICGeomSegment>("pu")->x2, 0, 1e-6);
    const auto* t1 = Geom<CICGeomPoint>("T1");
    const auto* t2 = Geom<CICGeomPoint>("T2");
    ASSERT_TRUE(t1 && t2);
    // Both signs have to give different touch points. The checks in the loop below would pass for
    // one and the same point taken twice.
    EXPECT_GT(std::hypot(t1->x - t2->x, t1->y - t2->y), 1.0);
    for (const auto* t : {t1, t2}) {
        EXPECT_NEAR(std::hypot(t->x, t->y), 50, 1e-6);
        // A tangent meets the radius at a right angle, so T·(T - B) = 0. For (25, 43.3) that is
        // 25·(-75) + 1875 = 0.
        EXPECT_NEAR(t->x * (t->x - 100) + t->y * t->y, 0, 1e-6);
    }
    const auto* cp = Geom<CICGeomSegment>("cp");
    ASSERT_NE(cp, nullptr);
    EXPECT_NEAR(cp->x1, 0, 1e-6);
    EXPECT_NEAR(cp->y1, 100, 1e-6);
    EXPECT_NEAR(cp->GetLength(), 100, 1e-6);
    EXPECT_NEAR(Geom<CICGeomSegment>("co")->GetLength(), 200, 1e-6);
    // sim, the whole line, and sim2, a part of it, run from C to E.
    for (const char* name : {"sim", "sim2"}) {
        const auto* sim = Geom<CICGeomSplain>(name);
        ASSERT_NE(sim, nullptr) << name;
        CICGeomPoint a, b;
        sim->GetStartPoint(&a);
        sim->GetEndPoint(&b);
        EXPECT_NEAR(a.x, 0, 1e-3) << name;
        EXPECT_NEAR(a.y, 100, 1e-3) << name;
        EXPECT_NEAR(b.x, 1000, 1e-3) << name;
        EXPECT_NEAR(b.y, 1000, 1e-3) << name;
    }
    EXPECT_TRUE(Starts(Run({{POINT, "I - 10 10"}, {1053, "t I o +"}}), 5203));
}

// "Касательная" from a point off a smooth line: the line's tangent at the
// point's foot, which need not pass through the point, whatever the sign;
// the touch point is the tangent's second end.
TEST_F(ConstructionTest, TangentFromAPointOffASmoothLineLiesAtItsFoot)
{
    for (const char* sign : {"+", "-"}) {
        SCOPED_TRACE(sign);
        ASSERT_EQ(Run({{SMOOTH, "sp A C E"}, {POINT, "P - -80 60"}, {1053, QStringLiteral("t P sp %1 Q").arg(sign)}}),
                  QString());
        const auto* sp = Geom<CICGeomSplain>("sp");
        const auto* t = Geom<CICGeomSegment>("t");
        const auto* q = Geom<CICGeomPoint>("Q");
        ASSERT_TRUE(sp && t && q);
        const CICGeomPoint p(-80, 60);
        CICGeomPoint foot;
        double u = 0.0;
        // The expected foot and its parameter come from the spline itself, so the check does not
        // depend on how the curve runs between its nodes.
        sp->Project(&p, &foot, &u);
        EXPECT_NEAR(t->x1, foot.x, 1e-6);
        EXPECT_NEAR(t->y1, foot.y, 1e-6);
        // The tangent's first end is well away from P, so it cannot have been taken from P instead
        // of the foot.
        EXPECT_GT(std::hypot(t->x1 - p.x, t->y1 - p.y), 10.0);
        EXPECT_NEAR(t->GetAngle(), sp->GetTangentAngle(u), 1e-9);
        EXPECT_FALSE(t->IsBounded());
        EXPECT_NEAR(q->x, t->x2, 1e-6);
        EXPECT_NEAR(q->y, t->y2, 1e-6);
    }
}

// "Копия линии" turns by the directions of segments: two points nearer
// than 0.0001 give no direction, so the copy is not turned by them.
TEST_F(ConstructionTest, CopyOfALineTakesNoTurnFromTwoAlmostCoincidentPoints)
{
    // N is about 0.00007 from A. If the direction from A to N counted, the copy would turn by 45
    // degrees and end near (70.7, 70.7) instead of (100,0).
    ASSERT_EQ(Run({{POINT, "N - 0.00005 0.00005"}, {1076, "cn s A N A B"}}), QString());
    const auto* cn = Geom<CICGeomSegment>("cn");
    ASSERT_NE(cn, nullptr);
    EXPECT_NEAR(cn->x1, 0, 1e-6);
    EXPECT_NEAR(cn->y1, 0, 1e-6);
    EXPECT_NEAR(cn->x2, 100, 1e-6);
    EXPECT_NEAR(cn->y2, 0, 1e-6);
}

// 3D objects put into the draft between steps.
TEST_F(ConstructionTest, ThreeDimensionalDivisionAndExtension)
{
    m_alg.RecreateData(0);
    // One row for each step: the sheet, the two divisions, a lengthening at the start, one at P2,
    // the row that makes L3 unbounded, and a last lengthening that has to fail.
    const Rows rows = {{SHEET, "Л 2000 2000"}, {1124, "k3 L3 P1 P2 1 3"}, {1125, "n L3 P1 P2 4"},
                       {1122, "L3 -50 Z"}, {1123, "L3 P2 30 Z2"}, {1122, "L3"}, {1122, "L3 5"}, {0, ""}};
    for (const auto& [id, text] : rows) {
        m_alg.Append();
        m_alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(id);
        m_alg.SetOperand(text);
        m_alg.Post();
    }
    m_alg.SetCurrentLine(0);
    ASSERT_EQ(m_interp.StepForward(), 1);
    const CICGeomPoint3d p1(0, 0, 0), p2(100, 0, 100);
    CICGeomSegment3d line(p1, p2);
    m_draft.AddGeomObject(&p1, QStringLiteral("P1"));
    m_draft.AddGeomObject(&p2, QStringLiteral("P2"));
    m_draft.AddGeomObject(&line, QStringLiteral("L3"));
    // Five steps run everything after the sheet row up to "L3" without a distance. Only the
    // refused row is left then.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(m_interp.StepForward(), 1) << i;
    // L3 rises at 45 degrees in the plane of x and z, so a distance along it changes each
    // coordinate by √2/2 of it. That puts Z at x = -35.36 and Z2 at z = 121.21.
    const double r = std::sqrt(2.0) / 2;
    const auto* k3 = Geom<CICGeomPoint3d>("k3");
    ASSERT_NE(k3, nullptr);
    EXPECT_NEAR(k3->x, 25, 1e-6);
    EXPECT_NEAR(k3->z, 25, 1e-6);
    ASSERT_NE(Geom<CICGeomPoint3d>("n3"), nullptr);
    EXPECT_NEAR(Geom<CICGeomPoint3d>("n3")->x, 75, 1e-6);
    const auto* z = Geom<CICGeomPoint3d>("Z");
    ASSERT_NE(z, nullptr);
    EXPECT_NEAR(z->x, -50 * r, 1e-6);
    const auto* z2 = Geom<CICGeomPoint3d>("Z2");
    ASSERT_NE(z2, nullptr);
    EXPECT_NEAR(z2->z, 100 + 30 * r, 1e-6);
    // Made unbounded, the line cannot be lengthened again.
    try {
        // StepForward lets the exception through, so it is caught here. A step that returns
        // normally is itself the failure.
        m_interp.StepForward();
        ADD_FAILURE() << "no error";
    } catch (const CICException& e) {
        EXPECT_TRUE(Starts(e.GetErrorMessage(), 5048));
    }
}

// A preview changes nothing in the draft and shows the would-be result.
TEST_F(ConstructionTest, PreviewsLeaveTheDraftAlone)
{
    ASSERT_EQ(Run({}), QString());
    // All the previews below work on this one draft with no Run in between, so an object left by
    // one row would also show in the comparisons after it.
    const QStringList before = Snapshot(true);
    const Rows cases = {
        {SEGMENT, "k A B"}, {ARC2, "k A B 90 +"}, {CIRCLE_CROSS, "k A 130 B 130 1"}, {PARALLEL, "k s 10"},
        {EXTEND, "s 50"}, {EXTEND_LINE, "s [+] 50 Z"}, {PERPENDICULAR, "A s [+] 100 -"}, {DIVISION_N, "т s A B 4"},
        {ENVELOPE, "k A D 100 E"}, {SMOOTH, "k A B"}, {LAY_OFF, "A 90 30 - seg"}, {1076, "k s C E A B"},
    };
    for (const auto& [id, text] : cases) {
        CICOperatorDefinition* definition = m_interp.FindOperatorDefinition(id);
        ASSERT_NE(definition, nullptr);
        const CICOperatorBody* body = kv::FindOperatorBody(id);
        ASSERT_TRUE(body != nullptr && body->build) << id;
        CICPreviewList list;
        try {
            // The row is read first, then build fills the list from what the interpreter has read,
            // so the order of the two calls is fixed. An exception is reported with its row, and
            // the loop goes on to the next one.
            m_interp.ExecuteOperatorLine(definition, text, 0);
            body->build(m_interp, &list);
        } catch (const CICException& e) {
            ADD_FAILURE() << text.toStdString() << ": " << e.GetErrorMessage().toStdString();
        }
        EXPECT_EQ(Snapshot(true), before) << text.toStdString();
        EXPECT_FALSE(list.empty()) << text.toStdString();
    }
}

// A failing row of every operator leaves the draft as the rows before it
// made it.
TEST_F(ConstructionTest, FailingRowsLeaveTheDraftUnchanged)
{
    // Many rows fail by geometry. In "k - A B 1 -1" the parts add up to 0, circles of radius 10
    // about A and D are 1000 apart, the corner distance 2000 exceeds both sides, and the bisector
    // at A runs parallel to s4. Others name a missing object, give one name twice or pass a line
    // of the wrong kind.
    const Rows failing = {
        {SEGMENT, "k A A"}, {CIRCLE, "k A 0"}, {CIRCLE2, "k A B 0"}, {CIRCLE3, "k A B D"}, {ARC2, "k A B 0 +"},
        {ARC3, "k A B D"}, {1001, "k 1 2 nope"}, {POINT, "k nope 1 2"}, {POINT_AT_ANGLE, "k nope 1 2 3"},
        {PROJECTION, "- s A"}, {POINT_ON_LINE, "k s C 10"}, {LAY_OFF, "A 0 A k"}, {LAY_OFF_ALONG, "C s + 10 k"},
        {DIVISION, "k s A C 1 1"}, {DIVISION, "k - A B 1 -1"}, {DIVISION_N, "т s A B 0"},
        // Fails after adding its first point.
        {DIVISION_N, "т s A B 5"},
        {DIVISION_PARTS, "_ k s A B 0"}, {SMOOTH, "k A"}, {SMOOTH, "k(10) A B"}, {ENVELOPE, "k A D 2000 E"},
        {SMOOTH_POINT, "k s 1"}, {CONTINUE, "s B C"}, {PARALLEL, "k s 10 A B"}, {PARALLEL_THROUGH, "k s C A A"},
        {BISECTOR_LINE, "k A A C"}, {LINE_CROSS, "k s s3"}, {CIRCLE_CROSS, "k A 10 D 10"},
        {EXTENDED_CROSS, "k s B s3 1"}, {BISECTOR, "B A C [+] s4 k"}, {PERPENDICULAR, "A s [+] A k"},
        {PARALLEL_TO_LINE, "s [+] 10 k A A"}, {PARALLEL_OLD, "s [+] 10 k A1 A2 s2 s2"},
        {EXTEND_LINE, "s [+] s3 k"}, {EXTEND, "s2 10"}, {EXTEND_AT, "s2 A 10"}, {1016, "k nope"},
        {1017, "k nope"}, {1018, "k nope 10"}, {1013, "k nope A"}, {1053, "k т3 o +"}, {1047, "k nope A B"},
        {1076, "k s A A nope B"}, {1124, "k - A B 1 0"}, {1125, "т - A B 5"}, {1122, "s 10"},
        {1123, "s A 10"},
    };
    // Sets up the obstacles: т3 blocks the third point of a division into five and also lies
    // inside o, s2 is already unbounded, and s3 is parallel to s.
    const Rows extra = {{POINT, "т3 - 1 1"}, {SEGMENT, "s2 C E"}, {EXTEND, "s2"}, {POINT, "F - 100 100"}, {POINT, "G - 200 100"},
                       {SEGMENT, "s3 C F"}, {SEGMENT, "s4 B G"}};
    ASSERT_EQ(Run(extra), QString());
    const QStringList before = Snapshot(true);
    for (const auto& row : failing) {
        // The same rows are played again with one failing row behind them, so a difference from
        // the snapshot can only come from that row.
        Rows rows = extra;
        rows.push_back(row);
        EXPECT_NE(Run(rows), QString()) << row.first << ' ' << row.second.toStdString();
        EXPECT_EQ(Snapshot(true), before) << row.first << ' ' << row.second.toStdString();
    }
}

} // namespace
