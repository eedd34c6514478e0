#pragma once
// A control that shows a picture scaled to fit (the preview of the picture
// file dialog and of module parameters); a cross when there is none.

#include "views/dib.h"

#include <QFrame>
#include <QRect>
#include <QSize>
#include <QString>

class QIODevice;

class CDIBStatic : public QFrame
{
    Q_OBJECT
public:
    explicit CDIBStatic(QWidget* parent = nullptr);

    // 1 if the picture was read; otherwise the control shows its cross.
    int LoadDib(const QString& path);
    int LoadDibFile(QIODevice& file);
    // A picture of any format read by the caller; 1 when it was taken.
    int SetPicture(const QImage& image);
    void UpdatePreview();
    void ClearPreview();
    // Colour tables need no realising with Qt; kept for callers.
    int RealizeDibPalette(bool forceBackground);

    const CDib& GetDib() const { return m_dib; }
    bool IsValidDib() const { return !m_dib.IsEmpty(); }

    // Where an image of the size is drawn inside the inner rectangle: 1:1
    // and centred when it is smaller both ways, else scaled to fit, keeping
    // its proportions, centred in the other direction.
    static QRect PreviewRect(const QSize& image, const QRect& inner);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintDib(QPainter& painter);

    CDib m_dib;
    bool m_bCleared = false;
};
