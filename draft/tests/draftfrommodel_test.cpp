/*
 * Checks how a piece model is turned into draft records by CreateDetalVariant. A model with one
 * object of several kinds is filled in, converted under two name patterns and a pair of counters,
 * and the new points, lines and piece are then found by name. The counters are passed by reference
 * and carry on from the caller's values, so a test that converts twice has to reset them. The
 * tests also fix what the conversion ignores or changes in the model it is given.
 */
#include "draft/detalcontourdraft.h"
#include "draft/detalcontourmodel.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "drafttestsupport.h"

#include "geometry/exception.h"
#include "geometry/transformrotor.h"

#include <cmath>
#include <gtest/gtest.h>
#include "geometry/planarmath.h"

namespace {


class DraftFromModelTest : public CDraftFixture
{
protected:
    // A chain of segments through the points.
    static std::unique_ptr<CICDetalContourModel> Contour(const std::vector<std::pair<double, double>>& pts,
                                                         bool border)
    {
        auto c = std::make_unique<CICDetalContourModel>();
        if (border) {
            CICDetalKindBorder k;
            c->SetKind(&k);
        } else {
            CICDetalKindMark k;
            c->SetKind(&k);
        }
        // A border has as many lines as points, the last one running back to the start: with 4
        // points, i = 3 joins pts[3] to pts[0] through the remainder. An open mark has one line
        // fewer, so the wrap is not reached; it needs at least two points.
        const size_t lines = border ? pts.size() : pts.size() - 1;
        for (size_t i = 0; i < lines; ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            c->AddLine(std::make_unique<CICGeomSegment>(a.first, a.second, b.first, b.second));
        }
        return c;
    }
    // Bend point (1, 2), a vector, a square border, two open marks.
    void Fill(CICDetalModel& piece)
    {
        // The tests find the finished piece by this name and its parts by index, so the order of
        // the calls below matters: 0 point, 1 vector, 2 border, 3 and 4 marks.
        piece.SetName(QStringLiteral("M1"));
        auto point = std::make_unique<CICDetalPointModel>();
        const CICGeomPoint p(1, 2);
        point->SetPoint(&p);
        CICDetalKindBendPoint bend;
        point->SetKind(&bend);
        piece.AddObject(std::move(point));
        auto vector = std::make_unique<CICDetalVectorModel>();
        vector->SetStart(10, 10);
        vector->SetEnd(20, 10);
        CICDetalKindBaseLine base;
        vector->SetKind(&base);
        piece.AddObject(std::move(vector));
        piece.AddObject(Contour({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true));
        piece.AddObject(Contour({{10, 10}, {10, 50}, {50, 50}, {50, 10}}, false));
        piece.AddObject(Contour({{20, 20}, {30, 30}}, false));
    }
    bool Has(const char* name) { return draft.FindObject(QString::fromUtf8(name)) != nullptr; }
    const CICGeomPoint* PointOf(const char* name)
    {
        // The names hold Cyrillic letters, so they must be read as UTF-8. Null comes back both for
        // a missing name and for an object that is not a point.
        CICDraftObject* o = draft.FindObject(QString::fromUtf8(name));
        return o ? dynamic_cast<const CICGeomPoint*>(o->GetGeom()) : nullptr;
    }
};

TEST_F(DraftFromModelTest, PlainNamesFromTheCallersCountersAndTheOriginOffset)
{
    CICDetalModel piece;
    Fill(piece);
    piece.GetPlacement().SetOrigin(100, 50);
    int points = 0, lines = 0;
    draft.CreateDetalVariant(piece, QStringLiteral("A"), QStringLiteral("B"), points, lines, 0, 0);
    // 1 + 2 + 4 + (3 + 1) + (1 + 1) points, 4 + 3 + 1 lines.
    EXPECT_EQ(points, 13);
    // Both counters started at 0 and end at the last number used, so тA13 exists and тA14 does
    // not.
    EXPECT_EQ(lines, 8);
    const CICGeomPoint* first = PointOf("тA1");
    ASSERT_NE(first, nullptr);
    // The bend point (1, 2) is moved by the origin (100, 50) to (101, 52).
    EXPECT_DOUBLE_EQ(first->x, 101);
    EXPECT_DOUBLE_EQ(first->y, 52);
    EXPECT_TRUE(Has("лB1"));
    EXPECT_TRUE(Has("тA13"));
    EXPECT_FALSE(Has("тA14"));

    auto* made = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("M1")));
    ASSERT_NE(made, nullptr);
    const CICDetal& detal = made->GetDetal();
    ASSERT_EQ(detal.GetObjectCount(), 5);
    // The bend point arrives as a start-cut point, and the model piece's
    // own element has changed too.
    EXPECT_TRUE(detal.GetObjectAt(0)->GetKind()->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)));
    EXPECT_TRUE(piece.GetObjectAt(0)->GetKind()->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)));
    auto* border = dynamic_cast<CICDetalContourDraft*>(detal.GetObjectAt(2));
    ASSERT_NE(border, nullptr);
    // The border's last line ends on the first point's record, so 4 lines need only 4 points.
    EXPECT_EQ(border->GetPointRecordCount(), 4);
    EXPECT_NEAR(border->GetTotalLength(), 400, 1e-6);
    auto* open = dynamic_cast<CICDetalContourDraft*>(detal.GetObjectAt(3));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->GetPointRecordCount(), 4);
    // An open chain of 3 lines keeps 4 separate points; compare the next test, where the last is
    // the first again.
    EXPECT_NE(open->GetPointRecord(3), open->GetPointRecord(0));
}

