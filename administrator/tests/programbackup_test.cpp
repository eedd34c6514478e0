// The program backup and the copy from another installation, on folders of
// a throw-away place with the registry in throw-away hives.

#include "administrator/programbackup.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/filecopy.h"
#include "settings/params.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"

#include <QDir>
#include <QFile>

namespace {

// Creates the missing parent folders, so a test can lay out a tree just by naming its files. The
// path is returned for use as a value.
QString Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A file that cannot be opened gives a marker text, so a comparison tells a missing file from an
// empty one and the failure output shows which it was.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Answers the dialogs from the test's script.
class ScriptedHost : public CICProgramBackupHost
{
public:
    // Folders are handed out in order, one per question. An empty list answers like a cancelled
    // dialog, which also ends the retry loop in BackupProgram instead of letting it run on.
    QString ChooseFolder(const QString&, const QString&) override { return folders.isEmpty() ? QString() : folders.takeFirst(); }
    bool AskName(const QString& caption, QString* value) override
    {
        nameCaption = caption;
        // The value is recorded before it is overwritten, because the same pointer carries the
        // suggestion in and the answer out.
        offeredName = *value;
        if (!name.has_value())
            return false;
        *value = *name;
        return true;
    }
    bool ChooseFromList(const QString&, const QStringList& items, int* index) override
    {
        // The offered list is kept, and a choice that is not in it gives index -1 and so counts as
        // cancelled.
        listed = items;
        *index = items.indexOf(choice);
        return *index >= 0;
    }
    QStringList folders;
    // No value means the dialog was cancelled; an empty string means it was accepted without a
    // name. BackupProgram treats the two differently, so a plain string would not do.
    std::optional<QString> name;
    QString choice;
    QString nameCaption, offeredName;
    QStringList listed;
};

class ProgramBackupTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        // The expected texts come from the string table of the administration program, so it has
        // to be selected before a message is loaded.
        kv::SetStringTableProgram(QStringLiteral("rezoridudarar"));
        kv::CurrentRecordingService()->Clear();
        m_root = m_dir.filePath(QStringLiteral("Suite"));
        m_params.m_strProgramPath = m_root + QStringLiteral("/Program");
        // The path contains "Service", so DataRoot yields the suite's "Data" folder and the backup
        // includes the data.
        m_params.m_strCfgPath = m_root + QStringLiteral("/Data/Service/Cfg");
        m_params.m_strAlgorithmPath = m_root + QStringLiteral("/Data/Alg");
        // Here the users file lies in the settings folder, so a users file copied in through
        // PasswordPath turns up under m_strCfgPath.
        m_params.m_strPasswordPath = m_root + QStringLiteral("/Data/Service/Cfg");
        // The folder is only named, not created; the copy of the size signs has to make it.
        m_params.m_strSizeSignPath = m_root + QStringLiteral("/Data/Sizes");
        Write(m_params.m_strProgramPath + QStringLiteral("/devirevorav"), "program");
        Write(m_params.m_strProgramPath + QStringLiteral("/lib/libtabulon.so"), "library");
        Write(m_params.m_strCfgPath + QStringLiteral("/Viradari.cfg"), "our users");
        Write(m_params.m_strAlgorithmPath + QStringLiteral("/Юбка.cnstr"), "ours");
    }
    void TearDown() override
    {
        // The string table selection is global and would otherwise carry over into tests that run
        // later.
        kv::SetStringTableProgram(QStringLiteral("devirevorav"));
        HiveTest::TearDown();
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }
    // Returns the message of a CICException, or an empty string if nothing was thrown. Comparing
    // the result with an expected text therefore checks both that the call stopped and why.
    QString ThrownBy(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }

    CICParams m_params;
    QString m_root;
    ScriptedHost m_host;
};

TEST(ProgramBackupRules, DataRootVersionTextsAndKeys)
{
    EXPECT_EQ(kv::DataRoot(QStringLiteral("D:\\Suite\\Data\\Service\\Cfg")), QStringLiteral("D:\\Suite\\Data"));
    // Both the separator in front of "Service" and whatever follows the word have to go.
    EXPECT_EQ(kv::DataRoot(QStringLiteral("D:\\Suite\\Data\\Service\\")), QStringLiteral("D:\\Suite\\Data"));
    // Without "Service" the folder above is no data root unless it is the
    // suite's data folder.
    EXPECT_EQ(kv::DataRoot(QStringLiteral("/home/u/Настройки")), QString());
    EXPECT_EQ(kv::InstallationVersionText(1), QStringLiteral("01"));
    EXPECT_EQ(kv::InstallationVersionText(9), QStringLiteral("09"));
    EXPECT_EQ(kv::InstallationVersionText(10), QStringLiteral("010"));
    EXPECT_EQ(kv::InstallationVersionText(99), QStringLiteral("099"));
    EXPECT_EQ(kv::InstallationVersionText(100), QStringLiteral("100"));
    EXPECT_EQ(kv::InstallationVersionText(999), QStringLiteral("999"));
    // 18 and 19 are the two sides of the switch from "\Global" to "\Common".
    EXPECT_EQ(kv::InstallationCommonKey(QStringLiteral("018")), QStringLiteral("Software\\Kroveta\\018\\Global"));
    EXPECT_EQ(kv::InstallationCommonKey(QStringLiteral("019")), QStringLiteral("Software\\Kroveta\\019\\Common"));
}

