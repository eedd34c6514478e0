#include "draft/sheet.h"

#include "geometry/drawgl.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <gtest/gtest.h>

namespace {

// An OpenGL target whose window projection is the identity: window
// coordinates equal world coordinates, so strokes can be read back.
class CGlRecorder : public CICDrawVector, public CICDrawGl
{
public:
    struct Vertex { double x, y, z; };
    std::vector<Vertex> m_vertices;
    std::vector<int> m_pens;
    int m_nSegments = 0;

    void GlBegin(Primitive) override {}
    void GlVertex(double x, double y, double z) override { m_vertices.push_back({x, y, z}); }
    void GlEnd() override {}
    void SetGlPen(int kind, const uint32_t*) override { m_pens.push_back(kind); }
    bool GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const override
    {
        *wx = x;
        *wy = y;
        *wz = z;
        return true;
    }
    bool GlUnProject(double wx, double wy, double wz, double* x, double* y, double* z) const override
    {
        *x = wx;
        *y = wy;
        *z = wz;
        return true;
    }
    int DrawSegment(double, double, double, double, QPainter*) override
    {
        ++m_nSegments;
        return 1;
    }
};

} // namespace

TEST(Sheet, InfoTextAndCopy)
{
    CICSheet sheet;
    EXPECT_EQ(sheet.GetInfoText(), QStringLiteral("dx=1 dy=1"));
    sheet.SetRect({-10, 5, 290, 205});
    EXPECT_EQ(sheet.GetInfoText(), QStringLiteral("dx=300 dy=200"));
    sheet.SetRound(1);
    sheet.SetDiameter(500);
    sheet.SetComment(QStringLiteral("сцена"));
    EXPECT_EQ(sheet.GetInfoText(), QStringLiteral("diameter=500.000000"));

    CICSheet copy;
    copy.CopyData(&sheet);
    EXPECT_EQ(copy.IsRound(), 1);
    EXPECT_DOUBLE_EQ(copy.GetDiameter(), 500.0);
    EXPECT_EQ(copy.GetComment(), QStringLiteral("сцена"));
    EXPECT_EQ(copy.GetRect(), (CICSheetRect{-10, 5, 290, 205}));
    EXPECT_EQ(copy.GetGeom(), nullptr);
}

TEST(Sheet, FrameIsFourSidesUnlessLinesAreOff)
{
    CICSheet sheet;
    sheet.SetRect({0, 0, 100, 50});
    CICDrawParams params;
    CGlRecorder dv;
    dv.m_pParams = &params;
    sheet.Draw(nullptr, &dv);
    EXPECT_EQ(dv.m_nSegments, 4);

    dv.m_nSegments = 0;
    params.GetKind(1).m_bDrawn = 0;
    sheet.Draw(nullptr, &dv);
    EXPECT_EQ(dv.m_nSegments, 0);
    params.m_kinds.resize(1);
    EXPECT_THROW(sheet.Draw(nullptr, &dv), CInvalidArgException);
}

TEST(Sheet, RoundSheetDrawsAxesWithLetters)
{
    CICSheet sheet;
    CGlRecorder gl;
    sheet.DrawGl(&gl);
    EXPECT_TRUE(gl.m_vertices.empty());   // a flat sheet draws no axes

    sheet.SetRound(1);
    sheet.SetDiameter(500);
    sheet.DrawGl(&gl);
    ASSERT_EQ(gl.m_pens, std::vector<int>{3});
    // Three axes, then X (2 strokes), Y (2) and Z (3): 2 vertices each.
    ASSERT_EQ(gl.m_vertices.size(), size_t(2 * (3 + 2 + 2 + 3)));
    const auto& v = gl.m_vertices;
    EXPECT_DOUBLE_EQ(v[1].x, 750.0);
    EXPECT_DOUBLE_EQ(v[3].y, 750.0);
    EXPECT_DOUBLE_EQ(v[5].z, 750.0);
    // X: (7, 7)-(17, 22) beside the x axis end.
    EXPECT_DOUBLE_EQ(v[6].x, 757.0);
    EXPECT_DOUBLE_EQ(v[6].y, 7.0);
    EXPECT_DOUBLE_EQ(v[7].x, 767.0);
    EXPECT_DOUBLE_EQ(v[7].y, 22.0);
    // Y's short stroke (12, 14.5)-(7, 22) beside the y axis end.
    EXPECT_DOUBLE_EQ(v[12].x, 12.0);
    EXPECT_DOUBLE_EQ(v[12].y, 750.0 + 14.5);
    // Z's last stroke (7, 22)-(17, 22) at the z axis end's depth.
    EXPECT_DOUBLE_EQ(v[18].y, 22.0);
    EXPECT_DOUBLE_EQ(v[19].x, 17.0);
    EXPECT_DOUBLE_EQ(v[19].z, 750.0);

    // A target without an OpenGL side draws nothing.
    CICDrawVector plain;
    sheet.DrawGl(&plain);
}
