/*
 * Answers questions about a model's sizes, heights and fullnesses, and edits its list of trios,
 * through the one set that Set() picks. Reads and changes go to that same set, so a changed option
 * or trio list shows in later answers. PrepareForModelTrios empties the trio list, so a list given
 * to SetTrioList has to come after it. LoadModelTrios reads another model file into a temporary
 * model through the installed loader and reports which of the set's combinations that file holds.
 */
#include "model/modelsizesigns.h"

#include "model/formulas.h"
#include "model/model.h"
#include "settings/paramaccordance.h"

#include <algorithm>

namespace {

// One loader shared by all objects of the class. As a local static it is made on first use, so it
// can be installed during static initialisation. It is empty until then, and LoadModelTrios
// returns false.
CICModelSizeSigns::ModelLoader& Loader()
{
    static CICModelSizeSigns::ModelLoader loader;
    return loader;
}

} // namespace

void CICModelSizeSigns::SetModelLoader(ModelLoader loader)
{
    Loader() = std::move(loader);
}

// Const methods also get a changeable set from here. The callers use the result without a null
// test, so the formula table or the model has to supply one.
CICModelLadderon* CICModelSizeSigns::Set() const
{
    // The formula table answers the set of the model's current choice.
    auto* set = const_cast<CICModelLadderon*>(m_formulas.GetLadderon());
    return set ? set : m_model.GetCurrentLadderon();
}

bool CICModelSizeSigns::HasGradingTables() const
{
    return Set()->GetLadderon().GetTableCount() > 0;
}

void CICModelSizeSigns::GetBaseTrio(QString* size, QString* height, QString* fullness) const
{
    CICModelTrioDef def;
    Set()->GetBaseTrioValues(def);
    *size = def.GetValue(CICModelTrioDef::valSize);
    *height = def.GetValue(CICModelTrioDef::valHeight);
    *fullness = def.GetValue(CICModelTrioDef::valFullness);
}

void CICModelSizeSigns::GetIndexRanges(int* minSize, int* maxSize, int* minHeight, int* maxHeight, int* minFullness,
                                       int* maxFullness) const
{
    const CICModelLadderon* set = Set();
    *minSize = set->GetIndex(CICModelLadderon::minSize);
    *maxSize = set->GetIndex(CICModelLadderon::maxSize);
    *minHeight = set->GetIndex(CICModelLadderon::minHeight);
    *maxHeight = set->GetIndex(CICModelLadderon::maxHeight);
    *minFullness = set->GetIndex(CICModelLadderon::minFullness);
    *maxFullness = set->GetIndex(CICModelLadderon::maxFullness);
}

QString CICModelSizeSigns::GetParamValue(int param, int index) const
{
    const CICLadderon& set = Set()->GetLadderon();
    const int counts[] = {set.GetSizeCount(), set.GetHeightCount(), set.GetFullnessCount()};
    // Param counts from 1, index from 0. The range of param is tested first because it selects the
    // entry of counts. With three heights, param 2 accepts index 0 to 2, and index 3 gives an
    // empty string.
    if (param < 1 || param > 3 || index < 0 || index >= counts[param - 1])
        return QString();
    return param == 1 ? set.GetParam1Value(index) : param == 2 ? set.GetParam2Value(index) : set.GetParam3Value(index);
}

QString CICModelSizeSigns::GetParamName(int param) const
{
    const CICLadderon& set = Set()->GetLadderon();
    return param == 1 ? set.GetParam1Name() : param == 2 ? set.GetParam2Name() : param == 3 ? set.GetParam3Name() : QString();
}

int CICModelSizeSigns::GetBaseSizeIndex() const
{
    return Set()->GetIndex(CICModelLadderon::baseSize);
}

int CICModelSizeSigns::GetBaseFullnessIndex() const
{
    return Set()->GetIndex(CICModelLadderon::baseFullness);
}

