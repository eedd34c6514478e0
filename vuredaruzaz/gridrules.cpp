/*
 * Holds the window-free rules of the grid dialogs: how much a dialog grows on opening, how its
 * rows are ordered and how earlier entries are kept. The history functions share no state, so a
 * caller reads the list, adds to it in memory and must write it back for the new entry to last.
 */
#include "vuredaruzaz/gridrules.h"

#include "platform/profile.h"
#include "settings/params.h"
#include "settings/paramsvuredaruzaz.h"
#include "settings/registry.h"
#include "tabulon/dataset.h"
#include "tabulon/field.h"

#include <algorithm>

// ------------------------------------------------------------ sizing

int GridHeightChange(bool fitRows, bool fitScreen, int rowsHeight, int gridHeight, int dialogHeight, int screenHeight)
{
    const int cap = screenHeight * 96 / 100;
    // May be negative, which shrinks the dialog. With a screen of 1000 the cap is 960; rows of
    // 300, a grid of 200 and a dialog of 900 give min(104, 60) = 60.
    if (fitRows)
        return std::min(4 + rowsHeight - gridHeight, cap - dialogHeight);
    if (fitScreen) {
        const int change = cap - dialogHeight;
        return change > 0 ? change : 0;
    }
    return 0;
}

// ------------------------------------------------------------ sort filter

int CICGridSortFilter::SortFunction(BYTE* a, BYTE* b)
{
    CICDataSet* ds = GetDataSet();
    // Without a field 0 to compare, all records count as equal.
    if (ds == nullptr || ds->GetNumFields() == 0)
        return 0;
    CICField* field = ds->GetField(0);
    return QString::compare(field->GetAsString(a), field->GetAsString(b), Qt::CaseInsensitive);
}

// ------------------------------------------------------------ history

namespace GridEdit {

QString ApplyMode(const QString& text, int mode)
{
    QString result = text;
    if (mode == ModeNumber)
        result.replace(QLatin1Char(','), QLatin1Char('.'));
    else if (mode == ModeName)
        result.replace(QLatin1Char(' '), QLatin1Char('_'));
    return result;
}

void AddToHistory(QStringList& history, const QString& text)
{
    // The first spelling and its place stay: with "Ab" in the list, "AB" adds nothing.
    for (const QString& entry : history)
        if (QString::compare(entry, text, Qt::CaseInsensitive) == 0)
            return;
    history.append(text);
}

QStringList ReadHistory(const QString& valueName)
{
    QStringList list;
    // WriteHistory builds its key in the same way; the two must agree or a saved history is not
    // found again.
    CRegistry(kv::RegHive::CurrentUser).ReadMultiString(CICParams::CommonKeyFor(kv::VersionText()), valueName, list);
    return list;
}

void WriteHistory(const QString& valueName, const QStringList& history)
{
    CRegistry(kv::RegHive::CurrentUser).WriteMultiString(CICParams::CommonKeyFor(kv::VersionText()), valueName, history);
}

} // namespace GridEdit

bool RestoreKeptSort(CICDataSetFieldSortFilter& filter, CICField* defaultField)
{
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    // Settings of another type count as the option being off.
    if (params == nullptr || !params->GetKeepSortAfterClose())
        return false;
    filter.RestoreSortFieldFromRegistry(defaultField);
    return true;
}
