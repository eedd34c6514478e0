// Scenes and the 3D points, segments and smooth lines built on them.

#include "operators/op3dscene.h"

#include "draft/sheet.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"
#include "operators/opgeometry.h"

namespace kv::ops {

namespace {

// These ids accompany errors raised below: RequireScene reports the first one, BuildScene the
// second.
enum : unsigned { IDS_NO_SCENE = 5060, IDS_BAD_DIAMETER = 5061 };
enum : int { MSG_SCENE_SHEET_ADDED = 1035 };

// The 3D geometry of operand k (the temporary 3D stand-in of a plane one).
const CICGeomObject* Geom3dOf(CICInterpretator& in, int k)
{
    const CICOperand& operand = Op(in, k);
    // The temporary object is asked first, so a plane operand that has one answers with its 3D
    // geometry and its own plane geometry is not looked at.
    if (operand.GetTemporaryObject() != nullptr)
        return operand.GetTemporaryObject()->GetGeom();
    return operand.m_pObject != nullptr ? operand.m_pObject->GetGeom() : nullptr;
}

} // namespace

void RefusePlaneLine(CICInterpretator& in)
{
    if (Op(in, 0).GetTemporaryObject() != nullptr)
        in.RaiseInterpreterError(0, CICInterpretator::IDS_NOT_A_LINE3D, Text(in, 0));
}

void RequireScene(CICInterpretator& in)
{
    RequireSheet(in);
    const CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
    // What makes a sheet a scene is IsRound, which BuildScene turns on through SetRound(1) for the
    // sheet it adds.
    if (sheet == nullptr || !sheet->IsRound())
        in.ThrowParseErrorId(IDS_NO_SCENE, nullptr, QString(), 0);
}

CICGeomPoint3d Point3dOf(CICInterpretator& in, int k)
{
    // A cast of null gives null, so an operand without an object and one of another kind both end
    // up as the origin. A caller that has to tell these from a real point must make its own cast,
    // as BuildSmoothLine3d does.
    const auto* p = dynamic_cast<const CICGeomPoint3d*>(Geom3dOf(in, k));
    return p != nullptr ? CICGeomPoint3d(p->x, p->y, p->z) : CICGeomPoint3d(0, 0, 0);
}

// The result points at the operand's own geometry, not at a copy, and is const for that reason;
// BuildTrimLine3d changes a line through ChangeGeomInPlace instead.
const CICGeomLine3d* Line3dOf(CICInterpretator& in, int k)
{
    const auto* line = dynamic_cast<const CICGeomLine3d*>(Geom3dOf(in, k));
    if (line == nullptr)
        throw CInvalidArgException();
    return line;
}

namespace {

// Operands are name, diameter and an optional comment. As in the other build bodies here, 0 means
// that nothing was added, because operands are still lacking or a preview list was given, and 1
// that the draft was changed.
int BuildScene(CICInterpretator& in, CICPreviewList* preview)
{
    const int n = Count(in);
    if (n < 2)
        return 0;
    const double diameter = Num(in, 1);
    // The diameter is tested before the preview exit, so a bad value is reported during preview
    // too. Exactly 0.0001 is still refused.
    if (diameter <= 0.0001)
        in.RaiseInterpreterError(1, IDS_BAD_DIAMETER, Text(in, 1));
    if (preview != nullptr)
        return 0;
    CICDraft* draft = in.GetDraft();
    CICSheet sheet;
    sheet.SetRound(1);
    sheet.SetDiameter(diameter);
    sheet.SetComment(n > 2 ? Text(in, 2) : QString());
    // This has to come before AddSheet, while GetCurrentSheet still gives the sheet that was
    // current on entry. A draft without a current sheet has no such step to record.
    if (draft->GetCurrentSheet() != nullptr)
        in.RecordCurrentSheetStep();
    draft->AddSheet(&sheet, Text(in, 0));
    in.RecordAddedSheets(1);
    // An interpreter may run without a document, and then there are no views to tell. The sheet
    // count is read after AddSheet.
    if (in.GetDocument() != nullptr)
        in.GetDocument()->SendMessageToTabViews(MSG_SCENE_SHEET_ADDED, draft->GetSheetCount());
    return 1;
}

int BuildPoint3d(CICInterpretator& in, CICPreviewList* preview)
{
    RequireScene(in);
    const int n = Count(in);
    if (n < 4 || preview != nullptr)
        return 0;
    CICGeomPoint3d p(Num(in, 1), Num(in, 2), Num(in, 3));
    // With a fifth operand the three numbers are offsets from that point: 1, 2, 3 from a base at
    // (10, 0, 5) gives (11, 2, 8). A base that is no 3D point counts as the origin, which leaves
    // the numbers absolute.
    if (n > 4) {
        const CICGeomPoint3d base = Point3dOf(in, 4);
        p.x += base.x;
        p.y += base.y;
        p.z += base.z;
    }
    in.GetDraft()->AddGeomObject(&p, Text(in, 0));
    return 1;
}

int BuildSegment3d(CICInterpretator& in, CICPreviewList* preview)
{
    RequireScene(in);
    const int n = Count(in);
    if (n >= 2)
        CopyToPreview(in, 1, preview);
    if (n < 3)
        return 0;
    // The repeat check comes before the second end is shown and before the preview exit, so naming
    // one point twice is refused during preview as well.
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    CopyToPreview(in, 2, preview);
    if (preview != nullptr)
        return 0;
    // Both ends are copied by value, so the segment keeps no reference to the points it was built
    // from.
    CICGeomSegment3d segment(Point3dOf(in, 1), Point3dOf(in, 2));
    segment.RecalcLength3d();
    in.GetDraft()->AddGeomObject(&segment, Text(in, 0));
    return 1;
}

int BuildPointOnLine3d(CICInterpretator& in, CICPreviewList* preview)
{
    const int n = Count(in);
    if (n < 2)
        return 0;
    CopyToPreview(in, 1, preview);
    if (n < 3)
        return 0;
    const CICGeomLine3d* line = Line3dOf(in, 1);
    const CICGeomPoint3d base = Point3dOf(in, 2);
    // The base must lie within the Near tolerance of the line, since the distance in operand 3 is
    // measured along the line from it. This is checked as soon as the base is named, before there
    // is a distance.
    if (line->GetDistanceTo(&base) > Near(in))
        in.RaiseInterpreterError(2, CICInterpretator::IDS_NOT_ON_LINE, Text(in, 2), Text(in, 1));
    CopyToPreview(in, 2, preview);
    if (n < 4 || preview != nullptr)
        return 0;
    CICGeomPoint3d p;
    line->PointAtDistanceFrom(&base, Num(in, 3), &p);
    in.GetDraft()->AddGeomObject(&p, Text(in, 0));
    return 1;
}

// Operand 0 names the result, operand 1 is the point and operand 2 the 3D line. Project fills both
// the foot and its parameter, and only the foot is kept.
int ExecuteProjection3d(CICInterpretator& in)
{
    RequireSheet(in);
    const CICGeomPoint3d p = Point3dOf(in, 1);
    CICGeomPoint3d foot;
    double t = 0.0;
    Line3dOf(in, 2)->Project(&p, &foot, &t);
    in.GetDraft()->AddGeomObject(&foot, Text(in, 0));
    return 1;
}

int BuildTrimLine3d(CICInterpretator& in, CICPreviewList* preview)
{
    const int n = Count(in);
    if (n < 1)
        return 0;
    // A plane line must be refused before anything is shown or cut, because ChangeGeomInPlace
    // further down is meant for a real 3D line.
    RefusePlaneLine(in);
    CopyToPreview(in, 0, preview);
    if (n > 1)
        CopyToPreview(in, 1, preview);
    if (n < 3)
        return 0;
    CheckRepeatedOperands(in, 1, 1, IDS_REPEATED_OBJECT);
    CopyToPreview(in, 2, preview);
    if (preview != nullptr)
        return 0;
    // The end points are taken by value before the edit opens, so the lambda works from fixed
    // coordinates.
    const CICGeomPoint3d a = Point3dOf(in, 1), b = Point3dOf(in, 2);
    ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) {
        auto* line = dynamic_cast<CICGeomLine3d*>(&geom);
        if (line == nullptr)
            throw CInvalidArgException();
        line->CutByPoints(&a, &b);
    });
    return 1;
}

