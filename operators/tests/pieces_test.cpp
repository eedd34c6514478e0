// Pattern pieces made from chains of draft points and lines, run as
// algorithm rows through the interpreter, and a whole skirt block drafted
// from its sample algorithm.

#include "operators/bodyprotocol.h"
#include "operators/opgeometry.h"
#include "operators/oppieces.h"
#include "operators/tests/importtestkit.h"
#include "operators/tests/rowtestkit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomarch.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "interpreter/algorithm.h"
#include "interpreter/calculator.h"
#include "interpreter/operatorregistry.h"
#include "interpreter/runcontrol.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/operatorcatalogue.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>

namespace {

using namespace kv::test::opid;

using kv::test::Rows;

enum : int {
    GRAIN = 1037, NOTCHES = 1038, SLANT_NOTCHES = 1039,
    DEVIATION = 1040, REPEAT = 1041, MULTIPLICITY = 1042, CLASS = 1043, ORDER = 1137,
    SEAM = 1063, REMOVE_NOTCHES = 1107, GRAIN_ANGLE = 1169, GRAIN_ANGLES = 1118,
    REMOVE_GRAIN = 1130, EXCLUDE = 1163, COPY = 1051,
};

// Shoelace area of a polygon.
double PolygonArea(const std::vector<CICGeomPoint>& p)
{
    double sum = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const CICGeomPoint& a = p[i];
        const CICGeomPoint& b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) / 2.0;
}

class PiecesTest : public kv::test::RowTest
{
protected:
    void TearDown() override
    {
        kv::ops::SetFirstPointBaseSource(nullptr);
        m_interp.SetSizeSigns(nullptr);
    }

    QString Run(const Rows& rows) { return RunRows(rows); }
    // A sheet, a triangle A (0,0) B (300,0) C (0,400) with sides ab, bc,
    // ca, and the extra rows.
    QString RunTriangle(const Rows& extra)
    {
        Rows rows = {{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"},   {POINT, "B - 300 0"},
                     {POINT, "C - 0 400"},   {SEGMENT, "ab A B"}, {SEGMENT, "bc B C"},
                     {SEGMENT, "ca C A"}};
        rows.insert(rows.end(), extra.begin(), extra.end());
        return Run(rows);
    }
    CICDetalDraft* Piece(const QString& name)
    {
        return dynamic_cast<CICDetalDraft*>(m_draft.FindObject(name));
    }
    // A 100 by 50 rectangle piece R over P0 (0,0) P1 (100,0) P2 (100,50)
    // P3 (0,50), run P0 P3 P2 P1, then the extra rows.
    QString RunRect(const Rows& extra)
    {
        Rows rows = {{SHEET, "Л 2000 2000"},  {POINT, "P0 - 0 0"},     {POINT, "P1 - 100 0"},
                     {POINT, "P2 - 100 50"},   {POINT, "P3 - 0 50"},     {SEGMENT, "a P0 P1"},
                     {SEGMENT, "b P1 P2"},     {SEGMENT, "c P2 P3"},     {SEGMENT, "d P3 P0"},
                     {PIECE, "R P0 d P3 c P2 b P1 a"}};
        rows.insert(rows.end(), extra.begin(), extra.end());
        return Run(rows);
    }
    // The position of a named draft point; far away when there is none.
    CICGeomPoint At(const char* name)
    {
        CICDraftObject* object = m_draft.FindObject(QString::fromUtf8(name));
        const auto* p = object ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        return p ? *p : CICGeomPoint(-1e9, -1e9);
    }
    // Whether the run's kept messages hold the message's text up to its
    // first formatted field.
    static bool Mentions(const QString& messages, unsigned id)
    {
        const QString text = kv::LoadStr(id).section(QLatin1Char('%'), 0, 0);
        return !text.isEmpty() && messages.contains(text);
    }
};

TEST_F(PiecesTest, ClosedChainMakesPieceOverTheDraftRecords)
{
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}}), QString());
    EXPECT_TRUE(m_interp.GetOperatorMessage().isEmpty());
    CICDetalDraft* piece = Piece(QStringLiteral("Т"));
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->GetDetal().GetObjectCount(), 1);
    const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetPointRecordCount(), 3);
    EXPECT_EQ(border->GetLineCount(), 3);
    EXPECT_EQ(border->GetPointRecord(1), m_draft.FindObject(QStringLiteral("B"))->GetRecord());
    EXPECT_EQ(border->GetLineRecord(2), m_draft.FindObject(QStringLiteral("ca"))->GetRecord());
    double area = 0.0, length = 0.0;
    ASSERT_TRUE(piece->GetBorderArea(&area));
    EXPECT_NEAR(area, 300.0 * 400.0 / 2.0, 1e-6);
    ASSERT_TRUE(piece->GetBorderLength(nullptr, nullptr, &length));
    EXPECT_NEAR(length, 1200.0, 1e-6);
}

TEST_F(PiecesTest, FirstPointNamedAgainClosesTheChain)
{
    // The typed row may end on P1: it is listed twice, the lines once each,
    // and no message is left; the second time round the same.
    for (const char* name : {"Т", "Т2"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(RunTriangle({{PIECE, QString::fromUtf8(name) + QStringLiteral(" A ab B bc C ca A")}}), QString());
        EXPECT_TRUE(m_interp.GetOperatorMessage().isEmpty());
        CICDetalDraft* piece = Piece(QString::fromUtf8(name));
        ASSERT_NE(piece, nullptr);
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
        ASSERT_NE(border, nullptr);
        ASSERT_EQ(border->GetPointRecordCount(), 4);
        EXPECT_EQ(border->GetLineCount(), 3);
        EXPECT_EQ(border->GetPointRecord(3), border->GetPointRecord(0));
        double area = 0.0;
        ASSERT_TRUE(piece->GetBorderArea(&area));
        EXPECT_NEAR(area, 300.0 * 400.0 / 2.0, 1e-6);
    }
    // Ending on another point already in the chain is still refused, and
    // so is a new point without its line back to P1.
    EXPECT_TRUE(Starts(RunTriangle({{PIECE, "Т A ab B bc C ca B"}}), kv::ops::IDS_POINTS_TOO_CLOSE));
    EXPECT_TRUE(Starts(RunTriangle({{POINT, "D - 300 400"}, {SEGMENT, "cd C D"}, {PIECE, "Т A ab B bc C cd D"}}),
                       CICInterpretator::IDS_NO_OPERAND));
    EXPECT_EQ(Piece(QStringLiteral("Т")), nullptr);
}

TEST_F(PiecesTest, LastLineMissingFirstPointLeavesRunMessage)
{
    // D is off the triangle: bd misses A by far more than the near distance.
    ASSERT_EQ(RunTriangle({{POINT, "D - 300 300"}, {POINT, "E - 300 600"}, {SEGMENT, "bd B D"}, {SEGMENT, "de D E"},
                           {PIECE, "Т A ab B bd D de"}}),
              QString());
    EXPECT_NE(Piece(QStringLiteral("Т")), nullptr);
    EXPECT_TRUE(Mentions(m_interp.GetOperatorMessage(), kv::ops::IDS_LAST_LINE_MISSES_FIRST));
    EXPECT_TRUE(m_interp.GetOperatorMessage().contains(QStringLiteral("\"de\"")));
}

TEST_F(PiecesTest, OnlyTheLastLinesVerdictCounts)
{
    // The first line bc misses A, the last line ca passes it: no message.
    ASSERT_EQ(RunTriangle({{PIECE, "Т B bc C ca A ab"}}), QString());
    EXPECT_TRUE(m_interp.GetOperatorMessage().isEmpty());
}

TEST_F(PiecesTest, NearPointsAndRepeatsAreRefused)
{
    // Exactly the near distance apart is accepted, a hair closer is not.
    ASSERT_EQ(RunTriangle({{POINT, "E - 12 0"}, {PIECE, "Т A ab E ab B bc C ca"}}), QString());
    EXPECT_TRUE(Starts(RunTriangle({{POINT, "E - 11.999 0"}, {PIECE, "Т A ab E ab B bc C ca"}}),
                       kv::ops::IDS_POINTS_TOO_CLOSE));
    EXPECT_EQ(Piece(QStringLiteral("Т")), nullptr);
    // Any other point named twice is too close to itself.
    EXPECT_TRUE(Starts(RunTriangle({{PIECE, "Т A ab B bc B ca"}}), kv::ops::IDS_POINTS_TOO_CLOSE));
}

TEST_F(PiecesTest, BasePointFollowsTheOption)
{
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}}), QString());
    EXPECT_EQ(Piece(QStringLiteral("Т"))->GetDetal().GetObjectCount(), 1);
    kv::ops::SetFirstPointBaseSource([](CICInterpretator&) { return true; });
    ASSERT_EQ(RunTriangle({{PIECE, "Т2 A ab B bc C ca"}}), QString());
    CICDetalDraft* piece = Piece(QStringLiteral("Т2"));
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->GetDetal().GetObjectCount(), 2);
    EXPECT_TRUE(piece->GetDetal().GetObjectAt(1)->HasKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint)));
}

TEST_F(PiecesTest, CalculatorReadsAreaAndLengthOfPieces)
{
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {VARIABLE, "S sq(Т)"}}), QString());
    CICDraftObject* s = m_draft.FindObject(QStringLiteral("S"));
    ASSERT_NE(s, nullptr);
    const CICCalculatorPieces* pieces = GetCalculatorPieces();
    ASSERT_NE(pieces, nullptr);
    double area = 0.0;
    ASSERT_TRUE(pieces->GetBorderArea(Piece(QStringLiteral("Т")), &area));
    EXPECT_NEAR(area, 60000.0, 1e-6);
    EXPECT_EQ(pieces->GetMainCount(Piece(QStringLiteral("Т"))), 1);
    EXPECT_EQ(pieces->GetMirrorCount(Piece(QStringLiteral("Т"))), 0);
    EXPECT_FALSE(pieces->GetBorderArea(m_draft.FindObject(QStringLiteral("A")), &area));
}

// A sector from 10 to 45 degrees on part of an arc about A that crosses
// angle 0, the part itself clear of it, run either way: the piece's area is
// the sector's.
TEST_F(PiecesTest, SectorOnPartOfAnArcThroughAngleZero)
{
    const Rows arc = {{SHEET, "Л 2000 2000"},
                      {POINT, "A - 500 500"},
                      {POINT, "R1 - 535.3553 464.6447"},
                      {POINT, "R2 - 550 500"},
                      {POINT, "R3 - 535.3553 535.3553"},
                      {POINT, "R4 - 549.2404 508.6824"},
                      {ARC3, "kd R1 R2 R3"},
                      {SEGMENT, "l1 R3 A"},
                      {SEGMENT, "l2 A R4"}};
    for (const char* piece : {"П R4 kd R3 l1 A l2", "П A l1 R3 kd R4 l2"}) {
        Rows rows = arc;
        rows.push_back({PIECE, piece});
        rows.push_back({VARIABLE, "S sq(П)"});
        ASSERT_EQ(Run(rows), QString()) << piece;
        double area = 0.0;
        ASSERT_TRUE(GetCalculatorPieces()->GetBorderArea(Piece(QStringLiteral("П")), &area)) << piece;
        EXPECT_NEAR(area, M_PI * 2500.0 * 35.0 / 360.0, 5.0) << piece;
    }
}

