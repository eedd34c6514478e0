// Masters in the construction program as a person drives them: clicks on
// the draft view, answers typed on the input line of the output bar, F10
// and Esc.

#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "output/tests/storedmodelfile.h"
#include "draft/tests/rectpiece.h"
#include "draft/detalmodel.h"
#include "platform/profile.h"
#include "model/formulas.h"
#include "settings/optionflags.h"
#include "settings/registry.h"
#include "settings/paramaccordance.h"
#include "vuredaruzaz/gridrules.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "views/ui/operatorlistview.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/paramtabledlgs.h"
#include "vuredaruzaz/ui/shellmasterhost.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>

namespace {

using namespace kvtest;

class MastersProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(StartLoggedIn());
        m_params->m_bSkipNameInMaster = 1;
        // A new algorithm with a sheet and three points, run.
        m_doc = m_app->NewDocument();
        SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                     {1111, QStringLiteral("A - 0 0")},
                                     {1111, QStringLiteral("B - 100 0")},
                                     {1111, QStringLiteral("C - 100 100")},
                                     {0, QString()}});
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        m_view = FittedDraftView(m_doc);
        ASSERT_NE(m_view, nullptr);
    }
    // A left click on a named point of the draft.
    void ClickOn(const QString& name)
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        const auto* p = dynamic_cast<const CICGeomPoint*>(object->GetGeom());
        ASSERT_NE(p, nullptr);
        const QPointF at = m_view->WorldToClient(p->x, p->y);
        QMouseEvent press(QEvent::MouseButtonPress, at, m_view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(m_view, &release);
    }
    // Typed on the input line and Enter.
    void Answer(const QString& text)
    {
        QWidget* input = m_app->MainFrame()->OutputBar()->Input();
        Type(input, text);
        Key(input, Qt::Key_Return);
    }
    QString LastLine() const { return m_app->MainFrame()->OutputBar()->GetLines().value(m_app->MainFrame()->OutputBar()->GetLines().size() - 1); }

    CVuredaruzazDoc* m_doc = nullptr;
    CICDraftView* m_view = nullptr;
};

// "Плавная линия": each clicked point asks for its angle on the input line;
// F10 writes the row, which runs.
TEST_F(MastersProgramTest, SmoothLineFromClicksAndTypedAngles)
{
    const int rows = m_doc->m_algorithm.GetNumRecords();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1004);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    const QString anglePrompt = kv::LoadStr(16990) + QLatin1Char(':');

    ClickOn(QStringLiteral("A"));
    EXPECT_EQ(m_app->GetInputPrompt(), anglePrompt);
    Answer(QStringLiteral("30"));
    EXPECT_NE(m_app->GetInputPrompt(), anglePrompt);
    ClickOn(QStringLiteral("B"));
    EXPECT_EQ(m_app->GetInputPrompt(), anglePrompt);
    Answer(QString());
    ClickOn(QStringLiteral("C"));
    EXPECT_TRUE(m_app->IsCommandEnabled(32881));
    m_app->OnCommand(32881);

    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    ASSERT_EQ(m_doc->m_algorithm.GetNumRecords(), rows + 1);
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1004);
    const QStringList operands = m_doc->m_algorithm.GetOperandAt(line).split(QLatin1Char(' '));
    ASSERT_EQ(operands.size(), 4);
    EXPECT_EQ(operands.mid(1), (QStringList{"A(30)", "B", "C"}));
    CICDraftObject* smooth = m_doc->m_draft.FindObject(operands.front());
    ASSERT_NE(smooth, nullptr);
    EXPECT_NE(dynamic_cast<const CICGeomSplain*>(smooth->GetGeom()), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A variable made or changed by a row is reported in the output window.
TEST_F(MastersProgramTest, VariablesOfARunAreReportedInTheOutputWindow)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {1011, QStringLiteral("X 2+3")},
                                 {1167, QStringLiteral("X 7")},
                                 {0, QString()}});
    m_doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("X = 5.000000"))) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("X = 7.000000"))) << lines.join(QLatin1Char('\n')).toStdString();
}

// A conditional written in a formula and in a row's operand gives one value.
TEST_F(MastersProgramTest, AConditionalHasOneValueInAFormulaAndInARow)
{
    m_doc->m_formulas.AppendFormula(QStringLiteral("Удвоенная"), QStringLiteral("Ф"), QStringLiteral("2*?(1;1+1;3)"));
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {1011, QStringLiteral("ZA 2*?(1;1+1;3)")},
                                 {1011, QStringLiteral("ZB Ф")},
                                 {1011, QStringLiteral("ZC ?(1;1+1;3)")},
                                 {0, QString()}});
    m_doc->m_formulas.RecalculateAll();
    m_doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    const QStringList lines = m_app->MainFrame()->OutputBar()->GetLines();
    for (const char* line : {"ZA = 4.000000", "ZB = 4.000000", "ZC = 2.000000"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n"
                                                              << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// What a row keeps as a non-fatal problem is shown once at the end of the
// run: a piece whose last line misses its first point is still made.
TEST_F(MastersProgramTest, NonFatalProblemsOfARunAreShownAtItsEnd)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")},
                                 {1111, QStringLiteral("A - 0 0")},
                                 {1111, QStringLiteral("B - 100 0")},
                                 {1111, QStringLiteral("C - 100 100")},
                                 {1111, QStringLiteral("X - 0 300")},
                                 {1002, QStringLiteral("ab A B")},
                                 {1002, QStringLiteral("bc B C")},
                                 {1002, QStringLiteral("cx C X")},
                                 {1026, QStringLiteral("Т A ab B bc C cx")},
                                 {0, QString()}});
    const QString missed = kv::FormatStr(5208, QStringLiteral("cx"), QStringLiteral("A"));
    for (int run = 0; run < 2; ++run) {
        kv::CurrentRecordingService()->Clear();
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        // The outline check also says that A is off the last line.
        EXPECT_EQ(Shown().join(QLatin1Char('\n')).count(missed), 1) << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("Т")), nullptr);
    }
}

// Esc on the draft view ends the master and writes nothing.
TEST_F(MastersProgramTest, EscapeOnTheDraftCancels)
{
    const int rows = m_doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    ClickOn(QStringLiteral("A"));
    Key(m_view, Qt::Key_Escape);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(LastLine(), QStringLiteral("Отмена"));
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
    EXPECT_FALSE(m_app->MainFrame()->IsPaneEnabled(1));
}

// The masters' menu commands: a step back puts the last pick on the input
// line, a step forward takes it again, cancel ends the master unwritten.
TEST_F(MastersProgramTest, MasterCommandsStepAndCancel)
{
    const int rows = m_doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1002);
    auto* master = dynamic_cast<CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(master, nullptr);
    const QString firstPrompt = m_app->GetInputPrompt();
    // The calculator and the macro operations wait until no master runs.
    for (int id : {32792, 32945})
        EXPECT_FALSE(m_app->IsCommandEnabled(id)) << id;
    ClickOn(QStringLiteral("A"));
    ASSERT_EQ(master->GetInputCount(), 2);
    EXPECT_NE(m_app->GetInputPrompt(), firstPrompt);
    for (int id : {32879, 32880, 32882})
        EXPECT_TRUE(m_app->IsCommandEnabled(id)) << id;
    // F10 before the last point is disabled and changes nothing.
    EXPECT_FALSE(m_app->IsCommandEnabled(32881));
    m_app->OnCommand(32881);
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
    EXPECT_EQ(master->GetInputCount(), 2);

    m_app->OnCommand(32880);
    EXPECT_EQ(master->GetInputCount(), 1);
    EXPECT_EQ(m_app->GetInputPrompt(), firstPrompt);
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("A"));
    m_app->OnCommand(32879);
    EXPECT_EQ(master->GetInputs().value(1), QStringLiteral("A"));

    m_app->OnCommand(32882);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    for (int id : {32879, 32880, 32881, 32882})
        EXPECT_FALSE(m_app->IsCommandEnabled(id)) << id;
    for (int id : {32792, 32945})
        EXPECT_TRUE(m_app->IsCommandEnabled(id)) << id;
    EXPECT_EQ(LastLine(), QStringLiteral("Отмена"));
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// The marks a master previews are as large on the screen as their settings
// say, whatever the zoom: "Прогнуть" on a line shows the side it bends to
// with an arrow 0.9 of its length from the tip to the base, as wide as set.
TEST_F(MastersProgramTest, PreviewArrowIsAsLongAsItsSettingInPixels)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    m_params->m_arMarkerSizes[CICParamsVuredaruzaz::MarkerArrowLength] = 40;
    m_params->m_arMarkerSizes[CICParamsVuredaruzaz::MarkerArrowWidth] = 10;
    for (const int zoomSteps : {0, 2}) {
        m_view->Fit();
        for (int i = 0; i < zoomSteps; ++i)
            m_view->ZoomIn();
        m_app->StartOperatorMaster(1066);
        auto* master = dynamic_cast<CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
        ASSERT_NE(master, nullptr);
        Answer(QStringLiteral("sm"));
        // The arrow: the three segments of the preview; its tip is the end
        // that two of them share with no third.
        std::vector<QPointF> ends;
        for (const auto& object : master->GetTempObjects())
            if (const auto* s = dynamic_cast<const CICGeomSegment*>(object->GetGeom())) {
                ends.push_back(m_view->WorldToClient(s->x1, s->y1));
                ends.push_back(m_view->WorldToClient(s->x2, s->y2));
            }
        ASSERT_EQ(ends.size(), 6u) << zoomSteps;
        // Segments tip-p1, p1-p2, p2-tip.
        const QPointF tip = ends[0], p1 = ends[2], p2 = ends[3];
        const QPointF base = (p1 + p2) / 2;
        EXPECT_NEAR(std::hypot(tip.x() - base.x(), tip.y() - base.y()), 36.0, 1.5) << zoomSteps;
        EXPECT_NEAR(std::hypot(p1.x() - p2.x(), p1.y() - p2.y()), 10.0, 1.5) << zoomSteps;
        m_app->OnCommand(32882);
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
}

