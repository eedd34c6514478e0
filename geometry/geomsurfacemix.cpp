/*
 * Blends two sections, each a line or a single point, into a surface: u runs along the sections
 * and v leads from the first to the second. Set takes copies of the inputs and derives scales that
 * turn u and v into fractions from 0 to 1; SetRanges inverts those scales into the coordinate
 * ranges. Evaluation, mesh nodes, drawing and picking rest on the same scales, so these must be in
 * place before any of them is used. The guided kind also shifts the blend so that it follows one
 * or two guide lines.
 */
#include "geometry/geomsurfacemix.h"

#include "geometry/geombounds.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurfacelines.h"

#include <algorithm>

KV_IMPLEMENT_SERIAL(CICGeomSurfaceMixTwoLines, CICGeomSurface, 1)
KV_IMPLEMENT_SERIAL(CICGeomSurfaceMixTwoLinesByGuideLines, CICGeomSurface, 1)

namespace {

// The section's line at the fraction f, or the point of a point section.
CICXyz SectionAt(const CICGeomLine3d* line, const CICGeomPoint3d& point, double f)
{
    return line ? SurfaceLineAt(line, f) : XyzOf(point);
}

double Distance(const CICGeomPoint3d& a, const CICGeomPoint3d& b)
{
    return a.DistanceTo(b);
}

void StoreXyz(const CICXyz& p, double* x, double* y, double* z)
{
    *x = p.x;
    *y = p.y;
    *z = p.z;
}

} // namespace

// Two-line blend.

CICGeomSurfaceMixTwoLines::CICGeomSurfaceMixTwoLines() = default;
// Defined here, where the line classes are complete types, as deleting through the unique_ptr
// members requires.
CICGeomSurfaceMixTwoLines::~CICGeomSurfaceMixTwoLines() = default;

void CICGeomSurfaceMixTwoLines::Serialize(CArchive& ar)
{
    CICGeomSurface::Serialize(ar);
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar << m_nU << m_nV;
        SerializeSurfaceLine(ar, m_line1);
        SerializeSurfaceLine(ar, m_line2);
        ar << m_dScaleU;
        m_point1.Serialize(ar);
        m_point2.Serialize(ar);
        return;
    }
    // Everything is read into locals in the order of writing and moved to the members only at the
    // end, so a read that throws halfway leaves the lines, points, scales and counts as they were.
    int32_t nu = 0, nv = 0;
    std::unique_ptr<CICGeomLine3d> line1, line2;
    double scaleU = 1;
    CICGeomPoint3d point1, point2;
    ar >> nu >> nv;
    RequireMeshCounts(nu, nv);
    SerializeSurfaceLine(ar, line1);
    SerializeSurfaceLine(ar, line2);
    ar >> scaleU;
    RequireFinite({scaleU});
    point1.Serialize(ar);
    point2.Serialize(ar);
    m_nU = nu;
    m_nV = nv;
    m_line1 = std::move(line1);
    m_line2 = std::move(line2);
    m_dScaleU = scaleU;
    m_point1 = point1;
    m_point2 = point2;
    // Not stored, but fixed by the two points.
    m_dScaleV = SurfaceScale(Distance(m_point1, m_point2));
    // The ranges are not stored and must follow both scales.
    SetRanges();
}

void CICGeomSurfaceMixTwoLines::CopyFrom(const CICGeomObject* other)
{
    const auto* s = dynamic_cast<const CICGeomSurfaceMixTwoLines*>(other);
    if (!s)
        throw CInvalidArgException();
    // This brings the ranges along with the mesh counts, so SetRanges is not needed after the
    // scales are copied.
    CopyGridFrom(s);
    m_line1 = CloneSurfaceLine(s->m_line1.get());
    m_line2 = CloneSurfaceLine(s->m_line2.get());
    m_point1 = s->m_point1;
    m_point2 = s->m_point2;
    m_dScaleU = s->m_dScaleU;
    m_dScaleV = s->m_dScaleV;
}

