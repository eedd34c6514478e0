#include "platform/strings.h"
#include "vuredaruzaz/ui/mainframe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(MainFrame, TitleFromStringTableAndMdiArea)
{
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(frame.windowTitle(), kv::LoadStr(128));
    EXPECT_FALSE(frame.windowTitle().isEmpty());
    EXPECT_NE(frame.MdiArea(), nullptr);
    frame.close();
}

// On a narrow screen the tool bars hide no command: each button of the
// main bar can be reached, in the bar or behind its extension button.
TEST(MainFrame, NarrowWindowKeepsEveryMainBarButtonReachable)
{
    CMainFrame frame;
    frame.resize(900, 600);
    frame.show();
    QApplication::processEvents();
    QToolBar* bar = frame.ToolBar(128);
    ASSERT_NE(bar, nullptr);
    auto hidden = [&] {
        int count = 0;
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && bar->widgetForAction(action) != nullptr
                && !bar->widgetForAction(action)->isVisible())
                ++count;
        return count;
    };
    ASSERT_GT(hidden(), 0);   // the bar is wider than the window
    auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    extension->click();
    // The bar unfolds with an animation.
    QElapsedTimer timer;
    timer.start();
    while (hidden() > 0 && timer.elapsed() < 3000)
        QApplication::processEvents();
    EXPECT_EQ(hidden(), 0);
}
