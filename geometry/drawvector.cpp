/*
 * Carries drawing from world coordinates to device coordinates and lays out line-font text on
 * segments and inside contours. World points pass through up to two transforms, an offset, a y
 * factor, an optional correction and the scale. Text goes the same way: a layout method chooses
 * height and position, a placement turns glyph units into world units, and glyph strokes and arcs
 * become short segments that end in DrawSegment. In this class DrawSegment and the pen and
 * logical-coordinate methods do nothing, so the code here supplies the geometry and not the
 * output. The scale divides many sizes and must be set to a non-zero value first.
 */
#include "geometry/drawvector.h"

#include "geometry/environment.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"
#include "geometry/drawparams.h"
#include "geometry/linefont.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

KV_IMPLEMENT_DYNCREATE(CICDrawVector, CObject)

// ---- primitives -----------------------------------------------------------

int CICDrawVector::DrawLine(double x1, double y1, double x2, double y2, QPainter* dc)
{
    return DrawSegment(x1, y1, x2, y2, dc);
}

int CICDrawVector::DrawCross(double x, double y, double halfWidth, double halfHeight, QPainter* dc)
{
    // Both strokes are attempted before the results are combined; joining the calls directly with
    // || would skip the second after a success.
    const int a = DrawSegment(x - halfWidth, y, x + halfWidth, y, dc);
    const int b = DrawSegment(x, y - halfHeight, x, y + halfHeight, dc);
    return a || b ? 1 : 0;
}

void CICDrawVector::MarkFlow(int) {}

void CICDrawVector::DrawBezier(QPainter*, CICGeomSplain* line)
{
    // Without the device correction the way to device coordinates is
    // affine: the curve itself is carried over. A spline rebuilt through
    // carried nodes is another curve.
    if (!m_bCorrection) {
        // The images of the origin and the two unit points give the whole affine map: the origin's
        // image is the shift, and the differences from it are the matrix columns. With scale 2,
        // offset x 5 and no transforms, (0,0) goes to x = 10 and (1,0) to x = 12, so the x
        // coefficient is 2.
        double e = 0, f = 0, ax = 0, ay = 0, bx = 0, by = 0;
        WorldToDeviceExact(0, 0, e, f);
        WorldToDeviceExact(1, 0, ax, ay);
        WorldToDeviceExact(0, 1, bx, by);
        line->TransformAffine(ax - e, bx - e, ay - f, by - f, e, f);
        return;
    }
    // The correction is not affine, so each node is mapped by itself and the curve is rebuilt once
    // all of them are in place. In both branches the caller's spline is changed.
    for (int i = 0; i < line->GetNodeCount(); ++i) {
        double x = 0, y = 0;
        line->GetNodeXY(i, &x, &y);
        // The same variables can be input and output here because the inputs are passed by value.
        WorldToDeviceExact(x, y, x, y);
        line->SetNodeXY(i, x, y);
    }
    line->Rebuild(0);
}

int CICDrawVector::IsWindow() const
{
    return 0;
}

// An empty result tells RestorePen that there is no earlier pen to put back.
std::optional<QPen> CICDrawVector::SelectPen(int, const uint32_t*, QPainter*, QPen*)
{
    return std::nullopt;
}

int CICDrawVector::DrawPolyBezier(const QPoint*, int, QPainter*)
{
    return 0;
}

void CICDrawVector::SetColourMode(int, const uint32_t*, int, const uint32_t*, const uint32_t*) {}

int CICDrawVector::DrawSegment(double, double, double, double, QPainter*)
{
    return 0;
}

// Only the pointer is kept, and each mapping follows it, so the transform must stay alive while it
// is set. Null means that this stage is skipped.
void CICDrawVector::SetTransform(CICTransformRotor* transform)
{
    m_pTransform1 = transform;
}

void CICDrawVector::PointToLogical(QPoint&) {}
void CICDrawVector::RectToLogical(QRect&) {}
void CICDrawVector::PointsToLogical(QPoint*, int) {}
void CICDrawVector::PointToDevice(QPoint&) {}
void CICDrawVector::RectToDevice(QRect&) {}
void CICDrawVector::PointsToDevice(QPoint*, int) {}
// Device and client coordinates coincide in this class.
QPointF CICDrawVector::DeviceToClient(double x, double y) const { return QPointF(x, y); }

void CICDrawVector::RestorePen(QPainter* dc, const std::optional<QPen>& previous)
{
    if (dc && previous)
        dc->setPen(*previous);
}

// ---- mapping --------------------------------------------------------------

