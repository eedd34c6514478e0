// The block masters that work on drafted contours and pieces: moving a
// dart, cutting a piece, a facing, turning pieces to their grain lines and
// the grid of the pieces' properties.

#include "blocktestkit.h"

#include "draft/detalcontour.h"
#include "masters/mastercutdetal.h"
#include "masters/masterdart.h"
#include "masters/masterexception.h"
#include "masters/masterpieceprops.h"
#include "platform/strings.h"

namespace {

using kvtest::BlockFixture;
using T = CICDataSetMasterSetDetalInfo;

// Typed answers drive the piece masters, and the tests compare the rows each block writes and the
// state of the draft after it has run. A test loads a small algorithm, starts a master and gives
// its answers in the order of its questions, through Enter or through Refusal. Refusal returns the
// master's message, and an empty string when the input was taken; after a refusal the same
// question still stands. Write enters the last answers and reads the finished block back from the
// line that was current before them.
class PieceBlocksTest : public BlockFixture
{
protected:
    // The block the inputs wrote (the empty input ends it).
    QStringList Write(const QStringList& inputs)
    {
        // Both values are read before the inputs, because the block goes in at the current line
        // and its length is the growth in rows.
        const int line = alg.GetCurrentLine();
        const int rows = alg.GetNumRecords();
        for (const QString& text : inputs)
            Enter(text);
        return Rows(line, alg.GetNumRecords() - rows);
    }
    void ExpectNoErrors() { EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString(); }
    // Null both when the draft has no object of that name and when the object is not a piece, so
    // it serves to check that a piece is gone as well.
    CICDetalDraft* Piece(const QString& name) { return dynamic_cast<CICDetalDraft*>(draft.FindObject(name)); }
    // A dart C, E1, E2 in the top of a contour, the new place Q on its side.
    void LoadDart()
    {
        // C lies at (200;200) and the edges end 20 to either side of the line straight up from it,
        // at height 200 above it. Each half of the dart is atan(20/200) = 5.7°, the whole 11.4°.
        // The contour from the dart to the new place runs E2, a, P1, b, Q.
        Load({{SHEET, "Л 2000 2000"}, {POINT, "C - 200 200"}, {POINT, "E1 - 180 400"}, {POINT, "E2 - 220 400"},
              {POINT, "P1 - 400 400"}, {POINT, "Q - 400 200"}, {SEGMENT, "a E2 P1"}, {SEGMENT, "b P1 Q"}});
    }
};

TEST_F(PieceBlocksTest, DartShareOfItsAngle)
{
    LoadDart();
    interp.StartMasterDart();
    ASSERT_NE(Active<CICMasterOperatorMultipleDart>(), nullptr);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите центр вытачки:"));
    EXPECT_EQ(Active()->GetPickMode(), 8);
    // In order: centre, first edge, second edge, new place, not the whole dart, unit 1 (a
    // percentage), 50 percent, old contour not kept. The remaining names are contour objects, as
    // many as are needed.
    for (const char* text : {"C", "E1", "E2", "Q", "0", "1", "50", "0", "E2", "a", "P1"})
        Enter(QString::fromUtf8(text));
    // Named twice: refused.
    EXPECT_EQ(Refusal(QStringLiteral("a")).contains(QStringLiteral("Объект \"a\" повторяется.")), true);
    // The refused name did not use up the question, so the next contour object is taken as usual.
    Enter(QStringLiteral("b"));
    const QStringList rows = Write({QString()});
    ASSERT_EQ(rows.size(), 8);
    // The new point at Q gets its name from the master, so the test reads it from the 1111 row and
    // looks for it in the others.
    const QString moved = rows[2].section(QLatin1Char(' '), 1, 1);
    // Rows 4 and 5 are put in as they came, since their segment names are generated; their ends
    // are checked separately below.
    EXPECT_EQ(rows, (QStringList {QStringLiteral("# Перенос вытачки Начало"),
                                  QStringLiteral("1011 УголC 50/100*\\E1;C;E2;о\\"),
                                  QStringLiteral("1111 ") + moved + QStringLiteral(" Q 0 0"),
                                  QStringLiteral("1024 C УголC E2 a P1 b ") + moved,
                                  rows[4], rows[5],
                                  QStringLiteral("1021 УголC"),
                                  QStringLiteral("# Перенос вытачки Конец")}));
    EXPECT_TRUE(rows[4].startsWith(QStringLiteral("1002 ")) && rows[4].endsWith(QStringLiteral(" C Q")));
    EXPECT_TRUE(rows[5].endsWith(QStringLiteral(" C ") + moved));
    ExpectNoErrors();
    // The block's 1021 row removes the helper angle, which leaves the name УголC free for the next
    // dart.
    EXPECT_EQ(draft.FindObject(QStringLiteral("УголC")), nullptr);
    // Half the dart's 11.4°: E2 turned towards E1 by 5.7°.
    const CICGeomPoint e2 = PointAt(QStringLiteral("E2"));
    // E2 starts at atan2(200, 20) = 84.3° as seen from C. Half of 11.4° added brings it to 90°,
    // straight above the centre.
    EXPECT_NEAR(std::atan2(e2.y - 200, e2.x - 200) * 180 / M_PI, std::atan2(200, 20) * 180 / M_PI
                    + 0.5 * 2 * std::atan2(20, 200) * 180 / M_PI, 1e-3);
}

TEST_F(PieceBlocksTest, DartWholeKeptOrByArcLength)
{
    LoadDart();
    interp.StartMasterDart();
    // "1": the whole dart; unit and amount are given by the master.
    for (const char* text : {"C", "E1", "E2", "Q", "1"})
        Enter(QString::fromUtf8(text));
    // Four points and the answer "1" are five inputs; the unit and amount filled in by the master
    // make seven. The next question is therefore about the old contour.
    EXPECT_EQ(Active()->GetInputCount(), 7);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Оставлять старый контур? (1-Да, 0 - Нет):"));
    Enter(QStringLiteral("1"));
    // Right after the eighth answer an empty input does not write.
    EXPECT_FALSE(Refusal(QString()).isEmpty());
    Enter(QStringLiteral("E2"));
    QStringList rows = Write({QStringLiteral("a"), QString()});
    // One row more than when the old contour is not kept: the contour goes into a 1044 row of its
    // own.
    ASSERT_EQ(rows.size(), 9);
    // The whole dart is written as the bare angle, without a factor such as 50/100* in front.
    EXPECT_EQ(rows[1], QStringLiteral("1011 УголC \\E1;C;E2;о\\"));
    const QString moved = rows[2].section(QLatin1Char(' '), 1, 1);
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("1044 C УголC ")));
    EXPECT_TRUE(rows[3].endsWith(QStringLiteral(" E2 a")));
    // The 1024 row turns the new point alone. E2 and a are not in it, so the old contour stays
    // where it is.
    EXPECT_EQ(rows[4], QStringLiteral("1024 C УголC ") + moved);
    ExpectNoErrors();

    // An arc length at the fixed edge's radius, and at the new place's;
    // the fixed edge on the other side turns the other way.
    const QStringList first = {"C", "E2", "E1", "Q", "0"};
    // Both units take a length of 30 along an arc and differ in the radius they divide by: unit 2
    // uses the distance from the first edge to C, unit 3 that from the new place to C.
    for (int unit : {2, 3}) {
        interp.StartMasterDart();
        for (const QString& text : first)
            Enter(text);
        rows = Write({QString::number(unit), QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("P1"), QString()});
        ASSERT_GE(rows.size(), 2);
        // Length * 180 / pi / radius gives degrees. |E2;C| is about 201, so 30 becomes about
        // 8.55°; |Q;C| is 200, which gives about 8.59°. The minus comes from naming E2 as the
        // first edge instead of E1.
        EXPECT_EQ(rows[1], unit == 2 ? QStringLiteral("1011 УголC -30*180/3.1416/|E2;C|")
                                     : QStringLiteral("1011 УголC -30*180/3.1416/|Q;C|"));
    }
}

