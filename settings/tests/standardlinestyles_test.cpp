/*
 * Tests the list of named line styles and its file: the byte layout, loading, saving and the path
 * of the file. The bytes are compared with stored sample files, so a change of layout shows even
 * if writing and reading still agree with each other. Faults on loading are reported as a message
 * to the user and a false result, faults on saving as an exception. The fixture therefore gives
 * each test its own temporary folder and clears the recorded messages before it.
 */
#include "settings/standardlinestyles.h"

#include "geometry/exception.h"
#include "platform/messages.h"
#include "settings/tests/archivebytes.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using Lengths = std::vector<int32_t>;

CICLineStyleNamed Style(uint16_t id, Lengths lengths)
{
    CICLineStyleNamed style;
    style.SetId(id);
    style.SetLengths(std::move(lengths));
    return style;
}

class StandardLineStylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The recorder outlives a single test; messages left by an earlier one would spoil the
        // counts.
        kv::CurrentRecordingService()->Clear();
    }

    // The folder macro has to be a string literal, as it is joined with "/" at compile time.
    QString Golden(const char* name) const { return QStringLiteral(KV_TEST_DATA_DIR "/") + QLatin1String(name); }

    QString WriteFile(const QByteArray& bytes) const
    {
        // The name is the same on each call, so a new case overwrites the file of the one before.
        const QString path = m_dir.filePath(QStringLiteral("standart.stdlnst"));
        QFile file(path);
        // The assertions that end a test need a function without a result, so this one can only
        // note the failure and go on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file object closes when the function returns, so the bytes are written out before
        // the caller loads the path.
        file.write(bytes);
        return path;
    }

    static QStringList Messages()
    {
        QStringList texts;
        for (const auto& entry : kv::CurrentRecordingService()->shown)
            texts << entry.text;
        return texts;
    }

    static void ExpectStyles(const CICStandardLineStyles& styles, const std::vector<std::pair<uint16_t, Lengths>>& want)
    {
        // Guards the indexing below. It leaves only this helper; the calling test goes on.
        ASSERT_EQ(styles.m_styles.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(styles.m_styles[i].GetId(), want[i].first) << i;
            EXPECT_EQ(styles.m_styles[i].GetLengths(), want[i].second) << i;
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(StandardLineStylesTest, WritesTheStoredLayoutAndReadsItBack)
{
    CICStandardLineStyles styles;
    styles.m_styles = {Style(1, {10, 5}), Style(2, {30, 10, 5, 10})};
    EXPECT_EQ(StoreBytes(styles), ReadGolden("linestyles_v1.stdlnst"));

    const QString path = m_dir.filePath(QStringLiteral("standart.stdlnst"));
    styles.Save(path);
    // Saving to a file must give the same bytes as storing into memory, with nothing before or
    // after them.
    EXPECT_EQ(ReadFileBytes(path), ReadGolden("linestyles_v1.stdlnst"));

    CICStandardLineStyles read;
    EXPECT_TRUE(read.Load(path));
    ExpectStyles(read, {{1, {10, 5}}, {2, {30, 10, 5, 10}}});
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(StandardLineStylesTest, CapitalSignatureAcceptedAndPatternsCleaned)
{
    // An odd last length is dropped; zero and negative lengths are skipped.
    CICStandardLineStyles read;
    EXPECT_TRUE(read.Load(Golden("linestyles_upper.stdlnst")));
    // Style 5 ends up without a single length but stays in the list with its id.
    ExpectStyles(read, {{3, {10, 5}}, {4, {20, 5}}, {5, {}}});
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(StandardLineStylesTest, FilesOfAnotherKindOrCutShortAreReportedAndKeepWhatWasRead)
{
    const QByteArray good = ReadGolden("linestyles_v1.stdlnst");
    const std::vector<std::pair<uint16_t, Lengths>> none, first = {{1, {10, 5}}},
                                                        both = {{1, {10, 5}}, {2, {30, 10, 5, 10}}};
    // The cases are made from the good file by cutting it or replacing bytes. Bytes 12 to 15 hold
    // the count, lowest byte first: "ffffff7f" is 2147483647, "ffffffff" is -1. With the huge
    // count both real styles are read before the data runs out; with the negative one none is. An
    // empty message stands for some text other than the one for a bad file.
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;
        std::vector<std::pair<uint16_t, Lengths>> kept;
    } cases[] = {
        {"version 2", ReadGolden("linestyles_v2.stdlnst"), CICStandardLineStyles::BAD_FILE_MESSAGE, none},
        {"signature", QByteArray("kvstdlnstX") + good.mid(10), CICStandardLineStyles::BAD_FILE_MESSAGE, none},
        {"shorter than a signature", QByteArray("kvst"), CICStandardLineStyles::BAD_FILE_MESSAGE, none},
        {"cut in a pattern", good.left(good.size() - 3), QString(), first},
        {"count past the end", good.left(12) + QByteArray::fromHex("ffffff7f") + good.mid(16), QString(), both},
        {"negative count", good.left(12) + QByteArray::fromHex("ffffffff") + good.mid(16), QString(), none},
    };
    for (const auto& c : cases) {
        kv::CurrentRecordingService()->Clear();
        CICStandardLineStyles styles;
        // Style 9 is in none of the expected lists: loading has to drop the old content even when
        // it fails.
        styles.m_styles = {Style(9, {4, 2})};
        EXPECT_FALSE(styles.Load(WriteFile(c.bytes))) << c.what;
        // The list holds what was read before the fault; the user is told once.
        ExpectStyles(styles, c.kept);
        ASSERT_EQ(Messages().size(), 1) << c.what;
        if (!c.message.isEmpty())
            EXPECT_EQ(Messages().front(), c.message) << c.what;
        else
            EXPECT_NE(Messages().front(), CICStandardLineStyles::BAD_FILE_MESSAGE) << c.what;
    }
    // Pins the wording itself, since the cases above compare with the constant and would follow a
    // change of it.
    EXPECT_EQ(CICStandardLineStyles::BAD_FILE_MESSAGE, QStringLiteral("Invalid stdlionestyle file version!"));
}

TEST_F(StandardLineStylesTest, MissingFileGivesNoStylesSilently)
{
    CICStandardLineStyles styles;
    styles.m_styles = {Style(9, {4, 2})};
    EXPECT_FALSE(styles.Load(m_dir.filePath(QStringLiteral("none.stdlnst"))));
    // A missing file also empties the list, so the caller is not left with the styles of another
    // file.
    EXPECT_TRUE(styles.m_styles.empty());
    // An empty path is treated like a missing file.
    EXPECT_FALSE(styles.Load(QString()));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(StandardLineStylesTest, SaveMakesOneFolderLevelAndReportsFailures)
{
    CICStandardLineStyles styles;
    styles.m_styles = {Style(1, {10, 5})};
    // The folder "signs" does not exist yet; Save creates it.
    const QString oneLevel = m_dir.filePath(QStringLiteral("signs/standart.stdlnst"));
    styles.Save(oneLevel);
    EXPECT_TRUE(QFile::exists(oneLevel));

    const QString twoLevels = m_dir.filePath(QStringLiteral("a/b/standart.stdlnst"));
    try {
        styles.Save(twoLevels);
        // Reached only if Save returns normally; without it a missing exception would go
        // unnoticed.
        FAIL() << "no exception";
    } catch (const CICException& e) {
        // Here "a" is missing as well as "b". The message names the folder that could not be made,
        // not the file.
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(2143, m_dir.filePath(QStringLiteral("a/b"))));
    }

    // A folder where the file should be: it cannot be written.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/standart.stdlnst")));
    try {
        styles.Save(blocked + QStringLiteral("/standart.stdlnst"));
        FAIL() << "no exception";
    } catch (const CICException& e) {
        EXPECT_EQ(e.GetErrorMessage(), kv::FormatStr(2004, blocked + QStringLiteral("/standart.stdlnst")));
    }
}

TEST_F(StandardLineStylesTest, FilePathIsInTheSizeSignFolder)
{
    // No folder gives no path rather than a bare file name, which would point into the current
    // folder. Load takes such an empty path without a message.
    EXPECT_EQ(CICStandardLineStyles::FilePath(QString()), QString());
    EXPECT_EQ(CICStandardLineStyles::FilePath(m_dir.path()), m_dir.filePath(QStringLiteral("standart.stdlnst")));
}

} // namespace
