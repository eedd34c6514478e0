#include "launcher/ui/krovetaapp.h"
#include "launcher/ui/launcherdlg.h"
#include "platform/app.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/ui/helpwindow.h"
#include "tabulon/ui/clipboard.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Catches what event handlers throw; Qt's own dialogs in Russian.
    kv::Application app(argc, argv);
    kv::InitProgram(QStringLiteral("kroveta"), QStringLiteral("Kroveta"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    // Pages, documents and folders open with the desktop's programs.
    kv::InstallDocumentOpener(kv::OpenWithDefaultProgram);
    kv::InstallHelpWindow();
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(CLauncherDlg::Caption());
    // Armed first: the login and message boxes are modal loops too.
    kv::ArmTestExit();

    // Everything runs in modal windows; the program ends when they close.
    CKrovetaApp launcher;
    return launcher.InitInstance();
}
