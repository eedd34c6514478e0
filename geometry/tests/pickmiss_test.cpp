// Picking in a 3D view whose projection fails (a view before its first
// paint): every kind answers a miss, 100, and leaves nearest alone.

#include "geometry/drawparams.h"
#include "geometry/geomline3dsurface.h"
#include "geometry/geomplane.h"
#include "geometry/geompoint.h"
#include "geometry/geompoint3d.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsegment3d.h"
#include "geometry/geomsplain3d.h"
#include "geometry/geomsurfacesweep.h"
#include "geomsurfacefixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Projects like the recording view, but fails for every point whose world
// x is at least failFrom, writing nothing then.
class CICFailingDrawGl : public CICRecordingDrawGl
{
public:
    explicit CICFailingDrawGl(double failFrom) : m_failFrom(failFrom) { m_pParams = &params; }
    bool GlProject(double x, double y, double z, double* wx, double* wy, double* wz) const override
    {
        if (x >= m_failFrom)
            return false;
        return CICRecordingDrawGl::GlProject(x, y, z, wx, wy, wz);
    }
    CICDrawParams params;

private:
    double m_failFrom;
};

} // namespace

TEST(PickMiss, AFailedProjectionIsAMissForEveryKind)
{
    CICFailingDrawGl never(-1e300);
    const CICGeomPoint screen(3, 4);   // 5 from the window origin

    CICGeomSegment3d segment({0, 0, 0}, {10, 0, 0});
    CICGeomSplain3d spline;
    spline.AddNode(CICGeomPoint3d(0, 0, 0), SplainPointNode);
    spline.AddNode(CICGeomPoint3d(100, 0, 0), SplainPointNode);
    spline.Rebuild(1);
    const CICGeomPoint3d point(0, 0, 0);
    CICTestSurface flat([](double u, double v) { return CICXyz{u, v, 0}; }, 0, 40, 0, 30, 4, 3);
    CICGeomSegment source(0, 0, 20, 0);
    CICGeomLine3dSurface onSurface;
    onSurface.SetSource(&source, &flat);
    CICGeomSurfacePlane plane;
    const CICGeomPoint3d a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    plane.SetByPoints(&a, &b, &c);
    CICGeomSegment3d profile({0, 0, 0}, {10, 0, 0}), path({0, 0, 0}, {0, 10, 0});
    CICGeomSurfaceSweep sweep;
    sweep.Set(&profile, &path, &a, 2, 2);

    const std::vector<std::pair<const char*, std::function<double(CICGeomPoint*)>>> kinds = {
        {"3D segment", [&](CICGeomPoint* n) { return segment.ScreenDistance(&screen, n, &never); }},
        {"3D spline", [&](CICGeomPoint* n) { return spline.ScreenDistance(&screen, n, &never); }},
        {"3D point", [&](CICGeomPoint* n) { return point.ScreenDistance(&screen, n, &never); }},
        {"line on a surface", [&](CICGeomPoint* n) { return onSurface.ScreenDistance(&screen, n, &never); }},
        {"plane", [&](CICGeomPoint* n) { return plane.ScreenDistance(&screen, n, &never); }},
        {"curved surface", [&](CICGeomPoint* n) { return flat.ScreenDistance(&screen, n, &never); }},
        {"swept surface", [&](CICGeomPoint* n) { return sweep.ScreenDistance(&screen, n, &never); }},
    };
    for (const auto& [name, pick] : kinds) {
        CICGeomPoint nearest(-7, -7);
        double d = 0;
        EXPECT_NO_THROW(d = pick(&nearest)) << name;
        EXPECT_EQ(d, 100) << name;
        EXPECT_EQ(nearest.x, -7) << name;
    }
}

TEST(PickMiss, PiecesWithAnEndOutOfViewAreMissedOthersPicked)
{
    // Points at x >= 25 cannot be placed: a line piece reaching there is
    // missed, the others are still picked. The straight lines of constant v
    // run to u = 40 in one piece and are missed whole.
    CICFailingDrawGl half(25);
    CICTestSurface flat([](double u, double v) { return CICXyz{u, v, 0}; }, 0, 40, 0, 30, 4, 3);
    CICGeomPoint nearest;
    const CICGeomPoint nearLine(13, 12);   // 3 from u = 10, 2 from the missed v = 10
    EXPECT_NEAR(flat.ScreenDistance(&nearLine, &nearest, &half), 3, 1e-9);
    EXPECT_NEAR(nearest.x, 10, 1e-9);
    const CICGeomPoint farSide(38, 12);   // u = 30 and 40 are out of view
    EXPECT_NEAR(flat.ScreenDistance(&farSide, &nearest, &half), 18, 1e-9);
}
