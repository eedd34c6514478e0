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
        // The strip's width runs along y: it must take every piece's height
        // and the 1 its box adds on either side, or a piece is placed nowhere
        // and lies over another.
        const double across = dxf ? std::max(std::max(w, h) + 2.0 * distance, h + 2.0) : h + 100.0;
        widest = std::max(widest, across);
    }
    return {std::max(std::sqrt(2.0 * area), widest), distance * 0.5};
}

} // namespace kv::ops
