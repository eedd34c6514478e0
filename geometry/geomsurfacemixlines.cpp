/*
 * Keeps a row of sections in parallel arrays, one entry per section, and makes surface points by
 * blending between two neighbours. Build or loading fills the arrays; after that, evaluation,
 * drawing and picking all end in GapPoint, which takes a gap index and coordinates local to that
 * gap. GapOfV turns the v of the whole surface into such a local one. Scales and spans act as
 * reciprocals: 1 / u scale is a gap's u range and 1 / first guide span its v range. K sections
 * make K - 1 gaps, so the last entry of a per-gap array belongs to no gap.
 */
#include "geometry/geomsurfacemixlines.h"

#include "geometry/drawgl.h"
#include "geometry/geombounds.h"
#include "geometry/geomline3d.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurfacelines.h"

#include <algorithm>
#include <cmath>

KV_IMPLEMENT_SERIAL(CICGeomSurfaceMixLinesByGuideLines, CICGeomSurface, 1)

namespace {

// Every array access is bounds-tested.
template <class V>
auto& At(V& values, int k)
{
    // The sign is tested before the cast, since -1 as size_t would become a huge index.
    if (k < 0 || size_t(k) >= values.size())
        throw CInvalidArgException();
    return values[size_t(k)];
}

// The smallest stored entry of one section: a null object, the gap count,
// five doubles and two 3D points.
constexpr uint64_t kMinSectionBytes = 2 + 4 + 5 * 8 + 2 * 28;

} // namespace

CICGeomSurfaceMixLinesByGuideLines::CICGeomSurfaceMixLinesByGuideLines() = default;
// Defaulted here because the header only forward-declares the line and spline classes, and a
// unique_ptr can destroy only a complete type.
CICGeomSurfaceMixLinesByGuideLines::~CICGeomSurfaceMixLinesByGuideLines() = default;

const CICGeomLine3d* CICGeomSurfaceMixLinesByGuideLines::GetSection(int k) const
{
    // Null means that the section is a point, found in m_startPoints. The surface keeps ownership
    // of the line.
    return At(m_sections, k).get();
}

void CICGeomSurfaceMixLinesByGuideLines::SetTotals()
{
    // Summed wide and saturated: counts a caller gives may be anything.
    int64_t total = 0;
    // The last section's count is left out, as no gap follows it: counts 4, 6, 0 give m_nU = 10.
    // The bound k + 1 < size() also holds for an empty array, where size() - 1 would wrap round.
    for (size_t k = 0; k + 1 < m_gapCounts.size(); ++k)
        total += m_gapCounts[k];
    m_nU = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    m_nV = m_nCrossCount;
    m_dUStart = 0;
    m_dVStart = 0;
}

