/*
 * Checks how the file of users is read and how a login is decided from it. WriteUsersFile stores a
 * table behind a version word, and LoadUsersFile reads it into a CICUserData, returning a status
 * and, on failure, showing one message that the recording service keeps for the tests.
 * CheckUserLogin then works on a UserLoginSource, which points at the table and says whether it
 * came from a file or is replaced by a reserved list. CICParams joins the two steps and also keeps
 * the right of the user who logged in. The file has to be loaded before its users can log in.
 */
#include "settings/usersfile.h"

#include "platform/archive.h"
#include "platform/messages.h"
#include "settings/params.h"
#include "settings/passwordhash.h"
#include "settings/registry.h"
#include "settings/tests/hivefixture.h"
#include "settings/userdata.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>

namespace {

// One row to be written to the file. Only the Devirevorav right can be chosen; WriteUsersFile
// fills in the others.
struct User
{
    QString name;
    QString password;
    int right;   // Devirevorav column
};

// The file as the administration program writes it: version word, then
// the table with UTF-16 texts.
void WriteUsersFile(const QString& path, const std::vector<User>& users, uint16_t version = 1)
{
    CICUserData table;
    // Drops the rows a new table starts with, so the file holds the given users alone and row
    // numbers match their order in the list.
    table.RecreateData(0);
    for (const User& user : users) {
        table.Append();
        table.GetField(CICUserData::colName)->SetAsString(user.name);
        table.GetField(CICUserData::colPassword)->SetAsString(user.password);
        // The other rights are all 1, so a right of 0 or 2 seen after a login can only have come
        // from the Devirevorav column.
        for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column)
            table.GetField(column)->SetAsInteger(column == CICUserData::colDevirevorav ? user.right : 1);
        table.Post();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The low byte goes first: version 1 becomes the bytes 01 00, and version 3 becomes 03 00.
    const char word[2] = {char(version & 0xFF), char(version >> 8)};
    // Written straight to the file before the archive exists, so that the table's bytes follow the
    // word.
    file.write(word, 2);
    CArchive ar(&file, CArchive::store, path);
    // Has to be set before Serialize, which picks the form of the texts while it writes them.
    table.m_bStoreUnicode = 1;
    table.Serialize(ar);
    // Pushes the archive's buffered bytes to the file while the file is still open; it closes when
    // the function returns.
    ar.Flush();
}

QString NameAt(const CICUserData& users, int row)
{
    return users.GetField(CICUserData::colName)->GetAsString(users.GetRecordPtr(row));
}

// Gives each test a settings folder and the path of the users file in it. The folder is created
// but the file is not, so a test that writes nothing meets the Missing status.
class UsersFileTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        // The tests count messages exactly, so the list has to start empty.
        kv::CurrentRecordingService()->Clear();
        m_folder = m_dir.filePath(QStringLiteral("cfg"));
        QDir().mkpath(m_folder);
        // Loading is given the folder only and adds this file name itself, so the two must agree.
        m_path = QDir(m_folder).filePath(QStringLiteral("Viradari.cfg"));
    }

    // The texts of the messages shown since the last Clear, in the order they came.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& entry : kv::CurrentRecordingService()->shown)
            texts << entry.text;
        return texts;
    }

    QString m_folder;
    QString m_path;
};

TEST_F(UsersFileTest, ReadsTheUsersOfTheFile)
{
    // One password is stored as plain text and one as a hash; loading accepts both in the same
    // column.
    WriteUsersFile(m_path, {{QStringLiteral("Иванов"), QStringLiteral("один"), 1},
                            {QStringLiteral("Петров"), kv::HashPassword(QStringLiteral("два"), 1000), 2}});
    CICUserData users;
    EXPECT_EQ(kv::LoadUsersFile(users, m_folder), CICUsersFileStatus::Loaded);
    EXPECT_TRUE(Shown().isEmpty());
    ASSERT_EQ(users.GetNumRecords(), 2);
    EXPECT_EQ(NameAt(users, 0), QStringLiteral("Иванов"));
    EXPECT_EQ(NameAt(users, 1), QStringLiteral("Петров"));
    // A folder in the stored form reaches the same file.
    CICUserData again;
    // The literal is one backslash, so the folder arrives with a separator at its end.
    EXPECT_EQ(kv::LoadUsersFile(again, m_folder + QStringLiteral("\\")), CICUsersFileStatus::Loaded);
    EXPECT_EQ(again.GetNumRecords(), 2);
}

