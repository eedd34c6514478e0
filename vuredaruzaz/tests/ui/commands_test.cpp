// The command table of the construction program: the menus without and
// with documents, the tool bars and the keys are built from it, and every
// menu action either does something a user can see or is disabled by its
// update rule.

#include "shelltestkit.h"

#include "geometry/exception.h"
#include "interpreter/master.h"
#include "platform/help.h"
#include "platform/process.h"
#include "platform/tests/recordinghelp.h"
#include "platform/ui/helpwindow.h"
#include "platform/tests/waituntil.h"
#include "platform/ui/application.h"
#include "views/ui/draftview.h"
#include "views/ui/tabview.h"
#include "vuredaruzaz/appcommands.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/commandtable.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/namelists.h"
#include "vuredaruzaz/ui/outcommands.h"
#include "vuredaruzaz/ui/problemdialog.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <set>
#include <stdexcept>

namespace {

using namespace kvtest;

// Everything a person could notice after a command.
struct Observed
{
    int messages = 0;
    int dialogs = 0;
    int helpTopics = 0;
    bool contextHelp = false;
    int urls = 0;
    QList<QMdiSubWindow*> frames;
    QMdiSubWindow* activeFrame = nullptr;
    QList<bool> visible;
    QList<bool> checks;
    CVuredaruzazDoc* doc = nullptr;
    int modified = 0;
    int cursor = -1;
    int rows = 0;
    int trios = 0;
    const CICMaster* master = nullptr;
    QString log;
    int fileAsks = 0;
    QList<QRect> geometries;
    int draftObjects = 0;
    double scale = 0;
    int paints = 0;
    QString status;
    QStringList clipboard;
    bool started = false;
    bool frameVisible = true;

    bool operator==(const Observed&) const = default;
};

// Counts the dialogs that open and closes the modal ones at once.
class DialogWatch : public QObject
{
public:
    DialogWatch()
    {
        qApp->installEventFilter(this);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
        });
        m_timer.start();
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;
    int paints = 0;
    QList<QPointer<QDialog>> opened;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                ++shown;
                opened.append(dialog);
            }
        return false;
    }

private:
    QTimer m_timer;
};

class UrlSink : public QObject
{
    Q_OBJECT
public:
    int opened = 0;
public slots:
    void open(const QUrl&) { ++opened; }
};

class CommandWalkTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The walk saves settings (the formula switch, the settings sheet):
        // the other tests of this program find the configuration as it was.
        m_config = std::make_unique<KeptConfigFile>(m_params->GetConfigFilePath());
        DialogHooks::Install(*m_app);
        m_previousHelp = kv::InstallHelpService(std::make_unique<kv::RecordingHelpService>());
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
        // The size-sign editor is a script that leaves a mark.
        m_app->SetProgramFolder(m_tmp.path());
        QFile editor(m_tmp.filePath(QStringLiteral("ladderon")));
        ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
        editor.write("#!/bin/sh\ntouch \"$0.started\"\n");
        editor.close();
        editor.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_app->SetFileAsk([this](bool, const QString&, const QString&, const QStringList&, CVuredaruzazApp::FileChoice*) {
            ++m_fileAsks;
            return false;
        });
        m_app->SetSavePathAsk([this](const QString&, const QString&) {
            ++m_fileAsks;
            return QString();
        });
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        kv::InstallHelpService(std::move(m_previousHelp));
        ShellTest::TearDown();
        m_config.reset();
    }

    Observed Observe() const
    {
        Observed o;
        o.messages = int(kv::CurrentRecordingService()->shown.size());
        o.dialogs = m_dialogs ? m_dialogs->shown : 0;
        o.helpTopics = int(static_cast<kv::RecordingHelpService*>(kv::CurrentHelpService())->topics.size());
        // Context help waits for a click: seen, then left for the next command.
        o.contextHelp = AppHelp::InContextHelp();
        AppHelp::StopContextHelp();
        o.urls = m_urls.opened;
        CMainFrame* frame = m_app->MainFrame();
        o.frameVisible = frame->isVisible();
        o.frames = frame->MdiArea()->subWindowList();
        for (QMdiSubWindow* w : o.frames)
            o.geometries.append(w->geometry());
        o.fileAsks = m_fileAsks;
        o.activeFrame = frame->MdiArea()->activeSubWindow();
        for (QToolBar* bar : frame->findChildren<QToolBar*>())
            o.visible.append(bar->isVisible());
        o.visible.append(frame->statusBar()->isVisible());
        o.visible.append(frame->OutputBar()->isVisible());
        for (QAction* action : frame->MenuActions())
            o.checks.append(action->isChecked());
        o.doc = m_app->GetActiveDoc();
        if (o.doc != nullptr) {
            o.modified = o.doc->IsModified();
            o.cursor = o.doc->m_algorithm.GetCurrentLine();
            o.rows = o.doc->m_algorithm.GetNumRecords();
            o.trios = o.doc->m_model.GetTrioCount();
            o.master = o.doc->m_interpreter.GetActiveMaster();
            o.draftObjects = o.doc->GetCurrentDraft()->GetNumRecords();
            if (CChildFrame* draft = m_app->FindFrame(o.doc, CChildFrame::Tabs))
                if (draft->TabView() != nullptr)
                    o.scale = draft->TabView()->GetChild()->GetScale();
        }
        o.log = frame->OutputBar()->findChild<QPlainTextEdit*>()->toPlainText();
        o.started = QFile::exists(m_tmp.filePath(QStringLiteral("ladderon.started")));
        o.status = frame->Pane(0)->text() + frame->statusBar()->currentMessage();
        if (const QMimeData* data = QApplication::clipboard()->mimeData())
            o.clipboard = data->formats() << data->text();
        return o;
    }

    // One open sample whose draft window is active, run to its end; the
    // commands that run forward start from its first row, and a few get
    // the state they change.
    void Restore(const QString& sample, int id)
    {
        for (QPointer<QDialog> dialog : m_dialogs->opened)
            if (dialog)
                dialog->close();
        CVuredaruzazDoc* doc = m_app->GetActiveDoc();
        if (doc != nullptr && doc->m_interpreter.GetActiveMaster() != nullptr)
            doc->m_interpreter.CancelMaster();
        if (m_app->FindOpenDocument(sample) == nullptr)
            m_app->OpenDocument(sample);
        m_app->MainFrame()->RestoreStandardLayout();
        m_app->MainFrame()->show();
        doc = m_app->FindOpenDocument(sample);
        ASSERT_NE(doc, nullptr);
        m_app->ShowDraftWindow(doc);
        static const std::set<int> forward = {32805, 32816, 32819, 32804, 32815, 32771, 32817, 32793};
        m_app->OnCommand(forward.count(id) != 0 ? 32908 : 32805);
        // Something to run to.
        if (id == 32793)
            doc->m_algorithm.SetCurrentLine(8);
        if (id == 32804 || id == 32815)
            doc->m_algorithm.GotoRecord(8);
        QApplication::clipboard()->clear();
        if (id == 32776)
            m_app->ShowFrame(doc, CChildFrame::OperatorList);
        if (id == 33023)
            m_app->MainFrame()->ToolBar(CMainFrame::IDR_MASTERS)->hide();
        QApplication::processEvents();
    }

    // Closes every document, answering "Нет" to the save questions.
    void CloseAll()
    {
        for (int i = 0; i < 20 && !m_app->Documents().isEmpty(); ++i) {
            kv::CurrentRecordingService()->answers = {kv::AnsNo, kv::AnsNo};
            m_app->CloseActiveDocument();
        }
        kv::CurrentRecordingService()->answers.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(m_app->Documents().isEmpty());
    }

    // Triggers a menu action and says what came of it: "" when something
    // was seen, else why not.
    QString Walk(QAction* action)
    {
        const int id = action->data().toInt();
        m_app->MainFrame()->UpdateCommandStates();
        const CICCommandState state = m_app->CommandState(id);
        if (!state.enabled)
            return action->isEnabled() ? QStringLiteral("enabled in the menu but its rule disables it") : QString();
        QFile::remove(m_tmp.filePath(QStringLiteral("ladderon.started")));
        Observed before = Observe();
        const int paints = m_dialogs->paints;
        action->trigger();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // The size-sign editor runs on its own: its mark comes when it has
        // started, however busy the machine.
        if (id == AppCommands::ID_SIZE_SIGN_EDITOR)
            kv::test::WaitUntil([this] { return QFile::exists(m_tmp.filePath(QStringLiteral("ladderon.started"))); });
        Observed after = Observe();
        // What comes a moment later (timers).
        for (int i = 0; i < 20 && before == after; ++i) {
            QThread::msleep(50);
            QApplication::processEvents();
            after = Observe();
        }
        // Repainting is what the repaint command does.
        if (id == 32803)
            return m_dialogs->paints > paints ? QString() : QStringLiteral("nothing repainted");
        return before == after ? QStringLiteral("nothing seen") : QString();
    }

    std::unique_ptr<kv::HelpService> m_previousHelp;
    int m_fileAsks = 0;
    std::unique_ptr<KeptConfigFile> m_config;
    std::unique_ptr<DialogWatch> m_dialogs;
    UrlSink m_urls;
};

