#pragma once
// The blocks of a DXF file turned into the pattern pieces of a model: per
// block the outline from the boundary polyline with its notches, the grain
// line, the internal and sewing lines as marking lines and the drill holes
// as crosses, in the units of the model (file units times the coefficient).

#include "operators/opimports.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CICDetalModel;
class CICDxf;
class CICDxfBlock;

namespace kv {

struct DxfPieceOptions
{
    // Layer roles, in the order of the import operators' layer operands.
    enum { BORDER, GRAIN, INTERNAL, INSCRIPTION, FOLD, DRILL, NOTCH, SEAM, ROLE_COUNT };
    // AAMA: turn and curve points, sewing lines and internal cut-outs.
    enum : int { TURN_LAYER = 2, CURVE_LAYER = 3, SEW_LAYER = 14, CUTOUT_LAYER = 11 };

    double coefficient = 10.0;
    int layers[ROLE_COUNT] = {1, 7, 8, 5, 6, 13, 4, 84};
    // Splits a block's size into size, height and fullness (empty: the size
    // alone, height and fullness "0").
    QString separator;

    // The operator's texts from its eighth operand on: the import type
    // (AAMA) or the separator, then the layer numbers; a word that is no
    // number keeps the layer's default.
    void SetFromTexts(const QStringList& texts, bool aama);
};

// The piece of one block (null for an empty block, and for a block without
// an outline, which is reported). A vertex that lies far from the rest of
// the outline is left out and reported.
std::unique_ptr<CICDetalModel> MakeDxfPiece(const CICDxfBlock& block, const DxfPieceOptions& options,
                                            QStringList& report);

// One trio per size of a read and prepared reader, its pieces in block
// order; repeated piece names of one size get "_2", "_3", ...
void MakeDxfTrios(const CICDxf& dxf, const DxfPieceOptions& options, std::vector<kv::ops::ImportedTrio>& trios,
                  QStringList& report);

// Reads the file with its rule table, grades it and makes the trios; the
// report is shown in one message. A damaged file is refused with
// "dxf corrupted" (CICException) before anything is made.
void ReadDxfTrios(const QString& path, const DxfPieceOptions& options, std::vector<kv::ops::ImportedTrio>& trios);

} // namespace kv
