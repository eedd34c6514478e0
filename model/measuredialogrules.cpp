/*
 * Holds the measurement dialogs' decisions as free functions that share no state: callers pass in
 * the registry key, table or database and get a value, a written row or a loaded list back.
 * MeasureSheetSlots and MeasureSheetSlotRect are tied by the slot number: entry n of the first
 * belongs in rectangle n of the second.
 */
#include "model/measuredialogrules.h"

#include "model/measurereport.h"
#include "model/modeltriodef.h"
#include "platform/regstore.h"
#include "settings/databaseib.h"
#include "settings/registry.h"
#include "settings/usersizesign.h"
#include "tabulon/field.h"

bool RealValuesEnabled(const QString& moduleKey)
{
    uint32_t value = 0;
    return CRegistry(kv::RegHive::LocalMachine).ReadDword(moduleKey, QStringLiteral("EnableRealValues"), value)
        && value != 0;
}

std::array<int, 5> MeasureSheetSlots(bool realValues, bool addNew)
{
    // A button that is not offered leaves a 0 in its slot, so the others keep their places.
    return {realValues ? IDC_SHEET_REAL_VALUES : 0, IDC_SHEET_FROM_LIST, addNew ? IDC_SHEET_ADD_NEW : 0,
            IDC_SHEET_RECALC, IDC_SHEET_SHOW};
}

QRect MeasureSheetSlotRect(int slot, int width, int top, int height)
{
    // Each division truncates on its own. Width 1200 gives usable 1100, a first left edge of 18, a
    // step of 220 + 11 = 231 and so slot 4 at 942, ending at 1162.
    const int usable = width - width / 12;
    const int left = usable / 60 + slot * (usable / 5 + usable / 100);
    return QRect(left, top, usable / 5, height);
}

bool WriteChosenMeasure(CICMeasureReport& table, const QString& name, const QString& def, const QString& formula,
                        bool ctrl)
{
    if (name.isEmpty() && def.isEmpty() && formula.isEmpty())
        return false;
    const int current = table.GetCurRecord();
    // A current index outside the rows, as in an empty table, falls back to appending even with
    // ctrl.
    if (ctrl && current >= 0 && current < table.GetNumRecords()) {
        table.GotoRecord(current);
        table.Edit();
    } else {
        table.Append();
    }
    table.GetField(CICMeasureReport::fldName)->SetAsString(name);
    table.GetField(CICMeasureReport::fldDef)->SetAsString(def);
    table.GetField(CICMeasureReport::fldFormula)->SetAsString(def);
    table.Post();
    return true;
}

QString RealValueTrioLine(const CICModelTrioDef& trio)
{
    return trio.GetValue(0) + QStringLiteral("  ") + trio.GetValue(1) + QStringLiteral("  ") + trio.GetValue(2);
}

int LoadClientNames(CICDatabaseIB& database, QStringList& names)
{
    QStringList result;
    const int ok = database.SelectStrings(result, QStringLiteral("select FIO from client"));
    names = ok ? result : QStringList();
    return ok;
}

int LoadClientMeasures(CICDatabaseIB& database, const QString& client, CICDataSetUserSizeSign& table)
{
    // The name must be set before the load, which receives only the database.
    table.SetClientName(client);
    return table.LoadFromDatabase(database);
}
