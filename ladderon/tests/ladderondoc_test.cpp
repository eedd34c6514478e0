// The size-sign set document: a new set, the ".grd" container read and
// written (bad files refused with the set untouched), the author rule, the
// commit of the view's edits and the table and row commands.

#include "ladderon/tests/ladderontestkit.h"

#include "geometry/exception.h"
#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace ladderontest;

// cleanPath resolves the ".." steps and drops a closing slash, so one is added back: the tests
// append bare file names.
const QString kData = QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../../model/tests/data")) + QLatin1Char('/');

// Opening for writing truncates, so a test can reuse one name for files of different lengths. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, the same as an empty file. A test that builds
// on the bytes has to check for that itself.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a new fixture, with its own folder, host and document.
class LadderonDocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The message list is shared between tests, so it is emptied before each of them.
        Messages().Clear();
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // The sample set (two tables, three rows) as the construction program
    // writes it.
    QString SampleFile(const char* name = "sample.grd")
    {
        // Saved through the set itself and not through a document, so neither the author rule of
        // DoSave nor the host's list of recent files takes part.
        CICLadderon set;
        set.Reset();
        FillSampleSet(set);
        const QString path = Path(name);
        set.SaveToFile(path);
        return path;
    }

    // The order of the members matters: the document keeps a pointer to the host, so the host is
    // built before it and destroyed after it.
    QTemporaryDir m_dir;
    Host m_host;
    CLadderonDoc m_doc{&m_host};
};

