/*
 * Checks what the start dialog's choices do and how the About box behaves. AppDialogs::StartChoice
 * turns an action number into calls on a host, and a recording host lets the tests compare the
 * calls and their order. Action 4 also needs real files, since it copies the old algorithm to the
 * new path between the wizard and the opening.
 */
#include "vuredaruzaz/ui/appdialogs.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records the calls as text in their order. RunWizardFrom hands out the paths set in from and to,
// and finish is the wizard's outcome: false plays a cancelled wizard.
struct StartHost : CICStartChoiceHost
{
    void NewWithWizard() override { calls << QStringLiteral("new"); }
    void OpenOther(bool run) override { calls << (run ? QStringLiteral("open+run") : QStringLiteral("open")); }
    bool RunWizardFrom(QString* oldPath, QString* newPath) override
    {
        calls << QStringLiteral("wizard");
        *oldPath = from;
        *newPath = to;
        return finish;
    }
    void OpenFile(const QString& path) override { calls << QStringLiteral("file ") + path; }

    QStringList calls;
    QString from, to;
    bool finish = true;
};

TEST(AppDialogsTest, StartChoicesAndTheCopyOfAnOldAlgorithm)
{
    const std::pair<int, QStringList> cases[] = {
        {0, {}}, {1, {"new"}}, {2, {"open+run"}}, {3, {"open"}}};
    for (const auto& [action, want] : cases) {
        StartHost host;
        AppDialogs::StartChoice(action, host);
        EXPECT_EQ(host.calls, want) << action;
    }

    QTemporaryDir dir;
    StartHost host;
    host.from = dir.filePath(QStringLiteral("old.cnstr"));
    host.to = dir.filePath(QStringLiteral("new.cnstr"));
    QFile old(host.from);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kvdem");
    old.close();
    AppDialogs::StartChoice(4, host);
    EXPECT_EQ(host.calls, (QStringList {"wizard", "file " + host.to}));
    // The new file exists now: the copy fails, nothing is opened.
    host.calls.clear();
    AppDialogs::StartChoice(4, host);
    EXPECT_EQ(host.calls, QStringList {"wizard"});
    // Cancel in the wizard.
    host.calls.clear();
    host.finish = false;
    // The copy from the first run is removed, so that finding no file afterwards proves that a
    // cancelled wizard copies nothing.
    QFile::remove(host.to);
    AppDialogs::StartChoice(4, host);
    EXPECT_FALSE(QFile::exists(host.to));
}

TEST(AppDialogsTest, AboutBoxHasItsFiveLinks)
{
    CICDlgAbout about;
    const QStringList links = CICDlgAbout::Links();
    ASSERT_EQ(links.size(), 5);
    for (const QString& link : links)
        EXPECT_FALSE(link.isEmpty());
    EXPECT_TRUE(links[4].startsWith(QStringLiteral("mailto:")));
    EXPECT_EQ(about.LinkButton(3)->text(), QStringLiteral("Наш сайт"));
}

TEST(AppDialogsTest, ReturnInTheAboutBoxIsItsOkNotALink)
{
    // A link button must not take Return from OK: the box would stay open and a browser start.
    CICDlgAbout about;
    about.show();
    about.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the test
    // waits before asking for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
