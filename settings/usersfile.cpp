/*
 * Loads the users table from disk and decides whether a name and password pair may log in.
 * CICParams fills a UserLoginSource from its own fields, CheckUserLogin picks either the reserved
 * lists or the table, and the row found becomes the table's current record, from which the user's
 * right is read. The loaded flag raised by a successful read is what opens table logins, so the
 * file is normally read before the first login. Rights are looked up through m_nUserRow, which
 * therefore has to be set first.
 */
#include "settings/usersfile.h"

#include "platform/archive.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "settings/params.h"
#include "settings/passwordhash.h"
#include "settings/registry.h"
#include "settings/userdata.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

// A null field comes out as an empty string, so a null password counts as no password in the
// checks below.
QString TextOf(const CICUserData& users, int column, BYTE* record)
{
    const CICField* field = users.GetField(column);
    return field->GetIsNull(record) ? QString() : field->GetAsString(record);
}

// The first row with the name decides, whatever the outcome. If rows 0 and 3 both hold "Anna" and
// the password fits only row 3, the result is -1, because the loop has already returned at row 0.
int FindTableUser(const UserLoginSource& source, const QString& name, const QString& password)
{
    const CICUserData& users = *source.users;
    // The fresh table knows only the administrator with the built-in
    // password, unless the machine gives it one of its own.
    if (!source.usersFileLoaded && !IsAdminPasswordConfigured())
        return -1;
    const int count = users.GetNumRecords();
    for (int row = 0; row < count; ++row) {
        BYTE* record = users.GetRecordPtr(row);
        if (TextOf(users, CICUserData::colName, record) != name)
            continue;
        const QString stored = TextOf(users, CICUserData::colPassword, record);
        // Without a password only the first user, as the program always did.
        if (password.isEmpty())
            return row == 0 && stored.isEmpty() ? row : -1;
        return VerifyPassword(stored, password) ? row : -1;
    }
    return -1;
}

bool CheckReservedUser(const UserLoginSource& source, const QString& name, const QString& password)
{
    const int index = source.reservedNames.indexOf(name);
    // The two lists may differ in length. With three names and two passwords the third name has
    // index 2, which is not below 2, so it is refused rather than read past the end.
    if (index < 0 || index >= source.reservedPasswords.size())
        return false;
    const QString& stored = source.reservedPasswords[index];
    if (password.isEmpty())
        return index == 0 && stored.isEmpty();
    return VerifyPassword(stored, password);
}

} // namespace

QString UsersFileName()
{
    return QStringLiteral("Viradari.cfg");
}

// The separator and file name are appended whatever the folder is, so an empty folder has to be
// tested for before the call, not on the result.
QString UsersFilePath(const QString& folder)
{
    return LocalPath(folder + QLatin1Char('\\') + UsersFileName());
}

QString UsersFileFolder(const CICParams& params)
{
    return params.m_strPasswordPath;
}

bool IsFirstStartUsersFolder(const QString& folder)
{
    if (folder.isEmpty() || QFileInfo::exists(UsersFilePath(folder)))
        return false;
    const QString firstStart =
        JoinPath(UserFolderPath(UserFolder::Data), CICParams::FirstStartFolderName(QStringLiteral("PasswordPath")));
    // Both paths are made absolute and cleaned, so a trailing slash or a ".." does not make one
    // folder look like two. The comparison is still of text: links are not resolved and letter
    // case counts.
    return QDir::cleanPath(QFileInfo(LocalPath(folder)).absoluteFilePath())
           == QDir::cleanPath(QFileInfo(firstStart).absoluteFilePath());
}

CICUsersFileStatus LoadUsersFile(CICUserData& users, const QString& folder)
{
    const QString path = UsersFilePath(folder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Only the message depends on the folder; the status is Missing either way.
        if (!IsFirstStartUsersFolder(folder))
            MessageBox(FormatStr(IDS_CANNOT_OPEN_USERS_FILE, path), MsgOk);
        return CICUsersFileStatus::Missing;
    }
    try {
        CArchive ar(&file, CArchive::load, path);
        uint16_t version = 0;
        ar >> version;
        // Compared before the table is touched, so a file with another version word leaves the
        // users in memory alone.
        if (version != kUsersFileVersion) {
            MessageBox(QStringLiteral("Bad Viradari.cfg file"), MsgOk);
            return CICUsersFileStatus::BadVersion;
        }
        // Has to be set before Serialize. The writer sets the same flag, so both directions use
        // one form of text.
        users.m_bStoreUnicode = 1;
        // A failed read leaves the table's records as they were.
        users.Serialize(ar);
    } catch (const CException& e) {
        // The data set has shown its own format messages (silent here).
        const QString text = e.GetErrorMessage();
        if (!text.isEmpty())
            MessageBox(text, MsgOk | MsgIconError);
        return CICUsersFileStatus::Damaged;
    }
    return CICUsersFileStatus::Loaded;
}

