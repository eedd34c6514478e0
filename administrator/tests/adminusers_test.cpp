/*
 * Tests the users file, the administrator's login and the sheet's registry values against a
 * temporary folder and test registry hives. Most cases fill the users table in m_params, run one
 * of the kv functions, and then look at the result through a second reader: the raw file bytes, a
 * fresh table, a fresh settings object or the registry. The recording message service stands in
 * for the user, so a test can also prove that no message was shown.
 */
#include "administrator/adminsheetstate.h"
#include "administrator/adminusers.h"

#include "platform/messages.h"
#include "settings/params.h"
#include "settings/paramscommon.h"
#include "settings/passwordhash.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"
#include "settings/userdata.h"
#include "settings/usersfile.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>

namespace {

// Reads a cell as text through its field, which takes the raw record pointer of the row.
QString Cell(const CICUserData& users, int row, int column)
{
    return users.GetField(column)->GetAsString(users.GetRecordPtr(row));
}

// Replaces the whole table, so it can be called again within a test to start from new users. Each
// tuple is name, password and the value of colAdmin; the other right columns all get 1, which
// keeps colAdmin the only right that differs between the users.
void FillUsers(CICUserData& users, const std::vector<std::tuple<QString, QString, int>>& rows)
{
    users.RecreateData(0);
    for (const auto& [name, password, admin] : rows) {
        users.Append();
        users.GetField(CICUserData::colName)->SetAsString(name);
        // An empty password leaves the cell as Append made it, so such a row stands for a user who
        // never had a password.
        if (!password.isEmpty())
            users.GetField(CICUserData::colPassword)->SetAsString(password);
        for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
            users.GetField(column)->SetAsInteger(column == CICUserData::colAdmin ? admin : 1);
        users.Post();
    }
}

class AdminUsersTest : public HiveTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because m_dir is used right below.
        HiveTest::SetUp();
        kv::CurrentRecordingService()->Clear();
        // The users file has a folder of its own, apart from the settings.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("cfg")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("users")));
        m_params.m_strCfgPath = m_dir.filePath(QStringLiteral("cfg"));
        m_params.m_strPasswordPath = m_dir.filePath(QStringLiteral("users"));
    }
    QString FilePath() const { return kv::UsersFilePath(m_params.m_strPasswordPath); }

    CICParams m_params;
};

TEST_F(AdminUsersTest, SavedFileStartsWithVersionAndReadsBackWithPasswordsHashed)
{
    // The hash is made beforehand so that the test can tell a kept hash from one that was hashed a
    // second time.
    const QString kept = kv::HashPassword(QStringLiteral("old"), 1000);
    FillUsers(m_params.m_users, {{QStringLiteral("Admin"), QStringLiteral("plain"), 2},
                                 {QStringLiteral("Ira"), kept, 0},
                                 {QStringLiteral("Guest"), QString(), 0}});
    ASSERT_TRUE(kv::SaveUsersFile(m_params));

    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 2);
    // The file opens with the two bytes 01 00; the text after them is examined as UTF-16 below,
    // hence the offset of 2 and the halved length.
    EXPECT_EQ(bytes.left(2), QByteArray("\x01\x00", 2));
    EXPECT_FALSE(bytes.contains("plain"));
    // The byte search above would miss the password written as UTF-16, where a zero byte follows
    // each of its letters, so the text is searched in that form too.
    EXPECT_FALSE(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                     .contains(QStringLiteral("plain")));

    CICUserData read;
    // Reading into a separate table shows what the file holds, not what is still in m_params.
    ASSERT_EQ(kv::LoadUsersFile(read, m_params.m_strPasswordPath), CICUsersFileStatus::Loaded);
    ASSERT_EQ(read.GetNumRecords(), 3);
    EXPECT_TRUE(kv::IsPasswordHashed(Cell(read, 0, CICUserData::colPassword)));
    EXPECT_TRUE(kv::VerifyPassword(Cell(read, 0, CICUserData::colPassword), QStringLiteral("plain")));
    // An existing hash is kept as it is; an empty password stays empty.
    EXPECT_EQ(Cell(read, 1, CICUserData::colPassword), kept);
    EXPECT_TRUE(Cell(read, 2, CICUserData::colPassword).isEmpty());
    EXPECT_EQ(Cell(read, 1, CICUserData::colName), QStringLiteral("Ira"));
}