// Looks a table up under the set's own permissions. The two flags are independent; after
// PrepareForModelTrios both are passed. The null argument is there because just the presence of a
// table matters.
bool CICModelSizeSigns::HasTableForTrio(int sizeIndex, int heightIndex, int fullnessIndex) const
{
    const CICModelLadderon* set = Set();
    int flags = 0;
    if (set->GetAllowInvalidCombinations())
        flags |= CICLadderon::findNoPresenceCheck;
    if (set->GetAllowBeyondFigureBounds())
        flags |= CICLadderon::findNearest;
    return set->GetLadderon().FindTableForTrio(sizeIndex, heightIndex, fullnessIndex, nullptr, flags) != 0;
}

// One height per trio in list order, with repeated heights kept.
QStringList CICModelSizeSigns::GetTrioHeights() const
{
    QStringList heights;
    for (const auto& trio : Set()->GetTrios())
        heights.append(trio->m_TrioDef.GetValue(CICModelTrioDef::valHeight));
    return heights;
}

// Replaces the whole list, so an empty vector leaves the set without trios. The new trios are
// owned by the set and start enabled.
void CICModelSizeSigns::SetTrioList(const std::vector<Trio>& trios)
{
    auto& list = Set()->GetTrios();
    list.clear();
    for (const Trio& t : trios) {
        auto trio = std::make_unique<CICTrio>();
        trio->SetTrioDef(CICModelTrioDef(t.size, t.height, t.fullness));
        trio->m_bEnabled = 1;
        trio->m_nColor = t.colour;
        list.push_back(std::move(trio));
    }
}

bool CICModelSizeSigns::PrepareForModelTrios()
{
    CICModelLadderon* set = Set();
    // Loading comes first, so that the options and the empty trio list below hold whatever the
    // load left in the set.
    set->LoadFromFile(0);
    m_model.SetAllowInvalidCombinations(1);
    m_model.SetAllowBeyondFigureBounds(1);
    m_model.SetGradeByGivenSizes(1);
    // The options are set on the set as well as on the model, since HasTableForTrio reads them
    // from the set.
    set->SetAllowInvalidCombinations(1);
    set->SetAllowBeyondFigureBounds(1);
    set->SetGradeByGivenSizes(1);
    set->GetTrios().clear();
    return true;
}

bool CICModelSizeSigns::InsertSizeSignsForTrio(int sizeIndex, int heightIndex, int fullnessIndex)
{
    return m_formulas.InsertSizeSignsForTrio(sizeIndex, heightIndex, fullnessIndex) != 0;
}

double CICModelSizeSigns::GetSizeSignValue(const QString& designation) const
{
    return m_formulas.GetSizeSignValue(designation);
}

bool CICModelSizeSigns::LoadModelTrios(const QString& modelFile, const QString& accordance, int value,
                                       std::vector<Trio>* trios)
{
    trios->clear();
    CICModel read;
    // The file is read into a temporary model that starts with a copy of the set, so m_model does
    // not take over its trios.
    read.GetMainLadderon().Assign(*Set());
    CICParamAccordance table;
    // An empty name or a dash means no correspondence table; the loader then gets an empty one.
    if (!accordance.isEmpty() && accordance != QStringLiteral("-")) {
        table.SetName(accordance);
        table.Load();
    }
    const ModelLoader& loader = Loader();
    // With no loader or a failed load the result is false and the list stays empty, as it was
    // cleared at the start.
    if (!loader || !loader(modelFile, 10.0, value, table, read))
        return false;
    // Every combination of the set whose trio (translated when a table is
    // named) the file holds.
    const CICLadderon& set = Set()->GetLadderon();
    const bool translate = !accordance.isEmpty() && accordance != QStringLiteral("-");
    for (int s = 0; s < set.GetSizeCount(); ++s)
        for (int h = 0; h < set.GetHeightCount(); ++h)
            for (int f = 0; f < set.GetFullnessCount(); ++f) {
                // The untranslated trio is what gets listed; translation serves the lookup alone.
                // If the table turns size 48 into 50, the entry for 48 is added when the file
                // holds 50, and it still says 48. A set of 3 sizes, 4 heights and 2 fullnesses
                // takes 24 lookups.
                const Trio trio{set.GetParam1Value(s), set.GetParam2Value(h), set.GetParam3Value(f), 0};
                CICModelTrioDef def(trio.size, trio.height, trio.fullness);
                if (translate)
                    table.TranslateTrio(def);
                if (read.FindTrio(def))
                    trios->push_back(trio);
            }
    return true;
}
