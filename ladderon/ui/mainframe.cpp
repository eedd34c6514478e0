/*
 * Builds the main window from the command table and turns menu, toolbar, shortcut and file drop
 * actions into calls of the host's callbacks. Each command has one action in m_actions, used by
 * its menu and toolbar alike, whose trigger ends in OnCommand. UpdateCommands brings the actions
 * in line with the host's update rule, on a timer, before a menu opens, after a command and before
 * a shortcut is matched. The callbacks are optional: without an update rule every command counts
 * as enabled.
 */
#include "ladderon/ui/mainframe.h"

#include "geometry/pathfunctions.h"
#include "ladderon/ladderoncommands.h"
#include "ladderon/ui/ladderonview.h"
#include "platform/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboardkeys.h"
#include "tabulon/grid/inplaceedit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace ladderon {

namespace {

constexpr int kRecentCount = 4;
// Command states are refreshed four times a second.
constexpr int kIdleMilliseconds = 250;

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Ladderon"));
    setWindowTitle(kv::LoadStr(IDR_MAINFRAME));
    setAcceptDrops(true);
    // Has to come before the timer and the event filter are set up, as both lead to
    // UpdateCommands, which works on the actions, bars and recent files built here.
    BuildCommands();

    auto* idle = new QLabel(kv::LoadStr(IDS_IDLE_MESSAGE), this);
    // Pane 0 is the message text; the indicators follow as 1 to 3 in the order of the list below.
    m_panes.append(idle);
    statusBar()->addWidget(idle, 1);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* pane = new QLabel(QString::fromLatin1(indicator), this);
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        m_panes.append(pane);
        statusBar()->addPermanentWidget(pane);
    }

    m_idle = new QTimer(this);
    m_idle->setInterval(kIdleMilliseconds);
    connect(m_idle, &QTimer::timeout, this, &CMainFrame::UpdateCommands);
    m_idle->start();
    // Installed on the application and not on the window, because key events go to the focused
    // child and the frame has to see them first.
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildCommands()
{
    // The menus are added in number order, so an entry's menu number is its index in m_menus.
    for (int m = 0; m < MenuCount; ++m)
        m_menus.append(menuBar()->addMenu(MenuTitle(ladderon::Menu(m))));

    for (const CommandEntry& entry : Commands()) {
        QMenu* menu = entry.menu == MenuNone ? nullptr : m_menus[entry.menu];
        // Id 0 marks a separator and must belong to a menu, as no other place is provided for it.
        if (entry.id == 0) {
            menu->addSeparator();
            continue;
        }
        if (entry.id == ID_APP_EXIT) {
            // The recent files stand just above "Выход".
            for (int i = 0; i < kRecentCount; ++i) {
                // The four actions exist from the start but stay hidden; FillRecentFiles gives
                // them text and shows as many as there are files.
                auto* recent = new QAction(this);
                const int id = ID_FILE_MRU_FILE1 + i;
                recent->setData(id);
                recent->setVisible(false);
                connect(recent, &QAction::triggered, this, [this, id] { OnCommand(id); });
                menu->addAction(recent);
                m_recent.append(recent);
                m_actions.insert(id, recent);
            }
            m_recentSeparator = menu->addSeparator();
            m_recentSeparator->setVisible(false);
        }
        auto* action = new QAction(entry.text, this);
        action->setObjectName(QString::number(entry.id));
        action->setData(entry.id);
        QList<QKeySequence> keys;
        for (const QString& key : entry.keys)
            keys.append(QKeySequence(key));
        // An entry may have several keys, and each of them triggers the same action.
        action->setShortcuts(keys);
        // Copy, cut and paste reach a field through their commands; undo is
        // the field's own, as the frame has none.
        if (entry.id != ID_EDIT_COPY && entry.id != ID_EDIT_CUT && entry.id != ID_EDIT_PASTE && entry.id != ID_EDIT_UNDO)
            for (const QKeySequence& key : keys)
                m_frameKeys.append(key[0]);
        action->setIcon(kv::CommandIcon(entry.icon));
        action->setIconVisibleInMenu(false);
        action->setToolTip(ToolTip(entry));
        action->setStatusTip(Prompt(entry.id));
        if (entry.id == ID_VIEW_TOOLBAR || entry.id == ID_VIEW_STATUS_BAR)
            action->setCheckable(true);
        // A copy for the lambda, which outlives this loop.
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // A command in no menu is attached to the window itself; otherwise its shortcut would
        // belong to no widget and never fire.
        if (menu != nullptr)
            menu->addAction(action);
        else
            addAction(action);
        m_actions.insert(id, action);
    }
    for (QMenu* menu : m_menus) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }
    // The bars come after the loop because they take their buttons from m_actions.
    m_bars[0] = MakeBar(IDR_MAINFRAME, QStringLiteral("Стандартная"));
    m_bars[1] = MakeBar(IDR_TABLES, QStringLiteral("Таблицы"));
}

