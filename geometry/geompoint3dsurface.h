#pragma once
// A 3D point bound to a 2D point of the draft and a surface: the 2D point's
// x and y are the surface coordinates (u, v). Stored as a plain 3D point.

#include "geometry/geompoint3d.h"

class CICGeomSurface;

class CICGeomPoint3dSurface : public CICGeomPoint3d
{
    KV_DECLARE_SERIAL(CICGeomPoint3dSurface)
public:
    CICGeomPoint3dSurface() = default;

    // Colour, coordinates and the binding.
    void CopyFrom(const CICGeomObject* other) override;

    // Binds the point (neither is owned) and moves it to the surface's
    // point at (p.x, p.y).
    void SetSource(CICGeomPoint* p, CICGeomSurface* s);
    CICGeomPoint* GetSource() const { return m_pSource; }
    CICGeomSurface* GetSurface() const { return m_pSurface; }

private:
    CICGeomPoint* m_pSource = nullptr;
    CICGeomSurface* m_pSurface = nullptr;
};