QString ModuleNotAllowedText(const QString& moduleName)
{
    return QStringLiteral("Подсистема ") + moduleName + QStringLiteral("\n для Вас недоступна!");
}

// A value that is present but empty counts as not configured, just like one that cannot be read.
bool IsAdminPasswordConfigured()
{
    QString password;
    CRegistry registry(RegHive::LocalMachine);
    return registry.ReadString(CICUserData::DefaultAdminPasswordKey(), CICUserData::DefaultAdminPasswordValueName(),
                               password)
        && !password.isEmpty();
}

QString CheckUserLogin(const UserLoginSource& source, const QString& name, const QString& password, int* row)
{
    // Set before any return, so a caller that passes row gets -1 on every refusal and for a
    // reserved user.
    if (row)
        *row = -1;
    if (name.isEmpty())
        return QString();
    // The reserved lists replace the table completely: a name refused here is not looked for in
    // the table afterwards.
    if (source.useReserved)
        return CheckReservedUser(source, name, password) ? name : QString();
    if (source.users == nullptr)
        return QString();
    const int found = FindTableUser(source, name, password);
    if (found < 0)
        return QString();
    if (row)
        *row = found;
    return name;
}

} // namespace kv

// ------------------------------------------------------- settings object

CICUsersFileStatus CICParams::LoadUsersFile()
{
    const CICUsersFileStatus status = kv::LoadUsersFile(m_users, kv::UsersFileFolder(*this));
    // The flag is raised here and not lowered on failure. A later failed read keeps the users
    // already in the table, so they can still log in.
    if (status == CICUsersFileStatus::Loaded)
        m_bUsersFileLoaded = true;
    return status;
}

QString CICParams::FindUserByNameAndPassword(const QString& name, const QString& password)
{
    kv::UserLoginSource source;
    source.users = &m_users;
    source.usersFileLoaded = m_bUsersFileLoaded;
    // Both conditions are needed; with an empty list of names the table is used even when the path
    // is set.
    source.useReserved = !m_strKroveta2Path.isEmpty() && !m_arReservedNames.isEmpty();
    source.reservedNames = m_arReservedNames;
    source.reservedPasswords = m_arReservedPasswords;
    int row = -1;
    const QString user = kv::CheckUserLogin(source, name, password, &row);
    // A refused login keeps the previous row. A reserved user has no table row, so this stores -1
    // for him.
    if (!user.isEmpty())
        m_nUserRow = row;
    if (row >= 0) {
        // GetUserRight takes its row from m_nUserRow, so this block must follow the assignment
        // above.
        m_users.GotoRecord(row);
        m_nUserRight = GetUserRight(CICUserData::colDevirevorav);
    }
    return user;
}

// Selects the user by name alone, taking the first exact match as the login does. When no row
// matches, m_nUserRow stays -1 and the right becomes 0.
void CICParams::TakeLauncherUser(const QString& name)
{
    m_nUserRow = -1;
    for (int row = 0; row < m_users.GetNumRecords() && m_nUserRow < 0; ++row)
        if (kv::TextOf(m_users, CICUserData::colName, m_users.GetRecordPtr(row)) == name)
            m_nUserRow = row;
    if (m_nUserRow >= 0)
        m_users.GotoRecord(m_nUserRow);
    m_nUserRight = GetUserRight(CICUserData::colDevirevorav);
}

// Every case without a usable value gives 0, the value that means no access: no user, a row beyond
// the table, a missing column or a null field. The record is taken by row number, so moving the
// table's current record does not change the answer.
int CICParams::GetUserRight(int column) const
{
    if (m_nUserRow < 0 || m_nUserRow >= m_users.GetNumRecords())
        return 0;
    const CICField* right = m_users.GetField(column);
    BYTE* record = m_users.GetRecordPtr(m_nUserRow);
    return right == nullptr || right->GetIsNull(record) ? 0 : right->GetAsInteger(record);
}
