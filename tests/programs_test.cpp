#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

class ProgramStart : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramStart, StartsOffscreenAndClosesCleanly)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KROVETA_TEST_EXIT_MS"), QStringLiteral("500"));
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(QStringLiteral(KV_BIN_DIR "/") + QString::fromLatin1(GetParam()), {});
    ASSERT_TRUE(proc.waitForStarted(30000)) << GetParam();
    ASSERT_TRUE(proc.waitForFinished(120000)) << GetParam();
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit) << proc.readAll().toStdString();
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAll().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramStart,
                         ::testing::Values("devirevorav", "ladderon", "kroveta", "rezoridudarar"));

} // namespace
