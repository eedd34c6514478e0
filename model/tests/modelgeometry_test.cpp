// The model over real model pieces: archive, copy and comparison through
// the default piece interface, bounds, the piece table, the nest of one
// piece's sizes with its inscription, base lines and spline matching.

#include "model/interpreterbuildhost.h"
#include "model/modelpieces.h"
#include "model/tests/modeltestsupport.h"

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "draft/tests/rectpiece.h"
#include "interpreter/interpreter.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"
#include "geometry/exception.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "settings/auxtables.h"
#include "settings/tests/archivebytes.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

namespace {

// Filled by position in the tests' brace lists, so the order of the fields matters. A list may
// stop early and leave the rest at their defaults, but to reach a late field such as cls it must
// spell out those before it.
struct PieceSpec
{
    const char* name;
    double x0, y0, w, h;        // the border rectangle
    bool fixed = false;         // a fixed point at (fx, fy)
    double fx = 0, fy = 0;
    bool baseLine = true;
    const char* cls = "Основа";
};

// Builds a piece from the rectangle border upwards, adding the fixed point and the base line only
// when the spec asks for them. The class name is set on the piece's info, where the class list and
// the piece table find it.
std::unique_ptr<CICDetalModel> MakePiece(const PieceSpec& s)
{
    // Model contours hold splines, as the copy of a contour makes them.
    auto piece = kv::test::RectBorderPiece(s.name, s.x0, s.y0, s.w, s.h);
    piece->GetInfo().m_strClass = QString::fromUtf8(s.cls);
    if (s.fixed) {
        auto point = std::make_unique<CICDetalPointModel>();
        const CICGeomPoint p(s.fx, s.fy);
        point->SetPoint(&p);
        CICDetalKindFixedPoint kind;
        point->SetKind(&kind);
        piece->AddObject(std::move(point));
    }
    // The base line runs upright, 1 inside the left edge and 1 short of both ends. A 200 by 500
    // rectangle at (10, 20) gets a line from (11, 21) to (11, 519).
    if (s.baseLine) {
        auto grain = std::make_unique<CICDetalVectorModel>();
        grain->SetStart(s.x0 + 1, s.y0 + 1);
        grain->SetEnd(s.x0 + 1, s.y0 + s.h - 1);
        CICDetalKindBaseLine kind;
        grain->SetKind(&kind);
        piece->AddObject(std::move(grain));
    }
    return piece;
}

// The trio takes its pieces in list order, so a spec's position in the list is the index to pass
// to PieceOf. A trio that is not enabled still goes into the model and counts in its trio indexes.
std::unique_ptr<CICModelTrio> Trio(const char* s, const char* h, const char* f, std::initializer_list<PieceSpec> pieces,
                                   bool enabled = true)
{
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(CICModelTrioDef(QString::fromUtf8(s), QString::fromUtf8(h), QString::fromUtf8(f)));
    trio->m_bEnabled = enabled ? 1 : 0;
    for (const PieceSpec& spec : pieces)
        trio->AddDetal(MakePiece(spec));
    return trio;
}

// The pointer is borrowed, since the trio took the piece over in AddDetal. The cast gives null for
// an object that is no CICDetalModel.
CICDetalModel* PieceOf(const CICModel& model, int trio, int i)
{
    return dynamic_cast<CICDetalModel*>(model.GetTrio(trio)->GetDetal(i));
}

// Looks only at the first object of the base line kind and gives null when the piece has none, so
// callers assert the result before they read m_bShown.
const CICDetalKindBaseLine* BaseLineKind(const CICDetalModel& piece)
{
    const CICDetalObject* v = piece.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine), 0);
    return v ? dynamic_cast<const CICDetalKindBaseLine*>(v->GetKind()) : nullptr;
}

// Each test starts with an empty model over the sample size-sign set and adds its own trios. The
// model's name is set because the inscription and the error message of spline matching both quote
// it.
class ModelGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetModelPieces(nullptr);   // the model pieces of the draft library
        kv::CurrentRecordingService()->Clear();
        UseSampleSet(m_model);
        m_model.GetMainLadderon().m_strName = QString();
        m_model.SetName(QStringLiteral("Юбка"));
    }
    CICModel m_model;
};

