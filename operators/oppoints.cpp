// Points by coordinates, by direction and distance, on a line, and as
// projections; some of them move an existing point instead.

#include "operators/opgeometry.h"

#include "draft/sheet.h"

namespace kv::ops {

// Works out where a point should stand from the operands of a row, then adds it under its name or
// moves a point already drawn. The bodies registered as build also run on a row still being typed:
// they draw marks and arrows for the operands given so far and return 0 at the first one missing.
// They change the draft only past their preview test, and return 1 once the point is placed.
// ParamOnLine, ReadBasePoint and PlaceLaidOffPoint hold the steps that several bodies share, and
// InstallPointBodies ties the bodies to operator numbers.
void MovePoint(CICInterpretator& in, int k, const CICGeomPoint& to)
{
    ChangeGeomInPlace(in, k, [&](CICGeomObject& geom) {
        // The cast is tested before either coordinate is written, so geometry that is not a point
        // throws with nothing changed.
        auto* p = dynamic_cast<CICGeomPoint*>(&geom);
        if (p == nullptr)
            throw CInvalidArgException();
        p->x = to.x;
        p->y = to.y;
    });
}

namespace {

// Null when no sheet is current; BuildPoint then draws no marks or arrows.
BYTE* SheetRecord(CICInterpretator& in)
{
    CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
    return sheet != nullptr ? sheet->GetRecord() : nullptr;
}

int ExecutePointByCoordinates(CICInterpretator& in)
{
    RequireSheet(in);
    if (Count(in) < 3)
        return 0;
    CICGeomPoint p(Num(in, 1), Num(in, 2));
    // A base point turns the two numbers into offsets, and an angle then turns the result about
    // that base. Offsets 10 and 0 from (5, 5) give (15, 5), and 180 degrees carries that to (-5,
    // 5).
    if (Count(in) > 3) {
        const CICGeomPoint b = PointOf(in, 3);
        p = CICGeomPoint(b.x + p.x, b.y + p.y);
        if (Count(in) > 4)
            p.Rotate(Num(in, 4) * kDegree, b.x, b.y);
    }
    AddPoint(in, p, Text(in, 0));
    return 1;
}

int BuildPoint(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    BYTE* record = SheetRecord(in);
    const CICGeomPoint b = PointOf(in, 1);
    if (record != nullptr)
        PointMark(in, b, preview, record);
    if (Count(in) < 3)
        return 0;
    // With one offset the arrow stays level; the second adds the height. From (10, 20), offsets 30
    // and 40 draw an arrow to (40, 20) first and to (40, 60) once both are given.
    const double x = b.x + Num(in, 2);
    if (Count(in) == 3) {
        if (record != nullptr)
            in.AddAuxDistanceArrow(b.x, b.y, x, b.y, preview, record);
        return 0;
    }
    const double y = b.y + Num(in, 3);
    if (preview != nullptr) {
        if (record != nullptr)
            in.AddAuxDistanceArrow(b.x, b.y, x, y, preview, record);
        return 0;
    }
    AddPoint(in, CICGeomPoint(x, y), Text(in, 0));
    return 1;
}

int BuildPointAtAngle(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint b = PointOf(in, 1);
    // The record is taken only from an operand that is a point. Otherwise it stays null, and the
    // marks and arrows below are skipped while the position is still computed.
    BYTE* record = IsPointOperand(in, 1) ? Rec(in, 1) : nullptr;
    if (record != nullptr)
        PointMark(in, b, preview, record);
    if (Count(in) < 3)
        return 0;
    const double a = Num(in, 2) * kDegree;
    if (record != nullptr)
        in.AddAuxAngleArc(b.x, b.y, a, preview, record, 0);
    if (Count(in) < 4)
        return 0;
    const double d1 = Num(in, 3);
    const double c = std::cos(a), s = std::sin(a);
    if (record != nullptr)
        in.AddAuxDistanceArrow(b.x, b.y, b.x + d1 * c, b.y + d1 * s, preview, record);
    if (Count(in) < 5 || preview != nullptr)
        return 0;
    const double d2 = Num(in, 4);
    // The second distance runs at a right angle to the first, along (-s, c). From (0, 0) at 90
    // degrees, distances 10 and 5 give (-5, 10).
    AddPoint(in, CICGeomPoint(b.x + d1 * c - d2 * s, b.y + d1 * s + d2 * c), Text(in, 0));
    return 1;
}

int ExecuteProjection(CICInterpretator& in)
{
    RequireSheet(in);
    if (Count(in) < 3)
        return 0;
    const CICGeomLine* line = LineOf(in, 2);
    if (line == nullptr)
        return 0;
    // Both branches fill foot with a place on the line of operand 2: the projection of a point,
    // or, for a line operand, the place GeomDistance reports through t.
    CICGeomPoint foot;
    const bool move = Text(in, 0) == u"-";
    if (IsPointOperand(in, 1)) {
        const CICGeomPoint p = PointOf(in, 1);
        line->Project(&p, &foot, nullptr);
    } else {
        // A line has no point to move.
        if (move)
            in.ThrowParseErrorId(CICInterpretator::IDS_NOT_A_POINT, nullptr, Text(in, 1), 1);
        double t = 0.0;
        GeomDistance(line, Op(in, 1).m_pObject->GetGeom(), 0, &t, nullptr);
        line->GetPoint(t, &foot);
    }
    if (move)
        MovePoint(in, 1, foot);
    else
        AddPoint(in, foot, Text(in, 0));
    return 1;
}

// The parameter of a base point on a line; 5201 on `on` when it lies off
// the line, the texts of `point` and `lineOp` in the message.
double ParamOnLine(CICInterpretator& in, const CICGeomLine& line, const CICGeomPoint& b, int point, int lineOp,
                   int on)
{
    double t = 0.0;
    const double d = GeomDistance(&line, &b, 0, &t, nullptr);
    // The callers differ in which operand gets the error: BuildPointOnLine puts it on the point
    // (2), BuildLayOffAlongLine on the line (1).
    if (d > Near(in))
        in.RaiseInterpreterError(on, IDS_POINT_NOT_ON_LINE, Text(in, point), Text(in, lineOp));
    return t;
}

int BuildPointOnLine(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 2)
        return 0;
    const CICGeomLine* line = LineOf(in, 1);
    // Copied before the null test, so a row holding just its line already shows it.
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3 || line == nullptr)
        return 0;
    const CICGeomPoint b = PointOf(in, 2);
    const double t = ParamOnLine(in, *line, b, 2, 1, 2);
    CopyToPreview(in, 2, preview);
    if (Count(in) == 3) {
        in.AddAuxDirectionArrow(b.x, b.y, line->GetTangentAngle(t), preview, Rec(in, 2), 0);
        return 0;
    }
    CICGeomPoint n;
    line->PointAtDistanceFrom(&b, Num(in, 3), &n);
    if (preview != nullptr) {
        in.AddAuxDistanceArrow(b.x, b.y, n.x, n.y, preview, Rec(in, 2));
        return 0;
    }
    AddPoint(in, n, Text(in, 0));
    return 1;
}

