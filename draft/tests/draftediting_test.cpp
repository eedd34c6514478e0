/*
 * Exercises the editing operations of a draft (copying, splitting, scaling, merging, unfolding,
 * spreading) and its searches for the nearest object. A typical test puts a few objects in the
 * fixture's draft, runs one operation, then looks the results up by name or row and compares
 * geometry worked out by hand. The draft belongs to the fixture, so names and row numbers depend
 * on what the test has added so far. Where an operation may rebuild an object or a test undoes to
 * a fix point, the object is fetched again before further use.
 */
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "draftrecordsfixture.h"
#include "geometry/tests/glview3d.h"

#include "geometry/exception.h"
#include "geometry/geomarch.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class DraftEditingTest : public CDraftRecordsFixture
{
protected:
    // A square piece "D" over points P0..P3 and lines LP0..LP3.
    CICDetalDraft* SquarePiece()
    {
        // The contour is filled while this function still owns it, then ownership passes to the
        // piece. Chain has to run before the move, because the pointer is empty afterwards.
        auto contour = std::make_unique<CICDetalContourDraft>();
        Chain(*contour, Square(), true);
        CICDetalDraft piece;
        piece.GetDetal().AddObject(std::move(contour));
        draft.AddDetal(&piece, QStringLiteral("D"));
        // The piece built above dies when the function returns, so callers get the object that the
        // draft holds under the name. The cast gives null if that object is not a piece, which is
        // why callers check the result.
        return dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("D")));
    }
};

// Covers a late refusal that has already added records, and then a copy that succeeds.
TEST_F(DraftEditingTest, CopyDetalMakesMovedCopiesAndRefusesATakenName)
{
    CICDetalDraft* source = SquarePiece();
    ASSERT_NE(source, nullptr);
    const int rows = draft.GetNumRecords();
    // The refused copy below does add records before it fails, so the test needs a point to return
    // to.
    draft.SetRollbackFixPoint();
    EXPECT_EQ(IdOf([&] {
                  draft.CopyDetal(source, QStringLiteral("P0"), QStringLiteral("*c"), 10, 0, 0, nullptr, nullptr);
              }),
              IDS_DRAFT_OBJECT_EXISTS);
    // The outline is copied before the piece's own name is found to be taken: 4 points and 4 lines
    // make the 8 extra records. A caller that catches this error has to undo them itself.
    EXPECT_EQ(draft.GetNumRecords(), rows + 8);
    draft.UndoToFixPoint();
    EXPECT_EQ(draft.GetNumRecords(), rows);

    // Looked up again after the undo, so that nothing rests on a pointer taken before the
    // rollback.
    source = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("D")));
    draft.CopyDetal(source, QStringLiteral("D2"), QStringLiteral("*c"), 10, 5, 0, nullptr, nullptr);
    auto* copy = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("D2")));
    ASSERT_NE(copy, nullptr);
    const CICDetalContour* border = copy->GetDetal().GetBorder();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetLineCount(), 4);
    // Corner 2 of the square is (100, 100); moved by (10, 5) it becomes (110, 105). The outline
    // stays 4 * 100 = 400 long, since a move changes no lengths.
    EXPECT_NEAR(border->GetPointGeom(2)->x, 110, 1e-9);
    EXPECT_NEAR(border->GetPointGeom(2)->y, 105, 1e-9);
    EXPECT_NEAR(border->GetTotalLength(), 400, 1e-6);
    // The source piece keeps its own objects.
    EXPECT_NEAR(source->GetDetal().GetBorder()->GetPointGeom(2)->x, 100, 1e-9);
}

// Pieces named by a file or a model come here without the row's name check.
TEST_F(DraftEditingTest, AddDetalRefusesANameInUse)
{
    ASSERT_NE(SquarePiece(), nullptr);
    const int rows = draft.GetNumRecords();
    CICDetalDraft other;
    // One name belongs to a piece and the other to a point: names are unique across kinds of
    // object, not just among pieces.
    for (const char* name : {"D", "P0"})
        EXPECT_EQ(IdOf([&] { draft.AddDetal(&other, QString::fromLatin1(name)); }), IDS_DRAFT_OBJECT_EXISTS)
            << name;
    // Unlike the refused CopyDetal above, this refusal comes before anything is added, so there is
    // nothing to undo.
    EXPECT_EQ(draft.GetNumRecords(), rows);
}

