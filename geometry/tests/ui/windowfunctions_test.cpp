// The printer list and the window picture on the clipboard.

#include "geometry/ui/windowfunctions.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPrinterInfo>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowFunctions, PrinterListIsThePrintSystems)
{
    // The old entry must vanish even where no printer is installed; the call then still returns
    // true.
    QStringList names{QStringLiteral("stale")};
    EXPECT_TRUE(GetLocalPrinters(names));
    EXPECT_EQ(names, QPrinterInfo::availablePrinterNames());
}

TEST(WindowFunctions, WindowPictureGoesToTheClipboard)
{
    QWidget w;
    w.resize(60, 40);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    w.setPalette(pal);
    w.setAutoFillBackground(true);
    w.show();
    // Emptied first, so that the picture read below can't be left over from before.
    QApplication::clipboard()->clear();

    CopyWindowToClipboard(&w);
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    // Lower bounds allow a picture larger than the widget; (59, 39) is the last pixel of the 60 by
    // 40 area.
    EXPECT_GE(image.width(), 60);
    EXPECT_GE(image.height(), 40);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(59, 39), QColor(10, 200, 30));

    CopyWindowToClipboard(nullptr);   // nothing happens
}
