/*
 * Shows help pages in one reusable browser window and finds the page that belongs to a widget.
 * AddHelpKey ties F1 to a window; when pressed, HelpContextOf looks for a context number from the
 * focused widget upwards, and ShowHelpTopic is called with the result.
 * HelpWindowService::ShowTopic checks that the page exists, creates the browser on first need and
 * loads the page.
 */
#include "platform/ui/helpwindow.h"

#include "platform/messages.h"
#include "platform/strings.h"

#include <QApplication>
#include <QFileInfo>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace kv {

namespace {

enum : unsigned { IDS_HELP_WINDOW_MISSING = 61900, IDS_HELP_WINDOW_TITLE = 61901 };

} // namespace

HelpWindowService::~HelpWindowService()
{
    // Null when a dialog that had become the window's parent has already destroyed it; deleting
    // null does nothing.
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
    // True again after the window died with a dialog that owned it, since the QPointer clears
    // itself; a new one is then built.
    if (m_window == nullptr) {
        m_window = new QTextBrowser;
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->setWindowTitle(LoadStr(IDS_HELP_WINDOW_TITLE));
        m_window->setOpenLinks(true);
        m_window->resize(720, 600);
        // The caption names the page shown, also after a link is followed.
        QTextBrowser* window = m_window;
        QObject::connect(window, &QTextBrowser::sourceChanged, window, [window] {
            const QString page = window->documentTitle();
            window->setWindowTitle(page.isEmpty() ? LoadStr(IDS_HELP_WINDOW_TITLE)
                                                  : LoadStr(IDS_HELP_WINDOW_TITLE) + QStringLiteral(": ") + page);
        });
    }
    // A modal dialog blocks every window but its own: the help asked for
    // from one belongs to it for that time.
    QWidget* modal = QApplication::activeModalWidget();
    // The window must not become its own parent, and a second request from the same dialog leaves
    // it where it is.
    if (modal != nullptr && modal != m_window && m_window->parentWidget() != modal) {
        // Qt::Window keeps it a top-level window despite the parent. setParent also hides it, so
        // the show() below is needed each time.
        m_window->setParent(modal, Qt::Window);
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

void SetHelpContext(QWidget* widget, unsigned context)
{
    if (widget != nullptr)
        widget->setProperty("helpContext", context);
}

unsigned HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        bool ok = false;
        // An unset property fails the conversion and 0 counts as unset, so the walk goes on to the
        // parent. It crosses window borders: a dialog without a context takes its owner's.
        const unsigned context = w->property("helpContext").toUInt(&ok);
        if (ok && context != 0)
            return context;
    }
    return 0;
}

void AddHelpKey(QWidget* window, const QString& program, unsigned fallback)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [window, program, fallback] {
        QWidget* focus = QApplication::focusWidget();
        // Focus in another window, or none, makes the search start at this window itself.
        const unsigned own = HelpContextOf(focus != nullptr && window->isAncestorOf(focus) ? focus : window);
        ShowHelpTopic(HelpFolder(program), own != 0 ? own : fallback);
    });
}

} // namespace kv