TEST_F(ProgramBackupTest, BackupGoesIntoTheComputersFolder)
{
    const QString backup = m_dir.filePath(QStringLiteral("Backup"));
    // The chosen folder exists but "PC1" in it does not, so the backup has to make that folder
    // itself.
    QDir().mkpath(backup);
    m_host.name = QStringLiteral("PC1");
    m_host.folders = {backup};
    const QString target = kv::BackupProgram(m_params, m_host);
    EXPECT_EQ(m_host.nameCaption, QStringLiteral("Имя компьютера"));
    // The expected value is read from the same variable, so the test holds whether or not the
    // machine sets it.
    EXPECT_EQ(m_host.offeredName, QString::fromLocal8Bit(qgetenv("COMPUTERNAME")));
    EXPECT_EQ(target, backup + QStringLiteral("/PC1"));
    EXPECT_EQ(Read(backup + QStringLiteral("/PC1/Program/devirevorav")), "program");
    // A file in a subfolder shows that the program folder is copied as a tree.
    EXPECT_EQ(Read(backup + QStringLiteral("/PC1/Program/lib/libtabulon.so")), "library");
    EXPECT_EQ(Read(backup + QStringLiteral("/PC1/Data/Alg/Юбка.cnstr")), "ours");
    EXPECT_EQ(Read(backup + QStringLiteral("/PC1/Data/Service/Cfg/Viradari.cfg")), "our users");
    // Two messages are expected: the question about the backup device and the closing one. No
    // answer is scripted for the first, and the backup goes on, so an unscripted question counts
    // as accepted.
    ASSERT_EQ(Shown().size(), 2);
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Убедитесь")));
    EXPECT_EQ(Shown()[1], kv::FormatStr(IDS_PROGRAM_BACKUP_DONE, m_params.GetVersionText(), target));

    // Without a name the copies go right into the chosen folder.
    m_host.name = QString();
    // The scripted folder was used up by the first run and has to be set again.
    m_host.folders = {backup};
    EXPECT_EQ(kv::BackupProgram(m_params, m_host), backup);
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/Program/devirevorav")));
}

// The name typed in "Имя компьютера" is one folder inside the chosen one: a
// name that would leave it is refused with its message and nothing is
// written anywhere.
TEST_F(ProgramBackupTest, ANameThatLeavesTheChosenFolderIsRefused)
{
    const QString place = m_dir.filePath(QStringLiteral("place"));
    const QString backup = place + QStringLiteral("/Backup");
    QDir().mkpath(backup);
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // The link is a single plain name and passes as text; only looking into the chosen folder
    // shows that it leads elsewhere.
    ASSERT_TRUE(QFile::link(elsewhere, backup + QStringLiteral("/Ссылка")));
    // The cases cover going up by one or more levels, a path that starts with a harmless folder,
    // the same with backslashes, an absolute path and the link made above.
    for (const QString& name : {QStringLiteral("../Вне"), QStringLiteral("../../Вне"), QStringLiteral(".."),
                                QStringLiteral("PC1/../../Вне"), QStringLiteral("PC1\\..\\..\\Вне"),
                                QStringLiteral("/tmp/Вне"), QStringLiteral("Ссылка")}) {
        kv::CurrentRecordingService()->Clear();
        m_host.name = name;
        m_host.folders = {backup};
        // The message must quote the name exactly as it was typed.
        EXPECT_EQ(ThrownBy([&] { kv::BackupProgram(m_params, m_host); }),
                  kv::FormatStr(IDS_COMPUTER_NAME_NOT_FOLDER, name))
            << name.toStdString();
        // The parent folder is listed as well, because a name such as "../Вне" would create its
        // folder beside "Backup" and not in it.
        EXPECT_EQ(QDir(place).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Backup")});
        // QDir::System makes the listing show special entries and broken links too, so a leftover
        // of that kind would fail the comparison.
        EXPECT_EQ(QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("Ссылка")});
        // A backup that followed the link would have written here.
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("Вне"))));
    }
}