// The tangent direction of a qualifier "A:B:C"; false without one.
bool QualifierDirection(CICInterpretator& in, const CICOperand& operand, double d[3])
{
    // Only the first qualifier part is read. d is written on success alone, so a caller's initial
    // values survive each false return.
    if (operand.m_arParts.isEmpty() || operand.m_arParts.first().isEmpty())
        return false;
    const QString& part = operand.m_arParts.first();
    const int first = part.indexOf(QLatin1Char(':'));
    // The test is for 0 as well as -1: a colon in front leaves no text for the first component.
    // The second component is tested the same way below.
    if (first <= 0)
        return false;
    const QString rest = part.mid(first + 1);
    const int second = rest.indexOf(QLatin1Char(':'));
    if (second <= 0)
        return false;
    double v[3] = {in.Calculator().Calculate(part.left(first)), in.Calculator().Calculate(rest.left(second)),
                   in.Calculator().Calculate(rest.mid(second + 1))};
    // The direction is scaled to length 1 so that the caller alone sets the guide distance: 3:0:4
    // has length 5 and gives (0.6, 0, 0.8). A vector of almost no length counts as no direction.
    const double m = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (m <= 0.0001)
        return false;
    for (int i = 0; i < 3; ++i)
        d[i] = v[i] / m;
    return true;
}

