// Quilting stitch lines on a pattern piece: copies of a shape line laid at
// steps along one or two borders, clipped to the piece, notched at the
// outline, shortened, cut into dashes or thickened, and stored as draft
// points and lines attached to the piece as marks.

#include "operators/opbuttonhole.h"
#include "operators/ophatch.h"
#include "operators/opgeometry.h"
#include "operators/oprecordedit.h"

#include "draft/detal.h"
#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/sheet.h"
#include "geometry/helpers.h"
#include "geometry/planarmath.h"
#include "geometry/textfunctions.h"
#include "interpreter/calculator.h"
#include "platform/strings.h"
#include "settings/paramscommon.h"

#include <QPoint>

namespace kv::ops {

namespace {

// The operand row is read from left to right and evaluation stops where the row ends, so a
// half-entered row still previews what is known so far. Each of two borders yields a start, an
// end, a stitch count and a signed step; from these one line per step is laid, then clipped,
// notched, shortened, dashed and thickened in that order. The stages share arrays that run side by
// side, with two points and two parameters to a line, so a stage that drops or splits lines has to
// keep the others in step. Draft records are written at the very end, and just when no preview
// list was passed.
enum : unsigned {
    IDS_FIRST_BORDER_SHORT = 17056,
    IDS_SECOND_BORDER_SHORT = 17057,
    IDS_BAD_DASH = 17067,
    IDS_BAD_GAP = 17068,
    IDS_CM = 2043,
};

// A dash or gap within this distance of zero counts as zero, so a rounding remainder on either
// side of zero raises no error.
constexpr double kTiny = 0.0001;

// A copy of the line; arcs become splines over their whole range.
std::unique_ptr<CICGeomLine> NoArcCopy(const CICGeomLine& line)
{
    // LayOut can stretch segments and splines between two points. An arc left as it is would fall
    // into its last branch, which merely moves the shape and ignores the second border.
    if (const auto* arc = dynamic_cast<const CICGeomArch*>(&line)) {
        auto spline = std::make_unique<CICGeomSplain>();
        spline->MakeFromLine(arc, arc->GetStartParam(), arc->GetEndParam(), 1);
        return spline;
    }
    return CloneLine(line);
}

// Distance from p to its foot on the line. ReadBorder compares it with near to decide whether a
// point lies on its border.
double DistanceToLine(const CICGeomLine& line, const CICGeomPoint& p)
{
    CICGeomPoint foot;
    line.Project(&p, &foot, nullptr);
    return p.DistanceTo(foot);
}

// Parameter of the foot of p on the line. ReadBorder asks for it again after cutting or reversing
// a border, as a value taken earlier need not hold for the changed line.
double ParamOf(const CICGeomLine& line, const CICGeomPoint& p)
{
    double t = 0.0;
    line.Project(&p, nullptr, &t);
    return t;
}

// The distance is signed: callers pass a negative d to walk against the direction of the line.
CICGeomPoint Along(const CICGeomLine& line, const CICGeomPoint& from, double d)
{
    CICGeomPoint out;
    line.PointAtDistanceFrom(&from, d, &out);
    return out;
}

// One border of the stitch family and the steps laid along it.
struct Border
{
    std::unique_ptr<CICGeomLine> line;
    // Steps start at P and stop at E; tP and tE are their parameters on the line. If tE is below
    // tP the steps run against the line's direction.
    CICGeomPoint P, E;
    double tP = 0.0, tE = 0.0;
    // Set when the end operand is "-". The border then runs across the sheet, and stitches may
    // also lie on the far side of the given P.
    bool toEdge = false;
    // Number of stitches this border asks for. Zero leaves the placing to the other border, see
    // LayOut.
    int count = 0;
    double step = 0.0;
};

// State of a single evaluation: BuildStitchLines makes a new object for each call, so flags such
// as hatched and offset start out false. A null preview means the row is carried out, otherwise
// shapes are only shown. n is the number of operands entered and decides how far Run gets.
class StitchBody
{
public:
    StitchBody(CICInterpretator& in, CICPreviewList* preview) : in(in), preview(preview), n(Count(in)) {}