void CICDrawVector::WorldToDeviceExact(double x, double y, double& X, double& Y) const
{
    // The order is fixed: the offset applies to transformed coordinates, and the correction works
    // on values that already have the y factor but not yet the scale.
    ApplyTransforms(x, y);
    const double xo = x + m_offset.x;
    const double yo = (y + m_offset.y) * m_dYFactor;
    double xc = xo, yc = yo;
    if (m_bCorrection) {
        // The x factor slides linearly from m_dK1 at yo = 0 to m_dK2 at yo = m_dL1, and the y
        // factor likewise from m_dK3 to m_dK4 along x. With m_dL1 = 1000, m_dK1 = 1, m_dK2 = 1.02
        // and xo = yo = 500, the factor is 1.01 and xc is 505. Both lines read the uncorrected xo
        // and yo, so neither result feeds the other. m_dL1 and m_dL2 must not be zero.
        xc = xo * ((m_dL1 - yo) * m_dK1 / m_dL1 + yo * m_dK2 / m_dL1);
        yc = yo * ((m_dL2 - xo) * m_dK3 / m_dL2 + xo * m_dK4 / m_dL2);
    }
    X = xc * m_dScale;
    Y = yc * m_dScale;
}

void CICDrawVector::WorldToDevice(double x, double y, int& X, int& Y) const
{
    double dx = 0, dy = 0;
    WorldToDeviceExact(x, y, dx, dy);
    X = RoundToInt(dx);
    Y = RoundToInt(dy);
}

// Undoes the steps of WorldToDeviceExact in reverse order, second transform before first. It is
// the inverse of that method while m_bCorrection is 0. The scale and the y factor are divisors and
// must not be zero.
void CICDrawVector::DeviceToWorldExact(double X, double Y, double& x, double& y) const
{
    x = X / m_dScale - m_offset.x;
    y = Y / (m_dYFactor * m_dScale) - m_offset.y;
    if (m_pTransform2)
        m_pTransform2->TransformBack(x, y);
    if (m_pTransform1)
        m_pTransform1->TransformBack(x, y);
}

void CICDrawVector::DeviceToWorld(int X, int Y, double& x, double& y) const
{
    DeviceToWorldExact(X, Y, x, y);
}

void CICDrawVector::ApplyTransforms(double& x, double& y) const
{
    if (m_pTransform1)
        m_pTransform1->Transform(x, y);
    if (m_pTransform2)
        m_pTransform2->Transform(x, y);
}

// The scaled lengths are derived from the scale, so a change of scale goes through here to keep
// the three in step.
void CICDrawVector::SetScale(double scale)
{
    m_dScale = scale;
    m_dScaledL1 = scale * m_dL1;
    m_dScaledL2 = scale * m_dL2;
}

// The y factor is read from the setting again, so a value set along with a correction does not
// outlive it.
void CICDrawVector::ResetCorrection()
{
    m_bCorrection = 0;
    m_dYFactor = GetYScaleFactorSetting();
}

// ---- rectangles and clipping ----------------------------------------------

void CICDrawVector::SetClipRect(int left, int top, int right, int bottom)
{
    m_rectClip = CICDRect(left, top, right, bottom);
}

void CICDrawVector::SetDrawingExtent(int left, int top, int right, int bottom)
{
    m_rectExtent = CICDRect(left, top, right, bottom);
}

void CICDrawVector::SetVisibleRect(int left, int top, int right, int bottom)
{
    m_rectVisible = CICDRect(left, top, right, bottom);
}

void CICDrawVector::SetVisibleRect(const CICDRect& rect)
{
    m_rectVisible = rect;
}

void CICDrawVector::GetVisibleRect(double& left, double& top, double& right, double& bottom) const
{
    left = m_rectVisible.left;
    top = m_rectVisible.top;
    right = m_rectVisible.right;
    bottom = m_rectVisible.bottom;
}

namespace {

// Cuts the segment to lo <= u <= hi, moving the outside ends onto the
// bound and interpolating v; false when both ends lie on one side.
bool ClipAxis(double& u1, double& v1, double& u2, double& v2, double lo, double hi)
{
    if ((u1 < lo && u2 < lo) || (u1 > hi && u2 > hi))
        return false;
    // The cuts use the original ends, so moving the first does not disturb the second. For (-10,
    // 0) to (10, 20) with bounds 0 and 5, the ends become (0, 10) and (5, 15).
    const double su1 = u1, sv1 = v1, su2 = u2, sv2 = v2;
    // The division is reached only when one end is outside a bound. The other end is then not
    // beyond that same bound, so su1 and su2 differ.
    auto at = [&](double u) { return sv1 + (sv2 - sv1) * (u - su1) / (su2 - su1); };
    if (su1 < lo) { u1 = lo; v1 = at(lo); }
    else if (su1 > hi) { u1 = hi; v1 = at(hi); }
    if (su2 < lo) { u2 = lo; v2 = at(lo); }
    else if (su2 > hi) { u2 = hi; v2 = at(hi); }
    return true;
}

} // namespace

