/*
 * Carries a set's frame and its presence codes between CICLadderon and the copies that dialogs
 * edit. LoadFrom turns the set into texts; Apply splits and checks them, and only then rewrites
 * the set. The lists from ChangeList link the two halves of Apply: they reveal removed base
 * values, shift the tables' indexes and accompany the new counts. CLadderonPresenceCodes is a
 * separate copy with its own dimensions, taken by Load and written back by Store.
 */
#include "ladderon/setproperties.h"

#include "ladderon/ladderondoc.h"

#include "geometry/exception.h"
#include "geometry/units.h"
#include "model/ladderon.h"
#include "platform/messages.h"
#include "platform/strings.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace {

using P = CLadderonSetProperties;

QStringList CurrentValues(const CICLadderon& set, int p)
{
    return p == 0 ? set.GetSizes() : p == 1 ? set.GetHeights() : set.GetFullnesses();
}

// Lower, base and upper index of parameter p of every table, moved with
// the change list and kept inside the new list.
void Reindex(CICLadderon& set, int p, const std::vector<int>& changes, bool inserted, int n)
{
    for (int t = 0; t < set.GetTableCount(); ++t) {
        CICGradTableInfo& table = *set.GetTable(t);
        int index[3] = {table.GetMin(p), table.GetBase(p), table.GetMax(p)};
        for (int& i : index) {
            // Walked from the highest index down, because the changes are old indexes and a
            // shifted i must not be compared with a later one. With insertions at 1 and 2, index 1
            // passes 2 untouched and then becomes 2; walking upwards would make it 3.
            for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
                if (inserted && i >= *c)
                    ++i;
                else if (!inserted && i > *c)
                    --i;
            }
            // An index whose own value was removed does not move, so it can end past the list:
            // with the last of four values gone, a maximum of 3 becomes 2. The inner max keeps the
            // upper bound from falling below 0, which std::clamp requires.
            i = std::clamp(i, 0, std::max(n - 1, 0));
        }
        // SetRange takes the base last, unlike the order of the index array.
        table.SetRange(p, index[0], index[2], index[1]);
    }
}

} // namespace

void CLadderonSetProperties::LoadFrom(const CICLadderon& set)
{
    // The first table speaks for all of them, as Apply writes one description to every table.
    description = set.GetTableCount() > 0 ? set.GetTable(0)->GetDescription() : QString();
    names[0] = set.GetParam1Name();
    names[1] = set.GetParam2Name();
    names[2] = set.GetParam3Name();
    bases[0] = set.GetParam1Base();
    bases[1] = set.GetParam2Base();
    bases[2] = set.GetParam3Base();
    for (int p = 0; p < 3; ++p) {
        values[p].clear();
        for (const QString& value : CurrentValues(set, p))
            values[p] += value + QStringLiteral("\r\n");
    }
    units = set.GetUnits();
}

QStringList CLadderonSetProperties::SplitValues(const QString& text)
{
    static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    for (const QString& line : text.split(kLineEnd)) {
        // Dropping empty lines also absorbs the line break LoadFrom puts after the last value. A
        // line of blanks stays a value. Since the cut comes before Apply's duplicate check, lines
        // that differ only after the limit count as equal.
        if (!line.isEmpty())
            lines.append(line.left(kMaxValueLength));
    }
    return lines;
}

// Walks the old list while k counts the changes found so far, which gives the offset between the
// two lists. Values are matched by exact text and in order. With equal counts nothing is reported,
// so Apply treats an altered text as a renamed value and leaves the table indexes alone.
std::vector<int> CLadderonSetProperties::ChangeList(const QStringList& oldList, const QStringList& newList)
{
    const int o = int(oldList.size());
    const int n = int(newList.size());
    std::vector<int> changes;
    int k = 0;
    if (n > o) {
        for (int i = 0; i < o; ++i) {
            // Old 44, 46, 48 against new 44, 45, 46, 48, 50: 45 stands before old index 1, which
            // is recorded, and the loop below adds 3 for the appended 50.
            while (i + k < n && newList[i + k] != oldList[i]) {
                changes.push_back(i);
                ++k;
            }
        }
        for (int i = o; i <= n - k - 1; ++i)
            changes.push_back(i);
    } else if (n < o) {
        for (int i = 0; i < o; ++i) {
            // Old 44, 46, 48, 50 against new 46, 48: index 0 has no match and is recorded, 46 and
            // 48 then match one place earlier, and the loop below adds 3 for the lost tail.
            const int j = std::max(i - k, 0);
            if (j < n && newList[j] != oldList[i]) {
                changes.push_back(i);
                ++k;
            }
        }
        for (int i = k + n; i < o; ++i)
            changes.push_back(i);
    }
    return changes;
}

