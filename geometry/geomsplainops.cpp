// The line interface of the spline: measuring, projecting, walking,
// tangents, cutting, extending, sampling, comparing and the node transforms.

#include "geometry/geombounds.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"
#include "geometry/transformrotor.h"
#include "platform/exceptions.h"
#include "geometry/drawvector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A node counts as hit by a point within this Manhattan distance.
constexpr double kOpsNodeHitDistance = 0.001 * kSplainGuideDistance;
// Steps per span of the tangency walk.
constexpr int kTangencySteps = 100;
// Halvings of the tangency bisection; the interval stops shrinking long
// before, at the precision of the parameter.
constexpr int kMaxBisections = 200;

} // namespace

double CICGeomSplain::GetLength(double t1, double t2) const
{
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    const double steps = std::floor(kSplainParamStep * (hi - lo) + 0.5);
    // A range that is no finite number has no length to sum.
    if (std::isnan(steps) || std::isinf(hi - lo))
        return 0;
    const int k = steps >= 1 ? (steps < kMaxLineSamples ? int(steps) : kMaxLineSamples) : 1;
    double length = 0;
    double ax = 0, ay = 0;
    GetPointAt(lo, &ax, &ay);
    const int n = GetTableNodeCount();
    if (n < 2) {
        for (int j = 1; j <= k; ++j) {
            double bx = 0, by = 0;
            GetPointAt(lo + j * (hi - lo) / k, &bx, &by);
            length += Distance2d(ax, ay, bx, by);
            ax = bx;
            ay = by;
        }
        return length;
    }
    // The samples only grow: the span moves on instead of being searched.
    // A block of samples at a time: their parameters, their points, the
    // chords' lengths, then the sum in order. The divisions and the roots,
    // most of a sample's time, go two at a time; each lane rounds as the
    // one-by-one sum did, so the length is the same to the last bit.
    const int m = n - 1;
    const double* c = m_coef.data();
    int span = SpanOf(lo, n);
    constexpr int kBlock = 128;
    double t[kBlock], x[kBlock + 1], y[kBlock + 1], chord[kBlock];
    x[0] = ax;
    y[0] = ay;
    for (int first = 1; first <= k; first += kBlock) {
        const int count = std::min(kBlock, k - first + 1);
        for (int i = 0; i < count; ++i)
            t[i] = lo + (first + i) * (hi - lo) / k;
        // PointOnSpan's cubic, held here while the span stays: the stores
        // into the block would otherwise have it read again every sample.
        const bool tabled = size_t(m) == m_spans.size();
        const double tEnd = c[m];
        int held = -1;
        SpanCubic k3 {};
        double from = 0;
        for (int i = 0; i < count; ++i) {
            const double ti = t[i];
            while (span < m && !(ti < c[span]))
                ++span;
            if (ti < 0 || ti > tEnd) {
                PointOnSpan(span, ti, &x[i + 1], &y[i + 1], n);
                continue;
            }
            if (span != held) {
                held = span;
                k3 = tabled ? m_spans[size_t(span - 1)].cubic : GetSpanCubic(span);
                from = c[span - 1];
            }
            const double u = ti - from;
            x[i + 1] = k3.ax + u * (k3.bx + u * (k3.cx + u * k3.dx));
            y[i + 1] = k3.ay + u * (k3.by + u * (k3.cy + u * k3.dy));
        }
        int i = 0;
#if defined(__SSE2__)
        // Distance2d's root: none below 1e-8.
        const __m128d least = _mm_set1_pd(1e-8);
        for (; i + 2 <= count; i += 2) {
            const __m128d dx = _mm_sub_pd(_mm_loadu_pd(x + i + 1), _mm_loadu_pd(x + i));
            const __m128d dy = _mm_sub_pd(_mm_loadu_pd(y + i + 1), _mm_loadu_pd(y + i));
            const __m128d sq = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
            _mm_storeu_pd(chord + i, _mm_andnot_pd(_mm_cmplt_pd(sq, least), _mm_sqrt_pd(sq)));
        }
#endif
        for (; i < count; ++i)
            chord[i] = Distance2d(x[i], y[i], x[i + 1], y[i + 1]);
        for (i = 0; i < count; ++i)
            length += chord[i];
        x[0] = x[count];
        y[0] = y[count];
    }
    return length;
}