// The skirt sample drafts a front and a back half: a rectangle split by a
// straight side line up to the hip, then a side curve tangent to it (an arc
// through the hip point, vertical there) to the waist, 20 mm in at the
// front and 30 mm in at the back. Both get seam allowances: 10 at the centre
// line and the waist, 40 at the hem, 15 along the side.
TEST_F(PiecesTest, SkirtSampleDraftsFrontAndBackByHand)
{
    const Rows rows = kv::test::ReadRowsFile(QStringLiteral(KV_TEST_DATA_DIR "/skirt.txt"));
    ASSERT_GT(rows.size(), 10u);

    // An outline of straight edges but one, a circular arc about `centre`
    // from point `arc` to the next; its area and perimeter by hand.
    struct Outline {
        std::vector<CICGeomPoint> points;
        size_t arc;
        CICGeomPoint centre;
        // The allowance follows the curve's spline form, within a hundredth
        // of a millimetre of the true parallel.
        double tolerance = 1e-6;
    };
    const auto radiusOf = [](const Outline& o) {
        return std::hypot(o.points[o.arc].x - o.centre.x, o.points[o.arc].y - o.centre.y);
    };
    const auto bow = [&](const Outline& o) {
        const CICGeomPoint& a = o.points[o.arc];
        const CICGeomPoint& b = o.points[(o.arc + 1) % o.points.size()];
        const double r = radiusOf(o);
        return 2.0 * std::asin(std::hypot(b.x - a.x, b.y - a.y) / (2.0 * r));
    };
    // Both curves bulge out of their piece, away from their circle's centre.
    const auto area = [&](const Outline& o) {
        const double r = radiusOf(o), theta = bow(o);
        return PolygonArea(o.points) + r * r / 2.0 * (theta - std::sin(theta));
    };
    const auto perimeter = [&](const Outline& o) {
        double sum = radiusOf(o) * bow(o);
        for (size_t i = 0; i < o.points.size(); ++i) {
            const CICGeomPoint& a = o.points[i];
            const CICGeomPoint& b = o.points[(i + 1) % o.points.size()];
            if (i != o.arc)
                sum += std::hypot(b.x - a.x, b.y - a.y);
        }
        return sum;
    };
    // Circle through the hip (250,400), vertical there, and the side waist
    // (w,600): its centre (c,400) solves (w-c)² + 200² = (250-c)².
    const auto centreFor = [](double w) { return (250.0 * 250.0 - w * w - 200.0 * 200.0) / (2.0 * (250.0 - w)); };
    EXPECT_NEAR(centreFor(230.0), -760.0, 1e-9);
    const CICGeomPoint frontCentre(centreFor(230.0), 400.0), backCentre(centreFor(280.0), 400.0);
    // Where the waist's allowance line y = 610 meets the side curve's one.
    const auto waistCorner = [](const CICGeomPoint& c, double r, double side) {
        return CICGeomPoint(c.x + side * std::sqrt(r * r - 210.0 * 210.0), 610.0);
    };
    const double frontR = 250.0 - frontCentre.x + 15.0, backR = backCentre.x - 250.0 + 15.0;
    struct Half {
        const char* name;
        Outline drafted;
        Outline allowance;
    };
    const Half halves[] = {
        {"Перед",
         {{{0, 600}, {230, 600}, {250, 400}, {250, 0}, {0, 0}}, 1, frontCentre},
         {{{-10, 610}, waistCorner(frontCentre, frontR, 1.0), {265, 400}, {265, -40}, {-10, -40}}, 1, frontCentre, 0.1}},
        {"Спинка",
         {{{500, 600}, {500, 0}, {250, 0}, {250, 400}, {280, 600}}, 3, backCentre},
         {{{510, 610}, {510, -40}, {235, -40}, {235, 400}, waistCorner(backCentre, backR, -1.0)}, 3, backCentre, 0.1}},
    };
    const auto check = [&](const char* name, const Outline& o) {
        SCOPED_TRACE(name);
        CICDetalDraft* piece = Piece(QString::fromUtf8(name));
        ASSERT_NE(piece, nullptr);
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
        ASSERT_NE(border, nullptr);
        ASSERT_EQ(border->GetPointRecordCount(), int(o.points.size()));
        for (int i = 0; i < border->GetPointRecordCount(); ++i) {
            const CICGeomPoint* p = border->GetPointGeom(i);
            ASSERT_NE(p, nullptr);
            EXPECT_NEAR(p->x, o.points[size_t(i)].x, o.tolerance) << i;
            EXPECT_NEAR(p->y, o.points[size_t(i)].y, o.tolerance) << i;
        }
        double gotArea = 0.0, gotLength = 0.0;
        ASSERT_TRUE(piece->GetBorderArea(&gotArea));
        ASSERT_TRUE(piece->GetBorderLength(nullptr, nullptr, &gotLength));
        EXPECT_NEAR(gotArea, area(o), area(o) * 1e-4);
        EXPECT_NEAR(gotLength, perimeter(o), 0.05);
    };

    // As drafted, before the seam allowances.
    Rows drafted;
    for (const auto& row : rows) {
        if (row.first == SEAM)
            break;
        drafted.push_back(row);
    }
    ASSERT_EQ(Run(drafted), QString());
    for (const Half& h : halves)
        check(h.name, h.drafted);

    ASSERT_EQ(Run(rows), QString());
    EXPECT_TRUE(m_interp.GetOperatorMessage().isEmpty()) << m_interp.GetOperatorMessage().toStdString();
    for (const Half& h : halves) {
        check(h.name, h.allowance);
        CICDetalDraft* piece = Piece(QString::fromUtf8(h.name));
        ASSERT_NE(piece, nullptr);
        // Grain line up the piece, a notch at the hip's allowance corner.
        EXPECT_NEAR(GetCalculatorPieces()->GetGrainAngle(piece), M_PI / 2, 1e-9);
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
        EXPECT_EQ(border->GetNotchPointCount(), 1);
        EXPECT_EQ(border->GetNotchPointRecord(0), border->GetPointRecord(h.drafted.arc == 1 ? 2 : 3));
        EXPECT_EQ(piece->GetDetal().GetInfo().m_strClass, QStringLiteral("верх"));
        EXPECT_EQ(piece->GetDetal().GetInfo().m_nMirroredCount, 1);
    }
    EXPECT_EQ(Piece(QStringLiteral("Перед"))->GetDetalOrderNumber(), 0);
    EXPECT_EQ(Piece(QStringLiteral("Спинка"))->GetDetalOrderNumber(), 1);
}

TEST_F(PiecesTest, CuttingInformationIsStoredAsGiven)
{
    const Rows piece = {{PIECE, "Т A ab B bc C ca"}};
    struct Case {
        const char* deviation;
        double stored;
    };
    for (const Case& c : {Case{"5", 0.05}, Case{"-1000", -1000.0}, Case{"-999", -9.99}}) {
        Rows rows = piece;
        rows.push_back({DEVIATION, QStringLiteral("Т ") + QLatin1String(c.deviation)});
        ASSERT_EQ(RunTriangle(rows), QString()) << c.deviation;
        EXPECT_NEAR(Piece(QStringLiteral("Т"))->GetDetal().GetInfo().m_dDeviation, c.stored, 1e-12) << c.deviation;
    }
    ASSERT_EQ(RunTriangle({piece[0], {REPEAT, "Т 10 20 30 40 15"}, {MULTIPLICITY, "Т 1+1 3"}, {CLASS, "подкл Т"},
                           {CLASS, "верх Т"}}),
              QString());
    const CICDetalInfo& info = Piece(QStringLiteral("Т"))->GetDetal().GetInfo();
    EXPECT_NEAR(info.m_dWarp, 0.1, 1e-12);
    EXPECT_NEAR(info.m_dWeft, 0.2, 1e-12);
    EXPECT_NEAR(info.m_dMirroredWarp, 0.3, 1e-12);
    EXPECT_NEAR(info.m_dMirroredWeft, 0.4, 1e-12);
    EXPECT_NEAR(info.m_dAlignment, 15.0, 1e-12);
    EXPECT_EQ(info.m_nMainCount, 1);
    EXPECT_EQ(info.m_nMirroredCount, 3);
    EXPECT_EQ(info.m_strClass, QStringLiteral("верх"));
    EXPECT_TRUE(Starts(RunTriangle({piece[0], {MULTIPLICITY, "Т 1 1 Т 2 2"}}), kv::ops::IDS_REPEATED_OBJECT));
}

// Every copy of a piece exchanges its two mirrored repeats, so a copy of a
// copy has the first values again; a step back over a later row of the
// piece leaves them as the piece had them.
TEST_F(PiecesTest, CopiesExchangeTheMirroredRepeats)
{
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {REPEAT, "Т 10 20 30 40 15"}, {COPY, "К Т +к 500 0"},
                           {COPY, "КК К +кк 0 500"}, {CLASS, "верх Т"}, {CLASS, "низ Т"}}),
              QString());
    const auto repeats = [this](const char* name) {
        const CICDetalDraft* piece = Piece(QString::fromUtf8(name));
        if (piece == nullptr)
            return QStringLiteral("none");
        const CICDetalInfo& info = piece->GetDetal().GetInfo();
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(info.m_dWarp)
            .arg(info.m_dWeft)
            .arg(info.m_dMirroredWarp)
            .arg(info.m_dMirroredWeft)
            .arg(info.m_dAlignment)
            .arg(info.m_strClass);
    };
    EXPECT_EQ(repeats("Т"), QStringLiteral("0.1 0.2 0.3 0.4 15 низ"));
    EXPECT_EQ(repeats("К"), QStringLiteral("0.1 0.2 0.4 0.3 15 "));
    EXPECT_EQ(repeats("КК"), QStringLiteral("0.1 0.2 0.3 0.4 15 "));
    for (const char* expected : {"0.1 0.2 0.3 0.4 15 верх", "0.1 0.2 0.3 0.4 15 ", "0.1 0.2 0.3 0.4 15 "}) {
        m_run.StepBack();
        EXPECT_EQ(repeats("Т"), QString::fromUtf8(expected));
    }
}

TEST_F(PiecesTest, NotchesLieOnTheOutline)
{
    // M on the side ab, N at the near distance below it, O a hair farther.
    const Rows points = {{PIECE, "Т A ab B bc C ca"}, {POINT, "M - 150 200"}, {POINT, "N - 100 -12"},
                         {POINT, "O - 100 -12.001"}, {POINT, "D - 500 500"}};
    Rows rows = points;
    rows.push_back({NOTCHES, "Т M N A(D) B(D;5)"});
    ASSERT_EQ(RunTriangle(rows), QString());
    const auto* border = dynamic_cast<const CICDetalContourDraft*>(Piece(QStringLiteral("Т"))->GetDetal().GetBorder());
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetNotchPointCount(), 2);
    ASSERT_EQ(border->GetObliqueNotchCount(), 2);
    EXPECT_EQ(border->GetObliqueNotchLength(0), -1.0);
    EXPECT_NEAR(border->GetObliqueNotchLength(1), 5.0, 1e-12);
    rows = points;
    rows.push_back({NOTCHES, "Т O"});
    EXPECT_TRUE(Starts(RunTriangle(rows), kv::ops::IDS_NOT_ON_BORDER));
    rows = points;
    rows.push_back({NOTCHES, "Т M(ab)"});
    EXPECT_TRUE(Starts(RunTriangle(rows), 5005));
    rows = points;
    rows.push_back({NOTCHES, "Т M M"});
    EXPECT_TRUE(Starts(RunTriangle(rows), kv::ops::IDS_REPEATED_OBJECT));
}

TEST_F(PiecesTest, GrainLinesAddUpAndRefuseNearEnds)
{
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {GRAIN, "Т A B"}, {GRAIN, "Т A C"}}), QString());
    CICDetalDraft* piece = Piece(QStringLiteral("Т"));
    EXPECT_EQ(piece->GetDetal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)), 2);
    EXPECT_NEAR(piece->GetGrainAngle(), 0.0, 1e-12);
    EXPECT_TRUE(Starts(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {POINT, "E - 11 0"}, {GRAIN, "Т A E"}}),
                       kv::ops::IDS_POINTS_TOO_CLOSE));
}

} // namespace

namespace {

using SeamTest = PiecesTest;

TEST_F(SeamTest, WalkReplacesTheBorderWithTheAllowance)
{
    ASSERT_EQ(RunRect({{NOTCHES, "R P1"}, {SEAM, "R ш 0 P0 10 P3 10 P2 10 P1 10 P0"}}), QString());
    CICDetalDraft* piece = Piece(QStringLiteral("R"));
    double area = 0, length = 0;
    ASSERT_TRUE(piece->GetBorderArea(&area));
    ASSERT_TRUE(piece->GetBorderLength(nullptr, nullptr, &length));
    EXPECT_NEAR(area, 120.0 * 70.0, 1e-6);
    EXPECT_NEAR(length, 2 * (120.0 + 70.0), 1e-6);
    const auto* border = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetBorder());
    EXPECT_EQ(border->GetNotchPointCount(), 0);
    EXPECT_EQ(piece->GetDetal().GetObjectCount(), 1);
    // The allowance lies left of the outline's travel: outside a clockwise
    // outline, inside one drawn counter-clockwise.
    ASSERT_EQ(RunRect({{PIECE, "W P0 a P1 b P2 c P3 d"}, {SEAM, "W ш 0 P0 10 P1 10 P2 10 P3 10 P0"}}), QString());
    ASSERT_TRUE(Piece(QStringLiteral("W"))->GetBorderArea(&area));
    EXPECT_NEAR(std::fabs(area), 80.0 * 30.0, 1e-6);
}

TEST_F(SeamTest, KeepModesLeaveTheBastingLine)
{
    ASSERT_EQ(RunRect({{SEAM, "R ш 1 P0 10 P3 10 P2 10 P1 10 P0"}}), QString());
    CICDetalDraft* piece = Piece(QStringLiteral("R"));
    ASSERT_EQ(piece->GetDetal().GetObjectCount(), 2);
    const auto* marked = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetObjectAt(1));
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->GetPointRecordCount(), 5);
    const auto* kind = dynamic_cast<const CICDetalKindMark*>(marked->GetKind());
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetStyle(), -1);
    double area = 0;
    ASSERT_TRUE(piece->GetBorderArea(&area));
    EXPECT_NEAR(area, 8400.0, 1e-6);

    ASSERT_EQ(RunRect({{SEAM, "R ш -1 P0 10 P3 10 P2 10 P1 10 P0"}}), QString());
    piece = Piece(QStringLiteral("R"));
    ASSERT_EQ(piece->GetDetal().GetObjectCount(), 2);
    ASSERT_TRUE(piece->GetBorderArea(&area));
    EXPECT_NEAR(area, 5000.0, 1e-6);
}

