// The input line after a master's answer: an answer the master took leaves
// the line, one it refused stays to be corrected, and what the master put
// there itself stays. Driven through the program's own input line, the
// step forward command and the Bezier correction of the menu.

#include "shelltestkit.h"

#include "interpreter/interpreter.h"
#include "masters/masterbase.h"
#include "masters/masterexception.h"
#include "vuredaruzaz/ui/shellmasterhost.h"

#include <QApplication>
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
    for (const QString answer : {QStringLiteral("12"), QStringLiteral("7")}) {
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
