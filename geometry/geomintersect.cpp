// Crossings of two lines of any kinds, and the operations built on them:
// the nearest crossing, a line divided at other lines, and the pieces of a
// line inside a band.

#include "geometry/geomarch.h"
#include "geometry/geombounds.h"
#include "geometry/geomline.h"
#include "geometry/geompoint.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Cells of the coarse spline-spline grid and of each refinement.
constexpr int kSplineCells = 30;
// Crossings asked for per line by CollectIntersections and IntersectNearest.
constexpr int kNearCount = 5;
// Crossings asked for per band border by SplitByBand.
constexpr int kBandBorderCount = 49;
// Far end of the auxiliary band border line.
constexpr double kBandBorderLength = 10000.0;

// Where the crossings go. Closed-form cases write each crossing in a slot of
// its own; the sampled cases keep writing into the last slot once all but
// one are used, so a caller sees at most maxCount - 1 of them.
class CrossingSink
{
public:
    CrossingSink(const CICGeomLine* self, int maxCount, CICGeomPoint* points, double* params)
        : m_self(self), m_max(maxCount), m_points(points), m_params(params)
    {
    }

    // A closed-form crossing with its parameter on this line.
    void AddExact(double x, double y, double param)
    {
        if (m_count >= m_max)
            return;
        Write(m_count, x, y, param);
        ++m_count;
    }
    // A sampled crossing with its parameter on this line.
    void AddSampled(double x, double y, double param)
    {
        Write(m_count, x, y, param);
        if (m_count < m_max - 1)
            ++m_count;
    }
    // A sampled crossing whose parameter is its projection on this line.
    void AddSampled(double x, double y) { AddSampled(x, y, ProjectParam(x, y)); }
    double ProjectParam(double x, double y) const
    {
        if (!m_params)
            return 0;
        double t = 0;
        m_self->ProjectXY(x, y, nullptr, &t);
        return t;
    }
    int Count() const { return m_count; }

private:
    void Write(int i, double x, double y, double param)
    {
        m_points[i].x = x;
        m_points[i].y = y;
        if (m_params)
            m_params[i] = param;
    }

    const CICGeomLine* m_self;
    int m_max;
    CICGeomPoint* m_points;
    double* m_params;
    int m_count = 0;
};

// Parameter on this line of a crossing at fraction s along a straight line
// of the pair: the fraction times the end parameter when this is that line.
double StraightParam(const CICGeomLine* self, const CICGeomSegment* straight, double s, const CrossingSink& sink,
                     double x, double y)
{
    if (self == straight)
        return s * straight->GetEndParam();
    return sink.ProjectParam(x, y);
}

// Chords of a spline from its start parameter in steps of its parameter
// step while the chord's start does not pass the end parameter. A range
// that is no finite number has no chords; a very long one is walked in
// longer steps. With away, runs of chords within one span whose box away
// says no chord in it can meet are passed over: their points are not
// worked out, and f does not see them. Long runs are halved until their
// box is away or they are short, so a long spline costs about the chords
// near the other line, not all of its chords.
void ForEachChord(const CICGeomSplain* s, const std::function<void(double, double, double, double)>& f,
                  const std::function<bool(double, double, double, double)>& away = {})
{
    const double start = s->GetStartParam(), end = s->GetEndParam();
    const double step = BoundedStep(start, end, s->GetParamStep());
    const int most = BoundedStepCount(start, end, step);
    if (!(end >= start) || (most == 0 && start != end))
        return;
    // The chords k = 0 .. count - 1 start at start + k * step, none past end.
    auto at = [&](int k) { return start + double(k) * step; };
    const double guess = std::floor((end - start) / step);
    int count = std::isfinite(guess) ? int(std::clamp(guess, 0.0, double(most))) + 1 : 0;
    while (count > 0 && at(count - 1) > end)
        --count;
    while (count <= most && !(at(count) > end))
        ++count;
    constexpr int kRun = 16;
    double ax = 0, ay = 0;
    int span = 1, boxSpan = 1;
    s->WalkPointAt(start, span, &ax, &ay);
    double from = start;   // the parameter of the chord's start
    auto walk = [&](auto& self, int k0, int k1) -> void {
        if (away && k1 - k0 >= kRun) {
            const double last = at(k1 - 1);
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            if (s->GetRangeBox(from, last + step, boxSpan, &x0, &x1, &y0, &y1) && away(x0, x1, y0, y1)) {
                // The run's last chord ends where the walk would have it.
                from = last + step;
                s->WalkPointAt(from, span, &ax, &ay);
                return;
            }
            if (k1 - k0 > kRun) {
                const int mid = k0 + (k1 - k0) / 2;
                self(self, k0, mid);
                self(self, mid, k1);
                return;
            }
        }
        for (int k = k0; k < k1; ++k) {
            double bx = 0, by = 0;
            from = at(k) + step;
            s->WalkPointAt(from, span, &bx, &by);
            f(ax, ay, bx, by);
            ax = bx;
            ay = by;
        }
    };
    walk(walk, 0, count);
}

