// The benchmarks' main: the heap tuned as every program tunes it at start,
// since they measure what the programs do.

#include "platform/memory.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    kv::TuneAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
