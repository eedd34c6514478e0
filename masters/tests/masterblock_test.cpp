// The block masters' common ground and the free-hand drawing master: the
// block lands at the current line and runs one step a row, Esc and a
// pending error leave the algorithm alone, and the drawing becomes points
// (absolute, relative to an anchor or in the frame of two anchors),
// segments, smooth lines and contour pieces.

#include "blocktestkit.h"

#include "masters/masterexception.h"
#include "masters/mastermousepaint.h"
#include "platform/strings.h"

#include <QRegularExpression>

namespace {

using kvtest::BlockFixture;
using Paint = CICMasterOperatorMultipleMousePaint;

class MousePaintTest : public BlockFixture
{
protected:
    Paint* StartPaint(const QString& first = QStringLiteral("-"), const QString& second = QStringLiteral("-"))
    {
        interp.StartMousePaint();
        Paint* m = Active<Paint>();
        if (m != nullptr) {
            Enter(first);
            Enter(second);
        }
        return m;
    }
    void Click(double x, double y, char button = 'L')
    {
        interp.PassTextToMaster(kv::Sprintf(QStringLiteral("%c(%lf;%lf)"), QChar::fromLatin1(button), x, y));
    }
    // The rows the finished block wrote, from the current line as it was.
    QStringList Finish(int line)
    {
        const int rows = alg.GetNumRecords();
        interp.FinishMaster();
        return Rows(line, alg.GetNumRecords() - rows);
    }
    static QString Name(const QString& row) { return row.section(QLatin1Char(' '), 1, 1); }
};

TEST_F(MousePaintTest, BlockLandsAtTheCurrentLineAndRunsOneStepARow)
{
    run.RunToLine(3);
    ASSERT_EQ(alg.GetCurrentLine(), 3);
    const int rows = alg.GetNumRecords();
    ASSERT_NE(StartPaint(), nullptr);
    Click(1000, 500);
    Click(1200, 500);
    EXPECT_TRUE(blockHost.operatorMessages.empty());
    interp.FinishMaster();

    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    const int k = alg.GetNumRecords() - rows;
    ASSERT_EQ(k, 4);
    EXPECT_EQ(Row(3), QStringLiteral("# Визуальное построение Начало"));
    EXPECT_TRUE(Row(4).startsWith(QStringLiteral("1111 ")));
    EXPECT_EQ(Row(6), QStringLiteral("# Визуальное построение Конец"));
    // The old row 3 moved on by k, and ran last: k steps, nothing more.
    EXPECT_EQ(Row(3 + k), QStringLiteral("1002 s A B"));
    EXPECT_EQ(Steps(), k);
    EXPECT_EQ(alg.GetCurrentLine(), 3 + k);
    EXPECT_EQ(draft.FindObject(QStringLiteral("s")), nullptr);
    EXPECT_EQ(blockHost.operatorMessages.size(), size_t(2 * k));
    EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString();
    const CICGeomPoint p = PointAt(Name(Row(5)));
    EXPECT_NEAR(p.x, 1200, 1e-9);
    EXPECT_NEAR(p.y, 500, 1e-9);
}

TEST_F(MousePaintTest, EscapeAndAPendingErrorWriteNothing)
{
    const QStringList before = Rows(0, alg.GetNumRecords());
    ASSERT_NE(StartPaint(), nullptr);
    Click(10, 10);
    Click(20, 20);
    interp.CancelMaster();
    EXPECT_EQ(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(blockHost.GetLastOutputLine(), QStringLiteral("Отмена"));
    EXPECT_EQ(Rows(0, alg.GetNumRecords()), before);

    ASSERT_NE(StartPaint(), nullptr);
    Click(10, 10);
    interp.SetOperatorMessage(QStringLiteral("ошибка"));
    const QString kept = interp.GetOperatorMessage();
    try {
        interp.FinishMaster();
        FAIL() << "written";
    } catch (const CICMasterException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kept);
    }
    EXPECT_NE(interp.GetActiveMaster(), nullptr);
    EXPECT_EQ(Rows(0, alg.GetNumRecords()), before);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(MousePaintTest, ClicksBecomePointsInTheDraftsUnit)
{
    interp.Calculator().SetUnitFactor(10);
    const int line = alg.GetCurrentLine();
    ASSERT_NE(StartPaint(), nullptr);
    // Two anchors and no position: not complete yet.
    EXPECT_EQ(Active()->IsComplete(), 0);
    EXPECT_THROW(interp.FinishMaster(), CICMasterException);
    Click(1000, 500);
    const QStringList rows = Finish(line);
    ASSERT_EQ(rows.size(), 3);
    const QString name = Name(rows[1]);
    EXPECT_EQ(rows[1], QStringLiteral("1111 ") + name + QStringLiteral(" - 100.000000 50.000000"));
    const CICGeomPoint p = PointAt(name);
    EXPECT_NEAR(p.x, 1000, 1e-9);
    EXPECT_NEAR(p.y, 500, 1e-9);
}

TEST_F(MousePaintTest, AnchorsKeepThePointInTheirFrame)
{
    Load({{SHEET, "Л 2000 2000"}, {POINT, "A - 0 0"}, {POINT, "B - 100 0"}, {POINT, "C - 0 100"}});
    const int line = alg.GetCurrentLine();
    // One anchor: offsets from it.
    interp.Calculator().SetUnitFactor(10);
    ASSERT_NE(StartPaint(QStringLiteral("B")), nullptr);
    Click(1000, 500);
    QStringList rows = Finish(line);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].section(QLatin1Char(' '), 2), QStringLiteral("B 90.000000 50.000000"));

