/*
 * Exercises a named set of four name-pair tables kept in one .accord file: loading two file
 * versions, saving, deleting, clearing and translating between the columns. The fixture points the
 * class-wide folder source at a temporary folder and clears the recorded messages, so each test
 * starts with no files and a count of zero. Helpers fill rows and flatten all tables into text
 * lines, which lets a test compare whole sets. The name must be set before a load, save or delete,
 * because it selects the file.
 */
#include "settings/paramaccordance.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "settings/tests/archivebytes.h"
#include "tabulon/field.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The name stored inside accord_v2.accord as well, so loading under it leaves the name as it was
// and saving can reproduce the file exactly.
const QString kSet = QStringLiteral("Женский");

// The ASSERT needs a void function and leaves only this helper; after a failed open the calling
// test runs on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Reads through the record pointer, so the table's current row does not move. The translation test
// depends on where that row stands.
QString Cell(CICDataSet* table, int row, int column)
{
    return table->GetField(column)->GetAsString(table->GetRecordPtr(row));
}

// Edit works on the current row, so GotoRecord has to come first, and Post ends the edit.
void SetRow(CICDataSet* table, int row, const QString& name1, const QString& name2)
{
    table->GotoRecord(row);
    table->Edit();
    table->GetField(0)->SetAsString(name1);
    table->GetField(1)->SetAsString(name2);
    table->Post();
}

// Every row of every table as "state|Name1|Name2" ("-" for a null text).
QStringList Rows(const CICParamAccordance& set)
{
    QStringList rows;
    for (int t = 0; t < CICParamAccordance::numTables; ++t) {
        CICDataSet* table = set.GetTable(t);
        for (int row = 0; row < table->GetNumRecords(); ++row) {
            BYTE* record = table->GetRecordPtr(row);
            // For example "0|4|92|46" is table 0, state 4 (a commented row), Name1 92 and Name2
            // 46.
            QString line = QString::number(t) + u'|' + QString::number(table->GetRecordInfo(row));
            for (int column = 0; column < 2; ++column) {
                CICField* field = table->GetField(column);
                // The null test comes first so that a null text can be told from an empty one,
                // which leaves nothing after its bar.
                line += u'|' + (field->GetIsNull(record) ? QStringLiteral("-") : field->GetAsString(record));
            }
            rows.append(line);
        }
    }
    return rows;
}

// The folder source is shared by all sets, so SetUp installs it and TearDown removes it around
// each test.
class ParamAccordanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The sets live one level below the temporary folder, which leaves room for files that lie
        // outside their folder but still vanish with the test.
        m_folder = m_dir.filePath(QStringLiteral("sizes"));
        ASSERT_TRUE(QDir().mkdir(m_folder));
        // The lambda captures this local copy by value. Capturing the member would tie the shared
        // source to the address of the fixture object.
        const QString folder = m_folder;
        CICParamAccordance::SetFolderSource([folder] { return folder; });
        // The recorder belongs to the platform code and is only borrowed here. Clearing it makes
        // the message counts in the tests start at zero.
        m_messages = kv::CurrentRecordingService();
        ASSERT_NE(m_messages, nullptr);
        m_messages->Clear();
    }

    // Without this the shared source would go on naming a folder that QTemporaryDir deletes
    // together with the fixture.
    void TearDown() override { CICParamAccordance::SetFolderSource(nullptr); }

    QString PathOf(const QString& name) const { return m_folder + u'/' + name + QStringLiteral(".accord"); }

    // Tests work on a copy under the name they need, so saving and deleting never touch the golden
    // file.
    void PutGolden(const char* golden, const QString& name) { WriteFile(PathOf(name), ReadGolden(golden)); }

    QTemporaryDir m_dir;
    QString m_folder;
    kv::RecordingMessageService* m_messages = nullptr;
};

