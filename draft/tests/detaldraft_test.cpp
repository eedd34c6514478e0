/*
 * Tests contours and pieces in two forms: draft-bound ones, whose points and lines are records in
 * the fixture's draft, and model ones, which hold their own splines. Small builders put named
 * geometry into the draft and chain the record pointers into a contour, or string splines into a
 * closed outline, and the tests then edit, cut, spread, unfold, draw or archive the result.
 * Building a model object from a draft object links the two halves. Message box texts come from
 * one shared recording service, so a test clears it just before the call whose reports it counts.
 * Loop checks run through exceptions instead, reduced to a resource id where 0 means that nothing
 * was raised.
 */
#include "draft/detalcontourdraft.h"
#include "draft/detalcontourmodel.h"
#include "draft/detaldraft.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "detaltestsupport.h"
#include "drafttestsupport.h"

#include "geometry/drawvector.h"
#include "geometry/tests/recordingdrawvector.h"
#include "geometry/exception.h"
#include "geometry/linefont.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>
#include "geometry/planarmath.h"

namespace {

// The texts of the message boxes shown since the recording was cleared.
QStringList Shown()
{
    // Reading does not clear the recording, so a caller that wants the messages of one call has to
    // clear it first.
    QStringList texts;
    for (const auto& e : kv::CurrentRecordingService()->shown)
        texts.append(e.text);
    return texts;
}

// A draft with named points and segments, and contours over them.
class DraftPieceTest : public CDraftFixture
{
protected:
    // Relies on AddGeomObject leaving the new record current. Names must be new within the draft,
    // which is why loops that build several shapes put a counter or tag into them.
    BYTE* Point(const QString& name, double x, double y)
    {
        CICGeomPoint p(x, y);
        draft.AddGeomObject(&p, name);
        return draft.GetCurRecordPtr();
    }
    BYTE* Segment(const QString& name, double x1, double y1, double x2, double y2)
    {
        CICGeomSegment s(x1, y1, x2, y2);
        draft.AddGeomObject(&s, name);
        return draft.GetCurRecordPtr();
    }
    // A chain through the points, one new segment per line; closed ones get
    // a Border kind, open ones a Mark kind.
    void Chain(CICDetalContourDraft& c, const std::vector<std::pair<double, double>>& pts, bool closed,
               const QString& prefix = QStringLiteral("P"))
    {
        // The draft is set first, because the records added below belong to it. Points and lines
        // go into separate lists, so line i is taken to run from point i to the next point.
        c.SetDraft(&draft);
        if (closed) {
            CICDetalKindBorder k;
            c.SetKind(&k);
        } else {
            CICDetalKindMark k;
            c.SetKind(&k);
        }
        std::vector<BYTE*> points;
        for (size_t i = 0; i < pts.size(); ++i)
            points.push_back(Point(prefix + QString::number(i), pts[i].first, pts[i].second));
        // Four points give four lines when closed and three when open. An open chain needs at
        // least one point, since the unsigned subtraction would wrap on an empty list.
        const size_t lines = closed ? pts.size() : pts.size() - 1;
        for (size_t i = 0; i < lines; ++i) {
            const auto& a = pts[i];
            // The modulo leads the last line of a closed chain back to point 0; for an open chain
            // it has no effect.
            const auto& b = pts[(i + 1) % pts.size()];
            c.AddLineRecord(Segment(QStringLiteral("L") + prefix + QString::number(i), a.first, a.second, b.first,
                                    b.second));
        }
        for (BYTE* r : points)
            c.AddPointRecord(r);
        // Has to follow both lists, as it derives each line's parameter range from the points
        // around it. With 0 a chain that turns back on itself is accepted here, so tests that care
        // call it again with 1.
        c.UpdateLineParams(0);
    }
    QString NameOf(BYTE* record) { return draft.GetObjectOf(record)->GetName(); }
    static std::vector<std::pair<double, double>> Square(double s = 100.0)
    {
        return {{0, 0}, {0, s}, {s, s}, {s, 0}};
    }
};

// Runs the call and turns a CICException into its resource id; 0 stands for no exception.
// Exceptions of other types are not caught here and reach the test.
unsigned IdOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CICException& e) {
        return e.GetResourceId();
    }
    return 0;
}

std::unique_ptr<CICGeomSplain> Spline(std::initializer_list<std::pair<double, double>> pts)
{
    auto s = std::make_unique<CICGeomSplain>();
    for (const auto& p : pts)
        s->AddNode(CICGeomPoint(p.first, p.second), SplainPointNode);
    // Rebuilt once after the last node, so that the spline handed out already matches its nodes.
    s->Rebuild(0);
    return s;
}

// A closed model contour of two-node splines through the points.
std::unique_ptr<CICDetalContourModel> Outline(const std::vector<std::pair<double, double>>& pts)
{
    auto c = std::make_unique<CICDetalContourModel>();
    CICDetalKindBorder k;
    c->SetKind(&k);
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        // Each corner goes in twice, as the end of one spline and the start of the next, so
        // neighbours meet exactly. The modulo closes the outline at point 0.
        c->AddLine(Spline({a, b}));
    }
    return c;
}

// ---- draft-bound contour ----

TEST_F(DraftPieceTest, LoopIsRaisedOnlyWhenChecked)
{
    CICDetalContourDraft c;
    c.SetDraft(&draft);
    CICDetalKindBorder border;
    c.SetKind(&border);
    // L and M lie on the same axis but run in opposite directions: L towards +x, M towards -x.
    BYTE* l = Segment("L", 0, 0, 100, 0);
    BYTE* m = Segment("M", 50, 0, 20, 0);
    c.AddPointRecord(Point("P0", 20, 0));
    c.AddPointRecord(Point("P1", 90, 0));   // beyond P2: the chain turns back on L
    c.AddPointRecord(Point("P2", 50, 0));
    // L is added twice on purpose: one record may serve two neighbouring positions. Position 0
    // covers x from 20 to 90 and position 1 goes from 90 back to 50, which is the loop; position 2
    // returns on M from 50 to 20.
    c.AddLineRecord(l);
    c.AddLineRecord(l);
    c.AddLineRecord(m);
    EXPECT_EQ(IdOf([&] { c.UpdateLineParams(0); }), 0u);
    QString text;
    // Caught by hand instead of through IdOf, because the text has to be compared: it must name
    // P1, the point where the direction changes.
    try {
        c.UpdateLineParams(1);
    } catch (const CICException& e) {
        text = e.GetErrorMessage();
    }
    EXPECT_EQ(text, QStringLiteral("В точке \"P1\" образуется петля"));

    // With 40 in place of 90 the two stretches on L run 20 to 40 and 40 to 50, both forward, so
    // the same check passes.
    c.SetPointRecord(1, Point("P3", 40, 0));   // between P0 and P2: no loop
    EXPECT_EQ(IdOf([&] { c.UpdateLineParams(1); }), 0u);
}

