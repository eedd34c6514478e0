/*
 * Keeps a Windows bitmap as raw bytes, the info header with its table in one array and the pixel
 * rows in another, and reads header fields from those bytes on demand. LoadFromBytes checks the
 * header against the data once, and the pixel code relies on those checks. Loading, converting and
 * rotating fill a local CDib, make its palette and assign it to this object last, so a refusal
 * leaves the old image in place. The image for drawing is made on first use and cached until the
 * palette is remade or the data is replaced.
 */
#include "views/dib.h"

#include "platform/archive.h"
#include "platform/exceptions.h"

#include <QBuffer>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

KV_IMPLEMENT_SERIAL(CDib, CObject, 1)

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kMaxColours = 256;
// Rotated copies beyond this are refused rather than allocated.
constexpr qint64 kMaxImageBytes = qint64(1) << 31;

// Assembles the value low byte first, whatever the byte order of the machine: the bytes 36 00 00
// 00 (hex) read as 54. The range is not checked, so the caller must know that four bytes exist at
// that place.
uint32_t Rd32(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Rd16(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return uint16_t(p[0] | p[1] << 8);
}

void Wr32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void Wr16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// Rounds a row up to whole 32-bit words. Five pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The 64-bit width keeps the product from overflowing for large header values.
qint64 StrideOf(qint64 width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// A count in the header wins over the one implied by the depth, even above 8 bits. It is capped at
// INT_MAX so that a huge count stays positive as an int and fails the limit test in LoadFromBytes.
int ColoursOf(uint32_t used, int bits)
{
    if (used != 0)
        return int(std::min<uint32_t>(used, INT_MAX));
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Rotated coordinates are truncated toward zero, but a value a rounding
// error away from a whole number is that number (so a quarter turn is exact).
int Truncate(double v)
{
    const double r = std::round(v);
    if (std::fabs(v - r) < 1e-6)
        return int(r);
    return int(v);
}

// Whether every pixel index of a palette image lies inside its colour table:
// a renderer looks the index up in the table without a check.
bool IndexesFitTable(const QByteArray& pixels, qint64 image, int width, int height, int bits,
                     uint32_t compression, qint64 colours)
{
    // A table with an entry for every value the depth can hold needs no scan, for example 16
    // colours at 4 bits. Deeper images store colours, not indexes.
    if (bits > 8 || colours >= (qint64(1) << bits))
        return true;
    const auto* b = reinterpret_cast<const unsigned char*>(pixels.constData());
    const auto fits = [colours](unsigned index) { return index < colours; };
    if (compression == CDib::BI_RGB) {
        const qint64 stride = StrideOf(width, bits);
        for (qint64 row = 0; row < height; ++row) {
            const unsigned char* p = b + row * stride;
            for (int x = 0; x < width; ++x) {
                const unsigned index = bits == 8 ? p[x]
                                       : bits == 4 ? (x % 2 ? p[x / 2] & 0x0F : p[x / 2] >> 4)
                                                   : (p[x / 8] >> (7 - x % 8)) & 1;
                if (!fits(index))
                    return false;
            }
        }
        return true;
    }
    // Run-length forms: a run repeats one index (two alternating ones at 4
    // bits); escapes end a line or the image, move, or give single pixels.
    const qint64 n = std::min<qint64>(image, pixels.size());
    qint64 i = 0;
    while (i + 1 < n) {
        const unsigned count = b[i];
        const unsigned value = b[i + 1];
        i += 2;
        if (count > 0) {
            // At 4 bits the low half is used only from the second pixel on, so in a run of one
            // pixel it may hold anything.
            if (bits == 8 ? !fits(value) : !fits(value >> 4) || (count > 1 && !fits(value & 0x0F)))
                return false;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            i += 2;
        } else if (value > 2) {
            // Five pixels at 4 bits take (5 + 1) / 2 = 3 bytes, and the padding below then moves i
            // by 4.
            const qint64 bytes = bits == 8 ? value : (value + 1) / 2;
            for (unsigned k = 0; k < value; ++k) {
                const qint64 at = i + (bits == 8 ? k : k / 2);
                if (at >= n)
                    break;
                const unsigned index = bits == 8 ? b[at] : (k % 2 ? b[at] & 0x0F : b[at] >> 4);
                if (!fits(index))
                    return false;
            }
            i += (bytes + 1) / 2 * 2;   // absolute runs are padded to a word
        }
    }
    return true;
}

// A run-length image as 8-bit indexes into the table. Every pixel starts at
// index 0: a stream may leave pixels out (an early end of a line or of the
// image, a move), and those must not show whatever the memory held.
QImage DecodeRle(const QByteArray& pixels, qint64 image, int width, int height, int bits, QList<QRgb> table)
{
    QImage out(width, height, QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    if (table.isEmpty())
        table.append(qRgb(0, 0, 0));
    out.setColorTable(table);
    out.fill(0);
    uchar* data = out.bits();
    const qsizetype lineBytes = out.bytesPerLine();
    const auto* b = reinterpret_cast<const unsigned char*>(pixels.constData());
    const qint64 n = std::min<qint64>(image, pixels.size());
    qint64 x = 0;
    qint64 y = 0;   // from the bottom row up
    const auto put = [&](unsigned index) {
        if (x < width && y < height)
            data[(height - 1 - y) * lineBytes + x] = uchar(index < unsigned(table.size()) ? index : 0);
        ++x;
    };
    const auto nibble = [bits](unsigned byte, unsigned k) { return bits == 8 ? byte : k % 2 ? byte & 0x0F : byte >> 4; };
    qint64 i = 0;
    while (i + 1 < n && y < height) {
        const unsigned count = b[i];
        const unsigned value = b[i + 1];
        i += 2;
        if (count > 0) {
            for (unsigned k = 0; k < count && x < width; ++k)
                put(nibble(value, k));
        } else if (value == 0) {   // end of line
            x = 0;
            ++y;
        } else if (value == 1) {   // end of image
            break;
        } else if (value == 2) {   // move right and up
            if (i + 1 >= n)
                break;
            // Both offsets are unsigned, so a move never goes back; one past the top ends the
            // loop.
            x += b[i];
            y += b[i + 1];
            i += 2;
        } else {                   // absolute pixels, padded to a word
            const qint64 bytes = bits == 8 ? value : (value + 1) / 2;
            for (unsigned k = 0; k < value; ++k) {
                const qint64 at = i + (bits == 8 ? k : k / 2);
                if (at >= n)
                    break;
                put(nibble(b[at], k));
            }
            i += (bytes + 1) / 2 * 2;
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Header fields

int CDib::HeaderSize() const { return IsEmpty() ? 0 : int(Rd32(m_info, 0)); }
int CDib::GetWidth() const { return IsEmpty() ? 0 : int32_t(Rd32(m_info, 4)); }
int32_t CDib::SignedHeight() const { return IsEmpty() ? 0 : int32_t(Rd32(m_info, 8)); }
int CDib::GetHeight() const { return std::abs(SignedHeight()); }
int CDib::GetBitCount() const { return IsEmpty() ? 0 : Rd16(m_info, 14); }
uint32_t CDib::GetCompression() const { return IsEmpty() ? 0 : Rd32(m_info, 16); }

int CDib::GetColourCount() const
{
    return IsEmpty() ? 0 : ColoursOf(Rd32(m_info, 32), GetBitCount());
}

qint64 CDib::GetStride() const { return StrideOf(GetWidth(), GetBitCount()); }

// The three masks of a bit-field image follow a plain 40-byte header.
int CDib::MaskBytes() const
{
    return GetCompression() == BI_BITFIELDS && HeaderSize() == kInfoHeaderSize ? 12 : 0;
}

// Uncompressed sizes come from the dimensions and not from the size field. A run-length size does
// not follow from the dimensions, so the field is taken and cut to the bytes present.
qint64 CDib::ImageSize() const
{
    if (IsEmpty())
        return 0;
    const uint32_t compression = GetCompression();
    if (compression == BI_RGB || compression == BI_BITFIELDS) {
        // Header values from a file may ask for more than any file holds.
        const qint64 stride = GetStride();
        const qint64 height = GetHeight();
        // The division tests the product before it is made. The saturated result is larger than
        // any data, so LoadFromBytes refuses it.
        if (height > 0 && stride > std::numeric_limits<qint64>::max() / height)
            return std::numeric_limits<qint64>::max();
        return stride * height;
    }
    return std::min<qint64>(Rd32(m_info, 20), m_bits.size());
}

// ---------------------------------------------------------------------------
// Files

qint64 CDib::Load(QIODevice& file)
{
    return LoadFromBytes(file.readAll());
}

// Each check relies on the ones before: the length, then the pixel offset, which guarantees 40
// header bytes for the reads, then the fields, the table and the pixels. Bytes after the image are
// accepted, and the return value counts them too.
qint64 CDib::LoadFromBytes(const QByteArray& bytes)
{
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return 0;
    const uint32_t offBits = Rd32(bytes, 10);
    if (offBits < uint32_t(kFileHeaderSize + kInfoHeaderSize) || offBits > uint32_t(bytes.size()))
        return 0;
    CDib dib;
    dib.m_info = bytes.mid(kFileHeaderSize, offBits - kFileHeaderSize);
    dib.m_bits = bytes.mid(offBits);

    const uint32_t headerSize = Rd32(dib.m_info, 0);
    const int32_t width = int32_t(Rd32(dib.m_info, 4));
    const int32_t height = int32_t(Rd32(dib.m_info, 8));
    const int bits = Rd16(dib.m_info, 14);
    const uint32_t compression = Rd32(dib.m_info, 16);
    if (headerSize < uint32_t(kInfoHeaderSize) || headerSize > uint32_t(dib.m_info.size()))
        return 0;
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    const bool compressionFits = compression == BI_RGB || (compression == BI_RLE8 && bits == 8)
                                 || (compression == BI_RLE4 && bits == 4)
                                 || (compression == BI_BITFIELDS && (bits == 16 || bits == 32));
    // DecodeRle takes the first row as the bottom one, so a run-length image with a top-down
    // height is refused.
    if (!compressionFits || ((compression == BI_RLE8 || compression == BI_RLE4) && height < 0))
        return 0;
    // The masks of a bit-field image follow a 40-byte header or lie inside a
    // larger one at the same place; a header that cuts them is damaged.
    if (compression == BI_BITFIELDS && headerSize > uint32_t(kInfoHeaderSize)
        && headerSize < uint32_t(kInfoHeaderSize + 12))
        return 0;
    // For 8 bits with a 40-byte header and a used count of 0, the table needs 256 * 4 bytes, so
    // m_info must hold 40 + 1024 = 1064 bytes.
    const qint64 colours = dib.GetColourCount();
    if (colours > kMaxColours || qint64(headerSize) + dib.MaskBytes() + colours * 4 > dib.m_info.size())
        return 0;
    const qint64 image = dib.ImageSize();
    if (image <= 0 || image > dib.m_bits.size())
        return 0;
    // Comes last because the scan of uncompressed rows reads stride * height bytes and relies on
    // the size test above.
    if (!IndexesFitTable(dib.m_bits, image, width, std::abs(height), bits, compression, colours))
        return 0;
    dib.CreatePalette();
    *this = dib;
    return bytes.size();
}

// Makes a new file header and sets the pixel offset to the end of the table: with a 40-byte header
// and 256 colours that is 14 + 40 + 1024 = 1078. A gap that the loaded file had before its pixels
// is left out.
QByteArray CDib::SaveToBytes() const
{
    if (IsEmpty())
        return QByteArray();
    const qint64 table = HeaderSize() + MaskBytes() + GetPaletteSize();
    const qint64 image = ImageSize();
    QByteArray out(kFileHeaderSize, '\0');
    out[0] = 'B';
    out[1] = 'M';
    Wr32(out, 2, uint32_t(kFileHeaderSize + table + image));
    Wr32(out, 10, uint32_t(kFileHeaderSize + table));
    out += m_info.left(table);
    out += m_bits.left(image);
    return out;
}

qint64 CDib::Save(QIODevice& file) const
{
    const QByteArray bytes = SaveToBytes();
    if (bytes.isEmpty() || file.write(bytes) != bytes.size())
        return 0;
    return bytes.size();
}

// The archive gets the bytes of a ".bmp" file without a length. Loading therefore reads to the end
// of the archive, so nothing may be stored after the bitmap.
void CDib::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const QByteArray bytes = SaveToBytes();
        ar.Write(bytes.constData(), unsigned(bytes.size()));
        return;
    }
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const unsigned n = ar.Read(chunk, sizeof chunk);
        bytes.append(chunk, n);
        if (n < sizeof chunk)
            break;
    }
    if (!LoadFromBytes(bytes))
        throw CArchiveException(CArchiveException::genericException, ar.GetFileName());
}

// ---------------------------------------------------------------------------

void CDib::CopyFrom(const CDib& other)
{
    if (&other == this)
        return;
    m_info = other.m_info;
    m_bits = other.m_bits;
    m_palette = other.m_palette;
    m_cache = QImage();
}

void CDib::Free()
{
    m_info.clear();
    m_bits.clear();
    m_palette.clear();
    m_cache = QImage();
}

// Also drops the cached image, so calling it last makes changed bytes show when drawn. The entry
// 0x00FF8000 gives red 255, green 128 and blue 0. The loop stops at the end of m_info, so a short
// table gives a shorter palette.
int CDib::CreatePalette()
{
    m_palette.clear();
    m_cache = QImage();
    const int colours = GetColourCount();
    const int at = HeaderSize() + MaskBytes();
    for (int i = 0; i < colours && at + 4 * i + 4 <= m_info.size(); ++i) {
        const uint32_t quad = Rd32(m_info, at + 4 * i);   // blue, green, red, reserved
        m_palette.append(qRgb(int((quad >> 16) & 0xFF), int((quad >> 8) & 0xFF), int(quad & 0xFF)));
    }
    return 1;
}

int CDib::CreateFromBitmap(const QImage& bitmap)
{
    if (bitmap.isNull())
        return 0;
    const bool mono = bitmap.depth() == 1;
    const int bits = mono ? 1 : 24;
    const int w = bitmap.width();
    const int h = bitmap.height();
    const qint64 stride = StrideOf(w, bits);
    if (stride * h > kMaxImageBytes)
        return 0;

    CDib dib;
    // The zeroed header leaves the compression at BI_RGB and the used count at 0, so ColoursOf
    // yields two entries for 1 bit, the 8 bytes added here, and none for 24 bits.
    dib.m_info = QByteArray(kInfoHeaderSize + (mono ? 8 : 0), '\0');
    Wr32(dib.m_info, 0, kInfoHeaderSize);
    Wr32(dib.m_info, 4, uint32_t(w));
    Wr32(dib.m_info, 8, uint32_t(h));
    Wr16(dib.m_info, 12, 1);
    Wr16(dib.m_info, 14, uint16_t(bits));
    Wr32(dib.m_info, 20, uint32_t(stride * h));
    dib.m_bits = QByteArray(stride * h, '\0');

    if (mono) {
        // Format_Mono puts the leftmost pixel in the highest bit, the order GetPixelValue expects,
        // also when the bitmap came with the lowest bit first.
        const QImage src = bitmap.convertToFormat(QImage::Format_Mono);
        const QList<QRgb> table = src.colorTable();
        for (int i = 0; i < 2; ++i) {
            const QRgb c = table.value(i, i ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            Wr32(dib.m_info, kInfoHeaderSize + 4 * i, uint32_t(qBlue(c) | qGreen(c) << 8 | qRed(c) << 16));
        }
        const qsizetype rowBytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y)
            memcpy(dib.m_bits.data() + (h - 1 - y) * stride, src.constScanLine(y), size_t(rowBytes));
    } else {
        const QImage src = bitmap.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            char* row = dib.m_bits.data() + (h - 1 - y) * stride;
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                // Half-covered black, v = 0 and a = 128, gives (0 + 32385 + 127) / 255 = 127.
                // Adding 127 rounds to the nearest value, and a = 255 returns v unchanged.
                const int a = qAlpha(c);
                // Transparent parts show the white of the paper.
                const auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
                row[3 * x] = char(over(qBlue(c)));
                row[3 * x + 1] = char(over(qGreen(c)));
                row[3 * x + 2] = char(over(qRed(c)));
            }
        }
    }
    dib.CreatePalette();
    *this = dib;
    return 1;
}

// The cache is mutable so that a const bitmap can fill it. Run-length data goes through DecodeRle;
// the other forms are handed to Qt's reader as a complete file in memory. A null result is not
// remembered, so the next call tries again.
QImage CDib::CreateBitmap() const
{
    if (IsEmpty())
        return QImage();
    if (m_cache.isNull()) {
        const uint32_t compression = GetCompression();
        if (compression == BI_RLE8 || compression == BI_RLE4)
            m_cache = DecodeRle(m_bits, ImageSize(), GetWidth(), GetHeight(), GetBitCount(), m_palette);
        else
            m_cache = QImage::fromData(SaveToBytes(), "BMP");
    }
    return m_cache;
}

int CDib::Draw(QPainter* dc, const QRect& dest, const QRect& src) const
{
    const QImage image = CreateBitmap();
    if (!dc || image.isNull())
        return 0;
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (dest.size() == src.size())
        dc->drawImage(dest.topLeft(), image, src);
    else
        dc->drawImage(dest, image, src);
    dc->restore();
    return 1;
}

// ---------------------------------------------------------------------------
// Pixels

qint64 CDib::RowOffset(int y) const
{
    // y counts from the bottom; a negative height stores the rows top-down.
    const int row = SignedHeight() > 0 ? y : GetHeight() - 1 - y;
    // With a height of -3 the bottom row, y = 0, is row 2 of the data.
    return qint64(row) * GetStride();
}

// Returns the stored bits: a table index up to 8 bits, a packed colour above. Positions outside
// the image give 0, and so do run-length images, whose rows have no fixed offset.
uint32_t CDib::GetPixelValue(int x, int y) const
{
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()
        || (GetCompression() != BI_RGB && GetCompression() != BI_BITFIELDS))
        return 0;
    const auto* row = reinterpret_cast<const unsigned char*>(m_bits.constData()) + RowOffset(y);
    switch (GetBitCount()) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x] | row[2 * x + 1] << 8);
    case 24: return uint32_t(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    case 32: return uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16
                    | uint32_t(row[4 * x + 3]) << 24;
    default: return 0;
    }
}

