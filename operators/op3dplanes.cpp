// Planes of a scene through three points or parallel to a coordinate
// plane, the active surface, and points where lines and surfaces meet.

#include "operators/op3dscene.h"

#include "draft/sheet.h"
#include "geometry/geomline3d.h"
#include "geometry/geomplane.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsurfacemix.h"
#include "geometry/geomsurfacemixlines.h"
#include "geometry/geomsurfacesweep.h"
#include "geometry/geompoint3d.h"
#include "operators/opgeometry.h"

#include <cstring>
#include <initializer_list>

namespace kv::ops {

namespace {

enum : unsigned { IDS_PLANES_NO_SCENE = 5060, IDS_NOT_A_POINT = 5005, IDS_SURFACE_LEVELS = 61830 };

// Makes the record the draft's active surface; undone, the former one is
// active again (and redone, this one).
void SetActiveSurface(CICDraft* draft, BYTE* record)
{
    BYTE* old = draft->GetSurfaceRecord();
    // The block holds the record pointer itself, not what it points to. It is saved before the
    // switch below, while the former surface is still active.
    draft->SaveRollbackFunction(draft, reinterpret_cast<const BYTE*>(&old), int(sizeof old),
                                [](CObject* object, int, BYTE* block) {
                                    auto* d = static_cast<CICDraft*>(object);
                                    // Undo and redo share this function: it swaps the active
                                    // record with the one in the block. After A gave way to B,
                                    // undo activates A and leaves B in the block for the redo.
                                    BYTE* now = d->GetSurfaceRecord();
                                    BYTE* previous = nullptr;
                                    // Copied bytewise, as the block is raw memory that need not be
                                    // aligned for a pointer.
                                    std::memcpy(&previous, block, sizeof previous);
                                    d->SetSurfaceRecord(previous);
                                    std::memcpy(block, &now, sizeof now);
                                });
    draft->SetSurfaceRecord(record);
}

// A surface has one mesh cell at least: a level count below 1 among the
// operands given is refused.
void RequireLevels(CICInterpretator& in, std::initializer_list<int> operands)
{
    // Operands not yet given are passed over, so the check can run on an unfinished row.
    for (const int k : operands)
        if (k < Count(in) && Op(in, k).m_nValue < 1)
            in.RaiseInterpreterError(k, IDS_SURFACE_LEVELS);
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
            in.ThrowParseErrorId(IDS_PLANES_NO_SCENE, nullptr, QString(), 0);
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
    // Room for ten crossings, the same number as the last argument of the call below; change them
    // together.
    double t[10];
    CICGeomPoint3d points[10];
    // Searched for a preview too, so a line that misses the surface is reported while the row is
    // being typed.
    const int found = line->IntersectSurface(SurfaceOf(in, 2), t, points, 1, 10);
    if (found <= 0)
        in.ThrowParseErrorId(IDS_NO_CROSSING, nullptr, Text(in, 2), 2);
    CopyToPreview(in, 2, preview);
    if (preview != nullptr)
        return 0;
    // The crossing's number counts from 1 and is forced into range: of 3 found, 2 gives index 1, 9
    // gives 2, and 0 or text that is no number gives 0.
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
    // Switched directly and not through SetActiveSurface: the change lasts for one AddGeomObject
    // and asks for no undo step of its own. Both ways out put the former surface back; without
    // that, later points would land on the wrong one.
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
    // Counts from 1, the first line being the default. Unlike a crossing's number, 0 or text that
    // is no number gives -1 and is refused below.
    int k = n > 5 ? Text(in, 5).toInt() - 1 : 0;
    CICGeomObjectArray lines;
    SurfaceOf(in, 1)->Intersect(SurfaceOf(in, 2), &lines);
    if (lines.empty())
        in.ThrowParseErrorId(IDS_NO_SURFACE_CROSSING, nullptr, QString(), 0);
    // A number below 1 asks for no line at all.
    if (k < 0)
        in.ThrowParseErrorId(IDS_NO_SURFACE_CROSSING, nullptr, QString(), 5);
    // Too high a number takes the last line: 7 of 3 gives index 2.
    k = std::min(k, int(lines.size()) - 1);
    if (preview != nullptr)
        return 0;
    // Borrowed from lines, which must outlive the uses of it below.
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

// Adds the surface under operand 0's name and makes it the active one.
void AddActiveSurface(CICInterpretator& in, const CICGeomObject& surface)
{
    CICDraft* draft = in.GetDraft();
    draft->AddGeomObject(&surface, Text(in, 0));
    // Moves to the last record, where the surface was just added, so that the pointer taken next
    // is its own.
    draft->Last();
    SetActiveSurface(draft, draft->GetCurRecordPtr());
}

int BuildSweepSurface(CICInterpretator& in, CICPreviewList* preview)
{
    RequireScene(in);
    const int n = Count(in);
    for (int k = 1; k <= 3 && k < n; ++k)
        CopyToPreview(in, k, preview);
    // Stands before the count test, so a bad level count is refused in previews and unfinished
    // rows as well.
    RequireLevels(in, {4, 5});
    if (n < 6 || preview != nullptr)
        return 0;
    const CICGeomPoint3d anchor = Point3dOf(in, 3);
    CICGeomSurfaceSweep surface;
    surface.Set(Line3dOf(in, 1), Line3dOf(in, 2), &anchor, Op(in, 4).m_nValue, Op(in, 5).m_nValue);
    AddActiveSurface(in, surface);
    return 1;
}

// The axis points of a plane: x-axis and third point as offsets from O;
// all zero for the plane through three operand points.
struct PlaneKind
{
    double ux, uy, uz, vx, vy, vz;
};

// A null kind takes all three points from operands; otherwise operand 1 is O and the kind supplies
// the other two. The size follows the points: with three points it is operand 4 of a row of at
// least 5, with O alone operand 2 of at least 3.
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
        // For O = (5, 6, 7) and kYZ the points become (5, 7, 7) and (5, 6, 8), which with O span
        // the plane x = 5.
        u = CICGeomPoint3d(o.x + kind->ux, o.y + kind->uy, o.z + kind->uz);
        v = CICGeomPoint3d(o.x + kind->vx, o.y + kind->vy, o.z + kind->vz);
    }
    CICGeomSurfacePlane plane;
    plane.SetByPoints(&o, &u, &v);
    plane.m_dSize = Num(in, points + 1);
    AddActiveSurface(in, plane);
    return 1;
}

const PlaneKind kXY = {1, 0, 0, 0, 1, 0};
const PlaneKind kYZ = {0, 1, 0, 0, 0, 1};
const PlaneKind kXZ = {1, 0, 0, 0, 0, 1};

// An edge of a blended surface: a 3D point or line, and for a line named
// with two parts A;B the two 3D points it is cut between.
struct Edge
{
    const CICGeomObject* geom = nullptr;
    // The cuts are both set or both null, as ReadEdge raises an error when one of the two names
    // gives no 3D point. The pointers belong to draft objects and are not freed here.
    const CICGeomPoint3d* cutA = nullptr;
    const CICGeomPoint3d* cutB = nullptr;
};

Edge ReadEdge(CICInterpretator& in, int k, CICPreviewList* preview)
{
    Edge edge;
    const CICOperand& operand = Op(in, k);
    edge.geom = operand.GetTemporaryObject() != nullptr ? operand.GetTemporaryObject()->GetGeom()
                : operand.m_pObject != nullptr         ? operand.m_pObject->GetGeom()
                                                       : nullptr;
    if (edge.geom == nullptr)
        throw CInvalidArgException();
    if (operand.m_nParts != 2 || operand.m_arParts.size() < 2) {
        CopyToPreview(in, k, preview);
        return edge;
    }
    const CICDraftObject* ends[2] = {};
    // Addresses of the two fields, so one loop fills cutA from the first part and cutB from the
    // second.
    const CICGeomPoint3d** cuts[2] = {&edge.cutA, &edge.cutB};
    for (int i = 0; i < 2; ++i) {
        const QString& part = operand.m_arParts[i];
        ends[i] = in.GetDraft()->FindObject(part);
        *cuts[i] = ends[i] != nullptr ? dynamic_cast<const CICGeomPoint3d*>(ends[i]->GetGeom()) : nullptr;
        if (*cuts[i] == nullptr)
            in.RaiseInterpreterError(k, IDS_NOT_A_POINT, part);
    }
    // Both ends are known to be 3D points here; the preview shows the line between them instead of
    // the whole line.
    if (preview != nullptr && operand.m_pObject != nullptr)
        operand.m_pObject->AddLine3dCopyWithEnds(ends[0], ends[1], preview);
    return edge;
}

const CICGeomLine3d* OptionalLine3d(CICInterpretator& in, int k)
{
    // Null stands for a guide that was not given and is passed on to the surface as such.
    return k < Count(in) ? Line3dOf(in, k) : nullptr;
}

// A surface blending one edge into the other, with or without guides.
int BuildMixSurface(CICInterpretator& in, CICPreviewList* preview, bool guided)
{
    RequireScene(in);
    const int n = Count(in);
    if (n < 2)
        return 0;
    const Edge start = ReadEdge(in, 1, preview);
    if (n < 3)
        return 0;
    const Edge end = ReadEdge(in, 2, preview);
    // Guides are operands 5 and 6 and both may be missing, so the loop ends with the row.
    for (int k = 5; guided && k < n && k < 7; ++k)
        CopyToPreview(in, k, preview);
    RequireLevels(in, {3, 4});
    if (n < 5 || preview != nullptr)
        return 0;
    const int levels1 = Op(in, 3).m_nValue, levels2 = Op(in, 4).m_nValue;
    if (!guided) {
        CICGeomSurfaceMixTwoLines surface;
        surface.Set(start.geom, end.geom, levels1, levels2, start.cutA, start.cutB, end.cutA, end.cutB);
        AddActiveSurface(in, surface);
    } else {
        CICGeomSurfaceMixTwoLinesByGuideLines surface;
        surface.Set(start.geom, end.geom, levels1, levels2, start.cutA, start.cutB, end.cutA, end.cutB,
                    OptionalLine3d(in, 5), OptionalLine3d(in, 6));
        AddActiveSurface(in, surface);
    }
    return 1;
}

// A surface blending a row of sections along two guides.
int BuildMultiMixSurface(CICInterpretator& in, CICPreviewList* preview)
{
    RequireScene(in);
    const int n = Count(in);
    for (int k = 1; k <= 2 && k < n; ++k)
        CopyToPreview(in, k, preview);
    // Filled in step: the same index in all four lists belongs to the same section.
    std::vector<const CICGeomObject*> sections;
    std::vector<int> levels;
    std::vector<const CICGeomPoint3d*> cutA, cutB;
    RequireLevels(in, {3});
    // Sections and level counts alternate from operand 4. In a row of 9 operands the sections are
    // 4, 6 and 8, the counts 5 and 7 lie between them, and the last section gets 0.
    for (int k = 4; k < n; k += 2) {
        const Edge edge = ReadEdge(in, k, preview);
        sections.push_back(edge.geom);
        cutA.push_back(edge.cutA);
        cutB.push_back(edge.cutB);
        // The levels up to the next section; after the last one they count
        // for nothing.
        if (k + 2 < n)
            RequireLevels(in, {k + 1});
        levels.push_back(k + 1 < n ? Op(in, k + 1).m_nValue : 0);
    }
    if (n < 5 || preview != nullptr)
        return 0;
    CICGeomSurfaceMixLinesByGuideLines surface;
    surface.Build(sections, levels, cutA, cutB, Line3dOf(in, 1), Line3dOf(in, 2), Op(in, 3).m_nValue);
    AddActiveSurface(in, surface);
    return 1;
}

} // namespace

void InstallPlaneBodies()
{
    // The four plane rows share BuildPlane and differ by the kind passed in; the two blends below
    // differ by the guided flag in the same way.
    InstallOperatorBody(1098, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, nullptr); }});
    InstallOperatorBody(1101, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, &kXY); }});
    InstallOperatorBody(1103, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, &kYZ); }});
    InstallOperatorBody(1102, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildPlane(in, p, &kXZ); }});
    InstallOperatorBody(1099, {.build = ActivateSurface});
    InstallOperatorBody(1132, {.build = BuildLineSurfaceIntersection});
    InstallOperatorBody(1133, {.build = BuildSurfaceProjection});
    InstallOperatorBody(1134, {.build = BuildSurfaceIntersection});
    InstallOperatorBody(1100, {.build = BuildSweepSurface});
    InstallOperatorBody(1127, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildMixSurface(in, p, false); }});
    InstallOperatorBody(1128, {.build = [](CICInterpretator& in, CICPreviewList* p) { return BuildMixSurface(in, p, true); }});
    InstallOperatorBody(1129, {.build = BuildMultiMixSurface});
}

} // namespace kv::ops
