#pragma once
// Stand-ins the operator tests hand the interpreter: rectangular pieces as
// an import reader builds them, and a size-sign set with the base trio 48 170 1.

#include "draft/detalkind.h"
#include "draft/detalmodel.h"
#include "draft/detalpoint.h"
#include "draft/tests/rectpiece.h"
#include "interpreter/interpreter.h"

#include <memory>

namespace kv::test {

// A piece with a rectangular border from (x0, y0), w wide and h high, and a
// grain line up its left side.
inline std::unique_ptr<CICDetalModel> RectImportPiece(const char* name, double x0, double y0, double w, double h)
{
    auto piece = RectBorderPiece(name, x0, y0, w, h);
    auto grain = std::make_unique<CICDetalVectorModel>();
    grain->SetStart(x0, y0);
    grain->SetEnd(x0, y0 + h);
    CICDetalKindBaseLine grainKind;
    grain->SetKind(&grainKind);
    piece->AddObject(std::move(grain));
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
    double GetSizeSignValue(const QString&) const override { return 0.0; }
    bool LoadModelTrios(const QString&, const QString&, int, std::vector<Trio>*) override { return false; }

    bool m_tables = true;
};

} // namespace kv::test