namespace {

// The box of one coordinate's cubic a + b u + c u² + d u³ of a span of
// length H over u0 .. u1 from the Bezier hull of that piece, widened by a
// margin for rounding taken from the whole span (far above what taking the
// piece out of the cubic rounds).
inline void HullBox(double a, double b, double c, double d, double H, double u0, double u1, double& lo, double& hi)
{
    const double margin =
        1e-9 * (std::fabs(a) + std::fabs(b * H) + std::fabs(c * H * H) + std::fabs(d * H * H * H)) + 1e-12;
    if (u0 != 0) {
        // The piece as a cubic in u - u0.
        a = a + u0 * (b + u0 * (c + u0 * d));
        b = b + u0 * (2 * c + 3 * d * u0);
        c = c + 3 * d * u0;
    }
    const double w = u1 - u0;
    const double p1 = a + b * w / 3, p2 = a + 2 * b * w / 3 + c * w * w / 3;
    const double p3 = a + b * w + c * w * w + d * w * w * w;
    lo = std::min({a, p1, p2, p3}) - margin;
    hi = std::max({a, p1, p2, p3}) + margin;
}

} // namespace

bool CICGeomSplain::GetRangeBox(double t0, double t1, int& span, double* x0, double* x1, double* y0,
                                double* y1) const
{
    const int n = GetTableNodeCount();
    if (!m_bParamsRise || n < 2 || !(t0 >= 0 && t0 <= t1))
        return false;
    const double* c = m_coef.data();
    const int i = FollowSpan(t0, span, n);
    if (!(t1 <= c[i]))
        return false;
    const auto [ax, ay, bx, by, cx, cy, dx, dy] = GetSpanCubic(i);
    const double H = c[i] - c[i - 1];
    HullBox(ax, bx, cx, dx, H, t0 - c[i - 1], t1 - c[i - 1], *x0, *x1);
    HullBox(ay, by, cy, dy, H, t0 - c[i - 1], t1 - c[i - 1], *y0, *y1);
    return std::isfinite(*x0 + *x1 + *y0 + *y1);
}

