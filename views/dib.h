#pragma once
// A device-independent bitmap in memory: the info header with its colour
// table, the pixel rows (bottom-up unless the height is negative, each row
// padded to 32 bits) and the palette made from the table. Reads and writes
// ".bmp" files, draws itself stretched and makes rotated copies.

#include "platform/cobject.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <cstdint>

class QIODevice;
class QPainter;

class CDib : public CObject
{
    KV_DECLARE_SERIAL(CDib)
public:
    // Compression codes of the info header.
    enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

    CDib() = default;
    CDib(const CDib& other) : CObject() { CopyFrom(other); }
    CDib& operator=(const CDib& other) { CopyFrom(other); return *this; }

    bool IsEmpty() const { return m_info.isEmpty(); }
    // Pixels; 0 without an image.
    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const;
    uint32_t GetCompression() const;
    // The used-colour count, else 2, 16 or 256 for 1, 4 or 8 bits, else 0.
    int GetColourCount() const;
    int GetPaletteSize() const { return GetColourCount() * 4; }
    // Bytes of one pixel row with its padding.
    qint64 GetStride() const;

    // A ".bmp" file from the device's position to its end; the bytes read,
    // 0 (nothing kept) for a short, damaged or unknown file.
    qint64 Load(QIODevice& file);
    qint64 LoadFromBytes(const QByteArray& bytes);
    // The bytes written, 0 when there is no image or writing failed.
    qint64 Save(QIODevice& file) const;
    QByteArray SaveToBytes() const;
    void Serialize(CArchive& ar) override;

    void CopyFrom(const CDib& other);
    // 1-bit images stay 1-bit; every other image becomes 24 bits per pixel,
    // uncompressed (transparent pixels over white). 0 for a null image.
    int CreateFromBitmap(const QImage& bitmap);
    // The image for drawing; null without an image.
    QImage CreateBitmap() const;
    // The palette of the colour table; 1 (none needed) without a table.
    int CreatePalette();
    const QList<QRgb>& GetPalette() const { return m_palette; }

    // Draws the source rectangle (pixels, top-down) into the destination:
    // 1:1 when the sizes agree, stretched otherwise. 1 if drawn.
    int Draw(QPainter* dc, const QRect& dest, const QRect& src) const;
    // This image := the source turned by the angle (radians, counterclockwise)
    // inside the bounding box of the turned image, uncovered pixels in the
    // fill colour (0x00BBGGRR). Uncompressed and bit-field sources only; 1 if
    // made.
    int CreateRotated(const CDib& source, double angle, uint32_t fillColour);
    void Free();

    // The info header with the colour table (and bit-field masks).
    const QByteArray& GetInfo() const { return m_info; }
    const QByteArray& GetBits() const { return m_bits; }
    // Raw pixel value at column x, row y counted from the bottom.
    uint32_t GetPixelValue(int x, int y) const;

private:
    int HeaderSize() const;
    int MaskBytes() const;
    qint64 ImageSize() const;
    int32_t SignedHeight() const;
    void SetPixelValue(int x, int y, uint32_t value);
    qint64 RowOffset(int y) const;

    QByteArray m_info;
    QByteArray m_bits;
    QList<QRgb> m_palette;
    mutable QImage m_cache;
};