    // Returns 1 only after Create has run; stopping earlier gives 0. A test such as n < 3 stands
    // before the first use of operand 2, since operands count from 0.
    int Run()
    {
        RequireSheet(in);
        near = Near(in);
        ReadSheet();
        if (n < 2)
            return 0;
        const CICGeomLine* shape = LineOf(in, 1);
        if (shape == nullptr)
            return 0;
        line0 = NoArcCopy(*shape);
        if (n < 5)
            Show(*line0);
        line0->GetStartPoint(&S0);
        line0->GetEndPoint(&E0);
        if (n < 3)
            return 0;
        // An operand that is not a point stands for the shape's own start. The distance to S0 is
        // then zero, so B1 becomes S0 unless the shape is closed.
        first.P = IsPointOperand(in, 2) ? PointOf(in, 2) : S0;
        PointMark(in, first.P, preview, nullptr);
        // The shape's end nearer to P becomes B1, the point carried along the first border, and
        // the other becomes B2. For a shape from (0,0) to (100,0) and P at (90,5), B1 is (100,0)
        // and orientation is 1. LayOut needs orientation to hand over fitted points in the right
        // order.
        if (first.P.DistanceTo(E0) <= first.P.DistanceTo(S0)) {
            B1 = E0, tB1 = line0->GetEndParam(), B2 = S0, tB2 = line0->GetStartParam(), orientation = 1;
        } else {
            B1 = S0, tB1 = line0->GetStartParam(), B2 = E0, tB2 = line0->GetEndParam(), orientation = 0;
        }
        if (n < 5)
            ShowMoved(first.P.x - B1.x, first.P.y - B1.y);
        if (n < 4)
            return 0;
        // ReadBorder may replace B1 and tB1 by the place where the shape crosses the border, so
        // code below must not assume that B1 is still an end of the shape.
        if (!ReadBorder(first, 2, 3, 4, 5, &B1, &tB1, IDS_FIRST_BORDER_SHORT, nullptr))
            return 0;
        // While the second border is incomplete, copies of the shape show where the first border
        // alone would put the stitches.
        if (n < 10)
            for (int k = 0; k < first.count; ++k) {
                const CICGeomPoint q = Along(*first.line, first.P, k * first.step);
                ShowMoved(q.x - B1.x, q.y - B1.y);
            }
        if (n < 7)
            return 0;
        second.P = IsPointOperand(in, 6) ? PointOf(in, 6) : E0;
        PointMark(in, second.P, preview, nullptr);
        if (n < 8)
            return 0;
        // The first border's end is passed along so that a second border running to the sheet's
        // edge points to the same side. Otherwise the stitches would join opposite ends and cross
        // each other.
        if (!ReadBorder(second, 6, 7, 8, 9, &B2, &tB2, IDS_SECOND_BORDER_SHORT, &first.E))
            return 0;
        if (n < 10)
            return 0;
        LayOut();
        // Ten operands are enough to build, because Finish has a default for each later one. A
        // preview of such a row stops at the lines as laid out.
        if (preview != nullptr && n < 11) {
            ShowLines(true);
            return 0;
        }
        return Finish();
    }

private:
    void ReadSheet()
    {
        const CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
        const CICSheetRect r = sheet != nullptr ? sheet->GetRect() : CICSheetRect{};
        sheetRecord = sheet != nullptr ? sheet->GetRecord() : nullptr;
        // The corners go round the sheet in order, and the index modulo 4 below joins the last
        // corner to the first, which closes the outline.
        const CICGeomPoint corners[4] = {{double(r.left), double(r.top)},
                                         {double(r.left), double(r.bottom)},
                                         {double(r.right), double(r.bottom)},
                                         {double(r.right), double(r.top)}};
        for (int i = 0; i < 4; ++i)
            edges[i] = MakeSegment(corners[i], corners[(i + 1) % 4]);
        // No two points of the sheet are farther apart than this, 5000 for a sheet of 3000 by
        // 4000. ReadBorder uses it as a length that surely carries a straight border past the
        // edges.
        diagonal = corners[0].DistanceTo(corners[2]);
        if (const CICParamsCommon* params = GetAppParams())
            params->GetOutputUnitsInfo(&unitFactor, &unitName, &unitDecimals);
    }

    void Show(const CICGeomObject& geom) { in.AddAuxGeometry(&geom, preview, nullptr); }
    void ShowMoved(double dx, double dy)
    {
        // This is also reached when the row is carried out; leaving here spares a copy that nobody
        // would see.
        if (preview == nullptr)
            return;
        std::unique_ptr<CICGeomLine> copy = CloneLine(*line0);
        copy->Move(dx, dy);
        Show(*copy);
    }
    void ShowLines(bool ends)
    {
        if (preview == nullptr)
            return;
        for (size_t i = 0; i < lines.size(); ++i) {
            Show(*lines[i]);
            if (ends) {
                // Line i owns points 2i and 2i + 1, the ends at the first and at the second
                // border.
                Show(points[2 * i]);
                Show(points[2 * i + 1]);
            }
        }
    }