// Only the contour objects must differ: a new position off the piece's
// border, a centre outside it and a point given twice among the dart's
// points are taken. The yes-answers are the text "1": "1.4" is not the
// whole dart, "0.6" does not keep the old contour.
TEST_F(PieceBlocksTest, DartTakesAnyPointsAndReadsAnswersAsTyped)
{
    kv::test::Rows rows = RectangleRows();
    rows.push_back({POINT, "C - 200 150"});
    rows.push_back({POINT, "E2 - 100 300"});
    rows.push_back({POINT, "X - 600 600"});
    Load(rows);
    struct Case
    {
        QStringList points;
    };
    // The first case has the new place X off the border, the second the centre X outside the
    // piece, the third E2 given as both edge and new place.
    for (const Case& c : {Case {{"C", "p1", "E2", "X"}}, Case {{"X", "p1", "E2", "p3"}}, Case {{"C", "p1", "E2", "E2"}}}) {
        SCOPED_TRACE(c.points.join(' ').toStdString());
        interp.StartMasterDart();
        for (const QString& text : c.points)
            EXPECT_EQ(Refusal(text), QString());
        EXPECT_EQ(Active()->GetInputCount(), 4);
        interp.CancelMaster();
    }

    interp.StartMasterDart();
    for (const char* text : {"C", "p1", "E2", "p3", "1.4"})
        Enter(QString::fromUtf8(text));
    // Not the whole dart: the unit is asked for.
    EXPECT_EQ(Active()->GetInputCount(), 5);
    EXPECT_EQ(blockHost.prompt, kv::LoadStr(16675) + QLatin1Char(':'));
    // Unit 0, amount 5, "0.6" for the old contour, then one contour object and the empty input
    // that ends the block.
    const QStringList block = Write({QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0.6"), QStringLiteral("l1"),
                                     QString()});
    ASSERT_EQ(block.size(), 8) << block.join('\n').toStdString();
    // With unit 0 the amount stands in the row as typed, with no percentage or arc length around
    // it.
    EXPECT_EQ(block[1], QStringLiteral("1011 УголC 5"));
    // l1 is turned by the 1024 row itself, so the old contour was not kept.
    EXPECT_TRUE(block[3].startsWith(QStringLiteral("1024 C УголC l1 "))) << block[3].toStdString();
    ExpectNoErrors();
}

