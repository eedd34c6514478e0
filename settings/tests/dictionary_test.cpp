/*
 * Checks a dictionary held as a text table, with one row per language and one column per entry.
 * Translation looks for the entries of the source row in a text and puts in those of each target
 * row. The tests cover the file format, the fallback when a file is missing or damaged, the order
 * in which entries are replaced, and loading and saving through the settings object. Small
 * dictionaries are built in memory, so each expected text can be worked out by hand from the rows.
 */
#include "settings/dictionary.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/tests/archivebytes.h"
#include "settings/tests/paramsfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Rows: the languages in order; each row lists its entries.
CICDictionary MakeDictionary(const QStringList& languages, const QList<QStringList>& entries)
{
    // The number of columns comes from the first entry list, so each language needs a list at
    // least that long. The dimensions must be set before headers and cells are filled.
    CICDictionary dictionary;
    CICTextTable& table = dictionary.Table();
    const int columns = entries.isEmpty() ? 0 : int(entries.front().size());
    table.SetDimensions(int(languages.size()), columns);
    for (int r = 0; r < languages.size(); ++r) {
        table.SetRowHeader(r, languages[r]);
        for (int j = 0; j < columns; ++j)
            table.SetCell(r, j, entries[r][j]);
    }
    return dictionary;
}

QString Translated(const CICDictionary& dictionary, const QString& source, const QString& targets,
                   const QString& text)
{
    // The starting text shows up in a failure if Translate returns true without writing a result.
    // A false return gets its own marker, so it cannot be confused with an empty translation.
    QString result = QStringLiteral("untouched");
    if (!dictionary.Translate(source, targets, text, result))
        return QStringLiteral("<false>");
    return result;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when this object goes out of scope, so the bytes are on disk before the
    // caller loads them. A failed assertion leaves only this helper, not the calling test.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(DictionaryTest, GoldenFileReadsAndIsWrittenBackByteForByte)
{
    CICDictionary dictionary;
    LoadBytes(dictionary, ReadGolden("KvDictionary.dat"));
    const CICTextTable& table = dictionary.Table();
    ASSERT_EQ(table.GetRowCount(), 2);
    ASSERT_EQ(table.GetColumnCount(), 3);
    EXPECT_EQ(table.GetRowHeader(1), QStringLiteral("English"));
    EXPECT_EQ(table.GetCell(0, 1), QStringLiteral("спинка"));
    EXPECT_EQ(table.GetCell(1, 2), QStringLiteral("sleeve"));
    EXPECT_EQ(StoreBytes(dictionary), ReadGolden("KvDictionary.dat"));

    // The signature compares ignoring case and the version is not checked.
    CICDictionary upper;
    LoadBytes(upper, ReadGolden("KvDictionary_upper.dat"));
    EXPECT_EQ(upper.Table().CompareTo(&dictionary.Table()), 0);

    // Another signature leaves the dictionary as it was.
    CICDictionary other;
    // The default has ten columns and the golden file three, so a width of ten after the load
    // proves that nothing was taken over.
    other.SetDefault();
    LoadBytes(other, ReadGolden("KvDictionary_other.dat"));
    EXPECT_EQ(other.Table().GetColumnCount(), 10);
}

TEST(DictionaryTest, FilesLoadSaveAndFallBackToTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This folder is not created here: the first Load must find no file, and Save must make the
    // folder itself.
    const QString signs = dir.filePath(QStringLiteral("signs"));
    const QString path = CICDictionary::FilePath(signs);
    EXPECT_EQ(path, signs + QStringLiteral("/KvDictionary.dat"));
    // No folder gives an empty path instead of a file name in the root. Save refuses such a path
    // at the end of this test.
    EXPECT_EQ(CICDictionary::FilePath(QString()), QString());

    // Missing file: two languages and ten empty entries.
    CICDictionary dictionary;
    // Load returns false but still fills in the default. With a damaged file, further down, false
    // means that the old content stays.
    EXPECT_FALSE(dictionary.Load(path));
    const CICTextTable& table = dictionary.Table();
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetColumnCount(), 10);
    EXPECT_EQ(table.GetRowHeader(0), QStringLiteral("Russian"));
    EXPECT_EQ(table.GetRowHeader(1), QStringLiteral("English"));
    // GetCellAt counts through the whole table, here 2 rows of 10 cells.
    for (int k = 0; k < 20; ++k)
        EXPECT_TRUE(table.GetCellAt(k).isEmpty());

    // Saving makes the missing folder; the file reads back equal.
    dictionary.Table().SetCell(1, 9, QStringLiteral("collar"));
    dictionary.Save(path);
    CICDictionary read;
    EXPECT_TRUE(read.Load(path));
    EXPECT_EQ(read.Table().CompareTo(&dictionary.Table()), 0);
    EXPECT_EQ(read.Table().GetCell(1, 9), QStringLiteral("collar"));

    // A damaged file leaves the dictionary as it was.
    const QByteArray golden = ReadGolden("KvDictionary.dat");
    // Without its last four bytes the file ends too early. The cell checked afterwards lies in the
    // tenth column, which the three-column golden file does not have, so any takeover would show.
    WriteFile(path, golden.left(golden.size() - 4));
    EXPECT_FALSE(read.Load(path));
    EXPECT_EQ(read.Table().GetCell(1, 9), QStringLiteral("collar"));

    // Folder and file that cannot be made.
    WriteFile(dir.filePath(QStringLiteral("plain")), "x");
    // A plain file stands where the parent folder should be, so the folder cannot be made. FAIL is
    // needed because a Save that did not throw would otherwise pass unnoticed.
    try {
        dictionary.Save(CICDictionary::FilePath(dir.filePath(QStringLiteral("plain/sub"))));
        FAIL() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2143u);
    }
    // A folder with the name of the file makes opening it for writing fail. The resource number
    // differs from the one for a folder that cannot be made.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("busy/KvDictionary.dat")));
    try {
        dictionary.Save(dir.filePath(QStringLiteral("busy/KvDictionary.dat")));
        FAIL() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 2004u);
    }
    EXPECT_THROW(dictionary.Save(QString()), CICException);
}

