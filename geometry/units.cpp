/*
 * Converts internal lengths to display units from one constant table and formats them with the
 * unit's name.
 */
#include "geometry/units.h"

#include "platform/strings.h"

#include <iterator>

namespace {

struct UnitEntry
{
    double factor;
    unsigned nameId;
    int decimals;
};

// The position in the table is the unit code, so entries must keep their order and new ones go at
// the end.
constexpr UnitEntry kUnits[] = {
    {1.0, 2041, 0},      // дмм
    {10.0, 2042, 0},     // мм
    {100.0, 2043, 1},    // см
    {10000.0, 2044, 3},  // м
    {254.0, 2045, 2},    // inch
    {1000.0, 2048, 2},   // дм
};

} // namespace

void GetUnitInfo(int unit, double* factor, QString* name, int* decimals)
{
    if (unit < 0 || unit >= int(std::size(kUnits)))
        unit = 0;
    const UnitEntry& e = kUnits[unit];
    if (factor)
        *factor = e.factor;
    if (decimals)
        *decimals = e.decimals;
    if (name) {
        *name = kv::LoadStr(e.nameId);
        // A missing name string still leaves a readable unit.
        if (name->isEmpty())
            *name = QStringLiteral("dmm");
    }
}

QString FormatLengthInUnit(int unit, double value)
{
    double factor = 1.0;
    QString name;
    int decimals = 0;
    GetUnitInfo(unit, &factor, &name, &decimals);
    // 1230 in unit 2 is 1230 / 100 with one decimal, so 12.3 and the name.
    return kv::Sprintf(QStringLiteral("%.*f %s"), decimals, value / factor, name);
}
