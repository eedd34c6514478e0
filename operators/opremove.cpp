// Removal of piece elements by family: every element of the family when
// only the piece is named, or those found at the points named.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"

namespace kv::ops {

namespace {

// Takes notches, crosses, lines and labels off a piece. The installed bodies settle which families
// are meant and where the points start in the row, then hand over to RemoveFamilies. Under a
// preview that tests the points with HasKindAt and marks them, leaving the piece alone; otherwise
// it edits the stored piece through RemoveAt or RemoveAll. A family must therefore be handled
// alike in these three functions and in MessageOf.
enum Family { kAll = 0, kNotches = 1, kCrosses, kGrain, kMarks, kAnnotation, kInscriptions, kMatching, kFixed };
// The fixed operator that removes annotations, inscriptions and matching
// lines together.
constexpr int kService = 100;

// kService has no case of its own and takes the default message.
unsigned MessageOf(int family)
{
    switch (family) {
    case kNotches: return 5065;
    case kCrosses: return 5055;
    case kGrain: return 5071;
    case kMarks: return 5066;
    case kAnnotation: return 16964;
    case kInscriptions: return 16965;
    case kMatching: return 16966;
    case kFixed: return 16967;
    default: return 5076;
    }
}

bool IsMarkLine(const CICDetalObject* element)
{
    // The class test comes first, and MarkLinesAt relies on it for its static_cast. A null element
    // gives false.
    return dynamic_cast<const CICDetalContourDraft*>(element) != nullptr
        && element->HasKind(KV_RUNTIME_CLASS(CICDetalKindMark));
}

// Marking lines whose point list holds the record, last first; the index
// of the last one found or -1. With remove they are taken off.
int MarkLinesAt(CICDetalDraft& piece, const BYTE* record, bool remove)
{
    CICDetal& detal = piece.GetDetal();
    int found = -1;
    // Runs backwards so that taking one off does not shift those still to be visited. With matches
    // at 2 and 5, 5 goes first, 2 keeps its place, and 5 is returned. After a removal the index no
    // longer names the element, so it serves just as a sign of success.
    for (int i = detal.GetObjectCount() - 1; i >= 0; --i) {
        const CICDetalObject* element = detal.GetObjectAt(i);
        if (!IsMarkLine(element)
            || static_cast<const CICDetalContourDraft*>(element)->FindPointRecordIndex(record) < 0)
            continue;
        if (found < 0)
            found = i;
        if (remove)
            detal.RemoveObjectAt(i);
    }
    return found;
}

// Answers for the preview what RemoveAt would find, without changing the piece.
bool HasKindAt(CICDetalDraft& piece, int family, const BYTE* record)
{
    switch (family) {
    case kNotches: return piece.HasNotchAt(record) != 0;
    case kCrosses: return piece.HasCrossAt(record) != 0;
    case kGrain: return piece.FindGrainLineAt(record) >= 0;
    case kMarks: return MarkLinesAt(piece, record, false) >= 0;
    case kAnnotation: return piece.FindAnnotationAt(record) >= 0;
    case kInscriptions: return piece.FindInscriptionAt(record) >= 0;
    case kMatching: {
        // No finder of its own: try on a copy.
        CICDetalDraft copy;
        // Matching lines are taken off the copy, which is dropped on return, so the piece itself
        // keeps them.
        copy.CopyData(&piece);
        return copy.RemoveMatchingsAt(record) != 0;
    }
    case kFixed: return piece.HasFixedPointAt(record) != 0;
    case kService: return piece.FindServiceLineAt(record) >= 0;
    default: return false;
    }
}

// False means nothing of the family was at the point, which RemoveFamilies turns into an error on
// that operand.
bool RemoveAt(CICDetalDraft& piece, int family, const BYTE* record)
{
    switch (family) {
    case kNotches: return piece.RemoveNotchesAt(record) != 0;
    case kCrosses: return piece.RemoveCrossesAt(record) != 0;
    case kGrain: return piece.RemoveGrainLinesAt(record) != 0;
    case kMarks: return MarkLinesAt(piece, record, true) >= 0;
    case kAnnotation: return piece.RemoveAnnotationsAt(record) != 0;
    case kInscriptions: return piece.RemoveInscriptionsAt(record) != 0;
    case kMatching: return piece.RemoveMatchingsAt(record) != 0;
    case kFixed: return piece.RemoveFixedPointsAt(record) != 0;
    case kService: return piece.RemoveServiceLinesAt(record) != 0;
    default: return false;
    }
}

// Reports nothing back: a piece without any element of the family is no error here.
void RemoveAll(CICDetalDraft& piece, int family)
{
    CICDetal& detal = piece.GetDetal();
    switch (family) {
    case kNotches: piece.ClearBorderNotches(); break;
    case kCrosses:
        detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindCross));
        detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindMarkCross));
        break;
    case kGrain: detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBaseLine)); break;
    case kMarks:
        for (int i = detal.GetObjectCount() - 1; i >= 0; --i)
            if (IsMarkLine(detal.GetObjectAt(i)))
                detal.RemoveObjectAt(i);
        break;
    case kAnnotation: detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindAnnotation)); break;
    case kInscriptions: detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindInscription)); break;
    case kMatching: detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindMatching)); break;
    case kFixed: detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindFixedPoint)); break;
    case kService:
        // The service family has no kind of its own, so it is cleared as the three families it
        // stands for.
        RemoveAll(piece, kAnnotation);
        RemoveAll(piece, kInscriptions);
        RemoveAll(piece, kMatching);
        break;
    default: break;
    }
}

