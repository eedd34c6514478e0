// Ready-made shapes: a rectangle with four rounded corners, an ellipse (a
// circle without a height) and the plain rectangular piece; each makes its
// outline as new named draft points and lines and, with a piece name, a
// piece over them.

#include "operators/oppieces.h"

#include "operators/opediting.h"
#include "operators/opgeometry.h"

#include "draft/detalcontourdraft.h"
#include "draft/detaldraft.h"
#include "draft/detalkind.h"
#include "draft/draft.h"
#include "geometry/geomarch.h"
#include "geometry/geomsplain.h"
#include "settings/paramscommon.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace kv::ops {

namespace {

enum : unsigned {
    IDS_RECTANGLE_TOO_SMALL = 17035,
    IDS_RADIUS_TOO_BIG = 17036,
    IDS_ELLIPSE_TOO_SMALL = 17048,
};

// A size message: the value in output units with one more decimal than
// the unit shows, then the unit's name.
[[noreturn]] void RaiseSize(CICInterpretator& in, int on, unsigned id, double value)
{
    // Without settings the value is shown unscaled and without a unit name.
    double factor = 1.0;
    QString unit;
    int decimals = 0;
    if (const CICParamsCommon* params = GetAppParams())
        params->GetOutputUnitsInfo(&factor, &unit, &decimals);
    // Guards the division below. With a factor of 10, a value of 5 is reported as 0.5.
    if (factor == 0.0)
        factor = 1.0;
    in.RaiseInterpreterError(on, id, decimals + 1, value / factor, unit);
}

// The new objects of a shape, in outline order, named P/L for the first
// and P/L, template, number for the others.
struct ShapeObjects {
    struct Item {
        std::unique_ptr<CICGeomObject> geom;
        // Selects the name operand in Store and, for the rectangle, whether the record joins the
        // outline as a point or a line.
        bool point;
        // Becomes the name's suffix, except for the first point and the first line, which take the
        // bare name.
        int number;
    };
    // Owns the geometry; the draft and the preview are handed plain pointers. The order matters,
    // because callers match the returned records to these items by index.
    std::vector<Item> items;

    void Add(std::unique_ptr<CICGeomObject> geom, bool point, int number)
    {
        items.push_back({std::move(geom), point, number});
    }
    void AddPoint(const CICGeomPoint& p, int number) { Add(std::make_unique<CICGeomPoint>(p.x, p.y), true, number); }

