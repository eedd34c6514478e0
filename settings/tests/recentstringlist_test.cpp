/*
 * Tests a list of fixed size that keeps the latest text in front and stores itself as numbered
 * values in a section of the profile. The fixture sets its own program name for the profile after
 * the hive is ready and puts the previous name back before the hive is taken down. Expectations
 * compare the whole list, so order, length and empty places are checked together.
 */
#include "settings/recentstringlist.h"
#include "settings/tests/hivefixture.h"

#include "platform/profile.h"

namespace {

class RecentStringListTest : public HiveTest
{
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        // The old name has to be read before the next line replaces it.
        m_program = kv::ProfileProgram();
        kv::SetProfileProgram(QStringLiteral("Devirevorav"));
    }
    void TearDown() override
    {
        kv::SetProfileProgram(m_program);
        HiveTest::TearDown();
    }

    static QStringList Contents(const CICRecentStringList& list)
    {
        QStringList out;
        // Unused places come out as empty strings: a list of ten with two texts gives ten entries.
        for (int i = 0; i < list.GetSize(); ++i)
            out << list[i];
        return out;
    }

    // A list of ten filled with "s0" (most recent) to "s9".
    static void Fill(CICRecentStringList& list)
    {
        // Runs backwards because each Add puts its text in front: "s9" goes in first and "s0",
        // added last, ends at position 0.
        for (int i = list.GetSize() - 1; i >= 0; --i)
            list.Add(QStringLiteral("s%1").arg(i));
    }

    QString m_program;
};

TEST_F(RecentStringListTest, AddMovesOrPushesOut)
{
    CICRecentStringList list(QStringLiteral("Point Mask"), QStringLiteral("Mask%d"), 10);
    Fill(list);
    ASSERT_EQ(Contents(list), (QStringList{"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}));

    list.Add(QStringLiteral("s5"));   // found at position 5
    // Only the texts in front of the old place move: "s0" to "s4" go down by one, "s6" to "s9"
    // stay.
    EXPECT_EQ(Contents(list), (QStringList{"s5", "s0", "s1", "s2", "s3", "s4", "s6", "s7", "s8", "s9"}));

    list.Add(QStringLiteral("new"));   // full list: the oldest goes
    EXPECT_EQ(Contents(list), (QStringList{"new", "s5", "s0", "s1", "s2", "s3", "s4", "s6", "s7", "s8"}));

    const QStringList before = Contents(list);
    list.Add(QStringLiteral("new"));
    list.Add(QString());
    // Neither a text that is already in front nor an empty one changes the list.
    EXPECT_EQ(Contents(list), before);

    // A text in the last position is dropped there and comes in at the front.
    list.Add(QStringLiteral("s8"));
    EXPECT_EQ(Contents(list), (QStringList{"s8", "new", "s5", "s0", "s1", "s2", "s3", "s4", "s6", "s7"}));
}

TEST_F(RecentStringListTest, ComparisonIsCaseSensitiveAndSmallSizesWork)
{
    CICRecentStringList list(QStringLiteral("Line Mask"), QStringLiteral("Mask%d"), 10);
    list.Add(QStringLiteral("T1"));
    list.Add(QStringLiteral("t1"));
    EXPECT_EQ(list[0], QStringLiteral("t1"));
    EXPECT_EQ(list[1], QStringLiteral("T1"));

    CICRecentStringList one(QStringLiteral("One"), QStringLiteral("Mask%d"), 0);
    // A requested size of 0 is raised to 1, so there is always a place for the latest text.
    ASSERT_EQ(one.GetSize(), 1);
    one.Add(QStringLiteral("a"));
    one.Add(QStringLiteral("b"));
    EXPECT_EQ(Contents(one), QStringList{"b"});
}

TEST_F(RecentStringListTest, WriteReplacesTheSectionAndReadRestores)
{
    CICRecentStringList longer(QStringLiteral("Point Mask"), QStringLiteral("Mask%d"), 10);
    Fill(longer);
    ASSERT_TRUE(longer.WriteList());
    // Value names count from 1 while positions count from 0: position 9 is stored as "Mask10".
    EXPECT_EQ(kv::GetProfileString(QStringLiteral("Point Mask"), QStringLiteral("Mask10")), QStringLiteral("s9"));

    CICRecentStringList shorter(QStringLiteral("Point Mask"), QStringLiteral("Mask%d"), 3);
    shorter.Add(QStringLiteral("b"));
    shorter.Add(QStringLiteral("a"));
    ASSERT_TRUE(shorter.WriteList());

    QStringList names;
    ASSERT_EQ(kv::RegStore::ValueNames(kv::RegHive::CurrentUser, kv::ProfileKeyPath() + QStringLiteral("\\Point Mask"),
                                       names),
              kv::RegStatus::Ok);
    // The longer list left "Mask1" to "Mask10" here. Writing the shorter one removes them, and its
    // third, empty place gets no value.
    EXPECT_EQ(names, (QStringList{"Mask1", "Mask2"}));

    CICRecentStringList read(QStringLiteral("Point Mask"), QStringLiteral("Mask%d"), 10);
    read.Add(QStringLiteral("stale"));
    read.ReadList();
    // Reading replaces the whole content: "stale" is gone and the places without a stored value
    // are empty.
    EXPECT_EQ(Contents(read), (QStringList{"a", "b", "", "", "", "", "", "", "", ""}));

    // Another section is untouched.
    CICRecentStringList other(QStringLiteral("Line Mask"), QStringLiteral("Mask%d"), 10);
    other.ReadList();
    EXPECT_EQ(other[0], QString());
}

} // namespace