// Does no range check: CreateRotated keeps x and y inside the new image. At 1 bit, column 10 uses
// the mask 0x80 >> 2 = 0x20 in byte 1, and the neighbouring bits stay. It leaves m_cache alone, so
// CreatePalette has to follow.
void CDib::SetPixelValue(int x, int y, uint32_t v)
{
    auto* row = reinterpret_cast<unsigned char*>(m_bits.data()) + RowOffset(y);
    switch (GetBitCount()) {
    case 1: {
        const unsigned char bit = uint8_t(0x80 >> (x % 8));
        row[x / 8] = uint8_t(v ? row[x / 8] | bit : row[x / 8] & ~bit);
        break;
    }
    case 4:
        row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | (v & 0x0F) : (row[x / 2] & 0x0F) | (v & 0x0F) << 4);
        break;
    case 8: row[x] = uint8_t(v); break;
    case 16:
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
        break;
    case 24:
        for (int i = 0; i < 3; ++i)
            row[3 * x + i] = uint8_t(v >> (8 * i));
        break;
    case 32:
        for (int i = 0; i < 4; ++i)
            row[4 * x + i] = uint8_t(v >> (8 * i));
        break;
    default: break;
    }
}

// Turns the corners to find the new size, then looks up a source pixel for each new one; walking
// the target rather than the source leaves no holes. The source may be this same object, as *this
// is assigned only at the end.
int CDib::CreateRotated(const CDib& source, double angle, uint32_t fillColour)
{
    const uint32_t compression = source.GetCompression();
    if (source.IsEmpty() || (compression != BI_RGB && compression != BI_BITFIELDS))
        return 0;
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The fourth corner is the origin, which does not move, so the limits start at 0. A quarter
    // turn of 3 x 2 pixels gives the corners (0, 3), (-2, 0) and (-2, 3), hence a size of 2 x 3.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& [x, y] : {std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}}) {
        const int rx = Truncate(x * c - y * s);
        const int ry = Truncate(x * s + y * c);
        minX = std::min(minX, rx);
        maxX = std::max(maxX, rx);
        minY = std::min(minY, ry);
        maxY = std::max(maxY, ry);
    }
    const int nw = maxX - minX;
    const int nh = maxY - minY;
    const int bits = source.GetBitCount();
    const qint64 stride = StrideOf(nw, bits);
    // Truncation can leave nothing: a 1 x 1 image turned by 45 degrees gets a width of 0 and is
    // refused.
    if (nw <= 0 || nh <= 0 || stride * nh > kMaxImageBytes)
        return 0;

    CDib dib;
    // Keeps depth, compression, masks and table, so pixel values can be copied as they are. The
    // height is written positive, which makes the new rows bottom-up even when the source was
    // top-down.
    dib.m_info = source.m_info.left(source.HeaderSize() + source.MaskBytes() + source.GetPaletteSize());
    Wr32(dib.m_info, 4, uint32_t(nw));
    Wr32(dib.m_info, 8, uint32_t(nh));
    Wr32(dib.m_info, 20, uint32_t(stride * nh));
    dib.m_bits = QByteArray(stride * nh, '\0');

    const int r = int(fillColour & 0xFF), g = int((fillColour >> 8) & 0xFF), b = int((fillColour >> 16) & 0xFF);
    uint32_t fill = 0;
    switch (bits) {
    case 1:
        // Index 1 only where the table has it: the corners stay drawable.
        fill = (fillColour & 0xFFFFFF) == 0xFFFFFF && source.m_palette.size() > 1 ? 1 : 0;
        break;
    case 4:
    case 8:
        // Takes the first exact match; a colour that is not in the table leaves the fill at index
        // 0.
        for (int i = 0; i < source.m_palette.size(); ++i) {
            const QRgb p = source.m_palette[i];
            if (qRed(p) == r && qGreen(p) == g && qBlue(p) == b) {
                fill = uint32_t(i);
                break;
            }
        }
        break;
    case 16: {
        // The red mask is the first of the three, right after the 40-byte
        // header or at that place inside a larger one.
        const uint32_t redMask = compression == BI_BITFIELDS ? Rd32(source.m_info, kInfoHeaderSize) : 0x7C00;
        // With 0x7C00 red lies in bits 10 to 14 and each colour has 5 bits; otherwise green has 6
        // bits and red starts at bit 11. White becomes 0x7FFF or 0xFFFF.
        fill = redMask == 0x7C00 ? uint32_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
                                 : uint32_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        break;
    }
    default:
        fill = uint32_t(b | g << 8 | r << 16);
        break;
    }
    // The new pixel bytes are zero already, so a fill value of 0 needs no pass.
    if (fill != 0) {
        for (int y = 0; y < nh; ++y) {
            for (int x = 0; x < nw; ++x)
                dib.SetPixelValue(x, y, fill);
        }
    }
    // Each new pixel takes the source pixel under its centre: sampling at the
    // corners would shift a quarter turn by one pixel and lose an edge row.
    for (int j = 0; j < nh; ++j) {
        const double y = j + minY + 0.5;
        for (int i = 0; i < nw; ++i) {
            const double x = i + minX + 0.5;
            // This is the inverse turn. In the 3 x 2 quarter turn minX is -2, so new pixel (0, 0)
            // has its centre at (-1.5, 0.5) and takes source pixel (0, 1). A plain cast instead of
            // floor would turn -0.5 into 0 and repeat an edge pixel outside the image.
            const int sx = int(std::floor(x * c + y * s));
            const int sy = int(std::floor(y * c - x * s));
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                dib.SetPixelValue(i, j, source.GetPixelValue(sx, sy));
        }
    }
    dib.CreatePalette();
    *this = dib;
    return 1;
}
