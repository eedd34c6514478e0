// The support package and the data backup: the zip holds the description,
// the registry export without secrets, the machine's "kvsi" description and
// the algorithm, never the users file, and passes "unzip -t"; cancelling
// writes nothing; an unwritable target leaves no archive. The backup copies
// what exists into its named folder and skips what is missing.

#include "vuredaruzaz/problemreport.h"

#include "geometry/exception.h"
#include "geometry/pathfunctions.h"
#include "platform/messages.h"
#include "platform/regstore.h"
#include "platform/tests/filesizelimit.h"
#include "settings/databackup.h"
#include "settings/params.h"
#include "vuredaruzaz/sysinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Plays the user for both the package and the backup: a test fills in the answers before the call
// and reads back what was asked, offered and shown after it. A field left unset acts as a
// cancelled question, so each test sets just the answers its path needs.
class SupportPackageHost : public CICProblemReportHost, public CICFolderChooser
{
public:
    std::optional<QString> SaveActiveDocument() override
    {
        return active.isEmpty() ? std::nullopt : std::optional<QString>(active);
    }
    QStringList ActiveDocumentFiles() override { return {}; }
    QString AskProblemFile(const QString&, const QString&, const QString&) override
    {
        // Counted so that a test can tell that the question came up once, apart from what it
        // answered.
        ++fileAsked;
        return concerned;
    }
    bool AskDescription(QString* text) override
    {
        // Null, not empty, stands for Cancel: a description set to an empty but non-null text
        // would still be accepted.
        if (description.isNull())
            return false;
        *text = description;
        return true;
    }
    QString AskArchive(const QString&, const QString& name) override
    {
        // The offer is recorded but does not steer the answer: archive is returned whatever name
        // was proposed.
        offeredName = name;
        return archive;
    }
    void ShowFolder(const QString& folder) override { shown << folder; }
    QString ChooseFolder(const QString&, const QString& start) override
    {
        starts << start;
        // Each call uses up one folder, so a list of one answers the first question and cancels
        // the next. A test that runs the backup again must refill the list or take a path that
        // does not ask.
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }

    QString active;
    QString concerned;
    int fileAsked = 0;
    QString description;
    QString archive;
    QString offeredName;
    QStringList shown;
    QStringList folders;
    QStringList starts;
};

// The version text is the settings' own; a test gives it here.
class SupportPackageParams : public CICParams
{
public:
    using CICParams::m_strVersion;
};

// Gives each test its own folder tree and registry files under a temporary directory. The registry
// and the message service are reached through static calls and outlive a test, so SetUp points
// them at fresh state and TearDown takes the registry paths back.
class SupportPackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so nothing runs against folders
        // that do not exist.
        ASSERT_TRUE(m_dir.isValid());
        // The hives must be redirected before any key is read or written, or the test would work
        // on state outside its own tree.
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, Path("HKEY_CURRENT_USER.reg"));
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, Path("HKEY_LOCAL_MACHINE.reg"));
        kv::CurrentRecordingService()->Clear();
        // The folders come before the Write calls below, because opening a QFile for writing does
        // not create missing directories.
        for (const char* folder : {"tmp", "problem", "cfg", "users", "program", "alg", "signs", "pic", "doc"})
            QDir().mkpath(Path(folder));
        m_params.m_strTmpPath = Path("tmp");
        m_params.m_strProblemPath = Path("problem");
        m_params.m_strCfgPath = Path("cfg");
        m_params.m_strPasswordPath = Path("users");
        m_params.m_strProgramPath = Path("program");
        m_params.m_strAlgorithmPath = Path("alg");
        m_params.m_strSizeSignPath = Path("signs");
        m_params.m_strPicturePath = Path("pic");
        m_params.m_strDocumentPath = Path("doc");
        // This one text turns up in three results: the registry branch under 325, the number 325
        // in the machine description's second header and the end of the backup folder's name.
        m_params.m_strVersion = QStringLiteral("325");
        // The users file is the one the two features treat differently: the package must leave it
        // out, the backup must copy it.
        Write("users/viradari.cfg", "hashes");
        Write("cfg/common.cfg", "settings");
        Write("program/kroveta.dat", "data");
        Write("alg/Юбка.cnstr", "algorithm");
        Write("signs/Женский.grd", "set");
    }
    void TearDown() override
    {
        // Done while the files still exist: m_dir is deleted later, when the fixture is destroyed.
        kv::RegStore::SetHiveFile(kv::RegHive::CurrentUser, QString());
        kv::RegStore::SetHiveFile(kv::RegHive::LocalMachine, QString());
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        // WriteOnly truncates, so writing an existing name replaces its content. The bytes reach
        // the disk when f is closed by its destructor, before Write returns. A failed ASSERT
        // leaves Write alone, not the calling test.
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // "unzip" over the archive: its exit code and output.
    static std::pair<int, QString> Unzip(const QStringList& arguments)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), arguments);
        // False covers both an unzip that could not be started and one still running after ten
        // seconds. The -1 then fails a check for exit code 0 instead of hanging the test.
        if (!unzip.waitForFinished(10000))
            return {-1, QString()};
        return {unzip.exitCode(), QString::fromUtf8(unzip.readAllStandardOutput())};
    }

    QTemporaryDir m_dir;
    SupportPackageParams m_params;
};

