#pragma once

// A value typed into a grid cell as a user types it: a click on the cell
// of a grid row in the column of a field, the old text erased, the text
// typed to the grid, then to its cell editor, and Enter.

#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QRect>
#include <QTest>
#include <gtest/gtest.h>

namespace kvtest {

// The grid column that shows the field, -1 when none does.
inline int GridColumnOfField(CICDbGrid* grid, int field)
{
    for (int column = 0; column < grid->GetColumnCount(); ++column)
        if (int(grid->GetColumnField(column)) == field)
            return column;
    return -1;
}

inline void TypeIntoGridCell(CICDbGrid* grid, int row, int field, const QString& text)
{
    const int column = GridColumnOfField(grid, field);
    grid->EnsureVisible(row, column);
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, column, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    auto focus = [grid]() -> QWidget* {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr && grid->isAncestorOf(focused) ? focused : grid;
    };
    // The caret goes where the click was: the old text is erased first.
    for (qsizetype n = grid->GetItemText(row, column).size(); n > 0; --n)
        QTest::keyClick(focus(), Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(focus(), Qt::Key_Return);
}

} // namespace kvtest
