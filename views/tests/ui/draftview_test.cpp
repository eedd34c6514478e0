#include "viewstestdoc.h"

#include "geometry/drawparamparts.h"
#include "geometry/drawparams.h"
#include "geometry/planarmath.h"
#include "views/dib.h"
#include "output/flow.h"
#include "platform/exceptions.h"
#include "platform/strings.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"
#include "views/ui/viewaction.h"
#include "views/ui/viewsettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QPrinter>
#include <QTabletEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvtest::RecordedMessages;
using kvtest::TestDocument;

namespace {

// A view of a 2000 x 1000 client area over a draft with one plane sheet.
class DraftViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = CICViewSettings::Current();
        doc.AddSheet(QStringLiteral("Лист1"));
        doc.AddPoint(QStringLiteral("P0"), 0, 0);
        doc.AddPoint(QStringLiteral("P1"), 3000, 1500);
        doc.AddSegment(QStringLiteral("L1"), 0, 0, 3000, 0);
        doc.AddSegment(QStringLiteral("L2"), 3000, 0, 3000, 1500);
        doc.AddPoint(QStringLiteral("A"), 1000, 700);
        view = std::make_unique<CICDraftView>(&doc);
        view->resize(2000, 1000);
        view->show();
        view->SelectSheet(0);
    }
    void TearDown() override
    {
        view.reset();
        CICViewSettings::Current() = saved;
    }

    double PixelWorld() const { return view->ClientLogicalSize().width() / view->width() / view->GetScale(); }

    CICViewSettings saved;
    TestDocument doc;
    std::unique_ptr<CICDraftView> view;
};

TEST_F(DraftViewTest, NewSheetIsFittedAndZoomKeepsTheCentre)
{
    const CICSheetRect r = doc.draft.GetSheetAt(0)->GetRect();
    const QSizeF client = view->ClientLogicalSize();
    const double w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_DOUBLE_EQ(view->GetScale(), std::min(client.width() / (w + 1), client.height() / (h + 1)));
    EXPECT_EQ(view->GetPendingFit(), 3);
    // Resizing keeps the drawing fitted until the user zooms.
    view->resize(1000, 1000);
    EXPECT_DOUBLE_EQ(view->GetScale(), std::min(view->ClientLogicalSize().width() / (w + 1),
                                                 view->ClientLogicalSize().height() / (h + 1)));
    view->resize(2000, 1000);

    // Once the drawing is larger than the window, zooming keeps the point
    // under the centre of the window (less its scroll bars).
    view->ZoomIn(2.0);
    for (double factor : {0.0, 3.0, 2.0}) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const QPointF centre(view->ClientWidth() / 2.0, view->ClientHeight() / 2.0);
        view->ClientToWorld(centre, x0, y0);
        const double scale = view->GetScale();
        view->ZoomIn(factor);
        EXPECT_DOUBLE_EQ(view->GetScale(), scale * (factor == 0.0 ? 1.1 : factor));
        view->ClientToWorld(centre, x1, y1);
        EXPECT_NEAR(x1, x0, 2 * PixelWorld()) << factor;
        EXPECT_NEAR(y1, y0, 2 * PixelWorld()) << factor;
    }
    EXPECT_EQ(view->GetPendingFit(), 0);
}

TEST_F(DraftViewTest, ZoomToRect)
{
    RecordedMessages messages;
    const double scale = view->GetScale();
    // A side of zero length: refused with 2051, nothing changes.
    view->ZoomToRect(QPoint(100, -100), QPoint(100, -300), true);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("Слишком сильное увеличение."));
    EXPECT_DOUBLE_EQ(view->GetScale(), scale);
    // Beyond the maximum scale: refused too.
    CICViewSettings::Current().maxZoom = scale * 3;
    view->ZoomToRect(QPoint(0, 0), QPoint(10, -10), true);
    EXPECT_EQ(messages->shown.size(), 2);
    EXPECT_DOUBLE_EQ(view->GetScale(), scale);
    // A frame of half the client height doubles the scale; its top-left
    // corner becomes the scroll origin.
    const QSizeF client = view->ClientLogicalSize();
    const int bx = int(client.width() / 2), by = int(client.height() / 2);
    view->ZoomToRect(QPoint(0, 0), QPoint(bx, -by), true);
    const double ratio = std::min(client.height() / by, client.width() / bx);
    EXPECT_NEAR(view->GetScale(), scale * ratio, 1e-9);
    EXPECT_EQ(messages->shown.size(), 2);
}