TEST_F(DraftPieceTest, NextPointAndParametersOfClosedAndOpenChains)
{
    CICDetalContourDraft closed, open;
    Chain(closed, {{0, 0}, {100, 0}, {50, 80}}, true, "C");
    Chain(open, {{0, 0}, {100, 0}, {100, 60}}, false, "O");
    // Past the last point a closed chain wraps, so the result is the very same geometry pointer as
    // for point 0.
    EXPECT_EQ(closed.GetNextPointGeom(2), closed.GetPointGeom(0));
    EXPECT_NEAR(open.GetLineEndParam(1), 60.0, 1e-9);
    EXPECT_EQ(closed.GetPointCount(), 3);
    EXPECT_EQ(open.GetPointCount(), 3);
    // The two getters treat a bad index differently: a missing notch length gives -1, the same
    // value that is stored for a notch without a length of its own, while a line index equal to
    // the count throws.
    EXPECT_DOUBLE_EQ(open.GetObliqueNotchLength(5), -1.0);
    EXPECT_THROW(open.GetLine(2), CInvalidArgException);
}

TEST_F(DraftPieceTest, CheckGeometryReportsPointsOffTheirLines)
{
    struct Case { double side; int result; int messages; };
    // Point B sits the given distance above the end of a horizontal segment, so its offset is
    // exactly that distance. The limit lies between the two cases: 12.0 is accepted, 12.5 is
    // reported.
    for (const Case& k : {Case{12.5, 0, 1}, Case{12.0, 1, 0}}) {
        CICDetalContourDraft c;
        c.SetDraft(&draft);
        CICDetalKindMark mark;
        c.SetKind(&mark);
        const QString tag = QString::number(k.side);
        // The expected message count doubles as a name suffix, 1 in the first round and 0 in the
        // second, because both rounds add to the same draft.
        c.AddPointRecord(Point("A" + QString::number(k.messages), 0, 0));
        c.AddPointRecord(Point("B" + QString::number(k.messages), 100, k.side));
        c.AddLineRecord(Segment("S" + QString::number(k.messages), 0, 0, 100, 0));
        c.UpdateLineParams(0);
        kv::CurrentRecordingService()->Clear();
        EXPECT_EQ(c.CheckGeometry(0), k.result) << tag.toStdString();
        const QStringList report = Shown();
        ASSERT_EQ(report.size(), k.messages) << tag.toStdString();
        if (k.messages) {
            EXPECT_EQ(report[0], QStringLiteral("Точка \"B1\" не лежит на линии \"S1\"."));
            // The argument chooses how the fault is told: 0 shows a message and returns 0, 1
            // raises an exception instead.
            EXPECT_EQ(IdOf([&] { c.CheckGeometry(1); }), 5031u);
        }
    }
}

TEST_F(DraftPieceTest, CopyRotatedStartsTheLoopAtTheGivenPosition)
{
    CICDetalContourDraft source;
    Chain(source, {{0, 0}, {0, 100}, {50, 150}, {100, 100}, {100, 0}}, true);
    // Put on the source only to show that the rotated copy leaves notches behind.
    source.AddNotchPointRecord(source.GetPointRecord(1));
    CICDetalContourDraft copy;
    // The copy is given neither draft nor kind beforehand; its kind comes from the source, as the
    // last check shows.
    copy.CopyRotated(source, 2, -1);
    ASSERT_EQ(copy.GetLineCount(), 5);
    // Position j of the copy is position (2 + j) mod 5 of the source. Points, lines and parameter
    // ranges must rotate together, or a line would end up between the wrong points.
    const int expected[] = {2, 3, 4, 0, 1};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(copy.GetPointRecord(j), source.GetPointRecord(expected[j]));
        EXPECT_EQ(copy.GetLineRecord(j), source.GetLineRecord(expected[j]));
        EXPECT_DOUBLE_EQ(copy.GetLineEndParam(j), source.GetLineEndParam(expected[j]));
    }
    EXPECT_EQ(copy.GetNotchPointCount(), 0);
    EXPECT_TRUE(copy.HasKind(KV_RUNTIME_CLASS(CICDetalKindBorder)));
}

TEST_F(DraftPieceTest, ModelContourOfSegmentsAndObliqueNotches)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    BYTE* notch = Point("N", 0, 50);
    BYTE* dir = Point("D", 100, 50);
    // An oblique notch is spread over three parallel lists: place, length and direction point.
    // Each add must be matched in the other two, so that one index describes one notch.
    c.AddObliqueNotchRecord(notch);
    c.AddObliqueNotchLength(30.0);
    c.AddObliqueNotchEndRecord(dir);
    c.AddObliqueNotchRecord(notch);
    // The same notch again with -1 for the length, which makes the direction point itself the end.
    c.AddObliqueNotchLength(-1.0);
    c.AddObliqueNotchEndRecord(dir);
    c.AddNotchPointRecord(notch);
    std::unique_ptr<CICDetalObject> made = c.CreateModelObject();
    // Only a borrowed view; made keeps ownership, so it has to live until the last check.
    auto* model = dynamic_cast<CICDetalContourModel*>(made.get());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetLineCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The draft lines are segments, yet the model holds splines; a straight line becomes one
        // with just its two ends as nodes.
        auto* s = dynamic_cast<CICGeomSplain*>(model->GetLine(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetNodeCount(), 2);
        CICDPoint p;
        model->GetPointAt(p, i);
        EXPECT_NEAR(p.x, Square()[size_t(i)].first, 1e-6);
        EXPECT_NEAR(p.y, Square()[size_t(i)].second, 1e-6);
    }
    // 30 units from (0, 50) towards (100, 50) end at (30, 50). The second notch has no length and
    // ends at x = 100.
    EXPECT_NEAR(model->GetObliqueNotchEnd(0)->x, 30.0, 1e-6);
    EXPECT_NEAR(model->GetObliqueNotchEnd(0)->y, 50.0, 1e-6);
    EXPECT_NEAR(model->GetObliqueNotchEnd(1)->x, 100.0, 1e-6);
    EXPECT_EQ(model->GetNotchPointCount(), 1);
    EXPECT_TRUE(model->HasKind(KV_RUNTIME_CLASS(CICDetalKindBorder)));
}

