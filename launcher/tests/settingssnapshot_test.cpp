/*
 * Drives kv::SaveSettingsSnapshot and reads back what it leaves on disk. The fixture points a
 * CICParamsCommon at a configuration folder and a problem folder under the temporary directory; a
 * test then writes registry values, saves, and compares the current exports in cfg with the dated
 * copies in problems/Selfdiag. The date is passed in, so the names of the copies are fixed.
 * Messages are collected by a recording service that SetUp empties, so a test can count exactly
 * those its own calls caused.
 */
#include "launcher/settingssnapshot.h"
#include "platform/messages.h"
#include "platform/regstore.h"
#include "settings/paramscommon.h"
#include "settings/tests/hivefixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SnapshotTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        QDir(m_dir.path()).mkdir(QStringLiteral("cfg"));
        QDir(m_dir.path()).mkdir(QStringLiteral("problems"));
        m_params.m_strCfgPath = m_dir.filePath(QStringLiteral("cfg"));
        m_params.m_strProblemPath = m_dir.filePath(QStringLiteral("problems"));
        kv::CurrentRecordingService()->Clear();
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from one that is empty, so a failed
        // comparison shows which it was.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString Cfg(const char* name) const { return m_dir.filePath(QStringLiteral("cfg/") + QLatin1String(name)); }
    QString Copy(const char* name) const
    {
        return m_dir.filePath(QStringLiteral("problems/Selfdiag/") + QLatin1String(name));
    }

    CICParamsCommon m_params;
};

TEST_F(SnapshotTest, WritesTheExportsAndKeepsTheFirstCopyOfTheDay)
{
    const QString key = QStringLiteral("Software\\Kroveta\\325\\Common");
    kv::RegStore::WriteString(kv::RegHive::LocalMachine, key, QStringLiteral("CfgPath"), QStringLiteral("one"));
    kv::RegStore::WriteDword(kv::RegHive::CurrentUser, QStringLiteral("Software\\Kroveta\\325\\KrovetaMain"),
                             QStringLiteral("IsStartDesign"), 1);
    // The day becomes the suffix of the copies: 2026-12-11 turns kroveta325.reg into
    // kroveta32520261211.reg.
    const QDate day(2026, 12, 11);

    kv::SaveSettingsSnapshot(m_params, day);
    const QByteArray first = Read(Cfg("kroveta325.reg"));
    EXPECT_TRUE(first.startsWith("REGEDIT4\r\n"));
    EXPECT_TRUE(first.contains("[HKEY_LOCAL_MACHINE\\Software\\Kroveta\\325\\Common]\r\n\"CfgPath\"=\"one\""));
    EXPECT_TRUE(first.contains("\"IsStartDesign\"=dword:00000001"));
    EXPECT_TRUE(Read(Cfg("LM_325_32_.reg")).contains("\"CfgPath\"=\"one\""));
    EXPECT_TRUE(Read(Cfg("CU_325_.reg")).contains("IsStartDesign"));
    // No 64-bit branch here: its file holds no key, and there are four.
    EXPECT_EQ(Read(Cfg("LM_325_64_.reg")), QByteArray("REGEDIT4\r\n\r\n"));
    // The first save finds no earlier export to keep, so it does not even create the folder for
    // copies.
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("problems/Selfdiag"))).exists());

    // Second and third run of the day: the copies keep what the first left.
    kv::RegStore::WriteString(kv::RegHive::LocalMachine, key, QStringLiteral("CfgPath"), QStringLiteral("two"));
    // This save copies the files holding "one" before it overwrites them with "two". The third
    // save finds the day's copies in place and leaves them, so "two" ends up in no copy checked
    // here while cfg moves on to "three".
    kv::SaveSettingsSnapshot(m_params, day);
    kv::RegStore::WriteString(kv::RegHive::LocalMachine, key, QStringLiteral("CfgPath"), QStringLiteral("three"));
    kv::SaveSettingsSnapshot(m_params, day);
    EXPECT_EQ(Read(Copy("kroveta32520261211.reg")), first);
    EXPECT_TRUE(Read(Copy("LM_325_32_20261211.reg")).contains("\"CfgPath\"=\"one\""));
    EXPECT_TRUE(Read(Cfg("kroveta325.reg")).contains("\"CfgPath\"=\"three\""));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

TEST_F(SnapshotTest, UnwritableFolderIsReported)
{
    kv::RegStore::WriteString(kv::RegHive::LocalMachine, QStringLiteral("Software\\Kroveta\\325\\Common"),
                              QStringLiteral("CfgPath"), QStringLiteral("x"));
    m_params.m_strCfgPath = m_dir.filePath(QStringLiteral("missing"));
    kv::SaveSettingsSnapshot(m_params, QDate(2026, 12, 11));
    // Only the launcher's own export reports: the three of the registry
    // editor fail silently.
    const auto& shown = kv::CurrentRecordingService()->shown;
    // Must be an ASSERT: back() on an empty list would be undefined.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.back().text,
              QStringLiteral("Error by creating file ") + m_dir.filePath(QStringLiteral("missing/kroveta325.reg")) + '.');
}

} // namespace
