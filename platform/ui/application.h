#pragma once
// The Qt application object of every program of the suite. Nothing a user
// does may end a program: an exception that leaves an event handler, a
// slot or a dialog is caught where Qt hands the event over, reported, and
// the program runs on. The programs also speak Qt's own dialogs in Russian
// and find the icons of their commands through it.

#include <QApplication>
#include <QIcon>
#include <QString>

#include <exception>
#include <functional>

class CException;

namespace kv {

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// How a program reports one of its own exceptions (a CException with a
// text) that reached the event loop: the construction program writes it
// into its output window. Without a reporter, or for a foreign exception
// (std::exception or anything else), a message box says what happened.
using ExceptionReporter = std::function<void(const CException&)>;
ExceptionReporter SetExceptionReporter(ExceptionReporter reporter);

// Reports the exception being handled (call inside a catch block) as the
// event loop does; a CUserException stays silent. Command handlers that
// catch everything themselves use it too.
void ReportCurrentException();
// Runs an action and reports what it throws; false when it threw.
bool RunReported(const std::function<void()>& action);

// Loads Qt's own Russian texts (file dialogs, message box buttons, the
// context menus of edit fields) from Qt's translations folder. False when
// they are not installed.
bool InstallQtTranslations();

// The icon of a command: one of the suite's own drawings (":/icons/<name>.svg")
// when it has one, else the freedesktop theme icon of that name (the
// "Adwaita" theme when the desktop gives none). Null for an unknown name.
QIcon CommandIcon(const QString& name);
// True when the suite has its own drawing of that name.
bool HasOwnIcon(const QString& name);

} // namespace kv