// Returns 1 with the ends moved into the clip rectangle, or 0 with the arguments untouched,
// because the cutting is done on copies. A segment shorter than 0.0001 counts as nothing to draw.
int CICDrawVector::ClipSegment(double& x1, double& y1, double& x2, double& y2) const
{
    if (ManhattanDistance2d(x1, y1, x2, y2) < 0.0001)
        return 0;
    double cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    const CICDRect& r = m_rectClip;
    if (!ClipAxis(cx1, cy1, cx2, cy2, std::min(r.left, r.right), std::max(r.left, r.right)))
        return 0;
    // The second cut swaps the roles of x and y and works on the ends left by the first. A segment
    // that passes outside a corner survives the cut in x and is rejected here.
    if (!ClipAxis(cy1, cx1, cy2, cx2, std::min(r.top, r.bottom), std::max(r.top, r.bottom)))
        return 0;
    x1 = cx1;
    y1 = cy1;
    x2 = cx2;
    y2 = cy2;
    return 1;
}

// ---- sizes from the parameter set -------------------------------------------

double CICDrawVector::GetObjectSize(int kind) const
{
    if (!m_pParams)
        return 10.0 / m_dScale;
    const double size = m_pParams->GetKindSize(kind);
    return m_pParams->m_bSizeFollowsScale ? size : size / m_dScale;
}

// The line width is returned as stored, with no division by the scale.
double CICDrawVector::GetObjectWidth(int kind) const
{
    return m_pParams ? m_pParams->GetKindLineWidth(kind) : 0.0;
}

// Here the block's own flag decides about the scale, not the set's m_bSizeFollowsScale. The block
// must not be null.
double CICDrawVector::GetInscriptionHeight(const CICDrawInscriptionParams* block) const
{
    const double h = block->m_fontParams.m_nMaxHeight;
    return block->m_bFontInPieceScale ? h : h / m_dScale;
}

// Takes 0 for the straight notch and 1 for the slanted one; other values, or no parameter set,
// give 0.
double CICDrawVector::GetNotchCrossbar(int slanted) const
{
    if (!m_pParams || (slanted != 0 && slanted != 1))
        return 0.0;
    const double v = slanted ? m_pParams->m_cleave.m_dSlantNotchCrossbar : m_pParams->m_cleave.m_dNotchCrossbar;
    return m_pParams->m_bSizeFollowsScale ? v : v / m_dScale;
}

double CICDrawVector::GetWideNotchBaseWidth() const
{
    if (!m_pParams)
        return 0.0;
    const double v = m_pParams->m_cleave.m_dBaseWidth;
    return m_pParams->m_bSizeFollowsScale ? v : v / m_dScale;
}

double CICDrawVector::GetWideNotchEndWidth() const
{
    if (!m_pParams)
        return 0.0;
    const double v = m_pParams->m_cleave.m_dEndWidth;
    return m_pParams->m_bSizeFollowsScale ? v : v / m_dScale;
}

int CICDrawVector::GetKindCount() const
{
    return m_pParams ? m_pParams->GetKindCount() : int(DRAWKIND_COUNT);
}

// Without a parameter set each kind counts as drawn. With one, an index outside its array throws
// from GetKind.
bool CICDrawVector::IsKindDrawn(int kind) const
{
    return m_pParams ? m_pParams->IsKindDrawn(kind) : true;
}

// ---- line-font text -------------------------------------------------------

namespace {

// Letters are replaced one for one, so the length and the character indexes stay valid. The
// argument is a copy, and the caller's text is unchanged.
QString WithoutYo(QString text)
{
    text.replace(QChar(0x0451), QChar(0x0435));   // ё -> е
    text.replace(QChar(0x0401), QChar(0x0415));   // Ё -> Е
    return text;
}

// A break is the two characters backslash and n, not a newline character. Both must lie before
// end, so a backslash in the last place is ordinary text.
bool IsLineBreakAt(const QString& text, int i, int end)
{
    return text.at(i) == QLatin1Char('\\') && i + 1 < end && text.at(i + 1) == QLatin1Char('n');
}

// The result is a divisor for the callers, so a height that is not positive is replaced by 1.
double UnitsPerHeight(const CICLineFont* font)
{
    return font->GetUnitsPerHeight() > 0 ? font->GetUnitsPerHeight() : 1.0;
}

// Nearer hits than this along a contour are one crossing (a vertex shared by
// two edges).
constexpr double kContourHitMerge = 1.0;

} // namespace