void StraightStraight(const CICGeomLine* self, const CICGeomSegment* a, const CICGeomSegment* b, CrossingSink& sink)
{
    double s1 = 0, s2 = 0;
    if (IntersectSegments(kGeomSolverEps, a->x1, a->y1, a->x2, a->y2, b->x1, b->y1, b->x2, b->y2, &s1, &s2, nullptr,
                          nullptr)
        < 0)
        return;
    const double x = a->x1 + s1 * (a->x2 - a->x1), y = a->y1 + s1 * (a->y2 - a->y1);
    sink.AddExact(x, y, self == a ? s1 * a->GetEndParam() : s2 * b->GetEndParam());
}

void StraightArc(const CICGeomLine* self, const CICGeomSegment* a, const CICGeomArch* b, CrossingSink& sink)
{
    double roots[2] = {0, 0};
    const int count =
        IntersectSegmentCircle(kGeomSolverEps, a->x1, a->y1, a->x2, a->y2, b->cx, b->cy, b->GetRadius(), roots);
    for (int k = 0; k < count; ++k) {
        const double s = roots[k];
        const double x = a->x1 + s * (a->x2 - a->x1), y = a->y1 + s * (a->y2 - a->y1);
        sink.AddExact(x, y, StraightParam(self, a, s, sink, x, y));
    }
}

void StraightSpline(const CICGeomLine* self, const CICGeomSegment* a, const CICGeomSplain* b, CrossingSink& sink)
{
    const bool bounded = a->IsBounded() != 0;
    // A box whose corners all lie on one side of the straight line, farther
    // than rounding could carry a chord's ends: no chord within it crosses
    // the line (the chord's parameter of the crossing comes out beyond its
    // ends), whether the straight is bounded or not.
    const double dx = a->x2 - a->x1, dy = a->y2 - a->y1;
    auto away = [&](double x0, double x1, double y0, double y1) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (const double x : {x0, x1})
            for (const double y : {y0, y1}) {
                const double side = dx * (y - a->y1) - dy * (x - a->x1);
                lo = std::min(lo, side);
                hi = std::max(hi, side);
            }
        const double tol = 1e-9 * (std::fabs(dx) + std::fabs(dy))
                           * (std::fabs(a->x1) + std::fabs(a->y1) + std::fabs(x0) + std::fabs(x1) + std::fabs(y0)
                              + std::fabs(y1) + 1);
        return lo > tol || hi < -tol;
    };
    ForEachChord(
        b,
        [&](double cx1, double cy1, double cx2, double cy2) {
            double s = 0, u = 0;
            const int r = IntersectSegments(kGeomSolverEps, a->x1, a->y1, a->x2, a->y2, cx1, cy1, cx2, cy2, &s, &u,
                                            nullptr, nullptr);
            const bool hit = bounded ? r == 1 : (r >= 0 && u >= 0 && u <= 1);
            if (!hit)
                return;
            const double x = a->x1 + s * (a->x2 - a->x1), y = a->y1 + s * (a->y2 - a->y1);
            sink.AddSampled(x, y, StraightParam(self, a, s, sink, x, y));
        },
        away);
}

void ArcArc(const CICGeomArch* a, const CICGeomArch* b, CrossingSink& sink)
{
    double angles[2] = {0, 0}, xs[2] = {0, 0}, ys[2] = {0, 0};
    const int count = IntersectCircles(a->cx, a->cy, a->GetRadius(), b->cx, b->cy, b->GetRadius(), angles, nullptr,
                                       xs, ys);
    // This arc is the first of an equal pair.
    for (int k = 0; k < count; ++k)
        sink.AddExact(xs[k], ys[k], angles[k]);
}

void ArcSpline(const CICGeomArch* a, const CICGeomSplain* b, CrossingSink& sink)
{
    ForEachChord(b, [&](double x1, double y1, double x2, double y2) {
        double roots[2] = {0, 0};
        const int count = IntersectSegmentCircle(kGeomSolverEps, x1, y1, x2, y2, a->cx, a->cy, a->GetRadius(), roots);
        auto inChord = [](double s) { return s >= 0 && s < 1; };
        double s = 0;
        if (count >= 1 && inChord(roots[0]))
            s = roots[0];
        else if (count == 2 && inChord(roots[1]))
            s = roots[1];
        else
            return;
        sink.AddSampled(x1 + s * (x2 - x1), y1 + s * (y2 - y1));
    });
}