TEST_F(ParamAccordanceTest, FreshSetHasFourEmptyTablesOfNamePairs)
{
    CICParamAccordance set;
    EXPECT_TRUE(set.GetName().isEmpty());
    for (int t = 0; t < CICParamAccordance::numTables; ++t) {
        CICDataSet* table = set.GetTable(t);
        ASSERT_EQ(table->GetNumFields(), 2);
        EXPECT_EQ(table->GetField(0)->GetFieldName(), QStringLiteral("Name1"));
        EXPECT_EQ(table->GetField(1)->GetFieldName(), QStringLiteral("Name2"));
        EXPECT_EQ(table->GetField(0)->GetDisplayLabel(), QStringLiteral("Имя1"));
        EXPECT_EQ(table->GetField(1)->GetDisplayLabel(), QStringLiteral("Имя2"));
        EXPECT_EQ(table->GetField(0)->GetDisplayWidth(), 65);
        EXPECT_EQ(table->GetField(1)->GetFieldType(), ftVarChar);
        // An empty table means 23 blank rows, not zero rows.
        EXPECT_EQ(table->GetNumRecords(), 23);
        EXPECT_EQ(table->GetState(), dsBrowse);
    }
    // Valid indices run from 0 to numTables - 1, that is 0 to 3.
    EXPECT_THROW(set.GetTable(4), CInvalidArgException);
}

TEST_F(ParamAccordanceTest, Version2LoadsAndSavesByteForByte)
{
    PutGolden("accord_v2.accord", kSet);
    CICParamAccordance set;
    set.SetName(kSet);
    ASSERT_EQ(set.Load(), 1);
    EXPECT_EQ(set.GetName(), kSet);
    // The file's rows replace the 23 blank ones: the tables come back with 3, 1, 1 and 2 rows, and
    // rows without text keep their place.
    EXPECT_EQ(Rows(set), (QStringList{
                             QStringLiteral("0|0|88|44"), QStringLiteral("0|4|92|46"), QStringLiteral("0|0|-|-"),
                             QStringLiteral("1|0|164|3"), QStringLiteral("2|0|1|I"),
                             QStringLiteral("3|0|ОбхватГруди|Ог"), QStringLiteral("3|0|-|-"),
                         }));
    EXPECT_TRUE(m_messages->shown.isEmpty());

    // With the loaded file gone, the bytes compared next can only come from Save.
    QFile::remove(PathOf(kSet));
    set.Save();
    EXPECT_EQ(ReadFileBytes(PathOf(kSet)), ReadGolden("accord_v2.accord"));
}

TEST_F(ParamAccordanceTest, SavedSetReadsBackWithEveryRow)
{
    CICParamAccordance set;
    set.SetName(QStringLiteral("Мужской"));
    SetRow(set.GetSizes(), 0, QStringLiteral("100"), QStringLiteral("50"));
    // Row 22 is the last of the 23, so a save that stops one row early is noticed.
    SetRow(set.GetHeights(), 22, QStringLiteral("182"), QStringLiteral("5"));
    SetRow(set.GetOthers(), 3, QStringLiteral("Талия"), QString());
    // The row has no text, so only its state can carry this change through the file.
    set.GetFullnesses()->CommentRecord(7);
    set.Save();

    CICParamAccordance copy;
    copy.SetName(QStringLiteral("Мужской"));
    ASSERT_EQ(copy.Load(), 1);
    EXPECT_EQ(copy.GetName(), set.GetName());
    EXPECT_EQ(Rows(copy), Rows(set));
    EXPECT_EQ(copy.GetHeights()->GetNumRecords(), 23);
}

TEST_F(ParamAccordanceTest, Version1LoadsThreeTablesAndKeepsTheOthers)
{
    PutGolden("accord_v1.accord", QStringLiteral("Старый"));
    CICParamAccordance set;
    // Filled before the load, because a version 1 file has no fourth table and must leave these
    // rows alone.
    SetRow(set.GetOthers(), 0, QStringLiteral("Бедра"), QStringLiteral("Об"));
    set.SetName(QStringLiteral("Старый"));
    ASSERT_EQ(set.Load(), 1);
    EXPECT_EQ(set.GetName(), QStringLiteral("Старый"));
    ASSERT_EQ(set.GetSizes()->GetNumRecords(), 1);
    EXPECT_EQ(Cell(set.GetSizes(), 0, 1), QStringLiteral("48"));   // stored as UTF-16
    EXPECT_EQ(Cell(set.GetHeights(), 0, 0), QStringLiteral("170"));
    EXPECT_EQ(Cell(set.GetFullnesses(), 0, 1), QStringLiteral("II"));
    EXPECT_EQ(set.GetOthers()->GetNumRecords(), 23);
    EXPECT_EQ(Cell(set.GetOthers(), 0, 0), QStringLiteral("Бедра"));
}

