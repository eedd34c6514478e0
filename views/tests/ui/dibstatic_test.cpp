#include "views/ui/dibstatic.h"

#include "views/tests/viewstestutil.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(DibStatic, PreviewRectangle)
{
    const QRect inner(1, 1, 298, 298);   // a 300 x 300 control
    // Smaller both ways: 1:1 in the middle.
    EXPECT_EQ(CDIBStatic::PreviewRect(QSize(100, 50), inner), QRect(100, 125, 100, 50));
    // Too wide: the width decides, centred vertically.
    EXPECT_EQ(CDIBStatic::PreviewRect(QSize(600, 300), inner), QRect(1, 75, 298, 149));
    // Too tall: the height decides, centred horizontally.
    EXPECT_EQ(CDIBStatic::PreviewRect(QSize(100, 596), inner), QRect(125, 1, 50, 298));
    EXPECT_TRUE(CDIBStatic::PreviewRect(QSize(0, 10), inner).isNull());
}

TEST(DibStatic, PaintsThePictureOrACross)
{
    CDIBStatic control;
    control.resize(40, 40);
    EXPECT_EQ(control.LoadDib(kvtest::DataPath("missing.bmp")), 0);
    QImage empty(40, 40, QImage::Format_RGB32);
    control.render(&empty);
    EXPECT_EQ(empty.pixel(20, 20), qRgb(0, 0, 0));       // on a diagonal
    EXPECT_EQ(empty.pixel(20, 10), qRgb(255, 255, 255));

    EXPECT_EQ(control.LoadDib(kvtest::DataPath("rgb24.bmp")), 1);
    QImage shown(40, 40, QImage::Format_RGB32);
    control.render(&shown);
    // A 2 x 2 picture, smaller than the control: 1:1 at its centre.
    EXPECT_EQ(shown.pixel(19, 19), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(20, 20), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 255, 255));

    QFile damaged(kvtest::DataPath("font_v2.kvfont"));
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(control.LoadDibFile(damaged), 0);
    EXPECT_FALSE(control.IsValidDib());
}

} // namespace
