// The client choice on a throw-away clients database opened through the
// embedded engine: the names in the database's order, and the chosen
// client's measurements found by a bound name (quotes included).

#include "model/measuredialogrules.h"

#include "settings/databaseib.h"
#include "settings/tests/db/engine.h"
#include "settings/usersizesign.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

namespace {

const QString kClientsUser = QStringLiteral("SYSDBA");
// In SQL the apostrophe ends a text literal and the double quotes delimit a name, so pasting this
// client's name raw into a statement would break it.
const QString kQuoted = QStringLiteral("О'Нил \"Мэри\"");

class ClientChoiceTest : public ::testing::Test
{
protected:
    // The database file is made once for the suite. A non-empty s_skip means it could not be made:
    // the early return then leaves out the tables, and SetUp turns the text into a skip.
    static void SetUpTestSuite()
    {
        s_path = kvtest::EngineFile(QStringLiteral("clients.fdb"));
        s_skip = kvtest::CreateDatabase(s_path, kClientsUser);
        if (!s_skip.isEmpty())
            return;
        CICDatabaseIB db;
        Open(db);
        kvtest::CreateClientTables(db);
        const QString client = QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (?, ?)");
        db.ExecuteSql(client, {1, kQuoted});
        db.ExecuteSql(client, {2, QStringLiteral("Петрова Анна")});
        const QString obmer = QStringLiteral(
            "INSERT INTO OBMER (OBMERID, CLIENTID, OBMERNAME, DESIGNATION, MEANING) VALUES (?, ?, ?, ?, ?)");
        // Each client gets one measurement, so a load that ignored the client would show two rows
        // instead of one.
        db.ExecuteSql(obmer, {1, 1, QStringLiteral("Обхват груди"), QStringLiteral("Ог"), 96.5});
        db.ExecuteSql(obmer, {2, 2, QStringLiteral("Рост"), QStringLiteral("Р"), 164.0});
        db.Disconnect();
    }
    static void Open(CICDatabaseIB& db)
    {
        kvtest::LoginEngineDatabase(db, s_path, kClientsUser);
    }
    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
    }
    static QString s_path;
    static QString s_skip;
};
QString ClientChoiceTest::s_path;
QString ClientChoiceTest::s_skip;

TEST_F(ClientChoiceTest, QuotedNameLoadsAndMatchesItsMeasurements)
{
    CICDatabaseIB db;
    Open(db);
    QStringList names;
    ASSERT_EQ(LoadClientNames(db, names), 1) << db.LastError().toStdString();
    EXPECT_EQ(names.size(), 2);
    // Membership is tested, not position, because the order is left to the database.
    EXPECT_TRUE(names.contains(kQuoted));

    CICDataSetUserSizeSign table;
    ASSERT_EQ(LoadClientMeasures(db, kQuoted, table), 1);
    EXPECT_EQ(table.GetClientName(), kQuoted);
    ASSERT_EQ(table.GetNumRecords(), 1);
    BYTE* record = table.GetRecordPtr(0);
    EXPECT_EQ(table.GetField(CICDataSetUserSizeSign::colName)->GetAsString(record), QStringLiteral("Обхват груди"));
    EXPECT_DOUBLE_EQ(table.GetField(CICDataSetUserSizeSign::colValue)->GetAsDouble(record), 96.5);
    // A name that would widen a pasted statement matches nobody.
    ASSERT_EQ(LoadClientMeasures(db, QStringLiteral("x\" OR \"1\"=\"1"), table), 1);
    // The returned 1 means that the query ran, not that a row was found. The table still held a
    // row from the load before, so zero rows also shows that each load replaces the old contents.
    EXPECT_EQ(table.GetNumRecords(), 0);
    db.Disconnect();
}

TEST(ClientChoiceOffline, UnreachableDatabaseGivesAnEmptyList)
{
    CICDatabaseIB db;
    db.SetDatabasePath(QStringLiteral("/nonexistent/folder/clients.fdb"));
    // The stale entry shows that a failed load clears the list. No fixture is used, so this test
    // runs even where the engine is absent.
    QStringList names {QStringLiteral("old")};
    EXPECT_EQ(LoadClientNames(db, names), 0);
    EXPECT_TRUE(names.isEmpty());
}

} // namespace
