#pragma once
// The help window: a topic's HTML page shown inside the program, one window
// for the whole program, reused by every request.

#include "platform/help.h"

#include <QPointer>

class QTextBrowser;
class QWidget;

namespace kv {

class HelpWindowService : public HelpService
{
public:
    ~HelpWindowService() override;
    // Shows "<topic>.html" of the folder; a missing page says so (61900).
    // The window's caption is "Справка" and the title of the page shown.
    void ShowTopic(const QString& folder, unsigned topic) override;
    // The window once a page has been shown, else null.
    QTextBrowser* Window() const;

private:
    QPointer<QTextBrowser> m_window;
};

// Installs the help window as the program's help service.
void InstallHelpWindow();

// A window's own help context (its "helpContext" property), and the
// context that F1 or a click in context-help mode finds for a widget: the
// nearest one set on it or its parents; 0 when none is.
void SetHelpContext(QWidget* widget, unsigned context);
unsigned HelpContextOf(const QWidget* widget);

// F1 in a window opens the page, in the program's help folder (HelpFolder),
// of the context of the widget with the keyboard focus, else of the
// fallback context.
void AddHelpKey(QWidget* window, const QString& program, unsigned fallback);

} // namespace kv
