#include "platform/app.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The programs' application object: it catches what event handlers throw.
    kv::Application app(argc, argv);
    kv::InitProgram(QStringLiteral("devirevorav"), QStringLiteral("Devirevorav"));
    kv::InstallMessageService(std::make_unique<kv::RecordingMessageService>());
    // Documents go to the desktop, as every program's main has them go.
    kv::InstallDocumentOpener(kv::OpenWithDefaultProgram);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
