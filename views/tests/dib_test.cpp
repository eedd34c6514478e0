/*
 * Tests the bitmap class and the picture loader against small sample files and images built in
 * memory. The bitmap tests load bytes, compare header values and raw pixels, write the image back,
 * rotate it and draw it. Damaged input has to be refused with the previous image kept. Raw pixel
 * rows count from the bottom while QImage rows count from the top, so the same pixel appears with
 * two different y values. The picture tests also look at a shared list of shown messages, which
 * their fixture clears before each test.
 */
#include "views/bitmappicture.h"
#include "views/dib.h"

#include "views/tests/viewstestutil.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace {

// Uncompressed samples of several depths, one with bit fields and one stored top row first; the
// round trip, rotation and mutation tests run through them all.
const char* const kGoldenBmps[] = {"pal8.bmp", "rgb24.bmp", "mono1.bmp", "pal4.bmp", "bf16.bmp", "topdown24.bmp"};

// A failed load is recorded but does not stop the test, because the fatal assertions of the test
// library cannot be used in a function that returns a value.
CDib LoadDib(const char* name)
{
    CDib dib;
    EXPECT_GT(dib.LoadFromBytes(kvtest::ReadData(name)), 0) << name;
    return dib;
}

// Writes the value lowest byte first, as BMP headers store it: 0x7FFFFFFF becomes FF FF FF 7F. The
// four bytes must already exist in the array.
void Patch32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

TEST(Dib, ReadsTheHeaderTableAndPixels)
{
    const CDib dib = LoadDib("pal8.bmp");
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetBitCount(), 8);
    EXPECT_EQ(dib.GetColourCount(), 4);
    // Four colours of four bytes each.
    EXPECT_EQ(dib.GetPaletteSize(), 16);
    EXPECT_EQ(dib.GetPalette(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}));
    EXPECT_EQ(dib.GetPixelValue(1, 0), 1u);   // bottom row 0 1 2
    EXPECT_EQ(dib.GetPixelValue(0, 1), 3u);   // top row 3 2 1
    const QImage image = dib.CreateBitmap();
    ASSERT_FALSE(image.isNull());
    // Row 0 of the QImage is row 1 of the raw pixels: value 3 there is the table's blue. Likewise
    // (2, 1) is the raw pixel (2, 0) with value 2, green.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 1), qRgb(0, 255, 0));

    EXPECT_EQ(LoadDib("mono1.bmp").GetColourCount(), 2);
    EXPECT_EQ(LoadDib("rgb24.bmp").GetColourCount(), 0);
    EXPECT_EQ(LoadDib("pal4.bmp").GetPixelValue(2, 0), 3u);
    const CDib topDown = LoadDib("topdown24.bmp");
    // A top-down file stores its height as a negative number; the class reports it as positive and
    // still counts raw rows from the bottom.
    EXPECT_EQ(topDown.GetHeight(), 2);
    EXPECT_EQ(topDown.GetPixelValue(0, 1), 0xFF0000u);   // the top row, red
    EXPECT_EQ(topDown.CreateBitmap().pixel(0, 0), qRgb(255, 0, 0));
    // 5-bit components come out as their top bits.
    const QImage bitFields = LoadDib("bf16.bmp").CreateBitmap();
    // A full 5-bit red is 31, and 31 * 8 = 248 = 0xF8; the low three bits stay zero.
    EXPECT_EQ(bitFields.pixel(0, 0), qRgb(0xF8, 0, 0));
    EXPECT_EQ(bitFields.pixel(1, 0), qRgb(0, 0, 0xF8));

    // An image that was never loaded answers with zeros and a null bitmap.
    CDib none;
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_EQ(none.GetColourCount(), 0);
    EXPECT_TRUE(none.CreateBitmap().isNull());
}

