// Special points of a piece's outline and whole-piece reshaping: the fixed
// point kept in place by grading, the start points of a symmetric cut, the
// fold (bend) points, the unfolding of a piece cut on the fold, and the
// stretching of pieces or of the whole sheet.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kv::ops {

namespace {

// Changes pieces already stored: it marks outline points with small elements of a given kind,
// unfolds a piece, or scales pieces together with the objects they use. The builders share one
// path: find the piece, draw and check the operands, stop there when a preview list is given, and
// only then change the draft. Marking removes earlier elements of the same kind before adding new
// ones, so a repeated run does not pile them up. A builder returns 0 while operands are still
// missing.
enum : unsigned {
    IDS_NOT_OUTLINE_POINT = 5206,
    IDS_CANNOT_UNFOLD_ALONG = 16971,
    IDS_SAME_POINTS = 5070,
};

// The outline position of point operand k; 5206 when it is not an outline
// point. Marked in the preview.
int OutlinePosition(CICInterpretator& in, CICDetalDraft& piece, int k, CICPreviewList* preview)
{
    const CICDetalContourDraft* outline = BorderOf(piece);
    const int i = outline != nullptr ? outline->FindPointRecordIndex(Rec(in, k)) : -1;
    if (i < 0)
        in.RaiseInterpreterError(k, IDS_NOT_OUTLINE_POINT, Text(in, k), Text(in, 0));
    PointMark(in, PointOf(in, k), preview, Rec(in, k), 1.0);
    return i;
}

// The two outline positions on line operand k; 16971 when there are not
// two.
void OutlinePositionsOnLine(CICInterpretator& in, CICDetalDraft& piece, int k, int* first, int* second)
{
    const CICDetalContourDraft* outline = BorderOf(piece);
    const CICGeomLine* line = LineOf(in, k);
    // The null tests come first because the search needs both objects; a zero result is treated as
    // no usable pair. Once this returns, callers can count on the border being there.
    if (outline == nullptr || line == nullptr || outline->FindPointsOnLine(line, *first, *second) == 0)
        in.RaiseInterpreterError(k, IDS_CANNOT_UNFOLD_ALONG, Text(in, k), Text(in, 0));
}

// The kind is a temporary made in the caller's argument and lives only until the call has
// finished, so the element that is given its address is built, copied into the piece and dropped
// here.
void AddPointElement(CICInterpretator& in, CICDetalDraft& piece, BYTE* record, const CICDetalKindObject& kind)
{
    CICDetalPointDraft element;
    element.SetDataSet(in.GetDraft());
    element.SetRecord(record);
    element.SetKind(&kind);
    piece.GetDetal().AddCopy(&element);
}

int BuildFixedPoint(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    // Even with both operands a preview ends here with 0, unlike the other builders, which answer
    // 1 once their preview is complete.
    if (Count(in) < 2 || preview != nullptr)
        return 0;
    EditPiece(in, 0, [&](CICDetalDraft& piece) {
        piece.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint));
        AddPointElement(in, piece, Rec(in, 1), CICDetalKindFixedPoint());
    });
    return 1;
}

int BuildSymmetricCut(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    const int first = OutlinePosition(in, *piece, 1, preview);
    if (Count(in) > 2 && OutlinePosition(in, *piece, 2, preview) == first)
        in.RaiseInterpreterError(2, IDS_SAME_POINTS, Text(in, 1), Text(in, 2));
    if (preview != nullptr)
        return 1;
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        // Old fold points go as well as old start points, so a piece marked for a symmetric cut
        // keeps no earlier fold. BuildBendPoint does not mirror this: it leaves start points
        // alone.
        stored.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint));
        stored.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint));
        for (int k = 1; k < Count(in) && k <= 2; ++k)
            AddPointElement(in, stored, Rec(in, k), CICDetalKindStartCutPoint());
    });
    return 1;
}

int BuildBendPoint(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    std::vector<BYTE*> records;
    int first = -1, second = -1;
    if (IsPointOperand(in, 1)) {
        first = OutlinePosition(in, *piece, 1, preview);
        records.push_back(Rec(in, 1));
    } else {
        // A line stands for two points, and both positions found on it become fold points. A
        // missing border has already raised the error here, so BorderOf can be followed directly
        // below.
        OutlinePositionsOnLine(in, *piece, 1, &first, &second);
        records.push_back(BorderOf(*piece)->GetPointRecord(first));
        records.push_back(BorderOf(*piece)->GetPointRecord(second));
    }
    if (Count(in) > 2) {
        // With a line in operand 1 both records are already collected, so operand 2 is checked and
        // marked here but adds no third element.
        if (OutlinePosition(in, *piece, 2, preview) == first)
            in.RaiseInterpreterError(2, IDS_SAME_POINTS, Text(in, 1), Text(in, 2));
        if (IsPointOperand(in, 1))
            records.push_back(Rec(in, 2));
    }
    if (preview != nullptr)
        return 1;
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        stored.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint));
        for (BYTE* record : records)
            AddPointElement(in, stored, record, CICDetalKindBendPoint());
    });
    return 1;
}