bool CICGeomSplain::FindNearestSample(double px, double py, double* bt, double* bx, double* by) const
{
    const int n = GetTableNodeCount();
    const int m = n - 1;
    const double* c = m_coef.data();
    const double t0 = c[0], tn = c[n - 1];
    const double h = BoundedStep(t0, tn, kSplainParamStep);
    const int most = BoundedStepCount(t0, tn, h) + 1;
    auto sample = [&](int k) { return t0 + k * h; };
    // The walk takes samples 0 .. count - 1: up to most, while below tn + h.
    int count = std::clamp(int(std::floor((tn - t0) / h)) + 1, 0, most + 1);
    while (count > 0 && !(sample(count - 1) < tn + h))
        --count;
    while (count <= most && sample(count) < tn + h)
        ++count;
    // The first sample at or past v (count when none).
    auto firstAtLeast = [&](double v) {
        int k = std::clamp(int(std::ceil((v - t0) / h)), 0, count);
        while (k > 0 && sample(k - 1) >= v)
            --k;
        while (k < count && sample(k) < v)
            ++k;
        return k;
    };

    // The best as the walk keeps it: the smallest distance, the earliest
    // sample among equal ones. A squared distance beyond the threshold
    // cannot equal the best distance, so only those below take a root.
    double bestD = 0, bestD2 = 0;
    int bestK = -1;
    auto threshold = [&] { return bestK < 0 ? HUGE_VAL : std::max(bestD2 * (1 + 1e-12), 1e-8); };
    auto consider = [&](int k, double x, double y) {
        const double d2 = (x - px) * (x - px) + (y - py) * (y - py);
        if (bestK >= 0 && d2 > threshold())
            return;
        const double d = SafeSqrt(d2);
        if (bestK < 0 || d < bestD || (d == bestD && k < bestK)) {
            bestK = k;
            bestD = d;
            bestD2 = d2;
            *bx = x;
            *by = y;
        }
    };

    // Per span: its samples, and the box of its cubic from the Bezier hull
    // of the piece the samples lie on, with a margin for rounding.
    struct Span
    {
        int i, from, to;
        double low2;
    };
    std::vector<Span> spans;
    spans.reserve(size_t(m));
    int from = 0;
    for (int i = 1; i <= m; ++i) {
        const int to = i < m ? firstAtLeast(c[i]) : count;
        if (from >= to)
            continue;
        const auto [ax, ay, bx1, by1, cx, cy, dx, dy] = GetSpanCubic(i);
        const double H = c[i] - c[i - 1];
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        HullBox(ax, bx1, cx, dx, H, 0, H, x0, x1);
        HullBox(ay, by1, cy, dy, H, 0, H, y0, y1);
        // A curve that is no finite number is left to the plain walk.
        if (!std::isfinite(x0 + x1 + y0 + y1))
            return false;
        const double ox = std::max({x0 - px, px - x1, 0.0}), oy = std::max({y0 - py, py - y1, 0.0});
        spans.push_back({i, from, to, ox * ox + oy * oy});
        from = to;
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.low2 < b.low2; });
    // A long span is halved while its samples are many, the nearer half
    // first, each half with the box of the piece of the cubic its samples
    // lie on: only the samples near the point are walked.
    constexpr int kRun = 16;
    auto walk = [&](auto& self, const Span& run, const SpanCubic& k, double H) -> void {
        if (bestK >= 0 && run.low2 > threshold())
            return;
        if (run.to - run.from <= kRun) {
            for (int j = run.from; j < run.to; ++j) {
                const double s = sample(j);
                double x = 0, y = 0;
                PointOnSpan(run.i, s, &x, &y, n);
                consider(j, x, y);
            }
            return;
        }
        const double t0 = c[run.i - 1];
        auto half = [&](int from, int to) {
            // The parameters as PointOnSpan takes them.
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            const double u0 = sample(from) - t0, u1 = sample(to - 1) - t0;
            HullBox(k.ax, k.bx, k.cx, k.dx, H, u0, u1, x0, x1);
            HullBox(k.ay, k.by, k.cy, k.dy, H, u0, u1, y0, y1);
            const double ox = std::max({x0 - px, px - x1, 0.0}), oy = std::max({y0 - py, py - y1, 0.0});
            return Span {run.i, from, to, ox * ox + oy * oy};
        };
        const int mid = run.from + (run.to - run.from) / 2;
        const Span a = half(run.from, mid), b = half(mid, run.to);
        self(self, a.low2 <= b.low2 ? a : b, k, H);
        self(self, a.low2 <= b.low2 ? b : a, k, H);
    };
    for (const Span& span : spans) {
        if (bestK >= 0 && span.low2 > threshold())
            break;
        walk(walk, span, GetSpanCubic(span.i), c[span.i] - c[span.i - 1]);
    }
    // Samples off the cubic pieces (before 0, past the last node) are
    // outside the boxes: the spans above took them too, unless pruned.
    for (int k : {0, count - 1}) {
        if (k < 0)
            continue;
        const double s = sample(k);
        if (s < 0 || s > tn) {
            double x = 0, y = 0;
            PointOnSpan(SpanOf(s, n), s, &x, &y, n);
            consider(k, x, y);
        }
    }
    if (bestK < 0)
        return false;
    *bt = sample(bestK);
    return true;
}