TEST_F(PieceBlocksTest, CutRectangleAcrossTwoSides)
{
    kv::test::Rows rows = RectangleRows();
    // X and Y lie on the left and right sides at height 150 and c joins them. Z lies inside the
    // piece, d runs along the bottom and does not pass through X, and N1 is a notch on the top
    // side.
    rows.push_back({POINT, "X - 0 150"});
    rows.push_back({POINT, "Y - 400 150"});
    rows.push_back({POINT, "Z - 200 150"});
    rows.push_back({POINT, "N1 - 200 300"});
    rows.push_back({SEGMENT, "c X Y"});
    rows.push_back({SEGMENT, "d p0 p3"});
    rows.push_back({1038, "Перед N1"});
    Load(rows);
    const QStringList before = Rows(0, alg.GetNumRecords());
    interp.StartMasterCutDetal();
    ASSERT_NE(Active<CICMasterOperatorMultipleCutDetal>(), nullptr);
    EXPECT_EQ(Active()->GetPickMode(), 12);
    EXPECT_EQ(Refusal(QStringLiteral("p0")), QStringLiteral("Объект \"p0\" не является деталью."));
    Enter(QStringLiteral("Перед"));
    // After the piece is named, a name for the first part is offered on the input line, and after
    // that one for the second. The user may type another, as here.
    EXPECT_EQ(blockHost.typed, QStringLiteral("Перед01"));
    EXPECT_TRUE(Refusal(QStringLiteral("p0")).contains(QStringLiteral("Деталь \"p0\" уже существует.")));
    Enter(QStringLiteral("Верх"));
    EXPECT_EQ(blockHost.typed, QStringLiteral("Перед02"));
    EXPECT_TRUE(Refusal(QStringLiteral("Верх")).contains(QStringLiteral("Имена деталей совпадают")));
    Enter(QStringLiteral("Низ"));
    EXPECT_TRUE(Refusal(QStringLiteral("Z")).contains(
        QStringLiteral("Точка \"Z\" не принадлежит никакому контуру детали \"Перед\".")));
    // One point of the old contour for each part tells which side of the cut it takes: p1 goes
    // with Верх, p3 with Низ.
    Enter(QStringLiteral("p1"));
    Enter(QStringLiteral("p3"));
    // A cut has to begin on the border, and Z lies inside.
    EXPECT_TRUE(Refusal(QStringLiteral("Z")).contains(QStringLiteral("Точка \"Z\" не лежит на границе детали \"Перед\".")));
    Enter(QStringLiteral("X"));
    EXPECT_TRUE(Refusal(QStringLiteral("d")).contains(QStringLiteral("Линия \"d\" не проходит через точку \"X\".")));
    Enter(QStringLiteral("c"));
    // The first cut point and a line are no cut yet.
    EXPECT_FALSE(Refusal(QString()).isEmpty());
    EXPECT_EQ(Active()->IsComplete(), 0);
    // The cut is X, c, Y: with a second point on the border it runs from side to side and the
    // master can finish.
    Enter(QStringLiteral("Y"));
    EXPECT_EQ(Active()->IsComplete(), 1);
    // A complete input still writes nothing; the block comes with the empty input.
    EXPECT_EQ(Rows(0, alg.GetNumRecords()), before);
    const QStringList block = Write({QString()});
    // Верх goes p1, l1, p2, l2 to Y and back along c to X; Низ goes p3, l3, p0, l0 to X and along
    // c the other way to Y. The sides that were cut, l0 and l2, appear in both. The notch N1 at
    // height 300 falls to Верх, so there is one 1038 row.
    EXPECT_EQ(block, (QStringList {QStringLiteral("# Разрезание детали Начало"),
                                   QStringLiteral("1026 Верх p1 l1 p2 l2 Y c X l0"),
                                   QStringLiteral("1026 Низ p3 l3 p0 l0 X c Y l2"),
                                   QStringLiteral("1038 Верх N1"),
                                   QStringLiteral("# Разрезание детали Конец")}));
    ExpectNoErrors();
    ASSERT_NE(Piece(QStringLiteral("Верх")), nullptr);
    ASSERT_NE(Piece(QStringLiteral("Низ")), nullptr);
    EXPECT_EQ(Piece(QStringLiteral("Верх"))->GetDetal().GetBorder()->GetLineCount(), 4);
    // The piece that was cut stays in the draft beside its two parts.
    EXPECT_NE(Piece(QStringLiteral("Перед")), nullptr);
}

