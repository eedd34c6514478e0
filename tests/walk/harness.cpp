/*
 * Drives a program's windows with generated user actions and checks the result after each. Run has
 * RapidCheck make a sequence, which passes through Step one action at a time, while the Answerer's
 * timer deals with the menus and dialogs that open. A failed check throws, and RapidCheck shortens
 * the sequence. A crash ends the process, so PrintDyingLog, reaching the walk through g_running,
 * saves the actions begun; a later run's Shrink replays parts of them in child processes.
 */
#include "tests/walk/harness.h"

#include "tabulon/grid/dbgrid.h"
#include "tests/walk/gridcheck.h"

#include <QAbstractButton>
#include <QAbstractPrintDialog>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

// Being weak, the symbol is null in a build without a sanitizer runtime; the Walk constructor
// tests it before calling.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace walk {

namespace {

// Names of dynamic properties set on the dialogs and popups themselves, so the state of an answer
// lives and goes with its widget: the rounds tried, whether an answer is under way, and the last
// value of a progress bar.
const char* const kTries = "walkAnswerTries";
const char* const kAnswering = "walkAnswering";
const char* const kProgress = "walkProgress";

// The walk running now, for the report of a run that dies in an action.
Walk* g_running = nullptr;

// Where a dying walk writes the part of its sequence it has done: made
// only by a death, so that its being there tells one.
char g_deathFile[4096] = {};

// write may take fewer bytes than it is given, so the loop goes on from where it stopped. An error
// ends it quietly, as a dying process has nobody left to tell. Nothing is buffered that could be
// lost when the process goes.
void WriteAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Reached from the sanitizer's callback or from OnDeadlySignal. Clearing g_running at the end
// makes a second call return at once, so a death that passes through both prints one log.
void PrintDyingLog()
{
    if (g_running == nullptr)
        return;
    std::fprintf(stderr, "\nwalk %s: the program died, seed %llu; the actions since its start:\n",
                 g_running->GetSettings().program.c_str(),
                 static_cast<unsigned long long>(g_running->GetSettings().seed));
    for (const std::string& line : g_running->Log())
        std::fprintf(stderr, "  %s\n", line.c_str());
    std::fflush(stderr);
    if (const int fd = g_deathFile[0] != 0 ? ::open(g_deathFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
        fd >= 0) {
        // The actions begun so far, the one it died in the last.
        const std::vector<std::string>& written = g_running->Written();
        // Written holds the whole planned sequence and Log gets one entry per Step, so the shorter
        // of the two is what was begun: of 50 planned actions with 12 logged, the first 12 are
        // saved.
        for (size_t i = 0; i < written.size() && i < g_running->Log().size(); ++i)
            WriteAll(fd, written[i]);
        ::close(fd);
    }
    g_running = nullptr;
}

void OnDeadlySignal(int signal)
{
    PrintDyingLog();
    // With the default handling back in place, the raised signal ends the process as it would have
    // without the walk, and the parent sees the real cause. Without this line the raise would lead
    // back into this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A variable that is unset, empty or not wholly a number, such as "12x", gives the fallback.
long long EnvNumber(const char* name, long long fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    return ok ? number : fallback;
}

// Leaves the words of a menu or button text: "&Open\tCtrl+O" becomes "Open". The path names and
// the button search both compare texts in this form.
QString Plain(QString text)
{
    return text.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0).trimmed();
}

QString DialogName(const QWidget& dialog)
{
    const QString title = dialog.windowTitle();
    return QStringLiteral("%1 «%2»").arg(QString::fromLatin1(dialog.metaObject()->className()),
                                         title.isEmpty() ? dialog.objectName() : title);
}

// A key the user presses in a dialog before he answers it.
const KeyStroke kDialogKeys[] = {
    {Qt::Key_Tab, Qt::NoModifier, "Tab"},   {Qt::Key_Down, Qt::NoModifier, "Down"},
    {Qt::Key_Up, Qt::NoModifier, "Up"},     {Qt::Key_1, Qt::NoModifier, "1"},
    {Qt::Key_5, Qt::NoModifier, "5"},       {Qt::Key_A, Qt::NoModifier, "a"},
    {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
};

}   // namespace

// ---------------------------------------------------------------- settings and actions

Settings ReadSettings(const std::string& program, int perStart, int shortWalk)
{
    Settings settings;
    settings.program = program;
    settings.perStart = perStart;
    // A fixed seed per program unless one is given: the short walk repeats.
    uint64_t fallback = 20261217;
    // The cast to uint8_t keeps a byte above 127 from being sign-extended, so a name gives the
    // same seed whether char is signed or not. The multiplication may wrap, which is defined for
    // unsigned numbers. The program name "a" comes to 628097824.
    for (char c : program)
        fallback = fallback * 31 + uint64_t(uint8_t(c));
    settings.seed = uint64_t(EnvNumber("KV_WALK_SEED", static_cast<long long>(fallback % 1000000007ULL)));
    // At least one action, since with zero the walk would count as spent before its first
    // sequence.
    settings.actions = std::max(1LL, EnvNumber("KV_WALK_ACTIONS", shortWalk));
    return settings;
}

// RapidCheck finds this by argument lookup when it prints a counterexample, which then shows the
// readable line instead of the numbers.
void showValue(const Action& action, std::ostream& os)
{
    os << "\n    " << action.line;
}

std::string WriteActions(const std::vector<Action>& actions)
{
    // One action a line: kind, numbers, answers, the text in hex (or "-"),
    // then the printed line for the reader.
    std::string out;
    for (const Action& action : actions) {
        // In hex a text with blanks or line breaks stays one field on one line. Kind 3 with the
        // numbers 5 and 0, answers 7 and the text "1" is written as "3 5 0 7 31" and then its
        // line. An empty text needs the "-", because reading by >> would skip over nothing and
        // take the first word of the line as the text.
        const QByteArray text = action.text.toUtf8().toHex();
        out += std::to_string(action.kind) + ' ' + std::to_string(action.a) + ' ' + std::to_string(action.b) + ' '
            + std::to_string(action.answers) + ' ' + (text.isEmpty() ? std::string("-") : text.toStdString()) + ' '
            + action.line + '\n';
    }
    return out;
}

std::vector<Action> ReadActions(const std::string& text)
{
    std::vector<Action> actions;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Empty lines and lines starting with # are passed over, so a saved sequence can be
        // annotated by hand.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Action action;
        std::string hex;
        // A line with too few fields, or with a word where a number belongs, is dropped whole
        // instead of giving a half-filled action.
        if (!(fields >> action.kind >> action.a >> action.b >> action.answers >> hex))
            continue;
        if (hex != "-")
            action.text = QString::fromUtf8(QByteArray::fromHex(QByteArray::fromStdString(hex)));
        // The rest of the line keeps its inner blanks; std::ws takes away the one that separates
        // it from the text field.
        std::getline(fields >> std::ws, action.line);
        actions.push_back(action);
    }
    return actions;
}

// The printed line is made inside the mapping, so when RapidCheck shortens a number the line is
// made anew and still tells what the action does. The third value seeds the Answerer for this
// action, see Walk::Step.
rc::Gen<Action> MakeAction(int kind, rc::Gen<int> a, rc::Gen<int> b, std::function<std::string(int, int)> line)
{
    return rc::gen::map(rc::gen::tuple(std::move(a), std::move(b), rc::gen::arbitrary<uint32_t>()),
                        [kind, line](const std::tuple<int, int, uint32_t>& values) {
                            Action action;
                            action.kind = kind;
                            action.a = std::get<0>(values);
                            action.b = std::get<1>(values);
                            action.answers = std::get<2>(values);
                            action.line = line(action.a, action.b);
                            return action;
                        });
}

// The counterpart for an action that carries a text instead of numbers: a and b are not set here,
// and the line is built from the text.
rc::Gen<Action> MakeTextAction(int kind, rc::Gen<QString> text, std::function<std::string(const QString&)> line)
{
    return rc::gen::map(rc::gen::pair(std::move(text), rc::gen::arbitrary<uint32_t>()),
                        [kind, line](const std::pair<QString, uint32_t>& values) {
                            Action action;
                            action.kind = kind;
                            action.text = values.first;
                            action.answers = values.second;
                            action.line = line(action.text);
                            return action;
                        });
}

// The action carries the index into keys, not the key itself. The upper end of inRange is
// excluded, so the index stays valid, but keys must not be empty or there is no index to draw. The
// lambda holds a copy of the list because the generator outlives this call.
rc::Gen<Action> KeyAction(int kind, const std::vector<KeyStroke>& keys)
{
    return MakeAction(kind, rc::gen::inRange<int>(0, int(keys.size())), rc::gen::just(0),
                      [keys](int a, int) { return std::string("key ") + keys[size_t(a)].name; });
}

rc::Gen<QString> TypedText(int length)
{
    static const QString kChars = QStringLiteral("0123456789,.-aZxЛистрамек ");
    // Characters are drawn as indices, so shortening works on plain numbers and drops or lowers
    // them. Picks 0, 1, 2, 3 with length 3 give "012". An empty draw becomes "1", so that the
    // action types something.
    return rc::gen::map(rc::gen::container<std::vector<int>>(rc::gen::inRange<int>(0, int(kChars.size()))),
                        [length](const std::vector<int>& picks) {
                            QString text;
                            for (size_t i = 0; i < picks.size() && int(i) < length; ++i)
                                text += kChars.at(picks[i]);
                            return text.isEmpty() ? QStringLiteral("1") : text;
                        });
}

// ---------------------------------------------------------------- the user's input

QWidget* FocusTarget(QWidget* fallback)
{
    // A modal dialog comes first, because the windows behind it take no input while it is open.
    // The focus widget, the active window and the caller's fallback follow; the result is null
    // when there is none of these and the fallback is null.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return fallback;
}

void PressKey(const KeyStroke& key, QWidget* fallback)
{
    QWidget* target = FocusTarget(fallback);
    if (target == nullptr)
        return;
    QTest::keyClick(target, Qt::Key(key.key), Qt::KeyboardModifiers(key.modifiers));
}

void TypeText(const QString& text, QWidget* fallback)
{
    for (const QChar c : text) {
        // Asked again for each character, since the one before may have moved the focus or opened
        // a dialog that now gets the rest.
        QWidget* target = FocusTarget(fallback);
        if (target == nullptr)
            return;
        // The key code of a letter is its capital, as the keyboard gives it.
        const int code = c.isLetterOrNumber() ? int(c.toUpper().unicode())
                         : c == QLatin1Char(' ') ? int(Qt::Key_Space)
                                                 : int(c.unicode());
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key(code), QString(c), Qt::NoModifier);
        // The press may have closed or replaced the widget it went to, so the release goes to
        // whatever holds the focus now.
        if (QWidget* now = FocusTarget(fallback))
            QTest::sendKeyEvent(QTest::Release, now, Qt::Key(code), QString(c), Qt::NoModifier);
    }
}