// "Создать модуль" offered while a master runs says it cannot act (61705)
// instead of doing nothing; the operator palettes without "Автозапуск
// мастера" do nothing and say nothing, Alt+1 to Alt+0 each, twice. The
// algorithm stays as it was.
TEST_F(MastersProgramTest, OfferedCommandsThatCannotActSaySoPalettesWithoutAutostartDoNothing)
{
    InstalledDialogs dialogs(*m_app);
    CMainFrame* frame = m_app->MainFrame();
    const int rows = m_doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    frame->UpdateCommandStates();
    QAction* module = frame->MenuCommand(32981);   // Мастера → Создать модуль
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->isEnabled());
    module->trigger();
    EXPECT_EQ(Shown(), QStringList{kv::LoadStr(61705)});
    EXPECT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);

    m_app->OnCommand(32882);
    m_params->m_bAutoStartMaster = 0;
    kv::CurrentRecordingService()->Clear();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // A palette that opened anyway is counted and closed.
    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++opened;
            modal->close();
        }
    });
    closer.start(20);
    for (int round = 0; round < 2; ++round)
        for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7,
                            Qt::Key_8, Qt::Key_9, Qt::Key_0}) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : frame, key, Qt::AltModifier);
            EXPECT_TRUE(Shown().isEmpty()) << key << Shown().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(opened, 0) << key;
            EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
        }
}

// While a master runs "МАСТЕР" is drawn in the settings' master colour on
// the menu colour, and so is "ИД" while on; a colour changed in the
// settings shows when the main window is next activated.
TEST_F(MastersProgramTest, IndicatorsShowTheMasterColourOnTheMenuColour)
{
    CMainFrame* frame = m_app->MainFrame();
    const auto activate = [frame] {
        QWidget other;
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }));
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->isActiveWindow(); }));
    };
    // Pixels of the colour in the pane as drawn, and its background.
    const auto pixels = [frame](int pane, QColor colour) {
        const QImage image = frame->Pane(pane)->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    };
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    m_params->m_crMasterColour = 0x0000FF;   // red
    activate();
    m_app->StartOperatorMaster(1002);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    QTest::mouseClick(frame->Pane(3), Qt::LeftButton);
    ASSERT_TRUE(frame->IdentifyMode());
    for (int pane : {1, 3}) {
        EXPECT_GT(pixels(pane, QColor(255, 0, 0)), 5) << pane;
        EXPECT_EQ(frame->Pane(pane)->grab().toImage().pixelColor(1, 1), menu) << pane;
    }
    m_params->m_crMasterColour = 0x00FF00;   // green
    activate();
    EXPECT_GT(pixels(1, QColor(0, 255, 0)), 5);
    EXPECT_EQ(pixels(1, QColor(255, 0, 0)), 0);
}

// The list and one-value dialogs the masters open through the program:
// the chosen row or typed value, -1 and false on Cancel.
TEST_F(MastersProgramTest, MasterDialogsAnswerWithTheChoice)
{
    CICShellMasterHost* host = m_app->MasterHost();
    ASSERT_NE(host, nullptr);
    // The dialog is answered once it runs modally.
    auto answer = [](const std::function<void(QDialog*)>& act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
    };
    answer([](QDialog* d) {
        auto* list = d->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Список деталей"));
        list->setCurrentRow(1);
        d->accept();
    });
    const QStringList pieces{QStringLiteral("Перед"), QStringLiteral("Спинка"), QStringLiteral("Рукав")};
    EXPECT_EQ(host->ChooseFromList(QStringLiteral("Список деталей"), pieces, 0), 1);
    answer([](QDialog* d) { d->reject(); });
    EXPECT_EQ(host->ChooseFromList(QStringLiteral("Список деталей"), pieces, 0), -1);

    answer([](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("т1"));
        edit->setText(QStringLiteral("т7"));
        d->accept();
    });
    QString value = QStringLiteral("т1");
    EXPECT_TRUE(host->AskValue(QStringLiteral("Введите имя новой точки"), &value));
    EXPECT_EQ(value, QStringLiteral("т7"));
    answer([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(host->AskValue(QStringLiteral("Введите имя новой точки"), &value));
    EXPECT_EQ(value, QStringLiteral("т7"));
}

// A new algorithm built from nothing by masters: the sheet and two points
// from answers typed on the input line, then "Отрезок" from two clicks on
// the draft; each row lands at the cursor and runs.
TEST_F(MastersProgramTest, NewAlgorithmBuiltByMastersEndsWithASegmentFromClicks)
{
    CVuredaruzazDoc* doc = m_app->NewDocument();
    ASSERT_EQ(m_app->GetActiveDoc(), doc);
    CICAlgorithm& alg = doc->m_algorithm;
    auto build = [&](int id, const QStringList& answers) {
        m_app->StartOperatorMaster(id);
        ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr) << id;
        for (const QString& answer : answers)
            Answer(answer);
        EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr) << id;
    };
    // The sheet's optional note is left empty: Enter writes the row.
    build(1000, {QStringLiteral("2000"), QStringLiteral("2000"), QString()});
    build(1111, {QStringLiteral("-"), QStringLiteral("300"), QStringLiteral("400")});
    build(1111, {QStringLiteral("-"), QStringLiteral("1200"), QStringLiteral("900")});
    ASSERT_EQ(doc->m_draft.GetSheetCount(), 1);
    const QString first = alg.GetOperandAt(1).section(QLatin1Char(' '), 0, 0);
    const QString second = alg.GetOperandAt(2).section(QLatin1Char(' '), 0, 0);
    ASSERT_NE(doc->m_draft.FindObject(first), nullptr);
    ASSERT_NE(doc->m_draft.FindObject(second), nullptr);

    CICDraftView* view = FittedDraftView(doc);
    ASSERT_NE(view, nullptr);
    m_doc = doc;
    m_view = view;
    m_app->StartOperatorMaster(1002);
    ClickOn(first);
    ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr);
    ClickOn(second);
    EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);

    QList<int> ids;
    for (int row = 0; row < alg.GetNumRecords(); ++row)
        if (alg.GetOperatorIdAt(row) != 0)
            ids << alg.GetOperatorIdAt(row);
    EXPECT_EQ(ids, (QList<int>{1000, 1111, 1111, 1002}));
    const QStringList operands = alg.GetOperandAt(3).split(QLatin1Char(' '));
    ASSERT_EQ(operands.size(), 3);
    EXPECT_EQ(operands.mid(1), (QStringList{first, second}));
    CICDraftObject* object = doc->m_draft.FindObject(operands.front());
    ASSERT_NE(object, nullptr);
    const auto* segment = dynamic_cast<const CICGeomSegment*>(object->GetGeom());
    ASSERT_NE(segment, nullptr);
    CICGeomPoint a, b;
    segment->GetStartPoint(&a);
    segment->GetEndPoint(&b);
    const auto* p = dynamic_cast<const CICGeomPoint*>(doc->m_draft.FindObject(first)->GetGeom());
    const auto* q = dynamic_cast<const CICGeomPoint*>(doc->m_draft.FindObject(second)->GetGeom());
    ASSERT_TRUE(p != nullptr && q != nullptr);
    EXPECT_NEAR(a.x, p->x, 1e-6);
    EXPECT_NEAR(a.y, p->y, 1e-6);
    EXPECT_NEAR(b.x, q->x, 1e-6);
    EXPECT_NEAR(b.y, q->y, 1e-6);
    // The cursor stands after the new row, the run reached it.
    EXPECT_EQ(alg.GetCurrentLine(), 4);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A point made by the point master takes the next number of the prefix
