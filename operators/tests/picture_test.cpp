// A picture of the draft fitted onto two draft points.

#include "operators/oppacking.h"
#include "operators/tests/rowtestkit.h"

#include "draft/draftobject.h"
#include "settings/paramscommon.h"
#include "views/dib.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace {

enum : int { SHEET = 1000, POINT = 1111, PICTURE_IMPORT = 1105, FIT_PICTURE = 1145 };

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

// The pictures folder holds p.png (500 × 20 pixels), sub/p.png, and a
// copy of the damaged fixture; beside it lies secret.png.
class PictureImportTest : public kv::test::RowTest
{
protected:
    void SetUp() override
    {
        RowTest::SetUp();
        m_folder = m_root.filePath(QStringLiteral("pictures"));
        QDir().mkpath(m_folder + QStringLiteral("/sub"));
        QImage image(500, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(m_folder + QStringLiteral("/p.png")));
        ASSERT_TRUE(image.save(m_folder + QStringLiteral("/sub/p.png")));
        ASSERT_TRUE(image.save(m_root.filePath(QStringLiteral("secret.png"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KV_TEST_DATA_DIR "/damaged.bmp"), m_folder + QStringLiteral("/damaged.bmp")));
        m_params.m_strPicturePath = m_folder;
        m_previous = SetAppParams(&m_params);
    }
    void TearDown() override { SetAppParams(m_previous); }

    QString Import(const QString& row)
    {
        return RunRows({{SHEET, "Л 2000 2000"}, {POINT, "B - 100 200"}, {PICTURE_IMPORT, row}});
    }
    CICDraftObjectBMP* Picture() { return dynamic_cast<CICDraftObjectBMP*>(Find("рис")); }

    QTemporaryDir m_root;
    QString m_folder;
    CICParamsCommon m_params;
    CICParamsCommon* m_previous = nullptr;
};

TEST_F(PictureImportTest, ScaleAndOrigin)
{
    // A real width of 1000 on 500 pixels at k = 1: 2 units a pixel, placed
    // at the base point shifted by dx and dy.
    ASSERT_EQ(Import(QStringLiteral("p.png рис 1 10 20 B 1000")), QString());
    ASSERT_NE(Picture(), nullptr);
    EXPECT_NEAR(Picture()->GetScale(), 2.0, 1e-9);
    EXPECT_NEAR(Picture()->GetOrigin().x, 110.0, 1e-9);
    EXPECT_NEAR(Picture()->GetOrigin().y, 220.0, 1e-9);
    CICGeomPoint corner;
    Picture()->GetFrameSegment(0).GetEndPoint(&corner);
    EXPECT_NEAR(corner.x, 1110.0, 1e-9) << "the frame is 1000 wide";

    // Without the width the scale comes from the units: k / 0.379 here.
    ASSERT_EQ(Import(QStringLiteral("p.png рис 1 10 20")), QString());
    ASSERT_NE(Picture(), nullptr);
    EXPECT_NEAR(Picture()->GetScale(), 1.0 / 0.379, 1e-9);
    EXPECT_NEAR(Picture()->GetOrigin().x, 10.0, 1e-9);
}

TEST_F(PictureImportTest, OnlyFilesInsideThePicturesFolderAreRead)
{
    for (const char* name : {"p.png", "sub/p.png", "\\sub\\p.png", "P.PNG"}) {
        EXPECT_EQ(Import(QStringLiteral("%1 рис 1 0 0").arg(QString::fromUtf8(name))), QString()) << name;
        EXPECT_NE(Picture(), nullptr) << name;
    }
    const QString outside[] = {QStringLiteral("../secret.png"), QStringLiteral("sub/../../secret.png"),
                               m_root.filePath(QStringLiteral("secret.png")), QStringLiteral("C:\\secret.png"),
                               QStringLiteral("\\\\server\\secret.png"), QStringLiteral("missing.png")};
    for (const QString& name : outside) {
        const QString error = Import(name + QStringLiteral(" рис 1 0 0"));
        EXPECT_TRUE(Starts(error, 5064)) << name.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(Picture(), nullptr) << name.toStdString();
    }
}

TEST_F(PictureImportTest, DamagedPictureIsRefusedAndAddsNothing)
{
    ASSERT_EQ(RunRows({{SHEET, "Л 2000 2000"}, {POINT, "B - 100 200"}}), QString());
    const int records = m_draft.GetNumRecords();
    const QString error = Import(QStringLiteral("damaged.bmp рис 1 0 0"));
    EXPECT_TRUE(Starts(error, 5064)) << error.toStdString();
    EXPECT_EQ(Picture(), nullptr);
    EXPECT_EQ(m_draft.GetNumRecords(), records);
}

TEST(ImportPacking, StripWidthAndGap)
{
    // 50 × 100 and 30 × 30 at distance 10: the area gives only √11800, the
    // widest piece plus 100 gives 150.
    const kv::ops::PackingStrip model = kv::ops::ImportPackingStrip({{50, 100}, {30, 30}}, 10, false);
    EXPECT_DOUBLE_EQ(model.width, 150.0);
    EXPECT_DOUBLE_EQ(model.gap, 5.0);
    // Large pieces: the area decides; DXF pieces add twice the distance to
    // their longer side.
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({{500, 1000}}, 10, false).width, 1000.0);
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({{50, 100}, {30, 30}}, 10, true).width, 120.0);
    EXPECT_DOUBLE_EQ(kv::ops::ImportPackingStrip({}, 10, false).width, 0.0);
}

} // namespace
