#pragma once
// A drawing target for tests: records every primitive and pen selection in
// device coordinates. Its pen selection sets a red pen on a given painter so
// that tests can see the previous pen come back.

#include "geometry/drawvector.h"

#include <QPainter>
#include <vector>

class CICRecordingDrawVector : public CICDrawVector
{
public:
    struct Segment
    {
        double x1, y1, x2, y2;
        bool notch;
    };
    struct Cross
    {
        double x, y, halfWidth, halfHeight;
    };
    struct Pen
    {
        int kind;
        bool hasColour;
        uint32_t colour;
    };

    int DrawSegment(double x1, double y1, double x2, double y2, QPainter*) override
    {
        segments.push_back({x1, y1, x2, y2, false});
        return 1;
    }
    int DrawLine(double x1, double y1, double x2, double y2, QPainter*) override
    {
        segments.push_back({x1, y1, x2, y2, true});
        return 1;
    }
    int DrawCross(double x, double y, double halfWidth, double halfHeight, QPainter*) override
    {
        crosses.push_back({x, y, halfWidth, halfHeight});
        return 1;
    }
    std::optional<QPen> SelectPen(int kind, const uint32_t* colour, QPainter* dc, QPen*) override
    {
        pens.push_back({kind, colour != nullptr, colour ? *colour : 0u});
        if (!dc)
            return std::nullopt;
        QPen previous = dc->pen();
        dc->setPen(QPen(Qt::red));
        return previous;
    }

    std::vector<Segment> segments;
    std::vector<Cross> crosses;
    std::vector<Pen> pens;
};
