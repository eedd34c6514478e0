// Marks inside pieces and texts on them: marking lines, punctures,
// inscriptions along lines, the annotation line, matching lines, coupon
// points, a label on a group of pieces, and a free text sign on the draft.
// The piece elements refer to draft records, so they follow the draft.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"
#include "operators/oprecordedit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "draft/draftobject.h"
#include "geometry/geomobject.h"
#include "tabulon/field.h"

#include <cmath>
#include <memory>

namespace kv::ops {

namespace {

// Both numbers are thrown as plain CICException with no operand named. The first also serves as
// the repeat message when two groups of one row give the same matching number.
enum : unsigned {
    IDS_MATCHING_NUMBER_USED = 5063,
    IDS_COUPON_POINT_USED = 5077,
};

// 5211 on operand `on` when the end point is nearer the start than the near
// distance (the end named first).
void CheckApart(CICInterpretator& in, int start, int end, int on)
{
    // The comparison is strict, so points exactly the near distance apart pass. The error goes to
    // `on`, which need not be a point: BuildMatchings puts it on the number that opens the group.
    if (OperandDistance(in, start, end) < Near(in))
        in.RaiseInterpreterError(on, IDS_POINTS_TOO_CLOSE, Text(in, end), Text(in, start));
}

// Joins two draft records by a vector of the given kind. The vector is a local handed over by
// address, so it must be complete before AddCopy. Callers run this inside EditPiece and pass the
// piece that the edit hands them.
void AddVector(CICInterpretator& in, CICDetalDraft& piece, BYTE* start, BYTE* end, const CICDetalKindObject& kind)
{
    CICDetalVectorDraft vector;
    vector.SetDraft(in.GetDraft());
    vector.SetRecords(start, end);
    vector.SetKind(&kind);
    piece.GetDetal().AddCopy(&vector);
}

} // namespace

// Leading integers -1 to -4 move down by one, so -1 gives -2 and -4 gives -5. Positive numbers
// stay as they are, and whatever is left, such as 0 or -5, becomes style 1.
int16_t MarkStyleNumber(const QString& text)
{
    const int n = LeadingInteger(text);
    if (n >= -4 && n <= -1)
        return int16_t(n - 1);
    return n > 0 ? int16_t(n) : int16_t(1);
}

namespace {

// Operands are the piece, the style, a first point, then pairs of a line and the point where it
// ends. As with the other bodies here, a row still too short returns 0 after showing what it has,
// and a preview run leaves the piece unchanged.
int BuildMarkLine(CICInterpretator& in, CICPreviewList* preview)
{
    RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    CICDetalKindMark kind;
    kind.SetStyle(MarkStyleNumber(Text(in, 1)));
    if (Count(in) < 3)
        return 0;
    CopyToPreview(in, 2, preview);
    if (Count(in) < 4)
        return 0;
    CICDetalContourDraft line;
    line.SetDraft(in.GetDraft());
    line.SetKind(&kind);
    line.AddPointRecord(Rec(in, 2));
    const double near = Near(in);
    for (int i = 3; i < Count(in); i += 2) {
        // Each line has to pass through the point before it and, below, through the point after
        // it. Neighbouring lines therefore share a point within the near distance and the chain
        // has no gaps.
        if (OperandDistance(in, i, i - 1) > near)
            in.RaiseInterpreterError(i, IDS_LINE_MISSES_POINT, Text(in, i), Text(in, i - 1));
        // The last operand is a line whose end point is not given, so the whole line is shown
        // instead of a stretch of it.
        if (i == Count(in) - 1) {
            CopyToPreview(in, i, preview);
            break;
        }
        if (OperandDistance(in, i, i + 1) > near)
            in.RaiseInterpreterError(i + 1, IDS_POINT_OFF_LINE, Text(in, i + 1), Text(in, i));
        if (preview != nullptr) {
            // Only the stretch between the two neighbouring points is shown. The records are not
            // collected, because a preview returns before the piece is edited.
            in.GetOperand(i).m_pObject->AddLineCopyWithEnds(in.GetOperand(i - 1).m_pObject,
                                                            in.GetOperand(i + 1).m_pObject, preview);
            CopyToPreview(in, i + 1, preview);
            continue;
        }
        line.AddLineRecord(Rec(in, i));
        line.AddPointRecord(Rec(in, i + 1));
    }
    if (preview != nullptr)
        return 1;
    EditPiece(in, 0, [&](CICDetalDraft& piece) {
        // Both calls work on the local line, so they have to come before AddCopy hands it to the
        // piece.
        line.UpdateLineParams(1);
        line.ApplyMarkStyle();
        piece.GetDetal().AddCopy(&line);
    });
    return 1;
}

// Shared body of the two cross operators, which differ only in the kind passed in. Operands from 1
// on are points, each giving one cross, and a point named twice is refused before anything is
// shown or stored.
int BuildCrossesOfKind(CICInterpretator& in, CICPreviewList* preview, const CICDetalKindObject& kind)
{
    RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    if (preview != nullptr) {
        for (int k = 1; k < Count(in); ++k)
            PointMark(in, PointOf(in, k), preview, Rec(in, k), 1.0);
        return 1;
    }
    EditPiece(in, 0, [&](CICDetalDraft& piece) {
        // One object serves for all the crosses: draft and kind are set once, and only the record
        // changes before each copy.
        CICDetalPointDraft cross;
        cross.SetDataSet(in.GetDraft());
        cross.SetKind(&kind);
        for (int k = 1; k < Count(in); ++k) {
            cross.SetRecord(Rec(in, k));
            piece.GetDetal().AddCopy(&cross);
        }
    });
    return 1;
}

int BuildCrosses(CICInterpretator& in, CICPreviewList* preview)
{
    // The temporary kind lives until the call returns, which is long enough for the edit made
    // inside it.
    return BuildCrossesOfKind(in, preview, CICDetalKindCross());
}

int BuildMarkCrosses(CICInterpretator& in, CICPreviewList* preview)
{
    return BuildCrossesOfKind(in, preview, CICDetalKindMarkCross());
}

// A segment between two point operands on the piece's record.
void ShowLink(CICInterpretator& in, int a, int b, CICDetalDraft& piece, CICPreviewList* preview)
{
    if (preview == nullptr)
        return;
    // Only the link and its end point are shown here; callers show the start point themselves.
    const CICGeomPoint p = PointOf(in, a), q = PointOf(in, b);
    const CICGeomSegment link(p.x, p.y, q.x, q.y);
    in.AddAuxGeometry(&link, preview, piece.GetRecord());
    CopyToPreview(in, b, preview);
}

// After the piece come groups of four operands: flag, start point, end point, text. The texts are
// expanded and the distances checked for all groups before the piece is edited.
int BuildInscriptions(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    // Integer division drops an unfinished group: 9 operands give (9 - 1) / 4 = 2 groups, and 7
    // operands give 1.
    const int groups = (Count(in) - 1) / 4;
    QStringList texts;
    for (int g = 0; g < groups; ++g) {
        QString text = Text(in, 4 + 4 * g);
        in.ExpandTextMacros(text);
        texts.append(text);
    }
    for (int g = 0; g < groups; ++g) {
        const int s = 2 + 4 * g, e = 3 + 4 * g;
        CopyToPreview(in, s, preview);
        CheckApart(in, s, e, e);
        ShowLink(in, s, e, *piece, preview);
    }
    // With no full group yet the row still counts as built, but the piece is not opened for
    // editing.
    if (preview != nullptr || groups == 0)
        return 1;
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        for (int g = 0; g < groups; ++g) {
            CICDetalKindInscription kind;
            // Just the exact text "0" clears the flag; any other text sets it.
            kind.m_bFlag = Text(in, 1 + 4 * g) == u"0" ? 0 : 1;
            kind.SetText(texts[g]);
            AddVector(in, stored, Rec(in, 2 + 4 * g), Rec(in, 3 + 4 * g), kind);
        }
    });
    return 1;
}