TEST_F(UsersFileTest, FailuresAreToldAndKeepTheFreshTable)
{
    // Each case makes its own broken file at the given path. An empty message skips only the
    // comparison of the text; the count of one message is still checked.
    struct Case
    {
        const char* what;
        std::function<void(const QString&)> make;
        CICUsersFileStatus status;
        QString message;   // empty: any message
    };
    const std::vector<Case> cases = {
        {"missing", [](const QString&) {}, CICUsersFileStatus::Missing, QString()},
        {"version 2", [](const QString& p) { WriteUsersFile(p, {{QStringLiteral("X"), QStringLiteral("x"), 2}}, 2); },
         CICUsersFileStatus::BadVersion, QStringLiteral("Bad Viradari.cfg file")},
        {"version 0", [](const QString& p) { WriteUsersFile(p, {{QStringLiteral("X"), QStringLiteral("x"), 2}}, 0); },
         CICUsersFileStatus::BadVersion, QStringLiteral("Bad Viradari.cfg file")},
        {"empty", [](const QString& p) { QFile f(p); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); },
         CICUsersFileStatus::Damaged, QString()},
        {"cut short",
         [](const QString& p) {
             // Starts as a valid file and loses its last six bytes, so the version word passes and
             // the damage shows only while the table is read.
             WriteUsersFile(p, {{QStringLiteral("X"), QStringLiteral("x"), 2}, {QStringLiteral("Y"), QStringLiteral("y"), 2}});
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.resize(f.size() - 6);
         },
         CICUsersFileStatus::Damaged, QString()},
        {"not a table",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The length is given because the literal contains a zero byte, which would otherwise
             // end it: 2 bytes of version and 8 digits make 10. The literal is split so that the
             // digits are not taken into the hex escape. Version 1 is accepted, and so the table's
             // own reader is the one to refuse.
             f.write(QByteArray("\x01\x00" "1999" "1115", 10) + QByteArray(40, 'z'));
         },
         CICUsersFileStatus::Damaged, QStringLiteral("Invalid dataset version")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, so that each case starts without one.
        QFile::remove(m_path);
        c.make(m_path);
        // Has to be repeated for each case, or the count below would add up over the loop.
        kv::CurrentRecordingService()->Clear();
        CICUserData users;
        EXPECT_EQ(kv::LoadUsersFile(users, m_folder), c.status);
        ASSERT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(Shown()[0], c.message);
        }
        // 26 rows with the administrator first are the fresh table. For the file cut short this
        // also means that no partly read rows are left.
        ASSERT_EQ(users.GetNumRecords(), 26);
        EXPECT_EQ(NameAt(users, 0), QStringLiteral("Admin"));
    }
}

TEST_F(UsersFileTest, MissingFileMessageNamesThePath)
{
    CICUserData users;
    EXPECT_EQ(kv::LoadUsersFile(users, m_folder), CICUsersFileStatus::Missing);
    ASSERT_EQ(Shown().size(), 1);
    // Compares only the start, up to the contact details, so those can change without breaking the
    // test. The path must appear in full, as the user needs it to find the file.
    EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Невозможно открыть файл\n") + m_path
                                      + QStringLiteral("!\n\nОбратитесь к системному администратору\nили по адресу ")))
        << Shown()[0].toStdString();
}

