#include "platform/strings.h"
#include "vuredaruzaz/ui/mainframe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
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

// Pointing at a menu entry shows its status-line text; where the command has
// a text of its own there, that one, not the menu text.
TEST(MainFrame, PointedMenuEntryShowsItsOwnStatusText)
{
    CMainFrame frame;
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QMenuBar* bar = frame.menuBar();
    QMenu* file = frame.Menu(QStringLiteral("&Файл"));
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    const struct
    {
        QString menu;
        QString status;
    } cases[] = {
        {QStringLiteral("У&стройства вывода"), QStringLiteral("Настройки плоттеров, экрана, вывода на принтер")},
        {QStringLiteral("Пара&метры печати"), QStringLiteral("Параметры печати")},
    };
    for (const auto& c : cases) {
        QAction* entry = nullptr;
        for (QAction* action : file->actions())
            if (action->text() == c.menu)
                entry = action;
        ASSERT_NE(entry, nullptr) << c.menu.toStdString();
        QTest::mouseMove(file, file->actionGeometry(entry).center());
        QTest::qWait(50);
        EXPECT_EQ(frame.statusBar()->currentMessage(), c.status) << c.menu.toStdString();
    }
    file->close();
}
