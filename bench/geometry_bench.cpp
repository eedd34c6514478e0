// Spline-spline crossings and sampling on splines of 50 nodes.

#include "geometry/geompoint.h"
#include "geometry/geomsplain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// 50 nodes 100 apart along x on a wave of the given amplitude and phase.
void Wave(CICGeomSplain& s, double amplitude, double phase)
{
    s.Clear();
    // Nodes run from x = 0 to x = 4900, and 0.7 radians a step puts about nine nodes on each wave.
    for (int i = 0; i < 50; ++i)
        s.AddNode(CICGeomPoint(100.0 * i, amplitude * std::sin(0.7 * i + phase)), SplainPointNode);
    s.Rebuild(1);
}

} // namespace

static void BM_SplineSplineIntersect(benchmark::State& state)
{
    CICGeomSplain a, b;
    // Equal amplitudes with phases 1.5 apart make the underlying sines cross about every 449 along
    // x, some 11 times in all, well under the 50 places in the result arrays.
    Wave(a, 300, 0);
    Wave(b, 300, 1.5);
    CICGeomPoint points[50];
    double params[50];
    int count = 0;
    for (auto _ : state) {
        count = a.Intersect(&b, 50, points, params);
        benchmark::DoNotOptimize(count);
    }
    state.counters["crossings"] = count;
}
BENCHMARK(BM_SplineSplineIntersect);

static void BM_SplineGetXYByStep(benchmark::State& state)
{
    CICGeomSplain s;
    Wave(s, 300, 0);
    int count = 0;
    for (auto _ : state) {
        double* xs = nullptr;
        double* ys = nullptr;
        count = s.GetXYByStep(1.0, &xs, &ys);
        benchmark::DoNotOptimize(xs);
        // The arrays come back owned by the caller and go to free, not delete[]. Releasing them is
        // part of the timed pass.
        std::free(xs);
        std::free(ys);
    }
    state.counters["points"] = count;
}
BENCHMARK(BM_SplineGetXYByStep);
