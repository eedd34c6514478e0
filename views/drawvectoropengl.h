#pragma once
// The window target of views that paint through OpenGL: a line width per
// draw-object kind instead of pens, the OpenGL pen on request, and the
// model-view matrix, projection matrix and viewport of the last drawing,
// with which picked points are projected and unprojected.

#include "geometry/drawgl.h"
#include "views/drawvectorwindow.h"

#include <vector>

class CICDrawVectorWindowOpenGl : public CICDrawVectorWindow, public CICDrawGl
{
public:
    CICDrawVectorWindowOpenGl();

    // Stores the mode, the fill style (with the set's piece fill on) and
    // the kinds' line widths; makes no pen or brush.
    void SetColourMode(int mode, const uint32_t* colour, int fillStyle, const uint32_t* fillColour,
                       const uint32_t* hatchColour) override;

    // Needs a current OpenGL context.
    void GlBegin(Primitive primitive) override;
    void GlVertex(double x, double y, double z) override;
    void GlEnd() override;
    void SetGlPen(int kind, const uint32_t* colour) override;

    bool GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const override;
    bool GlUnProject(double wx, double wy, double wz, double* x, double* y, double* z) const override;

    // The colour SetGlPen gives the kind in the current colour mode.
    uint32_t GetGlPenColour(int kind, const uint32_t* colour) const;
    // The stored line width of a kind; CInvalidArgException outside the array.
    double GetLineWidth(int kind) const;
    // Copies the matrices and the viewport of the current context; false
    // (nothing changed) without a current context.
    bool StoreGlState();
    void SetGlState(const double* modelView, const double* projection, const int* viewport);

    std::vector<double> m_lineWidths;
    double m_modelView[16];
    double m_projection[16];
    int m_viewport[4] = {0, 0, 0, 0};

private:
    // gluProject or gluUnProject with the stored state; false on an empty
    // viewport, a failure or a result that is not finite.
    bool RunGlu(bool unproject, double a, double b, double c, double* ra, double* rb, double* rc) const;
};
