/*
 * Runs the editor of size-sign sets: it starts the program, owns the document, the main window and
 * the settings, and carries out the menu commands. InitInstance reads the settings, builds the
 * hidden window, asks for a set, logs the user in and opens the set before it shows the window.
 * From then on the window calls back through its Host: OnCommand sends a command id to the
 * document, the view or a dialog, and IsCommandEnabled answers for the same ids. SaveModified is
 * asked before the set is replaced. In help mode a command shows its help topic instead of acting.
 */
#include "ladderon/ui/ladderonapp.h"

#include "geometry/exception.h"
#include "geometry/processfunctions.h"
#include "ladderon/dossizesign.h"
#include "ladderon/ladderoncommands.h"
#include "ladderon/ui/dialogparts.h"
#include "ladderon/ui/dlgaverage.h"
#include "ladderon/ui/dlgchoise.h"
#include "ladderon/ui/dlgchoisegradation.h"
#include "ladderon/ui/dlgdosimport.h"
#include "ladderon/ui/dlgparmval.h"
#include "ladderon/ui/dlgpars.h"
#include "ladderon/ui/ladderonhelp.h"
#include "ladderon/ui/ladderonview.h"
#include "ladderon/ui/mainframe.h"
#include "model/standardset.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/placement.h"
#include "settings/ui/dlggrid.h"
#include "tabulon/dataset.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ladderon;

