// Grain directions of pieces given by angle: one direction, or two
// alternative ones, and the allowed deviation from the warp; and the
// height notches, where a grading point moves from one height to the next.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/detalpoint.h"
#include "draft/draft.h"
#include "interpreter/calculator.h"

#include <cmath>

namespace kv::ops {

namespace {

// Angles are in radians. count, not a comparison of a and b, tells StoreAngles how many to store,
// so a caller can drop the second by setting it to 1.
struct GrainAngles {
    double a = 0.0;
    double b = 0.0;
    int count = 1;
};

// "A" or "A:B" in degrees; with markers, "[+]" and "+" give B = A + 90°,
// "[-]" and "-" B = A − 90°.
GrainAngles ReadGrainAngles(CICInterpretator& in, const QString& text, bool markers)
{
    GrainAngles g;
    const int colon = text.indexOf(QLatin1Char(':'));
    // Without a colon the whole text is one expression and both angles are equal, so count comes
    // out as 1 below.
    if (colon < 0) {
        g.a = g.b = in.Calculator().Calculate(text) * kDegree;
    } else {
        g.a = in.Calculator().Calculate(text.left(colon)) * kDegree;
        const QString second = text.mid(colon + 1).trimmed();
        // Without markers a lone "+" or "-" is not special and goes to the calculator like any
        // other expression.
        const bool plus = markers && (second == u"[+]" || second == u"+");
        const bool minus = markers && (second == u"[-]" || second == u"-");
        if (plus)
            g.b = g.a + 90.0 * kDegree;
        else if (minus)
            g.b = g.a - 90.0 * kDegree;
        else
            g.b = in.Calculator().Calculate(second) * kDegree;
    }
    // The tolerance is in radians, about 0.006°. Full turns are not reduced: "45:45" gives one
    // direction, but "0:360" gives two.
    g.count = std::fabs(g.a - g.b) < 0.0001 ? 1 : 2;
    return g;
}

void StoreAngles(CICDetalDraft& piece, const GrainAngles& g)
{
    if (g.count == 1)
        piece.SetGrainAngles({g.a});
    else
        piece.SetGrainAngles({g.a, g.b});
}

// Operand 0 is the piece, 1 the angle text, 2 the deviation in percent or "*". With the piece
// alone it only shows the piece and its centre and returns 0.
int BuildGrainAngle(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    CopyToPreview(in, 0, preview);
    double minX = 0, maxX = 0, maxY = 0, minY = 0;
    // The extent comes back with maxY before minY. Keep the variables in this order if they are
    // ever used for more than the midpoint.
    piece->GetDetal().GetExtent(&minX, &maxX, &maxY, &minY, 0);
    const CICGeomPoint centre((minX + maxX) / 2.0, (minY + maxY) / 2.0);
    PointMark(in, centre, preview, piece->GetRecord());
    if (Count(in) < 2)
        return 0;
    // The preview ends here, before the angle text is parsed or the piece edited. The arrow is
    // drawn only until a third operand is present.
    if (preview != nullptr) {
        if (Count(in) < 3)
            in.AddAuxDirectionArrow(centre.x, centre.y, Num(in, 1) * kDegree, preview, piece->GetRecord(), 1);
        return 1;
    }
    GrainAngles g = ReadGrainAngles(in, Text(in, 1), true);
    // "*" takes the place of a number, so it must be recognised before operand 2 is read as one.
    // Otherwise 3 percent is stored as the fraction 0.03.
    const bool free = Count(in) >= 3 && Text(in, 2).trimmed() == u"*";
    const double deviation = Count(in) >= 3 && !free ? Num(in, 2) / 100.0 : 0.0;
    // With "*" only the first angle is kept, even when the text was "A:B".
    if (free)
        g.count = 1;
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        StoreAngles(stored, g);
        // "*" stores -1000.0 instead of a fraction. With only two operands neither branch runs and
        // the piece keeps the deviation it had.
        if (free)
            stored.GetDetal().GetInfo().m_dDeviation = -1000.0;
        else if (Count(in) >= 3)
            stored.GetDetal().GetInfo().m_dDeviation = deviation;
    });
    return 1;
}

