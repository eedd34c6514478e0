/*
 * Keeps one picture in m_dib and paints it inside a one-pixel border, or a black cross when the
 * picture is empty. The loaders replace m_dib, free it when loading fails and, like a failed open,
 * end in UpdatePreview, which lifts the blank state and schedules the repaint that reaches
 * PaintDib. ClearPreview blanks the area without dropping the picture, so IsValidDib still answers
 * for it.
 */
#include "views/ui/dibstatic.h"

#include <QFile>
#include <QPainter>

CDIBStatic::CDIBStatic(QWidget* parent)
    : QFrame(parent)
{
}

int CDIBStatic::LoadDib(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dib.Free();
        UpdatePreview();
        return 0;
    }
    return LoadDibFile(file);
}

int CDIBStatic::LoadDibFile(QIODevice& file)
{
    // A file that does not read leaves no picture: the cross is shown.
    if (!m_dib.Load(file))
        m_dib.Free();
    RealizeDibPalette(false);
    UpdatePreview();
    return IsValidDib() ? 1 : 0;
}

int CDIBStatic::SetPicture(const QImage& image)
{
    if (image.isNull() || !m_dib.CreateFromBitmap(image))
        m_dib.Free();
    RealizeDibPalette(false);
    UpdatePreview();
    return IsValidDib() ? 1 : 0;
}

void CDIBStatic::UpdatePreview()
{
    m_bCleared = false;
    update();
}

void CDIBStatic::ClearPreview()
{
    m_bCleared = true;
    update();
}

int CDIBStatic::RealizeDibPalette(bool)
{
    return IsValidDib() ? 1 : 0;
}

QRect CDIBStatic::PreviewRect(const QSize& image, const QRect& inner)
{
    if (image.isEmpty() || inner.isEmpty())
        return QRect();
    QSize size = image;
    // One side reaching the inner size is enough to scale, and the smaller factor keeps both sides
    // inside. A 200x100 image in 100x100 has kx 0.5 and ky 1, becomes 100x50 and is placed 25
    // below the top.
    if (image.width() >= inner.width() || image.height() >= inner.height()) {
        const double kx = double(inner.width()) / image.width();
        const double ky = double(inner.height()) / image.height();
        if (kx <= ky)
            size = QSize(inner.width(), qRound(image.height() * kx));
        else
            size = QSize(qRound(image.width() * ky), inner.height());
    }
    const int left = inner.left() + (inner.width() - size.width()) / 2;
    const int top = inner.top() + (inner.height() - size.height()) / 2;
    return QRect(QPoint(left, top), size);
}

void CDIBStatic::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    PaintDib(painter);
}

void CDIBStatic::PaintDib(QPainter& painter)
{
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inner, Qt::white);
    // Tested before the picture, so a cleared preview stays plain white without the cross.
    if (m_bCleared)
        return;
    if (!IsValidDib()) {
        painter.setPen(Qt::black);
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomLeft());
        return;
    }
    const QSize image(m_dib.GetWidth(), m_dib.GetHeight());
    m_dib.Draw(&painter, PreviewRect(image, inner), QRect(QPoint(0, 0), image));
}
