// The algorithm file commands of the construction program and its file
// dialog.

#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "platform/regdefer.h"
#include "platform/strings.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/recentstringlist.h"
#include "settings/registry.h"
#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/appcommands.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/wizarddlgs.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace {

// The range from kFileMruFirst to kFileMruLast holds 16 ids while the list is created with
// kRecentFiles, 10. An id past the end of the list finds an empty path in OnFileCommand and counts
// as handled.
enum : int {
    kFileNew = 57600,
    kFileOpen = 57601,
    kFileOpenOther = 32843,
    kFileSave = 57603,
    kFileSaveAs = 57604,
    kAppExit = 57665,
    kFileMruFirst = 57616,
    kFileMruLast = 57631,
    kRecentFiles = 10,
};
constexpr const char* kLastFolderValue = "LastAlgoritmFolder";

// The New command through the application: closing documents in turn,
// the wizard and the new document.
class CFileCommandsHost : public CICAppCommandHost
{
public:
    explicit CFileCommandsHost(CVuredaruzazApp& app) : m_app(app) {}
    int CountOpenDocuments() override { return m_app.CountOpenDocuments(); }
    bool CloseActiveDocument() override { return m_app.CloseActiveDocument(); }
    // Goes back into OnFileCommand, with Shift taken as not held, so a command sent from here runs
    // the same branch as one from the menu.
    void SendCommand(unsigned id) override { m_app.OnFileCommand(int(id), false); }
    bool RunNewAlgorithmWizard() override
    {
        // The wizard is kept in a member after exec returns because CreateNewDocument reads the
        // answers from it later.
        m_wizard = std::make_unique<CICWizardAlgNew>(m_app.Params().m_nInputUnits, m_app.MainFrame());
        return m_wizard->exec() == QDialog::Accepted;
    }
    void CreateNewDocument(bool fromWizard) override
    {
        // The document is made before the wizard is looked at, so New without the wizard ends here
        // with a plain new document.
        CVuredaruzazDoc* doc = m_app.NewDocument();
        if (!fromWizard || !m_wizard)
            return;
        // A failure while filling or saving is shown as a message and goes no further: the new
        // document stays open, and its views are refreshed in either case.
        try {
            doc->InitFromWizard(&m_wizard->GetModelLadderon(), m_wizard->GetSheetOperand(),
                                m_wizard->GetFirstPointOperand(), m_wizard->GetNewFilePath());
            doc->SaveAs(doc->GetPathName());
        } catch (const CException& e) {
            kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        }
        if (CICDocViews* views = m_app.ViewsOf(doc))
            views->RefreshAll();
    }
    // The settings command has its own host.
    void ShowSettingsSheet() override {}
    void ApplyVoiceSettings() override {}
    bool IsAutosaveTimerRunning() override { return false; }
    void StopAutosaveTimer() override {}
    void StartAutosaveTimer(int) override {}
    int AutosaveSeconds() override { return 0; }
    void UpdateAllViews() override {}

private:
    CVuredaruzazApp& m_app;
    std::unique_ptr<CICWizardAlgNew> m_wizard;
};

} // namespace

// Returns an empty string when no m_fileAsk is installed, when it reports a cancel or when it
// gives no path. In those cases neither *version nor the remembered folder changes, so a caller
// can preset *version.
QString CVuredaruzazApp::PromptFileName(bool open, const QString& fileName, int* version, const QString& title)
{
    const CRegistry registry(kv::RegHive::CurrentUser);
    QString last;
    registry.ReadString(m_params.GetModuleKey(), QString::fromLatin1(kLastFolderValue), last);
    const QString folder = kv::AlgorithmDialogFolder(fileName, last, m_params.m_strAlgorithmPath,
                                                     m_params.m_bSaveLastFolderFromAnotherPath == 1);
    const QString caption = open ? QString() : !title.isEmpty() ? title : kv::LoadStr(kv::IDS_SAVE_AS_TITLE);
    // A save offers the document's own name in that folder.
    const QString name = QFileInfo(QDir::fromNativeSeparators(fileName)).fileName();
    // Opening starts in the bare folder. Saving adds the document's file name to it: folder
    // "D:/Work" and name "coat" start the dialog at "D:/Work/coat". A document without a name also
    // starts in the folder.
    const QString start = open || name.isEmpty() ? folder : QDir(folder).filePath(name);
    FileChoice choice;
    if (!m_fileAsk || !m_fileAsk(open, caption, start, kv::AlgorithmFileFilters(!open), &choice) || choice.path.isEmpty())
        return QString();
    // Only a save has its extension completed; a path picked for opening is passed on as chosen.
    const QString path = open ? choice.path : kv::WithAlgorithmExtension(choice.path);
    // Open and save share this one value, and it is written before the file itself is touched, so
    // the folder is remembered even if the later open or save fails.
    registry.WriteString(m_params.GetModuleKey(), QString::fromLatin1(kLastFolderValue), QFileInfo(path).path());
    if (version != nullptr)
        *version = open ? 0 : kv::FileVersionOfFilter(choice.filter);
    return path;
}