double CLadderonSetProperties::UnitFactor(int units)
{
    double factor = 1.0;
    GetUnitInfo(units, &factor, nullptr, nullptr);
    return factor;
}

bool CLadderonSetProperties::Apply(CLadderonDoc& doc) const
{
    CICLadderon& set = doc.GetSet();
    double ratio = 1.0;
    bool convert = false;
    if (units != set.GetUnits()) {
        if (kv::MessageBox(kv::LoadStr(IDS_ASK_UNITS), kv::MsgYesNo | kv::MsgIconQuestion) != kv::AnsYes)
            return false;
        // No here still changes the unit but leaves the numbers as they are.
        if (kv::MessageBox(kv::LoadStr(IDS_ASK_CONVERT), kv::MsgYesNo | kv::MsgIconQuestion) == kv::AnsYes) {
            convert = true;
            // Factors count 0.1 mm, so going from millimetres (10) to centimetres (100) gives 0.1,
            // and 250 becomes 25.
            ratio = UnitFactor(set.GetUnits()) / UnitFactor(units);
        }
    }

    QStringList lists[3];
    for (int p = 0; p < 3; ++p) {
        lists[p] = SplitValues(values[p]);
        const QStringList& list = lists[p];
        if (list.isEmpty())
            throw CICException(IDS_LIST_EMPTY, names[p], names[p]);
        // The message gets positions counted from 1, within the list after empty lines were
        // dropped.
        for (int l = 0; l + 1 < list.size(); ++l)
            for (int m = l + 1; m < list.size(); ++m)
                if (list[l] == list[m])
                    throw CICException(IDS_SAME_VALUES, names[p], l + 1, m + 1, list[l]);
        if (!list.contains(bases[p]))
            throw CICException(IDS_BASE_MISSING, bases[p], names[p]);
    }

    // All three change lists are taken, and their base checks made, while the set is still
    // untouched, so an exception here leaves nothing half rewritten.
    std::vector<int> changes[3];
    for (int p = 0; p < 3; ++p) {
        const QStringList old = CurrentValues(set, p);
        changes[p] = ChangeList(old, lists[p]);
        // Only a shrinking list reports removals; for a growing one the changes are insertion
        // points and say nothing about a lost base.
        if (lists[p].size() >= old.size())
            continue;
        for (int t = 0; t < set.GetTableCount(); ++t) {
            const CICGradTableInfo& table = *set.GetTable(t);
            const int base = table.GetBase(p);
            if (std::find(changes[p].begin(), changes[p].end(), base) != changes[p].end())
                throw CICException(IDS_BASE_REMOVED, names[p], old.value(base), t + 1, table.GetName(), names[p]);
        }
    }

    // The view's unsaved choices go into the current table before the
    // tables are re-indexed or converted.
    doc.CommitEdits();
    for (int p = 0; p < 3; ++p) {
        const int o = int(CurrentValues(set, p).size());
        const int n = int(lists[p].size());
        if (n != o)
            Reindex(set, p, changes[p], n > o, n);
    }

    set.SetUnits(units);
    set.SetSizeName(names[0]);
    set.SetHeightName(names[1]);
    set.SetFullnessName(names[2]);
    set.SetParam1Base(bases[0]);
    set.SetParam2Base(bases[1]);
    set.SetParam3Base(bases[2]);
    for (int p = 0; p < 3; ++p) {
        const int n = int(lists[p].size());
        // Has to be read before the count is set below, while the set still holds the old number
        // of values.
        const bool changed = n != int(CurrentValues(set, p).size());
        const std::vector<int>* list = changed ? &changes[p] : nullptr;
        if (p == 0)
            set.SetSizeCount(n, list);
        else if (p == 1)
            set.SetHeightCount(n, list);
        else
            set.SetFullnessCount(n, list);
        // Every text is written, even at an unchanged count, because values may have been renamed
        // in place.
        for (int i = 0; i < n; ++i) {
            if (p == 0)
                set.SetParam1Value(i, lists[p][i]);
            else if (p == 1)
                set.SetParam2Value(i, lists[p][i]);
            else
                set.SetParam3Value(i, lists[p][i]);
        }
    }

    if (convert) {
        // Conversion runs through the working rows: each table is selected into them, multiplied
        // and stored back. That moves the current table, so its index is kept and selected again
        // at the end.
        const int remembered = set.GetCurrentTableIndex();
        CICSizeSign& signs = set.GetSizeSigns();
        for (int t = 0; t < set.GetTableCount(); ++t) {
            set.SelectTable(t);
            for (int r = 0; r < signs.GetNumRecords(); ++r) {
                if (!signs.IsDesignated(r))
                    continue;
                signs.SetNumbers(r, signs.GetDouble(r, CICSizeSign::fldValue) * ratio,
                                 signs.GetDouble(r, CICSizeSign::fldDelta1) * ratio,
                                 signs.GetDouble(r, CICSizeSign::fldDelta2) * ratio,
                                 signs.GetDouble(r, CICSizeSign::fldDelta3) * ratio);
            }
            set.StoreCurrentTable();
        }
        if (remembered >= 0)
            set.SelectTable(remembered);
    }
    for (int t = 0; t < set.GetTableCount(); ++t)
        set.GetTable(t)->SetDescription(description);
    doc.SetModifiedFlag(true);
    return true;
}

