#pragma once
// The folder picker and the open-file dialog with a picture preview: the
// picture of the same name beside the selected file (or in the pictures
// folder) and, when the settings ask for it, the file's description.

#include "settings/filedialog.h"

#include <QFileDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QWidget;
class CDIBStatic;

class CDirDialog
{
public:
    virtual ~CDirDialog() = default;

    // Non-zero enables OK for the selected folder; status text out.
    virtual int SelChanged(const QString& path, QString& status);

    // 1 with the chosen path filled, 0 when cancelled or without a path.
    int DoBrowse(QWidget* parent);

    // The start folder without trailing blanks and one trailing slash or
    // backslash.
    static QString TrimStartFolder(const QString& folder);

    QString m_strWindowTitle;
    QString m_strPath;
    QString m_strInitialDir;   // root folder
    QString m_strSelDir;       // start folder
    QString m_strTitle;
    int m_iImageIndex = 0;
    int m_bStatus = 0;

protected:
    // Runs the browser; tests replace it. Empty: cancelled.
    virtual QString RunBrowser(QWidget* parent, const QString& caption, const QString& start);
};

class CPreviewFileDlg : public QFileDialog, public CICFileDialog
{
    Q_OBJECT
public:
    // open: an open dialog, else a save dialog; the filter in the stored
    // form (text "(" mask ")" and zero characters).
    CPreviewFileDlg(bool open, const QString& defaultExtension, const QString& fileName,
                    const QString& filter, QWidget* parent = nullptr);

    // The first picture that exists for the selected path: the path without
    // its extension plus ".bmp", ".jpg", ".jpeg", ".png", then the same in
    // the pictures folder; empty when there is none.
    static QString FindPicture(const QString& selected, const QString& picturesFolder);

    // Selection and folder changes, and the preview switch.
    void OnFileNameChange(const QString& selected);
    void OnFolderChange();
    void OnPreviewToggle(bool on);

    CDIBStatic* GetPictureControl() const { return m_pPicture; }
    QPlainTextEdit* GetDescriptionBox() const { return m_pDescription; }
    QCheckBox* GetPreviewCheck() const { return m_pCheck; }

    // CICFileDialog.
    QString GetDefaultExtension() const override { return m_strExtension; }
    void SetTitle(const QString& title) override { setWindowTitle(title); }
    void SetFilter(const QString& filter) override;
    void SetInitialFolder(const QString& folder) override { setDirectory(folder); }
    int DoModal() override;
    QString GetPathName() const override;
    void LeaveExistingFilesToTheCaller() override { setOption(QFileDialog::DontConfirmOverwrite, true); }

    int m_bPreview = 1;
    QString m_strPicturePath;    // "PicturePath"
    QString m_strProgramPath;    // "ProgramPath"
    int m_bShowDescription = 0;  // "ModelDescriptionShow"
    // The description the program shell reads from a file; a new dialog
    // takes the reader the program installed.
    std::function<QString(const QString&)> m_describe;
    static void SetDescriptionReader(std::function<QString(const QString&)> reader);

private:
    // The picture found for a selected file, or the control's cross.
    void ShowPictureOf(const QString& selected);

    QString m_strExtension;
    QString m_strSelected;
    QCheckBox* m_pCheck = nullptr;
    CDIBStatic* m_pPicture = nullptr;
    QPlainTextEdit* m_pDescription = nullptr;
};
