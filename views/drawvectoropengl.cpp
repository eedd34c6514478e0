/*
 * Keeps a copy of the OpenGL matrices and viewport, projects points through that copy, and sets
 * line width and colour by kind of object. StoreGlState or SetGlState must supply a viewport
 * first; until then projection fails. SetColourMode loads the mode and widths that SetGlPen later
 * applies to the vertices sent between GlBegin and GlEnd.
 */
#include "views/drawvectoropengl.h"

#include "platform/exceptions.h"
#include "geometry/drawparamparts.h"
#include "geometry/drawparams.h"

#include <QOpenGLContext>
#include <algorithm>
#include <cmath>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// The multiples of 5, which are 0, 5, 10 and 15, are the diagonal of the 4 x 4 matrix.
void SetIdentity(double* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

} // namespace

// Runs GLU on the stored state, not on the live one. Results go to locals first, so on failure,
// including a result that is not finite, the caller's variables stay untouched.
bool CICDrawVectorWindowOpenGl::RunGlu(bool unproject, double a, double b, double c, double* ra, double* rb,
                                       double* rc) const
{
    // An empty viewport (nothing drawn yet) projects nowhere.
    if (m_viewport[2] <= 0 || m_viewport[3] <= 0)
        return false;
    GLdouble u = 0, v = 0, w = 0;
    const GLint ok = unproject ? gluUnProject(a, b, c, m_modelView, m_projection, m_viewport, &u, &v, &w)
                               : gluProject(a, b, c, m_modelView, m_projection, m_viewport, &u, &v, &w);
    if (ok != GL_TRUE)
        return false;
    if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(w))
        return false;
    *ra = u;
    *rb = v;
    *rc = w;
    return true;
}

CICDrawVectorWindowOpenGl::CICDrawVectorWindowOpenGl() : m_lineWidths(DRAWKIND_COUNT, 0.0)
{
    SetIdentity(m_modelView);
    SetIdentity(m_projection);
}

// Copies the widths out of Params, so a later change there takes effect only after another call.
// With widths or filling switched off, the stored values are 0.
void CICDrawVectorWindowOpenGl::SetColourMode(int mode, const uint32_t*, int fillStyle, const uint32_t*,
                                              const uint32_t*)
{
    const CICDrawParams& p = Params();
    m_nColourMode = mode;
    m_nFillStyle = p.m_bFillPieces ? fillStyle : 0;
    const int kinds = p.GetKindCount();
    m_lineWidths.assign(size_t(kinds), 0.0);
    if (p.m_bLineWidths) {
        for (int k = 0; k < kinds; ++k)
            m_lineWidths[size_t(k)] = p.GetKindLineWidth(k);
    }
}

double CICDrawVectorWindowOpenGl::GetLineWidth(int kind) const
{
    if (kind < 0 || kind >= int(m_lineWidths.size()))
        throw CInvalidArgException();
    return m_lineWidths[size_t(kind)];
}

uint32_t CICDrawVectorWindowOpenGl::GetGlPenColour(int kind, const uint32_t* colour) const
{
    if (m_nColourMode == 1 || m_nColourMode == 2)
        return *GetModeColour(m_nColourMode, colour);
    return colour ? *colour : GetKindColour(kind);
}

// Call it outside GlBegin and GlEnd, where OpenGL refuses a change of line width. Red is in the
// low byte of the colour: 0x0000FF gives red 1.0. A kind out of range throws before any OpenGL
// state changes.
void CICDrawVectorWindowOpenGl::SetGlPen(int kind, const uint32_t* colour)
{
    const double width = GetLineWidth(kind);
    const uint32_t c = GetGlPenColour(kind, colour);
    glLineWidth(float(width));
    glColor3d((c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

void CICDrawVectorWindowOpenGl::GlBegin(Primitive primitive)
{
    switch (primitive) {
    case GlLines: glBegin(GL_LINES); break;
    case GlLineLoop: glBegin(GL_LINE_LOOP); break;
    case GlLineStrip: glBegin(GL_LINE_STRIP); break;
    }
}

void CICDrawVectorWindowOpenGl::GlVertex(double x, double y, double z)
{
    glVertex3d(x, y, z);
}

void CICDrawVectorWindowOpenGl::GlEnd()
{
    glEnd();
}

bool CICDrawVectorWindowOpenGl::GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const
{
    return RunGlu(false, x, y, z, wx, wy, wz);
}

bool CICDrawVectorWindowOpenGl::GlUnProject(double wx, double wy, double wz, double* x, double* y, double* z) const
{
    return RunGlu(true, wx, wy, wz, x, y, z);
}

// Without a current context the stored matrices and viewport stay as they were.
bool CICDrawVectorWindowOpenGl::StoreGlState()
{
    if (!QOpenGLContext::currentContext())
        return false;
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
    glGetIntegerv(GL_VIEWPORT, m_viewport);
    return true;
}

// The arrays must hold 16, 16 and 4 values; they are copied, so the caller keeps ownership.
void CICDrawVectorWindowOpenGl::SetGlState(const double* modelView, const double* projection, const int* viewport)
{
    std::copy(modelView, modelView + 16, m_modelView);
    std::copy(projection, projection + 16, m_projection);
    std::copy(viewport, viewport + 4, m_viewport);
}