TEST_F(DraftEditingTest, SplitLineAtPointRefusesPieceLinesAndTakenNames)
{
    CICDetalDraft* piece = SquarePiece();
    ASSERT_NE(piece, nullptr);
    const CICGeomPoint mid(50, 0);
    CICDraftObject* used = draft.FindObject(QStringLiteral("LP0"));
    // A plain try block is used instead of IdOf because the message is checked along with the id:
    // it has to name both the line and the piece that uses it.
    try {
        draft.SplitLineAtPoint(used, &mid, QStringLiteral("A1"), QStringLiteral("A2"));
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 5021u);
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("\"LP0\"")));
        EXPECT_TRUE(e.GetText().contains(QStringLiteral("\"D\"")));
    }

    // A segment outside the piece, so the only reason left to refuse the first split is the name
    // P1, which the square's corner already has.
    Segment(QStringLiteral("F"), 0, -50, 100, -50);
    const CICGeomPoint at(30, -50);
    EXPECT_EQ(IdOf([&] {
                  draft.SplitLineAtPoint(draft.FindObject(QStringLiteral("F")), &at, QStringLiteral("F1"),
                                         QStringLiteral("P1"));
              }),
              IDS_DRAFT_OBJECT_EXISTS);

    // F is still found by name here, so the refused split left it in place. The split that
    // succeeds replaces F with the two parts.
    draft.SplitLineAtPoint(draft.FindObject(QStringLiteral("F")), &at, QStringLiteral("G1"), QStringLiteral("G2"));
    EXPECT_EQ(draft.FindObject(QStringLiteral("F")), nullptr);
    // Measures between the line's own start and end parameters. F runs from x = 0 to x = 100 and
    // is cut at x = 30, so the parts are 30 and 70 long, in the order of the names given.
    auto length = [&](const char* name) {
        const auto* l = static_cast<const CICGeomLine*>(draft.FindObject(QString::fromLatin1(name))->GetGeom());
        return l->GetLength(l->GetStartParam(), l->GetEndParam());
    };
    EXPECT_NEAR(length("G1"), 30, 1e-9);
    EXPECT_NEAR(length("G2"), 70, 1e-9);
}

TEST_F(DraftEditingTest, ScaleSheetScalesTheSheetAndEverythingOnIt)
{
    CICSheet sheet;
    CICSheetRect rect;
    rect.left = 10;
    rect.top = 20;
    rect.right = 1000;
    rect.bottom = 500;
    sheet.SetRect(rect);
    draft.AddSheet(&sheet, QStringLiteral("S"));
    // ScaleSheet must be given the sheet held by the draft, not the local one it was added from;
    // the newest sheet is the last in the list. It is made current before the objects are added so
    // that they land on it.
    CICSheet* own = draft.GetSheetAt(draft.GetSheetCount() - 1);
    draft.SetCurrentSheet(own);
    Point(QStringLiteral("A"), 100, 40);
    CICGeomArch arc;
    // With centre (500, 250), radius 100 and start angle 0, the arc starts at (600, 250).
    arc.SetCentre(500, 250);
    arc.SetRadius(100);
    arc.SetStartParam(0);
    arc.SetEndParam(1.5);
    draft.AddGeomObject(&arc, QStringLiteral("R"));
    draft.ScaleSheet(own, 2, 1);
    const CICSheetRect& r = own->GetRect();
    // Scaling is about the origin and separate for x and y: left 10 becomes 20 and right 1000
    // becomes 2000, while top and bottom keep their values because the y factor is 1.
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 2000);
    EXPECT_EQ(r.bottom, 500);
    const auto* a = static_cast<const CICGeomPoint*>(draft.FindObject(QStringLiteral("A"))->GetGeom());
    EXPECT_DOUBLE_EQ(a->x, 200);
    EXPECT_DOUBLE_EQ(a->y, 40);
    const CICGeomObject* spline = draft.FindObject(QStringLiteral("R"))->GetGeom();
    // A circle stretched by 2 in x only is an ellipse, which a centre and one radius cannot
    // describe, so the arc comes back as a spline. Code that keeps a pointer or a cast to the old
    // arc across ScaleSheet would be wrong. The start (600, 250) moves to (1200, 250).
    ASSERT_TRUE(spline->IsKindOf(KV_RUNTIME_CLASS(CICGeomSplain)));
    CICGeomPoint s;
    static_cast<const CICGeomLine*>(spline)->GetStartPoint(&s);
    EXPECT_NEAR(s.x, 1200, 1e-6);
    EXPECT_NEAR(s.y, 250, 1e-6);
}

