#pragma once
// The help window: a topic's HTML page shown inside the program, one window
// for the whole program, reused by every request.

#include "platform/help.h"

#include <QPointer>

class QTextBrowser;

namespace kv {

class HelpWindowService : public HelpService
{
public:
    ~HelpWindowService() override;
    // Shows "<topic>.html" of the folder; a missing page says so (61900).
    void ShowTopic(const QString& folder, unsigned topic) override;
    // The window once a page has been shown, else null.
    QTextBrowser* Window() const;

private:
    QPointer<QTextBrowser> m_window;
};

// Installs the help window as the program's help service.
void InstallHelpWindow();

} // namespace kv
