#include "administrator/adminusers.h"
#include "administrator/ui/dlgadminlogin.h"
#include "administrator/ui/propsheetadmin.h"
#include "platform/app.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/ui/helpwindow.h"
#include "settings/paramscommon.h"
#include "settings/usersfile.h"
#include "tabulon/ui/clipboard.h"

#include <QApplication>
#include <QTimer>
#include <memory>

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

    CICParamsCommon params;
    SetAppParams(&params);
    std::unique_ptr<CICPropSheetAdmin> sheet;
    QString usersFolder;
    // The start runs inside the event loop so that a test's exit also ends
    // the messages and dialogs of the start.
    QTimer::singleShot(0, &app, [&] {
        params.LoadFromRegistry();
        params.LoadUsersFile();
        usersFolder = kv::UsersFileFolder(params);
        if (!kv::AdminLogIn(params)) {
            QCoreApplication::quit();
            return;
        }
        sheet = std::make_unique<CICPropSheetAdmin>(nullptr, &params);
        QObject::connect(sheet.get(), &QDialog::finished, &app, [&](int result) {
            if (result == QDialog::Accepted) {
                params.SaveToRegistry();
                kv::SaveUsersOnOk(params, usersFolder);
            }
            QCoreApplication::quit();
        });
        sheet->show();
    });
    kv::ArmTestExit();
    const int code = app.exec();
    sheet.reset();
    SetAppParams(nullptr);
    return code;
}
