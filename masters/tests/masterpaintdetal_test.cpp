// The piece drawing master: borders of corners, smooth points and notches,
// grain and basting lines, pins, several pieces and their properties, the
// action groups, and an outline that crosses itself.

#include "blocktestkit.h"

#include "draft/detalcontour.h"
#include "masters/masterexception.h"
#include "masters/mastermousepaint.h"
#include "platform/strings.h"

namespace {

using kvtest::BlockFixture;
using Detal = CICMasterOperatorMultipleMousePaintDetal;
using T = CICDataSetMasterSetDetalInfo;

// Clicks are fed to the piece drawing master as text, the master is finished, and the test checks
// both the rows this added to the algorithm and the objects those rows left in the draft. Held
// keys, unit factor and grid answers are not part of a click's text: they sit in the fixture's
// shared doc, interp, params and blockHost, so a test sets them before the input that depends on
// them. Finish hands back the written block, and Of and PointNames pick rows out of it by operator
// number. Points are then addressed by the order in which they were clicked.
class PaintDetalTest : public BlockFixture
{
protected:
    // Gives back what Active finds under the piece master's type, so a caller checks for null
    // before using the pointer.
    Detal* StartDetal()
    {
        interp.StartMousePaintDetal();
        return Active<Detal>();
    }
    // The position travels as text, for example L(0.000000;300.000000), with the button letter in
    // front. Ctrl and Shift are not in the text and must be set in doc beforehand.
    void Click(double x, double y, char button = 'L')
    {
        interp.PassTextToMaster(kv::Sprintf(QStringLiteral("%c(%lf;%lf)"), QChar::fromLatin1(button), x, y));
    }
    // Four corners of a 400 by 300 rectangle and a fifth click that by default falls at (1;1), one
    // unit beside the first corner in x and y. That is near enough to be taken as closing the
    // border, though it is not the same position.
    void Square(double endX = 1, double endY = 1)
    {
        Click(0, 0);
        Click(0, 300);
        Click(400, 300);
        Click(400, 0);
        Click(endX, endY);
    }
    // The current line and the row count are taken before the master finishes, because the block
    // goes in at that line and the growth in rows is its length. Calling this when the finish
    // throws gives no rows at all.
    QStringList Finish()
    {
        const int line = alg.GetCurrentLine();
        const int rows = alg.GetNumRecords();
        interp.FinishMaster();
        return Rows(line, alg.GetNumRecords() - rows);
    }
    // The rows of one operator, without the id.
    static QStringList Of(const QStringList& rows, int id)
    {
        QStringList found;
        // The space after the number keeps a longer operator number from matching: 100 does not
        // find a row that starts with 1002.
        const QString prefix = QString::number(id) + QLatin1Char(' ');
        for (const QString& row : rows)
            if (row.startsWith(prefix))
                found << row.mid(prefix.size());
        return found;
    }
    // The names come in the order of the 1111 rows, which the tests rely on when they use
    // points[i] for the i-th click.
    static QStringList PointNames(const QStringList& rows)
    {
        QStringList names;
        for (const QString& row : Of(rows, 1111))
            names << row.section(QLatin1Char(' '), 0, 0);
        return names;
    }
    void ExpectNoErrors() { EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString(); }
};

TEST_F(PaintDetalTest, SquareClosedOnItsFirstPoint)
{
    Detal* m = StartDetal();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите первую точку границы детали:"));
    EXPECT_EQ(m->GetPickMode(), 20);
    Square();
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите следующую точку границы детали:"));
    const QStringList rows = Finish();
    EXPECT_EQ(rows.front(), QStringLiteral("# Визуальное построение Начало"));
    EXPECT_EQ(rows.back(), QStringLiteral("# Визуальное построение Конец"));
    const QStringList points = PointNames(rows);
    ASSERT_EQ(points.size(), 5);
    const QStringList segments = Of(rows, 1002);
    ASSERT_EQ(segments.size(), 4);
    // The border is rebuilt from the segment rows, points and lines in turn. A segment row without
    // its id reads "name from to": field 0 is the name, the rest the two ends.
    QStringList border {points[0]};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(segments[i].section(QLatin1Char(' '), 1), points[i] + QLatin1Char(' ') + points[i + 1]);
        border << segments[i].section(QLatin1Char(' '), 0, 0) << points[i + 1];
    }
    // The loop leaves 1 + 4 * 2 = 9 names; without the end of the last segment, 8 remain, four
    // points and four lines.
    border.removeLast();   // closed on the first point
    EXPECT_EQ(Of(rows, 1026), QStringList {QStringLiteral("Detal1 ") + border.join(QLatin1Char(' '))});
    // Two heading rows, five points, four segments and one piece make 12, so a row of any other
    // kind would show up here.
    EXPECT_EQ(rows.size(), 2 + 5 + 4 + 1);
    ExpectNoErrors();
    // Found in the draft, the piece proves that the block was also run and not just written.
    auto* piece = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("Detal1")));
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece->GetDetal().GetBorder(), nullptr);
    EXPECT_EQ(piece->GetDetal().GetBorder()->GetLineCount(), 4);
}

