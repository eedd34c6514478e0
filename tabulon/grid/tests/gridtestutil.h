/*
 * Lets grid tests lay out and show a grid, send it keys and compare its notifications as plain
 * values. A test usually shows the grid, starts recording, acts, and then reads the list, which
 * keeps growing while the grid lives. EditNotes returns a filtered copy, so it has to be called
 * after the action.
 */
#pragma once
// A grid shown offscreen with a fixed client area, recording every
// notification it sends to its owner.

#include "tabulon/grid/gridctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <vector>

struct Note
{
    int code;
    int row;
    int col;
    bool operator==(const Note&) const = default;
};

// GoogleTest prints both sides of a failed comparison with this.
inline std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "{" << n.code << ", " << n.row << ", " << n.col << "}";
}

// Shows a grid with a client area of exactly width x height.
template <class Grid>
void ShowGrid(Grid& grid, int width = 400, int height = 300)
{
    // Without a frame and scroll bars the viewport is as large as the widget, so tests can work
    // out cell positions from row and column sizes alone.
    grid.setFrameShape(QFrame::NoFrame);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.resize(width, height);
    grid.show();
    grid.activateWindow();
    grid.setFocus();
    QApplication::processEvents();
}

inline void SizeColumns(CGridCtrl& grid, int width)
{
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        grid.SetColumnWidth(col, width);
}

inline void SizeRows(CGridCtrl& grid, int height)
{
    for (int row = 0; row < grid.GetRowCount(); ++row)
        grid.SetRowHeight(row, height);
}

template <class Grid>
std::vector<Note>* RecordNotes(Grid& grid)
{
    auto* notes = new std::vector<Note>;
    QObject::connect(&grid, &CGridCtrl::gridNotify, &grid,
                     [notes](int code, int row, int col) { notes->push_back({code, row, col}); });
    // The list belongs to the grid: it is freed when the grid is destroyed, and callers must
    // neither delete it nor read it later.
    QObject::connect(&grid, &QObject::destroyed, [notes] { delete notes; });
    return notes;
}

// Notes with the focus codes left out.
inline std::vector<Note> EditNotes(const std::vector<Note>& all)
{
    std::vector<Note> out;
    for (const Note& n : all)
        if (n.code != GVN_SELCHANGING && n.code != GVN_SELCHANGED)
            out.push_back(n);
    return out;
}

inline void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}
