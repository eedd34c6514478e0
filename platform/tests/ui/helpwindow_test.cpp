// The help window shows a topic's page inside the program and reuses its
// window; a missing page is reported with its topic.

#include "platform/messages.h"
#include "platform/ui/helpwindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

TEST(HelpWindow, ShowsThePageAndReportsAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (unsigned topic : {10000u, 10002u}) {
        QFile page(kv::HelpPagePath(dir.path(), topic));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(QStringLiteral("<html><body><p>Страница %1</p></body></html>").arg(topic).toUtf8());
    }
    kv::CurrentRecordingService()->Clear();

    kv::HelpWindowService help;
    help.ShowTopic(dir.path(), 10000);
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->isVisible());
    EXPECT_EQ(help.Window()->windowTitle(), QStringLiteral("Справка"));
    EXPECT_TRUE(help.Window()->toPlainText().contains(QStringLiteral("Страница 10000")));

    QTextBrowser* window = help.Window();
    help.ShowTopic(dir.path(), 10002);
    EXPECT_EQ(help.Window(), window);
    EXPECT_TRUE(help.Window()->toPlainText().contains(QStringLiteral("Страница 10002")));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());

    help.ShowTopic(dir.path(), 10003);
    help.ShowTopic(QString(), 10000);
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 2);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.front().text, QStringLiteral("Нет страницы справки 10003."));
    EXPECT_TRUE(help.Window()->toPlainText().contains(QStringLiteral("Страница 10002")));
}