void CICDrawVector::DrawGlyphSegment(double x1, double y1, double x2, double y2,
                                     const CICTransformRotorZoom& placement, QPainter* dc)
{
    // A mirroring transform would turn the letters over, so y is flipped beforehand in the glyph's
    // own axes and the two flips cancel.
    const bool mirrored = m_pTransform1 && m_pTransform1->m_bMirror;
    auto map = [&](double x, double y, int& X, int& Y) {
        if (mirrored)
            y = -y;
        placement.TransformXY(x, y);
        // Ends are rounded to whole device units here. Strokes that share a point get the same
        // rounded point and so meet without a gap.
        WorldToDevice(x, y, X, Y);
    };
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    map(x1, y1, X1, Y1);
    map(x2, y2, X2, Y2);
    DrawSegment(X1, Y1, X2, Y2, dc);
}

// Draws the arc as up to steps chords.
void CICDrawVector::DrawGlyphArc(double cx, double cy, double r, double start, double step, int steps, double end,
                                 const CICTransformRotorZoom& placement, QPainter* dc)
{
    double px = cx + r * std::cos(start), py = cy + r * std::sin(start);
    for (int i = 1; i <= steps; ++i) {
        // The angle is computed from the start each time, so rounding errors do not add up along
        // the arc.
        const double a = start + i * step;
        const double nx = cx + r * std::cos(a), ny = cy + r * std::sin(a);
        DrawGlyphSegment(px, py, nx, ny, placement, dc);
        px = nx;
        py = ny;
        // Stops when the end angle is reached, even if steps allows more.
        if (std::fabs(a - end) < 0.001)
            break;
    }
}

// x and y are the current point: the arc begins there, and they return its end, rounded to whole
// glyph units. A radius of 10 from (10, 0) with start octant 0 and count 2 has its centre at (0,
// 0), takes 8 chords and ends at (0, 10). A negative count turns the other way.
void CICDrawVector::DrawOctantArc(double radius, int startOctant, int octantCount, double& x, double& y,
                                  const CICLineFont*, const CICTransformRotorZoom& placement, QPainter* dc)
{
    if (octantCount == 0) {
        x = RoundToInt(x);
        y = RoundToInt(y);
        return;
    }
    // Centre from the current point: the arc starts at angle k * pi/4.
    static const double kCentre[8][2] = {{-1, 0}, {-0.7071067, -0.7071067}, {0, -1}, {0.7071067, -0.7071067},
                                         {1, 0},  {0.7071067, 0.7071067},   {0, 1},  {-0.7071067, 0.7071067}};
    const double r = radius;
    // C++ keeps the sign of the remainder, so 8 is added to bring a negative octant into 0..7: -1
    // becomes 7.
    const int k = ((startOctant % 8) + 8) % 8;
    const double cx = x + kCentre[k][0] * r, cy = y + kCentre[k][1] * r;
    // The step is a sixteenth of pi, four steps to an octant.
    const double step = (octantCount > 0 ? 1 : -1) * 0.19634954084936207;
    const double start = k * kGeomPi / 4;
    const double end = start + octantCount * kGeomPi / 4;
    // A count beyond a whole turn still draws the circle only once.
    const int steps = 4 * std::min(std::abs(octantCount), 8);
    DrawGlyphArc(cx, cy, r, start, step, steps, end, placement, dc);
    // The end point follows the full count, even where drawing stopped after one turn: a count of
    // 10 ends where a count of 2 would.
    x = RoundToInt(cx + r * std::cos(end));
    y = RoundToInt(cy + r * std::sin(end));
}

void CICDrawVector::DrawBulgeArc(double x1, double y1, double x2, double y2, int bulge, const CICLineFont*,
                                 const CICTransformRotorZoom& placement, QPainter* dc)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double c = std::sqrt(dx * dx + dy * dy);
    // The height of the arc over its chord, as a signed share of the chord length. A bulge of 127
    // gives half the chord, which is a semicircle.
    const double h = c * bulge / 254.0;
    // Coincident ends make h zero too, so the divisions by c and h below are not reached with
    // zero.
    if (bulge == 0 || h == 0.0) {
        DrawGlyphSegment(x1, y1, x2, y2, placement, dc);
        return;
    }
    // For the chord (0, 0) to (10, 0) and bulge 127, h and R are 5 and the centre is (5, 0). The
    // angle runs from pi to 2 pi, so the arc passes through (5, -5).
    const double R = (c * c / 4 + h * h) / (2 * std::fabs(h));
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const double ux = (h > 0 ? -dy : dy) / c, uy = (h > 0 ? dx : -dx) / c;
    const double cx = mx + ux * (R - std::fabs(h)), cy = my + uy * (R - std::fabs(h));
    double a0 = std::atan2(y1 - cy, x1 - cx);
    double a1 = std::atan2(y2 - cy, x2 - cx);
    // atan2 jumps at pi, so a full turn is added where needed: the angle must rise for a positive
    // bulge and fall for a negative one.
    if (h > 0 && a1 < a0)
        a1 += 2 * kGeomPi;
    if (h < 0 && a0 < a1)
        a0 += 2 * kGeomPi;
    DrawGlyphArc(cx, cy, R, a0, (a1 - a0) / 4, 4, a1, placement, dc);
}

