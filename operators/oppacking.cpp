// The strip of the import operators' layout.

#include "operators/oppacking.h"

#include <algorithm>
#include <cmath>

namespace kv::ops {

PackingStrip ImportPackingStrip(const std::vector<std::pair<double, double>>& sizes, double distance, bool dxf)
{
    double area = 0.0;
    double widest = -1.0;
    for (const auto& [w, h] : sizes) {
        area += w * h;
        widest = std::max(widest, dxf ? std::max(w, h) + 2.0 * distance : w + 100.0);
    }
    return {std::max(std::sqrt(2.0 * area), widest), distance * 0.5};
}

} // namespace kv::ops
