// Geometry as the construction program uses it: the rows of an algorithm
// run with the program's keys, what they build measured in the draft, and
// the services the document's construction environment gives its windows.

#include "draftprint.h"
#include "folderdevice.h"
#include "shelltestkit.h"

#include "draft/draft.h"
#include "draft/sheet.h"
#include "geometry/geomarch.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/planarmath.h"
#include "draft/detalmodel.h"
#include "geometry/black.h"
#include "interpreter/algorithm.h"
#include "model/formulas.h"
#include "model/model.h"
#include "model/ui/formulaview.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/findreplacedlg.h"
#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/ui/namelists.h"
#include "views/ui/draftview.h"
#include "views/ui/operatorlistview.h"
#include "output/devicekit.h"
#include "vuredaruzaz/ui/outputcommands.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace kvtest;

class FormulaBlockTest : public SampleProgramTest
{
protected:
    // The explanation in the window's row (from 1).
    QString Name(int row) const
    {
        CICFormulas& formulas = m_doc->m_formulas;
        return formulas.GetText(formulas.GetRecordRealNumber(row - 1), CICFormulas::fldName);
    }
    int Record(int row) const { return m_doc->m_formulas.GetRecordRealNumber(row - 1); }
    // A click on the row's explanation, then the key.
    void KeyOn(CICDbGrid* grid, int row, int key)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, GridCellCentre(grid, row, 2));
        QTest::keyClick(grid, Qt::Key(key));
    }
};

// A block of formulas marked with F6 and F8 is copied with F11 and put in
// with F12 where the focus is; "Вырезать блок" keeps what it takes out for
// the next paste. The formula window shares the operator list's block copy.
TEST_F(FormulaBlockTest, BlockCopyCutAndPasteInTheFormulaWindow)
{
    CICFormulaView* view = OpenFormulaWindow();
    ASSERT_NE(view, nullptr);
    CICDbGrid* grid = view->GetGrid();
    CICFormulas& formulas = m_doc->m_formulas;
    ASSERT_GT(formulas.GetNumShowRecords(), 6);
    const int count = formulas.GetNumShowRecords();
    const QString second = Name(1), third = Name(2);

    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        const int before = formulas.GetNumShowRecords();
        KeyOn(grid, 1, Qt::Key_F6);
        KeyOn(grid, 2, Qt::Key_F8);
        ASSERT_EQ(formulas.GetCopyRowStart(), Record(1));
        ASSERT_EQ(formulas.GetCopyRowEnd(), Record(2));
        KeyOn(grid, 2, Qt::Key_F11);
        EXPECT_EQ(formulas.GetCopyRowEnd(), -1) << "the block is cleared once copied";
        KeyOn(grid, 5, Qt::Key_F12);
        ASSERT_EQ(formulas.GetNumShowRecords(), before + 2);
        EXPECT_EQ(Name(5), second);
        EXPECT_EQ(Name(6), third);
        // Undone, the table is as it was.
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(formulas.GetNumShowRecords(), before);
    }

    // Cut takes the rows out, and the paste brings them back elsewhere.
    KeyOn(grid, 1, Qt::Key_F6);
    KeyOn(grid, 2, Qt::Key_F8);
    m_steps->Menu(QStringLiteral("Вырезать блок"));
    QWidget* top = grid->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      grid->viewport()->mapTo(top, GridCellCentre(grid, 1, 2)));
    ASSERT_EQ(formulas.GetNumShowRecords(), count - 2);
    EXPECT_NE(Name(1), second);
    KeyOn(grid, 3, Qt::Key_F12);
    ASSERT_EQ(formulas.GetNumShowRecords(), count);
    EXPECT_EQ(Name(3), second);
    EXPECT_EQ(Name(4), third);

    // Formulas are no operator rows: F12 in the operator list leaves it.
    KeyOn(grid, 3, Qt::Key_F6);
    KeyOn(grid, 3, Qt::Key_F11);
    CChildFrame* list = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(list, nullptr);
    const int rows = m_doc->m_algorithm.GetNumRecords();
    QTest::keyClick(list->OperatorView()->GetGrid(), Qt::Key_F12);
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
}

// The names that the open list "Показ" shows, from top to bottom; empty
// when none is open.
QStringList ShownNames()
{
    QStringList names;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* list = qobject_cast<CDlgDraftShow*>(top);
        if (list == nullptr || !list->isVisible())
            continue;
        CICDbGrid* grid = list->Grid();
        for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
            names << grid->GetItemText(row, 2);
    }
    return names;
}

void CloseShownList()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<CDlgDraftShow*>(top); list != nullptr && list->isVisible())
            QTest::keyClick(list, Qt::Key_Escape);
}

