#pragma once
// An OpenGL-side drawing target for the 3D line tests. It records the
// primitives and pens and projects by a scaled top view (window x = 2x +
// 100, y = 2y + 50, depth z / 1000) so that window and world units differ.

#include "geometry/drawgl.h"
#include "recordingdrawvector.h"
#include "geometry/drawparams.h"

#include <vector>

class CICTestGlView : public CICRecordingDrawVector, public CICDrawGl
{
public:
    struct Vertex
    {
        double x, y, z;
    };
    struct Primitive
    {
        int mode;
        std::vector<Vertex> vertices;
    };

    CICTestGlView() { m_pParams = &params; }

    void GlBegin(CICDrawGl::Primitive mode) override { primitives.push_back({int(mode), {}}); }
    void GlVertex(double x, double y, double z) override { primitives.back().vertices.push_back({x, y, z}); }
    void GlEnd() override {}
    void SetGlPen(int kind, const uint32_t* colour) override
    {
        glPens.push_back({kind, colour != nullptr, colour ? *colour : 0u});
    }
    bool GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const override
    {
        *wx = 2 * x + 100;
        *wy = 2 * y + 50;
        *wz = z / 1000;
        return true;
    }
    bool GlUnProject(double wx, double wy, double wz, double* x, double* y, double* z) const override
    {
        *x = (wx - 100) / 2;
        *y = (wy - 50) / 2;
        *z = wz * 1000;
        return true;
    }

    CICDrawParams params;
    std::vector<Primitive> primitives;
    std::vector<Pen> glPens;
};
