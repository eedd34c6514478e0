// The help service: a topic's page opens through the desktop, a missing
// page is reported with its topic, an installed service takes every topic.

#include "platform/help.h"
#include "platform/tests/recordinghelp.h"
#include "platform/messages.h"
#include "platform/process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HelpService, PageOpensOrIsReportedMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile page(kv::HelpPagePath(dir.path(), 10000));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QStringList opened;
    const kv::DocumentOpener before = kv::InstallDocumentOpener([&](const QString& path) {
        opened << path;
        return true;
    });
    kv::CurrentRecordingService()->Clear();

    kv::ShowHelpTopic(dir.path(), 10000);
    EXPECT_EQ(opened, QStringList{dir.filePath(QStringLiteral("10000.html"))});
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());

    kv::ShowHelpTopic(dir.path(), 10002);
    kv::ShowHelpTopic(QString(), 10000);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 2);
    EXPECT_EQ(kv::CurrentRecordingService()->shown.front().text, QStringLiteral("Нет страницы справки 10002."));

    // An installed service is asked instead.
    auto* recording = new kv::RecordingHelpService;
    kv::InstallHelpService(std::unique_ptr<kv::HelpService>(recording));
    kv::ShowHelpTopic(dir.path(), 10000);
    EXPECT_EQ(recording->topics, QList<unsigned>{10000});
    EXPECT_EQ(opened.size(), 1);
    kv::InstallHelpService(nullptr);
    kv::InstallDocumentOpener(before);
}
