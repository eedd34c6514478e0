// Attributes of stored pieces: grain lines, notches, grain deviation,
// repeat allowances, counts, class and order. They change the piece in its
// draft record and create no draft objects.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"
#include "operators/oprecordedit.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "geometry/geomobject.h"
#include "geometry/geompoint.h"
#include "interpreter/calculator.h"

#include <memory>

namespace kv::ops {

// Reads a sign and the digits after it and ignores what follows: " 12 pcs" gives 12, "-3x" gives
// -3. Text without a leading number gives 0, as does a lone sign or a number too big for int.
int LeadingInteger(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int end = i;
    while (end < t.size() && t[end].isDigit())
        ++end;
    return end > i ? t.left(end).toInt() : 0;
}

namespace {

// Gives null both for an operand without an object and for one that is not a piece; the callers
// raise the error.
CICDetalDraft* PieceOf(CICInterpretator& in, int k)
{
    return dynamic_cast<CICDetalDraft*>(in.GetOperand(k).m_pObject);
}

// The outline of a piece; 5205 on the operand when it has none.
CICDetalContourDraft* OutlineOf(CICInterpretator& in, CICDetalDraft& piece, int on)
{
    auto* outline = dynamic_cast<CICDetalContourDraft*>(piece.GetDetal().GetBorder());
    if (outline == nullptr)
        in.RaiseInterpreterError(on, IDS_NOT_ON_BORDER, Text(in, on), Text(in, 0));
    return outline;
}

// The point of operand k projected onto the outline; 5205 when it lies
// farther than the near distance.
CICGeomPoint CheckOnOutline(CICInterpretator& in, CICDetalDraft& piece, int k)
{
    const CICDetalContourDraft* outline = OutlineOf(in, piece, k);
    const CICGeomPoint p = PointOf(in, k);
    double px = 0, py = 0, distance = 0, param = 0;
    // A negative result means that no projection was found, so the distance is looked at only
    // after that test. The point returned is the foot on the outline, not the operand's own
    // position.
    if (outline->ProjectPoint(p.x, p.y, px, py, distance, param) < 0 || distance > Near(in))
        in.RaiseInterpreterError(k, IDS_NOT_ON_BORDER, Text(in, k), Text(in, 0));
    return CICGeomPoint(px, py);
}

void PreviewPiece(CICInterpretator& in, int k, CICPreviewList* preview)
{
    CopyToPreview(in, k, preview);
}

// Operands after the piece go in pairs, each pair being the two ends of one grain line. Each pair
// is checked and then stored in an edit of its own.
int BuildGrainLine(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    PreviewPiece(in, 0, preview);
    for (int i = 1; i < Count(in); i += 2) {
        const CICGeomPoint a = PointOf(in, i);
        PointMark(in, a, preview, Rec(in, i));
        if (i + 1 >= Count(in)) {
            CopyToPreview(in, i, preview);
            return 0;
        }
        const CICGeomPoint b = PointOf(in, i + 1);
        // Tested before the edit, so a pair that is too short is never stored.
        if (std::hypot(a.x - b.x, a.y - b.y) < Near(in))
            in.RaiseInterpreterError(i + 1, IDS_POINTS_TOO_CLOSE, Text(in, i + 1), Text(in, i));
        if (preview != nullptr) {
            PointMark(in, b, preview, Rec(in, i + 1));
            AddAuxLink(in, in.GetOperand(i).m_pObject, in.GetOperand(i + 1).m_pObject, preview);
            CopyToPreview(in, i + 1, preview);
            continue;
        }
        EditPiece(in, 0, [&](CICDetalDraft& piece) {
            CICDetalVectorDraft grain;
            grain.SetDraft(in.GetDraft());
            // The grain line is given the records of the two points. The coordinates a and b serve
            // only the check and the marks.
            grain.SetRecords(Rec(in, i), Rec(in, i + 1));
            // The temporary kind is destroyed at the end of this statement, so the pointer is good
            // for this call alone.
            grain.SetKind(std::make_unique<CICDetalKindBaseLine>().get());
            piece.GetDetal().AddCopy(&grain);
        });
    }
    return 1;
}

// Each operand after the piece is a notch point, which may carry a direction point and a length as
// its parts. All points, directions and lengths are checked first; then a single edit adds every
// notch, so an error in those checks leaves the stored piece unchanged.
int BuildNotches(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = PieceOf(in, 0);
    if (piece == nullptr)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, 0), 0);
    if (Count(in) < 2) {
        ShowOutline(in, 0, preview);
        return 0;
    }
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    // Indexed by operand number, with slot 0 unused. A null entry means a notch without a
    // direction.
    std::vector<CICDraftObject*> directions(size_t(Count(in)), nullptr);
    for (int i = 1; i < Count(in); ++i) {
        // Called for its check; the projected point is not used here.
        CheckOnOutline(in, *piece, i);
        const CICOperand& op = Op(in, i);
        if (op.m_nParts <= 0 || op.m_arParts.isEmpty()) {
            PointMark(in, PointOf(in, i), preview, Rec(in, i));
            continue;
        }
        CICDraftObject* dir = in.GetDraft()->FindObject(op.m_arParts[0]);
        // The named object must exist and have a point as its geometry.
        if (dir == nullptr || dynamic_cast<const CICGeomPoint*>(dir->GetGeom()) == nullptr)
            in.RaiseInterpreterError(i, CICCalculator::IDS_NOT_A_POINT, op.m_arParts[0]);
        directions[size_t(i)] = dir;
        if (preview != nullptr) {
            AddAuxLink(in, op.m_pObject, dir, preview);
            dir->AddCopyTo(preview);
        }
    }
    if (preview != nullptr)
        return 1;
    // Lengths first, so a bad expression leaves the piece untouched.
    std::vector<double> lengths(size_t(Count(in)), -1.0);
    for (int i = 1; i < Count(in); ++i) {
        const CICOperand& op = Op(in, i);
        // Part 0 names the direction and part 1 gives the length. Without part 1 the length stays
        // -1.
        if (directions[size_t(i)] != nullptr && op.m_arParts.size() > 1)
            lengths[size_t(i)] = ScaledLength(in, op.m_arParts[1], i);
    }
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        CICDetalContourDraft* outline = OutlineOf(in, stored, 0);
        for (int i = 1; i < Count(in); ++i) {
            if (directions[size_t(i)] == nullptr) {
                outline->AddNotchPointRecord(Rec(in, i));
            } else {
                // Each oblique notch passes one record, one end record and one length, -1
                // included, so the three stay in step.
                outline->AddObliqueNotchRecord(Rec(in, i));
                outline->AddObliqueNotchEndRecord(directions[size_t(i)]->GetRecord());
                outline->AddObliqueNotchLength(lengths[size_t(i)]);
            }
        }
        // Done once, after the last notch and still inside the edit, so the rebuilt segments
        // belong to the piece being changed.
        stored.RebuildBorderSegments();
    });
    return 1;
}