// Ctrl with the wheel zooms past the maximum scale, which only the zoom
// frame checks; the wheel alone does not zoom.
TEST_F(DraftViewTest, CtrlWheelZoomsPastTheMaximum)
{
    RecordedMessages messages;
    const double scale = view->GetScale();
    CICViewSettings::Current().maxZoom = scale * 1.01;
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    const auto wheel = [&](Qt::KeyboardModifiers keys) {
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
    };
    wheel(Qt::NoModifier);
    EXPECT_DOUBLE_EQ(view->GetScale(), scale);
    wheel(Qt::ControlModifier);
    const double once = view->GetScale();
    EXPECT_GT(once, scale * 1.01);
    wheel(Qt::ControlModifier);
    EXPECT_GT(view->GetScale(), once);
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_F(DraftViewTest, CopyAllMonochromeGivesOneBitImageAndRefits)
{
    CICDrawParams mono;
    mono.m_bMonochrome = 1;
    mono.m_crCommon = 0;
    mono.m_crBackground = 0xFFFFFF;
    CICViewSettings::Current().drawParams[6] = &mono;
    view->ZoomIn(2.0);
    ASSERT_EQ(view->GetPendingFit(), 0);
    view->CopyAll();
    EXPECT_EQ(view->GetLastCopy().depth(), 1);
    EXPECT_EQ(QApplication::clipboard()->image().depth(), 1);
    EXPECT_EQ(view->GetPendingFit(), 3);
    const CICSheetRect r = doc.draft.GetSheetAt(0)->GetRect();
    const QSizeF client = view->ClientLogicalSize();
    EXPECT_DOUBLE_EQ(view->GetScale(), std::min(client.width() / (r.right - r.left + 1),
                                                client.height() / (r.bottom - r.top + 1)));
    // A colour copy set gives a full-colour image.
    mono.m_bMonochrome = 0;
    view->CopyAll();
    EXPECT_GT(view->GetLastCopy().depth(), 1);
}

TEST_F(DraftViewTest, DoubleBufferingPaintsTheSamePixels)
{
    view->ZoomIn(1.5);
    CICViewSettings::Current().doubleBuffer = 0;
    const QImage direct = view->grab().toImage();
    CICViewSettings::Current().doubleBuffer = 1;
    const QImage buffered = view->grab().toImage();
    EXPECT_FALSE(kvtest::DrawnExtent(direct, 0xFFFFFF).isNull());
    EXPECT_EQ(direct, buffered);
}

TEST_F(DraftViewTest, ExportToFlowNeedsThirteenKindsAndNamesTheJob)
{
    CICFlow flow;
    QString name;
    CICDrawParams twelve;
    twelve.m_kinds.resize(12);
    EXPECT_THROW(view->ExportToFlow(&flow, &twelve, name), CInvalidArgException);
    CICDrawParams full;
    full.SetKindDrawn(12, true);
    view->ExportToFlow(&flow, &full, name);
    EXPECT_EQ(name, QStringLiteral("Лист1"));
    EXPECT_GT(flow.GetCount(), 0);
    EXPECT_TRUE(full.IsKindDrawn(12));   // restored after the export
}

// Screenshot: a small draft drawn offscreen covers what its bounds say.
TEST_F(DraftViewTest, ScreenshotCoversTheDraftBounds)
{
    CICViewSettings::Current().doubleBuffer = 0;
    const QImage image = view->grab().toImage();
    const QRect drawn = kvtest::DrawnExtent(image, 0xFFFFFF);
    ASSERT_FALSE(drawn.isNull());
    // The draft's bounds on the sheet: (0, 0)..(3000, 1500), which the
    // sheet's frame and the segments reach.
    const QPointF topLeft = view->WorldToClient(0, 1500);
    const QPointF bottomRight = view->WorldToClient(3000, 0);
    EXPECT_NEAR(drawn.left(), topLeft.x(), 2.0);
    EXPECT_NEAR(drawn.top(), topLeft.y(), 2.0);
    EXPECT_NEAR(drawn.right(), bottomRight.x(), 2.0);
    EXPECT_NEAR(drawn.bottom(), bottomRight.y(), 2.0);
}

TEST_F(DraftViewTest, CrossCursorAndHint)
{
    // The cursor: a cross over the drawing when the settings ask for it.
    CICViewSettings::Current().crossCursor = 1;
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    CICViewSettings::Current().crossCursor = 0;
    QApplication::sendEvent(view.get(), &move);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);

    CICViewSettings::Current().doubleBuffer = 0;
    const QImage before = view->grab().toImage();
    view->ShowHint(QStringLiteral("Укажите точку"));
    const QImage shown = view->grab().toImage();
    QRect changed;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != before.pixel(x, y))
                changed = changed.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(changed.isNull());
    EXPECT_LE(changed.left(), 10);
    EXPECT_LE(changed.top(), 10);
    EXPECT_LT(changed.bottom(), 40);
    view->ShowHint(QString());
    EXPECT_EQ(view->grab().toImage(), before);
}

TEST_F(DraftViewTest, ObjectsOutsideTheViewAreNotDrawn)
{
    (void)view->grab();
    const int all = view->GetDrawnCount();
    EXPECT_GE(all, 3);
    // Zoomed into the bottom-left corner only L1 (and the sheet) remain.
    view->ZoomIn(20.0);
    view->ScrollToDevicePosition(QPoint(0, 1 << 30));
    (void)view->grab();
    EXPECT_LT(view->GetDrawnCount(), all);
    // Nothing is painted while the interpreter runs.
    doc.running = 1;
    (void)view->grab();
    EXPECT_EQ(view->GetDrawnCount(), 0);
}

