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
// F1 in a dialog asks for its help context.
void AddHelpKey(QWidget* dialog, unsigned context);

} // namespace ladderon
