// Seam allowances: a walk along the piece's outline from point to point,
// with the allowance width of each stretch and the corner finish at each
// point reached, handed to the seam builder.

#include "operators/oppieces.h"

#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"
#include "draft/seam.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "interpreter/calculator.h"
#include "settings/optionflags.h"
#include "settings/paramsvuredaruzaz.h"

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace kv::ops {

namespace {

// An exact, case-sensitive match, so a caller lists each accepted spelling. The pairs passed in
// ReadSeamCorner set a Cyrillic letter beside a Latin one, which compare as different characters
// even where they look alike.
bool Is(const QString& s, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words)
        if (s == QStringView(w))
            return true;
    return false;
}

// A calculator failure is raised again as a parse error tied to operand on, with its text, so the
// message points at the operand. There is no return after the catch, so ThrowParseError must not
// come back.
double Evaluate(CICInterpretator& in, const QString& text, int on)
{
    try {
        return in.Calculator().Calculate(text);
    } catch (const CICException& e) {
        in.ThrowParseError(e.GetErrorMessage(), nullptr, Text(in, on), on);
    }
}

// An unknown name and an object of the wrong geometry get different messages. The object is used
// right after the first check, so the raise has to leave the function.
CICDraftObject* PointOrLine(CICInterpretator& in, const QString& name, int on)
{
    CICDraftObject* object = in.GetDraft()->FindObject(name);
    if (object == nullptr)
        in.RaiseInterpreterError(on, CICInterpretator::IDS_NOT_POINT_OR_LINE, name);
    const CICGeomObject* geom = object->GetGeom();
    if (dynamic_cast<const CICGeomPoint*>(geom) == nullptr && dynamic_cast<const CICGeomLine*>(geom) == nullptr)
        in.RaiseInterpreterError(on, CICCalculator::IDS_NOT_A_POINT, name);
    return object;
}

// Stricter than PointOrLine: a line is refused, and an unknown name gives the same message as an
// object that is no point.
CICDraftObject* CornerPoint(CICInterpretator& in, const QString& name, int on)
{
    CICDraftObject* object = in.GetDraft()->FindObject(name);
    if (object == nullptr || dynamic_cast<const CICGeomPoint*>(object->GetGeom()) == nullptr)
        in.RaiseInterpreterError(on, CICCalculator::IDS_NOT_A_POINT, name);
    return object;
}

} // namespace

