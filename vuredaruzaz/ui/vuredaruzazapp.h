#pragma once
// The construction program's application object: settings checked and
// loaded, the user logged in (name and password, or the launcher's
// one-time token), the main window, the algorithm documents, recovery of
// autosaved copies after a crash and the autosave timer.

#include "settings/ui/loginflow.h"
#include "vuredaruzaz/ui/commandtable.h"
#include "vuredaruzaz/icapp.h"
#include "platform/messagefollowup.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class CICParams;
class CICParamsVuredaruzaz;
class CMainFrame;
class CChildFrame;
class CVuredaruzazDoc;
class CICDocViews;
class CICDraftView;
class CICMastersFactory;
class CICShellMasterHost;
class CICDrawTargetSettings;
class CICDataSet;
class CICRecentStringList;
class QLineEdit;

class CVuredaruzazApp : public QObject, public CICApp, public kv::MessageFollowUp
{
    Q_OBJECT
public:
    enum : unsigned {
        IDS_NOT_INSTALLED = 2300,
        IDS_WRONG_PASSWORD = 10014,
        IDS_RECOVER = 31117,
        IDS_VERSION = 10000,
        IDS_PROGRAM = 10012,
    };
    static constexpr int EXIT_NOT_INSTALLED = 1;
    // A cancelled login ends the program silently with the normal exit code.
    static constexpr int END_QUIETLY = -1;

    explicit CVuredaruzazApp(CICParamsVuredaruzaz& params);
    ~CVuredaruzazApp() override;
    static CVuredaruzazApp* Instance();

    // The start-up sequence: 0 when the program runs on, END_QUIETLY after a
    // cancelled login, else its exit code.
    int InitInstance(const QStringList& args);
    // Shows 2300 and gives false when a folder setting is missing.
    static bool CheckFolders(const CICParams& params);
    // The launcher's token for the command line's user; else the first
    // user on a machine without users, else the dialog until a name and
    // password match (10014 and the dialog again) or it is cancelled.
    bool Login(const CICCommandLineInfo& info);
    // The dialogs: false when cancelled. Tests replace them.
    using LoginAsk = std::function<bool(QString* name, QString* password)>;
    void SetLoginAsk(LoginAsk ask) { m_loginAsk.login = std::move(ask); }
    void SetFirstUserAsk(LoginAsk ask)
    {
        m_loginAsk.firstUser = [ask = std::move(ask)](bool, QString* name, QString* password) {
            return ask(name, password);
        };
    }
    void RecoverAutosaved();
    // Starts (or stops, with seconds 0) the autosave timer.
    void StartAutosaveTimer(int seconds);
    const QTimer& AutosaveTimer() const { return m_autosave; }

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    // The folder of the suite's programs started from here (the size-sign
    // editor): the running program's own; tests give another.
    QString ProgramFolder() const;
    void SetProgramFolder(const QString& folder) { m_strProgramFolder = folder; }
    const QString& UserName() const { return m_strUser; }
    CICParamsVuredaruzaz& Params() const { return m_params; }
    // The piece names join the default operand values of the settings.
    int MergeStringList(const QStringList& strings) override;
    CObject* GetActiveDocument() const override;
    // While the active document builds its model with the stop question
    // on: "Прервать создание модели?" after the box; "Прервать" asks the
    // build to stop, the check box ends the question for this build.
    void AfterMessageBox() override;
    // The algorithm's files for the support package, quoted after the command.
    void CollectProblemFiles(CObject* document, QString& command) override;

    // Documents. A new or opened document shows its operator list and its
    // draft side by side (one split frame with the single-window option).
    CVuredaruzazDoc* NewDocument();
    // Null when the open was refused (the message has been shown). An
    // algorithm that is open already is activated, not opened twice.
    CVuredaruzazDoc* OpenDocument(const QString& path);
    CVuredaruzazDoc* FindOpenDocument(const QString& path) const;
    CVuredaruzazDoc* GetActiveDoc() const;
    CChildFrame* GetActiveFrame() const;
    QList<CChildFrame*> Frames() const;
    // The open documents in the order they were opened.
    QList<CVuredaruzazDoc*> Documents() const;
    CICDocViews* ViewsOf(const CVuredaruzazDoc* doc) const;
    int CountOpenDocuments() const { return int(Documents().size()); }
    // Every open document's views repaint and follow their document.
    void UpdateAllDocumentViews();