void CICGeomSurfaceMixLinesByGuideLines::Serialize(CArchive& ar)
{
    CICGeomSurface::Serialize(ar);
    SerializeGeomVersion(ar);
    if (ar.IsStoring()) {
        ar << int32_t(m_sections.size());
        // One index runs through all arrays, so they must all be as long as m_sections when the
        // surface is stored.
        for (size_t k = 0; k < m_sections.size(); ++k) {
            SerializeSurfaceLine(ar, m_sections[k]);
            ar << m_gapCounts[k] << m_uScales[k] << m_guide1Spans[k] << m_guide2Spans[k] << m_guide1Params[k]
               << m_guide2Params[k];
            m_startPoints[k].Serialize(ar);
            m_endPoints[k].Serialize(ar);
        }
        SerializeSurfaceGuide(ar, m_guide1);
        SerializeSurfaceGuide(ar, m_guide2);
        ar << m_nCrossCount;
        return;
    }
    // Read into a fresh surface and take it over only when all is read.
    CICGeomSurfaceMixLinesByGuideLines read;
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex);
    // The count is held against the bytes left before the arrays are sized by it. Three sections,
    // for example, need at least 3 * 102 = 306 bytes.
    ar.CheckBytesLeft(uint64_t(count) * kMinSectionBytes);
    const size_t K = size_t(count);
    read.m_sections.resize(K);
    read.m_startPoints.resize(K);
    read.m_endPoints.resize(K);
    read.m_gapCounts.resize(K);
    read.m_uScales.resize(K);
    read.m_guide1Spans.resize(K);
    read.m_guide2Spans.resize(K);
    read.m_guide1Params.resize(K);
    read.m_guide2Params.resize(K);
    for (size_t k = 0; k < K; ++k) {
        SerializeSurfaceLine(ar, read.m_sections[k]);
        ar >> read.m_gapCounts[k] >> read.m_uScales[k] >> read.m_guide1Spans[k] >> read.m_guide2Spans[k] >>
            read.m_guide1Params[k] >> read.m_guide2Params[k];
        read.m_startPoints[k].Serialize(ar);
        read.m_endPoints[k].Serialize(ar);
    }
    SerializeSurfaceGuide(ar, read.m_guide1);
    SerializeSurfaceGuide(ar, read.m_guide2);
    ar >> read.m_nCrossCount;
    int64_t cells = 0;
    for (size_t k = 0; k < K; ++k) {
        // Each count is checked by itself, the last one included, but only the K - 1 real gaps
        // enter the sum. The sum is 64 bits wide, so large counts cannot overflow it.
        RequireMeshCounts(read.m_gapCounts[k], 0);
        if (k + 1 < K)
            cells += read.m_gapCounts[k];
        RequireFinite({read.m_uScales[k], read.m_guide1Spans[k], read.m_guide2Spans[k], read.m_guide1Params[k],
                       read.m_guide2Params[k]});
    }
    RequireMeshCounts(cells, read.m_nCrossCount);
    // Only moves and plain assignments follow, so no failure can leave some arrays replaced and
    // others old.
    m_sections = std::move(read.m_sections);
    m_startPoints = std::move(read.m_startPoints);
    m_endPoints = std::move(read.m_endPoints);
    m_gapCounts = std::move(read.m_gapCounts);
    m_uScales = std::move(read.m_uScales);
    m_guide1Spans = std::move(read.m_guide1Spans);
    m_guide2Spans = std::move(read.m_guide2Spans);
    m_guide1Params = std::move(read.m_guide1Params);
    m_guide2Params = std::move(read.m_guide2Params);
    m_guide1 = std::move(read.m_guide1);
    m_guide2 = std::move(read.m_guide2);
    m_nCrossCount = read.m_nCrossCount;
    SetTotals();
}

void CICGeomSurfaceMixLinesByGuideLines::CopyFrom(const CICGeomObject* other)
{
    const auto* s = dynamic_cast<const CICGeomSurfaceMixLinesByGuideLines*>(other);
    // A null argument fails the cast too and ends in the same exception.
    if (!s)
        throw CInvalidArgException();
    CopyGridFrom(s);
    m_sections.clear();
    // unique_ptr entries cannot be assigned from another vector, so each line is cloned. One entry
    // is pushed per section, which keeps index k in step with the other arrays.
    for (const auto& section : s->m_sections)
        m_sections.push_back(CloneSurfaceLine(section.get()));
    m_startPoints = s->m_startPoints;
    m_endPoints = s->m_endPoints;
    m_gapCounts = s->m_gapCounts;
    m_uScales = s->m_uScales;
    m_guide1Spans = s->m_guide1Spans;
    m_guide2Spans = s->m_guide2Spans;
    m_guide1Params = s->m_guide1Params;
    m_guide2Params = s->m_guide2Params;
    m_guide1 = CloneSurfaceGuide(s->m_guide1.get());
    m_guide2 = CloneSurfaceGuide(s->m_guide2.get());
    m_nCrossCount = s->m_nCrossCount;
}

