// A client's measurements read from a throw-away clients database opened
// through the embedded engine.

#include "settings/usersizesign.h"

#include "settings/databaseib.h"
#include "settings/fbclient.h"
#include "settings/tests/db/engine.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks that CICDataSetUserSizeSign loads the measurements of the client whose name was set, and
// that a failed load keeps the rows it had. The suite builds one database with two clients; each
// fixture test connects to it, sets a name, calls LoadFromDatabase and reads the table back
// through Rows. The name must be set before the load, since it selects the client. A last test
// does without the engine and fills its table by hand.
const QString kSignUser = QStringLiteral("SYSDBA");

struct Row
{
    QString name;
    QString def;
    // Holds 0.0 when the field is NULL; valueNull tells that apart from a measured zero.
    double value;
    bool valueNull;
};

// Copies each record into plain values. A field object describes a column, not a row, so every
// getter needs the record pointer of the row being read.
std::vector<Row> Rows(const CICDataSetUserSizeSign& table)
{
    std::vector<Row> rows;
    for (int r = 0; r < table.GetNumRecords(); ++r) {
        BYTE* record = table.GetRecordPtr(r);
        const CICField* value = table.GetField(CICDataSetUserSizeSign::colValue);
        rows.push_back({table.GetField(CICDataSetUserSizeSign::colName)->GetAsString(record),
                        table.GetField(CICDataSetUserSizeSign::colDef)->GetAsString(record),
                        value->GetIsNull(record) ? 0.0 : value->GetAsDouble(record), value->GetIsNull(record) != 0});
    }
    return rows;
}

class UserSizeSignDatabaseTest : public ::testing::Test
{
protected:
    // Runs once for the suite. An empty result from Create means the tables are filled; otherwise
    // SetUp skips each test with the reason.
    static void SetUpTestSuite()
    {
        s_path = kvtest::EngineFile(QStringLiteral("sizesigns.fdb"));
        s_skip = Create();
    }

    // The reason the engine cannot be used, or empty.
    static QString Create()
    {
        const QString reason = kvtest::CreateDatabase(s_path, kSignUser);
        if (!reason.isEmpty())
            return reason;

        CICDatabaseIB db;
        Open(db);
        kvtest::CreateClientTables(db);
        const QString client = QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (?, ?)");
        db.ExecuteSql(client, {1, QStringLiteral("Д'Артаньян Шарль")});
        db.ExecuteSql(client, {2, QStringLiteral("Иванова Ольга")});
        const QString obmer = QStringLiteral(
            "INSERT INTO OBMER (OBMERID, CLIENTID, OBMERNAME, DESIGNATION, MEANING) VALUES (?, ?, ?, ?, ?)");
        db.ExecuteSql(obmer, {1, 1, QStringLiteral("Рост"), QStringLiteral("Р"), 182.5});
        db.ExecuteSql(obmer, {2, 1, QStringLiteral("Обхват груди"), QVariant(), 104.0});
        // Both clients have a measurement called "Рост", so a load that ignored the client would
        // show up as three rows instead of two or one.
        db.ExecuteSql(obmer, {3, 2, QStringLiteral("Рост"), QStringLiteral("Р"), 158.0});
        db.Disconnect();
        return QString();
    }

    // Sets path and login without attaching; the first statement does that.
    static void Open(CICDatabaseIB& db)
    {
        kvtest::LoginEngineDatabase(db, s_path, kSignUser);
    }

    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
    }

    static QString s_path;
    static QString s_skip;
};
QString UserSizeSignDatabaseTest::s_path;
QString UserSizeSignDatabaseTest::s_skip;