// Intermediate nodes between nodes farther apart than the add step.
std::unique_ptr<CICGeomSplain3d> DensifySmoothLine3d(const CICGeomSplain3d& s, double guide, double step)
{
    // New nodes go into a separate spline while positions are read from s, so an inserted node
    // cannot alter the curve that the next one is taken from. s must already be rebuilt, and step
    // must be above zero because it is a divisor.
    auto out = std::make_unique<CICGeomSplain3d>();
    const int count = s.GetNodeCount();
    for (int k = 0; k < count; ++k) {
        CICGeomPoint3d p;
        eICGeomSplainPointType type = SplainPointNode;
        double t = 0.0;
        s.GetNode(k, &p, &type, &t);
        out->AddNode(p, type);
        if (k == count - 1)
            break;
        const double g = s.GetNodeParam(k + 1) - t;
        // The span is split into c equal parts no longer than step. A span of 25 with step 10
        // gives int(2.5) + 1 = 3 parts and two added nodes, at 8.33 and 16.67 from its start.
        const int c = int(g / step) + 1;
        // Spans shorter than 1.1 times the guide distance stay undivided whatever the step is:
        // with guide 10 and step 4 a span of 10.9 gets no nodes, while one of 11.5 gets two.
        if (g < 1.1 * guide || c <= 1)
            continue;
        for (int j = 1; j < c; ++j) {
            CICGeomPoint3d q;
            s.GetPointAt(t + j * g / c, &q.x, &q.y, &q.z);
            out->AddNode(q, SplainPointAdded);
        }
    }
    out->Rebuild(0);
    return out;
}

int BuildSmoothLine3d(CICInterpretator& in, CICPreviewList* preview)
{
    RequireScene(in);
    const int n = Count(in);
    CICDraft* draft = in.GetDraft();
    const double h = draft->GetSplainAngleDist();
    CICGeomSplain3d s;
    for (int i = 1; i < n; ++i) {
        // The cast is made here because Point3dOf would turn an operand that is no 3D point into a
        // node at the origin; such an operand is skipped instead.
        const auto* point = dynamic_cast<const CICGeomPoint3d*>(Geom3dOf(in, i));
        if (point == nullptr)
            continue;
        const CICGeomPoint3d p(point->x, point->y, point->z);
        double d[3] = {0, 0, 0};
        const bool directed = QualifierDirection(in, Op(in, i), d);
        // A directed point gets a guide node h before it and another h after it, which hold the
        // tangent there. The outer sides of the first and last operand get none, so the line still
        // begins and ends at its points.
        if (directed && i >= 2)
            s.AddNode(CICGeomPoint3d(p.x - h * d[0], p.y - h * d[1], p.z - h * d[2]), SplainPointGuide);
        // A point on the last node (one place named twice) joins it: a span
        // of length 0 leaves the line without a curve.
        const int count = s.GetNodeCount();
        CICGeomPoint3d previous;
        if (count > 0)
            s.GetNode(count - 1, &previous, nullptr, nullptr);
        if (count == 0 || previous.DistanceTo(p) >= 0.0001)
            s.AddNode(p, SplainPointNode);
        if (directed && i < n - 1)
            s.AddNode(CICGeomPoint3d(p.x + h * d[0], p.y + h * d[1], p.z + h * d[2]), SplainPointGuide);
        CopyToPreview(in, i, preview);
    }
    // The exit stands after the loop so that points named so far are already shown when there are
    // too few for a line.
    if (n < 3)
        return 0;
    // DensifySmoothLine3d reads node parameters and curve positions, so the spline has to be
    // rebuilt from its nodes first.
    s.Rebuild(0);
    const std::unique_ptr<CICGeomSplain3d> line = DensifySmoothLine3d(s, h, draft->GetSplainAddStep());
    if (preview != nullptr) {
        in.AddAuxGeometry(line.get(), preview, Rec(in, 1));
        return 0;
    }
    draft->AddGeomObject(line.get(), Text(in, 0));
    return 1;
}

} // namespace

// Bodies set as .build take a preview list and make their change only when it is null; the
// projection is set as .execute and has no preview path.
void InstallSceneBodies()
{
    InstallOperatorBody(1088, {.build = BuildScene});
    InstallOperatorBody(1089, {.build = BuildPoint3d});
    InstallOperatorBody(1090, {.build = BuildSegment3d});
    InstallOperatorBody(1091, {.build = BuildSmoothLine3d});
    InstallOperatorBody(1092, {.build = BuildPointOnLine3d});
    InstallOperatorBody(1093, {.execute = ExecuteProjection3d});
    InstallOperatorBody(1094, {.build = BuildTrimLine3d});
}

} // namespace kv::ops