// The point laid off from, marked; false while it or the next operand is
// still missing.
bool ReadBasePoint(CICInterpretator& in, CICPreviewList* preview, CICGeomPoint& b)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return false;
    b = PointOf(in, 0);
    // The mark is drawn before the count is tested, so a row with the base point alone still shows
    // it.
    PointMark(in, b, preview, Rec(in, 0));
    return Count(in) >= 2;
}

// The name "-" moves the point laid off from; any other names a new point.
void PlaceLaidOffPoint(CICInterpretator& in, int nameOp, const CICGeomPoint& n)
{
    // MovePoint is given operand 0, so a caller must keep its base point there.
    if (Text(in, nameOp) == u"-")
        MovePoint(in, 0, n);
    else
        AddPoint(in, n, Text(in, nameOp));
}

int BuildLayOff(CICInterpretator& in, CICPreviewList* preview)
{
    CICGeomPoint b;
    if (!ReadBasePoint(in, preview, b))
        return 0;
    const double a = Num(in, 1) * kDegree;
    if (Count(in) == 2) {
        in.AddAuxDirectionArrow(b.x, b.y, a, preview, Rec(in, 0), 1);
        return 0;
    }
    CICGeomSegment direction;
    direction.MakeFromPointAngle(&b, a);
    CICGeomPoint n;
    const CICOperand& target = Op(in, 2);
    // The third operand sets how far to go: a plain number is a distance, a line is crossed by the
    // direction, and a point is projected onto it. From (10, 10) at 0 degrees, the number 25 gives
    // (35, 10).
    if (target.m_pObject == nullptr) {
        n = CICGeomPoint(b.x + target.m_dNumber1 * std::cos(a), b.y + target.m_dNumber1 * std::sin(a));
    } else if (const CICGeomLine* t = LineOf(in, 2)) {
        n = ChosenCrossing(in, direction, *t, 1, 2);
        in.AddAuxGeometry(t, preview, Rec(in, 2));
    } else {
        if (target.m_pObject == Op(in, 0).m_pObject)
            in.RaiseInterpreterError(3, IDS_TO_ITSELF, Text(in, 0));
        const CICGeomPoint q = PointOf(in, 2);
        direction.Project(&q, &n, nullptr);
        PointMark(in, q, preview, Rec(in, 2));
    }
    in.AddAuxDistanceArrow(b.x, b.y, n.x, n.y, preview, SheetRecord(in));
    const bool withLine = Count(in) >= 5 && Text(in, 4) != u"-";
    if (withLine) {
        const auto segment = MakeSegment(b, n);
        in.AddAuxGeometry(segment.get(), preview, SheetRecord(in));
    }
    if (preview != nullptr || Count(in) < 4)
        return 0;
    // b is a copy made at the start. When the name "-" moves the base point itself, the segment
    // stored below still runs from the old place to the new one.
    PlaceLaidOffPoint(in, 3, n);
    if (withLine) {
        const auto segment = MakeSegment(b, n);
        in.GetDraft()->AddGeomObject(segment.get(), Text(in, 4));
    }
    return 1;
}

