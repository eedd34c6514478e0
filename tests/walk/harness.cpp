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
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace walk {

namespace {

const char* const kTries = "walkAnswerTries";
const char* const kAnswering = "walkAnswering";

// The walk running now, for the report of a run that dies in an action.
Walk* g_running = nullptr;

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
}

void OnDeadlySignal(int signal)
{
    PrintDyingLog();
    g_running = nullptr;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

long long EnvNumber(const char* name, long long fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    return ok ? number : fallback;
}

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
    for (char c : program)
        fallback = fallback * 31 + uint64_t(uint8_t(c));
    settings.seed = uint64_t(EnvNumber("KV_WALK_SEED", static_cast<long long>(fallback % 1000000007ULL)));
    settings.actions = std::max(1LL, EnvNumber("KV_WALK_ACTIONS", shortWalk));
    return settings;
}

void showValue(const Action& action, std::ostream& os)
{
    os << "\n    " << action.line;
}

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

rc::Gen<Action> KeyAction(int kind, const std::vector<KeyStroke>& keys)
{
    return MakeAction(kind, rc::gen::inRange<int>(0, int(keys.size())), rc::gen::just(0),
                      [keys](int a, int) { return std::string("key ") + keys[size_t(a)].name; });
}

rc::Gen<QString> TypedText(int length)
{
    static const QString kChars = QStringLiteral("0123456789,.-aZxЛистрамек ");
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
        QWidget* target = FocusTarget(fallback);
        if (target == nullptr)
            return;
        // The key code of a letter is its capital, as the keyboard gives it.
        const int code = c.isLetterOrNumber() ? int(c.toUpper().unicode())
                         : c == QLatin1Char(' ') ? int(Qt::Key_Space)
                                                 : int(c.unicode());
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key(code), QString(c), Qt::NoModifier);
        if (QWidget* now = FocusTarget(fallback))
            QTest::sendKeyEvent(QTest::Release, now, Qt::Key(code), QString(c), Qt::NoModifier);
    }
}

namespace {

void CloseOpenMenus()
{
    for (int i = 0; i < 5; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return;
        QTest::keyClick(popup, Qt::Key_Escape);
        QApplication::processEvents();
        if (QApplication::activePopupWidget() == popup)
            popup->close();
    }
}

QList<QAction*> Entries(QMenu& menu)
{
    QList<QAction*> entries;
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible())
            entries.append(action);
    return entries;
}

}   // namespace

QString ChooseMenu(QMainWindow& window, int top, int entry, Answerer& answerer, QString* shortcut)
{
    QMenuBar* bar = window.menuBar();
    QList<QAction*> tops;
    for (QAction* action : bar->actions())
        if (action->menu() != nullptr && action->isVisible() && action->isEnabled())
            tops.append(action);
    if (tops.isEmpty())
        return QString();
    QAction* title = tops.at(std::abs(top) % tops.size());
    answerer.SetMenuBusy(true);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    QApplication::processEvents();
    QMenu* menu = title->menu();
    QString path = Plain(title->text());
    const unsigned pick = unsigned(std::abs(entry));
    QList<QAction*> entries = menu->isVisible() ? Entries(*menu) : QList<QAction*>();
    QAction* chosen = entries.isEmpty() ? nullptr : entries.at(int(pick % unsigned(entries.size())));
    if (chosen != nullptr && chosen->menu() != nullptr && chosen->isEnabled()) {
        // A submenu opens under the pointer; its entry from the rest of the number.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        QApplication::processEvents();
        path += QLatin1Char('/') + Plain(chosen->text());
        menu = chosen->menu();
        entries = menu->isVisible() ? Entries(*menu) : QList<QAction*>();
        chosen = entries.isEmpty() ? nullptr : entries.at(int((pick / 7) % unsigned(entries.size())));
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
    QString triggered;
    const QMetaObject::Connection noted =
        QObject::connect(menu, &QMenu::triggered, [&triggered](QAction* action) { triggered = Plain(action->text()); });
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    QApplication::processEvents();
    QObject::disconnect(noted);
    CloseOpenMenus();
    answerer.SetMenuBusy(false);
    if (!triggered.isEmpty() && triggered != Plain(chosen->text()))
        path += QStringLiteral(" (but «%1» ran)").arg(triggered);
    return path;
}

QString ClickCell(CICDbGrid& grid, int row, int col, bool twice)
{
    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    if (rows < 2 || cols < 1)
        return QString();
    const int r = 1 + std::abs(row) % (rows - 1);
    const int c = std::abs(col) % cols;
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
        list->scrollToItem(list->item(row));
        where = list->visualItemRect(list->item(row)).center();
        control = list->viewport();
        name += QStringLiteral(" row %1").arg(row);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        name += QLatin1Char(' ') + Plain(button->text().isEmpty() ? button->toolTip() : button->text());
    } else if (!control->objectName().isEmpty()) {
        name += QLatin1Char(' ') + control->objectName();
    }
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, where);
    return name;
}

void Activate(QWidget& window)
{
    if (QApplication::activeModalWidget() != nullptr)
        return;
    if (!window.isVisible())
        window.show();
    if (QApplication::activeWindow() != &window) {
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void ForgetEarlierStarts()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->close();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settle();
}

// ---------------------------------------------------------------- dialogs

QPushButton* FindButton(QWidget& dialog, const QStringList& texts)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisible() && button->window() == &dialog && texts.contains(Plain(button->text())))
            return button;
    return nullptr;
}

