#pragma once
// A model piece whose border is a rectangle, as the readers and the model
// copy make them: the segments turned into the model contour's splines.

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "geometry/geomsegment.h"

#include <memory>

namespace kv::test {

// The border runs from (x0, y0), w wide and h high.
inline std::unique_ptr<CICDetalModel> RectBorderPiece(const char* name, double x0, double y0, double w, double h)
{
    auto piece = std::make_unique<CICDetalModel>();
    piece->SetName(QString::fromUtf8(name));
    CICDetalContourModel segments;
    const double xs[] = {x0, x0 + w, x0 + w, x0};
    const double ys[] = {y0, y0, y0 + h, y0 + h};
    for (int i = 0; i < 4; ++i)
        segments.AddLine(std::make_unique<CICGeomSegment>(xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4]));
    CICDetalKindBorder border;
    segments.SetKind(&border);
    auto contour = std::make_unique<CICDetalContourModel>();
    contour->CopyFromContour(segments);
    piece->AddObject(std::move(contour));
    return piece;
}

} // namespace kv::test