    // A border through P (operand p) given by operand l, ending as operand
    // e says, with the steps of operand s; false when the row stops before
    // the steps. With `other`, the border is the second one and is turned
    // to end on the side of the first border's end.
    bool ReadBorder(Border& b, int p, int l, int e, int s, CICGeomPoint* base, double* tBase, unsigned shortId,
                    const CICGeomPoint* other)
    {
        const bool given = IsLineOperand(in, l);
        if (given) {
            b.line = NoArcCopy(*LineOf(in, l));
        } else {
            // Without a border line the border is a perpendicular to the shape taken at P. It is
            // provisional, since an end point given later replaces it by the straight line from P
            // to that point.
            auto perpendicular = std::make_unique<CICGeomSegment>();
            line0->MakePerpendicular(&b.P, perpendicular.get());
            perpendicular->RecalcLength();
            b.line = std::move(perpendicular);
        }
        b.tP = ParamOf(*b.line, b.P);
        // near is the tolerance for lying on the line: with near at 12, a point 12 away is
        // accepted and one 13 away raises the error.
        if (DistanceToLine(*b.line, b.P) > near)
            in.RaiseInterpreterError(e, IDS_POINT_NOT_ON_LINE, Text(in, p), Text(in, l));
        // The end operand is not entered yet. The arrow shows which way the border runs at P, and
        // with it the side to which a positive distance will lead.
        if (n <= e) {
            Show(*b.line);
            in.AddAuxDirectionArrow(b.P.x, b.P.y, b.line->GetTangentAngle(b.tP), preview, sheetRecord, 0);
            return false;
        }
        if (IsPointOperand(in, e)) {
            b.E = PointOf(in, e);
            if (given) {
                if (DistanceToLine(*b.line, b.E) > near)
                    in.RaiseInterpreterError(e, IDS_POINT_NOT_ON_LINE, Text(in, e), Text(in, l));
                b.tE = ParamOf(*b.line, b.E);
            } else {
                // The new segment starts at P, so its parameters are simply 0 at P and the
                // distance to E at the other end; no projection is needed.
                b.line = MakeSegment(b.P, b.E);
                b.tP = 0.0;
                b.tE = b.P.DistanceTo(b.E);
            }
        } else {
            // Lengthening both ends by the sheet's diagonal lets a short border reach the sheet's
            // edges or the entered distance before it is cut to size.
            b.line->Extend(0, diagonal, nullptr);
            b.line->Extend(0, -diagonal, nullptr);
            if (Text(in, e).trimmed() == u"-") {
                b.toEdge = true;
                const CICGeomLine* edgeLines[4] = {edges[0].get(), edges[1].get(), edges[2].get(), edges[3].get()};
                CICGeomPoint found[4];
                double params[4] = {};
                // Of four crossings the two in the middle bound the part that is kept.
                if (b.line->CollectIntersections(4, edgeLines, 4, found, params, near) == 4)
                    b.line->CutByParams(params[1], params[2]);
                if (other != nullptr) {
                    CICGeomPoint a, z;
                    b.line->GetStartPoint(&a);
                    b.line->GetEndPoint(&z);
                    // If the first border ends at (0,100) and this one runs from (50,90) to
                    // (50,-100), its end is farther away than its start, so it is reversed and
                    // both borders then end on the same side.
                    if (other->DistanceTo(z) > other->DistanceTo(a))
                        b.line->Reverse(1);
                }
                b.tP = ParamOf(*b.line, b.P);
                b.tE = b.line->GetEndParam();
                b.line->GetEndPoint(&b.E);
            } else {
                const double v = Num(in, e);
                // A distance of about zero gives neither a direction nor room for steps. The
                // message shows the value converted to the output unit.
                if (std::fabs(v) < near)
                    in.RaiseInterpreterError(e, shortId, unitDecimals, std::fabs(v) / unitFactor, unitName);
                // The sign of v chooses the side of P. The parameters are taken after the cut,
                // because P and E are then the ends of the border.
                b.E = Along(*b.line, b.P, v);
                b.line->CutByPoints(&b.P, &b.E);
                b.tP = ParamOf(*b.line, b.P);
                b.tE = ParamOf(*b.line, b.E);
            }
        }
        PointMark(in, b.E, preview, nullptr);
        if (n < 10)
            Show(*b.line);

        // When the shape crosses the border, the crossing replaces the shape's end as the point
        // carried along it. A shape from (0,0) to (100,0) and an upright border at x = 10 give the
        // base (10,0), so copies slide with that point on the border.
        CICGeomPoint crossing[2];
        double tCrossing[2] = {};
        if (line0->Intersect(b.line.get(), 2, crossing, tCrossing) > 0) {
            *base = crossing[0];
            *tBase = tCrossing[0];
        }
        // Before the step operand is entered, the shape is shown at both ends of the first border
        // to mark the range it will cover.
        if (other == nullptr && n < 6) {
            ShowMoved(b.P.x - base->x, b.P.y - base->y);
            ShowMoved(b.E.x - base->x, b.E.y - base->y);
        }
        if (n <= s)
            return false;

        double ta = 0.0, tb = 0.0;
        double length = b.line->GetLengthBetweenPoints(&b.P, &b.E, &ta, &tb);
        const double h = Num(in, s);
        b.step = 0.0;
        // Above near the operand is the distance between stitches; otherwise it is taken as a
        // stitch count, entered with a minus sign.
        if (h > near) {
            if (b.toEdge) {
                const double start = b.line->GetStartParam();
                // Counts the whole steps that fit between the border's start and P, and moves P
                // back by that many from the base. With P 250 from the start, the base at P and h
                // = 100, m is -2 and the new P lies 50 from the start. The stitches then fill both
                // sides and still hit the base.
                int m = int(std::fabs(b.line->GetLength(b.tP, start)) / h);
                if (start < b.tP)
                    m = -m;
                b.P = Along(*b.line, *base, h * m);
                length = b.line->GetLengthBetweenPoints(&b.P, &b.E, &ta, &tb);
            }
            // The stitch at P counts too: a length of 950 with steps of 100 gives 10 stitches, and
            // the remaining 50 stay empty at the end.
            b.count = int(length / h) + 1;
            b.step = h;
        } else {
            const double factor = in.Calculator().GetUnitFactor();
            // Dividing by the unit factor gives back the number as entered: with a factor of 100,
            // -500 becomes 5 stitches. On a length of 400 these get four steps of 100. A single
            // stitch keeps step 0 and sits at P, which also avoids dividing by zero.
            b.count = -RoundToInt(factor != 0.0 ? h / factor : h);
            if (b.count > 1)
                b.step = length / (b.count - 1);
        }
        // Along measures in the line's own direction, so steps towards a smaller parameter have to
        // be negative.
        if (b.tE < b.tP)
            b.step = -b.step;
        return true;
    }

