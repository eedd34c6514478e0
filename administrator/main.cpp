#include "administrator/ui/propsheetadmin.h"
#include "platform/app.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "tabulon/ui/clipboard.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::InitProgram(QStringLiteral("rezoridudarar"), QStringLiteral("Admin"));
    kv::InstallMessageService(kv::MakeGuiMessageService());
    tabulon::InstallTabulonClipboard();
    kv::SetMessageCaption(kv::LoadStr(4293));

    CICPropSheetAdmin sheet;
    QObject::connect(&sheet, &QDialog::finished, &app, &QCoreApplication::quit);
    sheet.show();
    kv::ArmTestExit();
    return app.exec();
}
