// Database connection tests on a throw-away database opened through the
// client library's embedded engine: no server runs, the engine works in a
// folder of its own (lock files included), as root or as a normal user.

#include "settings/databaseib.h"
#include "settings/fbclient.h"
#include "settings/tests/db/engine.h"

#include "geometry/exception.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Runs CICDatabaseIB against a real database file that the fixture builds once for the suite; each
// fixture test then opens a connection of its own. Values go in as bound parameters and come back
// through the three Select calls, which answer 1 or 0, while ExecuteSql reports failure by
// throwing. The tests share the rows of CLIENT, so a test that adds rows there must take them out
// again: later counts expect three. The last test stands outside the fixture, because it swaps the
// program-wide client library names and puts them back at its end.
const QString kUser = QStringLiteral("SYSDBA");
const QString kQuoted = QStringLiteral("О'Нил Анна");  // a name with a quote
const QString kSecond = QStringLiteral("Петрова Мария");

class DatabaseTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once, before the suite's first test and after the global environments
    // are set up. The order matters: the engine's lock folder variable must be set before
    // CreateDatabase loads the client library, so this work cannot move into a static initialiser.
    static void SetUpTestSuite()
    {
        s_path = kvtest::EngineFile(QStringLiteral("clients.fdb"));
        // A non-empty reason ends the setup here without tables; SetUp then skips each test with
        // that text.
        s_skip = kvtest::CreateDatabase(s_path, kUser);
        if (!s_skip.isEmpty())
            return;
        CICDatabaseIB db;
        Open(db);
        // Each statement goes through its own ExecuteSql call, so a table exists before the
        // inserts that name it. CLIENTID has no primary key; its only constraint is NOT NULL,
        // which the rejected insert of a client without a number relies on.
        const char* const ddl[] = {
            "CREATE TABLE CLIENT (CLIENTID INTEGER NOT NULL, FIO VARCHAR(140))",
            "CREATE TABLE OBMER (OBMERID INTEGER NOT NULL, CLIENTID INTEGER, OBMERNAME VARCHAR(140), "
            "DESIGNATION VARCHAR(20), MEANING FLOAT)",
            "CREATE TABLE LONGTEXT (ID INTEGER NOT NULL, TXT VARCHAR(20000))",
            "CREATE TABLE KINDS (ID INTEGER, I INTEGER, D DOUBLE PRECISION, N NUMERIC(9,2), S CHAR(4), "
            "T DATE)",
        };
        for (const char* sql : ddl)
            db.ExecuteSql(QString::fromLatin1(sql));
        const QString client = QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (?, ?)");
        db.ExecuteSql(client, {1, kQuoted});
        db.ExecuteSql(client, {2, kSecond});
        // The client without a name puts a NULL at the end of the list ordered by CLIENTID and
        // brings the table to the three rows counted later.
        db.ExecuteSql(client, {3, QVariant()});
        const QString obmer = QStringLiteral(
            "INSERT INTO OBMER (OBMERID, CLIENTID, OBMERNAME, DESIGNATION, MEANING) VALUES (?, ?, ?, ?, ?)");
        // Client 1 gets three measurements, one with no DESIGNATION and one with no MEANING, and
        // client 2 gets one. MEANING is a single-precision FLOAT; 164.5, 88 and 170 are exact in
        // binary, so they can be compared as doubles after the round trip.
        db.ExecuteSql(obmer, {1, 1, QStringLiteral("Рост"), QStringLiteral("Р"), 164.5});
        db.ExecuteSql(obmer, {2, 1, QStringLiteral("Обхват груди"), QVariant(), 88.0});
        db.ExecuteSql(obmer, {3, 1, QStringLiteral("Обхват талии"), QStringLiteral("Ст"), QVariant()});
        db.ExecuteSql(obmer, {4, 2, QStringLiteral("Рост"), QStringLiteral("Р"), 170.0});
        db.Disconnect();
    }

    // Skipping here keeps the test body from running, so nothing is tried on a database that could
    // not be made.
    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
    }

    // Only loads the library and stores path, user and password; the attach comes with Connect or
    // the first statement. That lets a test pass the path of a database that does not exist. The
    // default path is evaluated at each call, so it is the value SetUpTestSuite assigned. The
    // function returns void because ASSERT_EQ requires it.
    static void Open(CICDatabaseIB& db, const QString& path = s_path)
    {
        ASSERT_EQ(CICDatabaseIB::LoadClientLibrary(), 1);
        kvtest::LoginEngineDatabase(db, path, kUser);
    }

    static QString s_path;
    static QString s_skip;
};
QString DatabaseTest::s_path;
QString DatabaseTest::s_skip;