// Operands after the piece go in pairs: a point on the outline and the point the notch runs to,
// whose first part may give the length. The piece is changed only after all pairs have been read.
int BuildSlantNotches(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = PieceOf(in, 0);
    if (piece == nullptr)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, 0), 0);
    ShowOutline(in, 0, preview);
    std::vector<double> lengths(size_t(Count(in)), -1.0);
    for (int i = 1; i < Count(in); i += 2) {
        // A point still waiting for its end gets the mark of 1.0, a paired one 0.5. With four
        // operands the point at 3 has no end, so the function returns 0 and stores nothing, not
        // even the pair at 1 and 2.
        PointMark(in, CheckOnOutline(in, *piece, i), preview, Rec(in, i), i + 1 >= Count(in) ? 1.0 : 0.5);
        if (i + 1 >= Count(in))
            return 0;
        if (preview != nullptr) {
            AddAuxLink(in, in.GetOperand(i).m_pObject, in.GetOperand(i + 1).m_pObject, preview);
            CopyToPreview(in, i + 1, preview);
            continue;
        }
        const CICOperand& end = Op(in, i + 1);
        if (!end.m_arParts.isEmpty() && end.m_nParts > 0)
            lengths[size_t(i)] = ScaledLength(in, end.m_arParts[0], i + 1);
    }
    if (preview != nullptr)
        return 1;
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        CICDetalContourDraft* outline = OutlineOf(in, stored, 0);
        // Lengths are looked up by the index of the notch point, the same slot the loop above
        // filled, not by that of the end point.
        for (int i = 1; i + 1 < Count(in); i += 2) {
            outline->AddObliqueNotchRecord(Rec(in, i));
            outline->AddObliqueNotchLength(lengths[size_t(i)]);
            outline->AddObliqueNotchEndRecord(Rec(in, i + 1));
        }
        stored.RebuildBorderSegments();
    });
    return 1;
}

int BuildGrainDeviation(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    // The preview shows the first piece, as soon as it is given.
    if (preview != nullptr) {
        ShowOutline(in, 0, preview);
        return 1;
    }
    // Pairs of a piece and its value; a last piece without a value is passed over.
    for (int k = 0; k + 1 < Count(in); k += 2) {
        const double v = Num(in, k + 1);
        EditPiece(in, k, [&](CICDetalDraft& piece) {
            // Values below FREE_DEVIATION are kept as given; the bound itself and everything above
            // it is divided by 100.
            piece.GetDetal().GetInfo().m_dDeviation = v >= CICDetalInfo::FREE_DEVIATION ? v / 100.0 : v;
        });
    }
    return 1;
}