// Turns the colon-separated parts of operand k into a corner kind with its values or objects. The
// tests are separate ifs run in order, so a later match overrides an earlier one: "d:n" first gets
// 23 and ends as 7. Fewer than two parts leave the default corner.
SeamCorner ReadSeamCorner(CICInterpretator& in, int k)
{
    SeamCorner c;
    const QStringList& q = Op(in, k).m_arParts;
    if (q.size() < 2)
        return c;
    if (Is(q[0], {u"в", u"d"}))
        c.kind = 23;
    if (Is(q[1], {u"в", u"d"}))
        c.kind = 24;
    if (Is(q[0], {u"п", u"t"})) {
        if (q[1] == u"0")
            c.kind = 4;
        else if (q[1] == u"1")
            c.kind = 2;
        else if (q[1] == u"2")
            c.kind = 5;
    }
    if (Is(q[0], {u"с", u"С", u"c", u"C"})) {
        // The number may be an expression, so its result is rounded rather than truncated: 3.9999
        // counts as 4, which gives kind 13.
        const int n = int(std::lround(Evaluate(in, q[1], k)));
        c.kind = n + 9;
        // Only the numbers tested here take further parts. With two parts, 4 and 5 pass through
        // every branch below and keep the default values.
        if ((n == 4 || n == 5) && q.size() >= 3) {
            c.value1 = ScaledLength(in, q[2], k);
        } else if (n >= 16 && n <= 19) {
            // A corner copied from another piece needs the piece and both its
            // corner points; a missing one would leave the builder nothing to copy.
            if (q.size() < 3)
                in.RaiseInterpreterError(k, IDS_CORNER_COPY_WITHOUT_PIECE, Text(in, k));
            // The cast yields null both for an unknown name and for an object that is no piece, so
            // one check covers the two cases.
            c.piece = dynamic_cast<CICDetalDraft*>(in.GetDraft()->FindObject(q[2]));
            if (c.piece == nullptr)
                in.RaiseInterpreterError(k, CICInterpretator::IDS_NOT_A_PIECE, q[2]);
            if (q.size() < 5)
                in.RaiseInterpreterError(k, IDS_CORNER_COPY_WITHOUT_POINT, Text(in, k));
            c.object1 = CornerPoint(in, q[3], k);
            c.object2 = CornerPoint(in, q[4], k);
        } else if (n == 22) {
            // Both lengths or neither: with fewer than four parts the corner is accepted and its
            // values stay at their defaults.
            if (q.size() >= 4) {
                c.value1 = ScaledLength(in, q[2], k);
                c.value2 = ScaledLength(in, q[3], k);
            }
        } else if (n == 23 || n == 24) {
            if (q.size() < 3)
                in.RaiseInterpreterError(k, IDS_CUT_WITHOUT_DIRECTION, Text(in, k));
            c.object1 = PointOrLine(in, q[2], k);
        } else if (q.size() == 3 && (n < 16 || n > 24)) {
            c.value1 = ScaledLength(in, q[2], k);
        }
    }
    if (Is(q[0], {u"н", u"n"}))
        c.kind = 6;
    if (Is(q[1], {u"н", u"n"}))
        c.kind = 7;
    // Kind 1 here means that no letter form was recognised, so both parts are read as lengths:
    // "1:2" becomes kind 8 with the scaled 1 and 2. This has to stay the last test, or a letter
    // would be evaluated as a length.
    if (c.kind == 1) {
        c.kind = 8;
        c.value1 = ScaledLength(in, q[0], k);
        c.value2 = ScaledLength(in, q[1], k);
    }
    return c;
}

