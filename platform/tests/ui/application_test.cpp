// The programs' application object: Qt's dialogs in Russian, the commands'
// icons, and exceptions reported where Qt hands an event over.

#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Failure : public CException
{
public:
    QString GetErrorMessage() const override { return QStringLiteral("Сбой 7"); }
};

// Throws from its event handler, as a window's handler may.
class Thrower : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler");
        return QObject::event(e);
    }
};

QStringList Shown()
{
    QStringList texts;
    for (const auto& entry : kv::CurrentRecordingService()->shown)
        texts << entry.text;
    return texts;
}

TEST(ApplicationTest, QtSpeaksRussianAndFindsTheIcons)
{
    ASSERT_TRUE(kv::InstallQtTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("&Имя файла:"));
    // A standard action from the desktop theme, one of the suite's own.
    EXPECT_FALSE(kv::CommandIcon(QStringLiteral("go-next")).isNull());
    EXPECT_TRUE(kv::HasOwnIcon(QStringLiteral("kv-tables")));
    EXPECT_FALSE(kv::CommandIcon(QStringLiteral("kv-tables")).isNull());
    EXPECT_TRUE(kv::CommandIcon(QString()).isNull());
}

TEST(ApplicationTest, ExceptionsAreReportedAndTheProgramRunsOn)
{
    kv::CurrentRecordingService()->Clear();
    EXPECT_TRUE(kv::RunReported([] {}));
    EXPECT_FALSE(kv::RunReported([] { throw Failure(); }));
    EXPECT_FALSE(kv::RunReported([] { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(kv::RunReported([] { throw CUserException(); }));
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_EQ(Shown().value(0), QStringLiteral("Сбой 7"));
    EXPECT_TRUE(Shown().value(1).contains(QStringLiteral("boom")));
    // A handler that throws while Qt delivers the event.
    kv::CurrentRecordingService()->Clear();
    Thrower thrower;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().value(0).contains(QStringLiteral("handler")));
}

} // namespace
