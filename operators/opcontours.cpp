// Contour editing: a stretch of a piece's contour replaced by a new chain,
// one more point put into a contour, and a parallel to a stretch of a
// piece's outline drawn by the seam builder.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "draft/seam.h"
#include "geometry/geomobject.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace kv::ops {

namespace {

// Message numbers for the errors raised here; the other IDS_ names used below are declared
// elsewhere.
enum : unsigned {
    IDS_END_ON_OTHER_CONTOUR = 5213,
    IDS_POINT_ALREADY_IN_CONTOUR = 5217,
    IDS_LAST_POINT_OF_CONTOUR = 5218,
    IDS_POINTS_ON_TWO_CONTOURS = 5222,
};

// The contour of the piece that holds point operand k, and the point's
// position there; 5212 when none does.
CICDetalContourDraft* ContourOf(CICInterpretator& in, CICDetalDraft& piece, int k, int* position)
{
    CICDetalContourDraft* contour = piece.FindContourWithRecord(in.GetOperand(k).m_pObject, position);
    // Raising the error does not return, so callers may use the result without a null test.
    if (contour == nullptr)
        in.RaiseInterpreterError(k, IDS_SEAM_NOT_ON_CONTOUR, Text(in, k), piece.GetName());
    return contour;
}

// A contour without a kind is not an outline; the null test has to come before the kind is asked
// for its class.
bool IsOutline(const CICDetalContourDraft& contour)
{
    return contour.GetKind() != nullptr && contour.GetKind()->IsKindOf(KV_RUNTIME_CLASS(CICDetalKindBorder));
}

// After the piece, points stand at odd operands and lines at even ones, as in P1 L2 P3 L4 P5. The
// chain is checked first, in preview and real runs alike, and the stored piece is edited only when
// there is no preview.
int BuildChangeContour(CICInterpretator& in, CICPreviewList* preview)
{
    CICDetalDraft* piece = RequirePiece(in, 0);
    if (Count(in) < 2) {
        CopyToPreview(in, 0, preview);
        return 0;
    }
    int start = -1;
    const CICDetalContourDraft* contour = ContourOf(in, *piece, 1, &start);
    PointMark(in, PointOf(in, 1), preview, Rec(in, 1), 1.0);
    if (preview != nullptr && !IsOutline(*contour))
        contour->CopyLinePieces(preview, 0, contour->GetLineCount());
    const double near = Near(in);
    for (int i = 2; i < Count(in); i += 2) {
        // Each line must touch the point before it, the point after it must lie on it, and
        // neighbouring points must be apart by at least the same tolerance.
        if (OperandDistance(in, i, i - 1) > near)
            in.RaiseInterpreterError(i, IDS_LINE_MISSES_POINT, Text(in, i), Text(in, i - 1));
        // A row that ends on a line still lacks its end point, so the line is shown whole and the
        // operator reports that it is not complete.
        const bool last = i == Count(in) - 1;
        if (!last && OperandDistance(in, i - 1, i + 1) < near)
            in.RaiseInterpreterError(i, IDS_POINTS_TOO_CLOSE, Text(in, i - 1), Text(in, i + 1));
        if (preview != nullptr && !last) {
            // Points on the contour get a full-size mark, and a final point off it a half-size
            // one. Points inside the chain that are off the contour are not marked.
            const bool onContour = contour->FindPointRecordIndex(Rec(in, i + 1)) >= 0;
            if (onContour || i + 1 == Count(in) - 1)
                PointMark(in, PointOf(in, i + 1), preview, Rec(in, i + 1), onContour ? 1.0 : 0.5);
        }
        if (last) {
            CopyToPreview(in, i, preview);
            return 0;
        }
        if (OperandDistance(in, i, i + 1) > near)
            in.RaiseInterpreterError(i, IDS_POINT_OFF_LINE, Text(in, i + 1), Text(in, i));
        if (preview != nullptr) {
            in.GetOperand(i).m_pObject->AddLineCopyWithEnds(in.GetOperand(i - 1).m_pObject,
                                                            in.GetOperand(i + 1).m_pObject, preview);
            CopyToPreview(in, i + 1, preview);
        }
        // Only the final point has to belong to the contour; those between may lie anywhere as
        // long as the lines meet them.
        if (i + 1 != Count(in) - 1)
            continue;
        // The end point: on the same contour, another one, or none.
        if (contour->FindPointRecordIndex(Rec(in, i + 1)) >= 0)
            continue;
        int other = -1;
        const bool elsewhere = piece->FindContourWithRecord(in.GetOperand(i + 1).m_pObject, &other) != nullptr;
        // The casts give both branches one type, as the two ids may come from different
        // enumerations.
        const unsigned id = elsewhere ? unsigned(IDS_END_ON_OTHER_CONTOUR) : unsigned(IDS_SEAM_NOT_ON_CONTOUR);
        const QString second = elsewhere ? Text(in, 1) : piece->GetName();
        // In a preview the error is only recorded, so the chain drawn so far stays visible; a real
        // run stops here.
        if (preview != nullptr)
            in.SetOperatorError(id, Text(in, i + 1), second);
        else
            in.RaiseInterpreterError(i + 1, id, Text(in, i + 1), second);
    }
    if (preview != nullptr)
        return 1;
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        int s = -1;
        // The checks above used the piece as read, while changes belong to the stored one, so the
        // contour is looked up again in it.
        CICDetalContourDraft* c = stored.FindContourWithRecord(in.GetOperand(1).m_pObject, &s);
        if (c == nullptr)
            in.RaiseInterpreterError(1, IDS_SEAM_NOT_ON_CONTOUR, Text(in, 1), stored.GetName());
        const auto* fixed = dynamic_cast<const CICDetalPointDraft*>(
            stored.GetDetal().FindObjectOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint), 0));
        // Remembered before the removal, because the fixed point may lie on the stretch that is
        // about to go.
        BYTE* fixedRecord = fixed != nullptr ? fixed->GetRecord() : nullptr;
        BYTE* endRecord = Rec(in, Count(in) - 1);
        // The removal below runs forwards from the start point. An outline is turned round so that
        // it begins there; any other contour is reversed when the end point comes first.
        if (IsOutline(*c)) {
            c->RotateStart(s, 0);
        } else if (c->FindPointRecordIndex(endRecord) < s) {
            c->Reverse(0);
        }
        // Turning or reversing changes the positions, so the start and end are both searched for
        // again.
        s = c->FindPointRecordIndex(Rec(in, 1));
        const int e = c->FindPointRecordIndex(endRecord);
        bool fixedRemoved = false;
        for (int n = std::abs(e - s); n > 0; --n) {
            if (c->GetPointRecord(s) == fixedRecord)
                fixedRemoved = true;
            c->RemovePointRecord(s);
            c->RemoveLineRecord(s);
        }
        int at = s;
        // The start point goes back in with the new lines and inner points. The end point was
        // never removed and is not inserted: for P1 L2 P3 L4 P5 at 2, P1 and L2 go to 2, P3 and L4
        // to 3, and P5 ends at 4.
        for (int i = 1; i < Count(in) - 1; i += 2, ++at) {
            c->InsertPointRecord(Rec(in, i), at);
            c->InsertLineRecord(Rec(in, i + 1), at);
        }
        c->CheckGeometry(1);
        c->UpdateLineParams(1);
        // The removed stretch includes the start point itself. The fixed point is then set on the
        // start point, which is back in the contour.
        if (fixedRemoved) {
            stored.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint));
            CICDetalPointDraft point;
            point.SetDataSet(in.GetDraft());
            point.SetRecord(Rec(in, 1));
            point.SetKind(std::make_unique<CICDetalKindFixedPoint>().get());
            stored.GetDetal().AddCopy(&point);
        }
    });
    return 1;
}

