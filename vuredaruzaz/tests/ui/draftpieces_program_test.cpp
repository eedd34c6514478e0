// The pieces of the sample skirt's draft in the running program: what a
// device gets of them from the draft window, and how the draft keeps its
// pieces and objects through steps, errors and a second run.

#include "shelltestkit.h"
#include "draftprint.h"
#include "folderdevice.h"
#include "gradingsizes.h"

#include "draft/detalcontour.h"
#include "draft/detaldraft.h"
#include "draft/draft.h"
#include "geometry/drawparams.h"
#include "geometry/geompoint.h"
#include "model/ui/dlgtrio.h"
#include "output/devicekit.h"
#include "views/ui/draftgradatebar.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/outputcommands.h"

#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace kvtest;


// Each piece's contours with the parameters of their lines, as the piece
// draws them.
QStringList ContourParams(CICDraft& draft)
{
    QStringList out;
    for (int row = 0; row < draft.GetNumRecords(); ++row) {
        auto* piece = dynamic_cast<CICDetalDraft*>(draft.GetObjectAt(row));
        if (piece == nullptr)
            continue;
        const CICDetal& detal = piece->GetDetal();
        for (int i = 0; i < detal.GetObjectCount(); ++i) {
            const auto* contour = dynamic_cast<const CICDetalContour*>(detal.GetObjectAt(i));
            if (contour == nullptr)
                continue;
            QString line = piece->GetName() + QLatin1Char(' ') + QString::number(i);
            for (int k = 0; k < contour->GetLineCount(); ++k)
                line += QStringLiteral(" %1..%2").arg(contour->GetLineStartParam(k), 0, 'f', 2).arg(contour->GetLineEndParam(k), 0, 'f', 2);
            out << line;
        }
    }
    return out;
}

class DraftPiecesProgramTest : public SampleProgramTest
{
protected:
    void SetUp() override
    {
        SampleProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        OutputCommands::Install(*m_app);
        m_devices = std::make_unique<KeptConfigFile>(CICDeviceKit::FilePath(m_params->m_strCfgPath));
    }
    void TearDown() override
    {
        m_devices.reset();
        SampleProgramTest::TearDown();
    }
    QWidget* ToolButton(int id) const { return ToolButtonOf(m_app->MainFrame(), id); }
    // "Размножение чертежа" of sizes 84, 88 and 92 (height 164, fullness
    // 2): the grading window, null when it did not open.
    CICTabViewGradate* OpenGrading()
    {
        ChooseGradingOf84To92(*m_doc, *m_steps);
        if (!m_app->ExecuteCommand(32966) || m_doc->GetDraftTrioCount() != 3)
            return nullptr;
        CChildFrame* frame = m_app->FindFrame(m_doc, CChildFrame::Grading);
        return frame != nullptr ? dynamic_cast<CICTabViewGradate*>(frame->TabView()) : nullptr;
    }
    // A point of the draft, of the grading draft or of another, clicked in
    // the view.
    static void ClickPoint(CICDraftView* view, CICDraft& draft, const QString& name,
                           Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        CICDraftObject* object = draft.FindObject(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom());
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(view, Qt::LeftButton, keys, view->WorldToClient(p->x, p->y).toPoint());
    }
    void Press(int key, Qt::KeyboardModifiers keys = Qt::NoModifier) { PressInFront(m_app->MainFrame(), key, keys); }

    std::unique_ptr<KeptConfigFile> m_devices;
};