namespace {

void CloseOpenMenus()
{
    // One round for each nested menu, innermost first. The fixed number of rounds ends the loop
    // even if a popup keeps coming back.
    for (int i = 0; i < 5; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return;
        QTest::keyClick(popup, Qt::Key_Escape);
        QApplication::processEvents();
        // The popup is touched again only while it is still the active one, that is, when Escape
        // did not close it.
        if (QApplication::activePopupWidget() == popup)
            popup->close();
    }
}

QList<QAction*> Entries(QMenu& menu)
{
    QList<QAction*> entries;
    // Disabled entries stay in the list: a user can click them too, and ChooseInMenu marks them in
    // its path.
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible())
            entries.append(action);
    return entries;
}

}   // namespace

namespace {

// The menu of the title opened by the mouse, an entry chosen by pick
// (from the entries shown, at depth 0 in the menu, 1 in a submenu) and
// clicked; a submenu opens under the pointer first.
using MenuPick = std::function<QAction*(const QList<QAction*>& entries, int depth)>;
QString ChooseInMenu(QMenuBar& bar, QAction& title, const MenuPick& pick, Answerer& answerer, QString* shortcut)
{
    // While the flag is set Answerer::Tick leaves popups alone; otherwise its timer would choose
    // in the very menu being walked here. Each way out of this function has to clear it again, or
    // later context menus and drop-downs would stay unanswered.
    answerer.SetMenuBusy(true);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.actionGeometry(&title).center());
    QApplication::processEvents();
    QMenu* menu = title.menu();
    QString path = Plain(title.text());
    // If the click did not open the menu there are no entries, pick is not asked, and the function
    // ends with an empty path.
    QList<QAction*> entries = menu->isVisible() ? Entries(*menu) : QList<QAction*>();
    QAction* chosen = entries.isEmpty() ? nullptr : pick(entries, 0);
    // One level of submenu is followed. A choice that is itself a submenu after this, or a
    // disabled one, ends below without a click.
    if (chosen != nullptr && chosen->menu() != nullptr && chosen->isEnabled()) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        QApplication::processEvents();
        path += QLatin1Char('/') + Plain(chosen->text());
        menu = chosen->menu();
        // It opens after the menu's own pause.
        (void)QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000);
        entries = menu->isVisible() ? Entries(*menu) : QList<QAction*>();
        chosen = entries.isEmpty() ? nullptr : pick(entries, 1);
    }
    if (chosen == nullptr || chosen->menu() != nullptr) {
        answerer.SetMenuBusy(false);
        CloseOpenMenus();
        return QString();
    }
    path += QLatin1Char('/') + Plain(chosen->text());
    if (shortcut != nullptr)
        *shortcut = chosen->shortcut().toString();
    if (!chosen->isEnabled())
        path += QStringLiteral(" (disabled)");
    // What the entry opens is the answerer's again; a disabled entry
    // leaves the menu open, which stays the action's until it is closed.
    const bool enabled = chosen->isEnabled();
    if (enabled)
        answerer.SetMenuBusy(false);
    // Notes which entry really ran, to be compared with the one clicked. The lambda writes to a
    // local variable, so the connection is cut before the function returns.
    QString triggered;
    const QMetaObject::Connection noted =
        QObject::connect(menu, &QMenu::triggered, [&triggered](QAction* action) { triggered = Plain(action->text()); });
    // An entry that opens a modal dialog with an event loop of its own keeps this call from
    // returning until the dialog is gone. That is why the answerer must have been released before
    // the click.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    QApplication::processEvents();
    QObject::disconnect(noted);
    CloseOpenMenus();
    answerer.SetMenuBusy(false);
    if (!triggered.isEmpty() && triggered != Plain(chosen->text()))
        path += QStringLiteral(" (but «%1» ran)").arg(triggered);
    return path;
}