void CICGeomSurfaceMixTwoLines::Set(const CICGeomObject* section1, const CICGeomObject* section2, int nu, int nv,
                                    const CICGeomPoint3d* cut1a, const CICGeomPoint3d* cut1b,
                                    const CICGeomPoint3d* cut2a, const CICGeomPoint3d* cut2b)
{
    CICGeomPoint3d end;
    const double length = TakeSurfaceSection(section1, cut1a, cut1b, m_line1, m_point1, end);
    // The first section alone fixes the u scale, and the second is read at the same fraction. With
    // a first section 50 long and a second 80 long, u = 25 is f = 0.5, which lies 40 along the
    // second. When the first is a point, u simply runs from 0 to 1.
    m_dScaleU = m_line1 ? SurfaceScale(length) : 1.0;
    TakeSurfaceSection(section2, cut2a, cut2b, m_line2, m_point2, end);
    // Measured between the section starts, so both sections must be taken first. Starts 20 apart
    // give 0.05 and a v range of 0 to 20.
    m_dScaleV = SurfaceScale(Distance(m_point1, m_point2));
    m_nU = nu;
    m_nV = nv;
    SetRanges();
}

void CICGeomSurfaceMixTwoLines::SetRanges()
{
    m_dUStart = 0;
    m_dUEnd = 1 / m_dScaleU;
    m_dVStart = 0;
    m_dVEnd = 1 / m_dScaleV;
}

// Both sections are sampled at one fraction f and mixed linearly: v = 0 gives the first section, v
// = m_dVEnd the second.
CICXyz CICGeomSurfaceMixTwoLines::PointAt(double u, double v) const
{
    const double f = m_dScaleU * u;
    return MixXyz(SectionAt(m_line1.get(), m_point1, f), SectionAt(m_line2.get(), m_point2, f), m_dScaleV * v);
}

void CICGeomSurfaceMixTwoLines::Evaluate(CICGeomPoint3d* out, double u, double v) const
{
    GetXYZAt(&out->x, &out->y, &out->z, u, v);
}

void CICGeomSurfaceMixTwoLines::GetXYZAt(double* x, double* y, double* z, double u, double v) const
{
    StoreXyz(PointAt(u, v), x, y, z);
}

// Dividing by count times scale spreads the nodes evenly and puts the last one on the range end:
// with 10 cells and a u scale of 0.01, i = 5 gives u = 50 and i = 10 gives 100.
void CICGeomSurfaceMixTwoLines::GetMeshParams(int i, int j, double* u, double* v) const
{
    *u = i / (MeshCells(m_nU) * m_dScaleU);
    *v = j / (MeshCells(m_nV) * m_dScaleV);
}

// The drawn family that runs along the two sections.
CICGeomSurface::Family CICGeomSurfaceMixTwoLines::SectionLines() const
{
    // The u range comes from the first section, but the sampling length is that of the longer one,
    // so a short or point first section does not leave the lines near a long second section too
    // coarse. A point section counts as 0.
    return {false, false, 0, 1 / m_dScaleU,
            std::max(SurfaceLineLength(m_line1.get()), SurfaceLineLength(m_line2.get()))};
}

void CICGeomSurfaceMixTwoLines::DrawGlSurface(CICDrawVector* view)
{
    // At constant u the surface is linear in v, so two end points draw the line exactly and the
    // length is not needed.
    DrawFamily(view, {true, true, 0, 1 / m_dScaleV, 0});
    DrawFamily(view, SectionLines());
}

double CICGeomSurfaceMixTwoLines::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                                 CICDrawVector* view) const
{
    // Both families compete through result. When no line comes nearer than the starting value,
    // that value is returned and nearest is not written.
    double result = kPickStart;
    PickFamily(view, {true, true, 0, m_dVEnd, 0}, screenPoint, result, nearest);
    PickFamily(view, SectionLines(), screenPoint, result, nearest);
    return result;
}

// Guided blend.

CICGeomSurfaceMixTwoLinesByGuideLines::CICGeomSurfaceMixTwoLinesByGuideLines() = default;
CICGeomSurfaceMixTwoLinesByGuideLines::~CICGeomSurfaceMixTwoLinesByGuideLines() = default;