namespace {

CLadderonApp* g_app = nullptr;

constexpr unsigned IDS_ASK_TRANSLITERATE = 113;
const char16_t kSetFilter[] = u"Типовые фигуры САПР Кровета (*.grd)";

// "About Ladderon": its text and an OK button.
class CAboutDlg : public QDialog
{
public:
    explicit CAboutDlg(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("100"));
        setWindowTitle(QStringLiteral("About Ladderon"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Ladderon Version 5,5,0,0"), this));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
        AddHelpKey(this, CLadderonApp::kAboutHelp);
    }
};

bool IsFrameCommand(int id)
{
    return id == ID_NEXT_PANE || id == ID_PREV_PANE;
}

} // namespace

CLadderonApp::CLadderonApp()
    : m_doc(this), m_recent(QStringLiteral("Recent File List"), QStringLiteral("File%d"), kRecentFiles)
{
    g_app = this;
    loginAsk = kv::DefaultLoginAsk();
}

CLadderonApp::~CLadderonApp()
{
    // Help mode has changed the application's cursor and installed this object as an event filter,
    // and the help handler holds this pointer; all three must be undone before the object goes.
    LeaveHelpMode();
    SetHelpHandler(nullptr);
    // The view goes before the document it shows.
    m_pFrame.reset();
    if (g_app == this)
        g_app = nullptr;
}

CLadderonApp* CLadderonApp::Instance()
{
    return g_app;
}

// ---------------------------------------------------------------- start-up

void CLadderonApp::CreateFrame()
{
    // The frame is the Qt parent of the view, so m_pView is a plain pointer that must not be used
    // after m_pFrame is reset. The callbacks below hold this, which is why the frame may not
    // outlive the application object.
    m_pFrame = std::make_unique<CMainFrame>();
    m_pView = new CLadderonView(m_doc, m_pFrame.get());
    m_pFrame->SetView(m_pView);
    CMainFrame::Host host;
    host.onCommand = [this](int id) { OnCommand(id); };
    host.isEnabled = [this](int id) { return IsCommandEnabled(id); };
    host.canClose = [this] { return SaveModified(); };
    host.recentFiles = [this] { return RecentFiles(); };
    // OnCommand wraps its own work in RunReported, but a file opened through this callback does
    // not pass through it and needs the wrapper here.
    host.openFile = [this](const QString& path) { kv::RunReported([&] { OpenDocumentFile(path); }); };
    m_pFrame->SetHost(std::move(host));
}

void CLadderonApp::InstallStandardSet()
{
    const QString section = QStringLiteral("Settings");
    const QString key = QStringLiteral("StandardSetInstalled");
    if (kv::GetProfileInt(section, key, 0) != 0)
        return;
    // The mark is set before the installing, so the set is installed at one start and not again,
    // even when the user has deleted its files since.
    kv::WriteProfileInt(section, key, 1);
    kv::InstallStandardSet(m_settings.LocalSizeSignFolder(), QString());
}

int CLadderonApp::InitInstance(const QStringList& args)
{
    if (FillsFirstStartFolders(m_params))
        CICParams::EnsureFirstStartFolders();
    m_recent.ReadList();
    m_params.LoadFromRegistry();
    // The settings build on the registry values just read, and the steps below take their folders
    // from the settings, so this order must hold.
    if (!m_settings.Read(m_params))
        return END_QUIETLY;
    LoadUsersFile();
    InstallStandardSet();
    SetHelpHandler([this](unsigned topic) { ShowTopic(topic); });
    CreateFrame();

    // The start chooser: a set of the size-sign folder, or a new one.
    CDlgChoiseFile chooser;
    chooser.m_strFolder = m_settings.LocalSizeSignFolder();
    if (chooser.exec() != QDialog::Accepted)
        return END_QUIETLY;
    // An empty path is no error: LoginAndOpen then falls back to the command line's first file
    // and, without one, to OnFileNew.
    const QString chosen = chooser.m_strPath;
    CICCommandLineInfo info;
    info.Parse(args);
    // The window is still hidden here, so a cancelled login or a failed open ends the start
    // without it having appeared.
    if (!LoginAndOpen(info, chosen))
        return END_QUIETLY;
    m_pFrame->OnInitialUpdate();
    m_pFrame->show();
    m_pFrame->UpdateCommands();
    return 0;
}

bool CLadderonApp::LoginAndOpen(const CICCommandLineInfo& info, const QString& chosenPath)
{
    if (!m_pFrame)
        CreateFrame();
    // OK with an empty password that opens no account ends the start, as
    // Cancel does.
    kv::LoginRight rules;
    rules.emptyPasswordEnds = true;
    m_strUser = kv::LogIn(m_params, info, loginAsk, QStringLiteral("ladderon"), rules);
    if (m_strUser.isEmpty())
        return false;
    // A set chosen at start wins over the command line's file.
    const QString path = !chosenPath.isEmpty() ? chosenPath : info.files.value(0);
    bool opened = false;
    kv::RunReported([&] { opened = path.isEmpty() ? OnFileNew() : OpenDocumentFile(path); });
    return opened;
}

void CLadderonApp::LoadUsersFile()
{
    LoadLadderonUsers(m_params);
}

// ---------------------------------------------------------------- files

bool CLadderonApp::PromptSetFileName(QString& name, unsigned titleId, bool open)
{
    // name is proposal and result in one; it is overwritten after a file has been chosen, so a
    // cancelled dialog leaves the caller's value. The folder is put before a bare name without a
    // separator and so has to end with a slash.
    QString start = name;
    // A bare name is proposed in the size-sign folder.
    if (!start.isEmpty() && !start.contains(QLatin1Char('/')))
        start = m_settings.LocalSizeSignFolder() + start;
    QFileDialog dialog(m_pFrame.get(), kv::LoadStr(titleId), m_settings.LocalSizeSignFolder(),
                       QString::fromUtf16(kSetFilter));
    // Qt's own dialog speaks the program's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without an extension gets this one: coat becomes coat.grd.
    dialog.setDefaultSuffix(QStringLiteral("grd"));
    if (!start.isEmpty())
        dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().front();
    if (chosen.isEmpty())
        return false;
    name = chosen;
    return true;
}

bool CLadderonApp::PromptSaveFileName(QString& name, unsigned titleId)
{
    return PromptSetFileName(name, titleId, false);
}

void CLadderonApp::AddToRecentFileList(const QString& path)
{
    m_recent.Add(path);
    m_recent.WriteList();
}

QStringList CLadderonApp::RecentFiles() const
{
    // Empty entries are left out, so a position here can differ from the one in m_recent: of "a",
    // empty, "b" the result has b at 1. The recent-file commands count by this list, in
    // IsCommandEnabled and in OnCommand alike.
    QStringList files;
    for (int i = 0; i < m_recent.GetSize(); ++i)
        if (!m_recent[i].isEmpty())
            files.append(m_recent[i]);
    return files;
}

bool CLadderonApp::SaveModified()
{
    // True tells the caller to go on: the set is unchanged, was saved, or its changes are given
    // up. Cancel and a DoSave that returns false stop the caller, which must then leave the set
    // alone.
    if (!m_doc.IsModified())
        return true;
    // A set that was not saved yet has no path, so the question names it by its title.
    const QString name = m_doc.GetPathName().isEmpty() ? m_doc.GetTitle() : m_doc.GetPathName();
    const int answer = kv::MessageBox(kv::FormatStr(IDS_ASK_SAVE, name), kv::MsgYesNoCancel | kv::MsgIconQuestion);
    if (answer == kv::AnsCancel)
        return false;
    if (answer == kv::AnsYes)
        return m_doc.DoSave(m_doc.GetPathName(), true);
    return true;
}

bool CLadderonApp::OnFileNew()
{
    if (!SaveModified())
        return false;
    m_doc.OnNewDocument();
    UpdateTitle();
    // The new set's properties: the answer does not matter.
    CDlgParmVal dialog(m_doc, m_pFrame.get());
    RunDialog(dialog);
    m_doc.UpdateAllViews();
    // The new set stands even if its properties were cancelled, so this counts as a success for
    // LoginAndOpen too.
    return true;
}

bool CLadderonApp::OpenDocumentFile(const QString& path)
{
    if (!SaveModified())
        return false;
    const bool opened = m_doc.OnOpenDocument(path);
    // The title is refreshed after a failed open as well; the false returned covers both that and
    // a Cancel in SaveModified.
    UpdateTitle();
    return opened;
}

void CLadderonApp::UpdateTitle()
{
    if (m_pFrame)
        m_pFrame->SetDocumentTitle(m_doc.GetTitle());
}

int CLadderonApp::RunDialog(QDialog& dialog)
{
    // At the start the main window is not shown yet (a new set's
    // properties): the dialog stands in the screen's middle, not in the
    // hidden window's corner.
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (owner != nullptr && !owner->isVisible()) {
        dialog.adjustSize();
        kv::CentreIn(dialog, kv::PlacementArea(nullptr, *owner));
    }
    return dialog.exec();
}

// ---------------------------------------------------------------- commands

QList<int> CLadderonApp::CommandIds() const
{
    // Table entries with id 0 stand for no command. The recent-file ids are added as a whole
    // range, however many files the list holds at the moment.
    QList<int> ids;
    for (const CommandEntry& entry : Commands())
        if (entry.id != 0)
            ids.append(entry.id);
    for (int i = 0; i < kRecentFiles; ++i)
        ids.append(ID_FILE_MRU_FILE1 + i);
    return ids;
}

bool CLadderonApp::IsCommandEnabled(int id)
{
    switch (id) {
    case ID_TABLE_NEXT:
    case ID_TABLE_LAST:
        return m_doc.CanNextTable();
    case ID_TABLE_PREV:
    case ID_TABLE_FIRST:
        return m_doc.CanPrevTable();
    case ID_TABLE_DELETE:
        return m_doc.CanDeleteTable();
    case ID_TABLE_AVERAGE:
        return m_doc.CanAverage();
    case ID_ROW_DOWN:
        return m_doc.CanMoveRowDown();
    case ID_ROW_UP:
        return m_doc.CanMoveRowUp();
    case ID_COPY_ALL:
        return m_doc.CanCopyAll();
    // Offered but never enabled: no undo, and the two service commands
    // stay as the set editor has always shown them.
    case ID_EDIT_UNDO:
    case ID_TRANSLITERATE:
    case ID_MULTIPLY:
        return false;
    default:
        break;
    }
    // With two recent files the first two ids of the range are enabled and the rest are not.
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFiles)
        return id - ID_FILE_MRU_FILE1 < RecentFiles().size();
    // The panes of a split window: the form has none.
    if (IsFrameCommand(id))
        return false;
    return FindCommand(id) != nullptr;
}