// Columns 0, 1 and 2 are name, designation and value, and the tests index rows by these positions.
// Ordering by OBMERID fixes the row order to that of the inserts.
const QString kMeasures = QStringLiteral(
    "select OBMER.OBMERNAME, OBMER.DESIGNATION, OBMER.MEANING from OBMER, CLIENT "
    "where OBMER.CLIENTID=CLIENT.CLIENTID AND CLIENT.FIO=? order by OBMER.OBMERID");

TEST_F(DatabaseTest, ClientMeasurementsLoadByBoundNameWithNulls)
{
    CICDatabaseIB db;
    Open(db);
    QList<QVariantList> rows;
    ASSERT_EQ(db.SelectRows(rows, kMeasures, {kQuoted}), 1) << db.LastError().toStdString();
    // Connect was not called: the query attached by itself.
    EXPECT_EQ(db.IsConnected(), 1);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Рост"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Р"));
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 164.5);
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("Обхват груди"));
    EXPECT_TRUE(rows[1][1].isNull());   // DESIGNATION is NULL
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 88.0);
    EXPECT_EQ(rows[2][1].toString(), QStringLiteral("Ст"));
    EXPECT_TRUE(rows[2][2].isNull());   // MEANING is NULL

    // The list still holds the three rows of the first client; a size of 1 shows that a successful
    // query replaces the content and does not append.
    ASSERT_EQ(db.SelectRows(rows, kMeasures, {kSecond}), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 170.0);

    // Text that would change the statement if it were pasted in is only a
    // name that nobody has.
    for (const QString& hostile : {QStringLiteral("x\" OR \"1\"=\"1"), QStringLiteral("x' OR '1'='1"),
                                   QStringLiteral("О'Нил Анна\" OR CLIENT.FIO=\"Петрова Мария")}) {
        // Finding nobody is a success with an empty list. That differs from a failed query, which
        // answers 0 and leaves the list alone.
        ASSERT_EQ(db.SelectRows(rows, kMeasures, {hostile}), 1) << hostile.toStdString();
        EXPECT_TRUE(rows.isEmpty()) << hostile.toStdString();
    }
    db.Disconnect();
}

TEST_F(DatabaseTest, SingleColumnQueriesReadTextsAndIntegers)
{
    CICDatabaseIB db;
    Open(db);
    // The old entry must be gone after the query.
    QStringList names {QStringLiteral("old")};
    ASSERT_EQ(db.SelectStrings(names, QStringLiteral("select FIO from CLIENT order by CLIENTID")), 1);
    EXPECT_EQ(names, (QStringList {kQuoted, kSecond, QString()}));   // NULL gives an empty text

    // A number read as text, and bound values of several kinds.
    ASSERT_EQ(db.SelectStrings(names, QStringLiteral("select CLIENTID from CLIENT where FIO = ?"), {kSecond}), 1);
    EXPECT_EQ(names, QStringList {QStringLiteral("2")});

    QList<int> ids {42};
    // A 64-bit value is bound against an INTEGER column here, and "order by 1" sorts by the first
    // selected column.
    ASSERT_EQ(db.SelectIntegers(ids, QStringLiteral("select CLIENTID from CLIENT where CLIENTID >= ? order by 1"),
                                {qlonglong(2)}), 1);
    EXPECT_EQ(ids, (QList<int> {2, 3}));
    // In OBMERID order the values are 164.5, 88, NULL and 170. A NULL and a real zero look the
    // same in an integer list; code that must tell them apart needs SelectRows, where isNull shows
    // the difference.
    ASSERT_EQ(db.SelectIntegers(ids, QStringLiteral("select MEANING from OBMER order by OBMERID")), 1);
    EXPECT_EQ(ids, (QList<int> {165, 88, 0, 170}));   // rounded by the server; NULL gives 0

    // No rows: success and an empty list.
    ASSERT_EQ(db.SelectIntegers(ids, QStringLiteral("select CLIENTID from CLIENT where FIO = ?"),
                                {QStringLiteral("nobody")}), 1);
    EXPECT_TRUE(ids.isEmpty());
    db.Disconnect();
}