// A preview shows the walk: the first point, the points reached and the
// outline between them, and says when the walk is not closed; the seam so
// far only with "Возврат к моменту изменения детали", whatever the seam's
// own setting for intermediate results says.
TEST_F(SeamTest, PreviewShowsTheWalkAndTheSeamOnlyWhenAsked)
{
    ASSERT_EQ(RunRect({}), QString());
    CICParamsVuredaruzaz params;
    struct Restore
    {
        CICParamsCommon* before;
        ~Restore() { SetAppParams(before); }
    } restore {SetAppParams(&params)};
    // Whether an object of the list lies on the line x = -10, beside P0 P3.
    auto showsAllowance = [](const CICPreviewList& list) {
        for (const auto& object : list) {
            const auto* line = object != nullptr ? dynamic_cast<const CICGeomLine*>(object->GetGeom()) : nullptr;
            CICGeomPoint a, b;
            if (line == nullptr)
                continue;
            line->GetStartPoint(&a);
            line->GetEndPoint(&b);
            if (std::fabs(a.x + 10) < 1e-6 && std::fabs(b.x + 10) < 1e-6)
                return true;
        }
        return false;
    };
    const QString open = kv::FormatStr(kv::ops::IDS_WALK_NOT_CLOSED, QStringLiteral("P2"), QStringLiteral("P0"));
    const QStringList before = Snapshot(true);
    for (const int options : {0, 1, 2, 3}) {
        const bool back = options & 1;
        kv::opt::SetBit(params.m_dwOptions2, kv::opt::BACK_TO_DETAL_CHANGE, back);
        kv::opt::SetBit(params.m_dwOptions2, kv::opt::SEAM_SHOWS_STEPS, (options & 2) != 0);
        for (const char* text : {"R ш 0 P0 10 P3 10 P2", "R ш 0 P0 10 P3 10 P2 10 P1 10 P0"}) {
            CICPreviewList list;
            m_interp.ClearOperatorMessage();
            m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(SEAM), QString::fromUtf8(text), 0);
            kv::FindOperatorBody(SEAM)->build(m_interp, &list);
            EXPECT_EQ(Snapshot(true), before) << text;
            EXPECT_EQ(showsAllowance(list), back) << options << " " << text;
            const bool closed = QByteArray(text).endsWith("P0");
            EXPECT_EQ(m_interp.GetOperatorMessage().contains(open), !closed) << text;
            // Marks of P0 and of the last point, copies of the points reached.
            EXPECT_GE(list.size(), closed ? 6u : 4u) << text;
        }
    }
}

// "a:b" grows the allowance along the stretch in proportion to the length
// walked, one growth over all the outline lines a stretch covers; each
// point qualifier hands its corner kind and values to the seam.
TEST_F(SeamTest, GrowingAllowanceAndCornerQualifiers)
{
    struct Growth {
        const char* row;
        double area;
    };
    // P0 P3 is 50 long, P3 P2 100: over P0 P3 alone the side grows 10 to
    // 20; over P0 P3 P2 it reaches 13.333 at P3 and 20 at P2.
    for (const Growth& g : {Growth{"R ш 0 P0 10:20 P3 0 P2 0 P1 0 P0", 5750.0},
                            Growth{"R ш 0 P0 10:20 P2 0 P1 0 P0", 7426.99}}) {
        for (int time = 0; time < 2; ++time) {
            ASSERT_EQ(RunRect({{SEAM, g.row}}), QString()) << g.row;
            double area = 0;
            ASSERT_TRUE(Piece(QStringLiteral("R"))->GetBorderArea(&area));
            EXPECT_NEAR(area, g.area, 0.05) << g.row;
        }
    }

    ASSERT_EQ(RunRect({}), QString());
    struct Corner {
        const char* qualifier;
        int kind;
        double value1, value2;
    };
    const Corner corners[] = {
        {"(c;22;5;7)", 31, 5, 7}, {"(c;22;5)", 31, 0, 0}, {"(п;0)", 4, 0, 0},  {"(в;x)", 23, 0, 0},
        {"(x;в)", 24, 0, 0},      {"(в;н)", 7, 0, 0},      {"(3;4)", 8, 3, 4}, {"(3)", 1, 0, 0},
    };
    for (const Corner& c : corners) {
        const QString row = QStringLiteral("R ш 0 P0 10 P3%1 10 P2 10 P1 10 P0").arg(QString::fromUtf8(c.qualifier));
        m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(SEAM), row, 0);
        const kv::ops::SeamCorner read = kv::ops::ReadSeamCorner(m_interp, 5);
        EXPECT_EQ(read.kind, c.kind) << c.qualifier;
        EXPECT_DOUBLE_EQ(read.value1, c.value1) << c.qualifier;
        EXPECT_DOUBLE_EQ(read.value2, c.value2) << c.qualifier;
    }
}

TEST_F(SeamTest, WalkErrors)
{
    EXPECT_TRUE(Starts(RunRect({{SEAM, "R ш 0 P0 10 P3 10 P3 10 P0"}}), kv::ops::IDS_SEAM_SET));
    EXPECT_TRUE(Starts(RunRect({{SEAM, "R ш 0 P0 10 P3(c;23) 10 P2 10 P1 10 P0"}}), kv::ops::IDS_CUT_WITHOUT_DIRECTION));
    EXPECT_TRUE(Starts(RunRect({{POINT, "Q - 500 500"}, {SEAM, "R ш 0 P0 10 Q 10 P0"}}), kv::ops::IDS_NOT_ON_BORDER));
    EXPECT_TRUE(Starts(RunRect({{SEAM, "R ш 0 P0 10 P3(c;23;zz) 10 P2 10 P1 10 P0"}}), 5018));
}

} // namespace

namespace {

// "Удалить надсечки" at the point of a slant notch or at the point its
// direction is given by removes that slant notch and keeps the straight one.
TEST_F(PiecesTest, RemovingNotchesAtASlantNotchsPoints)
{
    const Rows base = {{PIECE, "Т A ab B bc C ca"}, {POINT, "M - 150 200"}, {POINT, "D - 500 500"},
                       {NOTCHES, "Т M A(D)"}};
    for (const char* at : {"Т D", "Т A", "Т D"}) {
        Rows rows = base;
        rows.push_back({REMOVE_NOTCHES, at});
        ASSERT_EQ(RunTriangle(rows), QString()) << at;
        const auto* border =
            dynamic_cast<const CICDetalContourDraft*>(Piece(QStringLiteral("Т"))->GetDetal().GetBorder());
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->GetObliqueNotchCount(), 0) << at;
        EXPECT_EQ(border->GetNotchPointCount(), 1) << at;
    }
}

TEST_F(PiecesTest, RemovalByFamilyAtPointsOrWhole)
{
    const Rows base = {{PIECE, "Т A ab B bc C ca"}, {POINT, "M - 150 0"}, {NOTCHES, "Т M B"}, {GRAIN, "Т A C"}};
    const auto notches = [this] {
        const auto* b = dynamic_cast<const CICDetalContourDraft*>(Piece(QStringLiteral("Т"))->GetDetal().GetBorder());
        return b->GetNotchPointCount();
    };
    const auto grains = [this] {
        return Piece(QStringLiteral("Т"))->GetDetal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine));
    };
    Rows rows = base;
    rows.push_back({REMOVE_NOTCHES, "Т M"});
    ASSERT_EQ(RunTriangle(rows), QString());
    EXPECT_EQ(notches(), 1);
    rows = base;
    rows.push_back({REMOVE_NOTCHES, "Т"});
    ASSERT_EQ(RunTriangle(rows), QString());
    EXPECT_EQ(notches(), 0);
    EXPECT_EQ(grains(), 1);
    rows = base;
    rows.push_back({REMOVE_NOTCHES, "Т C"});
    EXPECT_TRUE(Starts(RunTriangle(rows), 5065));
    rows = base;
    rows.push_back({REMOVE_GRAIN, "Т C"});
    ASSERT_EQ(RunTriangle(rows), QString());
    EXPECT_EQ(grains(), 0);
    EXPECT_EQ(notches(), 2);
    // The notch test comes first: a point that is only a grain line's end.
    rows = base;
    rows.push_back({EXCLUDE, "Т ВСЕ C"});
    EXPECT_TRUE(Starts(RunTriangle(rows), 5065));
    rows = base;
    rows.push_back({EXCLUDE, "Т ВСЕ"});
    ASSERT_EQ(RunTriangle(rows), QString());
    EXPECT_EQ(notches(), 0);
    EXPECT_EQ(grains(), 0);
    EXPECT_EQ(Piece(QStringLiteral("Т"))->GetDetal().GetObjectCount(), 1);
    // Unknown choices, among them the number the service lines use inside,
    // remove nothing and accept every point.
    for (const char* row : {"Т 9 C A", "Т 100 C A", "Т 100"}) {
        rows = base;
        rows.push_back({EXCLUDE, row});
        ASSERT_EQ(RunTriangle(rows), QString()) << row;
        EXPECT_EQ(notches(), 2) << row;
        EXPECT_EQ(grains(), 1) << row;
    }
}

} // namespace

namespace {

TEST_F(PiecesTest, GrainDirectionsByAngle)
{
    struct Case {
        const char* row;
        double first;
        int count;
        double deviation;
    };
    const Case cases[] = {
        {"Т 90", 90.0, 1, 0.0},           {"Т 90:270", 90.0, 2, 0.0},   {"Т 0:[+]", 0.0, 2, 0.0},
        {"Т 90:90", 90.0, 1, 0.0},        {"Т 30 5", 30.0, 1, 0.05},    {"Т 0:[-] *", 0.0, 1, -1000.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {GRAIN_ANGLE, QString::fromUtf8(c.row)}}), QString())
            << c.row;
        CICDetalDraft* piece = Piece(QStringLiteral("Т"));
        EXPECT_EQ(piece->GetGrainAngleCount(), c.count) << c.row;
        EXPECT_NEAR(piece->GetGrainAngleAt(0), c.first * M_PI / 180.0, 1e-12) << c.row;
        EXPECT_NEAR(piece->GetDetal().GetInfo().m_dDeviation, c.deviation, 1e-12) << c.row;
    }
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {GRAIN_ANGLE, "Т 0:[+]"}}), QString());
    EXPECT_NEAR(Piece(QStringLiteral("Т"))->GetGrainAngleAt(1), M_PI / 2, 1e-12);
    // A later row without the deviation keeps it; a second row replaces the
    // directions.
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {GRAIN_ANGLE, "Т 0:90 5"}, {GRAIN_ANGLE, "Т 45"}}), QString());
    EXPECT_EQ(Piece(QStringLiteral("Т"))->GetGrainAngleCount(), 1);
    EXPECT_NEAR(Piece(QStringLiteral("Т"))->GetDetal().GetInfo().m_dDeviation, 0.05, 1e-12);
    ASSERT_EQ(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {PIECE, "У A ab B bc C ca"}, {DEVIATION, "У 7"},
                           {GRAIN_ANGLES, "30 Т У"}}),
              QString());
    for (const char* name : {"Т", "У"}) {
        EXPECT_NEAR(Piece(QString::fromUtf8(name))->GetGrainAngle(), 30.0 * M_PI / 180.0, 1e-12) << name;
    }
    EXPECT_NEAR(Piece(QStringLiteral("У"))->GetDetal().GetInfo().m_dDeviation, 0.07, 1e-12);
    EXPECT_TRUE(Starts(RunTriangle({{PIECE, "Т A ab B bc C ca"}, {GRAIN_ANGLES, "30 Т Т"}}), kv::ops::IDS_REPEATED_OBJECT));
}

} // namespace

