#pragma once
// Stand-ins the operator tests hand the interpreter: rectangular pieces as
// an import reader builds them, and a size-sign set with the base trio 48 170 1.

#include "draft/detalcontourmodel.h"
#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "geometry/geomsegment.h"
#include "interpreter/interpreter.h"

#include <memory>

namespace kv::test {

// A piece with a rectangular border from (x0, y0), w wide and h high; with
// grain, a grain line up its left side.
inline std::unique_ptr<CICDetalModel> RectImportPiece(const char* name, double x0, double y0, double w, double h,
                                                      bool grain)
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
    if (grain) {
        auto line = std::make_unique<CICDetalVectorModel>();
        line->SetStart(x0, y0);
        line->SetEnd(x0, y0 + h);
        CICDetalKindBaseLine grainKind;
        line->SetKind(&grainKind);
        piece->AddObject(std::move(line));
    }
    return piece;
}

// Base trio 48 170 1, every trio covered, no index ranges; with or without
// grading tables.
class BaseTrioSizeSigns : public CICInterpreterSizeSigns
{
public:
    bool HasGradingTables() const override { return m_tables; }
    void GetBaseTrio(QString* size, QString* height, QString* fullness) const override
    {
        *size = QStringLiteral("48");
        *height = QStringLiteral("170");
        *fullness = QStringLiteral("1");
    }
    void GetIndexRanges(int*, int*, int*, int*, int*, int*) const override {}
    QString GetParamValue(int, int) const override { return QString(); }
    int GetBaseSizeIndex() const override { return 0; }
    int GetBaseFullnessIndex() const override { return 0; }
    bool HasTableForTrio(int, int, int) const override { return true; }
    QStringList GetTrioHeights() const override { return {}; }
    void SetTrioList(const std::vector<Trio>&) override {}
    bool PrepareForModelTrios() override { return false; }
    bool InsertSizeSignsForTrio(int, int, int) override { return false; }
    bool LoadModelTrios(const QString&, const QString&, int, std::vector<Trio>*) override { return false; }

    bool m_tables = true;
};

} // namespace kv::test