TEST_F(DraftViewTest, ObjectMessages)
{
    const int a = doc.RowOf(QStringLiteral("A"));
    // A temporary object without a master.
    EXPECT_EQ(view->OnMessage(WM_VIEW_DRAW_OBJECT, 0, -1), -1);
    EXPECT_EQ(view->OnMessage(WM_VIEW_ERASE_OBJECT, 0, -1), -1);
    EXPECT_EQ(view->OnMessage(WM_VIEW_HIGHLIGHT_OBJECT, 0, -1), -1);
    EXPECT_EQ(view->OnMessage(WM_VIEW_SHOW_MASTER_OBJECTS, 0, 0), -1);
    // While a run goes on the messages are ignored.
    doc.running = 1;
    EXPECT_EQ(view->OnMessage(WM_VIEW_DRAW_OBJECT, 1, -1), 0);
    doc.running = 0;
    EXPECT_EQ(view->OnMessage(WM_VIEW_HIGHLIGHT_OBJECT, 0, a), 0);

    // wParam 1 follows the object's sheet.
    doc.AddSheet(QStringLiteral("Лист2"));
    doc.AddPoint(QStringLiteral("B"), 10, 10);
    EXPECT_EQ(view->OnMessage(WM_VIEW_DRAW_OBJECT, 1, doc.RowOf(QStringLiteral("B"))), 0);
    ASSERT_EQ(doc.tabsShown.size(), 1u);
    EXPECT_EQ(doc.tabsShown[0], 1);
    // Erasing goes back to the draft's current sheet first.
    EXPECT_EQ(view->OnMessage(WM_VIEW_ERASE_OBJECT, 0, a), 0);
    EXPECT_EQ(doc.tabsShown, (std::vector<int>{1, 1}));
    // A scene is repainted whole: no tab follows an object.
    doc.AddSheet(QStringLiteral("Сцена"), 1);
    view->SelectSheet(2);
    EXPECT_EQ(view->OnMessage(WM_VIEW_DRAW_OBJECT, 1, doc.RowOf(QStringLiteral("B"))), 0);
    EXPECT_EQ(doc.tabsShown.size(), 2u);
    // Without a shown sheet every message is ignored.
    view->SelectSheet(-1);
    EXPECT_EQ(view->OnMessage(WM_VIEW_DRAW_OBJECT, 1, -1), 0);
}

TEST_F(DraftViewTest, CommandsAndStatusText)
{
    EXPECT_TRUE(view->IsCommandEnabled(ID_ZOOM_IN));
    // Disabled once scale times the step reaches the maximum.
    CICViewSettings::Current().maxZoom = view->GetScale() * 1.1;
    EXPECT_FALSE(view->IsCommandEnabled(ID_ZOOM_IN));
    EXPECT_TRUE(view->IsCommandEnabled(ID_ZOOM_OUT));
    for (unsigned id : {ID_EXPORT_BMP, ID_PLOTTER_OUTPUT, ID_EXPORT_HPGL, ID_VIEW_DYNAMIC})
        EXPECT_FALSE(view->IsCommandEnabled(id)) << id;
    view->SelectSheet(-1);
    for (unsigned id : {ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_FIT, ID_ZOOM_1TO1, ID_ZOOM_FRAME})
        EXPECT_FALSE(view->IsCommandEnabled(id)) << id;

    view->SelectSheet(0);
    view->ZoomTo(1.0);
    double x = 0, y = 0;
    view->ClientToWorld(QPointF(10, 20), x, y);
    const QString expected = QStringLiteral(" МАСШТАБ 1.000000.") +
                             kv::Format(QStringLiteral("   x = %.2lf мм   y = %.2lf мм  "), {x / 10, y / 10});
    EXPECT_EQ(view->GetStatusText(QPoint(10, 20)), expected);

    // A sheet smaller than 10 units is fitted at scale 1.
    CICSheetRect tiny{0, 0, 5, 5};
    doc.draft.GetSheetAt(0)->SetRect(tiny);
    view->Fit();
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
}

TEST_F(DraftViewTest, Picking)
{
    doc.AddPoint(QStringLiteral("A2"), 1000, 700);   // on top of A
    doc.master = 1;
    const QPointF at = view->WorldToClient(1000, 700);
    // Coincident points: the user chooses; Cancel picks nothing.
    doc.choice.clear();
    EXPECT_TRUE(view->OnPick(at.toPoint(), 0x41, QStringLiteral("L"), 1).isEmpty());
    EXPECT_EQ(doc.offered, (QStringList{QStringLiteral("A"), QStringLiteral("A2")}));
    EXPECT_TRUE(doc.picks.isEmpty());
    doc.choice = QStringLiteral("A2");
    EXPECT_EQ(view->OnPick(at.toPoint(), 0x41, QStringLiteral("L"), 1), QStringLiteral("A2"));

    // A line in pick mode 19 gives its parameter at the click.
    doc.pickMode = 19;
    const QPointF onLine = view->WorldToClient(1500, 0);
    const QString text = view->OnPick(onLine.toPoint(), 0x90, QStringLiteral("R"), 2);
    ASSERT_TRUE(text.startsWith(QStringLiteral("P(L1;"))) << text.toStdString();
    bool ok = false;
    const double t = text.mid(5, text.size() - 6).toDouble(&ok);
    ASSERT_TRUE(ok);
    double px = 0, py = 0;
    view->ClientToWorld(onLine.toPoint(), px, py);
    EXPECT_NEAR(t, px, 1e-6);

    // Position modes give the world position without a hit test.
    doc.pickMode = 15;
    const QString pos = view->OnPick(QPoint(5, 5), 0x41, QStringLiteral("L"), 1);
    view->ClientToWorld(QPointF(5, 5), px, py);
    EXPECT_EQ(pos, kv::Format(QStringLiteral("L(%lf;%lf)"), {px, py}));
    EXPECT_DOUBLE_EQ(doc.mouseX, px);
    // Far from everything nothing is picked; without a sheet nothing at all.
    doc.pickMode = 2;
    EXPECT_TRUE(view->OnPick(view->WorldToClient(2000, 1000).toPoint(), 0x41, QStringLiteral("L"), 1).isEmpty());
    view->SelectSheet(-1);
    EXPECT_TRUE(view->OnPick(at.toPoint(), 0x41, QStringLiteral("L"), 1).isEmpty());
}

