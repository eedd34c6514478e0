/*
 * Ties the main window, the open documents and their frames into one running program, from
 * start-up through command dispatch to shutdown. A command id enters at ExecuteCommand, which asks
 * CommandState, and then goes to a handler of the Commands table or down RouteCommand: input line,
 * registered handlers, window commands, document commands and last the active view. m_docs owns
 * each document together with its views; closing first marks an entry and FrameDestroyed erases it
 * when its last frame is gone, so lookups pass over marked entries. Libraries below call back
 * through hooks set during InitInstance, which is why login, settings, documents and teardown each
 * have a fixed place in the order.
 */
#include "vuredaruzaz/ui/vuredaruzazapp.h"
#include "vuredaruzaz/gridrules.h"

#include "settings/ui/loginflow.h"

#include "draft/detalcontour.h"
#include "draft/draft.h"
#include "draft/detaldraft.h"
#include "geometry/messagefunctions.h"
#include "geometry/processfunctions.h"
#include "interpreter/master.h"
#include "interpreter/runcontrol.h"
#include "masters/masterexception.h"
#include "model/modelbuilder.h"
#include "model/standardset.h"
#include "masters/masterfactory.h"
#include "operators/bodyprotocol.h"
#include "operators/oppieces.h"
#include "output/importreaders.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "platform/textfiles.h"
#include "settings/fileinfoarray.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/recentstringlist.h"
#include "settings/userdata.h"
#include "model/ui/formulaview.h"
#include "platform/ui/application.h"
#include "tabulon/grid/dbgrid.h"
#include "tabulon/grid/inplaceedit.h"
#include "views/ui/gridview.h"
#include "views/ui/modelview.h"
#include "views/ui/operatorlistview.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "views/ui/viewsettings.h"
#include "views/drawtargetsettings.h"
#include "views/outlinefont.h"
#include "views/ui/previewfiledlg.h"
#include "vuredaruzaz/algorithmdescription.h"
#include "geometry/drawparamparts.h"
#include "vuredaruzaz/algfiledialog.h"
#include "vuredaruzaz/ui/appbuildhost.h"
#include "vuredaruzaz/appcommands.h"
#include "vuredaruzaz/docbuildhost.h"
#include "vuredaruzaz/doccommands.h"
#include "vuredaruzaz/ui/childframe.h"
#include "vuredaruzaz/ui/dlggridbase.h"
#include "vuredaruzaz/ui/docpropdlgs.h"
#include "vuredaruzaz/ui/docviews.h"
#include "vuredaruzaz/ui/importcommands.h"
#include "vuredaruzaz/ui/mainframe.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/outputcommands.h"
#include "vuredaruzaz/ui/shellmasterhost.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Not an owner: the constructor sets it and the destructor clears it if it still points to the
// dying object. Instance() can therefore return null, and the hooks that use it test for that.
CVuredaruzazApp* g_app = nullptr;

// Cascaded from the back to the front window, each a title bar lower and
// to the right, all of one size that leaves the front one inside the area,
// so that every title shows and the active window stays in front. (The
// area's own cascade sizes a window to its size hint, a frame's title bar.)
void CascadeSubWindows(QMdiArea& mdi)
{
    // StackingOrder lists the windows from the bottom to the top, so windows.back() is the front
    // one. Hidden and minimised windows take no place in the cascade.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : mdi.subWindowList(QMdiArea::StackingOrder))
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    if (windows.isEmpty())
        return;
    const QRect area = mdi.viewport()->rect();
    // A style may give a title bar height of 0; the lower bound of 1 keeps the division below from
    // dividing by zero.
    const int step = std::max(1, windows.back()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.back()));
    // Past half the area the offsets begin again from its corner.
    const int layers = std::clamp(std::min(area.width(), area.height()) / 2 / step + 1, 1, int(windows.size()));
    // With an area of 800 by 600, a step of 30 and 12 windows, layers is 600 / 2 / 30 + 1 = 11 and
    // the size is 500 by 300. The window at index 10 then starts at 300, 300 and ends exactly at
    // the area's corner, and the one at index 11 starts at 0, 0 again.
    const QSize size(area.width() - (layers - 1) * step, area.height() - (layers - 1) * step);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        // A maximised window has to become a normal one first, or the geometry set below would not
        // be the one it shows.
        if (window->isMaximized())
            window->showNormal();
        const int offset = (i % layers) * step;
        window->setGeometry(QRect(QPoint(offset, offset), size.expandedTo(window->minimumSizeHint())));
        // Raising each window in turn, from back to front, leaves the stacking order as it was
        // found.
        window->raise();
    }
}

// Numbers of resource strings, looked up through kv::LoadStr, kv::FormatStr, kv::MessageBoxId and
// the helpers that take an id. IDS_ASK_TO_SAVE gets the file name for its %s in SaveModified.
enum : unsigned {
    IDS_RUN_FAILED = 3124,         // "Ошибка при выполнении алгоритма."
    IDS_NO_PIECES = 3055,          // "В модели нет деталей"
    IDS_MODEL_OUTDATED = 3086,     // "После создания модели алгоритм был изменен. ..."
    IDS_FORMULAS = 3001,           // "Формулы"
    IDS_ASK_TO_SAVE = 61458,       // "Сохранить изменения в %s?"
    IDS_UNTITLED_ALGORITHM = 3002,
    IDS_MODELS_LINK = 2276,        // "Модели Кроветы"
    IDS_PICTURES_LINK = 2278,      // "Рисунки Кроветы"
};

// Command ids that the routing below names directly. Unless its Commands entry supplies both, a
// window command needs a case in OnWindowCommand to act and one in RoutedState to be enabled;
// without the second its state falls through to the rules for document and master commands.
enum : int {
    ID_OPERATOR_WINDOW = 32775,
    ID_DRAFT_WINDOW = 32776,
    ID_SHOW_MODEL = 32814,
    ID_BUILD_MODEL = 32920,
    ID_CREATE_MODEL = 32813,
    ID_FORMULA_WINDOW = 32791,
    ID_SIZE_SIGN_WINDOW = 32841,
    ID_ALL_FORMULAS_WINDOW = 32842,
    ID_RECALCULATE = 32793,
    ID_TEXT_DESIGNATION = 32899,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE = 57651,
    ID_WINDOW_ARRANGE = 57652,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_MASTERS = 32877,
    ID_VIEW_MASTERS_3D = 33007,
    ID_VIEW_OUTPUT = 32820,
    ID_STANDARD_LAYOUT = 33023,
    ID_START_DIALOG = 32948,
    ID_FILE_SAVE = 57603,
};

} // namespace

// ---------------------------------------------------------------- application

CVuredaruzazApp::CVuredaruzazApp(CICParamsVuredaruzaz& params)
    : m_params(params)
{
    // Only callbacks, the timer and the message hook are wired here. m_pFrame is still null until
    // InitInstance, so the callbacks read it when they are called instead of capturing it.
    g_app = this;
    m_loginAsk = kv::DefaultLoginAsk();
    // Gives back the chosen path, or an empty string when the user cancels. SaveModified and the
    // create-module command both take an empty result to mean that nothing is saved.
    m_savePathAsk = [this](const QString& folder, const QString& title) {
        (void)folder;
        return PromptFileName(false, QString(), nullptr, title);
    };
    // Returns false on cancel. On success it fills in the path and the number of the chosen
    // filter, counted from 1.
    m_fileAsk = [this](bool open, const QString& title, const QString& folder, const QStringList& filters,
                       FileChoice* choice) {
        QString selected;
        // The static save dialog of Qt takes its filters as one string divided by ";;", while the
        // open dialog below takes the list itself.
        const QString filter = filters.join(QStringLiteral(";;"));
        if (open) {
            // The open dialog shows the picture and the description of the
            // highlighted file.
            CPreviewFileDlg dialog(true, QString(), QString(), QString(), m_pFrame.get());
            if (!title.isEmpty())
                dialog.setWindowTitle(title);
            dialog.setNameFilters(filters);
            dialog.setDirectory(folder);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            choice->path = dialog.GetPathName();
            selected = dialog.selectedNameFilter();
        } else {
            choice->path = QFileDialog::getSaveFileName(m_pFrame.get(), title, folder, filter, &selected);
        }
        // The second of three filters has index 1 and gives 2. A filter that is not in the list
        // has index -1 and gives 0, so 0 can be told from the first filter.
        choice->filter = int(filters.indexOf(selected)) + 1;
        return !choice->path.isEmpty();
    };
    connect(&m_autosave, &QTimer::timeout, this, &CVuredaruzazApp::OnAutosaveTick);
    kv::SetMessageFollowUp(this);
}

