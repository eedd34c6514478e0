/*
 * Checks the first start, which gives each missing path setting a folder, creates that folder and
 * copies default files into it. Each test runs against registry settings, a data folder and a set
 * of default files made for it, and the last two tests use the shipped defaults instead. The
 * results are read back both directly and through the settings object, which must load the
 * registry before its paths can be used. A second start must leave files and folders as the user
 * has them.
 */
#include "settings/params.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "settings/tests/archivebytes.h"
#include "settings/tests/hivefixture.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kFirstStartCommon = QStringLiteral("Software\\Kroveta\\325\\Common");

class FirstStartTest : public HiveTest
{
protected:
    // The base class comes first. XDG_DATA_HOME is then pointed at a temporary folder, so that the
    // folders are made there and not in the user's own data; TearDown puts the old value back.
    void SetUp() override
    {
        HiveTest::SetUp();
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_defaults.isValid());
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        Put(QStringLiteral("sizesigns/DefaultValues.dff"), QByteArray("kvdvl"));
        Put(QStringLiteral("documents/Spec/Брюки.head"), QByteArray("head"));
        // An empty file makes the report's output folder exist among the defaults. The folder
        // should be made in the target, but without this file.
        Put(QStringLiteral("documents/Spec/Брюки/.keep"), QByteArray());
        Put(QStringLiteral("config/flowout.cfg"), QByteArray("devices"));
    }

    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_oldData);
        HiveTest::TearDown();
    }

    // Creates the parent folders first, because opening a file for writing does not make them.
    void Put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_defaults.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Reads the registry directly, so the check does not depend on how the settings object loads
    // its paths. The text stays empty if nothing is read.
    QString Setting(const char* name) const
    {
        QString value;
        CRegistry(kv::RegHive::LocalMachine).ReadString(kFirstStartCommon, QString::fromLatin1(name), value);
        return value;
    }

    QTemporaryDir m_data;
    QTemporaryDir m_defaults;
    QByteArray m_oldData;
};

TEST_F(FirstStartTest, FillsTheMissingFoldersAndCopiesTheDefaults)
{
    // This value must be set before the call, to show that only missing settings are filled in.
    ASSERT_TRUE(CRegistry(kv::RegHive::LocalMachine)
                    .WriteString(kFirstStartCommon, QStringLiteral("AlgorithmPath"), QStringLiteral("/custom/algorithms")));
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders(m_defaults.path()));

    const QString base = m_data.filePath(QStringLiteral("kroveta"));
    // Twelve settings share ten folders: "config" and "import" are each used twice. A folder that
    // already exists from an earlier setting must therefore not count as a failure.
    const struct { const char* value; const char* folder; } expected[] = {
        {"CfgPath", "config"},       {"PasswordPath", "config"}, {"SizeSignPath", "sizesigns"},
        {"ProgramPath", "modules"},  {"PicturePath", "pictures"}, {"DocumentPath", "documents"},
        {"TmpPath", "temp"},         {"ProblemPath", "backups"},  {"ImportPath", "import"},
        {"ModelTaskPath", "tasks"},  {"DosModelPath", "models"}, {"DosAlgoritmPath", "import"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.value);
        const QString folder = base + QLatin1Char('/') + QString::fromLatin1(e.folder);
        EXPECT_EQ(Setting(e.value), folder);
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    // A folder the administrator chose stays, and nothing is made for it.
    EXPECT_EQ(Setting("AlgorithmPath"), QStringLiteral("/custom/algorithms"));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/algorithms")));

    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("/sizesigns/DefaultValues.dff")), QByteArray("kvdvl"));
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("/documents/Spec/Брюки.head")), QByteArray("head"));
    // A report's output folder comes empty.
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/documents/Spec/Брюки")).isDir());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/documents/Spec/Брюки/.keep")));
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("/config/flowout.cfg")), QByteArray("devices"));

    // The program reads what was filled in.
    CICParams params;
    // Ties the two sides together: the values written by the first start must be the ones the
    // settings object reads.
    params.LoadFromRegistry();
    EXPECT_EQ(params.m_strCfgPath, base + QStringLiteral("/config"));
    EXPECT_FALSE(params.m_strProgramPath.isEmpty());
}

