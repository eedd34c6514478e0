// Chains of segments drawn in one row, and recorded corrections of smooth
// lines, run as algorithm rows.

#include "operators/opediting.h"
#include "operators/tests/rowtestkit.h"

#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"

#include <cmath>

namespace {

using namespace kv::test::opid;

using kv::test::Rows;

enum : int { POLYLINE = 1182, CORRECTION = 1045, BEZIER = 1121 };

// A sheet and the point A (10, 10).
const Rows kStart = {{SHEET, "Л 2000 2000"}, {POINT, "A - 10 10"}};

class LineShapeTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        m_base.CreateFields();
        m_draft.SetBaseDraft(&m_base);
    }
    void TearDown() override { m_draft.SetBaseDraft(nullptr); }

    QString Run(const Rows& extra)
    {
        Rows rows = kStart;
        rows.insert(rows.end(), extra.begin(), extra.end());
        return RunRows(rows);
    }
    QString Chain(const char* text) { return Run({{POLYLINE, QString::fromUtf8(text)}}); }
    // The names of the draft's records after the standard variables.
    QStringList Names()
    {
        QStringList names;
        bool after = false;
        for (const QString& line : Snapshot()) {
            const QString name = line.section(QLatin1Char(' '), 0, 0);
            if (name == u"Л")
                after = true;
            else if (after)
                names.append(name);
        }
        return names;
    }

    CICDraft m_base;
};

TEST_F(LineShapeTest, ChainOfSegments)
{
    ASSERT_EQ(Chain("A V(100;0) l1 P1 V(0;50) l2 P2"), QString());
    ExpectPoint("P1", 110, 10);
    ExpectPoint("P2", 110, 60);
    ExpectLine("l1", 10, 10, 110, 10);
    ExpectLine("l2", 110, 10, 110, 60);
    EXPECT_NE(Geom<CICGeomSegment>("l1"), nullptr);
    // Vertices first, then the lines.
    EXPECT_EQ(Names(), QStringList({"A", "P1", "P2", "l1", "l2"}));

    // From the origin; a line "-" and a vertex "-" skip, the chain goes on;
    // an absolute position ends its step wherever the chain stands.
    ASSERT_EQ(Chain("- V(100;0) - - V(0;50) l2 P2 P(5;5) l3 P3"), QString());
    EXPECT_EQ(Find("l1"), nullptr);
    ExpectLine("l2", 100, 0, 100, 50);
    ExpectLine("l3", 100, 50, 5, 5);
    EXPECT_EQ(Names(), QStringList({"A", "P2", "P3", "l2", "l3"}));

    // Reversed line.
    ASSERT_EQ(Chain("A V(100;0) l1(-) P1"), QString());
    ExpectLine("l1", 110, 10, 10, 10);
}

TEST_F(LineShapeTest, VectorsOfMissingOrNonPointObjectsStayPut)
{
    // A vector to a missing point, or from a variable, is a zero step; an
    // unclosed vector reads as if closed.
    ASSERT_EQ(Run({{VARIABLE, "z6 90"}, {POLYLINE, "A V(A;Qx) - P1 V(z6;0) - P2 V(10;20 l3 P3"}}), QString());
    ExpectPoint("P1", 10, 10);
    ExpectPoint("P2", 10, 10);
    ExpectLine("l3", 10, 10, 20, 12);
}