namespace {

class PieceOpsTest : public PiecesTest
{
protected:
    // A 100 by 100 square piece S over Q0 (0,0) Q1 (0,100) N (50,100)
    // Q2 (100,100) Q3 (100,0) M (50,0), run clockwise; then the extra rows.
    QString RunSquare(const Rows& extra)
    {
        Rows rows = {{SHEET, "Л 2000 2000"},  {POINT, "Q0 - 0 0"},    {POINT, "Q1 - 0 100"},
                     {POINT, "Q2 - 100 100"},  {POINT, "Q3 - 100 0"},  {POINT, "M - 50 0"},
                     {POINT, "N - 50 100"},    {SEGMENT, "q01 Q0 Q1"}, {SEGMENT, "q1n Q1 N"},
                     {SEGMENT, "qn2 N Q2"},    {SEGMENT, "q23 Q2 Q3"}, {SEGMENT, "q3m Q3 M"},
                     {SEGMENT, "qm0 M Q0"},    {PIECE, "S Q0 q01 Q1 q1n N qn2 Q2 q23 Q3 q3m M qm0"}};
        rows.insert(rows.end(), extra.begin(), extra.end());
        return Run(rows);
    }
    double Width(const QString& name)
    {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        Piece(name)->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
        return maxX - minX;
    }
};

enum : int { OPENING = 1082, OPEN_PIECE = 1142 };

TEST_F(PieceOpsTest, OpeningByAngleTurnsTheSidesAboutTheOtherEnd)
{
    // "*30" at M on a fold of 100: tan 30° × 100 = 57.735 at M, 0 at N; the
    // two halves turn about N by ±57.735 / 200 rad.
    for (const char* row : {"S M *30 0 N 0 0 р", "S N 0 0 M *30 0 р"}) {
        ASSERT_EQ(RunSquare({{OPENING, QString::fromUtf8(row)}}), QString()) << row;
        const double b = std::tan(30.0 * M_PI / 180.0) * 100.0 / 200.0;
        EXPECT_NEAR(std::tan(30.0 * M_PI / 180.0) * 100.0, 57.735, 1e-3);
        EXPECT_NEAR(Width(QStringLiteral("S")), 100.0 * std::cos(b) + 200.0 * std::sin(b), 1e-6) << row;
    }
    // A parallel opening of 10 at both ends with the save type row.
    ASSERT_EQ(RunSquare({{OPEN_PIECE, "S 0 M 10 0 N 10 0 р"}}), QString());
    EXPECT_NEAR(Width(QStringLiteral("S")), 110.0, 1e-6);
}

TEST_F(PieceOpsTest, OpeningKeepsTheLinesTheSaveTypeAsksFor)
{
    // S = 0 keeps nothing, 1 the fold line, 2 the two edges, 3 all three.
    struct Case { const char* row; std::vector<double> xs; };
    const Case cases[] = {{"S 0 M 40 0 N 40 0 р", {}},
                          {"S 1 M 40 0 N 40 0 р", {50}},
                          {"S 2 M 40 0 N 40 0 р", {30, 70}},
                          {"S 3 M 40 0 N 40 0 р", {30, 50, 70}}};
    for (const Case& k : cases) {
        ASSERT_EQ(RunSquare({{OPEN_PIECE, QString::fromUtf8(k.row)}}), QString()) << k.row;
        EXPECT_NEAR(Width(QStringLiteral("S")), 140.0, 1e-6) << k.row;
        const CICDetal& detal = Piece(QStringLiteral("S"))->GetDetal();
        std::vector<double> xs;
        for (int i = 0; i < detal.GetObjectCount(); ++i) {
            const auto* c = dynamic_cast<const CICDetalContour*>(detal.GetObjectAt(i));
            if (c == nullptr || !c->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark)))
                continue;
            // Each a vertical line over the whole height of the piece.
            ASSERT_EQ(c->GetLineCount(), 1) << k.row;
            EXPECT_NEAR(c->GetPointGeom(0)->x, c->GetPointGeom(1)->x, 1e-6) << k.row;
            EXPECT_NEAR(std::fabs(c->GetPointGeom(0)->y - c->GetPointGeom(1)->y), 100.0, 1e-6) << k.row;
            xs.push_back(c->GetPointGeom(0)->x);
        }
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), k.xs.size()) << k.row;
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], k.xs[i], 1e-6) << k.row;
    }
}

TEST_F(PieceOpsTest, OpeningAmountsAreChecked)
{
    EXPECT_TRUE(Starts(RunSquare({{OPENING, "S M *30 0 N 0.001 0 р"}}), kv::ops::IDS_ANGLE_AGAINST_NONZERO));
    EXPECT_TRUE(Starts(RunSquare({{OPENING, "S M *30 0 N *10 0 р"}}), kv::ops::IDS_ANGLE_AGAINST_NONZERO));
    EXPECT_TRUE(Starts(RunSquare({{OPENING, "S M 5 0 N -5 0 р"}}), kv::ops::IDS_OPENINGS_OF_BOTH_SIGNS));
    EXPECT_EQ(RunSquare({{OPENING, "S M *30 0 N 0.00005 0 р"}}), QString());
    EXPECT_TRUE(Starts(RunSquare({{POINT, "M2 - 50 0.5"}, {OPENING, "S M 5 0 M2 5 0 р"}}),
                       kv::ops::IDS_OPENING_TOO_SHORT));
    EXPECT_TRUE(Starts(RunSquare({{OPENING, "S M 5 0 N 5 0 р M 5 0 N 5 0 р"}}), kv::ops::IDS_REPEATED_OBJECT));
}

} // namespace

namespace {

enum : int { RECTANGLE = 1179, ELLIPSE = 1180, RECTANGLE_PIECE = 1109 };

class ShapeTest : public PieceOpsTest
{
protected:
    QString RunShape(const Rows& extra)
    {
        Rows rows = {{SHEET, "Л 2000 2000"}};
        rows.insert(rows.end(), extra.begin(), extra.end());
        return Run(rows);
    }
    std::vector<QString> OutlineNames(const QString& piece)
    {
        std::vector<QString> names;
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(Piece(piece)->GetDetal().GetBorder());
        for (int i = 0; border && i < border->GetPointRecordCount(); ++i)
            names.push_back(m_draft.GetObjectOf(border->GetPointRecord(i))->GetName());
        return names;
    }
};

TEST_F(ShapeTest, RectangleNamesItsCornersAndSides)
{
    ASSERT_EQ(RunShape({{POINT, "B - 10 20"}, {RECTANGLE, "T P L B 5 5 100 50 R"}}), QString());
    const std::pair<const char*, CICGeomPoint> points[] = {
        {"P", {15, 25}}, {"PT3", {15, 75}}, {"PT5", {115, 75}}, {"PT7", {115, 25}}};
    for (const auto& [name, p] : points) {
        EXPECT_NEAR(At(name).x, p.x, 1e-9) << name;
        EXPECT_NEAR(At(name).y, p.y, 1e-9) << name;
    }
    for (const char* name : {"L", "LT4", "LT6", "LT8"})
        EXPECT_NE(m_draft.FindObject(QString::fromUtf8(name)), nullptr) << name;
    EXPECT_EQ(OutlineNames(QStringLiteral("R")), (std::vector<QString>{"P", "PT3", "PT5", "PT7"}));
    double area = 0;
    ASSERT_TRUE(Piece(QStringLiteral("R"))->GetBorderArea(&area));
    EXPECT_NEAR(area, 5000.0, 1e-6);
    EXPECT_EQ(Piece(QStringLiteral("R"))->GetDetal().GetObjectCount(), 1);

    // A negative width: to the left of C, the same size; no piece for "-".
    ASSERT_EQ(RunShape({{RECTANGLE, "T P L - 0 0 -100 50 -"}}), QString());
    EXPECT_NEAR(At("P").x, -100, 1e-9);
    EXPECT_EQ(Piece(QStringLiteral("-")), nullptr);
    EXPECT_TRUE(Starts(RunShape({{RECTANGLE, "T P L - 0 0 11 50"}}), 17035));
}

TEST_F(ShapeTest, RectangleCornerRadiiMustFitTheSides)
{
    ASSERT_EQ(RunShape({{RECTANGLE, "T P L - 0 0 100 100 R 20 20 20 20"}}), QString());
    EXPECT_NEAR(At("P").x, 20, 1e-9);
    EXPECT_NEAR(At("P").y, 0, 1e-9);
    EXPECT_TRUE(m_draft.FindObject(QStringLiteral("L"))->GetGeom()->IsKindOf(KV_RUNTIME_CLASS(CICGeomSplain)));
    EXPECT_EQ(OutlineNames(QStringLiteral("R")).size(), 8u);
    // The lower left curve runs from P (20,0) to PT2 (0,20) round (20,20).
    const auto* curve = dynamic_cast<const CICGeomLine*>(m_draft.FindObject(QStringLiteral("L"))->GetGeom());
    ASSERT_NE(curve, nullptr);
    CICGeomPoint a, mid;
    curve->GetStartPoint(&a);
    curve->GetPoint((curve->GetStartParam() + curve->GetEndParam()) / 2, &mid);
    EXPECT_NEAR(a.x, 20, 1e-6);
    EXPECT_NEAR(a.y, 0, 1e-6);
    EXPECT_NEAR(At("PT2").x, 0, 1e-9);
    EXPECT_NEAR(At("PT2").y, 20, 1e-9);
    EXPECT_NEAR(std::hypot(mid.x - 20, mid.y - 20), 20, 0.1);
    EXPECT_LT(mid.x, 20 - 10);
    // 30 and 20 fill the left side exactly, which then has no line: the
    // upper left corner's curve starts at the lower left one's end.
    ASSERT_EQ(RunShape({{RECTANGLE, "T P L - 0 0 100 50 R 30 20"}}), QString());
    EXPECT_EQ(OutlineNames(QStringLiteral("R")).size(), 5u);
    const QString tooBig = RunShape({{RECTANGLE, "T P L - 0 0 100 50 R 30 21"}});
    EXPECT_TRUE(Starts(tooBig, 17036));
    EXPECT_TRUE(tooBig.contains(QStringLiteral("21"))) << tooBig.toStdString();
    // A radius of the near distance leaves the corner sharp.
    ASSERT_EQ(RunShape({{RECTANGLE, "T P L - 0 0 100 50 R 12"}}), QString());
    EXPECT_EQ(OutlineNames(QStringLiteral("R")).size(), 4u);
}

TEST_F(ShapeTest, EllipseAndCircleWithTheirCentreFixed)
{
    ASSERT_EQ(RunShape({{ELLIPSE, "T C L - 100 100 200 - E"}}), QString());
    const std::pair<const char*, CICGeomPoint> points[] = {
        {"C", {100, 100}}, {"CT1", {200, 100}}, {"CT2", {100, 0}}, {"CT3", {0, 100}}, {"CT4", {100, 200}}};
    for (const auto& [name, p] : points) {
        EXPECT_NEAR(At(name).x, p.x, 1e-9) << name;
        EXPECT_NEAR(At(name).y, p.y, 1e-9) << name;
    }
    CICDetalDraft* piece = Piece(QStringLiteral("E"));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetDetal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint)), 1);
    double area = 0;
    ASSERT_TRUE(piece->GetBorderArea(&area));
    // The halves are splines close to the ellipse.
    EXPECT_NEAR(area, M_PI * 100 * 100, 200.0);
    ASSERT_EQ(RunShape({{ELLIPSE, "T C L - 0 0 200 100"}}), QString());
    EXPECT_NEAR(At("CT2").y, -50, 1e-9);
    EXPECT_TRUE(Starts(RunShape({{ELLIPSE, "T C L - 0 0 23.9"}}), 17048));
}

TEST_F(ShapeTest, RectanglePieceRunsAgainstItsNames)
{
    ASSERT_EQ(RunShape({{RECTANGLE_PIECE, "0 0 100 50 P1 P2 P3 P4 L1 L2 L3 L4"}}), QString());
    EXPECT_NEAR(At("P3").x, 100, 1e-9);
    EXPECT_NEAR(At("P3").y, 50, 1e-9);
    ASSERT_EQ(RunShape({{RECTANGLE_PIECE, "0 0 100 50 P1 P2 P3 P4 L1 L2 L3 L4 R"}}), QString());
    EXPECT_EQ(OutlineNames(QStringLiteral("R")), (std::vector<QString>{"P1", "P4", "P3", "P2"}));
    double area = 0;
    ASSERT_TRUE(Piece(QStringLiteral("R"))->GetBorderArea(&area));
    EXPECT_NEAR(area, 5000.0, 1e-6);
}

} // namespace