// ---------------------------------------------------------------- presence codes

size_t CLadderonPresenceCodes::At(int size, int height, int fullness) const
{
    // Checked per axis, because a size that is too large could otherwise land on a valid slot of
    // the next height.
    if (size < 0 || size >= m_nSizes || height < 0 || height >= m_nHeights || fullness < 0 || fullness >= m_nFullnesses)
        throw CInvalidArgException();
    // Size runs fastest, then height, then fullness. With 4 sizes and 3 heights, cell (1, 2, 1) is
    // 1 + (2 + 1 * 3) * 4 = 21.
    return size_t(size) + (size_t(height) + size_t(fullness) * size_t(m_nHeights)) * size_t(m_nSizes);
}

void CLadderonPresenceCodes::Load(const CICLadderon& set)
{
    m_nSizes = set.GetSizeCount();
    m_nHeights = set.GetHeightCount();
    m_nFullnesses = set.GetFullnessCount();
    // Clears codes of an earlier Load as well; the catch below relies on these zeros.
    m_arCodes.assign(size_t(m_nSizes) * size_t(m_nHeights) * size_t(m_nFullnesses), 0);
    for (int k = 0; k < m_nFullnesses; ++k)
        for (int i = 0; i < m_nSizes; ++i)
            for (int j = 0; j < m_nHeights; ++j) {
                try {
                    m_arCodes[At(i, j, k)] = set.GetPresenceCell(i, j, k);
                } catch (const CInvalidArgException&) {
                    // a cell the set lacks reads 0
                }
            }
}

void CLadderonPresenceCodes::Store(CICLadderon& set) const
{
    // Any code other than 0 clears this, negative ones included, so a grid filled with -1 does not
    // count as all allowed.
    bool allZero = true;
    for (int k = 0; k < m_nFullnesses; ++k)
        for (int i = 0; i < m_nSizes; ++i)
            for (int j = 0; j < m_nHeights; ++j) {
                const int code = m_arCodes[At(i, j, k)];
                set.SetPresenceCell(i, j, k, code);
                allZero = allZero && code == 0;
            }
    // As a reopened file would read.
    set.SetAllCombinations(allZero ? 1 : 0);
}

int CLadderonPresenceCodes::Code(int size, int height, int fullness) const
{
    return m_arCodes[At(size, height, fullness)];
}

void CLadderonPresenceCodes::SetCode(int size, int height, int fullness, int code)
{
    m_arCodes[At(size, height, fullness)] = code;
}

// Overwrites every code of the fullness, zeros included. With 4 sizes, size 2 at height 1 gets 1 *
// 4 + 2 + 1 = 7.
void CLadderonPresenceCodes::AutoX(int fullness)
{
    for (int j = 0; j < m_nHeights; ++j)
        for (int i = 0; i < m_nSizes; ++i)
            SetCode(i, j, fullness, j * m_nSizes + i + 1);
}

// The counterpart of AutoX with heights running fastest: with 3 heights, size 2 at height 1 gets 2
// * 3 + 1 + 1 = 8.
void CLadderonPresenceCodes::AutoY(int fullness)
{
    for (int i = 0; i < m_nSizes; ++i)
        for (int j = 0; j < m_nHeights; ++j)
            SetCode(i, j, fullness, i * m_nHeights + j + 1);
}

int CLadderonPresenceCodes::ParseCode(const QString& text)
{
    // Clamping before the cast makes a number outside the int range end at the nearest limit
    // instead of wrapping.
    return int(std::clamp<long long>(kv::ParseLong(text), INT_MIN, INT_MAX));
}
