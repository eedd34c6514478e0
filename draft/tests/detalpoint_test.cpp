// Point and vector elements of pattern pieces: drawing by kind, regions,
// splitting, model copies, and the draft-bound forms over a draft.

#include "draft/tests/detaltestsupport.h"
#include "draft/tests/drafttestsupport.h"

#include <gtest/gtest.h>

namespace {

// The corners are listed once, with no repeat of the first. The expected numbers in the grain line
// and region tests come from the sides x = 0 and x = 100, so changing the square changes those
// cases too.
const QVector<QPoint> kSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};

// Adds up the four coordinate differences, so all ends together must agree within 1e-6. Direction
// counts: a segment drawn from end to start does not match. Other recorded segments are ignored.
bool HasSegment(const CICRecordingDrawVector& dv, double x1, double y1, double x2, double y2)
{
    for (const auto& s : dv.segments) {
        if (std::fabs(s.x1 - x1) + std::fabs(s.y1 - y1) + std::fabs(s.x2 - x2) + std::fabs(s.y2 - y2) < 1e-6)
            return true;
    }
    return false;
}

} // namespace

TEST(DetalVector, GrainLineBetweenOutlineCrossings)
{
    struct Case
    {
        double indent;
        double from, to;
    };
    // The line runs along y = 50 and meets the square at x = 0 and x = 100. The indent is the
    // total shortening, half at each end: 10 gives 5 to 95. An indent of 100 would leave nothing
    // of the 100 units, and then the full length is expected.
    for (const Case c : {Case{10, 5, 95}, Case{0, 0, 100}, Case{100, 0, 100}}) {
        CICDrawParams params = MakeDetalParams();
        params.m_baseLine.m_bExtendToBorder = 1;
        params.m_baseLine.m_dIndent = c.indent;
        CICRecordingDrawVector dv;
        dv.m_pParams = &params;
        CICDetalKindBaseLine grain;
        auto v = ModelVector(grain, 40, 50, 60, 50);
        // Both ends lie inside the square, so a segment reaching the border can only come from
        // extending the line, not from clipping it.
        v->SetOutline(&kSquare);
        v->Draw(nullptr, &dv);
        EXPECT_TRUE(HasSegment(dv, c.from, 50, c.to, 50)) << "indent " << c.indent;
        v->SetOutline(nullptr);
    }
    // Without an outline the grain line keeps its own ends; hidden when
    // its shown flag is off and drawn only if shown.
    CICDrawParams params = MakeDetalParams();
    CICRecordingDrawVector dv;
    dv.m_pParams = &params;
    CICDetalKindBaseLine grain;
    grain.m_bShown = 0;
    auto v = ModelVector(grain, 40, 50, 60, 50);
    // The flag is also cleared through GetKind, so the check does not depend on what ModelVector
    // carries over from the kind passed in.
    static_cast<CICDetalKindBaseLine*>(v->GetKind())->m_bShown = 0;
    // Only DrawIfShown heeds the flag; the plain Draw below still records the line. Both use one
    // recorder, so the check for no segments has to come between them.
    v->DrawIfShown(nullptr, &dv);
    EXPECT_TRUE(dv.segments.empty());
    v->Draw(nullptr, &dv);
    EXPECT_TRUE(HasSegment(dv, 40, 50, 60, 50));
}

TEST(DetalVector, DrawsByKindSwitch)
{
    CICDetalKindCoupon coupon;
    CICDetalKindMatching matching;
    CICDetalKindAnnotation annotation;
    CICDetalKindInscription hidden;   // flag 0: no line, no end mark
    struct Case
    {
        const char* what;
        const CICDetalKindObject* kind;
        int drawKind;
        bool on;
        size_t segments;
    };
    // With the one line that a matching vector draws, the nine segments of a coupon leave eight
    // for the star. The last two rows have their switch on and still expect nothing, so the switch
    // alone does not make a vector draw.
    const Case cases[] = {
        {"coupon, kind 9 off", &coupon, 9, false, 0},
        {"coupon: star and line", &coupon, 9, true, 9},
        {"matching, kind 9 off", &matching, 9, false, 0},
        {"matching", &matching, 9, true, 1},
        {"annotation of a model piece", &annotation, 10, true, 0},
        {"inscription with its flag off", &hidden, 11, true, 0},
    };
    for (const Case& c : cases) {
        CICDrawParams params = MakeDetalParams();
        params.SetKindDrawn(c.drawKind, c.on);
        params.SetKindDrawn(1, false);   // no end markers (drawn as lines)
        CICRecordingDrawVector dv;
        dv.m_pParams = &params;
        auto v = ModelVector(*c.kind, 0, 0, 100, 0);
        v->Draw(nullptr, &dv);
        EXPECT_EQ(dv.segments.size(), c.segments) << c.what;
    }
    // Fewer kinds than the vector's kind needs.
    CICDrawParams few;
    // Nine entries give indexes 0 to 8, while a coupon looks up kind 9. Draw must throw here
    // rather than read past the end.
    few.m_kinds.resize(9);
    CICRecordingDrawVector dv;
    dv.m_pParams = &few;
    EXPECT_THROW(ModelVector(coupon, 0, 0, 1, 0)->Draw(nullptr, &dv), CInvalidArgException);
}

