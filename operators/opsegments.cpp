// Segments, circles and circular arcs through points of the draft.

#include "operators/opgeometry.h"

namespace kv::ops {

namespace {

// Marks each point as soon as its operand is there and returns 0 until both are given, so a
// half-typed row still shows something.
int BuildSegment(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint p1 = PointOf(in, 1);
    PointMark(in, p1, preview, Rec(in, 1));
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    if (Count(in) < 3)
        return 0;
    const CICGeomPoint p2 = PointOf(in, 2);
    PointMark(in, p2, preview, Rec(in, 2));
    // The segment is a temporary owned by this statement, so AddResult may use it only during the
    // call.
    AddResult(in, *MakeSegment(p1, p2), Text(in, 0), preview, Rec(in, 1));
    return 1;
}

// Modes: 0 arc by chord and tangent, 1 its circle, 2 arc through three
// points, 3 their circle, 4 circle by centre and radius.
int BuildArcOrCircle(CICInterpretator& in, int mode, CICPreviewList* preview)
{
    RequireSheet(in);
    CICGeomArch arc;
    // The arc starts as a full turn, which mode 4 keeps as its circle.
    arc.SetStartParam(0.0);
    arc.SetEndParam(2.0 * kGeomPi);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint p1 = PointOf(in, 1);
    if (mode == 4) {
        PointMark(in, p1, preview, Rec(in, 1));
        if (Count(in) < 3)
            return 0;
        const double r = Num(in, 2);
        // Refuses zero and negative radii as well as tiny ones.
        if (r <= 0.0001)
            in.RaiseInterpreterError(2, IDS_BAD_RADIUS, r);
        arc.SetCentre(p1.x, p1.y);
        arc.SetRadius(r);
    } else {
        CopyToPreview(in, 1, preview);
        CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
        if (Count(in) < 3)
            return 0;
        const CICGeomPoint p2 = PointOf(in, 2);
        // Two coinciding points do not fix a circle, so this runs before any arc is set from them.
        CheckNotNear(in, p2, p1, 2, 1, 2);
        CopyToPreview(in, 2, preview);
        if (Count(in) < 4)
            return 0;
        if (mode <= 1) {
            const double a = Num(in, 3) * kDegree;
            arc.SetByTwoPointsAndTangent(p1, p2, a);
            // Puts the full turn back after the arc is set: mode 1 needs the whole circle, and
            // mode 0 cuts its arc out of it.
            arc.SetStartParam(0.0);
            arc.SetEndParam(2.0 * kGeomPi);
            in.AddAuxDirectionArrow(p1.x, p1.y, a, preview, Rec(in, 1), 0);
            if (mode == 0) {
                if (Count(in) < 5)
                    return 0;
                // The sign picks one of the two arcs between the points by swapping the ends of
                // the cut. Any text other than "+" selects the second one.
                if (Text(in, 4) == u"+")
                    arc.CutByPoints(&p1, &p2);
                else
                    arc.CutByPoints(&p2, &p1);
            }
        } else {
            const CICGeomPoint p3 = PointOf(in, 3);
            CheckNotNear(in, p2, p3, 2, 3, 3);
            CheckNotNear(in, p1, p3, 1, 3, 3);
            arc.SetByThreePoints(p1, p2, p3);
            arc.SetStartParam(0.0);
            arc.SetEndParam(2.0 * kGeomPi);
            CopyToPreview(in, 3, preview);
            if (mode == 2) {
                // Cuts from p1 to p3 first, then checks that p2 lies on that part. With p1 at 0,
                // p3 at 90 and p2 at 180 degrees, a cut covering 0 to 90 misses p2, so the ends
                // are swapped and the other part is taken.
                arc.CutByPoints(&p1, &p3);
                CICGeomPoint foot;
                double t = 0.0;
                arc.Project(&p2, &foot, &t);
                if (!arc.IsParamInRange(t, arc.GetStartParam(), arc.GetEndParam()))
                    arc.CutByPoints(&p3, &p1);
            }
        }
    }
    AddResult(in, arc, Text(in, 0), preview, Rec(in, 1));
    return 1;
}

} // namespace

void InstallSegmentBodies()
{
    InstallOperatorBody(1002, {.build = BuildSegment});
    const std::pair<int, int> modes[] = {{1060, 0}, {1058, 1}, {1061, 2}, {1059, 3}, {1003, 4}};
    // mode is captured by value because the installed body is called after this loop has ended.
    for (const auto& [id, mode] : modes)
        InstallOperatorBody(id, {.build = [mode](CICInterpretator& in, CICPreviewList* preview) {
                                 return BuildArcOrCircle(in, mode, preview);
                             }});
}

} // namespace kv::ops