void CLadderonApp::OnCommand(int id)
{
    // In help mode the command is looked up instead of run, under the topic HELP_COMMAND_BASE plus
    // its id. The help-mode command itself passes through, and EnterHelpMode then returns at once
    // because the mode is already on.
    if (m_bHelpMode && id != ID_CONTEXT_HELP) {
        LeaveHelpMode();
        WinHelpInternal(HELP_COMMAND_BASE + unsigned(id));
        return;
    }
    kv::RunReported([&] {
        switch (id) {
        case ID_FILE_NEW: OnFileNew(); break;
        case ID_FILE_OPEN: OnFileOpen(); break;
        case ID_FILE_SAVE: m_doc.DoSave(m_doc.GetPathName(), true); break;
        case ID_FILE_SAVE_AS: m_doc.DoSave(QString(), true); break;
        case ID_FILE_PRINT:
        case ID_FILE_PRINT_PREVIEW:
        case ID_FILE_PRINT_SETUP: OnPrint(id); break;
        case ID_APP_EXIT: m_pFrame->close(); break;
        case ID_EDIT_COPY:
        case ID_EDIT_CUT:
        case ID_EDIT_PASTE: CLadderonView::EditCommand(id); break;
        case ID_COPY_ALL: m_doc.CopyAllToClipboard(); break;
        case ID_VIEW_TOOLBAR: {
            // Both toolbars take the opposite of the main one's state, so they end up alike even
            // if they differed before.
            const bool show = !m_pFrame->ToolBar(CMainFrame::IDR_MAINFRAME)->isVisible();
            m_pFrame->ToolBar(CMainFrame::IDR_MAINFRAME)->setVisible(show);
            m_pFrame->ToolBar(CMainFrame::IDR_TABLES)->setVisible(show);
            break;
        }
        case ID_VIEW_STATUS_BAR: m_pFrame->statusBar()->setVisible(!m_pFrame->statusBar()->isVisible()); break;
        case ID_SET_PROPERTIES: OnSetProperties(); break;
        case ID_ALLOWED_COMBINATIONS: OnAllowedCombinations(); break;
        case ID_IMPORT_DOS: OnImportDos(); break;
        case ID_TABLE_ALL: OnAllTables(); break;
        case ID_TABLE_NEXT: m_doc.NextTable(); break;
        case ID_TABLE_PREV: m_doc.PrevTable(); break;
        case ID_TABLE_FIRST: m_doc.FirstTable(); break;
        case ID_TABLE_LAST: m_doc.LastTable(); break;
        case ID_TABLE_ADD: m_doc.AddTable(); break;
        case ID_TABLE_INSERT: m_doc.InsertTable(); break;
        case ID_TABLE_DELETE: m_doc.DeleteTable(); break;
        case ID_TABLE_RELOAD: m_doc.ReloadTable(); break;
        case ID_TABLE_MAKE_FROM: OnMakeFrom(); break;
        case ID_TABLE_AVERAGE: OnAverage(); break;
        case ID_ROW_INSERT: m_doc.InsertRow(); break;
        case ID_ROW_APPEND: m_doc.AppendRow(); break;
        case ID_ROW_DELETE: m_doc.DeleteRow(); break;
        case ID_ROW_DOWN: m_doc.MoveRowDown(); break;
        case ID_ROW_UP: m_doc.MoveRowUp(); break;
        case ID_ROW_NORMALIZE: m_pView->NormalizeRows(); break;
        case ID_TRANSLITERATE: OnTransliterate(); break;
        case ID_MULTIPLY: m_doc.ScaleBy100(); break;
        case ID_SHOW_GRADING: OnShowGrading(); break;
        case ID_PICTURE: OnPicture(); break;
        case ID_HELP_FINDER: WinHelpInternal(kMainFrameHelp); break;
        case ID_HELP: WinHelpInternal(CLadderonView::kHelpContext); break;
        case ID_CONTEXT_HELP: EnterHelpMode(); break;
        case ID_APP_ABOUT: OnAppAbout(); break;
        default:
            if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFiles) {
                // value gives an empty string for a position past the end, so an id without a file
                // does nothing.
                const QString path = RecentFiles().value(id - ID_FILE_MRU_FILE1);
                if (!path.isEmpty())
                    OpenDocumentFile(path);
            }
            break;
        }
    });
    // Opening, importing or saving under another name can change the document's title, so it is
    // refreshed after whatever command ran.
    UpdateTitle();
}