QList<QAction*> MenuTitles(QMainWindow& window)
{
    QList<QAction*> tops;
    // Titles that cannot be opened are left out, so a number taken modulo this list leads to a
    // menu that can.
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() != nullptr && action->isVisible() && action->isEnabled())
            tops.append(action);
    return tops;
}

}   // namespace

QString ChooseMenu(QMainWindow& window, int top, int entry, Answerer& answerer, QString* shortcut)
{
    const QList<QAction*> tops = MenuTitles(window);
    if (tops.isEmpty())
        return QString();
    // Out-of-range and negative numbers are folded into the lists, so a generated pair finds an
    // entry in whatever menus there are. With three titles, top -4 gives 4 % 3 = 1, the second
    // title. Entry 23 among five entries gives 23 % 5 = 3, the fourth; in a submenu of two it
    // gives 23 / 7 = 3 and 3 % 2 = 1, the second.
    const unsigned number = unsigned(std::abs(entry));
    // A submenu's entry from the rest of the number.
    return ChooseInMenu(*window.menuBar(), *tops.at(std::abs(top) % tops.size()),
                        [number](const QList<QAction*>& entries, int depth) {
                            return entries.at(int((depth == 0 ? number : number / 7) % unsigned(entries.size())));
                        },
                        answerer, shortcut);
}

QString ChooseMenuEntry(QMainWindow& window, QAction& wanted, Answerer& answerer)
{
    // The entry itself, or the submenu that holds it.
    auto holds = [&wanted](QAction* entry) {
        return entry == &wanted || (entry->menu() != nullptr && entry->menu()->actions().contains(&wanted));
    };
    // Looks for the title whose menu holds the wanted entry, directly or one submenu down, and
    // then goes there by mouse as ChooseMenu does. The result is empty when no enabled title leads
    // to it.
    for (QAction* title : MenuTitles(window)) {
        const QList<QAction*> entries = title->menu()->actions();
        if (std::none_of(entries.begin(), entries.end(), holds))
            continue;
        return ChooseInMenu(*window.menuBar(), *title,
                            [&holds](const QList<QAction*>& shown, int) {
                                // The same test serves both levels: in the menu it finds the entry
                                // or the submenu around it, in the submenu the entry itself. An
                                // entry that is hidden is not among those shown, so the choice
                                // comes to nothing.
                                const auto it = std::find_if(shown.begin(), shown.end(), holds);
                                return it != shown.end() ? *it : nullptr;
                            },
                            answerer, nullptr);
    }
    return QString();
}

QString ClickCell(CICDbGrid& grid, int row, int col, bool twice)
{
    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    if (rows < 2 || cols < 1)
        return QString();
    // Row 0 is the caption and is left to ClickCaption: with five rows, row 9 becomes 1 + 9 % 4 =
    // 2. Columns start from 0, so the first column can be clicked too.
    const int r = 1 + std::abs(row) % (rows - 1);
    const int c = std::abs(col) % cols;
    // The cell has to be scrolled into view before its rectangle is asked for, as the click is
    // aimed at the rectangle's centre in the viewport.
    grid.EnsureVisible(r, c);
    QRect cell;
    if (!grid.GetCellRect(r, c, &cell))
        return QString();
    if (twice)
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    else
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    return QStringLiteral("%1 %2").arg(r).arg(c);
}

QString ClickCaption(CICDbGrid& grid, int col)
{
    const int cols = grid.GetColumnCount();
    if (grid.GetRowCount() < 1 || cols < 1)
        return QString();
    const int c = std::abs(col) % cols;
    // The caption is row 0, so the scrolling is asked for row 1, to bring the column into view; a
    // grid with no row below its caption uses row 0.
    grid.EnsureVisible(std::min(1, grid.GetRowCount() - 1), c);
    QRect cell;
    if (!grid.GetCellRect(0, c, &cell))
        return QString();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    return QString::number(c);
}

QString ClickControl(QWidget& window, int index)
{
    QList<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Grids, the widgets placed directly in them and menu bars are passed over, as ClickCell,
        // ClickCaption and ChooseMenu work those.
        if (!child->isVisible() || !child->isEnabled() || qobject_cast<CGridCtrl*>(child) != nullptr
            || qobject_cast<CGridCtrl*>(child->parentWidget()) != nullptr || qobject_cast<QMenuBar*>(child) != nullptr)
            continue;
        if (qobject_cast<QAbstractButton*>(child) != nullptr || qobject_cast<QComboBox*>(child) != nullptr
            || qobject_cast<QLineEdit*>(child) != nullptr || qobject_cast<QTabBar*>(child) != nullptr
            || qobject_cast<QListWidget*>(child) != nullptr)
            controls.append(child);
    }
    if (controls.isEmpty())
        return QString();
    // One number chooses both the control and the place in it. With four controls, index 30 takes
    // 30 % 4 = 2, the third; if that is a tab bar with three tabs, 30 / 13 = 2 takes its third
    // tab. Dividing by 13 lets the same control come up with different tabs or rows.
    const unsigned pick = unsigned(std::abs(index));
    QWidget* control = controls.at(int(pick % unsigned(controls.size())));
    QString name = QString::fromLatin1(control->metaObject()->className());
    QPoint where = control->rect().center();
    if (auto* tabs = qobject_cast<QTabBar*>(control); tabs != nullptr && tabs->count() > 0) {
        const int tab = int(pick / 13 % unsigned(tabs->count()));
        where = tabs->tabRect(tab).center();
        name += QLatin1Char(' ') + Plain(tabs->tabText(tab));
    } else if (auto* list = qobject_cast<QListWidget*>(control); list != nullptr && list->count() > 0) {
        const int row = int(pick / 13 % unsigned(list->count()));
        // The row is scrolled into view first, since its rectangle is given in viewport
        // coordinates; the click then goes to the viewport for the same reason.
        list->scrollToItem(list->item(row));
        where = list->visualItemRect(list->item(row)).center();
        control = list->viewport();
        name += QStringLiteral(" row %1").arg(row);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // A button that shows a picture alone is named by its tool tip.
        name += QLatin1Char(' ') + Plain(button->text().isEmpty() ? button->toolTip() : button->text());
    } else if (!control->objectName().isEmpty()) {
        name += QLatin1Char(' ') + control->objectName();
    }
    // The click comes last, with the name already built, because it may close the window and take
    // the control with it.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, where);
    return name;
}