TEST_F(LadderonDocTest, NewSetIsSizeHeightFullnessWithTwentyRows)
{
    // Made before OnNewDocument, so that the update sent by the new set reaches it and is counted
    // at the end.
    View view(m_doc);
    ASSERT_TRUE(m_doc.OnNewDocument());
    const CICLadderon& set = m_doc.GetSet();
    EXPECT_EQ(set.GetParam1Name(), QStringLiteral("Размер"));
    EXPECT_EQ(set.GetParam2Name(), QStringLiteral("Рост"));
    EXPECT_EQ(set.GetParam3Name(), QStringLiteral("Полнота"));
    // Each list starts with the single value "0", so the one table has a position to refer to in
    // all three parameters.
    EXPECT_EQ(set.GetSizes(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(set.GetHeights(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(set.GetFullnesses(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(set.GetParam1Base(), QStringLiteral("0"));
    EXPECT_EQ(set.GetSizeSignCount(), 20);
    EXPECT_EQ(set.GetTableCount(), 1);
    // A table holds one entry per row of the set; the row commands have to keep these two counts
    // equal.
    EXPECT_EQ(set.GetTable(0)->GetEntryCount(), 20);
    EXPECT_EQ(set.GetUnits(), 2);
    // The delta columns take the parameter names.
    EXPECT_EQ(set.GetSizeSigns().GetField(CICSizeSign::fldDelta2)->GetDisplayLabel(), QStringLiteral("Рост"));
    EXPECT_EQ(m_doc.GetTitle(), QStringLiteral("Безымянный"));
    // Filling in the defaults does not count as an edit.
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_GT(view.updates, 0);
}

TEST_F(LadderonDocTest, BothTagsOpenAndAnyOtherIsRefused)
{
    // Cuts the eight-byte tag, seven characters and a zero, so that the same body can be put
    // behind different tags.
    const QByteArray body = FileBytes(kData + QStringLiteral("grd_program_v3.grd")).mid(8);
    ASSERT_FALSE(body.isEmpty());
    struct Case
    {
        const char* tag;
        bool opens;
    };
    // Both accepted tags are followed by the same body, so the tag decides alone. The refused ones
    // lie just above and below the accepted numbers or differ in letter case.
    const Case cases[] = {
        {"grd0001", true}, {"grd0002", true}, {"grd0003", false}, {"grd0000", false}, {"GRD0001", false},
    };
    for (const Case& c : cases) {
        // Starts from a new set in each pass. Otherwise the sizes of the file opened before would
        // remain, and a refused file could not be told from an opened one.
        m_doc.OnNewDocument();
        Messages().Clear();
        const QString path = Path("tagged.grd");
        WriteFile(path, QByteArray(c.tag, 7) + QByteArray(1, '\0') + body);
        EXPECT_EQ(m_doc.OnOpenDocument(path), c.opens) << c.tag;
        if (c.opens) {
            EXPECT_EQ(m_doc.GetSet().GetSizes(), (QStringList{"88", "92", "96"})) << c.tag;
            // The title is the file name without its folder and extension.
            EXPECT_EQ(m_doc.GetTitle(), QStringLiteral("tagged"));
            EXPECT_TRUE(Shown().isEmpty());
        } else {
            EXPECT_EQ(Shown(), QStringList{QStringLiteral("Invalid SizeSign file version!")}) << c.tag;
            EXPECT_EQ(m_doc.GetSet().GetSizes(), QStringList{QStringLiteral("0")}) << c.tag;
            EXPECT_TRUE(m_doc.GetPathName().isEmpty());
        }
    }
    // "grd0001" with a non-zero eighth byte.
    WriteFile(Path("x.grd"), QByteArray("grd0001X") + body);
    Messages().Clear();
    EXPECT_FALSE(m_doc.OnOpenDocument(Path("x.grd")));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Invalid SizeSign file version!")});
}

TEST_F(LadderonDocTest, DamagedTruncatedAndHugeCountFilesLeaveTheOpenSetAlone)
{
    const QString good = SampleFile();
    ASSERT_TRUE(m_doc.OnOpenDocument(good));
    const QByteArray before = FileBytes(good);
    const QByteArray full = FileBytes(kData + QStringLiteral("grd_editor_v4.grd"));
    QByteArray hugeSizes = full;
    // The size count of the editor's golden file (after tag, version,
    // units, four and three texts) made enormous.
    const qsizetype at = hugeSizes.indexOf(QByteArray("\x03\x00\x00\x00", 4), 8 + 8);
    // indexOf gives -1 when nothing is found, and the replacement below would then not hit the
    // count.
    ASSERT_GT(at, 0);
    // Read as a little-endian number this is 2147483647, the largest signed 32-bit value. Four
    // bytes replace four, so everything behind the count keeps its place.
    hugeSizes.replace(at, 4, QByteArray("\xff\xff\xff\x7f", 4));
    // The damage goes from the outside in: cuts inside the version, in the middle and in the last
    // text, then counts far beyond the file's length, then a valid tag followed by 0xFF bytes or
    // by nothing.
    const QByteArray files[] = {
        full.left(9),                                            // the version cut
        full.left(full.size() / 2),                              // half a file
        full.left(full.size() - 3),                              // the last text cut
        FileBytes(kData + QStringLiteral("grd_huge_counts.grd")),
        hugeSizes,
        QByteArray("grd0002") + QByteArray(1, '\0') + QByteArray(64, '\xff'),
        QByteArray("grd0002") + QByteArray(1, '\0'),
    };
    int n = 0;
    for (const QByteArray& bytes : files) {
        const QString path = Path("bad.grd");
        WriteFile(path, bytes);
        Messages().Clear();
        EXPECT_FALSE(m_doc.OnOpenDocument(path)) << n;
        // Exactly one message per file: a failure deep in the reading must not be reported again
        // further out.
        EXPECT_EQ(Messages().shown.size(), 1) << n;
        // The set, its file name and its bytes are as they were.
        EXPECT_EQ(m_doc.GetPathName(), good) << n;
        // The sizes and the table count would show a set that was partly overwritten before the
        // reading failed.
        EXPECT_EQ(m_doc.GetSet().GetSizes(), (QStringList{"88", "92", "96"})) << n;
        EXPECT_EQ(m_doc.GetSet().GetTableCount(), 2) << n;
        EXPECT_FALSE(m_doc.IsModified()) << n;
        ++n;
    }
    // A file that is not there.
    Messages().Clear();
    EXPECT_FALSE(m_doc.OnOpenDocument(Path("missing.grd")));
    EXPECT_EQ(Messages().shown.size(), 1);
    // The refused files were written elsewhere; the file of the open set is still byte for byte
    // the same on disk.
    EXPECT_EQ(FileBytes(good), before);
}

TEST_F(LadderonDocTest, SavedFilesCarryTheEditorTagAndReadBack)
{
    ASSERT_TRUE(m_doc.OnOpenDocument(kData + QStringLiteral("grd_program_v3.grd")));
    const QString path = Path("copy.grd");
    // With true as second argument the document takes the new path as its own. With false it
    // writes a copy and keeps its name, as the test of the untitled set shows.
    ASSERT_TRUE(m_doc.DoSave(path, true));
    const QByteArray bytes = FileBytes(path);
    // The length is given because the tag contains a zero, at which a plain literal would end.
    EXPECT_EQ(bytes.left(8), QByteArray("grd0002\0", 8));
    // The container written through the archive is the file's bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The archive lives in its own block, so it is flushed and gone before the buffer is
        // compared.
        CArchive ar(&buffer, CArchive::store);
        m_doc.Serialize(ar);
        ar.Flush();
    }
    EXPECT_EQ(buffer.data(), bytes);
    EXPECT_EQ(m_doc.GetPathName(), path);
    // The host is told of the opened file first and of the saved one second, hence index 1.
    EXPECT_EQ(m_host.recent.value(1), path);
    // Everything but the author (kept in the description) as read.
    CICLadderon again;
    LoadGrd(again, bytes);
    EXPECT_EQ(again.GetAuthor(), QStringLiteral("Иванова"));
    EXPECT_EQ(again.GetSizes(), m_doc.GetSet().GetSizes());
    // An entry is written as the three deltas and then the value: this one grows by 2.0 per size
    // from 80.5. SetNumbers takes the value first, so the two orders are easily confused.
    EXPECT_EQ(again.GetTable(0)->GetEntry(1), (CICValAndDelta3{2.0, 0.0, 0.0, 80.5}));
    EXPECT_EQ(again.GetTableName(0), QStringLiteral("Т1"));
    EXPECT_EQ(again.GetPresenceCell(2, 1, 1), 6);
}

TEST_F(LadderonDocTest, SaveIsAtomicAndAFailureKeepsTheOldFile)
{
    const QString path = SampleFile("kept.grd");
    const QByteArray old = FileBytes(path);
    ASSERT_TRUE(m_doc.OnOpenDocument(path));
    // A folder where the file should be: the save fails and says so.
    const QString blocked = Path("blocked.grd");
    ASSERT_TRUE(QDir().mkpath(blocked));
    Messages().Clear();
    EXPECT_FALSE(m_doc.DoSave(blocked, true));
    EXPECT_EQ(Messages().shown.size(), 1);
    // A failed save must not give the document the new name, or the next plain save would go to
    // the wrong place.
    EXPECT_EQ(m_doc.GetPathName(), path);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // A read-only folder: nothing is written, the old file stays.
    const QString folder = Path("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString inside = folder + QStringLiteral("/kept.grd");
    ASSERT_TRUE(QFile::copy(path, inside));
    // The folder loses its write permission, not the file, because an atomic save has to create a
    // new file beside the old one.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Changes the set, so that a save that did get through would leave bytes different from the
    // old ones.
    m_doc.GetSet().SetParam1Base(QStringLiteral("96"));
    Messages().Clear();
    // The result is kept and the permissions are restored before anything is checked, so that the
    // temporary folder can be removed in either case.
    const bool saved = m_doc.DoSave(inside, true);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Some accounts and systems write in spite of the permissions. The checks hold for a refused
    // save only.
    if (!saved) {
        EXPECT_EQ(Messages().shown.size(), 1);
        EXPECT_EQ(FileBytes(inside), old);
        // No half-written temporary file may stay beside the old one.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("kept.grd")});
    }
    EXPECT_EQ(FileBytes(path), old);
}

TEST_F(LadderonDocTest, OnlyTheAuthorSavesOverTheSetsOwnFile)
{
    const QString path = SampleFile("b.grd");
    {
        CLadderonDoc byB(&m_host);
        // Both documents share the host, so changing its user changes who is saving. The document
        // of user B is closed before user A starts.
        m_host.user = QStringLiteral("B");
        ASSERT_TRUE(byB.OnOpenDocument(path));
        // Without an author the own file takes the user as author.
        byB.GetSet().SetAuthor(QString());
        ASSERT_TRUE(byB.DoSave(path, true));
    }
    m_host.user = QStringLiteral("A");
    ASSERT_TRUE(m_doc.OnOpenDocument(path));
    EXPECT_EQ(m_doc.GetSet().GetAuthor(), QStringLiteral("B"));
    const QByteArray before = FileBytes(path);
    Messages().Clear();
    EXPECT_FALSE(m_doc.DoSave(path, true));
    EXPECT_EQ(Shown(), QStringList{kv::FormatStr(3057, QStringLiteral("B"))});
    // The line above formats its expected text from the same resource, so a wrong resource text
    // would match itself. The beginning is therefore compared with a literal too.
    EXPECT_TRUE(Shown().value(0).startsWith(QStringLiteral("Стандарт создан пользователем B.\n")));
    EXPECT_EQ(FileBytes(path), before);
    // Save as: the dialog offers the file, the user names another one.
    m_host.answer = Path("a.grd");
    // An empty path makes DoSave ask the host for a name.
    ASSERT_TRUE(m_doc.DoSave(QString(), true));
    EXPECT_EQ(m_host.titles.value(0), 61441u);
    // A set that has a file is offered under its full path.
    EXPECT_EQ(m_host.asked.value(0), path);
    EXPECT_EQ(m_doc.GetSet().GetAuthor(), QStringLiteral("A"));
    EXPECT_EQ(m_doc.GetPathName(), Path("a.grd"));
    // Saving under another name made A the author, so the same user may now save over the set's
    // own file, which was refused for B's file above.
    EXPECT_TRUE(m_doc.DoSave(m_doc.GetPathName(), true));
}

TEST_F(LadderonDocTest, UntitledSetProposesItsTitleUpToTheFirstStopCharacter)
{
    m_doc.OnNewDocument();
    m_doc.SetTitle(QStringLiteral("Платье#2 зима"));
    // The title is cut at "#", and the space and the word behind it go as well; then the extension
    // is added.
    EXPECT_EQ(m_doc.ProposedFileName(), QStringLiteral("Платье.grd"));
    // With no name given the save ends with false, as after a cancelled dialog.
    m_host.answer.clear();
    EXPECT_FALSE(m_doc.DoSave(QString(), true));
    EXPECT_EQ(m_host.asked.value(0), QStringLiteral("Платье.grd"));
    // A copy asks with the other title and keeps the document's name.
    m_host.answer = Path("copy.grd");
    EXPECT_TRUE(m_doc.DoSave(QString(), false));
    // Index 1 is the second question to the host: the cancelled save above was the first.
    EXPECT_EQ(m_host.titles.value(1), 61444u);
    EXPECT_TRUE(m_doc.GetPathName().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Path("copy.grd")));
}

TEST_F(LadderonDocTest, EditsAndRangeChoicesSurviveMovesBetweenTables)
{
    ASSERT_TRUE(m_doc.OnOpenDocument(SampleFile()));
    View view(m_doc);
    m_doc.UpdateAllViews();
    CICLadderon& set = m_doc.GetSet();
    EXPECT_FALSE(m_doc.CanPrevTable());
    EXPECT_TRUE(m_doc.CanNextTable());
    // The edits lie in two places: the numbers in the rows of the set, the base and the name in
    // the view. A move between tables has to commit both to the table that is left.
    set.GetSizeSigns().SetNumbers(0, 97.5, 1.5, 0.5, 0.0);
    view.base[0] = 2;
    view.name = QStringLiteral("Изменена");
    // Commits rows and view to table 0, then loads table 1 into them. Loading first would lose the
    // edits.
    m_doc.NextTable();
    EXPECT_EQ(set.GetCurrentTableIndex(), 1);
    EXPECT_EQ(view.base[0], 1);   // the view shows table 2 now
    EXPECT_FALSE(m_doc.CanNextTable());
    m_doc.PrevTable();
    EXPECT_DOUBLE_EQ(set.GetSizeSigns().GetDouble(0, CICSizeSign::fldValue), 97.5);
    EXPECT_EQ(view.base[0], 2);
    EXPECT_EQ(view.name, QStringLiteral("Изменена"));
    EXPECT_TRUE(m_doc.IsModified());

    // Reload drops what was not committed.
    set.GetSizeSigns().SetNumbers(0, 1.0, 0, 0, 0);
    m_doc.ReloadTable();
    EXPECT_DOUBLE_EQ(set.GetSizeSigns().GetDouble(0, CICSizeSign::fldValue), 97.5);
    // The table list chooses with a commit too.
    m_doc.ChooseTable(1);
    EXPECT_EQ(set.GetCurrentTableIndex(), 1);
    // The set has two tables, so index 7 is out of range and the current table stays as it is.
    m_doc.ChooseTable(7);
    EXPECT_EQ(set.GetCurrentTableIndex(), 1);
}

TEST_F(LadderonDocTest, AddInsertDeleteTables)
{
    ASSERT_TRUE(m_doc.OnOpenDocument(SampleFile()));
    View view(m_doc);
    CICLadderon& set = m_doc.GetSet();
    // The name is set past the view, so the update below is needed: the next command commits the
    // view's name and would write an outdated one over this.
    set.GetTable(0)->SetName(QStringLiteral("первая"));
    m_doc.UpdateAllViews();
    // Insert on table 0: a new empty table 0, the old one moves to 1.
    m_doc.InsertTable();
    ASSERT_EQ(set.GetTableCount(), 3);
    EXPECT_EQ(set.GetCurrentTableIndex(), 0);
    EXPECT_TRUE(set.GetTableName(0).isEmpty());
    EXPECT_EQ(set.GetTableName(1), QStringLiteral("первая"));
    // A new table gets an entry for each of the three rows at once.
    EXPECT_EQ(set.GetTable(0)->GetEntryCount(), 3);
    m_doc.AddTable();
    // AddTable puts the table at the end and makes it current, whereas InsertTable puts it before
    // the current one.
    EXPECT_EQ(set.GetTableCount(), 4);
    EXPECT_EQ(set.GetCurrentTableIndex(), 3);
    // Delete on the last: the one before it becomes current.
    m_doc.DeleteTable();
    EXPECT_EQ(set.GetTableCount(), 3);
    EXPECT_EQ(set.GetCurrentTableIndex(), 2);
    m_doc.DeleteTable();
    m_doc.DeleteTable();
    EXPECT_EQ(set.GetTableCount(), 1);
    EXPECT_FALSE(m_doc.CanDeleteTable());
    // The last table stays, even when the command is called without asking CanDeleteTable.
    m_doc.DeleteTable();
    EXPECT_EQ(set.GetTableCount(), 1);
    // This checks the type of the exception only. The second call below catches it to read the
    // resource id.
    EXPECT_THROW(m_doc.CheckManyTables(), CICException);
    try {
        m_doc.CheckManyTables();
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetResourceId(), 3063u);
    }
}

TEST_F(LadderonDocTest, MakeFromMovesTheSourceEntryToTheCurrentBase)
{
    ASSERT_TRUE(m_doc.OnOpenDocument(SampleFile()));
    CICLadderon& set = m_doc.GetSet();
    SetLists(set, {"80", "84", "88", "92", "96"}, {"164", "170"}, {"1", "2"});
    // Chosen before the entries are set: ChooseTable commits the rows to the table being left,
    // which would overwrite an entry given to table 0 earlier.
    m_doc.ChooseTable(1);
    set.GetTable(0)->SetEntry(0, {1.5, 0.0, 0.0, 100.0});
    set.GetTable(0)->SetBase(0, 2);
    set.GetTable(1)->SetBase(0, 4);
    const double before = set.GetTable(1)->GetEntry(0).m_dValue;
    // A row without a designation keeps its numbers.
    set.GetSizeSigns().SetTexts(2, QStringLiteral("Без обозначения"), QString());
    set.GetSizeSigns().SetNumbers(2, 7.0, 0, 0, 0);
    m_doc.MakeFromTable(0);
    const CICSizeSign& signs = set.GetSizeSigns();
    // The value moves from the source's base 2 to the current base 4: 100 + 1.5 * (4 - 2) = 103.
    // The deltas are taken over unchanged.
    EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldValue), 103.0);
    EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldDelta1), 1.5);
    EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldDelta2), 0.0);
    EXPECT_DOUBLE_EQ(signs.GetDouble(2, CICSizeSign::fldValue), 7.0);
    // The table gets the numbers at the next commit only.
    EXPECT_DOUBLE_EQ(set.GetTable(1)->GetEntry(0).m_dValue, before);
    m_doc.CommitEdits();
    EXPECT_DOUBLE_EQ(set.GetTable(1)->GetEntry(0).m_dValue, 103.0);
}