TEST_F(DraftPieceTest, CollectCrossingsKeepsTheLineOrderAndDropsNearOnes)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);   // line 0 runs up the left side
    struct Case { const char* what; double x1, y1, x2, y2; int count; double firstX; };
    // The counts include both ends of the crossing line. In the second case the line meets the
    // left side at (0, 95) and the top at (5, 100), about 7 apart, so only the first stays. In the
    // third the crossing at x = 100 is 5 from the end at 105 and is dropped in favour of that end.
    const Case cases[] = {
        {"two crossings", -50, 50, 150, 50, 4, 0.0},
        {"two close crossings", -50, 45, 50, 145, 3, 0.0},
        {"crossing near the end", -50, 50, 105, 50, 3, 0.0},
        {"backwards", 150, 50, -50, 50, 4, 100.0},
    };
    for (const Case& k : cases) {
        CICGeomSegment line(k.x1, k.y1, k.x2, k.y2);
        // Both arrays must have room for the number of entries passed to the call, here 10, with
        // the ends counted in.
        CICGeomPoint points[10];
        double params[10];
        ASSERT_EQ(c.CollectCrossings(&line, 10, points, params), k.count) << k.what;
        // The ends take the first and last places and the crossings lie between them in running
        // order. This is why the backward line meets x = 100 first.
        EXPECT_NEAR(points[0].x, k.x1, 1e-9) << k.what;
        EXPECT_NEAR(points[1].x, k.firstX, 1e-6) << k.what;
        EXPECT_NEAR(points[k.count - 1].x, k.x2, 1e-9) << k.what;
    }
    CICGeomPoint points[10];
    double params[10];
    // A line of the contour itself gives just its two ends: the neighbouring lines touch it only
    // there.
    EXPECT_EQ(c.CollectCrossings(c.GetLine(0), 10, points, params), 2);
}

TEST_F(DraftPieceTest, FindPointsOnLineNeedsTwoPoints)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    // The diagonal of the square passes through corners 0 and 2 and misses the other two.
    BYTE* diagonal = Segment("DG", 0, 0, 100, 100);
    auto* line = static_cast<CICGeomLine*>(draft.GetObjectOf(diagonal)->GetGeom());
    int first = -1, second = -1;
    ASSERT_EQ(c.FindPointsOnLine(line, first, second), 1);
    // Compared through min and max because the order in which the two positions come back is left
    // open.
    EXPECT_EQ(std::min(first, second), 0);
    EXPECT_EQ(std::max(first, second), 2);
    CICGeomSegment one(0, 0, 50, 10);
    // A marker value no position can have. This segment meets only corner 0, so the search fails
    // and must leave the outputs as they were.
    first = second = -7;
    EXPECT_EQ(c.FindPointsOnLine(&one, first, second), 0);
    EXPECT_EQ(first, -7);
}

// A recording target that can pose as a window or as another device. The flag starts at 0, so a
// fresh one counts as no window.
class CWindowCounter : public CICRecordingDrawVector
{
public:
    int m_bWindow = 0;
    int IsWindow() const override { return m_bWindow; }
};

TEST_F(DraftPieceTest, PointsAreMarkedOnlyInWindows)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    CWindowCounter device, window;
    window.m_bWindow = 1;
    c.Draw(nullptr, &device);
    c.Draw(nullptr, &window);
    // Both targets get the same contour, so the surplus segments in the window are the point
    // marks.
    EXPECT_GT(window.segments.size(), device.segments.size());
    EXPECT_TRUE(std::any_of(window.pens.begin(), window.pens.end(), [](const auto& pen) { return pen.kind == 3; }));
}

// ---- draft contour edits ----

TEST_F(DraftPieceTest, ReverseClosedAndOpenChains)
{
    for (bool closed : {true, false}) {
        CICDetalContourDraft c;
        Chain(c, Square(), closed, closed ? "C" : "O");
        std::vector<BYTE*> p, l;
        for (int i = 0; i < 4; ++i)
            p.push_back(c.GetPointRecord(i));
        for (int i = 0; i < c.GetLineCount(); ++i)
            l.push_back(c.GetLineRecord(i));
        c.Reverse(0);
        const std::vector<int> points = closed ? std::vector<int>{0, 3, 2, 1} : std::vector<int>{3, 2, 1, 0};
        const std::vector<int> lines = closed ? std::vector<int>{3, 2, 1, 0} : std::vector<int>{2, 1, 0};
        ASSERT_EQ(c.GetLineCount(), int(lines.size()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.GetPointRecord(i), p[size_t(points[size_t(i)])]) << closed << " point " << i;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(c.GetLineRecord(int(i)), l[size_t(lines[i])]) << closed << " line " << i;
        // The strict check would raise if a reversed line no longer ran between its two points
        // without turning back.
        EXPECT_EQ(IdOf([&] { c.UpdateLineParams(1); }), 0u);
    }
}

TEST_F(DraftPieceTest, InsertCutPointsNamesTheNewPointAfterTheNearerEnd)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);   // line 3 runs along the bottom from (100, 0)
    BYTE* bottom = c.GetLineRecord(3);
    int counter = 4, startPos = -1, endPos = -1;
    // Ends at y = 60, below the top side, so it crosses only the bottom at (50, 0). That is 40
    // from its start and 60 from its end, hence the name prefix of the start.
    CICGeomSegment cut(50, -40, 50, 60);
    c.InsertCutPoints(&cut, "A", "B", QString(), counter, startPos, endPos, 1);
    // The counter is raised before it is used: 4 becomes 5 and the new point is A5. The raised
    // value goes back to the caller, so the next name differs.
    EXPECT_EQ(counter, 5);
    ASSERT_EQ(c.GetPointRecordCount(), 5);
    EXPECT_EQ(NameOf(c.GetPointRecord(4)), QStringLiteral("A5"));
    // The line is not split in the draft: its record now stands at positions 3 and 4, with the new
    // point 4 between them, and only the parameter ranges differ.
    EXPECT_EQ(c.GetLineRecord(3), bottom);
    EXPECT_EQ(c.GetLineRecord(4), bottom);
    EXPECT_EQ(startPos, 4);
    EXPECT_EQ(IdOf([&] { c.UpdateLineParams(1); }), 0u);

    // Ends that are contour points already: nothing new.
    CICGeomSegment through(0, 0, 100, 100);
    c.InsertCutPoints(&through, "A", "B", QString(), counter, startPos, endPos, 1);
    EXPECT_EQ(c.GetPointRecordCount(), 5);
    EXPECT_EQ(startPos, 0);
    EXPECT_EQ(endPos, 2);

    // A name that is taken stops the edit.
    CICDetalContourDraft d;
    Chain(d, Square(), true, "Q");
    // Setting the counter back makes the next name A5 once more, and the first contour has already
    // put a point of that name into the shared draft.
    counter = 4;
    EXPECT_EQ(IdOf([&] { d.InsertCutPoints(&cut, "A", "B", QString(), counter, startPos, endPos, 1); }),
              unsigned(IDS_DRAFT_OBJECT_EXISTS));
}

TEST_F(DraftPieceTest, DetachLineGivesEachPositionItsOwnLine)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    BYTE* bottom = c.GetLineRecord(3);
    int counter = 0, s = 0, e = 0;
    CICGeomSegment cut(50, -40, 50, 60);
    c.InsertCutPoints(&cut, "A", "B", QString(), counter, s, e, 1);
    // Taken after the cut point was inserted, so the difference below counts only what DetachLine
    // adds.
    const int rows = draft.GetNumRecords();
    c.DetachLine(bottom, QStringLiteral("d"), counter);
    // Two positions used the bottom line, so two records are added, and the old one stays in the
    // draft for other users.
    EXPECT_EQ(draft.GetNumRecords(), rows + 2);
    EXPECT_NE(c.GetLineRecord(3), bottom);
    EXPECT_NE(c.GetLineRecord(4), bottom);
    EXPECT_NE(c.GetLineRecord(3), c.GetLineRecord(4));
    // The new line covers only its own stretch, from (100, 0) to (50, 0), and not the full 100 of
    // the line it came from.
    EXPECT_NEAR(c.GetLine(3)->GetLength(c.GetLine(3)->GetStartParam(), c.GetLine(3)->GetEndParam()), 50.0, 1e-6);
}