TEST_F(DraftViewTest, CoincidentObjectsAreOnlyThoseThePickMayTakeOnTheObjectItself)
{
    // A corner: C with the two sides ending there, and a short line X
    // whose extension (not X itself) runs through C.
    doc.AddPoint(QStringLiteral("C"), 2000, 1200);
    doc.AddSegment(QStringLiteral("E1"), 2000, 1200, 2500, 1200);
    doc.AddSegment(QStringLiteral("E2"), 2000, 1200, 2000, 400);
    doc.AddSegment(QStringLiteral("X"), 2800, 1200, 2900, 1200);
    doc.master = 1;
    const QPoint corner = view->WorldToClient(2000, 1200).toPoint();
    CICViewSettings& s = CICViewSettings::Current();
    struct Case
    {
        int pickMode, mask, both;
        const char* letter;
        QString picked;
        QStringList offered;
    };
    const Case cases[] = {
        // A point is asked for: the corner point alone, no chooser.
        {8, 0x41, 0, "L", QStringLiteral("C"), {}},
        {2, 0x41, 0, "L", QStringLiteral("C"), {}},
        {2, 0x41, 1, "L", QStringLiteral("C"), {}},
        // A line: the two sides; X is not offered.
        {9, 0x90, 0, "R", QString(), {QStringLiteral("E1"), QStringLiteral("E2")}},
    };
    for (const Case& c : cases) {
        s.leftPicksPointsAndLines = c.both;
        doc.pickMode = c.pickMode;
        doc.offered.clear();
        doc.choice.clear();
        const QString picked = view->OnPick(corner, c.mask, QString::fromLatin1(c.letter), c.letter[0] == 'L' ? 1 : 2);
        EXPECT_EQ(picked, c.picked) << c.pickMode << " " << c.both;
        QStringList offered = doc.offered;   // the nearest first; equally near sides either way
        offered.sort();
        EXPECT_EQ(offered, c.offered) << c.pickMode << " " << c.both;
    }

    // A click beside X's extension, far from X itself, picks nothing.
    s.leftPicksPointsAndLines = 0;
    doc.pickMode = 9;
    doc.offered.clear();
    EXPECT_TRUE(view->OnPick(view->WorldToClient(2650, 1200).toPoint(), 0x90, QStringLiteral("R"), 2).isEmpty());
}

