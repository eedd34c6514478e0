// Construction by a direction: a point on the bisector or on the
// perpendicular at a distance or up to a line or a point, the parallel to
// a line on the chosen side, and a line lengthened at the chosen end.

#include "operators/opgeometry.h"
#include "geometry/planarmath.h"

namespace kv::ops {

namespace {

// The target rule on the construction line s from its first end b.
CICGeomPoint TargetOnLine(CICInterpretator& in, const CICGeomSegment& s, const CICGeomPoint& b, int sign, int k)
{
    // The operand's kind decides the rule: a line gives a crossing chosen with the sign, a point
    // gives its projection, and anything else is read as a distance.
    if (const CICGeomLine* t = LineOf(in, k))
        return ChosenCrossing(in, s, *t, sign, k);
    CICGeomPoint q;
    if (IsPointOperand(in, k)) {
        const CICGeomPoint p = PointOf(in, k);
        // The sign has no part here: a point lying behind b gives a result behind b, even when the
        // forward direction was chosen.
        s.Project(&p, &q, nullptr);
    } else {
        // The distance is measured from b and carries the direction: 5 with sign -1 is passed as
        // -5, the point on the other side of b.
        s.PointAtDistanceFrom(&b, sign * Num(in, k), &q);
    }
    return q;
}

// Operands are a point on one arm, the vertex, a point on the other arm, the direction, the
// target, a name for the new point and an optional name for the segment to it. Each stage draws
// its part and returns 0 until the next operand is there.
int BuildBisector(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    const CICGeomPoint a = PointOf(in, 0);
    PointMark(in, a, preview, Rec(in, 0));
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint v = PointOf(in, 1);
    // Each arm point is checked against the vertex, since an arm of no length has no direction and
    // the angle could not be halved.
    CheckNotNear(in, v, a, 1, 0, 1);
    const auto av = MakeSegment(a, v);
    in.AddAuxGeometry(av.get(), preview, Rec(in, 1));
    PointMark(in, v, preview, Rec(in, 1));
    if (Count(in) < 3)
        return 0;
    const CICGeomPoint c = PointOf(in, 2);
    CheckNotNear(in, c, v, 2, 1, 2);
    const auto cv = MakeSegment(c, v);
    in.AddAuxGeometry(cv.get(), preview, Rec(in, 2));
    PointMark(in, c, preview, Rec(in, 2));
    if (Count(in) < 4)
        return 0;
    // Only a negative value reverses the direction; zero counts as forward. The other bodies here
    // read their direction operand the same way.
    const int sign = Op(in, 3).m_nValue < 0 ? -1 : 1;
    CICGeomSegment s;
    s.MakeBisector(&a, &v, &c);
    // The bisector is made unbounded so that targets can be found on both sides of the vertex and
    // at any distance.
    s.SetBounded(0);
    if (Count(in) == 4) {
        in.AddAuxDirectionArrow(v.x, v.y, s.GetAngle() + (sign < 0 ? kGeomPi : 0.0), preview, Rec(in, 2), 1);
        return 0;
    }
    const CICGeomPoint q = TargetOnLine(in, s, v, sign, 4);
    in.AddAuxDistanceArrow(v.x, v.y, q.x, q.y, preview, Rec(in, 1));
    // Up to here the code just computes and draws; below it the draft changes. Six operands are
    // the least that make something, as the sixth names the new point.
    if (preview != nullptr || Count(in) < 6)
        return 0;
    AddPoint(in, q, Text(in, 5));
    if (Count(in) >= 7) {
        const auto segment = MakeSegment(v, q);
        in.GetDraft()->AddGeomObject(segment.get(), Text(in, 6));
    }
    return 1;
}

// Like the bisector, but the direction comes from a line and the start is the point operand
// itself. The target is operand 3 and the result's name operand 4.
int BuildPerpendicular(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    CICGeomPoint p = PointOf(in, 0);
    PointMark(in, p, preview, Rec(in, 0));
    if (Count(in) < 2)
        return 0;
    const CICGeomLine* l = LineOf(in, 1);
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3 || l == nullptr)
        return 0;
    const int sign = Op(in, 2).m_nValue < 0 ? -1 : 1;
    CICGeomSegment s;
    l->MakePerpendicular(&p, &s);
    s.SetBounded(0);
    if (Count(in) == 3) {
        in.AddAuxDirectionArrow(p.x, p.y, s.GetAngle() + (sign < 0 ? kGeomPi : 0.0), preview, Rec(in, 1), 1);
        return 0;
    }
    // The objects are compared, not their coordinates, so a different point at the same place is
    // not refused here.
    if (IsPointOperand(in, 3) && Op(in, 3).m_pObject == Op(in, 0).m_pObject)
        in.RaiseInterpreterError(3, IDS_TO_ITSELF, Text(in, 0));
    const CICGeomPoint q = TargetOnLine(in, s, p, sign, 3);
    // Shows the target according to its kind; a plain distance has no object to show.
    if (const CICGeomLine* t = LineOf(in, 3))
        in.AddAuxGeometry(t, preview, Rec(in, 3));
    else if (IsPointOperand(in, 3))
        PointMark(in, PointOf(in, 3), preview, Rec(in, 3));
    in.AddAuxDistanceArrow(p.x, p.y, q.x, q.y, preview, Rec(in, 1));
    if (preview != nullptr || Count(in) < 5)
        return 0;
    // A "-" in place of a name moves the start point itself to the target, and no new point is
    // added.
    if (Text(in, 4) == u"-") {
        MovePoint(in, 0, q);
        p = q;
    } else {
        AddPoint(in, q, Text(in, 4));
    }
    if (Count(in) >= 6) {
        const auto segment = MakeSegment(p, q);
        in.GetDraft()->AddGeomObject(segment.get(), Text(in, 5));
    }
    return 1;
}

// The operand count selects the form: four make the parallel, six also make points at its ends,
// and eight cut it between two limiting lines and make points at the cuts. Five and seven are
// unfinished forms and make nothing.
int BuildParallelToLine(CICInterpretator& in, CICPreviewList* preview, bool old)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    const CICGeomLine* l = LineOf(in, 0);
    CopyToPreview(in, 0, preview);
    if (Count(in) < 2 || l == nullptr)
        return 0;
    const int sign = Op(in, 1).m_nValue < 0 ? -1 : 1;
    // The arrow stands at the line's middle, a quarter turn to the side the sign selects, so the
    // side can be seen before a distance is entered.
    if (preview != nullptr) {
        double x = 0.0, y = 0.0, angle = 0.0;
        l->GetMiddle(&x, &y, &angle, sign < 0 ? -kGeomPi / 2.0 : kGeomPi / 2.0);
        in.AddAuxDirectionArrow(x, y, angle, preview, Rec(in, 0), 1);
    }
    if (Count(in) < 4)
        return 0;
    // One operand carries both distances. With sign -1 and distances 5 and 8 the newer operator
    // uses -5 and -8, while the old one uses -5 and 8: there the second distance keeps the sign it
    // was entered with.
    const double a = Op(in, 2).m_dNumber1, b = Op(in, 2).m_dNumber2;
    const double d1 = sign * a, d2 = old ? b : sign * b;
    std::unique_ptr<CICGeomLine> r1 = MakeParallelLine(in, *l, d1, d2, old ? kParallelOld : kParallelToLine);
    if (Count(in) == 4) {
        AddResult(in, *r1, Text(in, 3), preview, Rec(in, 0));
        return 1;
    }
    CheckRepeatedOperands(in, 4, 1, IDS_REPEATED_OBJECT);
    CICGeomPoint e1, e2;
    // The ends are read before any lengthening, because both r1 and r2 are later extended from
    // these same two points.
    r1->GetStartPoint(&e1);
    r1->GetEndPoint(&e2);
    if (Count(in) == 5)
        return 0;
    if (Count(in) == 6) {
        AddResult(in, *r1, Text(in, 3), preview, Rec(in, 0));
        in.AddAuxGeometry(&e1, preview, Rec(in, 0));
        in.AddAuxGeometry(&e2, preview, Rec(in, 0));
        if (preview == nullptr) {
            AddPoint(in, e1, Text(in, 4));
            AddPoint(in, e2, Text(in, 5));
        }
        return 1;
    }
    if (Count(in) < 8)
        return 0;
    // Limiting lines: a short lengthening first, the sheet's diagonal when
    // that misses.
    std::unique_ptr<CICGeomLine> r2 = CloneLine(*r1);
    CICGeomPoint reached;
    // r2 was cloned before this, so it still has the original length for the second attempt. A
    // first distance of 5 lengthens r1 by 20 at each end.
    r1->ExtendTowardPoint(&e1, 4.0 * std::fabs(a), &reached);
    r1->ExtendTowardPoint(&e2, 4.0 * std::fabs(a), &reached);
    CICGeomLine* inUse = r1.get();
    bool longUsed = false;
    // Finds where the parallel meets limiting line k. The first miss lengthens r2 by the sheet's
    // diagonal and makes it the line in use for the rest of the call; longUsed keeps that from
    // happening twice. A miss on the long line raises the error.
    auto crossing = [&](int k) {
        const CICGeomLine* limit = LineOf(in, k);
        CICGeomPoint points[10];
        if (limit == nullptr)
            in.RaiseInterpreterError(k, IDS_NO_CROSSING);
        int found = inUse->Intersect(limit, 10, points, nullptr);
        if (found <= 0 && !longUsed) {
            const double diagonal = SheetDiagonal(in, Op(in, 0).m_pObject);
            r2->ExtendTowardPoint(&e1, diagonal, &reached);
            r2->ExtendTowardPoint(&e2, diagonal, &reached);
            inUse = r2.get();
            longUsed = true;
            found = inUse->Intersect(limit, 10, points, nullptr);
        }
        if (found <= 0)
            in.RaiseInterpreterError(k, IDS_NO_CROSSING);
        // Of up to ten crossings the first one reported is taken; no side or nearness is
        // considered.
        return CICGeomPoint(points[0].x, points[0].y);
    };
    const CICGeomPoint k1 = crossing(6);
    const CICGeomPoint k2 = crossing(7);
    // The cut waits for both crossings, since the second search may still replace r1 by r2 as the
    // line in use.
    inUse->CutByPoints(&k1, &k2);
    if (const CICGeomLine* limit = LineOf(in, 6))
        in.AddAuxGeometry(limit, preview, Rec(in, 6));
    AddResult(in, *inUse, Text(in, 3), preview, Rec(in, 0));
    if (preview != nullptr) {
        in.AddAuxGeometry(&k1, preview, Rec(in, 0));
        in.AddAuxGeometry(&k2, preview, Rec(in, 0));
        return 0;
    }
    AddPoint(in, k1, Text(in, 4));
    AddPoint(in, k2, Text(in, 5));
    return 1;
}