// The order of the steps matters. The flag goes up first so that signals fired during teardown
// leave the frame alone; the frame goes before the documents, because its windows show them; the
// documents go before the factory and the drawing settings are unhooked, because their masters and
// drafts may still use them.
CVuredaruzazApp::~CVuredaruzazApp()
{
    m_bDestroying = true;
    // The process-wide hooks are cleared only while they still point to this object; one that has
    // been replaced in the meantime stays in place.
    if (kv::CurrentMessageFollowUp() == this)
        kv::SetMessageFollowUp(nullptr);
    // The reporter is a callable and cannot be compared with the current one, so m_bReporting, set
    // in InitInstance, remembers that it was installed here.
    if (m_bReporting)
        kv::SetExceptionReporter({});
    m_autosave.stop();
    m_params.DisconnectDatabases();
    StopVoice();
    // reset() empties the pointer before it deletes the frame, so code called back while the child
    // windows are destroyed already finds m_pFrame null. FrameDestroyed relies on this and on
    // m_bDestroying.
    m_pFrame.reset();   // closes the documents
    m_docs.clear();     // their masters still know the host
    if (m_pFactory && kv::MasterFactory() == m_pFactory.get())
        kv::SetMasterFactory(nullptr);
    if (m_pDrawTargetSettings && &CICDrawTargetSettings::Current() == m_pDrawTargetSettings.get())
        CICDrawTargetSettings::SetCurrent(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

QString CVuredaruzazApp::ProgramFolder() const
{
    // A folder set explicitly wins; otherwise the folder of the executable is used.
    return !m_strProgramFolder.isEmpty() ? m_strProgramFolder : QCoreApplication::applicationDirPath();
}

CVuredaruzazApp* CVuredaruzazApp::Instance()
{
    return g_app;
}

// Tests only that the three paths are filled in, not that the folders exist. It shows the message
// itself, so the caller just turns false into an exit code.
bool CVuredaruzazApp::CheckFolders(const CICParams& params)
{
    if (!params.m_strCfgPath.isEmpty() && !params.m_strPasswordPath.isEmpty() && !params.m_strProgramPath.isEmpty())
        return true;
    kv::MessageBox(kv::LoadStr(IDS_NOT_INSTALLED), kv::MsgOk | kv::MsgIconError);
    return false;
}

// Returns 0 when the program may run and an exit code otherwise. Settings are loaded before
// anything that reads a path, the hooks are set before a document can exist, and the login stands
// before the document settings and the sample, which take the user's name. The main window is
// built before the login but shown after it. An early return leaves what is already installed to
// the destructor.
int CVuredaruzazApp::InitInstance(const QStringList& args)
{
    CICParams::EnsureFirstStartFolders();
    m_params.LoadFromRegistry();
    if (!CheckFolders(m_params))
        return EXIT_NOT_INSTALLED;
    InstallPictures();
    InstallLineFonts();
    m_params.LoadModuleSettings();
    // Refused is the one result that ends the start; after any other the program goes on with the
    // settings it has.
    if (m_params.LoadConfig() == CICConfigResult::Refused)
        return CICParamsCommon::EXIT_BAD_CONFIG;
    m_params.FixStartOptions();
    m_params.LoadUsersFile();
    // The databases learn where they are; nothing is attached yet.
    m_params.SetUpDatabaseConnections();
    ApplyViewSettings();
    InstallHooks();
    // RouteCommand asks the registered handlers one after another until one returns true. Shift is
    // read as the command arrives, because OnFileCommand takes it as a separate argument.
    AddCommandHandler([this](int id) {
        return OnFileCommand(id, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
    });
    InstallImportCommands(*this);

    m_pFrame = std::make_unique<CMainFrame>();
    m_pFrame->LoadBarState();
    CMainFrame::MaskSource masks;
    masks.current = [this](int kind) {
        return kind == CMainFrame::PointMask ? m_params.m_strPointPrefix : m_params.m_strLinePrefix;
    };
    // A mask is written to the configuration as soon as it is stored, not when the program ends.
    masks.store = [this](int kind, const QString& mask) {
        (kind == CMainFrame::PointMask ? m_params.m_strPointPrefix : m_params.m_strLinePrefix) = mask;
        m_params.SaveConfig();
    };
    // Asked anew at each use, since the active document changes. Without a document the prefix is
    // empty.
    masks.draftPrefix = [this](int kind) {
        CVuredaruzazDoc* doc = GetActiveDoc();
        if (doc == nullptr)
            return QString();
        CICDraft* draft = doc->GetCurrentDraft();
        return kind == CMainFrame::PointMask ? draft->GetPointNamePrefix() : draft->GetLineNamePrefix();
    };
    m_pFrame->CreateMaskCombos(m_params.m_bTemplatesOnPanel != 0, std::move(masks));
    m_pFrame->recentFiles = [this] { return RecentFiles(); };
    // The boxes, the row pane and the commands follow the active document.
    connect(m_pFrame->MdiArea(), &QMdiArea::subWindowActivated, this, [this] {
        // Sub-windows also change their activation while the main window is being torn down, when
        // there is nothing left to follow.
        if (m_pFrame && !m_bDestroying)
            FollowActiveDocument();
    });
    // Menus and toolbars go through ExecuteCommand and not OnCommand, so a disabled command is
    // refused and a cell being edited gives up its text first.
    connect(m_pFrame.get(), &CMainFrame::commandTriggered, this, [this](int id) { ExecuteCommand(id); });
    m_pFrame->commandState = [this](int id) { return CommandState(id); };
    // What an event handler throws is shown in a box; after a master's
    // refusal the input line takes the keys again.
    m_bReporting = true;
    kv::SetExceptionReporter([this](const CException& e) {
        kv::MessageBox(e.GetErrorMessage(), kv::MsgOk | kv::MsgIconError);
        // The focus is set after the box has closed, as the modal box would take it away again.
        // The destroying test covers exceptions reported during shutdown.
        if (m_pFrame && !m_bDestroying && dynamic_cast<const CICMasterException*>(&e) != nullptr)
            FocusInputLine();
    });
    CICOutputBar* output = m_pFrame->OutputBar();
    // This and the callbacks that follow look up the active document each time they run, so one
    // output window serves whichever document is in front.
    output->masterRunning = [this] {
        CVuredaruzazDoc* doc = GetActiveDoc();
        return doc != nullptr && doc->m_interpreter.GetActiveMaster() != nullptr;
    };
    output->masterInput = [this](const QString& text) {
        using Answer = CICOutputBar::MasterAnswer;
        CVuredaruzazDoc* doc = GetActiveDoc();
        if (doc == nullptr || doc->m_interpreter.GetActiveMaster() == nullptr)
            return Answer::NoMaster;
        // Report tells whether the master took the text. Line picks are settled only for an
        // accepted answer, but the views are refreshed in both cases, because a refused answer may
        // still have changed what the master shows.
        const bool accepted = CICDocViews::Report([&] { doc->m_interpreter.PassTextToActiveMaster(text); });
        if (CICDocViews* views = ViewsOf(doc); accepted && views != nullptr)
            views->SettleLinePicks(text);
        AfterMasterStep();
        return accepted ? Answer::Accepted : Answer::Refused;
    };
    output->cancelMaster = [this] {
        if (CVuredaruzazDoc* doc = GetActiveDoc()) {
            CICDocViews::Report([&] { doc->m_interpreter.CancelMaster(); });
            AfterMasterStep();
        }
    };
    output->masterStepBack = [this] {
        if (CICDocViews* views = ViewsOf(GetActiveDoc())) {
            views->StepBackMaster();
            AfterMasterStep();
        }
    };
    output->startDesignation = [this](const QString& text) {
        if (CVuredaruzazDoc* doc = GetActiveDoc()) {
            CICDocViews::Report([&] { doc->m_interpreter.StartMasterAddDesignation(text); });
            AfterMasterStep();
        }
    };
    output->repeatOperator = [this] { OnCommand(CICOutputBar::ID_REPEAT_OPERATOR); };
    output->SetLogFont(m_params.m_strOutputFontName, m_params.m_nOutputFontSize);
    // Shown again, the output window asks the questions itself.
    connect(output, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && !m_bDestroying)
            ClearDraftHints();
    });
    // A click on "МАСТЕР" switches the running master's cycle.
    connect(m_pFrame.get(), &CMainFrame::masterPaneClicked, this, [this] {
        CVuredaruzazDoc* doc = GetActiveDoc();
        CICMaster* master = doc != nullptr ? doc->m_interpreter.GetActiveMaster() : nullptr;
        if (master == nullptr)
            return;
        // The indicator is fed from GetCyclic after the switch, so it shows the state the master
        // really holds.
        master->SetCyclic(master->GetCyclic() ? 0 : 1);
        m_pFrame->ShowMasterIndicator(true, master->GetCyclic() != 0);
    });
    // The factory receives a plain pointer to the host, so the host is made first and has to stay
    // alive as long as the factory can make or serve masters.
    m_pHost = std::make_unique<CICShellMasterHost>(*this);
    m_pFactory = std::make_unique<CICMastersFactory>(m_pHost.get());
    kv::InstallMasters(*m_pFactory);

    // Loaded before the login, because Login writes the version to the profile.
    m_strVersion = kv::LoadStr(IDS_VERSION);
    CICCommandLineInfo info;
    info.Parse(args);
    if (!Login(info))
        return END_QUIETLY;
    // Has to follow the login, since it hands m_strUser to the documents, and to come before the
    // first document is opened or the sample is made.
    ApplyDocumentSettings();
    const bool sampleWritten = InstallSample();

    m_pFrame->SetIdentifyMode(m_params.m_bIdentifyMode1 != 0);
    m_pFrame->SetInsertMode(m_params.m_bInsertMode1 != 0);
    m_pFrame->setWindowTitle(m_pFrame->windowTitle() + QStringLiteral("  ") + m_strUser);
    // Without a window manager "maximised" is only a wish: the window
    // takes the screen's free area itself.
    if (QScreen* screen = m_pFrame->screen())
        m_pFrame->setGeometry(screen->availableGeometry());
    m_pFrame->showMaximized();
    m_pFrame->activateWindow();

    // Recovery comes first, then the files of the command line. The sample is opened only if the
    // command line named no file and recovery has left no document open.
    RecoverAutosaved();
    for (const QString& file : info.files)
        OpenDocument(file);
    // A newcomer's first start shows the sample it has just written.
    if (sampleWritten && info.files.isEmpty() && Documents().isEmpty())
        OpenDocument(QDir(QDir::fromNativeSeparators(m_params.m_strAlgorithmPath)).filePath(SampleFileName()));
    // With no active document FrameOfKind finds no views and returns null, so no separate test is
    // needed here.
    if (CChildFrame* frame = FrameOfKind(GetActiveDoc(), CChildFrame::OperatorList))
        m_pFrame->MdiArea()->setActiveSubWindow(frame);
    // A period of 0 stands for switched off and leaves the timer stopped.
    StartAutosaveTimer(m_params.m_bAutosaveEnabled ? m_params.m_nAutosavePeriod : 0);
    ApplyVoiceSettings();
    // The start dialog once the window runs, when asked for and nothing
    // was opened.
    if (m_params.m_bStartWizard && Documents().isEmpty())
        QTimer::singleShot(0, this, [this] {
            // Tested again because the event loop has started in between and a document may have
            // been opened by then.
            if (Documents().isEmpty())
                OnCommand(ID_START_DIALOG);
        });
    // Links to the algorithm and picture folders in the user's folders.
    CreateShortcut(ShellFolderDocuments, IDS_MODELS_LINK, QDir::fromNativeSeparators(m_params.m_strAlgorithmPath));
    CreateShortcut(ShellFolderDocuments, IDS_PICTURES_LINK, QDir::fromNativeSeparators(m_params.m_strPicturePath));
    CreateShortcut(ShellFolderPictures, IDS_PICTURES_LINK, QDir::fromNativeSeparators(m_params.m_strPicturePath));
    return 0;
}

// The whole outcome is in m_strUser: an empty name means the login was cancelled or refused, and
// InitInstance then ends without a further message. The version is noted in the profile only after
// a successful login.
bool CVuredaruzazApp::Login(const CICCommandLineInfo& info)
{
    // The launcher's tokens name the program file they were made for. A
    // user whose right here is "Запрещено" is refused as the launcher
    // refuses him, however he starts the program. OK with an empty
    // password that opens no account ends the start, as Cancel does.
    const kv::LoginRight right{CICUserData::colDevirevorav, QStringLiteral("Конструктор"), true};
    m_strUser = kv::LogIn(m_params, info, m_loginAsk, QStringLiteral("devirevorav"), right);
    if (m_strUser.isEmpty())
        return false;
    // Which program and version last ran under this profile.
    kv::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Version"),
                           kv::LoadStr(IDS_PROGRAM) + QLatin1Char(',') + m_strVersion);
    return true;
}

