#pragma once
// The device-independent drawing target. It maps world coordinates (0.1 mm)
// to the drawing's integer device grid and offers the drawing primitives as
// virtual operations; the base draws nothing, so a plain instance only maps
// and measures. Targets (window, OpenGL, recorded job) derive from it.
//
// The device context of the primitives is a QPainter: the window target
// paints through it inside the view's paint event; targets that do not paint
// (the base, the recorder, OpenGL) accept and ignore it, and it may be null.

#include "geometry/dpoint.h"
#include "platform/cobject.h"

#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

class QPainter;
class CICDrawParams;
class CICDrawInscriptionParams;
class CICEnvironment;
class CICGeomSegment;
class CICGeomSplain;
class CICLineFont;
class CICTransformRotor;
class CICTransformRotorZoom;

class CICDrawVector : public CObject
{
    KV_DECLARE_DYNCREATE(CICDrawVector)
public:
    CICDrawVector() = default;
    ~CICDrawVector() override = default;
    CICDrawVector(const CICDrawVector&) = delete;
    CICDrawVector& operator=(const CICDrawVector&) = delete;

    // Primitives, in device coordinates.
    // Notch line; the base draws it as a segment.
    virtual int DrawLine(double x1, double y1, double x2, double y2, QPainter* dc);
    // Two segments through (x, y); non-zero when either drew.
    virtual int DrawCross(double x, double y, double halfWidth, double halfHeight, QPainter* dc);
    // Start of the pattern piece with this number (recorded jobs).
    virtual void MarkFlow(int number);
    // A whole smooth line from its Bezier control points. The base maps the
    // line's nodes to device coordinates in place and rebuilds it.
    virtual void DrawBezier(QPainter* dc, CICGeomSplain* line);
    virtual int IsWindow() const;
    // Selects the pen of a draw-object kind (the colour, when given with a
    // pen object in colour mode 0, overrides the kind's colour) and returns
    // the pen selected before, which the caller restores with RestorePen.
    // The base selects nothing and returns no pen.
    virtual std::optional<QPen> SelectPen(int kind, const uint32_t* colour, QPainter* dc, QPen* pen);
    // count device points as a poly-Bezier (3k + 1 points).
    virtual int DrawPolyBezier(const QPoint* points, int count, QPainter* dc);
    virtual void SetColourMode(int mode, const uint32_t* colour, int fillStyle,
                               const uint32_t* fillColour, const uint32_t* hatchColour);
    // 1 when something was drawn.
    virtual int DrawSegment(double x1, double y1, double x2, double y2, QPainter* dc);
    // Sets the first transform (not owned).
    virtual void SetTransform(CICTransformRotor* transform);
    // Conversions between device and the window's logical units.
    virtual void PointToLogical(QPoint& point);
    virtual void RectToLogical(QRect& rect);
    virtual void PointsToLogical(QPoint* points, int count);
    virtual void PointToDevice(QPoint& point);
    virtual void RectToDevice(QRect& rect);
    virtual void PointsToDevice(QPoint* points, int count);
    // A device point where a window target's painter puts it: shifted by
    // the view's scroll position and converted to pixels, as the view does
    // for segments. Objects that paint on their own (pictures) place
    // themselves with it; the base, which paints nowhere, keeps the point.
    virtual QPointF DeviceToClient(double x, double y) const;

    // Puts back a pen that SelectPen returned.
    static void RestorePen(QPainter* dc, const std::optional<QPen>& previous);

    // Mapping.
    void WorldToDevice(double x, double y, int& X, int& Y) const;
    void WorldToDeviceExact(double x, double y, double& X, double& Y) const;
    void DeviceToWorld(int X, int Y, double& x, double& y) const;
    void DeviceToWorldExact(double X, double Y, double& x, double& y) const;
    // The first, then the second transform, each when set.
    void ApplyTransforms(double& x, double& y) const;
    void SetScale(double scale);
    // Correction off, y factor taken again from the "YScaleFactor" setting.
    void ResetCorrection();

    // Rectangles: the clip rectangle in device units, the drawing extent and
    // the visible rectangle in world units (top above bottom).
    void SetClipRect(int left, int top, int right, int bottom);
    void SetDrawingExtent(int left, int top, int right, int bottom);
    void SetVisibleRect(int left, int top, int right, int bottom);
    void SetVisibleRect(const CICDRect& rect);
    void GetVisibleRect(double& left, double& top, double& right, double& bottom) const;
    // Cuts a device segment to the clip rectangle; 1 when anything remains.
    int ClipSegment(double& x1, double& y1, double& x2, double& y2) const;

    // Sizes from the active parameter set. The kind-based ones throw
    // CInvalidArgException for a kind outside the set's kind array.
    double GetObjectSize(int kind) const;
    double GetObjectWidth(int kind) const;
    double GetInscriptionHeight(const CICDrawInscriptionParams* block) const;
    double GetNotchCrossbar(int slanted) const;
    double GetWideNotchBaseWidth() const;
    double GetWideNotchEndWidth() const;
    // What drawables ask of the parameter set: the number of kinds (13 when
    // no set is bound), whether a kind is drawn (always without a set).
    int GetKindCount() const;
    bool IsKindDrawn(int kind) const;

