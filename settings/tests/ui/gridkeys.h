#pragma once
// Keys and clicks on the grid of a grid dialog, as a user gives them.

#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>

namespace kvtest {

inline QWidget* FocusOr(QWidget* fallback)
{
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : fallback;
}

// Types the text to whatever has the focus (the grid, then its cell editor).
inline void Type(CICDbGrid* grid, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, FocusOr(grid), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline void Press(CICDbGrid* grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(FocusOr(grid), key, modifiers);
}

// A click on the cell of the record's field.
inline void ClickCell(CICDbGrid* grid, int record, int field)
{
    int column = 0;
    while (column < grid->GetColumnCount() && int(grid->GetColumnField(column)) != field)
        ++column;
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(record + grid->GetFixedRowCount(), column, &cell));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The cell's text typed anew: the editor opened by a first key, its text
// selected from the start and typed over.
inline void Retype(CICDbGrid* grid, int record, int field, const QString& text)
{
    ClickCell(grid, record, field);
    Type(grid, QStringLiteral("x"));
    ASSERT_NE(grid->GetInPlaceControl(), nullptr);
    Press(grid, Qt::Key_Home);
    Press(grid, Qt::Key_End, Qt::ShiftModifier);
    Type(grid, text);
}

// A row typed as a user does: a click on its first cell, the texts one
// cell after another with Tab between them, Enter at the end.
inline void TypeRow(CICDbGrid* grid, int record, int field, std::initializer_list<QString> texts)
{
    ClickCell(grid, record, field);
    bool first = true;
    for (const QString& text : texts) {
        if (!first)
            Press(grid, Qt::Key_Tab);
        Type(grid, text);
        first = false;
    }
    Press(grid, Qt::Key_Return);
}

inline void ShowActive(QDialog& dialog, CICDbGrid* grid)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    grid->setFocus();
}

} // namespace kvtest