// Operands are the piece and the two ends of the line. The new line replaces the annotation lines
// the piece already has.
int BuildAnnotation(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3)
        return 0;
    CheckApart(in, 1, 2, 2);
    if (preview != nullptr) {
        CopyToPreview(in, 2, preview);
        return 1;
    }
    EditPiece(in, 0, [&](CICDetalDraft& piece) {
        // The removal has to come first, since after AddVector it would take the new line away as
        // well.
        piece.GetDetal().RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindAnnotation));
        AddVector(in, piece, Rec(in, 1), Rec(in, 2), CICDetalKindAnnotation());
    });
    return 1;
}

// 5063 when the piece already has a matching line of the number.
void CheckMatchingFree(const CICDetalDraft& piece, int number)
{
    const CICDetal& detal = piece.GetDetal();
    const CRuntimeClass* cls = KV_RUNTIME_CLASS(CICDetalKindMatching);
    for (int i = 0; i < detal.CountObjectsOfKind(cls); ++i) {
        const CICDetalObject* element = detal.FindObjectOfKind(cls, i);
        // An element that is missing or of another kind gives null here and is passed over.
        const auto* kind = element ? dynamic_cast<const CICDetalKindMatching*>(element->GetKind()) : nullptr;
        if (kind != nullptr && kind->m_nNumber == number)
            throw CICException(IDS_MATCHING_NUMBER_USED, QString::number(number));
    }
}

