#include "launcher/ui/launcherdlg.h"
#include "platform/app.h"
#include "platform/messages.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::InitProgram(QStringLiteral("kroveta"), QStringLiteral("Kroveta"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    kv::SetMessageCaption(CLauncherDlg::Caption());

    CLauncherDlg dlg;
    dlg.show();
    kv::ArmTestExit();
    return app.exec();
}
