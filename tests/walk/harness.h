#pragma once
// What every program's walk shares: the walk's length and seed from the
// environment, RapidCheck's run over sequences of user actions (each
// sequence on a fresh start of the program), the log of the actions taken,
// the answers to modal dialogs and popup menus from the walk's own random
// numbers, the user's keys, clicks and menu choices through the real event
// path, and the closing line with the actions per second.

#include <rapidcheck.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

class CICDbGrid;
class QAction;
class QDialog;
class QMainWindow;
class QMenu;
class QPushButton;

namespace walk {

// How long the walk runs and from which seed: KV_WALK_ACTIONS and
// KV_WALK_SEED, else the short walk that ctest runs.
struct Settings
{
    std::string program;
    uint64_t seed = 0;
    long long actions = 300;
    // The most actions of one start of the program: a failure is shortened
    // within one start.
    int perStart = 120;
};
// shortWalk: the actions of the short walk (within CTest's time).
Settings ReadSettings(const std::string& program, int perStart = 120, int shortWalk = 300);

// One user action. kind and the numbers mean what the program's walk makes
// of them; line is how the action prints in a failure's sequence; answers
// seeds the random answers of the dialogs and menus the action opens, so
// that a replay answers them alike.
struct Action
{
    int kind = 0;
    int a = 0;
    int b = 0;
    QString text;
    uint32_t answers = 0;
    std::string line;
};
void showValue(const Action& action, std::ostream& os);

// Actions written to a file and read back, every number and the text kept:
// the sequence a dying walk leaves and a child process replays.
std::string WriteActions(const std::vector<Action>& actions);
std::vector<Action> ReadActions(const std::string& text);

// A key the walk presses: the key, its modifiers and its printed name.
struct KeyStroke
{
    int key = 0;
    int modifiers = 0;   // Qt::KeyboardModifiers
    const char* name = "";
};

// Generator helpers: an action of a kind from a generator of its numbers,
// its printed line made from them.
rc::Gen<Action> MakeAction(int kind, rc::Gen<int> a, rc::Gen<int> b,
                           std::function<std::string(int, int)> line);
rc::Gen<Action> MakeTextAction(int kind, rc::Gen<QString> text, std::function<std::string(const QString&)> line);
// A key of the table, printed "key <name>".
rc::Gen<Action> KeyAction(int kind, const std::vector<KeyStroke>& keys);
// Text a user types into a cell or a field: digits, a decimal comma or
// point, Latin and Cyrillic letters, spaces, at most length characters.
rc::Gen<QString> TypedText(int length = 8);

// The modal dialogs and popup menus of a walk, answered from a timer with
// the walk's random numbers: OK, Apply, Cancel, Enter, Escape, a message
// box's buttons, a key typed into the dialog first. A program's walk may
// answer some dialogs itself first (the start's chooser, a file dialog).
class Answerer
{
public:
    // Answers the dialog and returns true, or leaves it to the default.
    using Special = std::function<bool(QWidget& modal, std::mt19937& random)>;

    Answerer();
    ~Answerer();
    void SetSpecial(Special special) { m_special = std::move(special); }
    // A program whose main window is itself modal (the launcher): the
    // walk's actions go there, the answers do not.
    void SetMainWindow(QWidget* window) { m_main = window; }
    void Seed(uint32_t seed) { m_random.seed(seed); }
    std::mt19937& Random() { return m_random; }
    // While set, popup menus are the action's own (a menu it chooses in).
    void SetMenuBusy(bool busy) { m_menuBusy = busy; }
    // What went wrong meanwhile: a dialog that would not close.
    QStringList TakeFailures();
    // The titles of the dialogs answered since the last call.
    QStringList TakeAnswered();

private:
    void Tick();
    void Answer(QWidget* modal);
    void AnswerDefault(QDialog& dialog);

