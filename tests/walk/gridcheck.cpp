/*
 * Finds the grids bound to a data set in the visible windows and compares what a grid holds with
 * what its data set holds. CheckBoundGrid looks at one moment: counts, framed row, cell texts.
 * TakeGridRows and CheckRowKey look at two moments, so the snapshot has to be taken before the key
 * is pressed. The first difference ends a check and comes back as a message. The shown-text rule
 * is the one state kept between calls.
 */
#include "tests/walk/gridcheck.h"

#include "tabulon/dataset.h"
#include "tabulon/field.h"
#include "tabulon/grid/dbgrid.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <set>

namespace walk {

namespace {

// The values of this many rows are compared: enough for every table a
// walk makes, and a check stays cheap after each action.
constexpr int kRowsCompared = 400;

// Cuts a text longer than 40 characters: 41 become the first 40 and three dots, while exactly 40
// stay whole. The quotes let an empty text show as "" in a message.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + (text.size() > 40 ? text.left(40) + QStringLiteral("...") : text) + QLatin1Char('"');
}

// A record is known here by its address. The pointers are compared and not read through, so a
// snapshot may go on naming records that have since been deleted.
std::vector<const void*> ShownRecords(CICDataSet& dataSet)
{
    std::vector<const void*> records;
    const int shown = dataSet.GetNumShowRecords();
    // A negative count would turn into a huge size_t, hence the clamp.
    records.reserve(size_t(std::max(0, shown)));
    for (int p = 0; p < shown; ++p) {
        const int record = dataSet.GetRecordRealNumber(p);
        // A position without a valid record gets a null entry instead of being skipped, so index p
        // in the result stays shown position p.
        records.push_back(record >= 0 && record < dataSet.GetNumRecords() ? dataSet.GetRecordPtr(record) : nullptr);
    }
    return records;
}

// Counts from 0, and -1 stands for not found; the messages add 1 to get the row the user sees.
int IndexOf(const std::vector<const void*>& records, const void* record)
{
    const auto it = std::find(records.begin(), records.end(), record);
    return it == records.end() ? -1 : int(it - records.begin());
}

// Created on first use and empty until SetShownTextRule is called; an empty rule excuses no
// difference.
ShownTextRule& ShownText()
{
    static ShownTextRule rule;
    return rule;
}

}   // namespace

void SetShownTextRule(ShownTextRule rule)
{
    ShownText() = std::move(rule);
}

QList<CICDbGrid*> BoundGrids()
{
    QList<CICDbGrid*> grids;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // findChildren returns descendants and not the window itself, so a grid that is its own
        // window needs this test.
        if (auto* grid = qobject_cast<CICDbGrid*>(window); grid != nullptr && grid->GetDataSet() != nullptr)
            grids.append(grid);
        // A grid on a hidden page of a visible window is found too; CheckBoundGrid asks for the
        // grid's own visibility where that matters.
        for (CICDbGrid* grid : window->findChildren<CICDbGrid*>())
            if (grid->GetDataSet() != nullptr)
                grids.append(grid);
    }
    return grids;
}

QString GridName(CICDbGrid& grid)
{
    QWidget* window = grid.window();
    QString name = QString::fromLatin1(grid.metaObject()->className());
    if (!grid.objectName().isEmpty())
        name += QLatin1Char(' ') + grid.objectName();
    const QString title = window != nullptr ? window->windowTitle() : QString();
    // The strings go into one arg call, which fills the places in a single pass, so a "%1" inside
    // a window title is not taken for a place.
    return QStringLiteral("the grid %1 of «%2» (%3)")
        .arg(name, title, grid.GetDataSet() != nullptr ? QString(grid.GetDataSet()->GetRuntimeClass()->ClassName())
                                                       : QStringLiteral("no data set"));
}