void Activate(QWidget& window)
{
    // A modal dialog keeps the input to itself, so raising the window behind it would gain
    // nothing.
    if (QApplication::activeModalWidget() != nullptr)
        return;
    if (!window.isVisible())
        window.show();
    // activateWindow is a request that the window system may leave unanswered, so the application
    // is also told directly which window is active; FocusTarget depends on that.
    if (QApplication::activeWindow() != &window) {
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
}

void Settle()
{
    // Handling one event can post others, hence more than one pass. Timers that are not yet due
    // are not waited for.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void ForgetEarlierStarts()
{
    // Leftover windows would be searched by BoundGrids and could take the focus, so a new start
    // begins by closing them. The clipboard is emptied as well, as a paste would otherwise depend
    // on the sequence before and a shortened one would not repeat.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->close();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    // processEvents does not carry out deleteLater, so the pending deletions are sent by hand
    // before the last events are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle();
}

// ---------------------------------------------------------------- dialogs

QPushButton* FindButton(QWidget& dialog, const QStringList& texts)
{
    // A button inside another window that is a child of this dialog is not taken. The texts are
    // compared without their mnemonic marks, and the first fitting button in the dialog's own
    // order wins, not the first text of the list.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisible() && button->window() == &dialog && texts.contains(Plain(button->text())))
            return button;
    return nullptr;
}

// Accepts null, so a FindButton result can be passed straight in. True means that the click was
// sent, not that the dialog closed.
bool ClickButton(QPushButton* button)
{
    if (button == nullptr || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

Answerer::Answerer()
{
    // The timer also fires inside the event loop of a modal dialog. That is how a dialog gets its
    // answer while the action that opened it is still waiting in its call.
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start();
}

Answerer::~Answerer() = default;

QStringList Answerer::TakeFailures()
{
    // Hands the list over and leaves an empty one, so a failure is reported once. Step also calls
    // this before an action to drop what an earlier one left.
    return std::exchange(m_failures, {});
}

QStringList Answerer::TakeAnswered()
{
    return std::exchange(m_answered, {});
}

void Answerer::Tick()
{
    // A tick takes on one thing, a menu, another popup or a modal dialog, in that order, since an
    // open popup holds the input in front of the dialog. The property set on the widget keeps the
    // following ticks from starting on it a second time.
    if (!m_menuBusy)
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            popup != nullptr && !popup->property(kAnswering).toBool()) {
            // A context menu: an entry chosen at random, or closed. From a
            // timer of its own, so that what the entry opens is answered too.
            popup->setProperty(kAnswering, true);
            const QPointer<QMenu> open(popup);
            const unsigned pick = unsigned(m_random());
            QTimer::singleShot(0, popup, [open, pick] {
                const QList<QAction*> entries = Entries(*open);
                // One pick in three closes the menu; the others use the quotient. Pick 9 closes
                // it, while pick 10 among four entries takes 10 / 3 = 3, the fourth.
                if (pick % 3 == 0 || entries.isEmpty()) {
                    CloseOpenMenus();
                    return;
                }
                QAction* chosen = entries.at(int(pick / 3 % unsigned(entries.size())));
                if (chosen->menu() != nullptr || !chosen->isEnabled()) {
                    CloseOpenMenus();
                    return;
                }
                QTest::mouseClick(open, Qt::LeftButton, Qt::NoModifier, open->actionGeometry(chosen).center());
                // The click may have run a whole dialog, and the menu can be gone by now; the
                // QPointer tells.
                if (open)
                    CloseOpenMenus();
            });
            return;
        }
    if (QWidget* popup = QApplication::activePopupWidget();
        !m_menuBusy && popup != nullptr && qobject_cast<QMenu*>(popup) == nullptr && !popup->property(kAnswering).toBool()) {
        // A list box's drop-down: a line taken with the arrows and Enter, or Escape.
        popup->setProperty(kAnswering, true);
        const QPointer<QWidget> open(popup);
        const unsigned pick = unsigned(m_random());
        QTimer::singleShot(0, popup, [open, pick] {
            // The list inside the drop-down usually has the focus, so the keys go there, or to the
            // popup when nothing in it has.
            const QPointer<QWidget> target(open->focusWidget() != nullptr ? open->focusWidget() : open.data());
            // Pick 8 presses Down 8 / 3 % 4 = 2 times and then Enter; pick 9 presses nothing. The
            // target is tested before each key because a key can close the drop-down and destroy
            // it.
            if (pick % 3 != 0) {
                for (unsigned i = 0; i < pick / 3 % 4 && target; ++i)
                    QTest::keyClick(target, Qt::Key_Down);
                if (target)
                    QTest::keyClick(target, Qt::Key_Return);
            }
            // Reached by a pick that takes no line, and by a drop-down that Enter did not close.
            if (open && open->isVisible())
                open->close();
        });
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    // The main window is left alone even when it is modal itself, as it belongs to the actions and
    // not to the answers.
    if (modal == nullptr || !modal->isVisible() || modal->property(kAnswering).toBool() || modal == m_main)
        return;
    modal->setProperty(kAnswering, true);
    const QPointer<QWidget> open(modal);
    QTimer::singleShot(0, modal, [this, open] {
        if (open == nullptr)
            return;
        // The answer may open a further dialog and wait in it; this one stays marked meanwhile,
        // and later ticks see to the inner one. If the dialog is still there afterwards, clearing
        // the mark lets the next tick make another round.
        Answer(open);
        if (open)
            open->setProperty(kAnswering, false);
    });
}

// Gets firmer with each round on the same dialog. Rounds 1 to 6 go to m_special and, for a
// QDialog, to AnswerDefault; rounds 7 to 12 press a leaving button or Escape; round 13 records a
// failure and closes by force. A modal window that is no QDialog gets the leaving button or Escape
// from the first round on, unless m_special deals with it.
void Answerer::Answer(QWidget* modal)
{
    // A progress window the user told to go on is still at work while its
    // bar moves: only one whose bar stands still has stayed open.
    if (auto* bar = modal->findChild<QProgressBar*>(); bar != nullptr && qobject_cast<QDialog*>(modal) == nullptr) {
        // A bar that moved sets the count back to 1 and not to 0, so this round becomes the second
        // and the window is not noted as answered once more.
        if (modal->property(kProgress).isValid() && modal->property(kProgress).toInt() != bar->value())
            modal->setProperty(kTries, 1);
        modal->setProperty(kProgress, bar->value());
    }
    const int tries = modal->property(kTries).toInt() + 1;
    modal->setProperty(kTries, tries);
    if (tries == 1)
        m_answered.append(DialogName(*modal));
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (tries > 12) {
        m_failures.append(QStringLiteral("%1 stays open after Cancel and Escape").arg(DialogName(*modal)));
        // reject alone may be overridden by the dialog, so a window still visible is hidden as
        // well. The failure is already recorded and Step reports it; the closing is there to let
        // the action return.
        if (dialog != nullptr)
            dialog->reject();
        if (modal->isVisible())
            modal->hide();
        return;
    }
    // The program's own answer comes first and returns true when it has dealt with the dialog.
    // After six rounds it is no longer asked, so an answer that leads nowhere cannot hold the
    // walk.
    if (tries <= 6 && m_special && m_special(*modal, m_random))
        return;
    if (dialog == nullptr || tries > 6) {
        // Cancel, else Escape, as a user leaves a dialog he cannot fill in.
        if (!ClickButton(FindButton(*modal, {QStringLiteral("Отмена"), QStringLiteral("Cancel"),
                                              QStringLiteral("Закрыть"), QStringLiteral("Нет"),
                                              QStringLiteral("Прервать")})))
            QTest::keyClick(FocusTarget(modal), Qt::Key_Escape);
        return;
    }
    AnswerDefault(*dialog);
}

void Answerer::AnswerDefault(QDialog& dialog)
{
    const QStringList cancel = {QStringLiteral("Отмена"), QStringLiteral("Cancel"), QStringLiteral("Закрыть"),
                                QStringLiteral("Close")};
    // Printing and file dialogs reach past the program: left with Cancel.
    if (qobject_cast<QAbstractPrintDialog*>(&dialog) != nullptr || qobject_cast<QPageSetupDialog*>(&dialog) != nullptr
        || qobject_cast<QFileDialog*>(&dialog) != nullptr) {
        if (!ClickButton(FindButton(dialog, cancel)))
            dialog.reject();
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        // What an event handler threw and nobody caught is reported in
        // this box: a fault, not the program's answer to the user.
        if (box->text().startsWith(QStringLiteral("Внутренняя ошибка программы")))
            m_failures.append(QStringLiteral("an event handler threw: ") + box->text());
        // A message box is answered with one of its usable buttons at random, so both the yes and
        // the no of a question are tried.
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : box->buttons())
            if (button->isVisible() && button->isEnabled())
                buttons.append(button);
        if (buttons.isEmpty())
            QTest::keyClick(FocusTarget(box), Qt::Key_Escape);
        else
            QTest::mouseClick(buttons.at(int(m_random() % unsigned(buttons.size()))), Qt::LeftButton);
        return;
    }
    // Of ten choices three press OK, one Apply or else OK, two Cancel, one Enter, one Escape, and
    // two send a key from kDialogKeys. That key leaves the dialog to a later round, so several
    // fields can be worked before it is closed. A button that is not found or is disabled falls
    // through to the Escape at the end.
    const unsigned choice = unsigned(m_random() % 10);
    // The first two look alike, but one is spelled in Latin letters and the other in Cyrillic;
    // with one of them missing, buttons written the other way would not be found.
    const QStringList ok = {QStringLiteral("OK"), QStringLiteral("ОК"), QStringLiteral("Ок"), QStringLiteral("Да"),
                            QStringLiteral("Готово"), QStringLiteral("Выбрать")};
    const QStringList apply = {QStringLiteral("Применить"), QStringLiteral("Apply")};
    switch (choice) {
    case 0: case 1: case 2:
        if (ClickButton(FindButton(dialog, ok)))
            return;
        break;
    case 3:
        if (ClickButton(FindButton(dialog, apply)) || ClickButton(FindButton(dialog, ok)))
            return;
        break;
    case 4: case 5:
        if (ClickButton(FindButton(dialog, cancel)))
            return;
        break;
    case 6:
        QTest::keyClick(FocusTarget(&dialog), Qt::Key_Return);
        return;
    case 7:
        break;
    default: {
        const KeyStroke& key = kDialogKeys[m_random() % std::size(kDialogKeys)];
        QTest::keyClick(FocusTarget(&dialog), Qt::Key(key.key), Qt::KeyboardModifiers(key.modifiers));
        return;
    }
    }
    QTest::keyClick(FocusTarget(&dialog), Qt::Key_Escape);
}

// ---------------------------------------------------------------- the walk

Walk::Walk(Settings settings) : m_settings(std::move(settings))
{
    // RapidCheck prints the seed of its configuration: the walk's own.
    if (!qEnvironmentVariableIsSet("RC_PARAMS"))
        qputenv("RC_PARAMS", QByteArray("seed=") + QByteArray::number(qulonglong(m_settings.seed)));
    // The offscreen platform's notes on every raise and grab say nothing
    // about the program.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.startsWith(QStringLiteral("This plugin does not support"))
                || message.endsWith(QStringLiteral("not accepted by receiving widget")))
                return;
            if (previous != nullptr)
                previous(type, context, message);
            else
                std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        });
    // The walk made last is the one a death is reported for.
    g_running = this;
    // The path is copied now, so that the dying process has it ready in a fixed buffer. One that
    // does not fit with its closing zero is left out, and no file is made then. A run that
    // shortens a death writes none either, as the deaths it deals with are its children's.
    if (const QByteArray death = qgetenv("KV_WALK_DEATH_FILE");
        size_t(death.size()) < sizeof g_deathFile && !qEnvironmentVariableIsSet("KV_WALK_SHRINK")) {
        std::copy(death.begin(), death.end(), g_deathFile);
        g_deathFile[death.size()] = 0;
    }
    // A sanitizer reports a crash itself, with where it happened, then
    // calls back; a handler of the walk's own would take its place.
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(PrintDyingLog);
    } else {
        std::signal(SIGSEGV, OnDeadlySignal);
    }
    // An uncaught exception and a failed assert both end in abort, so this signal is taken with or
    // without a sanitizer.
    std::signal(SIGABRT, OnDeadlySignal);
}