TEST_F(LadderonDocTest, RowCommandsKeepEveryTableInStep)
{
    m_doc.OnNewDocument();
    CICLadderon& set = m_doc.GetSet();
    set.AppendTable();
    // Different values in the two tables show whether both of them are shifted by a row command.
    set.GetTable(0)->SetEntry(3, {1, 1, 1, 33});
    set.GetTable(1)->SetEntry(3, {2, 2, 2, 44});
    CICSizeSign& signs = set.GetSizeSigns();
    signs.GotoRecord(3);
    // Inserts at the current record 3: every table gets an empty entry there, and the old entry 3
    // moves to 4.
    m_doc.InsertRow();
    EXPECT_EQ(set.GetSizeSignCount(), 21);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(set.GetTable(t)->GetEntryCount(), 21);
        EXPECT_EQ(set.GetTable(t)->GetEntry(3), CICValAndDelta3{});
    }
    EXPECT_DOUBLE_EQ(set.GetTable(1)->GetEntry(4).m_dValue, 44.0);
    m_doc.AppendRow();
    EXPECT_EQ(set.GetTable(0)->GetEntryCount(), 22);
    // The appended row becomes the current one: 22 rows, last index 21. This is why it cannot move
    // down, and why DeleteRow removes it.
    EXPECT_EQ(signs.GetCurRecord(), 21);
    EXPECT_FALSE(m_doc.CanMoveRowDown());
    EXPECT_TRUE(m_doc.CanMoveRowUp());
    m_doc.DeleteRow();
    EXPECT_EQ(set.GetTable(1)->GetEntryCount(), 21);

    signs.SetTexts(0, QStringLiteral("Первый"), QStringLiteral("П"));
    signs.GotoRecord(0);
    EXPECT_FALSE(m_doc.CanMoveRowUp());
    // On the first row the command changes nothing, even though it is called while CanMoveRowUp is
    // false.
    m_doc.MoveRowUp();
    EXPECT_EQ(signs.GetName(0), QStringLiteral("Первый"));
    m_doc.MoveRowDown();
    EXPECT_EQ(signs.GetName(1), QStringLiteral("Первый"));
    EXPECT_TRUE(m_doc.CanCopyAll());
}