TEST_F(UserSizeSignDatabaseTest, LoadsTheNamedClientsMeasurements)
{
    CICDatabaseIB db;
    Open(db);
    CICDataSetUserSizeSign table;
    table.SetClientName(QStringLiteral("Д'Артаньян Шарль"));   // the quote goes in as a value
    ASSERT_EQ(table.LoadFromDatabase(db), 1) << db.LastError().toStdString();
    EXPECT_EQ(db.IsConnected(), 1);   // attached on first use
    std::vector<Row> rows = Rows(table);
    // Puts the larger value first, 182.5 before 104, so the checks below do not depend on the
    // order in which the rows were loaded.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.value > b.value; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Рост"));
    EXPECT_EQ(rows[0].def, QStringLiteral("Р"));
    EXPECT_DOUBLE_EQ(rows[0].value, 182.5);
    EXPECT_EQ(rows[1].name, QStringLiteral("Обхват груди"));
    EXPECT_EQ(rows[1].def, QString());   // NULL designation
    EXPECT_DOUBLE_EQ(rows[1].value, 104.0);

    // Another client replaces the rows; a name that would change a pasted
    // statement finds nobody.
    table.SetClientName(QStringLiteral("Иванова Ольга"));
    ASSERT_EQ(table.LoadFromDatabase(db), 1);
    ASSERT_EQ(Rows(table).size(), 1u);
    EXPECT_DOUBLE_EQ(Rows(table)[0].value, 158.0);
    table.SetClientName(QStringLiteral("x\" OR \"1\"=\"1"));
    // No match is a successful load: it answers 1 and empties the table, so the row of the client
    // before is gone. Only a failure keeps old rows.
    ASSERT_EQ(table.LoadFromDatabase(db), 1);
    EXPECT_EQ(table.GetNumRecords(), 0);
    db.Disconnect();
}

TEST_F(UserSizeSignDatabaseTest, UnreachableDatabaseLeavesTheTable)
{
    CICDatabaseIB good;
    Open(good);
    CICDataSetUserSizeSign table;
    table.SetClientName(QStringLiteral("Иванова Ольга"));
    // Gives the table one row, 158.0, so there is something for the failed load below to leave in
    // place.
    ASSERT_EQ(table.LoadFromDatabase(good), 1);
    good.Disconnect();

    CICDatabaseIB missing;
    // No test creates this file, so the attach fails.
    missing.SetDatabasePath(kvtest::EngineFile(QStringLiteral("nobody.fdb")));
    missing.SetUser(kSignUser);
    EXPECT_EQ(table.LoadFromDatabase(missing), 0);
    ASSERT_EQ(table.GetNumRecords(), 1);
    EXPECT_DOUBLE_EQ(Rows(table)[0].value, 158.0);
}

// Not skipped with the engine: the client library is switched off by name.
TEST(UserSizeSignWithoutClient, GivesNothingAndKeepsTheTable)
{
    // The names are program-wide and must be put back at the end: without a loadable library,
    // CreateDatabase gives a reason to skip, and database suites that start later would not run.
    const QStringList names = kv::fb::ClientLibraryNames();
    kv::fb::SetClientLibraryNames({QStringLiteral("libkv-no-such-client.so.9")});
    EXPECT_EQ(CICDatabaseIB::LoadClientLibrary(), 0);

    CICDataSetUserSizeSign table;
    // The row is entered by hand because no database can supply one here. Post completes the
    // record that Append began, after its field has been set.
    table.Append();
    table.GetField(CICDataSetUserSizeSign::colName)->SetAsString(QStringLiteral("kept"));
    table.Post();
    CICDatabaseIB db;
    db.SetDatabasePath(QStringLiteral("/tmp/clients.fdb"));
    table.SetClientName(QStringLiteral("Иванова Ольга"));
    // The missing library shows up as an ordinary failed load: 0, with no exception and the row
    // kept.
    EXPECT_EQ(table.LoadFromDatabase(db), 0);
    EXPECT_EQ(db.IsConnected(), 0);
    ASSERT_EQ(table.GetNumRecords(), 1);
    EXPECT_EQ(Rows(table)[0].name, QStringLiteral("kept"));

    kv::fb::SetClientLibraryNames(names);
}

} // namespace
