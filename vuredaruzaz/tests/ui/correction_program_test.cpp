// The graphic line correction in the construction program: a smooth line
// corrected by dragging on the draft view, the row written and run; the
// saved algorithm opens again and runs to the same curve.

#include "inputkit.h"
#include "shelltestkit.h"

#include "draft/draft.h"
#include "geometry/geomsplain.h"
#include "interpreter/interpreter.h"
#include "masters/mastercorrection.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/outputbar.h"

#include <QImage>
#include <QTest>

namespace {

using namespace kvtest;

class CorrectionProgramTest : public NewDocumentShellTest
{
protected:
    CICDraftView* View()
    {
        for (CChildFrame* frame : m_app->ViewsOf(m_doc)->Frames())
            if (frame->GetKind() == CChildFrame::Tabs)
                return frame->TabView()->GetChild();
        return nullptr;
    }
    void Answer(const QString& text)
    {
        QWidget* input = m_app->MainFrame()->OutputBar()->Input();
        Type(input, text);
        Key(input, Qt::Key_Return);
    }
    static std::vector<CICGeomPoint> Nodes(CVuredaruzazDoc& doc)
    {
        std::vector<CICGeomPoint> nodes;
        CICDraftObject* object = doc.m_draft.FindObject(QStringLiteral("sm"));
        const auto* line = object != nullptr ? dynamic_cast<const CICGeomSplain*>(object->GetGeom()) : nullptr;
        for (int i = 0; line != nullptr && i < line->GetNodeCount(); ++i) {
            CICGeomPoint p;
            line->GetNode(i, &p, nullptr, nullptr);
            nodes.push_back(p);
        }
        return nodes;
    }

    // The smooth line sm run, on a draft view of 800 by 800 fitted to it.
    CICDraftView* ShownSmoothLine()
    {
        SetRows(m_doc->m_algorithm, SmoothLineRows());
        m_app->RunActive();
        CICDraftView* view = View();
        if (view != nullptr) {
            view->resize(800, 800);
            view->Fit();
        }
        return view;
    }

    // The stretch dragged down with the left button held.
    static void DragDown(CICDraftView* view)
    {
        const QPointF from = view->WorldToClient(700, 400);
        const QPointF to = view->WorldToClient(700, 600);
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }

