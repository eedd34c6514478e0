#pragma once
// Rezoridudarar's side of the users file: it edits the users and writes
// "Viradari.cfg" through the suite's one writer (settings/userswriter.h),
// which a program started on a machine without users uses for the first
// user.

#include "settings/userswriter.h"

#include <QString>

class CICParams;
class CICUserData;

namespace kv {

// True when starting the program needs an administrator's login: the users
// file was read and holds a user with the editing right on the settings
// module and a password. Without such a user (first run, missing or
// damaged file) the program starts without one.
bool AdminLoginRequired(const CICParams& params);

// Checks name and password against the table and that the user may edit
// the settings.
bool CheckAdminLogin(CICParams& params, const QString& name, const QString& password);

// Writes the users file when the sheet closes with OK. The users file of
// another folder than the one the program started with may be the one the
// suite's programs share: it is replaced only when the administrator says
// so. False when nothing was written.
bool SaveUsersOnOk(CICParams& params, const QString& startFolder);

} // namespace kv