// "т" after the highest one in the run draft (a lower number met later does
// not take it back), also after the algorithm runs again.
TEST_F(MastersProgramTest, NewPointsTakeTheNextNumberOfTheirPrefix)
{
    const struct
    {
        QStringList points;
        const char* first;
        const char* second;
        const char* third;
    } cases[] = {
        {{}, "т1", "т2", "т3"},
        {{QStringLiteral("т12")}, "т13", "т14", "т15"},
        {{QStringLiteral("т12"), QStringLiteral("т3")}, "т13", "т14", "т15"},
        {{QStringLiteral("узел4")}, "т1", "т2", "т3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points.join(QLatin1Char(' ')).toStdString());
        CVuredaruzazDoc* doc = m_app->NewDocument();
        ASSERT_EQ(m_app->GetActiveDoc(), doc);
        std::vector<std::pair<int, QString>> rows = {{1000, QStringLiteral("Л 2000 2000")}};
        for (const QString& name : c.points)
            rows.push_back({1111, name + QStringLiteral(" - 10 10")});
        rows.push_back({0, QString()});
        SetRows(doc->m_algorithm, rows);
        doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        CICAlgorithm& alg = doc->m_algorithm;
        const auto made = [&] {
            m_app->StartOperatorMaster(1111);
            for (const char* answer : {"-", "300", "400"})
                Answer(QString::fromLatin1(answer));
            EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
            return alg.GetOperandAt(alg.GetCurrentLine() - 1).section(QLatin1Char(' '), 0, 0);
        };
        EXPECT_EQ(made(), QString::fromUtf8(c.first));
        EXPECT_EQ(made(), QString::fromUtf8(c.second));
        // The whole algorithm run again from its start: the next number
        // follows the two new points.
        alg.SetCurrentLine(0);
        m_app->RunActive();
        EXPECT_EQ(made(), QString::fromUtf8(c.third));
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

// "Отрезок" on a new algorithm that has no sheet yet: the click in the
// draft is refused with the missing-sheet message, the program goes on and
// the algorithm keeps its rows.
TEST_F(MastersProgramTest, SegmentWithoutASheetSaysSoAndChangesNothing)
{
    CVuredaruzazDoc* doc = m_app->NewDocument();
    CICDraftView* view = DraftViewOf(doc);
    ASSERT_NE(view, nullptr);
    view->resize(800, 800);
    const int rows = doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1002);
    for (const QPointF at : {QPointF(200, 200), QPointF(400, 300)}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    if (doc->m_interpreter.GetActiveMaster() != nullptr)
        m_app->OnCommand(32882);
    const QString noSheet = kv::LoadStr(5003);
    const QStringList said = m_app->MainFrame()->OutputBar()->GetLines() + Shown();
    EXPECT_TRUE(said.filter(noSheet).size() > 0) << said.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc->m_algorithm.GetNumRecords(), rows);
    EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
}

// "Повторить оператор" is disabled until a master has started an operator,
// then starts that operator's master again.
TEST_F(MastersProgramTest, RepeatOperatorStartsTheLastOperatorsMasterAgain)
{
    EXPECT_FALSE(m_app->IsCommandEnabled(32969));
    m_app->OnCommand(32969);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);

    m_app->StartOperatorMaster(1002);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    m_app->OnCommand(32882);
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(m_app->IsCommandEnabled(32969));
    EXPECT_TRUE(m_app->OnCommand(32969));
    CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->IsOperatorMaster());
    EXPECT_EQ(master->GetOperatorId(), 1002);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// "Создать модуль": the marked block becomes a module between "Параметры",
// "ОписательП" and "Возврат", and the module is saved under the name asked.
TEST_F(MastersProgramTest, CreateModuleWrapsTheSelectedRowsAndSavesThem)
{
    EXPECT_TRUE(m_app->IsCommandEnabled(32981));
    CICAlgorithm& alg = m_doc->m_algorithm;
    alg.SetCopyRowStart(2);
    alg.SetCopyRowEnd(3);
    const QString path = AlgPath(QStringLiteral("module.cnstr"));
    QFile::remove(path);
    int asked = 0;
    m_app->SetSavePathAsk([&](const QString&, const QString&) {
        ++asked;
        return path;
    });
    kv::CurrentRecordingService()->answers = {kv::AnsNo, kv::AnsNo, kv::AnsNo};
    EXPECT_TRUE(m_app->OnCommand(32981));
    EXPECT_EQ(asked, 1) << Shown().join(QLatin1Char('\n')).toStdString();
    QList<int> ids;
    for (int row = 0; row < alg.GetNumRecords(); ++row)
        ids << alg.GetOperatorIdAt(row);
    EXPECT_TRUE(ids.contains(1029)) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ids.contains(1104));
    EXPECT_TRUE(ids.contains(1030));
    EXPECT_LT(ids.indexOf(1029), ids.indexOf(1030));
    EXPECT_TRUE(QFile::exists(path));
}

// What a master is handed by picks shows highlighted while it runs; the
// master finished or cancelled, the draft shows plainly again, also while
// the next master runs.
TEST_F(MastersProgramTest, PicksStayHighlightedOnlyWhileTheirMasterRuns)
{
    InstalledDialogs dialogs(*m_app);
    CICAlgorithm& alg = m_doc->m_algorithm;
    SetRows(alg, {{1000, QStringLiteral("Л 2000 2000")},
                  {1111, QStringLiteral("A - 0 0")},
                  {1111, QStringLiteral("B - 1000 0")},
                  {1111, QStringLiteral("C - 1000 1000")},
                  {1002, QStringLiteral("ab A B")},
                  {1002, QStringLiteral("bc B C")},
                  {1002, QStringLiteral("ca C A")},
                  {1026, QStringLiteral("Т A ab B bc C ca")},
                  {0, QString()}});
    alg.SetCurrentLine(0);
    m_app->RunActive();
    m_view->Fit();
    // A click halfway between two named points: lines take the right
    // button, pieces the left one with Alt.
    auto clickAt = [this](const char* from, const char* to, Qt::MouseButton button = Qt::RightButton,
                          Qt::KeyboardModifiers keys = Qt::NoModifier) {
        const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QString::fromUtf8(from))->GetGeom());
        const auto* q = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QString::fromUtf8(to))->GetGeom());
        const QPointF at = m_view->WorldToClient((p->x + q->x) / 2, (p->y + q->y) / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, m_view->mapToGlobal(at), button, button, keys);
        QApplication::sendEvent(m_view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_view->mapToGlobal(at), button, Qt::NoButton, keys);
        QApplication::sendEvent(m_view, &release);
    };
    auto highlighted = [this](const char* name) {
        for (int row = 0; row < m_doc->m_draft.GetNumRecords(); ++row)
            if (m_doc->m_draft.GetNameAt(row) == QString::fromUtf8(name))
                return m_view->IsRowHighlighted(row);
        ADD_FAILURE() << name;
        return false;
    };

    // "Угол между двумя линиями": two lines, the point, acute.
    m_app->OnCommand(32840);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    clickAt("A", "B");
    EXPECT_TRUE(highlighted("ab"));
    clickAt("B", "C");
    ClickOn(QStringLiteral("B"));
    Answer(QStringLiteral("о"));
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_FALSE(highlighted("ab"));
    EXPECT_FALSE(highlighted("bc"));
    // "Оставлять линии измерения на экране" keeps the measured lines shown.
    kv::opt::SetBit(m_params->m_dwOptions1, kv::opt::KEEP_MEASURE_LINES, 1);
    m_app->OnCommand(32840);
    clickAt("A", "B");
    clickAt("B", "C");
    ClickOn(QStringLiteral("B"));
    Answer(QStringLiteral("о"));
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(highlighted("ab"));
    EXPECT_TRUE(highlighted("bc"));
    kv::opt::SetBit(m_params->m_dwOptions1, kv::opt::KEEP_MEASURE_LINES, 0);

    // Esc on the draft view cancels: the line picked goes plain.
    m_app->OnCommand(32840);
    clickAt("A", "B");
    EXPECT_TRUE(highlighted("ab"));
    Key(m_view, Qt::Key_Escape);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_FALSE(highlighted("ab"));

    // "Копия детали": the piece picked, the row written and run.
    const int line = alg.GetCurrentLine();
    m_app->StartOperatorMaster(1051);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    Answer(QStringLiteral("Т2"));
    clickAt("A", "B", Qt::LeftButton, Qt::AltModifier);
    EXPECT_TRUE(highlighted("Т")) << LastLine().toStdString();
    for (const char* answer : {"300", "0", "0"})
        Answer(QString::fromUtf8(answer));
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(alg.GetOperatorIdAt(line), 1051) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(highlighted("Т"));
    m_app->OnCommand(32840);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_FALSE(highlighted("Т"));
    Key(m_view, Qt::Key_Escape);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// "Пересечение дуг" repeated: the crossing chosen by dragging near it; the
// release of that drag gives the next master nothing (the new point lies
// under it).
TEST_F(MastersProgramTest, TheReleaseOfADragThatChoseACrossingPicksNothingMore)
{
    CICAlgorithm& alg = m_doc->m_algorithm;
    SetRows(alg, {{1000, QStringLiteral("Л 2000 2000")},
                  {1111, QStringLiteral("O - 0 0")},
                  {1111, QStringLiteral("P - 600 0")},
                  {0, QString()}});
    alg.SetCurrentLine(0);
    m_app->RunActive();
    m_view->Fit();
    const int line = alg.GetCurrentLine();
    m_app->StartOperatorMaster(1009);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    m_doc->m_interpreter.GetActiveMaster()->SetCyclic(1);
    ClickOn(QStringLiteral("O"));
    Answer(QStringLiteral("500"));
    ClickOn(QStringLiteral("P"));
    Answer(QStringLiteral("500"));
    // Near the upper crossing, (300, 400) in the draft's units.
    const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("P"))->GetGeom());
    ASSERT_NE(p, nullptr);
    const QPointF at = m_view->WorldToClient(p->x / 2, p->x * 2 / 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, m_view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(m_view, &press);
    const QPointF moved = at + QPointF(1, 0);
    QMouseEvent move(QEvent::MouseMove, moved, m_view->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_view, &move);
    ASSERT_EQ(alg.GetOperatorIdAt(line), 1009) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(alg.GetOperandAt(line).endsWith(QStringLiteral(" 1"))) << alg.GetOperandAt(line).toStdString();
    // The next crossing has taken its suggested name.
    const auto* next = dynamic_cast<const CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(next, nullptr);
    const int inputs = next->GetInputCount();
    const QString shown = LastLine();
    QMouseEvent release(QEvent::MouseButtonRelease, moved, m_view->mapToGlobal(moved), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(m_view, &release);
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), next);
    EXPECT_EQ(next->GetInputCount(), inputs) << LastLine().toStdString();
    EXPECT_EQ(LastLine(), shown);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    Key(m_view, Qt::Key_Escape);
}

// A model file of one piece, Перед.
bool WriteOnePieceModel(const QString& path)
{
    std::vector<std::unique_ptr<CICDetalModel>> pieces;
    pieces.push_back(kv::test::RectBorderPiece("Перед", 0, 0, 100, 50));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(StoredModelFile("kvdem", 23, std::move(pieces))) > 0;
}