TEST(DetalPoint, CrossesDrawOnlyTheirKinds)
{
    CICDrawParams params = MakeDetalParams();
    CICRecordingDrawVector dv;
    dv.m_pParams = &params;
    CICDetalKindCross cross;
    CICDetalKindFixedPoint fixed;
    CICDetalPointModel a, b;
    const CICGeomPoint p(10, 20);
    a.SetKind(&cross);
    a.SetPoint(&p);
    // Same place as the first point but a different kind. Both draw into one recorder, so a single
    // cross shows that the fixed point added none.
    b.SetKind(&fixed);
    b.SetPoint(&p);
    a.Draw(nullptr, &dv);
    b.Draw(nullptr, &dv);
    ASSERT_EQ(dv.crosses.size(), 1u);
    EXPECT_EQ(dv.crosses[0].x, 10.0);
    ASSERT_FALSE(dv.pens.empty());
    EXPECT_EQ(dv.pens[0].kind, 6);
    // The recorder holds the address of params, so the change reaches the next Draw. The recorder
    // is not cleared, and a count still at 1 means nothing was added.
    params.SetKindDrawn(6, false);
    a.Draw(nullptr, &dv);
    EXPECT_EQ(dv.crosses.size(), 1u);
}

TEST(DetalModel, RegionsAndSplits)
{
    CICDetalKindFixedPoint fixed;
    struct Case
    {
        const char* what;
        double x, y;
        int inside;
    };
    // A point on the edge counts as outside. Coordinates are rounded before the test: 99.6 becomes
    // 100 and lands on the edge, where cutting off the fraction would give 99, which is inside.
    const Case cases[] = {
        {"inside", 50, 50, 1},
        {"on the edge", 100, 50, 0},
        {"rounds onto the edge", 99.6, 50, 0},
        {"outside", 150, 50, 0},
    };
    for (const Case& c : cases) {
        CICDetalPointModel point;
        point.SetKind(&fixed);
        const CICGeomPoint p(c.x, c.y);
        point.SetPoint(&p);
        EXPECT_EQ(point.IsInRegion(0, kSquare), c.inside) << c.what;
    }
    CICDetalKindMatching matching;
    // Both ends lie on the edge, yet the vector counts as inside because it runs through the
    // interior. The next one lies wholly along the side x = 100 and does not, so the ends alone
    // cannot decide.
    EXPECT_EQ(ModelVector(matching, 0, 50, 100, 50)->IsInRegion(0, kSquare), 1);
    EXPECT_EQ(ModelVector(matching, 100, 0, 100, 100)->IsInRegion(0, kSquare), 0);

    struct Split
    {
        const char* what;
        double cutX;
        size_t copies;
    };
    // The vector is 100 long. A cut at 50 gives two halves; a cut at 5 would leave a piece of only
    // 5 units, and the vector stays whole, just as when the cut misses it.
    const Split splits[] = {
        {"crossed once", 50, 2},
        {"crossed near the start", 5, 1},
        {"not crossed", 500, 1},
    };
    for (const Split& s : splits) {
        auto v = ModelVector(matching, 0, 0, 100, 0);
        CICGeomSegment cut(s.cutX, -10, s.cutX, 10);
        CICDetalObjectArray out;
        v->MakeCopies(&cut, out);
        ASSERT_EQ(out.size(), s.copies) << s.what;
        // A lone copy must compare equal to the source and the first of two halves must not, so
        // more than the kind object has to enter into IsSameKind.
        EXPECT_EQ(out[0]->IsSameKind(v.get()), s.copies == 1 ? 1 : 0) << s.what;
    }
    CICDetalKindBaseLine grain;
    CICDetalObjectArray none;
    CICGeomSegment cut(50, -10, 50, 10);
    // The cut crosses the grain line in the middle, yet not even one copy comes out. Callers
    // cannot count on at least one element in the array.
    ModelVector(grain, 0, 0, 100, 0)->MakeCopies(&cut, none);
    EXPECT_TRUE(none.empty());
}

