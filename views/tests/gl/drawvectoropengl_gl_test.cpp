// The OpenGL target on a real context: the pen, the primitives and the
// stored matrices that picking projects with.

#include "geometry/drawgl.h"
#include "geometry/drawparams.h"
#include "views/drawvectoropengl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <memory>

#include <GL/gl.h>

namespace {

// A current compatibility-profile context drawing into a 64 x 64 frame buffer.
class GlFixture : public ::testing::Test
{
protected:
    // GTEST_SKIP and the ASSERT leave SetUp early, and the test body then does not run, but
    // TearDown still does. TearDown must therefore cope with a context that was not created and a
    // frame buffer that is still null.
    void SetUp() override
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        m_context.setFormat(format);
        // A machine without OpenGL skips these tests.
        if (!m_context.create())
            GTEST_SKIP() << "no OpenGL context";
        // The created context may have a format other than the requested one, so the surface
        // follows the context and not the request.
        m_surface.setFormat(m_context.format());
        m_surface.create();
        if (!m_context.makeCurrent(&m_surface))
            GTEST_SKIP() << "no current OpenGL context";
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(64, 64);
        ASSERT_TRUE(m_fbo->bind());
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One world unit is one pixel with the origin in the middle, so world x becomes window x +
        // 32. The expected numbers in the tests below rest on this.
        glOrtho(-32, 32, -32, 32, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        // The frame buffer object needs its context current when it is deleted. Leaving it to the
        // member destructors would delete it after doneCurrent.
        m_fbo.reset();
        if (m_context.isValid())
            m_context.doneCurrent();
    }

    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
};

TEST_F(GlFixture, PenSetsWidthAndColour)
{
    CICDrawParams p;
    p.m_bLineWidths = 1;
    p.SetKindLineWidth(1, 3.0);
    // Red is in the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    p.SetKindColour(1, 0x336699);
    CICDrawVectorWindowOpenGl gl;
    gl.m_pParams = &p;
    gl.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    gl.SetGlPen(1, nullptr);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 3.0f);
    GLdouble colour[4] = {};
    glGetDoublev(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[0], 0x99 / 255.0, 1e-6);
    EXPECT_NEAR(colour[1], 0x66 / 255.0, 1e-6);
    EXPECT_NEAR(colour[2], 0x33 / 255.0, 1e-6);

    const uint32_t red = 0x0000FF;
    // A colour passed by pointer takes the place of the colour stored for the kind.
    gl.SetGlPen(1, &red);
    glGetDoublev(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[0], 1.0, 1e-6);
    EXPECT_NEAR(colour[2], 0.0, 1e-6);
}

TEST_F(GlFixture, DrawsLinesAndProjectsWithTheStoredState)
{
    CICDrawParams p;
    p.SetKindColour(1, 0x0000FF);
    CICDrawVectorWindowOpenGl gl;
    gl.m_pParams = &p;
    gl.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    gl.SetGlPen(1, nullptr);
    CICDrawGl* dg = GetDrawGl(&gl);
    ASSERT_NE(dg, nullptr);
    dg->GlBegin(CICDrawGl::GlLines);
    // y = 0.5 is the centre of a pixel row: window y 32.5 is row 32 from below, which is row 63 -
    // 32 = 31 in the image.
    dg->GlVertex(-20.5, 0.5, 0);
    dg->GlVertex(20.5, 0.5, 0);
    dg->GlEnd();
    glFinish();
    const QImage image = m_fbo->toImage();
    EXPECT_EQ(image.pixelColor(32, 31), QColor(Qt::red));   // image rows run downward
    EXPECT_EQ(image.pixelColor(32, 10), QColor(Qt::white));

    // The context keeps its matrices in floats.
    ASSERT_TRUE(gl.StoreGlState());
    EXPECT_EQ(gl.m_viewport[2], 64);
    EXPECT_NEAR(gl.m_projection[0], 1.0 / 32, 1e-7);
    double wx = 0, wy = 0, wz = 0;
    // x is 16 + 32 = 48 and y is -16 + 32 = 16. z = 0 lies halfway between the clip planes, so the
    // depth is 0.5.
    ASSERT_TRUE(gl.GlProject(16, -16, 0, &wx, &wy, &wz));
    EXPECT_NEAR(wx, 48, 1e-5);
    EXPECT_NEAR(wy, 16, 1e-5);
    EXPECT_NEAR(wz, 0.5, 1e-5);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(gl.GlUnProject(0, 64, 0, &x, &y, &z));
    EXPECT_NEAR(x, -32, 1e-5);
    EXPECT_NEAR(y, 32, 1e-5);
    EXPECT_NEAR(z, 10, 1e-5);   // the near plane of glOrtho
}

TEST_F(GlFixture, WindowSquareMarker)
{
    CICDrawParams p;
    CICDrawVectorWindowOpenGl gl;
    gl.m_pParams = &p;
    const uint32_t red = 0x0000FF;
    gl.SetColourMode(0, nullptr, 0, nullptr, nullptr);
    gl.SetGlPen(0, &red);
    ASSERT_TRUE(gl.StoreGlState());
    DrawGlWindowSquare(&gl, 0, 0, 0, 5.5);
    glFinish();
    const QImage image = m_fbo->toImage();
    int red_pixels = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            red_pixels += image.pixelColor(x, y) == QColor(Qt::red);
    // Only a lower bound, because the exact number of outline pixels depends on rasterisation.
    EXPECT_GT(red_pixels, 20);
    EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::white));   // hollow
}

} // namespace
