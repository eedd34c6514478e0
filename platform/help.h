#pragma once
// The help service: a help topic is an HTML page "<topic>.html" in the
// program's help folder. Programs install the help window (platform/ui);
// without it the page opens with the desktop's viewer. A missing page says
// so. Tests install a recording double (platform/tests/recordinghelp.h).

#include <QString>
#include <memory>

namespace kv {

class HelpService
{
public:
    virtual ~HelpService() = default;
    virtual void ShowTopic(const QString& folder, unsigned topic) = 0;
};

// The page of a topic in a help folder.
QString HelpPagePath(const QString& folder, unsigned topic);

// The help pages shipped with a program ("devirevorav", "ladderon",
// "kroveta", "rezoridudarar"): found from the program's own folder, so the
// same rule serves the build tree and an installed prefix.
QString HelpFolder(const QString& program);

// The installed service, or null for the built-in one (the page through
// the desktop's opener, else the message 61900 with the topic). Install
// takes ownership and returns the previous one.
HelpService* CurrentHelpService();
std::unique_ptr<HelpService> InstallHelpService(std::unique_ptr<HelpService> service);
void ShowHelpTopic(const QString& folder, unsigned topic);

} // namespace kv
