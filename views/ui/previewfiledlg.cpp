/*
 * Two file choosers built on Qt's own QFileDialog: a folder picker, and an open or save dialog
 * with a preview pane under the standard controls. In the second, a newly highlighted file travels
 * from currentChanged through OnFileNameChange to FindPicture, which looks for an image of the
 * same base name, and on to the picture control. The description text comes from a process-wide
 * reader function that each dialog copies when it is built, so the reader has to be set
 * beforehand.
 */
#include "views/ui/previewfiledlg.h"

#include "views/ui/dibstatic.h"
#include "views/ui/viewsettings.h"

#include "platform/paths.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Folder picker ---------------------------------------------------------------------

int CDirDialog::SelChanged(const QString&, QString& status)
{
    // Accepts whatever is highlighted and leaves the status text empty. RunBrowser discards the
    // return value, so returning 0 here would not block a choice.
    status.clear();
    return 1;
}

QString CDirDialog::TrimStartFolder(const QString& folder)
{
    QString s = folder;
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    if (!s.isEmpty() && (s.back() == QLatin1Char('\\') || s.back() == QLatin1Char('/')) && s.size() > 1)
        s.chop(1);
    return s;
}

QString CDirDialog::RunBrowser(QWidget* parent, const QString& caption, const QString& start)
{
    QFileDialog dialog(parent, caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::LookIn, m_strTitle.isEmpty() ? QStringLiteral("Open") : m_strTitle);
    // The lambda refers to the local dialog, which is also the connection's context object, so the
    // connection ends together with it. A highlighted file is reported to SelChanged as an empty
    // path.
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this, &dialog](const QString& path) {
        QString status;
        const int ok = SelChanged(QFileInfo(path).isDir() ? path : QString(), status);
        if (m_bStatus)
            dialog.setLabelText(QFileDialog::FileName, status);
        (void)ok;
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

// Returns 1 with the choice in m_strPath, or 0 with m_strPath untouched, both on cancel and when
// m_strInitialDir is set but is not a folder. m_strSelDir takes precedence as the start folder; if
// it is empty or only blanks, m_strInitialDir is used.
int CDirDialog::DoBrowse(QWidget* parent)
{
    const QString start = m_strSelDir.isEmpty() ? QString() : TrimStartFolder(m_strSelDir);
    if (!m_strInitialDir.isEmpty() && !QFileInfo(m_strInitialDir).isDir())
        return 0;
    const QString folder = start.isEmpty() ? m_strInitialDir : start;
    const QString chosen = RunBrowser(parent, m_strWindowTitle, folder);
    if (chosen.isEmpty())
        return 0;
    m_strPath = chosen.left(260);
    m_iImageIndex = 0;
    return 1;
}

// Open-file dialog with preview -----------------------------------------------------------

namespace {

// A function-local static is built on first use, so the reader can be set even during static
// initialisation. The reference lets the setter replace it in place.
std::function<QString(const QString&)>& DescriptionReader()
{
    static std::function<QString(const QString&)> reader;
    return reader;
}

} // namespace

// Affects only dialogs constructed afterwards, since the constructor takes a copy. An empty
// function turns descriptions off.
void CPreviewFileDlg::SetDescriptionReader(std::function<QString(const QString&)> reader)
{
    DescriptionReader() = std::move(reader);
}

CPreviewFileDlg::CPreviewFileDlg(bool open, const QString& defaultExtension, const QString& fileName,
                                 const QString& filter, QWidget* parent)
    : QFileDialog(parent), m_describe(DescriptionReader()), m_strExtension(defaultExtension)
{
    const CICViewSettings& settings = CICViewSettings::Current();
    m_strPicturePath = settings.picturePath;
    m_strProgramPath = settings.programPath;
    m_bShowDescription = settings.modelDescriptionShow;
    // The widget-based dialog is required: the preview pane is inserted into its grid layout,
    // which a native dialog does not offer.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setDefaultSuffix(defaultExtension);
    if (!fileName.isEmpty())
        selectFile(fileName);
    if (!filter.isEmpty())
        SetFilter(filter);
    // The preview pane below the standard controls.
    auto* pane = new QWidget(this);
    auto* box = new QVBoxLayout(pane);
    box->setContentsMargins(0, 0, 0, 0);
    m_pCheck = new QCheckBox(QStringLiteral("&Предварительный просмотр"), pane);
    m_pCheck->setChecked(m_bPreview != 0);
    m_pPicture = new CDIBStatic(pane);
    m_pPicture->setMinimumHeight(150);
    m_pDescription = new QPlainTextEdit(pane);
    m_pDescription->setReadOnly(true);
    m_pDescription->setMaximumHeight(80);
    box->addWidget(m_pCheck);
    box->addWidget(m_pPicture, 1);
    box->addWidget(m_pDescription);
    // Takes the first free row and spans all columns, so the pane sits below the standard controls
    // at full width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, grid->rowCount(), 0, 1, grid->columnCount());
    // Connected after setChecked, so the initial state does not trigger OnPreviewToggle.
    connect(m_pCheck, &QCheckBox::toggled, this, [this](bool on) { OnPreviewToggle(on); });
    // Connected only once the picture and description widgets exist, because the handler uses
    // both. Anything that is not an existing file, such as a folder, arrives as an empty path and
    // clears the preview.
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
        OnFileNameChange(QFileInfo(path).isFile() ? path : QString());
    });
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString&) { OnFolderChange(); });
    // The file list keeps its room above the preview: the dialog grows by
    // the preview's height.
    resize(sizeHint().width(), sizeHint().height() + 150);
}

