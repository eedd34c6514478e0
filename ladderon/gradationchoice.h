#pragma once
// The combinations of the grading preview: every size, height and fullness
// between the chosen lower and upper positions (fullness innermost) that
// falls into a grading table of the set.

#include <memory>
#include <vector>

class CICLadderon;
class CICTrio;

struct CLadderonGradationRange
{
    // List positions; -1 for a list without a selection.
    int sizeMin = 0, sizeMax = 0;
    int heightMin = 0, heightMax = 0;
    int fullnessMin = 0, fullnessMax = 0;
    // Bit 0: combinations that are not allowed too; bit 1: the nearest
    // table for one outside every table.
    int flags = 0;
};

// Each trio enabled and white. A range whose lower position lies above its
// upper one, or has no position, gives nothing.
std::vector<std::unique_ptr<CICTrio>> BuildGradationTrios(const CICLadderon& set, const CLadderonGradationRange& range);
