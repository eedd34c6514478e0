#include "ladderon/ui/ladderonframe.h"
#include "platform/app.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/ui/clipboard.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::InitProgram(QStringLiteral("ladderon"), QStringLiteral("Ladderon"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(128));

    CLadderonFrame frame;
    frame.show();
    kv::ArmTestExit();
    return app.exec();
}