void CICGeomSplain::Project(const CICGeomPoint* p, CICGeomPoint* foot, double* t) const
{
    const double px = p->x, py = p->y;
    double fx = px, fy = py, ft = 0;
    const int n = GetTableNodeCount();
    const double* c = m_coef.data();
    auto done = [&]() {
        if (foot) {
            foot->x = fx;
            foot->y = fy;
        }
        if (t)
            *t = ft;
    };
    if (n == 0) {
        done();
        return;
    }
    for (int i = 0; i < std::min(n, GetNodeCount()); ++i) {
        if (ManhattanDistance2d(px, py, m_x[i], m_y[i]) < kOpsNodeHitDistance) {
            fx = m_x[i];
            fy = m_y[i];
            ft = c[i];
            done();
            return;
        }
    }
    const double t0 = c[0], tn = c[n - 1];
    // A very long spline is sampled with a longer step; a range that is no
    // finite number gives no samples.
    const double h = BoundedStep(t0, tn, kSplainParamStep);
    double bt = t0, bx = 0, by = 0;
    if (!(n >= 2 && std::isfinite(tn - t0) && std::isfinite(px) && std::isfinite(py) && h > 0
          && FindNearestSample(px, py, &bt, &bx, &by))) {
        const int most = BoundedStepCount(t0, tn, h) + 1;
        double bd = 0;
        bool any = false;
        for (int k = 0; k <= most; ++k) {
            const double s = t0 + k * h;
            if (!(s < tn + h))
                break;
            double x = 0, y = 0;
            GetPointAt(s, &x, &y);
            const double d = Distance2d(px, py, x, y);
            if (!any || d < bd) {
                any = true;
                bt = s;
                bx = x;
                by = y;
                bd = d;
            }
        }
    }
    fx = bx;
    fy = by;
    ft = bt;
    const bool hasLower = bt - h > t0;
    double upper = 0;
    bool hasUpper = true;
    if (bt + h < tn)
        upper = bt + h;
    else if (bt < tn - kGeomEqualEps)
        upper = tn;
    else
        hasUpper = false;
    if (!hasLower && !hasUpper) {
        done();
        return;
    }
    const double lower = bt - h;
    double lx = 0, ly = 0, ux = 0, uy = 0;
    if (hasLower)
        GetPointAt(lower, &lx, &ly);
    if (hasUpper)
        GetPointAt(upper, &ux, &uy);
    const bool useUpper =
        !hasLower || (hasUpper && Distance2d(px, py, ux, uy) < Distance2d(px, py, lx, ly));
    const double nt = useUpper ? upper : lower;
    const double nx = useUpper ? ux : lx, ny = useUpper ? uy : ly;
    const double cx = nx - bx, cy = ny - by;
    const double chord2 = cx * cx + cy * cy;
    if (chord2 > 0) {
        const double D = ((px - bx) * cx + (py - by) * cy) / chord2;
        if (D > 0 && D < 1) {
            ft = bt + D * (nt - bt);
            GetPointAt(ft, &fx, &fy);
        }
    }
    done();
}

double CICGeomSplain::SideOfPoint(const CICGeomPoint* p) const
{
    CICGeomPoint foot;
    Project(p, &foot, nullptr);
    return Distance2d(p->x, p->y, foot.x, foot.y);
}

void CICGeomSplain::PointAtDistanceFrom(const CICGeomPoint* p, double d, CICGeomPoint* out) const
{
    CICGeomPoint foot;
    double t = 0;
    Project(p, &foot, &t);
    const int n = GetTableNodeCount();
    // A distance that is no finite number would never be reached.
    if (n < 2 || !std::isfinite(d)) {
        out->AssignXY(foot);
        return;
    }
    // A long walk takes longer steps, and no walk more than the most steps.
    double step = BoundedStep(0, d, kSplainParamStep);
    if (d < 0) {
        step = -step;
        d = -d;
    }
    const double t0 = m_coef[0], tn = m_coef[n - 1];
    double ax = foot.x, ay = foot.y, bx = ax, by = ay;
    double sum = 0, last = 0;
    for (int k = 0;; ++k) {
        if (k == 2 * kMaxLineSamples) {
            out->x = bx;
            out->y = by;
            return;
        }
        t += step;
        GetPointAt(t, &bx, &by);
        last = Distance2d(ax, ay, bx, by);
        sum += last;
        if (sum >= d)
            break;
        // Past the nodes every chord is the same: a zero one never ends.
        if (last == 0 && (t < t0 - kSplainParamStep || t > tn + kSplainParamStep)) {
            out->x = bx;
            out->y = by;
            return;
        }
        ax = bx;
        ay = by;
    }
    if (last <= 0) {
        out->x = ax;
        out->y = ay;
        return;
    }
    const double r = d - (sum - last);
    out->x = ax + r * (bx - ax) / last;
    out->y = ay + r * (by - ay) / last;
}

void CICGeomSplain::MakePerpendicular(const CICGeomPoint* p, CICGeomSegment* out) const
{
    double t = 0;
    Project(p, nullptr, &t);
    double ax = 0, ay = 0, bx = 0, by = 0;
    GetPointAt(t - kSplainParamStep, &ax, &ay);
    GetPointAt(t + kSplainParamStep, &bx, &by);
    const double px = p->x, py = p->y;
    out->x1 = px;
    out->y1 = py;
    out->x2 = px - (by - ay);
    out->y2 = py + (bx - ax);
    out->SetBounded(0);
    out->RecalcLength();
}