// count + 1 points of the spline evenly from t0 to t1.
void SampleSpline(const CICGeomSplain* s, double t0, double t1, int count, std::vector<double>& xs,
                  std::vector<double>& ys)
{
    xs.resize(size_t(count) + 1);
    ys.resize(size_t(count) + 1);
    const double step = (t1 - t0) / count;
    for (int k = 0; k <= count; ++k)
        s->GetPointAt(t0 + k * step, &xs[k], &ys[k]);
}

// Every pair of fine chords of the two windows that cross inside both.
int RefineSplines(const CICGeomSplain* f, double f0, double f1, const CICGeomSplain* g, double g0, double g1,
                  CrossingSink& sink)
{
    std::vector<double> fx, fy, gx, gy;
    SampleSpline(f, f0, f1, kSplineCells, fx, fy);
    SampleSpline(g, g0, g1, kSplineCells, gx, gy);
    int found = 0;
    for (int i = 0; i < kSplineCells; ++i) {
        for (int j = 0; j < kSplineCells; ++j) {
            double x = 0, y = 0;
            if (IntersectSegments(kGeomSolverEps, fx[i], fy[i], fx[i + 1], fy[i + 1], gx[j], gy[j], gx[j + 1],
                                  gy[j + 1], nullptr, nullptr, &x, &y)
                == 1) {
                sink.AddSampled(x, y);
                ++found;
            }
        }
    }
    return found;
}

void SplineSpline(const CICGeomSplain* f, const CICGeomSplain* g, CrossingSink& sink)
{
    const double s1 = f->GetStartParam(), e1 = f->GetEndParam();
    const double s2 = g->GetStartParam(), e2 = g->GetEndParam();
    const double E = (e1 - s1) / kSplineCells, H = (e2 - s2) / kSplineCells;
    std::vector<double> fx, fy, gx, gy;
    SampleSpline(f, s1, e1, kSplineCells, fx, fy);
    SampleSpline(g, s2, e2, kSplineCells, gx, gy);
    for (int i = 0; i < kSplineCells; ++i) {
        const double t1 = s1 + i * E;
        for (int j = 0; j < kSplineCells; ++j) {
            if (IntersectSegments(kGeomSolverEps, fx[i], fy[i], fx[i + 1], fy[i + 1], gx[j], gy[j], gx[j + 1],
                                  gy[j + 1], nullptr, nullptr, nullptr, nullptr)
                != 1)
                continue;
            const double t2 = s2 + j * H;
            if (RefineSplines(f, std::max(s1, t1 - E), std::min(e1, t1 + 2 * E), g, std::max(s2, t2 - H),
                              std::min(e2, t2 + 2 * H), sink)
                > 0)
                continue;
            // The fine chords can miss a crossing near a cell corner: look
            // again in a wider window.
            const double M = std::max(E, H);
            RefineSplines(f, std::max(s1, t1 - M), std::min(e1, t1 + 2 * M), g, std::max(s2, t2 - M),
                          std::min(e2, t2 + 2 * M), sink);
        }
    }
}

bool IsShortSpline(const CICGeomObject* o)
{
    const auto* s = dynamic_cast<const CICGeomSplain*>(o);
    return s && std::fabs(s->GetEndParam() - s->GetStartParam()) < kGeomEqualEps;
}

} // namespace

int CICGeomLine::Intersect(const CICGeomObject* other, int maxCount, CICGeomPoint* points, double* params) const
{
    if (!other || !points || maxCount < 1)
        return 0;
    const CICGeomObject* first = nullptr;
    const CICGeomObject* second = nullptr;
    OrderByKind(this, other, &first, &second);
    const int r1 = first->GetKindRank(), r2 = second->GetKindRank();
    // Points and kinds without a rank (contours) have no crossings.
    if (r1 < 2 || r2 < 2)
        return 0;
    if (IsShortSpline(first) || IsShortSpline(second))
        return 0;
    CrossingSink sink(this, maxCount, points, params);
    const auto* straight = r1 <= 3 ? dynamic_cast<const CICGeomSegment*>(first) : nullptr;
    if (straight) {
        if (r2 <= 3)
            StraightStraight(this, straight, static_cast<const CICGeomSegment*>(second), sink);
        else if (r2 == 4)
            StraightArc(this, straight, static_cast<const CICGeomArch*>(second), sink);
        else
            StraightSpline(this, straight, static_cast<const CICGeomSplain*>(second), sink);
    } else if (r1 == 4) {
        const auto* arc = static_cast<const CICGeomArch*>(first);
        if (r2 == 4)
            ArcArc(arc, static_cast<const CICGeomArch*>(second), sink);
        else
            ArcSpline(arc, static_cast<const CICGeomSplain*>(second), sink);
    } else if (r1 == 5) {
        SplineSpline(static_cast<const CICGeomSplain*>(first), static_cast<const CICGeomSplain*>(second), sink);
    }
    return sink.Count();
}