Walk::~Walk()
{
    // Another walk may have registered itself since, and its entry must stay.
    if (g_running == this)
        g_running = nullptr;
}

bool Walk::Spent() const
{
    // After a failure the walk is not spent, however many actions it has done. RapidCheck then
    // reruns shorter sequences, and returning early from those would look like success and stop
    // the shortening.
    return !m_failed && m_done >= m_settings.actions;
}

std::string Walk::Run(const rc::Gen<Action>& action,
                      const std::function<void(const std::vector<Action>&)>& sequence)
{
    // Shortening is asked for before replaying, so it wins when both variables are set. Neither
    // way uses RapidCheck's search; the generated walk below runs when both are unset or empty.
    if (const QByteArray file = qgetenv("KV_WALK_SHRINK"); !file.isEmpty())
        return Shrink(file.toStdString());
    if (const QByteArray file = qgetenv("KV_WALK_REPLAY"); !file.isEmpty()) {
        QFile in(QString::fromLocal8Bit(file));
        if (!in.open(QIODevice::ReadOnly))
            return "walk " + m_settings.program + ": no file " + file.toStdString() + " to replay";
        const std::vector<Action> actions = ReadActions(in.readAll().toStdString());
        std::string failure = Replay(actions, sequence);
        std::printf("walk %s: %zu actions replayed, %s\n", m_settings.program.c_str(), actions.size(),
                    failure.empty() ? "every check held" : "a check failed");
        if (!failure.empty())
            std::cout << failure << std::endl;
        return failure;
    }
    rc::detail::TestParams params;
    params.seed = m_settings.seed;
    params.maxSize = m_settings.perStart;
    // Room for sequences that end early (the user closed the program): the
    // spent walk starts no more and its remaining cases cost nothing.
    params.maxSuccess = int(std::min<long long>(1000000, 2 * m_settings.actions + 10));
    params.maxDiscardRatio = 0;
    rc::detail::TestMetadata metadata;
    metadata.id = "walk/" + m_settings.program;
    metadata.description = m_settings.program;
    // RapidCheck lets the size grow from case to case; resize holds it at perStart, so long
    // sequences come up from the first case on. The number of actions in a sequence is still
    // drawn, up to that size.
    const rc::Gen<std::vector<Action>> sequences =
        rc::gen::resize(m_settings.perStart, rc::gen::container<std::vector<Action>>(action));

    const auto start = std::chrono::steady_clock::now();
    const auto result = rc::detail::checkTestable(
        [&] {
            // Returning without a failure counts as a passed case, which is how the cases left
            // over after the budget run through without starting the program.
            if (Spent())
                return;
            // The draw happens inside the property, so RapidCheck can call it again with a
            // shortened sequence in place of the first one.
            const std::vector<Action> actions = *sequences;
            BeginSequence(actions);
            sequence(actions);
        },
        metadata, params);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string failure;
    // Anything but success is told, including an error in the generators themselves.
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream text;
        text << "walk " << m_settings.program << " failed, seed " << m_settings.seed
             << " (KV_WALK_SEED=" << m_settings.seed << " KV_WALK_ACTIONS=" << m_settings.actions
             << "); the shortened sequence from a fresh start:\n";
        rc::detail::printResultMessage(result, text);
        failure = text.str();
        std::cout << failure << std::endl;
    }
    // m_done also counts the steps repeated while shortening, so after a failure it can be well
    // above the number asked for.
    std::printf("walk %s: %lld actions in %.1f s, %.1f actions/s, seed %llu, %d failures\n",
                m_settings.program.c_str(), m_done, seconds, seconds > 0 ? double(m_done) / seconds : 0.0,
                static_cast<unsigned long long>(m_settings.seed), failure.empty() ? 0 : 1);
    std::fflush(stdout);
    return failure;
}