TEST_F(DatabaseTest, LongTextsComeBackWhole)
{
    CICDatabaseIB db;
    Open(db);
    // 10000 bytes filled the old fixed buffer exactly; 20000 would have run
    // past it.
    const QString exact = QString(9999, QLatin1Char('x')) + QStringLiteral("Я");
    // WIN1251 stores each of these characters in one byte, so this text fills VARCHAR(20000) to
    // the last place, and the one above takes 10000 bytes. Both end in a character that differs
    // from the rest, so a lost tail shows.
    const QString longer = QString(19999, QChar(0x0416)) + QLatin1Char('!');
    ASSERT_NO_THROW(db.ExecuteSql(QStringLiteral("INSERT INTO LONGTEXT (ID, TXT) VALUES (?, ?)"), {1, exact}));
    ASSERT_NO_THROW(db.ExecuteSql(QStringLiteral("INSERT INTO LONGTEXT (ID, TXT) VALUES (?, ?)"), {2, longer}));
    QStringList texts;
    ASSERT_EQ(db.SelectStrings(texts, QStringLiteral("select TXT from LONGTEXT order by ID")), 1);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], exact);
    EXPECT_EQ(texts[1], longer);
    QList<QVariantList> rows;
    ASSERT_EQ(db.SelectRows(rows, QStringLiteral("select ID, TXT from LONGTEXT where ID = ?"), {2}), 1);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1].toString(), longer);
    db.Disconnect();
}

TEST_F(DatabaseTest, ValuesOfEachKindRoundTrip)
{
    CICDatabaseIB db;
    Open(db);
    // CreateDatabase passes SQL dialect 1, where a DATE column holds the time of day as well; that
    // is why 10:20:30 can be expected back from column T.
    const QDateTime when(QDate(2003, 4, 17), QTime(10, 20, 30));
    ASSERT_NO_THROW(db.ExecuteSql(QStringLiteral("INSERT INTO KINDS (ID, I, D, N, S, T) VALUES (?, ?, ?, ?, ?, ?)"),
                                  {1, -7, 2.25, QStringLiteral("12.34"), QStringLiteral("ab"), when}));
    // 17 November 1858 is day zero of Firebird's date count, so a stored date made of zeros must
    // still come back as a date and not as NULL. Bound as a plain QDate, it returns with the time
    // 00:00.
    ASSERT_NO_THROW(db.ExecuteSql(QStringLiteral("INSERT INTO KINDS (ID, I, D, N, S, T) VALUES (?, ?, ?, ?, ?, ?)"),
                                  {2, QVariant(), QVariant(), 5.5, QVariant(), QDate(1858, 11, 17)}));
    QList<QVariantList> rows;
    ASSERT_EQ(db.SelectRows(rows, QStringLiteral("select I, D, N, S, T from KINDS order by ID")), 1)
        << db.LastError().toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0], QVariant(-7));
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 2.25);
    // The value was bound as text; the server converts it to NUMERIC(9,2), and it is read back as
    // a number.
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 12.34);
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("ab  "));   // CHAR keeps its padding
    EXPECT_EQ(rows[0][4].toDateTime(), when);
    EXPECT_TRUE(rows[1][0].isNull());
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_DOUBLE_EQ(rows[1][2].toDouble(), 5.5);
    EXPECT_TRUE(rows[1][3].isNull());
    EXPECT_EQ(rows[1][4].toDateTime(), QDateTime(QDate(1858, 11, 17), QTime(0, 0)));
    db.Disconnect();
}