// Returns the first existing match, or an empty string. The order of the extensions is their
// priority, and a picture beside the file wins over one in picturesFolder.
QString CPreviewFileDlg::FindPicture(const QString& selected, const QString& picturesFolder)
{
    static const char* const extensions[] = {".bmp", ".jpg", ".jpeg", ".png"};
    const QFileInfo info(selected);
    // Names match whatever their case ("Юбка.BMP" for "юбка.cnstr"), as on
    // the system the pictures often come from.
    const auto find = [&](const QString& folder) {
        for (const char* ext : extensions) {
            // completeBaseName drops only the last suffix: "skirt.v2.cnstr" looks for
            // "skirt.v2.bmp", then "skirt.v2.jpg" and so on.
            const QString candidate = kv::MatchPathCase(folder + QLatin1Char('/') + info.completeBaseName() + QLatin1String(ext));
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
        return QString();
    };
    const QString beside = find(info.path());
    if (!beside.isEmpty() || picturesFolder.isEmpty())
        return beside;
    return find(kv::LocalPath(picturesFolder));
}

void CPreviewFileDlg::OnFileNameChange(const QString& selected)
{
    // Remembered even while the preview is off, so that OnPreviewToggle can show the picture later
    // without a new selection.
    m_strSelected = selected;
    // Cleared first, so a file without a picture does not keep showing the previous one.
    m_pPicture->SetPicture(QImage());
    if (selected.isEmpty()) {
        m_pDescription->clear();
        return;
    }
    if (m_bPreview)
        ShowPictureOf(selected);
    if (m_bShowDescription && m_describe)
        m_pDescription->setPlainText(m_describe(selected));
}

void CPreviewFileDlg::ShowPictureOf(const QString& selected)
{
    const QString picture = FindPicture(selected, m_strPicturePath);
    // A bitmap file is read by the control itself; the other formats, and
    // a bitmap it cannot read, through the image readers. A picture that
    // does not read leaves the control empty (its cross).
    if (picture.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) && m_pPicture->LoadDib(picture))
        return;
    m_pPicture->SetPicture(picture.isEmpty() ? QImage() : QImage(picture));
}

void CPreviewFileDlg::OnFolderChange()
{
    m_pPicture->SetPicture(QImage());
}

void CPreviewFileDlg::OnPreviewToggle(bool on)
{
    m_bPreview = on ? 1 : 0;
    // Switched on again, the selected file shows the picture its choice
    // showed (the file itself is no picture).
    if (!on)
        m_pPicture->SetPicture(QImage());
    else if (!m_strSelected.isEmpty())
        ShowPictureOf(m_strSelected);
}

// Only the text of each pair is kept, so it must already carry its mask in parentheses for Qt to
// filter by: "Models (*.cnstr)", zero, "*.cnstr" gives "Models (*.cnstr)". A string without zeros
// yields a single part, the loop adds nothing, and the whole string becomes the one filter.
void CPreviewFileDlg::SetFilter(const QString& filter)
{
    // Stored form: text, zero, mask, zero ... ; shown as "text (mask)".
    const QStringList parts = filter.split(QChar(0), Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    if (filters.isEmpty() && !filter.isEmpty())
        filters << filter;
    setNameFilters(filters);
}

// Cancel gives 2, not 0, so callers must compare the result with 1 instead of testing it for
// truth.
int CPreviewFileDlg::DoModal()
{
    return exec() == QDialog::Accepted ? 1 : 2;
}

// Empty when nothing is selected.
QString CPreviewFileDlg::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}