TEST_F(DraftEditingTest, MergedPieceOutlineKeepsThePiecesOwnColour)
{
    CICDraftTrio trio;
    trio.m_nColour = 0x00FF00;
    CICDetalDraft* source = SquarePiece();
    ASSERT_NE(source, nullptr);
    trio.m_draft.AddDetal(source, QStringLiteral("D"));
    draft.MergeFrom(trio, 48, 170, 2);
    auto* copy = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("D_48_170_2")));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetColour(), nullptr);
    // Counts the parts that were really compared; without it the loop would pass even if no part
    // had a colour.
    int coloured = 0;
    for (int i = 0; i < copy->GetDetal().GetObjectCount(); ++i) {
        const uint32_t* c = copy->GetDetal().GetObjectAt(i)->GetColour();
        if (c == nullptr)
            continue;
        ++coloured;
        // Compares addresses, not values: the parts point at the colour stored in the merged
        // piece, so that colour has to live as long as they do.
        EXPECT_EQ(c, copy->GetColour());   // not a copy that went out of scope
        EXPECT_EQ(*c, 0x00FF00u);
    }
    EXPECT_GT(coloured, 0);
}

TEST_F(DraftEditingTest, MergeFromNamesTheCopiesAfterTheTrio)
{
    CICDraftTrio trio;
    trio.m_nColour = 0x0000FF;
    CICGeomPoint p(7, 8);
    trio.m_draft.AddGeomObject(&p, QStringLiteral("A"));
    const int rows = draft.GetNumRecords();
    // The three numbers are joined to the old name with underscores, so A becomes A_48_170_2. The
    // trio's colour comes along with the copy.
    draft.MergeFrom(trio, 48, 170, 2);
    EXPECT_EQ(draft.GetNumRecords(), rows + 1);
    CICDraftObject* a = draft.FindObject(QStringLiteral("A_48_170_2"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<const CICGeomPoint*>(a->GetGeom())->x, 7);
    ASSERT_NE(a->GetColour(), nullptr);
    EXPECT_EQ(*a->GetColour(), 0x0000FFu);
    // Aligned: the trio's A meets this draft's point A.
    CICGeomPoint b(1, 1);
    // The trio now holds A and B, and the merge under a different last number gives a second set
    // of copies beside the first.
    trio.m_draft.AddGeomObject(&b, QStringLiteral("B"));
    draft.MergeFrom(trio, 48, 170, 3);
    BYTE* mine = Point(QStringLiteral("A"), 17, 28);
    // The copy A_48_170_3 lies at (7, 8) and this draft's A at (17, 28), so the copies with these
    // numbers move by (10, 20). B goes from (1, 1) to (11, 21).
    draft.AlignTrioCopies(trio, draft.GetObjectOf(mine), 48, 170, 3);
    const auto* moved = static_cast<const CICGeomPoint*>(draft.FindObject(QStringLiteral("B_48_170_3"))->GetGeom());
    EXPECT_DOUBLE_EQ(moved->x, 11);
    EXPECT_DOUBLE_EQ(moved->y, 21);
    // The copy from the first merge has other numbers and must stay where it was.
    EXPECT_EQ(static_cast<const CICGeomPoint*>(draft.FindObject(QStringLiteral("A_48_170_2"))->GetGeom())->x, 7);
    EXPECT_EQ(CICDraft::HasPrefix(QStringLiteral("A_48"), QStringLiteral("A_")), 1);
    // An empty prefix matches any name, so a caller can use it to mean no filter.
    EXPECT_EQ(CICDraft::HasPrefix(QStringLiteral("A_48"), QString()), 1);
    EXPECT_EQ(CICDraft::HasPrefix(QStringLiteral("A_48"), QStringLiteral("B")), 0);
    // The arguments are old prefix, new prefix, name: A_ is cut from A_48 and Bx put in its place.
    EXPECT_EQ(CICDraft::ReplaceNamePrefix(QStringLiteral("A_"), QStringLiteral("Bx"), QStringLiteral("A_48")),
              QStringLiteral("Bx48"));
}

// The return value of CopyTrioObjects is the number of objects copied.
TEST_F(DraftEditingTest, TrioObjectsAreCopiedForTheirDefinitionAndEveryCopyIsAligned)
{
    CICDraftTrio trio;
    trio.m_numbers = {92, 170, 2};
    trio.m_nColour = 0x00FF00;
    CICGeomPoint p(7, 8);
    trio.m_draft.AddGeomObject(&p, QStringLiteral("A"));
    CICGeomSegment line(0, 0, 10, 0);
    trio.m_draft.AddGeomObject(&line, QStringLiteral("L"));
    const int rows = draft.GetNumRecords();
    EXPECT_EQ(draft.CopyTrioObjects(trio), 2);
    const CICTrioNumbers other{96, 170, 2};
    // The numbers differ from the trio's own in the first place (96 against 92), so nothing is
    // copied and 0 comes back without an error.
    EXPECT_EQ(draft.CopyTrioObjects(trio, &other), 0);
    // The trio's own definition copies it again, after the others.
    const CICTrioNumbers same{92, 170, 2};
    EXPECT_EQ(draft.CopyTrioObjects(trio, &same), 2);
    // Two copies of A and L now share their names, in rows A, L, A, L. A lookup by name could not
    // tell the twins apart, so from here they are reached by row.
    ASSERT_EQ(draft.GetNumRecords(), rows + 4);
    EXPECT_EQ(draft.GetNameAt(rows + 3), QStringLiteral("L_92_170_2"));
    ASSERT_NE(draft.GetObjectAt(rows + 3)->GetColour(), nullptr);
    EXPECT_EQ(*draft.GetObjectAt(rows + 3)->GetColour(), 0x00FF00u);
    // The fixed point moves both copies of the line.
    BYTE* fixed = Point(QStringLiteral("A"), 17, 28);
    draft.AlignTrioCopies(trio, draft.GetObjectOf(fixed), 92, 170, 2);
    // These are the rows of the two L copies. A moves from (7, 8) to (17, 28), so a line starting
    // at (0, 0) now starts at (10, 20). Stopping at the first matching name would leave the second
    // copy behind.
    for (int row : {rows + 1, rows + 3}) {
        CICGeomPoint start;
        static_cast<const CICGeomLine*>(draft.GetObjectAt(row)->GetGeom())->GetStartPoint(&start);
        EXPECT_DOUBLE_EQ(start.x, 10) << row;
        EXPECT_DOUBLE_EQ(start.y, 20) << row;
    }
}

TEST_F(DraftEditingTest, NearestObjectPrefersPointsWhenPointsAndLinesArePicked)
{
    Point(QStringLiteral("A"), 3, 0);
    Segment(QStringLiteral("S"), -100, -2, 100, -2);
    const CICGeomPoint at(0, 0);
    CICGeomPoint out;
    double d = 0;
    // Both bits are set, 0x1 for points and 0x10 for lines, and the smaller distance wins: S is 2
    // away and A is 3.
    CICDraftObject* found = draft.FindNearestObject(at, 0x11, -1, &out, &d);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(d, 2);
    EXPECT_DOUBLE_EQ(out.y, -2);

    // With this option the point bit alone picks points and lines together, and a point is taken
    // even when a line is closer: A at 3 beats S at 2.
    CICParamsVuredaruzaz params;
    params.m_dwOptions2 |= kv::opt::LEFT_BUTTON_POINTS_AND_LINES;
    // The application settings are global and now point at a local object, so the previous ones
    // are kept and put back before the last check.
    CICParamsCommon* previous = SetAppParams(&params);
    found = draft.FindNearestObject(at, 0x1, -1, &out, &d);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(d, 3);
    // The master waits for lines (pick modes 9 to 11, its own or the
    // caller's) or points (8); the line bit alone finds no line.
    interpreter.m_nPickMode = 9;
    found = draft.FindNearestObject(at, 0x1, -1, &out, &d);
    EXPECT_EQ(found != nullptr ? found->GetName() : QString(), QStringLiteral("S"));
    // The caller's mode 8 takes precedence over the interpreter's mode 9, so the point is found
    // although the master waits for lines.
    found = draft.FindNearestObject(at, 0x1, -1, &out, &d, 8);
    EXPECT_EQ(found != nullptr ? found->GetName() : QString(), QStringLiteral("A"));
    interpreter.m_nPickMode = 0;
    EXPECT_EQ(draft.FindNearestObject(at, 0x10, -1, &out, &d), nullptr);
    SetAppParams(previous);
    EXPECT_EQ(draft.FindNearestObject(at, 0x400, -1, &out, &d), nullptr);
}

TEST_F(DraftEditingTest, SearchesOnOneSheetAndInTheBaseDraft)
{
    CICSheet sheet;
    draft.AddSheet(&sheet, QStringLiteral("S"));
    draft.SetCurrentSheet(draft.GetSheetAt(0));
    Point(QStringLiteral("A"), 0, 0);
    Point(QStringLiteral("B"), 5, 0);
    Segment(QStringLiteral("L"), 0, 20, 100, 20);
    Point(QStringLiteral("C"), 50, 0);
    CICGeomPoint out;
    // The sum of the distances to both points.
    CICDraftObject* found =
        draft.FindNearestObjectToTwoPoints(CICGeomPoint(0, 5), CICGeomPoint(10, 5), 0x11, 0, &out);
    ASSERT_NE(found, nullptr);
    // B gives 2 * sqrt(50), about 14.1, against 5 + sqrt(125), about 16.2, for A. A is exactly as
    // near to the first point as 5, so judging by one point alone would be a different question.
    EXPECT_EQ(found->GetName(), QStringLiteral("B"));
    found = draft.FindNearestObjectToTwoPoints(CICGeomPoint(0, 18), CICGeomPoint(10, 18), 0x11, 0, &out);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), QStringLiteral("L"));
    // The spot reported on L is the one below the second point, x = 10, not the place midway at x
    // = 5 where the sum would be smallest.
    EXPECT_DOUBLE_EQ(out.x, 10);
    // Sheet index 3 is out of range, and that is an error rather than an empty result.
    EXPECT_THROW(draft.FindNearestObjectToTwoPoints(out, out, 0x1, 3, &out), CInvalidArgException);

    // Near a point: the other points within the radius (strictly).
    std::vector<CICDraftObject*> near{draft.FindObject(QStringLiteral("A"))};
    draft.CollectObjectsNear(CICGeomPoint(0, 0), 50, 0x11, 0, near);
    // C lies exactly 50 away and is left out by the strict comparison. L is only 20 away but is
    // not collected either, although the line bit is set.
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[1]->GetName(), QStringLiteral("B"));
    std::vector<CICDraftObject*> none;
    EXPECT_THROW(draft.CollectObjectsNear(CICGeomPoint(0, 0), 5, 0x1, 0, none), CInvalidArgException);

    // A draft without candidates answers from its base draft.
    CICDraft base;
    MakeDraft(base);
    CICGeomPoint b(1, 1);
    base.AddGeomObject(&b, QStringLiteral("Base"));
    CICDraft empty;
    MakeDraft(empty);
    // The base draft is declared first and so is destroyed last, which keeps it alive for as long
    // as the draft that refers to it.
    empty.SetBaseDraft(&base);
    double d = 0;
    found = empty.FindNearestObject(CICGeomPoint(0, 0), 0x1, -1, &out, &d);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName(), QStringLiteral("Base"));
    EXPECT_NEAR(d, std::sqrt(2.0), 1e-12);
}