    // "По точкам" from the menu on the shown draft view: the line sm, its
    // two ends, two more nodes, the stretch dragged down, the row written.
    void CorrectByDragging(CICDraftView* view)
    {
        ASSERT_TRUE(m_app->IsCommandEnabled(32978));
        m_app->OnCommand(32978);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        for (const char* text : {"sm", "A", "B", "++"})
            Answer(QString::fromUtf8(text));
        DragDown(view);
        Answer(QString());
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
};

// Right after "По точкам" wrote its row and the row ran, "Отменить" is
// grey: the row lies above the algorithm's cursor, among the executed
// rows that cannot be changed. F9 steps back over it; then Ctrl+Z takes
// the row out and the line is as it was. Twice.
TEST_F(CorrectionProgramTest, CorrectionRowIsUndoneAfterAStepBack)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    const std::vector<CICGeomPoint> before = Nodes(*m_doc);
    CICDraftView* view = View();
    ASSERT_NE(view, nullptr);
    view->resize(800, 800);
    view->Fit();
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    CICAlgorithm& alg = m_doc->m_algorithm;
    const int rows = alg.GetNumRecords();
    const int line = alg.GetCurrentLine();
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        CorrectByDragging(view);
        ASSERT_EQ(alg.GetOperatorIdAt(line), 1045);
        ASSERT_EQ(alg.GetCurrentLine(), line + 1);
        EXPECT_NE(Nodes(*m_doc).size(), before.size());
        view->setFocus();
        EXPECT_FALSE(m_app->IsCommandEnabled(57643));
        PressInFront(m_app->MainFrame(), Qt::Key_F9);
        ASSERT_EQ(alg.GetCurrentLine(), line);
        EXPECT_TRUE(m_app->IsCommandEnabled(57643));
        PressInFront(m_app->MainFrame(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(alg.GetNumRecords(), rows);
        EXPECT_EQ(alg.GetOperatorIdAt(line), 0);
        EXPECT_EQ(Nodes(*m_doc).size(), before.size());
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(CorrectionProgramTest, DraggedCurveSavedReopenedAndRunAgain)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    const std::vector<CICGeomPoint> before = Nodes(*m_doc);
    ASSERT_GE(before.size(), 4u);
    CICDraftView* view = View();
    ASSERT_NE(view, nullptr);
    view->resize(800, 800);
    view->Fit();

    // "По точкам" from the menu: the line, its two ends, two more nodes,
    // then the stretch dragged with the left button held.
    ASSERT_TRUE(m_app->IsCommandEnabled(32978));
    m_app->OnCommand(32978);
    CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите линию :"));
    for (const char* text : {"sm", "A", "B", "++"})
        Answer(QString::fromUtf8(text));
    ASSERT_EQ(master->GetPickMode(), 17);
    DragDown(view);
    // The draft is untouched until the row is written.
    EXPECT_EQ(Nodes(*m_doc).size(), before.size());
    Answer(QString());
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    int rows = 0;
    for (int i = 0; i < m_doc->m_algorithm.GetNumRecords(); ++i)
        rows += m_doc->m_algorithm.GetOperatorIdAt(i) == 1045 ? 1 : 0;
    ASSERT_EQ(rows, 1);
    const std::vector<CICGeomPoint> corrected = Nodes(*m_doc);
    ASSERT_FALSE(corrected.empty());
    // The curve was pulled towards the mouse.
    double highest = 0;
    for (const CICGeomPoint& p : corrected)
        highest = std::max(highest, p.y);
    EXPECT_GT(highest, 450);

    ASSERT_TRUE(m_app->SaveActiveAs(AlgPath(QStringLiteral("Коррекция.cnstr")), CVuredaruzazDoc::CURRENT_VERSION));
    m_app->MainFrame()->MdiArea()->closeAllSubWindows();
    ASSERT_TRUE(m_app->Documents().isEmpty());
    CVuredaruzazDoc* reopened = m_app->OpenDocument(AlgPath(QStringLiteral("Коррекция.cnstr")));
    ASSERT_NE(reopened, nullptr);
    m_app->RunActive();
    const std::vector<CICGeomPoint> again = Nodes(*reopened);
    ASSERT_EQ(again.size(), corrected.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_NEAR(again[i].x, corrected[i].x, 1e-4) << i;
        EXPECT_NEAR(again[i].y, corrected[i].y, 1e-4) << i;
    }
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
}

// The Bezier correction draws its working line in the masters' colour
// "Линия" and its handles in the colour of free handles, over the
// master colour of its other objects.
TEST_F(CorrectionProgramTest, BezierCorrectionDrawsItsLineAndHandlesInTheMastersColours)
{
    CICDraftView* view = ShownSmoothLine();
    ASSERT_NE(view, nullptr);
    m_params->m_crMasterLineColour = 0x123456;
    m_params->m_crFreeHandleColour = 0x0A8A0A;
    m_params->m_crFixedHandleColour = 0x8A0A8A;
    const auto count = [view](uint32_t colour) { return PixelsOfColour(view, colour); };
    ASSERT_EQ(count(m_params->m_crMasterLineColour), 0);

    ASSERT_TRUE(m_app->IsCommandEnabled(32979));
    m_app->OnCommand(32979);
    for (const char* text : {"sm", "A", "B"})
        Answer(QString::fromUtf8(text));
    ASSERT_NE(dynamic_cast<CICMasterLineCorrection2*>(m_doc->m_interpreter.GetActiveMaster()), nullptr);
    EXPECT_GT(count(m_params->m_crMasterLineColour), 100);
    EXPECT_GT(count(m_params->m_crFreeHandleColour), 10);
    EXPECT_EQ(count(m_params->m_crFixedHandleColour), 0);
}

// "По принципу Безье": Shift with a drag on the first or the last main
// node does nothing and records nothing, also when Shift and the button
// are let go together, so that the button comes up without Shift. Twice
// each end; a plain drag of a handle's end after them is taken.
TEST_F(CorrectionProgramTest, ShiftDragOnAnEndOfTheStretchDoesNothing)
{
    CICDraftView* view = ShownSmoothLine();
    ASSERT_NE(view, nullptr);
    m_app->OnCommand(32979);
    for (const char* text : {"sm", "A", "B"})
        Answer(QString::fromUtf8(text));
    auto* master = dynamic_cast<CICMasterLineCorrection2*>(m_doc->m_interpreter.GetActiveMaster());
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(master->GetPickMode(), 17);
    const CICLineCorrection2& model = master->GetModel();
    const int inputs = master->GetInputCount();
    const int last = model.GetArmCount() - 1;
    ASSERT_GE(last, 1);
    const auto arms = [&model] {
        std::vector<double> all;
        for (int h = 0; h < model.GetArmCount(); ++h)
            all.insert(all.end(), {model.Arm(h).x1, model.Arm(h).y1, model.Arm(h).x2, model.Arm(h).y2});
        return all;
    };
    const std::vector<double> before = arms();
    const qsizetype lines = m_app->MainFrame()->OutputBar()->GetLines().size();
    for (int use = 0; use < 2; ++use)
        for (const int k : {0, last}) {
            SCOPED_TRACE(k);
            const QPoint from = view->WorldToClient(model.Arm(k).x1, model.Arm(k).y1).toPoint();
            const QPoint to = from + QPoint(0, 60);
            QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, from);
            QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, Qt::ShiftModifier, to);
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
            EXPECT_EQ(master->GetInputCount(), inputs);
            EXPECT_EQ(arms(), before);
            EXPECT_EQ(m_app->MainFrame()->OutputBar()->GetLines().size(), lines);
        }
    const QPoint from = view->WorldToClient(model.Arm(1).x2, model.Arm(1).y2).toPoint();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, Qt::NoModifier, from + QPoint(20, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 0));
    EXPECT_GT(master->GetInputCount(), inputs);
    EXPECT_NE(arms(), before);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    QTest::keyClick(m_app->MainFrame()->OutputBar()->Input(), Qt::Key_Escape);
}