// "Импорт модели": the file dialog opens in the settings' model folder, and
// the file chosen there or anywhere else is the row's file, read and laid
// out on the new sheet.
TEST_F(MastersProgramTest, ModelImportTakesTheFileChosenInItsDialog)
{
    const QString models = m_tmp.filePath(QStringLiteral("models"));
    const QString elsewhere = m_tmp.filePath(QStringLiteral("other folder"));
    QDir().mkpath(models);
    QDir().mkpath(elsewhere);
    m_params->m_strDosModelPath = models;
    for (const QString& path : {models + QStringLiteral("/куртка.cnstr"), elsewhere + QStringLiteral("/my model.cnstr")})
        ASSERT_TRUE(WriteOnePieceModel(path));
    struct Case
    {
        QString chosen, written;
    } cases[] = {{models + QStringLiteral("/куртка.cnstr"), QStringLiteral("\\\\куртка.cnstr")},
                 {elsewhere + QStringLiteral("/my model.cnstr"), QLatin1Char('"') + elsewhere + QStringLiteral("/my model.cnstr\"")}};
    for (const Case& c : cases) {
        ModalSteps steps;
        QString opened;
        steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
            opened = dialog->directory().absolutePath();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(c.chosen);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The master goes on with the next row: its dialog cancelled, Esc.
        steps.Answer<QFileDialog>([](QFileDialog*) {});
        const int line = m_doc->m_algorithm.GetCurrentLine();
        const int sheets = m_doc->m_draft.GetSheetCount();
        m_app->StartOperatorMaster(1116);
        EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16618) + QLatin1Char(':'));
        EXPECT_EQ(opened, QDir(models).absolutePath());
        // The sheet and the two templates take their suggested names.
        Answer(QStringLiteral("10"));
        Answer(QStringLiteral("0"));
        EXPECT_TRUE(m_app->IsCommandEnabled(32881));
        m_app->OnCommand(32881);
        Key(m_view, Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1116);
        EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line).section(QLatin1Char(' '), 0, c.written.count(QLatin1Char(' '))),
                  c.written);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 1) << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(m_doc->m_draft.GetSheetCount(), sheets + 1);
        EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("Перед")), nullptr);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        // The next case imports into the draft as it was.
        m_doc->m_algorithm.GotoRecord(line);
        m_doc->m_algorithm.Delete();
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
    }
}

// "Импорт модели" lays the piece's objects at its place on the new sheet:
// its own coordinates moved by the placement's origin only, the same for a
// model file whose piece kept a placement of its own (moved and turned),
// and again after the algorithm ran anew.
TEST_F(MastersProgramTest, ModelImportLaysThePieceAtItsPlaceOnTheNewSheet)
{
    struct Case
    {
        const char* name;
        double x, y, angle;
    } cases[] = {{"laid at the origin", 0, 0, 0}, {"kept moved and turned", 100, 50, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString model = m_tmp.filePath(QString::fromUtf8(c.name) + QStringLiteral(".cnstr"));
        std::vector<std::unique_ptr<CICDetalModel>> pieces;
        pieces.push_back(kv::test::RectBorderPiece(c.name[0] == 'l' ? "Перед" : "Спинка", 0, 0, 100, 50));
        pieces.back()->GetPlacement().SetAngle(c.angle);
        pieces.back()->GetPlacement().MoveOriginLocal(c.x, c.y);
        {
            QFile file(model);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_GT(file.write(StoredModelFile("kvdem", 23, std::move(pieces))), 0);
        }
        ModalSteps steps;
        steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(model);
            QTest::keyClick(name, Qt::Key_Return);
        });
        steps.Answer<QFileDialog>([](QFileDialog*) {});
        const int records = m_doc->m_draft.GetNumRecords();
        m_app->StartOperatorMaster(1116);
        Answer(QStringLiteral("10"));
        Answer(QStringLiteral("0"));
        m_app->OnCommand(32881);
        Key(m_view, Qt::Key_Escape);
        ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
            int points = 0;
            for (int r = records; r < m_doc->m_draft.GetNumRecords(); ++r) {
                CICDraftObject* object = m_doc->m_draft.GetObjectAt(r);
                const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
                if (p == nullptr)
                    continue;
                ++points;
                minX = std::min(minX, p->x);
                minY = std::min(minY, p->y);
                maxX = std::max(maxX, p->x);
                maxY = std::max(maxY, p->y);
            }
            // Turned for the grain (50 wide, 100 high), at the gap of 10 and
            // the strip's margin of 1 from the sheet's corner.
            EXPECT_EQ(points, 4);
            EXPECT_NEAR(minX, 1001, 1e-6);
            EXPECT_NEAR(minY, 1001, 1e-6);
            EXPECT_NEAR(maxX, 1051, 1e-6);
            EXPECT_NEAR(maxY, 1101, 1e-6);
            m_app->RunActive();
        }
    }
}

// "Импорт модели" of the same model a second time: its piece's name is taken,
// so the row stops with 5008 and adds neither a sheet nor objects; the draft
// keeps the first import. Again the third time.
TEST_F(MastersProgramTest, ModelImportOfATakenPieceNameAddsNothing)
{
    const QString model = m_tmp.filePath(QStringLiteral("куртка.cnstr"));
    ASSERT_TRUE(WriteOnePieceModel(model));
    const auto import = [&] {
        ModalSteps steps;
        steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(model);
            QTest::keyClick(name, Qt::Key_Return);
        });
        steps.Answer<QFileDialog>([](QFileDialog*) {});
        m_app->StartOperatorMaster(1116);
        Answer(QStringLiteral("10"));
        Answer(QStringLiteral("0"));
        m_app->OnCommand(32881);
        Key(m_view, Qt::Key_Escape);
    };
    const int line = m_doc->m_algorithm.GetCurrentLine();
    import();
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 1) << Shown().join(QLatin1Char('\n')).toStdString();
    CICDraftObject* first = m_doc->m_draft.FindObject(QStringLiteral("Перед"));
    ASSERT_NE(first, nullptr);
    const int sheets = m_doc->m_draft.GetSheetCount();
    for (int pass = 0; pass < 2; ++pass) {
        kv::CurrentRecordingService()->Clear();
        import();
        EXPECT_TRUE(Shown().join(QLatin1Char('\n')).contains(kv::LoadStr(5008))) << pass << ' '
            << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 1) << pass;
        EXPECT_EQ(m_doc->m_draft.GetSheetCount(), sheets) << pass;
        EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("Перед")), first) << pass;
    }
}

// "Импорт модели" on the folders of a first start: the file dialog opens in
// the model folder listing every file, the table's in the size-sign folder
// listing the tables; repeated with "Повторить оператор", both open there
// again, not where the last file dialog was.
TEST_F(MastersProgramTest, ModelImportDialogsOpenInTheirFoldersEachTime)
{
    // The folders as a first start on a fresh home leaves them.
    CRegistry(kv::RegHive::LocalMachine)
        .Delete(CICParams::CommonKeyFor(kv::VersionText()), QStringLiteral("DosModelPath"));
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders());
    m_params->LoadFromRegistry();
    const QString models = QDir::fromNativeSeparators(m_params->m_strDosModelPath);
    ASSERT_FALSE(models.isEmpty());
    ASSERT_TRUE(QFileInfo(models).isDir());
    const QString tables = QDir(QDir::fromNativeSeparators(m_params->m_strSizeSignPath)).absolutePath();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    QStringList opened;
    const auto look = [&opened](QFileDialog* dialog) {
        opened << dialog->directory().absolutePath() + QStringLiteral(" | ") + dialog->nameFilters().join(u';');
    };
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        {
            // Another piece each time: the names stay free.
            std::vector<std::unique_ptr<CICDetalModel>> pieces;
            pieces.push_back(kv::test::RectBorderPiece(time == 0 ? "Перед" : "Спинка", 0, 0, 100, 50));
            QFile file(models + QStringLiteral("/куртка.cnstr"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(StoredModelFile("kvdem", 23, std::move(pieces)));
        }
        ModalSteps steps;
        steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
            look(dialog);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("куртка.cnstr"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The table's dialog cancelled; the row goes without a table.
        steps.Answer<QFileDialog>(look);
        const int line = m_doc->m_algorithm.GetCurrentLine();
        if (time == 0) {
            m_app->StartOperatorMaster(1116);
        } else {
            // The command states as the idle time leaves them.
            m_app->MainFrame()->UpdateCommandStates();
            QAction* repeat = m_app->MainFrame()->MenuCommand(32969);
            ASSERT_NE(repeat, nullptr);
            ASSERT_TRUE(repeat->isEnabled());
            repeat->trigger();
        }
        Answer(QStringLiteral("10"));
        Answer(QStringLiteral("0"));
        m_app->OnCommand(32881);
        Key(m_view, Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1116);
        EXPECT_TRUE(m_doc->m_algorithm.GetOperandAt(line).startsWith(QStringLiteral("\\\\куртка.cnstr 10 ")))
            << m_doc->m_algorithm.GetOperandAt(line).toStdString();
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 1) << Shown().join(QLatin1Char('\n')).toStdString();
    }
    const QString model = QDir(models).absolutePath() + QStringLiteral(" | *");
    const QString table = tables + QStringLiteral(" | *.accord");
    EXPECT_EQ(opened, (QStringList {model, table, model, table}));

    // With no model folder set, among the algorithms.
    m_params->m_strDosModelPath.clear();
    opened.clear();
    {
        ModalSteps steps;
        steps.Answer<QFileDialog>(look);
        m_app->StartOperatorMaster(1116);
        Key(m_view, Qt::Key_Escape);
    }
    EXPECT_EQ(opened, QStringList {QDir(QDir::fromNativeSeparators(m_params->m_strAlgorithmPath)).absolutePath()
                                   + QStringLiteral(" | *")});
}