TEST_F(LadderonDocTest, AveragingFollowsTheWorkedExample)
{
    m_doc.OnNewDocument();
    CICLadderon& set = m_doc.GetSet();
    SetLists(set, {"88", "92"}, {"170"}, {"1", "2"});
    set.SetSizeSignCount(2);
    set.GetSizeSigns().SetTexts(0, QStringLiteral("Обхват груди"), QStringLiteral("Ог"));
    set.GetSizeSigns().SetTexts(1, QStringLiteral("Без обозначения"), QString());
    set.AppendTable();
    set.GetTable(0)->SetName(QStringLiteral("A"));
    set.GetTable(0)->SetRange(2, 0, 1, 1);
    // Table A has its base at fullness 1 with value 100, so nothing has to be added there. Table B
    // has its base at fullness 0 and gives 104 + 5 = 109 at fullness 1.
    set.GetTable(0)->SetEntry(0, {2, 1, 3, 100});
    set.GetTable(1)->SetName(QStringLiteral("B"));
    set.GetTable(1)->SetRange(2, 0, 1, 0);
    set.GetTable(1)->SetEntry(0, {2, 1, 5, 104});
    set.SelectTable(0);
    // T1 is the current table: after the insertion it is table 1.
    CLadderonAverage choice;
    choice.table1 = 0;
    choice.table2 = 1;
    choice.fullness1 = 1;
    choice.fullness2 = 1;
    ASSERT_TRUE(m_doc.Average(choice));
    ASSERT_EQ(set.GetTableCount(), 3);
    EXPECT_EQ(set.GetCurrentTableIndex(), 0);
    const CICSizeSign& signs = set.GetSizeSigns();
    // The default weight is 0.5: 100 + 0.5 * (109 - 100) = 104.5. The fullness delta is averaged
    // in the same way, 3 and 5 giving 4; the size delta is 2 in both tables.
    EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldValue), 104.5);
    EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldDelta3), 4.0);
    EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldDelta1), 2.0);
    EXPECT_EQ(set.GetTable(0)->GetBase(2), 1);
    // The name quotes the fullness values "2" from the list, not their position 1, and prints the
    // weight with six decimals.
    EXPECT_EQ(set.GetTableName(0), kv::FormatStr(3061, QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("B"),
                                                 QStringLiteral("2"), 0.5));
    EXPECT_TRUE(set.GetTableName(0).contains(QStringLiteral("0.500000")));
    // Until the commit the averaged numbers stand in the rows only.
    m_doc.CommitEdits();
    EXPECT_DOUBLE_EQ(set.GetTable(0)->GetEntry(0).m_dValue, 104.5);

    // The weight: a divisor above 0.0001 wins over the factor.
    struct Weight
    {
        double factor, divisor, weight;
    };
    // Each average goes before the current table 0: table A moves on by one.
    int a = 1;
    // A divisor of 4 gives the weight 1/4 and the factor 0.9 is ignored. A divisor of 0.00005 is
    // below the limit, so the factor 0.3 counts.
    for (const Weight& w : {Weight{0.5, 0.0, 0.5}, Weight{0.9, 4.0, 0.25}, Weight{0.3, 0.00005, 0.3}}) {
        choice = {};
        choice.table1 = a;
        // Both sides use table A, and the index is raised only after both have been set.
        choice.table2 = a++;
        choice.fullness1 = 0;
        choice.fullness2 = 1;
        choice.factor = w.factor;
        choice.divisor = w.divisor;
        ASSERT_TRUE(m_doc.Average(choice));
        // Table A at fullness 0 (97) and at 1 (100).
        EXPECT_DOUBLE_EQ(signs.GetDouble(0, CICSizeSign::fldValue), 97.0 + 3 * w.weight) << w.divisor;
    }
    // No table on a side: nothing happens.
    const int tables = set.GetTableCount();
    EXPECT_FALSE(m_doc.Average(CLadderonAverage{}));
    EXPECT_EQ(set.GetTableCount(), tables);
    EXPECT_FALSE(m_doc.CanAverage());
    // Whether the command is offered depends on the user the host names.
    m_host.user = CLadderonDoc::AveragingUser();
    EXPECT_TRUE(m_doc.CanAverage());
}