TEST_F(PaintDetalTest, BorderKindsComeFromTheClicks)
{
    ASSERT_NE(StartDetal(), nullptr);
    Click(0, 0);
    Click(0, 300);
    Click(200, 400, 'R');   // smooth: the line to the next corner has three points
    Click(400, 300);
    // Ctrl must be down before the click is passed and up again before the next one, otherwise the
    // last corner would be taken with it too. The same right button without Ctrl gave the smooth
    // point above.
    doc.ctrl = 1;
    Click(400, 150, 'R');   // a corner with a notch
    doc.ctrl = 0;
    Click(400, 0);          // ends away from the first point
    const QStringList rows = Finish();
    const QStringList points = PointNames(rows);
    ASSERT_EQ(points.size(), 6);
    const QStringList smooth = Of(rows, 1004);
    ASSERT_EQ(smooth.size(), 1);
    // mid(1, 3) is the corner before the smooth point, the smooth point itself and the corner
    // after it.
    EXPECT_EQ(smooth[0].section(QLatin1Char(' '), 1), QStringList(points.mid(1, 3)).join(QLatin1Char(' ')));
    const QStringList segments = Of(rows, 1002);
    // Six points closed into a ring have six sides; the curve takes two of them in its single 1004
    // row, which leaves four segments.
    ASSERT_EQ(segments.size(), 4);
    // The notch ends a line; the closing segment runs from the first point
    // to the last corner and ends the border.
    EXPECT_EQ(segments[1].section(QLatin1Char(' '), 1), points[3] + QLatin1Char(' ') + points[4]);
    EXPECT_EQ(segments[3].section(QLatin1Char(' '), 1), points[0] + QLatin1Char(' ') + points[5]);
    // value(0) gives an empty string when there is no 1026 row, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(Of(rows, 1026).value(0).endsWith(QLatin1Char(' ') + segments[3].section(QLatin1Char(' '), 0, 0)));
    EXPECT_EQ(Of(rows, 1038), QStringList {QStringLiteral("Detal1 ") + points[4]});
    ExpectNoErrors();
    auto* piece = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("Detal1")));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetDetal().GetBorder()->GetNotchPointCount(), 1);
}