    // Makes one stitch per step and appends its two ends to points. Two borders with counts are
    // joined step by step and the smaller count decides: 8 and 5 give 5 lines. With a count of 0
    // on one side, the other border places the stitches alone.
    void LayOut()
    {
        const int c1 = first.count, c2 = second.count;
        int N = 0;
        if (c1 > 0 && c2 > 0)
            N = std::min(c1, c2);
        else if (c2 == 0)
            N = std::max(c1, 0);
        else if (c1 == 0)
            N = std::max(c2, 0);
        for (int k = 0; k < N; ++k) {
            CICGeomPoint q1, q2, S, E;
            if (c1 > 0)
                q1 = Along(*first.line, first.P, k * first.step);
            if (c2 > 0)
                q2 = Along(*second.line, second.P, k * second.step);
            std::unique_ptr<CICGeomLine> stitch;
            if (c1 != 0 && c2 != 0) {
                stitch = CloneLine(*line0);
                if (auto* segment = dynamic_cast<CICGeomSegment*>(stitch.get())) {
                    // Setting both ends makes the stitch run from the first to the second border,
                    // whichever way the shape was drawn.
                    segment->SetStartPoint(q1);
                    segment->SetEndPoint(q2);
                    segment->RecalcLength();
                } else if (auto* spline = dynamic_cast<CICGeomSplain*>(stitch.get())) {
                    // Just the part of the shape between its two base points is fitted, not any
                    // overhang beyond the borders. With orientation 1 the first border belongs to
                    // the shape's end, hence the swapped points.
                    spline->MakeFromLine(line0.get(), tB1, tB2, 0);
                    if (orientation == 0)
                        spline->FitToPoints(q1, q2);
                    else
                        spline->FitToPoints(q2, q1);
                } else {
                    // Other shapes cannot be fitted: the shape moved to Q1.
                    stitch->Move(q1.x - B1.x, q1.y - B1.y);
                }
                S = q1;
                E = q2;
            } else {
                // One border places the stitch, so the copy keeps its form and is only moved.
                // Where it meets a border it is to end there; where it does not, the shape's own
                // base point serves as the end.
                stitch = CloneLine(*line0);
                if (c1 > 0)
                    stitch->Move(q1.x - B1.x, q1.y - B1.y);
                else
                    stitch->Move(q2.x - B2.x, q2.y - B2.y);
                CICGeomPoint found[2];
                double t[2] = {};
                const bool crossS = stitch->Intersect(first.line.get(), 2, found, t) > 0;
                if (crossS)
                    S = found[0];
                else
                    stitch->GetPoint(tB1, &S);
                const bool crossE = stitch->Intersect(second.line.get(), 2, found, t) > 0;
                if (crossE)
                    E = found[0];
                else
                    stitch->GetPoint(tB2, &E);
                // Ends that fall together would leave a line without length. Because such steps
                // are left out, the index of a line need not equal its step k.
                if (S.DistanceTo(E) < near)
                    continue;
                if (crossS || crossE)
                    stitch->CutByPoints(&S, &E);
            }
            lines.push_back(std::move(stitch));
            points.push_back(S);
            points.push_back(E);
        }
    }

    // Keeps the pieces of every line whose middles are not outside the
    // piece's outline.
    void Clip()
    {
        const int stitches = int(lines.size());
        // These two indices mark which lines came from the first and the last stitch. ReusedPoint
        // needs them once clipping has split stitches; without an outline each stitch is a single
        // line.
        lastOfFirst = 0;
        firstOfLast = stitches - 1;
        if (border == nullptr)
            return;
        LineArray clipped;
        PointArray clippedPoints;
        for (int v = 0; v < stitches; ++v) {
            // Taken before the last stitch adds its pieces, so it is the index of its first piece.
            if (v == stitches - 1)
                firstOfLast = int(clipped.size());
            CICGeomPoint p[10];
            double t[10] = {};
            const int m = border->CollectCrossings(lines[v].get(), 10, p, t);
            for (int i = 0; i + 1 < m; ++i) {
                double x = 0.0, y = 0.0;
                // Neighbouring crossings bound a stretch that lies wholly inside or outside, so
                // testing its middle is enough. Crossings at 10, 40, 60 and 90 give middles 25, 50
                // and 75; if 50 falls into a recess of the outline, two pieces remain.
                lines[v]->GetPointAt((t[i] + t[i + 1]) * 0.5, &x, &y);
                if (PointInPolygon(RoundToInt(x), RoundToInt(y), polygon) == -1)
                    continue;
                std::unique_ptr<CICGeomLine> piece = CloneLine(*lines[v]);
                piece->CutByParams(t[i], t[i + 1]);
                clipped.push_back(std::move(piece));
                clippedPoints.push_back(p[i]);
                clippedPoints.push_back(p[i + 1]);
                // The crossing parameters are stored here, and Finish therefore fills params
                // itself only when there is no outline.
                params.push_back(t[i]);
                params.push_back(t[i + 1]);
            }
            // If nothing of the first stitch is left this becomes -1, and then no line counts as
            // part of it.
            if (v == 0)
                lastOfFirst = int(clipped.size()) - 1;
        }
        lines = std::move(clipped);
        points = std::move(clippedPoints);
    }