TEST_F(DraftPieceTest, CutSidesMarkOnlyCrossedLines)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);
    CICGeomSegment cut(50, -40, 50, 140);   // crosses top and bottom
    CICDraftRecordArray records = {c.GetLineRecord(0), c.GetLineRecord(1), c.GetLineRecord(3)};
    // Both result lists run parallel to the records and are sized by the caller beforehand.
    std::vector<char> crossed(3, 0);
    std::vector<int> sides(3, 0);
    c.GetCutSides(&cut, records, crossed, sides, 1);
    EXPECT_EQ(crossed[0], 0);
    // A line that is not crossed lies wholly on one side, so it gets a side other than 0. Which
    // sign means which side is left open here.
    EXPECT_NE(sides[0], 0);
    EXPECT_EQ(crossed[1], 1);
    EXPECT_EQ(crossed[2], 1);
}

TEST_F(DraftPieceTest, UnfoldAppendsTheMirroredSide)
{
    CICDetalContourDraft c;
    Chain(c, Square(), true);   // line 2 runs down the right side
    c.AddNotchPointRecord(Point("N1", 100, 50));   // on the fold: stays single
    c.AddNotchPointRecord(Point("N2", 0, 50));
    CICDraftRecordArray copied;
    CICGeomSegment fold;
    int counter = 1;
    const int rows = draft.GetNumRecords();
    c.Unfold(3, copied, QStringLiteral("m"), fold, counter, rows);
    EXPECT_NEAR(fold.x1, 100.0, 1e-9);
    EXPECT_NEAR(fold.y1, 100.0, 1e-9);
    // The fold line itself goes: three lines stay and three mirrored ones join them. Of the four
    // points the two on the fold are shared, so only two get a copy, which makes six.
    ASSERT_EQ(c.GetLineCount(), 6);
    ASSERT_EQ(c.GetPointRecordCount(), 6);
    EXPECT_EQ(draft.GetNumRecords(), rows + 6);   // three lines, two points, one notch
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    // The outputs come in the order minimum x, maximum x, maximum y, minimum y; passing them in
    // another order compiles just as well.
    c.GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(maxX, 200.0, 1e-6);
    EXPECT_NEAR(minX, 0.0, 1e-6);
    // N1 lies on the fold and is its own mirror image; N2 at x = 0 gains a partner at x = 200,
    // appended behind the others.
    EXPECT_EQ(c.GetNotchPointCount(), 3);
    EXPECT_NEAR(c.GetNotchPoint(2)->x, 200.0, 1e-6);
    EXPECT_NEAR(c.GetPointGeom(0)->x, 100.0, 1e-9);   // starts at the fold's end
    EXPECT_NEAR(c.GetPointGeom(0)->y, 0.0, 1e-9);
}

TEST_F(DraftPieceTest, SpreadingMovesASharedPointOnce)
{
    CICDetalContourDraft border, mark;
    Chain(border, Square(), true);
    BYTE* shared = border.GetPointRecord(1);
    mark.SetDraft(&draft);
    // The mark starts at the border's own point record, so both contours refer to one point in the
    // draft.
    CICDetalKindMark k;
    mark.SetKind(&k);
    mark.AddPointRecord(shared);
    mark.AddPointRecord(Point("M1", 50, 50));
    mark.AddLineRecord(Segment("ML", 0, 100, 50, 50));
    mark.UpdateLineParams(0);
    CICDraftRecordArray records;
    border.CollectRecords(records);
    mark.CollectRecords(records);
    // One flag per collected record, handed to both calls below. It is what keeps the shared point
    // from being moved again by the second contour: two shifts would put it at 14 or -10.
    std::vector<char> done(records.size(), 0);
    const CICDetalTransform a{-5, 0, 0}, b{7, 3, 0};
    CICGeomSegment divider(200, -50, 200, 150);   // every point on one side
    CICDetalCutInfo info;
    border.TransformDraftObjects(a, b, CICGeomPoint(0, 0), &divider, records, done, info);
    mark.TransformDraftObjects(a, b, CICGeomPoint(0, 0), &divider, records, done, info);
    const CICGeomPoint* p = border.GetPointGeom(1);
    // The side is read from the point after its move. That is sound because the divider stands at
    // x = 200 and the shift is at most 7, so no point changes sides.
    const double dx = divider.SideOfPoint(p) > 0 ? 7 : -5;
    EXPECT_NEAR(p->x, dx, 1e-9);
    EXPECT_NEAR(mark.GetPointGeom(1)->x, 50 + dx, 1e-9);
    EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](char d) { return d != 0; }));

    CICDraftRecordArray missing;   // a record without a place: "Bad geom"
    std::vector<char> none;
    EXPECT_THROW(border.TransformDraftObjects(a, b, CICGeomPoint(0, 0), &divider, missing, none, info),
                 CICGeomException);
}

TEST_F(DraftPieceTest, SpreadingOpensTheContourAtTheCut)
{
    draft.SetNearDistance(12.0);
    draft.SetSplainAngleDist(10.0);
    struct Case { int type; double open; int lines; bool segment; };
    // A type-1 opening shorter than 5 × "$SplainAngleDist" is a segment.
    const Case cases[] = {{1, 10.0, 8, true}, {1, 40.0, 8, false}, {0, 40.0, 8, true}, {0, 5.0, 6, true}};
    int n = 0;
    for (const Case& k : cases) {
        CICDetalContourDraft c;
        // Points 2 and 5 lie on the divider and are the ones that split. Each becomes two points
        // with a new line between, which takes six to eight. The running number keeps names apart
        // in the shared draft.
        Chain(c, {{0, 0}, {0, 100}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}, true, "S" + QString::number(n++));
        CICDraftRecordArray records;
        c.CollectRecords(records);
        std::vector<char> done(records.size(), 0);
        const CICDetalTransform a{-k.open, 0, 0}, b{k.open, 0, 0};
        CICGeomSegment divider(50, 0, 50, 100);
        CICDetalCutInfo info;
        info.type1 = info.type2 = k.type;
        info.pattern = QStringLiteral("r");
        info.name1 = QStringLiteral("K") + QString::number(n);
        info.name2 = QStringLiteral("Z") + QString::number(n);
        // The info holds only a pointer to this counter, so it must outlive the transform call.
        int counter = 1;
        info.counter = &counter;
        c.TransformDraftObjects(a, b, CICGeomPoint(50, 0), &divider, records, done, info);
        ASSERT_EQ(c.GetLineCount(), k.lines) << k.type << " " << k.open;
        ASSERT_EQ(c.GetPointRecordCount(), k.lines);
        if (k.lines == 6)
            continue;
        // The first opening follows the cut's first point (50, 0), at its end.
        const int opening = 6;
        const CICGeomLine* line = c.GetLine(opening);
        EXPECT_EQ(dynamic_cast<const CICGeomSegment*>(line) != nullptr, k.segment) << k.type << " " << k.open;
        // Point 2 has split before this place, so the old point 5 has moved to position 6 and its
        // twin stands at 7. The new line lies between them.
        const CICGeomPoint* p = c.GetPointGeom(opening);
        const CICGeomPoint* q = c.GetPointGeom(opening + 1 == c.GetPointRecordCount() ? 0 : opening + 1);
        EXPECT_NEAR(std::fabs(p->x - q->x), 2 * k.open, 1e-6);
        EXPECT_EQ(IdOf([&] { c.UpdateLineParams(1); }), 0u);
    }
}