CICDetalDraft& PieceOperand(CICInterpretator& in)
{
    // The cast gives null both for an empty operand and for an object of another class. The return
    // below depends on the error leaving the function.
    auto* piece = dynamic_cast<CICDetalDraft*>(in.GetOperand(0).m_pObject);
    if (piece == nullptr)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, 0), 0);
    return *piece;
}

// The families taking part for a typed choice, in the order of their
// tests; an unknown choice (the service marker included) takes none.
std::vector<int> FamiliesOf(int choice)
{
    if (choice == kAll)
        return {kNotches, kCrosses, kGrain, kMarks, kAnnotation, kInscriptions, kMatching, kFixed};
    // Choice 3 gives the grain family alone and 0 gives all eight, while 9 or 100 gives an empty
    // list, with which RemoveFamilies removes nothing.
    if (choice >= kNotches && choice <= kFixed)
        return {choice};
    return {};
}

// Removes the families at the points from operand `first` on, or all of
// them without points.
int RemoveFamilies(CICInterpretator& in, CICPreviewList* preview, int first, const std::vector<int>& families,
                   bool rebuildNotches)
{
    CICDetalDraft& piece = PieceOperand(in);
    if (Count(in) > first)
        CheckRepeatedOperands(in, first, 1, IDS_REPEATED_OBJECT);
    if (preview != nullptr) {
        for (int k = first; k < Count(in); ++k) {
            // With several families, each point must have an element of every one of them; the
            // first one missing raises the error.
            for (int f : families) {
                if (!HasKindAt(piece, f, Rec(in, k)))
                    in.RaiseInterpreterError(k, MessageOf(f), Text(in, k), Text(in, 0));
                // The marking line that goes with the point.
                if (f == kMarks)
                    piece.CopyContourLines(preview, MarkLinesAt(piece, Rec(in, k), false));
            }
            PointMark(in, PointOf(in, k), preview, Rec(in, k));
        }
        return 1;
    }
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        // Without points whole families go. With points, the result of the removal is itself the
        // test, and the messages match those of the preview.
        if (Count(in) <= first) {
            for (int f : families)
                RemoveAll(stored, f);
        } else {
            for (int k = first; k < Count(in); ++k)
                for (int f : families)
                    if (!RemoveAt(stored, f, Rec(in, k)))
                        in.RaiseInterpreterError(k, MessageOf(f), Text(in, k), Text(in, 0));
        }
        // Asked for by operator 1107 alone. The old segments are cleared before the border is
        // built again without the notches.
        if (rebuildNotches) {
            stored.ClearContourSegments();
            stored.RebuildBorderSegments();
        }
    });
    return 1;
}

int ExcludeFromDetal(CICInterpretator& in, CICPreviewList* preview)
{
    // Called just for its check, so that a first operand that is no piece stops the row before an
    // outline is drawn.
    PieceOperand(in);
    ShowOutline(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    const int choice = NumInt(in, 1);
    // Operand 1 holds the choice, so the points start at 2; in the fixed operators they start at
    // 1.
    return RemoveFamilies(in, preview, 2, FamiliesOf(choice), false);
}

} // namespace

void InstallRemovalBodies()
{
    const std::pair<int, int> fixed[] = {
        {1086, kCrosses}, {1107, kNotches}, {1106, kMarks}, {1130, kGrain}, {1135, kService}};
    // The family is captured by value, since the body is called long after this loop and its array
    // are gone.
    for (const auto& [id, family] : fixed)
        InstallOperatorBody(id, {.build = [family](CICInterpretator& in, CICPreviewList* preview) {
                                     // Marking lines show themselves once a point is named.
                                     if (family != kMarks || Count(in) < 2)
                                         ShowOutline(in, 0, preview);
                                     return RemoveFamilies(in, preview, 1, {family}, family == kNotches);
                                 }});
    InstallOperatorBody(1163, {.build = ExcludeFromDetal});
}

} // namespace kv::ops
