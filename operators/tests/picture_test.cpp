// A picture of the draft fitted onto two draft points; the strip imported
// pieces are laid out in.

#include "operators/oppacking.h"
#include "operators/tests/rowtestkit.h"

#include "draft/draftobject.h"
#include "views/dib.h"

#include <QImage>

#include <memory>

namespace {

using namespace kv::test::opid;

enum : int { FIT_PICTURE = 1145 };

class PictureTest : public kv::test::RowTest
{
protected:
    // Points P (10,10) and Q (10,110), a picture "рис" of 200 x 100 pixels
    // at the origin with scale 1, then these rows.
    QString Run(const kv::test::Rows& extra)
    {
        kv::test::Rows rows = {{SHEET, "Л 2000 2000"}, {POINT, "P - 10 10"}, {POINT, "Q - 10 110"},
                               {POINT, "R - 0 0"}, {POINT, "S - 200 0"}};
        const int base = int(rows.size());
        rows.insert(rows.end(), extra.begin(), extra.end());
        LoadRows(rows);
        try {
            m_run.RunToLine(base);
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(Qt::red);
            auto picture = std::make_unique<CICDraftObjectBMP>();
            picture->GetDib().CreateFromBitmap(image);
            picture->UpdateFrame();
            // The draft owns the object it is given.
            m_draft.AddDraftObject(picture.release(), QStringLiteral("рис"), 0);
            m_run.GoToLine(int(rows.size()), 0, 0);
        } catch (const CICException& e) {
            return e.GetErrorMessage();
        }
        return QString();
    }
    CICDraftObjectBMP* Picture() { return dynamic_cast<CICDraftObjectBMP*>(Find("рис")); }
};

TEST_F(PictureTest, TwoPlacesLandOnTwoPoints)
{
    ASSERT_EQ(Run({{FIT_PICTURE, "рис P Q 0:0 1:0 255:255:255"}}), QString());
    CICDraftObjectBMP* picture = Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->GetScale(), 0.5, 1e-9);
    EXPECT_NEAR(picture->GetOrigin().x, -40.0, 1e-6);
    EXPECT_NEAR(picture->GetOrigin().y, 10.0, 1e-6);
    // Turned a quarter: the bitmap is now 100 wide and 200 high.
    EXPECT_EQ(picture->GetDib().GetWidth(), 100);
    EXPECT_EQ(std::abs(picture->GetDib().GetHeight()), 200);
}

TEST_F(PictureTest, CoincidingPlacesLeaveThePictureAlone)
{
    ASSERT_EQ(Run({{FIT_PICTURE, "рис R S 0:0 1:0 255:255:255"}}), QString());
    CICDraftObjectBMP* picture = Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->GetScale(), 1.0, 1e-9);
    EXPECT_NEAR(picture->GetOrigin().x, 0.0, 1e-6);
    EXPECT_NEAR(picture->GetOrigin().y, 0.0, 1e-6);
    EXPECT_EQ(picture->GetDib().GetWidth(), 200);
}

TEST_F(PictureTest, TurnedCornersTakeTheGivenColour)
{
    // Turned by 45 degrees: the corners of the bounding box are blue.
    ASSERT_EQ(Run({{POINT, "T - 100 100"}, {FIT_PICTURE, "рис R T 0:0 1:0 0:0:255"}}), QString());
    CICDraftObjectBMP* picture = Picture();
    ASSERT_NE(picture, nullptr);
    const QImage turned = picture->GetDib().CreateBitmap();
    ASSERT_GT(turned.width(), 200);
    EXPECT_EQ(turned.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(turned.pixelColor(turned.width() - 2, turned.height() - 2), QColor(Qt::blue));
    EXPECT_EQ(turned.pixelColor(turned.width() / 2, turned.height() / 2), QColor(Qt::red));
}

TEST(ImportPacking, StripWidthAndGap)
{
    // 50 × 100 and 30 × 30 at distance 10: the area gives only √11800, the
    // tallest piece plus 100 gives 200 (the strip's width runs along y).
    const kv::ops::PackingStrip model = kv::ops::ImportPackingStrip({{50, 100}, {30, 30}}, 10, false);
    EXPECT_DOUBLE_EQ(model.width, 200.0);
    EXPECT_DOUBLE_EQ(model.gap, 5.0);
    // A wide low piece does not widen the strip; large pieces: the area
    // decides; DXF pieces add twice the distance to their longer side, and
    // at a distance below 1 still take their box (the piece and 1 around).
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({{5000, 100}}, 10, false).width, 1000.0);
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({{500, 1000}}, 10, false).width, 1100.0);
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({{50, 100}, {30, 30}}, 10, true).width, 120.0);
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({{10, 100}, {10, 100}}, 0, true).width, 102.0);
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({}, 10, false).width, 0.0);
}

} // namespace
