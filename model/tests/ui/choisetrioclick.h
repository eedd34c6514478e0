#pragma once

// A click in the trio choice as a user makes it: on the first white mark
// (a trio of the list not chosen yet), which turns green.

#include "model/ui/dlgtrio.h"
#include "tabulon/grid/gridctrl.h"

#include <QRect>
#include <QTest>
#include <gtest/gtest.h>

namespace kvtest {

inline void ClickFirstWhiteTrio(CICDlgChoiseTrio& choice)
{
    CGridCtrl* grid = choice.Grid();
    int row = 1, column = 1;
    while (grid->GetItemBkColour(row, column) != 0xFFFFFFu)
        if (++column == grid->GetColumnCount()) {
            column = 1;
            ASSERT_LT(++row, grid->GetRowCount());
        }
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(grid->GetItemBkColour(row, column), 0x00FF00u);
}

} // namespace kvtest