TEST_F(SupportPackageTest, PackageIsAZipWithoutSecrets)
{
    const QString branch = QStringLiteral("Software\\Kroveta\\325\\Devirevorav");
    // A secret and a harmless value go into the same branch, so the export cannot pass the checks
    // below by dropping the branch as a whole.
    kv::RegStore::WriteString(kv::RegHive::CurrentUser, branch, QStringLiteral("LastExportAlg212Password"),
                              QStringLiteral("тайное-слово"));
    kv::RegStore::WriteString(kv::RegHive::CurrentUser, branch, QStringLiteral("AlgorithmPath"), QStringLiteral("alg"));

    SupportPackageHost host;
    host.concerned = Path("alg/Юбка.cnstr");
    host.description = QStringLiteral("Не строится юбка");
    host.archive = Path("problem/12011530.zip");
    ASSERT_TRUE(ProblemReport::PackProblemReport(QStringLiteral("cnstr files"), QStringLiteral("*.cnstr"),
                                                 Path("alg") + u'\\', m_params, host));
    EXPECT_EQ(host.fileAsked, 1);
    // Eight characters is the length of 12011530, the stem of the archive chosen here, with no
    // extension.
    EXPECT_EQ(host.offeredName.size(), 8);
    EXPECT_EQ(host.shown.size(), 1);

    // With -t unzip reads each entry and checks its CRC; -Z1 below prints bare entry names, one a
    // line.
    const auto [tested, testOutput] = Unzip({QStringLiteral("-t"), host.archive});
    EXPECT_EQ(tested, 0) << testOutput.toStdString();
    const auto [listed, listing] = Unzip({QStringLiteral("-Z1"), host.archive});
    ASSERT_EQ(listed, 0);
    const QStringList names = listing.split(u'\n', Qt::SkipEmptyParts);
    // These three take their stem from the chosen archive and must match exactly, so they lie at
    // the top of the zip.
    for (const char* name : {"12011530.txt", "12011530.reg", "12011530.dtl"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << listing.toStdString();
    // Compares endings, so the folders in front of an entry do not matter. For the users file that
    // makes the check stricter: its bare name would be found under any folder.
    auto holds = [&](const QString& suffix) {
        return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.endsWith(suffix); });
    };
    EXPECT_TRUE(holds(QStringLiteral("alg/Юбка.cnstr")));
    EXPECT_TRUE(holds(QStringLiteral("cfg/common.cfg")));
    EXPECT_TRUE(holds(QStringLiteral("program/kroveta.dat")));
    EXPECT_FALSE(holds(QStringLiteral("viradari.cfg")));

    // The description: a byte-order mark and UTF-16LE.
    QFile txt(Path("tmp/12011530.txt"));
    // The parts stay in the temporary folder after packing, which lets the test read them without
    // unpacking.
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QByteArray bytes = txt.readAll();
    // Fatal, because the pointer and the length below both step over two bytes.
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE"));
    // The 16 characters of this description make 34 bytes: two for the mark and 32 of text, and
    // (34 - 2) / 2 gives the 16 units to compare.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2),
              host.description);
    // The registry export keeps the folders, not the secret.
    QFile reg(Path("tmp/12011530.reg"));
    ASSERT_TRUE(reg.open(QIODevice::ReadOnly));
    const QByteArray exported = reg.readAll();
    EXPECT_TRUE(exported.startsWith("REGEDIT4"));
    EXPECT_TRUE(exported.contains("AlgorithmPath"));
    // Looks for the value's name, so blanking the password but keeping its entry would not be
    // enough.
    EXPECT_FALSE(exported.contains("LastExportAlg212Password"));

    // The machine's description reads back.
    CICSysInfo info;
    ASSERT_TRUE(LoadObjectFromFile(info, Path("tmp/12011530.dtl")));
    EXPECT_EQ(info.m_nHeader1, CICSysInfo::HEADER_LINUX_FACTS);
    EXPECT_EQ(info.m_nHeader2, 325u);
    EXPECT_FALSE(info.GetOsName().isEmpty());

    // A second package in the same minute takes the same name: it replaces
    // the first whole, with the new description and the registry as it is now.
    kv::RegStore::WriteString(kv::RegHive::CurrentUser, branch, QStringLiteral("DocumentPath"), QStringLiteral("doc"));
    host.description = QStringLiteral("Снова");
    ASSERT_TRUE(ProblemReport::PackProblemReport(QStringLiteral("cnstr files"), QStringLiteral("*.cnstr"),
                                                 Path("alg") + u'\\', m_params, host));
    EXPECT_EQ(Unzip({QStringLiteral("-t"), host.archive}).first, 0);
    const QStringList again = Unzip({QStringLiteral("-Z1"), host.archive}).second.split(u'\n', Qt::SkipEmptyParts);
    // An equal count shows replacement: entries added to the old archive would make the list
    // longer.
    EXPECT_EQ(again.size(), names.size()) << again.join(u' ').toStdString();
    QFile txt2(Path("tmp/12011530.txt"));
    ASSERT_TRUE(txt2.open(QIODevice::ReadOnly));
    const QByteArray told = txt2.readAll().mid(2);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(told.constData()), told.size() / 2),
              host.description);
    QFile reg2(Path("tmp/12011530.reg"));
    ASSERT_TRUE(reg2.open(QIODevice::ReadOnly));
    // This value was written after the first package, so an export left over from that run would
    // not contain it.
    EXPECT_TRUE(reg2.readAll().contains("DocumentPath"));
}

