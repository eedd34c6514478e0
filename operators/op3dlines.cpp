// Division and extension of 3D lines with 3D points.

#include "operators/op3dscene.h"
#include "operators/opgeometry.h"

#include "geometry/geomline3d.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment3d.h"

namespace kv::ops {

namespace {

// The 3D object of operand k: its temporary 3D object for a plane object,
// else its own.
const CICDraftObject* Object3d(CICInterpretator& in, int k)
{
    const CICOperand& operand = Op(in, k);
    return operand.GetTemporaryObject() != nullptr ? operand.GetTemporaryObject() : operand.m_pObject;
}

const CICGeomObject* Geom3d(CICInterpretator& in, int k)
{
    const CICDraftObject* object = Object3d(in, k);
    return object != nullptr ? object->GetGeom() : nullptr;
}

// Built from the coordinates alone; an operand that holds no 3D point gives the origin.
CICGeomPoint3d Point3d(CICInterpretator& in, int k)
{
    const auto* p = dynamic_cast<const CICGeomPoint3d*>(Geom3d(in, k));
    return p != nullptr ? CICGeomPoint3d(p->x, p->y, p->z) : CICGeomPoint3d(0, 0, 0);
}

void CheckOnLine3d(CICInterpretator& in, const CICGeomLine3d* line, const CICGeomPoint3d& p, int pointOp, int lineOp)
{
    // No line is no error: ReadSection3d calls this before it knows whether operand 1 gave a line.
    // The error points at the point's operand, not the line's.
    if (line != nullptr && line->GetDistanceTo(&p) > Near(in))
        in.RaiseInterpreterError(pointOp, CICInterpretator::IDS_NOT_ON_LINE, Text(in, pointOp), Text(in, lineOp));
}

// The line pointer leads either to own or to geometry that belongs to a draft object, so it must
// not be used after the section is gone or the object has changed.
struct Section3d
{
    std::unique_ptr<CICGeomSegment3d> own;
    const CICGeomLine3d* line = nullptr;
    CICGeomPoint3d p1, p2;
};

bool ReadSection3d(CICInterpretator& in, Section3d& section, CICPreviewList* preview)
{
    // Copies go out before the count is tested, so a row still being typed already shows the
    // operands it has.
    for (int k = 1; k <= 3 && k < Count(in); ++k)
        CopyToPreview(in, k, preview);
    if (Count(in) < 4)
        return false;
    section.line = dynamic_cast<const CICGeomLine3d*>(Geom3d(in, 1));
    section.p1 = Point3d(in, 2);
    CheckOnLine3d(in, section.line, section.p1, 2, 1);
    section.p2 = Point3d(in, 3);
    CheckOnLine3d(in, section.line, section.p2, 3, 1);
    // Operand 1 gave no 3D line: the section is the straight segment between the points, kept
    // alive by own.
    if (section.line == nullptr) {
        section.own = std::make_unique<CICGeomSegment3d>(section.p1, section.p2);
        in.AddAuxGeometry(section.own.get(), preview, Rec(in, 2));
        section.line = section.own.get();
    } else if (preview != nullptr) {
        // The section: the line between the two points.
        Object3d(in, 1)->AddLine3dCopyWithEnds(Object3d(in, 2), Object3d(in, 3), preview);
    }
    return true;
}

void AddPoint3d(CICInterpretator& in, const CICGeomPoint3d& p, const QString& name)
{
    const CICGeomPoint3d point(p.x, p.y, p.z);
    in.GetDraft()->AddGeomObject(&point, name);
}

int BuildDivision3d(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    Section3d section;
    if (!ReadSection3d(in, section, preview) || Count(in) < 5)
        return 0;
    double a = 0.0, b = 0.0;
    if (!ReadRatio(in, 4, &a, &b) || preview != nullptr)
        return 0;
    AddPoint3d(in, DividingPoint(section, a, b), Text(in, 0));
    return 1;
}

int BuildDivisionN3d(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    Section3d section;
    if (!ReadSection3d(in, section, preview) || Count(in) < 5)
        return 0;
    const int n = Op(in, 4).m_nValue;
    if (n < 1)
        in.RaiseInterpreterError(4, IDS_SMALL_NUMBER, double(n));
    if (preview != nullptr)
        return 0;
    double t1 = 0.0, t2 = 0.0;
    const double length = section.line->GetLengthBetweenPoints(&section.p1, &section.p2, &t1, &t2);
    const auto* straight = dynamic_cast<const CICGeomSegment3d*>(section.line);
    const bool unbounded = straight != nullptr && !straight->IsBounded();
    // For n parts n - 1 points are needed: for P and 4 these are P1, P2 and P3, on a section of
    // length 120 at 30, 60 and 90 from the first point. With n = 1 nothing is added and the row
    // still succeeds.
    for (int i = 1; i < n; ++i) {
        double d = length * i / n;
        // The same share of the way, in the line's parameter. It decides the direction: if going
        // up from t1 leaves the section, the distance is negated. With t1 = 0.8, t2 = 0.2 and n =
        // 4 the first u is 0.15, and if 0.95 is not in the section the point is sought in the
        // other direction. An unbounded segment compares t1 and t2 directly.
        const double u = std::fabs(t2 - t1) * i / n;
        if (unbounded ? t1 > t2 : !CICGeomLine3d::IsParamInRange(t1 + u, t1, t2))
            d = -d;
        CICGeomPoint3d q;
        section.line->PointAtDistanceFrom(&section.p1, d, &q);
        const QString name = Text(in, 0) + QString::number(i);
        if (in.GetDraft()->FindObject(name) != nullptr)
            in.ThrowParseErrorId(CICInterpretator::IDS_OBJECT_EXISTS, nullptr, name, 4);
        AddPoint3d(in, q, name);
    }
    return 1;
}

// Null and lines other than segments pass, since the test for bounds is made on segments alone.
void RefuseUnbounded3d(CICInterpretator& in, const CICGeomLine3d* line)
{
    const auto* segment = dynamic_cast<const CICGeomSegment3d*>(line);
    if (segment != nullptr && !segment->IsBounded())
        in.RaiseInterpreterError(0, IDS_NO_EXTEND_UNBOUNDED, Text(in, 0));
}

std::unique_ptr<CICGeomLine3d> CloneLine3d(const CICGeomLine3d& line)
{
    std::unique_ptr<CICGeomObject> copy = CopyGeomObject(&line);
    auto* raw = dynamic_cast<CICGeomLine3d*>(copy.get());
    if (raw == nullptr)
        throw CInvalidArgException();
    // Released only after the cast has held, so the copy is still freed when the throw above is
    // taken.
    copy.release();
    return std::unique_ptr<CICGeomLine3d>(raw);
}

int ExtendLine3d(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    RefusePlaneLine(in);
    const auto* g = dynamic_cast<const CICGeomLine3d*>(Geom3d(in, 0));
    if (g == nullptr)
        return 0;
    RefuseUnbounded3d(in, g);
    const bool isSegment = dynamic_cast<const CICGeomSegment3d*>(g) != nullptr;
    if (!isSegment && Count(in) == 1 && preview == nullptr) {
        const QString name = Op(in, 0).m_pObject->GetName();
        in.SetOperatorError(IDS_EXTEND_ONLY_SEGMENTS, name, name);
    }
    CopyToPreview(in, 0, preview);
    // With the line alone in the row it is made unbounded and no length is given; a second operand
    // is the length to add.
    const int unbounded = Count(in) >= 2 ? 0 : 1;
    const double length = Count(in) >= 2 ? Num(in, 1) : 0.0;
    // When this holds, the stored line keeps its shape: the preview shows a plain copy, and the
    // build lengthens a clone just to find the point beyond the end.
    const bool keepNodes = SmoothBelowNear(in, *g, length);
    CICGeomPoint3d reached;
    if (preview != nullptr) {
        std::unique_ptr<CICGeomLine3d> copy = CloneLine3d(*g);
        if (!keepNodes)
            copy->Extend(unbounded, length, &reached);
        in.AddAuxGeometry(copy.get(), preview, Rec(in, 0));
        return 0;
    }
    // A missing length is also 0.0, so the flag is tested first; otherwise the row that makes a
    // line unbounded would end here.
    if (!unbounded && length == 0.0)
        g->GetEndPoint(&reached);   // nothing to lengthen: the end itself
    else if (keepNodes)
        CloneLine3d(*g)->Extend(unbounded, length, &reached);   // only the point beyond the end
    else
        ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) {
            dynamic_cast<CICGeomLine3d&>(geom).Extend(unbounded, length, &reached);
        });
    if (Count(in) >= 3)
        AddPoint3d(in, reached, Text(in, 2));
    return 1;
}