void CICGeomSurfaceMixTwoLinesByGuideLines::Serialize(CArchive& ar)
{
    CICGeomSurface::Serialize(ar);
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar << m_nU << m_nV;
        SerializeSurfaceLine(ar, m_line1);
        SerializeSurfaceLine(ar, m_line2);
        SerializeSurfaceGuide(ar, m_guide1);
        SerializeSurfaceGuide(ar, m_guide2);
        // The scales are stored rather than derived again on reading, and the lines are written as
        // already cut, so loading does not repeat the work of Set.
        ar << m_dScaleU1 << m_dScaleU2 << m_dScaleV1 << m_dScaleV2;
        m_start1.Serialize(ar);
        m_start2.Serialize(ar);
        m_end1.Serialize(ar);
        m_end2.Serialize(ar);
        return;
    }
    int32_t nu = 0, nv = 0;
    std::unique_ptr<CICGeomLine3d> line1, line2;
    std::unique_ptr<CICGeomSplain3d> guide1, guide2;
    double scales[4] = {1, 1, 1, 1};
    CICGeomPoint3d start1, start2, end1, end2;
    ar >> nu >> nv;
    RequireMeshCounts(nu, nv);
    SerializeSurfaceLine(ar, line1);
    SerializeSurfaceLine(ar, line2);
    SerializeSurfaceGuide(ar, guide1);
    SerializeSurfaceGuide(ar, guide2);
    ar >> scales[0] >> scales[1] >> scales[2] >> scales[3];
    // The order of the array is U1, U2, V1, V2, as written above.
    RequireFinite({scales[0], scales[1], scales[2], scales[3]});
    start1.Serialize(ar);
    start2.Serialize(ar);
    end1.Serialize(ar);
    end2.Serialize(ar);
    m_nU = nu;
    m_nV = nv;
    m_line1 = std::move(line1);
    m_line2 = std::move(line2);
    m_guide1 = std::move(guide1);
    m_guide2 = std::move(guide2);
    m_dScaleU1 = scales[0];
    m_dScaleU2 = scales[1];
    m_dScaleV1 = scales[2];
    m_dScaleV2 = scales[3];
    m_start1 = start1;
    m_start2 = start2;
    m_end1 = end1;
    m_end2 = end2;
    SetRanges();
}

void CICGeomSurfaceMixTwoLinesByGuideLines::CopyFrom(const CICGeomObject* other)
{
    const auto* s = dynamic_cast<const CICGeomSurfaceMixTwoLinesByGuideLines*>(other);
    if (!s)
        throw CInvalidArgException();
    // Ranges and mesh counts come from here; the lines, guides, end points and scales that belong
    // with them follow.
    CopyGridFrom(s);
    m_line1 = CloneSurfaceLine(s->m_line1.get());
    m_line2 = CloneSurfaceLine(s->m_line2.get());
    m_guide1 = CloneSurfaceGuide(s->m_guide1.get());
    m_guide2 = CloneSurfaceGuide(s->m_guide2.get());
    m_start1 = s->m_start1;
    m_end1 = s->m_end1;
    m_start2 = s->m_start2;
    m_end2 = s->m_end2;
    m_dScaleU1 = s->m_dScaleU1;
    m_dScaleU2 = s->m_dScaleU2;
    m_dScaleV1 = s->m_dScaleV1;
    m_dScaleV2 = s->m_dScaleV2;
}

void CICGeomSurfaceMixTwoLinesByGuideLines::Set(const CICGeomObject* section1, const CICGeomObject* section2, int nu,
                                                int nv, const CICGeomPoint3d* cut1a, const CICGeomPoint3d* cut1b,
                                                const CICGeomPoint3d* cut2a, const CICGeomPoint3d* cut2b,
                                                const CICGeomLine3d* guide1, const CICGeomLine3d* guide2)
{
    m_guide1 = TakeSurfaceGuide(guide1);
    m_guide2 = TakeSurfaceGuide(guide2);
    const double length = TakeSurfaceSection(section1, cut1a, cut1b, m_line1, m_start1, m_end1);
    m_dScaleU1 = m_line1 ? SurfaceScale(length) : 1.0;
    TakeSurfaceSection(section2, cut2a, cut2b, m_line2, m_start2, m_end2);
    // Equal scales keep both sections at the same fraction for a given u, whatever the length of
    // the second.
    m_dScaleU2 = m_dScaleU1;
    // The cut needs the section starts, so it has to follow both TakeSurfaceSection calls. It
    // leaves the part of guide 1 between the starts, just as guide 2 is trimmed between the
    // section ends below.
    if (m_guide1)
        m_guide1->CutByPoints(&m_start1, &m_start2);
    // This scale also sets the v range: with guide 1, v measures parameter length along it,
    // otherwise the straight distance between the starts.
    m_dScaleV1 = SurfaceScale(m_guide1 ? SurfaceLineLength(m_guide1.get()) : Distance(m_start1, m_start2));
    if (m_guide2)
        m_guide2->CutByPoints(&m_end1, &m_end2);
    m_dScaleV2 = SurfaceScale(m_guide2 ? SurfaceLineLength(m_guide2.get()) : Distance(m_end1, m_end2));
    m_nU = nu;
    m_nV = nv;
    SetRanges();
}