TEST(DetalModel, ModelCopiesOwnTheirPoints)
{
    CICDetalKindInscription kind;
    kind.SetText(QStringLiteral("Верх"));
    CICDetalVectorInternalDraft internal;
    internal.SetKind(&kind);
    internal.SetPoints(CICGeomPoint(1, 2), CICGeomPoint(3, 4));
    internal.m_nValue = 7;
    std::unique_ptr<CICDetalObject> model = internal.CreateModelObject();
    // A borrowed pointer: the element stays owned by model until AddObject takes it over.
    auto* vector = dynamic_cast<CICDetalVectorModel*>(model.get());
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->GetEnd()->y, 4.0);
    EXPECT_EQ(vector->IsSameKind(&internal), 1);
    // The source moves after the copy was made. The start of the copy staying at 1 shows that the
    // two share no points.
    internal.Move(10, 0);
    EXPECT_EQ(vector->GetStart()->x, 1.0);
    // A mirrored internal copy carries the integer along.
    CICDetalVectorInternalDraft mirrored;
    CICDraftRecordArray copied;
    int counter = 0;
    const CICGeomSegment axis(0, 0, 0, 10);
    mirrored.CopyWithNewObjects(&internal, QString(), counter, copied, 0, &axis);
    EXPECT_EQ(mirrored.m_nValue, 7);
    // Move took the start from 1 to 11, and mirroring in the axis x = 0 gives -11.
    EXPECT_NEAR(mirrored.GetStart()->x, -11, 1e-9);
    // Model elements store their points and read them back.
    CICDetal piece;
    piece.AddObject(std::move(model));
    CICDetal loaded;
    LoadBytes(loaded, StoreBytes(piece));
    EXPECT_EQ(loaded.IsEqual(&piece), 1);
    std::vector<CICDPoint> points(size_t(loaded.GetPointCount()));
    loaded.GetPoints(points);
    // The end is at 3 and not 13, since the model copy was taken before the source moved.
    EXPECT_EQ(points[1].x, 3.0);
}

class DetalDraftTest : public CDraftFixture
{
protected:
    // Returns the current record, relying on AddGeomObject to leave the new point current. The
    // pointer refers into the fixture's draft and is not owned by the caller.
    BYTE* AddPoint(const QString& name, double x, double y)
    {
        CICGeomPoint p(x, y);
        draft.AddGeomObject(&p, name);
        return draft.GetCurRecordPtr();
    }
};

TEST_F(DetalDraftTest, DraftElementsFollowTheirRecords)
{
    BYTE* a = AddPoint(QStringLiteral("A"), -10, 0);
    BYTE* b = AddPoint(QStringLiteral("B"), 10, 0);
    BYTE* c = AddPoint(QStringLiteral("C"), 10, 20);
    CICDetalKindMatching kind;
    CICDetalVectorDraft v1, v2;
    v1.SetDraft(&draft);
    v1.SetRecords(a, b);
    v2.SetRecords(b, c);   // records first, the draft after them
    v2.SetDraft(&draft);
    v1.SetKind(&kind);
    v2.SetKind(&kind);
    EXPECT_EQ(v1.GetStart()->x, -10.0);
    // The result is 0 for the start record, 1 for the end record and -1 for a record the vector
    // does not use.
    EXPECT_EQ(v2.FindRecordEnd(b), 0);
    EXPECT_EQ(v2.FindRecordEnd(c), 1);
    EXPECT_EQ(v2.FindRecordEnd(a), -1);
    CICDraftRecordArray records;
    v1.CollectRecords(records);
    v2.CollectRecords(records);
    // The vectors name four ends, A, B, B and C, but the shared B is collected once.
    ASSERT_EQ(records.size(), 3u);
    // The point shared by both vectors moves once.
    std::vector<char> done(records.size(), 0);
    const CICGeomSegment divider(0, -100, 0, 100);
    const CICDetalTransform left{-1, 0, 0}, right{5, 0, 0};
    const CICGeomPoint centre(0, 0);
    // The done flags run parallel to records and must be passed on to the second call unchanged.
    // Moving B twice would take it 10 units from its place instead of 5.
    v1.TransformDraftObjects(left, right, centre, &divider, records, done, CICDetalCutInfo());
    v2.TransformDraftObjects(left, right, centre, &divider, records, done, CICDetalCutInfo());
    EXPECT_EQ(v2.GetStart()->x, v1.GetEnd()->x);
    // A lies left of the divider and shifts by 1, B lies right of it and shifts by 5. Only the
    // distance is checked, not the direction.
    EXPECT_EQ(std::fabs(v1.GetEnd()->x - 10), 5.0);
    EXPECT_EQ(std::fabs(v1.GetStart()->x + 10), 1.0);
    // A record missing from the array is "Bad geom".
    CICDraftRecordArray partial{a};
    std::vector<char> flags(1, 0);
    EXPECT_THROW(v2.TransformDraftObjects(left, right, centre, &divider, partial, flags, CICDetalCutInfo()),
                 CICGeomException);
    // A point element and its model copy.
    CICDetalPointDraft point;
    point.SetDataSet(&draft);
    point.SetRecord(c);
    // C has been through the transform above, but both shifts are along x, so its y is still 20.
    EXPECT_EQ(point.GetPoint()->y, 20.0);
    std::unique_ptr<CICDetalObject> model = point.CreateModelObject();
    ASSERT_NE(dynamic_cast<CICDetalPointModel*>(model.get()), nullptr);
    EXPECT_EQ(static_cast<CICDetalPointModel*>(model.get())->GetPoint()->y, 20.0);
}