TEST(Dib, WrittenAndReadBackIsIdentical)
{
    QTemporaryDir dir;
    for (const char* name : kGoldenBmps) {
        const QByteArray golden = kvtest::ReadData(name);
        const CDib dib = LoadDib(name);
        EXPECT_EQ(dib.SaveToBytes(), golden) << name;
        const QString path = dir.filePath(QString::fromUtf8(name));
        {
            // The inner block closes the file, so that all bytes are on disk before it is opened
            // again for reading.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(dib.Save(out), golden.size()) << name;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        CDib back;
        EXPECT_EQ(back.Load(file), golden.size()) << name;
        EXPECT_EQ(back.SaveToBytes(), golden) << name;

        // Through an archive as well.
        CDib viaArchive;
        // Stores the copy read from the file, so a loss in either form of storage would show in
        // the bytes.
        kvtest::Load(viaArchive, kvtest::Store(back));
        EXPECT_EQ(viaArchive.SaveToBytes(), golden) << name;
    }
}

TEST(Dib, DamagedFilesLoadNothingAndKeepTheImage)
{
    const QByteArray good = kvtest::ReadData("pal8.bmp");
    struct Case { const char* what; QByteArray bytes; };
    std::vector<Case> cases;
    // Each case changes one 32-bit place of a fresh copy. By the BMP layout, 10 holds the pixel
    // offset, 14 the header size, 18 the width, 22 the height, 28 the bit count, 30 the
    // compression and 46 the number of colours.
    auto patched = [&](const char* what, int at, uint32_t v) {
        QByteArray b = good;
        Patch32(b, at, v);
        cases.push_back({what, b});
    };
    cases.push_back({"empty", QByteArray()});
    cases.push_back({"not BM", QByteArray("XM") + good.mid(2)});
    cases.push_back({"pixels cut", good.left(good.size() - 1)});
    cases.push_back({"header cut", good.left(30)});
    patched("offset past the end", 10, 100000);
    // The two headers take 14 + 40 = 54 bytes, so pixels cannot begin at 20.
    patched("offset inside the header", 10, 20);
    patched("core header", 14, 12);
    patched("header larger than the table room", 14, 4000);
    patched("zero width", 18, 0);
    patched("negative width", 18, 0xFFFFFFFF);
    patched("huge width", 18, 0x7FFFFFFF);
    patched("huge height", 22, 0x7FFFFFFF);
    {
        // Rows that no 64-bit size can hold.
        QByteArray b = good;
        Patch32(b, 18, 0x7FFFFFFF);
        Patch32(b, 22, 0x7FFFFFFF);
        // The bit count is 32 now, so a row takes about 2^33 bytes and all the rows about 2^64,
        // more than a signed 64-bit size holds.
        b[28] = 32;
        cases.push_back({"huge width and height at 32 bits", b});
    }
    patched("zero height", 22, 0);
    // This is -2^31, whose positive counterpart does not fit a 32-bit int.
    patched("most negative height", 22, 0x80000000);
    patched("seven bits", 28, 0x00010007);
    patched("compression unknown", 30, 4);
    // Compression 2 is the 4-bit run-length form, while this file has 8 bits per pixel.
    patched("run-length with the wrong depth", 30, 2);
    patched("bit fields with 8 bits", 30, 3);
    // 8 bits can address 256 colours, so 300 is too many at this depth; the next case, 200, suits
    // the depth but needs 800 bytes of table where the file has 16.
    patched("too many colours", 46, 300);
    patched("colours beyond the table", 46, 200);
    for (const Case& c : cases) {
        // The target starts with a picture of another width and depth than the damaged one, so a
        // refused load that changed it would be noticed.
        CDib dib = LoadDib("rgb24.bmp");
        EXPECT_EQ(dib.LoadFromBytes(c.bytes), 0) << c.what;
        EXPECT_EQ(dib.GetWidth(), 2) << c.what;
        EXPECT_EQ(dib.GetBitCount(), 24) << c.what;
    }
    CDib dib;
    // Reading from an archive reports damage by an exception, where LoadFromBytes returns 0.
    EXPECT_THROW(kvtest::Load(dib, QByteArray("BM")), CArchiveException);
    EXPECT_TRUE(dib.IsEmpty());
}

// A renderer looks pixel indexes up in the colour table unchecked: an index
// past the table refuses the file, in every palette form.
TEST(Dib, PixelIndexesPastTheColourTableAreRefused)
{
    for (const char* name : {"bad_index_pal8.bmp", "bad_index_pal4.bmp", "bad_index_mono1.bmp",
                             "bad_index_rle8_run.bmp", "bad_index_rle8_absolute.bmp", "bad_index_rle4_run.bmp",
                             "bad_index_rle4_absolute.bmp"}) {
        CDib dib = LoadDib("pal4.bmp");
        EXPECT_EQ(dib.LoadFromBytes(kvtest::ReadData(name)), 0) << name;
        EXPECT_EQ(dib.GetBitCount(), 4) << name;   // the picture as it was
    }
    // Padding bits and nibbles are no pixels; sound run-length images load
    // and draw with their table's colours.
    const CDib padded = LoadDib("padding_index_mono1.bmp");
    EXPECT_EQ(padded.GetColourCount(), 1);
    // A turned copy fills its corners with indexes of the table only.
    CDib turned;
    // The fill is white but the table has a single colour, so the corners too must get index 0,
    // the only valid one.
    ASSERT_EQ(turned.CreateRotated(padded, std::numbers::pi / 4, 0xFFFFFF), 1);
    for (int y = 0; y < turned.GetHeight(); ++y)
        for (int x = 0; x < turned.GetWidth(); ++x)
            ASSERT_LT(turned.GetPixelValue(x, y), 1u) << x << ' ' << y;
    const CDib rle8 = LoadDib("rle8.bmp");
    const QImage image8 = rle8.CreateBitmap();
    ASSERT_FALSE(image8.isNull());
    // The picture has two rows here, so QImage row 1 is the bottom row, which the file stores
    // first.
    EXPECT_EQ(image8.pixel(0, 1), qRgb(255, 0, 0));   // bottom row: index 1
    EXPECT_EQ(image8.pixel(4, 1), qRgb(0, 0, 255));   // index 3
    EXPECT_EQ(image8.pixel(0, 0), qRgb(0, 0, 255));
    const CDib rle4 = LoadDib("rle4.bmp");
    const QImage image4 = rle4.CreateBitmap();
    ASSERT_FALSE(image4.isNull());
    EXPECT_EQ(image4.pixel(1, 1), qRgb(0, 255, 0));   // the run 1 2 1: index 2
    EXPECT_EQ(image4.pixel(3, 1), qRgb(0, 0, 255));   // absolute 3 0 2: index 3
}

// Pixels that a run-length stream never writes show the table's first
// colour, not whatever the memory held.
TEST(Dib, RunLengthPixelsNeverWrittenAreIndexZero)
{
    for (const char* name : {"rle8_unwritten.bmp", "rle4_unwritten.bmp"}) {
        const CDib dib = LoadDib(name);
        const QImage image = dib.CreateBitmap();
        ASSERT_EQ(image.size(), QSize(64, 64)) << name;
        int written = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb pixel = image.pixel(x, y);
                ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << name << ' ' << x << ' ' << y;
                written += pixel == qRgb(255, 255, 255) ? 1 : 0;
                // Palette indexes can be read only from an indexed image; for other formats the
                // colour check above has to do.
                if (image.format() == QImage::Format_Indexed8) {
                    ASSERT_LT(image.pixelIndex(x, y), 2) << name << ' ' << x << ' ' << y;
                }
            }
        // Bottom row first: three (four) pixels, then two more after the move.
        EXPECT_EQ(image.pixel(0, 63), qRgb(255, 255, 255)) << name;
        // Three written pixels and two after the move make 5 in the 8-bit file, four and two make
        // 6 in the 4-bit file. A larger count would mean that unwritten pixels were not index 0.
        EXPECT_EQ(written, std::string(name).starts_with("rle8") ? 5 : 6) << name;
    }
    const QImage moved = LoadDib("rle8_unwritten.bmp").CreateBitmap();
    // After three pixels the position is column 3 of the bottom row, 63. The move goes five
    // columns right and three rows up, to column 8 of row 60.
    EXPECT_EQ(moved.pixel(8, 60), qRgb(255, 255, 255));
    EXPECT_EQ(moved.pixel(9, 60), qRgb(255, 255, 255));
    EXPECT_EQ(moved.pixel(3, 63), qRgb(0, 0, 0));
}