void CVuredaruzazApp::ApplyDocumentSettings()
{
    // One settings object is shared by all documents, so a change made here reaches the open ones
    // as well as those to come. UpdateAllDocumentViews calls this again after the settings have
    // changed.
    CICDocSettings& s = CVuredaruzazDoc::Settings();
    s.algorithmPath = m_params.m_strAlgorithmPath;
    s.tmpPath = m_params.m_strTmpPath;
    s.picturePath = m_params.m_strPicturePath;
    s.readWriteAnyPath = m_params.m_bReadWriteAlgFromAnotherPath;
    s.userName = m_strUser;
    s.saveInfoToDispatcher = m_params.m_bSaveInfoToPelmaro;
    s.reportInfoToDispatcher = m_params.m_bReportInfoToPelmaro;
    s.compareCalledAlgorithms = m_params.m_bCheckChangeModuleList;
    s.executeDispatcherSql = [this](const QString& sql, const QVariantList& values) {
        m_params.m_dbPelmaro.ExecuteSql(sql, values);
    };
    // A document not yet (or no longer) active must not drive another one.
    // The settings outlive the program object: reach it through Instance().
    s.sendMainWindowCommand = [](CVuredaruzazDoc* doc, unsigned id) {
        CVuredaruzazApp* app = Instance();
        if (app != nullptr && doc != nullptr && doc == app->GetActiveDoc())
            app->OnCommand(int(id));
    };
    s.askTranslationFile = []() {
        CVuredaruzazApp* app = Instance();
        return QFileDialog::getOpenFileName(app != nullptr ? app->m_pFrame.get() : nullptr);
    };
    s.addToRecentFiles = [](const QString& path) {
        if (CVuredaruzazApp* app = Instance())
            app->AddToRecentFileList(path);
    };
    // A new algorithm takes the units and piece options of the settings.
    s.newUnitIndex = m_params.m_nInputUnits;
    s.newFlags = CVuredaruzazDoc::MakeFlags(m_params.m_nNewAlgorithmGrainDirection,
                                            m_params.m_bNewAlgorithmPiecesFaceDown,
                                            m_params.m_bNewAlgorithmStrictInequalities,
                                            m_params.m_bNewAlgorithmFirstPointBase);
}

namespace {

// The open-file entries whose copy is not in the folder: what a run that
// ended before writing a copy left behind. Kept, they pile up over starts.
void DropEntriesWithoutCopy(const QString& folder)
{
    // The value names under this key are the numbers of the autosave copies: the entry "7" belongs
    // to 7.asalg in the folder. RecoverAutosaved relies on the same pairing.
    const QString key = CVuredaruzazDoc::Settings().openFileListKey;
    QStringList names;
    // If the names cannot be read there is nothing to compare, and the entries stay as they are.
    if (kv::RegStore::ValueNames(kv::RegHive::CurrentUser, key, names) != kv::RegStatus::Ok)
        return;
    const QDir dir(folder);
    for (const QString& name : names)
        if (!dir.exists(name + QStringLiteral(".asalg")))
            kv::RegStore::DeleteValue(kv::RegHive::CurrentUser, key, name);
}

} // namespace

// Offers the copies that an earlier run left in the temporary folder. Yes opens each one and ties
// it to its former number and path; anything else deletes them. It needs the document settings,
// because they hold the registry key of the open-file list.
void CVuredaruzazApp::RecoverAutosaved()
{
    const QString folder = QDir::fromNativeSeparators(m_params.m_strTmpPath);
    if (folder.isEmpty())
        return;
    // A scope guard: the entries are cleaned on each way out from here on, whether there were no
    // copies, the user refused or the copies were opened. Doing it last matters, because the loop
    // below still reads the paths from these entries. The guard refers to folder, which is
    // declared before it and so outlives it.
    struct Drop
    {
        const QString& folder;
        ~Drop() { DropEntriesWithoutCopy(folder); }
    } drop{folder};
    CFileInfoArray copies;
    copies.AddDir(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), QStringLiteral("*.asalg"),
                  false, CFileInfoArray::orderPathAsc, false);
    if (copies.isEmpty())
        return;
    // Any answer but Yes removes the copies for good. The guard then finds no files for their
    // entries and drops those too.
    if (kv::MessageBox(kv::LoadStr(IDS_RECOVER), kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes) {
        for (const CFileInfo& copy : copies)
            QFile::remove(copy.m_strFilePath);
        return;
    }
    const QString key = CVuredaruzazDoc::Settings().openFileListKey;
    for (const CFileInfo& copy : copies) {
        CVuredaruzazDoc* doc = OpenDocument(copy.m_strFilePath);
        // A copy that does not open is passed over, and the remaining ones are still offered.
        if (doc == nullptr)
            continue;
        // The file title is the number: 7.asalg gives 7 and the registry value "7", which holds
        // the path to restore. toInt gives 0 for a title that is not a number. The path starts out
        // empty for a copy that has no entry.
        const int number = copy.GetFileTitle().toInt();
        QString path;
        kv::RegStore::ReadString(kv::RegHive::CurrentUser, key, QString::number(number), path);
        doc->RestoreFromAutosave(number, path);
        if (CICDocViews* views = ViewsOf(doc))
            views->RefreshAll();
    }
}

// Takes seconds, so 300 becomes a timer of 300000 ms. A call replaces any period set before, and 0
// or less only stops the timer.
void CVuredaruzazApp::StartAutosaveTimer(int seconds)
{
    m_autosave.stop();
    if (seconds > 0)
        m_autosave.start(seconds * 1000);
}

// Runs as the follow-up of a message box. While the active document builds its model and still
// wants to be asked, it offers to stop the build. It only sets m_bStopRequested; ending the work
// is left to the build itself.
void CVuredaruzazApp::AfterMessageBox()
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr || doc->m_bModelBuilding == 0 || doc->m_bAskToStop == 0)
        return;
    CICDlgStopModelCreation ask(m_pFrame.get());
    const bool stop = ask.exec() == QDialog::Accepted;
    // "Do not ask again" counts with either answer, so it is read before the answer is acted on.
    if (ask.m_bDontAskAgain != 0)
        doc->m_bAskToStop = 0;
    if (stop)
        doc->m_bStopRequested = 1;
}

void CVuredaruzazApp::OnAutosaveTick()
{
    // A tick leaves a cell being typed in as it is: its editor, text and
    // caret stay, and the document skips the copy while a row is edited.
    if (CVuredaruzazDoc* doc = GetActiveDoc()) {
        // This runs in a timer slot, and Qt does not support exceptions that leave a slot. The
        // failure becomes a line in the output window, so a copy that fails again and again does
        // not stop the user with a box each time.
        try {
            doc->AutoSave();
        } catch (const CException& e) {
            AddLine(e.GetErrorMessage());
        }
    }
}

// ---------------------------------------------------------------- settings and hooks

namespace {

// The drawing targets ask the settings at each use: the master's colour
// and the y factor follow the settings sheet at once.
class CAppDrawTargetSettings : public CICDrawTargetSettings
{
public:
    // Keeps a reference and copies nothing, so the parameters have to outlive this object.
    explicit CAppDrawTargetSettings(const CICParamsVuredaruzaz& params) : m_params(params) {}
    double GetYScaleFactor() const override
    {
        // A factor of 0 counts as not set and gives 1.0, which leaves heights unscaled.
        return m_params.m_dYScaleFactor != 0.0 ? m_params.m_dYScaleFactor : 1.0;
    }
    uint32_t GetMasterColour() const override { return m_params.m_crMasterColour; }

private:
    const CICParamsVuredaruzaz& m_params;
};

} // namespace

void CVuredaruzazApp::ApplyViewSettings()
{
    // Created on the first call only: it reads m_params at each question, so later calls need to
    // renew just the copied values below.
    if (!m_pDrawTargetSettings) {
        m_pDrawTargetSettings = std::make_unique<CAppDrawTargetSettings>(m_params);
        CICDrawTargetSettings::SetCurrent(m_pDrawTargetSettings.get());
    }
    // These are copies. A changed parameter has no effect on the views until this runs again and
    // the views are told, which is what UpdateAllDocumentViews does.
    CICViewSettings& v = CICViewSettings::Current();
    v.maxZoom = m_params.m_dMaxZoom;
    v.zoomStep = m_params.m_dZoomStep;
    // A correction of 0 or less cannot serve as a scale, so 1.0 takes its place; the font size
    // below has a fallback of 10 for the same reason.
    v.scale1to1 = m_params.m_dScaleCorrection > 0.0 ? m_params.m_dScaleCorrection : 1.0;
    v.openGl = m_params.m_bOpenGL;
    v.crossCursor = m_params.m_bCrossCursor;
    v.hintTextColour = m_params.m_crShowTextColour;
    // The text page: the tables' colours and font.
    v.textColour = m_params.m_crAlgorithmTextColour;
    v.textBackground = m_params.m_crAlgorithmBackColour;
    v.selectionColour = m_params.m_crSelectionColour;
    v.notUsedColour = m_params.m_crColorForAttached;
    v.useSystemFont = m_params.m_bUseSystemColour;
    v.fontName = m_params.m_strAlgorithmFontName;
    v.fontSize = m_params.m_nAlgorithmFontSize > 0 ? m_params.m_nAlgorithmFontSize : 10;
    v.verticalTabs = m_params.m_bVerticalSheetLabels;
    // The model window's exports (old-format model, AAMA DXF) follow
    // "Возможность экспорта в модель старого формата".
    v.exportDxf = m_params.m_bAllowOldModelExport != 0 ? 1 : 0;
    v.tabletWidth = m_params.m_nTabletWidth;
    v.tabletHeight = m_params.m_nTabletHeight;
    v.tabletFactor = m_params.m_dTabletInputScale;
    v.tabletInputScale = m_params.m_dTabletInputScale;
    m_params.GetOutputUnitsInfo(&v.outputUnitFactor, &v.outputUnitName, &v.outputUnitDecimals);
    v.blockColour = m_params.m_crBlockColour;
    v.operatorColour = m_params.m_crOperatorColour;
    v.commentColour = m_params.m_crCommentColour;
    // Rows are cut, and drawn as cut, only while "Ограничить высоту строки" is on.
    const bool limit = kv::opt::TestBit(m_params.m_dwOptions1, kv::opt::LIMIT_ROW_HEIGHT) && m_params.m_nRowHeightLimit > 0;
    v.cutRowColour = m_params.m_crLimitColour;
    // 0 means that rows are not cut. A stored limit of 40 gives 40 with the option on and 0 with
    // it off.
    v.maxRowHeight = limit ? m_params.m_nRowHeightLimit : 0;
    // The operator list's row numbers, bracket levels and table editing.
    v.showRowNumbers = m_params.m_bShowLineNumbers != 0;
    v.showBrackets = kv::opt::TestBit(m_params.m_dwOptions2, kv::opt::SHOW_BRACKET_LEVELS);
    v.emptyRowInNewFolder = m_params.GetInsertEmptyRowIntoFolder();
    v.tableEditOperators = kv::opt::TestBit(m_params.m_dwOptions1, kv::opt::TABLE_OPERATOR_EDITING);
    v.tableEditOperands = kv::opt::TestBit(m_params.m_dwOptions2, kv::opt::TABLE_OPERAND_EDITING);
    v.tableEditAfterF7 = kv::opt::TestBit(m_params.m_dwOptions2, kv::opt::TABLE_OPERATOR_EDITING_AFTER_F7);
    v.clickByMasterWait = kv::opt::TestBit(m_params.m_dwOptions2, kv::opt::CLICK_WHILE_MASTER_WAITS);
    v.leftPicksPointsAndLines = kv::opt::TestBit(m_params.m_dwOptions2, kv::opt::LEFT_BUTTON_POINTS_AND_LINES);
    v.autoStartMeasure = m_params.GetAutoStartMeasureMaster();
    v.askPointForDirection = kv::opt::TestBit(m_params.m_dwOptions1, kv::opt::ASK_POINT_FOR_DIRECTION);
    v.picturePath = m_params.m_strPicturePath;
    v.programPath = m_params.m_strProgramPath;
    v.modelDescriptionShow = m_params.m_bModelDescriptionShow;
    // The array has a fixed number of slots. Those beyond the available parameters are set to
    // null, so that no pointer from an earlier call stays behind.
    for (size_t i = 0; i < v.drawParams.size(); ++i)
        v.drawParams[i] = int(i) < m_params.GetDrawParamsCount() ? m_params.GetDrawParams(int(i)) : nullptr;
    OutputCommands::ApplyPrintSettings(m_params);
}

