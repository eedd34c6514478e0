#include "administrator/adminusers.h"

#include "platform/archive.h"
#include "platform/textfiles.h"
#include "settings/params.h"
#include "settings/passwordhash.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"

#include <QIODevice>

namespace kv {

namespace {

constexpr int kRightEdit = 2;

QString CellText(const CICUserData& users, int row, int column)
{
    return users.GetField(column)->GetAsString(users.GetRecordPtr(row));
}

void SetCellText(CICUserData& users, int row, int column, const QString& text)
{
    users.GotoRecord(row);
    users.Edit();
    users.GetField(column)->SetAsString(text);
    users.Post();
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
    if (folder.isEmpty())
        return false;
    CICUserData& users = params.m_users;
    RehashPlainPasswords(users);
    const QString path = UsersFilePath(folder);
    return WriteFileAtomically(path, [&](QIODevice& device) {
        const char word[2] = {char(kUsersFileVersion & 0xFF), char(kUsersFileVersion >> 8)};
        device.write(word, 2);
        CArchive ar(&device, CArchive::store, path);
        users.m_bStoreUnicode = 1;
        users.Serialize(ar);
        ar.Flush();
    });
}

bool AdminLoginRequired(const CICParams& params)
{
    if (!params.m_bUsersFileLoaded)
        return false;
    const CICUserData& users = params.m_users;
    const CICField* admin = users.GetField(CICUserData::colAdmin);
    for (int row = 0; row < users.GetNumRecords(); ++row) {
        BYTE* record = users.GetRecordPtr(row);
        if (!admin->GetIsNull(record) && admin->GetAsInteger(record) == kRightEdit
            && !CellText(users, row, CICUserData::colPassword).isEmpty())
            return true;
    }
    return false;
}

bool CheckAdminLogin(CICParams& params, const QString& name, const QString& password)
{
    // The table alone: the reserved users have no right on this program.
    UserLoginSource source;
    source.users = &params.m_users;
    source.usersFileLoaded = params.m_bUsersFileLoaded;
    int row = -1;
    if (CheckUserLogin(source, name, password, &row).isEmpty() || row < 0)
        return false;
    const CICUserData& users = params.m_users;
    const CICField* admin = users.GetField(CICUserData::colAdmin);
    BYTE* record = users.GetRecordPtr(row);
    return !admin->GetIsNull(record) && admin->GetAsInteger(record) == kRightEdit;
}

} // namespace kv