TEST(Dib, CreateFromBitmap)
{
    QImage colour(3, 2, QImage::Format_ARGB32);
    colour.fill(qRgba(10, 20, 30, 255));
    colour.setPixel(2, 0, qRgba(0, 0, 0, 0));        // transparent: white
    colour.setPixel(1, 1, qRgba(255, 0, 0, 255));
    CDib dib;
    ASSERT_EQ(dib.CreateFromBitmap(colour), 1);
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(dib.GetCompression(), 0u);
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.GetHeight(), 2);
    // Raw 24-bit values hold blue in the lowest byte: 30, 20 and 10 give 0x0A141E. QImage row 0 is
    // raw row 1 here.
    EXPECT_EQ(dib.GetPixelValue(0, 1), uint32_t(30 | 20 << 8 | 10 << 16));   // top-left
    EXPECT_EQ(dib.GetPixelValue(2, 1), 0xFFFFFFu);
    EXPECT_EQ(dib.GetPixelValue(1, 0), 0xFF0000u);
    EXPECT_EQ(dib.CreateBitmap().pixel(1, 1), qRgb(255, 0, 0));

    // Ten pixels need a second byte in the row, and pixel 9 lies in it, so the test covers more
    // than the first byte.
    QImage mono(10, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(9, 0, 1);
    ASSERT_EQ(dib.CreateFromBitmap(mono), 1);
    EXPECT_EQ(dib.GetBitCount(), 1);
    EXPECT_EQ(dib.GetColourCount(), 2);
    EXPECT_EQ(dib.GetPixelValue(9, 0), 1u);
    EXPECT_EQ(dib.GetPixelValue(8, 0), 0u);
    EXPECT_EQ(dib.GetPalette()[1], qRgb(255, 255, 255));

    // A null image is refused and the 1-bit picture from above remains.
    EXPECT_EQ(dib.CreateFromBitmap(QImage()), 0);
    EXPECT_EQ(dib.GetBitCount(), 1);
}