namespace {

enum : int { PIECE_COPY = 1051, PIECE_SHIFT = 1174, PIECE_ATTACH = 1175, PIECE_COPY_BY_POINTS = 1052 };

class PieceCopyTest : public PieceOpsTest
{
protected:
    CICGeomPoint BoxCentre(const char* name)
    {
        double minX = 0, maxX = 0, maxY = 0, minY = 0;
        Piece(QString::fromUtf8(name))->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
        return CICGeomPoint((minX + maxX) / 2, (minY + maxY) / 2);
    }
    int PieceCount()
    {
        int n = 0;
        for (int row = 0; row < m_draft.GetNumRecords(); ++row)
            if (CICDraftObject* object = m_draft.GetObjectAt(row); object != nullptr && object->IsDetal())
                ++n;
        return n;
    }
    // The outline's first point of a piece.
    CICGeomPoint First(const char* name)
    {
        return *Piece(QString::fromUtf8(name))->GetDetal().GetBorder()->GetPointGeom(0);
    }
};

TEST_F(PieceCopyTest, ShiftsPlaceCopiesOrMoveThePiece)
{
    // Box-centre placement: both shifts with a colon after their first
    // character.
    ASSERT_EQ(RunSquare({{PIECE_COPY, "S2 S +к 1000: 500:"}}), QString());
    EXPECT_EQ(PieceCount(), 2);
    EXPECT_NEAR(BoxCentre("S2").x, 1000, 1e-6);
    EXPECT_NEAR(BoxCentre("S2").y, 500, 1e-6);
    EXPECT_NEAR(BoxCentre("S").x, 50, 1e-6);
    EXPECT_NE(m_draft.FindObject(QStringLiteral("Q0к")), nullptr);
    // Without the colon in y both are plain shifts.
    ASSERT_EQ(RunSquare({{PIECE_COPY, "S2 S +к 1000: 500"}}), QString());
    EXPECT_NEAR(BoxCentre("S2").x, 1050, 1e-6);
    EXPECT_NEAR(BoxCentre("S2").y, 550, 1e-6);
    // A turn of 90 about the outline's first point at its old place.
    ASSERT_EQ(RunSquare({{PIECE_COPY, "S2 S +к 200 0 90"}}), QString());
    EXPECT_NEAR(First("S2").x, 0, 1e-6);
    EXPECT_NEAR(First("S2").y, 200, 1e-6);
    // The piece's own name moves it.
    ASSERT_EQ(RunSquare({{PIECE_COPY, "S S +к 10 20"}}), QString());
    EXPECT_EQ(PieceCount(), 1);
    EXPECT_NEAR(First("S").x, 10, 1e-6);

    ASSERT_EQ(RunSquare({{PIECE_SHIFT, "S +к 10 20"}}), QString());
    EXPECT_EQ(PieceCount(), 1);
    EXPECT_NEAR(First("S").y, 20, 1e-6);
    EXPECT_NE(m_draft.FindObject(QStringLiteral("Q0")), nullptr);
    ASSERT_EQ(RunSquare({{PIECE_SHIFT, "S +к 10 20 S2"}}), QString());
    EXPECT_EQ(PieceCount(), 2);
    EXPECT_NEAR(First("S2").x, 10, 1e-6);
    EXPECT_NEAR(First("S").x, 0, 1e-6);
}

TEST_F(PieceCopyTest, MatchPointsShiftAndTurn)
{
    // "-" for the second points: a pure shift by B1 - A1.
    ASSERT_EQ(RunSquare({{POINT, "B1 - 300 300"}, {PIECE_ATTACH, "S +к Q0 - B1 - S2"}}), QString());
    EXPECT_NEAR(First("S2").x, 300, 1e-6);
    EXPECT_NEAR(First("S2").y, 300, 1e-6);
    // A1 = B1 with A2 and B2 on opposite sides of it: a half turn about A1.
    ASSERT_EQ(RunSquare({{POINT, "W - -100 0"}, {PIECE_COPY_BY_POINTS, "S2 S +к Q0 Q3 Q0 W"}}), QString());
    EXPECT_NEAR(BoxCentre("S2").x, -50, 1e-6);
    EXPECT_NEAR(BoxCentre("S2").y, -50, 1e-6);
    ASSERT_EQ(RunSquare({{POINT, "W - -100 0"}, {PIECE_ATTACH, "S +к Q0 Q3 Q0 W"}}), QString());
    EXPECT_EQ(PieceCount(), 1);
    EXPECT_NEAR(BoxCentre("S").y, -50, 1e-6);
}

} // namespace

namespace {

enum : int {
    MARK_LINE = 1064, CROSSES = 1065, MARK_CROSSES = 1117, INSCRIPTIONS = 1068, ANNOTATION = 1069, MATCHINGS = 1070,
    COUPON = 1136, PIECE_LABEL = 1147, DRAFT_SIGN = 1138,
};

class MarkingTest : public PiecesTest
{
protected:
    QString RunOnPiece(const Rows& extra)
    {
        Rows rows = {{PIECE, "Т A ab B bc C ca"}, {POINT, "M - 100 100"}, {POINT, "K - 150 100"}};
        rows.insert(rows.end(), extra.begin(), extra.end());
        return RunTriangle(rows);
    }
    CICDetal& Detal() { return Piece(QStringLiteral("Т"))->GetDetal(); }
    template <class K>
    const K* KindAt(int i)
    {
        return dynamic_cast<const K*>(Detal().GetObjectAt(i)->GetKind());
    }
};

TEST_F(MarkingTest, MarkingLineStyleAndChain)
{
    struct Case {
        const char* style;
        int stored;
    };
    for (const Case& c : {Case{"-1", -2}, Case{"-4", -5}, Case{"-5", 1}, Case{"0", 1}, Case{"7", 7}, Case{"abc", 1}}) {
        ASSERT_EQ(RunOnPiece({{MARK_LINE, QStringLiteral("Т %1 A ab B bc C").arg(QLatin1String(c.style))}}), QString())
            << c.style;
        ASSERT_EQ(Detal().GetObjectCount(), 2) << c.style;
        const auto* line = dynamic_cast<const CICDetalContourDraft*>(Detal().GetObjectAt(1));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetPointRecordCount(), 3);
        EXPECT_EQ(KindAt<CICDetalKindMark>(1)->GetStyle(), c.stored) << c.style;
    }
    EXPECT_TRUE(Starts(RunOnPiece({{MARK_LINE, "Т 0 A bc C"}}), kv::ops::IDS_LINE_MISSES_POINT));
    EXPECT_TRUE(Starts(RunOnPiece({{MARK_LINE, "Т 0 A ab C"}}), kv::ops::IDS_POINT_OFF_LINE));
}

TEST_F(MarkingTest, MarkingLineAtTheNearDistance)
{
    // ab runs along y = 0: a first point exactly the near distance off it is
    // on the line, a hair farther is not; the default and a set distance,
    // each twice.
    struct Case {
        const char* near;
        const char* on;
        const char* off;
    };
    for (const Case& c : {Case{nullptr, "100 12", "100 12.001"}, Case{"5", "100 5", "100 5.001"}}) {
        for (int time = 0; time < 2; ++time) {
            Rows rows;
            if (c.near)
                rows.push_back({VARIABLE, QStringLiteral("$NearDistance %1").arg(QLatin1String(c.near))});
            rows.push_back({POINT, QStringLiteral("N - %1").arg(QLatin1String(c.on))});
            rows.push_back({MARK_LINE, "Т 0 N ab B"});
            ASSERT_EQ(RunOnPiece(rows), QString()) << c.on;
            EXPECT_EQ(Detal().GetObjectCount(), 2) << c.on;
            rows[rows.size() - 2] = {POINT, QStringLiteral("N - %1").arg(QLatin1String(c.off))};
            const QString error = RunOnPiece(rows);
            EXPECT_TRUE(Starts(error, kv::ops::IDS_LINE_MISSES_POINT)) << error.toStdString();
            EXPECT_EQ(Detal().GetObjectCount(), 1) << c.off;
        }
    }
}

TEST_F(MarkingTest, MarkingLineDoublingBackIsRefused)
{
    // Out along ab and back along it: a loop at B, twice; the piece keeps
    // only its outline.
    for (int time = 0; time < 2; ++time) {
        const QString error = RunOnPiece({{MARK_LINE, "Т 0 A ab B ab A"}});
        EXPECT_TRUE(Starts(error, 5033)) << error.toStdString();
        EXPECT_EQ(Detal().GetObjectCount(), 1) << time;
    }
}

TEST_F(MarkingTest, PuncturesOnePerPointNoRepeats)
{
    ASSERT_EQ(RunOnPiece({{CROSSES, "Т M K"}, {MARK_CROSSES, "Т M"}}), QString());
    EXPECT_EQ(Detal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCross)), 2);
    EXPECT_EQ(Detal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindMarkCross)), 1);
    EXPECT_TRUE(Starts(RunOnPiece({{CROSSES, "Т M K M"}}), kv::ops::IDS_REPEATED_OBJECT));
}

TEST_F(MarkingTest, InscriptionsAnnotationAndMatchings)
{
    ASSERT_EQ(RunOnPiece({{INSCRIPTIONS, "Т 0 A B перед 00 M K зад"}}), QString());
    ASSERT_EQ(Detal().GetObjectCount(), 3);
    EXPECT_EQ(KindAt<CICDetalKindInscription>(1)->m_bFlag, 0);
    EXPECT_EQ(KindAt<CICDetalKindInscription>(1)->GetText(), QStringLiteral("перед"));
    EXPECT_EQ(KindAt<CICDetalKindInscription>(2)->m_bFlag, 1);
    EXPECT_TRUE(Starts(RunOnPiece({{POINT, "Z - 100 105"}, {INSCRIPTIONS, "Т 1 M Z а"}}), kv::ops::IDS_POINTS_TOO_CLOSE));

    ASSERT_EQ(RunOnPiece({{ANNOTATION, "Т A B"}, {ANNOTATION, "Т M K"}}), QString());
    EXPECT_EQ(Detal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindAnnotation)), 1);

    ASSERT_EQ(RunOnPiece({{MATCHINGS, "Т 1 A B 2 M K"}}), QString());
    EXPECT_EQ(Detal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindMatching)), 2);
    // "1" and "1.0" differ as texts but not as numbers.
    const QString twice = RunOnPiece({{MATCHINGS, "Т 1 A B 1.0 M K"}});
    EXPECT_TRUE(Starts(twice, 5063)) << twice.toStdString();
    EXPECT_EQ(Detal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindMatching)), 0);
    EXPECT_TRUE(Starts(RunOnPiece({{MATCHINGS, "Т 1 A B 1 M K"}}), 5063));
}

TEST_F(MarkingTest, CouponPointsAndLabels)
{
    ASSERT_EQ(RunOnPiece({{PIECE, "У A ab B bc C ca"}, {COUPON, "5 1 Т M У K"}, {COUPON, "5 2 Т M"}}), QString());
    EXPECT_EQ(Detal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCoupon)), 2);
    EXPECT_TRUE(Starts(RunOnPiece({{COUPON, "5 1 Т M"}, {COUPON, "5 1 Т K"}}), 5077));
    EXPECT_TRUE(Starts(RunOnPiece({{PIECE, "У A ab B bc C ca"}, {COUPON, "5 1 Т M Т K"}}), kv::ops::IDS_REPEATED_OBJECT));

    // The triangle's box is 0..300 by 0..400.
    ASSERT_EQ(RunOnPiece({{PIECE_LABEL, "метка 90 Т 1:-1"}}), QString());
    ASSERT_EQ(Detal().GetObjectCount(), 2);
    const auto* label = dynamic_cast<const CICDetalVectorInternalDraft*>(Detal().GetObjectAt(1));
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->GetStart()->x, 300, 1e-9);
    EXPECT_NEAR(label->GetStart()->y, 0, 1e-9);
    EXPECT_NEAR(label->GetEnd()->x, 300, 1e-6);
    EXPECT_NEAR(label->GetEnd()->y, 1000, 1e-6);
    EXPECT_EQ(KindAt<CICDetalKindInscription>(1)->GetText(), QStringLiteral("метка"));
    ASSERT_EQ(RunOnPiece({{PIECE_LABEL, "метка 0 Т 0"}}), QString());
    label = dynamic_cast<const CICDetalVectorInternalDraft*>(Detal().GetObjectAt(1));
    EXPECT_NEAR(label->GetStart()->x, 150, 1e-9);
    EXPECT_NEAR(label->GetStart()->y, 200, 1e-9);
}

// The label "Метка на детали" puts in the middle of the piece stays in the
// middle of the piece's points A, B, C whatever later row moves, turns,
// mirrors or stretches the piece (its coordinates over A, B and C stay
// 1/2, 1/2).
TEST_F(MarkingTest, PieceLabelGoesWithThePiece)
{
    const Rows moves = {
        {1022, "10 20 Т"},         {1023, "45 100 Т"},       {1024, "M 30 Т"},   {1025, "mk Т"},
        {1156, "M - 90 ПРОСТО Т"}, {1158, "0 10 ПЕРЕНОС Т"}, {1077, "10 -20 Т"}, {1077, "10 -20"},
    };
    for (const auto& [id, text] : moves) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_EQ(RunOnPiece({{SEGMENT, "mk M K"}, {PIECE_LABEL, "метка 0 Т 0"}, {id, text}}), QString());
        const CICDetalVectorInternalDraft* label = nullptr;
        for (int i = 0; i < Detal().GetObjectCount() && label == nullptr; ++i)
            label = dynamic_cast<const CICDetalVectorInternalDraft*>(Detal().GetObjectAt(i));
        ASSERT_NE(label, nullptr);
        auto at = [this](const char* name) {
            return *static_cast<const CICGeomPoint*>(m_draft.FindObject(QString::fromUtf8(name))->GetGeom());
        };
        const CICGeomPoint a = at("A"), b = at("B"), c = at("C"), l = *label->GetStart();
        // l = a + u (b - a) + v (c - a)
        const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y, lx = l.x - a.x, ly = l.y - a.y;
        const double det = bx * cy - by * cx;
        ASSERT_GT(std::fabs(det), 1.0);
        EXPECT_NEAR((lx * cy - ly * cx) / det, 0.5, 1e-6);
        EXPECT_NEAR((bx * ly - by * lx) / det, 0.5, 1e-6);
    }
}

