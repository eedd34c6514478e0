#pragma once
// The construction program's help: the page of a help context (a command's
// 0x10000 + id or a window's own context), F1 in every window of the
// program and the context-help mode of "Контекстная справка", in which the
// next click chooses the window or command whose page opens.

#include <QList>
#include <QString>

class CVuredaruzazApp;
class QWidget;

namespace AppHelp {

// The topic of the help commands' page, which is also the contents.
constexpr unsigned kContents = 20010;

// The program's help pages.
QString Folder();
// The topic of a context: the topic table; a command that the table leaves
// out gets the topic of its menu (the master bars count as "Мастера"),
// one in no menu the contents.
unsigned TopicOf(unsigned context);
// The topic a window's own context opens: the page of that very number when
// the program ships one (a dialog's context may carry a command's number: the
// group print's is that of "Перевести"); else as TopicOf.
unsigned WindowTopic(unsigned context);
// Opens the page of a context's topic.
void Show(unsigned context);
// Opens the page of a window's context (WindowTopic).
void ShowWindowHelp(unsigned context);
// The context of a widget: for the input line under an operator master the
// operator's page (its id + 1); its own or its parents', else in the main
// window that of the active view (the operator list: its current row's
// operator), else the contents.
unsigned ContextOf(CVuredaruzazApp& app, QWidget* widget);
// The contexts the windows of the program give for themselves.
const QList<unsigned>& WindowContexts();

// F1 and the context-help mode, filtered on the whole application.
void Install(CVuredaruzazApp& app);
void StartContextHelp();
void StopContextHelp();
bool InContextHelp();

} // namespace AppHelp
