// The help window shows a topic's page inside the program and reuses its
// window, its caption naming the page; a missing page is reported with its
// topic. F1 finds the context of the focused window.

#include "platform/messages.h"
#include "platform/tests/recordinghelp.h"
#include "platform/ui/helpwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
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

// F1 asks for the context of the widget with the focus, or of its nearest
// parent that has one, else the window's fallback; the page comes from the
// program's shipped help folder, beside the programs.
TEST(HelpWindow, F1OpensTheContextOfTheFocusedWidget)
{
    auto* recording = new kv::RecordingHelpService;
    auto previous = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(recording));
    QWidget window;
    auto* page = new QWidget(&window);
    auto* field = new QLineEdit(page);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(page);
    layout->addWidget(other);
    kv::SetHelpContext(page, 10015);
    kv::AddHelpKey(&window, QStringLiteral("ladderon"), 131200);
    window.show();
    window.activateWindow();
    EXPECT_EQ(kv::HelpContextOf(field), 10015u);
    EXPECT_EQ(kv::HelpContextOf(other), 0u);

    auto* f1 = window.findChild<QShortcut*>();
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->key(), QKeySequence(Qt::Key_F1));
    for (QWidget* focus : {static_cast<QWidget*>(field), static_cast<QWidget*>(other)}) {
        focus->setFocus();
        QApplication::processEvents();
        emit f1->activated();
    }
    EXPECT_EQ(recording->topics, (QList<unsigned>{10015, 131200}));
    EXPECT_EQ(recording->folders.value(0), kv::HelpFolder(QStringLiteral("ladderon")));
    EXPECT_TRUE(QFileInfo(kv::HelpPagePath(recording->folders.value(0), 131200)).isFile());
    kv::InstallHelpService(std::move(previous));
}

// Asked for from a modal dialog, the help window belongs to the dialog, so
// that the dialog does not block its links.
TEST(HelpWindow, HelpFromAModalDialogBelongsToIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(kv::HelpPagePath(dir.path(), 10006));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Описание проблемы</title></head><body><p>Текст</p></body></html>");
    page.close();
    kv::HelpWindowService help;
    {
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        help.ShowTopic(dir.path(), 10006);
        ASSERT_NE(help.Window(), nullptr);
        EXPECT_EQ(help.Window()->parentWidget(), &dialog);
        EXPECT_TRUE(help.Window()->isWindow());
        EXPECT_EQ(help.Window()->windowTitle(), QStringLiteral("Справка: Описание проблемы"));
    }
    // It went with the dialog; the next request makes a new one.
    EXPECT_EQ(help.Window(), nullptr);
    help.ShowTopic(dir.path(), 10006);
    EXPECT_NE(help.Window(), nullptr);
}