TEST_F(MarkingTest, DraftSignNeedsAnAttachedObject)
{
    ASSERT_EQ(RunOnPiece({{DRAFT_SIGN, "Н M 5 5 0 текст"}}), QString());
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("Н")), nullptr);
    ASSERT_EQ(RunOnPiece({{DRAFT_SIGN, "Н M(x;y) 5 5 0 текст K"}}), QString());
    auto* sign = dynamic_cast<CICDraftObjectSign*>(m_draft.FindObject(QStringLiteral("Н")));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->GetExtraText(0), QStringLiteral("x"));
    EXPECT_EQ(sign->GetExtraText(2), QStringLiteral("y"));
    EXPECT_EQ(sign->GetExtraRecordCount(), 1);
    EXPECT_EQ(sign->GetSourceText(), QStringLiteral("текст"));
}

} // namespace

namespace {

enum : int { FIXED_POINT = 1072, SYMMETRIC_CUT = 1131, BEND_POINT = 1073, UNFOLD = 1085, STRETCH = 1077 };

class PiecePointsTest : public MarkingTest
{
protected:
    // A half piece H over P0 (0,0) P1 (50,0) P2 (80,40) P3 (80,100)
    // P4 (50,140) P5 (0,140), its last line the fold P5 P0 on the y axis.
    QString RunHalf(const Rows& extra)
    {
        Rows rows = {{SHEET, "Л 2000 2000"}};
        const double xy[6][2] = {{0, 0}, {50, 0}, {80, 40}, {80, 100}, {50, 140}, {0, 140}};
        QString chain = QStringLiteral("H");
        for (int i = 0; i < 6; ++i)
            rows.push_back({POINT, QStringLiteral("P%1 - %2 %3").arg(i).arg(xy[i][0]).arg(xy[i][1])});
        for (int i = 0; i < 6; ++i) {
            rows.push_back({SEGMENT, QStringLiteral("l%1 P%1 P%2").arg(i).arg((i + 1) % 6)});
            chain += QStringLiteral(" P%1 l%1").arg(i);
        }
        rows.push_back({PIECE, chain});
        rows.insert(rows.end(), extra.begin(), extra.end());
        return Run(rows);
    }
    int Count(const char* piece, const CRuntimeClass* kind)
    {
        return Piece(QString::fromUtf8(piece))->GetDetal().CountObjectsOfKind(kind);
    }
};

TEST_F(PiecePointsTest, FixedCutAndBendPointsReplaceTheirKind)
{
    ASSERT_EQ(RunOnPiece({{FIXED_POINT, "Т M"}, {FIXED_POINT, "Т K"}}), QString());
    EXPECT_EQ(Count("Т", KV_RUNTIME_CLASS(CICDetalKindFixedPoint)), 1);
    ASSERT_EQ(RunOnPiece({{BEND_POINT, "Т A"}, {SYMMETRIC_CUT, "Т B C"}}), QString());
    EXPECT_EQ(Count("Т", KV_RUNTIME_CLASS(CICDetalKindBendPoint)), 0);
    EXPECT_EQ(Count("Т", KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)), 2);
    ASSERT_EQ(RunOnPiece({{SYMMETRIC_CUT, "Т B"}, {BEND_POINT, "Т A C"}}), QString());
    EXPECT_EQ(Count("Т", KV_RUNTIME_CLASS(CICDetalKindBendPoint)), 2);
    EXPECT_EQ(Count("Т", KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)), 1);
    EXPECT_TRUE(Starts(RunOnPiece({{SYMMETRIC_CUT, "Т B B"}}), 5070));
    EXPECT_TRUE(Starts(RunOnPiece({{SYMMETRIC_CUT, "Т M"}}), 5206));
    // A line longer than the side: the bend points are the outline points
    // on it, not its ends.
    ASSERT_EQ(RunOnPiece({{POINT, "X1 - -100 0"}, {POINT, "X2 - 500 0"}, {SEGMENT, "x X1 X2"}, {BEND_POINT, "Т x"}}),
              QString());
    EXPECT_EQ(Count("Т", KV_RUNTIME_CLASS(CICDetalKindBendPoint)), 2);
    EXPECT_TRUE(Starts(RunOnPiece({{POINT, "X1 - -100 50"}, {POINT, "X2 - 500 50"}, {SEGMENT, "x X1 X2"},
                                   {BEND_POINT, "Т x"}}),
                       16971));
}

TEST_F(PiecePointsTest, UnfoldingMirrorsTheOutlineAboutTheFold)
{
    ASSERT_EQ(RunHalf({{UNFOLD, "H P0 *u"}}), QString());
    CICDetalDraft* piece = Piece(QStringLiteral("H"));
    ASSERT_NE(piece, nullptr);
    const CICDetalContour* border = piece->GetDetal().GetBorder();
    ASSERT_EQ(border->GetPointCount(), 10);
    const double expected[10][2] = {{0, 0},      {50, 0},    {80, 40},   {80, 100}, {50, 140},
                                    {0, 140},    {-50, 140}, {-80, 100}, {-80, 40}, {-50, 0}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(border->GetPointGeom(i)->x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(border->GetPointGeom(i)->y, expected[i][1], 1e-6) << i;
    }
    EXPECT_EQ(Count("H", KV_RUNTIME_CLASS(CICDetalKindStartCutPoint)), 1);
    EXPECT_TRUE(Starts(RunHalf({{UNFOLD, "H P0 *u P0"}}), 5070));
}

TEST_F(PiecePointsTest, StretchingScalesSharedObjectsOnce)
{
    ASSERT_EQ(RunOnPiece({{PIECE, "У A ab B bc C ca"}, {STRETCH, "10 -50 Т У"}}), QString());
    const auto* b = dynamic_cast<const CICGeomPoint*>(m_draft.FindObject(QStringLiteral("B"))->GetGeom());
    const auto* c = dynamic_cast<const CICGeomPoint*>(m_draft.FindObject(QStringLiteral("C"))->GetGeom());
    EXPECT_NEAR(b->x, 330, 1e-9);
    EXPECT_NEAR(c->y, 200, 1e-9);
    double length = 0;
    ASSERT_TRUE(Piece(QStringLiteral("У"))->GetBorderLength(nullptr, nullptr, &length));
    EXPECT_NEAR(length, 330 + 200 + std::hypot(330.0, 200.0), 1e-6);
    EXPECT_TRUE(Starts(RunOnPiece({{STRETCH, "10 0 Т Т"}}), kv::ops::IDS_REPEATED_OBJECT));
    // No piece: the whole current sheet, its width rounded.
    ASSERT_EQ(RunOnPiece({{STRETCH, "10 0"}}), QString());
    EXPECT_EQ(m_draft.GetCurrentSheet()->GetRect().right, 2200);
    const auto* m = dynamic_cast<const CICGeomPoint*>(m_draft.FindObject(QStringLiteral("M"))->GetGeom());
    EXPECT_NEAR(m->x, 110, 1e-9);
    EXPECT_NEAR(m->y, 100, 1e-9);
}

} // namespace

namespace {

enum : int { CHANGE_CONTOUR = 1080, INSERT_POINT = 1078, PIECE_PARALLEL = 1108 };

class ContourTest : public PiecePointsTest
{
protected:
    // A closed outline D over P0..P9 on a circle of radius 500, run
    // clockwise, with lines l0..l9.
    QString RunTen(const Rows& extra)
    {
        Rows rows = {{SHEET, "Л 2000 2000"}};
        QString chain = QStringLiteral("D");
        for (int i = 0; i < 10; ++i) {
            const double a = -i * M_PI / 5;
            rows.push_back({POINT, QStringLiteral("P%1 - %2 %3").arg(i).arg(1000 + 500 * std::cos(a)).arg(1000 + 500 * std::sin(a))});
        }
        for (int i = 0; i < 10; ++i) {
            rows.push_back({SEGMENT, QStringLiteral("l%1 P%1 P%2").arg(i).arg((i + 1) % 10)});
            chain += QStringLiteral(" P%1 l%1").arg(i);
        }
        rows.push_back({PIECE, chain});
        rows.push_back({SEGMENT, "n P2 P5"});
        rows.insert(rows.end(), extra.begin(), extra.end());
        return Run(rows);
    }
    QStringList PointNames(const char* piece, int element = 0)
    {
        QStringList names;
        const auto* c = dynamic_cast<const CICDetalContourDraft*>(
            Piece(QString::fromUtf8(piece))->GetDetal().GetObjectAt(element));
        for (int i = 0; c != nullptr && i < c->GetPointRecordCount(); ++i)
            names.append(m_draft.GetObjectOf(c->GetPointRecord(i))->GetName());
        return names;
    }
    QStringList LineNames(const char* piece)
    {
        QStringList names;
        const auto* c = dynamic_cast<const CICDetalContourDraft*>(Piece(QString::fromUtf8(piece))->GetDetal().GetBorder());
        for (int i = 0; c != nullptr && i < c->GetLineCount(); ++i)
            names.append(m_draft.GetObjectOf(c->GetLineRecord(i))->GetName());
        return names;
    }
};

TEST_F(ContourTest, ChangedStretchReplacesTheOutlinePart)
{
    ASSERT_EQ(RunTen({{FIXED_POINT, "D P3"}, {CHANGE_CONTOUR, "D P2 n P5"}}), QString());
    EXPECT_EQ(PointNames("D"), QStringList({"P2", "P5", "P6", "P7", "P8", "P9", "P0", "P1"}));
    EXPECT_EQ(LineNames("D"), QStringList({"n", "l5", "l6", "l7", "l8", "l9", "l0", "l1"}));
    // The fixed point was on the removed stretch: it moves to the start.
    const auto* fixed = dynamic_cast<const CICDetalPointDraft*>(
        Piece(QStringLiteral("D"))->GetDetal().FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint), 0));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->GetRecord(), m_draft.FindObject(QStringLiteral("P2"))->GetRecord());
    EXPECT_TRUE(Starts(RunTen({{POINT, "X - 0 0"}, {CHANGE_CONTOUR, "D X l0 P1"}}), 5212));
    EXPECT_TRUE(Starts(RunTen({{CHANGE_CONTOUR, "D P2 l0 P5"}}), kv::ops::IDS_LINE_MISSES_POINT));
    EXPECT_TRUE(Starts(RunTen({{CHANGE_CONTOUR, "D P2 n P7"}}), kv::ops::IDS_POINT_OFF_LINE));
}

TEST_F(ContourTest, ChangedStretchDoublingBackIsALoop)
{
    // From P2 round to P1 replaced by l1: out along l1 and back; twice.
    for (int time = 0; time < 2; ++time) {
        const QString error = RunTen({{CHANGE_CONTOUR, "D P2 l1 P1"}});
        EXPECT_TRUE(Starts(error, 5033)) << time << " " << error.toStdString();
    }
}

TEST_F(ContourTest, ChangedStretchOfAnOpenMarkingLineRunningBackwards)
{
    // A marking line Q0 ... Q6 inside D; S = Q5 comes after E = Q2: the line
    // is turned round and Q4 Q3 leave it; twice.
    Rows rows;
    QString chain = QStringLiteral("D 0 Q0");
    for (int i = 0; i < 7; ++i)
        rows.push_back({POINT, QStringLiteral("Q%1 - %2 1000").arg(i).arg(800 + 50 * i)});
    for (int i = 0; i < 6; ++i) {
        rows.push_back({SEGMENT, QStringLiteral("k%1 Q%1 Q%2").arg(i).arg(i + 1)});
        chain += QStringLiteral(" k%1 Q%2").arg(i).arg(i + 1);
    }
    rows.push_back({MARK_LINE, chain});
    rows.push_back({SEGMENT, "m Q5 Q2"});
    rows.push_back({CHANGE_CONTOUR, "D Q5 m Q2"});
    for (int time = 0; time < 2; ++time) {
        ASSERT_EQ(RunTen(rows), QString()) << time;
        EXPECT_EQ(PointNames("D", 1), QStringList({"Q6", "Q5", "Q2", "Q1", "Q0"})) << time;
        EXPECT_EQ(PointNames("D"), QStringList({"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"})) << time;
    }
}

TEST_F(ContourTest, InsertedPointSplitsItsLine)
{
    ASSERT_EQ(RunOnPiece({{POINT, "E - 150 6"}, {INSERT_POINT, "Т A E"}}), QString());
    EXPECT_EQ(PointNames("Т"), QStringList({"A", "E", "B", "C"}));
    EXPECT_EQ(LineNames("Т"), QStringList({"ab", "ab", "bc", "ca"}));
    // After the last point of the outline the closing line is split.
    ASSERT_EQ(RunOnPiece({{POINT, "E - 0 200"}, {INSERT_POINT, "Т C E"}}), QString());
    EXPECT_EQ(PointNames("Т"), QStringList({"A", "B", "C", "E"}));
    EXPECT_TRUE(Starts(RunOnPiece({{INSERT_POINT, "Т A B"}}), 5217));
    EXPECT_TRUE(Starts(RunOnPiece({{POINT, "E - 150 13"}, {INSERT_POINT, "Т A E"}}), kv::ops::IDS_POINT_OFF_LINE));
    // After the last point of an open marking line: refused.
    EXPECT_TRUE(Starts(RunOnPiece({{MARK_LINE, "Т 0 A ab B"}, {POINT, "E - 150 0"}, {INSERT_POINT, "Т B E"}}), 5218));
}

