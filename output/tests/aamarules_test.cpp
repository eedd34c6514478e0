/*
 * Checks how CICDxfRuleTable turns the text of a grade rule table into sizes, a sample size and
 * numbered rules, and how CICDxf writes a minimal table that the same reader accepts. Input comes
 * from data files or from short texts put into a temporary folder; the written table is compared
 * line by line and then read back. Rule values are compared through one helper, which makes a
 * missing rule visible. Failure is covered on both sides: an unreadable path gives 0 without
 * filling the table, and an uncreatable one gives 0 and a recorded message.
 */
#include "output/aamarules.h"
#include "output/dxfreader.h"

#include "platform/messages.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Data(const char* name)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/") + QString::fromLatin1(name);
}

// The path is usable only while the temporary folder object lives. EXPECT is used since a gtest
// ASSERT cannot stand in a function that returns a value.
QString WriteTemp(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The file object closes on return, so the bytes are on disk before a table reads them.
    return path;
}

// Returns a copy of the rule's values, or the single value -999 if the number is not found. An
// empty list could not signal that, because a rule that exists without values is a valid result in
// EdgeCases.
std::vector<double> Deltas(const CICDxfRuleTable& table, int number)
{
    const CICDxfRule* rule = table.FindRule(number);
    return rule ? rule->m_arDeltas : std::vector<double>{-999};
}

TEST(AamaRuleTableTest, ReadsSizesSampleSizeAndRules)
{
    CICDxfRuleTable table;
    ASSERT_EQ(table.Read(Data("sizes.rul")), 1);
    EXPECT_EQ(table.m_arSizes, QStringList({"46", "48", "50"}));
    EXPECT_EQ(table.m_strSampleSize, QStringLiteral("48"));
    // Stops the test here on a wrong count, since index 2 is used below.
    ASSERT_EQ(table.m_arRules.size(), 3u);
    // The first rule of a number wins; a rule without DELTA reads the same.
    EXPECT_EQ(Deltas(table, 12), (std::vector<double>{1.5, -2.0, 0, 0, -1.5, 2.0}));
    // One line may hold more than the sizes need; it is checked once.
    EXPECT_EQ(Deltas(table, 7), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // Values on the RULE line itself, then "END" reads as 0 while short.
    EXPECT_EQ(table.m_arRules[2]->m_nNumber, 12);
    // Reached by index, as FindRule(12) stops at the earlier rule of that number. Three sizes call
    // for six values, but the list ends after the third.
    EXPECT_EQ(table.m_arRules[2]->m_arDeltas, (std::vector<double>{9, 9, 0}));
    EXPECT_EQ(table.FindRule(99), nullptr);
}

TEST(AamaRuleTableTest, SizeListOverSeveralLinesAndLowerCaseKeywords)
{
    CICDxfRuleTable table;
    ASSERT_EQ(table.Read(Data("sizes_split.rul")), 1);
    // The blank line between adds no empty size.
    EXPECT_EQ(table.m_arSizes, QStringList({"46", "48", "50"}));
    EXPECT_EQ(table.m_strSampleSize, QStringLiteral("48"));
    // Three sizes with two values each make the six zeros.
    EXPECT_EQ(Deltas(table, 1), std::vector<double>(6, 0.0));
}

TEST(AamaRuleTableTest, EdgeCases)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        QStringList sizes;
        std::vector<double> rule1;
    } cases[] = {
        // size list before the count: no sizes, so no values either
        {"SIZE LIST: 46 48\nNUMBER OF SIZES: 2\nRULE: DELTA 1\n1 2\n", {}, {1, 2}},
        // with two sizes only the first two pair lines count
        {"NUMBER OF SIZES: 2\nSIZE LIST: 46 48\nRULE: 1\n1,2\n3,4\n5,6\n", {"46", "48"}, {1, 2, 3, 4}},
        // more names than sizes: the count limits
        {"NUMBER OF SIZES: 2\nSIZE LIST: 46 48 50\nRULE: 1\n", {"46", "48"}, {}},
        // unparsable numbers read as 0
        {"NUMBER OF SIZES: 1\nSIZE LIST: M\nRULE: 1\nx, 2.5y\n", {"M"}, {0, 2.5}},
        // a negative count takes nothing
        {"NUMBER OF SIZES: -4\nSIZE LIST: 46\nRULE: 1\n1 2\n", {}, {}},
    };
    for (const Case& c : cases) {
        CICDxfRuleTable table;
        // Each case overwrites the same file, since opening for writing truncates it, and a new
        // table per case keeps rules from carrying over.
        ASSERT_EQ(table.Read(WriteTemp(dir, "t.rul", c.text)), 1) << c.text;
        EXPECT_EQ(table.m_arSizes, c.sizes) << c.text;
        const std::vector<double> none = c.rule1;
        EXPECT_EQ(Deltas(table, 1), none) << c.text;
    }
}