TEST_F(ParamAccordanceTest, AMissingFileChangesNothingAndADamagedOneKeepsWhatWasRead)
{
    CICParamAccordance set;
    SetRow(set.GetSizes(), 0, QStringLiteral("1"), QStringLiteral("2"));
    const QStringList before = Rows(set);

    set.SetName(QStringLiteral("нет"));
    // Load returns 0 for a missing file and for a damaged one; only the damaged one also shows a
    // message.
    EXPECT_EQ(set.Load(), 0);
    EXPECT_TRUE(m_messages->shown.isEmpty());   // missing: no message
    EXPECT_EQ(Rows(set), before);

    // Cut inside the last table: the three tables before it are the file's,
    // each time it is opened.
    const QByteArray golden = ReadGolden("accord_v2.accord");
    // Losing the last 20 bytes ends the file inside the fourth table, after the first three are
    // complete.
    WriteFile(PathOf(QStringLiteral("обрыв")), golden.left(golden.size() - 20));
    for (int time = 1; time <= 2; ++time) {
        // The name is set again on each round because a load takes over the name stored in the
        // file even when it fails later.
        set.SetName(QStringLiteral("обрыв"));
        EXPECT_EQ(set.Load(), 0);
        EXPECT_EQ(m_messages->shown.size(), time);
        // The first five lines are the 3, 1 and 1 rows of tables 0 to 2. What the fourth table
        // holds after the failure is left open.
        EXPECT_EQ(Rows(set).mid(0, 5), (QStringList{QStringLiteral("0|0|88|44"), QStringLiteral("0|4|92|46"),
                                                    QStringLiteral("0|0|-|-"), QStringLiteral("1|0|164|3"),
                                                    QStringLiteral("2|0|1|I")}))
            << time;
    }

    PutGolden("accord_badfield.accord", QStringLiteral("плохой"));
    set.SetName(QStringLiteral("плохой"));
    EXPECT_EQ(set.Load(), 0);
    // Two messages came from the cut file, and this one is the third.
    ASSERT_EQ(m_messages->shown.size(), 3);
    EXPECT_EQ(m_messages->shown.last().text, QStringLiteral("Invalid dataset field name"));
    EXPECT_EQ(set.GetName(), QStringLiteral("Плохой"));   // the stored name, read before the fault
}

TEST_F(ParamAccordanceTest, NamesMustStayPlainFileNamesInsideTheFolder)
{
    // One level above the sets' folder, exactly where "../outside" with the extension added would
    // lead.
    const QString outside = m_dir.filePath(QStringLiteral("outside.accord"));
    WriteFile(outside, ReadGolden("accord_v2.accord"));
    // This name is plain, but the entry is a link to a file outside the folder, so checking the
    // characters of a name is not enough.
    ASSERT_TRUE(QFile::link(outside, PathOf(QStringLiteral("link"))));

    for (const QString& name : {QStringLiteral("../outside"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                                QStringLiteral("link")}) {
        CICParamAccordance set;
        set.SetName(name);
        EXPECT_EQ(set.Load(), 0) << name.toStdString();
        EXPECT_EQ(set.GetName(), name);
        // A try block instead of EXPECT_THROW, because the resource id of the exception is checked
        // too; ADD_FAILURE reports a save that went through.
        try {
            set.Save();
            ADD_FAILURE() << "saved " << name.toStdString();
        } catch (const CICException& e) {
            EXPECT_EQ(e.GetResourceId(), 2004u);
        }
        EXPECT_THROW(set.Delete(), CFileException);
        // A refused load, save or delete leaves the set's name as it was given.
        EXPECT_EQ(set.GetName(), name);
    }
    // Compared after all four names, so neither a save nor a delete has reached the target.
    EXPECT_EQ(ReadFileBytes(outside), ReadGolden("accord_v2.accord"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("a"))));
}

TEST_F(ParamAccordanceTest, SaveMakesTheFolderOneLevelDeep)
{
    const QString folder = m_dir.filePath(QStringLiteral("new"));
    // Replaces the fixture's source with a folder that does not exist yet; Save has to create it.
    CICParamAccordance::SetFolderSource([folder] { return folder; });
    CICParamAccordance set;
    set.SetName(QStringLiteral("набор"));
    set.Save();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/набор.accord")));

    // The parent "no" is missing as well, so this path would take two new folders, and Save makes
    // only the last one.
    const QString deep = m_dir.filePath(QStringLiteral("no/such"));
    CICParamAccordance::SetFolderSource([deep] { return deep; });
    try {
        set.Save();
        ADD_FAILURE() << "saved into a folder two levels deep";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2143u);
        EXPECT_EQ(e.GetErrorMessage(), QStringLiteral("Невозможно создать папку ") + deep + u'.');
    }
}