TEST_F(ModelGeometryTest, RealPiecesRoundTripCopyAndCompare)
{
    m_model.m_bOutdated = 0;
    m_model.SetBaseTrio(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    // The second spec spells out the fixed point and base line fields only to reach the class
    // name. The first keeps the default class, which is why two classes are collected below, in
    // piece order.
    m_model.AddTrio(Trio("92", "170", "2", {{"Перед", 0, 0, 250, 600}, {"Спинка", 0, 0, 260, 600, false, 0, 0, true, "Подклад"}}));
    m_model.AddTrio(Trio("96", "170", "2", {{"Перед", 0, 0, 260, 600}}));
    CICModelTrio* base = m_model.GetTrio(0);
    ASSERT_NE(base->FindDetal(QStringLiteral("Спинка")), nullptr);
    // Adding a piece to a trio must also set the piece's link back to that trio.
    EXPECT_EQ(PieceOf(m_model, 0, 1)->GetTrio(), base);
    QStringList classes;
    base->CollectPieceClasses(classes);
    EXPECT_EQ(classes, (QStringList{QStringLiteral("Основа"), QStringLiteral("Подклад")}));

    const QByteArray bytes = StoreBytes(m_model);
    CICModel read;
    // UseSampleSet puts the same mark on the set of the stored model, so the reader gets it before
    // the bytes are loaded.
    read.GetMainLadderon().m_bOwnCopy = 1;
    LoadBytes(read, bytes);
    ASSERT_EQ(read.GetTrioCount(), 2);
    EXPECT_TRUE(read.GetTrio(0)->IsEqual(*base));
    EXPECT_TRUE(read.GetTrio(1)->IsEqual(*m_model.GetTrio(1)));
    // Guards against a comparison that says yes to everything: the trios differ in size, in piece
    // count and in the width of the front.
    EXPECT_FALSE(read.GetTrio(1)->IsEqual(*base));
    // The link back must lead to the trio that was read, not to the one that was stored.
    EXPECT_EQ(PieceOf(read, 0, 0)->GetTrio(), read.GetTrio(0));

    CICModel copy;
    copy.CopyFrom(m_model);
    ASSERT_EQ(copy.GetTrioCount(), 2);
    EXPECT_TRUE(copy.GetTrio(0)->IsEqual(*base));
    // Equal content in a different object shows that the copy owns its pieces and does not share
    // them with the source.
    EXPECT_NE(copy.GetTrio(0)->GetDetal(0), base->GetDetal(0));
}

TEST_F(ModelGeometryTest, PieceBoundsCoverEnabledTriosMovedByTheirPlacement)
{
    m_model.AddTrio(Trio("88", "164", "1", {{"Перед", 0, 0, 100, 200}}));
    m_model.AddTrio(Trio("92", "164", "1", {{"Спинка", 0, 0, 5, 5}, {"Перед", -10, 20, 100, 300}}));
    m_model.AddTrio(Trio("96", "164", "1", {{"Перед", -500, -500, 2000, 2000}}, false));
    // Piece index 1 is the front, as the back was added first. Its border spans x -10..90 and y
    // 20..320, and the placement moves it to x 40..140 and y -20..280.
    PieceOf(m_model, 1, 1)->GetPlacement().SetOrigin(50, -40);

    // The sevens stand for leftovers in the caller's variables: a hit must overwrite them and not
    // widen the bounds from them, and a miss must leave them as they are.
    double l = 7, r = 7, t = 7, b = 7;
    ASSERT_TRUE(m_model.GetPieceBounds(QStringLiteral("Перед"), &l, &r, &t, &b));
    // Union of 0..100 by 0..200 from the first trio with the moved piece of the second. Top is the
    // larger y. The disabled trio would have stretched the result from -500 to 1500.
    EXPECT_DOUBLE_EQ(l, 0);
    EXPECT_DOUBLE_EQ(r, 140);
    EXPECT_DOUBLE_EQ(t, 280);
    EXPECT_DOUBLE_EQ(b, -20);

    l = r = t = b = 7;
    EXPECT_FALSE(m_model.GetPieceBounds(QStringLiteral("Пояс"), &l, &r, &t, &b));
    EXPECT_EQ(l, 7);
    EXPECT_EQ(b, 7);
}

TEST_F(ModelGeometryTest, PieceTableHasOneRowPerName)
{
    auto trio = Trio("92", "170", "2", {{"Перед", 0, 0, 250, 600}, {"Спинка", 0, 0, 260, 600}});
    // The reference is taken while the local pointer still holds the trio, because the move into
    // the model leaves that pointer empty.
    CICDetalInfo& info = dynamic_cast<CICDetalModel*>(trio->GetDetal(0))->GetInfo();
    info.m_nMainCount = 2;
    info.m_nMirroredCount = 1;
    info.m_dAlignment = 50.0;       // 5 mm in 0.1 mm
    info.m_dMirroredWarp = 0.01;
    info.m_dMirroredWeft = 0.02;
    info.m_dWarp = 0.03;
    info.m_dWeft = 0.04;
    m_model.AddTrio(std::move(trio));
    m_model.AddTrio(Trio("96", "170", "2", {{"Спинка", 0, 0, 270, 600}, {"Пояс", 0, 0, 30, 700}}));

    // The table the model view's piece list shows.
    CICDataSetMasterSetDetalInfo table;
    table.CreateFields();
    table.RecreateData(3);   // refilled from scratch
    m_model.FillPieceTable(table, 1);   // millimetres
    // Four pieces in two trios give three rows, as the back occurs in both. Names come in the
    // order they are first met, and the three records made beforehand do not add to the count.
    ASSERT_EQ(table.GetNumRecords(), 3);
    EXPECT_FALSE(table.GetField(0)->GetVisible());
    EXPECT_TRUE(table.GetField(1)->GetVisible());
    const char* names[] = {"Перед", "Спинка", "Пояс"};
    for (int row = 0; row < 3; ++row) {
        BYTE* rec = table.GetRecordPtr(row);
        EXPECT_EQ(table.GetField(1)->GetAsInteger(rec), row + 1);
        EXPECT_EQ(table.GetField(2)->GetAsString(rec), QString::fromUtf8(names[row]));
    }
    BYTE* rec = table.GetRecordPtr(0);
    EXPECT_EQ(table.GetField(3)->GetAsString(rec), QStringLiteral("Основа"));
    EXPECT_EQ(table.GetField(4)->GetAsInteger(rec), 2);
    EXPECT_EQ(table.GetField(5)->GetAsInteger(rec), 1);
    // The shares are shown as percentages, 0.03 as 3. The piece's own warp and weft come before
    // the mirrored pair, and four different values make a swap of columns visible.
    EXPECT_DOUBLE_EQ(table.GetField(6)->GetAsDouble(rec), 3.0);
    EXPECT_DOUBLE_EQ(table.GetField(7)->GetAsDouble(rec), 4.0);
    EXPECT_DOUBLE_EQ(table.GetField(8)->GetAsDouble(rec), 1.0);
    EXPECT_DOUBLE_EQ(table.GetField(9)->GetAsDouble(rec), 2.0);
    EXPECT_DOUBLE_EQ(table.GetField(10)->GetAsDouble(rec), 5.0);

    // A data set without the table's fields is refused with an exception.
    CICDataSet bare;
    EXPECT_THROW(m_model.FillPieceTable(bare, 1), CInvalidArgException);
}

// The first enabled trio stays at the origin and the others are shifted until their fixed points
// meet its own at (10, 20). The second moves by (10 - 15, 20 - 30) = (-5, -10), the third by (10 -
// 5, 20 - 5) = (5, 15).
TEST_F(ModelGeometryTest, NestAlignsFixedPointsAndInscribesTheWidest)
{
    m_model.AddTrio(Trio("88", "170", "2", {{"Перед", 0, 0, 200, 500, true, 10, 20}}));
    m_model.AddTrio(Trio("92", "170", "2", {{"Перед", 0, 0, 240, 520, true, 15, 30}}));
    m_model.AddTrio(Trio("96", "170", "2", {{"Перед", 0, 0, 240, 540, true, 5, 5}}));
    m_model.AddTrio(Trio("96", "164", "2", {{"Перед", 0, 0, 900, 900, true, 0, 0}}, false));
    // Starts the enabled pieces from a moved, turned and mirrored placement, so the zeros expected
    // below can only come from the layout resetting it.
    for (int t = 0; t < 3; ++t)
        PieceOf(m_model, t, 0)->GetPlacement().Set(3, 4, 0.5, 1);

    CICDrawParams params;
    params.m_pieceAnnotation.m_strTemplate = QStringLiteral("%MODEL% %DETAL% @%PARM1%/%PARM2%@");
    CICDrawVector layer;
    layer.m_pParams = &params;
    m_model.LayoutPieceNest(QStringLiteral("Перед"), &layer);

    const double expected[][2] = {{0, 0}, {-5, -10}, {5, 15}};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        CICDetalModel* piece = PieceOf(m_model, t, 0);
        EXPECT_DOUBLE_EQ(piece->GetPlacement().m_origin.x, expected[t][0]);
        EXPECT_DOUBLE_EQ(piece->GetPlacement().m_origin.y, expected[t][1]);
        EXPECT_EQ(piece->GetPlacement().m_bMirror, 0);
        EXPECT_DOUBLE_EQ(piece->GetPlacement().m_dAngle, 0.0);
        ASSERT_NE(BaseLineKind(*piece), nullptr);
        // Widths 200, 240, 240: the first of the two widest carries it.
        EXPECT_EQ(BaseLineKind(*piece)->m_bShown, t == 1 ? 1 : 0);
        // The inscription lists each different value once: three sizes, but a single 170. The
        // disabled trio adds no 164, and its width of 900 does not make it the widest.
        EXPECT_EQ(piece->m_strText, t == 1 ? QStringLiteral("Юбка Перед 88,92,96/170") : QString());
    }
    // The disabled trio's piece is left alone.
    EXPECT_DOUBLE_EQ(PieceOf(m_model, 3, 0)->GetPlacement().m_origin.x, 0);
    EXPECT_EQ(BaseLineKind(*PieceOf(m_model, 3, 0))->m_bShown, 1);
}

