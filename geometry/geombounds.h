#pragma once
// Limits that keep the kernel's sampling and walking loops finite whatever
// the coordinates, and the checks readers apply to stored values.

#include "platform/archive.h"
#include "platform/exceptions.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

// The most samples or steps any one sampling or walking loop takes. A
// line longer than this many parameter steps is sampled with a longer step.
constexpr int kMaxLineSamples = 1000000;
// The most nodes a spline built from a line or an ellipse gets.
constexpr int kMaxBuiltNodes = 100000;
// The most mesh cells (nu * nv) a stored surface may claim.
constexpr int64_t kMaxMeshCells = 1000000;

// The number of steps of `step` that cover [from, to], rounded up and at
// most kMaxLineSamples; 0 for a range or step that is no finite number.
inline int BoundedStepCount(double from, double to, double step)
{
    const double q = std::fabs((to - from) / step);
    if (!std::isfinite(q))
        return 0;
    const double n = std::ceil(q);
    return n < kMaxLineSamples ? int(n) : kMaxLineSamples;
}

// The step to walk [from, to] with: `step`, or longer when that would take
// more than `most` steps.
inline double BoundedStep(double from, double to, double step, int most = kMaxLineSamples)
{
    const double range = std::fabs(to - from);
    if (std::isfinite(range) && range / most > std::fabs(step))
        return step < 0 ? -range / most : range / most;
    return step;
}

// A stored coordinate, parameter or scale that is no finite number makes
// the load fail before anything changes.
inline void RequireFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            throw CArchiveException(CArchiveException::genericException);
    }
}

inline void RequireFinite(const std::vector<double>& values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            throw CArchiveException(CArchiveException::genericException);
    }
}

// Stores two doubles, or reads two and takes them only when both are
// finite (the object level's fields: a point's x and y, a line's range).
inline void SerializeFinitePair(CArchive& ar, double& a, double& b)
{
    if (ar.IsStoring()) {
        ar << a << b;
        return;
    }
    double ra = 0, rb = 0;
    ar >> ra >> rb;
    RequireFinite({ra, rb});
    a = ra;
    b = rb;
}

// Stored mesh counts: negative counts, or more than kMaxMeshCells cells,
// make the load fail.
inline void RequireMeshCounts(int64_t nu, int64_t nv)
{
    if (nu < 0 || nv < 0 || (nu > 0 && nv > kMaxMeshCells / nu) || nu > kMaxMeshCells || nv > kMaxMeshCells)
        throw CArchiveException(CArchiveException::genericException);
}
