#include "tabulon/grid/gridctrl.h"

#include <gtest/gtest.h>

TEST(GridCtrlTest, Smoke)
{
    CGridCtrl grid(3, 3, 1, 1);
    EXPECT_EQ(grid.GetRowCount(), 3);
}
