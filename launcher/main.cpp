#include "launcher/ui/launcherdlg.h"
#include "platform/app.h"
#include "platform/messages.h"
#include "tabulon/ui/clipboard.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::InitProgram(QStringLiteral("kroveta"), QStringLiteral("Kroveta"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(CLauncherDlg::Caption());

    CLauncherDlg dlg;
    dlg.show();
    kv::ArmTestExit();
    return app.exec();
}