// Here the parts other than the border get a letter for their kind and a numbering of their own,
// and the second mark starts at 1001 so that it cannot clash with the first.
TEST_F(DraftFromModelTest, OwnKindNamesAndClosingOnTheFirstPoint)
{
    CICDetalModel piece;
    Fill(piece);
    int points = 0, lines = 0;
    draft.CreateDetalVariant(piece, QStringLiteral("*A"), QStringLiteral("B"), points, lines, 1, 1);
    for (const char* name : {"тAн1", "тAв1", "тAв2", "тAм1", "тAм3", "лBм1", "лBм3", "тAм1001", "лBм1001", "тA1",
                             "тA4", "лB1", "лB4"})
        EXPECT_TRUE(Has(name)) << name;
    // The first mark closes on its first point, so it needs names only up to тAм3.
    EXPECT_FALSE(Has("тAм4"));
    // Only the border's 4 points and 4 lines draw on the caller's counters in this mode.
    EXPECT_EQ(points, 4);
    EXPECT_EQ(lines, 4);
    auto* made = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("M1")));
    ASSERT_NE(made, nullptr);
    auto* open = dynamic_cast<CICDetalContourDraft*>(made->GetDetal().GetObjectAt(3));
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->GetPointRecordCount(), 4);
    EXPECT_EQ(open->GetPointRecord(3), open->GetPointRecord(0));
}

TEST_F(DraftFromModelTest, ATakenPieceNameAddsNothing)
{
    CICGeomPoint p(0, 0);
    // The name is held by a plain point, which blocks the piece just as another piece would.
    draft.AddGeomObject(&p, QStringLiteral("M1"));
    const int rows = draft.GetNumRecords();
    CICDetalModel piece;
    Fill(piece);
    int points = 0, lines = 0;
    try {
        draft.CreateDetalVariant(piece, QStringLiteral("A"), QStringLiteral("B"), points, lines, 0, 0);
        ADD_FAILURE();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), IDS_DRAFT_OBJECT_EXISTS);
    }
    // The name is checked before any outline record is written, so rows and counters are untouched
    // and the caller has nothing to undo.
    EXPECT_EQ(draft.GetNumRecords(), rows);
    EXPECT_EQ(points, 0);
}

// The placement's angle and mirror leave no trace: the objects are the
// piece's own geometry moved by the placement's origin.
TEST_F(DraftFromModelTest, ATurnedAndMirroredPieceIsOnlyMovedToItsOrigin)
{
    CICDetalModel piece;
    Fill(piece);
    // The origin is (100, 0) with a quarter turn. Applying the turn would exchange the sizes of
    // the coordinates of (1, 2); the expected (101, 2) shows only the move.
    piece.GetPlacement() = CICTransformRotor(CICGeomPoint(100, 0), kGeomPi / 2);
    int points = 0, lines = 0;
    draft.CreateDetalVariant(piece, QStringLiteral("A"), QStringLiteral("B"), points, lines, 0, 0);
    const CICGeomPoint* first = PointOf("тA1");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->x, 101, 1e-9);
    EXPECT_NEAR(first->y, 2, 1e-9);

    // A second draft is needed because M1 is already taken in the first one and would be refused.
    CICDraft other;
    MakeDraft(other);
    CICDetalModel mirrored;
    Fill(mirrored);
    mirrored.GetPlacement().m_bMirror = 1;
    // Reset so that the first point is again numbered 1 and can be found as тA1.
    points = lines = 0;
    other.CreateDetalVariant(mirrored, QStringLiteral("A"), QStringLiteral("B"), points, lines, 0, 0);
    const auto* p = dynamic_cast<const CICGeomPoint*>(other.FindObject(QStringLiteral("тA1"))->GetGeom());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x, 1, 1e-9);
    EXPECT_NEAR(p->y, 2, 1e-9);
}

} // namespace