int CLadderonApp::ChooseTable()
{
    CDlgChoiseTable dialog(m_pFrame.get());
    dialog.m_pLadderon = &m_doc.GetSet();
    dialog.m_nTable = m_doc.GetSet().GetCurrentTableIndex();
    // 0 is a valid table, so a cancelled choice is told by -1 and callers test for 0 or more.
    return RunDialog(dialog) == QDialog::Accepted ? dialog.m_nTable : -1;
}

void CLadderonApp::OnSetProperties()
{
    m_doc.KeepRowOver([this] {
        CDlgParmVal dialog(m_doc, m_pFrame.get());
        if (RunDialog(dialog) == QDialog::Accepted)
            m_doc.UpdateAllViews();
    });
}

void CLadderonApp::OnAllowedCombinations()
{
    m_doc.KeepRowOver([this] {
        CDlgPars dialog(m_doc, m_pFrame.get());
        if (RunDialog(dialog) != QDialog::Accepted)
            return;
        // The view's range choices and table name, which only a commit
        // stores, would be lost to the refill.
        m_doc.CommitEdits();
        m_doc.UpdateAllViews();
    });
}

void CLadderonApp::OnImportDos()
{
    // The dialog comes before the question about saving, so a cancelled import does not ask it.
    CDlgDosImport dialog(m_pFrame.get());
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    // The import replaces the whole set: a changed one is offered for
    // saving first.
    if (!SaveModified())
        return;
    // The records come from the shared list that the dialog's LoadFile filled, while the set name
    // and the factor come from the dialog itself.
    m_doc.ImportDosSet(DosSizeSignRecords().m_arRecords, dialog.m_strName, dialog.m_dFactor);
}