// Walks a point list in which some entries are markers. After a pen-up marker the next point
// becomes the current point without a stroke: A, B, pen-up, C, D draws A-B and C-D. An arc marker
// holds its radius or bulge in y, and the entry after it holds the rest of the arc's data.
void CICDrawVector::DrawGlyph(int code, const CICLineFont* font, const CICTransformRotorZoom& placement, QPainter* dc)
{
    if (!font)
        return;
    const int count = font->GetGlyphPointCount(code);
    if (count <= 0)
        return;
    auto isArc = [&](int j) { return font->IsOctantMarker(code, j) || font->IsBulgeMarker(code, j); };
    auto isMarker = [&](int j) { return font->IsPenUpMarker(code, j) || isArc(j); };
    QPoint p0 = font->GetGlyphPoint(code, 0);
    double cx = 0, cy = 0;   // the current point
    if (!isMarker(0)) {
        cx = p0.x();
        cy = p0.y();
    }
    bool lastWasArc = false;
    for (int i = 1; i < count; ++i) {
        const QPoint p = font->GetGlyphPoint(code, i);
        const bool prevPenUp = font->IsPenUpMarker(code, i - 1) != 0;
        if (prevPenUp && !isArc(i)) {
            cx = p.x();
            cy = p.y();
        }
        // Skips entries that have no stroke of their own: the point after a pen-up, the data entry
        // of the arc before it, and the pen-up marker itself.
        if (prevPenUp || isArc(i - 1) || font->IsPenUpMarker(code, i))
            continue;
        if (font->IsOctantMarker(code, i)) {
            // A marker at the very end has no data entry to read, so the glyph stops there.
            if (i + 1 >= count)
                break;
            const QPoint sc = font->GetGlyphPoint(code, i + 1);
            // The data entry holds the start octant in x and the octant count in y.
            DrawOctantArc(p.y(), sc.x(), sc.y(), cx, cy, font, placement, dc);
            lastWasArc = true;
        } else if (font->IsBulgeMarker(code, i)) {
            if (i + 1 >= count)
                break;
            const QPoint e = font->GetGlyphPoint(code, i + 1);
            // Here the data entry is the end point of the arc, and it becomes the current point.
            DrawBulgeArc(cx, cy, e.x(), e.y(), p.y(), font, placement, dc);
            cx = e.x();
            cy = e.y();
            lastWasArc = true;
        } else {
            const QPoint q = font->GetGlyphPoint(code, i - 1);
            // After an arc the previous entry is arc data and may not be a position, so the stroke
            // starts from the current point instead.
            const double fx = lastWasArc ? cx : q.x(), fy = lastWasArc ? cy : q.y();
            DrawGlyphSegment(fx, fy, p.x(), p.y(), placement, dc);
            cx = p.x();
            cy = p.y();
            lastWasArc = false;
        }
    }
}

// Moves the caller's placement past the drawn characters. The factor f must be the one the
// placement was built with, since advances are in font units and the moves in world units.
void CICDrawVector::DrawTextAlong(const QString& text, int first, int end, const CICLineFont* font,
                                  CICTransformRotorZoom& placement, double f, QPainter* dc)
{
    for (int i = first; i < end; ++i) {
        const int code = text.at(i).unicode();
        DrawGlyph(code, font, placement, dc);
        placement.MoveAlong(font->GetAdvance(code) * f);
    }
}