TEST_F(LadderonDocTest, TransliterationTurnsCyrillicToLatin)
{
    m_doc.OnNewDocument();
    CICLadderon& set = m_doc.GetSet();
    set.GetSizeSigns().SetTexts(0, QStringLiteral("Талия"), QStringLiteral("Щ"));
    set.GetSizeSigns().SetTexts(1, QStringLiteral("Объём"), QStringLiteral("Ёж"));
    set.GetTable(0)->SetName(QStringLiteral("Яр"));
    m_doc.Transliterate();
    // One letter can become several: the last letter of this name gives "ja", the hard sign in the
    // second row "qq". A capital gives capitals throughout, as in "SC" and "JAr".
    EXPECT_EQ(set.GetSizeSigns().GetName(0), QStringLiteral("Talija"));
    EXPECT_EQ(set.GetSizeSigns().GetDef(0), QStringLiteral("SC"));
    EXPECT_EQ(set.GetSizeSigns().GetName(1), QStringLiteral("Obqqjom"));
    EXPECT_EQ(set.GetSizeSigns().GetDef(1), QStringLiteral("JOj"));
    EXPECT_EQ(set.GetParam1Name(), QStringLiteral("Razmer"));
    EXPECT_EQ(set.GetParam3Name(), QStringLiteral("Polnota"));
    // The column labels are copies of the parameter names and have to follow them.
    EXPECT_EQ(set.GetSizeSigns().GetField(CICSizeSign::fldDelta1)->GetDisplayLabel(), QStringLiteral("Razmer"));
    EXPECT_EQ(set.GetTableName(0), QStringLiteral("JAr"));
}