TEST_F(AdminUsersTest, UnwritableFolderFailsAndLeavesNoFile)
{
    // The folder is named but not created; saving must fail and not make it. An empty path is the
    // second way to have no usable folder.
    m_params.m_strPasswordPath = m_dir.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(kv::SaveUsersFile(m_params));
    EXPECT_FALSE(QFile::exists(FilePath()));
    m_params.m_strPasswordPath.clear();
    EXPECT_FALSE(kv::SaveUsersFile(m_params));
    // Neither failure shows a message: the writer reports only through its return value.
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

// What the administration program writes on OK is what the launcher and the
// construction program read at their start (settings from the registry, then
// the users file), also when the users folder is not the settings folder.
TEST_F(AdminUsersTest, EveryProgramReadsTheFileTheAdministratorWrote)
{
    FillUsers(m_params.m_users, {{QStringLiteral("Admin"), QStringLiteral("adm"), 2},
                                 {QStringLiteral("Ira"), QStringLiteral("ira"), 1}});
    // The users folder reaches the other programs through the registry. Without this step the
    // launcher object below would not learn where the file lies.
    m_params.SaveToRegistry();
    ASSERT_TRUE(kv::SaveUsersFile(m_params));
    EXPECT_TRUE(QFile::exists(FilePath()));
    // The settings folder must stay without a users file, or the test could pass by reading the
    // wrong one.
    EXPECT_FALSE(QFile::exists(kv::UsersFilePath(m_params.m_strCfgPath)));

    CICParamsCommon launcher;   // the launcher's and the construction program's settings object
    launcher.LoadFromRegistry();
    EXPECT_EQ(kv::UsersFileFolder(launcher), m_params.m_strPasswordPath);
    ASSERT_EQ(launcher.LoadUsersFile(), CICUsersFileStatus::Loaded);
    EXPECT_TRUE(launcher.m_bUsersFileLoaded);
    EXPECT_EQ(launcher.FindUserByNameAndPassword(QStringLiteral("Ira"), QStringLiteral("ira")), QStringLiteral("Ira"));
    // A successful lookup also leaves the user's right in the settings object; Ira was stored with
    // 1.
    EXPECT_EQ(launcher.m_nUserRight, 1);

    // A revoked password stops working at the next start.
    kv::SetUserPassword(m_params.m_users, 1, QStringLiteral("new"));
    // The changed password sits only in the table until it is saved, and a new settings object
    // then plays the next start.
    ASSERT_TRUE(kv::SaveUsersFile(m_params));
    CICParamsCommon next;
    next.LoadFromRegistry();
    ASSERT_EQ(next.LoadUsersFile(), CICUsersFileStatus::Loaded);
    // An empty name is the answer for a failed login, so the old password must give it and the new
    // one must give "Ira".
    EXPECT_EQ(next.FindUserByNameAndPassword(QStringLiteral("Ira"), QStringLiteral("ira")), QString());
    EXPECT_EQ(next.FindUserByNameAndPassword(QStringLiteral("Ira"), QStringLiteral("new")), QStringLiteral("Ira"));
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
}

TEST_F(AdminUsersTest, SetUserPasswordStoresHash)
{
    FillUsers(m_params.m_users, {{QStringLiteral("Admin"), QString(), 2}});
    kv::SetUserPassword(m_params.m_users, 0, QStringLiteral("secret"));
    // The cell is read from the table itself: the password is hashed when it is set, without
    // waiting for a save.
    const QString stored = Cell(m_params.m_users, 0, CICUserData::colPassword);
    EXPECT_TRUE(kv::IsPasswordHashed(stored));
    EXPECT_TRUE(kv::VerifyPassword(stored, QStringLiteral("secret")));
}

TEST_F(AdminUsersTest, LoginIsAskedOnlyWhenTheFileHasAnAdministratorWithPassword)
{
    FillUsers(m_params.m_users, {{QStringLiteral("Admin"), kv::HashPassword(QStringLiteral("pw"), 1000), 2},
                                 {QStringLiteral("Ira"), kv::HashPassword(QStringLiteral("ira"), 1000), 1}});
    // The table already holds an administrator with a password here, so the false result comes
    // from the flag alone.
    m_params.m_bUsersFileLoaded = false;   // first run: the fresh table
    EXPECT_FALSE(kv::AdminLoginRequired(m_params));
    m_params.m_bUsersFileLoaded = true;
    EXPECT_TRUE(kv::AdminLoginRequired(m_params));
    EXPECT_TRUE(kv::CheckAdminLogin(m_params, QStringLiteral("Admin"), QStringLiteral("pw")));
    // The password belongs to Ira: name and password have to match in the same row.
    EXPECT_FALSE(kv::CheckAdminLogin(m_params, QStringLiteral("Admin"), QStringLiteral("ira")));
    EXPECT_FALSE(kv::CheckAdminLogin(m_params, QStringLiteral("Ira"), QStringLiteral("ira")));   // no admin right
    // Reserved users in use for the other programs do not lock the administrator out.
    m_params.m_strKroveta2Path = QStringLiteral("K2");
    m_params.m_arReservedNames = {QStringLiteral("Admin")};
    m_params.m_arReservedPasswords = {QStringLiteral("reserved")};
    EXPECT_TRUE(kv::CheckAdminLogin(m_params, QStringLiteral("Admin"), QStringLiteral("pw")));
    // CheckAdminLogin hands over only the table and the loaded flag, so a reserved password must
    // fail even for a name that is in both places.
    EXPECT_FALSE(kv::CheckAdminLogin(m_params, QStringLiteral("Admin"), QStringLiteral("reserved")));

    // The one user with right 2 has no password and the one with a password has right 1. Neither
    // row meets both conditions, so no login is asked.
    FillUsers(m_params.m_users, {{QStringLiteral("Admin"), QString(), 2}, {QStringLiteral("Ira"), QStringLiteral("x"), 1}});
    EXPECT_FALSE(kv::AdminLoginRequired(m_params));
}

TEST_F(AdminUsersTest, SheetStateRegistryValues)
{
    const QString key = QStringLiteral("Software\\Kroveta\\325\\Admin");
    EXPECT_EQ(kv::ReadDrawParamsType(key, 10), 0);   // missing
    EXPECT_EQ(kv::ReadActivePageIndex(key), 0);
    const CRegistry registry(kv::RegHive::LocalMachine);
    struct Case { uint32_t stored; int count; int expected; };
    // With 10 sets, 9 is the last valid index and 10 the first one outside. 0xFFFFFFFF is read as
    // -1 and falls back to 0, and with no sets at all the result is 0 as well.
    for (const Case c : {Case{3, 10, 3}, Case{9, 10, 9}, Case{10, 10, 0}, Case{0xFFFFFFFF, 10, 0}, Case{0, 0, 0}}) {
        ASSERT_TRUE(registry.WriteDword(key, QStringLiteral("DrawParamsType"), c.stored));
        EXPECT_EQ(kv::ReadDrawParamsType(key, c.count), c.expected) << c.stored << " of " << c.count;
    }
    kv::WriteAdminSheetState(key, 4, 5);
    uint32_t number = 0;
    // Read directly from the subkey, so a wrong key used by both the writer and the reader would
    // not go unnoticed.
    ASSERT_TRUE(registry.ReadDword(key + QStringLiteral("\\PropSheetAdminParams"), QStringLiteral("ActivePageIndex"), number));
    EXPECT_EQ(number, 5u);
    EXPECT_EQ(kv::ReadActivePageIndex(key), 5);
    EXPECT_EQ(kv::ReadDrawParamsType(key, 10), 4);
    // With 3 pages the valid indexes are 0 to 2: 5 and -1 fall back to 0, while 2 is kept.
    EXPECT_EQ(kv::ValidPageIndex(5, 3), 0);
    EXPECT_EQ(kv::ValidPageIndex(-1, 3), 0);
    EXPECT_EQ(kv::ValidPageIndex(2, 3), 2);
}

} // namespace