    // One slot per line end, at 2v for the start and 2v + 1 for the end of line v. Ends without a
    // notch keep an unset slot so that the positions stay aligned with points.
    struct Notch
    {
        bool set = false;
        CICGeomPoint snapped, inner;
    };

    void MakeNotches(double length)
    {
        // The slots are made even when no notches are wanted, because RemoveLine erases from this
        // array by line index.
        notches.assign(2 * lines.size(), Notch{});
        if (border == nullptr || length <= near)
            return;
        for (size_t v = 0; v < lines.size(); ++v) {
            const CICGeomLine& line = *lines[v];
            std::unique_ptr<CICGeomLine> longer = CloneLine(line);
            // A clipped line ends right on the outline, where a crossing could be missed by
            // rounding. Lengthening a copy on both sides makes it pass through.
            longer->Extend(0, 2.0 * near, nullptr);
            longer->Extend(0, -2.0 * near, nullptr);
            CICGeomPoint c[4];
            double t[4] = {};
            const int m = border->CollectCrossings(longer.get(), 4, c, t);
            if (m < 3)
                continue;
            const double sigma = line.GetEndParam() > line.GetStartParam() ? 1.0 : -1.0;
            // The outermost entries are passed over and their neighbours taken. With three entries
            // both are the same crossing, and the test against near / 3 below lets only an end
            // close to it be notched.
            const CICGeomPoint crossing[2] = {c[1], c[m - 2]};
            for (int k = 0; k < 2; ++k) {
                CICGeomPoint& end = points[2 * v + k];
                if (end.DistanceTo(crossing[k]) >= near / 3.0)
                    continue;
                // The line's end moves onto the crossing itself, so that stitch and notch can
                // share one point in the draft.
                end = crossing[k];
                Notch& notch = notches[2 * v + k];
                notch.snapped = end;
                // sigma turns the distance so that it leads into the line from either end.
                notch.inner = Along(line, end, (k == 0 ? sigma : -sigma) * length);
                // A notch whose inner end is outside or on the outline is not kept.
                notch.set = PointInPolygon(RoundToInt(notch.inner.x), RoundToInt(notch.inner.y), polygon) == 1;
            }
        }
    }

    // Lines, lengths, points, params and notches are indexed together, so all of them lose the
    // entry at once. map is not touched, as Dash fills it after the shortening.
    void RemoveLine(size_t v)
    {
        lines.erase(lines.begin() + long(v));
        lengths.erase(lengths.begin() + long(v));
        points.erase(points.begin() + long(2 * v), points.begin() + long(2 * v + 2));
        params.erase(params.begin() + long(2 * v), params.begin() + long(2 * v + 2));
        notches.erase(notches.begin() + long(2 * v), notches.begin() + long(2 * v + 2));
    }

    // Shortens every line at its start (k = 0) or end (k = 1); lines that
    // would keep less than a millimetre go.
    void Offset(int k, double o)
    {
        if (o < near)
            return;
        for (size_t v = 0; v < lines.size();) {
            // Compared with the length that is left: of 100, an offset of 90 keeps 10 and passes,
            // while 95 removes the line. v stays put after a removal because the next line has
            // moved into its place.
            if (o > lengths[v] - 10.0) {
                RemoveLine(v);
                continue;
            }
            const double sigma = params[2 * v] < params[2 * v + 1] ? 1.0 : -1.0;
            CICGeomPoint& end = points[2 * v + k];
            end = Along(*lines[v], end, (k == 0 ? sigma : -sigma) * o);
            const CICGeomPoint& a = points[2 * v];
            const CICGeomPoint& b = points[2 * v + 1];
            // The two points are handed over in the order of rising parameters, whichever way the
            // stitch runs.
            if (sigma > 0)
                lines[v]->CutByPoints(&a, &b);
            else
                lines[v]->CutByPoints(&b, &a);
            // The shortening at the other end and the dashes both start from this length, so it
            // has to follow the cut.
            lengths[v] -= o;
            ++v;
        }
        // Create gives a shortened end another number, and CreateNotchPoints no longer lets a
        // notch share it, since the end has left the outline.
        offset[k] = true;
    }

    // From here on lines and points hold dashes, while notches stays per stitch. map is the link
    // between them: entry i is the index of the first dash of stitch i.
    void Hatch(int q, double dash, double gap)
    {
        LineArray dashes;
        PointArray dashPoints;
        MakeHatchLines(lines, lengths, points, &params, q, near, dash, gap, &map, &dashes, &dashPoints);
        lines = std::move(dashes);
        points = std::move(dashPoints);
        hatched = true;
    }

    void CheckLength(double value, int k, unsigned id, int on, const QString& nearText)
    {
        // Accepts about zero, meaning none, or at least near. With near at 12, the values 0 and 12
        // pass while 5 and -1 raise the error.
        if (value < -kTiny || (value > kTiny && value < near))
            in.RaiseInterpreterError(on, id, Text(in, k), nearText);
    }