TEST_F(CommandWalkTest, TableEntriesHaveTextsIconsAndTooltips)
{
    std::set<int> ids;
    for (const Commands::Entry& entry : Commands::Table()) {
        if (entry.id == 0)
            continue;
        EXPECT_TRUE(ids.insert(entry.id).second) << "twice: " << entry.id;
        ASSERT_NE(entry.text, nullptr) << entry.id;
        EXPECT_NE(entry.handler, nullptr) << entry.id;
        EXPECT_NE(entry.update, nullptr) << entry.id;
        if (entry.icon != nullptr) {
            EXPECT_FALSE(kv::CommandIcon(QString::fromLatin1(entry.icon)).isNull()) << entry.icon;
        }
    }
    // Every button: an entry, an icon and the tooltip of its menu text.
    for (const QList<int>* bar : {&Commands::MainBar(), &Commands::MasterBar(), &Commands::Master3DBar()})
        for (int id : *bar) {
            if (id == 0 || id == CMainFrame::ID_POINT_MASK || id == CMainFrame::ID_LINE_MASK)
                continue;
            const Commands::Entry* entry = Commands::Find(id);
            ASSERT_NE(entry, nullptr) << id;
            EXPECT_NE(entry->icon, nullptr) << id;
        }
    const Commands::Entry* run = Commands::Find(32805);
    EXPECT_EQ(Commands::ToolTip(*run), QStringLiteral("Выполнить весь алгоритм (F5)"));
    EXPECT_EQ(Commands::PlainText(*Commands::Find(32899)), QStringLiteral("Добавить в текст обозначение"));
    EXPECT_EQ(Commands::KeyText(*Commands::Find(32899)), QStringLiteral("Ctrl^B"));
    // Own drawings for the construction commands, theme icons otherwise.
    EXPECT_TRUE(kv::HasOwnIcon(QStringLiteral("kv-run-all")));
    EXPECT_FALSE(kv::HasOwnIcon(QStringLiteral("document-open")));
}