TEST_F(DraftPieceTest, DartOpeningClosesAtItsTip)
{
    draft.SetNearDistance(12.0);
    draft.SetSplainAngleDist(5.0);
    CICDetalContourDraft c;
    Chain(c, {{0, 0}, {0, 100}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}, true, "T");
    CICDraftRecordArray records;
    c.CollectRecords(records);
    std::vector<char> done(records.size(), 0);
    const CICDetalTransform a{-20, 0, 0}, b{20, 0, 0};
    CICGeomSegment divider(50, 0, 50, 100);
    CICDetalCutInfo info;
    // Type 2 puts a tip between the two halves of a split point, so each end of the cut adds two
    // points and two lines: 6 + 4 = 10.
    info.type1 = info.type2 = 2;
    info.pattern = QStringLiteral("v");
    info.name1 = QStringLiteral("V1");
    info.name2 = QStringLiteral("V2");
    c.TransformDraftObjects(a, b, CICGeomPoint(50, 0), &divider, records, done, info);
    ASSERT_EQ(c.GetLineCount(), 10);
    ASSERT_EQ(c.GetPointRecordCount(), 10);
    struct Tip { int index; double x, y; };
    // Going round from the right, (50, 0) turns into (70, 0), then the tip, then (30, 0), at
    // positions 7, 8 and 9. The tips stay where the cut was, while the halves move 20 to either
    // side.
    for (const Tip& t : {Tip{8, 50, 0}, Tip{3, 50, 100}, Tip{7, 70, 0}, Tip{9, 30, 0}}) {
        EXPECT_NEAR(c.GetPointGeom(t.index)->x, t.x, 1e-6) << t.index;
        EXPECT_NEAR(c.GetPointGeom(t.index)->y, t.y, 1e-6) << t.index;
    }
}

// ---- records a contour uses ----