TEST_F(ModelGeometryTest, NestOfOneTrioUsesThePieceTemplateForItsTrio)
{
    m_model.AddTrio(Trio("92", "170", "2", {{"Перед", 0, 0, 200, 500}, {"Пояс", 0, 0, 30, 700, false, 0, 0, false}}));
    CICDrawParams params;
    params.m_pieceAnnotation.m_strTemplate = QStringLiteral("%DETAL% %PARM1%-%PARM2%-%PARM3% @%AMOUNTSUM%");
    CICDrawVector layer;
    layer.m_pParams = &params;
    m_model.LayoutPieceNest(QStringLiteral("Перед"), &layer);
    // With one trio each parameter gives a single value, and the @ mark does not appear in the
    // text.
    EXPECT_EQ(PieceOf(m_model, 0, 0)->m_strText, QStringLiteral("Перед 92-170-2 1"));
    // A piece without an annotation or base line gets no inscription.
    PieceOf(m_model, 0, 1)->m_strText = QStringLiteral("старое");
    // The old text set just before makes the empty result mean that the layout clears an
    // inscription, not merely that it wrote none.
    m_model.LayoutPieceNest(QStringLiteral("Пояс"), &layer);
    EXPECT_TRUE(PieceOf(m_model, 0, 1)->m_strText.isEmpty());
}