bool ClickButton(QPushButton* button)
{
    if (button == nullptr || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

Answerer::Answerer()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start();
}

Answerer::~Answerer() = default;

QStringList Answerer::TakeFailures()
{
    return std::exchange(m_failures, {});
}

QStringList Answerer::TakeAnswered()
{
    return std::exchange(m_answered, {});
}

void Answerer::Tick()
{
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
            const QPointer<QWidget> target(open->focusWidget() != nullptr ? open->focusWidget() : open.data());
            if (pick % 3 != 0) {
                for (unsigned i = 0; i < pick / 3 % 4 && target; ++i)
                    QTest::keyClick(target, Qt::Key_Down);
                if (target)
                    QTest::keyClick(target, Qt::Key_Return);
            }
            if (open && open->isVisible())
                open->close();
        });
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal->property(kAnswering).toBool() || modal == m_main)
        return;
    modal->setProperty(kAnswering, true);
    const QPointer<QWidget> open(modal);
    QTimer::singleShot(0, modal, [this, open] {
        if (open == nullptr)
            return;
        Answer(open);
        if (open)
            open->setProperty(kAnswering, false);
    });
}

void Answerer::Answer(QWidget* modal)
{
    const int tries = modal->property(kTries).toInt() + 1;
    modal->setProperty(kTries, tries);
    if (tries == 1)
        m_answered.append(DialogName(*modal));
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (tries > 12) {
        m_failures.append(QStringLiteral("%1 stays open after Cancel and Escape").arg(DialogName(*modal)));
        if (dialog != nullptr)
            dialog->reject();
        if (modal->isVisible())
            modal->hide();
        return;
    }
    if (tries <= 6 && m_special && m_special(*modal, m_random))
        return;
    if (dialog == nullptr || tries > 6) {
        // Cancel, else Escape, as a user leaves a dialog he cannot fill in.
        if (!ClickButton(FindButton(*modal, {QStringLiteral("Отмена"), QStringLiteral("Cancel"),
                                              QStringLiteral("Закрыть"), QStringLiteral("Нет")})))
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
    const unsigned choice = unsigned(m_random() % 10);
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
    g_running = this;
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(PrintDyingLog);
    std::signal(SIGABRT, OnDeadlySignal);
    std::signal(SIGSEGV, OnDeadlySignal);
}

Walk::~Walk()
{
    if (g_running == this)
        g_running = nullptr;
}

bool Walk::Spent() const
{
    return !m_failed && m_done >= m_settings.actions;
}

std::string Walk::Run(const rc::Gen<Action>& action,
                      const std::function<void(const std::vector<Action>&)>& sequence)
{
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
    const rc::Gen<std::vector<Action>> sequences =
        rc::gen::resize(m_settings.perStart, rc::gen::container<std::vector<Action>>(action));

    const auto start = std::chrono::steady_clock::now();
    const auto result = rc::detail::checkTestable(
        [&] {
            if (Spent())
                return;
            const std::vector<Action> actions = *sequences;
            m_log.clear();
            sequence(actions);
        },
        metadata, params);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string failure;
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream text;
        text << "walk " << m_settings.program << " failed, seed " << m_settings.seed
             << " (KV_WALK_SEED=" << m_settings.seed << " KV_WALK_ACTIONS=" << m_settings.actions
             << "); the shortened sequence from a fresh start:\n";
        rc::detail::printResultMessage(result, text);
        failure = text.str();
        std::cout << failure << std::endl;
    }
    std::printf("walk %s: %lld actions in %.1f s, %.1f actions/s, seed %llu, %d failures\n",
                m_settings.program.c_str(), m_done, seconds, seconds > 0 ? double(m_done) / seconds : 0.0,
                static_cast<unsigned long long>(m_settings.seed), failure.empty() ? 0 : 1);
    std::fflush(stdout);
    return failure;
}

std::string Walk::Replay(const std::vector<Action>& actions,
                         const std::function<void(const std::vector<Action>&)>& sequence)
{
    m_log.clear();
    try {
        sequence(actions);
    } catch (const rc::detail::CaseResult& result) {
        return result.description;
    }
    return std::string();
}

void Walk::Note(const QString& detail)
{
    if (!m_log.empty() && !detail.isEmpty())
        m_log.back() += ": " + detail.toStdString();
}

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
    // A long walk tells how far it is.
    if (++m_done % 2000 == 0)
        std::fprintf(stderr, "walk %s: %lld actions\n", m_settings.program.c_str(), m_done);
    QString failure = m_answerer.TakeFailures().join(QLatin1Char('\n'));
    if (failure.isEmpty())
        failure = CheckBoundGrids();
    if (failure.isEmpty() && checks)
        failure = checks();
    if (!failure.isEmpty()) {
        m_failed = true;
        std::string text = failure.toStdString() + "\nthe actions as done since the start:";
        for (const std::string& line : m_log)
            text += "\n    " + line;
        RC_FAIL(text);
    }
}

void Walk::Require(const QString& failure, const char* where)
{
    if (failure.isEmpty())
        return;
    m_failed = true;
    RC_FAIL(std::string(where) + ": " + failure.toStdString());
}

}   // namespace walk
