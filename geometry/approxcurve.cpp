#include "geometry/approxcurve.h"

#include "geometry/exception.h"
#include "geometry/planarmath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// A turn below this (clockwise) starts or continues a corner run.
constexpr double kTurnEps = 1e-6;
// Directions of a corner run's first and last segments must agree by more.
constexpr double kMeetEps = 1e-6;
// Result points that turn less than this are dropped.
constexpr double kCollinearEps = 4e-6;
// Growth of the tolerance from pass to pass.
constexpr double kToleranceGrowth = 1.8;
// Beyond this the rounded coordinate of a point counts as 0.
constexpr double kRoundLimit = 32000000.0;
// The result buffers have this much room beyond maxPoints.
constexpr int kSpareResultPoints = 7;

struct Vec
{
    double x, y;
};

Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}

double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}

double Cross(Vec a, Vec b)
{
    return a.x * b.y - a.y * b.x;
}

// Squared distance of r from the infinite line through p and q; from p
// itself when p and q coincide.
double DistSq(Vec r, Vec p, Vec q)
{
    const Vec d = q - p, e = r - p;
    const double l = Dot(d, d);
    if (l == 0)
        return Dot(e, e);
    const double c = Cross(e, d);
    return c * c / l;
}

// Where the line P + s*u meets the line Q + r*w; fails for directions that
// do not agree (u.w too small) and for parallel lines.
bool Meet(Vec P, Vec u, Vec Q, Vec w, Vec* out)
{
    const double uw = Dot(u, w);
    if (uw <= kMeetEps)
        return false;
    const Vec L = Q - P;
    if (u.x == L.x && u.y == L.y) {
        *out = Q;
        return true;
    }
    const double num = uw * Dot(L, w) - Dot(w, w) * Dot(L, u);
    const double den = uw * uw - Dot(u, u) * Dot(w, w);
    const double s = std::fabs(num) < kMeetEps && std::fabs(den) < kMeetEps ? 1 : num / den;
    if (!std::isfinite(s))
        return false;
    *out = {P.x + s * u.x, P.y + s * u.y};
    return true;
}

// Scans of the distances from a run's middle: a distance above the
// tolerance fails; the scans stop where the distances start to fall.
enum ScanResult { ScanFails = 0, ScanFalls = 1, ScanPeaked = 2 };

template <class D>
ScanResult ScanBackward(int from, int downTo, double T, D distance)
{
    bool any = false, grown = false;
    double prev = 0;
    for (int i = from; i >= downTo; --i) {
        const double d = distance(i);
        if (d > T)
            return ScanFails;
        if (any) {
            if (d < prev)
                return grown ? ScanPeaked : ScanFalls;
            if (d > prev)
                grown = true;
        }
        prev = d;
        any = true;
    }
    return ScanFalls;
}

template <class D>
bool ScanForward(int from, int upTo, double T, D distance)
{
    bool any = false;
    double prev = 0;
    for (int i = from; i <= upTo; ++i) {
        const double d = distance(i);
        if (d > T)
            return false;
        if (any && d < prev)
            return true;
        prev = d;
        any = true;
    }
    return true;
}

class PolylineSimplifier
{
public:
    PolylineSimplifier(const double* xs, const double* ys, int n, double tolerance)
        : m_xs(xs), m_ys(ys), m_n(n), m_T(tolerance * tolerance)
    {
    }

