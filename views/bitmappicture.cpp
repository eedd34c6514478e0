/*
 * Reads an image file into memory, decodes it and keeps the result in m_bitmap. Load drives the
 * steps: the bytes go through LoadFromMemory into m_picture, and ConvertToBitmap then moves the
 * image on. Failures to open or decode show a message box and return 0.
 */
#include "views/bitmappicture.h"

#include "platform/exceptions.h"
#include "platform/messages.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// The loader's own texts; they have no string-table ids.
const char16_t kCaption[] = u"CPanoramaBitmap Error";
const char16_t kNoMemory[] = u"Can not allocate enough memory\t";
const char16_t kNotSupported[] = u"IPicture interface is not supported\t";

void Report(const QString& text)
{
    kv::MessageBox(text, kv::MsgOk, QString::fromUtf16(kCaption));
}

} // namespace

void CBitmapPicture::Release()
{
    m_picture = QImage();
    m_bitmap = QImage();
}

int CBitmapPicture::Load(const QString& path)
{
    Release();
    // Zeroed before the file is opened, so a failed open leaves no sizes from an earlier picture.
    m_nWidth = m_nHeight = 0;
    m_nFileSize = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int cause = file.error() == QFileDevice::OpenError && !file.exists() ? CFileException::fileNotFound
                                                                                     : CFileException::accessDenied;
        Report(CFileException(cause, path, file.errorString()).GetErrorMessage());
        return 0;
    }
    const QByteArray bytes = file.readAll();
    m_nFileSize = bytes.size();
    if (!LoadFromMemory(bytes))
        return 0;
    // Must be read before ConvertToBitmap, which empties m_picture.
    m_nWidth = m_picture.width();
    m_nHeight = m_picture.height();
    return ConvertToBitmap();
}

int CBitmapPicture::LoadFromMemory(const QByteArray& bytes)
{
    m_picture = QImage();
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The data decides the format.
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // An image too large for the reader's allocation limit is refused
        // before anything is allocated.
        const QSize size = reader.size();
        // The limit is in megabytes, hence the shift by 20. At 4 bytes a pixel, 10000 x 10000
        // needs 400,000,000 bytes, over a limit of 256 (268,435,456). The qint64 keeps the product
        // from overflowing int.
        const bool tooLarge = reader.error() == QImageReader::InvalidDataError && size.isValid()
                              && qint64(size.width()) * size.height() * 4 > qint64(QImageReader::allocationLimit()) << 20;
        Report(QString::fromUtf16(tooLarge ? kNoMemory : kNotSupported));
        return 0;
    }
    m_picture = image;
    return 1;
}

int CBitmapPicture::ConvertToBitmap()
{
    if (m_picture.isNull())
        return 0;
    // QImage shares its pixels, so this copies none.
    m_bitmap = m_picture;
    m_picture = QImage();
    return 1;
}