// Here the angle text comes first and the pieces follow from operand 1. The text is read once, so
// each piece gets the same angles; a preview shows the pieces without editing them.
int BuildGrainAngles(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const GrainAngles g = ReadGrainAngles(in, Text(in, 0), false);
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    for (int k = 1; k < Count(in); ++k) {
        CopyToPreview(in, k, preview);
        if (preview == nullptr)
            EditPiece(in, k, [&](CICDetalDraft& stored) { StoreAngles(stored, g); });
    }
    return 1;
}

// The heights of the size-sign set: the current one's index, the first of
// the range, and the name of each.
struct Heights {
    // Null when the interpreter has no size-sign set; current and first then stay 0 and callers
    // must not look up names.
    CICInterpreterSizeSigns* signs = nullptr;
    int current = 0;
    int first = 0;
};

Heights ReadHeights(CICInterpretator& in)
{
    Heights h;
    h.signs = in.GetSizeSigns();
    if (h.signs == nullptr)
        return h;
    int minSize = 0, maxSize = 0, maxHeight = 0, minFullness = 0, maxFullness = 0;
    // Only the lower height bound is kept in the result; the upper one just limits the search
    // below.
    h.signs->GetIndexRanges(&minSize, &maxSize, &h.first, &maxHeight, &minFullness, &maxFullness);
    QString size, height, fullness;
    h.signs->GetBaseTrio(&size, &height, &fullness);
    // If no name matches the base height, the first height counts as current, and then there are
    // no lower heights to notch.
    h.current = h.first;
    for (int k = h.first; k <= maxHeight; ++k)
        if (h.signs->GetParamValue(2, k) == height)
            h.current = k;
    return h;
}

// The unit normal of the outline at (line, param), to the left of its
// direction of travel; at an outline point between the two lines' normals.
CICGeomPoint NormalAt(const CICDetalContour& outline, int line, double param)
{
    // The direction of travel is taken from two points half a unit before and after the place,
    // which is what blends the two lines at a corner.
    CICGeomPoint before, after;
    int l = 0;
    double t = 0;
    outline.PointAtContourDistance(param, line, -0.5, before, l, t);
    outline.PointAtContourDistance(param, line, 0.5, after, l, t);
    const double dx = after.x - before.x, dy = after.y - before.y;
    const double length = std::hypot(dx, dy);
    // A quarter turn to the left: travel along (1, 0) gives (0, 1). Coinciding points give a zero
    // vector instead of a division by zero.
    return length > 0 ? CICGeomPoint(-dy / length, dx / length) : CICGeomPoint(0, 0);
}

