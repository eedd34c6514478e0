#include "platform/ui/helpwindow.h"

#include "platform/messages.h"
#include "platform/strings.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace kv {

namespace {

enum : unsigned { IDS_HELP_WINDOW_MISSING = 61900, IDS_HELP_WINDOW_TITLE = 61901 };

} // namespace

HelpWindowService::~HelpWindowService()
{
    delete m_window;
}

QTextBrowser* HelpWindowService::Window() const
{
    return m_window;
}

void HelpWindowService::ShowTopic(const QString& folder, unsigned topic)
{
    const QString page = HelpPagePath(folder, topic);
    if (folder.isEmpty() || !QFileInfo(page).isFile()) {
        MessageBox(FormatStr(IDS_HELP_WINDOW_MISSING, topic), MsgOk | MsgIconInformation);
        return;
    }
    if (m_window == nullptr) {
        m_window = new QTextBrowser;
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->setWindowTitle(LoadStr(IDS_HELP_WINDOW_TITLE));
        m_window->setOpenLinks(true);
        m_window->resize(720, 600);
    }
    // Links between pages and their pictures resolve inside the help folder.
    m_window->setSearchPaths({folder});
    m_window->setSource(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void InstallHelpWindow()
{
    InstallHelpService(std::make_unique<HelpWindowService>());
}

} // namespace kv
