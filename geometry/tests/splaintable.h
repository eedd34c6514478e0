#pragma once
// A spline's point worked out the plain way, for comparing with its own.

#include "geometry/geomsplain.h"

#include <algorithm>
#include <vector>

// The point at t from the coefficient table alone: the span by a binary
// search over the node parameters, its cubic, the straight continuation
// outside the nodes.
inline void TablePointAt(const CICGeomSplain& s, double t, double* x, double* y)
{
    const std::vector<double>& c = s.GetCoefficients();
    const size_t B = c.size() / 9;
    const int n = int(B) - 1, m = n - 1;
    // Fewer than two nodes: no span to search, the spline's own point.
    if (n < 2) {
        s.GetPointAt(t, x, y);
        return;
    }
    const int i = int(std::upper_bound(c.begin() + 1, c.begin() + m, t) - c.begin());
    auto k = [&](int block) { return c[size_t(block) * B + size_t(i)]; };
    const double ax = k(1), ay = k(2), bx = k(3), by = k(4), cx = k(5), cy = k(6), dx = k(7), dy = k(8);
    const double u = t - c[size_t(i - 1)];
    if (t < 0) {
        *x = ax + bx * u;
        *y = ay + by * u;
    } else if (t > c[size_t(m)]) {
        const double h = c[size_t(m)] - c[size_t(m - 1)];
        *x = ax + bx * h + cx * h * h + dx * h * h * h + (bx + 2 * cx * h + 3 * dx * h * h) * (t - c[size_t(m)]);
        *y = ay + by * h + cy * h * h + dy * h * h * h + (by + 2 * cy * h + 3 * dy * h * h) * (t - c[size_t(m)]);
    } else {
        *x = ax + u * (bx + u * (cx + u * dx));
        *y = ay + u * (by + u * (cy + u * dy));
    }
}