class DraftGeometryTest : public KernelUnitsShellTest
{
protected:
    // The tool bar's button of the command, clicked.
    void ClickTool(unsigned id)
    {
        QAction* action = m_app->MainFrame()->Action(id);
        ASSERT_NE(action, nullptr);
        QWidget* button = nullptr;
        for (QToolBar* bar : m_app->MainFrame()->findChildren<QToolBar*>())
            if (bar->widgetForAction(action) != nullptr)
                button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Dark pixels of the draft view within 2 pixels of the world's vertical
    // x between the view rows from and to.
    int DarkAlongVertical(CICDraftView* view, double x, int from, int to)
    {
        const QImage shown = view->grab().toImage();
        const int column = int(std::lround(view->WorldToClient(x, 0).x()));
        int dark = 0;
        for (int y = from; y < to && y < shown.height(); ++y) {
            bool any = false;
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c(shown.pixel(std::clamp(column + dx, 0, shown.width() - 1), y));
                any = any || c.lightness() < 128;
            }
            dark += any ? 1 : 0;
        }
        return dark;
    }
    QString Messages() const { return Shown().join(QLatin1Char('\n')); }
    // Ctrl+F5 builds the same draft again.
    void ExpectRunAgainGivesTheSame(const QStringList& first)
    {
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(DraftPrint(m_doc->m_draft), first) << "run again";
    }
    // F10 twice after two steps back.
    void ExpectStepsForwardGiveTheSame(const QStringList& first)
    {
        Press(Qt::Key_F10);
        Press(Qt::Key_F10);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(DraftPrint(m_doc->m_draft), first) << "two steps back and forward";
    }
    // Saved under the name, closed, opened and run: the same draft.
    void ExpectReopenedGivesTheSame(const QString& name, const QStringList& first)
    {
        const QString path = m_tmp.filePath(name);
        ASSERT_TRUE(m_doc->SaveAs(path));
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        Press(Qt::Key_F5);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        EXPECT_EQ(DraftPrint(m_doc->m_draft), first) << "saved and opened";
    }
};

// "Вертикаль" is an unbounded straight line: zoomed in above the point it
// was drawn from, it still crosses the whole view, also after a second run.
TEST_F(DraftGeometryTest, UnboundedLineCrossesTheViewWhereverItIsZoomed)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("C - 1000 0")},
                                 {1111, QStringLiteral("D - 1000 1500")}, {1111, QStringLiteral("E - 500 1500")},
                                 {1016, QStringLiteral("v C 0")}, {0, QString()}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Press(Qt::Key_F5);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        CICDraftView* view = FittedDraftView(m_doc);
        ASSERT_NE(view, nullptr);
        EXPECT_GT(DarkAlongVertical(view, 1000, 10, 700), 650);
        // The upper part of the sheet, far from C, in the draft's window.
        CChildFrame* frame = m_app->FindFrame(m_doc, CChildFrame::Tabs);
        ASSERT_NE(frame, nullptr);
        m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
        m_app->MainFrame()->UpdateCommandStates();
        for (int click = 0; click < 12; ++click)
            ClickTool(32785);
        // The scroll bar dragged to the top.
        view->VerticalBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QApplication::processEvents();
        // D is in the view, C and the line's second point far below it.
        const QPointF d = view->WorldToClient(1000, 1500);
        ASSERT_GT(d.x(), 0);
        ASSERT_LT(d.x(), view->width());
        ASSERT_GT(d.y(), 0);
        ASSERT_GT(view->WorldToClient(1000, 100).y(), 2 * view->height());
        EXPECT_GT(DarkAlongVertical(view, 1000, 10, view->height() - 30), view->height() - 60);
    }
}

// Circles far larger than the sheet: one of 1 km is drawn where its rim
// passes; with two of an absurd radius added, one about the sheet and one
// whose rim crosses it, the draft draws in a moment, first and second run,
// fitted and zoomed in.
TEST_F(DraftGeometryTest, HugeCirclesDrawWithoutHanging)
{
    std::vector<std::pair<int, QString>> rows = {{1000, QStringLiteral("Л 2000 2000")},
                                                 {1111, QStringLiteral("C - 1000 -9999000")},
                                                 {1003, QStringLiteral("k C 10000000")}, {0, QString()}};
    SetRows(m_doc->m_algorithm, rows);
    Press(Qt::Key_F5);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    CICDraftView* view = FittedDraftView(m_doc);
    ASSERT_NE(view, nullptr);
    // Seen at full scale where the rim passes the sheet's middle.
    view->ZoomTo(1.0);
    view->CentreOnPoint(1000, 1000);
    const QImage shown = view->grab().toImage();
    const QPoint on = view->WorldToClient(1000, 1000).toPoint();
    ASSERT_TRUE(shown.rect().adjusted(0, 2, 0, -2).contains(on)) << on.x() << " " << on.y();
    int dark = 0;
    for (int dy = -2; dy <= 2; ++dy)
        dark += QColor(shown.pixel(on.x(), on.y() + dy)).lightness() < 128 ? 1 : 0;
    EXPECT_GT(dark, 0) << "the rim is drawn where it passes";

    rows.insert(rows.end() - 1, {{1111, QStringLiteral("H - 1000 1000")},
                                 {1003, QStringLiteral("h H 10000000000*10000000000")},
                                 {1111, QStringLiteral("G - 1000 1500-10000000000*10000000000")},
                                 {1003, QStringLiteral("g G 10000000000*10000000000")}});
    SetRows(m_doc->m_algorithm, rows);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Press(Qt::Key_F5, Qt::ControlModifier);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 7);
        view = FittedDraftView(m_doc);
        ASSERT_NE(view, nullptr);
        QElapsedTimer clock;
        clock.start();
        view->grab();
        EXPECT_LT(clock.elapsed(), 5000);
        CChildFrame* frame = m_app->FindFrame(m_doc, CChildFrame::Tabs);
        ASSERT_NE(frame, nullptr);
        m_app->MainFrame()->MdiArea()->setActiveSubWindow(frame);
        m_app->MainFrame()->UpdateCommandStates();
        for (int click = 0; click < 12; ++click)
            ClickTool(32785);
        clock.restart();
        view->grab();
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// Points typed far away grow the sheet, and a sheet may be given an
// absurd size: the sheet stops at its limit, so that its width and height
// stay measurable; it is shown fitted in the draft window and its size is
// listed, at the first and a second run.
TEST_F(DraftGeometryTest, FarPointsAndHugeSheetsKeepTheSheetMeasurable)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {1111, QStringLiteral("P - 1000 -10000000000*10000000000")},
                                 {1111, QStringLiteral("Q - 10000000000*10000000000 1000")},
                                 {1000, QStringLiteral("Л2 10000000000*10000000000 10000000000*10000000000")},
                                 {1111, QStringLiteral("R - 5 5")}, {0, QString()}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Press(Qt::Key_F5, run == 0 ? Qt::NoModifier : Qt::ControlModifier);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        CICDraft& draft = m_doc->m_draft;
        ASSERT_EQ(draft.GetSheetCount(), 2);
        for (int i = 0; i < draft.GetSheetCount(); ++i) {
            SCOPED_TRACE(i);
            CICSheet* sheet = draft.GetSheetAt(i);
            const CICSheetRect& r = sheet->GetRect();
            for (const int32_t side : {r.left, r.top, r.right, r.bottom})
                EXPECT_LE(std::abs(side), (int32_t(1 << 30) - 1));
            EXPECT_GT(r.right, r.left);
            EXPECT_GT(r.bottom, r.top);
            EXPECT_TRUE(sheet->GetInfoText().contains(QStringLiteral("dx=%1").arg(r.right - r.left)));
        }
        EXPECT_EQ(draft.GetSheetAt(0)->GetRect().top, -(int32_t(1 << 30) - 1)) << "grown to the far point";
        EXPECT_EQ(draft.GetSheetAt(1)->GetRect().right, (int32_t(1 << 30) - 1)) << "the absurd size";
        CICDraftView* view = FittedDraftView(m_doc);
        ASSERT_NE(view, nullptr);
        const QPointF corner = view->WorldToClient((int32_t(1 << 30) - 1), (int32_t(1 << 30) - 1));
        EXPECT_TRUE(std::isfinite(corner.x()) && std::isfinite(corner.y()));
        EXPECT_FALSE(view->grab().isNull());
    }
}