namespace {

// Finds the open document a draft belongs to. The current draft of a document need not be its own
// m_draft, so both are compared. Closing documents are not in the list, and the result is then
// null.
CVuredaruzazDoc* DocumentOfDraft(const CICDraft* draft)
{
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app == nullptr)
        return nullptr;
    for (CVuredaruzazDoc* doc : app->Documents())
        if (doc->GetCurrentDraft() == draft || &doc->m_draft == draft)
            return doc;
    return nullptr;
}

// A device job's report line about a draft piece: the model of its
// document and the size its draft was built for. A piece of the trio
// comparison carries its size in its name ("name_size_height_fullness").
QString ExpandDraftPieceReport(const CICDetalDraft& piece, const QString& text)
{
    // Looks for the document that owns the piece's draft, in three places: the main draft, the
    // grading draft and the drafts built per size trio. The first document that yields three
    // values fills in the text; if none does, the text is returned with its placeholders
    // untouched.
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    const CICDraft* draft = piece.GetDraft();
    if (app == nullptr || draft == nullptr)
        return text;
    for (CVuredaruzazDoc* doc : app->Documents()) {
        QStringList values;
        // The main draft gives three values even without grading tables; they are then empty
        // strings. The list still has three entries, so the placeholders are replaced by nothing
        // instead of being left in the text.
        if (draft == &doc->m_draft) {
            QString size, height, fullness;
            if (doc->m_sizeSigns.HasGradingTables())
                doc->m_sizeSigns.GetBaseTrio(&size, &height, &fullness);
            values = {size, height, fullness};
        } else if (draft == doc->GetGradationDraft()) {
            // The values are taken from the end, so the piece's own name may contain underscores:
            // "front_left_170_96_104" splits into five parts and the last three are 170, 96 and
            // 104. Fewer than four parts means the name carries no size.
            const QStringList parts = piece.GetName().split(QLatin1Char('_'));
            if (parts.size() >= 4)
                values = parts.mid(parts.size() - 3);
        }
        // The condition on values skips this search when a branch above has already answered, and
        // ends it at the first match.
        for (int i = 0; values.isEmpty() && i < doc->GetDraftTrioCount(); ++i)
            if (draft == &doc->GetDraftTrio(i)->m_draft) {
                const CICModelTrioDef& def = doc->GetDraftTrioDef(i);
                values = {def.GetValue(0), def.GetValue(1), def.GetValue(2)};
            }
        // This document does not own the draft, or its piece name carries no size; the next one is
        // tried.
        if (values.size() != 3)
            continue;
        QString out = text;
        out.replace(QStringLiteral("%MODEL%"), doc->m_model.GetName());
        // arg() replaces the %1 inside the pattern, so the three rounds look for %PARM1%, %PARM2%
        // and %PARM3%.
        for (int i = 0; i < 3; ++i)
            out.replace(QStringLiteral("%PARM%1%").arg(i + 1), values[i]);
        return out;
    }
    return text;
}

} // namespace

// Gives the lower libraries their way back to the program. The hooks are process-wide and can be
// called at any time, so none of these lambdas captures this object; those that need it ask
// Instance() and have an answer ready for null. Called before the main window and the first
// document exist.
void CVuredaruzazApp::InstallHooks()
{
    kv::InstallOperatorBodies();
    // The model, DXF and DOS imports read their files through the output
    // library's readers.
    kv::InstallImportReaders();
    // The open dialog's description of an algorithm file; a head that does
    // not read shows none.
    CPreviewFileDlg::SetDescriptionReader([](const QString& path) {
        try {
            return kv::ReadAlgorithmDescription(path);
        } catch (const CException&) {
            return QString();
        }
    });
    // What the operators report (a variable's new value) goes to the output window.
    kv::ops::SetOutputSink([](const QString& line) {
        if (CVuredaruzazApp* app = CVuredaruzazApp::Instance())
            app->AddOutputLine(line);
    });
    kv::SetModuleModelReader(DocumentModuleModelReader());
    // The document's options reach the operators and pieces built below it.
    // A model build's helper threads run with stand-ins of the document
    // that answer with its options; they never walk the windows.
    kv::ops::SetFirstPointBaseSource([](CICInterpretator& in) {
        const auto* doc = in.GetDocument() != nullptr
                              ? dynamic_cast<const CVuredaruzazDoc*>(in.GetDocument()->GetOriginal())
                              : nullptr;
        // An interpreter without a document, or with one of another type, is treated as having the
        // option off.
        return doc != nullptr && doc->GetPieceOption4() != 0;
    });
    CICDetalDraft::SetDefaultGrainSource([](const CICDraft* draft) {
        // The owner is stored as a plain void pointer, so this cast holds only if it was set from
        // a CICInterpreterDocument pointer and not from another base of the document. Asking the
        // owner first also spares helper threads the search through the open documents below.
        if (const void* owner = draft != nullptr ? draft->GetOwnerDocument() : nullptr)
            return static_cast<const CICInterpreterDocument*>(owner)->GetDefaultGrainDirection();
        const CVuredaruzazDoc* doc = DocumentOfDraft(draft);
        return doc != nullptr ? doc->GetDefaultGrainDirection() : 0;
    });
    CICDetalDraft::SetReportSource(ExpandDraftPieceReport);
    CICDetalContour::SetStepLimitSource([] {
        CVuredaruzazApp* app = CVuredaruzazApp::Instance();
        CVuredaruzazDoc* doc = app != nullptr ? app->GetActiveDoc() : nullptr;
        // 50 is the limit used while no document is active.
        return double(doc != nullptr ? doc->GetStepLimit() : 50);
    });
}

// ---------------------------------------------------------------- sample

QString CVuredaruzazApp::SampleFileName()
{
    return QStringLiteral("Юбка.cnstr");
}

// Returns true only when this very start has written the sample file, which InitInstance takes as
// the sign to open it. Everything else, such as no folder, a generation already installed or a
// file that is there, gives false.
bool CVuredaruzazApp::InstallSample()
{
    const QString folder = QDir::fromNativeSeparators(m_params.m_strAlgorithmPath);
    const QString key = QStringLiteral("SampleInstalled");
    if (folder.isEmpty() || kv::GetProfileInt(QStringLiteral("Settings"), key, 0) >= kSampleGeneration)
        return false;
    // Noted before anything is written, so each generation is installed once per profile. A sample
    // the user deletes does not come back until kSampleGeneration is raised.
    kv::WriteProfileInt(QStringLiteral("Settings"), key, kSampleGeneration);
    InstallStandardSet();
    const QString target = QDir(folder).filePath(SampleFileName());
    // A file of that name may hold the user's own work and is left untouched.
    if (QFileInfo::exists(target))
        return false;
    const QByteArray bytes = CVuredaruzazDoc::SampleFileBytes(m_strUser);
    if (bytes.isEmpty())
        return false;
    QDir().mkpath(folder);
    return kv::WriteFileAtomically(target, [&](QIODevice& out) { out.write(bytes); });
}

// Having no picture folder counts as success, since there is then nothing to copy. InitInstance
// goes on whatever the result.
bool CVuredaruzazApp::InstallPictures()
{
    const QString folder = kv::LocalPath(m_params.m_strPicturePath);
    return folder.isEmpty() || CICParams::CopyMissingFiles(QStringLiteral(":/pictures"), folder);
}

bool CVuredaruzazApp::InstallLineFonts()
{
    const QString folder = kv::LocalPath(m_params.m_strProgramPath);
    if (folder.isEmpty())
        return false;
    // A default-constructed parameter object supplies the name of the standard inscription font.
    // The same name forms the file path, fonts/<name>.kvfont, and is the name the font is
    // installed under.
    const QString name = CICDrawInscriptionParams().m_strFontName;
    return kv::InstallOutlineLineFont(QDir(folder).filePath(QStringLiteral("fonts/") + name + QStringLiteral(".kvfont")),
                                      name);
}

bool CVuredaruzazApp::InstallStandardSet()
{
    return kv::InstallStandardSet(kv::LocalPath(m_params.m_strSizeSignPath), m_strUser);
}

// ---------------------------------------------------------------- documents and frames

CVuredaruzazDoc* CVuredaruzazApp::AddDocument(std::unique_ptr<CVuredaruzazDoc> document)
{
    // Menu 129 is the one shown with documents open; FrameDestroyed returns to 128 when the last
    // one is gone.
    if (m_pFrame)
        m_pFrame->ShowMenu(129);
    auto entry = std::make_unique<DocEntry>();
    entry->doc = std::move(document);
    entry->views = std::make_unique<CICDocViews>(entry->doc.get());
    CVuredaruzazDoc* doc = entry->doc.get();
    // The entry has to be in m_docs before any frame is made, because ShowFrame finds the views
    // through ViewsOf. The plain pointer is taken beforehand, as the move leaves entry empty.
    m_docs.push_back(std::move(entry));
    if (m_params.GetSingleWindowInEffect()) {
        ShowFrame(doc, CChildFrame::Split);
    } else {
        ShowFrame(doc, CChildFrame::OperatorList);
        ShowDraftWindow(doc);
        ArrangeWindows();
        // ShowDraftWindow has just made the draft the active window; the operator list is brought
        // back so that a new document starts there.
        if (CChildFrame* list = FrameOfKind(doc, CChildFrame::OperatorList))
            m_pFrame->MdiArea()->setActiveSubWindow(list);
    }
    return doc;
}

// An exact match is preferred. Since a split frame stands in for both parts, asking for the
// operator list and for the tabs can return the same frame; ArrangeWindows tests for that. Null
// means there is no such frame or the document is closing.
CChildFrame* CVuredaruzazApp::FrameOfKind(const CVuredaruzazDoc* doc, int kind) const
{
    CICDocViews* views = ViewsOf(doc);
    if (views == nullptr)
        return nullptr;
    // A frame being closed (a model rebuilt from its own window) is gone
    // for whoever asks for one.
    for (CChildFrame* frame : views->Frames())
        if (frame->GetKind() == kind && !frame->IsClosing())
            return frame;
    // The split frame holds both the operator list and the tabs.
    if (kind == CChildFrame::OperatorList || kind == CChildFrame::Tabs)
        for (CChildFrame* frame : views->Frames())
            if (frame->GetKind() == CChildFrame::Split && !frame->IsClosing())
                return frame;
    return nullptr;
}