TEST_F(ProgramBackupTest, AFolderThatCannotBeMadeAsksAgainAndCancelsStop)
{
    // A folder below a file can never be made (whoever runs the test).
    const QString blocked = Write(m_dir.filePath(QStringLiteral("file")), "x");
    const QString other = m_dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    m_host.name = QStringLiteral("PC1");
    // The first choice is a file, so the target "file/PC1" cannot be made. The loop reports it and
    // takes the second folder from the list.
    m_host.folders = {blocked, other};
    // The second choice is taken as it is, without the name.
    EXPECT_EQ(kv::BackupProgram(m_params, m_host), other);
    EXPECT_TRUE(Shown().contains(kv::FormatStr(IDS_BACKUP_NOT_MADE, blocked + QStringLiteral("/PC1"))));

    const QString cancelled = kv::LoadStr(IDS_PROGRAM_BACKUP_CANCELLED);
    // Three cancels follow, one for each question in the order BackupProgram asks them: the name,
    // the backup device and the folder.
    m_host.name.reset();
    EXPECT_EQ(ThrownBy([&] { kv::BackupProgram(m_params, m_host); }), cancelled);
    m_host.name = QStringLiteral("PC1");
    // The name is answered this time, so the scripted cancel meets the next question, the one
    // about the device.
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    EXPECT_EQ(ThrownBy([&] { kv::BackupProgram(m_params, m_host); }), cancelled);
    // With the name and the device accepted, the empty list cancels the choice of the folder.
    m_host.folders.clear();
    EXPECT_EQ(ThrownBy([&] { kv::BackupProgram(m_params, m_host); }), cancelled);
}

TEST_F(ProgramBackupTest, CopyFromAnOlderInstallationAfterTheSafetyCopy)
{
    const QString old = m_dir.filePath(QStringLiteral("Old"));
    Write(old + QStringLiteral("/Alg/Брюки.cnstr"), "theirs");
    Write(old + QStringLiteral("/Sizes/a.grd"), "set");
    // Only "*.grd" is taken from the size sign folder, so this file must stay behind.
    Write(old + QStringLiteral("/Sizes/notes.txt"), "not a set");
    Write(old + QStringLiteral("/Pwd/viradari.cfg"), "their users");
    const CRegistry registry(kv::RegHive::LocalMachine);
    const QString global = QStringLiteral("Software\\Kroveta\\018\\Global");
    registry.WriteString(global, QStringLiteral("ProgramPath"), old);
    // The trailing slash checks that the pattern is joined to the folder without a doubled
    // separator. CfgPath and MarkerPath are left out, so their rows have to be skipped without
    // stopping the copy.
    registry.WriteString(global, QStringLiteral("AlgorithmPath"), old + QStringLiteral("/Alg/"));
    registry.WriteString(global, QStringLiteral("SizeSignPath"), old + QStringLiteral("/Sizes"));
    registry.WriteString(global, QStringLiteral("PasswordPath"), old + QStringLiteral("/Pwd"));
    // A version 19 keeps its settings under "Common": "Global" there is not read.
    registry.WriteString(QStringLiteral("Software\\Kroveta\\019\\Global"), QStringLiteral("ProgramPath"), old);
    // An existing but empty ProgramPath does not count as an installation.
    registry.WriteString(QStringLiteral("Software\\Kroveta\\020\\Common"), QStringLiteral("ProgramPath"), QString());
    registry.WriteString(QStringLiteral("Software\\Kroveta\\325\\Common"), QStringLiteral("ProgramPath"), m_root);
    // 018 is found under "Global" and 325 under "Common"; 019 has the wrong key and 020 no program
    // folder.
    EXPECT_EQ(kv::InstalledVersions(), (QStringList{QStringLiteral("018"), QStringLiteral("325")}));

    // Cancelled at the question: nothing copied.
    m_host.choice = QStringLiteral("018");
    // The list choice succeeds, so the cancel answers the confirmation that follows it.
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    EXPECT_EQ(ThrownBy([&] { kv::CopyFromOtherInstallation(m_params, m_host); }), kv::LoadStr(IDS_COPY_CANCELLED_BY_USER));
    EXPECT_EQ(Shown().first(), kv::FormatStr(IDS_COPY_CONFIRM, QStringLiteral("018"), m_params.GetVersionText()));
    EXPECT_EQ(Read(m_params.m_strCfgPath + QStringLiteral("/Viradari.cfg")), "our users");

    // Drops the messages of the cancelled run, so the last text checked below belongs to the copy
    // that went through.
    kv::CurrentRecordingService()->Clear();
    kv::CopyFromOtherInstallation(m_params, m_host);
    // The safety copy beside the algorithms folder, named after this version.
    const QString safety = m_root + QStringLiteral("/Data/") + m_params.GetVersionText();
    // The algorithm folder arrives in the safety copy as a folder of its own, whereas the users
    // file, listed as a single file, lies directly in it.
    EXPECT_EQ(Read(safety + QStringLiteral("/Alg/Юбка.cnstr")), "ours");
    EXPECT_EQ(Read(safety + QStringLiteral("/Viradari.cfg")), "our users");
    // Then theirs: algorithms, sets only, the users file (whatever the case
    // of its name).
    EXPECT_EQ(Read(m_params.m_strAlgorithmPath + QStringLiteral("/Брюки.cnstr")), "theirs");
    EXPECT_EQ(Read(m_params.m_strSizeSignPath + QStringLiteral("/a.grd")), "set");
    EXPECT_FALSE(QFileInfo::exists(m_params.m_strSizeSignPath + QStringLiteral("/notes.txt")));
    // The safety copy above still holds "our users" while the live file has been replaced, which
    // shows that the safety copy was taken first.
    EXPECT_EQ(Read(m_params.m_strCfgPath + QStringLiteral("/Viradari.cfg")), "their users");
    EXPECT_EQ(Shown().last(), kv::FormatStr(IDS_COPY_DONE, QStringLiteral("018"), m_params.GetVersionText()));
}

