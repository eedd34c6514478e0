#pragma once
// What a view gives its window drawing targets: segment and poly-Bezier
// output (the view adds its scroll position, clips and orders the ends) and
// the conversions between the drawing's device units and the logical units
// of the window. The base is a plain surface: no scrolling, logical units
// equal device units, the painter's own clipping.

#include <QPoint>
#include <QPointF>
#include <QRect>

class QPainter;

class CICDrawTargetView
{
public:
    virtual ~CICDrawTargetView() = default;

    // A segment already mapped by the target; 1 when drawn. The plain
    // surface rejects segments shorter than 0.0001 (|dx| + |dy|).
    virtual int DrawClippedSegment(double x1, double y1, double x2, double y2, QPainter* dc);
    // count points as a poly-Bezier (3k + 1, k >= 1); 0 for any other count.
    virtual int PolyBezierScrolled(const QPoint* points, int count, QPainter* dc);

    // A point of the drawing's device units where the painter puts it: the
    // one conversion that segments, Beziers and pictures go through.
    virtual QPointF DeviceToClient(double x, double y) const { return QPointF(x, y); }

    virtual void DeviceToLogical(QPoint&) {}
    virtual void DeviceToLogical(QRect&) {}
    virtual void DeviceToLogical(QPoint*, int) {}
    virtual void LogicalToDevice(QPoint&) {}
    virtual void LogicalToDevice(QRect&) {}
    virtual void LogicalToDevice(QPoint*, int) {}

    // The surface that targets without a view draw on.
    static CICDrawTargetView& Plain();

    // The logical unit of a window is 0.1 mm: how many of them one device
    // pixel covers at the device's resolution.
    static double LogicalPerDevice(double dotsPerInch) { return 254.0 / dotsPerInch; }
    // A length of the screen in pixels as draft units of a view with that
    // resolution and drawing scale: device to logical, then the scale.
    static double PixelsToDraft(double pixels, double dotsPerInch, double scale)
    {
        return pixels * LogicalPerDevice(dotsPerInch) / scale;
    }
};