    // Returns whether the row goes on to the creation stage.
    bool Dash()
    {
        map.resize(lines.size());
        // Until dashes are cut each stitch is its own first dash, so lookups through map work in
        // both cases.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = int(i);
        QString nearText;
        FormatMinDecimals(3, near / 100.0, &nearText);
        nearText += QLatin1Char(' ') + kv::LoadStr(IDS_CM);
        const int q = n > 16 ? RoundToInt(Num(in, 16)) : 1;
        // Hatch replaces the lines by dashes, so it may run just once per evaluation. The earlier
        // stages call it only when the row ends right there; a longer row waits until dash and gap
        // are both known.
        if (n == 17 && q >= 2)
            Hatch(q, 0.0, 0.0);
        if (preview != nullptr && n < 18)
            return ShowAndStop(false);
        if (n < 18)
            return true;
        const double dash = Num(in, 17);
        CheckLength(dash, 17, IDS_BAD_DASH, 10, nearText);
        if (n == 18 && (q >= 2 || dash >= near))
            Hatch(q, dash, 0.0);
        if (preview != nullptr && n == 18)
            return ShowAndStop(false);
        if (n < 19)
            return true;
        const double gap = Num(in, 18);
        CheckLength(gap, 18, IDS_BAD_GAP, 11, nearText);
        if (q >= 2 || dash >= near || gap >= near)
            Hatch(q, dash, gap);
        return true;
    }

    bool ShowAndStop(bool ends)
    {
        // A type below 1 stores no lines in Create, so none are shown here either. The result is
        // false so that callers can return it directly, which Finish turns into 0.
        if (type >= 1)
            ShowLines(ends);
        return false;
    }

    int Finish()
    {
        // Any operand other than a piece gives null; the stitches are then stored without
        // clipping, notches or marks.
        pieceObject = n > 10 ? dynamic_cast<CICDetalDraft*>(Op(in, 10).m_pObject) : nullptr;
        if (pieceObject != nullptr) {
            CopyToPreview(in, 10, preview);
            border = dynamic_cast<CICDetalContourDraft*>(pieceObject->GetDetal().GetBorder());
            if (border != nullptr) {
                int count = 0;
                QVector<QPoint> outline;
                border->Approximate(count, outline);
                polygon = outline;
                // An outline without points cannot answer inside or outside, so it is treated as
                // no outline.
                if (polygon.isEmpty())
                    border = nullptr;
            }
        }
        Clip();
        if (preview != nullptr && n < 13)
            ShowLines(true);
        if (preview != nullptr && n < 12)
            return 0;
        MakeNotches(n > 11 ? Num(in, 11) : 0.0);
        if (preview != nullptr) {
            for (const Notch& notch : notches)
                if (notch.set)
                    Show(notch.inner);
            if (n < 13)
                return 0;
        }
        // From 1 on the lines are stored, and from 2 on they are also attached to the piece as
        // marks. The default is 2.
        type = n > 12 ? Op(in, 12).m_nValue : 2;
        if (preview != nullptr && n < 15)
            return ShowAndStop(true);
        style = n > 13 ? Op(in, 13).m_nValue : 0;

        const bool clipped = border != nullptr;
        lengths.resize(lines.size());
        if (!clipped)
            params.resize(2 * lines.size());
        for (size_t v = 0; v < lines.size(); ++v) {
            double ta = 0.0, tb = 0.0;
            lengths[v] = lines[v]->GetLengthBetweenPoints(&points[2 * v], &points[2 * v + 1], &ta, &tb);
            if (!clipped) {
                params[2 * v] = ta;
                params[2 * v + 1] = tb;
            }
        }
        // The start is shortened before the end, and the second call already sees the reduced
        // lengths. Both must come before the dashes, which are cut from the finished stitches.
        Offset(0, n > 14 ? Num(in, 14) : 0.0);
        if (preview != nullptr && n < 16)
            return ShowAndStop(true);
        Offset(1, n > 15 ? Num(in, 15) : 0.0);
        if (preview != nullptr && n < 17)
            return ShowAndStop(true);
        if (!Dash())
            return 0;
        if (preview != nullptr && n < 20)
            return ShowAndStop(false);
        const double thickness = n > 19 ? Num(in, 19) : 0.0;
        // Up to 9.0 the lines stay plain. Beyond that, lines holds groups of four sides per thick
        // line, on which the numbering in Create and the marks in UpdatePiece rely.
        if (thickness > 9.0) {
            MakeThickLines(&lines, &points, thickness);
            thick = true;
        }
        if (preview != nullptr)
            return ShowAndStop(false);
        Create();
        return 1;
    }

    BYTE* Add(const CICGeomObject& geom, const QString& prefix, int number)
    {
        CICDraft* draft = in.GetDraft();
        QString name = prefix + Text(in, 0) + QString::asprintf("%d", number);
        draft->MakeNameUnique(name);
        draft->AddGeomObject(&geom, name);
        // The record just added is taken to be the last one, and its pointer is what marks and
        // notches refer to.
        draft->Last();
        return draft->GetCurRecordPtr();
    }

