// The integrating level meter's processing of one 100 ms block (high-pass, A
// and C weighting, five averagers, six levels) at 48 and 96 kHz. The share of
// one core the meter takes is the time per block / 100 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "meters/spl_meter.h"

namespace {

void SplMeterBlock(benchmark::State& state) {
    const int fs = static_cast<int>(state.range(0));
    const int n = fs / 10;
    std::mt19937 gen(5);
    std::normal_distribution<float> dist(0.0f, 0.1f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x) v = dist(gen);
    SplMeterEngine e;
    e.fs = fs;
    e.SetCoefficients(fs);
    e.DesignWeightingFilters(fs);
    e.ResetMeasurement();
    for (auto _ : state) {
        e.ProcessBlock(x.data(), n, 140.0f);
        benchmark::DoNotOptimize(e.leq);
    }
}
BENCHMARK(SplMeterBlock)->Arg(48000)->Arg(96000)->Unit(benchmark::kMicrosecond);

}  // namespace
