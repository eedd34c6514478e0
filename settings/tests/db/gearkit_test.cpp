// The accessories catalogue read from a throw-away dispatcher database
// opened through the embedded engine.

#include "settings/gear.h"
#include "settings/gearkit.h"

#include "settings/databaseib.h"
#include "settings/tests/db/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks how a CICGearKit fills itself from the MATERIALTYPE and MATERIAL tables and what it holds
// after a failed load. The suite prepares three databases once: a filled one, one without tables
// and one whose rows fail while they are read. Each test opens the ones it needs, loads the kit
// through LoadFromDatabase or LoadGearCatalogue and looks at the entries. If one of the three
// databases cannot be made, the tests are skipped.
const QString kGearUser = QStringLiteral("SYSDBA");
const QString kLongName = QStringLiteral("Пуговица костяная четырёхпрокольная, диаметр 15 мм, цвет слоновая кость");

struct Entry
{
    QString kind, code, name;
    // Sorts by name alone, so entries with equal names would have no fixed order; the names in the
    // test data must stay different. Equality still compares all three texts.
    bool operator<(const Entry& o) const { return name < o.name; }
    bool operator==(const Entry& o) const = default;
};

// Copies the kit's texts into sorted values, so a comparison does not depend on the order in which
// the server returns rows.
std::vector<Entry> Entries(const CICGearKit& kit)
{
    std::vector<Entry> entries;
    for (int i = 0; i < kit.GetSize(); ++i) {
        const CICGear* gear = kit.GetAt(i);
        // The entries must be exactly CICGear, not a class derived from it.
        EXPECT_EQ(gear->GetRuntimeClass(), KV_RUNTIME_CLASS(CICGear));
        entries.push_back({gear->m_strKind, gear->m_strCode, gear->m_strName});
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class GearKitDatabaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_path = kvtest::EngineFile(QStringLiteral("dispatcher.fdb"));
        s_empty = kvtest::EngineFile(QStringLiteral("empty.fdb"));
        s_broken = kvtest::EngineFile(QStringLiteral("broken.fdb"));
        // After the first failure the other databases are not tried, so s_skip keeps the first
        // reason.
        for (const QString& path : {s_path, s_empty, s_broken})
            if (s_skip.isEmpty())
                s_skip = kvtest::CreateDatabase(path, kGearUser);
        if (!s_skip.isEmpty())
            return;
        CreateBroken();
        CICDatabaseIB db;
        Open(db, s_path);
        db.ExecuteSql(QStringLiteral("CREATE TABLE MATERIALTYPE (MTID INTEGER NOT NULL, MTNAME VARCHAR(50), "
                                     "ISMATERIAL CHAR(1))"));
        db.ExecuteSql(QStringLiteral("CREATE TABLE MATERIAL (MATID INTEGER NOT NULL, MTID INTEGER, "
                                     "MATFURARTICUL VARCHAR(50), MATFURNAME VARCHAR(120))"));
        const QString type = QStringLiteral("INSERT INTO MATERIALTYPE (MTID, MTNAME, ISMATERIAL) VALUES (?, ?, ?)");
        db.ExecuteSql(type, {1, QStringLiteral("Пуговицы"), QStringLiteral("0")});
        db.ExecuteSql(type, {2, QStringLiteral("Ткани"), QStringLiteral("1")});
        // In SQL a comparison with NULL is not true, so a type without a flag matches neither '0'
        // nor '1' and its materials drop out.
        db.ExecuteSql(type, {3, QStringLiteral("Молнии"), QVariant()});
        const QString material =
            QStringLiteral("INSERT INTO MATERIAL (MATID, MTID, MATFURARTICUL, MATFURNAME) VALUES (?, ?, ?, ?)");
        // Of these five rows only 1 and 4 belong in the catalogue: both have type 1, whose flag is
        // '0'. Row 3 can name type 9 because the table has no foreign key.
        db.ExecuteSql(material, {1, 1, QStringLiteral("A1"), QStringLiteral("Пуговица 15 мм")});
        db.ExecuteSql(material, {2, 2, QStringLiteral("T1"), QStringLiteral("Драп")});          // a material
        db.ExecuteSql(material, {3, 9, QStringLiteral("X"), QStringLiteral("Без типа")});      // no type row
        db.ExecuteSql(material, {4, 1, QVariant(), kLongName});                                 // no code
        db.ExecuteSql(material, {5, 3, QStringLiteral("M1"), QStringLiteral("Молния 20 см")}); // NULL flag
        db.Disconnect();
    }

    // A type table whose second row fails while the rows are read (a view
    // that divides by zero), so the query runs and then its fetch fails.
    static void CreateBroken()
    {
        CICDatabaseIB db;
        Open(db, s_broken);
        db.ExecuteSql(QStringLiteral("CREATE TABLE TYPES (MTID INTEGER NOT NULL, ISMATERIAL CHAR(1))"));
        // For MTID 1 the division is 10 / -1 and gives a value; for MTID 2 it is 10 / 0 and raises
        // an error. The error depends on the data, so the statement itself is valid.
        db.ExecuteSql(QStringLiteral("CREATE VIEW MATERIALTYPE (MTID, MTNAME, ISMATERIAL) AS "
                                     "SELECT MTID, CAST(10 / (MTID - 2) AS VARCHAR(20)), ISMATERIAL FROM TYPES"));
        db.ExecuteSql(QStringLiteral("CREATE TABLE MATERIAL (MATID INTEGER NOT NULL, MTID INTEGER, "
                                     "MATFURARTICUL VARCHAR(50), MATFURNAME VARCHAR(120))"));
        // Both types carry the flag '0' and have a material, so the filter and the join keep them
        // and the load does reach the failing row.
        for (int id : {1, 2}) {
            db.ExecuteSql(QStringLiteral("INSERT INTO TYPES (MTID, ISMATERIAL) VALUES (?, '0')"), {id});
            db.ExecuteSql(QStringLiteral("INSERT INTO MATERIAL (MATID, MTID, MATFURARTICUL, MATFURNAME) "
                                         "VALUES (?, ?, 'C', 'N')"),
                          {id, id});
        }
        db.Disconnect();
    }

    // Stores path and login only; the attach happens when the kit runs its query.
    static void Open(CICDatabaseIB& db, const QString& path)
    {
        kvtest::LoginEngineDatabase(db, path, kGearUser);
    }

    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
    }

    static QString s_path, s_empty, s_broken, s_skip;
};
QString GearKitDatabaseTest::s_path;
QString GearKitDatabaseTest::s_empty;
QString GearKitDatabaseTest::s_broken;
QString GearKitDatabaseTest::s_skip;

