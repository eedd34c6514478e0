#pragma once
// What 3D geometry needs of an OpenGL drawing target: primitives, the pen
// of a draw-object kind and the projection between world and window
// coordinates with the view's model-view matrix, projection matrix and
// viewport of the last drawing. The OpenGL window layer derives from both
// CICDrawVector and this interface; other layers draw no 3D geometry.

#include <cstdint>

class CICDrawVector;

class CICDrawGl
{
public:
    enum Primitive { GlLines = 1, GlLineLoop = 2, GlLineStrip = 3 };

    virtual ~CICDrawGl() = default;

    virtual void GlBegin(Primitive primitive) = 0;
    virtual void GlVertex(double x, double y, double z) = 0;
    virtual void GlEnd() = 0;
    // Line width of the kind and its colour (or *colour when given).
    virtual void SetGlPen(int kind, const uint32_t* colour) = 0;
    // World to window (x, y, depth) and back; false when the matrices give
    // no answer.
    virtual bool GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const = 0;
    virtual bool GlUnProject(double wx, double wy, double wz, double* x, double* y, double* z) const = 0;
};

// The layer's OpenGL side, or null for a layer that is no OpenGL target.
CICDrawGl* GetDrawGl(CICDrawVector* dv);

// A square of half side h in window units around (x, y, z) as a line loop
// at the point's depth; nothing on a layer that is no OpenGL target.
void DrawGlWindowSquare(CICDrawVector* dv, double x, double y, double z, double h);
