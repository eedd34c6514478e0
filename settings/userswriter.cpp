/*
 * Writes the users table to disk with its passwords hashed, and sets up the first user where no
 * file exists. Both saving and first-user creation go through WriteUsers, which hashes plain
 * passwords in the table it is given before storing the version word and the records. The layout
 * must stay in step with what LoadUsersFile reads.
 */
#include "settings/userswriter.h"

#include "platform/archive.h"
#include "platform/textfiles.h"
#include "settings/params.h"
#include "settings/passwordhash.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace kv {

namespace {

QString CellText(const CICUserData& users, int row, int column)
{
    return users.GetField(column)->GetAsString(users.GetRecordPtr(row));
}

// GotoRecord comes first because Edit and Post work on the current record. The table is left
// standing on this row.
void SetCellText(CICUserData& users, int row, int column, const QString& text)
{
    users.GotoRecord(row);
    users.Edit();
    users.GetField(column)->SetAsString(text);
    users.Post();
}

bool WriteUsers(const QString& path, CICUserData& users)
{
    if (path.isEmpty())
        return false;
    // This changes the caller's table, not a copy, so the passwords in memory stay hashed even if
    // the write then fails.
    RehashPlainPasswords(users);
    return WriteFileAtomically(path, [&](QIODevice& device) {
        // Low byte first: version 1 is stored as the bytes 1 and 0. They go straight to the
        // device, before the archive exists, so they precede its data.
        const char word[2] = {char(kUsersFileVersion & 0xFF), char(kUsersFileVersion >> 8)};
        device.write(word, 2);
        CArchive ar(&device, CArchive::store, path);
        users.m_bStoreUnicode = 1;
        users.Serialize(ar);
        // Empties the archive's buffer while the device is still open, before the temporary file
        // takes the real name.
        ar.Flush();
    });
}

} // namespace

int RehashPlainPasswords(CICUserData& users)
{
    int changed = 0;
    for (int row = 0; row < users.GetNumRecords(); ++row) {
        const QString stored = CellText(users, row, CICUserData::colPassword);
        // A weak hash cannot be made stronger without the password itself.
        if (stored.isEmpty() || IsPasswordHashed(stored))
            continue;
        SetCellText(users, row, CICUserData::colPassword, HashPassword(stored));
        ++changed;
    }
    return changed;
}

void SetUserPassword(CICUserData& users, int row, const QString& password)
{
    SetCellText(users, row, CICUserData::colPassword, password.isEmpty() ? QString() : HashPassword(password));
}

bool SaveUsersFile(CICParams& params)
{
    const QString folder = UsersFileFolder(params);
    return !folder.isEmpty() && WriteUsers(UsersFilePath(folder), params.m_users);
}

bool UsersFileExists(const CICParams& params)
{
    const QString folder = UsersFileFolder(params);
    return !folder.isEmpty() && QFileInfo::exists(UsersFilePath(folder));
}

// Works on a local table, so the settings' own users stay untouched until the finished file is
// read back. The name is trimmed, the password is taken exactly as typed.
bool CreateFirstUser(CICParams& params, const QString& name, const QString& password)
{
    if (name.trimmed().isEmpty() || password.isEmpty() || UsersFileExists(params))
        return false;
    CICUserData users;
    SetCellText(users, 0, CICUserData::colName, name.trimmed());
    SetUserPassword(users, 0, password);
    // Written aside and renamed only when no file has appeared meanwhile.
    const QString path = UsersFilePath(UsersFileFolder(params));
    const QString aside = path + QStringLiteral(".first");
    if (!WriteUsers(aside, users))
        return false;
    // QFile::rename does not overwrite, so a file that has appeared since the check above wins and
    // the one written aside is removed.
    if (!QFile::rename(aside, path)) {
        QFile::remove(aside);
        return false;
    }
    // Reading through params also raises its loaded flag, without which the new user's login would
    // normally be refused.
    return params.LoadUsersFile() == CICUsersFileStatus::Loaded;
}

} // namespace kv