void CICGeomSurfaceMixLinesByGuideLines::Build(const std::vector<const CICGeomObject*>& sections,
                                               const std::vector<int>& gapCounts,
                                               const std::vector<const CICGeomPoint3d*>& cutA,
                                               const std::vector<const CICGeomPoint3d*>& cutB,
                                               const CICGeomLine3d* guide1, const CICGeomLine3d* guide2,
                                               int crossCount)
{
    // The order of the steps matters: the sections yield the start and end points, the guides are
    // then cut and measured by those points, and the totals come last, from the gap counts.
    m_guide1 = TakeSurfaceGuide(guide1);
    m_guide2 = TakeSurfaceGuide(guide2);
    const int K = int(sections.size());
    m_sections.clear();
    m_sections.resize(size_t(K));
    for (auto* values : {&m_uScales, &m_guide1Spans, &m_guide2Spans, &m_guide1Params, &m_guide2Params})
        values->assign(size_t(K), 0.0);
    m_gapCounts.assign(size_t(K), 0);
    m_startPoints.assign(size_t(K), CICGeomPoint3d());
    m_endPoints.assign(size_t(K), CICGeomPoint3d());
    for (int k = 0; k < K; ++k) {
        const double length = TakeSurfaceSection(sections[size_t(k)], At(cutA, k), At(cutB, k), m_sections[size_t(k)],
                                                 m_startPoints[size_t(k)], m_endPoints[size_t(k)]);
        // A point section gets scale 1, so u runs from 0 to 1 over its gap and still sweeps the
        // whole of a neighbouring line.
        m_uScales[size_t(k)] = m_sections[size_t(k)] ? SurfaceScale(length) : 1.0;
    }
    // Spans and parameters along each guide, or along the straight gaps.
    auto guideSpans = [&](CICGeomSplain3d* guide, const std::vector<CICGeomPoint3d>& points,
                          std::vector<double>& spans, std::vector<double>& params) {
        // Without sections there is no front() or back() to cut by.
        if (guide && K > 0) {
            // Cutting comes before projecting because GapPoint evaluates the cut spline, so the
            // parameters have to be measured on that one.
            guide->CutByPoints(&points.front(), &points.back());
            for (int k = 0; k < K; ++k)
                guide->Project(&points[size_t(k)], nullptr, &params[size_t(k)]);
        }
        for (int k = 0; k + 1 < K; ++k) {
            // With a guide the gap is measured in the guide's parameter, otherwise by the straight
            // distance: (0, 0, 0) to (3, 4, 0) measures 5. The last span stays 0, and the loops
            // over the gaps stop before dividing by it.
            const double span = guide ? std::fabs(params[size_t(k) + 1] - params[size_t(k)])
                                      : points[size_t(k) + 1].DistanceTo(points[size_t(k)]);
            spans[size_t(k)] = SurfaceScale(span);
        }
    };
    guideSpans(m_guide1.get(), m_startPoints, m_guide1Spans, m_guide1Params);
    guideSpans(m_guide2.get(), m_endPoints, m_guide2Spans, m_guide2Params);
    m_nCrossCount = crossCount;
    // Only K - 1 counts are read, so the caller may leave out one for the last section; its entry
    // stays 0.
    for (int k = 0; k + 1 < K; ++k)
        m_gapCounts[size_t(k)] = At(gapCounts, k);
    SetTotals();
}

CICXyz CICGeomSurfaceMixLinesByGuideLines::SectionAt(int j, double f) const
{
    const CICGeomLine3d* line = At(m_sections, j).get();
    return line ? SurfaceLineAt(line, f) : XyzOf(At(m_startPoints, j));
}