double CICGeomSplain::TangencyFunction(int span, double t, const CICGeomPoint& a) const
{
    const int n = GetTableNodeCount();
    if (span < 0 || span >= n - 1)
        throw CInvalidArgException();
    const double u = t - m_coef[span];
    const auto [ax, ay, bx, by, cx, cy, dx, dy] = GetSpanCubic(span + 1);
    const double x = ax + u * (bx + u * (cx + u * dx));
    const double y = ay + u * (by + u * (cy + u * dy));
    const double x1 = bx + u * (2 * cx + 3 * dx * u);
    const double y1 = by + u * (2 * cy + 3 * dy * u);
    return (x - a.x) * y1 - (y - a.y) * x1;
}

void CICGeomSplain::FindTangencyInSpan(int span, double* t, const CICGeomPoint& a, double* residual,
                                       int direction) const
{
    const int n = GetTableNodeCount();
    if (span < 0 || span >= n - 1)
        throw CInvalidArgException();
    const double from = m_coef[span], to = m_coef[span + 1];
    const double h = (to - from) * direction / kTangencySteps;
    const double start = direction < 0 ? to : from;
    double prevT = start, prevF = TangencyFunction(span, start, a);
    auto result = [&](double at, double f) {
        *t = at;
        *residual = std::fabs(f);
    };
    if (std::fabs(prevF) < kGeomEqualEps) {
        result(prevT, prevF);
        return;
    }
    double curT = prevT, curF = prevF;
    for (int i = 1; i <= kTangencySteps; ++i) {
        curT = start + i * h;
        curF = TangencyFunction(span, curT, a);
        if (std::fabs(curF) < kGeomEqualEps)
            break;
        if (prevF * curF < 0) {
            // Far points leave |F| above the tolerance at the precision of
            // the parameter: stop when the interval no longer shrinks.
            double lo = prevT, flo = prevF, hi = curT;
            for (int k = 0; k < kMaxBisections; ++k) {
                curT = (lo + hi) / 2;
                curF = TangencyFunction(span, curT, a);
                if (std::fabs(curF) < kGeomEqualEps || curT == lo || curT == hi)
                    break;
                if ((curF < 0) == (flo < 0)) {
                    lo = curT;
                    flo = curF;
                } else {
                    hi = curT;
                }
            }
            break;
        }
        prevT = curT;
        prevF = curF;
    }
    result(curT, curF);
}

void CICGeomSplain::MakeTangent(const CICGeomPoint* p, CICGeomSegment* out, int direction) const
{
    const int n = GetTableNodeCount();
    if (n < 2)
        return;
    const int dir = direction < 0 ? -1 : 1;
    const CICGeomPoint a(p->x, p->y);
    double bestT = 0, bestResidual = 0;
    bool any = false;
    for (int k = 0; k < n - 1; ++k) {
        const int span = dir > 0 ? k : n - 2 - k;
        double t = 0, residual = 0;
        FindTangencyInSpan(span, &t, a, &residual, dir);
        if (!any || residual < bestResidual) {
            any = true;
            bestT = t;
            bestResidual = residual;
        }
        if (bestResidual < kGeomEqualEps)
            break;
    }
    double x = 0, y = 0;
    GetPointAt(bestT, &x, &y);
    out->x1 = a.x;
    out->y1 = a.y;
    out->x2 = x;
    out->y2 = y;
    out->RecalcLength();
}

void CICGeomSplain::CutByParams(double t1, double t2)
{
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    if (std::fabs(lo - m_dStart) < kGeomEqualEps && std::fabs(hi - m_dEnd) < kGeomEqualEps)
        return;
    CICGeomPoint pLo, pHi;
    GetPoint(lo, &pLo);
    GetPoint(hi, &pHi);
    CutBetween(lo, hi, pLo, pHi);
}

void CICGeomSplain::CutByPoints(const CICGeomPoint* a, const CICGeomPoint* b)
{
    CICGeomPoint fa, fb;
    double ta = 0, tb = 0;
    Project(a, &fa, &ta);
    Project(b, &fb, &tb);
    if (ta <= tb)
        CutBetween(ta, tb, fa, fb);
    else
        CutBetween(tb, ta, fb, fa);
}

void CICGeomSplain::FindCutNodes(const double* params, const eICGeomSplainPointType* types, int n, double lo,
                                 double hi, const std::function<bool(int)>& nearLo,
                                 const std::function<bool(int)>& nearHi, int* s, int* o)
{
    *s = -1;
    *o = -1;
    for (int k = 0; k < n; ++k) {
        if (params[k] <= lo)
            *s = k;
        if (params[k] <= hi)
            *o = k;
    }
    // Old nodes at the cut points and their guide nodes give way to the new ones.
    if (*s < n - 1 && nearLo(*s + 1))
        ++*s;
    if (*s < n - 1 && types[*s + 1] == SplainPointGuide)
        ++*s;
    if (*o > 0 && nearHi(*o))
        --*o;
    if (*o > 0 && types[*o] == SplainPointGuide)
        --*o;
}