TEST_F(ContourTest, ParallelToAStretchOfTheOutline)
{
    // The rectangle R run P0 P3 P2 P1, its stretch P0 P3 P2.
    ASSERT_EQ(RunRect({{PIECE_PARALLEL, "R п 10 P0 P2"}}), QString());
    const std::pair<const char*, CICGeomPoint> points[] = {{"P0п", {-10, 0}}, {"P3п", {-10, 60}}, {"P2п", {100, 60}}};
    for (const auto& [name, p] : points) {
        EXPECT_NEAR(At(name).x, p.x, 1e-6) << name;
        EXPECT_NEAR(At(name).y, p.y, 1e-6) << name;
    }
    EXPECT_NE(m_draft.FindObject(QStringLiteral("dп")), nullptr);
    EXPECT_NE(m_draft.FindObject(QStringLiteral("cп")), nullptr);
    EXPECT_EQ(m_draft.FindObject(QStringLiteral("bп")), nullptr);
    // 10:20 grows along the stretch of 50 + 100: 10 at P0, 13.33 at P3, 20
    // at P2. The open stretch's ends are the feet of P0 and P2 on the
    // slanting first and last parallels.
    ASSERT_EQ(RunRect({{PIECE_PARALLEL, "R п 10:20 P0 P2"}}), QString());
    const auto foot = [](CICGeomPoint p, CICGeomPoint a, CICGeomPoint b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        return CICGeomPoint(a.x + t * dx, a.y + t * dy);
    };
    const double w3 = 10.0 + 10.0 * 50.0 / 150.0;
    const CICGeomPoint start = foot({0, 0}, {-10, 0}, {-w3, 50});
    const CICGeomPoint end = foot({100, 50}, {0, 50 + w3}, {100, 70});
    EXPECT_NEAR(At("P0п").x, start.x, 1e-6);
    EXPECT_NEAR(At("P0п").y, start.y, 1e-6);
    EXPECT_NEAR(At("P2п").x, end.x, 1e-6);
    EXPECT_NEAR(At("P2п").y, end.y, 1e-6);
    // From a point back to itself: the whole contour, its start met twice.
    ASSERT_EQ(RunRect({{PIECE_PARALLEL, "R п 10 P0 P0"}}), QString());
    EXPECT_NE(m_draft.FindObject(QStringLiteral("aп")), nullptr);
    EXPECT_NEAR(At("P1п").x, 110, 1e-6);
    EXPECT_NEAR(At("P1п").y, -10, 1e-6);
    EXPECT_NE(m_draft.FindObject(QStringLiteral("P0п1")), nullptr);
}

} // namespace

namespace {

enum : int { HEIGHT_NOTCHES = 1119 };

// Heights 158, 164, 170 and 176 with 170 current and no table for 164.
class FourHeights : public kv::test::BaseTrioSizeSigns
{
public:
    void GetIndexRanges(int* minSize, int* maxSize, int* minHeight, int* maxHeight, int* minFullness,
                        int* maxFullness) const override
    {
        *minSize = *maxSize = *minFullness = *maxFullness = 0;
        *minHeight = 0;
        *maxHeight = 3;
    }
    QString GetParamValue(int param, int index) const override
    {
        static const char* heights[] = {"158", "164", "170", "176"};
        return param == 2 && index >= 0 && index < 4 ? QString::fromLatin1(heights[index]) : QString();
    }
    bool HasTableForTrio(int, int heightIndex, int) const override { return heightIndex != 1; }
};

TEST_F(PiecesTest, HeightNotchesStepAlongTheOutlinePerHeight)
{
    FourHeights heights;
    m_interp.SetSizeSigns(&heights);
    // G in the middle of the top line P3 P2, which the outline runs to +x.
    // 164 has no table but still counts: 158's notch lies two steps on.
    ASSERT_EQ(RunRect({{POINT, "G - 50 50"}, {HEIGHT_NOTCHES, "R G 10 н + 5"}}), QString());
    m_interp.SetSizeSigns(nullptr);
    const auto* border = dynamic_cast<const CICDetalContourDraft*>(Piece(QStringLiteral("R"))->GetDetal().GetBorder());
    ASSERT_EQ(border->GetNotchPointCount(), 1);
    EXPECT_NEAR(border->GetNotchPoint(0)->x, 70, 1e-6);
    EXPECT_NEAR(border->GetNotchPoint(0)->y, 50, 1e-6);
    // Labels 5 out from the edge, running to the notch and to G.
    const CICDetal& detal = Piece(QStringLiteral("R"))->GetDetal();
    ASSERT_EQ(detal.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindInscription)), 2);
    const auto* first = dynamic_cast<const CICDetalVectorDraft*>(
        detal.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindInscription), 0));
    const auto* second = dynamic_cast<const CICDetalVectorDraft*>(
        detal.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindInscription), 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(first->GetStart()->x, 70, 1e-6);
    EXPECT_NEAR(first->GetStart()->y, 55, 1e-6);
    EXPECT_EQ(first->GetEndRecord(), border->GetNotchPointRecord(0));
    EXPECT_EQ(dynamic_cast<const CICDetalKindInscription*>(first->GetKind())->GetText(), QStringLiteral("158"));
    EXPECT_NEAR(second->GetStart()->x, 50, 1e-6);
    EXPECT_NEAR(second->GetStart()->y, 55, 1e-6);
    EXPECT_EQ(second->GetEndRecord(), m_draft.FindObject(QStringLiteral("G"))->GetRecord());
    EXPECT_EQ(dynamic_cast<const CICDetalKindInscription*>(second->GetKind())->GetText(), QStringLiteral("170"));

    // Without labels, only the notch; with "-" the labels run 10 further
    // out.
    m_interp.SetSizeSigns(&heights);
    ASSERT_EQ(RunRect({{POINT, "G - 50 50"}, {HEIGHT_NOTCHES, "R G -10 н"}}), QString());
    m_interp.SetSizeSigns(nullptr);
    border = dynamic_cast<const CICDetalContourDraft*>(Piece(QStringLiteral("R"))->GetDetal().GetBorder());
    ASSERT_EQ(border->GetNotchPointCount(), 1);
    EXPECT_NEAR(border->GetNotchPoint(0)->x, 30, 1e-6);
    EXPECT_EQ(Piece(QStringLiteral("R"))->GetDetal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindInscription)), 0);
}

// The same heights with the current one the lowest of the range.
class LowestHeightCurrent : public FourHeights
{
public:
    void GetBaseTrio(QString* size, QString* height, QString* fullness) const override
    {
        FourHeights::GetBaseTrio(size, height, fullness);
        *height = QStringLiteral("158");
    }
};

TEST_F(PiecesTest, HeightNotchesWithTheCurrentHeightTheLowest)
{
    // No notch; with labels only the current height's label at G; twice.
    LowestHeightCurrent heights;
    for (const char* row : {"R G 10 н + 5", "R G 10 н + 5", "R G 10 н"}) {
        m_interp.SetSizeSigns(&heights);
        const QString error = RunRect({{POINT, "G - 50 50"}, {HEIGHT_NOTCHES, row}});
        m_interp.SetSizeSigns(nullptr);
        ASSERT_EQ(error, QString()) << row;
        const CICDetal& detal = Piece(QStringLiteral("R"))->GetDetal();
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(detal.GetBorder());
        EXPECT_EQ(border->GetNotchPointCount(), 0) << row;
        const bool labels = QByteArray(row).contains('+');
        ASSERT_EQ(detal.CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindInscription)), labels ? 1 : 0) << row;
        if (!labels)
            continue;
        const auto* label = dynamic_cast<const CICDetalVectorDraft*>(
            detal.FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindInscription), 0));
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->GetStart()->x, 50, 1e-6);
        EXPECT_EQ(label->GetEndRecord(), m_draft.FindObject(QStringLiteral("G"))->GetRecord());
        EXPECT_EQ(dynamic_cast<const CICDetalKindInscription*>(label->GetKind())->GetText(), QStringLiteral("158"));
    }
}

} // namespace

namespace {

// Every piece operator's preview, row by row as it is entered, shows
// something at the end and leaves the draft as it was.
TEST_F(PieceOpsTest, PreviewsLeaveTheDraftAlone)
{
    ASSERT_EQ(RunSquare({{POINT, "G - 50 50"}, {POINT, "G2 - 0 50"}, {POINT, "W - -100 0"}, {SEGMENT, "q12 Q1 Q2"}}),
              QString());
    const QStringList before = Snapshot(true);
    const std::pair<int, const char*> rows[] = {
        {OPENING, "S M *30 0 N 0 0 р"},
        {OPEN_PIECE, "S 0 M 10 0 N 10 0 р"},
        {RECTANGLE, "T P L - 0 0 100 50 R 20 20 10 10"},
        {ELLIPSE, "T C L - 0 0 200 100 E"},
        {RECTANGLE_PIECE, "0 0 100 50 P1 P2 P3 P4 L1 L2 L3 L4 R"},
        {PIECE_COPY, "S2 S +к 1000: 500: 30"},
        {PIECE_SHIFT, "S +к 10 20 S2"},
        {PIECE_ATTACH, "S +к Q0 Q3 Q0 W S2"},
        {PIECE_COPY_BY_POINTS, "S2 S +к Q0 Q3 Q0 W"},
        {MARK_LINE, "S 0 Q0 q01 Q1"},
        {CROSSES, "S G"},
        {MARK_CROSSES, "S G"},
        {INSCRIPTIONS, "S 0 Q0 Q1 т"},
        {ANNOTATION, "S Q0 Q1"},
        {MATCHINGS, "S 1 Q0 Q1"},
        {COUPON, "5 1 S G"},
        {PIECE_LABEL, "м 0 S 0"},
        {DRAFT_SIGN, "Н G 5 5 0 т Q0"},
        {FIXED_POINT, "S G"},
        {SYMMETRIC_CUT, "S Q0 Q1"},
        {BEND_POINT, "S Q0 Q1"},
        {UNFOLD, "S Q0 *u Q1"},
        {STRETCH, "10 0 S"},
        {CHANGE_CONTOUR, "S Q1 q12 Q2"},
        {INSERT_POINT, "S Q0 G2"},
        {PIECE_PARALLEL, "S п 10 Q0 Q2"},
        {HEIGHT_NOTCHES, "S G2 10 н"},
        {SEAM, "S ш 0 Q0 10 Q1 10 N 10 Q2 10 Q3 10 M 10 Q0"},
    };
    for (const auto& [id, text] : rows)
        ExpectPreviewsStoreNothing(id, QString::fromUtf8(text), before);
}

} // namespace

namespace {

// Rows that a user types wrong or short, and the same rows a second time.
TEST_F(PieceOpsTest, OpeningShortAndUnusualRows)
{
    // A negative opening against 0 is allowed.
    ASSERT_EQ(RunSquare({{OPENING, "S M 0 0 N -5 0 р"}}), QString());
    // A failed row leaves the piece as it was; the same row again fails the
    // same way.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(Starts(RunSquare({{OPENING, "S M 5 0 N -5 0 р"}}), kv::ops::IDS_OPENINGS_OF_BOTH_SIGNS)) << pass;
        EXPECT_NEAR(Width(QStringLiteral("S")), 100.0, 1e-6) << pass;
    }
    // The same fold opened by two rows: the second widens it again.
    ASSERT_EQ(RunSquare({{OPENING, "S M 10 0 N 10 0 р"}, {OPENING, "S M 10 0 N 10 0 т"}}), QString());
    EXPECT_NEAR(Width(QStringLiteral("S")), 120.0, 1e-6);
}

TEST_F(PieceOpsTest, OpeningTemplatesDifferingByPlusPassTheRepeatCheck)
{
    // A 300 by 100 piece with two folds at x = 100 and x = 200.
    Rows rows = {{SHEET, "Л 2000 2000"}};
    const double xy[8][2] = {{0, 0}, {0, 100}, {100, 100}, {200, 100}, {300, 100}, {300, 0}, {200, 0}, {100, 0}};
    QString chain = QStringLiteral("W");
    for (int i = 0; i < 8; ++i)
        rows.push_back({POINT, QStringLiteral("V%1 - %2 %3").arg(i).arg(xy[i][0]).arg(xy[i][1])});
    for (int i = 0; i < 8; ++i) {
        rows.push_back({SEGMENT, QStringLiteral("w%1 V%1 V%2").arg(i).arg((i + 1) % 8)});
        chain += QStringLiteral(" V%1 w%1").arg(i);
    }
    rows.push_back({PIECE, chain});
    rows.push_back({OPENING, "W V7 10 0 V2 10 0 a V6 10 0 V3 10 0 +a"});
    const QString error = Run(rows);
    EXPECT_FALSE(Starts(error, kv::ops::IDS_REPEATED_OBJECT)) << error.toStdString();
    EXPECT_EQ(error, QString());
    EXPECT_NEAR(Width(QStringLiteral("W")), 320.0, 1e-6);
}