CICXyz CICGeomSurfaceMixLinesByGuideLines::GapPoint(double u, double v, int k) const
{
    if (k < 0 || k + 1 >= int(m_sections.size()))
        throw CInvalidArgException();
    // f and w are the fractions of the gap covered in u and v. With a u scale of 0.25, u = 2 gives
    // f = 0.5.
    const double f = At(m_uScales, k) * u;
    const double w = At(m_guide1Spans, k) * v;
    CICXyz g1, g2, end1, end2;
    if (m_guide1)
        g1 = SurfaceLinePoint(m_guide1.get(), At(m_guide1Params, k) + v);
    // The second guide takes part only beside a first one, and only then are the sections' end
    // points needed.
    if (m_guide1 && m_guide2) {
        // v is already a distance in the first guide's parameter, but the second guide needs the
        // fraction converted to its own. With spans 0.1 and 0.05, v = 5 gives w = 0.5 and a step
        // of 10 along the second guide.
        g2 = SurfaceLinePoint(m_guide2.get(), At(m_guide2Params, k) + w / At(m_guide2Spans, k));
        end1 = SectionAt(k, 1);
        end2 = SectionAt(k + 1, 1);
    }
    // A null pointer marks an absent guide. The others point at locals of this call, so p must not
    // outlive it.
    const CICGuidedBlendPoint p{SectionAt(k, f),
                                SectionAt(k + 1, f),
                                m_guide1 ? &g1 : nullptr,
                                XyzOf(At(m_startPoints, k)),
                                XyzOf(At(m_startPoints, k + 1)),
                                m_guide1 && m_guide2 ? &g2 : nullptr,
                                end1,
                                end2};
    return GuidedBlend(p, f, w);
}

void CICGeomSurfaceMixLinesByGuideLines::EvaluateInGap(CICGeomPoint3d* out, double u, double v, int k) const
{
    // Here v counts from the start of gap k, whereas Evaluate counts it from the start of the
    // first gap.
    const CICXyz p = GapPoint(u, v, k);
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
}

int CICGeomSurfaceMixLinesByGuideLines::GapOfV(double v, double* local) const
{
    const int gaps = int(m_sections.size()) - 1;
    double start = 0;
    for (int k = 0; k < gaps; ++k) {
        const double range = 1 / At(m_guide1Spans, k);
        // A v on a boundary belongs to the later gap. With spans 0.5 and 0.25 the ranges are 2 and
        // 4: v = 2 gives gap 1 at 0, v = 3 gives gap 1 at 1, and v = 9 gives gap 1 at 7.
        if (k == gaps - 1 || v < start + range) {
            *local = v - start;
            return k;
        }
        start += range;
    }
    return -1;
}

void CICGeomSurfaceMixLinesByGuideLines::Evaluate(CICGeomPoint3d* out, double u, double v) const
{
    // The locals start from the present values, so a call that finds no gap writes the same point
    // back.
    double x = out->x, y = out->y, z = out->z;
    GetXYZAt(&x, &y, &z, u, v);
    out->x = x;
    out->y = y;
    out->z = z;
}

void CICGeomSurfaceMixLinesByGuideLines::GetXYZAt(double* x, double* y, double* z, double u, double v) const
{
    double local = 0;
    const int k = GapOfV(v, &local);
    if (k < 0)
        return;
    const CICXyz p = GapPoint(u, local, k);
    *x = p.x;
    *y = p.y;
    *z = p.z;
}

void CICGeomSurfaceMixLinesByGuideLines::ForEachMeshCell(const MeshCellFn& f) const
{
    const int gaps = int(m_sections.size()) - 1;
    const double crossCells = MeshCells(m_nCrossCount);
    double start = 0;
    for (int k = 0; k < gaps; ++k) {
        // The gap's u range is divided evenly among its cells: a u scale of 0.1 and 5 cells give
        // steps of 2.
        const double uCell = 1 / (MeshCells(At(m_gapCounts, k)) * At(m_uScales, k));
        const double vCell = 1 / (crossCells * At(m_guide1Spans, k));
        for (int i = 0; i < At(m_gapCounts, k); ++i) {
            for (int j = 0; j < m_nCrossCount; ++j)
                f(i * uCell, start + j * vCell, (i + 1) * uCell, start + (j + 1) * vCell);
        }
        // Advances by the same range as GapOfV, so that Evaluate finds these v values in the same
        // gap.
        start += 1 / At(m_guide1Spans, k);
    }
}