// A stretch left without nodes between its ends, all taken away or its two
// ends at one node, is written without node or handle items and runs: the
// stretch straightened, or the line as it was.
TEST_F(CorrectionProgramTest, StretchWithoutNodesIsWrittenAndRuns)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    const std::vector<CICGeomPoint> before = Nodes(*m_doc);
    ASSERT_GE(before.size(), 4u);
    // More "-" than the stretch has nodes.
    const std::string all(before.size() + 10, '-');
    const struct
    {
        int command;
        std::vector<const char*> inputs;
        int operatorId;
        const char* row;
        size_t nodes;
    } cases[] = {{32978, {"sm", "A", "B", all.c_str()}, 1045, "sm A B", 2},
                 {32978, {"sm", "B", "B", "+"}, 1045, "sm B B", before.size()},
                 {32979, {"sm", "B", "B"}, 1121, "sm  -1  B B 0", before.size()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        SetRows(m_doc->m_algorithm, SmoothLineRows());
        m_app->RunActive();
        m_app->OnCommand(c.command);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        for (const char* text : c.inputs)
            Answer(QString::fromUtf8(text));
        Answer(QString());
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        kv::CurrentRecordingService()->Clear();
        const CICAlgorithm& alg = m_doc->m_algorithm;
        const int row = alg.GetNumRecords() - 2;
        EXPECT_EQ(alg.GetOperatorIdAt(row), c.operatorId);
        EXPECT_EQ(alg.GetOperandAt(row), QString::fromUtf8(c.row));
        // The row ran: the cursor is past it.
        EXPECT_EQ(alg.GetCurrentLine(), row + 1);
        EXPECT_EQ(Nodes(*m_doc).size(), c.nodes);
    }
}

// "C сохранением длины": a length of nothing or of no size is refused and
// asked again; one typed with blanks is written as one operand, so the row
// runs.
TEST_F(CorrectionProgramTest, KeptLengthIsOneOperandAndNotNothing)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    QLineEdit* input = m_app->MainFrame()->OutputBar()->Input();
    m_app->OnCommand(32980);
    CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
    ASSERT_NE(master, nullptr);
    Answer(QStringLiteral("sm"));
    const QString asked = m_app->GetInputPrompt();
    for (const char* length : {"", "0", "|sm| - |sm|"}) {
        SCOPED_TRACE(length);
        while (!m_app->GetInputText().isEmpty())
            Key(input, Qt::Key_Backspace);
        Answer(QString::fromUtf8(length));
        EXPECT_EQ(Shown().size(), 1);
        kv::CurrentRecordingService()->Clear();
        EXPECT_EQ(m_app->GetInputPrompt(), asked);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
    }
    while (!m_app->GetInputText().isEmpty())
        Key(input, Qt::Key_Backspace);
    for (const char* text : {"|sm| * 1", "A", "B"})
        Answer(QString::fromUtf8(text));
    Answer(QString());
    ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
    const CICAlgorithm& alg = m_doc->m_algorithm;
    const int row = alg.GetNumRecords() - 2;
    EXPECT_EQ(alg.GetOperatorIdAt(row), 1121);
    EXPECT_TRUE(alg.GetOperandAt(row).startsWith(QStringLiteral("sm |sm|*1  A B "))) << alg.GetOperandAt(row).toStdString();
    EXPECT_EQ(alg.GetCurrentLine(), row + 1);
}

