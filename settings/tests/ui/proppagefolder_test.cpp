// The folder pages: pickers, the read-only program folder, shortcuts.

#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/params.h"
#include "settings/tests/ui/filedialoganswer.h"
#include "settings/tests/hivefixture.h"
#include "settings/ui/proppagefolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>

namespace {

// Runs the folder pages on a test hive, with the pickers replaced by functions that answer at once
// with m_pick and log the titles they were given. A test sets paths in m_params, activates a page
// on them, acts on its controls and reads back the fields, the settings, the logged titles or the
// recorded messages. A page works on a reference to m_params, so values stored by one page's
// OnOK() are what the next page starts from. The replaced pickers hold a pointer to the fixture,
// so TearDown() must take them out again.
class FolderPageTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        // The shortcuts test expects exact message counts, so anything recorded during set-up is
        // dropped.
        kv::CurrentRecordingService()->Clear();
        kv::SettingsPickers p;
        p.folder = [this](const QString& title, QString& f) { m_titles << title; f = m_pick; return true; };
        p.file = [this](const QString& title, const QString& filter, QString& f) {
            // Title and filter go into the log as one string, so a single comparison checks both;
            // the folder picker logs its title alone.
            m_titles << title + QLatin1Char('|') + filter;
            f = m_pick;
            return true;
        };
        // Installing returns the pickers that were there before, kept for TearDown().
        m_old = kv::InstallSettingsPickers(p);
    }
    void TearDown() override
    {
        kv::InstallSettingsPickers(m_old);
        HiveTest::TearDown();
    }

    CICParams m_params;
    kv::SettingsPickers m_old;
    QString m_pick = QStringLiteral("/picked");
    QStringList m_titles;
};

TEST_F(FolderPageTest, PickersFillTheFieldAndOkAloneWritesTheSettings)
{
    // Expected titles with a "|" belong to file pickers, those without one to folder pickers.
    const struct { int page; int button; int field; const char* value; QString title; } cases[] = {
        {1, 4262, 4261, "AlgorithmPath", kv::LoadStr(4291)},
        {1, 4268, 4267, "GraphEditor", kv::LoadStr(4390) + QStringLiteral("|*.exe")},
        {2, 4294, 4293, "PelmaroDBName", kv::LoadStr(4386) + QStringLiteral("|*.gdb")},
        {2, 4306, 4305, "AddInfoPath", kv::LoadStr(4783)},
    };
    for (const auto& c : cases) {
        m_titles.clear();
        std::unique_ptr<CICPropPageFolder> page;
        if (c.page == 1)
            page = std::make_unique<CICPropPageFolder1>(m_params);
        else
            page = std::make_unique<CICPropPageFolder2>(m_params);
        page->OnSetActive();
        page->ItemAs<QAbstractButton>(c.button)->click();
        EXPECT_EQ(page->Edit(c.field)->text(), m_pick) << c.value;
        EXPECT_EQ(m_titles, QStringList{c.title});
        EXPECT_TRUE(page->IsModified());
        EXPECT_NE(page->Edit(c.value)->text(), QString()) << c.value;
        ASSERT_TRUE(page->OnOK());
    }
    // This path came from the first case; it must also outlive the OK of the second page built on
    // the same settings.
    EXPECT_EQ(m_params.m_strAlgorithmPath, m_pick);
    EXPECT_EQ(m_params.m_strAddInfoPath, m_pick);
}