// "Импорт модели" with the correspondence table "Женские типовые фигуры"
// chosen in its dialog: the row names the table as the file is named,
// blanks and all, and its run reads it. With the table gone, the run says
// that it cannot read it. Twice.
TEST_F(MastersProgramTest, ModelImportNamesTheChosenTableAsItIsNamed)
{
    const QString models = m_tmp.filePath(QStringLiteral("models"));
    const QString tables = m_tmp.filePath(QStringLiteral("signs"));
    QDir().mkpath(models);
    QDir().mkpath(tables);
    m_params->m_strDosModelPath = models;
    m_params->m_strSizeSignPath = tables;
    ASSERT_TRUE(WriteOnePieceModel(models + QStringLiteral("/куртка.cnstr")));
    const QString name = QStringLiteral("Женские типовые фигуры");
    const QString table = tables + QLatin1Char('/') + name + QStringLiteral(".accord");
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    for (int use = 0; use < 4; ++use) {
        SCOPED_TRACE(use);
        const bool there = use < 2;
        {
            CICParamAccordance accordance;
            accordance.SetName(name);
            accordance.Save();
        }
        ASSERT_TRUE(QFile::exists(table));
        ModalSteps steps;
        steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(models + QStringLiteral("/куртка.cnstr"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // The table: the file of the set chosen in its folder.
        QString opened;
        steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
            opened = dialog->directory().absolutePath();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(table);
            QTest::keyClick(edit, Qt::Key_Return);
            // Gone after it was chosen, before the row runs.
            if (!there)
                QFile::remove(table);
        });
        const int line = m_doc->m_algorithm.GetCurrentLine();
        m_app->StartOperatorMaster(1116);
        Answer(QStringLiteral("10"));
        Answer(QStringLiteral("0"));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(opened, QDir(tables).absolutePath());
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        ASSERT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1116);
        EXPECT_TRUE(m_doc->m_algorithm.GetOperandAt(line).endsWith(QStringLiteral(" 0 \"") + name + QLatin1Char('"')))
            << m_doc->m_algorithm.GetOperandAt(line).toStdString();
        if (there) {
            EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 1);
        } else {
            EXPECT_EQ(Shown().size(), 1);
            EXPECT_TRUE(Shown().value(0).contains(kv::FormatStr(2142, QDir::toNativeSeparators(table))))
                << Shown().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);
        }
        kv::CurrentRecordingService()->Clear();
        // The next try imports into the draft as it was.
        m_doc->m_algorithm.GotoRecord(line);
        m_doc->m_algorithm.Delete();
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
    }
}

// "Модуль": a module chosen in the dialog outside the algorithm folder is
// called where it lies.
TEST_F(MastersProgramTest, ModuleCallTakesTheFileChosenInItsDialog)
{
    const QString elsewhere = m_tmp.filePath(QStringLiteral("other folder"));
    QDir().mkpath(elsewhere);
    CVuredaruzazDoc* module = m_app->NewDocument();
    SetRows(module->m_algorithm, {{1029, QString()}, {1011, QStringLiteral("ZM 7")}, {1030, QString()}, {0, QString()}});
    ASSERT_TRUE(module->SaveAs(elsewhere + QStringLiteral("/семь.cnstr")));
    CICDocViews* views = m_app->ViewsOf(m_doc);
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(views->Frames().front());
    ASSERT_EQ(m_app->GetActiveDoc(), m_doc);

    ModalSteps steps;
    steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(elsewhere + QStringLiteral("/семь.cnstr"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const int line = m_doc->m_algorithm.GetCurrentLine();
    m_app->StartOperatorMaster(1028);
    Key(m_view, Qt::Key_Escape);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1028);
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line), QLatin1Char('"') + elsewhere + QStringLiteral("/семь\""));
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line + 1) << Shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_app->MainFrame()->OutputBar()->GetLines().contains(QStringLiteral("ZM = 7.000000")));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A module file that cannot be read (cut short): the call is given up,
// the loader's message shown, no row written; twice.
TEST_F(MastersProgramTest, ModuleCallOfAFileThatCannotBeReadWritesNothing)
{
    const QString path = m_tmp.filePath(QStringLiteral("битый.cnstr"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x01\x02\x03", 3);
    }
    CICDocViews* views = m_app->ViewsOf(m_doc);
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(views->Frames().front());
    ASSERT_EQ(m_app->GetActiveDoc(), m_doc);
    const int rows = m_doc->m_algorithm.GetNumRecords();
    const int line = m_doc->m_algorithm.GetCurrentLine();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        {
            ModalSteps steps;
            steps.Answer<QFileDialog>([&](QFileDialog* dialog) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(path);
                QTest::keyClick(name, Qt::Key_Return);
            });
            m_app->StartOperatorMaster(1028);
        }
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_FALSE(Shown().isEmpty());
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
        EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 0);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), line);
    }
}

// "Создать модуль" with "Удалить неиспользуемые формулы?" answered Yes:
// the commented formulas go before the rows run, the formulas neither the
// rows before the block nor the block use go after; the formula the block
// reads stays, whatever a refresh of the unused formulas marked.
TEST_F(MastersProgramTest, CreateModuleCleansUpTheCommentedAndUnusedFormulas)
{
    kv::opt::SetBit(m_params->m_dwOptions1, kv::opt::DETAILED_MODULE_QUERIES, 1);
    CICFormulas& formulas = m_doc->m_formulas;
    formulas.AppendFormula(QStringLiteral("Ширина"), QStringLiteral("Ш"), QStringLiteral("10"));
    formulas.AppendFormula(QStringLiteral("Старая"), QStringLiteral("К"), QStringLiteral("5"));
    formulas.AppendFormula(QStringLiteral("Лишняя"), QStringLiteral("Н"), QStringLiteral("7"));
    auto rowOf = [&](const char* def) {
        for (int row = 0; row < formulas.GetNumRecords(); ++row)
            if (formulas.GetText(row, CICFormulas::fldDef) == QString::fromUtf8(def))
                return row;
        return -1;
    };
    formulas.CommentRecord(rowOf("К"));
    formulas.SetRecordUsed(rowOf("Ш"), 0);
    formulas.RecalculateAll();
    CICAlgorithm& alg = m_doc->m_algorithm;
    SetRows(alg, {{1000, QStringLiteral("Л 2000 2000")},
                  {1111, QStringLiteral("A - 0 0")},
                  {1011, QStringLiteral("X Ш*2")},
                  {0, QString()}});
    alg.SetCurrentLine(0);
    m_app->RunActive();
    alg.SetCopyRowStart(2);
    alg.SetCopyRowEnd(2);
    const QString path = AlgPath(QStringLiteral("cleaned.cnstr"));
    QFile::remove(path);
    m_app->SetSavePathAsk([&](const QString&, const QString&) { return path; });
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    EXPECT_TRUE(m_app->OnCommand(32981));
    EXPECT_NE(rowOf("Ш"), -1);
    EXPECT_EQ(rowOf("К"), -1);
    EXPECT_EQ(rowOf("Н"), -1);
    QStringList asked;
    for (const auto& e : kv::CurrentRecordingService()->shown)
        asked << e.text;
    EXPECT_EQ(asked, QStringList{kv::LoadStr(16776)});
}

// A run that stops inside a module: the document's windows name the
// algorithm and, after ": ", the module.
TEST_F(MastersProgramTest, WindowTitlesNameTheModuleTheRunStoppedIn)
{
    CVuredaruzazDoc* module = m_app->NewDocument();
    SetRows(module->m_algorithm, {{1029, QString()}, {1011, QStringLiteral("ZM 7")}, {1081, QString()},
                                  {1030, QString()}, {0, QString()}});
    ASSERT_TRUE(module->SaveAs(AlgPath(QStringLiteral("шаг.cnstr"))));
    CICDocViews* views = m_app->ViewsOf(m_doc);
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(views->Frames().front());
    CICAlgorithm& alg = m_doc->m_algorithm;
    SetRows(alg, {{1000, QStringLiteral("Л 2000 2000")}, {1028, QStringLiteral("\\шаг")}, {1011, QStringLiteral("ZA 1")},
                  {0, QString()}});
    ASSERT_TRUE(m_doc->SaveAs(AlgPath(QStringLiteral("главный.cnstr"))));
    alg.SetCurrentLine(0);
    kv::CurrentRecordingService()->answers = {kv::AnsOk};
    m_app->RunActive();
    ASSERT_EQ(m_doc->m_interpreter.GetModuleDepth(), 1) << Shown().join(QLatin1Char('\n')).toStdString();
    for (CChildFrame* frame : views->Frames())
        EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("главный.cnstr: шаг.cnstr ")))
            << frame->windowTitle().toStdString();
}