TEST_F(PaintDetalTest, GrainBastingPinsAndGroups)
{
    Detal* m = StartDetal();
    ASSERT_NE(m, nullptr);
    // Five groups, while the cycle further down passes through four modes: a new piece is a group
    // but not a stop in the cycle.
    EXPECT_EQ(m->GetActionGroupCount(), 5);
    // Alt+1 in mode 0 changes nothing.
    m->SetValue(9);
    EXPECT_EQ(m->GetMode(), Detal::eDetalBorderStart);
    Square();
    // Alt+1 cycles: border, grain, basting, pins, border.
    m->SetValue(9);
    EXPECT_EQ(m->GetMode(), Detal::eDetalGrainStart);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите начало долевой линии:"));
    Click(200, 50);
    Click(200, 250);
    m->SetValue(2);   // Alt+3: basting
    EXPECT_EQ(m->GetMode(), Detal::eDetalBastingStart);
    Click(50, 50);
    Click(50, 250);
    // Shift is down for a single click. Without it (100;250) would carry on the first basting
    // line, and there would be one 1064 row instead of two.
    doc.shift = 1;
    Click(100, 250);   // Shift: a second basting line starts here
    doc.shift = 0;
    Click(100, 50);
    m->SetValue(3);   // Alt+4: pins
    Click(300, 150);
    Click(320, 150);
    m->SetValue(9);
    // Back at the border the mode is that of a further corner, not of the first point, because
    // this piece already has its outline.
    EXPECT_EQ(m->GetMode(), Detal::eDetalBorderCorner);
    const QStringList rows = Finish();
    const QStringList points = PointNames(rows);
    // By click order, points 0 to 4 belong to the border, 5 and 6 to the grain line, 7 to 10 to
    // the two basting lines, and 11 and 12 to the pins, 13 in all.
    ASSERT_EQ(points.size(), 5 + 2 + 4 + 2);
    EXPECT_EQ(Of(rows, 1037), QStringList {QStringLiteral("Detal1 ") + points[5] + QLatin1Char(' ') + points[6]});
    EXPECT_EQ(Of(rows, 1065), QStringList {QStringLiteral("Detal1 ") + points[11] + QLatin1Char(' ') + points[12]});
    const QStringList basting = Of(rows, 1064);
    ASSERT_EQ(basting.size(), 2);
    // Just the first point of each basting row is compared; what follows it is left open.
    EXPECT_TRUE(basting[0].startsWith(QStringLiteral("Detal1 0 ") + points[7] + QLatin1Char(' ')));
    EXPECT_TRUE(basting[1].startsWith(QStringLiteral("Detal1 0 ") + points[9] + QLatin1Char(' ')));
    ExpectNoErrors();
    auto* piece = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("Detal1")));
    ASSERT_NE(piece, nullptr);
    // At least six objects: the border, the grain line, two basting lines and two pins.
    EXPECT_GE(piece->GetDetal().GetObjectCount(), 1 + 1 + 2 + 2);
}

TEST_F(PaintDetalTest, PiecesAndTheirProperties)
{
    Detal* m = StartDetal();
    ASSERT_NE(m, nullptr);
    Square();
    m->SetValue(4);   // Alt+5: a new piece
    // Pieces are numbered from 0, so the second one is 1, while its default name is Detal2.
    EXPECT_EQ(m->GetPieceNumber(), 1);
    EXPECT_EQ(m->GetMode(), Detal::eDetalBorderStart);
    Click(1000, 0);
    Click(1000, 300);
    Click(1300, 300);
    // Repeats the first position exactly, where Square ends one unit beside it. The second piece
    // is a triangle.
    Click(1000, 0);
    // Alt+6: the grid of the pieces; the first one is cut twice, both are
    // lining.
    blockHost.editPieces = [](CICDataSet& table) {
        EXPECT_EQ(table.GetNumRecords(), 2);
        // Each record is made current, opened with Edit, changed and then posted. The fields are
        // written through the current record, so the order of these calls matters.
        table.GotoRecord(0);
        table.Edit();
        table.GetField(T::colName)->SetAsString(QStringLiteral("Спинка"));
        table.GetField(T::colCount)->SetAsInteger(2);
        table.GetField(T::colClass)->SetAsString(QStringLiteral("подкл"));
        table.Post();
        table.GotoRecord(1);
        table.Edit();
        table.GetField(T::colClass)->SetAsString(QStringLiteral("подкл"));
        table.GetField(T::colRapX)->SetAsDouble(5);
        table.Post();
        return true;
    };
    // The callback above must be in place by now, as this call shows the grid and runs it.
    m->SetValue(5);
    EXPECT_EQ(blockHost.pieceTables, 1);
    const QStringList rows = Finish();
    const QStringList pieces = Of(rows, 1026);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_TRUE(pieces[0].startsWith(QStringLiteral("Спинка ")));
    EXPECT_TRUE(pieces[1].startsWith(QStringLiteral("Detal2 ")));
    // Just the piece whose count was changed gets a 1042 row; Detal2 keeps its count and has none.
    EXPECT_EQ(Of(rows, 1042), QStringList {QStringLiteral("Спинка 2 0")});
    // Pieces of the same class share one 1043 row, the class first and then their names.
    EXPECT_EQ(Of(rows, 1043), QStringList {QStringLiteral("подкл Спинка Detal2")});
    // The repeat in x is the first of the five numbers; the fields left alone are written as 0.
    EXPECT_EQ(Of(rows, 1041), QStringList {QStringLiteral("Detal2 5 0 0 0 0")});
    ExpectNoErrors();
    auto* piece = dynamic_cast<CICDetalDraft*>(draft.FindObject(QStringLiteral("Спинка")));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetDetal().GetInfo().m_nMainCount, 2);
    EXPECT_EQ(piece->GetDetal().GetInfo().m_strClass, QStringLiteral("подкл"));
}