void CLadderonApp::OnAllTables()
{
    m_doc.CheckManyTables();
    const int chosen = ChooseTable();
    if (chosen >= 0)
        m_doc.ChooseTable(chosen);
}

void CLadderonApp::OnMakeFrom()
{
    m_doc.CommitEdits();
    const int source = ChooseTable();
    if (source >= 0)
        m_doc.MakeFromTable(source);
}

void CLadderonApp::OnAverage()
{
    m_doc.KeepRowOver([this] {
        // The dialog works on the set directly and would miss edits that are not stored in it yet.
        m_doc.CommitEdits();
        CICDlgAverage dialog(m_doc.GetSet(), m_pFrame.get());
        if (RunDialog(dialog) == QDialog::Accepted)
            m_doc.Average(dialog.Result());
    });
}

void CLadderonApp::OnShowGrading()
{
    m_doc.KeepRowOver([this] { ShowGrading(); });
}

void CLadderonApp::ShowGrading()
{
    m_doc.CommitEdits();
    CICDlgChoiseGradation choice(m_doc.GetSet(), m_pFrame.get());
    if (RunDialog(choice) != QDialog::Accepted)
        return;
    // choice owns the trios that Trios returns as plain pointers, so it must stay alive during
    // this call.
    std::unique_ptr<CICDataSet> table = m_doc.BuildGradingPreview(choice.Trios(), choice.Flags());
    {
        // The preview works on a plain pointer to table, and this block ends it while table still
        // exists and before the views are refreshed.
        CDlgGrid preview(m_pFrame.get());
        preview.setWindowTitle(QStringLiteral("Показать размножение"));
        preview.SetDataSet(table.get());
        preview.SetGridWidth(900);
        preview.Grid()->SetEditable(false);
        // Enter goes to the focused cell, never to a default button.
        for (QPushButton* button : preview.findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        // Grown to show every row, up to 96% of the screen's height.
        int height = 600;
        // With 20 records the height is 120 + 24 * 21 = 624. With 40 it would be 1104, which a
        // screen with 1040 usable pixels cuts to 998.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            height = std::min(120 + 24 * (table->GetNumRecords() + 1), screen->availableGeometry().height() * 96 / 100);
        preview.resize(960, height);
        // The columns take their fields' widths once the grid has its size.
        QTimer::singleShot(0, &preview, [&preview, &table] { preview.Grid()->SetDataSet(table.get()); });
        RunDialog(preview);
    }
    m_doc.UpdateAllViews();
}

void CLadderonApp::OnPicture()
{
    const QString picture = m_doc.PreparePicture(m_settings.picturePath);
    if (picture.isEmpty())
        return;
    // Without a picture editor of its own the suite opens the picture in
    // the desktop's program for it.
    if (m_settings.graphEditor.trimmed().isEmpty()) {
        kv::OpenWithDesktop(picture);
        return;
    }
    // The path is quoted so that one with spaces stays a single argument; the editor's setting is
    // used as it is and may hold arguments of its own.
    RunCommandLine(m_settings.graphEditor + QStringLiteral(" \"") + picture + QLatin1Char('"'), false);
}

void CLadderonApp::OnTransliterate()
{
    if (kv::MessageBoxId(IDS_ASK_TRANSLITERATE, kv::MsgYesNo | kv::MsgIconQuestion) == kv::AnsYes)
        m_doc.Transliterate();
}

void CLadderonApp::OnPrint(int id)
{
    // Made at the first print command and kept, so what page setup changes also holds for later
    // printing and previews.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *m_printer;
    if (id == ID_FILE_PRINT_SETUP) {
        QPageSetupDialog dialog(&printer, m_pFrame.get());
        RunDialog(dialog);
    } else if (id == ID_FILE_PRINT) {
        QPrintDialog dialog(&printer, m_pFrame.get());
        if (RunDialog(dialog) == QDialog::Accepted)
            m_pView->PrintTo(printer);
    } else {
        QPrintPreviewDialog dialog(&printer, m_pFrame.get());
        // The preview asks for the pages again when its settings change, and each request is drawn
        // by the same PrintTo as real printing.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { m_pView->PrintTo(*p); });
        RunDialog(dialog);
    }
}

void CLadderonApp::OnFileOpen()
{
    QString name;
    if (PromptSetFileName(name, IDS_OPEN, true))
        OpenDocumentFile(name);
}

void CLadderonApp::OnAppAbout()
{
    CAboutDlg dialog(m_pFrame.get());
    RunDialog(dialog);
}

// ---------------------------------------------------------------- help

void CLadderonApp::WinHelpInternal(unsigned helpId)
{
    RequestHelp(helpId);
}

void CLadderonApp::ShowTopic(unsigned topic)
{
    kv::ShowHelpTopic(m_settings.HelpFolder(), topic);
}

void CLadderonApp::EnterHelpMode()
{
    // Qt stacks override cursors: entering twice would push two while LeaveHelpMode takes off one.
    if (m_bHelpMode)
        return;
    m_bHelpMode = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    qApp->installEventFilter(this);
}

void CLadderonApp::LeaveHelpMode()
{
    // Lets the destructor call this whatever the mode is; restoring the cursor outside help mode
    // could take off one set by other code.
    if (!m_bHelpMode)
        return;
    m_bHelpMode = false;
    QApplication::restoreOverrideCursor();
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

bool CLadderonApp::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_bHelpMode)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        LeaveHelpMode();
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    // A press reaches the native window object first, which is no widget; it is passed on here and
    // comes back addressed to the widget under the mouse.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Menus and tool buttons run their command, which then shows its help.
    if (widget == nullptr || qobject_cast<QToolButton*>(widget) != nullptr || widget->inherits("QMenu")
        || widget->inherits("QMenuBar"))
        return QObject::eventFilter(watched, event);
    LeaveHelpMode();
    if (m_pView != nullptr && (widget == m_pView || m_pView->isAncestorOf(widget)))
        WinHelpInternal(CLadderonView::kHelpContext);
    else if (m_pFrame && m_pFrame->statusBar()->isAncestorOf(widget))
        WinHelpInternal(0x5E801);
    // The press is swallowed even where no topic fits, so the click that ends help mode does not
    // also work the widget.
    return true;
}