std::string Walk::Replay(const std::vector<Action>& actions,
                         const std::function<void(const std::vector<Action>&)>& sequence)
{
    BeginSequence(actions);
    // No RapidCheck run stands around a replay to catch what RC_FAIL throws, so it is caught here
    // and turned into the returned text. Other exceptions pass through to the test.
    try {
        sequence(actions);
    } catch (const rc::detail::CaseResult& result) {
        return result.description;
    }
    return std::string();
}

void Walk::BeginSequence(const std::vector<Action>& actions)
{
    m_log.clear();
    m_planted = false;
    m_written.clear();
    // The lines are put into their saved form before the first action, so that a dying process has
    // finished strings to write out. The log is emptied for the same start, which keeps the two
    // lists in step.
    for (const Action& action : actions)
        m_written.push_back(WriteActions({action}));
}

void Walk::Note(const QString& detail)
{
    // Joins what an action found out while it ran, such as the path ChooseMenu returns, to that
    // action's line. Before the first Step there is no line to join it to.
    if (!m_log.empty() && !detail.isEmpty())
        m_log.back() += ": " + detail.toStdString();
}

// Runs one action in a fixed order. It is logged before it starts, so that a death inside it still
// names it. The answers are seeded from the action itself, so it draws the same answers when the
// actions before it are left out. The queued events are handled before the checks, so that they
// see the finished state.
void Walk::Step(const Action& action, const std::function<void()>& act, const std::function<QString()>& checks)
{
    m_log.push_back(action.line + " [answers " + std::to_string(action.answers) + "]");
    m_answerer.Seed(action.answers);
    m_answerer.TakeFailures();
    // KV_WALK_TRACE: each action as it starts, for a walk that hangs.
    static const bool trace = qEnvironmentVariableIsSet("KV_WALK_TRACE");
    if (trace)
        std::fprintf(stderr, "walk %s: %s\n", m_settings.program.c_str(), m_log.back().c_str());
    act();
    Settle();
    // KV_WALK_PLANT="<action A>><action B>" (the start of their printed
    // lines): an action B after an action A reads freed memory, a fault
    // planted on purpose to try what a death leaves and how it shortens.
    static const std::string plant = qgetenv("KV_WALK_PLANT").toStdString();
    if (const size_t cut = plant.find('>'); cut != std::string::npos) {
        // The second action is tested before the first one is noted, so an action that fits both
        // halves sets off the fault at its second occurrence. With "key Tab>key Down" a Down does
        // nothing until some Tab came earlier in the same sequence.
        if (m_planted && action.line.rfind(plant.substr(cut + 1), 0) == 0) {
            std::unique_ptr<int[]> block(new int[4]{});
            const int* stale = block.get();
            block.reset();
            // volatile keeps the compiler from dropping a read whose value nobody uses.
            const volatile int read = stale[1];
            (void)read;
        }
        if (action.line.rfind(plant.substr(0, cut), 0) == 0)
            m_planted = true;
    }
    // A long walk tells how far it is.
    if (++m_done % 2000 == 0)
        std::fprintf(stderr, "walk %s: %lld actions\n", m_settings.program.c_str(), m_done);
    // Trouble with dialogs comes first, then the grids, then the program's own checks; a later
    // check is skipped once there is a failure to tell.
    QString failure = m_answerer.TakeFailures().join(QLatin1Char('\n'));
    if (failure.isEmpty())
        failure = CheckBoundGrids();
    if (failure.isEmpty() && checks)
        failure = checks();
    if (!failure.isEmpty()) {
        std::string text = failure.toStdString() + "\nthe actions as done since the start:";
        for (const std::string& line : m_log)
            text += "\n    " + line;
        // Shortening a long walk's failure can take long: what failed is
        // told at once.
        if (!m_failed)
            std::fprintf(stderr, "walk %s: a check failed at action %lld, seed %llu; shortening:\n%s\n",
                         m_settings.program.c_str(), m_done, static_cast<unsigned long long>(m_settings.seed),
                         text.c_str());
        // Set before RC_FAIL, which leaves by an exception. From here on Spent no longer stops the
        // cases, and the message above is not printed again for the shortened reruns.
        m_failed = true;
        RC_FAIL(text);
    }
}