QString CheckBoundGrid(CICDbGrid& grid)
{
    CICDataSet* ds = grid.GetDataSet();
    // While the data set's updates are locked nothing is compared, and the grid passes.
    if (ds == nullptr || ds->IsLockUpdate())
        return QString();
    const int shown = ds->GetNumShowRecords();
    // Row 0 is the caption, so shown position p stands at grid row p + 1 and four records need
    // five rows. The counts are compared first because the loops below rely on them to address
    // rows and columns.
    if (grid.GetRowCount() != shown + 1)
        return QStringLiteral("%1 has %2 rows below its caption, its data set shows %3 records")
            .arg(GridName(grid)).arg(grid.GetRowCount() - 1).arg(shown);
    const int visible = ds->GetNumVisibleFields();
    if (grid.GetColumnCount() != visible + 1)
        return QStringLiteral("%1 has %2 value columns, its data set %3 visible fields")
            .arg(GridName(grid)).arg(grid.GetColumnCount() - 1).arg(visible);

    // The framed row is the current record's, on a grid the user sees
    // (one on a page not shown frames its row when the page shows).
    const int current = ds->GetCurRecord();
    // Stays -1 when the current record number is out of range, as in an empty data set.
    const int position = current >= 0 && current < ds->GetNumRecords() ? ds->GetRecordShowNumber(current) : -1;
    const int framed = grid.GetFocusCell().row;
    if (grid.isVisible() && position >= 0 && framed != position + 1)
        return QStringLiteral("%1 frames row %2, its data set holds the record of row %3 current")
            .arg(GridName(grid)).arg(framed).arg(position + 1);
    // With no shown record current, a focus on the caption or on no row is accepted; a framed
    // value row is not.
    if (grid.isVisible() && position < 0 && framed >= 1)
        return QStringLiteral("%1 frames row %2, its data set holds no shown record current (record %3)")
            .arg(GridName(grid)).arg(framed).arg(current);

    // Each row shows its record's values; a cell being typed in, and the
    // record being edited, show what the user typed.
    const bool editing = ds->GetState() == dsEdit || ds->GetState() == dsInsert;
    const CCellID focus = grid.GetFocusCell();
    const bool editorOpen = grid.GetInPlaceControl() != nullptr;
    for (int p = 0; p < std::min(shown, kRowsCompared); ++p) {
        const int record = ds->GetRecordRealNumber(p);
        if (record < 0 || record >= ds->GetNumRecords())
            return QStringLiteral("%1: shown row %2 has no record (%3)").arg(GridName(grid)).arg(p + 1).arg(record);
        if (editing && record == current)
            continue;
        BYTE* data = ds->GetRecordPtr(record);
        const int row = p + 1;
        for (int col = 1; col < grid.GetColumnCount(); ++col) {
            if (grid.GetModified(row, col) || (editorOpen && focus.row == row && focus.col == col))
                continue;
            // The field number is asked of the column, since the grid has columns for the visible
            // fields alone and col - 1 need not be the field's index.
            const int index = int(grid.GetColumnField(col));
            CICField* field = ds->GetField(index);
            const QString expected = field->HaveMaster() ? field->GetMasterString(data) : field->GetAsString(data);
            const QString shownText = grid.GetItemText(row, col);
            // The rule is consulted after a mismatch, and tested first because calling an empty
            // std::function throws.
            if (shownText != expected && !(ShownText() && ShownText()(grid, index, shownText, expected)))
                return QStringLiteral("%1 shows %2 in row %3, column «%4»; its record holds %5")
                    .arg(GridName(grid), Quoted(shownText)).arg(row).arg(grid.GetItemText(0, col), Quoted(expected));
        }
    }
    return QString();
}

QString CheckBoundGrids()
{
    for (CICDbGrid* grid : BoundGrids())
        if (QString failure = CheckBoundGrid(*grid); !failure.isEmpty())
            return failure;
    return QString();
}

