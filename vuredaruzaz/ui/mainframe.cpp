/*
 * Builds the main window around an MDI area and keeps one shared QAction for each command of the
 * table, used by the tool bars, the menus and the shortcuts. Triggering an action emits
 * commandTriggered with its id. The enabled and checked states come the other way, from the
 * commandState callback, which is asked by a timer, when a menu opens and just before a command
 * key is matched. Actions must exist before bars and menus are built. Closing the window saves the
 * bar layout first and may then be refused by the application.
 */
#include "vuredaruzaz/ui/mainframe.h"

#include "platform/profile.h"
#include "platform/regstore.h"
#include "platform/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboardkeys.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/recentstringlist.h"
#include "views/ui/viewaction.h"
#include "vuredaruzaz/ui/outputbar.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPalette>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The status bar's panes for the view actions (their prompts).
class CMainFramePanes : public CICStatusPanes
{
public:
    explicit CMainFramePanes(const QList<QLabel*>& panes) : m_panes(panes) {}
    // QList::value gives null for an index out of range, so an unknown pane reads as empty text
    // and a write to it is dropped.
    QString GetPaneText(int pane) const override { return m_panes.value(pane) ? m_panes[pane]->text() : QString(); }
    void SetPaneText(int pane, const QString& text) override
    {
        if (QLabel* label = m_panes.value(pane))
            label->setText(text);
    }
    uint32_t GetPaneTextColour(int pane) const override { return m_colours.value(pane, 0); }
    void SetPaneTextColour(int pane, uint32_t colour) override
    {
        // The colour is remembered even without a label, so that it can be read back; a pane never
        // coloured reads as 0.
        m_colours[pane] = colour;
        // Red is in the low byte and blue in the third, so 0x0000FF becomes #ff0000; each byte is
        // padded to two hex digits.
        if (QLabel* label = m_panes.value(pane))
            label->setStyleSheet(QStringLiteral("color: #%1%2%3")
                                     .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
                                     .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                     .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
    }

private:
    QList<QLabel*> m_panes;
    QHash<int, uint32_t> m_colours;
};

} // namespace

const QList<int>& CMainFrame::MainBarButtons()
{
    return Commands::MainBar();
}

const QList<int>& CMainFrame::MasterBarButtons()
{
    return Commands::MasterBar();
}

const QList<int>& CMainFrame::Master3DBarButtons()
{
    return Commands::Master3DBar();
}

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_mdi(new QMdiArea(this)), m_pOutput(new CICOutputBar(this))
{
    setCentralWidget(m_mdi);
    setWindowTitle(kv::LoadStr(128));
    resize(1024, 768);
    setWindowIcon(kv::CommandIcon(QStringLiteral("kv-devirevorav")));

    // MakeBar looks its buttons up in m_actions; run before this, it would put a numbered
    // placeholder in place of each command.
    MakeActions();
    QToolBar* main = MakeBar(IDR_MAINFRAME, QStringLiteral("MainToolBar"), MainBarButtons());
    addToolBar(Qt::TopToolBarArea, main);
    QToolBar* masters3d = MakeBar(IDR_MASTERS_3D, QStringLiteral("Masters3DToolBar"), Master3DBarButtons());
    addToolBar(Qt::LeftToolBarArea, masters3d);
    masters3d->setVisible(false);
    QToolBar* masters = MakeBar(IDR_MASTERS, QStringLiteral("MastersToolBar"), MasterBarButtons());
    addToolBar(Qt::LeftToolBarArea, masters);

    addDockWidget(Qt::BottomDockWidgetArea, m_pOutput);

    // Pane 0 stretches; the indicators keep their widths.
    const int ids[PANE_COUNT] = {0, ID_INDICATOR_MASTER, ID_INDICATOR_ROW, ID_INDICATOR_IDENT, ID_INDICATOR_INSERT};
    const int widths[PANE_COUNT] = {0, 100, 100, 30, 30};
    for (int i = 0; i < PANE_COUNT; ++i) {
        auto* pane = new QLabel(ids[i] != 0 ? kv::LoadStr(unsigned(ids[i])) : QString(), this);
        pane->setObjectName(QStringLiteral("Pane%1").arg(i));
        if (i == 0) {
            statusBar()->addWidget(pane, 1);
        } else {
            pane->setMinimumWidth(widths[i]);
            pane->setAlignment(Qt::AlignCenter);
            // QLabel has no click signal, so the window's eventFilter watches the indicators for
            // mouse releases.
            pane->installEventFilter(this);
            statusBar()->addPermanentWidget(pane);
        }
        m_panes.append(pane);
    }
    // The row pane, 2, stays enabled because it shows text and not a mode; the three mode
    // indicators start off.
    SetPaneEnabled(1, false);
    SetPaneEnabled(3, false);
    SetPaneEnabled(4, false);
    // The wrapper copies the list of labels, so it has to be made after the last pane is appended.
    m_pStatusPanes = std::make_unique<CMainFramePanes>(m_panes);
    MakeMenus();
}