int BuildRepeat(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (preview != nullptr) {
        ShowOutline(in, 0, preview);
        return 1;
    }
    // Nothing is stored until the piece and all five values are present.
    if (Count(in) < 6)
        return 0;
    EditPiece(in, 0, [&](CICDetalDraft& piece) {
        CICDetalInfo& info = piece.GetDetal().GetInfo();
        // The four allowances are stored as fractions, so 5 becomes 0.05. The alignment is stored
        // undivided.
        info.m_dWarp = Num(in, 1) / 100.0;
        info.m_dWeft = Num(in, 2) / 100.0;
        info.m_dMirroredWarp = Num(in, 3) / 100.0;
        info.m_dMirroredWeft = Num(in, 4) / 100.0;
        info.m_dAlignment = Num(in, 5);
    });
    return 1;
}

int BuildMultiplicity(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    // Steps by 3 to compare the pieces alone; equal counts are no repeat.
    CheckRepeatedOperands(in, 0, 3, IDS_REPEATED_OBJECT);
    // A piece is shown before its counts are given.
    for (int k = 0; k < Count(in); k += 3) {
        if (preview != nullptr) {
            PreviewPiece(in, k, preview);
            continue;
        }
        // An incomplete last triple is left out, while the triples before it are already stored.
        if (k + 2 >= Count(in))
            break;
        // The counts are read as text, so "2 pcs" counts as 2 and text without a leading number
        // sets 0.
        const int main = LeadingInteger(Text(in, k + 1));
        const int mirrored = LeadingInteger(Text(in, k + 2));
        EditPiece(in, k, [&](CICDetalDraft& piece) {
            piece.GetDetal().GetInfo().m_nMainCount = main;
            piece.GetDetal().GetInfo().m_nMirroredCount = mirrored;
        });
    }
    return 1;
}

// Operand 0 is the class and the pieces follow, so the check for repeats starts at 1. Every piece
// listed gets the same class text.
int BuildDetalClass(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) > 1)
        CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    const QString cls = Text(in, 0);
    for (int k = 1; k < Count(in); ++k) {
        if (preview != nullptr) {
            PreviewPiece(in, k, preview);
            continue;
        }
        EditPiece(in, k, [&](CICDetalDraft& piece) { piece.GetDetal().GetInfo().m_strClass = cls; });
    }
    return 1;
}

// The position in the list becomes the order number, counted from 0: three pieces get 0, 1 and 2.
// A piece may not appear twice, since its later position would replace the earlier one.
int BuildDetalOrder(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) > 0)
        CheckRepeatedOperands(in, 0, 1, IDS_REPEATED_OBJECT);
    for (int k = 0; k < Count(in); ++k) {
        if (preview != nullptr) {
            PreviewPiece(in, k, preview);
            continue;
        }
        EditPiece(in, k, [&](CICDetalDraft& piece) { piece.SetOrderNumber(k); });
    }
    return 1;
}

} // namespace

// The one way the operators here change a stored piece. The operand's object serves only to find
// the record; the change is applied to the object that EditDraftRecord hands over, so callers must
// work on that reference and not on a pointer fetched earlier. An operand with no object or
// record, or one that is not a piece, ends in the same error on k.
void EditPiece(CICInterpretator& in, int k, const std::function<void(CICDetalDraft&)>& change)
{
    CICDraftObject* object = in.GetOperand(k).m_pObject;
    BYTE* record = object != nullptr ? object->GetRecord() : nullptr;
    // A null record stops here and never reaches EditDraftRecord.
    const bool held = record != nullptr && EditDraftRecord(*in.GetDraft(), record, [&](CICDraftObject& current) {
        auto* piece = dynamic_cast<CICDetalDraft*>(&current);
        // The type is tested before the change runs, so `change` always gets a piece.
        if (piece == nullptr)
            in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, k), k);
        change(*piece);
    });
    if (!held)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, k), k);
}

// The text may be just one part of operand `on`, as the notch lengths are. A calculator error is
// raised again on that operand and quotes its full text.
double ScaledLength(CICInterpretator& in, const QString& text, int on)
{
    try {
        return in.Calculator().CalculateScaled(text);
    } catch (const CICException& e) {
        in.ThrowParseError(e.GetErrorMessage(), nullptr, Text(in, on), on);
    }
}

// Each body serves both uses: with a preview list it only shows, with null it changes the pieces.
void InstallPieceAttributeBodies()
{
    InstallOperatorBody(1037, {.build = BuildGrainLine});
    InstallOperatorBody(1038, {.build = BuildNotches});
    InstallOperatorBody(1039, {.build = BuildSlantNotches});
    InstallOperatorBody(1040, {.build = BuildGrainDeviation});
    InstallOperatorBody(1041, {.build = BuildRepeat});
    InstallOperatorBody(1042, {.build = BuildMultiplicity});
    InstallOperatorBody(1043, {.build = BuildDetalClass});
    InstallOperatorBody(1137, {.build = BuildDetalOrder});
}

} // namespace kv::ops
