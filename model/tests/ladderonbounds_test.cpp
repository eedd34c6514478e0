// Table ranges and bases come from files and may lie anywhere in the int
// range: the arithmetic on them neither overflows nor picks a wrong table.

#include "model/ladderon.h"
#include "model/tests/ladderonsample.h"

#include <climits>

namespace {

TEST(LadderonBoundsTest, DistanceToFarRangesDoesNotOverflow)
{
    CICGradTableInfo table;
    const struct { int min, max, index, distance; } cases[] = {
        {INT_MIN, INT_MIN, 0, INT_MAX},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MIN, INT_MAX},
        {INT_MIN, INT_MIN + 4, INT_MIN + 10, 6},
        {3, 7, 5, 0},
        {3, 7, -2, 5},
    };
    for (const auto& c : cases) {
        table.SetRange(CICGradTableInfo::paramSize, c.min, c.max, c.min);
        EXPECT_EQ(table.Distance(CICGradTableInfo::paramSize, c.index), c.distance) << c.min << ' ' << c.index;
    }
}

TEST(LadderonBoundsTest, NearestTableIgnoresARangeAtTheIntLimit)
{
    CICLadderon set;
    FillSampleSet(set);
    set.GetTable(0)->SetRange(CICGradTableInfo::paramSize, INT_MIN, INT_MIN, INT_MIN);
    // Table 1 is one fullness away, table 0 about 2^31 sizes.
    int found = -1;
    ASSERT_EQ(set.FindTableForTrio(0, 0, 0, &found, CICLadderon::findNoPresenceCheck | CICLadderon::findNearest), 1);
    EXPECT_EQ(found, 1);
}

TEST(LadderonBoundsTest, ValuesForATrioFarFromTheBase)
{
    CICLadderon set;
    FillSampleSet(set);
    set.GetTable(0)->SetRange(CICGradTableInfo::paramSize, INT_MIN, 2, INT_MIN);
    set.GetTable(0)->SetRange(CICGradTableInfo::paramHeight, 0, INT_MAX, INT_MAX);
    ASSERT_EQ(set.CalcValuesForTrio(1, 0, 0, CICLadderon::findNoPresenceCheck), 1);
    // Sign 0 of table 0: value 96, size step 1.5, height step 0.5.
    const double sizeSteps = 1.0 - double(INT_MIN);
    const double heightSteps = 0.0 - double(INT_MAX);
    EXPECT_DOUBLE_EQ(set.GetSizeSigns().GetCalcValue(0), sizeSteps * 1.5 + 96.0 + heightSteps * 0.5);
}

} // namespace
