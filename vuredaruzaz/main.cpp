#include "platform/app.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/paramsvuredaruzaz.h"
#include "tabulon/ui/clipboard.h"
#include "vuredaruzaz/ui/apphelp.h"
#include "vuredaruzaz/ui/dialoghooks.h"
#include "vuredaruzaz/ui/vuredaruzazapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Catches what event handlers throw; Qt's own dialogs in Russian.
    kv::Application app(argc, argv);
    QApplication::setWindowIcon(kv::CommandIcon(QStringLiteral("kv-devirevorav")));
    kv::InitProgram(QStringLiteral("devirevorav"), QStringLiteral("Devirevorav"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    // Pages, documents and folders open with the desktop's programs.
    kv::InstallDocumentOpener(kv::OpenWithDefaultProgram);
    kv::InstallHelpWindow();
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(128));
    kv::ArmTestExit();

    // The settings object needs the string table (the draw-set names), so
    // it is made here rather than before main.
    CICParamsVuredaruzaz params;
    CVuredaruzazApp shell(params);
    DialogHooks::Install(shell);
    AppHelp::Install(shell);
    const int code = shell.InitInstance(app.arguments().mid(1));
    if (code == CVuredaruzazApp::END_QUIETLY)
        return 0;
    if (code != 0)
        return code;
    return app.exec();
}