    QTimer m_timer;
    Special m_special;
    QPointer<QWidget> m_main;
    std::mt19937 m_random;
    bool m_menuBusy = false;
    bool m_busy = false;
    QStringList m_failures;
    QStringList m_answered;
};

// The push button of a dialog with one of the texts ("&" ignored), or null.
QPushButton* FindButton(QWidget& dialog, const QStringList& texts);
// A user's click on a button (enabled and shown ones only).
bool ClickButton(QPushButton* button);

// The user's input, through the real event path on the shown, active
// window: keys to the widget that has the focus (through the shortcut map),
// typed text, clicks on real positions, menu entries chosen by the mouse.
QWidget* FocusTarget(QWidget* fallback);
void PressKey(const KeyStroke& key, QWidget* fallback);
void TypeText(const QString& text, QWidget* fallback);
// Top menu index top of the window's menu bar, entry index entry (both
// taken modulo the counts; a submenu's entry by entry / count). Returns
// the entry's text path ("Файл/Открыть..."), empty when none was chosen;
// shortcut: the entry's key ("Ctrl+I"), which tells a row key.
QString ChooseMenu(QMainWindow& window, int top, int entry, Answerer& answerer, QString* shortcut = nullptr);
// The entry of the action chosen by the mouse, in its menu or the submenu
// that holds it; empty when no menu shows it.
QString ChooseMenuEntry(QMainWindow& window, QAction& wanted, Answerer& answerer);
// A click on one of the window's controls a user clicks (buttons, lists,
// boxes, fields, tabs; grids have their own actions), index taken modulo
// their count. Returns what was clicked.
QString ClickControl(QWidget& window, int index);
// A click on a cell of a grid (row and column taken modulo the counts, the
// caption row being row 0), scrolled into view first as a user scrolls.
QString ClickCell(CICDbGrid& grid, int row, int col, bool twice);
QString ClickCaption(CICDbGrid& grid, int col);
// The window the user works in brought to the front and activated.
void Activate(QWidget& window);
// Lets posted events and timers run (a user's pause between actions).
void Settle();
// What an earlier start left in the process closed (windows such as the
// help, the clipboard's contents), so that a sequence replays alike on a
// fresh start: each program's walk calls it before it starts the program.
void ForgetEarlierStarts();

// One walk: RapidCheck runs sequences of actions, each on a fresh start.
class Walk
{
public:
    explicit Walk(Settings settings);
    ~Walk();

    // The property: called with each generated sequence; it starts the
    // program, then calls Step for each action. Returns the failure text
    // (seed, shortened sequence, what differs), empty when the walk held.
    // KV_WALK_REPLAY names a file of actions: that sequence alone is
    // replayed on a fresh start. KV_WALK_SHRINK names the file a death
    // left: it is shortened (Shrink).
    std::string Run(const rc::Gen<Action>& action, const std::function<void(const std::vector<Action>&)>& sequence);

    // One given sequence on a fresh start, outside RapidCheck: the test of
    // a shortened sequence. What a check said, empty when all held.
    std::string Replay(const std::vector<Action>& actions,
                       const std::function<void(const std::vector<Action>&)>& sequence);

    // Whether the run has taken its actions already (no fresh start needed).
    bool Spent() const;
    // A walk that died (a sanitizer's report, a crash) left its sequence
    // in KV_WALK_DEATH_FILE; this shortens it in child processes that
    // replay shorter sequences (chunks, then single actions left out) while
    // they die with the same report, for at most KV_WALK_SHRINK_SECONDS
    // (600), and prints the shortened sequence with the seed. The failure
    // text, empty when the sequence no longer dies.
    std::string Shrink(const std::string& deathFile);
    // One action: logged, its dialogs' answers seeded, done, then the
    // checks (every bound grid's, then the program's own) run; a check's
    // text fails the sequence.
    void Step(const Action& action, const std::function<void()>& act,
              const std::function<QString()>& checks = nullptr);
    // What the action came to (the menu entry, the cell), added to its
    // line in the log that a failure prints.
    void Note(const QString& detail);
    // A check run outside an action (after the start): fails the sequence.
    void Require(const QString& failure, const char* where);

    Answerer& Answers() { return m_answerer; }
    const Settings& GetSettings() const { return m_settings; }
    // The actions of the current sequence so far, as printed.
    const std::vector<std::string>& Log() const { return m_log; }

    // The current sequence as written to a file: the part done so far is
    // what a death leaves.
    const std::vector<std::string>& Written() const { return m_written; }

private:
    void BeginSequence(const std::vector<Action>& actions);

    Settings m_settings;
    Answerer m_answerer;
    std::vector<std::string> m_log;
    std::vector<std::string> m_written;
    // The fault planted on purpose (KV_WALK_PLANT) armed in this sequence.
    bool m_planted = false;
    long long m_done = 0;
    bool m_failed = false;
};

}   // namespace walk