void CICDrawVector::DrawTextOnSegment(const QString& text, double x1, double y1, double x2, double y2,
                                      QPainter* dc, const CICDrawInscriptionParams* block, int useMinimumHeight)
{
    const double length = Distance2dPlain(x1, y1, x2, y2);
    if (length < 0.0001 || !block || !block->GetFont())
        return;
    const CICLineFont* font = block->GetFont();
    const QString t = WithoutYo(text);
    const int W = font->GetTextAdvance(t);
    if (W <= 0)
        return;
    const CICLineFontParams& fp = block->m_fontParams;
    const bool pieceScale = block->m_bFontInPieceScale != 0;
    double H = useMinimumHeight ? fp.m_nMinHeight : fp.m_nMaxHeight;
    double Hmin = fp.m_nMinHeight;
    double rise = fp.m_nRise;
    // Heights and rise that are not in piece scale are divided by the scale, so that they keep
    // their size on the device.
    if (!pieceScale) {
        H /= m_dScale;
        Hmin /= m_dScale;
        rise /= m_dScale;
    }
    const double U = UnitsPerHeight(font);
    double f = H / U;
    if (fp.m_nAlignment == CICLineFontParams::AlignJustify) {
        // Justified text is stretched to the segment but kept within the two heights. With length
        // 300, W 200, U 20 and heights 10 to 40, f is 1.5; with W 100 it would be 3 and is cut to
        // 2, leaving 100 to spare. The lower limit is applied last and wins if the limits
        // conflict.
        f = length / W;
        if (f > H / U)
            f = H / U;
        if (f < Hmin / U)
            f = Hmin / U;
    }
    CICTransformRotorZoom placement(x1, y1, x2, y2, f);
    const double spare = length - W * f;
    switch (fp.m_nAlignment) {
    case CICLineFontParams::AlignCentre:
        placement.MoveAlong(spare / 2);
        break;
    case CICLineFontParams::AlignRight:
        placement.MoveAlong(spare);
        break;
    case CICLineFontParams::AlignJustify:
        // Text too long even at the smallest height starts at the segment's start and runs past
        // its end. Centred or right-aligned text has a negative spare then and shifts back.
        if (spare > 0)
            placement.MoveAlong(spare / 2);
        break;
    default:
        break;
    }
    // Matches the flip in DrawGlyphSegment, so that the text stays on the same side of the
    // segment.
    if (m_pTransform1 && m_pTransform1->m_bMirror)
        rise = -rise;
    placement.MoveLocal(0, rise);
    DrawTextAlong(t, 0, int(t.size()), font, placement, f, dc);
}

void CICDrawVector::DrawTextOnSegment(const QString& text, const CICGeomSegment* base, QPainter* dc,
                                      const CICDrawInscriptionParams* block, int useMinimumHeight)
{
    DrawTextOnSegment(text, base->x1, base->y1, base->x2, base->y2, dc, block, useMinimumHeight);
}

// Returns positions along the line as fractions of x1,y1 to x2,y2, in the order of the contour's
// edges and not sorted. Unless bounded is set, the line extends beyond both ends, so values below
// 0 or above 1 occur.
QVector<double> CICDrawVector::IntersectContour(const QVector<QPoint>& contour, double x1, double y1, double x2,
                                                double y2, int bounded, double minDistance) const
{
    QVector<double> params;
    QVector<QPointF> hits;
    const int n = int(contour.size());
    if (n < 2)
        return params;
    const double eps = m_pEnvironment ? m_pEnvironment->GetCalculatorStep() : kGeomSolverEps;
    for (int i = 0; i < n; ++i) {
        // The remainder joins the last point to the first, so the contour is treated as closed.
        const QPoint e1 = contour[i], e2 = contour[(i + 1) % n];
        double te = 0, tl = 0;
        if (IntersectSegments(eps, e1.x(), e1.y(), e2.x(), e2.y(), x1, y1, x2, y2, &te, &tl, nullptr, nullptr) < 0)
            continue;
        if (te < -0.0001 || te > 1)
            continue;
        if (bounded && (tl < 0 || tl > 1))
            continue;
        const QPointF hit(e1.x() + (e2.x() - e1.x()) * te, e1.y() + (e2.y() - e1.y()) * te);
        // A line through a vertex hits two edges at one place. Keeping both hits would upset the
        // pairing in GetContourChord.
        const bool known = std::any_of(hits.begin(), hits.end(), [&](const QPointF& h) {
            return ManhattanDistance2d(h.x(), h.y(), hit.x(), hit.y()) < minDistance;
        });
        if (known)
            continue;
        hits.append(hit);
        params.append(tl);
    }
    return params;
}

// Finds where the endless line crosses the contour and returns a chord that runs the same way as
// the line. Fewer than two crossings give false and leave the outputs unset.
bool CICDrawVector::GetContourChord(const QVector<QPoint>& contour, double x1, double y1, double x2, double y2,
                                    int mode, double& cx1, double& cy1, double& cx2, double& cy2) const
{
    QVector<double> t = IntersectContour(contour, x1, y1, x2, y2, 0, kContourHitMerge);
    if (t.size() < 2)
        return false;
    std::sort(t.begin(), t.end());
    double t1 = t.front(), t2 = t.back();
    // Sorted crossings pair up as entry and exit, and the longest pair wins. For 0, 0.2, 0.5 and 1
    // this gives 0.5 to 1, while the extreme mode gives 0 to 1 and spans the gap.
    if (mode == ChordPair) {
        double best = -1;
        for (int i = 0; i + 1 < int(t.size()); i += 2) {
            if (t[i + 1] - t[i] > best) {
                best = t[i + 1] - t[i];
                t1 = t[i];
                t2 = t[i + 1];
            }
        }
    }
    cx1 = x1 + (x2 - x1) * t1;
    cy1 = y1 + (y2 - y1) * t1;
    cx2 = x1 + (x2 - x1) * t2;
    cy2 = y1 + (y2 - y1) * t2;
    return true;
}

