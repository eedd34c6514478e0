#pragma once
// The drawing target of a scrolling view: one pen per draw-object kind and
// the fill and display brushes, made by the colour mode; segments,
// poly-Beziers and unit conversions go to the view, which knows the scroll
// position, the mapping mode and whether it prints. Without a view the
// target draws straight on the painter.

#include "geometry/drawvector.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <cstdint>
#include <optional>
#include <vector>

class CICDrawParams;
class CICDrawTargetView;

class CICDrawVectorWindow : public CICDrawVector
{
public:
    CICDrawVectorWindow();
    ~CICDrawVectorWindow() override = default;

    void DrawBezier(QPainter* dc, CICGeomSplain* line) override;
    int IsWindow() const override { return 1; }
    std::optional<QPen> SelectPen(int kind, const uint32_t* colour, QPainter* dc, QPen* pen) override;
    int DrawPolyBezier(const QPoint* points, int count, QPainter* dc) override;
    void SetColourMode(int mode, const uint32_t* colour, int fillStyle, const uint32_t* fillColour,
                       const uint32_t* hatchColour) override;
    int DrawSegment(double x1, double y1, double x2, double y2, QPainter* dc) override;
    void PointToLogical(QPoint& point) override;
    void RectToLogical(QRect& rect) override;
    void PointsToLogical(QPoint* points, int count) override;
    void PointToDevice(QPoint& point) override;
    void RectToDevice(QRect& rect) override;
    void PointsToDevice(QPoint* points, int count) override;
    QPointF DeviceToClient(double x, double y) const override;

    // The set's common colour when it is monochrome, else the kind's colour.
    uint32_t GetKindColour(int kind) const;
    // Empties every kind pen and both brushes; an empty pen selects nothing.
    void DeleteGdiObjects();
    // The view that draws and converts, or the plain surface.
    CICDrawTargetView& GetView() const;

    // A colour value 0x00BBGGRR.
    static QColor ToQColor(uint32_t colour);
    // Hatch patterns of fill styles 3..7.
    static Qt::BrushStyle HatchPattern(int fillStyle);

    int m_nFillStyle = 0;
    std::optional<uint32_t> m_fillColour;   // last fill colour given for hatched fills
    std::optional<QBrush> m_fillBrush;
    std::optional<QBrush> m_displayBrush;
    std::vector<std::optional<QPen>> m_pens;
    CICDrawTargetView* m_pView = nullptr;   // not owned

protected:
    double GetYScaleFactorSetting() const override;
    // The bound set, or the record defaults when none is bound.
    const CICDrawParams& Params() const;
    // RoundToInt of the kind's line width with line widths on, else 0.
    int GetPenWidth(int kind) const;
    // The colour of every kind in modes 1 and 2, the given colour (the
    // common one when monochrome) in mode 0; none keeps the kinds' colours.
    std::optional<uint32_t> GetModeColour(int mode, const uint32_t* colour) const;
};