// A kept length shorter than the stretch's chord cannot be drawn: when
// the two points are given the master says 16774; Esc then writes
// nothing and the line stays. Twice.
TEST_F(CorrectionProgramTest, KeptLengthTooShortSaysTheLineCannotBeDrawn)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    const std::vector<CICGeomPoint> before = Nodes(*m_doc);
    const int count = m_doc->m_algorithm.GetNumRecords();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->Clear();
        m_app->OnCommand(32980);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        Answer(QStringLiteral("sm"));
        while (!m_app->GetInputText().isEmpty())
            Key(m_app->MainFrame()->OutputBar()->Input(), Qt::Key_Backspace);
        for (const char* text : {"|sm| * 0.1", "A", "B"})
            Answer(QString::fromUtf8(text));
        ASSERT_EQ(Shown().size(), 1) << Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Shown()[0], kv::LoadStr(16774));
        Key(m_app->MainFrame()->OutputBar()->Input(), Qt::Key_Escape);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), count);
        EXPECT_EQ(Nodes(*m_doc).size(), before.size());
    }
}

// "По точкам" refuses a name of nothing, a point where the line is asked
// and a name of nothing where a point is asked, each at its step; F10
// before the two points says 5216; a text of no form in the correction
// step is kept as an input and changes nothing; Esc writes nothing; twice.
TEST_F(CorrectionProgramTest, RefusalsKeepTheStepAndEscWritesNothing)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    const std::vector<CICGeomPoint> before = Nodes(*m_doc);
    m_app->MainFrame()->show();
    QApplication::setActiveWindow(m_app->MainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->MainFrame()));
    const int rows = m_doc->m_algorithm.GetNumRecords();
    QWidget* input = m_app->MainFrame()->OutputBar()->Input();
    const auto messages = [] { return Shown().join(QLatin1Char('\n')); };
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        kv::CurrentRecordingService()->Clear();
        m_app->OnCommand(32978);
        const auto* master = dynamic_cast<const CICMasterBase*>(m_doc->m_interpreter.GetActiveMaster());
        ASSERT_NE(master, nullptr);
        AnswerOnInputLine(*m_app, QStringLiteral("нет"));
        EXPECT_EQ(messages(), kv::FormatStr(5015, QStringLiteral("нет")));
        kv::CurrentRecordingService()->Clear();
        AnswerOnInputLine(*m_app, QStringLiteral("A"));
        EXPECT_EQ(messages(), kv::FormatStr(5007, QStringLiteral("A")));
        EXPECT_EQ(master->GetInputCount(), 0);
        kv::CurrentRecordingService()->Clear();
        AnswerOnInputLine(*m_app, QStringLiteral("sm"));
        AnswerOnInputLine(*m_app, QStringLiteral("нет"));
        EXPECT_EQ(messages(), kv::FormatStr(5015, QStringLiteral("нет")));
        EXPECT_EQ(master->GetInputCount(), 1);
        kv::CurrentRecordingService()->Clear();
        AnswerOnInputLine(*m_app, QStringLiteral("A"));
        QTest::keyClick(input, Qt::Key_F10);
        EXPECT_EQ(messages(), kv::LoadStr(5216));
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), master);
        EXPECT_EQ(master->GetInputCount(), 2);
        kv::CurrentRecordingService()->Clear();
        AnswerOnInputLine(*m_app, QStringLiteral("B"));
        AnswerOnInputLine(*m_app, QStringLiteral("xyz"));
        EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();
        EXPECT_EQ(master->GetInputCount(), 4);
        QTest::keyClick(input, Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_EQ(m_doc->m_algorithm.GetNumRecords(), rows);
        const std::vector<CICGeomPoint> after = Nodes(*m_doc);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_DOUBLE_EQ(after[i].x, before[i].x) << i;
            EXPECT_DOUBLE_EQ(after[i].y, before[i].y) << i;
        }
    }
}