// Stacks lines parallel to the axis and returns how many characters they take; the text length
// means that it fits. The lines come back ordered by reading, each with its character range.
int CICDrawVector::LayoutTextLines(const QVector<QPoint>& contour, double ax1, double ay1, double ax2, double ay2,
                                   const QString& text, const CICLineFont* font, double h, double gap, int maxLines,
                                   QVector<TextLine>& lines) const
{
    lines.clear();
    const double axisLength = Distance2dPlain(ax1, ay1, ax2, ay2);
    if (axisLength < 0.0001 || !font)
        return 0;
    double q = h + gap;
    // With a mirroring transform the stack grows the other way, so the lines still read in order.
    if (m_pTransform1 && m_pTransform1->m_bMirror)
        q = -q;
    const double nx = -(ay2 - ay1) / axisLength, ny = (ax2 - ax1) / axisLength;

    // The usable line at an offset: the base chord trimmed by the chord at
    // the top of the text.
    auto lineAt = [&](double offset, TextLine& out) {
        double b1x, b1y, b2x, b2y, t1x, t1y, t2x, t2y;
        if (!GetContourChord(contour, ax1 + nx * offset, ay1 + ny * offset, ax2 + nx * offset, ay2 + ny * offset,
                             ChordExtreme, b1x, b1y, b2x, b2y))
            return false;
        const double top = offset + q;
        if (!GetContourChord(contour, ax1 + nx * top, ay1 + ny * top, ax2 + nx * top, ay2 + ny * top, ChordExtreme,
                             t1x, t1y, t2x, t2y))
            return false;
        out = TextLine{b1x, b1y, b2x, b2y, 0, 0};
        const double len = Distance2dPlain(b1x, b1y, b2x, b2y);
        if (len >= 1e-8) {
            const double ux = (b2x - b1x) / len, uy = (b2y - b1y) / len;
            // The ends of the top chord are projected onto the base chord, and the narrower
            // stretch is kept. A base from 0 to 100 under a top from 10 to 80 gives a line from 10
            // to 80.
            const double s = (t1x - b1x) * ux + (t1y - b1y) * uy;
            const double e = (t2x - b1x) * ux + (t2y - b1y) * uy;
            if (s > 0) {
                out.x1 = b1x + ux * s;
                out.y1 = b1y + uy * s;
            }
            if (e < len) {
                out.x2 = b1x + ux * e;
                out.y2 = b1y + uy * e;
            }
        }
        return true;
    };
    const int n = int(text.size());
    // Characters from the first line on; the number placed.
    auto distribute = [&]() {
        int pos = 0;
        for (TextLine& line : lines) {
            line.first = pos;
            const double len = Distance2dPlain(line.x1, line.y1, line.x2, line.y2);
            line.end = font->FitChars(text, h, len, pos);
            pos = line.end;
        }
        return pos;
    };
    // Shorter text at the front can leave trailing lines empty; one line is kept in any case.
    auto dropUnused = [&]() {
        while (lines.size() > 1 && lines.back().first >= n)
            lines.removeLast();
    };

    TextLine first;
    double offTop = 0, offBottom = 0;
    bool found = false;
    // Looks for the first line on the axis, then in steps of half a line up to 4.5 lines on one
    // side, and only then on the other side.
    for (int i = 0; i < 19 && !found; ++i) {
        const int g = i < 10 ? i : 9 - i;   // 0..9, then -1..-9
        const double offset = g * q / 2;
        if (lineAt(offset, first)) {
            found = true;
            offTop = offBottom = offset;
        }
    }
    if (!found)
        return 0;
    first.first = 0;
    first.end = n;
    lines.append(first);
    // With a single line the whole text is assigned without measuring it against the width.
    if (maxLines <= 1)
        return n;
    int placed = distribute();
    if (placed >= n) {
        dropUnused();
        return placed;
    }
    // Even numbers add a line in front, odd ones behind, so the block grows around the first line.
    // A side without room is skipped and its offset stays, while the other side can still grow.
    for (int number = 2; number <= maxLines; ++number) {
        TextLine line;
        if (number % 2 == 0) {
            if (!lineAt(offTop + q, line))
                continue;
            offTop += q;
            lines.prepend(line);
        } else {
            if (!lineAt(offBottom - q, line))
                continue;
            offBottom -= q;
            lines.append(line);
        }
        placed = distribute();
        if (placed >= n) {
            dropUnused();
            return placed;
        }
    }
    return placed;
}

