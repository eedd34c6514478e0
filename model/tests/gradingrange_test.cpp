// The grading parameters' checks: base kept within its range, the last
// failing bound test's message, and the base trio that no table grades.

#include "model/gradingrange.h"

#include "model/model.h"
#include "model/tests/ladderonsample.h"
#include "platform/messages.h"
#include "platform/strings.h"

namespace {

using I = CICModelLadderon::Index;

TEST(GradingRange, BaseKeepsWithinItsRange)
{
    struct Case { int base, min, max, wantMin, wantMax; };
    const Case cases[] = {
        {3, 0, 2, 0, 3},    // base above the maximum raises it
        {1, 2, 4, 1, 4},    // base below the minimum lowers it
        {2, 1, 3, 1, 3},    // inside: nothing moves
        {-1, 2, 3, 2, 3},   // no base: the minimum stays
    };
    for (const Case& c : cases) {
        int min = c.min, max = c.max;
        KeepBaseInRange(c.base, min, max);
        EXPECT_EQ(min, c.wantMin) << c.base;
        EXPECT_EQ(max, c.wantMax) << c.base;
    }
}

class GradingCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillSampleSet(m_set);
        // The first table now ends at size 92: 96/164/1 exists but no table
        // grades it.
        m_set.GetTable(0)->SetRange(CICGradTableInfo::paramSize, 0, 1, 1);
        for (int& i : m_idx)
            i = 0;
        m_idx[I::maxSize] = 2;
        m_idx[I::maxHeight] = 1;
        m_idx[I::maxFullness] = 1;
    }
    CICLadderon m_set;
    int m_idx[9];
};

TEST_F(GradingCheckTest, OnlyTheLastFailingBoundShowsItsMessage)
{
    m_idx[I::minSize] = 1;        // base size 88 below its minimum 92
    m_idx[I::baseFullness] = 1;
    m_idx[I::maxFullness] = 0;    // base fullness 2 above its maximum 1
    const QString message = CheckBaseAndRange(m_set, QStringLiteral("Набор"), m_idx, 0);
    EXPECT_EQ(message, kv::FormatStr(IDS_BASE_ABOVE_MAX, QStringLiteral("Полнота"), QStringLiteral("2"),
                                     QStringLiteral("1")));
    m_idx[I::maxFullness] = 1;
    EXPECT_EQ(CheckBaseAndRange(m_set, QStringLiteral("Набор"), m_idx, 0),
              kv::FormatStr(IDS_BASE_BELOW_MIN, QStringLiteral("Размер"), QStringLiteral("88"), QStringLiteral("92")));
    EXPECT_TRUE(kv::LoadStr(IDS_BASE_BELOW_MIN).contains(QStringLiteral("меньше")));
}

TEST_F(GradingCheckTest, UncoveredBaseTrioFailsUnlessTheNearestTableMayServe)
{
    m_idx[I::baseSize] = 2;   // 96/164/1
    const QString message = CheckBaseAndRange(m_set, QStringLiteral("Набор"), m_idx, 0);
    EXPECT_EQ(message, kv::FormatStr(IDS_BASE_NOT_IN_TABLES, QStringLiteral("Набор"), QStringLiteral("Размер"),
                                     QStringLiteral("96"), QStringLiteral("Рост"), QStringLiteral("164"),
                                     QStringLiteral("Полнота"), QStringLiteral("1")));
    EXPECT_TRUE(message.startsWith(QStringLiteral("В наборе типовых размерных признаков \"Набор\"")));
    // Allowed beyond bounds: the nearest table grades it and the size signs
    // hold the base trio's values.
    EXPECT_DOUBLE_EQ(m_set.GetSizeSigns().GetCalcValue(0), 0.0);
    EXPECT_EQ(CheckBaseAndRange(m_set, QStringLiteral("Набор"), m_idx, CICLadderon::findNearest), QString());
    EXPECT_GT(m_set.GetSizeSigns().GetCalcValue(0), 90.0);
}

TEST_F(GradingCheckTest, ExcludedCombinationPassesOnlyWithoutThePresenceCheck)
{
    m_idx[I::baseSize] = 0;
    m_idx[I::baseFullness] = 1;   // 88/164/2 has presence 0
    EXPECT_FALSE(CheckBaseAndRange(m_set, QStringLiteral("Набор"), m_idx, 0).isEmpty());
    EXPECT_EQ(CheckBaseAndRange(m_set, QStringLiteral("Набор"), m_idx, CICLadderon::findNoPresenceCheck), QString());
}

} // namespace