namespace {

// The start and end widths of an allowance operand "a" or "a:b".
void Widths(CICInterpretator& in, int k, double* a, double* b)
{
    *a = Num(in, k);
    *b = Text(in, k).contains(QLatin1Char(':')) ? Op(in, k).m_dNumber2 : *a;
}

// Looks the point up by its draft record, not by its name, and turns a negative index into an
// error naming both the point and the piece. Callers can therefore use the result as an index
// unchecked.
int PointIndex(CICInterpretator& in, const CICDetalContourDraft& outline, int k)
{
    const int i = outline.FindPointRecordIndex(Rec(in, k));
    if (i < 0)
        in.RaiseInterpreterError(k, IDS_NOT_ON_BORDER, Text(in, k), Text(in, 0));
    return i;
}

// A walk step: the outline point reached, the allowance of the stretch up
// to it and its corner.
struct WalkStep
{
    int index = 0;
    // Widths at the start and the end of the stretch; they differ only if the operand was written
    // as "a:b".
    double a = 0.0, b = 0.0;
    SeamCorner corner;
};

// Whether a preview builds the seam of the walk so far: with the setting
// "Возврат к моменту изменения детали", whatever the seam's own setting for
// intermediate results says.
bool PreviewShowsSeam()
{
    // Settings that are missing or of another type count as the option being off.
    const auto* params = dynamic_cast<const CICParamsVuredaruzaz*>(GetAppParams());
    return params != nullptr && kv::opt::TestBit(params->m_dwOptions2, kv::opt::BACK_TO_DETAL_CHANGE);
}

// The seam of the walk so far, shown: on a copy of the outline that starts
// at the walk's first point; an allowance that ends the row goes to the
// stretch after the last point reached.
void PreviewSeam(CICInterpretator& in, CICDetalDraft& piece, CICDetalContourDraft& outline, int i0,
                 const std::vector<WalkStep>& steps, const double* trailing, CICPreviewList* preview)
{
    // An empty outline has to leave here, because n is the divisor in every index below.
    const int n = outline.GetPointRecordCount();
    if (n == 0)
        return;
    // Declared at function level because walked may point to it until Build has run.
    CICDetalContourDraft turned;
    CICDetalContourDraft* walked = &outline;
    if (i0 != 0) {
        turned.CopyRotated(outline, i0, -1);
        walked = &turned;
    }
    // Maps an index of the piece's outline to the turned copy. With n = 6 and i0 = 4, index 1
    // becomes (1 - 4 + 6) % 6 = 3. Adding n keeps the sum from going negative.
    auto at = [&](int i) { return (i - i0 + n) % n; };
    CICSeam seam;
    seam.SetDraft(in.GetDraft());
    seam.SetNameTemplate(Text(in, 1));
    seam.SetDetal(&piece);
    seam.SetBorderStart(i0);
    seam.SetLineCount(n);
    seam.SetContour(walked);
    seam.SetPreview(preview, piece.GetRecord());
    // The walk's first point is index 0 in the turned copy. A walk that closes maps its last step
    // to 0 as well and sets this entry again.
    seam.SetLineAllowance(0, 0, 0, 0, 0, 1, 1);
    int last = 0;
    for (const WalkStep& step : steps) {
        last = at(step.index);
        const SeamCorner& c = step.corner;
        seam.SetLineAllowance(last, step.a, step.b, c.value1, c.value2, c.kind, 0, c.piece, c.object1, c.object2);
    }
    // Wraps at the end of the outline: after point 5 of 6 the allowance goes to index 0. With no
    // step taken, last is still 0 and it goes to index 1.
    if (trailing != nullptr)
        seam.SetLineAllowance((last + 1) % n, trailing[0], trailing[1], 0, 0, 1, 0);
    seam.Build();
}

// Operand 0 is the piece, 1 the name template, 2 the keep mode and 3 the first point; then
// allowances and points alternate. The same walk serves preview and run, and only the run changes
// the stored piece. Returns 0 while the first point is not given yet.
int BuildSeam(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    CICDetalDraft* piece = RequirePiece(in, 0);
    auto* outline = dynamic_cast<CICDetalContourDraft*>(piece->GetDetal().GetBorder());
    if (Count(in) < 4) {
        if (preview != nullptr && outline != nullptr)
            outline->CopyLinePieces(preview, 0, outline->GetLineCount());
        return 0;
    }
    // Tested only now, so that a row still being typed is not refused before it names a point.
    if (outline == nullptr)
        in.RaiseInterpreterError(3, IDS_NOT_ON_BORDER, Text(in, 3), Text(in, 0));
    const int keep = int(std::lround(Num(in, 2)));
    const int i0 = PointIndex(in, *outline, 3);
    PointMark(in, PointOf(in, 3), preview, Rec(in, 3), Count(in) < 6 ? 1.0 : 0.5);
    CICSeam seam;
    seam.SetDraft(in.GetDraft());
    seam.SetNameTemplate(Text(in, 1));
    seam.SetDetal(piece);
    seam.SetLineCount(outline->GetPointRecordCount());
    seam.SetContour(outline);
    // Gives the first point corner type 1, so that the repeat test in the loop sees it as already
    // set.
    seam.SetLineAllowance(i0, 0, 0, 0, 0, 1, 1);
    std::vector<WalkStep> steps;
    double trailing[2] = {0.0, 0.0};
    bool endsWithAllowance = false;
    int previous = i0;
    // Each turn takes an allowance and the point it leads to. With 8 operands the pairs are 4, 5
    // and 6, 7; with 9, operand 8 has no point and is kept as the trailing allowance.
    for (int k = 4; k < Count(in); k += 2) {
        double a = 0, b = 0;
        Widths(in, k, &a, &b);
        if (k == Count(in) - 1) {
            trailing[0] = a;
            trailing[1] = b;
            endsWithAllowance = true;
            break;
        }
        const int i = PointIndex(in, *outline, k + 1);
        // A corner type other than 0 means that the walk has been at this point before. The first
        // point is exempt, because reaching it again is how the walk closes.
        if (seam.GetInfo(i).m_nCornerType != 0 && Rec(in, k + 1) != Rec(in, 3))
            in.RaiseInterpreterError(k + 1, IDS_SEAM_SET, Text(in, k + 1));
        const SeamCorner c = ReadSeamCorner(in, k + 1);
        seam.SetLineAllowance(i, a, b, c.value1, c.value2, c.kind, 0, c.piece, c.object1, c.object2);
        steps.push_back({i, a, b, c});
        if (preview != nullptr) {
            CopyToPreview(in, k + 1, preview);
            outline->CopyLinePieces(preview, previous, i);
            if (k + 1 == Count(in) - 1) {
                PointMark(in, PointOf(in, k + 1), preview, Rec(in, k + 1), 1.0);
                // Recorded rather than raised, so the rest of the preview is still drawn while the
                // user is adding points.
                if (Rec(in, k + 1) != Rec(in, 3))
                    in.SetOperatorError(IDS_WALK_NOT_CLOSED, Text(in, k + 1), Text(in, 3));
            }
        }
        previous = i;
    }
    if (preview != nullptr) {
        if (PreviewShowsSeam())
            PreviewSeam(in, *piece, *outline, i0, steps, endsWithAllowance ? trailing : nullptr, preview);
        return 1;
    }
    seam.Build();
    // keep decides what the piece holds afterwards. With 0 the seam line replaces the border; with
    // 1 it does too, and the old outline is added as a mark; with -1 the border stays and the seam
    // line is added as the mark.
    EditPiece(in, 0, [&](CICDetalDraft& stored) {
        CICDetal& detal = stored.GetDetal();
        detal.RemoveObjectsOfKind(KV_RUNTIME_CLASS(CICDetalKindBendPoint));
        auto* border = dynamic_cast<CICDetalContourDraft*>(detal.GetBorder());
        if (border == nullptr)
            throw CInvalidArgException();
        if (keep != 0) {
            CICDetalContourDraft marked;
            marked.SetDraft(in.GetDraft());
            // The old outline must be copied before FillContour overwrites the border below.
            if (keep > 0)
                marked.CopyFrom(border);
            else
                seam.FillContour(&marked);
            CICDetalKindMark kind;
            kind.SetStyle(CICDetalKindMark::STYLE_SEAM);
            marked.SetKind(&kind);
            // Repeats the first point at the end so that the mark closes on itself: A, B, C
            // becomes A, B, C, A.
            if (marked.GetPointRecordCount() > 0)
                marked.AddPointRecord(marked.GetPointRecord(0));
            if (keep >= 0)
                marked.ClearNotches();
            if (keep == 1 || keep == -1)
                detal.AddCopy(&marked);
        }
        if (keep >= 0) {
            seam.FillContour(border);
            // Straight notches go; slant notches stay.
            std::vector<std::tuple<BYTE*, BYTE*, double>> slant;
            // The slant notches are saved first because ClearNotches removes them along with the
            // straight ones. They are read after FillContour, so these are the ones the new border
            // carries.
            for (int i = 0; i < border->GetObliqueNotchCount(); ++i)
                slant.emplace_back(border->GetObliqueNotchRecord(i), border->GetObliqueNotchEndRecord(i),
                                   border->GetObliqueNotchLength(i));
            border->ClearNotches();
            for (const auto& [point, end, length] : slant) {
                border->AddObliqueNotchRecord(point);
                border->AddObliqueNotchLength(length);
                border->AddObliqueNotchEndRecord(end);
            }
            border->ClearSegments();
        }
    });
    return 1;
}

} // namespace

void InstallSeamBodies()
{
    InstallOperatorBody(1063, {.build = BuildSeam});
}

} // namespace kv::ops