TEST_F(SupportPackageTest, CancelAndUnwritableTargetsLeaveNoArchive)
{
    SupportPackageHost cancel;
    cancel.archive = Path("problem/a.zip");
    // The description is still null, so the user cancels at the text; the second call gives a text
    // and cancels at the archive name.
    EXPECT_FALSE(ProblemReport::PackProblemReport(QString(), QString(), QString(), m_params, cancel));
    cancel.description = QStringLiteral("x");
    cancel.archive.clear();
    EXPECT_FALSE(ProblemReport::PackProblemReport(QString(), QString(), QString(), m_params, cancel));
    EXPECT_TRUE(QDir(Path("problem")).entryList(QDir::Files).isEmpty());
    // The temporary folder counts too: a cancelled package may not leave its description, export
    // or machine file behind.
    EXPECT_TRUE(QDir(Path("tmp")).entryList(QDir::Files).isEmpty());

    // A folder that cannot take the archive (a file stands in its place):
    // the message, no file.
    SupportPackageHost host;
    host.description = QStringLiteral("x");
    m_params.m_bNSI = 1;
    Write("problem.txt", "not a folder");
    // A path that leads through a regular file cannot be created by any user, whereas a folder
    // closed by permissions would still open for root.
    host.archive = Path("problem.txt/b.zip");
    EXPECT_THROW(ProblemReport::PackProblemReport(QString(), QString(), QString(), m_params, host), CICException);
    EXPECT_FALSE(QFileInfo::exists(host.archive));
    EXPECT_TRUE(QDir(Path("problem")).entryList(QDir::Files).isEmpty());

    // A full disk while the archive is written: no half-written archive.
    host.archive = Path("problem/c.zip");
    QByteArray noise(100000, '\0');
    // Random bytes hardly compress, so the archive stays near 100000 bytes and must run into the
    // 40000 limit; zeros would shrink far below it. The fixed seed gives the same bytes each run,
    // and 100000 / 4 fills 25000 whole quint32 values.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    Write("cfg/big.cfg", noise);
    {
        // Set after big.cfg is written, which would itself exceed the limit, and lifted at the end
        // of the block.
        kv::test::FileSizeLimit limit(40000);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_THROW(ProblemReport::PackProblemReport(QString(), QString(), QString(), m_params, host), CICException);
    }
    EXPECT_FALSE(QFileInfo::exists(host.archive));
    EXPECT_TRUE(QDir(Path("problem")).entryList(QDir::Files).isEmpty());
}

