// The draft view on a three-dimensional sheet: the scene painted through an
// offscreen OpenGL context and picked with the projection of that frame.
// Skipped where no OpenGL context can be made.

#include "../ui/viewstestdoc.h"

#include "geometry/geomplane.h"
#include "geometry/geompoint3d.h"
#include "tabulon/fieldrecordref.h"
#include "tabulon/variant.h"
#include "geometry/geomsegment3d.h"
#include "views/ui/viewsettings.h"

#include <gtest/gtest.h>

namespace {

class DraftViewGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = CICViewSettings::Current();
        CICViewSettings::Current().openGl = 1;
        doc.AddSheet(QStringLiteral("Объем"), 1);
        CICGeomPoint3d point(100, 50, 0);
        doc.draft.AddGeomObject(&point, QStringLiteral("T3"));
        CICGeomSegment3d segment(CICGeomPoint3d(-200, -200, 0), CICGeomPoint3d(200, -200, 0));
        doc.draft.AddGeomObject(&segment, QStringLiteral("S3"));
        view = std::make_unique<CICDraftView>(&doc);
        view->resize(300, 200);
        view->SelectSheet(0);
    }
    void TearDown() override
    {
        view.reset();
        CICViewSettings::Current() = saved;
    }

    CICViewSettings saved;
    kvtest::TestDocument doc;
    std::unique_ptr<CICDraftView> view;
};

TEST_F(DraftViewGl, PaintsTheSceneAndPicksWithItsProjection)
{
    ASSERT_TRUE(view->IsOpenGlMode());
    QImage scene;
    if (!view->RenderGlScene(scene))
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_EQ(scene.size(), QSize(300, 200));
    EXPECT_EQ(view->GetDrawnCount(), 2);
    EXPECT_FALSE(kvtest::DrawnExtent(scene, scene.pixel(0, 0)).isNull());
    EXPECT_GT(view->GetGlTarget()->m_dScale, 0.0);

    // The point projected with the frame's state is picked there.
    double wx = 0, wy = 0, wz = 0;
    ASSERT_TRUE(view->GetGlTarget()->GlProject(100, 50, 0, &wx, &wy, &wz));
    const CICDraftView::Hit hit = view->HitTest3d(wx + 2, wy, 0x40);
    ASSERT_NE(hit.object, nullptr);
    EXPECT_EQ(hit.object->GetName(), QStringLiteral("T3"));
    EXPECT_NEAR(hit.distance, 2.0, 0.5);
    // Lines answer to the line bit only.
    double lx = 0, ly = 0, lz = 0;
    ASSERT_TRUE(view->GetGlTarget()->GlProject(0, -200, 0, &lx, &ly, &lz));
    EXPECT_EQ(view->HitTest3d(lx, ly, 0x80).object->GetName(), QStringLiteral("S3"));
    EXPECT_EQ(view->HitTest3d(lx, ly, 0x40).object->GetName(), QStringLiteral("T3"));
    // A click there reaches the master with the point's name (window y down).
    doc.master = 1;
    EXPECT_EQ(view->OnPick(QPoint(qRound(wx), view->height() - qRound(wy)), 0x41, QStringLiteral("L"), 1),
              QStringLiteral("T3"));
    EXPECT_EQ(doc.picks, QStringList{QStringLiteral("T3")});
    // Far away nothing is picked.
    EXPECT_TRUE(view->OnPick(QPoint(2, 2), 0x40, QStringLiteral("L"), 1).isEmpty());
}

// A plane point that lies on a surface is drawn on that surface and picked
// in the scene there, and a plane line on it likewise.
TEST_F(DraftViewGl, PicksPlaneObjectsOnASurface)
{
    CICGeomSurfacePlane plane;
    const CICGeomPoint3d o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    plane.SetByPoints(&o, &x, &y);
    plane.m_dSize = 400;
    doc.draft.AddGeomObject(&plane, QStringLiteral("П"));
    BYTE* surface = doc.draft.GetCurRecordPtr();
    doc.AddPoint(QStringLiteral("Т"), -100, 80);
    doc.AddSegment(QStringLiteral("л"), -150, -100, -50, -100);
    // On the plane, as "Активизировать П" puts what follows.
    auto* field = dynamic_cast<CICFieldRecordRef*>(doc.draft.GetField(CICDraft::COL_SURFACE));
    ASSERT_NE(field, nullptr);
    for (const QString& name : {QStringLiteral("Т"), QStringLiteral("л")}) {
        doc.draft.GotoRecord(doc.RowOf(name));
        doc.draft.Edit();
        CICVariant value;
        value.SetPointer(ftRecordRef, surface);
        field->SetAsVariant(&value);
        doc.draft.Post();
        ASSERT_NE(doc.draft.GetObjectAt(doc.RowOf(name))->GetSurfaceGeom(), nullptr);
    }
    QImage scene;
    if (!view->RenderGlScene(scene))
        GTEST_SKIP() << "no OpenGL context";
    // Both are drawn there: pixels of another colour than the background
    // around the point and on the line's middle (window y up, image y down).
    const auto drawnNear = [&](double x, double y) {
        double px = 0, py = 0, pz = 0;
        if (!view->GetGlTarget()->GlProject(x, y, 0, &px, &py, &pz))
            return false;
        const QPoint c(qRound(px), scene.height() - 1 - qRound(py));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (scene.rect().contains(c + QPoint(dx, dy)) && scene.pixel(c + QPoint(dx, dy)) != scene.pixel(0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(drawnNear(-100, 80));
    EXPECT_TRUE(drawnNear(-100, -100));
    EXPECT_FALSE(drawnNear(100, -100));
    EXPECT_FALSE(drawnNear(-100, 0));
    double wx = 0, wy = 0, wz = 0;
    ASSERT_TRUE(view->GetGlTarget()->GlProject(-100, 80, 0, &wx, &wy, &wz));
    const CICDraftView::Hit point = view->HitTest3d(wx + 1, wy, 0x40);
    ASSERT_NE(point.object, nullptr);
    EXPECT_EQ(point.object->GetName(), QStringLiteral("Т"));
    EXPECT_NEAR(point.distance, 1.0, 0.5);
    ASSERT_TRUE(view->GetGlTarget()->GlProject(-100, -100, 0, &wx, &wy, &wz));
    const CICDraftView::Hit line = view->HitTest3d(wx, wy + 1, 0x80);
    ASSERT_NE(line.object, nullptr);
    EXPECT_EQ(line.object->GetName(), QStringLiteral("л"));
    doc.master = 1;
    ASSERT_TRUE(view->GetGlTarget()->GlProject(-100, 80, 0, &wx, &wy, &wz));
    EXPECT_EQ(view->OnPick(QPoint(qRound(wx), view->height() - qRound(wy)), 0x41, QStringLiteral("L"), 1),
              QStringLiteral("Т"));
}

TEST_F(DraftViewGl, WithoutOpenGlTheViewShowsNoScene)
{
    CICViewSettings::Current().openGl = 0;
    CICDraftView plain(&doc);
    plain.resize(100, 100);
    plain.SelectSheet(0);
    QImage scene;
    EXPECT_FALSE(plain.RenderGlScene(scene));
    // Painting falls back to the background.
    const QImage shown = plain.grab().toImage();
    EXPECT_TRUE(kvtest::DrawnExtent(shown, shown.pixel(0, 0)).isNull());
}

} // namespace