int ExtendLine3dAtPoint(CICInterpretator& in, CICPreviewList* preview)
{
    if (Count(in) < 1)
        return 0;
    RefusePlaneLine(in);
    const auto* g = dynamic_cast<const CICGeomLine3d*>(Geom3d(in, 0));
    if (g == nullptr)
        return 0;
    RefuseUnbounded3d(in, g);
    CopyToPreview(in, 0, preview);
    if (Count(in) < 2)
        return 0;
    const CICGeomPoint3d t = Point3d(in, 1);
    CopyToPreview(in, 1, preview);
    if (Count(in) < 3)
        return 0;
    // A negative distance shortens the line at the end nearer to T.
    const double d = Num(in, 2);
    CICGeomPoint3d reached;
    // Shared by preview and build, so both refuse the same distances, naming operand 2. The
    // preview applies it to a clone, the build to the draft's own geometry.
    const auto change = [&](CICGeomLine3d& line) {
        if (!ExtendTowardPointOrShorten(line, t, d, &reached))
            in.RaiseInterpreterError(2, IDS_SHORTER_THAN_CUT, Text(in, 0), Text(in, 2));
    };
    if (preview != nullptr) {
        std::unique_ptr<CICGeomLine3d> copy = CloneLine3d(*g);
        change(*copy);
        in.AddAuxGeometry(copy.get(), preview, Rec(in, 0));
        return 0;
    }
    ChangeGeomInPlace(in, 0, [&](CICGeomObject& geom) { change(dynamic_cast<CICGeomLine3d&>(geom)); });
    // A fourth operand names the point where the changed end now lies.
    if (Count(in) >= 4)
        AddPoint3d(in, reached, Text(in, 3));
    return 1;
}

} // namespace

void Install3dLineBodies()
{
    InstallOperatorBody(1124, {.build = BuildDivision3d});
    InstallOperatorBody(1125, {.build = BuildDivisionN3d});
    InstallOperatorBody(1122, {.build = ExtendLine3d});
    InstallOperatorBody(1123, {.build = ExtendLine3dAtPoint});
}

} // namespace kv::ops
