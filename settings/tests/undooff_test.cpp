// Tables kept without undo: edits and loads leave no history behind.

#include "settings/auxtables.h"
#include "settings/defaultoperands.h"
#include "settings/paramaccordance.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads both the switch and the count of stored steps, because either one alone could look right
// while the other does not. The name goes into the failure text, as one loop checks several
// tables.
void ExpectNoHistory(CICDataSet& table, const char* name)
{
    EXPECT_EQ(table.IsRollbackEnabled(), 0) << name;
    EXPECT_EQ(table.GetRollbackCount(), 0) << name;
}

TEST(UndoOffTest, EditsOfTablesWithoutUndoRecordNothing)
{
    // A case holds a function that builds its table, not the table itself, so each table is made
    // just before its own checks and seen through the base class.
    struct Case { const char* name; std::function<std::unique_ptr<CICDataSet>()> make; };
    const Case cases[] = {
        {"accordance", [] { return std::make_unique<CICDataSetAccordance>(); }},
        {"measure values", [] {
             auto t = std::make_unique<CICDataSetForMeasureRealValues>();
             t->CreateFields();
             return t;
         }},
        {"piece info", [] {
             auto t = std::make_unique<CICDataSetMasterSetDetalInfo>();
             t->CreateFields();
             return t;
         }},
        {"one string", [] { return std::make_unique<CICDataSetOneString>(); }},
        {"string array", [] {
             auto t = std::make_unique<CICDataSetStringArray>();
             t->CreateFields(2, {QStringLiteral("A")});
             return t;
         }},
        {"operand values", [] {
             auto t = std::make_unique<CICDataSetDefaultOperandValues>();
             t->CreateFields();
             return t;
         }},
        {"operand behaviour", [] {
             auto t = std::make_unique<CICDataSetDefaultOperandBehavior>();
             t->CreateFields();
             return t;
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CICDataSet> table = c.make();
        // Checked before the first edit, so that history left by building the table is not blamed
        // on the edits below.
        ExpectNoHistory(*table, c.name);
        // Three rounds of adding and changing a record, then a removal below, cover the kinds of
        // change an undo would have to record.
        for (int i = 0; i < 3; ++i) {
            table->Append();
            table->Post();
            table->Edit();
            table->Post();
        }
        table->GotoRecord(0);
        table->Delete();
        ExpectNoHistory(*table, c.name);
    }
}

TEST(UndoOffTest, TextFileLoadRecordsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("one\ntwo\nthree\n");
    // Closing writes out buffered bytes before the table opens the same path.
    file.close();

    CICDataSetOneString table;
    table.LoadFromTextFile(path);
    // Without this count a load that read nothing would pass the history check.
    ASSERT_EQ(table.GetNumRecords(), 3);
    ExpectNoHistory(table, "one string");
}

} // namespace