TEST_F(FirstStartTest, LaterStartsChangeNothing)
{
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders(m_defaults.path()));
    const QString copy = m_data.filePath(QStringLiteral("kroveta/config/flowout.cfg"));
    // Opening for writing empties the copied file. It is closed before the second start, so that
    // the new text is on disk by then.
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("edited");
    file.close();
    // Deleting one copy and editing another covers both cases: the second start must neither bring
    // a file back nor overwrite one.
    ASSERT_TRUE(QFile::remove(m_data.filePath(QStringLiteral("kroveta/sizesigns/DefaultValues.dff"))));

    // The settings now have values, so this call finds no folder to fill and still returns true.
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders(m_defaults.path()));
    EXPECT_EQ(ReadFileBytes(copy), QByteArray("edited"));
    EXPECT_FALSE(QFile::exists(m_data.filePath(QStringLiteral("kroveta/sizesigns/DefaultValues.dff"))));
}

// A folder filled before gets the files it lacks; what is there stays.
TEST_F(FirstStartTest, CopyMissingFilesKeepsWhatIsThere)
{
    Put(QStringLiteral("pictures/angle0.bmp"), QByteArray("shipped 0"));
    Put(QStringLiteral("pictures/angle1.bmp"), QByteArray("shipped 1"));
    const QString target = m_data.filePath(QStringLiteral("old/pictures"));
    ASSERT_TRUE(QDir().mkpath(target));
    QFile own(target + QStringLiteral("/angle1.bmp"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("own");
    own.close();
    // Unlike a later start, this call does fill gaps: angle0.bmp is missing and gets copied, while
    // angle1.bmp exists and keeps its own content.
    EXPECT_TRUE(CICParams::CopyMissingFiles(m_defaults.filePath(QStringLiteral("pictures")), target));
    EXPECT_EQ(ReadFileBytes(target + QStringLiteral("/angle0.bmp")), QByteArray("shipped 0"));
    EXPECT_EQ(ReadFileBytes(target + QStringLiteral("/angle1.bmp")), QByteArray("own"));
    // Nothing to copy from: nothing to do.
    EXPECT_TRUE(CICParams::CopyMissingFiles(m_data.filePath(QStringLiteral("none")), target));
}

TEST_F(FirstStartTest, WorksWithoutAnyDefaultFiles)
{
    // The defaults folder does not exist. The folders must be made all the same, only without
    // files in them.
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders(m_data.filePath(QStringLiteral("none"))));
    EXPECT_TRUE(QFileInfo(m_data.filePath(QStringLiteral("kroveta/temp"))).isDir());
    // The name is found regardless of case. A setting that gets no folder on a first start gives
    // an empty text.
    EXPECT_EQ(CICParams::FirstStartFolderName(QStringLiteral("sizesignpath")), QStringLiteral("sizesigns"));
    EXPECT_TRUE(CICParams::FirstStartFolderName(QStringLiteral("DosSetPath")).isEmpty());
}

// The shipped defaults give a first start the piece names of the piece-name
// master and the model types of the reports.
TEST_F(FirstStartTest, ShippedDefaultsGiveThePieceNamesAndTheModelTypes)
{
    // Without an argument the shipped defaults are used. LoadFromRegistry must follow, because
    // LoadModuleSettings needs the paths it reads.
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders());
    CICParamsVuredaruzaz params;
    params.LoadFromRegistry();
    params.LoadModuleSettings();
    QStringList names;
    for (int row = 0; row < params.m_detalNames.GetNumRecords(); ++row)
        names << params.m_detalNames.GetField(0)->GetAsString(params.m_detalNames.GetRecordPtr(row));
    EXPECT_TRUE(names.contains(QStringLiteral("Перед")) && names.contains(QStringLiteral("Спинка"))) << names.join('|').toStdString();
    // Stops the test here when the list is empty, because first() needs at least one element.
    ASSERT_FALSE(params.m_arModelTypes.isEmpty());
    EXPECT_TRUE(params.m_arModelTypes.first().startsWith(QStringLiteral("Ю Юбка")));
}

// The launcher's "?" buttons open their pages from the program folder: a
// first start puts them there.
TEST_F(FirstStartTest, ShippedDefaultsGiveTheLaunchersModulePages)
{
    ASSERT_TRUE(CICParams::EnsureFirstStartFolders());
    CICParams params;
    params.LoadFromRegistry();
    for (const char* page : {"collections.html", "modelling.html", "management.html"}) {
        // The path comes from the loaded settings, so the test fails if the pages are copied
        // anywhere but the program folder. The search for "<html" rules out an empty file.
        QFile file(QDir(params.m_strProgramPath).filePath(QString::fromLatin1(page)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        EXPECT_TRUE(file.readAll().contains("<html")) << page;
    }
}

} // namespace