TEST_F(ModelGeometryTest, ResetBaseLinesTakesTheBaseLine)
{
    m_model.AddTrio(Trio("92", "170", "2", {{"Перед", 10, 20, 200, 500}}));
    m_model.GetTrio(0)->ResetBaseLines();
    // With the piece at (10, 20) the line starts at (11, 21) and ends at y = 20 + 500 - 1 = 519.
    const CICGeomSegment& s = PieceOf(m_model, 0, 0)->GetBaseSegment();
    CICGeomPoint a, b;
    s.GetStartPoint(&a);
    s.GetEndPoint(&b);
    EXPECT_DOUBLE_EQ(a.x, 11);
    EXPECT_DOUBLE_EQ(a.y, 21);
    EXPECT_DOUBLE_EQ(b.y, 519);
}

TEST_F(ModelGeometryTest, SplineMatchingNeedsTheBaseTrio)
{
    m_model.SetBaseTrio(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    m_model.AddTrio(Trio("88", "170", "2", {{"Перед", 0, 0, 200, 500}}));
    // Only size 88 is in the model, so the base trio 92-170-2 has no pieces to match against. The
    // message must name both the model and the trio.
    try {
        m_model.MatchSplinesToBaseTrio();
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), unsigned(CICModel::IDS_NO_BASE_PIECES));
        EXPECT_TRUE(e.GetErrorMessage().contains(QStringLiteral("Юбка")));
        EXPECT_TRUE(e.GetErrorMessage().contains(QStringLiteral("170")));
    }
    m_model.AddTrio(Trio("92", "170", "2", {{"Перед", 0, 0, 210, 520}}));
    m_model.AddTrio(Trio("96", "170", "2", {{"Перед", 0, 0, 220, 540}}));
    // The base piece's first line starts at a guide node.
    auto firstSpline = [&](int trio) {
        auto* border = dynamic_cast<CICDetalContourModel*>(PieceOf(m_model, trio, 0)->GetBorder());
        return dynamic_cast<CICGeomSplain*>(border->GetLine(0));
    };
    ASSERT_NE(firstSpline(1), nullptr);
    CICGeomPoint p;
    // The node's position is read before the node is removed, so that the guide node goes back to
    // the same place and only the type differs from the other trios.
    firstSpline(1)->GetNode(0, &p, nullptr, nullptr);
    firstSpline(1)->RemoveNodes(0, 1, 0);
    firstSpline(1)->InsertNode(0, p, SplainPointGuide);
    firstSpline(1)->Rebuild(0);
    // The third trio's piece has a contour of another line count.
    auto* third = dynamic_cast<CICDetalContourModel*>(PieceOf(m_model, 2, 0)->GetBorder());
    // The extra line keeps this contour from being paired with the base one, so its first node
    // must keep its own type at the end.
    third->AddLine(std::make_unique<CICGeomSplain>());

    m_model.MatchSplinesToBaseTrio();
    ASSERT_EQ(firstSpline(0)->GetNodeCount(), firstSpline(1)->GetNodeCount());
    for (int i = 0; i < firstSpline(0)->GetNodeCount(); ++i)
        EXPECT_EQ(firstSpline(0)->GetNodeType(i), firstSpline(1)->GetNodeType(i)) << i;
    CICGeomPoint moved;
    firstSpline(0)->GetNode(0, &moved, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(moved.x, 0);   // the geometry stays the trio's own
    EXPECT_EQ(firstSpline(2)->GetNodeType(0), SplainPointNode);
}