TEST(AamaRuleTableTest, SizeCountAtTheLimitIsBounded)
{
    CICDxfRuleTable table;
    ASSERT_EQ(table.Read(Data("huge_size_count.rul")), 1);
    EXPECT_EQ(table.m_arSizes, QStringList({"46", "48"}));
    // Two sizes and two pairs: comparing whole lists also fails if either were padded with extra
    // entries.
    EXPECT_EQ(Deltas(table, 1), std::vector<double>({1.5, -2.0, 0.5, 3.0}));
}

TEST(AamaRuleTableTest, MissingFileReadsAsEmptyAndClearEmpties)
{
    CICDxfRuleTable table;
    EXPECT_EQ(table.Read(QStringLiteral("/nonexistent/none.rul")), 0);
    EXPECT_TRUE(table.m_arSizes.isEmpty());
    ASSERT_EQ(table.Read(Data("sizes.rul")), 1);
    // Clear follows a successful read, so there is something to empty.
    table.Clear();
    EXPECT_TRUE(table.m_arSizes.isEmpty());
    EXPECT_TRUE(table.m_strSampleSize.isEmpty());
    EXPECT_TRUE(table.m_arRules.empty());
}

TEST(AamaRuleTableTest, MinimalTableReadsBack)
{
    QTemporaryDir dir;
    CICDxf dxf;
    dxf.m_strSampleSize = QStringLiteral("48");
    const QString path = dir.filePath(QStringLiteral("JACKET.rul"));
    ASSERT_EQ(dxf.WriteEmptyRuleTable(path), 1);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return on each line, so the comparisons also
    // prove the CRLF line ends.
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 14);   // 13 lines and the empty rest after the last end
    EXPECT_EQ(lines[0], "ANSI/AAMA VERSION: 1.0.0\r");
    EXPECT_EQ(lines[1], "AUTHOR: KROVETA\r");
    EXPECT_TRUE(lines[2].startsWith("PRODUCT: "));
    // Date and time come from the clock, so only their shape is checked.
    EXPECT_TRUE(QString::fromLatin1(lines[3]).contains(
        QRegularExpression(QStringLiteral("^CREATION DATE: \\d\\d-\\d\\d-\\d{4}\r$"))));
    EXPECT_TRUE(QString::fromLatin1(lines[4]).contains(
        QRegularExpression(QStringLiteral("^CREATION TYME: \\d\\d:\\d\\d:\\d\\d\r$"))));
    EXPECT_EQ(lines[5], "UNITS: METRIC\r");
    // The table name is the base name of the path, JACKET.rul giving JACKET, while the sizes below
    // repeat m_strSampleSize.
    EXPECT_EQ(lines[6], "GRADE RULE TABLE: JACKET\r");
    EXPECT_EQ(lines[7], "NUMBER OF SIZES: 1\r");
    EXPECT_EQ(lines[8], "SIZE LIST:  48\r");
    EXPECT_EQ(lines[9], "SAMPLE SIZE:  48\r");
    EXPECT_EQ(lines[10], "RULE: DELTA 1\r");
    EXPECT_EQ(lines[11], "      0.00,     0.00\r");
    EXPECT_EQ(lines[12], "END\r");

    CICDxfRuleTable table;
    ASSERT_EQ(table.Read(path), 1);
    EXPECT_EQ(table.m_arSizes, QStringList({"48"}));
    EXPECT_EQ(table.m_strSampleSize, QStringLiteral("48"));
    EXPECT_EQ(Deltas(table, 1), (std::vector<double>{0, 0}));
}

TEST(AamaRuleTableTest, MinimalTableThatCannotBeCreatedSaysSo)
{
    kv::RecordingMessageService* rec = kv::CurrentRecordingService();
    ASSERT_NE(rec, nullptr);
    // Messages of earlier tests would otherwise count in the size check below.
    rec->Clear();
    CICDxf dxf;
    const QString path = QStringLiteral("/nonexistent-folder/x.rul");
    EXPECT_EQ(dxf.WriteEmptyRuleTable(path), 0);
    ASSERT_EQ(rec->shown.size(), 1);
    EXPECT_EQ(rec->shown[0].text, QStringLiteral("Cannot create file /nonexistent-folder/x.rul."));
    EXPECT_EQ(rec->shown[0].style, unsigned(kv::MsgOk));
}

} // namespace