TEST_F(LadderonDocTest, ScalingMultipliesEveryRowByAHundred)
{
    m_doc.OnNewDocument();
    // The order is row, value and three deltas. The deltas are scaled with the value, signs
    // included, as they are in the same unit.
    m_doc.GetSet().GetSizeSigns().SetNumbers(5, 1.5, 0.25, 2, -1);
    m_doc.ScaleBy100();
    const CICSizeSign& signs = m_doc.GetSet().GetSizeSigns();
    EXPECT_DOUBLE_EQ(signs.GetDouble(5, CICSizeSign::fldValue), 150.0);
    EXPECT_DOUBLE_EQ(signs.GetDouble(5, CICSizeSign::fldDelta1), 25.0);
    EXPECT_DOUBLE_EQ(signs.GetDouble(5, CICSizeSign::fldDelta3), -100.0);
}

TEST_F(LadderonDocTest, TableListLines)
{
    m_doc.OnNewDocument();
    CICLadderon& set = m_doc.GetSet();
    SetLists(set, {"88", "92", "96", "100"}, {"158", "164", "170", "176"}, {"1"});
    set.GetTable(0)->SetRange(0, 0, 3, 1);
    set.GetTable(0)->SetRange(1, 0, 3, 1);
    // The number counts from one in two digits, and the ranges show list values, not positions.
    // The base, given last to SetRange, does not appear.
    EXPECT_EQ(CLadderonDoc::TableListLine(set, 0), QStringLiteral("01. Размер 88-100. Рост 158-176. Полнота 1-1."));
    set.GetTable(0)->SetName(QStringLiteral("T"));
    EXPECT_EQ(CLadderonDoc::TableListLine(set, 0),
              QStringLiteral("01. T.   Размер 88-100. Рост 158-176. Полнота 1-1."));
    // Positions outside a list show nothing.
    set.GetTable(0)->SetRange(0, 0, 9, 1);
    EXPECT_EQ(CLadderonDoc::TableListLine(set, 0), QStringLiteral("01. T.   Размер 88-. Рост 158-176. Полнота 1-1."));
}