// ExecuteImmediate works inside the transaction that StartTransaction opened and answers 1 or 0.
// Its changes last only if CommitTransaction follows, unlike ExecuteSql, which needs no
// transaction call around it.
TEST_F(DatabaseTest, OwnTransactionCommitsOrRollsBack)
{
    CICDatabaseIB db;
    Open(db);
    const QString insert = QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (?, ?)");
    QList<int> ids;

    ASSERT_EQ(db.StartTransaction(), 1);
    ASSERT_EQ(db.ExecuteImmediate(insert, {10, QStringLiteral("Отменённый")}), 1);
    ASSERT_EQ(db.RollbackTransaction(), 1);
    ASSERT_EQ(db.SelectIntegers(ids, QStringLiteral("select CLIENTID from CLIENT where CLIENTID = 10")), 1);
    EXPECT_TRUE(ids.isEmpty());

    ASSERT_EQ(db.StartTransaction(), 1);
    ASSERT_EQ(db.ExecuteImmediate(QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (11, 'Сохранённый')")), 1);
    // The delete sees the insert made just before in the same transaction, although nothing is
    // committed yet. After the commit only row 12 is left above 10.
    ASSERT_EQ(db.ExecuteImmediate(QStringLiteral("DELETE FROM CLIENT WHERE CLIENTID = ?"), {11}), 1);
    ASSERT_EQ(db.ExecuteImmediate(insert, {12, QStringLiteral("Сохранённый")}), 1);
    ASSERT_EQ(db.CommitTransaction(), 1);
    QStringList names;
    ASSERT_EQ(db.SelectStrings(names, QStringLiteral("select FIO from CLIENT where CLIENTID > 10")), 1);
    EXPECT_EQ(names, QStringList {QStringLiteral("Сохранённый")});
    // Removes row 12, so the table is back to its three clients for the count below and for other
    // tests.
    ASSERT_NO_THROW(db.ExecuteSql(QStringLiteral("DELETE FROM CLIENT WHERE CLIENTID > ?"), {10}));

    // A detached connection attaches again on its next use.
    db.Disconnect();
    EXPECT_EQ(db.IsConnected(), 0);
    ASSERT_EQ(db.SelectIntegers(ids, QStringLiteral("select count(*) from CLIENT")), 1);
    EXPECT_EQ(ids, QList<int> {3});
    db.Disconnect();
}

TEST_F(DatabaseTest, RejectedStatementsThrowAndRollBack)
{
    CICDatabaseIB db;
    Open(db);
    struct Case
    {
        QString sql;
        QVariantList params;
    };
    // The first statement names an unknown table, and its percent signs check that the message is
    // not used as a format string. The second binds one value to two placeholders. The third has
    // the right number of values but puts NULL into the NOT NULL column CLIENTID.
    const Case cases[] = {
        {QStringLiteral("UPDATE NOSUCHTABLE SET A = '100% %s %d'"), {}},
        {QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (?, ?)"), {20}},       // a value short
        {QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (?, ?)"), {QVariant(), QStringLiteral("Без номера")}},
    };
    for (const Case& c : cases) {
        try {
            db.ExecuteSql(c.sql, c.params);
            ADD_FAILURE() << "no exception for " << c.sql.toStdString();
        } catch (const CICException& e) {
            // The message is a fixed first line followed by the statement exactly as passed,
            // placeholders included and without the bound values.
            EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Fail to execute_immediate_transaction\n") + c.sql);
        }
        // The transaction was rolled back: the connection's own one is free.
        ASSERT_EQ(db.StartTransaction(), 1);
        ASSERT_EQ(db.RollbackTransaction(), 1);
    }
    QList<int> ids;
    // Still three clients: neither rejected insert left a row behind.
    ASSERT_EQ(db.SelectIntegers(ids, QStringLiteral("select count(*) from CLIENT")), 1);
    EXPECT_EQ(ids, QList<int> {3});

    // A failed query leaves the list as it was.
    QStringList kept {QStringLiteral("kept")};
    EXPECT_EQ(db.SelectStrings(kept, QStringLiteral("select X from NOSUCHTABLE")), 0);
    EXPECT_EQ(db.SelectStrings(kept, QStringLiteral("select FIO from CLIENT where FIO = ?")), 0);   // no value
    EXPECT_EQ(kept, QStringList {QStringLiteral("kept")});
    db.Disconnect();
}

TEST_F(DatabaseTest, UnreachableDatabaseGivesNothingAndTheAttachMessage)
{
    const QString paths[] = {
        kvtest::EngineFile(QStringLiteral("missing.fdb")),
        QStringLiteral("localhost:/nonexistent/base.fdb"),   // no server runs here
    };
    for (const QString& path : paths) {
        CICDatabaseIB db;
        Open(db, path);
        // A failed attach does not throw from here; it shows only in IsConnected.
        db.Connect();
        EXPECT_EQ(db.IsConnected(), 0) << path.toStdString();
        QStringList texts {QStringLiteral("kept")};
        EXPECT_EQ(db.SelectStrings(texts, QStringLiteral("select FIO from CLIENT")), 0);
        EXPECT_EQ(texts, QStringList {QStringLiteral("kept")});
        EXPECT_EQ(db.StartTransaction(), 0);
        try {
            // ExecuteSql is the call that tells the user why: its exception names the path as it
            // was set. The Select calls and StartTransaction just answer 0.
            db.ExecuteSql(QStringLiteral("DELETE FROM CLIENT"));
            ADD_FAILURE() << "no exception for " << path.toStdString();
        } catch (const CICException& e) {
            EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Fail to attach to database ") + path + QLatin1Char('!'));
        }
    }
}

// Not skipped with the engine: the client library is switched off by name.
TEST(DatabaseWithoutClient, EveryFeatureGivesNothing)
{
    // The names are shared by the whole program, so they are kept here and restored at the end.
    // The checks in this test are EXPECT and not ASSERT, so that a failed one does not return
    // before the restoring call.
    const QStringList names = kv::fb::ClientLibraryNames();
    kv::fb::SetClientLibraryNames({QStringLiteral("libkv-no-such-client.so.9")});
    // Must hold even when earlier tests loaded the real library, so a change of names has to
    // affect the next load.
    EXPECT_EQ(CICDatabaseIB::LoadClientLibrary(), 0);

    CICDatabaseIB db;
    db.SetDatabasePath(QStringLiteral("/tmp/clients.fdb"));
    db.SetUser(kUser);
    db.Connect();
    EXPECT_EQ(db.IsConnected(), 0);
    QStringList texts {QStringLiteral("kept")};
    QList<int> ids {7};
    // One row holding one value, there to show that a failed SelectRows does not clear the list.
    QList<QVariantList> rows {{1}};
    EXPECT_EQ(db.SelectStrings(texts, QStringLiteral("select FIO from CLIENT where FIO = ?"), {kQuoted}), 0);
    EXPECT_EQ(db.SelectIntegers(ids, QStringLiteral("select CLIENTID from CLIENT")), 0);
    EXPECT_EQ(db.SelectRows(rows, kMeasures, {kQuoted}), 0);
    EXPECT_EQ(texts, QStringList {QStringLiteral("kept")});
    EXPECT_EQ(ids, QList<int> {7});
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(db.StartTransaction(), 0);
    EXPECT_EQ(db.ExecuteImmediate(QStringLiteral("DELETE FROM CLIENT")), 0);
    // Ending a transaction that never started answers 0 and does not throw.
    EXPECT_EQ(db.CommitTransaction(), 0);
    EXPECT_EQ(db.RollbackTransaction(), 0);
    db.Disconnect();
    try {
        db.ExecuteSql(QStringLiteral("DELETE FROM CLIENT"));
        ADD_FAILURE() << "no exception";
    } catch (const CICException& e) {
        // A library that cannot be loaded gives the same message as a database that cannot be
        // reached.
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Fail to attach to database /tmp/clients.fdb!"));
    }

    kv::fb::SetClientLibraryNames(names);
}

} // namespace
