// Planes of a scene through three points or parallel to a coordinate plane.

#include "operators/op3dscene.h"

#include "draft/sheet.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint3d.h"
#include "operators/opgeometry.h"

namespace kv::ops {

namespace {

enum : unsigned { IDS_NO_SCENE = 5060 };

CICGeomPoint3d ScenePoint(CICInterpretator& in, int k)
{
    const CICOperand& operand = Op(in, k);
    const CICDraftObject* object =
        operand.GetTemporaryObject() != nullptr ? operand.GetTemporaryObject() : operand.m_pObject;
    const auto* p = object != nullptr ? dynamic_cast<const CICGeomPoint3d*>(object->GetGeom()) : nullptr;
    return p != nullptr ? CICGeomPoint3d(p->x, p->y, p->z) : CICGeomPoint3d(0, 0, 0);
}

// The axis points of a plane: x-axis and third point as offsets from O;
// all zero for the plane through three operand points.
struct PlaneKind
{
    double ux, uy, uz, vx, vy, vz;
};

int BuildPlane(CICInterpretator& in, CICPreviewList* preview, const PlaneKind* kind)
{
    RequireSheet(in);
    const CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
    if (sheet == nullptr || !sheet->IsRound())
        in.ThrowParseErrorId(IDS_NO_SCENE, nullptr, QString(), 0);
    const int n = Count(in);
    const int points = kind == nullptr ? 3 : 1;
    for (int k = 1; k <= points && k < n; ++k)
        CopyToPreview(in, k, preview);
    if (n < points + 2 || preview != nullptr)
        return 0;
    const CICGeomPoint3d o = ScenePoint(in, 1);
    CICGeomPoint3d u, v;
    if (kind == nullptr) {
        u = ScenePoint(in, 2);
        v = ScenePoint(in, 3);
    } else {
        u = CICGeomPoint3d(o.x + kind->ux, o.y + kind->uy, o.z + kind->uz);
        v = CICGeomPoint3d(o.x + kind->vx, o.y + kind->vy, o.z + kind->vz);
    }
    CICGeomSurfacePlane plane;
    plane.SetByPoints(&o, &u, &v);
    plane.m_dSize = Num(in, points + 1);
    in.GetDraft()->AddGeomObject(&plane, Text(in, 0));
    return 1;
}

const PlaneKind kXY = {1, 0, 0, 0, 1, 0};
const PlaneKind kYZ = {0, 1, 0, 0, 0, 1};
const PlaneKind kXZ = {1, 0, 0, 0, 0, 1};

} // namespace

void InstallPlaneBodies()
{
    InstallOperatorBody(1098, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, nullptr); }});
    InstallOperatorBody(1101, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, &kXY); }});
    InstallOperatorBody(1103, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, &kYZ); }});
    InstallOperatorBody(1102, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, &kXZ); }});
}

} // namespace kv::ops