    // Line-font text, in world coordinates.
    void DrawGlyph(int code, const CICLineFont* font, const CICTransformRotorZoom& placement, QPainter* dc);
    void DrawTextOnSegment(const QString& text, double x1, double y1, double x2, double y2, QPainter* dc,
                           const CICDrawInscriptionParams* block, int useMinimumHeight);
    void DrawTextOnSegment(const QString& text, const CICGeomSegment* base, QPainter* dc,
                           const CICDrawInscriptionParams* block, int useMinimumHeight);
    // Piece annotation fitted into a contour (integer world points); 1 when
    // the whole text fitted.
    int DrawTextInContour(const QVector<QPoint>& contour, double ax1, double ay1, double ax2, double ay2,
                          const QString& text, QPainter* dc, const CICDrawInscriptionParams* block,
                          int maxLines, int measureOnly, int drawEvenIfNotFitting, QRect* bounds,
                          int* lineCount);

    // One text line placed by LayoutTextLines: its base chord and its characters.
    struct TextLine
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int first = 0;   // index of the first character
        int end = 0;     // index after the last character
    };
    // Places the text in lines of height h along the axis inside the contour;
    // returns the number of characters placed.
    int LayoutTextLines(const QVector<QPoint>& contour, double ax1, double ay1, double ax2, double ay2,
                        const QString& text, const CICLineFont* font, double h, double gap, int maxLines,
                        QVector<TextLine>& lines) const;
    // Crossings of the line through (x1, y1)-(x2, y2) with the closed polygon,
    // as parameters along that line; hits within minDistance (Manhattan) of
    // one found before are dropped. bounded: only hits inside the segment.
    QVector<double> IntersectContour(const QVector<QPoint>& contour, double x1, double y1, double x2,
                                     double y2, int bounded, double minDistance) const;
    enum ChordMode { ChordExtreme = 0, ChordPair = 1 };
    // The chord of the line inside the polygon; false with fewer than two hits.
    bool GetContourChord(const QVector<QPoint>& contour, double x1, double y1, double x2, double y2,
                         int mode, double& cx1, double& cy1, double& cx2, double& cy2) const;
    // Arcs of the glyph outlines, in font units placed by the placement; the
    // current point (font units) moves to the arc's end.
    void DrawOctantArc(double radius, int startOctant, int octantCount, double& x, double& y,
                       const CICLineFont* font, const CICTransformRotorZoom& placement, QPainter* dc);
    void DrawBulgeArc(double x1, double y1, double x2, double y2, int bulge, const CICLineFont* font,
                      const CICTransformRotorZoom& placement, QPainter* dc);

    QString m_strName;
    int m_nColourMode = 0;        // 0 own colours, 1 background colour, 2 master colour
    double m_dScale = 1.0;        // device units per world unit
    double m_dYFactor = 1.0;
    int m_bCorrection = 0;
    double m_dK1 = 1.0, m_dK2 = 1.0, m_dK3 = 1.0, m_dK4 = 1.0;
    double m_dL1 = 1000.0, m_dL2 = 1000.0;
    double m_dScaledL1 = 1000.0, m_dScaledL2 = 1000.0;
    CICTransformRotor* m_pTransform1 = nullptr;
    CICTransformRotor* m_pTransform2 = nullptr;
    CICEnvironment* m_pEnvironment = nullptr;
    CICDrawParams* m_pParams = nullptr;
    CICDPoint m_offset;
    CICDRect m_rectClip;
    CICDRect m_rectExtent;
    CICDRect m_rectVisible;

protected:
    // The "YScaleFactor" setting; targets bound to the settings override it.
    virtual double GetYScaleFactorSetting() const { return 1.0; }

private:
    // One segment between two glyph points in font units.
    void DrawGlyphSegment(double x1, double y1, double x2, double y2, const CICTransformRotorZoom& placement,
                          QPainter* dc);
    // Steps of an arc about (cx, cy) from the angle start, until the angle
    // comes within 0.001 of end.
    void DrawGlyphArc(double cx, double cy, double r, double start, double step, int steps, double end,
                      const CICTransformRotorZoom& placement, QPainter* dc);
    void DrawTextAlong(const QString& text, int first, int end, const CICLineFont* font,
                       CICTransformRotorZoom& placement, double f, QPainter* dc);
};

// Selects a kind's pen for the lifetime of the object and restores the
// previous one afterwards, also when drawing throws.
class CICSelectedPen
{
public:
    CICSelectedPen(CICDrawVector* dv, int kind, const uint32_t* colour, QPainter* dc)
        : m_dc(dc), m_previous(dv->SelectPen(kind, colour, dc, &m_pen))
    {
    }
    ~CICSelectedPen() { CICDrawVector::RestorePen(m_dc, m_previous); }
    CICSelectedPen(const CICSelectedPen&) = delete;
    CICSelectedPen& operator=(const CICSelectedPen&) = delete;

private:
    QPainter* m_dc;
    QPen m_pen;
    std::optional<QPen> m_previous;
};
