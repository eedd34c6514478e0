// The input line after a master's answer: an answer the master took leaves
// the line, one it refused stays to be corrected, and what the master put
// there itself stays. Driven through the program's own input line, the
// step forward command and the Bezier correction of the menu.

#include "shelltestkit.h"

#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "masters/masterexception.h"
#include "vuredaruzaz/ui/operatorpalette.h"
#include "vuredaruzaz/ui/shellmasterhost.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using namespace kvtest;

// Asks for numbers and takes them without a word on the line; anything
// else is refused; "?" is answered by offering "|л2|" for Enter.
class NumberProbeMaster : public CICMasterBase
{
public:
    using CICMasterBase::CICMasterBase;
    QString GetClassName() const override { return QStringLiteral("NumberProbeMaster"); }
    int Reset() override
    {
        CICMasterBase::Reset();
        SetPrompt(QStringLiteral("Число:"));
        return 1;
    }
    int CanStepForward() const override { return 1; }
    void AcceptInput(const QString& text) override
    {
        if (text == QStringLiteral("?")) {
            OfferForConfirmation(QStringLiteral("|л2|"));
            return;
        }
        bool number = false;
        text.toDouble(&number);
        if (!number)
            throw CICMasterException(QStringLiteral("Не число: ") + text);
        taken << text;
    }

    QStringList taken;
};

class InputLineTest : public NewDocumentShellTest
{
protected:
    QWidget* Input() const { return m_app->MainFrame()->OutputBar()->Input(); }
    void Answer(const QString& text)
    {
        Type(Input(), text);
        Key(Input(), Qt::Key_Return);
    }
    NumberProbeMaster* StartProbe()
    {
        auto master = std::make_unique<NumberProbeMaster>(m_doc->m_interpreter, m_doc, m_app->MasterHost());
        auto* probe = master.get();
        m_doc->m_interpreter.InstallMaster(std::move(master), false);
        probe->Reset();
        return probe;
    }
};

TEST_F(InputLineTest, AcceptedAnswerLeavesTheLineRefusedOneStays)
{
    NumberProbeMaster* probe = StartProbe();
    Answer(QStringLiteral("12"));
    ASSERT_EQ(probe->taken, QStringList{QStringLiteral("12")});
    EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Число:"));
    EXPECT_EQ(m_app->GetInputText(), QString());
    // The next answer is the next one typed, not the last one again.
    Answer(QStringLiteral("7"));
    EXPECT_EQ(probe->taken, (QStringList{QStringLiteral("12"), QStringLiteral("7")}));

    // Refused: the message is shown and the text waits to be corrected.
    Answer(QStringLiteral("7x"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Не число: 7x")});
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("7x"));
    Key(Input(), Qt::Key_Backspace);
    Key(Input(), Qt::Key_Return);
    EXPECT_EQ(probe->taken.last(), QStringLiteral("7"));
    EXPECT_EQ(m_app->GetInputText(), QString());

    // What the master offers after taking the answer stays for Enter.
    Answer(QStringLiteral("?"));
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("|л2|"));

    // The step forward command ("Шаг мастера вперед") is Enter too.
    kv::CurrentRecordingService()->Clear();
    m_app->MainFrame()->OutputBar()->SetPrompt(QStringLiteral("Число:"));
    Type(Input(), QStringLiteral("5"));
    m_app->OnCommand(32879);
    EXPECT_EQ(probe->taken.last(), QStringLiteral("5"));
    EXPECT_EQ(m_app->GetInputText(), QString());
    Type(Input(), QStringLiteral("5y"));
    m_app->OnCommand(32879);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Не число: 5y")});
    EXPECT_EQ(m_app->GetInputText(), QStringLiteral("5y"));
}

// While a master runs, the right button's release is Enter: the edit menu,
// which X11 opens with the press, does not take the click.
TEST_F(InputLineTest, RightClickAnswersWithoutTheEditMenu)
{
    NumberProbeMaster* probe = StartProbe();
    for (const QString& answer : {QStringLiteral("12"), QStringLiteral("7")}) {
        Type(Input(), answer);
        bool menu = false;
        QTimer::singleShot(50, [&menu] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menu = true;
                popup->close();
            }
        });
        const QPoint at(5, 5);
        QContextMenuEvent press(QContextMenuEvent::Mouse, at, Input()->mapToGlobal(at));
        QApplication::sendEvent(Input(), &press);
        QTest::mouseRelease(Input(), Qt::RightButton, Qt::NoModifier, at);
        QTest::qWait(100);
        EXPECT_FALSE(menu) << answer.toStdString();
        ASSERT_FALSE(probe->taken.isEmpty());
        EXPECT_EQ(probe->taken.last(), answer);
    }
}