// The cut contour alternates lines and points: stepping back over a point
// asks for that point, then for the line before it, each put back on the
// input line.
TEST_F(PieceBlocksTest, CutContourStepsBackPointThenLine)
{
    kv::test::Rows rows = RectangleRows();
    rows.push_back({POINT, "X - 0 150"});
    rows.push_back({POINT, "Y - 400 150"});
    rows.push_back({SEGMENT, "c X Y"});
    Load(rows);
    interp.StartMasterCutDetal();
    for (const char* text : {"Перед", "Верх", "Низ", "p1", "p3", "X", "c", "Y"})
        Enter(QString::fromUtf8(text));
    const QString linePrompt = kv::LoadStr(16688) + QLatin1Char(':');
    const QString pointPrompt = kv::LoadStr(16689) + QLatin1Char(':');
    // After a point that completes the cut the master still asks for a line, since the cut may go
    // on.
    EXPECT_EQ(blockHost.prompt, linePrompt);
    Active()->StepBack();
    // One step takes back Y, and the question is again the one Y had answered.
    EXPECT_EQ(blockHost.prompt, pointPrompt);
    EXPECT_EQ(blockHost.typed, QStringLiteral("Y"));
    Active()->StepBack();
    EXPECT_EQ(blockHost.prompt, linePrompt);
    EXPECT_EQ(blockHost.typed, QStringLiteral("c"));
    // The same line and point are entered again, and the cut is complete as before the steps back.
    Enter(QStringLiteral("c"));
    EXPECT_EQ(Refusal(QStringLiteral("Y")), QString());
    EXPECT_EQ(Active()->IsComplete(), 1);
    interp.CancelMaster();
}