// "По точкам" writes K(t;h) against the chord from the lower to the higher
// node, whichever point came first, and keeps the points in the order
// given; a chord along y takes h from x; "++" then "---" leaves one node
// fewer than before; each row runs.
TEST_F(CorrectionProgramTest, KValuesAgainstTheChordWhicheverPointComesFirst)
{
    std::vector<std::pair<int, QString>> rows = SmoothLineRows();
    rows.insert(rows.end() - 1, {{1111, QStringLiteral("P - 100 100")},
                                 {1111, QStringLiteral("Q1 - 400 500")},
                                 {1111, QStringLiteral("Q2 - 400 900")},
                                 {1111, QStringLiteral("Q - 100 1300")},
                                 {1004, QStringLiteral("sv P Q1 Q2 Q")}});
    auto nodesOf = [this](const char* name) {
        std::vector<CICGeomPoint> nodes;
        const CICDraftObject* object = m_doc->m_draft.FindObject(QString::fromUtf8(name));
        const auto* line = object != nullptr ? dynamic_cast<const CICGeomSplain*>(object->GetGeom()) : nullptr;
        for (int i = 0; line != nullptr && i < line->GetNodeCount(); ++i) {
            CICGeomPoint p;
            line->GetNode(i, &p, nullptr, nullptr);
            nodes.push_back(p);
        }
        return nodes;
    };
    // The K items the stretch from the first to the last node gives.
    auto kItems = [](const std::vector<CICGeomPoint>& n) {
        QString text;
        const CICGeomPoint a = n.front(), b = n.back();
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        for (size_t i = 1; i + 1 < n.size(); ++i) {
            const double t = ((n[i].x - a.x) * dx + (n[i].y - a.y) * dy) / len2;
            const double fx = a.x + t * dx, fy = a.y + t * dy;
            const double h = std::fabs(dx) > 0.0001 ? (n[i].y - fy) / dx : -(n[i].x - fx) / dy;
            text += QString::asprintf(" K(%7.5lf;%7.5lf)", t, h);
        }
        return text;
    };
    const struct
    {
        const char* line;
        const char* first;
        const char* second;
        const char* change;
        int nodeChange;
    } cases[] = {{"sm", "A", "B", "x", 0},  {"sm", "B", "A", "x", 0}, {"sv", "P", "Q", "x", 0},
                 {"sv", "Q", "P", "x", 0},  {"sm", "A", "B", "++", 2}, {"sv", "Q", "P", "---", -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.line, c.first, c.second, c.change).toStdString());
        SetRows(m_doc->m_algorithm, rows);
        m_app->RunActive();
        const std::vector<CICGeomPoint> before = nodesOf(c.line);
        ASSERT_GE(before.size(), 3u);
        m_app->OnCommand(32978);
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        for (const char* text : {c.line, c.first, c.second, c.change})
            Answer(QString::fromUtf8(text));
        if (c.nodeChange == 2)
            Answer(QStringLiteral("---"));
        Answer(QString());
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        kv::CurrentRecordingService()->Clear();
        const CICAlgorithm& alg = m_doc->m_algorithm;
        const int row = alg.GetNumRecords() - 2;
        ASSERT_EQ(alg.GetOperatorIdAt(row), 1045);
        const QString head = QStringLiteral("%1 %2 %3").arg(c.line, c.first, c.second);
        const QString operand = alg.GetOperandAt(row);
        EXPECT_TRUE(operand.startsWith(head)) << operand.toStdString();
        const qsizetype inner = qsizetype(before.size()) - 2;
        const qsizetype expected = c.nodeChange == 2 ? inner - 1 : std::max<qsizetype>(0, inner + c.nodeChange);
        EXPECT_EQ(operand.count(QStringLiteral("K(")), expected) << operand.toStdString();
        if (c.nodeChange == 0) {
            EXPECT_EQ(operand, head + kItems(before));
        }
        EXPECT_EQ(alg.GetCurrentLine(), row + 1);
    }
}

} // namespace
