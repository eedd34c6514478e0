// Planes of a scene through three points or parallel to a coordinate
// plane, the active surface, and points where lines and surfaces meet.

#include "operators/op3dscene.h"

#include "draft/sheet.h"
#include "geometry/geomline3d.h"
#include "geometry/geomplane.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsurfacesweep.h"
#include "geometry/geompoint3d.h"
#include "operators/opgeometry.h"

#include <cstring>

namespace kv::ops {

namespace {

enum : unsigned { IDS_NO_SCENE = 5060 };

// Makes the record the draft's active surface; undone, the former one is
// active again (and redone, this one).
void SetActiveSurface(CICDraft* draft, BYTE* record)
{
    BYTE* old = draft->GetSurfaceRecord();
    draft->SaveRollbackFunction(draft, reinterpret_cast<const BYTE*>(&old), int(sizeof old),
                                [](CObject* object, int, BYTE* block) {
                                    auto* d = static_cast<CICDraft*>(object);
                                    BYTE* now = d->GetSurfaceRecord();
                                    BYTE* previous = nullptr;
                                    std::memcpy(&previous, block, sizeof previous);
                                    d->SetSurfaceRecord(previous);
                                    std::memcpy(block, &now, sizeof now);
                                });
    draft->SetSurfaceRecord(record);
}

const CICGeomSurface* SurfaceOf(CICInterpretator& in, int k)
{
    const CICDraftObject* object = Op(in, k).m_pObject;
    const auto* surface = object != nullptr ? dynamic_cast<const CICGeomSurface*>(object->GetGeom()) : nullptr;
    if (surface == nullptr)
        throw CInvalidArgException();
    return surface;
}

int ActivateSurface(CICInterpretator& in, CICPreviewList* preview)
{
    if (preview != nullptr) {
        const CICSheet* sheet = in.GetDraft()->GetCurrentSheet();
        if (sheet == nullptr || !sheet->IsRound())
            in.ThrowParseErrorId(IDS_NO_SCENE, nullptr, QString(), 0);
    }
    if (Count(in) < 1)
        return 0;
    SetActiveSurface(in.GetDraft(), Rec(in, 0));
    return 1;
}

int BuildLineSurfaceIntersection(CICInterpretator& in, CICPreviewList* preview)
{
    const int n = Count(in);
    if (n < 2)
        return 0;
    CopyToPreview(in, 1, preview);
    if (n < 3)
        return 0;
    const CICGeomLine3d* line = Line3dOf(in, 1);
    double t[10];
    CICGeomPoint3d points[10];
    const int found = line->IntersectSurface(SurfaceOf(in, 2), t, points, 1, 10);
    if (found <= 0)
        in.ThrowParseErrorId(IDS_NO_CROSSING, nullptr, Text(in, 2), 2);
    CopyToPreview(in, 2, preview);
    if (preview != nullptr)
        return 0;
    const int k = std::clamp(n > 3 ? Text(in, 3).toInt() - 1 : 0, 0, found - 1);
    in.GetDraft()->AddGeomObject(&points[k], Text(in, 0));
    return 1;
}

int BuildSurfaceProjection(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    if (Count(in) < 3 || preview != nullptr)
        return 0;
    const CICGeomPoint3d p = Point3dOf(in, 1);
    CICGeomPoint3d foot;
    double u = 0.0, v = 0.0;
    SurfaceOf(in, 2)->Project(&p, &foot, &u, &v);
    // The point lies on the projected surface, in its parameter plane.
    CICDraft* draft = in.GetDraft();
    BYTE* active = draft->GetSurfaceRecord();
    draft->SetSurfaceRecord(Rec(in, 2));
    try {
        const CICGeomPoint point(u, v);
        draft->AddGeomObject(&point, Text(in, 0));
    } catch (...) {
        draft->SetSurfaceRecord(active);
        throw;
    }
    draft->SetSurfaceRecord(active);
    return 1;
}

enum : unsigned { IDS_NO_SURFACE_CROSSING = 16804 };

int BuildSurfaceIntersection(CICInterpretator& in, CICPreviewList* preview)
{
    RequireSheet(in);
    const int n = Count(in);
    if (n < 3)
        return 0;
    const QString startName = n > 3 ? Text(in, 3) : QString();
    const QString endName = n > 4 ? Text(in, 4) : QString();
    int k = n > 5 ? Text(in, 5).toInt() - 1 : 0;
    const CICGeomSurface* first = SurfaceOf(in, 1);
    const CICGeomSurface* second = SurfaceOf(in, 2);
    CICGeomObjectArray lines;
    const auto* plane1 = dynamic_cast<const CICGeomSurfacePlane*>(first);
    const auto* plane2 = dynamic_cast<const CICGeomSurfacePlane*>(second);
    if (plane1 != nullptr && plane2 != nullptr) {
        // Two planes meet in the piece of their line inside both squares.
        const auto square = [](const CICGeomSurfacePlane* plane) {
            double u[4], v[4];
            plane->GetSquare(u, v);
            std::vector<CICGeomPoint> polygon;
            for (int i = 0; i <= 4; ++i)
                polygon.emplace_back(u[i % 4], v[i % 4]);
            return polygon;
        };
        const std::vector<CICGeomPoint> inSecond = square(plane2), inFirst = square(plane1);
        if (auto segment = plane1->IntersectPlanes(plane2, inSecond.data(), 4, inFirst.data(), 4, false))
            lines.push_back(std::move(segment));
    } else if (const auto* plane = plane2)
        first->IntersectWithPlane(plane, &lines);
    else if (plane1 != nullptr)
        second->IntersectWithPlane(plane1, &lines);
    else
        first->IntersectSurfaces(second, &lines);
    if (lines.empty())
        in.ThrowParseErrorId(IDS_NO_SURFACE_CROSSING, nullptr, QString(), 0);
    // A number below 1 asks for no line at all.
    if (k < 0)
        in.ThrowParseErrorId(IDS_NO_SURFACE_CROSSING, nullptr, QString(), 5);
    k = std::min(k, int(lines.size()) - 1);
    if (preview != nullptr)
        return 0;
    const auto* line = dynamic_cast<const CICGeomLine3d*>(lines[size_t(k)].get());
    if (line == nullptr)
        throw CInvalidArgException();
    CICDraft* draft = in.GetDraft();
    draft->AddGeomObject(line, Text(in, 0));
    CICGeomPoint3d end;
    if (!startName.isEmpty()) {
        line->GetStartPoint(&end);
        draft->AddGeomObject(&end, startName);
    }
    if (!endName.isEmpty()) {
        line->GetEndPoint(&end);
        draft->AddGeomObject(&end, endName);
    }
    return 1;
}

int BuildSweepSurface(CICInterpretator& in, CICPreviewList* preview)
{
    RequireScene(in);
    const int n = Count(in);
    for (int k = 1; k <= 3 && k < n; ++k)
        CopyToPreview(in, k, preview);
    if (n < 6 || preview != nullptr)
        return 0;
    const CICGeomPoint3d anchor = Point3dOf(in, 3);
    CICGeomSurfaceSweep surface;
    surface.Set(Line3dOf(in, 1), Line3dOf(in, 2), &anchor, Op(in, 4).m_nValue, Op(in, 5).m_nValue);
    CICDraft* draft = in.GetDraft();
    draft->AddGeomObject(&surface, Text(in, 0));
    draft->Last();
    SetActiveSurface(draft, draft->GetCurRecordPtr());
    return 1;
}

// The axis points of a plane: x-axis and third point as offsets from O;
// all zero for the plane through three operand points.
struct PlaneKind
{
    double ux, uy, uz, vx, vy, vz;
};

int BuildPlane(CICInterpretator& in, CICPreviewList* preview, const PlaneKind* kind)
{
    RequireScene(in);
    const int n = Count(in);
    const int points = kind == nullptr ? 3 : 1;
    for (int k = 1; k <= points && k < n; ++k)
        CopyToPreview(in, k, preview);
    if (n < points + 2 || preview != nullptr)
        return 0;
    const CICGeomPoint3d o = Point3dOf(in, 1);
    CICGeomPoint3d u, v;
    if (kind == nullptr) {
        u = Point3dOf(in, 2);
        v = Point3dOf(in, 3);
    } else {
        u = CICGeomPoint3d(o.x + kind->ux, o.y + kind->uy, o.z + kind->uz);
        v = CICGeomPoint3d(o.x + kind->vx, o.y + kind->vy, o.z + kind->vz);
    }
    CICGeomSurfacePlane plane;
    plane.SetByPoints(&o, &u, &v);
    plane.m_dSize = Num(in, points + 1);
    CICDraft* draft = in.GetDraft();
    draft->AddGeomObject(&plane, Text(in, 0));
    draft->Last();
    SetActiveSurface(draft, draft->GetCurRecordPtr());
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
    InstallOperatorBody(1099, {.build = ActivateSurface});
    InstallOperatorBody(1132, {.build = BuildLineSurfaceIntersection});
    InstallOperatorBody(1133, {.build = BuildSurfaceProjection});
    InstallOperatorBody(1134, {.build = BuildSurfaceIntersection});
    InstallOperatorBody(1100, {.build = BuildSweepSurface});
}

} // namespace kv::ops