// For a condition outside an action's checks. It ends the sequence by the same exception as Step,
// so it has to be called from inside the sequence that Run or Replay started.
void Walk::Require(const QString& failure, const char* where)
{
    if (failure.isEmpty())
        return;
    m_failed = true;
    RC_FAIL(std::string(where) + ": " + failure.toStdString());
}

// ---------------------------------------------------------------- shortening a death

namespace {

// What one child process that replayed a sequence came to.
struct ChildRun
{
    // Set by ReadReport together with the signature. A child that was killed for taking too long
    // leaves it false, so a hang does not count as the death looked for.
    bool died = false;
    // The sanitizer report's kind and where it happened; alike for the
    // same fault however it was reached.
    std::string signature;
    // The report's first lines.
    std::string report;
    // The actions the child had begun when it died.
    std::vector<Action> done;
};

// A file that cannot be opened reads as empty, which ReadActions turns into no actions.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A frame of the runtime (the sanitizer's own, the C library's) says
// nothing of where the program went wrong.
bool RuntimeFrame(const QString& function)
{
    static const char* const runtime[] = {"__", "operator new", "operator delete", "mem", "str", "abort", "raise",
                                          "std::", "free", "malloc", "realloc", "calloc"};
    // Names are compared by their beginning: "mem" covers memcpy and memmove, "str" covers strlen.
    // What remains at the top of a stack is then taken as the place of the fault.
    for (const char* prefix : runtime)
        if (function.startsWith(QLatin1String(prefix)))
            return true;
    return function.contains(QLatin1String("interceptor"));
}

void ReadReport(const QString& output, ChildRun& run)
{
    static const QRegularExpression sanitizer(QStringLiteral("ERROR: (\\w+Sanitizer): ([\\w-]+)"));
    static const QRegularExpression frame(QStringLiteral("^\\s*#\\d+ 0x[0-9a-f]+ in (.*) (\\S+)$"));
    static const QRegularExpression undefined(QStringLiteral("([^\\s:]+):(\\d+):\\d+: runtime error: ([^\\d'\"]*)"));
    const QStringList lines = output.split(QLatin1Char('\n'));
    // Stops at the first report found, as later ones are often consequences of it.
    for (qsizetype i = 0; i < lines.size() && run.signature.empty(); ++i) {
        QString kind;
        if (const QRegularExpressionMatch m = sanitizer.match(lines[i]); m.hasMatch()) {
            kind = m.captured(1) + QLatin1Char(' ') + m.captured(2);
            // Looks for the first frame outside the runtime in the lines that follow, which gives
            // a signature like "AddressSanitizer heap-use-after-free in Table::Sort()". Memory
            // addresses and process numbers are kept out, as they differ from run to run and no
            // two deaths would compare equal.
            for (qsizetype j = i + 1; j < lines.size() && j < i + 40; ++j)
                if (const QRegularExpressionMatch f = frame.match(lines[j]); f.hasMatch() && !RuntimeFrame(f.captured(1))) {
                    kind += QStringLiteral(" in ") + f.captured(1);
                    break;
                }
        } else if (const QRegularExpressionMatch u = undefined.match(lines[i]); u.hasMatch()) {
            // The pattern takes the message up to its first digit or quote, so the values involved
            // do not get into the signature: "signed integer overflow: 2147483647 + 1" is cut
            // after the colon and blank. That blank is why the format has none before "at".
            kind = QStringLiteral("runtime error: %1at %2:%3")
                       .arg(u.captured(3), QFileInfo(u.captured(1)).fileName(), u.captured(2));
        } else {
            continue;
        }
        run.signature = kind.toStdString();
        run.report = lines.mid(i, 16).join(QLatin1Char('\n')).toStdString();
    }
    // The line PrintDyingLog writes marks a death by signal without a sanitizer. Such deaths share
    // one signature, so they cannot be told apart while shortening.
    if (run.signature.empty() && output.contains(QStringLiteral("the program died"))) {
        run.signature = "a death without a sanitizer's report";
        run.report = output.right(2000).toStdString();
    }
    run.died = !run.signature.empty();
}

// Child processes of this walk executable, each replaying one sequence on
// a home of its own, up to `jobs` at a time.
class Children
{
public:
    Children(std::string test, int timeoutMs) : m_test(std::move(test)), m_timeoutMs(timeoutMs) {}

    // Starts one child for each sequence at once and returns the results in the same order. It
    // sets no limit on their number itself; Shrink hands over no more than its jobs.
    std::vector<ChildRun> Run(const std::vector<std::vector<Action>>& sequences)
    {
        struct Running
        {
            // Declared before the process and so destroyed after it: the folder is removed when
            // the child no longer uses it.
            std::unique_ptr<QTemporaryDir> home;
            std::unique_ptr<QProcess> process;
        };
        std::vector<Running> running;
        for (const std::vector<Action>& actions : sequences) {
            Running child{std::make_unique<QTemporaryDir>(), std::make_unique<QProcess>()};
            const QString home = child.home->path();
            QFile file(home + QStringLiteral("/actions.walk"));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray::fromStdString(WriteActions(actions)));
            // Closing writes out what is buffered, so the child finds the complete file.
            file.close();
            for (const char* folder : {"config", "data", "run", "machine"})
                QDir(home).mkpath(QString::fromLatin1(folder));
            // The runtime folder named by XDG_RUNTIME_DIR has to belong to its owner alone.
            QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // A child that inherited KV_WALK_SHRINK would begin to shorten instead of replaying,
            // since Run looks at that variable first, and it would not leave a death file.
            for (const char* name : {"KV_WALK_SHRINK", "KV_WALK_TRACE"})
                env.remove(QString::fromLatin1(name));
            env.insert(QStringLiteral("KV_WALK_REPLAY"), home + QStringLiteral("/actions.walk"));
            env.insert(QStringLiteral("KV_WALK_DEATH_FILE"), home + QStringLiteral("/died.walk"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
            env.insert(QStringLiteral("KROVETA_MACHINE_DIR"), home + QStringLiteral("/machine"));
            env.insert(QStringLiteral("HOME"), home);
            child.process->setProcessEnvironment(env);
            // The sanitizer and PrintDyingLog write to stderr; merged with stdout, everything is
            // there in one readAll.
            child.process->setProcessChannelMode(QProcess::MergedChannels);
            QStringList arguments;
            // A filter or repeat count given to this run would get in the way of the one added
            // below, which picks the single test to replay. The program's other arguments are
            // passed on.
            for (const QString& argument : QCoreApplication::arguments().mid(1))
                if (!argument.startsWith(QStringLiteral("--gtest_filter")) && !argument.startsWith(QStringLiteral("--gtest_repeat")))
                    arguments << argument;
            // GoogleTest took its own flags out of the arguments.
            if (GTEST_FLAG_GET(also_run_disabled_tests))
                arguments << QStringLiteral("--gtest_also_run_disabled_tests");
            arguments << QStringLiteral("--gtest_filter=") + QString::fromStdString(m_test);
            child.process->start(QCoreApplication::applicationFilePath(), arguments);
            running.push_back(std::move(child));
        }
        std::vector<ChildRun> runs;
        for (Running& child : running) {
            ChildRun run;
            // The children run side by side but are waited for in turn, and the time limit starts
            // when a child's turn comes. One that is killed gives a result without a death, so the
            // count of results still fits the sequences.
            if (!child.process->waitForFinished(m_timeoutMs)) {
                child.process->kill();
                child.process->waitForFinished(5000);
            } else {
                ReadReport(QString::fromLocal8Bit(child.process->readAll()), run);
                if (run.died)
                    run.done = ReadActions(ReadText(child.home->path() + QStringLiteral("/died.walk")).toStdString());
            }
            ++m_count;
            runs.push_back(std::move(run));
        }
        return runs;
    }
    int Count() const { return m_count; }

private:
    std::string m_test;
    int m_timeoutMs;
    int m_count = 0;
};

std::string Lines(const std::vector<Action>& actions)
{
    std::string text;
    for (const Action& action : actions)
        text += "\n    " + action.line + " [answers " + std::to_string(action.answers) + "]";
    return text;
}

} // namespace

// Leaves out parts of the sequence as long as the rest still dies with the same signature. Each
// attempt needs a process of its own, because a crash takes its process along; RapidCheck's own
// shortening cannot be used for that. Both ways out return a text that is not empty, so the test
// calling Run sees a failure.
std::string Walk::Shrink(const std::string& deathFile)
{
    const std::vector<Action> died = ReadActions(ReadText(QString::fromStdString(deathFile)).toStdString());
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The children are told to run the same test that is running here; outside a test the filter
    // lets everything through.
    const std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "*";
    const long long limit = 1000LL * std::max(10LL, EnvNumber("KV_WALK_SHRINK_SECONDS", 600));
    const int jobs = int(std::clamp(EnvNumber("KV_WALK_SHRINK_JOBS", 3), 1LL, 16LL));
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stderr, "walk %s: shortening the %zu actions the program died in, %d at a time\n",
                 m_settings.program.c_str(), died.size(), jobs);

