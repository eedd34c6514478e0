/*
 * Runs the text search of a grid over small in-memory tables and checks where it stops, what it
 * replaces and what it reports. A search works on the current record of its data set and also
 * remembers its last match, so a test that wants a fresh start calls Reset and then sets the
 * record. Messages land in a shared recorder, which is how the tests see the not-found text and
 * the replacement count.
 */
#include "vuredaruzaz/gridfind.h"

#include "platform/messages.h"
#include "settings/auxtables.h"
#include "tabulon/field.h"

#include <gtest/gtest.h>

namespace {

// Two text columns; rows given as "first|second".
struct Rows : CICDataSetStringArray
{
    // Text missing after the bar gives an empty second column. First() makes row 0 current, which
    // is where a search then begins.
    explicit Rows(const QStringList& rows)
    {
        CreateFields(2, {});
        for (const QString& row : rows) {
            Append();
            GetField(0)->SetAsString(row.section(QLatin1Char('|'), 0, 0));
            GetField(1)->SetAsString(row.section(QLatin1Char('|'), 1, 1));
            Post();
        }
        First();
    }
    // The default lock of -1 equals no row index, so all rows can be edited until a test sets it.
    int CanEditRecord(int row) override { return row != m_nLocked; }
    QString Text(int row, int column) const { return GetField(column)->GetAsString(GetRecordPtr(row)); }
    int m_nLocked = -1;
};

class GridFindTest : public ::testing::Test
{
protected:
    // The recorder is shared by all tests; without clearing it, the message counts would include
    // earlier ones.
    void SetUp() override { kv::CurrentRecordingService()->Clear(); }
    static QStringList Shown()
    {
        QStringList texts;
        for (const auto& e : kv::CurrentRecordingService()->shown)
            texts << e.text;
        return texts;
    }
};

TEST_F(GridFindTest, CaseAndWholeWordWithDelimiters)
{
    Rows rows({"xab|A+ab c", "abc|ab"});
    CICTextGridSearch search;
    search.SetDataSet(&rows);
    search.AddSearchColumn(0);
    search.AddSearchColumn(1);
    search.m_strFind = QStringLiteral("AB");
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 0);
    EXPECT_EQ(search.GetLastField(), 0);
    // Positions count from 0: in "xab" the match starts at 1. Capital AB finds it because case is
    // ignored unless m_bMatchCase is set.
    EXPECT_EQ(search.GetLastPosition(), 1);

    // Whole word: "+ab " is bounded, "xab" and "abc" are not; "ab" alone
    // at both ends counts.
    search.Reset();
    rows.First();
    search.m_bWholeWord = true;
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 0);
    EXPECT_EQ(search.GetLastField(), 1);
    // In "A+ab c" the word starts at 2, after the plus sign, which counts as a delimiter like the
    // space behind it.
    EXPECT_EQ(search.GetLastPosition(), 2);
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 1);
    EXPECT_EQ(search.GetLastField(), 1);

    // Match case: nothing in capitals.
    search.m_bMatchCase = true;
    search.Reset();
    EXPECT_FALSE(search.FindNext());
    EXPECT_EQ(Shown(), QStringList {"Строка не найдена"});
    // A search that fails leaves the current record where it was.
    EXPECT_EQ(rows.GetCurRecord(), 1);
}

TEST_F(GridFindTest, DirectionsAndTheSingleRecordOverride)
{
    Rows rows({"k|", "x|", "k|"});
    CICTextGridSearch search;
    search.SetDataSet(&rows);
    search.AddSearchColumn(0);
    search.m_strFind = QStringLiteral("k");

    // Forward from the last record: only that record, then back to it.
    rows.GotoRecord(2);
    search.m_nDirection = CICTextGridSearch::Forward;
    // The starting record is searched as well, so the k in row 2 is found first; the second call
    // has nothing after it.
    ASSERT_TRUE(search.FindNext());
    EXPECT_FALSE(search.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 2);
    EXPECT_EQ(Shown().size(), 1);

    // Everywhere wraps from the last to the first.
    search.m_nDirection = CICTextGridSearch::Everywhere;
    search.Reset();
    rows.GotoRecord(1);
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 2);
    ASSERT_TRUE(search.FindNext());
    EXPECT_EQ(rows.GetCurRecord(), 0);

    // Backward ends at the first record.
    search.m_nDirection = CICTextGridSearch::Backward;
    // No Reset here: the search goes on from the match in row 0, so that match is not returned a
    // second time.
    EXPECT_FALSE(search.FindNext(false));
    EXPECT_EQ(rows.GetCurRecord(), 0);

    // With the override only the current record is searched.
    search.Reset();
    search.m_nDirection = CICTextGridSearch::Everywhere;
    search.m_nRecordCountOverride = 1;
    rows.GotoRecord(1);
    // Row 1 holds x; without the override the k in row 2 would be found, as above.
    EXPECT_FALSE(search.FindNext(false));
}

TEST_F(GridFindTest, ReplaceAllCountsAndLockedRowsGive2017)
{
    Rows rows({"a+a|", "b|", "a|"});
    rows.m_nLocked = 2;
    CICTextGridSearch search(true);
    search.SetDataSet(&rows);
    search.AddSearchColumn(0);
    search.m_strFind = QStringLiteral("a");
    search.m_strReplace = QStringLiteral("aa");   // holds the search text
    // After each replacement the search resumes behind the new text: "a+a" becomes "aa+a", then
    // "aa+aa". Resuming inside it would match the inserted a again without end. The locked row is
    // refused and not counted.
    EXPECT_EQ(search.ReplaceAll(), 2);
    EXPECT_EQ(rows.Text(0, 0), QStringLiteral("aa+aa"));
    EXPECT_EQ(rows.Text(2, 0), QStringLiteral("a"));
    const QStringList shown = Shown();
    EXPECT_TRUE(shown.contains(QStringLiteral("Редактирование этой строки заблокировано")));
    EXPECT_EQ(shown.last(), QStringLiteral("Замена сделана 2 раз."));

    // "Заменить" replaces the match and makes the next one current.
    Rows two({"x y x|"});
    CICTextGridSearch single(true);
    single.SetDataSet(&two);
    single.AddSearchColumn(0);
    single.m_strFind = QStringLiteral("x");
    single.m_strReplace = QStringLiteral("z");
    single.Replace();
    // Replace finds the first match by itself, then moves on: in "z y x" the remaining x is at
    // position 4.
    EXPECT_EQ(two.Text(0, 0), QStringLiteral("z y x"));
    EXPECT_TRUE(single.IsFound());
    EXPECT_EQ(single.GetLastPosition(), 4);
}

} // namespace