TEST(Dib, RotationByZeroCopiesAndAQuarterTurnSwapsSides)
{
    for (const char* name : kGoldenBmps) {
        const CDib source = LoadDib(name);
        CDib same;
        ASSERT_EQ(same.CreateRotated(source, 0.0, 0), 1) << name;
        EXPECT_EQ(same.GetWidth(), source.GetWidth());
        EXPECT_EQ(same.GetHeight(), source.GetHeight());
        for (int y = 0; y < source.GetHeight(); ++y) {
            for (int x = 0; x < source.GetWidth(); ++x)
                EXPECT_EQ(same.GetPixelValue(x, y), source.GetPixelValue(x, y)) << name;
        }
        CDib turned;
        // The sides must swap exactly, 3 x 2 to 2 x 3, although the cosine of a quarter turn is
        // not quite zero in floating point.
        ASSERT_EQ(turned.CreateRotated(source, std::numbers::pi / 2, 0), 1) << name;
        EXPECT_EQ(turned.GetWidth(), source.GetHeight()) << name;
        EXPECT_EQ(turned.GetHeight(), source.GetWidth()) << name;
    }
    // Counterclockwise with y up: the right column becomes the top row.
    // rgb24: top row red, green; bottom row blue, white.
    const CDib source = LoadDib("rgb24.bmp");
    CDib turned;
    ASSERT_EQ(turned.CreateRotated(source, std::numbers::pi / 2, 0), 1);
    const QImage image = turned.CreateBitmap();
    // The right column, green above white, becomes the top row from left to right; the left
    // column, red above blue, becomes the bottom row.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    // A half turn of the 3 x 2 palette image keeps every pixel.
    const CDib pal = LoadDib("pal8.bmp");
    CDib half;
    // Pixel (x, y) goes to (2 - x, 1 - y), so the raw value at (0, 0) is expected at (2, 1).
    ASSERT_EQ(half.CreateRotated(pal, std::numbers::pi, 0), 1);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(half.GetPixelValue(2 - x, 1 - y), pal.GetPixelValue(x, y));
    }
}

