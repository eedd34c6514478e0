#pragma once
// Blends of one section into another. A section is a 3D line or a single 3D
// point. The two-line blend is ruled (the lines of constant u are
// straight); the guided blend is bent to follow up to two guide lines, the
// first through the sections' start points, the second through their ends.

#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"

#include <memory>

class CICGeomLine3d;
class CICGeomSplain3d;

class CICGeomSurfaceMixTwoLines : public CICGeomSurface
{
    KV_DECLARE_SERIAL(CICGeomSurfaceMixTwoLines)
public:
    CICGeomSurfaceMixTwoLines();
    ~CICGeomSurfaceMixTwoLines() override;

    // Object level, version 1, nu, nv, line1, line2, scaleU, point1, point2.
    // scaleV is not stored: loading takes it from the two points again.
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CICGeomObject* other) override;
    void Evaluate(CICGeomPoint3d* out, double u, double v) const override;
    void GetXYZAt(double* x, double* y, double* z, double u, double v) const override;
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* view) const override;
    void GetMeshParams(int i, int j, double* u, double* v) const override;
    void DrawGlSurface(CICDrawVector* view) override;

    // Each section a CICGeomPoint3d or a CICGeomLine3d; a line section is
    // cut to the part between the projections of its two cut points when
    // both are given (either may be null).
    void Set(const CICGeomObject* section1, const CICGeomObject* section2, int nu, int nv,
             const CICGeomPoint3d* cut1a, const CICGeomPoint3d* cut1b, const CICGeomPoint3d* cut2a,
             const CICGeomPoint3d* cut2b);

    const CICGeomLine3d* GetLine1() const { return m_line1.get(); }
    const CICGeomLine3d* GetLine2() const { return m_line2.get(); }
    CICGeomPoint3d m_point1;
    CICGeomPoint3d m_point2;
    double m_dScaleU = 1;
    double m_dScaleV = 1;

private:
    CICXyz PointAt(double u, double v) const;
    void SetRanges();
    Family SectionLines() const;

    std::unique_ptr<CICGeomLine3d> m_line1;
    std::unique_ptr<CICGeomLine3d> m_line2;
};

class CICGeomSurfaceMixTwoLinesByGuideLines : public CICGeomSurface
{
    KV_DECLARE_SERIAL(CICGeomSurfaceMixTwoLinesByGuideLines)
public:
    CICGeomSurfaceMixTwoLinesByGuideLines();
    ~CICGeomSurfaceMixTwoLinesByGuideLines() override;

    // Object level, version 1, nu, nv, line1, line2, guide1, guide2,
    // scaleU1, scaleU2, scaleV1, scaleV2, start1, start2, end1, end2.
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CICGeomObject* other) override;
    void Evaluate(CICGeomPoint3d* out, double u, double v) const override;
    void GetXYZAt(double* x, double* y, double* z, double u, double v) const override;
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* view) const override;
    void GetMeshParams(int i, int j, double* u, double* v) const override;
    void DrawGlSurface(CICDrawVector* view) override;

    // As the two-line blend, with two optional guide lines that become 3D
    // splines cut by the sections' start (guide1) and end points (guide2).
    void Set(const CICGeomObject* section1, const CICGeomObject* section2, int nu, int nv,
             const CICGeomPoint3d* cut1a, const CICGeomPoint3d* cut1b, const CICGeomPoint3d* cut2a,
             const CICGeomPoint3d* cut2b, const CICGeomLine3d* guide1, const CICGeomLine3d* guide2);

    const CICGeomLine3d* GetLine1() const { return m_line1.get(); }
    const CICGeomLine3d* GetLine2() const { return m_line2.get(); }
    const CICGeomSplain3d* GetGuide1() const { return m_guide1.get(); }
    const CICGeomSplain3d* GetGuide2() const { return m_guide2.get(); }
    CICGeomPoint3d m_start1;
    CICGeomPoint3d m_end1;
    CICGeomPoint3d m_start2;
    CICGeomPoint3d m_end2;
    double m_dScaleU1 = 1;
    double m_dScaleU2 = 1;
    double m_dScaleV1 = 1;
    double m_dScaleV2 = 1;

private:
    CICXyz PointAt(double u, double v) const;
    void SetRanges();
    Family SectionLines() const;

    std::unique_ptr<CICGeomLine3d> m_line1;
    std::unique_ptr<CICGeomLine3d> m_line2;
    std::unique_ptr<CICGeomSplain3d> m_guide1;
    std::unique_ptr<CICGeomSplain3d> m_guide2;
};