TEST_F(CommandWalkTest, MenusHoldTheTableWithItsTextsAndLoseTheRemovedEntries)
{
    CMainFrame frame;
    const int menus[2] = {128, 129};
    for (int menu : menus) {
        frame.ShowMenu(menu);
        QStringList titles;
        for (QAction* top : frame.menuBar()->actions())
            titles << top->text();
        EXPECT_EQ(titles, Commands::MenuTitles(menu));
        const unsigned in = menu == 128 ? Commands::NoDocMenu : Commands::DocMenu;
        for (const Commands::Entry& entry : Commands::Table()) {
            if (entry.id == 0 || entry.id == Commands::ID_FILE_MRU_FIRST)
                continue;
            QAction* action = frame.MenuCommand(entry.id);
            const bool shown = entry.menu != nullptr && (entry.where & in) && !(entry.where & Commands::Removed);
            EXPECT_EQ(action != nullptr, shown) << menu << " " << entry.id;
            if (action != nullptr) {
                EXPECT_EQ(action->text(), QString::fromUtf16(entry.text)) << entry.id;
            }
        }
    }
    // The removals; the export for the older versions and the norms export
    // stay, since the menu is their only way in.
    for (int id : {32924, 32919, 32928, 32968, 32994})
        EXPECT_EQ(frame.MenuCommand(id), nullptr) << id;
    frame.ShowMenu(129);
    for (int id : {33060, 32967})
        EXPECT_NE(frame.MenuCommand(id), nullptr) << id;
    // The two imports leave "Сервис" of either menu.
    for (int menu : menus) {
        frame.ShowMenu(menu);
        for (int id : {33048, 32844})
            EXPECT_EQ(frame.MenuCommand(id), nullptr) << menu << " " << id;
    }
    // 32919 stays on the main tool bar.
    EXPECT_NE(frame.Command(32919), nullptr);
    // Exact texts, mnemonics and key texts.
    EXPECT_EQ(frame.MenuCommand(32805)->text(), QStringLiteral("&Выполнить весь алгоритм\tF5"));
    EXPECT_EQ(frame.MenuCommand(32801)->text(), QStringLiteral("&Идентификация\tAlt^D"));
    EXPECT_EQ(frame.MenuCommand(32980)->text(), QStringLiteral("C сохранением длины"));
    // The keys of accelerator table 128.
    EXPECT_EQ(frame.Action(32805)->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F5)});
    EXPECT_EQ(frame.Action(32843)->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+O"))});
    EXPECT_EQ(frame.Action(32801)->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Alt+B"))});
    EXPECT_EQ(frame.Action(32802)->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Alt+D"))});
    EXPECT_EQ(frame.Action(32772)->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F9)});
    EXPECT_EQ(frame.Action(57600)->shortcuts(), QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+N"))});
    // Buttons show the menu text's words and key.
    EXPECT_EQ(frame.Command(32805)->toolTip(), QStringLiteral("Выполнить весь алгоритм (F5)"));
    EXPECT_FALSE(frame.Command(32805)->icon().isNull());
}

TEST_F(CommandWalkTest, EveryMenuActionIsHandledOrDisabledByItsRule)
{
    const QString sample = StartWithSample();
    ASSERT_FALSE(sample.isEmpty());
    m_app->MainFrame()->show();
    ASSERT_TRUE(m_app->CommandState(32805).enabled);
    ASSERT_TRUE(m_app->ExecuteCommand(32805));
    ASSERT_GT(m_app->GetActiveDoc()->GetCurrentDraft()->GetSheetCount(), 0);
    m_dialogs = std::make_unique<DialogWatch>();
    // The exit commands end the walk; they are tried on their own.
    const std::set<int> last = {57665, 32798};
    QStringList faults;
    int walked = 0;
    for (int menu : {129, 128}) {
        if (menu == 128) {
            CloseAll();
            ASSERT_EQ(m_app->MainFrame()->ShownMenu(), 128);
        } else {
            ASSERT_EQ(m_app->MainFrame()->ShownMenu(), 129);
        }
        const QList<QAction*> actions = m_app->MainFrame()->MenuActions();
        for (QAction* action : actions) {
            const int id = action->data().toInt();
            if (last.count(id) != 0 || action->property("recentMarker").toBool())
                continue;
            if (menu == 129)
                Restore(sample, id);
            const QString fault = Walk(action);
            ++walked;
            if (!fault.isEmpty())
                faults << QStringLiteral("%1 %2 \"%3\": %4").arg(menu).arg(id).arg(action->text(), fault);
            if (menu == 128)
                CloseAll();
        }
    }
    EXPECT_GT(walked, 150);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CommandWalkTest, ExitAsksToSaveAChangedAlgorithmAndCancelKeepsTheProgram)
{
    const QString sample = StartWithSample();
    ASSERT_FALSE(sample.isEmpty());
    m_app->MainFrame()->show();
    CVuredaruzazDoc* doc = m_app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    // A change as a user makes it: a row typed into the algorithm.
    doc->m_algorithm.Append();
    doc->m_algorithm.SetOperand(QStringLiteral("т1"));
    doc->m_algorithm.Post();
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsCancel};
    m_app->MainFrame()->MenuCommand(57665)->trigger();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].contains(QStringLiteral("Юбка.cnstr"))) << Shown()[0].toStdString();
    EXPECT_TRUE(m_app->MainFrame()->isVisible());
    EXPECT_EQ(m_app->GetActiveDoc(), doc);
    // "Слабо нажать?" ends the program the same way.
    kv::CurrentRecordingService()->Clear();
    kv::CurrentRecordingService()->answers = {kv::AnsOk, kv::AnsNo};
    m_app->MainFrame()->MenuCommand(32798)->trigger();
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_FALSE(m_app->MainFrame()->isVisible());
    EXPECT_TRUE(m_app->Documents().isEmpty());
}