TEST(Dib, RotationFillsTheCornersWithTheFillColour)
{
    // The fill is a colour with red in its lowest byte; the value is what the pixel must hold at
    // the file's own depth, a table index or packed components.
    struct Case { const char* name; uint32_t fill; uint32_t value; };
    const Case cases[] = {
        {"rgb24_16.bmp", 0x0000FF, 0xFF0000},   // red as blue, green, red bytes
        {"pal8_16.bmp", 0x00FF00, 2},           // the table's green
        {"pal4_16.bmp", 0xFF0000, 3},           // the table's blue
        {"mono1_16.bmp", 0xFFFFFF, 1},
        {"mono1_16.bmp", 0x000000, 0},
        {"bf16_16.bmp", 0x0000FF, 0xF800},      // 5-6-5 red
    };
    for (const Case& c : cases) {
        const CDib source = LoadDib(c.name);
        CDib turned;
        ASSERT_EQ(turned.CreateRotated(source, std::numbers::pi / 4, c.fill), 1) << c.name;
        // A square of side 16 turned by 45 degrees spans 16 * 1.414 = 22.6, of which 22 whole
        // pixels are kept.
        EXPECT_EQ(turned.GetWidth(), 22) << c.name;
        EXPECT_EQ(turned.GetHeight(), 22) << c.name;
        // Opposite corners lie outside the turned square and show the fill, while (11, 11) is next
        // to the centre and must come from the source.
        EXPECT_EQ(turned.GetPixelValue(0, 0), c.value) << c.name;
        EXPECT_EQ(turned.GetPixelValue(21, 21), c.value) << c.name;
        EXPECT_EQ(turned.GetPixelValue(11, 11), source.GetPixelValue(8, 7)) << c.name;
    }
    // 16 bits without bit fields are 5-5-5.
    QByteArray b = kvtest::ReadData("bf16_16.bmp");
    // Makes a plain 16-bit file: compression 0, the 12 mask bytes after the 54 header bytes
    // removed, and the pixel offset and file size adjusted to match.
    Patch32(b, 30, 0);
    b.remove(54, 12);
    Patch32(b, 10, 54);
    Patch32(b, 2, uint32_t(b.size()));
    CDib plain16;
    ASSERT_GT(plain16.LoadFromBytes(b), 0);
    CDib turned;
    ASSERT_EQ(turned.CreateRotated(plain16, std::numbers::pi / 4, 0x0000FF), 1);
    EXPECT_EQ(turned.GetCompression(), 0u);
    // Full red in 5-5-5 is 31 shifted left by 10, which is 0x7C00; with the 5-6-5 masks it was
    // 0xF800.
    EXPECT_EQ(turned.GetPixelValue(0, 0), 0x7C00u);

    // A 108-byte header holds the masks itself, right after its first 40
    // bytes, and no table follows.
    QByteArray v4 = kvtest::ReadData("bf16_16.bmp");
    // Header and masks already take 40 + 12 = 52 bytes and end at 14 + 52 = 66. Adding 56 zero
    // bytes there makes a header of 108, so the pixels move to 122.
    v4.insert(66, QByteArray(108 - 52, '\0'));
    Patch32(v4, 14, 108);
    Patch32(v4, 10, 14 + 108);
    Patch32(v4, 2, uint32_t(v4.size()));
    CDib largeHeader;
    ASSERT_GT(largeHeader.LoadFromBytes(v4), 0);
    ASSERT_EQ(turned.CreateRotated(largeHeader, std::numbers::pi / 4, 0x0000FF), 1);
    EXPECT_EQ(turned.GetPixelValue(0, 0), 0xF800u);
    EXPECT_EQ(turned.GetPixelValue(11, 11), 0x07E0u);
    // A header that ends inside the masks is refused.
    Patch32(v4, 14, 44);
    // A size of 44 leaves four bytes after the first 40, enough for one of the three masks.
    EXPECT_EQ(largeHeader.LoadFromBytes(v4), 0);
}

TEST(Dib, DrawsOneToOneOrStretched)
{
    const CDib dib = LoadDib("rgb24.bmp");
    QImage target(6, 6, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        // The painter has to be gone before the pixels are read and before another painter opens
        // on the same image.
        QPainter painter(&target);
        EXPECT_EQ(dib.Draw(&painter, QRect(0, 0, 2, 2), QRect(0, 0, 2, 2)), 1);
        EXPECT_EQ(dib.Draw(&painter, QRect(2, 2, 4, 4), QRect(0, 0, 2, 2)), 1);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 255, 255));
    // Column 2 of row 0 lies outside both target rectangles, so it keeps the black background.
    EXPECT_EQ(target.pixel(2, 0), qRgb(0, 0, 0));
    // Each source pixel covers 2 x 2 in the stretched copy.
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(3, 3), qRgb(255, 0, 0));
    // Column 4 maps to source column (4 - 2) / 2 = 1 and row 3 to source row 0, the green pixel.
    EXPECT_EQ(target.pixel(4, 3), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(5, 5), qRgb(255, 255, 255));
    CDib none;
    QPainter painter(&target);
    EXPECT_EQ(none.Draw(&painter, QRect(0, 0, 2, 2), QRect(0, 0, 2, 2)), 0);
}

class BitmapPictureTest : public ::testing::Test
{
protected:
    // The message list outlives a single test, so without this the counts would include messages
    // of earlier tests.
    void SetUp() override { kvtest::Messages().shown.clear(); }
};

