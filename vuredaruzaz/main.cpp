#include "platform/app.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/ui/clipboard.h"
#include "vuredaruzaz/ui/mainframe.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::InitProgram(QStringLiteral("devirevorav"), QStringLiteral("Devirevorav"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(128));

    CMainFrame frame;
    frame.showMaximized();
    kv::ArmTestExit();
    return app.exec();
}
