/*
 * Keeps the choices behind the model dialogs apart from their display: an ordered list of
 * alternative sets, a size-by-height grid of drafts, clicks in a formula table and the filling of
 * a correspondence table. The list loads a set again whenever its names are given or changed. The
 * grid functions share one test, an enabled trio of the wanted fullness with value 0 as size and
 * value 1 as height, all compared as text. The axes are gathered separately, so a size and a
 * height may both appear while no trio has the pair, and the lookup then gives -1.
 */
#include "model/modeldialogrules.h"

#include "model/ladderon.h"
#include "model/model.h"
#include "platform/exceptions.h"
#include "settings/paramaccordance.h"
#include "tabulon/field.h"

#include <cmath>

QString CICAltSetList::GetEntryText(int index) const
{
    const CICModelLadderonAdd& set = *m_list.at(size_t(index));
    return set.m_strName + QStringLiteral("    ") + set.m_strAccordanceName;
}

// A CException from the first call skips the correspondence too; exceptions of other types pass on
// to the caller.
void CICAltSetList::Load(CICModelLadderonAdd& set)
{
    // The loading reports its own failures; the set stays in the list.
    try {
        set.LoadFromFile(1);
        set.LoadCorrespondence();
    } catch (const CException&) {
    }
}

int CICAltSetList::Add(const QString& name, const QString& accordance)
{
    auto set = std::make_unique<CICModelLadderonAdd>();
    set->m_strName = name;
    set->m_strAccordanceName = accordance;
    // Taken before the move, which leaves the local pointer null; the set itself stays where it
    // is, now owned by the list.
    CICModelLadderonAdd* added = set.get();
    m_list.push_back(std::move(set));
    Load(*added);
    return int(m_list.size()) - 1;
}

// Reloads the same object in place, and the new names remain even when loading fails. An index out
// of range changes nothing.
void CICAltSetList::Change(int index, const QString& name, const QString& accordance)
{
    if (index < 0 || index >= GetCount())
        return;
    CICModelLadderonAdd& set = *m_list[size_t(index)];
    set.m_strName = name;
    set.m_strAccordanceName = accordance;
    Load(set);
}

bool CICAltSetList::Remove(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    m_list.erase(m_list.begin() + index);
    return true;
}

bool CICAltSetList::MoveUp(int index)
{
    if (index < 1 || index >= GetCount())
        return false;
    // Only the owning pointers trade places, so nothing is reloaded.
    std::swap(m_list[size_t(index)], m_list[size_t(index - 1)]);
    return true;
}

bool CICAltSetList::MoveDown(int index)
{
    // The last set has nothing below it: with three sets, index 2 gives 3 >= 3 and is refused.
    if (index < 0 || index + 1 >= GetCount())
        return false;
    std::swap(m_list[size_t(index)], m_list[size_t(index + 1)]);
    return true;
}

// The first match wins. The result is a position in the whole list, disabled trios counted, and
// the pointers must not be null.
int FindDraftArrayTrio(const std::vector<const CICTrio*>& trios, const QString& fullness, const QString& size,
                       const QString& height)
{
    for (size_t i = 0; i < trios.size(); ++i) {
        const CICTrio* trio = trios[i];
        if (trio->m_bEnabled && trio->m_TrioDef.GetValue(2) == fullness && trio->m_TrioDef.GetValue(0) == size
            && trio->m_TrioDef.GetValue(1) == height)
            return int(i);
    }
    return -1;
}

int FindDraftArrayTrio(const CICModel& model, const QString& size, const QString& height)
{
    // Disabled trios go in as well, so that the position found is also the model's trio index.
    std::vector<const CICTrio*> trios;
    for (int i = 0; i < model.GetTrioCount(); ++i)
        trios.push_back(model.GetTrio(i));
    return FindDraftArrayTrio(trios, model.GetBaseTrio().GetValue(2), size, height);
}

void DraftArrayValues(const CICLadderon& set, const std::vector<const CICTrio*>& trios, const QString& fullness,
                      QStringList* sizes, QStringList* heights)
{
    sizes->clear();
    heights->clear();
    auto occurs = [&](int value, const QString& text) {
        for (const CICTrio* trio : trios)
            if (trio->m_bEnabled && trio->m_TrioDef.GetValue(2) == fullness && trio->m_TrioDef.GetValue(value) == text)
                return true;
        return false;
    };
    // Walking the set rather than the trios gives the axes the set's order; a trio's value that
    // the set lacks gets no row or column.
    for (int i = 0; i < set.GetSizeCount(); ++i)
        if (occurs(0, set.GetParam1Value(i)))
            sizes->append(set.GetParam1Value(i));
    for (int i = 0; i < set.GetHeightCount(); ++i)
        if (occurs(1, set.GetParam2Value(i)))
            heights->append(set.GetParam2Value(i));
}

// The aspect is height over width. An area 200 wide and 100 high with aspect 1 leaves (200 - 100)
// / 2 = 50 at each side; 100 by 300 with aspect 2 leaves (300 - 200) / 2 = 50 above and below.
void DraftArrayMargins(int width, int height, double aspect, int* marginX, int* marginY)
{
    *marginX = 0;
    *marginY = 0;
    // Also keeps the division below from meeting zero; both margins stay 0.
    if (aspect <= 0)
        return;
    if (height < width * aspect)
        *marginX = int(std::lround((width - height / aspect) * 0.5));
    else
        *marginY = int(std::lround((height - width * aspect) * 0.5));
}

eFormulaClick FormulaViewClick(int column, bool numberShown, bool folderRow, bool hasTable, bool hasRows)
{
    if (!hasRows)
        return eFormulaClick::None;
    if (column == 0 && folderRow)
        return eFormulaClick::Folder;
    if (column == 5)
        return eFormulaClick::Recalculate;
    // The table column moves one to the right when the number is shown.
    if (column == (numberShown ? 4 : 3) && hasTable)
        return eFormulaClick::EditTable;
    return eFormulaClick::None;
}

namespace {

// Both columns get the same text, so each value starts out corresponding to itself.
void FillPairs(CICDataSet& table, const QStringList& values)
{
    table.RecreateData(0);
    for (const QString& value : values) {
        table.Append();
        table.GetField(CICDataSetAccordance::colName1)->SetAsString(value);
        table.GetField(CICDataSetAccordance::colName2)->SetAsString(value);
        table.Post();
    }
}

} // namespace

// Sizes, heights and fullnesses are refilled in either case; keepOthers affects only the
// designations.
void FillAccordanceFromSet(CICParamAccordance& accordance, const CICLadderon& set, bool keepOthers)
{
    FillPairs(*accordance.GetSizes(), set.GetSizes());
    FillPairs(*accordance.GetHeights(), set.GetHeights());
    FillPairs(*accordance.GetFullnesses(), set.GetFullnesses());
    QStringList defs;
    const CICSizeSign& signs = set.GetSizeSigns();
    for (int r = 0; r < signs.GetNumRecords(); ++r)
        defs << signs.GetDef(r);
    CICDataSetAccordance& others = *accordance.GetOthers();
    if (!keepOthers) {
        FillPairs(others, defs);
        return;
    }
    // Designations beyond the table's rows are dropped.
    for (int r = 0; r < others.GetNumRecords() && r < defs.size(); ++r) {
        // Rows pair with designations by position and keep their first column. With five rows and
        // three designations, rows 0 to 2 are updated and the last two stay as they were.
        others.GotoRecord(r);
        others.Edit();
        others.GetField(CICDataSetAccordance::colName2)->SetAsString(defs[r]);
        others.Post();
    }
}