TEST_F(DraftPieceTest, DeletedRecordsLeaveTheContourInsteadOfDangling)
{
    CICDetalDraft made;
    auto contour = std::make_unique<CICDetalContourDraft>();
    Chain(*contour, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, -20}}, true);
    BYTE* gone = contour->GetPointRecord(4);
    BYTE* notch = Point("N", 0, 50);
    contour->AddNotchPointRecord(notch);
    made.GetDetal().AddObject(std::move(contour));
    draft.AddDetal(&made, "Деталь1");
    // From here on the test works with the piece fetched back from the draft's current record,
    // since that is the one the draft tells about deletions.
    auto* piece = dynamic_cast<CICDetalDraft*>(draft.GetObjectOf(draft.GetCurRecordPtr()));
    ASSERT_NE(piece, nullptr);
    auto* c = dynamic_cast<CICDetalContourDraft*>(piece->GetDetal().GetObjectAt(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(piece->UsesRecord(gone), 1);

    for (BYTE* record : {gone, notch}) {
        // The row is looked up anew in each round, because deleting a record can shift the rows
        // behind it.
        draft.GotoRecord(draft.GetRecordRowNum(record));
        draft.Delete();
    }
    EXPECT_EQ(c->GetPointGeom(4), nullptr);   // no freed memory read
    // The old pointer serves only as a value to compare with; the record behind it no longer
    // exists.
    EXPECT_EQ(piece->UsesRecord(gone), 0);
    // Until this call the emptied position stays in the list and yields a null point. The call
    // removes it together with one line, so five of each become four that still close, and it
    // drops the notch as well.
    piece->AfterPostInDraft();
    EXPECT_EQ(c->GetPointRecordCount(), 4);
    EXPECT_EQ(c->GetLineCount(), 4);
    EXPECT_EQ(c->GetNotchPointCount(), 0);
    EXPECT_EQ(IdOf([&] { c->UpdateLineParams(1); }), 0u);
}

// ---- piece as draft object ----

TEST_F(DraftPieceTest, NewPieceOrderInfoTextAndGrainAngles)
{
    CICDetalDraft piece;
    EXPECT_EQ(piece.GetDetalOrderNumber(), 2147483647);
    CICDetalInfo& info = piece.GetDetal().GetInfo();
    info.m_strClass = QStringLiteral("А");
    info.m_nMainCount = 2;
    info.m_nMirroredCount = 1;
    info.m_dDeviation = 0.05;
    EXPECT_EQ(piece.GetInfoText(), QStringLiteral("А 2 1  0.05"));

    struct Case { int direction; double angle; };
    // The piece has no grain line and no angle of its own yet, so the angle follows the default
    // direction: up, right, down and left for 0 to 3.
    for (const Case& k : {Case{0, kGeomPi / 2}, Case{1, 0.0}, Case{2, -kGeomPi / 2}, Case{3, kGeomPi}}) {
        CICDetalDraft::SetDefaultGrainSource([&](const CICDraft*) { return k.direction; });
        EXPECT_DOUBLE_EQ(piece.GetGrainAngle(), k.angle) << k.direction;
    }
    // The source is static and the lambda refers to a loop variable that is gone, so it must be
    // taken out before anything asks for a default again.
    CICDetalDraft::SetDefaultGrainSource(nullptr);

    ASSERT_TRUE(piece.AddGrainAngle(kGeomPi / 6));
    EXPECT_DOUBLE_EQ(piece.GetGrainAngle(), kGeomPi / 6);
    CICGeomSegment xAxis(0, 0, 100, 0);
    // Mirroring in the x axis turns an angle of 30 degrees into -30.
    piece.MirrorGrainAngles(&xAxis);
    EXPECT_NEAR(piece.GetGrainAngleAt(0), -kGeomPi / 6, 1e-9);
}

TEST_F(DraftPieceTest, FreeGrainDrawsTheStarOnTheFirstAngleOnly)
{
    struct Case { double deviation; size_t segments; };
    // Each of the two angles draws four segments, eight in all. The deviation of -1000 adds a star
    // of three segments once, which gives 11; a star on both angles would give 14.
    for (const Case& k : {Case{0.05, 8}, Case{-1000.0, 11}}) {
        CICDetalDraft piece;
        piece.GetDetal().GetInfo().m_dDeviation = k.deviation;
        piece.AddGrainAngle(0.0);
        piece.AddGrainAngle(kGeomPi / 2);
        CWindowCounter target;
        piece.DrawGrainAngles(nullptr, &target);
        EXPECT_EQ(target.segments.size(), k.segments) << k.deviation;   // line and arrow per angle
    }
}

TEST_F(DraftPieceTest, HorizontalGrainLineGivesZeroWhicheverWayItPoints)
{
    struct Case
    {
        double x2, y2, angle;
    };
    const Case cases[] = {
        {-10, 0, 0.0},                 // pointing left: 0, not π
        {10, 0, 0.0},
        {-10, 0.00005, 0.0},           // |dy| not above 0.0001
        {-10, 10, 3 * kGeomPi / 4},
        {0, -10, -kGeomPi / 2},
        {0.00002, 0.00002, 0.0},       // too short
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString tag = QString::number(n++);
        // This piece gets its angle from a base line vector and not from a stored angle, so both
        // queries below have to read the vector's two points.
        CICDetalDraft piece;
        auto v = std::make_unique<CICDetalVectorDraft>();
        v->SetDraft(&draft);
        // The number in the names keeps the points of each round apart, as all rounds share one
        // draft.
        v->SetRecords(Point("G" + tag, 0, 0), Point("H" + tag, c.x2, c.y2));
        CICDetalKindBaseLine k;
        v->SetKind(&k);
        piece.GetDetal().AddObject(std::move(v));
        EXPECT_NEAR(piece.GetGrainAngle(), c.angle, 1e-12) << c.x2 << " " << c.y2;
        EXPECT_NEAR(piece.GetDetal().GetGrainAngleOf(0), c.angle, 1e-12) << c.x2 << " " << c.y2;
    }

    // Building the model still turns a piece whose grain line points left
    // by π, so that the grain runs along +x.
    CICDetal piece;
    auto grain = std::make_unique<CICDetalVectorDraft>();
    grain->SetDraft(&draft);
    grain->SetRecords(Point("L1", 0, 0), Point("L2", -10, 0));
    CICDetalKindBaseLine k;
    grain->SetKind(&k);
    piece.AddObject(std::move(grain));
    std::unique_ptr<CICDetalModel> model = piece.CreateModel("Полочка", 0, {}, 0);
    const auto* turned = dynamic_cast<const CICDetalVector*>(model->GetObjectAt(0));
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(turned->GetEnd()->x - turned->GetStart()->x, 10.0, 1e-9);
    EXPECT_NEAR(turned->GetEnd()->y - turned->GetStart()->y, 0.0, 1e-9);
}

TEST_F(DraftPieceTest, ElementQueriesByRecord)
{
    CICDetalDraft piece;
    auto c = std::make_unique<CICDetalContourDraft>();
    Chain(*c, Square(), true);
    // The records are fetched before the contour is moved into the piece, after which c is empty.
    BYTE* p1 = c->GetPointRecord(1);
    BYTE* l2 = c->GetLineRecord(2);
    c->AddNotchPointRecord(p1);
    piece.GetDetal().AddObject(std::move(c));
    auto cross = std::make_unique<CICDetalPointDraft>();
    cross->SetDataSet(&draft);
    // The cross sits on the same record as the contour point and its notch, so the removals below
    // must each take only their own kind of element.
    cross->SetRecord(p1);
    CICDetalKindCross ck;
    cross->SetKind(&ck);
    piece.GetDetal().AddObject(std::move(cross));

    int pos = -1;
    EXPECT_NE(piece.FindContourWithRecord(draft.GetObjectOf(p1), &pos), nullptr);
    EXPECT_EQ(pos, 1);
    // Here 0 is a hit and not a miss: the line is found in the first object, and pos receives its
    // place in that contour.
    EXPECT_EQ(piece.FindContourWithLineRecord(l2, &pos), 0);
    EXPECT_EQ(pos, 2);
    double lo = 0, hi = 0;
    EXPECT_EQ(piece.GetLineParamRange(l2, &lo, &hi), 1);
    EXPECT_EQ(piece.HasNotchAt(p1), 1);
    EXPECT_EQ(piece.RemoveNotchesAt(p1), 1);
    EXPECT_EQ(piece.HasNotchAt(p1), 0);
    EXPECT_EQ(piece.HasCrossAt(p1), 1);
    EXPECT_EQ(piece.RemoveCrossesAt(p1), 1);
    EXPECT_EQ(piece.HasCrossAt(p1), 0);
    // Removing the cross takes a whole object out of the piece, whereas removing the notch only
    // shortened a list inside the contour.
    EXPECT_EQ(piece.GetDetal().GetObjectCount(), 1);
    CICDraftObjectArray lines;
    piece.CopyBorderLines(&lines);
    EXPECT_EQ(lines.size(), 4u);
    CICGeomPoint near;
    // The nearest side is the left one, so the point drops straight onto it at (0, 40).
    ASSERT_TRUE(piece.GetNearestBorderPoint(CICGeomPoint(-30, 40), &near));
    EXPECT_NEAR(near.x, 0.0, 1e-6);
    EXPECT_NEAR(near.y, 40.0, 1e-6);
    double mx = 0, my = 0;
    ASSERT_TRUE(piece.GetExtentMiddle(&mx, &my));
    EXPECT_NEAR(mx, 50.0, 1e-6);
    double area = 0;
    ASSERT_TRUE(piece.GetBorderArea(&area));
    EXPECT_NEAR(area, 10000.0, 1e-6);
}

// ---- model contour ----

TEST(DetalContourModel, CheckOutlineReportsTheFirstFault)
{
    struct Case { const char* what; std::vector<std::pair<double, double>> pts; unsigned id; };
    // The first case has id 0 and must pass without a message. The stuck nodes (100, 100) and
    // (105, 101) are about 5 apart. In the last case the edge from (120, 50) to (-20, 50) cuts
    // through both the left and the right side.
    const Case cases[] = {
        {"clockwise square", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0},
        {"counter-clockwise square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 7509},
        {"stuck nodes", {{0, 0}, {0, 100}, {100, 100}, {105, 101}, {100, 0}}, 7503},
        {"crossing edges", {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {120, 0}, {120, 50}, {-20, 50}}, 7504},
    };
    for (const Case& k : cases) {
        std::unique_ptr<CICDetalContourModel> c = Outline(k.pts);
        kv::CurrentRecordingService()->Clear();
        // The result is 1 for a good outline and 0 for a faulty one, the reverse of the id, and a
        // fault gives a single message.
        EXPECT_EQ(c->CheckOutline("Спинка"), k.id ? 0 : 1) << k.what;
        const QStringList report = Shown();
        ASSERT_EQ(report.size(), k.id ? 1 : 0) << k.what;
        if (k.id) {
            EXPECT_EQ(report[0], kv::FormatStr(k.id, QStringLiteral("Спинка"))) << k.what;
        }
    }
}

TEST(DetalContourModel, MakeCopiesCutsAtEachCrossing)
{
    std::unique_ptr<CICDetalContourModel> c = Outline({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    c->AddNotchPoint(std::make_unique<CICGeomPoint>(0, 20));
    // Cuts the left side at (0, 50) and the right side at (100, 50).
    CICGeomSegment cut(-50, 50, 150, 50);
    CICDetalObjectArray pieces;
    c->MakeCopies(&cut, pieces);
    // The walk starts at (0, 0) and does not join its last part to the first, so two crossings
    // give three parts: up to (0, 50), over the top to (100, 50), and back to the start.
    ASSERT_EQ(pieces.size(), 3u);
    auto* first = dynamic_cast<CICDetalContourModel*>(pieces[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLineCount(), 1);
    // A notch goes with the part it lies on: (0, 20) is below the first crossing, so the middle
    // part has none.
    EXPECT_EQ(first->GetNotchPointCount(), 1);
    auto* middle = dynamic_cast<CICDetalContourModel*>(pieces[1].get());
    EXPECT_EQ(middle->GetLineCount(), 3);
    EXPECT_EQ(middle->GetNotchPointCount(), 0);
}

TEST(DetalContourModel, ArchiveKeepsTheListsInOrder)
{
    std::unique_ptr<CICDetalContourModel> c = Outline({{0, 0}, {0, 100}, {100, 100}});
    c->AddNotchPoint(std::make_unique<CICGeomPoint>(0, 50));
    c->AddObliqueNotchPoint(std::make_unique<CICGeomPoint>(1, 2));
    c->AddObliqueNotchEnd(std::make_unique<CICGeomPoint>(3, 4));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the storing archive before the buffer is closed; the flush pushes
        // out what it still holds.
        CArchive ar(&buffer, CArchive::store);
        ar.WriteObject(c.get());
        ar.Flush();
    }
    buffer.close();
    // Opened anew for reading, so loading begins with the first byte written.
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    std::unique_ptr<CObject> loaded(ar.ReadObject(KV_RUNTIME_CLASS(CICDetalContourModel)));
    auto* back = dynamic_cast<CICDetalContourModel*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->IsSameKind(c.get()), 1);
    EXPECT_EQ(back->GetLineCount(), 3);
    EXPECT_DOUBLE_EQ(back->GetObliqueNotchEnd(0)->y, 4.0);
    // Despite its name the comparison looks at coordinates too: moving one notch by 0.001 is
    // enough to make the contours differ.
    c->GetNotchPoint(0)->x += 0.001;
    EXPECT_EQ(back->IsSameKind(c.get()), 0);
}

TEST(DetalContourModel, UnfoldMirrorsTheKeptSide)
{
    std::unique_ptr<CICDetalContourModel> c = Outline({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    double x2 = 0, y2 = 0;
    int second = -1;
    // The point (50, 50) is not on the outline, so there is nothing to fold along, and the contour
    // must keep its four lines.
    EXPECT_EQ(c->Unfold(50, 50, &x2, &y2, &second), 0);
    EXPECT_EQ(c->GetLineCount(), 4);
    // Fold along the right side, line 2 from (100, 100) to (100, 0).
    second = 0;
    x2 = 100;
    y2 = 100;
    // The fold is given by its two ends, the second through pointers. Three lines stay and three
    // mirrored ones replace the fold line, which widens the piece from 100 to 200.
    ASSERT_EQ(c->Unfold(100, 0, &x2, &y2, &second), 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(c->GetLineCount(), 6);
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    c->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(maxX, 200.0, 1e-6);
}

TEST(DetalContourModel, MirrorKeepsTheSenseAndCopiesTakeTheUsedPart)
{
    std::unique_ptr<CICDetalContourModel> c = Outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const double area = c->GetArea();
    CICGeomSegment xAxis(0, 0, 100, 0);
    c->Mirror(&xAxis);
    EXPECT_NEAR(c->GetArea(), area, 1e-6);   // the sense of rotation stays
    // Mirroring alone would turn the outline round, so the order is reversed as well, with the
    // first point kept first.
    const double expected[4][2] = {{0, 0}, {0, -100}, {100, -100}, {100, 0}};   // P0', P3', P2', P1'
    for (int i = 0; i < 4; ++i) {
        CICDPoint p;
        c->GetPointAt(p, i);
        EXPECT_NEAR(p.x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(p.y, expected[i][1], 1e-6) << i;
    }

    CICDetalContourModel open;
    CICDetalKindMark mark;
    open.SetKind(&mark);
    open.AddLine(Spline({{0, 0}, {10, 0}}));
    open.AddLine(Spline({{10, 0}, {10, 30}}));
    CICDPoint end;
    // Two lines have three points: index 2, one past the last line, gives the end of that line.
    open.GetPointAt(end, 2);
    EXPECT_NEAR(end.y, 30.0, 1e-6);
    // The corner shared by the two splines counts once, so four spline nodes give three.
    EXPECT_EQ(open.GetNodeCount(), 3);

    CICDetalContourModel copy;
    copy.CopyFrom(&open);
    EXPECT_EQ(copy.GetLineCount(), 2);
    EXPECT_TRUE(copy.HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)));
    EXPECT_THROW(copy.GetLine(2), CInvalidArgException);
}

// ---- model piece ----

TEST_F(DraftPieceTest, ModelOfAPieceWithoutGrainLineTurnsByTheDefaultDirection)
{
    CICDetal piece;
    auto c = std::make_unique<CICDetalContourDraft>();
    Chain(*c, {{0, 0}, {0, 100}, {200, 100}, {200, 0}}, true);
    piece.AddObject(std::move(c));
    std::unique_ptr<CICDetalModel> model = piece.CreateModel("Полочка", 3, {}, 0);
    // The outline plus a grain line which CreateModel adds because the piece has none.
    ASSERT_EQ(model->GetObjectCount(), 2);
    EXPECT_EQ(model->GetName(), QStringLiteral("Полочка"));
    auto* grain = dynamic_cast<CICDetalVectorModel*>(model->GetObjectAt(1));
    ASSERT_NE(grain, nullptr);
    EXPECT_TRUE(grain->HasKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)));
    // From xmin + 3W/4 to xmin + W/4 at mid height, then turned by -π about
    // its start (150, 50): it now points along +x.
    EXPECT_NEAR(grain->GetStart()->x, 150.0, 1e-6);
    EXPECT_NEAR(grain->GetStart()->y, 50.0, 1e-6);
    EXPECT_NEAR(grain->GetEnd()->x, 250.0, 1e-6);
    EXPECT_NEAR(grain->GetEnd()->y, 50.0, 1e-6);
    CICDPoint p;
    static_cast<CICDetalContour*>(model->GetObjectAt(0))->GetPointAt(p, 0);
    EXPECT_NEAR(p.x, 300.0, 1e-6);   // (0, 0) turned by -π about (150, 50)
    EXPECT_NEAR(p.y, 100.0, 1e-6);

    std::unique_ptr<CICDetalModel> two = piece.CreateModel("Полочка", 3, {0.0, kGeomPi / 2}, 1);
    ASSERT_EQ(two->CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)), 2);
    // The minimums start at 1, so that the zeros expected below cannot be mere leftovers. They
    // show that the piece was moved to the origin.
    double minX = 1, maxX = 0, maxY = 0, minY = 1;
    two->GetExtent(&minX, &maxX, &maxY, &minY, 0);
    EXPECT_NEAR(minX, 0.0, 1e-6);
    EXPECT_NEAR(minY, 0.0, 1e-6);
}

TEST_F(DraftPieceTest, StartCutPointReplacesTheBendPointAndFoldFaultsGoToTheReport)
{
    CICDetal piece;
    auto c = std::make_unique<CICDetalContourDraft>();
    Chain(*c, {{0, 0}, {0, 100}, {200, 100}, {200, 0}}, true);
    piece.AddObject(std::move(c));
    for (const auto& [name, kindClass] : {std::pair<const char*, int>{"S", 0}, std::pair<const char*, int>{"F", 1}}) {
        auto point = std::make_unique<CICDetalPointDraft>();
        point->SetDataSet(&draft);
        // Both points share one place but have their own names, as two records in the draft need
        // them.
        point->SetRecord(Point(name, 50, 50));   // inside, not on the border
        if (kindClass == 0) {
            CICDetalKindStartCutPoint k;
            point->SetKind(&k);
        } else {
            CICDetalKindBendPoint k;
            point->SetKind(&k);
        }
        piece.AddObject(std::move(point));
    }
    kv::CurrentRecordingService()->Clear();
    std::unique_ptr<CICDetalModel> model = piece.CreateModel("Спинка", 1, {}, 1);
    const QStringList report = Shown();
    // The fault is reported and not raised, so the model is still built and can be checked.
    ASSERT_EQ(report.size(), 1);
    EXPECT_EQ(report[0], QStringLiteral("Точка сгиба не лежит на границе детали.\n Деталь \"Спинка\" не развернется"));
    // One point of each kind went in, and a single bend point comes out: no start cut point is
    // left in the model.
    EXPECT_EQ(model->CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)), 0);
    EXPECT_EQ(model->CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint)), 1);
}