    // Windows of a document: the frame of a view kind is activated, or
    // opened when there is none (null when it cannot be).
    CChildFrame* ShowFrame(CVuredaruzazDoc* doc, int kind);
    // The document's frame of a view kind, or null; nothing is activated.
    CChildFrame* FindFrame(const CVuredaruzazDoc* doc, int kind) const { return FrameOfKind(doc, kind); }
    CChildFrame* ShowDraftWindow(CVuredaruzazDoc* doc);
    // The formula window showing formulas (32791), size signs (32841) or
    // both (32842); the formulas close the model windows.
    void ShowFormulaWindow(CVuredaruzazDoc& doc, int id);
    // The draft at the left and the operator list at the right, one row
    // per document, minimised documents below the others.
    void ArrangeWindows();
    // Runs the active document's algorithm to the end, rebuilt from its
    // start or on from its current line (an error is shown with 3124), and
    // brings its windows up to date.
    void RunActive(bool fromStart = true);

    // Commands. ExecuteCommand is what a menu, a tool bar or a key does: a
    // command its update rule disables does nothing, and whatever the
    // handler throws is reported, never passed on. OnCommand runs the
    // handler of the command table (commands sent by the program itself,
    // which update rules do not stop); RouteCommand is the program's
    // routing: the handlers that others add are asked first (true:
    // handled), then the frame's and the views' own.
    bool ExecuteCommand(int id);
    bool OnCommand(int id);
    bool RouteCommand(int id);
    using CommandHandler = std::function<bool(int id)>;
    void AddCommandHandler(CommandHandler handler) { m_handlers.push_back(std::move(handler)); }
    // Builds the document's model for every trio of its set (32813); show
    // opens the model window afterwards.
    void BuildModel(CVuredaruzazDoc& doc, bool show);
    // "Размножение чертежа" (32966): the trio drafts, built by a model
    // build that keeps them when there are none or the model is outdated,
    // are chosen and overlaid in the grading view (appgradation.cpp).
    bool ShowDraftGradation();
    CICCommandState DraftGradationState() const;
    // "Сравнить построение в разных размерах" (33000) from a draft view: the
    // chosen trios' drafts side by side, pictures drawn by the view; the
    // trio picked there becomes the model's current one and the algorithm
    // runs again for it (appgradation.cpp).
    void CompareSizes(CVuredaruzazDoc& doc, CICDraftView* view);
    // The update rule of the table, and the program's own rule for the
    // routed commands (the document, the running master, the active view).
    CICCommandState CommandState(int id) const;
    CICCommandState RoutedState(int id) const;
    bool IsCommandEnabled(int id) const { return CommandState(id).enabled; }

    // Masters.
    CICShellMasterHost* MasterHost() const { return m_pHost.get(); }
    // Whether the program can make a master of the class.
    bool CanMakeMaster(const QString& className) const;
    // Starts the operator's master on the active document.
    void StartOperatorMaster(int operatorId);
    // After a master took an input: indicator, input line and views.
    void AfterMasterStep();

    // The algorithm file dialog: it starts in the given file's folder, else
    // the one used last, kept inside the algorithm folder unless the
    // settings allow others; OK remembers the folder ("LastAlgoritmFolder").
    // A save starts on the given file's name in that folder. For a save the
    // chosen filter gives the file version (else 0). Empty when cancelled.
    // Tests replace the dialog itself.
    struct FileChoice
    {
        QString path;
        int filter = 1;
    };
    using FileAsk = std::function<bool(bool open, const QString& title, const QString& folder,
                                       const QStringList& filters, FileChoice* choice)>;
    void SetFileAsk(FileAsk ask) { m_fileAsk = std::move(ask); }
    bool AskFile(bool open, const QString& title, const QString& folder, const QStringList& filters,
                 FileChoice* choice) const
    {
        return m_fileAsk && m_fileAsk(open, title, folder, filters, choice);
    }
    // A save dialog is titled "Сохранить как" unless a title is given.
    QString PromptFileName(bool open, const QString& fileName, int* version = nullptr,
                           const QString& title = QString());
    // The file commands: New (57600, the open documents closed in turn
    // first unless Shift is held; with the wizard when the settings ask),
    // Open (57601), Open another (32843, the active one closed first), Save
    // (57603) and Save As (57604). A refused file has shown its message.
    bool OnFileCommand(int id, bool shift = false);
    // Closes the active document's frames after the save question; false
    // when it stays open.
    bool CloseActiveDocument();
    // Open an algorithm through the file dialog, the active one closed
    // first when asked; with run, the algorithm active then runs, also
    // when nothing was opened.
    void OpenAlgorithm(bool closeFirst, bool run);
    // The ten recent algorithm files (profile "Recent File List",
    // "File%d"), newest first; the commands 57616 on open them.
    void AddToRecentFileList(const QString& path);
    QStringList RecentFiles() const;