TEST_F(DetalDraftTest, SpreadMovesEachSideOfTheCut)
{
    BYTE* a = AddPoint(QStringLiteral("A"), -10, 50);
    BYTE* b = AddPoint(QStringLiteral("B"), 10, 50);
    BYTE* c1 = AddPoint(QStringLiteral("C1"), 0, 0);
    BYTE* c2 = AddPoint(QStringLiteral("C2"), 0, 100);
    CICDetal piece;
    CICDetalKindCross cross;
    for (BYTE* record : {a, b}) {
        auto point = std::make_unique<CICDetalPointDraft>();
        point->SetDataSet(&draft);
        point->SetRecord(record);
        point->SetKind(&cross);
        piece.AddObject(std::move(point));
    }
    struct Case
    {
        const char* what;
        double o1, o2;
        double da, db, laterX;   // moves of A and B, the later cut's x
        int type;
    };
    // The opening is shared between the sides: 4 moves A by -2 and B by 2, and the later cut goes
    // along with B's side from 20 to 22. With -4 the signs turn round, the later cut comes to 18
    // and the type changes from 1 to -1.
    const Case cases[] = {
        {"opening 4", 4, 4, -2, 2, 22, 1},
        {"negative opening closes", -4, -4, 2, -2, 18, -1},
    };
    for (const Case& c : cases) {
        CICDetal copy;
        copy.CopyFrom(&piece);
        // The lists run parallel, one entry per cut, except records, which holds two per cut. Only
        // the first cut has an opening.
        CICDetal::SpreadCuts cuts;
        cuts.segments.push_back(std::make_unique<CICGeomSegment>(0, 0, 0, 100));
        cuts.segments.push_back(std::make_unique<CICGeomSegment>(20, 0, 20, 100));
        cuts.names1 = QStringList{QStringLiteral("P1"), QStringLiteral("P3")};
        cuts.names2 = QStringList{QStringLiteral("P2"), QStringLiteral("P4")};
        cuts.open1 = {c.o1, 0};
        cuts.open2 = {c.o2, 0};
        cuts.types1 = {1, 1};
        cuts.types2 = {1, 1};
        cuts.patterns = QStringList{QStringLiteral("S%d"), QStringLiteral("S%d")};
        cuts.records = {c1, c2, c1, c2};
        // Positions are read after copying and just before the spread, so the checks measure the
        // move itself, whatever the coordinates were at the start of this case.
        const double ax = static_cast<CICDetalPoint*>(copy.GetObjectAt(0))->GetPoint()->x;
        const double bx = static_cast<CICDetalPoint*>(copy.GetObjectAt(1))->GetPoint()->x;
        // Spread also writes to cuts: the later segment and the type checked below are changed in
        // place, so cuts is built anew for each case.
        copy.Spread(cuts, 0);
        EXPECT_NEAR(static_cast<CICDetalPoint*>(copy.GetObjectAt(0))->GetPoint()->x - ax, c.da, 1e-9) << c.what;
        EXPECT_NEAR(static_cast<CICDetalPoint*>(copy.GetObjectAt(1))->GetPoint()->x - bx, c.db, 1e-9) << c.what;
        EXPECT_NEAR(cuts.segments[1]->x1, c.laterX, 1e-9) << c.what;
        EXPECT_EQ(cuts.types1[0], c.type) << c.what;
        // Missing inputs are refused.
        cuts.open1.clear();
        // Two segments remain but no openings for the first side, and this mismatch must throw.
        EXPECT_THROW(copy.Spread(cuts, 0), CInvalidArgException);
    }
}
