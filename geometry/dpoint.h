/*
 * Sizes, points and rectangles are plain values: their operators return new objects and leave the
 * operands as they were. A rectangle gives its lower left corner and its size, and adding the two
 * leads to the upper right corner.
 */
#pragma once
// Double-precision value types of the kernel. The y axis points upwards, so a
// normal rectangle has its top above its bottom.

class CICDSize
{
public:
    CICDSize() = default;
    CICDSize(double cx_, double cy_) : cx(cx_), cy(cy_) {}
    CICDSize(const CICDSize&) = default;
    CICDSize& operator=(const CICDSize&) = default;
    virtual ~CICDSize() = default;

    CICDSize operator*(double k) const { return CICDSize(cx * k, cy * k); }

    double cx = 0;
    double cy = 0;
};

class CICDPoint
{
public:
    CICDPoint() = default;
    CICDPoint(double x_, double y_) : x(x_), y(y_) {}
    CICDPoint(const CICDPoint&) = default;
    CICDPoint& operator=(const CICDPoint&) = default;
    virtual ~CICDPoint() = default;

    CICDPoint operator+(const CICDSize& s) const { return CICDPoint(x + s.cx, y + s.cy); }
    // The difference comes back as a point, which operator+ does not accept as an offset.
    CICDPoint operator-(const CICDPoint& p) const { return CICDPoint(x - p.x, y - p.y); }

    double x = 0;
    double y = 0;
};

class CICDRect
{
public:
    CICDRect() = default;
    CICDRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
    CICDRect(const CICDRect&) = default;
    CICDRect& operator=(const CICDRect&) = default;
    virtual ~CICDRect() = default;

    // Left 10, top 50, right 40, bottom 20 give 30 by 30; swapped sides give negative extents.
    CICDSize Size() const { return CICDSize(right - left, top - bottom); }
    CICDPoint BottomLeft() const { return CICDPoint(left, bottom); }

    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
