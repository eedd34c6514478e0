#pragma once

// Keys into the value column of the algorithm settings sheet, as a user
// types them.

#include "settings/ui/proppageinitalg.h"
#include "tabulon/grid/dbgrid.h"
#include "vuredaruzaz/ui/algpropsheet.h"

#include <QRect>
#include <QTest>
#include <gtest/gtest.h>

namespace kvtest {

// Types the text over the value of the record; Enter ends the cell unless
// open is set.
inline void TypeSheetValue(CICAlgoritthmPropSheet* sheet, int record, const QString& text, bool open = false)
{
    CICDbGrid* grid = sheet->Page()->Grid();
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount() + record, grid->GetColumnCount() - 1, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(grid, Qt::Key_Return);
    QWidget* editor = grid->GetInPlaceControl();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(editor, text);
    if (!open)
        QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace kvtest