// Brings an existing frame of the kind to the front or creates one, so a document does not collect
// duplicates this way; a deliberate second window is made by ID_WINDOW_NEW. Returns null if the
// document is closing or there is no main window.
CChildFrame* CVuredaruzazApp::ShowFrame(CVuredaruzazDoc* doc, int kind)
{
    CICDocViews* views = ViewsOf(doc);
    if (views == nullptr || !m_pFrame)
        return nullptr;
    if (CChildFrame* frame = FrameOfKind(doc, kind)) {
        if (frame->isMinimized())
            frame->showNormal();
        m_pFrame->MdiArea()->setActiveSubWindow(frame);
        return frame;
    }
    // No pointer has to be kept for deletion: addSubWindow below makes the area the frame's owner.
    auto* frame = new CChildFrame(views, CChildFrame::Kind(kind));
    // Formulas and models take the draft's place beside the operator list
    // (a new window would otherwise open at its smallest size).
    const CChildFrame* draft = kind == CChildFrame::Formulas || kind == CChildFrame::Model
                                       || kind == CChildFrame::ModelByNorms || kind == CChildFrame::Grading
                                   ? FrameOfKind(doc, CChildFrame::Tabs)
                                   : nullptr;
    const QRect area = m_pFrame->MdiArea()->viewport()->rect();
    m_pFrame->MdiArea()->addSubWindow(frame);
    // Without tabs to take the place of, an area of 1000 by 800 gives a frame of 600 by 600, and a
    // small area gives no less than 400 by 300. A split frame is not sized here, since it may be
    // maximised just below.
    if (draft != nullptr && !draft->isMinimized())
        frame->setGeometry(draft->geometry());
    else if (kind != CChildFrame::Split)
        frame->resize(std::max(400, area.width() * 3 / 5), std::max(300, area.height() * 3 / 4));
    if (kind == CChildFrame::Split && CountOpenDocuments() < 2)
        frame->showMaximized();
    else
        frame->show();
    if (kind == CChildFrame::Split)
        frame->SetColumnWidths(m_params.m_dWindowSizeRatio);
    m_pFrame->MdiArea()->setActiveSubWindow(frame);
    return frame;
}

CChildFrame* CVuredaruzazApp::ShowDraftWindow(CVuredaruzazDoc* doc)
{
    return ShowFrame(doc, m_params.GetSingleWindowInEffect() ? CChildFrame::Split : CChildFrame::Tabs);
}

// Lays out each document as one row, with the tabs on the left and the operator list on the right;
// pairs that are fully minimised go to the bottom. Whenever the pairs cannot be formed it falls
// back to plain tiling. With the single-window setting there are no pairs and nothing is moved.
void CVuredaruzazApp::ArrangeWindows()
{
    if (!m_pFrame || m_params.GetSingleWindowInEffect())
        return;
    QMdiArea* mdi = m_pFrame->MdiArea();
    const QList<CVuredaruzazDoc*> docs = Documents();
    if (docs.isEmpty() || GetActiveDoc() == nullptr) {
        mdi->tileSubWindows();
        return;
    }
    struct Pair
    {
        CChildFrame* list;
        CChildFrame* tabs;
        bool minimised;
    };
    std::vector<Pair> pairs;
    int minimised = 0;
    int minimisedHeight = 0;
    for (CVuredaruzazDoc* doc : docs) {
        CChildFrame* list = FrameOfKind(doc, CChildFrame::OperatorList);
        CChildFrame* tabs = FrameOfKind(doc, CChildFrame::Tabs);
        // One incomplete document is enough to give up the pairing for all. The last test catches
        // a split frame, which FrameOfKind returns for both kinds.
        if (list == nullptr || tabs == nullptr || list == tabs) {
            mdi->tileSubWindows();
            return;
        }
        // Only a pair with both windows minimised counts as minimised. If just one of them is, the
        // pair gets a full row and the window is restored in the first pass.
        const bool min = list->isMinimized() && tabs->isMinimized();
        if (min) {
            ++minimised;
            minimisedHeight = tabs->height();
        }
        pairs.push_back({list, tabs, min});
    }
    // Besides choosing the layout, this guarantees that at least one pair remains, so the division
    // by others below is never by zero.
    if (minimised == int(pairs.size())) {
        mdi->tileSubWindows();
        return;
    }
    const int W = mdi->viewport()->width();
    const int H = mdi->viewport()->height();
    const int others = int(pairs.size()) - minimised;
    // With a height of 805 and three pairs, one of them minimised at 30, each full row gets (805 -
    // 30 - 5) / 2 = 385.
    const int row = (H - minimised * minimisedHeight - 5) / others;
    const double r = m_params.m_dWindowSizeRatio;
    // The ratio is the tabs' width to the list's. With a width of 1000 and a ratio of 1.5 the
    // split is at 600, and the list starts at 601 with a width of 395.
    const int split = int(std::lround(W * r / (r + 1.0)));
    int y = 0;
    // The first pass places the full rows and the second the minimised pairs. y runs on between
    // them, so the minimised ones end up below.
    for (int pass = 0; pass < 2; ++pass)
        for (const Pair& p : pairs) {
            if (p.minimised != (pass == 1))
                continue;
            const int height = pass == 0 ? row : minimisedHeight;
            if (pass == 0) {
                p.tabs->showNormal();
                p.list->showNormal();
            }
            p.tabs->setGeometry(0, y, split, height + 1);
            p.list->setGeometry(split + 1, y, W - split - 5, height + 1);
            y += height;
        }
}

// Called when another sub-window becomes active. It uses m_pFrame without a test, so the caller
// has to make sure that the main window exists. The row text stays empty when the active frame has
// no operator list or its focus is not on a row above 0.
void CVuredaruzazApp::FollowActiveDocument()
{
    m_pFrame->UpdateMaskCombos(true);
    // The row pane shows the active operator list's row, else its name.
    QString row;
    CChildFrame* frame = GetActiveFrame();
    CVuredaruzazView* list = frame != nullptr ? frame->OperatorView() : nullptr;
    if (list != nullptr && list->GetGrid() != nullptr && list->GetGrid()->GetFocusCell().row > 0)
        row = kv::LoadStr(CMainFrame::ID_INDICATOR_ROW) + QLatin1Char(' ')
              + QString::number(list->GetGrid()->GetFocusCell().row);
    m_pFrame->SetRowText(row);
    m_pFrame->UpdateCommandStates();
}

namespace {

bool SamePath(const QString& a, const QString& b)
{
    const QFileInfo first(QDir::fromNativeSeparators(a));
    const QFileInfo second(QDir::fromNativeSeparators(b));
    const QString x = first.canonicalFilePath();
    // Qt gives an empty canonical path for a file that does not exist, and two missing files would
    // then look equal. In that case the absolute paths are compared. For existing files the
    // canonical form sees through links and "..".
    return !x.isEmpty() ? x == second.canonicalFilePath() : first.absoluteFilePath() == second.absoluteFilePath();
}

} // namespace

CVuredaruzazDoc* CVuredaruzazApp::FindOpenDocument(const QString& path) const
{
    // Documents that were never saved have an empty path too; without this test and the one in the
    // loop they could be taken for one another.
    if (path.isEmpty())
        return nullptr;
    for (CVuredaruzazDoc* doc : Documents())
        if (!doc->GetPathName().isEmpty() && SamePath(doc->GetPathName(), path))
            return doc;
    return nullptr;
}

CVuredaruzazDoc* CVuredaruzazApp::NewDocument()
{
    auto doc = std::make_unique<CVuredaruzazDoc>();
    doc->OnNewDocument();
    return AddDocument(std::move(doc));
}

// Returns the document already open under this path, a newly opened one, or null if the file could
// not be opened.
CVuredaruzazDoc* CVuredaruzazApp::OpenDocument(const QString& path)
{
    // An algorithm open already comes to the front, not a second copy.
    if (CVuredaruzazDoc* open = FindOpenDocument(path)) {
        ShowFrame(open, m_params.GetSingleWindowInEffect() ? CChildFrame::Split : CChildFrame::OperatorList);
        return open;
    }
    // A fresh document: a refused file leaves every open one as it was.
    std::unique_ptr<CVuredaruzazDoc> doc = CVuredaruzazDoc::Open(path);
    if (!doc)
        return nullptr;
    // Autosave copies are opened through here as well and must not appear among the recent files.
    if (!path.endsWith(QLatin1String(".asalg")))
        AddToRecentFileList(path);
    return AddDocument(std::move(doc));
}

CChildFrame* CVuredaruzazApp::GetActiveFrame() const
{
    if (!m_pFrame)
        return nullptr;
    QMdiSubWindow* active = m_pFrame->MdiArea()->activeSubWindow();
    if (active == nullptr) {
        // The area can be without an active window although it has some. The last of the list is
        // then taken; the list is in order of creation, so this is the newest window.
        const auto list = m_pFrame->MdiArea()->subWindowList();
        active = list.isEmpty() ? nullptr : list.last();
    }
    auto* frame = qobject_cast<CChildFrame*>(active);
    // The pointer is only compared in ViewsOf and not followed. A frame whose document is closing
    // counts as no frame, so commands do not reach a document on its way out.
    if (frame != nullptr && ViewsOf(frame->Document()) == nullptr)
        return nullptr;   // its document is closing
    return frame;
}

CVuredaruzazDoc* CVuredaruzazApp::GetActiveDoc() const
{
    CChildFrame* frame = GetActiveFrame();
    return frame != nullptr ? frame->Document() : nullptr;
}

QList<CChildFrame*> CVuredaruzazApp::Frames() const
{
    QList<CChildFrame*> frames;
    if (m_pFrame)
        for (QMdiSubWindow* w : m_pFrame->MdiArea()->subWindowList())
            if (auto* frame = qobject_cast<CChildFrame*>(w))
                frames.append(frame);
    return frames;
}

// Leaves out closing documents, so an empty list means that no document can be worked with, even
// if an entry has not yet been erased.
QList<CVuredaruzazDoc*> CVuredaruzazApp::Documents() const
{
    QList<CVuredaruzazDoc*> docs;
    for (const auto& entry : m_docs)
        if (!entry->closing)
            docs.append(entry->doc.get());
    return docs;
}

// Returns null for a null, unknown or closing document. It compares addresses without touching the
// document, so callers use it to learn whether one can still be used.
CICDocViews* CVuredaruzazApp::ViewsOf(const CVuredaruzazDoc* doc) const
{
    for (const auto& entry : m_docs)
        if (entry->doc.get() == doc && !entry->closing)
            return entry->views.get();
    return nullptr;
}

