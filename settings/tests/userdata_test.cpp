/*
 * Checks the list of access levels and the table of users whose right columns take their shown
 * text from such levels. A right is stored as a number and read back in two ways, as the number
 * and as the level's text, so the tests compare both. Changes go through GotoRecord, Edit, a
 * setter on the field and Post, and are then read through the record's pointer. The
 * administrator's row gets its password from a machine-wide registry value when the table is
 * built, so a test must write that value before it creates the table.
 */
#include "settings/registry.h"
#include "settings/tests/archivebytes.h"
#include "settings/tests/hivefixture.h"
#include "settings/userdata.h"

#include "platform/archive.h"
#include "tabulon/field.h"
#include "tabulon/variant.h"


namespace {

using UserDataTest = HiveTest;

TEST_F(UserDataTest, LevelsTableHoldsTheThreeLevelsInOrder)
{
    CICPrivUser levels;
    ASSERT_EQ(levels.GetNumFields(), 2);
    EXPECT_EQ(levels.GetField(0)->GetFieldName(), QStringLiteral("NPriv"));
    EXPECT_EQ(levels.GetField(1)->GetFieldName(), QStringLiteral("Priv"));
    ASSERT_EQ(levels.GetNumRecords(), 3);
    const QString texts[] = {QStringLiteral("Запрещено"), QStringLiteral("Просмотр"), QStringLiteral("Редактирование")};
    for (int row = 0; row < 3; ++row) {
        // The row index is also the expected number: record 0 holds level 0 and record 2 holds
        // level 2, so a change of order breaks stored rights.
        BYTE* record = levels.GetRecordPtr(row);
        EXPECT_EQ(levels.GetField(0)->GetAsInteger(record), row);
        EXPECT_EQ(levels.GetField(1)->GetAsString(record), texts[row]);
    }
}

TEST_F(UserDataTest, FreshTableHasAdminFirstThenEmptyRows)
{
    CICUserData users;
    // The order matters, as the tests reach fields by position as well as through the column
    // constants.
    const char* const names[] = {"Name", "Password", "Admin", "Devirevorav", "Rarore",
                                 "Technol", "Pelmaro", "Sales", "Chief", "Users"};
    ASSERT_EQ(users.GetNumFields(), 10);
    for (int column = 0; column < 10; ++column) {
        CICField* field = users.GetField(column);
        EXPECT_EQ(field->GetFieldName(), QString::fromLatin1(names[column]));
        EXPECT_EQ(field->GetDisplayLabel(), field->GetFieldName());
        EXPECT_EQ(field->GetDisplayWidth(), 150);
        // Columns 0 and 1 are text without a master; columns 2 to 9 are integers whose text comes
        // from a master.
        EXPECT_EQ(field->GetFieldType(), column < 2 ? ftVarChar : ftInt) << column;
        EXPECT_EQ(field->HaveMaster() != 0, column >= 2) << column;
    }

    // One administrator row and 25 empty ones, which the loop from 1 to 25 below goes through.
    ASSERT_EQ(users.GetNumRecords(), 26);
    BYTE* admin = users.GetRecordPtr(0);
    EXPECT_EQ(users.GetField(CICUserData::colName)->GetAsString(admin), QStringLiteral("Admin"));
    EXPECT_EQ(users.GetField(CICUserData::colPassword)->GetAsString(admin), QStringLiteral("plumet"));
    // The administrator holds the highest level, 2, in every right column, and the master turns
    // that 2 into the third text.
    for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column) {
        EXPECT_EQ(users.GetField(column)->GetAsInteger(admin), 2) << column;
        EXPECT_EQ(users.GetField(column)->GetMasterString(admin), QStringLiteral("Редактирование")) << column;
    }
    for (int row = 1; row < 26; ++row) {
        BYTE* record = users.GetRecordPtr(row);
        EXPECT_TRUE(users.GetField(CICUserData::colName)->GetAsString(record).isEmpty()) << row;
        EXPECT_TRUE(users.GetField(CICUserData::colPassword)->GetAsString(record).isEmpty()) << row;
        // An empty row still holds a valid level: 0 in each right, which shows as the first text
        // and not as a blank.
        for (int column = CICUserData::colFirstRight; column <= CICUserData::colLastRight; ++column) {
            EXPECT_EQ(users.GetField(column)->GetAsInteger(record), 0) << row << " " << column;
            EXPECT_EQ(users.GetField(column)->GetMasterString(record), QStringLiteral("Запрещено")) << row;
        }
    }
}