TEST_F(SupportPackageTest, SystemDescriptionRoundTrips)
{
    CICSysInfo info;
    // Checked before any call on info: the constructor alone must have gathered the system name,
    // memory and drives.
    EXPECT_FALSE(info.m_os.m_strName.isEmpty());
    EXPECT_GT(info.m_memory.dwTotalPhys, 0u);
    EXPECT_FALSE(info.m_drives.m_arDrives.isEmpty());
    info.m_network.Collect(2, 2);
    EXPECT_FALSE(info.GetHostName().isEmpty());
    info.m_nHeader2 = 325;
    info.m_nHeader3 = 23;
    const QString path = Path("tmp/a.dtl");
    SaveObjectToFile(info, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The explicit length 5 takes in the literal's terminating zero, so the file has to begin with
    // the four letters and a zero byte.
    EXPECT_EQ(file.read(5), QByteArray("kvsi", 5));
    file.close();

    CICSysInfo read;
    // The constructor has already listed this machine's drives; emptying the list makes sure that
    // the ones compared below came from the file.
    read.m_drives.m_arDrives.clear();
    ASSERT_TRUE(LoadObjectFromFile(read, path));
    EXPECT_EQ(read.m_nHeader2, 325u);
    EXPECT_EQ(read.m_nHeader3, 23u);
    EXPECT_EQ(read.GetOsName(), info.GetOsName());
    EXPECT_EQ(read.GetOsVersion(), info.GetOsVersion());
    EXPECT_EQ(read.GetCpuName(), info.GetCpuName());
    EXPECT_EQ(read.GetHostName(), info.GetHostName());
    EXPECT_EQ(read.m_memory.dwTotalPhys, info.m_memory.dwTotalPhys);
    ASSERT_EQ(read.m_drives.m_arDrives.size(), info.m_drives.m_arDrives.size());
    EXPECT_EQ(read.m_drives.m_arDrives[0].m_strRoot, info.m_drives.m_arDrives[0].m_strRoot);

    // A cut archive is refused, not read past its end.
    QFile cut(path);
    // ReadWrite keeps the content, while WriteOnly would empty the file and leave nothing to
    // halve. It is closed before loading so that the new length is in place.
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() / 2);
    cut.close();
    CICSysInfo broken;
    EXPECT_FALSE(LoadObjectFromFile(broken, path));
}