// Carries changed settings to everything on screen. The order is fixed: the shared settings first,
// then the data sets, whose columns may change, then the views that lay out those columns, and
// last a refresh of each document.
void CVuredaruzazApp::UpdateAllDocumentViews()
{
    // New documents take the new-algorithm defaults as they now stand.
    ApplyDocumentSettings();
    // The settings sheet's OK ends here: the views read them afresh.
    ApplyViewSettings();
    // The tables first take the settings they show by (the row numbers):
    // their grids take their columns afresh when that changed what they
    // show, and the views below lay those columns out again.
    for (const auto& entry : m_docs)
        if (!entry->closing) {
            // The modules a run stopped in are shown in the lists too.
            CICInterpretator& interpreter = entry->doc->m_interpreter;
            // Level 0 is the document's own algorithm and the levels up to and including the
            // module depth are the called modules. GetModule can return null for a level, which is
            // then passed over.
            for (int level = 0; level <= interpreter.GetModuleDepth(); ++level) {
                CICAlgorithm* algorithm = level == 0 ? &entry->doc->m_algorithm : interpreter.GetModule(level);
                if (algorithm == nullptr)
                    continue;
                // The number of visible fields is taken before the reload. Only if it differs
                // afterwards do the grids rebuild their columns; otherwise the lighter update is
                // enough.
                const int shown = algorithm->GetNumVisibleFields();
                algorithm->ReloadParams();
                if (algorithm->GetNumVisibleFields() != shown)
                    algorithm->FullUpdateControls();
                else
                    algorithm->UpdateControls();
            }
            CICFormulas& formulas = entry->doc->m_formulas;
            formulas.ReloadParams();
            // A formula window keeps its current row and its scroll.
            CICDbGrid* window = nullptr;
            // A grid belongs to these formulas if it shows the same data set; the windows of other
            // documents are passed over that way.
            if (m_pFrame)
                for (CICGridView* grid : m_pFrame->findChildren<CICGridView*>())
                    if (grid->GetGrid() != nullptr && grid->GetGrid()->GetDataSet() == &formulas)
                        window = grid->GetGrid();
            if (window != nullptr)
                window->KeepPlaceOver([&formulas] { formulas.FullUpdateControls(); }, false);
            else
                formulas.FullUpdateControls();
        }
    if (m_pFrame) {
        for (CICGridView* grid : m_pFrame->findChildren<CICGridView*>())
            grid->ApplyViewSettings();
        for (CICTabView* tabs : m_pFrame->findChildren<CICTabView*>())
            tabs->ApplyViewSettings();
        for (CICModelView* model : m_pFrame->findChildren<CICModelView*>())
            model->ApplyViewSettings();
    }
    for (const auto& entry : m_docs)
        if (!entry->closing) {
            for (CVuredaruzazView* list : entry->views->OperatorViews())
                list->ApplyViewSettings();
            entry->views->RefreshAll();
        }
}

// Returns true when the document may be closed: nothing changed, the user answered No, or the save
// succeeded. Cancel, an empty path from the save dialog and a failed save return false and keep
// the document open.
bool CVuredaruzazApp::SaveModified(CVuredaruzazDoc* doc)
{
    // Changes that marked nothing are changes all the same: they are never
    // dropped without the question.
    doc->SetModifiedFlag(doc->HasUnsavedChanges() ? 1 : 0);
    if (!doc->IsModified())
        return true;
    const QString path = doc->GetPathName();
    const QString name = path.isEmpty() ? kv::LoadStr(IDS_UNTITLED_ALGORITHM) : QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    const int answer = kv::MessageBox(kv::FormatStr(IDS_ASK_TO_SAVE, name), kv::MsgYesNoCancel | kv::MsgIconQuestion);
    if (answer == kv::AnsCancel)
        return false;
    if (answer == kv::AnsNo)
        return true;
    if (!path.isEmpty())
        return doc->DoSave(QString());
    const QString chosen = m_savePathAsk(QDir::fromNativeSeparators(m_params.m_strAlgorithmPath), QString());
    return !chosen.isEmpty() && doc->SaveAs(chosen);
}

void CVuredaruzazApp::BuildModel(CVuredaruzazDoc& doc, bool show)
{
    // Starts as false and is handed to the host, which can ask during the build for the model to
    // be shown. It is read after the builder has finished.
    bool showModel = false;
    CAppModelBuildHost host(doc, showModel, m_pFrame.get());
    CICModelBuilder(doc.m_model, doc.m_formulas, host).CreateModel(show);
    UpdateAllDocumentViews();
    // ID_SHOW_MODEL acts on the active document. If another one has come to the front during the
    // build, its model must not be opened instead.
    if (showModel && GetActiveDoc() == &doc)
        OnCommand(ID_SHOW_MODEL);
}

// Stops at the first document that may not close; those asked before it stay open as well. While
// m_bClosingAll is set, CanCloseFrame does not put the question a second time.
bool CVuredaruzazApp::CanCloseAll()
{
    for (CVuredaruzazDoc* doc : Documents())
        if (!SaveModified(doc))
            return false;
    return true;
}

// A document lives as long as it has a frame, so the question and the closing come only with the
// last one. Frames already on their way out do not count as remaining.
bool CVuredaruzazApp::CanCloseFrame(CChildFrame* frame)
{
    CICDocViews* views = frame->Views();
    int others = 0;
    for (CChildFrame* f : views->Frames())
        others += f != frame && !f->IsClosing() ? 1 : 0;
    if (others == 0 && !m_bClosingAll && !SaveModified(frame->Document()))
        return false;
    for (const auto& entry : m_docs)
        if (entry->views.get() == views && !entry->closing && others == 0) {
            // Marked before the master is ended: from here on the lookups no longer find the
            // document, and FrameDestroyed sees that it need not close it again. The entry itself
            // stays until the frame is gone, because the frame still uses its views.
            entry->closing = true;
            EndMasterOf(entry->doc.get());
            entry->doc->OnCloseDocument();
        }
    return true;
}

void CVuredaruzazApp::EndMasterOf(CVuredaruzazDoc* doc)
{
    if (doc->m_interpreter.GetActiveMaster() == nullptr)
        return;
    // The master ends with its document: the indicator, the input line and
    // its prompt go back as after Escape, unless they show another
    // document's master.
    CVuredaruzazDoc* active = GetActiveDoc();
    // The input line shows the master of the active document. It may be reset if that is this
    // document, if there is no active one (also when this one is already marked as closing), or if
    // the active one runs no master.
    const bool shown = active == nullptr || active == doc || active->m_interpreter.GetActiveMaster() == nullptr;
    if (m_pFrame && !m_bDestroying && shown)
        kv::RunReported([doc] { doc->m_interpreter.StopActiveMaster(); });
    // Done whatever happened above: the orderly stop may have been skipped or may have ended in a
    // reported exception, and the master must not outlive its document.
    doc->m_interpreter.DeleteActiveMaster();
}

// Called when a child frame is gone. Nothing happens while the document has other frames; with the
// last one the entry is erased, and the document and its views are destroyed with it.
void CVuredaruzazApp::FrameDestroyed(CICDocViews* views)
{
    if (!views->Frames().isEmpty())
        return;
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it)
        if ((*it)->views.get() == views) {
            // Not marked means that the frame went without passing CanCloseFrame, so the closing
            // steps are made up for here.
            if (!(*it)->closing) {
                EndMasterOf((*it)->doc.get());
                (*it)->doc->OnCloseDocument();
            }
            // Erasing makes the iterator invalid and destroys the views that the argument points
            // to, so neither is used afterwards and the function returns.
            m_docs.erase(it);
            if (m_pFrame && !m_bDestroying && Documents().isEmpty())
                m_pFrame->ShowMenu(128);
            return;
        }
}

bool CVuredaruzazApp::SaveActiveAs(const QString& path, int version)
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return false;
    // Set before the save, so that SaveAs already finds the chosen version. The value has to fit
    // into 16 bits.
    doc->m_nCurrentVersion = int16_t(version);
    const bool saved = doc->SaveAs(path);
    if (CICDocViews* views = ViewsOf(doc))
        views->RefreshAll();
    return saved;
}

void CVuredaruzazApp::RunActive(bool fromStart)
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A CUserException ends the run without a message, while any other CException is shown. Its
    // handler stands first so that the more general one cannot catch it.
    try {
        CICRunControl run(doc->m_interpreter);
        if (fromStart)
            run.RunToLine(-1);
        else
            run.RunAll();
    } catch (const CUserException&) {
    } catch (const CException& e) {
        // Qt keeps override cursors on a stack. The wait cursor is taken off for the message box
        // and put back afterwards, so that the restore after the try matches one override on
        // either path.
        QApplication::restoreOverrideCursor();
        ReportException(e, IDS_RUN_FAILED);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    if (CICDocViews* views = ViewsOf(doc))
        views->RefreshAll();
}

// ---------------------------------------------------------------- commands

bool CVuredaruzazApp::ExecuteCommand(int id)
{
    // The state is checked again here, as a shortcut or toolbar can send a command whose shown
    // state is out of date. Calls that go straight to OnCommand skip this test, the closing of the
    // cell editor and the error report.
    if (!CommandState(id).enabled)
        return false;
    // A cell being typed in gives its text to its row before a command acts;
    // the clipboard and the designation act on the typing itself.
    if (id != int(GridCmd::Copy) && id != int(GridCmd::Cut) && id != int(GridCmd::Paste) && id != ID_TEXT_DESIGNATION)
        GridKillInPlaceEdit();
    // Stays false if the command throws, because RunReported shows the error and the assignment is
    // never reached.
    bool handled = false;
    kv::RunReported([&] { handled = OnCommand(id); });
    // The command itself may have taken the main window down, so it is tested again before it is
    // used.
    if (m_pFrame && !m_bDestroying) {
        m_pFrame->UpdateCommandStates();
        // A dialog that closed leaves no active window where no window
        // manager gives one: the keys go to the main window again.
        if (QApplication::activeWindow() == nullptr && m_pFrame->isVisible())
            m_pFrame->activateWindow();
    }
    return handled;
}

// An entry of the Commands table with a handler has the last word: its result is returned even if
// it is false. RouteCommand gets the ids without a handler. CommandState makes the same choice
// between the entry and RoutedState.
bool CVuredaruzazApp::OnCommand(int id)
{
    const Commands::Entry* entry = Commands::Find(id);
    if (entry != nullptr && entry->handler != nullptr)
        return entry->handler(*this, id);
    return RouteCommand(id);
}

CICCommandState CVuredaruzazApp::CommandState(int id) const
{
    const Commands::Entry* entry = Commands::Find(id);
    if (entry != nullptr && entry->update != nullptr)
        return entry->update(*this, id);
    return RoutedState(id);
}