// The label of a model piece is written into its outline along the base
// segment, in as many lines as it needs.
TEST(DetalModel, LabelIsWrittenIntoTheOutline)
{
    CICLineFont font;
    font.AllocateGlyphs(257);
    font.SetUnitsPerHeight(10);
    // The glyph is one slanted stroke over the full ten units, so each drawn letter makes exactly
    // one segment and letters can be counted. With a width of 8, a letter at height 50 is 8 × 50 /
    // 10 = 40 wide.
    font.AddGlyphPoint('A', 0, 0);
    font.AddGlyphPoint('A', 4, 10);
    font.SetGlyphRecord('A', 8, 10);
    CICDrawParams params = MakeDetalParams();
    // Font and parameters are held by pointer, so both locals have to outlive the drawing calls.
    params.m_pieceAnnotation.m_fontParams.m_pFont = &font;
    params.m_pieceAnnotation.m_fontParams.m_nMaxHeight = 50;
    params.m_pieceAnnotation.m_fontParams.m_nMinHeight = 20;
    params.m_pieceAnnotation.m_fontParams.m_nRise = 10;
    params.m_pieceAnnotation.m_bFontInPieceScale = 1;
    CICRecordingDrawVector dv;
    dv.m_pParams = &params;

    CICDetalModel model;
    model.AddObject(Outline({{0, 0}, {0, 200}, {200, 200}, {200, 0}}));
    model.AddObject(ModelVector(CICDetalKindBaseLine(), 0, 100, 200, 100));
    // Drawing the label needs both the outline, which bounds the text, and the base segment, which
    // carries it, so both are prepared before DrawName.
    ASSERT_FALSE(model.RebuildOutline().isEmpty());
    ASSERT_EQ(model.UpdateBaseSegment(), 1);
    // Six letters of 40 at the largest height: five on the base line, one on
    // the line below it; none outside the piece.
    model.m_strText = QStringLiteral("AAAAAA");
    model.DrawName(nullptr, &dv);
    ASSERT_EQ(dv.segments.size(), 6u);
    double minY = 1e9, maxY = -1e9;
    for (const auto& s : dv.segments) {
        for (double x : {s.x1, s.x2})
            EXPECT_TRUE(x >= 0 && x <= 200) << x;
        minY = std::min({minY, s.y1, s.y2});
        maxY = std::max({maxY, s.y1, s.y2});
    }
    // One line of letters is at most 50 high, so a spread above 60 takes a second line.
    EXPECT_GT(maxY - minY, 60.0);   // two lines

    // A label that does not fit the outline even at the smallest height is
    // not written at all, so that nothing runs over the piece's border.
    dv.segments.clear();
    // At the smallest height of 20 a letter is 16 wide, so a width of 200 holds twelve, and a
    // hundred letters would need nine lines.
    model.m_strText = QString(100, QLatin1Char('A'));
    model.DrawName(nullptr, &dv);
    EXPECT_TRUE(dv.segments.empty()) << dv.segments.size();

    // Kind 10 switched off empties the label and draws nothing.
    dv.segments.clear();
    // The target refers to these same parameters, so the switch takes effect without setting them
    // again.
    params.SetKindDrawn(10, false);
    model.DrawName(nullptr, &dv);
    EXPECT_TRUE(dv.segments.empty());
    EXPECT_TRUE(model.m_strText.isEmpty());
}