void CICGeomSplain::CutBetween(double lo, double hi, const CICGeomPoint& pLo, const CICGeomPoint& pHi)
{
    // Nothing to cut: an empty spline stays empty.
    if (GetNodeCount() == 0 || GetTableNodeCount() == 0)
        return;
    const double smaller = std::min(m_dStart, m_dEnd), larger = std::max(m_dStart, m_dEnd);
    if (std::fabs(lo - smaller) < kGeomSolverEps && std::fabs(hi - larger) < kGeomSolverEps)
        return;
    const int n = std::min(GetNodeCount(), GetTableNodeCount());
    auto near = [this](const CICGeomPoint& p, int k) {
        return Distance2d(p.x, p.y, m_x[k], m_y[k]) < kGeomNearDistance;
    };
    int s = -1, o = -1;
    FindCutNodes(
        m_coef.data(), m_types.data(), n, lo, hi, [&](int k) { return near(pLo, k); },
        [&](int k) { return near(pHi, k); }, &s, &o);
    CICGeomPoint guideLo, guideHi;
    PointAtDistanceFrom(&pLo, kSplainGuideDistance, &guideLo);
    PointAtDistanceFrom(&pHi, -kSplainGuideDistance, &guideHi);
    std::vector<eICGeomSplainPointType> types;
    std::vector<double> xs, ys;
    const size_t count = size_t(std::max(o - s, 0)) + 4;
    types.reserve(count);
    xs.reserve(count);
    ys.reserve(count);
    types.insert(types.end(), {SplainPointNode, SplainPointGuide});
    xs.insert(xs.end(), {pLo.x, guideLo.x});
    ys.insert(ys.end(), {pLo.y, guideLo.y});
    for (int k = s + 1; k <= o; ++k) {
        types.push_back(m_types[k]);
        xs.push_back(m_x[k]);
        ys.push_back(m_y[k]);
    }
    types.insert(types.end(), {SplainPointGuide, SplainPointNode});
    xs.insert(xs.end(), {guideHi.x, pHi.x});
    ys.insert(ys.end(), {guideHi.y, pHi.y});
    m_types = std::move(types);
    m_x = std::move(xs);
    m_y = std::move(ys);
    Rebuild(1);
}

std::unique_ptr<CICGeomLine> CICGeomSplain::CreateChord(double t1, double t2) const
{
    auto chord = std::make_unique<CICGeomSplain>();
    chord->CopyFrom(this);
    CICGeomPoint a, b;
    GetPoint(t1, &a);
    GetPoint(t2, &b);
    chord->CutByPoints(&a, &b);
    return chord;
}

void CICGeomSplain::Extend(int, double length, CICGeomPoint* newEnd)
{
    const int n = GetNodeCount();
    if (n == 0)
        return;
    const int end = length >= 0 ? n - 1 : 0;
    const CICGeomPoint node(m_x[end], m_y[end]);
    CICGeomPoint q;
    PointAtDistanceFrom(&node, length, &q);
    if (std::fabs(length) > kGeomNearDistance) {
        InsertNode(length >= 0 ? n : 0, q, SplainPointNode);
        Rebuild(1);
    }
    if (newEnd)
        newEnd->AssignXY(q);
}

int CICGeomSplain::GetXYByStep(double step, double** xs, double** ys) const
{
    *xs = nullptr;
    *ys = nullptr;
    const int n = GetNodeCount();
    if (n < 2)
        return 0;
    int k = 2;
    if (n > 2) {
        // No finite count (a zero step) samples the ends only.
        const double q = std::fabs((m_dEnd - m_dStart) / step);
        const int r = std::isfinite(q) ? RoundToInt(std::min(q, double(kMaxLineSamples))) : 0;
        k = r <= 0 ? 2 : r + 1;
    }
    AllocateXY(k, xs, ys);
    if (n == 2) {
        for (int j = 0; j < 2; ++j) {
            (*xs)[j] = m_x[j];
            (*ys)[j] = m_y[j];
        }
        return 2;
    }
    for (int j = 0; j < k; ++j)
        GetPointAt(m_dStart + j * (m_dEnd - m_dStart) / (k - 1), *xs + j, *ys + j);
    return k;
}

