#include "platform/app.h"

#include "platform/profile.h"
#include "platform/strings.h"

#include <clocale>

namespace kv {

void InitProgram(const QString& program, const QString& profile)
{
    // Qt's application object adopts the desktop locale; files, operands,
    // device jobs and SQL must never get decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    SetStringTableProgram(program);
    SetProfileProgram(profile);
}

} // namespace kv

#include <QCoreApplication>
#include <QTimer>

namespace kv {

void ArmTestExit()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KROVETA_TEST_EXIT_MS", &ok);
    // exit() rather than quit(): it also ends the loop of a modal message
    // box that a start-up step is showing.
    if (ok && ms >= 0)
        QTimer::singleShot(ms, qApp, [] { QCoreApplication::exit(0); });
}

} // namespace kv