TEST_F(DraftViewTest, IdentificationAndInsertionWithoutAMaster)
{
    const QPoint at = view->WorldToClient(1000, 700).toPoint();
    // Neither mode: a pick does nothing.
    EXPECT_TRUE(view->OnPick(at, 0x41, QStringLiteral("M"), 3).isEmpty());
    doc.identification = 1;
    doc.copyIdentification = 1;
    EXPECT_EQ(view->OnPick(at, 0x41, QStringLiteral("L"), 1), QStringLiteral("A"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A"));
    EXPECT_EQ(view->GetIdentifiedName(), QStringLiteral("A"));
    double ax = 0, ay = 0, angle = 0;
    EXPECT_FALSE(view->GetIdentifiedDirection(ax, ay, angle));   // a point has none
    // A line shows its direction where it was picked: L2 runs upwards.
    const QImage before = view->grab().toImage();
    EXPECT_EQ(view->OnPick(view->WorldToClient(3000, 600).toPoint(), 0x90, QStringLiteral("R"), 2), QStringLiteral("L2"));
    ASSERT_TRUE(view->GetIdentifiedDirection(ax, ay, angle));
    EXPECT_NEAR(ax, 3000, 1e-9);
    EXPECT_NEAR(ay, 600, 2 * PixelWorld());
    EXPECT_NEAR(angle, kGeomPi / 2, 1e-9);
    EXPECT_NE(view->grab().toImage(), before);
    view->OnCommand(32803);
    EXPECT_TRUE(view->GetIdentifiedName().isEmpty());
    EXPECT_FALSE(view->GetIdentifiedDirection(ax, ay, angle));
    doc.identification = 0;
    doc.insertion = 1;
    view->OnPick(at, 0x41, QStringLiteral("L"), 1);
    view->OnPick(view->WorldToClient(1500, 0).toPoint(), 0x90, QStringLiteral("R"), 2);
    EXPECT_EQ(doc.operand, QStringLiteral(" A L1"));
}

// Mouse releases in the view pick in the identification and insertion
// modes as well as for a master; Shift shows the row that built the object,
// Shift+Ctrl runs the algorithm to it; Ctrl on a line in insertion mode
// starts the two-points-on-line master.
TEST_F(DraftViewTest, ClicksWithoutAMasterPickInTheModes)
{
    const QPointF a = view->WorldToClient(1000, 700);
    const auto click = [&](QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), button, button, keys);
        QApplication::sendEvent(view.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), button, Qt::NoButton, keys);
        QApplication::sendEvent(view.get(), &release);
    };
    click(a, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(view->GetIdentifiedName().isEmpty());   // no mode, no master
    doc.identification = 1;
    click(a, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->GetIdentifiedName(), QStringLiteral("A"));
    EXPECT_TRUE(doc.algorithmRows.empty());
    const int nop = doc.draft.GetNopAt(doc.RowOf(QStringLiteral("A")));
    click(a, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(doc.algorithmRows, std::vector<int>{nop});
    EXPECT_TRUE(doc.calls.isEmpty());
    click(a, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(doc.calls, QStringList{QStringLiteral("run %1").arg(nop)});

    doc.identification = 0;
    doc.insertion = 1;
    doc.calls.clear();
    click(view->WorldToClient(1500, 0), Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(doc.operand, QStringLiteral(" L1"));
    click(view->WorldToClient(1500, 0), Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(doc.calls, QStringList{QStringLiteral("two points L1")});
    EXPECT_EQ(doc.operand, QStringLiteral(" L1"));
    // In front of a grading sheet view the pick shows the grading draft's
    // objects of that step instead.
    CICDraft grading;
    grading.CreateFields();
    grading.AppendStandardVariables();
    doc.gradingView = &grading;
    const int invalidated = doc.invalidated;
    click(a, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(doc.invalidated, invalidated + 1);
    EXPECT_EQ(doc.operand, QStringLiteral(" L1"));
}

// What a pick hands a master: how the click is read while the master waits,
// and the measuring masters the auto-start opens on points and lines.
TEST_F(DraftViewTest, PicksForAMasterReadTheClickAndStartMeasuringMasters)
{
    CICViewSettings& s = CICViewSettings::Current();
    doc.master = 1;
    doc.draft.SetNearDistance(1.0);
    const QPoint a = view->WorldToClient(1000, 700).toPoint();
    const QPoint onL1 = view->WorldToClient(1500, 0).toPoint();
    struct Case
    {
        const char* what;
        int autoStart, mode, op, calculator;
        QPoint at;
        int mask;
        const char* letter;
        int button;
        const char* delivered;   // null: nothing
        QStringList calls;
    };
    const Case cases[] = {
        {"distance for a measured operand", 1, 3, 1011, 0, a, 0x41, "L", 1, nullptr, {"distance A"}},
        {"distance for the calculator", 1, 3, 0, 1, a, 0x41, "L", 1, nullptr, {"distance A"}},
        {"point to the command line", 1, 3, 1002, 0, a, 0x41, "L", 1, "A", {}},
        {"curve for a measured operand", 1, 3, 1167, 0, onL1, 0x90, "R", 2, nullptr, {"curve L1"}},
        {"distance in mode 5", 1, 5, 0, 0, a, 0x41, "L", 1, nullptr, {"distance A"}},
        {"curve in mode 5", 1, 5, 0, 0, onL1, 0x90, "R", 2, nullptr, {"curve L1"}},
        {"no auto-start", 0, 5, 0, 0, a, 0x41, "L", 1, "A", {}},
        {"direction operator takes the point", 1, 4, 1004, 0, a, 0x41, "L", 1, nullptr,
         {"accept ", "accept A", "last A"}},
        {"angle by three points", 1, 4, 0, 0, a, 0x41, "L", 1, nullptr, {"angle A"}},
        {"direction of a line", 1, 4, 0, 0, onL1, 0x90, "R", 2, nullptr, {"direction L1"}},
        {"last point for direction", 1, 14, 1079, 0, a, 0x41, "L", 1, "A", {"last A"}},
        {"Ctrl flag of the seam", 0, 8, 1063, 0, a, 0x90, "R", 2, "A", {"ctrl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.autoStartMeasure = c.autoStart;
        doc.pickMode = c.mode;
        doc.masterOperator = c.op;
        doc.calculator = c.calculator;
        doc.lastPicked = nullptr;
        doc.calls.clear();
        doc.picks.clear();
        view->OnPick(c.at, c.mask, QString::fromUtf8(c.letter), c.button);
        EXPECT_EQ(doc.picks, c.delivered ? QStringList{QString::fromUtf8(c.delivered)} : QStringList());
        EXPECT_EQ(doc.calls, c.calls);
    }
    // The direction master gets the point picked before when it lies on
    // the line; the setting to ask for the point keeps it from the master.
    s.autoStartMeasure = 1;
    doc.pickMode = 4;
    doc.masterOperator = 0;
    doc.lastPicked = doc.draft.FindObject(QStringLiteral("P0"));
    doc.calls.clear();
    view->OnPick(onL1, 0x90, QStringLiteral("R"), 2);
    EXPECT_EQ(doc.calls, QStringList{QStringLiteral("direction L1 P0")});
    s.askPointForDirection = 1;
    doc.masterOperator = 1004;
    doc.calls.clear();
    view->OnPick(a, 0x41, QStringLiteral("L"), 1);
    EXPECT_EQ(doc.calls, (QStringList{QStringLiteral("accept "), QStringLiteral("accept A")}));

    // Reading the click by what the master waits for: a left click on a
    // line while it waits for lines, a right click on a point while it
    // waits for points.
    s.autoStartMeasure = 0;
    s.clickByMasterWait = 1;
    doc.masterOperator = 0;
    doc.picks.clear();
    doc.pickMode = 9;
    view->OnPick(onL1, 0x41, QStringLiteral("L"), 1);
    doc.pickMode = 12;
    view->OnPick(a, 0x90, QStringLiteral("R"), 2);
    EXPECT_EQ(doc.picks, (QStringList{QStringLiteral("L1"), QStringLiteral("A")}));

    // Points and lines with the left button: a line counts when no point
    // is nearer than half as far; only points in mode 8.
    s.clickByMasterWait = 0;
    // The program's settings object holds the option, which the draft's
    // search reads; the view settings hold a copy.
    CICParamsVuredaruzaz params;
    kv::opt::SetBit(params.m_dwOptions2, kv::opt::LEFT_BUTTON_POINTS_AND_LINES, 1);
    s.leftPicksPointsAndLines = 1;
    doc.picks.clear();
    doc.pickMode = 2;
    view->OnPick(onL1, 0x41, QStringLiteral("L"), 1);
    doc.pickMode = 8;
    EXPECT_TRUE(view->OnPick(onL1, 0x41, QStringLiteral("L"), 1).isEmpty());
    doc.pickMode = 2;
    EXPECT_TRUE(view->OnPick(onL1, 0x10, QStringLiteral("R"), 2).isEmpty());   // the line bit alone
    EXPECT_EQ(doc.picks, QStringList{QStringLiteral("L1")});
}

// A draft view that prints into a PDF file and answers its context menu.
class PrintingDraftView : public CICDraftView
{
public:
    using CICDraftView::CICDraftView;
    QString pdf;
    QList<bool> directs;
    QStringList menuTexts;
    QList<bool> menuChecked;
    int menuChoice = -1;

protected:
    QPrinter* MakePrinter(bool direct) override
    {
        directs << direct;
        printer = kvtest::PdfPrinter(pdf);
        return printer.get();
    }
    std::unique_ptr<QPrinter> printer;
    void ShowContextMenu(QMenu& menu, QPoint) override
    {
        for (QAction* action : menu.actions()) {
            menuTexts << action->text();
            menuChecked << action->isChecked();
        }
        if (menuChoice >= 0)
            menu.actions().at(menuChoice)->trigger();
    }
};

// A draft view of the running Bezier correction, and a mouse event to it.
void ShowBezierCorrection(PrintingDraftView& view, kvtest::TestDocument& doc)
{
    view.resize(800, 600);
    view.SelectSheet(0);
    doc.master = 1;
    doc.pickMode = PICK_MODE_BEZIER;
    doc.bezier = 1;
}

void SendMouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

TEST_F(DraftViewTest, PrintParametersSetMarginsFrameMarksAndCorrections)
{
    QImage plain(1200, 900, QImage::Format_RGB32);
    plain.fill(Qt::white);
    ASSERT_TRUE(view->PrintTo(plain));
    const QRect full = kvtest::DrawnExtent(plain, 0xFFFFFF);

    // Margins of 10 mm all round: nothing is drawn within them.
    CICViewSettings::Print& p = CICViewSettings::Current().print;
    p.left = p.right = p.top = p.bottom = 100;
    const double margin = 100 * view->logicalDpiX() / 254.0 * plain.logicalDpiX() / view->logicalDpiX();
    QImage page(1200, 900, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(view->PrintTo(page));
    const QRect inside = kvtest::DrawnExtent(page, 0xFFFFFF);
    ASSERT_FALSE(inside.isNull());
    EXPECT_GE(inside.left(), margin - 2);
    EXPECT_GE(inside.top(), margin - 2);
    EXPECT_LE(inside.right(), page.width() - margin + 2);
    EXPECT_LT(inside.width(), full.width());

    // The frame lies on the margins; the marks cross it at the corners.
    p.frame = 1;
    p.fixingMarks = 1;
    p.pageNumber = 1;
    page.fill(Qt::white);
    ASSERT_TRUE(view->PrintTo(page));
    const QRect framed = kvtest::DrawnExtent(page, 0xFFFFFF);
    EXPECT_LT(framed.left(), inside.left());
    EXPECT_NEAR(framed.left(), margin - 50 * plain.logicalDpiX() / 254.0, 3);

    // A y correction stretches the drawing upright.
    p = {};
    p.yCorrection = 0.5;
    page.fill(Qt::white);
    ASSERT_TRUE(view->PrintTo(page));
    const QRect squat = kvtest::DrawnExtent(page, 0xFFFFFF);
    EXPECT_NEAR(double(squat.width()) / squat.height(), 2.0 * 2.0, 0.25);

    // Printing goes to a PDF file through the print support.
    p = {};
    p.frame = 1;
    p.left = 200;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("print.pdf")));
    ASSERT_TRUE(view->PrintTo(printer));
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 500);
}

TEST_F(DraftViewTest, PrintsTheSheetFittedToThePageAndComesBack)
{
    const double scale = view->GetScale();
    QImage page(1200, 900, QImage::Format_RGB32);
    page.fill(Qt::white);
    ASSERT_TRUE(view->PrintTo(page));
    EXPECT_DOUBLE_EQ(view->GetScale(), scale);
    EXPECT_FALSE(view->IsPrinting());
    // The objects (3000 x 1500) keep their proportions and fill much of the
    // page; nothing falls outside it.
    const QRect drawn = kvtest::DrawnExtent(page, 0xFFFFFF);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), 2.0, 0.1);
    EXPECT_GT(drawn.width(), 400);
    // The view paints as before.
    EXPECT_EQ(view->grab().toImage(), view->grab().toImage());

    QTemporaryDir dir;
    PrintingDraftView printing(&doc);
    printing.resize(800, 600);
    printing.SelectSheet(0);
    printing.pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(printing.IsCommandEnabled(ID_FILE_PRINT));
    ASSERT_TRUE(printing.OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(printing.directs, QList<bool>{false});
    EXPECT_GT(QFileInfo(printing.pdf).size(), 0);
    // A fragment: a frame of the page at the view's scale follows the mouse.
    ASSERT_TRUE(printing.OnCommand(ID_PRINT_FRAGMENT));
    auto* frame = dynamic_cast<CICActionFrameMoveRectPrint*>(printing.GetViewAction());
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->m_nHalfHeight, frame->m_nHalfWidth);   // A4 upright
    EXPECT_GT(frame->m_nHalfWidth, 0);
    frame->Finish();
    EXPECT_EQ(printing.GetViewAction(), nullptr);
    // Without a sheet there is nothing to print.
    printing.SelectSheet(-1);
    EXPECT_FALSE(printing.IsCommandEnabled(ID_FILE_PRINT));
}

TEST_F(DraftViewTest, BezierCorrectionMenuOnTheRightButton)
{
    PrintingDraftView bezierView(&doc);
    ShowBezierCorrection(bezierView, doc);
    doc.handleFixed = 1;
    auto click = [&](QPoint at) {
        SendMouse(bezierView, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        SendMouse(bezierView, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    };
    // "Неподвижная" is checked for a fixed handle and toggles it at the
    // click's world point; no right pick is made.
    bezierView.menuChoice = 2;
    click(QPoint(200, 150));
    EXPECT_EQ(bezierView.menuTexts, (QStringList{QStringLiteral("Число точек"), QStringLiteral("Вернуть на место"),
                                                 QStringLiteral("Неподвижная")}));
    EXPECT_EQ(bezierView.menuChecked, (QList<bool>{false, false, true}));
    EXPECT_EQ(doc.bezierCalls, QStringList{QStringLiteral("fixed 0")});
    double x = 0, y = 0;
    bezierView.ClientToWorld(QPointF(200, 150), x, y);
    EXPECT_DOUBLE_EQ(doc.bezierX, x);
    EXPECT_DOUBLE_EQ(doc.bezierY, y);
    EXPECT_TRUE(doc.picks.isEmpty());
    // The point count: the dialog shows the current count; Cancel keeps it.
    doc.pointCount = 7;
    bezierView.menuChoice = 0;
    click(QPoint(210, 150));
    EXPECT_EQ(doc.asked, (QStringList{QStringLiteral("Новое число точек"), QStringLiteral("7")}));
    EXPECT_EQ(doc.pointCount, 7);
    doc.valueAnswer = QStringLiteral(" 12");
    bezierView.OnCommand(ID_BEZIER_POINT_COUNT);
    EXPECT_EQ(doc.pointCount, 12);
    bezierView.menuChoice = 1;
    click(QPoint(220, 150));
    EXPECT_EQ(doc.bezierCalls.back(), QStringLiteral("reset"));
    // Another master: the right button picks.
    doc.bezier = 0;
    EXPECT_FALSE(bezierView.IsCommandEnabled(ID_BEZIER_RESET_HANDLE));
    bezierView.menuTexts.clear();
    click(QPoint(220, 150));
    EXPECT_TRUE(bezierView.menuTexts.isEmpty());
}

// A left drag over the Bezier handles tells the master where it started
// and, after the release's own position, that it ended.
TEST_F(DraftViewTest, BezierDragIsHeldFromItsPressToItsRelease)
{
    PrintingDraftView bezierView(&doc);
    ShowBezierCorrection(bezierView, doc);
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        SendMouse(bezierView, type, at, button, buttons);
    };
    send(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(doc.bezierCalls, QStringList{QStringLiteral("drag")});
    double x = 0, y = 0;
    bezierView.ClientToWorld(QPointF(200, 150), x, y);
    EXPECT_DOUBLE_EQ(doc.bezierX, x);
    EXPECT_DOUBLE_EQ(doc.bezierY, y);
    // One move far away, then the release there.
    send(QEvent::MouseMove, QPoint(200, 40), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(200, 40), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(doc.picks.size(), 2);
    EXPECT_TRUE(doc.picks[0].startsWith(QStringLiteral("L("))) << doc.picks[0].toStdString();
    EXPECT_EQ(doc.bezierCalls, (QStringList{QStringLiteral("drag"), QStringLiteral("end 2")}));
    // Another master's left press starts no drag.
    doc.bezier = 0;
    doc.pickMode = 19;
    doc.bezierCalls.clear();
    send(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(doc.bezierCalls.isEmpty());
}

TEST_F(DraftViewTest, TabletFragmentZoomsThereAndStartsTheTabletInput)
{
    CICViewSettings& s = CICViewSettings::Current();
    s.tabletWidth = 200;
    s.tabletHeight = 100;
    s.tabletInputScale = 4.0;
    ASSERT_TRUE(view->OnCommand(ID_TABLET_INPUT));
    EXPECT_EQ(doc.barsHidden, 1);
    auto* frame = dynamic_cast<CICActionFrameMoveRectDigitizer*>(view->GetViewAction());
    ASSERT_NE(frame, nullptr);
    // The tablet's 2000 x 1000 world units at the view's scale.
    EXPECT_NEAR(double(frame->m_nHalfWidth) / frame->m_nHalfHeight, 2.0, 0.05);
    // Esc only brings the control bars back; the frame stays.
    frame->OnKeyDown(Qt::Key_Escape, 1, 0);
    frame->OnKeyUp(Qt::Key_Escape, 1, 0);
    EXPECT_EQ(doc.barsRestored, 1);
    ASSERT_EQ(view->GetViewAction(), frame);
    // A click: the tablet input starts at the input scale.
    frame->OnMouseMove(0, QPoint(600, 400));
    frame->OnLButtonDown(CICAction::MK_LBUTTON, QPoint(600, 400));
    frame->OnLButtonUp(0, QPoint(600, 400));
    EXPECT_EQ(view->GetViewAction(), nullptr);
    EXPECT_EQ(doc.tabletStarts, 1);
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.25);
    EXPECT_EQ(view->m_bTabletMode, 1);

    // The pen is the left button: a position pick at its point.
    doc.master = 1;
    doc.pickMode = 15;
    const QPointF pen(120, 80);
    auto tablet = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QTabletEvent event(type, QPointingDevice::primaryPointingDevice(), pen, view->mapToGlobal(pen), 0.5, 0, 0,
                           0, 0, 0, Qt::NoModifier, Qt::LeftButton, buttons);
        QApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(tablet(QEvent::TabletPress, Qt::LeftButton));
    EXPECT_TRUE(tablet(QEvent::TabletRelease, Qt::NoButton));
    double x = 0, y = 0;
    view->ClientToWorld(pen, x, y);
    EXPECT_EQ(doc.picks, QStringList{kv::Format(QStringLiteral("L(%lf;%lf)"), {x, y})});
    // Out of tablet mode the pen is left to Qt.
    view->m_bTabletMode = 0;
    EXPECT_FALSE(tablet(QEvent::TabletPress, Qt::LeftButton));
}

TEST_F(DraftViewTest, RendersThePictureOfTheSizeComparison)
{
    const double scale = view->GetScale();
    int l = 0, t = 0, r = 0, b = 0;
    view->GetWorldRect(l, t, r, b, 0);
    struct Case { int mode; double fixed; double expectedWidth; };
    const double real = 0.379 * (r - l);   // 3.79 pixels per mm
    const Case cases[] = {
        {CICDrawScaleParams::ModeFixed, 1.0, real},
        {CICDrawScaleParams::ModeFixed, 0.5, real / 2},
        {CICDrawScaleParams::ModeOriginal, 0.0, view->width() * 1.0},
    };
    for (const Case& c : cases) {
        CICDrawParams params;
        params.m_scale.m_nMode = c.mode;
        params.m_scale.m_dFixedScale = c.fixed;
        CDib dib;
        view->RenderToDib(dib, &params);
        ASSERT_FALSE(dib.IsEmpty()) << c.mode;
        EXPECT_NEAR(dib.CreateBitmap().width(), c.expectedWidth, c.expectedWidth * 0.02 + 6) << c.mode;
        // The view is fitted again.
        EXPECT_DOUBLE_EQ(view->GetScale(), scale) << c.mode;
    }
}

TEST_F(DraftViewTest, KeysForTheMasterAndTheAlgorithm)
{
    auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(view.get(), &event);
    };
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(doc.masterStops, 1);
    // C and the keypad 3 insert text only in insertion mode; Shift is told.
    press(Qt::Key_C, Qt::NoModifier);
    EXPECT_TRUE(doc.insertTexts.isEmpty());
    doc.insertion = 1;
    press(Qt::Key_C, Qt::NoModifier);
    press(Qt::Key_C, Qt::ShiftModifier);
    press(Qt::Key_3, Qt::KeypadModifier);
    press(Qt::Key_3, Qt::NoModifier);
    EXPECT_EQ(doc.insertTexts, (QList<int>{1, 0, 1}));
    press(Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(doc.helps, QList<int>{10000});
    // Undo in the algorithm table, when it can.
    EXPECT_FALSE(view->OnCommand(ID_ALGORITHM_UNDO));
    doc.canUndo = 1;
    EXPECT_TRUE(view->OnCommand(ID_ALGORITHM_UNDO));
    EXPECT_EQ(doc.undos, 1);
}

} // namespace