    // The record of an operand point that an end of line l coincides with,
    // null when the end gets a point of its own.
    BYTE* ReusedPoint(int l, const CICGeomPoint& end)
    {
        // The start points of the borders are matched against the first stitch, the end points
        // against the last. An end point also needs a negative step operand, a count, because then
        // the last stitch lands on it instead of stopping short.
        const struct {
            int op, stepOp;
            const CICGeomPoint* at;
            bool onFirst;
        } candidates[4] = {{2, -1, &first.P, true}, {6, -1, &second.P, true}, {4, 5, &first.E, false},
                           {8, 9, &second.E, false}};
        for (const auto& c : candidates) {
            const bool position = c.onFirst ? l <= lastOfFirst : l >= firstOfLast;
            if (!position || !IsPointOperand(in, c.op) || (c.stepOp >= 0 && Num(in, c.stepOp) >= 0.0))
                continue;
            const CICGeomPoint given = PointOf(in, c.op);
            if (end.IsEqual(&given))
                return Rec(in, c.op);
        }
        return nullptr;
    }

    // The stitch line a dash belongs to, and whether the dash is its first
    // or last one.
    void DashPlace(int l, int* stitch, bool* isFirst, bool* isLast) const
    {
        int i = 0;
        // With map {0, 3, 5} and seven dashes, dash 4 belongs to stitch 1. That stitch ends before
        // index 5, so dash 4 is its last one but not its first.
        while (i + 1 < int(map.size()) && map[size_t(i) + 1] <= l)
            ++i;
        const int end = i + 1 < int(map.size()) ? map[size_t(i) + 1] : int(lines.size());
        *stitch = i;
        *isFirst = map[size_t(i)] == l;
        *isLast = end - 1 == l;
    }

    void Create()
    {
        const QString linePrefix = Text(in, 1);
        const QString pointPrefix =
            IsPointOperand(in, 2) ? Text(in, 2) : IsPointOperand(in, 6) ? Text(in, 6) : QString();
        const CICGeomLine* shape = LineOf(in, 1);
        lineRecords.assign(lines.size(), nullptr);
        // In a group of four thick sides each side brings one corner, the next side supplying its
        // other end, so one point per line is enough.
        pointRecords.assign(thick ? lines.size() : 2 * lines.size(), nullptr);
        if (type >= 1) {
            for (size_t l = 0; l < lines.size(); ++l) {
                const int L = int(l);
                if (thick) {
                    // Each group of four has its own ten, starting at 15: the first gets 15 to 18
                    // and the second 25 to 28, so side 6 has number 27.
                    const int number = 15 + 10 * (L / 4) + L % 4;
                    pointRecords[l] = Add(points[2 * l], pointPrefix, number);
                    lineRecords[l] = Add(*lines[l], linePrefix, number);
                    continue;
                }
                // A piece of the first stitch that equals the given shape uses the shape's record,
                // so the draft gets no duplicate.
                if (L <= lastOfFirst && shape != nullptr && lines[l]->IsEqual(shape))
                    lineRecords[l] = Rec(in, 1);
                else
                    lineRecords[l] = Add(*lines[l], linePrefix, 10 * (L + 1));
                for (int k = 0; k < 2; ++k) {
                    const CICGeomPoint& end = points[2 * l + size_t(k)];
                    BYTE* record = ReusedPoint(L, end);
                    if (record == nullptr) {
                        // The last digit tells the kind of point: 1 and 2 for ends where the
                        // stitch was laid, 5 and 6 for shortened ends. The third line has ends 31
                        // and 32, or 35 and 36 once shortened.
                        int c = L, d = offset[k] ? 5 : 1;
                        if (hatched) {
                            int stitch = 0;
                            bool isFirst = false, isLast = false;
                            DashPlace(L, &stitch, &isFirst, &isLast);
                            d = 5;
                            // An outer end of a dashed stitch is numbered by the stitch, as if
                            // there were no dashes. Ends between dashes are numbered by dash, with
                            // 5 or 6.
                            if (!offset[k] && (k == 0 ? isFirst : isLast))
                                c = stitch, d = 1;
                        }
                        record = Add(end, pointPrefix, 10 * (c + 1) + d + k);
                    }
                    pointRecords[2 * l + size_t(k)] = record;
                }
            }
        }
        // This has to follow the loop above, because a notch may start at a line's end that was
        // stored there.
        CreateNotchPoints(pointPrefix);
        if (pieceObject != nullptr)
            UpdatePiece();
    }