namespace {

const QString kBarSection = QStringLiteral("Tool Bars");
const QString kBarValue = QStringLiteral("State");
// Goes into both saveState and restoreState. Qt refuses a state saved under another version, so
// changing this number drops the layouts stored before.
constexpr int kBarStateVersion = 1;

} // namespace

void CMainFrame::MakeActions()
{
    // One command may have several accelerators, so the keys are gathered by id before the actions
    // are made.
    QHash<int, QList<QKeySequence>> keys;
    for (const Commands::Accelerator& accel : Commands::Accelerators())
        keys[accel.id].append(QKeySequence(QString::fromLatin1(accel.keys)));
    for (const Commands::Entry& entry : Commands::Table()) {
        // Separators have id 0, and the recent-files entry is only a place in the menu. When an id
        // occurs in several entries, the first one gives the action its text, icon and checkable
        // flag.
        if (entry.id == 0 || entry.id == ID_FILE_MRU_FIRST || m_actions.contains(entry.id))
            continue;
        auto* action = new QAction(QString::fromUtf16(entry.text), this);
        action->setData(entry.id);
        action->setToolTip(Commands::ToolTip(entry));
        action->setStatusTip(Commands::StatusText(entry));
        if (entry.icon != nullptr)
            action->setIcon(kv::CommandIcon(QString::fromLatin1(entry.icon)));
        // The menus show the key text of the table, not Qt's.
        action->setShortcuts(keys.value(entry.id));
        // Only the first chord of a sequence is kept here, which is what IsCommandKey compares
        // with a key press.
        for (const QKeySequence& key : keys.value(entry.id))
            m_commandKeys.append(key[0]);
        action->setCheckable((entry.where & Commands::Checkable) != 0);
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
        m_actions.insert(id, action);
        addAction(action);   // its keys work with either menu
    }
    m_pIdle = new QTimer(this);
    m_pIdle->setInterval(200);
    connect(m_pIdle, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    m_pIdle->start();
    // A command's key acts by the command's state as it is now: Ctrl+S
    // right after a row moved by a key of the list saves it, where the
    // idle update would not yet have enabled it.
    qApp->installEventFilter(new CommandKeyWatch(*this));
}

QAction* CMainFrame::Action(int id) const
{
    return m_actions.value(id);
}

namespace {

// Drops the mnemonic marks, so "&Окно" and "Окно" compare equal.
QString PlainTitle(const QString& title)
{
    QString plain = title;
    plain.remove(QLatin1Char('&'));
    return plain;
}

// Separators at an end of a menu or twice in a row are left out.
void TidySeparators(QMenu* menu)
{
    // The last action kept, or null while there is none, which makes a leading separator redundant
    // too. Separator, separator, item, separator comes out as the item alone.
    QAction* previous = nullptr;
    // actions() returns a copy of the list, so removing from the menu does not disturb the loop.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && (previous == nullptr || previous->isSeparator())) {
            menu->removeAction(action);
            delete action;
            continue;
        }
        if (action->menu() != nullptr)
            TidySeparators(action->menu());
        previous = action;
    }
    // Whether a separator is the last action is known only after the loop; at most one can be
    // left, as runs were already reduced.
    if (previous != nullptr && previous->isSeparator()) {
        menu->removeAction(previous);
        delete previous;
    }
}

} // namespace

