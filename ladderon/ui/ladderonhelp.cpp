/*
 * Turns help ids into topics and passes them to one handler shared by the whole program.
 * RequestHelp goes through PageTopic, which finds a page for commands without a topic of their
 * own, while F1 in a dialog goes through DialogTopic. Until a handler is installed, requests do
 * nothing.
 */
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

unsigned PageTopic(unsigned helpId)
{
    const unsigned topic = HelpTopic(helpId);
    // Only a topic strictly between the base and twice the base is still a bare command: 65536 +
    // 57601 gives command 57601.
    if (topic <= HELP_COMMAND_BASE || topic >= 2 * HELP_COMMAND_BASE)
        return topic;
    const int id = int(topic - HELP_COMMAND_BASE);
    Menu menu = MenuNone;
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + 16)
        menu = MenuFile;
    for (const CommandEntry& entry : Commands())
        if (entry.id == id)
            menu = entry.menu;
    constexpr unsigned kHelpCommands = 20010;
    if (menu == MenuNone)
        return kHelpCommands;
    // Searches the command's own menu first, then the menus before it down to 0, and takes the
    // first command whose id the map changes.
    for (int m = menu; m >= 0; --m)
        for (const CommandEntry& entry : Commands()) {
            const unsigned context = HELP_COMMAND_BASE + unsigned(entry.id);
            if (entry.id != 0 && entry.menu == m && HelpTopic(context) != context)
                return HelpTopic(context);
        }
    return kHelpCommands;
}

void RequestHelp(unsigned helpId)
{
    const unsigned topic = PageTopic(helpId);
    if (topic != 0 && Handler())
        Handler()(topic);
}

unsigned DialogTopic(unsigned context)
{
    return HelpTopic(context);
}

void AddHelpKey(QWidget* dialog, unsigned context)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, dialog, [context] {
        const unsigned topic = DialogTopic(context);
        if (topic != 0 && Handler())
            Handler()(topic);
    });
}

} // namespace ladderon