// The nodes lie at x = 0, 100, 200, 300 and 400, and the cut is made at node 2.
TEST_F(DraftEditingTest, SplitLineAtVertexMakesTwoSplinesSharingTheNode)
{
    CICGeomSplain spline;
    for (int i = 0; i < 5; ++i)
        spline.AddNode(CICGeomPoint(i * 100, (i % 2) * 30), SplainPointNode);
    spline.Rebuild(0);
    draft.AddGeomObject(&spline, QStringLiteral("S"));
    draft.SplitLineAtVertex(draft.FindObject(QStringLiteral("S")), 2, QStringLiteral("S1"), QStringLiteral("S2"), 1);
    EXPECT_EQ(draft.FindObject(QStringLiteral("S")), nullptr);
    const auto* a = dynamic_cast<const CICGeomSplain*>(draft.FindObject(QStringLiteral("S1"))->GetGeom());
    const auto* b = dynamic_cast<const CICGeomSplain*>(draft.FindObject(QStringLiteral("S2"))->GetGeom());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Node 2 goes to both halves, so 5 nodes become 3 + 3. The first spline must end and the
    // second begin at x = 200.
    EXPECT_EQ(a->GetNodeCount(), 3);
    EXPECT_EQ(b->GetNodeCount(), 3);
    CICGeomPoint end, start;
    a->GetEndPoint(&end);
    b->GetStartPoint(&start);
    EXPECT_NEAR(end.x, 200, 1e-6);
    EXPECT_NEAR(start.x, 200, 1e-6);
}

