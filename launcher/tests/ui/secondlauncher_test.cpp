// A launcher started while another runs: the running one's window comes
// forward, the new one ends without asking anything.

#include "launcher/ui/krovetaapp.h"
#include "launcher/ui/launcherdlg.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/tests/waituntil.h"
#include "settings/launchtoken.h"
#include "settings/paramscommon.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"
#include "settings/userdata.h"
#include "settings/userswriter.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

// InitInstance builds its own parameters and loads them from the registry and the users file. The
// fixture therefore has to store its setup there; values set on an object in memory would never
// reach the launcher.
class SecondLauncherTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        kv::SetStringTableProgram(QStringLiteral("kroveta"));
        kv::CurrentRecordingService()->Clear();
        QDir(m_dir.path()).mkdir(QStringLiteral("tokens"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner);
        kv::SetLaunchTokenFolder(m_dir.filePath(QStringLiteral("tokens")));
        const CRegistry machine(kv::RegHive::LocalMachine);
        const QString key = CICParams().GetCommonKey();
        // InitInstance ends with the "not installed" message if any of the first three is empty,
        // before it gets to the lock under test.
        for (const char* folder : {"CfgPath", "PasswordPath", "ProgramPath", "ProblemPath"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(folder));
            QDir().mkpath(path);
            machine.WriteString(key, QString::fromLatin1(folder), path);
        }
        // The first user has no password: the launcher asks nothing.
        CICParams params;
        // Loads the folders just written, so the users file is saved where the launcher will look
        // for it.
        params.LoadFromRegistry();
        params.m_users.RecreateData(0);
        params.m_users.Append();
        params.m_users.GetField(CICUserData::colName)->SetAsString(QStringLiteral("Admin"));
        params.m_users.GetField(CICUserData::colPassword)->SetAsString(QString());
        params.m_users.Post();
        ASSERT_TRUE(kv::SaveUsersFile(params));
    }
    void TearDown() override
    {
        kv::SetLaunchTokenFolder(QString());
        kv::SetStringTableProgram(QStringLiteral("devirevorav"));
        HiveTest::TearDown();
    }
};

TEST_F(SecondLauncherTest, RunningLauncherComesForwardEveryTime)
{
    // Starts at a value InitInstance does not return, so the 0 expected later proves that the
    // second run finished.
    int secondResult = -1;
    bool forward[2] = {false, false};
    // Queued before the first launcher runs, because its InitInstance blocks in the window's
    // exec(). The lambda runs inside that event loop, while the first launcher still holds the
    // lock file.
    QTimer::singleShot(0, [&] {
        CLauncherDlg* window = nullptr;
        ASSERT_TRUE(kv::test::WaitUntil([&] {
            window = qobject_cast<CLauncherDlg*>(QApplication::activeModalWidget());
            return window != nullptr;
        }));
        // Minimised as after a module start, then a second launcher, twice.
        for (bool& cameForward : forward) {
            window->showMinimized();
            ASSERT_TRUE(window->isMinimized());
            CKrovetaApp second;
            // The lock is taken, so this run writes the call file and returns; the first
            // launcher's file watcher then triggers ComeForward.
            secondResult = second.InitInstance();
            EXPECT_TRUE(second.UserName().isEmpty());
            // The watcher's signal comes through the event loop after the second run has returned,
            // so the window is polled. The second round shows that a rewritten call file is
            // noticed again.
            cameForward = kv::test::WaitUntil([&] { return !window->isMinimized() && window->isVisible(); }, 10000);
        }
        // Ends exec() and lets the first InitInstance return. accept() would not do, as the dialog
        // ignores it while m_bFlat is set.
        window->reject();
    });
    CKrovetaApp first;
    EXPECT_EQ(first.InitInstance(), 0);
    EXPECT_EQ(first.UserName(), QStringLiteral("Admin"));
    EXPECT_EQ(secondResult, 0);
    EXPECT_TRUE(forward[0]);
    EXPECT_TRUE(forward[1]);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

} // namespace