// A draft wider than the plotter's roll is cut into strips of its width:
// a circle and a slanting segment drawn into a folder device that splits by
// width come out clipped at every strip's edges, the circle's rim meeting
// the first edge where it crosses it, and the same job again at a second
// output.
TEST_F(DraftGeometryTest, PlottedDraftIsCutIntoStripsOfTheRollsWidth)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("O - 1000 1000")},
                                 {1003, QStringLiteral("k O 500")}, {1111, QStringLiteral("A - 0 1000")},
                                 {1111, QStringLiteral("B - 2000 300")}, {1002, QStringLiteral("s A B")},
                                 {0, QString()}});
    Press(Qt::Key_F5);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    QTemporaryDir out;
    UseFolderDevice(m_params->m_strCfgPath, out.path());
    CICDeviceKit kit;
    kit.Load(m_params->m_strCfgPath);
    ASSERT_EQ(kit.m_devices.size(), 1u);
    kit.m_devices[0]->m_bSplitByWidth = 1;
    kit.m_devices[0]->m_dWidth = 600;
    kit.Save(m_params->m_strCfgPath, nullptr);
    m_app->ShowDraftWindow(m_doc);
    QWidget* button = ToolButtonOf(m_app->MainFrame(), OutputCommands::ID_PLOTTER_OUTPUT);
    ASSERT_NE(button, nullptr);
    QByteArray first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const QString& name : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(name));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        const QStringList written = QDir(out.path()).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1);
        QFile file(QDir(out.path()).filePath(written[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Pen positions: four plotter units to the internal unit.
        double lowest = 1e9, highest = -1e9, farthest = 0;
        const QRegularExpression move(QStringLiteral("PA(-?\\d+),(-?\\d+)"));
        for (auto m = move.globalMatch(QString::fromLatin1(bytes)); m.hasNext();) {
            const QRegularExpressionMatch at = m.next();
            lowest = std::min(lowest, at.captured(2).toDouble());
            highest = std::max(highest, at.captured(2).toDouble());
            farthest = std::max(farthest, at.captured(1).toDouble());
        }
        EXPECT_EQ(lowest, 0);
        EXPECT_EQ(highest, 2400) << "every piece within the strip's width";
        EXPECT_GT(farthest, 3 * 8000) << "four strips laid along the roll";
        EXPECT_TRUE(bytes.contains("PA2800,2400;")) << "the rim cut where it crosses the first edge";
        if (round == 0)
            first = bytes;
        else
            EXPECT_EQ(bytes, first);
    }
}

// The kernel's worked examples as rows: a point moved polar, a segment
// lengthened and projected onto, a bisector, two circles crossing, an arc
// through three points, a straight line across a circle, a smooth line cut
// and lengthened. The same draft comes out of a second run, of two steps
// back and forward again, and of the algorithm saved, closed and opened.
TEST_F(DraftGeometryTest, KernelConstructionsHoldThroughRunsStepsAndReopening)
{
    SetRows(m_doc->m_algorithm,
            {{1000, QStringLiteral("Л 2000 2000")},
             {1111, QStringLiteral("P - 1 1")},          {1023, QStringLiteral("90 10 P")},
             {1111, QStringLiteral("O - 0 0")},          {1111, QStringLiteral("X - 10 0")},
             {1111, QStringLiteral("Y - 0 10")},         {1111, QStringLiteral("W - -10 0")},
             {1002, QStringLiteral("s O X")},            {1012, QStringLiteral("s 10")},
             {1111, QStringLiteral("Q1 - 0 10")},        {1005, QStringLiteral("F1 Q1 s")},
             {1111, QStringLiteral("Q2 - 20 5")},        {1005, QStringLiteral("F2 Q2 s")},
             {1111, QStringLiteral("BX - 100 0")},       {1111, QStringLiteral("BY - 0 100")},
             {1015, QStringLiteral("b BX O BY")},
             {1009, QStringLiteral("C1 O 10 X 10 1")},   {1009, QStringLiteral("C2 O 10 X 10 2")},
             {1111, QStringLiteral("R - 707.10678 707.10678")}, {1111, QStringLiteral("A1 - 1000 0")},
             {1111, QStringLiteral("A2 - 0 1000")},      {1061, QStringLiteral("d A1 R A2")},
             {1111, QStringLiteral("L1 - -2000 0")},     {1111, QStringLiteral("L2 - -1500 0")},
             {1002, QStringLiteral("l L1 L2")},          {1008, QStringLiteral("I1 l d 1")},
             {1111, QStringLiteral("S1 - 0 -1000")},     {1111, QStringLiteral("S2 - 400 -700")},
             {1111, QStringLiteral("S3 - 800 -1000")},   {1111, QStringLiteral("S4 - 1200 -700")},
             {1004, QStringLiteral("sm S1 S2 S3 S4")},   {1007, QStringLiteral("T1 sm S1 300")},
             {1007, QStringLiteral("T2 sm S4 300")},     {1010, QStringLiteral("sm T1 T2")},
             {1012, QStringLiteral("sm 50 E")},
             {0, QString()}});
    Press(Qt::Key_F5);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    CICDraft& draft = m_doc->m_draft;
    auto point = [&draft](const char* name) {
        CICDraftObject* object = draft.FindObject(QString::fromUtf8(name));
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
        return p != nullptr ? QPointF(p->x, p->y) : QPointF(-1e9, -1e9);
    };
    auto near = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 0.01; };
    EXPECT_TRUE(near(point("P"), QPointF(1, 11)));
    EXPECT_TRUE(near(point("F1"), QPointF(0, 0)));
    EXPECT_TRUE(near(point("F2"), QPointF(20, 0))) << "the foot beyond the end is not clamped";
    EXPECT_TRUE(near(point("C1"), QPointF(5, 8.660254))) << point("C1").y();
    EXPECT_TRUE(near(point("C2"), QPointF(5, -8.660254))) << point("C2").y();
    EXPECT_TRUE(near(point("I1"), QPointF(-1000, 0)));
    const auto* s = dynamic_cast<const CICGeomSegment*>(draft.FindObject(QStringLiteral("s"))->GetGeom());
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->GetEndParam(), 20, 1e-9);
    const auto* b = dynamic_cast<const CICGeomSegment*>(draft.FindObject(QStringLiteral("b"))->GetGeom());
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsBounded());
    EXPECT_NEAR(std::atan2(b->y2 - b->y1, b->x2 - b->x1), kGeomPi / 4, 1e-9);
    const auto* d = dynamic_cast<const CICGeomArch*>(draft.FindObject(QStringLiteral("d"))->GetGeom());
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->GetRadius(), 1000, 0.01);
    EXPECT_NEAR(d->GetLength(d->GetStartParam(), d->GetEndParam()), 500 * kGeomPi, 0.1);
    const auto* sm = dynamic_cast<const CICGeomLine*>(draft.FindObject(QStringLiteral("sm"))->GetGeom());
    ASSERT_NE(sm, nullptr);
    CICGeomPoint start;
    sm->GetStartPoint(&start);
    EXPECT_TRUE(near(QPointF(start.x, start.y), point("T1")));
    const QStringList first = DraftPrint(draft);

    ExpectRunAgainGivesTheSame(first);
    Press(Qt::Key_F9);
    Press(Qt::Key_F9);
    EXPECT_EQ(draft.FindObject(QStringLiteral("E")), nullptr);
    // The smooth line is whole again, from S1 to S4.
    const auto* whole = dynamic_cast<const CICGeomLine*>(draft.FindObject(QStringLiteral("sm"))->GetGeom());
    ASSERT_NE(whole, nullptr);
    CICGeomPoint from, to;
    whole->GetStartPoint(&from);
    whole->GetEndPoint(&to);
    EXPECT_TRUE(near(QPointF(from.x, from.y), point("S1")));
    EXPECT_TRUE(near(QPointF(to.x, to.y), point("S4")));
    ExpectStepsForwardGiveTheSame(first);
    ExpectReopenedGivesTheSame(QStringLiteral("kernel.cnstr"), first);
}