TEST_F(SupportPackageTest, DataBackupCopiesWhatExistsIntoItsNamedFolder)
{
    // Folders that are not there are skipped.
    m_params.m_strDosModelPath = Path("no-such-folder");
    // Neither this file nor its folder is created, so a missing single file has to be skipped like
    // a missing folder.
    m_params.m_strUserDBName = Path("db/clients.fdb");
    Write("doc/Spec.txt", "spec");
    SupportPackageHost chooser;
    const QString drive = Path("flash");
    QDir().mkpath(drive);
    chooser.folders = {drive};
    kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsOk};
    const QString backup = kv::BackupAllData(m_params, chooser);
    EXPECT_EQ(backup, QDir(drive).filePath(QStringLiteral("Копия данных Кроветы 325")));
    // The layout is not a plain mirror: alg and signs keep their folders at the top, the users
    // file lies directly in the backup folder, and cfg and doc go under Service.
    for (const char* file : {"alg/Юбка.cnstr", "signs/Женский.grd", "viradari.cfg", "Service/cfg/common.cfg",
                             "Service/doc/Spec.txt"})
        EXPECT_TRUE(QFileInfo::exists(QDir(backup).filePath(QString::fromUtf8(file)))) << file;
    EXPECT_FALSE(QFileInfo::exists(QDir(backup).filePath(QStringLiteral("no-such-folder"))));
    // What is remembered is the folder the user chose, with a closing slash, not the named folder
    // made inside it.
    EXPECT_EQ(kv::LastDataBackupFolder(m_params), drive + u'/');

    // The backup folder itself chosen the next time stands for its parent.
    kv::CurrentRecordingService()->Clear();
    // AnsNo turns down the remembered folder, so the chooser is asked again and needs a new entry;
    // AnsYes, used in the next test, goes there without asking.
    kv::CurrentRecordingService()->answers = {kv::AnsNo, kv::AnsOk};
    chooser.folders = {backup};
    // Without that rule a second folder of the same name would be nested inside the first.
    EXPECT_EQ(kv::BackupAllData(m_params, chooser), backup);

    // Cancelled: the exception, nothing more.
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    EXPECT_THROW(kv::BackupAllData(m_params, chooser), CICException);
}

TEST_F(SupportPackageTest, AFailedBackupOverAnEarlierOneLeavesItsFilesWhole)
{
    SupportPackageHost chooser;
    const QString drive = Path("flash");
    QDir().mkpath(drive);
    // One entry serves the first backup only; the later runs answer AnsYes and rely on the
    // remembered folder.
    chooser.folders = {drive};
    kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsOk};
    const QString backup = kv::BackupAllData(m_params, chooser);
    const QString earlier = QDir(backup).filePath(QStringLiteral("signs/Женский.grd"));
    ASSERT_TRUE(QFileInfo::exists(earlier));

    // The set has grown since; the disk fills while it is copied.
    QByteArray grown(100000, '\0');
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(grown.data()), grown.size() / 4);
    // Replaces the 3-byte set with 100000 bytes, so its copy cannot fit under the 40000 limit
    // below.
    Write("signs/Женский.grd", grown);
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsYes};
    {
        kv::test::FileSizeLimit limit(40000);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_THROW(kv::BackupAllData(m_params, chooser), CICException);
    }
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old three bytes survive only if the new copy is completed elsewhere before it takes this
    // file's place; opening the old file for writing would already have emptied it.
    EXPECT_EQ(file.readAll(), QByteArray("set"));
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(QFileInfo(earlier).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList {QStringLiteral("Женский.grd")});

    // With room again the backup replaces the file whole.
    kv::CurrentRecordingService()->answers = {kv::AnsYes, kv::AnsOk};
    EXPECT_EQ(kv::BackupAllData(m_params, chooser), backup);
    // The file is still open from the check above, and QFile refuses to open twice; reopening by
    // name also reaches the new file if the old one was swapped out.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), grown);
}

} // namespace
