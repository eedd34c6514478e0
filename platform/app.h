#pragma once
// Start-up common to every program and test: numbers in the C locale, the
// program's string table and its profile key.

#include <QString>

namespace kv {

// program: the string-table scope ("devirevorav"); profile: the profile
// name under Software\Kroveta\325 ("Devirevorav"). Call after the Qt
// application object is made (it resets the numeric locale).
void InitProgram(const QString& program, const QString& profile);

} // namespace kv

namespace kv {

// When KROVETA_TEST_EXIT_MS is set, the event loops end after that many
// milliseconds: lets a test start a program offscreen and see it close
// cleanly.
void ArmTestExit();

} // namespace kv
