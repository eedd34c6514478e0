// Lines derived from points and lines without a direction operand:
// verticals, horizontals, inclined lines, the older perpendicular,
// tangents, similar copies and rigid copies of lines.

#include "operators/opgeometry.h"

#include "platform/strings.h"
#include "geometry/planarmath.h"

namespace kv::ops {

namespace {

// Needs a sheet; shows the object the new line comes from. False while
// that object is still missing.
bool ShowSourceObject(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return false;
    CopyToPreview(in, 1, preview);
    return true;
}

// The vertical (or horizontal) through a point, through the first end of
// a segment, or through the start of another line; other objects have no
// anchor and are refused.
int BuildAxisLine(CICInterpretator& in, CICPreviewList* preview, bool vertical)
{
    if (!ShowSourceObject(in, preview))
        return 0;
    // Operand 2 is optional: without it MakeVertical or MakeHorizontal gets 0.0 as its second
    // argument.
    const double d = Count(in) > 2 ? Num(in, 2) : 0.0;
    // The draft is written to further down, so a preview ends here with just the source object
    // shown.
    if (preview != nullptr)
        return 0;
    const CICGeomObject* geom = Op(in, 1).m_pObject->GetGeom();
    CICGeomPoint anchor;
    // A point gives its own position, a segment its stored first end, and another line is asked
    // for its start. A null geometry fails all three casts as well and ends in the refusal.
    if (const auto* p = dynamic_cast<const CICGeomPoint*>(geom)) {
        anchor = CICGeomPoint(p->x, p->y);
    } else if (const auto* s = dynamic_cast<const CICGeomSegment*>(geom)) {
        anchor = CICGeomPoint(s->x1, s->y1);
    } else if (const auto* l = dynamic_cast<const CICGeomLine*>(geom)) {
        l->GetStartPoint(&anchor);
    } else {
        in.RaiseInterpreterError(1, CICInterpretator::IDS_NOT_A_POINT, Text(in, 1));
    }
    CICGeomSegment line;
    if (vertical)
        line.MakeVertical(&anchor, d);
    else
        line.MakeHorizontal(&anchor, d);
    in.GetDraft()->AddGeomObject(&line, Text(in, 0));
    return 1;
}

// Builds a segment from the point in operand 1 and the angle in operand 2, under the name in
// operand 0. Nothing but the source point is shown in a preview.
int BuildInclined(CICInterpretator& in, CICPreviewList* preview)
{
    // The tests run left to right, so ShowSourceObject has already drawn the source when the
    // preview test ends the call. Swapping them would lose the preview.
    if (!ShowSourceObject(in, preview) || preview != nullptr || Count(in) < 3)
        return 0;
    const CICGeomPoint p = PointOf(in, 1);
    CICGeomSegment line;
    line.MakeFromPointAngle(&p, Num(in, 2) * kDegree);
    in.GetDraft()->AddGeomObject(&line, Text(in, 0));
    return 1;
}

// Takes the line first and the point second, the reverse of BuildPerpendicular in the direction
// operators, and has no side or distance: the result is the whole perpendicular through the point.
int BuildPerpendicularOld(CICInterpretator& in, CICPreviewList* preview)
{
    if (!ShowSourceObject(in, preview) || preview != nullptr || Count(in) < 3)
        return 0;
    const CICGeomLine* l = LineOf(in, 1);
    const CICGeomPoint p = PointOf(in, 2);
    CICGeomSegment line;
    l->MakePerpendicular(&p, &line);
    // Clears the bounded flag before the line is stored, so the draft gets a line not limited to
    // the two ends MakePerpendicular gave it.
    line.SetBounded(0);
    in.GetDraft()->AddGeomObject(&line, Text(in, 0));
    return 1;
}

// Operands arrive in the order name, point, line, side and, optionally, a name for the tangent's
// second end. Each stage shows what it has before it asks for more, so the preview grows as
// operands are entered. With four or more operands a preview also runs to the end and returns 1.
int BuildTangent(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint p = PointOf(in, 1);
    PointMark(in, p, preview, Rec(in, 1));
    if (Count(in) < 3)
        return 0;
    const CICGeomLine* l = LineOf(in, 2);
    CopyToPreview(in, 2, preview);
    if (Count(in) < 4 || l == nullptr)
        return 0;
    // Text beginning with "+" gives index 1 and any other text gives 0. The index matters just for
    // an arc with the point off it; MakeTangentAt does not take it.
    const int index = Text(in, 3).startsWith(QLatin1Char('+')) ? 1 : 0;
    CICGeomSegment t;
    const auto* arc = dynamic_cast<const CICGeomArch*>(l);
    if (arc == nullptr || GeomDistance(l, &p, 0, nullptr, nullptr) < Near(in)) {
        // Only an arc has tangents from a point off it; any other line, and
        // a point on the arc, take the tangent at the point's foot.
        l->MakeTangentAt(&p, &t);
    } else {
        // From inside a circle no tangent passes through the point.
        if (std::hypot(p.x - arc->cx, p.y - arc->cy) < arc->GetRadius() - 0.0001)
            throw CICGeomException(kv::LoadStr(IDS_NO_CONSTRUCTION), IDS_NO_CONSTRUCTION);
        // Two tangents pass through a point outside a circle, and index picks one. A point less
        // than 0.0001 inside the circle also gets here, so rounding alone does not refuse it.
        arc->MakeTangent(&p, &t, index);
        t.RecalcLength();
    }
    in.AddAuxGeometry(&t, preview, Rec(in, 2));
    if (Count(in) >= 5) {
        const CICGeomPoint q(t.x2, t.y2);
        if (preview != nullptr)
            PointMark(in, q, preview, Rec(in, 1));
        else
            AddPoint(in, q, Text(in, 4));
    }
    if (preview == nullptr)
        in.GetDraft()->AddGeomObject(&t, Text(in, 0));
    return 1;
}

// Four operands fit the whole line to two new ends; six first cut out an old part and fit that.
// Five is an unfinished second form and makes nothing.
int BuildSimilarLine(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const CICGeomLine* l = LineOf(in, 1);
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3 || l == nullptr)
        return 0;
    const CICGeomPoint n1 = PointOf(in, 2);
    // The new start is marked just until the old part is being entered; from then on the marks
    // belong to the old points.
    if (Count(in) < 5)
        PointMark(in, n1, preview, Rec(in, 2));
    if (Count(in) < 4)
        return 0;
    const CICGeomPoint n2 = PointOf(in, 3);
    CICGeomSplain sp;
    // All later cutting and fitting is done on this spline, made over the line's full parameter
    // range, so the source line stays as it is.
    sp.MakeFromLine(l, l->GetStartParam(), l->GetEndParam(), 0);
    if (Count(in) == 5)
        return 0;   // the start of the old part without its end
    if (Count(in) == 4) {
        // The whole line fitted to the new ends, shown and, without a part
        // given, made.
        PointMark(in, n2, preview, Rec(in, 3));
        // New ends closer together than 0.0001 give no direction or scale to fit to, so the fit is
        // skipped and the spline keeps the source's place and shape.
        if (n1.DistanceTo(n2) >= 0.0001)
            sp.FitToPoints(n1, n2);
        if (preview != nullptr)
            in.AddAuxGeometry(&sp, preview, Rec(in, 2));
        else
            in.GetDraft()->AddGeomObject(&sp, Text(in, 0));
        return 1;
    }
    const CICGeomPoint o1 = PointOf(in, 4), o2 = PointOf(in, 5);
    PointMark(in, o1, preview, Rec(in, 4));
    PointMark(in, o2, preview, Rec(in, 5));
    // The cut must come before the fit: the old points refer to the line where it was, and fitting
    // moves the spline away from them.
    sp.CutByPoints(&o1, &o2);
    if (n1.DistanceTo(n2) >= 0.0001)
        sp.FitToPoints(n1, n2);
    AddResult(in, sp, Text(in, 0), preview, Rec(in, 1));
    return 1;
}

// Copies the object's record in the draft, then moves and turns the copy so that the old start
// falls on the new one and the old direction on the new one. Unlike BuildSimilarLine it does not
// scale.
int CopyLine(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    for (int k = 1; k < Count(in) && k <= 5; ++k)
        CopyToPreview(in, k, preview);
    if (preview != nullptr || Count(in) < 6)
        return 0;
    const QString option = Count(in) > 6 ? Text(in, 6) : QString();
    const CICGeomPoint n1 = PointOf(in, 2), n2 = PointOf(in, 3), o1 = PointOf(in, 4), o2 = PointOf(in, 5);
    // With old points (0,0), (10,0) and new points (5,5), (5,8) the turn is pi/2 - 0. The old end
    // then lands 10 from (5,5), beyond the new end, because just the direction of the new pair
    // counts.
    const double turn = CICGeomSegment(n1.x, n1.y, n2.x, n2.y).GetAngle() - CICGeomSegment(o1.x, o1.y, o2.x, o2.y).GetAngle();
    CICDraft* draft = in.GetDraft();
    CICDraftObject* source = Op(in, 1).m_pObject;
    int row = -1;
    if (!draft->HoldsRecord(source->GetRecord(), row) || row < 0)
        in.ThrowParseErrorId(CICInterpretator::IDS_NO_SUCH_OBJECT, nullptr, Text(in, 1), 1);
    // CopyCurrentObject works on the current record, so the draft has to stand on the source's row
    // first.
    draft->GotoRecord(row);
    draft->CopyCurrentObject(QString(), 0);
    // From the copy to Post the new record is pending. Any exception in between cancels it and is
    // passed on, so the caller still sees the error.
    try {
        draft->SetCurrentName(Text(in, 0));
        CICDraftObject* copy = draft->GetCurrentObject();
        if (copy == nullptr || copy->GetGeom() == nullptr)
            throw CInvalidArgException();
        CICGeomObject* geom = copy->GetGeom();
        // Move first, then rotate: after the move the old start lies on n1, the centre of the
        // turn, and so stays there. Turning first would carry it off that point.
        geom->Move(n1.x - o1.x, n1.y - o1.y);
        geom->Rotate(turn, n1.x, n1.y);
        // The letter o is accepted in Latin and Cyrillic, in both cases, as the two look alike
        // when typed. It trims the copy to the stretch between the new points; geometry that is
        // not a line is left whole.
        if (option == u"o" || option == u"O" || option == u"о" || option == u"О") {
            if (auto* line = dynamic_cast<CICGeomLine*>(geom))
                line->CutByPoints(&n1, &n2);
        }
        draft->Post();
    } catch (...) {
        draft->Cancel();
        throw;
    }
    return 1;
}

} // namespace

void InstallDerivedLineBodies()
{
    // Verticals and horizontals share one body and differ in the flag, which the lambdas supply
    // because a body takes just the interpreter and the preview list.
    InstallOperatorBody(1016, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BuildAxisLine(in, preview, true);
                               }});
    InstallOperatorBody(1017, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BuildAxisLine(in, preview, false);
                               }});
    InstallOperatorBody(1018, {.build = BuildInclined});
    InstallOperatorBody(1013, {.build = BuildPerpendicularOld});
    InstallOperatorBody(1053, {.build = BuildTangent});
    InstallOperatorBody(1047, {.build = BuildSimilarLine});
    InstallOperatorBody(1076, {.build = CopyLine});
}

} // namespace kv::ops