// The interpreter's build host makes model pieces only of draft pieces and
// counts the lines of their outline.
TEST_F(ModelGeometryTest, BuildHostTakesOnlyPatternPieces)
{
    CICDraft draft;
    draft.CreateFields();
    draft.AppendStandardVariables();
    CICInterpretator interp;
    interp.SetDraft(&draft);
    CICInterpreterBuildHost host(interp);
    // Rows that yield no piece give null and not an exception: a standard variable, a negative row
    // and the row just past the last one.
    EXPECT_EQ(host.CreatePieceModel(0), nullptr);   // a standard variable
    EXPECT_EQ(host.CreatePieceModel(-1), nullptr);
    EXPECT_EQ(host.CreatePieceModel(draft.GetNumRecords()), nullptr);
    EXPECT_EQ(host.GetPieceName(draft.GetNumRecords()), QString());
    const auto piece = MakePiece({"Перед", 0, 0, 10, 10});
    // Only the four sides of the rectangle count. The base line that MakePiece adds is an object
    // of the piece, not a line of its border.
    EXPECT_EQ(host.GetBorderLineCount(piece.get()), 4);
    const CICDetalModel empty;
    EXPECT_EQ(host.GetBorderLineCount(&empty), 0);
    EXPECT_EQ(host.GetBorderLineCount(nullptr), 0);
}

} // namespace