TEST_F(DraftEditingTest, UnfoldDetalGivesTheRecordAPieceOpenedAboutTheFold)
{
    CICDetalDraft* source = SquarePiece();
    ASSERT_NE(source, nullptr);
    const int rows = draft.GetNumRecords();
    // The fold is the left side, from point 0 to point 1.
    draft.UnfoldDetal(source, 1, QStringLiteral("*u"), 0);
    EXPECT_GT(draft.GetNumRecords(), rows);
    auto* piece = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("D")));
    ASSERT_NE(piece, nullptr);
    const CICDetalContour* border = piece->GetDetal().GetBorder();
    ASSERT_NE(border, nullptr);
    // Opening a 100 by 100 square about one side gives a 200 by 100 rectangle: 2 * (200 + 100) =
    // 600. The fold itself is inside and adds nothing to the outline.
    EXPECT_NEAR(border->GetTotalLength(), 600, 1e-6);
}

TEST_F(DraftEditingTest, SpreadDetalOpensThePieceInItsOwnRecord)
{
    // A square with points in the middle of its bottom (P5) and top (P2).
    auto contour = std::make_unique<CICDetalContourDraft>();
    Chain(*contour, {{0, 0}, {0, 100}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}, true);
    CICDetalDraft made;
    made.GetDetal().AddObject(std::move(contour));
    draft.AddDetal(&made, QStringLiteral("D"));
    auto* source = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("D")));
    ASSERT_NE(source, nullptr);
    // The row is remembered because a spread may put a new object in the same record; the pointer
    // in source is not relied on after success.
    const int row = draft.GetRecordRowNum(source->GetRecord());
    const int rows = draft.GetNumRecords();
    const std::vector<CICDraftObject*> starts{draft.FindObject(QStringLiteral("P5"))};
    const std::vector<CICDraftObject*> ends{draft.FindObject(QStringLiteral("P2"))};
    const std::vector<double> open{40.0};
    const std::vector<int> types{0};
    const QStringList patterns{QStringLiteral("r")};

    // A failing spread leaves the piece as it was and reports 5203.
    EXPECT_EQ(IdOf([&] { draft.SpreadDetal(source, starts, ends, open, open, types, types, {}, 0); }), 5203u);
    auto* piece = dynamic_cast<CICDetalDraft*>(draft.GetObjectAt(row));
    // After the failure even the object is the same one, so the caller's pointer stays good.
    ASSERT_EQ(piece, source);
    EXPECT_NEAR(piece->GetDetal().GetBorder()->GetTotalLength(), 400, 1e-6);
    // One start point but no end point: lists of unequal length are rejected as a bad argument,
    // not with the 5203 of a failed spread.
    EXPECT_THROW(draft.SpreadDetal(source, starts, {}, open, open, types, types, patterns, 0), CInvalidArgException);

    draft.SpreadDetal(source, starts, ends, open, open, types, types, patterns, 0);
    piece = dynamic_cast<CICDetalDraft*>(draft.GetObjectAt(row));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(draft.FindObject(QStringLiteral("D")), piece);
    const CICDetalContour* border = piece->GetDetal().GetBorder();
    ASSERT_NE(border, nullptr);
    // Both sides move apart by 40; the gaps are closed by straight lines.
    EXPECT_EQ(border->GetLineCount(), 8);
    EXPECT_NEAR(border->GetTotalLength(), 480, 1e-6);
    EXPECT_GT(draft.GetNumRecords(), rows);
}