QToolBar* CMainFrame::MakeBar(int id, const QString& name)
{
    auto* bar = new QToolBar(name, this);
    bar->setObjectName(QString::number(id));
    // A 0 stands for a separator; any other id has to be in the command table, whose action is
    // reused so that state and icon stay the same in both places.
    for (int button : ToolBarButtons(id)) {
        if (button == 0)
            bar->addSeparator();
        else
            bar->addAction(m_actions.value(button));
    }
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

void CMainFrame::SetView(CLadderonView* view)
{
    m_pView = view;
    // The window takes ownership of the view here and deletes a central widget it replaces.
    setCentralWidget(view);
}

QMenu* CMainFrame::Menu(int index) const
{
    // An index out of range gives null.
    return m_menus.value(index);
}

QToolBar* CMainFrame::ToolBar(int id) const
{
    return id == IDR_MAINFRAME ? m_bars[0] : id == IDR_TABLES ? m_bars[1] : nullptr;
}

QLabel* CMainFrame::Pane(int index) const
{
    return m_panes.value(index);
}

void CMainFrame::OnInitialUpdate()
{
    // The client area lies below the menu bar, as the frame's menu is not
    // part of it.
    const int menu = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    resize(kClientWidth, kClientHeight + menu);
}

void CMainFrame::SetDocumentTitle(const QString& title)
{
    setWindowTitle(title + QStringLiteral(" - ") + kv::LoadStr(IDR_MAINFRAME));
}

void CMainFrame::OnCommand(int id)
{
    // The edited cell goes into its row first; copy, cut and paste reach
    // the cell editor as they are.
    if (id != ID_EDIT_COPY && id != ID_EDIT_CUT && id != ID_EDIT_PASTE)
        GridKillInPlaceEdit();
    // The rule is asked again at this moment, as the action's state may date from the last idle
    // update. It is asked after the cell editor has closed, so it sees the row as edited.
    if (m_host.isEnabled && !m_host.isEnabled(id))
        return;
    if (m_host.onCommand)
        m_host.onCommand(id);
    // The command may have changed what is allowed, so the states follow at once and not at the
    // next timer tick.
    UpdateCommands();
}

void CMainFrame::UpdateCommands()
{
    // First, so that the recent file actions have their text and visibility before their enabled
    // state is set below.
    FillRecentFiles();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const int id = it.key();
        QAction* action = it.value();
        action->setEnabled(!m_host.isEnabled || m_host.isEnabled(id));
        // The check marks follow what is really visible, so hiding a bar by other means shows in
        // the menu too.
        if (id == ID_VIEW_TOOLBAR)
            action->setChecked(m_bars[0]->isVisible());
        else if (id == ID_VIEW_STATUS_BAR)
            action->setChecked(statusBar()->isVisible());
    }
}

void CMainFrame::FillRecentFiles()
{
    const QStringList files = m_host.recentFiles ? m_host.recentFiles() : QStringList();
    for (int i = 0; i < m_recent.size(); ++i) {
        // Past the end of the list this gives an empty string, which hides the entry. With two
        // files, entries 0 and 1 show as "&1" and "&2" with their paths, and the other two vanish.
        const QString file = files.value(i);
        m_recent[i]->setVisible(!file.isEmpty());
        m_recent[i]->setText(kv::Sprintf(QStringLiteral("&%d %s"), i + 1, file));
    }
    m_recentSeparator->setVisible(!files.isEmpty());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The cell being edited goes into its row before the host decides, so the save question covers
    // that edit too.
    GridKillInPlaceEdit();
    bool close = true;
    // The save question may fail; the window stays then.
    if (m_host.canClose && !kv::RunReported([&] { close = m_host.canClose(); }))
        close = false;
    if (close)
        event->accept();
    else
        event->ignore();
}

bool CMainFrame::IsFrameKey(const QKeyEvent* event) const
{
    // The keypad flag is dropped, since the stored shortcuts do not carry it and a keypad key
    // would not match.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // A match by the reported key or by the physical key is enough.
    return m_frameKeys.contains(QKeyCombination(modifiers, Qt::Key(event->key())))
           || m_frameKeys.contains(QKeyCombination(modifiers, Qt::Key(kv::PhysicalKey(event))));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A key of the frame is the frame's wherever the focus is in its window:
    // the name field and the cell editor would take Ctrl+A and Ctrl+U for
    // themselves (select all, clear the line). A key whose command is
    // disabled does nothing there either.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys in other windows, such as dialogs, pass through untouched, so a dialog's fields keep
    // their own shortcuts.
    if (widget == nullptr || widget->window() != this || !IsFrameKey(static_cast<QKeyEvent*>(event)))
        return QMainWindow::eventFilter(watched, event);
    // The command's state as it is now (the row clicked last), not as the
    // idle update left it.
    if (event->type() == QEvent::ShortcutOverride) {
        UpdateCommands();
        // Left ignored, the override tells Qt that no widget claims the key, and shortcut matching
        // goes on to the action just refreshed. A key press that still arrives found no enabled
        // action, and returning true keeps it from the focused field.
        event->ignore();
    }
    return true;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped item counts, and it must be a local file; further files are ignored.
    if (urls.isEmpty() || !urls.front().isLocalFile() || !m_host.openFile)
        return;
    event->acceptProposedAction();
    m_host.openFile(urls.front().toLocalFile());
}

} // namespace ladderon