TEST_F(PieceBlocksTest, FacingAlongTheTop)
{
    Load(RectangleRows());
    // Widths in millimetres.
    interp.Calculator().SetUnitFactor(10);
    interp.StartMasterObtach();
    ASSERT_NE(Active<CICMasterOperatorMultipleObtach>(), nullptr);
    Enter(QStringLiteral("Перед"));
    // The offered name is made from a fixed prefix and the name of the piece, and a few lines
    // below it is entered just as offered.
    EXPECT_EQ(blockHost.typed, QStringLiteral("Обтачка_Перед"));
    EXPECT_TRUE(Refusal(QStringLiteral("p0")).contains(QStringLiteral("Деталь \"p0\" уже существует.")));
    Enter(blockHost.typed);
    EXPECT_TRUE(Refusal(QStringLiteral("A")).contains(
        QStringLiteral("Точка \"A\" не принадлежит никакому контуру детали \"Перед\".")));
    // No empty input here: the width is the last answer and writes the block by itself.
    const QStringList rows = Write({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("10")});
    ASSERT_EQ(rows.size(), 12) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.front(), QStringLiteral("# Построение обтачки Обтачка_Перед Начало"));
    EXPECT_EQ(rows.back(), QStringLiteral("# Построение обтачки Обтачка_Перед Конец"));
    // The third field of the 1108 row is chosen by the master, so it is read from the row and put
    // back into the expected text.
    const QString letters = rows[1].section(QLatin1Char(' '), 2, 2);
    EXPECT_EQ(rows[1], QStringLiteral("1108 Перед ") + letters + QStringLiteral(" -(10) p1 p2"));
    // The width goes into the formulas in brackets as typed, so 3*(10) is 30 for this row.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("1050 ")) && rows[2].endsWith(QStringLiteral(" 3*(10)")));
    // The two 1008 rows involve l0 and l2, the sides that meet the top side l1 at p1 and p2.
    EXPECT_TRUE(rows[4].startsWith(QStringLiteral("1008 ")) && rows[4].contains(QStringLiteral(" l0 ")));
    EXPECT_TRUE(rows[8].startsWith(QStringLiteral("1008 ")) && rows[8].contains(QStringLiteral(" l2 ")));
    // The facing shares the top with the piece: p1, l1, p2, then down l2, and the border closes
    // along l0.
    EXPECT_TRUE(rows[10].startsWith(QStringLiteral("1026 Обтачка_Перед p1 l1 p2 l2 ")));
    EXPECT_TRUE(rows[10].endsWith(QStringLiteral(" l0")));
    ExpectNoErrors();
    CICDetalDraft* facing = Piece(QStringLiteral("Обтачка_Перед"));
    ASSERT_NE(facing, nullptr);
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    facing->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    // Ten millimetres at factor 10 are 100 units, so the facing reaches from the top at 300 down
    // to 200. min and max make the check independent of which of the two values is the larger.
    EXPECT_NEAR(std::min(minY, maxY), 200, 1e-6);
    EXPECT_NEAR(std::max(minY, maxY), 300, 1e-6);

    // Two widths.
    interp.StartMasterObtach();
    const QStringList two =
        Write({QStringLiteral("Перед"), QStringLiteral("Обт2"), QStringLiteral("p1"), QStringLiteral("p2"),
               QStringLiteral("10:5")});
    ASSERT_EQ(two.size(), 12);
    EXPECT_TRUE(two[1].endsWith(QStringLiteral(" -(10):-(5) p1 p2")));
    // 2*((10)+(5)) is 30, the same length as 3*(10) for the single width.
    EXPECT_TRUE(two[2].endsWith(QStringLiteral(" 2*((10)+(5))")));
    ExpectNoErrors();
}

