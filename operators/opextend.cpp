// Lines lengthened in place at their end, at their start, or at the end
// nearer to a point; a bounded segment can become an unbounded line.

#include "operators/opgeometry.h"

namespace kv::ops {

namespace {

// Only a segment can be unbounded here, so other kinds of line pass, as does a null pointer.
void RefuseUnbounded(CICInterpretator& in, const CICGeomLine* line)
{
    const auto* segment = dynamic_cast<const CICGeomSegment*>(line);
    if (segment != nullptr && !segment->IsBounded())
        in.RaiseInterpreterError(0, IDS_NO_EXTEND_UNBOUNDED, Text(in, 0));
}

// With the line alone the segment becomes unbounded; a second operand gives the length to add at
// the end, and a third names a point put where the extension reaches.
int ExtendLine(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    const CICGeomLine* g = LineOf(in, 0);
    if (g == nullptr)
        return 0;
    RefuseUnbounded(in, g);
    const bool isSegment = dynamic_cast<const CICGeomSegment*>(g) != nullptr;
    // Without a length the request is to make the line unbounded, which is meant for segments
    // alone. The error is set only when the row is built, since in preview the length may still be
    // to come.
    if (!isSegment && Count(in) == 1 && preview == nullptr) {
        const QString name = Op(in, 0).m_pObject->GetName();
        in.SetOperatorError(IDS_EXTEND_ONLY_SEGMENTS, name, name);
    }
    CopyToPreview(in, 0, preview);
    if (Count(in) == 1 && preview != nullptr) {
        const double t = g->GetEndParam();
        double x = 0.0, y = 0.0;
        g->GetPointAt(t, &x, &y);
        in.AddAuxDirectionArrow(x, y, g->GetTangentAngle(t), preview, Rec(in, 0), 0);
    }
    const int unbounded = Count(in) >= 2 ? 0 : 1;
    const double length = Count(in) >= 2 ? Num(in, 1) : 0.0;
    const bool keepNodes = SmoothBelowNear(in, *g, length);
    // The preview extends a clone, so the draft's own line stays unchanged while operands are
    // still being entered.
    if (preview != nullptr) {
        std::unique_ptr<CICGeomLine> copy = CloneLine(*g);
        CICGeomPoint reached;
        if (!keepNodes)
            copy->Extend(unbounded, length, &reached);
        in.AddAuxGeometry(copy.get(), preview, Rec(in, 0));
        return 0;
    }
    CICGeomPoint reached;
    // Each branch must fill `reached`, which the optional point below uses. A smooth line given a
    // length under the near distance keeps its geometry: with a near distance of 1 and a length of
    // 0.5, a discarded clone is extended just to find the point.
    if (!unbounded && length == 0.0)
        g->GetEndPoint(&reached);   // nothing to lengthen: the end itself
    else if (keepNodes)
        CloneLine(*g)->Extend(unbounded, length, &reached);   // only the point beyond the end
    else
        ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) {
            dynamic_cast<CICGeomLine&>(geom).Extend(unbounded, length, &reached);
        });
    if (Count(in) >= 3)
        AddPoint(in, reached, Text(in, 2));
    return 1;
}

int ExtendLineAtPoint(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    const CICGeomLine* g = LineOf(in, 0);
    if (g == nullptr)
        return 0;
    RefuseUnbounded(in, g);
    CopyToPreview(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint t = PointOf(in, 1);
    CICGeomPoint s, e;
    g->GetStartPoint(&s);
    g->GetEndPoint(&e);
    CopyToPreview(in, 1, preview);
    // The arrow starts at T's foot on the line and shows which end will move. If T is nearer the
    // start, half a turn is added so that it points against the line's direction; equal distances
    // choose the end.
    if (Count(in) == 2) {
        CICGeomPoint foot;
        double u = 0.0;
        g->Project(&t, &foot, &u);
        in.AddAuxDirectionArrow(foot.x, foot.y,
                                g->GetTangentAngle(u) + (t.DistanceTo(s) < t.DistanceTo(e) ? kGeomPi : 0.0),
                                preview, Rec(in, 0), 0);
        return 0;
    }
    // A negative distance shortens the line at the end nearer to T.
    const double d = Num(in, 2);
    CICGeomPoint reached;
    // Preview and build share this step, so both refuse the same lengths, at operand 2.
    const auto change = [&](CICGeomLine& line) {
        if (!ExtendTowardPointOrShorten(line, t, d, &reached))
            in.RaiseInterpreterError(2, IDS_SHORTER_THAN_CUT, Text(in, 0), Text(in, 2));
    };
    if (preview != nullptr) {
        std::unique_ptr<CICGeomLine> copy = CloneLine(*g);
        change(*copy);
        in.AddAuxGeometry(copy.get(), preview, Rec(in, 0));
        return 0;
    }
    ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) { change(dynamic_cast<CICGeomLine&>(geom)); });
    // The point has to be added after the change, because `reached` is filled in there.
    if (Count(in) >= 4)
        AddPoint(in, reached, Text(in, 3));
    return 1;
}

} // namespace

void InstallExtensionBodies()
{
    InstallOperatorBody(1012, {.build = ExtendLine});
    InstallOperatorBody(1050, {.build = ExtendLineAtPoint});
}

} // namespace kv::ops