// Файл → Выход with a help window open ends the program: no window of
// it stays open to keep the process running unseen.
TEST_F(CommandWalkTest, ExitClosesTheHelpWindowWithTheMainWindow)
{
    const QString sample = StartWithSample();
    ASSERT_FALSE(sample.isEmpty());
    m_app->MainFrame()->show();
    QTemporaryDir pages;
    QFile page(kv::HelpPagePath(pages.path(), AppHelp::kContents));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>Содержание</p></body></html>");
    page.close();
    auto* help = new kv::HelpWindowService;
    auto recording = kv::InstallHelpService(std::unique_ptr<kv::HelpService>(help));
    help->ShowTopic(pages.path(), AppHelp::kContents);
    ASSERT_NE(help->Window(), nullptr);
    ASSERT_TRUE(help->Window()->isVisible());

    m_app->MainFrame()->MenuCommand(57665)->trigger();
    EXPECT_FALSE(m_app->MainFrame()->isVisible());
    EXPECT_FALSE(help->Window()->isVisible());
    QStringList open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            open << window->metaObject()->className();
    EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char(' ')).toStdString();
    kv::InstallHelpService(std::move(recording));
}

TEST_F(CommandWalkTest, AnExceptionOfAHandlerIsReportedAndTheProgramGoesOn)
{
    const QString sample = StartWithSample();
    ASSERT_FALSE(sample.isEmpty());
    m_app->MainFrame()->show();
    m_app->AddCommandHandler([](int id) -> bool {
        if (id == 32976)
            throw CICException(QStringLiteral("Мастер не может продолжить"));
        if (id == 32977)
            throw std::runtime_error("boom");
        return false;
    });
    // Routed as from a menu or key: the message is shown in a box, and
    // not written to the output window.
    kv::CurrentRecordingService()->Clear();
    EXPECT_FALSE(m_app->ExecuteCommand(32976));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Мастер не может продолжить")});
    QPlainTextEdit* log = m_app->MainFrame()->OutputBar()->findChild<QPlainTextEdit*>();
    EXPECT_FALSE(log->toPlainText().contains(QStringLiteral("Мастер не может продолжить")));
    // A foreign exception gets the system's box.
    kv::CurrentRecordingService()->Clear();
    EXPECT_FALSE(m_app->ExecuteCommand(32977));
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].contains(QStringLiteral("boom")));
    // An event handler that throws: the application object catches it.
    class Throwing : public QWidget
    {
    protected:
        void mousePressEvent(QMouseEvent*) override { throw CICException(QStringLiteral("Нет листа")); }
    } widget;
    kv::CurrentRecordingService()->Clear();
    Click(&widget);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Нет листа")});
    EXPECT_NE(m_app->GetActiveDoc(), nullptr);
}

