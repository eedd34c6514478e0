#pragma once
// The shared users file "Viradari.cfg" (a version word, 1, then the users
// table in the data-set archive form) and the login check against it.
//
// A login names the user and gives the password; both are checked. The
// password column holds a hash or, in older files, the password itself
// (settings/passwordhash.h). Until the file has been read, the table in
// memory is the fresh one, whose administrator password is the built-in
// default unless the machine's setting gives another: that default never
// logs anyone in.

#include <QString>
#include <QStringList>

#include <cstdint>

class CICParams;
class CICUserData;

enum class CICUsersFileStatus {
    Loaded,       // the table now holds the file's users
    Missing,      // cannot be opened: message 2235, the table as it was
    BadVersion,   // "Bad Viradari.cfg file", the table as it was
    Damaged,      // the table could not be read: reported, the table as it was
};

namespace kv {

constexpr unsigned IDS_CANNOT_OPEN_USERS_FILE = 2235;
// The version word at the head of the file.
constexpr uint16_t kUsersFileVersion = 1;

// "Viradari.cfg".
QString UsersFileName();
// The local path of the users file in a stored folder path.
QString UsersFilePath(const QString& folder);
// The one folder of the users file for its writer and all its readers (the
// launcher, the administration program, the construction program's login,
// the size-sign editor): the "PasswordPath" setting.
QString UsersFileFolder(const CICParams& params);

// True for the folder the first start gave the users file (under the
// user's data folder) while it holds no users file: the suite has no users
// yet, which is nothing to report. A users file missing anywhere else is.
bool IsFirstStartUsersFolder(const QString& folder);

// Reads the users file of the folder into the table, telling the user what
// went wrong (but not that the first start's folder has none yet); a
// failure leaves the table as it was.
CICUsersFileStatus LoadUsersFile(CICUserData& users, const QString& folder);

// What a user is told when his right for a module is 0 ("Запрещено"):
// "Подсистема <name>\n для Вас недоступна!".
QString ModuleNotAllowedText(const QString& moduleName);

// True when the machine's setting gives the fresh administrator a password
// of its own (not the built-in default).
bool IsAdminPasswordConfigured();

// What a login is checked against.
struct UserLoginSource
{
    const CICUserData* users = nullptr;
    // False while the table is the fresh one (file missing or damaged).
    bool usersFileLoaded = false;
    // Consulted in place of the table when useReserved is set; a name's
    // password is the one at the same index.
    QStringList reservedNames;
    QStringList reservedPasswords;
    bool useReserved = false;
};

// The login: the user's name when name and password match, else empty.
// *row gets the user's table row, or -1 (a reserved user or a refusal).
// Names are compared exactly and the first row with the name is the user;
// an empty password logs in only the first user (or first reserved user)
// and only when that user has no password.
QString CheckUserLogin(const UserLoginSource& source, const QString& name, const QString& password,
                       int* row = nullptr);

} // namespace kv
