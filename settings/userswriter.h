#pragma once
// The one writer of the users file "Viradari.cfg". The administration
// program writes it when its sheet closes with OK; a program started on a
// machine without a users file writes it through the same code for the
// first user. Passwords are stored hashed (settings/passwordhash.h); plain
// values of older files are hashed when the file is written.

#include <QString>

class CICParams;
class CICUserData;

namespace kv {

// Replaces every plain stored password with a hash of itself. Empty
// passwords stay empty. Returns how many were replaced.
int RehashPlainPasswords(CICUserData& users);

// Stores a password typed by the administrator into a row of the table,
// hashed; an empty password stays empty.
void SetUserPassword(CICUserData& users, int row, const QString& password);

// Writes the users table into the folder the programs read it from: the
// version word 1, then the table. The file is written whole into a
// temporary file and renamed, so a failed write leaves the old file as it
// was. Plain passwords are hashed first. False when it could not be written.
bool SaveUsersFile(CICParams& params);

// True when the users file of the settings' folder exists.
bool UsersFileExists(const CICParams& params);

// The first user of a machine: the fresh table (its first user has every
// right) with that name and password is written as the users file and read
// back, so the user can log in at once. Never replaces an existing file:
// false then, and false when the name or the password is empty or the file
// cannot be written.
bool CreateFirstUser(CICParams& params, const QString& name, const QString& password);

} // namespace kv