TEST_F(GearKitDatabaseTest, ListsTheAccessoriesOfTypesThatAreNotMaterials)
{
    CICDatabaseIB db;
    Open(db, s_path);
    CICGearKit kit;
    kit.Add(std::make_unique<CICGear>());   // replaced
    ASSERT_EQ(kit.LoadFromDatabase(db), 1) << db.LastError().toStdString();
    EXPECT_EQ(db.IsConnected(), 1);
    // Materials, materials without a type row and types whose flag is NULL
    // are left out; a NULL code is an empty text; a long name comes whole.
    const std::vector<Entry> expected = {
        {QStringLiteral("Пуговицы"), QStringLiteral("A1"), QStringLiteral("Пуговица 15 мм")},
        {QStringLiteral("Пуговицы"), QString(), kLongName},
    };
    // The expected list must be in name order: after the common "Пуговица " the digit 1 sorts
    // before the letter к.
    EXPECT_EQ(Entries(kit), expected);
    db.Disconnect();
}

// The order of the steps matters. The failures that must keep the old entry come first, then the
// one that empties the kit, and last a good load into the emptied kit.
TEST_F(GearKitDatabaseTest, FailuresLeaveTheKitAsItWas)
{
    CICGearKit kit;
    kit.m_strName = QStringLiteral("свой");
    kit.Add(std::make_unique<CICGear>());
    kit.GetAt(0)->m_strCode = QStringLiteral("old");

    CICDatabaseIB noTables;   // the query fails before any row
    Open(noTables, s_empty);
    EXPECT_EQ(kit.LoadFromDatabase(noTables), 0);
    noTables.Disconnect();

    CICDatabaseIB missing;
    Open(missing, kvtest::EngineFile(QStringLiteral("nobody.fdb")));
    EXPECT_EQ(kit.LoadFromDatabase(missing), 0);
    // LoadGearCatalogue passes on the failure of the database it is given and leaves the kit alone
    // too.
    EXPECT_EQ(LoadGearCatalogue(kit, QString(), &missing), 0);

    ASSERT_EQ(kit.GetSize(), 1);
    EXPECT_EQ(kit.GetAt(0)->m_strCode, QStringLiteral("old"));

    // A query that fails while its rows come leaves no entries.
    CICDatabaseIB broken;
    Open(broken, s_broken);
    // Here the query had already started when it failed, so the old entry is gone as well. After a
    // 0 a caller cannot assume that the kit still has its earlier content.
    EXPECT_EQ(kit.LoadFromDatabase(broken), 0);
    EXPECT_EQ(kit.GetSize(), 0);
    broken.Disconnect();

    // The catalogue from the dispatcher goes through the same loader.
    CICDatabaseIB db;
    Open(db, s_path);
    EXPECT_EQ(LoadGearCatalogue(kit, QString(), &db), 1);
    // The same two accessories that the test above lists.
    EXPECT_EQ(kit.GetSize(), 2);
    db.Disconnect();
}

} // namespace