// A "Модуль" row edited from the operator list: the module's parameter
// table opens in call mode with the row's values. Below the cursor the
// changed row replaces the old one where it stands; at the cursor it is
// written and runs. No formulas are copied, Cancel changes nothing.
TEST_F(MastersProgramTest, AModuleRowOfTheOperatorListIsEditedInItsTable)
{
    CVuredaruzazDoc* module = m_app->NewDocument();
    SetRows(module->m_algorithm, {{1029, QStringLiteral("A B")},
                                  {1104, QStringLiteral("\"Ширина\" \"Длина\"")},
                                  {1030, QString()},
                                  {0, QString()}});
    ASSERT_TRUE(QDir().mkpath(AlgPath(QStringLiteral("Modules"))));
    ASSERT_TRUE(module->SaveAs(AlgPath(QStringLiteral("Modules/Сборка.cnstr"))));
    CICDocViews* views = m_app->ViewsOf(m_doc);
    ASSERT_FALSE(views->OperatorViews().isEmpty());
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(views->Frames().front());
    ASSERT_EQ(m_app->GetActiveDoc(), m_doc);
    CICAlgorithm& alg = m_doc->m_algorithm;
    SetRows(alg, {{1000, QStringLiteral("Л 2000 2000")},
                  {1111, QStringLiteral("A - 0 0")},
                  {1111, QStringLiteral("B - 100 0")},
                  {1028, QStringLiteral("\\Modules\\Сборка 1[A] 2[B]")},
                  {1111, QStringLiteral("C - 100 100")},
                  {0, QString()}});
    alg.SetCurrentLine(0);
    views->RunToLine(2);
    ASSERT_EQ(alg.GetCurrentLine(), 2);
    CVuredaruzazView* list = views->OperatorViews().front();
    const int formulas = m_doc->m_formulas.GetNumRecords();

    // The dialog shows the values and gets one changed, or is cancelled.
    QStringList shownValues;
    QString caption;
    auto edit = [&](const QString& value) {
        shownValues.clear();
        QTimer::singleShot(0, [&, value] {
            auto* dialog = qobject_cast<CICDlgGridModuleParamTable*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (value.isEmpty()) {
                dialog->reject();
                return;
            }
            caption = dialog->windowTitle();
            CICDSModuleParamTable* table = dialog->Table();
            for (int row = 0; row < table->GetNumRecords(); ++row)
                shownValues << table->GetField(CICDSModuleParamTable::colValue)->GetAsString(table->GetRecordPtr(row));
            table->GotoRecord(1);
            table->Edit();
            table->GetField(CICDSModuleParamTable::colValue)->SetAsString(value);
            table->Post();
            dialog->accept();
        });
        list->GetDataSet()->GotoRecord(3);
        EXPECT_TRUE(list->OnCommand(ID_EDIT_OPERATOR));
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    };
    edit(QStringLiteral("5"));
    EXPECT_EQ(shownValues, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(caption, kv::FormatStr(3185, QStringLiteral("\\Modules\\Сборка")));
    EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("\\Modules\\Сборка 1[A] 5[B]"));
    EXPECT_EQ(alg.GetCurrentLine(), 2);

    edit(QString());
    EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("\\Modules\\Сборка 1[A] 5[B]"));

    // At the cursor: the row is written again and runs.
    views->RunToLine(3);
    ASSERT_EQ(alg.GetCurrentLine(), 3);
    edit(QStringLiteral("7"));
    EXPECT_EQ(shownValues, (QStringList{QStringLiteral("1"), QStringLiteral("5")}));
    EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("\\Modules\\Сборка 1[A] 7[B]"));
    EXPECT_EQ(alg.GetOperatorIdAt(3), 1028);
    EXPECT_EQ(alg.GetOperatorIdAt(4), 1111);
    EXPECT_EQ(alg.GetCurrentLine(), 4);
    EXPECT_EQ(m_doc->m_formulas.GetNumRecords(), formulas);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A module whose name has a blank is called by its quoted name: its table
// shows the module's own picture, the quotes dropped, each time it opens.
TEST_F(MastersProgramTest, AQuotedModuleNameShowsItsPicture)
{
    CVuredaruzazDoc* module = m_app->NewDocument();
    SetRows(module->m_algorithm, {{1029, QStringLiteral("A B")},
                                  {1104, QStringLiteral("\"Ширина\" \"Длина\"")},
                                  {1030, QString()},
                                  {0, QString()}});
    ASSERT_TRUE(QDir().mkpath(AlgPath(QStringLiteral("Modules"))));
    ASSERT_TRUE(module->SaveAs(AlgPath(QStringLiteral("Modules/Моя сборка.cnstr"))));
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString bmp = AlgPath(QStringLiteral("Modules/Моя сборка.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    CICDocViews* views = m_app->ViewsOf(m_doc);
    ASSERT_FALSE(views->OperatorViews().isEmpty());
    m_app->MainFrame()->MdiArea()->setActiveSubWindow(views->Frames().front());
    CICAlgorithm& alg = m_doc->m_algorithm;
    SetRows(alg, {{1000, QStringLiteral("Л 2000 2000")},
                  {1111, QStringLiteral("A - 0 0")},
                  {1111, QStringLiteral("B - 100 0")},
                  {1028, QStringLiteral("\"\\Modules\\Моя сборка\" 1[A] 2[B]")},
                  {0, QString()}});
    alg.SetCurrentLine(0);
    views->RunToLine(2);
    CVuredaruzazView* list = views->OperatorViews().front();
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        QString shownPicture = QStringLiteral("(не открыт)");
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CICDlgGridModuleParamTable*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shownPicture = dialog->PicturePath();
            dialog->reject();
        });
        list->GetDataSet()->GotoRecord(3);
        EXPECT_TRUE(list->OnCommand(ID_EDIT_OPERATOR));
        EXPECT_EQ(QFileInfo(shownPicture), QFileInfo(bmp)) << shownPicture.toStdString();
        EXPECT_EQ(alg.GetOperandAt(3), QStringLiteral("\"\\Modules\\Моя сборка\" 1[A] 2[B]"));
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

QString CallValue(CICDSModuleParamTable& table, int row)
{
    return table.GetField(CICDSModuleParamTable::colValue)->GetAsString(table.GetRecordPtr(row));
}

// The module master's parameter table in a call takes its keys as they are
// pressed on its grid: Ctrl+A and Ctrl+Y add and delete no parameter;
// Ctrl+Enter fills a listed parameter from its value list,
// Ctrl+Shift+Enter any parameter from the list of all names, and
// Ctrl+Enter on a parameter without a list leaves it to a pick in the draft.
TEST_F(MastersProgramTest, ModuleCallTableTakesItsKeys)
{
    CICDSModuleParamTable table;
    FillParamTable(table, {{"Точка", "P", "", ""}, {"Ширина", "W", "[10][20 мм][30]", ""}});
    int rowsAfterKeys = -1;
    QString listTitle;
    QString chosenName = QStringLiteral("(не открыт)");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CICDlgGridModuleParamTable*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QWidget* grid = dialog->Grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
        rowsAfterKeys = table.GetNumRecords();

        table.GotoRecord(1);
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<CICDlgGrid*>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            listTitle = list->windowTitle();
            list->GetDataSet()->GotoRecord(1);
            list->OkButton()->click();
        });
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        grid->setFocus();

        table.GotoRecord(0);
        QTimer::singleShot(0, [&] {
            auto* names = qobject_cast<CDlgAllVars*>(QApplication::activeModalWidget());
            ASSERT_NE(names, nullptr);
            names->GetDataSet()->First();
            QTest::keyClick(names->Grid(), Qt::Key_Return);
            chosenName = names->result() == QDialog::Accepted ? names->GetSelectedName() : QStringLiteral("(не выбран)");
            if (names->isVisible())
                names->reject();
        });
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        grid->setFocus();

        table.GotoRecord(0);
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        if (dialog->isVisible())
            dialog->reject();
    });
    int picked = -1;
    const bool ok = m_app->MasterHost()->EditModuleCall(table, QStringLiteral("Параметры модуля"), QString(),
                                                        QStringLiteral("Карман"), QString(), &picked);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsAfterKeys, 2);
    EXPECT_EQ(listTitle, QStringLiteral("Ширина"));
    EXPECT_EQ(CallValue(table, 1), QStringLiteral("20"));
    EXPECT_EQ(CallValue(table, 0), chosenName);
    EXPECT_TRUE(ok);
    EXPECT_EQ(picked, 0);
}

// The operator palette of "Действия с точками" as the user drives it with
// the keys: Esc closes it and starts nothing; a name typed into its search
// box and Enter on its grid start that operator's master.
// The palette of the main operators is as wide as its columns are set:
// (column width - 10) x columns + 60; every other palette 580.
TEST_F(MastersProgramTest, MainOperatorPaletteIsAsWideAsItsColumns)
{
    DialogHooks::Install(*m_app);
    m_params->m_nMainOperatorColumnWidth = 200;
    m_params->m_nMainOperatorColumns = 3;
    for (const auto& [command, width] : {std::pair{33014, 630}, std::pair{32829, 580}}) {
        int shown = 0;
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<vuredaruzaz::CDlgOperators*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->Grid()->minimumWidth();
            dialog->reject();
        });
        m_app->OnCommand(command);
        EXPECT_EQ(shown, width) << command;
    }
}

TEST_F(MastersProgramTest, PaletteTakesEscapeAndEnterOnItsGrid)
{
    m_params->m_bAutoStartMaster = 1;
    DialogHooks::Install(*m_app);
    const auto palette = [this](const std::function<void(vuredaruzaz::CDlgOperators*)>& keys) {
        QTimer::singleShot(0, [keys] {
            auto* dialog = qobject_cast<vuredaruzaz::CDlgOperators*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            keys(dialog);
            if (dialog->isVisible())
                dialog->reject();   // the keys did nothing
        });
        m_app->OnCommand(32829);
        QCoreApplication::processEvents();
    };
    bool closed = false;
    palette([&closed](vuredaruzaz::CDlgOperators* dialog) {
        dialog->Grid()->setFocus();
        QTest::keyClick(dialog->Grid(), Qt::Key_Escape);
        closed = !dialog->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);

    palette([](vuredaruzaz::CDlgOperators* dialog) {
        Type(dialog->LocateEdit(), QStringLiteral("Точка"));
        dialog->Grid()->setFocus();
        QTest::keyClick(dialog->Grid(), Qt::Key_Return);
    });
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_doc->m_nLastOperator, 1111);
    m_app->OnCommand(32882);
}