void CICGeomSurfaceMixTwoLinesByGuideLines::SetRanges()
{
    m_dUStart = 0;
    m_dUEnd = 1 / m_dScaleU1;
    m_dVStart = 0;
    m_dVEnd = 1 / m_dScaleV1;
}

CICXyz CICGeomSurfaceMixTwoLinesByGuideLines::PointAt(double u, double v) const
{
    const double f = m_dScaleU1 * u;
    const double w = m_dScaleV1 * v;
    CICXyz g1, g2;
    // Because v is measured in guide 1's own parameter, it is added to the start without scaling.
    if (m_guide1)
        g1 = SurfaceLinePoint(m_guide1.get(), m_guide1->GetStartParam() + v);
    // Guide 2 acts only together with guide 1. Its length may differ, so it is entered by the
    // fraction w: with guides 40 and 60 long, v = 10 gives w = 0.25 and a point 15 along guide 2.
    if (m_guide1 && m_guide2)
        g2 = SurfaceLinePoint(m_guide2.get(), m_guide2->GetStartParam() + w / m_dScaleV2);
    // The blend point holds pointers to the local g1 and g2, so it must not outlive this call; a
    // null pointer switches that guide off.
    const CICGuidedBlendPoint p{SectionAt(m_line1.get(), m_start1, f),
                                SectionAt(m_line2.get(), m_start2, m_dScaleU2 * u),
                                m_guide1 ? &g1 : nullptr,
                                SectionAt(m_line1.get(), m_start1, 0),
                                SectionAt(m_line2.get(), m_start2, 0),
                                m_guide1 && m_guide2 ? &g2 : nullptr,
                                XyzOf(m_end1),
                                XyzOf(m_end2)};
    return GuidedBlend(p, f, w);
}

void CICGeomSurfaceMixTwoLinesByGuideLines::Evaluate(CICGeomPoint3d* out, double u, double v) const
{
    GetXYZAt(&out->x, &out->y, &out->z, u, v);
}

void CICGeomSurfaceMixTwoLinesByGuideLines::GetXYZAt(double* x, double* y, double* z, double u, double v) const
{
    StoreXyz(PointAt(u, v), x, y, z);
}

// The v nodes are spaced by the first v scale, the one PointAt applies to v, so j = m_nV lands on
// m_dVEnd.
void CICGeomSurfaceMixTwoLinesByGuideLines::GetMeshParams(int i, int j, double* u, double* v) const
{
    *u = i / (MeshCells(m_nU) * m_dScaleU1);
    *v = j / (MeshCells(m_nV) * m_dScaleV1);
}

// The drawn family that runs along the two sections.
CICGeomSurface::Family CICGeomSurfaceMixTwoLinesByGuideLines::SectionLines() const
{
    return {false, false, 0, 1 / m_dScaleU1,
            std::max(SurfaceLineLength(m_line1.get()), SurfaceLineLength(m_line2.get()))};
}

void CICGeomSurfaceMixTwoLinesByGuideLines::DrawGlSurface(CICDrawVector* view)
{
    // The guides bend the lines of constant u, so these are sampled, with the longer guide setting
    // the density. With no guides the length is 0 and the line falls back to one interval, enough
    // for a straight blend.
    DrawFamily(view, {true, false, 0, 1 / m_dScaleV1,
                      std::max(SurfaceLineLength(m_guide1.get()), SurfaceLineLength(m_guide2.get()))});
    DrawFamily(view, SectionLines());
}

double CICGeomSurfaceMixTwoLinesByGuideLines::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                                             CICDrawVector* view) const
{
    double result = kPickStart;
    PickFamily(view, {true, true, 0, m_dVEnd, 0}, screenPoint, result, nearest);
    // The search goes on from the first family's result, so nearest changes only for a strictly
    // closer point.
    PickFamily(view, SectionLines(), screenPoint, result, nearest);
    return result;
}