// Operands: 0 piece, 1 the contour point before the gap, 2 the point to put in. The new point must
// lie on the line that leaves operand 1.
int BuildInsertContourPoint(CICInterpretator& in, CICPreviewList* preview)
{
    CICDetalDraft* piece = RequirePiece(in, 0);
    if (Count(in) < 2) {
        ShowOutline(in, 0, preview);
        return 0;
    }
    int p = -1;
    const CICDetalContourDraft* contour = ContourOf(in, *piece, 1, &p);
    // Line p leaves point p, so a point whose index reaches the line count has none after it: with
    // four points and three lines, point 3 is refused.
    if (p >= contour->GetLineCount())
        in.RaiseInterpreterError(1, IDS_LAST_POINT_OF_CONTOUR, Text(in, 1));
    if (Count(in) < 3) {
        PointMark(in, PointOf(in, 1), preview, Rec(in, 1), 1.0);
        if (preview != nullptr)
            contour->CopyLinePieces(preview, 0, contour->GetLineCount());
        return 0;
    }
    if (contour->FindPointRecordIndex(Rec(in, 2)) >= 0)
        in.RaiseInterpreterError(1, IDS_POINT_ALREADY_IN_CONTOUR, Text(in, 2), piece->GetName(), Text(in, 1));
    const CICGeomLine* line = contour->GetLine(p);
    const CICGeomPoint q = PointOf(in, 2);
    // The value is signed by side, hence the absolute value before it is compared with the
    // tolerance.
    if (line == nullptr || std::fabs(line->SideOfPoint(&q)) > Near(in))
        in.RaiseInterpreterError(2, IDS_POINT_OFF_LINE, Text(in, 2),
                                 in.GetDraft()->GetObjectOf(contour->GetLineRecord(p))->GetName());
    // The line record is repeated behind the new point, so one line serves two stretches: A, B
    // with line L becomes A, Q, B with L, L. The parameters must be updated afterwards so that
    // each entry covers its own part.
    const auto insert = [&](CICDetalContourDraft& c, int at) {
        BYTE* lineRecord = c.GetLineRecord(at);
        c.InsertPointRecord(Rec(in, 2), at + 1);
        c.InsertLineRecord(lineRecord, at + 1);
        c.UpdateLineParams(1);
    };
    // The preview changes a copy, leaving the contour of the piece as it was.
    if (preview != nullptr) {
        CICDetalContourDraft copy;
        copy.CopyFrom(contour);
        insert(copy, p);
        copy.CopyLinePieces(preview, 0, copy.GetLineCount());
        PointMark(in, q, preview, Rec(in, 2), 1.0);
        return 1;
    }
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        int at = -1;
        CICDetalContourDraft* c = stored.FindContourWithRecord(in.GetOperand(1).m_pObject, &at);
        if (c == nullptr)
            in.RaiseInterpreterError(1, IDS_SEAM_NOT_ON_CONTOUR, Text(in, 1), stored.GetName());
        insert(*c, at);
    });
    return 1;
}