int BuildUnfoldDetal(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    const bool byPoint = IsPointOperand(in, 1);
    int e = -1, s = -1;
    if (byPoint)
        e = OutlinePosition(in, *piece, 1, preview);
    else
        OutlinePositionsOnLine(in, *piece, 1, &e, &s);
    if (Count(in) < 3)
        return 0;
    if (byPoint && Count(in) > 3)
        s = OutlinePosition(in, *piece, 3, preview);
    if (s == e)
        in.RaiseInterpreterError(3, IDS_SAME_POINTS, Text(in, 1), Count(in) > 3 ? Text(in, 3) : QString());
    if (preview != nullptr)
        return 1;
    const CICDetalContourDraft* outline = BorderOf(*piece);
    // Positions e and s belong to the outline before unfolding, so the records are read from it
    // now; after UnfoldDetal neither the positions nor the old piece pointer are used.
    BYTE* endRecord = outline->GetPointRecord(e);
    BYTE* startRecord = s >= 0 ? outline->GetPointRecord(s) : nullptr;
    in.GetDraft()->UnfoldDetal(piece, e, Text(in, 2), s);
    // The record holds the unfolded piece now; the operand is found again.
    in.GetOperand(0).m_pObject = in.GetDraft()->FindObject(Text(in, 0));
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        stored.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint));
        stored.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindStartCutPoint));
        AddPointElement(in, stored, endRecord, CICDetalKindStartCutPoint());
        // A line operand finds s even when only three operands are given, so the count is tested
        // too: the second start point comes only with a fourth operand.
        if (Count(in) > 3 && startRecord != nullptr)
            AddPointElement(in, stored, startRecord, CICDetalKindStartCutPoint());
    });
    return 1;
}

int BuildStretchDetals(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    // The operands are percentages of change: 5 gives a factor of 1.05, -10 gives 0.9 and 0 keeps
    // the size.
    const double kx = 1 + 0.01 * Num(in, 0);
    const double ky = 1 + 0.01 * Num(in, 1);
    CheckRepeatedOperands(in, 2, 1, IDS_REPEATED_OBJECT);
    CICDraft* draft = in.GetDraft();
    if (Count(in) == 2) {
        if (preview == nullptr)
            draft->ScaleSheet(draft->GetCurrentSheet(), kx, ky);
        return 1;
    }
    std::vector<CICDetalDraft*> pieces;
    // All pieces are resolved before the first object is scaled, so an operand that is no piece
    // stops the run with the draft still unchanged.
    for (int k = 2; k < Count(in); ++k) {
        pieces.push_back(RequirePiece(in, k));
        ShowOutline(in, k, preview);
    }
    if (preview != nullptr)
        return 1;
    // Each object once, however many pieces share it.
    CICDraftRecordArray records;
    // A point shared by two pieces and scaled twice at 5 percent would end up at 1.05 × 1.05 =
    // 1.1025 instead of 1.05. The linear search keeps the records in the order first met.
    for (CICDetalDraft* piece : pieces) {
        CICDraftRecordArray own;
        piece->CollectRecords(own);
        for (BYTE* record : own)
            if (std::find(records.begin(), records.end(), record) == records.end())
                records.push_back(record);
    }
    for (BYTE* record : records) {
        const int row = draft->GetRecordRowNum(record);
        if (row < 0)
            continue;
        draft->GotoRecord(row);
        draft->ScaleCurrentObject(kx, ky);
    }
    for (int k = 2; k < Count(in); ++k) {
        // The switch is off only around one edit and goes on again on both ways out; without the
        // catch, an exception from EditPiece would leave it off for whatever runs next.
        draft->SetDetalRefresh(0);
        try {
            EditPiece(in, k, [&](CICDetalDraft& stored) {
                // Its own label is stretched with the objects.
                stored.TransformInternalVectors([kx, ky](CICGeomPoint& p) { p.Scale(kx, ky, 0.0, 0.0); });
                stored.GetDetal().UpdateContourLineParams(0);
            });
        } catch (...) {
            draft->SetDetalRefresh(1);
            throw;
        }
        draft->SetDetalRefresh(1);
    }
    return 1;
}

} // namespace

void InstallPiecePointBodies()
{
    InstallOperatorBody(1072, {.build = BuildFixedPoint});
    InstallOperatorBody(1131, {.build = BuildSymmetricCut});
    InstallOperatorBody(1073, {.build = BuildBendPoint});
    InstallOperatorBody(1085, {.build = BuildUnfoldDetal});
    InstallOperatorBody(1077, {.build = BuildStretchDetals});
}

} // namespace kv::ops
