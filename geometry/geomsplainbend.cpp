// Bending a stretch of a spline sideways, by an amount or to a length, and
// fitting the length of a whole spline.

#include "geometry/exception.h"
#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"
#include "geometry/planarmath.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Length searches and length fitting stop within half the parameter step.
constexpr double kLengthTolerance = 0.5 * kSplainParamStep;
constexpr int kMaxBendIterations = 100;
constexpr int kMaxLengthPasses = 100;
// Shape given to every bend of the length fitting: the sine S-step.
constexpr double kSineShape = 2.0;

double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

} // namespace

double BendProfile(double w, double s)
{
    if (s > 1 && w >= 0 && w <= 1)
        return (1 + std::sin(kGeomPi * (w - 0.5))) / 2;
    if (w > 1 || s < 0)
        return 1;
    if (w < 0 || s > 1)
        return 0;
    const double e = 2 * s * (s - 1);
    const double f = 1 / (1 + e);
    return w <= s ? f * w * w : f * (e + 2 * w - w * w);
}

int CICGeomSplain::Bend(double a, double shapeStart, double shapeEnd, int byLength, double t1, double t2, double m1,
                        double m2, double, int insertNodes, int failHard)
{
    if (insertNodes) {
        InsertNodeAtParam(t1);
        InsertNodeAtParam(t2);
        InsertNodeAtParam(m1);
        if (std::fabs(m1 - m2) > kGeomEqualEps)
            InsertNodeAtParam(m2);
    }
    if (t1 > t2)
        std::swap(shapeStart, shapeEnd);
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    const double mlo = std::min(m1, m2), mhi = std::max(m1, m2);
    const int n = std::min(GetNodeCount(), GetTableNodeCount());
    const std::vector<double> xs0 = m_x, ys0 = m_y;

    // Unit right-hand normal at t, from the chord to the point half a
    // parameter step on.
    auto rightNormal = [this](double t, double x, double y, double* nx, double* ny) {
        double fx = 0, fy = 0;
        GetPointAt(t + kSplainParamStep / 2, &fx, &fy);
        const double dx = fx - x, dy = fy - y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // A chord of length 0 (a curve folded onto its node) gives no side.
        *nx = length > 0 ? dy / length : 0;
        *ny = length > 0 ? -dx / length : 0;
    };

    // The full-deflection displacement of each node inside the stretch,
    // taken on the unchanged curve.
    std::vector<double> ox(size_t(n), 0.0), oy(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double t = m_coef[i];
        if (!(lo < t && t < hi))
            continue;
        double w = 1;
        if (t < mlo)
            w = std::fabs(mlo - lo) < kGeomEqualEps ? 1 : (t - lo) / (mlo - lo);
        else if (t > mhi)
            w = std::fabs(hi - mhi) < kGeomEqualEps ? 1 : (t - hi) / (mhi - hi);
        double shape = t < mlo ? shapeStart : (t > mhi ? shapeEnd : shapeStart);
        if (shapeStart > 1 || shapeEnd > 1)
            shape = kSineShape;
        const double p = BendProfile(w, shape);
        double nx = 0, ny = 0;
        rightNormal(t, m_x[i], m_y[i], &nx, &ny);
        ox[i] = p * nx;
        oy[i] = p * ny;
    }

    if (!byLength) {
        for (int i = 0; i < n; ++i) {
            m_x[i] = xs0[i] + a * ox[i];
            m_y[i] = ys0[i] + a * oy[i];
        }
        Rebuild(insertNodes);
        return 1;
    }

    // Bend away from the chord so that an existing bulge grows.
    double ax = 0, ay = 0, bx = 0, by = 0, mx = 0, my = 0, nx = 0, ny = 0;
    GetPointAt(lo, &ax, &ay);
    GetPointAt(hi, &bx, &by);
    GetPointAt(mlo, &mx, &my);
    rightNormal(mlo, mx, my, &nx, &ny);
    const double sideM = std::fabs(Cross(mx - ax, my - ay, bx - ax, by - ay));
    const double sideN = std::fabs(Cross(mx + nx - ax, my + ny - ay, bx - ax, by - ay));
    const double sigma = sideN > sideM ? 1 : -1;

    const double L0 = GetLength(lo, hi);
    const double T = L0 + a;
    const bool longer = L0 < T;
    double lower = 0;
    double upper = std::sqrt(std::fabs(T * T - L0 * L0));
    if (L0 > T)
        upper = -upper;
    const CICGeomPoint A(ax, ay), B(bx, by);
    bool converged = false;
    for (int iteration = 0; iteration < kMaxBendIterations && !converged; ++iteration) {
        const double alpha = (lower + upper) / 2;
        for (int i = 0; i < n; ++i) {
            const bool inner = i >= 1 && i <= n - 2;
            m_x[i] = xs0[i] + (inner ? sigma * alpha * ox[i] : 0);
            m_y[i] = ys0[i] + (inner ? sigma * alpha * oy[i] : 0);
        }
        Rebuild(0);
        double ta = 0, tb = 0;
        Project(&A, nullptr, &ta);
        Project(&B, nullptr, &tb);
        const double L = GetLength(ta, tb);
        if (std::fabs(L - T) < kLengthTolerance) {
            converged = true;
        } else if (longer) {
            (L < T ? lower : upper) = alpha;
        } else {
            (L > T ? lower : upper) = alpha;
        }
    }
    Rebuild(insertNodes);
    if (converged)
        return 1;
    if (failHard)
        ThrowGeomError(IDS_GEOM_CANNOT_BEND);
    return 0;
}

void CICGeomSplain::SetLength(double length)
{
    for (int pass = 0; pass < kMaxLengthPasses; ++pass) {
        Rebuild(1);
        const int n = GetNodeCount();
        if (n < 2)
            ThrowGeomError(IDS_GEOM_CANNOT_BEND);
        // Stretches between node 0 and the ordinary nodes after it.
        std::vector<int> ends{0};
        for (int i = 1; i < n; ++i) {
            if (m_types[i] == SplainPointNode)
                ends.push_back(i);
        }
        const int k = int(ends.size()) - 1;
        if (k == 0)
            ThrowGeomError(IDS_GEOM_CANNOT_BEND);
        std::vector<double> lengths(size_t(k), 0.0);
        double G = 0;
        for (int j = 0; j < k; ++j) {
            lengths[j] = GetLength(GetNodeParam(ends[j]), GetNodeParam(ends[j + 1]));
            G += lengths[j];
        }
        if (std::fabs(G - length) < kLengthTolerance)
            return;
        if (!(G > 0))
            ThrowGeomError(IDS_GEOM_CANNOT_BEND);
        bool bent = false;
        for (int j = 0; j < k; ++j) {
            // A bend shifts the parameters of the nodes after it: each
            // stretch is taken at its nodes' parameters of now.
            const double ts = GetNodeParam(ends[j]), te = GetNodeParam(ends[j + 1]);
            const double mid = (ts + te) / 2;
            if (Bend(lengths[j] * (length - G) / (3 * G), kSineShape, kSineShape, 1, ts, te, mid, mid, 1.0 / k, 0, 0)
                == 1)
                bent = true;
        }
        if (!bent)
            ThrowGeomError(IDS_GEOM_CANNOT_BEND);
    }
    ThrowGeomError(IDS_GEOM_CANNOT_BEND);
}