// Offers the id to one receiver after another and stops at the first that takes it, so the order
// sets the priority. From the document on, an active document is needed. Work that can throw runs
// inside Report, and AfterMasterStep then refreshes the views even after a failure.
bool CVuredaruzazApp::RouteCommand(int id)
{
    // The input line takes its clipboard commands first.
    if (m_pFrame && m_pFrame->OutputBar()->Input()->hasFocus() && m_pFrame->OutputBar()->OnInputCommand(id))
        return true;
    // Rows stored by an earlier copy are dropped before the receivers below act. Done later, it
    // would throw away what the new copy has just stored.
    if (id == CICOutputBar::ID_COPY || id == CICOutputBar::ID_CUT)
        ReleaseDataSetCopy();
    // "Добавить в текст обозначение" in a cell being typed: the grid's list
    // of designations for the cell, the typing going on; elsewhere its
    // master.
    if (id == ID_TEXT_DESIGNATION)
        if (auto* cell = qobject_cast<CInPlaceEdit*>(QApplication::focusWidget())) {
            cell->RequestSelectList();
            return true;
        }
    for (const CommandHandler& handler : m_handlers)
        if (handler(id))
            return true;
    if (OnWindowCommand(id))
        return true;
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return false;
    if (DocCommands::IsRunCommand(unsigned(id))) {
        // The keys held as the command came: Shift steps into a call, Alt
        // runs to the pause.
        const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
        // The keys were read beforehand, because the run can last longer than the user holds them.
        CICDocViews::Report([&] {
            DocCommands::RunCommand(*doc, unsigned(id), keys & Qt::ShiftModifier, keys & Qt::AltModifier);
        });
        AfterMasterStep();
        return true;
    }
    if (id == DocCommands::ID_REPEAT_OPERATOR) {
        CICDocViews::Report([&] { DocCommands::RepeatOperator(*doc); });
        AfterMasterStep();
        return true;
    }
    if (id == DocCommands::ID_CREATE_MODULE) {
        CICDocViews::Report([&] {
            DocCommands::CreateModule(*doc, [&](const QString& title) {
                // Without a callback, or when the user cancels, the path is empty and the document
                // is not saved.
                const QString chosen =
                    m_savePathAsk ? m_savePathAsk(QDir::fromNativeSeparators(m_params.m_strAlgorithmPath), title)
                                  : QString();
                if (!chosen.isEmpty())
                    doc->SaveAs(chosen);
            });
        });
        AfterMasterStep();
        return true;
    }
    if (id == DocCommands::ID_INDIVIDUAL_MODEL) {
        CICDocViews::Report([&] {
            if (DocCommands::IndividualModel(*doc, [&] {
                    bool showModel = false;
                    CAppModelBuildHost host(*doc, showModel, m_pFrame.get());
                    CICModelBuilder(doc->m_model, doc->m_formulas, host).CreateIndividualModel();
                }))
                OnCommand(ID_SHOW_MODEL);
        });
        return true;
    }
    if (id == DocCommands::ID_REFRESH_UNUSED) {
        // The formula window and the formulas with the draft follow the
        // new marks; not after a failed build.
        bool built = false;
        // Report catches the exception, so success has to be noted separately. The flag is the
        // last statement in the lambda and is reached only if the build returned normally.
        CICDocViews::Report([&] {
            DocCommands::RefreshUnusedFormulas(*doc, [&] { BuildModel(*doc, false); });
            built = true;
        });
        if (built) {
            OnCommand(ID_FORMULA_WINDOW);
            OnCommand(ID_RECALCULATE);
        }
        return true;
    }
    return ActiveViewCommand(id);
}

