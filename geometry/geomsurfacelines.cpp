/*
 * Builds, stores and samples the line copies that surfaces own, and turns a surface's mesh into
 * triangles. Section input goes through TakeSurfaceSection, which copies the line, cuts the copy
 * and reports the length that SurfaceScale turns into a factor from surface coordinate to
 * fraction. SurfaceLineAt and GuidedBlend then work on such fractions. For intersections,
 * SurfaceMeshTriangles evaluates the cells and LayTrianglePlane gives each triangle a plane of its
 * own.
 */
#include "geometry/geomsurfacelines.h"

#include "geometry/geomline3d.h"
#include "geometry/exception.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geomplane.h"
#include "geometry/geomsplain3d.h"
#include "geometry/planarmath.h"
#include "platform/objectcopy.h"

#include <cmath>

std::unique_ptr<CICGeomLine3d> CloneSurfaceLine(const CICGeomLine3d* line)
{
    if (!line)
        return nullptr;
    std::unique_ptr<CICGeomLine3d> copy = kv::NewCopyOfClass(*line);
    if (!copy)
        throw CInvalidArgException();
    return copy;
}

std::unique_ptr<CICGeomSplain3d> CloneSurfaceGuide(const CICGeomSplain3d* guide)
{
    // The downcast holds because the clone has the same class as its source, which is a spline
    // here.
    return std::unique_ptr<CICGeomSplain3d>(static_cast<CICGeomSplain3d*>(CloneSurfaceLine(guide).release()));
}

std::unique_ptr<CICGeomLine3d> TakeSurfaceLine(const CICGeomLine3d* line)
{
    if (dynamic_cast<const CICGeomLine3dSurface*>(line))
        return TakeSurfaceGuide(line);
    return CloneSurfaceLine(line);
}

std::unique_ptr<CICGeomSplain3d> TakeSurfaceGuide(const CICGeomLine3d* line)
{
    if (!line)
        return nullptr;
    auto spline = std::make_unique<CICGeomSplain3d>();
    spline->MakeFromLine(line, line->GetStartParam(), line->GetEndParam(), 1);
    return spline;
}

namespace {

template <class T>
void SerializeOwned(CArchive& ar, std::unique_ptr<T>& line)
{
    if (ar.IsStoring()) {
        ar.WriteObject(line.get());
        return;
    }
    bool shared = false;
    // Both callers read with the general line class; the dynamic_cast below narrows it, so a guide
    // slot rejects a line that is no spline.
    CObject* read = ar.ReadObject(KV_RUNTIME_CLASS(CICGeomLine3d), &shared);
    if (!read) {
        line.reset();
        return;
    }
    auto* typed = dynamic_cast<T*>(read);
    if (!typed) {
        // An object read for the first time belongs to this call and must be deleted before the
        // throw; a shared one was already handed out by an earlier read.
        if (!shared)
            delete read;
        throw CArchiveException(CArchiveException::badClass);
    }
    if (shared) {
        // The earlier reader already owns this object, so taking it directly would delete it
        // twice.
        line.reset(static_cast<T*>(CloneSurfaceLine(typed).release()));
    } else {
        line.reset(typed);
    }
}

} // namespace

void SerializeSurfaceLine(CArchive& ar, std::unique_ptr<CICGeomLine3d>& line)
{
    SerializeOwned(ar, line);
}

void SerializeSurfaceGuide(CArchive& ar, std::unique_ptr<CICGeomSplain3d>& guide)
{
    SerializeOwned(ar, guide);
}

double SurfaceLineLength(const CICGeomLine3d* line)
{
    return line ? std::fabs(line->GetEndParam() - line->GetStartParam()) : 0.0;
}

CICXyz SurfaceLinePoint(const CICGeomLine3d* line, double t)
{
    CICXyz p;
    line->GetPointAt(t, &p.x, &p.y, &p.z);
    return p;
}

CICXyz SurfaceLineAt(const CICGeomLine3d* line, double f)
{
    // With a range of 10 to 30, f = 0.25 gives the parameter 15.
    const double s = line->GetStartParam(), e = line->GetEndParam();
    return SurfaceLinePoint(line, s + (e - s) * f);
}