// After the piece come groups of three operands: number, start point, end point. One lambda
// handles a group in both runs, on the live piece for a preview and on the stored piece during the
// edit.
int BuildMatchings(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    CheckRepeatedOperands(in, 1, 3, IDS_MATCHING_NUMBER_USED);
    const auto group = [&](CICDetalDraft& target, int d) {
        const int number = NumInt(in, d);
        // In the edit this looks at the stored piece, which by then also holds the lines added by
        // the earlier groups of the row.
        CheckMatchingFree(target, number);
        if (d + 1 < Count(in))
            CopyToPreview(in, d + 1, preview);
        // A group without its end point shows the start at most and adds nothing.
        if (d + 2 >= Count(in))
            return;
        CheckApart(in, d + 1, d + 2, d);
        if (preview != nullptr) {
            ShowLink(in, d + 1, d + 2, target, preview);
            return;
        }
        CICDetalKindMatching kind;
        kind.m_nNumber = number;
        AddVector(in, target, Rec(in, d + 1), Rec(in, d + 2), kind);
    };
    if (preview != nullptr) {
        for (int d = 1; d < Count(in); d += 3)
            group(*piece, d);
        return 1;
    }
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        for (int d = 1; d < Count(in); d += 3)
            group(stored, d);
    });
    return 1;
}

// Operands are the coupon's text and number, then pairs of a piece and a point on it. Every piece
// gets the same kind, and a piece may be named only once.
int BuildCoupon(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    CheckRepeatedOperands(in, 2, 2, IDS_REPEATED_OBJECT);
    CICDetalKindCoupon kind;
    kind.SetText(Text(in, 0));
    kind.m_nNumber = NumInt(in, 1);
    for (int k = 2; k < Count(in); k += 2) {
        CICDetalDraft* piece = RequirePiece(in, k);
        // Text and number together identify a coupon, so a piece can hold the same number under
        // another text.
        if (piece->GetDetal().FindCoupon(kind.GetText(), kind.m_nNumber) != nullptr)
            throw CICException(IDS_COUPON_POINT_USED, piece->GetName(), kind.GetText(), kind.m_nNumber);
        ShowOutline(in, k, preview);
        if (k + 1 >= Count(in))
            break;
        if (preview != nullptr) {
            PointMark(in, PointOf(in, k + 1), preview, Rec(in, k + 1), 1.0);
            continue;
        }
        // Start and end are the same record: the coupon point is stored as a vector of no length,
        // so CheckApart is not used.
        EditPiece(in, k, [&](CICDetalDraft& stored) { AddVector(in, stored, Rec(in, k + 1), Rec(in, k + 1), kind); });
    }
    return 1;
}

} // namespace

// Maps u and v from -1..1 onto the piece's extent, with 0 in the middle. For x from 100 to 300, u
// = 0.5 gives (200 * 0.5 + 400) / 2 = 250. Values beyond 1 either way fall outside the extent.
CICGeomPoint LabelPoint(const CICDetalDraft& piece, double u, double v)
{
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    piece.GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    return CICGeomPoint(((maxX - minX) * u + (maxX + minX)) / 2, ((maxY - minY) * v + (maxY + minY)) / 2);
}