// "Вывод на плоттер" from the draft window with wide notches cut into the
// outline: the notch shapes reach the device, and when the device merges
// them with its curve step the report names the piece, the model and the
// size of the draft, at every output and after a step back.
TEST_F(DraftPiecesProgramTest, PlottedDraftCutsWideNotchesAndNamesThePieceInItsReport)
{
    QTemporaryDir out;
    UseFolderDevice(m_params->m_strCfgPath, out.path());
    m_app->ShowDraftWindow(m_doc);
    CICDraftView* view = DraftViewOf(m_doc);
    ASSERT_NE(view, nullptr);
    CICDrawParams* plotter = view->GetPlotterDrawParams();
    ASSERT_NE(plotter, nullptr);
    const CICDrawParams saved = *plotter;
    plotter->SetKindDrawn(7, true);
    plotter->SetNotchInContour(true);
    plotter->m_cleave.m_bWideNotch = 1;
    plotter->m_cleave.m_dBaseWidth = 5;
    plotter->m_cleave.m_dEndWidth = 0;
    plotter->SetUniformCurveStep(true);
    plotter->m_dCurveStep = 2000;
    QWidget* button = ToolButton(OutputCommands::ID_PLOTTER_OUTPUT);
    ASSERT_NE(button, nullptr);
    const QRegularExpression line(QStringLiteral("^Модель\"Юбка\", деталь \"(Спинка|Перед)\" 88-164-2 искажена надсечка$"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2)
            Press(Qt::Key_F9);
        kv::CurrentRecordingService()->Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(Shown().size(), 1) << Shown().join(QLatin1Char('|')).toStdString();
        const QStringList lines = Shown().front().split(QLatin1Char('\n'));
        QSet<QString> pieces;
        for (const QString& text : lines) {
            const QRegularExpressionMatch match = line.match(text);
            EXPECT_TRUE(match.hasMatch()) << text.toStdString();
            pieces.insert(match.captured(1));
        }
        EXPECT_EQ(pieces, (QSet<QString>{QStringLiteral("Спинка"), QStringLiteral("Перед")}));
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("Юбка.plt"))));
    *plotter = saved;
}

