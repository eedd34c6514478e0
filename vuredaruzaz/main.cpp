#include "platform/app.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "settings/params.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/ui/dlgoperators.h"
#include "tabulon/ui/clipboard.h"
#include "vuredaruzaz/ui/mainframe.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::InitProgram(QStringLiteral("devirevorav"), QStringLiteral("Devirevorav"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    tabulon::InstallTabulonClipboard();
    CDlgOperators::Install();
    kv::SetMessageCaption(kv::LoadStr(128));
    kv::ArmTestExit();

    // The settings object needs the string table (the draw-set names), so
    // it is made here rather than before main.
    CICParamsVuredaruzaz params;
    CICParams::EnsureFirstStartFolders();
    params.LoadFromRegistry();
    params.LoadModuleSettings();
    if (params.LoadConfig() == CICConfigResult::Refused)
        return CICParamsCommon::EXIT_BAD_CONFIG;

    CMainFrame frame;
    frame.showMaximized();
    return app.exec();
}
