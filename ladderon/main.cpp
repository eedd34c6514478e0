#include "ladderon/ui/ladderonapp.h"
#include "platform/app.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/helpwindow.h"
#include "tabulon/ui/clipboard.h"

int main(int argc, char** argv)
{
    // Catches what event handlers throw; Qt's own dialogs in Russian.
    kv::Application app(argc, argv);
    kv::InitProgram(QStringLiteral("ladderon"), QStringLiteral("Ladderon"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    // Pages, documents and folders open with the desktop's programs.
    kv::InstallDocumentOpener(kv::OpenWithDefaultProgram);
    kv::InstallHelpWindow();
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(CLadderonApp::IDS_APP_TITLE));
    // Armed first: the set chooser, the login and message boxes are modal
    // loops too.
    kv::ArmTestExit();

    CLadderonApp ladderon;
    if (ladderon.InitInstance(QApplication::arguments().mid(1)) != 0)
        return 0;
    return app.exec();
}
