#pragma once
// The swept surface: a profile line moved along a path line. The point
// (u, v) is the profile's point at u shifted by the path's displacement at v
// from the anchor point.

#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"

#include <memory>

class CICGeomLine3d;

class CICGeomSurfaceSweep : public CICGeomSurface
{
    KV_DECLARE_SERIAL(CICGeomSurfaceSweep)
public:
    CICGeomSurfaceSweep();
    ~CICGeomSurfaceSweep() override;

    // Object level, version 1, nu, nv, profile, path (with their classes),
    // anchor.
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CICGeomObject* other) override;
    // profile(u) + path(v) - anchor, at raw parameters; nothing without
    // both lines.
    void Evaluate(CICGeomPoint3d* out, double u, double v) const override;
    void GetXYZAt(double* x, double* y, double* z, double u, double v) const override;
    double ScreenDistance(const CICGeomPoint* screenPoint, CICGeomPoint* nearest, CICDrawVector* view) const override;
    // Even steps over the profile's and the path's parameter ranges.
    void GetMeshParams(int i, int j, double* u, double* v) const override;
    void DrawGlSurface(CICDrawVector* view) override;

    // Copies of the lines (a line laid onto a surface becomes a 3D spline),
    // the anchor, the mesh counts and the ranges of the two lines.
    void Set(const CICGeomLine3d* profile, const CICGeomLine3d* path, const CICGeomPoint3d* anchor, int nu, int nv);

    const CICGeomLine3d* GetProfile() const { return m_profile.get(); }
    const CICGeomLine3d* GetPath() const { return m_path.get(); }
    CICGeomPoint3d m_anchor;

private:
    // The ranges follow the lines.
    void SetRanges();
    Family ULines() const;
    Family VLines() const;

    std::unique_ptr<CICGeomLine3d> m_profile;
    std::unique_ptr<CICGeomLine3d> m_path;
};
