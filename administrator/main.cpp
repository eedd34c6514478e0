#include "administrator/ui/administratorapp.h"
#include "platform/app.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "tabulon/ui/clipboard.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // Catches what event handlers throw; Qt's own dialogs in Russian.
    kv::Application app(argc, argv);
    kv::InitProgram(QStringLiteral("rezoridudarar"), QStringLiteral("Admin"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    // Pages, documents and folders open with the desktop's programs.
    kv::InstallDocumentOpener(kv::OpenWithDefaultProgram);
    kv::InstallHelpWindow();
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(4293));

    CAdministratorApp admin;
    QObject::connect(&admin, &CAdministratorApp::finished, &app, &QCoreApplication::quit);
    // The start runs inside the event loop so that a test's exit also ends
    // the messages and dialogs of the start.
    QTimer::singleShot(0, &app, [&admin] {
        if (!admin.InitInstance())
            QCoreApplication::quit();
    });
    kv::ArmTestExit();
    return app.exec();
}
