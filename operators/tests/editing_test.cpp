// Lines limited, oriented and split, objects replaced, deleted and
// renamed, labels, and lengths equalized, run as algorithm rows.

#include "operators/opediting.h"
#include "operators/tests/rowtestkit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "settings/paramscommon.h"
#include "tabulon/field.h"

#include <QRegularExpression>

#include <cmath>
#include <tuple>

namespace {

using namespace kv::test::opid;

using kv::test::Rows;

// Unscoped, so the names fit the int half of a row. Ids used only by the previews, such as 1023 or
// 1160, are written there as numbers.
enum : int {
    LIMIT = 1010, SPLIT = 1020, DELETE = 1021, RENAME = 1054, RENAME_TEMPLATE = 1055,
    RENAME_MASK = 1056, REFLECTION2 = 1006, SHIFT = 1022, ROTATION = 1024, REFLECTION = 1025,
    ROTATION1 = 1049, COPY = 1074, TURN = 1156, MIRROR = 1157, MOVE = 1158, COPY_BY_POINTS = 1164, EQUALIZE_OLD = 1113, DESIGNATE = 1114, DESIGNATE_ALL = 1115,
    EQUALIZE_DISTANCE = 1140, REPLACE = 1149, CLEAR = 1166, BEND = 1066, SMOOTHNESS = 1067, BEND_LINE = 1161, EQUALIZE = 1168, ORIENT = 1177,
    COLOUR = 1087, COPY_OLD = 1075, MIRROR_COPY_OLD = 1084, APPLY = 1162, MIRROR_COPY_BY_POINTS = 1165,
};

// A sheet, the points A (0,0), B (100,0), C (30,5), D (70,-5), P (40,10),
// the segment s from A to B.
const Rows kBase = {
    {SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"},  {POINT, "B - 100 0"},  {POINT, "C - 30 5"},
    {POINT, "D - 70 -5"},   {POINT, "P - 40 10"}, {SEGMENT, "s A B"},
};

// Run replays the base rows for every case, so changes do not carry over. RunWithPieces is for
// rows that need a piece: it stops before them, adds the pieces to the draft directly and then
// steps on. Both return the error text, so a refused row is compared the same way with either.
class EditingTest : public kv::test::RowTest
{
protected:
    // Runs the base rows and then these; the error text, empty when none.
    QString Run(const Rows& extra)
    {
        Rows rows = kBase;
        rows.insert(rows.end(), extra.begin(), extra.end());
        return RunRows(rows);
    }
    // Runs the base rows and `before`, adds the pieces, then steps over
    // `after`; the first error text.
    QString RunWithPieces(const Rows& before, const std::vector<std::vector<const char*>>& pieces, const Rows& after)
    {
        Rows rows = kBase;
        rows.insert(rows.end(), before.begin(), before.end());
        // The index of the first row of `after`, where the run stops. By then the objects the
        // pieces are made of exist, and the rows that act on the pieces have not run.
        const int stop = int(rows.size());
        rows.insert(rows.end(), after.begin(), after.end());
        LoadRows(rows);
        try {
            m_run.RunToLine(stop);
            int n = 0;
            // The pieces are named Д1, Д2 and so on in the order given, and the rows refer to them
            // by these names.
            for (const auto& names : pieces)
                AddPiece(QStringLiteral("Д%1").arg(++n), names);
            for (size_t i = 0; i < after.size(); ++i)
                m_run.StepOver();
        } catch (const CICException& e) {
            return e.GetText();
        }
        return QString();
    }
    // A closed piece outline: point, line, point, line ... by name.
    void AddPiece(const QString& name, const std::vector<const char*>& chain)
    {
        // The names must already be in the draft, since the result of Find is used without a
        // check. The contour takes the records of the draft's own objects, which is how two pieces
        // can share the line s.
        CICDetalDraft made;
        auto contour = std::make_unique<CICDetalContourDraft>();
        contour->SetDraft(&m_draft);
        CICDetalKindBorder kind;
        contour->SetKind(&kind);
        for (size_t i = 0; i < chain.size(); ++i) {
            BYTE* record = Find(chain[i])->GetRecord();
            // Even places are points and odd places lines, so a chain has an even number of names
            // and its last line leads back to the first point.
            if (i % 2 == 0)
                contour->AddPointRecord(record);
            else
                contour->AddLineRecord(record);
        }
        // Comes after the loop, when all points and lines of the outline are in.
        contour->UpdateLineParams(0);
        made.GetDetal().AddObject(std::move(contour));
        m_draft.AddDetal(&made, name);
    }
};

TEST_F(EditingTest, LimitAndOrientKeepTheLine)
{
    // The line is cut at the feet of the points: C (30,5) and D (70,-5) give 30 and 70. The order
    // of the points sets the direction, so "s D C" makes the line run from 70 to 30.
    ASSERT_EQ(Run({{LIMIT, "s C D"}}), QString());
    ExpectLine("s", 30, 0, 70, 0);
    ASSERT_EQ(Run({{LIMIT, "s D C"}}), QString());
    ExpectLine("s", 70, 0, 30, 0);

    // Orienting changes the direction and keeps the extent. The line then runs the way from the
    // first point to the second, so E at 80 and F at 20 turn it round, while F before E leaves it
    // as it was.
    ASSERT_EQ(Run({{POINT, "E - 80 0"}, {POINT, "F - 20 0"}, {ORIENT, "s E F"}}), QString());
    ExpectLine("s", 100, 0, 0, 0);
    ASSERT_EQ(Run({{POINT, "E - 80 0"}, {POINT, "F - 20 0"}, {ORIENT, "s F E"}}), QString());
    ExpectLine("s", 0, 0, 100, 0);
    EXPECT_TRUE(Starts(Run({{POINT, "G - 50 50"}, {ARC3, "d A G B"}, {ORIENT, "d A B"}}), kv::ops::IDS_ORIENT_CIRCLE));
}

TEST_F(EditingTest, SplitMakesTwoLines)
{
    // P lies 10 off the line, so the cut is at its foot, (40,0). The old line goes away, and both
    // parts start or end there.
    ASSERT_EQ(Run({{SPLIT, "s s1 s2 P"}}), QString());
    ExpectLine("s1", 0, 0, 40, 0);
    ExpectLine("s2", 40, 0, 100, 0);
    EXPECT_EQ(Find("s"), nullptr);
}

TEST_F(EditingTest, ReplaceGivesTheOldName)
{
    // C keeps its name and takes P's place, and P is gone. The segment made afterwards shows that
    // later rows find C at (40,10).
    ASSERT_EQ(Run({{REPLACE, "C P"}, {SEGMENT, "t A C"}}), QString());
    ExpectPoint("C", 40, 10);
    EXPECT_EQ(Find("P"), nullptr);
    ExpectLine("t", 0, 0, 40, 10);

    EXPECT_TRUE(Starts(Run({{REPLACE, "C C"}}), kv::ops::IDS_POINT_BY_ITSELF));
    EXPECT_TRUE(Starts(Run({{REPLACE, "C s"}}), kv::ops::IDS_POINT_BY_LINE));
    // Old in one pair and new in another: refused, nothing renamed.
    EXPECT_NE(Run({{REPLACE, "C P D C"}}), QString());
}

TEST_F(EditingTest, DeleteRespectsLabelsAndStandardVariables)
{
    // The second row changes the label C already has. A single number stands for both offsets, so
    // 5 and 10 become 7 and 7.
    ASSERT_EQ(Run({{DESIGNATE, "C(5:10)"}, {DESIGNATE, "C(7)"}}), QString());
    const auto* label = dynamic_cast<const CICDraftObjectSign*>(Find("___C"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_dOffsetX, 7);
    EXPECT_EQ(label->m_dOffsetY, 7);
    // Z is the one point on the second sheet, and the points of the first sheet get no label from
    // this row. The count of names with three underscores has to be 1.
    ASSERT_EQ(Run({{SHEET, "Л2 100 100"}, {POINT, "Z - 1 1"}, {DESIGNATE_ALL, "2 3"}}), QString());
    EXPECT_NE(Find("___Z"), nullptr);
    EXPECT_EQ(Find("___C"), nullptr);
    const int labels = int(Snapshot().filter(QRegularExpression(QStringLiteral("^___"))).size());
    EXPECT_EQ(labels, 1);
    // A labelled point cannot be deleted. The message is itself in quotes, which is why the quotes
    // around the names inside it are doubled.
    const QString error = Run({{DESIGNATE, "C"}, {DELETE, "C"}});
    EXPECT_TRUE(error.startsWith(QStringLiteral("\"Объект \"\"C\"\" связан с надписью на чертеже \"\"___C\"\".\"")))
        << error.toStdString();
    // Rows run in order, so with its label deleted first C is free to go.
    ASSERT_EQ(Run({{DESIGNATE, "C"}, {DELETE, "___C"}, {DELETE, "C"}}), QString());
    EXPECT_EQ(Find("C"), nullptr);

    ASSERT_EQ(Run({{DELETE, "C D s"}}), QString());
    EXPECT_EQ(Find("C"), nullptr);
    EXPECT_EQ(Find("s"), nullptr);
    ExpectPoint("A", 0, 0);

    ASSERT_EQ(Run({}), QString());
    const QStringList before = Snapshot();
    // Deleting a standard variable is no error, yet the draft stays the same.
    ASSERT_EQ(Run({{DELETE, "$NearDistance"}}), QString());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditingTest, Renaming)
{
    // The operands are pairs of an old name and a new one.
    ASSERT_EQ(Run({{RENAME, "C X D Y"}}), QString());
    ExpectPoint("X", 30, 5);
    ExpectPoint("Y", 70, -5);
    EXPECT_EQ(Find("C"), nullptr);

    // "*к" builds the name from a letter for the kind, т for a point and л for a line, then the к
    // and the operand's place: C is first and s second, which gives тк1 and лк2. "_x" instead
    // keeps the old name and adds the ending.
    ASSERT_EQ(Run({{RENAME_TEMPLATE, "*к C s"}}), QString());
    ExpectPoint("тк1", 30, 5);
    ExpectLine("лк2", 0, 0, 100, 0);
    ASSERT_EQ(Run({{RENAME_TEMPLATE, "_x C s"}}), QString());
    ExpectPoint("C_x", 30, 5);
    ASSERT_NE(Find("s_x"), nullptr);

    // The mask swaps the leading т for A in each name that starts with it and keeps the rest, so
    // т12 becomes A12. The base point A does not match and stays.
    ASSERT_EQ(Run({{POINT, "т1 - 1 1"}, {POINT, "т12 - 12 12"}, {RENAME_MASK, "т A"}}), QString());
    ExpectPoint("A1", 1, 1);
    ExpectPoint("A12", 12, 12);
    EXPECT_EQ(Find("т12"), nullptr);
    ExpectPoint("A", 0, 0);
    // q1 would become A1, which another point holds: the row is refused.
    const Rows clash = {{POINT, "A1 - 0 5"}, {POINT, "q1 - 7 7"}};
    ASSERT_EQ(Run(clash), QString());
    const QStringList before = Snapshot();
    Rows rows = clash;
    rows.push_back({RENAME_MASK, "q A"});
    EXPECT_NE(Run(rows), QString());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditingTest, EqualizeMovesThePointAndItsLines)
{
    // s runs from A (Q) to B (P); t hangs on B.
    const Rows lines = {{POINT, "G - 100 50"}, {SEGMENT, "t B G"}};
    Rows rows = lines;
    // B moves along s until it is 60 from A, and s ends there. t, listed last, is attached to B,
    // so its start follows to (60,0) and its other end stays at (100,50).
    rows.push_back({EQUALIZE, "B A s 60 t"});
    ASSERT_EQ(Run(rows), QString());
    ExpectPoint("B", 60, 0);
    ExpectLine("s", 0, 0, 60, 0);
    ExpectLine("t", 60, 0, 100, 50);

    ASSERT_EQ(Run({{EQUALIZE, "B A s 150"}}), QString());
    ExpectLine("s", 0, 0, 150, 0);
    // P at the segment's first end.
    ASSERT_EQ(Run({{EQUALIZE, "A B s 60"}}), QString());
    ExpectPoint("A", 40, 0);
    ExpectLine("s", 40, 0, 100, 0);

    // Inside the line: only the point moves.
    ASSERT_EQ(Run({{POINT, "M - 50 0"}, {EQUALIZE_DISTANCE, "M A s 20"}}), QString());
    ExpectPoint("M", 20, 0);
    ExpectLine("s", 0, 0, 100, 0);
}

TEST_F(EditingTest, CopiesAreNamedFromTheTemplate)
{
    // The shift is (10,0) in each case, and only the names differ. With "*" the number is the
    // operand's place, with "^" it counts points and lines separately, so s becomes лк1. "_2" and
    // "+x" add an ending to the old name, the second without the plus sign.
    const struct {
        const char* pattern;
        const char* point;
        const char* line;
    } cases[] = {{"*к", "тк1", "лк2"}, {"^к", "тк1", "лк1"}, {"_2", "C_2", "s_2"}, {"+x", "Cx", "sx"}};
    for (const auto& c : cases) {
        ASSERT_EQ(Run({{COPY, QStringLiteral("10 0 %1 C s").arg(QString::fromUtf8(c.pattern))}}), QString()) << c.pattern;
        ExpectPoint(c.point, 40, 5);
        ExpectLine(c.line, 10, 0, 110, 0);
        ExpectPoint("C", 30, 5);
    }
    // The axis is the line x = 0; the first object is operand 2.
    ASSERT_EQ(Run({{POINT, "V - 0 100"}, {SEGMENT, "ax A V"}, {REFLECTION2, "ax *з C"}}), QString());
    ExpectPoint("тз0", -30, 5);
    // Without a template the objects themselves are reflected, and the line keeps its order of
    // ends: B goes to (-100,0).
    ASSERT_EQ(Run({{POINT, "V - 0 100"}, {SEGMENT, "ax A V"}, {REFLECTION, "ax C s"}}), QString());
    ExpectPoint("C", -30, 5);
    ExpectLine("s", 0, 0, -100, 0);
}

TEST_F(EditingTest, ShiftsAndTurns)
{
    ASSERT_EQ(Run({{SHIFT, "5 -5 C s"}}), QString());
    ExpectPoint("C", 35, 0);
    ExpectLine("s", 5, -5, 105, -5);
    // The section of s between the projections of C and D, moved.
    ASSERT_EQ(Run({{SHIFT, "5 0 s(C;D)"}}), QString());
    ExpectLine("s", 35, 0, 75, 0);

    ASSERT_EQ(Run({{ROTATION, "A 90 B"}}), QString());
    ExpectPoint("B", 0, 100);
    // The star gives a length along the arc instead of degrees: B is 100 from A, so 50 means
    // 50/100 = 0.5 radians.
    ASSERT_EQ(Run({{ROTATION, "A *50 B"}}), QString());
    ExpectPoint("B", 100 * std::cos(0.5), 100 * std::sin(0.5));
    // A turned about itself has radius 0, so there is no angle to work out from the arc length.
    // The point stays where it is.
    ASSERT_EQ(Run({{ROTATION, "A *50 A"}}), QString());
    ExpectPoint("A", 0, 0);
    // The minus turns clockwise, so B ends below A.
    ASSERT_EQ(Run({{TURN, "A - 90 ПРОСТО B"}}), QString());
    ExpectPoint("B", 0, -100);

    ASSERT_EQ(Run({{ROTATION1, "A 90 B B2 C C2"}}), QString());
    ExpectPoint("B2", 0, 100);
    ExpectPoint("C2", -5, 30);
    ExpectPoint("B", 100, 0);
    EXPECT_TRUE(Starts(Run({{ROTATION1, "A 90 B B2 B B3"}}), kv::ops::IDS_REPEATED_OBJECT));

    // A suffix in brackets names the copy and leaves C in place. The same word without a suffix,
    // as in the next row, moves C itself.
    ASSERT_EQ(Run({{MOVE, "0 10 С_КОПИЕЙ(к) C"}}), QString());
    ExpectPoint("Cк", 30, 15);
    ExpectPoint("C", 30, 5);
    ASSERT_EQ(Run({{MOVE, "0 10 С_КОПИЕЙ C"}}), QString());
    ExpectPoint("C", 30, 15);

    // Laid from A onto P without directions: a translation.
    ASSERT_EQ(Run({{COPY_BY_POINTS, "A P _t C"}}), QString());
    ExpectPoint("C_t", 70, 15);
}

// A laid onto P: moved by P - A, turned from A's direction to P's, and in
// the mirrored variants reflected about P's tangent.
TEST_F(EditingTest, LayingOnto)
{
    // t runs up from P through Q; s runs from A towards B.
    const Rows up = {{POINT, "Q - 40 110"}, {SEGMENT, "t P Q"}};
    // Without directions C is moved by P - A = (40,10) to (70,15), and the mirrored copy lies
    // across the vertical through P, at 40 - 30 = 10. With directions s points along x and t
    // upwards, so (30,5) turns by 90 degrees to (-5,30) and lands at (35,40), mirrored at (45,40).
    // From B towards A the turn is -90 degrees: (-70,5) becomes (5,70) and ends at (45,80).
    const struct {
        int id;
        const char* text;
        const char* name;
        double x, y;
    } cases[] = {
        {COPY_BY_POINTS, "A P _r C", "C_r", 70, 15},
        {MIRROR_COPY_BY_POINTS, "A P _r C", "C_r", 10, 15},
        {COPY_BY_POINTS, "A(s;B) P(t;Q) _r C", "C_r", 35, 40},
        {MIRROR_COPY_BY_POINTS, "A(s;B) P(t;Q) _r C", "C_r", 45, 40},
        {COPY_OLD, "A(s;B) P(t;Q) _r C", "C_r", 35, 40},
        {MIRROR_COPY_OLD, "A(-;B) P(-;Q) _r C", "C_r", 45, 40},
        // Towards A on s: the direction turns round.
        {COPY_BY_POINTS, "B(s;A) P(t;Q) _r C", "C_r", 45, 80},
        {APPLY, "A(s;B) P(t;Q) ПЕРЕНОС ЗЕРКАЛЬНО C", "C", 45, 40},
        {APPLY, "A(s;B) P(t;Q) С_КОПИЕЙ(к) ПРЯМО C", "Cк", 35, 40},
        // Both straight down: no turn.
        {APPLY, "A(-;10) P(-;10) ПЕРЕНОС ПРЯМО C", "C", 70, 15},
        {APPLY, "A(s;10) P(t;10) ПЕРЕНОС ПРЯМО C", "C", 35, 40},
    };
    for (const auto& c : cases) {
        Rows rows = up;
        rows.push_back({c.id, QString::fromUtf8(c.text)});
        ASSERT_EQ(Run(rows), QString()) << c.text;
        ExpectPoint(c.name, c.x, c.y);
    }

    // Laid objects take the colour set for them, unless it is 0.
    CICParamsCommon params;
    // Puts the former settings back on every way out, also when an ASSERT returns early. It is
    // declared after params and so destroyed before it, which keeps the application from pointing
    // at a dead object.
    struct Restore
    {
        CICParamsCommon* before;
        ~Restore() { SetAppParams(before); }
    } restore {SetAppParams(&params)};
    for (const uint32_t colour : {0x123456u, 0u}) {
        params.m_crColorForAttached = colour;
        ASSERT_EQ(Run({{APPLY, "A P ПЕРЕНОС ПРЯМО C s"}}), QString());
        // A null pointer means that the line has no colour of its own, and it is read as 0 here to
        // fit the case of colour 0.
        const uint32_t* drawn = Geom<CICGeomLine>("s")->m_pColour;
        EXPECT_EQ(drawn != nullptr ? *drawn : 0u, colour);
    }

    // Along a curve: towards a point before G the direction turns round.
    const Rows curve = {{POINT, "G - 50 50"}, {SMOOTH, "k A G B"}};
    // Turning by 180 degrees about G takes C (30,5) to (70,95). With the same direction on both
    // sides there is neither a shift nor a turn, so the copy lies on C.
    for (const int id : {COPY_BY_POINTS, COPY_OLD})
        for (const auto& [text, x, y] : {std::tuple{"G(k;B) G(k;A) _r C", 70.0, 95.0}, std::tuple{"G(k;B) G(k;B) _r C", 30.0, 5.0},
                                         std::tuple{"G(k;A) G(k;A) _r C", 30.0, 5.0}}) {
            Rows rows = curve;
            rows.push_back({id, QString::fromUtf8(text)});
            ASSERT_EQ(Run(rows), QString()) << text;
            ExpectPoint("C_r", x, y);
        }

    // The first two name an unknown direction object, the third gives a distance of 0, and in the
    // last the line z has both ends at one point and so no direction.
    const std::vector<std::pair<Rows, unsigned>> failing = {
        {{{COPY_BY_POINTS, "A(s;ZZ) P(t;Q) _r C"}}, 5215},
        {{{COPY_OLD, "A(s;B) P(t;ZZ) _r C"}}, 5215},
        {{{APPLY, "A(-;0) P(t;Q) ПЕРЕНОС ПРЯМО C"}}, 5084},
        {{{POINT, "A2 - 0 0"}, {SEGMENT, "z A A2"}, {APPLY, "A(z;5) P(t;Q) ПЕРЕНОС ПРЯМО C"}}, 5086},
    };
    for (const auto& [extra, id] : failing) {
        Rows rows = up;
        rows.insert(rows.end(), extra.begin(), extra.end());
        const QString error = Run(rows);
        // The loaded text has a place for an argument that the error fills in, so only the part
        // ahead of the first percent sign is looked for.
        EXPECT_TRUE(error.contains(kv::LoadStr(id).section(QLatin1Char('%'), 0, 0))) << id << ": " << error.toStdString();
    }
}

// Two pieces on s: one over 20..60, one over 40..80.
const Rows kPieceRows = {
    {POINT, "Q20 - 20 0"}, {POINT, "Q60 - 60 0"}, {POINT, "T1 - 40 -50"}, {SEGMENT, "a1 Q60 T1"}, {SEGMENT, "b1 T1 Q20"},
    {POINT, "Q40 - 40 0"}, {POINT, "Q80 - 80 0"}, {POINT, "T2 - 60 -50"}, {SEGMENT, "a2 Q80 T2"}, {SEGMENT, "b2 T2 Q40"},
};
// Each chain is a triangle: along s between two points, down to T1 or T2 and back. The stretches
// on s overlap from 40 to 60, and both pieces use the same line s.
const std::vector<std::vector<const char*>> kPieces = {{"Q20", "s", "Q60", "a1", "T1", "b1"},
                                                       {"Q40", "s", "Q80", "a2", "T2", "b2"}};

TEST_F(EditingTest, ClearingKeepsWhatPiecesUse)
{
    // s is cut to the stretch the pieces need together, from 20 to 80. Objects that no piece uses
    // go, among them the line's own old end A.
    ASSERT_EQ(RunWithPieces(kPieceRows, kPieces, {{CLEAR, "Л"}}), QString());
    ExpectLine("s", 20, 0, 80, 0);
    EXPECT_EQ(Find("C"), nullptr);
    EXPECT_EQ(Find("A"), nullptr);
    EXPECT_NE(Find("T2"), nullptr);
    EXPECT_NE(Find("a1"), nullptr);

    // Piece mode: only what lies inside the piece's extent widened by 10.
    ASSERT_EQ(RunWithPieces(kPieceRows, {kPieces[0]}, {{POINT, "N - 45 -55"}, {POINT, "O - 75 -5"}, {CLEAR, "Д1 10"}}), QString());
    EXPECT_EQ(Find("N"), nullptr);
    EXPECT_EQ(Find("C"), nullptr);
    EXPECT_NE(Find("O"), nullptr);   // 15 beyond the extent
    EXPECT_NE(Find("B"), nullptr);

    EXPECT_TRUE(Starts(RunWithPieces({}, {}, {{CLEAR, "C"}}), kv::ops::IDS_NOT_SHEET_NOR_PIECE));

    // An outline that runs along s backwards keeps the same part of it.
    ASSERT_EQ(RunWithPieces(kPieceRows, {{"Q60", "s", "Q20", "b1", "T1", "a1"}}, {{CLEAR, "Л"}}), QString());
    ExpectLine("s", 20, 0, 60, 0);
}

TEST_F(EditingTest, PiecesInDeletionAndTransforms)
{
    EXPECT_TRUE(Starts(RunWithPieces(kPieceRows, kPieces, {{DELETE, "s"}}), kv::ops::IDS_BELONGS_TO_PIECE));
    EXPECT_TRUE(Starts(RunWithPieces(kPieceRows, kPieces, {{SPLIT, "s s1 s2 P"}}), kv::ops::IDS_BELONGS_TO_PIECE));
    // A label of s ahead of the pieces lets no split through either.
    Rows labelled = kPieceRows;
    labelled.push_back({DESIGNATE, "s"});
    const QString split = RunWithPieces(labelled, kPieces, {{SPLIT, "s s1 s2 P"}});
    EXPECT_EQ(split, QStringLiteral("Объект \"s\" принадлежит детали \"Д1\".")) << split.toStdString();
    EXPECT_NE(Find("s"), nullptr);
    EXPECT_EQ(Find("s1"), nullptr);
    // Deleting a piece by its bare name takes away the piece alone and leaves the lines of its
    // outline in the draft.
    ASSERT_EQ(RunWithPieces(kPieceRows, kPieces, {{DELETE, "Д1"}}), QString());
    EXPECT_EQ(Find("Д1"), nullptr);
    EXPECT_NE(Find("a1"), nullptr);
    // With a one-part qualifier its objects go too, except those Д2 uses.
    ASSERT_EQ(RunWithPieces(kPieceRows, kPieces, {{DELETE, "Д1(1)"}}), QString());
    EXPECT_EQ(Find("a1"), nullptr);
    EXPECT_EQ(Find("Q20"), nullptr);
    EXPECT_NE(Find("s"), nullptr);

    // A piece cannot be copied under a suffix. Without one the piece is moved along with the
    // objects of its outline: T1 goes from (40,-50) to (40,-40), and a1 with it.
    EXPECT_TRUE(Starts(RunWithPieces(kPieceRows, kPieces, {{MOVE, "0 10 С_КОПИЕЙ(x) Д1"}}), 16955));
    ASSERT_EQ(RunWithPieces(kPieceRows, kPieces, {{MOVE, "0 10 С_КОПИЕЙ Д1"}}), QString());
    ExpectPoint("T1", 40, -40);
    ExpectLine("a1", 60, 10, 40, -40);
}

TEST_F(EditingTest, Bending)
{
    const Rows longLine = {{POINT, "K - 1000 0"}, {SEGMENT, "u A K"}};
    Rows rows = longLine;
    rows.push_back({BEND, "u 100"});
    ASSERT_EQ(Run(rows), QString());
    // The bend reaches its full 100 at the middle and lies on the right of the line's direction,
    // thus at negative y.
    EXPECT_LT(DistanceToLine("u", 500, -100), 0.5);
    // Degree 0: 2k - k² at k = 0.4.
    EXPECT_LT(DistanceToLine("u", 200, -64), 0.5);

    rows = longLine;
    rows.push_back({BEND, "u 100 1.00005 1.00005"});
    ASSERT_EQ(Run(rows), QString());
    EXPECT_LT(DistanceToLine("u", 500, -100), 0.5);
    // With degrees close to 1 the shape follows a cosine: at 0.4 of the way to the middle it is (1
    // - cos 0.4π)/2 = 0.345, so about -34.5 where degree 0 gave -64.
    EXPECT_LT(DistanceToLine("u", 200, -100 * (1 - std::cos(0.4 * 3.14159265358979323846)) / 2), 0.5);

    rows = longLine;
    rows.push_back({BEND_LINE, "u - 100"});
    ASSERT_EQ(Run(rows), QString());
    // Here the "-" puts the bend on the other side from BEND with the same 100.
    EXPECT_LT(DistanceToLine("u", 500, 100), 0.5);
    // A section start without its end bends from there to the line's end.
    rows = longLine;
    rows.insert(rows.end(), {{POINT, "M - 500 0"}, {BEND_LINE, "u - 100 M"}});
    ASSERT_EQ(Run(rows), QString());
    // The section from M runs from 500 to 1000, so its middle is at 750. The part ahead of M stays
    // straight, as the point at 100 shows.
    EXPECT_LT(DistanceToLine("u", 750, 100), 0.5);
    EXPECT_LT(DistanceToLine("u", 100, 0), 0.5);
    // The older bend changes nothing with such a row: it is refused.
    rows = longLine;
    rows.push_back({BEND, "u 10 0 0 A"});
    EXPECT_TRUE(Starts(Run(rows), 5001));

    rows = longLine;
    // With (Д) the number is the gain in length: 1000 becomes 1030. The last check shows that the
    // gain comes from a bend at the middle and not from a longer straight line.
    rows.push_back({BEND, "u(Д) 30"});
    ASSERT_EQ(Run(rows), QString());
    const auto* u = Geom<CICGeomLine>("u");
    ASSERT_NE(u, nullptr);
    EXPECT_NEAR(u->GetLength(u->GetStartParam(), u->GetEndParam()), 1030, 0.5);
    EXPECT_GT(DistanceToLine("u", 500, 0), 1.0);

    // A section from (0,0) to B: the middle at 50 moves.
    rows = longLine;
    rows.push_back({BEND, "u 10 0 0 A B"});
    ASSERT_EQ(Run(rows), QString());
    EXPECT_LT(DistanceToLine("u", 50, -10), 0.5);
    // Beyond the section the line has to stay exactly straight, hence the much tighter bound.
    EXPECT_LT(DistanceToLine("u", 500, 0), 1e-6);
    const QString error = Run({{BEND, "s 100 2 0"}});
    EXPECT_TRUE(Starts(error, 5030)) << error.toStdString();
}

TEST_F(EditingTest, Smoothness)
{
    ASSERT_EQ(Run({{SMOOTHNESS, "s 5"}}), QString());
    const auto* s5 = Geom<CICGeomSplain>("s");
    ASSERT_NE(s5, nullptr);
    // Five nodes are added between the two ends, which makes seven, evenly spaced at 100/6, or
    // about 16.7.
    ASSERT_EQ(s5->GetNodeCount(), 7);
    for (int i = 0; i < 7; ++i) {
        CICGeomPoint p;
        s5->GetNode(i, &p, nullptr, nullptr);
        EXPECT_NEAR(p.x, 100.0 * i / 6, 1e-6);
    }
    // With 0 no node is added, but the segment is still turned into a spline, with just its two
    // ends as nodes.
    ASSERT_EQ(Run({{SMOOTHNESS, "s 0"}}), QString());
    ASSERT_NE(Geom<CICGeomSplain>("s"), nullptr);
    EXPECT_EQ(Geom<CICGeomSplain>("s")->GetNodeCount(), 2);
    EXPECT_TRUE(Starts(Run({{SMOOTHNESS, "s 1 s 2"}}), kv::ops::IDS_REPEATED_OBJECT));
}

TEST_F(EditingTest, FailingRowsLeaveTheDraft)
{
    // The label makes B undeletable, and F lies 50 off s, so it cannot be moved along the line.
    const Rows setup = {{DESIGNATE, "B"}, {POINT, "F - 50 50"}};
    ASSERT_EQ(Run(setup), QString());
    const QStringList before = Snapshot();
    // In several rows the first part is valid by itself, such as "C P" ahead of "D D", or C ahead
    // of the labelled B. The unchanged snapshot shows that this part was not carried out either.
    const std::vector<std::pair<std::pair<int, QString>, unsigned>> failing = {
        {{LIMIT, "s C C"}, kv::ops::IDS_REPEATED_OBJECT},
        {{SPLIT, "s s1 s1 P"}, kv::ops::IDS_REPEATED_OBJECT},
        {{REPLACE, "C P D C"}, kv::ops::IDS_REPEATED_OBJECT},
        {{REPLACE, "C P D D"}, kv::ops::IDS_POINT_BY_ITSELF},
        {{REPLACE, "s C"}, kv::ops::IDS_LINE_BY_POINT},
        {{DELETE, "C B"}, kv::ops::IDS_LINKED_TO_SIGN},
        {{RENAME, "C X D X"}, kv::ops::IDS_REPEATED_OBJECT},
        {{EQUALIZE, "F A s 60"}, kv::ops::IDS_POINT_NOT_ON_LINE},
        {{SHIFT, "5 5 C s C"}, kv::ops::IDS_REPEATED_OBJECT},
        {{ROTATION1, "A 90 C C2 C C3"}, kv::ops::IDS_REPEATED_OBJECT},
    };
    for (const auto& [row, id] : failing) {
        Rows rows = setup;
        rows.push_back(row);
        const QString error = Run(rows);
        EXPECT_TRUE(Starts(error, id)) << row.second.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(Snapshot(), before) << row.second.toStdString();
    }
}

TEST_F(EditingTest, ColourIsStoredAndDrawn)
{
    // Reads the colour column of the object's record, which is kept apart from the pointer the
    // geometry draws with. The two can differ, as the "-" case below shows.
    auto stored = [&](const char* name) {
        return tabulon::Peek<uint32_t>(m_draft.GetField(CICDraft::COL_COLOR)->GetPData(Find(name)->GetRecord()));
    };
    ASSERT_EQ(Run({{COLOUR, "255:0:1 s C"}}), QString());
    ASSERT_NE(Geom<CICGeomLine>("s")->m_pColour, nullptr);
    // The three levels go into the bytes from the lowest up: 255 in the first, 0 in the second and
    // 1 in the third, worth 65536.
    EXPECT_EQ(*Geom<CICGeomLine>("s")->m_pColour, 255u + 65536u);
    EXPECT_EQ(stored("C"), 255u + 65536u);
    ExpectPoint("C", 30, 5);

    // "-" takes the colour away from the drawing only. The record keeps the value set before it.
    ASSERT_EQ(Run({{COLOUR, "255:0:1 s"}, {COLOUR, "- s"}}), QString());
    EXPECT_EQ(Geom<CICGeomLine>("s")->m_pColour, nullptr);
    EXPECT_EQ(stored("s"), 255u + 65536u);
    // A level keeps its low byte: 256 reads as 0.
    ASSERT_EQ(Run({{COLOUR, "256:0:2 s"}}), QString());
    EXPECT_EQ(stored("s"), 2u * 65536u);

    // A piece: its outline draws in the colour.
    ASSERT_EQ(RunWithPieces(kPieceRows, {kPieces[0]}, {{COLOUR, "0:255:0 Д1"}}), QString());
    const auto* piece = dynamic_cast<const CICDetalDraft*>(Find("Д1"));
    ASSERT_NE(piece, nullptr);
    const CICDetalContour* border = piece->GetDetal().GetBorder();
    ASSERT_NE(border, nullptr);
    ASSERT_NE(border->GetColour(), nullptr);
    // The middle level takes the second byte, so full green is 255·256.
    EXPECT_EQ(*border->GetColour(), 255u * 256u);
    ASSERT_EQ(RunWithPieces(kPieceRows, {kPieces[0]}, {{COLOUR, "0:255:0 Д1"}, {COLOUR, "- Д1"}}), QString());
    EXPECT_EQ(dynamic_cast<const CICDetalDraft*>(Find("Д1"))->GetDetal().GetBorder()->GetColour(), nullptr);
}

// A preview of every transform, whole or partly entered, adds nothing to
// the draft; a whole row shows its objects.
TEST_F(EditingTest, TransformPreviews)
{
    ASSERT_EQ(Run({{POINT, "Q - 40 110"}, {SEGMENT, "t P Q"}}), QString());
    const QStringList before = Snapshot(true);
    const Rows rows = {
        {SHIFT, "5 5 C s(C;D)"}, {COPY, "10 0 *к C s"}, {1023, "45 10 C"}, {1110, "s A 10 C"},
        {COPY_OLD, "A(s;B) P(t;Q) _r C"}, {MIRROR_COPY_OLD, "A P _r C"}, {ROTATION, "A 90 C"}, {1044, "A *50 _r C"},
        {ROTATION1, "A 90 C C2"}, {REFLECTION, "t C"}, {REFLECTION2, "t _r C"}, {1048, "t C C2"},
        {TURN, "A - 90 ПРОСТО C"}, {MIRROR, "t С_КОПИЕЙ(м) C"}, {MOVE, "0 10 ПЕРЕНОС C"}, {1160, "s A - 30 ПЕРЕНОС C"},
        {APPLY, "A(-;10) P(-;A) ПЕРЕНОС ЗЕРКАЛЬНО C"}, {COPY_BY_POINTS, "A P _t C"}, {MIRROR_COPY_BY_POINTS, "A P _t s"},
    };
    // One snapshot serves all the rows, since nothing is run between them. Each row has to leave
    // the draft exactly as this snapshot has it.
    for (const auto& [id, text] : rows)
        ExpectPreviewsStoreNothing(id, text, before);
    // Only the preview refuses a direction towards the point itself.
    CICPreviewList list;
    QString error;
    try {
        // P(-;P) asks for the direction from P to P, which does not exist. The error arises while
        // the row is read or the preview is built, so both calls are inside the try.
        m_interp.ExecuteOperatorLine(m_interp.FindOperatorDefinition(APPLY), QStringLiteral("A(-;10) P(-;P) ПЕРЕНОС ПРЯМО C"), 0);
        kv::FindOperatorBody(APPLY)->build(m_interp, &list);
    } catch (const CICException& e) {
        error = e.GetErrorMessage();
    }
    EXPECT_TRUE(Starts(error, 5211)) << error.toStdString();
}

} // namespace
