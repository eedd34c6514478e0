#pragma once
// One-time login tokens: the launcher has checked the user's name and
// password and starts a module with "/u <name> /t <id>". The token file
// <id> lies in a folder only the user can enter, is readable only by the
// user and holds the module it was made for and the name; the module
// accepts the name without asking for a password only when
// ConsumeLaunchToken finds such a file, fresh, for itself and the same
// name. The file is removed on the first check, so a token works once;
// tokens nobody took are removed once they have expired.
//
// The folder keeps out other system accounts, not the same one: a process
// of the user's own account can read the tokens.

#include <QString>

namespace kv {

// The option that precedes the token id on a module's command line.
inline QString LaunchTokenOption() { return QStringLiteral("/t"); }

// The folder of the token files: <runtime folder>/kroveta-login, or the
// suite's configuration folder + "/login" where there is no runtime folder.
QString LaunchTokenFolder();
// Tests point the tokens elsewhere; an empty folder goes back to the default.
void SetLaunchTokenFolder(const QString& folder);

// How long a token stays valid after it was written.
constexpr int kLaunchTokenLifetimeSeconds = 120;

// Writes a token for the user to start the module (the module's program
// file name, "devirevorav"); gives its id (32 hexadecimal digits from the
// system's random source), or an empty string when the file could not be
// made.
QString CreateLaunchToken(const QString& userName, const QString& module);

// True when the token id names a fresh token of this user written for this
// name and this module. The token file is removed in any case, so it never
// works twice; expired tokens are removed first.
bool ConsumeLaunchToken(const QString& tokenId, const QString& userName, const QString& module);

// Removes the tokens whose time has run out (or that claim a time to come);
// the number removed.
int RemoveExpiredLaunchTokens();

} // namespace kv