TEST(DictionaryTest, DefaultDictionaryLeavesEveryTextUnchanged)
{
    CICDictionary dictionary;
    // All entries are empty here. An empty source text would match at any position, so such
    // entries must not take part in the search.
    dictionary.SetDefault();
    EXPECT_EQ(Translated(dictionary, QStringLiteral("Russian"), QStringLiteral("English"), QStringLiteral("Спинка")),
              QStringLiteral("Спинка"));
}

TEST(DictionaryTest, TargetsFollowTheRowOrderAndUnknownNamesGiveFalse)
{
    const CICDictionary d = MakeDictionary({QStringLiteral("Russian"), QStringLiteral("English"), QStringLiteral("Deutsch")},
                                           {{QStringLiteral("спинка"), QStringLiteral("перед")},
                                            {QStringLiteral("back"), QStringLiteral("front")},
                                            {QStringLiteral("Rücken"), QString()}});
    const QString text = QStringLiteral("перед и спинка");
    struct Case
    {
        QString source;
        QString targets;
        QString result;
    };
    // The result has one line per target name that matches, in row order, so Russian comes first
    // although it is named second. Blank names are passed over and a repeated name gives a
    // repeated line. An unknown source, or no matching target, gives false.
    const Case cases[] = {
        {"Russian", "English\nRussian", "перед и спинка\nfront и back"},
        {"Russian", " \n\nDeutsch\n\n\nEnglish\n", "front и back\n и Rücken"},   // empty target removes
        {"Russian", "English\nEnglish", "front и back\nfront и back"},
        {"Russian", "English \nenglish", "<false>"},                              // names are exact
        {"Latin", "English", "<false>"},
        {"Russian", "", "<false>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translated(d, c.source, c.targets, text), c.result) << c.targets.toStdString();
}

TEST(DictionaryTest, FirstOccurrenceThenLongestSourceThenLowestColumnIsReplaced)
{
    // Columns 0 and 1 both start with the same word, and columns 2 and 3 have the same source but
    // different targets, so the result tells which column was used.
    const CICDictionary d = MakeDictionary({QStringLiteral("a"), QStringLiteral("b")},
                                           {{"рукав", "рукав левый", "лев", "лев", "ый", "x"},
                                            {"sleeve", "left sleeve", "LION", "lion", "y", "Z"}});
    struct Case
    {
        QString text;
        QString result;
    };
    // In the first text the shorter entry would give "sleeve LIONy". In the second, column 2 wins
    // over column 3, then column 4 turns the rest of the word into "y".
    const Case cases[] = {
        {"рукав левый", "left sleeve"},   // longest source at the same place
        {"левый рукав", "LIONy sleeve"},  // first place first; equal sources: lowest column
        {"xx", "ZZ"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translated(d, QStringLiteral("a"), QStringLiteral("b"), c.text), c.result) << c.text.toStdString();
    // Duplicate source rows: the last one is the source.
    const CICDictionary twice = MakeDictionary({"a", "a", "b"}, {{"x"}, {"y"}, {"z"}});
    // Only "y" is replaced, because the second row named "a" is the source. With the first row the
    // result would be "zy".
    EXPECT_EQ(Translated(twice, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("xy")), QStringLiteral("xz"));
}

TEST(DictionaryTest, ReplacementsAreSearchedAgainAndCirclesEnd)
{
    // "a" becomes "b", which is then translated again.
    const CICDictionary chain = MakeDictionary({"s", "t"}, {{"a", "b"}, {"b", "c"}});
    // The "b" becomes "c" at once, while the "a" takes two steps, first to "b" and then to "c".
    EXPECT_EQ(Translated(chain, QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("b a")), QStringLiteral("c c"));

    // A target that holds its own source, and two entries feeding each other.
    const CICDictionary growing = MakeDictionary({"s", "t"}, {{"a"}, {"aa"}});
    // Each replacement leaves a new "a" to find, so the search must be cut off. The test fixes
    // neither the limit nor the final length, only that the text grew and holds nothing else.
    const QString grown = Translated(growing, QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("a"));
    EXPECT_GT(grown.size(), 1);
    EXPECT_EQ(grown.count(QLatin1Char('a')), grown.size());
    const CICDictionary circle = MakeDictionary({"s", "t"}, {{"a", "b"}, {"b", "a"}});
    // The text swaps between "a" and "b" until the search stops. Either letter is accepted.
    const QString flipped = Translated(circle, QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("a"));
    EXPECT_EQ(flipped.size(), 1);
}

class DictionarySettingsTest : public ParamsFolderTest
{
};

TEST_F(DictionarySettingsTest, SettingsObjectLoadsItWithTheModuleSettingsAndSavesItWithTheConfiguration)
{
    CICParamsVuredaruzaz params;
    Prepare(params);
    // No dictionary has been saved in the folder yet, so the default of two rows and ten columns
    // is expected.
    params.LoadModuleSettings();
    ASSERT_EQ(params.m_dictionary.Table().GetRowCount(), 2);
    EXPECT_EQ(params.m_dictionary.Table().GetColumnCount(), 10);

    params.m_dictionary.Table().SetCell(1, 0, QStringLiteral("front"));
    // Empties the list of recorded messages, so that the check below sees only what SaveConfig
    // shows.
    kv::CurrentRecordingService()->Clear();
    ASSERT_TRUE(params.SaveConfig());
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("signs/KvDictionary.dat"));
    CICDictionary read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(read.Table().GetCell(1, 0), QStringLiteral("front"));

    // A file the settings cannot write is reported and the save goes on.
    ASSERT_TRUE(QFile::remove(path));
    // A folder in place of the file makes the write fail. SaveConfig must still return true and
    // show exactly one message, which names the file.
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_TRUE(params.SaveConfig());
    ASSERT_EQ(kv::CurrentRecordingService()->shown.size(), 1);
    EXPECT_TRUE(kv::CurrentRecordingService()->shown.front().text.contains(QStringLiteral("KvDictionary.dat")));
}

} // namespace
