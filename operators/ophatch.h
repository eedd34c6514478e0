#pragma once
// Stitch lines in their drawn form: dashes separated by gaps, and thin
// closed outlines of a given thickness. Lines and points travel in step:
// points 2i and 2i + 1 are the start and end of line i.

#include "geometry/geomline.h"
#include "geometry/geompoint.h"

#include <memory>
#include <vector>

namespace kv::ops {

using LineArray = std::vector<std::unique_ptr<CICGeomLine>>;
using PointArray = std::vector<CICGeomPoint>;

// Cuts every line into dashes. count 0 chooses the count from the dash and
// gap lengths; `minimum` is the shortest acceptable dash or gap, a dash or
// gap of 0 is not asked for. parameters (two per line, may be null) give
// the direction of each line; firstIndex (may be null) receives for each
// line the index of its first dash. A line whose dash would be shorter
// than the minimum gets none.
void MakeHatchLines(const LineArray& lines, const std::vector<double>& lengths, const PointArray& points,
                    const std::vector<double>* parameters, int count, double minimum, double dash, double gap,
                    std::vector<int>* firstIndex, LineArray* outLines, PointArray* outPoints);

// Replaces every line by the four lines of a closed outline of the given
// thickness (one side, end cap, other side backwards, start cap) and its
// two points by the outline's eight.
void MakeThickLines(LineArray* lines, PointArray* points, double thickness);

} // namespace kv::ops
