#pragma once
// Surface test helpers: an OpenGL-side drawing target that records what it
// is given and projects by a top view (window x, y = world x, y; depth z),
// and a test surface kind whose point function is given by the test.

#include "geometry/drawgl.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsurface.h"
#include "recordingdrawvector.h"

#include <functional>
#include <vector>

class CICRecordingDrawGl : public CICRecordingDrawVector, public CICDrawGl
{
public:
    struct Shape
    {
        int mode;
        std::vector<CICXyz> vertices;
    };
    struct GlPen
    {
        int kind;
        const uint32_t* colour;
    };

    void GlBegin(CICDrawGl::Primitive mode) override { shapes.push_back({int(mode), {}}); }
    void GlVertex(double x, double y, double z) override { shapes.back().vertices.push_back({x, y, z}); }
    void GlEnd() override { ++ended; }
    void SetGlPen(int kind, const uint32_t* colour) override { glPens.push_back({kind, colour}); }
    bool GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const override
    {
        *wx = x;
        *wy = y;
        *wz = z;
        return true;
    }
    bool GlUnProject(double wx, double wy, double wz, double* x, double* y, double* z) const override
    {
        return GlProject(wx, wy, wz, x, y, z);
    }

    std::vector<Shape> shapes;
    std::vector<GlPen> glPens;
    int ended = 0;
};

// A surface kind for the base's projection and the shared drawing scheme:
// the mesh is even over the ranges, the u family (constant u) is sampled
// along v, the v family is drawn straight.
class CICTestSurface : public CICGeomSurface
{
public:
    using Function = std::function<CICXyz(double u, double v)>;

    CICTestSurface(Function f, double u0, double u1, double v0, double v1, int nu, int nv) : m_f(std::move(f))
    {
        m_dUStart = u0;
        m_dUEnd = u1;
        m_dVStart = v0;
        m_dVEnd = v1;
        m_nU = nu;
        m_nV = nv;
    }

    void Evaluate(CICGeomPoint3d* out, double u, double v) const override
    {
        ++evaluations;
        const CICXyz p = m_f(u, v);
        out->x = p.x;
        out->y = p.y;
        out->z = p.z;
    }
    void GetXYZAt(double* x, double* y, double* z, double u, double v) const override
    {
        const CICXyz p = m_f(u, v);
        *x = p.x;
        *y = p.y;
        *z = p.z;
    }
    void GetMeshParams(int i, int j, double* u, double* v) const override
    {
        *u = m_dUStart + (m_dUEnd - m_dUStart) * i / m_nU;
        *v = m_dVStart + (m_dVEnd - m_dVStart) * j / m_nV;
    }
    void DrawGlSurface(CICDrawVector* view) override
    {
        DrawFamily(view, ULines());
        DrawFamily(view, VLines());
    }
    double ScreenDistance(const CICGeomPoint* s, CICGeomPoint* nearest, CICDrawVector* view) const override
    {
        double result = kPickStart;
        PickFamily(view, VLines(), s, result, nearest);
        PickFamily(view, ULines(), s, result, nearest);
        return result;
    }

    mutable int evaluations = 0;

private:
    // Constant u, sampled along v; constant v, straight along u.
    Family ULines() const { return {true, false, m_dVStart, m_dVEnd, m_dVEnd - m_dVStart}; }
    Family VLines() const { return {false, true, m_dUStart, m_dUEnd, 0}; }

    Function m_f;
};