TEST_F(PaintDetalTest, UnitsAndTheDigitizersCorrection)
{
    params.m_dTabletYCorrection = 0.5;
    // Unit factor 1: the positions as they stand.
    ASSERT_NE(StartDetal(), nullptr);
    Click(0, 0);
    Click(0, 100);
    QStringList rows = Finish();
    // At factor 1 the correction is set and still has no effect: y stays 100.
    EXPECT_EQ(Of(rows, 1111).value(1).section(QLatin1Char(' '), 1), QStringLiteral("- 0.000000 100.000000"));
    // Factor 10: divided, and y pulled to the middle by the correction.
    interp.Calculator().SetUnitFactor(10);
    ASSERT_NE(StartDetal(), nullptr);
    Click(0, 0);
    Click(0, 100);
    rows = Finish();
    // Divided by 10, the clicks lie at y 0 and 10 with the middle at 5. The correction 0.5 halves
    // the distance of 5 to 2.5, which gives 2.5 here and 7.5 for the second point.
    EXPECT_EQ(Of(rows, 1111).value(0).section(QLatin1Char(' '), 1), QStringLiteral("- 0.000000 2.500000"));
    EXPECT_EQ(Of(rows, 1111).value(1).section(QLatin1Char(' '), 1), QStringLiteral("- 0.000000 7.500000"));
}

