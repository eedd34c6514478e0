/*
 * Checks how a file dialog finds and previews the picture belonging to a file, and how a folder
 * dialog prepares its start folder and reports the outcome. The picture test works on real files
 * in a temporary directory and goes from the bare lookup to a dialog driven through its handlers.
 * The folder test replaces the browser with a scripted one, so it needs no user.
 */
#include "views/ui/dibstatic.h"
#include "views/ui/previewfiledlg.h"
#include "views/ui/viewsettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WritePicture(const QString& path, QRgb colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(image.save(path));
}

// Stands in for the real browser: it records the start folder that DoBrowse passes on and returns
// a preset answer. An answer left unset acts as a cancelled choice.
class ScriptedDirDialog : public CDirDialog
{
public:
    QString started;
    QString answer;
protected:
    QString RunBrowser(QWidget*, const QString&, const QString& start) override
    {
        started = start;
        return answer;
    }
};

} // namespace

TEST(PreviewFileDlg, PictureBesideTheFileWinsOverThePicturesFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("pictures"));
    const QString file = dir.path() + QStringLiteral("/skirt.cnstr");
    // The temporary QFile closes at the end of the statement, leaving an empty file on disk.
    QFile(file).open(QIODevice::WriteOnly);
    const QString pictures = dir.path() + QStringLiteral("/pictures");
    WritePicture(pictures + QStringLiteral("/skirt.bmp"), qRgb(0, 0, 255));
    // Only the pictures folder has one.
    EXPECT_EQ(CPreviewFileDlg::FindPicture(file, pictures), pictures + QStringLiteral("/skirt.bmp"));
    // Red here against blue in the pictures folder lets the pixel check below tell which picture
    // was loaded.
    WritePicture(dir.path() + QStringLiteral("/skirt.png"), qRgb(255, 0, 0));
    EXPECT_EQ(CPreviewFileDlg::FindPicture(file, pictures), dir.path() + QStringLiteral("/skirt.png"));
    EXPECT_TRUE(CPreviewFileDlg::FindPicture(dir.path() + QStringLiteral("/other.cnstr"), pictures).isEmpty());
    // Pictures brought from a system that ignores the case of names are
    // found whatever case their names have.
    WritePicture(dir.path() + QStringLiteral("/Брюки.JPG"), qRgb(0, 255, 0));
    WritePicture(pictures + QStringLiteral("/DRESS.BMP"), qRgb(0, 255, 0));
    EXPECT_EQ(CPreviewFileDlg::FindPicture(dir.path() + QStringLiteral("/брюки.cnstr"), pictures),
              dir.path() + QStringLiteral("/Брюки.JPG"));
    EXPECT_EQ(CPreviewFileDlg::FindPicture(dir.path() + QStringLiteral("/dress.cnstr"), pictures),
              pictures + QStringLiteral("/DRESS.BMP"));

    // The dialog takes the pictures folder and the description switch from
    // the settings.
    const CICViewSettings saved = CICViewSettings::Current();
    CICViewSettings::Current().picturePath = pictures;
    CICViewSettings::Current().modelDescriptionShow = 1;
    CPreviewFileDlg dialog(true, QStringLiteral("cnstr"), QString(), QString());
    // Restored before any further check, so an early exit from the test cannot leave changed
    // settings behind for other tests.
    CICViewSettings::Current() = saved;
    EXPECT_EQ(dialog.m_strPicturePath, pictures);
    dialog.m_describe = [](const QString& path) { return QStringLiteral("Описание ") + QFileInfo(path).fileName(); };
    dialog.OnFileNameChange(file);
    ASSERT_TRUE(dialog.GetPictureControl()->IsValidDib());
    // The mask drops the alpha byte; 0xFF0000 is the red of skirt.png, not the blue of skirt.bmp.
    EXPECT_EQ(dialog.GetPictureControl()->GetDib().CreateBitmap().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(dialog.GetDescriptionBox()->toPlainText(), QStringLiteral("Описание skirt.cnstr"));
    // With the preview off nothing is looked up; no selection empties all.
    dialog.OnPreviewToggle(false);
    dialog.OnFileNameChange(file);
    EXPECT_FALSE(dialog.GetPictureControl()->IsValidDib());
    dialog.OnFileNameChange(QString());
    EXPECT_TRUE(dialog.GetDescriptionBox()->toPlainText().isEmpty());
}

TEST(DirDialog, StartFolderLosesItsTrailingSeparator)
{
    // Both the trailing spaces and the separator before them go.
    EXPECT_EQ(CDirDialog::TrimStartFolder(QStringLiteral("/data/models/  ")), QStringLiteral("/data/models"));
    EXPECT_EQ(CDirDialog::TrimStartFolder(QStringLiteral("C:\\models\\")), QStringLiteral("C:\\models"));
    EXPECT_EQ(CDirDialog::TrimStartFolder(QStringLiteral("/data")), QStringLiteral("/data"));
    ScriptedDirDialog dialog;
    dialog.m_strSelDir = QStringLiteral("/tmp/");
    EXPECT_EQ(dialog.DoBrowse(nullptr), 0);   // cancelled
    EXPECT_EQ(dialog.started, QStringLiteral("/tmp"));
    dialog.answer = QStringLiteral("/tmp/chosen");
    EXPECT_EQ(dialog.DoBrowse(nullptr), 1);
    EXPECT_EQ(dialog.m_strPath, QStringLiteral("/tmp/chosen"));
    // A root folder that does not exist ends at once.
    dialog.m_strInitialDir = QStringLiteral("/no/such/root");
    // The scripted answer is still "/tmp/chosen", so this 0 cannot come from a cancelled choice.
    EXPECT_EQ(dialog.DoBrowse(nullptr), 0);
}