// Builds both menu sets up front, one for no open document and one for an open one, so that
// ShowMenu only swaps finished menus.
void CMainFrame::MakeMenus()
{
    const int menus[2] = {128, 129};
    for (int which = 0; which < 2; ++which) {
        const unsigned in = which == 0 ? Commands::NoDocMenu : Commands::DocMenu;
        // Pop-ups by their path from the top. An entry under A/B/C looks up A, then A/B, then
        // A/B/C, and makes each missing level below the top, so later entries with the same path
        // share the pop-up.
        QHash<QString, QMenu*> byPath;
        for (const QString& title : Commands::MenuTitles(menus[which])) {
            auto* top = new QMenu(title, this);
            m_topMenus[which].append(top);
            byPath.insert(PlainTitle(title), top);
        }
        for (const Commands::Entry& entry : Commands::Table()) {
            if (entry.menu == nullptr || (entry.where & in) == 0 || (entry.where & Commands::Removed) != 0)
                continue;
            const QStringList path = QString::fromUtf16(entry.menu).split(QLatin1Char('/'));
            QMenu* menu = byPath.value(path.first());
            // Top menus come from MenuTitles alone; an entry whose path starts with another title
            // is left out of this set.
            if (menu == nullptr)
                continue;
            for (int level = 1; level < path.size(); ++level) {
                const QString key = path.mid(0, level + 1).join(QLatin1Char('/'));
                QMenu* sub = byPath.value(key);
                if (sub == nullptr) {
                    sub = menu->addMenu(path[level]);
                    byPath.insert(key, sub);
                }
                menu = sub;
            }
            if (entry.id == 0) {
                menu->addSeparator();
            } else if (entry.id == ID_FILE_MRU_FIRST) {
                // The recent algorithms stand in its place.
                QAction* marker = menu->addAction(QString::fromUtf16(entry.text));
                // FillRecentFiles finds the place by this property. The action has no id and stays
                // disabled, so it serves only as a text for an empty list.
                marker->setProperty("recentMarker", true);
                marker->setEnabled(false);
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillRecentFiles(menu); });
            } else {
                // This is the shared action itself, not a copy. It is present because MakeActions
                // walked the same table.
                menu->addAction(Action(entry.id));
            }
        }
        for (QMenu* top : m_topMenus[which]) {
            TidySeparators(top);
            // The search is recursive and so reaches nested pop-ups, but it does not return the
            // top menu itself, which is added after it.
            QList<QMenu*> menus = top->findChildren<QMenu*>();
            menus.append(top);
            for (QMenu* menu : menus)
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuStates(menu); });
            if (PlainTitle(top->title()) == QStringLiteral("Окно"))
                connect(top, &QMenu::aboutToShow, this, [this, top] { FillWindowList(top); });
        }
    }
    ShowMenu(128);
}

void CMainFrame::ShowMenu(int menu)
{
    // m_nShownMenu starts at 0, so the first call, from MakeMenus, gets past this check.
    if (menu == m_nShownMenu)
        return;
    m_nShownMenu = menu;
    // removeAction only detaches a menu from the bar; the window still owns it and it can return
    // at the next swap.
    for (QAction* action : menuBar()->actions())
        menuBar()->removeAction(action);
    for (QMenu* top : m_topMenus[menu == 128 ? 0 : 1])
        menuBar()->addMenu(top);
}

