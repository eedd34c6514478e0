// Lines bent sideways over a section, the bend fading out towards the
// section's ends, and lines given evenly spaced intermediate nodes.

#include "operators/opediting.h"

#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"

#include <cmath>
#include <vector>

namespace kv::ops {

namespace {

enum : unsigned {
    IDS_NOT_ON_LINE = 5031,
    IDS_BAD_DEGREE = 5030,
    IDS_NODES_CLOSE = 5020,
    IDS_NEGATIVE_COUNT = 5046,
    IDS_UNBOUNDED_TO_SPLINE = 5047,
};

// The values for one call of CICGeomSplain::Bend. Here a is the signed depth, b and c are degrees
// from 0 to 1, t0 and t1 are the parameters of the section's ends, and m1 and m2 those of its
// middle, equal unless an operator names two points for it.
struct Bend
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    int byLength = 0;
    double t0 = 0.0;
    double t1 = 0.0;
    double m1 = 0.0;
    double m2 = 0.0;
};

// The line of operand 0 as a spline with intermediate nodes.
std::unique_ptr<CICGeomSplain> WorkingSpline(CICInterpretator& in)
{
    CICGeomLine* line = LineOf(in, 0);
    if (line == nullptr)
        return nullptr;
    // The caller always gets a spline of its own, so trying out bends leaves the operand's line
    // alone until ReplaceGeom. The static cast holds because a copy of a spline is again a spline.
    if (auto* spline = dynamic_cast<CICGeomSplain*>(line))
        return std::unique_ptr<CICGeomSplain>(static_cast<CICGeomSplain*>(CopyGeomObject(spline).release()));
    auto spline = std::make_unique<CICGeomSplain>();
    spline->MakeFromLine(line, line->GetStartParam(), line->GetEndParam(), 1);
    return spline;
}

bool LengthMode(CICInterpretator& in)
{
    const CICOperand& operand = Op(in, 0);
    // A single qualifier part selects the mode, as the Latin or Cyrillic letter in either case
    // with spaces around it ignored. Two parts, or any other text, leave it off.
    if (operand.m_nParts != 1)
        return false;
    const QString q = operand.m_strQualifier.trimmed();
    return q == u"L" || q == u"Д" || q == u"l" || q == u"д";
}

// The parameter of point operand k on the spline; 5031 when it is off it.
double ParamOf(CICInterpretator& in, const CICGeomSplain& spline, int k)
{
    const CICGeomPoint p = PointOf(in, k);
    double t = 0.0;
    spline.Project(&p, nullptr, &t);
    if (spline.SideOfPoint(&p) > Near(in))
        in.RaiseInterpreterError(k, IDS_NOT_ON_LINE, Text(in, k), Text(in, 0));
    return t;
}

double Degree(CICInterpretator& in, int k)
{
    const double v = Num(in, k);
    // The slack of 0.0001 lets rounded results such as 1.00005 through. They are passed on as they
    // are, not clamped to the range.
    if (v < -0.0001 || v > 1.0001)
        in.RaiseInterpreterError(k, IDS_BAD_DEGREE, Text(in, k));
    return v;
}

// The side a positive depth bends to, at parameter t.
void SideArrow(CICInterpretator& in, const CICGeomSplain& spline, double t, double turn, CICPreviewList* preview)
{
    double x = 0.0, y = 0.0;
    spline.GetPointAt(t, &x, &y);
    // The arrow stands at a right angle to the line: where the tangent angle is 0 it points to -90
    // degrees, and a turn of pi reverses it to +90.
    in.AddAuxDirectionArrow(x, y, spline.GetTangentAngle(t) - kGeomPi / 2.0 + turn, preview, Rec(in, 0), 0);
}

// Bends a copy, so the same working spline can serve both the preview and the final result.
// ShowBent and Execute both go through here and therefore give the same shape.
std::unique_ptr<CICGeomSplain> Bent(const CICGeomSplain& spline, const Bend& bend)
{
    std::unique_ptr<CICGeomSplain> copy(static_cast<CICGeomSplain*>(CopyGeomObject(&spline).release()));
    copy->Bend(bend.a, bend.b, bend.c, bend.byLength, bend.t0, bend.t1, bend.m1, bend.m2, 0.0, 1, 1);
    return copy;
}

void ShowBent(CICInterpretator& in, const CICGeomSplain& spline, const Bend& bend, CICPreviewList* preview)
{
    if (preview != nullptr)
        in.AddAuxGeometry(Bent(spline, bend).get(), preview, Rec(in, 0));
}

void Execute(CICInterpretator& in, const CICGeomSplain& spline, const Bend& bend)
{
    std::unique_ptr<CICGeomSplain> bent = Bent(spline, bend);
    ReplaceGeom(in, 0, *bent);
}

// Takes its operands step by step and shows what they give so far. Mode 0 reads line, depth, two
// degrees, section start and end; mode 1 has two points for the middle straight after the line.
// Operands missing at the end keep the defaults set below.
int BendLine(CICInterpretator& in, int mode, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    std::unique_ptr<CICGeomSplain> sp = WorkingSpline(in);
    if (!sp)
        return 0;
    CopyToPreview(in, 0, preview);
    const int n = Count(in);
    if (n == 1)
        SideArrow(in, *sp, (sp->GetStartParam() + sp->GetEndParam()) / 2.0, 0.0, preview);
    Bend bend;
    bend.byLength = LengthMode(in) ? 1 : 0;
    bend.t0 = sp->GetStartParam();
    bend.t1 = sp->GetEndParam();
    // Without further operands the section is the whole line and its middle is halfway between the
    // end parameters.
    bend.m1 = bend.m2 = (bend.t0 + bend.t1) / 2.0;
    // The shift that the two extra points cause: the depth is operand 1 in mode 0 and operand 3 in
    // mode 1, and the section's end is operand 5 or 7.
    const int k0 = mode == 0 ? 0 : 2;
    if (mode == 1) {
        if (n < 2)
            return 0;
        // One point gives a middle without width; the second point, once named, moves m2 only.
        bend.m1 = bend.m2 = ParamOf(in, *sp, 1);
        if (n == 2)
            SideArrow(in, *sp, bend.m1, 0.0, preview);
        if (n < 3)
            return 0;
        bend.m2 = ParamOf(in, *sp, 2);
        if (n == 3)
            SideArrow(in, *sp, (bend.m1 + bend.m2) / 2.0, 0.0, preview);
    }
    if (n < k0 + 2)
        return 0;
    bend.a = Num(in, k0 + 1);
    // The depth alone makes a complete operator: both degrees stay 0 and the whole line is the
    // section.
    if (n == k0 + 2) {
        ShowBent(in, *sp, bend, preview);
        if (preview == nullptr)
            Execute(in, *sp, bend);
        return 1;
    }
    bend.b = Degree(in, k0 + 2);
    if (n == k0 + 3) {
        // A degree without its partner changes nothing when executed.
        ShowBent(in, *sp, bend, preview);
        return 1;
    }
    bend.c = Degree(in, k0 + 3);
    if (n == k0 + 4) {
        ShowBent(in, *sp, bend, preview);
        if (preview == nullptr)
            Execute(in, *sp, bend);
        return 1;
    }
    bend.t0 = ParamOf(in, *sp, k0 + 4);
    // In mode 0 the middle follows the section. On a line from 0 to 100 a start at 20 moves it to
    // 60, and an end at 80 then moves it to 50. Mode 1 keeps the points it was given.
    if (mode == 0)
        bend.m1 = bend.m2 = (bend.t0 + bend.t1) / 2.0;
    if (n == k0 + 5) {
        // A section start without its end changes nothing when executed.
        ShowBent(in, *sp, bend, preview);
        return 1;
    }
    bend.t1 = ParamOf(in, *sp, k0 + 5);
    if (mode == 0)
        bend.m1 = bend.m2 = (bend.t0 + bend.t1) / 2.0;
    ShowBent(in, *sp, bend, preview);
    if (preview == nullptr)
        Execute(in, *sp, bend);
    return 1;
}

// Unlike BendLine it runs with whatever optional operands there are, in the order section start,
// section end, two middle points, two degrees. A degree without its partner is therefore executed
// here, with the other one at 0.
int BendLineInDirection(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    std::unique_ptr<CICGeomSplain> sp = WorkingSpline(in);
    if (!sp)
        return 0;
    const int n = Count(in);
    // Only the sign of the direction operand counts, and 0 is taken as positive. Direction -1 with
    // depth 5 bends by -5.
    const double sign = n > 1 && Op(in, 1).m_nValue < 0 ? -1.0 : 1.0;
    CopyToPreview(in, 0, preview);
    if (n >= 2)
        SideArrow(in, *sp, (sp->GetStartParam() + sp->GetEndParam()) / 2.0, sign < 0 ? kGeomPi : 0.0, preview);
    if (n < 3)
        return 0;
    Bend bend;
    bend.a = sign * Num(in, 2);
    bend.byLength = LengthMode(in) ? 1 : 0;
    bend.t0 = sp->GetStartParam();
    bend.t1 = sp->GetEndParam();
    if (n > 3)
        bend.t0 = ParamOf(in, *sp, 3);
    if (n > 4)
        bend.t1 = ParamOf(in, *sp, 4);
    // This must follow the section operands, since the default middle is computed from the final
    // t0 and t1. A single middle point then replaces both values, and a second one only m2.
    bend.m1 = bend.m2 = (bend.t0 + bend.t1) / 2.0;
    if (n > 5)
        bend.m1 = bend.m2 = ParamOf(in, *sp, 5);
    if (n > 6)
        bend.m2 = ParamOf(in, *sp, 6);
    if (n > 7)
        bend.b = Degree(in, 7);
    if (n > 8)
        bend.c = Degree(in, 8);
    ShowBent(in, *sp, bend, preview);
    if (preview == nullptr)
        Execute(in, *sp, bend);
    return 1;
}

// Operands come in pairs of a line and the number of intermediate nodes wanted, and each pair is
// finished before the next is read. Every line is changed on a copy, which replaces the original
// only outside preview.
int SetLineSmoothness(CICInterpretator& in, CICPreviewList* preview)
{
    CheckRepeatedOperands(in, 0, 2, IDS_REPEATED_OBJECT);
    CICDraft& draft = *in.GetDraft();
    for (int i = 0; i < Count(in); i += 2) {
        CICDraftObject* object = Op(in, i).m_pObject;
        CICGeomLine* line = LineOf(in, i);
        if (object == nullptr || line == nullptr)
            continue;
        // A segment without bounds is refused before MakeFromLine asks for its start and end
        // parameters.
        if (const auto* segment = dynamic_cast<const CICGeomSegment*>(line); segment != nullptr && !segment->IsBounded())
            in.RaiseInterpreterError(i, IDS_UNBOUNDED_TO_SPLINE, object->GetName());
        std::unique_ptr<CICGeomSplain> sp;
        if (auto* spline = dynamic_cast<CICGeomSplain*>(line)) {
            sp.reset(static_cast<CICGeomSplain*>(CopyGeomObject(spline).release()));
        } else {
            sp = std::make_unique<CICGeomSplain>();
            sp->MakeFromLine(line, line->GetStartParam(), line->GetEndParam(), 0);
        }
        // The limiting points of a NAME(A;B) line.
        const CICOperand& operand = Op(in, i);
        const CICGeomPoint* limits[2] = {nullptr, nullptr};
        CICDraftObject* limitObjects[2] = {nullptr, nullptr};
        // The objects and their points are kept apart: the objects serve to show the limited
        // piece, while the node range needs both to be plane points. If either is no point, the
        // count applies to the whole line.
        if (operand.m_nParts == 2 && operand.m_arParts.size() >= 2)
            for (int j = 0; j < 2; ++j)
                if ((limitObjects[j] = draft.FindObject(operand.m_arParts[j])) != nullptr)
                    limits[j] = dynamic_cast<const CICGeomPoint*>(limitObjects[j]->GetGeom());
        // The nodes a smooth line has, or will have, between the limits.
        const auto markNodes = [&](const CICGeomSplain& spline) {
            std::vector<CICGeomPoint> nodes;
            for (int k = 0; k < spline.GetNodeCount(); ++k) {
                CICGeomPoint p;
                spline.GetNode(k, &p, nullptr, nullptr);
                nodes.push_back(p);
            }
            in.AddAuxSplainMarks(nodes, limits[0], limits[1], preview, object->GetRecord());
        };
        if (preview != nullptr) {
            if (limitObjects[0] != nullptr && limitObjects[1] != nullptr)
                object->AddLineCopyWithEnds(limitObjects[0], limitObjects[1], preview);
            else
                object->AddCopyTo(preview);
        }
        // A line still waiting for its count shows the nodes it has now, but only if it is a
        // spline already; the nodes of a line just converted are not yet its own.
        if (i + 1 >= Count(in)) {
            if (dynamic_cast<const CICGeomSplain*>(line) != nullptr)
                markNodes(*sp);
            return 0;
        }
        const int n = Op(in, i + 1).m_nValue;
        if (n < 0)
            in.RaiseInterpreterError(i + 1, IDS_NEGATIVE_COUNT, n);
        // Without limits the range runs from the first node to the last.
        int i0 = 0;
        int i1 = sp->GetNodeCount() - 1;
        if (limits[0] != nullptr && limits[1] != nullptr) {
            i0 = sp->FindNearestNodeToPoint(*limits[0]);
            i1 = sp->FindNearestNodeToPoint(*limits[1]);
            // Limits whose nearest node is the same enclose no stretch in which nodes could be
            // placed.
            if (i0 == i1)
                in.RaiseInterpreterError(i, IDS_NODES_CLOSE);
            // The limits may be named in either order, while the node count below needs i0 to be
            // the smaller.
            if (i0 > i1)
                std::swap(i0, i1);
        }
        // The operand is the wanted total, so the nodes already inside are subtracted. Between
        // nodes 2 and 5 there are two: a count of 5 asks for 3 more, 2 for none, and 1 passes -1.
        sp->InsertNodesBetween(i0, i1, n - (i1 - i0 - 1), 1);
        if (preview != nullptr)
            markNodes(*sp);
        else
            ReplaceGeom(in, i, *sp);
    }
    return 1;
}

} // namespace

// The first two operators share BendLine and differ only in the mode, which decides whether two
// middle points are expected after the line.
void InstallBendBodies()
{
    InstallOperatorBody(1066, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BendLine(in, 0, preview);
                               }});
    InstallOperatorBody(1071, {.build = [](CICInterpretator& in, CICPreviewList* preview) {
                                   return BendLine(in, 1, preview);
                               }});
    InstallOperatorBody(1161, {.build = BendLineInDirection});
    InstallOperatorBody(1067, {.build = SetLineSmoothness});
}

} // namespace kv::ops
