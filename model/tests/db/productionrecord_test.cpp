// The production record written to a throw-away dispatcher database through
// the embedded engine: texts holding quotes and semicolons arrive as they
// are, because every value is a bound parameter.

#include "model/model.h"
#include "model/tests/modeltestsupport.h"

#include "geometry/exception.h"
#include "settings/databaseib.h"
#include "settings/tests/db/engine.h"

#include <gtest/gtest.h>

KV_IMPLEMENT_SERIAL(CTestPiece, CObject, 1)

namespace {

const QString kRecordUser = QStringLiteral("SYSDBA");

class ProductionRecordTest : public ModelPiecesFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_path = kvtest::EngineFile(QStringLiteral("dispatcher.fdb"));
        s_skip = kvtest::CreateDatabase(s_path, kRecordUser);
        if (!s_skip.isEmpty())
            return;
        CICDatabaseIB db;
        Open(db);
        // These eleven columns hold just the parameters the test wants to see again; the procedure
        // below takes twenty-six.
        db.ExecuteSql(QStringLiteral("CREATE TABLE ALGINFO (NAME VARCHAR(150), TM VARCHAR(20), BS INTEGER, "
                                     "MAXF INTEGER, BSV VARCHAR(8), AUTHOR VARCHAR(20), SETNAME VARCHAR(100), "
                                     "ZERO INTEGER, SEP VARCHAR(1), CLS VARCHAR(2048), TRIOS VARCHAR(2048))"));
        QStringList params;
        const char* types[] = {"VARCHAR(150)", "VARCHAR(20)"};
        params << QStringLiteral("P1 %1").arg(types[0]) << QStringLiteral("P2 %1").arg(types[1]);
        // The parameter list must agree with the record in number and order: two texts, nine
        // integers (P3 to P11), nine short texts (P12 to P20) and the six added last make 26.
        for (int i = 3; i <= 11; ++i)
            params << QStringLiteral("P%1 INTEGER").arg(i);
        for (int i = 12; i <= 20; ++i)
            params << QStringLiteral("P%1 VARCHAR(8)").arg(i);
        params << QStringLiteral("P21 VARCHAR(20)") << QStringLiteral("P22 VARCHAR(100)") << QStringLiteral("P23 INTEGER")
               << QStringLiteral("P24 VARCHAR(1)") << QStringLiteral("P25 VARCHAR(2048)")
               << QStringLiteral("P26 VARCHAR(2048)");
        // The INSERT names no columns, so values land by position: BS receives P3, MAXF receives
        // P11 and BSV receives P12. P4 to P10 and P13 to P20 are accepted and dropped.
        db.ExecuteSql(QStringLiteral("CREATE PROCEDURE algoritm_info_save (%1) AS BEGIN "
                                     "INSERT INTO ALGINFO VALUES (:P1, :P2, :P3, :P11, :P12, :P21, :P22, :P23, :P24, "
                                     ":P25, :P26); END")
                          .arg(params.join(QStringLiteral(", "))));
        db.Disconnect();
    }
    static void Open(CICDatabaseIB& db)
    {
        kvtest::LoginEngineDatabase(db, s_path, kRecordUser);
    }
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so without an engine neither the base fixture's
        // preparation nor the test body runs.
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
        ModelPiecesFixture::SetUp();
    }
    // The record run as the document's save runs it.
    static void Save(const CICModel& model, const QString& name, CICDatabaseIB& db)
    {
        QString sql;
        QVariantList values;
        // A refused model throws here, before ExecuteSql is reached, so a refusal leaves no row
        // behind.
        model.MakeProductionRecord(name, &sql, &values);
        db.ExecuteSql(sql, values);
    }
    static QString s_path, s_skip;
};
QString ProductionRecordTest::s_path;
QString ProductionRecordTest::s_skip;

TEST_F(ProductionRecordTest, TextsWithQuotesAndSemicolonsAreStoredAsTheyAre)
{
    CICModel model;
    UseSampleSet(model);
    model.GetMainLadderon().m_strName = QStringLiteral("Женский'; --");
    model.SetBaseTrio(CICModelTrioDef(QStringLiteral("92"), QStringLiteral("170"), QStringLiteral("2")));
    auto trio = std::make_unique<CICModelTrio>();
    trio->SetTrioDef(model.GetBaseTrio());
    trio->AddDetal(std::make_unique<CTestPiece>(QStringLiteral("Перед"), QStringLiteral("ОСНОВНАЯ ТКАНЬ ВЕРХА")));
    // A piece without a fabric still takes a place in the stored fabric list, as the CLS check
    // below shows.
    trio->AddDetal(std::make_unique<CTestPiece>(QStringLiteral("Пояс"), QString()));
    model.AddTrio(std::move(trio));
    auto other = std::make_unique<CICModelTrio>();
    other->SetTrioDef(CICModelTrioDef(QStringLiteral("100"), QStringLiteral("164"), QStringLiteral("1")));
    model.AddTrio(std::move(other));
    model.m_strAuthor = QStringLiteral("О'Нил; \"Ко\"");
    model.m_nModifyTime = 0;

    CICDatabaseIB db;
    Open(db);
    const QString name = QStringLiteral("юбки\\ПРЯМАЯ 'Ю'; DELETE FROM ALGINFO");
    // Refused before the database is touched: not ready, then outdated.
    EXPECT_THROW(Save(model, name, db), CICException);
    model.m_nReadyForProduction = 1;
    try {
        Save(model, name, db);
        FAIL() << "an outdated model was written";
    } catch (const CICException& e) {
        // The model is already marked ready, so the resource number proves that this refusal comes
        // from the outdated flag and not from the check before it.
        EXPECT_EQ(e.GetResourceId(), 2269u);
    }
    model.m_bOutdated = 0;
    Save(model, name, db);
    // The second save of the same name adds another row instead of replacing the first. Two rows
    // in the end also prove that the two refused saves wrote nothing.
    Save(model, name, db);

    QList<QVariantList> rows;
    ASSERT_EQ(db.SelectRows(rows, QStringLiteral("SELECT NAME, BS, MAXF, BSV, AUTHOR, SETNAME, ZERO, SEP, CLS, TRIOS "
                                                 "FROM ALGINFO")),
              1)
        << db.LastError().toStdString();
    ASSERT_EQ(rows.size(), 2);
    const QVariantList& row = rows[0];
    // The folder before the backslash is stored in capitals; the name after it keeps one capital
    // and goes to lower case, the SQL words inside it included.
    EXPECT_EQ(row[0].toString(), QStringLiteral("ЮБКИ\\Прямая 'ю'; delete from alginfo"));
    EXPECT_EQ(row[1].toInt(), 1);
    EXPECT_EQ(row[2].toInt(), 1);
    EXPECT_EQ(row[3].toString(), QStringLiteral("92"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("О'Нил; \"Ко\""));
    EXPECT_EQ(row[5].toString(), QStringLiteral("Женский'; --"));
    EXPECT_EQ(row[6].toInt(), 0);
    EXPECT_EQ(row[7].toString(), QStringLiteral(";"));
    // The first fabric is kept without its last word and with one capital letter; the missing
    // fabric becomes two spaces between semicolons.
    EXPECT_EQ(row[8].toString(), QStringLiteral(";Основная ткань ;  ;"));
    // Each trio gives six entries, the last three being the texts of its definition:
    // 1;1;1;92;170;2 for the base trio, then -1;0;0;100;164;1 for the other.
    EXPECT_EQ(row[9].toString(), QStringLiteral(";1;1;1;92;170;2;-1;0;0;100;164;1;"));
    db.Disconnect();
}

} // namespace