void CMainFrame::UpdateMenuStates(QMenu* menu)
{
    // Calling an empty std::function throws, so nothing is updated until the callback has been
    // set.
    if (!commandState)
        return;
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        // Pop-up titles, the recent-files marker and the window entries carry no data, which reads
        // as id 0. The recent files do have ids and are skipped by their property, so they stay
        // enabled.
        if (id == 0 || action->isSeparator() || action->property("recent").toBool() || action->property("window").toBool())
            continue;
        const CICCommandState state = commandState(id);
        action->setEnabled(state.enabled);
        // setChecked emits toggled but not triggered, so bringing the mark up to date does not
        // send the command.
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

void CMainFrame::UpdateCommandStates()
{
    if (!commandState)
        return;
    // Goes through the whole table, not just the shown menu, because the bars and shortcuts use
    // the same actions, and a disabled action does not answer its key.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CICCommandState state = commandState(it.key());
        it.value()->setEnabled(state.enabled);
        if (it.value()->isCheckable())
            it.value()->setChecked(state.checked);
    }
}

// Rebuilds the list at each opening: the old entries go, the new ones are inserted before the
// marker, and the marker shows only when there are none.
void CMainFrame::FillRecentFiles(QMenu* file)
{
    QAction* marker = nullptr;
    for (QAction* action : file->actions()) {
        if (action->property("recentMarker").toBool())
            marker = action;
        if (action->property("recent").toBool()) {
            file->removeAction(action);
            // The entry leaves the menu now, but the object lives until control returns to the
            // event loop, in case it is still sending its signal.
            action->deleteLater();
        }
    }
    if (marker == nullptr)
        return;
    const QStringList files = recentFiles ? recentFiles() : QStringList();
    // Both ends of the id range are usable, hence the <=. The first file gets ID_FILE_MRU_FIRST
    // and the label "&1" before its name. Files beyond the range are not listed.
    for (int i = 0; i < files.size() && i <= int(Commands::ID_FILE_MRU_LAST) - int(ID_FILE_MRU_FIRST); ++i) {
        const int id = ID_FILE_MRU_FIRST + i;
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]), file);
        action->setData(id);
        action->setProperty("recent", true);
        connect(action, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
        file->insertAction(marker, action);
    }
    marker->setVisible(files.isEmpty());
}

void CMainFrame::FillWindowList(QMenu* window)
{
    for (QAction* action : window->actions())
        if (action->property("window").toBool()) {
            window->removeAction(action);
            action->deleteLater();
        }
    // The default order is that of creation, so a window's number does not change when another one
    // is activated.
    const QList<QMdiSubWindow*> frames = m_mdi->subWindowList();
    if (frames.isEmpty())
        return;
    QAction* separator = window->addSeparator();
    // The separator is marked like the entries, so that the next filling removes it with them;
    // otherwise one more would stay at each opening.
    separator->setProperty("window", true);
    for (int i = 0; i < frames.size(); ++i) {
        QMdiSubWindow* frame = frames[i];
        QAction* action = window->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(frame->windowTitle()));
        action->setProperty("window", true);
        action->setCheckable(true);
        action->setChecked(frame == m_mdi->activeSubWindow());
        connect(action, &QAction::triggered, this, [this, frame] { m_mdi->setActiveSubWindow(frame); });
    }
}

QMenu* CMainFrame::Menu(const QString& title) const
{
    // The text is compared as it stands, so the title must include its ampersand, unlike the
    // lookups through PlainTitle.
    for (QAction* action : menuBar()->actions())
        if (action->menu() != nullptr && action->text() == title)
            return action->menu();
    return nullptr;
}

namespace {

// Walks the pop-ups depth first, so the result follows the menu order. Actions without an id, such
// as the recent-files marker, are left out.
void CollectActions(QMenu* menu, QList<QAction*>& out)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr)
            CollectActions(action->menu(), out);
        else if (!action->isSeparator() && action->data().toInt() != 0)
            out.append(action);
    }
}

} // namespace

QList<QAction*> CMainFrame::MenuActions() const
{
    QList<QAction*> actions;
    for (QMenu* top : m_topMenus[m_nShownMenu == 128 ? 0 : 1])
        CollectActions(top, actions);
    return actions;
}