TEST_F(UsersFileTest, LoginChecksNameAndPassword)
{
    // Kept in a variable because it is used twice: as the stored password and, in a case below, as
    // the password typed in.
    const QString hashed = kv::HashPassword(QStringLiteral("Второй"), 1000);
    WriteUsersFile(m_path, {{QStringLiteral("Admin"), QStringLiteral("adm"), 2},
                            {QStringLiteral("Иванов"), QStringLiteral("один"), 1},
                            {QStringLiteral("Петров"), hashed, 0},
                            {QStringLiteral("Сидоров"), QString(), 2},
                            {QStringLiteral("Двойник"), QStringLiteral("первый"), 1},
                            {QStringLiteral("Двойник"), QStringLiteral("второй"), 2},
                            {QStringLiteral("Старый"), QStringLiteral("pbkdf2-sha256$1$x"), 2}});
    CICUserData users;
    ASSERT_EQ(kv::LoadUsersFile(users, m_folder), CICUsersFileStatus::Loaded);
    kv::UserLoginSource source;
    source.users = &users;
    // Set by hand, since the load fills the table but does not know this source. CICParams keeps
    // such a flag itself.
    source.usersFileLoaded = true;

    struct Case
    {
        QString name;
        QString password;
        int row;   // -1: refused
    };
    // Rows count from 0 in the order written above. The doubled name is in rows 4 and 5: its first
    // password gives row 4, and its second is refused because the search stops at the first row
    // with that name.
    const Case cases[] = {
        {QStringLiteral("Иванов"), QStringLiteral("один"), 1},
        {QStringLiteral("Петров"), QStringLiteral("Второй"), 2},            // hashed
        {QStringLiteral("Петров"), hashed, -1},                             // the stored text is no password
        {QStringLiteral("Иванов"), QStringLiteral("Второй"), -1},           // another user's password
        {QStringLiteral("Петров"), QStringLiteral("один"), -1},
        {QStringLiteral("Иванов"), QStringLiteral("Один"), -1},             // letter case
        {QStringLiteral("Иванов"), QStringLiteral("один "), -1},            // trailing blank
        {QStringLiteral("иванов"), QStringLiteral("один"), -1},             // names are exact
        {QStringLiteral("Никто"), QStringLiteral("один"), -1},
        {QString(), QStringLiteral("один"), -1},                            // a password alone
        {QString(), QString(), -1},
        {QStringLiteral("Сидоров"), QString(), -1},                         // not the first user
        {QStringLiteral("Сидоров"), QStringLiteral("x"), -1},
        {QStringLiteral("Двойник"), QStringLiteral("первый"), 4},           // the first row of a name
        {QStringLiteral("Двойник"), QStringLiteral("второй"), -1},
        {QStringLiteral("Старый"), QStringLiteral("pbkdf2-sha256$1$x"), -1}, // damaged hash
        {QStringLiteral("Admin"), QStringLiteral("plumet"), -1},
        {QStringLiteral("Admin"), QStringLiteral("adm"), 0},
    };
    for (const Case& c : cases) {
        // 99 is neither a row of the file nor -1, so a refusal has to write -1 and cannot just
        // leave the variable alone.
        int row = 99;
        const QString name = kv::CheckUserLogin(source, c.name, c.password, &row);
        EXPECT_EQ(row, c.row) << c.name.toStdString() << " / " << c.password.toStdString();
        // The returned name is the answer: the user's name on success, an empty string on refusal.
        EXPECT_EQ(name, c.row >= 0 ? c.name : QString()) << c.name.toStdString();
    }
}

TEST_F(UsersFileTest, EmptyPasswordLogsInOnlyAFirstUserWithoutOne)
{
    // The order of the users is the point: the one without a password must be in row 0 to be let
    // in.
    WriteUsersFile(m_path, {{QStringLiteral("Гость"), QString(), 1}, {QStringLiteral("Иванов"), QStringLiteral("один"), 2}});
    CICUserData users;
    ASSERT_EQ(kv::LoadUsersFile(users, m_folder), CICUsersFileStatus::Loaded);
    kv::UserLoginSource source;
    source.users = &users;
    source.usersFileLoaded = true;
    int row = -1;
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Гость"), QString(), &row), QStringLiteral("Гость"));
    EXPECT_EQ(row, 0);
    // A stored empty password matches only an empty entry; it does not accept any text. The row
    // pointer may be left out.
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Гость"), QStringLiteral("x")), QString());
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Иванов"), QString()), QString());

    // The user gets its own right, not one left by an earlier login.
    CICParams params;
    params.m_strPasswordPath = m_folder;
    ASSERT_EQ(params.LoadUsersFile(), CICUsersFileStatus::Loaded);
    // Set to 2 first, so that the 1 expected below can only come from this user's row.
    params.m_nUserRight = 2;
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Гость"), QString()), QStringLiteral("Гость"));
    EXPECT_EQ(params.m_nUserRight, 1);
}

TEST_F(UsersFileTest, FreshTableNeverLetsTheBuiltInPasswordIn)
{
    {
        // A failed load leaves the fresh table, whose first row does hold the built-in password.
        // The login must be refused all the same, because the source is not marked as loaded and
        // no password is configured.
        CICUserData users;   // no file read
        EXPECT_EQ(kv::LoadUsersFile(users, m_folder), CICUsersFileStatus::Missing);
        kv::UserLoginSource source;
        source.users = &users;
        EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Admin"), QStringLiteral("plumet")), QString());
        EXPECT_FALSE(kv::IsAdminPasswordConfigured());
    }
    // A password the machine's administrator set for the fresh table works.
    CRegistry machine(kv::RegHive::LocalMachine);
    // Written before the table below is created, as the table takes the administrator's password
    // while it is built.
    ASSERT_TRUE(machine.WriteString(CICUserData::DefaultAdminPasswordKey(), CICUserData::DefaultAdminPasswordValueName(),
                                    QStringLiteral("Своё-9")));
    EXPECT_TRUE(kv::IsAdminPasswordConfigured());
    CICUserData users;
    kv::UserLoginSource source;
    source.users = &users;
    int row = -1;
    // Accepted although no file was loaded: the configured password is what makes the fresh table
    // usable for a login.
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Admin"), QStringLiteral("Своё-9"), &row), QStringLiteral("Admin"));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Admin"), QStringLiteral("plumet")), QString());
}