TEST_F(BitmapPictureTest, LoadsJpegPngAndBmp)
{
    QTemporaryDir dir;
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    image.setPixel(7, 3, qRgb(0, 0, 250));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    const QString jpg = dir.filePath(QStringLiteral("p.jpg"));
    ASSERT_TRUE(image.save(png, "PNG"));
    ASSERT_TRUE(image.save(jpg, "JPEG", 100));

    CBitmapPicture picture;
    ASSERT_EQ(picture.Load(png), 1);
    EXPECT_EQ(picture.GetWidth(), 8);
    EXPECT_EQ(picture.GetHeight(), 4);
    EXPECT_EQ(picture.GetFileSize(), QFileInfo(png).size());
    CDib dib;
    ASSERT_EQ(dib.CreateFromBitmap(picture.GetBitmap()), 1);
    EXPECT_EQ(dib.GetBitCount(), 24);
    // PNG keeps colours exactly, so the marked corner must match to the bit. JPEG does not, even
    // at quality 100, which is why its colours are compared within 12.
    EXPECT_EQ(dib.CreateBitmap().pixel(7, 3), qRgb(0, 0, 250));

    ASSERT_EQ(picture.Load(jpg), 1);
    EXPECT_EQ(picture.GetWidth(), 8);
    ASSERT_EQ(dib.CreateFromBitmap(picture.GetBitmap()), 1);
    const QRgb c = dib.CreateBitmap().pixel(0, 0);
    EXPECT_NEAR(qRed(c), 200, 12);
    EXPECT_NEAR(qGreen(c), 40, 12);

    ASSERT_EQ(picture.Load(kvtest::DataPath("pal8.bmp")), 1);
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_TRUE(kvtest::Messages().shown.isEmpty());
}

TEST_F(BitmapPictureTest, UnreadableFilesAreReported)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes begin like a JPEG file but no image data follows, so the loader has to fail on the
    // content and not on a missing file.
    file.write(QByteArray("\xFF\xD8\xFF\xE0 not really a picture"));
    file.close();

    CBitmapPicture picture;
    // Loading a sound picture first shows that a failed load empties the object, unlike CDib,
    // which keeps its former image.
    ASSERT_EQ(picture.Load(kvtest::DataPath("pal8.bmp")), 1);
    EXPECT_EQ(picture.Load(junk), 0);
    EXPECT_EQ(picture.GetWidth(), 0);
    EXPECT_TRUE(picture.GetBitmap().isNull());
    ASSERT_EQ(kvtest::Messages().shown.size(), 1);
    // The text is compared exactly, including the tab at its end.
    EXPECT_EQ(kvtest::Messages().shown[0].text, QStringLiteral("IPicture interface is not supported\t"));
    EXPECT_EQ(kvtest::Messages().shown[0].caption, QStringLiteral("CPanoramaBitmap Error"));

    EXPECT_EQ(picture.Load(dir.filePath(QStringLiteral("missing.png"))), 0);
    ASSERT_EQ(kvtest::Messages().shown.size(), 2);
    EXPECT_EQ(kvtest::Messages().shown[1].caption, QStringLiteral("CPanoramaBitmap Error"));
    EXPECT_TRUE(kvtest::Messages().shown[1].text.contains(QStringLiteral("missing.png")));

    // A damaged BMP header.
    QByteArray bmp = kvtest::ReadData("pal8.bmp");
    Patch32(bmp, 18, 0x7FFFFFFF);
    // Loading from memory reports its failure too, so the list grows to three.
    EXPECT_EQ(picture.LoadFromMemory(bmp), 0);
    EXPECT_EQ(kvtest::Messages().shown.size(), 3);
}

} // namespace

namespace {

TEST(Dib, DamagedFilesNeverCrash)
{
    for (const char* name : kGoldenBmps) {
        for (const QByteArray& bytes : kvtest::Mutations(kvtest::ReadData(name), 150)) {
            CDib dib;
            // A mutation may be refused. One that loads must survive drawing and rotation, and its
            // saved bytes must load again.
            if (!dib.LoadFromBytes(bytes))
                continue;
            dib.CreateBitmap();
            CDib turned;
            turned.CreateRotated(dib, 0.5, 0xFFFFFF);
            EXPECT_EQ(CDib().LoadFromBytes(dib.SaveToBytes()) > 0, true) << name;
        }
    }
}

} // namespace