TEST_F(DraftEditingTest, SpreadDetalKeepsTheOpeningLinesAsMarkingLines)
{
    // The square of the test above, cut from P5 (50, 0) to P2 (50, 100).
    auto contour = std::make_unique<CICDetalContourDraft>();
    Chain(*contour, {{0, 0}, {0, 100}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}, true);
    CICDetalDraft made;
    made.GetDetal().AddObject(std::move(contour));
    draft.AddDetal(&made, QStringLiteral("D"));
    const int row = draft.GetRecordRowNum(draft.FindObject(QStringLiteral("D"))->GetRecord());
    const std::vector<CICDraftObject*> starts{draft.FindObject(QStringLiteral("P5"))};
    const std::vector<CICDraftObject*> ends{draft.FindObject(QStringLiteral("P2"))};
    const std::vector<int> types{0};
    const QStringList patterns{QStringLiteral("+r")};
    // A conic opening of 40 at P2 turns the sides by 0.2 rad about P5.
    const double sx = 100 * std::sin(0.2), cy = 100 * std::cos(0.2);
    struct Mark { double x1, y1, x2, y2; };
    struct Case { int saveType; double open1, open2; std::vector<Mark> marks; };
    // The save type selects the marks: 0 and 1 leave none, 2 the cut, 3 the two opened edges, 4
    // the cut and the edges. A parallel opening of 40 puts the edges at 50 - 20 = 30 and 50 + 20 =
    // 70.
    const Case cases[] = {
        {0, 40, 40, {}},
        {1, 40, 40, {}},
        {2, 40, 40, {{50, 0, 50, 100}}},
        {3, 40, 40, {{30, 0, 30, 100}, {70, 0, 70, 100}}},
        {4, 40, 40, {{50, 0, 50, 100}, {30, 0, 30, 100}, {70, 0, 70, 100}}},
        {4, 0, 40, {{50, 0, 50, 100}, {50, 0, 50 - sx, cy}, {50, 0, 50 + sx, cy}}},
    };
    for (const Case& k : cases) {
        // Undone at the end of the loop body, so that the next case starts from the unopened
        // piece.
        draft.SetRollbackFixPoint();
        auto* source = dynamic_cast<CICDetalDraft*>(draft.GetObjectAt(row));
        ASSERT_NE(source, nullptr);
        draft.SpreadDetal(source, starts, ends, {k.open1}, {k.open2}, types, types, patterns, k.saveType);
        const CICDetal& detal = dynamic_cast<CICDetalDraft*>(draft.GetObjectAt(row))->GetDetal();
        std::vector<Mark> marks;
        for (int i = 0; i < detal.GetObjectCount(); ++i) {
            const auto* c = dynamic_cast<const CICDetalContourDraft*>(detal.GetObjectAt(i));
            if (c == nullptr || !c->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)))
                continue;
            ASSERT_EQ(c->GetLineCount(), 1);
            ASSERT_EQ(c->GetPointRecordCount(), 2);
            const CICGeomPoint *p = c->GetPointGeom(0), *q = c->GetPointGeom(1);
            // The direction of a mark is not part of the check, so the lower end is put first to
            // match the table.
            if (p->y > q->y)
                std::swap(p, q);
            marks.push_back({p->x, p->y, q->x, q->y});
            // Ties the line to its point records: a line left at its old place or length would not
            // match the distance between them.
            EXPECT_NEAR(c->GetTotalLength(), std::hypot(q->x - p->x, q->y - p->y), 1e-6);
        }
        // The cut first when kept with the edges; the edges in order of x.
        std::sort(marks.begin() + (k.saveType == 4 ? 1 : 0), marks.end(),
                  [](const Mark& a, const Mark& b) { return a.x2 < b.x2; });
        // Must stop the test on a mismatch, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(marks.size(), k.marks.size()) << k.saveType;
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_NEAR(marks[i].x1, k.marks[i].x1, 1e-6) << k.saveType << " " << i;
            EXPECT_NEAR(marks[i].y1, k.marks[i].y1, 1e-6) << k.saveType << " " << i;
            EXPECT_NEAR(marks[i].x2, k.marks[i].x2, 1e-6) << k.saveType << " " << i;
            EXPECT_NEAR(marks[i].y2, k.marks[i].y2, 1e-6) << k.saveType << " " << i;
        }
        draft.UndoToFixPoint();
    }
}

