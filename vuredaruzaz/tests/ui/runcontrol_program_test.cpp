// The run keys as a user gives them: what the rows keep as problems that
// do not stop a run is shown after a row stepped on its own and at the end
// of every run, also of a run that steps over a call on its way; the model
// window that a rebuild opens again shows its trio.

#include "shelltestkit.h"

#include "draft/sheet.h"
#include "interpreter/algorithm.h"
#include "interpreter/interpreter.h"
#include "model/ui/dlgstandart.h"
#include "views/ui/modelview.h"

#include <QAction>
#include <QTest>

namespace {

using namespace kvtest;

class RunKeysTest : public RunKeysShellTest
{
};

// "Продлить" on a circle keeps its problem and goes on. Row by row with F10
// the problem shows after its row, once; a run to the pause that steps over
// the block call after it shows it at its end, and so does a run again. The
// same the second time round.
TEST_F(RunKeysTest, KeptProblemsShowAfterAStepAndAtTheEndOfEachRun)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                 {1003, QStringLiteral("O A 50")},       {1012, QStringLiteral("O")},
                                 {1171, QStringLiteral("Б 5")},          {1027, QString()},
                                 {1032, QStringLiteral("Конец")},        {1170, QStringLiteral("Б P")},
                                 {1167, QStringLiteral("SS 1")},         {1172, QStringLiteral("Б")},
                                 {1031, QStringLiteral("Конец")},        {0, QString()}});
    const QStringList kept = {kv::FormatStr(5209, QStringLiteral("Продлить")) + QLatin1Char('\n')
                              + kv::FormatStr(5049, QStringLiteral("O"), QStringLiteral("O"))};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Press(Qt::Key_F4, Qt::ControlModifier);
        kv::CurrentRecordingService()->Clear();
        for (int row = 0; row < 3; ++row)
            Press(Qt::Key_F10);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
        Press(Qt::Key_F10);
        EXPECT_EQ(Line(), 4);
        EXPECT_EQ(Shown(), kept);
        Press(Qt::Key_F10);
        EXPECT_EQ(Line(), 5);
        EXPECT_EQ(Shown(), kept);

        Press(Qt::Key_F4, Qt::ControlModifier);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ShiftModifier);
        EXPECT_EQ(Line(), 6);
        EXPECT_EQ(Shown(), kept);
        EXPECT_FALSE(m_doc->m_interpreter.IsRunning());
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Shown(), kept);
        EXPECT_EQ(Line(), 11);
    }
}

// The run keys where they have nothing to do: a step back at the start, a
// run or a step at the end and a return to the start there change nothing
// and say nothing, each time. A refused row names its line (cursor row + 1).
TEST_F(RunKeysTest, RunKeysAtTheirEndsChangeNothing)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                 {1111, QStringLiteral("B - 200 100")}, {0, QString()}});
    const auto has = [this](const char* name) { return m_doc->m_draft.FindObject(QString::fromUtf8(name)) != nullptr; };
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F4, Qt::ControlModifier);
        EXPECT_EQ(Line(), 0);
        Press(Qt::Key_F9);
        EXPECT_EQ(Line(), 0);
        EXPECT_FALSE(has("A"));
        Press(Qt::Key_F5);
        EXPECT_EQ(Line(), 3);
        Press(Qt::Key_F5);
        Press(Qt::Key_F10);
        EXPECT_EQ(Line(), 3);
        EXPECT_TRUE(has("A") && has("B"));
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    }
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                 {1111, QStringLiteral("A - 200 100")}, {0, QString()}});
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(Line(), 2);
        const QString said = Shown().join(QLatin1Char('|'));
        EXPECT_TRUE(said.contains(QStringLiteral("Строка 3"))) << said.toStdString();
    }
}

// A point beyond a small sheet grows the sheet to whole units around it; a
// step back gives the sheet its size again, a step forward grows it again.
TEST_F(RunKeysTest, SheetGrownByAPointShrinksBackWithTheStepBack)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 1 1")}, {1111, QStringLiteral("P - -5.4 20.6")}, {0, QString()}});
    m_doc->m_nUnitIndex = 0;
    m_doc->ApplyUnits();
    const auto rect = [this] {
        const CICSheet* sheet = m_doc->m_draft.GetSheetAt(0);
        return sheet != nullptr ? sheet->GetRect() : CICSheetRect {};
    };
    Press(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
    const CICSheetRect grown = rect();
    EXPECT_EQ(grown.left, -5);
    EXPECT_EQ(grown.top, 0);
    EXPECT_EQ(grown.right, 1);
    EXPECT_EQ(grown.bottom, 21);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        Press(Qt::Key_F9);
        EXPECT_EQ(Line(), 1);
        EXPECT_EQ(rect().left, 0);
        EXPECT_EQ(rect().bottom, 1);
        Press(Qt::Key_F10);
        EXPECT_TRUE(rect() == grown);
    }
}

class ModelWindowTest : public SampleProgramTest
{
protected:
    void Menu(int command)
    {
        QAction* action = m_app->MainFrame()->MenuCommand(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
        // The closed windows go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The pieces the open model window draws; -1 without one.
    int Drawn()
    {
        int drawn = -1;
        for (CChildFrame* frame : m_app->Frames())
            if (frame->GetKind() == CChildFrame::Model) {
                EXPECT_EQ(drawn, -1) << "two model windows";
                frame->ModelView()->resize(400, 300);
                QImage image(frame->ModelView()->size(), QImage::Format_RGB32);
                frame->ModelView()->render(&image);
                drawn = frame->ModelView()->GetDrawnCount();
            }
        return drawn;
    }
};

// "Создать модель заново" and "Индивидуальная модель" with the model window
// open close it and open it again: the new window shows the base trio's
// piece, not nothing. Twice each.
TEST_F(ModelWindowTest, WindowOpenedAgainAfterARebuildShowsItsTrio)
{
    CICModelLadderon& set = m_doc->m_model.GetMainLadderon();
    using I = CICModelLadderon::Index;
    for (const auto& [index, value] : {std::pair{I::minSize, 0}, {I::maxSize, 2}, {I::minHeight, 2}, {I::maxHeight, 2},
                                       {I::minFullness, 1}, {I::maxFullness, 1}})
        set.SetIndex(index, value);
    const auto grading = [this] { m_steps->Answer<CDlgStandart>([](CDlgStandart* dialog) { dialog->accept(); }); };
    grading();
    Menu(32814);
    ASSERT_EQ(m_doc->m_model.GetTrioCount(), 3);
    EXPECT_EQ(Drawn(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        grading();
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        Menu(32920);
        EXPECT_EQ(m_doc->m_model.GetTrioCount(), 3);
        EXPECT_EQ(Drawn(), 1);
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kv::CurrentRecordingService()->answers = {kv::AnsYes};
        Menu(32865);
        ASSERT_EQ(m_doc->m_model.GetTrioCount(), 1);
        EXPECT_TRUE(m_doc->m_model.m_bIndividual);
        EXPECT_EQ(Drawn(), 1);
    }
}

} // namespace