    // Run: adds them to the draft and returns their records; preview: shows
    // them.
    std::vector<BYTE*> Store(CICInterpretator& in, int pointName, int lineName, int templ, CICPreviewList* preview)
    {
        // Stays empty in a preview, so callers must not index it then.
        std::vector<BYTE*> records;
        bool firstPoint = true, firstLine = true;
        for (const Item& item : items) {
            if (preview != nullptr) {
                in.AddAuxGeometry(item.geom.get(), preview, CurrentSheetRecord(in));
                continue;
            }
            // Points and lines each have their own first item. With point name "A" and template
            // "_", the first point is "A" and a later one numbered 3 is "A_3".
            bool& first = item.point ? firstPoint : firstLine;
            QString name = Text(in, item.point ? pointName : lineName);
            if (!first)
                name += Text(in, templ) + QString::number(item.number);
            first = false;
            CICDraft* draft = in.GetDraft();
            draft->MakeNameUnique(name);
            draft->AddGeomObject(item.geom.get(), name);
            // The object just added is the last record, so its pointer has to be taken before
            // anything else is added.
            records.push_back(draft->GetRecordPtr(draft->GetNumRecords() - 1));
        }
        return records;
    }
};

void StartBorder(CICInterpretator& in, CICDetalContourDraft& outline)
{
    outline.SetDraft(in.GetDraft());
    // The kind object is destroyed at the end of this statement, so the outline cannot rely on the
    // pointer afterwards.
    outline.SetKind(std::make_unique<CICDetalKindBorder>().get());
}

bool HasPieceName(CICInterpretator& in, int k)
{
    // A missing operand and a lone "-" both mean that no piece is wanted.
    return k < Count(in) && Text(in, k).trimmed() != u"-";
}

// A quarter circle about c from angle a to a + π/2 as a spline, run
// backwards so that it goes from the end at a + π/2 to the end at a.
std::unique_ptr<CICGeomSplain> Quarter(const CICGeomPoint& c, double r, double a)
{
    CICGeomArch arc;
    arc.SetCentre(c.x, c.y);
    arc.SetRadius(r);
    arc.SetStartParam(a);
    arc.SetEndParam(a + kGeomPi / 2);
    auto spline = std::make_unique<CICGeomSplain>();
    spline->MakeFromLine(&arc, arc.GetStartParam(), arc.GetEndParam(), 0);
    // The arc is built with growing angle, while the outline runs the other way round. Reversing
    // makes the spline start where the walk enters the corner.
    spline->Reverse(1);
    return spline;
}

// Operand 0 is the name template, 1 and 2 the point and line names, 3 the base point, 4 and 5 the
// offset, 6 and 7 the sizes, 8 the piece name and 9 to 12 the radii. Returns 0 until both sizes
// are given, showing what is known so far.
int BuildRectangle(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    const double near = Near(in);
    const CICGeomPoint base = Count(in) > 3 ? PointOf(in, 3) : CICGeomPoint(0, 0);
    if (Count(in) > 3)
        PointMark(in, base, preview, nullptr, 1.0);
    const CICGeomPoint c(base.x + (Count(in) > 4 ? Num(in, 4) : 0.0), base.y + (Count(in) > 5 ? Num(in, 5) : 0.0));
    if (Count(in) == 5 || Count(in) == 6) {
        if (preview != nullptr)
            in.AddAuxDistanceArrow(base.x, base.y, c.x, c.y, preview, nullptr);
        return 0;
    }
    if (Count(in) < 7)
        return 0;
    const double w = Num(in, 6);
    // Only the magnitude is tested, since a negative size is allowed and means the other
    // direction.
    if (std::fabs(w) < near)
        RaiseSize(in, 6, IDS_RECTANGLE_TOO_SMALL, w);
    if (Count(in) < 8) {
        if (preview != nullptr) {
            const CICGeomSegment bottom(c.x, c.y, c.x + w, c.y);
            const CICGeomPoint end(c.x + w, c.y);
            in.AddAuxGeometry(&bottom, preview, CurrentSheetRecord(in));
            in.AddAuxGeometry(&end, preview, CurrentSheetRecord(in));
        }
        return 0;
    }
    const double h = Num(in, 7);
    if (std::fabs(h) < near)
        RaiseSize(in, 7, IDS_RECTANGLE_TOO_SMALL, h);
    // Moves the origin so that the sizes can be used as positive: with c.x = 100 and w = -30, x0
    // is 70 and aw is 30.
    const double x0 = w < 0 ? c.x + w : c.x;
    const double y0 = h < 0 ? c.y + h : c.y;
    const double aw = std::fabs(w), ah = std::fabs(h);
    // Two points for each corner, equal at first, in the order (x0, y0), then up, across and down
    // again. Rounding moves the two apart along the corner's sides.
    std::array<CICGeomPoint, 8> p = {CICGeomPoint(x0, y0),           CICGeomPoint(x0, y0),
                                     CICGeomPoint(x0, y0 + ah),      CICGeomPoint(x0, y0 + ah),
                                     CICGeomPoint(x0 + aw, y0 + ah), CICGeomPoint(x0 + aw, y0 + ah),
                                     CICGeomPoint(x0 + aw, y0),      CICGeomPoint(x0 + aw, y0)};
    // Radii not given stay 0 and leave their corners sharp.
    double r[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && 9 + k < Count(in); ++k)
        r[k] = Num(in, 9 + k);
    // Each radius is tested together with neighbours of lower number, so the error falls on the
    // later operand. With a 40 by 30 rectangle and radii 20 and 15, the first fits, but 20 + 15
    // exceeds the height of 30 and operand 10 is reported.
    const bool fits[4] = {r[0] <= aw && r[0] <= ah, r[1] <= aw && r[0] + r[1] <= ah, r[2] <= ah && r[1] + r[2] <= aw,
                          r[2] + r[3] <= ah && r[0] + r[3] <= aw};
    // Offsets of the two points of each corner.
    const double moves[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    for (int k = 0; k < 4 && 9 + k < Count(in); ++k) {
        if (!fits[k])
            RaiseSize(in, 9 + k, IDS_RADIUS_TOO_BIG, r[k]);
        // A radius not above the tolerance leaves both points on the corner, and the later
        // distance test then makes no arc there.
        if (r[k] > near) {
            p[size_t(2 * k)].Move(moves[k][0] * r[k], moves[k][1] * r[k]);
            p[size_t(2 * k + 1)].Move(moves[k][2] * r[k], moves[k][3] * r[k]);
        }
    }
    if (preview != nullptr) {
        CICInterpretator::RoundedCorner corners[4];
        CICGeomSegment sides[4];
        CICGeomSplain arcs[4];
        CICGeomSplain* splines[4] = {&arcs[0], &arcs[1], &arcs[2], &arcs[3]};
        for (int k = 0; k < 4; ++k)
            corners[k] = {p[size_t(2 * k)], p[size_t(2 * k + 1)]};
        in.AddAuxRoundedRectangle(corners, sides, splines, preview, CurrentSheetRecord(in));
        return 1;
    }
    // Each centre takes one coordinate from each of the corner's two points. For the first corner
    // these are (x0 + r, y0) and (x0, y0 + r), giving (x0 + r, y0 + r).
    const CICGeomPoint centres[4] = {{p[0].x, p[1].y}, {p[3].x, p[2].y}, {p[4].x, p[5].y}, {p[7].x, p[6].y}};
    ShapeObjects shape;
    bool sideBefore = false;
    for (int k = 0; k < 4; ++k) {
        const CICGeomPoint& a = p[size_t(2 * k)];
        const CICGeomPoint& b = p[size_t(2 * k + 1)];
        const CICGeomPoint& next = p[size_t((2 * k + 2) % 8)];
        const int n = 2 * k + 1;
        // If no side was drawn before this corner, its first point coincides with the last point
        // of the previous corner, which is already in the list.
        if (k == 0 || sideBefore)
            shape.AddPoint(a, n);
        // A sharp corner adds one point and no arc. With all corners sharp the points are numbered
        // 1, 3, 5, 7 and the sides 2, 4, 6, 8.
        if (a.DistanceTo(b) > near) {
            // The start angle falls by a quarter turn per corner: π, π/2, 0, -π/2. For the first
            // corner the reversed spline runs from 3π/2, which is point a, to π, which is point b.
            shape.Add(Quarter(centres[k], r[k], kGeomPi - k * kGeomPi / 2), false, n);
            shape.AddPoint(b, n + 1);
        }
        sideBefore = b.DistanceTo(next) > near;
        if (sideBefore)
            shape.Add(MakeSegment(b, next), false, n + 1);
    }
    const std::vector<BYTE*> records = shape.Store(in, 1, 2, 0, preview);
    if (preview != nullptr || !HasPieceName(in, 8))
        return 1;
    CICDetalContourDraft outline;
    StartBorder(in, outline);
    // The preview has returned by now, so there is one record for every item, in the same order.
    for (size_t i = 0; i < records.size(); ++i) {
        if (shape.items[i].point)
            outline.AddPointRecord(records[i]);
        else
            outline.AddLineRecord(records[i]);
    }
    StorePiece(in, outline, Text(in, 8), nullptr);
    return 1;
}

// Takes the same operands as BuildRectangle up to the piece name, but the offset point is the
// centre and the sizes are full axes. The height may be left out.
int BuildEllipse(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    const CICGeomPoint base = Count(in) > 3 ? PointOf(in, 3) : CICGeomPoint(0, 0);
    if (Count(in) > 3)
        PointMark(in, base, preview, nullptr, 1.0);
    const CICGeomPoint c(base.x + (Count(in) > 4 ? Num(in, 4) : 0.0), base.y + (Count(in) > 5 ? Num(in, 5) : 0.0));
    if (Count(in) < 7) {
        if (preview != nullptr && Count(in) > 4)
            in.AddAuxDistanceArrow(base.x, base.y, c.x, c.y, preview, nullptr);
        return 0;
    }
    // Sizes are halved below, so this keeps each half axis at least as long as the tolerance.
    // Negative sizes fail the test too.
    const double twice = 2.0 * Near(in);
    const double w = Num(in, 6);
    if (w < twice)
        RaiseSize(in, 6, IDS_ELLIPSE_TOO_SMALL, w);
    // A height that is missing or "-" equals the width, which makes a circle.
    double h = w;
    if (Count(in) > 7 && Text(in, 7).trimmed() != u"-") {
        h = Num(in, 7);
        if (h < twice)
            RaiseSize(in, 7, IDS_ELLIPSE_TOO_SMALL, h);
    }
    const double a = w / 2, b = h / 2;
    auto upper = std::make_unique<CICGeomSplain>();
    upper->MakeEllipse(a, b, 0, kGeomPi, &c);
    auto lower = std::make_unique<CICGeomSplain>();
    lower->MakeEllipse(a, b, kGeomPi, 2 * kGeomPi, &c);
    ShapeObjects shape;
    // The order of these additions fixes the record indices used below: 0 is the centre, 1 to 4
    // the points on the curve, 5 the upper half and 6 the lower. The centre, being the first
    // point, takes the bare point name.
    shape.AddPoint(c, 0);
    const CICGeomPoint q[4] = {{c.x + a, c.y}, {c.x, c.y - b}, {c.x - a, c.y}, {c.x, c.y + b}};
    for (int i = 0; i < 4; ++i)
        shape.AddPoint(q[i], i + 1);
    shape.Add(std::move(upper), false, 0);
    shape.Add(std::move(lower), false, 1);
    const std::vector<BYTE*> records = shape.Store(in, 1, 2, 0, preview);
    if (preview != nullptr || !HasPieceName(in, 8))
        return 1;
    CICDetalContourDraft outline;
    StartBorder(in, outline);
    BYTE* up = records[5];
    BYTE* down = records[6];
    // Goes from the right end through the bottom, the left and the top. Each half curve serves two
    // neighbouring stretches, so its record is entered twice.
    const std::pair<int, BYTE*> stretches[4] = {{1, down}, {2, down}, {3, up}, {4, up}};
    for (const auto& [point, line] : stretches) {
        outline.AddPointRecord(records[size_t(point)]);
        outline.AddLineRecord(line);
    }
    StorePiece(in, outline, Text(in, 8), records[0]);
    return 1;
}

// Operands 0 to 3 are the position and the sizes, 4 to 7 the point names, 8 to 11 the line names
// and 12 the piece name. The run needs all twelve before it adds anything; the preview draws from
// whatever is there.
int BuildRectangleDetal(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    const int n = Count(in);
    // Numbers not typed yet count as 0, so the four corners can be computed at any stage.
    const double x0 = n > 0 ? Num(in, 0) : 0.0, y0 = n > 1 ? Num(in, 1) : 0.0;
    const double w = n > 2 ? Num(in, 2) : 0.0, h = n > 3 ? Num(in, 3) : 0.0;
    const CICGeomPoint p[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    if (preview != nullptr) {
        CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
        BYTE* record = sheet != nullptr ? sheet->GetRecord() : nullptr;
        if (n == 1 || n == 2)
            SheetOffsetArrow(in, preview, x0, n > 1 ? y0 : 0.0);
        for (int k = 0; k < 4; ++k) {
            const int pointOp = 4 + k, lineOp = 8 + k;
            // With only the width known the height is 0, so the first side alone is shown; once
            // the height is typed, all four are.
            const bool sizes = n == 3 ? k == 0 : n == 4;
            if (n > pointOp || (n == 3 && k < 2))
                PointMark(in, p[k], preview, record, pointOp == n - 1 || n == 3 ? 1.0 : 0.5);
            // While line names are being typed, only the side of the latest one is shown: with 10
            // operands that is k = 1. From 12 operands on, all sides appear.
            if (sizes || (n > lineOp && (lineOp == n - 1 || n >= 12))) {
                const CICGeomSegment side(p[k].x, p[k].y, p[(k + 1) % 4].x, p[(k + 1) % 4].y);
                in.AddAuxGeometry(&side, preview, record);
            }
        }
        return 1;
    }
    if (n < 12)
        return 0;
    CICDraft* draft = in.GetDraft();
    BYTE* points[4];
    BYTE* lines[4];
    for (int k = 0; k < 4; ++k) {
        draft->AddGeomObject(&p[k], Text(in, 4 + k));
        // Records are kept by corner number, because the outline below takes them in another
        // order.
        points[k] = draft->GetRecordPtr(draft->GetNumRecords() - 1);
    }
    for (int k = 0; k < 4; ++k) {
        const auto side = MakeSegment(p[k], p[(k + 1) % 4]);
        draft->AddGeomObject(side.get(), Text(in, 8 + k));
        lines[k] = draft->GetRecordPtr(draft->GetNumRecords() - 1);
    }
    // Without a piece name the points and lines remain in the draft on their own.
    if (n < 13)
        return 1;
    // Round against the order of the names: P1, P4, P3, P2.
    CICDetalContourDraft outline;
    StartBorder(in, outline);
    for (int k : {0, 3, 2, 1})
        outline.AddPointRecord(points[k]);
    // Line k joins corners k and k + 1, so the line that leaves the first point towards the fourth
    // is number 3. The two lists have to be changed together, or stretches would be paired with
    // the wrong points.
    for (int k : {3, 2, 1, 0})
        outline.AddLineRecord(lines[k]);
    StorePiece(in, outline, Text(in, 12), nullptr);
    return 1;
}

} // namespace

void InstallShapeBodies()
{
    InstallOperatorBody(1179, {.build = BuildRectangle});
    InstallOperatorBody(1180, {.build = BuildEllipse});
    InstallOperatorBody(1109, {.build = BuildRectangleDetal});
}

} // namespace kv::ops