TEST(DetalModel, LabelPlacementAndArchiveWithName)
{
    // One letter more changes the placement from 1 to 8.
    EXPECT_EQ(CICDetalModel::GetLabelPlacement("abc"), 1);
    EXPECT_EQ(CICDetalModel::GetLabelPlacement("abcd"), 8);

    for (int unicode : {0, 1}) {
        CICDetalModel model;
        // Set only on the piece that is stored. The one that loads keeps its default, so it must
        // read the name correctly in both forms without being told.
        model.m_bUnicode = unicode;
        model.SetName(QStringLiteral("Спинка"));
        model.AddObject(Outline({{0, 0}, {0, 100}, {100, 100}}));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            CArchive ar(&buffer, CArchive::store);
            // Called directly on both sides and not through WriteObject and ReadObject, so the two
            // calls must stay a matching pair.
            model.Serialize(ar);
            ar.Flush();
        }
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        CICDetalModel back;
        back.Serialize(ar);
        EXPECT_EQ(back.GetName(), QStringLiteral("Спинка")) << unicode;
        EXPECT_EQ(back.IsEqual(&model), 1) << unicode;
        // The name takes part in the comparison: the geometry is unchanged, yet the pieces no
        // longer count as equal.
        back.SetName("other");
        EXPECT_EQ(back.IsEqual(&model), 0);
        // The loaded contour must be complete enough to build an outline from it again.
        EXPECT_FALSE(back.RebuildOutline().isEmpty());
    }
}

} // namespace