// The 3D worked examples as rows: a point along a 3D segment and its
// crossing with a plane, a point projected onto a swept surface giving its
// (u, v), two planes through the origin meeting along the x axis, and the
// lists of 3D points, 3D lines and surfaces, which leave out the plane's
// points and segments. The same scene comes out of a
// second run, of steps back and forward and of the reopened algorithm.
TEST_F(DraftGeometryTest, SceneConstructionsHoldThroughRunsStepsAndReopening)
{
    SetRows(m_doc->m_algorithm,
            {{1000, QStringLiteral("Л 2000 2000")},     {1088, QStringLiteral("С 1000")},
             {1089, QStringLiteral("o 0 0 0")},          {1089, QStringLiteral("a 0 300 400")},
             {1090, QStringLiteral("s o a")},            {1092, QStringLiteral("p s o 250")},
             {1089, QStringLiteral("h 0 0 200")},        {1101, QStringLiteral("пz h 100")},
             {1132, QStringLiteral("i s пz")},
             {1089, QStringLiteral("x 1000 0 0")},       {1090, QStringLiteral("prof o x")},
             {1089, QStringLiteral("z 0 0 500")},        {1090, QStringLiteral("path o z")},
             {1100, QStringLiteral("sw prof path o 4 4")},
             {1089, QStringLiteral("q 300 0 200")},      {1133, QStringLiteral("uv q sw")},
             {1101, QStringLiteral("pxy o 100")},        {1102, QStringLiteral("pxz o 100")},
             {1134, QStringLiteral("lp pxy pxz E1 E2")},
             {1089, QStringLiteral("c1 1000 0 0")},     {1089, QStringLiteral("c2 0 1000 0")},
             {1089, QStringLiteral("c3 -1000 0 0")},    {1089, QStringLiteral("c4 0 -1000 0")},
             {1089, QStringLiteral("top 1000 0 2000")}, {1091, QStringLiteral("ring c2 c3 c4 c1 c2")},
             {1090, QStringLiteral("wall c1 top")},      {1100, QStringLiteral("cyl ring wall c1 24 4")},
             {1103, QStringLiteral("cut o 5000")},       {1134, QStringLiteral("w1 cyl cut W1 W2 1")},
             {1089, QStringLiteral("m 500 300 0")},      {1089, QStringLiteral("n 500 300 500")},
             {1090, QStringLiteral("g1 o a")},           {1090, QStringLiteral("g2 x m")},
             {1090, QStringLiteral("r1 o x")},           {1090, QStringLiteral("r2 a m")},
             {1129, QStringLiteral("many g1 g2 3 r1 2 r2 0")},
             {1111, QStringLiteral("Q1 - 0 0")},         {1111, QStringLiteral("Q2 - 100 0")},
             {1002, QStringLiteral("d2 Q1 Q2")},
             {1099, QStringLiteral("pxy")},              {1111, QStringLiteral("P - 200 100")},
             {0, QString()}});
    Press(Qt::Key_F5);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
    CICDraft& draft = m_doc->m_draft;
    auto point3d = [&draft](const char* name) {
        CICDraftObject* object = draft.FindObject(QString::fromUtf8(name));
        const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint3d*>(object->GetGeom()) : nullptr;
        return p != nullptr ? std::array<double, 3>{p->x, p->y, p->z} : std::array<double, 3>{-1e9, -1e9, -1e9};
    };
    auto near = [](std::array<double, 3> a, std::array<double, 3> b) {
        return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < 0.01;
    };
    EXPECT_TRUE(near(point3d("p"), {0, 150, 200}));
    EXPECT_TRUE(near(point3d("i"), {0, 150, 200}));
    const auto* uv = dynamic_cast<const CICGeomPoint*>(draft.FindObject(QStringLiteral("uv"))->GetGeom());
    ASSERT_NE(uv, nullptr);
    EXPECT_NEAR(uv->x, 300, 0.01);
    EXPECT_NEAR(uv->y, 200, 0.01);
    const std::array<double, 3> e1 = point3d("E1"), e2 = point3d("E2");
    EXPECT_NEAR(std::fabs(e1[0] - e2[0]), 100, 0.01);
    EXPECT_NEAR(e1[0] + e2[0], 0, 0.01);
    EXPECT_NEAR(std::fabs(e1[1]) + std::fabs(e1[2]) + std::fabs(e2[1]) + std::fabs(e2[2]), 0, 0.01);
    // A plane of the cylinder's axis cuts its wall along a line of its height.
    const std::array<double, 3> w1 = point3d("W1"), w2 = point3d("W2");
    EXPECT_NEAR(std::fabs(w1[2] - w2[2]), 2000, 1e-3);
    EXPECT_NEAR(std::fabs(w1[1]), 1000, 1);
    // The point drawn on the active plane lies on it.
    CICDraftObject* onPlane = draft.FindObject(QStringLiteral("P"));
    ASSERT_NE(onPlane, nullptr);
    EXPECT_NE(onPlane->GetSurfaceGeom(), nullptr);
    const QStringList first = DraftPrint(draft);

    const struct { unsigned command; QStringList names; } lists[] = {
        {32940, {"o", "a", "p", "h", "i", "x", "z", "q", "E1", "E2", "c1", "c2", "c3", "c4", "top", "W1", "W2", "m",
                 "n"}},
        {32941, {"s", "prof", "path", "lp", "ring", "wall", "w1", "g1", "g2", "r1", "r2"}},
        {32942, {"пz", "sw", "pxy", "pxz", "cyl", "cut", "many"}},
    };
    for (const auto& list : lists) {
        ASSERT_TRUE(m_app->ExecuteCommand(int(list.command)));
        QStringList names = ShownNames(), expected = list.names;
        CloseShownList();
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected) << list.command;
    }

    ExpectRunAgainGivesTheSame(first);
    Press(Qt::Key_F9);
    Press(Qt::Key_F9);
    EXPECT_EQ(draft.FindObject(QStringLiteral("P")), nullptr);
    ExpectStepsForwardGiveTheSame(first);
    ExpectReopenedGivesTheSame(QStringLiteral("scene.cnstr"), first);
}