// Changes the existing line instead of making a new one. Operand 2 is the target: a line, a point
// or a length, where a negative length shortens. An optional operand 3 names a point made at the
// new end.
int ExtendLineInDirection(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 1)
        return 0;
    const CICGeomLine* line = LineOf(in, 0);
    if (line == nullptr)
        return 0;
    if (Count(in) < 4)
        in.AddAuxGeometry(line, preview, Rec(in, 0));
    if (Count(in) < 2)
        return 0;
    const int sign = Op(in, 1).m_nValue < 0 ? -1 : 1;
    if (Count(in) == 2) {
        // The arrow sits at the end that will change. At the start pi is added to the tangent's
        // angle, so that it points out of the line there too.
        const double t = sign > 0 ? line->GetEndParam() : line->GetStartParam();
        double x = 0.0, y = 0.0;
        line->GetPointAt(t, &x, &y);
        in.AddAuxDirectionArrow(x, y, line->GetTangentAngle(t) + (sign < 0 ? kGeomPi : 0.0), preview, Rec(in, 0), 1);
        return 0;
    }
    CICGeomPoint q;
    // The same steps serve the preview's clone and the real line, so both give the same result.
    // The new end is handed out through the captured q.
    auto work = [&](CICGeomObject& geom) {
        auto& g = dynamic_cast<CICGeomLine&>(geom);
        CICGeomPoint s0, s1;
        // The original ends must be read before Extend moves one of them: the cut below needs the
        // one that stays.
        g.GetStartPoint(&s0);
        g.GetEndPoint(&s1);
        const CICOperand& target = Op(in, 2);
        if (target.m_pObject != nullptr) {
            CICGeomPoint reached;
            // Lengthens the chosen end by the sheet's diagonal so that a distant target can be
            // reached; the cut afterwards takes off the excess.
            g.Extend(0, sign * SheetDiagonal(in, Op(in, 0).m_pObject), &reached);
            if (const CICGeomLine* t = LineOf(in, 2)) {
                in.AddAuxGeometry(t, preview, Rec(in, 2));
                CICGeomPoint points[10];
                double params[10] = {};
                // The target is the one asked for crossings, so params are positions on it and can
                // be compared with the arc's own range below.
                int found = t->Intersect(&g, 10, points, params);
                if (const auto* arc = dynamic_cast<const CICGeomArch*>(t)) {
                    int kept = 0;
                    // Drops crossings off the arc's drawn part by moving the kept ones forward. If
                    // just the second of two is in range, it is copied to points[0] and found
                    // becomes 1. Writing never overtakes reading, as kept is at most i.
                    for (int i = 0; i < found; ++i)
                        if (arc->IsParamInRange(params[i], arc->GetStartParam(), arc->GetEndParam()))
                            points[kept++] = points[i];
                    found = kept;
                }
                if (found <= 0)
                    in.RaiseInterpreterError(2, IDS_NO_CROSSING);
                q = PickCrossing(g, points, found, sign);
            } else {
                const CICGeomPoint p = PointOf(in, 2);
                // A point target need not lie on the line: the new end is its projection on the
                // lengthened line.
                g.Project(&p, &q, nullptr);
                PointMark(in, p, preview, Rec(in, 2));
            }
            // Forward keeps the stretch from the old start to q, backward the one from q to the
            // old end. A target inside the line therefore shortens it.
            if (sign > 0)
                g.CutByPoints(&s0, &q);
            else
                g.CutByPoints(&q, &s1);
            return;
        }
        const double d = target.m_dNumber1;
        if (d >= 0.0) {
            g.Extend(0, sign * d, &q);
            // With a length of zero the line keeps its size and q is set to the chosen end itself,
            // so operand 3 can still name a point there.
            if (d == 0.0) {
                if (sign > 0)
                    q = s1;
                else
                    q = s0;
            }
        } else if (sign > 0) {
            // For -3 forward, q lies 3 before the old end and the line is cut there. Backward the
            // sign is flipped, since going into the line from its start is the positive way.
            g.PointAtDistanceFrom(&s1, d, &q);
            g.CutByPoints(&s0, &q);
        } else {
            g.PointAtDistanceFrom(&s0, -d, &q);
            g.CutByPoints(&q, &s1);
        }
    };
    // The preview works on a clone, so the line in the draft is not touched while operands are
    // still being entered.
    if (preview != nullptr) {
        std::unique_ptr<CICGeomLine> copy = CloneLine(*line);
        work(*copy);
        in.AddAuxGeometry(copy.get(), preview, Rec(in, 0));
        if (Count(in) >= 4)
            PointMark(in, q, preview, Rec(in, 0));
        return 0;
    }
    // This has to come before AddPoint: q gets its position when work runs on the stored line.
    ChangeGeomInPlace(in, 0, work);
    if (Count(in) >= 4)
        AddPoint(in, q, Text(in, 3));
    return 1;
}

} // namespace

void InstallDirectionBodies()
{
    InstallOperatorBody(1151, {.build = BuildBisector});
    InstallOperatorBody(1153, {.build = BuildPerpendicular});
    // Both parallels share one body; the flag selects how the second distance is signed and which
    // mode MakeParallelLine gets.
    InstallOperatorBody(1183, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BuildParallelToLine(in, preview, false);
                               }});
    InstallOperatorBody(1154, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BuildParallelToLine(in, preview, true);
                               }});
    InstallOperatorBody(1159, {.build = ExtendLineInDirection});
}

} // namespace kv::ops
