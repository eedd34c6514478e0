/*
 * Finds a program's help pages and shows a topic. ShowHelpTopic hands the request to the installed
 * service if there is one; otherwise it tries the page file on the desktop, and a message naming
 * the topic is the last resort.
 */
#include "platform/help.h"

#include "platform/messages.h"
#include "platform/process.h"
#include "platform/strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

enum : unsigned { IDS_HELP_PAGE_MISSING = 61900 };

std::unique_ptr<HelpService>& InstalledHelp()
{
    // Local to the function, so it exists before its first use, even from another file's static
    // initialiser.
    static std::unique_ptr<HelpService> service;
    return service;
}

} // namespace

QString HelpPagePath(const QString& folder, unsigned topic)
{
    return QDir(folder).filePath(QString::number(topic) + QStringLiteral(".html"));
}

QString HelpFolder(const QString& program)
{
    // KV_HELP_FROM_BIN: the pages' folder relative to the programs' folder.
    const QString bin = QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
    // Without an application object the programs' folder is unknown, and the empty result makes
    // ShowHelpTopic go on to its message.
    if (bin.isEmpty() || program.isEmpty())
        return QString();
    return QDir::cleanPath(bin + QLatin1Char('/') + QStringLiteral(KV_HELP_FROM_BIN) + QLatin1Char('/') + program);
}

HelpService* CurrentHelpService()
{
    return InstalledHelp().get();
}

std::unique_ptr<HelpService> InstallHelpService(std::unique_ptr<HelpService> service)
{
    std::unique_ptr<HelpService> previous = std::move(InstalledHelp());
    InstalledHelp() = std::move(service);
    return previous;
}

void ShowHelpTopic(const QString& folder, unsigned topic)
{
    if (HelpService* service = CurrentHelpService()) {
        service->ShowTopic(folder, topic);
        return;
    }
    const QString page = HelpPagePath(folder, topic);
    // An empty folder is ruled out first, as the page name alone would be looked for in the
    // current directory.
    if (!folder.isEmpty() && QFileInfo(page).isFile() && OpenWithDesktop(page))
        return;
    MessageBox(FormatStr(IDS_HELP_PAGE_MISSING, topic), MsgOk | MsgIconInformation);
}

} // namespace kv
