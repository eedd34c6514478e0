#pragma once
// Rezoridudarar's side of the users file: it is the only program that
// writes "Viradari.cfg". Passwords it stores are hashed
// (settings/passwordhash.h); plain values of older files are hashed when the
// file is written.

#include <QString>

class CICParams;
class CICUserData;

namespace kv {

// Replaces every plain stored password (and every hash weaker than a new
// one) with a hash of itself. Empty passwords stay empty. Returns how many
// were replaced.
int RehashPlainPasswords(CICUserData& users);

// Stores a password typed by the administrator into a row of the table,
// hashed; an empty password stays empty.
void SetUserPassword(CICUserData& users, int row, const QString& password);

// Writes the users table into the folder the programs read it from: the
// version word 1, then the table. The file is written whole into a
// temporary file and renamed, so a failed write leaves the old file as it
// was. Plain passwords are hashed first. False when it could not be written
// (the program says nothing then).
bool SaveUsersFile(CICParams& params);

// True when starting the program needs an administrator's login: the users
// file was read and holds a user with the editing right on the settings
// module and a password. Without such a user (first run, missing or
// damaged file) the program starts without one.
bool AdminLoginRequired(const CICParams& params);

// Checks name and password against the table and that the user may edit
// the settings.
bool CheckAdminLogin(CICParams& params, const QString& name, const QString& password);

} // namespace kv
