// Points where two lines or two circles meet, and the crossing reached by
// lengthening a line towards another.

#include "operators/opgeometry.h"

namespace kv::ops {

namespace {

// The crossing chosen by a choice operand: its leading digits counted from
// 1, clamped to the crossings found; the first without the operand.
int Choice(CICInterpretator& in, int k, int found)
{
    // Without the operand the number stays 1. With it, "2" among 3 crossings gives index 1, "9"
    // among 2 also gives index 1, and a text with no leading digit counts as 0 and is clamped to
    // the first.
    int number = 1;
    if (k < Count(in)) {
        const QString& text = Text(in, k);
        int i = 0;
        number = 0;
        // The limit stops reading after at most six digits, so a long run of digits cannot
        // overflow the int.
        while (i < text.size() && text[i].isDigit() && number < 100000)
            number = number * 10 + text[i++].digitValue();
    }
    // `found` must be at least 1, as std::clamp needs its bounds in order; callers raise their
    // error for no crossing first.
    return std::clamp(number, 1, found) - 1;
}

// Operands are the new point's name, two lines and an optional choice among the crossings. A
// preview marks the chosen crossing and the real run adds it as a point.
int BuildLineIntersection(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 2)
        return 0;
    const CICGeomLine* l1 = LineOf(in, 1);
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3 || l1 == nullptr)
        return 0;
    CICGeomPoint points[10];
    const int found = l1->Intersect(LineOf(in, 2), 10, points, nullptr);
    if (found <= 0)
        in.ThrowParseErrorId(IDS_NO_CROSSING, nullptr, QString(), 2);
    CopyToPreview(in, 2, preview);
    const CICGeomPoint& p = points[Choice(in, 3, found)];
    if (preview != nullptr)
        PointMark(in, p, preview, Rec(in, 1));
    else
        AddPoint(in, p, Text(in, 0));
    return 1;
}

// The parameters span a full turn, so the arc object stands for the whole circle when crossings
// are sought.
void SetCircle(CICGeomArch& circle, const CICGeomPoint& c, double r)
{
    circle.SetCentre(c.x, c.y);
    circle.SetRadius(r);
    circle.SetStartParam(0.0);
    circle.SetEndParam(2.0 * kGeomPi);
}

// Operands are the name, then a centre and a radius for each circle, then an optional choice. Each
// circle is shown as soon as its radius is known.
int BuildCircleIntersection(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint c1 = PointOf(in, 1);
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3)
        return 0;
    CICGeomArch circle1;
    SetCircle(circle1, c1, Num(in, 2));
    in.AddAuxGeometry(&circle1, preview, Rec(in, 1));
    if (Count(in) < 4)
        return 0;
    const CICGeomPoint c2 = PointOf(in, 3);
    CopyToPreview(in, 3, preview);
    if (Count(in) < 5)
        return 0;
    CICGeomArch circle2;
    SetCircle(circle2, c2, Num(in, 4));
    CICGeomPoint points[2];
    const int found = circle1.Intersect(&circle2, 2, points, nullptr);
    if (found <= 0)
        in.ThrowParseErrorId(IDS_NO_CROSSING, nullptr, QString(), 5);
    in.AddAuxGeometry(&circle2, preview, Rec(in, 3));
    // A preview ends with 0 even when the row is complete, unlike the one for two lines.
    if (preview != nullptr)
        return 0;
    AddPoint(in, points[Choice(in, 5, found)], Text(in, 0));
    return 1;
}

// Operands are the name, the line to lengthen, a point near the end to move, the other line, and
// an answer where "1" also changes the line itself.
int BuildExtendedIntersection(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 2)
        return 0;
    const CICGeomLine* l = LineOf(in, 1);
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3 || l == nullptr)
        return 0;
    const CICGeomPoint e = PointOf(in, 2);
    CopyToPreview(in, 2, preview);
    CICGeomPoint s, t;
    l->GetStartPoint(&s);
    l->GetEndPoint(&t);
    // The end nearer the given point is the one lengthened; at equal distances it is the line's
    // end.
    const bool atStart = e.DistanceTo(s) < e.DistanceTo(t);
    if (Count(in) == 3) {
        CICGeomPoint foot;
        double u = 0.0;
        l->Project(&e, &foot, &u);
        // The tangent is turned by half a circle at the start, so that the arrow points out of the
        // line on either side.
        in.AddAuxDirectionArrow(foot.x, foot.y, l->GetTangentAngle(u) + (atStart ? kGeomPi : 0.0),
                                preview, Rec(in, 1), 0);
        return 0;
    }
    const CICGeomLine* m = LineOf(in, 3);
    CopyToPreview(in, 3, preview);
    std::unique_ptr<CICGeomLine> c = CloneLine(*l);
    const double diagonal = SheetDiagonal(in, Op(in, 1).m_pObject);
    CICGeomPoint reached;
    // The sheet's diagonal serves as the reach of the extension; a negative length lengthens the
    // start.
    c->Extend(0, atStart ? -diagonal : diagonal, &reached);
    CICGeomPoint points[10];
    const int found = c->Intersect(m, 10, points, nullptr);
    if (found <= 0)
        in.ThrowParseErrorId(IDS_NO_CROSSING, nullptr, QString(), 2);
    const CICGeomPoint x = points[0];
    // Trims the lengthened copy back to the crossing and keeps the far end. `s` and `t` were read
    // from the line before it was extended, so they are still the original ends.
    auto cut = [&]() {
        if (atStart)
            c->CutByPoints(&x, &t);
        else
            c->CutByPoints(&s, &x);
    };
    if (preview != nullptr) {
        cut();
        in.AddAuxGeometry(c.get(), preview, Rec(in, 2));
        in.AddAuxGeometry(&x, preview, Rec(in, 2));
        return 0;
    }
    // Without the answer the row creates the point all the same.
    AddPoint(in, x, Text(in, 0));
    if (Count(in) >= 5 && Text(in, 4) == u"1") {
        cut();
        ReplaceGeom(in, 1, *c);
    }
    return 1;
}

} // namespace

void InstallIntersectionBodies()
{
    InstallOperatorBody(1008, {.build = BuildLineIntersection});
    InstallOperatorBody(1009, {.build = BuildCircleIntersection});
    InstallOperatorBody(1141, {.build = BuildExtendedIntersection});
}

} // namespace kv::ops