// A category palette opens with the focus in its search box: the name the
// user types at once finds the operator, and Enter starts its master.
TEST_F(MastersProgramTest, PaletteTakesTypingAtOnce)
{
    m_params->m_bAutoStartMaster = 1;
    DialogHooks::Install(*m_app);
    QString typed;
    QTimer::singleShot(0, [&typed] {
        auto* dialog = qobject_cast<vuredaruzaz::CDlgOperators*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        Type(focus, QStringLiteral("Точка"));
        typed = dialog->LocateEdit()->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    m_app->OnCommand(32829);
    QCoreApplication::processEvents();
    EXPECT_EQ(typed, QStringLiteral("Точка"));
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_doc->m_nLastOperator, 1111);
    m_app->OnCommand(32882);
}

// Moving the focus in the call table highlights, in the draft, the object
// the focused parameter names; the parameter left, and closing the table,
// give the object back its own look.
TEST_F(MastersProgramTest, ModuleCallTableHighlightsTheObjectOfTheFocusedRow)
{
    CICDraft& draft = m_doc->m_draft;
    ASSERT_NE(draft.FindObject(QStringLiteral("B")), nullptr);
    const int rowB = draft.GetCurRecord();
    ASSERT_NE(draft.FindObject(QStringLiteral("C")), nullptr);
    const int rowC = draft.GetCurRecord();
    CICDSModuleParamTable table;
    FillParamTable(table, {{"Начало", "P1", "", "B"}, {"Конец", "P2", "", "C"}});
    std::vector<std::pair<bool, bool>> shown;   // B, C highlighted after each step
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CICDlgGridModuleParamTable*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        CICDbGrid* grid = dialog->Grid();
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + 1, grid->GetFixedColumnCount(), &cell));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        shown.emplace_back(m_view->IsRowHighlighted(rowB), m_view->IsRowHighlighted(rowC));
        QTest::keyClick(grid, Qt::Key_Up);
        shown.emplace_back(m_view->IsRowHighlighted(rowB), m_view->IsRowHighlighted(rowC));
        dialog->reject();
    });
    int picked = -1;
    EXPECT_FALSE(m_app->MasterHost()->EditModuleCall(table, QStringLiteral("Параметры модуля"), QString(),
                                                     QStringLiteral("Карман"), QString(), &picked));
    using Steps = std::vector<std::pair<bool, bool>>;
    EXPECT_EQ(shown, (Steps{{false, true}, {true, false}}));
    EXPECT_FALSE(m_view->IsRowHighlighted(rowB));
    EXPECT_FALSE(m_view->IsRowHighlighted(rowC));
}

// "Показать точки": moving the focus in the list of points highlights the
// focused point in the draft and gives the one left its own look; closing
// the list leaves nothing highlighted.
TEST_F(MastersProgramTest, DraftObjectListHighlightsTheFocusedObject)
{
    DialogHooks::Install(*m_app);
    ASSERT_TRUE(m_app->OnCommand(32824));
    CDlgDraftShow* list = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<CDlgDraftShow*>(window); shown != nullptr && shown->isVisible())
            list = shown;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(list));
    CICDraft& draft = m_doc->m_draft;
    ASSERT_GE(draft.GetNumShowRecords(), 2);
    const int first = draft.GetRecordRealNumber(0);
    const int second = draft.GetRecordRealNumber(1);
    CICDbGrid* grid = list->Grid();
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + 1, grid->GetFixedColumnCount(), &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(m_view->IsRowHighlighted(first));
    EXPECT_TRUE(m_view->IsRowHighlighted(second));
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_TRUE(m_view->IsRowHighlighted(first));
    EXPECT_FALSE(m_view->IsRowHighlighted(second));
    list->reject();
    EXPECT_FALSE(m_view->IsRowHighlighted(first));
}

// The input masters in the program: points placed from clicked base points,
// a point at a direction chosen on the draft and a distance typed, and the
// crossing of two segments picked near it; each row lands at the cursor,
// runs, and the draft holds the points where they belong.
class InputMastersProgramTest : public MastersProgramTest
{
protected:
    // A click at a world position of the draft: left, or right (lines).
    void ClickAt(double x, double y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at = m_view->WorldToClient(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, m_view->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(m_view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, m_view->mapToGlobal(at), button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(m_view, &release);
    }
    const CICGeomPoint* PointNamed(const QString& name) const
    {
        CICDraftObject* object = m_doc->m_draft.FindObject(name);
        return object != nullptr ? dynamic_cast<const CICGeomPoint*>(object->GetGeom()) : nullptr;
    }
    QString FirstWord(int row) const { return m_doc->m_algorithm.GetOperandAt(row).section(QLatin1Char(' '), 0, 0); }
};

TEST_F(InputMastersProgramTest, PointsDirectionAndCrossingFromTheMouse)
{
    CVuredaruzazDoc* doc = m_app->NewDocument();
    ASSERT_EQ(m_app->GetActiveDoc(), doc);
    CICAlgorithm& alg = doc->m_algorithm;
    auto answers = [&](int id, const QStringList& texts) {
        m_app->StartOperatorMaster(id);
        ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr) << id;
        for (const QString& text : texts)
            Answer(text);
    };
    answers(1000, {QStringLiteral("2000"), QStringLiteral("2000"), QString()});
    answers(1111, {QStringLiteral("-"), QStringLiteral("300"), QStringLiteral("400")});
    ASSERT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    m_doc = doc;
    const QString p1 = FirstWord(1);
    for (CChildFrame* frame : m_app->ViewsOf(doc)->Frames())
        if (frame->GetKind() == CChildFrame::Tabs) {
            m_view = frame->TabView()->GetChild();
            frame->resize(1000, 1000);
        }
    ASSERT_NE(m_view, nullptr);
    QApplication::processEvents();
    m_view->Fit();
    // Lengths are typed in the document's unit.
    const double unit = doc->m_interpreter.Calculator().GetUnitFactor();

    // Two points placed from the clicked first one.
    for (const QStringList& offsets : {QStringList{"600", "0"}, QStringList{"0", "600"}}) {
        m_app->StartOperatorMaster(1111);
        ClickOn(p1);
        for (const QString& offset : offsets)
            Answer(offset);
        EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    }
    const QString p2 = FirstWord(2);
    const QString p3 = FirstWord(3);
    EXPECT_EQ(alg.GetOperandAt(2), p2 + QLatin1Char(' ') + p1 + QStringLiteral(" 600 0"));

    // "Отложить" from the second point: up, chosen on the arrows; 600.
    m_app->StartOperatorMaster(1150);
    ClickOn(p2);
    ASSERT_NE(doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(doc->m_interpreter.GetActiveMaster()->IsKindOf(QStringLiteral("CICMasterStraightDirection")));
    ClickAt(900 * unit, 600 * unit);
    Answer(QStringLiteral("600"));
    EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(alg.GetOperandAt(4).startsWith(p2 + QStringLiteral(" ВВЕРХ 600 "))) << alg.GetOperandAt(4).toStdString();
    const QString p4 = alg.GetOperandAt(4).section(QLatin1Char(' '), 3, 3);

    // Two segments that cross at (600, 700). The line "Отложить" drew ends
    // at the second and fourth points: of the two the chooser offers, the
    // point.
    const QStringList points{p1, p2, p3, p4};
    const ListChoices choices([points](const QStringList& names) {
        for (const QString& name : names)
            if (points.contains(name))
                return name;
        return QString();
    });
    for (const auto& [from, to] : {std::pair{p1, p4}, std::pair{p2, p3}}) {
        m_app->StartOperatorMaster(1002);
        ClickOn(from);
        ClickOn(to);
        EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    }
    const QString s1 = FirstWord(5);
    const QString s2 = FirstWord(6);

    // Their crossing: both picked near it; the only one is taken at once.
    m_app->StartOperatorMaster(1008);
    ClickAt(570 * unit, 670 * unit, Qt::RightButton);
    ClickAt(630 * unit, 670 * unit, Qt::RightButton);
    EXPECT_EQ(doc->m_interpreter.GetActiveMaster(), nullptr);
    const QString x = FirstWord(7);
    EXPECT_EQ(alg.GetOperandAt(7), x + QLatin1Char(' ') + s1 + QLatin1Char(' ') + s2 + QStringLiteral(" 1"));

    QList<int> ids;
    for (int row = 0; row < alg.GetNumRecords(); ++row)
        if (alg.GetOperatorIdAt(row) != 0)
            ids << alg.GetOperatorIdAt(row);
    EXPECT_EQ(ids, (QList<int>{1000, 1111, 1111, 1111, 1150, 1002, 1002, 1008}));
    const struct
    {
        QString name;
        double x, y;
    } expected[] = {{p2, 900, 400}, {p3, 300, 1000}, {p4, 900, 1000}, {x, 600, 700}};
    for (const auto& e : expected) {
        const CICGeomPoint* p = PointNamed(e.name);
        ASSERT_NE(p, nullptr) << e.name.toStdString();
        EXPECT_NEAR(p->x, e.x * unit, 1e-6) << e.name.toStdString();
        EXPECT_NEAR(p->y, e.y * unit, 1e-6) << e.name.toStdString();
    }
    EXPECT_EQ(alg.GetCurrentLine(), 8);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// A click on a point where a length is asked measures from it: the
// distance master starts, and its text lands on the input line.
TEST_F(InputMastersProgramTest, AClickWhereALengthIsAskedMeasures)
{
    m_app->StartOperatorMaster(1111);
    CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
    ClickOn(QStringLiteral("A"));
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
    ClickOn(QStringLiteral("B"));
    ASSERT_TRUE(m_doc->m_interpreter.GetActiveMaster()->IsKindOf(QStringLiteral("CICMasterDistance")));
    ClickOn(QStringLiteral("C"));
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("|B;C|"));
    Key(m_app->MainFrame()->OutputBar()->Input(), Qt::Key_Return);
    EXPECT_EQ(dynamic_cast<CICMasterBase*>(master)->GetInputs().value(2), QStringLiteral("|B;C|"));
}

// What the masters refuse leaves them waiting and the algorithm as it was:
// a click on nothing, a line where a point is asked, Esc in the chooser.
TEST_F(InputMastersProgramTest, BadPicksKeepTheMasterWaiting)
{
    const int rows = m_doc->m_algorithm.GetNumRecords();
    m_app->StartOperatorMaster(1150);
    CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
    ASSERT_NE(master, nullptr);
    ClickAt(1500, 1500);   // nothing there
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
    Answer(QStringLiteral("нет"));   // no such object: its message
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
    EXPECT_EQ(Shown().size(), 1);
    ClickOn(QStringLiteral("A"));
    ASSERT_TRUE(m_doc->m_interpreter.GetActiveMaster()->IsKindOf(QStringLiteral("CICMasterStraightDirection")));
    // Esc on the draft ends it all; nothing written.
    Key(m_view, Qt::Key_Escape);
    EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
}

// A double click on a point gives the master that point once: the second
// press of a double click is no new pick, on the draft as in a view action.
TEST_F(MastersProgramTest, DoubleClickOnAPointIsOnePick)
{
    m_app->StartOperatorMaster(1002);
    auto* master = dynamic_cast<CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(master, nullptr);
    const int inputs = master->GetInputCount();
    const auto* p = dynamic_cast<const CICGeomPoint*>(m_doc->m_draft.FindObject(QStringLiteral("B"))->GetGeom());
    ASSERT_NE(p, nullptr);
    const QPointF at = m_view->WorldToClient(p->x, p->y);
    // As the window system hands a double click over.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, m_view->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view, &event);
    }
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
    EXPECT_EQ(master->GetInputCount(), inputs + 1);
    EXPECT_EQ(master->GetInputs().value(inputs), QStringLiteral("B"));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// With "Задавать припуски на шов отдельным окном" the seam operator asks
// every allowance in its own window, the grid of the values given before:
// the number typed there is the operand (a decimal comma a point), an empty
// one is 0; the next window offers the values given.
TEST_F(MastersProgramTest, SeamAllowancesInTheirOwnWindow)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
                                 {1111, QStringLiteral("B - 100 0")}, {1111, QStringLiteral("C - 100 100")},
                                 {1002, QStringLiteral("ab A B")}, {1002, QStringLiteral("bc B C")},
                                 {1002, QStringLiteral("ca C A")}, {1026, QStringLiteral("Д A ab B bc C ca")},
                                 {0, QString()}});
    m_doc->m_algorithm.SetCurrentLine(0);
    m_app->RunActive();
    ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("Д")), nullptr);
    m_params->m_dwOptions2 |= kv::opt::SEAM_ALLOWANCES_IN_WINDOW;
    QStringList captions;
    QStringList answers{QStringLiteral("1,5"), QString()};
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        captions << dialog->windowTitle();
        if (answers.isEmpty()) {
            dialog->reject();
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(answers.takeFirst());
        dialog->accept();
    });
    watch.start();
    m_app->StartOperatorMaster(1063);
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    // The piece comes from its first point.
    for (const QString& answer : {QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B")}) {
        if (m_doc->m_interpreter.GetActiveMaster() == nullptr)
            break;
        Answer(answer);
    }
    watch.stop();
    auto* master = dynamic_cast<CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(captions.value(0), kv::LoadStr(16536));
    EXPECT_TRUE(master->GetInputs().contains(QStringLiteral("1.5"))) << master->GetInputs().join(' ').toStdString();
    EXPECT_TRUE(master->GetInputs().contains(QStringLiteral("0"))) << master->GetInputs().join(' ').toStdString();
    EXPECT_TRUE(GridEdit::ReadHistory(QStringLiteral("SeamValues")).contains(QStringLiteral("1.5")));
}