TEST_F(ParamAccordanceTest, DeleteRemovesTheFileAndEmptiesTheSet)
{
    PutGolden("accord_v2.accord", kSet);
    CICParamAccordance set;
    set.SetName(kSet);
    ASSERT_EQ(set.Load(), 1);
    set.Delete();
    EXPECT_FALSE(QFile::exists(PathOf(kSet)));
    // A successful delete also clears the name and puts back 23 blank rows in every table.
    EXPECT_TRUE(set.GetName().isEmpty());
    for (int t = 0; t < CICParamAccordance::numTables; ++t) {
        EXPECT_EQ(set.GetTable(t)->GetNumRecords(), 23);
        EXPECT_TRUE(set.GetTable(t)->GetField(0)->GetIsNull(set.GetTable(t)->GetRecordPtr(0)));
    }

    // The name has to be given again because the delete above cleared it. The file is gone now, so
    // the call throws and, unlike a success, keeps the name.
    set.SetName(kSet);
    EXPECT_THROW(set.Delete(), CFileException);
    EXPECT_EQ(set.GetName(), kSet);
}

TEST_F(ParamAccordanceTest, ClearTablesEmptiesNameAndRows)
{
    CICParamAccordance set;
    set.SetName(kSet);
    SetRow(set.GetOthers(), 5, QStringLiteral("a"), QStringLiteral("b"));
    set.ClearTables();
    EXPECT_TRUE(set.GetName().isEmpty());
    EXPECT_EQ(set.GetOthers()->GetNumRecords(), 23);
    EXPECT_TRUE(set.GetOthers()->GetField(0)->GetIsNull(set.GetOthers()->GetRecordPtr(5)));
}

TEST_F(ParamAccordanceTest, NamesTranslateThroughTheFirstTableThatHasThem)
{
    PutGolden("accord_v2.accord", kSet);
    CICParamAccordance set;
    set.SetName(kSet);
    ASSERT_EQ(set.Load(), 1);
    // Puts the current row where no hit will leave it, so the check after the loop can see that a
    // hit moved it.
    set.GetSizes()->GotoRecord(2);

    // With toName1 set, the text is looked up in the Name2 column and replaced by Name1; otherwise
    // the other way round. So 92 misses in the first direction, being a Name1 value. 3 is not in
    // the sizes table and is found in the heights as 164.
    const struct {
        bool toName1;
        const char16_t* text;
        const char16_t* result;
        int found;
    } cases[] = {
        {true, u"46", u"92", 1},            // a comment row counts
        {true, u"3", u"164", 1},
        {true, u"I", u"1", 1},
        {true, u"Ог", u"Ог", 0},            // the others table is not searched
        {true, u"92", u"92", 0},
        {false, u"164", u"3", 1},
        {false, u"88", u"44", 1},
        {false, u"ОбхватГруди", u"ОбхватГруди", 0},
    };
    for (const auto& c : cases) {
        // The text is both input and output, and a miss leaves it unchanged.
        QString text = QString::fromUtf16(c.text);
        const int found = c.toName1 ? set.TranslateToName1(text) : set.TranslateToName2(text);
        EXPECT_EQ(found, c.found) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(text, QString::fromUtf16(c.result));
    }
    // The last hit in the sizes table left its row current; misses kept it.
    EXPECT_EQ(set.GetSizes()->GetCurRecord(), 0);
}

TEST_F(ParamAccordanceTest, OtherNamesNeedALoadedSet)
{
    CICParamAccordance set;
    SetRow(set.GetOthers(), 0, QStringLiteral("ОбхватГруди"), QStringLiteral("Ог"));
    // While the set has no name the text comes back as it was, even though the table holds a
    // match.
    EXPECT_EQ(set.TranslateOther(QStringLiteral("ОбхватГруди")), QStringLiteral("ОбхватГруди"));
    // Giving a name is enough for the set to count as loaded; no file is read here.
    set.SetName(kSet);
    EXPECT_EQ(set.TranslateOther(QStringLiteral("ОбхватГруди")), QStringLiteral("Ог"));
    // With a name set, a miss gives an empty string, unlike TranslateToName1 and TranslateToName2,
    // which keep the text.
    EXPECT_EQ(set.TranslateOther(QStringLiteral("Талия")), QString());
    // The lookup goes only from Name1 to Name2, so a short name is not found.
    EXPECT_EQ(set.TranslateOther(QStringLiteral("Ог")), QString());
}

} // namespace
