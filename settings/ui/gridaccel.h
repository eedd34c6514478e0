#pragma once
// The keys of the grid dialogs (accelerator table 3111) and the colour of a
// marked block of rows, shared by both grid dialog bases so that every grid
// dialog takes the same keys.

#include <QKeyCombination>
#include <vector>

class CICDataSet;
class CICDbGrid;
class CICGridCommands;
class QKeyEvent;

struct CICGridAccel
{
    QKeyCombination key;
    unsigned id;   // a GridCmd
};

const std::vector<CICGridAccel>& GridAccelerators();

// The table's entry of a pressed key, also of a Ctrl letter typed on
// another layout; null for a key not in the table.
const CICGridAccel* GridAcceleratorOf(const QKeyEvent* event);

// Runs a table command of the grid dialogs on the grid's data set, then
// shows the table again with the block's rows in the block colour; false
// when it did nothing.
bool RunGridTableCommand(CICGridCommands& commands, CICDbGrid* grid, unsigned id);

// The block colour of the common settings on the data cells of the block's
// shown rows, and none on the others (unless only the block's rows are
// asked for); repaints only when a cell changed.
void RecolourGridBlock(CICDbGrid* grid, CICDataSet* dataSet, bool blockValid, bool blockRowsOnly);