// The system's file dialog behind "..." of "Граф. редактор": programs here
// have no ".exe", and the dialog lists them to choose from.
TEST_F(FolderPageTest, EditorPickerListsTheProgramsOfThisSystem)
{
    // With the earlier pickers back, the button opens a real file dialog, which
    // AnswerNextFileDialog() answers.
    kv::InstallSettingsPickers(m_old);
    const QString program = m_dir.filePath(QStringLiteral("gimp"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    // The stored editor differs from the program, so the text checked at the end can only come
    // from the dialog.
    m_params.m_strGraphEditor = m_dir.filePath(QStringLiteral("none"));
    CICPropPageFolder1 page(m_params);
    page.OnSetActive();
    QStringList listed;
    // Arranged before the click, because the click does not return until the dialog is closed.
    AnswerNextFileDialog(m_dir.path(), program, &listed);
    page.ItemAs<QAbstractButton>(4268)->click();
    EXPECT_EQ(listed, QStringList{QStringLiteral("gimp")});
    EXPECT_EQ(page.Edit(4267)->text(), program);
}

TEST_F(FolderPageTest, ProgramFolderIsShownOnlyAndSomeFieldsDoNotMark)
{
    m_params.m_strProgramPath = QStringLiteral("C:\\Prog");
    CICPropPageFolder1 page(m_params);
    page.OnSetActive();
    QLineEdit* program = page.Edit(CICPropPageFolder1::IDC_PROGRAM);
    EXPECT_TRUE(program->isReadOnly());
    EXPECT_EQ(program->text(), QStringLiteral("C:\\Prog"));
    // Read-only stops typing but not setText(), so the field really holds "other" and OnOK() has
    // to leave the setting alone.
    program->setText(QStringLiteral("other"));
    page.Edit(4727)->setText(QStringLiteral("imp"));   // stored at OK, no mark
    EXPECT_FALSE(page.IsModified());
    ASSERT_TRUE(page.OnOK());
    EXPECT_EQ(m_params.m_strProgramPath, QStringLiteral("C:\\Prog"));
    EXPECT_EQ(m_params.m_strImportPath, QStringLiteral("imp"));
}

// The picture folder is linked from two places, documents and pictures, so one missing folder
// gives two messages.
TEST_F(FolderPageTest, ShortcutsReportAMissingPictureFolderTwice)
{
    // The user's documents and pictures folders in the throw-away folder.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_TRUE(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    const QString docs = m_dir.filePath(QStringLiteral("docs")), pics = m_dir.filePath(QStringLiteral("pics"));
    // Qt reads the documents and pictures locations from this file on Linux, which steers the
    // links away from the real home folder.
    dirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\nXDG_PICTURES_DIR=\"%2\"\n").arg(docs, pics).toUtf8());
    dirs.close();
    ASSERT_TRUE(QDir().mkpath(docs));
    ASSERT_TRUE(QDir().mkpath(pics));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("alg"))));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("mrk"))));
    m_params.m_strAlgorithmPath = m_dir.filePath(QStringLiteral("alg"));
    m_params.m_strMarkerPath = m_dir.filePath(QStringLiteral("mrk"));
    m_params.m_strPicturePath = m_dir.filePath(QStringLiteral("missing"));
    CICPropPageFolder1 page(m_params);
    page.OnSetActive();
    page.ItemAs<QAbstractButton>(CICPropPageFolder1::IDC_SHORTCUTS)->click();
    // A reference to the live list: after Clear() and the second click it holds the new messages.
    const auto& shown = kv::CurrentRecordingService()->shown;
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, kv::FormatStr(2275, m_params.m_strPicturePath));
    // The links to the algorithm and marker folders; both picture links are left out.
    EXPECT_EQ(QDir(docs).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(pics).entryList(QDir::Files).isEmpty());
    // A folder that is not set (the markers' after a first start) is as
    // missing as any: told, and the other three links made.
    kv::CurrentRecordingService()->Clear();
    m_params.m_strMarkerPath.clear();
    m_params.m_strPicturePath = m_dir.filePath(QStringLiteral("alg"));
    page.ItemAs<QAbstractButton>(CICPropPageFolder1::IDC_SHORTCUTS)->click();
    // Removed ahead of the assertion below, which would leave the test early and let the
    // redirected folders reach later tests.
    QFile::remove(dirs.fileName());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, kv::FormatStr(2275, QString()));
    EXPECT_EQ(QDir(pics).entryList(QDir::Files).size(), 1);
}

} // namespace