namespace {

// Operands are the text, the angle in degrees, then pairs of a piece and a position in its extent.
// Each piece is edited on its own with the same text and angle.
int BuildDetalLabel(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const double angle = Num(in, 1) * kDegree;
    if (Count(in) < 3)
        return 0;
    CheckRepeatedOperands(in, 2, 2, IDS_REPEATED_OBJECT);
    CICDetalKindInscription kind;
    kind.SetText(Text(in, 0));
    kind.m_bFlag = 0;
    for (int k = 2; k < Count(in); k += 2) {
        CICDetalDraft* piece = RequirePiece(in, k);
        CopyToPreview(in, k, preview);
        if (k + 1 >= Count(in))
            break;
        const double u = Num(in, k + 1);
        // A position without a colon uses its one number for both directions, so "0.5" means u = v
        // = 0.5.
        const double v = Text(in, k + 1).contains(QLatin1Char(':')) ? Op(in, k + 1).m_dNumber2 : u;
        const CICGeomPoint p = LabelPoint(*piece, u, v);
        PointMark(in, p, preview, piece->GetRecord(), 1.0);
        if (preview != nullptr)
            continue;
        // The second point starts 1000 units to the right of the label point and is turned about
        // it, so the pair carries the label's direction.
        CICGeomPoint q(p.x + 1000.0, p.y);
        q.Rotate(angle, p.x, p.y);
        EditPiece(in, k, [&](CICDetalDraft& stored) {
            // This vector takes plain points instead of draft records, because the label point is
            // computed and has no record of its own.
            CICDetalVectorInternalDraft label;
            label.SetPoints(p, q);
            label.SetKind(&kind);
            stored.GetDetal().AddCopy(&label);
        });
    }
    return 1;
}

// Operands are the name, the anchor, two offsets, the angle in degrees, the text, and one or more
// further records. The sign is put together in a local object, which is then shown or copied into
// the draft.
int BuildDraftSign(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 2)
        return 0;
    CICDraft* draft = in.GetDraft();
    CICDraftObjectSign sign;
    sign.SetAnchor(draft, Rec(in, 1));
    // The qualifier's parts 1 to 4 go to the extra texts 1, 3, 2 and 4.
    const QStringList& parts = Op(in, 1).m_arParts;
    const int order[4] = {0, 2, 1, 3};
    // The loop ends with the parts given, so a shorter qualifier leaves the other extra texts
    // unset.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        sign.SetExtraText(order[i], parts[i]);
    if (Count(in) < 7)
        return 0;
    sign.m_dOffsetX = Num(in, 2);
    sign.m_dOffsetY = Num(in, 3);
    sign.m_dAngle = Num(in, 4) * kDegree;
    for (int k = 6; k < Count(in); ++k)
        sign.AddExtraRecord(draft, Rec(in, k));
    sign.SetSourceText(Text(in, 5));
    sign.SetRecord(draft, Rec(in, 1));
    // Called once the anchor, the extra records and the source text are all in place.
    sign.UpdateText();
    // The row's "%VAR" items were worked out before the operands were read;
    // the row as written names the formulas an edit from the drawing offers.
    if (QString row; preview == nullptr && in.GetOperandText(in.GetCurrentLine(), row))
        sign.CollectVariableNames(row);
    if (preview != nullptr) {
        CopyToPreview(in, 1, preview);
        sign.AddCopyTo(preview);
        return 1;
    }
    auto made = std::make_unique<CICDraftObjectSign>();
    made->CopyData(&sign);
    // A sign of the name already there gets the new one in its record.
    if (CICDraftObject* old = draft->FindObject(Text(in, 0)); old != nullptr && old->GetRecord() != nullptr) {
        EditDraftRecord(*draft, old->GetRecord(), [&](CICDraftObject&) {
            // The edit has made the old sign's record current, so the new sign is tied to that
            // record before its pointer goes into the field. Until release() the unique_ptr still
            // owns it and frees it if a call throws.
            made->SetRecord(draft, draft->GetCurRecordPtr());
            draft->GetFieldByName(QStringLiteral("DraftObject"))->SetAsPointer(made.release());
        });
        return 1;
    }
    draft->AddDraftObject(made.release(), Text(in, 0), 1);
    return 1;
}

} // namespace

// Ties each operator number to its body. A new body in this group needs a line here to be reached
// by its number.
void InstallInscriptionBodies()
{
    InstallOperatorBody(1064, {.build = BuildMarkLine});
    InstallOperatorBody(1065, {.build = BuildCrosses});
    InstallOperatorBody(1117, {.build = BuildMarkCrosses});
    InstallOperatorBody(1068, {.build = BuildInscriptions});
    InstallOperatorBody(1069, {.build = BuildAnnotation});
    InstallOperatorBody(1070, {.build = BuildMatchings});
    InstallOperatorBody(1136, {.build = BuildCoupon});
    InstallOperatorBody(1147, {.build = BuildDetalLabel});
    InstallOperatorBody(1138, {.build = BuildDraftSign});
}

} // namespace kv::ops