// The element of the piece whose point list holds point operand k, with the
// point's position; 5205 when none does.
int ElementWith(CICInterpretator& in, CICDetalDraft& piece, int k, int* position)
{
    // Elements that are not contours are skipped, and the first contour holding the point wins,
    // even if a later one holds it too.
    for (int e = 0; e < piece.GetDetal().GetObjectCount(); ++e) {
        const auto* c = dynamic_cast<const CICDetalContourDraft*>(piece.GetDetal().GetObjectAt(e));
        const int i = c != nullptr ? c->FindPointRecordIndex(Rec(in, k)) : -1;
        if (i >= 0) {
            *position = i;
            return e;
        }
    }
    in.RaiseInterpreterError(k, IDS_NOT_ON_BORDER, Text(in, k), Text(in, 0));
}

// Operands: 0 piece, 1 name template for the seam builder, 2 distance, 3 start point, 4 end point.
// With four operands the start point is marked and its contour shown, but nothing is built.
int BuildDetalParallel(CICInterpretator& in, CICPreviewList* preview)
{
    CICDetalDraft* piece = RequirePiece(in, 0);
    if (Count(in) <= 3)
        ShowOutline(in, 0, preview);
    if (Count(in) < 4)
        return 0;
    const double a = Num(in, 2);
    // Operand 2 may hold two distances with a colon between them, one for each end; without a
    // colon the same value serves both.
    const double b = Text(in, 2).contains(QLatin1Char(':')) ? Op(in, 2).m_dNumber2 : a;
    CopyToPreview(in, 3, preview);
    int from = -1, to = -1;
    const int element = ElementWith(in, *piece, 3, &from);
    const auto* c = dynamic_cast<const CICDetalContourDraft*>(piece->GetDetal().GetObjectAt(element));
    PointMark(in, PointOf(in, 3), preview, Rec(in, 3), 1.0);
    if (Count(in) < 5) {
        if (preview != nullptr)
            c->CopyLinePieces(preview, 0, c->GetLineCount());
        return 0;
    }
    CopyToPreview(in, 4, preview);
    if (ElementWith(in, *piece, 4, &to) != element)
        in.RaiseInterpreterError(4, IDS_POINTS_ON_TWO_CONTOURS, Text(in, 3), Text(in, 4), Text(in, 0));
    PointMark(in, PointOf(in, 4), preview, Rec(in, 4), 1.0);
    // The stretch runs forward from the start, round the end of the
    // contour when needed; a point back to itself is the whole contour.
    const int points = c->GetPointRecordCount();
    const int lines = c->GetLineCount();
    int count = to - from;
    if (count <= 0)
        count += lines;
    CICDetalContourDraft stretch;
    stretch.SetDraft(in.GetDraft());
    stretch.SetKind(std::make_unique<CICDetalKindMark>().get());
    for (int k = 0; k <= count; ++k) {
        // Points and lines wrap by their own counts, which need not be equal. The stretch gets one
        // point more than it has lines.
        stretch.AddPointRecord(c->GetPointRecord((from + k) % points));
        if (k < count)
            stretch.AddLineRecord(c->GetLineRecord((from + k) % lines));
    }
    stretch.UpdateLineParams(0);
    if (preview != nullptr)
        stretch.CopyLinePieces(preview, 0, stretch.GetLineCount());
    CICSeam seam;
    seam.SetDraft(in.GetDraft());
    seam.SetNameTemplate(Text(in, 1));
    // The number passed is that of the points, count + 1, so the index count used for the
    // distances below is the last one.
    seam.SetLineCount(stretch.GetPointRecordCount());
    seam.SetContour(&stretch);
    // The preview target has to be set before Build, which runs in both cases.
    if (preview != nullptr)
        seam.SetPreview(preview, piece->GetRecord());
    seam.SetLineAllowance(0, 0, 0, 0, 0, 1, 1);
    // Index 0 gets zero distances, while the last index carries the two distances a and b.
    seam.SetLineAllowance(count, a, b, 0, 0, 1, 0);
    seam.Build();
    return 1;
}

} // namespace

// Ties each builder to its operator number. These operators supply just a build function, which
// serves both preview and real run.
void InstallContourBodies()
{
    InstallOperatorBody(1080, {.build = BuildChangeContour});
    InstallOperatorBody(1078, {.build = BuildInsertContourPoint});
    InstallOperatorBody(1108, {.build = BuildDetalParallel});
}

} // namespace kv::ops