void CICGeomSplain::GetExtent(double* minX, double* maxX, double* maxY, double* minY, int extend) const
{
    if (GetNodeCount() < 2)
        return;
    for (size_t i = 0; i + 3 < m_boxes.size(); i += 4) {
        const double* box = m_boxes.data() + i;
        if (i == 0 && !extend) {
            *minX = box[0];
            *maxX = box[1];
            *minY = box[2];
            *maxY = box[3];
        } else {
            *minX = std::min(*minX, box[0]);
            *maxX = std::max(*maxX, box[1]);
            *minY = std::min(*minY, box[2]);
            *maxY = std::max(*maxY, box[3]);
        }
    }
}

int CICGeomSplain::Compare(const CICGeomObject* other, double tolerance) const
{
    if (CICGeomObject::Compare(other, tolerance) <= 0 || GetNodeCount() == 0)
        return 0;
    const auto* s = static_cast<const CICGeomSplain*>(other);
    if (ExtentsApart(s, 3 * tolerance))
        return 0;
    int first = -1;
    for (int k = 0; k < s->GetNodeCount(); ++k) {
        if (Distance2d(m_x[0], m_y[0], s->m_x[k], s->m_y[k]) < tolerance) {
            first = k;
            break;
        }
    }
    const int n = GetNodeCount();
    if (first < 0 || s->GetNodeCount() < first + n)
        return 0;
    for (int j = 0; j < n; ++j) {
        const int k = first + j;
        if (m_types[j] != s->m_types[k] || Distance2d(m_x[j], m_y[j], s->m_x[k], s->m_y[k]) > tolerance)
            return 0;
    }
    return 2;
}

int CICGeomSplain::IsEqual(const CObject* other) const
{
    if (!CICGeomLine::IsEqual(other))
        return 0;
    const auto* s = dynamic_cast<const CICGeomSplain*>(other);
    if (!s || s->GetNodeCount() != GetNodeCount())
        return 0;
    for (int k = 0; k < GetNodeCount(); ++k) {
        if (std::fabs(m_x[k] - s->m_x[k]) > kGeomEqualEps || std::fabs(m_y[k] - s->m_y[k]) > kGeomEqualEps
            || m_types[k] != s->m_types[k])
            return 0;
    }
    return 1;
}

void CICGeomSplain::Move(double dx, double dy)
{
    MapNodes(
        [&](double& x, double& y) {
            x += dx;
            y += dy;
        },
        1);
}

void CICGeomSplain::MovePolar(double angle, double distance)
{
    const double dx = distance * std::cos(angle), dy = distance * std::sin(angle);
    Move(dx, dy);
}

void CICGeomSplain::Rotate(double angle, double cx, double cy)
{
    MapNodes([&](double& x, double& y) { RotatePoint(angle, cx, cy, x, y); }, 0);
}

void CICGeomSplain::Mirror(const CICGeomSegment* axis)
{
    const double x1 = axis->x1, y1 = axis->y1, x2 = axis->x2, y2 = axis->y2;
    MapNodes([&](double& x, double& y) { ReflectPoint(x1, y1, x2, y2, x, y); }, 1);
}

void CICGeomSplain::Scale(double kx, double ky, double cx, double cy)
{
    MapNodes(
        [&](double& x, double& y) {
            x = cx + kx * (x - cx);
            y = cy + ky * (y - cy);
        },
        1);
}

void CICGeomSplain::TransformByRotor(const CICTransformRotor* rotor)
{
    MapNodes([&](double& x, double& y) { rotor->Transform(x, y); }, 1);
}

void CICGeomSplain::InverseTransformByRotor(const CICTransformRotor* rotor)
{
    MapNodes([&](double& x, double& y) { rotor->InverseTransform(x, y); }, 1);
}

void CICGeomSplain::MapInPlace(CICDrawVector* dv)
{
    MapNodes([&](double& x, double& y) { dv->ApplyTransforms(x, y); }, 1);
}

std::unique_ptr<CICGeomObject> CICGeomSplain::CreateMapped(CICDrawVector* dv) const
{
    auto s = std::make_unique<CICGeomSplain>();
    s->m_types = m_types;
    s->m_x = m_x;
    s->m_y = m_y;
    s->MapInPlace(dv);
    return s;
}