TEST_F(LineShapeTest, VerticesUsedAgain)
{
    // "-" jumps back to a vertex of the row, or to a point of the draft.
    ASSERT_EQ(Chain("A V(100;0) l1 P1 V(0;50) l2 P2 - l3 P1 V(10;0) l4 P3 - l5 A"), QString());
    ExpectLine("l3", 110, 60, 110, 10);
    ExpectPoint("P3", 120, 10);
    ExpectLine("l5", 120, 10, 10, 10);
    EXPECT_EQ(Names(), QStringList({"A", "P1", "P2", "P3", "l1", "l2", "l3", "l4", "l5"}));

    const QString again = Chain("A V(100;0) l1 P1 V(0;50) l2 P1");
    EXPECT_TRUE(Starts(again, 5008)) << again.toStdString();
    EXPECT_TRUE(Starts(Chain("A V(100;0) l1 A"), 5008));
    const QString missing = Chain("A V(100;0) l1 P1 - l2 Q");
    EXPECT_TRUE(missing.contains(kv::FormatStr(5005, QStringLiteral("Q")))) << missing.toStdString();
    EXPECT_TRUE(Starts(Run({{POINT, "B - 50 50"}, {SEGMENT, "s A B"}, {POLYLINE, "A - l1 s"}}), 5005));
    // A line name the draft holds.
    EXPECT_TRUE(Starts(Run({{POINT, "B - 50 50"}, {SEGMENT, "s A B"}, {POLYLINE, "A V(10;0) s P1"}}), 5008));
}

TEST_F(LineShapeTest, RoundedVertexAndCurvedSteps)
{
    ASSERT_EQ(Chain("A V(1000;0) l1 P1(200;N) V(0;1000) l2 P2"), QString());
    ASSERT_NE(Geom<CICGeomSplain>("l1"), nullptr);
    ExpectLine("l1", 10, 10, 1010, 210);
    ExpectLine("l2", 1010, 210, 1010, 1010);
    ExpectPoint("N", 1010, 210);
    ExpectPoint("P1", 1010, 10);
    // On the arc about (810, 210), half way round.
    EXPECT_LT(DistanceToLine("l1", 810 + 200 * std::sqrt(0.5), 210 - 200 * std::sqrt(0.5)), 0.5);
    EXPECT_EQ(Names(), QStringList({"A", "P1", "P2", "l1", "N", "l2"}));

    // On the last vertex a rounding changes nothing; going straight on
    // there is no corner to round.
    ASSERT_EQ(Chain("A V(100;0) l1 P1(20;N)"), QString());
    EXPECT_NE(Geom<CICGeomSegment>("l1"), nullptr);
    EXPECT_EQ(Find("N"), nullptr);
    EXPECT_TRUE(Starts(Chain("A V(100;0) l1 P1(20) V(100;0) l2 P2"), 5203));
    EXPECT_TRUE(Starts(Run({{POINT, "N - 0 0"}, {POLYLINE, "A V(100;0) l1 P1(20;N) V(0;100) l2 P2"}}), 5008));

    // Leaves upwards, arrives heading down; reversed when a third part is "-".
    ASSERT_EQ(Chain("A V(100;0) l1(90;-90) P1"), QString());
    const auto* curve = Geom<CICGeomSplain>("l1");
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetNodeCount(), 4);
    CICGeomPoint p;
    curve->GetNode(1, &p, nullptr, nullptr);
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_NEAR(p.y, 25, 1e-6);
    ASSERT_EQ(Chain("A V(100;0) l1(90;-90;-) P1"), QString());
    ExpectLine("l1", 110, 10, 10, 10);
    EXPECT_NE(Geom<CICGeomSplain>("l1"), nullptr);
}