    // The whole sequence once more: the death and its report, and how long
    // a replay takes (a child that takes far longer hangs).
    Children first(name, int(std::min<long long>(limit, 300000)));
    ChildRun confirmed;
    // A second replay is made when the first does not die, before the death is given up as not
    // repeating.
    for (int tries = 0; tries < 2 && !confirmed.died; ++tries)
        confirmed = first.Run({died}).front();
    const std::string head = "walk " + m_settings.program + ", seed " + std::to_string(m_settings.seed);
    if (!confirmed.died) {
        return head + ": the program died, but not again on a fresh start; the actions as they died:" + Lines(died);
    }
    const std::string signature = confirmed.signature;
    // The average length of a confirming replay, taken as at least a second. The limit for later
    // children follows from it: a replay of 10 s gives 3 * 10 + 20 = 50 s, and no limit goes above
    // 300 s.
    const long long once = std::max<long long>(1000, clock.elapsed() / std::max(1, first.Count()));
    Children children(name, int(std::min<long long>(300000, 3 * once + 20000)));

    // Chunks left out while the rest still dies alike, then smaller ones
    // down to single actions.
    std::vector<Action> current = confirmed.done.size() <= died.size() ? confirmed.done : died;
    ChildRun last = confirmed;
    size_t parts = 2;
    bool timeUp = false;
    while (!current.empty()) {
        // No more parts than actions, so a part holds at least one action and each candidate is
        // shorter than what it came from.
        parts = std::min(parts, current.size());
        std::vector<std::vector<Action>> candidates;
        for (size_t i = 0; i < parts; ++i) {
            // Multiplying before dividing spreads the remainder: ten actions in four parts are cut
            // at 0, 2, 5, 7 and 10. The candidate is what remains without the part from begin to
            // end.
            const size_t begin = current.size() * i / parts;
            const size_t end = current.size() * (i + 1) / parts;
            std::vector<Action> rest(current.begin(), current.begin() + long(begin));
            rest.insert(rest.end(), current.begin() + long(end), current.end());
            candidates.push_back(std::move(rest));
        }
        bool shorter = false;
        for (size_t batch = 0; batch < candidates.size() && !shorter; batch += size_t(jobs)) {
            // Stops when one more replay of the usual length would pass the limit; the shortest
            // sequence found so far is still reported.
            if (clock.elapsed() + once > limit) {
                timeUp = true;
                break;
            }
            const std::vector<std::vector<Action>> some(
                candidates.begin() + long(batch), candidates.begin() + long(std::min(candidates.size(), batch + size_t(jobs))));
            const std::vector<ChildRun> runs = children.Run(some);
            // The signature has to be the same, or the search could wander off to another fault.
            // The first fitting candidate is taken and the others of this batch are dropped, as
            // they were cut from the longer sequence.
            for (size_t j = 0; j < runs.size() && !shorter; ++j)
                if (runs[j].died && runs[j].signature == signature) {
                    // A child that died before its last action shows that the rest was not needed,
                    // so its own shorter list is taken.
                    current = runs[j].done.size() < some[j].size() ? runs[j].done : some[j];
                    last = runs[j];
                    shorter = true;
                }
        }
        if (timeUp)
            break;
        // After a success one part is gone, and one part fewer keeps the others about as large as
        // they were. After a round without success the parts double. With eight actions that goes
        // 2, 4, 8; when single actions have been tried and none can be left out, the search is
        // over.
        if (shorter)
            parts = std::max<size_t>(parts - 1, 2);
        else if (parts >= current.size())
            break;
        else
            parts = std::min(parts * 2, current.size());
    }

    // Written beside the death file and named in the message, whose last line is a command that
    // replays the shortened sequence.
    const QString shortFile = QString::fromStdString(deathFile) + QStringLiteral(".short");
    QFile out(shortFile);
    if (out.open(QIODevice::WriteOnly))
        out.write(QByteArray::fromStdString(WriteActions(current)));
    std::ostringstream text;
    text << head << " (KV_WALK_SEED=" << m_settings.seed << "): the program died with " << signature
         << "; the shortened sequence from a fresh start (" << current.size() << " of " << died.size() << " actions, "
         << children.Count() + first.Count() << " replays in " << clock.elapsed() / 1000 << " s"
         << (timeUp ? ", the time up before the shortest" : "") << "):" << Lines(current) << "\nits report:\n"
         << last.report << "\nreplayed by: KV_WALK_REPLAY=" << shortFile.toStdString() << " "
         << QCoreApplication::applicationFilePath().toStdString() << " --gtest_filter=" << name;
    return text.str();
}

}   // namespace walk
