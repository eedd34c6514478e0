/*
 * Tests a table of word pairs that looks up a Russian text and gives its translation, for one
 * string or for a column of another table. Most tests fill the table with the same four rows,
 * which cover a plain hit, a repeated word and a word without a translation. The last test stores
 * such a table, loads it from a file, and then checks that a failed load leaves the loaded rows
 * alone.
 */
#include "settings/translatordata.h"

#include "settings/tests/archivebytes.h"
#include "tabulon/field.h"
#include "tabulon/fieldvarchar.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Overwrites a row that must already exist; a new table has ten, so nothing is appended. The
// fields are set between Edit and Post, which act on the row chosen by GotoRecord.
void SetRow(CICDataSet& table, int row, const QString& russian, const QString& translation)
{
    table.GotoRecord(row);
    table.Edit();
    table.GetField(0)->SetAsString(russian);
    table.GetField(1)->SetAsString(translation);
    table.Post();
}

QString Text(CICDataSet& table, int row, int column)
{
    // Reads by the row's record pointer, so the caller need not go to that row first. A null field
    // is given as a null string.
    BYTE* record = table.GetRecordPtr(row);
    const CICField* field = table.GetField(column);
    return field->GetIsNull(record) ? QString() : field->GetAsString(record);
}

// полочка: a translation; спинка: found twice, the first row wins; рукав:
// found without a translation.
void Fill(CICTranslatorData& words)
{
    SetRow(words, 0, QStringLiteral("полочка"), QStringLiteral("front"));
    SetRow(words, 1, QStringLiteral("спинка"), QStringLiteral("back"));
    SetRow(words, 2, QStringLiteral("рукав"), QString());
    SetRow(words, 3, QStringLiteral("спинка"), QStringLiteral("rear"));
}

TEST(TranslatorDataTest, NewTableHasTwoNamedColumnsAndTenRowsWithoutUndo)
{
    CICTranslatorData words;
    ASSERT_EQ(words.GetNumFields(), 2);
    EXPECT_EQ(words.GetField(0)->GetFieldName(), QStringLiteral("RusString"));
    EXPECT_EQ(words.GetField(1)->GetFieldName(), QStringLiteral("TransString"));
    EXPECT_EQ(words.GetField(0)->GetDisplayLabel(), QStringLiteral("Russian"));
    EXPECT_EQ(words.GetField(1)->GetDisplayLabel(), QStringLiteral("Translation"));
    EXPECT_EQ(words.GetField(1)->GetDisplayWidth(), 350);
    EXPECT_EQ(words.GetNumRecords(), 10);
    EXPECT_FALSE(words.IsRollbackEnabled());
}

TEST(TranslatorDataTest, TranslateFindsTheFirstRowAndKeepsTheTextWithoutATranslation)
{
    CICTranslatorData words;
    Fill(words);
    struct Case
    {
        const char* text;
        bool found;
        const char* result;
    };
    // "Found" and "translated" are separate: for "рукав" the result is true although the caller's
    // text stays as it was. The capital in "Рукав" makes it another word.
    const Case cases[] = {
        {"полочка", true, "front"},
        {"спинка", true, "back"},
        {"рукав", true, "kept"},
        {"Рукав", false, "kept"},
        {"воротник", false, "kept"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so that an untouched result can be told from a translation.
        QString result = QStringLiteral("kept");
        EXPECT_EQ(words.Translate(QString::fromUtf8(c.text), result), c.found) << c.text;
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.text;
    }
}

TEST(TranslatorDataTest, TranslateColumnRewritesOnlyTheTextsItFinds)
{
    CICTranslatorData words;
    Fill(words);
    CICTranslatorData table;   // any table with a text column
    SetRow(table, 0, QStringLiteral("спинка"), QStringLiteral("a"));
    SetRow(table, 1, QStringLiteral("рукав"), QStringLiteral("b"));
    SetRow(table, 2, QStringLiteral("воротник"), QStringLiteral("c"));
    // Row 0 becomes "back", from the first of the two matching rows. Row 1 is found without a
    // translation and row 2 is not found, so both keep their text.
    words.TranslateColumn(table, table.GetField(0));
    EXPECT_EQ(Text(table, 0, 0), QStringLiteral("back"));
    EXPECT_EQ(Text(table, 1, 0), QStringLiteral("рукав"));
    EXPECT_EQ(Text(table, 2, 0), QStringLiteral("воротник"));
    // A row that was never filled stays null instead of getting a text.
    EXPECT_EQ(Text(table, 3, 0), QString());
    EXPECT_EQ(Text(table, 0, 1), QStringLiteral("a"));
}

TEST(TranslatorDataTest, FileLoadsAndAFileThatCannotBeReadChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CICTranslatorData source;
    Fill(source);
    const QByteArray bytes = StoreBytes(source);
    const QString path = dir.filePath(QStringLiteral("words.dat"));
    {
        // The braces close the file before it is loaded below.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    CICTranslatorData words;
    // A missing file is an ordinary false, unlike the damaged one below, so a caller has to be
    // ready for both a result and an exception.
    EXPECT_FALSE(words.LoadFromFile(dir.filePath(QStringLiteral("missing.dat"))));
    ASSERT_TRUE(words.LoadFromFile(path));
    QString result;
    EXPECT_TRUE(words.Translate(QStringLiteral("полочка"), result));
    EXPECT_EQ(result, QStringLiteral("front"));

    // A damaged file: the archive's error reaches the caller, the table stays.
    const QString cut = dir.filePath(QStringLiteral("cut.dat"));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() / 2));
    }
    EXPECT_THROW(words.LoadFromFile(cut), CException);
    // The rows of the earlier, successful load are still there: half a file has not replaced part
    // of the table.
    EXPECT_EQ(Text(words, 1, 1), QStringLiteral("back"));
    EXPECT_EQ(words.GetNumRecords(), 10);
}

} // namespace