// Stopped at the question about the files a second safety copy would
// replace: the message names the sources as local paths, the users file
// beside the program included.
TEST_F(ProgramBackupTest, AStoppedSafetyCopyNamesItsSourcesAsLocalPaths)
{
    const CRegistry registry(kv::RegHive::LocalMachine);
    // Only ProgramPath is registered, so each data row is skipped and the safety copy is the one
    // step that touches files.
    registry.WriteString(QStringLiteral("Software\\Kroveta\\018\\Global"), QStringLiteral("ProgramPath"), m_root);
    m_host.choice = QStringLiteral("018");
    // The first run makes the safety copy without conflict; the runs in the loop then find its
    // files in the way.
    kv::CopyFromOtherInstallation(m_params, m_host);
    // The second attempt shows that a stopped run leaves things as they were: the same question
    // comes again and ends the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        kv::CurrentRecordingService()->Clear();
        // The first answer accepts the copy itself, the second stops at the question about
        // replacing files.
        kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsCancel};
        const QString thrown = ThrownBy([&] { kv::CopyFromOtherInstallation(m_params, m_host); });
        // The loaded text has a place for names in quotes, so only the part before the first quote
        // is compared.
        EXPECT_TRUE(thrown.startsWith(kv::LoadStr(kv::IDS_COPY_CANCELLED).section(u'"', 0, 0))) << thrown.toStdString();
        EXPECT_FALSE(thrown.contains(u'\\')) << thrown.toStdString();
        // No such file exists in the program folder, yet it belongs to the sources of the safety
        // copy and so has to appear in the message, with the separators turned into "/".
        EXPECT_TRUE(thrown.contains(m_params.m_strProgramPath + QStringLiteral("/viradari.cfg"))) << thrown.toStdString();
        EXPECT_EQ(Read(m_params.m_strCfgPath + QStringLiteral("/Viradari.cfg")), "our users");
    }
}

TEST_F(ProgramBackupTest, CopyFromItselfLosesNothing)
{
    const CRegistry registry(kv::RegHive::LocalMachine);
    const QString common = QStringLiteral("Software\\Kroveta\\325\\Common");
    // The registered folders are the very ones m_params uses, so each source is also its own
    // destination. A copy that emptied or removed the target before reading would destroy the data
    // here.
    registry.WriteString(common, QStringLiteral("ProgramPath"), m_params.m_strProgramPath);
    registry.WriteString(common, QStringLiteral("AlgorithmPath"), m_params.m_strAlgorithmPath);
    registry.WriteString(common, QStringLiteral("PasswordPath"), m_params.m_strPasswordPath);
    // Sets the own version to the chosen one, so the confirmation names 325 on both sides and the
    // safety copy goes to a folder named 325.
    m_params.SetVersionText(QStringLiteral("325"));
    m_host.choice = QStringLiteral("325");
    kv::CopyFromOtherInstallation(m_params, m_host);
    EXPECT_EQ(Read(m_params.m_strAlgorithmPath + QStringLiteral("/Юбка.cnstr")), "ours");
    EXPECT_EQ(Read(m_params.m_strCfgPath + QStringLiteral("/Viradari.cfg")), "our users");
}

} // namespace
