// Writing the graded skirt as HPGL, trio by trio.
//
// The straight skirt block of the operators' sample is graded over 4 sizes
// × 3 heights × 2 fullnesses (24 trios); each trio's two pieces (outline,
// seam allowance, grain line, notches, inscriptions) are recorded into one
// vector job as the model window records them for a plotter.
//
// BM_WriteSkirtHpglPerTrio: every trio's job goes through an HPGL device
// into a memory file (layout, pen and width commands, pen up and down,
// coordinates rounded to device units).
// BM_FormatSkirtCoordinatesToChars: the same device coordinates, two per
// line end, formatted with std::to_chars as "x,y;" into a buffer: the floor
// that writing the stream is measured against.
//
// Reported: trios per second; the goal is the HPGL writing within 3× the
// time of the bare formatting.

#include "draft/detalmodel.h"
#include "geometry/drawparams.h"
#include "geometry/geomsegment.h"
#include "geometry/geomsplain.h"
#include "model/interpreterbuildhost.h"
#include "model/modelbuilder.h"
#include "model/tests/skirtscene.h"
#include "output/devicehpgl.h"
#include "output/deviceoutput.h"
#include "output/drawvectorflow.h"
#include "output/flow.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// One job per trio, recorded once.
const std::vector<std::unique_ptr<CICFlow>>& TrioJobs()
{
    static const std::vector<std::unique_ptr<CICFlow>> jobs = [] {
        std::vector<std::unique_ptr<CICFlow>> made;
        kv::test::SkirtScene scene(QStringLiteral(KV_SKIRT_ALGORITHM));
        CICInterpreterBuildHost host(scene.interp);
        CICModelBuilder(scene.model, scene.formulas, host).CreateModel(false);
        CICDrawParams params;
        for (int t = 0; t < scene.model.GetTrioCount(); ++t) {
            auto job = std::make_unique<CICFlow>();
            CICDrawVectorFlow recorder(job.get(), &params, 1.0);
            const CICModelTrio* trio = scene.model.GetTrio(t);
            for (int p = 0; p < trio->GetDetalCount(); ++p)
                if (auto* piece = dynamic_cast<CICDetalModel*>(trio->GetDetal(p))) {
                    recorder.MarkFlow(p + 1);
                    piece->Draw(nullptr, &recorder);
                }
            made.push_back(std::move(job));
        }
        return made;
    }();
    return jobs;
}

// The device coordinates of every line end of the jobs.
const std::vector<std::vector<long>>& TrioCoordinates()
{
    static const std::vector<std::vector<long>> coordinates = [] {
        std::vector<std::vector<long>> all;
        CICDeviceHPGL device;
        for (const auto& job : TrioJobs()) {
            std::vector<long> values;
            for (int i = 0; i < job->GetCount(); ++i) {
                const auto* geom = dynamic_cast<const CICFlowGeom*>(job->GetAt(i));
                if (geom == nullptr)
                    continue;
                if (const auto* s = dynamic_cast<const CICGeomSegment*>(geom->GetGeometry())) {
                    for (const CICDPoint& p : {device.ToDevice(s->x1, s->y1), device.ToDevice(s->x2, s->y2)}) {
                        values.push_back(DeviceRound(p.x));
                        values.push_back(DeviceRound(p.y));
                    }
                } else if (const auto* spline = dynamic_cast<const CICGeomSplain*>(geom->GetGeometry())) {
                    double* xs = nullptr;
                    double* ys = nullptr;
                    const int n = spline->GetXYByStep(10.0, &xs, &ys);
                    for (int k = 1; k < n; ++k)
                        for (int e = k - 1; e <= k; ++e) {
                            const CICDPoint p = device.ToDevice(xs[e], ys[e]);
                            values.push_back(DeviceRound(p.x));
                            values.push_back(DeviceRound(p.y));
                        }
                    std::free(xs);
                    std::free(ys);
                }
            }
            all.push_back(std::move(values));
        }
        return all;
    }();
    return coordinates;
}

void BM_WriteSkirtHpglPerTrio(benchmark::State& state)
{
    const auto& jobs = TrioJobs();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& job : jobs) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            CICDeviceHPGL device;
            kv::output::WriteJob(device, *job, out);
            bytes += out.size();
            benchmark::DoNotOptimize(out.data().constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(jobs.size()));
    state.SetBytesProcessed(bytes);
    state.counters["trios"] = double(jobs.size());
}
BENCHMARK(BM_WriteSkirtHpglPerTrio)->Unit(benchmark::kMicrosecond);

void BM_FormatSkirtCoordinatesToChars(benchmark::State& state)
{
    const auto& all = TrioCoordinates();
    int64_t bytes = 0;
    std::vector<char> buffer;
    for (auto _ : state) {
        for (const auto& values : all) {
            buffer.resize(values.size() * 12 + 16);
            char* p = buffer.data();
            char* end = buffer.data() + buffer.size();
            for (size_t i = 0; i + 1 < values.size(); i += 2) {
                p = std::to_chars(p, end, values[i]).ptr;
                *p++ = ',';
                p = std::to_chars(p, end, values[i + 1]).ptr;
                *p++ = ';';
            }
            bytes += p - buffer.data();
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FormatSkirtCoordinatesToChars)->Unit(benchmark::kMicrosecond);

} // namespace