TEST_F(LadderonDocTest, GradingPreviewHasAColumnPerTrio)
{
    m_doc.OnNewDocument();
    CICLadderon& set = m_doc.GetSet();
    SetLists(set, {"46", "48"}, {"164", "170"}, {"1", "2"});
    set.SetSizeSignCount(2);
    set.GetSizeSigns().SetTexts(0, QStringLiteral("Обхват груди"), QStringLiteral("Ог"));
    set.AppendTable();
    // The two tables cover the same sizes and heights and differ in fullness: table 0 holds
    // fullness "1", table 1 fullness "2". The fullness of a trio thus decides its table.
    set.GetTable(0)->SetRange(0, 0, 1, 0);
    set.GetTable(0)->SetRange(1, 0, 1, 0);
    set.GetTable(0)->SetRange(2, 0, 0, 0);
    set.GetTable(0)->SetEntry(0, {2, 1, 0, 90});
    set.GetTable(1)->SetRange(0, 0, 1, 0);
    set.GetTable(1)->SetRange(1, 0, 1, 0);
    set.GetTable(1)->SetRange(2, 1, 1, 1);
    set.GetTable(1)->SetEntry(0, {3, 1, 0, 95});
    set.SelectTable(0);
    CICTrio a, b;
    a.SetTrioDef(CICModelTrioDef(QStringLiteral("48"), QStringLiteral("170"), QStringLiteral("2")));
    b.SetTrioDef(CICModelTrioDef(QStringLiteral("46"), QStringLiteral("164"), QStringLiteral("1")));
    const std::unique_ptr<CICDataSet> table = m_doc.BuildGradingPreview({&a, &b}, 0);
    // Three fixed columns and one per trio, in the order the trios were given.
    ASSERT_EQ(table->GetNumFields(), 5);
    EXPECT_EQ(table->GetField(3)->GetDisplayLabel(), QStringLiteral("48:170:2"));
    EXPECT_EQ(table->GetField(4)->GetDisplayLabel(), QStringLiteral("46:164:1"));
    EXPECT_EQ(table->GetField(1)->GetDisplayLabel(), QStringLiteral("Имя"));
    EXPECT_EQ(table->GetNumRecords(), 2);
    // One size and one height above the base of table 1: 95 + 3 + 1 = 99. The second trio lies on
    // the base of table 0 and gives its 90 unchanged.
    EXPECT_DOUBLE_EQ(table->GetField(3)->GetAsDouble(table->GetRecordPtr(0)), 99.0);
    EXPECT_DOUBLE_EQ(table->GetField(4)->GetAsDouble(table->GetRecordPtr(0)), 90.0);
    EXPECT_EQ(table->GetField(2)->GetAsString(table->GetRecordPtr(0)), QStringLiteral("Ог"));
    EXPECT_TRUE(table->GetReadOnly());
    // The table of the last trio is current.
    EXPECT_EQ(set.GetCurrentTableIndex(), 0);
}

TEST_F(LadderonDocTest, PictureIsMadeWhenMissing)
{
    ASSERT_TRUE(m_doc.OnOpenDocument(SampleFile("platie.grd")));
    const QString folder = Path("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Without a picture PreparePicture creates an empty ".jpg" under the name of the document's
    // file and returns its path.
    EXPECT_EQ(m_doc.PreparePicture(folder), folder + QStringLiteral("/platie.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/platie.jpg")));
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/platie.jpg")).size(), 0);
    // The file just created has to go, so that the ".bmp" is the one picture present. It is then
    // used as it is, whatever its content.
    QFile::remove(folder + QStringLiteral("/platie.jpg"));
    WriteFile(folder + QStringLiteral("/platie.bmp"), "BM");
    EXPECT_EQ(m_doc.PreparePicture(folder), folder + QStringLiteral("/platie.bmp"));
    Messages().Clear();
    // A missing folder gives an empty path and one message.
    EXPECT_TRUE(m_doc.PreparePicture(Path("no/such/folder")).isEmpty());
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().value(0).contains(QStringLiteral("\"  не найден.")));
}

} // namespace
