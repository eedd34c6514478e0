/*
 * Draws a square of constant window size by projecting the world point, stepping h aside in window
 * units and unprojecting the corners at the same depth.
 */
#include "geometry/drawgl.h"

#include "geometry/drawvector.h"

CICDrawGl* GetDrawGl(CICDrawVector* dv)
{
    return dynamic_cast<CICDrawGl*>(dv);
}

void DrawGlWindowSquare(CICDrawVector* dv, double x, double y, double z, double h)
{
    CICDrawGl* gl = GetDrawGl(dv);
    if (!gl)
        return;
    double wx = 0, wy = 0, wz = 0;
    if (!gl->GlProject(x, y, z, &wx, &wy, &wz))
        return;
    const double corners[4][2] = {{wx + h, wy + h}, {wx + h, wy - h}, {wx - h, wy - h}, {wx - h, wy + h}};
    gl->GlBegin(CICDrawGl::GlLineLoop);
    for (const auto& c : corners) {
        double px = 0, py = 0, pz = 0;
        // A corner without an answer is skipped; the loop joins the others.
        if (gl->GlUnProject(c[0], c[1], wz, &px, &py, &pz))
            gl->GlVertex(px, py, pz);
    }
    gl->GlEnd();
}
