#pragma once
// A row of sections (3D lines or 3D points) blended one into the next, gap
// by gap, bent to follow up to two guide lines: the first through the
// sections' start points, the second through their end points. Each gap is
// a guided two-line blend with its own u count. As a whole the surface
// lays the gaps one after the other along v (gap k from the sum of the v
// ranges of the gaps before it), so that it can be projected onto and
// intersected like the other kinds.

#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"

#include <memory>
#include <vector>

class CICGeomLine3d;
class CICGeomSplain3d;

class CICGeomSurfaceMixLinesByGuideLines : public CICGeomSurface
{
    KV_DECLARE_SERIAL(CICGeomSurfaceMixLinesByGuideLines)
public:
    CICGeomSurfaceMixLinesByGuideLines();
    ~CICGeomSurfaceMixLinesByGuideLines() override;

    // Object level, version 1, K, per section: the section (null for a
    // point), gap count, u scale, both guide spans, both guide parameters,
    // start and end point; then both guides and the cross count.
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CICGeomObject* other) override;
    // Picking per gap: the lines across a gap straight, the cross lines
    // sampled; fewer than two sections give 100.
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* view) const override;
    // Node a runs through the gaps in order, each owning its count.
    void GetMeshParams(int a, int b, double* u, double* v) const override;
    // Every line of every gap, whatever the generatrices setting says.
    void DrawGlSurface(CICDrawVector* view) override;
    // The point at the surface's (u, v): v picks the gap (below 0 the
    // first, past the end the last), u is the gap's own. Fewer than two
    // sections leave the output untouched.
    void Evaluate(CICGeomPoint3d* out, double u, double v) const override;
    void GetXYZAt(double* x, double* y, double* z, double u, double v) const override;
    // Each gap's gapCounts[k] x crossCount cells, gap by gap, in the
    // coordinates of Evaluate.
    void ForEachMeshCell(const MeshCellFn& f) const override;

    // sections: K points or lines; gapCounts: entry k for gap k; cutA and
    // cutB: K optional cut points each; guide1, guide2 optional. An array
    // shorter than needed throws CInvalidArgException.
    void Build(const std::vector<const CICGeomObject*>& sections, const std::vector<int>& gapCounts,
               const std::vector<const CICGeomPoint3d*>& cutA, const std::vector<const CICGeomPoint3d*>& cutB,
               const CICGeomLine3d* guide1, const CICGeomLine3d* guide2, int crossCount);
    // The point of gap k (0 <= k < K - 1, else CInvalidArgException) at the
    // gap's own (u, v).
    void EvaluateInGap(CICGeomPoint3d* out, double u, double v, int k) const;

    int GetSectionCount() const { return int(m_sections.size()); }
    const CICGeomLine3d* GetSection(int k) const;
    const CICGeomSplain3d* GetGuide1() const { return m_guide1.get(); }
    const CICGeomSplain3d* GetGuide2() const { return m_guide2.get(); }

    std::vector<CICGeomPoint3d> m_startPoints;
    std::vector<CICGeomPoint3d> m_endPoints;
    std::vector<int32_t> m_gapCounts;
    std::vector<double> m_uScales;
    std::vector<double> m_guide1Spans;
    std::vector<double> m_guide2Spans;
    std::vector<double> m_guide1Params;
    std::vector<double> m_guide2Params;
    int32_t m_nCrossCount = 0;

private:
    CICXyz GapPoint(double u, double v, int k) const;
    // The gap holding the surface's v, and v within that gap; -1 without gaps.
    int GapOfV(double v, double* local) const;
    // Section j at the fraction f of its range (its start point for a point).
    CICXyz SectionAt(int j, double f) const;
    // The lines across gap k (j = 0..gap count) and its cross lines
    // (j = 0..cross count); straight: the two end points only.
    std::vector<CICXyz> AcrossLine(int k, int j, bool straight, const CICDrawVector* view) const;
    std::vector<CICXyz> CrossLine(int k, int j, const CICDrawVector* view) const;
    void SetTotals();

    std::vector<std::unique_ptr<CICGeomLine3d>> m_sections;
    std::unique_ptr<CICGeomSplain3d> m_guide1;
    std::unique_ptr<CICGeomSplain3d> m_guide2;
};