    // Before a document closes: a changed one is offered for saving (Cancel
    // keeps it open); CanCloseAll asks every open document in turn.
    bool SaveModified(CVuredaruzazDoc* doc);
    bool CanCloseAll();
    // The file name a never-saved document is saved under; empty when the
    // dialog was cancelled. The title is the dialog's, empty for the
    // ordinary one. Tests replace the dialog.
    using SavePathAsk = std::function<QString(const QString& folder, const QString& title)>;
    void SetSavePathAsk(SavePathAsk ask) { m_savePathAsk = std::move(ask); }
    // While the main window closes every frame after CanCloseAll.
    void SetClosingAll(bool on) { m_bClosingAll = on; }
    // Frames tell the application about their closing.
    bool CanCloseFrame(CChildFrame* frame);
    void FrameDestroyed(CICDocViews* views);
    // Stops and deletes the master of a document that closes.
    void EndMasterOf(CVuredaruzazDoc* doc);
    // Save As in the layout version the file dialog's filter chose
    // (kv::FileVersionOfFilter); the path joins the recent files.
    bool SaveActiveAs(const QString& path, int version);
    void OnAutosaveTick();

    // Output services.
    void AddLine(const QString& text);
    void AddOutputLine(const QString& text) { AddLine(text); }
    void ShowPrompt(const QString& text);
    // The question a master showed on the draft views while the output
    // window is hidden goes with the input line's prompt.
    void ClearDraftHints();
    QString GetInputPrompt() const;
    QString GetInputText() const;
    void AppendToInputLine(const QString& text);
    void FocusInputLine();
    void SetInputLineReadOnly(int readOnly);

    // Voice output through the speech engine, by the settings' "Звук" page.
    // StartVoice shows "Voice initialization failed" when the switch is on
    // and no engine answers, and the program goes on without voice.
    void StartVoice();
    void ApplyVoiceSettings();
    void Speak(const QString& text);
    void StopVoice() { m_bVoice = false; }
    bool HasVoice() const { return m_bVoice; }

    // The internal clipboard of data-set rows: a copy of rows first to last
    // of the set, owned by the application until replaced or released.
    CICDataSet* StoreDataSetCopy(const CICDataSet& set, int first, int last);
    void ReleaseDataSetCopy();

    // The first start writes the sample algorithm into the algorithms
    // folder and the standard size-sign set it grades by into the size-sign
    // folder; false when the sample was there or cannot be written. Files
    // the user already has are left alone.
    static QString SampleFileName();
    // The profile value "SampleInstalled" after the install: an older first
    // start wrote 1 and a sample without a size-sign set, so a newer one
    // adds the set (and the sample when the user has none).
    static constexpr int kSampleGeneration = 2;
    bool InstallSample();
    bool InstallStandardSet();
    // Puts the dialogs' pictures that the picture folder lacks into it; the
    // user's own files of the same names stay. False when a copy failed.
    bool InstallPictures();
    // Writes the line font the draw parameters name by default into the
    // program folder's "fonts" when it is not there; a file of that name
    // stays. False when it could not be written.
    bool InstallLineFonts();

private:
    // The commands of the views (zoom, edit, print, repaint): the active
    // view's rule decides; NotTheViews for the other commands.
    enum class ViewRule { NotTheViews, Enabled, Disabled };
    ViewRule ActiveViewRule(int id) const;
    // The active view's handling of a command; false when it has none.
    bool ActiveViewCommand(int id);
    void ApplyDocumentSettings();
    // The mask boxes, the row pane and the command states after another
    // frame became active.
    void FollowActiveDocument();
    void ApplyViewSettings();
    CVuredaruzazDoc* AddDocument(std::unique_ptr<CVuredaruzazDoc> document);
    bool OnWindowCommand(int id);
    CChildFrame* FrameOfKind(const CVuredaruzazDoc* doc, int kind) const;
    void InstallHooks();

    struct DocEntry
    {
        std::unique_ptr<CVuredaruzazDoc> doc;
        std::unique_ptr<CICDocViews> views;
        bool closing = false;
    };
    std::vector<std::unique_ptr<DocEntry>> m_docs;
    std::vector<CommandHandler> m_handlers;
    std::unique_ptr<CICShellMasterHost> m_pHost;
    std::unique_ptr<CICMastersFactory> m_pFactory;
    // The drawing targets' settings, read from m_params while installed.
    std::unique_ptr<CICDrawTargetSettings> m_pDrawTargetSettings;

    CICParamsVuredaruzaz& m_params;
    std::unique_ptr<CMainFrame> m_pFrame;
    QString m_strUser;
    // String 10000, loaded before the login, which records it.
    QString m_strVersion;
    QString m_strProgramFolder;
    kv::LoginAsk m_loginAsk;
    SavePathAsk m_savePathAsk;
    mutable std::unique_ptr<CICRecentStringList> m_pRecent;
    FileAsk m_fileAsk;
    QTimer m_autosave;
    bool m_bDestroying = false;
    // Set while this application reports the event loop's exceptions.
    bool m_bReporting = false;
    bool m_bVoice = false;
    // Set once the main window asked every document.
    bool m_bClosingAll = false;
};
