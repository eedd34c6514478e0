// The output window's input line beyond typing: its clipboard commands and
// their enabling, Ctrl+Space for a designation under a running master, the
// right button as Enter or as "repeat the operator", and the font.

#include "shelltestkit.h"

#include <QClipboard>
#include <QMenuBar>

namespace {

using namespace kvtest;

TEST(OutputBarCommands, ClipboardCommandsOfTheInputLine)
{
    CICOutputBar bar;
    bar.show();
    CICOutputEdit* input = bar.Input();
    bar.SetInputReadOnly(false);
    bar.SetPrompt(QStringLiteral("Точка: "));
    QApplication::clipboard()->clear();
    bool handled = false;
    EXPECT_FALSE(bar.IsInputCommandEnabled(CICOutputBar::ID_COPY, &handled));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(bar.IsInputCommandEnabled(CICOutputBar::ID_PASTE, &handled));
    EXPECT_FALSE(bar.IsInputCommandEnabled(CICOutputBar::ID_REDO, &handled));
    EXPECT_FALSE(bar.IsInputCommandEnabled(32776, &handled));
    EXPECT_FALSE(handled);
    EXPECT_FALSE(bar.OnInputCommand(32776));

    Type(input, QStringLiteral("A1"));
    input->setSelection(int(input->text().size()) - 2, 2);
    EXPECT_TRUE(bar.IsInputCommandEnabled(CICOutputBar::ID_COPY, &handled));
    EXPECT_TRUE(bar.OnInputCommand(CICOutputBar::ID_COPY));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A1"));
    input->setCursorPosition(int(input->text().size()));
    EXPECT_TRUE(bar.IsInputCommandEnabled(CICOutputBar::ID_PASTE, &handled));
    EXPECT_TRUE(bar.OnInputCommand(CICOutputBar::ID_PASTE));
    EXPECT_EQ(bar.GetTypedText(), QStringLiteral("A1A1"));
    EXPECT_TRUE(bar.IsInputCommandEnabled(CICOutputBar::ID_UNDO, &handled));

    // A line written to the log clears the prompt and what was typed.
    bar.AddLine(QStringLiteral("Готово"));
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_TRUE(bar.GetPrompt().isEmpty());
}

// Alt with a letter or a digit is the window's key: the answer being typed
// keeps its text, with or without a command on that key.
TEST(OutputBarCommands, AltKeysTypeNothingIntoTheInputLine)
{
    CICOutputBar bar;
    bar.show();
    bar.activateWindow();
    QApplication::setActiveWindow(&bar);
    CICOutputEdit* input = bar.Input();
    bar.SetInputReadOnly(false);
    bar.SetPrompt(QStringLiteral("Точка: "));
    input->setFocus();
    Type(input, QStringLiteral("A1"));
    for (const int key : {Qt::Key_0, Qt::Key_7, Qt::Key_Q})
        QTest::keyClick(input, Qt::Key(key), Qt::AltModifier);
    EXPECT_EQ(bar.GetTypedText(), QStringLiteral("A1"));
    QTest::keyClick(input, Qt::Key_0);
    EXPECT_EQ(bar.GetTypedText(), QStringLiteral("A10"));
}

TEST(OutputBarCommands, DesignationAndTheRightButton)
{
    CICOutputBar bar;
    bar.show();
    bool running = false;
    QStringList designations, taken;
    int repeats = 0;
    bar.masterRunning = [&] { return running; };
    bar.masterInput = [&](const QString& text) {
        taken.append(text);
        return running ? CICOutputBar::MasterAnswer::Accepted : CICOutputBar::MasterAnswer::NoMaster;
    };
    bar.startDesignation = [&](const QString& text) { designations.append(text); };
    bar.repeatOperator = [&] { ++repeats; };
    CICOutputEdit* input = bar.Input();
    bar.SetInputReadOnly(false);
    bar.SetPrompt(QStringLiteral("Имя: "));
    Type(input, QStringLiteral("т1  "));
    auto ctrlSpace = [input] {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
        QApplication::sendEvent(input, &release);
    };
    auto rightRelease = [input](Qt::KeyboardModifiers modifiers) {
        const QPointF at(2, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, at, input->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                            modifiers);
        QApplication::sendEvent(input, &release);
    };
    ctrlSpace();   // no master: nothing
    EXPECT_TRUE(designations.isEmpty());
    running = true;
    ctrlSpace();
    EXPECT_EQ(designations, QStringList{QStringLiteral("т1")});
    EXPECT_EQ(input->text(), QStringLiteral("Имя: т1"));

    // Under a master the right button is Enter.
    rightRelease(Qt::NoModifier);
    EXPECT_EQ(taken, QStringList{QStringLiteral("т1")});
    EXPECT_EQ(repeats, 0);
    // Without one, Ctrl with it repeats the operator.
    running = false;
    rightRelease(Qt::NoModifier);
    EXPECT_EQ(repeats, 0);
    rightRelease(Qt::ControlModifier);
    EXPECT_EQ(repeats, 1);

    const int before = input->height();
    bar.SetLogFont(QStringLiteral("Arial"), 40);
    EXPECT_GT(input->height(), before);
    EXPECT_EQ(bar.Log()->font().pixelSize(), 40);
}

TEST(OutputBarCommands, AClickOnTheMasterIndicator)
{
    CMainFrame frame;
    frame.show();
    int clicks = 0;
    QObject::connect(&frame, &CMainFrame::masterPaneClicked, [&clicks] { ++clicks; });
    Click(frame.Pane(1));
    EXPECT_EQ(clicks, 1);
}

// Full-screen work hides the five bars and the menu; restoring shows the
// ones that were visible, the hidden 3D master bar staying hidden.
TEST(OutputBarCommands, BarsHiddenAndRestoredForFullScreen)
{
    CMainFrame frame;
    frame.show();
    ASSERT_FALSE(frame.ToolBar(CMainFrame::IDR_MASTERS_3D)->isVisible());
    frame.HideControlBars();
    EXPECT_TRUE(frame.AreControlBarsHidden());
    EXPECT_FALSE(frame.ToolBar(CMainFrame::IDR_MAINFRAME)->isVisible());
    EXPECT_FALSE(frame.OutputBar()->isVisible());
    EXPECT_FALSE(frame.statusBar()->isVisible());
    EXPECT_FALSE(frame.menuBar()->isVisible());
    frame.HideControlBars();   // a second call keeps the first state
    frame.RestoreControlBars();
    EXPECT_TRUE(frame.ToolBar(CMainFrame::IDR_MAINFRAME)->isVisible());
    EXPECT_TRUE(frame.ToolBar(CMainFrame::IDR_MASTERS)->isVisible());
    EXPECT_FALSE(frame.ToolBar(CMainFrame::IDR_MASTERS_3D)->isVisible());
    EXPECT_TRUE(frame.OutputBar()->isVisible());
    EXPECT_TRUE(frame.statusBar()->isVisible());
    EXPECT_TRUE(frame.menuBar()->isVisible());
}

} // namespace