// The seam values offered come from the user's settings file as it was
// edited by hand: a list stops at its first empty entry, and a plain text
// in its place offers nothing; the value typed is then kept as a list.
TEST_F(MastersProgramTest, SeamValuesOfferedFollowAHandEditedSettingsFile)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 0 0")},
                                 {1111, QStringLiteral("B - 100 0")}, {1111, QStringLiteral("C - 100 100")},
                                 {1002, QStringLiteral("ab A B")}, {1002, QStringLiteral("bc B C")},
                                 {1002, QStringLiteral("ca C A")}, {1026, QStringLiteral("Д A ab B bc C ca")},
                                 {0, QString()}});
    m_params->m_dwOptions2 |= kv::opt::SEAM_ALLOWANCES_IN_WINDOW;
    const QString key = CICParams::CommonKeyFor(kv::VersionText());
    const QString name = QStringLiteral("SeamValues");
    const struct
    {
        bool list;
        QStringList stored;
        QStringList offered;
    } cases[] = {
        {true, {QStringLiteral("1.5"), QString(), QStringLiteral("2")}, {QStringLiteral("1.5")}},
        {false, {QStringLiteral("1.5")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.join(QLatin1Char('|')).toStdString());
        if (c.list)
            kv::RegStore::WriteMultiString(kv::RegHive::CurrentUser, key, name, c.stored);
        else
            kv::RegStore::WriteString(kv::RegHive::CurrentUser, key, name, c.stored.front());
        m_doc->m_algorithm.SetCurrentLine(0);
        m_app->RunActive();
        QStringList offered;
        bool seen = false;
        QStringList answers{QStringLiteral("3"), QString()};
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            if (auto* grid = dialog->findChild<CICDbGrid*>(); grid != nullptr && !seen) {
                seen = true;
                CICDataSet* data = grid->GetDataSet();
                for (int row = 0; data != nullptr && row < data->GetNumRecords(); ++row)
                    offered << data->GetField(0)->GetAsString(data->GetRecordPtr(row));
            }
            if (answers.isEmpty()) {
                dialog->reject();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(answers.takeFirst());
            dialog->accept();
        });
        watch.start();
        m_app->StartOperatorMaster(1063);
        for (const QString& answer : {QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B")}) {
            if (m_doc->m_interpreter.GetActiveMaster() == nullptr)
                break;
            Answer(answer);
        }
        watch.stop();
        if (m_doc->m_interpreter.GetActiveMaster() != nullptr)
            m_app->OnCommand(32882);   // "Отменить мастер"
        EXPECT_TRUE(seen);
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(GridEdit::ReadHistory(name).contains(QStringLiteral("3")));
        kv::RegStore::DeleteValue(kv::RegHive::CurrentUser, key, name);
    }
}

// "Импорт рисунка" as a fast typist drives it: the file chosen, the name is
// the file's (taken at once, shown in the log), and the further keys are
// queued for the window before the step that takes the one before has ended
// (its preview loads the picture). Each key reaches the input line that has
// the focus when it comes, in order, so the row holds all that was typed.
TEST_F(MastersProgramTest, PictureImportTakesKeysTypedAhead)
{
    const QString folder = QDir::fromNativeSeparators(m_params->m_strPicturePath);
    QDir().mkpath(folder);
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("ahead.bmp"))));
    const int line = m_doc->m_algorithm.GetCurrentLine();
    {
        ModalSteps steps;
        steps.Answer<QFileDialog>([](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, QStringLiteral("ahead.bmp"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_app->StartOperatorMaster(1105);
    }
    ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(m_app->MainFrame()->OutputBar()->GetLines().contains(kv::LoadStr(16666) + QStringLiteral(": ahead")));
    EXPECT_EQ(m_app->GetInputPrompt(), kv::LoadStr(16669) + QLatin1Char(':'));

    // Scale 1 and dx 0 queued at once; dy -30 typed the moment the dy
    // prompt shows, while that step still works, and Enter (twice: no base
    // point) as soon as the -30 shows.
    QWindow* window = m_app->MainFrame()->windowHandle();
    ASSERT_NE(window, nullptr);
    auto typeAhead = [window](const QString& typed) {
        for (QChar c : typed) {
            const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : int(c.unicode());
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
    };
    CICOutputEdit* input = m_app->MainFrame()->OutputBar()->Input();
    const QString dyPrompt = kv::LoadStr(16668) + QLatin1Char(':');
    int dyTyped = 0;
    QObject typist;   // ends the watch with the test
    QObject::connect(input, &QLineEdit::textChanged, &typist, [&] {
        if (input->GetPrompt() != dyPrompt)
            return;
        if (dyTyped == 0) {
            dyTyped = 1;
            typeAhead(QStringLiteral("-30"));
        } else if (dyTyped == 1 && input->GetTypedText() == QStringLiteral("-30")) {
            dyTyped = 2;
            typeAhead(QStringLiteral("\r\r"));
        }
    });
    typeAhead(QStringLiteral("1\r0\r"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_doc->m_interpreter.GetActiveMaster() == nullptr; }))
        << m_app->MainFrame()->OutputBar()->GetLines().join(QLatin1Char('|')).toStdString() << " / "
        << input->text().toStdString();
    EXPECT_EQ(m_doc->m_algorithm.GetOperatorIdAt(line), 1105);
    EXPECT_EQ(m_doc->m_algorithm.GetOperandAt(line).trimmed(), QStringLiteral("ahead.bmp ahead 1 0 -30"));
    EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("ahead")), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// "Импорт рисунка" with a damaged picture chosen: the preview that loads
// it says so, nothing is added and no row is written; chosen again, the
// same.
TEST_F(MastersProgramTest, PictureImportOfADamagedFileSaysSo)
{
    const QString folder = QDir::fromNativeSeparators(m_params->m_strPicturePath);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM this is no picture");
    file.close();
    const int rows = m_doc->m_algorithm.GetNumRecords();
    const int records = m_doc->m_draft.GetNumRecords();
    for (int time = 0; time < 2; ++time) {
        kv::CurrentRecordingService()->Clear();
        {
            ModalSteps steps;
            steps.Answer<QFileDialog>([](QFileDialog* dialog) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                QTest::keyClicks(name, QStringLiteral("broken.bmp"));
                QTest::keyClick(name, Qt::Key_Return);
            });
            m_app->StartOperatorMaster(1105);
        }
        const QString shown = Shown().join(QLatin1Char('\n'));
        EXPECT_TRUE(shown.contains(kv::LoadStr(5064).section(QLatin1Char('%'), 0, 0))) << time << " " << shown.toStdString();
        if (m_doc->m_interpreter.GetActiveMaster() != nullptr)
            QTest::keyClick(m_app->MainFrame()->OutputBar()->Input(), Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr) << time;
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows) << time;
        EXPECT_EQ(m_doc->m_draft.GetNumRecords(), records) << time;
        EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("broken")), nullptr) << time;
    }
}

} // namespace
