#include "ladderon/ui/ladderonhelp.h"

#include "ladderon/ladderoncommands.h"

#include <QShortcut>
#include <QWidget>

namespace ladderon {

namespace {

HelpHandler& Handler()
{
    static HelpHandler handler;
    return handler;
}

} // namespace

HelpHandler SetHelpHandler(HelpHandler handler)
{
    HelpHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void RequestHelp(unsigned helpId)
{
    const unsigned topic = HelpTopic(helpId);
    if (topic != 0 && Handler())
        Handler()(topic);
}

void AddHelpKey(QWidget* dialog, unsigned context)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, [context] { RequestHelp(context); });
}

} // namespace ladderon
