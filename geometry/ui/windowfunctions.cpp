/*
 * Lists the printers and copies a window's picture to the clipboard, both through Qt.
 */
#include "geometry/ui/windowfunctions.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinterInfo>
#include <QWidget>

bool GetLocalPrinters(QStringList& names)
{
    names = QPrinterInfo::availablePrinterNames();
    return true;
}

void CopyWindowToClipboard(QWidget* wnd)
{
    if (!wnd)
        return;
    // The larger of the two sizes in each direction, so the picture is not cut where the frame
    // geometry is smaller than the widget.
    const QSize whole = wnd->frameGeometry().size().expandedTo(wnd->size());
    QImage image(whole, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.drawPixmap(0, 0, wnd->grab());
    }
    QApplication::clipboard()->setImage(image);
}