// The run keys typed in a document window reach their commands: the
// window's own close keys do not shadow "Вернуться к началу алгоритма"
// (Ctrl+F4).
class DocumentKeysTest : public NewDocumentShellTest
{
protected:
    void Press(int key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(focus, &release);
    }
};

TEST_F(DocumentKeysTest, CtrlF4GoesBackToTheStartOfTheAlgorithm)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                 {1111, QStringLiteral("B - 200 100")}, {0, QString()}});
    m_app->MainFrame()->show();
    m_app->MainFrame()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), m_app->MainFrame());
    Press(Qt::Key_F5, Qt::NoModifier);
    ASSERT_EQ(m_doc->m_algorithm.GetCurrentLine(), 3);
    ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("B")), nullptr);
    Press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 0);
    EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("A")), nullptr);
    // The window stays open.
    EXPECT_EQ(m_app->GetActiveDoc(), m_doc);
}

// Every way of running the whole algorithm makes the same draft: the
// table's last row, where the cursor rests, is run by none.
TEST_F(DocumentKeysTest, RunAndRunAgainLeaveTheLastRowAlike)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                 {1111, QStringLiteral("B - 200 100")}});
    m_app->MainFrame()->show();
    m_app->MainFrame()->activateWindow();
    QApplication::processEvents();
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        Press(Qt::Key_F5, modifiers);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 2) << modifiers;
        EXPECT_NE(m_doc->m_draft.FindObject(QStringLiteral("A")), nullptr) << modifiers;
        EXPECT_EQ(m_doc->m_draft.FindObject(QStringLiteral("B")), nullptr) << modifiers;
    }
}

// The list of the draft's points is closed before a step and before the
// draft is built again: it filters the draft it shows.
TEST_F(DocumentKeysTest, StepsAndRebuildsCloseTheListOfDraftObjects)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                 {1111, QStringLiteral("B - 200 100")}, {0, QString()}});
    m_app->MainFrame()->show();
    auto shownList = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<CDlgDraftShow*>(window); list != nullptr && list->isVisible())
                return list;
        return static_cast<CDlgDraftShow*>(nullptr);
    };
    for (const auto& [key, modifiers] : {std::pair {Qt::Key_F10, Qt::NoModifier}, {Qt::Key_F4, Qt::ControlModifier}}) {
        m_app->MainFrame()->activateWindow();
        QApplication::processEvents();
        Press(Qt::Key_F10, Qt::NoModifier);
        Press(Qt::Key_F10, Qt::NoModifier);
        m_app->ExecuteCommand(32824);   // "Показать точки"
        ASSERT_NE(shownList(), nullptr);
        ASSERT_LT(m_doc->m_draft.GetNumShowRecords(), m_doc->m_draft.GetNumRecords());
        m_app->MainFrame()->activateWindow();
        QApplication::processEvents();
        Press(key, modifiers);
        EXPECT_EQ(shownList(), nullptr) << key;
        EXPECT_EQ(m_doc->m_draft.GetNumShowRecords(), m_doc->m_draft.GetNumRecords()) << key;
    }
}

// "Нечего показывать." is all a list with nothing in it leaves: no empty
// "Показ" window stays behind the message. A list with names opens.
TEST_F(DocumentKeysTest, AListWithNothingToShowOpensNoWindow)
{
    SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                 {0, QString()}});
    m_app->MainFrame()->show();
    m_app->MainFrame()->activateWindow();
    QApplication::processEvents();
    Press(Qt::Key_F5, Qt::NoModifier);
    ASSERT_NE(m_doc->m_draft.FindObject(QStringLiteral("A")), nullptr);
    auto lists = [] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            n += qobject_cast<CDlgDraftShow*>(window) != nullptr && window->isVisible() ? 1 : 0;
        return n;
    };
    for (int pass = 0; pass < 2; ++pass) {
        kv::CurrentRecordingService()->Clear();
        m_app->ExecuteCommand(32826);   // "Показать детали": the draft has none
        EXPECT_EQ(Shown(), QStringList {QStringLiteral("Нечего показывать.")}) << pass;
        EXPECT_EQ(lists(), 0) << pass;
        EXPECT_EQ(m_doc->m_draft.GetNumShowRecords(), m_doc->m_draft.GetNumRecords()) << pass;
    }
    kv::CurrentRecordingService()->Clear();
    m_app->ExecuteCommand(32824);   // "Показать точки"
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(lists(), 1);
}

