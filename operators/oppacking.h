#pragma once
// The strip that the import operators lay imported pieces out in: its
// width from the pieces' sizes and the gap between pieces.

#include <utility>
#include <vector>

namespace kv::ops {

struct PackingStrip
{
    double width = 0.0;
    double gap = 0.0;
};

// sizes: width and height of each piece after its turn. The strip's width
// runs along y, as the packer's limit does. It is as wide as the square
// root of twice the pieces' area, but no narrower than the tallest piece
// plus 100 (model import) or the longest side of a piece plus twice the
// distance, and never narrower than a piece's box (DXF import); the gap is
// half the distance. So every piece finds a place.
PackingStrip ImportPackingStrip(const std::vector<std::pair<double, double>>& sizes, double distance, bool dxf);

} // namespace kv::ops
