#pragma once
// Pattern piece bodies: the piece made from a closed chain of draft points
// and lines, and the piece measurements the calculator reads.

#include "operators/bodyprotocol.h"

#include <functional>

class CICDetalDraft;
class CICDraftObject;

namespace kv::ops {

enum : unsigned {
    IDS_LAST_LINE_MISSES_FIRST = 5208,
    IDS_POINTS_TOO_CLOSE = 5211,
    IDS_POINT_OFF_LINE = 5031,
    IDS_LINE_MISSES_POINT = 5044,
    IDS_NOT_ON_BORDER = 5205,
    IDS_SEAM_SET = 5024,
    IDS_CUT_WITHOUT_DIRECTION = 5079,
};

// Whether the document makes the first point of a new piece's outline its
// base point; the program installs the source (no base point without one).
void SetFirstPointBaseSource(std::function<bool(CICInterpretator&)> source);

// Edits the stored piece of operand k through its draft record and posts;
// an exception cancels the edit and passes on.
void EditPiece(CICInterpretator& in, int k, const std::function<void(CICDetalDraft&)>& change);
// A length in document units as internal units; a calculator error becomes
// a parse error on operand `on`.
double ScaledLength(CICInterpretator& in, const QString& text, int on);

// The corner finish a seam walk's point operand asks for in its qualifier.
struct SeamCorner {
    int kind = 1;
    double value1 = 0.0;
    double value2 = 0.0;
    CICDetalDraft* piece = nullptr;
    CICDraftObject* object1 = nullptr;
    CICDraftObject* object2 = nullptr;
};
SeamCorner ReadSeamCorner(CICInterpretator& in, int k);

void InstallPieceAttributeBodies();
void InstallSeamBodies();
void InstallRemovalBodies();
void InstallGrainAngleBodies();

// Installs the piece bodies and the calculator's piece measurements.
void InstallPieceBodies();

} // namespace kv::ops