// Each click is said in the output window under the question the user saw
// (the drawing's own words), at the place in the document's unit, as a
// position is typed; so does the row shown after each input. The drawing
// of segments and the piece drawing.
TEST_F(PaintDetalTest, ClicksAreSaidUnderThePromptShownInTheDocumentsUnit)
{
    interp.Calculator().SetUnitFactor(10);
    // Turns on the row that is shown after each input; the check on the last output line below
    // depends on it.
    params.m_bShowCurrentOperator = 1;
    struct Case
    {
        const char* name;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"segments", [this] {
             // This drawing takes two inputs and a choice of kind before it asks for a position.
             // The list's answer has to be set before ChooseDrawKind opens the list.
             interp.StartMousePaint();
             interp.PassTextToMaster(QStringLiteral("-"));
             interp.PassTextToMaster(QStringLiteral("-"));
             // "Отрезок" from the list of kinds.
             blockHost.listChoice = 1;
             Active<CICMasterOperatorMultipleMousePaint>()->ChooseDrawKind();
         }},
        {"piece", [this] { interp.StartMousePaintDetal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_NE(Active<CICMasterOperatorMultipleMousePaint>(), nullptr);
        for (const auto& [x, y] : {std::pair {0.0, 0.0}, std::pair {150.0, 300.0}}) {
            // Taken before the click, since the click moves the master on to its next question.
            QString shown = blockHost.prompt;
            ASSERT_TRUE(shown.endsWith(QLatin1Char(':'))) << shown.toStdString();
            shown.chop(1);
            EXPECT_NE(shown, kv::LoadStr(16868));
            // The length of the output before the click, so that a line said for an earlier click
            // cannot satisfy the check.
            const int said = int(blockHost.output.size());
            Click(x, y);
            // With factor 10 the second click, (150;300), is said as 15.000000:30.000000.
            const QString expected = shown + QStringLiteral(": ") + kv::Sprintf(QStringLiteral("%lf:%lf"), x / 10, y / 10);
            EXPECT_TRUE(blockHost.output.mid(said).contains(expected))
                << expected.toStdString() << " | " << blockHost.output.mid(said).join('|').toStdString();
            EXPECT_TRUE(blockHost.output.back().endsWith(
                QLatin1Char(' ') + kv::Sprintf(QStringLiteral("%lf:%lf"), x / 10, y / 10)))
                << blockHost.output.back().toStdString();
        }
        interp.CancelMaster();
    }
}

TEST_F(PaintDetalTest, SelfCrossingOutlineIsRefusedAndNothingIsWritten)
{
    const QStringList before = Rows(0, alg.GetNumRecords());
    Detal* m = StartDetal();
    ASSERT_NE(m, nullptr);
    // The sides (0;0)-(400;300) and (400;0)-(0;300) are the diagonals of the rectangle and cross
    // at (200;150).
    Click(0, 0);
    Click(400, 300);
    Click(400, 0);
    Click(0, 300);
    Click(1, 1);
    try {
        interp.FinishMaster();
        // Reached if the finish did not throw; the refusal must come as an exception.
        FAIL() << "written";
    } catch (const CICMasterException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(7504, QStringLiteral("Detal1")));
    }
    EXPECT_EQ(Rows(0, alg.GetNumRecords()), before);
    EXPECT_EQ(Steps(), 0);
    // The master waits: a step back and a corrected click close it.
    ASSERT_EQ(interp.GetActiveMaster(), m);
    // Four steps drop the closing click and three corners, so that (0;0) is left. The same corners
    // are then given in order round the rectangle.
    m->StepBack();
    m->StepBack();
    m->StepBack();
    m->StepBack();
    Click(0, 300);
    Click(400, 300);
    Click(400, 0);
    Click(1, 1);
    EXPECT_EQ(Of(Finish(), 1026).size(), 1);
    ExpectNoErrors();
}

TEST_F(PaintDetalTest, StepBackAndTheTablet)
{
    Detal* m = StartDetal();
    ASSERT_NE(m, nullptr);
    Click(0, 0);
    Click(0, 300);
    Click(200, 300, 'R');
    m->StepBack();
    // One step takes back one click: two of the three are left.
    EXPECT_EQ(m->GetInputCount(), 2);
    // The mode the position was taken in, as its own click made it.
    EXPECT_EQ(m->GetMode(), Detal::eDetalBorderSmooth);
    // The position taken back is offered again on the input line, ready to be corrected.
    EXPECT_EQ(blockHost.typed, Detal::PositionText(200, 300));
    m->StepBack();
    m->StepBack();
    EXPECT_EQ(m->GetMode(), Detal::eDetalBorderStart);
    EXPECT_EQ(m->IsComplete(), 0);
    interp.CancelMaster();

    interp.StartTabletPaint();
    ASSERT_NE(Active<CICMasterOperatorMultipleTabletPaint>(), nullptr);
    interp.CancelMaster();
    // Cancelling the master must also end the tablet input, and do so once.
    EXPECT_EQ(blockHost.tabletEnded, 1);
}

} // namespace
