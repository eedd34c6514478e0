#pragma once
// A picture file (JPEG, PNG, BMP and the other formats of the image
// readers) loaded into a bitmap for the screen.

#include <QByteArray>
#include <QImage>
#include <QString>

class CBitmapPicture
{
public:
    CBitmapPicture() = default;

    // Reads the file whole and decodes it; 1 when the bitmap was made. A
    // file that cannot be read or decoded is reported and gives 0.
    int Load(const QString& path);
    int LoadFromMemory(const QByteArray& bytes);
    // Makes the bitmap from the decoded picture and releases the picture.
    int ConvertToBitmap();

    const QImage& GetBitmap() const { return m_bitmap; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    qint64 GetFileSize() const { return m_nFileSize; }

private:
    void Release();

    int m_nWidth = 0;
    qint64 m_nFileSize = 0;
    int m_nHeight = 0;
    QImage m_picture;   // decoded, until converted
    QImage m_bitmap;
};
