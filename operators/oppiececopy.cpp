// Pieces placed elsewhere: by a shift with an optional turn, or by two
// points of the piece landing on two new positions; as a copy under a new
// name or as a move of the piece itself. The draft's piece copy duplicates
// the piece's objects.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"

#include <cmath>

namespace kv::ops {

namespace {

// How the piece goes: shift, turn about a centre, copy or move.
struct Placement {
    CICDetalDraft* piece = nullptr;
    QString name;
    double dx = 0.0;
    double dy = 0.0;
    double angle = 0.0;
    CICGeomPoint centre;
    bool move = false;
    // Placed by two points: the arrow shows the turn too.
    bool byPoints = false;
};

void BoxCentre(const CICDetalDraft& piece, double* cx, double* cy)
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    piece.GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    *cx = (minX + maxX) / 2;
    *cy = (minY + maxY) / 2;
}

// The outline's first point, where a shifted piece turns.
CICGeomPoint FirstOutlinePoint(CICInterpretator& in, CICDetalDraft& piece, int on)
{
    const CICDetalContourDraft* outline = BorderOf(piece);
    const CICGeomPoint* p = outline != nullptr && outline->GetPointRecordCount() > 0 ? outline->GetPointGeom(0) : nullptr;
    if (p == nullptr)
        in.RaiseInterpreterError(on, IDS_NOT_ON_BORDER, Text(in, on), Text(in, on));
    return *p;
}

// The preview of a placement known so far: the old outline when it stays,
// the arrow from the box centre to where it goes, the moved outline.
void ShowPlacement(CICInterpretator& in, const Placement& p, bool showOld, bool shifted, CICPreviewList* preview)
{
    if (preview == nullptr)
        return;
    CICDetalContourDraft* outline = BorderOf(*p.piece);
    if (outline == nullptr)
        return;
    if (showOld)
        outline->CopyLinePieces(preview, 0, outline->GetLineCount());
    if (!shifted)
        return;
    double cx = 0, cy = 0;
    BoxCentre(*p.piece, &cx, &cy);
    CICGeomPoint to(cx + p.dx, cy + p.dy);
    if (p.byPoints)
        to.Rotate(p.angle, p.centre.x, p.centre.y);
    in.AddAuxDistanceArrow(cx, cy, to.x, to.y, preview, nullptr);
    CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
    if (sheet != nullptr && in.GetDraft()->GetSheetObject(p.piece->GetRecord()) != sheet)
        in.AddAuxDistanceArrow(cx, cy, to.x, to.y, preview, p.piece->GetRecord());
    outline->CopyLinePieces(preview, 0, outline->GetLineCount(), &p.dx, &p.dy, &p.angle, &p.centre);
}

// The piece of operand pieceOp under the name of operand nameOp: a copy,
// or a move when the name is the piece's own (named) or when the optional
// name is absent (not named).
Placement StartPlacement(CICInterpretator& in, int pieceOp, int nameOp, bool named)
{
    Placement p;
    p.piece = RequirePiece(in, pieceOp);
    if (named) {
        p.name = Text(in, nameOp);
        p.move = p.name == p.piece->GetName();
    } else {
        p.move = Count(in) <= nameOp;
        p.name = p.move ? p.piece->GetName() : Text(in, nameOp);
    }
    return p;
}

// A run with at least `minimum` operands places the piece.
int Place(CICInterpretator& in, const Placement& p, int templOp, int minimum, CICPreviewList* preview)
{
    if (preview != nullptr || Count(in) < minimum)
        return 1;
    in.GetDraft()->CopyDetal(p.piece, p.name, Text(in, templOp), p.dx, p.dy, p.angle, &p.centre,
                             p.move ? p.piece->GetRecord() : nullptr);
    return 1;
}

// "Копия детали": new name, piece, template, dx, dy, angle.
int BuildDetalCopy(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    Placement p = StartPlacement(in, 1, 0, true);
    const bool shifted = Count(in) >= 4;
    if (shifted) {
        p.centre = FirstOutlinePoint(in, *p.piece, 1);
        p.dx = Num(in, 3);
        p.dy = Count(in) > 4 ? Num(in, 4) : 0.0;
        const auto absolute = [&](int k) { return k < Count(in) && Text(in, k).indexOf(QLatin1Char(':')) > 0; };
        if (absolute(3) && absolute(4)) {
            double cx = 0, cy = 0;
            BoxCentre(*p.piece, &cx, &cy);
            p.dx -= cx;
            p.dy -= cy;
        }
        if (Count(in) > 5)
            p.angle = Num(in, 5) * kDegree;
    }
    ShowPlacement(in, p, Count(in) < 4 || !p.move, shifted, preview);
    return Place(in, p, 2, 5, preview);
}

// "Скопировать деталь": piece, template, dx, dy, new name.
int BuildDetalShift(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    Placement p = StartPlacement(in, 0, 4, false);
    const bool shifted = Count(in) >= 3;
    if (shifted) {
        p.centre = FirstOutlinePoint(in, *p.piece, 0);
        p.dx = Num(in, 2);
        p.dy = Count(in) > 3 ? Num(in, 3) : 0.0;
    }
    ShowPlacement(in, p, Count(in) < 3 || Count(in) == 5, shifted, preview);
    return Place(in, p, 1, 4, preview);
}

// A1 lands on B1; with A2 and B2 the piece turns about B1 until A1→A2 runs
// along B1→B2. a1 is the index of A1; A2, B1, B2 follow it.
void ShiftByPoints(CICInterpretator& in, int a1, Placement& p, CICPreviewList* preview)
{
    const int n = Count(in);
    p.byPoints = true;
    const bool has[4] = {a1 < n && in.GetOperand(a1).m_pObject != nullptr,
                         a1 + 1 < n && in.GetOperand(a1 + 1).m_pObject != nullptr,
                         a1 + 2 < n && in.GetOperand(a1 + 2).m_pObject != nullptr,
                         a1 + 3 < n && in.GetOperand(a1 + 3).m_pObject != nullptr};
    for (int i = 0; i < 4; ++i)
        if (has[i])
            PointMark(in, PointOf(in, a1 + i), preview, Rec(in, a1 + i), i % 2 == 0 ? 1.0 : 0.5);
    if (!has[0] || !has[2])
        return;
    const CICGeomPoint A1 = PointOf(in, a1), B1 = PointOf(in, a1 + 2);
    p.dx = B1.x - A1.x;
    p.dy = B1.y - A1.y;
    p.centre = B1;
    if (has[1] && has[3]) {
        const CICGeomPoint A2 = PointOf(in, a1 + 1), B2 = PointOf(in, a1 + 3);
        p.angle = CICGeomSegment(B2.x, B2.y, B1.x, B1.y).GetAngle() - CICGeomSegment(A2.x, A2.y, A1.x, A1.y).GetAngle();
    }
}

// "Приложить деталь": piece, template, A1, A2, B1, B2, new name.
int BuildDetalAttach(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    Placement p = StartPlacement(in, 0, 6, false);
    ShiftByPoints(in, 2, p, preview);
    ShowPlacement(in, p, Count(in) < 3 || Count(in) == 7, Count(in) >= 5, preview);
    return Place(in, p, 1, 6, preview);
}

// "КопияДТ": new name, piece, template, A1, A2, B1, B2.
int BuildDetalCopyByPoints(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    Placement p = StartPlacement(in, 1, 0, true);
    ShiftByPoints(in, 3, p, preview);
    ShowPlacement(in, p, Count(in) < 7 || !p.move, Count(in) >= 6, preview);
    return Place(in, p, 2, 7, preview);
}

} // namespace

void InstallPieceCopyBodies()
{
    InstallOperatorBody(1051, {.build = BuildDetalCopy});
    InstallOperatorBody(1174, {.build = BuildDetalShift});
    InstallOperatorBody(1175, {.build = BuildDetalAttach});
    InstallOperatorBody(1052, {.build = BuildDetalCopyByPoints});
}

} // namespace kv::ops