TEST_F(LineShapeTest, PreviewNamesWhatTheRowMade)
{
    ASSERT_EQ(Run({}), QString());
    const QStringList before = Snapshot(true);
    CICOperatorDefinition* definition = m_interp.FindOperatorDefinition(POLYLINE);
    ASSERT_NE(definition, nullptr);
    const CICOperatorBody* body = kv::FindOperatorBody(POLYLINE);
    ASSERT_TRUE(body != nullptr && body->build);
    // The second vector names the first vertex, which only the base
    // draft holds while previewing.
    CICPreviewList list;
    try {
        m_interp.ExecuteOperatorLine(definition, QStringLiteral("A V(100;0) l1 P1 V(P1;A) l2 P2"), 0);
        body->build(m_interp, &list);
    } catch (const CICException& e) {
        ADD_FAILURE() << e.GetErrorMessage().toStdString();
    }
    EXPECT_EQ(Snapshot(true), before);
    // The two lines at least (marks need a view to be sized).
    EXPECT_GE(list.size(), 2u);
    ASSERT_NE(m_base.FindObject(QStringLiteral("l1")), nullptr);
    const auto* p2 = dynamic_cast<const CICGeomPoint*>(m_base.FindObject(QStringLiteral("P2"))->GetGeom());
    ASSERT_NE(p2, nullptr);
    EXPECT_NEAR(p2->x, 10, 1e-6);
    EXPECT_NEAR(p2->y, 10, 1e-6);
}

TEST_F(LineShapeTest, FailingChainLeavesTheDraft)
{
    const Rows setup = {{POINT, "B - 50 50"}};
    ASSERT_EQ(Run(setup), QString());
    const QStringList before = Snapshot();
    for (const char* text : {"A V(10;0) l1 P1 V(0;10) l2 B", "A V(10;0) l1 P1 V(0;10) l2 P2 - l3 Z"}) {
        Rows rows = setup;
        rows.push_back({POLYLINE, QString::fromUtf8(text)});
        EXPECT_NE(Run(rows), QString()) << text;
        EXPECT_EQ(Snapshot(), before) << text;
    }
}

// A smooth line sm through A (10, 10), M1, M2 and B (610, 10); a straight
// line t up from A.
const Rows kSmooth = {{POINT, "M1 - 210 60"}, {POINT, "M2 - 410 60"}, {POINT, "B - 610 10"}, {SMOOTH, "sm A M1 M2 B"},
                      {POINT, "C - 10 110"}, {SEGMENT, "t A C"}};

class CorrectionTest : public LineShapeTest
{
protected:
    QString Correct(int id, const QString& text, const Rows& before = {})
    {
        Rows rows = kSmooth;
        rows.insert(rows.end(), before.begin(), before.end());
        rows.push_back({id, text});
        return Run(rows);
    }
    CICGeomPoint Node(int i)
    {
        CICGeomPoint p;
        Geom<CICGeomSplain>("sm")->GetNode(i, &p, nullptr, nullptr);
        return p;
    }
    double Length(const char* name)
    {
        const auto* line = Geom<CICGeomLine>(name);
        return line->GetLength(line->GetStartParam(), line->GetEndParam());
    }
};

TEST_F(CorrectionTest, NodesFollowTheChord)
{
    // The stretch between the anchor nodes becomes the recorded nodes.
    ASSERT_EQ(Correct(CORRECTION, "sm A B K(0.5;0.1)"), QString());
    ASSERT_EQ(Geom<CICGeomSplain>("sm")->GetNodeCount(), 3);
    EXPECT_NEAR(Node(1).x, 310, 1e-6);
    EXPECT_NEAR(Node(1).y, 70, 1e-6);
    ASSERT_EQ(Correct(CORRECTION, "sm B A K(0.25;0) K(0.75;-0.1)"), QString());
    ASSERT_EQ(Geom<CICGeomSplain>("sm")->GetNodeCount(), 4);
    EXPECT_NEAR(Node(1).x, 160, 1e-6);
    EXPECT_NEAR(Node(1).y, 10, 1e-6);
    EXPECT_NEAR(Node(2).y, -50, 1e-6);

    // The same row on a line whose end lies elsewhere now.
    const Rows moved = {{POINT, "M1 - 210 60"}, {POINT, "M2 - 410 60"}, {POINT, "B - 10 610"}, {SMOOTH, "sm A M1 M2 B"},
                        {CORRECTION, "sm A B K(0.5;0.1)"}};
    ASSERT_EQ(Run(moved), QString());
    EXPECT_NEAR(Node(1).x, -50, 1e-6);
    EXPECT_NEAR(Node(1).y, 310, 1e-6);

    // Both anchors nearest to one node: nothing changes.
    ASSERT_EQ(Correct(CORRECTION, "sm A N K(0.5;0.5)", {{POINT, "N - 15 12"}}), QString());
    EXPECT_EQ(Geom<CICGeomSplain>("sm")->GetNodeCount(), [&] {
        Run(kSmooth);
        return Geom<CICGeomSplain>("sm")->GetNodeCount();
    }());

    EXPECT_TRUE(Starts(Correct(CORRECTION, "t A C K(0.5;0)"), 5016));

    // An end by its share of the line's length: the start, and B.
    ASSERT_EQ(Correct(CORRECTION, "sm 0.000000 B K(0.5;0.1)"), QString());
    ASSERT_EQ(Geom<CICGeomSplain>("sm")->GetNodeCount(), 3);
    EXPECT_NEAR(Node(1).x, 310, 1e-6);
    EXPECT_NEAR(Node(1).y, 70, 1e-6);
}