double SurfaceScale(double length)
{
    // A length of 250 gives 0.004, and callers get the range back as 1 / scale = 250. The fallback
    // of 1 keeps both divisions finite for a section or gap of no length, whose coordinate then
    // runs from 0 to 1.
    return length < kGeomEqualEps ? 1.0 : 1.0 / length;
}

int MeshCells(int n)
{
    // The result is used as a divisor, so it must not be 0.
    return n > 0 ? n : 1;
}

double TakeSurfaceSection(const CICGeomObject* section, const CICGeomPoint3d* cutA, const CICGeomPoint3d* cutB,
                          std::unique_ptr<CICGeomLine3d>& line, CICGeomPoint3d& start, CICGeomPoint3d& end)
{
    if (const auto* point = dynamic_cast<const CICGeomPoint3d*>(section)) {
        line.reset();
        start = *point;
        end = *point;
        return 0.0;
    }
    const auto* source = dynamic_cast<const CICGeomLine3d*>(section);
    if (!source)
        throw CInvalidArgException();
    line = TakeSurfaceLine(source);
    // The cut comes before the ends and the length are read, so all three describe the remaining
    // part. A single cut point is ignored.
    if (cutA && cutB)
        line->CutByPoints(cutA, cutB);
    line->GetPoint3d(line->GetStartParam(), &start);
    line->GetPoint3d(line->GetEndParam(), &end);
    return SurfaceLineLength(line.get());
}

CICXyz XyzOf(const CICGeomPoint3d& p)
{
    return {p.x, p.y, p.z};
}

CICXyz MixXyz(const CICXyz& a, const CICXyz& b, double w)
{
    return {a.x * (1 - w) + b.x * w, a.y * (1 - w) + b.y * w, a.z * (1 - w) + b.z * w};
}

CICXyz GuidedBlend(const CICGuidedBlendPoint& p, double f, double w)
{
    const CICXyz p0 = MixXyz(p.a, p.b, w);
    // Without guide 1 the blend is plain, and g2 is not looked at.
    if (!p.g1)
        return p0;
    const CICXyz l1 = MixXyz(p.start1, p.start2, w);
    const CICXyz d1{p.g1->x - l1.x, p.g1->y - l1.y, p.g1->z - l1.z};
    if (!p.g2)
        return {p0.x + d1.x, p0.y + d1.y, p0.z + d1.z};
    const CICXyz l2 = MixXyz(p.end1, p.end2, w);
    const CICXyz d2{p.g2->x - l2.x, p.g2->y - l2.y, p.g2->z - l2.z};
    // At f = 0 the mix p0 equals l1, so the result is exactly g1; at f = 1 it equals l2 and the
    // result is g2. In between the moves are weighted: d1.z = 4 and d2.z = 8 at f = 0.25 raise z
    // by 3 + 2 = 5.
    return {p0.x + d1.x * (1 - f) + d2.x * f, p0.y + d1.y * (1 - f) + d2.y * f, p0.z + d1.z * (1 - f) + d2.z * f};
}

std::vector<CICMeshTriangle> SurfaceMeshTriangles(const CICGeomSurface& s)
{
    std::vector<CICMeshTriangle> triangles;
    s.ForEachMeshCell([&](double ua, double va, double ub, double vb) {
        CICGeomPoint3d c00, c10, c01, c11;
        s.Evaluate(&c00, ua, va);
        s.Evaluate(&c10, ub, va);
        s.Evaluate(&c01, ua, vb);
        s.Evaluate(&c11, ub, vb);
        // The two triangles share the diagonal c10 to c01 and run round the cell in the same
        // sense.
        triangles.push_back({c00, c10, c01});
        triangles.push_back({c11, c01, c10});
    });
    return triangles;
}

bool LayTrianglePlane(CICGeomSurfacePlane& plane, const CICMeshTriangle& t, std::vector<CICGeomPoint>& polygon)
{
    try {
        plane.SetByPoints(&t[0], &t[1], &t[2]);
    } catch (const CICGeomException&) {
        return false;
    }
    // Cleared only after the plane is set, so a false return leaves the previous polygon in place;
    // callers must skip the triangle.
    polygon.clear();
    for (int k = 0; k <= 3; ++k) {
        double u = 0, v = 0;
        plane.Project(&t[size_t(k % 3)], nullptr, &u, &v);
        polygon.emplace_back(u, v);
    }
    return true;
}