// "Размножение чертежа" of sizes 84 to 92, then "Очистить" in the grading
// window: in insertion mode (Alt+D) a point picked in the draft shows its
// own copies in the grading draft, one pick after the other, and
// "Показать все" shows every copy again.
TEST_F(DraftPiecesProgramTest, PickInTheDraftShowsThatObjectsCopiesInTheGradingWindow)
{
    CICTabViewGradate* grading = OpenGrading();
    ASSERT_NE(grading, nullptr);
    CICDraft* nest = m_doc->GetGradationDraft();
    auto shown = [nest] {
        QStringList names;
        for (int row = 0; row < nest->GetNumRecords(); ++row)
            if (!nest->GetIsComment(row))
                names << nest->GetNameAt(row);
        names.sort();
        return names;
    };
    auto copies = [](const QString& name) {
        return QStringList{name + QStringLiteral("_84_164_2"), name + QStringLiteral("_88_164_2"),
                           name + QStringLiteral("_92_164_2")};
    };
    QPushButton* clear = grading->GetBar()->GetCommandButton(ID_GRADATE_CLEAR);
    QPushButton* all = grading->GetBar()->GetCommandButton(ID_GRADATE_SHOW_ALL);
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(all, nullptr);
    CICDraftView* view = FittedDraftView(m_doc);
    ASSERT_NE(view, nullptr);
    Press(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(m_app->ViewsOf(m_doc)->IsInsertionMode());
    auto pick = [&](const QString& name) { ClickPoint(view, m_doc->m_draft, name); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(clear, Qt::LeftButton);
        EXPECT_TRUE(shown().isEmpty()) << shown().join(QLatin1Char(' ')).toStdString();
        pick(QStringLiteral("Тп"));
        EXPECT_EQ(shown(), copies(QStringLiteral("Тп")));
        pick(QStringLiteral("Бс"));
        QStringList both = copies(QStringLiteral("Тп")) + copies(QStringLiteral("Бс"));
        both.sort();
        EXPECT_EQ(shown(), both);
        QTest::mouseClick(all, Qt::LeftButton);
        EXPECT_EQ(shown().size(), nest->GetNumRecords());
    }
    Press(Qt::Key_D, Qt::AltModifier);
    EXPECT_FALSE(m_app->ViewsOf(m_doc)->IsInsertionMode());
}

// In the grading window with identification on (Alt+B), Shift and a click
// on a size's copy of a point show the algorithm row that built the point.
TEST_F(DraftPiecesProgramTest, ShiftClickOnAGradingCopyShowsTheRowThatBuiltIt)
{
    CICTabViewGradate* grading = OpenGrading();
    ASSERT_NE(grading, nullptr);
    CICDraftView* view = grading->GetChild();
    view->resize(800, 800);
    view->Fit();
    CICDraft& draft = m_doc->m_draft;
    CICDraft* nest = m_doc->GetGradationDraft();
    auto builtAt = [&](const QString& name) {
        return draft.GetNopAt(draft.GetRecordRowNum(draft.FindObject(name)->GetRecord()));
    };
    Press(Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(m_app->ViewsOf(m_doc)->IsIdentificationMode());
    for (const char* copy : {"Тп_88_164_2", "Бс_84_164_2", "Тп_92_164_2"}) {
        SCOPED_TRACE(copy);
        const QString name = QString::fromUtf8(copy).section(QLatin1Char('_'), 0, 0);
        ClickPoint(view, *nest, QString::fromUtf8(copy), Qt::ShiftModifier);
        EXPECT_EQ(m_doc->m_algorithm.GetCurRecord(), builtAt(name));
    }
    Press(Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(m_app->ViewsOf(m_doc)->IsIdentificationMode());
}

// The pixels that the pieces' names add to the draft view: those that
// change when the names (draw-object kind 10) are switched off.
std::vector<QPoint> NamePixels(CICDraftView* view)
{
    CICDrawParams* screen = view->GetScreenDrawParams();
    const QImage named = view->grab().toImage();
    screen->SetKindDrawn(10, false);
    const QImage bare = view->grab().toImage();
    screen->SetKindDrawn(10, true);
    std::vector<QPoint> pixels;
    for (int y = 0; y < named.height(); ++y)
        for (int x = 0; x < named.width(); ++x)
            if (named.pixel(x, y) != bare.pixel(x, y))
                pixels.emplace_back(x, y);
    return pixels;
}

// The distance in the view from a pixel to the segment between two points.
double PixelsFrom(CICDraftView* view, QPoint pixel, const CICGeomPoint& a, const CICGeomPoint& b)
{
    const QPointF p = view->WorldToClient(a.x, a.y), q = view->WorldToClient(b.x, b.y);
    const QPointF d = q - p;
    const double t = std::clamp(QPointF::dotProduct(QPointF(pixel) - p, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    const QPointF foot = p + t * d;
    return std::hypot(pixel.x() - foot.x(), pixel.y() - foot.y());
}

// After F5 each piece of the sample is written under its name along its
// grain line; a later row that moves the back's grain line takes the name
// with it, and a step back brings it back.
TEST_F(DraftPiecesProgramTest, DraftWritesEachPieceUnderItsNameAlongItsGrainLine)
{
    CICDraftView* view = FittedDraftView(m_doc);
    ASSERT_NE(view, nullptr);
    CICDraft& draft = m_doc->m_draft;
    auto point = [&](const char* name) {
        const auto* p = dynamic_cast<const CICGeomPoint*>(draft.FindObject(QString::fromUtf8(name))->GetGeom());
        return p != nullptr ? *p : CICGeomPoint();
    };
    // Each changed pixel lies by one grain line, and each grain line has some.
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const CICGeomPoint back[2] = {point("Гс1"), point("Гс2")}, front[2] = {point("Гп1"), point("Гп2")};
        int byBack = 0, byFront = 0, elsewhere = 0;
        for (const QPoint& pixel : NamePixels(view)) {
            if (PixelsFrom(view, pixel, back[0], back[1]) < 20)
                ++byBack;
            else if (PixelsFrom(view, pixel, front[0], front[1]) < 20)
                ++byFront;
            else
                ++elsewhere;
        }
        EXPECT_GT(byBack, 10);
        EXPECT_GT(byFront, 10);
        EXPECT_EQ(elsewhere, 0);
    };
    check("run");
    const CICGeomPoint before = point("Гс1");
    CICAlgorithm& alg = m_doc->m_algorithm;
    alg.GotoRecord(alg.GetNumRecords() - 1);
    alg.Insert();
    alg.GetField(CICAlgorithm::colOperator)->SetAsInteger(1022);
    alg.SetOperand(QStringLiteral("10 0 Гс1 Гс2"));
    alg.Post();
    Press(Qt::Key_F10);
    ASSERT_NEAR(point("Гс1").x, before.x + 1000, 1e-6) << Shown().join(QLatin1Char('|')).toStdString();
    check("moved");
    Press(Qt::Key_F9);
    ASSERT_NEAR(point("Гс1").x, before.x, 1e-6);
    check("stepped back");
}

// A step back leaves the draft as a run to that row leaves it: after F10
// over rows that move, open or lengthen the lines of the back and F9 (one,
// two and three times), the view redrawn (Ctrl+R) shows the pieces, their
// marking lines among them, as "Выполнить алгоритм заново до курсора" to
// the same row shows them; the same a second time.
TEST_F(DraftPiecesProgramTest, StepsBackDrawAsARunToThatRow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, QString>> rows;
        int back;
    };
    const Case cases[] = {
        {"Раскрыть деталь", {{1142, QStringLiteral("Спинка 0 Бсш 2 0 Бсбш 2 0 a")}}, 1},
        {"Раскрытие", {{1082, QStringLiteral("Спинка Бс 2 0 Бсб 0 0 р")}}, 1},
        {"Продлить", {{1012, QStringLiteral("бс2 100 П1")}}, 1},
        {"three rows",
         {{1022, QStringLiteral("0 -20 Спинка Перед")},
          {1142, QStringLiteral("Спинка 3 Бсш 2 0 Бсбш 2 0 a")},
          {1012, QStringLiteral("бс2 100 П1")}},
         2},
        {"three rows", {}, 3},
    };
    CICAlgorithm& alg = m_doc->m_algorithm;
    const std::vector<std::pair<int, QString>> sample = GetRows(alg);
    m_app->ShowDraftWindow(m_doc);
    const auto drawn = [this] {
        CICDraftView* view = FittedDraftView(m_doc);
        return view != nullptr ? view->grab().toImage() : QImage();
    };
    std::vector<std::pair<int, QString>> rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.back);
        if (!c.rows.empty()) {
            rows = sample;
            rows.insert(rows.end() - 1, c.rows.begin(), c.rows.end());
            SetRows(alg, rows);
            alg.SetCurrentLine(0);
            m_app->RunActive();
        }
        const int end = int(rows.size()) - 1;
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            while (alg.GetCurrentLine() < end)
                Press(Qt::Key_F10);
            ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
            for (int i = 0; i < c.back; ++i)
                Press(Qt::Key_F9);
            ASSERT_EQ(alg.GetCurrentLine(), end - c.back);
            Press(Qt::Key_R, Qt::ControlModifier);
            const QImage stepped = drawn();
            const QStringList print = DraftPrint(m_doc->m_draft);
            const QStringList params = ContourParams(m_doc->m_draft);
            ASSERT_TRUE(m_app->ExecuteCommand(32815));
            ASSERT_EQ(alg.GetCurrentLine(), end - c.back);
            const QImage fresh = drawn();
            ASSERT_FALSE(fresh.isNull());
            EXPECT_EQ(DraftPrint(m_doc->m_draft), print);
            EXPECT_EQ(ContourParams(m_doc->m_draft), params);
            EXPECT_TRUE(stepped == fresh);
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
        }
    }
}

} // namespace