// Constructions the kernel refuses are reported with their texts at every
// run, and the run stops on their row: an arc through three points on one
// straight line, a smooth line shorter than the distance of its ends; a
// bend that fits shows its line longer.
TEST_F(DraftGeometryTest, RefusedConstructionsAreReportedAtEveryRun)
{
    const std::vector<std::pair<int, QString>> base = {
        {1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
        {1111, QStringLiteral("B - 500 0")},   {1111, QStringLiteral("C - 1000 0")}};
    const struct { int id; const char* operand; unsigned message; } rows[] = {
        {1061, "d A B C", 5203},
        {1004, "sm(100) A B C", 5204},
    };
    for (const auto& row : rows) {
        std::vector<std::pair<int, QString>> all = base;
        all.push_back({row.id, QString::fromUtf8(row.operand)});
        all.push_back({0, QString()});
        SetRows(m_doc->m_algorithm, all);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            kv::CurrentRecordingService()->Clear();
            Press(Qt::Key_F5, run == 0 ? Qt::NoModifier : Qt::ControlModifier);
            const QString shown = Messages();
            EXPECT_TRUE(shown.startsWith(kv::LoadStr(row.message))) << shown.toStdString();
            EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 4) << shown.toStdString();
        }
    }

    // The line bent by 100 between its ends is longer than it was.
    SetRows(m_doc->m_algorithm, {base[0], base[1], base[2], base[3], {1004, QStringLiteral("sm A B C")},
                                 {1066, QStringLiteral("sm 100 0.5 0.5 A C")}, {0, QString()}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, run == 0 ? Qt::NoModifier : Qt::ControlModifier);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().toStdString();
        const auto* sm = dynamic_cast<const CICGeomLine*>(m_doc->m_draft.FindObject(QStringLiteral("sm"))->GetGeom());
        ASSERT_NE(sm, nullptr);
        EXPECT_GT(sm->GetLength(sm->GetStartParam(), sm->GetEndParam()), 1010);
        double x = 0, y = 0;
        sm->GetPointAt((sm->GetStartParam() + sm->GetEndParam()) / 2, &x, &y);
        EXPECT_GT(std::fabs(y), 50) << x;
    }
}

