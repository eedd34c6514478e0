#pragma once
// A bound grid frames the record its data set holds current, shows the
// data set's shown records and their values, and its row keys act on the
// framed row. Written once for every grid bound to a data set in the open
// windows (dialogs included), found by itself: no window needs code of its
// own. The checks only read; each returns what differs, empty when the
// rule holds.

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CICDataSet;
class CICDbGrid;

namespace walk {

// Every grid bound to a data set in the shown top-level windows.
QList<CICDbGrid*> BoundGrids();
// The grid's place for a message: its window's title and its class.
QString GridName(CICDbGrid& grid);

// A cell that shows another text than its field's by design (a password
// shown as its mask): true lets the shown text stand. One rule per walk.
using ShownTextRule = std::function<bool(CICDbGrid& grid, int field, const QString& shown, const QString& value)>;
void SetShownTextRule(ShownTextRule rule);

// The rule over one grid, and over every bound grid.
QString CheckBoundGrid(CICDbGrid& grid);
QString CheckBoundGrids();

// The row keys: the records of every bound grid before a key, and after
// it what changed must have happened at the row each grid framed.
enum class RowKey { Insert, Append, Delete, Up, Down };
struct GridRows
{
    QPointer<CICDbGrid> grid;
    CICDataSet* dataSet = nullptr;
    std::vector<const void*> records;   // in shown order
    int framed = -1;                    // shown position of the framed row
};
std::vector<GridRows> TakeGridRows();
QString CheckRowKey(const std::vector<GridRows>& before, RowKey key);

}   // namespace walk
