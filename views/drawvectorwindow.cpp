#include "views/drawvectorwindow.h"

#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"
#include "geometry/drawparamparts.h"
#include "views/drawtargetsettings.h"
#include "views/drawtargetview.h"

#include <QPainter>

namespace {

QPen SolidPen(int width, uint32_t colour)
{
    QPen pen(CICDrawVectorWindow::ToQColor(colour));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(width);
    return pen;
}

} // namespace

CICDrawVectorWindow::CICDrawVectorWindow()
    : m_fillBrush(QBrush(Qt::white)), m_displayBrush(QBrush(Qt::white)),
      m_pens(DRAWKIND_COUNT, SolidPen(1, 0x000000))
{
    // A virtual call inside a constructor runs this class's version, so an override in a derived
    // class has no effect on the factor set here.
    m_dYFactor = GetYScaleFactorSetting();
}

double CICDrawVectorWindow::GetYScaleFactorSetting() const
{
    return CICDrawTargetSettings::Current().GetYScaleFactor();
}

const CICDrawParams& CICDrawVectorWindow::Params() const
{
    // One constant record serves every target without a set, so the returned reference stays valid
    // after the call.
    static const CICDrawParams defaults;
    return m_pParams ? *m_pParams : defaults;
}

QColor CICDrawVectorWindow::ToQColor(uint32_t colour)
{
    // Red sits in the lowest byte: 0x0000FF becomes QColor(255, 0, 0). The top byte is ignored.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

Qt::BrushStyle CICDrawVectorWindow::HatchPattern(int fillStyle)
{
    switch (fillStyle) {
    case 3: return Qt::DiagCrossPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::VerPattern;
    case 6: return Qt::HorPattern;
    case 7: return Qt::BDiagPattern;
    default: return Qt::NoBrush;
    }
}

CICDrawTargetView& CICDrawVectorWindow::GetView() const
{
    return m_pView ? *m_pView : CICDrawTargetView::Plain();
}

uint32_t CICDrawVectorWindow::GetKindColour(int kind) const
{
    const CICDrawParams& p = Params();
    const uint32_t own = p.GetKindColour(kind);   // checks the kind
    return p.m_bMonochrome ? p.m_crCommon : own;
}

int CICDrawVectorWindow::GetPenWidth(int kind) const
{
    // With line widths off the pen gets width 0, which Qt draws one pixel wide at any scale.
    const CICDrawParams& p = Params();
    const double width = p.GetKindLineWidth(kind);   // checks the kind
    return p.m_bLineWidths ? RoundToInt(width) : 0;
}

// The mode is tested before the colour, so a colour given in mode 1 or 2 has no effect.
std::optional<uint32_t> CICDrawVectorWindow::GetModeColour(int mode, const uint32_t* colour) const
{
    const CICDrawParams& p = Params();
    if (mode == 1)
        return p.m_crBackground;
    if (mode == 2)
        return CICDrawTargetSettings::Current().GetMasterColour();
    if (colour)
        return p.m_bMonochrome ? p.m_crCommon : *colour;
    return std::nullopt;
}

void CICDrawVectorWindow::DeleteGdiObjects()
{
    // The table keeps its length: a valid kind then finds an empty pen in SelectPen and does not
    // throw.
    for (auto& pen : m_pens)
        pen.reset();
    m_fillBrush.reset();
    m_displayBrush.reset();
}

// Returns the painter's former pen so that the caller can put it back. An empty result means that
// nothing was selected, either because the kind's pen is empty or because there is no painter;
// without a painter *pen is still filled in.
std::optional<QPen> CICDrawVectorWindow::SelectPen(int kind, const uint32_t* colour, QPainter* dc, QPen* pen)
{
    const int width = GetPenWidth(kind);
    QPen chosen;
    if (m_nColourMode == 0 && colour && pen) {
        // The caller owns the made pen. A monochrome set keeps its common
        // colour for objects with colours of their own too.
        const CICDrawParams& p = Params();
        *pen = SolidPen(width, p.m_bMonochrome ? p.m_crCommon : *colour);
        chosen = *pen;
    } else {
        // The table has the length given by the last SetColourMode, which can differ from the
        // kinds of the set bound now, so the index is checked against the table itself.
        if (kind < 0 || kind >= int(m_pens.size()))
            throw CInvalidArgException();
        if (!m_pens[size_t(kind)])
            return std::nullopt;
        chosen = *m_pens[size_t(kind)];
    }
    if (!dc)
        return std::nullopt;
    QPen previous = dc->pen();
    dc->setPen(chosen);
    return previous;
}

void CICDrawVectorWindow::SetColourMode(int mode, const uint32_t* colour, int fillStyle, const uint32_t* fillColour,
                                        const uint32_t* hatchColour)
{
    const CICDrawParams& p = Params();
    m_nColourMode = mode;
    m_nFillStyle = p.m_bFillPieces ? fillStyle : 0;
    // Emptying first matters: fill style 0, or style 2 without a fill colour, sets no fill brush
    // below and must not keep the former one.
    DeleteGdiObjects();

    // The fill style can replace this colour. In mode 1 with style 2, for example, the pens take
    // the common colour and not the background; styles 3 to 7 give them the hatch colour.
    std::optional<uint32_t> all = GetModeColour(mode, colour);
    if (m_nFillStyle == 1) {
        m_fillBrush = QBrush(ToQColor(p.m_crBackground));
    } else if (m_nFillStyle == 2) {
        if (fillColour)
            m_fillBrush = QBrush(ToQColor(*fillColour));
        all = p.m_crCommon;
    } else if (m_nFillStyle >= 3 && m_nFillStyle <= 7) {
        const uint32_t hatch = hatchColour ? *hatchColour : p.m_crCommon;
        m_fillBrush = QBrush(ToQColor(hatch), HatchPattern(m_nFillStyle));
        all = hatch;
        if (fillColour)
            m_fillColour = *fillColour;
    }
    m_displayBrush = QBrush(ToQColor(p.m_crDisplay));

    const int kinds = p.GetKindCount();
    // Resizes the table to the bound set's kinds before each place is filled.
    m_pens.assign(size_t(kinds), std::nullopt);
    for (int k = 0; k < kinds; ++k)
        m_pens[size_t(k)] = SolidPen(GetPenWidth(k), all ? *all : GetKindColour(k));
}

void CICDrawVectorWindow::DrawBezier(QPainter* dc, CICGeomSplain* line)
{
    CICDrawVector::DrawBezier(dc, line);
    std::vector<QPoint> points(size_t(line->GetBezierCount()));
    for (int i = 0; i < int(points.size()); ++i) {
        double x = 0, y = 0;
        line->GetBezierPoint(i, &x, &y);
        points[size_t(i)] = QPoint(RoundToInt(x), RoundToInt(y));
    }
    DrawPolyBezier(points.data(), int(points.size()), dc);
}

int CICDrawVectorWindow::DrawPolyBezier(const QPoint* points, int count, QPainter* dc)
{
    return GetView().PolyBezierScrolled(points, count, dc);
}

int CICDrawVectorWindow::DrawSegment(double x1, double y1, double x2, double y2, QPainter* dc)
{
    return GetView().DrawClippedSegment(x1, y1, x2, y2, dc);
}

QPointF CICDrawVectorWindow::DeviceToClient(double x, double y) const
{
    return GetView().DeviceToClient(x, y);
}

void CICDrawVectorWindow::PointToLogical(QPoint& point)
{
    GetView().DeviceToLogical(point);
}

void CICDrawVectorWindow::RectToLogical(QRect& rect)
{
    GetView().DeviceToLogical(rect);
}

void CICDrawVectorWindow::PointsToLogical(QPoint* points, int count)
{
    GetView().DeviceToLogical(points, count);
}

void CICDrawVectorWindow::PointToDevice(QPoint& point)
{
    GetView().LogicalToDevice(point);
}

void CICDrawVectorWindow::RectToDevice(QRect& rect)
{
    GetView().LogicalToDevice(rect);
}

void CICDrawVectorWindow::PointsToDevice(QPoint* points, int count)
{
    GetView().LogicalToDevice(points, count);
}