class ModelGeometryTest : public SampleProgramTest
{
protected:
    // The outlines of the model's pieces, by trio and piece.
    QStringList Outlines() const
    {
        QStringList all;
        const CICModel& model = m_doc->m_model;
        for (int t = 0; t < model.GetTrioCount(); ++t)
            for (int p = 0; p < model.GetTrio(t)->GetDetalCount(); ++p) {
                auto* piece = dynamic_cast<CICDetalModel*>(model.GetTrio(t)->GetDetal(p));
                if (piece == nullptr)
                    continue;
                QString text = piece->GetName() + QLatin1Char(':');
                for (const QPoint& q : piece->RebuildOutline())
                    text += QStringLiteral(" %1,%2").arg(q.x()).arg(q.y());
                all << text;
            }
        return all;
    }
    // The rows put in before the sample's last row, the algorithm run from
    // its start and the individual model built; its outlines.
    QStringList ModelOfTheSampleWith(const std::vector<std::pair<int, QString>>& rows)
    {
        CICAlgorithm& alg = m_doc->m_algorithm;
        const int last = alg.GetNumRecords() - 1;
        for (size_t i = 0; i < rows.size(); ++i) {
            alg.GotoRecord(last + int(i));
            alg.Insert();
            alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(rows[i].first);
            alg.SetOperand(rows[i].second);
            alg.Post();
        }
        alg.SetCurrentLine(0);
        m_app->RunActive();
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
        EXPECT_TRUE(m_app->ExecuteCommand(32865));   // "Индивидуальная модель"
        return Outlines();
    }
    // The individual model built again, and after the algorithm was saved,
    // closed, opened and run, shows the outlines built.
    void ExpectTheSameModelAgainAndReopened(const QStringList& built)
    {
        ASSERT_TRUE(m_app->ExecuteCommand(32865));
        EXPECT_EQ(Outlines(), built);
        const QString path = m_doc->GetPathName();
        ASSERT_TRUE(m_doc->DoSave(path));
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        m_app->RunActive();
        ASSERT_TRUE(m_app->ExecuteCommand(32865));
        EXPECT_EQ(Outlines(), built);
    }
};

