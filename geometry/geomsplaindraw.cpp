// Drawing a spline: Bezier curves handed over whole, chords spread evenly
// or by curvature, or chords per span sized by the drawing scale; then the
// marks of its inner nodes.

#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/drawparams.h"
#include "geometry/drawvector.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Chords per span of the default mode: a fifth of a device unit's worth
// per curve step.
constexpr double kChordsPerDeviceUnit = 0.2;
// The curvature reference line runs this many half steps along the tangent.
constexpr double kTangentReach = 100.0;
// A bounded chord count: a curve step of 0 or a huge scale would ask for
// more chords than could be drawn.
constexpr double kMaxChords = 1e6;

// Draw parameters the spline reads, with their defaults when the layer has
// no parameter set.
struct SplineDrawSettings
{
    bool bezier = false;
    bool uniform = false;
    bool byCurvature = false;
    double curveStep = 1.0;
    double maxStep = 1.0;
    double maxStraightStep = 0.0;
    double smoothnessDeg = 1.0;
};

SplineDrawSettings ReadSettings(const CICDrawVector* dv)
{
    SplineDrawSettings s;
    if (const CICDrawParams* p = dv->m_pParams) {
        s.bezier = p->m_bBezier != 0;
        s.uniform = p->IsUniformCurveStep();
        s.byCurvature = p->IsStepByCurvature();
        s.curveStep = p->m_dCurveStep;
        s.maxStep = p->m_dMaxStep;
        s.maxStraightStep = p->m_dMaxStraightStep;
        s.smoothnessDeg = p->m_dSmoothnessAngle;
    }
    return s;
}

// Integer part of a chord count, bounded; no number gives 0.
int ChordCount(double v)
{
    if (!(v > 0))
        return 0;
    return int(std::min(v, kMaxChords));
}

// out: the tangent at t, the line from P(t) far along the chord to P(t + 0.5).
void SetTangentLine(const CICGeomSplain& s, double t, CICGeomSegment* out)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    s.GetChordAt(t, &x1, &y1, &x2, &y2);
    out->x1 = x1;
    out->y1 = y1;
    out->x2 = x1 + kTangentReach * (x2 - x1);
    out->y2 = y1 + kTangentReach * (y2 - y1);
    out->RecalcLength();
}

} // namespace

void CICGeomSplain::DrawRaw(QPainter* dc, CICDrawVector* dv)
{
    const int k = GetBezierCount();
    if (k < 1)
        return;
    std::vector<QPoint> points(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        int X = 0, Y = 0;
        dv->WorldToDevice(m_bez[2 * size_t(i)], m_bez[2 * size_t(i) + 1], X, Y);
        points[i] = QPoint(X, Y);
    }
    dv->DrawPolyBezier(points.data(), k, dc);
}

void CICGeomSplain::DrawRange(QPainter* dc, CICDrawVector* dv, double t1, double t2)
{
    if (GetNodeCount() == 0)
        return;
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    const SplineDrawSettings set = ReadSettings(dv);
    // The curve as the last rebuild left it.
    const int n = std::min(GetNodeCount(), GetTableNodeCount());
    const int spans = n - 1;
    auto device = [&](double t, int& X, int& Y) {
        double x = 0, y = 0;
        GetPointAt(t, &x, &y);
        dv->WorldToDevice(x, y, X, Y);
    };

    if (set.bezier) {
        CICGeomSplain copy;
        copy.CopyFrom(this);
        if (std::fabs(lo - m_dStart) < kGeomEqualEps && std::fabs(hi - m_dEnd) < kGeomEqualEps) {
            dv->DrawBezier(dc, &copy);
        } else {
            if (std::fabs(hi - lo) < kGeomEqualEps)
                return;
            copy.CutByParams(lo, hi);
            dv->DrawBezier(dc, &copy);
        }
    } else if (set.uniform && spans > 1) {
        const double r = hi - lo;
        int u = set.byCurvature ? ChordCount(r) + 1 : ChordCount(r / set.curveStep + 0.5) + 1;
        u = std::max(u, 1);
        const double delta = r / u;
        const double tanSmooth = std::tan(set.smoothnessDeg * kGeomPi / 180.0);
        int pX = 0, pY = 0;
        device(lo, pX, pY);
        CICGeomSegment reference;
        double last = lo;
        if (set.byCurvature)
            SetTangentLine(*this, lo, &reference);
        for (int j = 1; j <= u; ++j) {
            const double t = lo + j * delta;
            int X = 0, Y = 0;
            device(t, X, Y);
            if (X == pX && Y == pY)
                continue;
            if (set.byCurvature && j < u) {
                CICGeomPoint p;
                GetPoint(t, &p);
                const double gone = t - last;
                const bool straight = gone * tanSmooth > std::fabs(reference.SideOfPoint(&p)) && gone < set.maxStep;
                if (straight || gone < set.curveStep || hi - t < set.curveStep)
                    continue;
            }
            dv->DrawSegment(pX, pY, X, Y, dc);
            if (set.byCurvature) {
                SetTangentLine(*this, t, &reference);
                last = t;
            }
            pX = X;
            pY = Y;
        }
    } else if (spans >= 1) {
        const bool window = dv->IsWindow() != 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        if (window)
            dv->GetVisibleRect(left, top, right, bottom);
        for (int k = 1; k <= spans; ++k) {
            const double ta = m_coef[k - 1], tb = m_coef[k];
            if (tb < lo || ta > hi)
                continue;
            if (window) {
                // minimum x, maximum x, minimum y, maximum y
                const double* box = m_boxes.data() + 4 * (k - 1);
                if (box[1] < left || box[0] > right || box[3] < bottom || box[2] > top)
                    continue;
            }
            const double s = std::max(lo, ta);
            const double L = std::min(hi, tb) - s;
            int M = ChordCount(dv->m_dScale * L * kChordsPerDeviceUnit / set.curveStep + 0.5);
            if (M < 1 || spans == 1)
                M = 1;
            if (spans == 1 && set.maxStraightStep >= 1 && L > set.maxStraightStep)
                M = ChordCount(L / set.maxStraightStep) + 1;
            int pX = 0, pY = 0;
            device(s, pX, pY);
            for (int j = 1; j <= M; ++j) {
                int X = 0, Y = 0;
                device(s + j * L / M, X, Y);
                if (X == pX && Y == pY)
                    continue;
                dv->DrawSegment(pX, pY, X, Y, dc);
                pX = X;
                pY = Y;
            }
        }
    } else {
        return;
    }

    // Marks of the inner nodes.
    if (!IsKindToDraw(dv, 2))
        return;
    CICSelectedPen pen(dv, 2, m_pColour, dc);
    const double w = dv->GetObjectSize(2) / 2;
    for (int i = 1; i <= n - 2; ++i) {
        if (m_coef[i] > hi || m_coef[i + 1] < lo)
            continue;
        const double x = m_x[i], y = m_y[i];
        CICGeomSegment sides[4] = {CICGeomSegment(x - w, y - w, x - w, y + w),
                                   CICGeomSegment(x - w, y + w, x + w, y + w),
                                   CICGeomSegment(x + w, y + w, x + w, y - w),
                                   CICGeomSegment(x + w, y - w, x - w, y - w)};
        for (CICGeomSegment& side : sides)
            side.DrawWhole(dc, dv);
    }
}