std::vector<GridRows> TakeGridRows()
{
    std::vector<GridRows> all;
    for (CICDbGrid* grid : BoundGrids()) {
        GridRows rows;
        rows.grid = grid;
        rows.dataSet = grid->GetDataSet();
        rows.records = ShownRecords(*rows.dataSet);
        const int focus = grid->GetFocusCell().row;
        // Turns a grid row into a shown position: with four records row 2 gives 1, while row 0
        // (the caption) and row 5 give -1.
        rows.framed = focus >= 1 && focus <= int(rows.records.size()) ? focus - 1 : -1;
        all.push_back(std::move(rows));
    }
    return all;
}

// Works from the difference between the two record lists, so a key that left the list as it was
// passes, whatever the key.
QString CheckRowKey(const std::vector<GridRows>& before, RowKey key)
{
    for (const GridRows& was : before) {
        // The QPointer is null once the grid is destroyed. The raw data set pointer is used after
        // the grid confirms that it still holds that same data set.
        if (was.grid == nullptr || was.grid->GetDataSet() != was.dataSet || !was.grid->window()->isVisible())
            continue;
        const std::vector<const void*> now = ShownRecords(*was.dataSet);
        if (now == was.records)
            continue;
        std::vector<const void*> removed, added;
        const std::set<const void*> nowSet(now.begin(), now.end()), wasSet(was.records.begin(), was.records.end());
        for (const void* record : was.records)
            if (nowSet.count(record) == 0)
                removed.push_back(record);
        for (const void* record : now)
            if (wasSet.count(record) == 0)
                added.push_back(record);
        const QString name = GridName(*was.grid);
        const void* framedRecord = was.framed >= 0 ? was.records[size_t(was.framed)] : nullptr;
        switch (key) {
        case RowKey::Delete:
            // Fails when rows went but the framed record is still there, or no row was framed.
            // Framed row 2 with row 1 gone is reported as "took row 1".
            if (!removed.empty() && (framedRecord == nullptr || nowSet.count(framedRecord) != 0))
                return QStringLiteral("%1: the delete took row %2, the grid framed row %3")
                    .arg(name).arg(IndexOf(was.records, removed.front()) + 1).arg(was.framed + 1);
            break;
        case RowKey::Insert:
            // The new record has to take the framed position and push the framed one down. A
            // change of more than one added record is not judged, as it says nothing about where
            // the insert went.
            if (added.size() == 1 && removed.empty() && was.framed >= 0 && IndexOf(now, added.front()) != was.framed)
                return QStringLiteral("%1: the insert put the new row at row %2, the grid framed row %3")
                    .arg(name).arg(IndexOf(now, added.front()) + 1).arg(was.framed + 1);
            break;
        case RowKey::Append:
            if (added.size() == 1 && removed.empty() && IndexOf(now, added.front()) != int(now.size()) - 1)
                return QStringLiteral("%1: the append put the new row at row %2 of %3")
                    .arg(name).arg(IndexOf(now, added.front()) + 1).arg(now.size());
            break;
        case RowKey::Up:
        case RowKey::Down:
            if (removed.empty() && added.empty()) {
                // The order wanted is the old one with the framed row and its neighbour swapped:
                // row 3 of 1,2,3,4 moved up gives 1,3,2,4. At the first or last row there is no
                // neighbour, so a changed order fails.
                const int other = was.framed + (key == RowKey::Up ? -1 : 1);
                std::vector<const void*> expected = was.records;
                if (was.framed >= 0 && other >= 0 && other < int(expected.size()))
                    std::swap(expected[size_t(was.framed)], expected[size_t(other)]);
                if (now != expected) {
                    QStringList order;
                    // Lists, for up to 12 rows, where each stood before: the last of four moved to
                    // the top reads 4,1,2,3.
                    for (size_t i = 0; i < now.size() && order.size() < 12; ++i)
                        order.append(QString::number(IndexOf(was.records, now[i]) + 1));
                    return QStringLiteral("%1: the move changed the order of rows other than the framed row %2 "
                                          "(the rows before now stand as %3)")
                        .arg(name).arg(was.framed + 1).arg(order.join(QLatin1Char(',')));
                }
            }
            break;
        }
    }
    return QString();
}

}   // namespace walk