QAction* CMainFrame::MenuCommand(int id) const
{
    for (QAction* action : MenuActions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

void CMainFrame::LoadBarState()
{
    const int height = kv::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("WndOutputHeight"), 65);
    // A stored height below 20 is raised, so 5 gives 20 and the bar cannot come back too thin to
    // see. This comes before restoreState, whose layout may still change it.
    resizeDocks({m_pOutput}, {std::max(height, 20)}, Qt::Vertical);
    kv::RegValue value;
    const QString key = kv::ProfileKeyPath() + QLatin1Char('\\') + kBarSection;
    // A value of another type is passed over like a missing one, and the constructor's layout
    // stays.
    if (kv::RegStore::QueryValue(kv::RegHive::CurrentUser, key, kBarValue, value) == kv::RegStatus::Ok
        && value.type == kv::RegBinary)
        restoreState(value.data, kBarStateVersion);   // false on a broken state: the layout stays
}

void CMainFrame::SaveBarState() const
{
    const QString key = kv::ProfileKeyPath() + QLatin1Char('\\') + kBarSection;
    kv::RegStore::SetValue(kv::RegHive::CurrentUser, key, kBarValue,
                           kv::RegValue::FromBinary(saveState(kBarStateVersion)));
    kv::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("WndOutputHeight"), m_pOutput->height());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The layout is stored before anything closes, so it is kept even when the close is refused
    // below.
    SaveBarState();
    CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app != nullptr && app->MainFrame() == this) {
        // The application is asked before any window is closed, so a refusal leaves the documents
        // as they were.
        if (!app->CanCloseAll()) {
            event->ignore();
            return;
        }
        app->StartAutosaveTimer(0);
        // The flag is set only around closeAllSubWindows and cleared again before the other
        // windows are closed.
        app->SetClosingAll(true);
        m_mdi->closeAllSubWindows();
        app->SetClosingAll(false);
        // The program ends with its main window: a help window or any other
        // window of its own left open would keep it running unseen.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != this && window->isVisible())
                window->close();
    }
    QMainWindow::closeEvent(event);
}

QToolBar* CMainFrame::MakeBar(int id, const QString& name, const QList<int>& buttons)
{
    auto* bar = new QToolBar(name, this);
    // saveState and restoreState recognise a bar by its object name, so the names must be unique
    // and stay the same between runs; a renamed bar loses its stored place.
    bar->setObjectName(name);
    bar->setProperty("barId", id);
    bar->setIconSize(QSize(16, 16));
    for (int button : buttons) {
        if (button == 0) {
            bar->addSeparator();
        } else if (QAction* action = Action(button)) {
            bar->addAction(action);
        } else {
            // The name-mask boxes take these places (CreateMaskCombos).
            QAction* holder = bar->addAction(QString::number(button));
            // Gives the placeholder the same kind of data as a real action, so that Command can
            // find it by its number.
            holder->setData(button);
        }
    }
    m_bars.append(bar);
    return bar;
}

QToolBar* CMainFrame::ToolBar(int id) const
{
    for (QToolBar* bar : m_bars)
        if (bar->property("barId").toInt() == id)
            return bar;
    return nullptr;
}

// Searches the bars in the order they were made. It also finds MakeBar's placeholders, which are
// not in m_actions and so are unknown to Action.
QAction* CMainFrame::Command(int id) const
{
    for (QToolBar* bar : m_bars)
        for (QAction* action : bar->actions())
            if (action->data().toInt() == id)
                return action;
    return nullptr;
}

void CMainFrame::SetPaneEnabled(int index, bool on)
{
    if (QLabel* pane = m_panes.value(index))
        pane->setEnabled(on);
}

bool CMainFrame::IsPaneEnabled(int index) const
{
    QLabel* pane = m_panes.value(index);
    return pane != nullptr && pane->isEnabled();
}

void CMainFrame::SetRowText(const QString& text)
{
    // An empty text brings back the pane's first caption, so the pane does not go blank.
    m_panes[2]->setText(text.isEmpty() ? kv::LoadStr(ID_INDICATOR_ROW) : text);
}