    std::vector<Vec> Run()
    {
        enum { None = 0, Corner = 1, Chord = 7 };
        m_out.push_back(P(0));
        int state = None, kind = None;
        Vec corner{0, 0};
        int a = 2;
        for (; a < m_n; ++a) {
            const double cr = Cross(P(a - 1) - P(a - 2), P(a) - P(a - 1));
            kind = cr < -kTurnEps ? Corner : Chord;
            if (cr == 0 && (state == Corner || state == Chord))
                kind = state;
            if (kind == Corner && state == Chord) {
                EmitPoint(a);
                state = None;
            } else if (kind == Corner) {
                const Vec before = corner;
                Vec meet{0, 0};
                const bool met = Meet(P(m_b), P(m_b + 1) - P(m_b), P(a - 1), P(a) - P(a - 1), &meet);
                if (met)
                    corner = meet;
                if (met && CornerTest(a, corner)) {
                    state = Corner;
                } else {
                    EmitCorner(before, a);
                    state = None;
                }
            } else if (state == Corner) {
                EmitCorner(corner, a);
                state = None;
            } else if (ChordTest(a)) {
                state = Chord;
            } else {
                EmitPoint(a);
                state = None;
            }
        }
        a = m_n;
        if (kind == Corner)
            EmitCorner(corner, a);
        else
            EmitPoint(a);

        for (size_t i = 1; i + 1 < m_out.size();) {
            if (std::fabs(Cross(m_out[i] - m_out[i - 1], m_out[i + 1] - m_out[i])) <= kCollinearEps)
                m_out.erase(m_out.begin() + long(i));
            else
                ++i;
        }
        return std::move(m_out);
    }

private:
    Vec P(int i) const { return {m_xs[i], m_ys[i]}; }

    void EmitPoint(int a)
    {
        if (a - 1 >= m_n)
            return;
        m_out.push_back(P(a - 1));
        m_b = a - 1;
    }

    // A corner run ends before a: its corner K and its last point, or the
    // vertex itself for a run of one vertex (the next vertex looked at is
    // then the one after the new base).
    void EmitCorner(Vec K, int& a)
    {
        if (a - 1 >= m_n)
            return;
        if (a == m_b + 2 && m_b + 2 < m_n) {
            m_out.push_back(P(m_b + 1));
            m_out.push_back(P(m_b + 2));
            m_b += 2;
            ++a;
        } else if (a < m_n) {
            m_out.push_back(K);
            m_out.push_back(P(a - 1));
            m_b = a - 1;
        } else {
            if (m_b + 2 < m_n)
                m_out.push_back(K);
            m_out.push_back(P(m_n - 1));
            m_b = m_n - 1;
        }
    }

    bool CornerTest(int a, Vec C) const
    {
        if (a == m_b + 2)
            return true;
        const int m = (m_b + a) / 2;
        const ScanResult back =
            ScanBackward(m, m_b + 2, m_T, [&](int i) { return DistSq(C, P(i), P(i - 1)); });
        if (back != ScanFalls)
            return back == ScanPeaked;
        return ScanForward(m, a - 2, m_T, [&](int i) { return DistSq(C, P(i), P(i + 1)); });
    }

    bool ChordTest(int a) const
    {
        const int m = (m_b + a) / 2;
        auto distance = [&](int i) { return DistSq(P(i), P(m_b), P(a)); };
        const ScanResult back = ScanBackward(m, m_b + 1, m_T, distance);
        if (back != ScanFalls)
            return back == ScanPeaked;
        return ScanForward(m + 1, a - 1, m_T, distance);
    }

    const double* m_xs;
    const double* m_ys;
    int m_n;
    double m_T;
    int m_b = 0;
    std::vector<Vec> m_out;
};

// Rounded as the device contour compares points.
int RoundedCoordinate(double v)
{
    if (std::fabs(v) >= kRoundLimit)
        return 0;
    return int(v + 0.5);
}

bool SameRounded(double x1, double y1, double x2, double y2)
{
    return RoundedCoordinate(x1) == RoundedCoordinate(x2) && RoundedCoordinate(y1) == RoundedCoordinate(y2);
}

} // namespace