TEST_F(UserDataTest, RightColumnsShowTheLevelText)
{
    CICUserData users;
    const struct {
        int value;
        const char16_t* shown;
    } cases[] = {{0, u"Запрещено"}, {1, u"Просмотр"}, {2, u"Редактирование"}};
    CICField* right = users.GetField(CICUserData::colRarore);
    EXPECT_EQ(right->GetLookupList(), (QStringList{"Запрещено", "Просмотр", "Редактирование"}));
    for (const auto& c : cases) {
        // The same row is used for each value, so each pass must replace what the last one stored:
        // 0, then 1, then 2.
        users.GotoRecord(3);
        users.Edit();
        right->SetAsInteger(c.value);
        users.Post();
        EXPECT_EQ(right->GetMasterString(users.GetRecordPtr(3)), QString::fromUtf16(c.shown)) << c.value;
    }
    // The text chosen in a grid stores the level's number.
    users.GotoRecord(4);
    users.Edit();
    // The way back from text to number: the second text of the lookup list is level 1.
    right->SetByMasterValue(QStringLiteral("Просмотр"));
    users.Post();
    EXPECT_EQ(right->GetAsInteger(users.GetRecordPtr(4)), 1);
}

TEST_F(UserDataTest, AdministratorPasswordComesFromTheMachineSetting)
{
    // Nothing is set yet, so this is the fallback that the later steps must return to.
    EXPECT_EQ(CICUserData::DefaultAdminPassword(), QStringLiteral("plumet"));
    EXPECT_TRUE(kv::IsSecretRegValueName(CICUserData::DefaultAdminPasswordValueName()));

    CRegistry machine(kv::RegHive::LocalMachine);
    ASSERT_TRUE(machine.WriteString(CICUserData::DefaultAdminPasswordKey(),
                                    CICUserData::DefaultAdminPasswordValueName(), QStringLiteral("Секрет-1")));
    // Built after the setting is written, since the password is placed in row 0 during
    // construction.
    CICUserData users;
    EXPECT_EQ(users.GetField(CICUserData::colPassword)->GetAsString(users.GetRecordPtr(0)), QStringLiteral("Секрет-1"));

    // An empty setting would leave the administrator without a password.
    ASSERT_TRUE(machine.WriteString(CICUserData::DefaultAdminPasswordKey(),
                                    CICUserData::DefaultAdminPasswordValueName(), QString()));
    EXPECT_EQ(CICUserData::DefaultAdminPassword(), QStringLiteral("plumet"));
    // A setting of another type is not taken either.
    ASSERT_TRUE(machine.WriteDword(CICUserData::DefaultAdminPasswordKey(),
                                   CICUserData::DefaultAdminPasswordValueName(), 1234));
    // The value now exists as a number, so only a check of its type, not of its presence, leads to
    // the fallback.
    EXPECT_EQ(CICUserData::DefaultAdminPassword(), QStringLiteral("plumet"));
}

TEST_F(UserDataTest, LocatesByNameAndArchivesTheTableWithItsColumns)
{
    CICUserData users;
    users.GotoRecord(1);
    users.Edit();
    users.GetField(CICUserData::colName)->SetAsString(QStringLiteral("Иванова"));
    users.GetField(CICUserData::colPassword)->SetAsString(QStringLiteral("x1"));
    users.GetField(CICUserData::colDevirevorav)->SetAsInteger(1);
    users.Post();

    CICVariant name;
    const QString wanted = QStringLiteral("Иванова");
    name.SetTextRef(wanted);
    // The search compares the name column and leaves the table on the match, here the row edited
    // above.
    ASSERT_TRUE(users.LocateByFieldValue(CICUserData::colName, &name, 0));
    EXPECT_EQ(users.GetCurRecord(), 1);

    CICUserData loaded;
    // The target already has its own 26 fresh rows. The count of 26 below shows that loading
    // replaces them; adding to them would give 52.
    LoadBytes(loaded, StoreBytes(users));
    ASSERT_EQ(loaded.GetNumRecords(), 26);
    BYTE* record = loaded.GetRecordPtr(1);
    EXPECT_EQ(loaded.GetField(CICUserData::colName)->GetAsString(record), QStringLiteral("Иванова"));
    EXPECT_EQ(loaded.GetField(CICUserData::colDevirevorav)->GetAsInteger(record), 1);
    // Only the number 1 was set, so this text shows that the right column still finds its master
    // after a load.
    EXPECT_EQ(loaded.GetField(CICUserData::colDevirevorav)->GetMasterString(record), QStringLiteral("Просмотр"));
}

} // namespace
