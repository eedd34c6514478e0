#pragma once
// Pattern piece bodies: the piece made from a closed chain of draft points
// and lines, and the piece measurements the calculator reads.

#include "operators/bodyprotocol.h"

#include "geometry/geompoint.h"

#include <cstdint>
#include <functional>

class CICDetalContourDraft;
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
    IDS_WALK_NOT_CLOSED = 5214,
    IDS_CUT_WITHOUT_DIRECTION = 5079,
    IDS_CORNER_COPY_WITHOUT_PIECE = 5057,
    IDS_CORNER_COPY_WITHOUT_POINT = 5058,
    IDS_OPENING_TOO_SHORT = 5040,
    IDS_ANGLE_AGAINST_NONZERO = 5050,
    IDS_OPENINGS_OF_BOTH_SIGNS = 5051,
};

// Whether the document makes the first point of a new piece's outline its
// base point (its "first point base" option), asked by "Деталь" for every
// piece it makes. The program installs the source when it opens a
// document's interpreter; without one no piece gets a base point. Passing
// an empty function removes the source.
void SetFirstPointBaseSource(std::function<bool(CICInterpretator&)> source);

// Stores a new piece under the name over the outline (a border bound to
// the draft): its line parameters with the loop check, its geometry check,
// and a fixed point element at fixedPoint when that is given.
void StorePiece(CICInterpretator& in, CICDetalContourDraft& outline, const QString& name, BYTE* fixedPoint);

// The leading decimal integer of a text (an optional sign and digits), 0
// when it starts with neither.
int LeadingInteger(const QString& text);

// The mark style a marking line's style text asks for: -1 to -4 give -2 to
// -5, a positive number itself, anything else the default 1.
int16_t MarkStyleNumber(const QString& text);
// The point at (u, v) of a piece's bounding box: (0, 0) its centre, ±1 its
// sides.
CICGeomPoint LabelPoint(const CICDetalDraft& piece, double u, double v);

// The piece of operand k; 5014-style "no such object" when it is none.
CICDetalDraft* RequirePiece(CICInterpretator& in, int k);
// The piece's outline: its first element of the border kind, or null.
CICDetalContourDraft* BorderOf(CICDetalDraft& piece);
// With a preview list, the line pieces of the outline of operand k's piece
// (the piece itself is not copied).
void ShowOutline(CICInterpretator& in, int k, CICPreviewList* preview);
// The distance between the geometries of operands a and b.
double OperandDistance(CICInterpretator& in, int a, int b);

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

// The openings at the two ends of a fold of the given length, from
// operands k1 and k2: "*angle" at one end gives tan(angle) × length there
// and 0 at the other (5050 unless that one is 0); plain amounts must not
// have opposite signs (5051). Errors go to operand k2.
struct OpeningPair {
    double first = 0.0;
    double second = 0.0;
};
OpeningPair SettleOpenings(CICInterpretator& in, int k1, int k2, double length);

void InstallPieceAttributeBodies();
void InstallOpeningBodies();
void InstallShapeBodies();
void InstallPieceCopyBodies();
void InstallInscriptionBodies();
void InstallPiecePointBodies();
void InstallContourBodies();
void InstallSeamBodies();
void InstallRemovalBodies();
void InstallGrainAngleBodies();

// Installs the piece bodies and the calculator's piece measurements.
void InstallPieceBodies();

} // namespace kv::ops
