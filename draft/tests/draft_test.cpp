#include "draft/draft.h"

#include <gtest/gtest.h>

TEST(Draft, FreshDraftHasTheNineStandardVariables)
{
    CICDraft draft;
    draft.CreateFields();
    draft.AppendStandardVariables();
    const double values[] = {1e-9, 1, 1, 1, 1, 12, 300, 1, 15};
    const char* names[] = {"$CalculatorStep", "$SplainParamStep", "$ArchStep", "$SegmentStep", "$DistanceStep",
                           "$NearDistance", "$SplainAddStep", "$Denomination", "$SplainAngleDist"};
    ASSERT_EQ(draft.GetNumRecords(), 9);
    EXPECT_EQ(draft.GetNumSerializableRecords(), 9);
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(draft.GetNameAt(row), QString::fromLatin1(names[row]));
        EXPECT_DOUBLE_EQ(draft.GetStandardValue(row), values[row]);
    }
    EXPECT_DOUBLE_EQ(draft.GetNearDistance(), 12.0);
    EXPECT_DOUBLE_EQ(draft.GetSplainAngleDist(), 15.0);
    ASSERT_NE(draft.FindObject(QStringLiteral("$Denomination")), nullptr);
    EXPECT_TRUE(draft.FindObject(QStringLiteral("$Denomination"))->IsVariable());
}