// Returns 1 if the text fits at one of the tried heights, also when only measuring. The early
// returns set the line count to 0 and leave bounds untouched.
int CICDrawVector::DrawTextInContour(const QVector<QPoint>& contour, double ax1, double ay1, double ax2, double ay2,
                                     const QString& text, QPainter* dc, const CICDrawInscriptionParams* block,
                                     int maxLines, int measureOnly, int drawEvenIfNotFitting, QRect* bounds,
                                     int* lineCount)
{
    if (lineCount)
        *lineCount = 0;
    const double axisLength = Distance2dPlain(ax1, ay1, ax2, ay2);
    if (axisLength < 0.0001 || !block || !block->GetFont())
        return 0;
    const CICLineFont* font = block->GetFont();
    const QString t = WithoutYo(text);
    if (font->GetTextAdvance(t) <= 0)
        return 0;
    const CICLineFontParams& fp = block->m_fontParams;
    double Hmax = fp.m_nMaxHeight, Hmin = fp.m_nMinHeight, gap = fp.m_nRise;
    if (!block->m_bFontInPieceScale) {
        Hmax /= m_dScale;
        Hmin /= m_dScale;
        gap /= m_dScale;
    }
    QVector<TextLine> lines;
    bool fitted = false;
    double h = Hmin;
    for (int k = 3; k >= 0; --k) {
        // Tries four heights from largest to smallest: with 10 and 40 these are 40, 30, 20 and 10.
        // If none fits, h and lines stay as the smallest height left them, and they are what gets
        // measured or drawn.
        h = Hmin + k * (Hmax - Hmin) / 3;
        if (LayoutTextLines(contour, ax1, ay1, ax2, ay2, t, font, h, gap, maxLines, lines) >= int(t.size())) {
            fitted = true;
            break;
        }
    }
    const bool mirrored = m_pTransform1 && m_pTransform1->m_bMirror;
    const double nx = -(ay2 - ay1) / axisLength, ny = (ax2 - ax1) / axisLength;
    if (bounds) {
        // The box starts from the axis, so it is defined even when no line was found.
        double minX = std::min(ax1, ax2), maxX = std::max(ax1, ax2);
        double minY = std::min(ay1, ay2), maxY = std::max(ay1, ay2);
        const double across = h + gap;
        for (const TextLine& l : lines) {
            const double xs[4] = {l.x1, l.x2, l.x1 + nx * across, l.x2 + nx * across};
            const double ys[4] = {l.y1, l.y2, l.y1 + ny * across, l.y2 + ny * across};
            for (int i = 0; i < 4; ++i) {
                minX = std::min(minX, xs[i]);
                maxX = std::max(maxX, xs[i]);
                minY = std::min(minY, ys[i]);
                maxY = std::max(maxY, ys[i]);
            }
        }
        *bounds = QRect(QPoint(RoundToInt(minX), RoundToInt(minY)), QPoint(RoundToInt(maxX), RoundToInt(maxY)));
    }
    if ((fitted || drawEvenIfNotFitting) && !measureOnly) {
        const double U = UnitsPerHeight(font);
        const double f = h / U;
        for (const TextLine& l : lines) {
            CICTransformRotorZoom placement(l.x1, l.y1, l.x2, l.y2, f);
            const double len = Distance2dPlain(l.x1, l.y1, l.x2, l.y2);
            // The width is measured for this line's characters at the chosen height, so each line
            // is aligned by itself.
            const double w = font->GetTextWidth(t, h, l.first, l.end);
            if (fp.m_nAlignment == CICLineFontParams::AlignCentre)
                placement.MoveAlong((len - w) / 2);
            else if (fp.m_nAlignment == CICLineFontParams::AlignRight)
                placement.MoveAlong(len - w);
            placement.MoveLocal(0, mirrored ? -gap : gap);
            for (int i = l.first; i < l.end; ++i) {
                // The break is not drawn: this step passes the backslash and the loop's own step
                // passes the n.
                if (IsLineBreakAt(t, i, l.end)) {
                    ++i;
                    continue;
                }
                const int code = t.at(i).unicode();
                DrawGlyph(code, font, placement, dc);
                placement.MoveAlong(font->GetAdvance(code) * f);
            }
        }
    }
    if (lineCount)
        *lineCount = int(lines.size());
    return fitted ? 1 : 0;
}
