// Parallels at constant or varying distances, the parallel through a
// point, and the bisector line of an angle.

#include "operators/opgeometry.h"

#include "platform/messages.h"
#include "platform/strings.h"
#include "geometry/planarmath.h"

namespace kv::ops {

// The parallel of a line at d1 (start) and d2 (end); a parallel to a
// straight segment is an unbounded straight line.
std::unique_ptr<CICGeomLine> MakeParallelLine(CICInterpretator& in, const CICGeomLine& line, double d1, double d2,
                                              ParallelStyle style)
{
    // Distances closer than 0.0001 count as one, and d1 is then used for the whole line.
    const bool constant = std::fabs(d1 - d2) < 0.0001;
    if (const auto* segment = dynamic_cast<const CICGeomSegment*>(&line)) {
        auto out = std::make_unique<CICGeomSegment>();
        if (constant)
            segment->MakeParallel(d1, out.get());
        else
            segment->MakeOffsetCurve(d1, d2, out.get(), line.GetStartParam(), line.GetEndParam());
        out->SetBounded(0);
        return out;
    }
    if (const auto* arc = dynamic_cast<const CICGeomArch*>(&line)) {
        // The arc is first redrawn as a spline and sent through this function again. It then takes
        // the last branch, so the result is a spline even at a constant distance.
        if (style == kParallelToLine) {
            CICGeomSplain spline;
            spline.MakeFromLine(arc, arc->GetStartParam(), arc->GetEndParam(), 1);
            return MakeParallelLine(in, spline, d1, d2, style);
        }
        // Only the plain style at a constant distance keeps an arc an arc; every other case below
        // yields a spline.
        if (style == kParallelPlain && constant) {
            auto out = std::make_unique<CICGeomArch>();
            arc->MakeParallel(d1, out.get());
            return out;
        }
        // Every arc runs counter-clockwise, also one through the angle 0 whose
        // end angle lies below its start angle: a varying parallel lies where
        // the constant one does, outside for positive distances. The older
        // operator keeps the side its stored rows were drawn with.
        if (style == kParallelPlain || arc->GetStartParam() <= arc->GetEndParam()) {
            // For the plain style, distances 3 and 5 become -3 and -5 whatever the angles. For the
            // remaining style this happens only if the start angle does not exceed the end angle:
            // an arc from 5.5 to 0.5 keeps 3 and 5.
            d1 = -d1;
            d2 = -d2;
        }
        auto out = std::make_unique<CICGeomSplain>();
        arc->MakeOffsetCurve(d1, d2, out.get(), arc->GetStartParam(), arc->GetEndParam());
        return out;
    }
    // Any other curve gives a spline, whether the distance is constant or varies.
    auto out = std::make_unique<CICGeomSplain>();
    if (constant)
        line.MakeParallel(d1, out.get());
    else
        line.MakeOffsetCurve(d1, d2, out.get(), line.GetStartParam(), line.GetEndParam());
    return out;
}

namespace {

// The end points of a parallel under operands `first` and `first` + 1.
void ParallelEnds(CICInterpretator& in, const CICGeomLine& p, int first, CICPreviewList* preview, BYTE* record)
{
    CheckRepeatedOperands(in, first, 1, IDS_REPEATED_OBJECT);
    CICGeomPoint s, e;
    p.GetStartPoint(&s);
    p.GetEndPoint(&e);
    in.AddAuxGeometry(&s, preview, record);
    if (Count(in) > first + 1)
        in.AddAuxGeometry(&e, preview, record);
    // Points are stored only in a real run and only when both names are given; a single name
    // stores neither.
    if (preview == nullptr && Count(in) > first + 1) {
        AddPoint(in, s, Text(in, first));
        AddPoint(in, e, Text(in, first + 1));
    }
}

// Operand 0 names the result, 1 is the line, 2 carries both distances, 3 and 4 name the end
// points. It returns 0 until the distances are there, so a preview grows operand by operand.
int BuildParallel(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const CICGeomLine* l = LineOf(in, 1);
    CopyToPreview(in, 1, preview);
    if (l == nullptr)
        return 0;
    // The arrow appears before the distances are asked for and points a quarter turn
    // counter-clockwise from the tangent. It sits at the middle of the parameter range: from 2 to
    // 10 that is 6. Arcs get none.
    if (dynamic_cast<const CICGeomArch*>(l) == nullptr && preview != nullptr) {
        const double t = l->GetStartParam() + (l->GetEndParam() - l->GetStartParam()) / 2.0;
        double x = 0.0, y = 0.0;
        l->GetPointAt(t, &x, &y);
        in.AddAuxDirectionArrow(x, y, l->GetTangentAngle(t) + kGeomPi / 2.0, preview, Rec(in, 1), 0);
    }
    if (Count(in) < 3)
        return 0;
    // Both distances come from one operand, which holds two numbers.
    const std::unique_ptr<CICGeomLine> p =
        MakeParallelLine(in, *l, Op(in, 2).m_dNumber1, Op(in, 2).m_dNumber2, kParallelPlain);
    AddResult(in, *p, Text(in, 0), preview, Rec(in, 1));
    if (Count(in) > 3)
        ParallelEnds(in, *p, 3, preview, Rec(in, 1));
    return 1;
}

// Takes the line at operand 1 and the point at operand 2; the distance follows from the point. The
// result is a straight line or an arc, never a spline.
int BuildParallelThroughPoint(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const CICGeomLine* l = LineOf(in, 1);
    // A null line passes this test, as the cast of null gives null, and is caught by the return 0
    // after the copy.
    if (dynamic_cast<const CICGeomSplain*>(l) != nullptr)
        in.RaiseInterpreterError(1, 5045, Op(in, 1).m_pObject->GetName());
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3 || l == nullptr)
        return 0;
    const CICGeomPoint q = PointOf(in, 2);
    CopyToPreview(in, 2, preview);
    std::unique_ptr<CICGeomLine> p;
    // Splines were refused above, so whatever is not a segment is built as an arc.
    if (dynamic_cast<const CICGeomSegment*>(l) != nullptr) {
        auto segment = std::make_unique<CICGeomSegment>();
        l->MakeParallelThrough(&q, segment.get());
        segment->SetBounded(0);
        p = std::move(segment);
    } else {
        auto arc = std::make_unique<CICGeomArch>();
        l->MakeParallelThrough(&q, arc.get());
        p = std::move(arc);
    }
    AddResult(in, *p, Text(in, 0), preview, Rec(in, 1));
    if (Count(in) <= 3)
        return 1;
    // The straight parallel is unbounded, so a real run stores no end points for it: the names are
    // still checked for repeats, a message is shown and the row succeeds with the line alone. A
    // preview goes on to ParallelEnds.
    if (dynamic_cast<const CICGeomSegment*>(p.get()) != nullptr && preview == nullptr) {
        CheckRepeatedOperands(in, 3, 1, IDS_REPEATED_OBJECT);
        kv::MessageBox(kv::FormatStr(5219, Op(in, 1).m_pObject->GetName(), Op(in, 2).m_pObject->GetName()),
                       kv::MsgOk | kv::MsgIconInformation);
        return 1;
    }
    ParallelEnds(in, *p, 3, preview, Rec(in, 1));
    return 1;
}

// Operand 2 is the vertex, 1 and 3 lie on the sides. Each point is checked as soon as it is given,
// so a preview reports a bad one without waiting for the rest.
int BuildBisectorLine(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint a = PointOf(in, 1);
    CopyToPreview(in, 1, preview);
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    if (Count(in) < 3)
        return 0;
    const CICGeomPoint v = PointOf(in, 2);
    // The vertex must keep its distance from both side points, because a side of no length has no
    // direction to bisect.
    CheckNotNear(in, v, a, 2, 1, 2);
    CopyToPreview(in, 2, preview);
    if (Count(in) < 4)
        return 0;
    const CICGeomPoint c = PointOf(in, 3);
    CheckNotNear(in, v, c, 2, 3, 2);
    CopyToPreview(in, 3, preview);
    // The preview shows just the three points; the bisector itself is made in a real run.
    if (preview != nullptr)
        return 0;
    CICGeomSegment s;
    // The vertex goes in the middle, between the points of the two sides.
    s.MakeBisector(&a, &v, &c);
    s.SetBounded(0);
    in.GetDraft()->AddGeomObject(&s, Text(in, 0));
    return 1;
}

} // namespace

void InstallParallelBodies()
{
    InstallOperatorBody(1014, {.build = BuildParallel});
    InstallOperatorBody(1057, {.build = BuildParallelThroughPoint});
    InstallOperatorBody(1015, {.build = BuildBisectorLine});
}

} // namespace kv::ops