void CMainFrame::ShowMasterIndicator(bool on, bool cycle)
{
    // The cycle caption needs both flags; with on false the plain caption returns, whatever cycle
    // says.
    m_panes[1]->setText(kv::LoadStr(on && cycle ? ID_INDICATOR_MASTER_CYCLE : ID_INDICATOR_MASTER));
    SetPaneEnabled(1, on);
}

void CMainFrame::SetIdentifyMode(bool on)
{
    // Kept apart from the pane, so that ApplyIndicatorColours can set the pane's state again from
    // it.
    m_bIdentify = on;
    SetPaneEnabled(3, on);
}

void CMainFrame::SetInsertMode(bool on)
{
    m_bInsert = on;
    SetPaneEnabled(4, on);
}

void CMainFrame::ApplyIndicatorColours()
{
    const CVuredaruzazApp* app = CVuredaruzazApp::Instance();
    if (app == nullptr)
        return;
    const uint32_t c = app->Params().m_crMasterColour;
    // The setting holds red in its low byte, so 0xFF0000 gives blue.
    const QColor text(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    for (int index : {1, 3, 4}) {
        QLabel* pane = m_panes.value(index);
        if (pane == nullptr)
            continue;
        // A pane that is off keeps the disabled look, so that the mode's
        // state still shows.
        QPalette palette = pane->palette();
        // Only the active and inactive groups get the colour; the disabled group keeps its own
        // text colour.
        palette.setColor(QPalette::Active, QPalette::WindowText, text);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, text);
        palette.setColor(QPalette::Window, menu);
        pane->setPalette(palette);
        // A plain QLabel does not paint its background, so the Window colour set above shows only
        // with this on.
        pane->setAutoFillBackground(true);
    }
    SetPaneEnabled(3, m_bIdentify);
    SetPaneEnabled(4, m_bInsert);
    statusBar()->update();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The event also comes when the window loses activation; the colours are read again only on
    // gaining it, which picks up a setting changed in the meantime.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ApplyIndicatorColours();
}

void CMainFrame::RestoreStandardLayout()
{
    // The constructor makes all three bars, so these lookups find them.
    ToolBar(IDR_MAINFRAME)->setVisible(true);
    ToolBar(IDR_MASTERS)->setVisible(true);
    ToolBar(IDR_MASTERS_3D)->setVisible(false);
    m_pOutput->setVisible(true);
    statusBar()->setVisible(true);
}

bool CMainFrame::IsCommandKey(const QKeyEvent& key) const
{
    // Without the keypad flag, a key of the numeric pad matches the same combination as its twin
    // on the main keyboard.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // A match on either the key Qt reports or the one kv::PhysicalKey gives is enough.
    return m_commandKeys.contains(QKeyCombination(modifiers, Qt::Key(key.key())))
           || m_commandKeys.contains(QKeyCombination(modifiers, Qt::Key(kv::PhysicalKey(&key))));
}

bool CMainFrame::CommandKeyWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it matches shortcuts, so a state set here already counts
    // for this press. The filter sees the events of the whole application, and the event may climb
    // to parent widgets; the focus test keeps it to one update.
    if (event->type() == QEvent::ShortcutOverride && watched == QApplication::focusObject()) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Keys pressed in another top-level window, a dialog for example, cause no update.
        if (widget != nullptr && widget->window() == &m_frame && m_frame.IsCommandKey(*static_cast<QKeyEvent*>(event)))
            m_frame.UpdateCommandStates();
    }
    // The event is never consumed, so the shortcut is matched as usual afterwards.
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A pane that is off is a disabled widget, but a filter sees the mouse event before the
        // widget drops it, so a click can also turn a mode on.
        if (watched == m_panes.value(1)) {
            emit masterPaneClicked();
        } else if (watched == m_panes.value(3)) {
            // The command toggles the mode and the pane, as from the menu.
            emit commandTriggered(ID_IDENTIFY_MODE);
        } else if (watched == m_panes.value(4)) {
            emit commandTriggered(ID_INSERT_MODE);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