// "Показать детали" lists the pieces in the order "Порядок" gave them,
// whatever their names, and follows a new order after the next run;
// "Показать переменные" leaves out the standard variables, "Показать
// точки" and "Показать линии" show only their kind.
TEST_F(ModelGeometryTest, ShownListsFilterTheDraftByKindAndOrderThePieces)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    int order = -1;
    for (int row = 0; row < alg.GetNumRecords(); ++row)
        if (alg.GetOperatorIdAt(row) == 1137)
            order = row;
    ASSERT_GE(order, 0);
    for (const QString& operand : {QStringLiteral("Спинка Перед"), QStringLiteral("Перед Спинка")}) {
        SCOPED_TRACE(operand.toStdString());
        alg.GotoRecord(order);
        alg.Edit();
        alg.SetOperand(operand);
        alg.Post();
        QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
        ASSERT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
        ASSERT_TRUE(m_app->ExecuteCommand(32826));
        EXPECT_EQ(ShownNames(), operand.split(QLatin1Char(' ')));
        CloseShownList();
        ASSERT_TRUE(ShownNames().isEmpty());
    }

    alg.GotoRecord(order);
    alg.Insert();
    alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1167);
    alg.SetOperand(QStringLiteral("вш 12 ширина"));
    alg.Post();
    QTest::keyClick(m_app->MainFrame(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    ASSERT_TRUE(m_app->ExecuteCommand(32827));
    EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("вш")});
    CloseShownList();
    CICDraft& draft = m_doc->m_draft;
    for (const auto& [command, kind] : {std::pair{32824, 0}, std::pair{32825, 1}}) {
        ASSERT_TRUE(m_app->ExecuteCommand(command));
        const QStringList names = ShownNames();
        CloseShownList();
        EXPECT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            CICDraftObject* object = draft.FindObject(name);
            ASSERT_NE(object, nullptr) << name.toStdString();
            const bool point = dynamic_cast<const CICGeomPoint*>(object->GetGeom()) != nullptr;
            const bool line = dynamic_cast<const CICGeomLine*>(object->GetGeom()) != nullptr;
            EXPECT_TRUE(kind == 0 ? point : line) << name.toStdString();
        }
    }
}

// The history log's entries as texts, one an entry.
QStringList HistoryTexts(const CVuredaruzazDoc& doc)
{
    QStringList all;
    for (const auto& e : doc.m_arHistory)
        all << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(e->m_nTime)
                   .arg(e->m_strProgram, e->m_strUser, e->m_strText[0], e->m_strText[1], e->m_strText[2]);
    return all;
}

// The history log written by Ctrl+S reads back from the file as it was in
// memory, Cyrillic texts and times included, without the two texts that
// are never stored; saved a second time after reopening, it keeps them all
// and adds the new save.
TEST_F(ModelGeometryTest, HistoryLogReadsBackFromTheSavedAlgorithm)
{
    const auto texts = &HistoryTexts;
    const QString path = m_doc->GetPathName();
    QStringList before;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_doc->SetModifiedFlag();
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        QApplication::setActiveWindow(m_app->MainFrame());
        QTest::keyClick(m_app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(m_doc->IsModified());
        const QStringList saved = texts(*m_doc);
        ASSERT_GE(saved.size(), 2);
        EXPECT_TRUE(saved.last().contains(QStringLiteral("|Save|"))) << saved.last().toStdString();
        EXPECT_TRUE(saved.last().contains(QStringLiteral("Алгоритм"))) << saved.last().toStdString();
        if (round == 1) {
            EXPECT_EQ(saved.mid(0, before.size()), before);
        }
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        EXPECT_EQ(texts(*m_doc), saved);
        for (const auto& e : m_doc->m_arHistory)
            EXPECT_TRUE(e->m_strExtra[0].isEmpty() && e->m_strExtra[1].isEmpty());
        before = saved;
    }
}

// An algorithm saved under a name of letters outside the Cyrillic code
// page keeps that name in its history log: the new name of "Сохранить
// как" read back after reopening, then the title of a Ctrl+S read back.
TEST_F(ModelGeometryTest, HistoryLogKeepsANameOutsideTheCodePage)
{
    const QString name = QStringLiteral("Ωμέγα 漢字 ł");
    const QString path = QFileInfo(m_doc->GetPathName()).dir().filePath(name + QStringLiteral(".cnstr"));
    ASSERT_TRUE(m_doc->SaveAs(path));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        ASSERT_GE(m_doc->m_arHistory.size(), 2u);
        const CICBlack& saved = *m_doc->m_arHistory.back();
        if (round == 0) {
            EXPECT_EQ(saved.m_strText[1], QStringLiteral("SaveAs"));
            EXPECT_EQ(saved.m_strText[2], name + QStringLiteral(".cnstr"));
        } else {
            EXPECT_EQ(saved.m_strText[1], QStringLiteral("Save"));
            EXPECT_EQ(saved.m_strText[0], QStringLiteral("Алгоритм \"%1\"").arg(name));
        }
        m_doc->SetModifiedFlag();
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        QApplication::setActiveWindow(m_app->MainFrame());
        QTest::keyClick(m_app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(m_doc->IsModified());
    }
}

