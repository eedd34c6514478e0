#pragma once
// What the measurement dialogs decide without a window: which buttons the
// measurement sheet shows and where, how a name chosen from the variable
// list becomes a row, the lines of the real-value trio list, and the client
// choice on the clients database.

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

class CICDatabaseIB;
class CICDataSetUserSizeSign;
class CICMeasureReport;
class CICModelTrioDef;

// Buttons of the measurement sheet.
enum : int {
    IDC_SHEET_RECALC = 206,
    IDC_SHEET_FROM_LIST = 207,
    IDC_SHEET_SHOW = 208,
    IDC_SHEET_ADD_NEW = 211,
    IDC_SHEET_REAL_VALUES = 214,
    IDC_SHEET_PARAMS = 216,
};

// The DWORD "EnableRealValues" of the program's key (HKEY_LOCAL_MACHINE) is
// present and not 0.
bool RealValuesEnabled(const QString& moduleKey);

// The five button slots of the sheet in order: real values (0 when off),
// from list, add new (0 when not offered), recalculate, show.
std::array<int, 5> MeasureSheetSlots(bool realValues, bool addNew);
// Slot n of a dialog of that width: usable width = width - width / 12,
// slots a fifth of it wide starting at a sixtieth, a fifth plus a hundredth
// apart; top and height as given.
QRect MeasureSheetSlotRect(int slot, int width, int top, int height);

// "Добавить из списка": nothing when name, designation and formula are all
// empty; with ctrl and a current row that row is overwritten, otherwise a
// row is appended. The name goes to MeasureName, the designation to
// MeasureDef and MeasureFormula. True when a row was written.
bool WriteChosenMeasure(CICMeasureReport& table, const QString& name, const QString& def, const QString& formula,
                        bool ctrl);

// A line of the real-value trio list: size, height and fullness two blanks
// apart.
QString RealValueTrioLine(const CICModelTrioDef& trio);

// The client choice: the names of the clients table in the database's
// order (1, or 0 when the database cannot be reached: the list is then
// empty), and the chosen client's measurements (the name goes to the
// database as a bound value).
int LoadClientNames(CICDatabaseIB& database, QStringList& names);
int LoadClientMeasures(CICDatabaseIB& database, const QString& client, CICDataSetUserSizeSign& table);
