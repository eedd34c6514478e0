#pragma once
// Help requests of the editor's windows: every request passes through the
// program's help map (ladderon::HelpTopic) and opens the topic's page.

#include <functional>

class QWidget;

namespace ladderon {

// Shows a topic; installed by the program (tests record the topics).
using HelpHandler = std::function<void(unsigned topic)>;
HelpHandler SetHelpHandler(HelpHandler handler);
// A help id (65536 + command id, or a window's help context) mapped to its
// topic and shown; the ids mapped to no help show nothing.
void RequestHelp(unsigned helpId);
// The page a help id opens: its topic; a command that the help map passes
// on unchanged opens the page of its menu (the first topic the map gives a
// command of that menu or of a menu before it), the recent files that of
// "Файл", a command in no menu the help commands' page; 0: no help.
unsigned PageTopic(unsigned helpId);
// The page F1 in a dialog opens: the dialog's own context passes the help
// map unchanged, also when it is the number of the command that opens the
// dialog (whose menu's page would not tell of it); 0: no help.
unsigned DialogTopic(unsigned context);
// F1 in a dialog asks for the page of its help context (DialogTopic).
void AddHelpKey(QWidget* dialog, unsigned context);

} // namespace ladderon
