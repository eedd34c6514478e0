// A walk that dies (a sanitizer's report ends the process, so RapidCheck
// cannot shorten it) leaves the actions it had begun; shortened in child
// processes, they come down to the actions that still die alike.

#include "tests/walk/harness.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define KV_WALK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_WALK_ASAN 1
#endif
#endif

namespace {

using walk::Action;

const std::vector<walk::KeyStroke>& Keys()
{
    static const std::vector<walk::KeyStroke> keys = {
        {Qt::Key_A, Qt::NoModifier, "a"},         {Qt::Key_B, Qt::NoModifier, "b"},
        {Qt::Key_C, Qt::NoModifier, "c"},         {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"}, {Qt::Key_Escape, Qt::NoModifier, "Escape"},
    };
    return keys;
}

// A walk of the harness's own: keys typed into a field of a shown window.
// Run only as the child of the test below.
TEST(WalkOfItsOwn, DISABLED_Keys)
{
    walk::Walk walk(walk::ReadSettings("own", 30, 60));
    const std::string failure = walk.Run(walk::KeyAction(0, Keys()), [&walk](const std::vector<Action>& actions) {
        QMainWindow window;
        auto* field = new QLineEdit(&window);
        window.setCentralWidget(field);
        walk::Activate(window);
        field->setFocus();
        for (const Action& action : actions)
            walk.Step(action, [&] { walk::PressKey(Keys()[size_t(action.a)], field); });
    });
    EXPECT_TRUE(failure.empty()) << failure;
}

struct Ran
{
    int exitCode = 0;
    QString output;
};

Ran RunOwnWalk(const QTemporaryDir& tmp, const QStringList& variables)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"KV_WALK_SHRINK", "KV_WALK_DEATH_FILE", "KV_WALK_REPLAY", "KV_WALK_PLANT"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KV_WALK_PLANT"), QStringLiteral("key b>key a"));
    env.insert(QStringLiteral("KV_WALK_ACTIONS"), QStringLiteral("60"));
    env.insert(QStringLiteral("KV_WALK_SEED"), QStringLiteral("5"));
    for (const QString& variable : variables)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    env.insert(QStringLiteral("HOME"), tmp.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=WalkOfItsOwn.DISABLED_Keys")});
    EXPECT_TRUE(child.waitForFinished(240000));
    return {child.exitCode(), QString::fromLocal8Bit(child.readAll())};
}

TEST(WalkShrinkTest, ADeathIsShortenedToTheActionsThatStillDieAlike)
{
#ifndef KV_WALK_ASAN
    GTEST_SKIP() << "freed memory read is reported in the sanitized build only";
#endif
    QTemporaryDir tmp;
    const QString died = tmp.filePath(QStringLiteral("died.walk"));

    // "a" after "b" reads freed memory: the walk dies in the middle of
    // a sequence and leaves the actions it had begun.
    const Ran walk = RunOwnWalk(tmp, {QStringLiteral("KV_WALK_DEATH_FILE=") + died});
    EXPECT_NE(walk.exitCode, 0);
    EXPECT_TRUE(walk.output.contains(QStringLiteral("AddressSanitizer: heap-use-after-free"))) << walk.output.toStdString();
    QFile file(died);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<Action> begun = walk::ReadActions(file.readAll().toStdString());
    ASSERT_GT(begun.size(), 2U) << walk.output.toStdString();
    EXPECT_EQ(begun.back().line, "key a");

    // Shortened: the two actions that still die, with the seed and the
    // report's kind and place.
    const Ran shrink = RunOwnWalk(tmp, {QStringLiteral("KV_WALK_SHRINK=") + died});
    EXPECT_NE(shrink.exitCode, 0);
    const QString text = shrink.output;
    EXPECT_TRUE(text.contains(QStringLiteral("seed 5 (KV_WALK_SEED=5): the program died with AddressSanitizer heap-use-after-free in walk::Walk::Step")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(2 of %1 actions").arg(begun.size()))) << text.toStdString();
    const QRegularExpression sequence(QStringLiteral("actions.*\\):\\n    key b \\[answers \\d+\\]\\n    key a \\[answers \\d+\\]\\nits report:"));
    EXPECT_TRUE(sequence.match(text).hasMatch()) << text.toStdString();
    // The file it names replays the two actions.
    QFile shortened(died + QStringLiteral(".short"));
    ASSERT_TRUE(shortened.open(QIODevice::ReadOnly));
    EXPECT_EQ(walk::ReadActions(shortened.readAll().toStdString()).size(), 2U);
}

} // namespace