    void CreateNotchPoints(const QString& pointPrefix)
    {
        notchBase.assign(notches.size(), nullptr);
        notchInner.assign(notches.size(), nullptr);
        if (pieceObject == nullptr)
            return;
        const int stitches = int(notches.size() / 2);
        for (int l = 0; l < stitches; ++l) {
            for (int k = 0; k < 2; ++k) {
                const Notch& notch = notches[size_t(2 * l + k)];
                if (!notch.set)
                    continue;
                BYTE* base = nullptr;
                if (!thick && type >= 1 && !offset[k]) {
                    const int firstDash = hatched ? map[size_t(l)] : l;
                    // The dashes of stitch l run up to the first dash of the next stitch, or to
                    // the end of lines for the last one. Its outer end is the start of the first
                    // or the end of the last of them.
                    const int nextFirst = hatched ? (l + 1 < stitches ? map[size_t(l) + 1] : int(lines.size())) : l + 1;
                    const int dash = k == 0 ? firstDash : nextFirst - 1;
                    if (nextFirst > firstDash && dash >= 0 && dash < int(lines.size()))
                        base = pointRecords[size_t(2 * dash + k)];
                }
                if (base == nullptr)
                    base = Add(notch.snapped, pointPrefix, 10 * (l + 1) + k + 1);
                notchBase[size_t(2 * l + k)] = base;
                // The inner ends take the digits 3 and 4, clear of the line ends at 1, 2, 5 and 6.
                notchInner[size_t(2 * l + k)] = Add(notch.inner, pointPrefix, 10 * (l + 1) + k + 3);
            }
        }
    }

    void AddMark(CICDetal& detal, const std::vector<BYTE*>& pointsOf, const std::vector<BYTE*>& linesOf)
    {
        CICDetalContourDraft mark;
        mark.SetDraft(in.GetDraft());
        CICDetalKindMark kind;
        // Negative styles are stored one lower, so -1 becomes -2, while 0 and above stay as they
        // are.
        kind.SetStyle(int16_t(style < 0 ? style - 1 : style));
        mark.SetKind(&kind);
        for (size_t i = 0; i < pointsOf.size(); ++i) {
            mark.AddPointRecord(pointsOf[i]);
            // A closed mark repeats its first point and so has one point more than lines: five
            // points and four lines for a thick stitch.
            if (i < linesOf.size())
                mark.AddLineRecord(linesOf[i]);
        }
        mark.UpdateLineParams(1);
        mark.ApplyMarkStyle();
        detal.AddCopy(&mark);
    }

    void UpdatePiece()
    {
        EditDraftRecord(*in.GetDraft(), pieceObject->GetRecord(), [&](CICDraftObject& object) {
            auto* piece = dynamic_cast<CICDetalDraft*>(&object);
            if (piece == nullptr)
                throw CInvalidArgException();
            CICDetal& detal = piece->GetDetal();
            if (type >= 2) {
                if (thick) {
                    // Four sides form one closed mark, with the first corner repeated at the end.
                    for (size_t g = 0; g + 3 < lines.size(); g += 4) {
                        std::vector<BYTE*> p = {pointRecords[g], pointRecords[g + 1], pointRecords[g + 2],
                                                pointRecords[g + 3], pointRecords[g]};
                        std::vector<BYTE*> l = {lineRecords[g], lineRecords[g + 1], lineRecords[g + 2],
                                                lineRecords[g + 3]};
                        AddMark(detal, p, l);
                    }
                } else {
                    for (size_t l = 0; l < lines.size(); ++l)
                        if (pointRecords[2 * l] && pointRecords[2 * l + 1] && lineRecords[l])
                            AddMark(detal, {pointRecords[2 * l], pointRecords[2 * l + 1]}, {lineRecords[l]});
                }
            }
            // The outline is taken from the object being edited and not from the border member,
            // which was read from the operand's object earlier.
            auto* outline = dynamic_cast<CICDetalContourDraft*>(detal.GetBorder());
            if (outline == nullptr)
                return;
            for (size_t i = 0; i < notchBase.size(); ++i) {
                if (notchBase[i] == nullptr || notchInner[i] == nullptr)
                    continue;
                // The three calls belong together: each notch adds one base, one length and one
                // end, which keeps the entries of a notch at the same position.
                outline->AddObliqueNotchRecord(notchBase[i]);
                outline->AddObliqueNotchLength(-1.0);
                outline->AddObliqueNotchEndRecord(notchInner[i]);
            }
        });
    }

    CICInterpretator& in;
    CICPreviewList* preview;
    const int n;
    double near = 12.0;
    std::unique_ptr<CICGeomSegment> edges[4];
    double diagonal = 0.0;
    BYTE* sheetRecord = nullptr;
    double unitFactor = 1.0;
    QString unitName;
    int unitDecimals = 1;

    std::unique_ptr<CICGeomLine> line0;
    CICGeomPoint S0, E0, B1, B2;
    double tB1 = 0.0, tB2 = 0.0;
    int orientation = 0;
    Border first, second;

    // lines, points, params, lengths and notches share the line index until Hatch runs, with two
    // entries per line in points, params and notches.
    LineArray lines;
    PointArray points;
    std::vector<double> params;
    std::vector<double> lengths;
    std::vector<Notch> notches;
    std::vector<int> map;
    int lastOfFirst = 0, firstOfLast = 0;
    bool offset[2] = {false, false};
    bool hatched = false, thick = false;
    int type = 2, style = 0;

    CICDetalDraft* pieceObject = nullptr;
    CICDetalContourDraft* border = nullptr;
    QList<QPoint> polygon;
    std::vector<BYTE*> lineRecords, pointRecords, notchBase, notchInner;
};

int BuildStitchLines(CICInterpretator& in, CICPreviewList* preview)
{
    return StitchBody(in, preview).Run();
}

} // namespace

void InstallStitchBodies()
{
    InstallOperatorBody(1178, {.build = BuildStitchLines});
}

} // namespace kv::ops
