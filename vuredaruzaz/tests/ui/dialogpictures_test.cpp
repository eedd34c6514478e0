#include "vuredaruzaz/pictures/dialogpictures.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Pixels of the thick allowance outline (the piece border's red).
int AllowancePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 200 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    return n;
}

int WhitePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    return n;
}

// What the build wrote: a picture for every button, at the size the
// dialogs show, with an allowance drawn on a white ground.
TEST(DialogPicturesTest, TheBuildWritesEveryPicture)
{
    const QDir folder(QStringLiteral(KV_DIALOG_PICTURES_DIR));
    for (int k = 0; k < kv::kSeamCornerPictureCount; ++k) {
        const QImage image(folder.filePath(kv::SeamCornerPictureName(k)));
        ASSERT_FALSE(image.isNull()) << k;
        EXPECT_EQ(image.size(), QSize(kv::kSeamCornerPictureSize, kv::kSeamCornerPictureSize)) << k;
        EXPECT_GT(WhitePixels(image), image.width() * image.height() / 5) << k;
        EXPECT_GT(AllowancePixels(image), 100) << k;
    }
    for (int i = 0; i < kv::kMacroPictureCount; ++i) {
        const QImage image(folder.filePath(kv::MacroPictureName(i)));
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.size(), QSize(kv::kMacroPictureSize, kv::kMacroPictureSize)) << i;
        EXPECT_GT(WhitePixels(image), image.width() * image.height() / 5) << i;
        // Each pictogram is its own.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(image, QImage(folder.filePath(kv::MacroPictureName(j)))) << i << " " << j;
    }
}

// Corner types that the seam builder forms differently give different
// pictures (the net outline is the same, so the allowance differs); the
// types copied from the piece sewn on are drawn as schemes, the rest by
// the builder.
TEST(DialogPicturesTest, CornerPicturesFollowTheBuilder)
{
    // 25 the default intersection, 3 square to P, 0 cut by the other
    // outline's extension, 7 across the bisector, 6 stepped, 20 folded
    // under, 21 at given offsets, 23 along a direction.
    const int types[] = {25, 3, 0, 7, 6, 20, 21, 23};
    std::vector<QImage> images;
    for (int k : types) {
        kv::CornerPictureSource source = kv::CornerPictureSource::Schematic;
        images.push_back(kv::SeamCornerPicture(k, &source));
        EXPECT_EQ(source, kv::CornerPictureSource::Builder) << k;
    }
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(images[i], images[j]) << types[i] << " " << types[j];
    kv::CornerPictureSource source = kv::CornerPictureSource::Builder;
    kv::SeamCornerPicture(16, &source);
    EXPECT_EQ(source, kv::CornerPictureSource::Schematic);
}

} // namespace