TEST_F(PieceOpsTest, OpeningEndShapes)
{
    const auto border = [this] { return Piece(QStringLiteral("S"))->GetDetal().GetBorder(); };
    // 0 at M with type 1: M stays one point; 20 at N is below 75, so a
    // straight segment joins N's two copies.
    ASSERT_EQ(RunSquare({{OPENING, "S M 0 1 N 20 1 р"}}), QString());
    EXPECT_EQ(border()->GetPointCount(), 7);
    for (int i = 0; i < border()->GetLineCount(); ++i)
        EXPECT_NE(dynamic_cast<const CICGeomSegment*>(border()->GetLine(i)), nullptr) << i;
    // 100 at both ends with type 1: a four-node spline at each end.
    ASSERT_EQ(RunSquare({{OPENING, "S M 100 1 N 100 1 р"}}), QString());
    EXPECT_EQ(border()->GetPointCount(), 8);
    int splines = 0;
    for (int i = 0; i < border()->GetLineCount(); ++i) {
        if (const auto* s = dynamic_cast<const CICGeomSplain*>(border()->GetLine(i))) {
            ++splines;
            EXPECT_EQ(s->GetNodeCount(), 4) << i;
        }
    }
    EXPECT_EQ(splines, 2);
    // Type 3: one point at each end.
    ASSERT_EQ(RunSquare({{OPENING, "S M 20 3 N 20 3 р"}}), QString());
    EXPECT_EQ(border()->GetPointCount(), 6);
}

TEST_F(MarkingTest, RefusedPuncturesLeaveThePieceWithout)
{
    // A repeated puncture point leaves the piece without any of the row's
    // punctures.
    EXPECT_TRUE(Starts(RunOnPiece({{CROSSES, "Т M K M"}}), kv::ops::IDS_REPEATED_OBJECT));
    EXPECT_EQ(Detal().CountObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCross)), 0);
}

TEST_F(PiecePointsTest, StretchingByMinusHundredCollapsesOntoTheYAxis)
{
    ASSERT_EQ(RunOnPiece({{STRETCH, "-100 0 Т"}}), QString());
    for (const char* name : {"A", "B", "C"})
        EXPECT_NEAR(At(name).x, 0.0, 1e-9) << name;
    EXPECT_NEAR(At("C").y, 400.0, 1e-9);
}

} // namespace

namespace {

TEST_F(ContourTest, PointsOnAnotherContourOrOnNone)
{
    // A marking line M K inside the triangle beside its outline.
    const Rows marking = {{SEGMENT, "mk M K"}, {MARK_LINE, "Т 0 M mk K"}, {SEGMENT, "ak A K"}};
    const std::pair<Rows, unsigned> cases[] = {
        {{{PIECE_PARALLEL, "Т п 10 A K"}}, 5222},
        {{{POINT, "X - 900 900"}, {PIECE_PARALLEL, "Т п 10 A X"}}, 5205},
        {{{CHANGE_CONTOUR, "Т A ak K"}}, 5213},
    };
    for (const auto& [extra, id] : cases) {
        Rows rows = marking;
        rows.insert(rows.end(), extra.begin(), extra.end());
        for (int pass = 0; pass < 2; ++pass) {
            const QString error = RunOnPiece(rows);
            EXPECT_TRUE(Starts(error, id)) << id << ": " << error.toStdString();
        }
    }
}

} // namespace

namespace {

enum : int { REMOVE_CROSSES = 1086, REMOVE_MARKS = 1106, REMOVE_SERVICE = 1135 };

TEST_F(MarkingTest, RemovalOfPuncturesMarkingAndServiceElements)
{
    const auto count = [this](const CRuntimeClass* kind) { return Detal().CountObjectsOfKind(kind); };
    // Only the piece: crosses and marking crosses alike.
    ASSERT_EQ(RunOnPiece({{CROSSES, "Т M K"}, {MARK_CROSSES, "Т M"}, {REMOVE_CROSSES, "Т"}}), QString());
    EXPECT_EQ(count(KV_RUNTIME_CLASS(CICDetalKindCross)), 0);
    EXPECT_EQ(count(KV_RUNTIME_CLASS(CICDetalKindMarkCross)), 0);
    // Two crosses at one point both go.
    ASSERT_EQ(RunOnPiece({{CROSSES, "Т M"}, {CROSSES, "Т M K"}, {REMOVE_CROSSES, "Т M"}}), QString());
    EXPECT_EQ(count(KV_RUNTIME_CLASS(CICDetalKindCross)), 1);
    // Two marking lines through M both go.
    ASSERT_EQ(RunOnPiece({{SEGMENT, "mk M K"}, {SEGMENT, "am A M"}, {MARK_LINE, "Т 0 M mk K"},
                          {MARK_LINE, "Т 0 A am M"}, {REMOVE_MARKS, "Т M"}}),
              QString());
    EXPECT_EQ(count(KV_RUNTIME_CLASS(CICDetalKindMark)), 0);
    // The inscription, annotation and matching starting or ending at M go.
    ASSERT_EQ(RunOnPiece({{INSCRIPTIONS, "Т 0 M K т"}, {ANNOTATION, "Т K M"}, {MATCHINGS, "Т 1 A M"},
                          {REMOVE_SERVICE, "Т M"}}),
              QString());
    EXPECT_EQ(Detal().GetObjectCount(), 1);
    // "НАКОЛЫ" without a point: every cross, nothing else.
    ASSERT_EQ(RunOnPiece({{CROSSES, "Т M K"}, {INSCRIPTIONS, "Т 0 M K т"}, {EXCLUDE, "Т НАКОЛЫ"}}), QString());
    EXPECT_EQ(count(KV_RUNTIME_CLASS(CICDetalKindCross)), 0);
    EXPECT_EQ(count(KV_RUNTIME_CLASS(CICDetalKindInscription)), 1);
    // A point named twice: refused, and the crosses the row removed come back.
    EXPECT_TRUE(Starts(RunOnPiece({{CROSSES, "Т M K"}, {REMOVE_CROSSES, "Т M M"}}), kv::ops::IDS_REPEATED_OBJECT));
    EXPECT_EQ(count(KV_RUNTIME_CLASS(CICDetalKindCross)), 2);
}

} // namespace

namespace {

// A 200 by 300 rectangle piece with a waist dart (legs W1 K W2, kept as a
// marking line), split at the hip points B0, B3; a fold G1 G2 inside the
// piece, on x = 105, through the dart.
class OpeningFoldTest : public PieceOpsTest
{
protected:
    QString RunDart(const QString& fold, const Rows& extra, const std::pair<int, QString>& waist = {SEGMENT, "t2 W2 T3"})
    {
        Rows rows = {{SHEET, "Л 2000 2000"},      {POINT, "R - 160 310"},
                     {POINT, "T0 - 0 300"},   {POINT, "W1 - 80 300"},   {POINT, "W2 - 120 300"},  {POINT, "T3 - 200 300"},
                     {POINT, "B3 - 200 220"}, {POINT, "H3 - 200 0"},    {POINT, "H0 - 0 0"},      {POINT, "B0 - 0 220"},
                     {POINT, "K - 100 200"},  {SEGMENT, "t1 T0 W1"},    {SEGMENT, "w W1 W2"},     waist,
                     {SEGMENT, "s1 T3 B3"},   {SEGMENT, "s2 B3 H3"},    {SEGMENT, "h H3 H0"},     {SEGMENT, "c1 H0 B0"},
                     {SEGMENT, "c2 B0 T0"},   {SEGMENT, "kl W1 K"},     {SEGMENT, "kr K W2"},
                     {PIECE, "Ю T0 t1 W1 w W2 t2 T3 s1 B3 s2 H3 h H0 c1 B0 c2"}, {1064, "Ю 0 W1 kl K kr W2"}};
        for (const QString& p : fold.split(QLatin1Char('|')))
            rows.push_back({POINT, p});
        rows.insert(rows.end(), extra.begin(), extra.end());
        return Run(rows);
    }
    // The outline's points in order, and whether each line's used part runs
    // from its point to the next one.
    std::vector<CICGeomPoint> Outline(bool* joined, double tolerance = 1e-6)
    {
        const auto* border = dynamic_cast<const CICDetalContourDraft*>(Piece(QStringLiteral("Ю"))->GetDetal().GetBorder());
        std::vector<CICGeomPoint> points;
        *joined = border != nullptr;
        if (border == nullptr)
            return points;
        const int n = border->GetPointRecordCount();
        for (int j = 0; j < n; ++j)
            points.push_back(*border->GetPointGeom(j));
        for (int j = 0; j < border->GetLineCount(); ++j) {
            CICGeomPoint a, b;
            border->GetLine(j)->GetPointAt(border->GetLineStartParam(j), &a.x, &a.y);
            border->GetLine(j)->GetPointAt(border->GetLineEndParam(j), &b.x, &b.y);
            const CICGeomPoint& p = points[size_t(j)];
            const CICGeomPoint& q = points[size_t((j + 1) % n)];
            if (std::hypot(a.x - p.x, a.y - p.y) > tolerance || std::hypot(b.x - q.x, b.y - q.y) > tolerance)
                *joined = false;
        }
        return points;
    }
};

TEST_F(OpeningFoldTest, FoldInsideThePieceOpensItAlongTheWholeFold)
{
    // 40 at both ends: everything left of x = 105 moves 20 left, the rest 20
    // right; the waist (inside the dart) and the hem are cut where the fold
    // crosses them, each crossing becoming two points 40 apart.
    const double expected[][2] = {{-20, 300}, {60, 300},  {85, 300}, {125, 300}, {140, 300}, {220, 300},
                                  {220, 220}, {220, 0},   {125, 0},  {85, 0},    {-20, 0},   {-20, 220}};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RunDart(QStringLiteral("G1 - 105 50|G2 - 105 180"), {{OPENING, "Ю G1 40 0 G2 40 0 а"}}), QString());
        bool joined = false;
        const std::vector<CICGeomPoint> points = Outline(&joined);
        EXPECT_TRUE(joined);
        ASSERT_EQ(points.size(), std::size(expected));
        for (size_t j = 0; j < points.size(); ++j) {
            EXPECT_NEAR(points[j].x, expected[j][0], 1e-6) << j;
            EXPECT_NEAR(points[j].y, expected[j][1], 1e-6) << j;
        }
    }
}

TEST_F(OpeningFoldTest, FoldMeetsASmoothWaistBeyondItsEnds)
{
    // The waist right of the dart is an arc through R (a smooth line while
    // the piece opens); the fold on x = 150 meets it far above its end.
    ASSERT_EQ(RunDart(QStringLiteral("G1 - 150 50|G2 - 150 180"), {{OPENING, "Ю G1 40 0 G2 40 0 а"}},
                      {ARC3, "t2 W2 R T3"}),
              QString());
    // The smooth line's ends are found by sampling it.
    bool joined = false;
    const std::vector<CICGeomPoint> points = Outline(&joined, 0.01);
    EXPECT_TRUE(joined);
    int atTop = 0, atHem = 0;
    for (const CICGeomPoint& p : points) {
        const bool onEdge = std::fabs(p.x - 130.0) < 1e-6 || std::fabs(p.x - 170.0) < 1e-6;
        atTop += onEdge && p.y > 300.0;
        atHem += onEdge && std::fabs(p.y) < 1e-6;
        EXPECT_TRUE(p.x <= 130.0 + 1e-6 || p.x >= 170.0 - 1e-6) << p.x << " " << p.y;
    }
    EXPECT_EQ(atTop, 2);
    EXPECT_EQ(atHem, 2);
}

TEST_F(OpeningFoldTest, FoldThatCrossesNoOutlineIsRefused)
{
    // Kept as marking lines the fold reaches 50 beyond its ends only: from
    // y = 50 to 200 it meets neither the hem nor the waist, so the outline
    // cannot be opened; the row says so and the piece stays as it was.
    EXPECT_TRUE(Starts(RunDart(QStringLiteral("G1 - 105 100|G2 - 105 150"), {{OPEN_PIECE, "Ю 0 G1 40 0 G2 40 0 а"}}),
                       kv::ops::IDS_NO_CONSTRUCTION));
    bool joined = false;
    const std::vector<CICGeomPoint> points = Outline(&joined);
    EXPECT_TRUE(joined);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_NEAR(points[0].x, 0.0, 1e-9);
    EXPECT_NEAR(points[3].x, 200.0, 1e-9);
}

} // namespace