TEST_F(CorrectionTest, BezierArms)
{
    // Three spans: six arms; the arms as they were redraw the same ends.
    ASSERT_EQ(Correct(BEZIER, "sm 0 A B 3 1 0 5 1 0 1 0 5 1 0 1 0 5 1 0"), QString());
    ExpectLine("sm", 10, 10, 610, 10);
    const double before = [&] {
        Run(kSmooth);
        return Length("sm");
    }();
    ASSERT_EQ(Correct(BEZIER, "sm 0 A B 3 1 0 5 1 0"), QString());
    EXPECT_NEAR(Length("sm"), before, 2.0);
    // More arm groups than spans.
    const QString error = Correct(BEZIER, "sm 0 A B 3 1 0 5 1 0 1 0 5 1 0 1 0 5 1 0 1 0 5 1 0");
    EXPECT_TRUE(error.contains(kv::FormatStr(5225, QStringLiteral("sm")))) << error.toStdString();
    EXPECT_TRUE(Starts(Correct(BEZIER, "t 0 A C 3 1"), 5016));

    // Free arms stretched to a target length; anchors in either order.
    ASSERT_EQ(Correct(BEZIER, "sm 700 A B 3 0 0 5 0 0 0 0 5 0 0 0 0 5 0 0"), QString());
    EXPECT_NEAR(Length("sm"), 700, 0.5);
    const QStringList inOrder = Snapshot();
    ASSERT_EQ(Correct(BEZIER, "sm 700 B A 3 0 0 5 0 0 0 0 5 0 0 0 0 5 0 0"), QString());
    EXPECT_EQ(Snapshot(), inOrder);
    // Fixed arms and no sliding end: no factor helps.
    EXPECT_TRUE(Starts(Correct(BEZIER, "sm 2000 A B 3 1 0 5 1 0"), 16774));
}

TEST_F(CorrectionTest, SlidingEnd)
{
    // The start slides up t from A towards C until the line is 616 long;
    // A follows the line's start.
    ASSERT_EQ(Correct(BEZIER, "sm 616 A(t;A;C) B 3 1 0 5 1 0"), QString());
    const auto* sm = Geom<CICGeomSplain>("sm");
    ASSERT_NE(sm, nullptr);
    EXPECT_NEAR(Length("sm"), 616, 0.5);
    CICGeomPoint start;
    sm->GetStartPoint(&start);
    EXPECT_NEAR(start.x, 10, 1e-6);
    EXPECT_GT(start.y, 10.5);
    EXPECT_LT(start.y, 110);
    ExpectPoint("A", start.x, start.y);
    ExpectPoint("B", 610, 10);

    EXPECT_TRUE(Starts(Correct(BEZIER, "sm 616 A(t;A;N) B 3 1", {{POINT, "N - 10 12"}}), 5211));
}

} // namespace
