#pragma once
// What the grid dialogs do to their data set, apart from the window: the
// sizing of the dialog, the sort of the history lists and the history
// itself (the row commands and the search of the locate box are the
// settings' grid dialogs' too). The dialogs in ui/ call these.

#include "settings/gridcommands.h"
#include "settings/gridlocate.h"
#include "tabulon/datasetfilter.h"

#include <QString>
#include <QStringList>

class CICDataSet;
class CICField;

// The change of the dialog's height when it opens: with fitRows the grid
// takes the height of all its rows (4 + rowsHeight) but the dialog stays
// within 96 % of the screen; else with fitScreen the dialog grows to 96 %
// of the screen (never shrinks); else 0.
int GridHeightChange(bool fitRows, bool fitScreen, int rowsHeight, int gridHeight, int dialogHeight,
                     int screenHeight);

// While the setting "Сохранять тип сортировки после закрытия окна" is on:
// the filter takes the field and direction a caption click left in the
// profile (the default field when none), and true. Otherwise the filter
// keeps its sort and the answer is false. The filter must be bound to its
// data set.
bool RestoreKeptSort(CICDataSetFieldSortFilter& filter, CICField* defaultField);

// Orders the records by the text of field 0 without case, ascending,
// whatever field or direction the filter holds.
class CICGridSortFilter : public CICDataSetFieldSortFilter
{
public:
    int SortFunction(BYTE* a, BYTE* b) override;
};

// The entry of one value with a history of earlier entries.
namespace GridEdit {
enum Mode { ModeNumber = 0, ModeName = 1 };
// Mode 0: "," becomes "."; mode 1: blanks become "_"; else kept.
QString ApplyMode(const QString& text, int mode);
// The text is added at the end unless an entry equals it without case.
void AddToHistory(QStringList& history, const QString& text);
// The history of a registry value in the current user's common settings.
QStringList ReadHistory(const QString& valueName);
void WriteHistory(const QString& valueName, const QStringList& history);
}
