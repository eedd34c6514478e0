/*
 * Decides whether a login is needed, checks one, and writes the users table back when the sheet is
 * accepted. The functions work on the table and the loaded flag inside CICParams. A row counts as
 * an administrator when its colAdmin cell is not null and equals kRightEdit; both login functions
 * repeat that test, so a change to it belongs in both.
 */
#include "administrator/adminusers.h"

#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/params.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

constexpr int kRightEdit = 2;
constexpr unsigned IDS_REPLACE_USERS_FILE = 62904;

QString CanonicalFolder(const QString& folder)
{
    const QString local = LocalPath(folder);
    // canonicalFilePath is empty for a folder that does not exist, so such a folder is compared by
    // its absolute path instead.
    const QString canonical = QFileInfo(local).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? QFileInfo(local).absoluteFilePath() : canonical);
}

QString CellText(const CICUserData& users, int row, int column)
{
    return users.GetField(column)->GetAsString(users.GetRecordPtr(row));
}

} // namespace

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
    // The row is needed for the right tested below, so a login that yields no table row is refused
    // too.
    if (CheckUserLogin(source, name, password, &row).isEmpty() || row < 0)
        return false;
    const CICUserData& users = params.m_users;
    const CICField* admin = users.GetField(CICUserData::colAdmin);
    BYTE* record = users.GetRecordPtr(row);
    return !admin->GetIsNull(record) && admin->GetAsInteger(record) == kRightEdit;
}

bool SaveUsersOnOk(CICParams& params, const QString& startFolder)
{
    const QString folder = UsersFileFolder(params);
    // The question comes up only if the folder has changed and already holds a users file. No is
    // the default button, and an answer other than Yes returns before anything is written.
    if (CanonicalFolder(folder) != CanonicalFolder(startFolder) && QFileInfo::exists(UsersFilePath(folder))
        && MessageBox(FormatStr(IDS_REPLACE_USERS_FILE, LocalPath(folder)), MsgYesNo | MsgIconQuestion | MsgDefButton2)
               != AnsYes)
        return false;
    // A file that cannot be written is not reported.
    return SaveUsersFile(params);
}

} // namespace kv