namespace {

// The commands the views handle themselves, by view: the sheet tabs with
// the draft, the grids (operator list, formulas), the model.
constexpr int kTabCommands[] = {32785, 32786, 32787, 32788, 32846, 32929, 32803, 32984, 33000, 33021,
                                57634, 40925, 57609, 57607, 57643, 57644};
// An id may stand in several lists, as 57634 does in those of the tabs, the grids and the model;
// each view is then asked by its own list. An id found in none of them is no view command for
// ActiveViewRule and is judged by the document and master rules.
constexpr int kGridCommands[] = {57643, 57644, 57634, 57635, 57637, 57642, 40925, 57636, 57641, 57607, 32803};
// The formula window's own: "Пояснение".
constexpr int kFormulaCommands[] = {33031};
constexpr int kModelCommands[] = {32785, 32786, 32787, 32788, 32846, 57607, 57609, 57634, 40925, 32855};

template <size_t N>
bool Holds(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

bool IsViewCommand(int id)
{
    return Holds(kTabCommands, id) || Holds(kGridCommands, id) || Holds(kModelCommands, id)
           || Holds(kFormulaCommands, id);
}

} // namespace

// Passes any id to the active view without looking at the lists above, and returns what the view
// says. They decide only whether a command is shown as enabled.
bool CVuredaruzazApp::ActiveViewCommand(int id)
{
    CChildFrame* frame = GetActiveFrame();
    QWidget* view = frame != nullptr ? frame->ActiveView() : nullptr;
    if (auto* tabs = qobject_cast<CICTabView*>(view))
        return tabs->OnCommand(unsigned(id));
    if (auto* grid = qobject_cast<CICGridView*>(view))
        return grid->OnCommand(unsigned(id));
    if (auto* model = qobject_cast<CICModelView*>(view))
        return model->OnCommand(unsigned(id));
    return false;
}

// Has three answers. NotTheViews tells the caller to ask elsewhere; Disabled also covers the case
// that no view, or one of the wrong kind, is active. The formula command 33031 is thus Disabled
// while the operator list is active, although both are grid views.
CVuredaruzazApp::ViewRule CVuredaruzazApp::ActiveViewRule(int id) const
{
    if (!IsViewCommand(id))
        return ViewRule::NotTheViews;
    CChildFrame* frame = GetActiveFrame();
    QWidget* view = frame != nullptr ? frame->ActiveView() : nullptr;
    bool enabled = false;
    if (auto* tabs = qobject_cast<CICTabView*>(view))
        // The draft view's rules hold also before it shows a sheet: with
        // nothing drawn there is nothing to zoom or print, and undo follows
        // the algorithm.
        enabled = Holds(kTabCommands, id) && tabs->IsCommandEnabled(unsigned(id))
                  && tabs->GetChild()->IsCommandEnabled(unsigned(id));
    else if (auto* grid = qobject_cast<CICGridView*>(view))
        enabled = (Holds(kGridCommands, id) || (Holds(kFormulaCommands, id) && qobject_cast<CICFormulaView*>(view)))
                  && grid->IsCommandEnabled(unsigned(id));
    else if (auto* model = qobject_cast<CICModelView*>(view))
        enabled = Holds(kModelCommands, id) && model->IsCommandEnabled(unsigned(id));
    return enabled ? ViewRule::Enabled : ViewRule::Disabled;
}

// Mirrors RouteCommand: the input line first, then the window and document commands. The first
// member of the result says whether the command is enabled, the second whether it carries a check
// mark.
CICCommandState CVuredaruzazApp::RoutedState(int id) const
{
    if (m_pFrame && m_pFrame->OutputBar()->Input()->hasFocus()) {
        bool handled = false;
        const bool enabled = m_pFrame->OutputBar()->IsInputCommandEnabled(id, &handled);
        if (handled)
            return {enabled, false};
    }
    CVuredaruzazDoc* doc = GetActiveDoc();
    const auto barState = [&](QWidget* bar) { return CICCommandState{true, bar != nullptr && bar->isVisible()}; };
    switch (id) {
    case ID_VIEW_TOOLBAR:
        return barState(m_pFrame ? m_pFrame->ToolBar(CMainFrame::IDR_MAINFRAME) : nullptr);
    case ID_VIEW_MASTERS:
        return barState(m_pFrame ? m_pFrame->ToolBar(CMainFrame::IDR_MASTERS) : nullptr);
    case ID_VIEW_MASTERS_3D:
        return barState(m_pFrame ? m_pFrame->ToolBar(CMainFrame::IDR_MASTERS_3D) : nullptr);
    case ID_VIEW_STATUS_BAR:
        return barState(m_pFrame ? m_pFrame->statusBar() : nullptr);
    case ID_VIEW_OUTPUT: {
        // The input line stays while a master runs.
        const bool master = doc != nullptr && doc->m_interpreter.GetActiveMaster() != nullptr;
        // While a master runs the command is disabled and unchecked. OnWindowCommand asks the same
        // question before it hides the bar, since it can be reached by other ways.
        return {!master, !master && m_pFrame && m_pFrame->OutputBar()->isVisible()};
    }
    case CMainFrame::ID_IDENTIFY_MODE:
        return {true, m_pFrame && m_pFrame->IdentifyMode()};
    case CMainFrame::ID_INSERT_MODE:
        return {true, m_pFrame && m_pFrame->InsertMode()};
    case AppCommands::ID_HIDE_UNUSED:
        return {true, m_params.m_bHideUnusedFormulas != 0};
    case AppCommands::ID_DATA_BACKUP:
        return {AppCommands::IsDataBackupEnabled(m_params), false};
    default:
        break;
    }
    // The commands of the menu with documents act on a document; those of
    // the menu without documents (and the program's own) do not need one.
    if (doc == nullptr) {
        // Without a document a command is off if its table entry is not meant for that menu or if
        // it belongs to a view. An id with no entry that is no view command stays on.
        const Commands::Entry* entry = Commands::Find(id);
        const bool needsDocument = entry != nullptr && (entry->where & Commands::NoDocMenu) == 0;
        if (needsDocument || ActiveViewRule(id) != ViewRule::NotTheViews)
            return {false, false};
        return {true, false};
    }
    switch (id) {
    case ID_SHOW_MODEL:
    case ID_CREATE_MODEL:
    case ID_OPERATOR_WINDOW:
    case ID_DRAFT_WINDOW:
    case ID_WINDOW_NEW:
    case ID_FORMULA_WINDOW:
    case ID_SIZE_SIGN_WINDOW:
    case ID_ALL_FORMULAS_WINDOW:
        return {true, false};
    case ID_FILE_SAVE:
        // The flag is brought up to date as part of the question, so Save becomes available for
        // changes that had not marked the document.
        return {doc->UpdateModifiedFlag(), false};
    default:
        break;
    }
    // The active view's own commands follow the view's rules.
    if (const ViewRule rule = ActiveViewRule(id); rule != ViewRule::NotTheViews)
        return {rule == ViewRule::Enabled, false};
    bool handled = false;
    const bool enabled = DocCommands::IsCommandEnabled(doc, unsigned(id), &handled);
    if (handled)
        return {enabled, false};
    // Whatever nobody above has claimed is taken for a master command.
    return {CICShellMasterHost::IsMasterCommandEnabled(doc, id), false};
}

// Returns true for each id it recognises, also when the command could not be carried out for lack
// of a document; the failure has then been reported and the id must not travel on. The remaining
// ids return false.
bool CVuredaruzazApp::OnWindowCommand(int id)
{
    if (!m_pFrame)
        return false;
    CVuredaruzazDoc* doc = GetActiveDoc();
    const auto failed = &DocCommands::ReportCommandFailed;
    switch (id) {
    case ID_OPERATOR_WINDOW:
    case ID_DRAFT_WINDOW:
        if (doc == nullptr) {
            failed();
            return true;
        }
        if (id == ID_DRAFT_WINDOW)
            ShowDraftWindow(doc);
        else
            ShowFrame(doc, m_params.GetSingleWindowInEffect() ? CChildFrame::Split : CChildFrame::OperatorList);
        return true;
    case ID_CREATE_MODEL:
        if (doc == nullptr) {
            failed();
            return true;
        }
        BuildModel(*doc, false);
        return true;
    case ID_FORMULA_WINDOW:
    case ID_SIZE_SIGN_WINDOW:
    case ID_ALL_FORMULAS_WINDOW:
        if (doc == nullptr) {
            failed();
            return true;
        }
        ShowFormulaWindow(*doc, id);
        return true;
    case ID_SHOW_MODEL: {
        if (doc == nullptr) {
            failed();
            return true;
        }
        // No size trio means that there is no model to show yet, so the command turns into a
        // build.
        if (doc->m_model.GetTrioCount() == 0) {
            OnCommand(ID_BUILD_MODEL);
            return true;
        }
        // A model older than the algorithm is offered to be built again.
        doc->CheckModelUpToDate();
        // Answering No goes on and shows the model as it is, outdated or not.
        if (doc->m_model.m_bOutdated
            && kv::MessageBoxId(IDS_MODEL_OUTDATED, kv::MsgYesNo | kv::MsgIconQuestion) == kv::AnsYes) {
            OnCommand(ID_BUILD_MODEL);
            return true;
        }
        if (!doc->m_model.HasPieces()) {
            kv::MessageBox(kv::LoadStr(IDS_NO_PIECES), kv::MsgOk);
            return true;
        }
        // Has to be asked before ShowFrame, which may create the window. Only a new window is
        // fitted and replaces the formulas; one that was open keeps its zoom.
        const bool existed = FrameOfKind(doc, CChildFrame::Model) != nullptr;
        CChildFrame* frame = ShowFrame(doc, CChildFrame::Model);
        if (!existed && frame != nullptr && frame->ModelView() != nullptr) {
            frame->ModelView()->Fit(true);
            // The model takes the formulas' place.
            if (CICDocViews* views = ViewsOf(doc))
                views->CloseViewFrames(QStringLiteral("CICFormulaView"));
        }
        return true;
    }
    case ID_WINDOW_NEW: {
        CChildFrame* active = GetActiveFrame();
        if (active == nullptr) {
            failed();
            return true;
        }
        // Shares the views object of the active frame, so both windows belong to the same
        // document, and CanCloseFrame asks about saving only when the last of them closes.
        auto* frame = new CChildFrame(active->Views(), active->GetKind());
        m_pFrame->MdiArea()->addSubWindow(frame);
        // Where the window it copies is, one title lower and inside the
        // area (a new window would otherwise open at its smallest size).
        if (!active->isMinimized() && !active->isMaximized()) {
            const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
            const QRect area = m_pFrame->MdiArea()->viewport()->rect();
            // In an area of 1000 by 800, a window of 600 by 800 at the corner moved by 30 would
            // reach down to 830; the intersection cuts its height to 770.
            frame->setGeometry(active->geometry().translated(step, step).intersected(area));
        }
        frame->show();
        m_pFrame->MdiArea()->setActiveSubWindow(frame);
        return true;
    }
    case ID_WINDOW_CASCADE:
        CascadeSubWindows(*m_pFrame->MdiArea());
        return true;
    case ID_WINDOW_TILE:
        m_pFrame->MdiArea()->tileSubWindows();
        return true;
    case ID_WINDOW_ARRANGE:
        ArrangeWindows();
        return true;
    case ID_VIEW_TOOLBAR:
        m_pFrame->ToolBar(CMainFrame::IDR_MAINFRAME)->setVisible(!m_pFrame->ToolBar(CMainFrame::IDR_MAINFRAME)->isVisible());
        return true;
    case ID_VIEW_MASTERS:
        m_pFrame->ToolBar(CMainFrame::IDR_MASTERS)->setVisible(!m_pFrame->ToolBar(CMainFrame::IDR_MASTERS)->isVisible());
        return true;
    case ID_VIEW_MASTERS_3D:
        m_pFrame->ToolBar(CMainFrame::IDR_MASTERS_3D)
            ->setVisible(!m_pFrame->ToolBar(CMainFrame::IDR_MASTERS_3D)->isVisible());
        return true;
    case ID_VIEW_STATUS_BAR:
        m_pFrame->statusBar()->setVisible(!m_pFrame->statusBar()->isVisible());
        return true;
    case ID_VIEW_OUTPUT:
        // The input line stays while a master runs.
        if (IsCommandEnabled(ID_VIEW_OUTPUT))
            m_pFrame->OutputBar()->setVisible(!m_pFrame->OutputBar()->isVisible());
        return true;
    case ID_STANDARD_LAYOUT:
        m_pFrame->RestoreStandardLayout();
        return true;
    default:
        return false;
    }
}

// All three ids work on the same data set and differ only in its filter. A formula window that is
// already open therefore changes its contents, and no second one is opened.
void CVuredaruzazApp::ShowFormulaWindow(CVuredaruzazDoc& doc, int id)
{
    CICFormulas& formulas = doc.m_formulas;
    formulas.SetFilterPreset(id == ID_FORMULA_WINDOW     ? CICFormulas::showFormulas
                             : id == ID_SIZE_SIGN_WINDOW ? CICFormulas::showSizeSigns
                                                         : CICFormulas::showBoth);
    // In one window the formulas and the size signs are edited in a modal
    // table, then computed again.
    if (id != ID_ALL_FORMULAS_WINDOW && m_params.GetSingleWindowInEffect()) {
        CICDlgGrid table(m_pFrame.get());
        table.SetCaption(IDS_FORMULAS);
        table.SetDataSet(&formulas);
        table.m_nDialogWidth = 1200;
        table.m_bMultiLine = true;
        table.m_bFitScreenHeight = true;
        table.m_bShowCancel = false;
        // On the document's current formula row, as the window would be.
        table.m_nOpenRecord = formulas.m_nViewRow;
        table.exec();
        // The modal table may have changed any formula, so the results are computed again however
        // it was closed.
        OnCommand(ID_RECALCULATE);
        return;
    }
    // Asked before ShowFrame can create the window. Only a newly opened formula window closes the
    // model windows; ID_SHOW_MODEL does the reverse.
    const bool existed = FrameOfKind(&doc, CChildFrame::Formulas) != nullptr;
    CChildFrame* frame = ShowFrame(&doc, CChildFrame::Formulas);
    if (frame != nullptr && frame->FormulaView() != nullptr && frame->FormulaView()->GetGrid() != nullptr) {
        // A window that was open already still has the row information from the former filter, so
        // this comes before the remembered row is looked up.
        frame->FormulaView()->GetGrid()->UpdateDataSetInfo();
        frame->FormulaView()->ShowRememberedRow();
    }
    if (frame != nullptr)
        frame->UpdateTitle();
    // The formulas take the model's place.
    if (id == ID_FORMULA_WINDOW && !existed)
        if (CICDocViews* views = ViewsOf(&doc))
            views->CloseViewFrames(QStringLiteral("CICModelView"));
}

// ---------------------------------------------------------------- masters

bool CVuredaruzazApp::CanMakeMaster(const QString& className) const
{
    return m_pFactory && m_pFactory->Has(className);
}

void CVuredaruzazApp::StartOperatorMaster(int operatorId)
{
    CVuredaruzazDoc* doc = GetActiveDoc();
    if (doc == nullptr)
        return;
    CICDocViews::Report([&] { doc->m_interpreter.StartOperatorMaster(operatorId); });
    AfterMasterStep();
}

// Takes the document that is active now, as the step may have changed it. Without one ViewsOf
// returns null and nothing is refreshed.
void CVuredaruzazApp::AfterMasterStep()
{
    if (CICDocViews* views = ViewsOf(GetActiveDoc()))
        views->RefreshAll();
}

// ---------------------------------------------------------------- output services

void CVuredaruzazApp::AddLine(const QString& text)
{
    if (m_pFrame)
        m_pFrame->OutputBar()->AddLine(text);
    // A line written empties the prompt, also where it stood on the draft.
    ClearDraftHints();
}

// Goes through all documents and not just the active one, since a prompt may have been left on the
// draft of another. Drafts without a hint are not touched.
void CVuredaruzazApp::ClearDraftHints()
{
    for (const auto& entry : m_docs)
        if (!entry->closing)
            for (CICTabView* tabs : entry->views->TabViews())
                if (!tabs->GetChild()->GetHint().isEmpty())
                    tabs->GetChild()->ShowHint(QString());
}

// The prompt is set in the output window even while that is hidden, so GetInputPrompt can still
// return it. Only then does it also appear on the drafts, where it is cleared once the output
// window is shown again or a line is written. It is passed to Speak in both cases.
void CVuredaruzazApp::ShowPrompt(const QString& text)
{
    if (!m_pFrame)
        return;
    m_pFrame->OutputBar()->SetPrompt(text);
    if (!m_pFrame->OutputBar()->isVisible())
        if (CICDocViews* views = ViewsOf(GetActiveDoc()))
            views->ShowPromptOnDraftViews(text);
    Speak(text);
}

QString CVuredaruzazApp::GetInputPrompt() const
{
    return m_pFrame ? m_pFrame->OutputBar()->GetPrompt() : QString();
}

QString CVuredaruzazApp::GetInputText() const
{
    return m_pFrame ? m_pFrame->OutputBar()->GetTypedText() : QString();
}

void CVuredaruzazApp::AppendToInputLine(const QString& text)
{
    if (!m_pFrame)
        return;
    m_pFrame->OutputBar()->AppendToInput(text);
    FocusInputLine();
}

void CVuredaruzazApp::FocusInputLine()
{
    if (!m_pFrame)
        return;
    QWidget* input = m_pFrame->OutputBar()->Input();
    if (m_pFrame->OutputBar()->isVisible()) {
        input->setFocus();
        return;
    }
    // A hidden line cannot keep the keyboard: the window system hands it to
    // the next box of the window when the window comes back to the front.
    // The draft that shows the prompt takes the keys and passes the answer,
    // Enter and Backspace on to the line.
    CICDraftView* draft = nullptr;
    // The draft in the active frame is preferred. If that frame has no tabs, as with a separate
    // operator list, the first tab view of the document gets the keys, even if it is in another
    // window. With no draft at all the hidden line is the last resort.
    if (CChildFrame* frame = GetActiveFrame(); frame != nullptr && frame->TabView() != nullptr)
        draft = frame->TabView()->GetChild();
    else if (CICDocViews* views = ViewsOf(GetActiveDoc()); views != nullptr && !views->TabViews().isEmpty())
        draft = views->TabViews().first()->GetChild();
    if (draft != nullptr)
        draft->setFocus();
    else
        input->setFocus();
}

void CVuredaruzazApp::SetInputLineReadOnly(int readOnly)
{
    if (m_pFrame)
        m_pFrame->OutputBar()->SetInputReadOnly(readOnly != 0);
}

int CVuredaruzazApp::MergeStringList(const QStringList& strings)
{
    return m_params.m_defaultValues.AddPieceNames(strings);
}

CObject* CVuredaruzazApp::GetActiveDocument() const
{
    return GetActiveDoc();
}

// ---------------------------------------------------------------- internal clipboard

CICDataSet* CVuredaruzazApp::StoreDataSetCopy(const CICDataSet& set, int first, int last)
{
    return CICRowClipboard::Store(const_cast<CICDataSet*>(&set), first, last);
}

// RouteCommand calls this ahead of each copy or cut that the input line has not taken, so at most
// the rows of the latest copy remain stored.
void CVuredaruzazApp::ReleaseDataSetCopy()
{
    CICRowClipboard::Release();
}