// A file written into a folder (an export, a support package) whose folder
// the desktop cannot open is still named to the user.
TEST_F(DocumentKeysTest, AWrittenFileWhoseFolderCannotBeShownIsNamed)
{
    bool accept = false;
    QStringList opened;
    const kv::DocumentOpener before = kv::InstallDocumentOpener([&](const QString& path) {
        opened << path;
        return accept;
    });
    CICShellDocOutputHost exports(*m_app);
    CICShellProblemReportHost support(*m_app);
    const QString folder = QStringLiteral("/tmp/out");
    for (const bool shows : {false, true}) {
        accept = shows;
        kv::CurrentRecordingService()->Clear();
        exports.ShowFolder(folder);
        support.ShowFolder(folder);
        if (shows) {
            EXPECT_TRUE(Shown().isEmpty());
        } else {
            const QString told = QStringLiteral("Файл записан в папку\n/tmp/out\nОткрыть эту папку не удалось.");
            EXPECT_EQ(Shown(), (QStringList {told, told}));
        }
    }
    EXPECT_EQ(opened, QStringList(4, folder));
    kv::InstallDocumentOpener(before);
}

// "Проблема" over an algorithm never saved, its file dialog cancelled:
// the algorithm is the active one, so no second dialog asks for the file
// concerned; the description is asked next.
TEST_F(DocumentKeysTest, AProblemOverAnUnsavedAlgorithmAsksForNoOtherFile)
{
    m_app->MainFrame()->show();
    m_app->MainFrame()->activateWindow();
    QApplication::processEvents();
    for (int pass = 0; pass < 2; ++pass) {
        bool saveAsked = false, described = false;
        {
            ModalSteps steps;
            steps.Answer<QFileDialog>([&saveAsked](QFileDialog* dialog) {
                saveAsked = dialog->acceptMode() == QFileDialog::AcceptSave;
                dialog->reject();
            });
            steps.Answer<CICProblemDialog>([&described](CICProblemDialog* dialog) {
                described = true;
                dialog->reject();
            });
            m_app->MainFrame()->MenuCommand(32854)->trigger();
        }
        EXPECT_TRUE(saveAsked) << pass;
        EXPECT_TRUE(described) << pass;
    }
}

// A row that fails under F5 is told with its operand, its row and its
// operator; without an operand text the message and the row alone.
TEST_F(DocumentKeysTest, AFailingRowIsToldWithItsRowAndOperator)
{
    const struct
    {
        int id;
        QString operand;
        QString told;
    } cases[] = {
        {1002, QStringLiteral("X A Q"),
         QStringLiteral("\"Q\"\nОбъекта с именем \"Q\" не существует.\nСтрока 3, оператор \"Отрезок\".\n")},
        {1021, QString(), QStringLiteral("Не задан операнд\nСтрока 3, оператор \"Удалить\".\n")},
    };
    m_app->MainFrame()->show();
    m_app->MainFrame()->activateWindow();
    QApplication::processEvents();
    for (const auto& c : cases) {
        SetRows(m_doc->m_algorithm, {{1000, QStringLiteral("Л 2000 2000")}, {1111, QStringLiteral("A - 100 100")},
                                     {c.id, c.operand}, {0, QString()}});
        kv::CurrentRecordingService()->Clear();
        Press(Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(m_doc->m_algorithm.GetCurrentLine(), 2);
        EXPECT_EQ(Shown(), QStringList {c.told});
    }
}

} // namespace

#include "commands_test.moc"