int CICGeomLine::IntersectNearest(const CICGeomObject* other, CICGeomPoint* out, int,
                                  const CICGeomPoint* reference) const
{
    CICGeomPoint points[kNearCount];
    const int count = Intersect(other, kNearCount, points, nullptr);
    if (count <= 0)
        return 0;
    int best = 0;
    double bestDistance = Distance2dPlain(points[0].x, points[0].y, reference->x, reference->y);
    for (int k = 1; k < count; ++k) {
        const double d = Distance2dPlain(points[k].x, points[k].y, reference->x, reference->y);
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    out->AssignXY(points[best]);
    return 1;
}

int CICGeomLine::CollectIntersections(int lineCount, const CICGeomLine* const* lines, int maxPoints,
                                      CICGeomPoint* points, double* params, double minDistance) const
{
    // Room for the start and the end point at least.
    if (maxPoints < 2)
        return 0;
    GetStartPoint(&points[0]);
    params[0] = m_dStart;
    int n = 1;
    const double lo = std::min(m_dStart, m_dEnd), hi = std::max(m_dStart, m_dEnd);
    for (int i = 0; i < lineCount && n < maxPoints - 1; ++i) {
        const CICGeomLine* line = lines[i];
        if (!line)
            continue;
        CICGeomPoint found[kNearCount];
        double onLine[kNearCount] = {};
        const int count = line->Intersect(this, kNearCount, found, onLine);
        for (int k = 0; k < count && n < maxPoints - 1; ++k) {
            if (!line->IsParamInRange(onLine[k], line->GetStartParam(), line->GetEndParam()))
                continue;
            bool tooClose = false;
            for (int j = 0; j < n && !tooClose; ++j)
                tooClose = GeomDistance(&found[k], &points[j], 0, nullptr, nullptr) < minDistance;
            if (tooClose)
                continue;
            double t = 0;
            Project(&found[k], nullptr, &t);
            if (t < lo || t > hi)
                continue;
            points[n].AssignXY(found[k]);
            params[n] = t;
            ++n;
        }
    }
    GetEndPoint(&points[n]);
    params[n] = m_dEnd;
    if (n >= 3) {
        if (m_dStart < m_dEnd)
            std::sort(params + 1, params + n);
        else
            std::sort(params + 1, params + n, std::greater<double>());
        for (int k = 1; k < n; ++k)
            GetPoint(params[k], &points[k]);
    }
    return n + 1;
}

void CICGeomLine::SplitByBand(int horizontal, double from, double to, CICGeomObjectArray* out) const
{
    std::vector<double> cuts{m_dStart};
    for (const double border : {to, from}) {
        CICGeomSegment aux = horizontal == 1 ? CICGeomSegment(0, border, kBandBorderLength, border)
                                             : CICGeomSegment(border, 0, border, kBandBorderLength);
        aux.SetBounded(0);
        CICGeomPoint found[kBandBorderCount];
        double onThis[kBandBorderCount] = {};
        const int count = Intersect(&aux, kBandBorderCount, found, onThis);
        cuts.insert(cuts.end(), onThis, onThis + count);
    }
    cuts.push_back(m_dEnd);

    // Crossings outside the line, then repeats of the one before.
    std::vector<double> kept{cuts.front()};
    for (size_t k = 1; k + 1 < cuts.size(); ++k) {
        if (IsParamInRange(cuts[k], m_dStart, m_dEnd))
            kept.push_back(cuts[k]);
    }
    kept.push_back(cuts.back());
    cuts.clear();
    for (const double t : kept) {
        if (cuts.empty() || std::fabs(t - cuts.back()) >= kGeomEqualEps)
            cuts.push_back(t);
    }
    std::sort(cuts.begin(), cuts.end());

    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double ta = cuts[k], tb = cuts[k + 1];
        double x = 0, y = 0;
        GetPointAt((ta + tb) / 2, &x, &y);
        const double v = horizontal == 1 ? y : x;
        if (v < from || v > to)
            continue;
        auto* piece = dynamic_cast<CICGeomLine*>(AppendCopy(out));
        if (!piece)
            return;
        piece->CutByParams(ta, tb);
    }
}
