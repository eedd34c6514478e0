/*
 * Runs the GoogleTest tests under a QCoreApplication, with the program set up and a recording
 * message service installed before they start.
 */
#include "platform/app.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kv::InitProgram(QStringLiteral("devirevorav"), QStringLiteral("Devirevorav"));
    kv::InstallMessageService(std::make_unique<kv::RecordingMessageService>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
