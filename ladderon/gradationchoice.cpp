/*
 * Walks the chosen block of size, height and fullness positions and builds a trio from the three
 * list values wherever the set finds a table.
 */
#include "ladderon/gradationchoice.h"

#include "model/ladderon.h"
#include "model/model.h"

std::vector<std::unique_ptr<CICTrio>> BuildGradationTrios(const CICLadderon& set, const CLadderonGradationRange& range)
{
    std::vector<std::unique_ptr<CICTrio>> trios;
    // Checking the lower ends against 0 and the upper ends against the counts is enough to keep
    // the loop indexes valid. An upper end of -1 passes, but its loop then never runs.
    if (range.sizeMin < 0 || range.heightMin < 0 || range.fullnessMin < 0 || range.sizeMax >= set.GetSizeCount()
        || range.heightMax >= set.GetHeightCount() || range.fullnessMax >= set.GetFullnessCount())
        return trios;
    for (int s = range.sizeMin; s <= range.sizeMax; ++s)
        for (int h = range.heightMin; h <= range.heightMax; ++h)
            for (int f = range.fullnessMin; f <= range.fullnessMax; ++f) {
                if (!set.FindTableForTrio(s, h, f, nullptr, range.flags))
                    continue;
                auto trio = std::make_unique<CICTrio>();
                trio->m_bEnabled = 1;
                trio->m_nColor = 0xFFFFFF;
                trio->SetTrioDef(CICModelTrioDef(set.GetParam1Value(s), set.GetParam2Value(h), set.GetParam3Value(f)));
                trios.push_back(std::move(trio));
            }
    return trios;
}