// The Bezier correction answers its length question itself: a step back
// from the first point goes back to the line, so that the next answer is
// not taken as a length or left for the point.
TEST_F(InputLineTest, BezierStepBackSkipsTheAnsweredLengthQuestion)
{
    SetRows(m_doc->m_algorithm, SmoothLineRows());
    m_app->RunActive();
    const struct {
        int command;
        QString lengthPrompt;   // the prompt after the line; empty: the first point's
    } starts[] = {{32979, QString()}, {32980, QStringLiteral("Введите новую длину линии:")}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.command);
        m_app->OnCommand(start.command);
        CICMaster* master = m_doc->m_interpreter.GetActiveMaster();
        ASSERT_NE(master, nullptr);
        const QString linePrompt = m_app->GetInputPrompt();
        Answer(QStringLiteral("sm"));
        if (start.lengthPrompt.isEmpty())
            EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Укажите первую точку :"));
        else
            EXPECT_EQ(m_app->GetInputPrompt(), start.lengthPrompt);
        Key(Input(), Qt::Key_Backspace);   // the offered "|sm|" is edited, not the step
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier);
        QApplication::sendEvent(Input(), &back);
        EXPECT_EQ(m_app->GetInputPrompt(), linePrompt);
        // The line as it was typed, taken again by Enter; the ends follow.
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("sm"));
        EXPECT_EQ(master->GetPickMode(), 9);
        Answer(QString());
        if (!start.lengthPrompt.isEmpty())
            Answer(QString());
        Answer(QStringLiteral("A"));
        Answer(QStringLiteral("B"));
        EXPECT_EQ(m_app->GetInputPrompt(), QStringLiteral("Коррекция :"));
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('\n')).toStdString();
        Key(Input(), Qt::Key_Escape);
        ASSERT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
    }
}

} // namespace

// With the output bar hidden the prompt shows on the drafts: the answer is
// typed blind where the keyboard is after the master starts, and reaches
// the master's input line, never a name-mask box of the tool bar.
class HiddenInputLineTest : public SampleProgramTest
{
protected:
    // Alt+2, "Точка" typed in the palette, Enter.
    void StartPointMaster()
    {
        m_steps->Answer<vuredaruzaz::CDlgOperators>([](vuredaruzaz::CDlgOperators* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            Type(QApplication::focusWidget(), QStringLiteral("Точка"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        PressInFront(m_app->MainFrame(), Qt::Key_2, Qt::AltModifier);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    void TypeInFront(const QString& text)
    {
        m_app->MainFrame()->activateWindow();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    }
};

TEST_F(HiddenInputLineTest, BlindAnswerReachesTheMasterNotTheMaskBox)
{
    m_params->m_bAutoStartMaster = 1;
    CMainFrame* frame = m_app->MainFrame();
    QComboBox* mask = frame->MaskBox(CMainFrame::PointMask);
    ASSERT_NE(mask, nullptr);
    const QString maskBefore = mask->currentText();
    const QString storedBefore = m_params->m_strPointPrefix;
    // The offscreen screen is narrow: only the mask boxes stay on the bar,
    // shown as on a wide screen.
    QToolBar* bar = frame->ToolBar(CMainFrame::IDR_MAINFRAME);
    for (QAction* action : bar->actions())
        if (qobject_cast<QComboBox*>(bar->widgetForAction(action)) == nullptr)
            action->setVisible(false);
    QApplication::processEvents();
    ASSERT_TRUE(mask->isVisible());
    // The keyboard was in the input line when the bar was hidden.
    QTest::mouseClick(frame->OutputBar()->Input(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), frame->OutputBar()->Input());
    ChooseInMenu(QStringLiteral("Вид"), QStringLiteral("Окно вывода"));
    ASSERT_FALSE(frame->OutputBar()->isVisible());
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        StartPointMaster();
        ASSERT_NE(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        const QString prompt = m_app->GetInputPrompt();
        // The window system gives the main window the keyboard back after
        // the palette and again after a visit to another window.
        for (int away = 0; away < 2; ++away) {
            QApplication::setActiveWindow(nullptr);
            QApplication::processEvents();
            QApplication::setActiveWindow(frame);
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus != nullptr && focus != mask && !mask->isAncestorOf(focus));
        }
        TypeInFront(QStringLiteral("-x"));
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("-x"));
        PressInFront(frame, Qt::Key_Backspace);
        EXPECT_EQ(m_app->GetInputText(), QStringLiteral("-"));
        PressInFront(frame, Qt::Key_Backspace);
        EXPECT_EQ(m_app->GetInputText(), QString());
        EXPECT_EQ(mask->currentText(), maskBefore);
        EXPECT_EQ(m_params->m_strPointPrefix, storedBefore);
        // Enter gives the typed answer to the master: the next question.
        TypeInFront(QStringLiteral("-"));
        PressInFront(frame, Qt::Key_Return);
        EXPECT_NE(m_app->GetInputPrompt(), prompt);
        PressInFront(frame, Qt::Key_Escape);
        EXPECT_EQ(m_doc->m_interpreter.GetActiveMaster(), nullptr);
        EXPECT_FALSE(frame->OutputBar()->isVisible());
    }
    EXPECT_EQ(mask->currentText(), maskBefore);
    EXPECT_EQ(m_params->m_strPointPrefix, storedBefore);
}
