#pragma once
// The editor's Qt application object: nothing a user does may end the
// program, so an exception that leaves an event handler, a slot or a dialog
// is caught where Qt hands the event over, reported, and the program runs
// on. It also loads Qt's own Russian texts and finds the commands' icons.

#include <QApplication>
#include <QIcon>
#include <QString>
#include <functional>

namespace ladderon {

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Reports the exception being handled (call inside a catch block): the
// system's exceptions with their text, a silent one not at all, anything
// else as an internal error.
void ReportCurrentException();
// Runs an action and reports what it throws; false when it threw.
bool RunReported(const std::function<void()>& action);

// Qt's Russian texts (file dialogs, message box buttons, edit menus) from
// Qt's translations folder; false when they are not installed.
bool InstallQtTranslations();

// A command's icon: the suite's own drawing (":/icons/<name>.svg") when it
// has one, else the freedesktop theme icon of that name.
QIcon CommandIcon(const QString& name);

} // namespace ladderon
