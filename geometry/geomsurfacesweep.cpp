/*
 * Adds a point of the profile to a point of the path and subtracts the anchor, which gives a
 * surface that repeats the profile along the path. Set and loading both replace the two lines
 * first and then call SetRanges, because the u range is the profile's parameter range and the v
 * range the path's. Evaluation, mesh nodes, drawing and picking do nothing further until both
 * lines are present.
 */
#include "geometry/geomsurfacesweep.h"

#include "geometry/geombounds.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geomsurfacelines.h"

KV_IMPLEMENT_SERIAL(CICGeomSurfaceSweep, CICGeomSurface, 1)

CICGeomSurfaceSweep::CICGeomSurfaceSweep() = default;
CICGeomSurfaceSweep::~CICGeomSurfaceSweep() = default;

void CICGeomSurfaceSweep::Serialize(CArchive& ar)
{
    CICGeomSurface::Serialize(ar);
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar << m_nU << m_nV;
        SerializeSurfaceLine(ar, m_profile);
        SerializeSurfaceLine(ar, m_path);
        m_anchor.Serialize(ar);
        return;
    }
    // Read whole before anything changes.
    int32_t nu = 0, nv = 0;
    std::unique_ptr<CICGeomLine3d> profile, path;
    CICGeomPoint3d anchor;
    ar >> nu >> nv;
    // The counts are checked before the lines are read, and the members change only after the last
    // read has succeeded.
    RequireMeshCounts(nu, nv);
    SerializeSurfaceLine(ar, profile);
    SerializeSurfaceLine(ar, path);
    anchor.Serialize(ar);
    m_nU = nu;
    m_nV = nv;
    m_profile = std::move(profile);
    m_path = std::move(path);
    m_anchor = anchor;
    SetRanges();
}

void CICGeomSurfaceSweep::CopyFrom(const CICGeomObject* other)
{
    const auto* s = dynamic_cast<const CICGeomSurfaceSweep*>(other);
    if (!s)
        throw CInvalidArgException();
    CopyGridFrom(s);
    m_profile = CloneSurfaceLine(s->m_profile.get());
    m_path = CloneSurfaceLine(s->m_path.get());
    m_anchor = s->m_anchor;
}

void CICGeomSurfaceSweep::Set(const CICGeomLine3d* profile, const CICGeomLine3d* path, const CICGeomPoint3d* anchor,
                              int nu, int nv)
{
    // The anchor is required, as it is dereferenced without a test.
    m_anchor = *anchor;
    m_profile = TakeSurfaceLine(profile);
    m_path = TakeSurfaceLine(path);
    m_nU = nu;
    m_nV = nv;
    SetRanges();
}

void CICGeomSurfaceSweep::SetRanges()
{
    // A missing line leaves its range as it was.
    if (m_profile) {
        m_dUStart = m_profile->GetStartParam();
        m_dUEnd = m_profile->GetEndParam();
    }
    if (m_path) {
        m_dVStart = m_path->GetStartParam();
        m_dVEnd = m_path->GetEndParam();
    }
}

void CICGeomSurfaceSweep::Evaluate(CICGeomPoint3d* out, double u, double v) const
{
    // Without both lines GetXYZAt returns before writing, so the point keeps its old coordinates.
    GetXYZAt(&out->x, &out->y, &out->z, u, v);
}

void CICGeomSurfaceSweep::GetXYZAt(double* x, double* y, double* z, double u, double v) const
{
    if (!m_profile || !m_path)
        return;
    // With a = (1, 0, 0), b = (5, 2, 0) and anchor (5, 0, 0) the point is (1, 2, 0). Where the
    // path passes through the anchor, the profile appears unshifted.
    const CICXyz a = SurfaceLinePoint(m_profile.get(), u);
    const CICXyz b = SurfaceLinePoint(m_path.get(), v);
    *x = a.x + b.x - m_anchor.x;
    *y = a.y + b.y - m_anchor.y;
    *z = a.z + b.z - m_anchor.z;
}

void CICGeomSurfaceSweep::GetMeshParams(int i, int j, double* u, double* v) const
{
    if (!m_profile || !m_path)
        return;
    // A range of 2 to 10 with m_nU = 4 puts node 3 at 2 + 8 * 3 / 4 = 8. A count of 0 gives the
    // start of the range instead of a division by zero.
    const double ps = m_profile->GetStartParam(), pe = m_profile->GetEndParam();
    const double qs = m_path->GetStartParam(), qe = m_path->GetEndParam();
    *u = m_nU > 0 ? ps + (pe - ps) * i / m_nU : ps;
    *v = m_nV > 0 ? qs + (qe - qs) * j / m_nV : qs;
}

CICGeomSurface::Family CICGeomSurfaceSweep::ULines() const
{
    // These lines run over the path's parameters. The path is dereferenced untested, so callers
    // check both lines first; VLines relies on the same check for the profile.
    return {true, false, m_path->GetStartParam(), m_path->GetEndParam(), SurfaceLineLength(m_path.get())};
}

CICGeomSurface::Family CICGeomSurfaceSweep::VLines() const
{
    return {false, false, m_profile->GetStartParam(), m_profile->GetEndParam(), SurfaceLineLength(m_profile.get())};
}

void CICGeomSurfaceSweep::DrawGlSurface(CICDrawVector* view)
{
    if (!m_profile || !m_path)
        return;
    DrawFamily(view, ULines());
    DrawFamily(view, VLines());
}

double CICGeomSurfaceSweep::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                           CICDrawVector* view) const
{
    double result = kPickStart;
    if (!m_profile || !m_path)
        return result;
    // Both families share result and nearest, so the second search continues from what the first
    // one found.
    PickFamily(view, ULines(), screenPoint, result, nearest);
    PickFamily(view, VLines(), screenPoint, result, nearest);
    return result;
}