TEST_F(PieceBlocksTest, GrainRotation)
{
    kv::test::Rows rows = RectangleRows();
    // A vertical grain line inside Перед; its first point g1 becomes the centre of the turn below.
    rows.push_back({POINT, "g1 - 100 100"});
    rows.push_back({POINT, "g2 - 100 200"});
    rows.push_back({1037, "Перед g1 g2"});
    // A second piece, Спинка, so that the sheet still has one to give after Перед was named by
    // itself.
    AddTriangle(rows);
    Load(rows);
    doc.grain = 3;
    interp.StartMasterRDD();
    ASSERT_NE(Active<CICMasterOperatorMultipleRDD>(), nullptr);
    EXPECT_EQ(blockHost.typed, QStringLiteral("0"));
    EXPECT_EQ(Active()->GetPickMode(), 4);
    Enter(QStringLiteral("90"));
    Enter(QStringLiteral("Перед"));
    // A piece named again is refused, since a second turn would be added for it.
    EXPECT_EQ(Refusal(QStringLiteral("Перед")), QStringLiteral("Деталь \"Перед\" уже повернута по долевой."));
    EXPECT_EQ(Refusal(QStringLiteral("g1")), QStringLiteral("Объект \"g1\" не является деталью."));
    // The sheet: its pieces not taken yet.
    Enter(QStringLiteral("Л"));
    // The sheet adds just Спинка, and the pieces keep the order in which they were taken.
    EXPECT_EQ(Active<CICMasterOperatorMultipleRDD>()->GetPieces(), (std::vector<QString> {"Перед", "Спинка"}));
    EXPECT_EQ(Refusal(QStringLiteral("Л")), QStringLiteral("Все детали листа \"Л\" уже повернуты по долевой."));
    const QStringList block = Write({QString()});
    // One 1024 row for each piece: the centre, the angle, the piece. The angle is written as a
    // formula, 90 minus the piece's own, and not as a computed number. The double spaces are part
    // of the expected text.
    EXPECT_EQ(block, (QStringList {QStringLiteral("# Поворот деталей по долевой  Начало"),
                                   QStringLiteral("1024 g1  90-\\Перед\\  Перед"),
                                   QStringLiteral("1024 s0  90-\\Спинка\\  Спинка"),
                                   QStringLiteral("# Поворот деталей по долевой  Конец")}));
    ExpectNoErrors();
}

TEST_F(PieceBlocksTest, PiecePropertiesFromTheGrid)
{
    kv::test::Rows rows = RectangleRows();
    AddTriangle(rows);
    // Both pieces start in the class верх, so that changing one of them shows whether the other is
    // written too.
    rows.push_back({1043, "верх Перед Спинка"});
    Load(rows);
    const QStringList before = Rows(0, alg.GetNumRecords());
    // Cancel, and OK without a change, write nothing.
    for (bool ok : {false, true}) {
        // ok is captured by value because the callback is kept in blockHost and called later, from
        // inside the master.
        blockHost.editPieces = [ok](CICDataSet& table) {
            EXPECT_EQ(table.GetNumRecords(), 2);
            return ok;
        };
        interp.StartMasterSetDetalInfo();
        // This master lives for one call: the grid has been shown and closed and the master is
        // gone when the call returns.
        EXPECT_EQ(interp.GetActiveMaster(), nullptr);
        EXPECT_EQ(Rows(0, alg.GetNumRecords()), before);
    }
    // A class changed, a repeat allowance, and the order.
    blockHost.editPieces = [](CICDataSet& table) {
        table.GotoRecord(0);
        // The record's position is checked first, since the rest of the callback relies on record
        // 0 being Перед.
        EXPECT_EQ(table.GetField(T::colName)->GetAsString(table.GetRecordPtr(0)), QStringLiteral("Перед"));
        table.Edit();
        table.GetField(T::colClass)->SetAsString(QStringLiteral("подкл"));
        table.Post();
        table.GotoRecord(1);
        table.Edit();
        table.GetField(T::colRapAlignment)->SetAsDouble(2.5);
        table.Post();
        // The move acts on the current record, so Спинка is made current again after its change is
        // posted; it then stands first.
        table.GotoRecord(1);
        table.MoveRecordUp();
        return true;
    };
    const int line = alg.GetCurrentLine();
    const int count = alg.GetNumRecords();
    interp.StartMasterSetDetalInfo();
    // Two grids from the loop above and this one.
    EXPECT_EQ(blockHost.pieceTables, 3);
    // Just the differences are written: the class for Перед alone, since Спинка keeps верх; the
    // alignment 2.5 as the last of the five numbers in the 1041 row; and one 1137 row with both
    // pieces in their new order.
    EXPECT_EQ(Rows(line, alg.GetNumRecords() - count),
              (QStringList {QStringLiteral("# Свойства деталей Начало"), QStringLiteral("1043 подкл Перед"),
                            QStringLiteral("1041 Спинка 0 0 0 0 2.5"), QStringLiteral("1137 Спинка Перед"),
                            QStringLiteral("# Свойства деталей Конец")}));
    ExpectNoErrors();
    EXPECT_EQ(Piece(QStringLiteral("Перед"))->GetDetal().GetInfo().m_strClass, QStringLiteral("подкл"));
    // Order numbers count from 0, so the piece moved to the top has 0.
    EXPECT_EQ(Piece(QStringLiteral("Спинка"))->GetDetalOrderNumber(), 0);
}