int CICApproximate::ApproximatePolyline(const double* xs, const double* ys, int n, double tolerance,
                                        double* outXs, double* outYs)
{
    std::vector<Vec> out;
    try {
        if (n < 3) {
            for (int i = 0; i < n; ++i)
                out.push_back({xs[i], ys[i]});
        } else {
            out = PolylineSimplifier(xs, ys, n, tolerance).Run();
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The simplification never gives more points than it was given.
    const int count = std::min(int(out.size()), std::max(n, 0));
    for (int i = 0; i < count; ++i) {
        outXs[i] = out[i].x;
        outYs[i] = out[i].y;
    }
    return count;
}

int CICApproximate::approxCurve(int lineCount, const int counts[], double* const xs[], double* const ys[],
                                int maxPoints, double maxTolerance, QVector<QPoint>& result, int* resultCount,
                                double* tolerance)
{
    double t = *tolerance;
    int longest = 0;
    int64_t N = 0;
    for (int i = 0; i < lineCount; ++i) {
        longest = std::max(longest, counts[i]);
        N += std::max(counts[i], 0);
    }
    std::vector<double> X, Y, lineX, lineY;
    try {
        X.assign(size_t(std::max(maxPoints, 0)) + kSpareResultPoints, 0.0);
        Y.assign(X.size(), 0.0);
        lineX.assign(size_t(std::max(longest, 1)), 0.0);
        lineY.assign(lineX.size(), 0.0);
    } catch (const std::bad_alloc&) {
        return ApproxNoMemory;
    }

    int64_t P = 0;
    int stored = 0;
    bool lastPass = false;
    for (;;) {
        P = 0;
        stored = 0;
        bool fits = true;
        for (int i = 0; i < lineCount && fits; ++i) {
            const int c = counts[i];
            int m = 1;
            if (c >= 3) {
                m = ApproximatePolyline(xs[i], ys[i], c, t, lineX.data(), lineY.data());
                if (m < 0)
                    return ApproxNoMemory;
            } else if (c == 2) {
                m = 2;
                lineX[0] = xs[i][0];
                lineY[0] = ys[i][0];
            }
            // The line's last point is the next line's first.
            if (P + m - 1 > maxPoints) {
                fits = false;
            } else {
                std::copy(lineX.begin(), lineX.begin() + (m - 1), X.begin() + P);
                std::copy(lineY.begin(), lineY.begin() + (m - 1), Y.begin() + P);
                stored = int(P) + m - 1;
            }
            P += m - 1;
        }
        *tolerance = t;
        if (fits || t == maxTolerance || lastPass)
            break;
        const double over = double(uint32_t(N - maxPoints));
        const double left = double(uint32_t(N - P));
        double next = std::fabs(kToleranceGrowth * t * over / left);
        // A tolerance that would not grow (a start of 0) would repeat the
        // same pass for ever: go to the greatest one at once.
        if (!(next > t) || !(next < maxTolerance)) {
            next = maxTolerance;
            lastPass = true;
        }
        t = next;
    }

    if (P <= maxPoints) {
        int kept = 0;
        for (int i = 0; i < int(P); ++i) {
            bool repeated = false;
            for (int j = 0; j < kept && !repeated; ++j)
                repeated = SameRounded(X[i], Y[i], X[j], Y[j]);
            if (repeated)
                continue;
            X[kept] = X[i];
            Y[kept] = Y[i];
            ++kept;
        }
        P = kept;
        stored = kept;
    }
    // Only the points this pass stored: what earlier passes left behind in
    // the buffers belongs to no result.
    for (int i = 0; i < stored; ++i) {
        for (int j = 0; j < i; ++j) {
            if (SameRounded(X[i], Y[i], X[j], Y[j]))
                return ApproxDuplicatePoints;
        }
    }

    *resultCount = int(std::min<int64_t>(P, INT32_MAX));
    try {
        result.clear();
        result.resize(*resultCount);
    } catch (const std::bad_alloc&) {
        result.clear();
        throw CICException(QStringLiteral("Insufficient memory in approxCurve"));
    }
    if (P > maxPoints)
        return ApproxTooManyPoints;
    for (int i = 0; i < int(P); ++i)
        result[i] = QPoint(RoundToInt(X[size_t(P - 1 - i)]), RoundToInt(Y[size_t(P - 1 - i)]));
    return ApproxDone;
}