TEST_F(UsersFileTest, ReservedListReplacesTheTable)
{
    CICUserData users;
    kv::UserLoginSource source;
    source.users = &users;
    source.usersFileLoaded = true;
    source.useReserved = true;
    // Names and passwords are paired by position. The third name has no partner, and it must be
    // refused rather than treated as a user with an empty password.
    source.reservedNames = QStringList {QStringLiteral("Мастер"), QStringLiteral("Ученик"), QStringLiteral("Без пары")};
    source.reservedPasswords = QStringList {QStringLiteral("м1"), kv::HashPassword(QStringLiteral("у2"), 1000)};
    int row = 5;
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Мастер"), QStringLiteral("м1"), &row), QStringLiteral("Мастер"));
    // A reserved user has no row in the table, so a successful login gives -1 too. Callers must
    // judge success by the returned name, not by the row.
    EXPECT_EQ(row, -1);
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Ученик"), QStringLiteral("у2")), QStringLiteral("Ученик"));
    // The first user's password with the second user's name: a password counts only at its own
    // position in the list.
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Ученик"), QStringLiteral("м1")), QString());
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Без пары"), QString()), QString());
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Мастер"), QString()), QString());
    // The table is not consulted.
    EXPECT_EQ(kv::CheckUserLogin(source, QStringLiteral("Admin"), CICUserData::DefaultAdminPassword()), QString());
}

TEST_F(UsersFileTest, SettingsLoginSetsTheRightAndTheCurrentUser)
{
    WriteUsersFile(m_path, {{QStringLiteral("Admin"), QStringLiteral("adm"), 2},
                            {QStringLiteral("Иванов"), kv::HashPassword(QStringLiteral("один"), 1000), 1},
                            {QStringLiteral("Петров"), QStringLiteral("два"), 0}});
    CICParams params;
    // LoadUsersFile of the settings takes no argument and reads from this folder, so it is set
    // first.
    params.m_strPasswordPath = m_folder;
    // Before the file is read the fresh table lets nobody in.
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Admin"), CICUserData::DefaultAdminPassword()), QString());
    ASSERT_EQ(params.LoadUsersFile(), CICUsersFileStatus::Loaded);
    EXPECT_TRUE(params.m_bUsersFileLoaded);

    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Иванов"), QStringLiteral("один")), QStringLiteral("Иванов"));
    // The three logins expect 1, 2 and 0 in turn. Each differs from the one before, so a login
    // that did not update the right would show.
    EXPECT_EQ(params.m_nUserRight, 1);
    EXPECT_EQ(params.m_users.GetCurRecord(), 1);   // the launcher reads the rights there
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Admin"), QStringLiteral("adm")), QStringLiteral("Admin"));
    EXPECT_EQ(params.m_nUserRight, 2);
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Петров"), QStringLiteral("два")), QStringLiteral("Петров"));
    EXPECT_EQ(params.m_nUserRight, 0);

    // A refusal leaves the right and the current record.
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Admin"), QStringLiteral("два")), QString());
    EXPECT_EQ(params.m_nUserRight, 0);
    EXPECT_EQ(params.m_users.GetCurRecord(), 2);

    // With Kroveta2Path and reserved users, only they log in.
    params.m_strKroveta2Path = QStringLiteral("C:\\Kroveta2");
    // Parallel lists, matched by index as in the login source.
    params.m_arReservedNames = QStringList {QStringLiteral("Мастер")};
    params.m_arReservedPasswords = QStringList {QStringLiteral("м1")};
    // The same name and password were accepted above; the reserved list now takes the place of the
    // table.
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Admin"), QStringLiteral("adm")), QString());
    EXPECT_EQ(params.FindUserByNameAndPassword(QStringLiteral("Мастер"), QStringLiteral("м1")), QStringLiteral("Мастер"));
    EXPECT_EQ(params.m_nUserRight, 0);

    // A bad file after a good one keeps what was read.
    WriteUsersFile(m_path, {{QStringLiteral("Чужой"), QStringLiteral("x"), 2}}, 3);
    EXPECT_EQ(params.LoadUsersFile(), CICUsersFileStatus::BadVersion);
    // Row 1 tells the three possible tables apart: the good file has this name there, a fresh
    // table has an empty one, and the refused file has a single row.
    EXPECT_EQ(NameAt(params.m_users, 1), QStringLiteral("Иванов"));
}

} // namespace