// Operands: piece, base point, step, name template, then optionally the "+" sign, label offset and
// label angle in degrees. The preview shows the outline only.
int BuildHeightNotches(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    ShowOutline(in, 0, preview);
    if (Count(in) < 4 || preview != nullptr)
        return 0;
    const CICDetalContour* outline = piece->GetDetal().GetBorder();
    if (outline == nullptr || outline->GetLineCount() == 0)
        return 1;
    const double step = Num(in, 2);
    const QString templ = Text(in, 3);
    const bool labels = Count(in) > 4;
    const double d = Count(in) >= 6 ? Num(in, 5) : 0.0;
    const bool plus = Count(in) >= 6 && Text(in, 4) == u"+";
    const bool fixed = Count(in) >= 7;
    const CICGeomPoint fixedDirection(std::cos(Num(in, fixed ? 6 : 0) * kDegree), std::sin(Num(in, fixed ? 6 : 0) * kDegree));
    const CICGeomPoint g = PointOf(in, 1);
    double bx = 0, by = 0, distance = 0, param = 0;
    // (bx, by) is the base point's foot on the outline. Line and param locate it there, and the
    // notch distances are measured from it.
    const int line = outline->ProjectPoint(g.x, g.y, bx, by, distance, param);
    if (line < 0)
        return 1;
    CICDraft* draft = in.GetDraft();
    int v = 1;
    const auto add = [&](const CICGeomPoint& p, int number) {
        QString name;
        // The new point takes the last record, so its pointer must be fetched before anything else
        // is added.
        draft->MakeDerivedName(name, templ + QString::number(number), Text(in, 1), 0, KV_RUNTIME_CLASS(CICGeomPoint));
        draft->MakeNameUnique(name);
        draft->AddGeomObject(&p, name);
        return draft->GetRecordPtr(draft->GetNumRecords() - 1);
    };
    struct Notch {
        BYTE* point;
        BYTE* labelStart;
        BYTE* labelEnd;
        QString height;
    };
    std::vector<Notch> notches;
    CICGeomPoint n = fixed ? fixedDirection : CICGeomPoint(0, 0);
    const Heights heights = ReadHeights(in);
    int m = 1;
    // Heights run down from the one below the current. With current 3 and first 1, heights 2 and 1
    // lie at step and 2 * step. m also advances on continue, so a skipped height leaves its place
    // empty.
    for (int k = heights.current - 1; heights.signs != nullptr && k >= heights.first; --k, ++m) {
        if (in.IsHeightUnused(k))
            continue;
        CICGeomPoint at;
        int atLine = 0;
        double atParam = 0;
        if (!outline->PointAtContourDistance(param, line, m * step, at, atLine, atParam))
            continue;
        // v numbers the points: with labels a notch takes v, v + 1 and v + 2, so the next starts
        // at 4 after 1. With "+" it takes two numbers, without labels one.
        Notch notch{add(at, v), nullptr, nullptr, heights.signs->GetParamValue(2, k)};
        if (labels) {
            if (!fixed)
                n = NormalAt(*outline, atLine, atParam);
            const CICGeomPoint start(at.x + d * n.x, at.y + d * n.y);
            notch.labelStart = add(start, v + 1);
            // The label line runs 10 units outward from its start; with "+" it runs from the start
            // to the notch point itself, and no third point is made.
            notch.labelEnd = plus ? notch.point : add(CICGeomPoint(start.x + 10 * n.x, start.y + 10 * n.y), v + 2);
            v += plus ? 2 : 3;
        } else {
            v += 1;
        }
        notches.push_back(notch);
    }
    // The current height uses the existing base point. It stays out of notches, so it gets a label
    // but no notch record.
    Notch current{Rec(in, 1), nullptr, nullptr, heights.signs ? heights.signs->GetParamValue(2, heights.current) : QString()};
    if (labels) {
        const CICGeomPoint start(bx + d * n.x, by + d * n.y);
        current.labelStart = add(start, v);
        current.labelEnd = plus ? Rec(in, 1) : add(CICGeomPoint(start.x + 10 * n.x, start.y + 10 * n.y), v + 1);
    }
    // The points were added to the draft beforehand, because the piece refers to them by their
    // records.
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        auto* border = dynamic_cast<CICDetalContourDraft*>(stored.GetDetal().GetBorder());
        if (border == nullptr)
            return;
        for (const Notch& notch : notches)
            border->AddNotchPointRecord(notch.point);
        // Without labels the label records are null, so label must not be reached.
        if (!labels)
            return;
        const auto label = [&](const Notch& notch) {
            CICDetalKindInscription kind;
            kind.SetText(notch.height);
            kind.m_bFlag = 0;
            CICDetalVectorDraft vector;
            vector.SetDraft(draft);
            vector.SetRecords(notch.labelStart, notch.labelEnd);
            vector.SetKind(&kind);
            stored.GetDetal().AddCopy(&vector);
        };
        for (const Notch& notch : notches)
            label(notch);
        label(current);
    });
    return 1;
}

} // namespace

void InstallGrainAngleBodies()
{
    InstallOperatorBody(1169, {.build = BuildGrainAngle});
    InstallOperatorBody(1118, {.build = BuildGrainAngles});
    InstallOperatorBody(1119, {.build = BuildHeightNotches});
}

} // namespace kv::ops
