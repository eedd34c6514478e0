#pragma once
// A line that owns a chain of lines. It answers the line interface with the
// base behaviour; its stored form is that of the line level alone (the
// member lines are not stored).

#include "geometry/geomline.h"

#include <memory>
#include <vector>

class CICGeomLineContour : public CICGeomLine
{
    KV_DECLARE_SERIAL(CICGeomLineContour)
public:
    CICGeomLineContour() = default;

    // Deleted with the contour.
    std::vector<std::unique_ptr<CICGeomLine>> m_lines;
};
