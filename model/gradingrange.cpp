/*
 * Keeps a chosen base index between its minimum and maximum, and checks the three bases against
 * their ranges before a rebuild. Two local helpers turn a parameter number and an index into the
 * set's own names and texts for the messages. The check compares plain indexes first and calls the
 * set last, because that call leaves calculated values in the set.
 */
#include "model/gradingrange.h"

#include "model/ladderon.h"
#include "model/model.h"
#include "platform/strings.h"

namespace {

// An index outside the list gives an empty text, so a message can be built even for a base of -1.
QString ValueAt(const CICLadderon& set, int param, int index)
{
    const QStringList& list = param == 0 ? set.GetSizes() : param == 1 ? set.GetHeights() : set.GetFullnesses();
    return index >= 0 && index < list.size() ? list[index] : QString();
}

QString NameOf(const CICLadderon& set, int param)
{
    return param == 0 ? set.GetParam1Name() : param == 1 ? set.GetParam2Name() : set.GetParam3Name();
}

} // namespace

void KeepBaseInRange(int base, int& minimum, int& maximum)
{
    // Base 5 with minimum 7 and maximum 3 makes both ends 5. With base -1 the minimum stays as it
    // is.
    if (maximum < base)
        maximum = base;
    if (base >= 0 && minimum > base)
        minimum = base;
}

QString CheckBaseAndRange(CICLadderon& set, const QString& setName, const int indexes[9], int flags)
{
    using I = CICModelLadderon::Index;
    const int base[3] = {indexes[I::baseSize], indexes[I::baseHeight], indexes[I::baseFullness]};
    const int low[3] = {indexes[I::minSize], indexes[I::minHeight], indexes[I::minFullness]};
    const int high[3] = {indexes[I::maxSize], indexes[I::maxHeight], indexes[I::maxFullness]};
    QString message;
    for (int p = 0; p < 3; ++p)
        if (base[p] < low[p])
            message = kv::FormatStr(IDS_BASE_BELOW_MIN, NameOf(set, p), ValueAt(set, p, base[p]),
                                    ValueAt(set, p, low[p]));
    // Runs after the lower tests and overwrites their message: a size below its minimum and a
    // height above its maximum report the height.
    for (int p = 0; p < 3; ++p)
        if (base[p] > high[p])
            message = kv::FormatStr(IDS_BASE_ABOVE_MAX, NameOf(set, p), ValueAt(set, p, base[p]),
                                    ValueAt(set, p, high[p]));
    if (!message.isEmpty())
        return message;
    bool inside = true;
    for (int p = 0; p < 3; ++p) {
        const int count = p == 0 ? set.GetSizeCount() : p == 1 ? set.GetHeightCount() : set.GetFullnessCount();
        inside = inside && base[p] >= 0 && base[p] < count;
    }
    // The short circuit keeps an index outside its value list away from CalcValuesForTrio.
    if (!inside || !set.CalcValuesForTrio(base[0], base[1], base[2], flags))
        return kv::FormatStr(IDS_BASE_NOT_IN_TABLES, setName, set.GetParam1Name(), ValueAt(set, 0, base[0]),
                             set.GetParam2Name(), ValueAt(set, 1, base[1]), set.GetParam3Name(),
                             ValueAt(set, 2, base[2]));
    return QString();
}