TEST_F(DraftEditingTest, FindNearestSpatialObjectMeasuresInTheWindow)
{
    CICSheet sheet;
    draft.AddSheet(&sheet, QStringLiteral("S"));
    draft.SetCurrentSheet(draft.GetSheetAt(0));
    CICGeomSurfacePlane plane;
    const CICGeomPoint3d o(0, 0, 0), u(1, 0, 0), v(0, 1, 0);
    plane.SetByPoints(&o, &u, &v);
    draft.AddGeomObject(&plane, QStringLiteral("PL"));
    // The plane is the last record added. Until the surface is reset to null, new objects are
    // placed on it, which gives flat points and lines a position in space.
    draft.SetSurfaceRecord(draft.GetRecordPtr(draft.GetNumRecords() - 1));
    Point(QStringLiteral("SP"), 10, 5);               // window (120, 60)
    Segment(QStringLiteral("SL"), 0, 40, 100, 40);    // window y 130
    draft.SetSurfaceRecord(nullptr);
    Point(QStringLiteral("Flat"), 10, 5);             // on no surface
    CICGeomPoint3d q(30, 30, 0);                      // window (160, 110)
    draft.AddGeomObject(&q, QStringLiteral("Q"));

    CICTestGlView view;
    struct Case { double x, y; int flags; const char* name; double ox, oy; };
    // The view shows a point (x, y, 0) of this plane at (100 + 2x, 50 + 2y). Bit 0x40 asks for
    // points and 0x80 for lines. With both, the nearer wins with no preference for points: at
    // (160, 118) Q is 8 away and SL 12, at (160, 125) Q is 15 away and SL 5.
    const Case cases[] = {
        {121, 61, 0x40, "SP", 120, 60},
        {160, 112, 0x40, "Q", 160, 110},
        {121, 61, 0x80, "SL", 121, 130},
        {160, 118, 0xC0, "Q", 160, 110},
        {160, 125, 0xC0, "SL", 160, 130},
    };
    for (const Case& c : cases) {
        CICGeomPoint out;
        CICDraftObject* found = draft.FindNearestSpatialObject(CICGeomPoint(c.x, c.y), c.flags, 0, &out, &view);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->GetName(), QString::fromUtf8(c.name));
        EXPECT_NEAR(out.x, c.ox, 1e-6) << c.name;
        EXPECT_NEAR(out.y, c.oy, 1e-6) << c.name;
    }
    CICGeomPoint out;
    // The bits for flat points and lines find nothing here, even with Flat in the draft.
    EXPECT_EQ(draft.FindNearestSpatialObject(CICGeomPoint(0, 0), 0x1 | 0x10, 0, &out, &view), nullptr);
    EXPECT_THROW(draft.FindNearestSpatialObject(CICGeomPoint(0, 0), 0x40, 1, &out, &view), CInvalidArgException);
    // A sheet must be named: -1 is refused here, while FindNearestObject accepts it.
    EXPECT_THROW(draft.FindNearestSpatialObject(CICGeomPoint(0, 0), 0x40, -1, &out, &view), CInvalidArgException);
}

} // namespace