int BuildLayOffAlongLine(CICInterpretator& in, CICPreviewList* preview)
{
    CICGeomPoint b;
    if (!ReadBasePoint(in, preview, b))
        return 0;
    const CICGeomLine* line = LineOf(in, 1);
    if (line == nullptr)
        return 0;
    const double t = ParamOnLine(in, *line, b, 0, 1, 1);
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3)
        return 0;
    // A negative value means against the line's own direction. It adds half a turn to the arrow
    // and flips the distance: 15 becomes -15.
    const int s = Op(in, 2).m_nValue < 0 ? -1 : 1;
    if (Count(in) == 3) {
        in.AddAuxDirectionArrow(b.x, b.y, line->GetTangentAngle(t) + (s < 0 ? kGeomPi : 0.0),
                                preview, Rec(in, 0), 1);
        return 0;
    }
    CICGeomPoint n;
    line->PointAtDistanceFrom(&b, s * Num(in, 3), &n);
    // Tested before the operand count, so four operands without a name are enough for the arrow.
    if (preview != nullptr) {
        in.AddAuxDistanceArrow(b.x, b.y, n.x, n.y, preview, Rec(in, 0));
        return 0;
    }
    if (Count(in) < 5)
        return 0;
    PlaceLaidOffPoint(in, 4, n);
    return 1;
}

} // namespace

void InstallPointBodies()
{
    InstallOperatorBody(1001, {.execute = ExecutePointByCoordinates});
    InstallOperatorBody(1111, {.build = BuildPoint});
    InstallOperatorBody(1112, {.build = BuildPointAtAngle});
    InstallOperatorBody(1005, {.execute = ExecuteProjection});
    InstallOperatorBody(1007, {.build = BuildPointOnLine});
    InstallOperatorBody(1150, {.build = BuildLayOff});
    InstallOperatorBody(1155, {.build = BuildLayOffAlongLine});
}

} // namespace kv::ops