void CVuredaruzazApp::AddToRecentFileList(const QString& path)
{
    RecentFiles();   // reads the list the first time
    m_pRecent->Add(QDir::fromNativeSeparators(path));
    // Opening writes no file: the list goes to the registry file with the
    // open-file list once the program is idle; a crash may lose the newest
    // entry only.
    const kv::RegDeferWrite deferred;
    m_pRecent->WriteList();
}

// Creates m_pRecent on first use, which AddToRecentFileList relies on before it dereferences it.
// Blank entries are left out, so positions in the result can differ from those in m_pRecent:
// entries A, blank, B come back as A, B. Menu ids must therefore be matched against this list, as
// OnFileCommand does.
QStringList CVuredaruzazApp::RecentFiles() const
{
    if (!m_pRecent) {
        m_pRecent = std::make_unique<CICRecentStringList>(QStringLiteral("Recent File List"), QStringLiteral("File%d"),
                                                          kRecentFiles);
        m_pRecent->ReadList();
    }
    QStringList files;
    for (int i = 0; i < m_pRecent->GetSize(); ++i)
        if (!(*m_pRecent)[i].isEmpty())
            files.append((*m_pRecent)[i]);
    return files;
}

// True means that nothing stands in the way of going on, which includes having no active document.
// False means that SaveModified refused or that the document still has its views after its frames
// were asked to close.
bool CVuredaruzazApp::CloseActiveDocument()
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return true;
    if (!SaveModified(doc))
        return false;
    m_bClosingAll = true;
    CICDocViews* views = ViewsOf(doc);
    // The frames are collected before the first one closes, because the views object may be gone
    // by the end of the loop.
    const QList<CChildFrame*> frames = views != nullptr ? views->Frames() : QList<CChildFrame*>();
    for (CChildFrame* frame : frames)
        frame->close();
    m_bClosingAll = false;
    // A frame can refuse to close, so the result is looked up again. The document may no longer
    // exist here: its pointer serves only as a key for the lookup and must not be dereferenced.
    return ViewsOf(doc) == nullptr;
}

// With closeFirst the active document is closed before the file is asked for, so a cancelled
// dialog does not bring it back.
void CVuredaruzazApp::OpenAlgorithm(bool closeFirst, bool run)
{
    if (closeFirst && !CloseActiveDocument())
        return;
    const QString path = PromptFileName(true, QString());
    // Counted after the closing. Taken earlier, closing one document and opening another would
    // give 1 before and 1 after, and the new document would not be seen as new.
    const size_t before = m_docs.size();
    if (!path.isEmpty())
        OpenDocument(path);
    // A new document runs from its start; otherwise (Cancel, or one open
    // already) the active algorithm runs on from where it stands.
    if (run)
        RunActive(m_docs.size() > before);
}

// Returns false for an id that is not handled here and for a save with no active document. A
// cancelled dialog still returns true.
bool CVuredaruzazApp::OnFileCommand(int id, bool shift)
{
    switch (id) {
    case kAppExit:
        if (MainFrame() != nullptr)
            MainFrame()->close();
        return true;
    case kFileNew: {
        CFileCommandsHost host(*this);
        AppCommands::NewAlgorithm(host, shift, m_params.m_bNewAlgorithmWizard != 0);
        return true;
    }
    case kFileOpen:
    case kFileOpenOther:
        OpenAlgorithm(id == kFileOpenOther, m_params.m_bRunAfterOpen != 0);
        return true;
    case kFileSave:
    case kFileSaveAs: {
        CVuredaruzazDoc* doc = GetActiveDoc();
        if (doc == nullptr)
            return false;
        // A document that has no path yet falls through to the Save As steps below.
        if (id == kFileSave && !doc->GetPathName().isEmpty()) {
            doc->Save();
            if (CICDocViews* views = ViewsOf(doc))
                views->RefreshAll();
            return true;
        }
        // PromptFileName replaces this value with the version belonging to the chosen filter.
        int version = CVuredaruzazDoc::CURRENT_VERSION;
        const QString path = PromptFileName(false, doc->GetPathName(), &version);
        if (!path.isEmpty())
            SaveActiveAs(path, version);
        return true;
    }
    default:
        break;
    }
    if (id >= kFileMruFirst && id <= kFileMruLast) {
        // The id's distance from kFileMruFirst is the index: 57618 gives 2, the third file. An
        // index past the end yields an empty string instead of failing.
        const QString path = RecentFiles().value(id - kFileMruFirst);
        if (path.isEmpty())
            return true;
        // Without Shift the open algorithms are closed one by one first.
        if (!shift && CountOpenDocuments() > 0) {
            // Each pass closes one document and calls the command again, so with two open the
            // third call opens the file. A refused close ends the chain and leaves the remaining
            // documents and the file list's choice unopened.
            if (CloseActiveDocument())
                OnFileCommand(id, false);
            return true;
        }
        OpenDocument(path);
        return true;
    }
    return false;
}