void CICGeomSurfaceMixLinesByGuideLines::GetMeshParams(int a, int b, double* u, double* v) const
{
    const int gaps = int(m_sections.size()) - 1;
    if (gaps < 1)
        return;
    int c = 0;
    int k = 0;
    for (; k < gaps; ++k) {
        const int n = At(m_gapCounts, k);
        // With counts 4 and 6, a = 4 is node 0 of gap 1. The last gap also takes its closing node,
        // so a = 10 becomes its node 6. The v given back counts from the gap's own start.
        if (a < c + n || k == gaps - 1)
            break;
        c += n;
    }
    *u = (a - c) / (MeshCells(At(m_gapCounts, k)) * At(m_uScales, k));
    *v = b / (MeshCells(m_nCrossCount) * At(m_guide1Spans, k));
}

std::vector<CICXyz> CICGeomSurfaceMixLinesByGuideLines::AcrossLine(int k, int j, bool straight,
                                                                    const CICDrawVector* view) const
{
    const double u = j / (MeshCells(At(m_gapCounts, k)) * At(m_uScales, k));
    // The longer stretch of guide parameter sets how finely the line is sampled. Build leaves all
    // parameters at 0 when there are no guides, and L is then 0.
    const double L = std::max(At(m_guide1Params, k + 1) - At(m_guide1Params, k),
                              At(m_guide2Params, k + 1) - At(m_guide2Params, k));
    const int n = straight ? 1 : CurveIntervals(L, view);
    std::vector<CICXyz> points;
    // i = n lands on 1 / span, the far end of the gap, so n intervals give n + 1 points.
    for (int i = 0; i <= n; ++i)
        points.push_back(GapPoint(u, i / (At(m_guide1Spans, k) * n), k));
    return points;
}

std::vector<CICXyz> CICGeomSurfaceMixLinesByGuideLines::CrossLine(int k, int j, const CICDrawVector* view) const
{
    const double v = j / (MeshCells(m_nCrossCount) * At(m_guide1Spans, k));
    // The longer of the two sections decides the sampling, since the blended line runs between
    // both.
    const double L = std::max(SurfaceLineLength(At(m_sections, k).get()), SurfaceLineLength(At(m_sections, k + 1).get()));
    const int n = CurveIntervals(L, view);
    std::vector<CICXyz> points;
    for (int i = 0; i <= n; ++i)
        points.push_back(GapPoint(i / (At(m_uScales, k) * n), v, k));
    return points;
}

void CICGeomSurfaceMixLinesByGuideLines::DrawGlSurface(CICDrawVector* view)
{
    CICDrawGl* gl = GetDrawGl(view);
    if (!gl)
        return;
    for (int k = 0; k + 1 < int(m_sections.size()); ++k) {
        // Both border lines are included, so a gap count of 4 draws 5 lines.
        for (int j = 0; j <= At(m_gapCounts, k); ++j)
            DrawStrip(gl, AcrossLine(k, j, false, view));
        for (int j = 0; j <= m_nCrossCount; ++j)
            DrawStrip(gl, CrossLine(k, j, view));
    }
}

double CICGeomSurfaceMixLinesByGuideLines::ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest,
                                                          CICDrawVector* view) const
{
    double result = kPickStart;
    const CICDrawGl* gl = GetDrawGl(view);
    if (!gl)
        return result;
    for (int k = 0; k + 1 < int(m_sections.size()); ++k) {
        // result and nearest are handed from call to call, so the search carries on over all gaps
        // instead of starting afresh in each.
        for (int j = 0; j <= At(m_gapCounts, k); ++j)
            PickPolyline(gl, AcrossLine(k, j, true, view), screenPoint, result, nearest);
        for (int j = 0; j <= m_nCrossCount; ++j)
            PickPolyline(gl, CrossLine(k, j, view), screenPoint, result, nearest);
    }
    return result;
}