// Saved in an old layout, whose history log is stored in 8-bit text, an
// algorithm of a Cyrillic name reads its log back unchanged, saved and
// reopened twice.
TEST_F(ModelGeometryTest, HistoryLogOfAnOldLayoutKeepsCyrillicTexts)
{
    const auto texts = &HistoryTexts;
    const QString path = QFileInfo(m_doc->GetPathName()).dir().filePath(QStringLiteral("Старая юбка.cnstr"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(m_app->SaveActiveAs(path, kv::FileVersionOfFilter(7)));
        const QStringList saved = texts(*m_doc);
        ASSERT_GE(saved.size(), 2);
        EXPECT_TRUE(saved.last().contains(QStringLiteral("Старая юбка"))) << saved.last().toStdString();
        m_app->MainFrame()->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(m_app->Documents().isEmpty());
        m_doc = m_app->OpenDocument(path);
        ASSERT_NE(m_doc, nullptr);
        const QStringList read = texts(*m_doc);
        ASSERT_GE(read.size(), saved.size());
        EXPECT_EQ(read.mid(0, saved.size()), saved);
    }
}

// Ctrl+F in the operator list finds an operand whatever the letter case of
// the Cyrillic typed, unless "С учетом регистра" asks for the case; the
// next search goes on from the row found.
TEST_F(ModelGeometryTest, FindInTheOperatorListIgnoresTheCaseOfCyrillicLetters)
{
    CChildFrame* frame = m_app->ShowFrame(m_doc, CChildFrame::OperatorList);
    ASSERT_NE(frame, nullptr);
    CICDbGrid* grid = frame->OperatorView()->GetGrid();
    CICAlgorithm& alg = m_doc->m_algorithm;
    std::vector<int> rows;
    for (int row = 0; row < alg.GetNumRecords(); ++row)
        if (alg.GetOperandAt(row).contains(QStringLiteral("Сп1")))
            rows.push_back(row);
    ASSERT_GE(rows.size(), 2u);
    alg.GotoRecord(0);
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    CICTextGridFindDlg* find = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<CICTextGridFindDlg*>(w); dialog != nullptr && dialog->isVisible())
            find = dialog;
    ASSERT_NE(find, nullptr);
    find->FindEdit()->setFocus();
    Type(find->FindEdit(), QStringLiteral("сП1"));
    for (int row : {rows[0], rows[1]}) {
        QTest::keyClick(find->FindEdit(), Qt::Key_Return);
        EXPECT_EQ(alg.GetCurRecord(), row);
    }
    QTest::mouseClick(find->MatchCaseBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, find->MatchCaseBox()->height() / 2));
    ASSERT_TRUE(find->MatchCaseBox()->isChecked());
    alg.GotoRecord(0);
    kv::CurrentRecordingService()->Clear();
    QTest::keyClick(find->FindEdit(), Qt::Key_Return);
    EXPECT_EQ(alg.GetCurRecord(), 0);
    EXPECT_FALSE(Shown().isEmpty());
    find->reject();
}

// A piece with an arc for a side in the individual model: built again, and
// built after the algorithm was saved, closed and opened, the model shows
// the same outlines, the arc included.
TEST_F(ModelGeometryTest, ArcSidedPieceOfTheModelKeepsItsOutlineWhenReopened)
{
    const std::vector<std::pair<int, QString>> rows = {
        {1111, QStringLiteral("ДА - 0 -60")},     {1111, QStringLiteral("ДБ - 40 -60")},
        {1111, QStringLiteral("ДМ - 20 -40")},    {1002, QStringLiteral("дн ДА ДБ")},
        {1061, QStringLiteral("дд ДБ ДМ ДА")},    {1026, QStringLiteral("Дуга ДА дн ДБ дд")}};
    const QStringList built = ModelOfTheSampleWith(rows);
    ASSERT_TRUE(built.filter(QRegularExpression(QStringLiteral("^Дуга:"))).size() == 1) << built.join('\n').toStdString();
    const QString arc = built.filter(QRegularExpression(QStringLiteral("^Дуга:"))).first();
    EXPECT_GT(arc.count(QLatin1Char(',')), 8) << arc.toStdString();
    ExpectTheSameModelAgainAndReopened(built);
}

// A side that runs part of an arc against the arc's own direction, cut at
// two inner points of it, and a side shorter than half the sampling step:
// the model's outline follows the arc's used part and keeps the short one's
// ends, built again and after reopening.
TEST_F(ModelGeometryTest, PiecesOnInnerPartsOfAnArcKeepTheirOutlines)
{
    const std::vector<std::pair<int, QString>> rows = {
        {1111, QStringLiteral("КА - 100 0")},       {1111, QStringLiteral("КМ - 70.7107 70.7107")},
        {1111, QStringLiteral("КБ - 0 100")},       {1061, QStringLiteral("кд КА КМ КБ")},
        {1111, QStringLiteral("К20 - 93.9693 34.2020")}, {1111, QStringLiteral("К70 - 34.2020 93.9693")},
        {1111, QStringLiteral("К30 - 86.6025 50")}, {1111, QStringLiteral("КО - 0 0")},
        {1002, QStringLiteral("к1 К20 КО")},        {1002, QStringLiteral("к2 КО К70")},
        {1002, QStringLiteral("к3 К30 КО")},
        {1026, QStringLiteral("Обратная К70 кд К20 к1 КО к2")},
        {1026, QStringLiteral("Короткая К20 кд К30 к3 КО к1")}};
    const QStringList built = ModelOfTheSampleWith(rows);
    const QStringList reversed = built.filter(QRegularExpression(QStringLiteral("^Обратная:")));
    const QStringList shortOne = built.filter(QRegularExpression(QStringLiteral("^Короткая:")));
    ASSERT_EQ(reversed.size(), 1) << built.join('\n').toStdString();
    ASSERT_EQ(shortOne.size(), 1) << built.join('\n').toStdString();
    // Both pieces are sectors of radius 100 mm (model units of 0.01 mm): no
    // two outline points further apart than the radius.
    for (const QString& outline : {reversed.first(), shortOne.first()}) {
        std::vector<QPoint> points;
        for (const QString& pair : outline.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            points.emplace_back(pair.section(QLatin1Char(','), 0, 0).toInt(), pair.section(QLatin1Char(','), 1).toInt());
        double widest = 0;
        for (const QPoint& p : points)
            for (const QPoint& q : points)
                widest = std::max(widest, std::hypot(double(p.x() - q.x()), double(p.y() - q.y())));
        EXPECT_NEAR(widest, 10000, 100) << outline.toStdString();
        EXPECT_GE(points.size(), 3u) << outline.toStdString();
    }
    ExpectTheSameModelAgainAndReopened(built);
}

} // namespace