// The piece a later row removed is gone from the draft: every master that
// would use it says so and the algorithm stays as it was.
TEST_F(PieceBlocksTest, GesturesOnARemovedPiece)
{
    kv::test::Rows rows = RectangleRows();
    rows.push_back({POINT, "N1 - 200 300"});
    rows.push_back({1021, "Перед"});
    Load(rows);
    // The algorithm still has the 1026 row that made the piece, but the draft has been run past
    // its removal.
    ASSERT_EQ(Piece(QStringLiteral("Перед")), nullptr);
    const QStringList before = Rows(0, alg.GetNumRecords());
    const QString notPiece = QStringLiteral("Объект \"Перед\" не является деталью.");

    interp.StartMasterCutDetal();
    EXPECT_EQ(Refusal(QStringLiteral("Перед")), notPiece);
    interp.CancelMaster();
    interp.StartMasterRDD();
    Enter(QStringLiteral("90"));
    EXPECT_EQ(Refusal(QStringLiteral("Перед")), notPiece);
    interp.CancelMaster();
    interp.StartMasterObtach();
    // Just a refusal is asked for here, whatever its wording; the count of 0 shows that the name
    // was not taken.
    EXPECT_FALSE(Refusal(QStringLiteral("Перед")).isEmpty());
    EXPECT_EQ(Active()->GetInputCount(), 0);
    interp.CancelMaster();
    // No piece left at all: the piece operators do not start.
    EXPECT_THROW(interp.StartOperatorMaster(1038), CICException);
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(Rows(0, alg.GetNumRecords()), before);
    ExpectNoErrors();
}

// The piece is there at the current line but a later row removes it: the
// block lands before that row and runs; the removal still follows.
TEST_F(PieceBlocksTest, BlockBeforeTheRowThatRemovesThePiece)
{
    kv::test::Rows rows = RectangleRows();
    rows.push_back({POINT, "N1 - 200 300"});
    rows.push_back({1021, "Перед"});
    Load(rows);
    // Stops one row short of the end, so that the 1021 row has not been run and the piece is still
    // in the draft.
    run.RunToLine(int(rows.size()) - 1);
    ASSERT_NE(Piece(QStringLiteral("Перед")), nullptr);
    // The master is not given a piece: the notch is the first thing entered, and the row still
    // names Перед, the one piece there is.
    interp.StartOperatorMaster(1038);
    Enter(QStringLiteral("N1"));
    Enter(QString());
    // The new row takes the place of the 1021 row, which moves down by one.
    EXPECT_EQ(Row(int(rows.size()) - 1), QStringLiteral("1038 Перед N1"));
    EXPECT_EQ(Row(int(rows.size())), QStringLiteral("1021 Перед"));
    ExpectNoErrors();
    // Runs the remaining rows, the removal among them. The piece is then gone, though the notch
    // row before it ran without errors.
    run.RunToLine(-1);
    EXPECT_EQ(Piece(QStringLiteral("Перед")), nullptr);
}

} // namespace
