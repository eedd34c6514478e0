// The individual measurements written to the clients database on the
// embedded engine: the client's old rows replaced by the size-sign rows,
// names and designations cut, every text a bound parameter (quotes and
// statement-like names stay plain text), and the values read back in the
// centimetres the measurement dialog takes.

#include "vuredaruzaz/docexports.h"

#include "model/formulas.h"
#include "model/measuredialogrules.h"
#include "settings/databaseib.h"
#include "settings/operatorcatalogue.h"
#include "settings/tests/db/engine.h"
#include "settings/usersizesign.h"
#include "tabulon/field.h"
#include "vuredaruzaz/vuredaruzazdoc.h"

#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("SYSDBA");
// The apostrophe after О would end a quoted literal, and the rest would read as a delete of the
// whole OBMER table. The other client's row, checked later, would then be gone.
const QString kQuoted = QStringLiteral("О'Нил'); delete from OBMER; --");

// One database serves the whole suite: it is created and filled once, then disconnected, and a
// test logs in for itself. The operator catalogue is built for each test and lent to the document
// settings by pointer.
class ClientExportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_path = kvtest::EngineFile(QStringLiteral("export-clients.fdb"));
        // An empty result means success. Otherwise the text is the reason, which SetUp gives when
        // it skips the test, and no tables are made.
        s_skip = kvtest::CreateDatabase(s_path, kUser);
        if (!s_skip.isEmpty())
            return;
        CICDatabaseIB db;
        kvtest::LoginEngineDatabase(db, s_path, kUser);
        kvtest::CreateClientTables(db);
        const QString client = QStringLiteral("INSERT INTO CLIENT (CLIENTID, FIO) VALUES (?, ?)");
        db.ExecuteSql(client, {7, kQuoted});
        db.ExecuteSql(client, {8, QStringLiteral("Петрова Анна")});
        const QString obmer = QStringLiteral(
            "INSERT INTO OBMER (OBMERID, CLIENTID, OBMERNAME, DESIGNATION, MEANING) VALUES (?, ?, ?, ?, ?)");
        // Client 7 gets an old row that the export has to remove, client 8 one that must stay.
        db.ExecuteSql(obmer, {1, 7, QStringLiteral("старая"), QStringLiteral("Ст"), 1.0});
        db.ExecuteSql(obmer, {1, 8, QStringLiteral("Рост"), QStringLiteral("Р"), 164.0});
        db.Disconnect();
    }
    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
        m_catalogue.Build();
        CVuredaruzazDoc::Settings().catalogue = &m_catalogue;
    }
    // The settings outlive the fixture and its catalogue, so the pointer is taken back here.
    // GoogleTest calls this after a skip in SetUp as well.
    void TearDown() override { CVuredaruzazDoc::Settings().catalogue = nullptr; }
    static void AddRow(CICFormulas& formulas, const QString& type, const QString& def, const QString& name,
                       double value)
    {
        formulas.Append();
        formulas.GetField(CICFormulas::fldType)->SetAsString(type);
        formulas.GetField(CICFormulas::fldDef)->SetAsString(def);
        formulas.GetField(CICFormulas::fldName)->SetAsString(name);
        // The value is written straight into its field; the row has no formula text to calculate
        // it from.
        formulas.GetField(CICFormulas::fldValue)->SetAsDouble(value);
        formulas.Post();
    }

    static QString s_path;
    static QString s_skip;
    CICOperatorDefinitions m_catalogue;
};
QString ClientExportTest::s_path;
QString ClientExportTest::s_skip;

TEST_F(ClientExportTest, SizeSignRowsReplaceTheClientsMeasurements)
{
    CVuredaruzazDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CICFormulas& formulas = doc.m_formulas;
    // Clears the rows a new document starts with, so the four added below are the whole table.
    formulas.RecreateData(0);
    // Longer than the 70 characters kept of a name. The designation of the same row has 12
    // characters and is cut to 10.
    const QString longName = QString(80, u'ш');
    AddRow(formulas, QStringLiteral("s"), QStringLiteral("Ог"), QStringLiteral("Обхват груди"), 965.0);
    AddRow(formulas, QStringLiteral("s"), QStringLiteral("ДлинаСпинки1"), longName, 400.0);
    // This row lacks a designation and the next one is no size sign; both are left out, so two of
    // the four rows are written.
    AddRow(formulas, QStringLiteral("s"), QString(), QStringLiteral("без обозначения"), 1.0);
    AddRow(formulas, QStringLiteral("f"), QStringLiteral("Ш"), QStringLiteral("формула"), 2.0);

    CICDatabaseIB db;
    kvtest::LoginEngineDatabase(db, s_path, kUser);
    // An unknown client gives -1, which differs from the 0 of a known client with no rows to
    // write.
    EXPECT_EQ(DocExports::WriteClientMeasurements(db, QStringLiteral("Нет такой"), formulas, 1.0), -1);
    // A document in millimetres (factor 10 to 0.1 mm): 965 is 96.5 cm.
    ASSERT_EQ(DocExports::WriteClientMeasurements(db, kQuoted, formulas, 10.0), 2) << db.LastError().toStdString();

    CICDataSetUserSizeSign table;
    ASSERT_EQ(LoadClientMeasures(db, kQuoted, table), 1);
    ASSERT_EQ(table.GetNumRecords(), 2);
    BYTE* first = table.GetRecordPtr(0);
    BYTE* second = table.GetRecordPtr(1);
    EXPECT_EQ(table.GetField(CICDataSetUserSizeSign::colName)->GetAsString(first), QStringLiteral("Обхват груди"));
    EXPECT_EQ(table.GetField(CICDataSetUserSizeSign::colDef)->GetAsString(first), QStringLiteral("Ог"));
    EXPECT_NEAR(table.GetField(CICDataSetUserSizeSign::colValue)->GetAsDouble(first), 96.5, 1e-4);
    EXPECT_EQ(table.GetField(CICDataSetUserSizeSign::colName)->GetAsString(second), longName.left(70));
    EXPECT_EQ(table.GetField(CICDataSetUserSizeSign::colDef)->GetAsString(second), QStringLiteral("ДлинаСпинк"));
    QList<int> ids;
    // The row numbers start from 1 within a client: the new rows get 1 and 2 although client 8
    // already has a row numbered 2.
    db.SelectIntegers(ids, QStringLiteral("select OBMERID from OBMER where CLIENTID=7 order by OBMERID"));
    EXPECT_EQ(ids, (QList<int>{1, 2}));
    // The other client is untouched; the quoted name did not widen a statement.
    ASSERT_EQ(LoadClientMeasures(db, QStringLiteral("Петрова Анна"), table), 1);
    EXPECT_EQ(table.GetNumRecords(), 1);

    // No size-sign rows: the old rows go, none come.
    CICFormulas& empty = doc.m_formulas;
    // The name refers to the same table as formulas above, not to a copy, so this removes the size
    // signs just exported.
    empty.RecreateData(0);
    EXPECT_EQ(DocExports::WriteClientMeasurements(db, kQuoted, empty, 1.0), 0);
    ASSERT_EQ(LoadClientMeasures(db, kQuoted, table), 1);
    EXPECT_EQ(table.GetNumRecords(), 0);
    db.Disconnect();
}

} // namespace