    // Two anchors: t along AB, s across it, back to the click when run.
    interp.Calculator().SetUnitFactor(1);
    ASSERT_NE(StartPaint(QStringLiteral("A"), QStringLiteral("B")), nullptr);
    Click(50, 20);
    rows = Finish(alg.GetCurrentLine());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].section(QLatin1Char(' '), 2),
              QStringLiteral("- x(A)+0.500000*(x(B)-x(A))+0.200000*(y(A)-y(B)) y(A)+0.500000*(y(B)-y(A))+0.200000*(x(B)-x(A))"));
    CICGeomPoint p = PointAt(Name(rows[1]));
    EXPECT_NEAR(p.x, 50, 1e-6);
    EXPECT_NEAR(p.y, 20, 1e-6);

    // B straight above A: s comes from the x offset.
    ASSERT_NE(StartPaint(QStringLiteral("A"), QStringLiteral("C")), nullptr);
    Click(-30, 40);
    rows = Finish(alg.GetCurrentLine());
    ASSERT_EQ(rows.size(), 3);
    p = PointAt(Name(rows[1]));
    EXPECT_NEAR(p.x, -30, 1e-6);
    EXPECT_NEAR(p.y, 40, 1e-6);
    EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString();

    // An anchor that names nothing is refused; the master waits.
    interp.StartMousePaint();
    EXPECT_FALSE(Refusal(QStringLiteral("нет")).isEmpty());
    EXPECT_EQ(Active()->GetInputCount(), 0);
}

TEST_F(MousePaintTest, KindsJoinThePositionsIntoLines)
{
    // The kind list: point, segment, smooth line, contour.
    const auto choose = [this](int kind) {
        blockHost.listChoice = kind;
        interp.StartMasterDefaultValues(QString(), 0);
    };
    Paint* m = StartPaint();
    ASSERT_NE(m, nullptr);
    choose(1);
    EXPECT_EQ(blockHost.lists.back(),
              QStringLiteral("Визуальное построение|Точка,Отрезок,Плавная линия,Контур"));
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите начало нового отрезка:"));
    Click(0, 0);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите конец нового отрезка:"));
    Click(100, 0);
    Click(200, 0);   // a start without an end
    choose(1);
    EXPECT_EQ(m->GetCurrentKind(), Paint::eMousePaintSegmentEnd);   // a segment waits for its end
    choose(3);
    Click(0, 100);
    Click(100, 100);                 // left: a corner
    Click(150, 150, 'R');            // smooth
    Click(200, 150, 'R');
    Click(250, 100);                 // a corner again
    Click(300, 100, 'R');            // after the last corner: a point only
    EXPECT_EQ(m->GetKinds(), (std::vector<int> {1, 2, 1, 5, 6, 7, 7, 6, 7}));
    const int line = alg.GetCurrentLine();
    const QStringList rows = Finish(line);
    QStringList points;
    for (const QString& row : rows)
        if (row.startsWith(QStringLiteral("1111 ")))
            points << Name(row);
    ASSERT_EQ(points.size(), 9);
    const QStringList lines = rows.filter(QRegularExpression(QStringLiteral("^100[24] ")));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].section(QLatin1Char(' '), 2), points[0] + QLatin1Char(' ') + points[1]);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1002 ")));
    EXPECT_EQ(lines[1].section(QLatin1Char(' '), 2), points[3] + QLatin1Char(' ') + points[4]);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1004 ")));
    EXPECT_EQ(lines[2].section(QLatin1Char(' '), 2), QStringList(points.mid(4, 4)).join(QLatin1Char(' ')));
    EXPECT_TRUE(blockHost.errors.isEmpty()) << blockHost.errors.join(' ').toStdString();
}

TEST_F(MousePaintTest, SmoothLinesAndStepsBack)
{
    Paint* m = StartPaint(QStringLiteral("A"), QStringLiteral("B"));
    ASSERT_NE(m, nullptr);
    // Step back right after the second anchor forgets it.
    m->StepBack();
    EXPECT_EQ(m->GetInputCount(), 1);
    EXPECT_EQ(blockHost.prompt, QStringLiteral("Укажите вторую точку привязки:"));
    Enter(QStringLiteral("-"));
    blockHost.listChoice = 2;
    interp.StartMasterDefaultValues(QString(), 0);
    Click(0, 0);
    Click(10, 10);
    Click(20, 0);
    EXPECT_EQ(m->GetCurrentKind(), Paint::eMousePaintSmoothNext);
    // Step back over a position restores the kind it was clicked in.
    m->StepBack();
    EXPECT_EQ(m->GetKinds(), (std::vector<int> {3, 4}));
    EXPECT_EQ(m->GetCurrentKind(), Paint::eMousePaintSmoothNext);
    EXPECT_EQ(blockHost.typed, Paint::PositionText(20, 0));
    Enter(blockHost.typed);   // typed again: taken as a position
    EXPECT_EQ(m->GetInputCount(), 5);
    // Each input draws every temporary object again, one message each.
    const size_t before = blockHost.draftMessages.size();
    Click(30, 10);
    size_t highlights = 0;
    for (size_t i = before; i < blockHost.draftMessages.size(); ++i)
        highlights += blockHost.draftMessages[i][0] == 1041 ? 1 : 0;
    // The anchor's copy, four points, one smooth line.
    EXPECT_EQ(highlights, m->GetTempObjects().size());
    EXPECT_EQ(m->GetTempObjects().size(), 1u + 4u + 1u);
    const QStringList rows = Finish(alg.GetCurrentLine());
    ASSERT_EQ(rows.size(), 7);
    EXPECT_TRUE(rows[5].startsWith(QStringLiteral("1004 ")));
    EXPECT_EQ(rows[5].split(QLatin1Char(' ')).size(), 6);
}

} // namespace
